#pragma once
// The editor of a value-to-colour scale (the hypsometric scale of reliefs): a
// grid of its steps, highest value on top, each with its value, its colour as
// a line and the ramp towards its neighbours. Values and colours are edited in
// place; a pop-up menu adds and deletes steps, restores the default scale and
// saves or loads colour-scale files. Every change is stored at once in the
// scale's own file.
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPainter;
class QTableWidget;
class TColorVariableParams;

class TFrame_Edit_Color_Variable : public QWidget {
 public:
  explicit TFrame_Edit_Color_Variable(QWidget* padre = nullptr);

  // Keeps the scale (not owned) and fills the grid.
  void Asigna_Escala(TColorVariableParams* escala);
  TColorVariableParams* Escala() const { return escala_; }
  // Refills the grid, tells the change and has the scale store itself.
  void Actualiza();
  // Called after every change of the scale.
  std::function<void()> OnCambio;

  // The text of a value in the grid: its whole part above 10 in magnitude.
  static QString Texto_Valor(double valor);
  // The step a grid row shows.
  int Grado_Fila(int fila) const;

  // Handlers.
  void StringGridColorsDblClick(int fila, int columna);
  void StringGridColorsClick();
  // Commits the in-place value edit (focus lost, Enter, grid clicked).
  void EditAltExit();
  void PopupNuevoItemClick();
  void PopupDeleteItemClick();
  void PopupSetAsDefaultClick();
  void PopupSaveColorsAsClick();
  void PopupLoadColorsClick();
  // Reads a colour-scale file into the scale (the scale stays whole when it
  // cannot be read); false with the error shown.
  bool Carga_Fichero(const char* fichero);
  bool Guarda_Fichero(const char* fichero);
  // Draws the line (column 2) or the ramp (column 3) of a row.
  void Pinta_Celda(QPainter& p, const QRect& r, int fila, int columna) const;

  int Fila_Editada() const { return fila_editada_; }

  // The colour chooser (0x00BBGGRR); replaced in tests.
  static std::function<bool(QWidget*, uint32_t&)> Elige_Color;

  QTableWidget* StringGridColors;
  QLineEdit* EditAlt;
  QMenu* PopupMenuColores;
  QAction* PopupNuevoItem;
  QAction* PopupDeleteItem;
  QAction* PopupSetAsDefault;
  QAction* PopupSaveColorsAs;
  QAction* PopupLoadColors;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Llena();
  void Textos_Menu();
  double Valor_Fila(int fila) const;

  TColorVariableParams* escala_ = nullptr;
  int fila_editada_ = -1;
};
