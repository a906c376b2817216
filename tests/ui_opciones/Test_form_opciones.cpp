// The options dialog offscreen over probe pages registered for every page
// class: each probe records the protocol calls it receives, so the tests read
// the order and nesting of the page sets, what OK, Cancel and Help send, the
// selection by class name, and that a run loads its pages once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Entorno_datos.h"
#include "Unit_form_opciones.h"

namespace {

// Shared log that the probes append to as "Carga X", "Aplica X", "Fin X" or "Ayuda X", in call
// order. SetUp empties it; a test that runs several dialogs must clear it between runs, or the
// entries of the earlier run stay in front.
std::vector<std::string> registro;

// A page that answers the protocol with a title of its own.
class TSonda : public QWidget, public TPaginaOpciones {
 public:
  TSonda(QWidget* owner, std::string clase, std::string titulo, const TArgsPagina& args)
      : QWidget(owner), clase_(std::move(clase)), titulo_(std::move(titulo)), args(args) {}
  void Carga() override { registro.push_back("Carga " + clase_); }
  // Two entries bracket a turn of the event loop. If the dialog had queued the next page's apply,
  // it would run inside processEvents and its "Aplica" would land between this page's "Aplica" and
  // "Fin", which the exact log comparison in the OK test would catch.
  void Aplica() override {
    registro.push_back("Aplica " + clase_);
    // A later page starts only once this one has finished.
    QApplication::processEvents();
    registro.push_back("Fin " + clase_);
  }
  // Hands over the title raw, in lower case and perhaps with a leading "&". The tests expect the
  // capital to be added by the dialog, as Capital computes it.
  void Titulo(DString& t) override {
    t.Asigna_Texto(titulo_.c_str());
  }
  void Ayuda() override { registro.push_back("Ayuda " + clase_); }

