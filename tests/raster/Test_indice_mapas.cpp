// The map index: the binary map record byte for byte, indexmap.dat and its
// update over real folders, the lookups (against the full scan), and the
// index used from another thread while it updates.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Charts_util.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Monitor_proc.h"
#include "Plat_messages.h"
#include "Temporales.h"
#include "Vector_comandas.h"

namespace {

namespace fs = std::filesystem;
using mapas_test::Datum_Configurado;

// ---------------------------------------------------------------- helpers

// Little-endian bytes, as the record lays them out.
struct Bytes {
  std::string b;
  Bytes& i32(int32_t v) { return raw(&v, 4); }
  Bytes& u32(uint32_t v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& u8(uint8_t v) { return raw(&v, 1); }
  Bytes& txt(const std::string& s) {
    const uint16_t n = uint16_t(s.size());
    raw(&n, 2);
    b += s;
    b += '\0';
    return *this;
  }
  Bytes& raw(const void* p, size_t n) {
    b.append(static_cast<const char*>(p), n);
    return *this;
  }
};

std::string Graba_Registro(TMapa& m, const std::string& ruta) {
  {
    TFicheroQOR f(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    DString error;
    EXPECT_TRUE(Graba_IMP_Binario(m, f, error));
  }
  return test::Read_File(ruta);
}

// Reads a record from bytes; the exception of a short file counts as false.
bool Lee_Registro(TMapa& m, const std::string& bytes, const test::Temp_Dir& dir, DString& error) {
  const std::string ruta = dir.File("registro.bin");
  test::Write_File(ruta, bytes);
  TFicheroQOR f(ruta.c_str(), MODO_LEER | MODO_BINARIO);
  try {
    return Lee_IMP_Binario(m, f, error);
  } catch (...) {
    error = "exception";
    return false;
  }
}

// A UTM map of zone 31 covering [e0, e0 + ancho_m] x [n0, n0 + alto_m] with
// a picture of ancho x alto pixels, as the IMP text the program writes.
std::string Texto_Imp(const char* imagen, double e0, double n0, double ancho_m, double alto_m, int ancho, int alto) {
  char b[1024];
  std::snprintf(b, sizeof b,
                "Senderix MAP File\n<Header>\nProjection=0,UTM,31,N,\nCoordinates=0\nDatum=WGS 84\n</Header>\n"
                "<Map>\nBitmap=%s\nBitmapWidth=%d\nBitmapHeight=%d\n</Map>\n<Calibration>\n"
                "P0=0,0,31T,%.3f,%.3f\nP1=%d,%d,31T,%.3f,%.3f\nP2=%d,0,31T,%.3f,%.3f\n</Calibration>\n",
                imagen, ancho, alto, e0, n0 + alto_m, ancho, alto, e0 + ancho_m, n0, ancho, e0 + ancho_m, n0 + alto_m);
  return b;
}

void Pon_Fecha(const std::string& ruta, time_t t) {
  struct utimbuf u {t, t};
  ASSERT_EQ(::utime(ruta.c_str(), &u), 0);
}

time_t Fecha(const std::string& ruta) {
  struct stat st;
  return ::stat(ruta.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// An index over a scratch folder of maps, with the update's settings.
class Indice : public ::testing::Test {
 protected:
  Indice() : cfg("European 1950") {
    mapas = dir.File("mapas");
    fs::create_directories(mapas);
    config->Dir_Mapas.Vacia();
    config->Dir_Mapas.Anade(mapas.c_str());
    config->Relieves.Set_Valor("");
    config->Scan_Trks_Wpts_Rtes.Set_Valor(false);
    config->Scan_forMaps_Interval.Set_Valor(TDifTemps(86400));
    config->LastTime_Scan_forMaps.Set_Valor(TTemps::TTemps_Fecha(2000, 1, 1));
    config->Scan_forMaps_NextTime.Set_Valor(false);
    config->Maximum_MegaRAM_for_Maps.Set_Valor(0);
    indice.Fichero_Indice.Asigna(dir.File("indexmap.dat").c_str());
  }
  std::string Mapa(const std::string& nombre, double e0, double n0, double lado_m, int pixeles,
                   const std::string& carpeta = "") {
    const std::string c = carpeta.empty() ? mapas : carpeta;
    fs::create_directories(c);
    const std::string ruta = c + "/" + nombre;
    test::Write_File(ruta, Texto_Imp("pic.jpg", e0, n0, lado_m, lado_m, pixeles, pixeles));
    return ruta;
  }
  // The update as the option page runs it.
  void Actualiza(bool fuerza) { indice.Actualiza(nullptr, fuerza); }

  test::Temp_Dir dir;
  Datum_Configurado cfg;
  std::string mapas;
  TIndiceMapas indice;
};

TPuntoCoord Grados_UTM(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(este, norte, TZonaUTM(31, 'T')));
  return c;
}

// ---------------------------------------------------------------- the record

// A map holding every field the record keeps: written, read back and
// written again gives the same bytes, and every field comes back.
TEST(RegistroMapa, RoundTripIsBitExact) {
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  struct Caso {
    const char* nombre;
    bool utm;
    int zona;
    char letra;
    double norte;
  };
  // The southern UTM map keeps its hemisphere (its northing carries the false northing).
  const Caso casos[] = {{"northern UTM", true, 31, 'T', 4620000},
                        {"southern UTM", true, 19, 'H', 6300000},
                        {"degrees", false, 0, 0, 0}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    m.Ancho = 4000;
    m.Alto = 3000;
    m.Datum = test::Indice("European 1950 Spain Portugal");
    if (k.utm) {
      mapas_test::Proyeccion_UTM(m, k.zona, k.letra);
      mapas_test::Punto_UTM(m, 0, 0, 0, 430000, k.norte + 25000, k.zona, k.letra);
      mapas_test::Punto_UTM(m, 1, 4000, 3000, 455000, k.norte, k.zona, k.letra);
      mapas_test::Punto_UTM(m, 2, 4000, 0, 455000, k.norte + 25000, k.zona, k.letra);
    } else {
      ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
      mapas_test::Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
      mapas_test::Punto_Grados(m, 1, 4000, 3000, 2.5, 41.6);
    }
    m.Excluido_Moving_Map = true;
    m.Bits_Pixel = 24;
    m.Fichero_Imagen.Asigna("/mapas/hoja \xC3\xB1.jpg");
    m.Fichero_Vectorial.Asigna("/mapas/hoja.mpvf");
    m.Remoto = true;
    DString error;
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    TPuntoCoord e[4];
    ASSERT_TRUE(m.Esquinas(e));
    for (const TPuntoCoord& c : e) m.Poligono_Coords.Anyade_Punto(c);
    m.Submapas = new TVecSubMapas;
    auto* s = new TMapa(&m);
    s->Ancho = 10;
    s->Alto = 20;
    s->Datum = test::Indice("WGS 84");
    ASSERT_TRUE(s->Proyeccion_Mapa.Asigna_Tipo(1));
    mapas_test::Punto_Grados(*s, 0, 1, 2, 3.0, 40.0);
    mapas_test::Punto_Grados(*s, 1, 10, 20, 3.1, 39.9);
    mapas_test::Punto_Grados(*s, 2, 10, 0, 3.1, 40.0);
    s->Fichero_Imagen.Asigna("capa.png");
    s->Poligono_Coords.Anyade_Punto(TPuntoCoord(3.0, 40.0));
    m.Submapas->Mapas.Inserta(s);

    ASSERT_GE(m.Datum, 0);
    const std::string a = Graba_Registro(m, dir.File("a.bin"));
    TMapa r(nullptr);
    ASSERT_TRUE(Lee_Registro(r, a, dir, error)) << error.Texto();
    EXPECT_EQ(Graba_Registro(r, dir.File("b.bin")), a);
    EXPECT_EQ(r.Ancho, 4000);
    EXPECT_EQ(r.Alto, 3000);
    EXPECT_EQ(r.Datum, m.Datum);
    EXPECT_EQ(r.Proyeccion_Mapa.Tipo(), m.Proyeccion_Mapa.Tipo());
    EXPECT_TRUE(r.Excluido_Moving_Map);
    EXPECT_TRUE(r.Remoto);
    EXPECT_EQ(r.Bits_Pixel, 24);
    EXPECT_STREQ(r.Fichero_Imagen.Texto(), m.Fichero_Imagen.Texto());
    EXPECT_STREQ(r.Fichero_Vectorial.Texto(), m.Fichero_Vectorial.Texto());
    ASSERT_EQ(r.Puntos.Num(), m.Puntos.Num());
    for (int i = 0; i < m.Puntos.Num(); ++i) {
      const TPuntoCoordProy &p = m.Puntos.Punto(i).Coordenada, &q = r.Puntos.Punto(i).Coordenada;
      EXPECT_EQ(q.Proyeccion, p.Proyeccion) << i;
      EXPECT_DOUBLE_EQ(q.X(), p.X()) << i;
      EXPECT_DOUBLE_EQ(q.Y(), p.Y()) << i;
      EXPECT_EQ(q.Zona.Numero, p.Zona.Numero) << i;
      EXPECT_EQ(q.Zona.Letra, p.Zona.Letra) << i;
      EXPECT_EQ(r.Puntos.Punto(i).Pixel.x, m.Puntos.Punto(i).Pixel.x) << i;
    }
    ASSERT_EQ(r.Poligono_Coords.Num_Puntos(), 4);
    EXPECT_EQ(r.Poligono_Coords.Tipo_Polilinea, 6);
    ASSERT_EQ(r.Num_Submapas(), 1);
    TMapa& rs = r.Submapas->Mapas.Elem(0);
    EXPECT_EQ(rs.Padre(), &r);
    EXPECT_EQ(rs.Puntos.Num(), 3);
    EXPECT_STREQ(rs.Fichero_Imagen.Texto(), "capa.png");
    EXPECT_EQ(rs.Poligono_Coords.Num_Puntos(), 1);
    EXPECT_EQ(rs.Ancho, 10);
    // Solved like the index solves it, the map lands where it was.
    ASSERT_TRUE(r.Calcula_Puntos_Proyectados(error)) << error.Texto();
    ASSERT_TRUE(r.Crea_Matriz_Transformacion());
    TPuntoCoord er[4];
    ASSERT_TRUE(r.Esquinas(er));
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(er[i].Longitud, e[i].Longitud, 1e-9) << i;
      EXPECT_NEAR(er[i].Latitud, e[i].Latitud, 1e-9) << i;
    }
  }
}

// The bytes of a small hand-made map, and the reader's edges on hand-made records.
TEST(RegistroMapa, HandMadeBytes) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  TMapa m(nullptr);
  m.Ancho = 100;
  m.Alto = 50;
  m.Datum = test::Indice("WGS 84");
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
  DString proy;
  m.Proyeccion_Mapa.Escribe_Texto(proy);
  mapas_test::Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
  mapas_test::Punto_Grados(m, 1, 100, 50, 3.0, 41.5);
  m.Poligono_Coords.Anyade_Punto(TPuntoCoord(2.5, 41.75, 7));
  const Bytes esperado = Bytes()
                             .i32(7).i32(100).i32(50).txt("WGS 84").txt(proy.Texto())
                             .i32(1).u8(0)
                             .i32(1).u32(0xFFFFFFFF).u32(0xFFFFFFFF).i32(255).i32(6).i32(1)
                             .f64(2.5).f64(41.75).f64(7)
                             .i32(0).txt("").txt("").u8(0)
                             .i32(0)
                             .i32(2).f64(0).f64(0).f64(2.0).f64(42.0).f64(100).f64(50).f64(3.0).f64(41.5);
  EXPECT_EQ(Graba_Registro(m, dir.File("m.bin")), esperado.b);

  // A UTM point 0: easting, northing, the zone with its band letter in the second byte.
  TMapa u(nullptr);
  u.Datum = 0;
  mapas_test::Proyeccion_UTM(u, 19, 'H');
  mapas_test::Punto_UTM(u, 0, 0, 0, 400000, 6300000, 19, 'H');
  u.Puntos.Borra_Elem(1);
  const std::string bu = Graba_Registro(u, dir.File("u.bin"));
  const Bytes cola = Bytes().i32(1).f64(0).f64(0).f64(400000).f64(6300000).i32(19 | ('H' << 8));
  ASSERT_GE(bu.size(), cola.b.size());
  EXPECT_EQ(bu.substr(bu.size() - cola.b.size()), cola.b);

  auto cabecera = [&](int version, int32_t tipo) {
    return Bytes().i32(version).i32(100).i32(50).txt("WGS 84").txt(proy.Texto()).i32(tipo).u8(1);
  };
  struct Caso {
    const char* nombre;
    std::string bytes;
    bool ok;
    const char* error;
  };
  const Caso casos[] = {
      // Version 1 ends after the map flag with the point list.
      {"version 1", cabecera(1, 1).i32(1).f64(5).f64(6).f64(2.0).f64(42.0).b, true, ""},
      {"polygon marker 2", cabecera(2, 1).i32(2).b, false, "Error in Lee_IMP_Binario zona_util"},
      {"polygon marker -1", cabecera(2, 1).i32(-1).i32(0).b, true, ""},
      {"1001 points", cabecera(1, 1).i32(1001).b, false, ""},
      {"negative point count", cabecera(1, 1).i32(-1).b, false, ""},
      {"points beyond the end", cabecera(1, 1).i32(3).f64(1).b, false, "exception"},
      {"sub-map count beyond the file", cabecera(7, 1).i32(0).i32(0).txt("").txt("").u8(0).i32(0x7FFFFFFF).b, false,
       "exception"},
      {"unknown datum", Bytes().i32(7).i32(1).i32(1).txt("Mars 2030").b, false, nullptr},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa r(nullptr);
    DString error;
    EXPECT_EQ(Lee_Registro(r, k.bytes, dir, error), k.ok);
    if (k.error) EXPECT_STREQ(error.Texto(), k.error);
  }
  {
    TMapa r(nullptr);
    DString error;
    ASSERT_TRUE(Lee_Registro(r, cabecera(1, 1).i32(1).f64(5).f64(6).f64(2.0).f64(42.0).b, dir, error));
    EXPECT_TRUE(r.Excluido_Moving_Map);
    EXPECT_EQ(r.Puntos.Num(), 2);  // the new map's second point stays
    EXPECT_EQ(r.Puntos.Punto(0).Pixel.x, 5);
    EXPECT_TRUE(r.Fichero_Imagen.Es_Vacio());
    TMapa d(nullptr);
    ASSERT_FALSE(Lee_Registro(d, Bytes().i32(7).i32(1).i32(1).txt("Mars 2030").b, dir, error));
    EXPECT_NE(std::string(error.Texto()).find("Mars 2030"), std::string::npos);
  }
  // 1000 points are read; three points append a third to the new map's two.
  {
    Bytes b = cabecera(1, 1).i32(1000);
    for (int i = 0; i < 1000; ++i) b.f64(i).f64(i).f64(2).f64(42);
    TMapa r(nullptr);
    DString error;
    ASSERT_TRUE(Lee_Registro(r, b.b, dir, error));
    EXPECT_EQ(r.Puntos.Num(), 1000);
  }
  // A UTM point without its band letter: 'T' above the equator's 0, 'C' at 0 or below;
  // with the letter, the letter.
  struct Zona {
    int32_t campo;
    double norte;
    char letra;
  };
  for (const Zona& z : {Zona{31, 4600000, 'T'}, Zona{31, 0, 'C'}, Zona{31, -5, 'C'}, Zona{31 | ('H' << 8), 6300000, 'H'},
                        Zona{31 | (0x7F << 8), 100, 'T'}}) {
    SCOPED_TRACE(z.campo);
    TMapa r(nullptr);
    DString error;
    ASSERT_TRUE(Lee_Registro(r, cabecera(1, 0).i32(1).f64(0).f64(0).f64(430000).f64(z.norte).i32(z.campo).b, dir,
                             error));
    EXPECT_EQ(r.Puntos.Punto(0).Coordenada.Proyeccion, 0);
    EXPECT_EQ(r.Puntos.Punto(0).Coordenada.Zona.Numero, 31);
    EXPECT_EQ(r.Puntos.Punto(0).Coordenada.Zona.Letra, z.letra);
  }
  // Sub-maps nest eight levels deep at most: a deeper record is damaged.
  std::function<std::string(int)> anidado = [&](int d) {
    return cabecera(7, 1).i32(0).i32(0).txt("").txt("").u8(0).i32(d > 0 ? 1 : 0).b + (d > 0 ? anidado(d - 1) : "") +
           Bytes().i32(0).b;
  };
  for (int d : {3, 8, 9}) {
    SCOPED_TRACE(d);
    TMapa r(nullptr);
    DString error;
    EXPECT_EQ(Lee_Registro(r, anidado(d), dir, error), d <= 8);
  }
}

// A point given in a Lambert projection is written in the record's kind.
TEST(RegistroMapa, PointsWrittenInTheKindOfPointZero) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  for (bool utm : {false, true}) {
    SCOPED_TRACE(utm);
    TMapa m(nullptr);
    m.Datum = 0;
    ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
    if (utm)
      mapas_test::Punto_UTM(m, 0, 0, 0, 430000, 4620000);
    else
      mapas_test::Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
    // Point 1 in the projection's own coordinates: a plane point of another projection.
    TPuntoCoord lugar(2.2, 41.9);
    TPuntoUTM u;
    ASSERT_TRUE(lugar.A_UTM(u, 0));
    m.Puntos.Punto(1).Pixel = vector2D(9, 9);
    m.Puntos.Punto(1).Coordenada.Asigna_UTM(u);
    const std::string b = Graba_Registro(m, dir.File("l.bin"));
    TMapa r(nullptr);
    DString error;
    ASSERT_TRUE(Lee_Registro(r, b, dir, error)) << error.Texto();
    const TPuntoCoordProy& q = r.Puntos.Punto(1).Coordenada;
    EXPECT_EQ(q.Proyeccion, utm ? 0 : 1);
    const TPuntoCoord c = q.Coord_Grados();
    EXPECT_NEAR(c.Longitud, 2.2, 1e-7);
    EXPECT_NEAR(c.Latitud, 41.9, 1e-7);
  }
}

// ---------------------------------------------------------------- indexmap.dat and the update

TEST_F(Indice, ScanWritesTheIndexAndKeepsUnchangedFiles) {
  const std::string a = Mapa("a.imp", 430000, 4620000, 10000, 1000);
  const std::string b = Mapa("b.imp", 440000, 4620000, 10000, 2000, mapas + "/sub");
  // A "mainfile.imp" is entered under its folder's name.
  Mapa("mainfile.imp", 450000, 4620000, 10000, 500, mapas + "/valle.hmap");
  Actualiza(false);
  const std::string fichero = test::Read_File(dir.File("indexmap.dat"));
  ASSERT_GE(fichero.size(), 12u);
  int32_t version, total, m;
  std::memcpy(&version, fichero.data(), 4);
  std::memcpy(&total, fichero.data() + 4, 4);
  std::memcpy(&m, fichero.data() + 8, 4);
  EXPECT_EQ(version, 7);
  EXPECT_EQ(m, 3);
  ASSERT_EQ(indice.Num_Mapas(), 3);
  {
    const auto l = indice.Lectura();
    EXPECT_NE(indice.Busca_Mapa(a.c_str()), nullptr);
    EXPECT_NE(indice.Busca_Mapa(b.c_str()), nullptr);
    EXPECT_NE(indice.Busca_Mapa((mapas + "/valle.hmap").c_str()), nullptr);
    EXPECT_EQ(indice.Busca_Mapa((mapas + "/valle.hmap/mainfile.imp").c_str()), nullptr);
  }
  // A fresh index reads the file back: the same entries, solved.
  TIndiceMapas otro;
  otro.Fichero_Indice = indice.Fichero_Indice;
  ASSERT_TRUE(otro.Lee_Fichero());
  EXPECT_EQ(otro.Num_Mapas(), 3);
  TStringNomFitx f;
  EXPECT_GE(otro.Mejor_Mapa_Punto(Grados_UTM(445000, 4625000), false, 0, 1, &f), 0);
  EXPECT_STREQ(f.Texto(), b.c_str());

  // Nothing changed: a rescan keeps the file as it was (not rewritten).
  const time_t antes = Fecha(dir.File("indexmap.dat"));
  Pon_Fecha(dir.File("indexmap.dat"), antes - 1000);
  config->Scan_forMaps_Interval.Set_Valor(TDifTemps(0));
  Actualiza(false);
  EXPECT_EQ(Fecha(dir.File("indexmap.dat")), antes - 1000);
  EXPECT_EQ(test::Read_File(dir.File("indexmap.dat")), fichero);

  // A map touched 30 s after indexing is kept as it was; 61 s after, it is read again.
  test::Write_File(a, Texto_Imp("pic.jpg", 430000, 4620000, 10000, 10000, 4000, 4000));
  struct Caso {
    int segundos;
    bool releido;
  };
  const time_t t0 = Fecha(b);
  for (const Caso& k : {Caso{30, false}, Caso{61, true}}) {
    SCOPED_TRACE(k.segundos);
    Pon_Fecha(dir.File("indexmap.dat"), antes);
    ASSERT_TRUE(otro.Lee_Fichero());
    const TStringNomFitx fa(a);
    TTempsUTC indexado;
    {
      const auto l = otro.Lectura();
      indexado = otro.Busca_Mapa(a.c_str())->Fecha_Fichero;
    }
    Pon_Fecha(a, time_t(indexado.Segundos()) + k.segundos);
    Actualiza(false);
    const auto l = indice.Lectura();
    const TChartIndex* e = indice.Busca_Mapa(a.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Ancho, k.releido ? 4000 : 1000);
  }
  (void)t0;
}

// The start-up form: the call returns at once, the update runs on the
// index's own thread; deleting the index stops and waits for it.
TEST_F(Indice, BackgroundUpdateAtStartUp) {
  Mapa("a.imp", 430000, 4620000, 10000, 1000);
  DString error;
  ASSERT_TRUE(indice.Lanza_Actualizacion(false, false, error)) << error.Texto();
  indice.Espera_Actualizacion();
  EXPECT_EQ(indice.Num_Mapas(), 1);
  EXPECT_TRUE(fs::exists(dir.File("indexmap.dat")));
  for (int i = 0; i < 200; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "m%03d.imp", i);
    Mapa(n, 430000 + 10 * i, 4620000, 10000, 1000);
  }
  auto* otro = new TIndiceMapas;
  otro->Fichero_Indice.Asigna(dir.File("otro.dat").c_str());
  ASSERT_TRUE(otro->Lanza_Actualizacion(true, false, error));
  delete otro;
}

