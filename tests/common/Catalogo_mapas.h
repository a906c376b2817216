#pragma once
// Catalogues of downloadable maps for tests: rows of table Mapas written as a
// Jet 4 file by tools/jet/make_mdb.py (the format the maker's tools write) or
// as the maintainers' SQLite copy, and read back by mdb-export for comparison.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Test_util.h"

namespace test {

struct Fila_Mapa {
  int IdMapa = 0;
  bool Proto = false;
  int Tipo = 2;
  std::string Nombre;
  double Escala = 0;
  std::string Descripcion, Precio, URL, URLprivate, URLicon, URLexample, DLLDownload;
  int DLLDownloadVersion = 0;
  std::string DLLDownloadParam, DLLMap;
  int DLLMapVersion = 0;
  int VersionVetra = 0;
  double Lat1 = 0, Lon1 = 0, Lat2 = 0, Lon2 = 0;
  std::string LocalName;
};

// Column names and kinds in the maker's order.
inline const std::vector<std::pair<std::string, std::string>>& Columnas_Mapas() {
  static const std::vector<std::pair<std::string, std::string>> c = {
      {"IdMapa", "long"}, {"Proto", "bool"}, {"Tipo", "long"}, {"Nombre", "text"}, {"Escala", "double"},
      {"Descripcion", "text"}, {"Precio", "text"}, {"URL", "text"}, {"URLprivate", "text"},
      {"URLicon", "text"}, {"URLexample", "text"}, {"DLLDownload", "text"}, {"DLLDownloadVersion", "long"},
      {"DLLDownloadParam", "text"}, {"DLLMap", "text"}, {"DLLMapVersion", "long"}, {"VersionVetra", "long"},
      {"Lat1", "double"}, {"Lon1", "double"}, {"Lat2", "double"}, {"Lon2", "double"}, {"LocalName", "text"}};
  return c;
}

inline std::string Json_Texto(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

inline std::string Real_Exacto(double x) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// The row's values in column order, as JSON or as SQL literals.
inline std::vector<std::string> Valores(const Fila_Mapa& f, bool json) {
  auto t = [&](const std::string& s) {
    if (json) return Json_Texto(s);
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
  };
  auto n = [](double x) { return Real_Exacto(x); };
  return {std::to_string(f.IdMapa), json ? (f.Proto ? "true" : "false") : (f.Proto ? "1" : "0"),
          std::to_string(f.Tipo), t(f.Nombre), n(f.Escala), t(f.Descripcion), t(f.Precio), t(f.URL),
          t(f.URLprivate), t(f.URLicon), t(f.URLexample), t(f.DLLDownload), std::to_string(f.DLLDownloadVersion),
          t(f.DLLDownloadParam), t(f.DLLMap), std::to_string(f.DLLMapVersion), std::to_string(f.VersionVetra),
          n(f.Lat1), n(f.Lon1), n(f.Lat2), n(f.Lon2), t(f.LocalName)};
}

inline std::string Une(const std::vector<std::string>& v, const char* sep) {
  std::string r;
  for (size_t i = 0; i < v.size(); ++i) r += (i ? sep : "") + v[i];
  return r;
}

// A Jet 4 file with table Mapas (another table's name when asked, to test its absence).
inline void Escribe_Jet(const std::string& fichero, const std::vector<Fila_Mapa>& filas,
                        const std::string& tabla = "Mapas") {
  std::string json = "{\"table\": " + Json_Texto(tabla) + ", \"columns\": [";
  std::vector<std::string> cols;
  for (const auto& [n, k] : Columnas_Mapas()) cols.push_back("[" + Json_Texto(n) + ", " + Json_Texto(k) + "]");
  json += Une(cols, ", ") + "], \"rows\": [";
  std::vector<std::string> filas_json;
  for (const auto& f : filas) filas_json.push_back("[" + Une(Valores(f, true), ", ") + "]");
  json += Une(filas_json, ",\n") + "]}";
  // Python starts slowly on a loaded machine: each distinct file is made once.
  static std::map<std::string, std::string> hechos;
  if (const auto it = hechos.find(json); it != hechos.end()) {
    Write_File(fichero, it->second);
    return;
  }
  const std::string spec = fichero + ".json";
  Write_File(spec, json);
  const std::string orden = std::string("python3 '") + SENDERIX_SOURCE_DIR + "/tools/jet/make_mdb.py' '" + fichero +
                            "' '" + spec + "'";
  ASSERT_EQ(std::system(orden.c_str()), 0) << orden;
  std::remove(spec.c_str());
  hechos[json] = Read_File(fichero);
}

// The maintainers' SQLite copy: the same table, IdMapa the row key.
inline void Escribe_Sqlite(const std::string& fichero, const std::vector<Fila_Mapa>& filas) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fichero.c_str(), &db), SQLITE_OK);
  std::string sql =
      "CREATE TABLE Mapas (IdMapa INTEGER PRIMARY KEY AUTOINCREMENT, Proto INTEGER, Tipo INTEGER, Nombre TEXT, "
      "Escala REAL, Descripcion TEXT, Precio TEXT, URL TEXT, URLprivate TEXT, URLicon TEXT, URLexample TEXT, "
      "DLLDownload TEXT, DLLDownloadVersion INTEGER, DLLDownloadParam TEXT, DLLMap TEXT, DLLMapVersion INTEGER, "
      "VersionVetra INTEGER, Lat1 REAL, Lon1 REAL, Lat2 REAL, Lon2 REAL, LocalName TEXT);";
  for (const auto& f : filas) sql += "INSERT INTO Mapas VALUES (" + Une(Valores(f, false), ", ") + ");";
  char* e = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &e), SQLITE_OK) << (e ? e : "");
  sqlite3_free(e);
  sqlite3_close(db);
}

