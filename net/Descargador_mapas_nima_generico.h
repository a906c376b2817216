#pragma once
// The dialogue with the raster-roam service: the maker's server names the
// service, the area goes in one query, the announcement page is polled once a
// second until the packed file is ready, and the file is downloaded into the
// first map folder.
#include "Descargador_mapas.h"

class TDescargadorMapas_NIMA_Generico : public TDescargadorMapas {
 public:
  // False with a message; the downloaded file's name in `resultado`.
  bool Descarga_Area(const char* servicio, DString& error, const char* producto, const char* nivel,
                     TStringNomFitx& resultado);

  // The query of an area (corners and centre in degrees of datum 0), from
  // "/muse-cgi-bin/rast_imp2.cgi?" on.
  static DString Consulta(const char* producto, const char* nivel, double lon1, double lat1, double lon2,
                          double lat2);
  // The announcement that follows "Your file is now ready for download": the
  // link, the file name and the size in megabytes; false when the page holds
  // none.
  static bool Lee_Anuncio(const std::string& pagina, std::string& enlace, std::string& nombre, double& megas);
  // The next page to poll: the text after the first "url=" up to the next '"'.
  static std::string Siguiente_Direccion(const std::string& pagina);
};
