// The Garmin record layouts against hand-made bytes: waypoints, routes, track
// points and headers, laps and courses, date and time, the live
// position-velocity-time and satellite records; the live data record itself
// and the almanac element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Almanac.h"
#include "Baliza.h"
#include "Config_gps.h"
#include "Datos_gps_actual.h"
#include "Datums.h"
#include "Error_prot.h"
#include "Garmin_datos.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Temps.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace registros_garmin {
namespace {

std::string Bytes(const TDatosLen& d) { return std::string(reinterpret_cast<const char*>(d.Datos()), size_t(d.Len())); }

// Writes v in the machine's own byte order at pos, first growing the string with zeros when it is
// too short: an int32_t at 16 in a 16-byte string makes it 20 bytes. memcpy copes with fields that
// are not aligned, such as the doubles at 18 and 26 of D800.
template <class T>
void Pon(std::string& s, size_t pos, T v) {
  if (s.size() < pos + sizeof v) s.resize(pos + sizeof v, '\0');
  std::memcpy(&s[pos], &v, sizeof v);
}

// Reads back what Pon would write, but checks no bounds: the record must be at least pos +
// sizeof(T) bytes long.
template <class T>
T Toma(const TDatosLen& d, int pos) {
  T v;
  std::memcpy(&v, d.Datos() + pos, sizeof v);
  return v;
}

// A record as if received, with exactly the bytes given, so that short ones can be tried too.
TObjetoGarmin Registro(int tipo, const std::string& bytes) {
  TObjetoGarmin o(tipo);
  o.Asigna_Datos(TDatosLen(bytes.data(), int(bytes.size())));
  return o;
}

// Runs f and returns the text of the TErrorPr it throws, checking on the way that it is marked as
// retryable. When nothing is thrown the fixed text makes the caller's comparison fail; other
// exceptions pass through.
std::string Mensaje_Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const TErrorPr& e) {
    EXPECT_TRUE(e.Reintentable);
    return e.Mensaje.Texto();
  }
  return "(sin error)";
}

// A D108 record at 41.5 N 2.25 E with the given altitude, depth and symbol.
std::string D108(float alt, float prof, int16_t simbolo, const std::string& cadenas = std::string("A\0B\0\0\0", 6)) {
  std::string s(48, '\0');
  Pon(s, 4, simbolo);
  Pon(s, 24, Grados_a_Semicirculos(41.5));
  Pon(s, 28, Grados_a_Semicirculos(2.25));
  Pon(s, 32, alt);
  Pon(s, 36, prof);
  return s + cadenas;
}

TEST(RegistrosGarmin, WaypointReadingAltitudesDepthsAndSymbols) {
  struct Caso {
    int tipo;
    std::string bytes;
    float altitud;
    const char* simbolo;
  };
  std::string d103(60, '\0'), d104(65, '\0'), d104b(65, '\0');
  d103[58] = 6;
  Pon(d104, 62, int16_t(9999));
  Pon(d104b, 62, int16_t(8255));
  // D109 shares bytes 4 to 47 with D108 and adds four more before the strings, which therefore
  // start at 52. The name X has no terminator.
  std::string d109 = std::string(4, '\0') + D108(12.f, 30.f, 18).substr(4, 44) + std::string(4, '\xff') + "X";
  // Altitudes of 1.0e25 and -2e10 are out of range and become -9999, no altitude. In D109 a real
  // depth wins over the altitude and is stored as a negative height, so 12 m up and 30 m deep
  // gives -30; a depth of 0 or 1.0e25 leaves the 12.
  const Caso casos[] = {
      {108, D108(1.0e25f, 0, 18), -9999.f, "Waypoint"},
      {108, D108(350.5f, 0, 8255), 350.5f, "Closed Box"},
      {108, D108(-2e10f, 0, 18), -9999.f, "Waypoint"},
      {109, d109, -30.f, "Waypoint"},
      {109, std::string(4, '\0') + D108(12.f, 0.f, 18).substr(4, 44) + std::string(4, '\xff'), 12.f, "Waypoint"},
      {109, std::string(4, '\0') + D108(12.f, 1.0e25f, 18).substr(4, 44) + std::string(4, '\xff'), 12.f, "Waypoint"},
      {103, d103, 0.f, "Marina"},
      {104, d104, 0.f, "_garminID9999"},
      {104, d104b, 0.f, "Closed Box"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    SCOPED_TRACE(c.simbolo);
    TBaliza b(nullptr);
    // A start value that no case expects, so an altitude the reader failed to set would show. D103
    // and D104 must turn it into 0.
    b.Coord.Altitud = 77.f;
    Registro(c.tipo, c.bytes).Lee_Baliza(b);
    EXPECT_FLOAT_EQ(b.Coord.Altitud, c.altitud);
    EXPECT_STREQ(b.Simbolo.Texto(), c.simbolo);
  }
  TBaliza b(nullptr);
  Registro(108, D108(1.f, 0, 18, std::string("CASA\0vieja \xf1u\0\0\0", 16))).Lee_Baliza(b);
  EXPECT_STREQ(b.Nombre_Baliza.Texto(), "CASA");
  EXPECT_STREQ(b.Descripcion.Texto(), "vieja \xc3\xb1u");  // Windows-1252 decoded
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-6);
  EXPECT_NEAR(b.Coord.Longitud, 2.25, 1e-6);
  // The strings cut by the end of the data read as far as there are bytes.
  Registro(108, D108(1.f, 0, 18, "AB")).Lee_Baliza(b);
  EXPECT_STREQ(b.Nombre_Baliza.Texto(), "AB");
  EXPECT_STREQ(b.Descripcion.Texto(), "");

  EXPECT_EQ(Mensaje_Error([] {
              TBaliza x(nullptr);
              Registro(108, std::string(47, '\0')).Lee_Baliza(x);
            }),
            "Unknown waypoint format: D108");
  EXPECT_EQ(Mensaje_Error([] {
              TBaliza x(nullptr);
              Registro(101, std::string(60, '\0')).Lee_Baliza(x);
            }),
            "Unknown waypoint format: D101");
}

