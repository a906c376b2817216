#include "Unit_form_esperar_proceso.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Monitor_proc.h"
#include "Plat_qt.h"
#include "Proceso_lento.h"
#include "Temps.h"
#include "Unit_form_fuente.h"
#include "Unit_form_screen_monitors.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

TForm_Esperar_Proceso::TForm_Esperar_Proceso(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Esperar_Proceso");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  LabelDescripcion = new QLabel(this);
  LabelDescripcion->setObjectName("LabelDescripcion");
  LabelDescripcion->setGeometry(8, 8, 393, 49);
  LabelDescripcion->setWordWrap(true);
  LabelDescripcion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelDescripcion2 = new QLabel(this);
  LabelDescripcion2->setObjectName("LabelDescripcion2");
  LabelDescripcion2->setGeometry(8, 60, 393, 17);
  LabelTiempoFalta = new QLabel(this);
  LabelTiempoFalta->setObjectName("LabelTiempoFalta");
  LabelTiempoFalta->setGeometry(8, 80, 393, 17);
  ProgressBarProceso = new QProgressBar(this);
  ProgressBarProceso->setObjectName("ProgressBarProceso");
  ProgressBarProceso->setGeometry(8, 100, 393, 17);
  ProgressBarProceso->setTextVisible(false);
  BotCancelar = new QPushButton(QStringLiteral("Cancel"), this);
  BotCancelar->setObjectName("BotCancelar");
  BotCancelar->setGeometry(167, 124, 75, 25);
  BotCancelar->setAutoDefault(false);
  connect(BotCancelar, &QPushButton::clicked, this, [this] { BotCancelarClick(); });
  TimerVentanaEsperar = new QTimer(this);
  TimerVentanaEsperar->setInterval(Intervalo_ms);
  connect(TimerVentanaEsperar, &QTimer::timeout, this, [this] { TimerVentanaEsperarTimer(); });
  resize(409, 124);
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Esperar_Proceso::~TForm_Esperar_Proceso() = default;

void TForm_Esperar_Proceso::Pon_Fin(TFuncFin func, void* dato) {
  func_fin_ = func;
  dato_fin_ = dato;
}

void TForm_Esperar_Proceso::Muestra(TMonitorProc* monitor, const char* descripcion, const char* caption,
                                    bool& abandonado, bool modal) {
  BotCancelar->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  Ajusta_Form_A_Control(this, BotCancelar, 8, 8);
  setWindowTitle(Q(caption));
  LabelDescripcion->setText(Q(descripcion));
  LabelDescripcion2->setText(QString());
  LabelTiempoFalta->setText(QString());
  monitor_ = monitor;
  abandonado_ = abandonado;
  modal_ = modal;
  ultima_posicion_ = -1;
  ultimo_avance_ = Ahora();
  ultima_estimacion_.reset();
  inicio_.reset();
  tiempo_falta_ = -1;
  ProgressBarProceso->hide();
  BotCancelar->hide();
  BotCancelar->setEnabled(true);
  TimerVentanaEsperar->start();
  if (modal) {
    setWindowModality(Qt::ApplicationModal);
    exec();
    abandonado = abandonado_;
    TimerVentanaEsperar->stop();
    return;
  }
  // Sizeable with a minimise button, above the other windows, out of the way.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint |
                 Qt::WindowStaysOnTopHint);
  setWindowModality(Qt::NonModal);
  setSizeGripEnabled(true);
  show();
  Coloca_Abajo_Derecha(this);
}

