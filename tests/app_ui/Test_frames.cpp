// The frame manager: frames docked in sets (alone, as tabs, split), floating
// in tool windows, moved and minimised, and their places in [FramePos].
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Programa_prueba.h"
#include "Unit_form_modal_frame.h"
#include "Unit_frame_cjto_frames.h"

namespace {

class Frame_Prueba : public QWidget, public TFrameLateral {
 public:
  explicit Frame_Prueba(const char* clase, int ancho = -1, int alto = -1) : ancho_(ancho), alto_(alto) {
    setProperty("clase_frame", clase);
  }
  int Ancho_Preferido() override { return ancho_; }
  int Alto_Preferido() override { return alto_; }
  void Reorganiza() override { ++reorganizaciones; }
  bool Rueda_Raton(int delta, const QPoint&) override {
    ruedas.push_back(delta);
    return con_rueda;
  }
  int Acepta_Modal() override { return respuestas_ok.empty() ? 0 : (respuestas_ok.erase(respuestas_ok.begin()), 1); }
  void Salida_Modal() override { ++salidas; }
  int reorganizaciones = 0;
  int salidas = 0;
  std::vector<int> respuestas_ok;
  bool con_rueda = false;
  std::vector<int> ruedas;

 private:
  int ancho_, alto_;
};

class Frames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
  }
  void SetUp() override {
    raiz.resize(900, 700);
    for (int i = 0; i < 3; ++i) paneles[i] = new QWidget(&raiz);
    paneles[0]->setGeometry(0, 400, 900, 300);
    paneles[1]->setGeometry(0, 0, 200, 400);
    paneles[2]->setGeometry(700, 0, 200, 400);
    TFrame_Cjto_Frames::Peticiones p;
    p.Flota = [this](QWidget* f, const QPoint* punto) {
      TDatosFrame d;
      ASSERT_TRUE(gestor->Quita_Frame(f, &d));
      if (punto) {
        d.Izquierda = punto->x();
        d.Arriba = punto->y();
      }
      gestor->Flota_Frame(f, d);
    };
    p.Distribuye = [this](TFrame_Cjto_Frames*, int estado) { distribuciones.push_back(estado); };
    p.Acopla = [this](QWidget* f, int lado) { acoples.emplace_back(f, lado); };
    p.Cierra = [this](QWidget* f) { cierres.push_back(f); };
    gestor = std::make_unique<TGestorFormsPpal>(&raiz, paneles[0], paneles[1], paneles[2], p);
    raiz.show();
  }
  void TearDown() override {
    gestor.reset();
    for (const char* c : {"TFrame_3D", "TFrame_A", "TFrame_B", "TFrame_C"}) config->Graba_Valor("FramePos", c, "");
  }
  static std::string Posicion(const char* clase) {
    DString v;
    config->Lee_Valor(v, "FramePos", clase);
    return v.Texto();
  }

  QWidget raiz;
  QWidget* paneles[3] = {};
  std::unique_ptr<TGestorFormsPpal> gestor;
  std::vector<int> distribuciones;
  std::vector<std::pair<QWidget*, int>> acoples;
  std::vector<QWidget*> cierres;
};

