/*
 * Fetches the SRTM tile under the centre of the area and leaves it as an elevation file. Descarga
 * picks the server folder with Indice_Zona, asks the maker's server for the base address, builds
 * the tile's address from both and downloads the zip into the reliefs folder. Descomprime_Tile
 * then unpacks it beside the zip, offers to move it and calls Repara_Dem. The two last steps share
 * *Fichero_Resultado, which must name the file's current place before the repair opens it.
 */
#include "Descargador_mapas_dem_hgt100.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Zip_qor.h"

// Gives an empty text when there is no configuration object, just as when the value is not set.
DString Enlace_SRTM() {
  DString valor;
  if (config) config->Lee_Valor(valor, "Internet", "SRTM_Link");
  valor.Quita_Blancos();
  return valor;
}

// The last zone overlaps all the others and must stay last: 20 E 50 N lies in both the first and
// the last and gets index 0, while 22 W 64 N lies only in the last and gets 6.
TDescargador_Dem_HGT100::TDescargador_Dem_HGT100() {
  // The first zone that holds a point wins: the order matters.
  Zonas.Inserta(new TZonaHGT(-20, 36, 180, 60, "Eurasia"));
  Zonas.Inserta(new TZonaHGT(60, -10, 180, 36, "Eurasia"));
  Zonas.Inserta(new TZonaHGT(-180, 15, -40, 60, "North_America_3arcsec/3arcsec"));
  Zonas.Inserta(new TZonaHGT(-85, -60, -30, 15, "South_America"));
  Zonas.Inserta(new TZonaHGT(-30, -36, 60, 35, "Africa"));
  Zonas.Inserta(new TZonaHGT(110, -45, 160, -10, "Australia"));
  Zonas.Inserta(new TZonaHGT(-179, -80, 179, 80, "Islands"));
}

TDescargador_Dem_HGT100::~TDescargador_Dem_HGT100() = default;

int TDescargador_Dem_HGT100::Indice_Zona(const TRectCoord& zona) const {
  TPuntoCoord centro;
  if (!zona.Valido || !zona.Centro(centro)) return -1;
  const vector2D p(centro.Longitud, centro.Latitud);
  for (int i = 0; i < Zonas.Num_Elems(); ++i)
    if (Zonas.Elem_Const(i).Limites.Contiene(p)) return i;
  return -1;
}

// Tiles are named by their south-west corner, but the int conversion cuts towards zero, so
// negative values go down one more: 33.4 S becomes -33, then -34, and gives S34; 41.7 N stays at
// 41 and gives N41.
DString TDescargador_Dem_HGT100::Nombre_Tile(double longitud, double latitud) {
  int lat = int(latitud);
  if (latitud < 0) --lat;
  int lon = int(longitud);
  if (longitud < 0) --lon;
  char texto[40];
  std::snprintf(texto, sizeof texto, "%c%02d%c%03d.hgt.zip", latitud >= 0 ? 'N' : 'S', std::abs(lat),
                longitud >= 0 ? 'E' : 'W', std::abs(lon));
  return DString(texto);
}

void TDescargador_Dem_HGT100::Descripcion(DString& texto, bool& disponible, const TRectCoord&) {
  texto = "The Shuttle Radar Topography Mission (SRTM)\r\n";
  texto.Anade_Texto(Idioma_Mapas.Texto(130));
}

void TDescargador_Dem_HGT100::Nombre(DString& texto) { texto = "DEM SRTM 90m x 90m"; }

void TDescargador_Dem_HGT100::Enlaces_Web(DString& texto1, DString&, DString&) { texto1 = Enlace_SRTM(); }

