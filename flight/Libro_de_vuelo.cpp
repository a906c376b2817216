/*
 * Keeps a list of flight headers in step with its store: a flight book file (FBK), a logbook
 * database, or a GPX file that is only read. Abre chooses the store by extension, and most
 * requests reach it through Asegura_Abierto. Tracks are read by Lee_Track_Vuelo, whatever the
 * store. Saving runs from Guarda_Track through Anyade_Vuelo or Actualiza_Vuelo to Graba_Vuelo,
 * which derives the header, stores the bytes, then renumbers and writes the index. In a flight
 * book the list order must match the order of the blocks; in a database, a row and its track
 * change together under its lock.
 */
#include "Libro_de_vuelo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Config_gps.h"
#include "Descarga_tracks.h"
#include "Fichero_idioma.h"
#include "Fichero_igc.h"
#include "Gpx.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

namespace {

constexpr const char* kFin_TRK = "F\r\n";

// Guards only the callback below, which all logbook objects share.
std::mutex mutex_aviso;
TLibro_de_Vuelos::TAvisoCambio& Aviso() {
  static TLibro_de_Vuelos::TAvisoCambio f;
  return f;
}

// The loop stops where the shorter text ends, so the last comparison must find both at their end:
// "FBK" against "FBKX" compares NUL with X and fails. The casts are needed because tolower is
// undefined for negative char values.
bool Iguales_Sin_Caso(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
  return *a == *b;
}

bool Existe_Fichero(const char* nombre) {
  struct stat st{};
  return nombre && ::stat(nombre, &st) == 0;
}

// A language line of section "Vuelos", or the English text when the
// language file has none.  idioma: Vuelos 335-339
DString Texto_Vuelos(int linea, const char* defecto) {
  const char* t = Idioma_Vuelos.Existe(linea) ? Idioma_Vuelos.Texto(linea) : "";
  return DString(t && *t ? t : defecto);
}

// A new flight book without flights: the index (count 0, version 3) at 48.
bool Crea_Libro_Vacio(const char* nombre) {
  fbk::TEscritor e;
  e.Entero(1);
  e.Entero(fbk::INICIO_DATOS);
  // Pads with zeros up to INICIO_DATOS, so that the count and version written next land exactly
  // where the index is expected.
  e.Bytes.resize(fbk::INICIO_DATOS, '\0');
  e.Entero(0);
  e.Entero(fbk::VERSION_INDICE);
  // The x mode makes the call fail when the file exists, so a flight book already there is not
  // emptied.
  FILE* f = std::fopen(nombre, "wbx");
  if (!f) return false;
  const bool ok = std::fwrite(e.Bytes.data(), 1, e.Bytes.size(), f) == e.Bytes.size();
  // fclose comes first so that the file is closed even after a short write. It can itself fail,
  // when the last buffered bytes do not reach the disk.
  return std::fclose(f) == 0 && ok;
}

// An existing destination makes the copy fail and stays untouched. The removal at the end only
// concerns a file that this call created.
bool Copia_Sin_Sobrescribir(const char* origen, const char* destino) {
  FILE* a = std::fopen(origen, "rb");
  if (!a) return false;
  FILE* b = std::fopen(destino, "wbx");
  if (!b) {
    std::fclose(a);
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, a)) > 0;) ok = std::fwrite(buf, 1, n, b) == n;
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
  ok = !std::ferror(a) && ok;
  std::fclose(a);
  if (std::fclose(b) != 0) ok = false;
  if (!ok) std::remove(destino);
  return ok;
}

// The logbook a track name points at: cut at the first vertical bar,
// without a leading "FBK:".
std::string Libro_De_Nombre(const char* nombre) {
  // "FBK:C:/a.fbk|12" gives "C:/a.fbk", and a null name gives an empty text. Guarda_Track compares
  // the result with the open file's name.
  std::string n = nombre ? nombre : "";
  const size_t barra = n.find('|');
  if (barra != std::string::npos) n.resize(barra);
  if (n.size() >= 4 && Iguales_Sin_Caso(n.substr(0, 4).c_str(), "FBK:")) n.erase(0, 4);
  return n;
}

// The header again from its track, keeping its id; the texts typed into the
// logbook stay when the track has none (a TRK block or a bare IGC file
// carries no site, comment or passenger).
void Rederiva(TCabeceraVol& v, TVolGPS& track) {
  // Copied before Asigna_Track sets the header anew. Each text comes back only when the track left
  // its field empty, so a site that the track does carry replaces the typed one.
  const DString sitio(v.Sitio), comentario(v.Comentario), pasajero(v.Pasajero);
  v.Asigna_Track(track, -1, nullptr, nullptr);
  if (v.Sitio.Es_Vacia()) v.Sitio = sitio;
  if (v.Comentario.Es_Vacia()) v.Comentario = comentario;
  if (v.Pasajero.Es_Vacia()) v.Pasajero = pasajero;
}

}  // namespace

// The program folder's template is preferred and the executable's folder is the fallback. Fails
// when neither has one or when the destination exists.
bool Crea_Logbook_Vacio(const char* destino) {
  std::string plantilla = plat::Program_Folder() + "/template_logbook.dat";
  if (!Existe_Fichero(plantilla.c_str())) plantilla = plat::Executable_Folder() + "/template_logbook.dat";
  return Copia_Sin_Sobrescribir(plantilla.c_str(), destino);
}

// ---------------------------------------------------------------------------
TLibro_de_Vuelos::TLibro_de_Vuelos() : TElementoGPS(TIPO_ELEM_LIBRO_VUELOS, nullptr) {}

TLibro_de_Vuelos::~TLibro_de_Vuelos() { Cierra(); }

void TLibro_de_Vuelos::Pon_Aviso_Cambio(TAvisoCambio aviso) {
  std::lock_guard l(mutex_aviso);
  Aviso() = std::move(aviso);
}

// Silent during a conversion, which saves flight after flight through Guarda_Track.
void TLibro_de_Vuelos::Avisa_Cambio(int id) {
  if (Convirtiendo) return;
  TAvisoCambio f;
  {
    std::lock_guard l(mutex_aviso);
    // Copied under the lock and called outside it. The mutex is not recursive, so a callback that
    // called Pon_Aviso_Cambio with the lock held would block itself.
    f = Aviso();
  }
  if (f) f(id);
}

// ---------------------------------------------------------------- opening

void TLibro_de_Vuelos::Nombre_Fichero_Defecto(DString& nombre) {
  nombre.Vacia();
  if (config) nombre = config->Logbook_Name.Copia();
  if (!nombre.Es_Vacia()) return;
  nombre.Asigna_Texto((plat::Program_Folder() + "/FLYBOOK.FBK").c_str());
  // The default path is stored in the configuration, so later calls find it there and stop at the
  // check above.
  if (config) config->Logbook_Name.Set_Valor(nombre.Texto());
}