TEST_F(Frames, SavedPlaces) {
  // The 3D frame without a key floats at its default place.
  auto* tres_d = new Frame_Prueba("TFrame_3D", 150, 100);
  config->Graba_Valor("FramePos", "TFrame_3D", "");
  gestor->Muestra_Frame(tres_d, "3D", 1, true);
  ASSERT_EQ(gestor->Flotantes().size(), 1u);
  EXPECT_EQ(gestor->Flotantes()[0]->geometry(), QRect(100, 100, 500, 460));
  EXPECT_EQ(gestor->Flotantes()[0]->Lado_Acoplado, 1);
  EXPECT_TRUE(gestor->Flotantes()[0]->isVisible());

  // Moved to another side: the place is written at once.
  TDatosFrame d;
  ASSERT_TRUE(gestor->Quita_Frame(tres_d, &d));
  EXPECT_TRUE(gestor->Flotantes().empty());
  gestor->Muestra_Frame(tres_d, d.Caption, 2, false);
  EXPECT_EQ(Posicion("TFrame_3D"), "2,0,0,300,300,0");
  EXPECT_TRUE(gestor->Cjto(2)->Contiene(tres_d));
  EXPECT_GT(tres_d->reorganizaciones, 0);
  EXPECT_EQ(paneles[2]->width(), 200);
  // Without preferred sizes the frame's own size counts, as it was before the set laid it out.
  auto* propio = new Frame_Prueba("TFrame_B");
  propio->resize(260, 90);
  gestor->Muestra_Frame(propio, "B", 2, false);
  EXPECT_EQ(paneles[2]->width(), 260);

  // A saved side wins over the asked one; a short value is no place.
  config->Graba_Valor("FramePos", "TFrame_A", "1,5,6,240,200,1");
  TDatosFrame leida;
  ASSERT_TRUE(Lee_Posicion_Frame("TFrame_A", leida));
  EXPECT_EQ(leida.Lado, 1);
  EXPECT_EQ(leida.Ancho, 240);
  EXPECT_TRUE(leida.Translucido);
  auto* a = new Frame_Prueba("TFrame_A");
  gestor->Muestra_Frame(a, "A", 0, true);
  EXPECT_TRUE(gestor->Cjto(1)->Contiene(a));
  // The panel grows to the saved width.
  EXPECT_EQ(paneles[1]->width(), 240);
  config->Graba_Valor("FramePos", "TFrame_B", "1,5,6,240");
  EXPECT_FALSE(Lee_Posicion_Frame("TFrame_B", leida));
}

TEST_F(Frames, TabsFoldBackToALoneFrame) {
  auto* a = new Frame_Prueba("TFrame_A");
  auto* b = new Frame_Prueba("TFrame_B");
  gestor->Muestra_Frame(a, "Tracks & Routes", 0, false);
  TFrame_Cjto_Frames* cjto = gestor->Cjto(0);
  EXPECT_TRUE(cjto->Modo_Solo());
  EXPECT_FALSE(cjto->Pestanyas()->isVisible());
  gestor->Muestra_Frame(b, "B", 0, false);
  EXPECT_FALSE(cjto->Modo_Solo());
  ASSERT_EQ(cjto->Pestanyas()->count(), 2);
  EXPECT_EQ(cjto->Texto_Pestanya(0), "Tracks && Routes");
  EXPECT_TRUE(cjto->Pestanyas()->isVisible());
  bool izq = true, der = true, inf = false;
  gestor->Lados_Ocupados(izq, der, inf);
  EXPECT_TRUE(inf);
  EXPECT_FALSE(izq || der);

  TDatosFrame d;
  ASSERT_TRUE(gestor->Quita_Frame(b, &d));
  EXPECT_EQ(d.Caption, "B");
  EXPECT_EQ(d.Lado, 0);
  delete b;
  EXPECT_TRUE(cjto->Modo_Solo());
  EXPECT_EQ(cjto->Frame_Actual(), a);
  EXPECT_FALSE(cjto->Pestanyas()->isVisible());
  EXPECT_EQ(a->parentWidget(), cjto);
  ASSERT_TRUE(gestor->Quita_Frame(a, &d));
  EXPECT_EQ(d.Caption, "Tracks & Routes");
  delete a;
  gestor->Lados_Ocupados(izq, der, inf);
  EXPECT_FALSE(inf);
}

TEST_F(Frames, SplitFramesOneAboveTheOther) {
  Frame_Prueba* f[3];
  for (int i = 0; i < 3; ++i) {
    f[i] = new Frame_Prueba("TFrame_C");
    gestor->Muestra_Frame(f[i], "C" + std::to_string(i), 1, false);
  }
  // A set higher than wide keeps its header on top.
  TFrame_Cjto_Frames* cjto = gestor->Cjto(1);
  paneles[1]->resize(200, 315);
  cjto->resize(200, 315);
  EXPECT_FALSE(cjto->Cabecera_Izquierda());
  QApplication::processEvents();
  cjto->Divide();
  ASSERT_NE(cjto->Division(), nullptr);
  EXPECT_FALSE(cjto->Pestanyas()->isVisible());
  const int arriba[] = {16, 123, 230};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i]->mapTo(cjto, QPoint(0, 0)).y(), arriba[i]);
    // The last one takes what is left.
    EXPECT_EQ(f[i]->height(), i < 2 ? 100 : 315 - 230);
  }
  // Back to tabs with their captions.
  cjto->Pestanyas_De_Nuevo();
  ASSERT_EQ(cjto->Pestanyas()->count(), 3);
  EXPECT_EQ(cjto->Texto_Pestanya(2), "C2");
}

