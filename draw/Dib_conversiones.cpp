// Depth conversions, RLE8 unpacking, grey and palette reductions, copies,
// scaling, rotation, row order, colour masks and alpha blending of TDibIG.
// Sampling is nearest-pixel (real coordinates truncated toward zero); copies
// between images of one depth move whole pixels as bytes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Dib_ig.h"
#include "Monitor_proc.h"

namespace {

// Values between -1 and 0 become 0, so a coordinate less than one pixel before the edge still
// reads the first row or column.
inline int32_t Trunc(double v) { return int32_t(v); }

// Each five-bit component moves to the top of its byte and the low three bits stay 0, so full
// intensity 31 becomes 248, not 255. Bit 15 is ignored.
void Fila_16_a_24(uint8_t* d, const uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, s += 2, d += 3) {
    uint32_t w = uint32_t(s[0]) | uint32_t(s[1]) << 8;
    d[0] = uint8_t((w & 31) << 3);
    d[1] = uint8_t(((w >> 5) & 31) << 3);
    d[2] = uint8_t(((w >> 10) & 31) << 3);
  }
}

void Fila_32_a_24(uint8_t* d, const uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, s += 4, d += 3) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
}

void Fila_24_a_32(uint8_t* d, const uint8_t* s, int n) {
  // Four pixels at a time through whole words where the row allows it.
  int x = 0;
  for (; x + 4 <= n; x += 4, s += 12, d += 16) {
    uint32_t a, b, c;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + 4, 4);
    std::memcpy(&c, s + 8, 4);
    // Twelve source bytes hold four pixels, so the middle two straddle words: pixel 1 is the top
    // byte of a plus the low two of b, pixel 2 the top two of b plus the low one of c. The masks,
    // and the shift for p3, leave the fourth byte 0, as in the loop for the remaining pixels.
    uint32_t p0 = a & 0xFFFFFFu, p1 = (a >> 24 | b << 8) & 0xFFFFFFu, p2 = (b >> 16 | c << 16) & 0xFFFFFFu,
             p3 = c >> 8;
    std::memcpy(d, &p0, 4);
    std::memcpy(d + 4, &p1, 4);
    std::memcpy(d + 8, &p2, 4);
    std::memcpy(d + 12, &p3, 4);
  }
  for (; x < n; ++x, s += 3, d += 4) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    d[3] = 0;
  }
}

// Keeps the top five bits of each component, so 200 to 207 all become 25, which Fila_16_a_24 turns
// back into 200.
void Fila_24_a_16(uint8_t* d, const uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, s += 3, d += 2) {
    uint16_t w = uint16_t((s[0] >> 3) | (s[1] >> 3) << 5 | (s[2] >> 3) << 10);
    std::memcpy(d, &w, 2);
  }
}

void Fila_32_a_16(uint8_t* d, const uint8_t* s, int n) {
  for (int x = 0; x < n; ++x, s += 4, d += 2) {
    uint16_t w = uint16_t((s[0] >> 3) | (s[1] >> 3) << 5 | (s[2] >> 3) << 10);
    std::memcpy(d, &w, 2);
  }
}

