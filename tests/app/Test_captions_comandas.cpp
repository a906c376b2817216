// What each command shows where a user meets it: its caption in English and
// in Spanish, its icon and the key of the shipped key set. The table says
// what the command's handler does, in the words a menu should use; the
// language file, the icon list, the icon drawings and the key file must
// agree with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Comandas.h"
#include "Idioma_gps.h"
#include "Idioma_util.h"
#include "Vector_comandas.h"

namespace {

namespace fs = std::filesystem;

// A row feeds three tests: its id is looked up in the command table for the two captions, then for
// the icon number, and then in the key file for the key. The captions and the icon are checked one
// way only, so a command with no row here goes unnoticed. The keys are checked both ways, so a key
// added to the key file needs a row as well. Dibujos_Iconos ties an icon number to the text of its
// drawing, which lets a row ask for what the picture shows and not just for its number.
struct Caso {
  // Give each command with a key a single row: the key test counts rows, so a second row for the
  // same command would add one to the total with no key in the file to match it.
  int id;
  const char* ingles;
  const char* espanol;
  // Compared exactly with what Icono_Comanda returns, -1 included. Commands may share a number, as
  // 104 and 123 do with 5. A row with -1 must leave dibujo null, because the drawings are numbered
  // from lines that start with a digit, so -1 is not among them.
  int icono;
  // The whole number is compared, high bits included: 502 expects 0x4053, and a key file holding
  // 0x0053 for it would fail. Zero is a claim too: the test then fails if the key file gives this
  // command a key.
  int tecla;           // in keysL.sxd; 0 for none
  // Searched for as plain text anywhere in the drawing, so the leading word matters. "use disk" is
  // not found in "use smalldisk", which keeps the two disks apart, while "use disk -2 -2" also
  // fixes the numbers that follow the name. A longer piece makes a stricter test that breaks on
  // smaller changes to the drawing.
  const char* dibujo;  // a piece of the icon's drawing; null when any will do
};

// Commands of the shipped menus, toolbars, keys and the context menus of
// tracks, waypoints, waypoint lists, routes and maps.
const Caso kCasos[] = {
    {101, "Zoom in", "Acercar", 4, 0x006B, "use plus"},
    {102, "Zoom out", "Alejar", 3, 0x006D, "use minus"},
    {103, "Measure distance", "Medir distancia", 18, 0, nullptr},
    {104, "Zoom box", "Zoom a recuadro", 5, 0, nullptr},
    {105, "Pan", "Desplazar", 6, 0, nullptr},
    {106, "View all", "Ver todo", 7, 0, nullptr},
    {107, "Map hints", "Indicaciones del mapa", 38, 0, nullptr},
    {108, "Magnifier", "Lupa", 50, 0, nullptr},
    {109, "Overview map", "Mapa de situación", 51, 0, nullptr},
    {112, "3D view", "Vista 3D", 8, 0x007A, nullptr},
    {116, "Rotate map...", "Rotar el mapa...", 223, 0, "use rotate"},
    {123, "Zoom to it", "Encuadrar", 5, 0, nullptr},
    {126, "Data tree", "Árbol de datos", 180, 0, "use tree"},
    {127, "Previous zoom", "Zoom anterior", 196, 0, nullptr},
    // Fixed texts of the command table: the map's pan keys.
    {132, "Command_Vistas_Pan_Arriba", "Command_Vistas_Pan_Arriba", 198, 0x0026, "use up"},
    {133, "Command_Vistas_Pan_Abajo", "Command_Vistas_Pan_Abajo", 199, 0x0028, "use down"},
    {134, "Command_Vistas_Pan_Izquierda", "Command_Vistas_Pan_Izquierda", 200, 0x0025, "use left"},
    {135, "Command_Vistas_Pan_Derecha", "Command_Vistas_Pan_Derecha", 201, 0x0027, "use right"},
    {151, "Properties", "Propiedades", -1, 0, nullptr},
    {201, "Moving map", "Mapa móvil", 14, 0, nullptr},
    {203, "New track segment", "Nuevo segmento de track", 52, 0, nullptr},
    {205, "Mark the GPS position", "Marcar la posición del GPS", 54, 0, nullptr},
    {206, "Change the map automatically", "Cambiar de mapa automáticamente", 22, 0, nullptr},
    {209, "Next section colour", "Siguiente color de tramo", 55, 0, nullptr},
    {210, "Section line width", "Grosor de la línea del tramo", 56, 0, nullptr},
    {212, "Fixed ring", "Anillo fijo", 57, 0, nullptr},
    {216, "Keep the GPS centred", "Mantener el GPS centrado", 26, 0, nullptr},
    {217, "Look ahead", "Mirar hacia delante", 25, 0, nullptr},
    {218, "Keep the GPS in the central zone", "Mantener el GPS en la zona central", 27, 0, nullptr},
    {219, "Move the map only when needed", "Mover el mapa solo cuando haga falta", 21, 0, nullptr},
    {221, "Rotate the map with the course", "Girar el mapa con el rumbo", 23, 0, nullptr},
    {242, "Second serial link", "Segundo puerto serie", 186, 0, nullptr},
    {301, "Open map...", "Abrir mapa...", 132, 0, "use folder"},
    {302, "Close all maps", "Cerrar todos los mapas", 45, 0, "use cross"},
    {303, "Map list", "Lista de mapas", 46, 0, "use list"},
    {304, "Map properties...", "Propiedades del mapa...", 58, 0, "use props"},
    {305, "Map index", "Índice de mapas", 34, 0, nullptr},
    {306, "Open an image as a map...", "Abrir una imagen como mapa...", 47, 0, nullptr},
    {316, "Open a map by format...", "Abrir un mapa por formato...", 206, 0, nullptr},
    {317, "Join maps...", "Unir mapas...", 205, 0, nullptr},
    {321, "Vector map from tracks...", "Mapa vectorial con los tracks...", -1, 0, nullptr},
    {339, "Map folders", "Carpetas de mapas", 228, 0, nullptr},
    {351, "Open the best map here", "Abrir el mejor mapa de aquí", 165, 0, nullptr},
    {353, "Close map", "Cerrar mapa", 45, 0, "use cross"},
    {354, "Map properties...", "Propiedades del mapa...", 58, 0, "use props"},
    {355, "Make it the current map", "Hacerlo el mapa actual", -1, 0, nullptr},
    {359, "Calibrate map...", "Calibrar mapa...", 48, 0, nullptr},
    {360, "Send map to the pocket device", "Enviar el mapa al dispositivo de bolsillo", 226, 0, nullptr},
    {362, "Edit vector map", "Editar mapa vectorial", 131, 0, nullptr},
    {363, "Save map as...", "Guardar mapa como...", 222, 0, "use smalldisk"},
    {364, "Layer manager", "Gestor de capas", 145, 0, nullptr},
    {365, "Move the calibration", "Mover la calibración", -1, 0, nullptr},
    {368, "Load the image", "Cargar la imagen", -1, 0, nullptr},
    {373, "New map image", "Nueva imagen del mapa", -1, 0, nullptr},
    {374, "Save", "Guardar", 133, 0, "use smalldisk"},
    {402, "Open waypoints...", "Abrir waypoints...", 62, 0, "use folder"},
    {403, "Close waypoints", "Cerrar waypoints", 63, 0, "use cross"},
    {404, "Print waypoints...", "Imprimir waypoints...", 64, 0, "use printer"},
    {405, "Waypoint list", "Lista de waypoints", 13, 0, nullptr},
    {406, "Save waypoints", "Guardar waypoints", 210, 0, "use disk"},
    {407, "Save waypoints as...", "Guardar waypoints como...", 207, 0, "use disk"},
    {408, "New waypoint", "Nuevo waypoint", 203, 0, "use plus"},
    {410, "Send waypoints to the pocket device", "Enviar las balizas al dispositivo de bolsillo", 208, 0, nullptr},
    {450, "New waypoint here", "Nuevo waypoint aquí", 164, 0, "use plus"},
    {451, "Properties", "Propiedades", 257, 0, "use props"},
    {452, "Delete", "Borrar", 258, 0, "use cross"},
    {454, "Send to the GPS", "Enviar al GPS", 72, 0, nullptr},
    {457, "Project a waypoint", "Proyectar un waypoint", 233, 0, nullptr},
    {501, "Options...", "Opciones...", 36, 0, nullptr},
    {502, "Save all", "Guardar todo", 40, 0x4053, "use disk -2 -2"},
    {503, "Close all", "Cerrar todo", 41, 0, "use cross"},
    {504, "Print...", "Imprimir...", 43, 0x4050, "use printer"},
    {505, "Export web page...", "Exportar página web...", 42, 0, nullptr},
    {506, "Exit", "Salir", 39, 0x8058, nullptr},
    {509, "Recent files", "Ficheros recientes", 105, 0, nullptr},
    {550, "Save image as...", "Guardar imagen como...", 101, 0, "use smalldisk"},
    {555, "Run a script...", "Ejecutar un script...", -1, 0, nullptr},
    {557, "Script editor", "Editor de scripts", -1, 0, nullptr},
    {580, "Send by e-mail", "Enviar por correo electrónico", 266, 0, nullptr},
    {601, "Open DEM...", "Abrir relieve...", 2, 0, "use folder"},
    {602, "DEM list", "Lista de relieves", 219, 0, "use list"},
    {603, "Save DEM", "Guardar el relieve", 214, 0, "use smalldisk"},
    {604, "Save DEM as...", "Guardar el relieve como...", 215, 0, "use smalldisk"},
    {605, "Close DEM", "Cerrar el relieve", 179, 0, "use cross"},
    {608, "Import 3D map...", "Importar mapa 3D...", 211, 0, nullptr},
    {651, "Open the indexed map here", "Abrir el mapa indexado de aquí", 213, 0, nullptr},
    // The relief's context menu.
    {650, "Close DEM", "Cerrar el relieve", 179, 0, "use cross"},
    {652, "Draw DEMs on the map", "Dibujar los DEM en el mapa", -1, 0, nullptr},
    {653, "Properties", "Propiedades", 216, 0, "use props"},
    {654, "Save DEM as...", "Guardar el relieve como...", 215, 0, "use smalldisk"},
    {655, "View options...", "Opciones de la vista...", -1, 0, nullptr},
    {656, "Send relief to the pocket device", "Enviar el relieve al dispositivo de bolsillo", -1, 0, nullptr},
    {657, "Export as a map image (BMP)...", "Exportar como imagen de mapa (BMP)...", -1, 0, nullptr},
    {658, "Fill DEM holes", "Rellenar los huecos del DEM", -1, 0, nullptr},
    {659, "Move relief...", "Mover el relieve...", -1, 0, nullptr},
    {660, "Join the DEMs into one DEM...", "Unir los DEM en un solo DEM...", -1, 0, nullptr},
    // A fixed text of the command table, misspelt as it is given.
    {661, "Create Counturs", "Create Counturs", -1, 0, nullptr},
    {701, "Open track...", "Abrir track...", 1, 0x404F, "use folder"},
    {702, "Track list", "Lista de tracks", 12, 0, "use list"},
    {703, "Graphs", "Gráficas", 15, 0, nullptr},
    {704, "Logbook", "Libro de vuelo", 279, 0, nullptr},
    {705, "Track server", "Servidor de tracks", 278, 0, nullptr},
    {706, "Play", "Reproducir", 10, 0, "use play"},
    {707, "Pause", "Pausa", 11, 0, "use pause"},
    {708, "Stop", "Parar", 9, 0, "use stop"},
    {711, "Variable colour", "Color variable", 104, 0, nullptr},
    {721, "Simulate a track", "Simular un ploteo", -1, 0, nullptr},
    {726, "Whole tracks", "Tracks enteros", -1, 0, nullptr},
    {727, "Only the part played", "Solo la parte reproducida", -1, 0, nullptr},
    {728, "Only the part still to play", "Solo la parte por reproducir", -1, 0, nullptr},
    {750, "Close track", "Cerrar track", 170, 0, "use cross"},
    {751, "Properties...", "Propiedades...", 256, 0, "use props"},
    {752, "Save track", "Guardar track", 247, 0, "use disk"},
    {753, "Save track as...", "Guardar track como...", 248, 0, "use disk"},
    {754, "Route from the track...", "Ruta a partir del track...", -1, 0, nullptr},
    {755, "Track graphs", "Gráficas del track", 15, 0, nullptr},
    {756, "Send to the GPS", "Enviar al GPS", 220, 0, "use send"},
    {760, "Edit this point", "Editar este punto", 252, 0, nullptr},
    {761, "Play from here", "Reproducir desde aquí", 31, 0, nullptr},
    {762, "Edit track", "Editar track", 249, 0, nullptr},
    {763, "Add to the logbook", "Añadir al libro de vuelos", -1, 0, nullptr},
    {764, "Send to the track server", "Enviar al servidor de tracks", -1, 0, nullptr},
    {765, "Send track to the pocket device", "Enviar el track al dispositivo de bolsillo", -1, 0, nullptr},
    {766, "Optimise for the contest...", "Optimizar para el concurso...", -1, 0, nullptr},
    {767, "Section properties", "Propiedades del tramo", -1, 0, nullptr},
    {768, "Split the track here", "Dividir el track aquí", -1, 0, nullptr},
    {769, "Delete this section", "Borrar este tramo", -1, 0, nullptr},
    {771, "Thermals to waypoints", "Térmicas a waypoints", -1, 0, nullptr},
    {773, "Delete point", "Borrar punto", -1, 0, nullptr},
    {774, "Sub-track starts here", "El subtrack empieza aquí", -1, 0, nullptr},
    {775, "Sub-track ends here", "El subtrack acaba aquí", -1, 0, nullptr},
    {777, "Delete the sub-track", "Borrar el subtrack", -1, 0, nullptr},
    {778, "Save the sub-track as...", "Guardar el subtrack como...", -1, 0, nullptr},
    {779, "Sub-track graphs", "Gráficas del subtrack", 15, 0, nullptr},
    {784, "Point list", "Lista de puntos", 251, 0, "use list"},
    {786, "Close the other tracks", "Cerrar los otros tracks", -1, 0, nullptr},
    {787, "Section list", "Lista de tramos", 239, 0, nullptr},
    {788, "Save this section as...", "Guardar este tramo como...", -1, 0, nullptr},
    {789, "Copy the selected stretch", "Copiar el trozo seleccionado", -1, 0, nullptr},
    {791, "Refresh the view", "Refrescar la vista", -1, 0, nullptr},
    {793, "Remove all section marks", "Quitar todas las marcas de tramo", -1, 0, nullptr},
    {797, "Remove close section marks", "Quitar las marcas de tramo cercanas", -1, 0, nullptr},
    {801, "Open route...", "Abrir ruta...", 16, 0, "use folder"},
    {802, "Route list", "Lista de rutas", 66, 0, "use list"},
    {803, "New route", "Nueva ruta", 67, 0, "use plus"},
    {806, "Close all routes", "Cerrar todas las rutas", 209, 0, "use cross"},
    {850, "Edit route", "Editar ruta", -1, 0, nullptr},
    {851, "Route properties...", "Propiedades de la ruta...", 171, 0, nullptr},
    {852, "Close route", "Cerrar ruta", 172, 0, "use cross"},
    {853, "Follow this route", "Seguir esta ruta", 255, 0, nullptr},
    {854, "Reverse route", "Invertir ruta", -1, 0, nullptr},
    {855, "Send route to GPS", "Enviar ruta al GPS", 73, 0, "use send"},
    {859, "Send route to the pocket device", "Enviar la ruta al dispositivo de bolsillo", 227, 0, nullptr},
    {860, "Save route", "Guardar ruta", 224, 0, "use disk"},
    {861, "Route to track", "Ruta a track", -1, 0, nullptr},
    {863, "On the screen", "En pantalla", -1, 0, nullptr},
    {864, "In the logbook", "En el libro de vuelo", -1, 0, nullptr},
    {865, "Graphs", "Gráficas", -1, 0, nullptr},
    {866, "Save route as...", "Guardar ruta como...", 225, 0, "use disk"},
    {868, "Start a new route here", "Empezar una nueva ruta aquí", 67, 0, "use plus"},
    {1001, "Download tracks from GPS", "Descargar tracks del GPS", 37, 0, "use recv"},
    {1002, "Download waypoints from GPS", "Descargar waypoints del GPS", 71, 0, "use recv"},
    {1003, "Download routes from GPS", "Descargar rutas del GPS", 70, 0, "use recv"},
    {1005, "Send waypoints to GPS", "Enviar waypoints al GPS", 72, 0, "use send"},
    {1006, "Send route to GPS", "Enviar ruta al GPS", 73, 0, "use send"},
    {1010, "GPS information", "Información del GPS", -1, 0, nullptr},
    {1011, "Turn GPS off", "Apagar el GPS", -1, 0, nullptr},
    {1013, "GPS link settings...", "Configuración del enlace GPS...", -1, 0, nullptr},
    {1014, "Send tracks to GPS", "Enviar tracks al GPS", 220, 0, "use send"},
    {1015, "Delete tracks from GPS", "Borrar los tracks del GPS", -1, 0, nullptr},
    {1016, "Delete waypoints from GPS", "Borrar los waypoints del GPS", -1, 0, nullptr},
    {1017, "Delete routes from GPS", "Borrar las rutas del GPS", -1, 0, nullptr},
    {1018, "GPS name...", "Nombre del GPS...", -1, 0, nullptr},
    {1019, "Download from the pocket device", "Descargar del dispositivo de bolsillo", 221, 0, nullptr},
    {1301, "Zoom in", "Acercar", 4, 0, nullptr},
    {1302, "Zoom out", "Alejar", 3, 0, nullptr},
    {1311, "Stop", "Parar", 9, 0, nullptr},
    {1312, "Play", "Reproducir", 10, 0, nullptr},
    {1313, "Pause", "Pausa", 11, 0, nullptr},
    {1322, "Save image as...", "Guardar imagen como...", 101, 0, "use smalldisk"},
    // The rest of the 3D view's bar and keys: each reads what its handler in
    // the 3D frame does.
    {1303, "Initial view", "Vista inicial", 79, 0, nullptr},
    {1304, "Perspective", "Perspectiva", 80, 0, nullptr},
    {1306, "Lights", "Luces", 82, 0, nullptr},
    {1307, "Flight simulator", "Simulador de vuelo", 83, 0, nullptr},
    {1309, "Continuous turn", "Giro continuo", 85, 0, nullptr},
    {1314, "Play the tracks", "Reproducir los tracks", 10, 0, nullptr},
    {1319, "Track on the ground", "Track sobre el suelo", 87, 0, nullptr},
    {1320, "Regenerate the 3D model now", "Regenerar ahora el modelo 3D", 277, 0, nullptr},
    {1321, "Regenerate automatically", "Regenerar automáticamente", 90, 0, nullptr},
    {1323, "Record an AVI video", "Grabar un vídeo AVI", 92, 0, nullptr},
    {1324, "Move forward", "Avanzar", 94, 0, nullptr},
    {1325, "Move backward", "Retroceder", 95, 0, nullptr},
    {1326, "Turn right", "Girar a la derecha", 96, 0, nullptr},
    {1327, "Turn left", "Girar a la izquierda", 97, 0, nullptr},
    {1334, "Show thermals", "Mostrar las térmicas", 124, 0, nullptr},
    {1335, "Show tracks", "Mostrar los tracks", 139, 0, nullptr},
    {1338, "Full screen", "Pantalla completa", 129, 0, nullptr},
    {1339, "Smaller 3D objects", "Objetos 3D más pequeños", -1, 0, nullptr},
    {1340, "Larger 3D objects", "Objetos 3D más grandes", -1, 0, nullptr},
    {1341, "Normal size of the 3D objects", "Tamaño normal de los objetos 3D", -1, 0, nullptr},
    {1342, "Show distances", "Mostrar las distancias", 140, 0, nullptr},
    {1343, "Vario beep in 3D", "Pitido del variómetro en 3D", 143, 0, nullptr},
    {1349, "Steer with the mouse (steering wheel)", "Pilotar con el ratón (volante)", 276, 0, nullptr},
    {1504, "About...", "Acerca de...", -1, 0, nullptr},
    {1601, "Cancel editing", "Cancelar la edición", 110, 0, nullptr},
    {1602, "Relief altitude here...", "Altitud del relieve aquí...", 111, 0, nullptr},
    {1603, "Edge line", "Línea de arista", 112, 0, nullptr},
    {1604, "River line", "Línea de río", 113, 0, nullptr},
    {1610, "Line properties...", "Propiedades de la línea...", 118, 0, nullptr},
    // The line editor's context menu.
    {1631, "Apply the line to the reliefs' elevations", "Aplicar la línea a las altitudes de los relieves", -1, 0,
     nullptr},
    {1641, "Trace along the map picture", "Trazar siguiendo la imagen del mapa", -1, 0, nullptr},
    {1643, "Make a hole at the cursor", "Hacer un agujero en el cursor", -1, 0, nullptr},
    {1644, "Layer of the line", "Capa de la línea", -1, 0, nullptr},
    {1645, "Cut the other lines", "Cortar las otras líneas", -1, 0, nullptr},
    {1901, "Undo", "Deshacer", 175, 0x405A, nullptr},
    {1902, "Redo", "Rehacer", 274, 0x4059, nullptr},
    {1906, "Copy", "Copiar", 236, 0, "rect 3 2 9 12"},
    {1907, "Cut", "Cortar", 235, 0, "circle 5 16 3"},
    {1908, "Paste", "Pegar", 237, 0, "rect 4 3 12 15"},
    {2201, "Offset the track...", "Desplazar el track...", -1, 0, nullptr},
    {2202, "Altitudes from the reliefs", "Altitudes de los relieves", -1, 0, nullptr},
    {2205, "Split at time gaps", "Dividir en los saltos de tiempo", -1, 0, nullptr},
    {2206, "Trim the stops at start and end", "Recortar las paradas del inicio y del final", -1, 0, nullptr},
    {2207, "Reduce the number of points...", "Reducir el número de puntos...", -1, 0, nullptr},
    {2209, "Remove points with wrong times", "Quitar los puntos con horas erróneas", -1, 0, nullptr},
    {2210, "Wind and airspeed", "Viento y velocidad aérea", -1, 0, nullptr},
    {2214, "Waypoint with the relief altitude", "Waypoint con la altitud del relieve", 234, 0, nullptr},
    {2215, "Reverse the track", "Invertir el track", -1, 0, nullptr},
    {2350, "Show the photo", "Ver la foto", 240, 0, nullptr},
    {2351, "Close the folder", "Cerrar la carpeta", 230, 0, nullptr},
};

// Gives each test its own copy of the language file and takes the loaded language away afterwards.
// The language itself is left to the test: only the caption test selects one, since the other two
// compare numbers and drawings.
class CaptionsComandas : public idioma_test::Entorno {
 protected:
  // The base set-up has to come first, because the copy below is written into the folder behind
  // dir.
  void SetUp() override {
    Entorno::SetUp();
    // copy_file throws when the source is missing and also when the target already exists, so
    // either case fails the test here and not later as a row of wrong captions. The target must
    // therefore not be there yet when this runs.
    fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("idioma.def"));
  }
  // Undoes SetUp in reverse order: first the language, then the base environment.
  void TearDown() override {
    // Idioma_Def_GPS is not a member of the fixture, so a language chosen by one test would
    // otherwise still be there for the next test run in the same process.
    Idioma_Def_GPS.Quita_Secciones();
    Entorno::TearDown();
  }
  // Texto_Comanda fills a DString that dies when this function returns, so the text is copied into
  // a std::string and no pointer into it is handed out. The std::string also makes EXPECT_EQ
  // compare characters with the table's const char*; two plain pointers would be compared by
  // address.
  static std::string Texto(int id) {
    DString t;
    Texto_Comanda(id, t);
    return t.Texto();
  }
};

