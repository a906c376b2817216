// The data tree over a real viewer and documents read from fixtures: its
// structure and captions, lazy children and the open state kept in the
// elements, check boxes, reordering by keys, and moves and copies by drags
// that reach a container which takes, copies or refuses the element.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_fotos.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Dialogos_guion.h"
#include "Error_campo.h"
#include "Idioma_gps.h"
#include "Test_util.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_arbol_datos.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

// Delivers one mouse event straight to w and returns after it is handled. p is in w's coordinates,
// and botones is the state after the event, so a release must be sent with Qt::NoButton and a move
// in mid-drag with the left button still down.
void Raton(QWidget* w, QEvent::Type tipo, QPoint p, Qt::KeyboardModifiers mod,
           Qt::MouseButtons botones = Qt::LeftButton) {
  // Qt reports no causing button for a move. The held button shows in botones instead, which is
  // what lets a view tell a drag from a plain hover.
  QMouseEvent e(tipo, QPointF(p), w->mapToGlobal(QPointF(p)), tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                botones, mod);
  QApplication::sendEvent(w, &e);
}
void Click(QWidget* w, QPoint p, Qt::KeyboardModifiers mod) {
  Raton(w, QEvent::MouseButtonPress, p, mod);
  Raton(w, QEvent::MouseButtonRelease, p, mod, Qt::NoButton);
}
// The events carry no text, so the receiver has just the key code and the modifiers to go by.
void Tecla(QWidget* w, int k, Qt::KeyboardModifiers mod) {
  QKeyEvent pulsa(QEvent::KeyPress, k, mod);
  QApplication::sendEvent(w, &pulsa);
  QKeyEvent suelta(QEvent::KeyRelease, k, mod);
  QApplication::sendEvent(w, &suelta);
}

// A list that takes waypoints only as copies.
class TSoloCopias : public TBalizas {
 public:
  using TBalizas::TBalizas;
  // A move is asked about with copia false and gets a no, while the same waypoint with copia true
  // gets a yes. A plain drag can therefore end here only if the frame falls back to a copy.
  bool Acepta_Elemento(TElementoGPS* e, bool copia) override {
    return copia && e && e->Tipo == TIPO_ELEM_BALIZA;
  }
};

// A list that says yes to any drag and then refuses the element, with its
// reason when it has one.
class TRechaza : public TBalizas {
 public:
  using TBalizas::TBalizas;
  bool Acepta_Elemento(TElementoGPS* e, bool) override { return e != nullptr; }
  // Returning 0 refuses the element after the hover had been accepted. The reason is registered
  // before returning, so the caller can pick it up, and the element is neither kept nor deleted
  // here.
  int Anyade_Elemento(TElementoGPS*, int) override {
    if (!razon.empty()) Pon_Error_Anyade(razon.c_str());
    return 0;
  }
  // While this is empty no reason is registered, and the frame has to word the refusal itself.
  std::string razon;
};

// A list that lets its waypoints go and takes none back.
class TSinVuelta : public TBalizas {
 public:
  using TBalizas::TBalizas;
  // Lista can still fill the list because it goes through Inserta_Baliza. The refusal works when a
  // removed waypoint is handed back as a general element.
  int Anyade_Elemento(TElementoGPS*, int) override { return 0; }
};

// The viewer with the test's own containers after the document's.
class Visor_Arbol : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  // The document's own sets come first and the test containers after them, so the rows of the sets
  // do not shift when a test adds lists.
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override {
    TVisor_Senderix::Lista_Hijos(lista);
    for (TElementoGPS* e : extra) lista.Inserta(e);
  }
  // Must agree with Lista_Hijos. It looks at each extra container and at what lies inside it
  // before asking the document, so a waypoint in a test list counts as part of the document.
  bool Contiene_Elemento(const TElementoGPS* e) override {
    for (TElementoGPS* x : extra)
      if (x == e || x->Contiene_Elemento(e)) return true;
    return TVisor_Senderix::Contiene_Elemento(e);
  }
  // Plain pointers, not owned here. The fixture's propios owns the containers, and TearDown
  // empties this vector before they are destroyed.
  std::vector<TElementoGPS*> extra;
};

// An SRTM tile N41E002 rising to the east.
void Escribe_Hgt(const std::string& ruta) {
  // A three arc-second tile has 1201 samples a side, the border ones shared with the neighbouring
  // tiles.
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    // The height depends on the column alone: column 0 gives 0, column 600 gives 1250 and column
    // 1200 gives 2500. The largest product, 3,000,000, fits an int, and the result fits the signed
    // 16-bit sample.
    const int16_t h = int16_t(c * 2500 / (n - 1));
    // HGT samples are big-endian, so the high byte goes first: 1250 is 0x04E2 and is stored as 04
    // E2.
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  // The same row is written 1201 times, which makes the slope run purely west to east and the file
  // 2,884,802 bytes long, the exact size of such a tile.
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
}