// The rotated extent of a W x H image: minimum corner and size.
void Extension_Rotada(int w, int h, double c, double s, double& min_x, double& min_y, int& ancho, int& alto) {
  // The four corners turned about the origin. For 100 x 50 at a quarter turn x runs from -50 to 0
  // and y from 0 to 100, so the result is 50 x 100 with its minimum corner at (-50, 0).
  const double xs[4] = {0, -h * s, w * c - h * s, w * c};
  const double ys[4] = {0, h * c, w * s + h * c, w * s};
  min_x = *std::min_element(xs, xs + 4);
  min_y = *std::min_element(ys, ys + 4);
  double max_x = *std::max_element(xs, xs + 4), max_y = *std::max_element(ys, ys + 4);
  // Rounding noise of the sine and cosine (cos(pi / 2) is 6e-17) must not add a column.
  ancho = int(std::ceil(max_x - min_x - 1e-9));
  alto = int(std::ceil(max_y - min_y - 1e-9));
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions in place.

void TDibIG::Convierte_Directa(int bits_destino, void (*fila)(uint8_t*, const uint8_t*, int)) {
  // The new image is made beside this one and swapped in: the old pixels are
  // read in place, never copied whole.
  TDibIG n;
  // The signed height keeps the row order, which lets rows be converted one to one below. If the
  // creation fails the image stays as it was and nothing is reported, so a caller has to look at
  // the depth afterwards.
  if (!n.Crea(Ancho(), Alto_Con_Signo(), bits_destino)) return;
  const int w = Ancho(), h = Alto();
  const int64_t bo = Bytes_Fila(), bd = n.Bytes_Fila();
  for (int y = 0; y < h; ++y) fila(n.bits_ + int64_t(y) * bd, bits_ + int64_t(y) * bo, w);
  mezclada_.reset();
  Intercambia(n);
}

void TDibIG::Convierte_16_a_24() {
  if (Bits_Por_Pixel() == 16 && bits_) Convierte_Directa(24, Fila_16_a_24);
}
void TDibIG::Convierte_32_a_24() {
  if (Bits_Por_Pixel() == 32 && bits_) Convierte_Directa(24, Fila_32_a_24);
}
void TDibIG::Convierte_24_a_16() {
  if (Bits_Por_Pixel() == 24 && bits_) Convierte_Directa(16, Fila_24_a_16);
}
void TDibIG::Convierte_32_a_16() {
  if (Bits_Por_Pixel() == 32 && bits_) Convierte_Directa(16, Fila_32_a_16);
}
void TDibIG::Convierte_24_a_32() {
  if (Bits_Por_Pixel() == 24 && bits_) Convierte_Directa(32, Fila_24_a_32);
}

void TDibIG::Convierte_8_a_32() {
  // Compressed bytes are not one index per pixel; Convierte_Bits_Pixel unpacks them before it
  // comes here.
  if (Bits_Por_Pixel() != 8 || !bits_ || Compresion() != BI_RGB) return;
  TDibIG n;
  if (!n.Crea(Ancho(), Alto_Con_Signo(), 32)) return;
  // Table entries already have the byte layout of a 32-bit pixel and are copied whole. The zero
  // filling makes indices beyond the palette black.
  uint32_t tabla[256] = {};
  if (paleta_) std::memcpy(tabla, paleta_, size_t(std::min(num_colores_, 256)) * 4);
  const int w = Ancho(), h = Alto();
  const int64_t bo = Bytes_Fila(), bd = n.Bytes_Fila();
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = bits_ + int64_t(y) * bo;
    uint8_t* d = n.bits_ + int64_t(y) * bd;
    for (int x = 0; x < w; ++x) std::memcpy(d + 4 * x, &tabla[s[x]], 4);
  }
  mezclada_.reset();
  Intercambia(n);
}

int TDibIG::Convierte_Fila_24_a_16(uint16_t* palabras, const uint8_t* bytes, int num) {
  Fila_24_a_16(reinterpret_cast<uint8_t*>(palabras), bytes, num);
  return num;
}

void TDibIG::Copia_Paleta_a_24(TDibIG& destino) const {
  // On an early return the destination is untouched; Convierte_Bits_Pixel relies on this to
  // recognise failure by its temporary still being empty.
  if (Vacio() || Bits_Por_Pixel() > 8) return;
  if (!destino.Crea(Ancho(), Alto_Con_Signo(), 24)) return;
  const int w = Ancho(), h = Alto();
  const int64_t bd = destino.Bytes_Fila();
  for (int y = 0; y < h; ++y) {
    uint8_t* d = destino.bits_ + int64_t(y) * bd;
    for (int x = 0; x < w; ++x, d += 3) {
      int i = Get_Indice(x, y);
      uint32_t e = (paleta_ && i < num_colores_) ? paleta_[i] : 0;
      d[0] = uint8_t(e);
      d[1] = uint8_t(e >> 8);
      d[2] = uint8_t(e >> 16);
    }
  }
}

