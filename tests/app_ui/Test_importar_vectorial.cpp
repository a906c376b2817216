// The vector import on the real main window: DXF drawings written by ogr2ogr
// become vector maps (one, one per file, layered per file), grids and
// landscapes; the grid-step questions; the DEM import (608) and the
// landscape-to-grid conversion (610); the routing network command (1627)
// with its questions, in one pass or two levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Capas_polilineas.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Crea_mapa_vectorial.h"
#include "Datums.h"
#include "Dem.h"
#include "Idioma_gps.h"
#include "Importar_vectorial.h"
#include "Mapa_vectorial.h"
#include "Polilineas.h"
#include "Principal_prueba.h"
#include "Proy_geograficas.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Red_mapa.h"
#include "Relieve.h"
#include "Test_util.h"
#include "Tin.h"
#include "Unit_frame_2d.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

namespace {

namespace fs = std::filesystem;

// Returns standard output alone; what a command writes to standard error goes elsewhere unless the
// command line redirects it. A command that cannot start gives an empty string, so the tests look
// for an expected word in the text before they use it.
std::string Salida_Orden(const std::string& orden) {
  std::string r;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return r;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, p)) > 0) r.append(b, n);
  pclose(p);
  return r;
}

// The shell's "command -v" succeeds when a program is found, and the && makes the status zero only
// if both are there. Tests that need the tools skip themselves when this is false; gdalinfo is not
// covered and is checked apart where it is used.
bool Hay_Gdal() { return std::system("command -v ogr2ogr >/dev/null 2>&1 && command -v ogrinfo >/dev/null 2>&1") == 0; }

// The lines of a GeoJSON of line strings, each a list of x y pairs.
using Lineas = std::vector<std::vector<std::pair<double, double>>>;

std::string GeoJSON(const Lineas& lineas) {
  std::ostringstream s;
  // The stream's default of six significant digits would leave 42.xxxx with four decimals. Ten
  // leave eight, well within the 1e-6 that Compara allows.
  s.precision(10);
  s << "{\"type\":\"FeatureCollection\",\"features\":[";
  // The comma goes before each item but the first, here and in the vertex loop, so no trailing
  // comma spoils the JSON and an empty list still gives a valid collection.
  for (size_t i = 0; i < lineas.size(); ++i) {
    s << (i ? "," : "") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    for (size_t k = 0; k < lineas[i].size(); ++k)
      s << (k ? "," : "") << "[" << lineas[i][k].first << "," << lineas[i][k].second << "]";
    s << "]}}";
  }
  s << "]}";
  return s.str();
}

// The vertices ogrinfo reports for every LINESTRING of the file.
Lineas Lineas_Ogrinfo(const std::string& fichero) {
  Lineas r;
  // The option -al lists the features of all layers, and -q leaves out the summary lines around
  // them.
  const std::string info = Salida_Orden("ogrinfo -al -q '" + fichero + "'");
  for (size_t i = info.find("LINESTRING"); i != std::string::npos; i = info.find("LINESTRING", i + 1)) {
    // For "LINESTRING (2 42,2.01 42.01)" the text between the brackets is "2 42,2.01 42.01"; cut
    // at the comma it gives the two vertices. This holds for plain line strings, whose list has a
    // single pair of brackets.
    const size_t a = info.find('(', i), b = info.find(')', a);
    std::stringstream s(info.substr(a + 1, b - a - 1));
    std::vector<std::pair<double, double>> linea;
    std::string punto;
    while (std::getline(s, punto, ',')) {
      std::stringstream p(punto);
      double x, y;
      // Two numbers are taken from each vertex, so the height of a three-dimensional line is left
      // unread.
      if (p >> x >> y) linea.emplace_back(x, y);
    }
    r.push_back(linea);
  }
  return r;
}

// Every vertex of the set, per polyline, in order.
Lineas Lineas_Cjto(TCjtoPolilineasCoords& c, int capa = -1) {
  Lineas r;
  for (int i = 0; i < c.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = c.Polilinea(i);
    // A negative layer, the default, takes the lines of all layers; zero or more keeps just the
    // lines of that layer.
    if (capa >= 0 && p.Num_Capa != capa) continue;
    // The point list has its own first index, so the loop counts Num_Puntos from there instead of
    // from zero. Longitude goes first to match the x y order of Lineas_Ogrinfo.
    std::vector<std::pair<double, double>> l;
    for (int k = p.Puntos.Primer_Indice(); k < p.Puntos.Primer_Indice() + p.Num_Puntos(); ++k)
      l.emplace_back(p.Punto(k).Longitud, p.Punto(k).Latitud);
    r.push_back(l);
  }
  return r;
}

// Checks the number of lines, then looks for each expected one among those read, whatever their
// order. A match needs the same number of vertices and both coordinates of every vertex within
// 1e-6, in the same direction: a line read backwards does not match. A failed ASSERT here leaves
// this function, not the test that called it.
void Compara(const Lineas& esperadas, Lineas leidas) {
  ASSERT_EQ(leidas.size(), esperadas.size());
  // The reader keeps the drawing's order; match by first vertex all the same.
  for (const auto& e : esperadas) {
    bool hallada = false;
    for (const auto& l : leidas) {
      if (l.size() != e.size()) continue;
      bool iguales = true;
      for (size_t k = 0; k < e.size() && iguales; ++k)
        iguales = std::fabs(l[k].first - e[k].first) < 1e-6 && std::fabs(l[k].second - e[k].second) < 1e-6;
      if (iguales) hallada = true;
    }
    // The message reads the first vertex, so an expected line needs at least one.
    EXPECT_TRUE(hallada) << "a line of " << e.size() << " vertices from " << e[0].first << " " << e[0].second;
  }
}