TEST_F(Frames, DraggingOutMinimisingAndMaximising) {
  auto* a = new Frame_Prueba("TFrame_A");
  gestor->Muestra_Frame(a, "A", 1, false);
  TFrame_Cjto_Frames* cjto = gestor->Cjto(1);
  // 10 pixels (|dx| + |dy|) is no drag; 11 floats the frame.
  EXPECT_FALSE(cjto->Fin_Arrastre(QPoint(20, 5), QPoint(24, 11)));
  EXPECT_TRUE(gestor->Flotantes().empty());
  EXPECT_TRUE(cjto->Fin_Arrastre(QPoint(20, 5), QPoint(25, 11)));
  ASSERT_EQ(gestor->Flotantes().size(), 1u);
  EXPECT_EQ(gestor->Flotantes()[0]->Frame(), a);
  EXPECT_EQ(gestor->Flotantes()[0]->Lado_Acoplado, 1);

  auto* b = new Frame_Prueba("TFrame_B");
  gestor->Muestra_Frame(b, "B", 1, false);
  paneles[1]->resize(30, 400);
  cjto->Minimiza();
  EXPECT_TRUE(cjto->Minimizado);
  EXPECT_EQ(paneles[1]->width(), 15);
  cjto->Minimiza();
  EXPECT_FALSE(cjto->Minimizado);
  EXPECT_EQ(paneles[1]->width(), 50);
  EXPECT_EQ(distribuciones, (std::vector<int>{2, 0}));

  cjto->Maximiza();
  EXPECT_EQ(gestor->Panel_Maximizado(), paneles[1]);
  cjto->Maximiza();
  EXPECT_EQ(gestor->Panel_Maximizado(), nullptr);
  EXPECT_EQ(gestor->Num_Frames(), 2);
}

TEST_F(Frames, NarrowSetsHeaderAndOptionsMenu) {
  auto* a = new Frame_Prueba("TFrame_A");
  auto* b = new Frame_Prueba("TFrame_B");
  gestor->Muestra_Frame(a, "A", 1, false);
  TFrame_Cjto_Frames* cjto = gestor->Cjto(1);
  cjto->resize(200, 400);
  EXPECT_FALSE(cjto->Cabecera_Izquierda());
  EXPECT_FALSE(cjto->Minimizado);
  // Lone mode: no tabs or split entries; the positions act on the lone frame.
  cjto->PopupMenuOpcionesPopup();
  EXPECT_FALSE(cjto->PopupMenuTabs->isVisible());
  EXPECT_TRUE(cjto->PopupMenuHorizontal->isVisible());
  EXPECT_TRUE(cjto->PopupMenuVertical->isChecked());
  EXPECT_FALSE(cjto->PopupMenuDerecha->isChecked());
  EXPECT_EQ(cjto->PopupMenuFloat->text(), "Floating");
  EXPECT_EQ(cjto->MenuMinimizar->text(), "Minimize");
  cjto->PopupMenuHorizontal->trigger();
  cjto->PopupMenuCerrar->trigger();
  ASSERT_EQ(acoples.size(), 1u);
  EXPECT_EQ(acoples[0], std::make_pair(static_cast<QWidget*>(a), 0));
  EXPECT_EQ(cierres, std::vector<QWidget*>{a});

  gestor->Muestra_Frame(b, "B", 1, false);
  cjto->PopupMenuOpcionesPopup();
  EXPECT_TRUE(cjto->PopupMenuTabs->isVisible());
  EXPECT_TRUE(cjto->PopupMenuTabs->isChecked());
  EXPECT_FALSE(cjto->PopupMenuSplit->isChecked());
  cjto->PopupMenuSplit->trigger();
  cjto->PopupMenuOpcionesPopup();
  EXPECT_TRUE(cjto->PopupMenuSplit->isChecked());
  cjto->PopupMenuTabs->trigger();
  EXPECT_EQ(cjto->Pestanyas()->count(), 2);

  // Wider than high: the header goes to the left, the buttons one below the other.
  cjto->resize(300, 200);
  EXPECT_TRUE(cjto->Cabecera_Izquierda());
  EXPECT_EQ(cjto->Panel_Botones()->findChild<QWidget*>("BotCerrar")->pos(), QPoint(1, 27));
  EXPECT_EQ(cjto->Pestanyas()->geometry().left(), TFrame_Cjto_Frames::Alto_Cabecera);

  // 15 wide counts as minimised: no position entries, and a drag does nothing.
  cjto->resize(15, 400);
  EXPECT_TRUE(cjto->Minimizado);
  EXPECT_TRUE(cjto->Cabecera_Izquierda());
  cjto->PopupMenuOpcionesPopup();
  EXPECT_FALSE(cjto->PopupMenuFloat->isVisible());
  EXPECT_TRUE(cjto->MenuMinimizar->isChecked());
  cjto->Mueve_Arrastre(QPoint(5, 5), QPoint(5, 60));
  EXPECT_EQ(cjto->Fantasma(), nullptr);
  EXPECT_FALSE(cjto->Fin_Arrastre(QPoint(5, 5), QPoint(5, 60)));
  EXPECT_TRUE(gestor->Flotantes().empty());
  // 15 high likewise, with the header on top.
  cjto->resize(200, 15);
  EXPECT_TRUE(cjto->Minimizado);
  EXPECT_FALSE(cjto->Cabecera_Izquierda());
}

