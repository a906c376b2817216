/*
 * Offers the file types of each dialog kind, runs the open or save dialog and settles the name
 * that comes back. Dialogo_Fichero gets a filter text, default extension, folder and subtype list
 * from Filtro_Dialogo, hands the filters to the platform as pattern pairs, then uses the index of
 * the chosen filter to find its subtype. That lookup relies on filter lines and subtypes being
 * added in the same order. The folder last used for a kind is kept in g_directorios and goes
 * before the configured one. Plug-ins and the extended dialog join through hooks that may be
 * unset.
 */
#include "Dialogo_fichero.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Elemento_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_ini.h"

namespace {

// ---------------------------------------------------------------- the formats

struct TFilaFormato {
  // The key shared by this table, the switch in Descripcion_Formato and TDatosSubtipo::Id_Formato.
  // A new id needs a row here and a case there; without the case its filter line has an empty
  // description.
  int32_t Id;
  const char* Extensiones;  // separated by ','
};

// One extension can stand under several ids: GPX is 11, 705, 803 and 1201. An extension is
// therefore looked up among the subtypes of one dialog, not in this table.
const TFilaFormato kFormatos[] = {
    {0, "TRK"}, {1, "IGC"}, {2, "IGZ"}, {3, "PLT"}, {4, "CSV"}, {5, "CMP"}, {6, "FPT"},
    {7, "TXT"}, {8, "APRS"}, {9, "NMEA"}, {10, "TXT"}, {11, "GPX"}, {12, "LOG"},
    {13, "KMZ,KML"}, {14, "BMP"}, {15, "JPG"}, {16, "PNG"}, {17, "ECW"}, {18, "TIF"},
    {19, "RMAP"}, {20, "SID"}, {21, "RAS,RS"}, {24, "GIF"}, {26, "JP2"}, {190, "ICO"},
    {191, "MPV"}, {192, "MPVF"}, {193, "IMP"}, {194, "MAP"}, {196, "DBX"}, {197, "ECW"},
    {199, "TIF,tiff"}, {200, "TFW"}, {201, "JGW"}, {202, "RMAP"}, {203, "TXT"}, {205, "SID"},
    {207, "ZNA"}, {209, "JP2"}, {210, "IMG"}, {211, "HMAP"}, {212, "GML"}, {213, "MP"},
    {303, "DGN"}, {304, "E00"}, {305, "SHP"}, {306, "DWG"}, {307, "DXF"}, {500, "HDR"},
    {501, "3DR"}, {502, "ZDEM"}, {503, "DAT"}, {504, "TXT"}, {600, "TRK,IGC,PLT"},
    {602, "IMP,MAP,ECW,MPV,RMAP,MPVF"}, {604, "HDR,ZDEM"}, {700, "WPT"}, {701, "MRK"},
    {702, "TXT"}, {704, "TXT"}, {705, "GPX"}, {706, "KMZ,KML"}, {707, "UPT"}, {709, "LOC"},
    {800, "RTE"}, {801, "OLC"}, {802, "TXT"}, {803, "GPX"}, {900, "3DI"}, {901, "3DS"},
    {1000, "*"}, {1001, "CSV,CVS"}, {1100, "SXS"}, {1200, "cjt,prf"}, {1201, "GPX"},
    {1202, "KMZ,KML"}, {1400, "DBF"}, {1500, "hipcolrs"},
};

// Null for an id without a row, which makes Anyade_Formato return false and add nothing.
const TFilaFormato* Busca_Formato(int id) {
  for (const auto& f : kFormatos)
    if (f.Id == id) return &f;
  return nullptr;
}

DString Capitaliza(const char* texto) {
  std::string s(texto ? texto : "");
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return DString(s);
}

// Works on a copy, so the language table's own text isn't lengthened.
DString Mas(const char* texto, const char* sufijo) { return DString(texto).Anade_Texto(sufijo); }

// The description of a format entry (language texts looked up by literal line).
DString Descripcion_Formato(int id) {
  // These texts go straight into the filter text, where '|' separates the parts, so none of them
  // may contain that character.
  switch (id) {
    case 0: return Capitaliza(Idioma_Vuelos.Texto(0)).Anade_Texto(" (*.TRK)");
    case 1: return Capitaliza(Idioma_Vuelos.Texto(0)).Anade_Texto(" (*.IGC)");
    case 2: return Capitaliza(Idioma_Vuelos.Texto(0)).Anade_Texto(" (*.IGZ)");
    case 3: return Idioma_Vuelos.Texto(85);
    case 4: return "CSV File (*.CSV)";
    case 5: return Idioma_Vuelos.Texto(92);
    case 6: return Idioma_DorodEDE.Texto(255);
    case 7: return Idioma_DorodEDE.Texto(83);
    case 8: return "APRS logs (*.APRS)";
    case 9: return "NMEA logs (*.NMEA)";
    case 10: return "Text Format Tracks (*.txt)";
    case 11: return Idioma_DorodEDE.Texto(178);
    case 12: return "Magellan Tracklogs (*.log)";
    case 13: return "Google Earth Track Files (*.kmz)";
    case 14: return Mas(Idioma_Mapas.Texto(3), " (*.BMP)");
    case 15: return Mas(Idioma_Mapas.Texto(3), " (*.JPG)");
    case 16: return Mas(Idioma_Mapas.Texto(3), " (*.PNG)");
    case 17: return Mas(Idioma_Mapas.Texto(3), " (*.ECW)");
    case 18: return Mas(Idioma_Mapas.Texto(3), " (*.TIF)");
    case 19: return "Senderix RASTER image(*.RMAP)";
    case 20: return Mas(Idioma_Mapas.Texto(3), " (*.SID)");
    case 21: return Mas(Idioma_Mapas.Texto(3), " (*.RAS)");
    case 24: return Mas(Idioma_Mapas.Texto(3), " (*.GIF)");
    case 26: return Mas(Idioma_Mapas.Texto(3), "jpeg2000 (*.JP2)");
    case 190: return Idioma_Vuelos.Texto(28);
    case 191: return Idioma_Mapas.Texto(29);
    case 192: return "Senderix Fast Vector Maps (*.MPVF)";
    case 193: return Mas(Idioma_Mapas.Texto(2), " (*.IMP)");
    case 194: return "Ozi-Exporer Maps (*.map)";
    case 196: return "Mapdekode (MapSource) Vector Maps (*.DBX)";
    case 197: return Idioma_Mapas.Texto(28);
    case 199: return Idioma_Mapas.Texto(27);
    case 200: return Mas(Idioma_Mapas.Texto(2), " (*.TFW)");
    case 201: return Mas(Idioma_Mapas.Texto(2), " (*.JGW)");
    case 202: return "Senderix RASTER maps (*.RMAP)";
    case 203: return "OpenAir maps (*.txt)";
    case 205: return Mas(Idioma_Mapas.Texto(2), " MrSID (*.SID)");
    case 207: return "Zonas (*.ZNA)";
    case 209: return Mas(Idioma_Mapas.Texto(2), " jpeg2000 (*.JP2)");
    case 210: return "Garmin IMG Maps (*.IMG)";
    case 211: return "Senderix HyperMaps (*.HMAP)";
    case 212: return "GML Vector Maps (*.DBX)";
    case 213: return "MP Vector Maps (*.MP)";
    case 303: return Mas(Idioma_Mapas.Texto(85), " (*.DGN)");
    case 304: return Mas(Idioma_Mapas.Texto(71), "(*.E00)");
    case 305: return Mas(Idioma_Mapas.Texto(71), "(*.SHP)");
    case 306: return Mas(Idioma_Mapas.Texto(70), " (*.DWG)");
    case 307: return Mas(Idioma_Mapas.Texto(70), " (*.DXF)");
    case 500: return Mas(Idioma_Relieves.Texto(85), " (*.hdr)");
    case 501: return Mas(Idioma_DorodEDE.Texto(46), "(*.3DR)");
    case 502: return "Senderix DEM (*.zdem)";
    case 503: return "RIMINI DEM Format (*.dat)";
    case 504: return Idioma_Relieves.Texto(134);
    case 600: return Mas(Idioma_Vuelos.Texto(0), " (*.trk,*.igc,*.plt)");
    case 602: return Mas(Idioma_Mapas.Texto(2), " (*.imp,*.map,*.mpvf)");
    case 604: return Mas(Idioma_Relieves.Texto(85), " (*.hdr,*.zdem)");
    case 700: return Idioma_Balizas.Texto(0);
    case 701: return "Marcas (*.MRK)";
    case 702: return Idioma_DorodEDE.Texto(83);
    case 704: return "Text Format Waypoints (*.txt)";
    case 705: return Idioma_DorodEDE.Texto(178);
    case 706: return "Google Earth Waypoint Files (*.kmz)";
    case 707: return "Magellan POI file (*.upt)";
    case 709: return "Geocoding Waypoints (*.LOC)";
    case 800: return Idioma_Rutas.Texto(0);
    case 801: return Idioma_Vuelos.Texto(165);
    case 802: return Idioma_DorodEDE.Texto(83);
    case 803: return Idioma_DorodEDE.Texto(178);
    case 900: return "3D Icon (*.3Di)";
    case 901: return "3D Studio Icon (*.3DS)";
    case 1000: return "All files (*.*)";
    case 1001: return "CSV File";
    case 1100: return "Senderix Script file (*.sxs)";
    case 1200: return Idioma_DorodEDE.Texto(0);
    case 1201: return Idioma_DorodEDE.Texto(178);
    case 1202: return "Google Earth Files (*.kmz)";
    case 1400: return "DBF Database Table";
    case 1500: return "Senderix Hipsometric colors (*.hipcolrs)";
  }
  // An id without a case gets an empty description.
  return DString();
}

std::vector<std::string> Parte(const char* lista) {
  std::vector<std::string> r;
  std::string s(lista ? lista : "");
  size_t i = 0;
  // The test is <= so that the piece after the last comma counts too. "KMZ,KML" gives KMZ with i
  // moving to 4, then KML with i moving to 8, past the size of 7. An empty list gives one empty
  // piece.
  while (i <= s.size()) {
    size_t j = s.find(',', i);
    if (j == std::string::npos) j = s.size();
    r.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

bool Igual_Sin_Mayusculas(const char* a, const char* b) {
  return DString(a).Compara_Sin_Mayusculas(b) == 0;
}

std::string Mayusculas(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---------------------------------------------------------------- state

TFuncFiltroPlugIn g_filtro_plugin = nullptr;
// Both hooks stay null until Pon_PlugIns_Dialogo sets them, so each use tests them first.
TFuncEsTipoPlugIn g_es_tipo_plugin = nullptr;

// The kinds that can have a remembered folder are 0 to 55. A kind numbered 56 or more needs a
// larger value here, or its folder is silently not kept.
constexpr int kNum_Tipos_Dialogo = 56;
// The folder last used for each kind, indexed by kind; empty means none is remembered and the
// configured folder applies.
DString g_directorios[kNum_Tipos_Dialogo];
DString g_directorio_inicial;
// Tells a start folder never set from one set to empty: only the first falls back to the process's
// folder.
bool g_inicial_puesto = false;

// The extension of a name's file-name part ("" when none).
// "peaks.GPX" where the folder holds only "peaks.gpx": the file meant, so
// that saving replaces it rather than writing a second one beside it.
std::string Nombre_Existente(const std::string& f) {
  namespace fs = std::filesystem;
  // With an error code, a folder that can't be opened yields no entries instead of an exception,
  // and the name comes back as given.
  std::error_code ec;
  const fs::path p(f);
  if (fs::exists(p, ec) || !p.has_extension()) return f;
  std::string hallado;
  for (const auto& e : fs::directory_iterator(p.has_parent_path() ? p.parent_path() : fs::path("."), ec)) {
    const fs::path o = e.path();
    // Only the extension may differ in letter case; the stem must match exactly. "Peaks.gpx" is
    // therefore not taken for "peaks.GPX".
    if (o.stem() != p.stem() || !Igual_Sin_Mayusculas(o.extension().c_str(), p.extension().c_str())) continue;
    // Two candidates, such as "peaks.gpx" and "peaks.Gpx", leave no way to tell which is meant, so
    // the given name is kept.
    if (!hallado.empty()) return f;
    hallado = o.string();
  }
  return hallado.empty() ? f : hallado;
}

// The folder part is cut off first, so a dot in a folder name doesn't count: "v1.2/ride" gives "".
// Only the last dot matters, "a.tar.gz" giving "gz", and "ride." gives "" just like a name without
// a dot.
std::string Extension_De(const char* nombre) {
  std::string s(nombre ? nombre : "");
  const size_t barra = s.find_last_of("/\\");
  const std::string parte = barra == std::string::npos ? s : s.substr(barra + 1);
  const size_t punto = parte.rfind('.');
  if (punto == std::string::npos) return std::string();
  return parte.substr(punto + 1);
}

// Both kinds of slash end a folder, so a path written the Windows way is split as well.
std::string Parte_Nombre(const std::string& s) {
  const size_t barra = s.find_last_of("/\\");
  return barra == std::string::npos ? s : s.substr(barra + 1);
}

std::string Parte_Directorio(const std::string& s) {
  const size_t barra = s.find_last_of("/\\");
  if (barra == std::string::npos) return std::string();
  // The root keeps its slash: "/ride.trk" gives "/", while an empty result would mean that the
  // name has no folder.
  if (barra == 0) return s.substr(0, 1);
  return s.substr(0, barra);
}

// An empty path is not a folder; stat follows links, so a link to a folder counts as one.
bool Es_Carpeta(const std::string& d) {
  struct stat st;
  return !d.empty() && ::stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Adds one description and pattern pair, with '|' between pairs but not at the ends: "A|*.a"
// becomes "A|*.a|B|*.b". It adds no subtype; a caller that needs one must insert it at the same
// point.
void Anyade_Texto_Filtro(DString& filtro, const char* descripcion, const char* patron) {
  if (!filtro.Es_Vacia()) filtro.Anade_Caracter('|');
  filtro.Anade_Texto(descripcion).Anade_Caracter('|').Anade_Texto(patron);
}

}  // namespace

// ---------------------------------------------------------------- TVecDatosSubtipo

bool TVecDatosSubtipo::Anyade_Formato(int id, DString& filtro) {
  // An unknown id is turned down before anything is added, so the subtypes and the filter lines
  // stay in step.
  const TFilaFormato* f = Busca_Formato(id);
  if (!f) return false;
  auto* d = new TDatosSubtipo;
  d->Id_Formato = id;
  DString patron;
  // Each extension goes both into the subtype and into the pattern: id 13, "KMZ,KML", gives two
  // extensions and "*.KMZ;*.KML". The first one is what Dialogo_Fichero later adds to a name typed
  // without any.
  for (const std::string& e : Parte(f->Extensiones)) {
    d->Extensiones.Inserta(DString(e));
    if (!patron.Es_Vacia()) patron.Anade_Caracter(';');
    patron.Anade_Texto("*.").Anade_Texto(e.c_str());
  }
  Inserta(d);
  Anyade_Texto_Filtro(filtro, Descripcion_Formato(id).Texto(), patron.Texto());
  return true;
}

// Puts a line covering all the subtypes added so far in front of the others. Call it after the
// formats it must include; those added later get their own line but stay out of this one.
void TVecDatosSubtipo::Anyade_Todos(const char* nombre, DString& filtro) {
  std::string a, b;
  for (int i = 0; i < Num_Elems(); ++i) {
    const TDatosSubtipo& d = Elem(i);
    for (int j = 0; j < d.Extensiones.Num_Elems(); ++j) {
      // The same patterns are joined twice, with commas for the readable text and semicolons for
      // the pattern. WPT and MRK give "(*.wpt,*.mrk)" and "*.WPT;*.MRK".
      const std::string e = std::string("*.") + d.Extensiones.Elem_Const(j).Texto();
      if (!a.empty()) a += ',';
      if (!b.empty()) b += ';';
      a += e;
      b += e;
    }
  }
  DString nuevo(nombre ? nombre : "");
  nuevo.Anade_Texto(" (").Anade_Texto(Minusculas(a).c_str()).Anade_Texto(")|");
  nuevo.Anade_Texto(b.c_str()).Anade_Caracter('|').Anade(filtro);
  filtro = nuevo;
  auto* todos = new TDatosSubtipo;
  // The empty extension keeps this entry from matching in Busca_Extension and from completing a
  // name; the id -1 marks that no single format was chosen.
  todos->Extensiones.Inserta(DString());
  todos->Id_Formato = -1;
  // At position 0 because its filter line also went to the front. Every earlier entry moves down
  // by one, in both lists.
  Inserta(todos, 0);
}

// Adds a subtype without a filter line, so the caller must add the matching line itself, as
// Calibrar and Anyade_PlugIn do.
void TVecDatosSubtipo::Anyade_Extension(const char* extension, int id) {
  auto* d = new TDatosSubtipo;
  d->Extensiones.Inserta(DString(extension ? extension : ""));
  d->Id_Formato = id;
  Inserta(d);
}

// Adds the filter line and the subtype together. All plug-in entries carry the same id, so only
// their extension tells them apart.
void TVecDatosSubtipo::Anyade_PlugIn(const char* descripcion, const char* extension, DString& filtro) {
  if (!filtro.Es_Vacia()) filtro.Anade_Caracter('|');
  filtro.Anade_Texto(descripcion).Anade_Texto(" (*.").Anade_Texto(extension).Anade_Texto(")|*.");
  filtro.Anade_Texto(extension);
  Anyade_Extension(extension, kId_Formato_PlugIn);
}

// Gives the first entry with that id, or -1. The result counts from 0, while the filter index in
// Filtro_Dialogo counts from 1.
int TVecDatosSubtipo::Busca_Tipo(int id) const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Elem_Const(i).Id_Formato == id) return i;
  return -1;
}

int TVecDatosSubtipo::Busca_Extension(const char* fichero) const {
  const std::string ext = Extension_De(fichero);
  // Without this, a name with no extension would match the empty extension of the entry made by
  // Anyade_Todos.
  if (ext.empty()) return -1;
  for (int i = 0; i < Num_Elems(); ++i) {
    const TDatosSubtipo& d = Elem_Const(i);
    for (int j = 0; j < d.Extensiones.Num_Elems(); ++j)
      if (Igual_Sin_Mayusculas(d.Extensiones.Elem_Const(j).Texto(), ext.c_str())) return i;
  }
  return -1;
}

// Replaces both hooks at once; a null one switches off that part of the plug-in support.
void Pon_PlugIns_Dialogo(TFuncFiltroPlugIn filtro, TFuncEsTipoPlugIn es_tipo) {
  g_filtro_plugin = filtro;
  g_es_tipo_plugin = es_tipo;
}

// ---------------------------------------------------------------- folders

void Pon_Directorio_Dialogo(int tipo, const char* carpeta) {
  // A kind out of range is ignored here, and reads back as an empty folder in Directorio_Dialogo.
  if (tipo < 0 || tipo >= kNum_Tipos_Dialogo) return;
  g_directorios[tipo] = carpeta ? carpeta : "";
}

DString Directorio_Dialogo(int tipo) {
  if (tipo < 0 || tipo >= kNum_Tipos_Dialogo) return DString();
  return g_directorios[tipo];
}

void Pon_Directorio_Inicial(const char* carpeta) {
  g_directorio_inicial = carpeta ? carpeta : "";
  // Set even when the folder is null or empty, so from here on the process's folder is no longer
  // used.
  g_inicial_puesto = true;
}

DString Directorio_Inicial() {
  if (!g_inicial_puesto) {
    // Before the viewer sets it: the process's folder, as the viewer would.
    std::string cwd(PATH_MAX, '\0');
    // If getcwd fails, the function goes on to return the stored folder, still empty at this
    // point.
    if (getcwd(cwd.data(), cwd.size())) return DString(cwd.c_str());
  }
  return g_directorio_inicial;
}

// Forgets the remembered folders, so the next dialog of each kind starts again from its configured
// folder.
void Vacia_Directorios_Dialogo() {
  for (auto& d : g_directorios) d.Vacia();
}

// ---------------------------------------------------------------- Filtro_Dialogo

namespace {

// The first of the configured map folders. An empty result lets Filtro_Dialogo fall back to the
// start folder.
DString Carpeta_Mapas() {
  if (config && config->Dir_Mapas.Num() > 0) return config->Dir_Mapas.Carpeta(0);
  return DString();
}

DString Carpeta_Programa(const char* sub) {
  TStringNomFitx f;
  f.Compone(plat::Program_Folder().c_str(), sub);
  return f.Cadena;
}

DString Valor(const TstringConfig& v) { return DString(v.Valor()); }

}  // namespace

namespace {

// What one dialog kind offers: its filter lines, default extension and folder.
struct TFiltro {
  // These are references to the caller's variables, so each helper below writes its result
  // directly. Filter lines appear in the order of the calls.
  DString& filtro;
  DString& extension_defecto;
  DString& carpeta;
  TVecDatosSubtipo& subtipos;
  const bool abrir;
  TConfig* const c = config;

  // Adds a filter line and a subtype for each id, in the order given, which is the order the user
  // sees.
  void F(std::initializer_list<int> ids) {
    for (int id : ids) subtipos.Anyade_Formato(id, filtro);
  }
  void P(int clase, bool escritura = false) {
    if (g_filtro_plugin) g_filtro_plugin(clase, subtipos, filtro, escritura);
  }
  void Todos(const char* nombre) { subtipos.Anyade_Todos(nombre, filtro); }
  // Adds a filter line without a subtype. A kind built only from these has an empty subtype list:
  // a name is completed with the kind's default extension, and the caller's format id stays as it
  // was.
  void T(const char* descripcion, const char* patron) { Anyade_Texto_Filtro(filtro, descripcion, patron); }
  void Ext(const char* e) { extension_defecto = e; }
  void Dir(const DString& d) { carpeta = d; }
  // Takes the folder from a setting. Without a configuration the folder stays empty and the start
  // folder takes its place.
  void Dir(TstringConfig TConfig::*v) {
    if (c) carpeta = Valor(c->*v);
  }

  void Tracks(const char* nombre_actual) {
    if (abrir) {
      F({0, 1, 2, 11, 12, 6, 3, 5, 7, 8, 9, 13});
      P(8);
      Todos(Idioma_Vuelos.Texto(0));
    } else {
      F({0, 1, 11, 12, 6, 3, 303, 305, 306, 307, 4, 304});
    }
    // The current name decides the default extension: "ride.igc" gives "igc", a bare "ride" gives
    // TRK.
    const std::string e = Extension_De(nombre_actual);
    Ext(e.empty() ? "TRK" : e.c_str());
    Dir(&TConfig::Vuelos);
  }
  void Mapas() {
    if (abrir) {
      F({193, 202, 191, 192, 211, 197, 209, 199, 194, 196, 205, 210, 212});
      P(2);
      Todos(Idioma_Mapas.Texto(2));
      F({203});
      Ext("IMP");
    } else {
      F({193, 202, 211, 197, 194, 209, 200, 201, 14, 15, 16});
      P(1, true);
    }
    Dir(Carpeta_Mapas());
  }
  void Waypoints() {
    if (abrir) {
      F({700, 702, 701, 705, 709, 706, 707});
      P(9);
      Todos("Waypoints");
    } else {
      F({700, 701, 305, 306, 307, 4, 705, 707});
      P(9);
    }
    Ext("WPT");
    Dir(&TConfig::Balizas);
  }
  void Rutas() {
    if (abrir) {
      F({800});
      // Format 801 is offered only when Es_Edicion_Vuelo() holds. The positions of the lines after
      // it change with it, so find an entry by id, not by a fixed index.
      if (Es_Edicion_Vuelo()) F({801});
      F({802, 803});
    } else {
      F({800, 803});
    }
    Ext("RTE");
    Dir(&TConfig::Rutas_Directorios);
  }
  void Conjuntos() {
    F({1200, 1201, 1202});
    if (abrir) Todos(Idioma_Menu.Texto(27));
    Ext("CJT");
    Dir(&TConfig::Perfiles);
  }
  // 14 offers the relief kinds with the elevation grid of 501 too.
  void Relieves(bool con_501) {
    F({500, 502});
    if (con_501) F({501});
    if (abrir) {
      F({503});
      P(3);
      Todos(Idioma_Relieves.Texto(85));
    } else {
      F({504});
    }
    Ext("ZDEM");
    Dir(&TConfig::Relieves);
  }
  void Relieves_Texto() {
    // These lines have no subtypes, so whichever one is chosen, a name without an extension is
    // completed with "txt".
    T(Mas(Idioma_Relieves.Texto(101), "(*.txt ;*.dtm; *.fil; *.agr)").Texto(), "*.fil;*.txt;*.dtm;*.agr");
    T(Mas(Idioma_Mapas.Texto(70), " (*.dwg,*.dxf)").Texto(), "*.dwg;*.dxf");
    T(Mas(Idioma_Mapas.Texto(85), " (*.DGN)").Texto(), "*.dgn");
    T(Idioma_Mapas.Texto(29), "*.mpv");
    T(" HDR dems (*.HDR)", "*.hdr");
    Ext("txt");
    Dir(&TConfig::Relieves);
  }
  void Mapa_Vectorial() {
    F({191});
    if (!abrir) F({192});
    F({193});
    if (!abrir) F({303, 305, 306, 307, 213, 304, 196});
    Ext("MPV");
    Dir(Carpeta_Mapas());
  }
  void Imagenes() {
    F({14, 15, 16, 17, 26, 18, 19, 20, 21, 24});
    P(1);
    Todos(Idioma_Mapas.Texto(3));
    Ext("JPG");
    Dir(Carpeta_Mapas());
  }
  void Calibrar() {
    T(Mas(Idioma_Mapas.Texto(69), "(*.SID,*.ECW,*.BMP,*.JPG,*.TIF,*.INF,*.PNG;*.gif)").Texto(),
      "*.SID;*.ECW;*.BMP;*.JPG;*.TIF;*.INF;*.PNG;*.gif;*.ras;*.rs");
    // Each T is followed by its own subtype to keep both lists in step. The caller learns from id
    // 300 or 301 which of the two lines was chosen, and P must come after both.
    subtipos.Anyade_Extension("JPG", 300);
    T(Mas(Idioma_Mapas.Texto(70), " (*.dwg,*.dxf)").Texto(), "*.dwg;*.dxf");
    subtipos.Anyade_Extension("DXF", 301);
    P(6);
    Dir(Carpeta_Mapas());
  }
  void Imagenes_Basicas() {
    F({14, 15, 16});
    // Saving stops here with three formats, so GIF can be opened but not chosen as a type to save.
    // Neither branch sets a folder, which leaves the start folder unless one is remembered.
    if (!abrir) return;
    F({24});
    Todos(Idioma_Mapas.Texto(3));
  }
  void Mapas_Abrir() {
    if (abrir) {
      F({193, 202, 197, 209, 199, 194, 205});
      P(2);
      Todos(Idioma_Mapas.Texto(2));
      Ext("IMP");
    }
    Dir(Carpeta_Mapas());
  }
  void Importar(int* filtro_indice) {
    F({602});
    P(2);
    F({600, 700, 800, 604, 1100});
    // Preselects the last format used. The value counts from 1; Dialogo_Fichero replaces one that
    // is out of range with the first line, as can happen when the number of plug-in lines changes.
    if (filtro_indice && c) *filtro_indice = c->Last_Open_Format.Valor();
    Dir(&TConfig::Vuelos);
  }
};

}  // namespace

bool Filtro_Dialogo(int tipo, DString& filtro, DString& extension_defecto, DString& carpeta,
                    bool guardar, const char* nombre_actual, TVecDatosSubtipo& subtipos,
                    int* filtro_indice) {
  // The three texts are cleared here but subtipos is not, so the caller must pass an empty list or
  // the indexes won't match the filter lines.
  filtro.Vacia();
  extension_defecto.Vacia();
  carpeta.Vacia();
  TFiltro f{filtro, extension_defecto, carpeta, subtipos, !guardar};
  const bool abrir = !guardar;
  // One line a kind; the kinds with several lines are the filter's functions.
  switch (tipo) {
    case 0: f.Tracks(nombre_actual); break;
    case 1: f.F({10, 1001, 1000}); break;
    case 2: f.Mapas(); break;
    case 3: f.T(Mas(Idioma_Mapas.Texto(3), "(*.BMP)").Texto(), "*.bmp"); f.Ext("BMP"); break;
    case 4: f.Waypoints(); break;
    case 5: f.Rutas(); break;
    case 6: f.T("Race XML Format (*.XML)", "*.xml"); f.Ext("XML"); f.Dir(&TConfig::Compes); break;
    case 7: f.T(Idioma_Competicion.Texto(1), "*.mga"); f.Ext("MGA"); f.Dir(&TConfig::Compes); break;
    case 8: f.T(Idioma_Competicion.Texto(38), "*.txt"); f.Ext("TXT"); break;
    case 9: f.F({190, 14}); f.Todos("Icon"); f.Dir(&TConfig::IconsPlay); break;
    case 10: f.F({900, 901}); f.Todos("3D Icons"); f.Dir(&TConfig::IconosWaypoints_3D_2); break;
    case 11: f.T(Idioma_DorodEDE.Texto(15), "*.html"); f.Ext("HTML"); break;
    case 13: f.Conjuntos(); break;
    case 14: f.Relieves(true); break;
    case 15: f.F({501}); f.Dir(&TConfig::Relieves); break;
    case 16: f.Relieves(false); break;
    case 17: f.T("RACE database (*.MDB)", "*.MDB"); f.Ext("MDB"); f.Dir(&TConfig::Race); break;
    case 20: f.T("Marcas (*.MRK)", "*.MRK"); f.Ext("MRK"); f.Dir(&TConfig::Marcas_Directorios); break;
    case 21: f.F({207}); if (abrir) f.F({3}); f.Dir(&TConfig::Zonas); break;
    case 22: f.T("Vector Pictures, (*.DXF, *.DWG, *.E00)", "*.DXF;*.DWG;*.SHP"); f.Ext("DXF"); break;
    case 23: f.F({500, 502}); if (abrir) f.Todos("DEM files!!"); f.Dir(&TConfig::Relieves); break;
    case 24: f.Relieves_Texto(); break;
    case 25: f.Mapa_Vectorial(); break;
    case 26: f.T(Mas(Idioma_Mapas.Texto(2), "(*.IMP)").Texto(), "*.imp"); f.Ext("IMP"); f.Dir(Carpeta_Mapas()); break;
    case 27: f.Imagenes(); break;
    case 28: f.Calibrar(); break;
    case 29: f.F({193, 191, 501}); f.Ext("MPV"); f.Dir(Carpeta_Mapas()); break;
    case 30: f.Imagenes_Basicas(); break;
    case 31: f.F({14, 15, 16, 17, 26, 202}); f.P(1, true); f.Ext("BMP"); f.Dir(Carpeta_Mapas()); break;
    case 32: f.Mapas_Abrir(); break;
    case 33: f.F({1001}); break;
    case 34: f.T("Polar (*.POL)", "*.POL"); f.Ext("POL"); f.Dir(Carpeta_Programa("polars")); break;
    case 35: f.T(Mas(Idioma_Vuelos.Texto(164), " (*.FLB o *.MDB)").Texto(), "*.FBK;*.MDB"); f.T("GPX Logbook", "*.gpx"); f.Ext("MDB"); break;
    case 36: f.T(Idioma_Vuelos.Texto(165), "*.OLC"); f.Ext("OLC"); break;
    case 37: f.T("Almanac File (*.ALM)", "*.ALM"); f.Ext("ALM"); break;
    case 38: f.T("ZIP Compressed file (*.ZIP)", "*.ZIP"); f.Ext("ZIP"); break;
    case 39: f.T(Idioma_DorodEDE.Texto(125), "*.WAV"); f.T("Executable files (*.EXE)", "*.EXE"); f.Ext("WAV"); break;
    case 40: f.T("Executable files (*.EXE)", "*.EXE"); f.Ext("EXE"); break;
    case 41: f.T("ZIP Compressed file (*.ZIP,*.TAR.GZ)", "*.ZIP;*.TAR.GZ"); f.Ext("ZIP"); break;
    case 42: f.Importar(filtro_indice); break;
    case 43: f.T("Polar Precision Performance (*.HRM)", "*.hrm"); f.T("CATEYE Pulse File (*.CSV)", "*.csv"); break;
    case 44:
    case 45: f.T("All files (*.*)", "*.*"); break;
    case 46: f.T(Idioma_DorodEDE.Texto(129), "*.AVI"); break;
    case 47: f.T(Idioma_DorodEDE.Texto(125), "*.WAV"); break;
    case 49: f.F({704, 1001, 1000}); break;
    case 50: f.F({1100}); f.Dir(Carpeta_Programa("scripts")); break;
    case 51: f.F({15}); f.Ext("PHOTO"); f.Dir(&TConfig::Fotos); break;
    case 52: f.F({1400}); break;
    case 53: f.F({1500}); break;
    // Kinds without a case, such as 12 or 48, return before a folder is chosen, with all three
    // texts empty.
    default: return false;
  }

  // The order of preference is the remembered folder, the kind's configured one, then the start
  // folder. Whether the folder exists is checked later, in Dialogo_Fichero.
  if (tipo >= 0 && tipo < kNum_Tipos_Dialogo && !g_directorios[tipo].Es_Vacia()) carpeta = g_directorios[tipo];
  else if (carpeta.Es_Vacia()) carpeta = Directorio_Inicial();
  return true;
}

// ---------------------------------------------------------------- the dialog

namespace {

// Windows filter text -> the platform's pairs (patterns separated by blanks).
std::vector<std::pair<std::string, std::string>> Pares_Filtro(const DString& filtro) {
  std::vector<std::pair<std::string, std::string>> r;
  std::vector<std::string> partes;
  std::string s(filtro.Texto());
  size_t i = 0;
  // An empty text must give no parts at all; the <= alone would give one empty part.
  while (!s.empty() && i <= s.size()) {
    size_t j = s.find('|', i);
    if (j == std::string::npos) j = s.size();
    partes.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  // Takes the parts two by two, description and patterns. A last part without a partner is
  // dropped, so "A|*.a|" gives one pair.
  for (size_t k = 0; k + 1 < partes.size(); k += 2) {
    std::string patrones;
    std::string p = partes[k + 1];
    size_t a = 0;
    while (a <= p.size()) {
      size_t b = p.find(';', a);
      if (b == std::string::npos) b = p.size();
      std::string uno = p.substr(a, b - a);
      // For a piece made only of blanks, find_first_not_of returns npos and the whole piece is
      // erased; the next line then adds 1 to npos, which wraps to 0, and the empty piece is
      // skipped. "*.txt ;*.dtm" gives "*.txt *.dtm".
      uno.erase(0, uno.find_first_not_of(' '));
      uno.erase(uno.find_last_not_of(' ') + 1);
      if (!uno.empty()) {
        if (!patrones.empty()) patrones += ' ';
        patrones += uno;
      }
      a = b + 1;
    }
    r.emplace_back(partes[k], patrones);
  }
  return r;
}

// Which list of the kind a file goes to.
TConfigRecent* Lista_Reciente_Tipo(int tipo_elemento) {
  if (!config) return nullptr;
  // A type without a list of its own gives null, and the file then goes only to the general list.
  switch (tipo_elemento) {
    case TIPO_ELEM_VUELO: return &config->Recent_Tracks;
    case TIPO_ELEM_RUTA: return &config->Recent_Rtes;
    case TIPO_ELEM_BALIZAS: return &config->Recent_Wpts;
    case TIPO_ELEM_RELIEVE: return &config->Recent_Dems;
    case TIPO_ELEM_MAPA: return &config->Recent_Maps;
  }
  return nullptr;
}

}  // namespace

void Guarda_Directorio_Reciente(const char* fichero) {
  if (!config || !fichero || !*fichero) return;
  // Both lists reach the settings file in one write.
  plat::Ini_Batch lote(config->Fichero().Texto());
  config->Recent_Files.Anade(fichero);
  if (TConfigRecent* lista = Lista_Reciente_Tipo(Tipo_Elemento_Extension(fichero))) {
    lista->Anade(fichero);
  }
}

namespace {
TFuncDialogoExtendido g_dialogo_extendido;
}  // namespace

// An empty function removes the extended dialog, and the platform's own dialog is used for every
// kind.
void Pon_Dialogo_Extendido(TFuncDialogoExtendido dialogo) { g_dialogo_extendido = std::move(dialogo); }

// The kinds listed here are the same as those Usa_Dialogo_Extendido accepts without a painter.
// Keep the two switches alike, or a list of recent files would go unseen or be missing.
TConfigRecent* Recientes_Dialogo(int tipo) {
  if (!config) return nullptr;
  switch (tipo) {
    case 0: return &config->Recent_Tracks;
    case 2:
    case 32: return &config->Recent_Maps;
    case 4: return &config->Recent_Wpts;
    case 5: return &config->Recent_Rtes;
    case 14: return &config->Recent_Dems;
    default: return nullptr;
  }
}

bool Usa_Dialogo_Extendido(int tipo, int modo, const TFileThumbPaint* pintor) {
  // Saving goes to the platform's dialog whatever the kind.
  if (modo != DIALOGO_ABRIR && modo != DIALOGO_ABRIR_VARIOS) return false;
  switch (tipo) {
    case 0: case 2: case 32: case 4: case 5: case 14: return true;
    // The remaining kinds need the extended dialog only for previews, so it takes both a painter
    // and the preview setting.
    default: return pintor && config && config->Preview_Open.Valor();
  }
}

bool Dialogo_Fichero(int tipo, TStringNomFitx& nombre, int modo, const char* titulo,
                     Vector<TStringNomFitx>* nombres, const char* carpeta_pedida, int* id_formato,
                     bool* zoom, TFileThumbPaint* pintor) {
  const bool guardar = modo == DIALOGO_GUARDAR || modo == DIALOGO_GUARDAR_EXISTENTE;
  TVecDatosSubtipo subtipos;
  DString filtro, extension, carpeta;
  // Counts from 1, as the stored last format does; it is reduced by 1 when the request is filled
  // in.
  int indice = 1;
  const bool conocido =
      Filtro_Dialogo(tipo, filtro, extension, carpeta, guardar, nombre.Texto(), subtipos, &indice);
  if (!conocido) {
    plat::Message_Box(extension.Texto(), Idioma_Windows.Texto(56), plat::MB_OK);
    return false;
  }
  std::string actual(nombre.Texto());
  if (guardar) {
    const std::string e = Extension_De(actual.c_str());
    // The extension of the name proposed goes before the kind's default one.
    if (!e.empty()) extension = e.c_str();
  }
  // The extension of the name proposed, in its own letter case: completing
  // the bare name with the entry's upper-case one would name a second file.
  const std::string propia = guardar ? Extension_De(actual.c_str()) : std::string();
  // A format id asked for by the caller goes before the name's extension. Busca_Tipo gives -1 for
  // an id this kind doesn't offer, and the extension is then tried.
  const int por_id = id_formato ? subtipos.Busca_Tipo(*id_formato) : -1;
  if (por_id >= 0) {
    indice = por_id + 1;
  } else if (guardar && !actual.empty()) {
    const int por_ext = subtipos.Busca_Extension(actual.c_str());
    if (por_ext >= 0) {
      indice = por_ext + 1;
      // The bare name under the right type.
      const std::string e = Extension_De(actual.c_str());
      // Removes the extension and its dot: "ride.igc" has 8 characters, 8 - 3 - 1 = 4, which
      // leaves "ride". The extension can't be empty here, since Busca_Extension found it.
      actual.erase(actual.size() - e.size() - 1);
      nombre.Asigna(actual.c_str());
    }
  }
  // The folder asked for replaces the remembered or configured one, but the folder of an absolute
  // name, taken below, replaces this one too.
  if (carpeta_pedida && *carpeta_pedida) carpeta = carpeta_pedida;
  // A web address is no path: its slashes would otherwise be split into a folder and a file name.
  if (actual.find("://") != std::string::npos) actual.clear();
  if (!actual.empty() && TStringNomFitx(actual).Es_Absoluto()) {
    const std::string d = Parte_Directorio(actual);
    if (!d.empty()) carpeta = d.c_str();
  } else if (!Es_Carpeta(carpeta.Texto())) {
    // A remembered folder that is gone (settings copied from another
    // installation) gives way to the file's own folder, else the start one.
    const std::string propia = Parte_Directorio(actual);
    std::error_code e;
    if (Es_Carpeta(propia))
      carpeta = std::filesystem::absolute(propia, e).lexically_normal().string().c_str();
    else
      carpeta = Directorio_Inicial();
  }
  std::string campo = Parte_Nombre(actual);
  if (campo.find('|') != std::string::npos) campo.clear();
  // A colon can't be part of a Windows file name: "12:30" is proposed as "12_30".
  std::replace(campo.begin(), campo.end(), ':', '_');

  plat::File_Dialog_Request peticion;
  peticion.mode = modo == DIALOGO_ABRIR_VARIOS ? plat::File_Dialog_Request::Open_Several
                  : modo == DIALOGO_GUARDAR   ? plat::File_Dialog_Request::Save
                  : modo == DIALOGO_GUARDAR_EXISTENTE ? plat::File_Dialog_Request::Save_Existing
                                                      : plat::File_Dialog_Request::Open;
  if (titulo) {
    std::string t(titulo);
    const size_t amp = t.find('&');
    // In Windows menu texts '&' marks the shortcut letter, so a title taken from one, "&Open", is
    // shown as "Open". Only the first is removed.
    if (amp != std::string::npos) t.erase(amp, 1);
    peticion.title = t;
  }
  peticion.folder = carpeta.Texto();
  peticion.file_name = campo;
  peticion.filters = Pares_Filtro(filtro);
  peticion.selected_filter = indice - 1;
  // Covers an outdated stored index and also a kind without filter lines, where 0 is not less than
  // the size of 0.
  if (peticion.selected_filter < 0 || peticion.selected_filter >= int(peticion.filters.size()))
    peticion.selected_filter = 0;

  plat::File_Dialog_Result resultado;
  bool elegido_ok = false;
  if (g_dialogo_extendido && Usa_Dialogo_Extendido(tipo, modo, pintor)) {
    const bool previas = config && config->Preview_Open.Valor();
    // With previews switched off the painter is withheld, but the kinds with a list of recent
    // files still get the extended dialog.
    elegido_ok = g_dialogo_extendido(peticion, resultado, Recientes_Dialogo(tipo), previas ? pintor : nullptr, zoom);
  } else {
    elegido_ok = plat::File_Dialog(peticion, resultado);
  }
  // On cancel nothing is remembered: neither the folder nor the lists of recent files change.
  if (!elegido_ok || resultado.files.empty()) return false;

  std::string elegido = resultado.files.front();
  std::string ext(extension.Texto());
  // The index of the chosen line is used on the subtypes as it is, which works because both lists
  // were filled in the same order. With no subtypes, the default extension stays.
  const int entrada = resultado.filter;
  if (entrada >= 0 && entrada < subtipos.Num_Elems()) {
    const TDatosSubtipo& d = subtipos.Elem(entrada);
    if (d.Extensiones.Num_Elems() > 0) {
      const char* primera = d.Extensiones.Elem_Const(0).Texto();
      // The all-formats and all-files entries name no extension of their own.
      if (*primera && std::strcmp(primera, "*") != 0) ext = primera;
    }
    if (id_formato) *id_formato = d.Id_Formato;
  }
  // The proposed name's own spelling wins when only the letter case differs: "peaks.gpx" was cut
  // to "peaks", and completing it with "gpx" instead of "GPX" gives the same name again.
  if (!propia.empty() && Igual_Sin_Mayusculas(propia.c_str(), ext.c_str())) ext = propia;
  auto completa = [&](std::string& f) {
    if (!Extension_De(f.c_str()).empty() || ext.empty()) return;
    // An existing file opened by its exact name stays as it is.
    if (!guardar && TStringNomFitx(f).Existe()) return;
    // A name ending in a dot counts as having no extension, so only the letters are added: "ride."
    // and "ride" both become "ride.TRK".
    if (!f.empty() && f.back() == '.') f += ext;
    else f += "." + ext;
  };
  completa(elegido);
  // Must follow the completion, since a name without an extension is returned as it is.
  if (guardar) elegido = Nombre_Existente(elegido);
  nombre.Asigna(elegido.c_str());
  // From now on this folder goes before the configured one for this kind, until
  // Vacia_Directorios_Dialogo or another choice.
  Pon_Directorio_Dialogo(tipo, Parte_Directorio(elegido).c_str());
  Guarda_Directorio_Reciente(elegido.c_str());
  if (modo == DIALOGO_ABRIR_VARIOS && nombres) {
    // Goes through all the chosen files, the first included, completing a copy of each. They are
    // added to what nombres already holds.
    for (std::string f : resultado.files) {
      completa(f);
      nombres->Inserta(TStringNomFitx(f));
      Guarda_Directorio_Reciente(f.c_str());
    }
  }
  return true;
}

// ---------------------------------------------------------------- kinds

int Tipo_Elemento_Extension(const char* fichero) {
  // The lists below are compared exactly, so they must be written in capitals.
  const std::string e = Mayusculas(Extension_De(fichero));
  auto es = [&](std::initializer_list<const char*> lista) {
    for (const char* x : lista)
      if (e == x) return true;
    return false;
  };
  // The plug-in gets the whole file name, not just the extension; without a hook the answer is
  // false.
  auto plugin = [&](int clase) { return g_es_tipo_plugin && g_es_tipo_plugin(fichero, clase); };
  // Names without an extension are turned down before any plug-in is asked.
  if (e.empty()) return -1;
  // The order of the tests decides: TXT counts as a map although waypoints and routes also offer
  // it as a format, and plug-in classes 2 and 6 are asked before the waypoint test.
  if (es({"IMP", "MAP", "TIF", "ECW", "MPV", "MPR", "SID", "KAP", "GEO", "DBX", "MPVF", "RMAP", "JP2",
          "HMAP", "GML", "TXT", "SHP"}) ||
      plugin(2) || plugin(6))
    return TIPO_ELEM_MAPA;
  if (es({"WPT", "MRK", "UPT", "LOC"}) || plugin(9)) return TIPO_ELEM_BALIZAS;
  if (es({"RTE"})) return TIPO_ELEM_RUTA;
  // These extensions don't depend on the kind of dialog they were chosen in: a GPX opened as a
  // track gives 19 as well.
  if (es({"PRF", "CJT", "GPX", "KMZ", "KML"})) return 19;
  if (es({"TRK", "IGC", "PLT", "CMP", "FLG", "FPT", "HRM", "NMEA", "LOG", "IGZ", "APRS"}) || plugin(8))
    return TIPO_ELEM_VUELO;
  if (es({"ZNA"})) return TIPO_ELEM_ZONA_MAPA;
  if (es({"3DR", "HDR", "DAT", "ZDEM", "HGT"}) || plugin(3)) return TIPO_ELEM_RELIEVE;
  if (es({"JPG"})) return TIPO_ELEM_FOTO;
  if (es({"AVI", "WMV", "MPG", "MPEG", "ASF", "VOB"})) return 37;
  if (es({"FGRP"})) return TIPO_ELEM_FOTOS;
  if (es({"POL"})) return TIPO_ELEM_POLAR;
  return -1;
}

// Plain comparisons with fixed numbers, so an unknown or negative value gives false here and in
// Es_Tipo_Track.
bool Es_Tipo_Cartografia(int tipo) { return tipo == 7 || tipo == 8 || tipo == 18 || tipo == 31; }
bool Es_Tipo_Track(int tipo) { return tipo == 0 || tipo == 17 || tipo == 33; }
void Gancho_Track(TVolGPS*, int, void*) {}
