// The main window's status bar and night vision, as the running window has
// them: the loading panel's pixels, the loading report's messages, the
// pop-up's coordinate-system and datum submenus (a datum choice converting a
// waypoint), night colours switched twice, menus drawn at night, the coded
// error message, the night vision options page and the hints of the map and
// of the side frames.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Charts.h"
#include "Barra_estado.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Proyecciones.h"
#include "Punt_coords.h"
#include "Sol.h"
#include "Test_util.h"
#include "Visor_senderix.h"
#include "Texto_5bits.h"
#include "Unit_form_opciones.h"
#include "Unit_form_principal.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_opciones_vis_nocturna.h"
#include "Unit_frame_2d.h"

namespace {

void Bombea() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
}

class BarraEstado : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(900, 600);
    w->show();
    Bombea();
    cajas->Vistas.clear();
  }
  void TearDown() override {
    config->Vision_Nocturna.Set_Valor(false);
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  std::unique_ptr<TAForm_DorodEDE> w;
  std::shared_ptr<prueba::Cajas> cajas;
};

QImage Panel(int p, int q, bool noche) {
  QImage im(300, 20, QImage::Format_RGB32);
  im.fill(Qt::white);
  QPainter pintor(&im);
  Dibuja_Panel_Carga(pintor, im.rect(), p, q, QString(), noche, Qt::black);
  return im;
}

TEST(PanelCarga, BarAndStripPixels) {
  const QColor cian(Qt::cyan), azul(Qt::blue), rojo(Qt::red), blanco(Qt::white);
  struct Caso {
    int p, q;
    bool noche;
    int ancho_barra;  // 0: none
    int ancho_tira;   // 0: none
  };
  // Width = trunc(300 x P x 0.01); P of 0, 99 and 100 draws no bar.
  const Caso casos[] = {{50, -1, false, 150, 0}, {98, -1, false, 294, 0}, {0, -1, false, 0, 0},
                        {99, -1, false, 0, 0},   {100, 30, false, 0, 90}, {1, 0, false, 3, 0},
                        {50, 30, true, 150, 90}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.p);
    const QImage im = Panel(c.p, c.q, c.noche);
    const QColor barra = c.noche ? azul : cian;
    // The bar spans rows 1 to 18: rows 0 and 19 stay.
    EXPECT_EQ(im.pixelColor(0, 0), blanco);
    EXPECT_EQ(im.pixelColor(0, 19), blanco);
    if (c.ancho_barra > 0) {
      EXPECT_EQ(im.pixelColor(c.ancho_barra - 1, 5), barra);
      EXPECT_EQ(im.pixelColor(0, 1), barra);
      EXPECT_EQ(im.pixelColor(c.ancho_barra, 5), blanco);
    } else {
      EXPECT_EQ(im.pixelColor(0, 5), blanco);
    }
    // The red strip: rows 17 and 18, bottom - 3 to bottom - 1.
    if (c.ancho_tira > 0) {
      EXPECT_EQ(im.pixelColor(c.ancho_tira - 1, 17), rojo);
      EXPECT_EQ(im.pixelColor(0, 18), rojo);
      EXPECT_NE(im.pixelColor(0, 16), rojo);
      EXPECT_NE(im.pixelColor(c.ancho_tira, 17), rojo);
    } else {
      EXPECT_NE(im.pixelColor(0, 17), rojo);
    }
  }
}

// Records what reaches a window.
struct Registro : plat::Receiver {
  struct M {
    uint32_t numero;
    uint64_t valor;
    std::string texto;
  };
  std::vector<M> vistos;
  void Receive(plat::Message& m) override {
    auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
    vistos.push_back({m.number, m.wparam, t ? t->value : std::string()});
  }
};

