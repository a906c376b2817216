// The relief line editor (kind and altitude, under feet) and the offset
// question (reading order, decimal comma, hidden rows, nothing stored while
// an edit is empty); the memo printed to a PDF file and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Attr_lineas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Test_util.h"
#include "Unidades.h"
#include "Unit_form_edit_linea.h"
#include "Unit_form_edit_memo.h"
#include "Unit_form_impresora.h"
#include "Unit_form_offset_track.h"

namespace {

// A configuration of its own for each test, with the given gps.ini lines.
class Datos_Ui : public ::testing::Test {
 protected:
  void SetUp() override { test::Carga_Idioma(); }
  // A test that never called Usa has no configuration of its own, and then both steps change
  // nothing.
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
  }
  // It can be called again within a test: the global leaves the old configuration before that is
  // destroyed, and the file is rewritten before the new one reads it. Call it before creating any
  // form that depends on the settings.
  void Usa(const std::string& ini) {
    const std::string fichero = dir_.File("gps.ini");
    config = anterior_;
    cfg_.reset();
    plat::Ini_Forget(fichero);
    test::Write_File(fichero, ini);
    cfg_ = std::make_unique<TConfig>(fichero.c_str());
    config = cfg_.get();
  }

 private:
  test::Temp_Dir dir_;
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
};

// Gives the line three points at the same altitude and the same level in its attributes. The
// attributes must be created before the level is written, and the tests later check that the
// editor keeps both in step.
void Linea_De(TPolilineaCoords& l, int8_t tipo, float altura) {
  l.Tipo_Polilinea = tipo;
  for (int i = 0; i < 3; ++i) {
    l.Anyade_Punto(TPuntoCoord(2 + i * 0.01, 41, altura));
  }
  l.Crea_Atributos();
  l.Atributos->Altitud_Inferior = altura;
}

TEST_F(Datos_Ui, TheLineEditorSetsTheKindAndTheLevelInTheUsersUnit) {
  Usa("[Units]\nUnidad_Alturas=4\n");  // feet
  struct Caso {
    const char* nombre;
    int8_t tipo;
    float altura;  // metres
    // What the user does in the open form, run just before the close button is pressed; its own
    // checks see the form as first shown.
    std::function<void(TForm_Edit_Linea&)> usuario;
    int tipo_final;
    float altura_final;
  };
  const Caso casos[] = {
      {"contour, 1000 ft", POLIL_NIVEL, 100.f,
       [](TForm_Edit_Linea& f) {
         // 100 m / 0.3048 is 328.08 ft, shown as a whole number. Typing 1000 then stores 1000 *
         // 0.3048 = 304.8 m.
         EXPECT_EQ(f.EditAltura->text().toStdString(), "328");
         f.EditAltura->setText("1000");
       },
       POLIL_NIVEL, 304.8f},
      {"decimal comma read up to it", POLIL_NIVEL, 100.f, [](TForm_Edit_Linea& f) { f.EditAltura->setText("12,7"); },
       POLIL_NIVEL, float(12 * 0.3048)},
      {"unreadable keeps the level", POLIL_NIVEL, 100.f, [](TForm_Edit_Linea& f) { f.EditAltura->setText("abc"); },
       POLIL_NIVEL, 100.f},
      {"ridge to contour", POLIL_ARISTA, 50.f,
       [](TForm_Edit_Linea& f) {
         EXPECT_FALSE(f.EditAltura->isVisible());
         f.RadioBotNivel->click();
         EXPECT_TRUE(f.EditAltura->isVisible());
         EXPECT_EQ(f.EditAltura->text().toStdString(), "164");  // its current altitude, 50 m
         f.EditAltura->setText("10");
       },
       POLIL_NIVEL, float(10 * 0.3048)},
      {"to river", POLIL_NIVEL, 100.f, [](TForm_Edit_Linea& f) { f.RadioBotRio->click(); }, POLIL_RIO, 100.f},
      {"to ridge", POLIL_RIO, 100.f, [](TForm_Edit_Linea& f) { f.RadioBotArista->click(); }, POLIL_ARISTA, 100.f},
      {"none", int8_t(-1), 100.f,
       [](TForm_Edit_Linea& f) {
         // A kind of -1 matches none of the three buttons, and closing without a choice must leave
         // it at -1.
         EXPECT_FALSE(f.RadioBotNivel->isChecked() || f.RadioBotArista->isChecked() || f.RadioBotRio->isChecked());
       },
       -1, 100.f},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPolilineaCoords linea(nullptr);
    Linea_De(linea, c.tipo, c.altura);
    TForm_Edit_Linea f;
    // Queued before Edita, this runs inside the form's own event loop. Without the final click on
    // BotCerrar2 Edita would not return.
    QTimer::singleShot(0, &f, [&] {
      EXPECT_EQ(f.LabelMetros->text().toStdString(), Unidades.Nombre_Unidad_Usuario(2));
      c.usuario(f);
      f.BotCerrar2->click();
    });
    EXPECT_TRUE(f.Edita(linea, 7));
    EXPECT_EQ(f.windowTitle().toStdString(), std::string(Idioma_Relieves.Texto(33)) + "7");
    EXPECT_EQ(linea.Tipo_Polilinea, c.tipo_final);
    // The last point is checked as well as the attributes, since a new level has to reach the
    // points of the line and not only its attributes. The tolerance absorbs float rounding in the
    // conversion from feet.
    EXPECT_NEAR(linea.Punto(2).Altitud, c.altura_final, 1e-3);
    EXPECT_NEAR(linea.Atributos->Altitud_Inferior, c.altura_final, 1e-3);
  }
}

