#pragma once
// The modal wait dialog of device commands: the wait frame's controls and
// notices around one transfer thread; it ends with 1 after a successful end
// and with 2 after a failed connection, a failed end or a cancel.
//
// Instala_Dialogos_Dispositivos installs, at start-up, what the device
// library asks of the interface: this dialog behind the command dispatcher,
// and the Garmin track-sending question.
#include <QDialog>

#include <memory>

class TEventoGPS;
class TFrame_Esperar_GPS;
class TProtocolo;

class TForm_Esperar_GPS : public QDialog {
 public:
  // `protocolo` null: the port slot's protocol.
  TForm_Esperar_GPS(QWidget* owner, int indice_puerto, void* argumento, int comanda, TEventoGPS* evento,
                    std::unique_ptr<TProtocolo> protocolo = nullptr);
  ~TForm_Esperar_GPS() override;

  TFrame_Esperar_GPS* Frame() const { return frame_; }
  // The session is ending: acts as Cancel and answers 1 (may end); the
  // session ends: answers 0. Both leave a line in the log.
  int Consulta_Fin_Sesion();
  int Fin_Sesion();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  TFrame_Esperar_GPS* frame_;
  void* argumento_;
  std::unique_ptr<TProtocolo> protocolo_;
  bool arrancado_ = false;
};

// `principal`: the window the dialogs belong to.
void Instala_Dialogos_Dispositivos(QWidget* principal);

// The main window's "GPS information" command: identifies the device behind
// the wait dialog and shows what it answered. False when that failed (the
// dialog has shown why).
bool Pregunta_Version_GPS();
