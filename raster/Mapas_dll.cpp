/*
 * Finds the plug-in libraries in the program folder, loads them and picks one by file extension.
 * Loading resolves a plug-in's functions into a table, checks its version, initialises it and
 * files the extensions it declares by kind; the list then searches those declarations and calls
 * through the table. A shared mutex guards the list: searches and track reads share it, while
 * adding and emptying take it alone. Plug-ins return their texts through a channel that writes
 * into a string owned by the program.
 */
#include "Mapas_dll.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Nom_fitx.h"
#include "Plat_folders.h"
#include "Plat_text.h"
#include "Temporales.h"

namespace {

// Indexed by TFuncionPlugIn, so the order must follow that enumeration: a name out of place would
// put one function's address in another's entry, to be called with the wrong signature.
constexpr const char* kNombres[FPI_NUM] = {
    "_VetraPlugIn_Version",
    "_VetraPlugIn_VersionStr",
    "_VetraPlugIn_VersionPriv",
    "_VetraPlugIn_SetTempFolder",
    "_VetraPlugIn_Init",
    "_VetraPlugIn_GetTipoArchivos",
    "_VetraPlugIn_Abre_Raster",
    "_VetraPlugIn_Abre_Zona",
    "_VetraPlugIn_Cierra_Raster",
    "_VetraPlugIn_GetLocalizacion",
    "_VetraPlugIn_GetCoordsLocalizacion",
    "_VetraPlugIn_CalculaRuta",
    "_VetraPlugIn_Lee_Calibracion",
    "_VetraPlugIn_Lee_DEM",
    "_VetraPlugIn_Read_Track",
    "_VetraPlugIn_Read_Track2",
    "_VetraPlugIn_Read_Wpts",
    "_VetraPlugIn_Read_Wpts2",
    "_VetraPlugIn_Read_Vector_Map3",
    "_VetraPlugIn_Open_Vector_Map",
    "_VetraPlugIn_Add_Layer",
    "_VetraPlugIn_Add_Poliline_Vector_Map",
    "_VetraPlugIn_Delete_Poliline_Vector_Map",
    "_VetraPlugIn_Close_Vector_Map",
    "_VetraPlugIn_Configure_Task",
    "_VetraPlugIn_Validate_Track",
    "_VetraPlugIn_Download_Map",
    "_VetraPlugIn_Save_Raster_Create",
    "_VetraPlugIn_Save_Raster_AddLines",
    "_VetraPlugIn_Save_Raster_Close",
};

// Nothing may unwind into the plug-in that calls it.
void Asigna_Canal(TStringPlugIn* canal, const char* texto) noexcept {
  if (!canal || !canal->Cadena) return;
  try {
    // Cadena carries no type, so the cast holds only for channels that point to a DString, as
    // TStringPlugInPriv sets them up.
    static_cast<DString*>(canal->Cadena)->Asigna_Texto(texto ? texto : "");
  } catch (...) {
  }
}

// Texts a plug-in shows to the user: UTF-8, or Windows-1252 as older ones write.
DString Texto_Usuario(const char* texto) { return DString(plat::To_UTF8(texto ? texto : "").c_str()); }

bool Coincide_Patron(const std::string& nombre) {
  static const std::string prefijo = "VetraPlugIn_", sufijo = ".so";
  // The strict comparison asks for at least one character between prefix and suffix:
  // VetraPlugIn_a.so has 16 and passes, VetraPlugIn_.so has 15 and does not. Case matters.
  return nombre.size() > prefijo.size() + sufijo.size() && nombre.compare(0, prefijo.size(), prefijo) == 0 &&
         nombre.compare(nombre.size() - sufijo.size(), sufijo.size(), sufijo) == 0;
}

}  // namespace

const char* Nombre_Funcion_PlugIn(TFuncionPlugIn f) { return f >= 0 && f < FPI_NUM ? kNombres[f] : ""; }

// Canal points into this same object, so the object must stay in place while a plug-in writes
// through it.
TStringPlugInPriv::TStringPlugInPriv() {
  Canal.Asigna = Asigna_Canal;
  Canal.Cadena = &Texto;
}

// ---------------------------------------------------------------------------
// One plug-in

TFormatMapaPlugIn::TFormatMapaPlugIn() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {
  for (auto& t : tipos_) t = Vector<TTipotFitxPlugIn>(5, 5);
}

TFormatMapaPlugIn::~TFormatMapaPlugIn() { Libera(); }