TEST(RegistrosGarmin, WaypointWritingByteForByte) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = DString("Casa.Vieja");
  b.Descripcion = DString("l\xc3\xadnea");  // línea
  b.Coord.Asigna_Grados(TPuntoGrados(2.25, 41.5, 0));
  b.Coord.Altitud = 120.f;
  b.Simbolo = DString("Geocache");
  TObjetoGarmin d100(100);
  d100.Escribe_Baliza(b);
  ASSERT_EQ(d100.Datos.Len(), 58);
  const std::string r = Bytes(d100.Datos);
  // The name stops at its dot, is put in capitals and padded to six; the description loses its
  // accent and is padded to 40. It starts at 18, which makes the 58 bytes.
  EXPECT_EQ(r.substr(0, 6), "CASA  ");
  EXPECT_EQ(r.substr(18, 40), "LINEA" + std::string(35, ' '));
  EXPECT_EQ(Toma<int32_t>(d100.Datos, 6), Grados_a_Semicirculos(41.5));
  EXPECT_EQ(Toma<int32_t>(d100.Datos, 10), Grados_a_Semicirculos(2.25));

  // The symbol number is looked up by name only: Geocache is not a name.
  TObjetoGarmin d108(108);
  d108.Escribe_Baliza(b);
  EXPECT_EQ(Toma<int16_t>(d108.Datos, 4), 18);

  b.Nombre_Baliza = DString("A");
  b.Descripcion = DString("");
  b.Simbolo = DString("Closed Box");
  // The same object is written again: the new record has to replace the old one whole, as the
  // comparison of all bytes shows.
  d108.Escribe_Baliza(b);
  std::string esperado(48, '\0');
  esperado[1] = '\xff';
  esperado[3] = 0x60;
  Pon(esperado, 4, int16_t(8255));
  for (int i = 10; i < 24; ++i) esperado[size_t(i)] = '\xff';
  Pon(esperado, 24, Grados_a_Semicirculos(41.5));
  Pon(esperado, 28, Grados_a_Semicirculos(2.25));
  Pon(esperado, 32, 120.f);
  esperado.replace(44, 4, "    ");
  // The name and three empty strings, each with its terminator; the 159-byte case below counts the
  // same four.
  esperado += std::string("A\0\0\0\0", 5);
  EXPECT_EQ(Bytes(d108.Datos), esperado);

  TObjetoGarmin d107(107);
  d107.Escribe_Baliza(b);
  EXPECT_EQ(d107.Datos[58], 63);  // 8255 modulo 256
  b.Simbolo = DString("Marina");
  TObjetoGarmin d103(103);
  d103.Escribe_Baliza(b);
  EXPECT_EQ(d103.Datos[58], 6);

  // 159 bytes of name and description fit, 160 do not; an accented letter is one byte.
  b.Nombre_Baliza = DString(std::string(100, 'n').c_str());
  // 100 + 58 + 1 makes 159, although the UTF-8 text has 160 bytes: the limit applies after
  // conversion to Windows-1252.
  b.Descripcion = DString((std::string(58, 'd') + "\xc3\xad").c_str());
  d108.Escribe_Baliza(b);
  EXPECT_EQ(d108.Datos.Len(), 48 + 159 + 4);
  EXPECT_EQ(uint8_t(d108.Datos[48 + 101 + 58]), 0xED);
  b.Descripcion.Anade_Texto("x");
  EXPECT_EQ(Mensaje_Error([&] { d108.Escribe_Baliza(b); }), "Error 2 in Str_a_GarminVarios");

  EXPECT_EQ(Mensaje_Error([&] { TObjetoGarmin(101).Escribe_Baliza(b); }), "Unknown Garmin structure D101");
  EXPECT_EQ(Mensaje_Error([&] { TObjetoGarmin(301).Escribe_Baliza(b); }), "Unknown waypoint format");
}