bool TLibro_de_Vuelos::Existe_Fichero_Defecto() {
  DString n;
  Nombre_Fichero_Defecto(n);
  return Existe_Fichero(n.Texto());
}

// Opens the default logbook on first need. The result of creating an empty flight book is not
// looked at, because a failure there shows up when Abre tries the file.
bool TLibro_de_Vuelos::Asegura_Abierto(DString& error) {
  if (Abierto_) return true;
  // Set first, so that a request made while opening does not open again.
  Abierto_ = true;
  plat::Busy_Cursor_Guard espera;
  DString n;
  Nombre_Fichero_Defecto(n);
  // The default flight book is made empty the first time it is needed.
  if (TStringNomFitx(n.Texto()).Es_Extension("FBK") && !Existe_Fichero(n.Texto())) Crea_Libro_Vacio(n.Texto());
  // Cleared again because Abre sets it only on success. A failed opening is therefore tried again
  // at the next request.
  Abierto_ = false;
  return Abre(n.Texto(), error);
}

// An extension other than FBK or GPX is taken for a database. The logbook open before is closed
// before the new file is tried, so after a failed attempt neither is open.
bool TLibro_de_Vuelos::Abre(const char* nombre, DString& error) {
  if (!nombre || !*nombre) {
    error.Asigna_Texto("No logbook file named");
    return false;
  }
  const TStringNomFitx fichero(nombre);
  const bool fbk = fichero.Es_Extension("FBK"), gpx = fichero.Es_Extension("GPX");
  // Only a database is kept when the same name is asked for again; FBK and GPX files are read
  // afresh.
  if (!fbk && !gpx && Basedatos && Iguales_Sin_Caso(Basedatos->Fichero().Texto(), nombre)) return true;
  Cierra();
  Fichero.Asigna(nombre);
  Nombre_Mostrar = fichero.Nombre();
  bool ok = false;
  if (gpx) {
    ok = Lee_GPX(nombre, error);
  } else if (fbk) {
    if (!FBK.Abre(nombre, error)) return false;
    ok = Lee_Cabeceras(error);
    if (ok) {
      // Every readable flight's block must begin with its marker.
      for (TCabeceraVol* v : Vuelos) {
        // Flights without data or with an unreadable position are passed over here, so one of them
        // does not make the whole book fail. Lee_Track_Vuelo deals with them one at a time.
        if (!v || v->Datos_Ilegibles || v->Longitud_Datos == 0) continue;
        char marca[8];
        if (v->Longitud_Datos < 8 || !FBK.Lee(v->Offset_Datos, marca, 8) || std::memcmp(marca, "INITRACK", 8) != 0) {
          error.Asigna_Texto("Error 4 in FlightBook");
          ok = false;
          break;
        }
      }
    }
    if (!ok) {
      Vuelos.Vacia();
      FBK.Cierra();
    }
  } else {
    auto db = std::make_unique<TBasedatosLogbook>();
    // The database becomes the logbook's store only after it has opened. Until then db owns it,
    // and this return destroys it.
    if (!db->Abre(nombre, error)) return false;
    // A Jet logbook opens as the converted file beside it.
    Fichero.Asigna(db->Fichero().Texto());
    Nombre_Mostrar = TStringNomFitx(db->Fichero().Texto()).Nombre();
    Basedatos = std::move(db);
    ok = Lee_Cabeceras(error);
    // The numbers and accumulated times follow the take-off order, so they are worked out again
    // over the whole list.
    if (ok) Renumera(0);
    else Cierra();
  }
  if (ok) Abierto_ = true;
  return ok;
}

// Also the way back to a clean start for Abre: the date tree goes before the headers it was built
// for, and ids count from 1 until Lee_Cabeceras raises them.
void TLibro_de_Vuelos::Cierra() {
  if (Basedatos) Basedatos->Cierra();
  Basedatos.reset();
  FBK.Cierra();
  Abierto_ = false;
  Olvida_Arbol_Fechas();
  Vuelos.Vacia();
  Campos.Vacia();
  Siguiente_Id = 1;
}

// Fills the list from the database if there is one, else from the flight book. With neither it
// succeeds with an empty list.
bool TLibro_de_Vuelos::Lee_Cabeceras(DString& error) {
  Olvida_Arbol_Fechas();
  Vuelos.Vacia();
  if (Basedatos) {
    std::lock_guard l(Basedatos->Cerrojo());
    Basedatos->Ordena();
    try {
      TTablaVuelos& t = *Basedatos->Tabla_Vuelos;
      for (t.Primero(); !t.Fin(); t.Siguiente()) {
        auto* v = new TCabeceraVol(this);
        // In the list before it is read, so that if Lee_De_Base throws, the handler's Vacia drops
        // this header with the others.
        Vuelos.Inserta(v);
        v->Lee_De_Base(*Basedatos);
        // Keeps Siguiente_Id above every id read: starting from 1, ids 3, 7 and 5 leave it at 8.
        if (v->Id_Vuelo >= Siguiente_Id) Siguiente_Id = v->Id_Vuelo + 1;
      }
      t.Ultimo();
    } catch (const std::exception& e) {
      Vuelos.Vacia();
      error.Formatea("Error reading the logbook %s: %s", Fichero.Texto(), e.what());
      return false;
    }
    return true;
  }
  if (!FBK.Abierto()) return true;
  int version = 0;
  if (!FBK.Lee_Indice(Vuelos, this, version, error)) return false;
  for (TCabeceraVol* v : Vuelos) {
    if (!v) continue;
    // The samples that draw the flight are not loaded here; Asegura_Muestras reads the track the
    // first time they are wanted.
    v->Muestras_Pendientes = true;
    if (v->Id_Vuelo >= Siguiente_Id) Siguiente_Id = v->Id_Vuelo + 1;
  }
  // Records of version 1 carry no figures: they come from the tracks.
  if (version < 2) {
    const bool abierto = Abierto_;
    // Lee_Track_Vuelo calls Asegura_Abierto, which would start a second opening from inside this
    // one. The old value is put back afterwards, because Abre decides whether the opening
    // succeeded.
    Abierto_ = true;
    for (int i = 0; i < Num_Vuelos(); ++i) {
      TVolGPS t(nullptr);
      DString e;
      // A flight whose track cannot be read, or has no points, keeps the header as the index gave
      // it, and the opening goes on.
      if (!Lee_Track_Vuelo(i, t, e, nullptr) || t.Num_Puntos() == 0) continue;
      Rederiva(Vuelo(i), t);
    }
    Abierto_ = abierto;
  }
  return true;
}

