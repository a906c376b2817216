// Undo of edits: the polyline history (undo, redo, groups, the step limit,
// another set) and the element history (waypoints, fields, raster steps,
// removed elements, the re-entry guard). Run under the address sanitizer:
// several of these cases used to free an element twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_polilineas.h"
#include "Deshacer.h"
#include "Fichero_qor_datos.h"
#include "Cjtos_elementos.h"
#include "Polilineas.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

TPolilineaCoords* Nueva(TCjtoPolilineasCoords& s, const char* nombre, std::initializer_list<std::pair<double, double>> pts) {
  auto* p = new TPolilineaCoords(&s);
  for (auto& q : pts) p->Anyade_Punto(TPuntoCoord(q.first, q.second, 10));
  p->Fichero = nombre;
  p->Tipo_Polilinea = POLIL_PK;
  p->Calcula_Limites();
  s.Anyade_Polilinea(p);
  return p;
}

// The polyline's whole stored record: two polylines with the same bytes are the same.
std::string Registro(const TPolilineaCoords& p) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  EXPECT_TRUE(p.Graba_Cuerpo(f, 1, TCjtoPolilineasCoords::Version_Stream));
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

std::vector<std::string> Nombres(TCjtoPolilineasCoords& s) {
  std::vector<std::string> v;
  for (int i = 0; i < s.Num_Polilineas(); ++i) v.emplace_back(s.Polilinea(i).Fichero.Texto());
  return v;
}

TEST(UndoLineas, UndoThenRedoRestoresThePolylineExactly) {
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = Nueva(s, "ridge", {{1, 1}, {1.01, 1}, {1.02, 1.01}});
  const std::string antes = Registro(*p);
  TUndoEditLineas h;
  h.Anota_Paso(&s, p, false, false, false);
  // A change of everything a record holds: vertices, kind, name, own style, font.
  p->Punto(1).Longitud = 1.5;
  p->Anyade_Punto(TPuntoCoord(2, 2, 50));
  p->Tipo_Polilinea = POLIL_AREA;
  p->Fichero = "changed";
  p->Crea_Atributos();
  p->Atributos->Color_Linea = 0x00FF00;
  p->Fuente = std::make_unique<TAttrFont>();
  p->Fuente->Nombre = "Arial";
  p->Con_Flecha = 1;
  const std::string despues = Registro(*p);
  ASSERT_NE(antes, despues);

  h.Deshace(&s);
  ASSERT_EQ(s.Num_Polilineas(), 1);
  EXPECT_EQ(&s.Polilinea(0), p);  // the same polyline, its content restored
  EXPECT_EQ(Registro(*p), antes);
  EXPECT_EQ(p->Atributos, nullptr);
  EXPECT_EQ(p->Fuente, nullptr);
  EXPECT_EQ(h.Num_Pasos(), 0);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 1);
  h.Rehace(&s);
  EXPECT_EQ(Registro(*p), despues);
  h.Deshace(&s);
  EXPECT_EQ(Registro(*p), antes);
  EXPECT_TRUE(s.Esta_Modificado());
}

TEST(UndoLineas, TwentyOneChangesKeepTheLastTwenty) {
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = Nueva(s, "v0", {{1, 1}, {2, 2}});
  TUndoEditLineas h;
  for (int i = 1; i <= 21; ++i) {
    h.Anota_Paso(&s, p, false, false, false);
    p->Fichero = ("v" + std::to_string(i)).c_str();
  }
  EXPECT_EQ(h.Num_Pasos(), TUndoEditLineas::Max_Pasos);
  for (int i = 0; i < 25; ++i) h.Deshace(&s);  // more undos than steps change nothing more
  EXPECT_STREQ(p->Fichero.Texto(), "v1");
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 20);
  // Recording a step empties the redo steps.
  h.Anota_Paso(&s, p, false, false, false);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
}

