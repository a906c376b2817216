#pragma once
// The friends wizard: three pages that check that the friends service
// answers, register the user's nick through the friends login, then add and
// delete friends and choose the send and receive interval. The service calls
// run under the busy cursor and every failure shows its text in an error box.
#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "Dstring.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TServicioAmigos;
class TstringConfig;

// A text configuration variable's value for an edit control.
QString Texto_Config_A_AnsiString(TstringConfig& variable);

class TForm_Wizard_Amigos : public QDialog {
 public:
  // The service calls go to `servicio`; null: the program's friends
  // service, looked up when a page needs it.
  explicit TForm_Wizard_Amigos(QWidget* owner = nullptr, TServicioAmigos* servicio = nullptr);
  ~TForm_Wizard_Amigos() override;

  // Sets the texts, shows page 1 and runs modally; true when it ended with
  // the finish button.
  bool Ejecuta();

  QStackedWidget* Paginas;
  // Page 1
  QLabel* Image1;
  QPlainTextEdit* Memo1;
  QPushButton* BotSiguiente1;
  QPushButton* BotCancel1;
  // Page 2
  QLabel* Label2;
  QLabel* LabelEmail;
  QLineEdit* EditEmail;
  QPushButton* BotSiguiente2;
  QPushButton* BotCancel2;
  // Page 3
  QLabel* Label3;
  QListWidget* ListBoxContactos;
  QPushButton* BotAgregar;
  QPushButton* BotBorrar;
  QLabel* LabelTiempoEnviarRecibir;
  QLineEdit* EditTime;
  QLabel* Label4;
  QPushButton* BotFin;
  QPushButton* BotCancel3;

  // The friends' nicks of the last list.
  std::vector<std::string> Contactos;

  void BotSiguiente1Click();
  void BotSiguiente2Click();
  void BotAgregarClick();
  void BotBorrarClick();
  void BotFinClick();
  // Fetches the friends' list and shows page 3 with it; on failure back to page 2.
  bool Muestra_Contactos();

 private:
  void Pon_Textos();
  void Error(const DString& texto);
  TServicioAmigos* Servicio();
  // One call into the service under the wait cursor; without a service, or
  // when the call fails, a box says why and the answer is false.
  using TLlamadaAmigos = std::function<bool(TServicioAmigos& servicio, DString& error)>;
  bool Llama_Servicio(const TLlamadaAmigos& llamada);
  // Adds or removes one friend through the service, then shows the new list.
  using TCambioAmigo = bool (TServicioAmigos::*)(const char* amigo, DString& error);
  void Cambia_Contacto(TCambioAmigo cambio, const char* amigo);

  TServicioAmigos* servicio_;
};