// ---------------------------------------------------------------- the table

void TLibro_de_Vuelos::Ordena_Como_Base() {
  if (!Basedatos || !Basedatos->Tabla_Vuelos) return;
  std::vector<int> orden;
  {
    // The lock covers only the reading of the ids; the list is rearranged after it is released,
    // and stays as it was if the reading throws.
    std::lock_guard l(Basedatos->Cerrojo());
    Basedatos->Ordena();
    try {
      TTablaVuelos& t = *Basedatos->Tabla_Vuelos;
      for (t.Primero(); !t.Fin(); t.Siguiente()) orden.push_back(t.IdVuelo.Entero());
      t.Ultimo();
    } catch (const std::exception& e) {
      Traza((std::string("Logbook: sorting: ") + e.what()).c_str());
      return;
    }
  }
  // Flights the table does not list keep their place after the listed ones.
  std::unordered_map<int, int> posiciones;
  // Walked backwards so that the first place wins when an id is repeated: ids 5, 9, 5 put flight 5
  // at 0.
  for (int k = int(orden.size()) - 1; k >= 0; --k) posiciones[orden[size_t(k)]] = k;
  auto posicion = [&](int id) {
    const auto p = posiciones.find(id);
    return p == posiciones.end() ? int(orden.size()) : p->second;
  };
  std::vector<std::pair<int, TCabeceraVol*>> vuelos;
  // The headers are taken out without being deleted and the same pointers go back in. With table
  // order 7, 3 and list 3, 5, 7, the keys are 1, 2, 0 and the list becomes 7, 3, 5.
  while (Num_Vuelos() > 0) {
    TCabeceraVol* v = Vuelos.Quita_Elem(0);
    vuelos.emplace_back(posicion(v->Id_Vuelo), v);
  }
  // The sort must be stable: all flights absent from the table share one key, and only stability
  // keeps their order.
  std::stable_sort(vuelos.begin(), vuelos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [p, v] : vuelos) Vuelos.Inserta(v);
}

void TLibro_de_Vuelos::Texto_Campos_Vuelo(int i, DString& texto) {
  texto.Vacia();
  // A position outside the list gives an empty text instead of an error.
  if (i < 0 || i >= Num_Vuelos()) return;
  Vuelo(i).Texto_Campos(texto, Campos, "\t");
}

void TLibro_de_Vuelos::Campos_Defecto(TCampos& campos) {
  campos.Vacia();
  for (int id : {130, 102, 109, 110, 108, 131, 104, 105, 113, 122, 125}) campos.Anyade_Campo(id);
}

// ---------------------------------------------------------------- lookups

int TLibro_de_Vuelos::Indice_Vuelo(int id) const {
  // Positions change when flights are sorted or deleted while ids stay, so code that holds an id
  // looks its place up again here. The result is -1 when no header has it.
  for (int i = 0; i < Num_Vuelos(); ++i)
    if (Vuelos.Existe(i) && Vuelos.Elem_Const(i).Id_Vuelo == id) return i;
  return -1;
}

// Takes the id after the bar: "book.fbk|12" looks for flight 12. The part before the bar is not
// compared; Guarda_Track checks that itself before calling.
int TLibro_de_Vuelos::Busca_Vuelo_Nombre(const char* nombre) const {
  const char* barra = nombre ? std::strchr(nombre, '|') : nullptr;
  if (!barra) return -1;
  char* fin = nullptr;
  const long id = std::strtol(barra + 1, &fin, 10);
  // strtol stopped where it began, so no number follows the bar. Without this test the name would
  // be taken for flight 0.
  if (fin == barra + 1) return -1;
  return Indice_Vuelo(int(id));
}

int TLibro_de_Vuelos::Busca_Vuelo_Track(TVolGPS& track) {
  for (int i = 0; i < Num_Vuelos(); ++i)
    if (Vuelos.Existe(i) && Vuelo(i).Coincide_Con_Track(track)) return i;
  return -1;
}

// When this is true, Guarda_Track adds a track even if it overlaps a flight, and
// Avisa_Vuelo_Existente gives no warning.
bool TLibro_de_Vuelos::Guarda_En_Servidor() const {
  return !Libro_Servidor && Basedatos && Basedatos->Modo_Track == 1;
}

// True means that the change must be refused, and error then holds the reason for the user. When
// it is false, error is left alone.
bool TLibro_de_Vuelos::Solo_Lectura(DString& error) const {
  if (Es_Libro_Servidor()) {
    error = Texto_Vuelos(126, "This logbook is read-only");
    return true;
  }
  // A logbook read from GPX has no store: a change would be lost.
  if (Es_Libro_GPX()) {
    error = Formatea_Idioma(
        Texto_Vuelos(335, "The logbook %s was read from a GPX file and cannot be changed").Texto(), Nombre_Mostrar);
    return true;
  }
  if (Es_Solo_Lectura()) {
    error = Formatea_Idioma(Texto_Vuelos(336, "The logbook %s is read-only (%s): it cannot be changed").Texto(),
                            Fichero.Texto(), Basedatos->Motivo_Solo_Lectura());
    return true;
  }
  return false;
}

DString TLibro_de_Vuelos::Texto_Error_Vuelo(int id, const char* motivo) const {
  return Formatea_Idioma(Texto_Vuelos(338, "Error writing flight %d to the logbook %s: %s").Texto(), id, Fichero.Texto(),
                         motivo ? motivo : "");
}

// ---------------------------------------------------------------- tracks

bool TLibro_de_Vuelos::Lee_Bloque(const TCabeceraVol& v, DString& datos, DString& error) {
  if (v.Datos_Ilegibles) {
    error.Formatea("Flight %d of the flight book %s points outside its data", v.Id_Vuelo, Fichero.Texto());
    return false;
  }
  // Sized to the block and filled with zeros. The text is handed on without its length, so it ends
  // at the first zero byte.
  std::string b(size_t(v.Longitud_Datos), '\0');
  if (!FBK.Lee(v.Offset_Datos, b.data(), v.Longitud_Datos)) {
    error.Formatea("Error reading flight %d of the flight book %s", v.Id_Vuelo, Fichero.Texto());
    return false;
  }
  datos.Asigna_Texto(b.c_str());
  return true;
}

