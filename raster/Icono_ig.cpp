/*
 * Reads the first image of an icon file and turns it into a colour bitmap plus a 1-bit
 * transparency mask. Lee loads the file and checks the directory; Extrae_Bitmaps then decodes the
 * kept bytes as a PNG stream or a bitmap and relies on those checks, so it does nothing until Lee
 * has succeeded. Copia_A hands out copies of the two results, which remain null after a failed
 * extraction.
 */
#include "Icono_ig.h"

#include <cstring>

#include "Bmp_ig.h"
#include "Fichero_qor_datos.h"
#include "Jpeg_png_ig.h"

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void TIconIG::Libera() {
  datos_.clear();
  leido_ = false;
  color_.reset();
  mascara_.reset();
}

bool TIconIG::Lee(const char* nombre) {
  Libera();
  error_.Asigna_Texto("");
  if (!Lee_Fichero_Entero(nombre, datos_)) {
    error_.Asigna_Texto("File not found");
    return false;
  }
  const size_t n = datos_.size();
  if (n < 6 || U16(datos_.data()) != 0 || (U16(datos_.data() + 2) != 1 && U16(datos_.data() + 2) != 2) ||
      U16(datos_.data() + 4) == 0 || 6 + 16 * size_t(U16(datos_.data() + 4)) > n) {
    error_.Asigna_Texto("Not an icon file");
    datos_.clear();
    return false;
  }
  // The first directory entry starts at byte 6, with its size at byte 14 and its offset at byte
  // 18. The size is compared with n - pos, not added to pos, so large values cannot wrap. Eight
  // bytes are the least that the PNG signature test reads.
  const uint32_t tam = U32(datos_.data() + 6 + 8), pos = U32(datos_.data() + 6 + 12);
  if (tam < 8 || pos > n || tam > n - pos) {
    error_.Asigna_Texto("Icon entry outside the file");
    datos_.clear();
    return false;
  }
  leido_ = true;
  return true;
}

bool TIconIG::Extrae_Bitmaps() {
  color_.reset();
  mascara_.reset();
  if (!leido_) return false;
  const uint32_t tam = U32(datos_.data() + 6 + 8), pos = U32(datos_.data() + 6 + 12);
  const uint8_t* e = datos_.data() + pos;
  auto color = std::make_unique<TDibIG>();
  auto mascara = std::make_unique<TDibIG>();
  DString error;
  static const uint8_t firma_png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(e, firma_png, 8) == 0) {
    if (!Lee_PNG_Memoria(e, tam, *color, error)) {
      error_ = error;
      return false;
    }
    color->Pon_Orden_Filas(true);
    const int w = color->Ancho(), h = color->Alto();
    if (!mascara->Crea(w, h, 1)) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Less than half opacity counts as transparent, as a 1-bit mask has no steps between.
        bool transparente = color->Bits_Por_Pixel() == 32
                                ? color->Bits()[int64_t(y) * color->Bytes_Fila() + 4 * x + 3] < 128
                                : (color->Indice_Transparente >= 0 && color->Get_Indice(x, y) == color->Indice_Transparente);
        mascara->Pon_Indice(x, y, transparente);
      }
  } else {
    // A bitmap whose height counts the colour rows and the AND mask rows.
    if (tam < 40 || U32(e) < 40 || U32(e) > tam) {
      error_.Asigna_Texto("Bad icon entry");
      return false;
    }
    // A copy is edited, so that a second extraction still finds the doubled height in datos_.
    std::vector<uint8_t> dib(e, e + tam);
    const int32_t alto_doble = int32_t(U32(dib.data() + 8));
    if (alto_doble < 2) {
      error_.Asigna_Texto("Bad icon entry");
      return false;
    }
    const int32_t alto = alto_doble / 2;
    std::memcpy(dib.data() + 8, &alto, 4);
    TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, reinterpret_cast<char*>(dib.data()), int32_t(dib.size()));
    if (!Lee_DIB(*color, f, false, error)) {
      error_ = error;
      return false;
    }
    const int w = color->Ancho(), h = color->Alto();
    if (!mascara->Crea(w, h, 1)) return false;
    // The AND mask follows the colour rows.
    const int64_t inicio = int64_t(U32(dib.data())) + (color->Compresion() == BI_BITFIELDS ? 12 : 0) +
                           int64_t(color->Num_Colores()) * 4 + color->Tamano_Bits();
    const int64_t fila = Bytes_Fila_DIB(w, 1);
    if (inicio + fila * h <= int64_t(tam)) std::memcpy(mascara->Bits(), dib.data() + inicio, size_t(fila * h));
    // 32-bit entries carry their transparency in the alpha byte too.
    if (color->Bits_Por_Pixel() == 32) {
      bool alfa = false;
      // An alpha channel of nothing but zeros is taken as unused; applying it would hide the whole
      // picture.
      for (int64_t i = 3; i < color->Tamano_Bits() && !alfa; i += 4) alfa = color->Bits()[i] != 0;
      if (alfa)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (color->Bits()[int64_t(y) * color->Bytes_Fila() + 4 * x + 3] < 128) mascara->Pon_Indice(x, y, 1);
    }
  }
  if (color->Bits_Por_Pixel() < 24) color->Convierte_Bits_Pixel(24);
  if (color->Bits_Por_Pixel() < 24) {
    TDibIG t;
    color->Copia_Paleta_a_24(t);
    color->Intercambia(t);
  }
  // The picture is black where it is transparent.
  for (int y = 0; y < color->Alto(); ++y)
    for (int x = 0; x < color->Ancho(); ++x)
      if (mascara->Get_Indice(x, y)) color->Pon_Pixel(x, y, TColorIG::Negro());
  // Stored only now, so a failure above leaves neither image set.
  color_ = std::move(color);
  mascara_ = std::move(mascara);
  return true;
}

// An image that is not there leaves its argument untouched.
bool TIconIG::Copia_A(TDibIG& imagen, TDibIG& mascara) const {
  if (color_) imagen.Copia(*color_);
  if (mascara_) mascara.Copia(*mascara_);
  return true;
}
