#pragma once
// The viewer data's services as the fleet and its mobiles use them from any
// thread. The live threads ask for a new mobile's track, an address or the
// fleet logbook while the main thread paints and edits the same document:
// every question that needs the viewer's data is run on the main thread,
// the asking thread waiting for it (a queued call). A thread never waits
// forever: it gives up when the fleet is stopping its live threads (the main
// thread may be waiting for that very thread to end) or after a budget, and
// then takes the answer of "nothing known". Whether a track is still the
// viewer's is answered only on the main thread; a worker keeps its link.
#include <atomic>
#include <chrono>
#include <functional>

#include "Control_flota.h"

class TServiciosHiloPrincipal : public TServiciosFlota, public TServiciosMovil {
 public:
  static constexpr std::chrono::milliseconds kEspera_Defecto{5000};

  TServiciosHiloPrincipal() = default;
  TServiciosHiloPrincipal(const TServiciosHiloPrincipal&) = delete;
  TServiciosHiloPrincipal& operator=(const TServiciosHiloPrincipal&) = delete;

  // The viewer's own services, used on the main thread only; null ends
  // every answer at "nothing known". Called on the main thread.
  void Pon_Destino(TServiciosFlota* flota, TServiciosMovil* movil);
  // The longest a worker waits for the main thread.
  void Pon_Espera(std::chrono::milliseconds espera) { espera_ = espera; }

  // ---- TServiciosFlota ----
  TVolGPS* Track_Fichero(const TStringNomFitx& fichero) override;
  bool Conoce_Track(const TVolGPS* track) override;
  TServiciosMovil* Servicios_Movil() override { return this; }
  void Parando_Hilos(bool parando) override;

  // ---- TServiciosMovil ----
  bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) override;
  bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) override;
  bool Track_Libro_Flota(const DString& identificador, const TTempsLocal& fecha, TVolGPS& track,
                         DString& error) override;
  double Altura_Terreno(const TPuntoCoord& c, double defecto) override;
  void Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                      double paso) override;

 private:
  // Runs the call on the main thread (at once there); false when the worker
  // gave up and the call never ran.
  bool En_Hilo_Principal(const std::function<void()>& llamada);

  TServiciosFlota* flota_ = nullptr;  // main thread only
  TServiciosMovil* movil_ = nullptr;  // main thread only
  std::atomic<int> parando_{0};
  std::atomic<std::chrono::milliseconds> espera_{kEspera_Defecto};
};
