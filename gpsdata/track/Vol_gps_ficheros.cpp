// Opening and saving a track by the extension of the file name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Temporales.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"
#include "Zip_qor.h"

namespace {

constexpr const char* kDesconocidoAbrir = "Unknown file format opening track: ";
constexpr const char* kDesconocidoGrabar = "Unknown file format saving tracks: ";
constexpr const char* kNoDisponible = "Track file format not available yet: ";

// The extensions whose readers live above this library; until one is
// registered, opening such a file says so instead of calling it unknown.
constexpr const char* kLectoresExternos[] = {"IGC", "GPX", "TXT", "HRM", "CSV", "APRS", "NMEA", "LOG"};
constexpr const char* kEscritoresExternos[] = {"IGC", "GPX", "LOG", "E00", "SHP", "DGN", "DXF", "DWG"};
constexpr const char* kExportaciones[] = {"E00", "SHP", "DGN", "DXF", "DWG"};

template <size_t N>
bool En_Lista(const TStringNomFitx& nombre, const char* const (&lista)[N]) {
  for (const char* e : lista)
    if (nombre.Es_Extension(e)) return true;
  return false;
}

bool Renombra(const char* viejo, const char* nuevo) { return std::rename(viejo, nuevo) == 0; }

}  // namespace

bool TVolGPS::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  return Abre_Ex(nombre, error, monitor, 0);
}

bool TVolGPS::Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int opciones) {
  const bool solo_limites = (opciones & 1) != 0;
  Fichero.Asigna(nombre ? nombre : "");
  Recalculo_Pendiente = true;

  if (Es_de_Libro_Vuelo()) {
    const TLectorTrack libro = Lector_Libro_Vuelos();
    if (!libro) {
      error = DString(kNoDisponible).Anade(Fichero.Cadena);
      return false;
    }
    return libro(*this, Fichero.Cadena, error, solo_limites);
  }

  const TStringNomFitx fichero(Fichero);
  bool ok = false;
  if (fichero.Es_Extension("TRK") || fichero.Es_Extension("PLE")) {
    ok = Abre_TRK(fichero.Texto(), error, monitor, solo_limites);
  } else if (fichero.Es_Extension("PLT")) {
    ok = Lee_PLT(fichero.Texto(), error, monitor);
  } else if (fichero.Es_Extension("IGC") || fichero.Es_Extension("IGZ")) {
    ok = Lee_IGC_IGZ(fichero.Texto(), error, monitor, solo_limites);
  } else if (fichero.Es_Extension("CMP")) {
    ok = Lee_Log_Instrumento(fichero.Texto(), error);
  } else if (fichero.Es_Extension("FugawiKK")) {
    return false;
  } else if (const TLectorTrack lector = Lector_Track(fichero.Extension())) {
    ok = lector(*this, fichero.Cadena, error, solo_limites);
    if (ok && fichero.Es_Extension("TXT")) {
      // A text export holds no file of its own to return to: the next save
      // writes the program's own format.
      Fichero.Cambia_Extension("TRK");
      Desmarca_Modificado();
      Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
  } else if (En_Lista(fichero, kLectoresExternos)) {
    error = DString(kNoDisponible).Anade(fichero.Cadena);
    return false;
  } else if (const TLectorTrack plugin = Lector_Track_PlugIn(fichero.Extension())) {
    ok = plugin(*this, fichero.Cadena, error, solo_limites);
  } else {
    error = DString(kDesconocidoAbrir).Anade(fichero.Cadena);
    return false;
  }
  // Most readers end with a recalculation of their own; a second one would
  // only repeat it. Recalculo_Pendiente was set above, and any change since
  // that reader's recalculation sets it again.
  if (ok && Recalculo_Pendiente) Recalculate(true);
  return ok;
}

bool TVolGPS::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  const DString pedido(nombre ? nombre : "");
  // No format holds a position off the earth: such a point fails the save
  // instead of becoming a record that means something else.
  for (int i = 0; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    const TPuntoCoord& c = Punto(i).Coord;
    if (!TPuntoGrados(c.Longitud, c.Latitud).En_Rango()) {
      error.Formatea("Track point %d lies outside the range of coordinates (latitude %.6g, longitude %.6g)", i + 1,
                     c.Latitud, c.Longitud);
      return false;
    }
  }
  if (Puntos_Descartados > 0) {
    const TAnexaTrack anexa = Anexado_Track();
    if (!anexa) {
      error = DString(kNoDisponible).Anade(pedido);
      return false;
    }
    return anexa(*this, pedido, error, 100000);
  }
  if (Es_de_Libro_Vuelo()) {
    const TGuardaLibroTrack libro = Escritor_Libro_Vuelos();
    if (!libro) {
      error = DString(kNoDisponible).Anade(Fichero.Cadena);
      return false;
    }
    return libro(*this, error, !Es_Track_Movil, !Es_Track_Movil);
  }

  const TStringNomFitx destino(pedido);
  if (En_Lista(destino, kExportaciones)) {
    const TEscritorTrack exporta = Escritor_Track(destino.Extension());
    if (!exporta) {
      error = DString(kNoDisponible).Anade(pedido);
      return false;
    }
    return exporta(*this, pedido, error);
  }

  if (destino.Es_Extension("IGC")) {
    Fichero.Copia(pedido);
    return Guarda_IGC_Seguro(error, true, monitor);
  }
  if (destino.Es_Extension("TRK") || destino.Es_Extension("PLE")) {
    Fichero.Copia(pedido);
    return Guarda_TRK_Fichero(error, monitor);
  }
  if (destino.Es_Extension("PLT")) {
    Fichero.Copia(pedido);
    return Graba_PLT(error, monitor);
  }
  if (const TEscritorTrack escritor = Escritor_Track(destino.Extension())) {
    Fichero.Copia(pedido);
    const bool ok = escritor(*this, pedido, error);
    if (ok) Desmarca_Modificado();
    return ok;
  }
  if (En_Lista(destino, kEscritoresExternos)) {
    error = DString(kNoDisponible).Anade(pedido);
    return false;
  }
  error = DString(kDesconocidoGrabar).Anade(Fichero.Cadena);
  return false;
}

