// Received NMEA sentences: parsing, the field codecs and the position readers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Datos_gps_actual.h"
#include "Datum_vertical.h"
#include "Enteros.h"
#include "Errores_qor.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"
#include "Temps.h"

namespace {

constexpr double NUDOS_A_MS = 1852.0 / 3600.0;
constexpr double PIES_A_M = 0.3048;
constexpr double GRADOS_A_RAD = M_PI / 180.0;

double Real(const char* s) { return s && *s ? Texto_A_Real(s) : 0.0; }
long Entero(const char* s) { return s && *s ? std::atol(s) : 0; }

// The integer of characters [desde, desde + n) of a field; 0 when missing.
int Digitos(const char* s, size_t desde, size_t n) {
  const size_t l = std::strlen(s);
  if (desde >= l) return 0;
  return std::atoi(std::string(s + desde, std::min(n, l - desde)).c_str());
}

bool Empieza_Pies(const char* s) { return s[0] == 'F' || s[0] == 'f'; }

}  // namespace

// ---------------------------------------------------------------- parsing

bool TComandaNMEA_Rx::Analiza(const char* texto, TErrorPr& error) {
  // Everything from the last sentence is cleared first, so an object that is reused shows no old
  // fields or old checksum verdict after a failure.
  Palabras.clear();
  Direccion = "";
  Tipo = "";
  Cuerpo = "";
  Hay_Checksum = false;
  Checksum_Confirmado = false;
  Checksum_Calculado = 0;
  const char* dolar = texto ? std::strchr(texto, '$') : nullptr;
  if (!dolar) {
    // The whole text goes with the error, so the log shows what arrived.
    error = TErrorPr(true, "Wrong NMEA message. ($ symbol not found)", texto ? texto : "");
    return false;
  }
  // Cuerpo keeps the checksum and the line end; the fields are split from trabajo, which loses
  // both. Readers pass Cuerpo on as error detail.
  Cuerpo = dolar + 1;
  std::string trabajo(dolar + 1);
  trabajo = trabajo.substr(0, trabajo.find('\r'));
  trabajo = trabajo.substr(0, trabajo.find('\n'));
  const size_t estrella = trabajo.find('*');
  std::string suma;
  if (estrella != std::string::npos && estrella > 0) {
    suma = trabajo.substr(estrella + 1, 2);
    trabajo.resize(estrella);
  }
  size_t inicio = 0;
  // Runs at least once, so Palabras[0] exists even for a lone "$". "GPGGA,,5" gives three fields,
  // the middle one empty.
  for (;;) {
    const size_t coma = trabajo.find(',', inicio);
    Palabras.push_back(trabajo.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio));
    if (coma == std::string::npos) break;
    inicio = coma + 1;
  }
  Direccion = Palabras[0].c_str();
  Tipo = Palabras[0].size() >= 4 ? Palabras[0].c_str() + 2 : Palabras[0].c_str();
  if (estrella == std::string::npos) return true;
  if (suma.size() == 2 && std::isxdigit(static_cast<unsigned char>(suma[0])) &&
      std::isxdigit(static_cast<unsigned char>(suma[1]))) {
    Hay_Checksum = true;
    // The position of the star equals the number of bytes between '$' and '*', exactly the range
    // the checksum covers. A mismatch still returns true; it shows in Checksum_Confirmado, which
    // Lee_GGAM can insist on.
    Checksum_Calculado = Checksum(dolar + 1, int(estrella));
    Checksum_Confirmado = Checksum_Calculado == int(std::strtol(suma.c_str(), nullptr, 16));
    return true;
  }
  error = TErrorPr(true, "Error in NMEA message in checksum section", texto);
  return false;
}

// ---------------------------------------------------------------- field codecs

bool TComandaNMEA::Lee_Angulo(const char* numero, const char* hemisferio, double& grados) {
  if (!numero) return false;
  const char* punto = std::strchr(numero, '.');
  if (!punto) return false;
  const long i = std::atol(std::string(numero, punto).c_str());
  double f = 0, escala = 1;
  for (const char* c = punto + 1; *c >= '0' && *c <= '9'; ++c) {
    escala /= 10;
    f += (*c - '0') * escala;
  }
  // The whole part holds degrees times 100 plus minutes: "4807.038" gives i = 4807 and f = 0.038,
  // so 48 + 7.038 / 60 = 48.1173.
  grados = double(i / 100) + double(i % 100) / 60.0 + f / 60.0;
  if (hemisferio && (hemisferio[0] == 'S' || hemisferio[0] == 'W')) grados = -grados;
  return true;
}

