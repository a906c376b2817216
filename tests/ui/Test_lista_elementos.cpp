// The element table: the heading sort (selection sort, first extreme wins,
// text or number by the field's kind), the heading clicks, the triangle,
// row and column moves, the stop at an element the document no longer
// holds, pictures and colour cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "Campos.h"
#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Pagina_tabla_util.h"
#include "Plat_shell.h"
#include "Test_util.h"
#include "Unidades.h"
#include "Unit_frame_lista_elementos.h"
#include "Valor_campo.h"

namespace {

// An element with a text field (605), a number field (21, speed) and,
// when given, a picture (703) and a colour (`id_color`).
class Elem : public TElementoGPS {
 public:
  Elem(const char* t, double v) : TElementoGPS(0, nullptr), texto_(t), valor_(v) {}
  // Answers true for every id, filling in just the fields it knows, and counts each call so that a
  // test can tell how often a sort reads its key. With `id_color` left at -1 no real field is
  // taken for the colour.
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    ++lecturas;
    if (id == 605) v.Texto = texto_;
    if (id == 21) {
      v.Pon_Valor(valor_);
      // The number goes in both as a value and as text: the sort compares the value, the cell
      // shows the text. With the text alone, 10 would sort before 9.
      v.Texto.Formatea("%g", valor_);
    }
    if (id == 703) {
      // The text is set on purpose, so that a test can see the picture suppress it. `Data` is a
      // plain pointer; the element keeps ownership, and without a picture it is null.
      v.Texto = "texto";
      v.Data = imagen.get();
    }
    // A colour travels as the decimal text of its 32-bit value.
    if (id == id_color) v.Texto.Formatea("%u", color);
    return true;
  }
  int lecturas = 0;
  int id_color = -1;
  uint32_t color = 0;
  std::unique_ptr<TDibIGyMask> imagen;

 private:
  DString texto_;
  double valor_;
};

class Documento : public TContenedorElementos {
 public:
  // Looks the address up without reading the element, so it can be asked about one that has
  // already been deleted.
  bool Contiene_Elemento(const TElementoGPS* e) const override { return elementos.count(e) > 0; }
  std::set<const TElementoGPS*> elementos;
};

std::vector<std::string> Orden(TFrame_Lista_Elementos& l) {
  std::vector<std::string> r;
  // Row 0 of the grid is the heading, so element i is in row i + 1. The field in column 0 must be
  // the text field for the result to name the elements.
  for (int i = 0; i < l.Elementos.Num_Elems(); ++i) r.push_back(l.Texto_Celda(i + 1, 0).toStdString());
  return r;
}

class Lista : public ::testing::Test {
 protected:
  void Llena(const std::vector<std::pair<const char*, double>>& filas) {
    elems.clear();
    l.Elementos.Vacia();
    for (const auto& [t, v] : filas) {
      // `elems` owns the elements and keeps them in filling order; the list gets plain pointers,
      // which it may reorder. Tests rely on this to say which element went where.
      elems.push_back(std::make_unique<Elem>(t, v));
      l.Elementos.Inserta(elems.back().get());
    }
    // Fields are added only when there are none, so a second call does not double the columns, and
    // a test that adds its own fields first keeps exactly those.
    if (l.Campos.Num_Elems() == 0) {
      l.Campos.Anyade_Campo(605);
      l.Campos.Anyade_Campo(21);
    }
    l.Configura(nullptr, nullptr);
    l.Pon_Cabecera();
    l.Rellena();
  }
  // `elems` is declared after `l` and so is destroyed before it. Emptying the vector here means
  // the list never holds pointers to deleted elements while it is being destroyed.
  void TearDown() override { l.Elementos.Vacia(); }

  TFrame_Lista_Elementos l;
  std::vector<std::unique_ptr<Elem>> elems;
};