// Unpacks in place, and does nothing for an image that is not RLE8, so other methods call it
// without checking first. The data are byte pairs: 03 07 writes three pixels of index 7, while 00
// 03 is followed by three literal indices and a padding byte.
void TDibIG::Descomprime_RLE8() {
  if (Bits_Por_Pixel() != 8 || Compresion() != BI_RLE8 || !bits_) return;
  // The compressed bytes are those the block holds after the table, never
  // more than the header claims.
  int64_t disponible = int64_t(bloque_ + tamano_bloque_ - bits_);
  const int64_t n_in = std::max<int64_t>(0, std::min<int64_t>(cab_->tamano_imagen, disponible));
  // The compressed bytes and the palette are copied out because creating the image anew below
  // replaces the block they lie in.
  std::vector<uint8_t> in(bits_, bits_ + n_in);
  std::vector<uint32_t> tabla(paleta_, paleta_ + num_colores_);
  const int w = Ancho(), alto = Alto_Con_Signo();
  const int num = num_colores_;
  if (!Crea_Con_Paleta(w, alto, 8, num, tabla.data(), true)) return;
  const int64_t stride = Bytes_Fila_DIB(w, 8);
  const int64_t n_out = stride * Alto();
  uint8_t* out = bits_;
  int64_t p = 0, o = 0, fila = 0;
  // Every read is bounded by the compressed size: a pair needs both bytes.
  while (p + 1 < n_in && o < n_out) {
    const int n = in[size_t(p)], v = in[size_t(p + 1)];
    if (n > 0) {
      int64_t k = std::min<int64_t>(n, n_out - o);
      std::memset(out + o, v, size_t(k));
      o += k;
    } else if (v == 0) {
      // End of row: the output position is recomputed from the row number, which skips whatever
      // was left of the row and its padding.
      ++fila;
      o = fila * stride;
    } else if (v == 1 || v == 2) {
      break;
    } else {
      // Limited by the declared count, the input left and the room left in the output, so a
      // truncated file copies only what it has.
      int64_t k = std::min<int64_t>({int64_t(v), n_in - (p + 2), n_out - o});
      std::memcpy(out + o, in.data() + p + 2, size_t(k));
      o += k;
      // Literal runs are padded to an even length: v = 3 advances 4 bytes here, and the pair
      // itself is added below.
      p += (v + 1) & ~1;
    }
    p += 2;
  }
}

// Pairs of depths not listed, such as 16 to 32, 4 to 32 or 24 to 8, leave the pixels at their old
// depth without any report, so check the depth afterwards if it matters.
void TDibIG::Convierte_Bits_Pixel(int bits) {
  Descomprime_RLE8();
  const int actual = Bits_Por_Pixel();
  if (Vacio() || actual == bits) return;
  switch (actual) {
    case 2:
    case 4:
    case 8:
      if (bits == 16 || bits == 24) {
        TDibIG t;
        Copia_Paleta_a_24(t);
        if (t.Vacio()) return;
        // Palette images reach 16 bits by way of 24; only 8 to 32 has a direct route.
        if (bits == 16) t.Convierte_24_a_16();
        mezclada_.reset();
        Intercambia(t);
      } else if (bits == 32 && actual == 8) {
        Convierte_8_a_32();
      }
      break;
    case 16:
      if (bits == 24) Convierte_16_a_24();
      break;
    case 24:
      if (bits == 16) Convierte_24_a_16();
      if (bits == 32) Convierte_24_a_32();
      break;
    case 32:
      if (bits == 16) Convierte_32_a_16();
      if (bits == 24) Convierte_32_a_24();
      break;
    default: break;
  }
}

// Not const, because a compressed image is unpacked in place first; otherwise this image keeps its
// depth. When the conversion is not supported, the destination is left as a copy at the old depth.
void TDibIG::Copia_Convertida(int bits, TDibIG& destino) {
  Descomprime_RLE8();
  const int actual = Bits_Por_Pixel();
  if (actual == bits) {
    destino.Copia(*this);
  } else if (bits == 24 && (actual == 2 || actual == 4 || actual == 8)) {
    Copia_Paleta_a_24(destino);
  } else {
    destino.Copia(*this);
    destino.Convierte_Bits_Pixel(bits);
  }
}

