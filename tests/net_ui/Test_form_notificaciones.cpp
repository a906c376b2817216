// The notification popup with a test clock driving its ticks: growth from 20
// to 150 pixels in 13 ticks, the showing time counted from the last growth
// step, 14 shrinking ticks, the lower right corner of its owner followed,
// link clicks (also while growing, also when the handler empties the popup),
// lines cut at the bottom, the one program-wide popup, and the real timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Unit_form_notificaciones.h"

namespace {

void Guarda_Popup(QWidget* w, const char* nombre) {
  if (const char* dir = std::getenv("SENDERIX_GRAB_DIR"))
    w->grab().toImage().save(QString::fromStdString(std::string(dir) + "/" + nombre + ".png"));
}

class Notificaciones : public ::testing::Test {
 protected:
  void SetUp() override {
    principal = std::make_unique<QMainWindow>();
    principal->setGeometry(100, 80, 640, 480);
    principal->show();
    f = new TForm_Notificaciones(principal.get());
    ahora.Pon_Segundos(1.9e9);
    f->Reloj = [this] { return ahora; };
  }
  void Llena() {
    f->Vacia();
    f->Titulo = "New Version!";
    f->Duracion = TDifTemps(20.0);
    f->OnEnlace = [this](const DString& e) { enlaces.emplace_back(e.Texto()); };
    f->Anyade_Enlace("Opciones", "qvtx://Senderix.Exec(501);", true);
    f->Anyade_Texto("Senderix 9.1 is out: faster maps and a new friends service.");
    f->Anyade_Enlace("Download New Version", "cvdw://http://x/setup.exe", false);
    f->Anyade_Enlace("See new features", "http://x/news", false);
  }
  void Avanza(double s) { ahora.Pon_Segundos(ahora.Segundos() + s); }
  // The lower right corner of the owner.
  void Esquina() {
    const QRect m = principal->frameGeometry();
    EXPECT_EQ(f->x() + f->width(), m.left() + m.width());
    EXPECT_EQ(f->y() + f->height(), m.top() + m.height());
  }
  TLabelHiper* Enlace(int i) { return f->Cliente()->findChildren<TLabelHiper*>()[i]; }

  std::unique_ptr<QMainWindow> principal;
  TForm_Notificaciones* f = nullptr;
  TTempsUTC ahora;
  std::vector<std::string> enlaces;
};

TEST_F(Notificaciones, GrowsShowsAndShrinksOnTicks) {
  EXPECT_EQ(f->Alto_Actual, 0);
  EXPECT_EQ(f->Alto_Final, 0);
  f->TimerTimer();  // nothing before Muestra
  EXPECT_EQ(f->Alto_Actual, 0);
  Llena();
  f->Muestra();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Timer->isActive());
  EXPECT_EQ(f->Timer->interval(), 50);
  EXPECT_EQ(f->height(), 20);
  EXPECT_EQ(f->width(), 225);
  EXPECT_EQ(f->windowTitle(), "New Version!");
  Esquina();
  int ticks = 0;
  while (f->Alto_Actual < 150) {
    Avanza(0.05);
    f->TimerTimer();
    ++ticks;
    EXPECT_EQ(f->height(), 20 + 10 * ticks);
    Esquina();
  }
  EXPECT_EQ(ticks, 13);
  Guarda_Popup(f, "notificacion_llena");
  const TTempsUTC crecio = ahora;
  EXPECT_DOUBLE_EQ(f->Inicio.Segundos(), crecio.Segundos());
  // Fully grown: it stays while no more than Duracion has passed.
  for (double t : {0.05, 10.0, 19.95}) {
    ahora.Pon_Segundos(crecio.Segundos() + t);
    f->TimerTimer();
    EXPECT_EQ(f->height(), 150);
    EXPECT_EQ(f->Cerrando, 0);
  }
  ahora.Pon_Segundos(crecio.Segundos() + 20.0);
  f->TimerTimer();
  EXPECT_EQ(f->height(), 150);
  ahora.Pon_Segundos(crecio.Segundos() + 20.05);
  int encogiendo = 0;
  while (f->isVisible() && encogiendo < 50) {
    f->TimerTimer();
    ++encogiendo;
    EXPECT_EQ(f->Cerrando, 1);
    if (f->isVisible()) EXPECT_EQ(f->height(), 150 - 10 * encogiendo);
  }
  EXPECT_EQ(encogiendo, 14);
  EXPECT_FALSE(f->Timer->isActive());
  EXPECT_TRUE(enlaces.empty());

  // Each Muestra is a full cycle again.
  f->Muestra();
  EXPECT_EQ(f->Cerrando, 0);
  EXPECT_EQ(f->height(), 20);
  EXPECT_TRUE(f->isVisible());
}

