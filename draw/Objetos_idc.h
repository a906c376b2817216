#pragma once
// The 2D drawing context IDC through which every painter of the system draws,
// and the objects it draws with: device handles and canvases, the font record,
// off-screen pictures (TBitmapIG, TImagenIG) and the double buffer, regions,
// recorded drawings (TMetafileIG) for rubber bands, and the description of a
// packed device-independent bitmap (TDatosDib) that blits read.
//
// The context works in device pixels (y downwards) with the conventions of the
// Windows graphics interface it was designed on: pen and fill styles, text
// alignment flags, DrawText formats, raster operations and region combine
// modes keep their Windows values. Lines are not smoothed; a pen of width 0 or
// 1 draws one pixel and leaves out the last pixel of a line; wider pens have
// round ends and joins and, as on Windows, draw every GDI style but the null
// one solid.
#include <cstdint>
#include <memory>
#include <vector>

#include "Color_ig.h"
#include "Dstring.h"
#include "Geometria.h"
#include "Rect_ig.h"
#include "Vectores.h"
#include "Vectorq.h"

// ---------------------------------------------------------------------------
// Windows constants the painters use.

// Pen styles of Set_Pluma (0-5; 6 and above are the context's own styles).
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
// The context's own line styles; 1234 is one pass in the brush colour,
// narrower than the pen.
inline constexpr int ESTILO_DOBLE = 6, ESTILO_DOBLE_GRUESO = 7, ESTILO_DOBLE_ALTERNO = 8, ESTILO_VIA = 9,
                     ESTILO_DOBLE_VIA = 10, ESTILO_RELLENO_CALLE = 1234;
// Fill styles of Set_Brocha_Estilo.
inline constexpr int bsSolid = 0, bsClear = 1, bsHorizontal = 2, bsVertical = 3, bsFDiagonal = 4,
                     bsBDiagonal = 5, bsCross = 6, bsDiagCross = 7;
// Background modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Text alignment flags (Set_Alineacion_Texto).
inline constexpr uint32_t TA_LEFT = 0, TA_TOP = 0, TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8,
                          TA_BASELINE = 24;
// DrawText formats (Escribe_Texto_Rect).
inline constexpr uint32_t DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                          DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
                          DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;
// Stretch modes (Set_Modo_Stretch); HALFTONE smooths stretched pictures.
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// Raster operations of the blits.
inline constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                          SRCINVERT = 0x00660046;
// Raster operations of lines and shapes (Set_ROP2).
inline constexpr int R2_NOTXORPEN = 10, R2_COPYPEN = 13;
// Region combine modes.
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
// Gradient fill modes.
inline constexpr int GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2;
// Font weights and character sets.
inline constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
inline constexpr uint8_t DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128;

// The character set of the fonts the context makes: DEFAULT_CHARSET unless the
// application shell sets SHIFTJIS_CHARSET for the Japanese interface.
extern uint8_t Juego_Caracteres_Fuente;

// ---------------------------------------------------------------------------
// Device handles and canvases.

// A paint surface with its drawing state (pen, brush, font, text colour,
// background, alignment, clip region, current position): what a Windows
// device context is. Pictures own theirs; a device of the interface toolkit is
// bound with Crea_HDC_Externo.
struct TDispositivoIG;
class TDibIG;
using HDCIG = TDispositivoIG*;

// Binds a paint device of the interface toolkit: `dispositivo` is its
// QPaintDevice* (untyped so that this header stays free of the toolkit).
// Painting on the device runs until Libera_HDC; the device keeps its size
// and memory until then. Null when it cannot paint.
HDCIG Crea_HDC_Externo(void* dispositivo);
void Libera_HDC(HDCIG dc);

// A canvas on a device handle; it does not own the handle.
class TCanvasIG {
 public:
  explicit TCanvasIG(HDCIG dc) : dc_(dc) {}
  HDCIG Handle() const { return dc_; }

 private:
  HDCIG dc_;
};

// The font record (the fields of a Windows LOGFONT). alto < 0: character
// height in pixels; > 0: cell height; 0: the default size. Angles in tenths of
// a degree, counter-clockwise.
struct TLogFontIG {
  int32_t alto = 0;
  int32_t ancho = 0;
  int32_t escapamiento = 0;
  int32_t orientacion = 0;
  int32_t peso = 0;
  uint8_t cursiva = 0;
  uint8_t subrayado = 0;
  uint8_t tachado = 0;
  uint8_t juego_caracteres = DEFAULT_CHARSET;
  uint8_t precision_salida = 0;
  uint8_t precision_recorte = 0;
  uint8_t calidad = 0;
  uint8_t paso_y_familia = 0;
  char nombre[32] = {};
};

