// The wizard host with probe pages: the paging messages, the "shown" message
// once per showing after the page is visible, the ends of the sequence, a
// page number that does not exist, and closing by the title bar.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "Unit_form_modif_manga.h"

namespace {

// A page that records the "shown" messages it gets (and whether it was
// visible then) and runs a scripted step on each.
class Pagina_Sonda : public QWidget {
 public:
  Pagina_Sonda(int numero, std::vector<std::string>& diario) : numero_(numero), diario_(diario) {}
  std::function<void(Pagina_Sonda&)> Al_Mostrarse;
  int Mostrada = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == TMensajeAsistente::Tipo()) {
      const auto* m = static_cast<TMensajeAsistente*>(e);
      EXPECT_EQ(m->Msg, MSG_ASISTENTE_MOSTRADA);
      ++Mostrada;
      diario_.push_back(std::to_string(numero_) + (isVisible() ? " visible" : " hidden"));
      if (Al_Mostrarse) Al_Mostrarse(*this);
      return true;
    }
    return QWidget::event(e);
  }

 private:
  int numero_;
  std::vector<std::string>& diario_;
};

struct Asistente {
  std::vector<std::string> diario;
  TForm_ModifManga host;
  std::vector<Pagina_Sonda*> paginas;
  explicit Asistente(int n) {
    for (int i = 1; i <= n; ++i) {
      paginas.push_back(new Pagina_Sonda(i, diario));
      host.Anyade_Pagina(paginas.back());
    }
  }
  // The page on show, by its 1-based number (0 none).
  int En_Pantalla() const {
    for (size_t i = 0; i < paginas.size(); ++i)
      if (paginas[i]->parentWidget() == &host) return int(i) + 1;
    return 0;
  }
};

TEST(Asistente, PagesMoveByMessagesAndFinishEndsWithTrue) {
  Asistente a(3);
  EXPECT_EQ(a.host.size(), QSize(498, 354));
  std::vector<int> vistas;
  int paso = 0;
  // Each step runs when a page reports itself shown, then posts the next move.
  std::function<void(Pagina_Sonda&)> guion = [&](Pagina_Sonda& p) {
    vistas.push_back(a.En_Pantalla());
    switch (paso++) {
      case 0: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_ANTERIOR); break;      // back on the first: nothing
      case 1: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_SIGUIENTE, 1, 3); break;  // straight to page 3
      case 2: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_SIGUIENTE); break;      // next on the last: nothing
      case 3: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_ANTERIOR); break;      // to page 2
      case 4: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_ANTERIOR, 1, 1); break;  // to page 1
      case 5: Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_FIN); break;
    }
    // Steps 0 and 2 move nothing: no page is shown again, so the script
    // goes on from here.
    if (paso == 1 || paso == 3)
      QTimer::singleShot(0, &a.host, [&p, &guion] { guion(p); });
  };
  for (Pagina_Sonda* p : a.paginas) p->Al_Mostrarse = guion;
  EXPECT_TRUE(a.host.Ejecuta());
  EXPECT_EQ(vistas, (std::vector<int>{1, 1, 3, 3, 2, 1}));
  EXPECT_EQ(a.diario, (std::vector<std::string>{"1 visible", "3 visible", "2 visible", "1 visible"}));
  EXPECT_EQ(a.paginas[0]->Mostrada, 2);
  EXPECT_EQ(a.En_Pantalla(), 0);  // no page parented after the end
}

TEST(Asistente, APageNumberOutsideTheWizardKeepsTheCurrentPageAndZeroEmptiesTheForm) {
  Asistente a(2);
  a.paginas[0]->Al_Mostrarse = [&](Pagina_Sonda& p) {
    if (p.Mostrada > 1) return;
    Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_SIGUIENTE, 1, 7);
    Envia_Mensaje_Asistente(&p, MSG_ASISTENTE_ANTERIOR, 1, -2);
    QTimer::singleShot(0, &a.host, [&] {
      EXPECT_EQ(a.En_Pantalla(), 1);
      EXPECT_EQ(a.host.Pagina_Actual, 0);
      a.host.Mensaje(MSG_ASISTENTE_SIGUIENTE, 1, 0);
      EXPECT_EQ(a.En_Pantalla(), 0);
      EXPECT_EQ(a.host.Pagina_Actual, -1);
      a.host.Mensaje(MSG_ASISTENTE_SIGUIENTE, 0, 0);  // from none, the first page
      EXPECT_EQ(a.En_Pantalla(), 1);
      a.host.close();  // the title bar's button
    });
  };
  EXPECT_FALSE(a.host.Ejecuta());
  EXPECT_EQ(a.En_Pantalla(), 0);
  EXPECT_EQ(a.host.Pagina_Actual, -1);
  QCoreApplication::processEvents();
  EXPECT_EQ(a.paginas[0]->Mostrada, 2);
}

TEST(Asistente, TheHostDeletesItsPages) {
  QPointer<QWidget> uno, dos;
  {
    std::vector<std::string> diario;
    TForm_ModifManga host;
    host.Anyade_Pagina(uno = new Pagina_Sonda(1, diario));
    host.Anyade_Pagina(dos = new Pagina_Sonda(2, diario));
    host.Muestra_Pagina(1);
    EXPECT_EQ(dos->parentWidget(), &host);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(uno.isNull());
  EXPECT_TRUE(dos.isNull());
}

}  // namespace
