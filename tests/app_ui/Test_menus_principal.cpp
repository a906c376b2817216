// The main window's menus and command bars built from the shipped command
// sets, their states on the refresh, and the command message their entries
// and buttons post.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Barra_estado.h"
#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Ejecutor_comandas.h"
#include "Config_puertos.h"
#include "Estado_comandas.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Protocolo_terminal.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Registra.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_form_transparencia.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

class Menus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(1000, 700);
    w->show();
    w->Activa_Menus();
    Bombea();
    m = w->Menus();
    ASSERT_NE(m, nullptr);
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
  // Records what the executor got for an id of the main window's table.
  void Espia(int id) {
    ASSERT_TRUE(w->Ejecutor().Pon_Manejador(id, [this](const TPeticionComanda& p) -> TElementoGPS* {
      recibidas.push_back({p.Id, p.Parametro(), p.En_Cursor});
      return nullptr;
    }));
  }
  TMenuItemVetra* Item_Menu(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
      if (auto* i = dynamic_cast<TMenuItemVetra*>(a); i && i->Comanda == id) return i;
      if (a->menu())
        if (TMenuItemVetra* i = Item_Menu(a->menu(), id)) return i;
    }
    return nullptr;
  }
  TMenuItemVetra* Item_Principal(int id) {
    for (QAction* a : w->menuBar()->actions())
      if (a->menu())
        if (TMenuItemVetra* i = Item_Menu(a->menu(), id)) return i;
    return nullptr;
  }

  struct Recibida {
    int id;
    std::string texto;
    bool en_cursor;
  };
  std::vector<Recibida> recibidas;
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
  TMenusPrincipal* m = nullptr;
};

TEST_F(Menus, TheMenuBarAndTheBarsFollowTheShippedSets) {
  const TVectorComandas& principal = *Cjto_Comandas(Cjto_Principal);
  const QList<QAction*> entradas = w->menuBar()->actions();
  ASSERT_EQ(entradas.size(), principal.Num_Elems());
  for (int i = 0; i < principal.Num_Elems(); ++i) {
    SCOPED_TRACE(i);
    auto* item = dynamic_cast<TMenuItemVetra*>(entradas[i]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Comanda, principal.Elem_Const(i).Id);
    EXPECT_EQ(item->Flag2, 1);
    EXPECT_EQ(item->Flag, 0);
    EXPECT_FALSE(item->text().isEmpty());
    EXPECT_FALSE(item->text().contains("!!!!"));
    EXPECT_FALSE(item->text().contains('{'));
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_EQ(item->menu()->actions().size() >= principal.Elem_Const(i).Submenu->Num_Elems(), true);
  }
  // The first menu's entries carry icons; the bar's own entries do not.
  EXPECT_TRUE(entradas[0]->icon().isNull());
  ASSERT_NE(Item_Principal(502), nullptr);
  EXPECT_FALSE(Item_Principal(502)->icon().isNull());

  struct Caso {
    int tipo;
    QWidget* contenedor;
  } casos[] = {
      {Cjto_Botones, m->ToolBarConfigurable},
      {Cjto_Botones2D, w->Frame_2D()->ToolBarVistas},
      {Cjto_EditPol, w->Frame_2D()->ToolBarEditPolilineas2},
      {Cjto_MovingMap, m->ToolBarMovingMap3},
      {Cjto_Izquierda, m->PanelBotonesPlotter},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    const TVectorComandas& cjto = *Cjto_Comandas(c.tipo);
    int botones = 0;
    for (int i = 0; i < cjto.Num_Elems(); ++i) {
      const int id = cjto.Elem_Const(i).Id;
      if (id == kComanda_Separador) continue;
      // The zoom percentage combo is a frame of its own, not a button.
      if (id == 111) {
        EXPECT_NE(c.contenedor->findChild<QWidget*>("Frame_Combo_Escala"), nullptr);
        continue;
      }
      // So is the mobiles combo of the moving-map bar.
      if (id == 214) {
        EXPECT_NE(c.contenedor->findChild<QComboBox*>("ComboMoviles"), nullptr);
        continue;
      }
      // And the animation-delay bar.
      if (id == 250) {
        EXPECT_NE(c.contenedor->findChild<QSlider*>("TrackBarAnimacion"), nullptr);
        continue;
      }
      ++botones;
      auto* b = c.contenedor->findChild<QToolButton*>(Nombre_Boton(id, i), Qt::FindDirectChildrenOnly);
      ASSERT_NE(b, nullptr) << id;
      EXPECT_FALSE(b->icon().isNull());
      EXPECT_EQ(Comanda_De_Nombre(b->objectName()), id);
    }
    int nombrados = 0;
    for (QToolButton* b : c.contenedor->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (b->objectName().startsWith("BotConf")) ++nombrados;
    EXPECT_EQ(nombrados, botones);
  }
  // Shown: the configurable bar and the left column; the moving-map bar only
  // while the fleet runs, the polyline bar only while a line is edited.
  EXPECT_TRUE(m->ToolBarConfigurable->isVisible());
  EXPECT_TRUE(m->PanelBotonesPlotter->isVisible());
  EXPECT_FALSE(m->ToolBarMovingMap3->isVisible());
  EXPECT_FALSE(w->Frame_2D()->ToolBarEditPolilineas2->isVisible());
  // The polyline bar keeps its label.
  EXPECT_NE(w->Frame_2D()->LabelEditPolilineas, nullptr);
  EXPECT_EQ(w->Frame_2D()->LabelEditPolilineas->parentWidget(), w->Frame_2D()->ToolBarEditPolilineas2);
  // Without a map nothing is referenced: zoom in is greyed.
  auto* zoom = m->ToolBarConfigurable->findChild<QToolButton*>(Nombre_Boton(101, 3));
  ASSERT_NE(zoom, nullptr);
  EXPECT_FALSE(zoom->isEnabled());
}

// Every menu of the shipped main set, in each language: separators are bare
// lines and no two entries of one menu read the same.
TEST_F(Menus, EveryMenuHoldsEachCaptionOnceAndBareSeparators) {
  struct Restaura {
    ~Restaura() {
      DString e;
      Idioma_Def_GPS.Pon_Idioma(0, e);
    }
  } restaura;
  for (int idioma = 0; idioma < Idioma_Def_GPS.Num_Idiomas(); ++idioma) {
    SCOPED_TRACE(idioma);
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, error)) << error.Texto();
    m->Crea_Menu_Principal();
    int separadores = 0;
    std::function<void(QMenu*, const QString&)> recorre = [&](QMenu* menu, const QString& ruta) {
      std::map<QString, int> vistos;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
          ++separadores;
          EXPECT_TRUE(a->text().isEmpty()) << ruta.toStdString();
          continue;
        }
        auto* item = dynamic_cast<TMenuItemVetra*>(a);
        if (!item || (item->Comanda >= 510 && item->Comanda <= 519)) continue;  // recent placeholders
        QString c = a->text();
        c.remove('&');
        EXPECT_EQ(++vistos[c], 1) << ruta.toStdString() << " > " << c.toStdString() << " (" << item->Comanda << ")";
        if (a->menu()) recorre(a->menu(), ruta + " > " + c);
      }
    };
    for (QAction* a : w->menuBar()->actions())
      if (a->menu()) recorre(a->menu(), a->text());
    EXPECT_GE(separadores, 8);
  }
}