void TForm_Esperar_Proceso::TimerVentanaEsperarTimer() {
  if (!monitor_) return;
  if (monitor_->Terminado.load()) {
    TimerVentanaEsperar->stop();
    if (modal_) done(QDialog::Accepted);  // the close check lets it close now
    else hide();
    const TFuncFin f = func_fin_;
    void* const d = dato_fin_;
    // The callback may delete this window: nothing of it is touched after.
    if (f) f(d);
    return;
  }
  if (const DString t = monitor_->Texto(); !t.Es_Vacia()) LabelDescripcion2->setText(Q(t.Texto()));
  const int32_t posicion = monitor_->Posicion.load();
  if (posicion < 0) return;  // nothing known yet

  const Reloj::time_point ahora = Ahora();
  ProgressBarProceso->show();
  BotCancelar->show();
  ProgressBarProceso->setMaximum(Maximo_Barra);
  const double barra = std::trunc(monitor_->Porcentaje() * Maximo_Barra * 0.01);
  ProgressBarProceso->setValue(int(std::clamp(barra, 0.0, double(Maximo_Barra))));

  if (posicion > ultima_posicion_) {
    ultima_posicion_ = posicion;
    ultimo_avance_ = ahora;
  } else if (ahora - ultimo_avance_ > Sin_Avance && monitor_->Cancelado()) {
    abandonado_ = true;
    close();  // refused while the run goes on: the mark reaches the caller at its end
  }

  if (!inicio_) {
    inicio_ = ahora;
    tiempo_falta_ = -1;
  }
  const double transcurrido = std::chrono::duration<double>(ahora - *inicio_).count() + 1;
  if (!(transcurrido > double(Antes_De_Estimar.count()) && posicion > 0)) return;
  // (total - position) / (position / elapsed), without the rate's rounding.
  const double resto = (monitor_->Total.load() - posicion) * transcurrido / posicion;
  if (!ultima_estimacion_ || ahora - *ultima_estimacion_ > Entre_Estimaciones) {
    tiempo_falta_ = resto;
    DString texto;
    TDifTemps(resto).Texto(texto, true, true, true);
    LabelTiempoFalta->setText(Q(texto.Texto()));
    ultima_estimacion_ = ahora;
  }
}

void TForm_Esperar_Proceso::BotCancelarClick() {
  BotCancelar->setEnabled(false);
  ultimo_avance_ = Ahora();
  if (monitor_) monitor_->Cancela();
}

bool TForm_Esperar_Proceso::FormCloseQuery() {
  if (monitor_ && !monitor_->Terminado.load()) {
    BotCancelarClick();
    return false;
  }
  return true;
}

void TForm_Esperar_Proceso::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery()) QDialog::closeEvent(e);
  else e->ignore();
}

// Escape presses Cancel.
void TForm_Esperar_Proceso::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

// ---------------------------------------------------------------------------------------
// The runner's window

namespace {

class TVentanaEsperarProceso : public TVentanaProcesoLento {
 public:
  TVentanaEsperarProceso() : form_(new TForm_Esperar_Proceso(plat::Dialog_Parent())) {}
  ~TVentanaEsperarProceso() override {
    // Deleted from the window's own tick (a modeless run's end): let the tick return first.
    if (form_) {
      form_->TimerVentanaEsperar->stop();
      form_->hide();
      form_->deleteLater();
    }
  }
  void Pon_Fin(TFuncFin func, void* dato) override {
    if (form_) form_->Pon_Fin(func, dato);
  }
  void Espera(TMonitorProc* monitor, const char* etiqueta, const char* titulo, bool& no_responde,
              bool modal) override {
    if (form_) form_->Muestra(monitor, etiqueta, titulo, no_responde, modal);
  }
  // From the task's thread: the window closes now, not at its next tick
  // (half a second later on average for a run of several hand-overs).
  void Aviso_Fin() override {
    TForm_Esperar_Proceso* f = directo_;
    if (!f) return;
    QMetaObject::invokeMethod(
        f,
        [f] {
          if (f->TimerVentanaEsperar->isActive()) f->TimerVentanaEsperarTimer();
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<TForm_Esperar_Proceso> form_;
  // The same form for other threads (a QPointer is read on its own thread
  // only); the runner keeps it alive while it may be told of the end.
  TForm_Esperar_Proceso* const directo_ = form_.data();
};

}  // namespace

void Instala_Ventana_Proceso_Lento() {
  proceso_lento::Pon_Fabrica_Ventana([]() -> TVentanaProcesoLento* { return new TVentanaEsperarProceso; });
}
