/*
 * Fills a throwaway SQLite logbook with flights whose fields are all computed from the flight
 * number, so each run queries the same data. The constructor makes the folder first, then points
 * the global `config` at its own TConfig, creates the database and inserts the rows; the
 * destructor clears the pointer and deletes the folder. Because `config` is global, two live
 * instances would disturb each other: destroying either one leaves it null.
 */
#pragma once
// Set-up shared by the logbook benchmarks: a logbook database of 2,000 flights
// in a scratch folder, with a configuration of its own (gps.ini beside it) as
// the program's one while the set-up lives.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"

struct TLibroBench {
  static constexpr int Vuelos = 2000;

  std::string carpeta, fichero, ini;
  std::unique_ptr<TConfig> cfg;

  // nombre names the scratch folder. With muestras each flight also has a
  // mobile id, a maximum climb and a sample line of 20 fixes.
  TLibroBench(const char* nombre, bool muestras) {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / (std::string("senderix-bench-") + nombre + "-XXXXXX"))
                  .string();
    // mkdtemp replaces the X's inside `carpeta` itself, so the paths below can only be built after
    // it.
    if (!::mkdtemp(carpeta.data())) std::abort();
    fichero = carpeta + "/BOOK.MDB";
    ini = carpeta + "/gps.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    std::string error;
    if (!esquema_logbook::Crea_Fichero(fichero.c_str(), 5, 0, error)) std::abort();
    Llena(muestras);
  }
  ~TLibroBench() {
    // `cfg` is destroyed after this body ends, so the global is cleared while its target still
    // exists.
    config = nullptr;
    std::filesystem::remove_all(carpeta);
  }
  TLibroBench(const TLibroBench&) = delete;
  TLibroBench& operator=(const TLibroBench&) = delete;

 private:
  // IGC B records three minutes apart, 10:00:00 to 10:57:00. The remainder by 60000 keeps the
  // thousandths of a minute under 60 minutes. Flight 1, second fix:
  // B1003004200318N00100186EA0102001020.
  static std::string Muestras(int v) {
    std::string s;
    char l[64];
    for (int i = 0; i < 20; ++i) {
      const int seg = 10 * 3600 + i * 180;
      std::snprintf(l, sizeof l, "B%02d%02d%02d%02d%05dN%03d%05dEA%05d%05d\r\n", seg / 3600, seg % 3600 / 60,
                    seg % 60, 42, (v * 7 + i * 311) % 60000, 1, (v * 13 + i * 173) % 60000, 1000 + i * 20,
                    1000 + i * 20);
      s += l;
    }
    return s;
  }

  void Llena(bool muestras) {
    sqlite3* db = nullptr;
    sqlite3_open(fichero.c_str(), &db);
    // One transaction for all rows spares a commit per insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string insert =
        "INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, Comentario, altura_maxima, "
        "distancia_total, PilotName";
    // The placeholder count, 11 or 8, must match the binds in the loop below.
    insert += muestras ? ", max_vario, MobileID, IGCReducido2) VALUES (?,?,?,?,?,?,?,?,?,?,?)"
                       : ") VALUES (?,?,?,?,?,?,?,?)";
    sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
    // One site in lower case: sorting by site ignores case.
    const char* sitios[] = {"Ager", "organya", "Montsec", "Castejon", "Berga", "Igualada", "Vilanova"};
    for (int v = 1; v <= Vuelos; ++v) {
      char fecha[32], sitio[32];
      // Days stop at 28, so the date exists in every month; flight 1 gives 2006-02-02 10:00:00.
      std::snprintf(fecha, sizeof fecha, "20%02d-%02d-%02d %02d:00:00", 5 + v % 15, 1 + v % 12, 1 + v % 28,
                    9 + v % 8);
      // 7 and 50 share no factor, so the names repeat only after 350 flights.
      std::snprintf(sitio, sizeof sitio, "%s %d", sitios[v % 7], v % 50);
      // A stepped statement must be reset before it accepts new bindings.
      sqlite3_reset(st);
      sqlite3_bind_int(st, 1, v);
      sqlite3_bind_text(st, 2, fecha, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, 600 + v % 9000);
      sqlite3_bind_text(st, 4, sitio, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, "a comment of average length for a flight", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 6, 1000 + v % 2000);
      sqlite3_bind_double(st, 7, 1000.0 * (v % 150));
      sqlite3_bind_text(st, 8, v % 3 ? "Joan" : "Anna", -1, SQLITE_STATIC);
      if (muestras) {
        sqlite3_bind_double(st, 9, (v % 80) / 10.0);
        sqlite3_bind_text(st, 10, "MOB-1", -1, SQLITE_STATIC);
        // The string is a temporary, so SQLite has to take its own copy.
        sqlite3_bind_text(st, 11, Muestras(v).c_str(), -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(st);
    }
    // sqlite3_close refuses to close while a statement is still open.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};