// The end of every update that ran reaches the window as one posted message,
// delivered on the thread that pumps, with the new entry already in the index.
TEST_F(Indice, TheEndOfAnUpdatePostsOneMessage) {
  struct Ventana : plat::Receiver {
    void Receive(plat::Message& m) override {
      numeros.push_back(m.number);
      mapas_al_recibir = indice->Num_Mapas();
    }
    TIndiceMapas* indice = nullptr;
    std::vector<uint32_t> numeros;
    int mapas_al_recibir = -1;
  } ventana;
  ventana.indice = &indice;
  plat::Set_Main_Thread();
  plat::Clear_Messages();
  const plat::Handle h = plat::Register_Receiver(&ventana);
  indice.Pon_Aviso_Fin(h, 0x4556);
  Mapa("a.imp", 430000, 4620000, 10000, 1000);
  DString error;
  ASSERT_TRUE(indice.Lanza_Actualizacion(false, false, error)) << error.Texto();
  indice.Espera_Actualizacion();
  EXPECT_TRUE(ventana.numeros.empty());  // not delivered on the index's thread
  plat::Pump_Messages();
  ASSERT_EQ(ventana.numeros.size(), 1u);
  EXPECT_EQ(ventana.numeros[0], 0x4556u);
  EXPECT_EQ(ventana.mapas_al_recibir, 1);
  // A second update posts again; with no receiver nothing is posted.
  Actualiza(false);
  plat::Pump_Messages();
  EXPECT_EQ(ventana.numeros.size(), 2u);
  indice.Pon_Aviso_Fin(0, 0);
  Actualiza(false);
  EXPECT_FALSE(plat::Messages_Waiting());
  plat::Unregister_Receiver(h);
}

