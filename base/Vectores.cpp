/*
 * Holds the arithmetic too long for inline code: the 3x3 and 4x4 inverses, plus the storage and
 * algebra of the run-time sized vector and matrix. The inverses divide an adjugate by the
 * determinant and report near-singular input with false. Both sized classes own one heap array,
 * with matrix element (i, j) at i * columns + j, and copying duplicates that array. A shape
 * mismatch in a product, a row or column read or an element access goes to Lanza_Error, while the
 * transpose, the 3x3 copy and the 2x2 inverse return false for a shape they can't handle.
 */
#include "Vectores.h"

#include <cstdint>

#include "Errores_qor.h"

// The thrown object is a plain const char*, so a handler for std::exception does not catch it.
void Error_Matematico() { throw kTexto_Error_Matematico; }

// ---------------------------------------------------------------------------
// Fixed-size inverses.

bool TMatriz3::Inversa(TMatriz3& out) const {
  // The determinant decides singularity: extended precision keeps nearly
  // singular fitted transforms from passing on rounding noise.
  const long double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
                    i = m[8];
  long double det = a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h;
  if (std::fabs(static_cast<double>(det)) < 1e-12) return false;
  double k = static_cast<double>(1.0L / det);
  // These are cofactors already transposed, so out.m[1] uses the minor of element (1, 0). Elements
  // of m are still read after out is partly written, so out must be a different matrix from this
  // one. For diag(2, 4, 5) the determinant is 40, k is 0.025 and out.m[0] is 20 * 0.025 = 0.5.
  out.m[0] = (m[4] * m[8] - m[5] * m[7]) * k;
  out.m[1] = (m[2] * m[7] - m[1] * m[8]) * k;
  out.m[2] = (m[1] * m[5] - m[2] * m[4]) * k;
  out.m[3] = (m[5] * m[6] - m[3] * m[8]) * k;
  out.m[4] = (m[0] * m[8] - m[2] * m[6]) * k;
  out.m[5] = (m[2] * m[3] - m[0] * m[5]) * k;
  out.m[6] = (m[3] * m[7] - m[4] * m[6]) * k;
  out.m[7] = (m[1] * m[6] - m[0] * m[7]) * k;
  out.m[8] = (m[0] * m[4] - m[1] * m[3]) * k;
  return true;
}

bool TMatriz4::Inversa(TMatriz4& out) const {
  const TMatriz4& a = *this;
  // 2x2 minors of rows 0-1 serve the cofactors of rows 2-3 and the reverse.
  double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
  double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
  double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
  double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
  double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
  double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
  // c0 to c5 cover rows 2-3 with the same column pairs as s0 to s5: 01, 02, 03, 12, 13, 23. The
  // signs and pairings below depend on that numbering.
  double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
  double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
  double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
  double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);

  // The adjugate is built apart from out, so a refused matrix leaves out untouched and out may be
  // this same matrix.
  TMatriz4 adj;
  adj(0, 0) = a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3;
  adj(0, 1) = -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3;
  adj(0, 2) = a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3;
  adj(0, 3) = -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3;
  adj(1, 0) = -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1;
  adj(1, 1) = a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1;
  adj(1, 2) = -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1;
  adj(1, 3) = a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1;
  adj(2, 0) = a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0;
  adj(2, 1) = -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0;
  adj(2, 2) = a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0;
  adj(2, 3) = -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0;
  adj(3, 0) = -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0;
  adj(3, 1) = a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0;
  adj(3, 2) = -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0;
  adj(3, 3) = a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0;

  // Row 0 against its cofactors (column 0 of the adjugate).
  double det = a(0, 0) * adj(0, 0) + a(0, 1) * adj(1, 0) + a(0, 2) * adj(2, 0) + a(0, 3) * adj(3, 0);
  // The limit is absolute, so scale matters: Escala(0.01) has determinant 1e-6 and is inverted,
  // while Escala(0.001) has 1e-9 and is refused.
  if (!(std::fabs(det) >= 1e-7)) return false;  // also refuses NaN
  double k = 1.0 / det;
  for (int n = 0; n < 16; ++n) out.m[n] = adj.m[n] * k;
  return true;
}

