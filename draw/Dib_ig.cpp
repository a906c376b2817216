/*
 * Builds and edits device-independent bitmaps kept in one memory block: header, optional channel
 * masks, colour table, then pixel rows. The creation routines release the old contents, fill in a
 * header, allocate with Reserva and call Bloquea, which derives the working pointers from that
 * header. Pixels may instead lie in the caller's memory or in stripes, and a null pixel pointer
 * sends reads to the stripes. Changes of layout are built in a second object and swapped in with
 * Intercambia.
 */
#include "Dib_ig.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Plat_memoria.h"

namespace {

// The table entry (blue, green, red, 0) of a colour and back.
inline uint32_t Entrada_De(TColorIG c) { return uint32_t(c.GetB()) | uint32_t(c.GetG()) << 8 | uint32_t(c.GetR()) << 16; }
inline TColorIG Color_De_Entrada(uint32_t e) {
  return TColorIG::TColorIG_RGB(uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e));
}

bool Bits_Valido(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The table size a depth implies (4 for 2 bits, which Colores_Por_Bits leaves out).
int Colores_Implicitos(int bits) { return bits == 2 ? 4 : std::max(Colores_Por_Bits(bits), 0); }

// A channel of a bit-field pixel widened to 8 bits.
inline int Canal(uint32_t v, uint32_t mascara) {
  // The bit-scan builtins are undefined for 0, so an absent channel is answered first. Mask 0x7C00
  // gives shift 10 and width 5, and a full channel of 31 becomes 31 << 3 = 248, not 255.
  if (mascara == 0) return 0;
  int desp = __builtin_ctz(mascara);
  uint32_t m = mascara >> desp;
  uint32_t c = (v & mascara) >> desp;
  int ancho = 32 - __builtin_clz(m);
  // Narrow channels are shifted up, as the 5-5-5 rule does.
  return ancho >= 8 ? int(c >> (ancho - 8)) : int(c << (8 - ancho));
}

// Reverse of Canal for a value from 0 to 255; the low bits a narrow channel can't hold are
// dropped. With mask 0x07E0, 255 becomes 255 >> 2 = 63 and lands as 0x07E0.
inline uint32_t Pon_Canal(int valor, uint32_t mascara) {
  if (mascara == 0) return 0;
  int desp = __builtin_ctz(mascara);
  uint32_t m = mascara >> desp;
  int ancho = 32 - __builtin_clz(m);
  uint32_t c = ancho >= 8 ? uint32_t(valor) << (ancho - 8) : uint32_t(valor) >> (8 - ancho);
  return (c << desp) & mascara;
}

}  // namespace

// Rows are padded to a multiple of 4 bytes. Ten pixels at 24 bits need 30 bytes: (240 + 31) / 32 =
// 8 words, so 32 bytes.
int64_t Bytes_Fila_DIB(int64_t ancho, int bits) { return ((ancho * bits + 31) / 32) * 4; }

// 0 means a depth without an implied table, -1 a depth not listed here; Colores_Implicitos turns
// both into a usable count.
int Colores_Por_Bits(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return -1;
  }
}

// ---------------------------------------------------------------------------
// Construction and memory.

TDibIG::TDibIG() = default;

// The result of Lee_Bitmap is not passed on: after a failed read the object has no header and its
// width and height answer 0.
TDibIG::TDibIG(const TBitmapIG& bitmap, bool convierte_16_a_24, bool abajo_arriba) {
  Lee_Bitmap(bitmap, convierte_16_a_24, abajo_arriba);
}

TDibIG::~TDibIG() { Libera(); }

// Replaces the block but leaves the pointers derived from the old one, so Bloquea has to run after
// the new header is written. bloque_grande_ records which allocator was used, because the release
// must match it.
bool TDibIG::Reserva(size_t bytes) {
  Libera_Bloque();
  if (bytes == 0) return false;
  if (bytes >= plat::Bytes_Bloque_Grande) {
    bloque_ = static_cast<uint8_t*>(plat::Reserva_Bloque_Grande(bytes));
    bloque_grande_ = true;
  } else {
    bloque_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    bloque_grande_ = false;
  }
  if (!bloque_) return false;
  tamano_bloque_ = bytes;
  propietario_ = true;
  return true;
}