// The drawing of each 20-pixel icon, from the table the icon strip is drawn
// from (a test elsewhere holds the strip to that table).
std::map<int, std::string> Dibujos_Iconos() {
  // A file that cannot be opened raises no error here: the loop reads nothing and the map comes
  // back empty. The caller has to check the size before it relies on the result.
  std::ifstream f(fs::path(SENDERIX_SOURCE_DIR) / "tools" / "botones" / "botones.txt");
  std::map<int, std::string> r;
  // Starts false, so numbered lines before the first heading are ignored. Each later heading sets
  // it afresh, which ends the wanted section as soon as another one begins.
  bool en_tira = false;
  for (std::string l; std::getline(f, l);) {
    // rfind with position 0 can match only at the start of the line, so this is a "starts with"
    // test that does not search the rest. The prefix has no closing bracket, so the heading may
    // carry more text after the file name and still count.
    if (!l.empty() && l[0] == '[') en_tira = l.rfind("[buttons20.bmp", 0) == 0;
    // The first colon followed by a space parts the number from the drawing; later ones stay in
    // the drawing. For "4: use plus" dos is 1, the number is "4" and the drawing is "use plus".
    const size_t dos = l.find(": ");
    // Drops lines of other sections, blank lines, headings, and anything that does not start with
    // a digit or has no separator. The empty test must stand before l[0] is looked at as a digit,
    // and the separator test guards the substr calls below, which would otherwise work with npos.
    if (!en_tira || l.empty() || l[0] < '0' || l[0] > '9' || dos == std::string::npos) continue;
    // Adding 2 steps over the colon and the space. A number given twice in the section keeps its
    // last drawing, since the assignment replaces the earlier one. stoi cannot fail for want of
    // digits, because the line is known to start with one.
    r[std::stoi(l.substr(0, dos))] = l.substr(dos + 2);
  }
  return r;
}

}  // namespace

