#pragma once
// The keys, buttons and menus page of the options dialog: every command that
// may go into the chosen command set (left) beside the set's items (right).
// Commands move between them by drag and drop or by the < and > buttons;
// items are reordered, renamed, given keys (key sets), parameters, icons and
// ids, marked default or new in a version, exported and imported as XML, and
// menu sets get submenus, edited by a second copy of the page in the submenu
// editor. Edits go straight into the program's sets; a set is written to its
// file when the user switches to another set or the dialog applies the page.
// Pocket sets are read from their local files: there is no device link here.
#include <QDialog>
#include <QListWidget>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "Comandas.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_lisbox_iconos.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class TItemComanda;
class TVectorComandas;

// The list box of command rows (drawn by a TListBoxIconos); drags carry the
// row they began at and which list it was, drops name the row under the mouse.
class TListBoxArrastre : public QListWidget {
 public:
  TListBoxArrastre(QWidget* padre, const char* nombre);
  // What a drag from row `fila` of this list carries.
  QMimeData* Datos_Arrastre(int fila) const;
  // A drop: the origin list's name, its row, and the row here (-1 below the last).
  std::function<void(const QString& origen, int fila_origen, int fila_destino)> OnSoltar;

 protected:
  void startDrag(Qt::DropActions acciones) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TFrame_Opciones_Teclas : public QWidget, public TPaginaOpciones {
 public:
  // cambiado: the options dialog's flag that every edit sets; tipo: the set
  // kind shown first.
  TFrame_Opciones_Teclas(QWidget* owner, uint8_t* cambiado, int tipo_inicial);

  // The options dialog's messages: fill (0x2531), save (0x2532, false when
  // the set could not be written: the box has said so), title (0x2533).
  void Rellena();
  bool Guarda();
  static QString Titulo();
  // The page protocol of the options dialog.
  void Carga() override { Rellena(); }
  void Aplica() override { Guarda(); }
  void Titulo(DString& titulo) override { titulo.Asigna_Texto(Titulo().toUtf8().constData()); }
  // Makes the page for the options dialog's sets (start-up registers it).
  static void Registra();
  // Edits one item's submenu (made empty when it has none), chooser hidden.
  void Modo_Submenu(TItemComanda& item, int tipo);

  static bool Es_Cjto_Teclas(int tipo) { return tipo == 1 || tipo == 4 || tipo == 12; }
  static bool Es_Cjto_Menu(int tipo) { return tipo == 5 || tipo == 7 || tipo == 11 || tipo == 13 || tipo == 14 || tipo == 15; }
  int Tipo() const { return tipo_; }
  TVectorComandas* Cjto() const { return cjto_; }
  int Comanda_Disponible(int fila) const;

  // The operations behind the buttons, keys, drags and the context menu.
  // Adds the available row's command at the set row (-1 appends); false when
  // nothing was added.
  bool Anyade_Comanda(int fila_disponible, int fila);
  void Quita_Seleccionado();
  // A drag back onto the available list: the first item of that id goes.
  void Quita_Id(int id);
  void Sube();
  void Baja();
  void Cambia_Tecla_Seleccionado();
  void Cambia_Cjto(int indice_combo);
  void Crea_Submenu();
  void Edita_Submenu();
  void Cambia_Nombre();
  void Conmuta_Defecto();
  void Pon_Novedad();
  void Pon_Parametro();
  void Pon_Icono();
  void Cambia_Id();
  bool Exporta_XML();
  bool Importa_XML();
  void Carga_Defectos();
  void PopupMenuConfigPopup();
  // The XML file of the set: its file name with ".xml" appended.
  QString Fichero_XML() const;

  // The text-input dialog (prompt, title, text in and out): true on OK.
  // Tests may replace it.
  static std::function<bool(const QString&, const QString&, QString&)> Pregunta_Texto;
  QComboBox* ComboBoxBotones;
  TListBoxArrastre* ListBoxBotones;
  TListBoxArrastre* ListBoxDisponibles;
  // The rows of the two lists, with the command icons.
  TListBoxIconos IconosBotones;
  TListBoxIconos IconosDisponibles;
  QLabel* LabelTodos;
  QLabel* LabelDescripcion;
  QPushButton *BotSubir, *BotBajar, *BotSeleccionar, *BotDeseleccionar, *BotLoadDefault, *BotSetThisAsDefault,
      *ButtonExportar, *ButtonExportar16, *BotTestIconMenu;
  QMenu* PopupMenuConfig;
  QAction *MenuCrearSubmenu, *MenuEditarSubmenu, *MenuCambiarNombre, *MenuExportar_SXN, *MenuDefault,
      *MenuSetNovedadVersion, *MenuParams, *MenuIcono, *MenuExportXML, *MenuImportXML, *MenuCambiarId;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  void Llena_Disponibles();
  void Llena_Cjto(int seleccion);
  void Marca_Cambio();
  int Fila() const;
  TItemComanda* Item_Seleccionado();
  bool Pide_Tecla(const QString& caption, int& tecla, int excepto);
  void Comprueba_Teclas();

  uint8_t* cambiado_;
  int tipo_inicial_;
  int tipo_;
  TVectorComandas* cjto_ = nullptr;
  bool submenu_ = false;
  TListaTodasComandas disponibles_;
  QWidget* izquierda_;
  QWidget* derecha_;
};

// The submenu editor: the page in submenu mode for one item of a menu set.
class TForm_Edit_Submenu : public QDialog {
 public:
  TForm_Edit_Submenu(QWidget* owner, uint8_t* cambiado);
  // Shows the editor modally for the item's submenu.
  void Edita_Submenu(TItemComanda& item, int tipo);
  TFrame_Opciones_Teclas* Frame() const { return frame_; }
  // Called with the editor shown, before it runs (tests drive it here).
  static std::function<void(TForm_Edit_Submenu&)> Al_Mostrar;
  QPushButton* BotCerrar;

 private:
  TFrame_Opciones_Teclas* frame_;
};
