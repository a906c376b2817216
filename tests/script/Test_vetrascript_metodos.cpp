// Methods and properties of element objects run by the program's own host on
// a real viewer holding a track, a waypoint list, a vector map with two
// polylines, a raster map without vector data and a relief with a hole:
// each script with the values it leaves or the error that ends it; text
// edge cases; configuration keys written through to their file; a sub-DEM
// cut, added, repaired, saved and read back; parts of objects that go away.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "../view/Visor_util.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dem.h"
#include "Mapa_vectorial.h"
#include "../vectormaps/Zona_prueba.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Relieve.h"
#include "Vetrascript.h"
#include "Visor_senderix_servicios.h"
#include "Vol_gps.h"

namespace {

using mapa_test::En_Metros;
using visor_senderix::Pon_Servicios_Vectoriales;

// Every test starts from the same freshly built viewer and elements, with each element bound to a
// script variable named after its member. A test runs script text through Corre, then checks the
// results through Valor, the C++ pointers or the recorded commands. The fixture deletes none of
// the elements it allocates: once added they belong to the viewer side, and scripts may close them
// in the middle of a test.
class Metodos : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  // Members are built in declaration order and destroyed in reverse. dc must therefore stay above
  // visor, which takes its address, and visor above s, whose Visor pointer refers to it.
  visor_test::Visor_Prueba visor{&dc};
  test::Guion_Instalado guion;
  TVetraScript s;
  // One entry for each OnCommand call, in call order, written as "id|text", with "null" standing
  // for a null text pointer.
  std::vector<std::string> llamadas;
  // These raw pointers do not follow what scripts do. After a script closes an element its pointer
  // keeps the old address, so a test may still compare it or look it up, but must not dereference
  // it.
  TVolGPS* t = nullptr;
  TBalizas* w = nullptr;
  TMapa* vm = nullptr;
  TMapaVectorial* vectorial = nullptr;
  TMapa* m = nullptr;
  TRelieve* r = nullptr;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    s.Visor = &visor;
    // Commands are recorded rather than carried out, except 503, the one that CloseAll sends: it
    // really closes everything, so a test can see what happens to script variables whose elements
    // vanish during a command. The null check is needed because building a std::string from a null
    // pointer is undefined.
    s.OnCommand = [this](void*, int id, const char* texto, uint8_t) -> TElementoGPS* {
      llamadas.push_back(std::to_string(id) + "|" + (texto ? texto : "null"));
      if (id == 503) visor.Cierra_Todo(false);
      return nullptr;
    };
    // A track of 5 points 100 m apart.
    t = new TVolGPS(&visor.Vuelos);
    // Position -1 appends, so point i lies i * 100 m along the first axis and a point created
    // later by a script gets index 5.
    for (int i = 0; i < 5; ++i) {
      auto* p = new TPuntVol(t);
      p->Coord = En_Metros(i * 100.0, 0);
      t->Inserta_Punto(p, -1, false);
    }
    t->Fichero.Asigna(dir.File("t.trk").c_str());
    ASSERT_TRUE(visor.Anyade_Elemento_Cargado(t));
    // A list of three waypoints.
    w = new TBalizas(nullptr);
    // Waypoint 0 lies exactly at En_Metros(0, 0), which the projection test uses as its reference
    // point; the others follow at 100 m and 200 m along the second axis.
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza(w);
      b->Coord = En_Metros(0, i * 100.0);
      w->Inserta_Baliza(b, -1, false);
    }
    w->Fichero.Asigna(dir.File("w.wpt").c_str());
    ASSERT_TRUE(visor.Anyade_Elemento_Cargado(w));
    // A vector map with two polylines (3 and 2 points, layers 10 and 20)
    // and a raster map beside it, both over 2 km around the centre.
    const TRectCoord zona(En_Metros(-1000, -1000), En_Metros(1000, 1000));
    vm = new TMapa(nullptr);
    ASSERT_TRUE(vm->Calibra_Rectangulo(zona, 100, 100, dc.Get_Proyeccion()));
    vm->Fichero.Asigna(dir.File("vm.imp").c_str());
    vm->Virtual = false;
    vectorial = new TMapaVectorial(vm);
    vm->Mapa_Vectorial = vectorial;
    // For k = 0 this gives the points (0, 0), (50, 0) and (100, 0) on layer 10; for k = 1 it gives
    // (0, 50) and (50, 50) on layer 20. The sub-map test depends on these positions and others on
    // the layer numbers, so changing them changes expected values further down.
    for (int k = 0; k < 2; ++k) {
      auto* p = new TPolilineaCoords(&vectorial->Polilineas);
      for (int i = 0; i < 3 - k; ++i) p->Anyade_Punto(En_Metros(i * 50.0, k * 50.0));
      p->Num_Capa = 10 * (k + 1);
      vectorial->Polilineas.Anyade_Polilinea(p);
    }
    vectorial->Recalcula_Extremos(nullptr);
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(vm, error)) << error.Texto();
    m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(zona, 100, 100, dc.Get_Proyeccion()));
    m->Fichero.Asigna(dir.File("m.imp").c_str());
    m->Virtual = false;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error)) << error.Texto();
    // A relief of 40 x 30 cells of 20 m in UTM 31, 500 m everywhere but a
    // hole (-9999) of 3 x 3 cells.
    r = new TRelieve(nullptr);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    // The extent is 800 x 600 m centred on (430000, 4600000); with 20 m cells that makes 800 / 20
    // = 40 columns and 600 / 20 = 30 rows, the limits of the loops below.
    ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 400, 4600000 - 300, 430000 + 400, 4600000 + 300, 20, 20));
    for (int f = 0; f < 30; ++f)
      for (int c = 0; c < 40; ++c) r->dem->Asigna_Altura(c, f, c >= 20 && c < 23 && f >= 10 && f < 13 ? -9999 : 500);
    r->Fichero.Asigna(dir.File("r.bil").c_str());
    visor.Relieves.Anyade_Relieve(r, -1);
    for (const char* n : {"t", "w", "vm", "m", "r"}) {
      // The casts give all branches of the conditional one common type; pointers to these
      // different classes would not convert to each other.
      TElementoGPS* e = std::string(n) == "t" ? static_cast<TElementoGPS*>(t)
                        : std::string(n) == "w"  ? static_cast<TElementoGPS*>(w)
                        : std::string(n) == "vm" ? static_cast<TElementoGPS*>(vm)
                        : std::string(n) == "m"  ? static_cast<TElementoGPS*>(m)
                                                 : static_cast<TElementoGPS*>(r);
      s.Asigna_Variable(DString(n), e, false);
    }
  }

  // Folds success and failure into one string, so a test can compare either with a single check.
  // Variables live in s and survive between calls: a later script can use what an earlier one
  // assigned, and statements that ran before a failing one keep their effect.
  std::string Corre(const std::string& texto) {
    DString error;
    if (s.Ejecuta(DString(std::string_view(texto)), error)) return "ok";
    return error.A_AnsiString();
  }
  // A value's text: a text as itself, a number with up to 9 significant digits.
  std::string Valor(const char* nombre) {
    // The cast gives null both for a missing variable and for one that holds an element instead of
    // a plain value, and both read as "<no value>". To check a variable that holds an element,
    // compare the pointer from s.Valor_Variable instead.
    auto* v = dynamic_cast<TVarVetra*>(s.Valor_Variable(DString(nombre)));
    if (!v) return "<no value>";
    if (v->Tipo_Valor == TVarVetra::Tipo_Texto) return std::string(v->Texto.Vista());
    char b[64];
    // Nine significant digits hide binary noise, so 41.7 reads back as "41.7". They also limit
    // precision: a latitude such as 41.1234567 keeps seven decimals, which is why callers compare
    // converted numbers with a tolerance.
    std::snprintf(b, sizeof b, "%.9g", v->Numero);
    return b;
  }
};

