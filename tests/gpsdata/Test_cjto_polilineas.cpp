// Polyline sets with their layers: stream form, membership, layer links,
// ordering, repeated edges, shapefile rows and the auxiliary-vector shift.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Fichero_qor_datos.h"
#include "Monitor_proc.h"
#include "Polilineas_util.h"

namespace {

// Builds a polyline on the heap without a parent. The tests pass the pointer straight to a set,
// which keeps it. Each pair is longitude and then latitude, with altitude 0.
TPolilineaCoords* Nueva(std::initializer_list<std::pair<double, double>> pts, int capa = 0, int8_t tipo = POLIL_PK,
                        const char* nombre = "") {
  auto* p = new TPolilineaCoords(nullptr);
  for (auto& q : pts) p->Anyade_Punto(TPuntoCoord(q.first, q.second, 0));
  p->Num_Capa = capa;
  p->Tipo_Polilinea = tipo;
  p->Fichero = nombre;
  // Has to follow the loop above, so that the limits cover the points just added.
  p->Calcula_Limites();
  return p;
}

// Takes the written bytes out of the stream. The buffer becomes the caller's and is released with
// std::free. It is copied by length, because the binary form contains zero bytes that would end a
// C string early.
std::string Bytes(TFicheroQORdatos& f) {
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

// The names in the set's current order. As each polyline carries its name in Fichero, the ordering
// and membership tests can compare one list instead of positions one by one.
std::vector<std::string> Nombres(TCjtoPolilineasCoords& s) {
  std::vector<std::string> v;
  for (int i = 0; i < s.Num_Polilineas(); ++i) v.emplace_back(s.Polilinea(i).Fichero.Texto());
  return v;
}

TEST(CapasPolilineas, BinaryFormRoundTripWithSubLayers) {
  TCapasPolilineas vacias(nullptr);
  TFicheroQORdatos f0(MODO_ESCRIBIR | MODO_BINARIO, 100);
  ASSERT_TRUE(vacias.Graba_Capas_Binario(f0));
  // Three 4-byte words, low byte first. The length 12 must be given: built from the literal alone,
  // the string would end at the first zero and hold one byte.
  EXPECT_EQ(Bytes(f0), std::string("\x0c\0\0\0\0\0\0\0\0\0\0\0", 12));  // version 12, no layers, active 0

  TCapasPolilineas capas(nullptr);
  const uint32_t rojo = 0xFF;
  // Line colour, zoom limit and opacity are given, but the fill colour is a null pointer. After
  // the round trip that absence must read back as 0xFFFFFFFF, with fill style -1.
  TCapaPolilineas* a = capas.Anyade_Capa(3, true, 250, &rojo, nullptr, 0.5);
  a->Nombre_Capa = "Roads";
  a->Velocidad = 13.8889f;
  a->Rutable = 1;
  a->Tipo_Global = 42;
  // The group of sub-layers is built with the layer that owns it. That link lets a sub-layer take
  // its parent's visibility into account, as the scale checks further down require.
  a->Subcapas = std::make_unique<TCapasPolilineas>(a);
  a->Subcapas->Anyade_Capa(31, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Tracks";
  a->Subcapas->Anyade_Capa(32, false, 0, nullptr, nullptr, -1);
  capas.Anyade_Capa(4, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Rivers";
  // Makes the second layer, with id 4, the active one. The default stands on the first layer, so a
  // lost value would show up after reading.
  capas.Activa_Capa(&capas.Capa(1));

  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  ASSERT_TRUE(capas.Graba_Capas_Binario(f));
  std::string bytes = Bytes(f);
  TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  TCapasPolilineas leidas(nullptr);
  DString error;
  ASSERT_TRUE(leidas.Lee_Capas_Binario(r, error)) << error.Texto();
  ASSERT_EQ(leidas.Num_Capas(), 2);
  const TCapaPolilineas& la = leidas.Capa(0);
  EXPECT_EQ(la.Id, 3);
  EXPECT_EQ(la.Nombre_Capa, "Roads");
  EXPECT_EQ(la.Atributos.Color_Linea, 0xFFu);
  EXPECT_EQ(la.Atributos.Color_Relleno, 0xFFFFFFFFu);
  EXPECT_EQ(la.Atributos.Estilo_Relleno, -1);
  EXPECT_EQ(la.Atributos.Ancho_Pixels, 1);
  EXPECT_FLOAT_EQ(la.Atributos.Opacidad, 0.5f);
  EXPECT_DOUBLE_EQ(la.Zoom_Superior, 250);
  EXPECT_FLOAT_EQ(la.Velocidad, 13.8889f);
  EXPECT_EQ(la.Tipo_Global, 42);
  ASSERT_TRUE(la.Subcapas);
  // The search by id also goes down into sub-layers: 31 is found from the top although Num_Capas
  // counts just the two outer layers.
  EXPECT_EQ(leidas.Busca_Capa(31)->Nombre_Capa, "Tracks");
  EXPECT_FALSE(leidas.Busca_Capa(32)->Es_Visible());
  EXPECT_EQ(leidas.Busca_Capa(31)->Activa, 1);  // the first layer stands for the active one
  EXPECT_EQ(leidas.Id_Capa_Activa(), 4);
  EXPECT_EQ(leidas.Id_Capa_Por_Nombre("Tracks"), 31);

  // A sub-layer hides with its parent layer; limit 250 shows at 250 only.
  EXPECT_TRUE(la.Visible_En_Escala(250));
  EXPECT_FALSE(la.Visible_En_Escala(250.5));
  EXPECT_TRUE(leidas.Busca_Capa(31)->Visible_En_Escala(100));
  // Layer 31 was added with 0 as its own limit, which does not restrict it. It shows at 100 and
  // hides at 300 because its parent stops at 250.
  EXPECT_FALSE(leidas.Busca_Capa(31)->Visible_En_Escala(300));

  // Cut short: fails with the field; a later version is refused.
  for (size_t corte : {size_t(6), bytes.size() - 2}) {
    // Six bytes hold the version word and half of the next one; the other cut loses the last two
    // bytes. Both must end in the same error instead of a partly read list that passes for
    // complete.
    TFicheroQORdatos c(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(corte));
    TCapasPolilineas x(nullptr);
    DString e;
    EXPECT_FALSE(x.Lee_Capas_Binario(c, e));
    EXPECT_NE(std::string(e.Texto()).find("Unexpected end of file"), std::string::npos) << corte;
  }
  // The version is stored low byte first, so changing the first byte turns 12 into 13 and leaves
  // the rest of the data intact.
  bytes[0] = 13;
  TFicheroQORdatos v13(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  EXPECT_FALSE(leidas.Lee_Capas_Binario(v13, error));
  // rfind with position 0 checks that the message begins with this mark.
  EXPECT_EQ(std::string(error.Texto()).rfind(" _c1 ", 0), 0u);
}

TEST(CapasPolilineas, FreeIdsAndEmptyLayersPurged) {
  TCapasPolilineas capas(nullptr);
  capas.Anyade_Capa(20000, true, 0, nullptr, nullptr, -1);
  TCapaPolilineas* b = capas.Anyade_Capa(20001, true, 0, nullptr, nullptr, -1);
  b->Subcapas = std::make_unique<TCapasPolilineas>(b);
  b->Subcapas->Anyade_Capa(20002, true, 0, nullptr, nullptr, -1);
  EXPECT_EQ(capas.Id_Capa_Libre(), 20002);  // sub-layers do not count
  // With -1 as the wanted id, the new name gets 3. The second call finds "X" already there and
  // returns the same 3, so the requested 77 is not used.
  EXPECT_EQ(capas.Anyade_Capa_Nombre("X", true, 0, nullptr, nullptr, -1, -1), 3);
  EXPECT_EQ(capas.Anyade_Capa_Nombre("X", true, 0, nullptr, nullptr, -1, 77), 3);
  // Layer 20000 is marked as used, and it alone survives the purge. Layer 20001 goes although it
  // has a sub-layer, so b must not be used after this point.
  capas.Capa(0).Usos = 2;
  capas.Quita_Capas_Vacias();
  ASSERT_EQ(capas.Num_Capas(), 1);
  EXPECT_EQ(capas.Capa(0).Id, 20000);
}

TEST(CjtoPolilineas, MissingLayersCreatedAndStreamFilteredByLayer) {
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Polilinea(Nueva({{1, 1}, {2, 2}}, 3, POLIL_PK, "a"));
  s.Anyade_Polilinea(Nueva({{1, 2}, {2, 3}}, 7, POLIL_PK, "b"));
  s.Anyade_Polilinea(Nueva({{3, 1}, {4, 2}}, 3, POLIL_RIO, "c"));
  // Creates the layers that the polylines name but the set lacks, counts the users of each and
  // links each polyline to its layer. Layer 3 is used by "a" and "c", hence 2 uses.
  s.Recalcula_Capas();
  ASSERT_EQ(s.Capas.Num_Capas(), 2);
  EXPECT_EQ(s.Capas.Busca_Capa(7)->Nombre_Capa, "Layer-7");
  EXPECT_EQ(s.Capas.Busca_Capa(3)->Usos, 2);
  EXPECT_EQ(s.Polilinea(1).Capa, s.Capas.Busca_Capa(7));
  EXPECT_TRUE(s.Limites_Conjunto.Valido);

  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  f.Pon_Version(5);
  // The filter is a list of key=value lines. It selects polylines "a" and "c", yet both layers are
  // still written, as the reading below shows.
  ASSERT_EQ(s.Graba_Stream_Ex(f, nullptr, nullptr, "name=x\nlayer=3\n"), 1);
  EXPECT_EQ(f.Version(), 5);  // the caller's version word stays
  std::string bytes = Bytes(f);
  TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  // The stream is read in the order it was written: its own version word 22, the layers, the
  // number of polylines and then their bodies. The 5 set on the file object does not appear in it.
  EXPECT_EQ(r.Lee_Entero(), 22);
  TCapasPolilineas capas(nullptr);
  DString error;
  ASSERT_TRUE(capas.Lee_Capas_Binario(r, error));
  EXPECT_EQ(capas.Num_Capas(), 2);
  ASSERT_EQ(r.Lee_Entero(), 2);
  for (const char* nombre : {"a", "c"}) {
    TPolilineaCoords p(nullptr);
    // Each call must leave the stream exactly at the next body. Reading a byte too many would
    // spoil the second polyline or the check that the end is reached.
    ASSERT_TRUE(p.Lee_Cuerpo(r, 1, 22, error)) << error.Texto();
    EXPECT_STREQ(p.Fichero.Texto(), nombre);
    EXPECT_EQ(p.Num_Capa, 3);
  }
  EXPECT_EQ(r.Posicion64(), r.Tamano64());

  TFicheroQORdatos gpx(MODO_ESCRIBIR | MODO_BINARIO, 100);
  EXPECT_EQ(s.Graba_Stream_Ex(gpx, "gpx", nullptr, nullptr), 0);
  EXPECT_EQ(Bytes(gpx).size(), 0u);
  EXPECT_EQ(s.LeeStream(r, nullptr, error), 0);

  // A cancel stops after the polyline in hand.
  TMonitorProc m;
  m.Inicia(3);
  m.Cancela();
  TFicheroQORdatos c(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  // The cancel is already set when the writing starts, and the result 0, where a full write gives
  // 1, tells the caller that the stream is incomplete.
  EXPECT_EQ(s.Graba_Stream_Ex(c, nullptr, &m, nullptr), 0);
}

TEST(CjtoPolilineas, LabelsReadAndTakenAsPoints) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 100);
  // A label is stored as its point followed by its text, and Lee_Label expects them in that order.
  ASSERT_TRUE(TPuntoCoord(2.5, 41.25, 120).Graba_Binario(f, true));
  ASSERT_TRUE(f.Graba_Texto("Summit"));
  std::string bytes = Bytes(f);
  TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  TLabelCoord l;
  ASSERT_TRUE(TCjtoPolilineasCoords::Lee_Label(l, r, true));
  EXPECT_EQ(l.Posicion.Latitud, 41.25);
  EXPECT_EQ(l.Texto, "Summit");
  TLabelCoord cortado;
  // The same bytes cut at 30 no longer hold a whole label, and the read must report this with
  // false.
  TFicheroQORdatos corto(MODO_LEER | MODO_BINARIO, bytes.data(), 30);
  EXPECT_FALSE(TCjtoPolilineasCoords::Lee_Label(cortado, corto, true));

  // The layer is not part of what was read, so it is set by hand. Anyade_Label then carries it
  // over to Num_Capa and puts the text in Fichero.
  l.Capa = 6;
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Label(l);
  ASSERT_EQ(s.Num_Polilineas(), 1);
  EXPECT_EQ(s.Polilinea(0).Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_EQ(s.Polilinea(0).Num_Capa, 6);
  EXPECT_STREQ(s.Polilinea(0).Fichero.Texto(), "Summit");
  EXPECT_EQ(s.Polilinea(0).Punto(0).Longitud, 2.5);
}

TEST(CjtoPolilineas, MembershipMovesPolylinesAndSets) {
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Polilinea(Nueva({{1, 1}, {2, 2}}, 0, POLIL_PK, "a"));
  // Must be on the heap, because the set that receives it deletes it. It must not be touched after
  // Anyade_Elemento.
  auto* otro = new TCjtoPolilineasCoords(nullptr);
  otro->Anyade_Polilinea(Nueva({{1, 1}}, 0, POLIL_PUNTO, "b"));
  otro->Anyade_Polilinea(Nueva({{1, 1}}, 0, POLIL_PUNTO, "c"));
  s.Recalcula_Capas();
  EXPECT_EQ(s.Anyade_Elemento(otro, 0), 1);  // takes its polylines and deletes it
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s.Polilinea(2).Padre(), &s);
  EXPECT_EQ(s.Polilinea(0).Capa, s.Capas.Busca_Capa(0));
  EXPECT_EQ(s.Indice_Hijo(&s.Polilinea(1)), 1);

  // Takes ownership before the polyline leaves the set. That is sound because Quita_Elemento
  // detaches without deleting; otherwise the polyline would be destroyed twice.
  std::unique_ptr<TPolilineaCoords> fuera(&s.Polilinea(1));
  EXPECT_TRUE(s.Quita_Elemento(fuera.get()));
  EXPECT_FALSE(s.Quita_Elemento(fuera.get()));
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a", "c"}));
  TElementoGPS otra_cosa(TIPO_ELEM_BALIZA, nullptr);
  EXPECT_EQ(s.Anyade_Elemento(&otra_cosa, 0), 0);
  // One segment of about 157 km.
  const double d = s.Polilinea(0).Punto(0).Distancia(s.Polilinea(0).Punto(1), 1);
  // The scale is 3 divided by the segment's length, here about 3 / 157 000, with a tolerance of
  // one per cent.
  EXPECT_NEAR(s.Escala_Detalle() * d, 3, 0.03);
  s.Borra_Polilinea(0);
  EXPECT_EQ(s.Escala_Detalle(), 1000);  // single points only
  EXPECT_GT(s.Memoria_Total(), 111);
}

TEST(CjtoPolilineas, OrderingByAreaAndByLayer) {
  Proy_Test proy(true);
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Polilinea(Nueva({{0, 0}, {1, 1}}, 2, POLIL_PK, "line"));
  s.Anyade_Polilinea(Nueva({{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}, {0, 0}}, 1, POLIL_AREA, "small"));
  s.Anyade_Polilinea(Nueva({{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}, {0, 0}}, 2, POLIL_AREA, "big"));
  s.Anyade_Polilinea(Nueva({{5, 5}}, 1, POLIL_PUNTO, "point"));
  s.Proyecta_Todas(&proy);
  // Areas come first, from largest to smallest: "big" is 0.1 degrees a side and "small" 0.01. The
  // line and the point follow in the order they had.
  s.Ordena_Por_Area();
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"big", "small", "line", "point"}));
  // The innermost (last) area holding the point.
  EXPECT_EQ(s.Busca_Poligono_Contiene(TPuntoCoord(0.005, 0.005), &proy), 1);
  EXPECT_EQ(s.Busca_Poligono_Contiene(TPuntoCoord(0.05, 0.05), &proy), 0);
  // This point lies on the line from (0, 0) to (1, 1), but a line encloses nothing, so no index is
  // returned.
  EXPECT_EQ(s.Busca_Poligono_Contiene(TPuntoCoord(0.5, 0.5), &proy), -1);

  s.Capas.Anyade_Capa(1, true, 0, nullptr, nullptr, -1);
  s.Capas.Anyade_Capa(2, true, 0, nullptr, nullptr, -1);
  s.Anyade_Polilinea(Nueva({{6, 6}}, 9, POLIL_PUNTO, "unlisted"));
  // "big" stands first after the area order and now names a layer that the set does not list.
  // Ordering by layers puts such polylines at the end and keeps the earlier order within each
  // layer.
  s.Polilinea(0).Num_Capa = 9;
  s.Ordena_Por_Capas();
  EXPECT_TRUE(s.Ordenado_Por_Capas);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"small", "point", "line", "big", "unlisted"}));

  TCjtoPolilineasCoords lineas(nullptr);
  lineas.Anyade_Polilinea(Nueva({{0, 0}, {1, 1}}, 0, POLIL_PK, "x"));
  lineas.Anyade_Polilinea(Nueva({{0, 0}}, 0, POLIL_PUNTO, "y"));
  lineas.Ordena_Por_Area();
  EXPECT_EQ(Nombres(lineas), (std::vector<std::string>{"x", "y"}));

  // Deleting a layer with its polylines.
  s.Borra_Capa(s.Capas.Busca_Capa(1), true);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"line", "big", "unlisted"}));
  EXPECT_EQ(s.Capas.Busca_Capa(1), nullptr);
}