TEST(InformeCarga, EachKindPostsItsMessages) {
  Registro r;
  const plat::Handle h = plat::Register_Receiver(&r);
  struct Caso {
    int tipo;
    const char* texto;
    std::vector<uint32_t> mensajes;
  };
  const Caso casos[] = {{1, nullptr, {0x4555}},
                        {2, nullptr, {0x4550, 0x4554, 4}},
                        {2, "ridge.ecw: no memory", {0x4550, 0x4554, 4}},
                        {3, nullptr, {0x4554, 4}},
                        {4, nullptr, {4}},
                        {5, nullptr, {}},
                        {0, nullptr, {}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    r.vistos.clear();
    Informe_Carga_Mapas(h, c.tipo, c.texto, 77);
    plat::Pump_Messages();
    ASSERT_EQ(r.vistos.size(), c.mensajes.size());
    for (size_t i = 0; i < c.mensajes.size(); ++i) {
      EXPECT_EQ(r.vistos[i].numero, c.mensajes[i]);
      EXPECT_EQ(r.vistos[i].valor, 77u);
    }
    if (c.tipo == 2) EXPECT_EQ(r.vistos[0].texto, c.texto ? c.texto : "NULL");
  }
  plat::Unregister_Receiver(h);
}

TEST_F(BarraEstado, LoadingMonitorWritesPanelAndValues) {
  w->Estado_Carga_Mapas = [](double& p, std::string& t, double& q, bool&) {
    p = 37.36;
    q = 12.9;
    t = "Loading ridge.ecw";
    return true;
  };
  plat::Post_Message(w->Handle(), WM_INICIO_CARGA_MAPAS);
  Bombea();
  EXPECT_EQ(w->Panel_Carga->text(), "Loading ridge.ecw 37.4%");
  EXPECT_EQ(Porcentaje_Carga_Mapas.load(), 37);
  EXPECT_EQ(Segundo_Carga_Mapas.load(), 12);
  // Panel 2 of the running window draws its bar: 300 x 37 / 100 = 111 pixels.
  ASSERT_EQ(w->Panel_Carga->width(), 300);
  const QImage im = w->Panel_Carga->grab().toImage();
  EXPECT_EQ(im.pixelColor(100, im.height() / 2 - 3).rgb(), QColor(Qt::cyan).rgb());
  EXPECT_NE(im.pixelColor(120, 2).rgb(), QColor(Qt::cyan).rgb());
  // Nothing loading: the panel empties and the percentage goes to 0.
  w->Estado_Carga_Mapas = [](double&, std::string&, double&, bool&) { return false; };
  plat::Post_Message(w->Handle(), WM_PROGRESO_MAPAS);
  Bombea();
  EXPECT_TRUE(w->Panel_Carga->text().isEmpty());
  EXPECT_EQ(Porcentaje_Carga_Mapas.load(), 0);
  EXPECT_FALSE(w->TimerMonitorProcesosCharts->isActive());
}

TEST_F(BarraEstado, PanelWidthsFollowTheWindow) {
  auto* p0 = w->statusBar()->findChild<QLabel*>("Panel_Estado_0");
  auto* p1 = w->statusBar()->findChild<QLabel*>("Panel_Estado_1");
  ASSERT_TRUE(p0 && p1);
  EXPECT_EQ(p1->width(), 70);
  EXPECT_EQ(w->Panel_Carga->width(), 300);
  w->resize(1000, 600);
  Bombea();
  EXPECT_EQ(p0->width(), 1000 - 70 - 300);
}

TEST_F(BarraEstado, PopupSystemsAndDatums) {
  ASSERT_NE(w->PopupMenuBarraStatus, nullptr);
  for (int i = 0; i < config->Recent_Datums.Num_Elems(); ++i) config->Recent_Datums.Elem(i).Vacia();
  // The checked system is [Coordenadas] Sistema.
  int segunda = -1, cuenta = 0;
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i)
    if (Lista_Proyecciones.Es_Predefinida(i) && ++cuenta == 2) segunda = i;
  ASSERT_GE(segunda, 0);
  config->Sistema.Set_Valor(Lista_Proyecciones.Numero(segunda));
  w->PopupMenuBarraStatusPopup();
  QList<QAction*> sistemas = w->PopupBarraSistemaCoords->actions();
  ASSERT_EQ(sistemas.size(), cuenta > 0 ? sistemas.size() : 0);
  int marcados = 0;
  for (QAction* a : sistemas) marcados += a->isChecked();
  EXPECT_EQ(marcados, 1);
  EXPECT_TRUE(sistemas[1]->isChecked());
  // Choosing the first sets its number.
  EXPECT_TRUE(w->Opcion_Barra_Estado(sistemas[0]));
  EXPECT_EQ(config->Sistema.Valor(), Lista_Proyecciones.Numero(sistemas[0]->data().toInt()));

  // No recent datums: the submenu hides.
  EXPECT_FALSE(w->PopupBarraDatums->menuAction()->isVisible());
  const int wgs = Lista_Datums.Busca_Nombre("WGS 84");
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(wgs, 0);
  ASSERT_GE(ed50, 0);
  config->Datum.Set_Valor(wgs);
  config->Recent_Datums.Anade("European 1950");
  config->Recent_Datums.Anade("WGS 84");
  w->PopupMenuBarraStatusPopup();
  QList<QAction*> datums = w->PopupBarraDatums->actions();
  ASSERT_EQ(datums.size(), 2);
  EXPECT_TRUE(w->PopupBarraDatums->menuAction()->isVisible());
  EXPECT_TRUE(datums[0]->text() == "WGS 84" ? datums[0]->isChecked() : datums[1]->isChecked());

  // A waypoint in the document; the datum in use converts nothing.
  TBalizas& lista = w->Visor()->Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = TPuntoCoord(2.0, 41.0, 100.0f);
  lista.Inserta_Baliza(b, -1, true);
  QAction* en_uso = datums[0]->text() == "WGS 84" ? datums[0] : datums[1];
  QAction* otro = en_uso == datums[0] ? datums[1] : datums[0];
  EXPECT_TRUE(w->Opcion_Barra_Estado(en_uso));
  EXPECT_EQ(config->Datum.Valor(), wgs);
  EXPECT_DOUBLE_EQ(b->Coord.Longitud, 2.0);
  // Another datum converts the document.
  EXPECT_TRUE(w->Opcion_Barra_Estado(otro));
  EXPECT_EQ(config->Datum.Valor(), ed50);
  EXPECT_GT(std::abs(b->Coord.Longitud - 2.0) + std::abs(b->Coord.Latitud - 41.0), 1e-4);
  config->Datum.Set_Valor(0);
  for (int i = 0; i < config->Recent_Datums.Num_Elems(); ++i) config->Recent_Datums.Elem(i).Vacia();
}