void TDibIG::Libera_Bloque() {
  if (bloque_ && propietario_) {
    if (bloque_grande_)
      plat::Libera_Bloque_Grande(bloque_, tamano_bloque_);
    else
      std::free(bloque_);
  }
  // Clearing the pointer makes a second release harmless, which matters because Libera, Reserva
  // and the destructor all come through here.
  bloque_ = nullptr;
  tamano_bloque_ = 0;
  bloque_grande_ = false;
}

void TDibIG::Libera() {
  mezclada_.reset();
  Libera_Bloque();
  cab_ = nullptr;
  mascaras_ = nullptr;
  // Pixels outside the block are just forgotten, not freed; they belong to whoever passed them to
  // Crea_Sobre_Memoria.
  bits_ = nullptr;
  paleta_ = nullptr;
  num_colores_ = 0;
  propietario_ = false;
  bytes_fila_ = -1;
}

// Must run again whenever the block or the layout fields of its header change. The offsets follow
// from the header: with 256 colours and no masks the table starts at byte 40 and the pixels at 40
// + 1024 = 1064.
void TDibIG::Bloquea() {
  if (!bloque_) return;
  auto* c = reinterpret_cast<TCabeceraDib*>(bloque_);
  // The thrown value is a string literal, so a handler has to catch const char*. Nothing has been
  // assigned yet at this point.
  if (c->tamano != 40) throw "TXGdi::Raise(IDS_INVALIDDIBHANDLE)";
  cab_ = c;
  uint8_t* p = bloque_ + 40;
  mascaras_ = nullptr;
  if (c->compresion == BI_BITFIELDS) {
    mascaras_ = reinterpret_cast<uint32_t*>(p);
    p += 12;
  }
  // A count of 0 in the header stands for the full table of the depth, for example 16 entries at 4
  // bits.
  num_colores_ = int32_t(c->colores_usados != 0 ? c->colores_usados : uint32_t(Colores_Implicitos(c->bits_pixel)));
  paleta_ = num_colores_ > 0 ? reinterpret_cast<uint32_t*>(p) : nullptr;
  bits_ = p + size_t(num_colores_) * 4;
  uso_colores_ = 0;
}

int64_t TDibIG::Bytes_Cabecera() const {
  if (!cab_) return 0;
  return 40 + (cab_->compresion == BI_BITFIELDS ? 12 : 0) + int64_t(num_colores_) * 4;
}

// The pixel area is sized from tamano_imagen, not from width and height, so the caller fills that
// in first. c must not lie in this object's own block, since Libera frees that before c is read.
bool TDibIG::Crea_Desde_Cabecera(const TCabeceraDib& c) {
  Libera();
  if (c.tamano != 40 || c.colores_usados > 256) return false;
  uint64_t n = 40 + (c.compresion == BI_BITFIELDS ? 12 : 0) + uint64_t(c.colores_usados) * 4 + c.tamano_imagen;
  if (!Reserva(size_t(n))) return false;
  std::memcpy(bloque_, &c, sizeof c);
  Bloquea();
  return true;
}

bool TDibIG::Crea(int ancho, int alto, int bits, int num, const uint32_t* paleta) {
  // An image with the same width, signed height and depth is kept with its pixels and table, and
  // num and paleta are not read. A change of row direction counts as a different height.
  if (cab_ && ancho == cab_->ancho && alto == cab_->alto && bits == cab_->bits_pixel) return true;
  Libera();
  // INT32_MIN has no positive counterpart in 32 bits, so Alto could not take its absolute value.
  if (ancho <= 0 || alto == 0 || alto == INT32_MIN || !Bits_Valido(bits)) return false;
  int64_t tam = Bytes_Fila_DIB(ancho, bits) * std::abs(int64_t(alto));
  // The margin of 2048 covers the largest header, 40 + 12 + 256 * 4 = 1076 bytes, so the whole
  // block size still fits in 32 bits.
  if (tam > int64_t(UINT32_MAX) - 2048) return false;
  TCabeceraDib c;
  c.ancho = ancho;
  c.alto = alto;
  c.bits_pixel = uint16_t(bits);
  c.tamano_imagen = uint32_t(tam);
  c.colores_usados = uint32_t(Colores_Implicitos(bits));
  // From 16 bits up, a non-null paleta is not a colour table but three channel masks in the order
  // red, green, blue. Twelve bytes are read from it whatever num says.
  if (bits >= 16 && paleta) c.compresion = BI_BITFIELDS;
  if (!Crea_Desde_Cabecera(c)) return false;
  if (bits == 1) {
    paleta_[0] = 0;
    paleta_[1] = 0xFFFFFFFFu;
  }
  if (paleta && bits <= 8) {
    // num is clamped to the table: 300 at 8 bits copies 256 entries, and a negative num copies
    // none and leaves the table black.
    int n = std::min(std::max(num, 0), num_colores_);
    for (int i = 0; i < n; ++i) paleta_[i] = paleta[i] & 0xFFFFFFu;
    // Entries the caller did not give are black rather than left over.
    for (int i = n; i < num_colores_; ++i) paleta_[i] = 0;
  }
  if (mascaras_) std::memcpy(mascaras_, paleta, 12);
  return true;
}

