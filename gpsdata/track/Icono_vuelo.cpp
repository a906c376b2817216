// Flight icons: the track's own picture and the two shared defaults.
#include <cstring>
#include <exception>
#include <mutex>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Vol_gps.h"

namespace {

// Held by Carga and Reinicia of both default pictures, so one thread cannot drop a picture while
// another is loading it.
std::recursive_mutex cerrojo_defectos;

// The name inside the folder, whatever separator the folder ends with.
DString En_Carpeta(const DString& carpeta, const DString& nombre) {
  // Either separator at the end counts: "icons" and "icons/" with "a.bmp" both give "icons/a.bmp".
  // An empty folder gets no separator, so the name stays relative.
  DString r = carpeta;
  const int n = r.Longitud();
  if (n > 0 && r.Caracter(n - 1) != '/' && r.Caracter(n - 1) != '\\') r.Anade_Caracter('/');
  r.Anade(nombre);
  return r;
}

// A name with a folder of its own: a leading separator or a drive (':').
bool Es_Absoluto(const DString& nombre) {
  // The colon may stand anywhere in the name. Carga has already turned empty names away before it
  // asks.
  const char c = nombre.Caracter(0);
  return c == '/' || c == '\\' || std::strchr(nombre.Texto(), ':') != nullptr;
}

bool Lee_Fichero_Icono(TDibIGyMask& icono, const DString& fichero) {
  if (fichero.Es_Vacia()) return false;
  DString error;
  // A file that reads but yields an empty picture counts as a failure, so the caller goes on to
  // its next place.
  return icono.Lee(fichero.Texto(), error) && !icono.Esta_Vacia();
}

}  // namespace

DString Carpeta_Iconos_Vuelo() {
  DString c = config ? config->IconsPlay.Copia() : DString(".");
  return c.Es_Vacia() ? DString(".") : c;
}

// ---------------------------------------------------------------- defaults

TIconDefecto::~TIconDefecto() = default;

void TIconDefecto::Carga() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_defectos);
  // A loaded picture is kept, so this can be called before each use; after a failure the picture
  // is still empty and the next call tries the files again.
  if (!Esta_Vacia()) return;
  try {
    // The configured name is used as it stands; the internal name is then tried in the program
    // folder and last in the icons folder.
    if (Lee_Fichero_Icono(*this, Nombre_Configurado())) return;
    if (Lee_Fichero_Icono(*this, En_Carpeta(DString(plat::Program_Folder().c_str()), DString(Nombre_Interno())))) return;
    if (Lee_Fichero_Icono(*this, En_Carpeta(Carpeta_Iconos_Vuelo(), DString(Nombre_Interno())))) return;
  } catch (const std::exception&) {
  }
  // Reached when no place gave a picture or a read threw: whatever a failed read left is dropped.
  Libera();
}

// Only drops the picture; the next Carga asks for the configured name again, so a changed setting
// takes effect.
void TIconDefecto::Reinicia() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_defectos);
  Libera();
}

DString TIconDefectoVolando::Nombre_Configurado() const {
  return config ? config->Nom_Icono_Volando.Copia() : DString();
}

DString TIconDefectoCaido::Nombre_Configurado() const { return config ? config->Nom_Icono_Parado.Copia() : DString(); }

TIconDefecto& Icono_Defecto_Volando() {
  static TIconDefectoVolando icono;
  return icono;
}

TIconDefecto& Icono_Defecto_Caido() {
  static TIconDefectoCaido icono;
  return icono;
}

void Reinicia_Iconos_Defecto() {
  Icono_Defecto_Volando().Reinicia();
  Icono_Defecto_Caido().Reinicia();
}

// ---------------------------------------------------------------- the track's icon

TIconVuelo::~TIconVuelo() = default;

void TIconVuelo::Carga(const char* fichero) {
  Libera();
  Defecto_Volando = Defecto_Caido = false;
  // The name is kept even when no picture can be read and the default stands in for it.
  Fichero = TStringNomFitx(fichero ? fichero : "");
  const DString nombre = Fichero.Cadena;
  if (nombre.Es_Vacia()) {
    Defecto_Volando = true;
    return;
  }
  const DString carpeta = Carpeta_Iconos_Vuelo();
  // A name with its own folder is used directly, others inside the icons folder; the second
  // attempt looks in the icons folder for what Fichero.Nombre() gives.
  if (Lee_Fichero_Icono(*this, Es_Absoluto(nombre) ? nombre : En_Carpeta(carpeta, nombre))) return;
  if (Lee_Fichero_Icono(*this, En_Carpeta(carpeta, Fichero.Nombre()))) return;
  Libera();
  Defecto_Volando = true;
}

void TIconVuelo::Asigna_Fichero(const char* fichero) {
  // Null counts as the empty name, and a name differing only in case reloads nothing.
  if (Fichero.Cadena.Compara_Sin_Mayusculas(fichero ? fichero : "") != 0) Carga(fichero);
}

void TIconVuelo::Usa_Defecto_Volando() {
  Libera();
  Defecto_Volando = true;
}

void TIconVuelo::Usa_Defecto_Caido() {
  Libera();
  // Icono tests Defecto_Volando first, so it must be cleared here or the other default would never
  // show.
  Defecto_Volando = false;
  Defecto_Caido = true;
}

// Gives the shared default, loading it on demand, or the track's own picture; a default whose
// files all failed comes back empty, which Pinta checks.
TDibIGyMask& TIconVuelo::Icono() {
  if (Defecto_Volando || Defecto_Caido) {
    TIconDefecto& d = Defecto_Volando ? Icono_Defecto_Volando() : Icono_Defecto_Caido();
    d.Carga();
    return d;
  }
  return *this;
}

void TIconVuelo::Pinta(IDC& dc, const TPointIG& p) {
  TDibIGyMask& i = Icono();
  if (!i.Esta_Vacia()) i.Pinta_En(dc, p);
}