// One row of the table below. The names in valores are script variables, and their expected values
// are written exactly as Valor prints them, so the number 2 is "2" and not "2.0". Rows that end in
// an error leave the list empty.
struct Caso_Metodo {
  const char* script;
  const char* resultado;  // "ok" or the error text
  std::vector<std::pair<const char*, const char*>> valores;
};

// All rows run in order on one fixture, so effects carry over: after the SetLayer(7) row, polyline
// 1 is no longer on layer 20, and a later row moves waypoint 0. A new row must not assign t, w,
// vm, m or r, because the rows after it still need them.
TEST_F(Metodos, ScriptsLeaveTheirValuesOrFailWithTheirTexts) {
  // Some rules these rows fix: SubString counts from 0 and includes its end index, so (3, 6) of
  // "C:\maps\alps.imp" is "maps"; a negative start counts as 0, an end of -1 means the last
  // character, and an end before the start gives an empty text. Replace goes left to right and
  // does not look again at what it inserted, so "aab" with "ab" to "b" gives "ab", not "b".
  // Writing 2 to visible reads back as 0 and 3 as 1, so it is no plain test for nonzero.
  const Caso_Metodo casos[] = {
      // Arrays.
      {"a = Senderix.new(\"TArray\"); a.SetValues(1, 2.5); n = a.Count(); x = a.Elem(1); y = a.Elem(0);",
       "ok",
       {{"n", "2"}, {"x", "2.5"}, {"y", "1"}}},
      {"a = Senderix.new(\"TArray\"); a.SetValues(1, 2.5); x = a.Elem(2);", "Interger out of range", {}},
      {"a = Senderix.new(\"TArray\"); x = a.Elem(-1);", "Interger out of range", {}},
      {"a = Senderix.new(\"TArray\"); a.SetValues(); n = a.Count();", "ok", {{"n", "0"}}},
      {"a = Senderix.new(\"TArray\"); a.SetValues(1, \"x\");", "Should be Numeric!", {}},
      {"a = Senderix.new(\"TArray\"); a.Sort();", "Unknown function 'Sort' ", {}},
      // Texts.
      {"s = \"C:\\\\maps\\\\alps.imp\"; f = s.FileNameNoEx(); g = s.SubString(3, 6); h = s.FileNameEx(); "
       "l = s.strlen();",
       "ok",
       {{"f", "alps"}, {"g", "maps"}, {"h", "alps.imp"}, {"l", "16"}}},
      {"s = \"/a/b.c/d.tar.gz\"; f = s.FileNameNoEx(); h = s.FileNameEx();", "ok",
       {{"f", "d.tar"}, {"h", "d.tar.gz"}}},
      // A text grown in place, then changed by a method and grown again: the
      // length kept for the appends is counted anew.
      {"s = \"aaaa\"; s << \"b\"; s.Replace(\"aa\", \"x\"); s << \"c\"; s = s + \"d\"; l = s.strlen();", "ok",
       {{"s", "xxbcd"}, {"l", "5"}}},
      {"sa = \"ab\"; na = sa.strlen(); sa << \"c\" << 4; ua = sa; ua << \"!\"; ka = sa.strlen(); sa = sa + ua;", "ok",
       {{"na", "2"}, {"ka", "4"}, {"ua", "abc4!"}, {"sa", "abc4abc4!"}}},
      {"s = \"hello\"; a = s.SubString(-3, 1); b = s.SubString(2, 99); c = s.SubString(2, -1); "
       "d = s.SubString(4, 2); e = s.SubString(0, -5); f = s.SubString(9, 12); g = s.SubString(4, 4);",
       "ok",
       {{"a", "he"}, {"b", "llo"}, {"c", "llo"}, {"d", ""}, {"e", ""}, {"f", ""}, {"g", "o"}}},
      {"s = \"banana\"; s.Replace(\"a\", \"aa\");", "ok", {{"s", "baanaanaa"}}},
      {"s = \"banana\"; s.Replace(\"an\", \"\");", "ok", {{"s", "ba"}}},
      {"s = \"aab\"; s.Replace(\"ab\", \"b\");", "ok", {{"s", "ab"}}},
      {"s = \"abc\"; s.Replace(\"x\", \"y\");", "ok", {{"s", "abc"}}},
      {"s = \"abc\"; s.Replace(\"\", \"y\");", "Replace: empty text", {}},
      {"s = 5; n = s.strlen();", "Object should be a string", {}},
      {"s = \"a\"; n = s.Upper();", "Unknown function 'Upper' ", {}},
      // Maps without vector data, and with it.
      {"p = m.Polygon(0);", "Vector Map required for this command", {}},
      {"n = m.PolygonCount();", "Vector Map required for this command", {}},
      {"m.Clear();", "Vector Map required for this command", {}},
      {"m.CreateVectorLayer(5, \"x\");", "Vector Map required for this command", {}},
      {"r.ExportCotours(m, 100);", "First Parameter should be a vector map", {}},
      {"n = vm.PolygonCount(); p = vm.Polygon(1); i = p.LayerId(); c = p.Count(); p.SetLayer(7); j = p.LayerId();",
       "ok",
       {{"n", "2"}, {"i", "20"}, {"c", "2"}, {"j", "7"}}},
      {"p = vm.Polygon(2);", "Interger out of range", {}},
      {"p = vm.Polygon(0); e = p.Elem(3);", "Interger out of range", {}},
      {"c = Senderix.new(\"TCoord\"); c.lon = 2; c.lat = 60; a = m.Contains(c); q = w.Elem(1); b = m.Contains(q.Coord);",
       "ok",
       {{"a", "0"}, {"b", "1"}}},
      // The viewer through a variable and through its name.
      {"s = Senderix; s.Add(w); n = s.Count();", "ok", {}},
      {"Senderix.Add(t);", "Unknown function 'Add' ", {}},
      {"s = Senderix; s.Exec(1001);", "Too few parametes in call to 'Exec' ", {}},
      {"t.Exec(1001);", "Too few parametes in call to 'Exec' ", {}},
      {"s = Senderix; s.Add(5);", "Should be an Object!", {}},
      {"g = t.GetPropertyStr(999999, 1, 0);", "Error in GetPropertyStr", {}},
      // Waypoints.
      {"b = w.Elem(1); b.SetCoord_UTM(\"31\", 1, 2, 3);", "Too few parametes in call to 'SetCoord_UTM' ", {}},
      {"b = w.Elem(5);", "Interger out of range", {}},
      {"w.CreateTrack();", "Unknown function 'CreateTrack' ", {}},
      {"t.CreateWpt();", "Unknown function 'CreateWpt' ", {}},
      // Properties.
      {"p = Senderix.new(\"TCoord\"); p.lat = 40; p.lon = 2; a0 = p.alt; p.alt = 12.5; a1 = p.alt; "
       "b = w.Elem(0); b.Coord = p; bl = b.Coord.lat; bo = b.Coord.lon; ba = b.Coord.alt;",
       "ok",
       {{"a0", "0"}, {"a1", "12.5"}, {"bl", "40"}, {"bo", "2"}, {"ba", "12.5"}}},
      {"v0 = t.visible; t.visible = 2; v1 = t.visible; t.visible = 3; v2 = t.visible;", "ok",
       {{"v0", "1"}, {"v1", "0"}, {"v2", "1"}}},
      {"p = vm.Polygon(0); p.Description = \"ridge walk\"; d = p.Description; g = p.GetPropertyStr(2301, 1, 0);", "ok",
       {{"d", "ridge walk"}, {"g", "ridge walk"}}},
      {"c = Senderix.new(TBroadcast); c.Id = 5;", "Should be a String", {}},
      {"c = Senderix.new(TBroadcast); c.Id.x = \"a\";", "Error in TBroadcast", {}},
      {"t.foo = 1;", "Unknown propery 'foo' ", {}},
      {"x = t.foo;", "Unknown propery 'foo' ", {}},
      {"p = Senderix.new(\"TCoord\"); x = p.x;", "Projection Not defined!", {}},
      {"p = Senderix.new(\"TCoord\"); p.y = 1;", "Projection Not defined!", {}},
      {"p = Senderix.new(\"TCoord\"); p.lat = \"a\";", "Should be Numeric", {}},
      {"p = Senderix.new(\"TCoord\"); p.Coord.z = 1;", "Error in Coord property", {}},
      {"p = Senderix.new(\"TCoord\"); p.Coord.lat.x = 1;", "Error in Coord property", {}},
      {"a = Senderix.new(\"TArray\"); a.Coord = 1;", "This object has no coordinate property", {}},
      {"p = vm.Polygon(0); p.Description = t;", "Numeric or string property required.", {}},
      // Configuration keys.
      {"x = Senderix.Config.TiempoReal;", "Wrong Config Property", {}},
      {"Senderix.Config.TiempoReal = 1;", "Wrong Config Property", {}},
      {"Senderix.Config.A.B.C = 1;", "Wrong Config Property", {}},
      {"x = Senderix.Config.TiempoReal.Nada;", "Error In Config", {}},
      {"Senderix.Config.Nada.Radio_Anillo_Variable = 1;", "Error In Config", {}},
  };
  for (const Caso_Metodo& c : casos) {
    SCOPED_TRACE(c.script);
    // Error texts are compared character by character, including the space that ends texts such as
    // "Unknown function 'Sort' ". EXPECT rather than ASSERT lets the remaining rows run after a
    // mismatch, and the trace above names the script that failed.
    EXPECT_EQ(Corre(c.script), c.resultado);
    // Values are read before the next script runs, since rows reuse names such as n, a and p.
    for (const auto& [nombre, valor] : c.valores) EXPECT_EQ(Valor(nombre), valor) << nombre;
  }
}