TEST_F(Frames, DragGhostFollowsTheMouse) {
  auto* a = new Frame_Prueba("TFrame_A");
  gestor->Muestra_Frame(a, "Ghost", 2, false);
  TFrame_Cjto_Frames* cjto = gestor->Cjto(2);
  cjto->resize(200, 300);
  cjto->Mueve_Arrastre(QPoint(20, 5), QPoint(60, 25));
  QWidget* fantasma = cjto->Fantasma();
  ASSERT_NE(fantasma, nullptr);
  EXPECT_TRUE(fantasma->isVisible());
  EXPECT_EQ(fantasma->size(), QSize(200, 300));
  EXPECT_EQ(fantasma->windowTitle(), "Ghost");
  EXPECT_EQ(fantasma->geometry().topLeft(), cjto->mapToGlobal(QPoint(40, 20)));
  // An outline: the border is in the mask, the inside is not.
  EXPECT_TRUE(fantasma->mask().contains(QPoint(2, 100)));
  EXPECT_TRUE(fantasma->mask().contains(QPoint(100, 10)));
  EXPECT_FALSE(fantasma->mask().contains(QPoint(100, 100)));
  cjto->Mueve_Arrastre(QPoint(20, 5), QPoint(70, 45));
  EXPECT_EQ(cjto->Fantasma(), fantasma);
  EXPECT_EQ(fantasma->geometry().topLeft(), cjto->mapToGlobal(QPoint(50, 40)));
  EXPECT_TRUE(cjto->Fin_Arrastre(QPoint(20, 5), QPoint(70, 45)));
  EXPECT_EQ(cjto->Fantasma(), nullptr);
  ASSERT_EQ(gestor->Flotantes().size(), 1u);
  EXPECT_EQ(gestor->Flotantes()[0]->geometry().topLeft(), cjto->mapToGlobal(QPoint(50, 40)));
}

