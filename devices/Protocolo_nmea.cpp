/*
 * Detects an NMEA source on a serial port and sends positions, tracks and waypoints to one.
 * Detection parses incoming lines until one proves to be a position or a satellite sentence.
 * Sending goes the other way: a sentence object is filled, composed into a line and written to the
 * port, and a track passes through the same Envio_GGA as a single live position. A cancel throws
 * during detection and waypoint sending but ends a track quietly.
 */
#include "Protocolo_nmea.h"

#include "Angulos.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Puerto_com.h"
#include "Registra.h"
#include "Vol_gps.h"

void TProtocoloNMEA::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela cancela,
                                      bool esperar, DString&, DString&, DString&, int) {
  if (esperar) {
    Traza("Not Trying NMEA protocol... ");
    version = "NMEA";
    return;
  }
  puerto->Purga(true);
  Traza("Trying NMEA protocol...");
  const TAjustesPuertoNMEA ajustes = Ajustes_Tiempo_Real(puerto->Ajustes);
  DString anterior;
  int fallos = 0;
  for (;;) {
    DString linea;
    TErrorPr error;
    int transcurrido = 0;
    const int r = Lee_Linea_NMEA(*puerto, linea, true, transcurrido, error);
    if (r < 0) Relanza_ErrorPr(error);
    // A stray line end is passed over.
    if (r == 0) continue;
    TComandaNMEA_Rx s;
    if (!s.Analiza(linea.Texto(), error)) Relanza_ErrorPr(error);
    TDatosGPSActual d;
    if (s.Analiza_Posicion(d, ajustes, anterior.Texto()) || s.Tipo == "GSV") {
      version = "NMEA";
      Traza("NMEA protocol detected!");
      return;
    }
    // The count is not reset: four unrecognised sentences are tolerated and the fifth throws.
    if (++fallos >= 5) Lanza_ErrorPr(true, "Error in NMEA sentence received", "");
    // Only a rejected sentence gets this far, so on the next pass Analiza_Posicion is given the
    // type of the sentence just before; on the first pass it is given an empty text.
    anterior = s.Tipo;
    if (cancela && *cancela) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(8), "");
  }
}

void TProtocoloNMEA::Envio_GGA(TPuertoCom* puerto, const char* tipo, const TDatosGPSActual& d, bool opcion) {
  TComandaNMEA s;
  s.Escribe_GGA(tipo, d);
  DString texto;
  s.Compone_Linea(texto);
  if (opcion) {
    // A receiver under test must cope with damaged sentences.
    const int n = texto.Longitud();
    // Three values out of a hundred damage the line, each at one character. The length tests keep
    // the index inside the text: with n = 70, case 93 changes index 66.
    switch (Aleatorio(100)) {
      case 23: texto.Elem(0) = 'R'; break;
      case 55:
        if (n > 30) texto.Elem(30) = 0;
        break;
      case 93:
        if (n >= 4) texto.Elem(n - 4) = 'A';
        break;
      default: break;
    }
  }
  puerto->Escribe(texto.Texto(), -1);
}

bool TProtocoloNMEA::Envia_Punto(TPuertoCom* puerto, const TDatosGPSActual& d, bool opcion) {
  Envio_GGA(puerto, d.Id_Movil.Es_Vacia() ? "GGA" : "GGAM", d, opcion);
  return true;
}

void TProtocoloNMEA::Envio_WPL(TPuertoCom* puerto, const TBaliza& b) {
  TComandaNMEA_Tx s("WPL");
  s.Escribe_WPL(b);
  DString texto;
  s.Compone_Linea(texto);
  puerto->Escribe(texto.Texto(), -1);
  // The pause follows every waypoint, so 40 of them take at least 20 seconds.
  puerto->Espera(500);
}

void TProtocoloNMEA::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, balizas.Num_Balizas(), 0);
  // The range starts at Primer_Indice, so with a first index of 1 and 5 waypoints fin is 6.
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    Envio_WPL(puerto, balizas.Baliza(i));
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, -1);
    if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  }
}

void TProtocoloNMEA::Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela) {
  for (int t = tracks.Primer_Indice(); t < tracks.Primer_Indice() + tracks.Num_Elems(); ++t) {
    if (!tracks.Existe(t)) continue;
    const TVolGPS& v = tracks.Elem(t);
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, v.Num_Puntos(), 0);
    for (int i = 0; i < v.Num_Puntos(); ++i) {
      if (!v.Existe_Punto(i)) continue;
      TDatosGPSActual d;
      d.Coord = v.Punto(i).Coord;
      d.Hora = v.Punto(i).Hora;
      // Only position and time come from the stored point; the fix is set by hand so that the
      // replay counts as valid.
      d.Fix = true;
      Envio_GGA(puerto, "GGA", d, false);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, i);
      // A track of 300 points therefore takes at least ten minutes, which is why the cancel flag
      // is tested after each point.
      puerto->Espera(2000);
      if (cancela && *cancela) return;
    }
  }
}

void TProtocoloNMEA::Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) { Lanza_ErrorPr(false, "NOP", ""); }

void TProtocoloNMEA::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800, 9600, 19200, 38400, 57600, 115200};
  defecto = 4800;
}

void Registra_Protocolos_NMEA() {
  Registra_Protocolo(PROT_NMEA, [] { return new TProtocoloNMEA; });
}
