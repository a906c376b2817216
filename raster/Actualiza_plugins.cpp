// Installing and updating map plug-ins from the download server, and map
// downloads that a plug-in serves. The update frees the old library before
// the new one is unpacked (it is replaced in the program folder), so it waits
// until no call into the plug-in runs: every call holds the list shared and
// freeing takes it alone. The new library is unpacked under a temporary name
// and renamed over the old one only when it came out whole, so a failure
// never leaves a half-written shared object for the next start.
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Interfaz_descarga_plugin.h"
#include "Internet_qor.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Plat_text.h"
#include "Proceso_lento.h"
#include "Temporales.h"
#include "Zip_qor.h"

namespace {

// What the server path of the plug-ins is, after the configured base.
constexpr const char* Ruta_PlugIns = "/download/plugins/";

// A plug-in's file name as the catalogue gives it: a bare name, never a path
// that could put the library (or the archive) elsewhere.
bool Nombre_Seguro(const char* nombre) {
  if (!nombre || !*nombre) return false;
  const std::string n(nombre);
  return n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n != "." && n != "..";
}

DString Texto_De_PlugIn(const DString& t) { return DString(plat::To_UTF8(t.Texto()).c_str()); }

// The data of one update run as a long task.
struct TDatosDescargarPlugIn {
  TListaMapasPlugIn* Lista = nullptr;
  DString Nombre;
  int32_t Version = 0;
};

bool Tarea_Descarga(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosDescargarPlugIn*>(dato);
  return d->Lista->Actualiza_PlugIn(d->Nombre.Texto(), d->Version, monitor, error, false);
}

}  // namespace

int32_t TListaMapasPlugIn::Version_Privada_PlugIn(const char* nombre) const {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i)
    if (plugins_.Elem_Const(i).Nombre_Fichero.Compara_Sin_Mayusculas(nombre ? nombre : "") == 0)
      return plugins_.Elem_Const(i).Version_Privada;
  return -1;
}

bool TListaMapasPlugIn::Libera_PlugIn(const char* nombre) {
  // Alone: waits for every call into any plug-in to end.
  std::unique_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i)
    if (plugins_.Elem_Const(i).Nombre_Fichero.Compara_Sin_Mayusculas(nombre ? nombre : "") == 0) {
      plugins_.Borra_Elem(plugins_.Primer_Indice() + i);
      return true;
    }
  return false;
}

bool TListaMapasPlugIn::Descarga_PlugIn(const char* nombre, int32_t version_requerida, DString& error) {
  TDatosDescargarPlugIn d;
  d.Lista = this;
  d.Nombre = nombre ? nombre : "";
  d.Version = version_requerida;
  return Ejecuta_Proceso_Lento(&Tarea_Descarga, &d, error, "Downloading PlugIn", Idioma_DorodEDE.Texto(1));
}

bool TListaMapasPlugIn::Actualiza_PlugIn(const char* nombre, int32_t version_requerida, TMonitorProc* monitor,
                                         DString& error, bool exacto) {
  if (!Nombre_Seguro(nombre)) {
    error.Formatea("Wrong plugin name: %s", nombre ? nombre : "");
    return false;
  }
  const int32_t local = Version_Privada_PlugIn(nombre);
  const bool cargado = local >= 0;
  if (cargado && exacto && local != version_requerida) {
    error = "VersionPriv local != mdb.version ";
    error.Anade_Texto(" ( ").Anade_Entero(local).Anade_Texto("!=").Anade_Entero(version_requerida).Anade_Texto(" )");
    return false;
  }
  if (cargado && !exacto && local >= version_requerida) return true;

  // Nothing is freed before the new archive is here.
  DString base = config ? config->Download_Server.Valor() : "";
  base.Quita_Espacios();
  if (base.Es_Vacia()) {
    error = "No download server is set ([Internet] Download_Server): the plugin cannot be downloaded";
    return false;
  }
  // Code to run comes over https only: over plain http anyone on the way
  // could hand the program a library of theirs.
  const std::string b = base.Texto();
  if (b.rfind("https://", 0) != 0) {
    error = Error_PlugIn_Inseguro;
    return false;
  }
  while (base.Longitud() > 0 && base.Caracter(base.Longitud() - 1) == '/') base = base.Subcadena_Longitud(0, base.Longitud() - 1);
  DString url = base;
  url.Anade_Texto(Ruta_PlugIns).Anade_Texto(nombre).Anade_Texto(".zip");
  namespace fs = std::filesystem;
  const std::string archivo =
      (fs::path(TGestorArchivosTemporales::Directorio_Temporal().Texto()) / (std::string(nombre) + ".zip")).string();
  TInternetQOR cliente;
  if (!cliente.Descarga(url.Texto(), archivo.c_str(), error, monitor)) return false;

  if (cargado) Libera_PlugIn(nombre);

  const fs::path destino = fs::path(plat::Program_Folder()) / nombre;
  const fs::path temporal = fs::path(plat::Program_Folder()) / (std::string(nombre) + ".part");
  std::error_code ec;
  if (!Extrae_Fichero_Zip(archivo.c_str(), nombre, temporal.string().c_str(), false)) {
    fs::remove(temporal, ec);
    error = "Error unziping plugin file";
    return false;
  }
  fs::rename(temporal, destino, ec);
  if (ec) {
    fs::remove(temporal, ec);
    error = "Error unziping plugin file";
    return false;
  }
  fs::remove(archivo, ec);
  if (Carga_PlugIn(destino.string().c_str(), error) < 0) return false;
  if (exacto && Version_Privada_PlugIn(nombre) != version_requerida) {
    error = "VersionPriv web != mdb.version";
    return false;
  }
  return true;
}

bool TListaMapasPlugIn::Descarga_Mapa(const char* nombre, const char* mapa, void* datos, const char* carpeta,
                                      DString& resultado, TMonitorProc* monitor, DString& error, DString& segundo) {
  // Shared for the whole call: the plug-in cannot be freed while it downloads.
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = nullptr;
  for (int i = 0; i < plugins_.Num_Elems() && !p; ++i)
    if (plugins_.Elem_Const(i).Nombre_Fichero.Compara_Sin_Mayusculas(nombre ? nombre : "") == 0)
      p = &plugins_.Elem_Const(i);
  if (!p) {
    error = "There is No plugIn for this...";
    return false;
  }
  const auto descarga = p->Entrada<TVetraPlugIn_Download_Map>(FPI_DOWNLOAD_MAP);
  if (!descarga) {
    error = "This plugIn does not have a download function";
    return false;
  }
  const int32_t contador = config ? config->Num_Map_Download.Valor() : 1;
  if (datos) std::memcpy(static_cast<char*>(datos) + DESCARGA_MAPA_OFFSET_CONTADOR, &contador, sizeof contador);
  TStringPlugInPriv canal_resultado, canal_error, canal_segundo;
  TMonitorProcessPlugInPriv canal_monitor(monitor);
  bool ok = false;
  try {
    ok = descarga(mapa ? mapa : "", datos, carpeta ? carpeta : "", &canal_resultado.Canal, &canal_error.Canal,
                  &canal_monitor.Canal, &canal_segundo.Canal) != 0;
  } catch (...) {
    error = "Exception in VetraPlugIn_Download_Map";
    return false;
  }
  if (ok) {
    resultado = Texto_De_PlugIn(canal_resultado.Texto);
    segundo = Texto_De_PlugIn(canal_segundo.Texto);
  } else {
    error = Texto_De_PlugIn(canal_error.Texto);
  }
  return ok;
}
