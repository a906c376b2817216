// The script editor window on the real main window (offscreen): the document
// (new, save, modified, the close question), the parse tree and the red range
// after multi-byte characters, the breakpoint margin, and debug runs of real
// scripts on the worker: breakpoints in loops and ifs, step, stop while paused
// and during a long host call, closing during a run, host calls answered on
// the main thread. Then the warnings frame's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "Avisos.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_principal.h"
#include "Unit_form_script.h"
#include "Unit_frame_warnings.h"
#include "Unit_frame_2d.h"

namespace {

bool Espera(const std::function<bool()>& c, int ms = 30000) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    QCoreApplication::processEvents();
    plat::Pump_Messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class EditorScript : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    w->Abre_Editor_Scripts();
    f = w->Form_Script();
    ASSERT_NE(f, nullptr);
  }
  void TearDown() override {
    if (f && f->En_Ejecucion()) {
      f->BotStopClick();
      Espera([&] { return !f->En_Ejecucion(); });
    }
    prueba::Principal::TearDown();
  }
  void Escribe(const std::string& texto) {
    f->RichEditCode->setPlainText(QString::fromUtf8(texto.c_str()));
    f->BotVerArbolClick();
  }
  // The statement entry whose statement starts at that byte.
  void Breakpoint_En(int32_t byte) {
    ASSERT_TRUE(f->Breakpoints);
    ASSERT_LT(size_t(byte), f->Breakpoints->Lineas.size());
    ASSERT_NE(f->Breakpoints->Lineas[size_t(byte)].Linea, nullptr);
    f->Breakpoints->Alterna(byte);
  }
  bool Pausado() { return Espera([&] { return f->Esperando.load() || !f->En_Ejecucion(); }) && f->Esperando; }
  // Presses a button of a paused run and waits for the next pause (false: the run ended).
  bool Sigue(void (TForm_Script::*boton)()) {
    const int64_t antes = f->Pasos.load();
    (f->*boton)();
    return Espera([&] { return (f->Pasos.load() > antes && f->Esperando.load()) || !f->En_Ejecucion(); }) &&
           f->En_Ejecucion();
  }
  QString Variable(const char* nombre) {
    for (int i = 0; i < f->ListViewVars->topLevelItemCount(); ++i)
      if (f->ListViewVars->topLevelItem(i)->text(0) == nombre) return f->ListViewVars->topLevelItem(i)->text(1);
    return QString();
  }
  // The first red extra selection: its character range.
  std::pair<int, int> Rojo() {
    const auto s = f->RichEditCode->extraSelections();
    if (s.isEmpty()) return {-1, -1};
    return {s[0].cursor.selectionStart(), s[0].cursor.selectionEnd()};
  }

  TForm_Script* f = nullptr;
  test::Temp_Dir dir;
};

TEST(PosicionCaracter, ByteOffsetsBecomeUtf16Positions) {
  const std::string t = "a\xC3\xB1" "b\xF0\x9F\x98\x80" "c";  // a ñ b 😀 c
  struct Caso {
    int byte, caracter;
  } casos[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {8, 5}, {9, 6}, {50, 6}, {-1, -1}};
  for (const Caso& c : casos) EXPECT_EQ(Posicion_Caracter(t, c.byte), c.caracter) << c.byte;
}

TEST_F(EditorScript, NewDocumentSavesUnderAChosenNameAndTracksModification) {
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(f->windowTitle(), "Depurador VetraScript new.sxs");
  EXPECT_FALSE(f->Documento.Esta_Modificado());
  f->RichEditCode->insertPlainText("x = 1;\n");
  EXPECT_TRUE(f->Documento.Esta_Modificado());
  // The first save asks a name.
  const std::string nombre = dir.File("uno.sxs");
  cajas->Ficheros.push_back({nombre});
  EXPECT_TRUE(f->Documento.Es_Nuevo());
  EXPECT_EQ(std::string(f->Documento.Fichero.Texto()), "new.sxs");
  f->BotGuardarClick();
  ASSERT_EQ(cajas->Dialogos.size(), 1u) << (cajas->Vistas.empty() ? "" : cajas->Vistas.back().texto);
  EXPECT_EQ(test::Read_File(nombre), "x = 1;\n");
  EXPECT_FALSE(f->Documento.Esta_Modificado());
  EXPECT_EQ(f->windowTitle(), "Depurador VetraScript uno.sxs");
  // The second goes to the same file.
  f->RichEditCode->insertPlainText("y = 2;");
  f->BotGuardarClick();
  EXPECT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(test::Read_File(nombre), "x = 1;\ny = 2;");
  // Highlighting a range leaves the document unmodified.
  f->BotVerArbolClick();
  f->Marca_Posicion(0, 4);
  EXPECT_EQ(Rojo(), std::make_pair(0, 5));
  EXPECT_FALSE(f->Documento.Esta_Modificado());
  // Closing modified asks; Cancel keeps the window, No closes it.
  f->RichEditCode->insertPlainText(" ");
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDCANCEL};
  f->close();
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_TRUE(f->isVisible());
  cajas->Respuestas = {plat::IDNO};
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(test::Read_File(nombre), "x = 1;\ny = 2;");
}

