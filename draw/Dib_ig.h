#pragma once
// The program's one in-memory raster image: a packed device-independent
// bitmap laid out exactly as the body of a BMP file after its file header (a
// 40-byte info header, three channel masks when the compression is bit
// fields, the colour table and the pixel rows padded to 32 bits, bottom row
// first unless the height is negative), in one heap block so that it is drawn,
// written and read without conversion. Maps, elevation pictures, icons,
// symbols and tiles are held in it. Very large images can also be kept as
// horizontal stripes for drawing.
//
// Beside the pixel access and the palette it holds the depth conversions,
// copies, scaling, rotation, row-order reversal, colour masks and alpha
// blending (Dib_conversiones.cpp). Image files are read and written in raster/
// (BMP among them); this layer knows no file format.
//
// An image is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Color_ig.h"
#include "Dstring.h"
#include "Objetos_idc.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class TMonitorProc;
class TStringNomFitx;
class TDibIG;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the image block is the little-endian file layout");

// The 40-byte info header as it stands in the block and in a BMP file.
struct TCabeceraDib {
  uint32_t tamano = 40;
  int32_t ancho = 0;
  int32_t alto = 0;  // negative: rows stored top-down
  uint16_t planos = 1;
  uint16_t bits_pixel = 0;
  uint32_t compresion = 0;  // 0 plain, 1 RLE8, 3 bit fields
  uint32_t tamano_imagen = 0;
  int32_t pixeles_metro_x = 0;
  int32_t pixeles_metro_y = 0;
  uint32_t colores_usados = 0;
  uint32_t colores_importantes = 0;
};
static_assert(sizeof(TCabeceraDib) == 40);

inline constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5;

// Bytes of one row of that width and depth, padded to 32 bits.
int64_t Bytes_Fila_DIB(int64_t ancho, int bits);
// 2, 16, 256 for 1, 4, 8 bits (4 for 2 bits); 0 for 16, 24, 32; -1 for any other depth.
int Colores_Por_Bits(int bits);

// The parameter block of a zone read from a large image.
struct TParamsSubTDib {
  TDibIG* bitmap = nullptr;  // destination image, or none
  IDC* idc = nullptr;        // drawing context, or none
  int32_t entero = 0;
  uint8_t flag = 0;
  TMonitorProc* monitor = nullptr;
  // Called with a real (-1.0 from progressive readers) when the image has new
  // detail; none allowed.
  void (*repinta)(void* dato, double valor) = nullptr;
  void* dato_repinta = nullptr;
  void* opcion_color = nullptr;
  uint8_t multithread = 1;  // a caller accepts an image still being refined
  DString error;
  double completado_medio = 1.0;
  int32_t estado = 0;  // 1 drawn into the bitmap, 2 drawn onto the context
  double valor_origen = -1.0;
  uint8_t muestra_progreso = 1;
  const TStringNomFitx* nombre_cache = nullptr;
  uint8_t guardado_cache = 0;
  uint8_t mapeo_puntos = 0;
  int32_t mapeo_a = 0, mapeo_b = 0;
  double (*mapeo)(void* dato, int a, int b) = nullptr;
  void* dato_mapeo = nullptr;
  double valor_mapeo = 0;
};

// An image filter: writes a filtered copy of an image (filters live above
// this layer, with the image formats).
class TFiltroDib {
 public:
  virtual ~TFiltroDib() = default;
  // Whether Aplica wants the neighbouring tiles (0 before the first memory
  // row, 1 after the last, 2 left, 3 right; missing entries are null).
  virtual bool Necesita_Vecinos() const { return false; }
  virtual bool Aplica(const TDibIG& origen, TDibIG& destino, const VectorP<TDibIG>* vecinos) = 0;
  // Depth of the filtered image; 0: the filter does nothing.
  virtual int Bits_Resultado() const = 0;
};

class TDibIG {
 public:
  // Horizontal bands of the same image in memory-row order (Divide_En_Tiras).
  VectorP<TDibIG> Tiras{10, 10, true};
  // Palette index of transparent pixels, -1 none.
  int32_t Indice_Transparente = -1;

