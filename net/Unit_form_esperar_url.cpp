/*
 * Runs one URL transfer on a worker behind a modal window and returns its outcome as a bool.
 * Pide_URL and Descarga_URL choose the target through Respuesta and Fichero_Local, then Ejecuta
 * resets the run's state and blocks in exec(). The show event starts the worker, which writes
 * Resultado and Error and posts kMensajeFin; Fin_Descarga then shows a failure, frees the task and
 * ends the modal loop. While the transfer runs, Monitor links the two sides: counts for the timer
 * one way, the cancel request the other.
 */
#include "Unit_form_esperar_url.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "Config_gps.h"
#include "Descarga_mapas_lista.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Unit_form_fuente.h"

namespace {
DString Ajuste_Config(TstringConfig TConfig::*variable) {
  return config ? (config->*variable).Copia() : DString();
}
}  // namespace

TForm_Esperar_URL::TForm_Esperar_URL(QWidget* owner)
    : QDialog(owner),
      usuario_proxy_(Ajuste_Config(&TConfig::Proxy_User)),
      password_proxy_(Ajuste_Config(&TConfig::Proxy_Password)),
      Internet(usuario_proxy_.Texto(), password_proxy_.Texto()) {
  setObjectName("Form_Esperar_URL");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFixedSize(351, 111);
  LabelSubtitulo = new QLabel(this);
  LabelSubtitulo->setObjectName("LabelSubtitulo");
  LabelSubtitulo->setGeometry(8, 8, 335, 17);
  LabelProgress = new QLabel(this);
  LabelProgress->setObjectName("LabelProgress");
  LabelProgress->setGeometry(8, 28, 335, 17);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(8, 48, 335, 17);
  ProgressBar1->setTextVisible(false);
  BotCancelar = new QPushButton(this);
  BotCancelar->setObjectName("BotCancelar");
  BotCancelar->setGeometry(136, 74, 79, 29);
  // A dialog's push buttons are auto-default unless told otherwise, and Enter could then cancel
  // the transfer.
  BotCancelar->setAutoDefault(false);
  TimerProceso = new QTimer(this);
  TimerProceso->setInterval(300);
  connect(TimerProceso, &QTimer::timeout, this, [this] { TimerProcesoTimer(); });
  connect(BotCancelar, &QPushButton::clicked, this, [this] { BotCancelarClick(); });
  receptor_ = plat::Register_Receiver(this);
  Internet.Padre = receptor_;
  // The track server the logbook reads from a fresh window ([Logbook] Track_Server_Url).
  if (config) config->Lee_Valor(Servidor_Tracks, "Logbook", "Track_Server_Url");
  FormCreate();
}

TForm_Esperar_URL::~TForm_Esperar_URL() {
  // No end message may reach a window on its way out.
  plat::Unregister_Receiver(receptor_);
  if (Tarea) {
    Monitor.Cancela();
    Borra_Tarea();
  }
}

void TForm_Esperar_URL::FormCreate() { Aplica_Fuente_Form(this, nullptr, 0); }

bool TForm_Esperar_URL::Pide_URL(const char* url, DString& respuesta, const char* subtitulo) {
  Respuesta = &respuesta;
  // The worker tests the file name first, so a name left by an earlier Descarga_URL would send
  // this answer to a file.
  Fichero_Local.Cadena.Vacia();
  return Ejecuta(url, subtitulo);
}

bool TForm_Esperar_URL::Descarga_URL(const char* url, const char* fichero, const char* subtitulo,
                                     DString* nombre_fichero) {
  Respuesta = nullptr;
  Fichero_Local.Asigna(fichero);
  // Emptied before the run so that a failed one does not hand back the name announced in an
  // earlier one.
  Nombre_Fichero.Vacia();
  const bool ok = Ejecuta(url, subtitulo);
  if (nombre_fichero) *nombre_fichero = Nombre_Fichero;
  return ok;
}

bool TForm_Esperar_URL::Ejecuta(const char* url, const char* subtitulo) {
  Resultado = 0;
  Error.Vacia();
  LabelSubtitulo->setText(QString::fromUtf8(subtitulo ? subtitulo : ""));
  ProgressBar1->setMinimum(0);
  ProgressBar1->setValue(0);
  LabelProgress->setText(QString());
  Monitor.Reinicia();
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
  BotCancelar->setText(QString::fromUtf8(Idioma_Windows.Cancelar ? Idioma_Windows.Cancelar->Texto.Texto() : "Cancel"));
  // Only the pointer is kept: the caller's string has to stay valid until exec() returns.
  URL = url;
  Ajusta_Form_A_Control(this, BotCancelar, 8, 8);
  // Arms FormActivate. The field starts at 1, so a window shown by other means than Ejecuta starts
  // no worker.
  Iniciado = 0;
  exec();
  Tarea = nullptr;
  return Resultado != 0;
}

