// The viewer's document: real files loaded into it, its extent, membership,
// modified elements, active waypoint list, fields, context menu, and what
// lies under a pixel.
#include <cmath>
#include <memory>
#include <random>

#include "Idioma_gps.h"
#include "Gpx.h"
#include "Kml.h"
#include "Xml_qor.h"
#include "Polilineas.h"
#include "Cjto_polilineas.h"
#include "Vector_comandas.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

class Documento : public visor_test::Entorno {
 protected:
  // A view of 400 x 300 pixels at 10 m per pixel.
  Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};

  TBalizas* Lista(std::initializer_list<TPuntoCoord> puntos, const char* fichero = "") {
    auto* l = new TBalizas(nullptr, 0);
    l->Fichero.Asigna(fichero);
    for (const TPuntoCoord& c : puntos) {
      auto* b = new TBaliza(nullptr);
      b->Coord = c;
      l->Inserta_Baliza(b, -1, false);
    }
    return l;
  }
  TRuta* Ruta(std::initializer_list<TPuntoCoord> puntos) {
    auto* r = new TRuta(nullptr);
    for (const TPuntoCoord& c : puntos) r->Anyade_Baliza(c, nullptr);
    return r;
  }
};

TEST_F(Documento, RealTracksWaypointsAndRoutesFillTheDocument) {
  // A file of another program holding waypoints, a route and tracks, then a
  // device's track log, each element handed to the document as the reader
  // gives it.
  DString error;
  VectorP<TElementoGPS> leidos(10, 10, true);
  TEstadoXML estado;
  ASSERT_TRUE(Lee_Fichero_GPX_KML(estado, test::Fixture("gpx_desktop_editor.gpx").c_str(), leidos, error, nullptr))
      << error.Texto();
  auto* track = new TVolGPS(nullptr);
  ASSERT_TRUE(Lee_GPX(*track, test::Fixture("gpx_device_log.gpx").c_str(), error, nullptr)) << error.Texto();
  ASSERT_GT(track->Num_Puntos(), 0);
  EXPECT_TRUE(visor.Esta_Vacio_Documento());
  TBalizas* lista = nullptr;
  TRuta* ruta = nullptr;
  int tracks = 0;
  while (leidos.Num_Elems() > 0) {
    TElementoGPS* e = leidos.Quita_Elem(leidos.Primer_Indice());
    if (e->Tipo == TIPO_ELEM_BALIZAS) lista = dynamic_cast<TBalizas*>(e);
    if (e->Tipo == TIPO_ELEM_RUTA) ruta = dynamic_cast<TRuta*>(e);
    tracks += e->Tipo == TIPO_ELEM_VUELO;
    ASSERT_TRUE(visor.Anyade_Elemento_Cargado(e)) << int(e->Tipo);
  }
  ASSERT_TRUE(lista && ruta);
  ASSERT_EQ(lista->Num_Balizas(), 2);
  ASSERT_EQ(ruta->Num_Balizas(), 3);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), tracks);
  ASSERT_TRUE(visor.Anyade_Elemento_Cargado(track));
  EXPECT_FALSE(visor.Esta_Vacio_Documento());
  EXPECT_EQ(visor.Balizas.Num_Elems(), 1);  // the loaded list, no placeholder
  EXPECT_EQ(&visor.Balizas_Activas(), lista);

  // Membership and lookups by address.
  TBaliza* wpt = &lista->Elem(lista->Primer_Indice());
  TBaliza* rpt = &ruta->Elem(ruta->Primer_Indice() + 1);
  for (const TElementoGPS* e : {static_cast<const TElementoGPS*>(track), static_cast<const TElementoGPS*>(lista),
                                static_cast<const TElementoGPS*>(ruta), static_cast<const TElementoGPS*>(wpt),
                                static_cast<const TElementoGPS*>(rpt), static_cast<const TElementoGPS*>(&visor.Rutas)})
    EXPECT_TRUE(visor.Contiene_Elemento(e));
  TVolGPS fuera(nullptr);
  EXPECT_FALSE(visor.Contiene_Elemento(&fuera));
  EXPECT_EQ(visor.Busca_Track(track), track);
  EXPECT_EQ(visor.Busca_Baliza(rpt), rpt);
  EXPECT_EQ(visor.Busca_Ruta(ruta), ruta);
  EXPECT_EQ(visor.Busca_Track(&fuera), nullptr);

  // The extent holds every point of every set.
  TRectCoord r;
  visor.Anyade_Limites_Documento(r, true);
  ASSERT_TRUE(r.Valido);
  for (int i = track->Puntos.Primer_Indice(); i < track->Puntos.Primer_Indice() + track->Num_Puntos(); ++i)
    if (track->Existe_Punto(i)) {
      EXPECT_TRUE(r.Contiene(track->Punto(i).Coord));
    }
  EXPECT_TRUE(r.Contiene(wpt->Coord));
  EXPECT_TRUE(r.Contiene(rpt->Coord));

  // Only what changed is listed, in the document's order.
  VectorP<TElementoGPS> modificados(10, 10, false);
  visor.Lista_Modificados(modificados);
  EXPECT_EQ(modificados.Num_Elems(), 0);
  ruta->Marca_Modificado();
  track->Marca_Modificado();
  visor.Lista_Modificados(modificados);
  ASSERT_EQ(modificados.Num_Elems(), 2);
  EXPECT_EQ(&modificados.Elem(0), track);
  EXPECT_EQ(&modificados.Elem(1), ruta);

  // Under a pixel: the route's middle waypoint, then a point on its first leg.
  dc.Zoom_Escala_Centro(rpt->Coord, 1.0 / 2.0);
  TPointIG p = dc.Pixel_De(rpt->Coord);
  TPuntoCoord c;
  ASSERT_TRUE(dc.Pixel_a_Coord(p, c));
  double mejor = 0;
  EXPECT_EQ(visor.Baliza_En_Pixel(p, c, mejor, dc), rpt);
  EXPECT_LT(mejor, 2);
}

