// The viewer's track painting during playback (mode 1 paints nothing, modes
// 2 and 3 split the track at the playback time, whatever year it was
// recorded), the animated zoom's frame count, the playback steps and a
// folder read into a line set.
#include <fstream>
#include <functional>

#include "Cjto_polilineas.h"
#include "Monitor_proc.h"
#include "Termica.h"
#include "Tramos_vuelo.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

class Visor_Tracks : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
  bool Animacion_En_Marcha() override { return en_marcha; }
  bool Hora_Animacion_Track(int, TTemps& hora) override {
    hora.Pon_Segundos(hora_animacion);
    return true;
  }
  void Texto_Estado_2(const char* texto) override { estado_2 = texto; }
  bool en_marcha = false;
  double hora_animacion = 0;
  std::string estado_2 = "x";
};

// The view counts the repaints asked of it.
class Mapa_Tracks : public mapa_test::Mapa {
 public:
  using mapa_test::Mapa::Mapa;
  void Pide_Repintado(const TOpcionesRepintado*) override { ++repintados; }
  int repintados = 0;
};

class Tracks : public visor_test::Entorno {
 protected:
  Mapa_Tracks dc{400, 300, 10.0};
  Visor_Tracks visor{&dc};
  TVolGPS* track = nullptr;
  double inicio = 0;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    // A track from west to east, recorded in 2023, one point a second.
    track = new TVolGPS(&visor.Vuelos);
    const TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2023, 6, 1, 10, 0, 0);
    inicio = t.Segundos();
    for (int i = 0; i <= 100; ++i) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(-1500 + 30 * i, 0);
      p->Hora = t;
      p->Hora.Suma(TDifTemps::TDifTemps_Segundos(double(i)));
      track->Anyade_Punto(p, false, false);
    }
    track->Recalculate(true);
    track->Color = TColorIG::Rojo();
    track->Grosor = 3;
    visor.Vuelos.Anyade_Track(track, -1);
  }
  // Red pixels of the track west and east of the view's middle.
  std::pair<int, int> Pinta() {
    dc.Limpia();
    visor.Pinta_Tracks(dc, 1);
    return {dc.Cuenta(TColorIG::Rojo(), TRectIG(0, 140, 195, 160)), dc.Cuenta(TColorIG::Rojo(), TRectIG(205, 140, 400, 160))};
  }
};

TEST_F(Tracks, PlaybackWindowsSplitTheTrackAtThePlaybackTime) {
  auto [oeste, este] = Pinta();
  ASSERT_GT(oeste, 100);
  ASSERT_GT(este, 100);
  visor.en_marcha = true;
  visor.hora_animacion = inicio + 50;  // the middle of the view
  struct Caso {
    int modo;
    bool oeste, este;
  };
  for (const Caso& k : {Caso{1, false, false}, Caso{2, true, false}, Caso{3, false, true}, Caso{0, true, true}}) {
    SCOPED_TRACE(k.modo);
    config->Modo_Animacion.Set_Valor(k.modo);
    auto [o, e] = Pinta();
    EXPECT_EQ(o > 100, k.oeste);
    EXPECT_EQ(e > 100, k.este);
  }
  // Stopped, the whole track whatever the mode.
  visor.en_marcha = false;
  config->Modo_Animacion.Set_Valor(1);
  auto [o, e] = Pinta();
  EXPECT_GT(o, 100);
  EXPECT_GT(e, 100);
}

