// The main window's property grid: the properties command docks it at the
// left for the selected element (a second one for the same element keeps it,
// another element takes its place), and it follows the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Plat_messages.h"
#include "Propiedades_elemento.h"
#include "Programa_prueba.h"
#include "Unit_form_layered_forms.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_modal_frame.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_listas.h"
#include "Unit_frame_propiedades.h"

namespace {

class PropiedadesPrincipal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(800, 600);
    w->show();
    Bombea();
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  TBaliza* Baliza(const char* nombre) {
    TBalizas& l = w->Visor()->Balizas_Activas();
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = nombre;
    l.Inserta_Baliza(b, -1, false);
    return b;
  }
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(PropiedadesPrincipal, TheCommandsDockTheGridForTheSelectedElement) {
  TBaliza* a = Baliza("Alfa");
  TBaliza* b = Baliza("Beta");
  w->Ejecutar_Comanda(451);
  EXPECT_EQ(w->Frame_Propiedades(), nullptr) << "nothing selected: no grid";
  w->Visor()->Pon_Activo(a);
  w->Ejecutar_Comanda(451);
  Bombea();
  TFrame_Propiedades* g = w->Frame_Propiedades();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Elemento(), a);
  EXPECT_TRUE(w->Gestor_Frames()->Contiene_Frame(g));
  EXPECT_EQ(g->LabelNom->text().toStdString(), "Alfa");
  for (int id : {151, 653, 851, 1251}) {
    w->Ejecutar_Comanda(id);
    EXPECT_EQ(w->Frame_Propiedades(), g) << id;
  }
  w->Visor()->Pon_Activo(b);
  w->Ejecutar_Comanda(451);
  EXPECT_EQ(w->Frame_Propiedades(), g);
  EXPECT_EQ(g->Elemento(), b);
  // The selection moves: the grid follows.
  w->Visor()->Pon_Activo(a);
  w->Frame_2D()->OnCambioSeleccion();
  EXPECT_EQ(g->Elemento(), a);
}

// The entry of a command in a menu built from a command list.
QAction* Accion_Comanda(QMenu* menu, int id) {
  for (QAction* a : menu->actions()) {
    if (auto* i = dynamic_cast<TMenuItemVetra*>(a); i && i->Comanda == id) return a;
    if (a->data().isValid() && a->data().toInt() == id) return a;
  }
  return nullptr;
}

