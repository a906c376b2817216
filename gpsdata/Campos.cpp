/*
 * Answers questions about data fields known by integer id: caption, kind of magnitude, unit,
 * decimals, icon and column width. An id is looked up first in a sorted constant table and then
 * among fields registered at run time, whose ids follow their position in a list guarded by a
 * mutex. Registered fields can be written as text lines and read back, and some ids translate to
 * and from IGC codes. TCampos holds an ordered choice of fields with its own text form, and the
 * Lista_Campos functions fill one with the ids offered in each place, several of them depending on
 * the program's edition.
 */
#include "Campos.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "Config_gps.h"
#include "Unidades.h"

namespace {

// Where a built-in caption comes from: a line of a language section, or a
// fixed text.
struct TCampoFijo {
  int32_t id;
  // Null when the caption is the fixed text; linea then has no meaning.
  const char* seccion;
  int32_t linea;
  const char* fijo;
  // The kind handed to Unidades to find unit and decimals; 0 marks a field without one.
  int8_t tipo;
};

// Sorted by id.
// Campos_idioma.cpp lists the language lines this table names.
constexpr TCampoFijo kCampos[] = {
    {0, "DorodEDE", 21, nullptr, 18},
    {1, "DorodEDE", 11, nullptr, 0},
    {2, "Vuelos", 26, nullptr, 10},
    {3, "DorodEDE", 60, nullptr, 3},
    {4, "DorodEDE", 19, nullptr, 3},
    {5, "Vuelos", 27, nullptr, 22},
    {6, "DorodEDE", 63, nullptr, 2},
    {7, "DorodEDE", 22, nullptr, 0},
    {8, "DorodEDE", 17, nullptr, 3},
    {9, "DorodEDE", 16, nullptr, 6},
    {10, "DorodEDE", 23, nullptr, 4},  // DorodEDE 102 outside the flight edition
    {11, "DorodEDE", 67, nullptr, 5},
    {12, "DorodEDE", 64, nullptr, 2},
    {13, "DorodEDE", 38, nullptr, 20},
    {14, "Vuelos", 101, nullptr, 1},
    {15, "Vuelos", 97, nullptr, 0},
    {16, "Vuelos", 116, nullptr, 6},
    {17, "MovingMap", 17, nullptr, 7},
    {18, "DorodEDE", 58, nullptr, 1},
    {19, nullptr, 0, "Coord. GPS", 0},
    {20, "DorodEDE", 59, nullptr, 6},
    {21, "DorodEDE", 61, nullptr, 3},
    {22, "DorodEDE", 62, nullptr, 6},
    {23, "DorodEDE", 37, nullptr, 2},
    {24, "DorodEDE", 21, nullptr, 18},
    {25, "MovingMap", 54, nullptr, 8},
    {26, nullptr, 0, "Radio de Giro Track", 8},
    {27, "MovingMap", 52, nullptr, 9},
    {28, nullptr, 0, "Error", 0},
    {29, "Competicion", 236, nullptr, 0},
    {30, "Competicion", 237, nullptr, 1},
    {31, "Vuelos", 153, nullptr, 11},
    {32, "Vuelos", 266, nullptr, 3},
    {33, "Vuelos", 267, nullptr, 3},
    {34, "DorodEDE", 11, nullptr, 0},
    {35, "Vuelos", 26, nullptr, 10},
    {36, "DorodEDE", 79, nullptr, 2},
    {37, "DorodEDE", 80, nullptr, 2},
    {38, nullptr, 0, "Valid XY point", 22},
    {39, "MovingMap", 18, nullptr, 7},
    {41, "MovingMap", 22, nullptr, 2},
    {42, nullptr, 0, "Vision 3D MovingMap", 0},
    {43, "DorodEDE", 89, nullptr, 2},
    {44, "DorodEDE", 90, nullptr, 2},
    {45, "DorodEDE", 101, nullptr, 0},
    {46, "DorodEDE", 101, nullptr, 0},
    {47, nullptr, 0, "Brujula", 0},
    {48, nullptr, 0, "Barra de Navegación", 0},
    {49, "MovingMap", 46, nullptr, 0},
    {50, nullptr, 0, "Error", 7},
    {51, nullptr, 0, "Error", 7},
    {52, nullptr, 0, "Error", 7},
    {56, "Vuelos", 194, nullptr, 0},
    {57, "DorodEDE", 37, nullptr, 2},
    {58, "Vuelos", 153, nullptr, 11},
    {59, "Vuelos", 202, nullptr, 12},
    {60, "Vuelos", 202, nullptr, 12},
    {61, nullptr, 0, "Potencia", 9},
    {62, "DorodEDE", 23, nullptr, 4},  // DorodEDE 102 outside the flight edition
    {63, "Vuelos", 225, nullptr, 1},
    {64, "MovingMap", 56, nullptr, 1},
    {65, "MovingMap", 57, nullptr, 1},
    {66, nullptr, 0, "Grafica Altimetria", 0},
    {67, "MovingMap", 78, nullptr, 0},
    {68, "DorodEDE", 17, nullptr, 3},
    {69, "DorodEDE", 16, nullptr, 6},
    {70, nullptr, 0, "Sentido giro th", 0},
    {71, "Vuelos", 37, nullptr, 2},
    {72, "Vuelos", 16, nullptr, 3},
    {73, nullptr, 0, "T.Proceso", 0},
    {74, "DorodEDE", 67, nullptr, 5},
    {75, "DorodEDE", 19, nullptr, 3},
    {76, "DorodEDE", 123, nullptr, 3},
    {77, nullptr, 0, "GPS Battery", 0},
    {78, "Competicion", 237, nullptr, 1},
    {79, "Vuelos", 39, nullptr, 20},
    {80, nullptr, 0, "Free Memory", 0},
    {81, nullptr, 0, "Send Status", 0},
    {82, nullptr, 0, "Stress", 0},
    {83, "Vuelos", 207, nullptr, 15},
    {84, "Vuelos", 14, nullptr, 15},
    {85, "Vuelos", 208, nullptr, 15},
    {86, nullptr, 0, "Time", 10},
    {87, "MovingMap", 94, nullptr, 0},
    {88, "Vuelos", 267, nullptr, 3},
    {89, nullptr, 0, "Diferential", 0},
    {90, "DorodEDE", 187, nullptr, 20},
    {91, "DorodEDE", 89, nullptr, 2},
    {92, "DorodEDE", 90, nullptr, 2},
    {93, nullptr, 0, "Atm. Preasure", 0},
    {94, nullptr, 0, "RPM", 0},
    {95, nullptr, 0, "Via actual", 0},
    {96, nullptr, 0, "PK  actual", 0},
    {97, "Balizas", 5, nullptr, 0},
    {98, "DorodEDE", 189, nullptr, 0},
    {100, "Vuelos", 42, nullptr, 0},
    {101, "Vuelos", 9, nullptr, 0},
    {102, "Vuelos", 57, nullptr, 0},
    {103, "Competicion", 4, nullptr, 0},
    {104, "Vuelos", 65, nullptr, 4},
    {105, "Vuelos", 66, nullptr, 4},
    {106, "Vuelos", 67, nullptr, 0},
    {107, "Vuelos", 15, nullptr, 1},
    {108, "Vuelos", 14, nullptr, 0},
    {109, "DorodEDE", 11, nullptr, 0},
    {110, "Vuelos", 12, nullptr, 0},
    {111, "Vuelos", 158, nullptr, 0},  // Vuelos 13 without Use_Flight_for_Track
    {112, "Vuelos", 17, nullptr, 1},
    {113, "Vuelos", 47, nullptr, 0},
    {114, "Vuelos", 40, nullptr, 0},
    {115, "Vuelos", 98, nullptr, 0},
    {116, "Vuelos", 39, nullptr, 20},
    {117, "Vuelos", 19, nullptr, 0},
    {118, "Vuelos", 46, nullptr, 0},
    {119, "Vuelos", 37, nullptr, 2},
    {121, "Vuelos", 38, nullptr, 2},
    {122, "Vuelos", 68, nullptr, 2},
    {123, "Vuelos", 69, nullptr, 2},
    {124, "Vuelos", 70, nullptr, 2},
    {125, "Vuelos", 71, nullptr, 2},
    {126, "Vuelos", 16, nullptr, 3},
    {127, "Vuelos", 18, nullptr, 3},
    {128, "Vuelos", 99, nullptr, 0},
    {129, "Vuelos", 100, nullptr, 0},
    {130, "Vuelos", 58, nullptr, 0},
    {131, "Vuelos", 60, nullptr, 0},
    {132, nullptr, 0, "Número de vuelo en el aparato:", 0},
    {133, "Vuelos", 42, nullptr, 0},
    {135, nullptr, 0, "Error", 0},
    {136, nullptr, 0, "Error", 0},
    {137, "Vuelos", 114, nullptr, 2},
    {138, "Vuelos", 115, nullptr, 2},
    {139, "Vuelos", 125, nullptr, 0},
    {140, "Vuelos", 272, nullptr, 0},
    {141, "Vuelos", 160, nullptr, 0},
    {142, "Vuelos", 159, nullptr, 0},
    {143, "Vuelos", 154, nullptr, 1},
    {144, nullptr, 0, "Email", 0},
    {145, nullptr, 0, "Distancia media entre puntos", 1},
    {146, "TrailHub", 9, nullptr, 0},
    {147, nullptr, 0, "Date of last point", 0},
    {148, "OLC", 25, nullptr, 1},
    {149, "Vuelos", 24, nullptr, 19},
    {152, nullptr, 0, "HDOP", 8},
    {153, "Vuelos", 167, nullptr, 1},
    {154, "Vuelos", 188, nullptr, 0},
    {155, "Vuelos", 189, nullptr, 0},
    {156, "Vuelos", 190, nullptr, 0},
    {157, "Vuelos", 197, nullptr, 0},
    {158, "Vuelos", 200, nullptr, 12},
    {159, "Vuelos", 201, nullptr, 12},
    {160, "DorodEDE", 108, nullptr, 0},
    {161, "Vuelos", 207, nullptr, 0},
    {162, "Vuelos", 208, nullptr, 0},
    {163, "Vuelos", 347, nullptr, 0},
    {164, "DorodEDE", 109, nullptr, 17},
    {165, "Vuelos", 230, nullptr, 3},
    {166, "Vuelos", 229, nullptr, 8},
    {167, "Vuelos", 235, nullptr, 0},
    {168, "Vuelos", 236, nullptr, 0},
    {169, "Vuelos", 22, nullptr, 14},
    {170, nullptr, 0, "3D Icon", 19},
    {171, "Vuelos", 247, nullptr, 0},
    {172, "Opciones", 148, nullptr, 8},
    {173, "Vuelos", 273, nullptr, 0},
    {174, "Vuelos", 296, nullptr, 23},
    {175, "Mapas", 175, nullptr, 20},
    {176, "Vuelos", 297, nullptr, 9},
    {177, "Vuelos", 298, nullptr, 9},
    {178, "Vuelos", 295, nullptr, 24},
    {179, "Vuelos", 348, nullptr, 21},
    {180, "Vuelos", 293, nullptr, 21},
    {181, "Vuelos", 294, nullptr, 21},
    {182, "Vuelos", 299, nullptr, 21},
    {183, "Vuelos", 300, nullptr, 21},
    {184, nullptr, 0, "Title", 0},
    {185, nullptr, 0, "Category", 20},
    {186, "Vuelos", 312, nullptr, 2},
    {200, "Vuelos", 87, nullptr, 4},
    {201, "Vuelos", 88, nullptr, 0},
    {202, "Vuelos", 89, nullptr, 0},
    {203, "Vuelos", 90, nullptr, 0},
    {204, "Vuelos", 203, nullptr, 8},
    {205, "Vuelos", 204, nullptr, 6},
    {206, "Vuelos", 205, nullptr, 3},
    {207, "Vuelos", 206, nullptr, 6},
    {208, "Vuelos", 91, nullptr, 11},
    {209, "Vuelos", 157, nullptr, 11},
    {210, "Vuelos", 191, nullptr, 0},
    {211, "Vuelos", 24, nullptr, 19},
    {212, "Vuelos", 116, nullptr, 6},
    {213, "MovingMap", 55, nullptr, 9},
    {214, "Vuelos", 202, nullptr, 12},
    {215, "Vuelos", 65, nullptr, 4},
    {216, "Vuelos", 66, nullptr, 4},
    {217, "Vuelos", 214, nullptr, 0},
    {300, "MovingMap", 19, nullptr, 8},
    {301, "MovingMap", 20, nullptr, 1},
    {302, "MovingMap", 23, nullptr, 0},
    {303, "MovingMap", 24, nullptr, 0},
    {304, "MovingMap", 25, nullptr, 0},
    {305, "MovingMap", 26, nullptr, 0},
    {306, "Vuelos", 18, nullptr, 3},
    {307, "MovingMap", 27, nullptr, 6},
    {308, "MovingMap", 21, nullptr, 0},
    {309, nullptr, 0, "Dist Made", 1},
    {310, nullptr, 0, "Posicion Ruta DEBUG", 0},
    {311, nullptr, 0, "Porcentaje Ruta", 0},
    {312, "MovingMap", 66, nullptr, 2},
    {313, "MovingMap", 85, nullptr, 6},
    {314, nullptr, 0, "Next Wpt Icon", 0},
    {315, "MovingMap", 65, nullptr, 11},
    {316, "MovingMap", 67, nullptr, 11},
    {330, nullptr, 0, "GPS stat", 20},
    {331, "Vuelos", 24, nullptr, 0},
    {332, "Vuelos", 349, nullptr, 0},
    {401, "Competicion", 10, nullptr, 0},
    {402, "Competicion", 9, nullptr, 0},
    {403, "Competicion", 251, nullptr, 0},
    {404, "Competicion", 237, nullptr, 1},
    {405, "Competicion", 11, nullptr, 0},
    {406, "Competicion", 12, nullptr, 0},
    {407, "Competicion", 14, nullptr, 0},
    {408, "Competicion", 110, nullptr, 0},
    {409, "Competicion", 111, nullptr, 0},
    {410, "Competicion", 13, nullptr, 0},
    {411, "Vuelos", 9, nullptr, 0},
    {412, "Competicion", 218, nullptr, 0},
    {413, nullptr, 0, "GAP2002 Iv", 0},
    {414, "Competicion", 59, nullptr, 0},
    {415, "Competicion", 216, nullptr, 1},
    {416, "Vuelos", 18, nullptr, 3},
    {417, "Competicion", 135, nullptr, 20},
    {418, "Competicion", 97, nullptr, 18},
    {419, "Competicion", 137, nullptr, 0},
    {420, "Competicion", 138, nullptr, 0},
    {421, "Competicion", 197, nullptr, 0},
    {422, "Competicion", 145, nullptr, 0},
    {423, "Competicion", 11, nullptr, 0},
    {424, "Competicion", 243, nullptr, 1},
    {501, "Race", 24, nullptr, 0},
    {502, "Race", 10, nullptr, 0},
    {503, "Race", 11, nullptr, 0},
    {504, nullptr, 0, "GPS Id", 0},
    {505, "Competicion", 163, nullptr, 0},
    {506, "Competicion", 313, nullptr, 0},
    {507, nullptr, 0, "Tiempo Salida Real", 0},
    {508, nullptr, 0, "Takeoff Time", 0},
    {509, nullptr, 0, "Landing Time", 0},
    {510, "Competicion", 252, nullptr, 0},
    {511, "Competicion", 253, nullptr, 0},
    {512, "Competicion", 254, nullptr, 0},
    {513, "Competicion", 255, nullptr, 0},
    {514, nullptr, 0, "Status", 20},
    {515, nullptr, 0, "Sponsor", 0},
    {516, nullptr, 0, "Glider", 0},
    {517, nullptr, 0, "Nation", 0},
    {518, nullptr, 0, "Birthdate", 0},
    {519, "Competicion", 314, nullptr, 20},
    {601, nullptr, 0, "Time without paquets (global)", 15},
    {602, nullptr, 0, "Selected Moving", 0},
    {603, nullptr, 0, "Not Treated Messages", 0},
    {604, nullptr, 0, "Last Messages", 0},
    {605, nullptr, 0, "Id", 0},
    {606, nullptr, 0, "APRS Message", 0},
    {607, "MovingMap", 68, nullptr, 15},
    {608, "MovingMap", 69, nullptr, 10},
    {609, "MovingMap", 70, nullptr, 10},
    {610, nullptr, 0, "Usuarios Con:", 0},
    {611, nullptr, 0, "Canal", 0},
    {612, nullptr, 0, "Flota", 0},
    {701, "Balizas", 6, nullptr, 0},
    {702, "Balizas", 5, nullptr, 0},
    {703, "Vuelos", 24, nullptr, 19},
    {704, nullptr, 0, "Icon Name", 0},
    {705, "DorodEDE", 21, nullptr, 18},
    {706, "Balizas", 24, nullptr, 13},
    {707, "DorodEDE", 20, nullptr, 2},
    {708, "Balizas", 16, nullptr, 14},
    {709, "Balizas", 17, nullptr, 14},
    {710, "DorodEDE", 54, nullptr, 0},
    {711, "Balizas", 15, nullptr, 20},
    {712, nullptr, 0, "Viewing mode", 0},
    {713, "Balizas", 55, nullptr, 8},
    {714, nullptr, 0, "LON", 6},
    {715, nullptr, 0, "LAT", 6},
    {716, "DorodEDE", 173, nullptr, 0},
    {717, "DorodEDE", 124, nullptr, 0},
    {718, "Balizas", 50, nullptr, 22},
    {719, "Balizas", 51, nullptr, 22},
    {720, "Balizas", 52, nullptr, 22},
    {721, "Balizas", 53, nullptr, 22},
    {722, nullptr, 0, "Link", 0},
    {723, nullptr, 0, "View URL", 22},
    {801, "Mapas", 82, nullptr, 0},
    {802, "Mapas", 82, nullptr, 0},
    {803, nullptr, 0, "!!!!", 0},
    {804, nullptr, 0, "!!!!", 0},
    {805, "DorodEDE", 35, nullptr, 13},
    {806, "Mapas", 83, nullptr, 22},
    {807, "Mapas", 84, nullptr, 0},
    {808, nullptr, 0, "Thread status", 0},
    {809, nullptr, 0, "Actual Zoom", 13},
    {810, "Mapas", 12, nullptr, 0},
    {811, "Mapas", 155, nullptr, 0},
    {812, "Mapas", 20, nullptr, 0},
    {813, "Mapas", 13, nullptr, 0},
    {814, "Mapas", 65, nullptr, 0},
    {815, "Mapas", 16, nullptr, 0},
    {816, "Mapas", 18, nullptr, 0},
    {817, "Mapas", 49, nullptr, 20},
    {818, nullptr, 0, "VECT Transparente", 22},
    {819, "Mapas", 158, nullptr, 22},
    {820, nullptr, 0, "Carta Registrada a", 0},
    {821, "Mapas", 159, nullptr, 20},
    {822, "Vuelos", 39, nullptr, 20},
    {823, nullptr, 0, "Memory used for RMAP and ZDEM", 0},
    {824, nullptr, 0, "Map's cache Memory", 0},
    {825, "Mapas", 221, nullptr, 0},
    {826, nullptr, 0, "Map Folder", 0},
    {827, "Mapas", 171, nullptr, 14},
    {828, "Mapas", 172, nullptr, 15},
    {829, nullptr, 0, "Max Memory for ECW driver", 0},
    {830, "Mapas", 178, nullptr, 20},
    {831, nullptr, 0, "Memory used for the map list", 0},
    {832, nullptr, 0, "Map's Cache Max Memory", 0},
    {833, "Mapas", 187, nullptr, 13},
    {834, "Mapas", 188, nullptr, 13},
    {835, "Mapas", 203, nullptr, 22},
    {836, "Mapas", 204, nullptr, 6},
    {837, "Mapas", 224, nullptr, 0},
    {838, nullptr, 0, "MPVF Map's cache Memory", 0},
    {901, nullptr, 0, "ID APRS", 0},
    {902, nullptr, 0, "excluido", 0},
    {903, "Vuelos", 24, nullptr, 19},
    {904, "Vuelos", 276, nullptr, 0},
    {905, nullptr, 0, "Matricula", 0},
    {906, "Vuelos", 245, nullptr, 14},
    {907, nullptr, 0, "Email", 0},
    {1001, "Vuelos", 226, nullptr, 20},
    {1002, "Vuelos", 37, nullptr, 2},
    {1003, "Vuelos", 65, nullptr, 4},
    {1004, "Vuelos", 66, nullptr, 4},
    {1005, "Vuelos", 227, nullptr, 15},
    {1006, "Vuelos", 228, nullptr, 15},
    {1007, "Vuelos", 16, nullptr, 3},
    {1008, "Vuelos", 17, nullptr, 1},
    {1009, "Vuelos", 18, nullptr, 3},
    {1010, "Vuelos", 70, nullptr, 2},
    {1101, "Windows", 20, nullptr, 0},
    {1102, "Windows", 19, nullptr, 0},
    {1103, "Vuelos", 22, nullptr, 14},
    {1104, "Mapas", 122, nullptr, 14},
    {1105, "Mapas", 139, nullptr, 22},
    {1106, "Mapas", 188, nullptr, 13},
    {1107, "DorodEDE", 153, nullptr, 20},
    {1108, "DorodEDE", 154, nullptr, 8},
    {1109, "Mapas", 92, nullptr, 21},
    {1110, "Mapas", 120, nullptr, 20},
    {1111, "Mapas", 175, nullptr, 20},
    {1112, "Mapas", 187, nullptr, 13},
    {1114, "Mapas", 201, nullptr, 20},
    {1115, "DorodEDE", 208, nullptr, 20},
    {1116, "Vuelos", 16, nullptr, 3},
    {1117, nullptr, 0, "CAMPOCAPA_tipo_global", 0},
    {1201, "Rutas", 23, nullptr, 0},
    {1202, "DorodEDE", 7, nullptr, 1},
    {1203, "DorodEDE", 109, nullptr, 17},
    {1204, "Vuelos", 22, nullptr, 14},
    {1205, "DorodEDE", 153, nullptr, 20},
    {1206, "DorodEDE", 154, nullptr, 8},
    {1207, "OLC", 14, nullptr, 20},
    {1208, "Rutas", 42, nullptr, 1},
    {1301, "Rutas", 14, nullptr, 1},
    {1302, "Rutas", 19, nullptr, 1},
    {1303, "DorodEDE", 103, nullptr, 6},
    {1304, nullptr, 0, "WPT number", 0},
    {1305, "Rutas", 43, nullptr, 0},
    {1306, nullptr, 0, "Speed", 3},
    {1307, "Vuelos", 91, nullptr, 11},
    {1401, "Competicion", 127, nullptr, 8},
    {1402, "Windows", 20, nullptr, 0},
    {1403, "Vuelos", 24, nullptr, 19},
    {1502, nullptr, 0, "Scale %", 0},
    {1503, nullptr, 0, "Scale m/pix", 0},
    {1601, "Relieves", 138, nullptr, 0},
    {1602, "Relieves", 139, nullptr, 8},
    {1603, "DorodEDE", 135, nullptr, 20},
    {1604, "DorodEDE", 136, nullptr, 20},
    {1701, "3D", 2, nullptr, 6},
    {1702, "3D", 3, nullptr, 6},
    {1703, "3D", 4, nullptr, 2},
    {1704, "3D", 5, nullptr, 1},
    {1705, "3D", 1, nullptr, 0},
    {1706, nullptr, 0, "zNear", 8},
    {1707, nullptr, 0, "zFar", 8},
    {1801, "Balizas", 41, nullptr, 22},
    {1802, "Balizas", 43, nullptr, 0},
    {1803, "Balizas", 42, nullptr, 20},
    {1804, "DorodEDE", 144, nullptr, 22},
    {1805, nullptr, 0, "CAMPOWPS_database_name", 0},
    {1901, "Vuelos", 226, nullptr, 20},
    {1902, "Vuelos", 39, nullptr, 20},
    {2001, "Relieves", 137, nullptr, 20},
    {2101, "Mapas", 156, nullptr, 20},
    {2201, "DorodEDE", 4, nullptr, 0},
    {2202, "DorodEDE", 151, nullptr, 0},
    {2203, "DorodEDE", 152, nullptr, 0},
    {2204, "Opciones", 15, nullptr, 0},
    {2301, "Balizas", 6, nullptr, 0},
    {2302, "Mapas", 225, nullptr, 20},
    {2303, "Mapas", 121, nullptr, 14},
    {2304, "Mapas", 122, nullptr, 14},
    {2305, "Mapas", 120, nullptr, 20},
    {2306, "Mapas", 92, nullptr, 21},
    {2307, "Mapas", 188, nullptr, 13},
    {2308, "Mapas", 125, nullptr, 22},
    {2309, "Mapas", 124, nullptr, 2},
    {2310, "Mapas", 123, nullptr, 2},
    {2311, "DorodEDE", 153, nullptr, 20},
    {2312, "DorodEDE", 154, nullptr, 8},
    {2313, "Mapas", 128, nullptr, 20},
    {2314, "DorodEDE", 172, nullptr, 1},
    {2315, "DorodEDE", 109, nullptr, 17},
    {2316, "Vuelos", 39, nullptr, 20},
    {2317, "Mapas", 175, nullptr, 20},
    {2318, "Mapas", 223, nullptr, 20},
    {2319, "Vuelos", 24, nullptr, 19},
    {2320, "DorodEDE", 173, nullptr, 0},
    {2401, "Vuelos", 42, nullptr, 0},
    {2402, "DorodEDE", 21, nullptr, 18},
    {2403, "DorodEDE", 183, nullptr, 19},
    {2404, "Mapas", 226, nullptr, 20},
    {2501, "DorodEDE", 175, nullptr, 0},
    {2502, "DorodEDE", 176, nullptr, 0},
    {2503, "DorodEDE", 177, nullptr, 0},
    {2601, nullptr, 0, "velocidad_corredera", 3},
    {2602, nullptr, 0, "water_temperature", 5},
    {2603, nullptr, 0, "depth", 2},
    {2604, nullptr, 0, "aparent_wind_speed", 3},
    {2605, nullptr, 0, "aparent_wind_dir", 6},
    {2606, nullptr, 0, "boat_wind_picture", 0},
    {2607, nullptr, 0, "current_speed", 3},
    {2608, nullptr, 0, "current_dir", 6},
    {2609, nullptr, 0, "rumbo_aparente", 6},
    {2610, nullptr, 0, "CAMPOGPSTIDE_aparent_wind_dir_proa", 0},
    {2611, nullptr, 0, "CAMPOGPSTIDE_wind_dir_proa", 0},
    {2701, "DorodEDE", 193, nullptr, 0},
    {2702, "Race", 19, nullptr, 0},
    {2703, nullptr, 0, "CAMPOGRAL_numero_columnas", 0},
    {2704, nullptr, 0, "CAMPOGRAL_numero_filas", 0},
    {2705, nullptr, 0, "CAMPOGRAL_lista_campos", 0},
    {2801, nullptr, 0, "CAMPOCONT_accion", 0},
};

// Binary search, so a row placed out of id order could be missed. Ids in the gaps give null: 40
// lands on the row of 41, whose id differs.
const TCampoFijo* Busca_Fijo(int id) {
  const auto fin = std::end(kCampos);
  const auto it = std::lower_bound(std::begin(kCampos), fin, id,
                                   [](const TCampoFijo& c, int i) { return c.id < i; });
  return it != fin && it->id == id ? it : nullptr;
}

// Registered fields: the window thread and the slow-task runner both register.
std::mutex mutex_registrados;
// The entry at position i has the id kPrimer_Campo_Registrado + i, so entries must not be removed
// or reordered. Adding one may move the others in memory, so a pointer into the list holds only
// while the mutex is held.
std::vector<TCampoRegistrado> registrados;

// The caller must already hold mutex_registrados; locking here as well would deadlock, as
// std::mutex cannot be taken twice by one thread. Ids below the first registered one give a
// negative index and so null.
const TCampoRegistrado* Busca_Registrado(int id) {
  const int i = id - kPrimer_Campo_Registrado;
  return i >= 0 && i < int(registrados.size()) ? &registrados[size_t(i)] : nullptr;
}

struct TCodigoIGC {
  const char* codigo;
  int32_t id;
};
// Several codes may lead to one field: IAS and TAS both give 4, HDM and HDT give 16, SIV and SIU
// give 13. Campo_a_Codigo_IGC therefore has to choose among them on the way back.
constexpr TCodigoIGC kCodigos_IGC[] = {
    {"VAR", 10}, {"IAS", 4},  {"TAS", 4},  {"HDM", 16}, {"HDT", 16}, {"GSP", 3},
    {"SIV", 13}, {"SIU", 13}, {"WDI", 9},  {"WVE", 8},  {"TMP", 11}, {"ACX", 50},
    {"ACY", 51}, {"ACZ", 52}, {"PUL", 56}, {"DST", 14}, {"RPM", 94},
};

}  // namespace