TEST_F(Menus, ButtonNamesCarryTheCommand) {
  EXPECT_EQ(Nombre_Boton(701, 3), "BotConf701_3");
  EXPECT_EQ(Nombre_Boton(1201, 4), "BotConf1201_4");
  struct Caso {
    const char* nombre;
    int id;
  } casos[] = {{"BotConf701_3", 701}, {"BotConf1201_4", 1201}, {"BotConf", 0}, {"BotConf0_1", 0},
               {"BotConfX_1", 0}, {"Boton", 0}, {"BotConf-5_2", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Comanda_De_Nombre(c.nombre), c.id);
  }
}

TEST_F(Menus, BarsFromSetsOfTheirOwn) {
  QToolBar barra;
  // A lone separator: 1 + 8.
  TVectorComandas sep;
  sep.Anyade_Comanda(kComanda_Separador);
  EXPECT_EQ(m->Crea_Barra_Comandas(&barra, sep, nullptr), 9);
  EXPECT_FALSE(barra.isHidden());
  TVectorComandas vacio;
  EXPECT_EQ(m->Crea_Barra_Comandas(&barra, vacio, nullptr), 1);
  EXPECT_TRUE(barra.isHidden());

  // Two zoom sliders asked for: one made.
  m->Barra_Zoom = nullptr;
  TVectorComandas zoom;
  zoom.Anyade_Comanda(131);
  zoom.Anyade_Comanda(131);
  m->Crea_Barra_Comandas(&barra, zoom, nullptr);
  EXPECT_EQ(barra.findChildren<QSlider*>().size() + w->findChildren<QSlider*>("TrackBarZoom").size(), 1);
  ASSERT_NE(m->Barra_Zoom, nullptr);
  EXPECT_EQ(m->Barra_Zoom->maximum(), 100);
  EXPECT_EQ(m->Barra_Zoom->tickInterval(), 10);

  // The left column: in item order, 29 pixels apart; no scale combo there.
  int combos = 0;
  m->Crea_Combo_Escala = [&combos](QWidget* p) {
    ++combos;
    return new QWidget(p);
  };
  QWidget panel;
  TVectorComandas izq;
  for (int id : {116, 703, 10, 111, 405})
    izq.Anyade_Comanda(id);
  m->Crea_Barra_Comandas(nullptr, izq, &panel);
  EXPECT_EQ(combos, 0);
  struct Caso {
    int id, indice, y;
  } casos[] = {{116, 0, 1}, {703, 1, 30}, {405, 4, 59}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    auto* b = panel.findChild<QToolButton*>(Nombre_Boton(c.id, c.indice));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->geometry(), QRect(1, c.y, 27, 27));
    EXPECT_TRUE(b->autoRaise());
  }
  // On a toolbar the combo is made once (the shipped 2D bar made one already).
  m->Combo_Escala = nullptr;
  TVectorComandas escala;
  escala.Anyade_Comanda(111);
  escala.Anyade_Comanda(111);
  EXPECT_EQ(m->Crea_Barra_Comandas(&barra, escala, nullptr), 1 + 64);
  EXPECT_EQ(combos, 1);
}

