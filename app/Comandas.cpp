/*
 * Holds the table of the program's commands and answers questions by command id: the caption, the
 * icon, and whether the id is on the list of repetitive ones. It also builds the list of commands
 * offered for each kind of command set. Busca is the one way from an id to its row, and it relies
 * on the table's order. Llena_Tipo composes a list from the Bloque_ methods, whose flags choose
 * between the full and the reduced selection, then takes out the ids that must not be offered.
 * Captions are composed at each request, so they follow the language texts in memory at that
 * moment.
 */
#include "Comandas.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "Idioma_gps.h"
#include "Version_programa.h"

namespace {

// One command of the table: its caption is a language line (section and
// line), a fixed text, or, with neither, one of the compound captions.
struct TEntradaComanda {
  // The search key: rows must stand in ascending id order with no id repeated. Gaps are fine; 118
  // and 125, for example, have no row.
  int32_t id;
  // The address of a language section, read only when the caption is asked. The table can
  // therefore be built before the language texts are loaded. Null sends Texto_Comanda on to fijo.
  const TIdiomaSeccion* seccion;
  // Line within seccion. Rows without a section carry 0 here, and it is not read for them.
  int16_t linea;
  // Used only when seccion is null. With both null, the id needs a case in Compuesto, or its
  // caption comes out empty there.
  const char* fijo;
  // Icon number, -1 for none. Zero is a real value (command 309 has it), so the test for "no icon"
  // must be "less than 0" and not "equal to 0".
  int16_t icono;
  // Icon for the active state. It repeats icono in most rows; it differs where the command shows
  // that it is on, as in 201 with 14 and 29 or 706 with 10 and 31.
  int16_t icono_activo;
};

// In id order. Section lines are looked up when the caption is asked.
const TEntradaComanda kTabla[] = {
    {10, &Idioma_Menu, 110, nullptr, 60, 60},
    {11, &Idioma_Menu, 146, nullptr, -1, -1},
    {12, &Idioma_Menu, 147, nullptr, -1, -1},
    {101, &Idioma_Menu, 28, nullptr, 4, 4},
    {102, &Idioma_Menu, 29, nullptr, 3, 3},
    {103, &Idioma_Menu, 31, nullptr, 18, 18},
    {104, &Idioma_Menu, 69, nullptr, 5, 5},
    {105, &Idioma_Menu, 30, nullptr, 6, 6},
    {106, &Idioma_Menu, 70, nullptr, 7, 7},
    {107, &Idioma_Menu, 120, nullptr, 38, 38},
    {108, &Idioma_Menu, 106, nullptr, 50, 50},
    {109, &Idioma_Menu, 105, nullptr, 51, 51},
    {110, &Idioma_Menu, 107, nullptr, 49, 49},
    {111, &Idioma_Menu, 115, nullptr, 61, 61},
    {112, &Idioma_Menu, 55, nullptr, 8, 8},
    {113, &Idioma_Menu, 114, nullptr, 75, 75},
    {114, &Idioma_Menu, 113, nullptr, 74, 74},
    {115, nullptr, 0, "Horizontal - Vertical Views", 78, 78},
    {116, &Idioma_Menu, 100, nullptr, 223, 223},
    {117, &Idioma_Opciones, 60, nullptr, 146, 146},
    {119, nullptr, 0, "Zoom 200%", -1, -1},
    {120, nullptr, 0, "Zoom 100%", 162, 162},
    {121, nullptr, 0, "Zoom 50%", -1, -1},
    {122, nullptr, 0, "Zoom 25%", -1, -1},
    {123, &Idioma_DorodEDE, 78, nullptr, 5, 5},
    {124, nullptr, 0, "Zoom 75%", -1, -1},
    {126, &Idioma_Menu, 144, nullptr, 180, 180},
    {127, &Idioma_DorodEDE, 142, nullptr, 196, 196},
    {128, &Idioma_Menu, 145, nullptr, 238, 238},
    {129, &Idioma_Menu, 148, nullptr, 176, 176},
    {130, nullptr, 0, "Command_Vistas_Cursor_Teclas", 197, 197},
    {131, &Idioma_Menu, 154, nullptr, 88, 88},
    {132, nullptr, 0, "Command_Vistas_Pan_Arriba", 198, 198},
    {133, nullptr, 0, "Command_Vistas_Pan_Abajo", 199, 199},
    {134, nullptr, 0, "Command_Vistas_Pan_Izquierda", 200, 200},
    {135, nullptr, 0, "Command_Vistas_Pan_Derecha", 201, 201},
    {136, &Idioma_Menu, 145, nullptr, 238, 238},
    {137, &Idioma_Vuelos, 43, nullptr, -1, -1},
    {138, nullptr, 0, "Command_Vistas_Pincel_DEMS", 204, 204},
    {139, nullptr, 0, "Command_Vistas_Abrir_Segunda_Vista", -1, -1},
    {140, &Idioma_Menu, 157, nullptr, -1, -1},
    {141, &Idioma_Menu, 158, nullptr, -1, -1},
    {142, nullptr, 0, "Command_Vistas_Giro2D_Mouse", 35, 35},
    {143, &Idioma_Menu, 160, nullptr, 17, 17},
    {144, nullptr, 0, "Command_Vistas_Giro2D_MouseX", 35, 35},
    {150, &Idioma_DorodEDE, 137, nullptr, -1, -1},
    {151, &Idioma_Menu, 54, nullptr, -1, -1},
    {152, &Idioma_DorodEDE, 182, nullptr, 241, 241},
    {201, &Idioma_Menu, 38, nullptr, 14, 29},
    {202, &Idioma_MovingMap, 6, nullptr, 19, 19},
    {203, &Idioma_MovingMap, 31, nullptr, 52, 52},
    {204, &Idioma_MovingMap, 32, nullptr, 53, 53},
    {205, &Idioma_MovingMap, 30, nullptr, 54, 54},
    {206, &Idioma_MovingMap, 5, nullptr, 22, 22},
    {209, &Idioma_MovingMap, 34, nullptr, 55, 55},
    {210, &Idioma_MovingMap, 35, nullptr, 56, 56},
    {211, &Idioma_MovingMap, 11, nullptr, 20, 20},
    {212, &Idioma_MovingMap, 33, nullptr, 57, 57},
    {213, &Idioma_MovingMap, 4, nullptr, 77, 77},
    {214, nullptr, 0, "Movil Selection", 61, 61},
    {215, nullptr, 0, "Crear Marca SELECCIONABLE en la posición del GPS", 54, 54},
    {216, &Idioma_MovingMap, 3, nullptr, 26, 26},
    {217, &Idioma_MovingMap, 2, nullptr, 25, 25},
    {218, &Idioma_MovingMap, 1, nullptr, 27, 27},
    {219, &Idioma_MovingMap, 0, nullptr, 21, 21},
    {220, &Idioma_MovingMap, 10, nullptr, 30, 30},
    {221, &Idioma_Opciones, 53, nullptr, 23, 23},
    {222, &Idioma_MovingMap, 16, nullptr, 142, 142},
    {223, &Idioma_MovingMap, 7, nullptr, 123, 123},
    {224, &Idioma_MovingMap, 9, nullptr, 107, 107},
    {225, &Idioma_MovingMap, 8, nullptr, 108, 108},
    {226, &Idioma_MovingMap, 12, nullptr, 109, 109},
    {227, &Idioma_MovingMap, 13, nullptr, 254, 254},
    {228, &Idioma_MovingMap, 14, nullptr, 255, 255},
    {229, &Idioma_MovingMap, 88, nullptr, 54, 54},
    {230, &Idioma_MovingMap, 37, nullptr, -1, -1},
    {231, &Idioma_MovingMap, 36, nullptr, -1, -1},
    {232, &Idioma_MovingMap, 46, nullptr, -1, -1},
    {233, nullptr, 0, "Log NMEA sentences", -1, -1},
    {234, &Idioma_Vuelos, 162, nullptr, -1, -1},
    {235, &Idioma_MovingMap, 38, nullptr, -1, -1},
    {236, nullptr, 0, "Recalculate DEM cut", -1, -1},
    {237, nullptr, 0, "Activate GPS (Silent)!!!", -1, -1},
    {238, &Idioma_MovingMap, 58, nullptr, 177, 177},
    {239, nullptr, 0, nullptr, 178, 178},
    {240, &Idioma_MovingMap, 59, nullptr, -1, -1},
    {241, &Idioma_MovingMap, 75, nullptr, -1, -1},
    {242, &Idioma_MovingMap, 76, nullptr, 186, 187},
    {243, nullptr, 0, "Command_MovingMap_ResetBaseDatosHoy_Debug", -1, -1},
    {244, &Idioma_MovingMap, 71, nullptr, 183, 183},
    {245, &Idioma_MovingMap, 73, nullptr, -1, -1},
    {246, &Idioma_MovingMap, 72, nullptr, -1, -1},
    {247, &Idioma_MovingMap, 84, nullptr, -1, -1},
    {248, &Idioma_MovingMap, 77, nullptr, 184, 184},
    {249, nullptr, 0, "!!!!Añadir Contacto", -1, -1},
    {250, &Idioma_MovingMap, 83, nullptr, 86, 86},
    {251, &Idioma_MovingMap, 89, nullptr, 185, 185},
    {252, nullptr, 0, "Activar VTR System", 182, 181},
    {253, &Idioma_MovingMap, 90, nullptr, -1, -1},
    {254, nullptr, 0, "Command_MovingMap_ResetBaseDatosToda_Debug", -1, -1},
    {255, nullptr, 0, "Cancelar las Alarmas", 202, 202},
    {256, nullptr, 0, "Command_MovingMap_Ver_Dia_Anterior", 200, 200},
    {257, nullptr, 0, "Command_MovingMap_Ver_Dia_Siguiente", 201, 201},
    {258, &Idioma_MovingMap, 92, nullptr, 232, 232},
    {259, &Idioma_MovingMap, 104, nullptr, 232, 232},
    {260, &Idioma_MovingMap, 97, nullptr, -1, -1},
    {261, &Idioma_MovingMap, 99, nullptr, 92, 92},
    {262, &Idioma_MovingMap, 100, nullptr, 92, 92},
    {263, &Idioma_MovingMap, 103, nullptr, 268, 268},
    {265, nullptr, 0, "Grabar nuevo Lineal", 188, 188},
    {266, nullptr, 0, "Grabar nuevo Puntual", 189, 189},
    {267, nullptr, 0, "Grabar carretera y Pks", 167, 167},
    {268, nullptr, 0, "Command_MovingMap_Ask_and_Goto", -1, -1},
    {269, nullptr, 0, "Command_MovingMap_Vista_3D", 8, 8},
    {270, nullptr, 0, "Autozoom", -1, -1},
    {271, nullptr, 0, "Home", -1, -1},
    {272, nullptr, 0, "Adress", -1, -1},
    {273, nullptr, 0, "Historic", -1, -1},
    {274, nullptr, 0, "My Destinations", -1, -1},
    {275, nullptr, 0, "Choose By Map", -1, -1},
    {276, nullptr, 0, "OnRoad", -1, -1},
    {277, nullptr, 0, "Set_Home_at_Destination", -1, -1},
    {278, nullptr, 0, "Set_Home_by_Adress", -1, -1},
    {279, nullptr, 0, "Set_Home_ChooseByMap", -1, -1},
    {280, &Idioma_MovingMap, 79, nullptr, -1, -1},
    {281, &Idioma_MovingMap, 80, nullptr, -1, -1},
    {282, &Idioma_MovingMap, 81, nullptr, -1, -1},
    {283, &Idioma_MovingMap, 77, nullptr, 184, 184},
    {285, nullptr, 0, "Enviarle un SMS", -1, -1},
    {286, &Idioma_MovingMap, 87, nullptr, -1, -1},
    {287, nullptr, 0, "Command_Popup_MovingMap_Reset_Alarma", 202, 202},
    {301, &Idioma_Menu, 3, nullptr, 132, 132},
    {302, &Idioma_Menu, 104, nullptr, 45, 45},
    {303, &Idioma_Menu, 97, nullptr, 46, 46},
    {304, &Idioma_Menu, 60, nullptr, 58, 58},
    {305, &Idioma_Menu, 102, nullptr, 34, 34},
    {306, &Idioma_Menu, 4, nullptr, 47, 47},
    {307, &Idioma_Mapas, 6, nullptr, 48, 48},
    {309, nullptr, 0, "Open this map", 0, 0},
    {310, nullptr, 0, "Descargar Digital Chart of the World", 93, 93},
    {311, nullptr, 0, "DEM NIMA DTED0 1Km x 1Km", 212, 212},
    {314, &Idioma_Mapas, 163, nullptr, -1, -1},
    {316, &Idioma_Menu, 111, nullptr, 206, 206},
    {317, &Idioma_Menu, 112, nullptr, 205, 205},
    {318, &Idioma_Menu, 125, nullptr, 131, 131},
    {321, &Idioma_Menu, 124, nullptr, -1, -1},
    {322, &Idioma_Mapas, 119, nullptr, 145, 145},
    {323, &Idioma_Mapas, 107, nullptr, 165, 165},
    {324, &Idioma_Menu, 134, nullptr, -1, -1},
    {325, &Idioma_Menu, 135, nullptr, 150, 150},
    {326, &Idioma_Mapas, 103, nullptr, 161, 161},
    {327, &Idioma_Mapas, 108, nullptr, -1, -1},
    {329, &Idioma_Opciones, 36, nullptr, 259, 259},
    {330, &Idioma_Mapas, 112, nullptr, -1, -1},
    {331, &Idioma_Mapas, 113, nullptr, -1, -1},
    {332, nullptr, 0, "DEM SRTM 90m x 90m", 212, 212},
    {333, &Idioma_Mapas, 136, nullptr, -1, -1},
    {334, &Idioma_Mapas, 92, nullptr, -1, -1},
    {335, nullptr, 0, nullptr, -1, -1},
    {336, nullptr, 0, "Click_Command_Mapas_Abrir_InternetWebPlugIn", -1, -1},
    {337, nullptr, 0, "Command_Mapas_Cambiar_Proy_Actual", -1, -1},
    {338, nullptr, 0, nullptr, 93, 93},
    {339, &Idioma_Mapas, 165, nullptr, 228, 228},
    {340, &Idioma_Mapas, 180, nullptr, -1, -1},
    {341, nullptr, 0, nullptr, 93, 93},
    {342, nullptr, 0, nullptr, -1, -1},
    {351, &Idioma_Menu, 46, nullptr, 165, 165},
    {352, &Idioma_Menu, 98, nullptr, 166, 166},
    {353, &Idioma_Menu, 52, nullptr, 45, 45},
    {354, &Idioma_Menu, 60, nullptr, 58, 58},
    {355, &Idioma_Mapas, 67, nullptr, -1, -1},
    {356, &Idioma_Mapas, 92, nullptr, 263, 263},
    {357, &Idioma_Mapas, 94, nullptr, -1, -1},
    {358, &Idioma_Mapas, 93, nullptr, -1, -1},
    {359, &Idioma_Mapas, 6, nullptr, 48, 48},
    {360, &Idioma_VetraPocketComm, 6, nullptr, 226, 226},
    {361, &Idioma_Mapas, 104, nullptr, -1, -1},
    {362, &Idioma_Menu, 125, nullptr, 131, 131},
    {363, &Idioma_Mapas, 33, nullptr, 222, 222},
    {364, &Idioma_Mapas, 119, nullptr, 145, 145},
    {365, &Idioma_Mapas, 142, nullptr, -1, -1},
    {366, &Idioma_Mapas, 173, nullptr, -1, -1},
    {367, nullptr, 0, "Command_Popup_Mapas_Marco_Abrir_Todos", -1, -1},
    {368, &Idioma_Mapas, 170, nullptr, -1, -1},
    {369, &Idioma_Mapas, 174, nullptr, -1, -1},
    {370, &Idioma_Mapas, 233, nullptr, -1, -1},
    {371, &Idioma_Mapas, 189, nullptr, -1, -1},
    {372, &Idioma_Mapas, 181, nullptr, -1, -1},
    {373, &Idioma_Mapas, 190, nullptr, -1, -1},
    {374, &Idioma_Mapas, 99, nullptr, 133, 133},
    {375, nullptr, 0, "Goto this polygon", -1, -1},
    {376, &Idioma_Mapas, 207, nullptr, -1, -1},
    {377, &Idioma_Mapas, 234, nullptr, -1, -1},
    {401, nullptr, 0, "Marcas, ActDesact_NivelZoom!!!!", 44, 44},
    {402, &Idioma_Menu, 12, nullptr, 62, 62},
    {403, &Idioma_Menu, 56, nullptr, 63, 63},
    {404, &Idioma_Balizas, 14, nullptr, 64, 64},
    {405, &Idioma_Menu, 14, nullptr, 13, 13},
    {406, &Idioma_Menu, 15, nullptr, 210, 210},
    {407, &Idioma_Menu, 16, nullptr, 207, 207},
    {408, &Idioma_Balizas, 4, nullptr, 203, 203},
    {409, nullptr, 0, "Descargar WEBS de la zona", 93, 93},
    {410, &Idioma_VetraPocketComm, 5, nullptr, 208, 208},
    {411, nullptr, 0, "Command_Waypoints_Import_JPGs", -1, -1},
    {412, &Idioma_Balizas, 39, nullptr, -1, -1},
    {413, &Idioma_Balizas, 45, nullptr, 203, 203},
    {414, &Idioma_Balizas, 44, nullptr, 63, 63},
    {415, &Idioma_Menu, 156, nullptr, 260, 260},
    {416, &Idioma_Balizas, 37, nullptr, -1, -1},
    {417, &Idioma_Balizas, 36, nullptr, -1, -1},
    {418, &Idioma_Balizas, 59, nullptr, -1, -1},
    {450, &Idioma_Menu, 44, nullptr, 164, 164},
    {451, &Idioma_Menu, 54, nullptr, 257, 257},
    {452, &Idioma_Menu, 95, nullptr, 258, 258},
    {453, &Idioma_MovingMap, 28, nullptr, 254, 254},
    {454, &Idioma_Menu, 76, nullptr, 72, 72},
    {455, &Idioma_3D, 6, nullptr, -1, -1},
    {456, nullptr, 0, "Add this waypoint to the route", -1, -1},
    {457, &Idioma_Balizas, 46, nullptr, 233, 233},
    {501, &Idioma_Opciones, 0, nullptr, 36, 36},
    {502, &Idioma_Menu, 96, nullptr, 40, 40},
    {503, &Idioma_Menu, 0, nullptr, 41, 41},
    {504, &Idioma_Printer, 6, nullptr, 43, 43},
    {505, &Idioma_Menu, 51, nullptr, 42, 42},
    {506, &Idioma_Menu, 1, nullptr, 39, 39},
    {507, nullptr, 0, "Salir y Apagar", 91, 91},
    {508, &Idioma_Menu, 68, nullptr, -1, -1},
    {509, &Idioma_Menu, 123, nullptr, 105, 105},
    {550, &Idioma_Relieves, 93, nullptr, 101, 101},
    {551, nullptr, 0, "Arrancar DovEdar", 149, 149},
    {553, nullptr, 0, "Command_Archivo_DebugAux1", -1, -1},
    {554, &Idioma_Menu, 138, nullptr, 163, 163},
    {555, &Idioma_DorodEDE, 180, nullptr, -1, -1},
    {556, nullptr, 0, "Command_Archivo_Abrir_Web", 163, 163},
    {557, &Idioma_DorodEDE, 184, nullptr, -1, -1},
    {558, nullptr, 0, "Command_Archivo_Start_Server", -1, -1},
    {559, nullptr, 0, "Command_Archivo_DebugAux2", -1, -1},
    {580, &Idioma_DorodEDE, 141, nullptr, 266, 266},
    {581, &Idioma_DorodEDE, 9, nullptr, -1, -1},
    {582, &Idioma_DorodEDE, 10, nullptr, -1, -1},
    {583, &Idioma_Balizas, 60, nullptr, -1, -1},
    {584, nullptr, 0, "Command_Popup_SentTo_Windows", -1, -1},
    {585, nullptr, 0, "Command_Archivo_RecentFiles_Tracks", -1, -1},
    {586, nullptr, 0, "Command_Archivo_RecentFiles_Maps", -1, -1},
    {587, nullptr, 0, "Command_Archivo_RecentFiles_Wpts", -1, -1},
    {588, nullptr, 0, "Command_Archivo_RecentFiles_Rtes", -1, -1},
    {589, nullptr, 0, "Command_Archivo_RecentFiles_Dems", -1, -1},
    {601, &Idioma_Menu, 62, nullptr, 2, 2},
    {602, &Idioma_Menu, 63, nullptr, 219, 219},
    {603, &Idioma_Relieves, 110, nullptr, 214, 214},
    {604, &Idioma_Relieves, 111, nullptr, 215, 215},
    {605, &Idioma_Relieves, 24, nullptr, 179, 179},
    {606, &Idioma_Relieves, 23, nullptr, -1, -1},
    {607, &Idioma_Relieves, 25, nullptr, -1, -1},
    {608, &Idioma_Relieves, 98, nullptr, 211, 211},
    {609, nullptr, 0, "Command_Mapa3D_MPV_a_3DR", -1, -1},
    {610, &Idioma_Relieves, 117, nullptr, -1, -1},
    {611, nullptr, 0, "Command_Mapa3D_Crear_SubDem", -1, -1},
    {650, &Idioma_Relieves, 24, nullptr, 179, 179},
    {651, &Idioma_Relieves, 130, nullptr, 213, 213},
    {652, &Idioma_Relieves, 133, nullptr, -1, -1},
    {653, &Idioma_Relieves, 132, nullptr, 216, 216},
    {654, &Idioma_Relieves, 111, nullptr, 215, 215},
    {655, &Idioma_Relieves, 135, nullptr, -1, -1},
    {656, &Idioma_Relieves, 140, nullptr, -1, -1},
    {657, &Idioma_Relieves, 82, nullptr, -1, -1},
    {658, &Idioma_Relieves, 129, nullptr, -1, -1},
    {659, &Idioma_Relieves, 81, nullptr, -1, -1},
    {660, &Idioma_Relieves, 126, nullptr, -1, -1},
    {661, nullptr, 0, "Create Counturs", -1, -1},
    {701, &Idioma_Menu, 6, nullptr, 1, 1},
    {702, &Idioma_Menu, 7, nullptr, 12, 12},
    {703, &Idioma_Menu, 58, nullptr, 15, 15},
    {704, &Idioma_Menu, 74, nullptr, 279, 279},
    {705, &Idioma_Vuelos, 132, nullptr, 278, 278},
    {706, &Idioma_Menu, 8, nullptr, 10, 31},
    {707, &Idioma_Menu, 9, nullptr, 11, 33},
    {708, &Idioma_Menu, 10, nullptr, 9, 32},
    {709, &Idioma_Vuelos, 128, nullptr, 102, 102},
    {710, nullptr, 0, "Draw Error V IGC points", -1, -1},
    {711, &Idioma_Menu, 65, nullptr, 104, 104},
    {712, nullptr, 0, "Enviar posicion por canal serie durante la animación", 106, 106},
    {713, &Idioma_Menu, 119, nullptr, -1, -1},
    {714, &Idioma_Vuelos, 171, nullptr, 126, 126},
    {715, &Idioma_Vuelos, 172, nullptr, 125, 125},
    {716, &Idioma_Vuelos, 173, nullptr, 137, 137},
    {717, &Idioma_Vuelos, 174, nullptr, 138, 138},
    {718, &Idioma_Vuelos, 136, nullptr, -1, -1},
    {719, &Idioma_Vuelos, 134, nullptr, -1, -1},
    {720, &Idioma_Menu, 116, nullptr, -1, -1},
    {721, &Idioma_Vuelos, 326, nullptr, -1, -1},
    {722, &Idioma_Menu, 155, nullptr, 250, 250},
    {724, &Idioma_Vuelos, 277, nullptr, -1, -1},
    {725, &Idioma_Vuelos, 278, nullptr, -1, -1},
    {726, &Idioma_Opciones, 66, nullptr, -1, -1},
    {727, &Idioma_Opciones, 68, nullptr, -1, -1},
    {728, &Idioma_Opciones, 69, nullptr, -1, -1},
    {729, &Idioma_Vuelos, 222, nullptr, -1, -1},
    {730, nullptr, 0, "Enviar posicion ERR. por canal serie durante la animación", 106, 106},
    {731, nullptr, 0, "Command_Vuelos_EnviarPos_Play_PDA", 106, 106},
    {750, &Idioma_Vuelos, 5, nullptr, 170, 170},
    {751, &Idioma_Menu, 53, nullptr, 256, 256},
    {752, &Idioma_Vuelos, 1, nullptr, 247, 247},
    {753, &Idioma_Vuelos, 8, nullptr, 248, 248},
    {754, &Idioma_Vuelos, 195, nullptr, -1, -1},
    {755, &Idioma_Menu, 85, nullptr, 15, 15},
    {756, &Idioma_Vuelos, 2, nullptr, 220, 220},
    {757, nullptr, 0, "Send to Senderix-PC", -1, -1},
    {758, &Idioma_Vuelos, 196, nullptr, -1, -1},
    {759, &Idioma_Vuelos, 209, nullptr, -1, -1},
    {760, &Idioma_Vuelos, 241, nullptr, 252, 252},
    {761, &Idioma_Menu, 45, nullptr, 31, 31},
    {762, &Idioma_Vuelos, 168, nullptr, 249, 249},
    {763, &Idioma_Vuelos, 56, nullptr, -1, -1},
    {764, &Idioma_Vuelos, 144, nullptr, -1, -1},
    {765, &Idioma_VetraPocketComm, 1, nullptr, -1, -1},
    {766, &Idioma_Menu, 132, nullptr, -1, -1},
    {767, &Idioma_Vuelos, 210, nullptr, -1, -1},
    {768, &Idioma_Vuelos, 211, nullptr, -1, -1},
    {769, &Idioma_Vuelos, 212, nullptr, -1, -1},
    {770, &Idioma_Vuelos, 325, nullptr, -1, -1},
    {771, &Idioma_Vuelos, 192, nullptr, -1, -1},
    {772, &Idioma_Menu, 65, nullptr, -1, -1},
    {773, &Idioma_Menu, 47, nullptr, -1, -1},
    {774, &Idioma_Menu, 90, nullptr, -1, -1},
    {775, &Idioma_Menu, 91, nullptr, -1, -1},
    {776, &Idioma_Menu, 88, nullptr, -1, -1},
    {777, &Idioma_Menu, 92, nullptr, -1, -1},
    {778, &Idioma_Menu, 93, nullptr, -1, -1},
    {779, &Idioma_Menu, 94, nullptr, 15, 15},
    {780, &Idioma_Competicion, 225, nullptr, -1, -1},
    {781, &Idioma_Competicion, 75, nullptr, -1, -1},
    {782, &Idioma_Competicion, 247, nullptr, -1, -1},
    {783, nullptr, 0, "Set here the takeoff point", -1, -1},
    {784, &Idioma_Vuelos, 4, nullptr, 251, 251},
    {786, &Idioma_Vuelos, 129, nullptr, -1, -1},
    {787, &Idioma_Vuelos, 186, nullptr, 239, 239},
    {788, &Idioma_Vuelos, 306, nullptr, -1, -1},
    {789, &Idioma_Vuelos, 290, nullptr, -1, -1},
    {790, &Idioma_Vuelos, 317, nullptr, -1, -1},
    {791, &Idioma_Vuelos, 318, nullptr, -1, -1},
    {792, &Idioma_Vuelos, 310, nullptr, -1, -1},
    {793, &Idioma_Vuelos, 310, nullptr, -1, -1},
    {794, &Idioma_Vuelos, 319, nullptr, -1, -1},
    {795, &Idioma_Vuelos, 307, nullptr, -1, -1},
    {796, &Idioma_Vuelos, 308, nullptr, -1, -1},
    {797, &Idioma_Vuelos, 311, nullptr, -1, -1},
    {801, &Idioma_Menu, 18, nullptr, 16, 16},
    {802, &Idioma_Menu, 19, nullptr, 66, 66},
    {803, &Idioma_Rutas, 1, nullptr, 67, 67},
    {804, &Idioma_Rutas, 6, nullptr, -1, -1},
    {805, &Idioma_Rutas, 28, nullptr, -1, -1},
    {806, &Idioma_Rutas, 34, nullptr, 209, 209},
    {850, &Idioma_Rutas, 26, nullptr, -1, -1},
    {851, &Idioma_Menu, 89, nullptr, 171, 171},
    {852, &Idioma_Rutas, 5, nullptr, 172, 172},
    {853, &Idioma_MovingMap, 29, nullptr, 255, 255},
    {854, &Idioma_Rutas, 16, nullptr, -1, -1},
    {855, &Idioma_Rutas, 4, nullptr, 73, 73},
    {856, nullptr, 0, "Insert Route WPT here", -1, -1},
    {857, &Idioma_Rutas, 24, nullptr, -1, -1},
    {858, &Idioma_Rutas, 25, nullptr, -1, -1},
    {859, &Idioma_VetraPocketComm, 2, nullptr, 227, 227},
    {860, &Idioma_Rutas, 15, nullptr, 224, 224},
    {861, &Idioma_Rutas, 22, nullptr, -1, -1},
    {862, &Idioma_Competicion, 238, nullptr, -1, -1},
    {863, &Idioma_Vuelos, 104, nullptr, -1, -1},
    {864, &Idioma_Vuelos, 105, nullptr, -1, -1},
    {865, &Idioma_Vuelos, 41, nullptr, -1, -1},
    {866, &Idioma_Rutas, 30, nullptr, 225, 225},
    {867, nullptr, 0, "Project a new route waypoint", -1, -1},
    {868, &Idioma_Rutas, 32, nullptr, 67, 67},
    {870, &Idioma_Vuelos, 320, nullptr, -1, -1},
    {871, &Idioma_Rutas, 35, nullptr, -1, -1},
    {872, &Idioma_Vuelos, 321, nullptr, -1, -1},
    {901, &Idioma_Menu, 25, nullptr, 68, 68},
    {902, &Idioma_Menu, 26, nullptr, 69, 69},
    {1001, &Idioma_Menu, 33, nullptr, 37, 37},
    {1002, &Idioma_Menu, 34, nullptr, 71, 71},
    {1003, &Idioma_Menu, 36, nullptr, 70, 70},
    {1005, &Idioma_Menu, 35, nullptr, 72, 72},
    {1006, &Idioma_Rutas, 4, nullptr, 73, 73},
    {1007, nullptr, 0, "Download GPS Almanak", -1, -1},
    {1008, nullptr, 0, "Send Almanak to the GPS", -1, -1},
    {1009, nullptr, 0, "Send the date to the GPS", -1, -1},
    {1010, &Idioma_Menu, 37, nullptr, -1, -1},
    {1011, &Idioma_Menu, 73, nullptr, -1, -1},
    {1012, &Idioma_Comunicaciones, 27, nullptr, -1, -1},
    {1013, &Idioma_Menu, 101, nullptr, -1, -1},
    {1014, &Idioma_Menu, 118, nullptr, 220, 220},
    {1015, &Idioma_Menu, 71, nullptr, -1, -1},
    {1016, &Idioma_Menu, 122, nullptr, -1, -1},
    {1017, &Idioma_Menu, 121, nullptr, -1, -1},
    {1018, &Idioma_Menu, 72, nullptr, -1, -1},
    {1019, &Idioma_VetraPocketComm, 0, nullptr, 221, 221},
    {1020, &Idioma_Comunicaciones, 53, nullptr, -1, -1},
    {1101, &Idioma_Menu, 22, nullptr, 65, 65},
    {1102, &Idioma_Competicion, 119, nullptr, -1, -1},
    {1103, &Idioma_Menu, 21, nullptr, 243, 243},
    {1104, &Idioma_Competicion, 143, nullptr, -1, -1},
    {1105, &Idioma_Competicion, 144, nullptr, -1, -1},
    {1106, &Idioma_Competicion, 155, nullptr, -1, -1},
    {1107, &Idioma_Competicion, 188, nullptr, -1, -1},
    {1108, &Idioma_Competicion, 244, nullptr, -1, -1},
    {1109, &Idioma_Competicion, 245, nullptr, -1, -1},
    {1110, &Idioma_Competicion, 246, nullptr, -1, -1},
    {1111, &Idioma_Competicion, 260, nullptr, 244, 244},
    {1112, nullptr, 0, "Run RACE program", -1, -1},
    {1113, nullptr, 0, nullptr, 151, 151},
    {1114, nullptr, 0, nullptr, 152, 152},
    {1115, nullptr, 0, nullptr, 153, 153},
    {1116, nullptr, 0, nullptr, 154, 154},
    {1117, nullptr, 0, nullptr, 155, 155},
    {1118, nullptr, 0, nullptr, 156, 156},
    {1119, nullptr, 0, nullptr, 157, 157},
    {1120, nullptr, 0, nullptr, 158, 158},
    {1121, nullptr, 0, nullptr, 159, 159},
    {1122, nullptr, 0, nullptr, 160, 160},
    {1123, &Idioma_Competicion, 256, nullptr, 245, 245},
    {1124, &Idioma_Competicion, 257, nullptr, 246, 246},
    {1125, &Idioma_Competicion, 249, nullptr, -1, -1},
    {1126, &Idioma_Competicion, 258, nullptr, -1, -1},
    {1127, &Idioma_Competicion, 261, nullptr, -1, -1},
    {1201, nullptr, 0, "Print the LogBook", 76, 76},
    {1202, &Idioma_Vuelos, 304, nullptr, -1, -1},
    {1203, &Idioma_Vuelos, 303, nullptr, -1, -1},
    {1204, nullptr, 0, "Comanda_LibroVuelo_Guardar_Como", -1, -1},
    {1205, nullptr, 0, "Comanda_LibroVuelo_Sync_GPS", -1, -1},
    {1206, nullptr, 0, "Comanda_LibroVuelo_Sync_PDA", -1, -1},
    {1207, &Idioma_Vuelos, 130, nullptr, -1, -1},
    {1208, &Idioma_Vuelos, 62, nullptr, -1, -1},
    {1209, &Idioma_Vuelos, 43, nullptr, -1, -1},
    {1210, &Idioma_Vuelos, 166, nullptr, -1, -1},
    {1250, &Idioma_Menu, 6, nullptr, -1, -1},
    {1251, &Idioma_Menu, 53, nullptr, -1, -1},
    {1252, &Idioma_Vuelos, 61, nullptr, -1, -1},
    {1301, &Idioma_Menu, 28, nullptr, 4, 4},
    {1302, &Idioma_Menu, 29, nullptr, 3, 3},
    {1303, &Idioma_Menu, 77, nullptr, 79, 79},
    {1304, &Idioma_Menu, 78, nullptr, 80, 80},
    {1305, &Idioma_Menu, 81, nullptr, 81, 81},
    {1306, &Idioma_Menu, 82, nullptr, 82, 82},
    {1307, &Idioma_Menu, 83, nullptr, 83, 83},
    {1308, &Idioma_Relieves, 18, nullptr, 84, 84},
    {1309, &Idioma_Menu, 87, nullptr, 85, 85},
    {1310, &Idioma_Relieves, 80, nullptr, 61, 61},
    {1311, &Idioma_Menu, 10, nullptr, 9, 32},
    {1312, &Idioma_Menu, 8, nullptr, 10, 31},
    {1313, &Idioma_Menu, 9, nullptr, 11, 33},
    {1314, &Idioma_Menu, 86, nullptr, 10, 31},
    {1315, &Idioma_Relieves, 7, nullptr, 88, 88},
    {1316, nullptr, 0, "Orientation Bar", 88, 88},
    {1317, nullptr, 0, "Inclination Bar", 88, 88},
    {1318, nullptr, 0, "Altitude Bar", 88, 88},
    {1319, &Idioma_Relieves, 84, nullptr, 87, 87},
    {1320, &Idioma_Relieves, 128, nullptr, 277, 277},
    {1321, &Idioma_Relieves, 127, nullptr, 90, 90},
    {1322, &Idioma_Relieves, 93, nullptr, 101, 101},
    {1323, &Idioma_3D, 22, nullptr, 92, 92},
    {1324, &Idioma_Relieves, 94, nullptr, 94, 94},
    {1325, &Idioma_Relieves, 95, nullptr, 95, 95},
    {1326, &Idioma_Relieves, 96, nullptr, 96, 96},
    {1327, &Idioma_Relieves, 97, nullptr, 97, 97},
    {1328, nullptr, 0, "Ver rectangulos de texturas", 98, 98},
    {1329, nullptr, 0, "Efectuar cortes", 103, 103},
    {1330, nullptr, 0, "Recentra CentroGiro", -1, -1},
    {1333, nullptr, 0, "Velocidad de Animacion", 88, 88},
    {1334, &Idioma_Relieves, 122, nullptr, 124, 124},
    {1335, &Idioma_Relieves, 121, nullptr, 139, 139},
    {1336, &Idioma_Relieves, 105, nullptr, 127, 127},
    {1337, &Idioma_Relieves, 106, nullptr, 128, 128},
    {1338, &Idioma_Relieves, 113, nullptr, 129, 129},
    {1339, &Idioma_Relieves, 114, nullptr, -1, -1},
    {1340, &Idioma_Relieves, 115, nullptr, -1, -1},
    {1341, &Idioma_Relieves, 116, nullptr, -1, -1},
    {1342, &Idioma_Vuelos, 183, nullptr, 140, 140},
    {1343, &Idioma_Vuelos, 187, nullptr, 143, 143},
    {1344, nullptr, 0, "Turn ContorClockwise", 193, 193},
    {1345, nullptr, 0, "Turn Clockwise", 192, 192},
    {1346, nullptr, 0, "Command_Vistas3D_Acelera", -1, -1},
    {1347, nullptr, 0, "Command_Vistas3D_Frena", -1, -1},
    {1348, nullptr, 0, "Command_Vistas3D_Camara_Exclava_Relativa", 267, 267},
    {1349, &Idioma_3D, 66, nullptr, 276, 276},
    {1350, nullptr, 0, "Command_Vistas3D_Track_Volando", -1, -1},
    {1351, nullptr, 0, "Command_Vistas3D_Track_y_Sobra", -1, -1},
    {1352, nullptr, 0, "Command_Vistas3D_Track_Proyectado", -1, -1},
    {1353, nullptr, 0, "Command_Vistas3D_Modo_Enviar_Vistas", 194, 194},
    {1354, nullptr, 0, "Command_Vistas3D_Modo_Recibir_Vistas", 195, 195},
    {1355, &Idioma_Vuelos, 171, nullptr, 126, 126},
    {1356, &Idioma_Vuelos, 172, nullptr, 125, 125},
    {1357, &Idioma_3D, 46, nullptr, 198, 198},
    {1358, &Idioma_3D, 47, nullptr, 199, 199},
    {1501, &Idioma_Menu, 108, nullptr, -1, -1},
    {1502, &Idioma_Menu, 109, nullptr, -1, -1},
    {1503, &Idioma_Menu, 59, nullptr, -1, -1},
    {1504, &Idioma_Menu, 40, nullptr, -1, -1},
    {1505, &Idioma_Menu, 131, nullptr, 141, 141},
    {1506, &Idioma_DorodEDE, 27, nullptr, -1, -1},
    {1507, nullptr, 0, "Competition Help", 141, 141},
    {1508, &Idioma_VetraPocketComm, 15, nullptr, -1, -1},
    {1509, &Idioma_Menu, 41, nullptr, -1, -1},
    {1510, &Idioma_Menu, 159, nullptr, 275, 275},
    {1601, &Idioma_Relieves, 102, nullptr, 110, 110},
    {1602, &Idioma_Relieves, 28, nullptr, 111, 111},
    {1603, &Idioma_Relieves, 31, nullptr, 112, 112},
    {1604, &Idioma_Relieves, 32, nullptr, 113, 113},
    {1605, &Idioma_Mapas, 115, nullptr, 114, 114},
    {1606, &Idioma_Mapas, 114, nullptr, 115, 115},
    {1607, &Idioma_Relieves, 47, nullptr, 116, 116},
    {1609, &Idioma_Relieves, 30, nullptr, 117, 117},
    {1610, &Idioma_Relieves, 29, nullptr, 118, 118},
    {1611, &Idioma_Relieves, 22, nullptr, 119, 119},
    {1612, &Idioma_Relieves, 48, nullptr, 120, 120},
    {1613, &Idioma_Mapas, 206, nullptr, 121, 121},
    {1614, &Idioma_Mapas, 162, nullptr, 122, 122},
    {1615, &Idioma_Menu, 149, nullptr, 134, 134},
    {1619, nullptr, 0, "Llevar hacia atrás", -1, -1},
    {1620, nullptr, 0, "Llevar hacia delante", -1, -1},
    {1621, nullptr, 0, "Crear tornillo", -1, -1},
    {1622, nullptr, 0, "Asociar mapa Raster", 136, 136},
    {1623, nullptr, 0, "Usar este poligono como Borde Exterior", -1, -1},
    {1624, nullptr, 0, "Crear nuevo vector auxiliar", 147, 147},
    {1625, nullptr, 0, "Reajustar posicion en de todo", -1, -1},
    {1626, nullptr, 0, "Fusion con las lineas paralelas", 148, 148},
    {1627, &Idioma_Mapas, 202, nullptr, 272, 272},
    {1628, nullptr, 0, "Export Line", -1, -1},
    {1629, &Idioma_Mapas, 132, nullptr, 173, 173},
    {1630, nullptr, 0, "Command_EditPol_Edit_Altimetria_Linea", 174, 174},
    {1631, &Idioma_Mapas, 235, nullptr, -1, -1},
    {1634, &Idioma_Mapas, 161, nullptr, 190, 190},
    {1635, &Idioma_Mapas, 160, nullptr, 191, 191},
    {1636, nullptr, 0, "Command_EditPol_Deseleccionar", -1, -1},
    {1637, &Idioma_Mapas, 166, nullptr, 144, 144},
    {1638, &Idioma_Mapas, 167, nullptr, -1, -1},
    {1639, nullptr, 0, "Command_EditPol_Popup_Crear_Linea_Corte_Poligono", -1, -1},
    {1640, &Idioma_Mapas, 168, nullptr, -1, -1},
    {1641, &Idioma_Mapas, 236, nullptr, -1, -1},
    {1642, &Idioma_Mapas, 169, nullptr, -1, -1},
    {1643, &Idioma_Mapas, 237, nullptr, -1, -1},
    {1644, &Idioma_Mapas, 238, nullptr, -1, -1},
    {1645, &Idioma_Mapas, 239, nullptr, -1, -1},
    {1646, &Idioma_Mapas, 182, nullptr, 242, 242},
    {1647, &Idioma_DorodEDE, 201, nullptr, 271, 271},
    {1648, nullptr, 0, "Command_EditPol_Goto_Place_Red_Vectorial", 273, 273},
    {1701, nullptr, 0, "&Abrir Zona", -1, -1},
    {1702, nullptr, 0, "&Abrir Zona", -1, -1},
    {1703, nullptr, 0, "&Abrir Zona", -1, -1},
    {1801, nullptr, 0, "&Abrir Zona", -1, -1},
    {1802, nullptr, 0, "&Cerrar Zona", -1, -1},
    {1803, nullptr, 0, "&Guardar Zona", -1, -1},
    {1804, nullptr, 0, "&Guardar Zona Como...", -1, -1},
    {1805, nullptr, 0, "Crear Zona Nueva", -1, -1},
    {1806, nullptr, 0, "Editar la Zona", -1, -1},
    {1807, nullptr, 0, "Crear nuevo polígono", -1, -1},
    {1808, nullptr, 0, "Juntar Zonas", -1, -1},
    {1809, nullptr, 0, "Escala de la Zona", -1, -1},
    {1901, &Idioma_DorodEDE, 120, nullptr, 175, 175},
    {1902, &Idioma_DorodEDE, 202, nullptr, 274, 274},
    {1903, nullptr, 0, "Set Normal", -1, -1},
    {1904, &Idioma_Balizas, 56, nullptr, 270, 270},
    {1905, nullptr, 0, "Drag Objects", -1, -1},
    {1906, &Idioma_Windows, 24, nullptr, 236, 236},
    {1907, &Idioma_Windows, 25, nullptr, 235, 235},
    {1908, &Idioma_Windows, 26, nullptr, 237, 237},
    {2000, &Idioma_Windows, 22, nullptr, -1, -1},
    {2001, nullptr, 0, nullptr, -1, -1},
    {2002, nullptr, 0, nullptr, -1, -1},
    {2101, nullptr, 0, nullptr, -1, -1},
    {2102, nullptr, 0, nullptr, -1, -1},
    {2201, &Idioma_Vuelos, 107, nullptr, -1, -1},
    {2202, &Idioma_Vuelos, 108, nullptr, -1, -1},
    {2203, &Idioma_Vuelos, 109, nullptr, -1, -1},
    {2204, &Idioma_Vuelos, 198, nullptr, -1, -1},
    {2205, &Idioma_Vuelos, 110, nullptr, -1, -1},
    {2206, &Idioma_Vuelos, 111, nullptr, -1, -1},
    {2207, &Idioma_Vuelos, 231, nullptr, -1, -1},
    {2208, &Idioma_Vuelos, 221, nullptr, -1, -1},
    {2209, &Idioma_Vuelos, 127, nullptr, -1, -1},
    {2210, &Idioma_Vuelos, 270, nullptr, -1, -1},
    {2211, &Idioma_Vuelos, 322, nullptr, -1, -1},
    {2212, &Idioma_Vuelos, 323, nullptr, -1, -1},
    {2214, &Idioma_Vuelos, 265, nullptr, 234, 234},
    {2215, &Idioma_Vuelos, 309, nullptr, -1, -1},
    {2216, &Idioma_Vuelos, 324, nullptr, -1, -1},
    {2217, &Idioma_Vuelos, 316, nullptr, -1, -1},
    {2301, &Idioma_Fotos, 21, nullptr, 231, 231},
    {2302, &Idioma_Fotos, 5, nullptr, 240, 240},
    {2303, &Idioma_Fotos, 25, nullptr, 229, 229},
    {2304, &Idioma_Fotos, 26, nullptr, 230, 230},
    {2350, &Idioma_Fotos, 23, nullptr, 240, 240},
    {2351, &Idioma_Fotos, 22, nullptr, 230, 230},
    {2352, &Idioma_Fotos, 46, nullptr, 101, 101},
    {2353, &Idioma_Fotos, 47, nullptr, 101, 101},
    {2354, &Idioma_Fotos, 48, nullptr, 101, 101},
    {2355, nullptr, 0, "Refresh", -1, -1},
    {2356, &Idioma_Opciones, 151, nullptr, 82, 82},
    {2357, &Idioma_Video, 29, nullptr, 92, 92},
    {2501, nullptr, 0, "Shortest", -1, -1},
    {2502, nullptr, 0, "Fastest", -1, -1},
    {2503, nullptr, 0, "Tolls", -1, -1},
    {2504, nullptr, 0, "Highways", -1, -1},
    {2505, nullptr, 0, "Unpaved", -1, -1},
    {2506, nullptr, 0, "Walking", -1, -1},
};

// Binary search by id. It depends on kTabla being sorted: a row put out of order can make itself
// or others impossible to find, with no error to show for it. The pointer is to static data and
// stays valid for the whole run.
const TEntradaComanda* Busca(int id) {
  const auto* fin = std::end(kTabla);
  const auto* e = std::lower_bound(std::begin(kTabla), fin, id,
                                   [](const TEntradaComanda& a, int b) { return a.id < b; });
  // lower_bound gives the first row whose id is not smaller, so the id must still be compared: 118
  // lands on the row of 119 and yields null. For 2507 it gives the end, which has to be ruled out
  // before the row is read.
  return e != fin && e->id == id ? e : nullptr;
}

// Ids of the context-menu group keep an empty language line as an empty caption.
bool Grupo_Menus_Contexto(int id) { return (id >= 1601 && id <= 2102) || (id >= 2301 && id <= 2357); }

// Builds the caption of the rows that have neither a section nor a fixed text. Such a row added to
// the table needs its own case here; without one the text returned is empty and Texto_Comanda
// decides what is shown. An "&" in the language texts is left in, as the caller removes it
// afterwards.
DString Compuesto(int id) {
  DString t;
  switch (id) {
    case 239:
      // The same line as command 238 with a suffix, so a change of that text reaches both
      // captions.
      t = Idioma_MovingMap.Texto(58);
      t.Anade_Texto(" (Total)");
      break;
    case 335:
      // The line is the one command 334 uses; the suffix tells the two apart.
      t = Idioma_Mapas.Texto(92);
      t.Anade_Texto(" 50%");
      break;
    case 338:
      // Commands 338 and 341 share this line and differ only in the number added.
      t = Idioma_Menu.Texto(99);
      t.Anade_Texto(" 2005");
      break;
    case 341:
      t = Idioma_Menu.Texto(99);
      t.Anade_Texto(" 2006");
      break;
    case 342: {
      std::string s = Idioma_Menu.Texto(5);
      // A leading "&" is stepped over so that the letter after it is raised: "&open" becomes
      // "&Open", and Texto_Comanda then makes it "Open". The length test below covers an empty
      // line and a lone "&". Only a to z are changed; a first letter outside ASCII stays as it is.
      const size_t i = !s.empty() && s[0] == '&' ? 1 : 0;
      if (i < s.size() && s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
      t.Asigna_Texto(s.c_str());
      break;
    }
    case 2001:
      // Quitar may be null; the caption then stays empty. Command 2001 lies in the context-menu
      // group, so the empty text is kept and not turned into "!!!!".
      if (Idioma_Windows.Quitar) t = Idioma_Windows.Quitar->Texto;
      break;
    case 2002:
      if (Idioma_Windows.Agregar) t = Idioma_Windows.Agregar->Texto;
      // Added whether or not Agregar was there, so the caption of 2002 is at least "..".
      t.Anade_Texto("..");
      break;
    case 2101:
    case 2102:
      t = Idioma_Vuelos.Texto(78);
      t.Anade_Texto(": ").Anade_Texto(Idioma_Vuelos.Texto(id == 2101 ? 80 : 79));
      break;
    default:
      // Ten consecutive commands share one pattern, and the number comes from the id: 1113 gives
      // "1 Download Competition track" and 1122 gives "10 Download Competition track". Other ids
      // leave t empty.
      if (id >= 1113 && id <= 1122) t.Formatea("%d Download Competition track", id - 1112);
  }
  return t;
}

}  // namespace

// Finds the row, takes the caption from the first source it has (language line, fixed text,
// compound), puts a visible filler where there is nothing to show, and last removes the
// accelerator mark. The earlier content of texto is discarded in each case, also for an unknown
// id.
void Texto_Comanda(int id, DString& texto) {
  texto.Vacia();
  const TEntradaComanda* e = Busca(id);
  if (e) {
    if (e->seccion)
      texto.Asigna_Texto(e->seccion->Texto(e->linea));
    else if (e->fijo)
      texto.Asigna_Texto(e->fijo);
    else
      texto = Compuesto(id);
  }
  // An unknown id gives "!!!!", even inside the context-menu range: 1608 has no row and gets the
  // filler. A known id of that range with an empty language line, such as 1634, keeps its empty
  // caption, while 104 with an empty line shows "!!!!".
  if (texto.Es_Vacia() && !(e && Grupo_Menus_Contexto(id))) texto.Asigna_Texto("!!!!");
  // The accelerator mark goes, unless the caption shows a literal "&".
  if (texto.Busca_Texto("&&") < 0) {
    // Only the first "&" goes: "&Abrir Zona" becomes "Abrir Zona". With a "&&" anywhere in the
    // text this step is skipped as a whole, so a single mark elsewhere in that caption stays too.
    const int p = texto.Busca_Caracter('&');
    if (p >= 0) {
      // The edit is made on a copy, as Vista only looks into the text that Asigna_Texto is about
      // to replace.
      std::string s(texto.Vista());
      s.erase(size_t(p), 1);
      texto.Asigna_Texto(s.c_str());
    }
  }
}

// The answer -1 has two meanings that the caller cannot tell apart: the id is unknown, or its row
// has no icon. For 201 it gives 14, or 29 when activo is true.
int Icono_Comanda(int id, bool activo) {
  const TEntradaComanda* e = Busca(id);
  if (!e) return -1;
  return activo ? e->icono_activo : e->icono;
}

// Membership comes from the list below alone; the table holds nothing about it. A command that
// shares caption and icon with a listed one does not inherit the answer: 101 is listed, 1301 is
// not. A new repetitive command has to be added here by hand.
bool Es_Comanda_Repetitiva(int id) {
  static constexpr int kRepetitivas[] = {101,  102,  132,  133,  134,  135,  1324, 1325, 1326,
                                         1327, 1336, 1337, 1344, 1345, 1346, 1347, 1357, 1358};
  return std::find(std::begin(kRepetitivas), std::end(kRepetitivas), id) != std::end(kRepetitivas);
}

// Follows the table by itself: the size is taken from the array, so adding a row needs no change
// here.
int Num_Comandas_Tabla() { return int(std::size(kTabla)); }

// Together with Num_Comandas_Tabla this lets a caller walk through the commands: indices from 0 to
// the count minus 1 give the ids in ascending order, and an index outside that range gives -1.
int Comanda_Tabla(int i) { return i >= 0 && i < Num_Comandas_Tabla() ? kTabla[i].id : -1; }

// ---------------------------------------------------------------------------------------
// The lists offered for each kind of command set, built from the table's blocks.

namespace {
// Fixed when the program is built. It lets Bloque_F offer commands 724, 725, the 11xx run and 1507
// in edition 0 only; in other editions those ids do not enter the lists, though their rows stay in
// the table and still have captions.
constexpr bool kSoar = Edicion_Compilada == 0;
}

// Looks through the list as Llena_Tipo last left it, so it answers for that kind and after the
// final removals, not for the table as a whole.
bool TListaTodasComandas::Contiene(int id) const {
  for (int i = 0; i < Num(); ++i)
    if (Comanda(i) == id) return true;
  return false;
}

// Leaves only commands that can be drawn as a button. It looks at the normal icon, not the active
// one, and also drops ids without a row, since Icono_Comanda gives -1 for them. It must run after
// the blocks are added: what is added later is not looked at.
void TListaTodasComandas::Quita_Sin_Icono() {
  // From the end backwards, so that taking out element i does not shift the ones still to be
  // visited.
  for (int i = Num() - 1; i >= 0; --i)
    if (Icono_Comanda(Comanda(i), false) < 0) lista_.Borra_Elem(i);
}

// These three have icons, so they also stay in the lists that go through Quita_Sin_Icono.
void TListaTodasComandas::Bloque_P() {
  for (int id : {1906, 1907, 1908}) Anade(id);
}

// Llena_Tipo passes f as true for kinds 7 to 12 and false elsewhere. The fourteen ids of the first
// loop are common to both; true adds just 128, 141 and 143, false the long run. Where the iconless
// commands are taken out, the zooms 119, 121, 122 and 124 go and 120 stays.
void TListaTodasComandas::Bloque_V(bool f) {
  for (int id : {101, 102, 104, 142, 144, 105, 106, 119, 120, 124, 121, 122, 109, 129}) Anade(id);
  if (!f)
    for (int id : {107, 108, 112, 103, 113, 114, 110, 126, 127, 131, 130, 132, 133,
                   134, 135, 136, 138, 139, 269, 111, 116, 117, 140, 261, 262})
      Anade(id);
  else
    for (int id : {128, 141, 143}) Anade(id);
}

// For kinds 0 and 16, which call it with false, little of the block remains. Commands 253, 260,
// 237, 243 and 254 have no icon and go in Quita_Sin_Icono, and 259 is on the final removal list.
// That leaves 201, 242, 252, 251 and 258 from here.
void TListaTodasComandas::Bloque_G(bool f) {
  for (int id : {201, 242, 252, 251, 258, 253, 259, 260}) Anade(id);
  if (!f)
    for (int id : {237, 243, 254}) Anade(id);
}

// The ids are in the order in which they are to be offered, not in numerical order. That is why
// the full selection's extra commands (215, 231, 218, 226) are added one at a time between the
// common runs: gathering them in one place would move them in the list.
void TListaTodasComandas::Bloque_M(bool f) {
  for (int id : {223, 202, 203, 204, 205}) Anade(id);
  if (!f) Anade(215);
  for (int id : {229, 206}) Anade(id);
  if (!f) Anade(231);
  for (int id : {216, 217}) Anade(id);
  if (!f) Anade(218);
  for (int id : {219, 221, 209, 210, 212, 211, 220, 213}) Anade(id);
  if (!f) Anade(226);
  for (int id : {222, 238, 239, 246, 245, 263, 224, 225, 227, 228, 230, 235}) Anade(id);
  // Of the two ids that true adds, 232 is on the final removal list of Llena_Tipo, so 233 is the
  // one that remains. On the other side, 243 and 254 are also named in Bloque_G(false), so
  // Bloque_X passes them to Anade twice.
  if (f)
    for (int id : {233, 232}) Anade(id);
  else
    for (int id : {214, 236, 243, 254, 244, 256, 257, 248}) Anade(id);
  // 261 and 262 are also in Bloque_V(false), which Bloque_X runs before this block.
  for (int id : {249, 250, 255, 261, 262, 265, 267, 266}) Anade(id);
  // Within this run 278 and 279 are taken out again at the end of Llena_Tipo. In the lists limited
  // to commands with an icon (kinds 2 and 6), 269 is the only one of the run that stays.
  Anade(268, 279);
  // None of these commands has an icon, so they show in the lists of kinds 1, 5 and 7 to 12, but
  // not in those of kinds 2 and 6.
  Anade(2501, 2506);
}

// Two flags, of which three combinations are in use. Kinds 0, 16, 1 and 6 pass false and false,
// kind 5 passes true and false, and kinds 7 to 12 pass true and true. pocket leaves out large runs
// and puts in a few commands of its own; f adds the runs that neither the button nor the key lists
// get. The edition narrows the choice further through kSoar.
void TListaTodasComandas::Bloque_F(bool f, bool pocket) {
  for (int id : {501, 502, 503}) Anade(id);
  if (!pocket)
    for (int id : {504, 505, 550}) Anade(id);
  Anade(506);
  // Reached with f true by kind 5 and by kinds 7 to 12.
  if (f)
    for (int id : {509, 585, 586, 587, 588, 589}) Anade(id);
  for (int id : {554, 556, 553, 559, 558, 555, 557, 301, 302, 303, 304, 316}) Anade(id);
  // One command stands for a whole run: 342 is offered only where pocket is true, in the place
  // where the other kinds get twelve ids, from 305 to 341. Its caption is made in Compuesto.
  if (pocket)
    Anade(342);
  else
    for (int id : {305, 306, 307, 317, 321, 324, 325, 326, 334, 335, 338, 341}) Anade(id);
  for (int id : {318, 323, 327, 333, 330, 331, 314}) Anade(id);
  if (!pocket)
    for (int id : {311, 332, 310, 309, 336, 337}) Anade(id);
  for (int id : {601, 602, 605}) Anade(id);
  if (!pocket)
    for (int id : {603, 604, 606, 607, 608, 610, 609, 611}) Anade(id);
  for (int id : {701, 702}) Anade(id);
  if (!pocket) {
    for (int id : {703, 704}) Anade(id);
    // Inside the branch for pocket false, so 718 and 719 reach the list of kind 5 alone; the other
    // kinds that pass f as true also pass pocket as true.
    if (f)
      for (int id : {718, 719}) Anade(id);
    Anade(705);
  }
  for (int id : {706, 707, 708, 714, 715}) Anade(id);
  if (!pocket)
    for (int id : {716, 717}) Anade(id);
  Anade(709);
  if (!pocket)
    for (int id : {710, 712, 731, 730}) Anade(id);
  Anade(713);
  if (!pocket) {
    for (int id : {711, 720, 721, 722}) Anade(id);
    // Depends on the edition as well as on pocket: 724 and 725 need edition 0 and a kind outside 7
    // to 12.
    if (kSoar)
      for (int id : {724, 725}) Anade(id);
    for (int id : {729, 1202, 1201}) Anade(id);
  }
  for (int id : {402, 403, 405, 406, 407, 408, 413, 414, 412}) Anade(id);
  if (!pocket)
    for (int id : {404, 410, 415, 416, 1904, 409, 411}) Anade(id);
  for (int id : {801, 802, 803, 806}) Anade(id);
  if (!pocket)
    for (int id : {1701, 1702, 1703}) Anade(id);
  // The counterpart of the runs left out: 805 is offered only to kinds 7 to 12.
  if (pocket) Anade(805);
  // The whole competition run hangs on this one test. Outside edition 0, or with pocket true, none
  // of the ids from 1101 to 1127 comes from this block.
  if (kSoar && !pocket) {
    for (int id : {1102, 1103, 1101}) Anade(id);
    Anade(1104, 1110);
    for (int id : {1123, 1124, 1126, 1111, 1127, 1112, 1125}) Anade(id);
    // The ten commands whose numbered captions Compuesto derives from the id.
    Anade(1113, 1122);
  }
  if (!pocket)
    for (int id : {901, 902, 1501, 1502}) Anade(id);
  for (int id : {1503, 1504, 1505}) Anade(id);
  // Tested without pocket, unlike the competition run above: in edition 0 command 1507 is offered
  // to kinds 7 to 12 too.
  if (kSoar) Anade(1507);
  // 1510, 1903 and 1905 are added here but are on the final removal list, so Llena_Tipo does not
  // leave them in a list.
  for (int id : {1508, 1510, 1903, 1506, 1905, 2301, 2302, 2303, 2304, 2357}) Anade(id);
  // These four are on the final removal list as well, so they do not show until their ids are
  // taken off it.
  if (pocket)
    for (int id : {2352, 2353, 2354, 2356}) Anade(id);
}

// With true it adds eleven commands, with false nineteen. Kinds 0 and 16 use false and then drop
// what has no icon, which leaves seven of them: 1001, 1002, 1003, 1005, 1006, 1014 and 1019.
void TListaTodasComandas::Bloque_C(bool f) {
  for (int id : {1001, 1002, 1003, 1005, 1006}) Anade(id);
  if (!f)
    for (int id : {1007, 1008, 1009, 1014, 1019, 1020}) Anade(id);
  for (int id : {1015, 1016, 1017, 1010, 1011, 1012}) Anade(id);
  if (!f)
    for (int id : {1018, 1013}) Anade(id);
}

// Has no flag: kinds 3 and 4 take the same commands and differ only in what Llena_Tipo does around
// the call. The runs are broken up to set the order and to leave out ids that have a row but are
// not offered here: 1305, and 1350 to 1352.
void TListaTodasComandas::Bloque_D() {
  Anade(1301, 1304);
  Anade(1306, 1309);
  Anade(1319);
  Anade(1310, 1314);
  for (int id : {1355, 1356}) Anade(id);
  Anade(1324, 1327);
  for (int id : {1336, 1337, 1334, 1335, 1342}) Anade(id);
  Anade(1338, 1341);
  for (int id : {1343, 1322, 1320, 1321, 1323, 1357, 1358}) Anade(id);
  Anade(1315, 1318);
  // 1328 is on the final removal list, so of these four 1329, 1330 and 1333 can stay, and 1330
  // only where iconless commands are kept.
  for (int id : {1328, 1329, 1330, 1333}) Anade(id);
  Anade(1344, 1349);
  for (int id : {1353, 1354}) Anade(id);
}

// Command 10 comes four times, between groups of commands. The kinds that use this block (1, 5, 7
// to 12 and 17) do not call Quita_Sin_Icono, so its commands without an icon are offered too. Some
// rows of the 16xx range, such as 1631, 1636 and 1638 to 1645, are not named here and so do not
// appear in those lists.
void TListaTodasComandas::Bloque_E() {
  for (int id : {1601, 1901, 1902, 10, 1634, 1635, 1629, 1647, 1648, 10}) Anade(id);
  Anade(1602, 1606);
  for (int id : {10, 1607, 1609, 10}) Anade(id);
  Anade(1610, 1615);
  for (int id : {1646, 1627}) Anade(id);
  Anade(1619, 1623);
  for (int id : {1625, 1624, 1626, 1628, 1630, 1637}) Anade(id);
}

// The wide selection shared by kinds 1, 5 and 6. The flag goes to Bloque_F alone; the other blocks
// get their full form regardless. The order of the calls is the order in which the commands are
// offered.
void TListaTodasComandas::Bloque_X(bool f) {
  Bloque_V(false);
  Bloque_P();
  Bloque_G(false);
  Bloque_M(false);
  Bloque_F(f, false);
  Bloque_C(false);
}

// Builds the list for one kind code of TTipoCjtoComandas: empties it, adds the blocks of that
// kind, and takes out the commands that nothing carries out. Emptying first makes repeated calls
// give the same list instead of a longer one. An unknown kind ends with an empty list.
void TListaTodasComandas::Llena_Tipo(int tipo) {
  lista_.Vacia();
  switch (tipo) {
    // Kinds 0 and 16 are offered the same commands. Bloque_M is not among their blocks; its
    // commands have a list of their own, kind 2. Command 10 can go in before the filter because it
    // has an icon.
    case 0:
    case 16:
      Anade(10);
      Bloque_V(false);
      Bloque_P();
      Bloque_G(false);
      Bloque_F(false, false);
      Bloque_C(false);
      Quita_Sin_Icono();
      break;
    // No call to Quita_Sin_Icono here, so commands without an icon are offered as well; neither is
    // command 10 put at the front.
    case 1:
      Bloque_X(false);
      Bloque_E();
      break;
    case 2:
      Anade(10);
      Bloque_M(false);
      Quita_Sin_Icono();
      break;
    // Kind 3 is kind 4's list with command 10 in front and without the commands that have no icon:
    // 1330, 1339, 1340, 1341, 1346 and 1347 are in the second but not in the first.
    case 3:
      Anade(10);
      Bloque_D();
      Quita_Sin_Icono();
      break;
    case 4:
      Bloque_D();
      break;
    // The only kind that passes true to Bloque_X, which brings in 509, 585 to 589, 718 and 719.
    // Command 11 is offered here and to kind 11, and nowhere else.
    case 5:
      Anade(11);
      Anade(10);
      Bloque_X(true);
      Bloque_E();
      break;
    // Takes the same blocks as kind 1 except Bloque_E, and then only what has an icon.
    case 6:
      Bloque_X(false);
      Quita_Sin_Icono();
      break;
    // The six kinds marked as pocket in the table of sets. They share everything but the first
    // entry: kind 12 begins with 12, 247, 10, kind 11 with 11, 247, 10, and the other four with
    // 247, 10. All the flags are true, which picks the reduced blocks, and nothing is dropped for
    // lack of an icon.
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      if (tipo == 12) Anade(12);
      if (tipo == 11) Anade(11);
      Anade(247);
      Anade(10);
      Bloque_V(true);
      Bloque_G(true);
      Bloque_M(true);
      Bloque_F(true, true);
      Bloque_C(true);
      Bloque_E();
      break;
    // Kinds 13, 14 and 15 name their commands one by one or in runs, since little of them comes
    // from the shared blocks; Bloque_P is the one they have in common with the rest. 329 and 303
    // are ordinary commands added at the end of this list.
    case 13:
      Anade(10);
      Bloque_P();
      for (int id : {450, 868, 651, 2214}) Anade(id);
      Anade(351, 361);
      for (int id : {367, 362, 363, 364, 365, 366, 329, 303}) Anade(id);
      break;
    case 14:
      Anade(10);
      Bloque_P();
      for (int id : {450, 868, 2214, 351, 651, 580}) Anade(id);
      // 757 and 758 fall within this run but are on the final removal list, so they are not
      // offered.
      Anade(750, 769);
      for (int id : {789, 770, 788, 771}) Anade(id);
      // The run begins at 773 and so passes over 772. That command has the same caption line as
      // 711, which is added at the end of this case.
      Anade(773, 787);
      Anade(2201, 2212);
      Anade(711);
      break;
    case 15:
      Anade(10);
      Bloque_P();
      for (int id : {868, 651, 351, 2214}) Anade(id);
      // 456 has a row but is left out between this run and 457.
      Anade(450, 455);
      Anade(457);
      break;
    // 554 otherwise comes from Bloque_F, which is not used for this kind, so it is added by
    // itself.
    case 17:
      Anade(554);
      Bloque_E();
      Bloque_P();
      break;
    default:
      break;
  }
  // Commands that nothing carries out in this program: a user who put one in
  // a menu or on a key would get an entry that does nothing.
  static constexpr int kSinManejador[] = {230, 232, 259, 278, 279, 757, 758, 1328,
                                          1510, 1903, 1905, 2352, 2353, 2354, 2356};
  // Runs for each kind, after its blocks, so a block may name one of these ids without its being
  // offered. When a command gets a handler, its id has to leave kSinManejador, or the lists will
  // go on hiding it. Backwards again, because elements are taken out on the way.
  for (int i = Num() - 1; i >= 0; --i)
    if (std::find(std::begin(kSinManejador), std::end(kSinManejador), Comanda(i)) != std::end(kSinManejador))
      lista_.Borra_Elem(i);
}
