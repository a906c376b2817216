#pragma once
// The main window's menus and command bars, built at run time from the
// command sets: the main menu bar ("main.sxp"), the configurable toolbar
// ("buttons.sxp"), the map frame's view and polyline-edit toolbars
// ("buttons2D.sxp", "EditPol.sxp"), the moving-map toolbar ("MovingMap.sxp")
// and the left button column ("left.sxp"). Every entry and button carries a
// command id; a click posts the command message 0x4542 to the main window,
// never runs the command inside the click. The state of each command
// (kind, tick, visibility, enabled) is computed afresh on every refresh
// (Actu_Checks_Global) from the program's state: the main window answers its
// own ids (its side frames, full screen ...) and hands every other id to the
// command-state table.
//
// Command buttons are named "BotConf" + id + "_" + item index; the refresh
// and the click read the id back from the name. A few ids stand for controls
// instead of buttons: 10 a separator, 131 the zoom slider, 250 the
// animation-delay slider, 111 the map-scale combo (toolbars only), 244 the
// fleet date picker, 214 the fleet mobile list; each exists at most once.
// Main thread only.
#include <QAction>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QSlider;
class QToolBar;
class QWidget;
class TAForm_DorodEDE;
class TElementoGPS;
class TMenuQOR;
class TVectorComandas;
class TVisor_Senderix;

// A menu entry that runs a command.
class TMenuItemVetra : public QAction {
 public:
  explicit TMenuItemVetra(QObject* owner) : QAction(owner) {}
  // While its key triggers it: the command trace tells keys from clicks.
  bool Por_Tecla() const { return por_tecla_; }
  int32_t Comanda = 0;
  // A numeric argument some menus set for the command.
  int32_t Argumento = -1;
  // In the main window's menus: an entry of a context menu (it acts at the
  // map position under the pointer), and an entry of the menu bar itself.
  uint8_t Flag = 0;
  uint8_t Flag2 = 0;
  // Handed to the command when it runs.
  std::string Texto;

 protected:
  bool event(QEvent* e) override;

 private:
  bool por_tecla_ = false;
};

// A command button of a toolbar, with its item's parameter text.
class TToolButtonVetra : public QToolButton {
 public:
  explicit TToolButtonVetra(QWidget* owner) : QToolButton(owner) {}
  std::string Texto;
};

// The command id a button's name carries ("BotConf" + id + "_" + index); 0
// when the name is 7 characters or shorter or carries no id above 0.
int Comanda_De_Nombre(const QString& nombre);
QString Nombre_Boton(int id, int indice);

// The shortcut text of a key code of the key sets (virtual key + 0x2000
// Shift, 0x4000 Ctrl, 0x8000 Alt); empty for a key Qt cannot name.
QKeySequence Secuencia_Tecla(int codigo);
// The key text a menu entry shows: Qt's, but a keypad key reads "Num +" and
// not "Num++".
QString Texto_Atajo(int codigo);
// Gives a menu entry its key: the shortcut, and the text shown beside the
// caption when Qt would write it otherwise.
void Pon_Atajo(QAction* a, int codigo);
// Shows the key beside the caption without binding it: for an entry whose
// command an earlier entry of the same window binds already (Qt takes a key
// bound twice in a window as ambiguous and runs neither).
void Muestra_Atajo(QAction* a, int codigo);

// Builds context-menu entries from a command set under a menu: captions,
// icons, states from the command-state table, shortcuts of the key set,
// submenus. A click goes to `click` when given, else posts the command (with
// the pointer mark when `flag` is set). Command 711 never gets a click.
void Anyade_Menu_Comandas(const TVectorComandas& cjto, TVisor_Senderix* visor,
                          const std::function<void(TMenuItemVetra*)>& click, QObject* owner, QMenu* padre,
                          bool sin_iconos, uint8_t flag);
// The default click: posts the entry's command to the main window.
void Click_Menu_Defecto(TMenuItemVetra* item);

class TMenusPrincipal {
 public:
  explicit TMenusPrincipal(TAForm_DorodEDE& ventana);
  ~TMenusPrincipal();
  TMenusPrincipal(const TMenusPrincipal&) = delete;
  TMenusPrincipal& operator=(const TMenusPrincipal&) = delete;

  // ---- states
  struct TEstado {
    int Tipo = 1;
    bool Marcado = false;
    QMenu* Desplegable = nullptr;
    bool Visible = true;
    bool Activo = true;
  };
  // The main window's state of a command (its own ids, then the table).
  TEstado Estado_Comanda(int id, const char* texto = nullptr);

  // The main window's side frames, as far as the states ask about them.
  enum TFrame {
    Frame_Calibracion, Frame_3D, Frame_Arbol, Frame_Campos, Frame_Media, Frame_Graficas, Frame_Libro,
    Frame_Editor_Rutas, Frame_Lista_Fotos, Frame_Transferencia,
  };
  // Whether a frame is open; the frames answer once they exist (empty: none open).
  std::function<bool(TFrame)> Frame_Abierto;
  // The list the lists frame shows, -1 when closed.
  std::function<int()> Lista_Mostrada;
  // A video recording is under way.
  std::function<bool()> Grabando_Video;
  // The drop-down menu of a kind-2 command (106, 305, 704, 711); null: none.
  std::function<QMenu*(int id)> Menu_Desplegable;
  // Fills the submenu of a colour-by-field entry (711): main menu or context
  // menu (en_popup); empty: the entry gets no submenu.
  std::function<void(QMenu* menu, bool en_popup)> Llena_Menu_Colores;
  // Makes the map-scale combo inside a toolbar; empty: no combo is made.
  std::function<QWidget*(QWidget* padre)> Crea_Combo_Escala;