TEST_F(Frames, WheelSizesAndFloatingPlaces) {
  auto* a = new Frame_Prueba("TFrame_A", 260, 80);
  auto* b = new Frame_Prueba("TFrame_B", 180, 120);
  auto* c = new Frame_Prueba("TFrame_C");
  gestor->Muestra_Frame(a, "A", 1, false);
  gestor->Muestra_Frame(b, "B", 1, false);
  TFrame_Cjto_Frames* izquierda = gestor->Cjto(1);
  // The frame that opens comes to the front; A is brought back for the wheel.
  EXPECT_EQ(izquierda->Frame_Actual(), b);
  gestor->Activa_Frame(a);
  izquierda->resize(260, 400);
  QApplication::processEvents();
  const QPoint dentro = izquierda->mapToGlobal(QPoint(100, 100));

  // The shown frame takes the wheel only when it has a wheel of its own.
  EXPECT_FALSE(gestor->Rueda_Raton(-120, dentro));
  EXPECT_EQ(a->ruedas, std::vector<int>{-120});
  a->con_rueda = true;
  EXPECT_TRUE(gestor->Rueda_Raton(120, dentro));
  EXPECT_FALSE(gestor->Rueda_Raton(120, izquierda->mapToGlobal(QPoint(400, 100))));
  EXPECT_EQ(a->ruedas.size(), 2u);
  EXPECT_TRUE(b->ruedas.empty());
  gestor->Activa_Frame(b);
  EXPECT_EQ(izquierda->Frame_Actual(), b);
  EXPECT_TRUE(gestor->Frame_Acoplado(b));

  // A floating frame under the point is asked first.
  TDatosFrame d{"C", 3, 300, 300, 200, 150, false};
  TFormFlotante* f = gestor->Flota_Frame(c, d);
  c->con_rueda = true;
  EXPECT_TRUE(gestor->Rueda_Raton(-120, f->mapToGlobal(QPoint(10, 10))));
  EXPECT_EQ(c->ruedas, std::vector<int>{-120});
  EXPECT_FALSE(gestor->Frame_Acoplado(c));
  gestor->Anyade_Titulo_Flotante(c, "(2)");
  EXPECT_EQ(f->windowTitle(), "C (2)");
  // Moving it saves its place as floating.
  f->setGeometry(320, 310, 200, 150);
  QApplication::processEvents();
  EXPECT_EQ(Posicion("TFrame_C").substr(0, 10), "3,320,310,");

  // Sizes again: the largest preferred width of the set's frames.
  izquierda->Maximizado = true;
  gestor->Reinicia_Tamanyos();
  EXPECT_FALSE(izquierda->Maximizado);
  EXPECT_EQ(paneles[1]->width(), 260);
}

// A frame whose layout needs a minimum size.
class Frame_Con_Minimo : public Frame_Prueba {
 public:
  Frame_Con_Minimo(const char* clase, int ancho, QSize minimo) : Frame_Prueba(clase, ancho), minimo_(minimo) {}
  QSize minimumSizeHint() const override { return minimo_; }

 private:
  QSize minimo_;
};