TEST_F(Indice, WhenARescanIsDue) {
  Mapa("a.imp", 430000, 4620000, 10000, 1000);
  // A file of version 6 is not read: the default interval rescans and writes version 7.
  test::Write_File(dir.File("indexmap.dat"), Bytes().i32(6).i32(0).i32(0).i32(0).i32(0).b);
  config->LastTime_Scan_forMaps.Set_Valor(TTempsLocal::Ahora());
  Actualiza(false);
  EXPECT_EQ(test::Read_File(dir.File("indexmap.dat")).substr(0, 4), Bytes().i32(7).b);
  EXPECT_EQ(indice.Num_Mapas(), 1);

  // With the longest interval a missing file alone forces nothing ...
  Mapa("b.imp", 440000, 4620000, 10000, 1000);
  fs::remove(dir.File("indexmap.dat"));
  config->Scan_forMaps_Interval.Set_Valor(TDifTemps(22895000));
  config->LastTime_Scan_forMaps.Set_Valor(TTempsLocal::Ahora());
  Actualiza(false);
  EXPECT_FALSE(fs::exists(dir.File("indexmap.dat")));
  EXPECT_EQ(indice.Num_Mapas(), 0);
  // ... but the next-time flag does, and is cleared.
  config->Scan_forMaps_NextTime.Set_Valor(true);
  Actualiza(false);
  EXPECT_EQ(indice.Num_Mapas(), 2);
  EXPECT_FALSE(config->Scan_forMaps_NextTime.Valor());
  EXPECT_LT(TTempsLocal::Ahora().Diferencia(config->LastTime_Scan_forMaps.Get_Valor()).Segundos(), 60);

  // A half-written file (cut anywhere) never breaks the next start.
  const std::string entero = test::Read_File(dir.File("indexmap.dat"));
  for (size_t corte : {size_t(3), size_t(13), entero.size() / 2, entero.size() - 1}) {
    SCOPED_TRACE(corte);
    test::Write_File(dir.File("indexmap.dat"), entero.substr(0, corte));
    TIndiceMapas otro;
    otro.Fichero_Indice = indice.Fichero_Indice;
    EXPECT_FALSE(otro.Lee_Fichero());
    config->Scan_forMaps_Interval.Set_Valor(TDifTemps(86400));
    otro.Actualiza(nullptr, false);
    EXPECT_EQ(otro.Num_Mapas(), 2);
    // Rewritten whole, even though the folders hold nothing new.
    TIndiceMapas lector;
    lector.Fichero_Indice = indice.Fichero_Indice;
    EXPECT_TRUE(lector.Lee_Fichero());
    EXPECT_EQ(lector.Num_Mapas(), 2);
  }
}