// A waypoint chosen in the data tree offers its properties (451) in its menu;
// running it brings the grid in front of the tree it shares the left side
// with, showing the waypoint's rows, wide enough for every caption and for
// the position. From the map (another waypoint, the same one again while the
// tree is in front) the grid comes to the front as well.
TEST_F(PropiedadesPrincipal, AWaypointsTreeMenuOffersItsPropertiesAndBringsTheGridToTheFront) {
  TBaliza* a = Baliza("Alfa");
  TBaliza* b = Baliza("Beta");
  a->Coord = TPuntoCoord(2.5, 41.25, 100);
  b->Coord = TPuntoCoord(2.75, 41.5, 200);
  // A list of its own name, as one read or made is (a single unnamed list
  // stands for no list in the tree).
  w->Visor()->Balizas_Activas().Marca_Modificado();
  w->Muestra_Arbol_Datos();
  Bombea();
  TFrame_Arbol_Datos* t = w->Frame_Arbol();
  ASSERT_NE(t, nullptr);
  // The user opens the waypoints' node and its list, and picks the waypoint.
  ASSERT_TRUE(t->Selecciona(a));
  Bombea();
  ASSERT_EQ(w->Visor()->Activo(), a) << "the tree's selection is the viewer's";
  ASSERT_TRUE(t->Prepara_Menu());
  QAction* propiedades = Accion_Comanda(t->PopupMenuNew, 451);
  ASSERT_NE(propiedades, nullptr) << "the waypoint's menu offers its properties";
  EXPECT_TRUE(propiedades->isEnabled());
  propiedades->trigger();
  Bombea();
  TFrame_Propiedades* g = w->Frame_Propiedades();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Elemento(), a);
  TGestorFormsPpal* gestor = w->Gestor_Frames();
  TFrame_Cjto_Frames* lado = gestor->Cjto_De_Frame(g);
  ASSERT_NE(lado, nullptr);
  EXPECT_EQ(lado, gestor->Cjto_De_Frame(t)) << "beside the tree";
  EXPECT_EQ(lado->Frame_Actual(), g) << "its page in front of the tree's";
  EXPECT_TRUE(g->isVisible());
  EXPECT_FALSE(t->isVisible());

  // The waypoint's rows, no internal one, every caption whole.
  bool nombre = false;
  std::string posicion;
  QFont negrita = g->StringGridProps->font();
  negrita.setBold(true);
  const QFontMetrics normal(g->StringGridProps->font()), grupo(negrita);
  const int columna = g->StringGridProps->columnWidth(0);
  for (const TFilaPropiedad& r : g->Filas()) {
    const std::string n = r.Nombre.Texto();
    EXPECT_EQ(n.find("databaseid"), std::string::npos);
    nombre = nombre || (r.Id == 701 && std::string(r.Valor.Texto()) == "Alfa");
    if (r.Id == 705) posicion = r.Valor.Texto();
    EXPECT_LE((r.Grupo ? grupo : normal).horizontalAdvance(QString::fromUtf8(n.c_str())) + 4, columna) << n;
  }
  EXPECT_TRUE(nombre);
  ASSERT_FALSE(posicion.empty());
  const int valores = g->StringGridProps->viewport()->width() - columna;
  EXPECT_LE(normal.horizontalAdvance(QString::fromUtf8(posicion.c_str())) + 4, valores)
      << posicion << " in a value column of " << valores;

  // From the map: another waypoint while the tree is in front, then the same.
  for (TBaliza* e : {b, b}) {
    gestor->Activa_Frame(t);
    Bombea();
    ASSERT_EQ(lado->Frame_Actual(), t);
    w->Visor()->Pon_Activo(e);
    w->Ejecutar_Comanda(451);
    Bombea();
    EXPECT_EQ(lado->Frame_Actual(), g);
    EXPECT_EQ(g->Elemento(), e);
  }
}

// The modal host showing now, if any.
TFormModalFrame* Host_Modal() {
  for (QWidget* v : QApplication::topLevelWidgets())
    if (auto* h = dynamic_cast<TFormModalFrame*>(v); h && h->isVisible()) return h;
  return nullptr;
}

// Property grids alive anywhere (docked or not).
int Grids_Vivos() {
  int n = 0;
  for (QWidget* v : QApplication::allWidgets())
    if (v->property("clase_frame").toString() == "TFrame_Propiedades") ++n;
  return n;
}

// Each step runs from the event loop while the modal host shows, and presses
// the button it returns ("ok" or "cancel"); the steps stop when the answer is
// dropped.
std::shared_ptr<std::function<void()>> Pasos_Modal(std::vector<std::function<std::string(TFormModalFrame&)>> pasos) {
  auto siguiente = std::make_shared<size_t>(0);
  auto paso = std::make_shared<std::function<void()>>();
  // The timer runs a copy of the step: what it must keep lives in the shared state.
  *paso = [yo = std::weak_ptr(paso), siguiente, pasos] {
    auto p = yo.lock();
    if (!p || *siguiente >= pasos.size()) return;
    TFormModalFrame* h = Host_Modal();
    if (h && h->BotOk) {
      const std::string boton = pasos[(*siguiente)++](*h);
      (boton == "ok" ? h->BotOk : h->BotCancelar)->click();
    }
    if (*siguiente < pasos.size()) QTimer::singleShot(5, *p);
  };
  QTimer::singleShot(0, *paso);
  return paso;
}

