// The 3D tracks over a flat relief at 500 m: which lines a track gets in each
// [3D] Modo_Pintar_Track_Suelo_3D, the upper line of points just above the
// ground lying on the ground line 3 m up, the curtain's ground colour, the
// time of points without one, a live track extended by its new points only,
// a rebuild written over the old lines in place, the vertices of every
// projection equal to converting each point at its own height,
// the playback window, and the pixels of both lines drawn over the terrain.
#include <cmath>

#include "Cielo_3d.h"
#include "Color_ig.h"
#include "Datums_util.h"
#include "Dem.h"
#include "Frame_3d_comandas.h"
#include "Proy_utm.h"
#include "Punt_vol.h"
#include "Relieve.h"
#include "Terreno_util.h"
#include "Tracks_3d.h"
#include "Vol_gps.h"

namespace {

using terreno_test::En_Metros;

constexpr double Suelo_Tracks = 500.0;

class Tracks3D : public terreno_test::Terreno {
 protected:
  void SetUp() override {
    terreno_test::Terreno::SetUp();
    if (IsSkipped()) return;
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
    config->Colorear.Set_Valor(-1);
    config->Ignore_Error_Points2.Set_Valor(true);
    config->Modo_Animacion.Set_Valor(0);
    config->Color_Track_Suelo.Set_Valor(int(TColorIG::Azul().valor & 0xFFFFFF));
    config->Espesor_Track_3D.Set_Valor(2);
    Relieve_Plano();
    modelo = std::make_unique<TModeloVisor3D>(&utm);
    modelo->Asigna_Visor(&visor);
    modelo->Regenera(vista, TRectCoord(En_Metros(-3000, -3000), En_Metros(3000, 3000)), true);
    tracks.Visor = &visor;
    tracks.Modelo = modelo.get();
    tracks.Dc = &vista;
  }
  void TearDown() override {
    tracks.Lista.Vacia();
    modelo.reset();
    terreno_test::Terreno::TearDown();
  }
  void Relieve_Plano() {
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 6000, 4600000 - 6000, 430000 + 6000, 4600000 + 6000, 30, 30));
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c) r->dem->Asigna_Altura(c, f, int(Suelo_Tracks));
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
  }
  // A straight track eastwards from x0, one point every 10 m and second from
  // 12:00; altitude -9000 means none. Without time, the points have none.
  TVolGPS* Track(double altura, int puntos = 50, bool con_hora = true, double x0 = -250) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < puntos; ++i) Anyade(*t, x0 + 10.0 * i, altura, con_hora ? i : -1);
    t->Color = TColorIG::Rojo();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  static void Anyade(TVolGPS& t, double x, double altura, int segundo) {
    auto* p = new TPuntVol();
    p->Coord = En_Metros(x, 0);
    p->Coord.Altitud = float(altura < -999 ? 0 : altura);
    p->Alt_GPS = p->Alt_Baro = float(altura);
    if (segundo >= 0) {
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(double(segundo)));
    }
    t.Inserta_Punto(p, -1, false);
  }
  // The z of a line's point (UTM: the altitude).
  static double Z(TPolilinea3DEx& linea, int i) { return linea.Elem(i).z; }

  std::unique_ptr<TModeloVisor3D> modelo;
  TTracks3D tracks;
};

