#pragma once
// Vectors and matrices of the whole system: 2D/3D double vectors, fixed 2x2,
// 3x3 and 4x4 matrices (row-major, used with column vectors: M * v) and the
// run-time sized vectorN / TMatrizNM of the least-squares fits. Plus the
// checked maths calls that throw on a domain, pole or overflow error.
//
// The small types are plain values (no virtual table, no heap): they sit on
// the hot paths of projections, drawing and track analysis.
#include <cassert>
#include <cmath>
#include <memory>

#ifdef __FAST_MATH__
#error "Senderix relies on IEEE semantics (NaN, infinities): never build with -ffast-math"
#endif

// ---------------------------------------------------------------------------
// Checked maths calls.
//
// The C library here has no maths-error hook, so the calls whose errors the
// system relies on go through these wrappers. Each throws the C text
// kTexto_Error_Matematico (a `const char*`, like Lanza_Error) on a domain
// error, a singularity or an overflow of a finite argument. Underflow to zero
// is not an error. A NaN argument passes through as NaN, as in the C library.

inline constexpr const char* kTexto_Error_Matematico = "An error occurred in maths function: ";

// Throws kTexto_Error_Matematico.
[[noreturn]] void Error_Matematico();

inline double Mat_Sqrt(double x) {
  if (x < 0.0) Error_Matematico();
  return std::sqrt(x);
}

inline double Mat_Log(double x) {
  if (x <= 0.0) Error_Matematico();  // log(0) is a pole, log(<0) a domain error
  return std::log(x);
}

inline double Mat_Log10(double x) {
  if (x <= 0.0) Error_Matematico();
  return std::log10(x);
}

inline double Mat_Asin(double x) {
  if (x < -1.0 || x > 1.0) Error_Matematico();
  return std::asin(x);
}

inline double Mat_Acos(double x) {
  if (x < -1.0 || x > 1.0) Error_Matematico();
  return std::acos(x);
}

inline double Mat_Exp(double x) {
  double r = std::exp(x);
  if (std::isinf(r) && std::isfinite(x)) Error_Matematico();
  return r;
}

// pow: a negative base with a non-integer exponent is a domain error, zero to
// a negative power a pole; an infinite result from finite operands an overflow.
inline double Mat_Pow(double x, double y) {
  if (x < 0.0 && std::isfinite(y) && std::trunc(y) != y) Error_Matematico();
  if (x == 0.0 && y < 0.0) Error_Matematico();
  double r = std::pow(x, y);
  if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) Error_Matematico();
  return r;
}

// Swaps two doubles.
inline void Intercambia(double& a, double& b) {
  double t = a;
  a = b;
  b = t;
}

struct vector3D;
struct TPointIG;  // Rect_ig.h

// ---------------------------------------------------------------------------
// vector2D: x, y. Derived point types (TPuntoGrados ...) keep x, y first.
// The default constructor leaves x and y unset; `vector2D{}` gives (0, 0).
struct vector2D {
  double x, y;

  vector2D() = default;
  constexpr vector2D(double ax, double ay) : x(ax), y(ay) {}

  // Takes x and y of another vector (of any type derived from vector2D, or of
  // a vector3D) into this one.
  vector2D& vector2D_Copia(const vector2D& o) {
    x = o.x;
    y = o.y;
    return *this;
  }
  inline vector2D& vector2D_Copia(const vector3D& o);

  vector2D& Asigna_Float(float ax, float ay) {
    x = ax;
    y = ay;
    return *this;
  }

  vector2D Suma(const vector2D& b) const { return {x + b.x, y + b.y}; }
  vector2D Resta(const vector2D& b) const { return {x - b.x, y - b.y}; }
  vector2D Opuesto() const { return {-x, -y}; }
  vector2D Multiplica(double s) const { return {x * s, y * s}; }
  vector2D Divide(double s) const { return {x / s, y / s}; }
  double Producto_Escalar(const vector2D& b) const { return x * b.x + y * b.y; }
  // z of the 3D cross product: a.x*b.y - a.y*b.x.
  double Producto_Vectorial(const vector2D& b) const { return x * b.y - y * b.x; }
  double Modulo() const { return std::sqrt(x * x + y * y); }
  double Modulo2() const { return x * x + y * y; }
  double Distancia(const vector2D& b) const { return Resta(b).Modulo(); }
  double Distancia2(const vector2D& b) const { return Resta(b).Modulo2(); }

