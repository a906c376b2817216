#pragma once
// The extended open dialog: Qt's non-native file dialog grown by 240 pixels to
// the right for the preview of the selected file and an option box whose
// state goes back to the caller, and by 35 pixels at the bottom for the list
// of recent folders of the data kind when there is one. The dialog is
// centred on the screen of the program's main window.
#include <QFileDialog>
#include <string>
#include <vector>

#include "Plat_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QFrame;
class TConfigRecent;
class TFileThumbPaint;
class TFrame_PreVisualizacion;

class TVetraOpenDialog : public QFileDialog {
 public:
  static constexpr int Tamanyo_Preview = 230;
  static constexpr int Alto_Recientes = 35;

  explicit TVetraOpenDialog(QWidget* propietario = nullptr);

  // Set before Execute.
  TConfigRecent* Recientes = nullptr;
  TFileThumbPaint* Pintor = nullptr;
  bool* Opcion = nullptr;

  // Runs the dialog; true when the user chose a file.
  bool Execute();
  void Refresca_Preview();
  // The recent entry at the combo's index goes into the file-name box.
  void Elige_Reciente(int indice);

  int Ancho_Extra = Tamanyo_Preview + 10;
  int Alto_Extra = 0;
  bool Colocado = false;
  QRect Rect_Cliente_Inicial, Rect_Cliente_Nuevo;

  QComboBox* ComboRecientes = nullptr;
  QFrame* PanelInferior = nullptr;
  QFrame* PanelOpcion = nullptr;
  QFrame* PanelPreview = nullptr;
  QLabel* LabelRecientes = nullptr;
  QCheckBox* CheckOpcion = nullptr;
  TFrame_PreVisualizacion* FramePreview = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The first show's layout.
  void DoShow();
  void Coloca();
  std::vector<std::string> entradas_;
};

// The dialog for a platform request: the program's extended open dialog.
bool Dialogo_Vetra(const plat::File_Dialog_Request& peticion, plat::File_Dialog_Result& resultado,
                   TConfigRecent* recientes, TFileThumbPaint* pintor, bool* opcion);