TEST(CjtoPolilineas, RepeatedEdgesGoToTheirLayer) {
  Proy_Test proy(true);
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Polilinea(Nueva({{0, 0}, {0.01, 0}, {0.01, 0.01}}, 4, POLIL_PK, "first"));
  s.Anyade_Polilinea(Nueva({{0, 0}, {0.01, 0}, {0.01, 0.01}}, 4, POLIL_PK, "same"));
  s.Anyade_Polilinea(Nueva({{0.005, 0}, {0.01, 0.005}}, 4, POLIL_PK, "on edges"));
  s.Anyade_Polilinea(Nueva({{0.005, 0}, {0.02, 0.005}}, 4, POLIL_PK, "leaves"));
  // A polyline counts as repeated when its vertices lie on edges of an earlier one. "on edges"
  // touches two edges though its own segment cuts across, while "leaves" has one vertex far away.
  // "first" keeps its layer because nothing comes before it.
  s.Marca_Aristas_Repetidas(1, &proy);
  EXPECT_EQ(s.Polilinea(0).Num_Capa, 4);
  EXPECT_EQ(s.Polilinea(1).Num_Capa, TCjtoPolilineasCoords::Capa_Repetidas);
  EXPECT_EQ(s.Polilinea(2).Num_Capa, TCjtoPolilineasCoords::Capa_Repetidas);
  EXPECT_EQ(s.Polilinea(3).Num_Capa, 4);
  ASSERT_NE(s.Capas.Busca_Capa(9999), nullptr);
  EXPECT_EQ(s.Capas.Busca_Capa(9999)->Nombre_Capa, "Layer-9999");
}