void TFormatMapaPlugIn::Libera() {
  // The entries are addresses inside the library, so they are cleared before it is unloaded.
  std::fill(std::begin(entradas_), std::end(entradas_), nullptr);
  biblioteca_.Unload();
}

void TFormatMapaPlugIn::Icono(int& indice, DString& fichero) {
  indice = -1;
  fichero.Vacia();
}

// Looks the name up as given, then without its leading underscore, so a library may export either
// _VetraPlugIn_Init or VetraPlugIn_Init. Null means that no library is loaded or that it has
// neither.
void* TFormatMapaPlugIn::Funcion(const char* nombre) {
  if (!biblioteca_.Loaded() || !nombre) return nullptr;
  if (void* f = biblioteca_.Symbol(nombre)) return f;
  if (nombre[0] == '_') return biblioteca_.Symbol(nombre + 1);
  return nullptr;
}

// Turns a kind into its place in tipos_; -1 marks a kind that has no list.
int TFormatMapaPlugIn::Lista_De_Tipo(int tipo) {
  switch (tipo) {
    case TIPO_PLUGIN_MAPA: return 0;
    case TIPO_PLUGIN_RASTER: return 1;
    case TIPO_PLUGIN_DEM: return 2;
    case TIPO_PLUGIN_VECTORIAL: return 3;
    case TIPO_PLUGIN_GUARDADO: return 4;
    case TIPO_PLUGIN_TRACK: return 5;
    case TIPO_PLUGIN_WAYPOINTS: return 6;
    default: return -1;
  }
}

const Vector<TTipotFitxPlugIn>& TFormatMapaPlugIn::Tipos(int tipo) const {
  // Static, so that the reference returned for an unknown kind stays valid and callers can loop
  // over it without a test.
  static const Vector<TTipotFitxPlugIn> vacia(0, 0);
  const int i = Lista_De_Tipo(tipo);
  return i < 0 ? vacia : tipos_[i];
}

// The text is a run of triples: code, description, extension. The last three digits of the code
// give the kind and a thousands part of 1 marks writing, so 1007 is kind 7 with Escritura set,
// while 7 and 2007 are kind 7 without it.
void TFormatMapaPlugIn::Lee_Tipos(const char* texto) {
  const std::string s(texto ? texto : "");
  // Fields between '|', empty ones dropped; a '|' in first place belongs to
  // the first field.
  std::vector<std::string> campos;
  size_t inicio = 0;
  // Running i up to s.size() closes the last field even when no '|' follows it.
  for (size_t i = 1; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '|') continue;
    if (i > inicio) campos.push_back(s.substr(inicio, i - inicio));
    inicio = i + 1;
  }
  // A triple cut short at the end is ignored: with 8 fields, two are read and the last 2 fields
  // dropped.
  for (size_t i = 0; i + 3 <= campos.size(); i += 3) {
    const long codigo = std::strtol(campos[i].c_str(), nullptr, 10);
    const int lista = Lista_De_Tipo(int(codigo % 1000));
    if (lista < 0) continue;
    TTipotFitxPlugIn t;
    t.Tipo = int(codigo % 1000);
    t.Escritura = codigo / 1000 == 1;
    t.Descripcion = Texto_Usuario(campos[i + 1].c_str());
    t.Extension = campos[i + 2].c_str();
    tipos_[lista].Inserta(t);
  }
}

