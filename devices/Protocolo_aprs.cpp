/*
 * Turns packet lines from a serial receiver into a live position record. Pregunta_Datos_Actual
 * reads and trims lines, and Decodifica chooses between the APRS decoder and the NMEA reader by
 * the payload's first character. Its result steers the loop: 1 returns, 0 reads on, and -1 fails
 * if a message came with it. The record filled is the last one of the caller's list, reused from
 * line to line.
 */
#include "Protocolo_aprs.h"

#include <string>

#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Nmea_tx.h"
#include "Prot_aprs.h"
#include "Puerto_com.h"

namespace {

// The payload's first character, or 0 for a line that is no packet.
char Tipo_Carga(const std::string& l) {
  // The colon counts only after the '>'. In "AB>CD:$GP" the '>' is at 2 and the colon at 5, so the
  // result is the '$' at 6.
  const size_t mayor = l.find('>');
  if (mayor == std::string::npos) return 0;
  const size_t dos_puntos = l.find(':', mayor + 1);
  if (dos_puntos == std::string::npos || dos_puntos + 1 >= l.size()) return 0;
  return l[dos_puntos + 1];
}

[[noreturn]] void NOP() { Lanza_ErrorPr(false, "NOP", ""); }

}  // namespace

// Nothing is read here, so true does not show that a receiver is present.
bool TProtocolo_APRS::ConectaP(TEventoGPS*, TPuertoCom* puerto, DString&, TCancela, int*, int, DString&, DString&,
                               DString&, bool, TErrorPr&) {
  puerto->Pon_Timeout_Intervalo(300);
  puerto->Funcion_Escape(ESC_SETDTR);
  puerto->Funcion_Escape(ESC_SETRTS);
  return true;
}

int TProtocolo_APRS::Decodifica(const char* linea, TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes,
                                TErrorPr& error) {
  DString limpia(linea);
  limpia.Quita_Blancos();
  const std::string l = limpia.Texto();
  if (Tipo_Carga(l) != '$') {
    switch (Decodifica_Linea_APRS(l.c_str(), d, error, ajustes.Datum)) {
      case TResultadoAPRS::Posicion: return 1;
      case TResultadoAPRS::Error: return -1;
      default: return 0;
    }
  }
  // An NMEA payload goes to the live NMEA reader with the port's settings;
  // only a malformed sentence fails.
  d.Id_Movil = l.substr(0, l.find('>')).c_str();
  // Id_Movil and Hora change before the sentence is parsed, so they stay changed in d even when
  // the result is 0 or -1.
  d.Hora.Pon_Ahora();
  TComandaNMEA_Rx s;
  // The '$' is certain to be found: this branch is entered only when the payload starts with one.
  if (!s.Analiza(l.c_str() + l.find('$'), error)) return -1;
  if (!s.Analiza_Posicion(d, ajustes, "")) return 0;
  d.Texto_Crudo = l.c_str();
  return 1;
}

bool TProtocolo_APRS::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor,
                                            bool, TErrorPr& error, TEventoGPS*) {
  if (lista.Num_Elems() == 0) return false;
  TDatosGPSActual& d = lista.Ultimo();
  const TAjustesPuertoNMEA ajustes = Ajustes_Tiempo_Real(puerto->Ajustes);
  while (!(monitor && monitor->Cancelado())) {
    DString linea;
    if (Lee_Paquete(*puerto, linea, false, INTENTOS_LECTURA, 0) < 0) {
      if (!monitor) return false;
      continue;
    }
    // Monitors end their lines with CR LF: the CR belongs to the end, not to the comment.
    std::string l(linea.Texto(), size_t(linea.Longitud()));
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    linea = l.c_str();
    if (linea.Longitud() < LONGITUD_MINIMA) continue;
    Pon_Texto_Ultimos(linea.Texto());
    // Cleared for each line, so that the message test below judges this line alone.
    error = TErrorPr();
    const int r = Decodifica(linea.Texto(), d, ajustes, error);
    if (r > 0) return true;
    if (r < 0 && error.Mensaje.Longitud() > 0) return false;
    Pon_Texto_No_Tratados(linea.Texto());
  }
  // Only a cancel by the monitor leads here.
  error = TErrorPr(true, Idioma_Comunicaciones.Texto(8), "");
  return false;
}

void TProtocolo_APRS::Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) {
  NOP();
}
void TProtocolo_APRS::Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) { NOP(); }
void TProtocolo_APRS::Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) { NOP(); }
void TProtocolo_APRS::Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) { NOP(); }
void TProtocolo_APRS::Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) { NOP(); }
void TProtocolo_APRS::Apaga(TPuertoCom*) { NOP(); }

void TProtocolo_APRS::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {1200, 2400, 4800, 9600};
  defecto = 4800;
}

void Registra_Protocolos_APRS() {
  Registra_Protocolo(PROT_APRS, [] { return new TProtocolo_APRS; });
}
