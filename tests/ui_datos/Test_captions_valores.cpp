// Every value under its own caption: the property grid of a several-hour
// flight, of a calibrated map and of a relief, and the track point table, read
// as a user reads them (caption beside value). What each row must show is
// worked out here from the fixture files themselves: the flight's fixes, the
// map's calibration file and picture header, the relief's header.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Campos.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Fichero_igc.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Propiedades_elemento.h"
#include "Punt_vol.h"
#include "Relieve.h"
#include "Unit_frame_lista_puntos.h"
#include "Unit_frame_propiedades.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

// The fixes of an IGC file as its B records give them.
struct Fix {
  int segundos;  // UTC time of day
  double lat, lon;
  int alt_presion, alt_gps;
};

struct Vuelo_IGC {
  std::vector<Fix> fixes;
  std::string fecha;  // dd-mm-yyyy from HFDTE
  std::map<std::string, std::string> cabecera;  // H records: code -> text after ':'
};

Vuelo_IGC Lee_IGC(const std::string& fichero) {
  Vuelo_IGC v;
  std::ifstream f(fichero);
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.rfind("HFDTE", 0) == 0) {
      v.fecha = l.substr(5, 2) + "-" + l.substr(7, 2) + "-20" + l.substr(9, 2);
    } else if (l[0] == 'H' && l.find(':') != std::string::npos) {
      v.cabecera[l.substr(0, 5)] = l.substr(l.find(':') + 1);
    } else if (l[0] == 'B' && l.size() >= 35) {
      Fix x;
      x.segundos = std::stoi(l.substr(1, 2)) * 3600 + std::stoi(l.substr(3, 2)) * 60 + std::stoi(l.substr(5, 2));
      x.lat = std::stoi(l.substr(7, 2)) + std::stoi(l.substr(9, 5)) / 60000.0;
      if (l[14] == 'S') x.lat = -x.lat;
      x.lon = std::stoi(l.substr(15, 3)) + std::stoi(l.substr(18, 5)) / 60000.0;
      if (l[23] == 'W') x.lon = -x.lon;
      x.alt_presion = std::stoi(l.substr(25, 5));
      x.alt_gps = std::stoi(l.substr(30, 5));
      v.fixes.push_back(x);
    }
  }
  return v;
}

// Great-circle distance in metres on a sphere of the mean earth radius: the
// program measures on the ellipsoid, within a few parts in a thousand.
double Distancia(const Fix& a, const Fix& b) {
  const double r = 6371008.8, k = M_PI / 180;
  const double dlat = (b.lat - a.lat) * k, dlon = (b.lon - a.lon) * k;
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(a.lat * k) * std::cos(b.lat * k) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * r * std::asin(std::sqrt(h));
}

std::string Hora(int s) {
  s = ((s % 86400) + 86400) % 86400;
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return b;
}

// The leading number of a value text ("1797 m", "-749 m", "12.5 km").
double Numero(const std::string& t) {
  char* fin = nullptr;
  const double v = std::strtod(t.c_str(), &fin);
  EXPECT_NE(fin, t.c_str()) << "no number in \"" << t << "\"";
  return v;
}

// The groups the tests opened: the open groups are the run's, so they are
// closed again after each test.
std::vector<int>& Abiertos() {
  static std::vector<int> a;
  return a;
}

// The grid as a user reads it: each row's caption (indent and group marker
// gone) and the text beside it. Every group is opened first.
std::map<std::string, std::string> Lee_Grid(TFrame_Propiedades& f, std::vector<std::string>* repetidas = nullptr) {
  for (size_t i = 0; i < f.Filas().size(); ++i)
    if (f.Filas()[i].Grupo && !f.Filas()[i].Expandido) {
      Abiertos().push_back(f.Filas()[i].Id);
      f.Pulsa_Nombre(int(i), 5);
    }
  std::map<std::string, std::string> r;
  for (const TFilaPropiedad& fila : f.Filas()) {
    std::string n = fila.Nombre.Texto();
    n = n.substr(std::min(n.size(), n.find_first_not_of(' ')));
    if (n.rfind("[+] ", 0) == 0 || n.rfind("[*] ", 0) == 0) n = n.substr(4);
    if (fila.Grupo) continue;
    if (r.count(n) && repetidas) repetidas->push_back(n);
    r[n] = fila.Valor.Texto();
  }
  return r;
}