TEST_F(Documento, ExtentOfASinglePointGrowsAndAnEmptyFilterFallsBack) {
  auto* track = new TVolGPS(nullptr);
  auto& p = track->Puntos.Nuevo_Elem();
  p.Coord = En_Metros(0, 0);
  track->Se_Mueve = true;  // as a track that moved, later cut down to one point
  visor.Vuelos.Anyade_Track(track, -1);
  TRectCoord todo;
  visor.Anyade_Limites_Documento(todo, false);
  ASSERT_TRUE(todo.Valido);
  // 5000 m on every side, as the rectangle widens geographic corners.
  const double grados = 5000 * 1.5873015873015874e-7 * 180 / M_PI;
  EXPECT_NEAR(todo.Esquina2.Y() - todo.Esquina1.Y(), 2 * grados, 1e-9);
  EXPECT_NEAR(todo.Esquina2.X() - todo.Esquina1.X(), 2 * grados, 1e-9);
  // Two points 4 m apart are not enlarged.
  TPuntVol& q = track->Puntos.Nuevo_Elem();
  q.Coord = En_Metros(4, 0);
  TRectCoord ancho;
  visor.Anyade_Limites_Documento(ancho, false);
  EXPECT_NEAR(ancho.Ancho_Metros(), 4, 0.1);
  track->Puntos.Borra_Elem(track->Puntos.Primer_Indice() + 1);

  config_visor->Centrar_Tracks.Set_Valor(false);
  TRectCoord filtrado;
  visor.Anyade_Limites_Documento(filtrado, true);
  ASSERT_TRUE(filtrado.Valido);
  EXPECT_DOUBLE_EQ(filtrado.Ancho_Metros(), todo.Ancho_Metros());
}

TEST_F(Documento, ActiveListAndAddingLists) {
  TBalizas& a = visor.Balizas_Activas();
  EXPECT_EQ(visor.Balizas.Num_Elems(), 1);
  EXPECT_EQ(&visor.Balizas_Activas(), &a);

  // Multiple files off: the second list replaces the first.
  ASSERT_TRUE(visor.Anyade_Balizas(Lista({En_Metros(0, 0)}, "/d/Uno.wpt")));
  ASSERT_TRUE(visor.Anyade_Balizas(Lista({En_Metros(1, 0)}, "/d/dos.wpt")));
  ASSERT_EQ(visor.Balizas.Num_Elems(), 1);
  EXPECT_TRUE(visor.Balizas.Listas.Elem(visor.Balizas.Primer_Indice()).Fichero.Igual("/d/dos.wpt"));
  // Off, a list of the same name is not refused: the set was emptied first.
  ASSERT_TRUE(visor.Anyade_Balizas(Lista({En_Metros(1, 0)}, "/d/DOS.wpt")));

  config->Multiples_WaypointFiles.Set_Valor(true);
  ASSERT_TRUE(visor.Anyade_Balizas(Lista({En_Metros(2, 0)}, "/d/tres.wpt")));
  EXPECT_EQ(visor.Balizas.Num_Elems(), 2);
  std::unique_ptr<TBalizas> igual(Lista({En_Metros(3, 0)}, "/d/TRES.WPT"));
  EXPECT_FALSE(visor.Anyade_Balizas(igual.get()));
  EXPECT_EQ(visor.Balizas.Num_Elems(), 2);
}

