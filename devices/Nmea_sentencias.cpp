// NMEA sentences beyond the basic position readers: the program's own GGAM,
// the instrument sentences (wind, water, depth, heading, varios), WPL as a
// position, the satellite texts, the position dispatcher of the detection,
// pressure altitude, and the GGA and WPL writers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Baliza.h"
#include "Datos_gps_actual.h"
#include "Nmea_tx.h"
#include "Temps.h"

namespace {

constexpr double NUDOS_A_MS = 1852.0 / 3600.0;
constexpr double KMH_A_MS = 1.0 / 3.6;
constexpr double PIES_A_M = 0.3048;
constexpr double GRADOS_A_RAD = M_PI / 180.0;
constexpr double CERO_KELVIN = 273.15;

double Real(const char* s) { return s && *s ? std::strtod(s, nullptr) : 0.0; }
long Entero(const char* s) { return s && *s ? std::atol(s) : 0; }
bool Es_Pies(const char* s) { return s[0] == 'F' || s[0] == 'f'; }

std::string Con_Decimal(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", x);
  return b;
}

}  // namespace

bool TComandaNMEA::Lee_GGAM(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const {
  if (Num_Palabras() < 13) return false;
  if (ajustes.Usa_Checksum && !Checksum_Confirmado) return false;
  // The clock supplies the date; Lee_Hora then replaces the time of day, and leaves now in place
  // if field 1 is damaged.
  d.Hora.Pon_Ahora();
  d.Textos[TEXTO_SENTENCIA] = Cuerpo;
  // Field 9 is the altitude, never a date: the record keeps its own date.
  Lee_Hora(Palabra(1), d.Hora, nullptr);
  d.Fix = std::strcmp(Palabra(6), "0") != 0;
  d.Estado_Enlace = ENLACE_DATOS;
  d.Satelites = int(Entero(Palabra(7)));
  if (!d.Fix || std::strlen(Palabra(2)) < 3) {
    // Speed and course become -1, which Escribe_GGA and the scaling below treat as unknown; the
    // sentence still counts as read.
    d.Fix = false;
    d.Velocidad = -1;
    d.Rumbo = -1;
    return true;
  }
  if (!Lee_Coordenada(d.Coord, 2, ajustes.Datum)) return false;
  d.HDOP = Real(Palabra(8));
  // Altitude and separation are read as whole numbers, each with its own unit field: "123.7" gives
  // 123.
  double a = double(Entero(Palabra(9)));
  if (Es_Pies(Palabra(10))) a *= PIES_A_M;
  double g = double(Entero(Palabra(11)));
  if (Es_Pies(Palabra(12))) g *= PIES_A_M;
  d.Coord.Altitud = float(a + g);
  d.Alt_GPS = d.Coord.Altitud;
  d.Fix = true;
  auto hay = [this](int i) { return Num_Palabras() > i && *Palabra(i); };
  if (hay(15)) d.Velocidad = Real(Palabra(15));
  if (hay(16)) d.Rumbo = Real(Palabra(16));
  if (hay(17)) d.Id_Movil = Palabra(17);
  if (hay(18)) d.Textos[TEXTO_MOVIL] = Palabra(18);
  if (hay(19)) {
    const double dias = Real(Palabra(19));
    d.Hora.Pon_Ahora();
    if (dias > 0) d.Hora.Pon_TDateTime(dias);
  }
  if (hay(20)) d.Textos[TEXTO_BANDERA_MOVIL] = Palabra(20);
  // The -1 of an unknown speed is below -0.5 and stays unscaled; 10 knots becomes 5.144 m/s.
  if (d.Velocidad >= -0.5) d.Velocidad *= NUDOS_A_MS;
  if (d.Rumbo >= -0.5) d.Rumbo *= GRADOS_A_RAD;
  return true;
}

bool TComandaNMEA::Lee_Viento(double& velocidad, double& angulo) const {
  if (Num_Palabras() < 5) return false;
  angulo = Real(Palabra(1)) * GRADOS_A_RAD;
  // Port angles are negated and then brought into 0 to 2 pi: 30 L gives -30, stored as 330 degrees
  // or 5.76 rad.
  if (Palabra(2)[0] == 'L') angulo = -angulo;
  if (angulo < 0) angulo += 2 * M_PI;
  velocidad = Real(Palabra(3)) * NUDOS_A_MS;
  return true;
}

bool TComandaNMEA::Lee_MTW(double& temperatura) const {
  if (Num_Palabras() < 3) return false;
  temperatura = Real(Palabra(1)) + CERO_KELVIN;
  return true;
}

bool TComandaNMEA::Lee_VHW(double& velocidad) const {
  if (Num_Palabras() < 7) return false;
  velocidad = Real(Palabra(5)) * NUDOS_A_MS;
  return true;
}

bool TComandaNMEA::Lee_DBT(double& profundidad) const {
  if (Num_Palabras() < 3) return false;
  // Sounders send decimals: 12.7 feet are not 12.
  profundidad = Real(Palabra(1));
  // A unit beginning with F is converted, so 12.7 feet gives 3.87; any other unit is taken as
  // metres.
  if (Es_Pies(Palabra(2))) profundidad *= PIES_A_M;
  return true;
}

bool TComandaNMEA::Lee_HDT(double& rumbo) const {
  if (Num_Palabras() < 3) return false;
  rumbo = Real(Palabra(1)) * GRADOS_A_RAD;
  return true;
}

bool TComandaNMEA::Lee_Instrumento_D(TDatosGPSActual& d) const {
  if (Num_Palabras() < 13) return false;
  auto hay = [this](int i) { return Palabra(i)[0] != 0; };
  // The single '=' stores whether the field is there and tests it at once. An empty field clears
  // the flag but leaves the old value, so a value counts only together with its flag.
  if ((d.Hay_Vario = hay(1))) d.Vario = Real(Palabra(1)) * 0.1;
  // Field 2 is in hundredths of hPa: 101325 becomes 1013.25 before it is turned into an altitude.
  if ((d.Hay_Alt_Baro = hay(2))) d.Alt_Baro = Altitud_Presion(Real(Palabra(2)) * 0.01);
  // The auxiliary values 1 to 6 of the sentence are the record's instrument
  // values 4, 7, 8, 9, 12 and 13.
  if (hay(3)) d.Valor_4 = Real(Palabra(3));
  if ((d.Hay_Vel_Aire = hay(4))) d.Vel_Aire = Real(Palabra(4));
  if ((d.Hay_Temperatura = hay(5))) d.Temperatura = Real(Palabra(5)) + CERO_KELVIN;
  if (hay(6)) d.Valor_7 = Real(Palabra(6));
  if (hay(7)) d.Valor_8 = Real(Palabra(7)) * KMH_A_MS;
  if (hay(8)) d.Valor_9 = Real(Palabra(8));
  if ((d.Hay_Viento = hay(9))) {
    d.Vel_Viento = Real(Palabra(9)) * KMH_A_MS;
    d.Ang_Viento = Real(Palabra(10));
  }
  if ((d.Hay_Valor_13 = hay(12))) d.Valor_13 = Real(Palabra(12)) * KMH_A_MS;
  return true;
}

bool TComandaNMEA::Lee_Instrumento_d(TDatosGPSActual& d) const {
  if (Num_Palabras() < 2) return false;
  d.Hay_Vario = *Palabra(1) != 0;
  if (d.Hay_Vario) d.Vario = Real(Palabra(1)) * 0.1;
  // True just when the sentence carried a vario value, unlike Lee_Instrumento_D, which is true for
  // any sentence long enough.
  return d.Hay_Vario;
}

bool TComandaNMEA::Lee_VABD(TDatosGPSActual& d) const {
  if (Num_Palabras() < 13) return false;
  d.Coord.Altitud = float(Real(Palabra(1)));
  d.Alt_GPS = d.Coord.Altitud;
  d.Alt_Baro = Real(Palabra(3));
  d.Vario = Real(Palabra(5));
  d.Vel_Aire = Real(Palabra(9));
  d.Temperatura = Real(Palabra(11)) + CERO_KELVIN;
  if (Num_Palabras() > 13) {
    d.Valor_12 = Real(Palabra(13));
    d.Bandera_Valor_12 = false;
  }
  d.Hay_Vario = d.Hay_Alt_Baro = d.Hay_Vel_Aire = d.Hay_Temperatura = true;
  return true;
}

void TComandaNMEA::Lee_Posicion_WPL(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const {
  if (Num_Palabras() > 5 && Lee_Coordenada(d.Coord, 1, ajustes.Datum)) d.Id_Movil = Palabra(5);
  d.Hora.Pon_Ahora();
  d.Fix = true;
}

void TComandaNMEA::Anota_Satelites(TDatosGPSActual& d, const char* tipo_anterior) const {
  // Analiza leaves the '$' out of Cuerpo, so it is put back to store the sentence as it was sent.
  DString linea("$");
  linea.Anade(Cuerpo);
  if (Tipo == "GSV") {
    if (!tipo_anterior || std::strcmp(tipo_anterior, "GSV") != 0) d.Textos[TEXTO_SATS_VISTA] = "";
    d.Textos[TEXTO_SATS_VISTA].Anade(linea);
  } else if (Tipo == "GSA") {
    d.Textos[TEXTO_SATS_ACTIVOS] = linea;
  }
}

bool TComandaNMEA::Analiza_Posicion(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes,
                                    const char* tipo_anterior) const {
  // An empty setting admits both GGA and RMC; with "RMC" a GGA matches no branch and returns
  // false. GGAM is read whatever the setting. The text is dereferenced at once, so it must not be
  // null.
  const char* mm = ajustes.Comanda_MovingMap;
  if (Tipo == "GGA" && (!*mm || std::strcmp(mm, "GGA") == 0)) return Lee_GGA(d, ajustes);
  if (Tipo == "RMC" && (!*mm || std::strcmp(mm, "RMC") == 0)) return Lee_RMC(d, ajustes);
  if (Tipo == "GGAM") return Lee_GGAM(d, ajustes);
  if (Tipo == "GSV" || Tipo == "GSA") Anota_Satelites(d, tipo_anterior);
  return false;
}

double TComandaNMEA::Altitud_Presion(double hpa) {
  // Maps 260 to 1051 hPa onto about 0 to 1 for the polynomial in the next line, evaluated by
  // Horner's scheme. At 1013.25 the value is about 0.952 and the height comes within a few metres
  // of 0; at 260 the remaining 10107 is clamped to 9999.
  const double a = double(float((hpa - 260.0) * 0.0012642225031605564));
  const double h = ((((((3746 * a - 15261) * a + 26848) * a - 28086) * a + 21997) * a - 19661) * a) + 10107;
  if (h > 9999) return 9999;
  if (h < -300) return -300;
  return h;
}

void TComandaNMEA::Escribe_GGA(const char* tipo, const TDatosGPSActual& d) {
  const bool ggam = tipo && std::strcmp(tipo, "GGAM") == 0;
  Campos.clear();
  Campos.push_back(ggam ? "GPGGAM" : "GPGGA");
  std::string h;
  Escribe_Hora(d.Hora, h);
  Campos.push_back(h);
  Escribe_Coordenada(d.Coord, -1);
  // Fixed quality, satellite count and HDOP, not those of the record; the quality 1 makes Lee_GGA
  // and Lee_GGAM report a fix.
  for (const char* c : {"1", "5", "0"}) Campos.push_back(c);
  Campos.push_back(Con_Decimal(d.Coord.Altitud));
  for (const char* c : {"M", "0", "M", "0", "0"}) Campos.push_back(c);
  // The plain sentence ends at field 14; the next three land in fields 15 to 17, where Lee_GGAM
  // looks for speed, course and identifier.
  if (!ggam) return;
  Campos.push_back(d.Velocidad < 0 ? "-1" : Con_Decimal(d.Velocidad * 3.6));
  Campos.push_back(d.Rumbo < 0 ? "-1" : Con_Decimal(d.Rumbo * 180.0 / M_PI));
  Campos.push_back(std::string(d.Id_Movil.Vista()));
}

void TComandaNMEA_Tx::Escribe_WPL(const TBaliza& b) {
  // The constructor has put the address in Campos; this adds the position as fields 1 to 4, then
  // the name as field 5, where Lee_Posicion_WPL looks for it.
  Escribe_Coordenada(b.Coord, -1);
  DString n(b.Nombre_Baliza);
  n.Quita_Acentos();
  n.Mayusculas();
  std::string s(n.Vista());
  // A ',' or '*' would break the sentence apart.
  for (char& c : s)
    if (c == ',' || c == '*' || c == '$' || c == '\r' || c == '\n') c = ' ';
  Campos.push_back(s);
}