// The main window's arrangement: a side panel left of a column that holds the
// map above the bottom panel, in splitters. A frame docked at the bottom that
// needs more width than the column has takes it from the side panel (the
// window, wider than the screen, cannot grow), down to what the side's own
// frame needs (its minimum, the set's 15-pixel header added) and never under
// 120 pixels.
TEST_F(Frames, ABottomFrameTakesTheWidthItsLayoutNeedsFromTheSides) {
  struct Caso {
    int minimo_izquierda;  // the left frame's minimum width
    int minimo_inferior;   // the bottom frame's
  };
  for (const Caso& caso : {Caso{0, 700}, Caso{0, 900}, Caso{50, 700}, Caso{385, 700}}) {
    SCOPED_TRACE(std::to_string(caso.minimo_izquierda) + " " + std::to_string(caso.minimo_inferior));
    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    auto* horizontal = new QSplitter(Qt::Horizontal, &ventana);
    capa->addWidget(horizontal);
    auto* izquierda = new QWidget(horizontal);
    auto* columna = new QWidget(horizontal);
    auto* derecha = new QWidget(horizontal);
    horizontal->addWidget(izquierda);
    horizontal->addWidget(columna);
    horizontal->addWidget(derecha);
    horizontal->setStretchFactor(1, 1);
    derecha->hide();
    auto* capa_columna = new QVBoxLayout(columna);
    capa_columna->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical, columna);
    capa_columna->addWidget(vertical);
    vertical->addWidget(new QWidget(vertical));
    auto* inferior = new QWidget(vertical);
    vertical->addWidget(inferior);
    ventana.resize(1000, 600);
    ventana.show();
    QApplication::processEvents();
    ASSERT_GT(ventana.frameGeometry().right(), ventana.screen()->availableGeometry().right());
    TGestorFormsPpal g(&ventana, inferior, izquierda, derecha, TFrame_Cjto_Frames::Peticiones{});
    auto* a = new Frame_Con_Minimo("TFrame_A", 500, QSize(caso.minimo_izquierda, 10));
    g.Muestra_Frame(a, "A", 1, false);
    QApplication::processEvents();
    ASSERT_EQ(izquierda->width(), 500);
    const int total = izquierda->width() + columna->width();

    auto* b = new Frame_Con_Minimo("TFrame_B", -1, QSize(caso.minimo_inferior, 100));
    g.Muestra_Frame(b, "B", 0, false);
    QApplication::processEvents();
    const int pedido = caso.minimo_inferior + 15;
    const int suelo = std::max(120, caso.minimo_izquierda + 15);
    const int esperado = std::max(suelo, total - pedido);
    EXPECT_EQ(ventana.width(), 1000);
    EXPECT_EQ(izquierda->width(), esperado);
    EXPECT_EQ(izquierda->width() + columna->width(), total);
    if (esperado > suelo) EXPECT_EQ(columna->width(), pedido);

    // A frame that asks for no more than the column has changes nothing.
    auto* c = new Frame_Con_Minimo("TFrame_C", -1, QSize(200, 100));
    g.Muestra_Frame(c, "C", 0, false);
    QApplication::processEvents();
    EXPECT_EQ(izquierda->width(), esperado);
  }
}

// Runs the host, pressing its buttons from the event loop in order ("ok",
// "cancel", "close").
bool Ejecuta_Pulsando(TFormModalFrame& host, QWidget* frame, bool botones, std::vector<std::string> pulsa,
                      QWidget** padre_visto = nullptr) {
  auto paso = std::make_shared<std::function<void()>>();
  *paso = [&host, pulsa, padre_visto, frame, paso, i = size_t(0)]() mutable {
    if (!host.isVisible()) {
      QTimer::singleShot(5, *paso);
      return;
    }
    if (padre_visto) *padre_visto = frame->parentWidget();
    if (i >= pulsa.size()) return;
    const std::string p = pulsa[i++];
    if (p == "ok") host.BotOk->click();
    else if (p == "cancel") host.BotCancelar->click();
    else host.reject();
    if (host.isVisible()) QTimer::singleShot(5, *paso);
  };
  QTimer::singleShot(0, *paso);
  const bool r = host.Ejecuta(frame, botones, "Modal");
  *paso = nullptr;
  return r;
}

TEST_F(Frames, ModalHostAsksTheFrameOnOk) {
  Frame_Prueba frame("TFrame_A");
  {
    // The first OK is refused by the frame and the window stays; the second closes it.
    TFormModalFrame host(&raiz);
    frame.respuestas_ok = {1};
    QWidget* padre = nullptr;
    EXPECT_TRUE(Ejecuta_Pulsando(host, &frame, true, {"ok", "ok"}, &padre));
    EXPECT_EQ(padre, &host);
    EXPECT_TRUE(frame.respuestas_ok.empty());
    EXPECT_EQ(host.size(), QSize(400, 400));
    EXPECT_EQ(host.BotOk->geometry(), QRect(8, 4, 100, 27));
    EXPECT_EQ(host.BotCancelar->geometry(), QRect(120, 4, 100, 27));
    EXPECT_EQ(frame.parentWidget(), nullptr);
    EXPECT_EQ(frame.salidas, 1);
  }
  {
    TFormModalFrame host(&raiz);
    EXPECT_FALSE(Ejecuta_Pulsando(host, &frame, true, {"cancel"}));
  }
  {
    // Without buttons the result is true however the window closed.
    TFormModalFrame host(&raiz);
    EXPECT_TRUE(Ejecuta_Pulsando(host, &frame, false, {"close"}));
    EXPECT_EQ(host.BotOk, nullptr);
  }
  EXPECT_EQ(frame.salidas, 3);
}

}  // namespace
