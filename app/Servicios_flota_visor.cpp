/*
 * Answers the questions of the fleet and its mobiles from the viewer's document, mostly by passing
 * them on to its flights, charts and reliefs. Instala_Servicios_Flota makes one object for the
 * document and sets it as the target of a long-lived bridge, which is what the fleet holds. The
 * object keeps a reference to the document, so the services must be taken away before the document
 * is destroyed.
 */
#include "Servicios_flota_visor.h"

#include <cmath>
#include <memory>

#include "Datos_senderix.h"
#include "Libro_de_vuelo.h"
#include "Polilineas.h"

TVolGPS* TServiciosFlotaVisor::Track_Fichero(const TStringNomFitx& fichero) {
  const int i = datos_.Vuelos.Busca_Fichero(fichero.Texto());
  if (i >= 0 && datos_.Vuelos.Existe_Track(i)) return &datos_.Vuelos.Track(i);
  auto track = std::make_unique<TVolGPS>(nullptr);
  if (!fichero.Es_Vacio() && fichero.Existe()) {
    DString error;
    track->Abre(fichero.Texto(), error, nullptr);  // an unreadable file leaves the track empty
  }
  // Set even when nothing was read, so the new track carries the requested name.
  track->Fichero = fichero;
  // The pointer is kept before release() empties the unique_ptr and hands the track to the
  // document.
  TVolGPS* r = track.get();
  datos_.Vuelos.Anyade_Track(track.release(), -1);
  return r;
}

bool TServiciosFlotaVisor::Conoce_Track(const TVolGPS* track) { return track && datos_.Busca_Track(track); }

bool TServiciosFlotaVisor::Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) {
  return datos_.Coords_a_Geocode(c, direccion);
}

bool TServiciosFlotaVisor::Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) {
  return datos_.Charts.Direccion_Punto(c, direccion);
}

bool TServiciosFlotaVisor::Track_Libro_Flota(const DString& identificador, const TTempsLocal& fecha, TVolGPS& track,
                                             DString& error) {
  return Libro_Vuelos().Abre_Track_Movil(identificador.Texto(), fecha, track, error);
}

double TServiciosFlotaVisor::Altura_Terreno(const TPuntoCoord& c, double defecto) {
  return datos_.Get_Altura(c, defecto);
}

void TServiciosFlotaVisor::Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                                          double paso) {
  // Written as !(paso > 0) so that a NaN step is rejected along with zero and negative ones.
  if (!datos_.Relieves.Hay_Relieves() || !(paso > 0)) return;
  const double largo = a.Distancia(b, 1);
  if (!(largo >= 0)) return;
  const double rumbo = a.Calcula_Rumbo(b);
  // For 100 m in steps of 30, n is 3: samples at 0, 30 and 60 m, then b itself.
  const int n = int(std::lround(largo / paso));
  for (int i = 0; i <= n; ++i) {
    TPuntoCoord c;
    if (i == n)
      c = b;
    else
      a.Desplaza(c, rumbo, i * paso);
    c.Altitud = float(datos_.Get_Altura(c, 0.0));
    polilinea.Anyade_Punto(c);
  }
}

namespace {
std::unique_ptr<TServiciosFlotaVisor>& Servicios_Visor() {
  static std::unique_ptr<TServiciosFlotaVisor> s;
  return s;
}
}  // namespace

TServiciosHiloPrincipal& Servicios_Flota_Programa() {
  // Never destroyed before the fleets that hold it.
  static TServiciosHiloPrincipal* s = new TServiciosHiloPrincipal;
  return *s;
}

void Instala_Servicios_Flota(TDatos_Senderix* datos) {
  TServiciosHiloPrincipal& hilo = Servicios_Flota_Programa();
  // The bridge lets go of the old services before they are destroyed, so it never points at a
  // deleted object.
  hilo.Pon_Destino(nullptr, nullptr);
  Servicios_Visor().reset();
  if (!datos) return;
  Servicios_Visor() = std::make_unique<TServiciosFlotaVisor>(*datos);
  // The same object fills both roles, the fleet's and the mobiles'.
  hilo.Pon_Destino(Servicios_Visor().get(), Servicios_Visor().get());
  datos->Flota.Pon_Servicios(&hilo);
}
