/*
 * Hands the map index a set of grid operations that take plain TElementoGPS references and forward
 * each call to Tdem. The casts back to Tdem are unchecked, so an element passed in has to be one,
 * as those made by Crea are.
 */
#include "Dem_indice.h"

#include "Dem.h"
#include "Indice_mapas.h"

namespace {

// The index keeps grids as bare headers: no samples are ever read here.
class TServiciosDem final : public TServiciosDemIndice {
 public:
  TElementoGPS* Crea() override { return new Tdem(nullptr, nullptr); }
  bool Lee_Cabecera(TElementoGPS& dem, const char* fichero, DString& error) override {
    return static_cast<Tdem&>(dem).Lee_Cabecera(fichero, error);
  }
  bool Graba_Binaria(TElementoGPS& dem, TFicheroQOR& f) override {
    return static_cast<Tdem&>(dem).Graba_Cabecera_Binaria(f);
  }
  bool Lee_Binaria(TElementoGPS& dem, TFicheroQOR& f) override {
    return static_cast<Tdem&>(dem).Lee_Cabecera_Binaria(f);
  }
  bool Contiene(TElementoGPS& dem, const TPuntoCoord& c) override {
    return static_cast<Tdem&>(dem).Contiene_Coord(c, false, false);
  }
  double Tam_Celda(const TElementoGPS& dem) override { return static_cast<const Tdem&>(dem).Tam_Celda_Metros; }
  double Num_Celdas(const TElementoGPS& dem) override {
    const auto& d = static_cast<const Tdem&>(dem);
    return double(d.Num_Filas) * double(d.Num_Columnas);
  }
};

}  // namespace

void Instala_Dems_Indice_Mapas() {
  // Static, so that the address handed over stays good after this function returns.
  static TServiciosDem servicios;
  Pon_Servicios_Dem_Indice(&servicios);
}