  std::string clase_, titulo_;
  TArgsPagina args;
};

// The full set as the dialog must show it: class, parent class, tree text.
struct Fila {
  const char* clase;
  // Null means the node hangs from the root. A parent must stand in an earlier row than its
  // children, because the nesting test looks its node up among the rows already visited.
  const char* padre;
};

// The row number is also the expected page index, and tests use it as a literal: 7 to 18 are the
// children of TFrame_Opciones_Vista_3D and 33 is TFrame_Opciones_Waypoints. Inserting or moving a
// row means adjusting those numbers and the totals: 38 rows, 18 of them without a parent.
const std::vector<Fila>& Completo() {
  static const std::vector<Fila> filas = {
      {"TFrame_Opciones_Mapa", nullptr},
      {"TFrame_Opciones_Carpetas_Mapas", "TFrame_Opciones_Mapa"},
      {"TFrame_Opciones_Generales", nullptr},
      {"TFrame_Opciones_Vis_Nocturna", "TFrame_Opciones_Generales"},
      {"TFrame_Opciones_Vista_2D", nullptr},
      {"TFrame_Opciones_Cuadricula", "TFrame_Opciones_Vista_2D"},
      {"TFrame_Opciones_Vista_3D", nullptr},
      {"TFrame_Opciones3D_Montanyas", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Mundial", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Fondo", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Superposiciones", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Luces", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Track", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Simulador", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_GiroContinuo", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Joystick", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_FullScreen", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_VarioSound", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones3D_Movimientos", "TFrame_Opciones_Vista_3D"},
      {"TFrame_Opciones_Coords", nullptr},
      {"TFrame_Opciones_Comm", nullptr},
      {"TFrame_Opciones_Carpetas", nullptr},
      {"TFrame_Opciones_Animacion", nullptr},
      {"TFrame_Opciones_MovingMap", nullptr},
      {"TFrame_Opciones_MovingMap_Track", "TFrame_Opciones_MovingMap"},
      {"TFrame_Opciones_MovingMap_TrackIcon", "TFrame_Opciones_MovingMap"},
      {"TFrame_Opciones_MovingMap_TrackLog", "TFrame_Opciones_MovingMap"},
      {"TFrame_Opciones_Navegacion", "TFrame_Opciones_MovingMap"},
      {"TFrame_Opciones_Navegacion_OnRoad", "TFrame_Opciones_MovingMap"},
      {"TFrame_Opciones_Internacional", nullptr},
      {"TFrame_Opciones_Defecto", nullptr},
      {"TFrame_Opciones_Tracks", nullptr},
      {"TFrame_Opciones_Teclas", nullptr},
      {"TFrame_Opciones_Waypoints", nullptr},
      {"TFrame_Opciones_Relieves", nullptr},
      {"TFrame_Opciones_Graficas", nullptr},
      {"TFrame_Opciones_Fotos", nullptr},
      {"TFrame_Opciones_Video", nullptr},
  };
  return filas;
}

// The probe's title: the class without its prefix, lower case, with a
// leading "&" on every third page so that the capital goes to the second
// character.
std::string Titulo_Sonda(const std::string& clase, int n) {
  // Cuts after the first underscore only, so "TFrame_Opciones_Mapa" with n = 0 gives
  // "&opciones_mapa", and "TFrame_Opciones_Carpetas_Mapas" with n = 1 gives
  // "opciones_carpetas_mapas".
  std::string t = clase.substr(clase.find('_') + 1);
  for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
  return n % 3 == 0 ? "&" + t : t;
}

// The tab text expected for a raw title: "&opciones_mapa" becomes "&Opciones_mapa", since the
// marker is skipped. An empty title or a lone "&" comes back unchanged, because the bounds check
// finds no letter to raise.
std::string Capital(std::string t) {
  const size_t i = !t.empty() && t[0] == '&' ? 1 : 0;
  if (i < t.size()) t[i] = char(std::toupper(static_cast<unsigned char>(t[i])));
  return t;
}

// The tree text expected for a title: tabs keep the "&" and tree nodes do not. Only the first "&"
// is removed, which is enough for titles that carry at most one.
std::string Sin_Ampersand(std::string t) {
  const size_t i = t.find('&');
  if (i != std::string::npos) t.erase(i, 1);
  return t;
}

// Arguments each recording maker received, by class name. A later run overwrites the entry, so a
// test reads those of the last page made. Reading with [] adds a default entry for a class that
// was never made, hence the count() check where that can happen.
std::map<std::string, TArgsPagina> argumentos;

// Starts from an empty registry, so that nothing registered earlier mixes with the probes.
void Registra_Sondas() {
  Olvida_Paginas_Opciones();
  int n = 0;
  for (const Fila& f : Completo()) {
    // The counter advances for the silent page too, which keeps n equal to the row number. The
    // nesting test recomputes titles from the page index and relies on that.
    const std::string clase = f.clase, titulo = Titulo_Sonda(clase, n++);
    if (clase == "TFrame_Opciones3D_Movimientos") {
      // This page answers no message.
      Registra_Pagina_Opciones(f.clase, [](QWidget* owner, const TArgsPagina&) { return new QWidget(owner); });
      continue;
    }
    // The class and title are captured by value because the maker is called long after this loop's
    // variables are gone.
    Registra_Pagina_Opciones(f.clase, [clase, titulo](QWidget* owner, const TArgsPagina& a) {
      argumentos[clase] = a;
      return new TSonda(owner, clase, titulo, a);
    });
  }
}

std::string Texto(const QTreeWidgetItem* n) { return n->text(0).toStdString(); }

class FormOpciones : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    registro.clear();
    argumentos.clear();
    Registra_Sondas();
  }
  void TearDown() override {
    // The hook is static and usually holds a lambda with references to a test's local variables,
    // so it must not outlive the test.
    TForm_Opciones::Al_Mostrar = nullptr;
    Olvida_Paginas_Opciones();
  }
  // Classes whose Carga was called, in call order and with repeats kept, so its size counts loads
  // and not pages. rfind with position 0 tests for the prefix, and 6 is the length of "Carga ".
  std::vector<std::string> Cargas() const {
    std::vector<std::string> r;
    for (const std::string& s : registro)
      if (s.rfind("Carga ", 0) == 0) r.push_back(s.substr(6));
    return r;
  }
  std::vector<std::string> Clases(const TForm_Opciones& d) const {
    std::vector<std::string> r;
    for (int i = 0; i < d.Num_Paginas(); ++i) r.push_back(d.Clase_Pagina(i));
    return r;
  }
  // Runs the full dialog with `accion` done while it is shown.
  bool Completo_Con(TForm_Opciones& d, const std::function<void(TForm_Opciones&)>& accion, uint8_t* barras = nullptr,
                    const char* pagina = nullptr) {
    // The hook stays installed after the run, so a further run of the dialog performs the same
    // action unless a test replaces it. The action has to close the dialog, now or through a
    // timer, for the modal run to return.
    TForm_Opciones::Al_Mostrar = accion;
    return d.Ejecuta_Completo(nullptr, nullptr, nullptr, barras, pagina);
  }
};