TEST_F(Menus, ContextMenuEntriesAndTheirClicks) {
  TVectorComandas cjto;
  cjto.Anyade_Comanda(701, true, nullptr, "abc");
  cjto.Anyade_Comanda(kComanda_Separador);
  cjto.Anyade_Comanda(502);
  cjto.Anyade_Comanda(711);
  QMenu menu;
  Anyade_Menu_Comandas(cjto, w->Visor(), nullptr, &menu, &menu, false, 1);
  const QList<QAction*> a = menu.actions();
  ASSERT_EQ(a.size(), 4);
  EXPECT_TRUE(a[1]->isSeparator());
  // A text would draw it as a titled section: "-" beside a line.
  EXPECT_TRUE(a[1]->text().isEmpty());
  EXPECT_EQ(dynamic_cast<TMenuItemVetra*>(a[1]), nullptr);
  auto* abrir = dynamic_cast<TMenuItemVetra*>(a[0]);
  auto* guardar = dynamic_cast<TMenuItemVetra*>(a[2]);
  ASSERT_TRUE(abrir && guardar);
  EXPECT_TRUE(abrir->font().bold());
  EXPECT_FALSE(guardar->font().bold());
  // The key set binds 502 to Ctrl+S (0x4053).
  EXPECT_EQ(Cjto_Comandas(Cjto_Teclas)->Tecla_Comanda(502), 0x4053);
  EXPECT_EQ(guardar->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(Secuencia_Tecla(0x8058), QKeySequence(Qt::ALT | Qt::Key_X));
  EXPECT_EQ(Secuencia_Tecla(0x6B), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));

  // A context entry posts with the pointer mark; 711 has no click.
  Espia(701);
  Espia(711);
  abrir->trigger();
  a[3]->trigger();
  Bombea();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].id, 701);
  EXPECT_EQ(recibidas[0].texto, "abc");
  EXPECT_TRUE(recibidas[0].en_cursor);

  // The same command from the main menu: no mark.
  recibidas.clear();
  ASSERT_NE(Item_Principal(701), nullptr);
  Item_Principal(701)->trigger();
  Bombea();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_FALSE(recibidas[0].en_cursor);

  // A builder's own handler takes the click instead.
  int propias = 0;
  QMenu otro;
  Anyade_Menu_Comandas(cjto, w->Visor(), [&propias](TMenuItemVetra*) { ++propias; }, &otro, &otro, true, 0);
  recibidas.clear();
  otro.actions()[0]->trigger();
  Bombea();
  EXPECT_EQ(propias, 1);
  EXPECT_TRUE(recibidas.empty());
  EXPECT_TRUE(otro.actions()[0]->icon().isNull());
}

// The element menus name commands that act on nothing (792, 870, 2212,
// 2213, and the route's fuel, 872): they must not be offered, while their
// neighbours stay.
TEST_F(Menus, ElementMenusOfferNoEntryThatRunsNothing) {
  std::function<void(const QMenu&, std::set<int>&)> visibles = [&](const QMenu& menu, std::set<int>& ids) {
    for (QAction* a : menu.actions()) {
      if (!a->isVisible()) continue;
      if (auto* item = dynamic_cast<TMenuItemVetra*>(a)) ids.insert(item->Comanda);
      if (a->menu()) visibles(*a->menu(), ids);
    }
  };
  TVolGPS track(nullptr);
  TRuta ruta(nullptr);
  struct Caso {
    TElementoGPS* elemento;
    std::vector<int> ofrecidas;
  } casos[] = {{&track, {2211, 794}}, {&ruta, {854, 861}}};
  for (const Caso& c : casos) {
    TVectorComandas cjto;
    ASSERT_TRUE(c.elemento->Crea_Menu_Contextual(cjto, 0));
    QMenu menu;
    Anyade_Menu_Comandas(cjto, w->Visor(), nullptr, &menu, &menu, false, 1);
    std::set<int> ids;
    visibles(menu, ids);
    for (int id : {792, 870, 872, 2212, 2213}) EXPECT_EQ(ids.count(id), 0u) << id;
    for (int id : c.ofrecidas) EXPECT_EQ(ids.count(id), 1u) << id;
  }
}