bool TLibro_de_Vuelos::Lee_Track_Vuelo(int i, TVolGPS& track, DString& error, const char* progreso) {
  if (!Asegura_Abierto(error)) return false;
  if (!Vuelos.Existe(i)) {
    error.Formatea("No flight %d in the logbook", i);
    return false;
  }
  // Not while drawing: the picture may be made away from the interface.
  std::optional<plat::Busy_Cursor_Guard> espera;
  if (!dibujando_) espera.emplace();
  TCabeceraVol& v = Vuelo(i);
  if (v.Datos_Ilegibles && !Basedatos) {
    DString datos;
    // Lee_Bloque refuses a flight marked unreadable before it touches the file; it is called here
    // for its error text.
    return Lee_Bloque(v, datos, error);
  }
  // A flight with no block, no address and no database behind it is not an error: it is marked as
  // having no track and the call succeeds.
  if (v.Longitud_Datos > 0 || v.Tiene_Url || !v.Url_Servidor.Es_Vacia() || Basedatos) {
    DString datos, formato;
    // The database comes first, then the server address, then the block in the flight book.
    // Convierte_A_MDB relies on this order and sets the database aside to reach the block.
    if (Basedatos) {
      if (!Basedatos->Lee_Track(v.Id_Vuelo, datos, formato, error, progreso)) return false;
    } else if (!v.Url_Servidor.Es_Vacia()) {
      if (!Descarga_Track_Vuelo(v, nullptr, progreso, datos, formato, error)) return false;
    } else {
      if (!Lee_Bloque(v, datos, error)) return false;
      formato.Asigna_Texto("TRK");
    }
    std::string texto(datos.Texto());
    if (Iguales_Sin_Caso(formato.Texto(), "TRK")) {
      // The marker line (after any empty ones), then the blank that
      // follows its line end, then the TRK text.
      size_t p = texto.find_first_not_of("\r\n");
      if (p == std::string::npos || texto.compare(p, 8, "INITRACK") != 0) {
        error.Asigna_Texto("Error 4 in FlightBook");
        return false;
      }
      // Moves past the marker's line end and one blank: from "INITRACK", a line end and " ABC",
      // only "ABC" is left. Just one blank is skipped, so others stay part of the text.
      p = texto.find('\n', p);
      p = p == std::string::npos ? texto.size() : p + 1;
      if (p < texto.size() && texto[p] == ' ') ++p;
      texto.erase(0, p);
      TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
      if (!track.Lee_TRK_Fichero(f, error, nullptr)) return false;
      // The text was read, but its closing line was not met, so the block is taken as cut short
      // and refused.
      if (!track.Fin_Leido) {
        error = Texto_Vuelos(337, "End mark missing");
        return false;
      }
    } else {
      TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
      if (!Lee_IGC(track, f, error, nullptr, false)) return false;
      track.Recalculo_Pendiente = true;
      track.Recalculate(true);
      if (v.Tiene_Url) track.Descarta_IGC_Original();
      // The two fixes that Anyade_Vuelo_Sin_Track stores come back as 2 points, so such a flight
      // is marked again when it is read from the database.
      if (track.Num_Puntos() <= 2) v.Marca_Sin_Track();
    }
  } else {
    v.Marca_Sin_Track();
  }
  // Gives the track the name by which Guarda_Track later recognises its flight and updates it
  // instead of adding another.
  v.Nombra_Track(track, Fichero.Texto());
  track.Pon_Flag(0x01, false);
  return true;
}

bool TLibro_de_Vuelos::Abre_Track(const char* nombre, TVolGPS& track, DString& error, const char* progreso) {
  if (!Asegura_Abierto(error)) return false;
  const int i = Busca_Vuelo_Nombre(nombre);
  if (i < 0) {
    error.Asigna_Texto("Oppening Track: Track not found in the logbook nom=");
    error.Anade_Texto(nombre ? nombre : "");
    return false;
  }
  return Lee_Track_Vuelo(i, track, error, progreso);
}

// Loads a flight's samples at most once per reading of the headers. True means there are at least
// 2 of them, the fewest that make a line.
bool TLibro_de_Vuelos::Asegura_Muestras(int i) {
  if (!Vuelos.Existe(i)) return false;
  TCabeceraVol& v = Vuelo(i);
  if (!v.Muestras_Pendientes) return v.Num_Muestras >= 2;
  // Cleared before the attempt, so a track that cannot be read is not tried again at each drawing.
  v.Muestras_Pendientes = false;
  // Only a block in the flight book is read here: a track kept on a server is not downloaded just
  // to draw it.
  if (!FBK.Abierto() || v.Longitud_Datos <= 0 || !v.Url_Servidor.Es_Vacia()) return false;
  TVolGPS t(nullptr);
  DString e;
  // Keeps Lee_Track_Vuelo from showing the busy cursor, and is reset before the result is looked
  // at, so a failure does not leave it set.
  dibujando_ = true;
  const bool leido = Lee_Track_Vuelo(i, t, e, nullptr);
  dibujando_ = false;
  if (!leido) return false;
  v.Asigna_Muestras(t);
  return v.Num_Muestras >= 2;
}

// ---------------------------------------------------------------- changes

bool TLibro_de_Vuelos::Avisa_Vuelo_Existente(TVolGPS& track, DString& mensaje) {
  bool hay = false;
  DString fecha;
  // Does not stop at the first match: with several overlapping flights the message gives the date
  // of the last one in the list.
  for (TCabeceraVol* v : Vuelos)
    if (v && v->Coincide_Con_Track(track)) {
      hay = true;
      v->Despegue.Texto_Fecha_Sep(fecha, '-');
    }
  if (Guarda_En_Servidor()) hay = false;
  if (hay) {
    const DString f = Texto_Vuelos(103, "The track %s overlaps the flight of %s in the logbook");
    mensaje = Formatea_Idioma(f.Texto(), TStringNomFitx(track.Fichero.Texto()).Nombre().Texto(), fecha.Texto());
  }
  return hay;
}

// A track that carries this logbook's name replaces its own flight. Another track is added, unless
// it overlaps a flight and the tracks are not kept on the server. id is set once the flight is
// found or created.
bool TLibro_de_Vuelos::Guarda_Track(TVolGPS& track, DString& error, int& id, bool graba_indice, bool renumera) {
  if (!Asegura_Abierto(error)) return false;
  if (Solo_Lectura(error)) return false;
  plat::Busy_Cursor_Guard espera;
  bool ok = false;
  if (track.Es_de_Libro_Vuelo() && Iguales_Sin_Caso(Libro_De_Nombre(track.Fichero.Texto()).c_str(), Fichero.Texto())) {
    const int i = Busca_Vuelo_Nombre(track.Fichero.Texto());
    // The track names a flight that is no longer in the list. It is refused, not added as a new
    // one.
    if (i < 0) {
      error.Asigna_Texto("Saving Track: Track not found in the logbook nom=");
      error.Anade_Texto(track.Fichero.Texto());
      Traza(error.Texto());
      return false;
    }
    id = Vuelo(i).Id_Vuelo;
    ok = Actualiza_Vuelo(i, track, error, graba_indice, renumera);
  } else if (Busca_Vuelo_Track(track) < 0 || Guarda_En_Servidor()) {
    ok = Anyade_Vuelo(track, error, id, nullptr, nullptr);
  } else {
    error = Texto_Vuelos(76, "There is already a flight in the logbook at the time of this track");
    return false;
  }
  if (ok) Avisa_Cambio(id);
  return ok;
}

