#pragma once
// The waypoint editor: one shared modal window that edits a waypoint's name,
// long name, what the map shows of it, its symbol, label place and colours,
// its position and its zoom level and proximity radius. It works on a copy
// and writes it back into the waypoint only on OK, so Cancel never leaves a
// half-edited waypoint. Edita_Baliza, Nueva_Baliza and Edita_Baliza_Senyalada
// open it for the viewer and the 3D view.
#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBaliza;
class TBalizas;
class TElementoGPS;
class TFrame_Boton_Color;
class TFrame_Coordenadas;
class TVisor_Senderix;
struct TPuntoCoord;

class TForm_Edit_Baliza : public QDialog {
 public:
  explicit TForm_Edit_Baliza(QWidget* padre = nullptr);
  ~TForm_Edit_Baliza() override;

  // Inputs, set before the window is shown.
  TBalizas* Lista = nullptr;
  TElementoGPS* Elemento = nullptr;
  TVisor_Senderix* Visor = nullptr;
  TBaliza* Baliza = nullptr;
  bool Flag_1 = false;
  bool Flag_2 = false;
  int Modo = 0;

  // Fills the controls from the waypoint and runs modally; OK writes back.
  int Ejecuta();
  // OK: the controls into the copy, the copy into the waypoint; false (the
  // window stays) when the position typed cannot be read.
  bool Acepta();
  void ButtonDefectoClick();
  void ButtonUsarNivelZoomActualClick();

  QTabWidget* PageControl;
  QWidget* TabSheetNombre;
  QLineEdit* EditNomCurt;
  QLineEdit* EditNomLlarg;
  QCheckBox* CheckBoxVerNombre;
  QCheckBox* CheckBoxVerDescrip;
  QComboBox* ComboBoxIcono;
  QComboBox* ComboBoxPosTexto;
  TFrame_Boton_Color* Frame_Boton_Color_Letras;
  TFrame_Boton_Color* Frame_Boton_Color_Fondo;
  QPushButton* ButtonDefecto;
  QCheckBox* CheckBoxVerAltura;
  QPushButton* ButtonJerq;
  QWidget* TabSheetCoordenadas;
  TFrame_Coordenadas* Frame_Coordenadas1;
  QWidget* TabSheetAvanzado;
  QLineEdit* EditNivelZoom;
  QPushButton* ButtonUsarNivelZoomActual;
  QWidget* PanelSonidos;
  QLineEdit* EditRadio;
  QPushButton* BotonOk;
  QPushButton* BotonCancel;
  QPushButton* BotHelp;

 private:
  void Muestra_Copia();
  std::unique_ptr<TBaliza> copia_;
  bool posicion_cambiada_ = false;
  bool rellenando_ = false;
};

// The shared editor, made on first use.
TForm_Edit_Baliza& Form_Edit_Baliza();

// Edits the waypoint (mode 0); true when the editor closed with OK.
bool Edita_Baliza(TForm_Edit_Baliza& editor, TBaliza* baliza, bool flag_1, TVisor_Senderix* visor, bool flag_2,
                  TElementoGPS* elemento, TBalizas* lista);
// A new waypoint of the list at the position; mode 2 names it with the
// list's next free automatic name. On OK it is appended, the list sorted by
// name, the viewer selects it and the answer is true; otherwise it is
// destroyed.
bool Nueva_Baliza(TForm_Edit_Baliza& editor, TBalizas* lista, const TPuntoCoord& posicion, int modo,
                  TVisor_Senderix* visor, TElementoGPS* elemento);
// The viewer's pointed waypoint, edited in the active list; the view fits
// after a confirmed change. False without a pointed waypoint.
bool Edita_Baliza_Senyalada(TForm_Edit_Baliza& editor, TVisor_Senderix* visor);