TEST_F(Menus, ButtonsPostTheirCommandAndHeldOnesRepeatInstead) {
  Espia(701);
  auto* abrir = m->ToolBarConfigurable->findChild<QToolButton*>(Nombre_Boton(701, 10));
  ASSERT_NE(abrir, nullptr);
  abrir->click();
  Bombea();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].id, 701);
  EXPECT_FALSE(recibidas[0].en_cursor);
  // Zoom in repeats while held: its click posts nothing.
  plat::Clear_Messages();
  int posteados = 0;
  auto* zoom = m->ToolBarConfigurable->findChild<QToolButton*>(Nombre_Boton(101, 3));
  ASSERT_NE(zoom, nullptr);
  m->Click_Comanda(zoom);
  posteados = plat::Message_Pending(w->Handle(), WM_COMANDA) ? 1 : 0;
  EXPECT_EQ(posteados, 0);
}

TEST_F(Menus, StatesOfTheMainWindow) {
  // The calibration frame open: 112 shown but greyed, 201 hidden, 101 kept.
  bool calibrando = true;
  m->Frame_Abierto = [&calibrando](TMenusPrincipal::TFrame f) {
    return calibrando && f == TMenusPrincipal::Frame_Calibracion;
  };
  auto e = m->Estado_Comanda(112);
  EXPECT_TRUE(e.Visible);
  EXPECT_FALSE(e.Activo);
  e = m->Estado_Comanda(201);
  EXPECT_FALSE(e.Visible);
  EXPECT_FALSE(e.Activo);
  e = m->Estado_Comanda(101);
  EXPECT_TRUE(e.Visible);
  EXPECT_TRUE(e.Activo);
  calibrando = false;
  // The transfer frame greys the GPS commands 1001-1099 only.
  m->Frame_Abierto = [](TMenusPrincipal::TFrame f) { return f == TMenusPrincipal::Frame_Transferencia; };
  EXPECT_FALSE(m->Estado_Comanda(1001).Activo);
  EXPECT_TRUE(m->Estado_Comanda(1100).Activo);
  m->Frame_Abierto = nullptr;
  for (int id : {1101, 1110, 1127}) EXPECT_FALSE(m->Estado_Comanda(id).Visible) << id;
  EXPECT_TRUE(m->Estado_Comanda(1128).Visible);
  // 1101 is in no shipped menu; the refresh keeps it hidden when it is.
  EXPECT_EQ(m->Estado_Comanda(711).Tipo, 2);
  EXPECT_EQ(m->Estado_Comanda(1201).Tipo, 0);
}

TEST_F(Menus, TheRefreshTicksAndGreysAndSurvivesAnException) {
  auto* zoom_caja = w->Frame_2D()->ToolBarVistas->findChild<QToolButton*>(Nombre_Boton(104, 2));
  ASSERT_NE(zoom_caja, nullptr);
  IDC_Senderix& dc = w->Visor()->Contexto;
  dc.Modo = TZoomScrolls::Modo_Zoom;
  w->Actu_Checks_Global();
  EXPECT_TRUE(zoom_caja->isChecked());
  TMenuItemVetra* item = Item_Principal(104);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isChecked());
  dc.Modo = TZoomScrolls::Modo_Normal;
  w->Actu_Checks_Global();
  EXPECT_FALSE(zoom_caja->isChecked());
  EXPECT_FALSE(item->isChecked());

  // Night vision ticks 129 wherever it is; a hidden entry hides its menu
  // only when none of the menu's entries shows.
  TRegistra registro("prueba_menus.log");
  TRegistra* previo = Registro_Global.exchange(&registro);
  const int antes = m->Refrescos();
  m->Dentro_Refresco = [] { throw std::runtime_error("x"); };
  w->Actu_Checks_Global();
  m->Dentro_Refresco = nullptr;
  w->Actu_Checks_Global();
  Registro_Global.store(previo);
  EXPECT_EQ(m->Refrescos(), antes + 2);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  EXPECT_NE(log.find("Undef Error in TAForm_DorodEDE::Actu_Checks_Global"), std::string::npos);
}