  // Divides by the length; false (vector unchanged) when shorter than 1e-9.
  bool Normaliza() {
    double m = Modulo();
    if (m < 1e-9) return false;
    x /= m;
    y /= m;
    return true;
  }

  vector2D Perpendicular() const { return {y, -x}; }

  static vector2D Desde_Polar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }
  static inline vector2D Desde_Punto(const TPointIG& p);  // defined in Rect_ig.h

  // Length and angle (atan2); both 0 when |x| and |y| are below 1e-5.
  void A_Polar(double& modulo, double& angulo) const {
    if (std::fabs(x) < 1e-5 && std::fabs(y) < 1e-5) {
      modulo = 0.0;
      angulo = 0.0;
      return;
    }
    modulo = Modulo();
    angulo = std::atan2(y, x);
  }

  vector2D operator+(const vector2D& b) const { return Suma(b); }
  vector2D operator-(const vector2D& b) const { return Resta(b); }
  vector2D operator-() const { return Opuesto(); }
  vector2D operator*(double s) const { return Multiplica(s); }
  vector2D operator/(double s) const { return Divide(s); }
};

// ---------------------------------------------------------------------------
// vector3D: x, y, z. The default constructor leaves them unset.
struct vector3D {
  double x, y, z;

  vector3D() = default;
  constexpr vector3D(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

  vector3D& Asigna(const vector3D& o) {
    x = o.x;
    y = o.y;
    z = o.z;
    return *this;
  }
  // Adds b in place and returns this vector.
  vector3D& Suma_En(const vector3D& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }

  vector3D Suma(const vector3D& b) const { return {x + b.x, y + b.y, z + b.z}; }
  vector3D Resta(const vector3D& b) const { return {x - b.x, y - b.y, z - b.z}; }
  vector3D Opuesto() const { return {-x, -y, -z}; }
  vector3D Multiplica(double s) const { return {x * s, y * s, z * s}; }
  vector3D Divide(double s) const { return {x / s, y / s, z / s}; }
  double Producto_Escalar(const vector3D& b) const { return x * b.x + y * b.y + z * b.z; }
  vector3D Producto_Vectorial(const vector3D& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
  }
  double Modulo() const { return std::sqrt(x * x + y * y + z * z); }
  double Distancia(const vector3D& b) const { return Resta(b).Modulo(); }

  // Divides by the length; false (vector unchanged) when shorter than 1e-9.
  bool Normaliza() {
    double m = Modulo();
    if (m < 1e-9) return false;
    x /= m;
    y /= m;
    z /= m;
    return true;
  }

  // Some vector at right angles to this one, not normalised; (0, 0, 0) for a
  // vector too short to tell.
  vector3D Perpendicular() const {
    if (std::fabs(x) > 1e-6 || std::fabs(y) > 1e-5) return {y, -x, 0.0};
    if (std::fabs(z) > 1e-5) return {z, 0.0, -x};
    return {0.0, 0.0, 0.0};
  }

  // From length, azimuth (from x towards y) and elevation (towards z).
  static vector3D Desde_Esfericas(double r, double azimut, double elevacion) {
    double ce = std::cos(elevacion);
    return {r * ce * std::cos(azimut), r * ce * std::sin(azimut), r * std::sin(elevacion)};
  }

  vector3D operator+(const vector3D& b) const { return Suma(b); }
  vector3D operator-(const vector3D& b) const { return Resta(b); }
  vector3D operator-() const { return Opuesto(); }
  vector3D operator*(double s) const { return Multiplica(s); }
  vector3D operator/(double s) const { return Divide(s); }
};

inline vector2D& vector2D::vector2D_Copia(const vector3D& o) {
  x = o.x;
  y = o.y;
  return *this;
}

// Plane distance between any two point records whose first fields are x, y
// (vector2D, vector3D and the types built on them).
template <class A, class B>
inline double Distancia_2D(const A& a, const B& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// ---------------------------------------------------------------------------
// vector4D: four doubles; a row, a column or an operand of TMatriz4.
struct vector4D {
  double x, y, z, w;

  vector4D() = default;
  constexpr vector4D(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}

  double Producto_Escalar(const vector4D& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
};

// ---------------------------------------------------------------------------
// Fixed-size matrices: row-major (element (i, j) at m[i*n + j]), the identity
// when constructed. Transforms take column vectors (M * v), so applying A
// first and B second is B * A; Multiplica appends on the right.

struct TMatriz2 {
  double m[4];

  TMatriz2() : m{1, 0, 0, 1} {}

  double& operator()(int i, int j) { return m[i * 2 + j]; }
  double operator()(int i, int j) const { return m[i * 2 + j]; }

  static TMatriz2 Identidad() { return TMatriz2(); }

  TMatriz2 Multiplica_Escalar(double s) const {
    TMatriz2 r;
    for (int k = 0; k < 4; ++k) r.m[k] = m[k] * s;
    return r;
  }
  void Asigna_Fila(int i, const vector2D& v) {
    assert(i >= 0 && i < 2);
    m[i * 2] = v.x;
    m[i * 2 + 1] = v.y;
  }
  vector2D Multiplica_Vector(const vector2D& v) const {
    return {m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y};
  }
  double Determinante() const { return m[0] * m[3] - m[1] * m[2]; }

  // The inverse into out; false (out untouched) when |det| < 1e-12.
  bool Inversa(TMatriz2& out) const {
    double det = Determinante();
    if (std::fabs(det) < 1e-12) return false;
    double k = 1.0 / det;
    out.m[0] = m[3] * k;
    out.m[1] = -m[1] * k;
    out.m[2] = -m[2] * k;
    out.m[3] = m[0] * k;
    return true;
  }
};

struct TMatriz3 {
  double m[9];

  TMatriz3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

  double& operator()(int i, int j) { return m[i * 3 + j]; }
  double operator()(int i, int j) const { return m[i * 3 + j]; }

  static TMatriz3 Identidad() { return TMatriz3(); }

  // a * b.
  static TMatriz3 Producto(const TMatriz3& a, const TMatriz3& b) {
    TMatriz3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
  }
  // this := this * b.
  TMatriz3& Multiplica(const TMatriz3& b) {
    *this = Producto(*this, b);
    return *this;
  }
  TMatriz3 Multiplica_Escalar(double s) const {
    TMatriz3 r;
    for (int k = 0; k < 9; ++k) r.m[k] = m[k] * s;
    return r;
  }

  vector3D Fila(int i) const {
    assert(i >= 0 && i < 3);
    return {m[i * 3], m[i * 3 + 1], m[i * 3 + 2]};
  }
  vector3D Columna(int j) const {
    assert(j >= 0 && j < 3);
    return {m[j], m[3 + j], m[6 + j]};
  }
  void Asigna_Fila(int i, const vector3D& v) {
    assert(i >= 0 && i < 3);
    m[i * 3] = v.x;
    m[i * 3 + 1] = v.y;
    m[i * 3 + 2] = v.z;
  }
  void Asigna_Columna(int j, const vector3D& v) {
    assert(j >= 0 && j < 3);
    m[j] = v.x;
    m[3 + j] = v.y;
    m[6 + j] = v.z;
  }
  // Row i := (v.x, v.y, tercero).
  void Asigna_Fila_2D(int i, const vector2D& v, double tercero) {
    assert(i >= 0 && i < 3);
    m[i * 3] = v.x;
    m[i * 3 + 1] = v.y;
    m[i * 3 + 2] = tercero;
  }

  vector3D Multiplica_Vector(const vector3D& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
  // 2D affine use: the last column holds the translation.
  vector2D Transforma_Punto(const vector2D& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
  }

  // Rule of Sarrus.
  double Determinante() const {
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] -
           m[1] * m[3] * m[8] - m[0] * m[5] * m[7];
  }

  // The inverse into out (adjugate / det, det in extended precision); false
  // (out untouched) when |det| < 1e-12.
  bool Inversa(TMatriz3& out) const;

  static TMatriz3 Traslacion(const vector2D& t) {
    TMatriz3 r;
    r.m[2] = t.x;
    r.m[5] = t.y;
    return r;
  }
  static TMatriz3 Rotacion(double a) {
    TMatriz3 r;
    double c = std::cos(a), s = std::sin(a);
    r.m[0] = c;
    r.m[1] = -s;
    r.m[3] = s;
    r.m[4] = c;
    return r;
  }
  static TMatriz3 Escala(double s) {
    TMatriz3 r;
    r.m[0] = s;
    r.m[4] = s;
    return r;
  }
};

struct TMatriz4 {
  double m[16];

  TMatriz4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

  double& operator()(int i, int j) { return m[i * 4 + j]; }
  double operator()(int i, int j) const { return m[i * 4 + j]; }

  static TMatriz4 Identidad() { return TMatriz4(); }

  // a * b.
  static TMatriz4 Producto(const TMatriz4& a, const TMatriz4& b) {
    TMatriz4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i * 4 + j] = a.m[i * 4] * b.m[j] + a.m[i * 4 + 1] * b.m[4 + j] +
                         a.m[i * 4 + 2] * b.m[8 + j] + a.m[i * 4 + 3] * b.m[12 + j];
    return r;
  }
  // this := this * b.
  TMatriz4& Multiplica(const TMatriz4& b) {
    *this = Producto(*this, b);
    return *this;
  }

  vector4D Fila(int i) const {
    assert(i >= 0 && i < 4);
    return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
  }
  vector4D Columna(int j) const {
    assert(j >= 0 && j < 4);
    return {m[j], m[4 + j], m[8 + j], m[12 + j]};
  }
  void Asigna_Fila(int i, const vector4D& v) {
    assert(i >= 0 && i < 4);
    m[i * 4] = v.x;
    m[i * 4 + 1] = v.y;
    m[i * 4 + 2] = v.z;
    m[i * 4 + 3] = v.w;
  }

  vector4D Multiplica_Vector(const vector4D& v) const {
    return {Fila(0).Producto_Escalar(v), Fila(1).Producto_Escalar(v), Fila(2).Producto_Escalar(v),
            Fila(3).Producto_Escalar(v)};
  }
  // 3D affine use: the upper 3x3 part and the translation column.
  vector3D Transforma_Punto(const vector3D& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }

  // The inverse into out; false (out untouched) when |det| < 1e-7.
  bool Inversa(TMatriz4& out) const;

  // The transpose into 16 doubles: OpenGL's column order (glLoadMatrixd).
  void A_OpenGL(double gl[16]) const {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) gl[j * 4 + i] = m[i * 4 + j];
  }

  static TMatriz4 Traslacion(const vector3D& t) {
    TMatriz4 r;
    r.m[3] = t.x;
    r.m[7] = t.y;
    r.m[11] = t.z;
    return r;
  }
  // Rotation about a coordinate axis: 0 x, 1 y, anything else z.
  static TMatriz4 Rotacion_Eje(int eje, double a) {
    int i = 0, j = 1;
    if (eje == 0) {
      i = 1;
      j = 2;
    } else if (eje == 1) {
      i = 0;
      j = 2;
    }
    TMatriz4 r;
    double c = std::cos(a), s = std::sin(a);
    r.m[i * 4 + i] = c;
    r.m[i * 4 + j] = -s;
    r.m[j * 4 + i] = s;
    r.m[j * 4 + j] = c;
    return r;
  }
  // Rotation by a about the unit axis u through the origin.
  static TMatriz4 Rotacion_Vector(const vector3D& u, double a) {
    double c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    TMatriz4 r;
    r.m[0] = c + k * u.x * u.x;
    r.m[1] = k * u.x * u.y - s * u.z;
    r.m[2] = k * u.x * u.z + s * u.y;
    r.m[4] = k * u.x * u.y + s * u.z;
    r.m[5] = c + k * u.y * u.y;
    r.m[6] = k * u.y * u.z - s * u.x;
    r.m[8] = k * u.x * u.z - s * u.y;
    r.m[9] = k * u.y * u.z + s * u.x;
    r.m[10] = c + k * u.z * u.z;
    return r;
  }
  // Rotation by a about the line from p towards q: T(p) * R * T(-p). The
  // identity when p and q are too close to give a direction.
  static TMatriz4 Rotacion_Recta(const vector3D& p, const vector3D& q, double a) {
    vector3D u = q.Resta(p);
    if (!u.Normaliza()) return TMatriz4();
    TMatriz4 r = Traslacion(p);
    r.Multiplica(Rotacion_Vector(u, a));
    r.Multiplica(Traslacion(p.Opuesto()));
    return r;
  }
  static TMatriz4 Escala(double s) {
    TMatriz4 r;
    r.m[0] = s;
    r.m[5] = s;
    r.m[10] = s;
    return r;
  }
};

// ---------------------------------------------------------------------------
// Run-time sized vector and matrix of the least-squares fits. Misuse raises a
// C text through Lanza_Error (the texts are part of the interface).

class vectorN {
 public:
  // n elements, 0.0 each. A negative n raises "Error en vectorN::vectorN".
  explicit vectorN(int n);
  vectorN(const vectorN& o);
  vectorN& operator=(const vectorN& o) { return Asigna(o); }
  ~vectorN() = default;

