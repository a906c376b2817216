/*
 * Fills the main window's menu bar and command bars from the command sets, keeps their state
 * current, and turns clicks, keys and drops into commands for the window. Instala_Menus has to run
 * first, as it creates the menus object and hands it its callbacks. Activa_Menus then loads the
 * images and has Crea_Barras_Comandas fill the bars, the favourites and, last, the menu bar. From
 * then on Actu_Checks_Global walks the same entries and applies Estado_Comanda again. A menu entry
 * carries its command in its fields, a bar button in its object name, which Comanda_De_Nombre
 * reads back.
 */
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal_fotos.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QWidgetAction>

#include <exception>
#include <filesystem>

#include "Barra_estado.h"
#include "Canales_principal.h"
#include "Cjtos_comandas.h"
#include "Comandas.h"
#include "Config_gps.h"
#include "Controles_qor.h"
#include "Estado_comandas.h"
#include "Idioma_gps.h"
#include "Registra.h"
#include "Send_to.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Unit_frame_media.h"
#include "Video_vetra.h"
#include "Unit_form_principal_gps.h"
#include "Unit_form_recursos.h"
#include "Dialogo_fichero.h"
#include "Elemento_gps.h"
#include "Temporales.h"
#include "Unit_form_transparencia.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_ventanas.h"
#include "Vector_comandas.h"

namespace {

// The caption of a set item: its own or the command's, language references
// expanded, the first letter (after a leading '&') upper-cased.
QString Caption(const TItemComanda& item) {
  DString t = item.Texto([](int id, DString& texto) { Texto_Comanda(id, texto); });
  Idioma_Def_GPS.Expande_Referencia(t);
  QString q = QString::fromUtf8(t.Texto());
  const int i = q.startsWith('&') ? 1 : 0;
  // The size test covers an empty caption and a lone '&', where there is no letter to change.
  if (q.size() > i) q[i] = q[i].toUpper();
  return q;
}

// The set item's own icon file when the image lists know it, else the
// command's icon for its tick.
int Imagen_Item(const TItemComanda& item, bool marcado, const TVectorComandas& cjto) {
  if (!item.Icono.Es_Vacia()) {
    const int i = TForm_Recursos::Global().Anyade_Boton(item.Icono.Texto(), cjto.Fichero.Texto());
    // A negative index means the item's file gave no image, and the command's icon serves instead.
    if (i >= 0) return i;
  }
  return Icono_Comanda(item.Id, marcado);
}

// The recent lists whose commands get ten placeholders.
char Letra_Reciente(int id) {
  // The zero of the default lets Crear_Menu_Comandas use the result as its condition: an id
  // outside this list is built as an ordinary entry.
  switch (id) {
    case 509: return 'X';
    case 585: return 'T';
    case 586: return 'M';
    case 587: return 'W';
    case 588: return 'R';
    case 589: return 'D';
    default: return 0;
  }
}

// Takes the letters that Letra_Reciente gives. The result points into config itself, so the same
// list has the same address each time, which is what Libera_Recientes compares. Without config
// there is no list.
TConfigRecent* Lista_Reciente(char letra) {
  if (!config) return nullptr;
  switch (letra) {
    case 'X': return &config->Recent_Files.Recent;
    case 'T': return &config->Recent_Tracks;
    case 'M': return &config->Recent_Maps;
    case 'W': return &config->Recent_Wpts;
    case 'R': return &config->Recent_Rtes;
    case 'D': return &config->Recent_Dems;
    default: return nullptr;
  }
}

// A menu as the recent lists see it: its entries by index.
class TMenuRecientes : public TMenuQOR {
 public:
  explicit TMenuRecientes(QMenu* menu) : menu_(menu) {}
  // Separators and ordinary entries count too, so these indices agree with the first position that
  // Crear_Menu_Comandas takes from the same actions() list.
  int Num_Items() const override { return menu_ ? int(menu_->actions().size()) : 0; }
  void Pon_Texto_Item(int i, const char* texto) override {
    if (QAction* a = Item(i)) a->setText(QString::fromUtf8(texto ? texto : ""));
  }
  void Pon_Visible_Item(int i, bool visible) override {
    if (QAction* a = Item(i)) a->setVisible(visible);
  }
  void Pon_Visible(bool visible) override {
    if (menu_) menu_->menuAction()->setVisible(visible);
  }

 private:
  // The range is checked on each call because the menu may have fewer entries than when the list
  // was tied to it; an index outside it does nothing.
  QAction* Item(int i) const { return i >= 0 && i < Num_Items() ? menu_->actions()[i] : nullptr; }
  // Becomes null when the menu is destroyed, after which Num_Items gives 0 and the other calls
  // have no effect.
  QPointer<QMenu> menu_;
};

// Turns a Windows virtual key code into Qt's key, or 0 for a key without a counterpart here.
// Letters, digits and function keys go by their distance from the first of the range: 0x43 is 2
// past 0x41, so it gives Key_A + 2, which is Key_C.
int Tecla_Qt(int vk) {
  if (vk >= 0x41 && vk <= 0x5A) return Qt::Key_A + (vk - 0x41);
  if (vk >= 0x30 && vk <= 0x39) return Qt::Key_0 + (vk - 0x30);
  // The keypad modifier keeps these digits apart from the upper row: 0x65 gives the modifier with
  // Key_5, while 0x35 gives Key_5 alone.
  if (vk >= 0x60 && vk <= 0x69) return int(Qt::KeypadModifier) | (Qt::Key_0 + (vk - 0x60));
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case 0x6A: return int(Qt::KeypadModifier) | Qt::Key_Asterisk;
    case 0x6B: return int(Qt::KeypadModifier) | Qt::Key_Plus;
    case 0x6D: return int(Qt::KeypadModifier) | Qt::Key_Minus;
    case 0x6E: return int(Qt::KeypadModifier) | Qt::Key_Period;
    case 0x6F: return int(Qt::KeypadModifier) | Qt::Key_Slash;
    default: return 0;
  }
}


// A widget placed in a QToolBar is shown and hidden through the action that holds it, since the
// bar's layout goes by the action and not by the widget's own flag. Other widgets, such as the
// buttons of the left panel, have no such action and are switched directly.
void Pon_Visible(QWidget* w, bool visible) {
  if (auto* barra = qobject_cast<QToolBar*>(w->parentWidget())) {
    for (QAction* a : barra->actions())
      if (auto* wa = qobject_cast<QWidgetAction*>(a); wa && barra->widgetForAction(a) == w) {
        a->setVisible(visible);
        return;
      }
  }
  w->setVisible(visible);
}

}  // namespace

// Inverse of Nombre_Boton. It passes over the first seven characters, the length of "BotConf", and
// reads the number up to the next '_': "BotConf126_4" gives 126. A name of seven characters or
// fewer, a rest that is not a number, or a number below 1 gives 0, which callers take as "not a
// command button".
int Comanda_De_Nombre(const QString& nombre) {
  if (nombre.size() <= 7) return 0;
  const QString resto = nombre.mid(7);
  const int fin = resto.indexOf('_');
  bool ok = false;
  const int id = (fin < 0 ? resto : resto.left(fin)).toInt(&ok);
  return ok && id > 0 ? id : 0;
}

// The index is the item's position in its set, so the same command twice in one bar still gets two
// different names. The prefix must stay seven characters long for Comanda_De_Nombre.
QString Nombre_Boton(int id, int indice) { return QString("BotConf%1_%2").arg(id).arg(indice); }

// The key sits in the low 13 bits (mask 0x1FFF) and the modifiers are separate flags of the same
// code: 0x43 with Tecla_Ctrl gives Ctrl+C. A key that Tecla_Qt does not know gives an empty
// sequence, even if modifiers are set.
QKeySequence Secuencia_Tecla(int codigo) {
  const int k = Tecla_Qt(codigo & 0x1FFF);
  if (!k) return QKeySequence();
  int m = 0;
  if (codigo & Tecla_Shift) m |= Qt::ShiftModifier;
  if (codigo & Tecla_Ctrl) m |= Qt::ControlModifier;
  if (codigo & Tecla_Alt) m |= Qt::AltModifier;
  return QKeySequence(k | m);
}

// QAction emits triggered while it handles the shortcut event, so the flag is up just while the
// click handlers run. Lowering it afterwards keeps a later mouse click on the same entry from
// passing for a key.
bool TMenuItemVetra::event(QEvent* e) {
  if (e->type() != QEvent::Shortcut) return QAction::event(e);
  por_tecla_ = true;
  const bool r = QAction::event(e);
  por_tecla_ = false;
  return r;
}