// A thermal of the track draws its outline over the map: the black box from
// its first to its last coordinate and the red circle of its turn.
TEST_F(Tracks, TrackSectionsDrawTheirOutlines) {
  auto* termica = new TTermica(track);
  termica->Coord_Inicio = En_Metros(-600, -400);
  termica->Coord_Fin = En_Metros(-200, -800);
  auto* giro = new TPuntTermica;
  giro->Centro = En_Metros(-400, -600);
  giro->Radio = 100;  // 10 pixels
  termica->Puntos_Termica.Inserta(giro);
  track->Tramos->Inserta(termica);
  const TPointIG a = dc.Pixel_De(termica->Coord_Inicio), b = dc.Pixel_De(termica->Coord_Fin);
  const TPointIG c = dc.Pixel_De(giro->Centro);
  ASSERT_NEAR(std::abs(b.x - a.x), 40, 1);
  ASSERT_NEAR(std::abs(b.y - a.y), 40, 1);
  Pinta();
  EXPECT_EQ(dc.Pixel(a), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(b), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(a.x, c.y), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(c.x + 10, c.y), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(c.x, c.y - 10), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(c.x + 5, c.y + 5), TColorIG::Blanco());

  // Replaying cuts the track at the playback time, not its sections.
  visor.en_marcha = true;
  visor.hora_animacion = inicio + 10;
  config->Modo_Animacion.Set_Valor(2);
  auto [oeste, este] = Pinta();
  EXPECT_LT(oeste + este, 100);
  EXPECT_EQ(dc.Pixel(a), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(b), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(c.x + 10, c.y), TColorIG::Rojo());
  visor.en_marcha = false;

  // A hidden track hides its sections too.
  track->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  Pinta();
  EXPECT_EQ(dc.Cuenta(TColorIG::Negro()), 0);
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo()), 0);

  // A section and a turn without positions draw nothing (no box to the
  // view's far corner); a transition draws its box.
  track->Pon_Flag(FLAG_ELEM_VISIBLE, true);
  track->Tramos->Vacia();
  Pinta();
  const int negros = dc.Cuenta(TColorIG::Negro()), rojos = dc.Cuenta(TColorIG::Rojo());
  auto* sin_posicion = new TTermica(track);
  sin_posicion->Coord_Inicio = En_Metros(-600, -400);  // its end has none
  auto* giro_sin_radio = new TPuntTermica;               // a point, no circle
  giro_sin_radio->Centro = En_Metros(-400, -600);
  auto* giro_sin_centro = new TPuntTermica;
  giro_sin_centro->Radio = 100;
  sin_posicion->Puntos_Termica.Inserta(giro_sin_radio);
  sin_posicion->Puntos_Termica.Inserta(giro_sin_centro);
  track->Tramos->Inserta(sin_posicion);
  Pinta();
  EXPECT_EQ(dc.Cuenta(TColorIG::Negro()), negros);
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo()), rojos);
  auto* transicion = new TTransicion(track, 0, 100);
  transicion->Coord_Inicio = En_Metros(200, 400);
  transicion->Coord_Fin = En_Metros(600, 800);
  track->Tramos->Inserta(transicion);
  Pinta();
  const TPointIG d = dc.Pixel_De(transicion->Coord_Inicio), e = dc.Pixel_De(transicion->Coord_Fin);
  EXPECT_EQ(dc.Pixel(d), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(e), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(d.x, e.y), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel((d.x + e.x) / 2, (d.y + e.y) / 2), TColorIG::Blanco());
}

TEST_F(Tracks, TheAnimatedZoomAdaptsItsFrameCount) {
  TVisor_Senderix::Frames_Zoom_Animado = 10;
  visor.Ajusta_Frames_Zoom(250);
  EXPECT_EQ(TVisor_Senderix::Frames_Zoom_Animado, 20);
  visor.Ajusta_Frames_Zoom(1000);
  EXPECT_EQ(TVisor_Senderix::Frames_Zoom_Animado, 10);
  visor.Ajusta_Frames_Zoom(0);
  EXPECT_EQ(TVisor_Senderix::Frames_Zoom_Animado, 0);
  // Off: nothing is drawn.
  TVisor_Senderix::Frames_Zoom_Animado = 10;
  config->Animated_Zooms.Set_Valor(false);
  dc.Limpia(TColorIG::Negro());
  visor.Zoom_Animado(TRectIG(100, 100, 200, 200), dc, TRectIG(0, 0, 400, 300));
  EXPECT_EQ(dc.Cuenta(TColorIG::Blanco()), 0);
  EXPECT_EQ(TVisor_Senderix::Frames_Zoom_Animado, 10);
}

