// The document's sets of waypoint lists, routes and tracks: what a drop
// becomes, who owns what afterwards, the look-ups and the summed fields.
// Ownership faults show as sanitizer reports (double deletes, leaks).
#include <gtest/gtest.h>

#include <string>

#include "Campos.h"
#include "Campos_util.h"
#include "Cjtos_elementos.h"
#include "Contenedor.h"
#include "Polilineas.h"
#include "Vector_comandas.h"

namespace {

// Fixture for the set tests, with helpers that build small lists, waypoints and tracks. The
// track-to-route converter is installed through a namespace function rather than on a set, so it
// outlives any single set; it is cleared before and after each test so that none inherits
// another's.
class Cjtos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    vec_rutas::Pon_Conversor_Track_Ruta(nullptr);
  }
  void TearDown() override {
    // A test may install a lambda that holds references to its own locals. Left in place after the
    // test body ends, those references would dangle.
    vec_rutas::Pon_Conversor_Track_Ruta(nullptr);
    Entorno::TearDown();
  }
  // The new waypoint belongs to the list it is inserted in; the returned pointer is only for
  // looking at it and must not be deleted.
  static TBaliza* Wpt(TBalizas& l, const char* nombre, double lon = 2.0, double lat = 41.0) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(lon, lat, 0);
    l.Inserta_Baliza(b, -1, false);
    return b;
  }
  // Returns a list without a parent. The caller owns it until a set takes it, and must delete it
  // if the set refuses.
  static TBalizas* Lista(const char* fichero, int balizas) {
    auto* l = new TBalizas(nullptr);
    l->Fichero.Asigna(fichero);
    for (int i = 0; i < balizas; ++i) Wpt(*l, "w");
    return l;
  }
  // The points lie 0.001 degrees of latitude apart, about 111 m, all at altitude 100, so the track
  // has length but no climb. The totals are computed last, once the points are in; a test that
  // edits points afterwards has to recalculate.
  static TVolGPS* Track(int puntos, const char* fichero = "t.trk") {
    auto* t = new TVolGPS(nullptr);
    t->Fichero.Asigna(fichero);
    for (int i = 0; i < puntos; ++i) t->Puntos.Nuevo_Elem().Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 100);
    t->Recalculate(false);
    return t;
  }
};

// A photo and a photo folder as the photo layer hands them over; the folder
// counts its deletions so that a lost or doubled delete shows.
struct FotoPrueba : TElementoGPS {
  FotoPrueba(const char* fichero, bool con_posicion) : TElementoGPS(TIPO_ELEM_FOTO, nullptr) {
    Fichero.Asigna(fichero);
    if (con_posicion) pos = TPuntoCoord(1.5, 42.5, 900);
  }
  // Points into the photo itself, so the result is valid only while the photo lives. A photo built
  // without a position keeps the default coordinate, which counts as not valid and gives null.
  TPuntoCoord* Coordenada() override { return pos.Es_Valida() ? &pos : nullptr; }
  TPuntoCoord pos;
};

struct CarpetaPrueba : TElementoGPS {
  // Static, so it can still be read after the folder has been deleted. It is not reset between
  // tests, so compare it with a value taken beforehand.
  static inline int borradas = 0;
  CarpetaPrueba() : TElementoGPS(TIPO_ELEM_FOTOS, nullptr) { Fichero.Asigna("/home/u/Pyrenees 2024"); }
  ~CarpetaPrueba() override { ++borradas; }
  // Lends the photos: the folder keeps owning them, and the receiving vector must not delete them.
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override {
    for (TElementoGPS* f : fotos) lista.Inserta(f, -1);
  }
  // The last argument makes this vector the owner, so the photos go when the folder is deleted.
  VectorP<TElementoGPS> fotos{4, 4, true};
};