// Where Qt writes "Ctrl+Num+5" this gives "Ctrl+Num 5". An unknown key gives an empty text.
QString Texto_Atajo(int codigo) {
  QString s = Secuencia_Tecla(codigo).toString(QKeySequence::NativeText);
  // Qt joins the keypad mark to its key with the modifiers' '+'.
  s.replace("Num+", "Num ");
  return s;
}

namespace {

// A menu shows the text after a tab as the entry's key, in place of Qt's.
void Texto_Con_Atajo(QAction* a, const QString& atajo) {
  QString caption = a->text();
  // A key text added earlier is cut off first, so repeated calls do not pile up: "Open\tF3"
  // becomes "Open" before the new key is joined.
  if (const qsizetype tab = caption.indexOf('\t'); tab >= 0) caption.truncate(tab);
  a->setText(caption + '\t' + atajo);
  // The tip stays the caption alone.
  a->setToolTip(QString(caption).remove('&'));
}

}  // namespace

// Binds the key and leaves Qt to draw it, except where Texto_Atajo words it differently, as with
// the keypad keys; there the wording goes into the entry's own text. A code without a Qt key
// clears the entry's shortcut and leaves its text alone.
void Pon_Atajo(QAction* a, int codigo) {
  const QKeySequence k = Secuencia_Tecla(codigo);
  a->setShortcut(k);
  const QString propio = Texto_Atajo(codigo);
  if (!k.isEmpty() && propio != k.toString(QKeySequence::NativeText)) Texto_Con_Atajo(a, propio);
}

// Shows the key without binding it. Two enabled entries of one window bound to the same key would
// make it ambiguous for Qt, and neither would be triggered.
void Muestra_Atajo(QAction* a, int codigo) {
  if (!Secuencia_Tecla(codigo).isEmpty()) Texto_Con_Atajo(a, Texto_Atajo(codigo));
}

// Sends the entry's command to the principal window, for menus that bring no click handler of
// their own. With no entry or no principal window nothing is sent.
void Click_Menu_Defecto(TMenuItemVetra* item) {
  TAForm_DorodEDE* w = TAForm_DorodEDE::Principal();
  if (!item || !w) return;
  // The key is asked about first, so an entry of a context menu fired by its shortcut counts as
  // Tecla and not as Contextual.
  const TOrigenComanda origen = item->Por_Tecla() ? TOrigenComanda::Tecla
                                : item->Flag     ? TOrigenComanda::Contextual
                                                 : TOrigenComanda::Menu;
  w->Envia_Comanda(item->Comanda, item->Texto.empty() ? nullptr : item->Texto.c_str(), item->Flag != 0, origen);
}

// Appends a command set to a menu, with the states worked out once, as it is built. The entries
// belong to owner, or to padre when owner is null. A null click leads to Click_Menu_Defecto.
// Submenus are filled by recursion with the same handler and flag, but always with icons, because
// sin_iconos counts for the first level alone.
void Anyade_Menu_Comandas(const TVectorComandas& cjto, TVisor_Senderix* visor,
                          const std::function<void(TMenuItemVetra*)>& click, QObject* owner, QMenu* padre,
                          bool sin_iconos, uint8_t flag) {
  if (!padre) return;
  const TVectorComandas* teclas = Cjto_Comandas(Cjto_Teclas);
  for (int i = 0; i < cjto.Num_Elems(); ++i) {
    if (!cjto.Existe(i)) continue;
    const TItemComanda& item = cjto.Elem_Const(i);
    const QString caption = Caption(item);
    // A separator with a text is drawn as a titled section: it stays bare.
    if (item.Id == Comanda_Separador) {
      padre->addSeparator();
      continue;
    }
    // "Send to": the launchers of the user's sendto folder take its place,
    // for the file that holds the active element; no entry of its own.
    if (item.Id == 584) {
      std::string fichero;
      // Climbs from the active element through its parents until one names a regular file. A path
      // that is not one does not end the search here, unlike in Fichero_Elemento_Activo. If none
      // is found the path stays empty.
      for (TElementoGPS* el = visor ? visor->Activo() : nullptr; el && fichero.empty(); el = el->Padre()) {
        // With an error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(el->Fichero.Texto(), error)) fichero = el->Fichero.Texto();
      }
      QMenu lanzadores;
      Llena_Menu_Enviar_A(&lanzadores, Carpeta_Enviar_A(), fichero);
      for (QAction* l : lanzadores.actions()) {
        // The local menu is destroyed at the end of this block together with the actions it owns,
        // so each launcher gets a lasting parent before that.
        l->setParent(owner ? owner : padre);
        padre->addAction(l);
      }
      continue;
    }
    const TEstadoComanda e = Calcula_Estado_Comanda(item.Id, visor, nullptr);
    auto* a = new TMenuItemVetra(owner ? owner : padre);
    a->setText(caption);
    // An entry that opens a submenu sends no command of its own, and neither does 711.
    if (!item.Submenu && item.Id != 711) {
      // The handler is captured by copy, since the caller's function object may be gone when the
      // click comes. The entry is also the connection's context, so the connection ends with it.
      if (click)
        QObject::connect(a, &QAction::triggered, a, [click, a] { click(a); });
      else
        QObject::connect(a, &QAction::triggered, a, [a] { Click_Menu_Defecto(a); });
    }
    a->Comanda = item.Id;
    a->Flag = flag;
    a->Texto = item.Parametro.Texto();
    if (!sin_iconos) a->setIcon(TForm_Recursos::Global().DavavIdedUZA2020.Icono(Icono_Comanda(item.Id, e.Marcado)));
    a->setVisible(e.Visible);
    a->setEnabled(e.Activo);
    // Here an entry becomes checkable just when it is marked; Crear_Menu_Comandas decides it by
    // the command's Tipo instead.
    if (e.Marcado) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (item.Defecto) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    const int tecla = teclas ? teclas->Tecla_Comanda(item.Id) : 0;
    if (tecla > 0) Pon_Atajo(a, tecla);
    padre->addAction(a);
    if (item.Submenu) {
      // The submenu is a child of padre and is destroyed with it.
      auto* sub = new QMenu(padre);
      a->setMenu(sub);
      Anyade_Menu_Comandas(*item.Submenu, visor, click, owner, sub, false, flag);
    }
  }
}

// ---------------------------------------------------------------------------------------

namespace {

// Drags from the data tree over a bar that takes favourites.
class TFiltroFavoritos : public QObject {
 public:
  // The filter is a child of the bar it watches and goes with it; the menus object is only
  // referred to.
  TFiltroFavoritos(TMenusPrincipal& menus, QObject* padre) : QObject(padre), menus_(menus) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Files dragged from the desktop go on to the window.
    const auto* d = dynamic_cast<QDropEvent*>(e);
    // The cast holds for drag enter and drag move as well, whose classes derive from QDropEvent.
    // Anything without the program's own element format is passed on untouched.
    if (!d || !d->mimeData() || !d->mimeData()->hasFormat(Mime_Elemento_Senderix)) return QObject::eventFilter(o, e);
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* m = static_cast<QDragMoveEvent*>(e);
        if (menus_.ToolBarFavoritosDragOver(m->mimeData()))
          m->acceptProposedAction();
        else
          m->ignore();
        // True ends the event here, refused drags included, so the bar itself does not see it.
        return true;
      }
      case QEvent::Drop: {
        auto* s = static_cast<QDropEvent*>(e);
        if (menus_.ToolBarFavoritosDragDrop(s->mimeData()))
          s->acceptProposedAction();
        else
          s->ignore();
        return true;
      }
      default: return QObject::eventFilter(o, e);
    }
  }

 private:
  TMenusPrincipal& menus_;
};

}  // namespace

// Set when a bar's context menu opens and read when its "Customize" entry is clicked. One popup
// menu serves several bars, so this is what tells them apart.
int TMenusPrincipal::Barra_Menu = 0;
// Follows the favourite whose context menu was opened, and becomes null if Actualiza_Favoritos
// destroys that button in the meantime.
QPointer<TToolButtonVetra> TMenusPrincipal::Favorito_Menu;