// Both names of a step take one path to the viewer's own animator: the
// second status text cleared, the animator's answer, a full repaint only
// when the step started playback.
TEST_F(Tracks, PlaybackStepsGoToTheViewersAnimator) {
  struct Caso {
    const char* nombre;
    std::function<bool()> paso;
    bool en_marcha;
    int estado;
    bool repinta;
  };
  const Caso casos[] = {
      {"fast forward, stopped", [&] { return visor.Avance_Rapido(); }, false, 5, true},
      {"fast backward, playing", [&] { return visor.Retrocede_Animacion(); }, true, 4, false},
      {"fast forward, playing", [&] { return visor.Avance_Rapido_Animacion(); }, true, 5, false},
      {"fast backward, stopped", [&] { return visor.Retroceso_Rapido(); }, false, 4, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    visor.estado_2 = "x";
    visor.en_marcha = k.en_marcha;
    const int antes = dc.repintados;
    EXPECT_TRUE(k.paso());
    EXPECT_EQ(visor.Estado_Animacion(), k.estado);
    EXPECT_EQ(visor.estado_2, "");
    EXPECT_EQ(dc.repintados > antes, k.repinta);
  }
  // A section jump repaints even while playing (the play timer may be
  // stopped in a pause); it takes exactly one animated track.
  visor.estado_2 = "x";
  visor.en_marcha = true;
  int antes = dc.repintados;
  EXPECT_TRUE(visor.Tramo_Siguiente());
  EXPECT_GT(dc.repintados, antes);
  EXPECT_EQ(visor.estado_2, "");
  auto* otro = new TVolGPS(&visor.Vuelos);
  for (int i = 0; i < 2; ++i) otro->Anyade_Punto(new TPuntVol(track->Punto(i)), false, false);
  otro->Recalculate(true);
  visor.Vuelos.Anyade_Track(otro, -1);
  visor.Animador.Para(&dc);
  ASSERT_TRUE(visor.Avance_Rapido());
  antes = dc.repintados;
  EXPECT_FALSE(visor.Salta_Tramo_Animacion(false));
  EXPECT_EQ(dc.repintados, antes);
}

TEST_F(Tracks, AFolderBecomesLinesOfTheSet) {
  TCjtoPolilineasCoords vacio(nullptr);
  EXPECT_TRUE(visor.Lee_Directorio_Polilineas(dir.Path().c_str(), vacio, nullptr, true, true));
  EXPECT_EQ(vacio.Num_Polilineas(), 0);
  // The track saved under an extension written "Trk", a text file beside it.
  DString error;
  track->Fichero.Asigna(dir.File("uno.Trk").c_str());
  ASSERT_TRUE(visor.Guarda_Elemento(track));
  std::ofstream(dir.File("nota.txt")) << "nothing\n";
  TCjtoPolilineasCoords cjto(nullptr);
  TMonitorProc monitor;
  EXPECT_TRUE(visor.Lee_Directorio_Polilineas(dir.Path().c_str(), cjto, &monitor, true, true));
  ASSERT_EQ(cjto.Num_Polilineas(), 1);
  EXPECT_EQ(cjto.Polilinea(0).Num_Puntos(), 101);
  EXPECT_EQ(monitor.Total.load(), 1);
  EXPECT_EQ(monitor.Posicion.load(), 1);
  EXPECT_EQ(cjto.Proyeccion.Tipo(), 1);
  // Without tracks asked, nothing.
  TCjtoPolilineasCoords sin(nullptr);
  EXPECT_TRUE(visor.Lee_Directorio_Polilineas(dir.Path().c_str(), sin, nullptr, false, true));
  EXPECT_EQ(sin.Num_Polilineas(), 0);
}

}  // namespace