void TDibIG::Convierte_a_Grises_8(TDibIG& destino) const {
  if (Vacio()) return;
  if (!destino.Crea_Con_Paleta(Ancho(), Alto_Con_Signo(), 8, 256, nullptr, true)) return;
  const int w = Ancho(), h = Alto();
  for (int y = 0; y < h; ++y) {
    uint8_t* d = destino.bits_ + int64_t(y) * destino.Bytes_Fila();
    for (int x = 0; x < w; ++x) {
      TColorIG c = Get_Pixel(x, y);
      // The stored index is the grey level itself: pure red gives 255 / 3 = 85.
      d[x] = uint8_t((c.GetR() + c.GetG() + c.GetB()) / 3);
    }
  }
}

// Exact reduction with no colour merging: the colours are collected first, and a 255th distinct
// one returns false while this image is still unchanged.
bool TDibIG::Reduce_a_Paleta(const TDibIG& origen) {
  if (origen.Vacio() || &origen == this) return false;
  // Every row of the source, whichever its row order.
  const int w = origen.Ancho(), h = origen.Alto();
  std::vector<uint32_t> colores;
  uint32_t ultimo = 0xFFFFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = origen.Get_Pixel(x, y).valor;
      // Neighbouring pixels often repeat, and this skips the linear search for them.
      if (c == ultimo) continue;
      ultimo = c;
      if (std::find(colores.begin(), colores.end(), c) != colores.end()) continue;
      if (colores.size() == 254) return false;
      colores.push_back(c);
    }
  if (!Crea_Con_Paleta(w, origen.Alto_Con_Signo(), 8, 256, nullptr, true)) return false;
  // Entry 0 is reserved for a grey of 99; the colours found take entries 1 to 254 at most and the
  // rest up to 255 are black. An image of red and white has red at 1, white at 2 and black from 3
  // on.
  paleta_[0] = 99u | 99u << 8 | 99u << 16;
  for (size_t i = 0; i < 255; ++i) {
    TColorIG c = i < colores.size() ? TColorIG(colores[i]) : TColorIG::Negro();
    // Palette entries hold blue in the low byte, the reverse of TColorIG, so red and blue change
    // places.
    paleta_[i + 1] = uint32_t(c.GetB()) | uint32_t(c.GetG()) << 8 | uint32_t(c.GetR()) << 16;
  }
  uint32_t previo = 0xFFFFFFFFu;
  int indice = 0;
  for (int y = 0; y < h; ++y) {
    uint8_t* d = bits_ + int64_t(y) * Bytes_Fila();
    for (int x = 0; x < w; ++x) {
      TColorIG c = origen.Get_Pixel(x, y);
      // The palette is searched only when the colour changes from one pixel to the next.
      if (c.valor != previo) {
        previo = c.valor;
        indice = Indice_Color(c, false);
      }
      d[x] = uint8_t(indice);
    }
  }
  return true;
}

bool TDibIG::Cambia_Paleta(int bits, int num, const uint32_t* paleta) {
  if (Vacio()) return false;
  // The pixels are set aside in t, because creating this image anew discards them. The copy at
  // scale 1 also carries over the old palette, which Get_Pixel on t needs for the colours.
  TDibIG t;
  if (!t.Crea(Ancho(), Alto_Con_Signo(), Bits_Por_Pixel())) return false;
  if (!t.Copia_Rect_Escalado(TRectIG(0, 0, Ancho(), Alto()), TRectIG(0, 0, Ancho(), Alto()), *this)) return false;
  if (!Crea(Ancho(), Alto_Con_Signo(), bits, num, paleta)) return false;
  mezclada_.reset();
  const int w = Ancho(), h = Alto();
  uint32_t previo = 0xFFFFFFFFu;
  int indice = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColorIG c = t.Get_Pixel(x, y);
      if (c.valor != previo) {
        previo = c.valor;
        indice = Indice_Color(c, true);
      }
      Pon_Indice(x, y, indice);
    }
  return true;
}

// ---------------------------------------------------------------------------
// Copies.