TEST_F(PropiedadesPrincipal, TheModalGridAcceptsOnlyAValidElementAndIsDeletedAfterwards) {
  TBaliza* b = Baliza("Gamma");
  b->Coord = TPuntoCoord(2.5, 41.25, 100);
  const int antes = Grids_Vivos();
  std::string titulo, nombre;
  auto pasos = Pasos_Modal({[&](TFormModalFrame& h) {
    titulo = h.windowTitle().toStdString();
    auto* g = dynamic_cast<TFrame_Propiedades*>(h.Frame());
    if (g) nombre = g->LabelNom->text().toStdString();
    return std::string("cancel");
  }});
  EXPECT_FALSE(w->Muestra_Propiedades_Modal(b, true, "Waypoint properties", -1));
  EXPECT_EQ(titulo, "Waypoint properties");
  EXPECT_EQ(nombre, "Gamma");
  EXPECT_EQ(Grids_Vivos(), antes) << "the modal grid is deleted when its window closes";

  // A waypoint without a position: OK is refused with the element's error and
  // the window stays until the position is given.
  b->Coord = TPuntoCoord();
  bool abierta_tras_ok = false;
  pasos = Pasos_Modal({[](TFormModalFrame&) { return std::string("ok"); },
               [&](TFormModalFrame& h) {
                 abierta_tras_ok = h.isVisible();
                 b->Coord = TPuntoCoord(2.5, 41.25, 100);
                 return std::string("ok");
               }});
  EXPECT_TRUE(w->Muestra_Propiedades_Modal(b, true, "Waypoint properties", -1));
  EXPECT_TRUE(abierta_tras_ok);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Error in Coordinates");
  EXPECT_EQ(Grids_Vivos(), antes);
  EXPECT_FALSE(w->Muestra_Propiedades_Modal(nullptr, true, "x", -1));
}

// Floated in a layered window, the grid, the data tree and the lists take the
// window's transparency notice in their own way, and their repaint notices
// make the window render its picture again.
TEST_F(PropiedadesPrincipal, FloatingFramesAnswerTheLayeredWindowsNotices) {
  TLayeredQORWin::Pon_Composicion_Prueba(1);
  TBaliza* a = Baliza("Alfa");
  Baliza("Beta");
  w->Visor()->Pon_Activo(a);
  w->Ejecutar_Comanda(451);
  w->Muestra_Arbol_Datos();
  w->Lista_Waypoints();
  Bombea();
  TFrame_Propiedades* g = w->Frame_Propiedades();
  TFrame_Arbol_Datos* t = w->Frame_Arbol();
  TFrame_Listas* l = w->Frame_Listas();
  ASSERT_TRUE(g && t && l);
  auto flota = [&](QWidget* frame) {
    TDatosFrame d;
    EXPECT_TRUE(w->Gestor_Frames()->Quita_Frame(frame, &d));
    TFormFlotante* f = w->Gestor_Frames()->Flota_Frame(frame, TDatosFrame{"F", 3, 100, 100, 320, 300, false});
    f->MenuCapa->trigger();
    EXPECT_TRUE(f->Capa() && f->Capa()->Activo());
    plat::Pump_Messages();
    return f;
  };
  TFormFlotante* fg = flota(g);
  EXPECT_EQ(g->PanelNom->palette().color(QPalette::Window), QColor(Qt::white));
  int r = fg->Renders();
  g->Pon_Fila_Actual(1);
  plat::Pump_Messages();
  EXPECT_EQ(fg->Renders(), r + 1) << "a change of row renders the window again";

  TFormFlotante* ft = flota(t);
  EXPECT_TRUE(t->TreeViewDatos->font().bold());
  r = ft->Renders();
  t->Reconstruye();
  plat::Pump_Messages();
  EXPECT_EQ(ft->Renders(), r + 1);
  ft->MenuCapa->trigger();
  EXPECT_FALSE(t->TreeViewDatos->font().bold());

  l->Panel1->setAutoFillBackground(false);
  flota(l);
  EXPECT_TRUE(l->Panel1->autoFillBackground());
  EXPECT_EQ(l->Panel1->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(l->PanelBots->palette().color(QPalette::Window), QColor(Qt::white));
  TLayeredQORWin::Pon_Composicion_Prueba(-1);
}

}  // namespace