TEST_F(Notificaciones, LinesAndLinksArePlacedFromTheTop) {
  Llena();
  const auto enlaces_hiper = f->Cliente()->findChildren<TLabelHiper*>();
  ASSERT_EQ(enlaces_hiper.size(), 3);
  TLabelHiper* opciones = enlaces_hiper[0];
  EXPECT_EQ(opciones->y(), 0);
  EXPECT_EQ(opciones->x(), f->Cliente()->width() - (opciones->width() + 5));
  EXPECT_STREQ(opciones->Enlace.Texto(), "qvtx://Senderix.Exec(501);");
  EXPECT_EQ(opciones->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(opciones->font().underline());
  EXPECT_EQ(opciones->palette().color(QPalette::WindowText), QColor(Qt::blue));
  // The word-wrapped text starts at 20, 10 from the left, 20 narrower than the client.
  QLabel* texto = nullptr;
  for (QLabel* l : f->Cliente()->findChildren<QLabel*>())
    if (!dynamic_cast<TLabelHiper*>(l)) texto = l;
  ASSERT_NE(texto, nullptr);
  EXPECT_EQ(texto->geometry(), QRect(10, 20, 205, texto->height()));
  EXPECT_GT(texto->height(), 15);  // two lines at least
  EXPECT_EQ(enlaces_hiper[1]->pos(), QPoint(10, 20 + texto->height() + 5));
  EXPECT_EQ(enlaces_hiper[2]->y(), 20 + texto->height() + 5 + 20);
  EXPECT_EQ(f->Y_Siguiente, 20 + texto->height() + 5 + 40);

  // Vacia destroys every line and starts at the top again.
  f->Muestra();
  f->Vacia();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->Y_Siguiente, 0);
  EXPECT_TRUE(f->Cliente()->findChildren<QWidget*>().isEmpty());

  // Lines beyond the full height are outside the window: nothing scrolls.
  for (int i = 0; i < 12; ++i) f->Anyade_Enlace(("line " + std::to_string(i)).c_str(), "x", false);
  f->Muestra();
  for (int i = 0; i < 13; ++i) f->TimerTimer();
  EXPECT_EQ(f->height(), 150);
  const auto todas = f->Cliente()->findChildren<TLabelHiper*>();
  EXPECT_EQ(todas.back()->y(), 220);
  EXPECT_LT(f->Cliente()->mapTo(f, QPoint(0, 0)).y() + todas[6]->y(), 150);
  EXPECT_GE(f->Cliente()->mapTo(f, QPoint(0, 0)).y() + todas[7]->y(), 150);
  EXPECT_EQ(f->Cliente()->pos(), QPoint(0, 20));
  Guarda_Popup(f, "notificacion_cortada");
  const QImage img = f->grab().toImage();
  EXPECT_EQ(img.height(), 150);
}

TEST_F(Notificaciones, ALinkClickWhileGrowingClosesAtOnceAndCallsOnce) {
  Llena();
  f->Muestra();
  for (int i = 0; i < 4; ++i) f->TimerTimer();
  EXPECT_EQ(f->height(), 60);
  QTest::mouseClick(Enlace(0), Qt::LeftButton);
  ASSERT_EQ(enlaces.size(), 1u);
  EXPECT_EQ(enlaces[0], "qvtx://Senderix.Exec(501);");
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(f->Timer->isActive());
  f->TimerTimer();
  EXPECT_EQ(enlaces.size(), 1u);

  // A handler that empties and refills the popup, as a new message does.
  f->OnEnlace = [this](const DString& e) {
    enlaces.emplace_back(e.Texto());
    f->Vacia();
    f->Anyade_Texto("again");
  };
  f->Muestra();
  QTest::mouseClick(Enlace(1), Qt::LeftButton);
  ASSERT_EQ(enlaces.size(), 2u);
  EXPECT_EQ(enlaces[1], "cvdw://http://x/setup.exe");
  QApplication::processEvents();
  EXPECT_TRUE(f->Cliente()->findChildren<TLabelHiper*>().isEmpty());

  // Without a handler a click changes nothing.
  f->OnEnlace = nullptr;
  f->Anyade_Enlace("x", "y", false);
  f->Muestra();
  QTest::mouseClick(Enlace(0), Qt::LeftButton);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Timer->isActive());
}

TEST_F(Notificaciones, FollowsTheMainWindowAndIsOneForTheProgram) {
  Llena();
  f->Muestra();
  principal->move(150, 120);
  QApplication::processEvents();
  Esquina();
  principal->resize(500, 400);
  QApplication::processEvents();
  Esquina();

  TForm_Notificaciones& a = Form_Notificaciones(principal.get());
  EXPECT_EQ(&a, &Form_Notificaciones(nullptr));
  EXPECT_EQ(a.parentWidget(), principal.get());
  EXPECT_TRUE(a.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(a.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(a.windowType(), Qt::Tool);
  // Its owner gone, the next use makes a new one.
  principal.reset();
  QWidget otro;
  TForm_Notificaciones& b = Form_Notificaciones(&otro);
  EXPECT_EQ(b.parentWidget(), &otro);
}

TEST_F(Notificaciones, TheRealTimerGrowsItFully) {
  f->Reloj = nullptr;
  Llena();
  f->Duracion = TDifTemps(0.0);
  f->Muestra();
  // 13 growth ticks and 14 shrinking ones at 50 ms: the popup is gone within
  // a few seconds even on a loaded machine.
  int mayor = 0;
  for (int i = 0; i < 1000 && f->isVisible(); ++i) {
    QTest::qWait(10);
    mayor = std::max(mayor, f->height());
  }
  EXPECT_EQ(mayor, 150);
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(f->Timer->isActive());

  // A tick is cheap: over 2 s of a long showing time the timer keeps firing
  // (40 ticks at 50 ms; a quarter of them is enough on a loaded machine).
  int ticks = 0;
  QObject::connect(f->Timer, &QTimer::timeout, [&ticks] { ++ticks; });
  f->Duracion = TDifTemps(60.0);
  f->Muestra();
  QTest::qWait(2000);
  EXPECT_GE(ticks, 10);
  EXPECT_LE(ticks, 41);
  EXPECT_EQ(f->height(), 150);
  EXPECT_TRUE(f->isVisible());
}

}  // namespace