bool TDibIG::Copia(const TDibIG& origen) {
  if (&origen == this) return true;
  // Copying an empty image counts as success and empties this one.
  if (origen.Vacio()) {
    Libera();
    return true;
  }
  int num = 0;
  std::unique_ptr<uint32_t[]> tabla(origen.Copia_Paleta(num));
  if (!Crea(origen.Ancho(), origen.Alto_Con_Signo(), origen.Bits_Por_Pixel(), num, tabla.get())) return false;
  mezclada_.reset();
  // A source without bits of its own passes on only its format and palette.
  if (!origen.bits_ || !bits_) return true;
  const int64_t fila = Bytes_Fila_DIB(Ancho(), Bits_Por_Pixel());
  const int64_t bo = origen.Bytes_Fila(), bd = Bytes_Fila();
  // One block copy is possible only when both images use the standard row length; otherwise each
  // row is copied at its own stride.
  if (bo == fila && bd == fila) {
    std::memcpy(bits_, origen.bits_, size_t(Tamano_Bits()));
  } else {
    for (int y = 0; y < Alto(); ++y)
      std::memcpy(bits_ + int64_t(y) * bd, origen.bits_ + int64_t(y) * bo, size_t(fila));
  }
  return true;
}

bool TDibIG::Copia_Rect(TDibIG& destino, const TRectIG& rect) const {
  if (Vacio()) return false;
  // 16-bit sources give a 24-bit copy; the other depths are kept, and up to 8 bits the indices are
  // copied together with the palette.
  const int bits = Bits_Por_Pixel() == 16 ? 24 : Bits_Por_Pixel();
  int num = 0;
  std::unique_ptr<uint32_t[]> tabla(bits <= 8 ? Copia_Paleta(num) : nullptr);
  const int alto = Alto_Con_Signo() < 0 ? -rect.Alto() : rect.Alto();
  if (!destino.Crea(rect.Ancho(), alto, bits, num, tabla.get())) return false;
  destino.mezclada_.reset();
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      if (bits > 8)
        destino.Pon_Pixel(x - rect.left, y - rect.top, Get_Pixel(x, y));
      else
        destino.Pon_Indice(x - rect.left, y - rect.top, Get_Indice(x, y));
    }
  return true;
}

// Nearest-pixel reduction of the rectangle r that never enlarges. Cancelling returns false and
// leaves the destination partly filled.
bool TDibIG::Copia_Escalada(const TPointIG& tamano, const TRectIG& r, TDibIG& destino, TMonitorProc* monitor) const {
  if (Vacio()) return false;
  const int a = r.left, b = r.top, c = r.right, d = r.bottom;
  int W = tamano.x, H = tamano.y;
  if (c - a <= 0 || d - b <= 0) return false;
  // If either direction would grow, the source size is used for both: 400 x 300 asked as 800 x 150
  // comes out as 400 x 300, while 200 x 150 takes every second pixel.
  if (std::max(double(W) / (c - a), double(H) / (d - b)) > 1) {
    W = c - a;
    H = d - b;
  }
  if (W <= 0 || H <= 0) return false;
  const double sx = double(c - a) / W, sy = double(d - b) / H;
  const int bits = Bits_Por_Pixel();
  if (!destino.Crea_Con_Paleta(W, Alto_Con_Signo() < 0 ? -H : H, bits, num_colores_, paleta_, true)) return false;
  if (monitor) monitor->Total = H;
  // Without bits of its own the image reads its rows from its stripes.
  int64_t s = 0;
  if (!bits_) {
    if (Tiras.Num_Elems() < 2) return false;
    // The size of the first stripe is used to locate bytes in all of them, so every stripe but the
    // last must have that same size.
    s = Tiras.Elem_Const(0).Tamano_Bits();
    if (s <= 0) return false;
  }
  const int bpp = bits / 8;
  const int64_t bf = bits_ ? Bytes_Fila() : Bytes_Fila_DIB(Ancho(), bits);
  const int64_t bd = destino.Bytes_Fila();
  const int w = Ancho(), h = Alto();
  std::vector<int32_t> columnas(static_cast<size_t>(W));
  // The source column depends only on j, so it is worked out once and reused for every row.
  for (int j = 0; j < W; ++j) columnas[size_t(j)] = Trunc(a + j * sx);
  for (int i = 0; i < H; ++i) {
    if (monitor) {
      monitor->Posicion = i;
      if (monitor->Cancelado()) return false;
    }
    const int fila = Trunc(b + i * sy);
    // Rows and columns outside the source are skipped and keep the value the destination was
    // created with.
    if (fila < 0 || fila >= h) continue;
    uint8_t* dst = destino.bits_ + int64_t(i) * bd;
    for (int j = 0; j < W; ++j) {
      const int x = columnas[size_t(j)];
      if (x < 0 || x >= w) continue;
      if (bits >= 8) {
        const int64_t q = int64_t(fila) * bf + int64_t(x) * bpp;
        const uint8_t* src;
        if (bits_) {
          src = bits_ + q;
        } else {
          // q is the byte offset in the whole image: with stripes of 30000 bytes, offset 65000 is
          // byte 5000 of stripe 2.
          const int64_t t = q / s;
          if (t >= Tiras.Num_Elems()) continue;
          const TDibIG& tira = Tiras.Elem_Const(int32_t(t));
          if (!tira.bits_ || q % s + bpp > tira.Tamano_Bits()) continue;
          src = tira.bits_ + q % s;
        }
        std::memcpy(dst + int64_t(j) * bpp, src, size_t(bpp));
      } else {
        destino.Pon_Indice(j, i, Get_Indice(x, fila));
      }
    }
  }
  return true;
}

