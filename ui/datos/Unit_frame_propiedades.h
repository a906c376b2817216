#pragma once
// The property grid: the data fields of one GPS element as a two-column
// table, name and value, built entirely from the element's own field list,
// values and editability, so one frame serves every kind of element. Groups
// of fields open and close (the open ones are kept for the run), the name
// panel steps through the element's siblings, the pop-up menu copies, pastes,
// exports the table as a web page and opens the element's folder, and every
// change goes through Asigna_Valor: an undo step, the user's unit back to the
// base unit, the element's own store, its refusal in a box.
//
// The frame names its element by address and id and asks the viewer before
// every use whether the document still holds it, so an element deleted
// meanwhile is dropped, never read.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Campos.h"
#include "Propiedades_elemento.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QImage;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QTableView;
class QToolButton;
class TDibIGyMask;
class TElementoGPS;
class TModeloPropiedades;
class TValCampo;
class TVisor_Senderix;

class TFrame_Propiedades : public QWidget {
 public:
  explicit TFrame_Propiedades(QWidget* padre = nullptr);
  ~TFrame_Propiedades() override;

  void Muestra_Elemento(TElementoGPS* elem, TVisor_Senderix* visor);
  // An element its caller holds outside the document while the grid shows it
  // (a new waypoint, inserted only once confirmed): it is not looked up there.
  void Muestra_Elemento_Propio(TElementoGPS* elem, TVisor_Senderix* visor);
  // Ignored until an element was shown once, for null and for the element shown.
  void Cambia_Elemento(TElementoGPS* elem);
  void Refresca();
  // Makes the field's row current (the cell editors open on it).
  void Edita_Campo(int id, bool selecciona_todo);
  // The hint over the table's name column: the row's caption without its
  // group marker; empty over the values. False for nothing.
  bool Texto_Ayuda(std::string& texto, QWidget* control);
  // The write-back every editor and paste use; false when nothing was stored.
  bool Asigna_Valor(int id, const TValCampo& valor);

  // The element shown, when the viewer still holds it; null otherwise (and
  // the frame then lets it go).
  TElementoGPS* Elemento();
  TVisor_Senderix* Visor() const { return visor_; }

  // The frame host's questions (its preferred width and height) and checks.
  // The width holds every caption of the element's rows and its one-line
  // values (up to a limit), measured with the table's font.
  int Ancho_Preferido() const;
  // The name column's width for its captions, and the value column's for
  // its one-line values (at most kAncho_Maximo_Valores).
  int Ancho_Nombres() const;
  int Ancho_Valores() const;
  static constexpr int kAncho_Maximo_Valores = 360;
  static constexpr int kAncho_Minimo = 300;
  int Alto_Preferido() const { return 0; }
  // Before a modal host closes: 1 keeps it open (the element is invalid and
  // the user was told why), 0 lets it close.
  int Valida_Modal();
  // Night vision or the normal colours.
  void Aplica_Colores(bool noche);
  // The floating host switched its transparency.
  void Transparencia_Host(bool activa);
  // After every rebuild and every change of row (a floating host repaints).
  std::function<void()> OnCambio;

  // The rows as built (tests and the painter read them).
  const std::vector<TFilaPropiedad>& Filas() const { return filas_; }
  int Fila_Actual() const;
  void Pon_Fila_Actual(int fila);
  // A press on the name column at x of that row (the group box opens and
  // closes its group).
  void Pulsa_Nombre(int fila, int x);
  // A key on the table: Enter opens the current row's editor, a letter or
  // digit (the key's text, or its code 48-57, 65-90, 97-122) opens it typed
  // with that character. True when an editor opened.
  bool Tecla(int codigo, const QString& texto = QString());

  // Opens the editor of a row (a double-click, Enter, a typed character);
  // false when none opens (no element, not editable, the signature kept, or
  // a list or dialog asked by a typed key).
  bool Edita_Fila(int fila, bool tecleado, QChar caracter, bool selecciona_todo);
  // The editor the last Edita_Fila chose (EDITOR_NINGUNO when none opened).
  TEditorCampo Ultimo_Editor() const { return ultimo_editor_; }
  int Fila_Editada() const { return fila_editada_; }

  // The editors' events.
  void ComboBoxIconsChange();
  void ComboBoxIconsExit();
  bool ComboBoxIconsKeyDown(int tecla, const QString& texto);
  void ComboBoxTextChange();
  void ComboBoxTextExit();
  void EditPropExit();
  void DateTimePickerChange();
  void DateTimePickerExit();
  void TrackBarPropChange();
  void TrackBarPropExit();
  // The frame lost the focus: a text being typed is written like Enter does.
  void FrameExit();