// The order of the steps matters: the version is checked before any other plug-in function is
// called, and the kinds are read after Init. On false the library may still be loaded; the
// destructor unloads it.
bool TFormatMapaPlugIn::Carga(const char* ruta, DString& error) {
  Nombre_Fichero = TStringNomFitx(ruta ? ruta : "").Nombre();
  if (!ruta || !biblioteca_.Load(ruta)) {
    error = "Error in LoadLibrary";
    return false;
  }
  // Only the functions needed to identify and start the plug-in are looked up here; the others
  // wait until it has been accepted.
  for (int f = FPI_VERSION; f <= FPI_GET_TIPO_ARCHIVOS; ++f) entradas_[f] = Funcion(kNombres[f]);

  const auto version = Entrada<TVetraPlugIn_Version>(FPI_VERSION);
  if (!version) {
    error = "Error: Function Ptr_VetraPlugIn_Version not found.";
    return false;
  }
  // The match must be exact, so a plug-in with a higher number is turned away as well.
  if (version() != VETRA_PLUGIN_VERSION) {
    error = "Error: This PlugIn is compatible with an older version of Senderix.";
    return false;
  }
  // The version texts and the temporary folder are optional: a plug-in without these functions
  // still loads.
  if (const auto texto = Entrada<TVetraPlugIn_VersionStr>(FPI_VERSION_STR)) Version = Texto_Usuario(texto());
  if (const auto privada = Entrada<TVetraPlugIn_VersionPriv>(FPI_VERSION_PRIV)) Version_Privada = privada();
  // Called ahead of Init, so the plug-in already has the folder when it initialises.
  if (const auto temporal = Entrada<TVetraPlugIn_SetTempFolder>(FPI_SET_TEMP_FOLDER))
    temporal(TGestorArchivosTemporales::Directorio_Temporal().Texto());

  const auto init = Entrada<TVetraPlugIn_Init>(FPI_INIT);
  if (!init) {
    error = "Error: Function Ptr_VetraPlugIn_Init not found.";
    return false;
  }
  if (!init(&Dato_Init)) {
    error = "Error Initializing.";
    return false;
  }
  const auto tipos = Entrada<TVetraPlugIn_GetTipoArchivos>(FPI_GET_TIPO_ARCHIVOS);
  if (!tipos) {
    error = "Error: Function Ptr_VetraPlugIn_GetTipoArchivos not found.";
    return false;
  }
  const char* lista = tipos();
  if (!lista) {
    error = "Error in function Ptr_VetraPlugIn_GetTipoArchivos.";
    return false;
  }
  Lee_Tipos(lista);

  for (int f = FPI_ABRE_RASTER; f < FPI_NUM; ++f) entradas_[f] = Funcion(kNombres[f]);
  // A plug-in that declares raster files must have all three functions. Other kinds are not
  // checked here; a missing track reader shows up in Lee_Track.
  if (Tipos(TIPO_PLUGIN_RASTER).Num_Elems() > 0 &&
      (!entradas_[FPI_ABRE_RASTER] || !entradas_[FPI_ABRE_ZONA] || !entradas_[FPI_CIERRA_RASTER])) {
    error = "Error: Raster functions not found.";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The list

TListaMapasPlugIn& Lista_Mapas_PlugIn() {
  static TListaMapasPlugIn lista;
  return lista;
}

TListaMapasPlugIn::TListaMapasPlugIn() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {}

TListaMapasPlugIn::~TListaMapasPlugIn() = default;

void TListaMapasPlugIn::Vacia() {
  // Waits for track reads in progress, which hold the lock shared while they run plug-in code.
  std::unique_lock<std::shared_mutex> l(cerrojo_);
  plugins_.Vacia();
}

int TListaMapasPlugIn::Num_PlugIns() const {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  return plugins_.Num_Elems();
}

// Replaces the whole list. A plug-in that fails adds a line to error and the rest are still tried;
// error is not cleared first, so earlier text stays in front.
void TListaMapasPlugIn::Carga_PlugIns(DString& error) {
  Vacia();
  namespace fs = std::filesystem;
  std::vector<fs::path> ficheros;
  std::error_code ec;
  // The error_code forms do not throw: a folder that cannot be opened gives no files, and a
  // failure midway keeps those already found.
  for (fs::directory_iterator it(fs::path(plat::Program_Folder()), ec), fin; !ec && it != fin; it.increment(ec))
    if (Coincide_Patron(it->path().filename().string())) ficheros.push_back(it->path());
  // Name order, so that the same plug-in serves a shared extension on every run.
  std::sort(ficheros.begin(), ficheros.end());
  for (const fs::path& f : ficheros) {
    DString motivo;
    if (Carga_PlugIn(f.string().c_str(), motivo) < 0)
      error.Anade_Texto("Error reading plugin: ")
          .Anade_Texto(f.filename().string().c_str())
          .Anade_Texto(" ")
          .Anade(motivo)
          .Anade_Texto("\r\n");
  }
}

// Returns the plug-in's index, or -1 with the reason in error. On failure the unique_ptr destroys
// the object, which unloads the library.
int TListaMapasPlugIn::Carga_PlugIn(const char* ruta, DString& error) {
  auto p = std::make_unique<TFormatMapaPlugIn>();
  if (!p->Carga(ruta, error)) return -1;
  // Taken only after Carga, so searches are not held up while the plug-in initialises.
  std::unique_lock<std::shared_mutex> l(cerrojo_);
  p->Asigna_Padre(this);
  // The list takes over ownership from the unique_ptr.
  return plugins_.Inserta(p.release(), -1);
}

int TListaMapasPlugIn::Indice_PlugIn_Nombre(const char* nombre) const {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i)
    if (plugins_.Elem_Const(i).Nombre_Fichero.Compara_Sin_Mayusculas(nombre ? nombre : "") == 0) return i;
  return -1;
}

// Each name is followed by a comma and a line break, the last one too.
DString TListaMapasPlugIn::Lista_Nombres_PlugIns() const {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  DString r;
  for (int i = 0; i < plugins_.Num_Elems(); ++i) r.Anade(plugins_.Elem_Const(i).Nombre_Fichero).Anade_Texto(",\r\n");
  return r;
}

int TListaMapasPlugIn::Indice_Tipo(const char* fichero, int tipo) const {
  return Indice_Tipo_Extension(TStringNomFitx(fichero ? fichero : "").Extension(), tipo);
}

// The first plug-in in list order that declares the extension for the kind wins. Case is ignored,
// and a file without an extension matches nothing.
int TListaMapasPlugIn::Indice_Tipo_Extension(const DString& extension, int tipo) const {
  if (extension.Es_Vacia()) return -1;
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i) {
    const Vector<TTipotFitxPlugIn>& tipos = plugins_.Elem_Const(i).Tipos(tipo);
    for (int j = 0; j < tipos.Num_Elems(); ++j)
      if (tipos.Elem_Const(j).Extension.Compara_Sin_Mayusculas(extension.Texto()) == 0) return i;
  }
  return -1;
}