// Creates the bars and their popup menus once, empty and hidden; Crea_Barras_Comandas fills them
// later and can do so again. The bars are children of the window, and the order of the addToolBar
// calls gives their order in the top area.
TMenusPrincipal::TMenusPrincipal(TAForm_DorodEDE& ventana) : ventana_(ventana) {
  ToolBarConfigurable = new QToolBar(&ventana_);
  ToolBarConfigurable->setObjectName("ToolBarConfigurable");
  ToolBarConfigurable->setIconSize(QSize(20, 20));
  ToolBarConfigurable->setMovable(false);
  ToolBarConfigurable->hide();
  ventana_.addToolBar(Qt::TopToolBarArea, ToolBarConfigurable);
  ToolBarMovingMap3 = new QToolBar(&ventana_);
  ToolBarMovingMap3->setObjectName("ToolBarMovingMap3");
  ToolBarMovingMap3->setIconSize(QSize(20, 20));
  ToolBarMovingMap3->setMovable(false);
  ToolBarMovingMap3->hide();
  ventana_.addToolBar(Qt::TopToolBarArea, ToolBarMovingMap3);
  BarraIzquierda = new QToolBar(&ventana_);
  BarraIzquierda->setObjectName("BarraIzquierda");
  BarraIzquierda->setMovable(false);
  BarraIzquierda->setFloatable(false);
  PanelBotonesPlotter = new QWidget(BarraIzquierda);
  PanelBotonesPlotter->setObjectName("PanelBotonesPlotter");
  PanelBotonesPlotter->setFixedWidth(29);
  BarraIzquierda->addWidget(PanelBotonesPlotter);
  BarraIzquierda->hide();
  ventana_.addToolBar(Qt::LeftToolBarArea, BarraIzquierda);
  ventana_.menuBar()->setObjectName("MainMenu");

  PopupMenuConfigBotones = new QMenu(&ventana_);
  PopupMenuConfigBotones->setObjectName("PopupMenuConfigBotones");
  MenuBotonesCustomize = PopupMenuConfigBotones->addAction("Customize....");
  MenuBotonesCustomize->setObjectName("MenuBotonesCustomize");
  QObject::connect(MenuBotonesCustomize, &QAction::triggered, &ventana_, [this] { MenuBotonesCustomizeClick(); });

  ToolBarFavoritos = new QToolBar(&ventana_);
  ToolBarFavoritos->setObjectName("ToolBarFavoritos");
  ToolBarFavoritos->setIconSize(QSize(20, 20));
  ToolBarFavoritos->setMovable(false);
  ToolBarFavoritos->hide();
  ToolBarFavoritos->setContextMenuPolicy(Qt::CustomContextMenu);
  // Over an empty part of the bar childAt gives null, and then no menu opens.
  QObject::connect(ToolBarFavoritos, &QWidget::customContextMenuRequested, ToolBarFavoritos, [this](const QPoint& p) {
    ToolBarFavoritosContextPopup(ToolBarFavoritos->childAt(p), ToolBarFavoritos->mapToGlobal(p));
  });
  ventana_.addToolBar(Qt::TopToolBarArea, ToolBarFavoritos);
  PopupMenuFavoritos = new QMenu(&ventana_);
  PopupMenuFavoritos->setObjectName("PopupMenuFavoritos");
  MenuAbrirFavorito = PopupMenuFavoritos->addAction(QString());
  MenuAbrirFavorito->setObjectName("MenuAbrirFavorito");
  MenuQuitarFavorito = PopupMenuFavoritos->addAction(QString());
  MenuQuitarFavorito->setObjectName("MenuQuitarFavorito");
  QObject::connect(MenuAbrirFavorito, &QAction::triggered, &ventana_, [this] { MenuAbrirFavoritoClick(); });
  QObject::connect(MenuQuitarFavorito, &QAction::triggered, &ventana_, [this] { MenuQuitarFavoritoClick(); });
  // Has to come after the popup entries are created: it gives the two favourites entries their
  // first text and uses MenuBotonesCustomize without testing it.
  Traduce_Menus_Barras();
  // Both the favourites bar and the configurable bar take favourites.
  for (QToolBar* b : {ToolBarFavoritos, ToolBarConfigurable}) {
    b->setAcceptDrops(true);
    b->installEventFilter(new TFiltroFavoritos(*this, b));
  }
}

void TMenusPrincipal::Traduce_Menus_Barras() {
  const char* t = Idioma_Menu.Texto(142);
  // If the language has no text here, the entry keeps the caption it has.
  if (t && *t) MenuBotonesCustomize->setText(QString::fromUtf8(t));
  if (MenuAbrirFavorito) MenuAbrirFavorito->setText(QString::fromUtf8(Idioma_Windows.Texto(21)));
  if (MenuQuitarFavorito) MenuQuitarFavorito->setText(QString::fromUtf8(Idioma_Windows.Texto(15)));
}

TMenusPrincipal::~TMenusPrincipal() { Libera_Recientes(); }

void TMenusPrincipal::Libera_Recientes() {
  // The recent lists outlive the menus: they forget the placeholders first.
  if (config)
    for (char l : {'X', 'T', 'M', 'W', 'R', 'D'})
      if (TConfigRecent* lista = Lista_Reciente(l))
        for (void* p : listas_asociadas_)
          if (p == lista) lista->Asocia_Menu(nullptr, 0);
  listas_asociadas_.clear();
  // The adapters go last, once no list points to them.
  adaptadores_.clear();
}

QMenuBar* TMenusPrincipal::Menu_Principal() const { return ventana_.menuBar(); }

// ---------------------------------------------------------------------------------------
// States

TMenusPrincipal::TEstado TMenusPrincipal::Estado_Comanda(int id, const char* texto) {
  // A command's state is settled in three steps: the calibration frame may restrict it, the switch
  // answers what depends on this window, and the default leaves the rest to the general rule.
  // Fields that a case does not set keep the values of a new TEstado.
  TEstado e;
  // A callback that is not set counts as a closed frame.
  auto abierto = [this](TFrame f) { return Frame_Abierto && Frame_Abierto(f); };
  TDatos_DorodEDEwin* visor = ventana_.Visor();
  bool referencia = visor && !visor->Sin_Referencia();
  if (abierto(Frame_Calibracion)) {
    switch (id) {
      // With the calibration frame open these commands count as having a reference even if the
      // view has none, and they go on to the second switch. 112 is just disabled, and any other
      // command is also hidden.
      case 101: case 102: case 104: case 105: case 106: case 108: case 109: case 113: case 114: case 115:
      case 117: case 1609: case 1634:
        referencia = true;
        break;
      case 112:
        e.Activo = false;
        return e;
      default:
        e.Visible = e.Activo = false;
        return e;
    }
  }
  // Without the callback -1 stands for no list, which equals none of the list numbers compared
  // below.
  const int lista = Lista_Mostrada ? Lista_Mostrada() : -1;
  const bool tracks = visor && visor->Vuelos.Num_Tracks() > 0;
  switch (id) {
    case 106:
      // For a bar button, Tipo 1 and 2 both mean checkable, and Tipo 2 with a menu in Desplegable
      // also gets the arrow that opens it (Boton_Barra).
      e.Tipo = 2;
      e.Desplegable = Menu_Desplegable ? Menu_Desplegable(106) : nullptr;
      e.Activo = referencia;
      break;
    case 112: e.Marcado = abierto(Frame_3D); e.Activo = referencia; break;
    case 115: e.Marcado = config && config->Vertical_Position.Valor(); e.Activo = true; break;
    case 126: e.Marcado = abierto(Frame_Arbol); break;
    case 136: e.Marcado = ventana_.isFullScreen(); break;
    case 223: e.Marcado = abierto(Frame_Campos); e.Activo = true; break;
    case 261: e.Marcado = abierto(Frame_Media); e.Activo = true; break;
    case 262: e.Marcado = Grabando_Video && Grabando_Video(); break;
    case 303: e.Marcado = lista == 25; break;
    case 305:
      e.Tipo = 2;
      e.Desplegable = Menu_Desplegable ? Menu_Desplegable(305) : nullptr;
      break;
    case 405: e.Marcado = lista == 3; break;
    case 509:
      e.Tipo = 2;
      e.Desplegable = Menu_Desplegable ? Menu_Desplegable(509) : nullptr;
      break;
    case 602: e.Marcado = lista == 29; break;
    case 702: e.Marcado = lista == 26; break;
    case 703: e.Marcado = abierto(Frame_Graficas); e.Activo = tracks; break;
    case 704:
      e.Tipo = 2;
      e.Marcado = abierto(Frame_Libro);
      e.Desplegable = Menu_Desplegable ? Menu_Desplegable(704) : nullptr;
      break;
    case 711:
      e.Tipo = 2;
      e.Marcado = config && config->Colorear.Valor() != -1;
      e.Desplegable = Menu_Desplegable ? Menu_Desplegable(711) : nullptr;
      e.Activo = tracks;
      break;
    case 802: e.Marcado = lista == 28; break;
    case 1201: e.Tipo = 0; e.Activo = abierto(Frame_Libro); break;
    case 1701: case 1702: case 1703: e.Tipo = 0; e.Visible = abierto(Frame_Editor_Rutas); break;
    case 2302: e.Marcado = abierto(Frame_Lista_Fotos); e.Activo = visor && visor->Fotos; break;
    // These keep the starting state and so do not reach the general rule of the default.
    case 310: case 721: case 2303: case 2357: break;
    default:
      if (id >= 1101 && id <= 1127) {
        e.Visible = false;
        break;
      }
      Calcula_Estado_Comanda(id, e.Tipo, e.Marcado, e.Visible, e.Activo, visor, visor, texto);
      // Under the calibration frame the kept commands count as referenced.
      if (referencia && abierto(Frame_Calibracion)) e.Activo = true;
      break;
  }
  // Comes after the switch so that it overrides whatever was decided there: with the transfer
  // frame open, 1001 to 1099 are disabled in any case.
  if (id >= 1001 && id <= 1099 && abierto(Frame_Transferencia)) e.Activo = false;
  return e;
}