bool TLibro_de_Vuelos::Anyade_Vuelo(TVolGPS& track, DString& error, int& id, const char* movil,
                                    const TTemps* despegue) {
  if (Solo_Lectura(error)) return false;
  // The name and the site are kept because both may be overwritten below, before it is known
  // whether the flight can be stored.
  const TStringNomFitx fichero(track.Fichero);
  const DString sitio(track.Despegue);
  // A track without a site takes the one of a flight that took off nearby.
  if (track.Despegue.Es_Vacia() && track.Num_Puntos() > 0) {
    const TPuntoCoord& p = track.Punto(0).Coord;
    // The first flight in list order within the limit gives the site, not the nearest one.
    for (TCabeceraVol* v : Vuelos)
      if (v && v->Punto_Despegue.Es_Valida() && !v->Sitio.Es_Vacia() && v->Punto_Despegue.Distancia(p, 1) < 10000) {
        track.Despegue = v->Sitio;
        break;
      }
  }
  auto* c = new TCabeceraVol(this);
  const int siguiente = Siguiente_Id;
  id = Siguiente_Id++;
  c->Asigna_Track(track, id, movil, despegue);
  c->Nombra_Track(track, Fichero.Texto());
  c->Fecha_Entrada = TTempsLocal::Ahora();
  // Worked out before the new header joins the list. The block starts where the present data end,
  // and its length of 0 lets Cambia_Tamanyo_Datos see the first save as growth.
  const int64_t fin = TFicheroFBK::Fin_Datos(Vuelos);
  c->Offset_Datos = int32_t(fin);
  c->Longitud_Datos = 0;
  c->Sin_Guardar = true;
  Vuelos.Inserta(c);
  if (Actualiza_Vuelo(Num_Vuelos() - 1, track, error, true, true)) return true;
  // Not in the file, so not in the list either (it would be gone at the
  // next start while the list still showed it), and the track keeps its own
  // name and site.
  Quita_Vuelo_Nuevo(id, siguiente);
  track.Fichero = fichero;
  track.Despegue = sitio;
  return false;
}

void TLibro_de_Vuelos::Quita_Vuelo_Nuevo(int id, int siguiente_id) {
  const int i = Indice_Vuelo(id);
  if (i >= 0) {
    Olvida_Arbol_Fechas();
    Vuelos.Borra_Elem(i);
  }
  // The id is given back only if no later one was handed out: after a failed flight 8, a counter
  // at 9 returns to 8, but one at 10 stays.
  if (Siguiente_Id == id + 1) Siguiente_Id = siguiente_id;
  // The removed flight may already have been counted in the numbers and accumulated times of the
  // others.
  if (Basedatos) Renumera(0);
}

// Returns the new flight's id, or -1 with the reason in error. The flight is first saved like any
// other and then marked and written again.
int TLibro_de_Vuelos::Anyade_Vuelo_Sin_Track(DString& error) {
  if (!Asegura_Abierto(error) || Solo_Lectura(error)) return -1;
  if (Es_Libro_Servidor()) {
    error = Texto_Vuelos(126, "This logbook is read-only");
    return -1;
  }
  // Two fixes five minutes apart stand for the flight's time.
  TVolGPS track(nullptr);
  TTempsUTC hora;
  hora.Pon_Ahora();
  hora.Segundo = 0;
  for (int i = 0; i < 2; ++i) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(0, 0, 0);
    p->Hora = hora;
    track.Inserta_Punto(p, -1, false);
    hora.Suma(TDifTemps(300));
  }
  track.Recalculate(true);
  int id = -1;
  const int siguiente = Siguiente_Id;
  // The flight and its mark as a flight without track reach the database
  // together or not at all.
  std::unique_lock<std::recursive_mutex> cerrojo;
  if (Basedatos) {
    // Held until the function returns. Graba_Vuelo takes the same lock and begins a change of its
    // own inside this one, which works only because the mutex is recursive.
    cerrojo = std::unique_lock(Basedatos->Cerrojo());
    Basedatos->Empieza_Cambio();
  }
  if (!Anyade_Vuelo(track, error, id, nullptr, nullptr)) {
    // Anyade_Vuelo has already taken the header out of the list, so only the database change is
    // left to undo.
    if (Basedatos) Basedatos->Deshaz_Cambio();
    return -1;
  }
  const int i = Indice_Vuelo(id);
  if (i >= 0) {
    // No samples: nothing of it is drawn on the map, and the database reads
    // it back as a flight without track.
    TCabeceraVol& v = Vuelo(i);
    v.Marca_Sin_Track();
    v.Num_Muestras = 0;
    v.Punto_Despegue = TPuntoCoord();
    if (Basedatos) {
      bool ok = true;
      try {
        v.Graba_En_Base(*Basedatos);
      } catch (const std::exception& e) {
        error = Texto_Error_Vuelo(id, e.what());
        ok = false;
      }
      if (ok) {
        ok = Basedatos->Confirma_Cambio(error);
      } else {
        Basedatos->Deshaz_Cambio();
      }
      if (!ok) {
        Traza((std::string("Logbook: ") + error.Texto()).c_str());
        Quita_Vuelo_Nuevo(id, siguiente);
        return -1;
      }
    } else if (!Graba_Indice(error)) {
      return -1;
    }
  } else if (Basedatos) {
    Basedatos->Confirma_Cambio(error);
  }
  Avisa_Cambio(id);
  return id;
}

