#pragma once
// IDCOpenGL: the drawing context through which the 3D view talks to OpenGL.
// It binds a rendering context to one window through a window-system binding
// (Enlace_gl.h), keeps the window size, the perspective settings and the
// light, and offers what the scene, the terrain and the 3D objects use:
// clearing and presenting, the view matrices, projecting points to the window
// and back, blending, depth and fog, display lists, bitmap text at 3D points
// and reading the picture back. Textures and textured drawing are in
// Texturas_gl.h. Every call runs on the GUI thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Color_ig.h"
#include "Dstring.h"
#include "Idc_vector.h"
#include "Luz.h"
#include "Rect_ig.h"
#include "Vectores.h"
#include "Vectorq.h"

class TDibIG;

// A point of a timed line: position, colour and time in seconds. The 3D
// tracks hold millions of them, one allocation each: they come from a heap
// of their own (Puntos_tiempo_gl.cpp).
struct vector3Dex : vector3D {
  vector3Dex() : vector3D(0, 0, 0) {}
  vector3Dex(const vector3D& p, TColorIG c, double t) : vector3D(p), Color(c), Tiempo(t) {}
  TColorIG Color;
  double Tiempo = 0;

  static void* operator new(size_t bytes);
  static void operator delete(void* p, size_t bytes) noexcept;
};

// The point at time t between points i and i + 1 (colour interpolated, fourth
// byte 0); false when the two times are less than a microsecond apart.
bool Interpola_Punto_Tiempo(const VectorI<vector3Dex>& puntos, int i, double t, vector3Dex& salida);
vector3D Esfericas_a_Cartesianas(double v, double u, double r);
vector3D Esfericas_a_Elipsoide(double v, double u, double a, double b, double c);
class TEnlaceVentanaGL;
class TTexturaIG;

// An OpenGL display list; -1 until it is first recorded.
class TListaIG {
 public:
  TListaIG() = default;
  ~TListaIG();
  TListaIG(const TListaIG&) = delete;
  TListaIG& operator=(const TListaIG&) = delete;
  void Crea();
  int32_t Numero = -1;
};

// Fog: mode 0 GL_EXP, 1 GL_EXP2, 2 GL_LINEAR.
struct TParamNiebla {
  int32_t Modo = 2;
  TColorIG Color = TColorIG::Gris_Oscuro();
  double Densidad = 0.35;
  double Inicio = 1.0;
  double Fin = 5.0;
};

class IDCOpenGL {
 public:
  // Number of glyph lists: the bytes 0 to 254 of the Windows-1252 page.
  static constexpr int Num_Glifos = 255;

  IDCOpenGL();
  virtual ~IDCOpenGL();
  IDCOpenGL(const IDCOpenGL&) = delete;
  IDCOpenGL& operator=(const IDCOpenGL&) = delete;

  // The window-system binding this context uses (owned); set before SetWindow.
  void Pon_Enlace(std::unique_ptr<TEnlaceVentanaGL> enlace);
  TEnlaceVentanaGL* Enlace() const { return enlace_.get(); }

  // ----------------------------------------------------------- life and window
  // Binds the context to the window (any earlier binding goes first, with
  // every texture); false with the reason in error.
  bool SetWindow(void* ventana, int& bits_color, TColorIG fondo, const TRectIG& rect, int limite_textura,
                 DString& error);
  bool Hay_Contexto() const;
  // Releases every texture of the process, the rendering context and the
  // device; never throws.
  void Libera_Contexto();
  void Activa_Contexto();
  void Redimensiona(int ancho, int alto);

  // ----------------------------------------------------------------- frame
  void Asigna_Color_Fondo(TColorIG color);
  void Borra_Pantalla();
  // Row-major matrices (TMatriz4), transposed for OpenGL.
  void Asigna_Matrices(const TMatriz4& modelo_vista, const TMatriz4& proyeccion);
  bool Intercambia_Buffers();
  // The picture as a 24-bit image of the window size, rows bottom-up.
  void Lee_Pixels(TDibIG& imagen);

  // ------------------------------------------------------ matrices and projection
  void Guarda_Matrices();
  void Restaura_Matrices();
  // Vertices become window pixels with y upwards until Restaura_Matrices.
  void Inicia_2D();
  // The window point (window mode: pixels, y downwards) or the normalised
  // device point, z the depth; visible when in front of what the depth
  // buffer holds there and inside the window.
  void Proyecta(const vector3D& punto, vector3D& salida, bool& visible, bool modo_ventana);
  void Proyecta_Pantalla(const vector3D& punto, vector2D& salida, bool& visible, bool modo_ventana);
  bool Desproyecta(const vector3D& punto_ventana, vector3D& salida, bool modo_ventana);

