/*
 * Runs elevation downloads behind a small dialog. Descarga_Modal and Descarga_En_Fondo both go
 * through Inicia, which picks a downloader, hands it the area and fills the controls; fetching
 * starts only when BotonDescargarClick creates a task. That task calls the downloader's Descarga
 * and posts kMensajeFin, which Receive turns into success or a retry. Meanwhile the timer reads
 * the downloader's Monitor to show progress, and the cancel paths signal through the same Monitor.
 */
#include "Unit_form_descargamapasinternet.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Proceso_lento.h"
#include "Unit_form_fuente.h"

namespace {

// A label that acts as a link: a left click runs the action.
class Clic_Enlace : public QObject {
 public:
  Clic_Enlace(QObject* padre, std::function<void()> accion) : QObject(padre), accion_(std::move(accion)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The release event is consumed by returning true, so the label does not handle it after the
    // action has run; other events pass through.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      accion_();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> accion_;
};

QLabel* Etiqueta_Enlace(QWidget* padre, const char* nombre, int x, int y, std::function<void()> accion) {
  auto* l = new QLabel(padre);
  l->setObjectName(nombre);
  l->setText(nombre);
  l->move(x, y);
  l->setCursor(Qt::PointingHandCursor);
  l->setStyleSheet("color: blue; text-decoration: underline;");
  // The label is the filter's parent, so Qt deletes the filter with it; installEventFilter itself
  // takes no ownership.
  l->installEventFilter(new Clic_Enlace(l, std::move(accion)));
  return l;
}

QPushButton* Boton(QWidget* padre, const char* nombre, const char* texto, int x, int y, int ancho) {
  auto* b = new QPushButton(QString::fromUtf8(texto), padre);
  b->setObjectName(nombre);
  b->setGeometry(x, y, ancho, 25);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TForm_DescargadorMapasInternet::TForm_DescargadorMapasInternet(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_DescargadorMapasInternet");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(396, 252);
  LabelDescripcion = new QLabel("LabelDescripcion", this);
  LabelDescripcion->setObjectName("LabelDescripcion");
  LabelDescripcion->setGeometry(8, 8, 385, 105);
  LabelDescripcion->setWordWrap(true);
  LabelDescripcion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelInternet1 = Etiqueta_Enlace(this, "LabelInternet1", 8, 120, [this] { LabelInternet1Click(); });
  LabelInternet2 = Etiqueta_Enlace(this, "LabelInternet2", 8, 144, [this] { LabelInternet2Click(); });
  lblStatus = new QLabel("lblStatus", this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->setGeometry(8, 168, 385, 15);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(8, 184, 385, 20);
  ProgressBar1->setTextVisible(false);
  BotonDescargar = Boton(this, "BotonDescargar", "Descargar", 48, 224, 107);
  BotImportar = Boton(this, "BotImportar", "Import ZIP", 104, 224, 113);
  BotCancel = Boton(this, "BotCancel", "Cancelar", 288, 224, 107);
  TimerProceso = new QTimer(this);
  TimerProceso->setInterval(300);
  connect(TimerProceso, &QTimer::timeout, this, [this] { TimerProcesoTimer(); });
  connect(BotonDescargar, &QPushButton::clicked, this, [this] { BotonDescargarClick(); });
  connect(BotImportar, &QPushButton::clicked, this, [this] { BotImportarClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  receptor_ = plat::Register_Receiver(this);
  // Both downloaders get the handle, whichever is chosen later, so the window has to be registered
  // first.
  Descargador_Nima.Internet.Padre = Descargador_Hgt.Internet.Padre = receptor_;
  FormCreate();
}

TForm_DescargadorMapasInternet::~TForm_DescargadorMapasInternet() {
  // No end message may reach a window on its way out.
  plat::Unregister_Receiver(receptor_);
  // The task works on this object and its downloader members, so it is cancelled and deleted here,
  // before those members are destroyed.
  TimerProceso->stop();
  if (Tarea && Descargador) Descargador->Monitor.Cancela();
  Borra_Tarea();
}

void TForm_DescargadorMapasInternet::FormCreate() {
  Aplica_Fuente_Form(this, nullptr, 0);
  Ajusta_Form_A_Control(this, BotCancel, 8, 8);
}

// Kind 4 depends on Zona, so callers who use the chosen downloader must set Zona first. An area
// for which Zona_Disponible is true gives Descargador_Hgt, any other Descargador_Nima; an unknown
// kind gives null.
TDescargadorMapas* TForm_DescargadorMapasInternet::Elige_Descargador(int tipo) {
  switch (tipo) {
    case 2: return &Descargador_Nima;
    case 3: return &Descargador_Hgt;
    case 4:
      if (Descargador_Hgt.Zona_Disponible(Zona)) return &Descargador_Hgt;
      return &Descargador_Nima;
    default: return nullptr;
  }
}

bool TForm_DescargadorMapasInternet::Inicia(int tipo, const TRectCoord& zona, TStringNomFitx* fichero) {
  // A cancelled run may still be ending on its worker, which reads the
  // downloader: a new one waits for it a moment, else is not started.
  if (Tarea && !Tarea->Espera_Hecho(2000)) return false;
  // A kind without a downloader has nothing to run: nothing is shown.
  Zona = zona;
  // Chosen only after Zona is assigned, because kind 4 tests it. On null, Descargador and
  // Tipo_Descarga keep their earlier values.
  TDescargadorMapas* elegido = Elige_Descargador(tipo);
  if (!elegido) return false;
  Tipo_Descarga = tipo;
  Terminado = false;
  Descargador = elegido;
  // The pointer is only borrowed; Descarga_Correcta still reads it when the run ends.
  Descargador->Fichero_Resultado = fichero;
  Descargador->Zona = zona;
  Prepara();
  return true;
}

bool TForm_DescargadorMapasInternet::Descarga_Modal(int tipo, const TRectCoord& zona, TStringNomFitx* fichero) {
  if (isVisible()) return false;
  Modo_Fondo = false;
  Ventana_Principal = 0;
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  if (!Inicia(tipo, zona, fichero)) return false;
  const int resultado = exec();
  // The timer may still be ticking when exec returns after a success or a cancel, so it is stopped
  // here for both.
  TimerProceso->stop();
  return resultado == QDialog::Accepted;
}

bool TForm_DescargadorMapasInternet::Descarga_En_Fondo(int tipo, const TRectCoord& zona, TStringNomFitx* fichero,
                                                        plat::Handle principal) {
  if (isVisible()) return false;
  // Only asks whether the kind is served, before any mode field changes. Zona may still hold the
  // previous area, which does no harm: kind 4 gives a downloader for any area, and Inicia chooses
  // again with the new one.
  if (!Elige_Descargador(tipo)) return false;
  Modo_Fondo = true;
  Ventana_Principal = principal;
  if (!Inicia(tipo, zona, fichero)) return false;
  // Changing window flags in Qt hides the window, so this comes before show.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(false);
  show();
  raise();
  return true;
}

void TForm_DescargadorMapasInternet::Prepara() {
  ProgressBar1->setValue(0);
  BotonDescargar->setEnabled(true);
  BotonDescargar->setText(QString::fromUtf8(Idioma_Mapas.Texto(30)));
  lblStatus->setText(QString());
  BotCancel->setText(QString::fromUtf8(Idioma_Windows.Cancelar ? Idioma_Windows.Cancelar->Texto.Texto() : "Cancel"));
  DString nombre;
  Descargador->Nombre(nombre);
  setWindowTitle(QString::fromUtf8(nombre.Texto()));
  Descargador->Tamano_Esperado = -1;
  Descargador->Monitor.Reinicia();
  // Comes after the button was enabled above, since it disables the button again when the area is
  // not available.
  Actualiza_Descripcion(true);
  LabelInternet1->hide();
  LabelInternet2->hide();
  BotImportar->hide();
  DString enlace1, enlace2, enlace3;
  Descargador->Enlaces_Web(enlace1, enlace2, enlace3);
  if (!enlace1.Es_Vacia()) {
    LabelInternet1->setText(QString::fromUtf8(enlace1.Texto()));
    LabelInternet1->adjustSize();
    LabelInternet1->show();
  }
  if (!enlace2.Es_Vacia()) {
    LabelInternet2->setText(QString::fromUtf8(enlace2.Texto()));
    LabelInternet2->adjustSize();
    LabelInternet2->show();
  }
  // A downloader that works by hand has nothing to start from here, so the button is hidden and
  // any links shown above remain.
  BotonDescargar->setVisible(!Descargador->Descarga_Manual());
}

// Sets the description and the download button from the downloader's answer for Zona. Prepara
// passes true to get an error box when nothing is available; Fin_Descarga passes false because it
// has just shown a box of its own.
void TForm_DescargadorMapasInternet::Actualiza_Descripcion(bool caja_error) {
  DString texto;
  bool disponible = true;
  Descargador->Descripcion(texto, disponible, Zona);
  LabelDescripcion->setText(QString::fromUtf8(texto.Texto()));
  BotonDescargar->setEnabled(disponible);
  if (!disponible && caja_error)
    plat::Message_Box(Idioma_Mapas.Texto(32), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

void TForm_DescargadorMapasInternet::BotonDescargarClick() {
  if (!Descargador) return;
  plat::Busy_Cursor_Guard reloj;
  // Stays disabled during the run, so a second click cannot delete the task at work; Fin_Descarga
  // enables it again through Actualiza_Descripcion.
  BotonDescargar->setEnabled(false);
  if (Descargador->Descarga_Manual()) return;
  Borra_Tarea();
  // A new attempt starts from the area asked for: a run changes its copy.
  Descargador->Zona = Zona;
  Descargador->Tamano_Esperado = -1;
  Descargador->Monitor.Reinicia();
  Tarea = new TTareaProcesosLentos();
  Tarea->Tarea = &TForm_DescargadorMapasInternet::Tarea_Descarga;
  Tarea->Dato = this;
  Tarea->Monitor = &Descargador->Monitor;
  Descargador->Monitor.Flag_Cancelado = false;
  // Started last, once the function, its data and the monitor are in place.
  Tarea->Arranca();
  TimerProceso->start();
}

// Static, so the window arrives through dato. The result is true even after a failed download: the
// outcome travels in Texto_Error and the posted message.
bool TForm_DescargadorMapasInternet::Tarea_Descarga(void* dato, DString&, TMonitorProc*) {
  static_cast<TForm_DescargadorMapasInternet*>(dato)->Descarga_InternetQOR();
  return true;
}

// Runs in the task. Exceptions are caught here and become a failed run, so the end message is
// posted in each case; Texto_Error is filled before the post because Fin_Descarga reads it.
void TForm_DescargadorMapasInternet::Descarga_InternetQOR() {
  bool ok = false;
  try {
    ok = Descargador->Descarga(Texto_Error);
  } catch (const char* texto) {
    Texto_Error = texto;
    ok = false;
  } catch (...) {
    Texto_Error = "Undefined error in TForm_DescargadorMapasInternet::Descarga_InternetQOR()";
    ok = false;
  }
  plat::Post_Message(receptor_, kMensajeFin, ok ? 1 : 0, 0);
}

void TForm_DescargadorMapasInternet::Receive(plat::Message& m) {
  if (m.number == kMensajeFin) Fin_Descarga(m.wparam != 0);
}

void TForm_DescargadorMapasInternet::Fin_Descarga(bool ok) {
  if (ok) {
    Descarga_Correcta();
    return;
  }
  plat::Message_Box(Texto_Error.A_AnsiString(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  // The user may try again (a cut connection, a busy server) without
  // opening the window anew; the status says what went wrong.
  TimerProceso->stop();
  ProgressBar1->setValue(0);
  lblStatus->setText(QString::fromUtf8(Texto_Error.Texto()));
  if (isVisible()) {
    Actualiza_Descripcion(false);
    if (BotonDescargar->isEnabled()) BotonDescargar->setFocus();
  }
}

void TForm_DescargadorMapasInternet::Descarga_Correcta() {
  // Set before the window goes away, so that reject and closeEvent stop treating a close as a
  // cancel.
  Terminado = true;
  if (Modo_Fondo) {
    // The name travels with the message: the main window opens that file.
    std::string nombre = Descargador->Fichero_Resultado ? Descargador->Fichero_Resultado->Texto() : "";
    plat::Post_Message(Ventana_Principal, kMensajeDescargado, 0, 0,
                       std::make_unique<plat::Value_Payload<std::string>>(std::move(nombre)));
    hide();
  } else {
    done(QDialog::Accepted);
  }
}

void TForm_DescargadorMapasInternet::TimerProcesoTimer() {
  if (!Descargador) return;
  TMonitorProc& m = Descargador->Monitor;
  const DString texto = m.Texto();
  const int32_t posicion = m.Posicion.load();
  const int32_t total = m.Total.load();
  // A text from the monitor wins over the counters; with no text and a negative position the label
  // keeps what it had.
  if (!texto.Es_Vacia())
    lblStatus->setText(QString::fromUtf8(texto.Texto()));
  else if (posicion >= 0)
    lblStatus->setText(QString::fromUtf8(Formatea_Idioma(Idioma_DorodEDE.Texto(73), posicion, total).Texto()));
  ProgressBar1->setMinimum(0);
  // A QProgressBar with minimum and maximum both 0 shows a busy animation, so the maximum is at
  // least 1. With total 0 and position 5 the range is 0 to 1 and the value 0; with total 80 and
  // position 120 the value is held at 80.
  ProgressBar1->setMaximum(total > 0 ? total : 1);
  if (posicion >= 0) ProgressBar1->setValue(posicion < total ? posicion : total);
}

void TForm_DescargadorMapasInternet::BotCancelClick() {
  // This only signals the monitor and does not wait; the run may end later, which is why Inicia
  // waits up to 2000 ms before a new one.
  if (Descargador) Descargador->Monitor.Cancela();
  if (Modo_Fondo)
    hide();
  else
    QDialog::done(QDialog::Rejected);
}

void TForm_DescargadorMapasInternet::reject() {
  // Esc and the close box cancel, as the button does.
  if (!Terminado)
    BotCancelClick();
  else
    QDialog::reject();
}

void TForm_DescargadorMapasInternet::closeEvent(QCloseEvent* e) {
  if (!Terminado) {
    BotCancelClick();
    e->accept();
    return;
  }
  QDialog::closeEvent(e);
}

// The label's text is itself the address opened, as Prepara took it from Enlaces_Web.
void TForm_DescargadorMapasInternet::LabelInternet1Click() { plat::Shell_Open(LabelInternet1->text().toStdString()); }

void TForm_DescargadorMapasInternet::LabelInternet2Click() { plat::Shell_Open(LabelInternet2->text().toStdString()); }

void TForm_DescargadorMapasInternet::Borra_Tarea() {
  delete Tarea;
  // Cleared because Inicia and the destructor test the pointer; deleting a null one is harmless,
  // so this can be called with no task.
  Tarea = nullptr;
}
