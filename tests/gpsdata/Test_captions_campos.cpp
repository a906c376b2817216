// Every value under its own caption: for each field that the program shows
// about a track, a track point, a waypoint, a route and its waypoints, a map, a
// relief, a logbook flight, a polyline and a photo, the caption below says what
// the field's value is (written from what the element answers, not from the
// language file). The language file's line that captions the field must say
// the same, and so must the caption the program builds for the field.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Campos.h"
#include "Campos_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"

namespace {

// One expected caption. When seccion is null the row has no line in the language file, so the
// check against the file is skipped and ingles is compared with the program's own caption alone.
struct Caption {
  int id;
  const char* seccion;  // null: a fixed text of the program, the same in every language
  // Zero-based position of the entry within its section, as Lineas_Ingles counts them. It is an
  // index into a vector, not a line of text in the file, and it is not read when seccion is null.
  int linea;
  const char* ingles;   // the full form (what precedes a "|")
};

// By element, in the order the element lists its fields.
const std::vector<Caption>& Tabla() {
  // Built on the first call and shared by the tests afterwards. A new row that reuses a section
  // and line already listed must repeat the same caption, as the rows 100, 133 and 2401 do with
  // "File name", or FieldsSharingALineShareItsMeaning fails.
  static const std::vector<Caption> t = {
      // A track: its header, times, points, view, recorder, distances, speeds,
      // altitudes, flight data, thermals and energy.
      {100, "Vuelos", 42, "File name"},
      {184, nullptr, 0, "Title"},
      {101, "Vuelos", 9, "Name (pilot)"},
      {106, "Vuelos", 67, "Passenger"},
      {102, "Vuelos", 57, "Take-off site"},
      {173, "Vuelos", 273, "Landing site"},
      {113, "Vuelos", 47, "Comment"},
      {185, nullptr, 0, "Category"},
      {109, "DorodEDE", 11, "Date"},
      {110, "Vuelos", 12, "Take-off time"},
      {111, "Vuelos", 158, "Landing time"},
      {108, "Vuelos", 14, "Duration"},
      {103, "Competicion", 4, "Time offset"},
      {161, "Vuelos", 207, "Time stopped"},
      {162, "Vuelos", 208, "Time moving"},
      {163, "Vuelos", 347, "Time climbing"},
      {116, "Vuelos", 39, "Number of points"},
      {117, "Vuelos", 19, "Interval between points"},
      {171, "Vuelos", 247, "Point fields"},
      {160, "DorodEDE", 108, "Width"},
      {172, "Opciones", 148, "Track width"},
      {169, "Vuelos", 22, "Colour"},
      {175, "Mapas", 175, "Line style"},
      {149, "Vuelos", 24, "Icon"},
      {170, nullptr, 0, "3D Icon"},
      {114, "Vuelos", 40, "Recorder id"},
      {157, "Vuelos", 197, "Pressure sensor"},
      {115, "Vuelos", 98, "Second recorder id"},
      {139, "Vuelos", 125, "Signed"},
      {112, "Vuelos", 17, "Track length"},
      {153, "Vuelos", 167, "3D distance"},
      {107, "Vuelos", 15, "Straight distance"},
      {164, "DorodEDE", 109, "Area"},
      {127, "Vuelos", 18, "Average speed"},
      {126, "Vuelos", 16, "Maximum speed"},
      {165, "Vuelos", 230, "Straight-line speed"},
      {180, "Vuelos", 293, "Average cadence"},
      {181, "Vuelos", 294, "Maximum cadence"},
      {118, "Vuelos", 46, "Altitude recorded"},
      {119, "Vuelos", 37, "Maximum altitude"},
      {121, "Vuelos", 38, "Minimum altitude"},
      {137, "Vuelos", 114, "Take-off altitude"},
      {138, "Vuelos", 115, "Landing altitude"},
      {125, "Vuelos", 71, "Maximum height above take-off"},
      {122, "Vuelos", 68, "Height difference, first to last point"},
      {123, "Vuelos", 69, "Height difference, highest to lowest"},
      {124, "Vuelos", 70, "Accumulated climb"},
      {186, "Vuelos", 312, "Accumulated descent"},
      {104, "Vuelos", 65, "Maximum climb"},
      {105, "Vuelos", 66, "Maximum sink"},
      {158, "Vuelos", 200, "Maximum slope"},
      {159, "Vuelos", 201, "Minimum slope"},
      {128, "Vuelos", 99, "Glider type"},
      {129, "Vuelos", 100, "Glider id"},
      {141, "Vuelos", 160, "Competition id"},
      {142, "Vuelos", 159, "Competition class"},
      {154, "Vuelos", 188, "Thermals"},
      {155, "Vuelos", 189, "Time in thermals"},
      {156, "Vuelos", 190, "Time in thermals (%)"},
      {166, "Vuelos", 229, "Mean turn radius"},
      {167, "Vuelos", 235, "Turning right in thermals (%)"},
      {168, "Vuelos", 236, "Turning left in thermals (%)"},
      {140, "Vuelos", 272, "Polar"},
      {178, "Vuelos", 295, "Mass"},
      {179, "Vuelos", 348, "Air drag coefficient"},
      {174, "Vuelos", 296, "Energy"},
      {176, "Vuelos", 297, "Average power"},
      {177, "Vuelos", 298, "Climbing power"},
      {182, "Vuelos", 299, "Average heart rate"},
      {183, "Vuelos", 300, "Maximum heart rate"},
      {133, "Vuelos", 42, "File name"},
      // A flight of the logbook, besides the track's.
      {130, "Vuelos", 58, "Flight number"},
      {131, "Vuelos", 60, "Accumulated flying time"},
      {605, nullptr, 0, "Id"},
      {143, "Vuelos", 154, "Free distance"},
      {146, "TrailHub", 9, "Entry date"},
      {148, "OLC", 25, "OLC distance"},
      // A track point.
      {24, "DorodEDE", 21, "Position"},
      {34, "DorodEDE", 11, "Date"},
      {35, "Vuelos", 26, "Time"},
      {1, "DorodEDE", 11, "Date"},
      {2, "Vuelos", 26, "Time"},
      {3, "DorodEDE", 60, "Ground speed"},
      {4, "DorodEDE", 19, "Air speed"},
      {5, "Vuelos", 27, "Joined to previous point"},
      {6, "DorodEDE", 63, "Altitude"},
      {43, "DorodEDE", 89, "GPS altitude"},
      {44, "DorodEDE", 90, "Barometric altitude"},
      {12, "DorodEDE", 64, "Ground altitude"},
      {36, "DorodEDE", 79, "Height above ground"},
      {8, "DorodEDE", 17, "Wind speed"},
      {9, "DorodEDE", 16, "Wind direction"},
      {32, "Vuelos", 266, "Airspeed from the polar"},
      {33, "Vuelos", 267, "Polar airspeed minus measured airspeed"},
      {10, "DorodEDE", 23, "Vario"},
      {11, "DorodEDE", 67, "Temperature"},
      {13, "DorodEDE", 38, "Satellites"},
      {14, "Vuelos", 101, "Distance flown"},
      {15, "Vuelos", 97, "Point number"},
      {16, "Vuelos", 116, "Heading"},
      {38, nullptr, 0, "Valid XY point"},
      {56, "Vuelos", 194, "Heart rate"},
      {94, nullptr, 0, "RPM"},
      {60, "Vuelos", 202, "Slope"},
      {97, "Balizas", 5, "Description"},
      {331, "Vuelos", 24, "Icon"},
      {332, "Vuelos", 349, "Large icon"},
      {29, "Competicion", 236, "Next turnpoint"},
      {30, "Competicion", 237, "Distance to goal"},
      {31, "Vuelos", 153, "L/D"},
      // A waypoint.
      {701, "Balizas", 6, "Name"},
      {702, "Balizas", 5, "Description"},
      {722, nullptr, 0, "Link"},
      {718, "Balizas", 50, "Show name"},
      {719, "Balizas", 51, "Show description"},
      {720, "Balizas", 52, "Show altitude"},
      {721, "Balizas", 53, "Show symbol"},
      {723, nullptr, 0, "View URL"},
      {716, "DorodEDE", 173, "Font"},
      {703, "Vuelos", 24, "Icon"},
      {704, nullptr, 0, "Icon Name"},
      {705, "DorodEDE", 21, "Position"},
      {706, "Balizas", 24, "Zoom limit"},
      {707, "DorodEDE", 20, "Altitude"},
      {708, "Balizas", 16, "Colour"},
      {709, "Balizas", 17, "Background colour"},
      {711, "Balizas", 15, "Label position"},
      {713, "Balizas", 55, "Distance"},
      {1401, "Competicion", 127, "Cylinder radius"},
      {717, "DorodEDE", 124, "Attached files"},
      // Columns of the waypoint list: whether the label is transparent, how
      // the waypoint is shown.
      {710, "DorodEDE", 54, "Transparent"},
      {712, nullptr, 0, "Viewing mode"},
      {714, nullptr, 0, "LON"},
      {715, nullptr, 0, "LAT"},
      // A route and its waypoints.
      {1201, "Rutas", 23, "Route name"},
      {1202, "DorodEDE", 7, "Length"},
      {1203, "DorodEDE", 109, "Area"},
      {1204, "Vuelos", 22, "Colour"},
      {1205, "DorodEDE", 153, "Line width (pixels)"},
      {1206, "DorodEDE", 154, "Line width (m)"},
      {1207, "OLC", 14, "Route type"},
      {1208, "Rutas", 42, "FAI distance"},
      {1301, "Rutas", 14, "Leg length"},
      {1302, "Rutas", 19, "Distance from start"},
      {1303, "DorodEDE", 103, "Course"},
      {1304, nullptr, 0, "WPT number"},
      {1305, "Rutas", 43, "Waypoint"},
      {1307, "Vuelos", 91, "Glide ratio"},
      // A map, and the columns of the map list.
      {801, "Mapas", 82, "Map"},
      {802, "Mapas", 82, "Map"},
      {811, "Mapas", 155, "Map type"},
      {805, "DorodEDE", 35, "Scale"},
      {806, "Mapas", 83, "Active"},
      {812, "Mapas", 20, "Projection"},
      {815, "Mapas", 16, "Size"},
      {816, "Mapas", 18, "Datum"},
      {807, "Mapas", 84, "Memory"},
      {808, nullptr, 0, "Thread status"},
      {810, "Mapas", 12, "Image file"},
      {813, "Mapas", 13, "Image size"},
      {814, "Mapas", 65, "Bits per pixel"},
      {817, "Mapas", 49, "Calibration points"},
      {836, "Mapas", 204, "Rotation"},
      {827, "Mapas", 171, "Transparent colour"},
      {830, "Mapas", 178, "Transparency tolerance"},
      {828, "Mapas", 172, "Reload period"},
      {833, "Mapas", 187, "Minimum zoom"},
      {834, "Mapas", 188, "Maximum zoom"},
      {825, "Mapas", 221, "Picture orientation"},
      {837, "Mapas", 224, "Debug information"},
      // A relief.
      {1601, "Relieves", 138, "File"},
      {1602, "Relieves", 139, "Resolution"},
      {1603, "DorodEDE", 135, "Rows"},
      {1604, "DorodEDE", 136, "Columns"},
      // A polyline.
      {2301, "Balizas", 6, "Name"},
      {2302, "Mapas", 225, "Polyline type"},
      {2313, "Mapas", 128, "Layer"},
      {2404, "Mapas", 226, "Subtype"},
      {2303, "Mapas", 121, "Line colour"},
      {2304, "Mapas", 122, "Fill colour"},
      {2305, "Mapas", 120, "Fill style"},
      {2306, "Mapas", 92, "Transparency"},
      {2319, "Vuelos", 24, "Icon"},
      {2320, "DorodEDE", 173, "Font"},
      {2317, "Mapas", 175, "Line style"},
      {2307, "Mapas", 188, "Maximum zoom"},
      {2308, "Mapas", 125, "Direction arrows"},
      {2309, "Mapas", 124, "Upper altitude"},
      {2310, "Mapas", 123, "Lower altitude"},
      {2311, "DorodEDE", 153, "Line width (pixels)"},
      {2312, "DorodEDE", 154, "Line width (m)"},
      {2318, "Mapas", 223, "Auxiliary value type"},
      {2316, "Vuelos", 39, "Number of points"},
      {2314, "DorodEDE", 172, "Length"},
      {2315, "DorodEDE", 109, "Area"},
      // A photo.
      {2401, "Vuelos", 42, "File name"},
      {2402, "DorodEDE", 21, "Position"},
      {2403, "DorodEDE", 183, "Preview"},
  };
  return t;
}

// Trims both ends of a line. The carriage return counts as blank because getline leaves it in
// place when the text has CRLF endings: " VOID \r" becomes "VOID". A blank line gives an empty
// string.
std::string Recorta(std::string t) {
  const size_t b = t.find_first_not_of(" \t\r");
  // Without this return a blank line would reach substr with npos, which throws out_of_range.
  if (b == std::string::npos) return "";
  t = t.substr(b);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  return t;
}

// The shipped file read as it stands: the first language's value of each
// entry, by section and line number ("" for VOID or none).
std::map<std::string, std::vector<std::string>> Lineas_Ingles() {
  // An entry's place in its section's vector is the number used as linea in the table, so the
  // parser must push exactly one element per entry, with or without text.
  std::map<std::string, std::vector<std::string>> r;
  // If the file cannot be opened the loop below never runs and the map comes back empty. The first
  // row of the table with a section then stops its test at ASSERT_NE.
  std::ifstream f(std::string(SENDERIX_SOURCE_DIR) + "/data/idioma.def");
  std::string linea, seccion, valor;
  // Counts the values seen so far in the entry being read, VOID included, so that a text counts as
  // the first language's just when it comes first.
  int valores = 0;
  while (std::getline(f, linea)) {
    std::string t = Recorta(linea);
    if (t.empty() || t[0] == ';') continue;
    // A quoted line is kept whole, since a semicolon in it may belong to the text. Any other line
    // loses what follows the semicolon, and the second trim removes the blanks left in front of
    // it: "VOID ; note" becomes "VOID".
    if (t[0] != '"') t = Recorta(t.substr(0, t.find(';')));
    if (t.empty()) continue;
    if (t[0] == '[') {
      // For "[Vuelos]" the bracket is found at 7, so six characters are taken from position 1,
      // which gives "Vuelos".
      seccion = t.substr(1, t.find(']') - 1);
      // A new section drops whatever was read of an unfinished entry, so that its text cannot slip
      // into the first entry of the next section.
      valores = 0;
      valor.clear();
      continue;
    }
    // Nothing in the section Idiomas becomes an entry of the map. Searching with rfind from
    // position 0 tests for a prefix without scanning the rest of the line.
    if (seccion == "Idiomas" || t.rfind("numero=", 0) == 0) continue;
    if (t == "FINIDIOMA") {
      // The entry is stored even when its text is empty, which keeps the numbering in step: the
      // entries "A", VOID and "B" give {"A", "", "B"}, and "B" is still found at 2.
      r[seccion].push_back(valor);
      valores = 0;
      valor.clear();
    } else if (t[0] == '"' || t == "VOID") {
      // Takes the text between the quotes: "Date" with its quotes has 6 characters, so 4 are
      // copied from position 1. A line made of a single quote has size 1 and gives an empty text
      // instead of a length that wraps round.
      if (valores == 0 && t[0] == '"') valor = t.substr(1, t.size() >= 2 ? t.size() - 2 : 0);
      // VOID counts too. In an entry whose first value is VOID, the text of the second language is
      // therefore not mistaken for the first one's, and the entry stays empty.
      ++valores;
    }
  }
  return r;
}

// The full form of a caption: without its accelerator mark and short form.
std::string Completa(std::string t) {
  // Erases one mark, the first, and then cuts at the bar: "Al&titude|Alt" becomes "Altitude|Alt"
  // and then "Altitude". Without a bar, find gives npos and substr returns the whole text.
  if (const size_t a = t.find('&'); a != std::string::npos) t.erase(a, 1);
  return t.substr(0, t.find('|'));
}

// Nombre_Campo writes into the local DString, and the text is copied into a std::string before
// that object goes away. The result depends on the language in force at the time of the call.
std::string Caption_Programa(int id) {
  DString t;
  Nombre_Campo(id, t);
  return t.Texto();
}

// A key of the program, not a text for the user.
bool Es_Clave(const std::string& t) {
  // The marks are looked for anywhere in the text and with exact case, so a genuine caption
  // containing "Menu" would be rejected as well. An empty text is a key too, while "Error" counts
  // just when it is the entire caption.
  for (const char* p : {"CAMPO", "Command_", "Menu", "PK0-", "!!!!", "_???_"})
    if (t.find(p) != std::string::npos) return true;
  return t.empty() || t == "Error";
}

// Collects the ids that the program's list functions offer. The same id may appear more than once,
// which does no harm: the tests look each one up or check its caption again.
std::vector<int> Ids_Listas() {
  std::vector<int> r;
  TCampos c;
  // Holds c and r by reference and appends what c contains at the moment of the call, so it has to
  // run after each list function. Ids from kPrimer_Campo_Registrado upwards are left out and need
  // no row in the table.
  auto anade = [&] {
    for (int i = 0; i < c.Num_Elems(); ++i)
      if (c.Elem_Const(i).Id < kPrimer_Campo_Registrado) r.push_back(c.Elem_Const(i).Id);
  };
  c.Vacia();
  Lista_Campos_Puntos(c);
  anade();
  Lista_Campos_Graficas(c);
  anade();
  Lista_Campos_Libro_Vuelos(c);
  anade();
  Lista_Campos_Tracks(c);
  anade();
  Lista_Campos_Waypoints(c);
  anade();
  Lista_Campos_Mapas(c);
  anade();
  return r;
}

class CaptionsCampos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so it has to be called by hand. The language is
    // loaded after it, before a test asks for a caption.
    Entorno::SetUp();
    Carga_Idioma();
  }
};

