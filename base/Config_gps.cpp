/*
 * Binds the members of TConfig to the keys of an ini file through one constexpr table, then turns
 * the folder settings into real folders under the program folder. The constructor walks the table,
 * and Enlazador picks the right binding from the kind of value held in each row; a few settings
 * are then overwritten whatever the file held. Crea builds the object and publishes it in the
 * global config. Resuelve_Carpetas is a separate step for later, since it works on values already
 * bound: it first moves paths left from an earlier program folder, then resolves or creates
 * folders, and last fills what depends on them, the icons and the list of map folders.
 */
#include "Config_gps.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Version_programa.h"

// Null until Crea has finished building the object. The pointer is assigned after the constructor
// returns, so code that runs during construction must use the TConfig it is given and not this
// global.
TConfig* config = nullptr;

// A null name is swapped for a literal because no string may be built from a null pointer. The
// batch starts here, in a base class, so it is already open when the body of the TConfig
// constructor begins to bind keys.
TLoteConfig::TLoteConfig(const char* fichero)
    : lote_(std::make_unique<plat::Ini_Batch>(fichero ? fichero : "")) {}

// Defaulted in this file because deleting the batch through its unique_ptr needs the complete
// Ini_Batch type, which is known here. It also ends the batch when the TConfig constructor throws
// before reaching Termina_Lote, as the bases already built are destroyed then.
TLoteConfig::~TLoteConfig() = default;

// Destroying the batch object is what ends the batch. A second call finds the pointer null and
// does nothing, and so does the destructor afterwards.
void TLoteConfig::Termina_Lote() { lote_.reset(); }

