// The join-tracks and track-times dialogs offscreen, with generated flights:
// when the synchronised join is offered, how each alignment shifts the other
// recording, the altitude question, and the times from a start and a speed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Idioma_gps.h"
#include "Punt_vol.h"
#include "Temps.h"
#include "Unidades.h"
#include "Unit_form_tiempos_tracks.h"
#include "Unit_form_unir_tracks.h"
#include "Vol_gps.h"

namespace {

const TTempsUTC kCero = [] {
  TTempsUTC t;
  t.Pon_Segundos(TTemps::TTemps_Fecha(2024, 6, 1, 10, 0, 0).Segundos());
  return t;
}();

// A flight: `suelo` seconds standing at the start and at the end, `aire`
// seconds flying east at 10 m/s between them, one fix every 10 s from
// `inicio` seconds after 10:00. Altitudes `alt` (+ climb in the air); pulse,
// when asked, 60 plus a tenth of the seconds since 10:00.
std::unique_ptr<TVolGPS> Vuelo(double inicio, double aire, double suelo = 120, float alt = 500,
                               bool pulso = false) {
  test::Carga_Datums();
  auto t = std::make_unique<TVolGPS>(nullptr);
  const double total = suelo * 2 + aire;
  for (double s = 0; s <= total; s += 10) {
    const double en_aire = std::clamp(s - suelo, 0.0, aire);
    auto* p = new TPuntVol(t.get());
    p->Coord = TPuntoCoord(2.0 + en_aire * 10 / 83000.0, 41.5, alt);
    const bool volando = s > suelo && s < suelo + aire;
    p->Alt_GPS = p->Alt_Baro = alt + (volando ? 300.f : 0.f);
    p->Hora = kCero;
    p->Hora.Suma(TDifTemps(inicio + s));
    if (pulso) p->Pon_Pulso(int(60 + (inicio + s) / 10));
    t->Inserta_Punto(p, -1, false);
  }
  if (pulso) t->Campos_Punto.Anyade_Campo(56, 3);
  t->Recalculo_Pendiente = true;
  t->Recalculate(true);
  return t;
}

// Runs the dialog; `usuario` acts in it (it is closed after if still open).
void Ejecuta(TForm_Unir_Tracks& f, TVolGPS& a, TVolGPS& b, int modo, const std::function<void()>& usuario) {
  QTimer::singleShot(0, &f, [&] {
    usuario();
    if (f.isVisible()) f.reject();
  });
  f.Une_Tracks(a, b, modo);
}

TEST(UnirTracks, SynchronisedJoinNeedsLongSimilarFlights) {
  struct Caso {
    double aire_a, aire_b;
    bool posible;
  };
  const Caso casos[] = {
      {1200, 1230, true}, {1200, 1260, true}, {1200, 1320, false}, {240, 240, false}, {1230, 1200, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.aire_b);
    auto a = Vuelo(0, c.aire_a);
    auto b = Vuelo(45, c.aire_b);
    TForm_Unir_Tracks f;
    f.Prepara(*a, *b, TForm_Unir_Tracks::Modo_Track);
    EXPECT_EQ(f.BotonUnirSincronizado->isEnabled(), c.posible);
    EXPECT_EQ(f.LabelDescripcion->text().toStdString(), Idioma_Vuelos.Texto(c.posible ? 181 : 112));
    EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Vuelos.Texto(109));
    // Only tested: B keeps its times.
    EXPECT_TRUE(b->Punto(0).Hora == Vuelo(45, c.aire_b)->Punto(0).Hora);
  }
  auto a = Vuelo(0, 1200);
  auto b = Vuelo(0, 1200);
  TForm_Unir_Tracks f;
  f.Prepara(*a, *b, TForm_Unir_Tracks::Modo_Pulso);
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Vuelos.Texto(198));
}

// The pulse A's point at 10:00 + s got from B.
int Pulso_A(TVolGPS& a, double s) {
  TTempsUTC t = kCero;
  t.Suma(TDifTemps(s));
  const int i = a.Indice_Punto_Tiempo(t, false);
  return i < 0 ? -1 : a.Punto(i).Pulso();
}

