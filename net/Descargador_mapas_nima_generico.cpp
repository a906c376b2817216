/*
 * Orders a raster extract from a web service that prepares it while the client waits, then
 * downloads the archive. Descarga_Area drives it all: Pregunta_Servidor gives the server's base
 * address, Consulta builds the order, and Lee_Anuncio examines each page until one announces the
 * file. While none does, Siguiente_Direccion finds the next page to ask for. The announced link,
 * name and size then feed Descarga_Zip, and the archive's path goes back to the caller.
 */
#include "Descargador_mapas_nima_generico.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Config_gps.h"
#include "Idioma_gps.h"

namespace {

constexpr const char* kListo = "Your file is now ready for download";

std::string Recorta(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

size_t Busca_Sin_Caso(const std::string& texto, const char* buscado, size_t desde) {
  const std::string b(buscado);
  // The start is limited to the text's length, since an iterator past the end is undefined. The
  // casts to unsigned char are needed because tolower must not receive the negative values that a
  // signed char can hold.
  auto it = std::search(texto.begin() + std::min(desde, texto.size()), texto.end(), b.begin(), b.end(),
                        [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
  return it == texto.end() ? std::string::npos : size_t(it - texto.begin());
}

// The first configured map folder; the reliefs folder when none is set.
DString Primera_Carpeta_Mapas() {
  if (config && config->Dir_Mapas.Num() > 0 && !config->Dir_Mapas.Carpeta(0).Es_Vacia())
    return config->Dir_Mapas.Carpeta(0);
  return Carpeta_Relieves();
}

}  // namespace

// Expects the south-west corner first and the north-east one second: lat2 goes out as the top and
// lat1 as the bottom. With longitudes 1 and 4.1 the centre is sent as 2.550000, as the format
// prints six decimals.
DString TDescargadorMapas_NIMA_Generico::Consulta(const char* producto, const char* nivel, double lon1, double lat1,
                                                  double lon2, double lat2) {
  const double clon = (lon1 + lon2) / 2, clat = (lat1 + lat2) / 2;
  char n[64];
  std::string q = "/muse-cgi-bin/rast_imp2.cgi?";
  q += "inputpath=%2Fexport%2Fftp%2Fpub%2Fpioneer%2Fdted";
  q += std::string("&product=") + producto;
  q += std::string("&data_level=") + nivel;
  q += "&relfile_output=y";
  // Writes through the shared buffer n and appends to q at once, so each value is copied before
  // the next overwrites it.
  auto real = [&](const char* clave, double v) {
    std::snprintf(n, sizeof n, "%lf", v);
    q += clave;
    q += n;
  };
  real("&centerlat=", clat);
  real("&centerlon=", clon);
  q += "&compress_type=4&from_rast_roam=yes&enhntype=1&rpfscale=10M&pngclass=+&pngrelease=+";
  q += "&outtype=19";
  q += "&nullvalue=-32767";
  q += "&outputfile=aaaaaaaa";
  q += "&oldzoom=1&zoom=1&oldisize=301&imagex=301&imagey=301";
  real("&top1=", lat2);
  real("&left1=", lon1);
  real("&right1=", lon2);
  real("&bottom1=", lat1);
  q += "&Import=Area+Download";
  return DString(q.c_str());
}

bool TDescargadorMapas_NIMA_Generico::Lee_Anuncio(const std::string& pagina, std::string& enlace, std::string& nombre,
                                                   double& megas) {
  // Searching from the ready phrase onwards skips links that come earlier in the page. False means
  // not ready yet, with the outputs untouched.
  const size_t listo = pagina.find(kListo);
  if (listo == std::string::npos) return false;
  enlace.clear();
  nombre.clear();
  megas = 0;
  size_t p = Busca_Sin_Caso(pagina, "href", listo);
  // From here on the answer is true even if a piece is missing: the file is ready, and the pieces
  // not reached stay empty or 0.
  if (p == std::string::npos) return true;
  size_t a = pagina.find('"', p);
  size_t b = a == std::string::npos ? a : pagina.find('"', a + 1);
  if (b == std::string::npos) return true;
  // Each piece is searched for after the end of the previous one. A link to /out/x.zip with the
  // text x.zip, followed by (1.5 MB), gives that address, that name and 1.5.
  enlace = pagina.substr(a + 1, b - a - 1);
  a = pagina.find('>', b + 1);
  b = a == std::string::npos ? a : pagina.find('<', a + 1);
  if (b == std::string::npos) return true;
  nombre = Recorta(pagina.substr(a + 1, b - a - 1));
  a = pagina.find('(', b + 1);
  b = a == std::string::npos ? a : pagina.find(')', a + 1);
  if (b == std::string::npos) return true;
  // atof reads the leading number and ignores the unit after it; text without a number gives 0.
  megas = std::atof(pagina.substr(a + 1, b - a - 1).c_str());
  return true;
}

std::string TDescargadorMapas_NIMA_Generico::Siguiente_Direccion(const std::string& pagina) {
  const size_t p = pagina.find("url=");
  if (p == std::string::npos) return "";
  const size_t fin = pagina.find('"', p + 4);
  // The 4 is the length of "url=": with p at 10 and the closing quote at 30, 16 characters are
  // taken from position 14. Without a closing quote the rest of the page is taken.
  return pagina.substr(p + 4, fin == std::string::npos ? std::string::npos : fin - p - 4);
}

bool TDescargadorMapas_NIMA_Generico::Descarga_Area(const char* servicio, DString& error, const char* producto,
                                                     const char* nivel, TStringNomFitx& resultado) {
  Monitor.Pon_Texto(Idioma_Mapas.Texto(36));
  // The datum change works on copies, so Zona keeps its own corners.
  TPuntoCoord c1 = Zona.Esquina1.Coord_Grados(), c2 = Zona.Esquina2.Coord_Grados();
  c1.Cambia_Datum(-1, 0);
  c2.Cambia_Datum(-1, 0);

  DString url, nota;
  if (!Pregunta_Servidor(servicio, producto, url, nota, error)) return false;
  // Kept apart because url grows into the full query, while the archive's link must later be added
  // to the bare base address.
  const DString base = url;
  url.Anade(Consulta(producto, nivel, c1.Longitud, c1.Latitud, c2.Longitud, c2.Latitud));

  DString pagina_d;
  if (!Internet.Pide_URL(url.Texto(), pagina_d, error)) {
    error.Anade_Texto(" ").Anade(nota);
    return false;
  }
  std::string pagina = pagina_d.A_AnsiString();
  // This refusal arrives as an ordinary page, so the request succeeds. It has to be caught before
  // the loop, which would take it for a page still being prepared.
  const size_t limite = pagina.find("Import Exceeded Output File Limit");
  if (limite != std::string::npos && limite > 0) {
    error = "Import Exceeded Output File Limit";
    return false;
  }
  std::string enlace, nombre;
  double megas = 0;
  // There is no limit of turns: the loop ends when a page announces the file, when a request fails
  // or when the run is cancelled.
  for (int contador = 1; !Lee_Anuncio(pagina, enlace, nombre, megas); ++contador) {
    const std::string siguiente = Siguiente_Direccion(pagina);
    // A second in slices, so that a cancel does not wait for the whole of it.
    for (int i = 0; i < 20 && !Monitor.Cancelado(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DString estado(Idioma_Mapas.Texto(37));
    estado.Anade_Entero(contador);
    Monitor.Pon_Texto(estado.Texto());
    if (Monitor.Cancelado()) {
      error = Idioma_DorodEDE.Texto(81);
      return false;
    }
    DString error_cliente;
    if (!Internet.Pide_URL(siguiente.c_str(), pagina_d, error_cliente)) {
      error = Idioma_Mapas.Texto(34);
      error.Anade_Texto(" (").Anade(error_cliente).Anade_Texto(") ").Anade(nota);
      return false;
    }
    // Tested again because a cancel may arrive during the request, and the page just received
    // should then not be used.
    if (Monitor.Cancelado()) {
      error = Idioma_DorodEDE.Texto(81);
      return false;
    }
    pagina = pagina_d.A_AnsiString();
  }

  Monitor.Pon_Texto("");
  // Megabytes count as a million bytes here: 1.5 gives 1500000.
  Tamano_Esperado = int32_t(megas * 1000000.0);
  // A name announced by the server never leaves the map folder.
  const DString local = Nombre_Local_URL(nombre.c_str());
  if (local.Es_Vacia()) {
    error = "Error: Sorry, there is not a map avaible for this ZONE.";
    return false;
  }
  resultado.Compone(Primera_Carpeta_Mapas().Texto(), local.Texto());
  // The monitor is reset before the transfer starts, since the polling above used it only for
  // texts.
  Monitor.Posicion = 0;
  Monitor.Total = Tamano_Esperado;
  DString direccion = base;
  direccion.Anade_Texto(enlace.c_str());
  Internet.Rechaza_Paginas_Error = true;
  // The grid inside is named as the archive without its extension.
  TStringNomFitx grid(resultado);
  grid.Cambia_Extension("");
  bool sin_miembro = false;
  if (!Descarga_Zip(direccion.Texto(), resultado.Texto(), grid.Nombre().Texto(), error, sin_miembro)) {
    // No server note is added here: the archive arrived whole but holds no grid, which means that
    // the area has no data.
    if (sin_miembro) {
      error = "Error: Sorry, there is not a map avaible for this ZONE.";
      return false;
    }
    error.Anade_Texto(" ").Anade(nota);
    return false;
  }
  return true;
}