// Defined with the language sections (Campos_idioma.cpp).
const char* Texto_Linea_Campo(const char* seccion, int linea);

// Gives 0 while no configuration is loaded. The lists below add fields for editions 1 and 4.
int Edicion_Programa() { return config ? int(config->TipoPrograma.Valor()) : 0; }

// The caption may hold a long and a short form parted by a bar. "Speed|Sp" has the bar at 5, so
// corto takes the 2 characters from position 6, "Sp", and the long form is cut to "Speed". Without
// a bar both forms are the same. An id found neither in the table nor among the registered fields
// gives "Error".
void Nombre_Campo(int id, DString& texto, bool corto) {
  texto.Vacia();
  if (const TCampoFijo* c = Busca_Fijo(id)) {
    const char* seccion = c->seccion;
    int linea = c->linea;
    if ((id == 10 || id == 62) && !Es_Edicion_Vuelo()) linea = 102;
    // Without a configuration the line from the table stays in force.
    if (id == 111 && config && !config->Use_Flight_for_Track.Valor()) linea = 13;
    if (seccion)
      texto = Texto_Linea_Campo(seccion, linea);
    else
      texto = c->fijo;
    // Fields 34 and 35 use the same language lines as 1 and 2, so this suffix is what tells the
    // captions apart.
    if (id == 1 || id == 2) texto.Anade_Texto(" (UTC)");
  } else {
    // Only this branch locks, since the fixed table does not change. The caption is assigned while
    // the lock is held because the entry may move afterwards.
    std::lock_guard<std::mutex> l(mutex_registrados);
    if (const TCampoRegistrado* r = Busca_Registrado(id))
      texto = r->Caption;
    else
      texto = "Error";
  }
  texto.Quita_Ampersand();
  const int barra = texto.Busca_Caracter('|');
  if (barra >= 0) {
    if (corto)
      texto = texto.Subcadena_Longitud(barra + 1, texto.Longitud() - barra - 1);
    else
      texto.Corta_En('|');
  }
}