TEST_F(CaptionsCampos, EachFieldsLanguageLineSaysWhatItsValueIs) {
  const auto lineas = Lineas_Ingles();
  for (const Caption& c : Tabla()) {
    // Adds the field's id to each failure reported in this turn of the loop, including those whose
    // own message names just the section and line.
    SCOPED_TRACE("field " + std::to_string(c.id));
    if (c.seccion) {
      const auto s = lineas.find(c.seccion);
      // Fatal, because the next lines dereference the iterator. The size check after it guards the
      // index in the same way, whereas a mere difference in text lets the loop go on to the
      // remaining rows.
      ASSERT_NE(s, lineas.end()) << c.seccion;
      ASSERT_LT(size_t(c.linea), s->second.size()) << c.seccion << " " << c.linea;
      EXPECT_EQ(Completa(s->second[size_t(c.linea)]), c.ingles) << "[" << c.seccion << "] " << c.linea;
    }
    std::string esperado = c.ingles;
    // The program adds the suffix by itself and the language line does not hold it. Fields 2 and
    // 35 both use entry 26 of Vuelos, "Time", yet the first is shown as "Time (UTC)" and the
    // second as "Time".
    if (c.id == 1 || c.id == 2) esperado += " (UTC)";
    // Compared without passing through Completa: the caption the program returns must already be
    // the full form, with no accelerator mark or short form left in it.
    EXPECT_EQ(Caption_Programa(c.id), esperado);
  }
}