// Each layout writes the waypoint and a fresh object reads it, so what a layout cannot hold shows
// in its expected row: D100 and the like give capitals without accents, D108 to D110 keep the
// text, and the rows from D100 to D107 come back with altitude 0.
TEST(RegistrosGarmin, EveryWaypointLayoutReadsBackWhatItWrote) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = DString("Ab\xc3\xb1");  // Abñ
  // The literal is split because \xad directly followed by the letter a would be read as one
  // longer hex escape.
  b.Descripcion = DString("Fuente fr\xc3\xad" "a");
  b.Coord.Asigna_Grados(TPuntoGrados(-3.75, 40.25, 0));
  b.Coord.Altitud = 655.f;
  b.Simbolo = DString("Marina");
  struct Caso {
    int tipo;
    const char* nombre;
    const char* descripcion;
    float altitud;
    const char* simbolo;
  };
  const Caso casos[] = {
      {100, "ABN", "FUENTE FRIA", 0.f, ""},       {103, "ABN", "FUENTE FRIA", 0.f, "Marina"},
      {104, "ABN", "FUENTE FRIA", 0.f, "Marina"}, {107, "ABN", "FUENTE FRIA", 0.f, "Marina"},
      {108, "Ab\xc3\xb1", "Fuente fr\xc3\xad" "a", 655.f, "Marina"},
      {109, "Ab\xc3\xb1", "Fuente fr\xc3\xad" "a", 655.f, "Marina"},
      {110, "Ab\xc3\xb1", "Fuente fr\xc3\xad" "a", 655.f, "Marina"},
      {150, "ABN", "FUENTE FRIA", 655.f, ""},     {151, "ABN", "FUENTE FRIA", 655.f, ""},
      {152, "ABN", "FUENTE FRIA", 655.f, ""},     {154, "ABN", "FUENTE FRIA", 655.f, "Marina"},
      {155, "ABN", "FUENTE FRIA", 655.f, "Marina"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    TObjetoGarmin o(c.tipo);
    o.Escribe_Baliza(b);
    TBaliza r(nullptr);
    // Emptied so that a layout without a symbol, such as D100 or D150, visibly leaves it alone.
    r.Simbolo = DString("");
    Registro(c.tipo, Bytes(o.Datos)).Lee_Baliza(r);
    EXPECT_STREQ(r.Nombre_Baliza.Texto(), c.nombre);
    EXPECT_STREQ(r.Descripcion.Texto(), c.descripcion);
    EXPECT_FLOAT_EQ(r.Coord.Altitud, c.altitud);
    EXPECT_STREQ(r.Simbolo.Texto(), c.simbolo);
    // At the layout's precision: a semicircle is 8.4e-8 degrees.
    EXPECT_NEAR(r.Coord.Latitud, 40.25, 1e-7);
    EXPECT_NEAR(r.Coord.Longitud, -3.75, 1e-7);
  }
}

TEST(RegistrosGarmin, RouteHeadersAndLinks) {
  TRuta r(nullptr);
  // Without folder and extension the name is Camino.Real. D201 cuts it at the dot and writes it in
  // capitals, 20 wide, after a first byte of 0xFF; D202 keeps it whole and ends it with zeros.
  r.Fichero = TStringNomFitx("C:\\rutas\\Camino.Real.rte");
  TObjetoGarmin d201(201), d202(202);
  d201.Escribe_Cabecera_Ruta(r);
  EXPECT_EQ(Bytes(d201.Datos), "\xff" "CAMINO" + std::string(14, ' '));
  d202.Escribe_Cabecera_Ruta(r);
  EXPECT_EQ(Bytes(d202.Datos), std::string("Camino.Real\0\0", 13));

  TRuta leida(nullptr);
  // The first byte is the route number; the spaces on both sides of the name are dropped.
  Registro(201, "\x07  RIO SECO           ").Lee_Cabecera_Ruta(leida);
  EXPECT_STREQ(leida.Fichero.Texto(), "RIO SECO");
  EXPECT_EQ(leida.Num_Ruta_GPS, 7);
  Registro(202, std::string("Vuelta\0", 7)).Lee_Cabecera_Ruta(leida);
  EXPECT_STREQ(leida.Fichero.Texto(), "Vuelta");
  EXPECT_EQ(Mensaje_Error([&] { Registro(200, "x").Lee_Cabecera_Ruta(leida); }),
            "Error: unknown D20X structure");
  EXPECT_EQ(Mensaje_Error([&] { TObjetoGarmin(300).Escribe_Cabecera_Ruta(r); }),
            "Error: unknown D2XX structure");

  TObjetoGarmin d210(210);
  d210.Escribe_Enlace_Ruta();
  // No route is passed in, so the link is a fixed block of 8 + 12 + 3 + 27 = 50 bytes.
  const std::string esperado = std::string("\x03\0\0\0\0\0\0\0", 8) + std::string(12, '\xff') + std::string("\0\xff\xff", 3) +
                               std::string(27, '\0');
  EXPECT_EQ(Bytes(d210.Datos), esperado);
}

// Builds a track point record for D300 to D304. The b arguments are named after the offset they go
// to, except that D300 has its flag at 12 and takes it from b16; arguments a layout has no place
// for are ignored.
std::string Punto(int tipo, float alt, float prof_o_dist, uint8_t b16, uint8_t b17, uint8_t b20, uint8_t b21,
                  uint8_t b22, uint8_t b24) {
  int fijo = 0, var = 0;
  TObjetoGarmin::Tamanyo_Estructura(tipo, fijo, var);
  std::string s(size_t(fijo), '\0');
  Pon(s, 0, Grados_a_Semicirculos(41.5));
  Pon(s, 4, Grados_a_Semicirculos(2.25));
  Pon(s, 8, int32_t(568036786));
  if (tipo == 300) {
    s[12] = char(b16);
    return s;
  }
  Pon(s, 12, alt);
  if (tipo == 301 || tipo == 302 || tipo == 304) Pon(s, 16, prof_o_dist);
  if (tipo == 303) {
    s[16] = char(b16);
    s[17] = char(b17);
  }
  if (tipo == 301) s[20] = char(b20);
  if (tipo == 302) {
    Pon(s, 20, 20.0f);
    s[24] = char(b24);
  }
  if (tipo == 304) {
    s[20] = char(b20);
    s[21] = char(b21);
    s[22] = char(b22);
  }
  return s;
}