namespace {

// The kinds of value a key holds, each naming the member it fills and the value
// a first run writes. Colours are integers 0xRRGGBB.
struct Entero {
  // A pointer to member says which field to fill without needing an object. That lets the table be
  // constexpr and lets the same row serve the TConfig being built as well as Rebasa_Carpetas later
  // on.
  TintConfig TConfig::*miembro;
  // Plain numbers, option codes and colours share this type. As a colour, 0xFF0000 is pure red and
  // 0x0000FF pure blue; a value copied from a Windows COLORREF has red and blue the other way
  // round and must be swapped first.
  int defecto;
};
// Kept apart from Entero so that the variant records which kind a row is. A whole default still
// has to be written in a Real row, as in 30.0 for ECW_Compresion, and it goes to a TfloatConfig
// member.
struct Real {
  TfloatConfig TConfig::*miembro;
  double defecto;
};
// The default is a bool of its own and not a 0 or 1 in an Entero, so the row matches a TboolConfig
// member; the compiler rejects a row whose kind and member do not agree.
struct Logico {
  TboolConfig TConfig::*miembro;
  bool defecto;
};
// Besides being bound like the others, this kind is looked up by type in Rebasa_Carpetas, which
// treats the Texto rows of the section Directorios as paths that may have to move with the
// program.
struct Texto {
  TstringConfig TConfig::*miembro;
  // Points at a string literal, which lives as long as the program, so the table owns no memory
  // and can stay constexpr.
  const char* defecto;
};
// No default is carried in the row: Enlazador passes only the section, the key and the config, and
// the font member supplies its own first value.
struct Fuente {  // Arial, height 13
  TFontConfig TConfig::*miembro;
};
// The date is kept as three plain integers and becomes a TTemps only when the row is bound, so the
// row itself stays a simple constant. The row for Last_Search_New_Version, for example, holds
// 2000, 1, 1 and is bound with TTemps_Fecha(2000, 1, 1).
struct Instante {  // midnight of a day
  TTempsConfig TConfig::*miembro;
  // Year, month and day in that order, with the month counted from 1: the row 1971, 11, 23 means
  // the 23rd of November.
  int anyo, mes, dia;
};
// Bound as a TDifTemps made from the seconds, so the member deals in time spans while the table
// stays with a plain number.
struct Duracion {
  TDifTempsConfig TConfig::*miembro;
  // One day is written as 86400.0, that is 24 * 3600, as in the row for Scan_forMaps_Interval; 0.0
  // in Animacion_Retardada is a span of no length.
  double segundos;
};
// Like Fuente, it has no default to pass on; the list is bound with its section and key alone.
struct Reciente {  // ten names, none at first
  TConfigRecent TConfig::*miembro;
};
// A setting of several keys, which it names itself.
template <class G>
struct Grupo {
  // The member is bound with nothing but the config, so the section and key of such a row do not
  // reach it. Rows of this kind have nullptr as key, and their section only shows where in the
  // file order the group takes its turn.
  G TConfig::*miembro;
};

// Based on bool but given names, so that a row ends in Solo_Memoria, which can be read in the
// table, instead of a bare false.
enum Lugar : bool { En_Fichero = true, Solo_Memoria = false };

// One row of the table. The rows are filled as aggregates, so the order of the fields here is the
// order of the values in each row; a new field belongs at the end with a default, or the existing
// rows no longer fit.
struct Clave {
  // Serves twice: as the section to bind in, and in Rebasa_Carpetas as the mark of a folder
  // setting when it equals Directorios. A path kept under another section is not moved there
  // unless it is added by name.
  const char* seccion;
  // Null in the Grupo rows, so code that walks the table must not compare or print it without
  // looking at the kind first.
  const char* clave;
  // The type held here selects the overload of Enlazador at run time. A new kind has to be added
  // to this list and given its own operator() there; without the overload std::visit does not
  // compile, so the omission cannot go unnoticed.
  std::variant<Entero, Real, Logico, Texto, Fuente, Instante, Duracion, Reciente,
               Grupo<TConfigRecentFiles>, Grupo<TConfigDirMapas>, Grupo<TConfigPuertos>>
      valor;
  // Left out of most rows, which then go to the file. It is consulted only by Enlazador::Enlaza,
  // so it has effect for Entero, Real, Logico and Texto; the other kinds are bound without looking
  // at it, and no row of those kinds asks for Solo_Memoria.
  Lugar lugar = En_Fichero;  // memory only: never read nor written
};

// gps.ini section by section, in the order a first run writes it: the keys are
// bound, and the absent ones written, in this order.
constexpr Clave Claves[] = {
    {"General", "Path_EXE", Texto{&TConfig::Path_EXE, ""}},
    {"General", "num_idioma", Entero{&TConfig::num_idioma, 1}},
    {"General", "Search_New_Version_", Logico{&TConfig::Search_New_Version_, false}},
    {"General", "Last_Search_New_Version", Instante{&TConfig::Last_Search_New_Version, 2000, 1, 1}},
    {"General", "Preview_in_FileOpen", Logico{&TConfig::Preview_in_FileOpen, true}},
    {"General", "Use_Context_Menus", Logico{&TConfig::Use_Context_Menus, true}},
    {"General", "Scan_Trks_Wpts_Rtes", Logico{&TConfig::Scan_Trks_Wpts_Rtes, true}},
    {"General", "Modo_Proto", Entero{&TConfig::Modo_Proto, 0}},

    {"Files", "Recent_Datums", Reciente{&TConfig::Recent_Datums}},
    {"Files", "Recent_Symbols", Reciente{&TConfig::Recent_Symbols}},
    {"Files", "Recent_Url_Maps", Reciente{&TConfig::Recent_Url_Maps}},
    {"Files", "Recent_Maps", Reciente{&TConfig::Recent_Maps}},
    {"Files", "Recent_Tracks", Reciente{&TConfig::Recent_Tracks}},
    {"Files", "Recent_Wpts", Reciente{&TConfig::Recent_Wpts}},
    {"Files", "Recent_Rtes", Reciente{&TConfig::Recent_Rtes}},
    {"Files", "Recent_Dems", Reciente{&TConfig::Recent_Dems}},
    {"Files", "Favorites_Files", Reciente{&TConfig::Favorites_Files}},
    {"Files", "Importing_Default_Type", Entero{&TConfig::Importing_Default_Type, -1}},
    {"Files", "Unifying_Default_Raster_Type", Entero{&TConfig::Unifying_Default_Raster_Type, -1}},
    {"Files", nullptr, Grupo<TConfigRecentFiles>{&TConfig::Recent_Files}},

    {"Balizas", "Fuente", Fuente{&TConfig::Fuente_Balizas}},
    {"Balizas", "Color", Entero{&TConfig::Color_Balizas, 0x0000FF}},
    {"Balizas", "Color_Fondo", Entero{&TConfig::Color_Fondo, 0xFFFFFF}},
    {"Balizas", "Texto_Transp", Logico{&TConfig::Texto_Transp, true}},
    {"Balizas", "Simbolo", Texto{&TConfig::Simbolo, "Waypoint"}},
    {"Balizas", "TextPos", Entero{&TConfig::TextPos, 0}},
    {"Balizas", "PresentationMode", Entero{&TConfig::PresentationMode, -1}},
    {"Balizas", "Mode_Sending_Names", Entero{&TConfig::Mode_Sending_Names, 0}},
    {"Balizas", "Multiples_WaypointFiles", Logico{&TConfig::Multiples_WaypointFiles, false}},
    {"Balizas", "Circle_Color", Entero{&TConfig::Circle_Color, 0xFF0000}},
    {"Balizas", "Circle_Thinkness", Entero{&TConfig::Circle_Thinkness, 1}},
    {"Balizas", "Draw_Circle", Logico{&TConfig::Draw_Circle, true}},
    {"Balizas", "Default_Wpt_Name", Texto{&TConfig::Default_Wpt_Name, "wpt"}},

    {"Graficas", "Fuente", Fuente{&TConfig::Fuente_Graficas}},
    {"Graficas", "Estilo", Entero{&TConfig::Estilo, 0}},
    {"Graficas", "Autosize", Logico{&TConfig::Autosize, true}},
    {"Graficas", "ParamX_Graficas", Entero{&TConfig::ParamX_Graficas, -1}},
    {"Graficas", "Background", Entero{&TConfig::Background, 0xFFFFFF}},
    {"Graficas", "Background2", Entero{&TConfig::Background2, 0xC0C0C0}},
    {"Graficas", "IgnorarDia", Entero{&TConfig::IgnorarDia, 0}},
    {"Graficas", "CamposExtra", Logico{&TConfig::CamposExtra, false}},
    {"Graficas", "Leyenda", Logico{&TConfig::Leyenda, false}},
    {"Graficas", "Gradient", Logico{&TConfig::Gradient, true}},
    {"Graficas", "ActivaBackImage", Logico{&TConfig::ActivaBackImage, false}},
    {"Graficas", "BackImage", Texto{&TConfig::BackImage, ""}},

    {"Campos", "Colorear", Entero{&TConfig::Colorear, -1}},
    {"Campos", "BarraStatus", Texto{&TConfig::BarraStatus, "0,1,2,6,23,3,"}},
    {"Campos", "Lista_Puntos", Texto{&TConfig::Lista_Puntos, "15,1,2,24,6,3,"}},
    {"Campos", "_Roadbook", Texto{&TConfig::_Roadbook, "15,1,2,24,6,3,"}},
    {"Campos", "GraficaLeyenda", Texto{&TConfig::GraficaLeyenda, "112,124,119,121"}},
    {"Campos", "LibroVuelo", Texto{&TConfig::LibroVuelo, ""}},
    {"Campos", "ColorearOld", Entero{&TConfig::ColorearOld, 6}},
    {"Campos", "Campo_Calendar_Libro", Entero{&TConfig::Campo_Calendar_Libro, 112}},
    {"Campos", "ModoAutomatico", Entero{&TConfig::ModoAutomatico, 0}},
    {"Campos", "Graficas", Texto{&TConfig::Graficas, "6,"}},
    {"Campos", "Campos_Hint_Track", Texto{&TConfig::Campos_Hint_Track, "34,35,6,15,"}},
    {"Campos", "Campos_Lista_Tracks", Texto{&TConfig::Campos_Lista_Tracks, "149,133,101,102,108,109,110,"}},
    {"Campos", "Campos_Lista_Tramos", Texto{&TConfig::Campos_Lista_Tramos, ""}},
    {"Campos", "Campos_Lista_Waypoints", Texto{&TConfig::Campos_Lista_Waypoints, ""}},

    {"Mapa", "Pintar_RecuadrosMapas", Logico{&TConfig::Pintar_RecuadrosMapas, true}},
    {"Mapa", "Num_Max_Mapas", Entero{&TConfig::Num_Max_Mapas, 2}},
    {"Mapa", "Escala_Rejilla_UTM", Real{&TConfig::Escala_Rejilla_UTM, 0.0}},
    {"Mapa", "Escala_Rejilla_Grados", Real{&TConfig::Escala_Rejilla_Grados, 0.0}},
    {"Mapa", "Pinta_Labels_Rejilla_Grad", Logico{&TConfig::Pinta_Labels_Rejilla_Grad, false}},
    {"Mapa", "Pinta_Labels_Rejilla_Proy", Logico{&TConfig::Pinta_Labels_Rejilla_Proy, false}},
    {"Mapa", "Pinta_Rejilla_UTM", Logico{&TConfig::Pinta_Rejilla_UTM, false}},
    {"Mapa", "Pinta_Rejilla_Grados", Logico{&TConfig::Pinta_Rejilla_Grados, false}},
    {"Mapa", "Grid_with_Primary_Map_Datum", Logico{&TConfig::Grid_with_Primary_Map_Datum, false}},
    {"Mapa", "Intersection_Tolerance_Dist", Real{&TConfig::Intersection_Tolerance_Dist, 0.5}},
    {"Mapa", "Pintar_Calibracion", Logico{&TConfig::Pintar_Calibracion, false}},
    {"Mapa", "PintarBrujula", Entero{&TConfig::PintarBrujula, 0}},
    {"Mapa", "Pintar_mapas_halftone", Logico{&TConfig::Pintar_mapas_halftone, false}},
    {"Mapa", "Paint_with_Bands_9x", Entero{&TConfig::Paint_with_Bands_9x, 2}},
    {"Mapa", "Draw_Net_Info", Logico{&TConfig::Draw_Net_Info, false}},
    {"Mapa", "ECW_Compresion", Real{&TConfig::ECW_Compresion, 30.0}},
    {"Mapa", "DGN_Seed_File", Texto{&TConfig::DGN_Seed_File, "seed2d.dgn"}},
    {"Mapa", "Paint_Info_Debug", Logico{&TConfig::Paint_Info_Debug, false}},
    {"Mapa", "Brightness_Night_Map", Real{&TConfig::Brightness_Night_Map, -50.0}},
    {"Mapa", "Dems_as_Maps", Logico{&TConfig::Dems_as_Maps, true}},
    {"Mapa", "Pintar_en_BitmapBase", Logico{&TConfig::Pintar_en_BitmapBase, true}},
    {"Mapa", "use_gapi_draw", Logico{&TConfig::use_gapi_draw, true}},
    {"Mapa", "Index_Map", Texto{&TConfig::Index_Map, ""}},
    {"Mapa", "Num_Total_Maps", Entero{&TConfig::Num_Total_Maps, 1}},
    {"Mapa", "Maximum_MegaRAM_for_Maps", Entero{&TConfig::Maximum_MegaRAM_for_Maps, 0}},
    {"Mapa", "Maximum_MegaRAM_Cache_Maps", Entero{&TConfig::Maximum_MegaRAM_Cache_Maps, 80}},
    {"Mapa", "Num_Map_Download", Entero{&TConfig::Num_Map_Download, 1}},
    {"Mapa", "Resolucion_Pant_mmPIX", Real{&TConfig::Resolucion_Pant_mmPIX, 0.48}},
    {"Mapa", "Scan_forMaps_Interval", Duracion{&TConfig::Scan_forMaps_Interval, 86400.0}},
    {"Mapa", "LastTime_Scan_forMaps", Instante{&TConfig::LastTime_Scan_forMaps, 2000, 1, 1}},
    {"Mapa", "Scan_forMaps_NextTime", Logico{&TConfig::Scan_forMaps_NextTime, false}},

    {"Colores", "Rutas", Entero{&TConfig::Rutas_Colores, 0xFF0000}},
    {"Colores", "Color_Marco_Mapas", Entero{&TConfig::Color_Marco_Mapas, 0x505050}},
    {"Colores", "Color_Fondo_Mapa", Entero{&TConfig::Color_Fondo_Mapa, 0xFFFFFF}},
    {"Colores", "Sector_FAI_Grande", Entero{&TConfig::Sector_FAI_Grande, 0x00FF00}},
    {"Colores", "Sector_FAI_Oficial", Entero{&TConfig::Sector_FAI_Oficial, 0xFF0000}},
    {"Colores", "Color_Malla_UTM", Entero{&TConfig::Color_Malla_UTM, 0x808080}},
    {"Colores", "Color_Malla_Grados", Entero{&TConfig::Color_Malla_Grados, 0x969696}},
    {"Colores", "Color_Malla_Minutos", Entero{&TConfig::Color_Malla_Minutos, 0x467896}},
    {"Colores", "Color_Linea_Nivel", Entero{&TConfig::Color_Linea_Nivel, 0x004080}},
    {"Colores", "Color_Track_Suelo", Entero{&TConfig::Color_Track_Suelo, 0x777777}},
    {"Colores", "Basic_Colors", Texto{&TConfig::Basic_Colors, "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777"}},

    {"Windows", "Ver_Hints_Mapa", Logico{&TConfig::Ver_Hints_Mapa, true}},
    {"Windows", "Mostrar_Aviso_Comm", Logico{&TConfig::Mostrar_Aviso_Comm, true}},
    {"Windows", "Mostrar_Aviso_Cerrar", Logico{&TConfig::Mostrar_Aviso_Cerrar, true}},
    {"Windows", "Mostras_Aviso_Giros3D_2", Logico{&TConfig::Mostras_Aviso_Giros3D_2, true}},
    {"Windows", "Mostras_Aviso_Simulador_3D", Logico{&TConfig::Mostras_Aviso_Simulador_3D, true}},
    {"Windows", "Mostrar_Aviso_FullScreen", Logico{&TConfig::Mostrar_Aviso_FullScreen, true}},
    {"Windows", "Mostrar_Aviso_Importar_Mapas", Logico{&TConfig::Mostrar_Aviso_Importar_Mapas, true}},
    {"Windows", "Mostrar_Aviso_Rutas_Cntr", Logico{&TConfig::Mostrar_Aviso_Rutas_Cntr, true}},
    {"Windows", "Mostrar_Aviso_Tracks_Cntr", Logico{&TConfig::Mostrar_Aviso_Tracks_Cntr, true}},
    {"Windows", "Preguntar_Idiomas_Inicio", Logico{&TConfig::Preguntar_Idiomas_Inicio, true}},
    {"Windows", "Verify_Keys_Config", Logico{&TConfig::Verify_Keys_Config, true}},
    {"Windows", "Animated_Zooms", Logico{&TConfig::Animated_Zooms, true}},
    {"Windows", "Preview_Open", Logico{&TConfig::Preview_Open, true}},
    {"Windows", "Print_Using_Raster", Logico{&TConfig::Print_Using_Raster, false}},
    {"Windows", "Search_Objects", Entero{&TConfig::Search_Objects, 16777215}},
    {"Windows", "Form_Font", Fuente{&TConfig::Form_Font}},
    {"Windows", "Ejecutar_Maximizada", Logico{&TConfig::Ejecutar_Maximizada, false}},
    {"Windows", "Ejecutar_PantallaCompleta", Logico{&TConfig::Ejecutar_PantallaCompleta, false}},
    {"Windows", "Cargar_Ultimos_Objetos", Logico{&TConfig::Cargar_Ultimos_Objetos, false}},
    {"Windows", "Cargar_Mapa_Unico", Logico{&TConfig::Cargar_Mapa_Unico, false}},
    {"Windows", "Last_Open_Format", Entero{&TConfig::Last_Open_Format, 2}},
    {"Windows", "Vision_Nocturna", Logico{&TConfig::Vision_Nocturna, false}},
    {"Windows", "Vision_Nocturna_Auto", Logico{&TConfig::Vision_Nocturna_Auto, false}},

    {"Video", "Capturadora_Video", Entero{&TConfig::Capturadora_Video, 0}},
    {"Video", "Capturadora_Audio", Entero{&TConfig::Capturadora_Audio, 0}},
    {"Video", "Canal_capturadora_Audio", Entero{&TConfig::Canal_capturadora_Audio, -1}},
    {"Video", "Modo_compresion", Texto{&TConfig::Modo_compresion, "onthefly"}},
    {"Video", "Tipo_compresion", Texto{&TConfig::Tipo_compresion, "AudioVideo"}},
    {"Video", "Calidad_video", Real{&TConfig::Calidad_video, 1.0}},
    {"Video", "Codec_video", Entero{&TConfig::Codec_video, 0}},
    {"Video", "Codec_audio", Entero{&TConfig::Codec_audio, 0}},
    {"Video", "Frame_rate", Entero{&TConfig::Frame_rate, 15}},
    {"Video", "reproductor_defecto", Logico{&TConfig::reproductor_defecto, false}},

    {"Play", "Velocidad", Real{&TConfig::Velocidad, 10.0}},
    {"Play", "Animation_Time_Mode", Entero{&TConfig::Animation_Time_Mode, 0}},
    {"Play", "Girar_Icons_Animacion", Logico{&TConfig::Girar_Icons_Animacion, false}},
    {"Play", "Modo_Animacion", Entero{&TConfig::Modo_Animacion, 0}},
    {"Play", "Enviar_Pos_Animacion", Entero{&TConfig::Enviar_Pos_Animacion, 0}, Solo_Memoria},
    {"Play", "Enviar_Pos_AnimacionPDA", Entero{&TConfig::Enviar_Pos_AnimacionPDA, 0}, Solo_Memoria},
    {"Play", "Restart_when_Finish", Logico{&TConfig::Restart_when_Finish, false}},
    {"Play", "Draw_Pilot_Name", Logico{&TConfig::Draw_Pilot_Name, true}},

    {"Coordenadas", "Datum_Import", Entero{&TConfig::Datum_Import, 0}},
    {"Coordenadas", "Datum", Entero{&TConfig::Datum, 0}},
    {"Coordenadas", "Sistema", Entero{&TConfig::Sistema, 1}},
    {"Coordenadas", "Sistema_Guardar", Entero{&TConfig::Sistema_Guardar, 1}},
    {"Coordenadas", "Modo_Grados_Min_Seg", Entero{&TConfig::Modo_Grados_Min_Seg, 1}},
    {"Coordenadas", "Precision_Display", Entero{&TConfig::Precision_Display, 0}},
    {"Coordenadas", "Proyection_Blue_Nums", Entero{&TConfig::Proyection_Blue_Nums, 3}},
    {"Coordenadas", "Default_Projection", Texto{&TConfig::Default_Projection, "19,Automatic,0"}},

    {"Directorios", "Vuelos", Texto{&TConfig::Vuelos, "."}},
    {"Directorios", "Balizas", Texto{&TConfig::Balizas, "."}},
    {"Directorios", "Rutas", Texto{&TConfig::Rutas_Directorios, "."}},
    {"Directorios", "Perfiles", Texto{&TConfig::Perfiles, ""}},
    {"Directorios", "IconsPlay", Texto{&TConfig::IconsPlay, "."}},
    {"Directorios", "Relieves", Texto{&TConfig::Relieves, "."}},
    {"Directorios", "Temporal", Texto{&TConfig::Temporal, "."}},
    {"Directorios", "Vuelos_moving_map", Texto{&TConfig::Vuelos_moving_map, "."}},
    {"Directorios", "Fotos", Texto{&TConfig::Fotos, "."}},
    {"Directorios", "Backup_Tracks", Texto{&TConfig::Backup_Tracks, "."}},
    {"Directorios", "Marcas", Texto{&TConfig::Marcas_Directorios, "."}},
    {"Directorios", "Race", Texto{&TConfig::Race, ""}},
    {"Directorios", "Compes", Texto{&TConfig::Compes, "."}},
    {"Directorios", "Sky3D", Texto{&TConfig::Sky3D, "."}},
    {"Directorios", "Mapas_Import", Texto{&TConfig::Mapas_Import, "."}},
    {"Directorios", "Mapas", Texto{&TConfig::Mapas_Directorios, "."}},
    {"Directorios", "IconosWaypoints_3D_2", Texto{&TConfig::IconosWaypoints_3D_2, "."}},
    {"Directorios", "Zonas", Texto{&TConfig::Zonas, "."}},
    {"Directorios", "dir_maps_inst1", Texto{&TConfig::dir_maps_inst1, ""}},
    {"Directorios", "dir_maps_inst2", Texto{&TConfig::dir_maps_inst2, ""}},
    {"Directorios", "Path_TOP50_maps", Texto{&TConfig::Path_TOP50_maps, ""}},
    {"Directorios", "dir_icons__movingmap_2", Texto{&TConfig::dir_icons__movingmap_2, "."}},
    {"Directorios", "IconosBalizas_Tot_2", Texto{&TConfig::IconosBalizas_Tot_2, "."}},
    {"Directorios", "IconosBalizas_Combo_2", Texto{&TConfig::IconosBalizas_Combo_2, "."}},
    {"Directorios", "CouseTrackIcons", Texto{&TConfig::CouseTrackIcons, "."}},
    {"Directorios", "dir_downloads", Texto{&TConfig::dir_downloads, "."}},
    {"Directorios", "num_temp", Entero{&TConfig::num_temp, 1}},
    {"Directorios", "Dir_Mapas_Marcos", Texto{&TConfig::Dir_Mapas_Marcos, ""}},
    {"Directorios", "CacheWebMaps", Texto{&TConfig::CacheWebMaps, "."}},
    {"Directorios", "MaxCacheWebMaps", Entero{&TConfig::MaxCacheWebMaps, 100}},
    {"Directorios", "use_cache_webmaps", Logico{&TConfig::use_cache_webmaps, false}},
    {"Directorios", nullptr, Grupo<TConfigDirMapas>{&TConfig::Dir_Mapas}},

    {"TiempoReal", "Intervalo_Grabacion", Entero{&TConfig::Intervalo_Grabacion, 2}},
    {"TiempoReal", "Pixels_Linea_Proa", Entero{&TConfig::Pixels_Linea_Proa, 2000}},
    {"TiempoReal", "Radio_Anillo_Variable", Real{&TConfig::Radio_Anillo_Variable, 5000.0}},
    {"TiempoReal", "Radio_Anillo_Fijo", Real{&TConfig::Radio_Anillo_Fijo, 0.0}},
    {"TiempoReal", "Nom_Track_MovingMap", Texto{&TConfig::Nom_Track_MovingMap, "movingmap.trk"}},
    {"TiempoReal", "Nom_Bitmap_MovingMap", Texto{&TConfig::Nom_Bitmap_MovingMap, "A1_red.bmp"}},
    {"TiempoReal", "GravarTrack_MovingMap", Logico{&TConfig::GravarTrack_MovingMap, true}},
    {"TiempoReal", "GiraMapa_MovingMap", Logico{&TConfig::GiraMapa_MovingMap, false}},
    {"TiempoReal", "CambioMapa_MovingMap", Entero{&TConfig::CambioMapa_MovingMap, 1}},
    {"TiempoReal", "Usar_Anillo_Variable", Logico{&TConfig::Usar_Anillo_Variable, false}},
    {"TiempoReal", "ModoDesplaza_MovingMap", Entero{&TConfig::ModoDesplaza_MovingMap, 3}},
    {"TiempoReal", "Autozoom_MovingMap", Entero{&TConfig::Autozoom_MovingMap, 0}},
    {"TiempoReal", "Espesor_m_Track_MovingMap", Real{&TConfig::Espesor_m_Track_MovingMap, 2.0}},
    {"TiempoReal", "Voice_Message_GPS_Connect", Logico{&TConfig::Voice_Message_GPS_Connect, true}},
    {"TiempoReal", "Campos_Status_MovingMap2", Texto{&TConfig::Campos_Status_MovingMap2, "21,41,62,22,19,"}},
    {"TiempoReal", "Campos_Status_MovingMap2__Soar", Texto{&TConfig::Campos_Status_MovingMap2__Soar, "21,306,58,62,41,37,63,"}},
    {"TiempoReal", "Campos_Status_MovingMap2_Terra", Texto{&TConfig::Campos_Status_MovingMap2_Terra, "21,41,22,19,64,65,"}},
    {"TiempoReal", "Visualiza_Puntos_track", Entero{&TConfig::Visualiza_Puntos_track, 100}},
    {"TiempoReal", "View_Wind_Arrow", Logico{&TConfig::View_Wind_Arrow, false}},
    {"TiempoReal", "Campos_Lista_MultiMovingMap", Texto{&TConfig::Campos_Lista_MultiMovingMap, "605,906,903,904,607,21,62,41"}},
    {"TiempoReal", "Campos_Lista_MultiMovingMapHist__", Texto{&TConfig::Campos_Lista_MultiMovingMapHist__, "605,903,904,905"}},
    {"TiempoReal", "Campo_Ordenar_ListaMovingMap", Entero{&TConfig::Campo_Ordenar_ListaMovingMap, -1}},
    {"TiempoReal", "Sentido_Ordenar_ListaMovingMap", Logico{&TConfig::Sentido_Ordenar_ListaMovingMap, true}},
    {"TiempoReal", "Campos_MovingMap_Video", Texto{&TConfig::Campos_MovingMap_Video, ""}},
    {"TiempoReal", "Modo_Intervalo_Grabacion", Entero{&TConfig::Modo_Intervalo_Grabacion, 0}},
    {"TiempoReal", "Intervalo_Grabacion_Dist", Real{&TConfig::Intervalo_Grabacion_Dist, 100.0}},
    {"TiempoReal", "Avisar_Apend_Track", Logico{&TConfig::Avisar_Apend_Track, true}},
    {"TiempoReal", "Numero_Anillos_Variable", Entero{&TConfig::Numero_Anillos_Variable, 1}},
    {"TiempoReal", "Mostrar_Radio_Giro", Logico{&TConfig::Mostrar_Radio_Giro, false}},
    {"TiempoReal", "Mostrar_Vectores_Vel_Accel", Logico{&TConfig::Mostrar_Vectores_Vel_Accel, false}},
    {"TiempoReal", "Usar_Anillo_Fijo", Logico{&TConfig::Usar_Anillo_Fijo, true}},
    {"TiempoReal", "Usar_Paralelas_Proa", Logico{&TConfig::Usar_Paralelas_Proa, true}},
    {"TiempoReal", "Espesor__Track_Movingmap", Entero{&TConfig::Espesor__Track_Movingmap, 3}},
    {"TiempoReal", "ColorInicial__Movingmap", Entero{&TConfig::ColorInicial__Movingmap, 0x0000FF}},
    {"TiempoReal", "Prop_Desplazar_Movingmap", Real{&TConfig::Prop_Desplazar_Movingmap, 0.15}},
    {"TiempoReal", "Tipo_Simulador_Movingmap", Entero{&TConfig::Tipo_Simulador_Movingmap, 1}},
    {"TiempoReal", "Velocidad_Simulador", Real{&TConfig::Velocidad_Simulador, 10.0}},
    {"TiempoReal", "Nombre_Fitx_Alarma", Texto{&TConfig::Nombre_Fitx_Alarma, ""}},
    {"TiempoReal", "Comanda_NMEA_MovingMap", Texto{&TConfig::Comanda_NMEA_MovingMap, ""}},
    {"TiempoReal", "Prohibir_Hibernar", Logico{&TConfig::Prohibir_Hibernar, false}},
    {"TiempoReal", "Num_Mensajes_NMEA_Error", Entero{&TConfig::Num_Mensajes_NMEA_Error, 50}},
    {"TiempoReal", "Track_Default_Simulador", Texto{&TConfig::Track_Default_Simulador, ""}},
    {"TiempoReal", "Usar_Linea_Proa", Logico{&TConfig::Usar_Linea_Proa, true}},
    {"TiempoReal", "Usar_MultiColor_MovingMap", Logico{&TConfig::Usar_MultiColor_MovingMap, true}},
    {"TiempoReal", "Elastic_Line", Logico{&TConfig::Elastic_Line, false}},
    {"TiempoReal", "Always_Mobile_List", Logico{&TConfig::Always_Mobile_List, false}},
    {"TiempoReal", "Cursor_Size", Real{&TConfig::Cursor_Size, 1.0}},
    {"TiempoReal", "Mark_Home_WPT", Logico{&TConfig::Mark_Home_WPT, false}},
    {"TiempoReal", "OffRoadOnRoadMode", Entero{&TConfig::OffRoadOnRoadMode, 0}},
    {"TiempoReal", "LastGPSPosition", Texto{&TConfig::LastGPSPosition, ""}},
    {"TiempoReal", "Use_GPS_bearing", Logico{&TConfig::Use_GPS_bearing, true}},
    {"TiempoReal", "Color_Lineas_Aux_MovingMap", Entero{&TConfig::Color_Lineas_Aux_MovingMap, 0x000000}},
    {"TiempoReal", "Color_Lineas_Aux_MovingMap_Invert", Entero{&TConfig::Color_Lineas_Aux_MovingMap_Invert, 0x000000}},
    {"TiempoReal", "Grosor_Lineas_Aux_MovingMap", Entero{&TConfig::Grosor_Lineas_Aux_MovingMap, 1}},
    {"TiempoReal", "Total_Odometer", Real{&TConfig::Total_Odometer, 0.0}},
    {"TiempoReal", "Use_Checksum_NMEA", Logico{&TConfig::Use_Checksum_NMEA, true}},
    {"TiempoReal", "Modo_Pintar_Track_MovingMap", Entero{&TConfig::Modo_Pintar_Track_MovingMap, 0}},
    {"TiempoReal", "Tiempo_Cola_Track_Movingmap", Real{&TConfig::Tiempo_Cola_Track_Movingmap, 7200.0}},
    {"TiempoReal", "Select_Pintar_Track_MovingMap", Entero{&TConfig::Select_Pintar_Track_MovingMap, 0}},
    {"TiempoReal", "Animacion_Retardada", Duracion{&TConfig::Animacion_Retardada, 0.0}},
    {"TiempoReal", "Tout_Reabrir_Puerto", Entero{&TConfig::Tout_Reabrir_Puerto, 5000}},

    {"Registro", "Nom_Usuario", Texto{&TConfig::Nom_Usuario, ""}},
    {"Registro", "TipoPrograma", Entero{&TConfig::TipoPrograma, 0}},

    {"Zonas", "Tipo_Relleno", Entero{&TConfig::Tipo_Relleno_Zonas, 0}},
    {"Zonas", "Color_Extremo", Entero{&TConfig::Color_Extremo_Zonas, 0xC8640A}},
    {"Zonas", "Color_Relleno", Entero{&TConfig::Color_Relleno_Zonas, 0x64C8FF}},

    {"Tracks", "Stopped_Points_Speed", Real{&TConfig::Stopped_Points_Speed, 1.0}},
    {"Tracks", "DrawTrackArrows", Logico{&TConfig::DrawTrackArrows, false}},
    {"Tracks", "Altitude_Mode_Baro_GPS", Entero{&TConfig::Altitude_Mode_Baro_GPS, 0}},
    {"Tracks", "Default_Track_Format", Entero{&TConfig::Default_Track_Format, 2}},
    {"Tracks", "Default_Naming_Track", Entero{&TConfig::Default_Naming_Track, 3}},
    {"Tracks", "Default_IGC_Name", Texto{&TConfig::Default_IGC_Name, "xYYY"}},
    {"Tracks", "Guilty_Triangle_Percent", Real{&TConfig::Guilty_Triangle_Percent, 20.0}},
    {"Tracks", "Use_Flight_for_Track", Logico{&TConfig::Use_Flight_for_Track, true}},
    {"Tracks", "ShowWindArrows", Logico{&TConfig::ShowWindArrows, false}},
    {"Tracks", "Ignore_Error_Points2", Logico{&TConfig::Ignore_Error_Points2, true}},
    {"Tracks", "Draw_ThinLine_Between", Logico{&TConfig::Draw_ThinLine_Between, false}},
    {"Tracks", "Draw_Centrip_Force", Logico{&TConfig::Draw_Centrip_Force, false}},
    {"Tracks", "Draw_LandAltitude_Graph", Logico{&TConfig::Draw_LandAltitude_Graph, true}},
    {"Tracks", "Minimum_Altitude_Thermal", Real{&TConfig::Minimum_Altitude_Thermal, 100.0}},
    {"Tracks", "Minumum_Altitude_Acumulation", Real{&TConfig::Minumum_Altitude_Acumulation, 5.0}},
    {"Tracks", "Modo_Pintar_Puntos_Track", Entero{&TConfig::Modo_Pintar_Puntos_Track, 0}},
    {"Tracks", "Default_Polar", Texto{&TConfig::Default_Polar, "sport2_paraglider.POL"}},

    {"Fotos", "Pinta_thumbnail", Logico{&TConfig::Pinta_thumbnail, true}},
    {"Fotos", "Pinta_Nom_Fotos", Logico{&TConfig::Pinta_Nom_Fotos, false}},
    {"Fotos", "Abre_Subdirectorios_Fotos", Logico{&TConfig::Abre_Subdirectorios_Fotos, false}},
    {"Fotos", "Thumbnail", Entero{&TConfig::Thumbnail, 0}},
    {"Fotos", "Visualizar_Fotos_tiempo", Logico{&TConfig::Visualizar_Fotos_tiempo, false}},
    {"Fotos", "Segundos_Visualizar_Foto", Entero{&TConfig::Segundos_Visualizar_Foto, 5}},
    {"Fotos", "Pausar_Animacion_Fotos", Logico{&TConfig::Pausar_Animacion_Fotos, false}},

    {"Iconos", "Nom_Icono_Volando", Texto{&TConfig::Nom_Icono_Volando, ""}},
    {"Iconos", "Nom_Icono_Volando_3D", Texto{&TConfig::Nom_Icono_Volando_3D, "parapente.3di"}},
    {"Iconos", "Nom_Icono_Parado", Texto{&TConfig::Nom_Icono_Parado, ""}},
    {"Iconos", "Nom_Icono_Simulador_3D", Texto{&TConfig::Nom_Icono_Simulador_3D, "helicoptero.3di"}},
    {"Iconos", "Nom_Icono_Waypoint_3D", Texto{&TConfig::Nom_Icono_Waypoint_3D, "waypoint.3di"}},

    {"Compe", "Only_Crypted_IDWaypoints", Logico{&TConfig::Only_Crypted_IDWaypoints, true}},
    {"Compe", "alg_dist_compe", Entero{&TConfig::alg_dist_compe, 0}},
    {"Compe", "Fields_Clasification", Texto{&TConfig::Fields_Clasification, ""}},
    {"Compe", "Name_Race_Leading_Coeff2003", Texto{&TConfig::Name_Race_Leading_Coeff2003, "resLeadingCoeff"}},
    {"Compe", "Paint_Permited_Comp_Area", Logico{&TConfig::Paint_Permited_Comp_Area, false}},
    {"Compe", "Campos_Exportar_Compe", Texto{&TConfig::Campos_Exportar_Compe, "502,503,501,404,414,415,"}},
    {"Compe", "Compe_Leer_Alturas", Logico{&TConfig::Compe_Leer_Alturas, true}},
    {"Compe", "Comp_Max_Dist_Stopped", Entero{&TConfig::Comp_Max_Dist_Stopped, 10000}},
    {"Compe", "Comp_Max_Time_Stopped", Entero{&TConfig::Comp_Max_Time_Stopped, 1800}},
    {"Compe", "Str_Baliza_Dorsal", Texto{&TConfig::Str_Baliza_Dorsal, "-"}},

    {"Logbook", "Logbook_Movingmap_Name", Texto{&TConfig::Logbook_Movingmap_Name, "LogbookFleet.mdb"}},
    {"Logbook", "Logbook_Name", Texto{&TConfig::Logbook_Name, ""}},
    {"Logbook", "Logbook_Order_Field", Entero{&TConfig::Logbook_Order_Field, 110}},
    {"Logbook", "Logbook_Order_Direction", Entero{&TConfig::Logbook_Order_Direction, 1}},

    {"3D", "Altura_Placa_Base_3D", Real{&TConfig::Altura_Placa_Base_3D, -20.0}},
    {"3D", "Proporcion_Z", Real{&TConfig::Proporcion_Z, 1.0}},
    {"3D", "Color_Degradado_Arriba3", Entero{&TConfig::Color_Degradado_Arriba3, 0x963232}},
    {"3D", "Color_Degradado_Abajo3", Entero{&TConfig::Color_Degradado_Abajo3, 0xFFC8A0}},
    {"3D", "Ocean_Color", Entero{&TConfig::Ocean_Color, 0x00B4B4}},
    {"3D", "Surface_3D_Color", Entero{&TConfig::Surface_3D_Color, 0x00B4B4}},
    {"3D", "Dibujo_Fondo_3D", Texto{&TConfig::Dibujo_Fondo_3D, ""}},
    {"3D", "Tipo_Fondo_3D", Entero{&TConfig::Tipo_Fondo_3D, 0}},
    {"3D", "Espesor_Track_3D", Entero{&TConfig::Espesor_Track_3D, 2}},
    {"3D", "Tamanyo_Textura_3D", Entero{&TConfig::Tamanyo_Textura_3D, 1024}},
    {"3D", "Modo_Pintar_Track_Suelo_3D", Entero{&TConfig::Modo_Pintar_Track_Suelo_3D, 0}},
    {"3D", "Numero_Triangulos_DEM", Entero{&TConfig::Numero_Triangulos_DEM, 1000}},
    {"3D", "Extension_Montanyas_3D", Real{&TConfig::Extension_Montanyas_3D, 100000.0}},
    {"3D", "Modo_Render_3D", Entero{&TConfig::Modo_Render_3D, 0}},
    {"3D", "Minimum_Altitide_MovingMap", Real{&TConfig::Minimum_Altitide_MovingMap, 5.0}},
    {"3D", "Regenerate_all3D__Automaticly", Logico{&TConfig::Regenerate_all3D__Automaticly, true}},
    {"3D", "See_3d_Thermals", Logico{&TConfig::See_3d_Thermals, false}},
    {"3D", "See_3d_Distances", Logico{&TConfig::See_3d_Distances, false}},
    {"3D", "See_3d_Tracks", Logico{&TConfig::See_3d_Tracks, true}},
    {"3D", "Escala_Objetos3D", Real{&TConfig::Escala_Objetos3D, 2.0}},
    {"3D", "Autoload_3D_Map", Logico{&TConfig::Autoload_3D_Map, true}},
    {"3D", "Use_3D_Fog", Logico{&TConfig::Use_3D_Fog, false}},
    {"3D", "Density_3D_Fog", Real{&TConfig::Density_3D_Fog, 0.5}},
    {"3D", "Resolution_Full_Screen2", Entero{&TConfig::Resolution_Full_Screen2, 0}},
    {"3D", "Bits_Full_Screen2", Entero{&TConfig::Bits_Full_Screen2, 1}},
    {"3D", "Vario_Beep_in_3D", Logico{&TConfig::Vario_Beep_in_3D, false}},
    {"3D", "Campos__Status_3D", Texto{&TConfig::Campos__Status_3D, "1705,1703,1704,10,3,6,"}},
    {"3D", "Usar_Texturas_Mipmap", Logico{&TConfig::Usar_Texturas_Mipmap, true}},
    {"3D", "Usar_Texturas_24", Logico{&TConfig::Usar_Texturas_24, false}},
    {"3D", "Use_2004__3D_System", Entero{&TConfig::Use_2004__3D_System, 2}},
    {"3D", "Continuous_Vert_Turn_Incr", Real{&TConfig::Continuous_Vert_Turn_Incr, 0.002}},
    {"3D", "Continuous_Horiz_Turn_Incr", Real{&TConfig::Continuous_Horiz_Turn_Incr, 0.004}},
    {"3D", "Incre_Desplazar_Continuo", Real{&TConfig::Incre_Desplazar_Continuo, 1.0}},
    {"3D", "Muelle_Distancia_Max", Real{&TConfig::Muelle_Distancia_Max, 5000.0}},
    {"3D", "Muelle_Distancia_Min", Real{&TConfig::Muelle_Distancia_Min, 50.0}},
    {"3D", "ModoSimulador3D", Entero{&TConfig::ModoSimulador3D, 1}},
    {"3D", "TransparentThermals", Logico{&TConfig::TransparentThermals, false}},
    {"3D", "Space_3D_Enabled", Logico{&TConfig::Space_3D_Enabled, false}},
    {"3D", "Draw_Compass_3D", Logico{&TConfig::Draw_Compass_3D, true}},
    {"3D", "Draw_Graphs_3D", Logico{&TConfig::Draw_Graphs_3D, false}},
    {"3D", "Draw_Landscape_Walls", Logico{&TConfig::Draw_Landscape_Walls, false}},
    {"3D", "Logo_3D_Name", Texto{&TConfig::Logo_3D_Name, ""}},
    {"3D", "Globe_3D_Map", Texto{&TConfig::Globe_3D_Map, ""}},

    {"3Dlights", "Modo_Shade", Logico{&TConfig::Modo_Shade, true}},
    {"3Dlights", "Angulo_Horiz_Solar_3D", Real{&TConfig::Angulo_Horiz_Solar_3D, 0.0}},
    {"3Dlights", "Angulo_Vert_Solar_3D", Real{&TConfig::Angulo_Vert_Solar_3D, 45.0}},
    {"3Dlights", "Usar_Sol_3D", Logico{&TConfig::Usar_Sol_3D, true}},
    {"3Dlights", "Angulo_Horiz_Luz_3D", Real{&TConfig::Angulo_Horiz_Luz_3D, 0.0}},
    {"3Dlights", "Angulo_Vert_Luz_3D", Real{&TConfig::Angulo_Vert_Luz_3D, 0.0}},
    {"3Dlights", "Proporcion_Ambient_Luz3D", Real{&TConfig::Proporcion_Ambient_Luz3D, 0.2}},
    {"3Dlights", "Proporcion_Luz_Maxima3D", Real{&TConfig::Proporcion_Luz_Maxima3D, 1.2}},
    {"3Dlights", "luces_activadas", Logico{&TConfig::luces_activadas, true}},

    {"Race", "Race_System_Coords", Texto{&TConfig::Race_System_Coords, "UTM"}},
    {"Race", "Race_Pais_Waypoints", Entero{&TConfig::Race_Pais_Waypoints, 0}},
    {"Race", "Race_Region_Waypoints", Texto{&TConfig::Race_Region_Waypoints, "Kandahar"}},
    {"Race", "Race_Default_File", Texto{&TConfig::Race_Default_File, ""}},
    {"Race", "Path_RACE_program", Texto{&TConfig::Path_RACE_program, ""}},

    {"RadiosCompe", "Despegue", Entero{&TConfig::Despegue, 300}},
    {"RadiosCompe", "BalizaInterior", Entero{&TConfig::BalizaInterior, 20}},
    {"RadiosCompe", "BalizaCircular", Entero{&TConfig::BalizaCircular, 200}},
    {"RadiosCompe", "BalizaExterior", Entero{&TConfig::BalizaExterior, 1000}},
    {"RadiosCompe", "GolInterior", Entero{&TConfig::GolInterior, 0}},
    {"RadiosCompe", "GolExterior", Entero{&TConfig::GolExterior, 300}},

    {"FKeys", "F1", Entero{&TConfig::F1, -1}},
    {"FKeys", "F2", Entero{&TConfig::F2, -1}},
    {"FKeys", "F3", Entero{&TConfig::F3, 201}},
    {"FKeys", "F4", Entero{&TConfig::F4, 202}},
    {"FKeys", "F5", Entero{&TConfig::F5, 203}},
    {"FKeys", "F6", Entero{&TConfig::F6, 204}},
    {"FKeys", "F7", Entero{&TConfig::F7, 101}},
    {"FKeys", "F8", Entero{&TConfig::F8, 102}},
    {"FKeys", "F9", Entero{&TConfig::F9, 205}},
    {"FKeys", "F10", Entero{&TConfig::F10, 206}},
    {"FKeys", "F11", Entero{&TConfig::F11, 207}},
    {"FKeys", "F12", Entero{&TConfig::F12, 208}},

    {"Database", "DataBase_Mode2", Entero{&TConfig::DataBase_Mode2, -1}},

    {"Internet", "Proxy_Name", Texto{&TConfig::Proxy_Name, ""}},
    {"Internet", "Proxy_Port", Entero{&TConfig::Proxy_Port, 0}},
    {"Internet", "Proxy_User", Texto{&TConfig::Proxy_User, ""}},
    {"Internet", "Proxy_Password", Texto{&TConfig::Proxy_Password, ""}},
    {"Internet", "Ask_for_Broadcast_News", Logico{&TConfig::Ask_for_Broadcast_News, false}},
    {"Internet", "Save_Downloads_Permanent", Logico{&TConfig::Save_Downloads_Permanent, false}},
    {"Internet", "Local_Emulation", Logico{&TConfig::Local_Emulation, false}},
    {"Internet", "Connection", Entero{&TConfig::Connection, 0}},
    {"Internet", "Activate Broadcast", Entero{&TConfig::Activate_Broadcast, 0}},
    {"Internet", "Download_Server", Texto{&TConfig::Download_Server, ""}},

    {"Polilines", "Magnet_EditPoliline", Logico{&TConfig::Magnet_EditPoliline, true}},

    {"Units", "Unidad_Distancia", Entero{&TConfig::Unidad_Distancia, -1}},
    {"Units", "Unidad_Anillo", Entero{&TConfig::Unidad_Anillo, -1}},
    {"Units", "Unidad_Velocidad", Entero{&TConfig::Unidad_Velocidad, -1}},
    {"Units", "Unidad_Alturas", Entero{&TConfig::Unidad_Alturas, -1}},
    {"Units", "Unidad_Vario", Entero{&TConfig::Unidad_Vario, -1}},
    {"Units", "Unidad_Temperatura", Entero{&TConfig::Unidad_Temperatura, -1}},
    {"Units", "Unidad_Aceleracion", Entero{&TConfig::Unidad_Aceleracion, -1}},
    {"Units", "Unidad_Escala_Mapa", Entero{&TConfig::Unidad_Escala_Mapa, -1}},
    {"Units", "Unidad_Area", Entero{&TConfig::Unidad_Area, -1}},
    {"Units", "Unidad_Energia", Entero{&TConfig::Unidad_Energia, -1}},

    {"_Default", "Defecto_Nombre_Despegue", Texto{&TConfig::Defecto_Nombre_Despegue, ""}},
    {"_Default", "Defecto_Nombre_Piloto", Texto{&TConfig::Defecto_Nombre_Piloto, ""}},
    {"_Default", "Defecto_Glider_Type", Texto{&TConfig::Defecto_Glider_Type, ""}},
    {"_Default", "Masa_Objeto", Real{&TConfig::Masa_Objeto, 80.0}},
    {"_Default", "Default_glider_id", Texto{&TConfig::Default_glider_id, ""}},
    {"_Default", "Default_competition_id", Texto{&TConfig::Default_competition_id, ""}},
    {"_Default", "Default_competition_class", Texto{&TConfig::Default_competition_class, ""}},
    {"_Default", "Default_Birth_Date", Instante{&TConfig::Default_Birth_Date, 1971, 11, 23}},

    {"Rutas", "Algoritmo_Rutas", Entero{&TConfig::Algoritmo_Rutas, 1}},
    {"Rutas", "Radio_Default_Balizas_Ruta", Real{&TConfig::Radio_Default_Balizas_Ruta, 400.0}},
    {"Rutas", "Simbolo_WP_Ruta", Texto{&TConfig::Simbolo_WP_Ruta, "Waypoint"}},
    {"Rutas", "Algorithm_Shortest_Route", Entero{&TConfig::Algorithm_Shortest_Route, 1}},
    {"Rutas", "Params_Shortest_Route", Entero{&TConfig::Params_Shortest_Route, 15}},

    {"Com", nullptr, Grupo<TConfigPuertos>{&TConfig::Puertos}},
    {"Com", "Comm_Fast_Garmin", Logico{&TConfig::Comm_Fast_Garmin, true}},
    {"Com", "Comm_Timeout_Chars2", Entero{&TConfig::Comm_Timeout_Chars2, 100}},
    {"Com", "Comm_Timeout_Garmin", Entero{&TConfig::Comm_Timeout_Garmin, 500}},
    {"Com", "Comm_NNEA_Timeout", Entero{&TConfig::Comm_NNEA_Timeout, 2000}},
    {"Com", "Fix_Competino_Bug_114", Logico{&TConfig::Fix_Competino_Bug_114, true}},
    {"Com", "Comm_GPS_time_difference", Real{&TConfig::Comm_GPS_time_difference, 13.0}},
    {"Com", "Comm_TimeWait_Galileo", Entero{&TConfig::Comm_TimeWait_Galileo, 800}},
    {"Com", "Comm_Register_All", Logico{&TConfig::Comm_Register_All, false}},
    {"Com", "Shutdown_GPS_at_end", Logico{&TConfig::Shutdown_GPS_at_end, false}},
    {"Com", "Last_Autodetect_Protocol", Entero{&TConfig::Last_Autodetect_Protocol, 0}},
    {"Com", "Id_bluetooth", Texto{&TConfig::Id_bluetooth, ""}},
    {"Com", "Id_bluetooth_uuid", Texto{&TConfig::Id_bluetooth_uuid, ""}},
    {"Com", "Id_bluetooth_class", Entero{&TConfig::Id_bluetooth_class, 0}},
    {"Com", "Id_bluetooth_port", Entero{&TConfig::Id_bluetooth_port, 0}},

    {"Vistas", "Ver_Vista_Lupa", Logico{&TConfig::Ver_Vista_Lupa, false}},
    {"Vistas", "Ver_Arbol", Logico{&TConfig::Ver_Arbol, false}},
    {"Vistas", "Map_Scale_Roler", Logico{&TConfig::Map_Scale_Roler, true}},
    {"Vistas", "Ver_Mapa_Miniatura", Logico{&TConfig::Ver_Mapa_Miniatura, false}},
    {"Vistas", "Pos_X_Mapa_Miniatura", Entero{&TConfig::Pos_X_Mapa_Miniatura, 600}},
    {"Vistas", "Pos_Y_Mapa_Miniatura", Entero{&TConfig::Pos_Y_Mapa_Miniatura, 400}},
    {"Vistas", "Pos_Y_Lupa", Entero{&TConfig::Pos_Y_Lupa, 600}},
    {"Vistas", "Pos_X_Lupa", Entero{&TConfig::Pos_X_Lupa, 300}},
    {"Vistas", "View_Old_Buttons", Logico{&TConfig::View_Old_Buttons, true}},
    {"Vistas", "Vertical_Position", Logico{&TConfig::Vertical_Position, false}},
    {"Vistas", "Centrar_Mapas", Logico{&TConfig::Centrar_Mapas, true}},
    {"Vistas", "Centrar_Tracks", Logico{&TConfig::Centrar_Tracks, true}},
    {"Vistas", "Centrar_Waypoints", Logico{&TConfig::Centrar_Waypoints, true}},
    {"Vistas", "View_Scrolls", Logico{&TConfig::View_Scrolls, true}},
    {"Vistas", "Use_Cursor_Arrows", Logico{&TConfig::Use_Cursor_Arrows, true}},
    {"Vistas", "Continuous_Zoom", Logico{&TConfig::Continuous_Zoom, true}},
    {"Vistas", "Can_Close_Web_Frame", Logico{&TConfig::Can_Close_Web_Frame, true}},

    {"Bitmaps", "Lib_PNG2", Entero{&TConfig::Lib_PNG2, 1}},
    {"Bitmaps", "Lib_JPG2", Entero{&TConfig::Lib_JPG2, 2}},
    {"Bitmaps", "Lib_TIF2", Entero{&TConfig::Lib_TIF2, 1}},
    {"Bitmaps", "Cache_ECW", Logico{&TConfig::Cache_ECW, true}},
    {"Bitmaps", "Max_ECW_Cache", Entero{&TConfig::Max_ECW_Cache, 0}},

    {"DEM", "Pinter_Recuadros_DEM", Logico{&TConfig::Pinter_Recuadros_DEM, true}},
    {"DEM", "Pintar_Grid_Todo__DEM", Logico{&TConfig::Pintar_Grid_Todo__DEM, true}},
    {"DEM", "Salto_Color_Todo_DEM", Real{&TConfig::Salto_Color_Todo_DEM, 0.0}},
    {"DEM", "Sombreado_Todo_DEM", Logico{&TConfig::Sombreado_Todo_DEM, true}},
    {"DEM", "Salto_Curvas_Nivel_DEM", Real{&TConfig::Salto_Curvas_Nivel_DEM, 0.0}},
    {"DEM", "DEM_Max_Size_Filtering", Entero{&TConfig::DEM_Max_Size_Filtering, 3000000}},
    {"DEM", "Pintar_Curvas_Nivel_DEM", Logico{&TConfig::Pintar_Curvas_Nivel_DEM, false}},

    {"Marcas", "Proporcion_Nivel_Zoom", Real{&TConfig::Proporcion_Nivel_Zoom, 1.0}},

    {"AutoOpen", "Tracks", Texto{&TConfig::Tracks_AutoOpen, ""}},
    {"AutoOpen", "Marcas", Texto{&TConfig::Marcas_AutoOpen, ""}},
    {"AutoOpen", "Mapas", Texto{&TConfig::Mapas_AutoOpen, ""}},
    {"AutoOpen", "AutoOpen_Web", Texto{&TConfig::AutoOpen_Web, ""}},
    {"AutoOpen", "Simple_File_Mode", Logico{&TConfig::Simple_File_Mode, false}},

    {"Navigation", "Short_Distance_Algorithm", Entero{&TConfig::Short_Distance_Algorithm, 0}},

    {"GPRS", "GPRS_Sending_Enabled", Logico{&TConfig::GPRS_Sending_Enabled, false}, Solo_Memoria},
    {"GPRS", "GPRS_Sending_Host", Texto{&TConfig::GPRS_Sending_Host, ""}, Solo_Memoria},
    {"GPRS", "GPRS_Sending_Port", Entero{&TConfig::GPRS_Sending_Port, 80}},
    {"GPRS", "GPRS_Sending_Timing", Entero{&TConfig::GPRS_Sending_Timing, 30}},
    {"GPRS", "GPRS_Sending_Id", Texto{&TConfig::GPRS_Sending_Id, "0000"}},
    {"GPRS", "GPRS_Web_Host", Texto{&TConfig::GPRS_Web_Host, ""}, Solo_Memoria},
    {"GPRS", "GPRS_Sending_PointsPerPacket", Entero{&TConfig::GPRS_Sending_PointsPerPacket, 4}},
    {"GPRS", "GPRS_User_Name", Texto{&TConfig::GPRS_User_Name, ""}},
    {"GPRS", "GPRS_User_Password", Texto{&TConfig::GPRS_User_Password, ""}},
    {"GPRS", "GPRS_Last_Time", Entero{&TConfig::GPRS_Last_Time, 0}},
    {"GPRS", "GPRS_Sending_Nick", Texto{&TConfig::GPRS_Sending_Nick, ""}},
    {"GPRS", "GPRS_Sending_Email", Texto{&TConfig::GPRS_Sending_Email, ""}},
    {"GPRS", "GPRS_Sending_Config_Ok", Logico{&TConfig::GPRS_Sending_Config_Ok, false}},
    {"GPRS", "GPRS_Kbyte_reconnect", Entero{&TConfig::GPRS_Kbyte_reconnect, 500}},
    {"GPRS", "GPRS_Envia_por_web", Entero{&TConfig::GPRS_Envia_por_web, 0}},
};

// Binds one member to its key, or gives a memory-only one its value.
struct Enlazador {
  // The object under construction, held by reference. Its bases and members are already built when
  // the constructor body makes the Enlazador, so binding them and passing its address on is valid.
  TConfig& c;
  // The row being bound, kept beside the config because the variant alternative that std::visit
  // hands over knows the member and default but not the section, the key or the place.
  const Clave& k;