TEST_F(Menus, RecentPlaceholdersShowTheList) {
  ASSERT_NE(config, nullptr);
  TConfigRecent& lista = config->Recent_Files.Recent;
  auto vacia = [&lista] {
    for (int i = 0; i < lista.Num_Elems(); ++i)
      if (lista.Existe(i)) lista.Elem(i).Vacia();
  };
  vacia();
  lista.Anade("/tmp/uno.gpx");
  lista.Anade("/tmp/dos.gpx");
  m->Crea_Menu_Principal();
  w->Actu_Checks_Global();
  // The placeholders follow the recent-list command in the File menu.
  QMenu* archivo = w->menuBar()->actions()[0]->menu();
  ASSERT_NE(archivo, nullptr);
  int primero = -1;
  const QList<QAction*> a = archivo->actions();
  for (int i = 0; i < a.size(); ++i)
    if (auto* it = dynamic_cast<TMenuItemVetra*>(a[i]); it && it->Comanda == 510) {
      primero = i;
      break;
    }
  ASSERT_GE(primero, 0);
  ASSERT_LE(primero + 10, a.size());
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    auto* it = dynamic_cast<TMenuItemVetra*>(a[primero + n]);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->Comanda, 510 + n);
    EXPECT_EQ(it->Texto, "X" + std::to_string(n));
    EXPECT_EQ(it->isVisible(), n < 2);
  }
  EXPECT_TRUE(dynamic_cast<TMenuItemVetra*>(a[primero])->text().contains("dos.gpx"));
  // Choosing one opens that entry of the general list.
  Espia(510);
  a[primero]->trigger();
  Bombea();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].texto, "X0");
  vacia();
}

// The drop-down buttons: view all (106), the map index (305) and the recent
// files (509) carry the main window's menus; one entry of each acts.
TEST_F(Menus, DropDownButtonsCarryTheirMenus) {
  EXPECT_EQ(m->Estado_Comanda(106).Desplegable, w->MenuVerTodo);
  EXPECT_EQ(m->Estado_Comanda(305).Desplegable, w->PopupMenuMapaIndice);
  EXPECT_EQ(m->Estado_Comanda(509).Desplegable, w->PopupMenuRecent);
  for (int id : {106, 305, 509}) EXPECT_EQ(m->Estado_Comanda(id).Tipo, 2) << id;
  // 704's names the logbook of [Logbook] Logbook_Name; 711's lists the fields to colour by.
  QMenu* libro = m->Estado_Comanda(704).Desplegable;
  ASSERT_NE(libro, nullptr);
  EXPECT_EQ(libro->objectName(), "PopupMenuLibro");
  EXPECT_EQ(m->Estado_Comanda(704).Tipo, 2);
  // The name goes back: later windows title their logbook item with it.
  struct Restaura {
    std::string antes = config->Logbook_Name.Valor();
    ~Restaura() { config->Logbook_Name.Set_Valor(antes.c_str()); }
  } restaura;
  config->Logbook_Name.Set_Valor("/somewhere/PILOT.MDB");
  emit libro->aboutToShow();
  // Then the flight book's conversion into a database.
  ASSERT_EQ(libro->actions().size(), 2);
  EXPECT_TRUE(libro->actions()[0]->text().endsWith("  PILOT.MDB")) << libro->actions()[0]->text().toStdString();
  EXPECT_EQ(libro->actions()[1]->objectName(), "PopupMenuBotLogbookMigracion");
  ASSERT_NE(m->Estado_Comanda(711).Desplegable, nullptr);
  EXPECT_EQ(m->Estado_Comanda(711).Desplegable->objectName(), "PopupMenuColorVariable");
  // The shipped bars hold 106 and 305: their buttons open the menus.
  auto con_menu = [this](QMenu* menu) {
    int n = 0;
    for (QToolButton* b : w->findChildren<QToolButton*>())
      if (b->menu() == menu) {
        ++n;
        EXPECT_EQ(b->popupMode(), QToolButton::MenuButtonPopup);
      }
    return n;
  };
  EXPECT_GE(con_menu(w->MenuVerTodo), 1);
  EXPECT_GE(con_menu(w->PopupMenuMapaIndice), 1);

  // View all: tracks, waypoints, maps; an entry switches what the view fits.
  ASSERT_EQ(w->MenuVerTodo->actions().size(), 3);
  EXPECT_EQ(w->MenuVerTodo->actions()[0]->text().toStdString(), Idioma_DorodEDE.Texto(75));
  const bool tracks = config->Centrar_Tracks.Valor();
  w->MenuVerTodo->actions()[0]->trigger();
  EXPECT_NE(config->Centrar_Tracks.Valor(), tracks);
  w->MenuVerTodo->actions()[0]->trigger();
  EXPECT_EQ(config->Centrar_Tracks.Valor(), tracks);

  // The map index: open it, choose it; choosing asks for a file.
  ASSERT_EQ(w->PopupMenuMapaIndice->actions().size(), 2);
  EXPECT_EQ(w->PopupMenuMapaIndice->actions()[0]->text().toStdString(), Idioma_Menu.Texto(102));
  EXPECT_EQ(w->PopupMenuMapaIndice->actions()[1]->text().toStdString(), Idioma_Menu.Texto(103));
  cajas->Dialogos.clear();
  w->PopupMenuMapaIndice->actions()[1]->trigger();
  ASSERT_EQ(cajas->Dialogos.size(), 1u);

  // Recent files: Rec1 to Rec10 name the general list's entries and open them
  // through 510-519.
  TConfigRecent& lista = config->Recent_Files.Recent;
  auto vacia = [&lista] {
    for (int i = 0; i < lista.Num_Elems(); ++i)
      if (lista.Existe(i)) lista.Elem(i).Vacia();
  };
  vacia();
  lista.Anade("/tmp/uno.gpx");
  lista.Anade("/tmp/dos.gpx");
  const QList<QAction*> rec = w->PopupMenuRecent->actions();
  ASSERT_EQ(rec.size(), 10);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(rec[n]->objectName().toStdString(), "Rec" + std::to_string(n + 1));
  emit w->PopupMenuRecent->aboutToShow();
  for (int n = 0; n < 10; ++n) EXPECT_EQ(rec[n]->isVisible(), n < 2) << n;
  EXPECT_TRUE(rec[0]->text().contains("dos.gpx"));
  EXPECT_TRUE(rec[1]->text().contains("uno.gpx"));
  Espia(511);
  rec[1]->trigger();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].id, 511);
  EXPECT_EQ(recibidas[0].texto, "");
  vacia();
}

