#pragma once
// The window that fetches the tracks, waypoint lists and routes that
// VetraPocket recorded on the handheld: the files of its tracks folder with a
// check box each, opened in the program, moved to a PC folder (copied, opened,
// deleted on the handheld) or deleted on the handheld.
#include <QDialog>

#include <functional>

#include "Nom_fitx.h"
#include "Vectorq.h"

class QLabel;
class QListWidget;
class QPushButton;
class TCommPDA;
class TElementoGPS;

class TForm_Descargar_PDA : public QDialog {
 public:
  // Opens a PC file in the program; the element it gave, or null.
  using TAbreFichero = std::function<TElementoGPS*(const char* fichero)>;

  explicit TForm_Descargar_PDA(QWidget* propietario, TCommPDA& pda);

  // Fills the list and shows the window modally.
  void Ejecuta(TAbreFichero abre);
  void Actualiza_Lista();
  void Seleccionados(Vector<TStringNomFitx>& nombres) const;

  void CheckListBoxFitxsClickCheck();
  void ButtonOpenClick();
  void ButtonMoveToPCClick();
  void ButtonDeleteClick();
  void ButtonSelectUnselectAllClick();

  // The PC folder of a move; Selecciona_Directorio unless a test sets another.
  std::function<bool(DString& carpeta)> Elige_Carpeta_PC;

  QLabel* LabelDescripcion;
  QListWidget* CheckListBoxFitxs;
  QPushButton* ButtonOpen;
  QPushButton* ButtonMoveToPC;
  QPushButton* ButtonDelete;
  QPushButton* ButtonSelectUnselectAll;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Pon_Textos();
  void Abre(const Vector<TStringNomFitx>& ficheros, bool borrar);

  TCommPDA& pda_;
  TAbreFichero abre_;
  Vector<TStringNomFitx> nombres_{100, 100};
};