// The answers of the text questions of the window (the prompt recorded).
std::vector<std::string> g_textos;
// The prompts and the texts proposed with them, one entry of each per question. They stand outside
// the fixtures because Responde is a plain function, so each SetUp has to empty them.
std::vector<std::string> g_preguntas;
std::vector<std::string> g_propuestos;
// Stands in for the text prompt. The question and its proposed text are noted before anything is
// decided, so a cancelled question is counted too. With no answer queued the prompt counts as
// cancelled.
bool Responde(const char* pregunta, const char*, DString& texto) {
  g_preguntas.emplace_back(pregunta ? pregunta : "");
  g_propuestos.emplace_back(texto.Texto());
  if (g_textos.empty()) return false;
  const std::string t = g_textos.front();
  // Taken off the queue before the cancel test, so "<cancel>" uses up its turn like other answers
  // and the next question gets the next one.
  g_textos.erase(g_textos.begin());
  if (t == "<cancel>") return false;
  texto = t.c_str();
  return true;
}

// Both kinds of question are answered without a dialog: the texts by Responde from its queue, the
// projection by a function that copies the fields below into its arguments. That function reads
// the fields when it is called, so a test sets them just before the import they are meant for.
class ImportarVectorial : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    g_textos.clear();
    g_preguntas.clear();
    g_propuestos.clear();
    Pon_Pregunta_Texto(Responde);
    w->OnProyeccionDatumVectorial = [this](TProyeccion& p, int& datum, const std::string& titulo, bool& carpeta,
                                           bool& todo, bool& capa) {
      titulos.push_back(titulo);
      // A zone above zero makes the drawing's coordinates UTM metres; otherwise they are degrees.
      // The letter T is the band from 40 to 48 degrees north, where the coordinates of these tests
      // lie.
      if (utm_zona > 0) {
        p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
        p.Asigna_Zona(TZonaUTM(utm_zona, 'T'));
      } else {
        p.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
      }
      datum = datum_origen;
      carpeta = carpeta_entera;
      todo = todo_en_uno;
      capa = capa_por_fichero;
      // The arguments are filled in even when the answer is a refusal, so the returned value alone
      // tells the importer to stop.
      return acepta;
    };
  }
  void TearDown() override {
    // The prompt is set through a free function and not on the window, so it would stay in place
    // for later tests if it were not taken back here.
    Pon_Pregunta_Texto(nullptr);
    prueba::Principal::TearDown();
  }

  // A DXF written by ogr2ogr from the lines; its path.
  std::string Dxf(const std::string& nombre, const Lineas& lineas, const std::string& carpeta = "") {
    // The drawing goes to the folder asked for, made if needed, while the GeoJSON it comes from is
    // written in the test's own folder and removed. The import folder thus holds nothing but what
    // the test put there.
    const std::string dir_dxf = carpeta.empty() ? dir.Path() : carpeta;
    fs::create_directories(dir_dxf);
    const std::string json = dir.File(nombre + ".geojson");
    test::Write_File(json, GeoJSON(lineas));
    const std::string dxf = dir_dxf + "/" + nombre + ".dxf";
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path. ogr2ogr's messages are silenced, so a failure shows as a status other than
    // zero.
    EXPECT_EQ(std::system(("ogr2ogr -q -f DXF '" + dxf + "' '" + json + "' 2>/dev/null").c_str()), 0);
    fs::remove(json);
    return dxf;
  }

  // Three lines of 3, 2 and 4 vertices, so that no two have the same length and a mix-up shows.
  // They reach x0 + 0.033 at most, and sets made 0.1 apart do not touch.
  static Lineas Tres(double x0) {
    return {{{x0, 42.0}, {x0 + 0.01, 42.01}, {x0 + 0.02, 42.0}},
            {{x0, 42.1}, {x0 + 0.015, 42.1}},
            {{x0 + 0.03, 42.05}, {x0 + 0.031, 42.051}, {x0 + 0.032, 42.052}, {x0 + 0.033, 42.05}}};
  }

  // Reads the saved file into a map of its own, apart from the one open in the window, so what is
  // compared is what reached the disk. The pointer returned is never null; a file that cannot be
  // read fails the test here.
  std::unique_ptr<TMapaVectorial> Lee_MPV(const std::string& f) {
    auto v = std::make_unique<TMapaVectorial>(nullptr);
    DString error;
    EXPECT_TRUE(v->Abre(f.c_str(), error, nullptr)) << f << " " << error.Texto();
    return v;
  }

  test::Temp_Dir dir;
  std::vector<std::string> titulos;
  // By default one file is imported by itself, without a layer named after it, and the projection
  // is accepted.
  bool carpeta_entera = false, todo_en_uno = false, capa_por_fichero = false, acepta = true;
  int datum_origen = 0;
  // Zero means degrees; a positive number is the UTM zone.
  int utm_zona = 0;
};

// Follows a drawing from opening to the saved map: the projection question, the save answer, the
// map on show and the file read back.
TEST_F(ImportarVectorial, ADxfOpenedBecomesAVectorMapWithTheVerticesOgrinfoReports) {
  if (!Hay_Gdal()) GTEST_SKIP() << "gdal-bin is missing";
  const std::string dxf = Dxf("lineas", Tres(2.0));
  const std::string mpv = fs::path(dxf).replace_extension(".mpv").string();
  cajas->Ficheros.push_back({mpv});
  EXPECT_TRUE(w->Abre_Fichero(dxf.c_str(), true));
  ASSERT_EQ(titulos.size(), 1u);
  EXPECT_EQ(titulos[0], Formatea_Idioma(Idioma_Mapas.Texto(73), "lineas").Texto());
  // The save dialog proposed the drawing's name as a vector map.
  ASSERT_FALSE(cajas->Dialogos.empty());
  ASSERT_TRUE(fs::exists(mpv));
  // Opened as a map, and the file reads back the same.
  ASSERT_EQ(w->Visor()->Charts.Mapas.Num_Elems(), 1);
  // The reference is what ogrinfo reads in the DXF and not the figures of Tres, so a rounding made
  // while writing the drawing counts the same on both sides.
  Compara(Lineas_Ogrinfo(dxf), Lineas_Cjto(Lee_MPV(mpv)->Polilineas));
  // No file under the working name may be left beside the finished map.
  EXPECT_FALSE(fs::exists(mpv + ".nuevo.mpv"));
}