// 233 switches the logging of NMEA sentences and its entries tick with it;
// a port slot's protocol is read from the program's port list.
TEST_F(Menus, LogNmeaSentencesTogglesAndTicks) {
  ASSERT_FALSE(Log_Sentencias_NMEA.load());
  EXPECT_FALSE(m->Estado_Comanda(233).Marcado);
  w->Ejecutar_Comanda(233);
  EXPECT_TRUE(Log_Sentencias_NMEA.load());
  EXPECT_TRUE(m->Estado_Comanda(233).Marcado);
  if (TMenuItemVetra* item = Item_Principal(233)) EXPECT_TRUE(item->isChecked());
  w->Ejecutar_Comanda(233);
  EXPECT_FALSE(Log_Sentencias_NMEA.load());
  EXPECT_FALSE(m->Estado_Comanda(233).Marcado);
  if (TMenuItemVetra* item = Item_Principal(233)) EXPECT_FALSE(item->isChecked());

  // gps.ini's raw key names one protocol, the program's list another: the
  // list holds.
  const int n = config->Puertos.Num();
  TConfigPuerto p;
  p.Nombre_Protocolo = "Garmin";
  config->Puertos.Inserta(p, n);
  config->Graba_Valor("Com", ("config" + std::to_string(n)).c_str(), "1,0,0,4800,-2,-2,0,0,NMEA,0");
  EXPECT_STREQ(Lista_Protocolos().Protocolo_Puerto(n)->Nombre().Texto(), "Garmin");
  config->Puertos.Borra(n);
}

TEST_F(Menus, ShortcutsOfTheMenuAreTheMenus) {
  // The key set binds 701 to Ctrl+O and 502 to Ctrl+S: the menu entries show
  // them and claim the keys.
  struct Caso {
    int id;
    QKeySequence tecla;
  } casos[] = {{701, QKeySequence(Qt::CTRL | Qt::Key_O)}, {502, QKeySequence(Qt::CTRL | Qt::Key_S)},
               {504, QKeySequence(Qt::CTRL | Qt::Key_P)}, {503, QKeySequence()}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Item_Principal(c.id), nullptr);
    EXPECT_EQ(Item_Principal(c.id)->shortcut(), c.tecla);
    EXPECT_TRUE(w->Tecla_En_Menu(c.id));
  }
  EXPECT_FALSE(w->Tecla_En_Menu(9999));
  // The keypad's zoom keys read "Num +" and "Num -" beside their entries (a
  // menu shows what follows the tab), and still answer the keypad keys.
  const std::tuple<int, const char*, Qt::Key> zooms[] = {{101, "Num +", Qt::Key_Plus}, {102, "Num -", Qt::Key_Minus}};
  for (const auto& [id, texto, tecla] : zooms) {
    ASSERT_NE(Item_Principal(id), nullptr) << id;
    EXPECT_EQ(Item_Principal(id)->text().section('\t', 1), texto) << id;
    EXPECT_EQ(Item_Principal(id)->shortcut(), QKeySequence(Qt::KeypadModifier | tecla)) << id;
  }
  // Entries without a keypad key carry no text of their own for it.
  EXPECT_FALSE(Item_Principal(701)->text().contains('\t'));
}

