/*
 * Puts the wait frame into a modal dialog and connects the device library to the interface. The
 * constructor gives the frame its command and notice sink, the first show starts the transfer, and
 * the frame's Al_Terminar closes the dialog with the result. Instala_Dialogos_Dispositivos
 * registers the functions through which the library opens these dialogs, with the main window as
 * their owner.
 */
#include "Unit_form_esperar_gps.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Garmin_enlace.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Registra.h"
#include "Unit_form_preguntar_enviar_track_garmin.h"
#include "Unit_frame_esperar_gps.h"
#include "Vol_gps.h"

namespace {

// Turns null by itself when the main window is destroyed; a dialog opened after that has no owner.
QPointer<QWidget> g_principal_dispositivos;

}  // namespace

TForm_Esperar_GPS::TForm_Esperar_GPS(QWidget* owner, int indice_puerto, void* argumento, int comanda, TEventoGPS* evento,
                                     std::unique_ptr<TProtocolo> protocolo)
    : QDialog(owner), argumento_(argumento), protocolo_(std::move(protocolo)) {
  setObjectName("Form_Esperar_GPS");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  frame_ = new TFrame_Esperar_GPS(this, true);
  capa->addWidget(frame_);
  // Arranca takes neither the command nor the port slot as a parameter, so both are set before the
  // first show.
  frame_->Pon_Comanda(comanda, indice_puerto);
  // Replaces the frame's default ending, which posts to the main window instead of closing a
  // dialog.
  frame_->Al_Terminar = [this](int resultado) { done(resultado); };
  frame_->Sumidero_Principal = evento;
  resize(frame_->size());
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { Consulta_Fin_Sesion(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Fin_Sesion(); });
}

int TForm_Esperar_GPS::Consulta_Fin_Sesion() {
  reject();  // as Cancel: the transfer stops, the window waits for its thread
  Traza("WM_QUERYENDSESSION in TForm_Esperar_GPS");
  return 1;
}

int TForm_Esperar_GPS::Fin_Sesion() {
  Traza("WM_ENDSESSION in TForm_Esperar_GPS");
  return 0;
}

TForm_Esperar_GPS::~TForm_Esperar_GPS() = default;

// The flag keeps a second show from starting another transfer; protocolo_ has been moved away by
// then. The title is copied after Arranca because Arranca sets it.
void TForm_Esperar_GPS::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (arrancado_) return;
  arrancado_ = true;
  frame_->Arranca(argumento_, std::move(protocolo_));
  setWindowTitle(frame_->windowTitle());
}

// Escape and the close box act as Cancel: the dialog stays until the thread ends.
void TForm_Esperar_GPS::reject() {
  if (frame_->Hilo() && !frame_->Hilo()->Terminado()) {
    frame_->BotonCancelarClick();
    return;
  }
  done(2);
}

void Instala_Dialogos_Dispositivos(QWidget* principal) {
  g_principal_dispositivos = principal;
  if (!principal) {
    Pon_Dialogo_Espera(nullptr);
    Pon_Pregunta_Envio_Track_Garmin(nullptr);
    return;
  }
  Pon_Dialogo_Espera([](int indice_puerto, void* argumento, int comanda, TEventoGPS* evento) {
    TForm_Esperar_GPS f(g_principal_dispositivos, indice_puerto, argumento, comanda, evento);
    return f.exec();
  });
  // Asked from the transfer thread: the dialog runs on the interface thread;
  // a question the interface does not take up in time sends nothing.
  Pon_Pregunta_Envio_Track_Garmin([](TVolGPS& primero, int flags) {
    struct TDatos {
      TVolGPS* track;
      int flags;
      int resultado = 0;
    } d{&primero, flags};
    const bool hecho = TProtocolo::Llamada_Sincrona(
        nullptr,
        [](void* p) {
          auto* d = static_cast<TDatos*>(p);
          // The name that Pregunta works out is dropped here; the number alone goes back.
          TForm_Preguntar_Enviar_Track_Garmin f(g_principal_dispositivos);
          DString nombre;
          d->resultado = f.Pregunta(*d->track, nombre, d->flags);
        },
        &d);
    // An untaken question gives 0, the same answer as a cancelled one.
    return hecho ? d.resultado : 0;
  });
}

bool Pregunta_Version_GPS() {
  DString version, id1, id2, id3;
  if (!Protocolos().Pregunta_Version(&version, &id1, &id2, &id3)) return false;
  std::string texto;
  // Joins the answers that are not empty, one per line: with version and id2 alone, the text has
  // two lines and no gaps.
  for (const DString* t : {&version, &id1, &id2, &id3})
    if (!t->Es_Vacia()) texto += std::string(texto.empty() ? "" : "\n") + t->Texto();
  plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}