TEST_F(FormOpciones, TheFullSetFollowsTheOrderAndNestingWithTheFirstPageActive) {
  TForm_Opciones d;
  uint8_t barras = 0;
  // Set inside the hook and asserted afterwards; without it a dialog that never showed would skip
  // the checks in the lambda unnoticed.
  bool visto = false;
  Completo_Con(
      d,
      [&](TForm_Opciones& f) {
        visto = true;
        ASSERT_EQ(f.Num_Paginas(), 38);
        // Tree mode: the tree shows and the tab strip does not.
        EXPECT_TRUE(f.TreeViewOpciones->isVisible());
        EXPECT_FALSE(f.PageControlOpciones->tabBar()->isVisible());
        EXPECT_TRUE(f.SplitterOpciones->handle(1)->isVisible());
        EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Mapa");
        EXPECT_EQ(f.TreeViewOpciones->currentItem(), f.Busca_Nodo_Pagina(f.Hoja(0)));
        // Clicking the root changes nothing.
        f.TreeViewOpciones->setCurrentItem(f.Raiz());
        EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Mapa");
        f.BotonCancel->click();
      },
      &barras);
  ASSERT_TRUE(visto);
  const std::vector<Fila>& filas = Completo();
  ASSERT_EQ(d.Num_Paginas(), int(filas.size()));
  // Filled as the loop goes down the rows, so that at() finds the parent's node when a child row
  // comes up.
  std::map<std::string, QTreeWidgetItem*> nodos;
  for (int i = 0; i < d.Num_Paginas(); ++i) {
    SCOPED_TRACE(filas[size_t(i)].clase);
    EXPECT_EQ(d.Clase_Pagina(i), filas[size_t(i)].clase);
    // The page at list index i is the sheet at index i.
    EXPECT_EQ(d.PageControlOpciones->widget(i), d.Hoja(i));
    // The page only has to lie somewhere below its sheet; containers in between are allowed.
    EXPECT_TRUE(d.Hoja(i)->isAncestorOf(d.Pagina(i)));
    QTreeWidgetItem* nodo = d.Busca_Nodo_Pagina(d.Hoja(i));
    ASSERT_NE(nodo, nullptr);
    nodos[d.Clase_Pagina(i)] = nodo;
    const std::string titulo = Titulo_Sonda(filas[size_t(i)].clase, i);
    if (d.Clase_Pagina(i) == "TFrame_Opciones3D_Movimientos") {
      // This page is a plain QWidget without the protocol, so nobody supplies a title and both the
      // tab and the node stay blank.
      EXPECT_EQ(d.PageControlOpciones->tabText(i).toStdString(), "");
      EXPECT_EQ(Texto(nodo), "");
    } else {
      EXPECT_EQ(d.PageControlOpciones->tabText(i).toStdString(), Capital(titulo));
      EXPECT_EQ(Texto(nodo), Sin_Ampersand(Capital(titulo)));
    }
    QTreeWidgetItem* padre = filas[size_t(i)].padre ? nodos.at(filas[size_t(i)].padre) : d.Raiz();
    EXPECT_EQ(nodo->parent(), padre);
    // The probes were given the dialog's flag.
    if (argumentos.count(d.Clase_Pagina(i))) {
      // The address is compared, not the value: a page must be able to set the caller's own flag.
      // The two pointers below were passed as null by Completo_Con.
      EXPECT_EQ(argumentos[d.Clase_Pagina(i)].Cambio_Barras, &barras);
      EXPECT_EQ(argumentos[d.Clase_Pagina(i)].Regeneracion, nullptr);
      EXPECT_EQ(argumentos[d.Clase_Pagina(i)].Simulador, nullptr);
    }
  }
  // The keys page gets index 1, the animation page its 2D variant.
  EXPECT_EQ(argumentos["TFrame_Opciones_Teclas"].Indice, 1);
  EXPECT_FALSE(argumentos["TFrame_Opciones_Animacion"].Variante_3D);
  EXPECT_TRUE(bool(argumentos["TFrame_Opciones_Internacional"].Cambio));
  // The root is expanded one level only.
  EXPECT_TRUE(d.Raiz()->isExpanded());
  EXPECT_FALSE(nodos["TFrame_Opciones_Vista_3D"]->isExpanded());
  EXPECT_EQ(Texto(d.Raiz()), Idioma_DorodEDE.Texto(1));
  // Direct children only. The other 20 pages are nested: 12 under the 3D view, 5 under the moving
  // map and one each under the map, general and 2D pages, giving 18 + 20 = 38.
  EXPECT_EQ(d.Raiz()->childCount(), 18);
  EXPECT_EQ(nodos["TFrame_Opciones_Vista_3D"]->childCount(), 12);
  EXPECT_EQ(nodos["TFrame_Opciones_MovingMap"]->childCount(), 5);
}

