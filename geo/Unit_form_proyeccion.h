#pragma once
// The dialogs around the projection frame: one asks for a holder's projection
// and datum, the other for the projection and datum of files being imported.
#include <QDialog>

#include "Dstring.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrame_Proyecciones;
class TProyeccion;

class TForm_Proyeccion : public QDialog {
 public:
  explicit TForm_Proyeccion(QWidget* padre = nullptr);

  TFrame_Proyecciones* Frame_Proyecciones;
  QWidget* PanelBotones;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // True when closed with OK and the choice applied: the holder then has the
  // projection and the datum (when given) the chosen datum. Cancel changes
  // nothing.
  bool Ejecuta(TProyeccion& proyeccion, int* datum);
};

// The extent of a file, in its own coordinates.
struct TExtensionFichero {
  double Arriba = 0, Abajo = 0, Izquierda = 0, Derecha = 0;
};

class TForm_Proyeccion_Datum : public QDialog {
 public:
  explicit TForm_Proyeccion_Datum(QWidget* padre = nullptr);

  QWidget* PanelSuperior;
  QLabel* LabelInfoProyeccion;
  QLabel* LabelExtension;
  QLineEdit* EditTop;
  QLineEdit* EditBottom;
  QLineEdit* EditLeft;
  QLineEdit* EditRight;
  TFrame_Proyecciones* Frame_Proyecciones1;
  QWidget* PanelChecks;
  QCheckBox* CheckBoxImportWholeDir;
  QCheckBox* CheckBoxAllFilesInOne;
  QCheckBox* CheckBoxCreateLayerForFile;
  QWidget* PanelBotones;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // datum -1: the datum chosen last. True when closed with OK: datum and
  // holder then hold the choice and the flags the three boxes.
  bool Ejecuta(TProyeccion& proyeccion, int& datum, const char* titulo, const TExtensionFichero& extension,
               bool todo_en_uno_permitido, const char* fichero, bool& carpeta_entera, bool& todo_en_uno,
               bool& capa_por_fichero, bool ofrece_carpeta);

  void Visibilidad_Checks();
  void BotOkClick();

 private:
  int* datum_ = nullptr;
  bool todo_en_uno_permitido_ = false;
};
