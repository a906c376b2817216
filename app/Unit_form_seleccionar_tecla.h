#pragma once
// The key of a command in a key set: a key-capture control that yields the
// 16-bit key codes of the key sets, refusing keys that the key sets may not
// hold (unless any key is allowed) and keys other items already use. Pocket
// key sets also offer the pocket device's application keys and Enter.
#include <QDialog>

#include <vector>

class QKeyCombination;
class QKeySequenceEdit;
class QLabel;
class QMenu;
class QPushButton;

// The key code of a key combination; 0 for keys the program does not use.
int Codigo_De_Combinacion(QKeyCombination k);
// The combination of a key code (no key for codes without one).
QKeyCombination Combinacion_De_Codigo(int codigo);
// The shortcut text of a key code: Qt's text for the key ("Num +" for the
// keypad's plus), "VK_APP1" to "VK_APP6" for the codes 193 to 198.
QString Texto_Tecla(int codigo);

class TForm_Seleccionar_Tecla : public QDialog {
 public:
  explicit TForm_Seleccionar_Tecla(QWidget* owner = nullptr);

  // The shared instance, made on first use.
  static TForm_Seleccionar_Tecla& Instancia();

  // Shows the form modally; true with OK, the key then holding the choice.
  // The caller fills Usadas first.
  bool Selecciona_Tecla(const QString& caption, int& tecla, bool pocket, bool cualquiera);
  std::vector<int> Usadas;

  // OK: the form closes only on a usable key.
  void BotOkClick();
  // The pocket menu's entries: 1-6 the application keys, 0 Enter.
  void Elige_Pocket(int n);
  int Valor() const { return valor_; }
  void Pon_Valor(int codigo);

  QLabel* LabelComanda;
  QKeySequenceEdit* HotKeyTecla;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotonPocket;
  QMenu* PopupMenuPocket;

 private:
  void Caption_Pocket();
  int valor_ = 0;
  bool cualquiera_ = false;
};
