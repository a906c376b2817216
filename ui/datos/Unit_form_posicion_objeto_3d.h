#pragma once
// The placement of a 3D object attached to an element: the steps of its
// ".matrix" file (translations, scalings, turns). Translations are added,
// any step removed; OK writes the file back, Cancel leaves it as it was.
#include <QDialog>

#include "Nom_fitx.h"
#include "Objeto3d_matriz.h"

class QPushButton;
class QTableWidget;

class TForm_Posicion_Objeto_3D : public QDialog {
 public:
  explicit TForm_Posicion_Objeto_3D(QWidget* padre = nullptr);

  // Reads the object's steps and runs the dialog; true when closed with OK
  // and the file was written.
  bool Muestra(const TStringNomFitx& objeto);
  // Reads the object's steps (a missing file leaves none) without showing.
  void Carga(const TStringNomFitx& objeto);
  void Rellena();
  void BotTranslacionClick();
  void BotQuitarClick();
  // Writes the steps to the ".matrix" file; false when it cannot be written.
  bool Graba();

  QTableWidget* StringGridTransf;
  QPushButton *BotTranslacion, *BotEscala, *BotGiro, *BotQuitar, *BotOk, *BotCancel;

  TStringNomFitx Fichero_Matriz;
  TObjeto3Dmatrix Transformaciones;
};
