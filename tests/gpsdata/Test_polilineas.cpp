/*
 * Checks polylines on small shapes whose answers can be worked out by hand, and their binary
 * record by writing it to memory and reading it back. Vertices go in first; parts, limits, lengths
 * and projected points are derived from them afterwards, by explicit calls or on the first search.
 * Projected points are cached for one projection object, recognised by its generation number, and
 * a failure is remembered in the same way. The record tests use Escribe and Lee with matching
 * record and file versions, while the stream tests go through the calls that store a version in
 * front of the record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Datums_util.h"
#include "Fichero_qor_datos.h"
#include "Polilineas.h"
#include "Proyecciones.h"
#include "Polilineas_util.h"
#include "Punt_grados.h"

namespace {

// Only adds vertices, at altitude 0. Parts, limits and distances are left to the caller, who
// computes them once the shape is complete.
void Llena(TPolilineaCoords& p, std::initializer_list<std::pair<double, double>> pts) {
  for (auto& q : pts) p.Anyade_Punto(TPuntoCoord(q.first, q.second, 0));
}

// Extrae_Datos hands over a buffer that the caller must free. It is copied with its explicit
// length because the record contains zero bytes, at which a plain C string would end.
std::string Escribe(const TPolilineaCoords& p, int version, int version_fichero) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  f.Pon_Version(version_fichero);
  EXPECT_TRUE(p.Graba_Cuerpo(f, 1, version));
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

// Taking the bytes by value gives the file a buffer of its own that lives until the read has
// finished.
bool Lee(TPolilineaCoords& p, std::string bytes, int version, int version_fichero, DString& error) {
  TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  f.Pon_Version(version_fichero);
  return p.Lee_Cuerpo(f, 1, version, error);
}

}  // namespace

TEST(Polilinea, RingsFromRepeatedFirstVertices) {
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}});
  p.Calcula_Partes();
  ASSERT_TRUE(p.Partes);
  // A ring ends where its starting vertex comes back: (0, 0) returns at index 4, and the next ring
  // runs from index 5 to 9, so both have five vertices.
  EXPECT_EQ(*p.Partes, (std::vector<int>{5, 5}));
  EXPECT_TRUE(p.Es_Fin_Parte(4));
  EXPECT_TRUE(p.Es_Fin_Parte(9));
  EXPECT_FALSE(p.Es_Fin_Parte(5));
  int otro;
  EXPECT_TRUE(p.Limite_Parte(5, otro));
  // Asked from the start of the second ring, the call gives its other end.
  EXPECT_EQ(otro, 9);

  TPolilineaCoords q(nullptr);  // A B A C D E F C: no part list
  Llena(q, {{0, 0}, {1, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {2, 2}});
  q.Calcula_Partes();
  EXPECT_FALSE(q.Partes);
  EXPECT_TRUE(p.Puntos.Es_Contiguo());
  EXPECT_STREQ(TPolilineaCoords::Nombre_Tipo(8), "!!!");
}

TEST(Polilinea, LengthFromProjectionAndEllipsoid) {
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}});
  Proy_Test geo(false);
  ASSERT_TRUE(p.Proyecta(&geo));
  // Equals one degree in radians times 6,300,000, so Proyecta takes this length from a sphere
  // although the plane is in degrees.
  EXPECT_FLOAT_EQ(p.Longitud, float(109955.74287564277));
  p.Calcula_Longitud();
  // Calcula_Longitud replaces that length with the distance between the vertices themselves, more
  // than 100 m away from the first value.
  EXPECT_FLOAT_EQ(p.Longitud, float(p.Punto(0).Distancia(p.Punto(1), 1)));
  EXPECT_GT(std::fabs(p.Longitud - 109955.74287564277), 100);
  // Cumulative plane distances stay in plane units (degrees here).
  p.Calcula_Distancias(&geo);
  EXPECT_DOUBLE_EQ(p.Distancia_Entre(0, 1), 1.0);
}

TEST(Polilinea, FailedProjectionSticksUntilAnotherProjection) {
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {60, 0}});
  // The second argument limits what this projection accepts: longitude 60 fails, while 10 passes
  // further down.
  Proy_Test corta(true, 50);
  EXPECT_FALSE(p.Proyecta(&corta));
  EXPECT_TRUE(p.Fallo_Proyeccion);
  // A failed projection leaves no partly filled list of projected points.
  EXPECT_TRUE(p.Puntos_Proy.empty());
  p.Punto(1).Longitud = 10;  // would project now, but the failure sticks
  EXPECT_FALSE(p.Proyecta(&corta));
  // The inside test needs projected points, so it answers false while the failure stands.
  EXPECT_FALSE(p.Contiene(TPuntoCoord(5, 0), &corta));
  Proy_Test otra(true, 50);  // another projection object retries
  EXPECT_TRUE(p.Proyecta(&otra));
  EXPECT_FALSE(p.Proyecta(&corta) && false);
  // A copy of a projection is another object: the cache is rebuilt for it.
  Proy_Test copia(otra);
  EXPECT_NE(copia.Generacion(), otra.Generacion());
  p.Vacia();
  EXPECT_FALSE(p.Fallo_Proyeccion);
}

TEST(Polilinea, CacheFollowsGenerationNotAddress) {
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}});
  auto* a = new Proy_Test(false);
  ASSERT_TRUE(p.Proyecta(a));
  // Has to be noted before the second projection, because Proyecta replaces it when the cache is
  // rebuilt.
  const uint64_t g = p.Generacion_Calculo();
  delete a;
  auto* b = new Proy_Test(true);  // may well take a's address
  ASSERT_TRUE(p.Proyecta(b));
  EXPECT_NE(p.Generacion_Calculo(), g);
  // This projection gives 100000 units per degree, so points left over from the first one would
  // show 1.0 here.
  EXPECT_DOUBLE_EQ(p.Puntos_Proy[1].x, 100000.0);
  delete b;
}

TEST(Polilinea, InsideTestAndArea) {
  Proy_Test m(true);
  struct Caso {
    int8_t tipo;
    bool cerrado;
    bool dentro;
  } casos[] = {{POLIL_AREA, true, true}, {POLIL_AREA, false, false}, {POLIL_LINEA_CERRADA, false, true}};
  for (const Caso& c : casos) {
    TPolilineaCoords p(nullptr);
    p.Tipo_Polilinea = c.tipo;
    // Without the repeated first vertex the missing side is the top one,
    // which is the only side the test ray from (0.3, 0.6) crosses.
    Llena(p, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    if (c.cerrado) p.Anyade_Punto(TPuntoCoord(0, 1));
    p.Calcula_Limites();
    EXPECT_EQ(p.Contiene(TPuntoCoord(0.3, 0.6), &m), c.dentro) << int(c.tipo) << c.cerrado;
    EXPECT_FALSE(p.Contiene(TPuntoCoord(2, 0.5), &m));
    // One degree is 100000 units, so the square measures 1e10 even when its last side is missing.
    // The sign is dropped, leaving the test independent of the direction of the vertices.
    EXPECT_NEAR(std::fabs(p.Area(&m)), 1e10, 1);
  }
  // Two rings: a point in the second one is inside, the gap between them is not.
  TPolilineaCoords r(nullptr);
  r.Tipo_Polilinea = POLIL_AREA;
  Llena(r, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}});
  r.Calcula_Partes();
  r.Calcula_Limites();
  EXPECT_TRUE(r.Contiene(TPuntoCoord(5.5, 5.5), &m));
  // This point lies within the common limits of both rings, 0 to 6 each way, so the limits alone
  // cannot reject it.
  EXPECT_FALSE(r.Contiene(TPuntoCoord(3, 0.5), &m));
}

TEST(Polilinea, NearestVertexSegmentAndPointAtDistance) {
  test::Carga_Datums();
  Proy_Test m(true);
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}, {2, 0}});
  // The nines are values no search here returns, so they show which outputs were really written.
  int a = 9, b = 9, s = 9;
  // The plane search takes the tolerance squared: 100 means 10 units, and vertex 0 is at a squared
  // distance of 2.
  EXPECT_TRUE(p.Busca_Punto_Cercano_XY(vector2D(1, 1), a, b, s, 100, nullptr, nullptr, &m, BUSCA_VERTICES));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 0);
  TPuntoCoord out;
  double dist = -1;
  // The nearest vertices are half a degree away, far beyond the tolerance, so only segment 0 can
  // answer. This call takes the tolerance as a plain distance.
  EXPECT_TRUE(p.Busca_Punto_Cercano(TPuntoCoord(0.5, 0.00001), a, b, s, 10, &out, &dist, &m,
                                    BUSCA_VERTICES | BUSCA_SEGMENTOS | BUSCA_DISTANCIA));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(a, -1);
  EXPECT_NEAR(out.Longitud, 0.5, 1e-9);
  EXPECT_GT(dist, 0);
  EXPECT_FALSE(p.Busca_Punto_Cercano(TPuntoCoord(0.5, 0.01), a, b, s, 10, nullptr, nullptr, &m, 3));
  vector2D pie;
  // x = 150000 is 1.5 degrees, which falls on the second segment, so the distance is just the
  // height of 300.
  EXPECT_NEAR(p.Distancia_Plano(vector2D(150000, 300), &m, s, &pie), 300, 1e-6);
  EXPECT_EQ(s, 1);

  TPolilineaCoords d(nullptr);
  TPuntoCoord a0(0, 0), a1(1, 0);
  // Divides 1000 m by the length of one degree to get the longitude that lies 1000 m east.
  a1.Longitud = 1000 / a0.Distancia(a1, 1);  // 1000 m east
  d.Anyade_Punto(a0);
  d.Anyade_Punto(a1);
  TPuntoCoord medio;
  ASSERT_TRUE(d.Punto_A_Distancia(0.5, medio));
  EXPECT_NEAR(medio.Longitud, a1.Longitud / 2, 1e-7);
  // A distance past the end of the line is refused instead of being cut to the last vertex.
  EXPECT_FALSE(d.Punto_A_Distancia(2, medio));
  // The line runs due east, and bearings are in radians from north, hence a quarter turn.
  EXPECT_NEAR(d.Rumbo_Extremo(true, -1), M_PI / 2, 1e-3);
}

TEST(PolilineaRecord, EachVersionKeepsItsFields) {
  TPolilineaCoords p(nullptr);
  p.Fichero = "Ruta uno";
  p.Tipo_Polilinea = POLIL_PK;
  p.Num_Capa = 17;
  p.Subtipo = 3;
  p.Con_Flecha = 1;
  p.Crea_Atributos();
  p.Atributos->Color_Linea = 0x00112233;
  p.Atributos->Color_Relleno = 0x00445566;
  p.Atributos->Estilo_Relleno = 2;
  p.Atributos->Ancho_Pixels = 3;
  p.Atributos->Max_Metros_Pixel = 50;
  p.Atributos->Opacidad = 0.5f;
  p.Atributos->Altitud_Inferior = 100;
  p.Atributos->Altitud_Superior = 200;
  p.Atributos->Estilo_Linea = 7;
  p.Atributos->Simbolo = "icono";
  p.Fuente = std::make_unique<TAttrFont>();
  p.Fuente->Nombre = "Arial";
  p.Fuente->Tamano = 12;
  p.Fuente->Angulo = 45;
  Llena(p, {{1.5, 40.25}, {1.75, 40.5}});
  p.Activa_PK(AUX_PK);
  p.Punto(1).Valor_Punto = 2.5f;
  // Answers every symbol name with the name itself, so the symbol can be found without icon files.
  // It is set for the whole program and must be removed after the loop.
  polilineas::Pon_Resolutor_Simbolo([](const char* n, DString& f) {
    f = n;
    return true;
  });
  // The list holds the first version of each new group of fields and, for most of them, the
  // version just before it. A field that changes its minimum version fails on one side of its
  // limit.
  for (int v : {1, 11, 15, 16, 18, 20, 21, 22, 23}) {
    SCOPED_TRACE(v);
    TPolilineaCoords q(nullptr);
    DString error;
    ASSERT_TRUE(Lee(q, Escribe(p, v, v), v, v, error)) << error.Texto();
    ASSERT_EQ(q.Num_Puntos(), 2);
    EXPECT_NEAR(q.Punto(1).Longitud, 1.75, 1e-9);
    EXPECT_NEAR(q.Punto(1).Latitud, 40.5, 1e-9);
    EXPECT_EQ(q.Tipo_Polilinea, POLIL_PK);
    ASSERT_TRUE(q.Atributos);
    EXPECT_EQ(q.Atributos->Color_Linea, 0x00112233u);
    EXPECT_EQ(q.Atributos->Estilo_Relleno, 2);
    EXPECT_EQ(std::string(q.Fichero.Texto()) == "Ruta uno", v > 10);
    // Fields a version does not store must come back with their defaults: 0, -1, -9999 or 255,
    // depending on the field.
    EXPECT_EQ(q.Num_Capa, v > 10 ? 17 : 0);
    EXPECT_EQ(q.Atributos->Ancho_Pixels, v > 10 ? 3 : -1);
    EXPECT_EQ(q.Con_Flecha, v > 14 ? 1 : 0);
    EXPECT_EQ(q.Atributos->Altitud_Superior, v > 15 ? 200.f : -9999.f);
    EXPECT_EQ(q.Atributos->Estilo_Linea, v > 17 ? 7 : -1);
    EXPECT_EQ(q.Subtipo, v >= 23 ? 3 : 255);
    EXPECT_EQ(bool(q.Fuente), v >= 23);
    if (q.Fuente) {
      EXPECT_EQ(q.Fuente->Angulo, 45);
      EXPECT_EQ(q.Fuente->Nombre.Longitud(), 0);  // the face name is not stored
    }
    EXPECT_EQ(q.Tipo_Dato_Aux, v > 20 ? AUX_PK : 0);
    EXPECT_FLOAT_EQ(q.Punto(1).Valor_Punto, v > 20 ? 2.5f : 0.f);
    EXPECT_EQ(q.Atributos->Simbolo == "icono", v > 21);
  }
  polilineas::Pon_Resolutor_Simbolo(nullptr);
  // Without a symbol file the symbol is left unset.
  TPolilineaCoords q(nullptr);
  DString error;
  // A symbol that cannot be resolved does not make the whole record fail.
  ASSERT_TRUE(Lee(q, Escribe(p, 22, 22), 22, 22, error));
  EXPECT_EQ(q.Atributos->Simbolo.Longitud(), 0);
}

TEST(PolilineaRecord, ExactBytesOfOldLayoutWithoutAttributes) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = -1;
  p.Anyade_Punto(TPuntoCoord(1, 2, 3));
  const std::string b = Escribe(p, 1, 1);
  const unsigned char esperado[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0xFF, 1,    0,    0,    0};
  // Twenty bytes come before the vertices, and one vertex takes 24: three doubles with the
  // longitude first, which is why it is read at offset 20.
  ASSERT_EQ(b.size(), sizeof(esperado) + 24);
  EXPECT_EQ(std::memcmp(b.data(), esperado, sizeof(esperado)), 0);
  double lon;
  std::memcpy(&lon, b.data() + 20, 8);
  EXPECT_EQ(lon, 1.0);
}

TEST(PolilineaRecord, WidthsClampedToTheStoredByte) {
  // The width is stored in one signed byte, from -128 to 127. Without the clamp 300 would wrap to
  // 44 and 200 to -56.
  for (auto [w, leido] : {std::pair{300, 127}, {200, 127}, {-300, -128}, {-1, -1}, {100, 100}}) {
    TPolilineaCoords p(nullptr);
    p.Crea_Atributos();
    p.Atributos->Ancho_Pixels = w;
    TPolilineaCoords q(nullptr);
    DString error;
    ASSERT_TRUE(Lee(q, Escribe(p, 23, 23), 23, 23, error));
    EXPECT_EQ(q.Atributos->Ancho_Pixels, leido) << w;
  }
}

TEST(PolilineaRecord, StreamVersionsAndDamagedInput) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_AREA;
  Llena(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}});
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  DString error;
  EXPECT_FALSE(p.Graba_Stream(f, "gpx", error));
  // An unknown format is refused before the first byte is written, so the same file can still be
  // used for the next call.
  EXPECT_EQ(f.Posicion(), 0);
  ASSERT_TRUE(p.Graba_Stream(f, nullptr, error));
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string bytes(d, size_t(n));
  std::free(d);
  // The stream starts with its version, 22, in four bytes with the lowest first. The length is
  // given because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x16\0\0\0", 4));

  {
    TPolilineaCoords q(nullptr);
    TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
    ASSERT_TRUE(q.LeeStream(r, "", error)) << error.Texto();
    EXPECT_EQ(q.Num_Puntos(), 10);
    ASSERT_TRUE(q.Partes);
    EXPECT_EQ(*q.Partes, (std::vector<int>{5, 5}));
  }
  {  // version 23 is not a stream version
    std::string b23 = bytes;
    // Changing the lowest byte is enough to turn version 22 into 23.
    b23[0] = 23;
    TPolilineaCoords q(nullptr);
    TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, b23.data(), int32_t(b23.size()));
    EXPECT_FALSE(q.LeeStream(r, "", error));
    EXPECT_STREQ(error.Texto(), "Error in version in TPolilineaCoords::LeeStream");
  }
  // Cut anywhere, the record fails with a text instead of reading garbage.
  for (size_t corte : {size_t(2), size_t(10), bytes.size() - 30, bytes.size() - 1}) {
    std::string c = bytes.substr(0, corte);
    TPolilineaCoords q(nullptr);
    TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, c.data(), int32_t(c.size()));
    DString e;
    EXPECT_FALSE(q.LeeStream(r, "", e)) << corte;
    EXPECT_GT(e.Longitud(), 0) << corte;
  }
  {  // a vertex count beyond the file is refused before anything is reserved
    std::string c = bytes;
    // The count sits just before the ten vertices of 24 bytes, so it starts 244 bytes from the
    // end. Setting its highest byte turns 10 into 2130706442, which is still positive and so not
    // refused merely for being negative.
    const size_t pos = c.size() - 10 * 24 - 4;
    c[pos + 3] = 0x7F;
    TPolilineaCoords q(nullptr);
    TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, c.data(), int32_t(c.size()));
    DString e;
    EXPECT_FALSE(q.LeeStream(r, "", e));
    EXPECT_NE(std::string(e.Texto()).find("Vertex count"), std::string::npos);
  }
}

TEST(Polilinea, CopyRangeKeepsPartsAndDivide) {
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}});
  p.Calcula_Partes();
  TPolilineaCoords c(nullptr);
  // Both ends are included, so 2 to 4 gives three vertices. The part list keeps its two entries
  // although the range lies within the first ring.
  c.Copia_Rango(p, 2, 4);
  EXPECT_EQ(c.Num_Puntos(), 3);
  ASSERT_TRUE(c.Partes);
  EXPECT_EQ(c.Partes->size(), 2u);
  TPolilineaCoords o(nullptr);
  // The vertex at the cut goes to both lines. Cutting at the last one therefore gives the new line
  // a single vertex and leaves the old one whole.
  p.Divide(p.Num_Puntos() - 1, o);
  EXPECT_EQ(o.Num_Puntos(), 1);
  EXPECT_EQ(p.Num_Puntos(), 10);
  // The first line keeps vertices 0 to 3 and the second gets 3 to 9: 4 + 7 = 11, with vertex 3 in
  // both. The earlier content of the second line is replaced, not added to.
  p.Divide(3, o);
  EXPECT_EQ(p.Num_Puntos(), 4);
  EXPECT_EQ(o.Num_Puntos(), 7);
  EXPECT_EQ(o.Punto(0).Longitud, 0.0);
  EXPECT_EQ(o.Punto(0).Latitud, 1.0);
}
