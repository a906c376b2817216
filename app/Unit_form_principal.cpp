#include "Unit_form_principal.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QTimer>

#include "Arranque.h"

#include "Config_gps.h"
#include "Config_visor.h"
#include "Instala_dialogos.h"
#include "Proceso_lento.h"
#include "Registra.h"
#include "Unit_frame_2d.h"
#include "Ventanas.h"

TAForm_DorodEDE::TAForm_DorodEDE(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Senderix");
  resize(1024, 768);
  handle_ = plat::Register_Receiver(this);
  ventana_qor_ = std::make_unique<TWindowQOR>(this, handle_);

  // Once per program, before the viewer: the language, the lists and the
  // hooks that opening and showing files rely on.
  static const bool arrancado = [] {
    Arranque_Programa();
    return true;
  }();
  (void)arrancado;

  // The map view: the viewer and its frame in the map panel.
  if (config && !config_visor) TConfigVisor::Crea(config);
  Carga_Cursores();
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel_Map");
  panel->setMinimumSize(320, 240);
  auto* capa = new QVBoxLayout(panel);
  capa->setContentsMargins(0, 0, 0, 0);
  frame_2d_ = new TFrame_2D(panel);
  capa->addWidget(frame_2d_);
  setCentralWidget(panel);
  visor_ = std::make_unique<TDatos_DorodEDEwin>(handle_);
  frame_2d_->Asigna_Barra_Estado(statusBar());
  frame_2d_->OnActualizaTitulo = [this] {
    setWindowTitle(QString::fromUtf8(visor_->Texto_Titulo.Es_Vacia() ? "Senderix" : visor_->Texto_Titulo.Texto()));
  };
  frame_2d_->OnMuestraLeyenda = [this](bool visible) { frame_2d_->Panel_ColorV->setVisible(visible); };
  frame_2d_->Asigna_Visor(visor_.get());
  Instala_Dialogos_Elementos(this);
}

TAForm_DorodEDE::~TAForm_DorodEDE() {
  Instala_Dialogos_Elementos(nullptr);
  // The frame goes with the window's widgets; the viewer must not outlive
  // its binding to it.
  if (frame_2d_) frame_2d_->Asigna_Visor(nullptr);
  visor_.reset();
  ventana_qor_.reset();
  plat::Unregister_Receiver(handle_);
}

// The viewer's notices: 0x4533 and the file name of 0x4534 (freed with the
// message) need nothing more yet.
void TAForm_DorodEDE::Receive(plat::Message&) {}

void TAForm_DorodEDE::Abre_Ficheros_Inicio(std::vector<std::string> ficheros) {
  if (ficheros.empty()) return;
  QTimer::singleShot(0, this, [this, ficheros = std::move(ficheros)] { Abre_Ficheros(ficheros); });
}

void TAForm_DorodEDE::Abre_Ficheros(const std::vector<std::string>& ficheros) {
  for (const std::string& f : ficheros) {
    std::string linea = "Open ";
    linea += f;
    Traza(linea.c_str());
    visor_->Abre_Fichero_Tipo(f.c_str(), true, 0, nullptr);
  }
}

void TAForm_DorodEDE::closeEvent(QCloseEvent* e) {
  if (Hay_Proceso_Lento()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}