bool TComandaNMEA::Lee_Coordenada(TPuntoCoord& c, int i, int datum) const {
  // Both angles go to locals first, so an unreadable or impossible position leaves the coordinate
  // as it was.
  double lat = 0, lon = 0;
  if (!Lee_Angulo(Palabra(i), Palabra(i + 1), lat) || !Lee_Angulo(Palabra(i + 2), Palabra(i + 3), lon)) return false;
  // A position off the globe is a damaged field, not a place.
  if (!(std::fabs(lat) <= 90.0) || !(std::fabs(lon) <= 180.0)) return false;
  c.Latitud = lat;
  c.Longitud = lon;
  if (datum != -1) c.Cambia_Datum(datum, -1);
  return true;
}

void TComandaNMEA::Escribe_Coordenada(const TPuntoCoord& c, int datum) {
  TPuntoCoord g = c;
  if (datum != -1) g.Cambia_Datum(-1, datum);
  std::string n, h;
  Escribe_Angulo(g.Latitud, n, h, true);
  Campos.push_back(n);
  Campos.push_back(h);
  Escribe_Angulo(g.Longitud, n, h, false);
  Campos.push_back(n);
  Campos.push_back(h);
}

bool TComandaNMEA::Lee_Hora(const char* hora, TTemps& t, const char* fecha) {
  // An empty time means now, and the date field is then not looked at.
  if (!hora || !*hora) {
    t.Pon_Ahora();
    return true;
  }
  // Every field is checked before it is converted: a damaged sentence leaves
  // the time as it was and the record is bad.
  TTemps n = t;
  n.Hora = Digitos(hora, 0, 2);
  n.Minuto = Digitos(hora, 2, 2);
  // Seconds are optional: "1230" is read as 12:30:00. The limit of 60.5 lets a leap second 60 pass
  // this test, and the negated form also catches a NaN.
  const double segundo = std::strlen(hora) > 4 ? Texto_A_Real(hora + 4) : 0.0;
  if (!(segundo >= 0 && segundo < 60.5)) return false;
  n.Segundo = float(segundo);
  // With a date the whole moment is checked by Es_Valido; without one just hour and minute are,
  // because the record may have no date yet.
  if (fecha && *fecha) {
    n.Dia = Digitos(fecha, 0, 2);
    n.Mes = Digitos(fecha, 2, 2);
    int anyo = 0;
    if (std::strlen(fecha) > 4 && !Entero_En_Rango(Texto_A_Real(fecha + 4), anyo, 0, 99)) return false;
    n.Anyo = 2000 + anyo;
    if (!n.Es_Valido()) return false;
  } else if (n.Hora < 0 || n.Hora > 23 || n.Minuto < 0 || n.Minuto > 59) {
    return false;
  }
  t = n;
  return true;
}

void TComandaNMEA::Escribe_Hora(const TTemps& t, std::string& out) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d", t.Hora, t.Minuto, int(t.Segundo));
  out = b;
}

// ---------------------------------------------------------------- Magellan track sentences

void TComandaNMEA::Escribe_PMGNTRK(const TPuntVol& p) {
  Campos.clear();
  Campos.push_back("PMGNTRK");
  Escribe_Coordenada(p.Coord, 0);
  // The reader takes 0 as "no altitude", so an unknown altitude goes out as 0
  // rather than as a number a receiver would show.
  const float a = p.Altitud();
  Campos.push_back(std::to_string(a > -999.f ? Entero_O(a, 0) : 0));
  Campos.push_back("M");
  std::string h;
  Escribe_Hora(p.Hora, h);
  // Escribe_Hora gives whole seconds; the ".00" makes 9 characters, and Lee_PMGNTRK accepts a time
  // only when it is longer than 8.
  Campos.push_back(h + ".00");
  Campos.push_back("A");
  Campos.push_back("");
  char f[16];
  // The double remainder keeps the result in 0 to 99 for a negative year as well: 2007 gives 7, -1
  // gives 99.
  std::snprintf(f, sizeof f, "%02d%02d%02d", p.Hora.Dia, p.Hora.Mes, ((p.Hora.Anyo % 100) + 100) % 100);
  Campos.push_back(f);
}

