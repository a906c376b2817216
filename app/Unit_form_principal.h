#pragma once
// The main window.
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "Plat_messages.h"

class TDatos_DorodEDEwin;
class TFrame_2D;
class TWindowQOR;

class TAForm_DorodEDE : public QMainWindow, public plat::Receiver {
 public:
  explicit TAForm_DorodEDE(QWidget* parent = nullptr);
  ~TAForm_DorodEDE() override;

  // The main window's entry in the program window list: code without windows
  // (device links among others) posts its notifications through it.
  TWindowQOR* Ventana_QOR() const { return ventana_qor_.get(); }
  // The map viewer and its frame.
  TDatos_DorodEDEwin* Visor() const { return visor_.get(); }
  TFrame_2D* Frame_2D() const { return frame_2d_; }

  void Receive(plat::Message& m) override;

  // Opens the files once the event loop runs, each by its kind, the way
  // the program opens the files named on its command line.
  void Abre_Ficheros_Inicio(std::vector<std::string> ficheros);
  void Abre_Ficheros(const std::vector<std::string>& ficheros);

 protected:
  // Refuses to close while a slow process is under way.
  void closeEvent(QCloseEvent* e) override;

 private:
  plat::Handle handle_ = 0;
  std::unique_ptr<TWindowQOR> ventana_qor_;
  std::unique_ptr<TDatos_DorodEDEwin> visor_;
  TFrame_2D* frame_2d_ = nullptr;  // owned by its panel
};