TEST_F(Documento, ElementsByKind) {
  struct Caso {
    int tipo;
    int esperado;  // the element's type, -1 for none
  };
  const Caso casos[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, -1}, {6, 6}, {7, 7}, {8, 8}, {18, 18},
                        {20, -1}, {31, 31}, {33, 33}, {35, 35}, {36, 36}, {255, -1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    std::unique_ptr<TElementoGPS> e(TDatos_Senderix::Crea_Elemento(c.tipo, nullptr));
    EXPECT_EQ(e ? int(e->Tipo) : -1, c.esperado);
  }
}

TEST_F(Documento, DocumentFields) {
  TValCampo v;
  visor.Coord_Cursor = En_Metros(0, 0);
  EXPECT_TRUE(visor.Valor_Campo(23, v, 0));
  EXPECT_EQ(v.Valor_Asignado, 0);
  EXPECT_TRUE(v.Texto.Es_Vacia());
  ASSERT_TRUE(visor.Valor_Campo(1502, v, 0));
  EXPECT_STREQ(v.Texto.Texto(), "100%");
  ASSERT_TRUE(visor.Valor_Campo(80, v, 0));
  EXPECT_GT(v.Valor(), 0);
  EXPECT_NE(v.Texto.Busca_Texto(" Kb"), -1);
  TValCampo cursor;
  ASSERT_TRUE(visor.Valor_Campo(0, cursor, 0));
  EXPECT_FALSE(cursor.Texto.Es_Vacia());
}

TEST_F(Documento, PolylineEditorMenu) {
  TCjtoPolilineasCoords cjto(nullptr);
  auto* pol = new TPolilineaCoords(&cjto);
  pol->Tipo_Polilinea = POLIL_PUNTO;
  cjto.Polilineas.Inserta(pol);
  cjto.Pol_Editada = cjto.Polilineas.Primer_Indice();
  TVectorComandas c;
  visor.Llena_Menu_Contextual(c, true, &cjto);
  int n1607 = 0;
  for (int i = 0; i < c.Num_Elems(); ++i) n1607 += c.Elem(i).Id == 1607;
  EXPECT_EQ(n1607, 1);
  EXPECT_STREQ(c.Elem(c.Indice_Comanda(1607)).Nombre.Texto(), Idioma_Relieves.Texto(30));
  EXPECT_EQ(c.Indice_Comanda(1609), -1);
  EXPECT_EQ(c.Comanda_Defecto(), 1610);
  EXPECT_EQ(c.Elem(c.Num_Elems() - 2).Id, 10);
  EXPECT_EQ(c.Elem(c.Num_Elems() - 1).Id, 1601);

  TVectorComandas sin;
  visor.Llena_Menu_Contextual(sin, false);
  EXPECT_EQ(sin.Num_Elems(), 10);
  EXPECT_EQ(sin.Elem(0).Id, 1602);
  EXPECT_EQ(sin.Elem(9).Id, 1601);
}

