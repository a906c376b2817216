// The list question offscreen: OK with and without a selection, Cancel.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "Unit_form_preguntar_lista.h"

namespace {

TEST(PreguntarLista, AnswersTheChosenIndexOrMinusOne) {
  Vector<DString> items(3, 3);
  for (const char* t : {"uno", "dos", "tres"}) items.Inserta(DString(t));
  struct Caso {
    const char* nombre;
    int indice;
    std::function<void(TForm_Preguntar_Lista&)> usuario;
    int respuesta;
  };
  // OK with nothing chosen and Cancel both answer -1, so a caller cannot tell them apart.
  // Cancelling also drops a preselected row: index 0 goes in and -1 comes out.
  const Caso casos[] = {
      {"preselected, OK", 1, [](TForm_Preguntar_Lista& f) { f.BotOk->click(); }, 1},
      {"chosen, OK", -1,
       [](TForm_Preguntar_Lista& f) {
         f.ListBoxSelect->setCurrentRow(2);
         f.BotOk->click();
       },
       2},
      {"nothing chosen, OK", -1, [](TForm_Preguntar_Lista& f) { f.BotOk->click(); }, -1},
      {"cancelled", 0, [](TForm_Preguntar_Lista& f) { f.BotCancel->click(); }, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TForm_Preguntar_Lista f;
    // Pregunta blocks until the dialog closes, so the user's part is queued beforehand and runs
    // inside its event loop.
    QTimer::singleShot(0, &f, [&] {
      EXPECT_EQ(f.ListBoxSelect->count(), 3);
      c.usuario(f);
    });
    EXPECT_EQ(f.Pregunta(items, "Which?", c.indice, "Senderix"), c.respuesta);
    EXPECT_EQ(f.windowTitle().toStdString(), "Senderix");
  }
}

}  // namespace

namespace {

// The client area ends 8 pixels right of and below Cancel; a double click on
// the empty list chooses nothing and leaves the dialog open.
TEST(PreguntarLista, SizedToCancelAndADoubleClickNeedsAnItem) {
  Vector<DString> items(2, 2);
  items.Inserta(DString("uno"));
  items.Inserta(DString("dos"));
  TForm_Preguntar_Lista f;
  QTimer::singleShot(0, &f, [&] {
    const QRect c = f.BotCancel->geometry();
    EXPECT_EQ(f.height(), c.y() + c.height() + 8);
    EXPECT_GE(f.width(), c.x() + c.width() + 8);
    f.ListBoxSelect->clearSelection();
    f.ListBoxSelect->setCurrentRow(-1);
    // The signal carries a valid item while no row is current, and the dialog stays open: what
    // counts is the list's current row, not the item passed.
    emit f.ListBoxSelect->itemDoubleClicked(f.ListBoxSelect->item(1));
    EXPECT_TRUE(f.isVisible());
    f.ListBoxSelect->setCurrentRow(1);
    // With row 1 current the same signal accepts, and its index is what Pregunta returns below.
    emit f.ListBoxSelect->itemDoubleClicked(f.ListBoxSelect->item(1));
  });
  EXPECT_EQ(f.Pregunta(items, "Which?", -1, "Senderix"), 1);
}

}  // namespace