// Unlike Crea, this rebuilds even when the size is unchanged and accepts a table shorter than the
// depth allows. paleta is read up to 8 bits only, and must then hold num entries, or the full
// count if num is not positive.
bool TDibIG::Crea_Con_Paleta(int ancho, int alto, int bits, int num, const uint32_t* paleta, bool con_bits) {
  Libera();
  if (ancho <= 0 || alto == 0 || alto == INT32_MIN || !Bits_Valido(bits)) return false;
  if (num <= 0) num = Colores_Implicitos(bits);
  if (num > 256 || (bits <= 8 && num > (1 << bits))) return false;
  int64_t tam = Bytes_Fila_DIB(ancho, bits) * std::abs(int64_t(alto));
  if (tam > int64_t(UINT32_MAX) - 2048) return false;
  TCabeceraDib c;
  c.ancho = ancho;
  c.alto = alto;
  c.bits_pixel = uint16_t(bits);
  c.tamano_imagen = uint32_t(tam);
  c.colores_usados = uint32_t(num);
  // Without con_bits the block ends after the table, although tamano_imagen still states the full
  // pixel size.
  if (!Reserva(size_t(40 + int64_t(num) * 4 + (con_bits ? tam : 0)))) return false;
  std::memcpy(bloque_, &c, sizeof c);
  Bloquea();
  if (bits <= 8) {
    for (int i = 0; i < num; ++i) {
      if (paleta) {
        paleta_[i] = paleta[i] & 0xFFFFFFu;
      } else {
        // Without a palette the entries form an even grey ramp: with 16 entries the step is 17, so
        // entry 5 is 85. A single entry is handled apart to avoid dividing by zero.
        uint32_t g = num > 1 ? uint32_t(255.0 / (num - 1) * i) : 0;
        paleta_[i] = g | g << 8 | g << 16;
      }
    }
  }
  // Bloquea has set bits_ to the end of the block, where no pixels exist; null makes the readers
  // look in the stripes instead.
  if (!con_bits) bits_ = nullptr;
  return true;
}

bool TDibIG::Crea_Sobre_Memoria(int ancho, int alto, int bits, int num, const uint32_t* paleta, uint8_t* pixeles,
                                int bytes_fila) {
  if (!Crea_Con_Paleta(ancho, alto, bits, num, paleta, false)) return false;
  // The pixels are borrowed, not copied, so they must outlive this image or its next change of
  // contents. A bytes_fila of 0 or less selects the padded row size.
  bits_ = pixeles;
  bytes_fila_ = bytes_fila;
  return true;
}

// The derived pointers travel with the blocks they point into, so they stay valid. Tiras and
// mezclada_ are not exchanged, so a caller that replaces pixels has to drop the cached copy
// itself.
void TDibIG::Intercambia(TDibIG& o) {
  std::swap(bloque_, o.bloque_);
  std::swap(tamano_bloque_, o.tamano_bloque_);
  std::swap(bloque_grande_, o.bloque_grande_);
  std::swap(cab_, o.cab_);
  std::swap(mascaras_, o.mascaras_);
  std::swap(paleta_, o.paleta_);
  std::swap(num_colores_, o.num_colores_);
  std::swap(bits_, o.bits_);
  std::swap(uso_colores_, o.uso_colores_);
  std::swap(propietario_, o.propietario_);
  std::swap(bytes_fila_, o.bytes_fila_);
}

