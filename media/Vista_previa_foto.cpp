/*
 * Shrinks a JPEG in two stages: libjpeg decodes it at a reduced scale, which saves most of the
 * work on large photos, and a box average then brings it to the exact height. The file version
 * loads all bytes and hands them to the memory version. Errors inside libjpeg return by a long
 * jump to the decoder, which turns them into a text and false.
 */
#include "Vista_previa_foto.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "Jpeg_png_ig.h"

namespace {

struct TErrorJpeg {
  // mgr must stay the first member: Sale_Error casts the library's error pointer back to the whole
  // struct.
  jpeg_error_mgr mgr;
  std::jmp_buf salto;
  char texto[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the program, and a replacement must not return to the library, hence
// the jump.
void Sale_Error(j_common_ptr c) {
  auto* e = reinterpret_cast<TErrorJpeg*>(c->err);
  (*c->err->format_message)(c, e->texto);
  std::longjmp(e->salto, 1);
}

// Drops warnings and traces, so a damaged picture that the library can still decode goes through
// silently.
void Sin_Avisos(j_common_ptr, int) {}

// Decodes at a DCT scale into rgb rows; false with the library's text.
bool Decodifica(const uint8_t* datos, size_t n, int alto_minimo, std::vector<uint8_t>& rgb, int& ancho, int& alto,
                DString& error) {
  jpeg_decompress_struct c;
  TErrorJpeg e;
  c.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = Sale_Error;
  e.mgr.emit_message = Sin_Avisos;
  // Set before the library calls that can fail. The pixel buffer belongs to the caller, so the
  // jump skips no destructor.
  if (setjmp(e.salto)) {
    jpeg_destroy_decompress(&c);
    error.Asigna_Texto(e.texto);
    return false;
  }
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, datos, static_cast<unsigned long>(n));
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&c);
    error.Asigna_Texto("Error reading JPEG header");
    return false;
  }
  c.scale_num = 1;
  // The scale must be set after the header is read and before decompression starts; output_width
  // and output_height are taken afterwards.
  c.scale_denom = unsigned(Escala_DCT(int(c.image_height), alto_minimo));
  c.out_color_space = JCS_RGB;
  c.dct_method = JDCT_IFAST;
  jpeg_start_decompress(&c);
  ancho = int(c.output_width);
  alto = int(c.output_height);
  rgb.assign(size_t(ancho) * size_t(alto) * 3, 0);
  while (c.output_scanline < c.output_height) {
    JSAMPROW fila = rgb.data() + size_t(c.output_scanline) * size_t(ancho) * 3;
    // The call advances output_scanline, which moves the row pointer and ends the loop.
    jpeg_read_scanlines(&c, &fila, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return ancho > 0 && alto > 0;
}

}  // namespace

// Rounds up when dividing. For at least 100 rows, a height of 1200 gives 8 (150 rows), while 600
// gives 4, since an eighth is only 75. A picture already too low gives 1.
int Escala_DCT(int alto, int alto_minimo) {
  for (int d = 8; d > 1; d /= 2)
    if ((alto + d - 1) / d >= alto_minimo) return d;
  return 1;
}

bool Reduce_JPEG_Memoria(const uint8_t* datos, size_t n, int alto_final, TDibIG& salida, DString& error) {
  std::vector<uint8_t> rgb;
  int ancho = 0, alto = 0;
  if (!datos || n == 0 || alto_final <= 0 || !Decodifica(datos, n, alto_final, rgb, ancho, alto, error)) return false;
  // The product is taken in 64 bits and the width is at least 1: 200 x 150 reduced to 100 rows
  // becomes 133 wide.
  const int w = std::max(1, int(int64_t(ancho) * alto_final / alto));
  if (!salida.Crea(w, alto_final, 24)) {
    error.Asigna_Texto("Not enough memory for the photo preview");
    return false;
  }
  // Box average of the source pixels under each target pixel.
  const bool abajo_arriba = salida.Alto_Con_Signo() > 0;
  for (int y = 0; y < alto_final; ++y) {
    const int y0 = int(int64_t(y) * alto / alto_final);
    // At least one source row is taken. From 150 to 100 rows, target row 1 averages rows 1 and 2;
    // from 50 to 100 it repeats row 0.
    const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * alto / alto_final));
    // A positive height means the bitmap is stored bottom row first, so the rows are written in
    // reverse.
    uint8_t* fila = const_cast<uint8_t*>(salida.Bits()) +
                    int64_t(abajo_arriba ? alto_final - 1 - y : y) * salida.Bytes_Fila();
    for (int x = 0; x < w; ++x) {
      const int x0 = int(int64_t(x) * ancho / w);
      const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * ancho / w));
      uint32_t s[3] = {0, 0, 0}, k = 0;
      for (int yy = y0; yy < y1 && yy < alto; ++yy)
        for (int xx = x0; xx < x1 && xx < ancho; ++xx, ++k) {
          const uint8_t* p = rgb.data() + (size_t(yy) * size_t(ancho) + size_t(xx)) * 3;
          s[0] += p[0];
          s[1] += p[1];
          s[2] += p[2];
        }
      if (k == 0) k = 1;
      // Rows of the bitmap are blue, green, red.
      fila[3 * x] = uint8_t(s[2] / k);
      fila[3 * x + 1] = uint8_t(s[1] / k);
      fila[3 * x + 2] = uint8_t(s[0] / k);
    }
  }
  return true;
}

bool Reduce_JPEG(const char* fichero, int alto_final, TDibIG& salida, DString& error) {
  std::vector<uint8_t> datos;
  if (!fichero || !Lee_Fichero_Entero(fichero, datos)) {
    error.Asigna_Texto("File not found!");
    return false;
  }
  return Reduce_JPEG_Memoria(datos.data(), datos.size(), alto_final, salida, error);
}
