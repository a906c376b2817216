#pragma once
// Free points joined to a routing network: a point matched to the nearest
// node or link (TPosicionRed), and the pseudo network of one search that joins
// a start and a destination lying on links to the graph without touching the
// stored records (TPseudoRed).
//
// The pseudo network holds a start node -510 with links to the two ends of
// its link, a destination node -511, and edited copies of those end nodes
// whose links to the other end lead to -510 or -511 instead. While it is
// filled, TRedMapa::Nodo answers those copies in place of the real records.
#include <cstdint>
#include <memory>
#include <thread>

#include "Punt_coords.h"

class TNodoRed;
class TPolilineaCoords;
class TRedMapa;

class TPosicionRed {
 public:
  int32_t Id_Carretera = -1;  // road id of the link, -1 when not on a link
  float Posicion = -1.0f;     // where on the road polyline, as the network's projection gives it
  TPuntoCoord Punto;          // nearest point on the road (undefined for a node reference)
  int32_t Nodo_A = -1;        // the link's ends; -1 for a node reference
  int32_t Nodo_B = -1;

  bool En_Enlace() const { return Nodo_A >= 0; }
  void Reinicia() { *this = TPosicionRed(); }
};

class TPseudoRed {
 public:
  static constexpr int Bytes_Copia = 4 + 7 * 16;

  TPseudoRed();
  ~TPseudoRed();
  TPseudoRed(const TPseudoRed&) = delete;
  TPseudoRed& operator=(const TPseudoRed&) = delete;

  // Start and destination indexes below 0 become -510 and -511 and are joined
  // through their references; a start heading of -1 (none) leaves both
  // directions along the start link open.
  void Prepara(int32_t& inicio, const TPosicionRed& ref_inicio, double rumbo, int32_t& destino,
               const TPosicionRed& ref_destino, TRedMapa& red);
  // Anchors free: the network answers its own records again.
  void Reinicia();
  bool Activa() const;
  // The thread that prepared it: only it sees the pseudo records.
  std::thread::id Hilo() const { return hilo_; }

  // The pseudo record of an index: -510, -511, then the destination copies and
  // the start copies by their anchors; null otherwise.
  const TNodoRed* Nodo(int32_t n) const;
  // Positions of -510 and -511 only.
  bool Coordenadas(int32_t n, float& x, float& y) const;

  // Slots 0, 1: start copies; 2, 3: destination copies.
  void Copia_Nodo(int hueco, const TNodoRed* fuente, int32_t indice_fuente);
  void Redirige_Enlaces(int hueco, int32_t objetivo_viejo, int32_t pseudo, float longitud);
  int32_t Ancla(int hueco) const { return ancla_[hueco]; }
  // Road geometry: 0 start to A, 1 start to B, 2 A' to destination, 3 B' to destination.
  const TPolilineaCoords& Polilinea(int i) const { return *polilineas_[i]; }

 private:
  uint8_t inicio_[4 + 2 * 16] = {};
  uint8_t destino_[4] = {};
  float inicio_xy_[2] = {0, 0};
  float destino_xy_[2] = {0, 0};
  uint8_t copias_[4][Bytes_Copia] = {};
  float copias_xy_[4][2] = {};
  int32_t ancla_[4] = {-1, -1, -1, -1};
  bool con_inicio_ = false, con_destino_ = false;
  std::thread::id hilo_;
  std::unique_ptr<TPolilineaCoords> polilineas_[4];
};