TEST(UndoLineas, DeletedPolylineComesBackOnceThroughUndoRedoUndo) {
  TCjtoPolilineasCoords s(nullptr);
  Nueva(s, "a", {{1, 1}, {2, 2}});
  TPolilineaCoords* b = Nueva(s, "b", {{3, 3}, {4, 4}});
  const std::string registro_b = Registro(*b);
  TUndoEditLineas h;
  h.Anota_Paso(&s, b, true, false, false);
  s.Borra_Polilinea(1);
  h.Deshace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Registro(s.Polilinea(1)), registro_b);
  EXPECT_EQ(s.Polilinea(1).Padre(), &s);
  h.Rehace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a"}));
  h.Deshace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Registro(s.Polilinea(1)), registro_b);
}

TEST(UndoLineas, CreatedPolylineGoesOnUndoAndReturnsOnRedo) {
  TCjtoPolilineasCoords s(nullptr);
  Nueva(s, "a", {{1, 1}, {2, 2}});
  TUndoEditLineas h;
  TPolilineaCoords* c = Nueva(s, "new", {{5, 5}});
  h.Anota_Paso(&s, c, false, true, false);
  c->Anyade_Punto(TPuntoCoord(6, 6));  // drawn further after the step
  const std::string registro_c = Registro(*c);
  h.Deshace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a"}));
  h.Rehace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a", "new"}));
  EXPECT_EQ(Registro(s.Polilinea(1)), registro_c);
}

TEST(UndoLineas, GroupedStepsGoTogetherInReverseAndForwardOrder) {
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* a = Nueva(s, "a", {{1, 1}, {2, 2}});
  TPolilineaCoords* b = Nueva(s, "b", {{3, 3}, {4, 4}});
  TUndoEditLineas h;
  h.Anota_Paso(&s, a, false, false, false);
  a->Fichero = "a1";
  // A join: b changes and a is deleted, one user action.
  h.Anota_Paso(&s, b, false, false, false);
  b->Fichero = "ab";
  h.Anota_Paso(&s, a, true, false, true);
  s.Borra_Polilinea(0);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"ab"}));

  h.Deshace(&s);  // both of the join
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"b", "a1"}));
  EXPECT_EQ(h.Num_Pasos(), 1);
  h.Rehace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"ab"}));
  h.Deshace(&s);
  h.Deshace(&s);  // the lone first step
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"b", "a"}));
  h.Rehace(&s);  // only the lone step: the group is not grouped with it
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"b", "a1"}));
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 2);
}

TEST(UndoLineas, AnotherSetEmptiesBothListsAndUndoesNothing) {
  TCjtoPolilineasCoords s1(nullptr), s2(nullptr);
  TPolilineaCoords* p = Nueva(s1, "one", {{1, 1}, {2, 2}});
  Nueva(s2, "two", {{1, 1}, {2, 2}});
  TUndoEditLineas h;
  h.Deshace(&s1);  // empty history: nothing happens
  EXPECT_EQ(Nombres(s1), (std::vector<std::string>{"one"}));

  TPolilineaCoords* c = Nueva(s1, "created", {{7, 7}});
  h.Anota_Paso(&s1, c, false, true, false);
  h.Anota_Paso(&s1, p, false, false, false);
  p->Fichero = "one changed";
  h.Deshace(&s1);
  ASSERT_EQ(h.Num_Pasos_Rehacer(), 1);
  EXPECT_EQ(h.Num_Pasos(), 1);

  h.Deshace(&s2);
  EXPECT_EQ(h.Num_Pasos(), 0);
  EXPECT_EQ(Nombres(s2), (std::vector<std::string>{"two"}));
  // A redo step of the first set must not be applied to the second.
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
  h.Rehace(&s2);
  EXPECT_EQ(Nombres(s2), (std::vector<std::string>{"two"}));
  EXPECT_EQ(Nombres(s1), (std::vector<std::string>{"one", "created"}));
}

