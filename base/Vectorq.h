#pragma once
// The container templates every collection of the system is kept in.
//
//   VectorI<T>   growable array of element pointers, owning or not, with a base index
//   Vector<T>    owning heap copies of the values given
//   VectorP<T>   objects made by the caller, owning or not
//   VectorPO<T>  as VectorP, kept in ascending order (binary search)
//   VectorO<T>   as Vector, kept in ascending order (linear scan)
//   VectorQ<T>   records either one per heap allocation or all in one contiguous block
//   VectorF<T>   fixed-size array of plain values
//
// Misuse throws TXErrorVectoresDG with a numeric code (see Lanza_Error_Vector).
// Elements are addressed Primer_Indice() .. Primer_Indice() + Num_Elems() - 1; a slot in
// that range may be empty (Existe() is false, Elem() throws 8).
//
// Growth: a full array grows by the requested room plus the grow step plus 2, and never by
// less than half its capacity, so appending n elements costs amortised constant time each.
// Capacities are not something callers should rely on.
//
// Range-for: the pointer vectors iterate over their slots (T*, null for an empty slot),
// VectorQ over its records (T&, an empty slot throws 8), VectorF over its values.
// None of them may be copied (they own what they hold); they can be moved or swapped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

// The error of the containers. Codes:
//  1  VectorF::Elem index outside 0 .. size - 1      2  VectorF::Elem without data
//  6  growth needed but the grow step is 0
//  7  Elem: index outside the elements              8  Elem: the slot is empty
//  9  Elem_Const: index outside the elements       10  Elem_Const: the slot is empty
// 12  Vector::Inserta index below the base         13  Vector::Nuevo_Elem index below the base
// 14  VectorI::Inserta index below the base        15  an allocation failed
// 16  a null element given to an insert
struct TXErrorVectoresDG {
  int32_t Codigo;
  explicit TXErrorVectoresDG(int32_t codigo = 0) : Codigo(codigo) {}
};

// Throws TXErrorVectoresDG (codigo); with a debugger attached it first stops in it.
[[noreturn]] void Lanza_Error_Vector(int32_t codigo);

// Returns p; throws code 15 when the allocation that made it returned nothing.
template <class P>
inline P* Comprueba_Memoria(P* p) {
  if (p == nullptr) Lanza_Error_Vector(15);
  return p;
}

namespace vectorq_detalle {

// Capacity for `necesario` slots when an array of `capacidad` must grow: the grow step
// plus 2 beyond what is needed, and at least half as much again as before.
inline int32_t Nueva_Capacidad(int32_t capacidad, int64_t necesario, int32_t paso) {
  constexpr int64_t maximo = std::numeric_limits<int32_t>::max();
  if (necesario > maximo) Lanza_Error_Vector(15);
  int64_t c = necesario + (paso > 0 ? paso : 0) + 2;
  const int64_t minimo = int64_t(capacidad) + capacidad / 2;
  if (c < minimo) c = minimo;
  return int32_t(c < maximo ? c : maximo);
}

// A new array of n null pointers (none for n == 0).
template <class T>
T** Nuevas_Ranuras(int32_t n) {
  if (n <= 0) return nullptr;
  return Comprueba_Memoria(new (std::nothrow) T*[size_t(n)]());
}

// Deletes an element; its type must be complete here, or its destructor would not run.
template <class T>
void Borra(T* p) {
  static_assert(sizeof(T) > 0, "element type must be complete where the vector deletes");
  delete p;
}

}  // namespace vectorq_detalle

// ---------------------------------------------------------------------------------------
// VectorI