bool TVolGPS::Guarda_IGC_Seguro(DString& error, bool completo, TMonitorProc*) {
  if (!Fichero.Es_Extension("IGC")) Fichero.Cambia_Extension("IGC");
  const DString pedido(Fichero.Cadena);
  // A symbolic link stays a link: its target is what gets replaced.
  const DString final_(std::string_view(Destino_Guardado(pedido.Texto())));
  const DString temporal = DString(final_).Anade(".tmp");

  // Refused as every other save refuses it: renaming over a read-only file
  // would replace it.
  if (Es_Fichero_Solo_Lectura(final_.Texto())) {
    error = Formatea_Idioma("Error, the %s file is read only", pedido.Texto());
    Traza(error.Texto());
    return false;
  }
  const TEscritorTrack escritor = Escritor_Track(completo ? "IGC" : "IGC-CUERPO");
  if (!escritor) {
    error = DString(kNoDisponible).Anade(pedido);
    Traza(error.Texto());
    return false;
  }
  // The writer's own text: the caller's may hold another's.
  DString propio;
  if (!escritor(*this, temporal, propio)) {
    error = propio.Es_Vacia() ? Formatea_Idioma(Idioma_DorodEDE.Texto(51), pedido.Texto()) : propio;
    // The user knows the file by its own name, not by the temporary one.
    const std::string t(error.Vista()), tmp(temporal.Vista());
    if (const size_t i = t.find(tmp); i != std::string::npos)
      error = DString(std::string_view(t.substr(0, i) + std::string(pedido.Vista()) + t.substr(i + tmp.size())));
    std::remove(temporal.Texto());
    Traza(error.Texto());
    return false;
  }
  const bool habia = TStringNomFitx(final_).Existe();
  if (habia) Copia_Permisos(final_.Texto(), temporal.Texto());
  if (Es_Track_Movil && habia) {
    // A recording track keeps its previous file as ".bak". A failure here
    // loses nothing: the rename below still replaces the file atomically.
    TStringNomFitx bak(final_);
    bak.Cambia_Extension("bak");
    std::remove(bak.Texto());
    Renombra(final_.Texto(), bak.Texto());
  }
  // Renamed over the old file, never after deleting it: a failure leaves the
  // old file in place.
  if (!Renombra(temporal.Texto(), final_.Texto())) {
    error = "Error renaming the tmp file to igc";
    std::remove(temporal.Texto());
    Traza(error.Texto());
    return false;
  }
  Desmarca_Modificado();
  return true;
}

bool TVolGPS::Lee_IGC_IGZ(const char* nombre, DString& error, TMonitorProc*, bool solo_limites) {
  Fichero.Asigna(nombre ? nombre : "");
  const TLectorTrack lector = Lector_Track("IGC");
  if (!lector) {
    error = DString(kNoDisponible).Anade(Fichero.Cadena);
    return false;
  }
  if (!Fichero.Es_Extension("IGZ")) {
    if (!Fichero.Existe()) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
      return false;
    }
    return lector(*this, Fichero.Cadena, error, solo_limites);
  }

  TStringNomFitx entrada(Fichero.Nombre());
  entrada.Cambia_Extension("igc");
  const TStringNomFitx temporal = Gestor_Temporales.Temporal_Con_Nombre(entrada.Texto());
  if (!Extrae_Fichero_Zip(Fichero.Texto(), entrada.Texto(), temporal.Texto(), true)) {
    Gestor_Temporales.Borra_Temporal(temporal.Texto());
    error = "Error unziping file in IGZ";
    return false;
  }
  const DString propio(Fichero.Cadena);
  const bool ok = lector(*this, temporal.Cadena, error, solo_limites);
  Gestor_Temporales.Borra_Temporal(temporal.Texto());
  // The reader names the track after what it read; the track came from the archive.
  Fichero.Copia(propio);
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  return ok;
}