TEST_F(Lista, SortRuleAgainstAStableReferenceAndItsTies) {
  struct Caso {
    const char* nombre;
    std::vector<std::pair<const char*, double>> filas;
    int columna;
    int pulsaciones;  // 1 ascending, 2 descending
    std::vector<std::string> esperado;  // empty: a stable sort's order
  };
  const std::vector<Caso> casos = {
      {"numbers up", {{"a", 5}, {"b", -1}, {"c", 12.5}, {"d", 0}, {"e", 3}}, 1, 1, {}},
      {"numbers down", {{"a", 5}, {"b", -1}, {"c", 12.5}, {"d", 0}, {"e", 3}}, 1, 2, {}},
      {"texts up", {{"pera", 1}, {"Abeto", 2}, {"zeta", 3}, {"abeto", 4}, {"mar", 5}}, 0, 1, {}},
      {"texts down", {{"pera", 1}, {"Abeto", 2}, {"zeta", 3}, {"abeto", 4}, {"mar", 5}}, 0, 2, {}},
      // Numbers of a number field are compared as numbers, not as texts.
      {"10 after 9", {{"x", 10}, {"y", 9}, {"z", 100}}, 1, 1, {"y", "x", "z"}},
      // Ties: the first extreme found wins at each step, so equal keys may
      // change places when an earlier swap moved them.
      {"text ties", {{"k", 1}, {"k", 2}, {"a", 3}}, 0, 1, {"a", "k", "k"}},
      {"number ties", {{"p", 2}, {"q", 2}, {"r", 1}}, 1, 1, {"r", "q", "p"}},
      {"number ties down", {{"p", 1}, {"q", 1}, {"r", 2}}, 1, 2, {"r", "q", "p"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The cases share one list. Without this reset, a case on the column sorted last would start
    // by reversing the direction instead of sorting upwards.
    l.Campo_Orden = -1;
    Llena(c.filas);
    // The first click on a column sorts upwards and the second reverses it, so two clicks give the
    // descending cases.
    for (int i = 0; i < c.pulsaciones; ++i) l.Pulsa_Cabecera(c.columna);
    EXPECT_EQ(l.Sentido, c.pulsaciones == 1 ? 1 : -1);
    std::vector<std::string> esperado = c.esperado;
    // The computed order serves the cases whose keys are all different; there a stable sort and a
    // selection sort must agree. With ties they may not, so those cases spell out their result.
    if (esperado.empty()) {
      auto ref = c.filas;
      std::stable_sort(ref.begin(), ref.end(), [&](const auto& a, const auto& b) {
        // The texts are plain char pointers, so one side is made a string to compare contents and
        // not addresses. The comparison is by character code: "Abeto" comes before "abeto", and
        // both before "mar".
        const bool menor = c.columna == 0 ? std::string(a.first) < b.first : a.second < b.second;
        const bool mayor = c.columna == 0 ? std::string(b.first) < a.first : b.second < a.second;
        return c.pulsaciones == 1 ? menor : mayor;
      });
      for (const auto& f : ref) esperado.push_back(f.first);
    }
    EXPECT_EQ(Orden(l), esperado);
  }
  // For the ties the text column shows which element went where.
  Llena({{"p", 2}, {"q", 2}, {"r", 1}});
  l.Campo_Orden = -1;
  l.Pulsa_Cabecera(1);
  // Traced from p2 q2 r1: the smallest is r, which changes places with p, giving r q p. Then q and
  // p tie, the first one found stays, and q ends up ahead of p although it was added later.
  EXPECT_EQ(&l.Elementos.Elem(1), elems[1].get());
}

// Many ties, both directions, texts and numbers (a NaN among the numbers
// too): the grid's order is the selection rule's over the raw keys, element
// for element.
TEST_F(Lista, ManyTiesKeepTheSelectionRulesOrder) {
  const char* textos[] = {"m", "b", "m", "", "b", "z", "m", "a"};
  const double numeros[] = {2, -0.0, 2, 7, 0.0, 2, -3, 7};
  for (const bool con_nan : {false, true}) {
    std::vector<std::pair<const char*, double>> filas;
    // 7 and 5 have no common factor with 8, so both indexes run through all eight slots, and each
    // slot is used 37 or 38 times in the 300 rows. The NaNs fall on rows 5, 42, 79 and so on up to
    // 264, eight in all.
    for (int i = 0; i < 300; ++i)
      filas.push_back({textos[(i * 7) % 8], con_nan && i % 37 == 5 ? std::nan("") : numeros[(i * 5) % 8]});
    for (const int columna : {0, 1})
      for (const int sentido : {1, -1}) {
        SCOPED_TRACE(testing::Message() << "nan " << con_nan << " column " << columna << " way " << sentido);
        Llena(filas);
        // The rule itself, over the keys.
        std::vector<size_t> ref(filas.size());
        for (size_t i = 0; i < ref.size(); ++i) ref[i] = i;
        // Takes positions in `ref`, not row numbers, because the rows behind the positions change
        // as the sort goes on. Both directions compare strictly, so equal keys, -0.0 and 0.0 among
        // them, never displace one another. A NaN compares false both ways: it is never picked
        // over another key, and once it is the starting extreme nothing replaces it.
        auto antes = [&](size_t a, size_t b) {
          const auto& fa = filas[ref[a]];
          const auto& fb = filas[ref[b]];
          if (columna == 0) {
            const int cmp = std::string(fa.first).compare(fb.first);
            return sentido > 0 ? cmp < 0 : cmp > 0;
          }
          return sentido > 0 ? fa.second < fb.second : fa.second > fb.second;
        };
        // A plain selection sort: find the first extreme of what remains and swap it into place i.
        // std::stable_sort could not stand in here, since it orders ties differently and needs a
        // consistent ordering, which NaN does not give.
        for (size_t i = 0; i < ref.size(); ++i) {
          size_t extremo = i;
          for (size_t j = i + 1; j < ref.size(); ++j)
            if (antes(j, extremo)) extremo = j;
          std::swap(ref[i], ref[extremo]);
        }
        // Field and direction are set directly and Ordena is called by hand, so this checks the
        // sort apart from the clicks that normally set them.
        l.Campo_Orden = columna == 0 ? 605 : 21;
        l.Sentido = sentido;
        l.Ordena();
        // Pointers are compared, not texts: with so many repeated texts, two tied elements in each
        // other's place would otherwise go unnoticed.
        std::vector<const TElementoGPS*> hay;
        std::vector<const TElementoGPS*> esperado;
        for (int i = 0; i < l.Elementos.Num_Elems(); ++i) hay.push_back(&l.Elementos.Elem(i));
        for (size_t i : ref) esperado.push_back(elems[i].get());
        EXPECT_EQ(hay, esperado);
      }
  }
}

TEST_F(Lista, EachSortKeyIsReadOncePerSort) {
  std::vector<std::pair<const char*, double>> filas;
  // 37 and 50 have no common factor, so the values are 0 to 49, once each, in mixed order.
  for (int i = 0; i < 50; ++i) filas.push_back({"x", double((i * 37) % 50)});
  Llena(filas);
  // Whatever was read while filling is wiped, so the counters show the reads of the sort alone.
  // They are checked before any cell text is asked for.
  for (auto& e : elems) e->lecturas = 0;
  l.Campo_Orden = 21;
  l.Ordena();
  for (auto& e : elems) EXPECT_EQ(e->lecturas, 1);
  // The values being 0 to 49 without repeats, the sorted row i + 1 must show exactly i.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(l.Texto_Celda(i + 1, 1).toInt(), i);
}

TEST_F(Lista, HeadingClicksSortOnlyWhenReleasedWherePressed) {
  Llena({{"b", 3}, {"a", 1}, {"c", 2}});
  l.resize(400, 200);
  l.show();
  QApplication::processEvents();
  QHeaderView* h = l.StringGrid->horizontalHeader();
  // Ten pixels inside the second heading and halfway down, clear of the section edge, where a
  // press would resize the column.
  const QPoint p(h->sectionPosition(1) + 10, h->height() / 2);
  QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  // Releasing six pixels to the side does not count as a click: neither the sort field nor the
  // order changes.
  QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, p + QPoint(6, 0));
  EXPECT_EQ(l.Campo_Orden, -1);
  EXPECT_EQ(Orden(l), (std::vector<std::string>{"b", "a", "c"}));
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(l.Campo_Orden, 21);
  EXPECT_EQ(Orden(l), (std::vector<std::string>{"a", "c", "b"}));
  // The same heading a second time keeps the field and reverses the direction, from a c b to b c
  // a.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_EQ(l.Sentido, -1);
  EXPECT_EQ(Orden(l), (std::vector<std::string>{"b", "c", "a"}));
  // Another heading: that field, ascending.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionPosition(0) + 10, p.y()));
  EXPECT_EQ(l.Campo_Orden, 605);
  EXPECT_EQ(l.Sentido, 1);
  EXPECT_EQ(Orden(l), (std::vector<std::string>{"a", "b", "c"}));
  // Sorting not enabled: nothing.
  TFrame_Lista_Elementos sin;
  // Unlike the fixture's list, this one has not been through Configura; it has a field, so the
  // click does meet a valid column.
  sin.Campos.Anyade_Campo(605);
  sin.Pulsa_Cabecera(0);
  EXPECT_EQ(sin.Campo_Orden, -1);
}

TEST(ListaElementos, SortTriangleGeometry) {
  struct Caso {
    int alto;
    TRectIG esperado;
  };
  for (const Caso& c : {Caso{16, {4, 4, 13, 12}}, Caso{18, {4, 4, 13, 14}}, Caso{20, {5, 5, 17, 15}},
                        Caso{3, {0, 0, 0, 3}}}) {
    SCOPED_TRACE(c.alto);
    // The margin at the left and top is a quarter of the height, rounded down, and the same is
    // left free below: at height 18 it is 4 and the bottom is 18 - 4 = 14. At height 3 the quarter
    // is 0 and the triangle has no width. The 80 of the cell's width plays no part in these
    // results.
    const TRectIG t = Triangulo_Orden(TRectIG(0, 0, 80, c.alto));
    EXPECT_EQ(t.left, c.esperado.left);
    EXPECT_EQ(t.top, c.esperado.top);
    EXPECT_EQ(t.right, c.esperado.right);
    EXPECT_EQ(t.bottom, c.esperado.bottom);
  }
}

TEST_F(Lista, RowCountAndHeadings) {
  Llena({});
  EXPECT_EQ(l.Num_Filas(), 2);  // one empty row under the heading
  // Num_Filas counts the heading row and the model does not, so the two always differ by one here.
  EXPECT_EQ(l.StringGrid->model()->rowCount(), 1);
  EXPECT_EQ(l.Texto_Celda(1, 0), "");
  EXPECT_EQ(l.Elemento_Actual(), nullptr);
  Llena({{"a", 1}, {"b", 2}, {"c", 3}});
  EXPECT_EQ(l.Num_Filas(), 4);
  EXPECT_EQ(l.StringGrid->model()->rowCount(), 3);

  DString corto, nombre;
  Nombre_Corto_Campo(21, corto);
  Nombre_Campo(21, nombre);
  const std::string unidad = Unidades.Nombre_Unidad_Usuario(Tipo_Magnitud_Campo(21));
  // An empty unit would make the bracket checks below pass for the wrong reason or fail unclearly,
  // so the test stops first.
  ASSERT_FALSE(unidad.empty());
  // On screen the heading is the short name, a space and the unit; the export heading uses the
  // full name with no space before the bracket.
  EXPECT_EQ(l.Cabecera(1).toStdString(), std::string(corto.Texto()) + " [" + unidad + "]");
  EXPECT_EQ(std::string(TFrame_Lista_Elementos::Cabecera_Exportacion(21).Texto()),
            std::string(nombre.Texto()) + "[" + unidad + "]");
  // A field of kind 0 has no unit.
  DString corto605;
  Nombre_Corto_Campo(605, corto605);
  EXPECT_EQ(l.Cabecera(0).toStdString(), corto605.Texto());
  // The switch takes effect when the headings are set again, hence the second Pon_Cabecera.
  l.Unidades_Cabecera = false;
  l.Pon_Cabecera();
  EXPECT_EQ(l.Cabecera(1).toStdString(), corto.Texto());
  // A negative width takes the field's default, stored back.
  EXPECT_EQ(l.Campos.Elem(1).Ancho, Ancho_Columna_Campo(21));
}

TEST_F(Lista, UpAndDownButtonsMoveRowsWithinTheEnds) {
  Llena({{"a", 1}, {"b", 2}, {"c", 3}});
  l.Muestra_Botones();
  l.resize(400, 200);
  l.show();
  QApplication::processEvents();
  EXPECT_TRUE(l.PanelBotonesUpDown->isVisible());
  EXPECT_EQ(l.PanelBotonesUpDown->width(), 38);
  std::vector<std::pair<int, int>> movidos;
  l.OnMueve = [&](TFrame_Lista_Elementos* f, int de, int a) {
    EXPECT_EQ(f, &l);
    movidos.push_back({de, a});
  };
  struct Caso {
    int fila;
    // A pointer to member lets the table name a button without having a list; `l.*c.boton` picks
    // the real one.
    QPushButton* TFrame_Lista_Elementos::*boton;
    std::vector<std::string> esperado;
    int actual;
  };
  const Caso casos[] = {
      {0, &TFrame_Lista_Elementos::BotSubir, {"a", "b", "c"}, 0},
      {2, &TFrame_Lista_Elementos::BotBajar, {"a", "b", "c"}, 2},
      {1, &TFrame_Lista_Elementos::BotSubir, {"b", "a", "c"}, 0},
      {1, &TFrame_Lista_Elementos::BotBajar, {"b", "c", "a"}, 2},
  };
  // The cases run on one list without refilling, so each starts from the order the last one left.
  // Row 1 up turns a b c into b a c; row 1 is then a, and moving it down gives b c a. The current
  // row follows the moved element.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fila);
    l.Pon_Fila(c.fila);
    QTest::mouseClick(l.*c.boton, Qt::LeftButton);
    EXPECT_EQ(Orden(l), c.esperado);
    EXPECT_EQ(l.Indice_Actual(), c.actual);
  }
  // Two notices for four clicks: the first row upwards and the last row downwards move nothing and
  // report nothing.
  EXPECT_EQ(movidos, (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}}));
}