  // Shared by the four simple kinds, whose members offer the same two calls. The member is taken
  // by reference, since the binding has to reach the field inside TConfig and not a copy.
  template <class V, class D>
  void Enlaza(V& variable, const D& defecto) const {
    // A memory-only row skips the file entirely: with Enviar_Pos_Animacion the member just gets 0,
    // and no key of that name is looked for or created. The default is therefore its value at each
    // start, until other code sets it.
    if (k.lugar == Solo_Memoria) variable.Set_Valor(defecto);
    else variable.Enlaza(k.seccion, k.clave, &c, defecto);
  }
  // c.*v.miembro is read as c.*(v.miembro): the pointer stored in the row is applied to this
  // config and yields the actual member. Where a method is called directly on the result, as in
  // the overloads below, the outer parentheses are needed because the call would bind first.
  void operator()(const Entero& v) const { Enlaza(c.*v.miembro, v.defecto); }
  void operator()(const Real& v) const { Enlaza(c.*v.miembro, v.defecto); }
  void operator()(const Logico& v) const { Enlaza(c.*v.miembro, v.defecto); }
  void operator()(const Texto& v) const { Enlaza(c.*v.miembro, v.defecto); }
  // Calls the member straight away and not through Enlaza, because there is no default to hand
  // over.
  void operator()(const Fuente& v) const { (c.*v.miembro).Enlaza(k.seccion, k.clave, &c); }
  // Goes round Enlaza because the default must first be built as a TTemps from the three integers
  // of the row.
  void operator()(const Instante& v) const {
    (c.*v.miembro).Enlaza(k.seccion, k.clave, &c, TTemps::TTemps_Fecha(v.anyo, v.mes, v.dia));
  }
  // The plain seconds are wrapped in a TDifTemps here, so 86400.0 arrives at the member as a span
  // of one day and not as a bare number.
  void operator()(const Duracion& v) const {
    (c.*v.miembro).Enlaza(k.seccion, k.clave, &c, TDifTemps(v.segundos));
  }
  // The list gets its section and key and nothing else; what it starts with is decided by the
  // member's own type.
  void operator()(const Reciente& v) const { (c.*v.miembro).Enlaza(k.seccion, k.clave, &c); }
  // One template covers the groups of recent files, map folders and ports. A further group type
  // needs an Enlaza that takes the config, its own alternative in the variant, and a row in the
  // table, but no new overload.
  template <class G>
  void operator()(const Grupo<G>& v) const {
    (c.*v.miembro).Enlaza(&c);
  }
};

}  // namespace

