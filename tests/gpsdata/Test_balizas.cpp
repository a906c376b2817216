/*
 * Checks the waypoint list, TBalizas: adding, finding, sorting, dropping, copying and exchanging
 * waypoints, and reading and writing them as XML. The waypoints are made on the heap with the list
 * as their parent, and the list owns them once they are inserted; a mark set on a waypoint travels
 * through that parent to the list. Most checks therefore look at two things, the order of the
 * names and who the parent is after an operation.
 */
#include <gtest/gtest.h>

#include <string>

#include "Balizas.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

namespace {

// Loads the language after the base has installed the configuration, and adds two helpers for
// building a list and for showing its order.
class Balizas : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
  }
  // Appends a waypoint at the end and returns it for further changes. The pointer is borrowed: the
  // list deletes the waypoint, so a caller must not, unless it has been taken out first.
  static TBaliza* Nueva(TBalizas& l, const char* nombre, double lon = 2.0, double lat = 41.0) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(lon, lat, 0);
    l.Inserta_Baliza(b, -1, false);
    return b;
  }
  // Joins the names in list order with a comma after each, so a waypoint without a name shows as a
  // bare comma: ",B,a,b," is four waypoints.
  static std::string Nombres(const TBalizas& l) {
    std::string s;
    for (int i = 0; i < l.Num_Balizas(); ++i) s += std::string(l.Baliza(i).Nombre_Baliza.Texto()) + ",";
    return s;
  }
};

// A geotagged photo as the photo folder hands it over.
struct Foto : TElementoGPS {
  explicit Foto(bool con_posicion) : TElementoGPS(TIPO_ELEM_FOTO, nullptr) {
    Fichero.Asigna("/fotos/IMG_0042.jpg");
    if (con_posicion) pos = TPuntoCoord(1.5, 42.5, 900);
  }
  // Null stands for a photo without a position; a default TPuntoCoord is not valid, so a photo
  // built with false ends up here.
  TPuntoCoord* Coordenada() override { return pos.Es_Valida() ? &pos : nullptr; }
  TPuntoCoord pos;
};

