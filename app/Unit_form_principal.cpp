#include "Unit_form_principal.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

#include "Proceso_lento.h"
#include "Ventanas.h"

TAForm_DorodEDE::TAForm_DorodEDE(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Senderix");
  resize(1024, 768);
  auto* map = new QLabel(this);
  map->setObjectName("map_panel");
  map->setMinimumSize(320, 240);
  map->setStyleSheet("background: white;");
  setCentralWidget(map);
  statusBar()->showMessage("Ready");
  handle_ = plat::Register_Receiver(this);
  ventana_qor_ = std::make_unique<TWindowQOR>(this, handle_);
}

TAForm_DorodEDE::~TAForm_DorodEDE() {
  ventana_qor_.reset();
  plat::Unregister_Receiver(handle_);
}

void TAForm_DorodEDE::Receive(plat::Message&) {}

void TAForm_DorodEDE::closeEvent(QCloseEvent* e) {
  if (Hay_Proceso_Lento()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}