// Gives the fields listed here a shorter name than their caption offers; the rest take the short
// form from Nombre_Campo. The language lines named in the switch are returned as they stand,
// without removing ampersands or splitting at a bar.
void Nombre_Corto_Campo(int id, DString& texto) {
  const char* fijo = nullptr;
  switch (id) {
    case 0: fijo = " "; break;
    case 19: fijo = "Pgps"; break;
    case 21: fijo = "V"; break;
    case 404: fijo = "Dist"; break;
    case 1304: fijo = "#"; break;
    // These cases return at once because the assignment after the switch is only for the fixed
    // texts; fijo is still null here.
    case 11: texto = Texto_Linea_Campo("DorodEDE", 18); return;  // idioma: DorodEDE 18
    case 101: texto = Texto_Linea_Campo("DorodEDE", 92); return;  // idioma: DorodEDE 92
    case 102: texto = Texto_Linea_Campo("DorodEDE", 93); return;  // idioma: DorodEDE 93
    case 133: texto = Texto_Linea_Campo("DorodEDE", 91); return;  // idioma: DorodEDE 91
    case 149: texto = Texto_Linea_Campo("Vuelos", 24); return;    // idioma: Vuelos 24
    default: Nombre_Campo(id, texto, true); return;
  }
  texto = fijo;
}