TEST(RegistrosGarmin, TrackPointReading) {
  // Expected values, in the order of the checks below. A value the record lacks is -9999 for an
  // altitude, -1 for temperature, distance and cadence, 0 for pulse.
  struct Caso {
    const char* nombre;
    int tipo;
    std::string bytes;
    float altitud, alt_gps;
    uint8_t continua, estado;
    float temperatura, distancia, cadencia;
    int pulso;
  };
  // The flag in the record means a new segment, so it is the reverse of Continua. D300 carries no
  // altitude: the coordinate gets 0 and Alt_GPS stays -9999. A depth of 30 turns 12 m into -30.
  // D302 turns 20 degrees into 293.15 kelvin, adding 273.15. D304 takes a cadence of 255 and a
  // negative distance as missing.
  const Caso casos[] = {
      {"D300 new segment", 300, Punto(300, 0, 0, 1, 0, 0, 0, 0, 0), 0.f, -9999.f, 0, 0xFF, -1.f, -1.f, -1.f, 0},
      {"D300 continues", 300, Punto(300, 0, 0, 0, 0, 0, 0, 0, 0), 0.f, -9999.f, 1, 0xFF, -1.f, -1.f, -1.f, 0},
      {"D301 huge altitude", 301, Punto(301, 1.0e25f, 0, 0, 0, 0, 0, 0, 0), -9999.f, -9999.f, 1, 0xFF, -1.f, -1.f,
       -1.f, 0},
      {"D301 depth", 301, Punto(301, 12.f, 30.f, 0, 0, 1, 0, 0, 0), -30.f, -30.f, 0, 0xFF, -1.f, -1.f, -1.f, 0},
      {"D301 no depth", 301, Punto(301, 120.f, 1.0e25f, 0, 0, 0, 0, 0, 0), 120.f, 120.f, 1, 0xFF, -1.f, -1.f, -1.f,
       0},
      {"D302 temperature", 302, Punto(302, 5.f, 0, 0, 0, 0, 0, 0, 1), 5.f, 5.f, 0, 0xFF, 293.15f, -1.f, -1.f, 0},
      {"D303 huge altitude", 303, Punto(303, 1.0e25f, 0, 140, 0, 0, 0, 0, 0), -9999.f, -9999.f, 1, 0xFD, -1.f, -1.f,
       -1.f, 140},
      {"D304 no cadence", 304, Punto(304, 50.f, -5.f, 0, 0, 99, 255, 1, 0), 50.f, 50.f, 0, 0xFF, -1.f, -1.f, -1.f,
       99},
      {"D304 values", 304, Punto(304, 50.f, 1234.5f, 0, 0, 99, 80, 0, 0), 50.f, 50.f, 1, 0xFF, -1.f, 1234.5f, 80.f,
       99},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuntVol p(nullptr);
    Registro(c.tipo, c.bytes).Lee_Punto_Track(p);
    EXPECT_FLOAT_EQ(p.Coord.Altitud, c.altitud);
    EXPECT_FLOAT_EQ(p.Alt_GPS, c.alt_gps);
    EXPECT_EQ(p.Continua, c.continua);
    EXPECT_EQ(p.Estado, c.estado);
    EXPECT_FLOAT_EQ(p.Temperatura(), c.temperatura);
    EXPECT_FLOAT_EQ(p.Distancia, c.distancia);
    EXPECT_FLOAT_EQ(p.RPM(), c.cadencia);
    EXPECT_EQ(p.Pulso(), c.pulso);
    EXPECT_EQ(Segundos_Garmin(p.Hora), 568036786);
    EXPECT_EQ(p.Validez, 0);
  }
  // A position off the globe marks the point and keeps it.
  std::string fuera = Punto(301, 1.f, 0, 0, 0, 0, 0, 0, 0);
  // 0x7FFFFFFF semicircles is almost 180 degrees, which is impossible as a latitude. Reading must
  // not throw: the point loses bit 0 of Estado and gets 'V' in Validez.
  Pon(fuera, 4, int32_t(0x7FFFFFFF));
  Pon(fuera, 0, int32_t(0x7FFFFFFF));
  TPuntVol p(nullptr);
  Registro(301, fuera).Lee_Punto_Track(p);
  EXPECT_EQ(p.Estado & 1, 0);
  EXPECT_EQ(p.Validez, 'V');
  EXPECT_EQ(Mensaje_Error([&] { Registro(301, std::string(20, '\0')).Lee_Punto_Track(p); }),
            "Error: unknown D3XX structure D301");
  EXPECT_EQ(Mensaje_Error([&] { Registro(305, std::string(30, '\0')).Lee_Punto_Track(p); }),
            "Error: unknown D3XX structure D305");
}

