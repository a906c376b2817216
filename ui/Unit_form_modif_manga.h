#pragma once
// The wizard host: an empty form that shows frames one at a time as the
// pages of a wizard. The pages carry their own Next, Back and Finish
// controls and move through the host with posted messages.
#include <QDialog>
#include <QEvent>

#include <cstdint>

#include "Vectorq.h"

// The wizard's messages, by number.
enum : int {
  MSG_ASISTENTE_SIGUIENTE = 0x1126,  // WParam 1: page LParam (1-based); else the next page
  MSG_ASISTENTE_MOSTRADA = 0x1127,   // to the page, once it is on screen
  MSG_ASISTENTE_ANTERIOR = 0x1128,   // WParam 1: page LParam (1-based); else the previous page
  MSG_ASISTENTE_FIN = 0x1129,        // ends the wizard with OK
};

// A wizard message as a posted event.
class TMensajeAsistente : public QEvent {
 public:
  TMensajeAsistente(int msg, intptr_t wparam, intptr_t lparam);
  static QEvent::Type Tipo();
  int Msg;
  intptr_t WParam;
  intptr_t LParam;
};

// Posts a message to the page's host (its parent while it is shown).
void Envia_Mensaje_Asistente(QWidget* pagina, int msg, intptr_t wparam = 0, intptr_t lparam = 0);

class TForm_ModifManga : public QDialog {
 public:
  explicit TForm_ModifManga(QWidget* padre = nullptr);
  ~TForm_ModifManga() override;

  // The pages in wizard order; the host owns them.
  void Anyade_Pagina(QWidget* pagina);
  int Num_Paginas() const { return Paginas.Num_Elems(); }

  // Runs from the first page; true when a page ended it (0x1129), false when
  // the window was closed.
  bool Ejecuta();
  // Takes the page on show off and shows page `indice` (none when negative).
  void Muestra_Pagina(int indice);
  // What a message does (posted messages arrive here too).
  void Mensaje(int msg, intptr_t wparam, intptr_t lparam);

  int Pagina_Actual = -1;
  VectorP<QWidget> Paginas;

  void done(int r) override;

 protected:
  bool event(QEvent* e) override;
};
