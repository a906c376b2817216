/*
 * Turns the ttys that the system lists into numbered ports and keeps the path behind each number,
 * in the configuration when there is one and in g_memoria otherwise. A scan yields paths and
 * descriptions, Indice looks each path up or gives it a number, and the port list is sorted by
 * that number. Filling the list can therefore also write the map. One lock covers the map and the
 * two root folders.
 */
#include "Enum_serial.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Plat_ini.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMax_COM = 256;

// Recursive because its holders call each other: Ruta calls Actualiza, which calls Indice, and
// each locks it again on the same thread. A plain mutex would deadlock there.
std::recursive_mutex g_mapa;
std::string g_sys = "/sys";
std::string g_dev = "/dev";
std::map<int, std::string> g_memoria;

std::string Clave(int indice) { return "Device_COM" + std::to_string(indice + 1); }

std::string Lee_Entrada(int indice) {
  if (config) {
    DString v;
    return config->Lee_Valor(v, "Com", Clave(indice).c_str()) ? std::string(v.Vista()) : std::string();
  }
  auto it = g_memoria.find(indice);
  return it == g_memoria.end() ? std::string() : it->second;
}

// The whole map, reading only the keys that are there.
std::map<int, std::string> Carga_Mapa() {
  if (!config) return g_memoria;
  std::map<int, std::string> m;
  for (const std::string& k : plat::Ini_Keys(config->Fichero().Texto(), "Com")) {
    // The prefix alone has 10 characters, so a key needs at least one more: "Device_COM12" gives
    // 12 and is stored under index 11.
    if (k.size() <= 10 || k.compare(0, 10, "Device_COM") != 0) continue;
    const int n = std::atoi(k.c_str() + 10);
    if (n < 1 || n > kMax_COM) continue;
    const std::string r = Lee_Entrada(n - 1);
    if (!r.empty()) m[n - 1] = r;
  }
  return m;
}

// An empty path frees the number in either store: Lee_Entrada and Carga_Mapa take an empty
// configuration value as unmapped, and the memory map drops the entry.
void Graba_Entrada(int indice, const std::string& ruta) {
  if (config)
    config->Graba_Valor("Com", Clave(indice).c_str(), ruta.c_str());
  else if (ruta.empty())
    g_memoria.erase(indice);
  else
    g_memoria[indice] = ruta;
}

std::string Primera_Linea(const fs::path& p) {
  std::ifstream f(p);
  std::string l;
  if (f) std::getline(f, l);
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r' || l.back() == ' ')) l.pop_back();
  return l;
}

// A path that cannot be resolved comes back as it was given, so it can still serve as a key for
// comparison.
std::string Canonica(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p.string() : c.string();
}

struct TPuertoPresente {
  std::string ruta;
  std::string descripcion;
};

// The ttys with a device behind them; 8250 ports only when a UART is there.
bool Puertos_Presentes(std::vector<TPuertoPresente>& out) {
  out.clear();
  std::error_code ec;
  const fs::path clase = fs::path(g_sys) / "class" / "tty";
  fs::directory_iterator it(clase, ec);
  if (ec) return false;
  // The stable names of the USB adapters, by the device they point to.
  std::map<std::string, std::string> por_id;
  // A missing by-id folder sets ec and ends the loop at once; the ports then keep their plain /dev
  // names. If two links lead to one device, emplace keeps the first one met.
  for (fs::directory_iterator i(fs::path(g_dev) / "serial" / "by-id", ec), fin; !ec && i != fin; i.increment(ec))
    por_id.emplace(Canonica(i->path()), i->path().string());
  for (const auto& e : it) {
    const std::string nombre = e.path().filename().string();
    const fs::path dispositivo = e.path() / "device";
    // Virtual consoles and other ttys without hardware have no "device" entry.
    if (!fs::exists(dispositivo, ec)) continue;
    if (nombre.rfind("ttyS", 0) == 0) {
      const std::string tipo = Primera_Linea(e.path() / "type");
      if (tipo.empty() || tipo == "0") continue;
    }
    TPuertoPresente p;
    const std::string dev = (fs::path(g_dev) / nombre).string();
    auto id = por_id.find(Canonica(dev));
    p.ruta = id != por_id.end() ? id->second : dev;
    // The USB device that holds the interface of the tty carries the strings.
    fs::path d = Canonica(dispositivo);
    // Climbs from the tty's device through at most six folders until one has a product text. For a
    // ttyUSB0 that is typically the port, then the USB interface, then the USB device, found at
    // nivel 2. Without a match the description stays empty.
    for (int nivel = 0; nivel < 6 && !d.empty() && d != d.root_path(); ++nivel, d = d.parent_path()) {
      const std::string producto = Primera_Linea(d / "product");
      if (producto.empty()) continue;
      const std::string fabricante = Primera_Linea(d / "manufacturer");
      p.descripcion = fabricante.empty() ? producto : fabricante + " " + producto;
      break;
    }
    out.push_back(std::move(p));
  }
  return true;
}

}  // namespace