TEST_F(Tracks3D, EachModeGivesTheLinesOfItsRuleAndLowPointsLieOnTheGroundLine) {
  struct Caso {
    int modo;
    double altura;  // of every point; -9000: no altitude
    bool superior, suelo;
    TColorIG color_suelo;
  };
  const TColorIG rojo = TColorIG::Rojo(), azul = TColorIG::Azul();
  const Caso casos[] = {
      {0, 1000, true, false, rojo},   {0, -9000, false, true, rojo}, {1, 1000, true, true, azul},
      {1, -9000, false, true, rojo},  {2, 1000, false, true, rojo},  {7, 1000, true, true, azul},
      {0, Suelo_Tracks + 1, true, false, rojo}, {1, Suelo_Tracks + 1, true, true, rojo},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "mode " << c.modo << " altitude " << c.altura);
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(c.modo);
    visor.Vuelos.Vacia();
    TVolGPS* t = Track(c.altura);
    tracks.Regenera_Tracks_3D();
    ASSERT_EQ(tracks.Lista.Num_Elems(), 1);
    TPolilinea3DExVol& v = tracks.Lista.Elem(0);
    EXPECT_EQ(v.Track, t);
    EXPECT_EQ(v.Pinta_Superior, c.superior);
    EXPECT_EQ(v.Pinta_Suelo, c.suelo);
    EXPECT_EQ(v.Puntos_Procesados, 50);
    ASSERT_EQ(v.Superior.Num_Elems(), 50);
    ASSERT_EQ(v.Suelo.Num_Elems(), 50);
    EXPECT_NEAR(Z(v.Suelo, 10), Suelo_Tracks + 3, 0.01);
    // Points not above the ground line take its height.
    const double arriba = c.altura > Suelo_Tracks + 3 ? c.altura : Suelo_Tracks + 3;
    EXPECT_NEAR(Z(v.Superior, 10), arriba, 0.01);
    EXPECT_EQ(v.Superior.Elem(10).Color, rojo);
    EXPECT_EQ(v.Suelo.Elem(10).Color, c.color_suelo);
  }
}

TEST_F(Tracks3D, HiddenTracksGetNoLinesAndPointsWithoutTimeHaveTimeZero) {
  TVolGPS* oculto = Track(1000);
  oculto->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  Track(1000, 5, false);
  tracks.Regenera_Tracks_3D();
  ASSERT_EQ(tracks.Lista.Num_Elems(), 1);
  EXPECT_EQ(tracks.Lineas(oculto), nullptr);
  EXPECT_EQ(tracks.Lista.Elem(0).Superior.Elem(0).Tiempo, 0.0);
  // A point with a time carries its seconds since 1970.
  TVolGPS* t = Track(1000, 3);
  tracks.Actualiza_Track_3D(*t, true);
  EXPECT_DOUBLE_EQ(tracks.Lineas(t)->Superior.Elem(2).Tiempo, t->Hora_UTC_Punto(2).Segundos());
  EXPECT_GT(tracks.Lineas(t)->Superior.Elem(2).Tiempo, 1.7e9);
}

TEST_F(Tracks3D, ALiveTrackIsExtendedByItsNewPointsOnlyAndANewSectionColourCarriesOn) {
  TVolGPS* t = Track(1000, 20);
  tracks.Regenera_Tracks_3D();
  TPolilinea3DExVol* v = tracks.Lineas(t);
  ASSERT_NE(v, nullptr);
  const vector3Dex* primero = &v->Superior.Elem(0);
  // Point 20 starts a green section; 21 follows it.
  Anyade(*t, 0, 1000, 20);
  t->Punto(20).Continua = 0;
  t->Punto(20).Datos_Tramo = new TDatosTramoTrack;
  t->Punto(20).Datos_Tramo->Color = TColorIG::Verde().valor & 0xFFFFFF;
  Anyade(*t, 10, 1000, 21);
  tracks.Actualiza_Track_3D(*t, false);
  ASSERT_EQ(tracks.Lineas(t), v);
  EXPECT_EQ(&v->Superior.Elem(0), primero);
  EXPECT_EQ(v->Superior.Num_Elems(), 22);
  EXPECT_EQ(v->Puntos_Procesados, 22);
  EXPECT_EQ(v->Superior.Elem(19).Color, TColorIG::Rojo());
  EXPECT_EQ(v->Superior.Elem(21).Color, TColorIG::Verde());
  // Extending again with nothing new adds nothing; the section colour is
  // remembered for points added later.
  Anyade(*t, 20, 1000, 22);
  tracks.Actualiza_Track_3D(*t, false);
  EXPECT_EQ(v->Superior.Num_Elems(), 23);
  EXPECT_EQ(v->Superior.Elem(22).Color, TColorIG::Verde());
  // A rebuild replaces the entry.
  tracks.Actualiza_Track_3D(*t, true);
  EXPECT_EQ(tracks.Lista.Num_Elems(), 1);
  EXPECT_EQ(tracks.Lineas(t)->Superior.Num_Elems(), 23);
}