void TComandaNMEA::Lee_PMGNTRK(TPuntVol& p) const {
  if (Num_Palabras() <= 6) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-Mag", 81).Texto(), Cuerpo.Texto());
  TPuntoCoord c = p.Coord;
  if (!Lee_Coordenada(c, 1, 0)) Lanza_ErrorPr(true, "NMEA-Mag: Position syntax Error", Cuerpo.Texto());
  p.Coord = c;
  // All three altitudes become unknown first, so a point that is reused keeps no old height when
  // the sentence has none.
  p.Coord.Altitud = -9999.f;
  p.Alt_GPS = -9999.f;
  p.Alt_Baro = -9999.f;
  double alt = Real(Palabra(5));
  if (Empieza_Pies(Palabra(6))) alt *= PIES_A_M;
  // The range is tested before int(alt), which is undefined for a huge value. Anything under 1
  // metre either way counts as no altitude; 1000 with unit F is stored as 304.8.
  if (std::isfinite(alt) && std::fabs(alt) < 1e6 && int(alt) != 0) {
    p.Coord.Altitud = float(alt);
    p.Alt_GPS = float(alt);
  }
  // This fixed time remains when neither field is usable. Time and date are tried separately, each
  // on a copy, so a bad date does not undo a good time.
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(1962, 3, 23, 23, 11, 23);
  const char* hora = Palabra(7);
  if (std::strlen(hora) > 8) {
    TTempsUTC n = t;
    n.Hora = Digitos(hora, 0, 2);
    n.Minuto = Digitos(hora, 2, 2);
    // Range first: converting a number a float cannot hold is undefined.
    const double segundo = Texto_A_Real(hora + 4);
    if (segundo >= 0 && segundo < 61) {
      n.Segundo = float(segundo);
      if (n.Es_Valido()) t = n;
    }
  }
  const char* fecha = Palabra(10);
  int anyo = 0;
  if (std::strlen(fecha) >= 6 && Entero_En_Rango(Texto_A_Real(fecha + 4), anyo, 0, 99)) {
    TTempsUTC n = t;
    n.Dia = Digitos(fecha, 0, 2);
    n.Mes = Digitos(fecha, 2, 2);
    n.Anyo = 2000 + anyo;
    if (n.Es_Valido()) t = n;
  }
  p.Hora = t;
}

// ---------------------------------------------------------------- position readers

namespace {

// A new time of day on the record: with Sin_Reloj a record without a date
// keeps none, and a time that falls well before the last one (past midnight)
// moves the date on a day.
bool Pon_Hora_Dia(TDatosGPSActual& d, const char* hora) {
  if (d.Hora.Es_Nulo() && !d.Sin_Reloj) d.Hora.Pon_Ahora();
  const TTempsUTC antes = d.Hora;
  if (!TComandaNMEA::Lee_Hora(hora, d.Hora, nullptr)) return false;
  if (d.Sin_Reloj && antes.Anyo > 0 && !antes.Es_Nulo()) {
    const double t0 = antes.Hora * 3600.0 + antes.Minuto * 60.0 + antes.Segundo;
    const double t1 = d.Hora.Hora * 3600.0 + d.Hora.Minuto * 60.0 + d.Hora.Segundo;
    // Half a day is the threshold: from 23:59:58 (86398) to 00:00:01 (1) the fall exceeds 43200
    // and a day is added, while a sentence a few seconds late leaves the date alone.
    if (t1 < t0 - 43200.0) d.Hora.Suma(TDifTemps(86400.0));
  }
  return true;
}

}  // namespace

