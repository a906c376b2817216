#pragma once
// World-aware drawing contexts: the world-to-device transform with its inverse
// and a stack of saved transforms (TInterfaceGraficoCVAR), joined with the
// drawing context IDC into IDCvar, IDCvector2D and the direct y-up context
// IDCdir.
//
// Device coordinates are doubles in pixel units; pixel coordinates are ints,
// made from device values by adding 0.5 and truncating toward zero. A
// projective transform (the tilted map view) divides by the homogeneous
// weight; a point behind the eye (weight 0 or below) is not shown.
//
// Painters that map many points should call the inline Transforma_Dispositivo
// / Transforma_Pixel, which go straight through the matrix without a virtual
// call; the virtual conversions let contexts with their own frame (IDCdir)
// answer differently.
#include <cstdint>

#include "Objetos_idc.h"
#include "Rect_ig.h"
#include "Vectores.h"
#include "Vectorq.h"

// Saved forward matrices (copies). Saca on an empty stack throws
// TXErrorVectoresDG code 7.
class TPilaMatrices {
 public:
  TPilaMatrices() : v_(5, 5) {}
  void Mete(const TMatriz3& m) { v_.Inserta(m); }
  TMatriz3 Saca() {
    TMatriz3 m = v_.Elem(v_.Num_Elems() - 1);
    v_.Borra_Elem(v_.Num_Elems() - 1);
    return m;
  }
  int32_t Num_Elems() const { return v_.Num_Elems(); }

 private:
  Vector<TMatriz3> v_;
};

// A saved view of a context: forward and inverse matrices, identities when built.
class TVistaIDC {
 public:
  TVistaIDC() = default;
  virtual ~TVistaIDC() = default;
  TVistaIDC(const TVistaIDC&) = default;
  TVistaIDC& operator=(const TVistaIDC&) = default;
  virtual void Reservada() {}

  TMatriz3 Directa;
  TMatriz3 Inversa;
};

class TInterfaceGraficoCVAR {
 public:
  TInterfaceGraficoCVAR() = default;
  virtual ~TInterfaceGraficoCVAR() = default;
  TInterfaceGraficoCVAR(const TInterfaceGraficoCVAR&) = delete;
  TInterfaceGraficoCVAR& operator=(const TInterfaceGraficoCVAR&) = delete;

  // Conversions; the result says whether the point can be shown.
  virtual bool PuntoF_a_Pixel(const float p[2], TPointIG& out) const;
  virtual bool PuntoF_a_Dispositivo(const float p[2], vector2D& out) const;
  // Projective: true only when the weight is above 0 and |pixel y| < 10000;
  // the pixel is stored in either case.
  virtual bool Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const;
  // Projective: true only when the weight is above 0.
  virtual bool Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const;
  virtual bool Punto_a_Pixel(const vector2D& v, TPointIG& out) const;
  virtual bool Punto_a_Dispositivo(const vector2D& v, vector2D& out) const;
  virtual bool Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const;
  // z: the weight of the way back (0 when affine).
  virtual bool Pixel_a_Vector3D(const TPointIG& p, vector3D& out) const;
  virtual bool Dispositivo_a_Vector2D(const vector2D& d, vector2D& out) const;
  virtual void Reservada_A() {}
  // Device pixels per world unit.
  virtual double Escala() const = 0;
  // The scale at a pixel row (tilted views differ by row).
  virtual double Escala_Fila(int fila) const { return Escala(); }
  virtual void Reservada_B() {}
  // Pops the last pushed matrix into the forward matrix; false when it
  // cannot be inverted. Throws TXErrorVectoresDG code 7 on an empty stack.
  virtual bool Desapila();
  virtual void Set_Vista(const TVistaIDC& vista);
  virtual void Get_Vista(TVistaIDC& vista) const;

  // Pushes the forward matrix; it becomes m * forward (antes) or forward * m.
  // False when the new matrix cannot be inverted (it is kept all the same).
  bool Apila_Y_Compone(const TMatriz3& m, bool antes);