TEST_F(Indice, PicturesLinksAndRemovedFiles) {
  // A TIF that is the picture of an indexed IMP makes no entry of its own.
  test::Write_File(mapas + "/a.imp", Texto_Imp("foto.tif", 430000, 4620000, 10000, 10000, 100, 100));
  test::Write_File(mapas + "/foto.tif", "not read");
  // A link back up the tree is walked once.
  fs::create_directories(mapas + "/sub");
  fs::create_directory_symlink(mapas, mapas + "/sub/arriba");
  Mapa("b.imp", 440000, 4620000, 10000, 1000, mapas + "/sub");
  Actualiza(true);
  EXPECT_EQ(indice.Num_Mapas(), 2);
  // A file gone from the folder goes from the index.
  fs::remove(mapas + "/sub/b.imp");
  Actualiza(true);
  EXPECT_EQ(indice.Num_Mapas(), 1);
  // Quita_Fichero removes one entry and writes the file at once.
  indice.Quita_Fichero((mapas + "/A.IMP").c_str());
  EXPECT_EQ(indice.Num_Mapas(), 0);
  TIndiceMapas otro;
  otro.Fichero_Indice = indice.Fichero_Indice;
  ASSERT_TRUE(otro.Lee_Fichero());
  EXPECT_EQ(otro.Num_Mapas(), 0);
  // Anyade_Fichero indexes one map and asks for a rescan.
  indice.Anyade_Fichero((mapas + "/a.imp").c_str());
  EXPECT_EQ(indice.Num_Mapas(), 1);
  EXPECT_TRUE(config->Scan_forMaps_NextTime.Valor());
}