bool TDescargador_Dem_HGT100::Descarga(DString& error) {
  const int zona = Indice_Zona(Zona);
  if (zona < 0) {
    error = "Sorry, this area is not avaible in the SRTM server";
    return false;
  }
  // Both corners are changed in place to degrees, so the averages below are a longitude and a
  // latitude, as Nombre_Tile needs.
  Zona.Esquina1.Cambia_Proyeccion(1, true, -1);
  Zona.Esquina2.Cambia_Proyeccion(1, true, -1);
  const double lon = (Zona.Esquina1.X() + Zona.Esquina2.X()) / 2;
  const double lat = (Zona.Esquina1.Y() + Zona.Esquina2.Y()) / 2;
  Monitor.Pon_Texto(Idioma_Mapas.Texto(36));

  const DString servidor = Servidor_Fabricante();
  DString url = servidor;
  url.Anade_Texto("dir_hgt100.dat?").Anade(Texto_Cliente());
  DString respuesta, error_cliente;
  if (servidor.Es_Vacia() || !Internet.Pide_URL(url.Texto(), respuesta, error_cliente)) {
    error = Idioma_Mapas.Texto(35);
    return false;
  }
  // Two parts: the status line and the rest, the base address of the tiles.
  const std::string r = respuesta.A_AnsiString();
  // For "VOID", CR, LF and an address, i is 0, fin1 is 4 and i2 is 6. Each search starts only if
  // the one before found something, so a missing part ends as npos in i2.
  size_t i = r.find_first_not_of("\r\n");
  const size_t fin1 = i == std::string::npos ? std::string::npos : r.find_first_of("\r\n", i);
  const size_t i2 = fin1 == std::string::npos ? std::string::npos : r.find_first_not_of("\r\n", fin1);
  if (i == std::string::npos || i2 == std::string::npos) {
    error = "Error downloadingmaps 55";
    return false;
  }
  const std::string primera = r.substr(i, fin1 - i);
  std::string base = r.substr(i2);
  // A line end after the address would end up inside the tile's address.
  while (!base.empty() && (base.back() == '\r' || base.back() == '\n')) base.pop_back();
  // Any first line other than VOID is itself the server's message and goes to the user as it is.
  if (primera != "VOID") {
    error = primera;
    return false;
  }
  const DString tile = Nombre_Tile(lon, lat);
  url = base;
  // The address is base, zone folder and tile name; the index comes from the same area centre that
  // named the tile.
  url.Anade_Texto("/").Anade(Zonas.Elem_Const(zona).Carpeta).Anade_Texto("/").Anade(tile);

  TStringNomFitx local;
  local.Compone(Carpeta_Relieves().Texto(), tile.Texto());
  Monitor.Pon_Texto("");
  // The tile may be there from an earlier run: a refusal or a damaged
  // archive must not replace it.
  Internet.Rechaza_Paginas_Error = true;
  std::string hgt = local.Texto();
  // Cuts ".zip", which Nombre_Tile puts at the end of each name: N41E002.hgt.zip leaves
  // N41E002.hgt, the member the archive must contain.
  hgt.resize(hgt.size() - 4);
  bool sin_miembro = false;
  if (!Descarga_Zip(url.Texto(), local.Texto(), TStringNomFitx(hgt).Nombre().Texto(), error, sin_miembro)) {
    // Descarga_Zip leaves error empty in this one case, so the message has to be set here.
    if (sin_miembro) error = "Error unziping the downloaded file.";
    return false;
  }
  Monitor.Pon_Texto("Decompresing files...");
  return Descomprime_Tile(local.Texto(), error);
}

bool TDescargador_Dem_HGT100::Descomprime_Tile(const char* zip, DString& error) {
  const TStringNomFitx fichero_zip(zip);
  if (!fichero_zip.Existe()) {
    error = "Error: zipped file not found";
    return false;
  }
  std::string hgt(zip);
  // A path shorter than four characters gives an empty name instead of a size that wraps round to
  // a huge number.
  hgt.resize(hgt.size() >= 4 ? hgt.size() - 4 : 0);
  // Set before the dialog, so that a user who declines to choose a place still gets the name of
  // the unpacked tile.
  if (Fichero_Resultado) Fichero_Resultado->Asigna(hgt.c_str());
  const TStringNomFitx nombre_hgt(hgt);
  if (!Extrae_Fichero_Zip(zip, nombre_hgt.Nombre().Texto(), hgt.c_str(), false)) {
    error = "Error unziping the downloaded file.";
    return false;
  }
  // Only the folder and the extension may change: the name says where the tile lies.
  TStringNomFitx propuesto;
  propuesto.Compone(Carpeta_Relieves().Texto(), nombre_hgt.Nombre().Texto());
  const DString base_propuesta = propuesto.Nombre_Sin_Extension();
  TStringNomFitx elegido;
  for (;;) {
    // Each turn starts again from the proposal, so a rejected name is not offered a second time.
    elegido = propuesto;
    if (!Dialogo_Guardar(45, elegido, Idioma_Mapas.Texto(33))) {
      // A cancelled run is no success, whatever the dialog was doing.
      if (!Monitor.Cancelado()) return true;
      error = Idioma_DorodEDE.Texto(81);
      return false;
    }
    // N41E002 in another folder or with another extension is accepted; a different base name
    // brings the message and the dialog back.
    if (elegido.Nombre_Sin_Extension() == base_propuesta) break;
    const std::string titulo = Idioma_DorodEDE.Texto(1);
    if (!En_Hilo_Principal([&] { plat::Message_Box(Idioma_Windows.Texto(59), titulo, plat::MB_OK); }))
      return true;
  }
  // If the move fails the unpacked tile is still in place, so the result keeps that name and the
  // run goes on.
  if (elegido.Distinto(hgt.c_str()) && Mueve_Fichero(hgt.c_str(), elegido.Texto()) && Fichero_Resultado)
    Fichero_Resultado->Copia(elegido);
  Repara_Dem();
  return true;
}

// Does nothing without an installed service or a result name. The threshold makes a cell of -32768
// a hole to fill and leaves one of -400 alone.
void TDescargador_Dem_HGT100::Repara_Dem() {
  const auto repara = Servicios_Descarga_Dem().Repara_Dem;
  if (repara && Fichero_Resultado) repara(Fichero_Resultado->Texto(), -9998.0);
}