// Counts direct children, not deeper ones. The children belong to e and have to outlive the local
// vector.
int Num_Hijos(TElementoGPS& e) {
  VectorP<TElementoGPS> l(10, 10, false);
  e.Lista_Hijos(l);
  return l.Num_Elems();
}

// Gives each test a viewer, scripted message boxes and a temporary folder. Members are destroyed
// in reverse order, so the containers in propios go first, while the viewer and its map still
// exist.
class Arbol : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  // The viewer is built on the address of dc, so dc has to be declared before it.
  Visor_Arbol visor{&dc};
  test::Guion_Instalado guion;
  test::Temp_Dir dir;
  std::vector<std::unique_ptr<TElementoGPS>> propios;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
  }
  void TearDown() override {
    // The containers die after TearDown but before the viewer does. Emptying the list here keeps
    // the viewer from holding pointers to destroyed elements.
    visor.extra.clear();
    visor_test::Entorno::TearDown();
  }
  // Copies under the bare file name, so "maps/native.png" lands directly in the temporary folder.
  // Files that belong together end up side by side, and copying the same one again overwrites it
  // instead of throwing.
  std::string Copia(const char* fixture) {
    const std::string d = dir.File(fs::path(fixture).filename().string());
    fs::copy_file(test::Fixture(fixture), d, fs::copy_options::overwrite_existing);
    return d;
  }
  // Maps, a relief, two tracks, the waypoints and a route of a GPX file.
  void Documento() {
    // Copied first so that the picture already lies beside the .map file when that is opened.
    Copia("maps/native.png");
    // A failed ASSERT leaves this helper only. The calling test goes on, with whatever was loaded
    // so far.
    ASSERT_NE(visor.Abre_Mapa(Copia("maps/ozi_native.map").c_str(), 2, false, nullptr), nullptr);
    Escribe_Hgt(dir.File("N41E002.hgt"));
    ASSERT_NE(visor.Carga_Relieve(dir.File("N41E002.hgt").c_str(), false), nullptr);
    ASSERT_NE(visor.Anyadir_Vuelo_GPS(Copia("trk_ridge.trk").c_str(), nullptr), nullptr);
    ASSERT_NE(visor.Anyadir_Vuelo_GPS(Copia("trk_uneven_break.trk").c_str(), nullptr), nullptr);
    ASSERT_TRUE(visor.Abre_Documento(Copia("gpx_desc_no_ele.gpx").c_str(), false));
  }
  // Fills l with one waypoint per name, all at the same point, hangs it under the viewer and hands
  // its ownership to propios. l must therefore come from new and must not be deleted by the test.
  // It returns the same pointer, which lets a caller cast it back to the derived list it created.
  TBalizas* Lista(TBalizas* l, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres) {
      auto* b = new TBaliza(l);
      b->Nombre_Baliza = n;
      b->Coord = mapa_test::En_Metros(0, 0);
      l->Inserta_Baliza(b, -1, false);
    }
    // Comes after the insertions so that the list starts out unmodified. A later modified mark
    // then stems from what the test did.
    l->Desmarca_Modificado();
    visor.extra.push_back(l);
    propios.emplace_back(l);
    return l;
  }
  // Reads what the tree shows, one level deep. A node whose children are not listed yet gives an
  // empty vector, unlike Nombres, which reads the list itself.
  static std::vector<std::string> Textos(TFrame_Arbol_Datos& f, const QModelIndex& padre) {
    std::vector<std::string> t;
    auto* m = f.TreeViewDatos->model();
    for (int i = 0; i < m->rowCount(padre); ++i) t.push_back(m->index(i, 0, padre).data().toString().toStdString());
    return t;
  }
  static std::vector<std::string> Nombres(TBalizas& l) {
    std::vector<std::string> t;
    for (int i = 0; i < l.Num_Balizas(); ++i) t.push_back(l.Baliza(i).Nombre_Baliza.Texto());
    return t;
  }
  static QModelIndex Raiz(TFrame_Arbol_Datos& f) { return f.TreeViewDatos->model()->index(0, 0); }
};

