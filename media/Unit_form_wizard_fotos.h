#pragma once
// The photo geotagging wizard: five pages (welcome; what to do with the
// photos and the track; whether the camera clock needs a correction; the
// correction, against the computer clock; finish), then the matching runs
// behind the waiting window and a box reports the counts. Shown modally by
// the opener, which deletes it afterwards.
#include <QDialog>

#include <functional>

#include "Temps.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class TFoto;
class TFotos;
class TVolGPS;

class TForm_wizard_fotos : public QDialog {
 public:
  explicit TForm_wizard_fotos(QWidget* owner = nullptr);
  ~TForm_wizard_fotos() override;

  // A folder (mode 0) or one photo of a folder (mode 1) against the track;
  // shows the wizard modally. The photo stays owned by its folder.
  void Muestra_Carpeta(TVolGPS* track, TFotos* carpeta);
  void Muestra_Foto(TVolGPS* track, TFoto* foto);

  // The steps the buttons and the timer run (tests drive them directly).
  void FormActivate();
  void SiguienteClick();
  void AtrasClick();
  void Calcula_Desfase();

  int Modo() const { return modo_; }
  int Pagina() const { return pagina_; }
  bool Pagina4_Visitada() const { return pagina4_visitada_; }
  // The text of the final box of the last run.
  const std::string& Texto_Final() const { return texto_final_; }

  // The computer's local time (tests fix it); empty: the clock.
  std::function<TTempsLocal()> Reloj;
  // Instead of the modal run (tests walk the pages themselves); empty: exec().
  std::function<void(TForm_wizard_fotos&)> OnMuestra;
  // The same for every wizard made while it is set (tests of the openers).
  static std::function<void(TForm_wizard_fotos&)> Al_Mostrar;

  QLabel* Image = nullptr;
  QStackedWidget* PageControl = nullptr;
  QWidget* Panel5 = nullptr;
  QPushButton* Siguiente = nullptr;
  QPushButton* Atras = nullptr;
  QPushButton* Cancelar = nullptr;
  QTimer* Timer = nullptr;
  QLabel* Benvinguts = nullptr;
  QLabel* Label4 = nullptr;
  QCheckBox* track = nullptr;
  QCheckBox* foto = nullptr;
  QLabel* Label5 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* MaskEdit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* finalitzar = nullptr;

 private:
  void Muestra_Pagina(int pagina);
  void Ejecuta();
  void Muestra();

  int modo_ = -1;
  int pagina_ = 1;
  bool pagina4_visitada_ = false;
  TDifTemps diferencia_;
  std::string texto_final_;
  // The folder of mode 1: refers to the one photo, never owns it.
  TFotos* carpeta_foto_ = nullptr;
};

// The opener of the document's drop conversion: the wizard on a photo folder
// (foto null) or on one photo, modally, deleted when it closes.
void Asistente_Geoposicion(QWidget* owner, TVolGPS& track, TFotos* carpeta, TFoto* foto);