// An unknown id gives 0, the same answer as a known field without a unit, so this cannot be used
// to test whether a field exists.
int Tipo_Magnitud_Campo(int id) {
  if (const TCampoFijo* c = Busca_Fijo(id)) return c->tipo;
  std::lock_guard<std::mutex> l(mutex_registrados);
  const TCampoRegistrado* r = Busca_Registrado(id);
  return r ? r->Tipo_Magnitud : 0;
}

namespace {
// The user's unit of a kind; kinds without a unit give 0.
int Unidad_Usuario_Tipo(int tipo) {
  // Only an exception thrown as a plain C text is turned into 0; other kinds pass on to the
  // caller.
  try {
    return Unidades.Unidad_Usuario(tipo);
  } catch (const char*) {
    return 0;
  }
}
}  // namespace

// Field 828 has a fixed unit and does not follow the user's choice for its kind.
int Unidad_Campo(int id) { return id == 828 ? 101 : Unidad_Usuario_Tipo(Tipo_Magnitud_Campo(id)); }

// Gives an empty text, not null, when the kind has no unit, so the result can be appended to a
// value directly.
const char* Nombre_Unidad_Campo(int id) {
  try {
    return Unidades.Nombre_Unidad_Usuario(Tipo_Magnitud_Campo(id));
  } catch (const char*) {
    return "";
  }
}