// Both bases receive the same file name and are complete before the body runs. The body has three
// stages whose order matters: bind the table, overwrite the settings that must not come from the
// file, and end the batch.
TConfig::TConfig(const char* fichero) : TLoteConfig(fichero), TConfiguracion(fichero) {
  // Rows are handled strictly from top to bottom, which gives a new file its layout. Moving a row
  // changes where its key is written on a first run, though not what an existing file yields.
  for (const Clave& k : Claves) std::visit(Enlazador{*this, k}, k.valor);
  // Set after the loop because binding has just loaded whatever the file held for this key. The
  // edition built into the program wins, so editing the file does not change it; placed before the
  // loop, the line would be undone by the binding.
  TipoPrograma.Set_Valor(Edicion_Compilada);
  // These two switches have ordinary keys, yet a false in the file does not survive the start: the
  // value is forced to true once the key is bound.
  Pintar_en_BitmapBase.Set_Valor(true);
  See_3d_Tracks.Set_Valor(true);
  // A memory-only setting, so sending is off at each start whatever was chosen in an earlier
  // session. It has to be switched on again while the program runs.
  GPRS_Sending_Enabled.Set_Valor(false);
  // Both host names are memory-only rows and get their working value here from one constant, so
  // the two cannot differ after construction and neither is taken from the file.
  GPRS_Web_Host.Set_Valor(Host_Broadcast);
  GPRS_Sending_Host.Set_Valor(Host_Broadcast);
  // Ended by hand because the batch belongs to a base class: left to the destructor, it would stay
  // open as long as the TConfig lives. It comes last so that the bindings and the forced values
  // above all fall inside the batch.
  Termina_Lote();
}

