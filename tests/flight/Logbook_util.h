#pragma once
// Logbook databases for the tests: made in a fresh folder, with a test
// configuration (sort keys) and the language file loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Basedatos_logbook.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Esquema_logbook.h"
#include "Test_util.h"

namespace logbook_test {

// Runs a command line and returns its standard output.
inline std::string Ejecuta(const std::string& orden) {
  std::string salida;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return salida;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) salida.append(buf, n);
  pclose(p);
  return salida;
}

inline bool Hay_Sqlite3() { return system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// An SQL statement through the sqlite3 command-line tool.
inline std::string Sql(const std::string& fichero, const std::string& sql, const char* modo = "-json") {
  return Ejecuta(std::string("sqlite3 ") + modo + " '" + fichero + "' \"" + sql + "\" 2>&1");
}

class Base : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
  }
  void TearDown() override { config = anterior_; }

  // A new logbook of that layout in the test folder.
  std::string Crea(const std::string& nombre, int version = 5, int modo = 0) {
    const std::string f = dir_.File(nombre);
    std::string error;
    EXPECT_TRUE(esquema_logbook::Crea_Fichero(f.c_str(), version, modo, error)) << error;
    return f;
  }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

}  // namespace logbook_test
