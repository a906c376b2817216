#pragma once
// The catalogue of downloadable maps: the maker publishes it as a Jet database
// (MapasDescargar.mdb in MapasDescargar.zip on its server) with one table
// Mapas; its rows become TMapaDownload entries, with their texts translated,
// the entries that meet the user's area marked and their icons cached in the
// program's web folder. The maintainers' copy in the program folder is an
// SQLite database with the same table (MapasDescargar.sqlite), which is the
// one written back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Rect_coord.h"
#include "Vectorq.h"

// The numeric block a download plug-in receives: 64 bytes, no gaps, the
// numbers at their fixed offsets. The text slots stay zero: texts reach a
// plug-in through its text channels, never as the program's own strings. The
// program puts the download counter in the int32 at offset 60.
#pragma pack(push, 1)
struct TMapaDownloadNumeros {
  int32_t IdMapa = -1;             // 0: the row's key; -1 without a row
  int32_t Tipo = 0;                // 4
  uint32_t Hueco_Nombre = 0;       // 8
  double Escala = 0;               // 12: metres per pixel
  uint32_t Huecos_Textos[7] = {};  // 20: Descripcion .. DLLDownload
  int32_t DLLDownloadVersion = 0;  // 48
  uint32_t Huecos_Textos2[2] = {}; // 52: DLLDownloadParam, DLLMap
  int32_t DLLMapVersion = 0;       // 60
};
#pragma pack(pop)
static_assert(sizeof(TMapaDownloadNumeros) == 64);
static_assert(offsetof(TMapaDownloadNumeros, Escala) == 12);
static_assert(offsetof(TMapaDownloadNumeros, DLLDownloadVersion) == 48);
static_assert(offsetof(TMapaDownloadNumeros, DLLMapVersion) == 60);

// An entry's icon as the image library loaded it.
class TIconoMapa {
 public:
  virtual ~TIconoMapa() = default;
  // The picture as 0xAARRGGBB pixels, rows top down; false when it has none.
  virtual bool Pixeles_ARGB(int& ancho, int& alto, std::vector<uint32_t>& pixeles) const {
    (void)ancho, (void)alto, (void)pixeles;
    return false;
  }
};
// Loads an icon file; null when it cannot. Installed at start-up (the image
// library lives above this one); without a loader icons stay empty.
using TCargaIconoMapa = std::unique_ptr<TIconoMapa> (*)(const char* fichero);
TCargaIconoMapa Pon_Carga_Icono_Mapa(TCargaIconoMapa carga);

// Downloads a URL into a file under the program's download wait window (the
// window reports a failure itself). Installed at start-up; without one nothing
// is downloaded.
using TDescargaConEspera = bool (*)(const char* url, const char* fichero, const char* subtitulo);
TDescargaConEspera Pon_Descarga_Con_Espera(TDescargaConEspera descarga);

class TMapaDownload : public TMapaDownloadNumeros {
 public:
  DString Nombre;
  DString Descripcion;
  DString Precio;
  DString URL;
  DString URLprivate;  // for Tipo 1 the map the viewer opens
  DString URLicon;
  DString URLexample;
  DString DLLDownload;
  DString DLLDownloadParam;
  DString DLLMap;
  uint8_t Proto = 0;
  int32_t VersionVetra = 0;  // the lowest program version x 100
  double Lat1 = 0, Lon1 = 0, Lat2 = 0, Lon2 = 0;  // degrees of WGS 84
  DString LocalName;
  std::unique_ptr<TIconoMapa> Icono;
  uint8_t Modificado = 0;
  uint8_t En_Zona = 0;

  // Fills the fields a "key=value|..." text names (the others keep their
  // values); a missing or 0 VersionVetra becomes 633. Always true.
  bool Lee_Maplist(const char* texto);
  // Offers that only have a web page (Tipo 4 and 6) cannot be obtained.
  bool Descargable() const { return Tipo != 4 && Tipo != 6; }
};

class TListaMapaDownload {
 public:
  TListaMapaDownload();
  ~TListaMapaDownload();
  TListaMapaDownload(const TListaMapaDownload&) = delete;
  TListaMapaDownload& operator=(const TListaMapaDownload&) = delete;

  VectorP<TMapaDownload> Mapas;

  // Downloads the catalogue from [Internet] Download_Server, reads it, marks
  // the entries in `zona` and fetches their icons. `salir` is always false.
  bool Descarga_Lista(DString& error, const TRectCoord& zona, bool& salir);
  // Appends one entry per row of table Mapas of a Jet or SQLite file.
  bool Open(const char* fichero, DString& error);
  // Writes the modified entries into the program folder's
  // MapasDescargar.sqlite; an entry without a row gets one (and its key).
  bool Guarda_Proto(DString& error);
  void Marca_En_Zona(const TRectCoord& zona);
  void Descarga_Iconos();
  // The part of a "n=text|..." text for [General] num_idioma (or the part
  // numbered 0, or nothing); a text without '|' stays as it is.
  static void Traduce_Texto(DString& texto);
  void Vacia() { Mapas.Vacia(); }

  static constexpr const char* kFicheroProto = "MapasDescargar.sqlite";
};

// Appends the database error report to `error` and writes the whole text to
// the program's log.
void Texto_Error_Maplist(DString& error, const char* mensaje, const char* operacion);