// A record that cannot be written leaves no index file behind.
TEST_F(Indice, UnwritableRecordDeletesTheFile) {
  Mapa("a.imp", 430000, 4620000, 10000, 1000);
  Actualiza(true);
  ASSERT_TRUE(fs::exists(dir.File("indexmap.dat")));
  auto* malo = new TChartIndex(nullptr);
  malo->Fichero.Asigna((mapas + "/roto.imp").c_str());
  mapas_test::Punto_UTM(*malo, 0, 0, 0, 430000, 4620000);
  malo->Puntos.Punto(1).Coordenada.Proyeccion = 77;  // no such projection: no UTM position
  indice.Inserta_Mapa(malo);
  EXPECT_FALSE(indice.Graba_Fichero());
  EXPECT_FALSE(fs::exists(dir.File("indexmap.dat")));
  EXPECT_FALSE(fs::exists(dir.File("indexmap.dat.$$$")));
}

TEST_F(Indice, NamesOfMovedAndRepeatedMaps) {
  Mapa("alps_1.imp", 430000, 4620000, 10000, 1000);
  Mapa("pirineo.imp", 440000, 4620000, 10000, 1000);
  Actualiza(true);
  TStringNomFitx n("C:\\Viejos\\ALPS_1.IMP");
  ASSERT_TRUE(indice.Resuelve_Nombre(n));
  EXPECT_EQ(std::string(n.Texto()), mapas + "/alps_1.imp");
  TStringNomFitx x("/otro/nada.imp");
  EXPECT_FALSE(indice.Resuelve_Nombre(x));
  Vector<TStringNomFitx> nombres;
  for (const char* t : {"/a/alps_1.imp", "/b/ALPS_1.IMP", "/c/pirineo.imp", "/d/otro.imp", "/e/"})
    nombres.Inserta(TStringNomFitx(t));
  indice.Marca_Repetidos(nombres);
  EXPECT_STREQ(nombres.Elem(0).Texto(), "/a/alps_1.imp");
  EXPECT_STREQ(nombres.Elem(1).Texto(), "*b/ALPS_1.IMP");
  EXPECT_STREQ(nombres.Elem(2).Texto(), "/c/pirineo.imp");
  EXPECT_STREQ(nombres.Elem(3).Texto(), "/d/otro.imp");
  // The name filter and everything at a point.
  VectorP<TItemElemRectRet> todo(10, 10, true);
  indice.Contenido_En_Punto(Grados_UTM(435000, 4625000), "ALP", todo);
  ASSERT_EQ(todo.Num_Elems(), 1);
  EXPECT_EQ(todo.Elem(0).Tipo, 21);
  VectorP<TItemElemRectRet> nada(10, 10, true);
  indice.Contenido_En_Punto(Grados_UTM(435000, 4625000), "pir", nada);
  EXPECT_EQ(nada.Num_Elems(), 0);
}