// ---------------------------------------------------------------------------------------
// The main menu

void TMenusPrincipal::Crea_Menu_Principal() {
  const TVectorComandas* principal = Cjto_Comandas(Cjto_Principal);
  // A missing or empty set leaves the present menu bar as it is, since nothing has been removed
  // yet.
  if (!principal || principal->Num_Elems() == 0) return;
  // Both point to entries about to be destroyed, and a new set need not contain them, so they are
  // cleared before the rebuild.
  Item_Leyenda = nullptr;
  Item_Libro = nullptr;
  // Must come before the entries are removed: the recent lists reach the old menus through the
  // adapters.
  Libera_Recientes();
  QMenuBar* barra = ventana_.menuBar();
  // The previous entries go with their menus.
  for (QAction* a : barra->actions()) {
    barra->removeAction(a);
    // Deletion waits for the event loop, so a rebuild started from one of these entries does not
    // destroy it while its click is still being handled.
    if (a->menu()) a->menu()->deleteLater();
    a->deleteLater();
  }
  // Emptied before the rebuild; an id left in it would count as bound already, and its key would
  // just be shown.
  con_atajo_.clear();
  Crear_Menu_Comandas(*principal, nullptr, barra, true, false);
  Anyade_Item_Intervalo(ventana_, barra);
  // Set to the opposite of the setting on purpose: Aplica_Vision_Nocturna returns at once when
  // nothing has changed, and the new menus would then miss their style.
  noche_ = !(config && config->Vision_Nocturna.Valor());
  Aplica_Vision_Nocturna();
}

void TMenusPrincipal::Aplica_Vision_Nocturna() {
  const bool noche = config && config->Vision_Nocturna.Valor();
  // Actu_Checks_Global calls this on each refresh, so the styles are set again just when the
  // setting has changed.
  if (noche == noche_) return;
  noche_ = noche;
  // Night vision: every item drawn black or blue with white text
  // (Dibuja_Item_Menu_Noche); by day the application's own style again.
  QStyle* estilo = noche ? Estilo_Menu_Noche() : nullptr;
  QMenuBar* barra = ventana_.menuBar();
  barra->setStyle(estilo);
  // Qt does not pass a widget's style on to its children, so each menu has to receive it. A null
  // style returns them to the application's.
  for (QMenu* m : barra->findChildren<QMenu*>()) m->setStyle(estilo);
  for (QMenu* m : ventana_.findChildren<QMenu*>()) m->setStyle(estilo);
}

std::string TMenusPrincipal::Fichero_Elemento_Activo() const {
  TDatos_DorodEDEwin* visor = ventana_.Visor();
  // The file that holds the element: its own, or its nearest holder's.
  for (TElementoGPS* e = visor ? visor->Activo() : nullptr; e; e = e->Padre()) {
    const std::string f = e->Fichero.Texto();
    if (f.empty()) continue;
    std::error_code error;
    // The first holder with a path decides: if that is not a regular file the answer is empty, and
    // the search does not climb further.
    return std::filesystem::is_regular_file(f, error) ? f : std::string();
  }
  return {};
}