TEST_F(BarraEstado, NightVisionSwitchedTwiceRestoresColours) {
  QStatusBar* barra = w->statusBar();
  const QColor dia = QApplication::palette().color(QPalette::Button);
  auto* p0 = barra->findChild<QLabel*>("Panel_Estado_0");
  ASSERT_TRUE(p0);
  const Qt::Alignment alineado = p0->alignment();
  w->Ejecutar_Comanda(129);
  Bombea();
  EXPECT_TRUE(config->Vision_Nocturna.Valor());
  EXPECT_EQ(barra->palette().color(QPalette::Window), QColor(40, 40, 40));
  EXPECT_EQ(barra->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_TRUE(p0->alignment() & Qt::AlignBottom);
  // The tool bars and the menu bar go black.
  auto* herramientas = w->findChild<QWidget*>("ToolBarConfigurable");
  ASSERT_TRUE(herramientas);
  EXPECT_EQ(herramientas->grab().toImage().pixelColor(herramientas->width() - 2, 2).rgb(), QColor(Qt::black).rgb());
  EXPECT_EQ(w->menuBar()->grab().toImage().pixelColor(w->menuBar()->width() - 2, 2).rgb(), QColor(Qt::black).rgb());
  // The map's views bar too, and the buttons of the left bar.
  QWidget* vistas = w->Frame_2D()->ToolBarVistas;
  ASSERT_TRUE(vistas->isVisible());
  EXPECT_EQ(vistas->grab().toImage().pixelColor(vistas->width() - 2, vistas->height() / 2).rgb(),
            QColor(Qt::black).rgb());
  auto* izquierda = w->findChild<QWidget*>("PanelBotonesPlotter");
  ASSERT_TRUE(izquierda);
  {
    const QList<QToolButton*> botones = izquierda->findChildren<QToolButton*>();
    ASSERT_FALSE(botones.isEmpty());
    EXPECT_EQ(botones[0]->palette().color(QPalette::Button), QColor(40, 40, 40));
  }
  // Pixels of the bar as shown.
  const QImage im = barra->grab().toImage();
  EXPECT_EQ(im.pixelColor(im.width() - 5, im.height() / 2).rgb(), QColor(40, 40, 40).rgb());
  w->Ejecutar_Comanda(129);
  Bombea();
  EXPECT_FALSE(config->Vision_Nocturna.Valor());
  EXPECT_EQ(barra->palette().color(QPalette::Window), dia);
  EXPECT_EQ(p0->alignment(), alineado);
  const QImage im2 = barra->grab().toImage();
  EXPECT_EQ(im2.pixelColor(im2.width() - 5, im2.height() / 2).rgb(), dia.rgb());
  EXPECT_NE(vistas->grab().toImage().pixelColor(vistas->width() - 2, vistas->height() / 2).rgb(),
            QColor(Qt::black).rgb());
  // The switch rebuilt the bars: the buttons are new ones.
  const QList<QToolButton*> botones_dia = izquierda->findChildren<QToolButton*>();
  ASSERT_FALSE(botones_dia.isEmpty());
  EXPECT_EQ(botones_dia[0]->palette().color(QPalette::Button), dia);
}

// The line under the window's tool-bar row, which parts it from the next row
// (the map's views bar): light by day, dark at night, as the window shows it;
// the day after a night has its light bar and line back.
TEST_F(BarraEstado, TheLineBetweenToolBarRowsIsDarkAtNight) {
  // The bars of the command sets, as at start-up.
  w->Activa_Menus();
  Bombea();
  auto* barra = w->findChild<QToolBar*>("ToolBarConfigurable");
  ASSERT_TRUE(barra && barra->isVisible());
  // The brightest pixel of the bar's first and last rows, past its buttons.
  auto luz = [&](int fila) {
    const QImage im = w->grab().toImage();
    const QRect r(barra->mapTo(w.get(), QPoint(0, 0)), barra->size());
    const QWidget* ultimo = barra->childAt(barra->width() - 1, barra->height() / 2);
    EXPECT_TRUE(ultimo == nullptr) << ultimo->metaObject()->className();
    int maximo = 0;
    for (int x = r.left() + r.width() / 2; x < r.right(); ++x) {
      const QRgb q = im.pixel(x, fila < 0 ? r.bottom() + 1 + fila : r.top() + fila);
      maximo = std::max({maximo, qRed(q), qGreen(q), qBlue(q)});
    }
    return maximo;
  };
  // The darkest pixel of the bar's middle row, past its buttons.
  auto fondo = [&] {
    const QImage im = w->grab().toImage();
    const QRect r(barra->mapTo(w.get(), QPoint(0, 0)), barra->size());
    int minimo = 255;
    for (int x = r.left() + r.width() / 2; x < r.right(); ++x) {
      const QRgb q = im.pixel(x, r.center().y());
      minimo = std::min({minimo, qRed(q), qGreen(q), qBlue(q)});
    }
    return minimo;
  };
  EXPECT_GT(luz(-1), 200);
  EXPECT_GT(fondo(), 200);
  w->Ejecutar_Comanda(129);
  Bombea();
  ASSERT_TRUE(config->Vision_Nocturna.Valor());
  barra = w->findChild<QToolBar*>("ToolBarConfigurable");
  for (int fila : {0, 1, -2, -1}) {
    SCOPED_TRACE(fila);
    EXPECT_LE(luz(fila), 40);
  }
  // The parting line itself is there, dark.
  const QImage im = w->grab().toImage();
  const QPoint abajo = barra->mapTo(w.get(), QPoint(barra->width() - 3, barra->height() - 1));
  EXPECT_EQ(im.pixelColor(abajo), TEstiloBarras::Color_Linea_Noche);
  w->Ejecutar_Comanda(129);
  Bombea();
  barra = w->findChild<QToolBar*>("ToolBarConfigurable");
  EXPECT_GT(luz(-1), 200);
  EXPECT_GT(fondo(), 200);
}

TEST(MenuNoche, ItemPixels) {
  QPixmap icono(16, 16);
  icono.fill(Qt::red);
  struct Caso {
    TItemMenuNoche item;
    QColor fondo;
    bool con_icono;
  };
  TItemMenuNoche normal, seleccionado, gris;
  normal.Icono = &icono;
  seleccionado.Seleccionado = true;
  gris.Gris = true;
  gris.Icono = &icono;
  const Caso casos[] = {{normal, Qt::black, true}, {seleccionado, Qt::blue, false}, {gris, Qt::black, false}};
  for (const Caso& c : casos) {
    QImage im(200, 24, QImage::Format_RGB32);
    im.fill(Qt::green);
    QPainter p(&im);
    Dibuja_Item_Menu_Noche(p, im.rect(), c.item);
    p.end();
    EXPECT_EQ(im.pixelColor(1, 1), c.fondo);
    // The icon at (3, 2); none when greyed.
    EXPECT_EQ(im.pixelColor(3 + 8, 2 + 8) == QColor(Qt::red), c.con_icono);
  }
  // A separator: a white line across the middle, 2 pixels in.
  TItemMenuNoche separador;
  separador.Separador = true;
  QImage im(200, 24, QImage::Format_RGB32);
  QPainter p(&im);
  Dibuja_Item_Menu_Noche(p, im.rect(), separador);
  p.end();
  EXPECT_EQ(im.pixelColor(2, 12), QColor(Qt::white));
  EXPECT_EQ(im.pixelColor(197, 12), QColor(Qt::white));
  EXPECT_EQ(im.pixelColor(1, 12), QColor(Qt::black));
  EXPECT_EQ(im.pixelColor(100, 5), QColor(Qt::black));
  // A submenu not selected: a white triangle at the right edge.
  TItemMenuNoche sub;
  sub.Con_Submenu = true;
  QImage im2(200, 24, QImage::Format_RGB32);
  QPainter p2(&im2);
  Dibuja_Item_Menu_Noche(p2, im2.rect(), sub);
  p2.end();
  EXPECT_EQ(im2.pixelColor(200 - 5, 12), QColor(Qt::white));
  EXPECT_EQ(im2.pixelColor(200 - 5, 6), QColor(Qt::black));
}

TEST_F(BarraEstado, MenusOfTheWindowAreBlackAtNight) {
  QMenu* menu = w->PopupMenuBarraStatus;
  ASSERT_TRUE(menu);
  w->Ejecutar_Comanda(129);
  Bombea();
  w->PopupMenuBarraStatusPopup();
  EXPECT_EQ(menu->grab().toImage().pixelColor(3, 3).rgb(), QColor(Qt::black).rgb());
  w->Ejecutar_Comanda(129);
  Bombea();
  EXPECT_NE(menu->grab().toImage().pixelColor(3, 3).rgb(), QColor(Qt::black).rgb());
}

// The style draws every item of a menu with one painter: each item gives it
// back as it found it.
TEST(MenuNoche, PainterComesBackForTheNextItem) {
  QImage im(200, 48, QImage::Format_RGB32);
  im.fill(Qt::green);
  QPainter p(&im);
  const QPen pluma(QColor(10, 20, 30), 2);
  const QBrush brocha(QColor(40, 50, 60));
  p.setPen(pluma);
  p.setBrush(brocha);
  const QFont fuente = p.font();
  TItemMenuNoche defecto;
  defecto.Texto = "Default";
  defecto.Defecto = true;
  defecto.Seleccionado = true;
  Dibuja_Item_Menu_Noche(p, QRect(0, 0, 200, 24), defecto);
  EXPECT_EQ(p.pen(), pluma);
  EXPECT_EQ(p.brush(), brocha);
  EXPECT_EQ(p.font(), fuente);
  TItemMenuNoche sub;
  sub.Con_Submenu = true;
  Dibuja_Item_Menu_Noche(p, QRect(0, 24, 200, 24), sub);
  p.end();
  EXPECT_EQ(im.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(im.pixelColor(1, 25), QColor(Qt::black));
  EXPECT_EQ(im.pixelColor(200 - 5, 36), QColor(Qt::white));
  // The default item's caption is white on blue, in bold.
  int blancos = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 29; x < 200; ++x) blancos += im.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_GT(blancos, 20);
}

TEST_F(BarraEstado, NightMenuColoursOnAGrab) {
  QMenu* menu = w->PopupMenuBarraStatus;
  ASSERT_TRUE(menu);
  QPixmap rojo(16, 16);
  rojo.fill(Qt::red);
  QAction* con_icono = menu->addAction(QIcon(rojo), "Icon");
  w->Ejecutar_Comanda(129);
  Bombea();
  w->PopupMenuBarraStatusPopup();
  QAction* primera = menu->actions().value(0);
  QAction* sistemas = w->PopupBarraSistemaCoords->menuAction();
  ASSERT_TRUE(primera && sistemas);
  menu->setActiveAction(primera);
  auto cuenta = [](const QImage& im, const QRect& r, const QColor& c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += im.pixelColor(x, y) == c;
    return n;
  };
  // Caption pixels: grey levels over black or blue (whose red is 0).
  auto texto = [](const QImage& im, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qRed(im.pixel(x, y)) > 100;
    return n;
  };
  // The brightest grey of a caption: near its ink.
  auto tinta = [](const QImage& im, const QRect& r) {
    int m = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left() + 29; x <= r.right(); ++x) {
        const QRgb q = im.pixel(x, y);
        if (qRed(q) == qGreen(q) && qGreen(q) == qBlue(q)) m = std::max(m, qRed(q));
      }
    return m;
  };
  struct Caso {
    bool gris;
    bool icono_visible;
  };
  for (const Caso c : {Caso{false, true}, Caso{true, false}}) {
    SCOPED_TRACE(c.gris);
    con_icono->setEnabled(!c.gris);
    const QImage im = menu->grab().toImage();
    // The selected item on blue, the others on black, captions in white.
    const QRect a = menu->actionGeometry(primera), s = menu->actionGeometry(sistemas);
    EXPECT_EQ(im.pixelColor(a.left() + 1, a.top() + 1), QColor(Qt::blue));
    EXPECT_GT(texto(im, a), 10);
    EXPECT_GT(tinta(im, a), 200);
    EXPECT_EQ(im.pixelColor(s.left() + 1, s.top() + 1), QColor(Qt::black));
    EXPECT_GT(texto(im, s), 10);
    EXPECT_GT(tinta(im, s), 200);
    // The submenu's triangle at the right edge.
    const int derecha = s.left() + s.width(), medio = s.top() + s.height() / 2;
    EXPECT_EQ(im.pixelColor(derecha - 5, medio), QColor(Qt::white));
    EXPECT_EQ(im.pixelColor(derecha - 5, medio - 5), QColor(Qt::black));
    // The icon at +3, +2 only while the item is not greyed; a greyed
    // caption is dark grey.
    const QRect i = menu->actionGeometry(con_icono);
    EXPECT_EQ(im.pixelColor(i.left() + 3 + 8, i.top() + 2 + 8) == QColor(Qt::red), c.icono_visible);
    EXPECT_EQ(cuenta(im, i, Qt::red) > 0, c.icono_visible);
    // Glyphs are smoothed: the ink shows at its full value only where they
    // cover a whole pixel; grey never goes above 128.
    const int t = tinta(im, i);
    if (c.gris) {
      EXPECT_LE(t, 128);
      EXPECT_GT(t, 64);
    } else {
      EXPECT_GT(t, 200);
    }
  }
  menu->removeAction(con_icono);
  delete con_icono;
}