  // ---- building
  // Rebuilds the main menu bar from the main set; an empty set changes nothing.
  void Crea_Menu_Principal();
  // Appends the entries of a set under a menu (or the menu bar).
  void Crear_Menu_Comandas(const TVectorComandas& cjto, QMenu* padre, QMenuBar* barra, bool top, bool en_popup);
  // The file of the selected element or of its nearest holder; empty when
  // it was never saved (or the file is gone).
  std::string Fichero_Elemento_Activo() const;
  // Fills one bar: a toolbar, or else a panel of buttons in a column. The
  // width the toolbar's items add up to (1 for a panel).
  int Crea_Barra_Comandas(QToolBar* barra, const TVectorComandas& cjto, QWidget* panel);
  // Rebuilds every bar and the main menu.
  void Crea_Barras_Comandas();

  // ---- refresh
  void Actu_Checks_Global();
  void Actualiza_Botones(QWidget* contenedor);
  void Actualiza_Menu(QMenu* menu);
  // Whether an entry of the main menu, at any depth, carries the id.
  bool Tecla_En_Menu(int id) const;

  // ---- clicks
  void Click_Comanda(QObject* origen);
  void Abre_Submenu_Comandas(QMenu* menu);
  void Pulsa_Comanda(QToolButton* boton);
  void Suelta_Comanda(QToolButton* boton);

  // ---- what was built
  QMenuBar* Menu_Principal() const;
  QToolBar* ToolBarConfigurable = nullptr;
  QToolBar* ToolBarMovingMap3 = nullptr;
  QToolBar* BarraIzquierda = nullptr;  // holds the left panel
  QWidget* PanelBotonesPlotter = nullptr;
  QPointer<QWidget> Combo_Escala;
  QPointer<QComboBox> Combo_Moviles;
  QPointer<QDateEdit> Selector_Fecha;
  QPointer<QSlider> Barra_Zoom;
  QPointer<QSlider> Barra_Animacion;
  // The colour-legend entries of the main menu and of the context menu, the logbook entry.
  QPointer<TMenuItemVetra> Item_Leyenda, Item_Leyenda_Popup, Item_Libro;
  // Refreshes run; an exception inside one is logged and swallowed.
  int Refrescos() const { return refrescos_; }
  // Runs inside the refresh (tests make it throw).
  std::function<void()> Dentro_Refresco;
  // Menus drawn for the night while night vision is on.
  void Aplica_Vision_Nocturna();

  // ---- the toolbars' context menu and the favourites bar
  // Right-click on a command bar: the bar's command set is remembered and
  // the menu with "Customize...." opens at the point.
  QMenu* PopupMenuConfigBotones = nullptr;
  QAction* MenuBotonesCustomize = nullptr;
  void ToolBarConfigurableContextPopup(int barra, const QPoint& global);
  // The options dialog on the remembered set's page; the bars are rebuilt
  // when it reports a change.
  void MenuBotonesCustomizeClick();
  // The command set of the bar last right-clicked (0 configurable bar, 2
  // moving map, 6 left panel, 16 map views, 17 polyline edit).
  static int Barra_Menu;
  // One button per file of [Files] Favorites_Files, each running 554 on its
  // file; hidden without favourites.
  QToolBar* ToolBarFavoritos = nullptr;
  QMenu* PopupMenuFavoritos = nullptr;
  QAction* MenuAbrirFavorito = nullptr;
  QAction* MenuQuitarFavorito = nullptr;
  // The favourite button last right-clicked (null: none).
  static QPointer<TToolButtonVetra> Favorito_Menu;
  void Actualiza_Favoritos();
  // The favourite buttons, in bar order.
  std::vector<TToolButtonVetra*> Botones_Favoritos() const;
  // The element a drag from the data tree carries when it may become a
  // favourite: in the document, saved in a folder, of a known kind.
  TElementoGPS* Elemento_Favorito(const QMimeData* datos) const;
  bool ToolBarFavoritosDragOver(const QMimeData* datos) const { return Elemento_Favorito(datos) != nullptr; }
  bool ToolBarFavoritosDragDrop(const QMimeData* datos);
  void ToolBarFavoritosContextPopup(QObject* origen, const QPoint& global);
  void MenuAbrirFavoritoClick();
  void MenuQuitarFavoritoClick();
  // The captions of these menus in the current language.
  void Traduce_Menus_Barras();

 private:
  void Boton_Barra(QToolBar* barra, QWidget* panel, int id, int indice, const QString& caption,
                   const std::string& parametro, const TEstado& estado, int imagen, int& x, int& y);
  bool Busca_En_Menu(const QMenu* menu, int id) const;
  void Libera_Recientes();
  // Binds a bar's right-click to the customising menu (once per widget).
  void Conecta_Menu_Barra(QWidget* barra, int id);

  TAForm_DorodEDE& ventana_;
  std::vector<std::unique_ptr<TMenuQOR>> adaptadores_;
  std::vector<void*> listas_asociadas_;
  int refrescos_ = 0;
  bool noche_ = false;
  // Commands whose key an entry of the menu bar binds already.
  std::set<int> con_atajo_;
};