TEST_F(CaptionsCampos, EveryFieldOfTheOfferedListsIsInTheTable) {
  // The check goes one way. An offered field without a row fails, but the table may hold rows for
  // fields that none of these lists offers.
  std::set<int> tabla;
  for (const Caption& c : Tabla()) tabla.insert(c.id);
  for (int id : Ids_Listas()) EXPECT_TRUE(tabla.count(id)) << "field " << id << " (" << Caption_Programa(id) << ")";
}

TEST_F(CaptionsCampos, NoCaptionIsAProgramKeyInEitherLanguage) {
  std::vector<int> ids = Ids_Listas();
  for (const Caption& c : Tabla()) ids.push_back(c.id);
  for (int idioma : {0, 1}) {
    // Fatal, because with a failed change the loop would go on checking captions of a language
    // other than the one named in its messages.
    ASSERT_TRUE(test::Pon_Idioma(idioma));
    for (int id : ids) {
      const std::string t = Caption_Programa(id);
      EXPECT_FALSE(Es_Clave(t)) << "field " << id << " in language " << idioma << ": " << t;
    }
  }
  // The chosen language outlives the fixture's own objects, so it is set back to 0, the one whose
  // captions the table holds.
  ASSERT_TRUE(test::Pon_Idioma(0));
}

// A field that shares its line with another must share its meaning: two
// fields of the table under the same line carry the same caption.
TEST_F(CaptionsCampos, FieldsSharingALineShareItsMeaning) {
  std::map<std::pair<std::string, int>, std::string> vistos;
  for (const Caption& c : Tabla()) {
    // Rows without a section have no line to share. They must be skipped before the key is built,
    // since a std::string cannot be made from a null pointer.
    if (!c.seccion) continue;
    // emplace leaves an existing key as it is and returns the entry already there. Row 100 stores
    // "File name" under Vuelos 42; rows 133 and 2401 then get nuevo as false and are compared with
    // that first caption.
    const auto [it, nuevo] = vistos.emplace(std::make_pair(std::string(c.seccion), c.linea), c.ingles);
    if (!nuevo) EXPECT_EQ(it->second, c.ingles) << "field " << c.id << " [" << c.seccion << "] " << c.linea;
  }
}

}  // namespace
