/*
 * Couples a position simulator to the 3D camera through one shared pointer: Camara.Seguido decides
 * whether a tick moves the camera at all. Activa_Simulador copies the camera's target and heading
 * into Simulador; while it is followed, each Paso runs the other way, from Simulador back to the
 * camera. Altitude and vertical speed drags write into the simulator at once in Mueve, while a
 * steering drag only stores an angle that Aplica uses on the next tick. Hooks are tested before
 * each call, so the code runs with none set.
 */
#include "Simulador_frame_3d.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "Config_gps.h"
#include "Idc_opengl.h"
#include "Pitidos.h"
#include "Plat_folders.h"
#include "Texturas_gl.h"

namespace {
constexpr double kPi_Sim = 3.141592653589793;
}  // namespace

// ---------------------------------------------------------------------------
void TVolante::Pulsa(int x, int y, int modo, TSimulador& s) {
  X = x;
  Y = y;
  Modo = modo;
  Arrastrando = true;
  Altitud_Inicial = s.Posicion.Altitud;
  Vario_Inicial = s.Vario;
}

void TVolante::Mueve(int x, int y, int modo, TSimulador& s) {
  const double dx = X - x, dy = Y - y;
  // The whole offset counts on every move: holding the mouse above the
  // press point keeps climbing.
  switch (modo) {
    // The angle is replaced, not accumulated: 100 pixels to the left of the press point give 18
    // degrees however many moves arrive, whereas the other two modes add dy again on each move.
    case Modo_Volante: Angulo = dx * 90 * 0.002; break;
    case Modo_Altura: s.Posicion.Altitud = float(s.Posicion.Altitud + dy); break;
    case Modo_Vario: s.Vario += dy * 0.001; break;
    default: break;
  }
}

void TVolante::Aplica(TSimulador& s, double dt) {
  // Arrastrando is not tested here; the turn ends because Suelta sets Angulo to 0. An angle of 18
  // held for one second adds 0.18 to Rumbo.
  if (Modo == Modo_Volante) s.Rumbo += Angulo * 0.01 * dt;
}

void TVolante::Pinta(IDC_3D_Coords& dc, TSimulador& s) {
  if (!Visible || !Arrastrando || dc.Sin_Textos) return;
  const double ancho = dc.Ancho() > 0 ? dc.Ancho() : 1, alto = dc.Alto() > 0 ? dc.Alto() : 1;
  dc.Guarda_Matrices();
  dc.Activa_Profundidad(false);
  glMatrixMode(GL_MODELVIEW);
  // Pixels become -1..1 with y upwards: X 200 in a window 800 wide gives -0.5.
  glTranslated(X / ancho * 2 - 1, -(Y / alto * 2 - 1), 0);
  if (Modo == Modo_Volante) {
    glRotated(Angulo, 0, 0, 1);
    if (Textura && Textura->Es_Valida()) {
      const double T = Textura->Tamanyo;
      const vector3D v[4] = {{-0.15, -0.15, 0}, {0.15, -0.15, 0}, {0.15, 0.15, 0}, {-0.15, 0.15, 0}};
      const vector2D t[4] = {{0, T}, {T, T}, {T, 0}, {0, 0}};
      dc.Pinta_Poligono_Textura(v, t, 4, *Textura);
    }
  } else if (Modo == Modo_Altura) {
    Pinta_Escala(dc, Altitud_Inicial, s.Posicion.Altitud, 0, 10000);
  } else if (Modo == Modo_Vario) {
    Pinta_Escala(dc, Vario_Inicial, s.Vario, -20, 20);
  }
  dc.Activa_Profundidad(true);
  dc.Restaura_Matrices();
}