TEST_F(Lista, ColumnMovesAndWidthsAreReported) {
  Llena({{"a", 1}, {"b", 2}});
  l.resize(400, 200);
  l.show();
  QApplication::processEvents();
  int avisos = 0;
  // Hooked up after the list is shown, so that size changes made while showing it are not counted.
  l.OnColumnas = [&] { ++avisos; };
  l.StringGrid->setColumnWidth(0, 123);
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(l.Campos.Elem(0).Ancho, 123);
  // The fields change places at once, before any event is processed; the cells follow later.
  l.StringGrid->horizontalHeader()->moveSection(1, 0);
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(l.Campos.Elem(0).Id, 21);
  EXPECT_EQ(l.Campos.Elem(1).Id, 605);
  QApplication::processEvents();  // the table rebuilt in the new order
  EXPECT_EQ(l.Texto_Celda(1, 0), "1");
  EXPECT_EQ(l.Texto_Celda(1, 1), "a");
  // The width of 123 belongs to the field, so it went with 605 from column 0 to column 1.
  EXPECT_EQ(l.StringGrid->columnWidth(1), 123);
  // After the rebuild the header has no displaced sections: the order is kept in `Campos` and not
  // in the header's own mapping, so a later move starts again from matching indexes.
  EXPECT_EQ(l.StringGrid->horizontalHeader()->visualIndex(0), 0);
}