// Stretches S of the source onto D of this image, cutting off what falls outside this one. A D
// entirely out of view is a success that draws nothing.
bool TDibIG::Copia_Rect_Escalado(const TRectIG& D, const TRectIG& S, const TDibIG& fuente) {
  if (Vacio() || fuente.Vacio() || !bits_) return false;
  if (S.Ancho() == 0 || S.Alto() == 0) return false;
  if (S.right > fuente.Ancho() || S.bottom > fuente.Alto()) return false;
  if (D.Ancho() == 0 || D.Alto() == 0) return false;
  const double sx = double(S.Ancho()) / D.Ancho();
  const double sy = std::fabs(double(S.Alto())) / std::abs(D.Alto());
  // Indices are copied unchanged between images of equal depth, so the source's colours have to
  // come along; entries beyond the shorter palette stay as they were.
  if (paleta_ && fuente.paleta_) {
    int n = std::min(num_colores_, fuente.num_colores_);
    std::memcpy(paleta_, fuente.paleta_, size_t(n) * 4);
  }
  const int y0 = std::max(D.top, 0), y1 = std::min(D.top + std::abs(D.Alto()), Alto());
  const int x0 = std::max(D.left, 0), x1 = std::min(D.left + D.Ancho(), Ancho());
  if (y0 >= y1 || x0 >= x1) return true;
  // Source columns of the destination columns, advanced as the rows are.
  std::vector<int32_t> columnas(size_t(x1 - x0));
  {
    double col = S.left;
    // Starts at D.left even when that is off the image, so the hidden part still advances the
    // source column: with D.left = -10 and sx = 0.5, destination column 0 reads column S.left + 5.
    for (int x = D.left; x < x1; ++x, col += sx)
      if (x >= x0) columnas[size_t(x - x0)] = Trunc(col);
  }
  const int bits = Bits_Por_Pixel(), bits_f = fuente.Bits_Por_Pixel();
  const int fw = fuente.Ancho(), fh = fuente.Alto();
  const int64_t bd = Bytes_Fila(), bo = fuente.Bytes_Fila();
  for (int y = y0; y < y1; ++y) {
    const int r = Trunc(S.top + (y - D.top) * sy);
    if (r < 0 || r >= fh) continue;
    // Equal depths of whole bytes copy raw pixels; the last branch converts colour by colour and
    // is the slow one.
    if (bits == bits_f && bits >= 8 && fuente.bits_) {
      const int bpp = bits / 8;
      uint8_t* d = bits_ + int64_t(y) * bd;
      const uint8_t* s = fuente.bits_ + int64_t(r) * bo;
      if (bpp == 3) {
        for (int x = x0; x < x1; ++x) {
          const int c = columnas[size_t(x - x0)];
          if (c < 0 || c >= fw) continue;
          uint8_t* p = d + int64_t(x) * 3;
          const uint8_t* q = s + int64_t(c) * 3;
          p[0] = q[0];
          p[1] = q[1];
          p[2] = q[2];
        }
      } else {
        for (int x = x0; x < x1; ++x) {
          const int c = columnas[size_t(x - x0)];
          if (c < 0 || c >= fw) continue;
          std::memcpy(d + int64_t(x) * bpp, s + int64_t(c) * bpp, size_t(bpp));
        }
      }
    } else if (bits == bits_f && bits < 8) {
      for (int x = x0; x < x1; ++x) Pon_Indice(x, y, fuente.Get_Indice(columnas[size_t(x - x0)], r));
    } else {
      for (int x = x0; x < x1; ++x) Pon_Pixel(x, y, fuente.Get_Pixel(columnas[size_t(x - x0)], r));
    }
  }
  mezclada_.reset();
  return true;
}