  int Num_Elems() const { return n_; }
  // Pointer to element i (not checked beyond a debug assertion).
  double* Elem(int i) {
    assert(i >= 0 && i < n_);
    return &e_[i];
  }
  const double* Elem(int i) const {
    assert(i >= 0 && i < n_);
    return &e_[i];
  }

  vectorN& Asigna(const vectorN& o);
  // Raises "Error en prod. escalar" when the counts differ.
  double Producto_Escalar(const vectorN& o) const;
  // Raises "Error en vectorN::Asigna_A (vector3D)" unless the count is 3.
  void Asigna_A(vector3D& v) const;

 private:
  std::unique_ptr<double[]> e_;
  int n_ = 0;
};

class TMatrizNM {
 public:
  // filas x columnas elements, 0.0 each; negative sizes raise
  // "Error en TMatrizNM::TMatrizNM".
  TMatrizNM(int filas, int columnas);
  TMatrizNM(const TMatrizNM& o);
  TMatrizNM& operator=(const TMatrizNM& o) { return Asigna(o); }
  ~TMatrizNM() = default;

  int Filas() const { return filas_; }
  int Columnas() const { return columnas_; }

  TMatrizNM& Asigna(const TMatrizNM& o);

  // First element of row i; raises "Error en TMatrizNM::Elem" outside the rows.
  double* Elem(int i);
  // Element (i, j); raises "Error en TMatrizNM::Elem" outside the matrix.
  double* Elem(int i, int j);
  double Elem(int i, int j) const;