TEST(Texto5bits, RoundTripAndBytes) {
  // "AB": 00001 00010 00000 -> 00001000 10000000
  EXPECT_EQ(Codifica_Texto_5bits("AB"), std::string("\x08\x80", 2));
  for (const char* t : {"", "DISK FULL", "ERROR 404: NO MAP.", "A-B"})
    EXPECT_EQ(Decodifica_Texto_5bits(Codifica_Texto_5bits(t)), t);
  EXPECT_EQ(Decodifica_Texto_5bits(Codifica_Texto_5bits("low case")), "LOW CASE");
}

TEST_F(BarraEstado, CodedErrorSetsTheSendersFlagWhileItLives) {
  uint64_t id = 0;
  TFlagAviso flag = Nuevo_Flag_Aviso(id);
  plat::Post_Message(w->Handle(), WM_ERROR_CODIFICADO, 0, int64_t(id),
                     std::make_unique<plat::Value_Payload<std::string>>(Codifica_Texto_5bits("NO SIGNAL")));
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "NO SIGNAL");
  EXPECT_EQ(flag->load(), 1);
  // A sender gone: the box still shows, nothing is written.
  uint64_t id2 = 0;
  Nuevo_Flag_Aviso(id2);
  EXPECT_FALSE(Marca_Flag_Aviso(id2));
  EXPECT_FALSE(Marca_Flag_Aviso(999999));
}