// Makes flight i's block n bytes long and shifts the blocks after it. With blocks at 48 (100
// bytes) and 148 (50 bytes), growing the first to 130 moves bytes 148 to 197 up by 30, and the
// second flight's offset becomes 178. The list must be in the order of the blocks in the file,
// since the next flight's offset is taken as the start of what moves.
bool TLibro_de_Vuelos::Cambia_Tamanyo_Datos(int i, int n, DString& error) {
  TFicheroFBK& fbk = FBK;
  VectorP<TCabeceraVol>& vuelos = Vuelos;
  if (!fbk.Abierto() || !vuelos.Existe(i)) return false;
  TCabeceraVol& v = vuelos.Elem(i);
  const int c = v.Longitud_Datos;
  if (n == c) return true;
  // Nothing follows the last block except the index, so only that has to give way.
  if (i == vuelos.Num_Elems() - 1) {
    if (!fbk.Aparta_Indice(vuelos, int64_t(v.Offset_Datos) + n, error)) return false;
    v.Longitud_Datos = n;
    return true;
  }
  const int64_t d = vuelos.Elem(i + 1).Offset_Datos;
  const int64_t e = TFicheroFBK::Fin_Datos(vuelos);
  const int64_t delta = int64_t(n) - c;
  // Offsets are stored in 32 bits, so the new end is computed in 64 and checked before anything
  // moves.
  if (e + delta > INT32_MAX) {
    error.Formatea("Error writing the FlightBook %s: it would exceed 2 GB", fbk.Nombre().c_str());
    return false;
  }
  // Done before the move, because blocks moving up would otherwise run over the index.
  if (!fbk.Aparta_Indice(vuelos, e + delta, error)) return false;
  if (!fbk.Mueve(d, d + delta, e - d)) {
    error.Formatea("Error moving the flights of the FlightBook %s", fbk.Nombre().c_str());
    return false;
  }
  // Changed only after the bytes have moved, so a failed move leaves the offsets as they were.
  // delta is negative when the block shrinks.
  for (int j = i + 1; j < vuelos.Num_Elems(); ++j) vuelos.Elem(j).Offset_Datos += int32_t(delta);
  v.Longitud_Datos = n;
  return true;
}

// Checks the request and leaves the work to Graba_Vuelo, whose errors are also written to the log
// here.
bool TLibro_de_Vuelos::Actualiza_Vuelo(int i, TVolGPS& track, DString& error, bool graba_indice, bool renumera) {
  if (Solo_Lectura(error)) return false;
  if (!Vuelos.Existe(i)) {
    error.Formatea("No flight %d in the logbook", i);
    return false;
  }
  if (Graba_Vuelo(i, track, error, graba_indice, renumera)) return true;
  Traza((std::string("Logbook: ") + error.Texto()).c_str());
  return false;
}

// The whole track is first written to memory, so one that cannot be written out leaves the store
// untouched. The header in the list has by then already been derived from the new track.
bool TLibro_de_Vuelos::Graba_Vuelo(int i, TVolGPS& track, DString& error, bool graba_indice, bool renumera) {
  TCabeceraVol& v = Vuelo(i);
  Rederiva(v, track);
  v.Nombra_Track(track, Fichero.Texto());
  // A year before 1980 counts as no entry date; a real one survives each later save.
  if (v.Fecha_Entrada.Anyo < 1980) v.Fecha_Entrada = TTempsLocal::Ahora();
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 100000);
  bool escrito;
  if (Basedatos) {
    escrito = Guarda_IGC(track, f, error, true, nullptr);
  } else {
    // The block has to open with this marker: Abre and Lee_Track_Vuelo refuse one that does not
    // begin with INITRACK.
    const std::string marca = TFicheroFBK::Marca(v.Id_Vuelo);
    // The TRK text ends with its end marker, so that a block cut short is
    // told from a whole one.
    escrito = f.Graba_Bloque(marca.data(), int64_t(marca.size())) && track.Graba_TRK(f, nullptr) &&
              f.Graba_Bloque(kFin_TRK, int64_t(std::strlen(kFin_TRK)));
  }
  if (!escrito) {
    if (error.Es_Vacia()) error.Formatea("Error writing the track of flight %d", v.Id_Vuelo);
    return false;
  }
  const int32_t n = f.Tamano();
  const char* bytes = f.Datos();
  if (Basedatos) {
    // The row and the track are one change: a track that cannot be stored
    // takes its row back with it.
    std::lock_guard l(Basedatos->Cerrojo());
    Basedatos->Empieza_Cambio();
    bool ok = true;
    try {
      // The exception is turned into an error here so that control still reaches the commit or
      // rollback below, and the change is not left open.
      v.Graba_En_Base(*Basedatos);
    } catch (const std::exception& e) {
      error = Texto_Error_Vuelo(v.Id_Vuelo, e.what());
      ok = false;
    }
    ok = ok && Basedatos->Graba_Track(v.Id_Vuelo, bytes, n, track.Email.Texto(), error);
    if (ok) {
      ok = Basedatos->Confirma_Cambio(error);
    } else {
      Basedatos->Deshaz_Cambio();
    }
    if (!ok) {
      // The header again as the file holds it (a new flight has no row).
      if (Basedatos->Busca_Vuelo(v.Id_Vuelo)) {
        try {
          v.Lee_De_Base(*Basedatos);
        } catch (const std::exception&) {
          // Kept as derived; the error above is what the user is told.
        }
      }
      return false;
    }
  } else if (FBK.Abierto()) {
    // Room is made first. Resizing moves only the blocks after this one, so Offset_Datos is still
    // right for the write that follows.
    if (!Cambia_Tamanyo_Datos(i, n, error)) return false;
    if (!FBK.Graba(v.Offset_Datos, bytes, n)) {
      error.Formatea("Error writing flight %d to the FlightBook %s", v.Id_Vuelo, Fichero.Texto());
      return false;
    }
    v.Datos_Ilegibles = false;
    v.Muestras_Pendientes = false;
    v.Sin_Guardar = false;
  }
  // Comes before the index is written, so that the index carries the new numbers and totals. A
  // caller that passes false for both must renumber and save by itself, as Convierte_A_MDB does
  // with one final Graba_Indice.
  if (renumera) Renumera(i);
  if (graba_indice && FBK.Abierto()) return Graba_Indice(error);
  return true;
}

bool TLibro_de_Vuelos::Borra_Vuelo(int i, DString& error) {
  if (!Asegura_Abierto(error) || Solo_Lectura(error)) return false;
  if (!Vuelos.Existe(i)) {
    error.Formatea("No flight %d in the logbook", i);
    return false;
  }
  plat::Busy_Cursor_Guard espera;
  // Taken now because the header is gone by the time the change is announced.
  const int id = Vuelo(i).Id_Vuelo;
  // Shrinking the block to nothing closes the gap in the file and corrects the offsets of the
  // flights after it.
  if (FBK.Abierto() && !Cambia_Tamanyo_Datos(i, 0, error)) return false;
  // The row goes first: a flight the file keeps stays in the list.
  if (Basedatos && !Basedatos->Borra_Vuelo(id, &error)) {
    Traza((std::string("Logbook: ") + error.Texto()).c_str());
    return false;
  }
  Olvida_Arbol_Fechas();
  Vuelos.Borra_Elem(i);
  // After the deletion, position i holds the flight that followed, the first whose number and
  // total change.
  Renumera(i);
  if (!Graba_Indice(error)) return false;
  Avisa_Cambio(id);
  return true;
}

