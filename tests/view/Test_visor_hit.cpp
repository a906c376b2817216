// What lies under a pixel of the map: the priority of the hit test
// (waypoints before tracks, route legs with their one's-complement index in
// route editing, the relief before its own map), the grid that finds the
// nearest track point as a plain scan would, the route point pick and the
// cursor field texts.
#include <fstream>
#include <random>

#include "Campos.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

class Visor_Hit : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
  void Cambio_Seleccion() override { ++cambios; }
  int cambios = 0;
};

class Hit : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Hit visor{&dc};

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), 1000, 1000,
                                      dc.Get_Proyeccion()));
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  TVolGPS* Track(std::initializer_list<std::pair<double, double>> puntos) {
    auto* t = new TVolGPS(&visor.Vuelos);
    for (auto [x, y] : puntos) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(x, y);
      t->Anyade_Punto(p, false, false);
    }
    t->Recalculate(true);
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
};

TEST_F(Hit, AWaypointOnATrackIsFoundBeforeTheTrack) {
  TVolGPS* t = Track({{-300, 0}, {0, 0}, {300, 0}});
  visor.Pinta_Tracks(dc, 1);
  const TPointIG p = dc.Pixel_De(En_Metros(0, 0));
  int indice = -5;
  EXPECT_EQ(visor.Busca_Objeto_Pantalla(p, indice), t);
  EXPECT_EQ(indice, 1);
  TBalizas& lista = visor.Balizas_Activas();
  auto* b = new TBaliza(nullptr);
  b->Coord = En_Metros(0, 0);
  lista.Inserta_Baliza(b, -1, true);
  indice = -5;
  EXPECT_EQ(visor.Busca_Objeto_Pantalla(p, indice), b);
  EXPECT_EQ(indice, -5);  // a waypoint sets no index
  EXPECT_GE(visor.Tiempo_Busqueda, 0.0);
}

TEST_F(Hit, RouteLegsAnswerTheirOnesComplement) {
  auto* r = new TRuta(&visor.Rutas);
  for (auto [x, y] : {std::pair{-600.0, 0.0}, {-300, 0}, {0, 0}, {0, 400}}) r->Anyade_Baliza(En_Metros(x, y), "P");
  visor.Rutas.Anyade_Ruta(r, -1);
  const TPointIG medio = dc.Pixel_De(En_Metros(0, 200));  // the middle of the third leg
  struct Caso {
    int modo;
    TPointIG pixel;
    int indice;
  };
  for (const Caso& k : {Caso{15, medio, -3}, Caso{0, medio, -3}, Caso{15, dc.Pixel_De(En_Metros(-300, 0)), 1},
                        Caso{0, dc.Pixel_De(En_Metros(-450, 0)), -1}}) {
    SCOPED_TRACE(testing::Message() << "mode " << k.modo << " at " << k.pixel.x << "," << k.pixel.y);
    visor.Modo_Edicion = k.modo;
    int indice = 99;
    EXPECT_EQ(visor.Busca_Objeto_Pantalla(k.pixel, indice), r);
    EXPECT_EQ(indice, k.indice);
  }
}

TEST_F(Hit, TheRoutePointPickTakesPointsWithinFivePixels) {
  auto* r = new TRuta(&visor.Rutas);
  for (double x : {-300.0, 0.0, 300.0}) r->Anyade_Baliza(En_Metros(x, 0), "P");
  visor.Rutas.Anyade_Ruta(r, -1);
  const TPointIG p = dc.Pixel_De(En_Metros(300, 0));
  EXPECT_FALSE(visor.Busca_Punto_Ruta(p));  // no route selected
  visor.Pon_Activo(r);
  EXPECT_FALSE(visor.Busca_Punto_Ruta(TPointIG(p.x + 4, p.y + 3)));  // 5 pixels away
  EXPECT_EQ(visor.cambios, 0);
  EXPECT_TRUE(visor.Busca_Punto_Ruta(TPointIG(p.x + 3, p.y + 3)));
  EXPECT_EQ(visor.Punto_Activo, r->Primer_Indice() + 2);
  EXPECT_EQ(visor.cambios, 1);
}

TEST_F(Hit, AReliefShownAsAMapAnswersTheRelief) {
  config->Dems_as_Maps.Set_Valor(true);
  // A flat SRTM tile round the view's place.
  const TPuntoCoord centro = En_Metros(0, 0);
  const std::string hgt = dir.File("N41E002.hgt");
  {
    std::ofstream f(hgt, std::ios::binary);
    const std::vector<char> ceros(2 * 1201 * 1201, 0);
    f.write(ceros.data(), std::streamsize(ceros.size()));
  }
  ASSERT_GE(centro.Latitud, 41.0);
  ASSERT_LT(centro.Latitud, 42.0);
  ASSERT_GE(centro.Longitud, 2.0);
  ASSERT_LT(centro.Longitud, 3.0);
  TElementoGPS* r = visor.Abre_Fichero_Tipo(hgt.c_str(), true, 0, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->Tipo, TIPO_ELEM_RELIEVE);
  dc.Zoom_Escala_Centro(centro, 1.0 / 10.0);
  int indice = 3;
  TElementoGPS* e = visor.Busca_Objeto_Pantalla(dc.Pixel_De(centro), indice);
  EXPECT_EQ(e, r);
}