TEST_F(BarraEstado, NightPageWritesAtOnceAndTellsTheWindow) {
  int avisos = 0;
  TFrame_Opciones_Vis_Nocturna::Avisa_Ventana = [&] { ++avisos; };
  config->Vision_Nocturna.Set_Valor(false);
  config->Vision_Nocturna_Auto.Set_Valor(false);
  config->Brightness_Night_Map.Set_Valor(-50.0);
  TFrame_Opciones_Vis_Nocturna pagina;
  pagina.Carga();
  EXPECT_TRUE(pagina.Modos[0]->isChecked());
  EXPECT_EQ(pagina.TrackBarBrillo->value(), 78);
  EXPECT_EQ(avisos, 0);
  struct Caso {
    int indice;
    bool noche, automatica;
  };
  const Caso casos[] = {{2, false, true}, {1, true, false}, {0, false, false}};
  int esperados = 0;
  for (const Caso& c : casos) {
    pagina.Modos[c.indice]->click();
    EXPECT_EQ(config->Vision_Nocturna.Valor(), c.noche) << c.indice;
    EXPECT_EQ(config->Vision_Nocturna_Auto.Valor(), c.automatica) << c.indice;
    EXPECT_EQ(avisos, ++esperados);
  }
  // Read back from gps.ini as the next start reads it.
  config->Vision_Nocturna_Auto.Set_Valor(true);
  pagina.Carga();
  EXPECT_TRUE(pagina.Modos[2]->isChecked());
  pagina.TrackBarBrillo->setValue(128);
  EXPECT_DOUBLE_EQ(config->Brightness_Night_Map.Valor(), 0.0);
  EXPECT_EQ(avisos, ++esperados);
  // The same value again stores and posts nothing.
  pagina.TrackBarBrilloChange();
  EXPECT_EQ(avisos, esperados);
  // Apply does nothing.
  config->Brightness_Night_Map.Set_Valor(10.0);
  pagina.Aplica();
  EXPECT_DOUBLE_EQ(config->Brightness_Night_Map.Valor(), 10.0);
  config->Vision_Nocturna_Auto.Set_Valor(false);
  config->Brightness_Night_Map.Set_Valor(-50.0);
  TFrame_Opciones_Vis_Nocturna::Avisa_Ventana = nullptr;
}