TEST_F(Metodos, CountAndElemFollowTheElementsOwnLists) {
  VectorP<TElementoGPS> hijos(100, 100, false);
  // The expected count comes from the same child list the element itself reports, so the test does
  // not fix how many children a track has.
  t->Lista_Hijos(hijos);
  ASSERT_EQ(Corre("n = t.Count(); k = w.Count(); e = w.Elem(2); p = vm.Polygon(0); q = p.Count(); "
                  "c = p.Elem(2); cl = c.lon; la = c.lat;"),
            "ok");
  EXPECT_EQ(Valor("n"), std::to_string(hijos.Num_Elems()));
  EXPECT_EQ(Valor("k"), "3");
  const TBalizas& lista = *w;
  EXPECT_EQ(s.Valor_Variable(DString("e")), &lista.Baliza(2));
  // Elem does not reach a track's points: index 0 is already out of range although the track holds
  // five.
  EXPECT_EQ(Corre("e = t.Elem(0);"), "Interger out of range");
  EXPECT_EQ(Valor("q"), "3");
  TPuntoGrados g;
  En_Metros(100, 0).A_Grados(g);
  // The tolerance matches what Valor keeps: nine digits leave seven decimals of a latitude near
  // 41, a rounding error of at most 5e-8.
  EXPECT_NEAR(std::stod(Valor("cl")), g.x, 1e-7);
  EXPECT_NEAR(std::stod(Valor("la")), g.y, 1e-7);
}