TEST(RegistrosGarmin, TrackPointWritingAndTheDepthThatNoLongerComesBackNegated) {
  TPuntVol p(nullptr);
  p.Coord.Asigna_Grados(TPuntoGrados(2.25, 41.5, 0));
  p.Hora = TTempsUTC::TTempsUTC_Fecha(2007, 12, 25, 14, 30, 5);
  // 0 starts a new segment, and the layouts from D301 to D304 must set their flag for it.
  p.Continua = 0;
  p.Pon_Temperatura(-1.f);
  // A cadence of -1 is missing and goes out as 255 in D304, the value the reader takes back as
  // missing.
  p.Pon_RPM(-1.f);
  // 0x1A5 does not fit in the one byte of the record; only the low byte 0xA5 is written.
  p.Pon_Pulso(0x1A5);
  p.Distancia = 77.5f;
  struct Caso {
    float altitud, escrita;
  };
  // Missing, negative and NaN altitudes are all written as 0; only 120 passes unchanged.
  for (const Caso& c : {Caso{-9999.f, 0.f}, Caso{120.f, 120.f}, Caso{-5.f, 0.f}, Caso{NAN, 0.f}}) {
    SCOPED_TRACE(c.altitud);
    p.Pon_Altitudes(c.altitud);
    for (int tipo : {300, 301, 302, 303, 304}) {
      SCOPED_TRACE(tipo);
      TObjetoGarmin o(tipo);
      o.Escribe_Punto_Track(p);
      int fijo = 0, var = 0;
      TObjetoGarmin::Tamanyo_Estructura(tipo, fijo, var);
      ASSERT_EQ(o.Datos.Len(), fijo);
      EXPECT_EQ(Toma<int32_t>(o.Datos, 0), Grados_a_Semicirculos(41.5));
      const int32_t hora = Toma<int32_t>(o.Datos, 8);
      // Only D300 and D304 carry the time; the other layouts leave zero there.
      EXPECT_EQ(hora, tipo == 300 || tipo == 304 ? Segundos_Garmin(p.Hora) : 0);
      if (tipo == 300) {
        EXPECT_EQ(o.Datos[12], 0);  // never a new segment
        continue;
      }
      EXPECT_FLOAT_EQ(Toma<float>(o.Datos, 12), c.escrita);
      switch (tipo) {
        case 301:
          // 1.0e25 says that there is no depth; a real one would be read back as a negative
          // altitude.
          EXPECT_FLOAT_EQ(Toma<float>(o.Datos, 16), 1.0e25f);
          EXPECT_EQ(o.Datos[20], 1);
          break;
        case 302:
          EXPECT_FLOAT_EQ(Toma<float>(o.Datos, 20), -274.15f);
          EXPECT_EQ(o.Datos[24], 1);
          break;
        case 303:
          EXPECT_EQ(o.Datos[16], 0xA5);
          EXPECT_EQ(o.Datos[17], 1);
          break;
        case 304:
          EXPECT_FLOAT_EQ(Toma<float>(o.Datos, 16), 77.5f);
          EXPECT_EQ(o.Datos[20], 0xA5);
          EXPECT_EQ(o.Datos[21], 255);
          EXPECT_EQ(o.Datos[22], 1);
          break;
      }
      // Read back, the altitude is what was written (a D301 at 120 m stays at 120 m).
      if (tipo != 300) {
        TPuntVol r(nullptr);
        Registro(tipo, Bytes(o.Datos)).Lee_Punto_Track(r);
        EXPECT_FLOAT_EQ(r.Coord.Altitud, c.escrita);
        EXPECT_EQ(r.Continua, 0);
      }
    }
  }
  EXPECT_EQ(Mensaje_Error([&] { TObjetoGarmin(310).Escribe_Punto_Track(p); }),
            "Error: unknown D3XX structure");
}

