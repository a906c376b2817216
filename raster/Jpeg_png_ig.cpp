/*
 * Converts between JPEG or PNG data and TDibIG bitmaps, through libjpeg and libpng. Readers of
 * files load the whole file and decode it from memory; writers encode into a byte vector and open
 * the target once that has succeeded, so a failed encoding leaves an existing file alone. Both
 * libraries report fatal errors through callbacks that longjmp back to a setjmp, so objects with
 * destructors are kept in the caller or in a holder struct outside the jumped-over frames. Readers
 * release the image first and again on failure, with the reason in error. Fila_Imagen links
 * picture rows to bitmap memory in both directions.
 */
#include "Jpeg_png_ig.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Fichero_qor.h"
#include "Monitor_proc.h"

// An empty file succeeds with an empty vector. A null name, a file that can't be opened or one
// over 4 GiB fails.
bool Lee_Fichero_Entero(const char* nombre, std::vector<uint8_t>& datos) {
  datos.clear();
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) return false;
  const int64_t n = f.Tamano64();
  if (n < 0 || n > (int64_t(1) << 32)) return false;
  datos.resize(size_t(n));
  return n == 0 || f.Lee_Bloque(datos.data(), n);
}

bool Graba_Fichero_Entero(const char* nombre, const uint8_t* datos, size_t n) {
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  bool ok = f.Graba_Bloque(datos, int64_t(n));
  // Cierra stands first so that the file is closed even after a failed write; both results must be
  // good.
  return f.Cierra() && ok;
}

namespace {

// Builds the message as text, name and, when there is one, ": " with the detail. A null name adds
// nothing.
void Error_Con(DString& error, const char* texto, const char* nombre, const char* detalle = nullptr) {
  error.Asigna_Texto(texto);
  error.Anade_Texto(nombre ? nombre : "");
  if (detalle && *detalle) {
    error.Anade_Texto(": ");
    error.Anade_Texto(detalle);
  }
}

// The memory row of picture row y.
inline uint8_t* Fila_Imagen(const TDibIG& d, int y) {
  // A negative height means the top row comes first in memory; otherwise rows are stored from the
  // bottom up. With a height of 100 stored bottom-up, picture row 0 is memory row 99.
  int m = d.Alto_Con_Signo() < 0 ? y : d.Alto() - 1 - y;
  // The 64-bit product keeps the offset of large pictures from overflowing an int. The const is
  // cast away because the libraries take plain row pointers even when they just read them.
  return const_cast<uint8_t*>(d.Bits()) + int64_t(m) * d.Bytes_Fila();
}

// ------------------------------------------------------------------- JPEG

struct TErrorJpeg {
  // Must stay the first member: Sale_Error_Jpeg casts the library's pointer to pub back to the
  // whole struct.
  jpeg_error_mgr pub;
  jmp_buf salto;
  char mensaje[JMSG_LENGTH_MAX];
};

// Takes the place of the library's default handler, which ends the process. It must not return,
// and the text is formatted before the jump because the landing code destroys info.
void Sale_Error_Jpeg(j_common_ptr info) {
  auto* e = reinterpret_cast<TErrorJpeg*>(info->err);
  (*info->err->format_message)(info, e->mensaje);
  longjmp(e->salto, 1);
}

// Silences warnings, which the library would otherwise print to stderr.
void Sin_Mensajes(j_common_ptr) {}

}  // namespace

bool Lee_JPEG(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor) {
  imagen.Libera();
  std::vector<uint8_t> datos;
  if (!Lee_Fichero_Entero(nombre, datos)) {
    Error_Con(error, "Error: File not found: ", nombre);
    return false;
  }
  return Lee_JPEG_Memoria(datos.data(), datos.size(), imagen, error, nombre, monitor);
}

