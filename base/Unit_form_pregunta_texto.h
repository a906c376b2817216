#pragma once
// The text question: a message and one answer, typed in a line (plain or
// masked), in a line with a drop-down list of proposals, or in a memo.
#include <QDialog>

#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The one form every text question of the process goes through: made on
// first use, kept, and given all its inputs again on every call.
class TForm_InputDialog : public QDialog {
 public:
  TForm_InputDialog();

  QLabel* LabelPregunta;
  QPlainTextEdit* MemoRespuesta;
  QComboBox* ComboBoxRespuesta;
  QLineEdit* EditRespuesta;
  QWidget* PanelBottom;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void FormActivate();
  void BotOkClick();

  DString Pregunta;
  DString Titulo;
  DString* Respuesta = nullptr;
  uint8_t Multilinea = 0;
  const Vector<DString>* Opciones = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

// True when closed with OK: `respuesta` (shown first) then holds the typed
// text without leading and trailing blanks; an empty text is not accepted.
// With `opciones` the answer is typed in a combo box offering them; with
// `multilinea` in a memo; `password` masks a single line. `reservado` is
// not used. Tests replace the asking through Pon_Pregunta_Texto.
bool Pregunta_Texto(const char* pregunta, const char* titulo, DString& respuesta, const Vector<DString>* opciones,
                    uint8_t reservado, uint8_t multilinea, uint8_t password);
// A single plain line.
bool Pregunta_Texto(const char* mensaje, const char* titulo, DString& texto, QWidget* padre = nullptr);
using TPreguntaTexto = bool (*)(const char* mensaje, const char* titulo, DString& texto);
void Pon_Pregunta_Texto(TPreguntaTexto f);

// The shared form, made when missing (for tests that drive it).
TForm_InputDialog& Form_Pregunta_Texto();