// A caption is a program key when it names the program's own identifiers.
bool Es_Clave(const std::string& t) {
  for (const char* p : {"CAMPO", "Command_", "Menu", "PK0-", "_???_"})
    if (t.find(p) != std::string::npos) return true;
  return t.empty() || t == "Error";
}

// With SENDERIX_CAPTURAS naming a folder, the widget as the user sees it is
// saved there as a PNG picture (for looking at the grids by eye).
void Captura(QWidget& w, const std::string& nombre) {
  const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
  if (!carpeta || !*carpeta) return;
  fs::create_directories(carpeta);
  w.grab().save(QString::fromStdString(std::string(carpeta) + "/" + nombre + ".png"));
}

// The grid laid out at the width and height the frame asks for, all rows shown.
void Dimensiona(TFrame_Propiedades& f) {
  int alto = 60;
  for (const TFilaPropiedad& fila : f.Filas()) alto += fila.Alto + 1;
  f.resize(f.Ancho_Preferido(), alto);
  f.show();
  f.Refresca();
  if (f.layout()) f.layout()->activate();
}

class CaptionsValores : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    Campos_Expandibles();
  }
  void TearDown() override {
    for (int id : Abiertos()) Campos_Expandibles().Quita(id);
    Abiertos().clear();
    test::Pon_Idioma(0);
    datos_test::Entorno::TearDown();
  }
  // The same grid in Spanish: the same values, under the Spanish lines.
  std::map<std::string, std::string> En_Espanyol(TFrame_Propiedades& f, const std::string& captura) {
    EXPECT_TRUE(test::Pon_Idioma(1));
    f.Refresca();
    const auto g = Lee_Grid(f);
    for (const auto& [caption, valor] : g) EXPECT_FALSE(Es_Clave(caption)) << caption << ": " << valor;
    Dimensiona(f);
    Captura(f, captura + "_es");
    EXPECT_TRUE(test::Pon_Idioma(0));
    f.Refresca();
    return g;
  }
  std::string Copia(const char* fixture) {
    const std::string d = dir.File(fs::path(fixture).filename().string());
    fs::copy_file(test::Fixture(fixture), d, fs::copy_options::overwrite_existing);
    return d;
  }
  // The flight read from its file into the viewer's tracks.
  TVolGPS* Abre_Vuelo(const std::string& fichero) {
    auto* t = new TVolGPS(nullptr);
    DString error;
    EXPECT_TRUE(Lee_IGC_Bytes(*t, test::Read_File(fichero), fichero.c_str(), error, nullptr, false)) << error.Texto();
    t->Fichero = TStringNomFitx(fichero.c_str());
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  test::Temp_Dir dir;
};