// The modified state depends on both the mark and the content: the flag alone does not make an
// empty list modified.
TEST_F(Balizas, NewListAndItsModifiedMark) {
  TBalizas l(nullptr);
  EXPECT_EQ(l.Tipo, TIPO_ELEM_BALIZAS);
  EXPECT_TRUE(l.Es_Visible());
  EXPECT_TRUE(l.Es_Nuevo());
  // An empty list is never modified, even with its bit set.
  l.Pon_Flag(FLAG_ELEM_MODIFICADO, true);
  EXPECT_FALSE(l.Esta_Modificado());
  Nueva(l, "a");
  EXPECT_TRUE(l.Esta_Modificado());
  l.Desmarca_Modificado();
  EXPECT_FALSE(l.Esta_Modificado());
  l.Elem(0).Marca_Modificado();  // a waypoint's mark reaches its list
  EXPECT_TRUE(l.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  EXPECT_FALSE(l.Fichero.Es_Vacio());  // a first mark names the list
  EXPECT_TRUE(l.Limites.Valido);

  TBalizas ruta(nullptr, 2);
  // The second argument is the kind of list. Kind 2 takes the mark without getting a file name;
  // with kind 1 the list has type 5, and waypoints constructed with it as parent get type 4.
  ruta.Marca_Modificado();
  EXPECT_TRUE(ruta.Fichero.Es_Vacio());  // route lists take no file name of their own
  TBalizas tipo5(nullptr, 1);
  EXPECT_EQ(tipo5.Tipo, 5);
  EXPECT_EQ(Nueva(tipo5, "x")->Tipo, 4);
}

// One running number serves the lists and the prefixes alike: after wpt n and n+1 come "th" with
// n+2, "wpt" with n+3 and the configured "P" with n+4.
TEST_F(Balizas, FreeNamesCountOnAcrossLists) {
  TBalizas a(nullptr), b(nullptr);
  auto* x = Nueva(a, "");
  a.Asigna_Nombre_Libre(*x, nullptr);
  ASSERT_EQ(x->Nombre_Baliza.Compara_N("wpt", 3), 0);
  // The start is read from the first name and not assumed, as tests run earlier in the same
  // process may already have moved the number on.
  const int n = int(DString(x->Nombre_Baliza.Texto() + 3).Entero());
  auto* y = Nueva(b, "");
  b.Asigna_Nombre_Libre(*y, nullptr);
  EXPECT_EQ(y->Nombre_Baliza, DString().Formatea("wpt%03d", n + 1));
  // A name already in the list, whatever its case, is skipped.
  Nueva(b, DString().Formatea("WPT%03d", n + 2).Texto());
  auto* z = Nueva(b, "");
  b.Asigna_Nombre_Libre(*z, "th");
  EXPECT_EQ(z->Nombre_Baliza, DString().Formatea("th%03d", n + 2));
  b.Asigna_Nombre_Libre(*z, nullptr);
  EXPECT_EQ(z->Nombre_Baliza, DString().Formatea("wpt%03d", n + 3));
  Usa("[Balizas]\nDefault_Wpt_Name=P\n");
  b.Asigna_Nombre_Libre(*z, nullptr);
  EXPECT_EQ(z->Nombre_Baliza, DString().Formatea("P%03d", n + 4));
}

// Busca_Nombre ignores case, while Contiene_Igual needs the same spelling.
TEST_F(Balizas, LookUps) {
  TBalizas l(nullptr);
  Nueva(l, "WPT001", 2.0, 41.0);
  Nueva(l, "near", 2.001, 41.0);
  auto* sin = Nueva(l, "nowhere");
  sin->Coord = TPuntoCoord();
  EXPECT_EQ(l.Busca_Nombre("wpt001"), 0);
  EXPECT_EQ(l.Busca_Nombre("none"), -1);
  TBaliza otra(nullptr);
  otra.Nombre_Baliza = "wpt001";
  EXPECT_FALSE(l.Contiene_Igual(otra));
  otra.Nombre_Baliza = "WPT001";
  EXPECT_TRUE(l.Contiene_Igual(otra));
  EXPECT_EQ(l.Indice_Baliza(sin), 2);
  // A waypoint without a position is near nothing.
  EXPECT_EQ(l.Mas_Cercana(TPuntoCoord(2.0012, 41.0)), 1);
  EXPECT_EQ(l.Mas_Cercana(TPuntoCoord(1.0, 41.0)), 0);
}

// The position lies about 250 m away, inside the default 400 m but outside 100 m. A radius below 1
// m counts as not set, so lowering the configured default to 100 m is enough to lose the waypoint.
TEST_F(Balizas, ProximityKeepsTheOrder) {
  TBalizas l(nullptr);
  Nueva(l, "far", 2.1, 41.0);
  auto* cerca = Nueva(l, "near", 2.0, 41.0);
  Nueva(l, "nowhere")->Coord = TPuntoCoord();
  cerca->Radio = 0.5f;  // below 1 m: the configured default (400 m) applies
  const TPuntoCoord p(2.003, 41.0);  // about 250 m east
  EXPECT_EQ(l.Baliza_Proxima(p), cerca);
  EXPECT_EQ(Nombres(l), "far,near,nowhere,");
  cerca->Radio = 100;
  EXPECT_EQ(l.Baliza_Proxima(p), nullptr);
  Usa("[Rutas]\nRadio_Default_Balizas_Ruta=100\n");
  cerca->Radio = 0;
  EXPECT_EQ(l.Baliza_Proxima(p), nullptr);

  TBalizas grande(nullptr);
  // These waypoints are well within their radius of 1000 m, yet a list of 201 yields none.
  for (int i = 0; i < 201; ++i) Nueva(grande, "w", 2.0, 41.0)->Radio = 1000;
  EXPECT_EQ(grande.Baliza_Proxima(p), nullptr);
}

// Names sort with capitals before small letters, so "B" comes before "a". Each sort starts from
// the order the previous one left, which is why B stays ahead of b when both have radius 5.
TEST_F(Balizas, Ordering) {
  TBalizas l(nullptr);
  Nueva(l, "b", 2.3, 41.0)->Radio = 5;
  Nueva(l, "", 2.1, 41.0)->Radio = 7;
  Nueva(l, "B", 2.2, 41.0)->Radio = 5;
  Nueva(l, "a", 2.0, 41.0)->Radio = 9;
  l.Ordena_Por_Nombre();
  EXPECT_EQ(Nombres(l), ",B,a,b,");
  l.Ordena_Por_Campo(1401, false);
  EXPECT_EQ(Nombres(l), "a,,B,b,");  // equal values keep their order
  l.Ordena_Por_Campo(1401, true);
  EXPECT_EQ(Nombres(l), "B,b,,a,");
  l.Ordena_Por_Distancia(TPuntoCoord(2.0, 41.0));
  EXPECT_EQ(Nombres(l), "a,,B,b,");
  // A tenth of a degree of longitude at 41 N is 11.13 km * cos 41, about 8.4 km. Sorting by
  // distance also leaves the distance in each waypoint.
  EXPECT_NEAR(l.Baliza(1).Distancia, 8400, 100);

  TBaliza u(nullptr);
  l.Une_Nombres(u);
  EXPECT_EQ(u.Nombre_Baliza, "a,,B,b");
  EXPECT_FLOAT_EQ(u.Radio, 9);

  // Moving a waypoint one place on; the last one cannot move on.
  EXPECT_TRUE(l.Mueve_Hijo(&l.Elem(0), 1));
  EXPECT_EQ(Nombres(l), ",a,B,b,");
  EXPECT_FALSE(l.Mueve_Hijo(&l.Elem(3), 1));
  EXPECT_EQ(Nombres(l), ",a,B,b,");
  // The offset counts places: from index 3 by -3 to index 0, and the others move down by one.
  EXPECT_TRUE(l.Mueve_Hijo(&l.Elem(3), -3));
  EXPECT_EQ(Nombres(l), "b,,a,B,");
}

// What becomes of a dropped object depends on its type. A loose waypoint is taken over as it is, a
// list and a usable track point are consumed, and a photo is only read. A result of 0 means
// nothing was added, and the object still belongs to the caller.
TEST_F(Balizas, Drops) {
  TBalizas l(nullptr);
  auto* suelta = new TBaliza(nullptr);
  suelta->Nombre_Baliza = "dropped";
  EXPECT_TRUE(l.Acepta_Elemento(suelta, false));
  EXPECT_EQ(l.Anyade_Elemento(suelta, 0), 1);
  EXPECT_EQ(&l.Elem(0), suelta);
  EXPECT_EQ(suelta->Padre(), &l);

  // A dropped list is copied and consumed (the sanitizer would catch a leak).
  auto* otra = new TBalizas(nullptr);
  Nueva(*otra, "c1");
  Nueva(*otra, "c2");
  EXPECT_EQ(l.Anyade_Elemento(otra, 0), 1);
  EXPECT_EQ(Nombres(l), "dropped,c1,c2,");

  // These photos live on the stack, so the list must not delete them; it builds a new waypoint
  // with the file as its attachment.
  Foto sin(false), con(true);
  EXPECT_FALSE(l.Acepta_Elemento(&con, false));
  EXPECT_TRUE(l.Acepta_Elemento(&con, true));
  EXPECT_EQ(l.Anyade_Elemento(&sin, 0), 0);
  EXPECT_EQ(l.Anyade_Elemento(&con, 0), 1);
  const TBaliza& f = l.Baliza(3);
  EXPECT_EQ(f.Nombre_Baliza, "IMG_0042");
  EXPECT_FLOAT_EQ(f.Coord.Altitud, 900);
  ASSERT_NE(f.Adjuntos, nullptr);
  EXPECT_STREQ(f.Adjuntos->Elem_Lectura(0).Fichero.Texto(), "/fotos/IMG_0042.jpg");

  // A track point carrying a symbol file becomes a waypoint and is consumed.
  auto* p = new TPuntVol(nullptr);
  p->Coord = TPuntoCoord(3, 40, 10);
  // Without a symbol the point is refused and stays alive, so it can be completed and dropped
  // again.
  EXPECT_EQ(l.Anyade_Elemento(p, 0), 0);
  p->Adjuntos = new TContenedor(p);
  p->Adjuntos->Anyade_Fichero("/s/Tent.bmp", "Camp", ADJUNTO_SIMBOLO);
  EXPECT_EQ(l.Anyade_Elemento(p, 0), 1);
  EXPECT_EQ(l.Baliza(4).Nombre_Baliza, "Camp");
  EXPECT_EQ(l.Baliza(4).Simbolo, "Tent");

  EXPECT_TRUE(l.Contiene_Elemento(&l.Elem(3).Adjuntos->Elem(0)));
  // Removing gives the waypoint back to the caller, who has to delete it.
  EXPECT_TRUE(l.Quita_Elemento(suelta));
  EXPECT_FALSE(l.Contiene_Elemento(suelta));
  delete suelta;
}

// A copy gets its own waypoints, with the copy as parent, and a file name starting with "Copy of
// ".
TEST_F(Balizas, BoundsCopiesAndExchange) {
  TBalizas l(nullptr);
  TRectCoord r;
  EXPECT_FALSE(l.Anyade_Limites(r));
  // Stored bounds of an empty list (read in bounds-only mode) still count.
  l.Limites.Asigna_Grados(1, 40, 2, 41);
  EXPECT_TRUE(l.Anyade_Limites(r));
  EXPECT_TRUE(r.Valido);

  l.Fichero.Asigna("/d/mine.wpt");
  Nueva(l, "a");
  TBalizas c(nullptr);
  EXPECT_FALSE(l.Copia_En(TIPO_ELEM_VUELO, &c));
  EXPECT_TRUE(l.Copia_En(TIPO_ELEM_BALIZAS, &c));
  EXPECT_STREQ(c.Fichero.Texto(), "/d/Copy of mine.wpt");
  ASSERT_EQ(c.Num_Balizas(), 1);
  EXPECT_NE(&c.Elem(0), &l.Elem(0));
  EXPECT_EQ(c.Elem(0).Padre(), &c);
  EXPECT_TRUE(c.Esta_Modificado());

  {
    TBalizas t(nullptr);
    Nueva(t, "t1");
    // The waypoints change lists, so their parent has to change too; otherwise marking one below
    // would reach the list t, which is gone by then.
    l.Intercambia_Balizas(t);
    EXPECT_EQ(Nombres(l), "t1,");
    EXPECT_EQ(l.Elem(0).Padre(), &l);
  }
  // The list that went away took its (exchanged) waypoints with it, and the
  // one that stayed is not tied to it.
  l.Elem(0).Marca_Modificado();
  EXPECT_TRUE(l.Esta_Modificado());
}

// Field 1802 gives the file name without its folder, 1803 the number of waypoints and 1804 the
// visibility. Field 701 belongs to a single waypoint, and the list refuses it.
TEST_F(Balizas, FieldsAndMenu) {
  TBalizas l(nullptr);
  l.Fichero.Asigna("/d/list.wpt");
  Nueva(l, "a");
  Nueva(l, "b");
  TValCampo v;
  EXPECT_TRUE(l.Retorna_Val_Campo_Global(1802, v, false, false));
  EXPECT_EQ(v.Texto, "list.wpt");
  EXPECT_TRUE(l.Retorna_Val_Campo_Global(1803, v, false, false));
  EXPECT_EQ(v.Valor(), 2);
  l.Asigna_Val_Campo_Texto(1804, "0", 0);
  EXPECT_FALSE(l.Es_Visible());
  EXPECT_TRUE(l.Retorna_Val_Campo_Global(1804, v, false, false));
  EXPECT_EQ(v.Valor(), 0);
  EXPECT_FALSE(l.Retorna_Val_Campo_Global(701, v, false, false));

  TVectorComandas m;
  ASSERT_TRUE(l.Crea_Menu_Contextual(m, 0));
  std::string ids;
  for (int i = 0; i < m.Num_Elems(); ++i) ids += std::to_string(m.Elem(i).Id) + ",";
  EXPECT_EQ(ids, "151,406,407,403,404,408,10,123,10,405,10,-1,10,-1,");
  // Entries 11 and 13 have the id -1 and hold submenus.
  EXPECT_EQ(m.Elem(11).Submenu->Num_Elems(), 2);
  EXPECT_EQ(m.Elem(13).Submenu->Elem(0).Id, 418);
}

// Goes through the document text and not just the element tree, so the "<", ">" and "&" in name
// and link have to survive being escaped and read again. The values fit the written precision: six
// decimals for positions and one for the altitude.
TEST_F(Balizas, GpxPointElementsRoundTrip) {
  TBalizas l(nullptr);
  auto* a = Nueva(l, "Cim <1>", 2.123456, 41.654321);
  a->Coord.Altitud = 812.5f;
  a->Descripcion = "summit";
  a->Simbolo = "Summit";
  a->Enlace = "http://x.org/c?a=1&b=2";
  Nueva(l, "b", -3.5, -20.25);
  TItemXML raiz("gpx");
  raiz.Pon_Atributo(false);
  DString error;
  ASSERT_TRUE(l.Escribe_Elementos_XML(raiz, "wpt", error));
  const std::string doc = TEstadoXML::Texto_Documento(raiz);

  TItemXML leida;
  TEstadoXML estado;
  ASSERT_TRUE(estado.Lee_Texto(doc, leida, error)) << error.Texto();
  TBalizas r(nullptr);
  ASSERT_TRUE(r.Lee_Elementos_XML(leida, "wpt", error));
  ASSERT_EQ(r.Num_Balizas(), 2);
  const TBaliza& b = r.Baliza(0);
  EXPECT_EQ(b.Nombre_Baliza, "Cim <1>");
  EXPECT_EQ(b.Descripcion, "summit");
  EXPECT_EQ(b.Simbolo, "Summit");
  EXPECT_EQ(b.Enlace, "http://x.org/c?a=1&b=2");
  EXPECT_NEAR(b.Coord.Longitud, 2.123456, 1e-9);
  EXPECT_NEAR(b.Coord.Latitud, 41.654321, 1e-9);
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 812.5f);
  EXPECT_EQ(b.Padre(), &r);
  EXPECT_NEAR(r.Baliza(1).Coord.Latitud, -20.25, 1e-9);
  EXPECT_TRUE(r.Limites.Valido);
  // Appended, not replaced.
  ASSERT_TRUE(r.Lee_Elementos_XML(leida, "wpt", error));
  EXPECT_EQ(r.Num_Balizas(), 4);
}