  // The items of the open colour list (tests read them).
  const std::vector<TItemColor>& Items_Color() const { return items_color_; }
  // The colour dialog of the colour list's last item; tests script it.
  using TDialogoColor = std::function<bool(QWidget* padre, uint32_t& color)>;
  static void Pon_Dialogo_Color(TDialogoColor dialogo);

  // The menu's actions.
  void BotIzqClick();
  void BotDerClick();
  void PanelNavClick();
  void MenuCopyClick();
  void MenuPasteClick();
  void MenuExportWEBClick();
  void MenuPredeterninarClick();
  void MenuViewExplorerClick();
  // Prepares the menu for the current row (which entries show and act).
  void Prepara_Menu();

  // Opens a file or folder with the desktop's program; tests record instead.
  using TAbridor = std::function<bool(const std::string&)>;
  static void Pon_Abridor(TAbridor abridor);
  static bool Abre_Con_Escritorio(const std::string& destino);

  QWidget* PanelNom;
  QLabel* LabelNom;
  QWidget* PanelNav;
  QToolButton* BotIzq;
  QToolButton* BotDer;
  QLabel* LabelNav;
  QTableView* StringGridProps;
  QComboBox* ComboBoxIcons;
  QComboBox* ComboBoxText;
  QLineEdit* EditProp;
  QDateTimeEdit* DateTimePicker;
  QSlider* TrackBarProp;
  QMenu* PopupMenuProps;
  QAction* MenuExportWEB;
  QAction* MenuPredeterninar;
  QAction* MenuViewExplorer;
  QAction* MenuCopy;
  QAction* MenuPaste;

  // The edit marker and the background colour the painter uses.
  TDibIGyMask* Marca_Edicion() const { return marca_; }
  unsigned Color_Fondo() const { return fondo_; }
  bool Vision_Nocturna() const { return noche_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Rellena(int fila);
  void Oculta_Editores();
  void Ajusta_Alto();
  void Aplica_Altos();
  void Cambia_A_Hermano(TElementoGPS* hermano);
  void Olvida_Elemento();
  void Muestra(TElementoGPS* elem, TVisor_Senderix* visor, bool propio);
  void Crea_Editores();
  bool Filtra_Editor(QObject* o, QEvent* e);
  void Coloca_Editores();
  void Muestra_Control(QWidget* w);
  void Tras_Cambio(bool zoom, bool repinta);
  void Devuelve_Foco();
  void Abre_Lista_Colores(int id, const TValCampo& v);
  void Abre_Lista_Iconos(int id, const TValCampo& v);
  void Abre_Lista_Estilos(int id, const TValCampo& v);
  bool Abre_Lista_Texto(TEditorCampo editor, int id, const TValCampo& v);
  void Abre_Texto(int id, const TValCampo& v, bool tecleado, QChar caracter, bool selecciona_todo);
  void Abre_Dialogo(TEditorCampo editor, int fila, int id, TValCampo& v);
  void Dialogo_Color_Lista();

  TVisor_Senderix* visor_ = nullptr;
  TElementoGPS* elem_ = nullptr;
  uint64_t id_elem_ = 0;
  bool elem_propio_ = false;  // held by the caller, not in the document
  TCampos campos_;
  std::vector<TFilaPropiedad> filas_;
  TModeloPropiedades* modelo_;
  int fila_editada_ = -1;
  int id_editado_ = 0;
  uint64_t id_elem_editado_ = 0;  // the element the open editor belongs to
  TEditorCampo ultimo_editor_ = EDITOR_NINGUNO;
  TEditorCampo lista_iconos_ = EDITOR_NINGUNO;  // what ComboBoxIcons holds
  TEditorCampo lista_texto_ = EDITOR_NINGUNO;   // what ComboBoxText holds
  std::vector<TItemColor> items_color_;
  std::vector<TItemEstilo> items_estilo_;
  std::vector<double> numeros_texto_;  // the scale list's numbers
  VectorP<TValCampo> opciones_{10, 10, true};
  int separador_iconos_ = -1;
  bool rellenando_ = false;
  bool cerrando_texto_ = false;
  bool mostrado_ = false;
  bool noche_ = false;
  TDibIGyMask* marca_ = nullptr;
  unsigned fondo_ = 0xFFFFFF;  // 0x00BBGGRR
};

// A picture of the cells as a QImage, its masked pixels transparent.
QImage Imagen_Con_Mascara(const TDibIGyMask& d);
