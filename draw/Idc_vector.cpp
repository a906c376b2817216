/*
 * Maps points between world, device and pixels through a forward matrix and its inverse, and draws
 * world shapes by converting them to pixels first. The matrix and the inverse must change
 * together: pushing and popping recompute the inverse, while restoring a view copies both. The
 * world drawing calls go through the virtual pixel conversion, so a derived context with its own
 * frame, such as the y-up one at the end, decides where they land without using the matrices.
 */
#include "Idc_vector.h"

// ---------------------------------------------------------------------------
// TInterfaceGraficoCVAR

vector3D TInterfaceGraficoCVAR::Transforma_Inversa(double x, double y) const {
  const double* i = inversa_.m;
  if (!proyectiva_) return {i[0] * x + i[1] * y + i[2], i[3] * x + i[4] * y + i[5], 0.0};
  // The weight of the way back comes from the inverse's last row.
  const double w = 1.0 / (i[6] * x + i[7] * y + i[8]);
  // Scaling the input by w equals dividing the product by the last-row sum: with a sum of 0.5, w
  // is 2 and device (10, 20) enters as (20, 40, 2).
  return inversa_.Multiplica_Vector({x * w, y * w, w});
}

// Returns true even for a projective point with weight 0 or below; Vector2D_a_Pixel reports that
// case.
bool TInterfaceGraficoCVAR::PuntoF_a_Pixel(const float p[2], TPointIG& out) const {
  Transforma_Pixel(p[0], p[1], out);
  return true;
}

bool TInterfaceGraficoCVAR::PuntoF_a_Dispositivo(const float p[2], vector2D& out) const {
  Transforma_Dispositivo(p[0], p[1], out);
  return true;
}

bool TInterfaceGraficoCVAR::Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const {
  const bool ok = Transforma_Pixel(v.x, v.y, out);
  if (!proyectiva_) return true;
  // Tests the rounded y, so 9999.4 passes as 9999 and 9999.5 fails as 10000; x has no limit here.
  return ok && out.y > -10000 && out.y < 10000;
}

bool TInterfaceGraficoCVAR::Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const {
  return Transforma_Dispositivo(v.x, v.y, out);
}

bool TInterfaceGraficoCVAR::Punto_a_Pixel(const vector2D& v, TPointIG& out) const {
  Transforma_Pixel(v.x, v.y, out);
  return true;
}

bool TInterfaceGraficoCVAR::Punto_a_Dispositivo(const vector2D& v, vector2D& out) const {
  Transforma_Dispositivo(v.x, v.y, out);
  return true;
}

bool TInterfaceGraficoCVAR::Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const {
  const vector3D w = Transforma_Inversa(p.x, p.y);
  out = {w.x, w.y};
  return true;
}

bool TInterfaceGraficoCVAR::Pixel_a_Vector3D(const TPointIG& p, vector3D& out) const {
  out = Transforma_Inversa(p.x, p.y);
  return true;
}

bool TInterfaceGraficoCVAR::Dispositivo_a_Vector2D(const vector2D& d, vector2D& out) const {
  const vector3D w = Transforma_Inversa(d.x, d.y);
  out = {w.x, w.y};
  return true;
}

// With antes, m acts on the device side, otherwise on world points first: for a forward scale of 2
// and a shift of 10, x = 3 gives 16 or 26. The old matrix is pushed even when the result is false,
// so a Desapila is still owed.
bool TInterfaceGraficoCVAR::Apila_Y_Compone(const TMatriz3& m, bool antes) {
  pila_.Mete(directa_);
  directa_ = antes ? TMatriz3::Producto(m, directa_) : TMatriz3::Producto(directa_, m);
  return directa_.Inversa(inversa_);
}

bool TInterfaceGraficoCVAR::Desapila() {
  directa_ = pila_.Saca();
  return directa_.Inversa(inversa_);
}

// Leaves the projective flag and the matrix stack as they were.
void TInterfaceGraficoCVAR::Set_Vista(const TVistaIDC& vista) {
  directa_ = vista.Directa;
  inversa_ = vista.Inversa;
}

void TInterfaceGraficoCVAR::Get_Vista(TVistaIDC& vista) const {
  vista.Directa = directa_;
  vista.Inversa = inversa_;
}

// ---------------------------------------------------------------------------
// IDCvector2D

void IDCvector2D::Mueve_a_Mundo(double x, double y) {
  TPointIG p;
  Vector2D_a_Pixel({x, y}, p);
  Mueve_a(p);
}

void IDCvector2D::Linea_a_Mundo(double x, double y) {
  TPointIG p;
  Vector2D_a_Pixel({x, y}, p);
  Linea_a(p);
}

std::unique_ptr<TPointIG[]> IDCvector2D::A_Pixeles(const vector2D* puntos, int n) const {
  if (n < 1 || puntos == nullptr) return nullptr;
  std::unique_ptr<TPointIG[]> p(new TPointIG[size_t(n) + 1]);
  for (int i = 0; i < n; ++i) Vector2D_a_Pixel(puntos[i], p[i]);
  // Fills the extra slot with the last point again; the painters are still given n.
  p[n] = p[n - 1];
  return p;
}

void IDCvector2D::Pinta_Poligono_Mundo(const vector2D* puntos, int n) {
  auto p = A_Pixeles(puntos, n);
  if (p) Pinta_Poligono(p.get(), n);
}

void IDCvector2D::Pinta_Polilinea_Mundo(const vector2D* puntos, int n, const TColorIG* colores, int ancho) {
  auto p = A_Pixeles(puntos, n);
  if (p) Pinta_Polilinea(p.get(), n, colores, ancho);
}

// ---------------------------------------------------------------------------
// IDCdir

void IDCdir::Tamanyo(int& ancho, int& alto) const {
  ancho = rect_ig_detalle::Trunca(Ancho);
  alto = rect_ig_detalle::Trunca(Alto);
}

bool IDCdir::Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const {
  out.x = rect_ig_detalle::Trunca(v.x);
  // The flip comes before the truncation: with Alto 100, y = 30.7 gives 69.3 and then row 69,
  // which Pixel_a_Vector2D takes back to 31.
  out.y = rect_ig_detalle::Trunca(Alto - v.y);
  return true;
}

bool IDCdir::Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const {
  out.x = rect_ig_detalle::Trunca(v.x);
  out.y = rect_ig_detalle::Trunca(Alto - v.y);
  return true;
}

bool IDCdir::Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const {
  out = {double(p.x), Alto - p.y};
  return true;
}