// The same drawing is tried twice, first with the projection refused and then with it accepted but
// no file name queued. After both there must be neither a map file nor a map in the window.
TEST_F(ImportarVectorial, CancelAtTheProjectionOrTheSaveDialogWritesNothing) {
  if (!Hay_Gdal()) GTEST_SKIP() << "gdal-bin is missing";
  const std::string dxf = Dxf("lineas", Tres(2.0));
  const std::string mpv = fs::path(dxf).replace_extension(".mpv").string();
  acepta = false;
  EXPECT_FALSE(w->Importa_Vectorial({dxf}, true));
  acepta = true;
  EXPECT_FALSE(w->Importa_Vectorial({dxf}, true));  // no answer: the save dialog cancelled
  EXPECT_FALSE(fs::exists(mpv));
  EXPECT_EQ(w->Visor()->Charts.Mapas.Num_Elems(), 0);
}

// The folder choices: one map or one per file, a layer per file or not.
TEST_F(ImportarVectorial, AFolderImportsAsTheChoicesSay) {
  if (!Hay_Gdal()) GTEST_SKIP() << "gdal-bin is missing";
  // The first three fields are the answers given to the projection question; the last two say what
  // has to be found in the folder afterwards.
  struct Caso {
    bool carpeta, todo, capa;
    std::vector<std::string> mpvs;  // the files written
    bool capas;                     // the lines in a layer named after their file
  };
  // The first four rows cover all the pairs of "all in one" and "layer" with the folder chosen.
  // The last one leaves the folder out, so b and c lie beside a but only a.mpv may appear.
  const Caso casos[] = {
      {true, true, true, {"a.mpv"}, true},
      {true, true, false, {"a.mpv"}, false},
      {true, false, false, {"a.mpv", "b.mpv", "c.mpv"}, false},
      {true, false, true, {"a.mpv", "b.mpv", "c.mpv"}, true},
      {false, false, false, {"a.mpv"}, false},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "case " << n << " folder " << c.carpeta << " all in one " << c.todo
                                    << " layer " << c.capa);
    // A folder for each case, c0, c1 and so on, so maps written by one case are not counted in the
    // next.
    const std::string carpeta = dir.File("c" + std::to_string(n++));
    const std::string a = Dxf("a", Tres(2.0), carpeta), b = Dxf("b", Tres(2.1), carpeta), cc = Dxf("c", Tres(2.2), carpeta);
    Dxf("otro", Tres(3.0), carpeta);
    fs::rename(carpeta + "/otro.dxf", carpeta + "/otro.txt");  // another extension stays out
    carpeta_entera = c.carpeta;
    todo_en_uno = c.todo;
    capa_por_fichero = c.capa;
    // One answer is enough even where three maps are written: the others take their names from
    // their drawings, b.mpv and c.mpv, without another dialog.
    cajas->Ficheros.push_back({carpeta + "/a.mpv"});
    ASSERT_TRUE(w->Importa_Vectorial({a}, true));
    std::vector<std::string> escritos;
    for (const auto& e : fs::directory_iterator(carpeta))
      if (e.path().extension() == ".mpv") escritos.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with the table.
    std::sort(escritos.begin(), escritos.end());
    EXPECT_EQ(escritos, c.mpvs);
    const std::string fuentes[] = {a, b, cc};
    if (c.todo) {
      auto v = Lee_MPV(carpeta + "/a.mpv");
      // All in one means the three drawings' lines together, nine in all, whichever layer they are
      // in.
      Lineas todas;
      for (const std::string& f : fuentes)
        for (auto& l : Lineas_Ogrinfo(f)) todas.push_back(l);
      Compara(todas, Lineas_Cjto(v->Polilineas));
      for (const std::string& f : fuentes) {
        const std::string nombre = fs::path(f).stem().string();
        // The layer's number is looked up by name in the saved map, since it is not known
        // beforehand.
        const int id = v->Polilineas.Capas.Id_Capa_Por_Nombre(nombre.c_str());
        const TCapaPolilineas* capa = v->Polilineas.Capas.Busca_Capa(id);
        if (c.capas) {
          ASSERT_NE(capa, nullptr) << nombre;
          EXPECT_NE(capa->Atributos.Color_Linea, 0xFFFFFFu);
          // Filtered by that layer, the map must give back the lines of this drawing and no
          // others.
          Compara(Lineas_Ogrinfo(f), Lineas_Cjto(v->Polilineas, id));
        } else {
          // Searching for a name that is not there may still lead to some layer, so a layer found
          // is accepted as long as it does not bear the drawing's name.
          EXPECT_TRUE(capa == nullptr || std::string(capa->Nombre_Capa.Texto()) != nombre);
        }
      }
    } else {
      // With a map per file, each one is compared with the drawing of the same name, so lines that
      // went to a neighbour's map would show.
      for (const std::string& m : c.mpvs) {
        const std::string fuente = carpeta + "/" + fs::path(m).stem().string() + ".dxf";
        auto v = Lee_MPV(carpeta + "/" + m);
        Compara(Lineas_Ogrinfo(fuente), Lineas_Cjto(v->Polilineas));
        if (c.capas) EXPECT_GE(v->Polilineas.Capas.Id_Capa_Por_Nombre(fs::path(m).stem().string().c_str()), 0);
      }
    }
    // Empties the window so that the next case starts without this one's maps.
    w->Visor()->Cierra_Todo(false);
  }
}

