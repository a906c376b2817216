/*
 * Drives the flight animator without waiting or a window: a fake millisecond counter moves the
 * play clock, a fake wall clock paces the sending of positions, and a view on an in-memory picture
 * lets the tests count inked pixels. A typical test adds made-up tracks to the list, calls Inicia,
 * sets the clock with Inicia_En_Tiempo, draws with Pinta and steps with Paso. The order matters,
 * since Pinta fills the entry of each track that following, sending and field values then read.
 * Callbacks and a scripted dialog record what the animator reports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gpsdata/Polilineas_util.h"
#include "Animador.h"
#include "Cjtos_elementos.h"
#include "Config_util.h"
#include "Contenedor.h"
#include "Datos_gps_actual.h"
#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idc_senderix.h"
#include "Nmea_tx.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Tramos_vuelo.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

// A map view on a picture: 1 degree = 100 km, 0.2 pixels per metre.
class Vista_Animador : public IDC_Senderix {
 public:
  // Puts longitude 0.005 at the middle of 400 x 300 pixels, so 0.001 degrees is 20 pixels and
  // longitude 0 falls near x = 100. The counters are cleared last, so a repaint asked for during
  // the set-up is not counted.
  Vista_Animador() {
    imagen.Crea(400, 300);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, 400, 300));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new Proy_Test(true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    TPuntoCoord centro;
    centro.Longitud = 0.005;
    centro.Latitud = 0.0;
    Zoom_Escala_Centro(centro, 0.2);
    repintados = 0;
    con_fondo = 0;
    Limpia();
  }
  // Only counts the request and draws nothing, so tests call Pinta themselves. A call with options
  // counts as one that redraws the background too.
  void Pide_Repintado(const TOpcionesRepintado* o) override {
    ++repintados;
    if (o) ++con_fondo;
  }
  // The rectangle reaches past the picture on every side, so no edge pixel keeps ink from an
  // earlier drawing.
  void Limpia() {
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 302));
  }
  // Four bytes per pixel, stored blue, green, red. The position is not checked here; No_Blancos
  // clips its rectangle to the picture before calling.
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  int No_Blancos(const TRectIG& r) const {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(300, r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(400, r.right); ++x) n += !(Pixel(x, y) == TColorIG::Blanco());
    return n;
  }
  TPointIG Px(double lon, double lat) {
    TPuntoCoord c;
    c.Longitud = lon;
    c.Latitud = lat;
    TPointIG p;
    Coord_a_Pixel(c, p);
    return p;
  }
  // Declared before the canvas that draws on its HDC, so the canvas is destroyed first.
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
  int repintados = 0, con_fondo = 0;
};

TTempsUTC Hora_Anim(double s = 0) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
  t.Suma(TDifTemps(s));
  return t;
}

// A straight track east along the equator: one point every 10 s from lon0,
// 0.001 degrees (100 m) per point.
TVolGPS* Track_Anim(double inicio, int puntos, double lon0, const char* piloto) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < puntos; ++i) {
    auto* p = new TPuntVol;
    // The step is 100 m in the view's test projection but about 111.3 m on the earth, hence the
    // 11.13 m/s expected of the field values.
    p->Coord.Longitud = lon0 + i * 0.001;
    p->Coord.Latitud = 0.0;
    // The altitude grows by 1 m per point, so an interpolated altitude shows the place on the
    // track: 1002.5 is halfway between points 2 and 3.
    p->Coord.Altitud = float(1000 + i);
    p->Alt_GPS = float(1000 + i);
    p->Hora = Hora_Anim(inicio + i * 10);
    t->Anyade_Punto(p, false, false);
  }
  t->Nombre_Piloto = piloto;
  t->Recalculo_Pendiente = true;
  t->Recalculate(true);
  return t;
}

class Animador : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    // Off by default here, because a name under the icon would add ink to the pixel counts.
    config->Draw_Pilot_Name.Set_Valor(false);
    inicio_real_.Pon_Ahora();
    ahora = Ahora(0);
    // Both lambdas read the fixture's members at each call, so a test moves time by changing tick
    // or ahora.
    a.Reloj_Ms = [this] { return tick; };
    a.Hora_Actual = [this] { return ahora; };
    a.Asigna_Vuelos(&vuelos);
  }
  void TearDown() override {
    // The two senders are static and outlive the fixture, while a test's lambdas refer to its
    // locals; left in place they would be called with dangling references.
    TAnimador::Pon_Envio_Posiciones(nullptr);
    TAnimador::Pon_Envio_NMEA(nullptr);
    config = anterior_;
  }
  // One step of the play timer after ms of real time.
  void Paso(int ms) {
    tick += ms;
    a.Paso(vista, true, -1);
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  // The animator holds a pointer to this list, so the list is declared first and destroyed last.
  // Tracks added after SetUp are seen as well.
  TVecVuelos vuelos;
  TAnimador a;
  Vista_Animador vista;
  // The wall clock in seconds after the fixture was made (the animator's
  // last sending is its construction).
  TTempsUTC Ahora(double s) const {
    TTempsUTC t = inicio_real_;
    t.Suma(TDifTemps(s));
    return t;
  }
  int64_t tick = 5000;
  TTempsUTC inicio_real_;
  TTempsUTC ahora;
};

TEST_F(Animador, EmptyListDoesNotStart) {
  EXPECT_FALSE(a.Inicia());
  EXPECT_EQ(a.Estado(), 3);
  EXPECT_EQ(a.Factor_Velocidad(), 0);
  TAnimador sin_lista;
  EXPECT_FALSE(sin_lista.Inicia());
  EXPECT_FALSE(sin_lista.Avance_Rapido());
}

TEST_F(Animador, ClockStartsAtEarliestStartAndRunsBySpeedFastAndRewind) {
  // The starts are 100 s and 30 s; the clock takes the earlier one, whatever the order in the
  // list.
  vuelos.Anyade_Track(Track_Anim(100, 5, 0.0, "A"), -1);
  vuelos.Anyade_Track(Track_Anim(30, 5, 0.0, "B"), -1);
  vuelos.Anyade_Track(new TVolGPS(nullptr), -1);  // no point: no start of its own
  ASSERT_TRUE(a.Inicia());
  EXPECT_TRUE(a.Reloj() == Hora_Anim(30));
  EXPECT_EQ(a.Estado(), 1);
  Paso(200);  // 0.2 s x 10
  EXPECT_NEAR(a.Reloj().Diferencia(Hora_Anim(30)).Segundos(), 2.0, 1e-6);
  Paso(5000);  // a stalled timer counts 1 s at most
  EXPECT_NEAR(a.Reloj().Diferencia(Hora_Anim(30)).Segundos(), 12.0, 1e-6);

  // The rows run in order, each from the state the previous one left. 100 ms at factor 200 is 20
  // s. While paused the reported factor is 0, yet a direct Paso still moves the clock 1 s, at play
  // speed: a caller that wants it to stand must not step.
  struct Caso {
    const char* nombre;
    std::function<void()> accion;
    int estado;
    double factor;
    double avance;  // seconds after 100 ms
  } casos[] = {
      {"fast", [&] { a.Avance_Rapido(); }, 5, 200, 20},
      {"rewind", [&] { a.Retrocede(); }, 4, -200, -20},
      {"play clears both", [&] { a.Inicia(); }, 1, 10, 1},
      {"paused", [&] { a.Pausa(); }, 2, 0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.accion();
    EXPECT_EQ(a.Estado(), c.estado);
    EXPECT_DOUBLE_EQ(a.Factor_Velocidad(), c.factor);
    const TTempsUTC antes = a.Reloj();
    Paso(100);
    EXPECT_NEAR(a.Reloj().Diferencia(antes).Segundos(), c.avance, 1e-6);
  }
  a.Para(&vista);
  EXPECT_EQ(a.Estado(), 3);
}

TEST_F(Animador, IconAtInterpolatedPositionAndTracksNotStartedBlink) {
  vuelos.Anyade_Track(Track_Anim(0, 5, 0.0, "A"), -1);
  vuelos.Anyade_Track(Track_Anim(100, 5, 0.004, "B"), -1);
  ASSERT_TRUE(a.Inicia());
  // Point 1 is at 10 s and point 2 at 20 s, so 15 s gives longitude 0.001 + 0.5 * 0.001 = 0.0015.
  // B, at 0.004, is 50 pixels further east and the two zones do not overlap.
  a.Inicia_En_Tiempo(Hora_Anim(15), 0);  // A halfway between its points 1 and 2
  const TPointIG pa = vista.Px(0.0015, 0), pb = vista.Px(0.004, 0);
  auto zona = [](TPointIG p) { return TRectIG(p.x - 12, p.y - 12, p.x + 12, p.y + 12); };
  std::vector<int> b_visible;
  // Twenty drawings are two whole blink cycles of ten, so B shows in exactly ten of them wherever
  // in the cycle the count begins.
  for (int k = 0; k < 20; ++k) {
    vista.Limpia();
    a.Pinta(vista);
    EXPECT_GT(vista.No_Blancos(zona(pa)), 30) << "A is drawn every time";
    b_visible.push_back(vista.No_Blancos(zona(pb)) > 30);
  }
  // Nothing drawn away from the icons.
  EXPECT_EQ(vista.No_Blancos(TRectIG(0, 0, 400, pa.y - 40)), 0);
  // B has not started: on for 5 drawings, off for 5.
  int cambios = 0, encendidos = 0;
  for (size_t k = 0; k < b_visible.size(); ++k) {
    encendidos += b_visible[k];
    if (k && b_visible[k] != b_visible[k - 1]) ++cambios;
  }
  EXPECT_EQ(encendidos, 10);
  EXPECT_GE(cambios, 3);
  // The first run may be cut short by the starting phase, so the length is checked on the run that
  // begins at the first change.
  for (size_t k = 1; k + 1 < b_visible.size(); ++k)
    if (b_visible[k] != b_visible[k - 1]) {
      for (size_t j = k; j < std::min(k + 5, b_visible.size()); ++j) EXPECT_EQ(b_visible[j], b_visible[k]) << j;
      break;
    }
  EXPECT_NEAR(a.Datos_Track(0)->Posicion.Longitud, 0.0015, 1e-12);
}

TEST_F(Animador, PilotNameBelowTheIconAndStopPaintsTheSavedAreasBack) {
  config->Draw_Pilot_Name.Set_Valor(true);
  vuelos.Anyade_Track(Track_Anim(0, 5, 0.002, "PILOTO"), -1);
  ASSERT_TRUE(a.Inicia());
  a.Inicia_En_Tiempo(Hora_Anim(10), 0);
  const TPointIG p = vista.Px(0.003, 0);
  a.Dibuja_Iconos(vista, false);
  // The label starts at the icon's top-left corner plus (10, 35); the icon
  // is 24 x 24.
  const TRectIG etiqueta(p.x - 12 + 10, p.y - 12 + 35, p.x - 12 + 70, p.y - 12 + 50);
  EXPECT_GT(vista.No_Blancos(etiqueta), 10);
  // The icon ends at p.y + 12 and the label begins at p.y + 23, so the rows between them must stay
  // white.
  EXPECT_EQ(vista.No_Blancos(TRectIG(p.x - 12 + 10, p.y + 14, p.x + 60, p.y + 20)), 0) << "gap above the label";
  a.Para(&vista);
  // Para needs the view to put back the pixels saved under icon and label, white in this picture.
  // It also drops the track's entry, hence the null below.
  EXPECT_EQ(vista.No_Blancos(TRectIG(p.x - 15, p.y - 25, p.x + 97, p.y + 27)), 0) << "the saved area is painted back";
  EXPECT_EQ(a.Datos_Track(0), nullptr);
}

TEST_F(Animador, IconsTurnToTheCourseWhenAsked) {
  vuelos.Anyade_Track(Track_Anim(0, 5, 0.002, "A"), -1);  // flying east
  ASSERT_TRUE(a.Inicia());
  a.Inicia_En_Tiempo(Hora_Anim(15), 0);
  const TPointIG p = vista.Px(0.0035, 0);
  // Counts ink in a strip one pixel thick: lying along the wing it meets 18 pixels or more,
  // crossing it 8 or fewer.
  auto fila = [&](int y) { return vista.No_Blancos(TRectIG(p.x - 12, y, p.x + 12, y + 1)); };
  auto columna = [&](int x) { return vista.No_Blancos(TRectIG(x, p.y - 12, x + 1, p.y + 12)); };
  a.Pinta(vista);
  // The default icon points north: its wing runs across, above the centre.
  EXPECT_GE(fila(p.y - 3), 18);
  EXPECT_LE(columna(p.x + 3), 8);
  vista.Limpia();
  config->Girar_Icons_Animacion.Set_Valor(true);
  a.Pinta(vista);
  // Turned to the east: the wing runs up and down, east of the centre.
  EXPECT_LE(fila(p.y - 3), 8);
  EXPECT_GE(columna(p.x + 3), 18);
  // Rules out a turn to the west, which would put the wing on this side.
  EXPECT_LE(columna(p.x - 3), 8);
  // The option is read at each drawing, without a restart. Turning the icon must not alter the
  // upright image, which is needed again here.
  config->Girar_Icons_Animacion.Set_Valor(false);
  vista.Limpia();
  a.Pinta(vista);
  EXPECT_GE(fila(p.y - 3), 18) << "back upright";
}

TEST_F(Animador, RelativeModeStartsEveryTrackAtItsOwnStartAndRestartsByDurations) {
  // Each track's time is its own start plus one common offset, so the 500 s between the two starts
  // do not count.
  config->Animation_Time_Mode.Set_Valor(1);
  config->Restart_when_Finish.Set_Valor(true);
  vuelos.Anyade_Track(Track_Anim(0, 3, 0.0, "A"), -1);     // 20 s long
  vuelos.Anyade_Track(Track_Anim(500, 5, 0.004, "B"), -1);  // 40 s long
  ASSERT_TRUE(a.Inicia());
  Paso(1000);  // 10 s
  EXPECT_TRUE(a.Tiempo_Track(vuelos.Track(0)) == Hora_Anim(10));
  EXPECT_TRUE(a.Tiempo_Track(vuelos.Track(1)) == Hora_Anim(510));
  // One step counts at most 1 s of real time, 10 s of flight, so 20 s need two steps.
  Paso(1000);
  Paso(1000);  // 30 s: A over, B not
  EXPECT_NEAR(a.Desfase().Segundos(), 30, 1e-6);
  Paso(900);  // 39 s: B still runs
  EXPECT_NEAR(a.Desfase().Segundos(), 39, 1e-6);
  Paso(200);  // 41 s: both over -> again from 0
  EXPECT_NEAR(a.Desfase().Segundos(), 0, 1e-6);
  EXPECT_EQ(a.Estado(), 1);
}

TEST_F(Animador, AbsoluteModeRestartsWhenTheClockPassesEveryEnd) {
  config->Restart_when_Finish.Set_Valor(true);
  vuelos.Anyade_Track(Track_Anim(0, 3, 0.0, "A"), -1);
  ASSERT_TRUE(a.Inicia());
  // The last point is at 20 s. One step of 2 s leads from 19 to 21, and the clock returns to the
  // start itself, not to the start plus the excess.
  a.Inicia_En_Tiempo(Hora_Anim(19), 0);
  EXPECT_FALSE(a.Comprueba_Final());
  Paso(200);  // 21 s
  EXPECT_TRUE(a.Reloj() == Hora_Anim(0));
}

TEST_F(Animador, FinishedTracksCallTheEventAndShowTheGroundIcon) {
  int acabados = 0;
  a.Al_Acabar = [&] { ++acabados; };
  vuelos.Anyade_Track(Track_Anim(0, 3, 0.0, "A"), -1);
  ASSERT_TRUE(a.Inicia());
  a.Pinta(vista);
  EXPECT_EQ(acabados, 0);
  a.Inicia_En_Tiempo(Hora_Anim(20.5), 0);
  a.Pinta(vista);
  EXPECT_EQ(acabados, 0) << "within 1 s of the last point";
  a.Inicia_En_Tiempo(Hora_Anim(21.5), 0);
  a.Pinta(vista);
  EXPECT_EQ(acabados, 1);
  // Compares addresses: the entry must refer to the shared ground image, not to a copy of it.
  EXPECT_EQ(&a.Datos_Track(0)->Icono.Imagen(), &TIconoAnimacion::Icono_Suelo_Defecto());
}

TEST_F(Animador, FollowingMovesTheViewOnlyWhenTheIconLeavesIt) {
  vuelos.Anyade_Track(Track_Anim(0, 100, 0.0, "A"), -1);
  ASSERT_TRUE(a.Inicia());
  a.Inicia_En_Tiempo(Hora_Anim(0), 5);  // no entry for track 5: track 0 is followed
  // Without this drawing there is no entry whose position the view could follow.
  a.Pinta(vista);
  Paso(200);
  EXPECT_EQ(a.Track_Seguido(), 0);
  // The icon is still in view: a repaint is asked for, without the background.
  EXPECT_EQ(vista.repintados, 1);
  EXPECT_EQ(vista.con_fondo, 0);
  config->Modo_Animacion.Set_Valor(2);
  Paso(200);
  EXPECT_EQ(vista.con_fondo, 1) << "modes 2 and 3 redraw the background";
  // 300 s later the icon is 3 km east, far outside: the view centres on it.
  a.Inicia_En_Tiempo(Hora_Anim(300), 0);
  // At 300 s the longitude is 0.030, about x = 700 in the unmoved view of 400 pixels. Once
  // followed it must be at the middle, (200, 150), with the scale kept.
  a.Pinta(vista);
  Paso(200);
  TPointIG p;
  vista.Coord_a_Pixel(a.Datos_Track(0)->Posicion, p);
  EXPECT_NEAR(p.x, 200, 1);
  EXPECT_NEAR(p.y, 150, 1);
  EXPECT_NEAR(vista.Escala(), 0.2, 1e-9);
}

TEST_F(Animador, SendingGgaOrGgamAtMostEvery09SecondsAndFailuresSwitchOff) {
  // Takes the message boxes and keeps them in Cajas, so the test can count them and read their
  // text.
  test::Guion_Instalado guion;
  std::vector<std::string> textos;
  std::vector<bool> opciones;
  std::string respuesta_error;
  bool ocupado = false;
  TAnimador::Pon_Envio_NMEA([&](const char* t, DString&) {
    textos.push_back(t);
    return true;
  });
  TAnimador::Pon_Envio_Posiciones([&](const TVecDatosGPSActual& l, DString& e, bool opcion) {
    opciones.push_back(opcion);
    EXPECT_EQ(l.Num_Elems(), 1);
    // False with an empty text means busy; false with a text means a failure to be shown.
    if (ocupado) return false;
    if (!respuesta_error.empty()) {
      e = respuesta_error.c_str();
      return false;
    }
    return true;
  });
  vuelos.Anyade_Track(Track_Anim(0, 10, 0.001, "Ana"), -1);
  ASSERT_TRUE(a.Inicia());
  a.Pinta(vista);
  config->Enviar_Pos_AnimacionPDA.Set_Valor(1);
  ahora = Ahora(0.5);
  Paso(200);
  EXPECT_TRUE(textos.empty()) << "0.5 s after the last sending";
  ahora = Ahora(1);
  Paso(200);
  ASSERT_EQ(textos.size(), 1u);
  std::string hora;
  TComandaNMEA::Escribe_Hora(Ahora(1), hora);
  // The time is the wall clock, but the position is that of the last Pinta, at flight time 0,
  // though the clock has gone on by 4 s: 0.001 degrees is 0.060 minutes and the altitude is
  // 1000.0. The checksum after the asterisk is not compared.
  EXPECT_EQ(textos[0].rfind("$GPGGA," + hora + ",0000.000,N,00000.060,E,1,5,0,1000.0,M,0,M,0,0*", 0), 0u)
      << textos[0];
  EXPECT_EQ(textos[0].substr(textos[0].size() - 2), "\r\n");

  // Two tracks: the GGAM form with speed, course and the pilot.
  vuelos.Anyade_Track(Track_Anim(1000, 10, 0.004, "Bea"), -1);
  // Makes the entry for the second track, so that its position can go into the next message.
  a.Pinta(vista);
  ahora = Ahora(2);
  Paso(200);
  ASSERT_EQ(textos.size(), 2u);
  EXPECT_NE(textos[1].find("$GPGGAM,"), std::string::npos);
  EXPECT_NE(textos[1].find(",-1,-1,Ana*"), std::string::npos) << textos[1];
  EXPECT_NE(textos[1].find(",-1,-1,Bea*"), std::string::npos) << "B waits at its first point";
  vuelos.Vuelos.Borra_Elem(1);
  // Drawing again brings the entries in line with the shortened list; the sender above expects a
  // single position.
  a.Pinta(vista);

  // A busy sender is not reported; the options stay on.
  config->Enviar_Pos_Animacion.Set_Valor(2);
  ocupado = true;
  ahora = Ahora(3);
  Paso(200);
  EXPECT_EQ(opciones, std::vector<bool>{true});
  EXPECT_TRUE(guion.guion->Cajas.empty());
  EXPECT_EQ(config->Enviar_Pos_Animacion.Valor(), 2);
  // A failure with a text: shown once, both options off.
  ocupado = false;
  respuesta_error = "Error prot.Envia_Punto";
  ahora = Ahora(4);
  Paso(200);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "Error prot.Envia_Punto");
  EXPECT_EQ(guion.guion->Cajas[0].Flags & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
  EXPECT_EQ(config->Enviar_Pos_Animacion.Valor(), 0);
  EXPECT_EQ(config->Enviar_Pos_AnimacionPDA.Valor(), 0);
  ahora = Ahora(5);
  // Both options are now off, so a further second brings no new attempt and no second box.
  Paso(200);
  EXPECT_EQ(guion.guion->Cajas.size(), 1u);
}

TEST_F(Animador, PocketPcWithoutItsLinkShowsItsTextOnce) {
  test::Guion_Instalado guion;
  vuelos.Anyade_Track(Track_Anim(0, 10, 0.001, "Ana"), -1);
  // No NMEA sender is installed in this test, so the first attempt must end in a message and
  // switch the option off.
  ASSERT_TRUE(a.Inicia());
  a.Pinta(vista);
  config->Enviar_Pos_AnimacionPDA.Set_Valor(1);
  ahora = Ahora(1);
  Paso(200);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_FALSE(guion.guion->Cajas[0].Texto.empty());
  EXPECT_EQ(config->Enviar_Pos_AnimacionPDA.Valor(), 0);
}

TEST_F(Animador, AnAttachmentPassedOnSuccessiveDrawingsIsReportedOnce) {
  TVolGPS* t = Track_Anim(0, 5, 0.0, "A");
  t->Punto(1).Adjuntos = new TContenedor(&t->Punto(1));
  t->Punto(1).Adjuntos->Anyade_Fichero("foto.jpg", "", 0);
  vuelos.Anyade_Track(t, -1);
  std::vector<const TContenedor*> vistos;
  a.Al_Adjunto = [&](TContenedor* c, const TDifTemps&) { vistos.push_back(c); };
  ASSERT_TRUE(a.Inicia());
  a.Inicia_En_Tiempo(Hora_Anim(5), 0);
  for (int k = 0; k < 7; ++k) {  // 5 s to 17 s: point 1 (10 s) is passed at 11 s
    a.Pinta(vista);
    Paso(200);
  }
  EXPECT_TRUE(a.Reloj() == Hora_Anim(19));
  // Four of the drawings, at 11, 13, 15 and 17 s, come after the point, yet its container is
  // reported once.
  EXPECT_EQ(vistos, std::vector<const TContenedor*>{t->Punto(1).Adjuntos});
}

// Fast play passes several points in one step: the latest attachment passed
// opens, one the step did not reach or a section jump skipped does not.
TEST_F(Animador, AStepOverSeveralPointsStillOpensTheLatestAttachmentPassed) {
  TVolGPS* t = Track_Anim(0, 40, 0.0, "A");
  t->Tramos->Inserta(new TTransicion(t, 0, 5));    // 0 .. 50 s
  t->Tramos->Inserta(new TTransicion(t, 30, 35));  // 300 .. 350 s
  // These points are at 20, 30 and 250 s. The fast step passes the first two, and only the later
  // of them is to be reported.
  for (int k : {2, 3, 25}) {
    t->Punto(k).Adjuntos = new TContenedor(&t->Punto(k));
    t->Punto(k).Adjuntos->Anyade_Fichero("foto.jpg", "", 0);
  }
  vuelos.Anyade_Track(t, -1);
  std::vector<std::pair<const TContenedor*, double>> vistos;
  a.Al_Adjunto = [&](TContenedor* c, const TDifTemps& desde) { vistos.emplace_back(c, desde.Segundos()); };
  ASSERT_TRUE(a.Inicia());
  a.Inicia_En_Tiempo(Hora_Anim(5), 0);
  a.Pinta(vista);
  ASSERT_TRUE(a.Avance_Rapido());
  Paso(1000);  // one step of fast play: 5 s to 5 s + 10 s × the fast factor
  const double reloj = 5 + 10.0 * TAnimador::Factor_Rapido;
  // Guards the test itself: if the fast factor changes, the step must still go beyond point 3 and
  // stop short of point 25. With factor 20 the clock reaches 205 s.
  ASSERT_GT(reloj, 45.0);
  ASSERT_LT(reloj, 250.0);
  a.Pinta(vista);
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].first, t->Punto(3).Adjuntos);
  // The second value is the time since the point was passed: 205 - 30 = 175 s.
  EXPECT_DOUBLE_EQ(vistos[0].second, reloj - 30);
  ASSERT_TRUE(a.Tramo_Siguiente());  // to 300 s, over point 25
  a.Pinta(vista);
  EXPECT_EQ(vistos.size(), 1u);
}

TEST_F(Animador, SectionJumpsOnlyWithOneTrack) {
  TVolGPS* t = Track_Anim(0, 20, 0.0, "A");
  t->Tramos->Inserta(new TTransicion(t, 0, 5));   // 0 .. 50 s
  t->Tramos->Inserta(new TTransicion(t, 10, 15));  // 100 .. 150 s
  vuelos.Anyade_Track(t, -1);
  ASSERT_TRUE(a.Inicia());
  // A jump starts from the section that holds the clock: 20 s goes on to 100, and 120 s goes back
  // to 0, not to the start of its own section. Between sections (70 s), or with no section on that
  // side, the clock stays put and the call still returns true.
  struct Caso {
    double reloj;
    bool siguiente;
    double espera;
  } casos[] = {{20, true, 100}, {120, false, 0}, {20, false, 20}, {70, true, 70}, {120, true, 120}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.reloj);
    a.Inicia_En_Tiempo(Hora_Anim(c.reloj), 0);
    EXPECT_TRUE(c.siguiente ? a.Tramo_Siguiente() : a.Tramo_Anterior());
    EXPECT_TRUE(a.Reloj() == Hora_Anim(c.espera));
  }
  vuelos.Anyade_Track(Track_Anim(0, 3, 0.0, "B"), -1);
  a.Inicia_En_Tiempo(Hora_Anim(20), 0);
  // With two tracks the call returns false and leaves the clock alone.
  EXPECT_FALSE(a.Tramo_Siguiente());
  EXPECT_TRUE(a.Reloj() == Hora_Anim(20));
}

TEST_F(Animador, FieldValuesOfTheFollowedTrack) {
  vuelos.Anyade_Track(Track_Anim(0, 10, 0.0, "Ana"), -1);
  ASSERT_TRUE(a.Inicia());
  TValCampo v;
  // True here says only that the call was accepted, not that a value was filled in; before the
  // first Pinta there is no entry to read.
  EXPECT_TRUE(a.Valor_Campo(21, v, true, false));
  EXPECT_TRUE(v.Texto.Es_Vacia()) << "no entry yet: nothing filled";
  a.Inicia_En_Tiempo(Hora_Anim(25), 0);
  a.Pinta(vista);
  // At 25 s the track is halfway between points 2 and 3: altitude 1002.5 and a course due east, pi
  // / 2 in radians. A row with a text is compared as text, the others as numbers within 0.05.
  struct Caso {
    int id;
    double valor;
    const char* texto;
  } casos[] = {{21, 11.13, nullptr}, {41, 1002.5, nullptr}, {22, M_PI / 2, nullptr}, {605, 0, "Ana"},
               {607, 0, ""}, {47, 0, nullptr}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    TValCampo w;
    EXPECT_TRUE(a.Valor_Campo(c.id, w, true, false));
    if (c.texto)
      EXPECT_EQ(std::string(w.Texto.Texto()), c.texto);
    else
      EXPECT_NEAR(w.Valor(), c.valor, 0.05);
  }
}

}  // namespace