// A step with an action of its own (a track's cut): the action runs with the
// undo, and the step cannot be redone, so nothing recorded after it is.
TEST(UndoLineas, AStepWithAnActionIsUndoneOnceAndEmptiesTheRedoSteps) {
  struct Accion : TAccionUndoLineas {
    int* veces;
    explicit Accion(int* v) : veces(v) {}
    void Deshace() override { ++*veces; }
  };
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = Nueva(s, "a", {{1, 1}, {2, 2}, {3, 3}});
  TUndoEditLineas h;
  int veces = 0;
  EXPECT_FALSE(h.Pon_Accion(std::make_unique<Accion>(&veces)));  // no step
  h.Anota_Paso(&s, p, false, false, false);
  p->Fichero = "b";
  h.Anota_Paso(&s, p, false, false, false);
  ASSERT_TRUE(h.Pon_Accion(std::make_unique<Accion>(&veces)));
  p->Fichero = "c";
  h.Deshace(&s);
  EXPECT_STREQ(p->Fichero.Texto(), "b");
  EXPECT_EQ(veces, 1);
  EXPECT_EQ(h.Num_Pasos(), 1);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
  h.Deshace(&s);
  EXPECT_STREQ(p->Fichero.Texto(), "a");
  EXPECT_EQ(veces, 1);
  h.Rehace(&s);
  EXPECT_STREQ(p->Fichero.Texto(), "b");
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
  // A step dropped unapplied changes nothing.
  h.Anota_Paso(&s, p, false, false, false);
  h.Descarta_Ultimo();
  EXPECT_EQ(h.Num_Pasos(), 1);
  EXPECT_STREQ(p->Fichero.Texto(), "b");
}

// A step that is only an action (a change beyond the set's polylines, as a
// track's cut) goes back and forth by its action among the other steps; an
// action that cannot be redone takes the later redo steps with it.
TEST(UndoLineas, AnActionStepIsUndoneAndRedoneByItsAction) {
  struct Accion : TAccionUndoLineas {
    std::vector<std::string>* hechos;
    bool* puede;
    Accion(std::vector<std::string>* h, bool* p) : hechos(h), puede(p) {}
    void Deshace() override { hechos->push_back("undo"); }
    bool Rehace() override {
      hechos->push_back("redo");
      return *puede;
    }
  };
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = Nueva(s, "a", {{1, 1}, {2, 2}, {3, 3}});
  TUndoEditLineas h;
  std::vector<std::string> hechos;
  bool puede = true;
  h.Anota_Paso(&s, p, false, false, false);
  p->Fichero = "b";
  h.Anota_Accion(&s, std::make_unique<Accion>(&hechos, &puede));
  h.Anota_Paso(&s, p, false, false, false);
  p->Fichero = "c";
  ASSERT_EQ(h.Num_Pasos(), 3);

  h.Deshace(&s);
  h.Deshace(&s);
  EXPECT_STREQ(p->Fichero.Texto(), "b");
  EXPECT_EQ(hechos, (std::vector<std::string>{"undo"}));
  EXPECT_EQ(h.Num_Pasos(), 1);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 2);
  h.Rehace(&s);
  EXPECT_EQ(hechos, (std::vector<std::string>{"undo", "redo"}));
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 1);
  h.Rehace(&s);
  EXPECT_STREQ(p->Fichero.Texto(), "c");
  EXPECT_EQ(h.Num_Pasos(), 3);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);

  // Undone again, it cannot be redone any more: nothing after it is.
  h.Deshace(&s);
  h.Deshace(&s);
  puede = false;
  h.Rehace(&s);
  EXPECT_EQ(hechos, (std::vector<std::string>{"undo", "redo", "undo", "redo"}));
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
  EXPECT_EQ(h.Num_Pasos(), 1);
  EXPECT_STREQ(p->Fichero.Texto(), "b");
  // A new action step empties the redo steps as any step does.
  h.Deshace(&s);
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 1);
  h.Anota_Accion(&s, std::make_unique<Accion>(&hechos, &puede));
  EXPECT_EQ(h.Num_Pasos_Rehacer(), 0);
  // Forgotten steps undo nothing.
  h.Vacia();
  h.Deshace(&s);
  EXPECT_EQ(hechos.size(), 4u);
  EXPECT_STREQ(p->Fichero.Texto(), "a");
}