TEST_F(Arbol, TheDocumentAsATreeWithCaptionsIconsAndMarks) {
  Documento();
  TFrame_Arbol_Datos f;
  f.resize(300, 500);
  f.Inicializa(&visor);
  auto* m = f.TreeViewDatos->model();
  ASSERT_EQ(m->rowCount(), 1);
  const QModelIndex raiz = Raiz(f);
  EXPECT_EQ(raiz.data().toString().toStdString(), Idioma_DorodEDE.Texto(1));
  EXPECT_TRUE(f.TreeViewDatos->isExpanded(raiz));
  // The document's sets in the viewer's order, with their icons and check boxes.
  const struct {
    TElementoGPS* elem;
    // The map set is counted from the element. The other numbers follow from Documento: one
    // relief, two tracks, one waypoint list and one route.
    int hijos;
  } sets[] = {{&visor.Charts, Num_Hijos(visor.Charts)}, {&visor.Relieves, 1}, {&visor.Vuelos, 2},
              {&visor.Balizas, 1}, {&visor.Rutas, 1}};
  for (const auto& s : sets) {
    const QModelIndex i = f.Indice(s.elem);
    ASSERT_TRUE(i.isValid()) << int(s.elem->Tipo);
    EXPECT_EQ(i.parent(), raiz);
    EXPECT_EQ(i.data().toString().toStdString(), TFrame_Arbol_Datos::Caption(s.elem));
    int indice = -1;
    DString fichero;
    s.elem->Icono(indice, fichero);
    // The frame keeps the icon number under Qt::UserRole + 1, and it has to match what the element
    // itself reports.
    EXPECT_EQ(i.data(Qt::UserRole + 1).toInt(), indice);
    // Not listed before it is opened: only the expander shows.
    EXPECT_EQ(m->rowCount(i), 0) << int(s.elem->Tipo);
    EXPECT_TRUE(m->hasChildren(i));
    EXPECT_FALSE(s.elem->Tiene_Flag(FLAG_ELEM_EXPANDIDO));
    // Opening the node lists the children and sets the flag on the element within this call, so
    // both can be checked without running the event loop.
    f.TreeViewDatos->expand(i);
    EXPECT_EQ(m->rowCount(i), s.hijos) << int(s.elem->Tipo);
    EXPECT_TRUE(s.elem->Tiene_Flag(FLAG_ELEM_EXPANDIDO));
  }
  // The elements: names, their icons, check boxes where they can hide.
  const QModelIndex vuelos = f.Indice(&visor.Vuelos);
  for (int k = 0; k < 2; ++k) {
    // Track numbers start at Primer_Indice(), not necessarily at 0, while tree rows start at 0.
    // Row k therefore matches track Primer_Indice() + k.
    TVolGPS& t = visor.Vuelos.Track(visor.Vuelos.Primer_Indice() + k);
    const QModelIndex i = m->index(k, 0, vuelos);
    EXPECT_EQ(f.Elemento(i), &t);
    DString n;
    t.Nombre(n);
    EXPECT_EQ(i.data().toString().toStdString(), n.Texto());
    EXPECT_EQ(i.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_GE(i.data(Qt::UserRole + 1).toInt(), 0);
  }
  // The set was opened in the loop above, so its list has a row. That list is a level of its own
  // and needs opening before its waypoints appear.
  const QModelIndex lista = m->index(0, 0, f.Indice(&visor.Balizas));
  f.TreeViewDatos->expand(lista);
  EXPECT_EQ(Textos(f, lista), (std::vector<std::string>{"CIMA", "REFUGI"}));
  EXPECT_EQ(Textos(f, f.Indice(&visor.Rutas)), std::vector<std::string>{"Aneto"});
}

TEST_F(Arbol, TheModifiedMarkSkipsMobilesViewerAndSets) {
  // Of the 45 type numbers tried, seven give true: 12 and 24 to 29. The neighbours 11, 13, 23 and
  // 30 must give false.
  for (int tipo = 0; tipo < 45; ++tipo)
    EXPECT_EQ(TFrame_Arbol_Datos::Sin_Marca_Modificado(tipo), tipo == 12 || (tipo >= 24 && tipo <= 29)) << tipo;
  TBalizas* l = Lista(new TBalizas(nullptr), {"A"});
  l->Fichero.Asigna("/tmp/lista.wpt");
  // The caption is the file name without its folder, and it has no mark because Lista left the
  // list unmodified.
  EXPECT_EQ(TFrame_Arbol_Datos::Caption(l), "lista.wpt");
  l->Marca_Modificado();
  EXPECT_EQ(TFrame_Arbol_Datos::Caption(l), "lista.wpt *");
  // A set never carries it, however modified its content.
  visor.Vuelos.Marca_Modificado();
  EXPECT_EQ(TFrame_Arbol_Datos::Caption(&visor.Vuelos).find(" *"), std::string::npos);
}

TEST_F(Arbol, TooManyChildrenGiveNoneAndTheOpenStateSurvivesRebuilds) {
  TBalizas* grande = new TBalizas(nullptr);
  // One more than the limit. Together with justo, which holds exactly Max_Hijos, it pins the
  // boundary: the full number is still listed, and one above it gives no rows at all rather than a
  // shortened list.
  for (int i = 0; i < TFrame_Arbol_Datos::Max_Hijos + 1; ++i) {
    auto* b = new TBaliza(grande);
    b->Nombre_Baliza = ("W" + std::to_string(i)).c_str();
    grande->Inserta_Baliza(b, -1, false);
  }
  visor.extra.push_back(grande);
  propios.emplace_back(grande);
  TBalizas* justo = Lista(new TBalizas(nullptr), {});
  for (int i = 0; i < TFrame_Arbol_Datos::Max_Hijos; ++i) {
    auto* b = new TBaliza(justo);
    justo->Inserta_Baliza(b, -1, false);
  }
  TFrame_Arbol_Datos f;
  f.Inicializa(&visor);
  auto* m = f.TreeViewDatos->model();
  const QModelIndex ig = f.Indice(grande), ij = f.Indice(justo);
  ASSERT_TRUE(ig.isValid());
  f.TreeViewDatos->expand(ig);
  f.TreeViewDatos->expand(ij);
  EXPECT_EQ(m->rowCount(ig), 0);
  EXPECT_EQ(m->rowCount(ij), TFrame_Arbol_Datos::Max_Hijos);

  // Opened, rebuilt: open again; closed: the flag goes, and stays gone
  // when the node is reopened while its children are still listed.
  TBalizas* l = Lista(new TBalizas(nullptr), {"A", "B"});
  // The list was added after Inicializa, so it has no node until the tree is rebuilt.
  f.Reconstruye();
  QModelIndex il = f.Indice(l);
  f.TreeViewDatos->expand(il);
  EXPECT_TRUE(l->Tiene_Flag(FLAG_ELEM_EXPANDIDO));
  f.Reconstruye();
  // A rebuild makes earlier QModelIndex values worthless, so the index is looked up again from the
  // element.
  il = f.Indice(l);
  EXPECT_TRUE(f.TreeViewDatos->isExpanded(il));
  EXPECT_EQ(m->rowCount(il), 2);
  f.TreeViewDatos->collapse(il);
  EXPECT_FALSE(l->Tiene_Flag(FLAG_ELEM_EXPANDIDO));
  f.TreeViewDatos->expand(il);
  EXPECT_FALSE(l->Tiene_Flag(FLAG_ELEM_EXPANDIDO));
  // What gets reopened follows the flag in the element, not what was on screen: the node is open
  // at this moment and still comes back closed.
  f.Reconstruye();
  EXPECT_FALSE(f.TreeViewDatos->isExpanded(f.Indice(l)));
}

TEST_F(Arbol, RefreshesChangeOnlyWhatChanged) {
  TBalizas* l = Lista(new TBalizas(nullptr), {"A", "B", "C"});
  TFrame_Arbol_Datos f;
  f.Inicializa(&visor);
  auto* m = f.TreeViewDatos->model();
  f.TreeViewDatos->expand(f.Indice(l));
  TBaliza* b = &l->Elem(1);
  ASSERT_TRUE(f.Selecciona(b));
  // A model reset invalidates persistent indexes. If this one is still valid after a refresh, the
  // node itself was kept and not built anew.
  QPersistentModelIndex nodo_b = f.Indice(b);
  int reinicios = 0;
  QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++reinicios; });
  // A rename: that caption only, no rebuild.
  b->Nombre_Baliza = "B2";
  f.Actualiza(b);
  EXPECT_EQ(reinicios, 0);
  EXPECT_TRUE(nodo_b.isValid());
  EXPECT_EQ(nodo_b.data().toString().toStdString(), "B2");
  // A change of order alone: the nodes follow, no rebuild, the current one stays.
  ASSERT_TRUE(l->Mueve_Hijo(b, 1));
  // With nullptr the whole tree is compared with the elements. Here A, B2, C has become A, C, B2:
  // the same children in another order, which needs no reset.
  f.Actualiza(nullptr);
  EXPECT_EQ(reinicios, 0);
  EXPECT_EQ(Textos(f, f.Indice(l)), (std::vector<std::string>{"A", "C", "B2"}));
  EXPECT_EQ(f.Elemento(f.TreeViewDatos->currentIndex()), b);
  // An added waypoint: rebuilt, the viewer's current element selected again.
  visor.Pon_Activo(b);
  auto* d = new TBaliza(l);
  d->Nombre_Baliza = "D";
  l->Inserta_Baliza(d, -1, false);
  f.Actualiza(nullptr);
  // Exactly one reset in the whole test so far, caused by the new child.
  EXPECT_EQ(reinicios, 1);
  EXPECT_EQ(Textos(f, f.Indice(l)), (std::vector<std::string>{"A", "C", "B2", "D"}));
  // A reset drops the tree's current index, so the selection has to be restored from the viewer's
  // active element.
  EXPECT_EQ(f.Elemento(f.TreeViewDatos->currentIndex()), b);
  // A deleted one: its node goes at the next refresh, never read.
  const int antes = l->Num_Balizas();
  l->Quita_Elemento(d);
  // Quita_Elemento took d out of the list without freeing it, so the test does. Until the refresh
  // below the tree still has a node for it, which is why the refresh gets nullptr and not d.
  delete d;
  f.Actualiza(nullptr);
  EXPECT_EQ(l->Num_Balizas(), antes - 1);
  EXPECT_EQ(Textos(f, f.Indice(l)), (std::vector<std::string>{"A", "C", "B2"}));
}

