/*
 * Receives a flight that the instrument pushes over the serial line and builds a track from it.
 * ConectaP must run first: it waits for the header and keeps it in Cabecera, from which
 * Recibe_Tracks takes the block length and Convierte_Bloque the flight number. Recibe_Tracks
 * gathers bytes until the line falls silent and hands the block over for conversion.
 */
#include "Protocolo_brauniger.h"

#include <cstring>

#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

constexpr size_t kLargo_Cabecera = 36;
constexpr size_t kLargo_Fijo = 17;  // the block's summary before the samples
// In ConectaP this is the wait of one try; in Recibe_Tracks a silence this long marks the end of
// the block.
constexpr int kVentana_ms = 400;

// 16-bit signed big-endian.
int Entero(const std::string& b, size_t i) { return int16_t(uint16_t(uint8_t(b[i]) << 8 | uint8_t(b[i + 1]))); }

}  // namespace

bool TProtocoloBrauniger::ConectaP(TEventoGPS*, TPuertoCom* puerto, DString& version, TCancela cancela, int*, int,
                                   DString& id1, DString&, DString&, bool, TErrorPr& error) {
  try {
    puerto->Purga(false);
    puerto->Funcion_Escape(ESC_SETDTR);
    // The whole header must come within one window: the instrument sends it at once.
    DString leido;
    int n = 0;
    // There is no time limit: after each empty window the cancel flag is tested, and the wait goes
    // on.
    while (n <= 0) {
      if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
      n = puerto->Lee(kVentana_ms, leido, int(kLargo_Cabecera), true);
    }
    const std::string h(leido.Texto(), size_t(n));
    if (h.size() < kLargo_Cabecera) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(96), h.c_str());
    if (h.compare(0, 6, "012345") != 0) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(97), h.c_str());
    // A negative block length is not a flight the instrument can send.
    if (Entero(h, 7) < 0) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(96), h.c_str());
    // Bytes used: 0-5 the fixed mark, 6 the flight number, 7-8 the block length, 9-10 the version,
    // 11-35 the identification.
    Cabecera = h;
    version.Formatea("%d", Entero(h, 9));
    // The text may fill all its 25 bytes with no closing zero, so strnlen sets the limit.
    id1.Asigna_Texto(std::string(h.c_str() + 11, strnlen(h.c_str() + 11, 25)).c_str());
    if (h[6] == 0)
      Lanza_ErrorPr(true, "Comunication error: Please, select one flight in the vario and press Send", h.c_str());
    return true;
  } catch (const TErrorPr& e) {
    error = e;
    return false;
  }
}

// The identity comes with the header in ConectaP; there is no question to send.
void TProtocoloBrauniger::Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&,
                                           DString&, DString&, int) {
  Lanza_ErrorPr(false, "NOP", "");
}

void TProtocoloBrauniger::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                        TCancela cancela, bool, int) {
  const int largo = Cabecera.size() == kLargo_Cabecera ? Entero(Cabecera, 7) : 0;
  // The announced length plus 200 is the ceiling: for 1000 bytes, more than 1200 throws. Without a
  // full header the length is 0 and the ceiling 200.
  const size_t maximo = size_t(largo) + 200;
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, largo / 100 + 1, 0);
  std::string bloque;
  bloque.reserve(maximo);
  int paso = 0;
  while (!(cancela && *cancela)) {
    DString trozo;
    const int n = puerto->Lee(kVentana_ms, trozo, 100, true);
    if (n <= 0) break;
    if (bloque.size() + size_t(n) > maximo) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(98), trozo.Texto());
    bloque.append(trozo.Texto(), size_t(n));
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++paso);
  }
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  // The summary is read at fixed offsets: a shorter block is a broken transfer.
  if (!Convierte_Bloque(bloque, tracks.Elem(tracks.Primer_Indice())))
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(99), bloque.c_str());
}

bool TProtocoloBrauniger::Convierte_Bloque(const std::string& b, TVolGPS& v) const {
  if (b.size() < kLargo_Fijo) return false;
  // Pairs are packed as decimal hundreds: 1507 is day 15, month 7; 1342 is 13:42; a duration of
  // 125 is 1 h 25 min, or 5100 s.
  const int dia_mes = Entero(b, 0), hora_min = Entero(b, 13), duracion = Entero(b, 10);
  TTempsLocal local;
  local.Dia = dia_mes / 100;
  local.Mes = dia_mes % 100;
  local.Anyo = Entero(b, 2);
  local.Hora = hora_min / 100;
  local.Minuto = hora_min % 100;
  TTempsUTC inicio;
  local.A_UTC(inicio, Desfase_Horario);

  v.Numero_Vuelo_Aparato = Cabecera.size() > 6 ? int8_t(Cabecera[6]) : 0;
  v.Ascenso_Max_Guardado = float(Entero(b, 8) * 0.1);
  v.Alt_Max_Guardada = Entero(b, 4);
  v.Valor_Guardado_V4 = Entero(b, 6);

  const int intervalo = int8_t(b[12]);
  // Each sample takes 3 bytes and an incomplete last one is dropped: 51 bytes give (51 - 17) / 3 =
  // 11 samples.
  const size_t n = (b.size() - kLargo_Fijo) / 3;
  for (size_t i = 0; i < n; ++i) {
    const size_t o = kLargo_Fijo + 3 * i;
    int alt = Entero(b, o);
    // 21250 becomes 1250, while 20000 itself stays.
    if (alt > 20000) alt -= 20000;
    auto* p = new TPuntVol(&v);
    p->Coord_Prueba();
    p->Coord.Altitud = float(alt);
    p->Alt_Baro = float(alt);
    p->Vel_Aire = float(int8_t(b[o + 2]) / 3.6);
    p->Hora = inicio;
    p->Hora.Suma(TDifTemps(double(i) * intervalo));
    v.Anyade_Punto(p, false, false);
  }
  if (n == 0) v.Crea_Resumen(inicio, TDifTemps((duracion / 100) * 3600.0 + (duracion % 100) * 60.0));
  v.Campos_Punto.Lee_Registro_I("I013638TAS");
  v.Sensor_Presion.Asigna_Texto(Nombre().Texto());
  v.Recalculate(true);
  return true;
}

bool TProtocoloBrauniger::Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) {
  if (comanda == 2 || comanda == 20) texto.Anade_Texto(Idioma_Comunicaciones.Texto(16));
  return true;
}

void Registra_Protocolo_Brauniger() {
  Registra_Protocolo(PROT_BRAUNIGER, [] { return new TProtocoloBrauniger; });
}