// Gives flights their running number and accumulated time: durations of 3600 and 1800 seconds give
// totals of 3600 and 5400. A database is redone whole whatever desde says; otherwise the count
// goes on in list order from there.
void TLibro_de_Vuelos::Renumera(int desde) {
  if (Basedatos) {
    // The database's flights in take-off order, whatever the list's order.
    std::vector<TCabeceraVol*> orden;
    for (TCabeceraVol* v : Vuelos)
      if (v) orden.push_back(v);
    std::stable_sort(orden.begin(), orden.end(),
                     [](TCabeceraVol* a, TCabeceraVol* b) { return a->Despegue.Segundos() < b->Despegue.Segundos(); });
    int n = 0;
    double total = 0;
    for (TCabeceraVol* v : orden) {
      v->Numero_Vuelo = ++n;
      total += v->Duracion.Segundos();
      // Times kept to the second in the database may differ a little.
      if (std::fabs(v->Tiempo_Acumulado.Segundos() - total) > 5) v->Tiempo_Acumulado = TDifTemps(total);
      if (v->Id_Vuelo >= Siguiente_Id) Siguiente_Id = v->Id_Vuelo + 1;
    }
    return;
  }
  int n = 0;
  double total = 0;
  // Continues from the flight before: if it has number 3 and 7200 seconds, the next one gets
  // number 4 and adds its duration to 7200.
  if (desde > 0 && Vuelos.Existe(desde - 1)) {
    n = Vuelo(desde - 1).Numero_Vuelo;
    total = Vuelo(desde - 1).Tiempo_Acumulado.Segundos();
  }
  for (int i = std::max(desde, 0); i < Num_Vuelos(); ++i) {
    TCabeceraVol& v = Vuelo(i);
    v.Numero_Vuelo = ++n;
    total += v.Duracion.Segundos();
    v.Tiempo_Acumulado = TDifTemps(total);
  }
}

// For a database this means writing every header to its row. With no store open there is nothing
// to write, and it succeeds.
bool TLibro_de_Vuelos::Graba_Indice(DString& error) {
  if (Basedatos) {
    try {
      std::lock_guard l(Basedatos->Cerrojo());
      for (TCabeceraVol* v : Vuelos)
        if (v) v->Graba_En_Base(*Basedatos);
    } catch (const std::exception& e) {
      error = Formatea_Idioma(Texto_Vuelos(339, "Error writing the logbook %s: %s").Texto(), Fichero.Texto(),
                              e.what());
      return false;
    }
    return true;
  }
  if (FBK.Abierto()) return FBK.Graba_Indice(Vuelos, error);
  return true;
}

bool TLibro_de_Vuelos::Recalcula_Vuelos(bool todos, DString& error) {
  if (Solo_Lectura(error)) return false;
  const int n = Num_Vuelos();
  for (int i = 0; i < n; ++i) {
    TCabeceraVol& v = Vuelo(i);
    if (!todos && !v.Necesita_Revision) continue;
    DString progreso;
    progreso.Formatea("%d/%d", i, n);
    TVolGPS t(nullptr);
    DString e;
    // A flight that fails here is skipped without an error and keeps its mark, so the next call
    // tries it again.
    if (!Lee_Track_Vuelo(i, t, e, progreso.Texto()) || t.Num_Puntos() == 0) continue;
    Rederiva(v, t);
    v.Necesita_Revision = false;
  }
  if (Basedatos) Basedatos->Marca_Envio_Al_Cerrar();
  return Graba_Indice(error);
}

// The day, month and year of take-off must match and the identifier must be equal letter for
// letter. A null movil looks for flights with an empty one.
int TLibro_de_Vuelos::Busca_Vuelo_Movil(const char* movil, const TTemps& dia) const {
  for (int i = 0; i < Num_Vuelos(); ++i) {
    if (!Vuelos.Existe(i)) continue;
    const TCabeceraVol& v = Vuelos.Elem_Const(i);
    if (v.Despegue.Dia == dia.Dia && v.Despegue.Mes == dia.Mes && v.Despegue.Anyo == dia.Anyo &&
        std::strcmp(v.Id_Movil.Texto(), movil ? movil : "") == 0)
      return i;
  }
  return -1;
}

// Opens the day's flight of a mobile, first creating one from an empty track if there is none. It
// goes straight to Anyade_Vuelo, so neither the overlap test nor the change notice of Guarda_Track
// takes place.
bool TLibro_de_Vuelos::Abre_Track_Movil(const char* movil, const TTemps& dia, TVolGPS& track, DString& error) {
  if (!Asegura_Abierto(error)) return false;
  int i = Busca_Vuelo_Movil(movil, dia);
  if (i < 0) {
    TVolGPS nuevo(nullptr);
    nuevo.Es_Track_Movil = track.Es_Track_Movil;
    nuevo.Movil = track.Movil;
    int id = 0;
    if (!Anyade_Vuelo(nuevo, error, id, movil, &dia)) return false;
    // Searched again because Anyade_Vuelo hands back an id, whereas Lee_Track_Vuelo needs a
    // position.
    i = Busca_Vuelo_Movil(movil, dia);
    if (i < 0) {
      DString fecha;
      dia.Texto_Fecha(fecha);
      error.Asigna_Texto("Oppening Fleet Track: Track not found in the logbook idmobile=");
      error.Anade_Texto(movil ? movil : "");
      error.Anade_Texto(" date=");
      error.Anade_Texto(fecha.Texto());
      return false;
    }
  }
  return Lee_Track_Vuelo(i, track, error, nullptr);
}

bool TLibro_de_Vuelos::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  return soltando && elem && elem->Tipo == TIPO_ELEM_VUELO;
}

// On success the logbook takes the track over and deletes it, so the caller must not use it after
// a 1. After a 0 it still belongs to the caller.
int TLibro_de_Vuelos::Anyade_Elemento(TElementoGPS* elem, int) {
  auto* track = elem && elem->Tipo == TIPO_ELEM_VUELO ? dynamic_cast<TVolGPS*>(elem) : nullptr;
  if (!track) return 0;
  DString error;
  int id = 0;
  if (!Guarda_Track(*track, error, id, true, true)) {
    if (!error.Es_Vacia()) plat::Message_Box(error.Texto());
    return 0;
  }
  delete track;
  return 1;
}