  // Row i / column j into out; the out count must match ("Error en
  // TMatrizNM::GetFila" / "Error en TMatrizNM::GetColm").
  void GetFila(int i, vectorN& out) const;
  void GetColm(int j, vectorN& out) const;

  TMatrizNM operator*(const TMatrizNM& b) const;
  vectorN operator*(const vectorN& v) const;

  // Row i := (v.x, v.y, relleno, relleno ...); nothing for a row outside the
  // matrix or a matrix of fewer than 2 columns.
  void Asigna_Fila_2D(int i, const vector2D& v, double relleno);
  // The transpose into out when out is columns x rows; false otherwise.
  bool Traspuesta(TMatrizNM& out) const;
  // This 3x3 matrix into out; false unless 3x3.
  bool Copia_A_Matriz3(TMatriz3& out) const;
  double Determinante_2x2() const;
  // false unless 2x2 and |det| >= 1e-12.
  bool Inversa_2x2(TMatrizNM& out) const;

 private:
  int filas_ = 0;
  int columnas_ = 0;
  std::unique_ptr<double[]> e_;
};

// ---------------------------------------------------------------------------
// A real function of one variable (parabolas, cubics of the subsystems).
class TFuncionMat {
 public:
  virtual ~TFuncionMat() = default;
  virtual double Valor(double x) const = 0;
};

// A polar's formula: also the speed to fly for a lift value and a wind
// component.
class TFuncionMatP : public TFuncionMat {
 public:
  virtual double Velocidad_Optima(double ascendencia, double viento) const = 0;
};
