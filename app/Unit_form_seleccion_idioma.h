#pragma once
// The language chooser of the first run: the languages the language file
// lists, the configured one selected; OK stores the choice in [General]
// num_idioma, reads the language file again in it and stops the question at
// later starts ([Windows] Preguntar_Idiomas_Inicio).
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TForm_Seleccion_Idioma : public QDialog {
 public:
  explicit TForm_Seleccion_Idioma(QWidget* parent = nullptr);

  // Shows the chooser modally; true when the language changed.
  bool Ejecuta();
  // Fills the list, at the first activation of the process only.
  void FormActivate();
  void ButtonOkClick();

  // "English|eng" -> "English"; the first "&" accelerator removed.
  static QString Nombre_Lista(const char* linea);
  // The list is filled once per process; tests start again.
  static void Reinicia_Lista();
  // One line of a section of the language file in every language it lists,
  // in their order (a missing or VOID text gives the first language's);
  // empty when the file or the line cannot be read.
  static std::vector<std::string> Textos_Todos_Idiomas(const std::string& fichero, const char* seccion, int linea);

  // The question, in every language: nobody has chosen one yet.
  QLabel* LabelPregunta;
  QListWidget* ListBoxIdiomas;
  QPushButton* ButtonOk;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool cambiado_ = false;
};