// A newcomer with nothing loaded finds the open commands of each kind first in
// the File menu, all enabled, and Ctrl+O asks for tracks.
TEST_F(Menus, TheFileMenuOpensEveryKindAndCtrlOAsksForTracks) {
  QMenu* archivo = w->menuBar()->actions().value(0) ? w->menuBar()->actions()[0]->menu() : nullptr;
  ASSERT_NE(archivo, nullptr);
  EXPECT_EQ(w->menuBar()->actions()[0]->text().remove('&'), QString::fromUtf8(Idioma_Menu.Texto(161)).remove('&'));
  // Each reads its own open command's language line (the language in use).
  struct Caso {
    int id;
    int linea;
  } casos[] = {{701, 6}, {402, 12}, {801, 18}, {301, 3}, {601, 62}, {901, 25}};
  const QList<QAction*> entradas = archivo->actions();
  ASSERT_GT(entradas.size(), int(std::size(casos)));
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].id);
    auto* item = dynamic_cast<TMenuItemVetra*>(entradas[int(i)]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Comanda, casos[i].id);
    EXPECT_EQ(item->text().section('\t', 0, 0), QString::fromUtf8(Idioma_Menu.Texto(casos[i].linea)).remove('&'));
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->icon().isNull());
  }
  EXPECT_TRUE(entradas[int(std::size(casos))]->isSeparator());

  // Ctrl+O belongs to one entry of the window: the track opener. Its shortcut
  // fires it, and it asks for track files with the open dialog.
  QList<QAction*> con_ctrl_o;
  for (QAction* a : w->findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_O)) con_ctrl_o.push_back(a);
  ASSERT_EQ(con_ctrl_o.size(), 1);  // bound twice, Qt would run neither
  auto* abrir = dynamic_cast<TMenuItemVetra*>(con_ctrl_o[0]);
  ASSERT_NE(abrir, nullptr);
  EXPECT_EQ(abrir->Comanda, 701);
  // The Tracks menu's own entry for it shows the key without binding it.
  QMenu* tracks = nullptr;
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() && a->text().remove('&') == QString::fromUtf8(Idioma_Menu.Texto(164)).remove('&')) tracks = a->menu();
  ASSERT_NE(tracks, nullptr);
  auto* en_tracks = dynamic_cast<TMenuItemVetra*>(tracks->actions().value(0));
  ASSERT_NE(en_tracks, nullptr);
  EXPECT_EQ(en_tracks->Comanda, 701);
  EXPECT_TRUE(en_tracks->shortcut().isEmpty());
  EXPECT_EQ(en_tracks->text().section('\t', 1),
            QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
  const std::string pista = test::Fixture("trk_ridge.trk");
  cajas->Ficheros = {{pista}};
  abrir->trigger();
  Bombea();
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].mode, plat::File_Dialog_Request::Open_Several);
  EXPECT_EQ(QString::fromStdString(cajas->Dialogos[0].title), QString::fromUtf8(Idioma_Menu.Texto(6)).remove('&'));
  ASSERT_FALSE(cajas->Dialogos[0].filters.empty());
  const QString patrones = QString::fromStdString(cajas->Dialogos[0].filters[0].second).toLower();
  EXPECT_TRUE(patrones.contains("trk")) << patrones.toStdString();
  EXPECT_EQ(w->Visor()->Vuelos.Num_Tracks(), 1);
}

