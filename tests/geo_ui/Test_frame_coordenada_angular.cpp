/*
 * Checks the field that shows and reads one coordinate, either an angle in one of several formats
 * or a plane number in metres. The tests set the format in Config(), call Muestra_Valor or
 * Muestra_Texto to lay out and fill the frame, type into its widgets and read the result with
 * Lee_Valor. The format has to be set before showing, since the layout and the texts follow from
 * it. Widget changes are made from code and run the same change handlers as typing, so hemisphere
 * letters, length limits and OnCambio are covered too.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>

#include <cmath>
#include <string>

#include "Ui_util.h"
#include "Unit_frame_coordenada_angular.h"

namespace {

using geo_ui_test::Entorno;

// The runs of the number field: text, colour, point size, bold.
struct Tramo {
  std::string texto;
  QColor color;
  double puntos;
  bool negrita;
};

// Walks each block of the document and each fragment in it. A fragment is a stretch of text with a
// single format, so a number in two colours gives at least two entries, in reading order.
std::vector<Tramo> Tramos(QTextEdit* e) {
  std::vector<Tramo> r;
  for (QTextBlock b = e->document()->firstBlock(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextFragment f = it.fragment();
      QTextCharFormat cf = f.charFormat();
      r.push_back({f.text().toStdString(), cf.foreground().color(), cf.fontPointSize(),
                   cf.fontWeight() == QFont::Bold});
    }
  return r;
}

// Types a text into the number field as a user would (the change handler runs).
void Teclea(TFrame_Coordenada_Angular& f, const char* texto) { f.EditGr2->setPlainText(texto); }

using Frame_Angular = Entorno;

TEST_F(Frame_Angular, HemisphereLetterTypedIntoTheNumberSelectsTheSide) {
  Config().Modo_Grados_Min_Seg.Set_Valor(0);
  TFrame_Coordenada_Angular f;
  // With the third argument false no value is shown: the number is empty and no hemisphere is
  // chosen, which is index -1.
  f.Muestra_Valor(true, 0, false, 1);
  EXPECT_EQ(f.ComboBoxSigno->currentIndex(), -1);
  Teclea(f, "41n");
  EXPECT_EQ(f.ComboBoxSigno->currentText(), "N");
  EXPECT_EQ(f.Texto_Numero(), "41n");  // the letter stays
  Teclea(f, "41.5S");
  EXPECT_EQ(f.ComboBoxSigno->currentText(), "S");
  // Index 1 is S, and it wins although the N was typed first.
  Teclea(f, "41N s");  // both: the southern letter wins
  EXPECT_EQ(f.ComboBoxSigno->currentIndex(), 1);
  double v = 0;
  // The letter stays in the field, so reading has to skip it to get 41.25.
  Teclea(f, "41.25n");
  ASSERT_TRUE(f.Lee_Valor(v, true));
  EXPECT_DOUBLE_EQ(v, 41.25);

  // A longitude listens to E and W only.
  f.Muestra_Valor(false, 0, false, 1);
  Teclea(f, "2.5s");
  EXPECT_EQ(f.ComboBoxSigno->currentIndex(), -1);
  Teclea(f, "2.5w");
  EXPECT_EQ(f.ComboBoxSigno->currentText(), "W");

  // With minutes the field holds whole degrees only; long texts are cut to 11.
  Config().Modo_Grados_Min_Seg.Set_Valor(1);
  f.Muestra_Valor(true, 0, false, 1);
  // The limit keeps the first three characters, so 41234 becomes 412.
  Teclea(f, "41234");
  EXPECT_EQ(f.Texto_Numero(), "412");
  f.Muestra_Valor(false, 0, false, 5);
  Teclea(f, "123456789012345");
  EXPECT_EQ(f.Texto_Numero(), "12345678901");
  Teclea(f, "4312\n");  // Enter adds no second line
  EXPECT_EQ(f.EditGr2->toPlainText(), "4312");
}

TEST_F(Frame_Angular, PlaneNumbersShowTheirLastDigitsInBlue) {
  // azules counts digits of the whole part, and any decimals are blue as well: with 3, 431234.56
  // splits into 431 and 234.56. A comma splits like a point. A number with no more digits than
  // that is entirely blue, and 0 leaves it all black.
  struct Caso {
    int azules;
    const char* texto;
    const char* negro;
    const char* azul;
  } casos[] = {
      {3, "431234.56", "431", "234.56"},
      {3, "431", "", "431"},
      {3, "4581234", "4581", "234"},
      {2, "431234,5", "4312", "34,5"},
      {0, "1000", "1000", ""},
  };
  TFrame_Coordenada_Angular f;
  for (const Caso& c : casos) {
    Config().Proyection_Blue_Nums.Set_Valor(c.azules);
    f.Muestra_Texto(false, c.texto, 0);
    std::string negro, azul;
    // Runs of one colour are joined before comparing, so the check does not depend on how many
    // fragments the document makes.
    for (const Tramo& t : Tramos(f.EditGr2)) {
      EXPECT_EQ(t.puntos, 12) << c.texto;
      EXPECT_TRUE(t.negrita) << c.texto;
      if (t.color == QColor(Qt::blue))
        azul += t.texto;
      else if (t.color == QColor(Qt::black))
        negro += t.texto;
      else
        ADD_FAILURE() << "colour " << t.color.name().toStdString();
    }
    EXPECT_EQ(negro, c.negro) << c.texto;
    EXPECT_EQ(azul, c.azul) << c.texto;
    EXPECT_TRUE(f.EditGr2->document()->firstBlock().blockFormat().alignment() & Qt::AlignRight);
  }
  // Degrees are plain black 8-point text.
  f.Muestra_Valor(true, 41.5, true, 1);
  for (const Tramo& t : Tramos(f.EditGr2)) {
    EXPECT_EQ(t.color, QColor(Qt::black));
    EXPECT_EQ(t.puntos, 8);
    EXPECT_FALSE(t.negrita);
  }
}

TEST_F(Frame_Angular, PlaneValuesRoundUnlessTwoDecimalsAreAsked) {
  TFrame_Coordenada_Angular f;
  f.Muestra_Valor(false, 431234.56, true, 0);
  EXPECT_EQ(f.Texto_Numero(), "431235");
  EXPECT_EQ(f.St->text(), "x:");
  EXPECT_EQ(f.width(), 230);
  // The last argument separates plane from angle: 0 and 7 give plane numbers here, while 1 and 5
  // give degrees. Rounding goes to the nearest whole, so -1234.6 shows as -1235.
  f.Muestra_Valor(true, -1234.6, true, 7);
  EXPECT_EQ(f.Texto_Numero(), "-1235");
  EXPECT_EQ(f.St->text(), "y:");
  // A precision of 2 keeps the decimals that were rounded away above, and the extra text replaces
  // the "x:" label.
  Config().Precision_Display.Set_Valor(2);
  f.Muestra_Valor(false, 431234.56, true, 0, "False Easting");
  EXPECT_EQ(f.Texto_Numero(), "431234.56");
  EXPECT_EQ(f.St->text(), "False Easting");
  // A plane value reads back as the plain number whatever the angle format.
  for (int modo : {1, 3}) {
    Config().Modo_Grados_Min_Seg.Set_Valor(modo);
    double v = 0;
    ASSERT_TRUE(f.Lee_Valor(v, true));
    EXPECT_DOUBLE_EQ(v, 431234.56) << modo;
  }
  f.Muestra_Valor(false, 0, false, 0);
  EXPECT_EQ(f.Texto_Numero(), "");
}

TEST_F(Frame_Angular, EveryAngleFormatReadsBackWhatItShows) {
  // hemisferio tells whether the format shows the N/S or E/W box; formats 3 and 4 carry a sign
  // instead. tolerancia allows for what each format loses by rounding its text.
  struct Caso {
    int modo;
    bool hemisferio;
    double tolerancia;
  } casos[] = {{0, true, 1e-7}, {1, true, 1e-5}, {2, true, 3e-5}, {3, false, 1e-7}, {4, false, 1e-7}};
  for (const Caso& c : casos) {
    Config().Modo_Grados_Min_Seg.Set_Valor(c.modo);
    for (double angulo : {41.385064, -33.8675}) {
      for (bool latitud : {true, false}) {
        // Doubling gives longitudes of 82.770128 and -67.735, so they differ from the latitudes
        // and still lie within 180 degrees.
        double valor = latitud ? angulo : angulo * 2;
        TFrame_Coordenada_Angular f;
        f.Muestra_Valor(latitud, valor, true, 1);
        EXPECT_EQ(f.ComboBoxSigno->isVisibleTo(&f), c.hemisferio) << c.modo;
        EXPECT_EQ(f.St->text(), latitud ? "LAT" : "LON");
        // Not a possible angle, so a read that reports success without storing a value fails the
        // comparison.
        double v = 999;
        ASSERT_TRUE(f.Lee_Valor(v, true)) << c.modo << " " << valor;
        EXPECT_NEAR(v, valor, c.tolerancia) << c.modo << " " << f.Texto_Numero().toStdString();
      }
    }
  }
  EXPECT_EQ(Mensaje(), "");

  // Signed degrees take the sign typed, never the hidden hemisphere box.
  Config().Modo_Grados_Min_Seg.Set_Valor(4);
  TFrame_Coordenada_Angular f;
  f.Muestra_Valor(true, 10, true, 1);
  // Index 1 is the negative side. The box is hidden in this format, so its setting must not touch
  // the typed -12.5.
  f.ComboBoxSigno->setCurrentIndex(1);
  Teclea(f, "-12.5");
  double v = 0;
  ASSERT_TRUE(f.Lee_Valor(v, true));
  EXPECT_DOUBLE_EQ(v, -12.5);
  Config().Modo_Grados_Min_Seg.Set_Valor(3);
  f.Muestra_Valor(true, 10, true, 1);
  EXPECT_EQ(f.LabelMetros->text(), "gr");
}

TEST_F(Frame_Angular, LayoutFollowsTheAngleFormat) {
  struct Caso {
    int modo;
    int ancho_numero;
    bool minutos, segundos;
  } casos[] = {{0, 121, false, false}, {1, 30, true, false}, {2, 30, true, true}, {3, 121, false, false}};
  for (const Caso& c : casos) {
    Config().Modo_Grados_Min_Seg.Set_Valor(c.modo);
    TFrame_Coordenada_Angular f;
    f.Muestra_Valor(false, 2.5, true, 1);
    EXPECT_EQ(f.EditGr2->width(), c.ancho_numero) << c.modo;
    // The frame is never shown here, so isVisible would be false for every child; isVisibleTo
    // tells whether it would appear along with the frame.
    EXPECT_EQ(f.EditMin->isVisibleTo(&f), c.minutos) << c.modo;
    EXPECT_EQ(f.EditSeg->isVisibleTo(&f), c.segundos) << c.modo;
    // The last visible widget fixes the width: the hemisphere box where the format has one,
    // otherwise the unit label. The frame ends 5 pixels after it.
    QWidget* ultimo = f.ComboBoxSigno->isVisibleTo(&f) ? static_cast<QWidget*>(f.ComboBoxSigno) : f.LabelMetros;
    EXPECT_EQ(f.width(), ultimo->x() + ultimo->width() + 5) << c.modo;
    EXPECT_EQ(f.LabelMetros->x(), f.EditGr2->x() + f.EditGr2->width() + 2);
  }
}

TEST_F(Frame_Angular, ChangesReachTheOwnerOnlyWhenTheUserTypes) {
  Config().Modo_Grados_Min_Seg.Set_Valor(2);
  TFrame_Coordenada_Angular f;
  int cambios = 0;
  f.OnCambio = [&cambios] { ++cambios; };
  f.Muestra_Valor(true, 41.385064, true, 1);
  f.Muestra_Texto(false, "431234", 0);
  // Filling the frame from code, as a value and as a text, must not notify the owner.
  EXPECT_EQ(cambios, 0);
  Teclea(f, "431235");
  EXPECT_EQ(cambios, 1);
  f.Muestra_Valor(true, 41.385064, true, 1);
  // Showing the value again adds nothing; the minutes and the seconds add one change each, which
  // takes the count from 1 to 3.
  f.EditMin->setText("10");
  f.EditSeg->setText("5");
  EXPECT_EQ(cambios, 3);
}

TEST_F(Frame_Angular, ReadErrorsAreShownOnlyWhenAsked) {
  Config().Modo_Grados_Min_Seg.Set_Valor(1);
  TFrame_Coordenada_Angular f;
  double v = 0;
  DString t;
  f.Muestra_Valor(true, 0, false, 1);
  // The read fails either way; the flag only decides whether the message appears.
  EXPECT_FALSE(f.Lee_Valor(v, false));
  EXPECT_EQ(Mensaje(), "");
  EXPECT_FALSE(f.Lee_Valor(v, true));
  EXPECT_EQ(Mensaje(), "Type a value for the Y coordinate");
  f.Muestra_Valor(false, 0, false, 1);
  EXPECT_FALSE(f.Lee_Texto(t, true));
  EXPECT_EQ(Mensaje(), "Type a value for the X coordinate");
  // From here one fault is corrected at a time: the number is present but no hemisphere is chosen,
  // then the hemisphere is set but 61 minutes is out of range.
  Teclea(f, "41");
  f.EditMin->setText("10");
  EXPECT_FALSE(f.Lee_Valor(v, true));  // no hemisphere chosen
  EXPECT_EQ(Mensaje(), "Choose the hemisphere");
  f.ComboBoxSigno->setCurrentIndex(1);
  f.EditMin->setText("61");
  EXPECT_FALSE(f.Lee_Valor(v, true));
  EXPECT_EQ(Mensaje(), "Wrong value: Minutes and seconds must be between 0 and 60");
  // A decimal comma is accepted: 30,5 minutes is 0.508333 degrees, and the southern or western
  // side makes the result -41.508333.
  f.EditMin->setText("30,5");
  ASSERT_TRUE(f.Lee_Valor(v, true));
  EXPECT_NEAR(v, -(41 + 30.5 / 60), 1e-12);
  f.MsgError(2);
  EXPECT_EQ(Mensaje(), "Wrong zone: type the zone number and its band letter (for example 31T)");
}

}  // namespace