// Builds the entries of a command set under a menu (padre) or straight on the menu bar (barra);
// one of the two must be given, and padre wins. It calls itself for each submenu. top marks the
// bar's own entries, which carry no icon, and en_popup marks context menus, whose clicks are sent
// as Contextual and which leave out the recent lists.
void TMenusPrincipal::Crear_Menu_Comandas(const TVectorComandas& cjto, QMenu* padre, QMenuBar* barra, bool top,
                                          bool en_popup) {
  const TVectorComandas* teclas = Cjto_Comandas(Cjto_Teclas);
  QObject* owner = padre ? static_cast<QObject*>(padre) : static_cast<QObject*>(barra);
  auto anyade = [&](QAction* a) {
    if (padre)
      padre->addAction(a);
    else
      barra->addAction(a);
  };
  for (int i = 0; i < cjto.Num_Elems(); ++i) {
    if (!cjto.Existe(i)) continue;
    const TItemComanda& item = cjto.Elem_Const(i);
    if (item.Id == Comanda_Separador) {
      auto* s = new QAction(owner);
      s->setSeparator(true);
      anyade(s);
      continue;
    }
    // "Send to": the launchers of the user's sendto folder, read each time
    // the submenu opens, for the file of the selected element.
    if (item.Id == 584) {
      // The bar itself takes no "Send to"; it needs a menu to hang from.
      if (!padre) continue;
      auto* sub = new QMenu(QStringLiteral("Send to"), padre);
      sub->setObjectName("MenuEnviarA");
      QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] {
        Llena_Menu_Enviar_A(sub, Carpeta_Enviar_A(), Fichero_Elemento_Activo());
      });
      padre->addMenu(sub);
      continue;
    }
    if (const char letra = Letra_Reciente(item.Id)) {
      // Ten placeholders the recent list names and shows (the main menu's).
      if (!padre || en_popup) continue;
      // Read before the placeholders are added: it is the index of the first one, from which the
      // list finds its ten entries.
      const int primero = int(padre->actions().size());
      for (int n = 0; n < 10; ++n) {
        auto* a = new TMenuItemVetra(padre);
        a->setText("!_!_!_!");
        // Command and text together identify the file: the fourth placeholder of the 'T' list has
        // n = 3, so command 513 and text "T3".
        a->Comanda = 510 + n;
        a->Texto = std::string(1, letra) + char('0' + n);
        a->Flag = en_popup;
        // The placeholders stay hidden until the list names them; without config there is no list
        // to do so.
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, a, [this, a] { Click_Comanda(a); });
        padre->addAction(a);
      }
      if (TConfigRecent* lista = Lista_Reciente(letra)) {
        // The list keeps a bare pointer to the adapter. Each adapter is allocated on its own, so
        // the vector can grow without moving it.
        adaptadores_.push_back(std::make_unique<TMenuRecientes>(padre));
        listas_asociadas_.push_back(lista);
        lista->Asocia_Menu(adaptadores_.back().get(), primero);
      }
      continue;
    }
    const TEstado e = Estado_Comanda(item.Id, nullptr);
    auto* a = new TMenuItemVetra(owner);
    a->setText(Caption(item));
    const bool con_submenu = item.Submenu != nullptr;
    // 711 sends nothing when clicked because it opens the menu of fields built further down.
    if (!con_submenu && item.Id != 711) QObject::connect(a, &QAction::triggered, a, [this, a] { Click_Comanda(a); });
    // A submenu whose set is empty is an entry of its own.
    if (con_submenu && item.Submenu->Num_Elems() == 0)
      QObject::connect(a, &QAction::triggered, a, [this, a] { Click_Comanda(a); });
    a->Comanda = item.Id;
    a->setData(item.Id);
    a->Flag = en_popup;
    a->Flag2 = top;
    a->Texto = item.Parametro.Texto();
    if (!top) a->setIcon(TForm_Recursos::Global().DavavIdedUZA2020.Icono(Imagen_Item(item, e.Marcado, cjto)));
    a->setVisible(e.Visible);
    a->setEnabled(e.Activo);
    // An entry with a submenu is not checkable, whatever its Tipo.
    a->setCheckable(e.Tipo != 0 && !con_submenu);
    a->setChecked(e.Marcado);
    if (item.Defecto) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    DString error;
    const int tecla = teclas ? teclas->Tecla_Comanda(item.Id) : 0;
    if (tecla > 0 && TVectorComandas::Tecla_Valida(tecla)) {
      // A command in two menus of the bar (701 under File and Tracks) binds
      // its key once.
      if (en_popup || con_atajo_.insert(item.Id).second) {
        // A context menu binds its keys on each build and leaves con_atajo_ alone. On the menu bar
        // the insertion tells whether the id is new: for 701 the first menu built gets the key and
        // the second just shows it.
        Pon_Atajo(a, tecla);
        a->setShortcutContext(Qt::WindowShortcut);
      } else {
        Muestra_Atajo(a, tecla);
      }
    }
    anyade(a);
    if (item.Id == 711) {
      // Two separate pointers, so that building a context menu does not replace the one to the
      // menu bar's entry.
      if (en_popup)
        Item_Leyenda_Popup = a;
      else
        Item_Leyenda = a;
      // The entry has no click of its own: it opens the fields to colour by.
      if (!con_submenu && Llena_Menu_Colores) {
        auto* sub = new QMenu(padre ? static_cast<QWidget*>(padre) : static_cast<QWidget*>(barra));
        sub->setObjectName(en_popup ? "MenuColoresPopup" : "MenuColores");
        // The state gave this entry Tipo 2 and so a tick above; it is taken off again now that the
        // entry opens a menu.
        a->setCheckable(false);
        a->setMenu(sub);
        Llena_Menu_Colores(sub, en_popup);
      }
    } else if (item.Id == 704) {
      Item_Libro = a;
    }
    if (con_submenu && item.Submenu->Num_Elems() > 0) {
      auto* sub = new QMenu(padre ? static_cast<QWidget*>(padre) : static_cast<QWidget*>(barra));
      a->setMenu(sub);
      // The entries' enabled state is worked out again each time the submenu opens, since it may
      // have changed after the build.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [this, sub] { Abre_Submenu_Comandas(sub); });
      Crear_Menu_Comandas(*item.Submenu, sub, nullptr, false, en_popup);
      // A submenu whose entries are all hidden here (a relief's "Advanced"
      // holds only the pocket device's command) would open empty.
      bool alguno = false;
      // The call above has already settled the deeper levels, so a nested submenu that was hidden
      // for the same reason does not count as visible here. Separators do not count either.
      for (QAction* h : sub->actions())
        if (!h->isSeparator() && h->isVisible()) alguno = true;
      if (!alguno) a->setVisible(false);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Bars

void TMenusPrincipal::Boton_Barra(QToolBar* barra, QWidget* panel, int id, int indice, const QString& caption,
                                  const std::string& parametro, const TEstado& e, int imagen, int& x, int& y) {
  // Makes one command button, either in a toolbar or, when barra is null, at a fixed place in the
  // left panel. The object name carries the command in both cases. x and y are the caller's
  // running positions: a toolbar button advances x, a panel button y.
  TForm_Recursos& r = TForm_Recursos::Global();
  if (!barra) {
    // The left panel: flat 27 x 27 buttons in a column.
    auto* b = new QToolButton(panel);
    b->setAutoRaise(true);
    b->setGeometry(1, y, 27, 27);
    b->setToolTip(caption);
    b->setObjectName(Nombre_Boton(id, indice));
    b->setIcon(r.DavavIdedUZA2020.Icono(imagen));
    b->setIconSize(QSize(20, 20));
    b->setVisible(e.Visible);
    if (e.Tipo == 1 || e.Tipo == 2) {
      b->setCheckable(true);
      b->setChecked(e.Marcado);
    }
    if (e.Tipo == 2 && e.Desplegable) {
      b->setMenu(e.Desplegable);
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // All three signals are connected for each command. Click_Comanda ignores the repeating
    // commands and the other two ignore the rest, so a press has one effect.
    QObject::connect(b, &QToolButton::clicked, b, [this, b] { Click_Comanda(b); });
    QObject::connect(b, &QToolButton::pressed, b, [this, b] { Pulsa_Comanda(b); });
    QObject::connect(b, &QToolButton::released, b, [this, b] { Suelta_Comanda(b); });
    // Buttons of 27 with a gap of 2: the first is at y = 1, the next at 30, then 59.
    y += 27 + 2;
    return;
  }
  auto* b = new TToolButtonVetra(barra);
  b->setObjectName(Nombre_Boton(id, indice));
  const bool captions = barra->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ||
                        barra->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
  if (captions)
    b->setText(caption);
  else
    b->setToolTip(caption);
  b->setToolButtonStyle(barra->toolButtonStyle());
  b->setAutoRaise(true);
  b->setIcon(r.DavavIdedUZA2020.Icono(imagen));
  b->setIconSize(QSize(20, 20));
  if (!captions) b->setFixedSize(27, 27);
  b->setEnabled(e.Activo);
  b->Texto = parametro;
  if (e.Tipo == 1 || e.Tipo == 2) {
    b->setCheckable(true);
    b->setChecked(e.Marcado);
  }
  if (e.Tipo == 2 && e.Desplegable) {
    b->setMenu(e.Desplegable);
    b->setPopupMode(QToolButton::MenuButtonPopup);
  }
  QObject::connect(b, &QToolButton::clicked, b, [this, b] { Click_Comanda(b); });
  QObject::connect(b, &QToolButton::pressed, b, [this, b] { Pulsa_Comanda(b); });
  QObject::connect(b, &QToolButton::released, b, [this, b] { Suelta_Comanda(b); });
  QAction* a = barra->addWidget(b);
  // Visibility goes through the bar's action and not the button, as in Pon_Visible.
  a->setVisible(e.Visible);
  // With captions a button counts with its real width if that is over 27, otherwise 27: one of 80
  // adds 80, one of 20 adds 27. Icon buttons add 27.
  x += b->sizeHint().width() > 27 && captions ? b->sizeHint().width() : 27;
}

// Replaces the contents of a toolbar, or of the panel when barra is null, with the commands of the
// set. Besides plain buttons a few ids stand for controls, of which the window has one each. It
// returns the width added up for a toolbar, starting from 1, and 1 for a panel or when there is no
// container.
int TMenusPrincipal::Crea_Barra_Comandas(QToolBar* barra, const TVectorComandas& cjto, QWidget* panel) {
  QWidget* contenedor = barra ? static_cast<QWidget*>(barra) : panel;
  if (!contenedor) return 1;
  const int n = cjto.Num_Elems();
  // Everything but labels goes.
  if (barra) {
    for (QAction* a : barra->actions()) {
      QWidget* w = barra->widgetForAction(a);
      if (qobject_cast<QLabel*>(w)) continue;
      barra->removeAction(a);
      // The action of a widget in a toolbar owns that widget, so deleting it deletes the button or
      // control too.
      delete a;
    }
  } else {
    const QList<QWidget*> hijos = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = int(hijos.size()) - 1; i >= 0; --i)
      if (!qobject_cast<QLabel*>(hijos[i])) delete hijos[i];
  }
  int x = 1, y = 1;
  const bool es_panel = !barra;
  for (int k = 0; k < n; ++k) {
    const int i = k;
    if (!cjto.Existe(i)) continue;
    const TItemComanda& item = cjto.Elem_Const(i);
    const int id = item.Id;
    const TEstado e = Estado_Comanda(id, nullptr);
    const int imagen = Imagen_Item(item, e.Marcado, cjto);
    const QString caption = Caption(item);
    if (id == Comanda_Separador) {
      if (barra) {
        barra->addSeparator();
        x += 8;
      }
    } else if (id == 131) {
      // The control goes to the first set that contains it; later sets skip it while the pointer
      // is set. The order of filling in Crea_Barras_Comandas therefore decides which bar has it.
      if (Barra_Zoom) continue;
      // The window's one zoom bar: it zooms, and follows the scale without zooming.
      QSlider* s = ventana_.Crea_Barra_Zoom(&ventana_);
      s->setOrientation(es_panel ? Qt::Vertical : Qt::Horizontal);
      s->setRange(0, 100);
      s->setTickInterval(10);
      s->setTickPosition(es_panel ? QSlider::TicksRight : QSlider::TicksBelow);
      s->setToolTip(caption);
      if (es_panel) {
        s->setParent(panel);
        s->setGeometry(1, y, 25, 200);
        // Changing the parent hides a widget in Qt, so it has to be shown again.
        s->show();
      } else {
        s->setFixedSize(200, 25);
        barra->addWidget(s);
        x += 200;
      }
      y += s->height() + 2;
      Barra_Zoom = s;
    } else if (id == 250) {
      if (Barra_Animacion) continue;
      auto* s = new QSlider(Qt::Horizontal, &ventana_);
      s->setObjectName("TrackBarAnimacion");
      s->setRange(0, 180);
      s->setTickInterval(10);
      s->setTickPosition(QSlider::TicksBelow);
      s->setFixedSize(200, 25);
      s->setToolTip(caption);
      // The stored delay is set before the signal is connected, so restoring it does not count as
      // a change by the user. The slider limits it to its range of 0 to 180.
      if (config) s->setValue(int(config->Animacion_Retardada.Get_Valor().Segundos()));
      QObject::connect(s, &QSlider::valueChanged, s,
                       [this](int v) { Pon_Retraso_Animacion(ventana_, double(v)); });
      if (es_panel) {
        s->setParent(panel);
        s->setGeometry(1, y, 200, 25);
        s->show();
      } else {
        barra->addWidget(s);
        x += 200;
      }
      y += s->height() + 2;
      Barra_Animacion = s;
    } else if (id == 111) {
      // This one exists in toolbars only, and needs the callback that creates it.
      if (!barra || Combo_Escala || !Crea_Combo_Escala) continue;
      QWidget* c = Crea_Combo_Escala(barra);
      if (!c) continue;
      c->setFixedWidth(64);
      barra->addWidget(c);
      x += 64;
      Combo_Escala = c;
    } else if (id == 244) {
      if (Selector_Fecha) continue;
      auto* d = new QDateEdit(contenedor);
      d->setObjectName("DateTimePicker2");
      d->setFixedWidth(125);
      // Keeps a click or the Tab key from moving the keyboard focus to the picker; the wheel does
      // not move it either.
      d->setFocusPolicy(Qt::NoFocus);
      d->setCalendarPopup(true);
      d->setToolTip(caption);
      d->setDate(QDate::currentDate());
      if (barra)
        barra->addWidget(d);
      else {
        d->setGeometry(1, y, 125, 25);
        y += 27;
      }
      x += 125;
      Selector_Fecha = d;
    } else if (id == 214) {
      if (Combo_Moviles) continue;
      auto* c = new QComboBox(contenedor);
      c->setObjectName("ComboMoviles");
      c->setFixedWidth(125);
      c->setFocusPolicy(Qt::NoFocus);
      if (TDatos_DorodEDEwin* v = ventana_.Visor()) {
        std::vector<std::string> nombres;
        int actual = -1;
        v->Flota.Lista_Nombres(nombres, actual);
        for (const std::string& s : nombres) c->addItem(QString::fromUtf8(s.c_str()));
        // An index of -1, also the starting value, leaves the combo with nothing selected.
        c->setCurrentIndex(actual);
      }
      // activated comes from the user's choice alone, so the setCurrentIndex above, or a later one
      // from code, does not run the handler.
      QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c,
                       [this](int i) { Combo_Moviles_Elegido(ventana_, i); });
      if (barra)
        barra->addWidget(c);
      else {
        c->setGeometry(1, y, 125, 25);
        y += 27;
      }
      x += 125;
      Combo_Moviles = c;
    } else if (id >= 1) {
      Boton_Barra(barra, panel, id, i, caption, item.Parametro.Texto(), e, imagen, x, y);
    }
  }
  if (!barra) {
    // y is now just below the last control, so the panel is tall enough for the whole column.
    panel->setMinimumHeight(y);
    return 1;
  }
  // x starts at 1 and a separator, the narrowest element, adds 8, so below 3 nothing was added and
  // the bar stays hidden.
  barra->setVisible(x >= 3);
  return x;
}