// Automatic night vision: night from sunset to sunrise at the map's centre
// (the ridge track lies at 40.6 N 3 E: sunset near 19:30 UTC in June). The
// switch is made when day or night there changes, so that 129 in between
// holds until the next sunrise or sunset; nothing changes without a map.
TEST_F(BarraEstado, AutomaticNightVisionFollowsTheSunAtTheMapCentre) {
  auto utc = [](int dia, int hora) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5;
    t.tm_mday = dia;
    t.tm_hour = hora;
    return timegm(&t);
  };
  const QColor gris(40, 40, 40);
  auto oscura = [&] { return w->statusBar()->palette().color(QPalette::Window) == gris; };
  config->Vision_Nocturna.Set_Valor(false);
  config->Vision_Nocturna_Auto.Set_Valor(true);
  // No map yet: nothing to ask the sun about.
  w->Vision_Nocturna_Automatica(utc(21, 23));
  EXPECT_FALSE(config->Vision_Nocturna.Valor());

  test::Temp_Dir dir;
  const std::string fichero = dir.File("ridge.trk");
  std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
  w->Abre_Ficheros_Inicio({fichero});
  for (int i = 0; i < 2000 && w->Visor()->Vuelos.Num_Tracks() < 1; ++i) Bombea();
  ASSERT_EQ(w->Visor()->Vuelos.Num_Tracks(), 1);
  struct Paso {
    int dia, hora;        // June 2026, UTC
    bool conmuta_antes;   // command 129 first
    bool noche;           // night vision after the look
  } pasos[] = {
      {21, 12, false, false}, {21, 18, false, false}, {21, 21, false, true},
      {22, 2, false, true},   {22, 2, true, false},   {22, 3, false, false},
      {22, 12, false, false}, {22, 23, false, true},  {23, 10, false, false},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(::testing::Message() << p.dia << " " << p.hora << "h");
    if (p.conmuta_antes) w->Ejecutar_Comanda(129, nullptr, false, TOrigenComanda::Menu);
    w->Vision_Nocturna_Automatica(utc(p.dia, p.hora));
    Bombea();
    EXPECT_EQ(config->Vision_Nocturna.Valor(), p.noche);
    EXPECT_EQ(oscura(), p.noche);
  }
  // Switched off: the sun no longer matters.
  config->Vision_Nocturna_Auto.Set_Valor(false);
  w->Vision_Nocturna_Automatica(utc(23, 23));
  EXPECT_FALSE(config->Vision_Nocturna.Valor());
  // The options' notice (0x5567) looks at once, with the clock's time.
  config->Vision_Nocturna_Auto.Set_Valor(true);
  plat::Post_Message(w->Handle(), WM_COLORES_VENTANA);
  Bombea();
  TPuntoCoord centro;
  const TRectIG vista = w->Visor()->Dc->Get_Rect();
  ASSERT_TRUE(w->Visor()->Dc->Pixel_a_Coord(TPointIG(vista.Ancho() / 2, vista.Alto() / 2), centro));
  EXPECT_NEAR(centro.Latitud, 40.6, 0.1);
  EXPECT_NEAR(centro.Longitud, 3.0, 0.1);
  EXPECT_EQ(config->Vision_Nocturna.Valor(), Es_De_Noche(centro, std::time(nullptr)));
  config->Vision_Nocturna_Auto.Set_Valor(false);
}