// Tracks, routes and waypoint lists of the data folders are kept with their
// bounds; a folder named twice is walked once.
TEST_F(Indice, DataFilesAndTheirBounds) {
  const std::string vuelos = dir.File("vuelos");
  fs::create_directories(vuelos);
  fs::copy_file(test::Fixture("trk_ridge.trk"), vuelos + "/cresta.trk");
  test::Write_File(vuelos + "/nota.txt", "not a track");
  config->Scan_Trks_Wpts_Rtes.Set_Valor(true);
  config->Vuelos.Set_Valor(vuelos.c_str());
  config->Balizas.Set_Valor((vuelos + "/").c_str());
  config->Rutas_Directorios.Set_Valor("");
  Actualiza(true);
  ASSERT_EQ(indice.Num_Ficheros(), 1);
  TPuntoCoord centro;
  {
    const auto l = indice.Lectura();
    const TIndexElemRect* e = indice.Busca_Fichero((vuelos + "/cresta.trk").c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tipo, 0);
    ASSERT_TRUE(e->Limites.Centro(centro));
  }
  // The bounds come back from the file (kept in degrees of the reference datum).
  TIndiceMapas otro;
  otro.Fichero_Indice = indice.Fichero_Indice;
  ASSERT_TRUE(otro.Lee_Fichero());
  VectorP<TItemElemRectRet> todo(10, 10, true);
  otro.Contenido_En_Punto(centro, "CRES", todo);
  ASSERT_EQ(todo.Num_Elems(), 1);
  EXPECT_EQ(todo.Elem(0).Tipo, 0);
  VectorP<TItemElemRectRet> nada(10, 10, true);
  otro.Contenido_En_Punto(centro, "otro", nada);
  EXPECT_EQ(nada.Num_Elems(), 0);
}

// A cancelled scan keeps the index, the file and the time of the last scan.
TEST_F(Indice, ACancelledScanChangesNothing) {
  Mapa("a.imp", 430000, 4620000, 10000, 1000);
  Actualiza(true);
  const std::string antes = test::Read_File(dir.File("indexmap.dat"));
  const TTemps ultima = config->LastTime_Scan_forMaps.Get_Valor();
  fs::remove(mapas + "/a.imp");
  Mapa("b.imp", 440000, 4620000, 10000, 1000);
  TMonitorProc monitor;
  monitor.Cancela();
  indice.Actualiza(&monitor, true);
  EXPECT_EQ(indice.Num_Mapas(), 1);
  {
    const auto l = indice.Lectura();
    EXPECT_NE(indice.Busca_Mapa((mapas + "/a.imp").c_str()), nullptr);
  }
  EXPECT_EQ(test::Read_File(dir.File("indexmap.dat")), antes);
  EXPECT_TRUE(config->LastTime_Scan_forMaps.Get_Valor() == ultima);
}

