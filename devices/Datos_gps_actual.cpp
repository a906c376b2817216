/*
 * Turns live GPS readings into track points and marks the newest reading of each mobile in a list.
 * The list starts with one element, which trimming keeps.
 */
#include "Datos_gps_actual.h"

#include <string>
#include <vector>

#include "Punt_vol.h"

void TDatosGPSActual::A_Punto_Track(TPuntVol& p) const {
  p.Coord = Coord;
  p.Hora = Hora;
  p.Satelites = int8_t(uint8_t(Satelites & 0xFF));
  p.Velocidad = float(Velocidad);
  p.Alt_GPS = Coord.Altitud;
  // Stays at -1000 unless the reading has a barometric altitude.
  p.Alt_Baro = -1000.f;
  if (Rumbo >= 0) p.Rumbo = float(Rumbo);
  if (Hay_Vario) p.Vario = float(Vario);
  if (Hay_Vel_Aire) p.Vel_Aire = float(Vel_Aire);
  if (Hay_Alt_Baro) p.Alt_Baro = float(Alt_Baro);
  if (Hay_Temperatura) p.Pon_Temperatura(float(Temperatura));
}

TVecDatosGPSActual::TVecDatosGPSActual() : VectorP<TDatosGPSActual>(20, 1000, true) {
  Inserta(new TDatosGPSActual);
}

void TVecDatosGPSActual::Deja_Primero() {
  // Deleting from the end keeps the lower indices valid.
  for (int i = Num_Elems() - 1; i >= 1; --i) Borra_Elem(i);
}

void TVecDatosGPSActual::Marca_Ultimos(TVecDatosGPSActual& lista) {
  struct Entrada {
    std::string id;
    int indice;
    TTempsUTC hora;
  };
  std::vector<Entrada> vistos;
  vistos.reserve(20);
  for (int i = lista.Num_Elems() - 1; i >= 0; --i) {
    if (!lista.Existe(i)) continue;
    TDatosGPSActual& d = lista.Elem(i);
    d.Ultimo_Movil = false;
    if (!d.Vivo) continue;
    const std::string id(d.Id_Movil.Vista());
    Entrada* e = nullptr;
    for (auto& v : vistos)
      if (v.id == id) e = &v;
    if (!e) {
      vistos.push_back({id, i, d.Hora});
    } else if (e->hora.Menor(d.Hora)) {
      // Only a strictly later time replaces the entry, so on equal times at indices 3 and 7 the 7,
      // seen first, stays marked.
      e->indice = i;
      e->hora = d.Hora;
    }
  }
  for (const auto& v : vistos) lista.Elem(v.indice).Ultimo_Movil = true;
}
