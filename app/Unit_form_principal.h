#pragma once
// The main window.
#include <QMainWindow>

class TAForm_DorodEDE : public QMainWindow {
 public:
  explicit TAForm_DorodEDE(QWidget* parent = nullptr);
};