TEST_F(EditorScript, ClosingTheMainWindowAsksForAModifiedScript) {
  f->RichEditCode->insertPlainText("x = 1;\n");
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDCANCEL};
  // Yes to "close the program?", which comes first when it is asked.
  TForm_MessageBox_Check* confirma = w->Form_Check();
  std::function<void()> si = [&] {
    if (!confirma->isVisible()) {
      QTimer::singleShot(5, confirma, si);
      return;
    }
    confirma->Bot1->click();
  };
  if (config->Mostrar_Aviso_Cerrar.Valor()) QTimer::singleShot(0, confirma, si);
  EXPECT_FALSE(w->close());
  ASSERT_FALSE(cajas->Vistas.empty());
  EXPECT_NE(cajas->Vistas[0].texto.find("new.sxs"), std::string::npos) << cajas->Vistas[0].texto;
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Documento.Esta_Modificado());
}

TEST_F(EditorScript, OpenAndNewReparseAndDropBreakpoints) {
  const std::string nombre = dir.File("dos.sxs");
  test::Write_File(nombre, "a = 1;\nb = 2;\n");
  cajas->Ficheros.push_back({nombre});
  f->BotAbrirClick();
  EXPECT_EQ(f->RichEditCode->toPlainText(), "a = 1;\nb = 2;\n");
  EXPECT_EQ(f->windowTitle(), "Depurador VetraScript dos.sxs");
  Breakpoint_En(7);
  f->BotVerArbolClick();
  for (const TDatosLinea& l : f->Breakpoints->Lineas) EXPECT_FALSE(l.Breakpoint);
  Breakpoint_En(7);
  f->BotNuevoClick();
  EXPECT_EQ(f->RichEditCode->toPlainText(), "");
  EXPECT_EQ(f->windowTitle(), "Depurador VetraScript new.sxs");
  EXPECT_TRUE(f->Breakpoints->Lineas.empty());
}

