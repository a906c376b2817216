#pragma once
// What the viewer data answers its fleet and the fleet's mobiles: the
// recording track of a new mobile (the document's track of that file, else
// a new one read from the file and added to the document), whether a track
// is still the document's, the address of a position, the ground elevation
// and the ground profile ahead from the document's reliefs. These run on the
// main thread only; the live threads reach them through
// TServiciosHiloPrincipal, which the start-up installs in the viewer's fleet.
#include "Control_flota.h"
#include "Servicios_hilo_principal.h"

class TDatos_Senderix;

class TServiciosFlotaVisor : public TServiciosFlota, public TServiciosMovil {
 public:
  explicit TServiciosFlotaVisor(TDatos_Senderix& datos) : datos_(datos) {}

  TVolGPS* Track_Fichero(const TStringNomFitx& fichero) override;
  bool Conoce_Track(const TVolGPS* track) override;
  TServiciosMovil* Servicios_Movil() override { return this; }

  bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) override;
  // Through the vector maps of the charts.
  bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) override;
  // The mobile's flight of that day in the program's logbook, added when missing.
  bool Track_Libro_Flota(const DString& identificador, const TTempsLocal& fecha, TVolGPS& track,
                         DString& error) override;
  double Altura_Terreno(const TPuntoCoord& c, double defecto) override;
  // Samples every `paso` metres from a to b, both ends included; where no
  // relief covers a sample its altitude is 0. Nothing without reliefs.
  void Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                      double paso) override;

 private:
  TDatos_Senderix& datos_;
};

// The services of the program's viewer, for its whole run: installs them in
// the viewer's fleet; null takes the viewer away (every later question
// answers "nothing known"). Main thread.
void Instala_Servicios_Flota(TDatos_Senderix* datos);
// The services the fleet of the program's viewer uses.
TServiciosHiloPrincipal& Servicios_Flota_Programa();