// An entry's menu opens it by default; its info text is the file-name part.
TEST(EntradaIndice, MenuAndText) {
  Datum_Configurado cfg("WGS 84");
  TChartIndex e(nullptr);
  e.Fichero.Asigna("/mapas/norte/valle.imp");
  EXPECT_EQ(e.Tipo, 21);
  EXPECT_EQ(e.Gancho_2(), 1);
  DString t;
  e.Texto_Info(t, 3);
  EXPECT_STREQ(t.Texto(), "valle.imp");
  TVectorComandas menu;
  ASSERT_TRUE(e.Crea_Menu_Contextual(menu, 0));
  ASSERT_EQ(menu.Num_Elems(), 4);
  const int ids[] = {361, 339, 367, 329};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.Elem(i).Id, ids[i]);
  EXPECT_EQ(menu.Comanda_Defecto(), 361);
  EXPECT_EQ(std::string(menu.Elem(0).Nombre.Texto()), std::string(Idioma_Mapas.Texto(104)) + ": \"valle.imp\"");
}

// ---------------------------------------------------------------- lookups

class Busquedas : public ::testing::Test {
 protected:
  Busquedas() : cfg("European 1950") {}
  // A map over a square of `lado` metres at (e0, n0) in zone 31 with `pixeles` a side.
  TChartIndex& Entrada(const char* nombre, double e0, double n0, double lado, int pixeles, bool remoto = false) {
    auto* m = new TChartIndex(nullptr);
    DString error;
    const std::string texto = Texto_Imp("p.jpg", e0, n0, lado, lado, pixeles, pixeles);
    bool valido = false;
    EXPECT_TRUE(m->Lee_Calibracion_Texto(nombre, texto.c_str(), error, valido)) << error.Texto();
    EXPECT_TRUE(m->Calcula_Puntos_Proyectados(error)) << error.Texto();
    EXPECT_TRUE(m->Crea_Matriz_Transformacion());
    m->Fichero.Asigna(nombre);
    m->Remoto = remoto;
    return indice.Inserta_Mapa(m);
  }
  Datum_Configurado cfg;
  TIndiceMapas indice;
};

TEST_F(Busquedas, OrderModesAndFilters) {
  TChartIndex& dos = Entrada("/m/a_dos.imp", 430000, 4620000, 1000, 2000);
  Entrada("/m/b_cinco.imp", 430000, 4620000, 1000, 5000);
  Entrada("/m/c_cinco.imp", 430000, 4620000, 1000, 5000);
  const TPuntoCoord p = Grados_UTM(430500, 4620500);
  {
    const auto l = indice.Lectura();
    VectorP<TChartIndex> lista(10, 10, false);
    indice.Mapas_En_Punto(p, lista, false, "");
    ASSERT_EQ(lista.Num_Elems(), 3);
    EXPECT_STREQ(lista.Elem(0).Fichero.Texto(), "/m/b_cinco.imp");
    EXPECT_STREQ(lista.Elem(1).Fichero.Texto(), "/m/c_cinco.imp");
    EXPECT_STREQ(lista.Elem(2).Fichero.Texto(), "/m/a_dos.imp");
    VectorP<TChartIndex> fuera(10, 10, false);
    indice.Mapas_En_Punto(Grados_UTM(432000, 4620500), fuera, true, "");
    EXPECT_EQ(fuera.Num_Elems(), 0);
  }
  const double r2 = dos.Resolucion();
  EXPECT_NEAR(r2, 2.0, 0.01);
  // Mode 1: the most detail, the first of equals.
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 0, 1), 1);
  // Mode 2: nearest to the reference.
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 2.4, 2), 0);
  // Mode 3: finer than r by more than 0.0001; mode 4: coarser by more than 0.0001.
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, r2 - 0.00005, 3), 1);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 4.0, 4), 0);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, r2 + 0.00005, 4), -1);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, r2 + 0.00015, 4), 0);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 9, 3), -1);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 0, 5), -1);
  // The excluded flag counts only when asked.
  indice.Mapas.Elem(1).Excluido_Moving_Map = true;
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, true, 0, 1), 2);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 0, 1), 1);
  EXPECT_EQ(indice.Mejor_Mapa_Rectangulo(p, Grados_UTM(430900, 4620900), true), 2);
}

// The Part's cases with resolutions placed around r by 0.00005.
TEST_F(Busquedas, FinerAndCoarserThresholds) {
  // Three maps whose resolutions come out near 2, 3 and 8 pixels a metre.
  Entrada("/m/a.imp", 430000, 4620000, 1000, 2000);
  Entrada("/m/b.imp", 430000, 4620000, 1000, 3000);
  Entrada("/m/c.imp", 430000, 4620000, 1000, 8000);
  const TPuntoCoord p = Grados_UTM(430500, 4620500);
  const double a = indice.Mapas.Elem(0).Resolucion(), b = indice.Mapas.Elem(1).Resolucion(),
               c = indice.Mapas.Elem(2).Resolucion();
  // r just under the coarsest (as 2.00005 over r = 2): the finest wins.
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, a - 0.00005, 3), 2);
  // r just over the finest (as 7.99995 under r = 8): the nearest coarser, the 3.
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, c + 0.00005, 4), 1);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, b + 0.0002, 4), 1);
}

