// The icon list box: items and placeholder rows stay in step, and the rows
// drawn offscreen show the selection colour and the text where it belongs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>

#include "Objetos_idc.h"
#include "Unit_frame_lisbox_iconos.h"

namespace {

// A list of solid red 16 x 16 squares.
class TImagenesRojas : public TImageListIconos {
 public:
  int Ancho_Imagen() const override { return 16; }
  int Num_Imagenes() const override { return 4; }
  // Pen and brush are both red, so outline and filling look the same. The rectangle's right and
  // bottom edges are exclusive: painted at (1, 1), the square covers pixels 1 to 16 both ways,
  // which is why the drawing test finds red at 16 and none at 17.
  bool Pinta_Imagen(IDC& dc, int i, int x, int y) override {
    if (i < 0 || i >= 4) return false;
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Pinta_Rectangulo(TRectIG(x, y, x + 16, y + 16));
    return true;
  }
};

// Reads the texts from the control's own items, not from the QListWidget, whose rows carry only a
// placeholder text. Comparing the whole vector checks order and count at once.
std::vector<std::string> Textos(const TListBoxIconos& l) {
  std::vector<std::string> r;
  for (int i = 0; i < l.Num_Items(); ++i) r.push_back(l.Texto(i).Texto());
  return r;
}

TEST(ListBoxIconos, ItemsAndPlaceholdersStayInStep) {
  QListWidget lista;
  TListBoxIconos l(&lista, nullptr);
  // Index -1 appends. The call after the loop passes 2, which inserts in front of the item then at
  // 2: a b c becomes a b x c.
  for (const char* t : {"a", "b", "c", "d", "e"}) l.Anyade(-1, t, -1, 0);
  l.Anyade(2, "x", 3, 77);
  EXPECT_EQ(Textos(l), (std::vector<std::string>{"a", "b", "x", "c", "d", "e"}));
  ASSERT_EQ(lista.count(), 6);
  for (int i = 0; i < lista.count(); ++i) EXPECT_EQ(lista.item(i)->text(), "---");
  const TItemListBoxIconos* x = l.Item(2);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Indice_Imagen, 3);
  EXPECT_EQ(x->Valor, 77);
  EXPECT_EQ(x->Flag, 0);
  EXPECT_FALSE(x->Bitmap);

  l.Borra(0);
  EXPECT_EQ(Textos(l), (std::vector<std::string>{"b", "x", "c", "d", "e"}));
  EXPECT_EQ(lista.count(), 5);
  l.Borra(9);  // no item there
  EXPECT_EQ(lista.count(), 5);

  l.Intercambia(1, 1);
  EXPECT_EQ(Textos(l), (std::vector<std::string>{"b", "x", "c", "d", "e"}));
  // Swaps the two ends of b x c d e, giving e x c d b; the three in the middle keep their places.
  l.Intercambia(0, 4);
  EXPECT_EQ(Textos(l), (std::vector<std::string>{"e", "x", "c", "d", "b"}));
  // With five items the valid indexes are 0 to 4. One past either end answers an empty string, not
  // null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(l.Texto(5).Texto(), "");
  EXPECT_STREQ(l.Texto(-1).Texto(), "");

  l.Vacia();
  EXPECT_EQ(l.Num_Items(), 0);
  EXPECT_EQ(lista.count(), 0);
}

TEST(ListBoxIconos, ColoursFromControlsOnly) {
  TListBoxIconos sin;
  EXPECT_EQ(sin.Color_Fondo.valor, 0u);
  EXPECT_EQ(sin.Color_Texto.valor, 0u);
  sin.Anyade(-1, "a", -1, 0);  // without a list box only the item
  EXPECT_EQ(sin.Num_Items(), 1);
  QListWidget lista;
  // The colours are 0 until a list box is attached; attaching one, even after items were added, is
  // what sets them.
  sin.Asigna_Controles(&lista, nullptr);
  EXPECT_EQ(sin.Color_Fondo.valor, TColorIG::Blanco().valor);
  EXPECT_EQ(sin.Color_Texto.valor, TColorIG::Negro().valor);
}