// Kind 0 is settled before asking Unidades. A kind whose lookup throws a text falls back to one
// decimal, the same as a field without a unit such as 94.
int Decimales_Campo(int id) {
  const int tipo = Tipo_Magnitud_Campo(id);
  if (tipo == 0) return id == 1001 ? 0 : 1;
  try {
    return Unidades.Decimales_Usuario(tipo);
  } catch (const char*) {
    return 1;
  }
}

// Fields showing the same thing share an icon, as 1 and 34 do with icon 2. An id without a case
// gives 0, while 39 gives -1, so the two answers must be kept apart.
int Icono_Campo(int id) {
  switch (id) {
    case 0: case 19: case 24: return 1;
    case 1: case 34: return 2;
    case 2: case 35: return 3;
    case 6: case 43: case 44: return 4;
    case 3: case 21: return 5;
    case 10: return 6;
    case 4: return 7;
    case 12: return 8;
    case 29: return 9;
    case 30: return 10;
    case 8: return 11;
    case 9: return 12;
    case 11: case 74: return 13;
    case 16: case 22: return 14;
    case 18: return 15;
    case 15: return 16;
    case 13: return 17;
    case 14: return 18;
    case 23: return 19;
    case 17: case 28: return 20;
    case 20: return 21;
    case 25: case 26: return 22;
    case 27: return 23;
    case 36: return 24;
    case 42: return 25;
    case 56: return 26;
    case 39: return -1;
    default: return 0;
  }
}

