// The 3D frame's simulator mode as the window shows it: the simulator's
// control bar in PanelSimulador, the simulator view of the viewpoint menu,
// the first-time notice, the mouse and the wheel steering the simulator, and
// the simulator's object, the laser sight and the steering wheel in the
// scene. The logic is TSimulador_Frame_3D's (Simulador_frame_3d.h).
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTimer>

#include <GL/gl.h>

#include "Balizas.h"
#include "Capas_3d.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Modelo_visor_3d.h"
#include "Plat_dialogs.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_control_simulador.h"
#include "Unit_frame_gl.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

// Joins the simulator's logic to the window in both directions. Crea_Simulador has to run first:
// it gives the logic its callbacks and lends its address to nucleo_ and camara_. From then on the
// mouse and wheel methods turn input into calls on simulador_3d_ and answer whether they used it,
// while the painting methods read its state back.
std::function<int(const char*, const char*, unsigned, bool*)> TFrame_3D::Pregunta_Check;

namespace {
// The play timer's interval in simulator mode (the class library's default).
constexpr int kIntervalo_Play_Ms = 1000;
}  // namespace

// PanelSimulador, TimerPlay and MenuPuntoVistaSimulador must exist before this call. The callbacks
// capture this and the cores keep pointers into simulador_3d_, so the frame must stay at its
// address while they are in use.
void TFrame_3D::Crea_Simulador() {
  auto* capa = new QHBoxLayout(PanelSimulador);
  capa->setContentsMargins(0, 0, 0, 0);
  Frame_Control_Simulador1 = new TFrame_Control_Simulador(PanelSimulador);
  Frame_Control_Simulador1->setObjectName("Frame_Control_Simulador1");
  capa->addWidget(Frame_Control_Simulador1);
  TimerPlay->setInterval(kIntervalo_Play_Ms);
  connect(MenuPuntoVistaSimulador, &QAction::triggered, this, [this] { MenuPuntoVistaSimuladorClick(); });
  simulador_3d_.Volante.Textura = &Textura_Volante;
  nucleo_.Simulador = &simulador_3d_;
  camara_.Simulador = &simulador_3d_.Simulador;

  TSimulador_Frame_3D& s = simulador_3d_;
  // With Pregunta_Check set, the state of its check box is stored and can silence later notices.
  // The plain message box has no check, so the setting stays as it was and the notice comes again.
  s.Aviso = [] {
    if (!config || !config->Mostras_Aviso_Simulador_3D.Valor()) return;
    bool mostrar = true;
    if (Pregunta_Check) {
      Pregunta_Check(Idioma_3D.Texto(7), Idioma_DorodEDE.Texto(1), plat::MB_OK, &mostrar);
      config->Mostras_Aviso_Simulador_3D.Set_Valor(mostrar);
    } else {
      plat::Message_Box(Idioma_3D.Texto(7), Idioma_DorodEDE.Texto(1), plat::MB_OK);
    }
  };
  s.Muestra_Controles = [this](bool activo) {
    MenuPuntoVistaSimulador->setVisible(activo);
    // Full screen hides the bar but not the menu entry, and the timer below follows activo alone,
    // so the simulation keeps running there.
    PanelSimulador->setVisible(activo && !pantalla_completa_);
    if (activo)
      TimerPlay->start();
    else
      TimerPlay->stop();
  };
  s.Enlaza_Control = [this] {
    Frame_Control_Simulador1->Inicializa(
        &simulador_3d_.Simulador,
        [this](TVolGPS* track) {
          // The viewer is tested when a track arrives, not when the control is linked, because
          // visor_ may have changed in between.
          if (visor_) visor_->Vuelos.Anyade_Track(track, -1);
        },
        [this](TSimulador& simulador) {
          if (Dialogo_Simulador) Dialogo_Simulador(this, simulador);
        });
    Frame_Control_Simulador1->Refresca();
  };
  s.Refresca_Control = [this] { Frame_Control_Simulador1->Refresca(); };
  s.Redimensiona = [this] { FrameResize(); };
  s.Actualiza_Track_3D = [this](TVolGPS& track) { Actualiza_Track_3D(track, false); };
  s.Punto_Terreno = [this](int x, int y, TPuntoCoord& c) { return Simulador_Punto_Terreno(x, y, c); };
  s.Nuevo_Waypoint = [this](const TPuntoCoord& c) { Nuevo_Waypoint(c); };
  s.Existe_Track = [this](const TVolGPS* t) { return visor_ && visor_->Contiene_Elemento(t); };
  s.Track_Olvidado = [this] { Frame_Control_Simulador1->CheckBoxCrearTrack->setChecked(false); };
}

void TFrame_3D::Activa_Simulador() { simulador_3d_.Activa_Simulador(); }

void TFrame_3D::Activa_Volante() {
  simulador_3d_.Activa_Volante(PaintBox3D->width(), PaintBox3D->height());
  Actualiza_Botones();
}

