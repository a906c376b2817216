#pragma once
// The small panel that shows and reads one coordinate value: a latitude or a
// longitude in the configured angle format, or a plane coordinate (easting,
// northing, x, y) as a number whose last digits are coloured.
#include <QWidget>

#include <functional>

#include "Dstring.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;

class TFrame_Coordenada_Angular : public QWidget {
 public:
  explicit TFrame_Coordenada_Angular(QWidget* padre = nullptr);

  QLabel* St;
  QTextEdit* EditGr2;  // degrees, or the whole number of a plane coordinate
  QLabel* LabelMetros;
  QLineEdit* EditMin;
  QLabel* LabelMin;
  QLineEdit* EditSeg;
  QLabel* LabelSeg;
  QComboBox* ComboBoxSigno;  // item 0 the positive side (N or E)

  // Fired when the number, minutes or seconds change, except while the frame
  // fills its own fields.
  std::function<void()> OnCambio;

  // Shows a text as it is (the easting and northing texts of UTM).
  void Muestra_Texto(bool latitud, const char* texto, int sistema);
  // sistema 1: geographic degrees; any other number: a plane coordinate; -1:
  // the configured system. A caption replaces the axis name.
  void Muestra_Valor(bool latitud, double valor, bool valida, int sistema, const char* titulo = nullptr);
  // The number field's text; an empty one fails.
  bool Lee_Texto(DString& texto, bool errores);
  bool Lee_Valor(double& valor, bool errores);
  // Error box. Kinds: 0 missing x, 1 missing y, 2 zone, 3 wrong value (with
  // the detail), 4 no hemisphere.
  void MsgError(int tipo, const char* detalle = nullptr);

  int Sistema() const { return sistema_; }
  bool Es_Latitud() const { return latitud_; }
  bool Actualizando() const { return actualizando_; }
  // The number field's plain text.
  QString Texto_Numero() const;

  void EditGr2Change();
  void EditGr2SelectionChange();
  void EditMinChange();
  void EditSegChange();

 private:
  void Prepara_Campos();
  bool Geografico() const { return sistema_ == 1; }
  void Rellena_Numero(const QString& texto, int columna);

  int sistema_ = 1;
  bool latitud_ = true;
  QString titulo_;
  bool con_titulo_ = false;
  int alto_diseno_;
  bool actualizando_ = true;
};
