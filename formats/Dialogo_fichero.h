#pragma once
// The one wrapper through which the program asks for a file to open or a name
// to save: a dialog type (tracks, waypoints, maps, DEMs ...) gives the list of
// format entries with their filter text, the plug-ins add theirs, the folder
// comes from the last choice of the same type in this run, the configuration
// or the start folder; afterwards the name is completed with the chosen
// entry's extension, the entry's format id is returned and the file goes to
// the recent-file lists. The dialog itself is the platform's (plat::File_Dialog).
//
// Also here: which kind of element a file opens as, by its extension, and the
// small questions about element types that the viewer asks.
//
// Main thread only: the folder table has no lock.
#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Vectorq.h"

// One entry of a dialog's type list: its extensions without the dot, the
// first being the entry's own, and its format id (20000 a plug-in format, -1
// the all-formats entry).
class TDatosSubtipo {
 public:
  Vector<DString> Extensiones{5, 5};
  int32_t Id_Formato = -1;
};

inline constexpr int32_t kId_Formato_PlugIn = 20000;

// The entries of one dialog, in the order of its filter entries: entry i
// belongs to filter entry i+1.
class TVecDatosSubtipo : public VectorP<TDatosSubtipo> {
 public:
  TVecDatosSubtipo() : VectorP<TDatosSubtipo>(10, 10, true) {}

  // Appends the entry of one format id with its filter text; an id that the
  // format table does not hold adds nothing (false).
  bool Anyade_Formato(int id, DString& filtro);
  // Puts the all-formats entry in front: "name (*.a,*.b)|*.A;*.B|" and the
  // previous filter text; its entry has one empty extension and id -1.
  void Anyade_Todos(const char* nombre, DString& filtro);
  // Appends an entry with one extension and an id, without filter text.
  void Anyade_Extension(const char* extension, int id);
  // Appends a plug-in entry: "description (*.ext)|*.ext", id 20000.
  void Anyade_PlugIn(const char* descripcion, const char* extension, DString& filtro);
  // The first entry with that format id, -1 when none.
  int Busca_Tipo(int id) const;
  // The first entry that lists the file's extension (letter case ignored);
  // -1 when none or when the name has no extension.
  int Busca_Extension(const char* fichero) const;
};

// The plug-in side, installed by the program at start-up (the plug-in list
// lives above this library): the adder of one kind's entries (1 raster maps,
// 2 maps, 3 DEMs, 6 vector maps, 8 tracks, 9 waypoints; solo_escritura: only
// the raster types a plug-in can write) and whether a plug-in declares a
// file's extension in a kind. Without them no plug-in entry appears.
using TFuncFiltroPlugIn = void (*)(int tipo, TVecDatosSubtipo& subtipos, DString& filtro,
                                   bool solo_escritura);
using TFuncEsTipoPlugIn = bool (*)(const char* fichero, int tipo);
void Pon_PlugIns_Dialogo(TFuncFiltroPlugIn filtro, TFuncEsTipoPlugIn es_tipo);

// Modes of Dialogo_Fichero.
enum : int {
  DIALOGO_ABRIR = 0,
  DIALOGO_ABRIR_VARIOS = 1,
  DIALOGO_GUARDAR = 3,            // asks before overwriting
  DIALOGO_GUARDAR_EXISTENTE = 4,  // the chosen file must exist; no question
};

// Fills the filter text, the default extension, the initial folder and the
// entries of a dialog type; filtro_indice (1-based) is set for type 42 only.
// False for a type that is not in the table.
bool Filtro_Dialogo(int tipo, DString& filtro, DString& extension_defecto, DString& carpeta,
                    bool guardar, const char* nombre_actual, TVecDatosSubtipo& subtipos,
                    int* filtro_indice = nullptr);

// The extended open dialog: the platform's request and answer, plus the
// recent-folder list of the data kind, the preview painter and the option
// flag (each may be none). The program installs it at start-up; without it
// the plain dialog answers.
class TConfigRecent;
class TFileThumbPaint;
using TFuncDialogoExtendido =
    std::function<bool(const plat::File_Dialog_Request& peticion, plat::File_Dialog_Result& resultado,
                       TConfigRecent* recientes, TFileThumbPaint* pintor, bool* opcion)>;
void Pon_Dialogo_Extendido(TFuncDialogoExtendido dialogo);
// The recent list the extended dialog shows for a dialog type ([Files]
// Recent_Tracks, Recent_Maps, Recent_Wpts, Recent_Rtes, Recent_Dems), or none.
TConfigRecent* Recientes_Dialogo(int tipo);
// The open dialogs of types 0, 2, 32, 4, 5 and 14, and any open dialog given
// a painter while [Windows] Preview_Open is set, are the extended one.
bool Usa_Dialogo_Extendido(int tipo, int modo, const TFileThumbPaint* pintor);

// Runs the dialog of a type. nombre: the current name on entry (may be
// empty), the chosen file on return. nombres: in mode 1, every chosen file.
// carpeta: an initial folder that overrides the configured one. id_formato:
// on entry the format to pre-select, on return that of the chosen entry
// (unchanged when the entry has none). zoom: the extended dialog's option
// box ("fit the view") shows it and writes it back; left as it is by the
// plain dialog. pintor: draws the previews of the extended dialog (none:
// no preview). True when the user confirmed.
bool Dialogo_Fichero(int tipo, TStringNomFitx& nombre, int modo, const char* titulo = nullptr,
                     Vector<TStringNomFitx>* nombres = nullptr, const char* carpeta = nullptr,
                     int* id_formato = nullptr, bool* zoom = nullptr, TFileThumbPaint* pintor = nullptr);

// The folder table (the last folder chosen per dialog type in this run) and
// the start folder (the process's folder when the viewer was created).
void Pon_Directorio_Dialogo(int tipo, const char* carpeta);
DString Directorio_Dialogo(int tipo);
void Pon_Directorio_Inicial(const char* carpeta);
DString Directorio_Inicial();
// Empties the folder table (tests).
void Vacia_Directorios_Dialogo();

// Records a chosen file in the general recent list and in the list of its kind.
void Guarda_Directorio_Reciente(const char* fichero);

// The element type a file of this extension opens as, or -1.
int Tipo_Elemento_Extension(const char* fichero);

// Element-type questions of the viewer.
bool Es_Tipo_Cartografia(int tipo);
bool Es_Tipo_Track(int tipo);
// Called by the viewer with 8 and 9; does nothing.
class TVolGPS;
void Gancho_Track(TVolGPS* track, int numero, void* dato);