namespace puertos_com {

DString Ruta(int indice) {
  if (indice < 0 || indice >= kMax_COM) return DString("");
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  std::string r = Lee_Entrada(indice);
  if (r.empty()) {
    // A number never seen may belong to a device plugged in since.
    Actualiza();
    r = Lee_Entrada(indice);
  }
  return DString(r.c_str());
}

// A lookup that may write: with COM1, COM2 and COM4 taken, a new path gets index 2 (COM3). The
// result is -1 for a null or empty path, or when all 256 numbers are taken.
int Indice(const char* ruta) {
  if (!ruta || !*ruta) return -1;
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  const std::map<int, std::string> m = Carga_Mapa();
  for (const auto& [i, r] : m)
    if (r == ruta) return i;
  for (int i = 0; i < kMax_COM; ++i)
    if (!m.count(i)) {
      Graba_Entrada(i, ruta);
      return i;
    }
  return -1;
}

// The path is not removed from another number that has it; Indice then answers with the lowest of
// them.
void Asigna(int indice, const char* ruta) {
  if (indice < 0 || indice >= kMax_COM) return;
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  Graba_Entrada(indice, ruta ? ruta : "");
}

void Actualiza() {
  std::vector<TPuertoPresente> presentes;
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  // A failed scan leaves the map untouched.
  if (!Puertos_Presentes(presentes)) return;
  for (const auto& p : presentes) Indice(p.ruta.c_str());
}

void Pon_Raices(const char* sys, const char* dev) {
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  g_sys = sys ? sys : "/sys";
  g_dev = dev ? dev : "/dev";
}

void Olvida_Memoria() {
  std::lock_guard<std::recursive_mutex> l(g_mapa);
  g_memoria.clear();
}

}  // namespace puertos_com

bool TListaPuertosCOMM::Enumera() {
  Vacia();
  std::vector<TPuertoPresente> presentes;
  {
    // Held across the scan and the numbering, so no other thread changes the map or the roots
    // between them.
    std::lock_guard<std::recursive_mutex> l(g_mapa);
    if (!Puertos_Presentes(presentes)) return false;
    std::vector<std::pair<int, std::string>> puertos;
    for (const auto& p : presentes) {
      const int i = puertos_com::Indice(p.ruta.c_str());
      // A port that got no number because the map is full is left out of the list.
      if (i >= 0) puertos.emplace_back(i, p.descripcion);
    }
    std::sort(puertos.begin(), puertos.end());
    for (const auto& [i, d] : puertos) Anyade(i, d.c_str());
  }
  return true;
}

void TListaPuertosCOMM::Anyade(int indice, const char* descripcion) {
  auto* d = new TDescPuertoSerie;
  d->Indice = indice;
  d->Nombre.Formatea("COM%d", indice + 1);
  d->Descripcion = descripcion ? descripcion : "";
  Inserta(d);
}

// Gives a remembered port if it is still listed, else a usable replacement. A negative index skips
// the search and asks for the first port.
int TListaPuertosCOMM::Valida_Puerto(int indice) const {
  if (Num_Elems() == 0) return -1;
  if (indice >= 0)
    for (int i = 0; i < Num_Elems(); ++i)
      if (Existe(i) && Elem_Const(i).Indice == indice) return indice;
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i)) return Elem_Const(i).Indice;
  return -1;
}

int TListaPuertosCOMM::Siguiente_Puerto(int indice) const {
  const int n = Num_Elems();
  if (n == 0) return -1;
  for (int i = 0; i < n; ++i)
    if (Existe(i) && Elem_Const(i).Indice == indice) {
      // Counting k up to n, not n - 1, brings a lone port back to itself. With indices 0, 3 and 5
      // listed, the port after 5 is 0.
      for (int k = 1; k <= n; ++k)
        if (Existe((i + k) % n)) return Elem_Const((i + k) % n).Indice;
    }
  return Valida_Puerto(-1);
}