// Copies an open flight book into a new database beside it: first all headers, then the tracks one
// by one. The object itself switches to the database on the way, and a failure after that point
// does not switch it back.
bool TLibro_de_Vuelos::Convierte_A_MDB(DString& error, TMonitorProc* monitor) {
  if (!Abierto_) {
    error.Asigna_Texto("The logbook is not open");
    return false;
  }
  plat::Busy_Cursor_Guard espera;
  if (!Asegura_Abierto(error)) return false;
  if (!FBK.Abierto()) {
    error.Asigna_Texto("Only a flight book (FBK) can be converted into a logbook database");
    return false;
  }
  // Fichero changes to the new name below, while the old one is still needed to rename the flight
  // book at the end.
  const TStringNomFitx guardado(Fichero);
  TStringNomFitx nuevo(Fichero);
  nuevo.Cambia_Extension("MDB");
  if (Existe_Fichero(nuevo.Texto())) {
    error.Asigna_Texto("Error, the MDB file already exists");
    return false;
  }
  if (!Crea_Logbook_Vacio(nuevo.Texto())) {
    error.Asigna_Texto("Error copying tempate file");
    return false;
  }
  auto db = std::make_unique<TBasedatosLogbook>();
  if (!db->Abre(nuevo.Texto(), error)) {
    std::remove(nuevo.Texto());
    return false;
  }
  // From here both stores are open, and saving goes to the database because Graba_Vuelo and
  // Graba_Indice test it first.
  Basedatos = std::move(db);
  Fichero.Asigna(nuevo.Texto());
  // One transaction for the whole conversion, committed however it ends: a
  // conversion that stops keeps the headers and the tracks converted so far.
  struct TLote {
    TBasedatosLogbook* base;
    bool abierto = true;
    ~TLote() {
      DString e;
      if (abierto) base->Termina_Lote(e);
    }
  } lote{Basedatos.get()};
  lote.base->Empieza_Lote();
  // Gives each flight its row before the tracks are stored.
  if (!Graba_Indice(error)) return false;
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = Num_Vuelos();
  }
  for (int i = 0; i < Num_Vuelos(); ++i) {
    // A flight without track keeps the row its header made: storing its
    // empty track would wipe the figures typed for it.
    if (Vuelo(i).Longitud_Datos > 0) {
      TVolGPS t(nullptr);
      // With Basedatos empty, Lee_Track_Vuelo falls through to the block in the flight book. Only
      // the ownership moves, so the pointer held by lote stays valid, and it is put back before
      // the result is tested.
      std::unique_ptr<TBasedatosLogbook> apartada = std::move(Basedatos);
      const bool leido = Lee_Track_Vuelo(i, t, error, nullptr);
      Basedatos = std::move(apartada);
      if (!leido) return false;
      int id = 0;
      // The track was just named after the new file, so Guarda_Track finds the flight by its id
      // and updates it instead of adding a second one.
      if (!Guarda_Track(t, error, id, false, false)) return false;
    }
    if (monitor) {
      monitor->Posicion = i + 1;
      if (monitor->Cancelado()) {
        error.Asigna_Texto("Canceled!");
        return false;
      }
    }
  }
  FBK.Cierra();
  if (!Graba_Indice(error)) return false;
  // The flight book becomes the backup only once the database holds it all.
  lote.abierto = false;
  if (!lote.base->Termina_Lote(error)) return false;
  Nombre_Mostrar = nuevo.Nombre();
  const std::string bak = std::string(guardado.Texto()) + ".BAK";
  // A failed rename is only logged, since the database is complete by then.
  if (std::rename(guardado.Texto(), bak.c_str()) != 0)
    Traza((std::string("Logbook: the flight book could not be renamed to ") + bak).c_str());
  return true;
}

// ---------------------------------------------------------------- the map

TVolGPS* TLibro_de_Vuelos::Track_Fichero(const char* nombre) {
  // Finds only tracks already loaded in a header. The pointer still belongs to that header.
  for (TCabeceraVol* v : Vuelos)
    if (v && v->Track && v->Track->Fichero.Igual(nombre)) return v->Track.get();
  return nullptr;
}

void TLibro_de_Vuelos::Pinta_Vuelos(IDC_Senderix& dc) {
  if (!Mostrar_Todos || Convirtiendo) return;
  for (int i = 0; i < Num_Vuelos(); ++i) {
    if (!Vuelos.Existe(i)) continue;
    // The result is ignored because the header is drawn either way. The first drawing may take
    // long, as it reads the track of each flight whose samples are pending.
    Asegura_Muestras(i);
    Vuelo(i).Pinta(dc, Vuelo(i).Id_Vuelo == Vuelo_Seleccionado);
  }
}

bool TLibro_de_Vuelos::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {1203, 1204, 151, 10, 1207, 10, 1202, 1208, 1205, 1206}) comandas.Anyade_Comanda(id);
  return true;
}

// Flights with a loaded track are passed over. The first header near enough in list order is
// returned, not the closest.
TCabeceraVol* TLibro_de_Vuelos::Vuelo_En_Punto(IDC_Senderix& dc, const TPointIG& p) {
  if (!Mostrar_Todos || Convirtiendo) return nullptr;
  for (TCabeceraVol* v : Vuelos)
    if (v && !v->Track && v->Cerca_De_Punto(dc, 5, p)) return v;
  return nullptr;
}

bool TLibro_de_Vuelos::Anyade_Limites(TRectCoord& rect) {
  if (!Mostrar_Todos || Convirtiendo) return false;
  bool hay = false;
  for (int i = 0; i < Num_Vuelos(); ++i) {
    if (!Vuelos.Existe(i)) continue;
    TCabeceraVol* v = &Vuelo(i);
    // A loaded track gives its own limits; otherwise the samples do, read now if still pending.
    // One sample is enough here, although Asegura_Muestras asks for two.
    if (v->Track) {
      if (v->Track->Anyade_Limites(rect)) hay = true;
    } else if (Asegura_Muestras(i) || v->Num_Muestras > 0) {  // a flight entered by hand has no line
      v->Anyade_Limites(rect);
      hay = true;
    }
  }
  return hay;
}

// Compares addresses only and never reads through elem. Covers the logbook, its headers, their
// loaded tracks, and the years and months of the date tree.
bool TLibro_de_Vuelos::Contiene_Elemento(const TElementoGPS* elem) {
  if (elem == this) return true;
  for (const TCabeceraVol* v : Vuelos)
    if (v && (v == elem || (v->Track && v->Track.get() == elem))) return true;
  for (const TAnysLibroVol* a : Anys) {
    if (!a) continue;
    if (a == elem) return true;
    for (const TMesesLibroVol* m : a->Meses)
      if (m == elem) return true;
  }
  return false;
}

// The children are the years of the date tree, built just before, not the flights. During a
// conversion the list stays as it was passed in.
void TLibro_de_Vuelos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (Convirtiendo) return;
  Crea_Arbol_Fechas();
  for (TAnysLibroVol* a : Anys)
    if (a) lista.Inserta(a);
}

TLibro_de_Vuelos& Libro_Vuelos() {
  // Built on first use: no other file's static object is needed before it.
  static TLibro_de_Vuelos libro;
  return libro;
}