TEST(RegistrosGarmin, TrackHeadersLapsAndCourses) {
  TVolGPS v(nullptr);
  v.Color = TColorIG(0x123456);
  Registro(310, std::string("\x01\xff" "ACTIVE LOG\0", 13)).Lee_Cabecera_Track(v);
  EXPECT_STREQ(v.Nombre_Curso.Texto(), "ACTIVE LOG");
  EXPECT_NE(v.Color.valor, 0x123456u);  // a new colour
  // Colour numbers depend on the type: 0x777700 is 6 when a D312 is read but 5 when the D310 below
  // is written.
  Registro(312, std::string("\x01\x06" "T\0", 4)).Lee_Cabecera_Track(v);
  EXPECT_EQ(v.Color.valor, 0x777700u);
  EXPECT_STREQ(v.Nombre_Curso.Texto(), "T");
  // A D311 has only its two-byte index, so the name left by the header before must be cleared.
  Registro(311, std::string("\x05\x00", 2)).Lee_Cabecera_Track(v);
  EXPECT_STREQ(v.Nombre_Curso.Texto(), "");
  EXPECT_EQ(Mensaje_Error([&] { Registro(313, std::string("\x01\x06", 2)).Lee_Cabecera_Track(v); }),
            "Error, Unknown D31X structure 313");

  v.Fichero = TStringNomFitx("/tracks/Subida.al.Puerto.plt");
  v.Color = TColorIG(0x777700);
  v.Indice_Garmin = 0x10203;
  TObjetoGarmin d310(310);
  d310.Escribe_Cabecera_Track(v);
  // Here the dots stay in the name; only folder and extension go. Two bytes, 16 characters and the
  // zero make 19.
  EXPECT_EQ(Bytes(d310.Datos), std::string("\x01\x05Subida.al.Puerto\0", 19));
  v.Color = TColorIG(0x123456);
  d310.Escribe_Cabecera_Track(v);
  EXPECT_EQ(d310.Datos[1], 255);
  TObjetoGarmin d311(311);
  d311.Escribe_Cabecera_Track(v);
  // The index 0x10203 is cut to its low 16 bits, low byte first.
  EXPECT_EQ(Bytes(d311.Datos), std::string("\x03\x02", 2));
  TObjetoGarmin d1006(1006);
  d1006.Escribe_Cabecera_Track(v);
  // The index, two zeros, 15 characters of the name with a zero, and the index again: 2 + 2 + 16 +
  // 2 = 22.
  EXPECT_EQ(Bytes(d1006.Datos),
            std::string("\x03\x02\0\0Subida.al.Puert\0\x03\x02", 22));
  TObjetoGarmin d1007(1007);
  d1007.Escribe_Cabecera_Track(v);
  EXPECT_EQ(Bytes(d1007.Datos), std::string(32, '\0'));

  // A lap of one point has no positions; of two, the first and the last.
  auto* p = new TPuntVol(&v);
  p->Coord.Asigna_Grados(TPuntoGrados(2.25, 41.5, 0));
  p->Hora = TTempsUTC::TTempsUTC_Fecha(2007, 12, 25, 14, 0, 0);
  // The pointer is handed to v and not deleted here, yet p->Hora is read further down, so the
  // object must stay alive in v.
  v.Anyade_Punto(p, false, false);
  TObjetoGarmin d906(906);
  d906.Escribe_Cabecera_Track(v);
  ASSERT_EQ(d906.Datos.Len(), 32);
  for (int i = 12; i < 28; i += 4) EXPECT_EQ(Toma<uint32_t>(d906.Datos, i), 0x7FFFFFFFu);
  EXPECT_EQ(Toma<uint32_t>(d906.Datos, 0), 0x10203u);
  auto* q = new TPuntVol(&v);
  q->Coord.Asigna_Grados(TPuntoGrados(2.5, 41.75, 0));
  q->Hora = TTempsUTC::TTempsUTC_Fecha(2007, 12, 25, 14, 10, 30);
  v.Anyade_Punto(q, false, false);
  d906.Escribe_Cabecera_Track(v);
  EXPECT_EQ(Toma<uint32_t>(d906.Datos, 4), 63000u);  // 630 s in hundredths
  EXPECT_EQ(Toma<int32_t>(d906.Datos, 12), Grados_a_Semicirculos(41.5));
  EXPECT_EQ(Toma<int32_t>(d906.Datos, 24), Grados_a_Semicirculos(2.5));
  EXPECT_EQ(Toma<uint32_t>(d906.Datos, 28), 0u);

  TObjetoGarmin punto(1012);
  punto.Escribe_Punto_Curso(3, p->Hora, 4, DString("Avituallamiento"));
  // The name is cut to 10 letters; 3 stands at 12, the time at 16 and 4 at 20, so the record ends
  // at 24.
  std::string esperado = std::string("Avituallam\0\0\x03\0\0\0", 16);
  Pon(esperado, 16, Segundos_Garmin(p->Hora));
  Pon(esperado, 20, int32_t(4));
  EXPECT_EQ(Bytes(punto.Datos), esperado);
}

TEST(RegistrosGarmin, DateAndTimeAndAlmanac) {
  TTemps t;
  Registro(600, std::string("\x0c\x19\xd7\x07\x0e\x00\x1e\x05", 8)).Lee_Fecha(t);
  EXPECT_EQ(t.Anyo, 2007);
  EXPECT_EQ(t.Mes, 12);
  EXPECT_EQ(t.Dia, 25);
  EXPECT_EQ(t.Hora, 14);
  EXPECT_EQ(t.Minuto, 30);
  EXPECT_FLOAT_EQ(t.Segundo, 5.f);
  t.Segundo = 59.9f;
  TObjetoGarmin d600(600);
  d600.Escribe_Fecha(t);
  // 59.9 is cut to 59 (0x3B), not rounded to 60.
  EXPECT_EQ(Bytes(d600.Datos), std::string("\x0c\x19\xd7\x07\x0e\x00\x1e\x3b", 8));
  EXPECT_EQ(Mensaje_Error([&] { TObjetoGarmin(601).Escribe_Fecha(t); }), "Unknown Garmin structure D601");
  EXPECT_EQ(Mensaje_Error([&] { Registro(602, "12345678").Lee_Fecha(t); }), "Error: unknown D6XX structure");
  EXPECT_EQ(Mensaje_Error([&] { Registro(600, "1234567").Lee_Fecha(t); }), "Error: unknown D6XX structure");

  // Nothing to compare: a D501 passes as long as it does not throw.
  Registro(501, "almanac").Lee_Almanaque();
  EXPECT_EQ(Mensaje_Error([] { Registro(502, "").Lee_Almanaque(); }), "Error: unknown D5XX structure");
  TAlmanac a;
  EXPECT_EQ(a.Tipo, 15);
  DString error;
  EXPECT_FALSE(a.Abre("/tmp/cualquiera.alm", error, nullptr));
  EXPECT_STREQ(error.Texto(), "NOP, TAlmanac");
  error.Vacia();
  EXPECT_FALSE(a.Gravate(error, nullptr));
  EXPECT_STREQ(error.Texto(), "NOP, TAlmanac");
  a.Recibe_Registro(Registro(501, "x"));
}

