// The floating frame window: its menu (dock, semi-transparent, layered), the
// close and dock requests it posts to the main window, keys forwarded to its
// frame, one layered render for a run of repaint notices, and full screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_layered_forms.h"
#include "Unit_frame_cjto_frames.h"

namespace {

// A frame that answers keys and the layered-mode notice.
class Frame_Teclas : public QWidget, public TFrameLateral {
 public:
  Frame_Teclas() {
    // The same string is the key under [FramePos] that the opacity test reads back and TearDown
    // blanks, so changing it here means changing it there too.
    setProperty("clase_frame", "TFrame_Teclas");
    auto* c = new QVBoxLayout(this);
    Edit = new QLineEdit(this);
    c->addWidget(Edit);
  }
  int Tecla(bool abajo, int codigo) override {
    // Logged before anything else, so a nested key forwarded by mistake would show up as a second
    // entry.
    teclas.emplace_back(abajo, codigo);
    // Answering raises another key inside the frame: it is not forwarded again.
    if (reenvia) {
      // sendEvent is synchronous: the edit gets this "b" while Tecla is still answering the outer
      // key.
      QKeyEvent otra(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
      QApplication::sendEvent(Edit, &otra);
    }
    // 1 takes the key and 0 leaves it for the edit.
    return toma ? 1 : 0;
  }
  int Mensaje(uint32_t mensaje, uint64_t wparam) override {
    mensajes.emplace_back(mensaje, wparam);
    return 0;
  }
  QLineEdit* Edit;
  bool toma = true, reenvia = false;
  std::vector<std::pair<bool, int>> teclas;
  std::vector<std::pair<uint32_t, uint64_t>> mensajes;
};

// The main window's side of the requests.
struct Principal : plat::Receiver {
  plat::Handle h = plat::Register_Receiver(this);
  std::vector<std::pair<uint32_t, uint64_t>> recibidos;
  std::vector<int64_t> lados;
  // The destructor body runs before the members are destroyed, so the receiver is unregistered
  // while its vectors still exist.
  ~Principal() override { plat::Unregister_Receiver(h); }
  void Receive(plat::Message& m) override {
    recibidos.emplace_back(m.number, m.wparam);
    // Kept in step with recibidos: lados[i] is the lparam of the message in recibidos[i].
    lados.push_back(m.lparam);
  }
};

class Flotante : public ::testing::Test {
 protected:
  // Runs once for the suite. Language 0 has to be loaded first because the menu test compares
  // captions with Idioma_DorodEDE.
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
  }
  void SetUp() override {
    // Messages left in the queue by an earlier test would otherwise be counted in this one's
    // recibidos.
    plat::Clear_Messages();
    // The handle is set on the class, not on one window, so it outlives the test unless TearDown
    // puts 0 back before principal goes away.
    TFormFlotante::Pon_Ventana_Principal(principal.h);
    raiz.resize(900, 700);
    for (int i = 0; i < 3; ++i) paneles[i] = new QWidget(&raiz);
    gestor = std::make_unique<TGestorFormsPpal>(&raiz, paneles[0], paneles[1], paneles[2],
                                                TFrame_Cjto_Frames::Peticiones{});
    raiz.show();
  }
  void TearDown() override {
    // The manager goes first, while raiz and the panels it was given still exist.
    gestor.reset();
    TFormFlotante::Pon_Ventana_Principal(0);
    // Replaces the 1 forced by the layered test, so the menu test, which expects a greyed entry,
    // does not depend on the order of the tests.
    TLayeredQORWin::Pon_Composicion_Prueba(-1);
    config->Graba_Valor("FramePos", "TFrame_Teclas", "");
    plat::Clear_Messages();
  }
  TFormFlotante* Flota(Frame_Teclas* f) {
    // The 1 after the caption is the side the frame came from, which the dock request must give
    // back. The final false starts the window opaque.
    TDatosFrame d{"Lista", 1, 120, 130, 260, 200, false};
    return gestor->Flota_Frame(f, d);
  }
  static std::vector<int> Items(TFormFlotante* f) {
    std::vector<int> r;
    // The data of an action is its command number. A separator without data would read as 0, so
    // comparing the whole list also proves that there are none.
    for (QAction* a : f->MenuSistema->actions()) r.push_back(a->data().toInt());
    return r;
  }