void TMenusPrincipal::Crea_Barras_Comandas() {
  if (Combo_Escala) delete Combo_Escala.data();
  Combo_Escala = nullptr;
  // The single controls are forgotten before any bar is filled: Crea_Barra_Comandas skips a
  // control whose pointer is still set, and a rebuild could then leave it out. The widgets
  // themselves go when their bars are emptied.
  Combo_Moviles = nullptr;
  Selector_Fecha = nullptr;
  Barra_Zoom = nullptr;
  Barra_Animacion = nullptr;
  auto cjto = [](int tipo) -> const TVectorComandas* { return Cjto_Comandas(tipo); };
  TDatos_DorodEDEwin* visor = ventana_.Visor();
  if (const TVectorComandas* c = cjto(Cjto_Botones)) {
    ToolBarConfigurable->hide();
    Crea_Barra_Comandas(ToolBarConfigurable, *c, nullptr);
    // Replaces the visibility that Crea_Barra_Comandas chose by width: here the number of commands
    // in the set decides.
    ToolBarConfigurable->setVisible(c->Num_Elems() > 0);
  }
  if (TFrame_2D* f = ventana_.Frame_2D()) {
    if (const TVectorComandas* c = cjto(Cjto_Botones2D); c && f->ToolBarVistas) {
      f->ToolBarVistas->hide();
      f->ToolBarVistas->setIconSize(QSize(20, 20));
      Crea_Barra_Comandas(f->ToolBarVistas, *c, nullptr);
      f->ToolBarVistas->setVisible(c->Num_Elems() > 0);
    }
    if (const TVectorComandas* c = cjto(Cjto_EditPol); c && f->ToolBarEditPolilineas2) {
      f->ToolBarEditPolilineas2->hide();
      f->ToolBarEditPolilineas2->setIconSize(QSize(20, 20));
      Crea_Barra_Comandas(f->ToolBarEditPolilineas2, *c, nullptr);
      // This bar is shown just while something is being edited, however many commands it holds;
      // Actu_Checks_Global keeps to the same rule.
      f->ToolBarEditPolilineas2->setVisible(visor && visor->Cjto_Editado);
    }
  }
  if (const TVectorComandas* c = cjto(Cjto_MovingMap)) {
    ToolBarMovingMap3->hide();
    Crea_Barra_Comandas(ToolBarMovingMap3, *c, nullptr);
    ToolBarMovingMap3->setVisible(visor && visor->Flota.Esta_Activo());
  }
  if (const TVectorComandas* c = cjto(Cjto_Izquierda)) {
    Crea_Barra_Comandas(nullptr, *c, PanelBotonesPlotter);
    BarraIzquierda->setVisible(c->Num_Elems() > 0);
  }
  // Repeated on each rebuild; Conecta_Menu_Barra ignores bars it already knows and null ones.
  Conecta_Menu_Barra(ToolBarConfigurable, Cjto_Botones);
  Conecta_Menu_Barra(ToolBarMovingMap3, Cjto_MovingMap);
  Conecta_Menu_Barra(PanelBotonesPlotter, Cjto_Izquierda);
  if (TFrame_2D* f = ventana_.Frame_2D()) {
    Conecta_Menu_Barra(f->ToolBarVistas, Cjto_Botones2D);
    Conecta_Menu_Barra(f->ToolBarEditPolilineas2, Cjto_EditPol);
  }
  Traduce_Menus_Barras();
  Actualiza_Favoritos();
  Crea_Menu_Principal();
}

// ---------------------------------------------------------------------------------------
// The toolbars' context menu and the favourites bar

void TMenusPrincipal::Conecta_Menu_Barra(QWidget* barra, int id) {
  // The property marks a bar as connected. Without it each rebuild would add another connection,
  // and one right click would ask for the menu several times.
  if (!barra || barra->property("barra_comandas").isValid()) return;
  barra->setProperty("barra_comandas", id);
  barra->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(barra, &QWidget::customContextMenuRequested, barra,
                   [this, barra, id](const QPoint& p) { ToolBarConfigurableContextPopup(id, barra->mapToGlobal(p)); });
}

void TMenusPrincipal::ToolBarConfigurableContextPopup(int barra, const QPoint& global) {
  // Noted before the menu opens, because popup returns at once and the click on "Customize" comes
  // later.
  Barra_Menu = barra;
  PopupMenuConfigBotones->popup(global);
}

void TMenusPrincipal::MenuBotonesCustomizeClick() {
  if (!ventana_.Dialogo_Barras) return;
  // The bars are rebuilt only if the dialog returns true.
  if (ventana_.Dialogo_Barras(Barra_Menu)) ventana_.Reconstruye_Barras();
}

std::vector<TToolButtonVetra*> TMenusPrincipal::Botones_Favoritos() const {
  // The bar's own buttons (its extension arrow) are plain tool buttons: the
  // class has no meta-object of its own, so it is told apart by dynamic_cast.
  std::vector<TToolButtonVetra*> r;
  for (QAction* a : ToolBarFavoritos->actions())
    if (auto* b = dynamic_cast<TToolButtonVetra*>(ToolBarFavoritos->widgetForAction(a))) r.push_back(b);
  return r;
}