std::string D800(int16_t fix, float este, float norte) {
  // The record is packed, with doubles at 18, 26 and 34, and its position is in radians.
  std::string s(64, '\0');
  Pon(s, 0, 100.f);   // above the ellipsoid
  Pon(s, 4, 3.5f);    // position error
  Pon(s, 16, fix);
  Pon(s, 18, 43200.5);
  Pon(s, 26, 41.5 * M_PI / 180);
  Pon(s, 34, 2.25 * M_PI / 180);
  Pon(s, 42, este);
  Pon(s, 46, norte);
  Pon(s, 54, -49.5f);  // geoid
  Pon(s, 58, int16_t(14));
  Pon(s, 60, int32_t(6574));
  return s;
}

TEST(RegistrosGarmin, PositionVelocityTime) {
  struct Caso {
    int16_t fix;
    float este, norte;
    double velocidad, rumbo;
    bool valido;
  };
  // Speed is the length of the east and north parts (3 and 4 give 5) and course the angle from
  // north, atan2(east, north), brought into 0 to 2 pi: west is 3 pi / 2. Without movement the
  // course is pi / 2. Of the fixes tried, 2 to 5 count as valid, 0 and 1 do not.
  const Caso casos[] = {
      {0, 0, 5, 5, 0, false},          {1, 0, 0, 0, M_PI / 2, false},      {2, 5, 0, 5, M_PI / 2, true},
      {3, 0, -5, 5, M_PI, true},       {4, -5, 0, 5, 3 * M_PI / 2, true},  {5, 3, 4, 5, std::atan2(3, 4), true},
      {3, 0.000001f, 0, 0, M_PI / 2, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.fix << " " << c.este << " " << c.norte);
    TDatosGPSActual d;
    Registro(800, D800(c.fix, c.este, c.norte)).Lee_PVT(d);
    EXPECT_EQ(d.Fix, c.valido);
    EXPECT_NEAR(d.Velocidad, c.velocidad, 1e-6);
    EXPECT_NEAR(d.Rumbo, c.rumbo, 1e-6);
    // 6574 days of 86400 s are 567993600; with 43200 s and less 14 leap seconds that is 568036786.
    // The remaining half second is checked next.
    EXPECT_EQ(Segundos_Garmin(d.Hora), 568036786);
    EXPECT_NEAR(d.Hora.Segundo - std::trunc(d.Hora.Segundo), 0.5, 1e-4);
    EXPECT_NEAR(d.Coord.Latitud, 41.5, 1e-9);
    EXPECT_NEAR(d.Coord.Longitud, 2.25, 1e-9);
    EXPECT_FLOAT_EQ(d.Coord.Altitud, 50.5f);
    EXPECT_DOUBLE_EQ(d.HDOP, 3.5);
    EXPECT_TRUE(d.Ultimo_Movil);
  }
  TDatosGPSActual d;
  EXPECT_EQ(Mensaje_Error([&] { Registro(801, D800(3, 0, 0)).Lee_PVT(d); }), "Error: Unknown D8XX structure.");
  EXPECT_EQ(Mensaje_Error([&] { Registro(800, D800(3, 0, 0).substr(0, 63)).Lee_PVT(d); }),
            "Error: Unknown D8XX structure.");
}

TEST(RegistrosGarmin, PositionVelocityTimeUnderAnotherDatum) {
  static test::Temp_Dir dir;
  static TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* const config_antes = config;
  config = &cfg;
  // Read after config has been switched, and so put back below before config returns to the old
  // one.
  const int antes = Indice_Datum_Configurado();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  Pon_Indice_Datum_Configurado(ed50);
  TDatosGPSActual d;
  Registro(800, D800(3, 0, 0)).Lee_PVT(d);
  // The expected position is the same one taken from datum 0 to ED50 by Transforma_Grados_Datum;
  // the later check of 1e-4 degrees makes sure that the conversion moved it at all.
  TPuntoGrados w(2.25, 41.5);
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(w, 0, ed50, error));
  EXPECT_NEAR(d.Coord.Longitud, w.x, 1e-9);
  EXPECT_NEAR(d.Coord.Latitud, w.y, 1e-9);
  EXPECT_GT(std::fabs(d.Coord.Latitud - 41.5), 1e-4);  // ED50 is not WGS 84 here
  EXPECT_FLOAT_EQ(d.Coord.Altitud, 50.5f);
  Pon_Indice_Datum_Configurado(antes);
  config = config_antes;
}