void TFrame_3D::MenuPuntoVistaSimuladorClick() { simulador_3d_.Vista_Simulador(); }

bool TFrame_3D::Simulador_Punto_Terreno(int x, int y, TPuntoCoord& c) {
  if (!modelo_ || !modelo_->capas || !modelo_->Capas_Creadas() || !visor_ || !dc_.Hay_Contexto()) return false;
  // The terrain query works through OpenGL, so the context is made current around it; the tests
  // above return before that and leave c untouched.
  PaintBox3D->makeCurrent();
  const bool hay = modelo_->capas->Punto_Terreno_Pantalla(dc_, *visor_, vector2D(x, y), c, false);
  PaintBox3D->doneCurrent();
  return hay;
}

// ---------------------------------------------------------------------------
bool TFrame_3D::Pulsa_Simulador(int x, int y) {
  if (!simulador_3d_.Volante.Visible || !nucleo_.Modo_Simulador) return false;
  // The press counts as handled wherever it lands, because the outcome of Pulsa is not consulted.
  simulador_3d_.Volante.Pulsa(x, y, modo_arrastre_, simulador_3d_.Simulador);
  return true;
}

// Returns whether the drag was used. Modes 3 and 7 are always taken, mode 5 only with the steering
// wheel shown in simulator mode. Without the wheel, mode 3 steers directly: dx = 50 adds 0.5 to
// Rumbo.
bool TFrame_3D::Arrastra_Simulador(int modo, int x, int y, double dx, double dy) {
  TVolante& v = simulador_3d_.Volante;
  TSimulador& s = simulador_3d_.Simulador;
  switch (modo) {
    case 3:
      if (v.Visible) {
        v.Mueve(x, y, modo, s);
      } else {
        s.Rumbo += 0.01 * dx;
        Gira_Camara(-0.01 * dy, 0);
      }
      return true;
    case 5:
      if (!v.Visible || !nucleo_.Modo_Simulador) return false;
      v.Mueve(x, y, modo, s);
      return true;
    case 7:
      // With the wheel hidden the drag is still reported as used, though nothing moves.
      if (v.Visible) v.Mueve(x, y, modo, s);
      return true;
    default:
      return false;
  }
}

void TFrame_3D::Suelta_Simulador() {
  if (simulador_3d_.Volante.Visible) simulador_3d_.Volante.Suelta();
}

bool TFrame_3D::Rueda_Simulador(unsigned estado, int delta) {
  if (!(estado & Estado_Ctrl)) return false;
  // Factor_Rueda needs this output argument; only its return value matters here.
  double a = 0;
  simulador_3d_.Cambia_Velocidad(TCamara_Frame_3D::Factor_Rueda(delta, estado & Estado_Shift, a));
  return true;
}

// ---------------------------------------------------------------------------
void TFrame_3D::Pinta_Simulador(IDC_3D_Coords& dc) {
  if (!simulador_3d_.Objeto_Visible() || objetos_.Icono_Simulador.Vacio()) return;
  TSimulador& s = simulador_3d_.Simulador;
  // A copy is raised over the terrain, so that painting never alters the simulated position.
  TPuntoCoord p = s.Posicion;
  double h = 0;
  camara_.Eleva_Sobre_Terreno(p, 0, h);
  vector3D P(0, 0, 0);
  // Leaving before Inicia_Ejes_Locales keeps it paired with Acaba_Ejes_Locales.
  if (!dc.Coord_a_3D(p, P)) return;
  dc.Inicia_Ejes_Locales(P);
  const double escala = config ? config->Escala_Objetos3D.Valor() : 1.0;
  objetos_.Icono_Simulador.Pinta(P, dc, s.Rumbo, escala, s.Alabeo, TObjetos_Frame_3D::Factor_Vertical(), s.Cabeceo);
  dc.Acaba_Ejes_Locales();
}

void TFrame_3D::Pinta_Mira(IDC_3D_Coords& dc) {
  if (!simulador_3d_.Mira_Visible() || dc.Sin_Textos || !Textura_Objetivo.Es_Valida() || dc.Alto() <= 0) return;
  const double aspecto = double(dc.Ancho()) / dc.Alto();
  dc.Guarda_Matrices();
  glMatrixMode(GL_MODELVIEW);
  glScaled(1 / aspecto, 1, 1);
  dc.Activa_Profundidad(false);
  const double T = Textura_Objetivo.Tamanyo;
  // Half the side in a view that runs from -1 to 1, which keeps the sight at its texture's pixel
  // size. With T = 64 and a height of 800, s is 0.08, and 0.16 of the 2 units is 64 pixels. The
  // scaling by 1 / aspecto does the same for the width.
  const double s = T / dc.Alto();
  const vector3D v[4] = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
  const vector2D t[4] = {{0, T}, {T, T}, {T, 0}, {0, 0}};
  dc.Pinta_Poligono_Textura(v, t, 4, Textura_Objetivo);
  dc.Activa_Profundidad(true);
  dc.Restaura_Matrices();
}
