// The background of the 3D frame: the ground band below the horizon, the sky
// gradient above it and the glow that fades into space, the stars, and the
// globe with its rim in space mode. The numbers come from Cielo_3d.h; this
// file only turns them into OpenGL drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Config_gps.h"
#include "Datums.h"
#include <GL/gl.h>
#include "Unit_frame_3d.h"

namespace {
constexpr double kPi_Fondo = 3.141592653589793;
// Near the far plane, so that everything of the scene covers the bands.
constexpr double Z_Fondo = 0.9999996;

// Kept for the life of the process: the sky must not change between frames.
std::vector<TEstrella3D>& Estrellas() {
  static std::vector<TEstrella3D> estrellas;
  return estrellas;
}

TColorIG Color_Config(const TintConfig& c) { return TColorIG(uint32_t(c.Valor())); }
}  // namespace

// Draws the stars first, then ground, sky and glow. The stars come before the altitude and
// perspective test, so above 100000 they are the only background drawn here. Every early return
// lies before Guarda_Matrices, which keeps it paired with Restaura_Matrices.
void TFrame_3D::Pinta_Fondo(IDC_3D_Coords& dc) {
  if (dc.Sin_Textos) return;
  const double A = dc.Altitud_Camara();
  const bool espacio = config && config->Space_3D_Enabled.Valor();
  const int tipo = config ? config->Tipo_Fondo_3D.Valor() : 0;
  if (espacio && (A > 13000 || tipo == 3)) Pinta_Estrellas(dc);
  if (A < -1000 || A > 100000 || !dc.Perspectiva) return;
  const double aspecto = dc.Alto() > 0 ? double(dc.Ancho()) / dc.Alto() : 1.0;
  double q = 0, e = 0, m = 0;
  if (std::fabs(dc.Inclinacion) > Pendiente_Maxima_Horizonte) {
    if (!Horizonte_Vertical(dc.Inclinacion, q)) return;
  } else {
    TPuntoCoord camara;
    if (!dc.Posicion_Camara(camara)) return;
    // The floor of 500 keeps a usable horizon distance when the camera is at or below sea level.
    const double h = std::max(A, 500.0);
    const double D = Distancia_Horizonte(h);
    auto proyecta = [&](double rumbo, vector3D& v) {
      TPuntoCoord p;
      camara.Desplaza(p, rumbo, D);
      p.Altitud = 0;
      bool visible = false;
      dc.Coord_a_Ventana(p, v, visible, false);
    };
    vector3D v;
    proyecta(dc.Rumbo + kPi_Fondo, v);
    q = Altura_Horizonte(v.x, v.y, aspecto);
    if (espacio && h > 2000) {
      const double w = std::min(60.0, dc.Campo_Vision * 0.5 * dc.Ancho() / (dc.Alto() + 0.000001));
      vector3D lado;
      proyecta(dc.Rumbo + kPi_Fondo + w * kPi_Fondo / 180, lado);
      // e is how far the horizon moves at the edges and m at half way, a quarter of e as on a
      // parabola: with q 0.10 and lado.y 0.06, e is -0.04 and m is -0.01.
      e = lado.y - q;
      m = (0.75 * q + 0.25 * lado.y) - q;
    }
  }
  dc.Guarda_Matrices();
  glMatrixMode(GL_MODELVIEW);
  glScaled(1 / aspecto, 1, 1);
  glRotated(-dc.Alabeo * 180 / kPi_Fondo, 0, 0, 1);
  // After the scaling, x runs from -aspecto to aspecto across the window; with roll the bands are
  // widened by 1 so that the turned corners stay covered.
  const double a = aspecto + (std::fabs(dc.Alabeo) > 0.001 ? 1 : 0);
  const double z = Z_Fondo;

  TColorIG suelo = config && config->Use_3D_Fog.Valor() ? param_niebla_.Color
                                                         : (config ? Color_Config(config->Ocean_Color) : TColorIG(0xB4B4u));
  // A fog colour is used as it is, so the ground blends with the fog; only the ocean colour is
  // lit, with a normal pointing up.
  if (!(config && config->Use_3D_Fog.Valor())) dc.Color_Luz(suelo, vector3D(0, 0, 1), false);
  const vector3D tierra[7] = {{-a, -2, z},        {a, -2, z}, {a, q + e, z},           {0.5 * a, q + m, z},
                              {0, q, z},          {-0.5 * a, q + m, z}, {-a, q + e, z}};
  dc.Asigna_Color(suelo);
  dc.Pinta_Poligono(tierra, 7, nullptr, 0);

  // A picture sky needs a texture that wraps around the heading; without
  // one type 2 draws only the ground band.
  if (tipo == 1 || (tipo == 2 && Textura_Fondo.Es_Valida())) {
    const double t = q + cielo_.Altura_Cielo;
    if (tipo == 2) {
      Pinta_Cielo_Dibujo(dc, q, e, m, a);
    } else {
      const vector3D cielo[10] = {{-a, q + e, z}, {-a, t + e, z}, {-0.5 * a, t + m, z}, {0, t, z},
                                  {0.5 * a, t + m, z}, {a, t + e, z}, {a, q + e, z}, {0.5 * a, q + m, z},
                                  {0, q, z}, {-0.5 * a, q + m, z}};
      const TColorIG arriba = Color_Config(config->Color_Degradado_Arriba3);
      const TColorIG abajo = Color_Config(config->Color_Degradado_Abajo3);
      TColorIG colores[10];
      // Points 1 to 5 are the upper edge and the rest lie on the horizon, so the gradient runs
      // between the two edges.
      for (int i = 0; i < 10; ++i) colores[i] = i >= 1 && i <= 5 ? arriba : abajo;
      dc.Pinta_Poligono(cielo, 10, colores, 0);
    }
    if (cielo_.Altura_Brillo > 0) {
      const double xs[5] = {-a, -0.5 * a, 0, 0.5 * a, a};
      const double ds[5] = {e, m, 0, m, e};
      glBegin(GL_QUAD_STRIP);
      for (int i = 0; i < 5; ++i) {
        dc.Asigna_Color(cielo_.Color_Borrado);
        glVertex3d(xs[i], t + cielo_.Altura_Brillo + ds[i], z);
        dc.Asigna_Color(color_cielo_);
        glVertex3d(xs[i], t + ds[i], z);
      }
      glEnd();
    }
  }
  dc.Restaura_Matrices();
}

