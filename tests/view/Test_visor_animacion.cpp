// The viewer's track playback: the play, pause and stop operations the main
// window's commands call, the play timer's step and the icons that each
// painting of the view draws over the map.
#include <string>

#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

// The view counts the repaints asked of it (with the background option apart).
class Mapa_Animacion : public mapa_test::Mapa {
 public:
  using mapa_test::Mapa::Mapa;
  void Pide_Repintado(const TOpcionesRepintado* o) override {
    ++repintados;
    if (o && o->Reconstruye_Base) ++con_fondo;
  }
  int repintados = 0, con_fondo = 0;
};

class Animacion : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Draw_Pilot_Name.Set_Valor(false);
    visor.Animador.Reloj_Ms = [this] { return tick; };
  }
  // A track flying east from x metres, one point every 10 s, 100 m apart.
  TVolGPS* Track(double x, double inicio) {
    auto* t = new TVolGPS(&visor.Vuelos);
    t->Fichero = TStringNomFitx(("vuelo" + std::to_string(int(x)) + ".igc").c_str());
    for (int i = 0; i < 10; ++i) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(x + i * 100, 0);
      p->Alt_GPS = 1000;
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(inicio + i * 10));
      t->Anyade_Punto(p, false, false);
    }
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
    EXPECT_TRUE(visor.Anyade_Track(t));
    return t;
  }
  // Pixels that are not white around the point.
  int Icono_En(const TPuntoCoord& c) {
    const TPointIG p = dc.Pixel_De(c);
    return 24 * 24 - dc.Cuenta(TColorIG::Blanco(), TRectIG(p.x - 12, p.y - 12, p.x + 12, p.y + 12));
  }
  Mapa_Animacion dc{400, 300, 5.0};
  visor_test::Visor_Prueba visor{&dc};
  int64_t tick = 1000;
};

TEST_F(Animacion, PlayPauseStopAndTheTimerStep) {
  EXPECT_FALSE(visor.Inicia_Animacion()) << "no track";
  EXPECT_EQ(visor.Estado_Animacion(), 3);
  Track(-500, 0);
  const int antes = dc.con_fondo;
  ASSERT_TRUE(visor.Inicia_Animacion());
  EXPECT_EQ(visor.Estado_Animacion(), 1);
  EXPECT_TRUE(visor.Animacion_En_Marcha());
  EXPECT_EQ(dc.con_fondo, antes + 1) << "the first play repaints with the background";
  ASSERT_TRUE(visor.Inicia_Animacion());
  EXPECT_EQ(dc.con_fondo, antes + 1) << "playing already: no repaint";
  const TTempsUTC inicio = visor.Animador.Reloj();
  tick += 300;
  visor.Paso_Animacion(-1);
  EXPECT_NEAR(visor.Animador.Reloj().Diferencia(inicio).Segundos(), 3.0, 1e-6);
  visor.Paso_Animacion(100);  // the 3D view's recording step
  EXPECT_NEAR(visor.Animador.Reloj().Diferencia(inicio).Segundos(), 4.0, 1e-6);

  visor.Avance_Animacion();
  EXPECT_EQ(visor.Estado_Animacion(), 2);
  ASSERT_TRUE(visor.Inicia_Animacion());
  EXPECT_EQ(visor.Estado_Animacion(), 1);
  EXPECT_TRUE(visor.Avance_Rapido_Animacion());
  EXPECT_EQ(visor.Estado_Animacion(), 5);
  EXPECT_TRUE(visor.Retrocede_Animacion());
  EXPECT_EQ(visor.Estado_Animacion(), 4);
  visor.Reinicia_Animacion();
  EXPECT_EQ(visor.Estado_Animacion(), 3);
}

TEST_F(Animacion, EveryPaintingDrawsTheIconsOverTheMap) {
  Track(-500, 0);
  Track(0, 0);
  visor.Pinta_Vista();
  // Only the track lines before play.
  const int linea_a = Icono_En(En_Metros(-300, 0)), linea_b = Icono_En(En_Metros(200, 0));
  ASSERT_TRUE(visor.Pon_Tiempo_Animacion(TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 20), 1));
  EXPECT_EQ(visor.Animador.Track_Seguido(), 1);
  visor.Pinta_Vista();
  EXPECT_GT(Icono_En(En_Metros(-300, 0)), linea_a + 40);
  EXPECT_GT(Icono_En(En_Metros(200, 0)), linea_b + 40);
  EXPECT_FALSE(visor.Salta_Tramo_Animacion(true)) << "section jumps take one track";
  visor.Reinicia_Animacion();
  visor.Pinta_Vista();
  EXPECT_EQ(Icono_En(En_Metros(-300, 0)), linea_a) << "no icon after stop";
}

TEST_F(Animacion, TheEndOfEveryTrackStopsThePlayer) {
  Track(-500, 0);
  ASSERT_TRUE(visor.Pon_Tiempo_Animacion(TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 1, 35), 0));
  const int antes = dc.repintados;
  visor.Pinta_Vista();
  EXPECT_EQ(visor.Estado_Animacion(), 3);
  EXPECT_GT(dc.repintados, antes);
}

}  // namespace

namespace {

// The track painting's playback windows read the playback time from the
// viewer's own animator: none before play, the animator's time while it plays.
TEST_F(Animacion, ThePlaybackWindowsReadTheViewersAnimator) {
  Track(0, 0);
  TTemps hora;
  EXPECT_FALSE(visor.Hora_Animacion_Track(0, hora));
  config->Modo_Animacion.Set_Valor(2);
  ASSERT_TRUE(visor.Pon_Tiempo_Animacion(TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 20), 0));
  ASSERT_TRUE(visor.Hora_Animacion_Track(0, hora));
  EXPECT_EQ(hora.Diferencia(TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 20)).Segundos(), 0.0);
  int desde = -1, hasta = -1;
  ASSERT_TRUE(visor.Ventana_Animacion(0, visor.Vuelos.Track(visor.Vuelos.Primer_Indice()), desde, hasta));
  EXPECT_EQ(desde, 0);
  EXPECT_EQ(hasta, 2);  // drawn up to the point at 12:00:20
  EXPECT_FALSE(visor.Hora_Animacion_Track(5, hora)) << "no such track";
  visor.Reinicia_Animacion();
  config->Modo_Animacion.Set_Valor(0);
}

}  // namespace
