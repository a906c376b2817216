#pragma once
// The main window.
#include <QMainWindow>

#include <memory>

#include "Plat_messages.h"

class TWindowQOR;

class TAForm_DorodEDE : public QMainWindow, public plat::Receiver {
 public:
  explicit TAForm_DorodEDE(QWidget* parent = nullptr);
  ~TAForm_DorodEDE() override;

  // The main window's entry in the program window list: code without windows
  // (device links among others) posts its notifications through it.
  TWindowQOR* Ventana_QOR() const { return ventana_qor_.get(); }

  void Receive(plat::Message& m) override;

 protected:
  // Refuses to close while a slow process is under way.
  void closeEvent(QCloseEvent* e) override;

 private:
  plat::Handle handle_ = 0;
  std::unique_ptr<TWindowQOR> ventana_qor_;
};
