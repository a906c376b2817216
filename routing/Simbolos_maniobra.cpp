/*
 * Turns manoeuvre codes and distances into paths of picture and sound files. A code goes through
 * Busca, which yields base names; Carpeta then finds the folder under the configured base and En
 * the file within it, both falling back to the plainly joined path when the search finds nothing.
 * No results are kept between calls, so each one reads the configuration and searches again. The
 * list functions append and leave earlier entries in place, so a caller can chain a distance and a
 * manoeuvre.
 */
#include "Simbolos_maniobra.h"

#include <cmath>

#include "Config_gps.h"
#include "Plat_datafile.h"

namespace {

// A null name means the code has no such file; Busca hands it on as an empty string and still
// returns true.
struct Nombres {
  int codigo;
  const char* simbolo;
  const char* sonido;
};

constexpr Nombres kNombres[] = {
    {0, "debug_null", nullptr},
    {1, "debug_porcalcular", nullptr},
    {100, "strait", "Straight"},
    {200, "right_light", "BearRight"},
    {201, "right", "TurnRight"},
    {202, "right_strong", "TurnRight"},
    {203, "right_lane", "LnRight"},
    {301, "left_light", "BearLeft"},
    {302, "left", "TurnLeft"},
    {303, "left_strong", "TurnLeft"},
    {304, "left_lane", "LnLeft"},
    {401, "start", nullptr},
    {402, nullptr, "Arrive"},
    {403, "debug_rotonda_pasa", nullptr},
    {501, "debug_rotonda_entra", nullptr},
    {502, "debug_rotonda_pasa", nullptr},
    {504, "debug_rotonda_Sale", nullptr},
    {600, nullptr, "then"},
    {700, "enter_hw", "enter_hw"},
    {701, "right_hw_exit", "MwExitRight"},
    {702, "left_hw_exit", "MwExitLeft"},
    {801, "now_onroad", "now_onroad"},
    {802, "now_offroad", "now_offroad"},
};

// The names of a code; the roundabout exits are numbered.
bool Busca(int codigo, std::string& simbolo, std::string& sonido) {
  // Exit codes are 504 plus the exit number, so 507 gives "Roundpoint3" for both names.
  if (codigo >= 505 && codigo <= 512) {
    simbolo = sonido = "Roundpoint" + std::to_string(codigo - 504);
    return true;
  }
  for (const Nombres& n : kNombres)
    if (n.codigo == codigo) {
      simbolo = n.simbolo ? n.simbolo : "";
      sonido = n.sonido ? n.sonido : "";
      return true;
    }
  return false;
}

// The configured folder's subfolder, either separator, matched ignoring
// case when the exact name is missing.
std::string Carpeta(const char* sub1, const char* sub2) {
  std::string base = config ? std::string(config->IconosBalizas_Tot_2.Copia().Texto()) : std::string(".");
  for (char& c : base)
    if (c == '\\') c = '/';
  if (base.empty() || base.back() != '/') base += '/';
  std::string ruta = base;
  for (const char* sub : {sub1, sub2}) {
    // A null second name leaves the folder one level deep, as for "navigation".
    if (!sub) continue;
    if (ruta.size() > 1 && ruta.back() == '/') ruta.pop_back();
    const std::string hallado = plat::Find_Data_File(ruta, sub);
    ruta = (hallado.empty() ? ruta + "/" + sub : hallado) + "/";
  }
  return ruta;
}

// The folder must end in a slash, as Carpeta's results do: its last character is cut off for the
// search.
std::string En(const std::string& carpeta, const std::string& nombre) {
  const std::string sin_barra = carpeta.substr(0, carpeta.size() - 1);
  const std::string hallado = plat::Find_Data_File(sin_barra, nombre);
  return hallado.empty() ? carpeta + nombre : hallado;
}

}  // namespace

namespace maniobras {

std::string Fichero_Sonido(const std::string& nombre) { return En(Carpeta("sounds", "es"), nombre); }

bool Fichero_Simbolo_Maniobra(int codigo, std::string& fichero) {
  std::string simbolo, sonido;
  if (!Busca(codigo, simbolo, sonido) || simbolo.empty()) return false;
  fichero = En(Carpeta("navigation", nullptr), simbolo + ".bmp");
  return true;
}

bool Fichero_Sonido_Maniobra(int codigo, std::string& fichero) {
  std::string simbolo, sonido;
  if (!Busca(codigo, simbolo, sonido) || sonido.empty()) return false;
  fichero = Fichero_Sonido(sonido + ".wav");
  return true;
}

// Roundabout exits get two recordings instead of the single "Roundpoint" one: 506 appends
// RbCross.wav and RbExit2.wav.
bool Sonidos_Maniobra(int codigo, std::vector<std::string>& lista) {
  if (codigo >= 505 && codigo <= 512) {
    lista.push_back(Fichero_Sonido("RbCross.wav"));
    lista.push_back(Fichero_Sonido("RbExit" + std::to_string(codigo - 504) + ".wav"));
    return true;
  }
  std::string f;
  if (!Fichero_Sonido_Maniobra(codigo, f)) return false;
  lista.push_back(f);
  return true;
}

// From 1000 up a single kilometre recording is enough, with no "meters.wav" after it.
bool Sonidos_Distancia(double d, std::vector<std::string>& lista) {
  lista.push_back(Fichero_Sonido("after.wav"));
  if (d >= 1000) {
    lista.push_back(Fichero_Sonido(d > 1500 ? "3Km.wav" : "1Km.wav"));
    return true;
  }
  // Rounds down to hundreds, where the added 1 lifts values just short of one: 299.5 gives 300,
  // 250 gives 200. 950 is capped at 800, and 70 has no hundreds and gives 80.
  int h = int(std::trunc((d + 1) * 0.01));
  if (h > 8) h = 8;
  std::string n;
  if (h >= 1)
    n = std::to_string(h) + "00";
  else
    n = d > 65 ? "80" : "50";
  lista.push_back(Fichero_Sonido(n + ".wav"));
  lista.push_back(Fichero_Sonido("meters.wav"));
  return true;
}

}  // namespace maniobras