TEST_F(Lista, FillingStopsAtAnElementTheDocumentNoLongerHolds) {
  Documento doc;
  Llena({{"a", 1}, {"b", 2}, {"c", 3}});
  for (auto& e : elems) doc.elementos.insert(e.get());
  // The second element leaves the document and is deleted; the owner has
  // not refilled the vector yet.
  doc.elementos.erase(elems[1].get());
  // Deleted after its address was taken out of the set; once reset, elems[1] no longer has an
  // address to look up.
  elems[1].reset();
  // From here on Rellena can ask the document whether it holds an element before reading it. The
  // first filling ran without a document.
  l.Visor = &doc;
  l.Rellena();
  // Filling stops at the first unknown element instead of skipping it, so c stays blank although
  // the document still holds it. The grid keeps its three rows, and with the heading Num_Filas is
  // 4.
  EXPECT_EQ(l.Filas_Llenas(), 1);
  EXPECT_EQ(l.Num_Filas(), 4);
  EXPECT_EQ(l.Texto_Celda(1, 0), "a");
  EXPECT_EQ(l.Texto_Celda(2, 0), "");
  EXPECT_EQ(l.Texto_Celda(3, 0), "");
  // Pon_Fila counts from 0 without the heading, so this is the deleted element's row; the answer
  // is null and not the stale pointer still in the vector.
  l.Pon_Fila(1);
  EXPECT_EQ(l.Elemento_Actual(), nullptr);
  // Painting reads no removed element (the sanitizer would say so).
  l.resize(400, 200);
  l.show();
  const QImage img = l.StringGrid->viewport()->grab().toImage();
  EXPECT_FALSE(img.isNull());
  l.Elementos.Vacia();
}