// ---------------------------------------------------------------- elements

// A document holding top-level elements; what they hold counts as held.
// It looks for the element by address from the top, as the viewer's tree
// does: the element asked about may already be freed.
struct Documento : TDocumentoUndo {
  std::set<TElementoGPS*> elementos;
  int refrescos = 0;
  std::vector<std::string> quitados;
  static bool Dentro(TElementoGPS* t, const TElementoGPS* e) {
    if (t == e || t->Contiene_Elemento(e)) return true;
    VectorP<TElementoGPS> hijos(4, 4, false);
    t->Lista_Hijos(hijos);
    for (int i = 0; i < hijos.Num_Elems(); ++i)
      if (hijos.Existe(i) && Dentro(&hijos.Elem(i), e)) return true;
    return false;
  }
  bool Contiene(const TElementoGPS* e) override {
    for (TElementoGPS* t : elementos)
      if (Dentro(t, e)) return true;
    return false;
  }
  void Quita_Elemento(TElementoGPS* e) override {
    DString n;
    e->Nombre(n);
    quitados.emplace_back(n.Texto());
    if (e->Padre() && e->Padre()->Quita_Elemento(e)) delete e;
  }
  void Refresca() override { ++refrescos; }
};

struct Lista {
  Documento doc;
  TBalizas lista{nullptr};
  Lista() { doc.elementos.insert(&lista); }
  TBaliza* Anyade(const char* nombre) {
    auto* b = new TBaliza(&lista);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(-3.5, 40.2, 650);
    lista.Inserta_Baliza(b, -1, false);
    return b;
  }
  std::vector<std::string> Nombres() {
    std::vector<std::string> v;
    for (int i = 0; i < lista.Num_Balizas(); ++i) v.emplace_back(lista.Elem(i).Nombre_Baliza.Texto());
    return v;
  }
};