TEST(ListBoxIconos, SwapRepaintsEvenWithItself) {
  QListWidget lista;
  lista.resize(200, 100);
  TListBoxIconos l(&lista, nullptr);
  l.Anyade(-1, "a", -1, 0);
  lista.show();
  QApplication::processEvents();
  int pintadas = 0;
  struct Filtro : QObject {
    int* n;
    explicit Filtro(int* n) : n(n) {}
    bool eventFilter(QObject*, QEvent* e) override {
      // Returning false below lets the paint event go on to the viewport, so the filter counts
      // without changing what is drawn.
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } filtro(&pintadas);
  // Installed on the viewport, because a scroll area paints there, and after the first
  // processEvents, so that the paints from showing the list are not counted.
  lista.viewport()->installEventFilter(&filtro);
  l.Intercambia(0, 0);
  // Repaint requests are queued, so the count can rise only once the events are processed.
  QApplication::processEvents();
  EXPECT_GT(pintadas, 0);
  lista.viewport()->removeEventFilter(&filtro);
}

// The first column from x0 on where the row's pixels differ from the background.
int Primera_Columna(const QImage& img, int x0, int y0, int y1, QRgb fondo, QRgb excepto = 0x1) {
  // Columns are the outer loop, so the first hit is the leftmost differing column whatever its
  // height. The row y1 itself is not examined.
  for (int x = x0; x < img.width(); ++x)
    for (int y = y0; y < y1; ++y) {
      // Forcing the alpha byte to FF on all sides leaves just the colour to compare. The default
      // `excepto` of 0x1 then stands for an almost black blue, so in practice it excludes nothing.
      const QRgb c = img.pixel(x, y) | 0xFF000000u;
      if (c != (fondo | 0xFF000000u) && c != (excepto | 0xFF000000u)) return x;
    }
  return -1;
}

TEST(ListBoxIconos, DrawsSelectionImageAndTextOffsets) {
  TImagenesRojas imagenes;
  QListWidget lista;
  lista.resize(260, 120);
  TListBoxIconos l(&lista, &imagenes);
  l.Anyade(-1, "Wm", 0, 1);   // image, then text at 16 + 3
  l.Anyade(-1, "Wm", -1, 2);  // neither image nor bitmap: text at 35
  lista.show();
  lista.setCurrentRow(0);
  QApplication::processEvents();
  // The RGB32 format gives opaque pixels, which compare directly with qRgb values.
  const QImage img = lista.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect r0 = lista.visualItemRect(lista.item(0));
  const QRect r1 = lista.visualItemRect(lista.item(1));
  const int dpr = int(img.width() / lista.viewport()->width());
  // The row rectangles are in logical pixels and are used below as image coordinates, which holds
  // only at a ratio of 1.
  ASSERT_EQ(dpr, 1);
  // The selected row: blue background, the red image at (1, 1).
  EXPECT_EQ(img.pixel(r0.right() - 3, r0.center().y()), qRgb(0, 3, 238));
  EXPECT_EQ(img.pixel(r0.left() + 1, r0.top() + 1), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(r0.left() + 16, r0.top() + 16), qRgb(255, 0, 0));
  EXPECT_NE(img.pixel(r0.left() + 17, r0.top() + 8), qRgb(255, 0, 0));
  // The scan starts just right of the image and skips red as well as the background. Text placed
  // at 19 may show its first pixel a little later, hence the range 19 to 21.
  const int texto0 = Primera_Columna(img, r0.left() + 17, r0.top(), r0.bottom(), qRgb(0, 3, 238), qRgb(255, 0, 0));
  EXPECT_GE(texto0, r0.left() + 19);
  EXPECT_LE(texto0, r0.left() + 21);
  // Its text is white.
  bool blanco = false;
  // Smoothed glyph edges mix white with blue, so one pure white pixel within the first 12 columns
  // of text is enough.
  for (int x = texto0; x < texto0 + 12; ++x)
    for (int y = r0.top(); y <= r0.bottom(); ++y) blanco |= img.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_TRUE(blanco);
  // The other row: white background, black text from 35 px.
  EXPECT_EQ(img.pixel(r1.right() - 3, r1.center().y()), qRgb(255, 255, 255));
  const int texto1 = Primera_Columna(img, r1.left(), r1.top(), r1.bottom(), qRgb(255, 255, 255));
  EXPECT_GE(texto1, r1.left() + 35);
  EXPECT_LE(texto1, r1.left() + 37);
}

}  // namespace