TEST_F(Datos_Ui, TheOffsetIsStoredOnlyWhenEveryEditHoldsANumber) {
  struct Caso {
    const char* nombre;
    bool ver, prefija;
    const char *x, *y, *alt, *baro, *t;  // null: as shown
    bool ok;
    double rx, ry, ralt, rbaro, rt;
  };
  // Hidden edits still count: without prefill they hold 0, so the altitude goes from 30 to 0,
  // while with prefill they give back 30, 40 and 50. A comma is read as a decimal point here, so
  // 12,5 gives 12.5. The failing cases expect the starting values, as one bad edit must hold back
  // the four good ones.
  const Caso casos[] = {
      {"rows hidden, no prefill", false, false, "12,5", "-3", nullptr, nullptr, nullptr, true, 12.5, -3, 0, 0, 0},
      {"rows hidden, prefill", false, true, "1", nullptr, nullptr, nullptr, nullptr, true, 1, 20, 30, 40, 50},
      {"all shown", true, false, "1", "2", "3.5", "4,25", "60", true, 1, 2, 3.5, 4.25, 60},
      {"empty Y", true, true, "99", "", "98", "97", "96", false, 10, 20, 30, 40, 50},
      {"letters in the time", true, true, "99", "98", "97", "96", "1x", false, 10, 20, 30, 40, 50},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Every starting value is different, so a value stored in the wrong variable would show.
    vector2D xy(10, 20);
    double alt = 30, baro = 40, t = 50;
    TForm_Offset_Track f;
    QTimer::singleShot(0, &f, [&] {
      EXPECT_EQ(f.EditAlt->isVisible(), c.ver);
      EXPECT_EQ(f.Labelmbaro->isVisible(), c.ver);
      EXPECT_EQ(f.LabelTemps->isVisible(), c.ver);
      EXPECT_TRUE(f.EditY->isVisible());
      EXPECT_EQ(f.EditY->text().toStdString(), c.prefija ? "20" : "0");
      EXPECT_EQ(f.LabelX->text().toStdString(), "X:");
      auto pon = [](QLineEdit* e, const char* v) {
        if (v) e->setText(v);
      };
      pon(f.EditX, c.x);
      pon(f.EditY, c.y);
      pon(f.EditAlt, c.alt);
      pon(f.EditAltBaro, c.baro);
      pon(f.EditTemps, c.t);
      f.BotOk->click();
      // OK closes the dialog only when all the edits are valid. When it stays open, the Cancel
      // below is what lets Pregunta return, with false.
      EXPECT_EQ(f.isVisible(), !c.ok);
      EXPECT_EQ(xy.x, c.ok ? c.rx : 10);  // nothing stored while the dialog stays open
      if (f.isVisible()) f.BotCancel->click();
    });
    EXPECT_EQ(f.Pregunta(xy, alt, baro, t, "Move Landscape", c.ver, c.ver, c.ver, c.prefija), c.ok);
    EXPECT_EQ(f.windowTitle().toStdString(), "Move Landscape");
    EXPECT_DOUBLE_EQ(xy.x, c.rx);
    EXPECT_DOUBLE_EQ(xy.y, c.ry);
    EXPECT_DOUBLE_EQ(alt, c.ralt);
    EXPECT_DOUBLE_EQ(baro, c.rbaro);
    EXPECT_DOUBLE_EQ(t, c.rt);
  }
}