// Turns the given name into the ini file name, builds the settings from it and makes them the
// global ones. The folders are not resolved here; that is left to a call of Resuelve_Carpetas.
TConfig* TConfig::Crea(const char* nombre) {
  // Held in a named local so that the text passed to the constructor stays valid for the whole
  // construction.
  DStringNomIni fichero(nombre);
  // If the constructor throws, the assignment does not happen: config keeps the value it had, and
  // the memory of the half-built object is released by the language.
  config = new TConfig(fichero.Texto());
  // The same object as the global, returned for convenience; the caller does not get a second one
  // to delete.
  return config;
}

// ---------------------------------------------------------------------------------------

bool TConfig::Resuelve_Carpeta(TstringConfig& variable, const char* nombre) {
  // Works on a copy, so the test and the result below refer to the value as it was on entry.
  const DString valor = variable.Copia();
  // A leading dot is the mark of a folder not chosen yet, which is why the table uses "." as
  // default for so many folders. Only that first character counts: whatever follows it is dropped
  // and replaced by the standard folder. A value with another beginning is left as it is, without
  // looking at the disk, and the result then says just whether there is one.
  if (valor.Caracter(0) != '.') return !valor.Es_Vacia();
  std::string carpeta = plat::Program_Folder();
  carpeta += '/';
  // Names are written in the table with backslashes and are turned round here, so
  // "symbols\\IconsPlay" under /opt/gps becomes /opt/gps/symbols/IconsPlay. A null name adds
  // nothing and leaves the program folder itself.
  for (const char* p = nombre ? nombre : ""; *p; ++p) carpeta += *p == '\\' ? '/' : *p;
  // The closing slash is part of the stored value and others count on it: Completa_Icono puts a
  // file name straight after the folder with no separator, and Carpeta_Resuelta recognises folders
  // by endings such as /tracks/.
  carpeta += '/';
  std::error_code e;
  // The folder is created, parents included, only if it is not there. The result of
  // create_directories is thrown away by the comma, since it tells whether something new was made
  // and not whether the folder exists; the second is_directory decides. With the error code given,
  // a refusal by the system shows up as false and not as an exception.
  const bool hay = std::filesystem::is_directory(carpeta, e) ||
                   (std::filesystem::create_directories(carpeta, e), std::filesystem::is_directory(carpeta, e));
  // The setting is written whether or not the folder could be had, so the dot does not stay behind
  // as if nothing had been tried. The result tells the caller which of the two cases it was.
  variable.Set_Valor(hay ? carpeta.c_str() : "");
  return hay;
}