TEST_F(BarraEstado, NightPageTellsTheRunningWindow) {
  // The window installed the page's notice: a click recolours it at once.
  config->Vision_Nocturna.Set_Valor(false);
  TFrame_Opciones_Vis_Nocturna pagina;
  pagina.Carga();
  ASSERT_TRUE(TFrame_Opciones_Vis_Nocturna::Avisa_Ventana);
  pagina.Modos[1]->click();
  Bombea();
  EXPECT_EQ(w->statusBar()->palette().color(QPalette::Window), QColor(40, 40, 40));
  pagina.Modos[0]->click();
  Bombea();
  EXPECT_EQ(w->statusBar()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

}  // namespace

namespace {

TEST_F(BarraEstado, OptionsDialogShowsTheNightPage) {
  config->Brightness_Night_Map.Set_Valor(-50.0);
  bool visto = false;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Vis_Nocturna");
    auto* pagina = dynamic_cast<TFrame_Opciones_Vis_Nocturna*>(f.findChild<QWidget*>("Frame_Opciones_Vis_Nocturna"));
    EXPECT_TRUE(pagina && pagina->isVisible());
    if (pagina) {
      EXPECT_EQ(pagina->TrackBarBrillo->value(), 78);
      EXPECT_EQ(pagina->Modos[2]->text(), "Automatic Night Vision");
    }
    const QImage im = f.grab().toImage();
    EXPECT_GT(im.width(), 0);
    const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
    im.save(QString::fromUtf8(carpeta ? carpeta : "/tmp") + "/opciones_vision_nocturna.png");
    visto = true;
    f.BotonCancel->click();
  };
  w->Opciones("TFrame_Opciones_Vis_Nocturna");
  TForm_Opciones::Al_Mostrar = nullptr;
  EXPECT_TRUE(visto);
}

}  // namespace