TEST_F(Lista, PicturesColoursAndNightVision) {
  int id_color = -1;
  // Takes the first field whose magnitude is a colour, so the test does not depend on a fixed id.
  for (int id = 0; id < 2000 && id_color < 0; ++id)
    if (Tipo_Magnitud_Campo(id) == MAGNITUD_COLOR) id_color = id;
  ASSERT_GE(id_color, 0);
  // Added before Llena, which then leaves out its usual two fields: column 0 is the picture and
  // column 1 the colour.
  l.Campos.Anyade_Campo(703)->Ancho = 60;
  l.Campos.Anyade_Campo(id_color)->Ancho = 60;
  Llena({{"a", 1}});
  Elem& e = *elems[0];
  e.imagen = std::make_unique<TDibIGyMask>();
  ASSERT_TRUE(e.imagen->Imagen().Crea(8, 8, 24));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) e.imagen->Imagen().Pon_Pixel(x, y, TColorIG::Rojo());
  // The element exists only since Llena, so its picture and colour are set now and the table is
  // filled once more to pick them up.
  e.id_color = id_color;
  e.color = TColorIG::TColorIG_RGB(0, 0, 255).valor;
  l.Rellena();
  // A value with a picture shows no text.
  EXPECT_EQ(l.Texto_Celda(1, 0), "");
  l.resize(300, 120);
  l.show();
  // A selected or current cell could be painted with a highlight, so both are cleared before the
  // pixels are read.
  l.StringGrid->clearSelection();
  l.StringGrid->setCurrentIndex(QModelIndex());
  QApplication::processEvents();
  const QImage img = l.StringGrid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect foto = l.StringGrid->visualRect(l.StringGrid->model()->index(0, 0));
  // The picture is 8 pixels wide in a 60 pixel column: red at 4 and not at 20 shows that it is not
  // stretched over the cell.
  EXPECT_EQ(img.pixel(foto.left() + 4, foto.top() + 4), qRgb(255, 0, 0));
  EXPECT_NE(img.pixel(foto.left() + 20, foto.top() + 4), qRgb(255, 0, 0));
  const QRect color = l.StringGrid->visualRect(l.StringGrid->model()->index(0, 1));
  EXPECT_EQ(img.pixel(color.center()), qRgb(0, 0, 255));

  l.Aplica_Colores(true);
  EXPECT_EQ(l.StringGrid->palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(l.StringGrid->palette().color(QPalette::Text), QColor(Qt::white));
  l.Aplica_Colores(false);
  // The day colour comes from the palette in use, so the check is just that the black has gone.
  EXPECT_NE(l.StringGrid->palette().color(QPalette::Base), QColor(Qt::black));
}

