// The direct context over a painter that is already painting (a widget's
// paint event, a style drawing an item): what it draws equals what the same
// calls draw on a picture's own context, the painter comes back as it was,
// and the painter's own coordinates and font are the context's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <utility>

#include "Idc_canvas.h"
#include "Objetos_idc.h"

namespace {

using Dibujo_Canvas = std::function<void(IDC&)>;

// Figures of every kind an owner-drawn item uses: filled boxes with and
// without outline, lines both ways, a polygon, a circle, text in a rectangle
// and at a point, a picture with alpha over a colour.
void Dibuja_Muestra_Canvas(IDC& dc) {
  dc.Set_Fuente("DejaVu Sans", -13, FW_BOLD);
  dc.Set_Brocha(TColorIG::TColorIG_RGB(0, 0, 255));
  dc.Set_Pluma(TColorIG::TColorIG_RGB(0, 0, 255), 1);
  dc.Pinta_Rectangulo(TRectIG(2, 3, 60, 20));
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(TColorIG::TColorIG_RGB(0, 255, 255));
  dc.Pinta_Rectangulo(TRectIG(70, 3, 90, 20));
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Pinta_Linea(5, 30, 110, 30);
  dc.Pinta_Linea(5, 35, 60, 70);
  dc.Pinta_Linea(100, 75, 100, 32);
  dc.Set_Pluma(TColorIG::Verde(), 3);
  dc.Pinta_Linea(10, 76, 90, 60);
  const TPointIG triangulo[] = {{117, 50}, {110, 43}, {110, 57}};
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Pinta_Poligono(triangulo, 3);
  dc.Set_Brocha(TColorIG::TColorIG_RGB(200, 100, 0));
  dc.Pinta_Circulo(TPointIG(40, 50), 8);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(TColorIG::Blanco());
  TRectIG caja(20, 4, 118, 24);
  dc.Escribe_Texto_Rect("&Night", caja, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Fondo(TColorIG::TColorIG_RGB(40, 40, 40));
  dc.Set_Color_Texto(TColorIG::TColorIG_RGB(255, 255, 0));
  dc.Escribe_Texto(8, 80, "Ctrl+N");
  uint32_t pixeles[4 * 4];
  for (int i = 0; i < 16; ++i) pixeles[i] = (i % 2 ? 0xFFFF0000u : 0x00000000u);
  TDatosDib dib;
  dib.ancho = 4;
  dib.alto = -4;
  dib.bits_por_pixel = 32;
  dib.bits = reinterpret_cast<const uint8_t*>(pixeles);
  TOpcionesDib opciones;
  opciones.flags = 1;
  opciones.fondo = TColorIG::TColorIG_RGB(0, 0, 255);
  dc.Pinta_Dib_Opciones(TRectIG(3, 85, 7, 89), TRectIG(0, 0, 4, 4), dib, &opciones);
}

constexpr int kAncho_Canvas = 120, kAlto_Canvas = 96;

// The same calls on a picture's own context.
QImage Por_Contexto_Propio(const Dibujo_Canvas& dibuja) {
  QImage im(kAncho_Canvas, kAlto_Canvas, QImage::Format_RGB32);
  im.fill(Qt::black);
  HDCIG h = Crea_HDC_Externo(&im);
  EXPECT_TRUE(h);
  {
    TCanvasIG canvas(h);
    IDCdir dc(kAncho_Canvas, kAlto_Canvas);
    dc.Set_Canvas(&canvas);
    dibuja(dc);
  }
  Libera_HDC(h);
  return im;
}

// Through the context over a painter that was painting already.
QImage Por_Pintor(const Dibujo_Canvas& dibuja) {
  QImage im(kAncho_Canvas, kAlto_Canvas, QImage::Format_RGB32);
  im.fill(Qt::black);
  QPainter p(&im);
  {
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    dibuja(dc);
  }
  p.end();
  return im;
}

int Pixeles_Distintos(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

TEST(IDCdirCanvas, PainterOfAPictureDrawsWhatThePicturesContextDraws) {
  const QImage propio = Por_Contexto_Propio(Dibuja_Muestra_Canvas);
  const QImage pintor = Por_Pintor(Dibuja_Muestra_Canvas);
  EXPECT_EQ(Pixeles_Distintos(propio, pintor), 0);
  // Something was drawn, in the colours asked.
  EXPECT_EQ(pintor.pixelColor(30, 10), QColor(0, 0, 255));
  EXPECT_EQ(pintor.pixelColor(80, 10), QColor(0, 255, 255));
  EXPECT_EQ(pintor.pixelColor(50, 30), QColor(255, 0, 0));
  EXPECT_EQ(pintor.pixelColor(40, 50), QColor(200, 100, 0));
  EXPECT_EQ(pintor.pixelColor(114, 50), QColor(Qt::white));
  // Alpha 0 shows the colour under it, opaque pixels their own.
  EXPECT_EQ(pintor.pixelColor(3, 85), QColor(0, 0, 255));
  EXPECT_EQ(pintor.pixelColor(4, 85), QColor(255, 0, 0));
}

// A widget that draws the sample in its paint event through its own painter.
class TWidgetCanvas : public QWidget {
 public:
  explicit TWidgetCanvas(Dibujo_Canvas d) : dibuja_(std::move(d)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kAncho_Canvas, kAlto_Canvas);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    dibuja_(dc);
  }

 private:
  Dibujo_Canvas dibuja_;
};

TEST(IDCdirCanvas, WidgetsPaintEventDrawsWhatThePicturesContextDraws) {
  TWidgetCanvas w(Dibuja_Muestra_Canvas);
  const QImage grabada = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage propio = Por_Contexto_Propio(Dibuja_Muestra_Canvas);
  EXPECT_EQ(Pixeles_Distintos(propio, grabada), 0);
}

TEST(IDCdirCanvas, PainterComesBackAsItWas) {
  QImage im(40, 40, QImage::Format_RGB32);
  QPainter p(&im);
  const QPen pluma(QColor(1, 2, 3), 4, Qt::DashLine);
  const QBrush brocha(QColor(9, 8, 7), Qt::CrossPattern);
  QFont fuente("DejaVu Serif");
  fuente.setPixelSize(21);
  fuente.setItalic(true);
  p.setPen(pluma);
  p.setBrush(brocha);
  p.setFont(fuente);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBackgroundMode(Qt::OpaqueMode);
  p.translate(5, 6);
  {
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    // The painter's font is the first font, its size in pixels.
    const TLogFontIG f = dc.Fuente_Log();
    EXPECT_STREQ(f.nombre, "DejaVu Serif");
    EXPECT_EQ(f.alto, -21);
    EXPECT_EQ(f.cursiva, 1);
    dc.Set_Pluma(TColorIG::Rojo(), 7);
    dc.Set_Brocha(TColorIG::Verde());
    dc.Set_Fuente("Arial", -9, FW_BOLD);
    dc.Set_ROP2(R2_NOTXORPEN);
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Pinta_Rectangulo(TRectIG(0, 0, 10, 10));
    dc.Escribe_Texto(0, 0, "x");
  }
  EXPECT_TRUE(p.isActive());
  EXPECT_EQ(p.pen(), pluma);
  EXPECT_EQ(p.brush(), brocha);
  EXPECT_EQ(p.font(), fuente);
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
  EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
  EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_SourceOver);
  EXPECT_EQ(p.transform(), QTransform::fromTranslate(5, 6));
}

TEST(IDCdirCanvas, DrawsInThePaintersCoordinatesInAFrameOf100) {
  QImage im(60, 40, QImage::Format_RGB32);
  im.fill(Qt::black);
  QPainter p(&im);
  // A list row's painter moved to the row, as views paint their items.
  p.translate(20, 10);
  p.setClipRect(0, 0, 30, 20);
  {
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    int w = 0, h = 0;
    dc.Tamanyo(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(dc.Ancho, 100.0);
    EXPECT_EQ(dc.Alto, 100.0);
    EXPECT_EQ(dc.Escala(), 1.0);
    EXPECT_EQ(dc.Get_HDC(), canvas.Handle());
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Pinta_Linea(0, 0, 50, 0);  // the clip ends it at 30
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Rectangulo(TRectIG(2, 2, 6, 6));
    // A line reaching far beyond the device is walked only where it shows.
    p.setClipping(false);
    dc.Set_Pluma(TColorIG::Verde(), 1);
    dc.Pinta_Linea(-2000000000, 25, 2000000000, 25);
  }
  p.end();
  EXPECT_EQ(im.pixelColor(0, 35), QColor(Qt::green));
  EXPECT_EQ(im.pixelColor(59, 35), QColor(Qt::green));
  EXPECT_EQ(im.pixelColor(20, 10), QColor(Qt::white));
  EXPECT_EQ(im.pixelColor(49, 10), QColor(Qt::white));
  EXPECT_EQ(im.pixelColor(50, 10), QColor(Qt::black));
  EXPECT_EQ(im.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(im.pixelColor(22, 12), QColor(Qt::red));
  EXPECT_EQ(im.pixelColor(25, 15), QColor(Qt::red));
  EXPECT_EQ(im.pixelColor(26, 16), QColor(Qt::black));
}

TEST(IDCdirCanvas, PainterNotPaintingGivesNoHandleAndDrawsNothing) {
  QPainter p;
  TCanvasPintor canvas(&p);
  EXPECT_EQ(canvas.Handle(), nullptr);
  IDCdir_Canvas dc(&canvas);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Pinta_Linea(0, 0, 10, 10);
  EXPECT_EQ(Crea_HDC_Pintor(nullptr), nullptr);
}

}  // namespace
