#pragma once
// What the tests of the main window share: one program folder for the whole
// run holding the shipped data and a map plug-in (the start-up steps that fill
// the process's lists run once), a private runtime folder for the port
// socket, the configuration, and a message-box recorder that answers from a
// script.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Plat_dialogs.h"

namespace prueba {

// Prepares the folders once; the program folder. Each suite calls it before
// its first test, and every call gives the suite what a process of its own
// would start with, whatever earlier suites of the same run left behind: the
// program folder set back to this one, its shipped files as shipped, the
// command sets read again from them (none written by a test, no "/btn:"
// folder), and a configuration of its own over a new gps.ini (the recent
// lists, the logbook's name and every other setting at their first-run
// values).
const std::string& Prepara_Programa();

// Copies the shipped data into a folder.
void Copia_Datos(const std::string& carpeta);

struct Caja {
  std::string texto, titulo;
  unsigned flags;
};

// Records the boxes and answers from `respuestas` (then the default button);
// the waiting window and the cursor go to the previous handler. Installed
// while the object lives.
class Cajas : public plat::Dialog_Handler {
 public:
  static std::shared_ptr<Cajas> Instala();
  ~Cajas() override = default;
  void Quita();

  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override;
  void Busy_Cursor(bool on) override { previo_->Busy_Cursor(on); }
  void Wait_Show(const std::string& text, bool can_cancel) override { previo_->Wait_Show(text, can_cancel); }
  void Wait_Update(int percent, const std::string& text) override { previo_->Wait_Update(percent, text); }
  void Wait_Hide() override { previo_->Wait_Hide(); }
  bool Wait_Cancelled() override { return previo_->Wait_Cancelled(); }
  void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel, bool modal) override {
    previo_->Wait_Open(caption, text, can_cancel, modal);
  }

  // File dialogs answer the next entry of `Ficheros` (cancel when none) and
  // are recorded.
  bool File_Dialog(const plat::File_Dialog_Request& request, plat::File_Dialog_Result& result) override;
  // One-line questions answer the next entry of `Textos` (cancel when none);
  // their prompts are recorded.
  bool Input_Query(const std::string& caption, const std::string& prompt, std::string& value) override;

  std::vector<Caja> Vistas;
  // Called with each box as it is shown (before it is answered).
  std::function<void(const Caja&)> Al_Mostrar;
  std::deque<int> Respuestas;
  std::deque<std::vector<std::string>> Ficheros;
  std::vector<plat::File_Dialog_Request> Dialogos;
  std::deque<std::string> Textos;
  std::vector<std::string> Preguntas;

 private:
  std::shared_ptr<plat::Dialog_Handler> previo_;
};

}  // namespace prueba
