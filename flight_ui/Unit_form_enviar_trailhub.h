#pragma once
// The window that sends one track to the Trailhub: the pilot's data go into
// the track's header, the track is saved as IGC in the temporary folder,
// uploaded by FTP under a name with a random prefix, and the Trailhub's web
// service is asked to file it into the pilot's logbook. The transfer runs on
// a slow-process worker; the window closes only when the worker has posted
// its end message, so the worker never outlives the window it uses.
#include <QDialog>

#include <atomic>
#include <cstdint>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_messages.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TTareaProcesosLentos;
class TVolGPS;

// "%04d" of the number followed by the file-name part of the file.
DString Nombre_Remoto_Trailhub(int numero, const char* fichero);
// The web-service call that files an uploaded track: the server's address,
// "/insertrailhub.php?file=", the remote name and, with an address,
// "email2=" and the address right after it (the server reads it so).
DString Url_Inserta_Trailhub(const char* servidor_web, const char* remoto, const char* email);
// The e-mail address the Trailhub accepts: more than 5 characters with "@".
bool Email_Trailhub_Valido(const char* email);

class TForm_Enviar_Trailhub : public QDialog, private plat::Receiver {
 public:
  static constexpr uint32_t kMensajeFin = 0x1635;

  explicit TForm_Enviar_Trailhub(QWidget* owner = nullptr);
  // A worker still running is cancelled and waited for.
  ~TForm_Enviar_Trailhub() override;
  TForm_Enviar_Trailhub(const TForm_Enviar_Trailhub&) = delete;
  TForm_Enviar_Trailhub& operator=(const TForm_Enviar_Trailhub&) = delete;

  QLabel* LabelInstrucciones;
  QLabel* LabelPilot;
  QLineEdit* EditNombre;
  QLabel* LabelEMail;
  QLineEdit* EditEMail;
  QLabel* LabelClass;
  QComboBox* ComboBoxClase;
  QLabel* LabelDespegue;
  QLineEdit* EditNomDespegue;
  QLabel* LabelCompetitionID;
  QLineEdit* EditCompetitionID;
  QLabel* LabelStatus;
  QProgressBar* ProgressBarFTP;
  QPushButton* BotSend;
  QPushButton* BotCancel;
  QPushButton* BotHelp;
  QTimer* TimerProceso;

  // Shows the window modally for the track (borrowed).
  void Ejecuta(TVolGPS* track);

  void FormCreate();
  void FormActivate();
  void BotSendClick();
  void BotCancelClick();
  void TimerProcesoTimer();
  void BotHelpClick();
  void Fin_Envio(bool resultado);

  TVolGPS* Track = nullptr;
  std::atomic<uint8_t> Enviando{0};
  TMonitorProc Monitor;
  TTareaProcesosLentos* Tarea = nullptr;
  DString Error;
  DString Servidor_FTP;
  DString Usuario_FTP;
  DString Password_FTP;
  TStringNomFitx Fichero_Enviar;
  TStringNomFitx Fichero_IGC;
  DString Fichero_Remoto;
  // The web-service call, made before the worker starts: the worker reads
  // no control.
  DString Url_Servicio;

  plat::Handle Receptor() const { return receptor_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  static bool Envia_InternetQOR(void* dato, DString& error, TMonitorProc* monitor);
  void Receive(plat::Message& m) override;
  void Habilita_Campos(bool si);
  void Borra_Tarea();

  plat::Handle receptor_ = 0;
};
