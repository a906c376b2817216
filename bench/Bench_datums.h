#pragma once
// Set-up shared by the benchmarks: the reference datum alone, written to a
// scratch program folder and read, so conversions have their ellipsoid.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Datums.h"
#include "Plat_folders.h"

// Writes the reference datum's file (datumsb.dat) into a program folder.
inline void Escribe_WGS84(const std::string& carpeta) {
  std::string b;
  auto i32 = [&](int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto f64 = [&](double v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  auto txt = [&](const char* s) {
    uint16_t n = static_cast<uint16_t>(std::char_traits<char>::length(s));
    b.append(reinterpret_cast<const char*>(&n), 2);
    b.append(s, n + 1);
  };
  i32(2);
  i32(1);
  txt("WGS 84");
  i32(-1);
  for (double v : {298.257223563, 6378137.0, 0.0, 0.0, 0.0}) f64(v);
  txt("");
  txt("");
  std::FILE* f = std::fopen((carpeta + "/datumsb.dat").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

inline void Carga_WGS84() {
  if (Lista_Datums.Num_Datums() > 0) return;
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  Escribe_WGS84(carpeta);
  plat::Set_Program_Folder(carpeta);
  DString error;
  if (!Lista_Datums.Lee_Ficheros(error)) std::abort();
  std::filesystem::remove_all(carpeta);
}