TEST_F(CaptionsValores, TheFlightsGridShowsEachValueUnderItsOwnCaption) {
  const std::string fichero = Copia("igc_long_flight.igc");
  const Vuelo_IGC igc = Lee_IGC(fichero);
  ASSERT_GT(igc.fixes.size(), 600u);
  TVolGPS* t = Abre_Vuelo(fichero);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Num_Puntos(), int(igc.fixes.size()));
  // A time offset of its own (local = UTC - offset): local times are the
  // fixes' UTC times plus two hours.
  t->Asigna_Val_Campo_Texto(103, "-02:00:00", 0);

  // The oracle, from the fixes alone (pressure and GPS altitudes agree in this file).
  const Fix& a = igc.fixes.front();
  const Fix& z = igc.fixes.back();
  int maxima = a.alt_gps, minima = a.alt_gps;
  double sube = 0, baja = 0, longitud = 0;
  for (size_t i = 0; i < igc.fixes.size(); ++i) {
    const Fix& x = igc.fixes[i];
    ASSERT_EQ(x.alt_gps, x.alt_presion);
    maxima = std::max(maxima, x.alt_gps);
    minima = std::min(minima, x.alt_gps);
    if (i == 0) continue;
    const int d = x.alt_gps - igc.fixes[i - 1].alt_gps;
    // The file never stays level and never reverses inside a climb or a
    // glide by less than the accumulation threshold.
    ASSERT_NE(d, 0);
    (d > 0 ? sube : baja) += std::abs(d);
    longitud += Distancia(igc.fixes[i - 1], x);
  }
  const int duracion = z.segundos - a.segundos;

  TFrame_Propiedades f;
  f.Muestra_Elemento(t, &visor);
  std::vector<std::string> repetidas;
  const auto g = Lee_Grid(f, &repetidas);
  EXPECT_TRUE(repetidas.empty()) << repetidas.front();
  for (const auto& [caption, valor] : g) EXPECT_FALSE(Es_Clave(caption)) << caption << ": " << valor;

  auto valor = [&](const char* caption) -> std::string {
    const auto it = g.find(caption);
    EXPECT_NE(it, g.end()) << "no row \"" << caption << "\"";
    return it == g.end() ? std::string() : it->second;
  };
  EXPECT_EQ(fs::path(valor("File name")).filename().string(), "igc_long_flight.igc");
  EXPECT_EQ(valor("Name (pilot)"), igc.cabecera.at("HFPLT"));
  EXPECT_EQ(valor("Glider type"), igc.cabecera.at("HFGTY"));
  EXPECT_EQ(valor("Glider id"), igc.cabecera.at("HFGID"));
  EXPECT_EQ(valor("Date"), igc.fecha);
  EXPECT_EQ(valor("Time offset"), "-02:00:00");
  EXPECT_EQ(valor("Take-off time"), Hora(a.segundos + 7200));
  EXPECT_EQ(valor("Landing time"), Hora(z.segundos + 7200));
  EXPECT_EQ(valor("Duration"), Hora(duracion));
  EXPECT_EQ(Numero(valor("Number of points")), double(igc.fixes.size()));
  EXPECT_EQ(Numero(valor("Interval between points")), double(duracion) / double(igc.fixes.size() - 1));
  EXPECT_EQ(Numero(valor("Maximum altitude")), maxima);
  EXPECT_EQ(Numero(valor("Minimum altitude")), minima);
  EXPECT_EQ(Numero(valor("Take-off altitude")), a.alt_gps);
  EXPECT_EQ(Numero(valor("Landing altitude")), z.alt_gps);
  EXPECT_EQ(Numero(valor("Height difference, first to last point")), z.alt_gps - a.alt_gps);
  EXPECT_EQ(Numero(valor("Height difference, highest to lowest")), maxima - minima);
  EXPECT_EQ(Numero(valor("Maximum height above take-off")), maxima - a.alt_gps);
  EXPECT_EQ(Numero(valor("Accumulated climb")), sube);
  EXPECT_EQ(Numero(valor("Accumulated descent")), baja);
  EXPECT_EQ(valor("Altitude recorded"), "Yes");
  EXPECT_NEAR(Numero(valor("Track length")), longitud / 1000, longitud / 1000 * 0.005);
  const double recta = Distancia(a, z) / 1000;
  EXPECT_NEAR(Numero(valor("Straight distance")), recta, recta * 0.005);
  // Stopped and moving time share the flight between them.
  auto segundos = [](const std::string& s) {
    int h = 0, m = 0, x = 0;
    EXPECT_EQ(std::sscanf(s.c_str(), "%d:%d:%d", &h, &m, &x), 3) << s;
    return h * 3600 + m * 60 + x;
  };
  EXPECT_EQ(segundos(valor("Time stopped")) + segundos(valor("Time moving")), duracion);
  // The straight-line speed is the straight distance over the duration.
  EXPECT_NEAR(Numero(valor("Straight-line speed")), recta / (duracion / 3600.0), 0.1);
  Dimensiona(f);
  Captura(f, "track_grid_en");
  const auto es = En_Espanyol(f, "track_grid");
  const std::pair<const char*, const char*> pares[] = {
      {"Altitud de despegue", "Take-off altitude"}, {"Altitud de aterrizaje", "Landing altitude"},
      {"Fecha", "Date"}, {"Hora de aterrizaje", "Landing time"}, {"Número de puntos", "Number of points"},
      {"Desnivel del primer al último punto", "Height difference, first to last point"},
      {"Ascenso acumulado", "Accumulated climb"}, {"Descenso acumulado", "Accumulated descent"}};
  for (const auto& [espanyol, ingles] : pares) {
    ASSERT_TRUE(es.count(espanyol)) << espanyol;
    EXPECT_EQ(es.at(espanyol), valor(ingles)) << espanyol;
  }
}