  Principal principal;
  QWidget raiz;
  QWidget* paneles[3];
  std::unique_ptr<TGestorFormsPpal> gestor;
};

TEST_F(Flotante, ToolWindowMenuHasDockSemiTransparentAndLayered) {
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  EXPECT_EQ(Items(f), (std::vector<int>{1000, 1001, 1002}));
  EXPECT_EQ(f->MenuAcoplar->text().toStdString(), Idioma_DorodEDE.Texto(150));
  EXPECT_EQ(f->MenuSemitransparente->text().toStdString(), Idioma_DorodEDE.Texto(54));
  EXPECT_EQ(f->MenuCapa->text(), "Transparent Layered");
  EXPECT_EQ(f->BotMenu->menu(), f->MenuSistema);
  // Offscreen nothing composites: the layered mode is greyed.
  EXPECT_FALSE(f->MenuCapa->isEnabled());
  const Qt::WindowFlags b = f->windowFlags();
  EXPECT_FALSE(b & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(b & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(b & Qt::WindowStaysOnTopHint);
}

TEST_F(Flotante, SizeableWindowOffersOnlyDockAndKeepsMaximise) {
  // The final true asks for semi-transparency, which the sizeable window below has to ignore.
  TDatosFrame d{"Vista", 0, 100, 100, 300, 200, true};
  auto* frame = new Frame_Teclas;
  // Built directly and not through gestor, so the test deletes it itself. The last argument makes
  // it sizeable.
  auto* f = new TFormFlotante(&raiz, frame, d, true);
  EXPECT_EQ(Items(f), std::vector<int>{1000});
  EXPECT_TRUE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f->Semitransparente);  // never for a sizeable window
  EXPECT_DOUBLE_EQ(f->windowOpacity(), 1.0);
  // The command is refused even when called directly, not merely left out of the menu.
  EXPECT_FALSE(f->Comando_Sistema(1001));
  delete f;
}

TEST_F(Flotante, SemiTransparentIsOpacity178AndIsSavedWithThePlace) {
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  EXPECT_DOUBLE_EQ(f->windowOpacity(), 1.0);
  f->MenuSemitransparente->trigger();
  // 178 / 255 is about 0.698; the tolerance is one step of the 255.
  EXPECT_NEAR(f->windowOpacity(), 178 / 255.0, 1.0 / 255);
  EXPECT_TRUE(f->MenuSemitransparente->isChecked());
  DString v;
  config->Lee_Valor(v, "FramePos", "TFrame_Teclas");
  // The place is a comma-separated list: 3 in front means floating and 1 at the end
  // semi-transparent. With the window exactly where Flota asks, it would read 3,120,130,260,200,1.
  EXPECT_EQ(std::string(v.Texto()).substr(0, 2), "3,");
  EXPECT_EQ(std::string(v.Texto()).back(), '1');
  f->MenuSemitransparente->trigger();
  EXPECT_DOUBLE_EQ(f->windowOpacity(), 1.0);
  EXPECT_FALSE(f->MenuSemitransparente->isChecked());
}

TEST_F(Flotante, CloseAndDockAreRequestsToTheMainWindow) {
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  // Both requests carry this id in wparam, and Frame_Por_Id turns it back into the frame.
  const uint64_t id = uint64_t(TGestorFormsPpal::Id_De_Frame(frame));
  ASSERT_GT(id, 0u);
  EXPECT_EQ(gestor->Frame_Por_Id(id), frame);
  EXPECT_FALSE(f->close());  // refused: the main window decides
  EXPECT_TRUE(f->isVisible());
  f->MenuAcoplar->trigger();
  // Delivers what was posted, so the order in recibidos is the order of the two actions: close
  // first, dock second.
  plat::Pump_Messages();
  ASSERT_EQ(principal.recibidos.size(), 2u);
  EXPECT_EQ(principal.recibidos[0], std::make_pair(uint32_t(0x5556), id));
  EXPECT_EQ(principal.recibidos[1], std::make_pair(uint32_t(0x5558), id));
  EXPECT_EQ(principal.lados[1], 1);  // back to the side it came from
}

TEST_F(Flotante, KeysReachTheFrameWithModifiersOnce) {
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  f->activateWindow();
  struct Caso {
    Qt::Key tecla;
    Qt::KeyboardModifiers mod;
    int codigo;
  };
  // The code is the key plus one bit for each modifier: 0x2000 Shift, 0x4000 Control, 0x8000 Alt.
  // Control+Alt+F5 is 0x4000 + 0x8000 + 0x74 = 0xC074.
  const Caso casos[] = {{Qt::Key_A, Qt::NoModifier, 0x41},
                        {Qt::Key_A, Qt::ShiftModifier, 0x2041},
                        {Qt::Key_A, Qt::ControlModifier, 0x4041},
                        {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, 0x6041},
                        {Qt::Key_F5, Qt::AltModifier | Qt::ControlModifier, 0xC074}};
  for (const Caso& c : casos) {
    frame->teclas.clear();
    QKeyEvent abajo(QEvent::KeyPress, c.tecla, c.mod);
    QKeyEvent arriba(QEvent::KeyRelease, c.tecla, c.mod);
    // Sent to the edit and not to the window, because the frame must hear keys that go to its
    // child controls.
    QApplication::sendEvent(frame->Edit, &abajo);
    QApplication::sendEvent(frame->Edit, &arriba);
    // One entry for the press and one for the release; a key forwarded twice would give more.
    ASSERT_EQ(frame->teclas.size(), 2u) << c.codigo;
    EXPECT_EQ(frame->teclas[0], std::make_pair(true, c.codigo));
    EXPECT_EQ(frame->teclas[1], std::make_pair(false, c.codigo));
  }
  // A key the frame takes does not reach the edit; one it leaves does.
  frame->Edit->clear();
  auto x = [&] {
    // The event carries the text "x" because a line edit inserts the text of the event, not its
    // key code.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(frame->Edit, &e);
  };
  x();
  EXPECT_EQ(frame->Edit->text(), "");
  frame->toma = false;
  x();
  EXPECT_EQ(frame->Edit->text(), "x");

  // The frame's answer raises another key: that one is not forwarded again.
  frame->teclas.clear();
  // toma is still false here, so the outer key also goes on to the edit.
  frame->reenvia = true;
  x();
  EXPECT_EQ(frame->teclas.size(), 1u);
  // The first "x" was already there, "b" is typed while Tecla runs, and the outer "x" follows once
  // Tecla has returned 0.
  EXPECT_EQ(frame->Edit->text(), "xbx");
}

TEST_F(Flotante, RepaintNoticesInARowGiveOneLayeredRender) {
  // Without this the entry stays greyed offscreen, and trigger() does nothing on a disabled
  // action.
  TLayeredQORWin::Pon_Composicion_Prueba(1);
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  ASSERT_TRUE(f->MenuCapa->isEnabled());
  f->MenuCapa->trigger();
  ASSERT_NE(f->Capa(), nullptr);
  EXPECT_TRUE(f->Capa()->Activo());
  EXPECT_TRUE(f->MenuCapa->isChecked());
  EXPECT_EQ(f->Renders(), 1);
  // Switching the mode sends the frame 0x5569, with 1 for on and 0 for off.
  EXPECT_EQ(frame->mensajes, (std::vector<std::pair<uint32_t, uint64_t>>{{0x5569, 1}}));
  // Five notices before the pump add a single render, from 1 to 2. The next notice, after the
  // pump, must count again and give 3.
  for (int i = 0; i < 5; ++i) f->Pide_Repintado_Capa();
  plat::Pump_Messages();
  EXPECT_EQ(f->Renders(), 2);
  f->Pide_Repintado_Capa();
  plat::Pump_Messages();
  EXPECT_EQ(f->Renders(), 3);
  // The background: yellow edges half through, the client area in the key colour.
  const QImage* fondo = f->Imagen_Fondo();
  ASSERT_NE(fondo, nullptr);
  EXPECT_EQ(fondo->size(), f->frameGeometry().size());
  // QRgb is laid out as AARRGGBB: alpha 0x88 is 136 of 255, over red and green at full. The pixel
  // is the bottom right corner of the whole window.
  EXPECT_EQ(fondo->pixel(fondo->width() - 1, fondo->height() - 1), 0x88FFFF00u);
  // The image covers the window with its borders, so the centre of the client area is moved from
  // screen coordinates to the frame's corner.
  const QPoint cliente = f->geometry().center() - f->frameGeometry().topLeft();
  EXPECT_EQ(fondo->pixel(cliente) & 0xFFFFFFu, 0x636261u);
  // Off again: the frame is told and the window looks as before.
  f->MenuCapa->trigger();
  // The layer object stays after switching off and is merely inactive, so Capa() can still be used
  // here.
  EXPECT_FALSE(f->Capa()->Activo());
  EXPECT_FALSE(f->MenuCapa->isChecked());
  EXPECT_EQ(frame->mensajes.back(), std::make_pair(uint32_t(0x5569), uint64_t(0)));
  EXPECT_FALSE(f->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_FALSE(f->windowFlags() & Qt::FramelessWindowHint);
  for (int i = 0; i < 3; ++i) f->Pide_Repintado_Capa();
  plat::Pump_Messages();
  // Notices that arrive with the mode off are dropped without a render.
  EXPECT_EQ(f->Renders(), 3);
}

TEST_F(Flotante, FullScreenAndBackKeepsThePlaceAndAMaximisedWindowMaximised) {
  auto* frame = new Frame_Teclas;
  TFormFlotante* f = Flota(frame);
  const QRect antes = f->geometry();
  // false enters full screen at the given size; true leaves it, and the sizes passed with it, 0
  // and 0, do not end up in the geometry.
  f->Pon_Pantalla_Completa(640, 480, false);
  EXPECT_TRUE(f->Full_Screen);
  EXPECT_EQ(f->geometry(), QRect(0, 0, 640, 480));
  EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
  f->Pon_Pantalla_Completa(0, 0, true);
  EXPECT_FALSE(f->Full_Screen);
  EXPECT_EQ(f->geometry(), antes);
  // The window flags change on the way in and out; the menu has to come through whole.
  EXPECT_EQ(Items(f), (std::vector<int>{1000, 1001, 1002}));

  TDatosFrame d{"Vista", 0, 100, 100, 300, 200, false};
  auto* g = new TFormFlotante(&raiz, new Frame_Teclas, d, true);
  g->showMaximized();
  // Lets the maximised state take effect before full screen has to remember it.
  QApplication::processEvents();
  ASSERT_TRUE(g->isMaximized());
  g->Pon_Pantalla_Completa(640, 480, false);
  g->Pon_Pantalla_Completa(0, 0, true);
  QApplication::processEvents();
  EXPECT_TRUE(g->isMaximized());
  delete g;
}

}  // namespace