// With solo_escritura the plug-in must also declare writing. If its first entry for the extension
// is read-only, a later writable one does not help, and the search moves on to the next plug-in.
int TListaMapasPlugIn::Indice_Raster(const char* fichero, bool solo_escritura) const {
  const DString extension = TStringNomFitx(fichero ? fichero : "").Extension();
  if (extension.Es_Vacia()) return -1;
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i) {
    const Vector<TTipotFitxPlugIn>& tipos = plugins_.Elem_Const(i).Tipos(TIPO_PLUGIN_RASTER);
    for (int j = 0; j < tipos.Num_Elems(); ++j) {
      const TTipotFitxPlugIn& t = tipos.Elem_Const(j);
      if (t.Extension.Compara_Sin_Mayusculas(extension.Texto()) != 0) continue;
      // Only the plug-in's first declaration of the extension counts.
      if (!solo_escritura || t.Escritura) return i;
      break;
    }
  }
  return -1;
}

const TFormatMapaPlugIn* TListaMapasPlugIn::PlugIn(int indice) const {
  return indice >= 0 && indice < plugins_.Num_Elems() ? &plugins_.Elem_Const(indice) : nullptr;
}

// Prefers the point reader when the plug-in has it and the caller passed lectura, and otherwise
// falls back on the text reader. Through the point reader texto is left untouched.
bool TListaMapasPlugIn::Lee_Track(const char* fichero, DString& texto, DString& error,
                                  TLecturaTrackPlugIn* lectura) {
  const int i = Indice_Track(fichero);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  // Shared for the whole call: the plug-in stays loaded while it reads.
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn& p = plugins_.Elem_Const(i);
  const auto lee_puntos = p.Entrada<TVetraPlugIn_Read_Track2>(FPI_READ_TRACK2);
  const auto lee_texto = p.Entrada<TVetraPlugIn_Read_Track>(FPI_READ_TRACK);
  if ((!lee_puntos || !lectura) && !lee_texto) {
    error = Error_Sin_Read_Track;
    return false;
  }
  TStringPlugInPriv canal_error;
  bool ok;
  // An exception thrown by the plug-in becomes an error text naming the function that was called.
  try {
    if (lee_puntos && lectura) {
      ok = lee_puntos(fichero, lectura, &canal_error.Canal) != 0;
    } else {
      TStringPlugInPriv canal_texto;
      ok = lee_texto(fichero, &canal_texto.Canal, &canal_error.Canal) != 0;
      // Copied only on success, so a failed read leaves the caller's text as it was.
      if (ok) texto = canal_texto.Texto;
    }
  } catch (...) {
    error = lee_puntos && lectura ? "Exception in VetraPlugIn_Read_Track2" : "Exception in VetraPlugIn_Read_Track";
    return false;
  }
  // The message arrives in the plug-in's own encoding and is converted before it reaches the user.
  if (!ok) error = Texto_Usuario(canal_error.Texto.Texto());
  return ok;
}

void TListaMapasPlugIn::Icono(int& indice, DString& fichero) {
  indice = 13;
  fichero.Vacia();
}

void TListaMapasPlugIn::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  // Adds the addresses of the list's own plug-ins, not copies, so they hold only while the list
  // keeps them.
  for (int i = 0; i < plugins_.Num_Elems(); ++i) lista.Inserta(&plugins_.Elem(i), -1);
}