TEST_F(Cjtos, NewSetsAreEmptyRootNodes) {
  TVecBalizas b;
  TVecRutas r;
  TVecVuelos v;
  struct Caso {
    TElementoGPS* set;
    int tipo, icono, hijos;
    const char* fichero;
  } casos[] = {
      {&b, TIPO_ELEM_VEC_BALIZAS, 4, TIPO_ELEM_BALIZAS, "Balizas"},
      {&r, TIPO_ELEM_VEC_RUTAS, 5, TIPO_ELEM_RUTA, "Rutas"},
      {&v, TIPO_ELEM_VEC_VUELOS, 3, TIPO_ELEM_VUELO, "Tracks"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(c.set->Tipo, c.tipo);
    EXPECT_EQ(c.set->Padre(), nullptr);
    EXPECT_STREQ(c.set->Fichero.Texto(), c.fichero);
    // Both outputs start with values that would fail the checks below, so Icono has to write the
    // number and also clear the file name.
    int icono = -1;
    DString f("x");
    c.set->Icono(icono, f);
    EXPECT_EQ(icono, c.icono);
    EXPECT_TRUE(f.Es_Vacia());
    EXPECT_EQ(c.set->Tipo_Hijos(), c.hijos);
    EXPECT_EQ(c.set->Comandas_Portapapeles(), PORTAPAPELES_PEGA);
    EXPECT_EQ(c.set->Num_Hijos(), 0);
  }
  // Has to be checked before the first track goes in, since the set offers the visibility box only
  // once it holds one.
  EXPECT_FALSE(v.Tiene_Casilla_Visible());
  v.Anyade_Track(Track(2), -1);
  EXPECT_TRUE(v.Tiene_Casilla_Visible());

  TVectorComandas m;
  ASSERT_TRUE(v.Crea_Menu_Contextual(m, 0));
  ASSERT_EQ(m.Num_Elems(), 6);
  EXPECT_EQ(m.Elem(0).Id, 701);
  EXPECT_EQ(m.Elem(5).Id, 151);
}

TEST_F(Cjtos, FirstRealListReplacesOnlyTheEmptyUnnamedPlaceholder) {
  struct Caso {
    const char* fichero;
    int balizas;
    int listas_despues;
  } casos[] = {
      {"", 0, 1},          // the placeholder of a new document
      {"mine.wpt", 0, 2},  // named: stays
      {"", 1, 2},          // holds a waypoint: stays
  };
  for (const Caso& c : casos) {
    TVecBalizas set;
    // Put in directly, as the document makes it: a drop would name it.
    set.Listas.Inserta(Lista(c.fichero, c.balizas), -1);
    auto* nueva = Lista("", 2);
    ASSERT_EQ(set.Anyade_Elemento(nueva, 0), 1);
    ASSERT_EQ(set.Num_Elems(), c.listas_despues) << c.fichero << c.balizas;
    // The last position tells the cases apart: the new list is at index 0 when it took the
    // placeholder's place, and at index 1 when the old list stayed.
    EXPECT_EQ(&set.Elem(c.listas_despues - 1), nueva);
    EXPECT_EQ(nueva->Padre(), &set);
    EXPECT_FALSE(nueva->Fichero.Es_Vacio());  // a list without a name gets one
  }
}

TEST_F(Cjtos, WaypointDropsGoToTheSingleList) {
  TVecBalizas set;
  EXPECT_TRUE(set.Acepta_Elemento(nullptr, true) == false);
  // On the stack because it is only asked about. Handing it to the set would pass ownership of an
  // object that cannot be deleted.
  TBaliza suelta(nullptr);
  EXPECT_TRUE(set.Acepta_Elemento(&suelta, false));

  // On an empty set a list is made for it, marked modified.
  auto* b = new TBaliza(nullptr);
  b->Coord = TPuntoCoord(2, 41, 0);
  ASSERT_EQ(set.Anyade_Elemento(b, 0), 1);
  ASSERT_EQ(set.Num_Elems(), 1);
  EXPECT_EQ(set.Elem(0).Num_Balizas(), 1);
  EXPECT_EQ(&set.Elem(0).Elem(0), b);
  EXPECT_TRUE(set.Elem(0).Esta_Modificado());
  EXPECT_EQ(set.Num_Hijos(), 1);  // the new list was named by its mark

  // With two lists the caller has to choose: refused, still the caller's.
  set.Anyade_Elemento(Lista("other.wpt", 0), 0);
  auto* c = new TBaliza(nullptr);
  EXPECT_FALSE(set.Acepta_Elemento(c, false));
  // A return of 0 means nothing was taken, so the waypoint must be deleted here; after a 1 the
  // same delete would be a double one.
  EXPECT_EQ(set.Anyade_Elemento(c, 0), 0);
  delete c;

  // A track point the list refuses leaves no empty list behind.
  TVecBalizas vacio;
  auto* p = new TPuntVol(nullptr);
  EXPECT_EQ(vacio.Anyade_Elemento(p, 0), 0);
  EXPECT_EQ(vacio.Num_Elems(), 0);
  delete p;
  // A track point carrying a symbol becomes a waypoint (the point is consumed).
  auto* q = new TPuntVol(nullptr);
  q->Coord = TPuntoCoord(3, 42, 0);
  // The container hangs from the point, and the point is not deleted in this test: the successful
  // drop has to dispose of both.
  q->Adjuntos = new TContenedor(q);
  q->Adjuntos->Anyade_Fichero("flag.bmp", "Summit", ADJUNTO_SIMBOLO);
  ASSERT_EQ(vacio.Anyade_Elemento(q, 0), 1);
  // The waypoint's name comes from the attachment's text, not from its file name, flag.bmp.
  EXPECT_EQ(vacio.Elem(0).Baliza(0).Nombre_Baliza, "Summit");
}

TEST_F(Cjtos, PhotoFolderBecomesAListOfItsGeotaggedPhotos) {
  TVecBalizas set;
  set.Listas.Inserta(Lista("", 0), -1);  // the placeholder
  auto* carpeta = new CarpetaPrueba;
  carpeta->fotos.Inserta(new FotoPrueba("/home/u/Pyrenees 2024/a.jpg", false), -1);
  carpeta->fotos.Inserta(new FotoPrueba("/home/u/Pyrenees 2024/b.jpg", true), -1);
  carpeta->fotos.Inserta(new FotoPrueba("/home/u/Pyrenees 2024/c.jpg", false), -1);
  // The same folder is refused or accepted depending only on the second argument, which is true
  // when the element is actually being dropped.
  EXPECT_FALSE(set.Acepta_Elemento(carpeta, false));
  EXPECT_TRUE(set.Acepta_Elemento(carpeta, true));
  const int antes = CarpetaPrueba::borradas;
  ASSERT_EQ(set.Anyade_Elemento(carpeta, 0), 1);
  EXPECT_EQ(CarpetaPrueba::borradas, antes + 1);  // the folder element is gone
  ASSERT_EQ(set.Num_Elems(), 1);                  // and the placeholder with it
  TBalizas& l = set.Elem(0);
  // The list is named after the last part of the folder's path, /home/u/Pyrenees 2024.
  EXPECT_STREQ(l.Fichero.Texto(), "Pyrenees 2024");
  // Of the three photos only b.jpg has a position, so one waypoint results and the other two are
  // passed over.
  ASSERT_EQ(l.Num_Balizas(), 1);
  EXPECT_DOUBLE_EQ(l.Baliza(0).Coord.Latitud, 42.5);
  EXPECT_TRUE(l.Esta_Modificado());

  // Without a geotagged photo nothing changes and the reason is given.
  auto* sin = new CarpetaPrueba;
  sin->fotos.Inserta(new FotoPrueba("x.jpg", false), -1);
  EXPECT_EQ(set.Anyade_Elemento(sin, 0), 0);
  EXPECT_EQ(set.Ultimo_Error, "There are no coordinates in this photos");
  EXPECT_EQ(set.Num_Elems(), 1);
  // The failed drop left the folder with the caller, unlike the successful one above, which
  // deleted it.
  delete sin;
}

TEST_F(Cjtos, ChildCountsAndMovingLists) {
  struct Caso {
    std::initializer_list<const char*> ficheros;
    int hijos;
  } casos[] = {{{}, 0}, {{""}, 0}, {{"a.wpt"}, 1}, {{"a", "b", "c", "d", "e"}, 1}};
  // For waypoint lists Num_Hijos is not a count: no list or one unnamed list gives 0, one named
  // list gives 1, and five lists still give 1. Do not use it as a loop bound; Num_Elems gives the
  // real number.
  for (const Caso& c : casos) {
    TVecBalizas set;
    for (const char* f : c.ficheros) {
      auto* l = Lista("x", 1);  // put in directly: a drop would name an unnamed list
      l->Fichero.Asigna(f);
      set.Listas.Inserta(l, -1);
      // Inserting straight into Listas bypasses Anyade_Elemento, which would have set the parent,
      // so it is set by hand.
      l->Asigna_Padre(&set);
    }
    EXPECT_EQ(set.Num_Hijos(), c.hijos) << c.ficheros.size();
  }

  TVecBalizas set;
  TBalizas* l[3];
  for (auto& x : l) {
    x = Lista("l.wpt", 1);
    set.Anyade_Elemento(x, 0);
  }
  EXPECT_FALSE(set.Mueve_Hijo(l[0], -1));  // nothing before the first
  EXPECT_FALSE(set.Mueve_Hijo(l[1], 0));
  TBalizas ajena(nullptr);
  EXPECT_FALSE(set.Mueve_Hijo(&ajena, 1));
  // Only the sign of the step counts. From l0, l1, l2, a step of -3 gives l1, l0, l2, and the
  // later step of 5 gives l0, l1, l2 again. A step of 0, a list that is not a member, or a move
  // past either end returns false.
  EXPECT_TRUE(set.Mueve_Hijo(l[1], -3));  // one place only
  EXPECT_EQ(&set.Elem(0), l[1]);
  EXPECT_EQ(&set.Elem(1), l[0]);
  EXPECT_TRUE(set.Mueve_Hijo(l[1], 5));
  EXPECT_EQ(&set.Elem(1), l[1]);
  EXPECT_FALSE(set.Mueve_Hijo(l[2], 1));

  // Created as a non-owning vector because the set keeps its lists; an owning one would delete
  // them a second time.
  VectorP<TElementoGPS> hijos(4, 4, false);
  set.Lista_Hijos(hijos);
  ASSERT_EQ(hijos.Num_Elems(), 3);
  EXPECT_EQ(&hijos.Elem(2), l[2]);

  // Taken out without deleting: the caller owns it again.
  EXPECT_TRUE(set.Quita_Elemento(l[2]));
  // The list is no longer a member, so a second removal reports false. The object itself is still
  // alive until the delete below.
  EXPECT_FALSE(set.Quita_Elemento(l[2]));
  EXPECT_EQ(set.Num_Elems(), 2);
  delete l[2];
}

TEST_F(Cjtos, LookupsAndBadIndexes) {
  TVecBalizas b;
  b.Anyade_Elemento(Lista("/d/One.wpt", 0), 0);
  b.Anyade_Elemento(Lista("/d/two.WPT", 0), 0);
  // The look-up ignores case but compares the whole path, so the bare file name on the next line
  // is not found.
  EXPECT_EQ(b.Busca_Fichero("/D/TWO.wpt"), 1);
  EXPECT_EQ(b.Busca_Fichero("two.wpt"), -1);
  TVecVuelos v;
  v.Anyade_Track(Track(1, "/x/A.igc"), -1);
  EXPECT_EQ(v.Anyade_Track(Track(1, "/x/b.igc"), 0), 0);  // inserted in front
  // A.igc went in first, but b.igc was then inserted at 0 and pushed it to index 1.
  EXPECT_EQ(v.Busca_Fichero("/X/a.IGC"), 1);
  EXPECT_EQ(v.Busca_Fichero(nullptr), -1);
  EXPECT_EQ(v.Track(1).Padre(), &v);

  struct Caso {
    int indice, codigo;
  } casos[] = {{2, 7}, {-1, 7}};
  for (const Caso& c : casos) {
    try {
      // The set holds two lists, so 2 is one past the end and -1 is below the start. The failure
      // after the call is needed because a call that did not throw would otherwise pass unnoticed.
      b.Elem(c.indice);
      ADD_FAILURE() << c.indice;
    } catch (const TXErrorVectoresDG& e) {
      EXPECT_EQ(e.Codigo, c.codigo);
    }
  }
  EXPECT_THROW(v.Anyade_Track(nullptr, -1), TXErrorVectoresDG);
  TVecRutas r;
  EXPECT_THROW(r.Anyade_Ruta(nullptr, -1), TXErrorVectoresDG);
}

TEST_F(Cjtos, MembersAreNeverTakenTwice) {
  TVecVuelos v;
  TVolGPS* t = Track(3);
  ASSERT_EQ(v.Anyade_Elemento(t, 0), 1);
  EXPECT_EQ(v.Anyade_Elemento(t, 0), 0);
  // This 0 is not a refusal. Anyade_Track returns a position, here that of the track already in
  // the set, while Anyade_Elemento returns how many elements it took, where 0 means none.
  EXPECT_EQ(v.Anyade_Track(t, -1), 0);
  EXPECT_EQ(v.Num_Tracks(), 1);
  TVecBalizas b;
  TBalizas* l = Lista("a.wpt", 1);
  ASSERT_EQ(b.Anyade_Elemento(l, 0), 1);
  EXPECT_EQ(b.Anyade_Elemento(l, 0), 0);
  EXPECT_EQ(b.Num_Elems(), 1);
  TVecRutas r;
  auto* ruta = new TRuta(nullptr);
  ASSERT_EQ(r.Anyade_Elemento(ruta, 0), 1);
  EXPECT_EQ(r.Anyade_Elemento(ruta, 0), 0);
  EXPECT_EQ(r.Num_Elems(), 1);
  // A set dropped on itself is refused too; otherwise it would end up owning itself.
  EXPECT_EQ(b.Anyade_Elemento(&b, 0), 0);
}

TEST_F(Cjtos, RouteFileWithThreeRoutesGivesThreeMembersInFileOrder) {
  VectorP<TRuta> leidas(4, 4, true);
  for (const char* n : {"first", "second", "third"}) {
    auto* r = new TRuta(nullptr);
    r->Fichero.Asigna(n);
    Wpt(*r, n);
    leidas.Inserta(r, -1);
  }
  auto* ruta = new TRuta(nullptr);
  DString error;
  ASSERT_TRUE(ruta->Toma_Rutas_Leidas(leidas, error)) << error.Texto();
  ASSERT_NE(ruta->Rutas_Pendientes, nullptr);

  TVecRutas set;
  set.Anyade_Ruta(new TRuta(nullptr), -1);
  // The set starts with one empty route. The read route goes in front of it at index 0, and its
  // pending routes are added at the end, giving first, the empty route, second, third. Unlike an
  // empty waypoint list, the empty route is not replaced.
  EXPECT_EQ(set.Anyade_Ruta(ruta, 0), 0);
  EXPECT_EQ(ruta->Rutas_Pendientes, nullptr);
  ASSERT_EQ(set.Num_Elems(), 4);
  EXPECT_EQ(&set.Ruta(0), ruta);
  EXPECT_EQ(set.Ruta(0).Baliza(0).Nombre_Baliza, "first");
  EXPECT_EQ(set.Ruta(2).Baliza(0).Nombre_Baliza, "second");
  EXPECT_EQ(set.Ruta(3).Baliza(0).Nombre_Baliza, "third");
  // The pending routes must get the set as parent as well, not just the one that was passed in.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(set.Ruta(i).Padre(), &set);
  EXPECT_EQ(set.Num_Hijos(), 4);
}

TEST_F(Cjtos, DropsOnTheRouteSet) {
  TVecRutas set;
  TBaliza w(nullptr);
  TVolGPS t(nullptr);
  EXPECT_TRUE(set.Acepta_Elemento(&w, false));
  EXPECT_FALSE(set.Acepta_Elemento(&t, false));
  EXPECT_TRUE(set.Acepta_Elemento(&t, true));

  // A waypoint on an empty set starts a route.
  auto* b = new TBaliza(nullptr);
  b->Coord = TPuntoCoord(2, 41, 0);
  ASSERT_EQ(set.Anyade_Elemento(b, 0), 1);
  ASSERT_EQ(set.Num_Elems(), 1);
  EXPECT_EQ(set.Ruta(0).Num_Balizas(), 1);
  EXPECT_TRUE(set.Ruta(0).Esta_Modificado());

  // A track becomes a new route through the installed conversion; the
  // track stays the caller's. Without a conversion it is refused.
  TVolGPS* track = Track(5);
  EXPECT_EQ(set.Anyade_Elemento(track, 0), 0);
  EXPECT_EQ(set.Num_Elems(), 1);
  int llamadas = 0;
  // Runs inside Anyade_Elemento, when the new route already has the set as its parent. The lambda
  // fills the route and returns true to have it kept; it captures locals by reference, so it must
  // not be called after this test.
  vec_rutas::Pon_Conversor_Track_Ruta([&](TVolGPS& tr, TRuta& ruta, int, int reduccion, TMonitorProc*) {
    ++llamadas;
    EXPECT_EQ(reduccion, 0);
    EXPECT_EQ(ruta.Padre(), &set);
    ruta.Anyade_Baliza(tr.Punto(0).Coord, "Start");
    ruta.Anyade_Baliza(tr.Punto(tr.Num_Puntos() - 1).Coord, "End");
    return true;
  });
  ASSERT_EQ(set.Anyade_Elemento(track, 0), 1);
  EXPECT_EQ(llamadas, 1);
  ASSERT_EQ(set.Num_Elems(), 2);
  EXPECT_EQ(set.Ruta(1).Num_Balizas(), 2);
  EXPECT_TRUE(set.Ruta(1).Esta_Modificado());
  delete track;

  // With two routes a waypoint is refused.
  auto* c = new TBaliza(nullptr);
  EXPECT_FALSE(set.Acepta_Elemento(c, true));
  EXPECT_EQ(set.Anyade_Elemento(c, 0), 0);
  delete c;
}

TEST_F(Cjtos, TrackSetSumsItsTracks) {
  TVecVuelos set;
  auto* a = Track(10);
  auto* b = Track(25);
  // Climbs of 10.4 m each: the sum is not rounded per track.
  a->Punto(9).Coord.Altitud = 110.4f;
  b->Punto(24).Coord.Altitud = 110.4f;
  for (TVolGPS* t : {a, b}) {
    for (int i = 0; i < t->Num_Puntos(); ++i) {
      t->Punto(i).Hora = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
      t->Punto(i).Hora.Suma(TDifTemps(i * 11.0));
    }
    // The helper already computed totals from the flat points, so the track is marked as pending
    // again for the new altitudes and times to be taken in.
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
    set.Anyade_Elemento(t, 0);
  }
  // Reads one summed field by its id and reports that id if the set does not supply it.
  auto numero = [&](int id) {
    TValCampo v;
    EXPECT_TRUE(set.Retorna_Val_Campo_Global(id, v, true, false)) << id;
    return v.Valor();
  };
  EXPECT_EQ(numero(1901), 2);
  EXPECT_EQ(numero(1902), 35);
  EXPECT_NEAR(numero(124), 2 * double(110.4f - 100.0f), 1e-4);
  EXPECT_EQ(numero(186), 0);
  EXPECT_DOUBLE_EQ(numero(153), a->Distancia_3D + b->Distancia_3D);
  // Guards the comparison above, which two tracks of zero length would also satisfy.
  EXPECT_GT(numero(153), 0);
  TValCampo v;
  EXPECT_FALSE(set.Retorna_Val_Campo_Global(101, v, true, false));
  TCampos campos;
  set.Retorna_Lista_Campos(campos);
  // Five ids are answered above but only four are listed, so a field can be readable without being
  // offered in the list.
  ASSERT_EQ(campos.Num_Elems(), 4);
  EXPECT_EQ(campos.Elem(1).Id, 1902);
}

TEST_F(Cjtos, DropsOnTheTrackSet) {
  TVecVuelos set;
  struct Caso {
    int tipo;
    bool soltando, acepta;
  } casos[] = {
      {TIPO_ELEM_RUTA, false, true},           {TIPO_ELEM_CAPA, false, false},
      {TIPO_ELEM_CAPA, true, true},            {TIPO_ELEM_CABECERA_VUELO, true, true},
      {TIPO_ELEM_TRAMO, true, !Es_Edicion_Vuelo()}, {TIPO_ELEM_VUELO, true, false},
      {TIPO_ELEM_BALIZA, true, false},
  };
  // A bare element with nothing but a type is enough, as acceptance depends on the type and the
  // dropping flag. Acceptance and adding are separate: the track type is refused here although
  // Anyade_Elemento takes a track, and a route is accepted but not added.
  for (const Caso& c : casos) {
    TElementoGPS e(c.tipo, nullptr);
    EXPECT_EQ(set.Acepta_Elemento(&e, c.soltando), c.acepta) << c.tipo;
  }
  // Accepted kinds other than tracks are converted by the caller first.
  auto* ruta = new TRuta(nullptr);
  EXPECT_EQ(set.Anyade_Elemento(ruta, 0), 0);
  delete ruta;
  TVolGPS* t = Track(2);
  ASSERT_EQ(set.Anyade_Elemento(t, 0), 1);
  EXPECT_EQ(t->Padre(), &set);

  // A polyline becomes a new track and is consumed.
  auto* linea = new TPolilineaCoords(nullptr);
  linea->Fichero.Asigna("/d/Ridge.plt");
  for (int i = 0; i < 3; ++i) linea->Anyade_Punto(TPuntoCoord(2.0 + i * 0.001, 41.0, 500));
  // The points are copied into a new track and the polyline is disposed of by the set, so there is
  // no delete for it here.
  ASSERT_EQ(set.Anyade_Elemento(linea, 0), 1);
  ASSERT_EQ(set.Num_Tracks(), 2);
  TVolGPS& nuevo = set.Track(1);
  EXPECT_EQ(nuevo.Padre(), &set);
  ASSERT_EQ(nuevo.Num_Puntos(), 3);
  EXPECT_DOUBLE_EQ(nuevo.Punto(2).Coord.Longitud, 2.002);
  EXPECT_STREQ(nuevo.Fichero.Texto(), "/d/Ridge.plt");
  EXPECT_TRUE(nuevo.Esta_Modificado());
  // Two steps of 0.001 degrees of longitude at latitude 41 come to roughly 168 m, so the limit of
  // 100 fails only if the distance was not computed.
  EXPECT_GT(nuevo.Distancia_Total(), 100);  // recalculated
}

TEST_F(Cjtos, MultipleWaypointFilesSwitch) {
  TVecBalizas set;
  TValCampo v;
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(1801, v, true, false));
  EXPECT_EQ(v.Valor(), 0);
  EXPECT_TRUE(set.Es_Campo_Editable(1801));
  // The value travels in the numeric argument; the text is left empty for this switch.
  set.Asigna_Val_Campo_Texto(1801, "", 1);
  EXPECT_TRUE(config->Multiples_WaypointFiles.Valor());
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(1801, v, true, false));
  EXPECT_EQ(v.Valor(), 1);
  // Written through to gps.ini at once.
  EXPECT_NE(test::Read_File(dir.File("gps.ini")).find("Multiples_WaypointFiles=1"), std::string::npos);
  EXPECT_FALSE(set.Retorna_Val_Campo_Global(1802, v, true, false));
}

}  // namespace