template <class T>
class VectorI {
 public:
  // capacidad slots ready (none for 0); paso extra slots at each growth (0 forbids growth);
  // propietario: the vector deletes the elements it removes, empties or is destroyed with.
  explicit VectorI(int32_t capacidad = 10, int32_t paso = 10, bool propietario = true)
      : propietario_(propietario), num_(0), capacidad_(capacidad > 0 ? capacidad : 0),
        paso_(paso), base_(0), ranuras_(vectorq_detalle::Nuevas_Ranuras<T>(capacidad_)) {}
  virtual ~VectorI() {
    if (propietario_)
      for (int32_t i = 0; i < num_; ++i) vectorq_detalle::Borra(ranuras_[i]);
    delete[] ranuras_;
  }
  VectorI(const VectorI&) = delete;
  VectorI& operator=(const VectorI&) = delete;
  VectorI(VectorI&& otro) noexcept : VectorI(0, otro.paso_, otro.propietario_) { Intercambia(otro); }
  VectorI& operator=(VectorI&& otro) noexcept {
    if (this != &otro) {
      VectorI tmp(std::move(otro));
      Intercambia(tmp);
    }
    return *this;
  }

  int32_t Primer_Indice() const { return base_; }
  int32_t Num_Elems() const { return num_ < capacidad_ ? num_ : capacidad_; }
  int32_t Capacidad() const { return capacidad_; }
  bool Propietario() const { return propietario_; }

  bool Existe(int32_t i) const {
    const int64_t p = int64_t(i) - base_;
    return p >= 0 && p < num_ && ranuras_[p] != nullptr;
  }

  T& Elem(int32_t i) { return *Ranura(i, 7, 8); }
  const T& Elem_Const(int32_t i) const { return *Ranura(i, 9, 10); }

  // count grows by n (the new slots are empty); room is made when needed.
  void Crece(int32_t n) {
    if (n <= 0) return;
    const int64_t necesario = int64_t(num_) + n;
    if (necesario > capacidad_) {
      if (paso_ == 0) Lanza_Error_Vector(6);
      const int32_t cap = vectorq_detalle::Nueva_Capacidad(capacidad_, necesario, paso_);
      T** nuevas = vectorq_detalle::Nuevas_Ranuras<T>(cap);
      if (num_ > 0) std::memcpy(nuevas, ranuras_, size_t(num_) * sizeof(T*));
      delete[] ranuras_;
      ranuras_ = nuevas;
      capacidad_ = cap;
    }
    num_ = int32_t(necesario);
  }

  // Stores the pointer at indice (-1 or any negative value appends). An empty slot is
  // filled in place, an occupied one moves up with the later ones, an index past the end
  // extends the vector with empty slots. Returns the position (indice - base).
  int32_t Inserta(T* elem, int32_t indice = -1) {
    if (elem == nullptr) Lanza_Error_Vector(16);
    int64_t pos, anyadir;
    if (indice < 0) {
      pos = num_;
      anyadir = 1;
    } else {
      pos = int64_t(indice) - base_;
      if (pos < 0) Lanza_Error_Vector(14);
      anyadir = pos < num_ ? (ranuras_[pos] != nullptr ? 1 : 0) : pos - num_ + 1;
    }
    if (anyadir > std::numeric_limits<int32_t>::max()) Lanza_Error_Vector(15);
    const int32_t viejo = num_;
    if (anyadir > 0) Crece(int32_t(anyadir));
    if (pos < viejo && ranuras_[pos] != nullptr) Abre_Hueco(int32_t(pos), viejo);
    ranuras_[pos] = elem;
    return int32_t(pos);
  }

  // Deletes (when owning) the element at i and closes the gap; nothing outside the elements.
  void Borra_Elem(int32_t i) {
    const int64_t p = int64_t(i) - base_;
    if (p < 0 || p >= num_) return;
    if (propietario_) vectorq_detalle::Borra(ranuras_[p]);
    ranuras_[p] = nullptr;
    Cierra_Hueco(int32_t(p));
  }

  // Takes the element at i out without deleting it (later slots move down) and returns it;
  // null outside the elements.
  T* Quita_Elem(int32_t i) {
    const int64_t p = int64_t(i) - base_;
    if (p < 0 || p >= num_) return nullptr;
    T* e = ranuras_[p];
    Cierra_Hueco(int32_t(p));
    return e;
  }

  // Slots after pos (a position counted from the base) move down one place.
  void Cierra_Hueco(int32_t pos) {
    if (pos < 0 || pos >= num_) return;
    std::memmove(ranuras_ + pos, ranuras_ + pos + 1, size_t(num_ - pos - 1) * sizeof(T*));
    ranuras_[--num_] = nullptr;
  }