// A pen as stored by the polyline and layer settings.
struct TEstiloPluma {
  TColorIG color;
  int ancho = 1;
  int estilo = PS_SOLID;
};

// ---------------------------------------------------------------------------
// A packed device-independent bitmap as blits read it: the fields of its info
// header and pointers into memory that its owner keeps alive. Rows are padded
// to 32 bits unless bytes_fila says otherwise; alto > 0 stores the bottom row
// first, alto < 0 the top row first. Pixel formats: 1, 4 and 8 bits index the
// colour table (entries blue, green, red, 0); 16 bits are 5-5-5 (or 5-6-5
// with compression 3 and those masks); 24 bits blue, green, red; 32 bits
// blue, green, red and alpha. A striped image has no bits of its own: its
// strips are horizontal bands listed from the top of the picture down.
struct TDatosDib {
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t bits_por_pixel = 0;
  int32_t compresion = 0;  // 0 plain, 3 bit fields
  int32_t bytes_fila = 0;  // 0: computed from the width and the depth
  const uint8_t* bits = nullptr;
  const uint32_t* paleta = nullptr;
  int32_t num_colores = 0;
  uint32_t mascaras[3] = {0, 0, 0};
  std::vector<TDatosDib> franjas;

  int32_t Alto() const { return alto < 0 ? -alto : alto; }
  int32_t Bytes_Fila() const;
  bool Tiene_Datos() const { return ancho > 0 && alto != 0 && (bits || !franjas.empty()); }
};

// Options of Pinta_Dib_Opciones: flags 1 = draw a picture with alpha over the
// background colour.
struct TOpcionesDib {
  uint32_t flags = 0;
  TColorIG fondo;
};

// A vertex of a gradient fill: position and 16-bit colour components.
struct TVerticeDegradado {
  int32_t x = 0, y = 0;
  uint16_t rojo = 0, verde = 0, azul = 0, alfa = 0;
};

// ---------------------------------------------------------------------------
// Off-screen pictures.

// A picture in memory (32-bit pixels) with its own device handle.
class TBitmapIG {
 public:
  TBitmapIG();
  ~TBitmapIG();
  TBitmapIG(const TBitmapIG&) = delete;
  TBitmapIG& operator=(const TBitmapIG&) = delete;

  // Frees what it holds and makes a picture of that size (black); false when
  // the size is not positive or the memory cannot be had.
  bool Crea(int ancho, int alto);
  bool Crea_Compatible(HDCIG dc, int ancho, int alto);
  // Keeps the picture when it already has that size.
  bool Asegura_Tamanyo(int ancho, int alto);
  void Libera();

  HDCIG Get_HDC() const;
  bool Tiene_Bitmap() const;
  int Ancho() const;
  int Alto() const;
  // The pixels (32 bits, top row first), valid until the picture changes size.
  TDatosDib Datos_Dib() const;
  void Intercambia(TBitmapIG& otro) { d_.swap(otro.d_); }

  struct Interno;
  Interno* Datos() const { return d_.get(); }

 private:
  std::unique_ptr<Interno> d_;
};

// An off-screen picture that remembers where on the screen it came from.
class TImagenIG {
 public:
  int a = 0, b = 0;
  TRectIG posicion;
  TBitmapIG bitmap;

  bool Crea(int ancho, int alto) { return bitmap.Crea(ancho, alto); }
  bool Crea_Compatible(HDCIG dc, int ancho, int alto) { return bitmap.Crea_Compatible(dc, ancho, alto); }
  bool Asegura_Tamanyo(int ancho, int alto) { return bitmap.Asegura_Tamanyo(ancho, alto); }
  HDCIG Get_HDC() const { return bitmap.Get_HDC(); }
  bool Tiene_Bitmap() const { return bitmap.Tiene_Bitmap(); }
  int Ancho() const { return bitmap.Ancho(); }
  int Alto() const { return bitmap.Alto(); }
  TDatosDib Datos_Dib() const { return bitmap.Datos_Dib(); }
};

// ---------------------------------------------------------------------------
// Regions: sets of pixels. Polygons fill by the winding rule. Points beyond
// +-kLimite_Region are clipped away (the outline inside keeps its shape); the
// caller's points are never changed.
inline constexpr int kLimite_Region = 32000;