TEST_F(FormOpciones, AClassWithoutMakerHasNoNodeAndItsChildrenGoToTheRoot) {
  // Registering a null maker takes the class out again, as the check on TFrame_Opciones_Mapa below
  // confirms.
  Registra_Pagina_Opciones("TFrame_Opciones_Vista_3D", nullptr);
  Registra_Pagina_Opciones("TFrame_Opciones_Mapa", nullptr);
  EXPECT_FALSE(Pagina_Opciones_Registrada("TFrame_Opciones_Mapa"));
  TForm_Opciones d;
  Completo_Con(d, [](TForm_Opciones& f) { f.BotonCancel->click(); });
  ASSERT_EQ(d.Num_Paginas(), 36);
  // The first page made is the active one.
  EXPECT_EQ(d.Clase_Activa(), "TFrame_Opciones_Carpetas_Mapas");
  std::vector<std::string> hijos;
  for (int i = 0; i < d.Raiz()->childCount(); ++i) hijos.push_back(Texto(d.Raiz()->child(i)));
  // Of the 18 top-level pages two are gone, leaving 16; the orphaned
  // TFrame_Opciones_Carpetas_Mapas makes 17, and the 12 children of the missing 3D page join them,
  // 29 in all.
  EXPECT_EQ(d.Raiz()->childCount(), 17 + 12) << ::testing::PrintToString(hijos);
  for (int i = 0; i < d.Num_Paginas(); ++i) {
    EXPECT_NE(d.Clase_Pagina(i), "TFrame_Opciones_Vista_3D");
    if (d.Clase_Pagina(i).rfind("TFrame_Opciones3D_", 0) == 0 || d.Clase_Pagina(i) == "TFrame_Opciones_Carpetas_Mapas")
      EXPECT_EQ(d.Busca_Nodo_Pagina(d.Hoja(i))->parent(), d.Raiz()) << d.Clase_Pagina(i);
  }
}