TEST_F(Lista, WheelMovesTheCurrentRow) {
  Llena({{"a", 1}, {"b", 2}, {"c", 3}});
  l.resize(400, 200);
  l.show();
  QApplication::processEvents();
  l.Pon_Fila(0);
  // Sends a wheel event to the viewport and returns whether it was accepted. 120 is one notch; a
  // negative value turns towards the user and moves down the rows.
  auto rueda = [&](int delta) {
    QWheelEvent e(QPointF(20, 20), l.StringGrid->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(l.StringGrid->viewport(), &e);
    return e.isAccepted();
  };
  EXPECT_TRUE(rueda(-120));
  EXPECT_EQ(l.Indice_Actual(), 1);
  rueda(-120);
  rueda(-120);
  // Two more notches from row 1 would lead to row 3, but the last row is 2 and the movement stops
  // there.
  EXPECT_EQ(l.Indice_Actual(), 2);
  rueda(120);
  EXPECT_EQ(l.Indice_Actual(), 1);
  // The selection goes along with the current row and leaves the earlier one, so exactly one
  // element is selected.
  EXPECT_TRUE(l.Esta_Seleccionado(elems[1].get()));
  EXPECT_FALSE(l.Esta_Seleccionado(elems[0].get()));
  EXPECT_EQ(l.Num_Seleccionados(), 1);
}

}  // namespace