// The editing commands a user looks for: Edit, after File, holds Undo and
// Redo with Ctrl+Z and Ctrl+Y beside them (Redo shown only while a line is
// edited); its Undo undoes an element edit. The File menu
// reaches the script runner and the script editor.
TEST_F(Menus, TheEditMenuUndoesWithCtrlZAndTheFileMenuReachesTheScripts) {
  QAction* edicion = w->menuBar()->actions().value(1);
  ASSERT_NE(edicion, nullptr);
  ASSERT_NE(edicion->menu(), nullptr);
  EXPECT_EQ(edicion->text().remove('&'), QString::fromUtf8(Idioma_Menu.Texto(175)).remove('&'));
  TMenuItemVetra* deshacer = Item_Menu(edicion->menu(), 1901);
  TMenuItemVetra* rehacer = Item_Menu(edicion->menu(), 1902);
  ASSERT_NE(deshacer, nullptr);
  ASSERT_NE(rehacer, nullptr);
  EXPECT_EQ(Cjto_Comandas(Cjto_Teclas)->Tecla_Comanda(1901), 0x405A);
  EXPECT_EQ(Cjto_Comandas(Cjto_Teclas)->Tecla_Comanda(1902), 0x4059);
  EXPECT_EQ(deshacer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(rehacer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
  QMenu* archivo = w->menuBar()->actions()[0]->menu();
  ASSERT_NE(Item_Menu(archivo, 555), nullptr);
  ASSERT_NE(Item_Menu(archivo, 557), nullptr);
  EXPECT_EQ(Item_Menu(archivo, 555)->text().section('\t', 0, 0), QString::fromUtf8(Idioma_DorodEDE.Texto(180)).remove('&'));
  EXPECT_EQ(Item_Menu(archivo, 557)->text().section('\t', 0, 0), QString::fromUtf8(Idioma_DorodEDE.Texto(184)).remove('&'));

  // A waypoint renamed after its undo step, then the entry that Ctrl+Z fires.
  TDatos_DorodEDEwin& v = *w->Visor();
  TBalizas& lista = v.Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Nombre_Baliza = "Pou";
  b->Coord = TPuntoCoord(2.0, 41.5);
  lista.Inserta_Baliza(b, -1, true);
  v.Undo_Elementos.Anota_Edicion(b, UNDO_CAMBIADO);
  b->Nombre_Baliza = "Coll Nou";
  w->Actu_Checks_Global();
  Bombea();
  EXPECT_TRUE(deshacer->isEnabled());
  deshacer->trigger();
  Bombea();
  EXPECT_STREQ(b->Nombre_Baliza.Texto(), "Pou");
}

// A GPX file holding two tracks, opened with 701 as one file, gives both:
// the document opening of the command line, not the first track alone.
TEST_F(Menus, OpenTrackTakesEveryTrackOfAGpx) {
  test::Temp_Dir dir;
  const std::string gpx = dir.File("dos.gpx");
  test::Write_File(gpx,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<gpx version=\"1.1\" creator=\"prueba\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                   "<trk><name>Pirineo</name><trkseg>\n"
                   "<trkpt lat=\"42.5\" lon=\"1.2\"></trkpt><trkpt lat=\"42.6\" lon=\"1.3\"></trkpt>\n"
                   "</trkseg></trk>\n"
                   "<trk><name>Alpes</name><trkseg>\n"
                   "<trkpt lat=\"45.9\" lon=\"6.9\"></trkpt><trkpt lat=\"46.0\" lon=\"7.0\"></trkpt>\n"
                   "</trkseg></trk>\n</gpx>\n");
  cajas->Ficheros = {{gpx}};
  w->Ejecutar_Comanda(701);
  Bombea();
  TVecVuelos& vuelos = w->Visor()->Vuelos;
  ASSERT_EQ(vuelos.Num_Tracks(), 2);
  std::set<std::string> nombres;
  for (int i = 0, n = 0; n < vuelos.Num_Tracks() && i < 100; ++i) {
    if (!vuelos.Existe_Track(i)) continue;
    DString nombre;
    vuelos.Track(i).Nombre(nombre);
    nombres.insert(nombre.Texto());
    ++n;
  }
  EXPECT_EQ(nombres, (std::set<std::string>{"Pirineo", "Alpes"}));
}

}  // namespace

namespace {

TEST_F(Menus, TheMapsMenuOpensTheTransparencyWindow) {
  // The entry is there, greyed while fewer than two maps are loaded.
  TMenuItemVetra* item = Item_Principal(334);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  // Its command shows the window for the chart set's first map.
  w->Abre_Fichero(test::Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  ASSERT_TRUE(w->Visor()->Charts.Hay_Mapas());
  w->Ejecutar_Comanda(334);
  Bombea();
  TForm_Transparencia* t = TForm_Transparencia::Form(nullptr);
  EXPECT_TRUE(t->isVisible());
  t->BotOkClick();
  EXPECT_FALSE(t->isVisible());
}

}  // namespace

namespace {

TEST_F(Menus, NightVisionDarkensTheMenus) {
  QStyle* dia = w->menuBar()->style();
  config->Vision_Nocturna.Set_Valor(true);
  w->Actu_Checks_Global();
  // The bar and every drop-down are drawn by the night items: black.
  EXPECT_EQ(w->menuBar()->style(), Estilo_Menu_Noche());
  EXPECT_EQ(w->menuBar()->grab().toImage().pixelColor(1, 1).rgb(), QColor(Qt::black).rgb());
  for (QMenu* menu : w->menuBar()->findChildren<QMenu*>()) EXPECT_EQ(menu->style(), Estilo_Menu_Noche());
  EXPECT_TRUE(m->Estado_Comanda(129).Marcado);
  config->Vision_Nocturna.Set_Valor(false);
  w->Actu_Checks_Global();
  EXPECT_EQ(w->menuBar()->style(), dia);
  EXPECT_NE(w->menuBar()->grab().toImage().pixelColor(1, 1).rgb(), QColor(Qt::black).rgb());
}


// The simulator has an entry in the Tracks menu, under its language line,
// and the entry runs it.
TEST_F(Menus, TheTracksMenuOffersTheSimulator) {
  QMenu* tracks = nullptr;
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() && a->text().remove('&') == QString::fromUtf8(Idioma_Menu.Texto(164)).remove('&')) tracks = a->menu();
  ASSERT_NE(tracks, nullptr);
  TMenuItemVetra* simular = Item_Menu(tracks, 721);
  ASSERT_NE(simular, nullptr);
  EXPECT_EQ(simular->text().section('\t', 0, 0), QString::fromUtf8(Idioma_Vuelos.Texto(326)).remove('&'));
  Espia(721);
  simular->trigger();
  Bombea();
  ASSERT_EQ(recibidas.size(), 1u);
  EXPECT_EQ(recibidas[0].id, 721);
}

}  // namespace
