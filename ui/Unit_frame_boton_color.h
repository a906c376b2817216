#pragma once
// The colour picker every dialog and option page uses: a label, a button whose
// glyph shows the colour, and an optional "transparent" box. The button pops up
// the configured palette plus an entry for the colour dialog; colours edited in
// the dialog become the palette ([Colores] Basic_Colors).
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

class TFrame_Boton_Color : public QWidget {
 public:
  explicit TFrame_Boton_Color(QWidget* padre = nullptr);

  // Colour as 0x00BBGGRR. Without a label text the label hides and the button
  // moves to the left edge; the transparency box shows only when asked.
  void Inicializa(uint32_t color, bool transparente, const char* etiqueta, bool muestra_transparencia);
  uint32_t Color() const { return color_; }
  bool Transparente() const { return transparente_; }
  // Called after a colour was chosen from the menu or the dialog (not for
  // the transparency box).
  std::function<void(TFrame_Boton_Color*)> OnCambio;

  // Rebuilds the menu (palette, then the dialog entry) and pops it up under
  // the button.
  void BotColorClick();
  void CheckBoxTranspaClick();
  // The menu's entry at that index (the last one opens the dialog).
  void Elige_Item_Menu(int indice);
  void Dialogo_Color();
  void Pinta_Boton();
  // The glyph shown (null while transparent).
  const QImage* Glifo() const { return glifo_.isNull() ? nullptr : &glifo_; }

  QLabel* LabelColor;
  QPushButton* BotColor;
  QCheckBox* CheckBoxTranspa;
  QMenu* PopupMenuColores;

 private:
  void Construye_Menu();

  uint32_t color_ = 0;
  bool transparente_ = false;
  QImage glifo_;
};

// The colour dialog started at the colour (0x00BBGGRR) with the palette as its
// custom colours; on OK the colour takes the choice (-1 becomes 0) and the
// palette the dialog's custom colours, written to [Colores] Basic_Colors.
bool Dialogo_Color_Paleta(QWidget* padre, uint32_t& color);
// The palette written to [Colores] Basic_Colors.
void Guarda_Paleta_Colores();