TEST_F(Busquedas, RemoteAndMemory) {
  Entrada("/m/lejos.imp", 430000, 4620000, 1000, 9000, true);
  Entrada("/m/cerca.imp", 430000, 4620000, 1000, 1000);
  const TPuntoCoord p = Grados_UTM(430500, 4620500);
  const TPuntoCoord q = Grados_UTM(430600, 4620600);
  for (int modo = 1; modo <= 4; ++modo) EXPECT_NE(indice.Mejor_Mapa_Punto(p, false, 5, modo), 1) << modo;
  EXPECT_EQ(indice.Mejor_Mapa_Rectangulo(p, q, false), 0);
  {
    const auto l = indice.Lectura();
    VectorP<TChartIndex> lista(10, 10, false);
    indice.Mapas_En_Rectangulo(p, q, lista);
    ASSERT_EQ(lista.Num_Elems(), 1);
    EXPECT_STREQ(lista.Elem(0).Fichero.Texto(), "/m/cerca.imp");
  }
  VectorP<TItemElemRectRet> todo(10, 10, true);
  indice.Contenido_En_Punto(p, "", todo);
  ASSERT_EQ(todo.Num_Elems(), 2);
  EXPECT_TRUE(todo.Elem(0).Remoto);

  // 10 MB for maps: a picture needing 20 MB is never chosen by itself.
  config->Maximum_MegaRAM_for_Maps.Set_Valor(10);
  auto* grande = new TChartIndex(nullptr);
  const std::string texto = Texto_Imp("g.jpg", 430000, 4620000, 1000, 1000, 4000, 4000);
  DString error;
  bool valido = false;
  ASSERT_TRUE(grande->Lee_Calibracion_Texto("/m/grande.imp", texto.c_str(), error, valido));
  ASSERT_TRUE(grande->Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(grande->Crea_Matriz_Transformacion());
  grande->Fichero.Asigna("/m/grande.imp");
  grande->Uso_Memoria = 20 * 1024 * 1024;
  indice.Inserta_Mapa(grande);
  EXPECT_FALSE(indice.Cabe_En_Memoria(1));
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 0, 1), 0);
  config->Maximum_MegaRAM_for_Maps.Set_Valor(30);
  EXPECT_EQ(indice.Mejor_Mapa_Punto(p, false, 0, 1), 1);
  config->Maximum_MegaRAM_for_Maps.Set_Valor(0);
}

// The box prefilter never changes an answer: random points over many maps
// (some rotated, some with a border polygon, some large) against the full scan.
TEST_F(Busquedas, PrefilterEqualsTheFullScan) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> este(300000, 700000), norte(4400000, 4800000), lado(500, 60000);
  for (int i = 0; i < 300; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "/m/%03d.imp", i);
    TChartIndex& m = Entrada(n, este(g), norte(g), lado(g), 1000 + i);
    if (i % 7 == 0) {
      TPuntoCoord e[4];
      ASSERT_TRUE(m.Esquinas(e));
      m.Poligono_Coords.Anyade_Punto(e[0]);
      m.Poligono_Coords.Anyade_Punto(e[1]);
      m.Poligono_Coords.Anyade_Punto(e[2]);
      m.Prepara_Busquedas();
    }
  }
  int encontrados = 0;
  for (int k = 0; k < 2000; ++k) {
    const TPuntoCoord p = Grados_UTM(este(g), norte(g));
    for (int modo = 1; modo <= 4; ++modo) {
      const int a = indice.Mejor_Mapa_Punto(p, false, 1.0, modo);
      ASSERT_EQ(a, indice.Mejor_Mapa_Punto_Completo(p, false, 1.0, modo)) << k << " " << modo;
      if (a >= 0) ++encontrados;
    }
  }
  EXPECT_GT(encontrados, 500);
}

// ---------------------------------------------------------------- threads

// The update runs on another thread while this one looks maps up: every
// answer is a map of the folder, and the destructor waits for the update.
TEST_F(Indice, LookupsWhileTheUpdateRuns) {
  for (int i = 0; i < 60; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "m%02d.imp", i);
    Mapa(n, 430000 + 100 * i, 4620000, 10000, 1000 + 10 * i);
  }
  config->Scan_forMaps_Interval.Set_Valor(TDifTemps(0));
  std::atomic<bool> fin{false};
  std::thread t([&] {
    for (int k = 0; k < 4; ++k) {
      indice.Actualiza(nullptr, true);
      // Every second pass finds the files changed.
      for (int i = 0; i < 60; i += 2) {
        char n[32];
        std::snprintf(n, sizeof n, "/m%02d.imp", i);
        Pon_Fecha(mapas + n, time(nullptr) - 1000 * (k + 1));
      }
    }
    fin = true;
  });
  int vistos = 0;
  while (!fin.load()) {
    TStringNomFitx f;
    const int i = indice.Mejor_Mapa_Punto(Grados_UTM(433000, 4625000), false, 0, 1, &f);
    if (i >= 0) {
      ++vistos;
      ASSERT_EQ(f.Cadena.Vista().substr(0, mapas.size()), mapas);
    }
    const auto l = indice.Lectura();
    VectorP<TChartIndex> lista(10, 10, false);
    indice.Mapas_En_Punto(Grados_UTM(433000, 4625000), lista, false, "");
    for (TChartIndex* m : lista) ASSERT_GT(m->Resolucion(), 0);
  }
  t.join();
  EXPECT_EQ(indice.Num_Mapas(), 60);
  (void)vistos;

  // An index deleted while its update runs waits for it.
  auto* otro = new TIndiceMapas;
  otro->Fichero_Indice.Asigna(dir.File("otro.dat").c_str());
  std::atomic<bool> empezado{false};
  std::thread u([otro, &empezado] {
    empezado = true;
    otro->Actualiza(nullptr, true);
  });
  while (!empezado.load()) std::this_thread::yield();
  for (int i = 0; i < 40000 && !TIndiceMapas::Actualizando(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
  delete otro;
  u.join();
}

}  // namespace