void TFrame_3D::Pinta_Estrellas(IDC_3D_Coords& dc) {
  std::vector<TEstrella3D>& estrellas = Estrellas();
  if (estrellas.empty()) Crea_Estrellas(estrellas);
  const double A = dc.Altitud_Camara();
  glBegin(GL_POINTS);
  dc.Asigna_Color(TColorIG::Blanco());
  for (const TEstrella3D& e : estrellas) {
    const vector3D p = Posicion_Estrella(e, A);
    dc.Asigna_Color(e.Color);
    glVertex3f(GLfloat(p.x), GLfloat(p.y), GLfloat(p.z));
  }
  glEnd();
}

void TFrame_3D::Pinta_Globo(IDC_3D_Coords& dc) {
  const double A = dc.Altitud_Camara();
  // Low down the globe is drawn only where there is no terrain under the camera: -12345.0 is the
  // value handed in for no data, so anything higher means terrain.
  if (A < 2000) {
    TPuntoCoord camara;
    if (!dc.Posicion_Camara(camara) || Altura_Terreno(camara, -12345.0) > -12345.0) return;
  }
  const double R = Lista_Datums.Datum(-1).a;
  // Recorded once and replayed on each call; lista_globo_ must be reset before new globe tiles can
  // show.
  if (!lista_globo_) {
    lista_globo_ = std::make_unique<TListaIG>();
    dc.Inicia_Lista(*lista_globo_, false);
    if (globo_listo_)
      Pinta_Teselas_Globo(dc, R);
    else  // no globe picture: the plain sphere, lit
      dc.Pinta_Esfera_Textura(vector3D(0, 0, 0), R, R, R, TColorIG::Blanco(), 0, nullptr, true, 32, nullptr);
    dc.Acaba_Lista(*lista_globo_);
  }
  dc.Pinta_Lista(*lista_globo_);
  if (!(A > 40000 && A < 100000000)) return;
  TPuntoCoord camara;
  if (!dc.Posicion_Camara(camara)) return;
  // The rim fades out between 50000000 and 100000000: at 75000000 alfa is 0.5 and the top byte
  // becomes 127.
  const double alfa = A > 50000000 ? 1 - (A - 50000000) / 50000000 : 1.0;
  TColorIG borde(0xFFC0A0u);
  borde.valor = (borde.valor & 0xFFFFFFu) | (uint32_t(std::clamp(alfa, 0.0, 1.0) * 255) << 24);
  // The visible edge of a sphere is a circle in a plane at d from the centre, with radius rho.
  // With A equal to R, d is R/2 and rho about 0.866 R.
  const double d = R * R / (R + A);
  const double rho = std::sqrt(R * R - d * d);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glRotated(camara.Longitud, 0, 0, 1);
  // Longitude and then the angle from the pole turn the z axis towards the camera, so the circle
  // faces it: at latitude 40 the tilt is 50 degrees.
  glRotated(90 - camara.Latitud, 0, 1, 0);
  glRotated(90, 0, 0, 1);
  dc.Asigna_Color(borde);
  dc.Pinta_Circulo(vector3D(0, 0, d), rho, 64);
  if (A < 50000000) dc.Pinta_Anillo(vector3D(0, 0, d), rho, rho + 100000, borde, TColorIG::Negro(), 64);
  glPopMatrix();
}