// The grid answers what the plain scan answers, ties included, and follows
// points that moved without a paint.
TEST_F(Hit, TheGridFindsTheNearestPointAsAScanWould) {
  std::mt19937 azar(7);
  std::uniform_int_distribution<int> x(-100, 500), y(-100, 400);
  VectorP<TVolGPS>& v = visor.Vuelos.Vuelos;
  for (int k = 0; k < 4; ++k) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < 9000; ++i) {
      t->Puntos.Nuevo_Elem();
      TPosicionesPunto& p = t->Posiciones_Punto(i);
      // Clusters of equal positions make ties; a few lie far off screen.
      p.Pos_Pantalla[0] = i % 97 == 0 ? 5000 : x(azar) / 4 * 4;
      p.Pos_Pantalla[1] = y(azar) / 4 * 4;
    }
    visor.Vuelos.Anyade_Track(t, -1);
  }
  auto escaneo = [&](const TPointIG& q, int64_t& d, int& track, int& punto) {
    d = -1;
    for (int k = v.Primer_Indice(); k < v.Primer_Indice() + v.Num_Elems(); ++k) {
      if (!v.Existe(k) || !v.Elem(k).Es_Visible()) continue;
      for (int i = 0; i < v.Elem(k).Num_Puntos(); ++i) {
        const TPosicionesPunto& p = std::as_const(v.Elem(k)).Posiciones_Punto(i);
        const int64_t e = std::abs(q.x - p.Pos_Pantalla[0]) + std::abs(q.y - p.Pos_Pantalla[1]);
        if (d < 0 || e < d) {
          d = e;
          track = k;
          punto = i;
        }
      }
    }
  };
  auto compara = [&](const TPointIG& q) {
    SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
    int64_t d0;
    int t0 = -1, p0 = -1;
    escaneo(q, d0, t0, p0);
    double d = 0;
    int t = -1, p = -1;
    visor.Busca_Punto_Track_Cercano(q, d, t, p);
    if (d0 <= TVisor_Senderix_Comun::Distancia_Segmentos) {
      EXPECT_EQ(d, double(d0));
      EXPECT_EQ(t, t0);
      EXPECT_EQ(p, p0);
    }
  };
  for (int i = 0; i < 300; ++i) compara(TPointIG(x(azar), y(azar)));
  compara(TPointIG(5000, 200));  // off the view, near the far points
  EXPECT_EQ(visor.Rejilla_Pantalla.Construcciones(), 1);
  // A point moved without a paint: the sample check sees the first and the last.
  v.Elem(v.Primer_Indice()).Posiciones_Punto(0).Pos_Pantalla[0] = 123;
  v.Elem(v.Primer_Indice()).Posiciones_Punto(0).Pos_Pantalla[1] = 77;
  compara(TPointIG(123, 77));
  EXPECT_EQ(visor.Rejilla_Pantalla.Construcciones(), 2);
  // A hidden track leaves the grid.
  v.Elem(v.Primer_Indice()).Pon_Flag(FLAG_ELEM_VISIBLE, false);
  for (int i = 0; i < 50; ++i) compara(TPointIG(x(azar), y(azar)));
  // A paint makes it stale.
  ++visor.Generacion_Pantalla;
  compara(TPointIG(10, 10));
  EXPECT_EQ(visor.Rejilla_Pantalla.Construcciones(), 4);
}