class TRegionIG {
 public:
  TRegionIG();
  explicit TRegionIG(const TRectIG& r);
  // A quadrilateral of device points, each rounded.
  explicit TRegionIG(const vector2D esquinas[4]);
  TRegionIG(const TPointIG* puntos, int n);
  TRegionIG(const TPointIG* puntos, const int* cuentas, int num_poligonos);
  TRegionIG(const TRegionIG& o);
  TRegionIG& operator=(const TRegionIG& o);
  ~TRegionIG();

  // Takes the other's region and leaves it empty.
  void Toma(TRegionIG& otra);
  // This region becomes a combined with b (RGN_AND, RGN_OR, RGN_XOR,
  // RGN_DIFF, RGN_COPY); false for an unknown mode.
  bool Combina(const TRegionIG& a, const TRegionIG& b, int modo);
  void Une(const TRegionIG& otra);
  // Bounding box; false when the region is empty.
  bool Get_Rect(TRectIG& r) const;
  bool Vacia() const;
  bool Contiene(const TPointIG& p) const;

  struct Interno;
  Interno* Datos() const { return d_.get(); }

 private:
  std::unique_ptr<Interno> d_;
};

// ---------------------------------------------------------------------------
// A recorded drawing: what was drawn on its recording handle, to be played
// back onto any context. Rubber bands keep here the picture they cover.
class TMetafileIG {
 public:
  TMetafileIG();
  ~TMetafileIG();
  TMetafileIG(const TMetafileIG&) = delete;
  TMetafileIG& operator=(const TMetafileIG&) = delete;
  static std::unique_ptr<TMetafileIG> TMetafileIG_Grabando();

  // Deletes what it holds and starts recording.
  void Inicia_Grabacion();
  // Ends the recording and keeps the drawing.
  void Cierra();
  // Ends any recording and deletes the drawing.
  void Borra();
  bool Esta_Vacio() const;
  bool Es_Mejorado() const { return false; }
  // The recording handle, null when not recording.
  HDCIG Get_HDC() const;

  struct Interno;
  Interno* Datos() const { return d_.get(); }

 private:
  std::unique_ptr<Interno> d_;
};

// ---------------------------------------------------------------------------
// The drawing context.
class IDC {
 public:
  IDC();
  virtual ~IDC();
  IDC(const IDC&) = delete;
  IDC& operator=(const IDC&) = delete;

  // Width and height of the drawing area in pixels.
  virtual void Tamanyo(int& ancho, int& alto) const = 0;
  // (0, 0, width, height).
  virtual TRectIG Get_Rect() const;

  // Painters multiply line widths and font heights by it: 1 on the screen,
  // larger for printers (above 1.1 marks a printer context).
  int factor = 1;

  // Canvas binding.
  void Set_Canvas(TCanvasIG* canvas);
  TCanvasIG* Get_Canvas() const { return canvas_; }
  HDCIG Get_HDC() const { return canvas_ ? canvas_->Handle() : nullptr; }
  // Draws on the handle until EndPaint; throws the C text "Error reentering
  // IDC::BeginPaint" when a canvas is already kept.
  void BeginPaint(HDCIG dc);
  void EndPaint();
  bool Pintando() const { return guardado_ == 1; }

  // Pens, brushes, text.
  void Set_Pluma(TColorIG color, int ancho, int estilo = PS_SOLID);
  void Set_Pluma_Estilo(const TEstiloPluma& e) { Set_Pluma(e.color, e.ancho, e.estilo); }
  int Estilo_Propio() const { return estilo_propio_; }
  void Set_Brocha(TColorIG color);
  void Set_Brocha_Estilo(TColorIG color, int estilo);
  void Set_Color_Texto(TColorIG color);
  void Set_Color_Fondo(TColorIG color);
  void Set_Modo_Fondo(int modo);
  void Set_Alineacion_Texto(uint32_t flags);
  void Set_Modo_Stretch(int modo);
  // R2_COPYPEN, or R2_NOTXORPEN: lines and shapes invert the pixels under
  // them where the pen is black and leave them where it is white (pictures
  // and recordings only; other devices draw plainly).
  void Set_ROP2(int modo);
  TColorIG Color_Pluma() const;
  int Ancho_Pluma() const;
  TColorIG Color_Brocha() const;
  // Face (null: "Arial"), height, weight, italic, underline, angle in degrees.
  void Set_Fuente(const char* nombre, int alto, int peso = FW_NORMAL, bool cursiva = false,
                  bool subrayado = false, double angulo = 0.0);
  void Set_Fuente_Log(const TLogFontIG& fuente, bool forzar = false);
  TLogFontIG Fuente_Log() const;

