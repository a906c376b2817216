#pragma once
// Shared by the coordinate frame tests: configuration, datums, language file
// and projection list in place; message boxes recorded; modal dialogs scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../geo/Coord_util.h"
#include "../geo/Proy_util.h"
#include "Lista_proyecciones.h"
#include "Plat_dialogs.h"

namespace geo_ui_test {

struct Cajas : plat::Dialog_Handler {
  std::vector<std::string> textos;
  int Message_Box(const std::string& text, const std::string&, unsigned flags) override {
    textos.push_back(text);
    return plat::Default_Answer(flags);
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

class Entorno : public ::testing::Test {
 protected:
  void SetUp() override {
    geo_test::Carga_Datums_Idioma();
    if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
    cfg = std::make_unique<geo_test::Config_Prueba>(1, 0);
    cajas = std::make_shared<Cajas>();
    anterior_ = plat::Set_Dialog_Handler(cajas);
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    cfg.reset();
  }
  TConfig& Config() { return **cfg; }
  // The one message shown since the last call ("" when none).
  std::string Mensaje() {
    std::string m;
    if (!cajas->textos.empty()) m = cajas->textos.back();
    EXPECT_LE(cajas->textos.size(), 1u);
    cajas->textos.clear();
    return m;
  }

  std::unique_ptr<geo_test::Config_Prueba> cfg;
  std::shared_ptr<Cajas> cajas;

 private:
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

// Runs `accion` on the first modal dialog of type T that comes up.
template <class T>
void Con_Modal(std::function<void(T*)> accion) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, accion] {
    if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      accion(d);
    }
  });
  timer->start();
}

}  // namespace geo_ui_test