TEST_F(CaptionsValores, TheMapsGridShowsEachValueUnderItsOwnCaption) {
  Copia("maps/tm_osgb.png");
  const std::string fichero = Copia("maps/ozi_tm_osgb.map");
  // The calibration file: the datum on line 5, the points with grid metres.
  std::ifstream in(fichero);
  std::string l, datum;
  int linea = 0, puntos = 0;
  std::vector<std::vector<double>> cal;  // x, y, east, north
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (++linea == 5) datum = l.substr(0, l.find(','));
    if (l.rfind("Point", 0) == 0) {
      std::vector<std::string> c;
      std::stringstream s(l);
      for (std::string x; std::getline(s, x, ',');) c.push_back(x);
      if (c.size() > 15 && c[2].find_first_of("0123456789") != std::string::npos) {
        ++puntos;
        cal.push_back({std::atof(c[2].c_str()), std::atof(c[3].c_str()), std::atof(c[14].c_str()),
                       std::atof(c[15].c_str())});
      }
    }
  }
  ASSERT_EQ(puntos, 3);
  // The picture's size from its PNG header.
  std::ifstream png(dir.File("tm_osgb.png"), std::ios::binary);
  unsigned char h[26] = {};
  png.read(reinterpret_cast<char*>(h), sizeof h);
  const int ancho = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
  const int alto = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
  // Metres per pixel from the first two points (east along x).
  const double mpx = (cal[1][2] - cal[0][2]) / (cal[1][0] - cal[0][0]);

  TMapa* m = visor.Abre_Mapa(fichero.c_str(), 2, false, nullptr);
  ASSERT_NE(m, nullptr);
  TFrame_Propiedades f;
  f.Muestra_Elemento(m, &visor);
  const auto g = Lee_Grid(f);
  for (const auto& [caption, valor] : g) EXPECT_FALSE(Es_Clave(caption)) << caption << ": " << valor;
  auto valor = [&](const char* caption) -> std::string {
    const auto it = g.find(caption);
    EXPECT_NE(it, g.end()) << "no row \"" << caption << "\"";
    return it == g.end() ? std::string() : it->second;
  };
  EXPECT_EQ(valor("Map type"), "Raster Map");
  EXPECT_EQ(valor("Datum"), datum);
  EXPECT_EQ(valor("Image size"), std::to_string(ancho) + " x " + std::to_string(alto));
  EXPECT_EQ(Numero(valor("Calibration points")), puntos);
  double w = 0, hm = 0;
  ASSERT_EQ(std::sscanf(valor("Size").c_str(), "%lfm x %lfm", &w, &hm), 2) << valor("Size");
  EXPECT_NEAR(w, ancho * mpx, 1.0);
  EXPECT_NEAR(hm, alto * mpx, 1.0);
  EXPECT_NE(valor("Memory").find(" Mb"), std::string::npos) << valor("Memory");
  const std::string orientacion = valor("Picture orientation");
  EXPECT_TRUE(orientacion == "Y up" || orientacion == "Y down" || orientacion == "--") << orientacion;
  EXPECT_GT(Numero(valor("Bits per pixel")), 0);
  EXPECT_EQ(fs::path(valor("Image file")).filename().string(), "tm_osgb.png");
  Dimensiona(f);
  Captura(f, "map_grid_en");
  const auto es = En_Espanyol(f, "map_grid");
  for (const auto& [espanyol, ingles] : {std::pair<const char*, const char*>{"Datum", "Datum"},
                                         {"Tamaño de la imagen", "Image size"},
                                         {"Puntos de calibración", "Calibration points"},
                                         {"Tamaño", "Size"}}) {
    ASSERT_TRUE(es.count(espanyol)) << espanyol;
    EXPECT_EQ(es.at(espanyol), valor(ingles)) << espanyol;
  }
}