  // Empties the slot at i (deleting the element when owning) without moving the others;
  // emptying the last slot drops every trailing empty slot.
  void Anula_Elem(int32_t i) {
    const int64_t p = int64_t(i) - base_;
    if (p < 0 || p >= num_) return;
    if (propietario_) vectorq_detalle::Borra(ranuras_[p]);
    ranuras_[p] = nullptr;
    if (p == num_ - 1)
      while (num_ > 0 && ranuras_[num_ - 1] == nullptr) --num_;
  }

  // Swaps the elements at two positions counted from the base; code 7 outside the elements.
  void Intercambia_Elems(int32_t a, int32_t b) {
    if (a < 0 || a >= num_ || b < 0 || b >= num_) Lanza_Error_Vector(7);
    std::swap(ranuras_[a], ranuras_[b]);
  }

  void Vacia_Borrar(bool borrar) {
    for (int32_t i = 0; i < num_; ++i) {
      if (borrar) vectorq_detalle::Borra(ranuras_[i]);
      ranuras_[i] = nullptr;
    }
    num_ = 0;
  }
  void Vacia() { Vacia_Borrar(propietario_); }

  // Index (base added) of the slot holding exactly this pointer; -1 when absent.
  int32_t Busca(const T* p) const {
    for (int32_t i = 0; i < num_; ++i)
      if (ranuras_[i] == p && p != nullptr) return i + base_;
    return -1;
  }

  void Intercambia(VectorI& otro) noexcept {
    std::swap(propietario_, otro.propietario_);
    std::swap(num_, otro.num_);
    std::swap(capacidad_, otro.capacidad_);
    std::swap(paso_, otro.paso_);
    std::swap(base_, otro.base_);
    std::swap(ranuras_, otro.ranuras_);
  }

  // Makes this vector a copy of the other: its base, its count, a copy of each element
  // (elements already here are assigned to, empty slots stay empty).
  void Copia(const VectorI& otro) {
    if (&otro == this) return;
    const int32_t n = otro.num_;
    if (n > capacidad_) {
      if (paso_ == 0) Lanza_Error_Vector(6);
      const int32_t cap = vectorq_detalle::Nueva_Capacidad(capacidad_, n, paso_);
      T** nuevas = vectorq_detalle::Nuevas_Ranuras<T>(cap);
      if (num_ > 0) std::memcpy(nuevas, ranuras_, size_t(num_) * sizeof(T*));
      delete[] ranuras_;
      ranuras_ = nuevas;
      capacidad_ = cap;
    }
    // Elements beyond the new count go first, so the slots past count stay null.
    for (int32_t i = n; i < num_; ++i) {
      if (propietario_) vectorq_detalle::Borra(ranuras_[i]);
      ranuras_[i] = nullptr;
    }
    if (num_ < n) num_ = n;
    base_ = otro.base_;
    for (int32_t i = 0; i < n; ++i) {
      const T* fuente = otro.ranuras_[i];
      if (fuente == nullptr) {
        if (propietario_) vectorq_detalle::Borra(ranuras_[i]);
        ranuras_[i] = nullptr;
      } else if (ranuras_[i] == nullptr) {
        ranuras_[i] = Comprueba_Memoria(new (std::nothrow) T(*fuente));
      } else {
        *ranuras_[i] = *fuente;
      }
    }
    num_ = n;
  }

  T* const* begin() const { return ranuras_; }
  T* const* end() const { return ranuras_ + num_; }

 protected:
  // The element at index i (base included), throwing fuera / vacia.
  T* Ranura(int32_t i, int32_t fuera, int32_t vacia) const {
    const int64_t p = int64_t(i) - base_;
    if (p < 0 || p >= num_) Lanza_Error_Vector(fuera);
    T* e = ranuras_[p];
    if (e == nullptr) Lanza_Error_Vector(vacia);
    return e;
  }
  // Slots pos .. hasta - 1 move up one place (slot hasta must exist and be free).
  void Abre_Hueco(int32_t pos, int32_t hasta) {
    std::memmove(ranuras_ + pos + 1, ranuras_ + pos, size_t(hasta - pos) * sizeof(T*));
    ranuras_[pos] = nullptr;
  }