TEST(UnirTracks, EachAlignmentShiftsTheOtherRecording) {
  struct Caso {
    const char* nombre;
    std::function<void(TForm_Unir_Tracks&)> boton;
    double aire_b;
    double desfase;  // seconds B is moved
  };
  // B starts 90 s after A; its airborne time differs in the last cases.
  const Caso casos[] = {
      {"synchronised", [](TForm_Unir_Tracks& f) { f.BotonUnirSincronizado->click(); }, 1230, -90},
      {"at start", [](TForm_Unir_Tracks& f) { f.BotonUnirInicio->click(); }, 1500, -90},
      {"at end", [](TForm_Unir_Tracks& f) { f.BotonUnirFinal->click(); }, 1500, -390},
      {"as they are", [](TForm_Unir_Tracks& f) { f.BotonUnirTalCual->click(); }, 1500, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::Guion_Instalado guion;
    auto a = Vuelo(0, 1200);
    auto b = Vuelo(90, c.aire_b, 120, 800, true);
    const TTempsUTC b0 = b->Punto(0).Hora;
    TForm_Unir_Tracks f;
    guion.guion->Respuestas_Caja = {plat::IDNO, plat::IDOK};
    Ejecuta(f, *a, *b, TForm_Unir_Tracks::Modo_Track, [&] { c.boton(f); });
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The question, then the closing box.
    ASSERT_EQ(guion.guion->Cajas.size(), 2u);
    EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Vuelos.Texto(118));
    EXPECT_EQ(guion.guion->Cajas[0].Flags, unsigned(plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION));
    EXPECT_EQ(guion.guion->Cajas[1].Texto, Idioma_Vuelos.Texto(94));
    // B itself never moves.
    EXPECT_TRUE(b->Punto(0).Hora == b0);
    // A's point at 10:10 took B's pulse of 10:10 - desfase.
    EXPECT_EQ(Pulso_A(*a, 600), int(60 + (600 - c.desfase) / 10));
    EXPECT_TRUE(a->Esta_Modificado());
    EXPECT_GE(a->Campos_Punto.Busca_Campo(56), 0);
    // No: B's altitudes were taken (A flies at 800 there, B at 1100).
    EXPECT_FLOAT_EQ(a->Punto(30).Alt_GPS, 1100.f);
  }
}

TEST(UnirTracks, CancelInTheAltitudeQuestionKeepsTheDialogAndShiftsNothing) {
  test::Guion_Instalado guion;
  auto a = Vuelo(0, 1200);
  auto b = Vuelo(90, 1230, 120, 800, true);
  TForm_Unir_Tracks f;
  guion.guion->Respuestas_Caja = {plat::IDCANCEL, plat::IDYES, plat::IDOK};
  Ejecuta(f, *a, *b, TForm_Unir_Tracks::Modo_Track, [&] {
    f.BotonUnirSincronizado->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Pulso_A(*a, 600), 0);
    EXPECT_FALSE(a->Esta_Modificado());
    // A second choice starts from B's own times again.
    f.BotonUnirInicio->click();
    EXPECT_FALSE(f.isVisible());
  });
  ASSERT_EQ(guion.guion->Cajas.size(), 3u);
  EXPECT_EQ(Pulso_A(*a, 600), 60 + 69);
  // Yes: A kept its altitudes.
  EXPECT_FLOAT_EQ(a->Punto(0).Alt_GPS, 500.f);
}

TEST(UnirTracks, HeartRateFileNeverTouchesAltitudesNorAsks) {
  test::Guion_Instalado guion;
  auto a = Vuelo(0, 1200);
  auto b = Vuelo(0, 1200, 120, 1500, true);
  // A point of A that has a pulse keeps it.
  a->Punto(60).Pon_Pulso(150);
  TForm_Unir_Tracks f;
  guion.guion->Respuestas_Caja = {plat::IDOK};
  Ejecuta(f, *a, *b, TForm_Unir_Tracks::Modo_Pulso, [&] { f.BotonUnirTalCual->click(); });
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Vuelos.Texto(94));
  EXPECT_FLOAT_EQ(a->Punto(0).Alt_GPS, 500.f);
  EXPECT_FLOAT_EQ(a->Punto(30).Alt_GPS, 800.f);
  EXPECT_EQ(a->Punto(60).Pulso(), 150);
  EXPECT_EQ(a->Punto(61).Pulso(), 60 + 61);
  if (const char* d = std::getenv("SENDERIX_CAPTURAS")) f.grab().save(QString(d) + "/unir_tracks.png");
}