  // ------------------------------------------------------------ state switches
  void Grosor_Linea(double grosor);
  void Activa_Transparencia(bool si);
  void Activa_Profundidad(bool si);
  void Desactiva_Luces();
  void Reinicia_Textura();
  void Activa_Niebla(bool si, const TParamNiebla& niebla);
  void Color_Luz(TColorIG& color, const vector3D& normal, bool dos_caras) const;
  // The current colour; the fourth byte is alpha.
  void Asigna_Color(TColorIG color);

  // ------------------------------------------------------------ display lists
  void Inicia_Lista(TListaIG& lista, bool ejecuta);
  void Acaba_Lista(TListaIG& lista);
  void Pinta_Lista(TListaIG& lista);

  // --------------------------------------------------------------------- text
  void Crea_Fuente();
  // UTF-8 text with its first character at the point, in the current colour.
  void Pinta_Texto_3D(const vector3D& punto, const char* texto);

  // ----------------------------------------------------------------- textures
  // A texture from a region of the image (the whole image when null); bits
  // below 0: the screen's colour bits; mipmaps -1: as configured. False with
  // the reason in error; upload errors OpenGL reports are only logged.
  bool Crea_Textura(TDibIG& imagen, const TRectIG* region, TTexturaIG& textura, int bits, DString& error,
                    int mipmaps);
  int Tamanyo_Max_Textura();
  void Activa_Textura(TTexturaIG& textura);
  void Desactiva_Textura(TTexturaIG& textura);
  void Pinta_Poligono_Textura(const vector3D* vertices, const vector2D* puntos_mapa, int n, TTexturaIG& textura);
  // A face of 3 or 4 vertices: textured in mode 0, outlined in mode 3; with
  // an area output, twice the screen area of its first triangle.
  void Pinta_Cara(int n, const vector3D* vertices, const vector2D* puntos_mapa, TTexturaIG& textura, int modo,
                  const TColorIG* colores, bool color_por_vertice, double* area);
  void Pinta_Quad_Colores(const vector3D* const vertices[4], const vector2D* const coords[4], TTexturaIG& textura,
                          int modo, const float (*colores)[3]);
  void Quad_Strip_Textura_Fst(int n, const vector3D* vertices, const vector2D* coords, TTexturaIG* textura, int modo,
                              const float (*colores)[3]);

  // ------------------------------------------------------------------- shapes
  // Immediate-mode geometry, lit by the program (Color_Luz per vertex). Mode 3
  // draws outlines, any other mode fills.
  void Vertice(const vector3D& v);
  void Pinta_Linea(const vector3D& a, const vector3D& b);
  void Pinta_Polilinea(const vector3D* puntos, int n);
  // Outlines (mode 3) take the current colour whatever colours are given.
  void Pinta_Poligono(const vector3D* vertices, int n, const TColorIG* colores, int modo);
  // 16 sectors from base to top; a radius 0 makes a cone.
  void Pinta_Cilindro(const vector3D& base, const vector3D& tope, double radio_base, double radio_tope,
                      TColorIG color, int modo, TTexturaIG* textura);
  void Pinta_Ejes(const vector3D& origen, double largo);
  void Pinta_Esfera(const vector3D& centro, double radio, TColorIG color, int modo, int n);
  // rangos: azimuth start and end, elevation end and start (radians).
  void Pinta_Esfera_Textura(const vector3D& centro, double a, double b, double c, TColorIG color, int modo,
                            TTexturaIG* textura, bool iluminada, int n, const double* rangos);
  // A horizontal circle of at least 16 segments.
  void Pinta_Circulo(const vector3D& centro, double radio, int n);
  void Pinta_Anillo(const vector3D& centro, double radio_int, double radio_ext, TColorIG color_int,
                    TColorIG color_ext, int n);
  // The part of a timed line from t0 to t1, with the points interpolated at
  // both times.
  void Pinta_Polilinea_Tiempo(const VectorI<vector3Dex>& puntos, double t0, double t1);

  // ---------------------------------------------------------------- fields
  IDCdir Contexto_2D;
  TRectIG Rect_Ventana{0, 0, 0, 0};
  TLuzIG Luz;
  bool Perspectiva = false;
  int32_t Bits_Color = 0;
  bool Pantalla_Completa = false;
  double Campo_Vision = 60;
  double Plano_Cercano = 0.01;
  double Plano_Lejano = 1000;
  int32_t Base_Fuente = -1;
  int32_t Limite_Textura = 1024;

  int Ancho() const { return Rect_Ventana.right; }
  int Alto() const { return Rect_Ventana.bottom; }

 private:
  bool Pon_Formato_Pixel(DString& error);
  void Borra_Fuente() {}

  std::unique_ptr<TEnlaceVentanaGL> enlace_;
  void* ventana_ = nullptr;
  bool dispositivo_ = false;
};
