/*
 * Checks the container family: owning and non-owning pointer vectors, copying vectors, ordered
 * ones, VectorQ with its contiguous and pointer storage, and the fixed-size VectorF. Contado
 * counts live instances, and the fixtures reset that shared count before a test and demand zero
 * after it, so leaks and double deletes show up. Codigo turns a container exception into its
 * number, and Valores turns contents into a plain list with -1 for empty slots. A table drives the
 * error codes, and a parameter runs the same VectorQ edits in both storage modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Vectorq.h"

namespace {

// An element that counts its live instances, so ownership mistakes show as a count that
// does not return to zero (and as leaks or double frees under the sanitizers).
struct Contado {
  static int vivos;
  int v;
  std::string texto;  // a member with its own allocation
  // The default argument also makes this the default constructor, needed where a container creates
  // elements itself, as Nuevo_Elem does.
  Contado(int x = 0) : v(x), texto(std::to_string(x)) { ++vivos; }
  // Declaring the copy constructor suppresses the implicit move, so moving a Contado also copies
  // it and is counted.
  Contado(const Contado& o) : v(o.v), texto(o.texto) { ++vivos; }
  // Assignment replaces a value without starting or ending a life, so the count must not change
  // here.
  Contado& operator=(const Contado& o) = default;
  ~Contado() { --vivos; }
  // Order and equality look at v alone. Two elements with equal v and different texto can
  // therefore be told apart when a test checks where an equal one was put.
  bool operator<(const Contado& o) const { return v < o.v; }
  bool operator==(const Contado& o) const { return v == o.v; }
};
int Contado::vivos = 0;

// A record the size of a position (float, float, double, double).
struct Punto24 {
  float alt = 0, valor = 0;
  // The unusual default of 200.0 lets a test see that a new record was properly constructed and
  // not merely zeroed.
  double lon = 200.0, lat = 0;
};
// 4 + 4 + 8 + 8 with no padding; the byte sums in the Reserva test depend on it.
static_assert(sizeof(Punto24) == 24);

class Contenedores : public ::testing::Test {
 protected:
  void SetUp() override { Contado::vivos = 0; }
  // Runs after the locals of the test body are gone, so what is still counted was never deleted. A
  // negative count means too many deletions.
  void TearDown() override { EXPECT_EQ(Contado::vivos, 0) << "elements leaked or freed twice"; }
};

// Code of the container error an action throws; 0 when it throws none.
int Codigo(const std::function<void()>& accion) {
  // Only the container exception is caught; another type escapes and fails the test instead of
  // passing for a code.
  try {
    accion();
  } catch (const TXErrorVectoresDG& e) {
    return e.Codigo;
  }
  return 0;
}

// Existe is asked first because Elem throws on an empty slot. The -1 is unambiguous only while a
// test stores no element with that value.
template <class V>
std::vector<int> Valores(V& v) {
  std::vector<int> r;
  for (int i = 0; i < v.Num_Elems(); ++i) r.push_back(v.Existe(i) ? v.Elem(i).v : -1);
  return r;
}

// ---------------------------------------------------------------------------------------
// Every error code, raised by the case that names it.

struct CasoErrorVectorQ {
  // Becomes part of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* nombre;
  int codigo;
  std::function<void()> accion;
};

// Codes 1 and 2 come from VectorF (bad index, freed data), 6 from growth with step 0, 7 and 8 from
// Elem (outside, empty slot), 9 and 10 from Elem_Const for the same two cases, 15 from a null
// allocation or negative size, and 16 from inserting null. Each action builds its own container,
// so the order of the rows does not matter.
const CasoErrorVectorQ casos_error[] = {
    {"VectorF_fresh_index0", 1, [] { VectorF<int> f; f.Elem(0); }},
    {"VectorF_index_equal_size", 1, [] { VectorF<int> f; f.Dimensiona(3); f.Elem(3); }},
    {"VectorF_negative_index", 1, [] { VectorF<int> f; f.Dimensiona(3); f.Elem(-1); }},
    {"VectorF_data_freed", 2, [] { VectorF<int> f; f.Dimensiona(3); f.Libera(); f.Elem(0); }},
    {"VectorI_step0_third_append", 6,
     [] {
       // The vector is created as non-owning, so it never tries to delete these static variables.
       static int a, b, c;
       VectorI<int> v(2, 0, false);
       v.Inserta(&a);
       v.Inserta(&b);
       v.Inserta(&c);
     }},
    {"VectorI_Crece_step0", 6, [] { VectorI<int> v(0, 0, true); v.Crece(1); }},
    {"VectorI_Elem_past_end", 7, [] { Vector<int> v; v.Inserta(1); v.Elem(1); }},
    {"VectorI_Elem_negative", 7, [] { Vector<int> v; v.Inserta(1); v.Elem(-1); }},
    {"VectorI_Elem_empty_vector", 7, [] { VectorP<int> v(0, 10, true); v.Elem(0); }},
    {"VectorI_Elem_empty_slot", 8, [] { VectorI<int> v; v.Crece(2); v.Elem(1); }},
    {"VectorI_Elem_Const_past_end", 9, [] { Vector<int> v; v.Inserta(1); v.Elem_Const(1); }},
    {"VectorI_Elem_Const_empty_slot", 10, [] { VectorI<int> v; v.Crece(1); v.Elem_Const(0); }},
    {"VectorI_Intercambia_Elems_outside", 7, [] { Vector<int> v; v.Inserta(1); v.Intercambia_Elems(0, 1); }},
    {"VectorQ_pointer_Elem_past_end", 7, [] { VectorQ<int> q; q.Nuevo_Elem(); q.Elem(1); }},
    {"VectorQ_contiguous_Elem_past_end", 7,
     [] { VectorQ<int> q(0, 0, true); q.Reserva(4, true); q.Nuevo_Elem(); q.Elem(1); }},
    {"VectorQ_Elem_empty_slot", 8, [] { VectorQ<int> q; q.Inserta(new int(1), 2); q.Elem(1); }},
    {"VectorQ_Elem_Const_past_end", 9, [] { VectorQ<int> q(0, 0, true); q.Elem_Const(0); }},
    {"VectorQ_Elem_Const_empty_slot", 10, [] { VectorQ<int> q; q.Crece(1); q.Elem_Const(0); }},
    {"VectorQ_Intercambia_Elems_outside", 7, [] { VectorQ<int> q; q.Nuevo_Elem(); q.Intercambia_Elems(-1, 0); }},
    {"Comprueba_Memoria_null", 15, [] { Comprueba_Memoria(static_cast<int*>(nullptr)); }},
    {"VectorF_Dimensiona_negative", 15, [] { VectorF<int> f; f.Dimensiona(-1); }},
    {"VectorI_Inserta_null", 16, [] { VectorI<int> v; v.Inserta(nullptr); }},
    {"VectorP_Inserta_null_at_index", 16, [] { VectorP<int> v(4, 4, false); v.Inserta(nullptr, 0); }},
    {"Vector_Inserta_null", 16, [] { Vector<int> v; v.Inserta(static_cast<const int*>(nullptr)); }},
    {"VectorO_Inserta_null", 16, [] { VectorO<int> v; v.Inserta(static_cast<const int*>(nullptr)); }},
    {"VectorPO_Inserta_null", 16, [] { VectorPO<int> v(4, 4, false); v.Inserta(nullptr); }},
    {"VectorQ_Inserta_null", 16, [] { VectorQ<int> q; q.Inserta(nullptr); }},
    {"VectorQ_contiguous_Inserta_null", 16, [] { VectorQ<int> q(0, 0, true); q.Reserva(4, true); q.Inserta(nullptr); }},
};

class ErroresVector : public ::testing::TestWithParam<CasoErrorVectorQ> {};

TEST_P(ErroresVector, ThrowsItsCode) { EXPECT_EQ(Codigo(GetParam().accion), GetParam().codigo); }

// The generator takes the test names from nombre, so a failure names the case and not just its
// position.
INSTANTIATE_TEST_SUITE_P(Casos, ErroresVector, ::testing::ValuesIn(casos_error),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---------------------------------------------------------------------------------------
// VectorI: growth, sparse inserts, removal

TEST_F(Contenedores, GrowStepZeroAcceptsCapacityThenRefuses) {
  int a = 1, b = 2, c = 3;
  VectorI<int> v(2, 0, false);
  v.Inserta(&a);
  v.Inserta(&b);
  // Both places are taken and step 0 forbids growth; the refused insert must leave the count and
  // the stored pointers as they were.
  EXPECT_EQ(Codigo([&] { v.Inserta(&c); }), 6);
  EXPECT_EQ(v.Num_Elems(), 2);
  EXPECT_EQ(&v.Elem(1), &b);
}

TEST_F(Contenedores, GrowthAddsStepPlusTwo) {
  VectorI<int> v(4, 10, true);
  for (int i = 0; i < 4; ++i) v.Inserta(new int(i));
  EXPECT_EQ(v.Capacidad(), 4);
  v.Inserta(new int(4));
  // The old 4, the one place needed, the step of 10 and 2 more: 17.
  EXPECT_EQ(v.Capacidad(), 4 + 1 + 10 + 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v.Elem(i), i);
}

TEST_F(Contenedores, AppendsGrowGeometricallyEvenWithStepOne) {
  // A million appends with the smallest step must not reallocate once per append.
  VectorP<int> v(0, 1, false);
  // The same address is stored a million times: duplicates are allowed, and a non-owning vector
  // never deletes it.
  static int x;
  int crecimientos = 0, cap = v.Capacidad();
  for (int i = 0; i < 1000000; ++i) {
    v.Inserta(&x);
    if (v.Capacidad() != cap) {
      cap = v.Capacidad();
      // Adding a constant 1 + 1 + 2 places at a time would mean about 250,000 reallocations.
      // Staying under 60 requires growth in proportion to the size.
      ASSERT_LT(++crecimientos, 60) << "at " << i;
    }
  }
  EXPECT_EQ(v.Num_Elems(), 1000000);

  VectorQ<int> q;
  crecimientos = 0, cap = q.Capacidad();
  for (int i = 0; i < 1000000; ++i) {
    q.Nuevo_Elem() = i;
    if (q.Capacidad() != cap) {
      cap = q.Capacidad();
      ASSERT_LT(++crecimientos, 60) << "at " << i;
    }
  }
  EXPECT_EQ(q.Elem(999999), 999999);
}

TEST_F(Contenedores, InsertPastEndLeavesEmptySlots) {
  VectorI<Contado> v(0, 10, true);
  // Inserting at 5 into an empty vector makes the count 6: the count includes the empty slots 0 to
  // 4.
  EXPECT_EQ(v.Inserta(new Contado(5), 5), 5);
  EXPECT_EQ(v.Num_Elems(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(v.Existe(i)) << i;
  EXPECT_TRUE(v.Existe(5));
  // Existe answers false beyond the end, so it can be used as a guard, whereas Elem throws there.
  EXPECT_FALSE(v.Existe(6));
  EXPECT_EQ(Codigo([&] { v.Elem(0); }), 8);
  EXPECT_EQ(Codigo([&] { v.Elem(6); }), 7);

  // An empty slot is filled in place, a taken one pushes the rest up.
  EXPECT_EQ(v.Inserta(new Contado(2), 2), 2);
  EXPECT_EQ(v.Num_Elems(), 6);
  EXPECT_EQ(v.Inserta(new Contado(22), 2), 2);
  // The old element 2 moves to slot 3 and the one in slot 5 to slot 6, and the empty slots between
  // them shift as well.
  EXPECT_EQ(Valores(v), (std::vector<int>{-1, -1, 22, 2, -1, -1, 5}));
}

TEST_F(Contenedores, NullInsertLeavesVectorUnchanged) {
  // Capacity 1 is already full, so a null check made after growing would show up as a changed
  // capacity.
  VectorP<Contado> v(1, 1, true);
  v.Inserta(new Contado(1));
  EXPECT_EQ(Codigo([&] { v.Inserta(nullptr); }), 16);
  EXPECT_EQ(Codigo([&] { v.Inserta(nullptr, 7); }), 16);
  EXPECT_EQ(v.Num_Elems(), 1);
  EXPECT_EQ(v.Capacidad(), 1);
  EXPECT_EQ(v.Elem(0).v, 1);
}

TEST_F(Contenedores, RemovalOperations) {
  VectorP<Contado> v(2, 2, true);
  for (int i = 0; i < 6; ++i) v.Inserta(new Contado(i));

  v.Borra_Elem(1);  // deleted, gap closed
  EXPECT_EQ(Valores(v), (std::vector<int>{0, 2, 3, 4, 5}));
  v.Borra_Elem(-1);  // outside: nothing
  v.Borra_Elem(5);
  EXPECT_EQ(Contado::vivos, 5);

  // Ownership passes to the caller, even from an owning vector, hence the delete further down.
  Contado* fuera = v.Quita_Elem(0);  // taken out, not deleted
  ASSERT_NE(fuera, nullptr);
  EXPECT_EQ(fuera->v, 0);
  EXPECT_EQ(Valores(v), (std::vector<int>{2, 3, 4, 5}));
  // Index 4 is one past the end of the four remaining elements: null comes back and nothing is
  // removed.
  EXPECT_EQ(v.Quita_Elem(4), nullptr);
  delete fuera;

  v.Anula_Elem(1);  // emptied in place
  EXPECT_EQ(Valores(v), (std::vector<int>{2, -1, 4, 5}));
  v.Anula_Elem(3);  // the last: trailing empty slots go too
  EXPECT_EQ(Valores(v), (std::vector<int>{2, -1, 4}));
  // Slot 1 was already empty, so clearing slot 2 drops both and leaves a count of 1.
  v.Anula_Elem(2);
  EXPECT_EQ(Valores(v), (std::vector<int>{2}));
  EXPECT_EQ(Contado::vivos, 1);

  v.Intercambia_Elems(0, 0);
  v.Inserta(new Contado(9));
  v.Intercambia_Elems(0, 1);
  EXPECT_EQ(Valores(v), (std::vector<int>{9, 2}));

  EXPECT_EQ(v.Busca(&v.Elem(1)), 1);
  Contado otro;
  EXPECT_EQ(v.Busca(&otro), -1);
  EXPECT_EQ(v.Busca(nullptr), -1);
}

TEST_F(Contenedores, OwnershipDecidesWhatIsDeleted) {
  std::vector<Contado> propios(3);
  {
    VectorP<Contado> ajeno(1, 1, false);
    for (auto& c : propios) ajeno.Inserta(&c);
    // On a non-owning vector removal only forgets the pointer. A delete would hit objects that
    // live inside the std::vector.
    ajeno.Borra_Elem(0);
    ajeno.Anula_Elem(0);
    ajeno.Vacia();
  }  // destroyed without deleting the caller's objects
  EXPECT_EQ(Contado::vivos, 3);

  Contado* a = new Contado(7);
  Contado* b = new Contado(8);
  {
    VectorP<Contado> v(1, 1, true);
    v.Inserta(a);
    v.Inserta(b);
    const int cap = v.Capacidad();
    // The argument overrides the owner flag for this one call: a and b stay alive and the test
    // must delete them. The live count is 3 from propios plus these 2.
    v.Vacia_Borrar(false);  // emptied without deleting
    EXPECT_EQ(v.Num_Elems(), 0);
    EXPECT_EQ(v.Capacidad(), cap);
    EXPECT_EQ(Contado::vivos, 5);
    v.Inserta(new Contado(9));
    v.Inserta(new Contado(10));
  }  // the owner deletes what it holds at the end
  // Elements 9 and 10 went with the vector, which is still an owner after Vacia_Borrar(false).
  EXPECT_EQ(Contado::vivos, 5);
  delete a;
  delete b;
  propios.clear();
}

// ---------------------------------------------------------------------------------------
// Vector and VectorO: copies

TEST_F(Contenedores, VectorStoresCopies) {
  Vector<Contado> v(1, 1);
  Contado a(1);
  v.Inserta(a);
  a.v = 100;  // the copy is the vector's own
  v.Inserta(Contado(3));
  // The overload taking a pointer copies the object too, so a stays with the caller; its present
  // value, 100, is what gets stored.
  EXPECT_EQ(v.Inserta(&a, 1), 1);  // shifts the later ones up
  EXPECT_EQ(Valores(v), (std::vector<int>{1, 100, 3}));
  Contado& nuevo = v.Nuevo_Elem(0);
  nuevo.v = 50;
  EXPECT_EQ(Valores(v), (std::vector<int>{50, 1, 100, 3}));
  // An index past the end is reached through empty slots (nothing written out of bounds).
  EXPECT_EQ(v.Inserta(a, 6), 6);
  EXPECT_EQ(Valores(v), (std::vector<int>{50, 1, 100, 3, -1, -1, 100}));
  v.Nuevo_Elem(9).v = 9;
  EXPECT_EQ(v.Num_Elems(), 10);
  EXPECT_EQ(v.Elem(9).v, 9);
  // Six elements in the vector, the empty slots counting for nothing, plus the local a.
  EXPECT_EQ(Contado::vivos, 7);
}

TEST_F(Contenedores, VectorOInsertsInOrderBeforeEqualOnes) {
  VectorO<Contado> v(2, 2);
  for (int x : {5, 1, 3}) v.Inserta(Contado(x));
  EXPECT_EQ(Valores(v), (std::vector<int>{1, 3, 5}));
  // Kept to show that a new element goes in front of an equal one: after the insert the old 3 has
  // moved to index 2 with its address unchanged.
  const Contado* viejo3 = &v.Elem(1);
  Contado tres(3);
  tres.texto = "new";
  EXPECT_EQ(v.Busca_Posicion(tres), 1);
  EXPECT_EQ(v.Inserta(tres, 0), 1);  // the index is ignored
  EXPECT_EQ(v.Elem(1).texto, "new");
  EXPECT_EQ(&v.Elem(2), viejo3);
  // In {1, 3, 3, 5} a 9 belongs at the end, index 4, whatever index is asked for.
  EXPECT_EQ(v.Inserta(Contado(9), 0), 4);
  EXPECT_EQ(v.Inserta(Contado(0)), 0);
  EXPECT_EQ(Valores(v), (std::vector<int>{0, 1, 3, 3, 5, 9}));
  // Through the base class the ordered insert is still used.
  Vector<Contado>& base = v;
  // This works only if Inserta is virtual. A call bound to the base version would put the 4 at
  // index 0 and break the order that Busca_Posicion relies on.
  base.Inserta(Contado(4), 0);
  EXPECT_EQ(Valores(v), (std::vector<int>{0, 1, 3, 3, 4, 5, 9}));
}

TEST_F(Contenedores, CopiaMakesAnIndependentCopy) {
  Vector<Contado> fuente(2, 2);
  fuente.Inserta(Contado(1));
  fuente.Inserta(Contado(2), 3);  // slots 1 and 2 empty
  Vector<Contado> destino(1, 1);
  // Six elements are copied over by four slots, two of them empty, so the copy has to assign,
  // delete in place and drop the surplus in a single call.
  for (int i = 0; i < 6; ++i) destino.Inserta(Contado(10 + i));
  Contado* reutilizado = &destino.Elem(0);
  destino.Copia(fuente);
  EXPECT_EQ(Valores(destino), (std::vector<int>{1, -1, -1, 2}));
  EXPECT_EQ(&destino.Elem(0), reutilizado);  // an existing element is assigned to
  EXPECT_EQ(destino.Primer_Indice(), fuente.Primer_Indice());
  fuente.Elem(0).v = 77;
  EXPECT_EQ(destino.Elem(0).v, 1);
  // Two elements in each vector; the destination's former surplus is gone.
  EXPECT_EQ(Contado::vivos, 4);

  Vector<Contado> vacio(0, 1);
  vacio.Copia(fuente);
  EXPECT_EQ(Valores(vacio), (std::vector<int>{77, -1, -1, 2}));
  // Copying onto itself must not empty the vector before reading from it.
  vacio.Copia(vacio);
  EXPECT_EQ(vacio.Num_Elems(), 4);

  // Four slots are needed, there is room for one, and step 0 forbids growth.
  Vector<Contado> sin_crecer(1, 0);
  EXPECT_EQ(Codigo([&] { sin_crecer.Copia(fuente); }), 6);
}

TEST_F(Contenedores, IntercambiaAndMoveSwapEverything) {
  VectorP<Contado> a(1, 1, true), b(5, 0, false);
  a.Inserta(new Contado(1));
  a.Inserta(new Contado(2));
  Contado c(3);
  b.Inserta(&c);
  // The owner flag must travel with the elements. Otherwise a would delete the local c, and the
  // elements 1 and 2 would leak.
  a.Intercambia(b);
  EXPECT_EQ(Valores(a), (std::vector<int>{3}));
  EXPECT_EQ(Valores(b), (std::vector<int>{1, 2}));
  EXPECT_FALSE(a.Propietario());
  EXPECT_EQ(a.Capacidad(), 5);

  VectorP<Contado> movido(std::move(b));
  EXPECT_EQ(Valores(movido), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.Num_Elems(), 0);
}

TEST_F(Contenedores, RangeForVisitsSlots) {
  VectorP<Contado> v(4, 4, true);
  v.Inserta(new Contado(1));
  v.Inserta(new Contado(3), 2);
  std::vector<int> vistos;
  // The loop yields the stored pointers, with null for an empty slot, so the body has to test
  // them.
  for (Contado* c : v) vistos.push_back(c ? c->v : -1);
  EXPECT_EQ(vistos, (std::vector<int>{1, -1, 3}));
}

TEST_F(Contenedores, HoldsStringsSplitIntoIt) {
  Vector<DString> campos(2, 2);
  campos.Inserta(DString("old"));
  // Trocea replaces what the vector held, so "old" disappears, and the empty piece between the two
  // semicolons is skipped: three pieces, not four.
  ASSERT_TRUE(DString("a;bb;;ccc").Trocea(";", campos));
  ASSERT_EQ(campos.Num_Elems(), 3);
  EXPECT_STREQ(campos.Elem(0).Texto(), "a");
  EXPECT_STREQ(campos.Elem(2).Texto(), "ccc");
  VectorO<DString> orden;
  for (int i = 0; i < campos.Num_Elems(); ++i) orden.Inserta(campos.Elem_Const(i));
  orden.Inserta(DString("b"));
  // The order is a, b, bb, ccc.
  EXPECT_STREQ(orden.Elem(2).Texto(), "bb");
}

// ---------------------------------------------------------------------------------------
// VectorPO: binary search order

TEST_F(Contenedores, VectorPOBuscaPosicion) {
  VectorPO<int> v(4, 4, true);
  EXPECT_EQ(v.Busca_Posicion(5), 0);
  for (int x : {1, 3, 5, 7}) v.Inserta(new int(x));
  // In {1, 3, 5, 7} a value that is present gives its own index, and an absent one the index where
  // it would go: 6 gives 3, 9 gives 4 and 0 gives 0.
  struct {
    int x, pos;
  } casos[] = {{5, 2}, {4, 2}, {9, 4}, {0, 0}, {1, 0}, {7, 3}, {3, 1}, {6, 3}, {2, 1}, {8, 4}};
  for (auto c : casos) EXPECT_EQ(v.Busca_Posicion(c.x), c.pos) << c.x;

  VectorPO<int> uno(1, 1, true);
  uno.Inserta(new int(5));
  EXPECT_EQ(uno.Busca_Posicion(4), 0);
  EXPECT_EQ(uno.Busca_Posicion(5), 0);
  EXPECT_EQ(uno.Busca_Posicion(6), 1);
}

TEST_F(Contenedores, VectorPOKeepsOrderUnderInserts) {
  // The seed is fixed and the generator's sequence is set by the standard, so each run inserts the
  // same values.
  std::mt19937 rng(12345);
  VectorPO<Contado> v(0, 8, true);
  std::vector<int> esperado;
  for (int i = 0; i < 3000; ++i) {
    const int x = int(rng() % 500);  // many duplicates
    const int pos = v.Inserta(new Contado(x));
    EXPECT_EQ(v.Elem(pos).v, x);
    esperado.insert(std::upper_bound(esperado.begin(), esperado.end(), x), x);
  }
  std::vector<int> dentro;
  for (Contado* c : v) dentro.push_back(c->v);
  EXPECT_EQ(dentro, esperado);
  // Every present value is found; absent ones give their insertion place.
  for (int x = -1; x <= 501; ++x) {
    const int pos = v.Busca_Posicion(Contado(x));
    const auto lb = std::lower_bound(esperado.begin(), esperado.end(), x);
    // With duplicates the search may land on any of the equal elements, so only the value is
    // compared. An absent value has exactly one right place, the lower bound.
    if (lb != esperado.end() && *lb == x) {
      ASSERT_EQ(v.Elem(pos).v, x);
    } else {
      ASSERT_EQ(pos, lb - esperado.begin()) << x;
    }
  }
  // A given index is used as it is.
  EXPECT_EQ(v.Inserta(new Contado(-5), 0), 0);
  EXPECT_EQ(v.Elem(0).v, -5);
}

// ---------------------------------------------------------------------------------------
// VectorQ: the two storage modes

TEST_F(Contenedores, VectorQReservaContiguousUpToTheLimit) {
  VectorQ<Punto24> grande;
  // The request for a block is only a wish: 20,000,000 * 24 exceeds the limit, so room is made for
  // pointers instead and nothing is thrown. The count stays 0 because Reserva creates room, not
  // elements.
  grande.Reserva(20000000, true);  // 480,000,000 bytes: only pointer slots
  EXPECT_FALSE(grande.Es_Contiguo());
  EXPECT_EQ(grande.Num_Elems(), 0);
  EXPECT_GE(grande.Capacidad(), 20000000);

  // The limit is on bytes: one record past 300,000,000 bytes is refused.
  struct Kilo {
    // At 1000 bytes each, 300,001 records take 300,001,000 bytes.
    char b[1000];
  };
  VectorQ<Kilo> q(0, 0, true);
  q.Reserva(300001, true);
  EXPECT_FALSE(q.Es_Contiguo());
  EXPECT_GE(q.Capacidad(), 300001);

  VectorQ<Punto24> m;
  m.Reserva(1000000, true);
  EXPECT_TRUE(m.Es_Contiguo());
  EXPECT_EQ(m.Capacidad(), 1000000);
  EXPECT_EQ(m.Num_Elems(), 0);
  EXPECT_EQ(m.Nuevo_Elem().lon, 200.0);  // a default record

  VectorQ<Punto24> con_elementos;
  con_elementos.Nuevo_Elem();
  con_elementos.Reserva(1000, true);  // pointer mode holding elements stays so
  EXPECT_FALSE(con_elementos.Es_Contiguo());
  EXPECT_EQ(con_elementos.Num_Elems(), 1);
  EXPECT_GE(con_elementos.Capacidad(), 1000);
}

TEST_F(Contenedores, VectorQBlockFillsThenOverflowsToPointers) {
  VectorQ<Contado> q;
  q.Reserva(3, true);
  // Live records and elements differ in contiguous mode: Num_Elems counts only those already
  // handed out by Nuevo_Elem.
  EXPECT_EQ(Contado::vivos, 3);  // the block's records are made at once
  Contado* primero = &q.Nuevo_Elem();
  primero->v = 1;
  q.Nuevo_Elem().v = 2;
  q.Nuevo_Elem().v = 3;
  EXPECT_TRUE(q.Es_Contiguo());
  EXPECT_EQ(&q.Elem(0) + 1, &q.Elem(1));  // one block
  q.Nuevo_Elem().v = 4;  // the full block turns into pointers
  EXPECT_FALSE(q.Es_Contiguo());
  EXPECT_EQ(Valores(q), (std::vector<int>{1, 2, 3, 4}));
  // Four, not seven: after the change of mode the three block records must not stay alive beside
  // their replacements.
  EXPECT_EQ(Contado::vivos, 4);
  q.Vacia();
  EXPECT_EQ(Contado::vivos, 0);
  EXPECT_EQ(q.Num_Elems(), 0);
  EXPECT_EQ(q.Capacidad(), 0);
}

TEST_F(Contenedores, VectorQVaciaInContiguousModeStartsAfresh) {
  VectorQ<Contado> q;
  q.Reserva(5, true);
  q.Nuevo_Elem().v = 1;
  // One record was handed out, but all five of the block were constructed and must be destroyed.
  q.Vacia();
  EXPECT_EQ(Contado::vivos, 0);
  EXPECT_EQ(q.Capacidad(), 0);
  q.Nuevo_Elem().v = 2;  // a new pointer slot, not a record of the freed block
  EXPECT_FALSE(q.Es_Contiguo());
  EXPECT_EQ(Valores(q), (std::vector<int>{2}));
}

TEST_F(Contenedores, VectorQReservaKeepsRecordsAlreadyInTheBlock) {
  VectorQ<Contado> q;
  q.Reserva(2, true);
  q.Nuevo_Elem().v = 1;
  q.Nuevo_Elem().v = 2;
  q.Reserva(2, true);  // same count: nothing
  // Unlike the pointer mode with elements above, a block that already holds records may be
  // enlarged and stay contiguous.
  q.Reserva(10, true);  // more room, nothing lost
  EXPECT_TRUE(q.Es_Contiguo());
  EXPECT_EQ(q.Capacidad(), 10);
  q.Nuevo_Elem().v = 3;
  EXPECT_EQ(Valores(q), (std::vector<int>{1, 2, 3}));
  // The division gives the largest count that fits in a block, so one more is the first to be
  // refused.
  q.Reserva(int(VectorQ<Contado>::Max_Bytes_Bloque / sizeof(Contado)) + 1, true);
  // too big for a block: pointers, nothing lost
  EXPECT_FALSE(q.Es_Contiguo());
  EXPECT_EQ(Valores(q), (std::vector<int>{1, 2, 3}));
}

TEST_F(Contenedores, VectorQCreceAndAjusta) {
  VectorQ<int> q;
  // Crece adds empty slots, not elements: the count becomes 3 while Existe is still false. The
  // capacity follows from 3 + 1000.
  q.Crece(3, -5);  // a negative step means 1000
  EXPECT_EQ(q.Num_Elems(), 3);
  EXPECT_GE(q.Capacidad(), 1003);
  EXPECT_FALSE(q.Existe(0));
  // Slot 1 is empty, so it is filled in place and the count stays 3, which is also what Ajusta
  // then trims the capacity to.
  q.Inserta(new int(7), 1);
  q.Ajusta();
  EXPECT_EQ(q.Capacidad(), 3);
  EXPECT_EQ(q.Elem(1), 7);

  // Growing a block past its end leaves contiguous mode with the records kept.
  VectorQ<int> c(0, 0, true);
  c.Reserva(2, true);
  c.Nuevo_Elem() = 5;
  // The block has room for two and one is in use, so this step just hands out the second record.
  // The next Crece finds no room and switches to pointers.
  c.Crece(1);
  EXPECT_TRUE(c.Es_Contiguo());
  EXPECT_EQ(c.Num_Elems(), 2);
  c.Crece(1);
  EXPECT_FALSE(c.Es_Contiguo());
  EXPECT_EQ(c.Num_Elems(), 3);
  EXPECT_EQ(c.Elem(0), 5);
  EXPECT_TRUE(c.Existe(1));  // the block's handed-out record became an element
  EXPECT_FALSE(c.Existe(2));
  c.Ajusta();  // only in pointer mode
  EXPECT_EQ(c.Capacidad(), 3);
}

// The same edits in both modes give the same contents.
class VectorQModos : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Contado::vivos = 0; }
  void TearDown() override { EXPECT_EQ(Contado::vivos, 0); }
};

TEST_P(VectorQModos, EditsBehaveAlike) {
  const bool contiguo = GetParam();
  VectorQ<Contado> q(100, 100, contiguo);
  // With false this only makes room for pointers, so both modes start the edits with five places
  // reserved.
  q.Reserva(5, contiguo);
  EXPECT_EQ(q.Es_Contiguo(), contiguo);
  for (int i = 0; i < 5; ++i) q.Nuevo_Elem().v = i * 10;
  EXPECT_EQ(q.Es_Contiguo(), contiguo);
  EXPECT_EQ(q.Num_Elems(), 5);
  EXPECT_EQ(q.Primer_Indice(), 0);
  EXPECT_TRUE(q.Existe(4));
  EXPECT_FALSE(q.Existe(5));
  EXPECT_FALSE(q.Existe(-1));
  EXPECT_EQ(q.Elem_Const(3).v, 30);
  EXPECT_EQ(Codigo([&] { q.Elem(5); }), 7);
  EXPECT_EQ(Codigo([&] { q.Elem_Const(-1); }), 9);
  std::vector<int> vistos;
  // Iterating a VectorQ gives references to the elements, not pointers as VectorP does, and so
  // reads alike in both modes.
  for (const Contado& c : q) vistos.push_back(c.v);
  EXPECT_EQ(vistos, (std::vector<int>{0, 10, 20, 30, 40}));

  q.Inserta(new Contado(15), 2);  // leaves contiguous mode, values kept
  EXPECT_FALSE(q.Es_Contiguo());
  EXPECT_EQ(Valores(q), (std::vector<int>{0, 10, 15, 20, 30, 40}));
  q.Borra_Elem(0);
  // After the removal the values are 10, 15, 20, 30, 40; the swap exchanges the two ends.
  q.Intercambia_Elems(0, 4);
  EXPECT_EQ(Valores(q), (std::vector<int>{40, 15, 20, 30, 10}));
  q.Inserta(new Contado(99));
  // With six elements present, index 8 leaves slots 6 and 7 empty.
  q.Inserta(new Contado(7), 8);
  EXPECT_EQ(Valores(q), (std::vector<int>{40, 15, 20, 30, 10, 99, -1, -1, 7}));
  // Only the empty slot 7 is removed and the last element moves down into it; slot 6 stays empty,
  // as the codes 8 and 10 below show.
  q.Cierra_Hueco(7);
  EXPECT_EQ(Valores(q), (std::vector<int>{40, 15, 20, 30, 10, 99, -1, 7}));
  EXPECT_EQ(Codigo([&] { q.Elem(6); }), 8);
  EXPECT_EQ(Codigo([&] { q.Elem_Const(6); }), 10);
  // Eight slots, one of them empty.
  EXPECT_EQ(Contado::vivos, 7);
}

TEST_P(VectorQModos, BorraElemConvertsAndKeepsValues) {
  const bool contiguo = GetParam();
  VectorQ<Punto24> q(0, 0, contiguo);
  q.Reserva(4, contiguo);
  for (int i = 0; i < 4; ++i) {
    Punto24& p = q.Nuevo_Elem();
    // The fields get different values, so a conversion that mixed up or dropped one of them would
    // be noticed.
    p.lon = i;
    p.lat = -i;
    p.alt = float(i * 2);
  }
  q.Borra_Elem(1);
  EXPECT_FALSE(q.Es_Contiguo());
  ASSERT_EQ(q.Num_Elems(), 3);
  int j = 0;
  // The records left after removing index 1, with j as their new position.
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(q.Elem(j).lon, i);
    EXPECT_EQ(q.Elem(j).lat, -i);
    EXPECT_EQ(q.Elem(j).alt, float(i * 2));
    ++j;
  }
  VectorQ<Punto24> movido(std::move(q));
  EXPECT_EQ(movido.Num_Elems(), 3);
  EXPECT_EQ(q.Num_Elems(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modos, VectorQModos, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "contiguous" : "pointers"; });

// ---------------------------------------------------------------------------------------
// VectorF

TEST_F(Contenedores, VectorFDimensionaAndLibera) {
  VectorF<int> f;
  EXPECT_EQ(f.Num_Elems(), 0);
  EXPECT_FALSE(f.Es_Indice_Valido(0));
  f.Dimensiona(3);
  EXPECT_TRUE(f.Es_Indice_Valido(2));
  EXPECT_FALSE(f.Es_Indice_Valido(3));
  for (int i = 0; i < 3; ++i) f.Elem(i) = i * 7;
  int suma = 0;
  for (int x : f) suma += x;
  // 0 + 7 + 14.
  EXPECT_EQ(suma, 21);
  f.Dimensiona(5);  // the old data goes
  EXPECT_EQ(f.Num_Elems(), 5);
  f.Elem(4) = 1;
  f.Libera();
  EXPECT_EQ(f.Num_Elems(), 5);  // the size is kept
  // After Libera the size no longer says whether there is data. Loops stay correct because begin
  // and end coincide, while Elem throws code 2.
  EXPECT_EQ(f.Datos(), nullptr);
  EXPECT_EQ(f.begin(), f.end());

  VectorF<bool> b;
  b.Dimensiona(2);
  b.Elem(1) = true;
  VectorF<bool> movido(std::move(b));
  EXPECT_TRUE(movido.Elem(1));
  // The moved-from vector has size 0, so the index check fails first: code 1, not the 2 of freed
  // data.
  EXPECT_EQ(Codigo([&] { b.Elem(0); }), 1);
}

}  // namespace
