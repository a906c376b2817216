#pragma once
// The small modal window shown while one URL is fetched into a text or a
// file: the transfer runs on a slow-process worker, the window shows its
// progress every 300 ms, Cancel (or Esc, or the close box) asks it to stop,
// and the window closes only when the worker has posted its end message, so
// that the worker never outlives the window it reports to.
#include <QDialog>

#include <cstdint>

#include "Dstring.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_messages.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TTareaProcesosLentos;

class TForm_Esperar_URL : public QDialog, private plat::Receiver {
  // Before the client, which keeps pointers to them.
  DString usuario_proxy_;
  DString password_proxy_;

 public:
  // The end message the worker posts to the window's receiver.
  static constexpr uint32_t kMensajeFin = 0x1634;

  explicit TForm_Esperar_URL(QWidget* owner = nullptr);
  // A worker still running is cancelled and waited for.
  ~TForm_Esperar_URL() override;
  TForm_Esperar_URL(const TForm_Esperar_URL&) = delete;
  TForm_Esperar_URL& operator=(const TForm_Esperar_URL&) = delete;

  QLabel* LabelSubtitulo;
  QLabel* LabelProgress;
  QProgressBar* ProgressBar1;
  QPushButton* BotCancelar;
  QTimer* TimerProceso;

  // The URL into `respuesta`; the result flag.
  bool Pide_URL(const char* url, DString& respuesta, const char* subtitulo);
  // The URL into the file `fichero`; `nombre_fichero`, when given, receives
  // the file name the server announced (empty when none).
  bool Descarga_URL(const char* url, const char* fichero, const char* subtitulo, DString* nombre_fichero = nullptr);

  void FormCreate();
  void FormActivate();
  void TimerProcesoTimer();
  void BotCancelarClick();
  void Fin_Descarga();

  // Fields of one run, readable by the caller after it.
  uint8_t Resultado = 0;
  TStringNomFitx Fichero_Local;
  DString* Respuesta = nullptr;
  const char* URL = nullptr;
  DString Nombre_Fichero;
  TMonitorProc Monitor;
  TInternetQOR Internet;
  TTareaProcesosLentos* Tarea = nullptr;
  DString Error;
  uint8_t Iniciado = 1;
  DString Servidor_Tracks;
  uint8_t Muestra_Errores = 1;

  plat::Handle Receptor() const { return receptor_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  static bool Descarga_InternetQOR(void* dato, DString& error, TMonitorProc* monitor);
  void Receive(plat::Message& m) override;
  bool Ejecuta(const char* url, const char* subtitulo);
  void Borra_Tarea();

  plat::Handle receptor_ = 0;
};

// Downloads of the catalogue of downloadable maps go under a wait window
// owned by `owner` (the main window; null: no owner).
void Instala_Descarga_Con_Espera(QWidget* owner);
