#pragma once
// The text import dialog: which bytes separate the columns of a delimited
// text file and which data field each column holds, over a preview of the
// file's first lines split as the import will split them.
#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class QWidget;

class TForm_Importar_TXT : public QDialog {
 public:
  // The rows previewed.
  static constexpr int Max_Lineas = 100;

  explicit TForm_Importar_TXT(QWidget* padre = nullptr);

  // disponibles: the fields offered (-1 skips a column). On OK: elegidos gets
  // one field per list, the separator sets the boxes' state and, when given,
  // *tramos the blank-lines option; nothing is written otherwise.
  bool Pregunta(const char* caption, const char* fichero, const std::vector<int>& disponibles,
                std::vector<int>& elegidos, std::string& primarios, std::string& secundarios,
                bool* tramos = nullptr);

  QGroupBox* GroupBoxSeparadores;
  QCheckBox* CheckBoxComa;
  QCheckBox* CheckBoxEspacio;
  QCheckBox* CheckBoxTAB;
  QCheckBox* CheckBoxPuntoyComa;
  QCheckBox* CheckBoxSeparadorTramos;
  QGroupBox* GroupBoxColumnas;
  QWidget* PanelCombos;
  QTableWidget* StringGridFitx;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // The lists over the columns, left to right.
  std::vector<QComboBox*> Combos() const;
  const std::string& Primarios() const { return primarios_; }
  const std::string& Secundarios() const { return secundarios_; }
  const std::vector<int>& Elegidos() const { return elegidos_; }

  void CheckBoxClick();
  void BotOkClick();
  void Previsualiza();
  void Alinea_Combos();

 private:
  void Lee_Separadores();

  std::string fichero_;
  std::string primarios_, secundarios_;
  std::vector<int> disponibles_;
  std::vector<int> elegidos_;
  std::vector<int> anchos_;
};