TEST(UnirTracks, CancelChangesNothing) {
  test::Guion_Instalado guion;
  auto a = Vuelo(0, 1200);
  auto b = Vuelo(0, 1200, 120, 800, true);
  TForm_Unir_Tracks f;
  Ejecuta(f, *a, *b, TForm_Unir_Tracks::Modo_Track, [&] { f.BotCancel->click(); });
  EXPECT_TRUE(guion.guion->Cajas.empty());
  EXPECT_FALSE(a->Esta_Modificado());
  EXPECT_EQ(Pulso_A(*a, 600), 0);
}

TEST(TiemposTracks, SpeedAndStartGiveThePointTimes) {
  struct Caso {
    const char* velocidad;
    bool acepta;
  };
  const Caso casos[] = {{"", false}, {"0", false}, {"0,000001", false}, {"abc", false}, {"4,5", true},
                        {"0.00001", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.velocidad);
    auto t = Vuelo(0, 100, 0);
    const TTempsUTC antes = t->Punto(0).Hora;
    TForm_Tiempos_Tracks f;
    bool abierto_tras_ok = false;
    QTimer::singleShot(0, &f, [&] {
      f.DateTimePickerFecha->setDate(QDate(2023, 5, 4));
      f.DateTimePickerHora->setTime(QTime(9, 30, 0));
      f.EditVelocidad->setText(c.velocidad);
      f.BotOk->click();
      abierto_tras_ok = f.isVisible();
      if (f.isVisible()) f.reject();
    });
    EXPECT_EQ(f.Asigna_Tiempos(*t), c.acepta);
    EXPECT_EQ(abierto_tras_ok, !c.acepta);
    if (!c.acepta) {
      EXPECT_TRUE(t->Punto(0).Hora == antes);
      continue;
    }
    double v = 0;
    ASSERT_TRUE(f.Lee_Velocidad(v));
    const double base = Unidades.De_Unidad_Usuario(v, 3);
    TTempsUTC inicio;
    TTemps::TTemps_Fecha(2023, 5, 4, 9, 30, 0).A_UTC(inicio, Desfase_Horario);
    // Below 0.0001 in the base unit the track keeps its times.
    if (base < 0.0001) {
      EXPECT_TRUE(t->Punto(0).Hora == antes);
      continue;
    }
    EXPECT_DOUBLE_EQ(t->Punto(0).Hora.Segundos(), inicio.Segundos());
    const double d = t->Punto(0).Coord.Distancia(t->Punto(1).Coord, 1);
    EXPECT_NEAR(t->Punto(1).Hora.Segundos() - inicio.Segundos(), d / base, 1e-3);
  }
}

TEST(TiemposTracks, OnePointAndTwoPointsAtOnePlace) {
  test::Carga_Datums();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    TVolGPS t(nullptr);
    for (int i = 0; i < n; ++i) {
      auto* p = new TPuntVol(&t);
      p->Coord = TPuntoCoord(2.0, 41.5, 100);
      t.Inserta_Punto(p, -1, false);
    }
    TForm_Tiempos_Tracks f;
    QTimer::singleShot(0, &f, [&] {
      f.DateTimePickerFecha->setDate(QDate(2023, 5, 4));
      f.DateTimePickerHora->setTime(QTime(9, 30, 0));
      f.EditVelocidad->setText("10");
      f.BotOk->click();
    });
    ASSERT_TRUE(f.Asigna_Tiempos(t));
    TTempsUTC inicio;
    TTemps::TTemps_Fecha(2023, 5, 4, 9, 30, 0).A_UTC(inicio, Desfase_Horario);
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(t.Punto(i).Hora.Segundos(), inicio.Segundos());
  }
}

}  // namespace