TEST_F(Tracks3D, ARebuildWritesTheLinesOverInPlaceCutToTheTrackInTheViewersOrder) {
  TVolGPS* a = Track(1000, 50);
  TVolGPS* b = Track(1200, 20);
  tracks.Regenera_Tracks_3D();
  ASSERT_EQ(tracks.Lista.Num_Elems(), 2);
  const vector3Dex* primero = &tracks.Lineas(a)->Superior.Elem(0);
  // a loses its last 20 points and turns green; b is hidden.
  a->Borra_Desde(30);
  ASSERT_EQ(a->Num_Puntos(), 30);
  a->Color = TColorIG::Verde();
  b->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  tracks.Regenera_Tracks_3D();
  ASSERT_EQ(tracks.Lista.Num_Elems(), 1);
  TPolilinea3DExVol* v = tracks.Lineas(a);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(&v->Superior.Elem(0), primero);
  EXPECT_EQ(v->Superior.Num_Elems(), 30);
  EXPECT_EQ(v->Suelo.Num_Elems(), 30);
  EXPECT_EQ(v->Puntos_Procesados, 30);
  EXPECT_EQ(v->Superior.Elem(29).Color, TColorIG::Verde());
  EXPECT_NEAR(Z(v->Superior, 29), 1000, 0.01);
  EXPECT_EQ(tracks.Lineas(b), nullptr);
  // Shown again, b follows a as in the viewer; a grown by 10 points is
  // rebuilt whole, and an extension carries on in its colour.
  b->Pon_Flag(FLAG_ELEM_VISIBLE, true);
  for (int i = 30; i < 40; ++i) Anyade(*a, -250 + 10.0 * i, 1100, i);
  tracks.Regenera_Tracks_3D();
  ASSERT_EQ(tracks.Lista.Num_Elems(), 2);
  EXPECT_EQ(tracks.Lista.Elem(0).Track, a);
  EXPECT_EQ(tracks.Lista.Elem(1).Track, b);
  EXPECT_NEAR(Z(tracks.Lineas(b)->Superior, 5), 1200, 0.01);
  v = tracks.Lineas(a);
  EXPECT_EQ(v->Superior.Num_Elems(), 40);
  EXPECT_NEAR(Z(v->Superior, 39), 1100, 0.01);
  Anyade(*a, 300, 1000, 40);
  tracks.Actualiza_Track_3D(*a, false);
  EXPECT_EQ(v->Superior.Num_Elems(), 41);
  EXPECT_EQ(v->Superior.Elem(40).Color, TColorIG::Verde());
}

// Outside the geocentric projections the upper point reuses the ground
// point's conversion; every vertex must still be the very number converting
// each point at its own height gives, in every projection, under ED50 and
// with altitudes scaled on the way.
TEST_F(Tracks3D, EveryProjectionGivesTheVerticesOfConvertingEachPointAtItsHeight) {
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  const int datum = config->Datum.Valor();
  config->Datum.Set_Valor(ed50);
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(1);
  TVolGPS* t = Track(1000, 30);
  // Some points under the ground line take its height instead.
  for (int i = 0; i < 30; i += 4) t->Punto(i).Alt_GPS = t->Punto(i).Alt_Baro = float(Suelo_Tracks - 50);
  const int tipos[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 18, 19, 23, 24};
  for (const int tipo : tipos) {
    for (const double factor : {1.0, 0.3048}) {
      SCOPED_TRACE(testing::Message() << "projection " << tipo << " altitude factor " << factor);
      TProyeccion p;
      ASSERT_TRUE(p.Asigna_Tipo(tipo));
      p.Factor_Altitud = factor;
      vista.Proyeccion_Vista = &p;
      tracks.Regenera_Tracks_3D();
      TPolilinea3DExVol* v = tracks.Lineas(t);
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(v->Superior.Num_Elems(), 30);
      int altos = 0;
      for (int i = 0; i < 30; ++i) {
        const TPuntVol& q = t->Punto(i);
        const double suelo = double(q.Alt_Suelo_3D) + TTracks3D::Altura_Linea_Suelo;
        TPuntoCoord c_arriba = q.Coord, c_suelo = q.Coord;
        c_arriba.Altitud = float(q.Altitud());
        c_suelo.Altitud = float(suelo);
        vector3D arriba(0, 0, 0), abajo(0, 0, 0);
        vista.Coord_a_3D(c_suelo, abajo);
        if (q.Altitud() > suelo) {
          vista.Coord_a_3D(c_arriba, arriba);
          ++altos;
        } else {
          arriba = abajo;
        }
        const vector3Dex& s = v->Superior.Elem(i);
        const vector3Dex& b = v->Suelo.Elem(i);
        ASSERT_EQ(s.x, arriba.x) << i;
        ASSERT_EQ(s.y, arriba.y) << i;
        ASSERT_EQ(s.z, arriba.z) << i;
        ASSERT_EQ(b.x, abajo.x) << i;
        ASSERT_EQ(b.y, abajo.y) << i;
        ASSERT_EQ(b.z, abajo.z) << i;
      }
      EXPECT_EQ(altos, 22);
    }
  }
  // Geocentric x and y do move with the altitude: there the two lines need
  // a conversion each.
  TPolilinea3DExVol* v = tracks.Lineas(t);
  EXPECT_NE(v->Superior.Elem(1).x, v->Suelo.Elem(1).x);
  vista.Proyeccion_Vista = &utm;
  config->Datum.Set_Valor(datum);
}

