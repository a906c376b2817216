/*
 * Gives a Windows-style drawing interface on top of Qt's QPainter. A handle, TDispositivoIG, joins
 * a painter to the pen, brush, font and text settings; the IDC setters store values there and mark
 * the painter's pen or brush stale, and the drawing calls load them just before use. Bitmaps and
 * metafiles hold a handle over their own QImage or QPicture, so the same IDC calls draw on a
 * picture, a widget or a recording. BeginPaint, Graba_en_Metafile and the double buffer swap the
 * current canvas for a temporary one, one level deep, and their counterparts put it back. Code
 * that changes the painter behind the cached settings has to call Invalida afterwards.
 */
#include "Objetos_idc.h"

#include "Dib_ig.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Angulos.h"
#include "Idc_canvas.h"
#include "Recorte_ig.h"

// Charset that Set_Fuente, and Set_Fuente_Log when forced, stamp into the font record. Metricas
// does not consult it when it builds the QFont.
uint8_t Juego_Caracteres_Fuente = DEFAULT_CHARSET;

namespace {

using rect_ig_detalle::Trunca;

// Takes just the three colour channels, so the resulting QColor is fully opaque.
inline QColor QColor_De(TColorIG c) { return QColor(c.GetR(), c.GetG(), c.GetB()); }

// Pixel size of a font record's height: < 0 the character height, > 0 the
// cell height (ascent + descent), 0 the default.
int Tamanyo_Pixeles(const QFont& base, int alto) {
  if (alto < 0) return std::max(1, -alto);
  if (alto == 0) return 13;
  // Qt sizes fonts by character height, so a cell height is scaled by the ratio measured on a
  // trial font: for alto 20 and a measured height of 23, 20 * 20 / 23 rounds to 17 pixels.
  QFont f(base);
  f.setPixelSize(alto);
  int h = QFontMetrics(f).height();
  if (h <= 0) return alto;
  return std::max(1, int(std::lround(double(alto) * alto / h)));
}


// Triangles of a gradient fill written straight into a 32-bit picture, one
// pass per triangle row. Each pixel gets the colour, and the inside test, of
// the general path (barycentric weights at the pixel centre, in doubles); the
// span of a row is only narrowed beforehand to the pixels that can be inside.
bool Degradado_Directo(const TVerticeDegradado* v, int n, const uint32_t* mallas, int m, const QRect& zona,
                       uchar* pixeles, qsizetype bytes_fila) {
  // All the indices are checked before the first pixel is written, so a false result leaves the
  // picture untouched.
  for (int i = 0; i < m; ++i) {
    const uint32_t* t = mallas + 3 * i;
    if (t[0] >= uint32_t(n) || t[1] >= uint32_t(n) || t[2] >= uint32_t(n)) return false;
  }
  for (int i = 0; i < m; ++i) {
    const uint32_t* t = mallas + 3 * i;
    const TVerticeDegradado &A = v[t[0]], &B = v[t[1]], &C = v[t[2]];
    // Twice the signed area: (0,0), (10,0), (0,10) give 100, and the opposite winding gives -100.
    // Zero means collinear points, skipped because the weights divide by it.
    const double area = double(B.x - A.x) * (C.y - A.y) - double(C.x - A.x) * (B.y - A.y);
    if (area == 0) continue;
    QRect caja = QRect(QPoint(std::min({A.x, B.x, C.x}), std::min({A.y, B.y, C.y})),
                       QPoint(std::max({A.x, B.x, C.x}), std::max({A.y, B.y, C.y})));
    // Nothing below checks x or y against the picture, so this cut is what keeps the raw writes
    // inside it; zona must never exceed the picture.
    caja = caja.intersected(zona);
    if (caja.isEmpty()) continue;
    // Multiplying by the sign of the area lets the same >= 0 tests serve both windings.
    const double s = area > 0 ? 1.0 : -1.0;
    for (int y = caja.top(); y <= caja.bottom(); ++y) {
      const double py = y + 0.5;
      // Each weight's numerator is k·px + c; the pixel centres px = x + 0.5
      // with s·(k·px + c) >= 0 for all three bound the span.
      const double k[3] = {double(B.y - C.y), double(C.y - A.y), double(A.y - B.y)};
      const double na = double(B.x) * (C.y - py) - double(C.x) * (B.y - py);
      const double nb = double(C.x) * (A.y - py) - double(A.x) * (C.y - py);
      // The three numerators add up to the area at any point and their k add up to zero, so the
      // third constant follows from the other two.
      const double c[3] = {na, nb, area - na - nb};
      double x0 = caja.left(), x1 = caja.right();
      bool vacia = false;
      for (int e = 0; e < 3; ++e) {
        const double ke = s * k[e], ce = s * c[e];
        // With k zero the edge runs along the row, and the weight has one sign for the whole of
        // it: either the row is out or this edge sets no bound.
        if (ke == 0) {
          if (ce < 0) vacia = true;
          continue;
        }
        // For (0,0), (10,0), (0,10) and row y = 2, the first weight has k = -10 and c = 75, so
        // limite is 7 and x1 becomes 8. The extra pixel absorbs rounding: the exact test below
        // keeps x = 7, whose weight is 0, and rejects x = 8.
        const double limite = -ce / ke - 0.5;
        // A positive slope bounds the span on the left, a negative one on the right.
        if (ke > 0)
          x0 = std::max(x0, std::floor(limite) - 1);
        else
          x1 = std::min(x1, std::ceil(limite) + 1);
      }
      if (vacia || x0 > x1) continue;
      QRgb* fila = reinterpret_cast<QRgb*>(pixeles + qsizetype(y) * bytes_fila);
      for (int x = int(x0); x <= int(x1); ++x) {
        const double px = x + 0.5;
        double wa = (double(B.x - px) * (C.y - py) - double(C.x - px) * (B.y - py)) / area;
        double wb = (double(C.x - px) * (A.y - py) - double(A.x - px) * (C.y - py)) / area;
        double wc = 1.0 - wa - wb;
        // Zero weights count as inside, so a centre on an edge shared by two triangles can be
        // painted by both, and the one later in mallas stays.
        if (wa < 0 || wb < 0 || wc < 0) continue;
        auto mezcla = [&](uint16_t a, uint16_t b, uint16_t c) {
          // Vertex channels are 16 bits wide and dividing by 256 brings them to 8: 0xFF00 gives
          // 255. The clamp catches rounding that strays past either end.
          return std::clamp(int((wa * a + wb * b + wc * c) / 256.0), 0, 255);
        };
        fila[x] = qRgb(mezcla(A.rojo, B.rojo, C.rojo), mezcla(A.verde, B.verde, C.verde),
                       mezcla(A.azul, B.azul, C.azul));
      }
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Device handles.

struct TDispositivoIG {
  // Not owned: the destructor finishes or restores the painter but leaves the device alone, so the
  // device must outlive the handle.
  QPaintDevice* dispositivo = nullptr;
  QImage* imagen = nullptr;  // the device, when it is a picture
  QPainter propio;
  // The device's own painter, or one that was already painting when bound
  // (a widget's paint event, a style drawing an item).
  QPainter& p;
  // Tells the destructor whether to give the painter's state back or to end the painting.
  bool ajeno = false;

  TColorIG color_pluma{0};
  int ancho_pluma = 1;
  int estilo_pluma = PS_SOLID;
  bool pluma_nula = false;
  TColorIG color_brocha{0xFFFFFF};
  int estilo_brocha = bsSolid;
  TColorIG color_texto{0};
  TColorIG color_fondo{0xFFFFFF};
  int modo_fondo = OPAQUE;
  uint32_t alineacion = TA_LEFT | TA_TOP;
  int modo_stretch = BLACKONWHITE;
  TLogFontIG fuente;
  // Valid only after Metricas() has run for the current font record; resetting metricas is what
  // marks it stale.
  QFont qfuente;
  std::unique_ptr<QFontMetrics> metricas;
  QPoint pos{0, 0};

  // What the painter holds now.
  bool pluma_lista = false, brocha_lista = false;

  // The pixels of a 32-bit picture, for the line path.
  uchar* pixeles = nullptr;
  qsizetype bytes_fila = 0;
  // Both stay 0 unless pixeles is set, and they bound each pixel that Linea_Pixeles writes.
  int ancho_img = 0, alto_img = 0;

  explicit TDispositivoIG(QPaintDevice* d) : dispositivo(d), p(propio) {
    Lee_Imagen();
    std::strcpy(fuente.nombre, "Arial");
    // begin can fail; the handle then exists but is not active, and whoever created it has to test
    // Activo.
    if (p.begin(d)) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
  }
  // Over a painter that is painting: its state is saved here and given back
  // when the handle goes; its font is the handle's first font, as a canvas
  // carries its own.
  explicit TDispositivoIG(QPainter& pintor) : dispositivo(pintor.device()), p(pintor), ajeno(true) {
    if (dispositivo) Lee_Imagen();
    Fuente_De(p.font());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  // A borrowed painter gets back the state saved in the constructor and goes on painting. An owned
  // one is ended here, which for a QPicture is also what completes the recording.
  ~TDispositivoIG() {
    if (ajeno)
      p.restore();
    else if (p.isActive())
      p.end();
  }

  void Lee_Imagen() {
    // The device type is tested first because the static_cast below checks nothing.
    if (dispositivo->devType() != QInternal::Image) return;
    imagen = static_cast<QImage*>(dispositivo);
    QImage::Format f = imagen->format();
    // Only formats with one 32-bit word per pixel offer their bits. For others imagen is set but
    // pixeles stays null, which turns the direct paths off.
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
      // bits() detaches an image that shares its data, so the pointer is taken before painting
      // starts. It is cached for the handle's whole life: the image must not be reassigned or
      // resized while the handle exists.
      pixeles = imagen->bits();
      bytes_fila = imagen->bytesPerLine();
      ancho_img = imagen->width();
      alto_img = imagen->height();
    }
  }

  void Fuente_De(const QFont& f) {
    std::strncpy(fuente.nombre, f.family().isEmpty() ? "Arial" : f.family().toUtf8().constData(),
                 sizeof fuente.nombre - 1);
    // pixelSize() is -1 for a font set in points, and the size is then worked out from the
    // resolution: 12 points at 96 dpi give 12 * 96 / 72 = 16 pixels.
    int pixeles_fuente = f.pixelSize();
    if (pixeles_fuente <= 0 && f.pointSizeF() > 0) {
      const int dpi = dispositivo ? dispositivo->logicalDpiY() : 96;
      pixeles_fuente = int(std::lround(f.pointSizeF() * dpi / 72.0));
    }
    // Stored negative, as a character height, so that Tamanyo_Pixeles returns it unchanged instead
    // of scaling it as a cell height.
    fuente.alto = pixeles_fuente > 0 ? -pixeles_fuente : 0;
    fuente.peso = f.weight();
    fuente.cursiva = f.italic() ? 1 : 0;
    fuente.subrayado = f.underline() ? 1 : 0;
    fuente.tachado = f.strikeOut() ? 1 : 0;
    if (f.styleStrategy() & QFont::NoAntialias) fuente.calidad = NONANTIALIASED_QUALITY;
  }

  bool Activo() const { return p.isActive(); }

  // Makes the next Usa_Pluma and Usa_Brocha load the painter again. Needed after a background
  // change, which both of them carry, and after anything that worked on the painter directly.
  void Invalida() { pluma_lista = brocha_lista = false; }

  QPen Pluma() const {
    if (pluma_nula || estilo_pluma == PS_NULL) return QPen(Qt::NoPen);
    QColor c = QColor_De(color_pluma);
    // Wide pens are solid whatever the style says; the dash patterns below apply to widths of 0
    // and 1.
    if (ancho_pluma > 1) return QPen(c, ancho_pluma, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // One pixel wide: the dash patterns of the Windows cosmetic pens; like
    // there, the last pixel of a line is not drawn.
    QPen pen(c, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, alternating drawn and empty: PS_DASH draws 18 pixels and
    // skips 6. A style not listed stays solid.
    switch (estilo_pluma) {
      case PS_DASH: pen.setDashPattern({18, 6}); break;
      case PS_DOT: pen.setDashPattern({3, 3}); break;
      case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
      case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
    return pen;
  }

  QBrush Brocha() const {
    QColor c = QColor_De(color_brocha);
    switch (estilo_brocha) {
      case bsClear: return QBrush(Qt::NoBrush);
      case bsHorizontal: return QBrush(c, Qt::HorPattern);
      case bsVertical: return QBrush(c, Qt::VerPattern);
      case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
      case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
      case bsCross: return QBrush(c, Qt::CrossPattern);
      case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
      default: return QBrush(c);
    }
  }

  // Dashes and hatches fill their gaps with the background colour in opaque
  // mode.
  void Usa_Fondo() {
    p.setBackgroundMode(modo_fondo == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(QColor_De(color_fondo));
  }
  // The painter's pen is replaced only when a setting changed since the last load, so a run of
  // shapes with the same pen pays for it once.
  void Usa_Pluma() {
    if (pluma_lista) return;
    p.setPen(Pluma());
    Usa_Fondo();
    pluma_lista = true;
  }
  void Usa_Brocha() {
    if (brocha_lista) return;
    p.setBrush(Brocha());
    Usa_Fondo();
    brocha_lista = true;
  }
  // Clearing the flag matters: without it the next filled shape would believe its brush was still
  // loaded and come out hollow.
  void Sin_Brocha() {
    p.setBrush(Qt::NoBrush);
    brocha_lista = false;
  }

  // Builds the font and its metrics on first use after a font change. Text code must call it
  // before reading qfuente, since this is where qfuente is filled.
  const QFontMetrics& Metricas() {
    if (!metricas) {
      QFont f(QString::fromUtf8(fuente.nombre[0] ? fuente.nombre : "Arial"));
      // The family is already set at this point, because the conversion from cell height measures
      // that family's own proportions.
      f.setPixelSize(Tamanyo_Pixeles(f, fuente.alto));
      // A weight of zero or less means unspecified and becomes 400, the normal weight; the top is
      // held at 1000.
      int peso = fuente.peso <= 0 ? 400 : std::min(fuente.peso, 1000);
      f.setWeight(QFont::Weight(peso));
      f.setItalic(fuente.cursiva != 0);
      f.setUnderline(fuente.subrayado != 0);
      f.setStrikeOut(fuente.tachado != 0);
      if (fuente.calidad == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
      qfuente = f;
      metricas = std::make_unique<QFontMetrics>(qfuente);
    }
    return *metricas;
  }

  // One-pixel solid lines straight into a 32-bit picture, when nothing
  // (clip, transform, blending) stands between: the common case of every
  // painter, and many times faster than the general path.
  bool Linea_Directa() const {
    // Each condition stands for something a raw write would ignore. Any new painter setting that
    // affects lines has to be added here too, or one-pixel lines will skip it.
    return pixeles && !pluma_nula && estilo_pluma == PS_SOLID && ancho_pluma <= 1 && !p.hasClipping() &&
           p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           p.transform().isIdentity();
  }

  // Bresenham from (x1, y1) towards (x2, y2), the last pixel left out as the
  // Windows line does; each pixel to visita. A far-reaching line is walked
  // only where it crosses the box (the device, with a margin).
  template <class F>
  static void Pasos_Linea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const TCajaRecorte& caja, F&& visita) {
    // dx holds the absolute horizontal distance and dy the vertical one negated, the form the
    // error steps below expect; dx - dy is therefore the sum of both.
    int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y1 - y2 : y2 - y1;
    // The device's width and height: the box less its margin of 2 a side.
    const int64_t lados = int64_t(caja.x1 - caja.x0 + caja.y1 - caja.y0) - 8;
    // For an 800 by 600 device lados is 1400, so clipping starts when the two distances add up to
    // more than 5608. Shorter lines keep their exact steps, and visita must itself reject points
    // outside the device.
    if (dx - dy > 4 * lados + 8) {
      vector2D a{double(x1), double(y1)}, b{double(x2), double(y2)};
      if (!Recorta_Segmento_Caja(a, b, caja)) return;
      // The clipped ends are rounded back to whole pixels, and the distances must be computed
      // again because the loop count and error term depend on them.
      x1 = std::llround(a.x), y1 = std::llround(a.y), x2 = std::llround(b.x), y2 = std::llround(b.y);
      dx = x2 > x1 ? x2 - x1 : x1 - x2;
      dy = y2 > y1 ? y1 - y2 : y2 - y1;
    }
    // The longer side is the number of pixels visited, so a line of zero length visits none. From
    // (0,0) to (3,1) the error starts at 2 and the visits are (0,0), (1,0) and (2,1); the end
    // (3,1) is left out.
    const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, n = std::max(dx, -dy);
    int64_t err = dx + dy;
    for (int64_t i = 0; i < n; ++i) {
      visita(x1, y1);
      const int64_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }

  void Linea_Pixeles(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Lines with both ends beyond the same side cannot touch the picture and are dropped before
    // any stepping.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= ancho_img && x2 >= ancho_img) ||
        (y1 >= alto_img && y2 >= alto_img))
      return;
    // Packed as 0xFFRRGGBB: the alpha byte is set so that pictures with an alpha channel get
    // opaque pixels too.
    const QRgb c = 0xFF000000u | uint32_t(color_pluma.GetR()) << 16 | uint32_t(color_pluma.GetG()) << 8 |
                   uint32_t(color_pluma.GetB());
    // The margin of 2 on each side is tied to the 8 subtracted in Pasos_Linea; change one and the
    // other must follow.
    Pasos_Linea(x1, y1, x2, y2, TCajaRecorte{-2.0, -2.0, ancho_img + 2.0, alto_img + 2.0}, [&](int64_t x, int64_t y) {
      // The cast to unsigned turns a negative coordinate into a huge one, so one comparison covers
      // both ends. It cannot be dropped, as lines below the clipping threshold arrive with their
      // outside points.
      if (uint64_t(x) < uint64_t(ancho_img) && uint64_t(y) < uint64_t(alto_img))
        reinterpret_cast<QRgb*>(pixeles + y * bytes_fila)[x] = c;
    });
  }

  // A borrowed painter draws one-pixel solid lines pixel by pixel as pictures
  // do (the same steps, the last pixel left out) when no more than a
  // translation stands between: an owner-drawn item looks the same on a
  // widget as in a picture.
  bool Linea_Puntos() const {
    // Unlike Linea_Directa this still paints through the painter, so clipping, opacity and
    // composition keep working. Scaled or rotated painters and QPicture recordings go to drawLine
    // instead.
    return ajeno && dispositivo && dispositivo->devType() != QInternal::Picture && !pluma_nula &&
           estilo_pluma == PS_SOLID && ancho_pluma <= 1 && p.transform().type() <= QTransform::TxTranslate;
  }

  void Linea_Por_Puntos(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const double tx = p.transform().dx(), ty = p.transform().dy();
    const double w = dispositivo->width(), h = dispositivo->height();
    QPolygon puntos;
    // The device's box is moved into the painter's own coordinates: with a translation of (10, 20)
    // on a 100 by 50 device it runs from -12 to 92 across and from -22 to 32 down.
    Pasos_Linea(x1, y1, x2, y2, TCajaRecorte{-tx - 2.0, -ty - 2.0, -tx + w + 2.0, -ty + h + 2.0},
                [&](int64_t x, int64_t y) { puntos << QPoint(int(x), int(y)); });
    if (puntos.isEmpty()) return;
    p.setPen(QPen(QColor_De(color_pluma), 0, Qt::SolidLine, Qt::SquareCap));
    // The painter now holds a pen that Usa_Pluma did not load, so the next shape has to load its
    // own again.
    pluma_lista = false;
    Usa_Fondo();
    p.drawPoints(puntos);
  }

  // Tries the raw path first, then the point path, then the general one. It leaves pos alone; the
  // IDC methods that call it move the current position.
  void Linea(int x1, int y1, int x2, int y2) {
    if (Linea_Directa()) {
      Linea_Pixeles(x1, y1, x2, y2);
      return;
    }
    if (Linea_Puntos()) {
      Linea_Por_Puntos(x1, y1, x2, y2);
      return;
    }
    Usa_Pluma();
    p.drawLine(x1, y1, x2, y2);
  }
};

// The caller owns the handle returned and frees it with Libera_HDC. Null comes back for a null
// device or one on which painting cannot start.
HDCIG Crea_HDC_Externo(void* dispositivo) {
  if (!dispositivo) return nullptr;
  auto dc = std::make_unique<TDispositivoIG>(static_cast<QPaintDevice*>(dispositivo));
  if (!dc->Activo()) return nullptr;
  return dc.release();
}

// The painter must be active now and must still exist when the handle is freed, because the
// destructor restores its state. Anything else saved on it in between has to be restored first.
HDCIG Crea_HDC_Pintor(void* pintor) {
  auto* p = static_cast<QPainter*>(pintor);
  if (!p || !p->isActive()) return nullptr;
  return new TDispositivoIG(*p);
}

// For handles from the two functions above; those of bitmaps and metafiles belong to their objects
// and must not be passed here. Null does nothing.
void Libera_HDC(HDCIG dc) { delete dc; }

// An inactive or null painter leaves the canvas with a null handle, on which the drawing calls of
// IDC simply return.
TCanvasPintor::TCanvasPintor(void* pintor) : TCanvasIG(Crea_HDC_Pintor(pintor)) {}
TCanvasPintor::~TCanvasPintor() { Libera_HDC(Handle()); }

// A stride given by the caller wins. Otherwise rows are padded to 4 bytes: 10 pixels at 24 bits
// are 240 bits, which round up to 8 words, or 32 bytes.
int32_t TDatosDib::Bytes_Fila() const {
  if (bytes_fila > 0) return bytes_fila;
  return int32_t(((int64_t(ancho) * bits_por_pixel + 31) / 32) * 4);
}

// ---------------------------------------------------------------------------
// Pictures.

struct TBitmapIG::Interno {
  QImage img;
  std::unique_ptr<TDispositivoIG> dc;  // destroyed before the image
};

TBitmapIG::TBitmapIG() = default;
TBitmapIG::~TBitmapIG() = default;

bool TBitmapIG::Crea(int ancho, int alto) {
  // The old picture goes first, so after any failure the bitmap is empty rather than still holding
  // the previous one.
  Libera();
  if (ancho <= 0 || alto <= 0) return false;
  auto d = std::make_unique<Interno>();
  d->img = QImage(ancho, alto, QImage::Format_RGB32);
  if (d->img.isNull()) return false;
  d->img.fill(0xFF000000u);
  // The handle keeps the address of img, so img has to stay inside its heap-allocated Interno:
  // moving the Interno pointer is fine, moving the QImage itself is not.
  d->dc = std::make_unique<TDispositivoIG>(&d->img);
  if (!d->dc->Activo()) return false;
  d_ = std::move(d);
  return true;
}

// The reference handle is ignored: each bitmap is 32-bit RGB whatever device it is meant for.
bool TBitmapIG::Crea_Compatible(HDCIG, int ancho, int alto) { return Crea(ancho, alto); }

// At the same size the old pixels and the handle's settings are kept; at another size the picture
// starts black with default settings. Callers wanting a clean picture must clear it themselves.
bool TBitmapIG::Asegura_Tamanyo(int ancho, int alto) {
  if (d_ && d_->img.width() == ancho && d_->img.height() == alto) return true;
  return Crea(ancho, alto);
}

// Frees the handle with the picture, so a value obtained earlier from Get_HDC is dangling after
// this, and after Crea.
void TBitmapIG::Libera() { d_.reset(); }
HDCIG TBitmapIG::Get_HDC() const { return d_ ? d_->dc.get() : nullptr; }
bool TBitmapIG::Tiene_Bitmap() const { return d_ != nullptr; }
int TBitmapIG::Ancho() const { return d_ ? d_->img.width() : 0; }
int TBitmapIG::Alto() const { return d_ ? d_->img.height() : 0; }

// Describes the live pixels without copying them; the result is good only while this bitmap keeps
// its picture.
TDatosDib TBitmapIG::Datos_Dib() const {
  TDatosDib d;
  if (!d_) return d;
  d.ancho = d_->img.width();
  // A negative height means that the first row in memory is the top one, the convention
  // Imagen_De_Dib reads.
  d.alto = -d_->img.height();
  d.bits_por_pixel = 32;
  d.bytes_fila = int32_t(d_->img.bytesPerLine());
  d.bits = d_->img.constBits();
  return d;
}

// ---------------------------------------------------------------------------
// Regions.

// A region is kept as an outline and rasterised only where it is drawn or
// clips: far-reaching outlines cost nothing on the way.
struct TRegionIG::Interno {
  QPainterPath r;
  Interno() { r.setFillRule(Qt::WindingFill); }
};

namespace {

// Appends the polygon to the outline, clipped to the region limits when a
// point lies beyond them.
void Anyade_Poligono_Region(QPainterPath& contorno, const vector2D* puntos, int n) {
  // Fewer than three points enclose nothing, so such a polygon is dropped, as is one that clipping
  // reduces below three.
  if (n < 3) return;
  bool fuera = false;
  for (int i = 0; i < n && !fuera; ++i)
    fuera = !(std::fabs(puntos[i].x) <= kLimite_Region && std::fabs(puntos[i].y) <= kLimite_Region);
  std::vector<vector2D> recortado;
  const vector2D* p = puntos;
  if (fuera) {
    TCajaRecorte caja{-double(kLimite_Region), -double(kLimite_Region), double(kLimite_Region),
                      double(kLimite_Region)};
    recortado = Recorta_Poligono_Caja(puntos, n, caja);
    p = recortado.data();
    n = int(recortado.size());
    if (n < 3) return;
  }
  QPolygonF q;
  // Region corners lie on whole coordinates, clipped or not.
  for (int i = 0; i < n; ++i) q << QPointF(Trunca(p[i].x), Trunca(p[i].y));
  q << q.first();
  contorno.addPolygon(q);
}

// The points of all polygons lie one after another in puntos and cuentas gives the length of each
// run. A count of zero or less takes up no points, so k does not move.
void Region_Poligonos(QPainterPath& contorno, const TPointIG* puntos, const int* cuentas, int num) {
  std::vector<vector2D> v;
  int k = 0;
  for (int j = 0; j < num; ++j) {
    int n = cuentas[j];
    if (n <= 0) continue;
    v.resize(size_t(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = vector2D(puntos[k + i].x, puntos[k + i].y);
    Anyade_Poligono_Region(contorno, v.data(), n);
    k += n;
  }
}

}  // namespace

TRegionIG::TRegionIG() : d_(std::make_unique<Interno>()) {}
TRegionIG::TRegionIG(const TRectIG& r) : TRegionIG() {
  // Swapped corners are put in order first; a rectangle without width or height leaves the region
  // empty.
  TRectIG n = r;
  n.Normaliza();
  if (n.Ancho() > 0 && n.Alto() > 0) d_->r.addRect(QRectF(n.left, n.top, n.Ancho(), n.Alto()));
}
TRegionIG::TRegionIG(const vector2D esquinas[4]) : TRegionIG() {
  vector2D v[4];
  bool fuera = false;
  for (int i = 0; i < 4; ++i) {
    v[i] = vector2D(Redondea(esquinas[i].x), Redondea(esquinas[i].y));
    fuera = fuera || !(std::fabs(v[i].x) <= kLimite_Region && std::fabs(v[i].y) <= kLimite_Region);
  }
  // Beyond the limits the exact corners are clipped, not the rounded ones.
  Anyade_Poligono_Region(d_->r, fuera ? esquinas : v, 4);
}
TRegionIG::TRegionIG(const TPointIG* puntos, int n) : TRegionIG() {
  if (puntos && n >= 3) Region_Poligonos(d_->r, puntos, &n, 1);
}
TRegionIG::TRegionIG(const TPointIG* puntos, const int* cuentas, int num_poligonos) : TRegionIG() {
  if (puntos && cuentas && num_poligonos > 0) Region_Poligonos(d_->r, puntos, cuentas, num_poligonos);
}
TRegionIG::TRegionIG(const TRegionIG& o) : d_(std::make_unique<Interno>(*o.d_)) {}
TRegionIG& TRegionIG::operator=(const TRegionIG& o) {
  d_->r = o.d_->r;
  return *this;
}
TRegionIG::~TRegionIG() = default;

// Moves the outline over and leaves otra empty but usable. otra must be a different region, since
// taking from itself would end up empty.
void TRegionIG::Toma(TRegionIG& otra) {
  d_->r = otra.d_->r;
  otra.d_->r = QPainterPath();
  // A fresh QPainterPath fills by the odd-even rule, so the winding rule that Interno sets has to
  // be given again.
  otra.d_->r.setFillRule(Qt::WindingFill);
}

// The result may go into a or b itself, as each operation builds a new path before it is assigned.
// An unknown mode returns false and changes nothing.
bool TRegionIG::Combina(const TRegionIG& a, const TRegionIG& b, int modo) {
  const QPainterPath &x = a.d_->r, &y = b.d_->r;
  switch (modo) {
    case RGN_AND: d_->r = x.intersected(y); return true;
    case RGN_OR: d_->r = x.united(y); return true;
    case RGN_XOR: d_->r = x.subtracted(y).united(y.subtracted(x)); return true;
    case RGN_DIFF: d_->r = x.subtracted(y); return true;
    case RGN_COPY: d_->r = x; return true;
    default: return false;
  }
}

void TRegionIG::Une(const TRegionIG& otra) { d_->r = d_->r.united(otra.d_->r); }

bool TRegionIG::Get_Rect(TRectIG& r) const {
  if (Vacia()) return false;
  QRectF b = d_->r.boundingRect();
  // Rounded outwards so that the rectangle covers the whole region: an outline from 10.2 to 20.7
  // gives 10 to 21. An empty region leaves r as it was.
  r = TRectIG(Trunca(std::floor(b.left())), Trunca(std::floor(b.top())), Trunca(std::ceil(b.right())),
              Trunca(std::ceil(b.bottom())));
  return true;
}

// An outline that has points but no width or no height also counts as empty.
bool TRegionIG::Vacia() const {
  if (d_->r.isEmpty()) return true;
  QRectF b = d_->r.boundingRect();
  return b.width() <= 0 || b.height() <= 0;
}
// Tests the centre of the pixel: a region from 0 to 10 contains pixel 9, tested at 9.5, but not
// pixel 10, tested at 10.5.
bool TRegionIG::Contiene(const TPointIG& p) const { return d_->r.contains(QPointF(p.x + 0.5, p.y + 0.5)); }

// ---------------------------------------------------------------------------
// Recorded drawings.

struct TMetafileIG::Interno {
  QPicture dibujo;
  // Set once a recording has been closed. While recording, dc is set and this is false, so a
  // half-made drawing cannot be replayed.
  bool hay_dibujo = false;
  std::unique_ptr<TDispositivoIG> dc;  // while recording
  // The part of the picture a rubber band covers, to put back.
  QImage fondo;
  QPoint pos_fondo;
  // Kept only to be compared with the current handle, so that the saved pixels go back to the
  // picture they came from; it is never dereferenced.
  const TDispositivoIG* dc_fondo = nullptr;
};

TMetafileIG::TMetafileIG() : d_(std::make_unique<Interno>()) {}
TMetafileIG::~TMetafileIG() { Borra(); }

std::unique_ptr<TMetafileIG> TMetafileIG::TMetafileIG_Grabando() {
  auto m = std::make_unique<TMetafileIG>();
  m->Inicia_Grabacion();
  return m;
}

void TMetafileIG::Inicia_Grabacion() {
  // An earlier recording is discarded, not continued. If painting cannot start, dc ends up null
  // and the object stays empty.
  Borra();
  d_->dc = std::make_unique<TDispositivoIG>(&d_->dibujo);
  if (!d_->dc->Activo()) d_->dc.reset();
}

void TMetafileIG::Cierra() {
  if (!d_->dc) return;
  // Destroying the handle ends the painter, which completes the QPicture; only then may the
  // drawing be marked as available.
  d_->dc.reset();
  d_->hay_dibujo = true;
}

void TMetafileIG::Borra() {
  // The handle goes first because its painter may still be writing to dibujo, which the next line
  // replaces.
  d_->dc.reset();
  d_->dibujo = QPicture();
  d_->hay_dibujo = false;
  d_->fondo = QImage();
  d_->dc_fondo = nullptr;
}

// A recording in which nothing was drawn still counts as not empty once it has been closed.
bool TMetafileIG::Esta_Vacio() const { return !d_->dc && !d_->hay_dibujo; }
HDCIG TMetafileIG::Get_HDC() const { return d_->dc.get(); }

// ---------------------------------------------------------------------------
// The drawing context.

#define DC_O_SALE(...)             \
  TDispositivoIG* dc = Get_HDC();  \
  if (!dc || !dc->Activo()) return __VA_ARGS__

IDC::IDC() = default;
IDC::~IDC() = default;

TRectIG IDC::Get_Rect() const {
  int w = 0, h = 0;
  Tamanyo(w, h);
  return TRectIG(0, 0, w, h);
}

// Held as a plain pointer: the canvas must stay alive for as long as this context uses it.
void IDC::Set_Canvas(TCanvasIG* canvas) { canvas_ = canvas; }

void IDC::Guarda_Canvas(HDCIG dc, int modo, const char* error) {
  // Only one redirection can be active. The throw comes before any change, so the one in progress
  // is not disturbed; what is thrown is the const char* itself, and handlers must catch that type.
  if (guardado_ != 0) throw error;
  canvas_guardado_ = canvas_;
  canvas_propio_ = std::make_unique<TCanvasIG>(dc);
  canvas_ = canvas_propio_.get();
  // 1 marks a BeginPaint and 2 a metafile recording, so that each closing call undoes only its own
  // kind; 0 means no redirection.
  guardado_ = modo;
}

void IDC::Restaura_Canvas() {
  // canvas_ is pointed back before the temporary canvas is destroyed, so it never refers to a dead
  // object.
  canvas_ = canvas_guardado_;
  canvas_guardado_ = nullptr;
  canvas_propio_.reset();
  guardado_ = 0;
}

void IDC::BeginPaint(HDCIG dc) { Guarda_Canvas(dc, 1, "Error reentering IDC::BeginPaint"); }

void IDC::EndPaint() {
  if (guardado_ == 1) Restaura_Canvas();
}

// Pens, brushes, text settings.

void IDC::Set_Pluma(TColorIG color, int ancho, int estilo) {
  // Styles from 6 up are the composite ones that Pinta_Polilinea builds from several passes. The
  // number is kept in the context, and the pen itself is solid.
  if (estilo >= 6) {
    estilo_propio_ = estilo;
    estilo = PS_SOLID;
  } else {
    estilo_propio_ = 0;
  }
  TDispositivoIG* dc = Get_HDC();
  if (!dc) return;
  dc->pluma_lista = false;
  // The "no colour" value turns the pen off and returns early, so colour, width and style keep
  // their last values until a real colour is set.
  if (color.Es_Ninguno()) {
    dc->pluma_nula = true;
    return;
  }
  dc->pluma_nula = false;
  dc->color_pluma = color;
  dc->ancho_pluma = ancho;
  dc->estilo_pluma = estilo;
}

void IDC::Set_Brocha(TColorIG color) { Set_Brocha_Estilo(color, bsSolid); }

void IDC::Set_Brocha_Estilo(TColorIG color, int estilo) {
  TDispositivoIG* dc = Get_HDC();
  if (!dc) return;
  dc->color_brocha = color;
  // A style outside the known range falls back to a solid brush.
  dc->estilo_brocha = (estilo >= bsSolid && estilo <= bsDiagCross) ? estilo : bsSolid;
  dc->brocha_lista = false;
}

void IDC::Set_Color_Texto(TColorIG color) {
  if (TDispositivoIG* dc = Get_HDC()) dc->color_texto = color;
}
void IDC::Set_Color_Fondo(TColorIG color) {
  if (TDispositivoIG* dc = Get_HDC()) {
    dc->color_fondo = color;
    // Dashed pens and hatched brushes use this colour in their gaps, so both must be loaded again.
    dc->Invalida();
  }
}
void IDC::Set_Modo_Fondo(int modo) {
  if (TDispositivoIG* dc = Get_HDC()) {
    dc->modo_fondo = modo == TRANSPARENT ? TRANSPARENT : OPAQUE;
    dc->Invalida();
  }
}
void IDC::Set_Alineacion_Texto(uint32_t flags) {
  if (TDispositivoIG* dc = Get_HDC()) dc->alineacion = flags;
}
void IDC::Set_Modo_Stretch(int modo) {
  if (TDispositivoIG* dc = Get_HDC()) dc->modo_stretch = modo;
}
void IDC::Set_ROP2(int modo) {
  // DC_O_SALE declares dc and leaves the function, with the value given to it, when there is no
  // handle or its painter is not active. Below it dc->p can be used directly.
  DC_O_SALE();
  const bool raster = dc->imagen || dc->dispositivo->devType() == QInternal::Picture;
  // The raster operation is used on images and recordings only; other devices, and any mode but
  // R2_NOTXORPEN, get normal painting. Changing the composition mode also takes lines off the
  // direct pixel path.
  dc->p.setCompositionMode(modo == R2_NOTXORPEN && raster ? QPainter::RasterOp_NotSourceXorDestination
                                                          : QPainter::CompositionMode_SourceOver);
}
TColorIG IDC::Color_Pluma() const {
  TDispositivoIG* dc = Get_HDC();
  return dc ? dc->color_pluma : TColorIG();
}
int IDC::Ancho_Pluma() const {
  TDispositivoIG* dc = Get_HDC();
  return dc ? dc->ancho_pluma : 1;
}
TColorIG IDC::Color_Brocha() const {
  TDispositivoIG* dc = Get_HDC();
  return dc ? dc->color_brocha : TColorIG::Blanco();
}

void IDC::Set_Fuente(const char* nombre, int alto, int peso, bool cursiva, bool subrayado, double angulo) {
  TLogFontIG f;
  const char* n = nombre ? nombre : "Arial";
  std::strncpy(f.nombre, n, sizeof f.nombre - 1);
  f.alto = alto;
  f.peso = peso;
  f.cursiva = cursiva ? 1 : 0;
  f.subrayado = subrayado ? 1 : 0;
  // The angle arrives in degrees and the record holds tenths of a degree: 45 becomes 450.
  f.escapamiento = f.orientacion = Trunca(angulo * 10.0);
  f.juego_caracteres = Juego_Caracteres_Fuente;
  Set_Fuente_Log(f, true);
}

void IDC::Set_Fuente_Log(const TLogFontIG& fuente, bool forzar) {
  TDispositivoIG* dc = Get_HDC();
  if (!dc) return;
  dc->fuente = fuente;
  // Names may come from a strncpy that filled the whole field, so the last byte is forced to zero.
  dc->fuente.nombre[sizeof dc->fuente.nombre - 1] = 0;
  if (forzar) dc->fuente.juego_caracteres = Juego_Caracteres_Fuente;
  // Dropping the metrics is what makes the next Metricas() build the new font; without it text
  // would keep the old one.
  dc->metricas.reset();
}

TLogFontIG IDC::Fuente_Log() const {
  TDispositivoIG* dc = Get_HDC();
  return dc ? dc->fuente : TLogFontIG();
}

// Text.

void IDC::Escribe_Texto(int x, int y, const char* texto) {
  DC_O_SALE();
  if (!texto || !*texto) return;
  QString s = QString::fromUtf8(texto);
  // Must come before the use of qfuente below, which this call fills in if the font has changed.
  const QFontMetrics& fm = dc->Metricas();
  int ancho = fm.horizontalAdvance(s), asc = fm.ascent(), desc = fm.descent();
  uint32_t al = dc->alineacion;
  int dx = 0;
  // TA_CENTER includes the bit of TA_RIGHT, so it is compared as a whole mask and tested first;
  // otherwise centred text would be taken for right-aligned.
  if ((al & TA_CENTER) == TA_CENTER)
    dx = -ancho / 2;
  else if (al & TA_RIGHT)
    dx = -ancho;
  int base = asc;  // TA_TOP: the reference point is the top of the cell
  // TA_BASELINE likewise contains the bit of TA_BOTTOM. With ascent 12 and descent 3 the baseline
  // lies 12 below the point for top alignment, on it for baseline and 3 above it for bottom.
  if ((al & TA_BASELINE) == TA_BASELINE)
    base = 0;
  else if (al & TA_BOTTOM)
    base = -desc;
  QPainter& p = dc->p;
  p.save();
  p.setBackgroundMode(Qt::TransparentMode);
  // The reference point becomes the origin before the rotation, so the text turns about that point
  // and the alignment offsets are measured along the turned text.
  p.translate(x, y);
  // The record counts tenths of a degree counter-clockwise while QPainter::rotate turns clockwise,
  // hence the minus sign.
  if (dc->fuente.escapamiento != 0) p.rotate(-dc->fuente.escapamiento / 10.0);
  // The cell is filled here, in the turned frame, and the painter's own background mode is
  // switched off above.
  if (dc->modo_fondo == OPAQUE) p.fillRect(QRect(dx, base - asc, ancho, asc + desc), QColor_De(dc->color_fondo));
  p.setFont(dc->qfuente);
  p.setPen(QColor_De(dc->color_texto));
  p.drawText(QPoint(dx, base), s);
  p.restore();
  dc->Invalida();
}

int IDC::Escribe_Texto_Rect(const char* texto, TRectIG& r, uint32_t formato) {
  DC_O_SALE(0);
  QString s = QString::fromUtf8(texto ? texto : "");
  const QFontMetrics& fm = dc->Metricas();
  int flags = 0;
  if (formato & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (formato & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  // Vertical centring and bottom alignment apply to single-line text only, as in the Windows call;
  // other text starts at the top.
  bool una_linea = (formato & DT_SINGLELINE) != 0;
  if (una_linea && (formato & DT_VCENTER))
    flags |= Qt::AlignVCenter;
  else if (una_linea && (formato & DT_BOTTOM))
    flags |= Qt::AlignBottom;
  else
    flags |= Qt::AlignTop;
  if (una_linea)
    flags |= Qt::TextSingleLine;
  else if (formato & DT_WORDBREAK)
    flags |= Qt::TextWordWrap;
  if (formato & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  // An & marks the next letter as a mnemonic unless DT_NOPREFIX asks for the text as it is.
  if (!(formato & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  if (formato & DT_NOCLIP) flags |= Qt::TextDontClip;
  TRectIG n = r;
  n.Normaliza();
  // QRect corners are inclusive while the right and bottom of a TRectIG are not, hence the - 1.
  QRect caja(QPoint(n.left, n.top), QPoint(n.right - 1, n.bottom - 1));
  if (formato & DT_END_ELLIPSIS) s = fm.elidedText(s, Qt::ElideRight, std::max(0, n.Ancho()));
  // Measuring only: nothing is drawn, and just the right and bottom of r change. Wrapped text
  // keeps the width of r as its limit; other text gets a box of 1 << 20 a side, in effect
  // unlimited.
  if (formato & DT_CALCRECT) {
    QRect medida = (formato & DT_WORDBREAK) && !una_linea
                       ? fm.boundingRect(QRect(n.left, n.top, std::max(1, n.Ancho()), 1 << 20), flags, s)
                       : fm.boundingRect(QRect(n.left, n.top, 1 << 20, 1 << 20), flags & ~Qt::AlignHCenter &
                                                                                   ~Qt::AlignRight, s);
    r.right = r.left + medida.width();
    r.bottom = r.top + medida.height();
    return medida.height();
  }
  QPainter& p = dc->p;
  QRect ocupado = fm.boundingRect(caja, flags, s);
  if (dc->modo_fondo == OPAQUE) {
    // Only the area the text occupies is filled, not the whole rectangle, and it is cut to the
    // rectangle unless DT_NOCLIP lets the text run over.
    QRect fondo = (formato & DT_NOCLIP) ? ocupado : ocupado.intersected(caja);
    p.fillRect(fondo, QColor_De(dc->color_fondo));
  }
  p.save();
  p.setBackgroundMode(Qt::TransparentMode);
  p.setFont(dc->qfuente);
  p.setPen(QColor_De(dc->color_texto));
  p.drawText(caja, flags, s);
  p.restore();
  dc->Invalida();
  return ocupado.height();
}

TPointIG IDC::Tamanyo_Texto(const char* texto) {
  DC_O_SALE(TPointIG(0, 0));
  const QFontMetrics& fm = dc->Metricas();
  QString s = QString::fromUtf8(texto ? texto : "");
  // The same width and height as the cell that Escribe_Texto fills, so callers can lay out text
  // with it.
  return TPointIG(fm.horizontalAdvance(s), fm.ascent() + fm.descent());
}

// Pixels, lines, shapes.

void IDC::Pinta_Pixel(const TPointIG& p, TColorIG color) {
  DC_O_SALE();
  // Filled as a rectangle of one pixel, which leaves the loaded pen and brush as they are.
  dc->p.fillRect(QRect(p.x, p.y, 1, 1), QColor_De(color));
}

void IDC::Mueve_a_XY(int x, int y) {
  if (TDispositivoIG* dc = Get_HDC()) dc->pos = QPoint(x, y);
}

void IDC::Linea_a_XY(int x, int y) {
  DC_O_SALE();
  // A one-pixel line leaves out its end, and the next call starts on exactly that pixel, so
  // chained segments neither leave a gap nor draw a joint twice.
  dc->Linea(dc->pos.x(), dc->pos.y(), x, y);
  dc->pos = QPoint(x, y);
}

void IDC::Pinta_Linea(int x1, int y1, int x2, int y2) {
  DC_O_SALE();
  dc->Linea(x1, y1, x2, y2);
  dc->pos = QPoint(x2, y2);
}

void IDC::Pinta_Segmento(const TPointIG& a, const TPointIG& b) { Pinta_Linea(a.x, a.y, b.x, b.y); }

// The arms are not quite even with a one-pixel pen: the end pixel is left out, so they run from -n
// to n - 1 around p.
void IDC::Pinta_Cruz(const TPointIG& p, int n) {
  Pinta_Linea(p.x - n, p.y, p.x + n, p.y);
  Pinta_Linea(p.x, p.y - n, p.x, p.y + n);
}

namespace {

// The box of a filled figure: the right column and bottom row stay out, and
// one more of each without a pen.
bool Caja_Figura(const TDispositivoIG& dc, const TRectIG& r, QRect& caja) {
  TRectIG n = r;
  n.Normaliza();
  // For a width of 10 with a one-pixel pen the box is 9, and drawRect then covers columns 0 to 9.
  // Without a pen it is 8, and the caller that fills a rectangle adds one back, covering columns 0
  // to 8.
  int menos = (dc.pluma_nula || dc.estilo_pluma == PS_NULL) ? 2 : 1;
  int w = n.Ancho() - menos, h = n.Alto() - menos;
  // Rectangles too small for this reduction are not drawn at all.
  if (w < 0 || h < 0) return false;
  caja = QRect(n.left, n.top, w, h);
  return true;
}

}  // namespace

void IDC::Pinta_Rectangulo(const TRectIG& r) {
  DC_O_SALE();
  QRect caja;
  if (!Caja_Figura(*dc, r, caja)) return;
  dc->Usa_Pluma();
  dc->Usa_Brocha();
  if (dc->pluma_nula || dc->estilo_pluma == PS_NULL)
    dc->p.fillRect(caja.adjusted(0, 0, 1, 1), dc->p.brush());
  else
    dc->p.drawRect(caja);
}

void IDC::Pinta_Marco_Rect(const TRectIG& r) {
  // The lines run along r.right and r.bottom themselves, so the frame reaches one pixel further
  // than Pinta_Rectangulo does. Closing the loop at the start fills in each corner.
  Mueve_a_XY(r.left, r.top);
  Linea_a_XY(r.right, r.top);
  Linea_a_XY(r.right, r.bottom);
  Linea_a_XY(r.left, r.bottom);
  Linea_a_XY(r.left, r.top);
}

void IDC::Pinta_Circulo(const TPointIG& c, double radio) {
  if (radio <= 1) return;
  DC_O_SALE();
  TRectIG r(Trunca(c.x - radio), Trunca(c.y - radio), Trunca(c.x + radio), Trunca(c.y + radio));
  QRect caja;
  if (!Caja_Figura(*dc, r, caja)) return;
  dc->Usa_Pluma();
  dc->Usa_Brocha();
  dc->p.drawEllipse(caja);
}

void IDC::Pinta_Circunferencia_XY(int x, int y, double radio) {
  if (radio <= 1) return;
  DC_O_SALE();
  TRectIG r(Trunca(x - radio), Trunca(y - radio), Trunca(x + radio), Trunca(y + radio));
  QRect caja(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  dc->Usa_Pluma();
  dc->Sin_Brocha();
  // Qt measures arcs in sixteenths of a degree, so 360 * 16 is the whole turn.
  dc->p.drawArc(caja, 0, 360 * 16);
}

void IDC::Pinta_Arco(const TRectIG& caja, const TPointIG& inicio, const TPointIG& fin) {
  DC_O_SALE();
  TRectIG n = caja;
  n.Normaliza();
  double cx = (n.left + n.right) * 0.5, cy = (n.top + n.bottom) * 0.5;
  // The floor keeps the divisions below defined for a box without width or height.
  double a = std::max(n.Ancho() * 0.5, 1e-9), b = std::max(n.Alto() * 0.5, 1e-9);
  // The rays through the points meet the ellipse at these parametric angles
  // (counter-clockwise on the screen, y pointing down).
  auto angulo = [&](const TPointIG& p) { return std::atan2(-(p.y - cy) / b, (p.x - cx) / a) * 180.0 / M_PI; };
  double a0 = angulo(inicio), a1 = angulo(fin);
  // Counter-clockwise sweep from the first angle to the second; adding 720 keeps the dividend
  // positive. From 90 to -90 it is -180 + 720 = 540, and 180 after the remainder.
  double barrido = std::fmod(a1 - a0 + 720.0, 360.0);
  // Equal start and end angles mean the whole ellipse, not an empty arc.
  if (barrido <= 1e-9) barrido = 360.0;
  dc->Usa_Pluma();
  dc->Sin_Brocha();
  dc->p.drawArc(QRect(QPoint(n.left, n.top), QPoint(n.right - 1, n.bottom - 1)), int(std::lround(a0 * 16)),
                int(std::lround(barrido * 16)));
}

void IDC::Pinta_Poligono(const TPointIG* puntos, int n) {
  DC_O_SALE();
  if (!puntos || n < 2) return;
  QPolygon q(n);
  for (int i = 0; i < n; ++i) q.setPoint(i, puntos[i].x, puntos[i].y);
  dc->Usa_Pluma();
  dc->Usa_Brocha();
  dc->p.drawPolygon(q, Qt::OddEvenFill);
}

void IDC::Pinta_PoliPoligono(const TPointIG* puntos, const int* cuentas, int num_poligonos) {
  DC_O_SALE();
  if (!puntos || !cuentas) return;
  QPainterPath camino;
  // All the polygons go into one path under the odd-even rule, so a ring lying inside another
  // becomes a hole.
  camino.setFillRule(Qt::OddEvenFill);
  int k = 0;
  for (int j = 0; j < num_poligonos; ++j) {
    int n = cuentas[j];
    if (n <= 0) continue;
    QPolygonF q;
    for (int i = 0; i < n; ++i) q << QPointF(puntos[k + i].x, puntos[k + i].y);
    if (n >= 2) {
      q << q.first();
      camino.addPolygon(q);
    }
    // Advances for a single-point polygon too, though it adds nothing to the path; otherwise the
    // later polygons would read the wrong points.
    k += n;
  }
  dc->Usa_Pluma();
  dc->Usa_Brocha();
  dc->p.drawPath(camino);
}

void IDC::Polilinea_Simple(const TPointIG* puntos, int n) {
  DC_O_SALE();
  // puntos must be valid and n at least 1, as nothing here checks it; Pinta_Polilinea does so
  // before calling.
  dc->pos = QPoint(puntos[n - 1].x, puntos[n - 1].y);
  // The path is chosen once for the whole polyline, since the pen cannot change between its
  // segments.
  if (dc->Linea_Directa()) {
    for (int i = 1; i < n; ++i) dc->Linea_Pixeles(puntos[i - 1].x, puntos[i - 1].y, puntos[i].x, puntos[i].y);
    return;
  }
  if (dc->Linea_Puntos()) {
    for (int i = 1; i < n; ++i) dc->Linea_Por_Puntos(puntos[i - 1].x, puntos[i - 1].y, puntos[i].x, puntos[i].y);
    return;
  }
  QPolygon q(n);
  for (int i = 0; i < n; ++i) q.setPoint(i, puntos[i].x, puntos[i].y);
  dc->Usa_Pluma();
  dc->p.drawPolyline(q);
}

void IDC::Pinta_Polilinea(const TPointIG* puntos, int n, const TColorIG* colores, int ancho) {
  if (!puntos || n < 2) return;
  TDispositivoIG* dc = Get_HDC();
  if (!dc || !dc->Activo()) return;
  int w = ancho;
  // Pen and brush colours are read now because the passes below overwrite the pen. The brush
  // colour paints the inside of double lines.
  TColorIG P = dc->color_pluma, B = dc->color_brocha;
  int estilo = estilo_propio_;
  // Composite styles need room for their inner line, so at widths of 2 or less all but
  // ESTILO_RELLENO_CALLE and ESTILO_VIA are drawn as plain lines.
  if (estilo > 5 && (estilo == ESTILO_RELLENO_CALLE || estilo == ESTILO_VIA || w > 2)) {
    if (estilo == ESTILO_RELLENO_CALLE) {
      // Only the inside of a street, in the brush colour: a width of 10 gives max(5, 6) = 6.
      Set_Pluma(B, std::max(w / 2, w - 4), PS_SOLID);
      Polilinea_Simple(puntos, n);
    } else if (estilo == ESTILO_VIA) {
      Set_Pluma(P, w / 3, PS_SOLID);
      Polilinea_Simple(puntos, n);
      Pinta_Traviesas(estilo, puntos, n, w, P, w / 4);
    } else {
      // The first pass uses the pen as the caller left it and forms the border; the second covers
      // its middle in the brush colour.
      Polilinea_Simple(puntos, n);
      // For a width of 10 the inner line is 7 for ESTILO_DOBLE, 2 for ESTILO_DOBLE_GRUESO and 5
      // for the rest.
      int interior = estilo == ESTILO_DOBLE ? std::max(w / 2, w - 3) : estilo == ESTILO_DOBLE_GRUESO ? w / 4 : w / 2;
      Set_Pluma(B, interior, PS_SOLID);
      Polilinea_Simple(puntos, n);
      if (estilo == ESTILO_DOBLE_ALTERNO)
        Pinta_Traviesas(estilo, puntos, n, w, P, Trunca(w * 0.6666666666666666));
      else if (estilo == ESTILO_DOBLE_VIA)
        Pinta_Traviesas(estilo, puntos, n, w, P, w / 4);
    }
    // Each Set_Pluma above cleared the composite style, so it is put back for the next polyline.
    // The pen's colour and width stay those of the last pass.
    estilo_propio_ = estilo;
    return;
  }
  if (!colores) {
    Polilinea_Simple(puntos, n);
    return;
  }
  Mueve_a(puntos[0]);
  for (int i = 1; i < n; ++i) {
    // A segment that stays on its pixel in the colour of the one before adds
    // nothing to the picture; dense tracks put hundreds of points on a pixel.
    if (i > 1 && puntos[i] == puntos[i - 1] && colores[i] == colores[i - 1]) continue;
    // colores[i] paints the segment that ends at point i, so colores[0] is never read, yet the
    // array must still have n entries.
    Set_Pluma(colores[i], w, PS_SOLID);
    Linea_a(puntos[i]);
  }
}

void IDC::Pinta_PoliPolilinea(const TPointIG* puntos, const int* cuentas, int num_partes) {
  if (!puntos || !cuentas) return;
  int k = 0;
  for (int j = 0; j < num_partes; ++j) {
    if (cuentas[j] <= 0) continue;
    // A null colour list makes the current pen draw at its own width. The 1 only matters to
    // composite styles, which at that width are limited to ESTILO_RELLENO_CALLE and ESTILO_VIA.
    Pinta_Polilinea(puntos + k, cuentas[j], nullptr, 1);
    k += cuentas[j];
  }
}

void IDC::Pinta_Traviesas(int estilo, const TPointIG* puntos, int n, int ancho, TColorIG color, int ancho_traviesa) {
  if (!puntos) return;
  // Ties are never closer together than 20 pixels, nor than the line's own width.
  double m = std::max(20, ancho);
  for (int i = 1; i < n; ++i) {
    vector2D a(puntos[i - 1].x, puntos[i - 1].y);
    vector2D d(puntos[i].x - a.x, puntos[i].y - a.y);
    // Segments this short carry no ties. The count starts afresh on each segment, so a curve made
    // of short pieces gets none.
    if (std::fabs(d.x) <= m && std::fabs(d.y) <= m) continue;
    double L = d.Modulo();
    int pasos = int(L / m);
    if (pasos <= 0) continue;
    // The step is stretched to fit a whole number of times: 110 pixels with a minimum of 20 give 5
    // steps of 22.
    vector2D paso = d / pasos;
    Set_Pluma(color, ancho_traviesa, PS_SOLID);
    if (estilo == ESTILO_VIA || estilo == ESTILO_DOBLE_VIA) {
      // Perpendicular to the segment and as long as the line is wide, on each side: a width of 10
      // gives ties 20 long. The first lies at the segment's start and none at its end.
      vector2D u = vector2D(d.y, -d.x) * (ancho / L);
      for (int j = 0; j < pasos; ++j) {
        vector2D q = a + paso * j;
        vector2D e1 = q + u, e2 = q - u;
        Pinta_Linea(Trunca(e1.x), Trunca(e1.y), Trunca(e2.x), Trunca(e2.y));
      }
    } else if (estilo == ESTILO_DOBLE_ALTERNO) {
      // Draws every other step: with 5 steps, the pieces from 0 to 1 and from 2 to 3.
      for (int j = 1; j <= pasos - 1; j += 2) {
        vector2D q0 = a + paso * (j - 1), q1 = a + paso * j;
        Pinta_Linea(Trunca(q0.x), Trunca(q0.y), Trunca(q1.x), Trunca(q1.y));
      }
    }
  }
}

void IDC::Pinta_Flecha(const TPointIG& desde, const TPointIG& hasta, int largo, bool rellena, bool centrada,
                       int tallo, double apertura) {
  if (!centrada) Pinta_Segmento(desde, hasta);
  double dx = double(hasta.x) - desde.x, dy = double(hasta.y) - desde.y;
  // Two equal points give no direction, so no head is drawn.
  if (dx == 0 && dy == 0) return;
  double a = std::atan2(dy, dx), ca = std::cos(a), sa = std::sin(a);
  TPointIG punta = hasta;
  if (centrada) {
    double L = std::sqrt(dx * dx + dy * dy);
    // Puts the head in the middle: with a length of 100 and a head of 20 the tip moves back 40, so
    // the head lies between 40 and 60 from the start.
    double atras = (L - largo) * 0.5;
    punta = TPointIG(Trunca(hasta.x - atras * ca), Trunca(hasta.y - atras * sa));
    if (tallo > 0) {
      // The stem runs back from the tip, under the head and out by tallo, but no further than
      // atras.
      double s = std::min(double(largo + tallo), atras);
      Pinta_Segmento(punta, TPointIG(Trunca(punta.x - s * ca), Trunca(punta.y - s * sa)));
    }
  }
  // The two barbs go back from the tip at apertura radians to either side of the shaft's
  // direction.
  TPointIG b1(Trunca(punta.x - largo * std::cos(a + apertura)), Trunca(punta.y - largo * std::sin(a + apertura)));
  TPointIG b2(Trunca(punta.x - largo * std::cos(a - apertura)), Trunca(punta.y - largo * std::sin(a - apertura)));
  if (rellena) {
    TPointIG t[3] = {punta, b1, b2};
    Pinta_Poligono(t, 3);
  } else {
    Pinta_Segmento(punta, b1);
    Pinta_Segmento(punta, b2);
  }
}

void IDC::Pinta_Flecha_Doble(const TPointIG& desde, const TPointIG& hasta, int largo, bool rellena) {
  Pinta_Flecha(desde, hasta, largo, rellena, false, 0, 0.25);
  Pinta_Flecha(hasta, desde, largo, rellena, false, 0, 0.25);
}

void IDC::Pinta_Cota(const TPointIG& p1, const TPointIG& p2, int largo_flecha, bool rellena, const char* texto,
                     int separacion, bool lado) {
  vector2D d(double(p2.x) - p1.x, double(p2.y) - p1.y);
  // Normal to the measured segment. From (0,0) to (100,0) with a separation of 10 it becomes
  // (0,-10), above the segment on the screen; lado false puts the dimension below.
  vector2D nv(d.y, -d.x);
  double m = nv.Modulo();
  // Points that practically coincide have no usable normal, and dividing by m would break down.
  if (m <= 0.1) return;
  nv = nv * (separacion / m);
  TPointIG n(Trunca(nv.x), Trunca(nv.y));
  if (!lado) n = TPointIG(-n.x, -n.y);
  TPointIG q1 = p1 + n, q2 = p2 + n;
  Pinta_Flecha_Doble(q1, q2, largo_flecha, rellena);
  Pinta_Segmento(p1, q1);
  Pinta_Segmento(p2, q2);
  // This alignment stays set on the handle after the call, so text written later must choose its
  // own.
  Set_Alineacion_Texto(TA_BOTTOM | TA_CENTER);
  Escribe_Texto(Trunca((double(q1.x) + q2.x) * 0.5), Trunca((double(q1.y) + q2.y) * 0.5), texto);
}

bool IDC::Punto_Visible(const TPointIG& p, int margen) const {
  int w = 0, h = 0;
  Tamanyo(w, h);
  // margen widens the drawing area on all sides; a point exactly on the width or height still
  // counts as visible.
  return p.x + margen >= 0 && p.y + margen >= 0 && p.x - margen <= w && p.y - margen <= h;
}

// Lines in doubles.

void IDC::Linea_a_Doble(const vector2D& v) {
  vector2D a = pos_doble_, b = v;
  // The unclipped end is remembered, before a and b are cut, so the next segment starts from the
  // true point and keeps its direction.
  pos_doble_ = v;
  if (Cabe_En_Pantalla(a) && Cabe_En_Pantalla(b)) {
    Pinta_Linea(Trunca(a.x), Trunca(a.y), Trunca(b.x), Trunca(b.y));
    return;
  }
  // Clipped to the drawing area, widened by the pen so that thick lines keep
  // their ends at the border.
  int w = 0, h = 0;
  Tamanyo(w, h);
  // A pen of 5 widens the area by 7 pixels on each side.
  double m = std::max(1, Ancho_Pluma()) + 2.0;
  TCajaRecorte caja{-m, -m, w + m, h + m};
  if (Recorta_Segmento_Caja(a, b, caja)) Pinta_Linea(Trunca(a.x), Trunca(a.y), Trunca(b.x), Trunca(b.y));
}

void IDC::Pinta_Polilinea_Doble(const vector2D* puntos, int n) {
  if (!puntos || n <= 0) return;
  Mueve_a_Vector(puntos[0]);
  for (int i = 1; i < n; ++i) Linea_a_Doble(puntos[i]);
}

void IDC::Pinta_Segmento_Doble(const vector2D& a, const vector2D& b) {
  // Without the clipping that Linea_a_Doble does, and without moving pos_doble_.
  Pinta_Linea(Trunca(a.x), Trunca(a.y), Trunca(b.x), Trunca(b.y));
}

// Recording and rubber bands.

void IDC::Graba_en_Metafile(TMetafileIG& m) {
  // If the recording could not start, the handle is null and the calls up to Fin_Graba_Metafile
  // draw nothing.
  Guarda_Canvas(m.Get_HDC(), 2, "Error reentering IDC::Graba_en_Metafile");
}

void IDC::Fin_Graba_Metafile(TMetafileIG& m) {
  // The canvas is restored before Cierra destroys the handle that the temporary canvas wraps. m
  // must be the metafile passed to Graba_en_Metafile.
  if (guardado_ == 2) Restaura_Canvas();
  m.Cierra();
}

bool IDC::Reproduce_Metafile(const TMetafileIG& m) {
  DC_O_SALE(false);
  const TMetafileIG::Interno* d = m.Datos();
  // False for a metafile that is empty or still recording.
  if (!d->hay_dibujo) return false;
  dc->p.drawPicture(0, 0, d->dibujo);
  dc->Invalida();
  return true;
}

void IDC::Guarda_Fondo(TMetafileIG& m) {
  TMetafileIG::Interno* d = m.Datos();
  // Any earlier background is dropped first, so an early return leaves nothing that Restaura_Fondo
  // could put back by mistake.
  d->fondo = QImage();
  d->dc_fondo = nullptr;
  TDispositivoIG* dc = Get_HDC();
  // Pixels can only be read back from an image device. Elsewhere nothing is saved, and erasing the
  // band later has no effect.
  if (!dc || !dc->imagen || !d->hay_dibujo) return;
  // The extra 8 pixels a side allow for strokes that reach past the recorded bounds; the
  // intersection keeps the copy within the picture.
  QRect caja = d->dibujo.boundingRect().adjusted(-8, -8, 8, 8).intersected(dc->imagen->rect());
  if (caja.isEmpty()) return;
  d->fondo = dc->imagen->copy(caja);
  d->pos_fondo = caja.topLeft();
  d->dc_fondo = dc;
}

void IDC::Restaura_Fondo(TMetafileIG& m) {
  TMetafileIG::Interno* d = m.Datos();
  TDispositivoIG* dc = Get_HDC();
  // Acts only on the handle the pixels were taken from; with another picture selected it does
  // nothing.
  if (!dc || dc != d->dc_fondo || d->fondo.isNull() || !dc->Activo()) return;
  QPainter& p = dc->p;
  p.save();
  // Clip, opacity and composition are neutralised so that the saved pixels replace what is there
  // exactly; the restore below brings the caller's settings back.
  p.setClipping(false);
  p.setOpacity(1.0);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(d->pos_fondo, d->fondo);
  p.restore();
  dc->Invalida();
}

// Starts recording a rubber band; the drawing calls that follow go to goma_ and not to the
// picture. A band not yet erased is forgotten and stays painted.
void IDC::Inicia_Dibujo_XOR() {
  Descarta_Dibujo_XOR();
  goma_ = TMetafileIG::TMetafileIG_Grabando();
  Graba_en_Metafile(*goma_);
}

void IDC::Fin_Dibujo_XOR() {
  if (!goma_) return;
  Fin_Graba_Metafile(*goma_);
  // Has to come after the recording closes, which gives the bounds, and before the replay, or the
  // saved pixels would already contain the band.
  Guarda_Fondo(*goma_);
  Reproduce_Metafile(*goma_);
}

void IDC::Borra_Dibujo_XOR() {
  if (!goma_) return;
  // If the band is still being recorded, the canvas must leave its handle before goma_ is
  // destroyed further down.
  if (guardado_ == 2 && canvas_ && canvas_->Handle() == goma_->Get_HDC()) Restaura_Canvas();
  Restaura_Fondo(*goma_);
  goma_.reset();
}

// Forgets the band without restoring the pixels under it, for when the picture has been redrawn
// anyway.
void IDC::Descarta_Dibujo_XOR() {
  if (!goma_) return;
  if (guardado_ == 2 && canvas_ && canvas_->Handle() == goma_->Get_HDC()) Restaura_Canvas();
  goma_.reset();
}

// The same cycle on a metafile that the caller keeps, so several bands can be on the picture at
// once.
void IDC::Inicia_Dibujo_XOR_En(TMetafileIG& m) {
  m.Inicia_Grabacion();
  Graba_en_Metafile(m);
}

void IDC::Fin_Dibujo_XOR_En(TMetafileIG& m) {
  Fin_Graba_Metafile(m);
  Guarda_Fondo(m);
  Reproduce_Metafile(m);
}

void IDC::Borra_Dibujo_XOR_En(TMetafileIG& m) {
  if (m.Esta_Vacio()) return;
  // Each saved background includes the bands painted before it, so overlapping bands have to be
  // erased in the reverse order of drawing.
  Restaura_Fondo(m);
  m.Borra();
}

TPointIG* IDC::Buffer_Puntos(int n) {
  // The buffer only grows, and its contents are lost when it does. A pointer from an earlier call
  // is valid until a larger request, and all callers share the one buffer.
  if (n > capacidad_puntos_ || !buffer_puntos_) {
    buffer_puntos_.reset();
    int c = std::max(n, 0) + 10;
    buffer_puntos_ = std::make_unique<TPointIG[]>(size_t(c));
    capacidad_puntos_ = c;
  }
  return buffer_puntos_.get();
}

// ---------------------------------------------------------------------------
// Pictures, blits and blending.

namespace {

bool Modo_Operacion(uint32_t op, QPainter::CompositionMode& modo) {
  switch (op) {
    // SourceOver and not Source: pictures with an alpha channel are blended when copied, which the
    // alpha version of Pinta_Dib_Opciones depends on.
    case SRCCOPY: modo = QPainter::CompositionMode_SourceOver; return true;
    case SRCAND: modo = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: modo = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: modo = QPainter::RasterOp_SourceXorDestination; return true;
    default: return false;
  }
}

// Draws the part `origen` of the picture into `destino` (stretching) with a
// raster operation. A picture drawn onto its own device is copied first.
bool Dibuja_Imagen(TDispositivoIG& dc, const QRect& destino, const QImage& img, const QRect& origen, uint32_t op) {
  QPainter::CompositionMode modo;
  if (!Modo_Operacion(op, modo)) return false;
  if (img.isNull()) return false;
  QPainter& p = dc.p;
  p.save();
  p.setCompositionMode(modo);
  p.setRenderHint(QPainter::SmoothPixmapTransform, dc.modo_stretch == HALFTONE);
  // The same pixel address means the picture is being drawn onto itself, so the part is copied
  // first to keep the reads apart from the writes.
  if (dc.imagen && img.constBits() == dc.imagen->constBits())
    p.drawImage(destino, img.copy(origen));
  else
    p.drawImage(destino, img, origen);
  p.restore();
  dc.Invalida();
  return true;
}

const QImage* Imagen_De(const TImagenIG& im) {
  const TBitmapIG::Interno* d = im.bitmap.Datos();
  return d ? &d->img : nullptr;
}

// Keeps the size as it is, negative included; callers that need ordered corners normalise first.
QRect QRect_De(const TRectIG& r) { return QRect(r.left, r.top, r.Ancho(), r.Alto()); }

// The rows `filas` (from the top of the picture) of a packed bitmap as an
// image; null when the format is not supported. `alfa` keeps a 32-bit
// picture's alpha: 1 as it is, 2 with the colours already multiplied by it.
QImage Imagen_De_Dib(const TDatosDib& dib, int fila0, int fila1, int alfa) {
  int w = dib.ancho, h = dib.Alto();
  if (!dib.bits || w <= 0 || h <= 0 || fila0 >= fila1) return QImage();
  int64_t bpl = dib.Bytes_Fila();
  if (bpl <= 0) return QImage();
  bool abajo_arriba = dib.alto > 0;
  // Memory rows of the requested rows, in memory order.
  int m0 = abajo_arriba ? h - fila1 : fila0;
  // In a bottom-up picture of 100 rows, rows 10 to 30 from the top start at memory row 70. They
  // are read in memory order and flipped at the end.
  int nf = fila1 - fila0;
  // Several formats below wrap this memory without copying it, so the bitmap's bits must stay
  // valid while the returned image is in use.
  const uchar* base = dib.bits + m0 * bpl;
  QImage img;
  QVector<QRgb> tabla;
  auto lee_tabla = [&](int n) {
    tabla.resize(n);
    for (int i = 0; i < n; ++i) {
      // Palette entries that are missing become black, and without a palette the whole table does.
      uint32_t c = (dib.paleta && i < dib.num_colores) ? dib.paleta[i] : 0;
      tabla[i] = 0xFF000000u | (c & 0xFFFFFFu);
    }
  };
  switch (dib.bits_por_pixel) {
    case 1:
      img = QImage(base, w, nf, bpl, QImage::Format_Mono);
      lee_tabla(2);
      img.setColorTable(tabla);
      break;
    case 4: {
      img = QImage(w, nf, QImage::Format_Indexed8);
      if (img.isNull()) return img;
      lee_tabla(16);
      img.setColorTable(tabla);
      for (int y = 0; y < nf; ++y) {
        const uchar* s = base + y * bpl;
        uchar* d = img.scanLine(y);
        // Two pixels a byte, the left one in the high half: 0x3A gives 3 and then 10. They are
        // spread to one byte each because QImage has no 4-bit format.
        for (int x = 0; x < w; ++x) d[x] = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
      }
      break;
    }
    case 8:
      img = QImage(base, w, nf, bpl, QImage::Format_Indexed8);
      lee_tabla(256);
      img.setColorTable(tabla);
      break;
    case 16:
      // Only the 5-6-5 and 5-5-5 layouts are recognised; other masks leave the image null, which
      // the caller treats as an unsupported format.
      if (dib.compresion == 3 && dib.mascaras[0] == 0xF800 && dib.mascaras[1] == 0x07E0 && dib.mascaras[2] == 0x001F)
        img = QImage(base, w, nf, bpl, QImage::Format_RGB16);
      else if (dib.compresion == 0 ||
               (dib.compresion == 3 && dib.mascaras[0] == 0x7C00 && dib.mascaras[1] == 0x03E0 && dib.mascaras[2] == 0x001F))
        img = QImage(base, w, nf, bpl, QImage::Format_RGB555);
      break;
    case 24:
      if (dib.compresion == 0) img = QImage(base, w, nf, bpl, QImage::Format_BGR888);
      break;
    case 32:
      if (dib.compresion == 0 || dib.compresion == 3)
        img = QImage(base, w, nf, bpl,
                     alfa == 2 ? QImage::Format_ARGB32_Premultiplied
                               : (alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32));
      break;
    default:
      break;
  }
  if (img.isNull()) return img;
  if (abajo_arriba) return img.mirrored(false, true);
  return img;
}

}  // namespace

bool IDC::Pinta_Imagen(const TImagenIG& imagen, const TRectIG& r) {
  DC_O_SALE(false);
  const QImage* img = Imagen_De(imagen);
  if (!img) return false;
  // The source rectangle has the size of r, so the picture is drawn unscaled from its top left
  // corner.
  return Dibuja_Imagen(*dc, QRect_De(r), *img, QRect(0, 0, r.Ancho(), r.Alto()), SRCCOPY);
}

bool IDC::Pinta_Imagen_Parcial(const TRectIG& r, const TImagenIG& imagen, const TPointIG& origen) {
  DC_O_SALE(false);
  const QImage* img = Imagen_De(imagen);
  if (!img) return false;
  return Dibuja_Imagen(*dc, QRect_De(r), *img, QRect(origen.x, origen.y, r.Ancho(), r.Alto()), SRCCOPY);
}

bool IDC::Pinta_Imagen_Escalada(const TRectIG& destino, const TRectIG& origen, const TImagenIG& imagen,
                                uint32_t operacion) {
  DC_O_SALE(false);
  const QImage* img = Imagen_De(imagen);
  if (!img) return false;
  return Dibuja_Imagen(*dc, QRect_De(destino), *img, QRect_De(origen), operacion);
}

bool IDC::Captura_Imagen(TImagenIG& imagen, const TRectIG& r) {
  DC_O_SALE(false);
  TRectIG n = r;
  n.Normaliza();
  // Position and bitmap are set before the device is examined, so on a device that is not an image
  // the result is false but imagen already holds a black picture of the right size.
  imagen.posicion = n;
  if (!imagen.Crea_Compatible(dc, n.Ancho(), n.Alto())) return false;
  if (!dc->imagen) return false;
  TDispositivoIG* destino = imagen.Get_HDC();
  QPainter& p = destino->p;
  p.save();
  // Source mode replaces the pixels outright instead of blending them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(0, 0), *dc->imagen, QRect_De(n));
  p.restore();
  destino->Invalida();
  return true;
}

bool IDC::Pinta_Dib(const TRectIG& destino, const TRectIG& origen, const TDatosDib& dib, uint32_t operacion) {
  DC_O_SALE(false);
  if (!dib.franjas.empty()) {
    // Each strip draws the rows it shares with the source rectangle, mapped
    // onto the destination rows by one linear map, so strips meet exactly.
    int alto_origen = origen.bottom - origen.top;
    if (alto_origen == 0) return false;
    double escala = double(destino.bottom - destino.top) / alto_origen;
    // With 100 source rows going to 50 destination rows, strips of rows 0 to 30 and 30 to 100 land
    // on 0 to 15 and 15 to 50, sharing the edge.
    auto fila_destino = [&](int fila) { return destino.top + Trunca(Redondea((fila - origen.top) * escala)); };
    int inicio = 0;
    int f0 = std::min(origen.top, origen.bottom), f1 = std::max(origen.top, origen.bottom);
    for (const TDatosDib& franja : dib.franjas) {
      int h = franja.Alto();
      int a = std::max(inicio, f0), b = std::min(inicio + h, f1);
      if (a < b) {
        // Source rows are counted from the top of the strip, hence the subtraction of inicio.
        TRectIG o(origen.left, a - inicio, origen.right, b - inicio);
        TRectIG d(destino.left, fila_destino(a), destino.right, fila_destino(b));
        // The first strip that fails ends the drawing; those before it stay painted.
        if (!Pinta_Dib(d, o, franja, operacion)) return false;
      }
      inicio += h;
    }
    return true;
  }
  if (!dib.bits || dib.ancho <= 0 || dib.alto == 0) return false;
  // The part of the source inside the picture, with the destination cut to
  // match (a source reaching past the picture's edge draws what there is).
  bool ok = false;
  TRectIG o(std::max(origen.left, 0), std::max(origen.top, 0), std::min(origen.right, dib.ancho),
            std::min(origen.bottom, dib.Alto()));
  if (origen.Ancho() > 0 && origen.Alto() > 0 && o.Ancho() > 0 && o.Alto() > 0) {
    // The scale comes from the full rectangles, not the cut ones: a source 200 wide over a picture
    // 100 wide, drawn 400 wide, keeps a factor of 2 and fills the left 200 pixels.
    double ex = double(destino.Ancho()) / origen.Ancho(), ey = double(destino.Alto()) / origen.Alto();
    auto x = [&](int v) { return destino.left + Trunca(Redondea((v - origen.left) * ex)); };
    auto y = [&](int v) { return destino.top + Trunca(Redondea((v - origen.top) * ey)); };
    TRectIG d(x(o.left), y(o.top), x(o.right), y(o.bottom));
    // Only the needed rows are turned into an image, so its top row is already o.top and the
    // source rectangle below starts at 0.
    QImage img = Imagen_De_Dib(dib, o.top, o.bottom, false);
    if (!img.isNull()) ok = Dibuja_Imagen(*dc, QRect_De(d), img, QRect(o.left, 0, o.Ancho(), o.Alto()), operacion);
  }
  if (ok) return true;
  // A blit that fails is tried in two halves; a sliver is marked in magenta.
  TRectIG ctx = Get_Rect();
  ctx.Agranda(-1, -1);
  // A destination outside the drawing area is given up here, which spares the halving for
  // something that would not be seen.
  if (!destino.Interseca(ctx)) return false;
  // Each retry halves both widths, so this limit is what ends the recursion.
  if (destino.Ancho() < 10 || origen.Ancho() < 10) {
    Set_Brocha(TColorIG::Magenta());
    Pinta_Rectangulo(destino);
    return false;
  }
  TRectIG di, dd, oi, od;
  destino.Divide_Horizontal(di, dd, 0.5);
  origen.Divide_Horizontal(oi, od, 0.5);
  bool a = Pinta_Dib(di, oi, dib, operacion);
  // Both halves are drawn even if the first one fails, so whatever can be shown is shown.
  bool b = Pinta_Dib(dd, od, dib, operacion);
  return a && b;
}

bool IDC::Pinta_Dib_Opciones(const TRectIG& destino, const TRectIG& origen, const TDatosDib& dib,
                             const TOpcionesDib* opciones) {
  // No options, or flags of 0, is a plain copy. Flags of 1 asks for alpha, and any other value is
  // refused.
  if (!opciones || opciones->flags == 0) return Pinta_Dib(destino, origen, dib, SRCCOPY);
  if (opciones->flags != 1) return false;
  if (dib.bits_por_pixel < 32) return Pinta_Dib(destino, origen, dib, SRCCOPY);
  // A picture with alpha over the background colour.
  DC_O_SALE(false);
  TRectIG o = origen;
  // Unlike the plain copy, a source reaching outside the picture is refused here, not cut.
  if (!(o.Ancho() > 0 && o.Alto() > 0 && o.left >= 0 && o.top >= 0 && o.right <= dib.ancho && o.bottom <= dib.Alto()))
    return false;
  QImage img = Imagen_De_Dib(dib, o.top, o.bottom, true);
  if (img.isNull()) return false;
  QImage mezcla(img.width(), img.height(), QImage::Format_RGB32);
  if (mezcla.isNull()) return false;
  // The blend goes onto an opaque canvas of the given colour, so what the device held under the
  // destination plays no part.
  mezcla.fill(QColor_De(opciones->fondo));
  {
    // The inner block ends this painter before mezcla is drawn.
    QPainter q(&mezcla);
    q.drawImage(0, 0, img);
  }
  return Dibuja_Imagen(*dc, QRect_De(destino), mezcla, QRect(o.left, 0, o.Ancho(), o.Alto()), SRCCOPY);
}

bool IDC::Pinta_Dib(const TRectIG& destino, const TRectIG& origen, const TDibIG& dib, uint32_t operacion) {
  return Pinta_Dib(destino, origen, dib.Datos_Dib(), operacion);
}

bool IDC::Pinta_Dib_Opciones(const TRectIG& destino, const TRectIG& origen, TDibIG& dib,
                             const TOpcionesDib* opciones) {
  if (!opciones || opciones->flags == 0) return Pinta_Dib(destino, origen, dib, SRCCOPY);
  if (opciones->flags != 1) return false;
  if (dib.Bits_Por_Pixel() < 32) return Pinta_Dib(destino, origen, dib, SRCCOPY);
  // Over what the context holds, by the alpha byte, through the copy blended
  // over black that the image keeps.
  DC_O_SALE(false);
  // The returned image still belongs to dib, and the description below points at its pixels, so
  // dib must not change until the drawing is done.
  const TDibIG* mezcla = dib.Copia_Mezclada();
  if (!mezcla) return false;
  TDatosDib d = mezcla->Datos_Dib();
  TRectIG o = origen;
  if (!(o.Ancho() > 0 && o.Alto() > 0 && o.left >= 0 && o.top >= 0 && o.right <= d.ancho && o.bottom <= d.Alto()))
    return false;
  // Mode 2 declares the colours already multiplied by alpha; reading them as plain ARGB would
  // apply the alpha twice and darken the edges.
  QImage img = Imagen_De_Dib(d, o.top, o.bottom, 2);
  if (img.isNull()) return false;
  return Dibuja_Imagen(*dc, QRect_De(destino), img, QRect(o.left, 0, o.Ancho(), o.Alto()), SRCCOPY);
}

bool IDC::Pinta_Dib_Mascara(const TRectIG& destino, const TRectIG& origen, const TDatosDib& imagen,
                            const TDatosDib& mascara) {
  // The mask goes first: white keeps the background (0x5A and 0xFF is 0x5A) and black clears it to
  // 0. The image is then or-ed in, so it has to be black wherever the mask is white.
  if (!Pinta_Dib(destino, origen, mascara, SRCAND)) return false;
  return Pinta_Dib(destino, origen, imagen, SRCPAINT);
}

bool IDC::Mezcla_Alfa(const TRectIG& destino, const IDC& origen, const TRectIG& rect_origen, double opacidad) {
  DC_O_SALE(false);
  TDispositivoIG* fuente = origen.Get_HDC();
  if (!fuente || !fuente->imagen) return false;
  const QImage& src = *fuente->imagen;
  QRect o = QRect_De(rect_origen);
  if (o.width() <= 0 || o.height() <= 0 || destino.Ancho() <= 0 || destino.Alto() <= 0) return false;
  // The source must lie wholly inside its picture; it is not cut to fit.
  if (!src.rect().contains(o)) return false;
  // A negative opacity selects blending by each pixel's own alpha: the same bytes are read as
  // premultiplied ARGB. Either way copy takes the pixels out first, so source and destination may
  // be the same picture.
  QImage img = opacidad >= 0 ? src.copy(o)
                             : QImage(src.constBits(), src.width(), src.height(), src.bytesPerLine(),
                                      QImage::Format_ARGB32_Premultiplied)
                                   .copy(o);
  QPainter& p = dc->p;
  p.save();
  if (opacidad >= 0) {
    // Opacity is brought to one of 256 levels, and values above 1 are held at 255.
    int alfa = std::clamp(Trunca(opacidad * 255), 0, 255);
    p.setOpacity(alfa / 255.0);
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform, dc->modo_stretch == HALFTONE);
  p.drawImage(QRect_De(destino), img);
  p.restore();
  dc->Invalida();
  return true;
}

bool IDC::Pinta_Degradado(const TVerticeDegradado* v, int n, const uint32_t* mallas, int m, int modo) {
  DC_O_SALE(false);
  if (!v || !mallas || n <= 0 || m < 0) return false;
  auto color = [](const TVerticeDegradado& x) { return QColor(x.rojo >> 8, x.verde >> 8, x.azul >> 8); };
  QPainter& p = dc->p;
  if (modo == GRADIENT_FILL_RECT_H || modo == GRADIENT_FILL_RECT_V) {
    for (int i = 0; i < m; ++i) {
      // Rectangles take two indices each from mallas and triangles three, so its required length
      // depends on modo.
      uint32_t a = mallas[2 * i], b = mallas[2 * i + 1];
      if (a >= uint32_t(n) || b >= uint32_t(n)) return false;
      // The second vertex lies just outside the rectangle, hence the - 1, while the gradient
      // itself runs the full distance between the vertices.
      QRect r = QRect(QPoint(v[a].x, v[a].y), QPoint(v[b].x - 1, v[b].y - 1)).normalized();
      QLinearGradient g = modo == GRADIENT_FILL_RECT_H ? QLinearGradient(v[a].x, 0, v[b].x, 0)
                                                       : QLinearGradient(0, v[a].y, 0, v[b].y);
      g.setColorAt(0, color(v[a]));
      g.setColorAt(1, color(v[b]));
      p.fillRect(r, g);
    }
    return true;
  }
  if (modo != GRADIENT_FILL_TRIANGLE) return false;
  QRect zona = dc->dispositivo ? QRect(0, 0, dc->dispositivo->width(), dc->dispositivo->height()) : QRect();
  // Raw writes are possible only without blending or transform. A clip of at most one rectangle is
  // allowed, because it can be folded into zona; a more complex one needs the painter.
  if (dc->pixeles && p.opacity() == 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      p.transform().isIdentity() && (!p.hasClipping() || p.clipRegion().rectCount() <= 1)) {
    if (p.hasClipping()) zona = zona.intersected(p.clipRegion().boundingRect());
    return Degradado_Directo(v, n, mallas, m, zona, dc->pixeles, dc->bytes_fila);
  }
  // The general path draws each triangle into a small image and hands that to the painter, which
  // applies clip, transform and opacity. An invalid index found here stops after the earlier
  // triangles are painted.
  for (int i = 0; i < m; ++i) {
    const uint32_t* t = mallas + 3 * i;
    if (t[0] >= uint32_t(n) || t[1] >= uint32_t(n) || t[2] >= uint32_t(n)) return false;
    const TVerticeDegradado &A = v[t[0]], &B = v[t[1]], &C = v[t[2]];
    double area = double(B.x - A.x) * (C.y - A.y) - double(C.x - A.x) * (B.y - A.y);
    if (area == 0) continue;
    QRect caja = QRect(QPoint(std::min({A.x, B.x, C.x}), std::min({A.y, B.y, C.y})),
                       QPoint(std::max({A.x, B.x, C.x}), std::max({A.y, B.y, C.y})));
    if (!zona.isEmpty()) caja = caja.intersected(zona);
    if (caja.isEmpty()) continue;
    // Colours interpolated across the triangle at the pixel centres.
    QImage img(caja.size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return false;
    // Starts fully transparent, so the pixels of the box that lie outside the triangle leave the
    // background as it was.
    img.fill(0);
    for (int y = 0; y < caja.height(); ++y) {
      QRgb* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
      double py = caja.top() + y + 0.5;
      for (int x = 0; x < caja.width(); ++x) {
        double px = caja.left() + x + 0.5;
        double wa = (double(B.x - px) * (C.y - py) - double(C.x - px) * (B.y - py)) / area;
        double wb = (double(C.x - px) * (A.y - py) - double(A.x - px) * (C.y - py)) / area;
        double wc = 1.0 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        auto mezcla = [&](uint16_t a, uint16_t b, uint16_t c) {
          return std::clamp(int((wa * a + wb * b + wc * c) / 256.0), 0, 255);
        };
        fila[x] = qRgb(mezcla(A.rojo, B.rojo, C.rojo), mezcla(A.verde, B.verde, C.verde),
                       mezcla(A.azul, B.azul, C.azul));
      }
    }
    p.drawImage(caja.topLeft(), img);
  }
  return true;
}

double IDC::Pixeles_por_Milimetro() const {
  TDispositivoIG* dc = Get_HDC();
  int dpi = 96;
  if (dc && dc->dispositivo) dpi = (dc->dispositivo->logicalDpiX() + dc->dispositivo->logicalDpiY()) / 2;
  // The factor is inches per millimetre, 1 / 25.4: 96 dpi give about 3.78 pixels. The resolution
  // is the average of both directions, and 96 without a device.
  return dpi * 0.03937007874015748;
}

void IDC::Pinta_Poligono_Transparente(const TPointIG* puntos, int n, double opacidad) {
  Pinta_PoliPoligono_Transparente(puntos, &n, 1, opacidad);
}

void IDC::Pinta_PoliPoligono_Transparente(const TPointIG* puntos, const int* cuentas, int num_poligonos,
                                          double opacidad) {
  DC_O_SALE();
  if (!puntos || !cuentas) return;
  int w = 0, h = 0;
  Tamanyo(w, h);
  // The box reaches one pixel past the drawing area, so edges created by the clipping fall outside
  // the view.
  TCajaRecorte caja{-1.0, -1.0, w + 1.0, h + 1.0};
  QPainterPath camino;
  // All polygons form one path drawn once under the winding rule, so where polygons of the same
  // direction overlap the colour is blended a single time and not darkened.
  camino.setFillRule(Qt::WindingFill);
  std::vector<vector2D> v;
  int k = 0;
  for (int j = 0; j < num_poligonos; ++j) {
    int n = cuentas[j];
    if (n <= 0) continue;
    v.resize(size_t(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = vector2D(puntos[k + i].x, puntos[k + i].y);
    // Moves on before the clipped result is examined, so a polygon that falls outside still uses
    // up its points.
    k += n;
    std::vector<vector2D> r = Recorta_Poligono_Caja(v.data(), n, caja);
    if (r.size() < 3) continue;
    QPolygonF q;
    for (const vector2D& p : r) q << QPointF(p.x, p.y);
    q << q.first();
    camino.addPolygon(q);
  }
  if (camino.isEmpty()) return;
  int alfa = std::clamp(Trunca(opacidad * 255), 0, 255);
  QPainter& p = dc->p;
  p.save();
  // No outline: half-transparent strokes along the border would show as a darker rim.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor_De(dc->color_brocha));
  p.setOpacity(alfa / 255.0);
  p.drawPath(camino);
  p.restore();
  dc->Invalida();
}

bool IDC::Inicia_Doble_Buffer(const TRectIG& r) {
  if (!doble_buffer_) doble_buffer_ = std::make_unique<TImagenIG>();
  TRectIG n = r;
  n.Normaliza();
  // On failure the canvas is not redirected and drawing continues on the original. A buffer of the
  // same size is reused with its old contents.
  if (!doble_buffer_->Asegura_Tamanyo(n.Ancho(), n.Alto())) {
    doble_buffer_.reset();
    return false;
  }
  doble_buffer_->posicion = n;
  // Throws if a redirection is already active. Drawing uses the buffer's own coordinates from (0,
  // 0); posicion records where the picture belongs.
  BeginPaint(doble_buffer_->Get_HDC());
  return true;
}

bool IDC::Vuelca_Doble_Buffer(TImagenIG* destino) {
  if (!doble_buffer_) return false;
  // The canvas has to leave the buffer's handle before the bitmap is exchanged or freed.
  EndPaint();
  bool ok = false;
  if (destino) {
    // The pixels change hands without being copied, and destino's former bitmap is freed with the
    // buffer. Nothing is painted on the device; without a destino the drawing is thrown away.
    destino->bitmap.Intercambia(doble_buffer_->bitmap);
    destino->posicion = doble_buffer_->posicion;
    ok = destino->Tiene_Bitmap();
  }
  doble_buffer_.reset();
  return ok;
}

void IDC::Pinta_Region(const TRegionIG& region) {
  DC_O_SALE();
  dc->Usa_Brocha();
  // Fills without an outline, whatever pen is set, because fillPath ignores it.
  dc->p.fillPath(region.Datos()->r, dc->p.brush());
}

void IDC::Set_Region_Recorte(const TRegionIG& region) {
  DC_O_SALE();
  // Replaces any earlier clip instead of narrowing it, and while it is active one-pixel lines
  // leave the direct path.
  dc->p.setClipPath(region.Datos()->r);
}

void IDC::Quita_Region_Recorte() {
  DC_O_SALE();
  dc->p.setClipping(false);
}

// ---------------------------------------------------------------------------

void Lista_Estilos_Relleno(Vector<DString>& lista) {
  // Begins with bsSolid and ends with bsDiagCross, the two bounds that Set_Brocha_Estilo accepts.
  static const char* const kNombres[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                         "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
  lista.Vacia();
  for (const char* n : kNombres) lista.Inserta(DString(n));
}

void Lista_Estilos_Linea(Vector<DString>& lista) {
  // The order carries meaning: the first six names sit at the Windows pen values, PS_SOLID 0 to
  // PS_NULL 5, and the next ones start at 6, where Set_Pluma begins to treat a style as composite.
  static const char* const kNombres[] = {"SOLID", "DASH",   "DOT",        "DASHDOT",          "DASHDOTDOT", "NULL",
                                         "DOUBLE", "DOUBLE FAT", "DOUBLE ALTERNATE", "RAIL", "DOUBLE RAIL"};
  lista.Vacia();
  for (const char* n : kNombres) lista.Inserta(DString(n));
}