  bool propietario_;
  int32_t num_;
  int32_t capacidad_;
  int32_t paso_;
  int32_t base_;
  T** ranuras_;
};

// ---------------------------------------------------------------------------------------
// Vector: owning heap copies

template <class T>
class Vector : public VectorI<T> {
 public:
  explicit Vector(int32_t capacidad = 10, int32_t paso = 10) : VectorI<T>(capacidad, paso, true) {}
  Vector(Vector&&) noexcept = default;
  Vector& operator=(Vector&&) noexcept = default;

  // Stores a copy of *valor at indice (negative appends); the slots from there move up.
  // Returns the position. Code 16 for a null value, 12 for an index below the base.
  virtual int32_t Inserta(const T* valor, int32_t indice = -1) {
    if (valor == nullptr) Lanza_Error_Vector(16);
    return Inserta_Creado(indice, 12, [valor] { return new (std::nothrow) T(*valor); });
  }
  int32_t Inserta(const T& valor, int32_t indice = -1) { return Inserta(&valor, indice); }

  // As Inserta with a default-constructed element, which is returned; code 13 below the base.
  T& Nuevo_Elem(int32_t indice = -1) {
    const int32_t pos = Inserta_Creado(indice, 13, [] { return new (std::nothrow) T(); });
    return *this->ranuras_[pos];
  }

 protected:
  template <class Fabrica>
  int32_t Inserta_Creado(int32_t indice, int32_t codigo_base, Fabrica crea) {
    const int32_t viejo = this->num_;
    this->Crece(1);
    // Checked after the growth: a refused index leaves one more, empty, slot at the end.
    const int64_t pos = indice < 0 ? int64_t(viejo) : int64_t(indice) - this->base_;
    if (pos < 0) Lanza_Error_Vector(codigo_base);
    T* e = nullptr;
    try {
      e = Comprueba_Memoria(crea());
      // An index past the end reaches it through empty slots.
      if (pos > viejo) {
        if (pos > std::numeric_limits<int32_t>::max() - 1) Lanza_Error_Vector(15);
        this->Crece(int32_t(pos - viejo));
      }
    } catch (...) {
      delete e;
      this->num_ = viejo;
      throw;
    }
    if (pos < viejo) this->Abre_Hueco(int32_t(pos), viejo);
    this->ranuras_[pos] = e;
    return int32_t(pos);
  }
};

// ---------------------------------------------------------------------------------------
// VectorP: objects made by the caller

template <class T>
class VectorP : public VectorI<T> {
 public:
  VectorP(int32_t capacidad, int32_t paso, bool propietario)
      : VectorI<T>(capacidad, paso, propietario) {}
  VectorP(VectorP&&) noexcept = default;
  VectorP& operator=(VectorP&&) noexcept = default;
};

// ---------------------------------------------------------------------------------------
// VectorPO: caller's objects in ascending order of T's < and ==

template <class T>
class VectorPO : public VectorP<T> {
 public:
  VectorPO(int32_t capacidad, int32_t paso, bool propietario)
      : VectorP<T>(capacidad, paso, propietario) {}
  VectorPO(VectorPO&&) noexcept = default;
  VectorPO& operator=(VectorPO&&) noexcept = default;

  // Stores the pointer at its place in the order (indice < 0) or at the given position,
  // moving later slots up. Returns the position. Code 16 for a null pointer.
  int32_t Inserta(T* elem, int32_t indice = -1) {
    if (elem == nullptr) Lanza_Error_Vector(16);
    const int32_t viejo = this->num_;
    const int64_t pos = indice < 0 ? int64_t(Busca_Posicion(*elem)) : int64_t(indice);
    // A position past the end reaches it through empty slots.
    const int64_t anyadir = pos < viejo ? 1 : pos - viejo + 1;
    if (anyadir > std::numeric_limits<int32_t>::max()) Lanza_Error_Vector(15);
    this->Crece(int32_t(anyadir));
    if (pos < viejo) this->Abre_Hueco(int32_t(pos), viejo);
    this->ranuras_[pos] = elem;
    return int32_t(pos);
  }