// Zoomed into a long track most points lie off the view: they keep their
// own grid, and every pixel (in the view or beyond it, near them or far)
// still gets what a scan of all points answers, ties included.
TEST_F(Hit, PointsOffTheViewAreSearchedByTheirOwnGrid) {
  VectorP<TVolGPS> vuelos(4, 4, true);
  std::mt19937 azar(11);
  std::uniform_int_distribution<int> lejos(-400000, 400000), cerca(-150, 550);
  for (int k = 0; k < 3; ++k) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < 5000; ++i) {
      t->Puntos.Nuevo_Elem();
      TPosicionesPunto& p = t->Posiciones_Punto(i);
      // One point in 50 near the view; the rest spread over a screen of
      // 800,000 pixels, in clusters of equal positions.
      const bool en_vista = i % 50 == 0;
      p.Pos_Pantalla[0] = en_vista ? cerca(azar) : lejos(azar) / 64 * 64;
      p.Pos_Pantalla[1] = en_vista ? cerca(azar) : lejos(azar) / 64 * 64;
    }
    vuelos.Inserta(t);
  }
  TRejillaPantalla rejilla;
  const TRectIG vista(0, 0, 400, 300);
  auto compara = [&](const TPointIG& q) {
    SCOPED_TRACE(testing::Message() << q.x << "," << q.y);
    int64_t d0 = -1;
    int t0 = -1, p0 = -1;
    for (int k = vuelos.Primer_Indice(); k < vuelos.Primer_Indice() + vuelos.Num_Elems(); ++k)
      for (int i = 0; i < vuelos.Elem(k).Num_Puntos(); ++i) {
        const TPosicionesPunto& p = std::as_const(vuelos.Elem(k)).Posiciones_Punto(i);
        const int64_t e = std::abs(int64_t(q.x) - p.Pos_Pantalla[0]) + std::abs(int64_t(q.y) - p.Pos_Pantalla[1]);
        if (d0 < 0 || e < d0) {
          d0 = e;
          t0 = k;
          p0 = i;
        }
      }
    int64_t d = -1;
    int t = -1, p = -1;
    ASSERT_TRUE(rejilla.Busca(vuelos, vista, 1, q, d, t, p));
    EXPECT_EQ(d, d0);
    EXPECT_EQ(t, t0);
    EXPECT_EQ(p, p0);
  };
  std::uniform_int_distribution<int> en_vista(0, 400), muy_lejos(-500000, 500000);
  for (int i = 0; i < 200; ++i) compara(TPointIG(en_vista(azar), en_vista(azar) * 3 / 4));
  for (int i = 0; i < 200; ++i) compara(TPointIG(muy_lejos(azar), muy_lejos(azar)));
  // On a point far off, where equal positions of other tracks may tie.
  const TPosicionesPunto& lejano = vuelos.Elem(vuelos.Primer_Indice() + 2).Posiciones_Punto(7);
  compara(TPointIG(lejano.Pos_Pantalla[0], lejano.Pos_Pantalla[1]));
  EXPECT_EQ(rejilla.Construcciones(), 1);
  EXPECT_GT(rejilla.Puntos_Fuera(), size_t(14000));
  // Everything in the view: nothing kept outside.
  for (TVolGPS* t : vuelos)
    for (int i = 0; i < t->Num_Puntos(); ++i) t->Posiciones_Punto(i).Pos_Pantalla[0] = t->Posiciones_Punto(i).Pos_Pantalla[1] = i % 300;
  compara(TPointIG(1000, -20));
  EXPECT_EQ(rejilla.Construcciones(), 2);
  EXPECT_EQ(rejilla.Puntos_Fuera(), size_t(0));
}

TEST_F(Hit, CursorFieldTexts) {
  TVolGPS* t = Track({{0, 0}, {100, 0}});
  t->Punto(1).Coord.Altitud = 1234;
  TCampos campos;
  campos.Lee_Texto("0,23,2204,838,5,");
  const TPuntoCoord c = En_Metros(50, 50);
  DString texto;
  visor.Texto_Campos_Cursor(texto, campos, c, visor.Vuelos.Vuelos.Primer_Indice(), 1, true, false);
  DString esperado, caption, valor;
  Nombre_Campo(0, caption, false);
  c.Texto(valor, false);
  esperado.Anade(caption).Anade_Texto(" ").Anade(valor).Anade_Texto(" ");
  Nombre_Campo(23, caption, false);
  esperado.Anade(caption).Anade_Texto(" ? ");
  Nombre_Campo(2204, caption, false);
  esperado.Anade(caption).Anade_Texto(" ").Anade(Lista_Datums.Nombre_Datum(Indice_Datum_Configurado()));
  esperado.Anade_Texto(" ");
  Nombre_Campo(5, caption, false);
  esperado.Anade(caption).Anade_Texto(" ");
  EXPECT_EQ(std::string(texto.Texto()).substr(0, esperado.Longitud()), esperado.Texto());
  // Field 5 is the track's, at the point: not taken without the track.
  DString sin_track;
  visor.Texto_Campos_Cursor(sin_track, campos, c, visor.Vuelos.Vuelos.Primer_Indice(), 1, false, false);
  EXPECT_EQ(std::string(sin_track.Texto()), std::string(esperado.Texto()).substr(0, sin_track.Longitud()));
  EXPECT_LT(sin_track.Longitud(), texto.Longitud());
  // In feet, a point without relief still shows "?".
  config->Unidad_Alturas.Set_Valor(4);  // feet
  DString pies;
  campos.Vacia();
  campos.Lee_Texto("23,");
  visor.Texto_Campos_Cursor(pies, campos, c, -1, -1, false, true);
  Nombre_Campo(23, caption, true);
  EXPECT_EQ(std::string(pies.Texto()), std::string(caption.Texto()) + " ? ");
}

}  // namespace