void TMenusPrincipal::Actualiza_Favoritos() {
  if (!ToolBarFavoritos) return;
  // The favourites bar is built like any other, from a set made here with one command 554 per file
  // and the path as its parameter. The set may die on return because each button keeps its own
  // copy of the path.
  TVectorComandas cjto;
  std::vector<std::string> bitmaps;
  try {
    if (config) {
      const TConfigRecent& lista = config->Favorites_Files;
      for (int i = 0; i < lista.Num_Elems(); ++i) {
        // The list may have gaps and empty entries; neither gets a button.
        if (!lista.Existe(i) || lista.Elem_Const(i).Es_Vacia()) continue;
        const std::string fichero = lista.Elem_Const(i).Texto();
        const TStringNomFitx bmp = Gestor_Temporales.Nuevo_Temporal("bmp");
        // Noted before the icon is written, so the temporary file is erased on both ways out, also
        // when writing it throws.
        bitmaps.emplace_back(bmp.Texto());
        const bool icono = Guarda_Icono_Fichero(fichero.c_str(), bmp.Texto());
        const std::string nombre = std::filesystem::path(fichero).filename().string();
        cjto.Anyade_Comanda(554, false, nombre.c_str(), fichero.c_str(), icono ? bmp.Texto() : nullptr);
      }
    }
    Crea_Barra_Comandas(ToolBarFavoritos, cjto, nullptr);
    // The file name as it is written, not as a command caption.
    for (TToolButtonVetra* b : Botones_Favoritos()) {
      // Caption upper-cases the first letter, so "ruta.gpx" would be shown as "Ruta.gpx"; the name
      // is taken again from the button's path.
      const QString nombre = QString::fromStdString(std::filesystem::path(b->Texto).filename().string());
      if (b->toolButtonStyle() == Qt::ToolButtonIconOnly)
        b->setToolTip(nombre);
      else
        b->setText(nombre);
    }
  } catch (...) {
    for (const std::string& b : bitmaps) Gestor_Temporales.Borra_Temporal(b.c_str());
    throw;
  }
  // The image lists hold the icons now.
  for (const std::string& b : bitmaps) Gestor_Temporales.Borra_Temporal(b.c_str());
  // Decided by the buttons really built, so a list with nothing but gaps leaves the bar hidden.
  ToolBarFavoritos->setVisible(!Botones_Favoritos().empty());
}

// Finds the element being dragged if it can be a favourite, else null. The data holds the
// element's id as decimal text. The element must still be in the view, its path must include a
// folder, and its extension must be a known one.
TElementoGPS* TMenusPrincipal::Elemento_Favorito(const QMimeData* datos) const {
  if (!datos || !datos->hasFormat(Mime_Elemento_Senderix)) return nullptr;
  TDatos_DorodEDEwin* visor = ventana_.Visor();
  if (!visor) return nullptr;
  bool ok = false;
  const uint64_t id = datos->data(Mime_Elemento_Senderix).trimmed().toULongLong(&ok);
  if (!ok) return nullptr;
  TElementoGPS* e = visor->Busca_Elemento_Id(id);
  if (!e || !visor->Contiene_Elemento(e)) return nullptr;
  const std::string fichero = e->Fichero.Texto();
  const size_t barra = fichero.find_last_of("/\\");
  // Both kinds of slash are accepted: "C:\datos\a.gpx" passes, and a bare "a.gpx" is refused.
  if (barra == std::string::npos) return nullptr;
  if (Tipo_Elemento_Extension(fichero.c_str()) == -1) return nullptr;
  return e;
}

bool TMenusPrincipal::ToolBarFavoritosDragDrop(const QMimeData* datos) {
  TElementoGPS* e = Elemento_Favorito(datos);
  if (!e || !config) return false;
  // If the list does not take the file, the drop is refused and the bar stays as it was; otherwise
  // the bar is built again from the list.
  if (!config->Favorites_Files.Anade(e->Fichero.Texto())) return false;
  Actualiza_Favoritos();
  return true;
}

void TMenusPrincipal::ToolBarFavoritosContextPopup(QObject* origen, const QPoint& global) {
  QObject* o = origen;
  // The pointer may rest on a part of the button.
  while (o && !dynamic_cast<TToolButtonVetra*>(o) && o != ToolBarFavoritos) o = o->parent();
  // Null when the search ended at the bar or ran out of parents; then no menu opens and both
  // favourites entries do nothing.
  Favorito_Menu = dynamic_cast<TToolButtonVetra*>(o);
  if (Favorito_Menu) PopupMenuFavoritos->popup(global);
}

void TMenusPrincipal::MenuAbrirFavoritoClick() {
  if (Favorito_Menu) Click_Comanda(Favorito_Menu.data());
}

void TMenusPrincipal::MenuQuitarFavoritoClick() {
  if (!Favorito_Menu || !config) return;
  // Copied first: rebuilding the bar destroys the button and its text with it.
  const std::string fichero = Favorito_Menu->Texto;
  Favorito_Menu = nullptr;
  config->Favorites_Files.Quita(fichero.c_str());
  Actualiza_Favoritos();
}

// ---------------------------------------------------------------------------------------
// Refresh

void TMenusPrincipal::Actualiza_Botones(QWidget* contenedor) {
  if (!contenedor) return;
  // Direct children only, which is where both the toolbars and the left panel have their buttons.
  const QList<QToolButton*> botones = contenedor->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  TForm_Recursos& r = TForm_Recursos::Global();
  for (int i = int(botones.size()) - 1; i >= 0; --i) {
    QToolButton* b = botones[i];
    const int id = Comanda_De_Nombre(b->objectName());
    // Skips buttons that are not commands, such as the toolbar's own extension arrow.
    if (id <= 0) continue;
    const TEstado e = Estado_Comanda(id, nullptr);
    if (e.Tipo == 1 || e.Tipo == 2) {
      b->setChecked(e.Marcado);
      // The panel's plain buttons change their check mark but keep the image they were built with.
      if (dynamic_cast<TToolButtonVetra*>(b)) b->setIcon(r.DavavIdedUZA2020.Icono(Icono_Comanda(id, e.Marcado)));
    }
    Pon_Visible(b, e.Visible);
    b->setEnabled(e.Activo);
  }
}

// Applies Estado_Comanda to the menu's command entries and, through recursion, to those of its
// submenus. Actions of other classes, such as separators, are left alone.
void TMenusPrincipal::Actualiza_Menu(QMenu* menu) {
  if (!menu) return;
  for (QAction* a : menu->actions()) {
    auto* item = dynamic_cast<TMenuItemVetra*>(a);
    if (!item) continue;
    // The entry's text goes along with the command, because several entries can share an id: the
    // recent placeholders "T3" and "M3" are both 513.
    const TEstado e = Estado_Comanda(item->Comanda, item->Texto.empty() ? nullptr : item->Texto.c_str());
    item->setVisible(e.Visible);
    item->setEnabled(e.Activo);
    if (item->isCheckable()) item->setChecked(e.Marcado);
    // The colour menu of 711 is not walked, and an empty submenu does not hide its entry.
    if (QMenu* sub = item->menu(); sub && item->Comanda != 711 && !sub->actions().isEmpty()) {
      Actualiza_Menu(sub);
      bool alguno = false;
      for (QAction* h : sub->actions())
        if (!h->isSeparator() && h->isVisible()) alguno = true;
      // Comes after the submenu has been refreshed, and overrides the visibility set above when
      // nothing in it can be seen.
      if (!alguno) item->setVisible(false);
    }
  }
}

void TMenusPrincipal::Actu_Checks_Global() {
  if (!TAForm_DorodEDE::Continuacion_Hecha()) return;
  try {
    ++refrescos_;
    // Called inside the try, so an exception from it ends this refresh in the catch below.
    if (Dentro_Refresco) Dentro_Refresco();
    TFrame_2D* f = ventana_.Frame_2D();
    TDatos_DorodEDEwin* visor = ventana_.Visor();
    Actualiza_Botones(ToolBarConfigurable);
    if (f) Actualiza_Botones(f->ToolBarVistas);
    Actualiza_Botones(ToolBarMovingMap3);
    if (f && f->ToolBarEditPolilineas2) {
      Actualiza_Botones(f->ToolBarEditPolilineas2);
      const bool editando = visor && visor->Cjto_Editado;
      // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
      // while the window is not shown.
      const bool antes = !f->ToolBarEditPolilineas2->isHidden();
      f->ToolBarEditPolilineas2->setVisible(editando);
      // Only the step from editing to not editing resets the cursor; the refreshes that follow
      // leave it alone.
      if (antes && !editando) f->Actualiza_Cursor(false);
    }
    // The menu bar's own entries are refreshed as the entries of one menu.
    QMenuBar* barra = ventana_.menuBar();
    for (QAction* a : barra->actions()) {
      auto* item = dynamic_cast<TMenuItemVetra*>(a);
      if (!item) continue;
      const TEstado e = Estado_Comanda(item->Comanda, item->Texto.empty() ? nullptr : item->Texto.c_str());
      bool visible = e.Visible;
      item->setEnabled(e.Activo);
      if (QMenu* sub = item->menu(); sub && !sub->actions().isEmpty()) {
        Actualiza_Menu(sub);
        bool alguno = false;
        for (QAction* h : sub->actions())
          if (!h->isSeparator() && h->isVisible()) alguno = true;
        // An entry of the bar needs both: its own state must allow it and its submenu must have
        // something to show.
        visible = visible && alguno;
      }
      item->setVisible(visible);
    }
    Actualiza_Botones(PanelBotonesPlotter);
    Aplica_Vision_Nocturna();
    const bool flota = visor && visor->Flota.Esta_Activo();
    ToolBarMovingMap3->setVisible(flota && !ventana_.isFullScreen() && !ToolBarMovingMap3->actions().isEmpty());
    const bool referencia = visor && !visor->Sin_Referencia();
    if (Barra_Zoom) {
      Barra_Zoom->setEnabled(referencia);
      if (referencia) {
        // Setting the value would emit valueChanged and zoom the map; with the signals blocked the
        // slider just follows. Adding 0.5 rounds to the nearest step, so 41.6 gives 42.
        const QSignalBlocker sin_zoom(Barra_Zoom);
        Barra_Zoom->setValue(int(Posicion_Barra_Zoom(visor->Contexto.Escala()) + 0.5));
      }
    }
    if (Combo_Escala) Combo_Escala->setEnabled(referencia);
  } catch (...) {
    // A failure leaves the rest of the entries as they were until the next refresh; the exception
    // goes no further.
    Traza("Undef Error in TAForm_DorodEDE::Actu_Checks_Global");
  }
}

