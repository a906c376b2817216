/*
 * Frames SiRF binary packets out of a byte stream and decodes them into live position and
 * satellite data. TPaqueteSirf::Lee must succeed before A_Posicion or A_Satelites is of use, since
 * both decode the payload it stored, by fixed offsets. ConectaP and Pregunta_Version take one
 * whole packet of whatever kind as proof of the receiver, whereas Pregunta_Datos_Actual goes on
 * until a position arrives. Read failures travel in a TErrorPr, whose retry flag tells ConectaP
 * whether waiting longer makes sense.
 */
#include "Protocolo_sirf.h"

#include <cmath>

#include "Datums.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Plat_audio.h"
#include "Proy_geograficas.h"
#include "Punt_grados.h"
#include "Puerto_com.h"
#include "Temps.h"

namespace {

constexpr double SEGUNDOS_SEMANA = 604800.0;
constexpr double GPS_A_1970 = 315964800.0;  // 1980-01-06 00:00:00 UTC

// The bytes are joined as unsigned values, so a high top byte is not shifted into a sign bit; the
// final cast restores the sign, and FF FF FF FE gives -2.
int32_t Be32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
int16_t Be16(const uint8_t* p) { return int16_t(uint16_t(p[0]) << 8 | p[1]); }

// Reads exactly what the port brings within the wait, at most n bytes.
int Lee_Bytes(TRscombase& puerto, DString& out, int n) {
  // A port error counts as no bytes, so callers need only compare the count with what they asked
  // for.
  const int r = puerto.Lee(TPaqueteSirf::ESPERA_MS, out, n, false);
  return r < 0 ? 0 : r;
}

// Steps after the start byte keep the error's retry flag: only the text changes.
bool Falla(TErrorPr& error, const char* texto) {
  error.Mensaje = texto;
  return false;
}

}  // namespace

double Segundos_Semana_GPS(int semana, uint32_t centesimas, double ahora) {
  semana %= 1024;
  // The remainder keeps the sign of the week in C++, so -1 is moved up to 1023.
  if (semana < 0) semana += 1024;
  const double dentro = semana * SEGUNDOS_SEMANA + centesimas * 0.01 + GPS_A_1970;
  const double era = 1024 * SEGUNDOS_SEMANA;
  // The era whose date lies nearest the clock; the receiver only counts to 1023.
  const double k = std::round((ahora - dentro) / era);
  return dentro + (k < 0 ? 0 : k) * era;
}

bool TPaqueteSirf::Lee(TRscombase& puerto, TErrorPr& error) {
  // Emptied first and filled only after the trailer has matched, so after a failed read Id_Mensaje
  // answers -1 instead of the previous packet's id.
  Longitud = 0;
  Datos.Vacia();
  DString b;
  int ajenos = 0;
  for (;;) {
    if (Lee_Bytes(puerto, b, 1) < 1) {
      error = TErrorPr(true, "Timeout error in start byte", "");
      return false;
    }
    // The cast matters: where char is signed, a raw 0xA0 would be negative and never match.
    if (uint8_t(b.Texto()[0]) != 0xA0) {
      if (++ajenos >= MAX_BYTES_AJENOS) {
        error = TErrorPr(false, "Error, received data is not SIRF protocol!", "");
        return false;
      }
      continue;
    }
    if (Lee_Bytes(puerto, b, 1) < 1) return Falla(error, "Timeout error in start byte 2");
    // A lost second start byte is forgiven once much noise has gone by.
    if (uint8_t(b.Texto()[0]) == 0xA2 || ajenos >= 50) break;
  }
  if (Lee_Bytes(puerto, b, 2) < 2) return Falla(error, "Error tout in 2 len bytes");
  const auto* l = reinterpret_cast<const uint8_t*>(b.Texto());
  // Worked out before the next read because l points into b, which that read refills. The bytes 01
  // 02 give 258.
  const int longitud = l[0] << 8 | l[1];
  if (longitud > MAX_LONGITUD) return Falla(error, "Error in packet size.");
  std::string carga;
  if (longitud > 0) {
    int n = Lee_Bytes(puerto, b, longitud);
    carga.assign(b.Texto(), size_t(n));
    // A long payload may arrive in two parts; the second read asks only for the rest, and the
    // first part is already copied out of b.
    if (n < longitud) {
      n = Lee_Bytes(puerto, b, longitud - n);
      carga.append(b.Texto(), size_t(n));
    }
    if (int(carga.size()) < longitud) return Falla(error, "Error in lendata.");
  }
  if (Lee_Bytes(puerto, b, 4) < 4) return Falla(error, "Error last bytes 1");
  const auto* f = reinterpret_cast<const uint8_t*>(b.Texto());
  // The first two of these four bytes are the checksum, so the end mark is at 2 and 3.
  if (f[2] != 0xB0 || f[3] != 0xB3) return Falla(error, "Error last bytes 2");
  Longitud = uint16_t(longitud);
  Datos.Asigna_N(carga.data(), int(carga.size()));
  return true;
}