TEST_F(Tracks3D, DuringPlaybackTheWindowFollowsTheAnimationMode) {
  TVolGPS* t = Track(1000, 10);
  const double t0 = t->Hora_UTC_Punto(0).Segundos();
  bool jugando = false;
  tracks.Jugando = [&] { return jugando; };
  tracks.Tiempo_Animacion = [&](TVolGPS&, double& s) {
    s = t0 + 4.5;
    return true;
  };
  struct Caso {
    bool jugando;
    int modo;
    double inicio, fin;
  };
  const double abierto = TTracks3D::Sin_Limite;
  const Caso casos[] = {{false, 2, -abierto, abierto}, {true, 0, -abierto, abierto},
                        {true, 2, -abierto, t0 + 4.5}, {true, 3, t0 + 4.5, abierto}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "playing " << c.jugando << " mode " << c.modo);
    jugando = c.jugando;
    config->Modo_Animacion.Set_Valor(c.modo);
    double a = 0, b = 0;
    tracks.Ventana_Tiempo_Track(a, b, *t);
    EXPECT_EQ(a, c.inicio);
    EXPECT_EQ(b, c.fin);
  }
}

TEST_F(Tracks3D, TheUpperLineShowsInTheTrackColourWithTheGroundLineBelowIt) {
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(1);
  Track(Suelo_Tracks + 200, 60, true, -300);
  tracks.Regenera_Tracks_3D();
  // A free camera 1 km south and 1.1 km above the ground, looking north and
  // down at the track, with the near plane of that height.
  vista.Objetivo = En_Metros(0, -1000);
  vista.Objetivo.Altitud = float(Suelo_Tracks + 1100);
  vista.Vista_Inicial();
  vista.Modo_Perspectiva();
  vista.Distancia = 0;
  vista.Inclinacion = 0.7;
  vista.Rumbo = 3.141592653589793;
  vista.Plano_Cercano = Plano_Cercano_3D(1100);
  ASSERT_TRUE(vista.Actualiza());
  vista.Borra_Pantalla();
  vista.Activa_Profundidad(true);
  modelo->Pinta(vista);
  vista.Reinicia_Textura();
  tracks.Pinta_Tracks_3D(vista);
  TDibIG imagen;
  vista.Lee_Pixels(imagen);
  auto pixel = [&](double altura, vector2D& p) {
    TPuntoCoord c = En_Metros(0, 0);
    c.Altitud = float(altura);
    bool visible = false;
    vista.Coord_a_Pantalla(c, p, visible, true);
    // Window rows run downwards; the picture's are bottom-up.
    return imagen.Get_Pixel(int(std::lround(p.x)), imagen.Alto() - 1 - int(std::lround(p.y)));
  };
  vector2D arriba, abajo;
  const TColorIG c_arriba = pixel(Suelo_Tracks + 200, arriba);
  const TColorIG c_abajo = pixel(Suelo_Tracks + 3, abajo);
  EXPECT_GT(abajo.y, arriba.y + 5);  // the ground line lies below
  EXPECT_GT(c_arriba.GetR(), 200) << std::hex << c_arriba.valor;
  EXPECT_LT(c_arriba.GetG(), 40);
  EXPECT_LT(c_arriba.GetB(), 40);
  EXPECT_GT(c_abajo.GetB(), 200) << std::hex << c_abajo.valor;
  EXPECT_LT(c_abajo.GetR(), 40);
}

}  // namespace
