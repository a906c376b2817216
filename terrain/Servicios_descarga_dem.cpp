#include "Servicios_descarga_dem.h"

#include "Dem.h"
#include "Descargador_mapas.h"
#include "Dialogo_fichero.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace {

// The tile was just unzipped and its archive stays beside it: a tile without
// holes is not written again, and the backup a repair's save makes of the
// tile as it came out of the archive goes (one kept from before stays).
void Repara(const char* fichero, double umbral) {
  Tdem dem(nullptr, nullptr);
  DString error;
  if (!dem.Lee2(fichero, error, true, nullptr)) return;
  bool huecos = false;
  for (int r = 0; r < dem.Num_Filas && !huecos; ++r)
    for (int c = 0; c < dem.Num_Columnas && !huecos; ++c) huecos = dem.Altura_Celda(c, r, 1) < umbral;
  if (!huecos) return;
  if (!dem.Arregla_Agujeros(nullptr, umbral, error, nullptr)) return;
  const std::string bak = std::string(fichero) + ".BAK";
  std::error_code ec;
  const bool habia_copia = std::filesystem::exists(bak, ec);
  if (dem.Graba_Bil(error, nullptr) && !habia_copia) std::filesystem::remove(bak, ec);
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