void TPaqueteSirf::A_Posicion(TDatosGPSActual& d, double ahora) const {
  if (Longitud <= 40) return;
  const auto* p = reinterpret_cast<const uint8_t*>(Datos.Texto());
  const vector3D xyz(Be32(p + 1), Be32(p + 5), Be32(p + 9));
  TPuntoGrados g;
  const bool ok = TProyeccionECEF().Proyeccion_a_Grados(xyz, g, 0);
  DString texto;
  const bool convertido = ok && Transforma_Grados_Datum(g, 0, -1, texto);
  // If the conversion fails the record keeps its old coordinates and loses its fix, but HDOP and
  // time are still written.
  if (convertido) {
    d.Coord.Asigna_Grados(g);
    d.Alt_GPS = float(g.Altitud);
  }
  d.Fix = convertido && int8_t(p[19]) > 0;
  d.HDOP = int8_t(p[20]);
  const int semana = Be16(p + 22);
  const uint32_t centesimas = uint32_t(Be32(p + 24));
  d.Hora.Pon_Segundos(Segundos_Semana_GPS(semana, centesimas, ahora));
}

void TPaqueteSirf::A_Satelites(TDatosGPSActual& d) const {
  if (Longitud < 185) return;
  const auto* p = reinterpret_cast<const uint8_t*>(Datos.Texto());
  d.Textos[TEXTO_SATS_ACTIVOS].Vacia();
  DString& s = d.Textos[TEXTO_SATS_VISTA];
  s = DString("$QORSIRFGSV,");
  s.Pon_Decimales(1);
  s.Anade_Entero(p[7]).Anade_Texto(",12,");
  for (int i = 0; i < 12; ++i) {
    // Twelve blocks of 15 bytes follow an 8-byte head. The last byte read is 8 + 15 * 11 + 4 =
    // 177, inside the 185 that the length test demands.
    const uint8_t* c = p + 8 + 15 * i;
    const int estado = c[3] << 8 | c[4];
    s.Anade_Entero(c[0]).Anade_Caracter(',');
    // A block with c[0] = 7, c[2] = 90, c[1] = 200 and state 0xBF is written as
    // "7,45.0,300.0,0.8,1,".
    s.Anade_Real(c[2] * 0.5).Anade_Caracter(',');
    s.Anade_Real(c[1] * 1.5).Anade_Caracter(',');
    s.Anade_Real(estado == 0xBF ? 0.8 : 0.2).Anade_Caracter(',');
    s.Anade_Texto("1,");
  }
}

bool TProtocolo_Sirf::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int*,
                               int, DString&, DString&, DString&, bool esperar, TErrorPr& error) {
  TPaqueteSirf paquete;
  for (;;) {
    if (cancela && *cancela) {
      error = TErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
      return false;
    }
    if (paquete.Lee(*puerto, error)) break;
    // Silence at the start byte is retryable; 500 foreign bytes are not, and end the connection
    // even when esperar is set.
    if (!error.Reintentable) return false;
    if (puerto->Celda_Estado) {
      // Cleared before the event goes out, so a handler that looks at the cell already finds 0.
      puerto->Celda_Estado->store(0);
      if (evento) evento->Notifica(MSG_TIEMPO_REAL, 4, 0);
    }
    if (!esperar) return false;
  }
  version = "Sirf";
  return true;
}

void TProtocolo_Sirf::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela,
                                       bool esperar, DString&, DString&, DString&, int) {
  // Set before anything is read, so the caller has the name even when this throws.
  version = "Sirf";
  if (esperar) return;
  TPaqueteSirf paquete;
  TErrorPr error;
  for (int i = 0; i < INTENTOS_VERSION; ++i)
    if (paquete.Lee(*puerto, error)) return;
  plat::Audio().Default_Beep();
  Relanza_ErrorPr(error);
}

bool TProtocolo_Sirf::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc*, bool,
                                            TErrorPr& error, TEventoGPS*) {
  if (lista.Num_Elems() == 0) return false;
  // The caller must supply the record: the last one in the list is filled, and an empty list is
  // refused.
  TDatosGPSActual& d = lista.Ultimo();
  TPaqueteSirf paquete;
  for (int otros = 0; otros < MAX_PAQUETES_SIN_POSICION;) {
    int intentos = 0;
    // The failure count starts again for each packet, so only three failed reads in a row give up.
    while (!paquete.Lee(*puerto, error))
      if (++intentos >= INTENTOS_POSICION) return false;
    switch (paquete.Id_Mensaje()) {
      case 2: {
        TTempsUTC ahora;
        ahora.Pon_Ahora();
        paquete.A_Posicion(d, ahora.Segundos());
        d.Estado_Enlace = ENLACE_DATOS;
        return true;
      }
      case 4:
        // Satellites go into the same record that a later message 2 completes, so one call can
        // deliver both.
        paquete.A_Satelites(d);
        break;
      default:
        break;
    }
    // Counts whole packets without a position, so a receiver that sends only other messages ends
    // the loop after 50.
    ++otros;
  }
  error.Mensaje = "Sirf error: No position messages received!";
  return false;
}

void TProtocolo_Sirf::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800, 9600, 19200, 38400, 57600, 115200};
  defecto = 4800;
}

void Registra_Protocolos_Sirf() {
  Registra_Protocolo(PROT_SIRF, [] { return new TProtocolo_Sirf; });
}
