/*
 * Hosts wizard pages in one dialog, with at most one of them parented and laid out at a time. A
 * page posts a message to its parent, event unpacks it and Mensaje turns it into a page change or
 * the end of the dialog. Posting rather than calling lets the page's own handler return before the
 * page is taken off the form.
 */
#include "Unit_form_modif_manga.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "Unit_form_fuente.h"

TMensajeAsistente::TMensajeAsistente(int msg, intptr_t wparam, intptr_t lparam)
    : QEvent(Tipo()), Msg(msg), WParam(wparam), LParam(lparam) {}

QEvent::Type TMensajeAsistente::Tipo() {
  // Registered once and kept, so that the sender and event compare the same number.
  static const QEvent::Type tipo = QEvent::Type(QEvent::registerEventType());
  return tipo;
}

void Envia_Mensaje_Asistente(QWidget* pagina, int msg, intptr_t wparam, intptr_t lparam) {
  // A page off show has no parent, so its message is dropped. Qt's queue takes ownership of the
  // posted event and deletes it.
  if (pagina && pagina->parentWidget())
    QCoreApplication::postEvent(pagina->parentWidget(), new TMensajeAsistente(msg, wparam, lparam));
}

TForm_ModifManga::TForm_ModifManga(QWidget* padre) : QDialog(padre), Paginas(5, 5, true) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  resize(498, 354);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Unparents the page on show, leaving Paginas as its one owner when the members are destroyed.
TForm_ModifManga::~TForm_ModifManga() { Muestra_Pagina(-1); }

void TForm_ModifManga::Anyade_Pagina(QWidget* pagina) {
  if (!pagina) return;
  // Off the form until shown: a page is parented only while on show.
  pagina->hide();
  pagina->setParent(nullptr);
  Paginas.Inserta(pagina);
}

void TForm_ModifManga::Muestra_Pagina(int indice) {
  if (Pagina_Actual >= 0 && Pagina_Actual < Paginas.Num_Elems() && Paginas.Existe(Pagina_Actual)) {
    QWidget* vieja = &Paginas.Elem(Pagina_Actual);
    layout()->removeWidget(vieja);
    vieja->hide();
    vieja->setParent(nullptr);
  }
  Pagina_Actual = indice;
  if (indice < 0 || indice >= Paginas.Num_Elems() || !Paginas.Existe(indice)) {
    Pagina_Actual = -1;
    return;
  }
  QWidget* p = &Paginas.Elem(indice);
  p->setParent(this);
  layout()->addWidget(p);
  p->show();
  QCoreApplication::postEvent(p, new TMensajeAsistente(MSG_ASISTENTE_MOSTRADA, 0, 0));
}

void TForm_ModifManga::Mensaje(int msg, intptr_t wparam, intptr_t lparam) {
  const int n = Paginas.Num_Elems();
  switch (msg) {
    case MSG_ASISTENTE_SIGUIENTE:
    case MSG_ASISTENTE_ANTERIOR:
      // LParam counts from 1: 3 shows index 2, and 0 becomes -1, which shows none. With 5 pages, 6
      // is ignored.
      if (wparam == 1) {
        // A page that does not exist leaves the current one on show; 0 takes
        // it off.
        if (lparam >= 0 && lparam <= n) Muestra_Pagina(int(lparam) - 1);
      } else if (msg == MSG_ASISTENTE_SIGUIENTE) {
        if (Pagina_Actual < n - 1) Muestra_Pagina(Pagina_Actual + 1);
      } else if (Pagina_Actual > 0) {
        Muestra_Pagina(Pagina_Actual - 1);
      }
      break;
    case MSG_ASISTENTE_FIN: accept(); break;
    default: break;
  }
}

bool TForm_ModifManga::event(QEvent* e) {
  if (e->type() == TMensajeAsistente::Tipo()) {
    const auto* m = static_cast<TMensajeAsistente*>(e);
    Mensaje(m->Msg, m->WParam, m->LParam);
    return true;
  }
  return QDialog::event(e);
}

void TForm_ModifManga::done(int r) {
  // accept and reject both pass through here, so the page is detached however the dialog ends.
  Muestra_Pagina(-1);
  QDialog::done(r);
}

bool TForm_ModifManga::Ejecuta() {
  Pagina_Actual = -1;
  Muestra_Pagina(0);
  return exec() == QDialog::Accepted;
}
