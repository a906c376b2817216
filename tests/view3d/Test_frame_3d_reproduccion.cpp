// Playback of a followed track with the vario sounds (the vario table's tone
// for the track's vertical speed reaches a sound thread playing on a silent
// output, and every stop reaches it too), and the nearest track point found
// with the matrices read once giving the answer of the one-point projection,
// on a surfaceless OpenGL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Frame_3d_comandas.h"
#include "Pitidos.h"
#include "Pitidos_vario.h"
#include "Plat_audio.h"
#include "Proyeccion_ventana_3d.h"
#include "Terreno_util.h"
#include "Vol_gps.h"

namespace {

using terreno_test::En_Metros;

bool Espera_Que(const std::function<bool()>& condicion, int ms = 5000) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// An animator that plays every track from its first point plus `avance` s.
struct Animador_Fijo : TAnimacion3D {
  int estado = 3;
  double avance = 0;
  int Estado() override { return estado; }
  bool Inicia() override {
    estado = 1;
    return true;
  }
  void Pausa() override { estado = 2; }
  void Para() override { estado = 3; }
  bool Anima_Desde(const TTemps&, int) override {
    estado = 1;
    return true;
  }
  void Avance_Rapido() override { estado = 5; }
  void Retroceso_Rapido() override { estado = 4; }
  bool Tiempo_Track(TVolGPS& t, TTemps& tiempo) override {
    if (t.Num_Puntos() == 0) return false;
    tiempo = t.Punto(0).Hora;
    tiempo.Suma(TDifTemps(avance));
    return true;
  }
  bool Prueba_Reinicio() override { return false; }
};

// A track eastwards from (este, norte), one point a second from 12:00,
// `vario` m/s up; points whose ground lies above them from `suelo_desde` on.
TVolGPS* Anyade_Track(TVisor_Senderix& visor, double este, double norte, double vario, int puntos,
                      int suelo_desde = 1 << 30) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < puntos; ++i) {
    auto* p = new TPuntVol();
    p->Coord = En_Metros(este + 10.0 * i, norte + 3.0 * (i % 7));
    p->Coord.Altitud = float(500 + vario * i);
    p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
    p->Alt_Suelo = i >= suelo_desde ? 900 : 100;
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 12, 0, 0);
    p->Hora.Suma(TDifTemps(double(i)));
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  visor.Vuelos.Anyade_Track(t, -1);
  return t;
}

class Reproduccion3D : public terreno_test::Terreno {
 protected:
  void SetUp() override {
    terreno_test::Terreno::SetUp();
    if (IsSkipped()) return;
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
    config->Escala_Objetos3D.Set_Valor(2.0);
    config->Vario_Beep_in_3D.Set_Valor(true);
    // Tones of 500 Hz at 1 m/s up to 900 Hz at 3 m/s.
    tabla_previa = Pitidos_Vario().Texto;
    Pitidos_Vario().Texto = "0,0,0,0\r\n1,500,200,100\r\n3,900,100,50\r\n";
    Pitidos_Vario().Analiza();
    plat::Set_Audio(&salida);
    hilo = std::make_unique<TThreadPitidos>();
    n = std::make_unique<TNucleo_Frame_3D>(vista, camara);
    n->Visor = &visor;
    n->Iniciado = true;
    n->Animacion = &animador;
    n->Ticks = [this] { return reloj; };
    n->Pitido = [this](double f, int32_t d, int32_t p) {
      ++tonos_pedidos;
      hilo->Pitido(f, d, p);
    };
    n->Para_Pitidos = [this] {
      ++paradas;
      hilo->Para_Pitidos();
    };
    camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 0.0; };
  }
  void TearDown() override {
    if (!IsSkipped()) {
      n.reset();
      hilo.reset();
      plat::Set_Audio(nullptr);
      Pitidos_Vario().Texto = tabla_previa;
      Pitidos_Vario().Analiza();
    }
    terreno_test::Terreno::TearDown();
  }
  // One tick 20 ms after the last, the playback `avance` s in.
  void Tick(double avance) {
    animador.avance = avance;
    reloj += 20;
    vista.Viajando = false;
    n->TimerPlayTimer();
  }

  Animador_Fijo animador;
  TCamara_Frame_3D camara{vista};
  std::unique_ptr<TNucleo_Frame_3D> n;
  plat::Silent_Audio salida;
  std::unique_ptr<TThreadPitidos> hilo;
  DString tabla_previa;
  uint32_t reloj = 50000;
  int tonos_pedidos = 0, paradas = 0;
};