TEST_F(Metodos, TracksAndWaypointsAreBuiltThroughTheirMethods) {
  ASSERT_EQ(Corre("p = t.CreateNewTrackPoint(); p.Coord.lon = 2.5; p.Coord.lat = 41.5; p.Coord.alt = 900; "
                  "t.Recalculate(); b = w.CreateWpt(); b.SetCoord_UTM(\"31\", 500000, 4600000); "
                  "b.shortname = \"cim\"; n = b.shortname;"),
            "ok");
  // Five points from SetUp plus the new one. This stops the test before index 5 is read if the
  // script's point was not added.
  ASSERT_EQ(t->Num_Puntos(), 6);
  EXPECT_NEAR(t->Punto(5).Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(t->Punto(5).Coord.Altitud, 900, 1e-3);
  ASSERT_EQ(w->Num_Balizas(), 4);
  const TBalizas& lista = *w;
  EXPECT_TRUE(w->Esta_Modificado());
  // Zone "31" reads band T: the northern hemisphere.
  TZonaUTM zona;
  Lee_Zona_UTM(zona, "31T");
  TPuntoCoord esperado;
  ASSERT_TRUE(esperado.Asigna_UTM(TPuntoUTM(500000, 4600000, zona)));
  const TPuntoCoord& c = lista.Baliza(3).Coord;
  EXPECT_NEAR(c.Latitud, esperado.Latitud, 1e-9);
  EXPECT_NEAR(c.Longitud, esperado.Longitud, 1e-9);
  // The checks above only show that the script and Asigna_UTM agree. This one pins the hemisphere:
  // a northing of 4600000 m is about 41.5 degrees north, while the same number read as southern
  // would give a negative latitude.
  EXPECT_GT(c.Latitud, 41);
  EXPECT_EQ(Valor("n"), "cim");
}

TEST_F(Metodos, ElementCommandsMakeTheObjectCurrent) {
  // Starting with nothing active proves that SendToBack itself selected the track, as the script's
  // first Selected call must then return t.
  visor.Pon_Activo(nullptr);
  ASSERT_EQ(Corre("t.SendToBack(); x = Senderix.Selected(); w.BringToFront(\"a\", 5); y = Senderix.Selected();"
                  "r.Exec(656, \"b\");"),
            "ok");
  EXPECT_EQ(s.Valor_Variable(DString("x")), t);
  EXPECT_EQ(s.Valor_Variable(DString("y")), w);
  EXPECT_EQ(visor.Activo(), r);
  // The first text argument reaches the host and a missing one arrives as null. Exec passes its
  // own number on as the command id.
  EXPECT_EQ(llamadas, (std::vector<std::string>{"357|null", "358|a", "656|b"}));
  // Through a variable the viewer's own command table answers after the common methods.
  llamadas.clear();
  ASSERT_EQ(Corre("s = Senderix; s.CloseAll();"), "ok");
  EXPECT_EQ(llamadas, std::vector<std::string>{"503|null"});
  // The 503 handler closed the list while the script was running. The variable w still exists in
  // the script, but using it now ends in an error instead of reaching the closed list.
  EXPECT_EQ(Corre("n = w.Count();"), "Object no longer exists");
}

TEST_F(Metodos, SaveSaveAsUntouchAndClose) {
  const std::string fichero = dir.File("lista.wpt");
  // Sets the flag first, so that Untouch has something to clear and the check below can fail.
  t->Marca_Modificado();
  // v is taken before the map closes, so the next script can show what becomes of a part whose
  // owner has gone.
  ASSERT_EQ(Corre("w.SaveAs(\"" + fichero + "\"); t.Untouch(); v = vm.Polygon(0); vm.Close();"), "ok");
  EXPECT_TRUE(std::filesystem::exists(fichero));
  EXPECT_FALSE(t->Esta_Modificado());
  EXPECT_FALSE(visor.Contiene_Elemento(vm));
  // The polyline went with its map.
  EXPECT_EQ(Corre("n = v.LayerId();"), "Object no longer exists");
  EXPECT_EQ(Corre("vm.Close();"), "Object no longer exists");
}

TEST_F(Metodos, PartsOfObjectsFailCleanlyOnceTheyAreGone) {
  ASSERT_EQ(Corre("p = vm.Polygon(1); n = p.LayerId();"), "ok");
  EXPECT_EQ(Valor("n"), "20");
  // Emptying the vector map deletes its polylines.
  EXPECT_EQ(Corre("vm.Clear(); n = p.LayerId();"), "Object no longer exists");
  // The previous script failed only at its second statement, so its Clear had already taken effect
  // and the count is 0.
  EXPECT_EQ(Corre("c = vm.PolygonCount();"), "ok");
  EXPECT_EQ(Valor("c"), "0");
  // A child of a closed track.
  EXPECT_EQ(Corre("e = w.Elem(0); w.Close(); v = e.visible;"), "Object no longer exists");
  EXPECT_EQ(Corre("n = w.Count();"), "Object no longer exists");
}

TEST_F(Metodos, ANewTrackPointStaysReachableWhileItsTrackHoldsIt) {
  ASSERT_EQ(Corre("p = t.CreateNewTrackPoint(); p.Coord.lat = 41.5; q = t.CreateNewTrackPoint(); q.Coord.lat = 41.6;"),
            "ok");
  // With the five points from SetUp and the two just created, n is 7: p is at index n - 2 = 5 and
  // q at 6.
  const int n = t->Num_Puntos();
  ASSERT_GE(n, 2);
  TPuntVol* p = &t->Punto(n - 2);
  EXPECT_DOUBLE_EQ(p->Coord.Latitud, 41.5);
  // Points inserted before it move it: it is still found, and written.
  for (int i = 0; i < 3; ++i) t->Inserta_Punto(new TPuntVol(t), 0, true);
  ASSERT_EQ(Corre("p.Coord.lat = 41.7; a = p.Coord.lat;"), "ok");
  EXPECT_EQ(Valor("a"), "41.7");
  // Three insertions at the front moved p from index n - 2 to n + 1, here from 5 to 8. The write
  // through the script must land there and not at the old index.
  EXPECT_DOUBLE_EQ(t->Punto(n + 1).Coord.Latitud, 41.7);
  // Deleted with the track still open: the script's handle fails cleanly.
  t->Borra_Punto(n + 1, true);
  EXPECT_EQ(Corre("a = p.Coord.lat;"), "Object no longer exists");
  // Deleting p shifted q down by one place, yet q still finds its own point: a handle follows the
  // point, not its index.
  EXPECT_EQ(Corre("b = q.Coord.lat;"), "ok");
  EXPECT_EQ(Valor("b"), "41.6");
}

TEST_F(Metodos, AllChildsAndAssociatedWriteEveryChildAndTheAttachment) {
  ASSERT_EQ(Corre("w.AllChilds.visible = 0;"), "ok");
  const TBalizas& lista = *w;
  for (int i = 0; i < lista.Num_Balizas(); ++i) EXPECT_FALSE(lista.Baliza(i).Es_Visible()) << i;
  // The assignment reaches the children only; the list itself stays visible.
  EXPECT_TRUE(w->Es_Visible());
  // The second assignment to b.Associated replaces the first, so one attachment remains, the
  // plano.pdf one. The number given to the track passes without an error, while further down a
  // waypoint refuses the same value.
  ASSERT_EQ(Corre("b = w.Elem(0); b.Associated = \"a foto.jpg\"; b.Associated = \"a plano.pdf\"; t.Associated = 3;"),
            "ok");
  const TBaliza& b0 = lista.Baliza(0);
  ASSERT_NE(b0.Adjuntos, nullptr);
  ASSERT_EQ(b0.Adjuntos->Num_Elems(), 1);
  EXPECT_NE(std::string(b0.Adjuntos->Texto_Nombres().Texto()).find("plano.pdf"), std::string::npos);
  EXPECT_EQ(Corre("b = w.Elem(0); b.Associated = 3;"), "Should be a String");
  // A child that refuses stops the statement.
  EXPECT_EQ(Corre("w.AllChilds.foo = 1;"), "Unknown propery 'foo' ");
}

TEST_F(Metodos, CoordinatesProjectWithTheScriptsProjection) {
  TProyeccion utm;
  utm.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  DString texto;
  utm.Escribe_Texto(texto);
  // Coord.x and Coord.y need a projection set in the script first; without one they end in
  // "Projection Not defined!", as the table above shows. Writing x and then y also checks that
  // each write leaves the other axis alone: both offsets, +100 and -50, must still be there at the
  // end.
  ASSERT_EQ(Corre("VetraScript.SetProjection(\"" + std::string(texto.Vista()) +
                  "\", \"\"); b = w.Elem(0); x = b.Coord.x; y = b.Coord.y; b.Coord.x = x + 100; b.Coord.y = y - 50; "
                  "x2 = b.Coord.x; y2 = b.Coord.y;"),
            "ok");
  vector3D xyz;
  ASSERT_TRUE(utm.Grados_a_Proyeccion(En_Metros(0, 0), xyz, -1));
  EXPECT_NEAR(std::stod(Valor("x")), xyz.x, 1e-3);
  EXPECT_NEAR(std::stod(Valor("y")), xyz.y, 1e-3);
  EXPECT_NEAR(std::stod(Valor("x2")), xyz.x + 100, 1e-3);
  EXPECT_NEAR(std::stod(Valor("y2")), xyz.y - 50, 1e-3);
}

TEST_F(Metodos, ConfigurationKeysCrossAsTextAndReachTheirFile) {
  std::vector<std::string> avisos;
  s.OnConfigChanged = [&](const char* seccion, const char* clave) {
    avisos.push_back(std::string(seccion) + "." + clave);
  };
  // strlen accepts only texts, so the last statement also proves that a configuration key is read
  // as a text even after a number was written to it.
  ASSERT_EQ(Corre("Senderix.Config.TiempoReal.Radio_Anillo_Variable = 3; v = Senderix.Config.TiempoReal.Radio_Anillo_Variable;"
                  "n = v.strlen();"),
            "ok");
  EXPECT_EQ(config->Radio_Anillo_Variable.Valor(), 3.0);
  DString esperado;
  ASSERT_TRUE(config->Texto_Variable("TiempoReal", "Radio_Anillo_Variable", esperado));
  EXPECT_EQ(Valor("v"), esperado.A_AnsiString());
  // Exactly one notice, although the script wrote the key once and read it once: reading does not
  // notify.
  EXPECT_EQ(avisos, std::vector<std::string>{"TiempoReal.Radio_Anillo_Variable"});
  // Written through at once: the file holds the new value.
  DString en_fichero;
  ASSERT_TRUE(config->Lee_Valor(en_fichero, "TiempoReal", "Radio_Anillo_Variable"));
  EXPECT_EQ(std::stod(en_fichero.A_AnsiString()), 3.0);
  // A number text as the value: converted by the variable's own type.
  ASSERT_EQ(Corre("Senderix.Config.TiempoReal.Radio_Anillo_Variable = \"2.25\";"), "ok");
  // 2.25 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(config->Radio_Anillo_Variable.Valor(), 2.25);
}

TEST_F(Metodos, ASubDemIsCutAddedRepairedSavedAndReadBack) {
  // 400 x 400 m around the hole's cells (columns 20-22, rows 10-12).
  TPuntoCoord a, b;
  TProyeccion utm;
  utm.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  // Only two opposite corners are converted, to be passed as longitude and latitude. The window
  // spans x from 429980 to 430380, starting one cell left of the hole, and is tall enough to
  // enclose the hole's rows.
  ASSERT_TRUE(utm.Proyeccion_a_Grados(vector3D(430000 - 20, 4600000 - 250, 0), a, -1));
  ASSERT_TRUE(utm.Proyeccion_a_Grados(vector3D(430000 + 380, 4600000 + 150, 0), b, -1));
  TPuntoGrados ga, gb;
  a.A_Grados(ga);
  b.A_Grados(gb);
  const std::string hdr = dir.File("sub.hdr");
  char guion[512];
  // The order matters: the relief is added to the document before its holes are repaired, so the
  // two can be told apart afterwards. Ten decimals of a degree are far finer than a cell.
  std::snprintf(guion, sizeof guion,
                "r2 = r.CreateSubDem(%.10f, %.10f, %.10f, %.10f); s = Senderix; s.Add(r2); r2.FixDemHoles(); "
                "r2.SaveAs(\"%s\");",
                ga.x, ga.y, gb.x, gb.y, hdr.c_str());
  const int antes = visor.Relieves.Num_Relieves();
  ASSERT_EQ(Corre(guion), "ok");
  ASSERT_EQ(visor.Relieves.Num_Relieves(), antes + 1);
  auto* r2 = dynamic_cast<TRelieve*>(s.Valor_Variable(DString("r2")));
  ASSERT_NE(r2, nullptr);
  // Add put a copy into the document, so the count grew by one while the object held by the script
  // is still not part of it.
  EXPECT_FALSE(visor.Contiene_Elemento(r2));
  ASSERT_NE(r2->dem, nullptr);
  const int columnas = r2->dem->Num_Columnas, filas = r2->dem->Num_Filas;
  // 400 m over 20 m cells is 20 cells a side. A few more or fewer are accepted because the corners
  // pass through degrees, and a UTM rectangle is not exactly a rectangle in longitude and
  // latitude.
  EXPECT_GE(columnas, 19);
  EXPECT_LE(columnas, 22);
  EXPECT_GE(filas, 19);
  EXPECT_LE(filas, 22);
  // The copy in the document holds the cells as cut, hole included.
  TRelieve* copia = nullptr;
  // Before the script r was the only relief, so whichever one differs from it must be the copy.
  for (int i = 0; i < visor.Relieves.Num_Relieves(); ++i)
    if (visor.Relieves.Existe_Relieve(i) && &visor.Relieves.Relieve(i) != r) copia = &visor.Relieves.Relieve(i);
  ASSERT_NE(copia, nullptr);
  ASSERT_NE(copia->dem, nullptr);
  EXPECT_EQ(copia->dem->Num_Columnas, columnas);
  EXPECT_EQ(copia->dem->Num_Filas, filas);
  int huecos_copia = 0;
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c) huecos_copia += copia->dem->Altura_Celda(c, f, 0) < -1000;
  // The full 3 x 3 hole is still there, so repairing r2 did not touch the copy. The limit of -1000
  // separates -9999 from the 500 m around it.
  EXPECT_EQ(huecos_copia, 9);
  // The saved grid, read back: same size, no hole, every cell 500 m.
  Tdem leido(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(leido.Lee2(hdr.c_str(), error, true, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Columnas, columnas);
  EXPECT_EQ(leido.Num_Filas, filas);
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c) ASSERT_EQ(leido.Altura_Celda(c, f, 0), 500) << c << "," << f;
  // Contours of the relief go into the vector map.
  ASSERT_EQ(Corre("r.ExportCotours(vm, 100); n = vm.PolygonCount();"), "ok");
  // 10 E 10 N lies far outside the relief, which is near 2 E 41 N, so there is nothing to cut.
  EXPECT_EQ(Corre("r2 = r.CreateSubDem(10, 10, 10.001, 10.001);"), "Error in CreateSubDem");
}

TEST_F(Metodos, VectorLayersAreAddedOnceByTheirId) {
  ASSERT_EQ(Corre("vm.CreateVectorLayer(77, \"caminos\"); vm.CreateVectorLayer(77, \"otra\");"), "ok");
  TCapaPolilineas* capa = vectorial->Polilineas.Capas.Busca_Capa(77);
  ASSERT_NE(capa, nullptr);
  // The second call with id 77 succeeds but adds nothing and does not rename the layer: the first
  // name stays. The loop below counts the matches to rule out a hidden duplicate.
  EXPECT_EQ(capa->Nombre_Capa.A_AnsiString(), "caminos");
  int n = 0;
  for (int i = 0; i < vectorial->Polilineas.Capas.Num_Capas(); ++i) n += vectorial->Polilineas.Capas.Capa(i).Id == 77;
  EXPECT_EQ(n, 1);
}

TEST_F(Metodos, AStreetAndKilometreOfAZoneMapBecomeACoordinate) {
  // A map without places (raster only, or an editable vector map) finds nothing.
  for (const char* script : {"c = m.GeoCode_To_Coord(\"street=N-II\");", "c = vm.GeoCode_To_Coord(\"street=N-II\");"})
    EXPECT_EQ(Corre(script), "GeoCode Not found!") << script;
  EXPECT_EQ(Corre("c = vm.GeoCode_To_Coord();"), "Too few parametes in call to 'GeoCode_To_Coord' ");
  // A zone map with the road N-II running north from 2.03 E 41 N.
  test::Temp_Dir d;
  const std::string f = d.File("zona.zna");
  test::Write_File(f, zona_prueba::Fichero(zona_prueba::Tres_Capas()));
  auto* z = new TMapa(nullptr);
  auto* zona = new TZonaMapa(z);
  z->Mapa_Vectorial = zona;
  DString error;
  ASSERT_TRUE(zona->Lee_Zona(f.c_str(), error, nullptr)) << error.Texto();
  // Scripts reach only the document's maps.
  ASSERT_TRUE(z->Calibra_Rectangulo(TRectCoord(TPuntoCoord(2.0, 41.0), TPuntoCoord(2.05, 41.04)), 100, 100,
                                    dc.Get_Proyeccion()));
  z->Fichero.Asigna(d.File("zona.imp").c_str());
  z->Virtual = false;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(z, error)) << error.Texto();
  // SetUp binds only its own elements, so this map needs a script variable of its own.
  s.Asigna_Variable(DString("z"), z, false);
  ASSERT_EQ(Corre("c = z.GeoCode_To_Coord(\"street=N-II;pk=1\"); x = c.lon; y = c.lat;"), "ok");
  EXPECT_NEAR(std::stod(Valor("x")), 2.03, 1e-6);
  // One degree of latitude is about 111 km, so a kilometre is about 0.009 degrees; the tolerance
  // of 0.002 allows roughly 220 m.
  EXPECT_NEAR(std::stod(Valor("y")), 41.0 + 0.009, 0.002);  // a kilometre up the road
  // Names match with their case.
  EXPECT_EQ(Corre("c = z.GeoCode_To_Coord(\"street=n-ii\");"), "GeoCode Not found!");
}

