#pragma once
// The properties of a track stretch: the colour, comment, line type, width and
// attached files that apply from the stretch's first point on.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TFrame_Boton_Color;
class TFrame_Contenedor;
class TVolGPS;

class TForm_Propiedades_Tramo : public QDialog {
 public:
  explicit TForm_Propiedades_Tramo(QWidget* padre = nullptr);

  // Edits the stretch holding the point: its first point is the last one at
  // or before it that carries stretch data (point 0 when none). True when
  // closed with OK; a cancelled dialog leaves the track as it was.
  bool Edita(TVolGPS* track, int punto);
  int Primer_Punto() const { return primero_; }

  void FormActivate();
  void BotOkClick();
  void ComboBoxTipoLineaChange();

  QTabWidget* PageControl1;
  QWidget* TabSheetTramo;
  TFrame_Boton_Color* Frame_Boton_Color1;
  QLabel* LabelTipoLinea;
  QComboBox* ComboBoxTipoLinea;
  QLabel* LabelGrosor;
  QLineEdit* EditGrosor;
  QSpinBox* UpDown1;
  QLabel* LabelComentario;
  QPlainTextEdit* MemoComentarioTramo;
  QWidget* TabSheetContenedor;
  TFrame_Contenedor* Frame_Contenedor;
  QWidget* Panel1;
  QPushButton* BotOk;
  QPushButton* BotCancel;

 private:
  TVolGPS* track_ = nullptr;
  int punto_ = 0;
  int primero_ = 0;
  bool creado_ = false;  // the record was made for this dialog
};

// The text without the line breaks at its start and end.
QString Sin_Saltos_Extremos(const QString& texto);
