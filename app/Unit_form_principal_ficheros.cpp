// Opening anything by name: files named on the command line, dropped, asked
// for by the port interface or chosen in the recent lists; downloads; several
// files as one slow process.
#include <QFont>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Elemento_io.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_modif_manga.h"
#include "Unit_form_proyeccion.h"
#include "Unit_frame_unirmapas_1.h"
#include "Dialogo_fichero.h"
#include "Elemento_gps.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Plat_messages.h"
#include "Proceso_lento.h"
#include "Rect_coord.h"
#include "Temporales.h"
#include "Registra.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

namespace fs = std::filesystem;

bool Empieza_Sin_Mayusculas(const std::string& texto, const char* prefijo) {
  const size_t n = std::strlen(prefijo);
  if (texto.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(texto[i])) != std::tolower(static_cast<unsigned char>(prefijo[i])))
      return false;
  return true;
}

std::string Mayusculas(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The extension of a download address: the letters after the last dot of
// its last part, up to the first sign that is not a letter or digit (so both
// "a.gpx?x=1" and "get.php?f=t.gpx" give a plain extension).
std::string Extension_Direccion(const std::string& url) {
  const size_t barra = url.rfind('/');
  const size_t punto = url.rfind('.');
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return std::string();
  std::string ext;
  for (size_t i = punto + 1; i < url.size() && std::isalnum(static_cast<unsigned char>(url[i])); ++i) ext += url[i];
  return ext;
}

// The default download: the web client behind the slow-process window.
struct TDatosDescarga {
  std::string url, fichero;
  DString nombre_servidor;
};

bool Tarea_Descarga(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosDescarga*>(dato);
  TInternetQOR cliente;
  if (monitor) monitor->Pon_Texto("Downloading...");
  // An error status fails here, before the page could reach the file.
  return cliente.Descarga_URL(d->url.c_str(), d->fichero.c_str(), error, monitor, &d->nombre_servidor);
}

}  // namespace

std::string Nombre_Fichero_Servidor(const std::string& nombre) {
  // Only the last part of what the server says: a name never leaves the folder.
  std::string r = nombre;
  const size_t sep = r.find_last_of("/\\");
  if (sep != std::string::npos) r.erase(0, sep + 1);
  r.erase(std::remove_if(r.begin(), r.end(), [](char c) { return c == ':' || static_cast<unsigned char>(c) < 32; }),
          r.end());
  if (r == "." || r == "..") r.clear();
  return r;
}

bool TAForm_DorodEDE::Descarga_Por_Defecto(const std::string& url, const std::string& fichero,
                                           std::string& nombre_servidor, DString& error) {
  TDatosDescarga d;
  d.url = url;
  d.fichero = fichero;
  const bool ok = Ejecuta_Proceso_Lento(Tarea_Descarga, &d, error, "Downloading...", Idioma_DorodEDE.Texto(1));
  nombre_servidor = d.nombre_servidor.Texto();
  return ok;
}