TEST_F(FormOpciones, OkAppliesEveryPageInListOrderAndCancelSendsNothing) {
  TForm_Opciones d;
  EXPECT_FALSE(Completo_Con(d, [](TForm_Opciones& f) { f.BotonCancel->click(); }));
  // After Cancel the log may hold loads only; one "Aplica" or "Fin" entry fails here.
  for (const std::string& s : registro) EXPECT_EQ(s.rfind("Carga ", 0), 0u) << s;
  std::vector<std::string> respondidas = Clases(d);
  ASSERT_EQ(respondidas.size(), 38u);
  // The silent page is in the list but cannot log, so it is taken out before comparing, leaving 37
  // names.
  respondidas.erase(std::find(respondidas.begin(), respondidas.end(), "TFrame_Opciones3D_Movimientos"));
  EXPECT_EQ(Cargas(), respondidas);

  registro.clear();
  EXPECT_TRUE(Completo_Con(d, [](TForm_Opciones& f) { f.BotonOk->click(); }));
  std::vector<std::string> esperado;
  // Two separate loops, because all loads must come before the first apply. Interleaving load and
  // apply page by page would give the same entries in another order and fail.
  for (const std::string& c : Clases(d))
    if (c != "TFrame_Opciones3D_Movimientos") esperado.push_back("Carga " + c);
  for (const std::string& c : Clases(d))
    if (c != "TFrame_Opciones3D_Movimientos") {
      esperado.push_back("Aplica " + c);
      esperado.push_back("Fin " + c);
    }
  EXPECT_EQ(registro, esperado);
}

TEST_F(FormOpciones, HelpGoesToTheActivePageAndPagesAreSelectedByExactClassName) {
  TForm_Opciones d;
  Completo_Con(d, [&](TForm_Opciones& f) {
    f.BotHelp->click();
    // A click on a node shows its page.
    QTreeWidgetItem* nodo = f.Busca_Nodo_Pagina(f.Hoja(33));
    f.TreeViewOpciones->setCurrentItem(nodo);
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Waypoints");
    f.BotHelp->click();
    f.Selecciona_Pagina("TFrame_Opciones3D_Luces");
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones3D_Luces");
    EXPECT_EQ(f.TreeViewOpciones->currentItem(), f.Busca_Nodo_Pagina(f.PageControlOpciones->currentWidget()));
    f.BotHelp->click();
    // Near misses of real names: a different ending, other case, a trailing blank, empty, and an
    // unknown class. Each must leave the current page as it was, with no fallback to the first
    // one.
    for (const char* otra : {"TFrame_Opciones3D_Luz", "tframe_opciones_mapa", "TFrame_Opciones_Mapa ", "",
                             "TFrame_Opciones_Inexistente"}) {
      f.Selecciona_Pagina(otra);
      EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones3D_Luces") << otra;
    }
    f.BotonCancel->click();
  });
  std::vector<std::string> ayudas;
  for (const std::string& s : registro)
    if (s.rfind("Ayuda ", 0) == 0) ayudas.push_back(s);
  EXPECT_EQ(ayudas, (std::vector<std::string>{"Ayuda TFrame_Opciones_Mapa", "Ayuda TFrame_Opciones_Waypoints",
                                              "Ayuda TFrame_Opciones3D_Luces"}));
}

TEST_F(FormOpciones, APageAsksForAnotherPageAndTheCallerNamesTheFirstPage) {
  TForm_Opciones d;
  Completo_Con(d, [&](TForm_Opciones& f) {
    f.Pide_Pagina("TFrame_Opciones_Video");
    // Posted: shown once the loop has run.
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Mapa");
    // The zero timer is queued after the request, so the request has been handled by the time it
    // fires. Cancel is clicked in here and not in the hook, as closing earlier would end the run
    // before the page changed.
    QTimer::singleShot(0, &f, [&f] {
      EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Video");
      EXPECT_EQ(f.TreeViewOpciones->currentItem(), f.Busca_Nodo_Pagina(f.PageControlOpciones->currentWidget()));
      f.BotonCancel->click();
    });
  });
  std::string activa;
  Completo_Con(
      d, [&](TForm_Opciones& f) { activa = f.Clase_Activa(); f.BotonCancel->click(); }, nullptr,
      "TFrame_Opciones_Defecto");
  EXPECT_EQ(activa, "TFrame_Opciones_Defecto");
  // An unknown starting page is not an error: the dialog opens on its first page. This differs
  // from Selecciona_Pagina, where an unknown name keeps the page already active.
  Completo_Con(
      d, [&](TForm_Opciones& f) { activa = f.Clase_Activa(); f.BotonCancel->click(); }, nullptr, "TFrame_Nada");
  EXPECT_EQ(activa, "TFrame_Opciones_Mapa");
}