// Widths by id; one without a case gets 50. A width stored in a TDatosCampo is separate and is not
// consulted here.
int Ancho_Columna_Campo(int id) {
  switch (id) {
    case 19: case 705: case 1106: case 1112: return 140;
    case 46: return 300;
    case 108: case 112: case 122: case 123: case 127: case 200: case 201: case 701: case 905: case 1105:
      return 70;
    case 110: case 714: case 715: case 1301: case 1302: return 80;
    case 119: case 124: case 186: case 805: case 807: case 1602: return 100;
    case 133: case 702: return 180;
    case 149: return 35;
    case 210: case 402: return 60;
    case 401: return 55;
    case 404: return 40;
    case 406: case 703: case 806: case 1304: return 30;
    case 411: case 1201: return 200;
    case 605: return 75;
    case 606: return 250;
    case 607: case 608: case 609: return 120;
    case 802: case 826: case 1305: case 1601: return 150;
    case 1102: return 130;
    default: return 50;
  }
}

// ---- Registered fields ----

int Registra_Campo(const char* clave, const char* caption, int tipo_magnitud) {
  // A null key or caption is turned into an empty text, so the search and copies below do not meet
  // a null pointer.
  const char* k = clave ? clave : "";
  // Held from the search to the push_back: two threads registering the same key at once would
  // otherwise both miss it and create two ids.
  std::lock_guard<std::mutex> l(mutex_registrados);
  for (TCampoRegistrado& r : registrados)
    if (r.Clave == k) {
      // Registering a known key again keeps its id and its first caption; only the kind is
      // replaced.
      r.Tipo_Magnitud = tipo_magnitud;
      return r.Id;
    }
  TCampoRegistrado r;
  // Must be taken before push_back, while the size is still the new entry's position: with three
  // fields registered, the next gets kPrimer_Campo_Registrado + 3.
  r.Id = kPrimer_Campo_Registrado + int(registrados.size());
  r.Clave = k;
  r.Caption = caption ? caption : "";
  r.Tipo_Magnitud = tipo_magnitud;
  // The text before the first colon says what the field belongs to: "TrkPnt:Pulse" gives 33, the
  // type that Anade_Registrados_Punto asks for. The whole prefix is compared, so "TrkPnt" is not
  // taken for "Trk". Any other prefix, or a key without a colon, leaves Tipo_Elemento at its
  // default.
  const char* dos_puntos = std::strchr(k, ':');
  if (dos_puntos) {
    const std::string_view prefijo(k, size_t(dos_puntos - k));
    if (prefijo == "TrkPnt")
      r.Tipo_Elemento = 33;
    else if (prefijo == "Wpt")
      r.Tipo_Elemento = 2;
    else if (prefijo == "Trk")
      r.Tipo_Elemento = 0;
  }
  registrados.push_back(r);
  return r.Id;
}

// Returns false and empties clave for ids that are not registered, which includes the fixed
// fields.
bool Clave_Campo_Registrado(int id, DString& clave) {
  std::lock_guard<std::mutex> l(mutex_registrados);
  const TCampoRegistrado* r = Busca_Registrado(id);
  if (r)
    clave = r->Clave;
  else
    clave.Vacia();
  return r != nullptr;
}

// Finds a registered field by its exact key without creating it, unlike Registra_Campo; -1 when
// there is none.
int Id_Campo_Registrado(const char* clave) {
  std::lock_guard<std::mutex> l(mutex_registrados);
  for (const TCampoRegistrado& r : registrados)
    if (r.Clave == (clave ? clave : "")) return r.Id;
  return -1;
}

// Copies the whole entry under the lock, so the caller can go on using it after other threads have
// registered more fields. When it returns false, campo is left as it was.
bool Campo_Registrado(int id, TCampoRegistrado& campo) {
  std::lock_guard<std::mutex> l(mutex_registrados);
  const TCampoRegistrado* r = Busca_Registrado(id);
  if (r) campo = *r;
  return r != nullptr;
}

// At the time of the call the registered ids run from kPrimer_Campo_Registrado up to that value
// plus this count minus one. Another thread may add more right after.
int Num_Campos_Registrados() {
  std::lock_guard<std::mutex> l(mutex_registrados);
  return int(registrados.size());
}

// Appends to ids without emptying it, in order of registration.
void Ids_Campos_Registrados_Tipo(int tipo_elemento, Vector<int>& ids) {
  std::lock_guard<std::mutex> l(mutex_registrados);
  for (const TCampoRegistrado& r : registrados)
    if (r.Tipo_Elemento == tipo_elemento) ids.Inserta(r.Id);
}

// A field with key "TrkPnt:Pulse", caption "Pulse" and kind 0 gives "LXSX
// FIELD:TrkPnt:Pulse,Pulse,0". Fixed fields give false and an empty text. Lee_Linea_LXSX_Campo
// splits at the commas, so the line reads back unchanged only while key and caption hold none.
bool Linea_LXSX_Campo(int id, DString& texto) {
  texto.Vacia();
  TCampoRegistrado r;
  // Takes a copy through Campo_Registrado, which does its own locking, so the text is built with
  // the mutex free.
  if (!Campo_Registrado(id, r)) return false;
  texto = "LXSX FIELD:";
  texto.Anade(r.Clave).Anade_Caracter(',').Anade(r.Caption).Anade_Caracter(',').Anade_Entero(r.Tipo_Magnitud);
  return true;
}