  TDibIG();
  // Read from an off-screen picture (Lee_Bitmap).
  TDibIG(const TBitmapIG& bitmap, bool convierte_16_a_24, bool abajo_arriba);
  virtual ~TDibIG();
  TDibIG(const TDibIG&) = delete;
  TDibIG& operator=(const TDibIG&) = delete;

  // ----------------------------------------------------------- virtual ones
  virtual int Ancho() const;
  virtual int Alto_Con_Signo() const;
  virtual TColorIG Get_Pixel(int x, int y) const;
  virtual TColorIG Get_Pixel_Param(int x, int y, TParamsSubTDib* params) const;
  virtual void Libera();
  virtual bool Lee_Zona(const TRectIG& destino, const TRectIG& origen, TParamsSubTDib* params);
  virtual bool Es_Imagen_Grande() const { return false; }
  virtual int Bits_Por_Pixel() const;
  // A new array (delete[]) with the colour table (8 bits or fewer) or the
  // three masks (deeper images with masks), and the table's count (0 for
  // masks); null and 0 otherwise.
  virtual uint32_t* Copia_Paleta(int& num) const;
  virtual void Aplica_Filtro(TFiltroDib* filtro);
  virtual void Quita_Filtro() {}
  // Converts to 32 bits; pixels of the colour (within the tolerance) become
  // 0x00FFFFFF, every other pixel gets alpha 255.
  virtual void Pon_Color_Transparente(TColorIG color, uint8_t tolerancia);

  // ----------------------------------------------------- memory and header
  // A block for the header (its size field must be 40), masks, table and
  // pixel data; the header's colours-used count gives the table. False when
  // the block cannot be had; the image stays empty then.
  bool Crea_Desde_Cabecera(const TCabeceraDib& cabecera);
  // Sets the pointers from the header; throws the C text
  // "TXGdi::Raise(IDS_INVALIDDIBHANDLE)" for a header size other than 40.
  void Bloquea();
  // An empty image of that size and depth (nothing changes when width,
  // signed height and depth already match). Up to `num` entries of the
  // palette fill the table (the rest black); for 16 and 32 bits a palette of
  // three masks makes a bit-field image.
  bool Crea(int ancho, int alto, int bits, int num = 0, const uint32_t* paleta = nullptr);
  // `num` entries (0: the implied count) of the palette or a grey ramp; the
  // pixel rows follow when con_bits.
  bool Crea_Con_Paleta(int ancho, int alto, int bits, int num, const uint32_t* paleta, bool con_bits);
  // Over the caller's pixel rows, `bytes_fila` apart; the caller keeps them.
  bool Crea_Sobre_Memoria(int ancho, int alto, int bits, int num, const uint32_t* paleta, uint8_t* pixeles,
                          int bytes_fila);
  void Pon_Bytes_Fila(int bytes_fila) { bytes_fila_ = bytes_fila; }
  // Swaps block, header, masks, table, bits, ownership and row stride (not
  // the stripes, the blended copy or the transparent index).
  void Intercambia(TDibIG& otra);
  // The picture's 32-bit pixels, bottom-up when asked; 16-bit pictures do not
  // occur here, so the conversion flag is kept for callers only.
  bool Lee_Bitmap(const TBitmapIG& bitmap, bool convierte_16_a_24, bool abajo_arriba);

  bool Vacio() const { return cab_ == nullptr; }
  int Alto() const;
  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  const TCabeceraDib* Cabecera() const { return cab_; }
  TCabeceraDib* Cabecera() { return cab_; }
  uint32_t Compresion() const { return cab_ ? cab_->compresion : 0; }
  const uint32_t* Mascaras() const { return mascaras_; }
  const uint32_t* Paleta() const { return paleta_; }
  uint32_t* Paleta() { return paleta_; }
  int Num_Colores() const { return num_colores_; }
  // Header, masks and table: what precedes the pixel data in a file.
  const uint8_t* Bloque() const { return bloque_; }
  int64_t Bytes_Cabecera() const;
  // Row stride of the pixel layout (without the override) times |height|.
  int64_t Tamano_Bits() const;
  // The header's size of the pixel data, plus that of the blended copy.
  int64_t Tamano_Memoria() const;
  // The override when positive, else the padded stride.
  int64_t Bytes_Fila() const;