// A table that hands out rows and records deletions.
struct Fila : TRegistroAtributos {
  // The row's current number in the table. The set changes it through Pon_Registro when an earlier
  // row is deleted.
  int registro = 0;
  void Copia_Valores(const TRegistroAtributos&) override {}
  void Asigna_Area(double) override {}
  int Registro() const override { return registro; }
  void Pon_Registro(int r) override { registro = r; }
};
struct Tabla : TTablaAtributos {
  std::vector<int> borrados;
  // Number of the row to refuse. The default -1 matches no index, so nothing is refused unless a
  // test sets it.
  int rechaza = -1;
  std::unique_ptr<TRegistroAtributos> Anyade_Registro(int i) override {
    if (i == rechaza) return nullptr;
    auto f = std::make_unique<Fila>();
    f->registro = i;
    return f;
  }
  void Borra_Registro(int i) override { borrados.push_back(i); }
};

TEST(CjtoPolilineas, ShapefileRowsFollowTheirPolylines) {
  TCjtoPolilineasCoords s(nullptr);
  auto tabla = std::make_unique<Tabla>();
  // Keeps access to the table after its ownership moves to the set. The pointer stays valid as
  // long as the set holds the table.
  Tabla* t = tabla.get();
  t->rechaza = 1;
  s.Parser_DBF = std::move(tabla);
  for (int i = 0; i < 4; ++i) s.Anyade_Polilinea(Nueva({{double(i), 1}}, 0, POLIL_PUNTO));
  EXPECT_EQ(s.Polilinea(1).Datos_DBF, nullptr);  // refused: kept without a row
  s.Borra_Polilinea(0);
  ASSERT_EQ(s.Num_Polilineas(), 3);
  EXPECT_EQ(t->borrados, std::vector<int>{0});
  // The four polylines had rows 0, none, 2 and 3. Deleting the first removes row 0, and the later
  // numbers drop by one, so the last two now hold 1 and 2.
  EXPECT_EQ(s.Polilinea(1).Datos_DBF->Registro(), 1);
  EXPECT_EQ(s.Polilinea(2).Datos_DBF->Registro(), 2);
}