// Registers the field described by a line and returns its id, or -1 for a line that is too short
// or has fewer than three parts. Reading the same line twice gives the same id, because
// Registra_Campo finds the key.
int Lee_Linea_LXSX_Campo(const char* texto) {
  const DString linea(texto ? texto : "");
  // 11 is the length of "LXSX FIELD:". Only the length is tested, so the caller must already have
  // recognised the start of the line.
  if (linea.Longitud() < 11) return -1;
  const DString resto = linea.Subcadena_Longitud(11, linea.Longitud() - 11);
  std::vector<DString> partes;
  resto.Trocea(",", partes, -1, true);
  if (partes.size() < 3) return -1;
  return Registra_Campo(partes[0].Texto(), partes[1].Texto(), int(partes[2].Entero()));
}

// Codes must match exactly, capitals included; a null or unknown code gives -1.
int Codigo_IGC_a_Campo(const char* codigo) {
  if (!codigo) return -1;
  for (const TCodigoIGC& c : kCodigos_IGC)
    if (std::strcmp(c.codigo, codigo) == 0) return c.id;
  return -1;
}

void Campo_a_Codigo_IGC(int id, DString& texto) {
  // Settles the fields that have two codes in the table. Without these cases the search below
  // would take the first one, giving HDM for 16 and SIV for 13. The way there and back is thus not
  // exact: TAS becomes field 4, which is written as IAS.
  switch (id) {
    case 4: texto = "IAS"; return;
    case 16: texto = "HDT"; return;
    case 13: texto = "SIU"; return;
    default: break;
  }
  for (const TCodigoIGC& c : kCodigos_IGC)
    if (c.id == id) {
      texto = c.codigo;
      return;
    }
  // Fields without a code still give three letters.
  texto = "XXX";
}

// ---- Field lists ----

TDatosCampo::~TDatosCampo() { delete Subcampos; }

// The sublist is made on first use, so a null Subcampos means no subfields. The field owns it and
// deletes it in its destructor.
TDatosCampo* TDatosCampo::Anyade_Subcampo(int id) {
  if (!Subcampos) Subcampos = new TCampos;
  return Subcampos->Anyade_Campo(id);
}

// Adds at the end without looking for duplicates, so an id can appear twice. The field stays in
// the list; the returned pointer lets the caller fill in more, as Lee_Texto does with the width.
TDatosCampo* TCampos::Anyade_Campo(int id) {
  TDatosCampo* d = new TDatosCampo(id);
  Inserta(d);
  return d;
}

// Positions can be empty, hence the Existe test before the element is read. Gives the first match,
// or -1.
int TCampos::Busca_Campo(int id) const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && Elem_Const(i).Id == id) return i;
  return -1;
}

// Takes out the first field with that id only; a repeated one further on stays. An id that is not
// in the list changes nothing.
void TCampos::Quita_Campo(int id) {
  const int i = Busca_Campo(id);
  if (i >= 0) Borra_Elem(i);
}

// Takes the field out of the list and gives its pointer back, whereas Quita_Campo returns nothing.
// A position outside the list gives null.
TDatosCampo* TCampos::Suelta_Indice(int indice) {
  if (indice < 0 || indice >= Num_Elems()) return nullptr;
  return Quita_Elem(indice);
}

// Only the ids are copied, in order and without empty positions; widths and subfields are left
// behind.
void TCampos::Copia(const TCampos& otra) {
  // Copying a list onto itself cannot take the normal way, as Vacia would erase the source before
  // it is read. Clearing widths and subfields in place leaves the ids with nothing else, as a copy
  // would.
  if (&otra == this) {
    for (int i = 0; i < Num_Elems(); ++i)
      if (Existe(i)) {
        TDatosCampo& d = Elem(i);
        d.Ancho = -1;
        delete d.Subcampos;
        // Must follow the delete, or the field's destructor would free the same sublist again.
        d.Subcampos = nullptr;
      }
    return;
  }
  Vacia();
  for (int i = 0; i < otra.Num_Elems(); ++i)
    if (otra.Existe(i)) Anyade_Campo(otra.Elem_Const(i).Id);
}

// Reads items of the form id or id:width, parted by commas, and appends them to what the list
// already holds. "0:120,45,,3:60:x" adds 0 with width 120, 45 with width -1 and 3 with width 60;
// the empty item is skipped and whatever follows a second colon is ignored. A null text adds
// nothing.
void TCampos::Lee_Texto(const char* texto) {
  // Split here rather than with DString::Trocea, which keeps a leading
  // separator inside the first field.
  const std::string_view t(texto ? texto : "");
  size_t inicio = 0;
  // After the last item inicio becomes size + 1, which ends the loop. A trailing comma, as
  // Escribe_Texto writes, leaves inicio equal to size, and that round finds an empty item and
  // skips it.
  while (inicio <= t.size()) {
    size_t fin = t.find(',', inicio);
    if (fin == std::string_view::npos) fin = t.size();
    const std::string_view item = t.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (item.empty()) continue;
    const size_t dos_puntos = item.find(':');
    // Without a colon dos_puntos is npos and substr takes the whole item.
    const long id = DString(item.substr(0, dos_puntos)).Entero();
    if (id < 0 || id > INT32_MAX) continue;
    long ancho = -1;
    if (dos_puntos != std::string_view::npos) {
      const std::string_view resto = item.substr(dos_puntos + 1);
      ancho = DString(resto.substr(0, resto.find(':'))).Entero();
    }
    // A width beyond 32 bits is brought to the nearest limit and the field kept, while an id out
    // of range drops the item, since a changed id would name another field.
    Anyade_Campo(int(id))->Ancho = int32_t(std::clamp<long>(ancho, INT32_MIN, INT32_MAX));
  }
}

// Appends to texto without emptying it. Field 0 with width 120 followed by 45 without a width
// gives "0:120,45,". Subfields are not written.
void TCampos::Escribe_Texto(DString& texto) const {
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    const TDatosCampo& d = Elem_Const(i);
    texto.Anade_Entero(d.Id);
    // Zero and negative widths are left out, and Lee_Texto gives such a field -1 again.
    if (d.Ancho > 0) texto.Anade_Caracter(':').Anade_Entero(d.Ancho);
    texto.Anade_Caracter(',');
  }
}

// ---- The offered lists ----

namespace {

// Keeps the order given, which becomes the order in the list, and does not look for ids already
// present.
void Anade(TCampos& c, std::initializer_list<int> ids) {
  for (int id : ids) c.Anyade_Campo(id);
}

// Appends the registered fields whose key begins with "TrkPnt:", so fields registered at run time
// appear in the lists that call this.
void Anade_Registrados_Punto(TCampos& c) {
  Vector<int> ids;
  // The ids are copied out first, so the mutex is free again while the list grows.
  Ids_Campos_Registrados_Tipo(33, ids);
  for (int i = 0; i < ids.Num_Elems(); ++i) c.Anyade_Campo(ids.Elem(i));
}

}  // namespace

