#include "Unit_form_principal.h"

#include <QLabel>
#include <QStatusBar>

TAForm_DorodEDE::TAForm_DorodEDE(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Senderix");
  resize(1024, 768);
  auto* map = new QLabel(this);
  map->setObjectName("map_panel");
  map->setMinimumSize(320, 240);
  map->setStyleSheet("background: white;");
  setCentralWidget(map);
  statusBar()->showMessage("Ready");
}