TEST_F(CaptionsValores, TheReliefsGridShowsEachValueUnderItsOwnCaption) {
  for (const char* ext : {"bil", "prj"}) Copia((std::string("terrain/ed50_utm31.") + ext).c_str());
  const std::string hdr = Copia("terrain/ed50_utm31.hdr");
  std::map<std::string, std::string> cab;
  {
    std::ifstream in(hdr);
    for (std::string k, v; in >> k >> v;) cab[k] = v;
  }
  std::string datum;
  {
    std::ifstream in(dir.File("ed50_utm31.prj"));
    for (std::string l; std::getline(in, l);)
      if (l.rfind("Datum", 0) == 0) datum = l.substr(l.find_first_not_of(' ', 5));
  }
  while (!datum.empty() && (datum.back() == '\r' || datum.back() == ' ')) datum.pop_back();
  TRelieve* r = visor.Carga_Relieve(hdr.c_str(), false);
  ASSERT_NE(r, nullptr);
  TFrame_Propiedades f;
  f.Muestra_Elemento(r, &visor);
  const auto g = Lee_Grid(f);
  for (const auto& [caption, valor] : g) EXPECT_FALSE(Es_Clave(caption)) << caption << ": " << valor;
  auto valor = [&](const char* caption) -> std::string {
    const auto it = g.find(caption);
    EXPECT_NE(it, g.end()) << "no row \"" << caption << "\"";
    return it == g.end() ? std::string() : it->second;
  };
  EXPECT_EQ(Numero(valor("Rows")), std::atof(cab.at("NROWS").c_str()));
  EXPECT_EQ(Numero(valor("Columns")), std::atof(cab.at("NCOLS").c_str()));
  EXPECT_EQ(valor("Datum"), datum);
  EXPECT_EQ(valor("File").rfind("ed50_utm31", 0), 0u) << valor("File");
  EXPECT_NE(valor("Memory").find(" Mb"), std::string::npos) << valor("Memory");
  // Cell size: the header's 30 m, times the projection's scale factor near 1.
  EXPECT_NEAR(Numero(valor("Resolution")), std::atof(cab.at("XDIM").c_str()), 0.1);
  Dimensiona(f);
  Captura(f, "relief_grid_en");
  const auto es = En_Espanyol(f, "relief_grid");
  for (const auto& [espanyol, ingles] : {std::pair<const char*, const char*>{"Filas", "Rows"},
                                         {"Columnas", "Columns"}, {"Datum", "Datum"}}) {
    ASSERT_TRUE(es.count(espanyol)) << espanyol;
    EXPECT_EQ(es.at(espanyol), valor(ingles)) << espanyol;
  }
}

TEST_F(CaptionsValores, ThePointTableShowsEachValueUnderItsOwnCaption) {
  const std::string fichero = Copia("igc_long_flight.igc");
  const Vuelo_IGC igc = Lee_IGC(fichero);
  TVolGPS* t = Abre_Vuelo(fichero);
  ASSERT_NE(t, nullptr);
  t->Asigna_Val_Campo_Texto(103, "-02:00:00", 0);
  // Every field the table offers.
  TCampos todos;
  Lista_Campos_Puntos(todos);
  DString lista;
  todos.Escribe_Texto(lista);
  config->Lista_Puntos.Set_Valor(lista.Texto());
  TFrame_Lista_Puntos f;
  f.Muestra(t, &visor, true, -1, false);
  std::map<std::string, int> columnas;
  for (size_t c = 0; c < f.Columnas().size(); ++c) {
    std::string titulo = f.Columnas()[c].Titulo;
    EXPECT_FALSE(Es_Clave(titulo)) << titulo;
    titulo = titulo.substr(0, titulo.find('['));  // the unit's name goes
    while (!titulo.empty() && titulo.back() == ' ') titulo.pop_back();
    columnas[titulo] = int(c);
  }
  auto celda = [&](int fila, const char* titulo) -> std::string {
    const auto it = columnas.find(titulo);
    EXPECT_NE(it, columnas.end()) << "no column \"" << titulo << "\"";
    return it == columnas.end() ? std::string() : f.Texto_Celda(fila, it->second);
  };
  for (int i : {0, 1, 317, int(igc.fixes.size()) - 1}) {
    SCOPED_TRACE(i);
    const Fix& x = igc.fixes[size_t(i)];
    EXPECT_EQ(celda(i, "Point number"), std::to_string(i));
    EXPECT_EQ(Numero(celda(i, "Altitude")), x.alt_gps);
    EXPECT_EQ(Numero(celda(i, "GPS altitude")), x.alt_gps);
    EXPECT_EQ(Numero(celda(i, "Barometric altitude")), x.alt_presion);
    EXPECT_EQ(celda(i, "Time (UTC)"), Hora(x.segundos));
    EXPECT_EQ(celda(i, "Time"), Hora(x.segundos + 7200));
    EXPECT_EQ(celda(i, "Date (UTC)"), igc.fecha);
    EXPECT_EQ(celda(i, "Date"), igc.fecha);
  }
}

}  // namespace