TEST(UndoElementos, DeletedWaypointReturnsToItsListAndBelongsToIt) {
  Lista l;
  l.Anyade("A");
  TBaliza* b = l.Anyade("B");
  TUndoEditElementoGPS h(&l.doc);
  ASSERT_TRUE(h.Anota_Edicion(b, UNDO_BORRADO));
  l.lista.Borra_Elem(1);
  EXPECT_TRUE(h.Deshace());
  EXPECT_EQ(l.Nombres(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(l.lista.Elem(1).Padre(), &l.lista);
  EXPECT_DOUBLE_EQ(l.lista.Elem(1).Coord.Latitud, 40.2);
  EXPECT_EQ(h.Num_Pasos(), 0);
  EXPECT_EQ(l.doc.refrescos, 1);
  // The list and the history both end here: the waypoint is freed once.
}

TEST(UndoElementos, AddedWaypointIsRemovedThroughTheDocument) {
  Lista l;
  l.Anyade("A");
  TUndoEditElementoGPS h(&l.doc);
  TBaliza* b = l.Anyade("new");
  ASSERT_TRUE(h.Anota_Edicion(b, UNDO_ANYADIDO));
  EXPECT_TRUE(h.Deshace());
  EXPECT_EQ(l.Nombres(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(l.doc.quitados, (std::vector<std::string>{"new"}));
  EXPECT_EQ(h.Num_Pasos(), 0);
}

TEST(UndoElementos, ChangedWaypointAndChangedFieldAreRestored) {
  Lista l;
  TBaliza* b = l.Anyade("A");
  TUndoEditElementoGPS h(&l.doc);
  ASSERT_TRUE(h.Anota_Edicion(b, UNDO_CAMBIADO));
  b->Coord = TPuntoCoord(1, 2, 3);
  b->Nombre_Baliza = "moved";
  ASSERT_TRUE(h.Anota_Cambio_Campo(b, 701));
  b->Nombre_Baliza = "renamed";
  EXPECT_EQ(h.Num_Pasos(), 2);
  EXPECT_TRUE(h.Deshace());
  EXPECT_STREQ(b->Nombre_Baliza.Texto(), "moved");
  EXPECT_TRUE(h.Deshace());
  EXPECT_STREQ(b->Nombre_Baliza.Texto(), "A");
  EXPECT_DOUBLE_EQ(b->Coord.Longitud, -3.5);
  EXPECT_EQ(b->Padre(), &l.lista);
  EXPECT_FALSE(h.Deshace());  // empty
}

TEST(UndoElementos, ElementsOutsideTheDocumentOrOfOtherKindsAreNotUndone) {
  Lista l;
  TBaliza* b = l.Anyade("A");
  TUndoEditElementoGPS h(&l.doc);
  // Only waypoints, track points and routes that have a parent are recorded.
  TBaliza suelta(nullptr);
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = Nueva(s, "p", {{1, 1}});
  EXPECT_FALSE(h.Anota_Edicion(&suelta, UNDO_CAMBIADO));
  EXPECT_FALSE(h.Anota_Edicion(p, UNDO_CAMBIADO));
  EXPECT_EQ(h.Num_Pasos(), 0);

  ASSERT_TRUE(h.Anota_Edicion(b, UNDO_CAMBIADO));
  ASSERT_TRUE(h.Anota_Edicion(b, UNDO_ANYADIDO));
  l.doc.elementos.clear();  // the list left the document meanwhile
  EXPECT_FALSE(h.Deshace());
  EXPECT_EQ(h.Num_Pasos(), 1);  // the step went all the same
  EXPECT_FALSE(h.Deshace());
  EXPECT_EQ(h.Num_Pasos(), 0);
  EXPECT_EQ(l.doc.quitados.size(), 0u);
  EXPECT_EQ(l.doc.refrescos, 0);
}

// An undo after a save leaves the list to be saved again, whatever the step:
// the file still holds what the undo took back.
TEST(UndoElementos, EveryUndoMarksTheListModified) {
  enum Paso { Anyadido, Borrado, Cambiado, Campo };
  for (Paso paso : {Anyadido, Borrado, Cambiado, Campo}) {
    SCOPED_TRACE(int(paso));
    Lista l;
    TBaliza* a = l.Anyade("A");
    TUndoEditElementoGPS h(&l.doc);
    switch (paso) {
      case Anyadido: ASSERT_TRUE(h.Anota_Edicion(l.Anyade("new"), UNDO_ANYADIDO)); break;
      case Borrado:
        ASSERT_TRUE(h.Anota_Edicion(a, UNDO_BORRADO));
        l.lista.Borra_Elem(0);
        break;
      case Cambiado:
        ASSERT_TRUE(h.Anota_Edicion(a, UNDO_CAMBIADO));
        a->Coord = TPuntoCoord(1, 2, 3);
        break;
      case Campo:
        ASSERT_TRUE(h.Anota_Cambio_Campo(a, 701));
        a->Nombre_Baliza = "renamed";
        break;
    }
    // Saved: nothing is marked any more.
    l.lista.Desmarca_Modificado();
    for (int i = 0; i < l.lista.Num_Balizas(); ++i) l.lista.Elem(i).Desmarca_Modificado();
    ASSERT_FALSE(l.lista.Esta_Modificado());
    EXPECT_TRUE(h.Deshace());
    EXPECT_TRUE(l.lista.Esta_Modificado());
  }
}

// A list whose last waypoint an undo takes away is empty, but its file still
// holds the waypoint: it must be saved. A list that never had a file asks
// nothing.
TEST(UndoElementos, AnUndoThatEmptiesASavedListLeavesItToBeSaved) {
  for (bool guardada : {true, false}) {
    SCOPED_TRACE(guardada);
    Lista l;
    ASSERT_TRUE(l.lista.Es_Nuevo());
    TUndoEditElementoGPS h(&l.doc);
    ASSERT_TRUE(h.Anota_Edicion(l.Anyade("only"), UNDO_ANYADIDO));
    if (guardada) {
      l.lista.Desmarca_Modificado();  // what a save does
      ASSERT_FALSE(l.lista.Esta_Modificado());
    }
    EXPECT_TRUE(h.Deshace());
    EXPECT_EQ(l.lista.Num_Balizas(), 0);
    EXPECT_EQ(l.lista.Esta_Modificado(), guardada);
  }
}

// A raster step that reports when it is undone or freed.
struct PasoRaster : TUndoVirtual {
  int n;
  std::vector<int>* deshechos;
  std::vector<int>* liberados;
  PasoRaster(int n, std::vector<int>* d, std::vector<int>* l) : n(n), deshechos(d), liberados(l) {}
  ~PasoRaster() override { liberados->push_back(n); }
  bool Deshace() override {
    deshechos->push_back(n);
    return true;
  }
};

TEST(UndoElementos, RasterStepsKeepTheLastTwentyStepsOthersAreKept) {
  Lista l;
  TBaliza* b = l.Anyade("A");
  std::vector<int> deshechos, liberados;
  {
    TUndoEditElementoGPS h(&l.doc);
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(h.Anota_Edicion(b, UNDO_CAMBIADO));
    EXPECT_EQ(h.Num_Pasos(), 21);  // element steps are not trimmed
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(h.Anota_Edicion_Raster(new PasoRaster(i, &deshechos, &liberados)));
    EXPECT_EQ(h.Num_Pasos(), 20);  // raster steps trim the list, whatever the oldest are
    EXPECT_EQ(liberados, (std::vector<int>{1}));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(h.Deshace());
    EXPECT_FALSE(h.Deshace());
  }
  std::vector<int> esperados;
  for (int i = 21; i >= 2; --i) esperados.push_back(i);
  EXPECT_EQ(deshechos, esperados);  // the first raster step can no longer be undone
  EXPECT_EQ(liberados.size(), 21u);
}

// A waypoint whose field changes are recorded by the history itself, as the
// viewer's edit paths do.
struct BalizaAnotada : TBaliza {
  TUndoEditElementoGPS* h = nullptr;
  using TBaliza::TBaliza;
  bool Asigna_Val_Campo(int id, const TValCampo& v) override {
    if (h) h->Anota_Cambio_Campo(this, id);
    return TBaliza::Asigna_Val_Campo(id, v);
  }
};

TEST(UndoElementos, EditsMadeByAnUndoAreNotRecorded) {
  Lista l;
  auto* b = new BalizaAnotada(&l.lista);
  b->Nombre_Baliza = "A";
  l.lista.Inserta_Baliza(b, -1, false);
  TUndoEditElementoGPS h(&l.doc);
  b->h = &h;
  ASSERT_TRUE(h.Anota_Cambio_Campo(b, 701));
  b->Nombre_Baliza = "B";
  EXPECT_TRUE(h.Deshace());
  EXPECT_STREQ(b->Nombre_Baliza.Texto(), "A");
  EXPECT_EQ(h.Num_Pasos(), 0);

  // Guards nest: an inner guard ending leaves the outer one in force.
  {
    TNoReentrar exterior;
    {
      TNoReentrar interior;
    }
    EXPECT_TRUE(TNoReentrar::Activo());
    EXPECT_FALSE(h.Anota_Cambio_Campo(b, 701));
    EXPECT_FALSE(h.Anota_Edicion(b, UNDO_CAMBIADO));
  }
  EXPECT_FALSE(TNoReentrar::Activo());
  EXPECT_TRUE(h.Anota_Cambio_Campo(b, 701));
}

// Every kind of step about an element that is then really deleted (freed,
// not only taken out of the document): the undo must find it gone without
// reading it. Under the address sanitizer a read of the freed element fails.
TEST(UndoElementos, StepsAboutADeletedElementUndoNothingAndReadNothing) {
  enum Clase { BALIZA, PUNTO, RUTA, CAMPO_BALIZA, ANYADIDA };
  struct Caso {
    const char* nombre;
    Clase clase;
  };
  const Caso casos[] = {{"waypoint changed", BALIZA},
                        {"track point changed", PUNTO},
                        {"route changed", RUTA},
                        {"waypoint field", CAMPO_BALIZA},
                        {"waypoint added", ANYADIDA}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Documento doc;
    TBalizas lista(nullptr);
    TVolGPS track(nullptr);
    TVecRutas rutas;
    doc.elementos = {&lista, &track, &rutas};
    std::vector<int> deshechos, liberados;
    TUndoEditElementoGPS h(&doc);
    // A raster step before it: it must still be undone after the dead step.
    ASSERT_TRUE(h.Anota_Edicion_Raster(new PasoRaster(1, &deshechos, &liberados)));
    for (int i = 0; i < 2; ++i) {
      auto* b = new TBaliza(&lista);
      b->Nombre_Baliza = i ? "B" : "A";
      lista.Inserta_Baliza(b, -1, false);
      auto* p = new TPuntVol(nullptr);
      p->Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 100);
      track.Inserta_Punto(p, -1, false);
    }
    auto* r = new TRuta(&rutas);
    r->Anyade_Baliza(TPuntoCoord(2, 41, 0), "R1");
    rutas.Anyade_Ruta(r, -1);
    switch (c.clase) {
      case BALIZA: ASSERT_TRUE(h.Anota_Edicion(&lista.Elem(1), UNDO_CAMBIADO)); break;
      case PUNTO: ASSERT_TRUE(h.Anota_Edicion(&track.Punto(1), UNDO_CAMBIADO)); break;
      case RUTA: ASSERT_TRUE(h.Anota_Edicion(r, UNDO_CAMBIADO)); break;
      case CAMPO_BALIZA: ASSERT_TRUE(h.Anota_Cambio_Campo(&lista.Elem(1), 701)); break;
      case ANYADIDA: ASSERT_TRUE(h.Anota_Edicion(&lista.Elem(1), UNDO_ANYADIDO)); break;
    }
    switch (c.clase) {
      case PUNTO: track.Borra_Punto(1, false); break;
      case RUTA: rutas.Rutas.Borra_Elem(rutas.Primer_Indice()); break;
      default: lista.Borra_Elem(1); break;
    }
    EXPECT_FALSE(h.Deshace());
    EXPECT_EQ(doc.quitados.size(), 0u);
    EXPECT_EQ(doc.refrescos, 0);
    EXPECT_EQ(lista.Num_Balizas(), c.clase == PUNTO || c.clase == RUTA ? 2 : 1);
    EXPECT_EQ(track.Num_Puntos(), c.clase == PUNTO ? 1 : 2);
    EXPECT_TRUE(h.Deshace());
    EXPECT_EQ(deshechos, (std::vector<int>{1}));
    EXPECT_EQ(h.Num_Pasos(), 0);
  }
}

// The polyline history's redo after the polyline it is about was deleted
// for real: nothing is redone and the set keeps what it has.
TEST(UndoLineas, RedoOfAPolylineDeletedMeanwhileDoesNothing) {
  TCjtoPolilineasCoords s(nullptr);
  Nueva(s, "a", {{1, 1}, {2, 2}});
  TPolilineaCoords* b = Nueva(s, "b", {{3, 3}, {4, 4}});
  TUndoEditLineas h;
  h.Anota_Paso(&s, b, false, false, false);
  b->Fichero = "b1";
  h.Deshace(&s);
  ASSERT_EQ(h.Num_Pasos_Rehacer(), 1);
  s.Borra_Polilinea(1);  // freed
  h.Rehace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a"}));
  EXPECT_EQ(h.Num_Pasos(), 1);
  h.Deshace(&s);
  EXPECT_EQ(Nombres(s), (std::vector<std::string>{"a"}));
}

}  // namespace