void TVolante::Pinta_Escala(IDCOpenGL& dc, double inicio, double actual, double minimo, double maximo) {
  const double r = maximo - minimo;
  if (r == 0) return;
  // The press point stands for the starting value, so heights are relative to a. An altitude
  // dragged from 2000 to 3000 gives a 0.2 and b 0.3: the line runs from 0.8 down to -0.2 and the
  // moving mark sits at 0.1.
  const double a = (inicio - minimo) / r, b = (actual - minimo) / r;
  dc.Asigna_Color(TColorIG::Negro());
  dc.Grosor_Linea(2);
  dc.Pinta_Linea(vector3D(0, 1 - a, 0), vector3D(0, -a, 0));
  dc.Pinta_Linea(vector3D(0, 0, 0), vector3D(0.2, 0, 0));
  dc.Pinta_Linea(vector3D(-0.2, b - a, 0), vector3D(0.2, b - a, 0));
  dc.Grosor_Linea(1);
}

void TVolante::Libera() {
  if (Textura) Textura->Libera();
}

// ---------------------------------------------------------------------------
TSimulador_Frame_3D::TSimulador_Frame_3D(IDC_3D_Coords& dc, TCamara_Frame_3D& camara, TNucleo_Frame_3D& nucleo)
    : Dc(dc), Camara(camara), Nucleo(nucleo) {
  Reproduce = [](const std::string& f) { Thread_Pitidos().Reproduce(f.c_str(), false); };
}

std::string TSimulador_Frame_3D::Fichero_Laser() { return plat::Program_Folder() + "/symbols/sounds/LASER.WAV"; }

void TSimulador_Frame_3D::Activa_Simulador() {
  if (!Nucleo.Modo_Simulador && Aviso) Aviso();
  Nucleo.Modo_Simulador = !Nucleo.Modo_Simulador;
  const bool activo = Nucleo.Modo_Simulador;
  if (Muestra_Controles) Muestra_Controles(activo);
  Botones();
  if (activo) {
    const double suelo = Camara.Altura_Relieve ? Camara.Altura_Relieve(Dc.Objetivo, -1.0) : -1.0;
    const int modo = config ? config->ModoSimulador3D.Valor() : 1;
    // Mode 1 starts in the air: over ground at 800 a target at 850 is raised to 1300, while one at
    // 950 keeps its altitude. The other modes start at ground height.
    if (modo != 1)
      Dc.Objetivo.Altitud = float(suelo);
    else if (suelo + 100 > Dc.Objetivo.Altitud)
      Dc.Objetivo.Altitud = float(suelo + 500);
    // Paso applies the same formula to get the camera's heading back; it is its own inverse, so
    // the heading survives the round trip.
    Simulador.Inicia(Nucleo.Hora_Actual(), Dc.Objetivo, -Dc.Rumbo - kPi_Sim / 2);
    Simulador.Velocidad = Velocidad_Inicial;
    Camara.Seguido = &Simulador;
    Dc.Quita_Distancia(false);
    Dc.Sigue_Rumbo = true;
    if (Enlaza_Control) Enlaza_Control();
    if (!Dc.Perspectiva) Dc.Modo_Perspectiva();
    Botones();
    Nucleo.Inicia_Bucle();
  } else {
    Mira = false;
    if (Seguido()) {
      Camara.Seguido = nullptr;
      Dc.Quita_Distancia(true);
      Botones();
    }
  }
  if (Redimensiona) Redimensiona();
}

void TSimulador_Frame_3D::Activa_Volante(int ancho, int alto) {
  Volante.Visible = !Volante.Visible;
  Nucleo.Volante = Volante.Visible;
  Volante.X = ancho / 2;
  Volante.Y = alto / 2;
  Repinta();
}

bool TSimulador_Frame_3D::Comprueba_Track() {
  if (!Simulador.Track || !Existe_Track || Existe_Track(Simulador.Track)) return false;
  // The user deleted the recorded track: the simulator must not write into it.
  Simulador.Track = nullptr;
  Simulador.Grabando = false;
  if (Track_Olvidado) Track_Olvidado();
  return true;
}