// Works on a drawing built in memory, without a window dialog or a file on disk.
TEST_F(ImportarVectorial, TheLayerOfAFileTakesEveryLineAndTheNextColourButWhite) {
  TDibujoVectorial d;
  // The lines start in layers 5, 6 and 7, while only layer 5 is declared. After the call a single
  // layer with number 1 must remain and all three lines must point to it.
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPolilinea9;
    p->Capa = 5 + i;
    p->Anyade_Punto(vector3D(1, 1, 0));
    d.Polilineas.Inserta(p);
  }
  auto* c = new TCapa9;
  c->Id = 5;
  c->Nombre = "vieja";
  d.Capas.Inserta(c);
  // A palette with white next: it is passed over.
  Paleta_Colores[0] = TColorIG(0xFFFFFF);
  Paleta_Colores[1] = TColorIG(0x0000FF);
  // Entry 0, the white one, is next in turn, so a layer that took the next colour without looking
  // would come out white.
  Indice_Color_Paleta = 0;
  // Only the path's text is used: the file does not exist, and the layer is called "carreteras",
  // without folder or extension.
  importar_vectorial::Capa_De_Fichero(d, "/x/y/carreteras.dxf");
  ASSERT_EQ(d.Capas.Num_Elems(), 1);
  EXPECT_EQ(d.Capas.Elem(0).Id, 1);
  EXPECT_STREQ(d.Capas.Elem(0).Nombre.Texto(), "carreteras");
  EXPECT_NE(d.Capas.Elem(0).Color, 0xFFFFFFu);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.Polilineas.Elem(i).Capa, 1);
}

// The grid step: its whole part proposed, a real read back; the flag set
// exactly by No; Cancel at either question ends.
TEST_F(ImportarVectorial, TheGridStepQuestions) {
  // One row is one run of the two questions: the step proposed, the text typed, the button pressed
  // in the box, and what must come back.
  struct Caso {
    double defecto;
    const char* texto;  // "<cancel>" cancels the prompt
    int respuesta;
    bool resultado;
    double paso;
    bool flag;
  };
  // The first two rows differ only in the button: Yes leaves the flag false and No sets it, both
  // with the step 25.5 read as a real. The third cancels at the box and the fourth at the prompt,
  // and both must return false.
  const Caso casos[] = {
      {10.0, "25.5", plat::IDYES, true, 25.5, false},
      {10.0, "25.5", plat::IDNO, true, 25.5, true},
      {50.0, "7", plat::IDCANCEL, false, 7, false},
      {50.0, "<cancel>", plat::IDNO, false, 50, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    g_textos = {c.texto};
    g_propuestos.clear();
    cajas->Vistas.clear();
    cajas->Respuestas = {c.respuesta};
    double paso = c.defecto;
    bool flag = false;
    EXPECT_EQ(TAForm_DorodEDE::Pregunta_Paso_Malla(paso, flag), c.resultado);
    ASSERT_EQ(g_propuestos.size(), 1u);
    // The fraction is cut off in the proposal, so 10.0 is offered as "10".
    EXPECT_EQ(g_propuestos[0], std::to_string(int(c.defecto)));
    EXPECT_EQ(g_preguntas.back(), Idioma_Relieves.Texto(118));
    // After a cancel the step and the flag are not looked at, so those two columns mean nothing in
    // the last two rows.
    if (c.resultado) {
      EXPECT_DOUBLE_EQ(paso, c.paso);
      EXPECT_EQ(flag, c.flag);
    }
    // The box comes after the prompt: cancelling the prompt must leave no box at all, and the
    // button queued for it stays unused.
    const bool preguntado = std::string(c.texto) != "<cancel>";
    ASSERT_EQ(cajas->Vistas.size(), preguntado ? 1u : 0u);
    if (preguntado) {
      EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(119));
      EXPECT_EQ(cajas->Vistas[0].flags, unsigned(plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION));
    }
    g_preguntas.clear();
  }
}