// Starts from an empty list, and the calls below set the order of the fields. The groups for the
// flight edition and for edition 4 are placed between common ones, so moving a call changes the
// order the caller receives.
void Lista_Campos_Moving_Map(TCampos& c) {
  c.Vacia();
  Anade(c, {19,  21,  41,  62,  74,  300, 301, 302, 303, 304, 305, 307, 308, 306,  313,  20, 18, 22,
            89,  90,  91,  92,  37,  17,  39,  25,  46,  95,  96,  309, 310, 311, 314,  601, 607, 608,
            609, 602, 605, 606, 152, 57,  58,  59,  49,  47,  42,  48,  1502, 1503, 61, 64, 65});
  if (Es_Edicion_Vuelo()) Anade(c, {63, 68, 69, 75, 76, 88, 66, 67, 77, 312, 315, 316, 70});
  Anade(c, {0, 79, 71, 72, 80, 73, 81, 82});
  if (Edicion_Programa() == 4) Anade(c, {2609, 2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608});
  Anade(c, {87, 611, 610, 824, 838, 612, 330});
}

// The same in all editions, and without the registered fields.
void Lista_Campos_Flota(TCampos& c) {
  c.Vacia();
  Anade(c, {605, 19, 89, 41, 606, 607, 904, 903, 905, 46, 608, 609, 21,
            306, 72, 41, 62, 83, 85,  84,  907, 79,  65, 86,  906});
}

// Built in short pieces so that the fields of one edition fall between the common ones.
void Lista_Campos_Barra_Estado(TCampos& c) {
  c.Vacia();
  const bool vuelo = Es_Edicion_Vuelo();
  Anade(c, {0, 45, 23, 34, 35, 3, 4});
  if (vuelo) Anade(c, {29, 30});
  Anade(c, {6, 12, 36});
  if (vuelo) Anade(c, {8, 9});
  Anade(c, {10, 11, 13, 14, 15, 16});
  // One place in the list holds 31 in the flight edition and 60 in the others.
  Anade(c, {vuelo ? 31 : 60});
  if (Edicion_Programa() == 1) Anade(c, {27});
  Anade(c, {56,  94,  100, 101, 109, 110, 108, 107, 112, 126, 127, 118, 119, 121,
            137, 138, 125, 122, 123, 124, 186, 104, 105, 164, 2204, 610, 824});
}

// Does not empty the list, and neither does Lista_Campos_Puntos. That is what lets 100 and 101
// stay ahead of the point fields; a caller that wants only these fields must pass an empty list.
void Lista_Campos_Hint_Track(TCampos& c) {
  Anade(c, {100, 101});
  Lista_Campos_Puntos(c);
  Anade(c, {217});
}

// Appends without emptying, which Lista_Campos_Hint_Track relies on: a call to Vacia here would
// lose the fields it has already added. The registered point fields go last.
void Lista_Campos_Puntos(TCampos& c) {
  Anade(c, {24, 34, 35, 1, 2, 3, 4, 5, 6, 43, 44, 12, 36});
  if (Es_Edicion_Vuelo()) Anade(c, {8, 9, 32, 33});
  Anade(c, {10, 11, 13, 14, 15, 16, 38, 56, 94});
  if (Edicion_Programa() == 1) Anade(c, {60});
  Anade(c, {97, 331, 332, 1301});
  Anade_Registrados_Punto(c);
}

// The registered point fields come after the fixed ones, so registering more does not move the
// positions of those.
void Lista_Campos_Graficas(TCampos& c) {
  c.Vacia();
  const bool vuelo = Es_Edicion_Vuelo();
  Anade(c, {6, 12, 43, 44, 36, 35, 2, 3, 4});
  if (vuelo) Anade(c, {9, 8});
  Anade(c, {10, 11});
  Anade(c, {vuelo ? 31 : 60});
  Anade(c, {16, 32, 33});
  if (vuelo) Anade(c, {29, 30});
  Anade(c, {56, 94});
  Anade_Registrados_Punto(c);
}

// Close to Lista_Campos_Graficas but not the same: it adds 14, leaves out 29 and does not include
// the registered fields. A field added to one list does not reach the other.
void Lista_Campos_Propiedades_Grafica(TCampos& c) {
  c.Vacia();
  const bool vuelo = Es_Edicion_Vuelo();
  Anade(c, {35, 2, 14, 6, 12, 43, 44, 36, 3, 4});
  if (vuelo) Anade(c, {9, 8});
  Anade(c, {10, 11});
  if (vuelo)
    Anade(c, {31, 30});
  else
    Anade(c, {60});
  Anade(c, {16, 32, 33, 56, 94});
}

// Appends to the list as it comes, unlike the lists for graphs. Field 60 is offered in all
// editions here, whereas those lists give either 31 or 60.
void Lista_Campos_Colorear(TCampos& c) {
  const bool vuelo = Es_Edicion_Vuelo();
  Anade(c, {6, 3, 10});
  if (vuelo) Anade(c, {4});
  if (vuelo) Anade(c, {12, 36, 29, 30, 8, 9});
  Anade(c, {11, 27});
  if (vuelo) Anade(c, {31, 32, 33});
  Anade(c, {60, 38, 35, 2, 13, 43, 44, 56, 94});
  Anade_Registrados_Punto(c);
}

// Depends on neither the edition nor the registered fields, as do the lists after it.
void Lista_Campos_Libro_Vuelos(TCampos& c) {
  c.Vacia();
  Anade(c, {130, 102, 109, 110, 108, 131, 113, 101, 605, 104, 105, 106, 107, 143, 111, 112,
            119, 121, 122, 123, 124, 125, 126, 127, 128, 146, 153, 148, 161, 184, 185});
}

// Its ids are all in Lista_Campos_Libro_Vuelos too, though in another order, so a position in one
// list does not serve for the other.
void Lista_Campos_Libro_Vuelos_Graficas(TCampos& c) {
  c.Vacia();
  Anade(c, {130, 102, 109, 110, 108, 131, 104, 105, 113, 122, 125});
}

void Lista_Campos_Tracks(TCampos& c) {
  c.Vacia();
  Anade(c, {149, 133, 101, 102, 108, 109, 110, 111, 119, 121, 104, 105, 126, 107, 112, 116, 117, 169});
}

// Covers the ids 701 to 715 in the order they are offered, not by number; 716 to 723 are in the
// table but not offered here.
void Lista_Campos_Waypoints(TCampos& c) {
  c.Vacia();
  Anade(c, {703, 701, 702, 705, 715, 714, 707, 706, 708, 709, 710, 711, 712, 713, 704});
}

// Offers five of the fields numbered from 801 on; the others still have a caption and a kind when
// asked for by id.
void Lista_Campos_Mapas(TCampos& c) {
  c.Vacia();
  Anade(c, {802, 805, 806, 807, 808});
}