namespace {

// An icon name that is no full path goes into the icons folder.
void Completa_Icono(TstringConfig& icono, const TstringConfig& carpeta, const char* defecto) {
  // Copied first because icono itself is overwritten below while its old value is still needed.
  DString n = icono.Copia();
  // With no icon chosen, the default name is joined directly to the folder:
  // /opt/gps/symbols/IconsPlay/ and HG.ico give /opt/gps/symbols/IconsPlay/HG.ico. The folder must
  // already be resolved, with its closing slash, when this runs.
  if (n.Es_Vacia()) {
    DString t = carpeta.Copia();
    t.Anade_Texto(defecto);
    icono.Set_Valor(t.Texto());
    return;
  }
  const TStringNomFitx nombre(n);
  // A full path is the user's own choice, or the result of an earlier run, and stays untouched;
  // this is what lets the function run at each start without piling up folders.
  if (n.Longitud() >= 2 && nombre.Es_Absoluto()) return;
  DString t = carpeta.Copia();
  // Joins what Nombre() gives to the icons folder, again without a separator, so a bare name such
  // as caido.ico ends up beside the default icons.
  t.Anade(nombre.Nombre());
  icono.Set_Valor(t.Texto());
}

// The maps folder on the drive an installer named: D:\install gives D:\maps.
DString Mapas_De_Unidad(const DString& ruta) {
  // The length is tested before the second character is read. Two characters are enough, so a
  // plain "D:" counts as a drive as well and gives D:\maps.
  if (ruta.Longitud() >= 2 && ruta.Caracter(1) == ':') {
    // Just the letter and the colon are kept; the rest of the installer's path plays no part in
    // the result.
    DString t(std::string_view(ruta.Vista().substr(0, 2)));
    t.Anade_Texto("\\maps");
    return t;
  }
  // Without a drive letter there is no unit to take over, and the answer is the same fixed folder
  // whatever the path was.
  return DString("/maps");
}

}  // namespace