TEST(CjtoPolilineas, ShapefileParentKeepsOneShapeType) {
  TElementoGPS mapa(TIPO_ELEM_MAPA_VECTORIAL, nullptr);
  // The extension is recognised in capitals too. While the set is empty the kind is still open;
  // the first line added then rules out areas and points. With a .kml name the limit disappears.
  mapa.Fichero = "/tmp/roads.SHP";
  TCjtoPolilineasCoords s(&mapa);
  EXPECT_TRUE(s.Admite_Areas());
  s.Anyade_Polilinea(Nueva({{0, 0}, {1, 1}}, 0, POLIL_PK));
  EXPECT_TRUE(s.Admite_Lineas());
  EXPECT_FALSE(s.Admite_Areas());
  EXPECT_FALSE(s.Admite_Puntos());
  mapa.Fichero = "/tmp/roads.kml";
  EXPECT_TRUE(s.Admite_Puntos());
}

TEST(CjtoPolilineas, AuxiliaryVectorsShiftTheDrawing) {
  TCjtoPolilineasCoords s(nullptr);
  s.Proyeccion.Asigna_Proyeccion(new Proy_Test(true));
  // Two vectors moving everything 0.001 degrees east and 0.002 north.
  s.Anyade_Polilinea(Nueva({{0, 0}, {0.001, 0.002}}, 0, POLIL_VECTOR_AUX));
  s.Anyade_Polilinea(Nueva({{0.01, 0.01}, {0.011, 0.012}}, 0, POLIL_VECTOR_AUX));
  s.Anyade_Polilinea(Nueva({{0.005, 0.005}, {0.02, 0.03}}, 0, POLIL_PK));
  // Both vectors give the same shift, so the line moves as a whole: longitude 0.005 becomes 0.006
  // and latitude 0.03 becomes 0.032. Its limits must be worked out again, which the check on Max_Y
  // covers.
  ASSERT_TRUE(s.Desplazar_Matriz());
  EXPECT_NEAR(s.Polilinea(2).Punto(0).Longitud, 0.006, 1e-9);
  EXPECT_NEAR(s.Polilinea(2).Punto(1).Latitud, 0.032, 1e-9);
  EXPECT_NEAR(s.Polilinea(0).Punto(1).Longitud, 0.001, 1e-12);  // the vectors stay
  EXPECT_NEAR(s.Polilinea(2).Limites.Max_Y, 0.032, 1e-6);

  TCjtoPolilineasCoords sin(nullptr);
  sin.Anyade_Polilinea(Nueva({{0, 0}, {1, 1}}, 0, POLIL_PK));
  // With no auxiliary vector there is no shift to work out: the call returns false and the points
  // keep their values.
  EXPECT_FALSE(sin.Desplazar_Matriz());
  EXPECT_EQ(sin.Polilinea(0).Punto(1).Longitud, 1);
}

}  // namespace