// Contour lines in UTM (a drawing in metres) to a grid: the step asked with 10.
TEST_F(ImportarVectorial, ContoursBecomeAGridThatGdalReadsAlike) {
  // This test needs gdalinfo as well, which Hay_Gdal does not look for.
  if (!Hay_Gdal() || std::system("command -v gdalinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is missing";
  // Three horizontal contours at 100, 200 and 300 m over 400 x 400 m, a
  // vertex every 20 m as a digitised contour has: the grid is made from the
  // vertices.
  const std::string json = dir.File("curvas.geojson");
  std::string curvas = "{\"type\":\"FeatureCollection\",\"features\":[";
  // Contour i runs from x 430000 to 430400 in 21 vertices, at y 4650000 + 200 i and height 100 (i
  // + 1): the last one lies at 4650400 and 300 m.
  for (int i = 0; i < 3; ++i) {
    curvas += std::string(i ? "," : "") +
              "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    for (int k = 0; k <= 20; ++k)
      curvas += (k ? "," : "") + std::string("[") + std::to_string(430000 + 20 * k) + "," +
                std::to_string(4650000 + 200 * i) + "," + std::to_string(100 * (i + 1)) + "]";
    curvas += "]}}";
  }
  test::Write_File(json, curvas + "]}");
  const std::string dxf = dir.File("curvas.dxf");
  ASSERT_EQ(std::system(("ogr2ogr -q -f DXF '" + dxf + "' '" + json + "' 2>/dev/null").c_str()), 0);
  // The figures are metres, so the projection question has to answer with a UTM zone; as degrees
  // they would make no sense.
  utm_zona = 31;
  const std::string hdr = dir.File("curvas.hdr");
  cajas->Ficheros.push_back({hdr});
  g_textos = {"20"};
  cajas->Respuestas = {plat::IDYES};
  // With false as the second argument the lines become a grid, where the calls with true made a
  // vector map.
  ASSERT_TRUE(w->Importa_Vectorial({dxf}, false));
  ASSERT_EQ(g_propuestos.size(), 1u);
  EXPECT_EQ(g_propuestos[0], "10");
  // The grid's files: header, projection and samples, in the case of the
  // name given.
  for (const char* ext : {".hdr", ".prj", ".dem"}) EXPECT_TRUE(fs::exists(dir.File("curvas") + ext)) << ext;
  // The same names in capitals must be absent, which tells the two apart where file names are case
  // sensitive.
  for (const char* ext : {".HDR", ".PRJ", ".DEM"}) EXPECT_FALSE(fs::exists(dir.File("curvas") + ext)) << ext;
  Tdem dem(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(dem.Lee2(hdr.c_str(), error, true, nullptr)) << error.Texto();
  // The lowest and highest heights are worked out here, before they are compared with gdalinfo's
  // below.
  dem.Calcula_Max_Min();
  EXPECT_NEAR(dem.Dx, 20.0, 1e-9);
  // GDAL opens the samples file by itself, an independent reading of the size and heights that the
  // program's own reader found.
  const std::string info = Salida_Orden("gdalinfo -stats '" + dir.File("curvas.dem") + "' 2>/dev/null");
  int ancho = 0, alto = 0;
  const size_t t = info.find("Size is ");
  // The position is added to the text's start in the next step, so it has to be a real one; a
  // failed search ends the test here.
  ASSERT_NE(t, std::string::npos) << info;
  std::sscanf(info.c_str() + t, "Size is %d, %d", &ancho, &alto);
  EXPECT_EQ(ancho, dem.Num_Columnas);
  EXPECT_EQ(alto, dem.Num_Filas);
  double minimo = 0, maximo = 0;
  const size_t m = info.find("Minimum=");
  ASSERT_NE(m, std::string::npos) << info;
  std::sscanf(info.c_str() + m, "Minimum=%lf, Maximum=%lf", &minimo, &maximo);
  EXPECT_NEAR(minimo, dem.Altura_Min, 1.0);
  EXPECT_NEAR(maximo, dem.Altura_Max, 1.0);
  // The heights given run from 100 to 300 m, so with a metre of margin the grid must not go beyond
  // them.
  EXPECT_GE(minimo, 99.0);
  EXPECT_LE(maximo, 301.0);
}

// 608: the dialog's filters in their order, then each kind of source.
TEST_F(ImportarVectorial, Command608OffersItsFiltersAndImportsEachKind) {
  // Vector map files are read as after start-up.
  Instala_Mapas_Vectoriales_Editables();
  // With no file queued the dialog counts as cancelled, but what it offered is still recorded.
  cajas->Ficheros.clear();
  w->Ejecutar_Comanda(608);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  std::string filtro;
  for (const auto& f : cajas->Dialogos[0].filters) filtro += f.first + "|";
  const std::string esperados[] = {std::string(Idioma_Relieves.Texto(101)) + "(*.txt ;*.dtm; *.fil; *.agr)",
                                   std::string(Idioma_Mapas.Texto(70)) + " (*.dwg,*.dxf)",
                                   std::string(Idioma_Mapas.Texto(85)) + " (*.DGN)", Idioma_Mapas.Texto(29),
                                   " HDR dems (*.HDR)"};
  // Each search starts where the last match ended, so the filters must come in this order and not
  // merely be present. One that is missing leaves the position as it was, and the rest are still
  // checked.
  size_t desde = 0;
  for (const std::string& e : esperados) {
    const size_t i = filtro.find(e, desde);
    EXPECT_NE(i, std::string::npos) << e << " in " << filtro;
    if (i != std::string::npos) desde = i + e.size();
  }

  // An Arc/Info text grid has no projection: the question is asked.
  const std::string asc = dir.File("malla.txt");
  // Three columns by two rows of 10 m cells, with the corner given in metres; hence the UTM zone
  // set next.
  test::Write_File(asc,
                   "ncols 3\nnrows 2\nxllcorner 430000\nyllcorner 4650000\ncellsize 10\nNODATA_value -9999\n"
                   "1 2 3\n4 5 6\n");
  utm_zona = 31;
  const std::string hdr = dir.File("malla.hdr");
  cajas->Dialogos.clear();
  // Two answers for two dialogs, the source first and the grid to write second.
  cajas->Ficheros = {{asc}, {hdr}};
  w->Ejecutar_Comanda(608);
  EXPECT_EQ(titulos.size(), 1u);
  ASSERT_TRUE(fs::exists(dir.File("malla.hdr"))) << (cajas->Vistas.empty() ? "" : cajas->Vistas.back().texto);
  EXPECT_EQ(w->Visor()->Relieves.Num_Relieves(), 1);

  // That grid again, now with its projection file: no question.
  titulos.clear();
  const std::string hdr2 = dir.File("otra.hdr");
  // The source is now the header written by the step before, whose projection file lies beside it.
  cajas->Ficheros = {{hdr}, {hdr2}};
  w->Ejecutar_Comanda(608);
  EXPECT_TRUE(titulos.empty());
  EXPECT_TRUE(fs::exists(dir.File("otra.hdr")));

  // A vector map's lines into a landscape file.
  TMapa mapa(nullptr);
  DString error;
  const std::string mpv = dir.File("lineas.mpv");
  TProyeccion latlon;
  latlon.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
  TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, mpv.c_str(), error, nullptr, &latlon);
  ASSERT_NE(v, nullptr) << error.Texto();
  // Three lines of four points at 100, 200 and 300 m, the smallest set that shows both the lines
  // and their heights being carried over.
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPolilineaCoords(nullptr);
    for (int k = 0; k < 4; ++k) {
      TPuntoCoord c(2.0 + 0.001 * k, 42.0 + 0.001 * i);
      c.Altitud = float(100 * (i + 1));
      p->Anyade_Punto(c);
    }
    p->Num_Capa = 1;
    // A line's limits are worked out once its points are in, and the whole map's after the last
    // line, before the file is saved.
    p->Calcula_Limites();
    v->Polilineas.Anyade_Polilinea(p);
  }
  v->Recalcula_Extremos(nullptr);
  ASSERT_TRUE(v->Gravate_Como(mpv.c_str(), error, nullptr)) << error.Texto();
  const std::string tdr = dir.File("lineas.3dr");
  // The target's 3dr name asks for a landscape: the lines are kept as lines, and three must be
  // read back.
  cajas->Ficheros = {{mpv}, {tdr}};
  w->Ejecutar_Comanda(608);
  // Written under the name given, in its case.
  const std::string escrito = tdr;
  EXPECT_FALSE(fs::exists(dir.File("lineas.3DR")));
  ASSERT_TRUE(fs::exists(escrito));
  TRelieve r(nullptr);
  ASSERT_TRUE(r.Abre(escrito.c_str(), error, nullptr)) << error.Texto();
  ASSERT_NE(r.tin, nullptr);
  EXPECT_EQ(r.tin->Lineas.Num_Polilineas(), 3);
}

// 610: the only landscape becomes a grid asked with 50; saved under a 3DR
// name the new grid is discarded.
TEST_F(ImportarVectorial, Command610RasterisesTheOnlyLandscape) {
  // Closing everything between the cases offers the changed landscape for
  // saving: it is left unsaved.
  visor_senderix::Pon_Pregunta_Guardar_Todo([](VectorP<TElementoGPS>& elementos) {
    // Emptying the list of elements and answering true lets the closing go on with nothing to
    // save.
    elementos.Vacia();
    return true;
  });
  struct Caso {
    const char* nombre;
    bool con_malla;
  };
  // The same landscape and the same answers in both cases; the name given in the save dialog is
  // what decides between landscape and grid.
  for (const Caso& c : {Caso{"paisaje.3dr", false}, Caso{"paisaje.hdr", true}}) {
    SCOPED_TRACE(c.nombre);
    // Closing first makes the landscape added below the only one, so the command has no choice to
    // offer.
    w->Visor()->Cierra_Todo(false);
    // The pointer is kept after the landscape is handed to the document, because the command
    // changes this same object and the checks below look at it.
    auto* r = new TRelieve(&w->Visor()->Relieves);
    r->Fichero.Asigna(dir.File("paisaje.3dr").c_str());
    // Three lines of five points at 100, 150 and 200 m, 0.0005 degrees apart both ways.
    for (int i = 0; i < 3; ++i) {
      auto* p = new TPolilineaCoords(&r->tin->Lineas);
      for (int k = 0; k < 5; ++k) {
        TPuntoCoord pc(2.0 + 0.0005 * k, 42.0 + 0.0005 * i);
        pc.Altitud = float(100 + 50 * i);
        p->Anyade_Punto(pc);
      }
      p->Calcula_Limites();
      r->tin->Lineas.Anyade_Polilinea(p);
    }
    r->tin->Lineas.Recalcula_Limites();
    ASSERT_TRUE(w->Visor()->Relieves.Anyade_Relieve(r, -1));
    // Fitted as an opened landscape is: the grid is made in the view's projection.
    w->Visor()->Zoom_Todo(true, nullptr);
    ASSERT_NE(w->Visor()->Dc->Get_Proyeccion(), nullptr);
    g_textos = {"10"};
    g_propuestos.clear();
    cajas->Respuestas = {plat::IDYES};
    cajas->Ficheros = {{dir.File(c.nombre)}};
    cajas->Vistas.clear();
    w->Ejecutar_Comanda(610);
    ASSERT_EQ(g_propuestos.size(), 1u);
    EXPECT_EQ(g_propuestos[0], "50");
    // The grid stays on the landscape in the hdr case and must be gone again in the 3dr case.
    EXPECT_EQ(r->dem != nullptr, c.con_malla);
    // Only the grid question: no error box, not even an empty one.
    for (const auto& v : cajas->Vistas) {
      EXPECT_FALSE(v.texto.empty());
      EXPECT_EQ(v.texto.find("cannot be saved"), std::string::npos) << v.texto;
    }
    if (c.con_malla) {
      for (const char* n : {"paisaje.hdr", "paisaje.prj", "paisaje.dem"}) EXPECT_TRUE(fs::exists(dir.File(n))) << n;
      EXPECT_FALSE(fs::exists(dir.File("paisaje.HDR")));
      // Once the landscape has become a grid, the lines it was made from are no longer in it.
      EXPECT_EQ(r->tin->Lineas.Num_Polilineas(), 0);
    } else {
      // Saved as a landscape: the landscape is written, the grid discarded.
      EXPECT_EQ(r->tin->Lineas.Num_Polilineas(), 3);
      EXPECT_FALSE(r->Esta_Modificado());
      // Read into a separate object, so the three lines found come from the file and not from the
      // landscape still open.
      TRelieve leido(nullptr);
      DString error;
      ASSERT_TRUE(leido.Abre(dir.File("paisaje.3dr").c_str(), error, nullptr)) << error.Texto();
      ASSERT_NE(leido.tin, nullptr);
      EXPECT_EQ(leido.tin->Lineas.Num_Polilineas(), 3);
    }
  }
}

// ---------------------------------------------------------------- 321

TEST_F(ImportarVectorial, Command321BuildsAMapOfTheFolderOrKeepsTheDocumentOnFailure) {
  // Two folders for the two runs: an empty one, where the build must fail without touching
  // anything, and one with two tracks in different formats.
  const std::string vacia = dir.File("vacia"), llena = dir.File("tracks");
  fs::create_directories(vacia);
  fs::create_directories(llena);
  fs::copy_file(test::Fixture("trk_ridge.trk"), llena + "/ridge.trk");
  fs::copy_file(test::Fixture("igc_flight.igc"), llena + "/vuelo.igc");
  // A file of another kind among the tracks must be passed over without a box.
  test::Write_File(llena + "/nota.doc", "not an object");
  // An open track, the user's work.
  const std::string abierto = dir.File("abierto.trk");
  fs::copy_file(test::Fixture("trk_ridge.trk"), abierto);
  ASSERT_TRUE(w->Abre_Fichero(abierto.c_str(), true));
  ASSERT_EQ(w->Visor()->Vuelos.Vuelos.Num_Elems(), 1);

  std::string carpeta = vacia;
  // The folder is captured by reference, so changing carpeta further down changes the answer for
  // the second run. The function has to be removed before that variable goes out of scope.
  Selecciona_Carpeta_Objetos = [&carpeta](DString& c) {
    c = carpeta.c_str();
    return true;
  };
  // The chosen name holds an older file: a failed build leaves it alone.
  const std::string viejo = dir.File("vacia.mpv");
  test::Write_File(viejo, "an older map");
  cajas->Ficheros = {{viejo}};
  w->Ejecutar_Comanda(321);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("No tracks or routes found"), std::string::npos);
  EXPECT_EQ(w->Visor()->Vuelos.Vuelos.Num_Elems(), 1);  // nothing closed
  EXPECT_EQ(test::Read_File(viejo), "an older map");
  EXPECT_FALSE(fs::exists(viejo + ".nuevo.mpv"));
  // Nor does the half-made map stay in the document.
  for (TMapa* m : w->Visor()->Charts.Mapas)
    if (m) EXPECT_FALSE(m->Fichero.Igual(viejo.c_str()));
  EXPECT_TRUE(w->Visor()->Charts.Hay_Mapas());

  carpeta = llena;
  cajas->Vistas.clear();
  const std::string mpv = dir.File("tracks.mpv");
  cajas->Ficheros = {{mpv}};
  w->Ejecutar_Comanda(321);
  Selecciona_Carpeta_Objetos = nullptr;
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas[0].texto;
  ASSERT_TRUE(fs::exists(mpv));
  auto v = Lee_MPV(mpv);
  // At least one line from each of the two track files.
  EXPECT_GE(v->Polilineas.Num_Polilineas(), 2);
  // The document now holds the new map alone.
  EXPECT_EQ(w->Visor()->Vuelos.Vuelos.Num_Elems(), 0);
  ASSERT_EQ(w->Visor()->Charts.Mapas.Num_Elems(), 1);
}