TEST_F(EditorScript, TreeAndMarginFollowCharactersAfterMultiByteText) {
  // "ñ" takes two bytes and one character, the emoji four bytes and two.
  const std::string texto = "s = \"\xC3\xB1\xF0\x9F\x98\x80\";\nx = 1;\n";
  Escribe(texto);
  const int32_t byte_x = int32_t(texto.find("x = 1"));
  const int caracter_x = int(f->RichEditCode->toPlainText().indexOf("x = 1"));
  ASSERT_EQ(caracter_x, byte_x - 3);
  // The tree item of the second statement carries its two byte offsets.
  QTreeWidgetItem* raiz = f->TreeView->topLevelItem(0);
  ASSERT_NE(raiz, nullptr);
  QTreeWidgetItem* segunda = nullptr;
  for (int i = 0; i < raiz->childCount(); ++i)
    if (raiz->child(i)->data(0, Qt::UserRole).toInt() == byte_x) segunda = raiz->child(i);
  ASSERT_NE(segunda, nullptr);
  f->TreeView->setCurrentItem(segunda);
  EXPECT_EQ(Rojo().first, caracter_x);
  EXPECT_EQ(Rojo().second, caracter_x + 5);
  // Clicking the margin beside line 2 sets its breakpoint; again clears it.
  f->PaintBoxBreakpoints->grab();
  const int y = f->Y_Marca(byte_x);
  ASSERT_GT(y, 0);
  auto clic = [&](int x, int yy) {
    QMouseEvent abajo(QEvent::MouseButtonPress, QPointF(x, yy), QPointF(x, yy), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent arriba(QEvent::MouseButtonRelease, QPointF(x, yy), QPointF(x, yy), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(f->PaintBoxBreakpoints, &abajo);
    QApplication::sendEvent(f->PaintBoxBreakpoints, &arriba);
  };
  clic(5, y + 1);
  EXPECT_TRUE(f->Breakpoints->Lineas[size_t(byte_x)].Breakpoint);
  EXPECT_FALSE(f->Breakpoints->Lineas[0].Breakpoint);
  clic(9, y);  // |dx| + |dy| = 4: outside the marker
  EXPECT_TRUE(f->Breakpoints->Lineas[size_t(byte_x)].Breakpoint);
  clic(5, y);
  EXPECT_FALSE(f->Breakpoints->Lineas[size_t(byte_x)].Breakpoint);
  // The red marker is painted beside line 2.
  clic(5, y);
  const QImage img = f->PaintBoxBreakpoints->grab().toImage();
  EXPECT_EQ(img.pixelColor(5, y), QColor(Qt::red));
}

TEST_F(EditorScript, RangesBeyond32767BytesStayWhole) {
  // A long comment pushes the statement past what 16 bits hold.
  const std::string texto = "/*" + std::string(40000, 'x') + "*/\nvalor = 12;\n";
  Escribe(texto);
  const int32_t byte = int32_t(texto.find("valor"));
  QTreeWidgetItem* raiz = f->TreeView->topLevelItem(0);
  ASSERT_NE(raiz, nullptr);
  ASSERT_GT(raiz->childCount(), 0);
  QTreeWidgetItem* linea = raiz->child(0);
  EXPECT_EQ(linea->data(0, Qt::UserRole).toInt(), byte);
  EXPECT_EQ(linea->data(0, Qt::UserRole + 1).toInt(), byte + 9);
  f->TreeView->setCurrentItem(linea);
  EXPECT_EQ(Rojo(), std::make_pair(int(byte), int(byte) + 10));
  ASSERT_GT(f->Breakpoints->Lineas.size(), size_t(byte));
  EXPECT_NE(f->Breakpoints->Lineas[size_t(byte)].Linea, nullptr);
}

TEST_F(EditorScript, AnimatedRunShowsEveryStepAndPausesOnRequest) {
  Escribe("a = 1;\nb = 2;\nc = 3;\nd = 4;\n");
  // Play from idle starts an animated run: each step is shown, then the run goes on.
  f->BotPlayClick();
  EXPECT_TRUE(f->Animado.load());
  EXPECT_TRUE(f->BotPlay->isChecked());
  EXPECT_FALSE(f->SpeedStep->isEnabled());
  ASSERT_TRUE(Espera([&] { return f->Pasos.load() >= 2 || !f->En_Ejecucion(); }));
  ASSERT_TRUE(f->En_Ejecucion());
  EXPECT_FALSE(f->Pausa_Pedida.load());
  EXPECT_NE(Rojo().first, -1);
  // Pause: the run stops at its next step and waits.
  f->BotPauseClick();
  EXPECT_FALSE(f->Animado.load());
  ASSERT_TRUE(Espera([&] { return f->Pausa_Pedida.load() && f->Esperando.load(); }));
  const int64_t pasos = f->Pasos.load();
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
  EXPECT_EQ(f->Pasos.load(), pasos);
  cajas->Vistas.clear();
  f->BotStopClick();
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Debug End");
  EXPECT_FALSE(f->BotPlay->isChecked());
}

TEST_F(EditorScript, BreakpointInALoopStopsOnEveryPass) {
  const std::string texto = "s = 0;\nfor (i = 0; i < 3; i++) {\n  s = s + i;\n};\nfin = 1;\n";
  Escribe(texto);
  Breakpoint_En(int32_t(texto.find("s = s")));
  f->BotRunClick();
  std::set<QString> pasadas;
  bool pausado = Pausado();
  for (int n = 0; n < 5000 && pausado; ++n) {
    EXPECT_TRUE(f->RichEditCode->isReadOnly());
    EXPECT_FALSE(f->BotAbrir->isEnabled());
    pasadas.insert(Variable("i"));
    // Stopped inside the statement: the red range lies in line 3.
    EXPECT_GE(Rojo().first, int(texto.find("s = s")));
    pausado = Sigue(&TForm_Script::BotRunClick);
  }
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  EXPECT_EQ(pasadas, (std::set<QString>{"0.0", "1.0", "2.0"}));
  ASSERT_FALSE(cajas->Vistas.empty());
  EXPECT_EQ(cajas->Vistas.back().texto, "¡El script ha terminado!");
  EXPECT_EQ(Rojo().first, -1);
  EXPECT_FALSE(f->RichEditCode->isReadOnly());
}

TEST_F(EditorScript, BreakpointOnAnIfStopsAtTheConditionAndEveryStatementOfItsBlocks) {
  const std::string texto = "a = 5;\nif (a > 3) {\n  b = 1;\n  c = 2;\n} else {\n  d = 3;\n};\ne = 4;\n";
  Escribe(texto);
  Breakpoint_En(int32_t(texto.find("if")));
  f->BotRunClick();
  std::set<int32_t> inicios;
  bool pausado = Pausado();
  for (int n = 0; n < 5000 && pausado; ++n) {
    inicios.insert(f->Inicio_Actual.load());
    pausado = Sigue(&TForm_Script::BotRunClick);
  }
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  // The condition is evaluated as its group, from the parenthesis.
  EXPECT_TRUE(inicios.count(int32_t(texto.find("(a > 3)"))) || inicios.count(int32_t(texto.find("a > 3"))));
  EXPECT_TRUE(inicios.count(int32_t(texto.find("b = 1"))));
  EXPECT_TRUE(inicios.count(int32_t(texto.find("c = 2"))));
  EXPECT_FALSE(inicios.count(int32_t(texto.find("e = 4"))));
  EXPECT_FALSE(inicios.count(int32_t(texto.find("a = 5"))));
}

TEST_F(EditorScript, StepFromIdleStopsBeforeTheFirstStepAndStopEndsAtOnce) {
  Escribe("x = 1;\ny = \"two\";\nz = 3;\n");
  f->SpeedStepClick();
  ASSERT_TRUE(Pausado());
  EXPECT_EQ(f->Pasos.load(), 1);
  EXPECT_EQ(f->ListViewVars->topLevelItemCount(), 0);
  EXPECT_TRUE(f->BotStop->isEnabled());
  // Step on until y has its value: numbers with one decimal, texts as text.
  for (int n = 0; n < 100 && Variable("y").isEmpty(); ++n) ASSERT_TRUE(Sigue(&TForm_Script::SpeedStepClick));
  EXPECT_GT(f->Pasos.load(), 2);
  EXPECT_EQ(Variable("x"), "1.0");
  EXPECT_EQ(Variable("y"), "two");
  cajas->Vistas.clear();
  f->BotStopClick();
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Debug End");
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
}

TEST_F(EditorScript, ClosingDuringARunStopsItAndClosesAfterwards) {
  const std::string texto = "x = 1;\ny = 2;\n";
  Escribe(texto);
  Breakpoint_En(int32_t(texto.find("y")));
  f->BotRunClick();
  ASSERT_TRUE(Pausado());
  cajas->Vistas.clear();
  EXPECT_FALSE(f->close());
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  EXPECT_FALSE(f->isVisible());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Debug End");
}

TEST_F(EditorScript, TheProgramEndingDuringARunStopsItWithoutABox) {
  const std::string texto = "x = 1;\ny = 2;\n";
  Escribe(texto);
  Breakpoint_En(int32_t(texto.find("y")));
  f->BotRunClick();
  ASSERT_TRUE(Pausado());
  cajas->Vistas.clear();
  f = nullptr;
  w.reset();
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(EditorScript, HostCallsOfTheDebuggedScriptRunOnTheMainThread) {
  const std::thread::id principal = std::this_thread::get_id();
  std::vector<std::thread::id> hilos;
  cajas->Al_Mostrar = [&](const prueba::Caja&) { hilos.push_back(std::this_thread::get_id()); };
  const int tracks = w->Visor()->Vuelos.Num_Tracks();
  Escribe("Senderix.MessageBox(\"hello\");\nt = Senderix.CreateTrack();\nVetraScript.Sleep(5);\n");
  f->BotRunClick();
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[0].texto, "hello");
  EXPECT_EQ(cajas->Vistas[1].texto, "¡El script ha terminado!");
  for (auto h : hilos) EXPECT_EQ(h, principal);
  EXPECT_EQ(w->Visor()->Vuelos.Num_Tracks(), tracks + 1);
}

TEST(EditorScriptSolo, StopDuringALongHostCallCancelsItsMonitor) {
  prueba::Prepara_Programa();
  auto cajas = prueba::Cajas::Instala();
  TForm_Script f;
  std::atomic<bool> en_llamada{false}, cancelada{false};
  f.Abre("", [&](const char* texto, DString& error, DString&, TVetraScript* s) {
    s->OnCommand = [&, s](void*, int, const char*, uint8_t) -> TElementoGPS* {
      en_llamada = true;
      // A long operation that lets the window work meanwhile.
      while (!s->Monitor.Cancelado()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      cancelada = true;
      return nullptr;
    };
    return s->Ejecuta(DString(texto), error);
  });
  f.RichEditCode->setPlainText("Senderix.Exec(101, \"\");\nx = 1;\n");
  // Stop is pressed while the host call runs (it lets events through).
  QTimer::singleShot(300, &f, [&] { f.BotStopClick(); });
  f.BotRunClick();
  ASSERT_TRUE(Espera([&] { return !f.En_Ejecucion(); }));
  EXPECT_TRUE(cancelada);
  ASSERT_FALSE(cajas->Vistas.empty());
  EXPECT_EQ(cajas->Vistas.back().texto, "Debug End");
  for (const auto& c : cajas->Vistas) EXPECT_NE(c.texto, "¡El script ha terminado!");
  cajas->Quita();
}

TEST_F(EditorScript, WarningsFrameMenu) {
  avisos::Vacia_Listas();
  avisos::Reinicia_Repeticiones();
  Envia_Aviso(7, "seven a", 0);
  Envia_Aviso(8, "same text", 0);
  Envia_Aviso(9, "same text", 0);
  Envia_Aviso(7, "seven b", 0);
  Envia_Aviso(7, "seven c", 0);
  Bombea();
  TFrame_Warnings* fw = w->Frame_Warnings();
  ASSERT_NE(fw, nullptr);
  ASSERT_EQ(fw->Num_Avisos(), 5);
  EXPECT_EQ(fw->Seleccionada(), 4);
  EXPECT_EQ(fw->Dispatch(0x5562), 150);
  EXPECT_EQ(fw->Dispatch(0x5561), 0);
  EXPECT_EQ(fw->Alto_Preferido(), 150);
  // Ignorar on one of three rows of a code removes all three; later ones are dropped.
  fw->Ignora(0);
  ASSERT_EQ(fw->Num_Avisos(), 2);
  EXPECT_EQ(fw->Codigo(0), 8);
  EXPECT_EQ(fw->Codigo(1), 9);
  Envia_Aviso(8, "other", 0);
  Envia_Aviso(7, "seven d", 0);
  Bombea();
  EXPECT_EQ(fw->Num_Avisos(), 3);
  // Breakpoint Next Time: checked while armed; twice leaves the code out.
  fw->Selecciona(1);
  fw->ListBoxWarningsContextPopup();
  EXPECT_FALSE(fw->MenuDebugNextTime->isChecked());
  fw->MenuDebugNextTimeClick();
  EXPECT_TRUE(Aviso_Rompe(9));
  fw->ListBoxWarningsContextPopup();
  EXPECT_TRUE(fw->MenuDebugNextTime->isChecked());
  fw->MenuDebugNextTimeClick();
  EXPECT_FALSE(Aviso_Rompe(9));
  fw->ListBoxWarningsContextPopup();
  EXPECT_FALSE(fw->MenuDebugNextTime->isChecked());
  // Copy puts the row's text on the clipboard; Quitar removes the row alone.
  QApplication::clipboard()->setText("before");
  fw->MenuCopyClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "same text");
  fw->MenuQuitarClick();
  ASSERT_EQ(fw->Num_Avisos(), 2);
  EXPECT_EQ(fw->Codigo(1), 8);
  // Without a selection nothing happens but Clear All.
  fw->Selecciona(-1);
  fw->MenuQuitarClick();
  fw->MenuIgnorarClick();
  EXPECT_EQ(fw->Num_Avisos(), 2);
  fw->MenuClearAllClick();
  EXPECT_EQ(fw->Num_Avisos(), 0);
  avisos::Vacia_Listas();
}

TEST_F(EditorScript, AWarningArmedForABreakPausesTheDebuggedScript) {
  avisos::Vacia_Listas();
  Cambia_Rompe_Aviso(0);
  Escribe("Senderix.Warning(\"look\", 1);\nVetraScript.Sleep(300);\nx = 1;\ny = 2;\n");
  f->BotRunClick();
  ASSERT_TRUE(Pausado());
  EXPECT_TRUE(Variable("y").isEmpty());
  ASSERT_NE(w->Frame_Warnings(), nullptr);
  EXPECT_EQ(w->Frame_Warnings()->Texto(w->Frame_Warnings()->Num_Avisos() - 1), "look");
  f->BotRunClick();
  ASSERT_TRUE(Espera([&] { return !f->En_Ejecucion(); }));
  avisos::Vacia_Listas();
}

}  // namespace