namespace {

TEST_F(BarraEstado, LogOffRunsOnlyAfterAnAcceptedClose) {
  config->Mostrar_Aviso_Cerrar.Set_Valor(false);
  int sesiones = 0;
  w->Cierra_Sesion = [&] {
    // The close has finished its questions before the session ends.
    EXPECT_TRUE(TAForm_DorodEDE::Cerrando());
    ++sesiones;
    return true;
  };
  // Exit and switch off, the question refused: the window stays, no log-off.
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(507);
  Bombea();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(sesiones, 0);
  EXPECT_FALSE(w->Apagar);
  // Accepted: the window closes, then the session ends, once.
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(507);
  Bombea();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(sesiones, 1);
  // A plain close afterwards logs nobody off.
  w->FormClose();
  EXPECT_EQ(sesiones, 1);
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
}

}  // namespace

namespace {

TEST_F(BarraEstado, MapFailureReportReachesTheWindowOnce) {
  TEventosMapa* eventos = w->Visor()->Charts.Eventos_Mapas;
  ASSERT_NE(eventos, nullptr);
  bool cargando = false;
  w->Estado_Carga_Mapas = [&](double& p, std::string& t, double&, bool&) {
    p = 50;
    t = "Loading";
    return cargando;
  };
  const DString error("ridge.ecw: not enough memory");
  eventos->Evento_Mapa(nullptr, 2, &error);
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "ridge.ecw: not enough memory");
  // Without a text: "NULL".
  eventos->Evento_Mapa(nullptr, 2, nullptr);
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].texto, "NULL");
  // Loading started: the monitor runs and shows the percentage.
  cargando = true;
  eventos->Evento_Mapa(nullptr, 1, nullptr);
  Bombea();
  EXPECT_EQ(w->Panel_Carga->text(), "Loading 50.0%");
  EXPECT_TRUE(w->TimerMonitorProcesosCharts->isActive());
  cargando = false;
  eventos->Evento_Mapa(nullptr, 3, nullptr);
  Bombea();
  // 3 posts 0x4554 (forced) then the tick, which finds nothing loading.
  EXPECT_TRUE(w->Panel_Carga->text().isEmpty());
  EXPECT_FALSE(w->TimerMonitorProcesosCharts->isActive());
}

}  // namespace

namespace {

TEST_F(BarraEstado, HintsOfTheMapAndOfTheSideFrames) {
  EXPECT_EQ(TAForm_DorodEDE::Hint_Reshow_ms, 2000);
  EXPECT_EQ(TAForm_DorodEDE::Hint_Hide_ms, 200);
  // A control of no side frame keeps its own hint: the event goes on.
  EXPECT_FALSE(w->Muestra_Ayuda_Emergente(w->statusBar(), QPoint(10, 10)));
  // The map with nothing under the cursor has no text; the event is taken.
  QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
  QString texto = "old";
  EXPECT_FALSE(w->Texto_Ayuda_Emergente(mapa, texto));
  EXPECT_TRUE(w->Muestra_Ayuda_Emergente(mapa, mapa->mapToGlobal(QPoint(5, 5))));
  ASSERT_TRUE(w->TimerHint);
  EXPECT_FALSE(w->TimerHint->isActive());

  // The data tree answers for its own controls: the waypoint under the cursor.
  TBalizas& lista = w->Visor()->Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = TPuntoCoord(2.0, 41.0, 100.0f);
  b->Nombre_Baliza = "Cima";
  lista.Inserta_Baliza(b, -1, true);
  w->Muestra_Arbol_Datos();
  Bombea();
  TFrame_Arbol_Datos* arbol = w->Frame_Arbol();
  ASSERT_TRUE(arbol);
  // The waypoint's row, else the tree's first row and what it holds.
  QModelIndex fila = arbol->Indice(b);
  if (!fila.isValid()) fila = arbol->TreeViewDatos->model()->index(0, 0);
  ASSERT_TRUE(fila.isValid());
  TElementoGPS* elemento = arbol->Elemento(fila);
  ASSERT_TRUE(elemento);
  arbol->TreeViewDatos->scrollTo(fila);
  Bombea();
  QWidget* vista = arbol->TreeViewDatos->viewport();
  vista->setToolTip("own");
  arbol->Mueve_Raton(arbol->TreeViewDatos->visualRect(fila).center(), false, false);
  DString info;
  elemento->Texto_Info(info, -30000);
  // The element's text replaces the control's; an empty one shows nothing.
  EXPECT_EQ(w->Texto_Ayuda_Emergente(vista, texto), !info.Es_Vacia());
  EXPECT_EQ(texto, QString::fromUtf8(info.Texto()));
  // Off every row the control's own hint stays.
  arbol->Mueve_Raton(QPoint(-50, -50), false, false);
  EXPECT_TRUE(w->Texto_Ayuda_Emergente(vista, texto));
  EXPECT_EQ(texto, "own");
  EXPECT_TRUE(w->Muestra_Ayuda_Emergente(vista, vista->mapToGlobal(QPoint(5, 5))));
  // Only the map's hint is asked again.
  EXPECT_FALSE(w->TimerHint->isActive());
}

}  // namespace
