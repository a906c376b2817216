#pragma once
// A dialog handler for tests: records every box and file dialog asked and
// answers them from a script, the unscripted ones with Cancel.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Plat_dialogs.h"

namespace test {

class Dialogos_Guion : public plat::Dialog_Handler {
 public:
  using Respuesta_Fichero = std::function<bool(const plat::File_Dialog_Request&, plat::File_Dialog_Result&)>;

  struct Caja {
    std::string Texto, Caption;
    unsigned Flags;
  };

  std::vector<Caja> Cajas;
  std::vector<plat::File_Dialog_Request> Peticiones;
  std::deque<int> Respuestas_Caja;
  std::deque<Respuesta_Fichero> Respuestas_Fichero;

  int Message_Box(const std::string& texto, const std::string& caption, unsigned flags) override {
    Cajas.push_back({texto, caption, flags});
    if (Respuestas_Caja.empty()) return plat::IDCANCEL;
    const int r = Respuestas_Caja.front();
    Respuestas_Caja.pop_front();
    return r;
  }
  bool File_Dialog(const plat::File_Dialog_Request& p, plat::File_Dialog_Result& r) override {
    Peticiones.push_back(p);
    if (Respuestas_Fichero.empty()) return false;
    auto f = std::move(Respuestas_Fichero.front());
    Respuestas_Fichero.pop_front();
    return f(p, r);
  }
  // Confirms with a file and the filter entry at that index.
  void Confirma(const std::string& fichero, int filtro) {
    Respuestas_Fichero.push_back([fichero, filtro](const plat::File_Dialog_Request& p, plat::File_Dialog_Result& r) {
      r.files = {fichero};
      r.filter = filtro < 0 ? p.selected_filter : filtro;
      return true;
    });
  }
  void Cancela() {
    Respuestas_Fichero.push_back([](const plat::File_Dialog_Request&, plat::File_Dialog_Result&) { return false; });
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// Installs a scripted handler for its lifetime.
class Guion_Instalado {
 public:
  Guion_Instalado() : guion(std::make_shared<Dialogos_Guion>()) { anterior_ = plat::Set_Dialog_Handler(guion); }
  ~Guion_Instalado() { plat::Set_Dialog_Handler(anterior_); }
  std::shared_ptr<Dialogos_Guion> guion;

 private:
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

}  // namespace test