  // -------------------------------------------------------------- pixels
  // y counts rows in memory order. Outside the image: black / 0 / nothing.
  int Get_Indice(int x, int y) const;
  void Pon_Pixel(int x, int y, TColorIG color);
  void Pon_Indice(int x, int y, int valor);
  void Rellena_Color(TColorIG color);

  // -------------------------------------------------------------- palette
  int Indice_Color(TColorIG color, bool cercano) const;
  void Paleta_Grises();
  void Pon_Color_Paleta(int indice, TColorIG color);
  bool Es_Gris() const;
  void Asegura_Negro_En_Paleta();

  // -------------------------------------------------------------- stripes
  void Divide_En_Tiras(int64_t max_bytes);

  // -------------------------------------------------- for the drawing context
  // The image (or its stripes) as blits read it; valid while it does not change.
  TDatosDib Datos_Dib() const;
  // A 32-bit image blended over black by its alpha byte, made once and kept
  // until the image is released or its transparent colour changes; null when
  // the image is not 32-bit or the copy cannot be made.
  const TDibIG* Copia_Mezclada();
  const TDibIG* Copia_Mezclada_Actual() const { return mezclada_.get(); }

  // --------------------------------------------------------- conversions
  void Convierte_16_a_24();
  void Convierte_32_a_24();
  void Convierte_24_a_16();
  void Convierte_32_a_16();
  void Convierte_24_a_32();
  void Convierte_8_a_32();
  static int Convierte_Fila_24_a_16(uint16_t* palabras, const uint8_t* bytes, int num);
  void Copia_Paleta_a_24(TDibIG& destino) const;
  void Descomprime_RLE8();
  void Convierte_Bits_Pixel(int bits);
  void Copia_Convertida(int bits, TDibIG& destino);
  void Convierte_a_Grises_8(TDibIG& destino) const;
  bool Reduce_a_Paleta(const TDibIG& origen);
  bool Cambia_Paleta(int bits, int num, const uint32_t* paleta);

  // ---------------------------------------------------------------- copies
  bool Copia(const TDibIG& origen);
  bool Copia_Rect(TDibIG& destino, const TRectIG& rect) const;
  bool Copia_Escalada(const TPointIG& tamano, const TRectIG& origen, TDibIG& destino, TMonitorProc* monitor) const;
  bool Copia_Rect_Escalado(const TRectIG& destino, const TRectIG& origen, const TDibIG& fuente);

  // -------------------------------------------------------------- geometry
  int64_t Tamano_Rotado(double angulo) const;
  bool Rota(TDibIG& origen, double angulo, TColorIG color_fuera, bool pinta_fuera, TColorIG color_relleno,
            TMonitorProc* monitor);
  void Pon_Orden_Filas(bool abajo_arriba);

  // ------------------------------------------------------- masks and alpha
  bool Crea_Mascara(TDibIG& origen, TColorIG color);
  void Mezcla_Alfa_Con_Color(TColorIG color);

 private:
  bool Reserva(size_t bytes);
  void Libera_Bloque();
  uint8_t* Direccion(int x, int y, int64_t bytes_fila) const;
  void Convierte_Directa(int bits_destino, void (*fila)(uint8_t*, const uint8_t*, int));
  // The stripe that holds memory row y, with y made relative to it.
  const TDibIG* Tira_De_Fila(int& y) const;

  uint8_t* bloque_ = nullptr;
  size_t tamano_bloque_ = 0;
  bool bloque_grande_ = false;
  TCabeceraDib* cab_ = nullptr;
  uint32_t* mascaras_ = nullptr;
  uint8_t* bits_ = nullptr;
  uint16_t uso_colores_ = 0;
  uint32_t* paleta_ = nullptr;
  int32_t num_colores_ = 0;
  bool propietario_ = false;
  int32_t bytes_fila_ = -1;
  std::unique_ptr<TDibIG> mezclada_;
};