// ---------------------------------------------------------------------------
// vectorN

vectorN::vectorN(int n) {
  if (n < 0) Lanza_Error("Error en vectorN::vectorN");
  n_ = n;
  e_.reset(new double[n]());
}

vectorN::vectorN(const vectorN& o) : e_(new double[o.n_]), n_(o.n_) {
  for (int i = 0; i < n_; ++i) e_[i] = o.e_[i];
}

// Takes over the size of o as well as its values. The new block is filled before the old one is
// released, so a failed allocation leaves this vector intact. Pointers obtained earlier from Elem
// dangle afterwards.
vectorN& vectorN::Asigna(const vectorN& o) {
  if (&o == this) return *this;
  std::unique_ptr<double[]> e(new double[o.n_]);
  for (int i = 0; i < o.n_; ++i) e[i] = o.e_[i];
  e_ = std::move(e);
  n_ = o.n_;
  return *this;
}

double vectorN::Producto_Escalar(const vectorN& o) const {
  if (o.n_ != n_) Lanza_Error("Error en prod. escalar");
  double s = 0.0;
  for (int i = 0; i < n_; ++i) s += e_[i] * o.e_[i];
  return s;
}

void vectorN::Asigna_A(vector3D& v) const {
  if (n_ != 3) Lanza_Error("Error en vectorN::Asigna_A (vector3D)");
  v.x = e_[0];
  v.y = e_[1];
  v.z = e_[2];
}

// ---------------------------------------------------------------------------
// TMatrizNM

TMatrizNM::TMatrizNM(int filas, int columnas) {
  // The product is taken in 64 bits because 50000 x 50000 would overflow an int. Each size is
  // tested for its sign too, since two negative ones give a positive total. Keeping the total
  // within INT32_MAX lets the other methods index with plain int.
  int64_t total = static_cast<int64_t>(filas) * columnas;
  if (filas < 0 || columnas < 0 || total > INT32_MAX) Lanza_Error("Error en TMatrizNM::TMatrizNM");
  filas_ = filas;
  columnas_ = columnas;
  e_.reset(new double[total]());
}

TMatrizNM::TMatrizNM(const TMatrizNM& o)
    : filas_(o.filas_), columnas_(o.columnas_), e_(new double[o.filas_ * o.columnas_]) {
  for (int k = 0; k < filas_ * columnas_; ++k) e_[k] = o.e_[k];
}

TMatrizNM& TMatrizNM::Asigna(const TMatrizNM& o) {
  if (&o == this) return *this;
  int total = o.filas_ * o.columnas_;
  std::unique_ptr<double[]> e(new double[total]);
  for (int k = 0; k < total; ++k) e[k] = o.e_[k];
  e_ = std::move(e);
  filas_ = o.filas_;
  columnas_ = o.columnas_;
  return *this;
}

// Negative indices are refused too: they would reach outside the array.
double* TMatrizNM::Elem(int i) {
  if (i < 0 || i >= filas_) Lanza_Error("Error en TMatrizNM::Elem");
  return &e_[i * columnas_];
}

double* TMatrizNM::Elem(int i, int j) {
  // The column needs its own check: in a 2x3 matrix (0, 3) would give index 3, which is element
  // (1, 0).
  if (i < 0 || i >= filas_ || j < 0 || j >= columnas_) Lanza_Error("Error en TMatrizNM::Elem");
  return &e_[i * columnas_ + j];
}

double TMatrizNM::Elem(int i, int j) const {
  if (i < 0 || i >= filas_ || j < 0 || j >= columnas_) Lanza_Error("Error en TMatrizNM::Elem");
  return e_[i * columnas_ + j];
}

// The caller sizes out beforehand; it is not resized here.
void TMatrizNM::GetFila(int i, vectorN& out) const {
  if (out.Num_Elems() != columnas_ || i < 0 || i >= filas_) Lanza_Error("Error en TMatrizNM::GetFila");
  for (int j = 0; j < columnas_; ++j) *out.Elem(j) = e_[i * columnas_ + j];
}