// The three rows of the test catalogue around Barcelona: one in the area, one
// far outside, one with its texts in two languages and a default.
inline std::vector<Fila_Mapa> Filas_Prueba() {
  Fila_Mapa dentro;
  dentro.IdMapa = 1;
  dentro.Proto = true;
  dentro.Tipo = 2;
  dentro.Nombre = "Topo Barcelona";
  dentro.Escala = 2.5;
  dentro.Descripcion = "1:25000 raster";
  dentro.Precio = "Free";
  dentro.URL = "http://maps.example/topo";
  dentro.URLprivate = "topo_bcn";
  dentro.URLicon = "icons.example/img/topo.png";
  dentro.URLexample = "http://maps.example/topo.jpg";
  dentro.DLLDownload = "DescargaTopo";
  dentro.DLLDownloadVersion = 3;
  dentro.DLLDownloadParam = "zoom=15";
  dentro.DLLMap = "MapaTopo";
  dentro.DLLMapVersion = 2;
  dentro.VersionVetra = 640;
  dentro.Lat1 = 41.25, dentro.Lon1 = 1.75, dentro.Lat2 = 41.5, dentro.Lon2 = 2.25;
  dentro.LocalName = "topo.rmap";
  Fila_Mapa fuera;
  fuera.IdMapa = 2;
  fuera.Tipo = 4;
  fuera.Nombre = "Alps";
  fuera.Escala = 10;
  fuera.URLicon = "icons.example/img/alps.png";
  fuera.Lat1 = 45.5, fuera.Lon1 = 6.5, fuera.Lat2 = 46.5, fuera.Lon2 = 8;
  Fila_Mapa traducido;
  traducido.IdMapa = 3;
  traducido.Tipo = 1;
  traducido.Nombre = "1=Mapa|2=Carte|0=Map";
  traducido.Descripcion = "1=Relieve|2=Relief";
  traducido.Precio = "0=12 EUR|1=12 €";
  traducido.Escala = 30;
  traducido.URLprivate = "ecwp://images.example/spain.ecw";
  traducido.Lat1 = 36, traducido.Lon1 = -9.5, traducido.Lat2 = 43.75, traducido.Lon2 = 3.5;
  return {dentro, fuera, traducido};
}

}  // namespace test
