/*
 * Builds a picture and its mask as two pixel arrays of equal size, from an icon, a bitmap file or
 * pixels in memory, and hands both to the drawing context together. Loading fills the unrotated
 * arrays; Rota derives a second object from them, and the painting methods use that one while it
 * exists. Each rotation samples the unrotated arrays again, so losses do not build up from one
 * angle to the next.
 */
#include "Dibmask_ig.h"

#include <QImage>
#include <QString>

#include <cmath>

#include "Nom_fitx.h"

namespace {
constexpr uint32_t kNegro = 0xFF000000u;
constexpr uint32_t kBlanco = 0xFFFFFFFFu;
}  // namespace

TDibIGyMask::TDibIGyMask() = default;
TDibIGyMask::~TDibIGyMask() = default;

void TDibIGyMask::Libera() {
  girada_.reset();
  imagen_.clear();
  mascara_.clear();
  ancho_ = alto_ = 0;
  angulo_ = 0;
}

// Pixels equal to the key colour become black in the picture and white in the mask. The top byte
// is ignored on input: with a pure red key, 0x80FF0000 is reduced to 0xFF0000 and matches. Bad
// sizes or a null pointer leave the picture empty. The pixels must not come from this object's own
// arrays, which are cleared first.
void TDibIGyMask::Asigna_Pixeles(int ancho, int alto, const uint32_t* pixeles, TColorIG transparente) {
  Libera();
  if (ancho <= 0 || alto <= 0 || !pixeles) return;
  ancho_ = ancho;
  alto_ = alto;
  const uint32_t clave = uint32_t(transparente.GetR()) << 16 | uint32_t(transparente.GetG()) << 8 |
                         uint32_t(transparente.GetB());
  size_t n = size_t(ancho) * size_t(alto);
  imagen_.resize(n);
  mascara_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = pixeles[i] & 0xFFFFFFu;
    bool fondo = c == clave;
    imagen_[i] = fondo ? kNegro : (kNegro | c);
    mascara_[i] = fondo ? kBlanco : kNegro;
  }
}

bool TDibIGyMask::Lee(const char* fichero, DString& error) {
  Libera();
  nombre_.Asigna_Texto(fichero);
  TStringNomFitx f(fichero);
  DString ext = f.Extension();
  bool icono = Compara_Sin_Mayusculas(ext.Texto(), "ico") == 0;
  bool bmp = Compara_Sin_Mayusculas(ext.Texto(), "bmp") == 0 || Compara_Sin_Mayusculas(ext.Texto(), "mbm") == 0;
  if (!icono && !bmp) {
    error.Asigna_Texto("Unknown picture format: ");
    error.Anade_Texto(fichero);
    return false;
  }
  QImage img(QString::fromUtf8(fichero), icono ? "ICO" : "BMP");
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) {
    error.Asigna_Texto("Error reading ");
    error.Anade_Texto(fichero);
    return false;
  }
  if (icono) {
    img = img.convertToFormat(QImage::Format_ARGB32);
    ancho_ = img.width();
    alto_ = img.height();
    imagen_.resize(size_t(ancho_) * size_t(alto_));
    mascara_.resize(imagen_.size());
    for (int y = 0; y < alto_; ++y) {
      const auto* fila = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
      for (int x = 0; x < ancho_; ++x) {
        size_t i = size_t(y) * size_t(ancho_) + size_t(x);
        // Icon transparency is made all or nothing: alpha 127 is background, alpha 128 is fully
        // opaque.
        bool fondo = qAlpha(fila[x]) < 128;
        imagen_[i] = fondo ? kNegro : (kNegro | (fila[x] & 0xFFFFFFu));
        mascara_[i] = fondo ? kBlanco : kNegro;
      }
    }
    return true;
  }
  img = img.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> px(size_t(img.width()) * size_t(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const auto* fila = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) px[size_t(y) * size_t(img.width()) + size_t(x)] = fila[x] & 0xFFFFFFu;
  }
  // The transparent colour is the top-right pixel.
  uint32_t c = px[size_t(img.width() - 1)];
  Asigna_Pixeles(img.width(), img.height(), px.data(),
                 TColorIG::TColorIG_RGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
  nombre_.Asigna_Texto(fichero);
  return true;
}

