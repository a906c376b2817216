/*
 * Most queries wrap one call to the installed services in a lambda and hand it to
 * En_Hilo_Principal, which runs it directly on the main thread or queues it from a worker. Results
 * come back through references the lambda captures. Conoce_Track is the exception: it queues
 * nothing, and off the main thread it answers true at once.
 */
#include "Servicios_hilo_principal.h"

#include "Plat_messages.h"

namespace {
// The slice a worker waits before it looks whether it should give up.
constexpr std::chrono::milliseconds kTramo_Espera{50};
}  // namespace

void TServiciosHiloPrincipal::Pon_Destino(TServiciosFlota* flota, TServiciosMovil* movil) {
  flota_ = flota;
  movil_ = movil;
}

// A count, not a flag, so overlapping stops nest: after true, true, false it is 1 and workers
// still give up. An extra false leaves it at 0.
void TServiciosHiloPrincipal::Parando_Hilos(bool parando) {
  if (parando)
    ++parando_;
  else if (parando_ > 0)
    --parando_;
}

bool TServiciosHiloPrincipal::En_Hilo_Principal(const std::function<void()>& llamada) {
  if (plat::Is_Main_Thread()) {
    llamada();
    return true;
  }
  // In slices: a withdrawn call never runs, so the references it holds to
  // this thread's stack stay safe whatever the outcome.
  const auto fin = std::chrono::steady_clock::now() + espera_.load();
  // With the default budget of 5000 ms and slices of 50 ms this makes about 100 tries. A stop is
  // noticed between slices; if one is already on, nothing is queued.
  while (parando_ == 0 && std::chrono::steady_clock::now() < fin)
    if (plat::Call_On_Main_Thread(llamada, kTramo_Espera)) return true;
  return false;
}

TVolGPS* TServiciosHiloPrincipal::Track_Fichero(const TStringNomFitx& fichero) {
  TVolGPS* track = nullptr;
  En_Hilo_Principal([&] {
    if (flota_) track = flota_->Track_Fichero(fichero);
  });
  return track;
}

bool TServiciosHiloPrincipal::Conoce_Track(const TVolGPS* track) {
  if (!plat::Is_Main_Thread()) return true;
  return !flota_ || flota_->Conoce_Track(track);
}

bool TServiciosHiloPrincipal::Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) {
  bool ok = false;
  DString texto;
  En_Hilo_Principal([&] {
    if (movil_) ok = movil_->Coords_a_Geocode(c, texto);
  });
  // The caller's text changes only on success, because the answer is first gathered in a local.
  if (ok) direccion = texto;
  return ok;
}

bool TServiciosHiloPrincipal::Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) {
  bool ok = false;
  TGeoCode g;
  En_Hilo_Principal([&] {
    if (movil_) ok = movil_->Direccion_Punto(c, g);
  });
  if (ok) direccion = g;
  return ok;
}

bool TServiciosHiloPrincipal::Track_Libro_Flota(const DString& identificador, const TTempsLocal& fecha,
                                                TVolGPS& track, DString& error) {
  bool ok = false;
  const bool hecho = En_Hilo_Principal([&] {
    if (movil_)
      ok = movil_->Track_Libro_Flota(identificador, fecha, track, error);
    else
      error = "no fleet logbook";
  });
  // hecho tells a call that never ran from one that ran and failed with its own error.
  if (!hecho) error = "the program did not answer";
  return ok;
}

double TServiciosHiloPrincipal::Altura_Terreno(const TPuntoCoord& c, double defecto) {
  double altura = defecto;
  En_Hilo_Principal([&] {
    if (movil_) altura = movil_->Altura_Terreno(c, defecto);
  });
  return altura;
}

void TServiciosHiloPrincipal::Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b,
                                             TPolilineaCoords& polilinea, double paso) {
  En_Hilo_Principal([&] {
    if (movil_) movil_->Perfil_Terreno(a, b, polilinea, paso);
  });
}
