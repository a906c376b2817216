#pragma once
// The build parameters of a fast vector map (MPVF) from a zone map: one row
// per level with its scale range, its cell grid and the points it will hold,
// editable; OK builds the file on the slow-process runner.
#include <functional>
#include <string>

#include <QDialog>

#include "Mapa_vectorial_interfaz.h"
#include "Nom_fitx.h"

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class TElementoGPS;
class TZonaMapa;

// What the form needs of the viewer once the file is built: close the
// source map and open the new file in its place.
struct TVisorMPVF {
  std::function<void(TElementoGPS* fuente)> Cierra_Mapa;
  std::function<void(const char* fichero)> Abre_Mapa;
};

class TForm_MPVF : public QDialog {
 public:
  explicit TForm_MPVF(QWidget* padre = nullptr);

  QTableWidget* StringGridCapas;
  QMenu* PopupMenu;
  QAction* Aadir1;
  QAction* Quitar1;
  QPushButton* ButtonOk;
  QPushButton* BotonCancel;

  TElementoGPS* Fuente = nullptr;
  TStringNomFitx Fichero;
  TParamsCreateVect Parametros;
  TVisorMPVF Visor;

  // Keeps the source and shows the proposed levels; false, nothing shown,
  // when the source is not a zone map (nor a map holding one).
  bool Prepara(TElementoGPS* fuente, const char* fichero, const TVisorMPVF& visor);
  void Rellena_Rejilla(bool editables);
  void StringGridCapasSetEditText(int columna, int fila, const QString& texto);
  void Aadir1Click();
  void Quitar1Click();
  // True when the file was built (the form hides); false keeps it open.
  bool ButtonOkClick();
  void BotonCancelClick();

 private:
  TZonaMapa* Zona() const;
  void Puntos_Fila(int fila);
  bool rellenando_ = false;
};