// KML coordinates come as longitude, latitude, altitude. P2 has just a longitude: it is left out,
// but the read still succeeds and keeps P1. The folder's name becomes the file name of the list.
TEST_F(Balizas, KmlPlacemarksAndIncompletePoints) {
  const char* kml =
      "<Folder><name>Peaks</name>"
      "<Placemark><name>P1</name><Point><coordinates>2.5,41.3,120</coordinates></Point></Placemark>"
      "<Placemark><name>P2</name><Point><coordinates>2.5</coordinates></Point></Placemark>"
      "</Folder>";
  TItemXML raiz;
  TEstadoXML estado;
  DString error;
  ASSERT_TRUE(estado.Lee_Texto(kml, raiz, error)) << error.Texto();
  TBalizas l(nullptr);
  ASSERT_TRUE(l.Lee_Elementos_XML(raiz, "Placemark", error));
  EXPECT_STREQ(l.Fichero.Texto(), "Peaks");
  ASSERT_EQ(l.Num_Balizas(), 1);
  EXPECT_EQ(l.Baliza(0).Nombre_Baliza, "P1");
  EXPECT_DOUBLE_EQ(l.Baliza(0).Coord.Longitud, 2.5);
  EXPECT_DOUBLE_EQ(l.Baliza(0).Coord.Latitud, 41.3);
  EXPECT_FLOAT_EQ(l.Baliza(0).Coord.Altitud, 120);

  TItemXML gpx;
  ASSERT_TRUE(estado.Lee_Texto("<gpx><wpt lat=\"41\"><name>half</name></wpt></gpx>", gpx, error));
  ASSERT_TRUE(l.Lee_Elementos_XML(gpx, "wpt", error));
  EXPECT_EQ(l.Num_Balizas(), 1);  // a wpt without lon is dropped
}

}  // namespace
