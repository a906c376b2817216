#pragma once
// The points of a track, with the positions the track drawing caches for
// each: the point in the drawing's projection and its last pixel. Only drawn
// tracks need them, so they live in a table beside the points, made on the
// first write, instead of in every point: a loaded track that is never drawn
// carries none. The table follows the points through every insertion,
// removal, swap and exchange of this container; a point taken out of it (or
// put in) by pointer leaves its positions behind (a new one has the defaults)
// and the next drawing projects again.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Punt_vol.h"
#include "Vectores.h"
#include "Vectorq.h"

// The drawing positions of one point.
struct TPosicionesPunto {
  vector3D Pos_Proyectada{0, 0, 0};  // in the track's projection (TVolGPS::Proyeccion)
  int32_t Pos_Pantalla[2] = {0, 0};  // last screen position
};

class TPuntosTrack : public VectorQ<TPuntVol> {
 public:
  using Base = VectorQ<TPuntVol>;
  using Base::Base;
  TPuntosTrack(TPuntosTrack&& o) noexcept : Base() { Intercambia(o); }
  TPuntosTrack& operator=(TPuntosTrack&& o) noexcept {
    if (this != &o) {
      TPuntosTrack tmp(std::move(o));
      Intercambia(tmp);
    }
    return *this;
  }

  // The positions of point i; the defaults while it has none.
  const TPosicionesPunto& Posiciones(int32_t i) const {
    static const TPosicionesPunto ninguna;
    return i >= 0 && size_t(i) < posiciones_.size() ? posiciones_[size_t(i)] : ninguna;
  }
  // For writing: the table grows to every point (code 7 outside them).
  TPosicionesPunto& Posiciones(int32_t i) {
    if (i < 0 || i >= Num_Elems()) Lanza_Error_Vector(7);
    if (size_t(i) >= posiciones_.size()) posiciones_.resize(size_t(Num_Elems()));
    return posiciones_[size_t(i)];
  }
  // The whole table, made to reach every point (null without points).
  TPosicionesPunto* Posiciones_Todas() {
    const size_t n = size_t(Num_Elems());
    if (posiciones_.size() < n) posiciones_.resize(n);
    return n ? posiciones_.data() : nullptr;
  }
  // Bytes the table holds (for memory accounting).
  size_t Bytes_Posiciones() const { return posiciones_.capacity() * sizeof(TPosicionesPunto); }
  // Drops the table (every point back to the defaults).
  void Olvida_Posiciones() { std::vector<TPosicionesPunto>().swap(posiciones_); }

  // The container's changes, each keeping the table beside its points.
  int32_t Inserta(TPuntVol* elem, int32_t indice = -1) {
    const int32_t antes = Num_Elems();
    const bool ocupado = indice >= 0 && indice < antes && Existe(indice);
    const int32_t pos = Base::Inserta(elem, indice);
    if (ocupado && size_t(pos) < posiciones_.size())
      posiciones_.insert(posiciones_.begin() + pos, TPosicionesPunto());
    else if (size_t(pos) < posiciones_.size())
      posiciones_[size_t(pos)] = TPosicionesPunto();
    Recorta();
    return pos;
  }
  void Quita_Ultimo() {
    Base::Quita_Ultimo();
    Recorta();
  }
  void Borra_Elem(int32_t i) {
    const int32_t antes = Num_Elems();
    Base::Borra_Elem(i);
    Quita_Posicion(i, antes);
  }
  void Cierra_Hueco(int32_t i) {
    const int32_t antes = Num_Elems();
    Base::Cierra_Hueco(i);
    Quita_Posicion(i, antes);
  }
  void Intercambia_Elems(int32_t a, int32_t b) {
    Base::Intercambia_Elems(a, b);
    const size_t m = size_t(std::max(a, b));
    if (m < posiciones_.size())
      std::swap(posiciones_[size_t(a)], posiciones_[size_t(b)]);
    else if (size_t(std::min(a, b)) < posiciones_.size()) {
      posiciones_.resize(size_t(Num_Elems()));
      std::swap(posiciones_[size_t(a)], posiciones_[size_t(b)]);
    }
  }
  void Reserva(int32_t n, bool contiguo) {
    Base::Reserva(n, contiguo);
    Recorta();
  }
  void Vacia() {
    Base::Vacia();
    Olvida_Posiciones();
  }
  void Intercambia(TPuntosTrack& otro) noexcept {
    Base::Intercambia(otro);
    posiciones_.swap(otro.posiciones_);
  }

 private:
  // The table never reaches past the points.
  void Recorta() {
    const size_t n = size_t(Num_Elems());
    if (posiciones_.size() > n) posiciones_.resize(n);
  }
  // Point i went away (antes: the count before).
  void Quita_Posicion(int32_t i, int32_t antes) {
    if (Num_Elems() < antes && i >= 0 && size_t(i) < posiciones_.size())
      posiciones_.erase(posiciones_.begin() + i);
    Recorta();
  }

  std::vector<TPosicionesPunto> posiciones_;
};