TEST_F(Arbol, CheckBoxesShowAndHideAndCtrlKeepsOne) {
  Documento();
  TFrame_Arbol_Datos f;
  f.resize(300, 500);
  f.Inicializa(&visor);
  f.show();
  // Lets the shown tree lay itself out, so that visualRect gives real positions to click on.
  QApplication::processEvents();
  const QModelIndex vuelos = f.Indice(&visor.Vuelos);
  f.TreeViewDatos->expand(vuelos);
  auto* m = f.TreeViewDatos->model();
  TVolGPS& t0 = visor.Vuelos.Track(visor.Vuelos.Primer_Indice());
  TVolGPS& t1 = visor.Vuelos.Track(visor.Vuelos.Primer_Indice() + 1);
  auto casilla = [&](int fila, Qt::KeyboardModifiers mod) {
    const QRect r = f.TreeViewDatos->visualRect(m->index(fila, 0, vuelos));
    // Eight pixels in from the left edge of the row hits the check box. A click on the caption
    // would select the row instead of toggling it.
    const QPoint p(r.left() + 8, r.center().y());
    Click(f.TreeViewDatos->viewport(), p, mod);
  };
  // Cleared so that a true value further down can be put down to the click.
  dc.Redibujado_Total = false;
  casilla(0, Qt::NoModifier);
  EXPECT_FALSE(t0.Es_Visible());
  EXPECT_TRUE(t1.Es_Visible());
  EXPECT_EQ(m->index(0, 0, vuelos).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(dc.Redibujado_Total);
  // Ctrl with another shown: only the clicked one stays.
  casilla(0, Qt::ControlModifier);
  // The first click left t0 hidden and t1 shown. Ctrl turns that round: the clicked track is shown
  // and the other one hidden.
  EXPECT_TRUE(t0.Es_Visible());
  EXPECT_FALSE(t1.Es_Visible());
  // Ctrl with none other shown: all shown.
  casilla(0, Qt::ControlModifier);
  EXPECT_TRUE(t0.Es_Visible());
  EXPECT_TRUE(t1.Es_Visible());
  EXPECT_EQ(m->index(1, 0, vuelos).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // Without Ctrl, each one toggles alone.
  casilla(1, Qt::NoModifier);
  EXPECT_TRUE(t0.Es_Visible());
  EXPECT_FALSE(t1.Es_Visible());
}

TEST_F(Arbol, AltUpAndDownReorderAndARefusedMoveChangesNothing) {
  TBalizas* l = Lista(new TBalizas(nullptr), {"A", "B", "C"});
  TFrame_Arbol_Datos f;
  f.Inicializa(&visor);
  f.show();
  f.TreeViewDatos->expand(f.Indice(l));
  TBaliza* a = &l->Elem(0);
  ASSERT_TRUE(f.Selecciona(a));
  f.TreeViewDatos->setFocus();
  auto tecla = [&](Qt::Key k) { Tecla(f.TreeViewDatos, k, Qt::AltModifier); };
  tecla(Qt::Key_Down);
  EXPECT_EQ(Nombres(*l), (std::vector<std::string>{"B", "A", "C"}));
  // The moved waypoint must stay current, because the next key press acts on the current node.
  EXPECT_EQ(f.Elemento(f.TreeViewDatos->currentIndex()), a);
  tecla(Qt::Key_Down);
  EXPECT_EQ(Nombres(*l), (std::vector<std::string>{"B", "C", "A"}));
  // The last one cannot go further down.
  tecla(Qt::Key_Down);
  EXPECT_EQ(Nombres(*l), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(Textos(f, f.Indice(l)), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(f.Elemento(f.TreeViewDatos->currentIndex()), a);
  tecla(Qt::Key_Up);
  EXPECT_EQ(Nombres(*l), (std::vector<std::string>{"B", "A", "C"}));
}

// Runs a drag from mouse press to drop without the platform's drag loop. A test calls Prepara,
// adds its target lists, then Abre, and then Arrastra as often as needed. Lists must exist before
// Abre, which builds the tree and opens each of them.
class Arrastre : public Arbol {
 protected:
  TBalizas* origen = nullptr;
  // Being a member of the derived fixture, the frame is destroyed before the viewer and the
  // elements its nodes refer to.
  std::unique_ptr<TFrame_Arbol_Datos> f;
  bool iniciado = false;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  // Stays -1 until a drag has run, then holds 0 for a refused hover or the Qt drop action as a
  // number.
  int aceptado = -1;
  // The node to drop on. Arrastra sets it before the press, because the drag callback reads it
  // while the mouse move is being handled.
  QModelIndex destino;

  void Prepara() {
    origen = Lista(new TBalizas(nullptr), {"A", "B", "C"});
    origen->Fichero.Asigna(dir.File("origen.wpt").c_str());
  }
  void Abre() {
    f = std::make_unique<TFrame_Arbol_Datos>();
    f->resize(300, 600);
    f->Inicializa(&visor);
    f->show();
    QApplication::processEvents();
    for (TElementoGPS* e : visor.extra) f->TreeViewDatos->expand(f->Indice(e));
    // The platform's drag stands in for a synthesised hover and drop.
    f->Ejecuta_Arrastre = [this](QDrag* d) {
      iniciado = true;
      ASSERT_TRUE(d->mimeData()->hasFormat(Mime_Elemento_Senderix));
      const QPoint p = f->TreeViewDatos->visualRect(destino).center();
      const int modo = f->Arrastre_Sobre(p, mods, d->mimeData());
      // The two numberings cross: the frame's mode 2 is a copy, but Qt::CopyAction is 1 and
      // Qt::MoveAction is 2. Compare aceptado with the Qt names, not with the mode.
      aceptado = modo == 0 ? 0 : modo == 2 ? int(Qt::CopyAction) : int(Qt::MoveAction);
      // The drop is sent even when the hover was refused, so a test that gets 0 also shows that
      // Soltar leaves the elements alone.
      f->Soltar(p, mods);
    };
  }
  // Presses on the element's node and moves the mouse dx pixels.
  void Arrastra(TElementoGPS* e, TElementoGPS* sobre, int dx) {
    destino = f->Indice(sobre);
    ASSERT_TRUE(destino.isValid());
    QWidget* vp = f->TreeViewDatos->viewport();
    const QPoint p = f->TreeViewDatos->visualRect(f->Indice(e)).center();
    Raton(vp, QEvent::MouseButtonPress, p, mods);
    // The whole drag and drop happens inside this move event. By the time the release is sent, the
    // element may already be in another list and the tree rebuilt.
    Raton(vp, QEvent::MouseMove, p + QPoint(dx, 0), mods);
    Raton(vp, QEvent::MouseButtonRelease, p + QPoint(dx, 0), mods, Qt::NoButton);
  }
};

TEST_F(Arrastre, AWaypointMovesIntoAnotherListOnlyAfterThreePixelsAndUndoes) {
  Prepara();
  TBalizas* otra = Lista(new TBalizas(nullptr), {"X"});
  Abre();
  TBaliza* b = &origen->Elem(1);
  // An unchanged identity shows that the move carries the same object over and does not copy and
  // delete it.
  const uint64_t id = b->Id_Elemento();
  // One pixel short of the threshold: no drag starts, and the release must disarm the frame so
  // that the next press begins afresh.
  Arrastra(b, otra, TFrame_Arbol_Datos::Umbral_Arrastre - 1);
  EXPECT_FALSE(iniciado);
  EXPECT_FALSE(f->Arrastre_Armado());
  Arrastra(b, otra, TFrame_Arbol_Datos::Umbral_Arrastre);
  EXPECT_TRUE(iniciado);
  EXPECT_EQ(aceptado, int(Qt::MoveAction));
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Nombres(*otra), (std::vector<std::string>{"X", "B"}));
  EXPECT_EQ(b->Padre(), otra);
  EXPECT_EQ(b->Id_Elemento(), id);
  EXPECT_TRUE(otra->Esta_Modificado());
  EXPECT_EQ(f->Elemento(f->TreeViewDatos->currentIndex()), b);
  EXPECT_EQ(Textos(*f, f->Indice(otra)), (std::vector<std::string>{"X", "B"}));
  // One undo puts it back where it came from.
  EXPECT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(Nombres(*otra), std::vector<std::string>{"X"});
  EXPECT_EQ(origen->Num_Balizas(), 3);
  EXPECT_EQ(b->Padre(), origen);
}

TEST_F(Arrastre, CtrlCopiesAndACopyOnlyListTurnsAMoveIntoACopy) {
  Prepara();
  TBalizas* otra = Lista(new TBalizas(nullptr), {});
  TBalizas* copias = Lista(new TSoloCopias(nullptr), {});
  Abre();
  mods = Qt::ControlModifier;
  Arrastra(&origen->Elem(0), otra, 5);
  EXPECT_EQ(aceptado, int(Qt::CopyAction));
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Nombres(*otra), std::vector<std::string>{"A"});
  // Equal names are not enough; different addresses prove that the list received a separate
  // waypoint.
  EXPECT_NE(&otra->Baliza(0), &origen->Baliza(0));
  mods = Qt::NoModifier;
  iniciado = false;
  // No Ctrl is held, so the frame asks for a move first. TSoloCopias refuses that but takes a
  // copy, and C therefore stays in origen as well.
  Arrastra(&origen->Elem(2), copias, 5);
  EXPECT_TRUE(iniciado);
  EXPECT_EQ(aceptado, int(Qt::CopyAction));
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Nombres(*copias), std::vector<std::string>{"C"});
}

TEST_F(Arrastre, ARefusingListLeavesTheWaypointWhereItWas) {
  Prepara();
  TBalizas* rechaza = Lista(new TRechaza(nullptr), {});
  Abre();
  TBaliza* b = &origen->Elem(1);
  const int pasos = visor.Undo_Elementos.Num_Pasos();
  Arrastra(b, rechaza, 5);
  EXPECT_TRUE(iniciado);
  // The hover was accepted as a move, so the refusal comes at the drop itself. The frame then has
  // to put B back at position 1 as the same object.
  EXPECT_EQ(aceptado, int(Qt::MoveAction));
  // Nothing lost, nothing moved, nothing to undo.
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(&origen->Baliza(1), b);
  EXPECT_EQ(b->Padre(), origen);
  EXPECT_EQ(rechaza->Num_Balizas(), 0);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos);
  EXPECT_EQ(Textos(*f, f->Indice(origen)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Arrastre, ARefusedDropShowsTheTargetsReasonInABox) {
  // Without a reason of the target's the box names the element and the
  // target, in the chosen language.
  struct Caso {
    // An empty reason means the target registers none, and caja is then the frame's own sentence
    // in the language numbered by idioma.
    const char* razon;
    Qt::KeyboardModifiers mods;
    int idioma;
    const char* caja;
  };
  for (const Caso& c : {Caso{"Only tracks go here", Qt::NoModifier, 0, "Only tracks go here"},
                        Caso{"Full", Qt::ControlModifier, 0, "Full"},
                        Caso{"", Qt::NoModifier, 0, "B cannot be placed in cerrada.wpt."},
                        Caso{"", Qt::ControlModifier, 0, "B cannot be placed in cerrada.wpt."},
                        Caso{"", Qt::NoModifier, 1, "B no se puede colocar en cerrada.wpt."},
                        Caso{"", Qt::ControlModifier, 1, "B no se puede colocar en cerrada.wpt."}}) {
    SCOPED_TRACE(std::string(c.razon) + (c.mods ? " copy" : " move") + " language " + std::to_string(c.idioma));
    ASSERT_TRUE(Carga_Idioma(c.idioma));
    // Takes the lists of the previous round out of the tree. They stay alive in propios, since the
    // old frame still has nodes for them until Abre replaces it.
    visor.extra.clear();
    Prepara();
    auto* rechaza = static_cast<TRechaza*>(Lista(new TRechaza(nullptr), {}));
    rechaza->razon = c.razon;
    rechaza->Fichero.Asigna(dir.File("cerrada.wpt").c_str());
    Abre();
    // Boxes pile up in the script, so it is emptied for each round. The count below then catches a
    // missing box as well as a second one.
    guion.guion->Cajas.clear();
    mods = c.mods;
    TBaliza* b = &origen->Elem(1);
    iniciado = false;
    Arrastra(b, rechaza, 5);
    EXPECT_TRUE(iniciado);
    EXPECT_NE(aceptado, 0);
    ASSERT_EQ(guion.guion->Cajas.size(), 1u);
    EXPECT_EQ(guion.guion->Cajas[0].Texto, c.caja);
    EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
    EXPECT_EQ(guion.guion->Cajas[0].Flags & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
    EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(&origen->Baliza(1), b);
    EXPECT_EQ(rechaza->Num_Balizas(), 0);
    // No reason is left over for the next refusal to show.
    EXPECT_TRUE(Toma_Error_Anyade().Es_Vacia());
  }
  // The language outlasts the test, so the first one is loaded again for the tests that follow.
  ASSERT_TRUE(Carga_Idioma(0));
  mods = Qt::NoModifier;
}

TEST_F(Arrastre, AnElementItsOldPlaceWillNotTakeBackIsNeverLost) {
  // A photo folder takes no element, not even its own subfolder back: the
  // subfolder goes to the photo set above it, and the user is told.
  auto* fotos = new TCjtoFotos(nullptr);
  // Registered by hand because Lista handles waypoint lists. Just the root goes into propios; the
  // folders hang below it.
  visor.extra.push_back(fotos);
  propios.emplace_back(fotos);
  auto* viaje = new TFotos(fotos);
  viaje->Fichero.Asigna(dir.File("viaje").c_str());
  viaje->Anyade_Foto(new TFoto(viaje));
  fotos->Anyade_Carpeta(viaje);
  auto* dia = new TFotos(viaje);
  dia->Fichero.Asigna(dir.File("viaje/dia1").c_str());
  viaje->Subcarpetas.Inserta(dia);
  // A list that lets its waypoints go, under a container that is no list.
  auto* sin_vuelta = new TSinVuelta(nullptr);
  Lista(sin_vuelta, {"P", "Q"});
  auto* rechaza = static_cast<TRechaza*>(Lista(new TRechaza(nullptr), {}));
  rechaza->razon = "Not here";
  Abre();
  // Abre opens the containers in visor.extra and not what is inside them, so the folder is opened
  // here to give dia a row that can be pressed.
  f->TreeViewDatos->expand(f->Indice(viaje));
  ASSERT_TRUE(f->Indice(dia).isValid());

  Arrastra(dia, rechaza, 5);
  EXPECT_EQ(aceptado, int(Qt::MoveAction));
  // Three steps lead here: rechaza refuses dia, its old parent viaje will not have it back, and
  // the next container up, fotos, takes it.
  EXPECT_EQ(dia->Padre(), fotos);
  EXPECT_TRUE(fotos->Contiene_Elemento(dia));
  EXPECT_EQ(fotos->Num_Carpetas(), 2);
  EXPECT_EQ(dia->Fichero.Nombre(), "dia1");
  EXPECT_TRUE(f->Indice(dia).isValid());
  // One box for each event, in order: first the target's reason, then where the element ended up.
  ASSERT_EQ(guion.guion->Cajas.size(), 2u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "Not here");
  EXPECT_EQ(guion.guion->Cajas[1].Texto, "dia1 could not go back where it came from: it is now in Fotos.");

  // Nothing at all takes the waypoint: it stays alive, out of the document.
  guion.guion->Cajas.clear();
  iniciado = false;
  TBaliza* q = &sin_vuelta->Elem(1);
  // Each way back is closed in turn: rechaza refuses, sin_vuelta returns 0 for its own waypoint,
  // and the viewer above it is no list.
  Arrastra(q, rechaza, 5);
  EXPECT_TRUE(iniciado);
  EXPECT_EQ(Nombres(*sin_vuelta), std::vector<std::string>{"P"});
  EXPECT_EQ(q->Nombre_Baliza, "Q");
  // Without a parent and outside the document, yet its name can still be read, so the object was
  // not deleted.
  EXPECT_EQ(q->Padre(), nullptr);
  EXPECT_FALSE(visor.Contiene_Elemento(q));
  ASSERT_EQ(guion.guion->Cajas.size(), 2u);
  EXPECT_EQ(guion.guion->Cajas[1].Texto,
            "Q could not go back where it came from and nothing else takes it: it is kept apart, out of the "
            "document, and will not be saved.");
}

TEST_F(Arrastre, DraggingASiblingOntoAnotherReordersAndTheRootRefusesItsGrandchildren) {
  Prepara();
  Abre();
  TBaliza* a = &origen->Elem(0);
  // A dropped on its sibling C takes C's place and the others move up: A, B, C becomes B, C, A.
  Arrastra(a, &origen->Elem(2), 5);
  EXPECT_EQ(aceptado, int(Qt::MoveAction));
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(f->Elemento(f->TreeViewDatos->currentIndex()), a);
  // A waypoint onto the document itself (its grandparent): refused.
  iniciado = false;
  destino = Raiz(*f);
  Arrastra(a, &visor, 5);
  EXPECT_TRUE(iniciado);
  // Refused during the hover already, unlike TRechaza, which accepts the hover and refuses the
  // drop.
  EXPECT_EQ(aceptado, 0);
  EXPECT_EQ(Nombres(*origen), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(Arrastre, TheContextMenuHoldsTheElementsCommands) {
  Prepara();
  Abre();
  // Switched on here so that the result does not depend on the configuration's current value.
  config->Use_Context_Menus.Set_Valor(true);
  ASSERT_TRUE(f->Selecciona(origen));
  ASSERT_TRUE(f->Prepara_Menu());
  EXPECT_EQ(visor.Activo(), origen);
  std::vector<int> ids;
  // Entries without data are skipped, so ids holds the command numbers in menu order.
  for (QAction* a : f->PopupMenuNew->actions())
    if (!a->isSeparator() && a->data().isValid()) ids.push_back(a->data().toInt());
  TVectorComandas propias;
  origen->Crea_Menu_Contextual(propias, 0);
  ASSERT_GT(propias.Num_Elems(), 0);
  // The element's own commands lead the menu, so its first command must be the first number found.
  EXPECT_EQ(ids.front(), propias.Elem_Const(0).Id);
  int pulsado = 0;
  // Choosing an entry hands its number to this callback, so the test sees which command was
  // picked.
  f->OnComanda = [&](int id) { pulsado = id; };
  for (QAction* a : f->PopupMenuNew->actions())
    if (!a->isSeparator() && a->data().isValid()) {
      a->trigger();
      break;
    }
  EXPECT_EQ(pulsado, ids.front());
}

}  // namespace
