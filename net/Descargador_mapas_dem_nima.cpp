/*
 * Downloads a DTED level 0 grid for a widened area and turns it into an HDR elevation file.
 * Descarga enlarges Zona, lets the inherited Descarga_Area fetch the archive and passes its path
 * to Convierte_Dem, which unpacks, places and converts the grid. The downloaded files are deleted
 * only after the conversion succeeds.
 */
#include "Descargador_mapas_dem_nima.h"

#include <string>

#include "Idioma_gps.h"
#include "Zip_qor.h"

double TDescargador_Dem_Nima::Amplia_Minimo(double v) {
  v -= 0.5;
  if (v < 0) v -= 1;
  return double(int(v));
}

void TDescargador_Dem_Nima::Descripcion(DString& texto, bool&, const TRectCoord&) { texto = Idioma_Mapas.Texto(68); }

void TDescargador_Dem_Nima::Nombre(DString& texto) { texto = "DEM NIMA DTED0 1Km x 1Km"; }

bool TDescargador_Dem_Nima::Descarga(DString& error) {
  Zona.Esquina1.Cambia_Proyeccion(1, true, -1);
  Zona.Esquina2.Cambia_Proyeccion(1, true, -1);
  TPuntoCoord c1 = Zona.Esquina1.Coord, c2 = Zona.Esquina2.Coord;
  // Corner 1 must hold the lower longitude and latitude, or the margins would shrink the area.
  // Zona itself is rewritten below, because Descarga_Area reads the corners from there.
  c1.Longitud = Amplia_Minimo(c1.Longitud);
  c1.Latitud = Amplia_Minimo(c1.Latitud);
  c2.Longitud = Amplia_Maximo(c2.Longitud);
  c2.Latitud = Amplia_Maximo(c2.Latitud);
  Zona.Esquina1.Asigna_Grados(c1);
  Zona.Esquina2.Asigna_Grados(c2);
  TStringNomFitx zip;
  if (!Descarga_Area("dem_nima.dat", error, "DTED", "D0", zip)) return false;
  return Convierte_Dem(zip.Texto(), error);
}

bool TDescargador_Dem_Nima::Convierte_Dem(const char* zip, DString& error) {
  if (!TStringNomFitx(zip).Existe()) {
    error = "Error: zipped file not found";
    return false;
  }
  TStringNomFitx grid(zip);
  // Must give the same name that Descarga_Area required inside the archive.
  grid.Cambia_Extension("");
  if (!Extrae_Fichero_Zip(zip, grid.Nombre().Texto(), grid.Texto(), false)) {
    error = "Error: Sorry, there is not a map avaible for this ZONE.";
    return false;
  }
  TStringNomFitx elegido;
  elegido.Compone(Carpeta_Relieves().Texto(), grid.Nombre().Texto());
  elegido.Cambia_Extension("HDR");
  const bool confirmado = Dialogo_Guardar(23, elegido, Idioma_Mapas.Texto(33));
  // The dialog works with the HDR name, but the file being moved is the grid, which takes the FIL
  // extension beside it.
  elegido.Cambia_Extension("FIL");
  if (confirmado && elegido.Distinto(grid.Texto()) && Mueve_Fichero(grid.Texto(), elegido.Texto())) grid = elegido;
  TStringNomFitx hdr(grid);
  hdr.Cambia_Extension("HDR");
  // Until the conversion succeeds the result names the grid, the file that a failure leaves
  // behind.
  if (Fichero_Resultado) Fichero_Resultado->Copia(grid);
  const auto convierte = Servicios_Descarga_Dem().Convierte_Grid_Hdr;
  if (!convierte) {
    error = "Error: no elevation model reader";
    return false;
  }
  if (!convierte(grid.Texto(), hdr.Texto(), error)) return false;
  // Only now: a failed save keeps the downloaded grid.
  grid.Borra();
  TStringNomFitx(zip).Borra();
  if (Fichero_Resultado) Fichero_Resultado->Copia(hdr);
  return true;
}