  // Text at the reference point of the current alignment.
  void Escribe_Texto(int x, int y, const char* texto);
  void Escribe_Texto_Punto(const TPointIG& p, const char* texto) { Escribe_Texto(p.x, p.y, texto); }
  // Text in a rectangle with DrawText formats; DT_CALCRECT measures instead of
  // drawing and stores the size into the rectangle. Returns the text's height.
  int Escribe_Texto_Rect(const char* texto, TRectIG& r, uint32_t formato);
  // Width and height of the text in the current font.
  TPointIG Tamanyo_Texto(const char* texto);

  // Pixels, lines and shapes.
  void Pinta_Pixel(const TPointIG& p, TColorIG color);
  void Mueve_a(const TPointIG& p) { Mueve_a_XY(p.x, p.y); }
  void Linea_a(const TPointIG& p) { Linea_a_XY(p.x, p.y); }
  void Mueve_a_XY(int x, int y);
  void Linea_a_XY(int x, int y);
  void Pinta_Linea(int x1, int y1, int x2, int y2);
  void Pinta_Segmento(const TPointIG& a, const TPointIG& b);
  void Pinta_Cruz(const TPointIG& p, int n);
  void Pinta_Rectangulo(const TRectIG& r);
  void Pinta_Marco_Rect(const TRectIG& r);
  void Pinta_Circulo(const TPointIG& c, double radio);
  void Pinta_Circunferencia(const TPointIG& c, double radio) { Pinta_Circunferencia_XY(c.x, c.y, radio); }
  void Pinta_Circunferencia_XY(int x, int y, double radio);
  // Counter-clockwise from the ray through inicio to the ray through fin.
  void Pinta_Arco(const TRectIG& caja, const TPointIG& inicio, const TPointIG& fin);
  void Pinta_Poligono(const TPointIG* puntos, int n);
  void Pinta_PoliPoligono(const TPointIG* puntos, const int* cuentas, int num_poligonos);
  // A polyline with the current pen and line style; with colours, segment i
  // (ending at point i) in colours[i].
  void Pinta_Polilinea(const TPointIG* puntos, int n, const TColorIG* colores = nullptr, int ancho = 1);
  void Pinta_PoliPolilinea(const TPointIG* puntos, const int* cuentas, int num_partes);
  void Pinta_Traviesas(int estilo, const TPointIG* puntos, int n, int ancho, TColorIG color, int ancho_traviesa);
  void Pinta_Flecha(const TPointIG& desde, const TPointIG& hasta, int largo, bool rellena, bool centrada = false,
                    int tallo = 0, double apertura = 0.25);
  void Pinta_Flecha_Doble(const TPointIG& desde, const TPointIG& hasta, int largo, bool rellena);
  void Pinta_Cota(const TPointIG& p1, const TPointIG& p2, int largo_flecha, bool rellena, const char* texto,
                  int separacion, bool lado);
  bool Punto_Visible(const TPointIG& p, int margen) const;

  // Lines in double device coordinates; ends beyond +-32000 are clipped to the
  // drawing area first.
  void Mueve_a_Doble(const TPointIG& p) { pos_doble_ = vector2D(p.x, p.y); }
  void Mueve_a_Doble(int x, int y) { pos_doble_ = vector2D(x, y); }
  void Mueve_a_Vector(const vector2D& v) { pos_doble_ = v; }
  void Linea_a_Doble(const vector2D& v);
  void Linea_a_Doble(const TPointIG& p) { Linea_a_Doble(vector2D(p.x, p.y)); }
  void Linea_a_Doble(int x, int y) { Linea_a_Doble(vector2D(x, y)); }
  const vector2D& Posicion_Doble() const { return pos_doble_; }
  void Pinta_Polilinea_Doble(const vector2D* puntos, int n);
  void Pinta_Segmento_Doble(const vector2D& a, const vector2D& b);

  // Recording and rubber bands. The figure is drawn over the picture and
  // erased by putting back the picture it covered.
  void Graba_en_Metafile(TMetafileIG& m);
  void Fin_Graba_Metafile(TMetafileIG& m);
  bool Reproduce_Metafile(const TMetafileIG& m);
  void Inicia_Dibujo_XOR();
  void Fin_Dibujo_XOR();
  void Borra_Dibujo_XOR();
  void Descarta_Dibujo_XOR();
  bool Hay_Dibujo_XOR() const { return goma_ != nullptr; }
  void Inicia_Dibujo_XOR_En(TMetafileIG& m);
  void Fin_Dibujo_XOR_En(TMetafileIG& m);
  void Borra_Dibujo_XOR_En(TMetafileIG& m);