// ---------------------------------------------------------------- 1627

class RedMapa : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    g_textos.clear();
    g_preguntas.clear();
    g_propuestos.clear();
    Pon_Pregunta_Texto(Responde);
    // The tolerance is set to a known value because the first prompt must propose it as "0.5".
    config->Intersection_Tolerance_Dist.Set_Valor(0.5);
  }
  void TearDown() override {
    Pon_Pregunta_Texto(nullptr);
    // The command stores the tolerance it is given, so it is put back for the tests that follow.
    config->Intersection_Tolerance_Dist.Set_Valor(0.5);
    prueba::Principal::TearDown();
  }
  // A grid of roads in a routable layer, saved and opened; level 1 roads
  // (the level byte) only when asked.
  TMapaVectorial* Abre_Carreteras(bool dos_niveles, bool con_nivel_1) {
    const std::string mpv = dir.File("carreteras.mpv");
    {
      // The map is built in an inner block and destroyed at its end, so the window opens what was
      // written to the file and shares nothing with the builder.
      TMapa mapa(nullptr);
      DString error;
      TProyeccion latlon;
      latlon.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
      TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, mpv.c_str(), error, nullptr, &latlon);
      EXPECT_NE(v, nullptr);
      // A new map is expected to have a layer 1 already; it is made routable here and all the
      // roads go into it.
      TCapaPolilineas* capa = v->Polilineas.Capas.Busca_Capa(1);
      capa->Rutable = 1;
      capa->Velocidad = 14;
      // Three roads go across at 42.00, 42.01 and 42.02 and three go up at 2.00, 2.01 and 2.02, so
      // six roads meet at nine points. They have vertices at their ends alone, so the crossing at
      // 2.01, 42.01 falls in the middle of two roads.
      for (int i = 0; i < 3; ++i) {
        auto linea = [&](double x0, double y0, double x1, double y1) {
          auto* p = new TPolilineaCoords(nullptr);
          p->Anyade_Punto(TPuntoCoord(x0, y0));
          p->Anyade_Punto(TPuntoCoord(x1, y1));
          p->Num_Capa = 1;
          p->Tipo_Polilinea = 4;
          p->Calcula_Limites();
          v->Polilineas.Anyade_Polilinea(p);
        };
        linea(2.0, 42.0 + 0.01 * i, 2.02, 42.0 + 0.01 * i);
        linea(2.0 + 0.01 * i, 42.0, 2.0 + 0.01 * i, 42.02);
      }
      v->Recalcula_Extremos(nullptr);
      mapa.Calibra_Vectorial();
      EXPECT_TRUE(v->Gravate_Como(mpv.c_str(), error, nullptr)) << error.Texto();
    }
    EXPECT_TRUE(w->Abre_Fichero(mpv.c_str(), true));
    TMapaVectorial* v = nullptr;
    for (TMapa* m : w->Visor()->Charts.Mapas)
      if (auto* x = m ? dynamic_cast<TMapaVectorial*>(m->Mapa_Vectorial) : nullptr) v = x;
    // The callers check for null, since an ASSERT cannot be used in a function that returns a
    // value.
    if (!v) return nullptr;
    // These two category layers are what makes the command ask about levels; without them it stops
    // asking after the crossings.
    if (dos_niveles) {
      v->Polilineas.Capas_Categoria.Anyade_Capa(0, true, 0, nullptr, nullptr, 1.0);
      v->Polilineas.Capas_Categoria.Anyade_Capa(1, true, 0, nullptr, nullptr, 1.0);
    }
    if (con_nivel_1)
      for (int i = 0; i < 2; ++i) v->Polilineas.Polilinea(i).Subtipo = 1;
    // The changes made above would count as unsaved work. With the mark cleared, Esta_Modificado
    // afterwards tells what the command did.
    v->Desmarca_Modificado();
    return v;
  }
  test::Temp_Dir dir;
};

