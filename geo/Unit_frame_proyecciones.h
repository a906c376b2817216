#pragma once
// The panel in which the user picks a projection and a datum for a projection
// holder and edits the projection's parameters, one row per parameter the
// projection lists. The frame edits its own copy of the holder: the holder
// changes only when the choice is applied.
#include <QDialog>
#include <QWidget>

#include <memory>

#include "Dstring.h"
#include "Proyeccion.h"
#include "Proyecciones.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrame_Proyecciones : public QWidget {
 public:
  explicit TFrame_Proyecciones(QWidget* padre = nullptr);
  ~TFrame_Proyecciones() override;

  QLabel* LabelProyeccion;
  QComboBox* ComboBoxProyecciones;
  QLabel* LabelDatum;
  QComboBox* ComboBoxDatums;
  QWidget* PanelOpcionesProys;
  QPushButton* BotUnidades;
  QPushButton* BotTest;

  // datum -1: the configured datum. selector: the chooser's flag (projections
  // to store); it also shows the units button.
  void Inicializa(TProyeccion* proyeccion, int datum, bool selector);
  // Reads datum and parameters; on success the holder takes the edited
  // projection, which also becomes the default projection. On failure the
  // reason is shown and the holder stays as it was.
  bool Aplica(int& datum);
  // The parameter panel below the lists (true) or to their right.
  void Coloca_Panel(bool abajo);

  // The projection being edited and its parameter rows.
  TProyeccion& Proyeccion_Editada() { return copia_; }
  const TParamsProy& Parametros() const { return *params_; }

  void ComboBoxProyeccionesChange();
  void BotUnidadesClick();
  void BotTestClick();

 private:
  void Crea_Campos();
  void Borra_Campos();
  bool Lee_Parametros(DString& error);
  void Estado_Unidades();

  TProyeccion* proyeccion_ = nullptr;
  TProyeccion copia_;
  bool selector_ = false;
  std::unique_ptr<TParamsProy> params_;
};

// The units of the stored coordinates and the offsets added to them.
class TForm_Importar_Unidades_Offsets : public QDialog {
 public:
  explicit TForm_Importar_Unidades_Offsets(QWidget* padre = nullptr);

  QLabel* LabelUnidadesXY;
  QComboBox* ComboBoxUnidadesXY;
  QLabel* LabelOffsetX;
  QLineEdit* EditOffsetX;
  QLabel* LabelOffsetY;
  QLineEdit* EditOffsetY;
  QLabel* LabelUnidadesZ;
  QComboBox* ComboBoxUnidadesZ;
  QLabel* LabelOffsetZ;
  QLineEdit* EditOffsetZ;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // Shows the holder's units and offsets; OK stores the edited ones.
  bool Ejecuta(TProyeccion& proyeccion);
  void Prepara(TProyeccion& proyeccion);
  void BotOkClick();

 private:
  TProyeccion* proyeccion_ = nullptr;
};