  const TMatriz3& Matriz() const { return directa_; }
  const TMatriz3& Matriz_Inversa() const { return inversa_; }
  // Sets the forward matrix and recomputes the inverse; false when singular.
  bool Asigna_Matriz(const TMatriz3& m) {
    directa_ = m;
    return directa_.Inversa(inversa_);
  }
  bool Es_Proyectiva() const { return proyectiva_; }
  void Pon_Proyectiva(bool p) { proyectiva_ = p; }
  int32_t Num_Apiladas() const { return pila_.Num_Elems(); }

  // device = pixel rounding: + 0.5, truncated toward zero, saturated to the
  // int range (NaN gives the lower bound). No branches.
  static int32_t Redondea_Pixel(double v) {
    double t = v + 0.5;
    t = t > -2147483648.0 ? t : -2147483648.0;
    t = t < 2147483647.0 ? t : 2147483647.0;
    return static_cast<int32_t>(t);
  }

  // World to device through the matrix; false only for a projective point
  // with weight 0 or below.
  bool Transforma_Dispositivo(double x, double y, vector2D& out) const {
    const double* m = directa_.m;
    const double X = m[0] * x + m[1] * y + m[2];
    const double Y = m[3] * x + m[4] * y + m[5];
    if (!proyectiva_) {
      out.x = X;
      out.y = Y;
      return true;
    }
    const double W = m[6] * x + m[7] * y + m[8];
    out.x = X / W;
    out.y = Y / W;
    return W > 0.0;
  }
  bool Transforma_Dispositivo(const vector2D& v, vector2D& out) const {
    return Transforma_Dispositivo(v.x, v.y, out);
  }
  bool Transforma_Pixel(double x, double y, TPointIG& out) const {
    vector2D d;
    bool ok = Transforma_Dispositivo(x, y, d);
    out.x = Redondea_Pixel(d.x);
    out.y = Redondea_Pixel(d.y);
    return ok;
  }
  bool Transforma_Pixel(const vector2D& v, TPointIG& out) const { return Transforma_Pixel(v.x, v.y, out); }
  // Device to world through the inverse; z the weight (0 when affine).
  vector3D Transforma_Inversa(double x, double y) const;

 protected:
  bool proyectiva_ = false;
  TMatriz3 directa_;
  TMatriz3 inversa_;
  TPilaMatrices pila_;
};

// A drawing context with a world transform (a base only).
class IDCvar : public IDC, public TInterfaceGraficoCVAR {
 public:
  IDCvar() = default;
  ~IDCvar() override = default;
};

// A context whose own conversions decide how the world reaches the pixels;
// it draws in world coordinates through them.
class IDCvector2D : public IDCvar {
 public:
  bool Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const override = 0;
  bool Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const override = 0;
  bool Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const override = 0;

  void Mueve_a_Mundo(double x, double y);
  void Linea_a_Mundo(double x, double y);
  void Pinta_Poligono_Mundo(const vector2D* puntos, int n);
  void Pinta_Polilinea_Mundo(const vector2D* puntos, int n, const TColorIG* colores = nullptr, int ancho = 1);

 protected:
  IDCvector2D() = default;

 private:
  // n converted points plus the last one again; null for n < 1.
  std::unique_ptr<TPointIG[]> A_Pixeles(const vector2D* puntos, int n) const;
};

// A direct context: world x to the right and y up in a frame of the given
// width and height (pixels = world truncated, y flipped). The matrices are
// not used by its own conversions.
class IDCdir : public IDCvector2D {
 public:
  IDCdir() = default;
  IDCdir(double ancho, double alto) : Ancho(ancho), Alto(alto) {}

  double Ancho = 100.0;
  double Alto = 100.0;

  void Tamanyo(int& ancho, int& alto) const override;
  bool Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const override;
  bool Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const override;
  bool Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const override;
  double Escala() const override { return 1.0; }
};