// ---------------------------------------------------------------------------
// Geometry.

int64_t TDibIG::Tamano_Rotado(double angulo) const {
  // Pixel bytes of the rotated image without row padding: 100 x 50 at 24 bits and a quarter turn
  // gives 3 * 50 * 100 = 15000.
  if (Vacio()) return -1;
  double mx, my;
  int w, h;
  Extension_Rotada(Ancho(), Alto(), std::cos(angulo), std::sin(angulo), mx, my, w, h);
  return int64_t(Bits_Por_Pixel() / 8) * w * h;
}

bool TDibIG::Rota(TDibIG& origen, double angulo, TColorIG color_fuera, bool pinta_fuera, TColorIG color_relleno,
                  TMonitorProc* monitor) {
  Libera();
  if (origen.Vacio() || &origen == this) return false;
  // Pixels are addressed directly below, so the source must be unpacked, which alters it in place.
  origen.Descomprime_RLE8();
  if (origen.Compresion() != BI_RGB && origen.Compresion() != BI_BITFIELDS) return false;
  if (!origen.bits_) return false;
  // A top-down image is rotated in the frame of its bottom-up twin (rows
  // mirrored on both sides), so that both give the same picture pixel for
  // pixel; negating the angle alone samples a row apart.
  const bool arriba_abajo = origen.Alto_Con_Signo() < 0;
  const double c = std::cos(angulo), s = std::sin(angulo);
  const int W = origen.Ancho(), H = origen.Alto();
  double min_x, min_y;
  int W2, H2;
  Extension_Rotada(W, H, c, s, min_x, min_y, W2, H2);
  if (monitor) monitor->Total = H2;
  int num = 0;
  std::unique_ptr<uint32_t[]> tabla(origen.Copia_Paleta(num));
  if (!Crea(W2, origen.Alto_Con_Signo() < 0 ? -H2 : H2, origen.Bits_Por_Pixel(), num, tabla.get())) return false;
  const int bits = Bits_Por_Pixel();
  const int indice_fuera = (bits <= 8 && pinta_fuera) ? Indice_Color(color_fuera, false) : 0;
  // The whole image is filled first, so the corners show this colour when pinta_fuera is false and
  // outside pixels are skipped.
  Rellena_Color(color_relleno);
  const int bpp = bits / 8;
  const int64_t bo = origen.Bytes_Fila(), bd = Bytes_Fila();
  uint8_t fuera[4] = {uint8_t(color_fuera.GetB()), uint8_t(color_fuera.GetG()), uint8_t(color_fuera.GetR()), 0};
  for (int i = 0; i < H2; ++i) {
    if (monitor) {
      monitor->Posicion = i;
      if (monitor->Cancelado()) return false;
    }
    uint8_t* d = bits_ + int64_t(i) * bd;
    // Pixel centres are mapped (rounded down), so that a quarter turn moves
    // every pixel whole and none falls off an edge; at angle 0 every pixel
    // maps onto itself.
    const double yi = min_y + (arriba_abajo ? H2 - 1 - i : i) + 0.5;
    for (int j = 0; j < W2; ++j) {
      const double xj = min_x + j + 0.5;
      // Goes backwards from each destination pixel to its source, which leaves no holes. In the
      // quarter turn of a 100 x 50 image, pixel (0, 0) has centre (-49.5, 0.5) and reads source
      // (0, 49).
      const int x = int(std::floor(c * xj + s * yi));
      // Rounding down matters here: truncation would turn -0.3 into row 0 and repeat the edge
      // instead of counting as outside.
      int y = int(std::floor(c * yi - s * xj));
      // Only rows inside the image are mirrored, so outside ones still fail the next test.
      if (arriba_abajo && y >= 0 && y < H) y = H - 1 - y;
      if (x < 0 || x >= W || y < 0 || y >= H) {
        if (!pinta_fuera) continue;
        if (bits < 16)
          Pon_Indice(j, i, indice_fuera);
        else if (bits == 16)
          Pon_Pixel(j, i, color_fuera);
        else
          std::memcpy(d + int64_t(j) * bpp, fuera, 3);
        continue;
      }
      if (bits < 8)
        Pon_Indice(j, i, origen.Get_Indice(x, y));
      else
        std::memcpy(d + int64_t(j) * bpp, origen.bits_ + int64_t(y) * bo + int64_t(x) * bpp, size_t(bpp));
    }
  }
  return true;
}