// Runs the whole table once for each language. The comparison is exact, so the final dots of
// "Print..." and the accents count. The rows with fixed texts, 132 to 135 and 661, hold the same
// words in both columns and so check that the language does not touch them.
TEST_F(CaptionsComandas, EveryCommandReadsWhatItsHandlerDoesInEachLanguage) {
  const char* const idiomas[] = {"English", "Spanish"};
  // The index does three jobs that must stay in step: it is the number given to Pon_Idioma, it
  // picks the name for the message, and it selects the column, 0 for English and anything else for
  // Spanish. Row 123 must read "Zoom to it" at 0 and "Encuadrar" at 1.
  for (int idioma = 0; idioma < 2; ++idioma) {
    DString e;
    // Fatal on purpose: without the language, each row below would fail for the same reason and
    // bury the real message, which is in e.
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, e)) << e.Texto();
    // The check inside is an EXPECT, so one run lists every wrong caption in both languages and
    // does not stop at the first.
    for (const Caso& c : kCasos)
      EXPECT_EQ(Texto(c.id), idioma ? c.espanol : c.ingles) << c.id << " in " << idiomas[idioma];
  }
}

// Checks each row in two steps: the command must have the icon number of the table, and the
// drawing under that number must contain the expected piece. Renumbering the strip without
// changing the table is caught by the second step even when the first still holds.
TEST_F(CaptionsComandas, EveryCommandShowsAnIconThatDrawsWhatItDoes) {
  const auto dibujos = Dibujos_Iconos();
  // Catches a drawing table that was not found or whose heading changed, since both give an empty
  // or short map. It is a lower bound, so new icons can be added without touching the test; 271
  // drawings are the fewest that pass.
  ASSERT_GT(dibujos.size(), 270u);
  for (const Caso& c : kCasos) {
    // Adds the command id to the failure messages of this pass, as the checks below do not all
    // print it.
    SCOPED_TRACE(c.id);
    // Not fatal, so the drawing is still examined after a mismatch. The lookups below use the
    // table's number, not the one the command returned, which keeps the two failures independent.
    EXPECT_EQ(Icono_Comanda(c.id), c.icono);
    // Rows without a piece end here. This is also what keeps rows with icon -1 away from the
    // lookup, where they would fail.
    if (!c.dibujo) continue;
    // at() throws for a number that is not in the map, so its presence is checked first. Being
    // fatal, a failure here ends the whole test and leaves the later rows unchecked.
    ASSERT_TRUE(dibujos.count(c.icono));
    // For row 101 this looks up drawing 4 and wants "use plus" somewhere in it; the rest of the
    // drawing is free to change.
    EXPECT_NE(dibujos.at(c.icono).find(c.dibujo), std::string::npos)
        << "icon " << c.icono << " draws \"" << dibujos.at(c.icono) << "\", not " << c.dibujo;
  }
}