bool TComandaNMEA::Lee_GGA(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const {
  if (Num_Palabras() < 7) return false;
  d.Textos[1] = Cuerpo;
  // The time is taken even without a fix. A bad one ends the read before fix or position are
  // touched.
  if (!Pon_Hora_Dia(d, Palabra(1))) return false;
  d.Fix = std::strcmp(Palabra(6), "0") != 0;
  d.Diferencial = std::strcmp(Palabra(6), "2") == 0;
  if (Num_Palabras() > 7) d.Satelites = int(Entero(Palabra(7)));
  // No fix or an empty latitude is still a sentence that was read: it returns true with Fix false
  // and the old coordinates kept.
  if (d.Fix && std::strlen(Palabra(2)) > 2) {
    if (!Lee_Coordenada(d.Coord, 2, ajustes.Datum)) return false;
    // The altitude is reset so that one from an earlier sentence cannot be paired with the new
    // position.
    d.Coord.Altitud = -9999.f;
    d.Alt_GPS = -9999.f;
    if (Num_Palabras() > 10) {
      d.HDOP = Real(Palabra(8));
      double a = Real(Palabra(9));
      if (std::fabs(a) >= 0.001) {
        double g = Real(Palabra(11));
        if (Empieza_Pies(Palabra(10))) {
          a *= PIES_A_M;
          g *= PIES_A_M;
        }
        a += ajustes.Offset_Altitud;
        if (ajustes.Corrige_Geoide) {
          // With no separation in the sentence the undulation is looked up at the position just
          // read, so this must follow Lee_Coordenada.
          if (std::fabs(g) < 0.001) g = Ondulacion_Geoide(d.Coord);
          a -= g;
        }
        d.Coord.Altitud = float(a);
        d.Alt_GPS = float(a);
      }
    }
    d.Fix = true;
    return true;
  }
  d.Fix = false;
  return true;
}

bool TComandaNMEA::Lee_RMC(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const {
  if (Num_Palabras() < 7) return false;
  d.Textos[1] = Cuerpo;
  // A missing date field and an empty one differ: missing sets the clock to now first (unless
  // Sin_Reloj), empty goes straight to Pon_Hora_Dia, which works from the date already in the
  // record.
  const char* fecha = Num_Palabras() > 9 ? Palabra(9) : nullptr;
  if (!fecha && !d.Sin_Reloj) d.Hora.Pon_Ahora();
  if (fecha && *fecha ? !Lee_Hora(Palabra(1), d.Hora, fecha) : !Pon_Hora_Dia(d, Palabra(1))) return false;
  d.Fix = std::strcmp(Palabra(2), "A") == 0;
  if (d.Fix && std::strlen(Palabra(3)) > 2) {
    if (!Lee_Coordenada(d.Coord, 3, ajustes.Datum)) return false;
    d.Coord.Altitud = -9999.f;
    d.Alt_GPS = -9999.f;
    d.Fix = true;
  } else {
    d.Fix = false;
  }
  // Speed and course are updated without a fix too: 10 knots gives 5.144 m/s, 90 degrees gives
  // 1.571 rad.
  if (Num_Palabras() > 7) d.Velocidad = Real(Palabra(7)) * NUDOS_A_MS;
  if (Num_Palabras() > 8) d.Rumbo = Real(Palabra(8)) * GRADOS_A_RAD;
  return true;
}

bool TComandaNMEA::Lee_GLL(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const {
  if (Num_Palabras() < 5) return false;
  d.Textos[1] = Cuerpo;
  // Without the status field the fix of the earlier sentence stands.
  if (Num_Palabras() > 6) d.Fix = Palabra(6)[0] == 'A' || Palabra(6)[0] == 'a';
  if (d.Fix && std::strlen(Palabra(1)) > 2) {
    if (!Lee_Coordenada(d.Coord, 1, ajustes.Datum)) return false;
    d.Coord.Altitud = -9999.f;
    d.Alt_GPS = -9999.f;
    d.Fix = true;
  } else {
    d.Fix = false;
  }
  // Cleared first and set after a good time, so a sentence with no time or a bad one leaves it
  // false.
  d.Hora_Recibida = false;
  if (Num_Palabras() > 5 && *Palabra(5)) {
    if (!Pon_Hora_Dia(d, Palabra(5))) return false;
    d.Hora_Recibida = true;
  } else if (!d.Sin_Reloj) {
    d.Hora.Pon_Ahora();
  }
  return true;
}

bool TComandaNMEA::Lee_VTG(double& velocidad, double& rumbo) const {
  if (Num_Palabras() < 7) return false;
  velocidad = Real(Palabra(5)) * NUDOS_A_MS;
  rumbo = Real(Palabra(1)) * GRADOS_A_RAD;
  return true;
}