bool TDibIG::Lee_Bitmap(const TBitmapIG& bitmap, bool, bool abajo_arriba) {
  Libera();
  TDatosDib d = bitmap.Datos_Dib();
  if (!d.bits || d.ancho <= 0 || d.alto == 0) return false;
  int h = d.Alto();
  // A positive height means that the bottom row is stored first, a negative one that the top row
  // is.
  if (!Crea(d.ancho, abajo_arriba ? h : -h, 32)) return false;
  int64_t fila = Bytes_Fila_DIB(d.ancho, 32);
  for (int y = 0; y < h; ++y) {
    int m = abajo_arriba ? h - 1 - y : y;  // the picture's rows are top-down
    std::memcpy(bits_ + m * fila, d.bits + int64_t(y) * d.Bytes_Fila(), size_t(fila));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Sizes.

int TDibIG::Ancho() const { return cab_ ? cab_->ancho : 0; }
int TDibIG::Alto_Con_Signo() const { return cab_ ? cab_->alto : 0; }
// An image without a header of its own (one served by a large-image viewer)
// answers its viewer's height.
int TDibIG::Alto() const { return cab_ ? std::abs(cab_->alto) : std::abs(Alto_Con_Signo()); }
int TDibIG::Bits_Por_Pixel() const { return cab_ ? cab_->bits_pixel : 0; }

// Counts padded rows, not the caller's row step, so it can be less than the span of borrowed
// pixels.
int64_t TDibIG::Tamano_Bits() const {
  if (!cab_) return 0;
  return Bytes_Fila_DIB(cab_->ancho, cab_->bits_pixel) * Alto();
}

// Takes the pixel size from the header, so borrowed pixels count as well; header and table bytes
// are left out. The cached blended copy is added.
int64_t TDibIG::Tamano_Memoria() const {
  int64_t t = cab_ ? int64_t(cab_->tamano_imagen) : 0;
  if (mezclada_) t += mezclada_->Tamano_Memoria();
  return t;
}

int64_t TDibIG::Bytes_Fila() const {
  if (bytes_fila_ > 0) return bytes_fila_;
  return cab_ ? Bytes_Fila_DIB(cab_->ancho, cab_->bits_pixel) : 0;
}

// ---------------------------------------------------------------------------
// Pixels.

uint8_t* TDibIG::Direccion(int x, int y, int64_t bytes_fila) const {
  // For depths below 8 this is the byte that contains the pixel: x = 5 at 4 bits gives 20 / 8 = 2.
  // Callers check the coordinates first.
  return bits_ + int64_t(y) * bytes_fila + (int64_t(x) * cab_->bits_pixel) / 8;
}

// Turns y into a row within the stripe returned. With stripes of 40, 40 and 20 rows, y = 90
// becomes row 10 of the third. Null means y lies past the last stripe.
const TDibIG* TDibIG::Tira_De_Fila(int& y) const {
  for (int i = 0; i < Tiras.Num_Elems(); ++i) {
    const TDibIG& t = Tiras.Elem_Const(i);
    if (y < t.Alto()) return &t;
    y -= t.Alto();
  }
  return nullptr;
}

TColorIG TDibIG::Get_Pixel(int x, int y) const {
  // y counts rows as stored, so in an image with positive height row 0 is the bottom of the
  // picture. Coordinates outside give black.
  if (!cab_ || x < 0 || y < 0 || x >= cab_->ancho || y >= Alto()) return TColorIG::Negro();
  if (!bits_) {
    const TDibIG* t = Tira_De_Fila(y);
    return t ? t->Get_Pixel(x, y) : TColorIG::Negro();
  }
  const uint8_t* p = Direccion(x, y, Bytes_Fila());
  switch (cab_->bits_pixel) {
    case 32:
      if (mascaras_) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return TColorIG::TColorIG_RGB(uint8_t(Canal(v, mascaras_[0])), uint8_t(Canal(v, mascaras_[1])),
                                      uint8_t(Canal(v, mascaras_[2])));
      }
      // Without masks a 32-bit pixel has the same blue, green, red order as a 24-bit one, and its
      // fourth byte is ignored.
      [[fallthrough]];
    case 24: return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
    case 16: {
      uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8;
      if (mascaras_)
        return TColorIG::TColorIG_RGB(uint8_t(Canal(w, mascaras_[0])), uint8_t(Canal(w, mascaras_[1])),
                                      uint8_t(Canal(w, mascaras_[2])));
      return TColorIG::TColorIG_RGB(uint8_t(((w >> 10) & 31) << 3), uint8_t(((w >> 5) & 31) << 3),
                                    uint8_t((w & 31) << 3));
    }
    default: {
      int i = Get_Indice(x, y);
      // A table may be shorter than the depth allows, so an index read from the pixels can lie
      // past its end; it reads as black.
      if (!paleta_ || i < 0 || i >= num_colores_) return TColorIG::Negro();
      return Color_De_Entrada(paleta_[i]);
    }
  }
}

TColorIG TDibIG::Get_Pixel_Param(int x, int y, TParamsSubTDib*) const { return Get_Pixel(x, y); }

int TDibIG::Get_Indice(int x, int y) const {
  if (!cab_ || x < 0 || y < 0 || x >= cab_->ancho || y >= Alto()) return 0;
  if (!bits_) {
    const TDibIG* t = Tira_De_Fila(y);
    return t ? t->Get_Indice(x, y) : 0;
  }
  const uint8_t* fila = bits_ + int64_t(y) * Bytes_Fila();
  switch (cab_->bits_pixel) {
    // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
    case 1: return (fila[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (fila[x >> 1] & 0x0F) : (fila[x >> 1] >> 4);
    case 8: return fila[x];
    // At 16 bits the raw colour word is returned, low byte first, not an index into a table.
    case 16: return int(fila[2 * x]) | int(fila[2 * x + 1]) << 8;
    default: return 0;
  }
}

// Writes go to this image's own pixels and do nothing without them; unlike Get_Indice, this does
// not pass on to the stripes.
void TDibIG::Pon_Indice(int x, int y, int valor) {
  if (!cab_ || !bits_ || x < 0 || y < 0 || x >= cab_->ancho || y >= Alto()) return;
  uint8_t* fila = bits_ + int64_t(y) * Bytes_Fila();
  switch (cab_->bits_pixel) {
    case 1: {
      uint8_t b = uint8_t(0x80 >> (x & 7));
      if (valor)
        fila[x >> 3] |= b;
      else
        fila[x >> 3] &= uint8_t(~b);
      break;
    }
    case 4: {
      uint8_t& b = fila[x >> 1];
      // Even columns are the high half of the byte. The other half is kept, and valor is cut to 4
      // bits, so 0x13 stores 3.
      if (x & 1)
        b = uint8_t((b & 0xF0) | (valor & 0x0F));
      else
        b = uint8_t((b & 0x0F) | (valor & 0x0F) << 4);
      break;
    }
    case 8: fila[x] = uint8_t(valor); break;
    case 16:
      fila[2 * x] = uint8_t(valor);
      fila[2 * x + 1] = uint8_t(valor >> 8);
      break;
    default: break;
  }
}

void TDibIG::Pon_Pixel(int x, int y, TColorIG color) {
  if (!cab_ || !bits_ || x < 0 || y < 0 || x >= cab_->ancho || y >= Alto()) return;
  int bits = cab_->bits_pixel;
  if (bits == 24 || bits == 32) {
    uint8_t* p = Direccion(x, y, Bytes_Fila());
    // The fourth byte of a 32-bit pixel stays as it was, whereas Rellena_Color clears it.
    p[0] = uint8_t(color.GetB());
    p[1] = uint8_t(color.GetG());
    p[2] = uint8_t(color.GetR());
  } else if (bits == 16) {
    // A 5-5-5 word (or the image's bit fields), as Rellena_Color writes.
    uint32_t w = mascaras_ ? (Pon_Canal(color.GetR(), mascaras_[0]) | Pon_Canal(color.GetG(), mascaras_[1]) |
                              Pon_Canal(color.GetB(), mascaras_[2]))
                           : uint32_t(color.GetB() >> 3) | uint32_t(color.GetG() >> 3) << 5 |
                                 uint32_t(color.GetR() >> 3) << 10;
    Pon_Indice(x, y, int(w));
  } else {
    Pon_Indice(x, y, Indice_Color(color, true));
  }
}

void TDibIG::Rellena_Color(TColorIG color) {
  if (Tiras.Num_Elems() > 0) {
    for (int i = 0; i < Tiras.Num_Elems(); ++i) Tiras.Elem(i).Rellena_Color(color);
    return;
  }
  if (!cab_ || !bits_) return;
  const int w = cab_->ancho, h = Alto(), bits = cab_->bits_pixel;
  const int64_t bf = Bytes_Fila();
  const uint8_t b = uint8_t(color.GetB()), g = uint8_t(color.GetG()), r = uint8_t(color.GetR());
  for (int y = 0; y < h; ++y) {
    uint8_t* f = bits_ + int64_t(y) * bf;
    switch (bits) {
      case 32:
        for (int x = 0; x < w; ++x) {
          f[4 * x] = b;
          f[4 * x + 1] = g;
          f[4 * x + 2] = r;
          f[4 * x + 3] = 0;
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          f[3 * x] = b;
          f[3 * x + 1] = g;
          f[3 * x + 2] = r;
        }
        break;
      case 16: {
        uint16_t v = uint16_t((b >> 3) | (g >> 3) << 5 | (r >> 3) << 10);
        for (int x = 0; x < w; ++x) std::memcpy(f + 2 * x, &v, 2);
        break;
      }
      default: {
        int i = std::max(Indice_Color(color, true), 0);
        if (bits == 8) {
          // Covers w bytes, so the padding at the end of the row is not touched.
          std::memset(f, i, size_t(w));
        } else {
          for (int x = 0; x < w; ++x) Pon_Indice(x, y, i);
        }
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Palette.

int TDibIG::Indice_Color(TColorIG color, bool cercano) const {
  // Without a table the answer is 0 for black and 1 for other colours.
  if (!paleta_ || num_colores_ <= 0) return (color.valor & 0xFFFFFFu) == 0 ? 0 : 1;
  const uint32_t e = Entrada_De(color);
  // An exact match wins first, and among duplicates the lowest index. With cercano false a miss
  // also returns 0, so the caller can't tell it from a match at entry 0.
  for (int i = 0; i < num_colores_; ++i)
    if ((paleta_[i] & 0xFFFFFFu) == e) return i;
  if (!cercano) return 0;
  int mejor = 0;
  int64_t dmin = INT64_MAX;
  for (int i = 0; i < num_colores_; ++i) {
    TColorIG c = Color_De_Entrada(paleta_[i]);
    int64_t dr = c.GetR() - color.GetR(), dg = c.GetG() - color.GetG(), db = c.GetB() - color.GetB();
    int64_t d = dr * dr + dg * dg + db * db;
    // The smallest squared distance wins, and the strict comparison keeps the first of equals. For
    // (200, 200, 200) black is at 120000 and white at 3 * 55 * 55 = 9075, so white is chosen.
    if (d < dmin) {
      dmin = d;
      mejor = i;
    }
  }
  return mejor;
}

void TDibIG::Paleta_Grises() {
  if (!paleta_ || num_colores_ != 256) return;
  for (uint32_t i = 0; i < 256; ++i) paleta_[i] = i | i << 8 | i << 16;
}

void TDibIG::Pon_Color_Paleta(int indice, TColorIG color) {
  if (!paleta_ || indice < 0 || indice >= num_colores_) return;
  paleta_[indice] = Entrada_De(color);
}

// Judges the table, not which entries the pixels use: one coloured entry is enough for false, and
// black and white counts as grey.
bool TDibIG::Es_Gris() const {
  if (!cab_ || cab_->bits_pixel > 8) return false;
  for (int i = 0; i < num_colores_; ++i) {
    uint32_t e = paleta_[i];
    if ((e & 0xFF) != ((e >> 8) & 0xFF) || (e & 0xFF) != ((e >> 16) & 0xFF)) return false;
  }
  return true;
}

void TDibIG::Asegura_Negro_En_Paleta() {
  if (!cab_ || !paleta_ || num_colores_ <= 0) return;
  for (int i = 0; i < num_colores_; ++i)
    if ((paleta_[i] & 0xFFFFFFu) == 0) return;
  int implicitos = Colores_Implicitos(cab_->bits_pixel);
  // With no room to grow, the last entry is sacrificed and pixels that use it turn black. An 8-bit
  // table of 200 entries grows instead, with black at index 200.
  if (num_colores_ >= implicitos || num_colores_ >= 256) {
    paleta_[num_colores_ - 1] = 0;
    return;
  }
  // One more entry: a new block with room for it before the pixel rows.
  const bool bits_dentro = bits_ && bits_ >= bloque_ && bits_ < bloque_ + tamano_bloque_;
  const int64_t cabecera = Bytes_Cabecera();
  const int64_t pixeles = bits_dentro ? int64_t(cab_->tamano_imagen) : 0;
  // Borrowed pixels are not copied into the new block; their pointer is carried over.
  uint8_t* bits_fuera = bits_dentro ? nullptr : bits_;
  const int32_t bf = bytes_fila_;
  TDibIG nueva;
  if (!nueva.Reserva(size_t(cabecera + 4 + pixeles))) return;
  std::memcpy(nueva.bloque_, bloque_, size_t(cabecera));
  // The count has to be raised before Bloquea, which takes both the table length and the start of
  // the pixels from it.
  reinterpret_cast<TCabeceraDib*>(nueva.bloque_)->colores_usados = uint32_t(num_colores_ + 1);
  nueva.Bloquea();
  nueva.paleta_[num_colores_] = 0;
  if (bits_dentro)
    std::memcpy(nueva.bits_, bits_, size_t(pixeles));
  else
    nueva.bits_ = bits_fuera;
  Intercambia(nueva);
  // The swap brought in the new object's unset row step, so the saved one is put back for borrowed
  // pixels.
  bytes_fila_ = bf;
}

// The caller owns the result and frees it with delete[]. For a bit-field image num stays 0
// although three masks are returned, the form that Crea accepts as paleta.
uint32_t* TDibIG::Copia_Paleta(int& num) const {
  num = 0;
  if (!cab_) return nullptr;
  if (cab_->bits_pixel <= 8) {
    num = num_colores_;
    if (num <= 0) return nullptr;
    auto* p = new uint32_t[size_t(num)];
    std::memcpy(p, paleta_, size_t(num) * 4);
    return p;
  }
  if (!mascaras_) return nullptr;
  auto* p = new uint32_t[3];
  std::memcpy(p, mascaras_, 12);
  return p;
}

// ---------------------------------------------------------------------------
// Filters, transparency, zones.

bool TDibIG::Lee_Zona(const TRectIG&, const TRectIG&, TParamsSubTDib*) { return false; }

void TDibIG::Aplica_Filtro(TFiltroDib* filtro) {
  if (Vacio() || !filtro || filtro->Bits_Resultado() == 0) return;
  TDibIG filtrada;
  // The filter writes to a separate image, so a failure leaves this one and its cached copy
  // unchanged.
  if (!filtro->Aplica(*this, filtrada, nullptr)) return;
  mezclada_.reset();
  Intercambia(filtrada);
}

void TDibIG::Pon_Color_Transparente(TColorIG color, uint8_t tolerancia) {
  mezclada_.reset();
  if (Vacio()) return;
  // The conversion routes leave 1-, 2-, 4- and 16-bit images as they are: go
  // through 24 bits so that the walk below only ever sees 32-bit pixels.
  int bits = Bits_Por_Pixel();
  if (bits <= 4) {
    TDibIG t;
    Copia_Paleta_a_24(t);
    if (t.Vacio()) return;
    Intercambia(t);
  } else if (bits == 16) {
    Convierte_16_a_24();
  }
  Convierte_Bits_Pixel(32);
  if (Bits_Por_Pixel() != 32 || !bits_) return;
  const int w = Ancho(), h = Alto();
  const int64_t bf = Bytes_Fila();
  for (int y = 0; y < h; ++y) {
    uint8_t* p = bits_ + int64_t(y) * bf;
    for (int x = 0; x < w; ++x, p += 4) {
      TColorIG c = TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
      if (TColorIG::Parecido(c, color, tolerancia)) {
        // Matching pixels lose their colour, becoming white with alpha 0. A later call with
        // another colour makes them opaque white again unless white matches it.
        p[0] = p[1] = p[2] = 0xFF;
        p[3] = 0;
      } else {
        p[3] = 0xFF;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Stripes.

void TDibIG::Divide_En_Tiras(int64_t max_bytes) {
  if (Vacio() || !bits_ || max_bytes <= 0 || Tamano_Memoria() < max_bytes) return;
  Tiras.Vacia();
  const int h = Alto();
  const int64_t n = Tamano_Memoria() / max_bytes + 1;
  // Each pass takes up to k + 1 rows. With 1000 rows, 10000000 bytes and a limit of 4000000, n is
  // 3 and k is 333, giving stripes of 334, 334 and 332 rows. If k is 0 the loop still advances one
  // row at a time.
  const int k = int(h / n);
  const int64_t bf = Bytes_Fila(), bfp = Bytes_Fila_DIB(cab_->ancho, cab_->bits_pixel);
  for (int s = 0; s < h;) {
    int e = std::min(s + k, h - 1);
    int filas = e - s + 1;
    TCabeceraDib c = *cab_;
    c.alto = cab_->alto < 0 ? -filas : filas;
    // Stripes hold padded rows, while the source is walked with its own row step, which may be
    // wider.
    c.tamano_imagen = uint32_t(bfp * filas);
    c.colores_usados = uint32_t(num_colores_);
    auto* t = new TDibIG;
    if (!t->Crea_Desde_Cabecera(c)) {
      delete t;
      // A partial set is discarded, so a failed split leaves no stripes behind.
      Tiras.Vacia();
      return;
    }
    if (mascaras_) std::memcpy(t->mascaras_, mascaras_, 12);
    if (num_colores_ > 0) std::memcpy(t->paleta_, paleta_, size_t(num_colores_) * 4);
    for (int y = 0; y < filas; ++y)
      std::memcpy(t->bits_ + int64_t(y) * bfp, bits_ + int64_t(s + y) * bf, size_t(bfp));
    Tiras.Inserta(t);
    s = e + 1;
  }
}

// ---------------------------------------------------------------------------
// Drawing.

TDatosDib TDibIG::Datos_Dib() const {
  TDatosDib d;
  if (!cab_) return d;
  d.ancho = cab_->ancho;
  d.alto = cab_->alto;
  d.bits_por_pixel = cab_->bits_pixel;
  d.compresion = int32_t(cab_->compresion);
  d.bytes_fila = int32_t(Bytes_Fila());
  // The pixel and table pointers are borrowed from this image and are no longer valid once its
  // block is released or replaced.
  d.bits = bits_;
  d.paleta = paleta_;
  d.num_colores = num_colores_;
  if (mascaras_) std::memcpy(d.mascaras, mascaras_, 12);
  // Stripes that together make the picture are drawn one by one, top first.
  int suma = 0;
  bool coherentes = Tiras.Num_Elems() > 0;
  for (int i = 0; coherentes && i < Tiras.Num_Elems(); ++i) {
    const TDibIG& t = Tiras.Elem_Const(i);
    coherentes = t.Ancho() == d.ancho && t.Bits_Por_Pixel() == d.bits_por_pixel && (t.Alto_Con_Signo() < 0) == (d.alto < 0);
    suma += t.Alto();
  }
  if (coherentes && suma == Alto()) {
    const int n = Tiras.Num_Elems();
    // With a positive height the top of the picture is stored last, so three stripes are listed as
    // 2, 1, 0.
    for (int i = 0; i < n; ++i) d.franjas.push_back(Tiras.Elem_Const(d.alto < 0 ? i : n - 1 - i).Datos_Dib());
  }
  return d;
}

// The copy stays owned by this image; the pointer must not be kept across Libera, Aplica_Filtro or
// Pon_Color_Transparente, which drop it. Depths other than 32 bits give null.
const TDibIG* TDibIG::Copia_Mezclada() {
  if (mezclada_) return mezclada_.get();
  if (Bits_Por_Pixel() != 32 || !bits_) return nullptr;
  auto m = std::make_unique<TDibIG>();
  if (!m->Copia(*this) || m->Vacio()) return nullptr;
  m->Mezcla_Alfa_Con_Color(TColorIG::Negro());
  // Stored only once it is complete, so a failed copy is tried again on the next call.
  mezclada_ = std::move(m);
  return mezclada_.get();
}
