/*
 * Turns one received line into a position record. The line is cut at the first '>' and the next
 * ':' into callsign, address and payload, and the payload's first character picks the decoder. The
 * position helpers give signed degrees, south and west negative, which a common tail converts and
 * stores; an NMEA payload fills the record through its own parser and returns before that tail.
 * Name and clock time are written early, so even a line without a position can change the record.
 */
#include "Prot_aprs.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Datos_gps_actual.h"
#include "Dstring.h"

namespace {

int Cifras(const std::string& s, size_t desde, size_t n) { return std::atoi(s.substr(desde, n).c_str()); }

bool Es_Cifra(char c) { return c >= '0' && c <= '9'; }

// Latitude ddmm.mmH, symbol table, longitude dddmm.mmH at texto[1..18].
bool Posicion_Sin_Comprimir(const std::string& t, double& lat, double& lon) {
  // Index 0 is never looked at, so callers may pass any character there; index 18, the east/west
  // letter, is the last one needed.
  if (t.size() < 19) return false;
  const char hn = t[8], tabla = t[9], he = t[18];
  const bool norte = hn == 'N' || hn == 'n', sur = hn == 'S' || hn == 's';
  const bool este = he == 'E' || he == 'e', oeste = he == 'W' || he == 'w';
  if (!(norte || sur) || !(este || oeste) || !(tabla == '/' || tabla == '\\')) return false;
  for (size_t i : {1u, 2u, 3u, 4u, 6u, 7u, 10u, 11u, 12u, 13u, 14u, 16u, 17u})
    if (!Es_Cifra(t[i])) return false;
  // "!4030.00N/00345.00W" gives 40 + 30.00/60 = 40.5 and 3 + 45.00/60 = 3.75, which the west
  // letter turns into -3.75.
  lat = Cifras(t, 1, 2) + Texto_A_Real(t.substr(3, 5).c_str()) / 60.0;
  lon = Cifras(t, 10, 3) + Texto_A_Real(t.substr(13, 5).c_str()) / 60.0;
  // Tested before the signs are applied, while both values are still non-negative, so upper limits
  // are enough.
  if (lat > 90 || lon > 180) return false;
  if (sur) lat = -lat;
  if (oeste) lon = -lon;
  return true;
}

// Four base-91 characters.
bool Base91(const std::string& t, size_t desde, double& v) {
  v = 0;
  for (size_t i = desde; i < desde + 4; ++i) {
    // '!' counts as 0 and '{' as 90, the first character weighing most. The index is not checked
    // here: the caller must have made sure that four characters exist from desde on.
    const int c = static_cast<unsigned char>(t[i]) - 33;
    if (c < 0 || c > 90) return false;
    v = v * 91 + c;
  }
  return true;
}

bool Posicion_Comprimida(const std::string& t, double& lat, double& lon) {
  if (t.size() < 14 || t[13] != '}') return false;
  double y = 0, x = 0;
  if (!Base91(t, 1, y) || !Base91(t, 5, x)) return false;
  lat = 90.0 - y / 380926.0;
  lon = x / 190463.0 - 180.0;
  // Four characters can run slightly past the globe: "{{{{" is 68574960, which gives a latitude of
  // about -90.02, and is refused here.
  return std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// The value of one latitude digit in the destination address. K, L and Z stand for a blank digit
// and count as 0; -1 marks a character that cannot be one.
int Cifra_Mic_E(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'J') return c - 'A';
  if (c >= 'P' && c <= 'Y') return c - 'P';
  if (c == 'K' || c == 'L' || c == 'Z') return 0;
  return -1;
}

bool Posicion_Mic_E(const std::string& direccion, const std::string& carga, double& lat, double& lon) {
  // Only the destination itself carries the latitude; the path after the first comma is dropped.
  const std::string destino = direccion.substr(0, direccion.find(','));
  if (carga.size() <= 3 || destino.size() <= 5) return false;
  int d[6];
  for (int i = 0; i < 6; ++i)
    if ((d[i] = Cifra_Mic_E(destino[size_t(i)])) < 0) return false;
  // Besides their digit, the last three characters carry a flag each, set by the letters P to Z:
  // north for index 3, 100 degrees more longitude for index 4, west for index 5.
  auto alto = [&](int i) { return destino[size_t(i)] >= 'P' && destino[size_t(i)] <= 'Z'; };
  lat = (d[0] * 10 + d[1]) + (d[2] * 10 + d[3]) / 60.0 + (d[4] * 10 + d[5]) / 6000.0;
  if (!alto(3)) lat = -lat;
  // Degrees are folded back after the offset: byte 118 gives 90, the flag makes it 190, and
  // subtracting 190 leaves 0. Likewise 182 becomes 102.
  int grados = static_cast<unsigned char>(carga[1]) - 28;
  if (alto(4)) grados += 100;
  if (grados >= 180 && grados <= 189)
    grados -= 80;
  else if (grados >= 190 && grados <= 199)
    grados -= 190;
  int minutos = static_cast<unsigned char>(carga[2]) - 28;
  // Minutes 0 to 9 may be sent as 60 to 69: byte 88 gives 60, hence 0.
  if (minutos >= 60) minutos -= 60;
  const int centesimas = static_cast<unsigned char>(carga[3]) - 28;
  lon = grados + minutos / 60.0 + centesimas / 6000.0;
  if (alto(5)) lon = -lon;
  return std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

}  // namespace

TResultadoAPRS Decodifica_Linea_APRS(const char* linea, TDatosGPSActual& d, TErrorPr& error, int datum) {
  DString limpia(linea ? linea : "");
  limpia.Quita_Blancos();
  const std::string l = limpia.Texto();
  const size_t mayor = l.find('>');
  if (mayor == std::string::npos) return TResultadoAPRS::Sin_Posicion;
  d.Id_Movil = l.substr(0, mayor).c_str();
  d.Hora.Pon_Ahora();
  const size_t dos_puntos = l.find(':', mayor + 1);
  if (dos_puntos == std::string::npos) return TResultadoAPRS::Sin_Posicion;
  const std::string direccion = l.substr(mayor + 1, dos_puntos - mayor - 1);
  const std::string carga = l.substr(dos_puntos + 1);
  if (carga.empty()) return TResultadoAPRS::Sin_Posicion;
  double lat = 0, lon = 0;
  bool hay = false;
  bool mic_e = false;
  size_t inicio = 0;  // of the position text in the payload
  switch (carga[0]) {
    case '!':
    case '=':
      hay = Posicion_Sin_Comprimir(carga, lat, lon);
      break;
    case '@':
      // The timestamp fills indices 1 to 7. Cutting at 7 and not 8 leaves its last character where
      // the decoder expects the type character, which it skips; the object form does the same at
      // 17.
      inicio = 7;
      hay = carga.size() > 7 && Posicion_Sin_Comprimir(carga.substr(7), lat, lon);
      break;
    case ';':
      inicio = 17;
      hay = carga.size() > 19 && (carga[10] == '*' || carga[10] == '_') &&
            Posicion_Sin_Comprimir(carga.substr(17), lat, lon);
      break;
    case '$': {
      TComandaNMEA_Rx s;
      if (!s.Analiza(l.c_str(), error)) return TResultadoAPRS::Error;
      // A sentence without a checksum is accepted. The test comes before the Lee_ calls so that a
      // corrupted sentence does not reach the record.
      if (s.Hay_Checksum && !s.Checksum_Confirmado) {
        error = TErrorPr(true, "Wrong NMEA checksum", "");
        return TResultadoAPRS::Error;
      }
      TAjustesPuertoNMEA ajustes;
      ajustes.Datum = datum;
      bool leida = false;
      if (s.Tipo == "GGA")
        leida = s.Lee_GGA(d, ajustes);
      else if (s.Tipo == "RMC")
        leida = s.Lee_RMC(d, ajustes);
      if (!leida || !d.Fix) return TResultadoAPRS::Sin_Posicion;
      d.Texto_Crudo = l.c_str();
      return TResultadoAPRS::Posicion;
    }
    case '`':
    case '\'':
      hay = Posicion_Mic_E(direccion, carga, lat, lon);
      mic_e = true;
      break;
    default:
      hay = Posicion_Comprimida(carga, lat, lon);
      break;
  }
  if (!hay) return TResultadoAPRS::Sin_Posicion;
  TPuntoCoord c(lon, lat, -9999.f);
  // A datum of -1 leaves the coordinates as decoded.
  if (datum != -1) c.Cambia_Datum(datum, -1);
  d.Coord = c;
  d.Alt_GPS = -9999.f;
  // A position at or beside 0 N 0 E clears Fix, yet the result is still Posicion, so callers must
  // look at both.
  d.Fix = mic_e ? (std::fabs(lat) > 0.000001 || std::fabs(lon) > 0.000001)
                : (std::fabs(lat) >= 0.0001 || std::fabs(lon) >= 0.0001);
  // What follows the position text: the symbol code and the comment.
  d.Comentario = carga.size() > inicio + 19 ? carga.substr(inicio + 19).c_str() : "";
  d.Texto_Crudo = l.c_str();
  return TResultadoAPRS::Posicion;
}