TEST_F(Documento, WaypointUnderAPixel) {
  // 10 m per pixel: a waypoint 100 m east lies 10 pixels right of the centre.
  TBalizas* oculta = Lista({En_Metros(100, 0)}, "/d/oculta.wpt");
  oculta->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  ASSERT_TRUE(visor.Anyade_Balizas(oculta));
  const TPointIG centro = dc.Pixel_De(En_Metros(0, 0));
  TPuntoCoord c;
  ASSERT_TRUE(dc.Pixel_a_Coord(centro, c));
  double mejor = 0;
  EXPECT_EQ(visor.Baliza_En_Pixel(centro, c, mejor, dc), nullptr);

  TRuta* ruta = Ruta({En_Metros(100, 0), En_Metros(1000, 0)});
  visor.Rutas.Anyade_Ruta(ruta, -1);
  EXPECT_EQ(visor.Baliza_En_Pixel(centro, c, mejor, dc), nullptr);  // exactly 10 pixels: not a hit
  EXPECT_DOUBLE_EQ(mejor, 10);
  const TPointIG cerca(centro.x + 1, centro.y);
  ASSERT_TRUE(dc.Pixel_a_Coord(cerca, c));
  EXPECT_EQ(visor.Baliza_En_Pixel(cerca, c, mejor, dc), &ruta->Elem(ruta->Primer_Indice()));
  EXPECT_DOUBLE_EQ(mejor, 9);

  // A route waypoint within the tolerance wins over the leg it stands on.
  int r = -1, b = -1, tramo = -1;
  visor.Tramo_Ruta_En_Pixel(c, mejor, r, b, cerca, tramo, dc);
  EXPECT_EQ(r, visor.Rutas.Primer_Indice());
  EXPECT_EQ(b, ruta->Primer_Indice());
  EXPECT_EQ(tramo, -1);
  // Half way along the leg, 3 pixels (30 m) off it: the leg, in pixels.
  c = En_Metros(500, 30);
  const TPointIG lado = dc.Pixel_De(c);
  visor.Tramo_Ruta_En_Pixel(c, mejor, r, b, lado, tramo, dc);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(tramo, ruta->Primer_Indice());
  EXPECT_NEAR(mejor, 3, 0.2);
}

TEST_F(Documento, MapFramesUnderAPixel) {
  auto* mapa = new TChartIndex(nullptr);
  ASSERT_TRUE(mapa->Calibra_Rectangulo(TRectCoord(En_Metros(-500, -500), En_Metros(500, 500)), 1000, 1000, nullptr));
  mapa->Fichero.Asigna("/m/uno.map");
  visor.Indice_Mapas->Inserta_Mapa(mapa);
  // The frame is the calibrated picture's: its corners from the top left, clockwise.
  TPuntoCoord esquinas[4];
  ASSERT_TRUE(mapa->Esquinas(esquinas));
  const TPointIG si = dc.Pixel_De(esquinas[0]);
  double mejor = 0;
  int entrada = -1;
  visor.Marco_Mapa_En_Pixel(TPointIG(si.x - 3, si.y - 4), mejor, entrada, dc);
  EXPECT_EQ(entrada, 0);
  EXPECT_DOUBLE_EQ(mejor, 8);
  const TPointIG arriba = dc.Pixel_De(En_Metros(0, 500));
  visor.Marco_Mapa_En_Pixel(TPointIG((si.x + dc.Pixel_De(esquinas[1]).x) / 2, si.y), mejor, entrada, dc);
  EXPECT_DOUBLE_EQ(mejor, 0);
  (void)arriba;

  config_visor->Pintar_RecuadrosMapas.Set_Valor(false);
  visor.Marco_Mapa_En_Pixel(si, mejor, entrada, dc);
  EXPECT_EQ(entrada, -1);
  EXPECT_DOUBLE_EQ(mejor, -1.0);
  dc.Limpia();
  visor.Pinta_Marcos_Indice(dc);
  EXPECT_EQ(dc.Pintados(), 0);
  config_visor->Pintar_RecuadrosMapas.Set_Valor(true);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  visor.Pinta_Marcos_Indice(dc);
  EXPECT_GT(dc.Cuenta(TColorIG::Rojo()), 300);
  EXPECT_EQ(dc.Pixel(si), TColorIG::Rojo());
}