  // Binary search: the position of an element equal to x, or where x would go to keep the
  // order. An empty slot met on the way throws 10.
  int32_t Busca_Posicion(const T& x) const {
    const int32_t n = this->num_;
    if (n == 0) return 0;
    auto a = [this](int32_t i) -> const T& { return this->Elem_Const(i + this->base_); };
    int32_t lo = 0, hi = n - 1;
    bool primera = true;
    while (lo < hi) {
      if (hi - lo <= 1 || primera) {
        if (x < a(lo) || x == a(lo)) return lo;
        if (a(hi) < x) return hi + 1;
        if (x == a(hi) || hi - lo <= 1) return hi;
        primera = false;
      }
      const int32_t mid = lo + (hi - lo) / 2;
      if (a(mid) < x)
        lo = mid;
      else if (x < a(mid))
        hi = mid;
      else
        return mid;
    }
    if (x == a(lo)) return lo;
    return (x < a(lo)) ? lo : lo + 1;
  }
  int32_t Busca_Posicion(const T* x) const {
    if (x == nullptr) Lanza_Error_Vector(16);
    return Busca_Posicion(*x);
  }
};

// ---------------------------------------------------------------------------------------
// VectorO: owning copies in ascending order of T's <

template <class T>
class VectorO : public Vector<T> {
 public:
  explicit VectorO(int32_t capacidad = 10, int32_t paso = 10) : Vector<T>(capacidad, paso) {}
  VectorO(VectorO&&) noexcept = default;
  VectorO& operator=(VectorO&&) noexcept = default;

  using Vector<T>::Inserta;
  // Stores a copy at its place in the order, before any equal elements; the index is
  // ignored. Returns the position. Code 16 for a null value.
  int32_t Inserta(const T* valor, int32_t /*indice*/ = -1) override {
    if (valor == nullptr) Lanza_Error_Vector(16);
    const int32_t pos = Busca_Posicion(*valor) - this->base_;
    const int32_t viejo = this->num_;
    std::unique_ptr<T> e(Comprueba_Memoria(new (std::nothrow) T(*valor)));
    this->Crece(1);
    if (pos < viejo) this->Abre_Hueco(pos, viejo);
    this->ranuras_[pos] = e.release();
    return pos;
  }

  // Index (base added) of the first element that is not below the value. An empty slot
  // met on the way throws 10.
  int32_t Busca_Posicion(const T& valor) const {
    int32_t i = 0;
    while (i < this->num_ && this->Elem_Const(i + this->base_) < valor) ++i;
    return i + this->base_;
  }
};

// ---------------------------------------------------------------------------------------
// VectorQ: records one per allocation (pointer mode) or in one block (contiguous mode)

template <class T>
class VectorQ {
 public:
  // The largest contiguous block, in bytes; bigger reservations stay in pointer mode.
  static constexpr uint64_t Max_Bytes_Bloque = 300000000;

  // The first two arguments are not used: storage is made by Reserva or by the inserts.
  explicit VectorQ(int32_t /*capacidad*/ = 0, int32_t /*paso*/ = 0, bool contiguo = false)
      : num_(0), capacidad_(0), punteros_(nullptr), bloque_(nullptr), modo_(contiguo ? 1 : 0) {}
  virtual ~VectorQ() { Libera(); }
  VectorQ(const VectorQ&) = delete;
  VectorQ& operator=(const VectorQ&) = delete;
  VectorQ(VectorQ&& otro) noexcept : VectorQ() { Intercambia(otro); }
  VectorQ& operator=(VectorQ&& otro) noexcept {
    if (this != &otro) {
      VectorQ tmp(std::move(otro));
      Intercambia(tmp);
    }
    return *this;
  }

