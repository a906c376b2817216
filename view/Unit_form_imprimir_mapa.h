#pragma once
// The map print dialog: fit to paper or a scale 1:N, the orientation and,
// with a scale, several pages. It is not modal and stays on top, so that the
// page frames the viewer draws over the map can be seen while options
// change; every change calls the on-change closure, and OK or Cancel the
// on-close closure (1 or 2). Also the program's printer (the one the printer
// dialog chose) and the check that a printer is there at all.
#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QGroupBox;

// The process-wide printer of the map prints (high resolution), made on first use.
QPrinter& Impresora_Mapas();
// Why nothing can be printed (no printer installed and no file output), or empty.
std::string Error_Impresora(const QPrinter& impresora);
// No printer installed (Qt's print dialog can still offer a PDF file).
bool Sin_Impresoras();
// The printer selection: Qt's print dialog over the given printer (the
// program's one when null); true on OK.
bool Dialogo_Impresora(QWidget* padre, QPrinter* impresora = nullptr);

class TForm_Imprimir_Mapa : public QWidget {
 public:
  // A typed scale below this is printed at it.
  static constexpr int Escala_Minima = 1000;
  static constexpr double Opacidad = 178.0 / 255.0;

  explicit TForm_Imprimir_Mapa(QWidget* parent = nullptr);

  // Captions and lists from the state, then shown (not modal).
  void Inicia();
  // The combo's text for a scale: rounded down to three significant digits
  // after adding half a percent; "1.000.000" when the scale is not positive.
  static std::string Texto_Escala(double escala);
  // The combo's text as a scale: the dots taken out, at least 1000.
  static int Lee_Texto_Escala(const std::string& texto);
  // The scale of the controls: -1 for fit to paper.
  double Lee_Escala() const;

  void RadioButtonFitToPaperClick();
  void RadioButtonWithScaleClick();
  void ComboBoxScaleChange();
  void CheckBoxMultiplesPaginasClick();
  void RadioGroupOrientacionClick();
  void BotonSelectImpresoraClick();
  void BotOkClick();
  void BotCancelClick();

  std::function<void()> OnCambio;
  std::function<void(int)> OnCierre;
  double Escala = -1;
  bool Apaisado = true;
  bool Multiples = false;

  QPushButton* BotonSelectImpresora = nullptr;
  QRadioButton* RadioButtonFitToPaper = nullptr;
  QLabel* LabelEscalaActual = nullptr;
  QRadioButton* RadioButtonWithScale = nullptr;
  QLabel* LabelUnoDosPuntos = nullptr;
  QComboBox* ComboBoxScale = nullptr;
  QCheckBox* CheckBoxMultiplesPaginas = nullptr;
  QGroupBox* RadioGroupOrientacion = nullptr;
  QRadioButton* Orientacion[2] = {nullptr, nullptr};
  QPushButton* BotOk = nullptr;
  QPushButton* BotCancel = nullptr;
  QPushButton* ButtonPreview = nullptr;

 protected:
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Habilita();
  void Cambio();
  bool llenando_ = false;
};
