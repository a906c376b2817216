#pragma once
// The drawing context of the older track graphs and of the bar graphs: a
// linear world-to-pixel transform over IDC (pixel x = world x * Escala_X,
// pixel y = world y * Escala_Y + Desplaz_Y; world y grows downwards like
// pixel y). It draws on whatever canvas the host attaches (a paint box, an
// off-screen picture, an SVG generator, a printer).
//
// Every text the graphs write goes through Escribe, which also notes it in
// Registro when a host (or a test) hands one over, so what was labelled and
// what was skipped can be read back without looking at pixels.
#include <string>
#include <vector>

#include "Idc_vector.h"

// One text as written: its reference point and the alignment it had.
struct TTextoGrafica {
  int x = 0;
  int y = 0;
  std::string texto;
  uint32_t alineacion = TA_LEFT;
};

class IDCgraficas : public IDCvector2D {
 public:
  IDCgraficas() = default;
  ~IDCgraficas() override = default;

  int Ancho = 0;
  int Alto = 0;
  double Escala_Y = 1.0;
  double Escala_X = 1.0;
  double Desplaz_Y = 0.0;
  // Pixels per unit on both axes when the graph does not fit the area.
  double Zoom_Fijo = 0.25;
  // Height of "W" in the current font.
  int Alto_Texto = 0;

  // Not owned; null: texts are only drawn.
  std::vector<TTextoGrafica>* Registro = nullptr;

  void Tamanyo(int& ancho, int& alto) const override {
    ancho = Ancho;
    alto = Alto;
  }
  // Each coordinate truncated toward zero; always succeeds.
  bool Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const override;
  bool Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const override;
  bool Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const override;
  double Escala() const override { return 0.0; }

  TPointIG Pixel(double x, double y) const {
    TPointIG p;
    Vector2D_a_Pixel(vector2D(x, y), p);
    return p;
  }
  // Writes at the reference point of the current alignment and notes it.
  void Escribe(int x, int y, const char* texto);
  // The alignment last set through Alinea (what Registro notes).
  void Alinea(uint32_t flags) {
    alineacion_ = flags;
    Set_Alineacion_Texto(flags);
  }

 private:
  uint32_t alineacion_ = TA_LEFT;
};

// Writes through Escribe when the context is a graph context (so it is noted),
// else straight onto the context.
void Escribe_Texto_Grafica(IDC& dc, int x, int y, const char* texto);