  // At least n points, contents not kept when it grows.
  TPointIG* Buffer_Puntos(int n);

  // Pictures.
  bool Pinta_Imagen(const TImagenIG& imagen, const TRectIG& r);
  bool Pinta_Imagen_Posicion(const TImagenIG& imagen) { return Pinta_Imagen(imagen, imagen.posicion); }
  bool Pinta_Imagen_Parcial(const TRectIG& r, const TImagenIG& imagen, const TPointIG& origen);
  bool Pinta_Imagen_Escalada(const TRectIG& destino, const TRectIG& origen, const TImagenIG& imagen,
                             uint32_t operacion = SRCCOPY);
  bool Captura_Imagen(TImagenIG& imagen, const TRectIG& r);
  // The source rectangle counts rows from the top of the picture, whichever
  // way its rows are stored.
  bool Pinta_Dib(const TRectIG& destino, const TRectIG& origen, const TDatosDib& dib, uint32_t operacion = SRCCOPY);
  bool Pinta_Dib_Opciones(const TRectIG& destino, const TRectIG& origen, const TDatosDib& dib,
                          const TOpcionesDib* opciones);
  bool Pinta_Dib_Mascara(const TRectIG& destino, const TRectIG& origen, const TDatosDib& imagen,
                         const TDatosDib& mascara);
  // An image of the bitmap class, through its stripes when it has them. With
  // the options' flag 1 a 32-bit image is blended over the context by its
  // alpha byte (through the blended copy kept in the image).
  bool Pinta_Dib(const TRectIG& destino, const TRectIG& origen, const TDibIG& dib, uint32_t operacion = SRCCOPY);
  bool Pinta_Dib_Opciones(const TRectIG& destino, const TRectIG& origen, TDibIG& dib, const TOpcionesDib* opciones);
  // Opacity >= 0: constant alpha trunc(opacity * 255); < 0: the source's own
  // per-pixel alpha. The source context must draw on a picture.
  bool Mezcla_Alfa(const TRectIG& destino, const IDC& origen, const TRectIG& rect_origen, double opacidad);
  bool Carga_AlphaBlend() const { return true; }
  bool Carga_GradientFill() const { return true; }
  // meshes: two vertex indices per rectangle or three per triangle.
  bool Pinta_Degradado(const TVerticeDegradado* vertices, int n, const uint32_t* mallas, int m, int modo);
  double Pixeles_por_Milimetro() const;

  // Translucent polygons in the brush colour; the caller's clip region is kept.
  void Pinta_Poligono_Transparente(const TPointIG* puntos, int n, double opacidad);
  void Pinta_PoliPoligono_Transparente(const TPointIG* puntos, const int* cuentas, int num_poligonos,
                                       double opacidad);

  // Double buffer.
  bool Inicia_Doble_Buffer(const TRectIG& r);
  // Ends painting into the back buffer and hands its picture over.
  bool Vuelca_Doble_Buffer(TImagenIG* destino);

  // Regions.
  void Pinta_Region(const TRegionIG& region);
  void Set_Region_Recorte(const TRegionIG& region);
  void Quita_Region_Recorte();

 private:
  void Guarda_Canvas(HDCIG dc, int modo, const char* error);
  void Restaura_Canvas();
  void Guarda_Fondo(TMetafileIG& m);
  void Restaura_Fondo(TMetafileIG& m);
  void Polilinea_Simple(const TPointIG* puntos, int n);

  TCanvasIG* canvas_ = nullptr;
  TCanvasIG* canvas_guardado_ = nullptr;
  int guardado_ = 0;  // 1 BeginPaint, 2 recording a metafile
  std::unique_ptr<TCanvasIG> canvas_propio_;
  std::unique_ptr<TMetafileIG> goma_;
  vector2D pos_doble_{0, 0};
  int estilo_propio_ = 0;
  std::unique_ptr<TImagenIG> doble_buffer_;
  std::unique_ptr<TPointIG[]> buffer_puntos_;
  int capacidad_puntos_ = 0;
};

// The names of the fill styles (index = Set_Brocha_Estilo style) and of the
// line styles (index = Set_Pluma style).
void Lista_Estilos_Relleno(Vector<DString>& lista);
void Lista_Estilos_Linea(Vector<DString>& lista);