// Changes how the rows are stored, not the picture: the rows are swapped end for end and the sign
// of the height is changed with them. One without the other would turn the image upside down.
void TDibIG::Pon_Orden_Filas(bool abajo_arriba) {
  if (Vacio() || !bits_) return;
  if ((Alto_Con_Signo() > 0) == abajo_arriba) return;
  const int h = Alto();
  const int64_t fila = Bytes_Fila_DIB(Ancho(), Bits_Por_Pixel()), bf = Bytes_Fila();
  std::vector<uint8_t> buffer(static_cast<size_t>(fila));
  // Stops at half the height; with five rows 0 and 4, then 1 and 3 change places and row 2 stays.
  for (int i = 0; i < h / 2; ++i) {
    uint8_t* a = bits_ + int64_t(i) * bf;
    uint8_t* b = bits_ + int64_t(h - 1 - i) * bf;
    std::memcpy(buffer.data(), a, size_t(fila));
    std::memcpy(a, b, size_t(fila));
    std::memcpy(b, buffer.data(), size_t(fila));
  }
  cab_->alto = -cab_->alto;
  mezclada_.reset();
}

// ---------------------------------------------------------------------------
// Masks and alpha.

bool TDibIG::Crea_Mascara(TDibIG& origen, TColorIG color) {
  if (origen.Vacio() || &origen == this) return false;
  // Done before any pixel is painted, so that black exists in the source's palette when Pon_Pixel
  // needs it.
  origen.Asegura_Negro_En_Paleta();
  const uint32_t tabla[2] = {0, 0xFFFFFF};
  if (!Crea(origen.Ancho(), origen.Alto_Con_Signo(), 1, 2, tabla)) return false;
  paleta_[0] = tabla[0];
  paleta_[1] = tabla[1];
  mezclada_.reset();
  // Only the 24 colour bits are compared; the top byte plays no part.
  const uint32_t clave = color.valor & 0xFFFFFFu;
  const int w = Ancho(), h = Alto();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((origen.Get_Pixel(x, y).valor & 0xFFFFFFu) == clave) {
        Pon_Indice(x, y, 1);
        origen.Pon_Pixel(x, y, TColorIG::Negro());
      } else {
        Pon_Indice(x, y, 0);
      }
    }
  return true;
}

// Blends each pixel over a solid background by its fourth byte, 0 showing the background and 255
// the pixel. That byte is kept, so a second call blends the result again.
void TDibIG::Mezcla_Alfa_Con_Color(TColorIG color) {
  if (Bits_Por_Pixel() != 32 || !bits_) return;
  const int fondo[3] = {color.GetB(), color.GetG(), color.GetR()};
  const int w = Ancho(), h = Alto();
  const int64_t bf = Bytes_Fila();
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bits_ + int64_t(y) * bf;
    for (int x = 0; x < w; ++x, p += 4) {
      const int a = p[3];
      // Dividing by 256 and truncating both parts darkens slightly: 200 over 100 with alpha 128
      // gives 49 + 100 = 149, and 255 over 0 with alpha 255 gives 254.
      for (int k = 0; k < 3; ++k) p[k] = uint8_t((fondo[k] * (255 - a)) / 256 + (p[k] * a) / 256);
    }
  }
  mezclada_.reset();
}