  int32_t Primer_Indice() const { return 0; }
  int32_t Num_Elems() const { return num_ < capacidad_ ? num_ : capacidad_; }
  int32_t Capacidad() const { return capacidad_; }
  bool Es_Contiguo() const { return (modo_ & 1) != 0; }

  bool Existe(int32_t i) const {
    if (i < 0 || i >= num_) return false;
    return Es_Contiguo() ? bloque_ != nullptr : punteros_[i] != nullptr;
  }

  T& Elem(int32_t i) { return *Registro(i, 7, 8); }
  const T& Elem_Const(int32_t i) const { return *Registro(i, 9, 10); }

  // count grows by n; in pointer mode the new slots are empty and a full array grows
  // (a step below 0 means 1000). Growing past the block leaves contiguous mode first.
  void Crece(int32_t n, int32_t paso = 1000) {
    if (n <= 0) return;
    if (paso < 0) paso = 1000;
    const int64_t necesario = int64_t(num_) + n;
    if (Es_Contiguo()) {
      if (necesario <= capacidad_) {
        num_ = int32_t(necesario);
        return;
      }
      Pasa_a_Punteros();
    }
    Asegura_Ranuras(necesario, paso);
    num_ = int32_t(necesario);
  }

  // Room for n records. Contiguous: one block of n default records, unless pointer mode
  // already holds elements or the block would pass Max_Bytes_Bloque (then pointer mode).
  // A block that already holds records keeps them. Pointer mode: only slots are reserved.
  void Reserva(int32_t n, bool contiguo) {
    if (n < 0) return;
    if (contiguo && !Es_Contiguo() && num_ > 0) contiguo = false;
    if (contiguo && uint64_t(n) * sizeof(T) > Max_Bytes_Bloque) {
      contiguo = false;
      Pasa_a_Punteros();
    }
    if (contiguo) {
      if (Es_Contiguo() && num_ > 0) {
        if (n > capacidad_) Amplia_Bloque(n);
        return;
      }
      if (n == num_) return;
      T* b = Comprueba_Memoria(new (std::nothrow) T[size_t(n)]());
      Libera();
      bloque_ = b;
      capacidad_ = n;
      num_ = 0;
      modo_ |= 1;
      return;
    }
    if (n <= num_) return;
    if (Es_Contiguo()) {
      if (n <= capacidad_) return;
      Pasa_a_Punteros();
    }
    Asegura_Ranuras(n, 1);
  }

  // Appends a new default record and returns it: the next record of the block while it
  // has room, else (in pointer mode from then on) a new allocation.
  T& Nuevo_Elem() {
    if (Es_Contiguo()) {
      if (bloque_ != nullptr && num_ < capacidad_) return bloque_[num_++];
      Pasa_a_Punteros();
    }
    std::unique_ptr<T> e(Comprueba_Memoria(new (std::nothrow) T()));
    Crece(1, 1000);
    punteros_[num_ - 1] = e.release();
    return *punteros_[num_ - 1];
  }

  // Takes ownership of elem and stores it at indice as VectorI::Inserta does (base 0).
  // Leaves contiguous mode first. Code 16 for a null element.
  int32_t Inserta(T* elem, int32_t indice = -1) {
    if (elem == nullptr) Lanza_Error_Vector(16);
    Pasa_a_Punteros();
    int64_t pos, anyadir;
    if (indice < 0) {
      pos = num_;
      anyadir = 1;
    } else {
      pos = indice;
      anyadir = pos < num_ ? (punteros_[pos] != nullptr ? 1 : 0) : pos - num_ + 1;
    }
    const int32_t viejo = num_;
    if (anyadir > 0) Crece(int32_t(anyadir), 1000);
    if (pos < viejo && punteros_[pos] != nullptr) {
      std::memmove(punteros_ + pos + 1, punteros_ + pos, size_t(viejo - pos) * sizeof(T*));
    }
    punteros_[pos] = elem;
    return int32_t(pos);
  }