// False only for an empty picture. The new angle is compared with the one the copy was built for,
// not with the last one asked for, so slow turning still adds up: after a copy at 1.00, a request
// for 1.01 keeps it and one for 1.03 rebuilds it.
bool TDibIGyMask::Rota(double angulo) {
  if (Esta_Vacia()) return false;
  if (std::fabs(angulo - angulo_) < 0.02) return true;
  girada_.reset();
  if (std::fabs(angulo) < 0.02) {
    angulo_ = 0;  // so that the next angle away from 0 rotates again
    return true;
  }
  angulo_ = angulo;
  const double c = std::cos(angulo), s = std::sin(angulo);
  // Size of the box that encloses the turned picture: 32 x 16 at a quarter turn gives 16 x 32, and
  // 32 x 32 at 45 degrees gives 45 x 45. The arrays start fully transparent, so corners that no
  // source pixel reaches let the background through.
  int w = int(std::lround(std::fabs(ancho_ * c) + std::fabs(alto_ * s)));
  int h = int(std::lround(std::fabs(ancho_ * s) + std::fabs(alto_ * c)));
  w = std::max(w, 1);
  h = std::max(h, 1);
  auto g = std::make_unique<TDibIGyMask>();
  g->ancho_ = w;
  g->alto_ = h;
  g->imagen_.assign(size_t(w) * size_t(h), kNegro);
  g->mascara_.assign(size_t(w) * size_t(h), kBlanco);
  const double cx = w / 2.0, cy = h / 2.0, ox = ancho_ / 2.0, oy = alto_ / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Counter-clockwise on the screen (y down): sample the source point that
      // lands here.
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Working back from each destination pixel leaves no holes. For 32 x 16 at a quarter turn,
      // pixel (0,0) has dx = -7.5 and dy = -15.5, giving sx = 31.5 and sy = 0.5: the source's
      // top-right pixel lands top-left.
      double sx = dx * c - dy * s + ox, sy = dx * s + dy * c + oy;
      // Floor, not a plain cast: -0.3 must become -1 and be rejected, where truncation would give
      // column 0.
      int ix = int(std::floor(sx)), iy = int(std::floor(sy));
      if (ix < 0 || iy < 0 || ix >= ancho_ || iy >= alto_) continue;
      size_t d = size_t(y) * size_t(w) + size_t(x), o = size_t(iy) * size_t(ancho_) + size_t(ix);
      g->imagen_[d] = imagen_[o];
      g->mascara_[d] = mascara_[o];
    }
  girada_ = std::move(g);
  return true;
}

TDatosDib TDibIGyMask::Dib(const std::vector<uint32_t>& v, int ancho, int alto) {
  TDatosDib d;
  if (v.empty()) return d;
  d.ancho = ancho;
  // A negative height marks the top row as first. The bits point into the vector itself, so a
  // later Rota, Lee or Libera can leave them dangling.
  d.alto = -alto;
  d.bits_por_pixel = 32;
  d.bits = reinterpret_cast<const uint8_t*>(v.data());
  return d;
}

TDatosDib TDibIGyMask::Imagen_Pintar() const {
  return girada_ ? Dib(girada_->imagen_, girada_->ancho_, girada_->alto_) : Dib(imagen_, ancho_, alto_);
}

TDatosDib TDibIGyMask::Mascara_Pintar() const {
  return girada_ ? Dib(girada_->mascara_, girada_->ancho_, girada_->alto_) : Dib(mascara_, ancho_, alto_);
}

// The source rectangle is in pixels of the rotated copy when there is one, so callers should take
// sizes from Ancho and Alto after Rota.
bool TDibIGyMask::Pinta(IDC& dc, const TRectIG& destino, const TRectIG& origen) const {
  if (Esta_Vacia()) return false;
  return dc.Pinta_Dib_Mascara(destino, origen, Imagen_Pintar(), Mascara_Pintar());
}

bool TDibIGyMask::Pinta_En(IDC& dc, const TPointIG& p) const {
  return Pinta(dc, TRectIG(p.x, p.y, p.x + Ancho(), p.y + Alto()), TRectIG(0, 0, Ancho(), Alto()));
}
