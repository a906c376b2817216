// The plug-in road of the map downloader. The source grid of an import is
// deleted only once its HDR grid has been written, and a move that fails
// leaves the file under its old name (and says so), so that no step loses a
// download the user has already waited for.
#include "Descarga_mapa_plugin.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dem.h"
#include "Descarga_mapa.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Proyeccion.h"
#include "Registra.h"

namespace fs = std::filesystem;

namespace {

std::string Minusculas(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Case is ignored, so "x.DEM" and "X.dem" count as one file. The text of the names is compared,
// not the resolved paths. The import uses it to spare a source that the save has just overwritten,
// and the move to skip a file that is already in its place.
bool Mismo_Nombre(const std::string& a, const std::string& b) { return Minusculas(a) == Minusculas(b); }

// The last extension is replaced, or one is added to a name that has none: "c/x.asc" with "HDR"
// gives "c/x.HDR".
std::string Con_Extension_Fichero(const std::string& fichero, const char* extension) {
  fs::path p(fichero);
  p.replace_extension(extension);
  return p.string();
}

void Caja_Error(const char* texto) {
  plat::Message_Box(texto ? texto : "", Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// What the user reads when a downloaded file is not a map: its name and the
// reader's words.
DString Texto_No_Importado(const std::string& fichero, const DString& error) {
  DString t("The downloaded file ");
  t.Anade_Texto(fs::path(fichero).filename().string().c_str()).Anade_Texto(" could not be imported: ");
  t.Anade_Texto(error.Es_Vacia() ? "the reason is unknown" : error.Texto());
  return t;
}

// The files of a download that failed go: they are error pages or cut
// files, and the next download would take their names. Only files in the
// temporary folder the plug-in was given are touched.
void Borra_Descarga_Fallida(const std::vector<std::string>& ficheros, const DString& temporal) {
  // Without a temporary folder there is nothing to compare the files with, so none is deleted.
  if (temporal.Es_Vacia()) return;
  std::error_code ec;
  // Both sides are resolved before they are compared, so links and ".." in a path cannot make a
  // file elsewhere look like one of this folder. The weak form also accepts a path whose last
  // parts do not exist.
  const fs::path carpeta = fs::weakly_canonical(temporal.Texto(), ec);
  if (ec) return;
  for (const std::string& f : ficheros) {
    const fs::path p = fs::weakly_canonical(f, ec);
    // The parent must be the folder itself: a file in a subfolder stays, and so does one whose
    // path cannot be resolved.
    if (ec || p.parent_path() != carpeta) continue;
    fs::remove(p, ec);
  }
}

bool Tarea_Comprueba(void* dato, DString& error, TMonitorProc* monitor) {
  return Comprueba_PlugIns_Mapa(*static_cast<const TMapaDownload*>(dato), error, monitor);
}

// The two arguments of the download, packed because the slow process hands its task a single
// untyped pointer. It lives on the stack of Descarga_Mapa_PlugIn, which waits for the task.
struct TLlamadaDescarga {
  TDatosDownloadMap* Datos;
  const TMapaDownload* Mapa;
};

bool Tarea_Descarga(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TLlamadaDescarga*>(dato);
  return Llama_Descarga_PlugIn(*d->Datos, *d->Mapa, error, monitor);
}

// The road's services as the downloader window sees them.
bool Servicio_Comprueba(const TMapaDownload& mapa, DString& error) {
  // The const is cast away just to pass through the untyped pointer; Tarea_Comprueba casts it back
  // to const and does not change the entry.
  return Ejecuta_Proceso_Lento(&Tarea_Comprueba, const_cast<TMapaDownload*>(&mapa), error, Idioma_Mapas.Texto(153),
                               Idioma_DorodEDE.Texto(1));
}

bool Servicio_Verifica(const char* nombre, int32_t version, DString& error) {
  return Lista_Mapas_PlugIn().Asegura_PlugIn(nombre, version, nullptr, error, true);
}

// Types 2 and 3 go to the first of the map folders, the other types to the elevation folder. The
// result is empty without a configuration or without map folders, and the caller then proposes the
// place where the file was downloaded.
DString Carpeta_Destino(const TMapaDownload& mapa) {
  DString carpeta;
  if (!config) return carpeta;
  if (mapa.Tipo == 2 || mapa.Tipo == 3) {
    if (config->Dir_Mapas.Num() > 0) carpeta = config->Dir_Mapas.Carpeta(0);
  } else {
    carpeta = config->Relieves.Copia();
  }
  return carpeta;
}

}  // namespace

TDatosDownloadMap::TDatosDownloadMap() {
  // The block points at the channels inside this same object, which is why the class cannot be
  // copied: a copy's block would still point at the channels of the first object.
  Bloque.Numeros.Tamanyo = DATOS_DOWNLOAD_MAP_TAMANYO;
  Bloque.Ficheros = &canal_ficheros_.Canal;
  Bloque.Script = &canal_script_.Canal;
}

bool Comprueba_PlugIns_Mapa(const TMapaDownload& mapa, DString& error, TMonitorProc* monitor) {
  TListaMapasPlugIn& lista = Lista_Mapas_PlugIn();
  // An empty plug-in name means that the entry needs none and is passed over. The download plug-in
  // goes first, and a failure there ends the check before the map plug-in is looked at.
  if (!mapa.DLLDownload.Es_Vacia() &&
      !lista.Asegura_PlugIn(mapa.DLLDownload.Texto(), mapa.DLLDownloadVersion, monitor, error, false))
    return false;
  if (!mapa.DLLMap.Es_Vacia() && !lista.Asegura_PlugIn(mapa.DLLMap.Texto(), mapa.DLLMapVersion, monitor, error, false))
    return false;
  return true;
}

namespace {

// One call of a plug-in's download, which may outlive the wait for it:
// everything the plug-in reads or writes lives here, shared with the thread
// that makes the call.
struct TLlamadaPlugIn {
  TDatosDownloadMap Datos;
  TMapaDownload Mapa;
  TMonitorProc Monitor;
  DString Ficheros, Script, Error;
  bool Ok = false;
  std::atomic<bool> Hecha{false};
};

// Counts the plug-in threads that have not finished, including those abandoned after a cancel.
std::atomic<int> g_llamadas_en_curso{0};
std::atomic<long long> g_espera_tras_cancelar_ms{5000};

}  // namespace

int Descargas_PlugIn_En_Curso() { return g_llamadas_en_curso.load(); }

// Sets the new limit and returns the one before, so that a caller can put it back. The wait loop
// reads the value on every turn, so a change also reaches a wait that is already running.
std::chrono::milliseconds Pon_Espera_Tras_Cancelar(std::chrono::milliseconds espera) {
  return std::chrono::milliseconds(g_espera_tras_cancelar_ms.exchange(espera.count()));
}

bool Llama_Descarga_PlugIn(TDatosDownloadMap& datos, const TMapaDownload& mapa, DString& error,
                           TMonitorProc* monitor) {
  // Shared by this function and the thread. If the wait gives up, the thread's copy keeps the
  // block, the texts and the monitor alive until the plug-in returns, and the last holder frees
  // them.
  auto llamada = std::make_shared<TLlamadaPlugIn>();
  TLlamadaPlugIn& l = *llamada;
  // The plug-in reads the entry's numbers; the call its plug-in and parameter.
  static_cast<TMapaDownloadNumeros&>(l.Mapa) = mapa;
  l.Mapa.DLLDownload = mapa.DLLDownload;
  l.Mapa.DLLDownloadParam = mapa.DLLDownloadParam;
  // The plug-in works on copies. The pointers set below must lead into this shared object and not
  // into datos or mapa, which may be gone while an abandoned plug-in is still reading.
  l.Datos.Bloque.Numeros = datos.Bloque.Numeros;
  l.Datos.Temporal = datos.Temporal;
  l.Datos.Bloque.Mapa = static_cast<const TMapaDownloadNumeros*>(&l.Mapa);
  l.Datos.Bloque.Temporal = l.Datos.Temporal.Texto();
  // A position from the start: the wait window offers Cancel at once, also
  // for a plug-in that reports nothing.
  if (monitor) {
    monitor->Total = 0;
    monitor->Posicion = 0;
  }
  // Counted before the thread starts, so that a reader of the count cannot miss a call that is
  // about to begin.
  g_llamadas_en_curso.fetch_add(1);
  // The lambda captures the shared pointer by value; a reference would dangle once the wait gives
  // up and this function returns.
  std::thread([llamada] {
    TLlamadaPlugIn& c = *llamada;
    DString ficheros, script;
    c.Ok = Lista_Mapas_PlugIn().Descarga_Mapa(c.Mapa.DLLDownload.Texto(), c.Mapa.DLLDownloadParam.Texto(),
                                              &c.Datos.Bloque, c.Datos.Temporal.Texto(), ficheros, &c.Monitor,
                                              c.Error, script);
    c.Ficheros = ficheros;
    c.Script = script;
    // Set after the results: the waiting thread reads Ok, Error, Ficheros and Script once it has
    // seen this flag, and the atomic store and load make those writes visible to it.
    c.Hecha = true;
    g_llamadas_en_curso.fetch_sub(1);
  }).detach();
  // The wait follows the plug-in's progress and passes a cancel on; a
  // plug-in that does not stop within the limit is left to end on its own.
  std::optional<std::chrono::steady_clock::time_point> cancelado;
  while (!l.Hecha.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!monitor) continue;
    monitor->Total = l.Monitor.Total.load();
    // A negative position is passed on as 0, so that the window keeps the position it was given
    // before the call.
    monitor->Posicion = std::max<int32_t>(0, l.Monitor.Posicion.load());
    if (const DString t = l.Monitor.Texto(); !t.Es_Vacia()) monitor->Pon_Texto(t.Texto());
    const auto ahora = std::chrono::steady_clock::now();
    // The cancel is passed on once and its moment kept; the limit counts from there and later
    // turns do not restart it.
    if (!cancelado && monitor->Cancelado()) {
      l.Monitor.Cancela();
      cancelado = ahora;
    }
    // The flag is read again so that a plug-in which ended just at the limit is not reported as
    // abandoned. With the initial 5000 ms, a cancel 12 s into the download gives up on the first
    // turn past 17 s.
    if (cancelado && ahora - *cancelado > std::chrono::milliseconds(g_espera_tras_cancelar_ms.load()) &&
        !l.Hecha.load()) {
      error = "The download plug-in ";
      error.Anade_Texto(mapa.DLLDownload.Texto())
          .Anade_Texto(" did not stop when asked; its download was abandoned and nothing of it is used.");
      // Nothing has been written to datos on this way out; what the thread still produces goes to
      // the shared object alone.
      return false;
    }
  }
  if (!l.Ok) {
    error = l.Error;
    return false;
  }
  // A plug-in may answer through the block's channels instead of the call's.
  datos.Ficheros = l.Ficheros.Es_Vacia() ? l.Datos.canal_ficheros_.Texto : l.Ficheros;
  datos.Script = l.Script.Es_Vacia() ? l.Datos.canal_script_.Texto : l.Script;
  // Just the numbers go back to the caller. The block's pointers stay behind, since they lead into
  // the shared object, which ends with the call.
  std::memcpy(&datos.Bloque.Numeros, &l.Datos.Bloque.Numeros, sizeof datos.Bloque.Numeros);
  return true;
}

bool Ejecuta_Script_Importacion(std::vector<std::string>& ficheros, const char* script, DString& aviso) {
  TScriptImportacion s;
  s.Lee(script);
  bool ok = true;
  // With no files the script succeeds only if it asks for neither step; both of them work on the
  // first file.
  if (ficheros.empty()) return !(s.Importa_Dem || s.Limpia_Huecos);
  if (s.Importa_Dem) {
    const int datum = Lista_Datums.Busca_Nombre(s.Datum.Texto());
    TProyeccion proyeccion;
    ok = proyeccion.Asigna_Nombre(s.Proyeccion.Texto());
    if (!ok) {
      aviso = "Error reading IMP file, projection not accepted: ";
      aviso.Anade_Texto(s.Proyeccion.Texto());
    } else if (datum >= 0) {
      const std::string fuente = ficheros[0];
      Tdem dem(nullptr, nullptr);
      bool necesita = false;
      DString error;
      // An import that reads the grid but still asks for a projection counts as a failure. It may
      // leave no error text, so the next line supplies one.
      ok = dem.Importa(fuente.c_str(), necesita, error, &proyeccion, datum, nullptr) && !necesita;
      if (!ok && error.Es_Vacia()) error = "the grid needs a projection it does not give";
      if (ok) {
        const std::string hdr = Con_Extension_Fichero(fuente, "HDR");
        ok = dem.Gravate_Como(hdr.c_str(), error, nullptr);
        if (ok) {
          const std::string prj = Con_Extension_Fichero(fuente, "PRJ");
          const std::string datos = Con_Extension_Fichero(fuente, "DEM");
          // A source named like one of the files just written is that file now.
          if (!Mismo_Nombre(fuente, hdr) && !Mismo_Nombre(fuente, prj) && !Mismo_Nombre(fuente, datos)) {
            std::error_code ec;
            fs::remove(fuente, ec);
          }
          // The HDR takes the first place because the hole filling, the save dialog and the name
          // returned to the caller all use ficheros[0]. The PRJ and DEM files follow in the list,
          // so that the move takes them along.
          ficheros[0] = hdr;
          ficheros.push_back(prj);
          ficheros.push_back(datos);
        }
      }
      if (!ok) aviso = Texto_No_Importado(fuente, error);
    }
  }
  // After an import the first file is the new HDR grid, otherwise the file as downloaded. A failed
  // import skips this step and keeps its own message.
  if (s.Limpia_Huecos && ok) {
    Tdem dem(nullptr, nullptr);
    DString error;
    ok = dem.Abre(ficheros[0].c_str(), error, nullptr);
    if (ok) {
      dem.Arregla_Agujeros(nullptr, -9998, error, nullptr);
      ok = dem.Graba_Bil(error, nullptr);
    }
    if (!ok) aviso = Texto_No_Importado(ficheros[0], error);
  }
  return ok;
}

bool Mueve_Fichero_Descargado(const std::string& origen, const std::string& destino, DString& error) {
  std::error_code ec;
  fs::rename(origen, destino, ec);
  if (!ec) return true;
  // Only a move between file systems is tried again as a copy. Other failures, such as a missing
  // folder or no permission, end here with the source untouched.
  if (ec != std::errc::cross_device_link) {
    error.Formatea("%s: %s", destino.c_str(), ec.message().c_str());
    return false;
  }
  // Another file system: a copy that must be whole before the source goes.
  const std::string parcial = destino + ".part";
  fs::copy_file(origen, parcial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(parcial, destino, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(parcial, ec2);
    error.Formatea("%s: %s", destino.c_str(), ec.message().c_str());
    return false;
  }
  // A source that cannot be deleted does not turn the move into a failure: the destination is
  // already whole.
  fs::remove(origen, ec);
  return true;
}

bool Descarga_Mapa_PlugIn(const TMapaDownload& mapa, const TRectCoord& zona, double metros_pixel,
                          DString& fichero) {
  // The steps run in the order call, error page test, import script, save dialog, move. A failure
  // or a cancelled dialog returns false, and fichero is set just before the successful return.
  TDatosDownloadMap datos;
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  // An area that is not valid leaves the four limits, and so the centre, at 0.
  if (zona.Valido) zona.Limites_Grados(lon1, lat1, lon2, lat2);
  TDatosDownloadMapNumeros& n = datos.Bloque.Numeros;
  n.Lon_Min = lon1;
  n.Lat_Min = lat1;
  n.Lon_Max = lon2;
  n.Lat_Max = lat2;
  n.Lon_Centro = (lon1 + lon2) / 2;
  n.Lat_Centro = (lat1 + lat2) / 2;
  n.Metros_Pixel = metros_pixel;
  datos.Temporal = config ? config->Temporal.Copia() : DString();
  // The counter goes up before the call, so a failed download uses up its number too. Without a
  // configuration the number is 1.
  if (config) config->Num_Map_Download.Set_Valor(config->Num_Map_Download.Valor() + 1);
  n.Contador = config ? config->Num_Map_Download.Valor() : 1;
  const DString carpeta = Carpeta_Destino(mapa);

  TLlamadaDescarga llamada{&datos, &mapa};
  DString error;
  if (!Ejecuta_Proceso_Lento(&Tarea_Descarga, &llamada, error, Idioma_Mapas.Texto(154), Idioma_DorodEDE.Texto(1))) {
    Caja_Error(error.Texto());
    return false;
  }
  std::vector<std::string> ficheros;
  ficheros.reserve(20);
  const std::vector<std::string> descargados = Separa_Lista_Ficheros(datos.Ficheros.Texto());
  for (const std::string& f : descargados) {
    ficheros.push_back(f);
    // One error page among the files rejects the whole download, and the files that came with it
    // are deleted as well.
    if (Es_Pagina_Error(f.c_str())) {
      DString texto("File not found in the server: ");
      texto.Anade_Texto(fs::path(f).filename().string().c_str());
      Borra_Descarga_Fallida(descargados, datos.Temporal);
      Caja_Error(texto.Texto());
      return false;
    }
  }
  if (ficheros.empty()) {
    Caja_Error("The plug-in downloaded no file");
    return false;
  }
  DString aviso;
  if (!Ejecuta_Script_Importacion(ficheros, datos.Script.Texto(), aviso)) {
    // Both lists are needed: the script may have put the HDR in the place of the source in
    // ficheros, while descargados still names the source.
    Borra_Descarga_Fallida(ficheros, datos.Temporal);
    Borra_Descarga_Fallida(descargados, datos.Temporal);
    Traza((std::string("Map download: ") + (aviso.Es_Vacia() ? "not imported" : aviso.Texto())).c_str());
    Caja_Error(aviso.Es_Vacia() ? "The downloaded map could not be imported" : aviso.Texto());
    return false;
  }

  std::string propuesto = ficheros[0];
  if (!carpeta.Es_Vacia()) propuesto = (fs::path(carpeta.Texto()) / fs::path(ficheros[0]).filename()).string();
  TStringNomFitx elegido(propuesto.c_str());
  // A cancelled dialog leaves the files in the temporary folder.
  if (!Dialogo_Fichero(45, elegido, DIALOGO_GUARDAR, Idioma_Mapas.Texto(33))) return false;
  const std::string nuevo = elegido.Texto();
  if (!Mismo_Nombre(nuevo, ficheros[0])) {
    plat::Busy_Cursor_Guard ocupado;
    const fs::path destino(nuevo);
    DString fallos;
    for (std::string& f : ficheros) {
      // Each file takes the folder and stem of the chosen name and keeps its own extension: with
      // "m/alps.hdr" chosen, x.HDR and x.PRJ become m/alps.HDR and m/alps.PRJ.
      const fs::path viejo(f);
      const std::string nombre =
          (destino.parent_path() / (destino.stem().string() + viejo.extension().string())).string();
      DString e;
      if (Mueve_Fichero_Descargado(f, nombre, e)) {
        // The list follows what really happened: a file that could not be moved keeps its old
        // path, so fichero names the place where the first file is.
        f = nombre;
      } else {
        fallos.Anade_Texto(e.Texto()).Anade_Texto("\r\n");
      }
    }
    if (!fallos.Es_Vacia()) {
      DString texto("These files could not be moved and stay where they were downloaded:\r\n");
      texto.Anade_Texto(fallos.Texto());
      Caja_Error(texto.Texto());
    }
  }
  fichero = ficheros[0].c_str();
  return true;
}

bool Calcula_Extremos_Mapa(const char* nombre, TMapaDownload& mapa, DString& error) {
  TMapa m(nullptr);
  if (!m.Abre(nombre, error, nullptr)) return false;
  TRectCoord r;
  if (!m.Anyade_Limites(r) || !r.Valido) {
    error = "The map has no extent";
    return false;
  }
  double lon1, lat1, lon2, lat2;
  r.Limites_Grados(lon1, lat1, lon2, lat2);
  return Asigna_Extremos_Mapa(mapa, lon1, lat1, lon2, lat2, m.Pixeles_Metro(), error);
}

bool Asigna_Extremos_Mapa(TMapaDownload& mapa, double lon1, double lat1, double lon2, double lat2,
                          double pixeles_metro, DString& error) {
  // All four corners are tested before the first assignment, so a refused extent leaves the entry
  // as it was.
  for (const double lon : {lon1, lon2})
    if (lon > 180 || lon < -180) {
      error = "lat/lon error";
      return false;
    }
  for (const double lat : {lat1, lat2})
    if (lat > 90 || lat < -90) {
      error = "lat/lon error";
      return false;
    }
  mapa.Lat1 = lat1;
  mapa.Lon1 = lon1;
  mapa.Lat2 = lat2;
  mapa.Lon2 = lon2;
  // The entry holds metres per pixel, the inverse of the argument: 0.5 pixels per metre give 2. A
  // value of 0.000001 or less is stored as it comes, which avoids a division by zero.
  mapa.Escala = pixeles_metro > 0.000001 ? 1.0 / pixeles_metro : pixeles_metro;
  mapa.Modificado = 1;
  return true;
}

void Instala_Descarga_Mapa_PlugIn() {
  TServiciosDescargaMapa s;
  s.Comprueba_PlugIns = &Servicio_Comprueba;
  s.Descarga_PlugIn = &Descarga_Mapa_PlugIn;
  s.Verifica_PlugIn = &Servicio_Verifica;
  s.Calcula_Extremos = &Calcula_Extremos_Mapa;
  Pon_Servicios_Descarga_Mapa(s);
}
