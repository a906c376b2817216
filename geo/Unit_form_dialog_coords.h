#pragma once
// The dialog that asks for one position, with a place-name lookup and an
// optional extra text field.
#include <QDialog>

#include "Dstring.h"
#include "Punt_coords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TFrame_Coordenadas;
class TFrame_GeoCodes;
class TRelievesAltitud;

class TForm_Dialog_Coords : public QDialog {
 public:
  explicit TForm_Dialog_Coords(QWidget* padre = nullptr);

  QWidget* Panel2;
  QLabel* LabelPunto;
  QLabel* LabelPk;
  QLineEdit* EditPk;
  QPushButton* BotGeoCodeToCoords;
  TFrame_Coordenadas* Frame_Coordenadas1;
  QWidget* Panel1;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QWidget* PanelSize;  // invisible marker the form is enlarged to
  // The address search, made at its first use; it runs in a window of its own.
  TFrame_GeoCodes* Frame_GeoCodes1 = nullptr;

  // The viewer over which place names are looked up; set before Ejecuta.
  QWidget* Visor = nullptr;

  // True when closed with OK: the position then holds the typed one in the
  // caller's datum (-1: the configured one). The extra field is shown only
  // with both a label and a value, and the value takes what was typed.
  bool Ejecuta(TPuntoCoord& punto, const char* texto, bool foco_altura, int datum,
               const char* etiqueta_extra = nullptr, DString* valor_extra = nullptr);
  void Asigna_Relieves(const TRelievesAltitud* relieves);

  void FormActivate();
  void BotOkClick();
  void BotGeoCodeToCoordsClick();

 private:
  DString texto_;
  TPuntoCoord* punto_ = nullptr;
  int datum_ = -1;
  bool foco_altura_ = false;
};
