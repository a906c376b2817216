/*
 * Checks that Qt's event loop delivers posted messages and cross-thread calls on the main thread,
 * and that the real message boxes show and answer what they should. The worker tests turn the loop
 * by hand, with a 5 s limit. Message_Box blocks in a modal loop of its own, so the box tests arm a
 * timer beforehand that finds the open box and closes it or clicks a button. Those tests replace
 * the dialog handler and restore the earlier one at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Plat_qt.h"
#include "Test_util.h"

namespace {
struct Counter : plat::Receiver {
  std::atomic<int> n{0};
  std::thread::id on;
  void Receive(plat::Message&) override {
    on = std::this_thread::get_id();
    ++n;
  }
};
}  // namespace

TEST(QtBinding, EventLoopDeliversMessagesPostedFromWorker) {
  Counter c;
  plat::Handle h = plat::Register_Receiver(&c);
  std::thread worker([h] {
    for (int i = 0; i < 10; ++i) plat::Post_Message(h, 0x1452, i);
  });
  // Joined before the loop turns, so all ten messages are already waiting and must still be
  // delivered.
  worker.join();
  QElapsedTimer t;
  t.start();
  while (c.n < 10 && t.elapsed() < 5000) QApplication::processEvents();
  EXPECT_EQ(c.n, 10);
  EXPECT_EQ(c.on, std::this_thread::get_id());
  plat::Unregister_Receiver(h);
}

TEST(QtBinding, SyncCallFromWorkerThroughEventLoop) {
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread::id ran_on;
  std::thread worker([&] {
    ok = plat::Call_On_Main_Thread([&] { ran_on = std::this_thread::get_id(); },
                                   std::chrono::seconds(5));
    done = true;
  });
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < 5000) QApplication::processEvents();
  // The join makes ok and ran_on, which are not atomic, ready to be read here.
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(QtBinding, QStringPrints) {
  std::ostringstream os;
  // googletest finds PrintTo by overload to show values in failure messages; here it gives the
  // text in quotes.
  PrintTo(QString("ñandú"), &os);
  EXPECT_EQ(os.str(), "\"ñandú\"");
}

TEST(QtBinding, UnansweredBoxInTestsGetsItsDefaultAnswer) {
  // A box shown by code under test must never block an offscreen run.
  EXPECT_EQ(plat::Message_Box("Overwrite?", "Senderix", plat::MB_YESNO | plat::MB_DEFBUTTON2),
            plat::IDNO);
}

// A box closed under the user without a button pressed (the program ending
// while it asks) answers its refusal: never a Yes that acts for the user.
TEST(QtBinding, ABoxLeftUnansweredAnswersItsRefusal) {
  const auto prueba = plat::Current_Dialog_Handler();
  plat::Install_Qt_Platform(*qApp);
  struct Caso {
    unsigned botones;
    int respuesta;
  } casos[] = {
      {plat::MB_YESNOCANCEL, plat::IDCANCEL}, {plat::MB_YESNO, plat::IDNO},
      {plat::MB_OKCANCEL, plat::IDCANCEL},    {plat::MB_OK, plat::IDOK},
      {plat::MB_RETRYCANCEL, plat::IDCANCEL}, {plat::MB_ABORTRETRYIGNORE, plat::IDABORT},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.botones);
    bool visto = false;
    // Fires once the box's modal loop is running. Armed after Message_Box it would never be
    // reached, as that call returns only when the box closes.
    QTimer::singleShot(0, qApp, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        visto = true;
        d->reject();
      }
    });
    EXPECT_EQ(plat::Message_Box("Save changes to ridge.trk?", "Senderix", c.botones | plat::MB_ICONQUESTION),
              c.respuesta);
    // Proves that the answer came from a box on screen, not from a handler that replied without
    // showing one.
    EXPECT_TRUE(visto);
  }
  plat::Set_Dialog_Handler(prueba);
}

// The boxes' buttons read the texts the program gives for its language, and
// each still answers its own button; without texts, Qt's own show.
TEST(QtBinding, BoxButtonsReadTheProgramsTexts) {
  const auto prueba = plat::Current_Dialog_Handler();
  plat::Install_Qt_Platform(*qApp);
  using B = QMessageBox;
  // The given texts are keyed by the answer, the seen ones by Qt's button kind, so a text put on
  // the wrong button fails the comparison.
  const struct {
    std::map<int, std::string> textos;
    unsigned botones;
    std::map<int, std::string> vistos;  // by the button's standard kind
    B::StandardButton pulsado;
    int respuesta;
  } casos[] = {
      {{{plat::IDYES, "&Sí"}, {plat::IDNO, "&No"}, {plat::IDCANCEL, "&Cancelar"}},
       plat::MB_YESNOCANCEL,
       {{B::Yes, "&Sí"}, {B::No, "&No"}, {B::Cancel, "&Cancelar"}},
       B::Yes,
       plat::IDYES},
      {{{plat::IDYES, "&Sí"}, {plat::IDNO, "&No"}}, plat::MB_YESNO, {{B::Yes, "&Sí"}, {B::No, "&No"}}, B::No,
       plat::IDNO},
      {{{plat::IDOK, "&Aceptar"}, {plat::IDCANCEL, "&Cancelar"}},
       plat::MB_OKCANCEL,
       {{B::Ok, "&Aceptar"}, {B::Cancel, "&Cancelar"}},
       B::Cancel,
       plat::IDCANCEL},
      {{}, plat::MB_YESNO, {{B::Yes, "&Yes"}, {B::No, "&No"}}, B::Yes, plat::IDYES},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.botones);
    // Replaces the texts of the case before. The last case passes an empty map, and Qt's "&Yes"
    // must come back after the earlier "&Sí".
    plat::Set_Box_Button_Texts(c.textos);
    std::map<int, std::string> vistos;
    QTimer::singleShot(0, qApp, [&] {
      auto* caja = qobject_cast<B*>(QApplication::activeModalWidget());
      if (!caja) return;
      // Read while the box is open, and before the click that closes it.
      for (QAbstractButton* b : caja->buttons()) vistos[caja->standardButton(b)] = b->text().toStdString();
      // Without the expected button the box is rejected, so the test fails instead of hanging.
      if (QAbstractButton* b = caja->button(c.pulsado)) b->click();
      else caja->reject();
    });
    EXPECT_EQ(plat::Message_Box("Save changes to ridge.trk?", "Senderix", c.botones | plat::MB_ICONQUESTION),
              c.respuesta);
    EXPECT_EQ(vistos, c.vistos);
  }
  // The texts outlive the boxes, so they are cleared for later tests.
  plat::Set_Box_Button_Texts({});
  plat::Set_Dialog_Handler(prueba);
}
