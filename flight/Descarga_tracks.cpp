/*
 * Fetches the track of one flight into memory as text and composes the file name of a country's
 * logbook for the track's activity. A download joins the base address to the flight's own path,
 * saves the reply in a temporary file, takes one entry out of it when it is a zip, then reads the
 * result and deletes the file. Unless the database has no address of its own or a progress text is
 * given, a request to the external-track service must succeed first. Addresses and folder are read
 * from the configuration at each call, and an empty one means "not set".
 */
#include "Descarga_tracks.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Basedatos_logbook.h"
#include "Cabecera_vol.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Nom_fitx.h"
#include "Vol_gps.h"
#include "Zip_qor.h"

namespace {

// Gives an empty string both when no configuration is loaded and when the key is absent, so
// callers need only test for empty.
DString Ajuste(const char* clave) {
  DString v;
  if (config && config->Lee_Valor(v, "Logbook", clave)) return v;
  return DString();
}

// A function returned by Descargador_Track takes the place of the network fetch; the title is
// passed on only to it.
bool Descarga_Url(const char* url, const char* fichero, const char* titulo, DString& error) {
  if (const TDescargaTrack d = Descargador_Track()) return d(url, fichero, titulo, error);
  TInternetQOR red;
  return red.Descarga(url, fichero, error);
}

// Compares without regard to letter case. The loop stops at the end of the shorter text, so the
// last test is true only when both ended together: "zip" and "ZIP" match, "zip" and "zipx" do not.
// Neither pointer may be null.
bool Iguales_Texto(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

}  // namespace

namespace descarga_tracks {
const char* Identificacion_Cliente() { return "client=Senderix"; }
DString Direccion_Base() { return Ajuste("Track_Server_Url"); }
DString Servidor_Externos() { return Ajuste("Track_Server_Host"); }
DString Carpeta_Libros() { return Ajuste("Server_Logbooks_Folder"); }
}  // namespace descarga_tracks

bool Descarga_Track_Vuelo(const TCabeceraVol& vuelo, const TBasedatosLogbook* db, const char* progreso,
                          DString& datos, DString& formato, DString& error) {
  const DString ruta(vuelo.Url_Servidor);
  DString base = descarga_tracks::Direccion_Base();
  bool servicio = true;
  if (db) {
    // A null database leaves the service on and the configured base address in use.
    servicio = db->Direccion_Propia != 0;
    if (servicio && !db->Direccion_Base.Es_Vacia()) base = db->Direccion_Base;
  }
  if (base.Es_Vacia()) {
    error = Formatea_Idioma(Idioma_TrailHub.Texto(12), vuelo.Id_Vuelo);
    return false;
  }
  // The two parts are joined with no separator between them, so the base has to bring its final
  // slash.
  DString direccion(base);
  direccion.Anade_Texto(ruta.Texto());
  const TStringNomFitx nombre_ruta(ruta.Texto());
  const DString extension = nombre_ruta.Extension();
  const std::string tmp = Temporal_Logbook((std::string(".") + (extension.Es_Vacia() ? "dat" : extension.Texto())).c_str());
  if (tmp.empty()) {
    error.Asigna_Texto("Error creating a temporary file for the track");
    return false;
  }
  DString titulo("Downloading track");
  if (progreso) {
    titulo.Anade_Texto(" ");
    titulo.Anade_Texto(progreso);
    titulo.Anade_Texto("  ");
    titulo.Anade_Texto(direccion.Texto());
  }
  if (!servicio || progreso) {
    direccion.Anade_Texto("?");
    direccion.Anade_Texto(descarga_tracks::Identificacion_Cliente());
  } else {
    const DString externos = descarga_tracks::Servidor_Externos();
    if (externos.Es_Vacia()) {
      error.Formatea("The track of flight %d cannot be asked for: the track server is not set "
                     "([Logbook] Track_Server_Host)",
                     vuelo.Id_Vuelo);
      return false;
    }
    DString peticion(externos);
    peticion.Anade_Texto("/trailhub/extern.dat?");
    peticion.Anade_Texto(descarga_tracks::Identificacion_Cliente());
    peticion.Anade_Texto("&ext=");
    peticion.Anade_Texto(direccion.Texto());
    // The reply to this request is thrown away and only its success counts. The track itself comes
    // from the direct download below, which writes to the same temporary name.
    const bool ok = Descarga_Url(peticion.Texto(), tmp.c_str(), titulo.Texto(), error);
    std::remove(tmp.c_str());
    if (!ok) return false;
  }
  if (!Descarga_Url(direccion.Texto(), tmp.c_str(), titulo.Texto(), error)) {
    std::remove(tmp.c_str());
    return false;
  }
  // From here on this names the one file to read and delete: the download itself, or the entry
  // taken out of the zip.
  std::string leido = tmp;
  if (Iguales_Texto(extension.Texto(), "zip")) {
    // Only the entry named after the address, never a name the archive
    // brings, and only into a file of ours.
    TStringNomFitx entrada(nombre_ruta.Nombre().Texto());
    entrada.Cambia_Extension("igc");
    leido = Temporal_Logbook(".IGC");
    // Without a second temporary name the extraction is not tried. The zip is deleted either way,
    // since nothing reads it afterwards.
    const bool ok = !leido.empty() && Extrae_Fichero_Zip(tmp.c_str(), entrada.Texto(), leido.c_str(), false);
    std::remove(tmp.c_str());
    if (!ok) {
      if (!leido.empty()) std::remove(leido.c_str());
      error.Formatea("The track %s has no entry %s", direccion.Texto(), entrada.Texto());
      return false;
    }
  }
  FILE* f = std::fopen(leido.c_str(), "rb");
  if (!f) {
    std::remove(leido.c_str());
    error.Formatea("Error opening file %s", leido.c_str());
    return false;
  }
  std::string bytes;
  char b[65536];
  // A file of 100000 bytes arrives as 65536 and then 34464 bytes; the next read gives 0 and ends
  // the loop.
  for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) bytes.append(b, n);
  std::fclose(f);
  std::remove(leido.c_str());
  datos.Asigna_Texto(bytes.c_str());
  formato.Asigna_Texto("IGC");
  return true;
}

// With folder "L/", country "New Zealand" and glider type "paragliding" the result is
// "L/New_Zealand_PG.mdb". For an unknown activity `fichero` keeps its old value.
bool Nombre_Libro_Actividad(DString& fichero, const char* pais, const TVolGPS& track) {
  static const struct {
    const char* actividad;
    const char* codigo;
  } kActividades[] = {
      {"Paragliding", "PG"},       {"Parapente", "PG"},     {"Paramotor", "PM"},
      {"Hangliding", "HG"},        {"Mountain Bike", "MB"}, {"4x4", "4x4"},
      {"Trekking", "Trekking"},    {"Horse", "Horse"},      {"Quads", "Quads"},
  };
  const char* codigo = nullptr;
  for (const auto& a : kActividades)
    if (Iguales_Texto(track.Tipo_Ala.Texto(), a.actividad)) {
      codigo = a.codigo;
      break;
    }
  if (!codigo) return false;
  std::string n = descarga_tracks::Carpeta_Libros().Texto();
  // Switzerland, in any letter case, is written "swiss"; a null country counts as an empty one.
  n += Iguales_Texto(pais ? pais : "", "switzerland") ? "swiss" : (pais ? pais : "");
  n += "_";
  n += codigo;
  n += ".mdb";
  for (char& c : n)
    if (c == ' ') c = '_';
  fichero.Asigna_Texto(n.c_str());
  return true;
}