namespace {

// Brings folder names to one form so that they can be compared as text: /opt/gps/ and /opt/gps
// become equal. Rebasa_Carpetas depends on this too when it expects the character after the old
// folder to be a slash.
std::string Sin_Barra_Final(std::string c) {
  while (c.size() > 1 && (c.back() == '/' || c.back() == '\\')) c.pop_back();
  // The loop stops at one character, so the root "/" stays "/" and does not turn into an empty
  // name, which callers read as no folder known.
  return c;
}

// The folder x when the folders of a gps.ini that an older version resolved
// all lie where it made them (x/tracks/, x/waypoints/, x/temp/) and x is, or
// was, a program folder: it holds a gps.ini or is gone. Else empty.
std::string Carpeta_Resuelta(const TConfig& c) {
  // Copied into a std::string at once, since the temporary that Copia returns is gone at the end
  // of the statement and its text with it.
  const std::string vuelos = c.Vuelos.Copia().Texto();
  const std::string sufijo = "/tracks/";
  // Requiring more than the suffix keeps the subtraction from wrapping below zero. For
  // /opt/gps/tracks/ the length is 16 and the suffix takes 8, so the comparison starts at position
  // 8 and matches.
  if (vuelos.size() <= sufijo.size() || vuelos.compare(vuelos.size() - sufijo.size(), sufijo.size(), sufijo) != 0)
    return {};
  // What stands before the suffix is the candidate: /opt/gps in the same example.
  const std::string x = vuelos.substr(0, vuelos.size() - sufijo.size());
  // Only absolute names starting with a slash are accepted; a relative one could not be compared
  // with the program folder.
  if (x.empty() || x[0] != '/') return {};
  // Waypoints and temp must agree to the letter, closing slash included. If the user moved just
  // one of the three, the guess is dropped, because then the tracks folder says nothing reliable
  // about where the program was.
  if (std::string(c.Balizas.Copia().Texto()) != x + "/waypoints/") return {};
  if (std::string(c.Temporal.Copia().Texto()) != x + "/temp/") return {};
  std::error_code e;
  // An existing folder without a gps.ini is taken for an ordinary folder of the user that happens
  // to have these names inside, and is refused. A folder that has disappeared is accepted, as that
  // is what a moved program leaves behind. An error from the system makes exists answer false, so
  // it counts as gone.
  if (std::filesystem::exists(x, e) && !std::filesystem::exists(x + "/gps.ini", e)) return {};
  return x;
}

}  // namespace