  // Leaves contiguous mode: each record of the block moves to its own allocation.
  void Pasa_a_Punteros() {
    if (!Es_Contiguo()) return;
    if (bloque_ == nullptr) {
      modo_ &= ~1;
      num_ = capacidad_ = 0;
      return;
    }
    const int32_t n = num_;
    const int32_t cap = vectorq_detalle::Nueva_Capacidad(0, int64_t(n) + 1, 1);
    T** p = vectorq_detalle::Nuevas_Ranuras<T>(cap);
    int32_t hechos = 0;
    try {
      for (; hechos < n; ++hechos) p[hechos] = Comprueba_Memoria(new (std::nothrow) T(bloque_[hechos]));
    } catch (...) {
      for (int32_t i = 0; i < hechos; ++i) delete p[i];
      delete[] p;
      throw;
    }
    delete[] bloque_;
    bloque_ = nullptr;
    punteros_ = p;
    capacidad_ = cap;
    modo_ &= ~1;
  }

  // Deletes the last record; a block keeps its mode (the slot is reset).
  void Quita_Ultimo() {
    if (num_ <= 0) return;
    if (Es_Contiguo()) {
      if (bloque_ != nullptr && num_ <= capacidad_) bloque_[num_ - 1] = T();
      --num_;
      return;
    }
    Borra_Elem(num_ - 1);
  }

  // Deletes the record at i and closes the gap (in pointer mode from then on).
  void Borra_Elem(int32_t i) {
    Pasa_a_Punteros();
    if (i < 0 || i >= num_) return;
    vectorq_detalle::Borra(punteros_[i]);
    punteros_[i] = nullptr;
    Cierra_Hueco(i);
  }

  // Slots after i move down one place; the record at i is not freed.
  void Cierra_Hueco(int32_t i) {
    Pasa_a_Punteros();
    if (i < 0 || i >= num_) return;
    std::memmove(punteros_ + i, punteros_ + i + 1, size_t(num_ - i - 1) * sizeof(T*));
    punteros_[--num_] = nullptr;
  }

  // Swaps two records (in pointer mode from then on); code 7 outside the elements.
  void Intercambia_Elems(int32_t a, int32_t b) {
    if (a < 0 || a >= num_ || b < 0 || b >= num_) Lanza_Error_Vector(7);
    Pasa_a_Punteros();
    std::swap(punteros_[a], punteros_[b]);
  }

  // Pointer mode: the slot array shrinks to exactly the count.
  void Ajusta() {
    if (Es_Contiguo() || num_ >= capacidad_) return;
    T** p = vectorq_detalle::Nuevas_Ranuras<T>(num_);
    if (num_ > 0) std::memcpy(p, punteros_, size_t(num_) * sizeof(T*));
    delete[] punteros_;
    punteros_ = p;
    capacidad_ = num_;
  }

  // Frees every record; count and capacity 0, the mode is kept.
  void Vacia() { Libera(); }

  void Intercambia(VectorQ& otro) noexcept {
    std::swap(num_, otro.num_);
    std::swap(capacidad_, otro.capacidad_);
    std::swap(punteros_, otro.punteros_);
    std::swap(bloque_, otro.bloque_);
    std::swap(modo_, otro.modo_);
  }

  template <class V, class R>
  class Iterador {
   public:
    Iterador(V* v, int32_t i) : v_(v), i_(i) {}
    R& operator*() const {
      if (v_->Es_Contiguo()) return v_->bloque_[i_];
      R* e = v_->punteros_[i_];
      if (e == nullptr) Lanza_Error_Vector(8);
      return *e;
    }
    Iterador& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterador& o) const { return i_ != o.i_; }
    bool operator==(const Iterador& o) const { return i_ == o.i_; }