TEST_F(Documento, ReferenceMapOfARectangle) {
  struct Caso {
    const char* nombre;
    double lon1, lat1, lon2, lat2;
    int proyeccion;
  };
  const Caso casos[] = {
      {"mid latitudes", 1.0, 42.0, 1.1, 42.1, 2},
      {"arctic", 10.0, 79.0, 11.0, 80.5, 1},
      // A southern UTM northing carries the false northing: the tropics are not polar.
      {"southern tropics", 30.0, -10.0, 31.0, -9.0, 2},
      {"antarctic", 30.0, -81.0, 31.0, -80.0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TMapa m(nullptr);
    TRectCoord r(TPuntoCoord(c.lon1, c.lat1), TPuntoCoord(c.lon2, c.lat2));
    TProyeccion mercator;
    ASSERT_TRUE(mercator.Asigna_Tipo(2));
    ASSERT_TRUE(m.Calibra_Rectangulo(r, 1000, 1000, &mercator));
    EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), c.proyeccion);
    EXPECT_TRUE(m.Virtual);
    EXPECT_TRUE(m.Esta_Vacio());
  }
  // 10 km east-west by 5 km north-south keeps its proportions on 1000 x 1000.
  TMapa m(nullptr);
  // About 10 km by 5 km at the equator, where Mercator keeps degrees' proportions.
  TRectCoord r(TPuntoCoord(10.0, 0.001), TPuntoCoord(10.09, 0.046));
  ASSERT_TRUE(m.Calibra_Rectangulo(r, 1000, 1000, nullptr));
  EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), 2);
  EXPECT_EQ(m.Ancho, 1000);
  EXPECT_NEAR(m.Alto, 500, 1);
  EXPECT_NEAR(m.Metros_Pixel(), 10, 0.2);

  // The chart set: a real map would replace it; closing all leaves it empty.
  auto* ref = new TMapa(nullptr);
  ASSERT_TRUE(ref->Calibra_Rectangulo(r, 1000, 1000, nullptr));
  DString error;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(ref, error));
  EXPECT_TRUE(visor.Esta_Vacio_Documento());
  EXPECT_NEAR(visor.Charts.Resolucion_Actual(), 0.1, 0.002);
  TRectCoord extension;
  EXPECT_FALSE(visor.Charts.Anyade_Limites(extension));
  visor.Charts.Cierra_Todos();
  EXPECT_EQ(visor.Charts.Num_Mapas(), 1);
}

}  // namespace

namespace {

// The document's fast search finds the waypoint the list's own search does,
// ties (the first of equal distances) and waypoints without a position included.
TEST_F(Documento, NearestWaypointAsTheListFindsIt) {
  std::mt19937_64 r(11);
  std::uniform_real_distribution<double> u(-3000, 3000);
  TBalizas l(nullptr, 0);
  for (int i = 0; i < 3000; ++i) {
    auto* b = new TBaliza(nullptr);
    b->Coord = i % 7 == 3 ? TPuntoCoord() : En_Metros(std::round(u(r) / 50) * 50, std::round(u(r) / 50) * 50);
    l.Inserta_Baliza(b, -1, false);
  }
  for (int k = 0; k < 300; ++k) {
    const TPuntoCoord c = k % 3 == 0 ? l.Baliza(k).Coord : En_Metros(u(r) * 2, u(r) * 2);
    SCOPED_TRACE(k);
    EXPECT_EQ(Baliza_Mas_Cercana_Lista(l, c), l.Mas_Cercana(c));
  }
  TBalizas vacia(nullptr, 0);
  EXPECT_EQ(Baliza_Mas_Cercana_Lista(vacia, En_Metros(0, 0)), -1);
}

}  // namespace

namespace {

// Modified elements are saved in order; the first that cannot be saved stops
// the rest and its reason comes back.
TEST_F(Documento, SavingTheModifiedElements) {
  TBalizas* a = Lista({En_Metros(0, 0)}, dir.File("a.wpt").c_str());
  TBalizas* b = Lista({En_Metros(10, 0)}, (dir.Path() + "/no/such/folder/b.wpt").c_str());
  TBalizas* c = Lista({En_Metros(20, 0)}, dir.File("c.wpt").c_str());
  config->Multiples_WaypointFiles.Set_Valor(true);
  for (TBalizas* l : {a, b, c}) {
    ASSERT_TRUE(visor.Anyade_Balizas(l));
    l->Marca_Modificado();
  }
  VectorP<TElementoGPS> lista(10, 10, false);
  visor.Lista_Modificados(lista);
  ASSERT_EQ(lista.Num_Elems(), 3);
  DString error;
  EXPECT_FALSE(visor.Guarda_Lista(lista, error));
  EXPECT_FALSE(error.Es_Vacia());
  EXPECT_FALSE(test::Read_File(dir.File("a.wpt")).empty());
  EXPECT_TRUE(test::Read_File(dir.File("c.wpt")).empty());
}

}  // namespace