void TForm_Esperar_URL::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_Esperar_URL::FormActivate() {
  if (Iniciado) return;
  Iniciado = 1;
  Borra_Tarea();
  Tarea = new TTareaProcesosLentos();
  Tarea->Tarea = &TForm_Esperar_URL::Descarga_InternetQOR;
  Tarea->Dato = this;
  Tarea->Monitor = &Monitor;
  Monitor.Flag_Cancelado = false;
  Tarea->Arranca();
  TimerProceso->start();
}

// Runs on the worker with the window passed as `dato`. It touches no widget, since Qt allows that
// on the main thread only, and leaves its outcome in fields for Fin_Descarga.
bool TForm_Esperar_URL::Descarga_InternetQOR(void* dato, DString&, TMonitorProc*) {
  auto* f = static_cast<TForm_Esperar_URL*>(dato);
  f->Resultado = 0;
  try {
    if (!f->Fichero_Local.Es_Vacio()) {
      f->Resultado = f->Internet.Descarga_URL(f->URL, f->Fichero_Local.Texto(), f->Error, &f->Monitor,
                                              &f->Nombre_Fichero);
    } else if (f->Respuesta) {
      f->Resultado = f->Internet.Pide_URL(f->URL, *f->Respuesta, f->Error, &f->Monitor);
    } else {
      f->Error = "Error type in TForm_Esperar_URL::Descarga_InternetQOR()";
    }
  } catch (...) {
    f->Resultado = 0;
    f->Error = "Undefined error in TForm_Esperar_URL::Descarga_InternetQOR()";
  }
  // Posted after the outcome is stored, and outside the try, so that an exception also reaches
  // Fin_Descarga and ends the modal loop.
  plat::Post_Message(f->receptor_, kMensajeFin);
  return f->Resultado != 0;
}

void TForm_Esperar_URL::TimerProcesoTimer() {
  const int32_t posicion = Monitor.Posicion.load();
  const int32_t total = Monitor.Total.load();
  // A negative position leaves label and bar as they are. Otherwise 30 of 120 fills a quarter of
  // the bar, and a total of 0 gives the range 0 to 0, which Qt draws as a busy bar.
  if (posicion < 0) return;
  LabelProgress->setText(QString::fromUtf8(Formatea_Idioma(Idioma_DorodEDE.Texto(73), posicion, total).Texto()));
  ProgressBar1->setMinimum(0);
  ProgressBar1->setMaximum(total);
  ProgressBar1->setValue(posicion);
}

void TForm_Esperar_URL::BotCancelarClick() { Monitor.Cancela(); }

void TForm_Esperar_URL::reject() {
  // Esc cancels; the window closes when the worker reports its end.
  if (Tarea)
    BotCancelarClick();
  else
    QDialog::reject();
}

void TForm_Esperar_URL::closeEvent(QCloseEvent* e) {
  if (Tarea) {
    BotCancelarClick();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TForm_Esperar_URL::Receive(plat::Message& m) {
  if (m.number == kMensajeFin) Fin_Descarga();
}

void TForm_Esperar_URL::Fin_Descarga() {
  // A failure without a text, or with Muestra_Errores at 0, closes without a box; the caller still
  // gets false from Ejecuta.
  if (!Resultado && !Error.Es_Vacia()) {
    DString texto(Idioma_Mapas.Texto(35));
    texto.Anade_Texto(" (").Anade(Error).Anade_Texto(")");
    if (Muestra_Errores)
      plat::Message_Box(texto.A_AnsiString(), windowTitle().toStdString(), plat::MB_OK | plat::MB_ICONERROR);
  }
  TimerProceso->stop();
  // The task goes before the window closes: while Tarea is set, reject and closeEvent turn a close
  // into a cancel.
  Borra_Tarea();
  // Accepted even after a failure, as Ejecuta answers from Resultado and ignores what exec()
  // returns.
  done(QDialog::Accepted);
}

void TForm_Esperar_URL::Borra_Tarea() {
  delete Tarea;
  Tarea = nullptr;
}

namespace {
// Becomes null when the owner is destroyed, so a later download opens a window without a parent
// instead of using a dead one.
QPointer<QWidget> dueno_descargas;

bool Descarga_Con_Espera(const char* url, const char* fichero, const char* subtitulo) {
  TForm_Esperar_URL f(dueno_descargas.data());
  return f.Descarga_URL(url, fichero, subtitulo);
}
}  // namespace

void Instala_Descarga_Con_Espera(QWidget* owner) {
  dueno_descargas = owner;
  Pon_Descarga_Con_Espera(&Descarga_Con_Espera);
}
