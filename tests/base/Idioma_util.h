/*
 * Gives language tests an environment of their own and puts the old one back afterwards. SetUp
 * swaps the program folder, the dialog handler and the global log, keeping the previous ones for
 * TearDown. Tests then look at cajas for the boxes shown and at Log() for what was written.
 */
#pragma once
// Shared by the language file tests: a fresh program folder, a log in it and a
// message-box stand-in that records what was shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fichero_idioma.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Test_util.h"

namespace idioma_test {

struct Cajas : plat::Dialog_Handler {
  std::vector<std::string> vistas;  // "caption: text"
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    vistas.push_back(caption + ": " + text);
    // Answers at once from the flags, so no test waits for a user.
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
    carpeta_anterior_ = plat::Program_Folder();
    // Comes before the log is opened by its bare name, because Log() reads that file from dir.
    plat::Set_Program_Folder(dir.Path());
    cajas = std::make_shared<Cajas>();
    handler_anterior_ = plat::Set_Dialog_Handler(cajas);
    registro_anterior_ = Registro_Global;
    registro = std::make_unique<TRegistra>("registro.log");
    Registro_Global = registro.get();
    fichero_idioma::Reinicia_Aviso();
  }
  void TearDown() override {
    // The global is a plain pointer into registro, so it is put back before the log is destroyed.
    Registro_Global = registro_anterior_;
    registro.reset();
    plat::Set_Dialog_Handler(handler_anterior_);
    plat::Set_Program_Folder(carpeta_anterior_);
    fichero_idioma::Reinicia_Aviso();
  }
  std::string Log() const { return test::Read_File(dir.File("registro.log")); }
  static int Veces(const std::string& texto, const std::string& buscado) {
    int n = 0;
    // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
    for (size_t p = texto.find(buscado); p != std::string::npos; p = texto.find(buscado, p + 1)) ++n;
    return n;
  }

  test::Temp_Dir dir;
  std::shared_ptr<Cajas> cajas;
  std::unique_ptr<TRegistra> registro;

 private:
  std::string carpeta_anterior_;
  std::shared_ptr<plat::Dialog_Handler> handler_anterior_;
  TRegistra* registro_anterior_ = nullptr;
};

}  // namespace idioma_test