bool Lee_JPEG_Memoria(const uint8_t* datos, size_t n, TDibIG& imagen, DString& error, const char* nombre,
                      TMonitorProc* monitor) {
  imagen.Libera();
  jpeg_decompress_struct info;
  TErrorJpeg err;
  // The error handler has to be in place before jpeg_create_decompress, which can itself report an
  // error.
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = Sale_Error_Jpeg;
  err.pub.output_message = Sin_Mensajes;
  err.mensaje[0] = 0;
  // Nothing with a destructor lives between setjmp and the library calls.
  TDibIG* destino = &imagen;
  // Fatal errors from the library calls below land here. Rows may already have been decoded, so
  // the partial image is released too.
  if (setjmp(err.salto)) {
    jpeg_destroy_decompress(&info);
    destino->Libera();
    Error_Con(error, "Error reading the JPEG file ", nombre, err.mensaje);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, datos, static_cast<unsigned long>(n));
  jpeg_read_header(&info, TRUE);
  const bool gris = info.jpeg_color_space == JCS_GRAYSCALE;
  // Other colour spaces, such as CMYK and YCCK, are refused because the library does not convert
  // them to BGR.
  if (!gris && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB) {
    jpeg_destroy_decompress(&info);
    Error_Con(error, "Error reading the JPEG file ", nombre, "colour space not supported");
    return false;
  }
  // JCS_EXT_BGR is a libjpeg-turbo extension; it gives the byte order of a 24-bit bitmap, so rows
  // decode straight into the image without a copy.
  info.out_color_space = gris ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const int w = int(info.output_width), h = int(info.output_height);
  // The negative height asks for top-down rows. Grey pictures take 8 bits with 256 colours, the
  // others 24 bits.
  if (w <= 0 || h <= 0 || !destino->Crea_Con_Paleta(w, -h, gris ? 8 : 24, gris ? 256 : 0, nullptr, true)) {
    jpeg_destroy_decompress(&info);
    Error_Con(error, "Error reading the JPEG file ", nombre, "no memory for the image");
    return false;
  }
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = h;
  }
  while (info.output_scanline < info.output_height) {
    // output_scanline is the next row to be decoded and moves on inside jpeg_read_scanlines, so
    // the address must be worked out before that call.
    JSAMPROW fila = Fila_Imagen(*destino, int(info.output_scanline));
    jpeg_read_scanlines(&info, &fila, 1);
    if (monitor) {
      monitor->Posicion = int32_t(info.output_scanline);
      // A cancelled read returns false like a failure; the text "STOP" is what lets a caller tell
      // them apart.
      if (monitor->Cancelado()) {
        jpeg_destroy_decompress(&info);
        destino->Libera();
        error.Asigna_Texto("STOP");
        return false;
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

namespace {

// Compression on its own frame: nothing here has a destructor that the
// library's error jump could skip.
bool Comprime_Jpeg(const TDibIG& img, bool gris, int calidad, std::vector<uint8_t>& salida, char* mensaje) {
  // Expects an image of 24 or 32 bits, or 8 bits when gris is set; Graba_JPEG_Memoria sees to
  // that. mensaje must have room for JMSG_LENGTH_MAX characters.
  jpeg_compress_struct info;
  TErrorJpeg err;
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = Sale_Error_Jpeg;
  err.pub.output_message = Sin_Mensajes;
  err.mensaje[0] = 0;
  unsigned char* buffer = nullptr;
  unsigned long tam = 0;
  if (setjmp(err.salto)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    std::memcpy(mensaje, err.mensaje, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&info);
  // With buffer null the library allocates the output and enlarges it as needed. The final address
  // and size are set by jpeg_finish_compress, so the copy to salida has to come after it, and the
  // buffer is freed here.
  jpeg_mem_dest(&info, &buffer, &tam);
  info.image_width = JDIMENSION(img.Ancho());
  info.image_height = JDIMENSION(img.Alto());
  info.input_components = gris ? 1 : (img.Bits_Por_Pixel() == 32 ? 4 : 3);
  // For 32-bit rows the fourth byte is skipped: JPEG has no alpha channel.
  info.in_color_space = gris ? JCS_GRAYSCALE : (img.Bits_Por_Pixel() == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR);
  jpeg_set_defaults(&info);
  // TRUE holds the quantisation tables to the range that baseline decoders accept.
  jpeg_set_quality(&info, calidad, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW fila = Fila_Imagen(img, int(info.next_scanline));
    jpeg_write_scanlines(&info, &fila, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  salida.assign(buffer, buffer + tam);
  std::free(buffer);
  return true;
}

}  // namespace

bool Graba_JPEG_Memoria(const TDibIG& original, std::vector<uint8_t>& salida, DString& error, const char* nombre,
                        int calidad) {
  if (!nombre) nombre = "";
  if (original.Vacio() || !original.Bits()) {
    Error_Con(error, "Error saving the JPEG file ", nombre, "empty image");
    return false;
  }
  // Grey 8-bit images go as grey; other depths as colour rows.
  const bool gris = original.Bits_Por_Pixel() == 8 && original.Es_Gris() && original.Num_Colores() == 256 &&
                    [&] {
                      // Pixels are written as brightness without looking at the palette, so entry
                      // i must be the grey i. A grey palette in another order, such as an inverted
                      // one, goes through the 24-bit conversion instead.
                      for (int i = 0; i < 256; ++i)
                        if ((original.Paleta()[i] & 0xFF) != uint32_t(i)) return false;
                      return true;
                    }();
  TDibIG convertida;
  const TDibIG* img = &original;
  if (!gris && original.Bits_Por_Pixel() != 24 && original.Bits_Por_Pixel() != 32) {
    // If the general conversion does not end in 24 bits, the palette-based copy is tried before
    // the depth is refused.
    const_cast<TDibIG&>(original).Copia_Convertida(24, convertida);
    if (convertida.Bits_Por_Pixel() != 24) original.Copia_Paleta_a_24(convertida);
    if (convertida.Bits_Por_Pixel() != 24) {
      Error_Con(error, "Error saving the JPEG file ", nombre, "depth not supported");
      return false;
    }
    img = &convertida;
  }
  salida.clear();
  char mensaje[JMSG_LENGTH_MAX] = {};
  if (!Comprime_Jpeg(*img, gris, calidad, salida, mensaje)) {
    Error_Con(error, "Error saving the JPEG file ", nombre, mensaje);
    return false;
  }
  return true;
}

bool Graba_JPEG(const char* nombre, const TDibIG& original, DString& error, int calidad) {
  std::vector<uint8_t> salida;
  if (!Graba_JPEG_Memoria(original, salida, error, nombre, calidad)) return false;
  if (!Graba_Fichero_Entero(nombre, salida.data(), salida.size())) {
    Error_Con(error, "Error saving the JPEG file ", nombre);
    return false;
  }
  return true;
}

// -------------------------------------------------------------------- PNG

namespace {

// Read cursor over memory that belongs to the caller; p is the next byte and stays at or below n.
struct TMemoriaPng {
  const uint8_t* datos;
  size_t n, p;
};

void Lee_Memoria_Png(png_structp png, png_bytep out, png_size_t n) {
  auto* m = static_cast<TMemoriaPng*>(png_get_io_ptr(png));
  // Comparing with what is left, instead of adding n to p, can't overflow. png_error doesn't
  // return, so the copy runs just when all the bytes are there.
  if (m->n - m->p < n) png_error(png, "file too short");
  std::memcpy(out, m->datos + m->p, n);
  m->p += n;
}

// The error pointer is the 200-byte mensaje of TLecturaPng or TEscrituraPng, given when the png
// struct is created; longer texts are cut. libpng requires this handler not to return.
void Error_Png(png_structp png, png_const_charp mensaje) {
  auto* texto = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(texto, 200, "%s", mensaje);
  png_longjmp(png, 1);
}

void Aviso_Png(png_structp, png_const_charp) {}

// Kept outside the function that calls setjmp, so that nothing with a
// destructor is skipped by the jump.
struct TLecturaPng {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char mensaje[200] = {};
  std::vector<png_bytep> filas;
  // Runs on each way out of the readers, also when the info struct could not be created, hence the
  // test on info.
  ~TLecturaPng() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Expects l.png and l.info to be created already. A false result can leave imagen partly filled,
// so the callers release it.
bool Decodifica_Png(TLecturaPng& l, TMemoriaPng& m, TDibIG& imagen, TMonitorProc* monitor) {
  if (setjmp(png_jmpbuf(l.png))) return false;
  png_set_read_fn(l.png, &m, Lee_Memoria_Png);
  // Pictures wider or taller than 100000 pixels make png_read_info fail before memory is reserved
  // for them.
  png_set_user_limits(l.png, 100000, 100000);
  png_read_info(l.png, l.info);
  png_uint_32 w = 0, h = 0;
  int prof = 0, tipo = 0, entrelazado = 0;
  png_get_IHDR(l.png, l.info, &w, &h, &prof, &tipo, &entrelazado, nullptr, nullptr);
  const bool trns = png_get_valid(l.png, l.info, PNG_INFO_tRNS) != 0;
  // Bitmap channels have 8 bits, so 16-bit samples keep their high byte.
  if (prof == 16) png_set_strip_16(l.png);
  int bits = 24;
  uint32_t tabla[256] = {};
  int num = 0, transparente = -1;
  if (tipo == PNG_COLOR_TYPE_PALETTE) {
    // Spreads indices of 1, 2 or 4 bits to one byte per pixel, since the bitmap is always made
    // with 8 bits in this branch.
    png_set_packing(l.png);
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(l.png, l.info, &pal, &n);
    for (int i = 0; i < n && i < 256; ++i)
      tabla[i] = uint32_t(pal[i].blue) | uint32_t(pal[i].green) << 8 | uint32_t(pal[i].red) << 16;
    bits = 8;
    num = 256;
    if (trns) {
      png_bytep alfa = nullptr;
      int na = 0;
      png_get_tRNS(l.png, l.info, &alfa, &na, nullptr);
      // The bitmap has room for one transparent index, so the first fully transparent entry is
      // taken and partial alpha is dropped.
      for (int i = 0; i < na && alfa; ++i)
        if (alfa[i] == 0) {
          transparente = i;
          break;
        }
    }
  } else if (tipo == PNG_COLOR_TYPE_GRAY) {
    if (prof < 8) png_set_expand_gray_1_2_4_to_8(l.png);
    if (trns) {
      png_color_16p c = nullptr;
      png_get_tRNS(l.png, l.info, nullptr, nullptr, &c);
      // The transparent grey must follow the same scaling as the samples: at depth 2, grey 2
      // becomes 2 * 255 / 3 = 170, and at depth 16 the high byte is kept.
      if (c) transparente = prof < 8 ? (c->gray * 255) / ((1 << prof) - 1) : (prof == 16 ? c->gray >> 8 : c->gray);
      png_set_tRNS(l.png, l.info, nullptr, 0, nullptr);  // the table marks it; no alpha channel
    }
    // The palette entry i is the grey i, so pixel values serve directly as indices.
    for (uint32_t i = 0; i < 256; ++i) tabla[i] = i | i << 8 | i << 16;
    bits = 8;
    num = 256;
  } else {
    if (tipo == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(l.png);
    if (trns) png_set_tRNS_to_alpha(l.png);
    png_set_bgr(l.png);
    // The condition groups as (alpha or trns) ? 32 : 24, matching the alpha channel that
    // png_set_tRNS_to_alpha adds.
    bits = (tipo & PNG_COLOR_MASK_ALPHA) || trns ? 32 : 24;
  }
  if (entrelazado != PNG_INTERLACE_NONE) png_set_interlace_handling(l.png);
  // Applies the conversions requested above to l.info; the row size checked next is right only
  // after this call.
  png_read_update_info(l.png, l.info);
  // libpng writes full rows into the bitmap's memory, so a row longer than the bitmap's would
  // overrun it. png_error jumps back to the setjmp above.
  if (png_get_rowbytes(l.png, l.info) > size_t(Bytes_Fila_DIB(w, bits))) png_error(l.png, "unexpected row size");
  if (!imagen.Crea(int(w), -int(h), bits, num, num ? tabla : nullptr)) png_error(l.png, "no memory for the image");
  imagen.Indice_Transparente = transparente;
  l.filas.resize(h);
  // png_read_image needs all row addresses at once because an interlaced picture visits rows in
  // several passes.
  for (png_uint_32 y = 0; y < h; ++y) l.filas[y] = Fila_Imagen(imagen, int(y));
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = int32_t(h);
  }
  png_read_image(l.png, l.filas.data());
  // The whole picture is read in one call, so progress goes from 0 to h in a single step.
  if (monitor) monitor->Posicion = int32_t(h);
  png_read_end(l.png, nullptr);
  return true;
}

}  // namespace

bool Lee_PNG_Memoria(const uint8_t* datos, size_t n, TDibIG& imagen, DString& error) {
  imagen.Libera();
  TLecturaPng l;
  // The signature is checked before any libpng struct is made; data under 8 bytes is too short to
  // hold it.
  if (n < 8 || png_sig_cmp(datos, 0, 8) != 0) {
    error.Asigna_Texto("Error reading the PNG file: not a PNG stream");
    return false;
  }
  // l.mensaje is handed over as the error pointer, where Error_Png leaves the text that is
  // reported below.
  l.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, l.mensaje, Error_Png, Aviso_Png);
  if (l.png) l.info = png_create_info_struct(l.png);
  if (!l.png || !l.info) {
    error.Asigna_Texto("Error reading the PNG file: no memory");
    return false;
  }
  TMemoriaPng m{datos, n, 0};
  if (!Decodifica_Png(l, m, imagen, nullptr)) {
    imagen.Libera();
    error.Asigna_Texto("Error reading the PNG file: ");
    error.Anade_Texto(l.mensaje);
    return false;
  }
  return true;
}

bool Lee_PNG(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor) {
  imagen.Libera();
  std::vector<uint8_t> datos;
  if (!Lee_Fichero_Entero(nombre, datos)) {
    Error_Con(error, "Error: File not found: ", nombre);
    return false;
  }
  TLecturaPng l;
  if (datos.size() < 8 || png_sig_cmp(datos.data(), 0, 8) != 0) {
    Error_Con(error, "Error reading the PNG file ", nombre, "not a PNG file");
    return false;
  }
  l.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, l.mensaje, Error_Png, Aviso_Png);
  if (l.png) l.info = png_create_info_struct(l.png);
  if (!l.png || !l.info) {
    Error_Con(error, "Error reading the PNG file ", nombre, "no memory");
    return false;
  }
  // Borrows the bytes of datos, which must stay unchanged until decoding ends.
  TMemoriaPng m{datos.data(), datos.size(), 0};
  if (!Decodifica_Png(l, m, imagen, monitor)) {
    imagen.Libera();
    Error_Con(error, "Error reading the PNG file ", nombre, l.mensaje);
    return false;
  }
  return true;
}

namespace {

// libpng hands over the output piece by piece; each piece is added at the end of
// TEscrituraPng::salida.
void Escribe_Memoria_Png(png_structp png, png_bytep datos, png_size_t n) {
  auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), datos, datos + n);
}
// Memory needs no flush, but a function is supplied so that libpng doesn't fall back on its own,
// which expects a C file.
void Vacia_Png(png_structp) {}

// Lives in Graba_PNG, outside the frame that calls setjmp, so a jump leaves filas and salida
// intact and the destructor still frees the libpng structs.
struct TEscrituraPng {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char mensaje[200] = {};
  std::vector<png_bytep> filas;
  std::vector<uint8_t> salida;
  ~TEscrituraPng() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool Codifica_Png(TEscrituraPng& e, const TDibIG& img) {
  if (setjmp(png_jmpbuf(e.png))) return false;
  png_set_write_fn(e.png, &e.salida, Escribe_Memoria_Png, Vacia_Png);
  const int bits = img.Bits_Por_Pixel();
  const int h = img.Alto();
  // Indexed bitmaps and PNG pack pixels alike, leftmost in the high bits, so rows of 1, 4 or 8
  // bits are written as they are.
  if (bits <= 8) {
    png_set_IHDR(e.png, e.info, png_uint_32(img.Ancho()), png_uint_32(h), bits, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256] = {};
    // PNG allows at most 2^bits palette entries, 16 for a depth of 4, even if the image lists
    // more.
    const int n = std::min(img.Num_Colores(), 1 << bits);
    for (int i = 0; i < n; ++i) {
      uint32_t c = img.Paleta()[i];
      pal[i].red = png_byte(c >> 16);
      pal[i].green = png_byte(c >> 8);
      pal[i].blue = png_byte(c);
    }
    // A palette PNG needs at least one entry; with no colours a single black one is written.
    png_set_PLTE(e.png, e.info, pal, std::max(n, 1));
    if (img.Indice_Transparente >= 0 && img.Indice_Transparente < n) {
      png_byte alfa[256];
      std::memset(alfa, 255, sizeof alfa);
      alfa[img.Indice_Transparente] = 0;
      // Entries past the end of the alpha table count as opaque, so it can stop at the transparent
      // one: index 3 writes 255, 255, 255, 0.
      png_set_tRNS(e.png, e.info, alfa, img.Indice_Transparente + 1, nullptr);
    }
  } else {
    png_set_IHDR(e.png, e.info, png_uint_32(img.Ancho()), png_uint_32(h), 8,
                 bits == 32 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(e.png, e.info);
  // Bitmap rows hold blue first and PNG stores red first; libpng swaps them while writing, so the
  // image itself is not changed.
  if (bits > 8) png_set_bgr(e.png);
  e.filas.resize(size_t(h));
  for (int y = 0; y < h; ++y) e.filas[size_t(y)] = Fila_Imagen(img, y);
  png_write_image(e.png, e.filas.data());
  png_write_end(e.png, nullptr);
  return true;
}

}  // namespace

bool Graba_PNG(const char* nombre, const TDibIG& original, DString& error) {
  if (original.Vacio() || !original.Bits()) {
    Error_Con(error, "Error saving the PNG file ", nombre, "empty image");
    return false;
  }
  TDibIG convertida;
  const TDibIG* img = &original;
  // Neither 16-bit pixels nor bit-field layouts match a PNG row, so a 24-bit copy is written
  // instead; a 32-bit image with bit fields is therefore saved without alpha.
  if (original.Bits_Por_Pixel() == 16 || original.Compresion() == BI_BITFIELDS) {
    const_cast<TDibIG&>(original).Copia_Convertida(24, convertida);
    if (convertida.Bits_Por_Pixel() != 24) convertida.Convierte_Bits_Pixel(24);
    img = &convertida;
  }
  TEscrituraPng e;
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, e.mensaje, Error_Png, Aviso_Png);
  if (e.png) e.info = png_create_info_struct(e.png);
  // The tests run in order, so Codifica_Png is reached just when both structs exist. If mensaje is
  // empty, Error_Con leaves out the detail.
  if (!e.png || !e.info || !Codifica_Png(e, *img)) {
    Error_Con(error, "Error saving the PNG file ", nombre, e.mensaje);
    return false;
  }
  if (!Graba_Fichero_Entero(nombre, e.salida.data(), e.salida.size())) {
    Error_Con(error, "Error saving the PNG file ", nombre);
    return false;
  }
  return true;
}