TEST_F(Reproduccion3D, AClimbingTrackBeepsTheTablesToneUntilPlaybackPauses) {
  Anyade_Track(visor, 0, 0, 2.0, 60);
  n->Play_Tracks();
  Tick(20.5);
  ASSERT_NEAR(n->Valores_Seguido[0], 2.0, 1e-6);
  EXPECT_EQ(tonos_pedidos, 1);
  // 2 m/s lies half-way between the rows of 1 and 3 m/s: 700 Hz for 150 ms,
  // then 75 ms of silence, again and again.
  ASSERT_TRUE(Espera_Que([&] { return salida.Count("tone") >= 3; }));
  const auto eventos = salida.Events();
  int64_t anterior = -1;
  for (const auto& e : eventos) {
    if (e.What.rfind("tone", 0) != 0) continue;
    EXPECT_EQ(e.What, "tone 700 150");
    if (anterior >= 0) EXPECT_EQ(e.At_Ms - anterior, 225);
    anterior = e.At_Ms;
  }
  // Pause stops the tone: the thread goes quiet.
  const int p = paradas;
  n->Ejecuta_Comanda(1313, false);
  EXPECT_EQ(paradas, p + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const size_t tonos = salida.Count("tone");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(salida.Count("tone"), tonos);
}

TEST_F(Reproduccion3D, SinkingOrSwitchedOffPlaysNoTone) {
  struct Caso {
    const char* nombre;
    double vario;
    bool activo;
    int tonos, paradas;
  } casos[] = {
      {"sinking", -2.0, true, 0, 1},
      {"slower than 0.1 m/s", 0.05, true, 0, 1},
      {"climbing with the option off", 2.0, false, 0, 0},
      {"climbing", 2.0, true, 1, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    visor.Vuelos.Vacia();
    camara.Seguido = nullptr;
    tonos_pedidos = paradas = 0;
    config->Vario_Beep_in_3D.Set_Valor(c.activo);
    Anyade_Track(visor, 0, 0, c.vario, 60);
    n->Play_Tracks();
    Tick(20.5);
    EXPECT_EQ(tonos_pedidos, c.tonos);
    EXPECT_EQ(paradas, c.paradas);
  }
  // Switching the option off by its command stops the tone at once.
  config->Vario_Beep_in_3D.Set_Valor(true);
  paradas = 0;
  n->Ejecuta_Comanda(1343, false);
  EXPECT_FALSE(config->Vario_Beep_in_3D.Valor());
  EXPECT_EQ(paradas, 1);
  Tick(21.5);
  EXPECT_EQ(tonos_pedidos, 1);
}

TEST_F(Reproduccion3D, AViewThatGoesAwayWhileBeepingStopsTheTone) {
  Anyade_Track(visor, 0, 0, 2.0, 60);
  n->Play_Tracks();
  Tick(20.5);
  ASSERT_TRUE(Espera_Que([&] { return salida.Count("tone") >= 1; }));
  n.reset();
  EXPECT_EQ(paradas, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const size_t tonos = salida.Count("tone");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(salida.Count("tone"), tonos);
}

// ---------------------------------------------------------------------------
TEST_F(Reproduccion3D, NearestTrackPointWithTheMatricesReadOnceMatchesTheOnePointProjection) {
  // Three tracks around the target, the second with its ground above some
  // points, the third hidden (only the first two count when hidden).
  Anyade_Track(visor, -300, -200, 2.0, 40);
  Anyade_Track(visor, -200, 100, -1.0, 40, 20);
  TVolGPS* c = Anyade_Track(visor, -250, 250, 0.0, 30);
  c->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  TPuntoCoord objetivo = En_Metros(0, 0);
  objetivo.Altitud = 500;
  vista.Objetivo = objetivo;
  vista.Vista_Inicial();
  vista.Modo_Perspectiva();
  vista.Distancia = 1500;
  vista.Inclinacion = 0.6;
  vista.Rumbo = 0.4;
  ASSERT_TRUE(vista.Actualiza());

  // Point by point, the same window coordinates as IDCOpenGL::Proyecta.
  const TProyeccionVentana3D proyeccion(vista);
  int comparados = 0;
  for (int t = visor.Vuelos.Primer_Indice(); t < visor.Vuelos.Primer_Indice() + visor.Vuelos.Num_Tracks(); ++t)
    for (int j = 0; j < visor.Vuelos.Track(t).Num_Puntos(); ++j) {
      const TPuntoCoord p = visor.Vuelos.Track(t).Punto(j).Coord;
      vector2D una{0, 0}, todas{0, 0};
      bool visible = false;
      vista.Coord_a_Pantalla(p, una, visible, true);
      proyeccion.Proyecta(p, todas);
      ASSERT_EQ(una.x, todas.x);
      ASSERT_EQ(una.y, todas.y);
      ++comparados;
    }
  EXPECT_EQ(comparados, 110);

  // The search over a grid of window points, against the one-point search.
  TNucleo_Frame_3D uno_a_uno(vista, camara);
  uno_a_uno.Visor = &visor;
  uno_a_uno.Proyecta_Pantalla = [this](const TPuntoCoord& c, vector2D& w) {
    bool visible = false;
    vista.Coord_a_Pantalla(c, w, visible, true);
  };
  std::vector<int> tracks_hallados;
  for (int y = -10; y <= 74; y += 6)
    for (int x = -10; x <= 74; x += 6) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const TNucleo_Frame_3D::TCercano r = n->Punto_Track_Cercano(x, y);
      const TNucleo_Frame_3D::TCercano e = uno_a_uno.Punto_Track_Cercano(x, y);
      ASSERT_GE(r.Indice, 0);
      EXPECT_EQ(r.Distancia, e.Distancia);
      EXPECT_EQ(r.Indice, e.Indice);
      EXPECT_EQ(r.Punto, e.Punto);
      EXPECT_EQ(r.Coord.Altitud, e.Coord.Altitud);
      tracks_hallados.push_back(r.Indice);
    }
  // The grid reaches both shown tracks and never the hidden one.
  const int primero = visor.Vuelos.Primer_Indice();
  for (int t : {primero, primero + 1})
    EXPECT_NE(std::find(tracks_hallados.begin(), tracks_hallados.end(), t), tracks_hallados.end()) << t;
  EXPECT_EQ(std::find(tracks_hallados.begin(), tracks_hallados.end(), primero + 2), tracks_hallados.end());
}

}  // namespace