// Under another datum the coordinate parts convert on every access: a written
// latitude leaves the longitude as it was, and the waypoint stores what the
// coordinate's own conversion from degrees gives.
TEST_F(Metodos, CoordinatePartsKeepTheOtherAxisUnderAnotherDatum) {
  int ed50 = -1;
  for (int i = 0; i < Lista_Datums.Num_Datums(); ++i)
    if (Lista_Datums.Nombre_Datum(i).A_AnsiString() == "European 1950") ed50 = i;
  // Fails both when the name is missing, which leaves -1, and when it sits at index 0, the datum
  // selected again at the end; the test needs one that differs.
  ASSERT_GT(ed50, 0);
  config->Datum.Set_Valor(ed50);
  // Latitude is written twice after the longitude. If a write recomputed the longitude with an
  // error, it would show up in lo.
  ASSERT_EQ(Corre("b = w.Elem(0); b.Coord.lon = 2.25; b.Coord.lat = 41; b.Coord.lat = 41.5; "
                  "lo = b.Coord.lon; la = b.Coord.lat;"),
            "ok");
  EXPECT_NEAR(std::stod(Valor("lo")), 2.25, 1e-9);
  EXPECT_NEAR(std::stod(Valor("la")), 41.5, 1e-9);
  TPuntoCoord esperado;
  // Built while the other datum is still selected, under the same setting the script ran with.
  esperado.Asigna_Grados(TPuntoGrados(2.25, 41.5));
  const TBalizas& lista = *w;
  EXPECT_NEAR(lista.Baliza(0).Coord.Longitud, esperado.Longitud, 1e-9);
  EXPECT_NEAR(lista.Baliza(0).Coord.Latitud, esperado.Latitud, 1e-9);
  config->Datum.Set_Valor(0);
}