// Moves the stored paths along when the program folder has changed since the last run. It finds
// the earlier folder, from its own key or by inference, rewrites the folders, icons and map list
// that lie inside it, and records the current folder for next time. Paths outside the old folder
// are left alone.
void TConfig::Rebasa_Carpetas() {
  const std::string actual = Sin_Barra_Final(plat::Program_Folder());
  // With no program folder known there is nothing to move paths to, and the recorded folder is
  // left as it was for a later run.
  if (actual.empty()) return;
  // Kept out of the key table: only this step reads it.
  DString guardada;
  // The folder recorded by the last run is read directly, and missing text is treated like a
  // missing key. The closing slash is removed so that it can be compared with actual.
  std::string antigua =
      Lee_Valor(guardada, "Directorios", "Carpeta_Programa") && guardada.Texto() ? Sin_Barra_Final(guardada.Texto()) : "";
  // A file written before this key existed has no record, so the old folder is inferred from the
  // stored settings. This must happen before Resuelve_Carpeta changes any of them.
  if (antigua.empty()) antigua = Carpeta_Resuelta(*this);
  std::error_code e;
  // Two different spellings of one folder, for instance through a symbolic link, are not a move,
  // and equivalent sees that where the text comparison cannot. When the old folder no longer
  // exists, equivalent gives false through the error code, so the move goes ahead.
  const bool movida = !antigua.empty() && antigua != actual && !std::filesystem::equivalent(antigua, actual, e);
  if (movida) {
    // The same place under the new folder, for a name inside the old one.
    auto rebasa = [&](const std::string& v, std::string& nuevo) {
      // A value shorter than the old folder cannot match either, because compare then reports a
      // difference instead of failing.
      if (v.compare(0, antigua.size(), antigua) != 0) return false;
      // Guards against a mere common beginning: with the old folder /opt/gps, the path
      // /opt/gps2/maps starts with the same text but lies elsewhere. The old folder itself, with
      // nothing after it, does count.
      if (v.size() > antigua.size() && v[antigua.size()] != '/') return false;
      // Keeps everything after the old folder, slash included: moving /opt/gps to /home/gps turns
      // /opt/gps/maps/ into /home/gps/maps/. nuevo is filled only when the result is true, so
      // callers must test that first.
      nuevo = actual + v.substr(antigua.size());
      return true;
    };
    // These two live in the section Iconos and would be missed by the loop below, yet
    // Completa_Icono stores them as paths under the icons folder. The other icon names are not
    // completed that way and are not listed.
    std::vector<TstringConfig*> variables{&Nom_Icono_Volando, &Nom_Icono_Parado};
    // Takes the text settings of Directorios straight from the table, so a folder added to that
    // section later is covered with no change here. Its numbers and switches are passed over
    // because get_if gives null for them.
    for (const Clave& k : Claves)
      if (const auto* t = std::get_if<Texto>(&k.valor); t && std::strcmp(k.seccion, "Directorios") == 0)
        variables.push_back(&(this->*(t->miembro)));
    std::string nuevo;
    // A path that does not lie in the old folder is not written back at all.
    for (TstringConfig* v : variables)
      if (rebasa(v->Copia().Texto(), nuevo)) v->Set_Valor(nuevo.c_str());
    // The list is copied out first because it can only be changed here by emptying it and adding
    // the folders again.
    std::vector<std::string> mapas;
    bool cambia = false;
    for (int i = 0; i < Dir_Mapas.Num(); ++i) {
      // A folder without text is kept as an entry of its own, so the copy has as many entries as
      // the list.
      mapas.emplace_back(Dir_Mapas.Carpeta(i).Texto() ? Dir_Mapas.Carpeta(i).Texto() : "");
      if (rebasa(mapas.back(), nuevo)) {
        mapas.back() = nuevo;
        cambia = true;
      }
    }
    // The list is rebuilt and saved only if at least one folder moved. All entries go back in
    // their former order, the ones outside the old folder included, since Vacia removed them too.
    if (cambia) {
      Dir_Mapas.Vacia();
      for (const std::string& m : mapas) Dir_Mapas.Anade(m.c_str());
      Dir_Mapas.Graba();
    }
  }
  // Recorded last, once the paths have been rewritten: if it came first and the run broke off, the
  // next start would find both folders equal and leave the old paths in place. It also runs
  // without a move, to note the folder for the first time or in its new spelling.
  if (antigua != actual) Graba_Valor("Directorios", "Carpeta_Programa", actual.c_str());
}

// Makes the folder settings usable at start, after the keys are bound. The steps build on one
// another: the standard folders come first, then the icons that need the icons folder, and then
// the list of map folders that needs the maps folder.
void TConfig::Resuelve_Carpetas() {
  // Has to come first: Resuelve_Carpeta leaves absolute paths alone, so those pointing into the
  // old program folder would otherwise stay there, and the record of the old folder would still be
  // unused.
  Rebasa_Carpetas();
  // Counts the steps so that the message at the end can tell where things went wrong. The table
  // gives 1 to 14, temp is 15, the cache 16, the two icons 17 and 18, the default maps folder 19
  // and the installer's folders 20. A new entry in the table shifts the later numbers, including
  // those in the comments below.
  int paso = 0;
  try {
    struct Carpeta {
      // A reference, so resolving an entry changes the setting of this TConfig; a copy would be
      // resolved and then lost.
      TstringConfig& variable;
      const char* nombre;
    };
    // Settings may share a folder, as the first two do with maps: the second simply finds it
    // there. IconsPlay and Mapas_Directorios must stay in this table, ahead of the steps below
    // that read them.
    const Carpeta carpetas[] = {
        {Mapas_Directorios, "maps"},
        {Relieves, "maps"},
        {Vuelos, "tracks"},
        {Balizas, "waypoints"},
        {Rutas_Directorios, "waypoints"},
        {Vuelos_moving_map, "tracks"},
        {IconsPlay, "symbols\\IconsPlay"},
        {dir_icons__movingmap_2, "symbols\\movingmap"},
        {IconosBalizas_Tot_2, "symbols"},
        {IconosBalizas_Combo_2, "symbols\\garmin"},
        {CouseTrackIcons, "symbols\\garmintrack"},
        {IconosWaypoints_3D_2, "symbols\\3D"},
        {Sky3D, "symbols\\sky"},
        {dir_downloads, "downloads"},
    };
    for (const Carpeta& c : carpetas) {
      // Raised before the call, so that a failure is reported under the number of the folder being
      // resolved and not the one before.
      ++paso;
      Resuelve_Carpeta(c.variable, c.nombre);
    }
    ++paso;  // 15
    Resuelve_Carpeta(Temporal, "temp");
    std::error_code e;
    // Resuelve_Carpeta accepts an absolute path without checking it, so a temp folder stored
    // earlier may have been deleted since. In that case the setting goes back to the dot and is
    // resolved again, which makes it temp under the program folder. The other folders do not get
    // this second chance.
    if (!std::filesystem::is_directory(Temporal.Copia().Texto(), e)) {
      Temporal.Set_Valor(".");
      Resuelve_Carpeta(Temporal, "temp");
    }
    ++paso;
    // Built from the program folder and not from the value of Temporal: with temp set elsewhere by
    // the user, an unresolved cache still goes to temp/cache beside the program. Missing parents
    // are created with it.
    Resuelve_Carpeta(CacheWebMaps, "temp\\cache");
    ++paso;
    // Possible only now that IconsPlay has been resolved; any earlier, the icon name would be
    // glued to the unresolved dot.
    Completa_Icono(Nom_Icono_Volando, IconsPlay, "HG.ico");
    ++paso;
    Completa_Icono(Nom_Icono_Parado, IconsPlay, "caido.ico");
    ++paso;
    // Comes before the installer's folders on purpose: once one of those is in the list it is no
    // longer empty, and the standard maps folder would not be added.
    if (Dir_Mapas.Num() == 0) {
      Dir_Mapas.Anade(Mapas_Directorios.Copia().Texto());
      Dir_Mapas.Graba();
    }
    ++paso;  // 20
    // The installer leaves this folder for the program to pick up. It is added as it stands, the
    // key is then overwritten, and the list is saved.
    const DString inst1 = dir_maps_inst1.Copia();
    if (!inst1.Es_Vacia()) {
      Dir_Mapas.Anade(inst1.Texto());
      dir_maps_inst1.Set_Valor("");
      Dir_Mapas.Graba();
    }
    const DString inst2 = dir_maps_inst2.Copia();
    if (!inst2.Es_Vacia()) {
      // Unlike the first installer key, this one only tells the drive: D:\install adds D:\maps to
      // the list and not the folder named.
      Dir_Mapas.Anade(Mapas_De_Unidad(inst2).Texto());
      dir_maps_inst2.Set_Valor("");
      Dir_Mapas.Graba();
    }
  } catch (...) {
    // Whatever was thrown ends here and the program goes on. The steps already done keep their
    // effect and the remaining ones are skipped, so later code may still meet unresolved folders.
    // The number in the title is the step that failed: 17, for instance, points to the first icon.
    plat::Message_Box("CreaCarpetaPuntos tr=" + std::to_string(paso), "catch(...) ",
                      plat::MB_OK | plat::MB_ICONERROR);
  }
}