   private:
    V* v_;
    int32_t i_;
  };
  Iterador<VectorQ, T> begin() { return {this, 0}; }
  Iterador<VectorQ, T> end() { return {this, Num_Elems()}; }
  Iterador<const VectorQ, const T> begin() const { return {this, 0}; }
  Iterador<const VectorQ, const T> end() const { return {this, Num_Elems()}; }

 private:
  T* Registro(int32_t i, int32_t fuera, int32_t vacio) const {
    if (i < 0 || i >= num_) Lanza_Error_Vector(fuera);
    if (Es_Contiguo()) {
      if (bloque_ == nullptr) Lanza_Error_Vector(vacio);
      return bloque_ + i;
    }
    T* e = punteros_[i];
    if (e == nullptr) Lanza_Error_Vector(vacio);
    return e;
  }

  // Pointer mode: the slot array has room for at least `necesario` slots.
  void Asegura_Ranuras(int64_t necesario, int32_t paso) {
    if (necesario <= capacidad_) return;
    const int32_t cap = vectorq_detalle::Nueva_Capacidad(capacidad_, necesario, paso);
    T** p = vectorq_detalle::Nuevas_Ranuras<T>(cap);
    if (num_ > 0) std::memcpy(p, punteros_, size_t(num_) * sizeof(T*));
    delete[] punteros_;
    punteros_ = p;
    capacidad_ = cap;
  }

  // Contiguous mode: a bigger block that keeps the records in use.
  void Amplia_Bloque(int32_t n) {
    std::unique_ptr<T[]> b(Comprueba_Memoria(new (std::nothrow) T[size_t(n)]()));
    for (int32_t i = 0; i < num_; ++i) b[i] = bloque_[i];
    delete[] bloque_;
    bloque_ = b.release();
    capacidad_ = n;
  }

  void Libera() {
    if (bloque_ != nullptr) delete[] bloque_;
    for (int32_t i = 0; punteros_ != nullptr && i < num_; ++i) vectorq_detalle::Borra(punteros_[i]);
    delete[] punteros_;
    bloque_ = nullptr;
    punteros_ = nullptr;
    num_ = capacidad_ = 0;
  }

  int32_t num_;
  int32_t capacidad_;
  T** punteros_;  // pointer mode
  T* bloque_;     // contiguous mode
  uint8_t modo_;  // bit 0: contiguous
};

// ---------------------------------------------------------------------------------------
// VectorF: fixed-size array of plain values

template <class T>
class VectorF {
 public:
  VectorF() = default;
  ~VectorF() { Libera(); }
  VectorF(const VectorF&) = delete;
  VectorF& operator=(const VectorF&) = delete;
  VectorF(VectorF&& otro) noexcept { Intercambia(otro); }
  VectorF& operator=(VectorF&& otro) noexcept {
    if (this != &otro) {
      VectorF tmp(std::move(otro));
      Intercambia(tmp);
    }
    return *this;
  }

  // Frees the old data and makes n values (their contents are not to be relied on);
  // code 15 when they cannot be allocated.
  void Dimensiona(int32_t n) {
    Libera();
    if (n < 0) {
      tam_ = 0;
      Lanza_Error_Vector(15);
    }
    tam_ = n;
    propio_ = true;
    datos_ = Comprueba_Memoria(new (std::nothrow) T[size_t(n)]());
  }

  // Frees the data when owned and forgets it; the size is kept.
  void Libera() {
    if (propio_) delete[] datos_;
    datos_ = nullptr;
    propio_ = false;
  }

  T& Elem(int32_t i) { return datos_[Comprueba(i)]; }
  const T& Elem(int32_t i) const { return datos_[Comprueba(i)]; }
  bool Es_Indice_Valido(int32_t i) const { return i >= 0 && i < tam_; }
  int32_t Num_Elems() const { return tam_; }
  T* Datos() { return datos_; }
  const T* Datos() const { return datos_; }

  void Intercambia(VectorF& otro) noexcept {
    std::swap(tam_, otro.tam_);
    std::swap(datos_, otro.datos_);
    std::swap(propio_, otro.propio_);
  }

  T* begin() { return datos_; }
  T* end() { return datos_ ? datos_ + tam_ : datos_; }
  const T* begin() const { return datos_; }
  const T* end() const { return datos_ ? datos_ + tam_ : datos_; }

 private:
  int32_t Comprueba(int32_t i) const {
    if (!Es_Indice_Valido(i)) Lanza_Error_Vector(1);
    if (datos_ == nullptr) Lanza_Error_Vector(2);
    return i;
  }

  int32_t tam_ = 0;
  T* datos_ = nullptr;
  bool propio_ = false;
};