// The program's vector maps installed: a sub-map of the vector map over the
// first polyline's start holds the piece inside, and is no part of the
// document.
TEST_F(Metodos, ASubMapOfTheVectorMapHoldsThePiecesInside) {
  Instala_Mapas_Vectoriales_Editables();
  Instala_Servicios_Vectoriales();
  vm->Fichero_Vectorial.Asigna(dir.File("vm.mpv").c_str());
  TPuntoGrados a, b;
  En_Metros(-20, -20).A_Grados(a);
  En_Metros(70, 20).A_Grados(b);
  char guion[256];
  std::snprintf(guion, sizeof guion, "m2 = vm.CreateSubMap(%.10f, %.10f, %.10f, %.10f); n = m2.PolygonCount();",
                a.x, a.y, b.x, b.y);
  ASSERT_EQ(Corre(guion), "ok");
  // The window reaches only 20 m along the second axis, so the second polyline, at 50 m, stays out
  // and one piece is left.
  EXPECT_EQ(Valor("n"), "1");
  auto* m2 = dynamic_cast<TMapa*>(s.Valor_Variable(DString("m2")));
  ASSERT_NE(m2, nullptr);
  EXPECT_FALSE(visor.Contiene_Elemento(m2));
  // The polyline of the new map is a part of it.
  ASSERT_EQ(Corre("p = m2.Polygon(0); c = p.Count(); m2.Clear(); d = p.Count();"), "Object no longer exists");
  // Cut at the border: the points at 0 and 50 m and the crossing at 70 m.
  EXPECT_EQ(Valor("c"), "3");
  // Both installations live outside the fixture, so they are undone here; otherwise the tests that
  // run later in the same process would find them in place.
  Pon_Servicios_Vectoriales({});
  Pon_Creador_Mapa_Vectorial(nullptr);
}

}  // namespace