void TMatrizNM::GetColm(int j, vectorN& out) const {
  if (out.Num_Elems() != filas_ || j < 0 || j >= columnas_) Lanza_Error("Error en TMatrizNM::GetColm");
  for (int i = 0; i < filas_; ++i) *out.Elem(i) = e_[i * columnas_ + j];
}

// An n x m matrix times an m x p one gives n x p. The result has its own storage, so both operands
// may be the same square matrix.
TMatrizNM TMatrizNM::operator*(const TMatrizNM& b) const {
  if (columnas_ != b.filas_) Lanza_Error("Error en TMatrizNM::operator * (const TMatrizNM &");
  TMatrizNM r(filas_, b.columnas_);
  for (int i = 0; i < filas_; ++i)
    for (int j = 0; j < b.columnas_; ++j) {
      double s = 0.0;
      for (int k = 0; k < columnas_; ++k) s += e_[i * columnas_ + k] * b.e_[k * b.columnas_ + j];
      r.e_[i * b.columnas_ + j] = s;
    }
  return r;
}

vectorN TMatrizNM::operator*(const vectorN& v) const {
  if (v.Num_Elems() != columnas_) Lanza_Error("Error en TMatrizNM::operator * (const vectorN&");
  vectorN r(filas_);
  for (int i = 0; i < filas_; ++i) {
    double s = 0.0;
    for (int k = 0; k < columnas_; ++k) s += e_[i * columnas_ + k] * *v.Elem(k);
    *r.Elem(i) = s;
  }
  return r;
}

// With three columns and relleno 1 the row becomes (x, y, 1). Unlike Elem, a bad row is ignored
// without raising an error.
void TMatrizNM::Asigna_Fila_2D(int i, const vector2D& v, double relleno) {
  if (i < 0 || i >= filas_ || columnas_ < 2) return;
  double* f = &e_[i * columnas_];
  f[0] = v.x;
  f[1] = v.y;
  for (int j = 2; j < columnas_; ++j) f[j] = relleno;
}

bool TMatrizNM::Traspuesta(TMatrizNM& out) const {
  if (out.filas_ != columnas_ || out.columnas_ != filas_) return false;
  if (&out == this) {  // a square matrix transposed onto itself
    // Only the elements above the diagonal are visited, because visiting both halves would swap
    // each pair twice and restore the original.
    for (int i = 0; i < filas_; ++i)
      for (int j = i + 1; j < columnas_; ++j) Intercambia(e_[i * columnas_ + j], e_[j * columnas_ + i]);
    return true;
  }
  for (int i = 0; i < filas_; ++i)
    for (int j = 0; j < columnas_; ++j) out.e_[j * filas_ + i] = e_[i * columnas_ + j];
  return true;
}

bool TMatrizNM::Copia_A_Matriz3(TMatriz3& out) const {
  if (filas_ != 3 || columnas_ != 3) return false;
  for (int k = 0; k < 9; ++k) out.m[k] = e_[k];
  return true;
}

// Reads through the checked Elem, so a matrix smaller than 2x2 raises its error; a larger one
// yields the determinant of its top left block.
double TMatrizNM::Determinante_2x2() const { return Elem(0, 0) * Elem(1, 1) - Elem(0, 1) * Elem(1, 0); }

bool TMatrizNM::Inversa_2x2(TMatrizNM& out) const {
  if (filas_ != 2 || columnas_ != 2) return false;
  double det = Determinante_2x2();
  if (std::fabs(det) < 1e-12) return false;
  // An out of another shape is replaced only once the inverse is known to exist, so a false result
  // leaves it as it was.
  if (out.filas_ != 2 || out.columnas_ != 2) out = TMatrizNM(2, 2);
  // The four values are copied first so that out may be this matrix. For rows (4, 7) and (2, 6)
  // the determinant is 10 and the inverse has rows (0.6, -0.7) and (-0.2, 0.4).
  double a = e_[0], b = e_[1], c = e_[2], d = e_[3];
  out.e_[0] = d / det;
  out.e_[1] = -b / det;
  out.e_[2] = -c / det;
  out.e_[3] = a / det;
  return true;
}