namespace {

TEST_F(Lista, WebExportIsTheTablePageWithEscapedTexts) {
  Llena({{"<b>&x", 1.5}, {"plain", 2}});
  test::Temp_Dir dir;
  const std::string fichero = dir.File("lista.html");
  std::vector<std::string> abiertos;
  // The handler records the file instead of opening it, so no browser starts. The previous handler
  // is kept and put back after the export.
  plat::Shell_Open_Handler anterior = plat::Set_Shell_Open_Handler([&](const std::string& f) {
    abiertos.push_back(f);
    return true;
  });
  // Stands in for the file dialog, which would block the test; returning true means a file was
  // chosen.
  TFrame_Lista_Elementos::Pide_Fichero_Web = [&](DString& f) {
    f = fichero.c_str();
    return true;
  };
  ASSERT_TRUE(l.Exporta_Web());
  TFrame_Lista_Elementos::Pide_Fichero_Web = nullptr;
  plat::Set_Shell_Open_Handler(anterior);
  EXPECT_EQ(abiertos, std::vector<std::string>{fichero});
  // The table page "List": headings caption[unit], widths by the fields'
  // column widths, one row per element, texts escaped.
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(fichero));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "List");
  const int a605 = Ancho_Columna_Campo(605), a21 = Ancho_Columna_Campo(21);
  // Whole percentages, rounded down, so their sum can fall short of 100: widths of 100 and 50
  // would give 66 and 33.
  EXPECT_EQ(p.anchos, (std::vector<int>{a605 * 100 / (a605 + a21), a21 * 100 / (a605 + a21)}));
  // Asks the element for its text as the list does, so the expected number is not written out a
  // second time by hand.
  auto valor = [](Elem& e, int id) {
    TValCampo v;
    e.Retorna_Val_Campo_Global(id, v, false, false);
    return std::string(v.Texto.Texto());
  };
  const std::vector<std::vector<std::string>> filas = {
      {TFrame_Lista_Elementos::Cabecera_Exportacion(605).Texto(),
       TFrame_Lista_Elementos::Cabecera_Exportacion(21).Texto()},
      {"&lt;b&gt;&amp;x", valor(*elems[0], 21)},
      {"plain", valor(*elems[1], 21)}};
  EXPECT_EQ(p.filas, filas);
  // Without a file nothing is written or opened.
  EXPECT_FALSE(l.Exporta_Web());
  // The folder does not exist, so the file cannot be created and the failure comes back as false.
  EXPECT_FALSE(l.Escribe_Web(dir.File("no/such/folder/x.html").c_str()));
}

}  // namespace