namespace {

// Drawings that no map reads directly (a shapefile opens as a vector map).
bool Es_Dibujo_Vectorial(const std::string& ext) {
  for (const char* v : {"DWG", "DXF", "E00", "DGN", "TAB", "MIF"})
    if (ext == v) return true;
  return false;
}

// "127.0.0.1:8080" of "http://127.0.0.1:8080/a/b.gpx".
std::string Servidor_Direccion(const std::string& url) {
  const size_t p = url.find("://");
  std::string h = p == std::string::npos ? url : url.substr(p + 3);
  h = h.substr(0, h.find_first_of("/?#"));
  if (const size_t arroba = h.rfind('@'); arroba != std::string::npos) h.erase(0, arroba + 1);
  return h;
}

// A download kept under [Internet] Save_Downloads_Permanent takes the kept
// copy's place only while it is being opened: the copy waits beside it under
// another name, and comes back when the download does not open.
class TDescargaGuardada {
 public:
  // Puts the downloaded file (a temporary) at the kept name; false, nothing
  // changed, with the reason when it cannot.
  bool Coloca(const std::string& descargado, const std::string& guardado, std::string& error) {
    guardado_ = guardado;
    apartado_ = guardado + ".anterior";
    std::error_code ec;
    fs::remove(apartado_, ec);
    hay_anterior_ = fs::exists(guardado, ec);
    if (hay_anterior_) {
      fs::rename(guardado, apartado_, ec);
      if (ec) {
        error = guardado + ": " + ec.message();
        return false;
      }
    }
    // A copy that must be whole before it takes the name (another file system).
    const std::string parcial = guardado + ".part";
    fs::copy_file(descargado, parcial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(parcial, guardado, ec);
    if (ec) {
      error = guardado + ": " + ec.message();
      std::error_code ec2;
      fs::remove(parcial, ec2);
      Devuelve();
      return false;
    }
    return true;
  }
  // The download opened: the copy it replaced becomes the backup, as a save keeps one.
  void Confirma() {
    std::error_code ec;
    if (hay_anterior_) fs::rename(apartado_, guardado_ + ".BAK", ec);
    hay_anterior_ = false;
  }
  // It did not: the kept copy comes back as it was (or the name is free again).
  void Devuelve() {
    std::error_code ec;
    fs::remove(guardado_, ec);
    if (hay_anterior_) fs::rename(apartado_, guardado_, ec);
    hay_anterior_ = false;
  }
  bool Habia_Copia() const { return hay_anterior_; }

 private:
  std::string guardado_, apartado_;
  bool hay_anterior_ = false;
};

}  // namespace

TElementoGPS* TAForm_DorodEDE::Abre_Fichero(std::string& nombre, bool ajusta, int dato, TMonitorProc* monitor) {
  std::string parametros;
  // 1. A quoted name may carry parameters behind its closing quote.
  if (!nombre.empty() && nombre[0] == '"') {
    const size_t cierre = nombre.find('"', 1);
    if (cierre != std::string::npos && cierre > 2) {
      parametros = nombre.substr(cierre + 1);
      nombre = nombre.substr(1, cierre - 1);
    }
  }
  // 2. The program folder.
  static const std::string marca = "$(Senderix)";
  if (nombre.rfind(marca, 0) == 0) {
    const std::string carpeta = plat::Program_Folder();
    for (size_t i = nombre.find(marca); i != std::string::npos; i = nombre.find(marca, i + carpeta.size()))
      nombre.replace(i, marca.size(), carpeta);
  }
  // 3. Downloads.
  bool descargado = false;
  std::string temporal;
  std::string url_descarga, guardado;  // guardado: the kept copy a good download replaces
  TDescargaGuardada colocada;
  if (Empieza_Sin_Mayusculas(nombre, "http://") || Empieza_Sin_Mayusculas(nombre, "https://")) {
    const std::string url = nombre;
    std::string local;
    if (url.find('?') == std::string::npos) {
      std::string parte = Nombre_Fichero_Servidor(url.substr(url.rfind('/') + 1));
      if (parte.empty()) {
        local = Gestor_Temporales.Nuevo_Temporal(Extension_Direccion(url).c_str()).Texto();
        temporal = local;
      } else if (config && config->Save_Downloads_Permanent.Valor() && !config->dir_downloads.Copia().Es_Vacia()) {
        TStringNomFitx f;
        f.Compone(config->dir_downloads.Copia().Texto(), parte.c_str());
        guardado = f.Texto();
        // Into a temporary first: an error page or a cut file never reaches the kept copy.
        local = Gestor_Temporales.Temporal_Con_Nombre(parte.c_str()).Texto();
        temporal = local;
      } else {
        local = Gestor_Temporales.Temporal_Con_Nombre(parte.c_str()).Texto();
        temporal = local;
      }
    } else {
      local = Gestor_Temporales.Nuevo_Temporal(Extension_Direccion(url).c_str()).Texto();
      temporal = local;
    }
    std::string del_servidor;
    DString error;
    const bool ok = Descargador_URL ? Descargador_URL(url, local, del_servidor, error)
                                    : Descarga_Por_Defecto(url, local, del_servidor, error);
    if (!ok) {
      // Only a temporary name goes: a kept download stays as it was stored.
      if (!temporal.empty()) Gestor_Temporales.Borra_Temporal(temporal.c_str());
      Traza(("Download failed: " + url + " " + error.Texto()).c_str());
      if (!error.Es_Vacia() && Muestra_Errores_Descarga)
        plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      ultima_aceptada_ = false;
      Actu_Checks_Global();
      return nullptr;
    }
    del_servidor = Nombre_Fichero_Servidor(del_servidor);
    if (!del_servidor.empty() && !guardado.empty()) {
      TStringNomFitx nuevo(guardado.c_str());
      nuevo.Cambia_Nombre(del_servidor.c_str());
      guardado = nuevo.Texto();
    }
    if (!del_servidor.empty()) {
      TStringNomFitx nuevo(local.c_str());
      nuevo.Cambia_Nombre(del_servidor.c_str());
      if (nuevo.Texto() != local) {
        if (!temporal.empty()) {
          Gestor_Temporales.Renombra_Temporal(local.c_str(), nuevo.Texto());
          std::error_code ec;
          if (fs::exists(nuevo.Texto(), ec)) local = nuevo.Texto();
        } else {
          std::error_code ec;
          fs::rename(local, nuevo.Texto(), ec);
          if (!ec) local = nuevo.Texto();
        }
      }
    }
    if (!guardado.empty()) {
      std::string por_que;
      const bool puesto = colocada.Coloca(local, guardado, por_que);
      Gestor_Temporales.Borra_Temporal(local.c_str());
      if (!puesto) {
        Traza(("Download not stored: " + por_que).c_str());
        if (Muestra_Errores_Descarga)
          plat::Message_Box(Idioma_Windows.Texto(70) + por_que, Idioma_DorodEDE.Texto(1),
                            plat::MB_OK | plat::MB_ICONERROR);
        ultima_aceptada_ = false;
        Actu_Checks_Global();
        return nullptr;
      }
      local = guardado;
    }
    url_descarga = url;
    nombre = local;
    descargado = true;
  }
  // 4. Relative to the selected element's file.
  static const std::string sel = "|sel:";
  if (nombre.rfind(sel, 0) == 0) {
    TElementoGPS* e = visor_->Activo();
    TStringNomFitx propio;
    if (e) propio = e->Nombre_Fichero_Grabar();
    if (e && propio.Es_Vacio()) propio = e->Fichero;
    if (!propio.Es_Vacio()) {
      TStringNomFitx f;
      f.Compone(propio.Directorio().Texto(), nombre.substr(sel.size()).c_str());
      nombre = f.Texto();
    }
  }
  // 5. Only the final name is remembered: a relative one means nothing later.
  Guarda_Directorio_Reciente(nombre.c_str());
  // 6. By the extension.
  TElementoGPS* abierto = nullptr;
  ultima_aceptada_ = true;
  const std::string ext = Mayusculas(TStringNomFitx(nombre.c_str()).Extension().Texto());
  Traza(("Open " + nombre).c_str());
  if (ext == "MGA") {
  } else if (ext == "SXS") {
    // A script that came from the network runs only when the user wants it.
    const bool corre = !descargado || plat::Message_Box(Formatea_Idioma(Idioma_Windows.Texto(34), nombre).Texto(),
                                                        Idioma_DorodEDE.Texto(1),
                                                        plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
    // The window's own script host runs it unless another one was installed.
    if (corre) {
      if (OnEjecutaScript)
        OnEjecutaScript(nombre);
      else
        Ejecuta_Fichero_Script(nombre.c_str());
    }
  } else if (ext == "EXE") {
    ultima_aceptada_ = false;
    plat::Message_Box(Idioma_Windows.Texto(35), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
  } else if (Es_Dibujo_Vectorial(ext)) {
    // A drawing of another program becomes a vector map of this one.
    Importa_Vectorial({nombre}, true);
  } else if (!guardado.empty()) {
    // What the reader says goes into one box that names the server too.
    std::string causa;
    auto anterior = frame_2d_ ? frame_2d_->OnMensaje : nullptr;
    if (frame_2d_)
      frame_2d_->OnMensaje = [&](const char* texto, const char* titulo, unsigned flags) {
        if ((flags & 0x0F) != plat::MB_OK) return anterior ? anterior(texto, titulo, flags)
                                                            : plat::Message_Box(texto ? texto : "", titulo ? titulo : "", flags);
        if (texto && *texto) causa += (causa.empty() ? "" : " ") + std::string(texto);
        return int(plat::IDOK);
      };
    bool abrio;
    if (TVisor_Senderix::Tipo_Fichero(nombre.c_str()) == 19) {
      abrio = visor_->Abre_Documento(nombre.c_str(), true);
    } else {
      abierto = visor_->Abre_Fichero_Tipo(nombre.c_str(), ajusta, dato, monitor);
      abrio = abierto != nullptr;
    }
    if (frame_2d_) frame_2d_->OnMensaje = anterior;
    if (abrio) {
      colocada.Confirma();
    } else {
      const bool habia = colocada.Habia_Copia();
      colocada.Devuelve();
      ultima_aceptada_ = false;
      // The reader named the kept name, which holds the earlier copy again.
      for (size_t i = causa.find(nombre); i != std::string::npos; i = causa.find(nombre, i))
        causa.replace(i, nombre.size(), "the downloaded file");
      std::string texto = "The file " + TStringNomFitx(nombre.c_str()).Nombre().A_AnsiString() + " downloaded from " +
                          Servidor_Direccion(url_descarga) + " could not be opened";
      texto += causa.empty() ? "." : ": " + causa;
      texto += habia ? " The copy kept in " + nombre + " is unchanged." : " Nothing was kept.";
      Traza(("Download not opened: " + url_descarga + " " + causa).c_str());
      plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    }
  } else {
    abierto = visor_->Abre_Fichero_Tipo(nombre.c_str(), ajusta, dato, monitor);
  }
  colocada.Confirma();  // kinds that open nothing to check keep what came
  // 7. A downloaded temporary file stays while the program runs: maps read
  // their picture later (the temporary-file manager deletes it at the end).
  Actu_Checks_Global();
  return abierto;
}

bool TAForm_DorodEDE::Abre_Fichero(const char* fichero, bool ajusta) {
  if (!fichero || !*fichero) return false;
  std::string nombre = fichero;
  ultima_aceptada_ = false;
  Abre_Fichero(nombre, ajusta, 0, nullptr);
  // Accepted: the name reached its reader (a document opens no single element).
  return ultima_aceptada_;
}

// ---------------------------------------------------------------------------------------
// Several files

namespace {

struct TDatosAbreFicheros {
  TAForm_DorodEDE* ventana;
  const std::vector<std::string>* ficheros;
  int dato;
  bool ajusta;
  TRectCoord zona;
  bool hay_zona = false;
};

}  // namespace

bool TAForm_DorodEDE::Tarea_Abre_Ficheros(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosAbreFicheros*>(dato);
  TAForm_DorodEDE* w = d->ventana;
  monitor->Inicia(int32_t(d->ficheros->size()) * 1000);
  for (const std::string& f : *d->ficheros) {
    if (monitor->Cancelado()) return false;
    monitor->Pon_Texto(f.c_str());
    TMonitorProcHijo hijo(monitor, 1000);
    // The document belongs to the main thread: each file opens there while
    // this task waits (the waiting window keeps the events running).
    auto abre = [w, d, &f, &hijo] {
      if (hijo.Cancelado()) return;
      std::string nombre = f;
      // A document (GPX, KML) answers no element: what it added counts instead.
      const std::set<TElementoGPS*> antes = w->Elementos_Documento();
      TElementoGPS* e = w->Abre_Fichero(nombre, false, d->dato, &hijo);
      if (!d->ajusta) return;
      if (e) {
        e->Anyade_Limites(d->zona);
      } else {
        for (TElementoGPS* nuevo : w->Elementos_Documento())
          if (!antes.count(nuevo)) nuevo->Anyade_Limites(d->zona);
      }
      d->hay_zona = d->zona.Valido;
    };
    // Before its window shows, the runner waits on the main thread and takes
    // the file itself; after, the event loop does.
    if (plat::Is_Main_Thread())
      abre();
    else if (!proceso_lento::Llama_En_Espera(abre))
      QMetaObject::invokeMethod(w, abre, Qt::BlockingQueuedConnection);
    if (monitor->Cancelado()) return false;
  }
  return true;
}

std::set<TElementoGPS*> TAForm_DorodEDE::Elementos_Documento() const {
  std::set<TElementoGPS*> r;
  auto anyade = [&r](auto& lista) {
    for (auto* e : lista)
      if (e) r.insert(e);
  };
  anyade(visor_->Vuelos.Vuelos);
  anyade(visor_->Rutas.Rutas);
  anyade(visor_->Balizas.Listas);
  anyade(visor_->Charts.Mapas);
  anyade(visor_->Relieves.Relieves);
  return r;
}

bool TAForm_DorodEDE::Abre_Ficheros(const std::vector<std::string>& ficheros, int dato, bool ajusta) {
  if (ficheros.empty()) return true;
  if (ficheros.size() == 1) {
    std::string nombre = ficheros[0];
    Abre_Fichero(nombre, true, dato, nullptr);
    return true;
  }
  TDatosAbreFicheros d{this, &ficheros, dato, ajusta, TRectCoord(), false};
  DString error;
  bool ok;
  {
    // The recent lists of every file reach the settings file in one write
    // at the end, not in a synced write per file.
    std::optional<plat::Ini_Batch> lote;
    if (config) lote.emplace(config->Fichero().Texto());
    TVisor_Senderix::TAjusteDiferido un_ajuste(*visor_);
    ok = Ejecuta_Proceso_Lento(&TAForm_DorodEDE::Tarea_Abre_Ficheros, &d, error, "Oppening Files...",
                               Idioma_DorodEDE.Texto(1));
  }
  if (ajusta && d.hay_zona) visor_->Zoom_a_Zona(d.zona, 100.0);
  if (!ok)
    plat::Message_Box(error.Es_Vacia() ? Idioma_Windows.Texto(36) : error.Texto(), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
  Actu_Checks_Global();
  return ok;
}

bool TAForm_DorodEDE::Abre_Ficheros(const std::vector<std::string>& ficheros, const QPoint* punto, bool ajusta) {
  if (punto) {
    visor_->Ultima_Posicion = TPointIG{punto->x(), punto->y()};
    visor_->Posicion_Menu = visor_->Ultima_Posicion;
  }
  return Abre_Ficheros(ficheros, 0, ajusta);
}

// ---------------------------------------------------------------------------------------
// Recent files and the map index

void TAForm_DorodEDE::Abre_Reciente(int n, const char* texto) {
  if (!config || n < 0 || n > 9) return;
  if (texto && std::strlen(texto) >= 2) {
    TConfigRecent* lista = nullptr;
    switch (texto[0]) {
      case 'D': lista = &config->Recent_Dems; break;
      case 'M': lista = &config->Recent_Maps; break;
      case 'R': lista = &config->Recent_Rtes; break;
      case 'T': lista = &config->Recent_Tracks; break;
      case 'W': lista = &config->Recent_Wpts; break;
      case 'X': lista = &config->Recent_Files.Recent; break;
      default: return;
    }
    if (!lista->Tiene_Entrada(n)) return;
    // The list changes while the file opens.
    const std::string fichero = lista->Elem(n).Texto();
    if (!fichero.empty()) Abre_Fichero(fichero.c_str(), true);
    return;
  }
  TConfigRecent& general = config->Recent_Files.Recent;
  std::string fichero = general.Tiene_Entrada(n) ? general.Elem(n).Texto() : std::string();
  Abre_Fichero(fichero, true, 0, nullptr);
}

void TAForm_DorodEDE::Abre_Fichero_Indice(const std::string& fichero) {
  std::string nombre = fichero;
  visor_->Anyade_a_Indice_Mapas(nombre.c_str());
  Abre_Fichero(nombre, true, 0, nullptr);
}

// ---------------------------------------------------------------------------------------
// Importing image maps

namespace {

// The picture's size, loading it when the side files did not give it.
bool Tamano_Imagen(TMapa& mapa, DString& error) {
  if (mapa.Ancho > 0 && mapa.Alto > 0) return true;
  TDibIGformat dib;
  if (!dib.Lee(mapa.Fichero_Imagen.Texto(), error)) return false;
  mapa.Ancho = dib.Ancho();
  mapa.Alto = dib.Alto();
  return true;
}

bool Extension_Vectorial(const std::string& ext) {
  for (const char* v : {"DWG", "DXF", "E00", "SHP", "DGN", "TAB", "MIF"})
    if (ext == v) return true;
  return false;
}

}  // namespace

std::string TAForm_DorodEDE::Texto_Aviso_Importar() {
  std::string t = std::string(Idioma_Mapas.Texto(72)) + "\r\n";
  t += "\r\n  DRG   (tif+tfw,  jpg+jpw, ...)";
  t += "\r\n  MrSID";
  t += "\r\n  ECW";
  t += "\r\n  APRS";
  t += std::string("\r\n  ") + Idioma_Mapas.Texto(70);
  t += std::string("\r\n  ") + Idioma_Mapas.Texto(71) + " (E00,SHP)";
  t += std::string("\r\n  ") + Idioma_Mapas.Texto(85) + " (*.DGN)";
  t += "\r\n  MapInfo Vector Maps (*.MIF, *.TAB)";
  return t;
}

bool TAForm_DorodEDE::Importa_Imagen_Mapa(const std::string& carpeta, const std::string& imagen, int datum,
                                          const TProyeccion& proyeccion) {
  TMapa mapa(nullptr);
  DString error;
  bool completo = false;
  if (!mapa.Lee_Georeferencia(imagen.c_str(), error, completo) || !Tamano_Imagen(mapa, error)) return false;
  mapa.Datum = datum;
  mapa.Proyeccion_Mapa.Copia(&proyeccion);
  if (!mapa.Calibra_Desde_Proyeccion(error)) return false;
  TStringNomFitx imp;
  imp.Compone(carpeta.c_str(), TStringNomFitx(imagen.c_str()).Nombre().Texto());
  imp.Cambia_Extension("IMP");
  mapa.Fichero = imp;
  mapa.Pon_Flag(FLAG_ELEM_NUEVO, false);
  return TElementoIO::Global().Guarda(mapa);
}

void TAForm_DorodEDE::Importa_Mapas() {
  Cancela_Accion_Mapa();
  if (config && config->Mostrar_Aviso_Importar_Mapas.Valor()) {
    bool mostrar = true;
    const std::string aviso = Texto_Aviso_Importar();
    Form_Check()->Show(aviso.c_str(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION, &mostrar,
                       false);
    config->Mostrar_Aviso_Importar_Mapas.Set_Valor(mostrar);
  }
  TStringNomFitx nombre;
  Vector<TStringNomFitx> nombres(5, 5);
  int formato = config ? config->Importing_Default_Type.Valor() : -1;
  const DString carpeta = config ? config->Mapas_Import.Copia() : DString();
  if (!Dialogo_Fichero(28, nombre, DIALOGO_ABRIR_VARIOS, Idioma_Mapas.Texto(23), &nombres,
                       carpeta.Es_Vacia() ? nullptr : carpeta.Texto(), &formato))
    return;
  std::vector<std::string> ficheros;
  for (int i = 0; i < nombres.Num_Elems(); ++i)
    if (nombres.Existe(i) && !nombres.Elem(i).Es_Vacio()) ficheros.emplace_back(nombres.Elem(i).Texto());
  if (ficheros.empty() && !nombre.Es_Vacio()) ficheros.emplace_back(nombre.Texto());
  if (ficheros.empty()) return;
  auto extension = [](const std::string& f) { return Mayusculas(TStringNomFitx(f.c_str()).Extension().Texto()); };
  for (const std::string& f : ficheros) {
    const std::string e = extension(f);
    if (e == "TFW" || e == "JFW") {
      plat::Message_Box(Idioma_Windows.Texto(37), Idioma_DorodEDE.Texto(1),
                        plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
  }
  const std::string ext = extension(ficheros[0]);
  for (const std::string& f : ficheros) {
    if (extension(f) != ext) {
      plat::Message_Box(Idioma_Windows.Texto(38),
                        Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
  }
  if (config) {
    config->Mapas_Import.Set_Valor(TStringNomFitx(ficheros[0].c_str()).Directorio().Texto());
    config->Importing_Default_Type.Set_Valor(formato);
  }
  if (Extension_Vectorial(ext) || formato == 301) {
    Importa_Vectorial(ficheros, true);
    return;
  }
  // The first picture, with the questions.
  const std::string& primera = ficheros[0];
  TMapa mapa(nullptr);
  DString error;
  bool completo = false;
  if (!mapa.Lee_Georeferencia(primera.c_str(), error, completo)) {
    plat::Message_Box(error.Es_Vacia() ? Idioma_Windows.Texto(39) : error.Texto(),
                      Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    if (plat::Message_Box(Idioma_Mapas.Texto(135), Idioma_DorodEDE.Texto(1),
                          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
      Calibra_Imagen_Nueva(primera.c_str());
    return;
  }
  if (!Tamano_Imagen(mapa, error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  mapa.Crea_Matriz_Transformacion();
  // The extent of the whole picture in the file's own coordinates.
  TExtensionFichero zona;
  {
    const vector2D esquinas[4] = {{0, 0}, {double(mapa.Ancho), 0}, {0, double(mapa.Alto)},
                                  {double(mapa.Ancho), double(mapa.Alto)}};
    for (int i = 0; i < 4; ++i) {
      const vector3D p = mapa.Pixel_a_Proyeccion(esquinas[i]);
      if (i == 0 || p.x < zona.Izquierda) zona.Izquierda = p.x;
      if (i == 0 || p.x > zona.Derecha) zona.Derecha = p.x;
      if (i == 0 || p.y < zona.Abajo) zona.Abajo = p.y;
      if (i == 0 || p.y > zona.Arriba) zona.Arriba = p.y;
    }
  }
  int datum = mapa.Datum;
  bool carpeta_entera = false;
  // The language text is a printf format: its fields take their arguments checked.
  const DString titulo =
      Formatea_Idioma(Idioma_Mapas.Texto(73), TStringNomFitx(primera.c_str()).Nombre_Sin_Extension().Texto());
  bool aceptado;
  if (OnProyeccionDatum) {
    aceptado = OnProyeccionDatum(mapa.Proyeccion_Mapa, datum, titulo.Texto(), carpeta_entera);
  } else {
    bool todo_en_uno = false, capa = false;
    aceptado = Form_Proyeccion_Datum()->Ejecuta(mapa.Proyeccion_Mapa, datum, titulo.Texto(), zona, false,
                                                primera.c_str(), carpeta_entera, todo_en_uno, capa,
                                                ficheros.size() == 1);
  }
  if (!aceptado) return;
  mapa.Datum = datum;
  if (!mapa.Calibra_Desde_Proyeccion(error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  TStringNomFitx imp = mapa.Fichero_Imagen;
  imp.Cambia_Extension("IMP");
  // Nothing can be written beside a picture on a disc or a server: the
  // save dialog offers the bare name in the usual folder.
  if (imp.Es_CDROM() || std::string(imp.Texto()).find("ecwp://") != std::string::npos)
    imp = TStringNomFitx(imp.Nombre().Texto());
  mapa.Fichero = imp;
  mapa.Pon_Flag(FLAG_ELEM_NUEVO, false);
  if (!TElementoIO::Global().Guarda_Como(mapa)) return;
  const std::string carpeta_imp = mapa.Fichero.Directorio().Texto();
  for (size_t i = 1; i < ficheros.size(); ++i)
    Importa_Imagen_Mapa(carpeta_imp, ficheros[i], mapa.Datum, mapa.Proyeccion_Mapa);
  if (carpeta_entera) {
    plat::Busy_Cursor_Guard reloj;
    std::error_code ec;
    const fs::path origen = fs::path(primera).parent_path();
    for (const auto& e : fs::directory_iterator(origen, ec)) {
      if (!e.is_regular_file(ec)) continue;
      const std::string f = e.path().string();
      if (f == primera || extension(f) != ext) continue;
      Importa_Imagen_Mapa(carpeta_imp, f, mapa.Datum, mapa.Proyeccion_Mapa);
    }
  } else {
    visor_->Abre_Mapa(mapa.Fichero.Texto(), 2, true, nullptr);
  }
  Actu_Checks_Global();
}

TForm_Proyeccion_Datum* TAForm_DorodEDE::Form_Proyeccion_Datum() {
  static QPointer<TForm_Proyeccion_Datum> form;
  if (!form) form = new TForm_Proyeccion_Datum(this);
  return form;
}

void TAForm_DorodEDE::Une_Mapas_Visibles(const char* texto) {
  Cancela_Accion_Mapa();
  if (!texto) {
    TForm_ModifManga asistente(this);
    asistente.setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
    asistente.setFont(QFont("Arial", 11));
    asistente.Anyade_Pagina(new TFrame_UnirMapas_1);
    // A cancelled wizard merges nothing.
    if (!asistente.Ejecuta()) {
      Actu_Checks_Global();
      return;
    }
  }
  visor_->Unir_Mapas(texto);
  Actu_Checks_Global();
}