TEST_F(FormOpciones, ARunLoadsItsPagesOnceAlthoughTheDialogIsActivatedAgain) {
  TForm_Opciones d;
  Completo_Con(d, [&](TForm_Opciones& f) {
    // A child dialog (font, colour, link settings) over the options and back.
    QDialog hija(&f);
    // Queued before exec(), which blocks until the child closes.
    QTimer::singleShot(0, &hija, [&hija] { hija.reject(); });
    hija.exec();
    // Further ways in which the form may be activated again: a synthetic activation event, a hide
    // and show, and a direct call. None of them may load the pages a second time.
    QEvent activa(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activa);
    f.hide();
    f.show();
    f.FormActivate();
    f.BotonCancel->click();
  });
  EXPECT_EQ(Cargas().size(), 37u);
  const std::vector<std::string> cargas = Cargas();
  // 37 loads with 37 distinct names means one load per answering page; the total alone would miss
  // a page loaded twice while another was skipped.
  std::set<std::string> distintas(cargas.begin(), cargas.end());
  EXPECT_EQ(distintas.size(), 37u);
  // A new run on the same dialog loads again, once; the root survives.
  QTreeWidgetItem* raiz = d.Raiz();
  registro.clear();
  // Uses the hook still installed from the first run, so the child dialog and the repeated
  // activations happen again and Cancel ends it.
  d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Cargas().size(), 37u);
  EXPECT_EQ(d.Raiz(), raiz);
  // Still 18 and not 36: the nodes of the first run were removed while the root itself was kept.
  EXPECT_EQ(raiz->childCount(), 18);
}

TEST_F(FormOpciones, TheThreeDDialogIsTallAndOnTopWhileShownWithTheAnimationPageFirst) {
  TForm_Opciones d;
  const int alto = d.height();
  // If the normal height were already 450, the height checks below could not tell whether the 3D
  // run changed and restored it.
  ASSERT_NE(alto, 450);
  // Borrowed addresses that serve only as recognisable values. The probes store them and the
  // checks compare them; nothing here may dereference them, as no object of these types exists
  // behind them.
  TRegeneracion3D* regeneracion = reinterpret_cast<TRegeneracion3D*>(&registro);
  TSimulador* simulador = reinterpret_cast<TSimulador*>(&argumentos);
  int alto_visto = 0;
  bool encima = false;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    alto_visto = f.height();
    encima = f.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    f.BotonOk->click();
  };
  EXPECT_TRUE(d.Ejecuta_3D(nullptr, regeneracion, simulador));
  EXPECT_EQ(alto_visto, 450);
  EXPECT_TRUE(encima);
  EXPECT_EQ(d.height(), alto);
  // The animation page plus the 12 children of the 3D view, whose own page is not part of this
  // set; that is why their nodes hang from the root.
  ASSERT_EQ(d.Num_Paginas(), 13);
  EXPECT_EQ(d.Clase_Pagina(0), "TFrame_Opciones_Animacion");
  EXPECT_TRUE(argumentos["TFrame_Opciones_Animacion"].Variante_3D);
  EXPECT_EQ(d.Clase_Activa(), "TFrame_Opciones_Animacion");
  for (int i = 0; i < 12; ++i) {
    // Page 1 matches row 7 (TFrame_Opciones3D_Montanyas) and page 12 matches row 18
    // (TFrame_Opciones3D_Movimientos).
    EXPECT_EQ(d.Clase_Pagina(i + 1), Completo()[size_t(7 + i)].clase);
    EXPECT_EQ(d.Busca_Nodo_Pagina(d.Hoja(i + 1))->parent(), d.Raiz());
  }
  EXPECT_EQ(argumentos["TFrame_Opciones3D_Montanyas"].Regeneracion, regeneracion);
  EXPECT_EQ(argumentos["TFrame_Opciones3D_Simulador"].Simulador, simulador);
  // The dialog is closed by now, so isVisible() would be false whatever the tree's own state;
  // isVisibleTo asks whether it would show along with the dialog.
  EXPECT_TRUE(d.TreeViewOpciones->isVisibleTo(&d));
}

