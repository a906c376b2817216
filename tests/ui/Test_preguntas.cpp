// The one-question dialogs driven offscreen as a user would: the text
// question (one shared form), the date and time, the radio choice and the
// save-all check list over elements that the vector really deletes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "Elemento_gps.h"
#include "Entorno_datos.h"
#include "Polilineas.h"
#include "Unit_form_guardar_todo.h"
#include "Unit_form_pregunta_radios.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_preguntar_hora.h"

namespace {

// Runs `usuario` once the dialog's modal loop is running.
void Al_Abrirse(QObject* contexto, std::function<void()> usuario) {
  // Must be called before the dialog is opened, because opening blocks. The zero timer fires when
  // the modal loop first handles events, and it is dropped if `contexto` is destroyed before that.
  QTimer::singleShot(0, contexto, std::move(usuario));
}

TEST(PreguntaTexto, AnswersTrimmedRefusesEmptyAndResetsTheSharedForm) {
  test::Carga_Idioma();
  // All the cases use this one form, so anything a question leaves behind would show in the next.
  TForm_InputDialog& f = Form_Pregunta_Texto();
  Vector<DString> propuestas(4, 4);
  propuestas.Inserta(DString("norte"), 0);
  // Inserting at 2 leaves a gap, which the combo box must pass over: it shows two entries, with
  // "sur" at index 1.
  propuestas.Inserta(DString("sur"), 2);  // slot 1 stays empty
  struct Caso {
    const char* nombre;
    const char* inicial;
    const Vector<DString>* opciones;
    uint8_t multilinea, password;
    const char* tecleado;  // null: the initial text stays
    bool ok;
    const char* respuesta;
  };
  // The order matters: the plain question right after the password shows that the masking was
  // undone. The refusal looks at the text before trimming: three blanks are accepted and answer an
  // empty text, while a line with nothing in it is refused.
  const Caso casos[] = {
      {"blanks trimmed", "", nullptr, 0, 0, "  abc  ", true, "abc"},
      {"blanks only", "x", nullptr, 0, 0, "   ", true, ""},
      {"empty refused, then cancelled", "keep", nullptr, 0, 0, "", false, "keep"},
      {"initial text kept", "12", nullptr, 0, 0, nullptr, true, "12"},
      {"password", "", nullptr, 0, 1, "abc", true, "abc"},
      {"after the password, plain", "", nullptr, 0, 0, "abc", true, "abc"},
      {"proposals", "este", &propuestas, 0, 0, nullptr, true, "este"},
      {"memo", "a\nb", nullptr, 1, 0, nullptr, true, "a\nb"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Goes in as the proposed text and comes out as the answer; after Cancel it still holds what
    // went in, "keep" in the refused case.
    DString respuesta(c.inicial);
    // The checks live in the queued call, so if it never ran they would pass unseen; the flag
    // catches that.
    bool visto = false;
    Al_Abrirse(&f, [&] {
      visto = true;
      EXPECT_EQ(f.windowTitle().toStdString(), "Titulo");
      EXPECT_EQ(f.LabelPregunta->text().toStdString(), "Pregunta?");
      // Proposals call for the combo box, the multiline flag for the memo, and neither for the
      // plain line, so one input is visible at a time.
      EXPECT_EQ(f.EditRespuesta->isVisible(), !c.opciones && !c.multilinea);
      EXPECT_EQ(f.ComboBoxRespuesta->isVisible(), c.opciones != nullptr);
      EXPECT_EQ(f.MemoRespuesta->isVisible(), c.multilinea != 0);
      EXPECT_EQ(f.EditRespuesta->echoMode(), c.password ? QLineEdit::Password : QLineEdit::Normal);
      if (c.opciones) {
        ASSERT_EQ(f.ComboBoxRespuesta->count(), 2);
        EXPECT_EQ(f.ComboBoxRespuesta->itemText(0).toStdString(), "norte");
        EXPECT_EQ(f.ComboBoxRespuesta->itemText(1).toStdString(), "sur");
        EXPECT_EQ(f.ComboBoxRespuesta->currentText().toStdString(), c.inicial);
      } else if (c.multilinea) {
        EXPECT_EQ(f.MemoRespuesta->toPlainText().toStdString(), c.inicial);
      } else {
        EXPECT_EQ(f.EditRespuesta->text().toStdString(), c.inicial);
      }
      if (c.tecleado) f.EditRespuesta->setText(QString::fromUtf8(c.tecleado));
      if (c.password) {
        // displayText is what the screen shows, here one mask character per letter; text() would
        // return the readable "abc".
        EXPECT_EQ(f.EditRespuesta->displayText().toStdString(), "***");
      } else if (!c.opciones && !c.multilinea && c.tecleado && *c.tecleado) {
        EXPECT_EQ(f.EditRespuesta->displayText().toStdString(), c.tecleado);
      }
      f.BotOk->click();
      if (!c.ok) {
        EXPECT_TRUE(f.isVisible());  // OK refused
        // A refused OK leaves the modal loop running, so Pregunta_Texto would not return without
        // this Cancel.
        f.BotCancel->click();
      }
    });
    EXPECT_EQ(Pregunta_Texto("Pregunta?", "Titulo", respuesta, c.opciones, 0, c.multilinea, c.password), c.ok);
    EXPECT_TRUE(visto);
    EXPECT_EQ(std::string(respuesta.Texto()), c.respuesta);
  }
  // Client area: the bottom panel with 8 pixels to spare right and below.
  EXPECT_EQ(f.size(), QSize(357, 201));
}

TEST(PreguntaTexto, TheShortFormAsksAPlainLineAndTheHookStandsIn) {
  DString texto("1");
  Al_Abrirse(&Form_Pregunta_Texto(), [] {
    EXPECT_TRUE(Form_Pregunta_Texto().EditRespuesta->isVisible());
    // The blank at the end is typed so that trimming is seen in this short form of the call too.
    Form_Pregunta_Texto().EditRespuesta->setText("2 ");
    Form_Pregunta_Texto().BotOk->click();
  });
  EXPECT_TRUE(Pregunta_Texto("m", "t", texto));
  EXPECT_STREQ(texto.Texto(), "2");
  // Once set, the hook answers in place of the dialog, whatever the other arguments ask for: no
  // click is queued here, so an opened form would wait for ever.
  Pon_Pregunta_Texto([](const char*, const char*, DString& t) {
    t = "hook";
    return true;
  });
  EXPECT_TRUE(Pregunta_Texto("m", "t", texto, nullptr, 0, 1, 1));
  EXPECT_STREQ(texto.Texto(), "hook");
  // The hook outlives this test, so it is taken off again; otherwise later questions in the same
  // run would never open the form.
  Pon_Pregunta_Texto(nullptr);
}

TEST(PreguntarHora, TheTimeMustBeHoursMinutesAndSecondsOfADay) {
  test::Carga_Idioma();
  struct Caso {
    const char* texto;
    bool acepta;
    int h, m, s;
  };
  // One-digit parts are accepted, but all three must be there and within the day: 12:30 lacks the
  // seconds, 25 is no hour, 60 is no minute and a negative hour is refused.
  const Caso casos[] = {
      {"7:5:3", true, 7, 5, 3}, {"23:59:59", true, 23, 59, 59}, {"25:00:00", false, 0, 0, 0},
      {"12:30", false, 0, 0, 0}, {"10:60:00", false, 0, 0, 0},  {"-1:00:00", false, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TForm_Preguntar_Hora f;
    TTempsLocal t;
    t.Dia = 3, t.Mes = 4, t.Anyo = 2021, t.Hora = 8, t.Minuto = 9, t.Segundo = 10;
    Al_Abrirse(&f, [&] {
      EXPECT_EQ(f.EditHora->text().toStdString(), "08:09:10");
      EXPECT_EQ(f.DateTimePicker->date(), QDate(2021, 4, 3));
      EXPECT_TRUE(f.DateTimePicker->calendarPopup());
      EXPECT_EQ(f.LabelDia->text().toStdString(), "Day");
      EXPECT_EQ(f.LabelHora->text().toStdString(), "Time");
      // The date is changed in the refused cases too, so that the check at the end can show it was
      // not copied back.
      f.DateTimePicker->setDate(QDate(2022, 12, 31));
      f.EditHora->setText(c.texto);
      f.BotOk->click();
      // An accepted time closes the dialog at once. A refused one leaves it open, and Cancel is
      // then needed for Pregunta to return.
      EXPECT_EQ(f.isVisible(), !c.acepta);
      if (f.isVisible()) f.BotCancel->click();
    });
    EXPECT_EQ(f.Pregunta(t, "Cuando"), c.acepta);
    EXPECT_EQ(f.windowTitle().toStdString(), "Cuando");
    if (c.acepta) {
      EXPECT_EQ(t.Dia, 31);
      EXPECT_EQ(t.Mes, 12);
      EXPECT_EQ(t.Anyo, 2022);
      DString hora;
      t.Texto_Hora(hora);
      char esperado[16];
      // The answer is compared through its own text, which pads to two digits: 7:5:3 comes back as
      // 07:05:03.
      std::snprintf(esperado, sizeof esperado, "%02d:%02d:%02d", c.h, c.m, c.s);
      EXPECT_STREQ(hora.Texto(), esperado);
    } else {
      EXPECT_EQ(t.Dia, 3);  // nothing copied back
      EXPECT_EQ(t.Hora, 8);
    }
  }
}

TEST(PreguntaRadios, WithoutPreselectionOkWaitsForAChoice) {
  test::Carga_Idioma();
  Vector<DString> opciones(3, 3);
  for (const char* t : {"uno", "dos", "tres"}) opciones.Inserta(DString(t));
  struct Caso {
    const char* nombre;
    int preseleccion;
    int elige;  // -1: none
    bool cancela;
    bool ok;
    int indice;
  };
  const Caso casos[] = {
      {"preselected", 1, -1, false, true, 1},
      {"none, then chosen", -1, 2, false, true, 2},
      {"none, cancelled", -1, -1, true, false, -1},
      {"chosen, cancelled", 0, 2, true, false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TForm_Pregunta_Radios f;
    int indice = c.preseleccion;
    Al_Abrirse(&f, [&] {
      ASSERT_EQ(f.Botones.size(), 3u);
      EXPECT_EQ(f.Botones[2]->text().toStdString(), "tres");
      EXPECT_EQ(f.ItemIndex(), c.preseleccion);
      // Without a preselection OK is tried first, before anything is chosen, and must leave the
      // dialog open; the case's real answer follows.
      if (c.preseleccion < 0) {
        f.BotOk->click();
        EXPECT_TRUE(f.isVisible());  // nothing chosen: OK refused
      }
      if (c.elige >= 0) f.Botones[c.elige]->click();
      (c.cancela ? f.BotCancel : f.BotOk)->click();
      EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(f.Pregunta(opciones, indice, "Senderix", "Which one"), c.ok);
    // The index is written on OK only: in the last case 0 goes in, the third button is pressed,
    // and after Cancel it is still 0.
    EXPECT_EQ(indice, c.indice);
    EXPECT_EQ(f.RadioGroup->title().toStdString(), "Which one");
  }
  // Asked again, the form holds only the new options.
  TForm_Pregunta_Radios f;
  int indice = 0;
  Al_Abrirse(&f, [&] { f.BotOk->click(); });
  ASSERT_TRUE(f.Pregunta(opciones, indice, "a", "b"));
  Vector<DString> dos(2, 2);
  dos.Inserta(DString("x"));
  dos.Inserta(DString("y"));
  indice = 1;
  Al_Abrirse(&f, [&] {
    // Two buttons and not five: those of the first question were removed before the new ones were
    // made.
    EXPECT_EQ(f.Botones.size(), 2u);
    f.BotOk->click();
  });
  ASSERT_TRUE(f.Pregunta(dos, indice, "a", "b"));
  EXPECT_EQ(indice, 1);
}

// Elements that say when they are deleted.
int g_borrados = 0;
struct Elemento_Contado : TPolilineaCoords {
  explicit Elemento_Contado(const char* fichero) : TPolilineaCoords(nullptr) { Fichero = fichero; }
  // The count shows real deletions, which the contents of the vector alone could not.
  ~Elemento_Contado() override { ++g_borrados; }
};

TEST(GuardarTodo, UncheckedRowsLeaveTheVectorAndCancelTouchesNothing) {
  test::Carga_Idioma();
  struct Caso {
    const char* nombre;
    std::vector<int> desmarca;
    int boton;  // 0 Yes, 1 No, 2 Cancel, 3 the title bar
    bool ok;
    std::vector<std::string> quedan;
  };
  const Caso casos[] = {
      {"Yes, all", {}, 0, true, {"a.gpx", "b.trk", "c.rte"}},
      {"Yes, two unchecked", {0, 2}, 0, true, {"b.trk"}},
      {"No", {}, 1, true, {}},
      {"Cancel", {1}, 2, false, {"a.gpx", "b.trk", "c.rte"}},
      {"closed", {}, 3, false, {"a.gpx", "b.trk", "c.rte"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    g_borrados = 0;
    {
      // The last argument makes the vector the owner of its elements, so taking one out deletes it
      // and the rest go when the vector does. The inner block ends its life before the final
      // count.
      VectorP<TElementoGPS> elementos(3, 3, true);
      for (const char* f : {"/datos/uno/a.gpx", "/datos/b.trk", "c.rte"}) elementos.Inserta(new Elemento_Contado(f));
      TForm_Guardar_Todo form;
      Al_Abrirse(&form, [&] {
        ASSERT_EQ(form.CheckListBoxArchivos->count(), 3);
        // The rows show the file name without its folder; the full path stays in the element.
        EXPECT_EQ(form.CheckListBoxArchivos->item(0)->text().toStdString(), "a.gpx");
        EXPECT_EQ(form.CheckListBoxArchivos->item(1)->text().toStdString(), "b.trk");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(form.CheckListBoxArchivos->item(i)->checkState(), Qt::Checked);
        // Unticking alone removes nothing; what happens to these rows depends on the button
        // pressed next.
        for (int i : c.desmarca) form.CheckListBoxArchivos->item(i)->setCheckState(Qt::Unchecked);
        switch (c.boton) {
          case 0: form.BotSi->click(); break;
          case 1: form.BotNo->click(); break;
          case 2: form.BotCancel->click(); break;
          default: form.close(); break;
        }
      });
      // No is an answer too: it returns true with the vector emptied, meaning nothing is to be
      // saved. Cancel and closing the window return false and leave every element in place,
      // whatever was unticked.
      EXPECT_EQ(form.Pregunta(elementos), c.ok);
      EXPECT_EQ(form.windowTitle().toStdString(), Idioma_DorodEDE.Texto(1));
      EXPECT_EQ(form.LabelPregunta->text().toStdString(), Idioma_DorodEDE.Texto(179));
      std::vector<std::string> quedan;
      for (int i = 0; i < elementos.Num_Elems(); ++i) quedan.push_back(elementos.Elem(i).Fichero.Nombre().Texto());
      EXPECT_EQ(quedan, c.quedan);
      // Counted while the vector still exists: with rows 0 and 2 unticked, two are deleted and one
      // stays. The last one goes at the end of the block, which makes three in every case.
      EXPECT_EQ(g_borrados, int(3 - c.quedan.size()));
    }
    EXPECT_EQ(g_borrados, 3);
  }
}

// A grab of the dialog: its size, the white of the answer line, the
// background beside it.
TEST(PreguntaTexto, TheGrabShowsTheLineOverTheBackground) {
  TForm_InputDialog& f = Form_Pregunta_Texto();
  DString r("x");
  QImage imagen;
  Al_Abrirse(&f, [&] {
    // The grab must be taken while the dialog is open; the image is declared outside so that it
    // can be examined after the form has closed.
    imagen = f.grab().toImage();
    f.BotCancel->click();
  });
  EXPECT_FALSE(Pregunta_Texto("q", "t", r, nullptr, 0, 0, 0));
  ASSERT_FALSE(imagen.isNull());
  // A grab has device pixels, so the logical size and positions are multiplied by the ratio before
  // they are compared.
  const qreal escala = imagen.devicePixelRatio();
  EXPECT_EQ(imagen.size(), QSize(357, 201) * escala);
  // The expected colours are read from the palettes, so the check does not depend on the style in
  // use.
  const QColor fondo = f.palette().color(QPalette::Window);
  const QColor base = f.EditRespuesta->palette().color(QPalette::Base);
  EXPECT_EQ(imagen.pixelColor(QPoint(200, 75) * escala), base);   // inside the line (8..273)
  EXPECT_EQ(imagen.pixelColor(QPoint(300, 75) * escala), fondo);  // right of it
  EXPECT_EQ(imagen.pixelColor(QPoint(350, 130) * escala), fondo);
}

}  // namespace