// The offset dialog is titled with a menu caption (the track's offset) or a
// plain text (the relief's move): the title reads as a title, never with the
// menu's mnemonic mark or ellipsis.
TEST_F(Datos_Ui, TheOffsetDialogsTitleReadsWithoutMenuMarks) {
  // Each pair is the caption passed in and the title expected. A doubled & stands for a literal
  // one, so a single & must remain in the last case.
  const struct {
    const char* dado;
    const char* visto;
  } casos[] = {
      {"&Offset the track...", "Offset the track"},
      {"&Desplazar el track...", "Desplazar el track"},
      {"Move Landscape", "Move Landscape"},
      {"Rock && Roll...", "Rock & Roll"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dado);
    vector2D xy(0, 0);
    double alt = 0, baro = 0, t = 0;
    TForm_Offset_Track f;
    std::string titulo;
    QTimer::singleShot(0, &f, [&] {
      // The title is copied while the dialog is open, then Cancel ends the question, which is why
      // false is expected for each caption.
      titulo = f.windowTitle().toStdString();
      f.BotCancel->click();
    });
    EXPECT_FALSE(f.Pregunta(xy, alt, baro, t, c.dado, true, true, true, false));
    EXPECT_EQ(titulo, c.visto);
  }
}

// Runs the command through the shell and collects its standard output until the end of the stream.
// If the pipe cannot be opened the result is empty, and the exit status is not reported, so
// callers judge by the text alone.
std::string Lee_Salida(const std::string& orden) {
  std::string salida;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, p)) > 0) salida.append(b, n);
    pclose(p);
  }
  return salida;
}

TEST_F(Datos_Ui, TheMemoPrintsItsTextWrappedOnOnePage) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext (poppler-utils) missing";
  test::Temp_Dir dir;
  const std::string pdf = dir.File("memo.pdf");
  // This is the shared printer, not a copy. It is switched to PDF output for the test and set back
  // at the end, so that later printing does not go to this file.
  QPrinter& impresora = Impresora_Actual();
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(QString::fromStdString(pdf));
  impresora.setPageSize(QPageSize(QPageSize::A4));
  std::string largo;
  // Sixty words on a single line are far wider than an A4 page, so the last one, palabra59, can be
  // found only if the line is wrapped.
  for (int i = 0; i < 60; ++i) largo += "palabra" + std::to_string(i) + " ";
  // Far more lines than a page holds: the rest is cut off.
  std::string texto = "Primera linea del memo\n" + largo + "\n";
  for (int i = 0; i < 400; ++i) texto += "renglon" + std::to_string(i) + "\n";
  DString memo(texto.c_str());
  TForm_Edit_Memo f;
  QTimer::singleShot(0, &f, [&] {
    EXPECT_EQ(f.Memo->toPlainText().toStdString(), texto);
    // The text already ends in a line break, and appendPlainText starts a new paragraph after it.
    // The memo therefore ends with an empty line and then the added word, which is the extra break
    // expected in the result.
    f.Memo->appendPlainText("ultima");
    f.BotPrint->click();
    f.BotOk->click();
  });
  ASSERT_TRUE(f.Edita(memo));
  EXPECT_EQ(std::string(memo.Texto()), texto + "\nultima");
  const std::string paginas = Lee_Salida("pdfinfo '" + pdf + "' | grep '^Pages:'");
  // The space before and the line break after the 1 keep a count such as 11 or 10 from matching.
  EXPECT_NE(paginas.find(" 1\n"), std::string::npos) << paginas;
  const std::string leido = Lee_Salida("pdftotext '" + pdf + "' -");
  EXPECT_NE(leido.find("Primera linea del memo"), std::string::npos);
  EXPECT_NE(leido.find("palabra0"), std::string::npos);
  EXPECT_NE(leido.find("palabra59"), std::string::npos);  // wrapped, not cut at the right edge
  // The line break keeps renglon100 and the ones after it from matching in place of renglon10.
  EXPECT_NE(leido.find("renglon10\n"), std::string::npos);
  EXPECT_EQ(leido.find("renglon399"), std::string::npos);  // below the page: cut off
  EXPECT_EQ(leido.find("ultima"), std::string::npos);
  impresora.setOutputFileName(QString());
  impresora.setOutputFormat(QPrinter::NativeFormat);
}

// Without any print destination the printer question says so and answers
// false; no print dialog opens.
TEST_F(Datos_Ui, WithoutPrintersThePrinterQuestionSaysSoAndAnswersFalse) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a print destination";
  test::Guion_Instalado guion;
  bool dialogo = false;
  // Guards against a print dialog opening after all: it is recorded and rejected, so the test
  // fails on the flag instead of waiting for a user.
  QTimer::singleShot(0, qApp, [&] {
    if (auto* d = dynamic_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      dialogo = true;
      d->reject();
    }
  });
  EXPECT_FALSE(Pregunta_Impresora());
  EXPECT_FALSE(dialogo);
  // The installed script records message boxes, so the single error box can be checked for text,
  // caption and icon without anyone closing it.
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "There is no printer installed: no print destination was found.");
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(guion.guion->Cajas[0].Flags, unsigned(plat::MB_ICONERROR));
  EXPECT_STRNE(Error_Impresora(Impresora_Actual()), "");
}

}  // namespace