TEST_F(FormOpciones, SinglePageDialogsHideTheTreeAndShowTheTab) {
  struct Caso {
    const char* nombre;
    std::function<bool(TForm_Opciones&)> ejecuta;
    const char* clase;
  };
  uint8_t barras = 0;
  const Caso casos[] = {
      {"Ejecuta", [](TForm_Opciones& d) { return d.Ejecuta(); }, "TFrame_Opciones_Comm"},
      {"Teclas", [&](TForm_Opciones& d) { return d.Ejecuta_Teclas(3, &barras, true); }, "TFrame_Opciones_Teclas"},
      {"Simulador", [](TForm_Opciones& d) { return d.Ejecuta_Simulador(nullptr); }, "TFrame_Opciones3D_Simulador"},
      {"Relieves", [](TForm_Opciones& d) { return d.Ejecuta_Relieves(nullptr); }, "TFrame_Opciones_Relieves"},
      {"Track", [](TForm_Opciones& d) { return d.Ejecuta_Track_MovingMap(); }, "TFrame_Opciones_MovingMap_Track"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (bool ok : {true, false}) {
      TForm_Opciones d;
      // Each starts at the opposite of what is expected, so a hook that never ran fails the
      // checks.
      bool arbol = true, pestanyas = false, separador = true;
      TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
        arbol = f.TreeViewOpciones->isVisible();
        separador = f.SplitterOpciones->handle(1)->isVisible();
        pestanyas = f.PageControlOpciones->tabBar()->isVisible();
        (ok ? f.BotonOk : f.BotonCancel)->click();
      };
      registro.clear();
      EXPECT_EQ(c.ejecuta(d), ok);
      EXPECT_FALSE(arbol);
      EXPECT_FALSE(separador);
      EXPECT_TRUE(pestanyas);
      ASSERT_EQ(d.Num_Paginas(), 1);
      EXPECT_EQ(d.Clase_Pagina(0), c.clase);
      EXPECT_EQ(d.Clase_Activa(), c.clase);
      std::vector<std::string> esperado = {std::string("Carga ") + c.clase};
      // OK adds exactly one apply with its end; Cancel leaves the load alone in the log.
      if (ok) esperado.insert(esperado.end(), {std::string("Aplica ") + c.clase, std::string("Fin ") + c.clase});
      EXPECT_EQ(registro, esperado);
    }
  }
  // Left from the Teclas case above, as later cases do not make that page again.
  EXPECT_EQ(argumentos["TFrame_Opciones_Teclas"].Indice, 3);
  EXPECT_EQ(argumentos["TFrame_Opciones_Teclas"].Cambio_Barras, &barras);
  // Without waiting: shown, loaded, and the caller goes on.
  TForm_Opciones d;
  registro.clear();
  // False here does not mean cancelled: the call returns before the user has answered, with the
  // dialog still open.
  EXPECT_FALSE(d.Ejecuta_Teclas(3, &barras, false));
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(registro, std::vector<std::string>{"Carga TFrame_Opciones_Teclas"});
  d.BotonOk->click();
  EXPECT_FALSE(d.isVisible());
}

TEST_F(FormOpciones, ADialogWhosePagesAreNotInTheProgramShowsNothing) {
  // Undoes the registration made in SetUp, so no page class has a maker.
  Olvida_Paginas_Opciones();
  int mostrado = 0;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    ++mostrado;
    // Answers OK on purpose: a dialog shown by mistake would return true and fail the checks
    // below, and would not sit waiting for an answer.
    f.BotonOk->click();
  };
  TForm_Opciones d;
  EXPECT_FALSE(d.Ejecuta_Track_MovingMap());
  EXPECT_FALSE(d.Ejecuta_3D(nullptr, nullptr, nullptr));
  // The variant that does not wait is covered too; with no page to show it must not leave an empty
  // window open.
  EXPECT_FALSE(d.Ejecuta_Teclas(1, nullptr, false));
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(mostrado, 0);
  EXPECT_EQ(d.Num_Paginas(), 0);
}

}  // namespace