// Proves that the table and the key file hold the same bindings. The first loop checks every row
// against the file, and the counts afterwards show that the file has no key beyond those rows.
// Neither half is enough alone.
TEST_F(CaptionsComandas, TheShippedKeySetBindsEachKeyToItsCommand) {
  TVectorComandas teclas;
  DString e;
  // Reads the file in the source tree directly, so the test covers what is shipped and needs no
  // copy in the test folder. The temporary string behind c_str() lives until the end of the whole
  // expression, long enough for the call.
  ASSERT_TRUE(teclas.Lee((fs::path(SENDERIX_SOURCE_DIR) / "data" / "buttons_Terra" / "keysL.sxd").string().c_str(), e))
      << e.Texto();
  int con_tecla = 0;
  for (const Caso& c : kCasos) {
    // Made for rows without a key as well: 103 expects 0, so binding a key to it in the file fails
    // here. A command moved to another key fails with its id in the message.
    EXPECT_EQ(teclas.Tecla_Comanda(c.id), c.tecla) << c.id;
    // The comparison yields 0 or 1, so this counts the rows with a key. The table has 13 of them.
    con_tecla += c.tecla != 0;
  }
  // Every key of the set is one the table names.
  int en_fichero = 0;
  // Existe is asked first, and the && keeps Elem_Const from being called for a position it
  // rejects. Items whose key is 0 are not counted. Only the top level is walked, so a key inside a
  // submenu would not be seen by this count.
  for (int i = 0; i < teclas.Num_Elems(); ++i)
    if (teclas.Existe(i) && teclas.Elem_Const(i).Tecla) ++en_fichero;
  // With the 13 rows matched above, a fourteenth key belonging to a command outside the table
  // shows up only here, as 14 against 13. The cure is then a new row, or the removal of the key.
  EXPECT_EQ(en_fichero, con_tecla);
}