// Searches depth first by command id alone: hidden or disabled entries count as well, and whether
// a key is bound is not asked.
bool TMenusPrincipal::Busca_En_Menu(const QMenu* menu, int id) const {
  for (QAction* a : menu->actions()) {
    if (auto* item = dynamic_cast<TMenuItemVetra*>(a); item && item->Comanda == id) return true;
    if (a->menu() && Busca_En_Menu(a->menu(), id)) return true;
  }
  return false;
}

bool TMenusPrincipal::Tecla_En_Menu(int id) const {
  for (QAction* a : ventana_.menuBar()->actions()) {
    if (auto* item = dynamic_cast<TMenuItemVetra*>(a); item && item->Comanda == id) return true;
    if (a->menu() && Busca_En_Menu(a->menu(), id)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Clicks

void TMenusPrincipal::Click_Comanda(QObject* origen) {
  // Common end of the clicks on menu entries and bar buttons. An entry brings its command, text
  // and context flag; a button has the command in its name and, if it is a TToolButtonVetra, a
  // text. Any other sender is ignored, and an empty text is sent as null.
  int id = 0;
  std::string texto;
  bool popup = false;
  TOrigenComanda de = TOrigenComanda::Barra;
  if (auto* item = dynamic_cast<TMenuItemVetra*>(origen)) {
    id = item->Comanda;
    texto = item->Texto;
    popup = item->Flag != 0;
    de = item->Por_Tecla() ? TOrigenComanda::Tecla : popup ? TOrigenComanda::Contextual : TOrigenComanda::Menu;
  } else if (auto* b = qobject_cast<QToolButton*>(origen)) {
    id = Comanda_De_Nombre(b->objectName());
    // Repeating commands are run by Pulsa_Comanda and Suelta_Comanda; sending them here too would
    // add a step after the release.
    if (id <= 0 || Es_Comanda_Repetitiva(id)) return;
    if (auto* t = dynamic_cast<TToolButtonVetra*>(b)) texto = t->Texto;
  } else {
    return;
  }
  ventana_.Envia_Comanda(id, texto.empty() ? nullptr : texto.c_str(), popup, de);
}

// Refreshes just the enabled state as the submenu opens; visibility and ticks are left to
// Actualiza_Menu.
void TMenusPrincipal::Abre_Submenu_Comandas(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (auto* item = dynamic_cast<TMenuItemVetra*>(a))
      item->setEnabled(Estado_Comanda(item->Comanda, item->Texto.empty() ? nullptr : item->Texto.c_str()).Activo);
}

void TMenusPrincipal::Pulsa_Comanda(QToolButton* boton) {
  const int id = Comanda_De_Nombre(boton->objectName());
  if (id <= 0 || !Es_Comanda_Repetitiva(id)) return;
  // The button takes the mouse: another window taking it ends the hold.
  boton->grabMouse();
  ventana_.Empieza_Comanda_Pulsada(id, boton);
  // A short click still moves once.
  ventana_.Paso_Comanda_Pulsada(true);
}

void TMenusPrincipal::Suelta_Comanda(QToolButton* boton) {
  const int id = Comanda_De_Nombre(boton->objectName());
  if (id <= 0 || !Es_Comanda_Repetitiva(id)) return;
  // The button may have lost the mouse to another window during the hold, so it gives it back only
  // if it still has it.
  if (QWidget::mouseGrabber() == boton) boton->releaseMouse();
  ventana_.Ejecuta_Comanda_Externa(&ventana_, -1, nullptr, true);
}

// ---------------------------------------------------------------------------------------
// The main window's side

void TAForm_DorodEDE::Instala_Menus() {
  // A second call changes nothing. This also keeps valid the bare pointer m that the window's
  // callbacks capture below.
  if (menus_) return;
  menus_ = std::make_unique<TMenusPrincipal>(*this);
  TMenusPrincipal* m = menus_.get();
  m->Menu_Desplegable = [this](int id) { return Menu_Desplegable(id); };
  m->Llena_Menu_Colores = [this](QMenu* menu, bool en_popup) { Llena_Menu_Colores(menu, en_popup); };
  OnActuChecks = [m] { m->Actu_Checks_Global(); };
  OnTeclaEnMenu = [m](int id) { return m->Tecla_En_Menu(id); };
  m->Frame_Abierto = [this](TMenusPrincipal::TFrame f) {
    return (f == TMenusPrincipal::Frame_Graficas && !frame_graficas_.isNull()) ||
           (f == TMenusPrincipal::Frame_Libro && !frame_libro_.isNull()) ||
           (f == TMenusPrincipal::Frame_Lista_Fotos && Lista_Fotos(*this)) ||
           (f == TMenusPrincipal::Frame_Media && Frame_Media());
  };
  // Recording: the window's own video object or the media frame's.
  m->Grabando_Video = [this] {
    const TFrame_Media* f = Frame_Media();
    return (video_ && video_->Grabando()) || (f && f->Grabando());
  };
  // The map transparency window: for the chart set's first map (334), or for
  // the selected map, else the first, near the pointer (356).
  auto transparencia = [this](TMapa* mapa, const TPointIG& posicion) {
    if (!mapa) return;
    // The map is put in front and the view repainted before the window opens, so the map to be
    // adjusted can already be seen.
    visor_->Charts.Poner_Delante(mapa);
    visor_->Repinta(&Repintado_Normal);
    TDatos_DorodEDEwin* v = visor_.get();
    // One window for the whole program, not owned by one main window.
    TForm_Transparencia::Form(nullptr)->Muestra(posicion, &v->Charts, mapa, [v] { v->Repinta(&Repintado_Normal); });
  };
  ejecutor_.Pon_Manejador(334, [this, transparencia](const TPeticionComanda&) -> TElementoGPS* {
    transparencia(visor_->Charts.Primer_Mapa(), TPointIG{-100, 0});
    return nullptr;
  });
  ejecutor_.Pon_Manejador(356, [this, transparencia](const TPeticionComanda&) -> TElementoGPS* {
    if (!visor_->Charts.Hay_Mapas()) return nullptr;
    TMapa* mapa = visor_->Busca_Mapa(visor_->Activo());
    if (!mapa) mapa = visor_->Charts.Primer_Mapa();
    TPuntoCoord c;
    // The coordinate itself is not used: the conversion only checks that the place where the menu
    // was opened can be turned into one, and otherwise nothing opens.
    if (!visor_->Contexto.Pixel_a_Coord(visor_->Posicion_Menu, c)) return nullptr;
    const QPoint p = QCursor::pos();
    transparencia(mapa, TPointIG{p.x() - 30, p.y() - 30});
    return nullptr;
  });
}

// Fills a context menu with the builder of the main menu. The last argument makes the clicks count
// as Contextual and leaves the recent lists out. False means that nothing was added, because the
// menus are not installed yet or there is no menu.
bool TAForm_DorodEDE::Construye_Menu_Comandas(QMenu* menu, const TVectorComandas& comandas) {
  if (!menus_ || !menu) return false;
  menus_->Crear_Menu_Comandas(comandas, menu, nullptr, false, true);
  return true;
}

// The order matters: the images are loaded before the bars ask for their icons, and the bars and
// the menu exist before the refresh walks them. Without Instala_Menus before it, it does nothing.
void TAForm_DorodEDE::Activa_Menus() {
  if (!menus_) return;
  TForm_Recursos::Global().Carga_Botones();
  menus_->Crea_Barras_Comandas();
  Actu_Checks_Global();
}