TEST_F(RedMapa, OneLevelAsksTheToleranceAndTheCrossingsOnly) {
  TMapaVectorial* v = Abre_Carreteras(false, false);
  ASSERT_NE(v, nullptr);
  // Typed with a comma on purpose: reading stops there and the 2 is what gets stored.
  g_textos = {"2,5"};
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(1627);
  ASSERT_EQ(g_preguntas.size(), 1u);
  EXPECT_EQ(g_preguntas[0], "Introduce Tolerance [m]");
  EXPECT_EQ(g_propuestos[0], "0.5");
  // Decimal point only: "2,5" is 2.
  EXPECT_DOUBLE_EQ(config->Intersection_Tolerance_Dist.Valor(), 2.0);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "¿Buscar las intersecciones entre polilíneas?");
  EXPECT_EQ(cajas->Vistas[0].flags, unsigned(plat::MB_YESNOCANCEL));
  ASSERT_NE(v->Redes(), nullptr);
  // With a single level the network built is the detailed one.
  ASSERT_NE(v->Redes()->Detallada(), nullptr);
  EXPECT_TRUE(v->Redes()->Detallada()->Tiene_Datos());
  EXPECT_TRUE(v->Esta_Modificado());
}

TEST_F(RedMapa, CancelledQuestionsChangeNothingButTheToleranceStoredAgain) {
  TMapaVectorial* v = Abre_Carreteras(true, true);
  ASSERT_NE(v, nullptr);
  // A value other than the usual 0.5, so that a cancelled prompt falling back to the default would
  // show.
  config->Intersection_Tolerance_Dist.Set_Valor(3.0);
  g_textos = {"<cancel>"};
  cajas->Respuestas = {plat::IDCANCEL};
  w->Ejecutar_Comanda(1627);
  EXPECT_DOUBLE_EQ(config->Intersection_Tolerance_Dist.Valor(), 3.0);
  EXPECT_FALSE(v->Esta_Modificado());
  // Written in this order because each part protects the next: no networks, no detailed network,
  // or one without data all count as nothing built.
  EXPECT_TRUE(v->Redes() == nullptr || !v->Redes()->Detallada() || !v->Redes()->Detallada()->Tiene_Datos());
  // Cancel at the levels question.
  g_textos = {"1"};
  cajas->Vistas.clear();
  // No at the crossings lets the command go on to the levels question, and Cancel there must end
  // it with the map untouched.
  cajas->Respuestas = {plat::IDNO, plat::IDCANCEL};
  w->Ejecutar_Comanda(1627);
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].texto, "¿Hacer niveles 0 y 1?");
  EXPECT_FALSE(v->Esta_Modificado());
}