TEST(RegistrosGarmin, SatelliteSentence) {
  std::string vacio;
  // 12 channels of 7 bytes, 84 in all; 0xFF as satellite number marks an empty one.
  for (int i = 0; i < 12; ++i) vacio += std::string("\xff\0\0\0\0\0\0", 7);
  TDatosGPSActual d;
  d.Textos[TEXTO_SATS_ACTIVOS] = DString("$GPGSA,old");
  Registro(TIPO_SATELITES_GARMIN, vacio).Lee_PVT(d);
  std::string esperado = "$QORSIRFGSV,0,12,";
  for (int i = 0; i < 12; ++i) esperado += "0,0.0,0.0,0.0,0,";
  EXPECT_STREQ(d.Textos[TEXTO_SATS_VISTA].Texto(), esperado.c_str());
  EXPECT_STREQ(d.Textos[TEXTO_SATS_ACTIVOS].Texto(), "");
  EXPECT_EQ(d.Satelites, -1);

  std::string canales = vacio;
  // Satellite at 0, signal at 1, elevation at 3, azimuth at 4 and state at 6. The sentence prints
  // them as satellite, elevation, azimuth, signal, used.
  auto canal = [&](int i, uint8_t sat, uint16_t snr, uint8_t elev, uint16_t azi, uint8_t estado) {
    std::string c(7, '\0');
    c[0] = char(sat);
    Pon(c, 1, snr);
    c[3] = char(elev);
    Pon(c, 4, azi);
    c[6] = char(estado);
    canales.replace(size_t(7 * i), 7, c);
  };
  // Bit 0x04 of the state means used: 0x04 and 0x07 give 1, 0x03 gives 0, so Satelites is 2.
  // Signals 0xFF00 and 0xFFFF come out as 0.0.
  canal(0, 5, 2816, 45, 270, 0x04);
  canal(1, 12, 0xFF00, 10, 35, 0x03);
  canal(2, 23, 0xFFFF, 80, 359, 0x07);
  Registro(TIPO_SATELITES_GARMIN, canales).Lee_PVT(d);
  esperado = "$QORSIRFGSV,0,12,5,45.0,270.0,43.0,1,12,10.0,35.0,0.0,0,23,80.0,359.0,0.0,1,";
  for (int i = 3; i < 12; ++i) esperado += "0,0.0,0.0,0.0,0,";
  EXPECT_STREQ(d.Textos[TEXTO_SATS_VISTA].Texto(), esperado.c_str());
  EXPECT_EQ(d.Satelites, 2);
  EXPECT_EQ(Mensaje_Error([&] { Registro(TIPO_SATELITES_GARMIN, vacio.substr(0, 83)).Lee_PVT(d); }),
            "Error: Unknown D8XX structure.");
}

TEST(DatosGPSActual, NewRecordCopiesAndTrackPoints) {
  TDatosGPSActual d;
  EXPECT_EQ(d.Estado_Enlace, 2);
  EXPECT_FALSE(d.Fix);
  EXPECT_TRUE(d.Hora_Recibida);
  EXPECT_EQ(d.Satelites, -1);
  EXPECT_DOUBLE_EQ(d.Velocidad, -1.0);
  EXPECT_DOUBLE_EQ(d.Rumbo, -1.0);
  EXPECT_DOUBLE_EQ(d.Rumbo_Proa, -1.0);
  EXPECT_DOUBLE_EQ(d.HDOP, 0.0);
  EXPECT_TRUE(d.Ultimo_Movil);
  EXPECT_TRUE(d.Vivo);
  for (bool b : {d.Hay_Vario, d.Hay_Valor_2, d.Hay_Alt_Baro, d.Hay_Vel_Aire, d.Hay_Temperatura, d.Reserva,
                 d.Hay_Viento, d.Bandera_Valor_12, d.Hay_Valor_13, d.Hay_Vel_Agua, d.Hay_Temp_Agua,
                 d.Hay_Profundidad, d.Hay_Viento_Rel, d.Hay_Rumbo_Proa})
    EXPECT_FALSE(b);

  TPuntVol p(nullptr);
  p.Rumbo = 1.25f;
  d.Coord.Asigna_Grados(TPuntoGrados(2.25, 41.5, 0));
  d.Coord.Altitud = 300.f;
  d.A_Punto_Track(p);
  EXPECT_FLOAT_EQ(p.Rumbo, 1.25f);  // no course: the point keeps its own
  EXPECT_FLOAT_EQ(p.Alt_Baro, -1000.f);
  // The -1 for an unknown count ends up as 255 in one byte.
  EXPECT_EQ(uint8_t(p.Satelites), 255);
  EXPECT_FLOAT_EQ(p.Velocidad, -1.f);
  EXPECT_FLOAT_EQ(p.Alt_GPS, 300.f);
  // 0 is a real course, due north, and must be copied; it is the -1 of a new record that means
  // unknown.
  d.Rumbo = 0.0;
  d.Hay_Alt_Baro = true;
  d.Alt_Baro = 512.0;
  d.Satelites = 7;
  d.A_Punto_Track(p);
  EXPECT_FLOAT_EQ(p.Rumbo, 0.f);
  EXPECT_FLOAT_EQ(p.Alt_Baro, 512.f);
  EXPECT_EQ(p.Satelites, 7);

  d.Textos[TEXTO_SATS_VISTA] = DString("uno");
  d.Id_Movil = DString("EA3");
  // The copy must own its texts: changing the original afterwards leaves it as it was.
  TDatosGPSActual copia = d;
  d.Textos[TEXTO_SATS_VISTA].Anade_Texto("+");
  d.Id_Movil.Anade_Texto("X");
  EXPECT_STREQ(copia.Textos[TEXTO_SATS_VISTA].Texto(), "uno");
  EXPECT_STREQ(copia.Id_Movil.Texto(), "EA3");

  // The list starts with one record. Deja_Primero keeps the first, marked with 3 here, and drops
  // the four inserted after it; on a list of one it changes nothing.
  TVecDatosGPSActual lista;
  ASSERT_EQ(lista.Num_Elems(), 1);
  lista.Deja_Primero();
  EXPECT_EQ(lista.Num_Elems(), 1);
  lista.Ultimo().Satelites = 3;
  for (int i = 0; i < 4; ++i) lista.Inserta(new TDatosGPSActual);
  EXPECT_EQ(lista.Ultimo().Satelites, -1);
  lista.Deja_Primero();
  ASSERT_EQ(lista.Num_Elems(), 1);
  EXPECT_EQ(lista.Ultimo().Satelites, 3);
}

}  // namespace
}  // namespace registros_garmin
