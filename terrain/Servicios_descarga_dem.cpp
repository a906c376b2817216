#include "Servicios_descarga_dem.h"

#include "Dem.h"
#include "Descargador_mapas.h"
#include "Dialogo_fichero.h"

#include <utility>

namespace {

void Repara(const char* fichero, double umbral) {
  Tdem dem(nullptr, nullptr);
  DString error;
  if (!dem.Lee2(fichero, error, true, nullptr)) return;
  if (!dem.Arregla_Agujeros(nullptr, umbral, error, nullptr)) return;
  dem.Graba_Bil(error, nullptr);
}

bool Convierte(const char* grid, const char* hdr, DString& error) {
  Tdem dem(nullptr, nullptr);
  TProyeccion geograficas;
  geograficas.Asigna_Tipo(1);
  bool necesita_proyeccion = false;
  if (!dem.Importa(grid, necesita_proyeccion, error, &geograficas, 0, nullptr)) return false;
  if (necesita_proyeccion) {
    error = "Error reading the downloaded grid";
    return false;
  }
  return dem.Gravate_Como(hdr, error, nullptr);
}

}  // namespace

void Instala_Servicios_Descarga_Dem() {
  TServiciosDescargaDem s;
  s.Dialogo_Guardar = [](int tipo, TStringNomFitx& nombre, const char* titulo) {
    return Dialogo_Fichero(tipo, nombre, DIALOGO_GUARDAR, titulo);
  };
  s.Repara_Dem = &Repara;
  s.Convierte_Grid_Hdr = &Convierte;
  Pon_Servicios_Descarga_Dem(std::move(s));
}