TEST_F(RedMapa, TwoLevelsBuildLevelOneThenLevelZero) {
  TMapaVectorial* v = Abre_Carreteras(true, true);
  ASSERT_NE(v, nullptr);
  g_textos = {"1.5"};
  // No to looking for crossings, then Yes to the two levels.
  cajas->Respuestas = {plat::IDNO, plat::IDYES};
  w->Ejecutar_Comanda(1627);
  ASSERT_NE(v->Redes(), nullptr);
  ASSERT_NE(v->Redes()->Principal(), nullptr);
  EXPECT_TRUE(v->Redes()->Principal()->Tiene_Datos());
  EXPECT_TRUE(v->Redes()->Detallada()->Tiene_Datos());
  // The principal network holds only the two roads of level 1.
  EXPECT_LT(v->Redes()->Principal()->Num_Nodos(), v->Redes()->Detallada()->Num_Nodos());
  EXPECT_TRUE(v->Esta_Modificado());
  EXPECT_DOUBLE_EQ(config->Intersection_Tolerance_Dist.Valor(), 1.5);
}

TEST_F(RedMapa, AFailedFirstPassSkipsTheSecondAndLeavesTheMapUnmodified) {
  // Two levels, but no road of level 1: the first pass fails.
  TMapaVectorial* v = Abre_Carreteras(true, false);
  ASSERT_NE(v, nullptr);
  g_textos = {"1"};
  cajas->Respuestas = {plat::IDYES, plat::IDYES};
  w->Ejecutar_Comanda(1627);
  // The two questions and one error: a second pass that had run and failed as well would have
  // added another box.
  ASSERT_EQ(cajas->Vistas.size(), 3u);
  EXPECT_EQ(cajas->Vistas[2].flags & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
  EXPECT_FALSE(v->Esta_Modificado());
  EXPECT_TRUE(v->Redes() == nullptr || !v->Redes()->Detallada() || !v->Redes()->Detallada()->Tiene_Datos());
}

TEST_F(RedMapa, ADatumOtherThanTheProgramsIsRefused) {
  TMapaVectorial* v = Abre_Carreteras(false, false);
  ASSERT_NE(v, nullptr);
  // Any index other than the configured one will do; the number itself does not matter.
  v->Datum = Indice_Datum_Configurado() + 1;
  w->Ejecutar_Comanda(1627);
  // The refusal comes before the tolerance is asked, so the user is not questioned for nothing.
  EXPECT_TRUE(g_preguntas.empty());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto,
            "Para esta operación, Senderix debe estar configurado en el mismo datum que el mapa vectorial");
  EXPECT_FALSE(v->Esta_Modificado());
}

}  // namespace