void TSimulador_Frame_3D::Paso(const TTempsUTC& t) {
  Comprueba_Track();
  // With no earlier hour dt is 0, so neither the wheel nor gravity acts on that tick.
  const double dt = Simulador.Ultima_Hora.Es_Nulo() ? 0.0 : t.Diferencia(Simulador.Ultima_Hora).Seg;
  std::vector<int> pulsadas, soltadas;
  pulsadas.reserve(4);
  soltadas.reserve(4);
  TJoystick& j = Joystick_3D();
  j.Inicializa();
  Simulador.Lee_Joystick(j, pulsadas, soltadas);
  Volante.Aplica(Simulador, dt);
  Simulador.Avanza(t);
  if (Simulador.Track && Actualiza_Track_3D) Actualiza_Track_3D(*Simulador.Track);
  // After Avanza, so that a waypoint from button 1 lands on the new position.
  for (int b : pulsadas) Boton_Joystick(b, true);
  for (int b : soltadas) Boton_Joystick(b, false);
  if (Refresca_Control) Refresca_Control();
  TPuntoCoord& p = Simulador.Posicion;
  if (!config || config->ModoSimulador3D.Valor() != 1) {
    double g = Camara.Altura_Terreno ? Camara.Altura_Terreno(p, -19999.0) : -19999.0;
    if (std::fabs(g + 19999) < 0.01) g = 0;
    // From 10 m above the ground downwards the simulator is set on it: ground 300 and altitude 309
    // give 300. Higher up, half a second takes 4.9 off Vario.
    if (g + 10 >= p.Altitud) {
      p.Altitud = float(g);
      Simulador.Vario = 0;
    } else {
      Simulador.Vario += -Gravedad * dt;
    }
  } else {
    double h = 0;
    Camara.Eleva_Sobre_Terreno(p, 0, h);
  }
  if (Seguido()) {
    Dc.Avanza_Hacia(p);
    Dc.Gira_Hacia(-Simulador.Rumbo - kPi_Sim / 2);
    if (Simulador.Modo_Vertical == 1) Dc.Inclinacion = -Simulador.Cabeceo;
    if (Dc.Distancia < 0.1) Dc.Alabeo = -Simulador.Alabeo;
  }
}

void TSimulador_Frame_3D::Boton_Joystick(int boton, bool pulsado) {
  switch (boton) {
    case 1:
      if (pulsado && Nuevo_Waypoint) Nuevo_Waypoint(Simulador.Posicion);
      break;
    case 2: {
      if (!Seguido()) break;
      if (pulsado) {
        Mira = true;
        Repinta();
        break;
      }
      // The laser fires on release. Over sky the sight still goes, but no waypoint or sound
      // follows.
      Mira = false;
      TPuntoCoord c;
      if (Punto_Terreno && Punto_Terreno(int(Dc.Ancho_Ventana) / 2, int(Dc.Alto_Ventana) / 2, c)) {
        if (Nuevo_Waypoint) Nuevo_Waypoint(c);
        if (Reproduce) Reproduce(Fichero_Laser());
      }
      break;
    }
    case 3:
      if (pulsado && Reproduce) Reproduce(Fichero_Laser());
      break;
    default:
      break;
  }
}

void TSimulador_Frame_3D::Vista_Simulador() {
  if (!Activo()) return;
  Camara.Seguido = &Simulador;
  Dc.Inicia_Viaje(Simulador.Posicion, -1.0);
  Dc.Sigue_Rumbo = true;
  Botones();
  Nucleo.Inicia_Bucle();
}

void TSimulador_Frame_3D::Cambia_Velocidad(double factor) {
  if (!Activo() || factor <= 0) return;
  // The factor is inverted: 0.5 takes 100 m/s to 200, with Velocidad_Maxima as the ceiling.
  const double r = 1 / factor;
  if (Simulador.Velocidad > 0.5)
    Simulador.Velocidad = std::min(Simulador.Velocidad * r, Velocidad_Maxima);
  else
    Simulador.Velocidad = r >= 1 ? 0.2777777777777778 : 0.0;
  if (Refresca_Control) Refresca_Control();
}
