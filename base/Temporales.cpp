/*
 * Hands out names for temporary files, remembers them and deletes what is left when the manager is
 * destroyed; separately, works out how much memory the program may use. The manager is itself the
 * list of names, guarded by seccion_, while the next number lives in Contador_Temporales and in
 * the configuration. For memory, Inicia measures the machine and stores a budget; Cabe and
 * Cabe_Con_Uso compare requests with Limite, which prefers the configured maximum.
 */
#include "Temporales.h"

#include <sys/stat.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "Config_gps.h"

TGestorArchivosTemporales Gestor_Temporales;
std::atomic<int32_t> Contador_Temporales{0};
GestionRam Gestion_Ram;

namespace {

// Anything at all under that name (a folder or a dangling link counts).
bool Ocupado(const TStringNomFitx& nombre) {
  struct stat st;
  return lstat(nombre.Ruta_Disco().c_str(), &st) == 0;
}

// Adds the slash only where needed: "/tmp" and "/tmp/" both give "/tmp/TEMP5", and an empty folder
// leaves the bare name.
TStringNomFitx En_Directorio_Temporal(const char* nombre) {
  DString dir = TGestorArchivosTemporales::Directorio_Temporal();
  DString completo(dir);
  const char ultimo = dir.Es_Vacia() ? '\0' : dir.Caracter(dir.Longitud() - 1);
  if (!dir.Es_Vacia() && ultimo != '/' && ultimo != '\\') completo.Anade_Caracter('/');
  completo.Anade_Texto(nombre);
  return TStringNomFitx(completo);
}

}  // namespace

TGestorArchivosTemporales::TGestorArchivosTemporales() : Vector<TStringNomFitx>(10, 10) {}

TGestorArchivosTemporales::~TGestorArchivosTemporales() { Borra_Todos(); }

DString TGestorArchivosTemporales::Directorio_Temporal() {
  return DString(config ? config->Temporal.Valor() : ".");
}

// Picks and lists a name but creates no file. With the counter at 7 and TEMP7.txt on disk,
// extension "txt" gives TEMP8.txt and stores 9, so the next call moves on even if TEMP8.txt was
// never created.
TStringNomFitx TGestorArchivosTemporales::Nuevo_Temporal(const char* extension) {
  TCriticalSectionQOREntra lock(&seccion_);
  int32_t n = Contador_Temporales.load();
  if (n <= 0) n = config ? config->num_temp.Valor() : 1;
  if (n <= 0) n = 1;
  TStringNomFitx nombre;
  do {
    DString fichero("TEMP");
    fichero.Anade_Entero(n);
    if (extension && *extension) fichero.Anade_Caracter('.').Anade_Texto(extension);
    nombre = En_Directorio_Temporal(fichero.Texto());
    // Wraps to 1, since signed overflow is undefined and a counter of 0 or less means not started.
    n = n == std::numeric_limits<int32_t>::max() ? 1 : n + 1;
  } while (Ocupado(nombre));
  Contador_Temporales.store(n);
  if (config) config->num_temp.Set_Valor(n);
  Inserta(nombre);
  return nombre;
}

// Does not look at the disk: a file already there under that name joins the list, and Borra_Todos
// deletes it with the rest.
TStringNomFitx TGestorArchivosTemporales::Temporal_Con_Nombre(const char* nombre) {
  TStringNomFitx dado(nombre ? nombre : "");
  TStringNomFitx completo = En_Directorio_Temporal(dado.Nombre().Texto());
  TCriticalSectionQOREntra lock(&seccion_);
  Inserta(completo);
  return completo;
}

// The index holds only while the caller keeps seccion_ locked. The text must match the stored full
// path, not just the file name.
int TGestorArchivosTemporales::Busca_Exacto(const char* nombre) const {
  for (int32_t i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && Elem_Const(i).Cadena.Compara(nombre ? nombre : "") == 0) return i;
  return -1;
}

void TGestorArchivosTemporales::Borra_Temporal(const char* nombre) {
  TCriticalSectionQOREntra lock(&seccion_);
  const int i = Busca_Exacto(nombre);
  if (i < 0) return;
  if (Elem(i).Borra()) {
    // Still there: do not hand its number out again this run.
    int32_t n = Contador_Temporales.load();
    if (n > 0 && n < std::numeric_limits<int32_t>::max()) Contador_Temporales.store(n + 1);
  }
  Borra_Elem(i);
}

void TGestorArchivosTemporales::Renombra_Temporal(const char* viejo, const char* nuevo) {
  TCriticalSectionQOREntra lock(&seccion_);
  const int i = Busca_Exacto(viejo);
  if (i < 0 || !nuevo) return;
  TStringNomFitx destino(nuevo);
  const TStringNomFitx& origen = Elem(i);
  const bool hay_origen = Ocupado(origen);
  if (Ocupado(destino)) return;  // never take over a file that is not ours
  // The disk is renamed before the list, so a failure leaves the entry on the old name; when no
  // file exists yet, only the entry changes.
  if (hay_origen && std::rename(origen.Ruta_Disco().c_str(), destino.Ruta_Disco().c_str()) != 0)
    return;
  Elem(i).Copia(destino);
}

void TGestorArchivosTemporales::Borra_Todos() {
  TCriticalSectionQOREntra lock(&seccion_);
  for (int32_t i = Num_Elems() - 1; i >= 0; --i)
    if (Existe(i)) Elem(i).Borra();
  Vacia();
}

int TGestorArchivosTemporales::Num_Temporales() const {
  TCriticalSectionQOREntra lock(&seccion_);
  return Num_Elems();
}

// Returns a copy, so the name stays valid after the lock is released and the list changes.
TStringNomFitx TGestorArchivosTemporales::Temporal(int i) const {
  TCriticalSectionQOREntra lock(&seccion_);
  if (i < 0 || i >= Num_Elems() || !Existe(i)) return TStringNomFitx();
  return Elem_Const(i);
}

// ---------------------------------------------------------------------------------------
// Memory budget

bool Lee_Meminfo(std::string_view texto, uint64_t& total, uint64_t& disponible) {
  uint64_t t = 0, a = 0, libre = 0, buffers = 0, cache = 0;
  bool hay_t = false, hay_a = false;
  std::istringstream in{std::string(texto)};
  std::string linea;
  while (std::getline(in, linea)) {
    const auto dos = linea.find(':');
    if (dos == std::string::npos) continue;
    const std::string clave = linea.substr(0, dos);
    const char* p = linea.c_str() + dos + 1;
    char* fin = nullptr;
    const unsigned long long v = std::strtoull(p, &fin, 10);
    if (fin == p) continue;
    // The figures are in KiB: "MemTotal: 2048 kB" gives 2097152 bytes. One too large for 64 bits
    // counts as 0.
    const uint64_t kib = v > std::numeric_limits<uint64_t>::max() / 1024 ? 0 : v * 1024;
    if (clave == "MemTotal") t = kib, hay_t = true;
    else if (clave == "MemAvailable") a = kib, hay_a = true;
    else if (clave == "MemFree") libre = kib;
    else if (clave == "Buffers") buffers = kib;
    else if (clave == "Cached") cache = kib;
  }
  if (!hay_t) return false;
  total = t;
  disponible = hay_a ? a : libre + buffers + cache;
  return true;
}

bool Memoria_Sistema(uint64_t& total, uint64_t& disponible) {
  std::ifstream f("/proc/meminfo");
  if (f) {
    std::stringstream ss;
    ss << f.rdbuf();
    if (Lee_Meminfo(ss.str(), total, disponible)) return true;
  }
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return false;
  total = uint64_t(si.totalram) * si.mem_unit;
  disponible = (uint64_t(si.freeram) + si.bufferram) * si.mem_unit;
  return true;
}

int64_t GestionRam::Calcula_Presupuesto(uint64_t total, uint64_t disponible) {
  constexpr uint64_t MiB = 1048576;
  // Halves first: the sum of two 64-bit sizes could wrap.
  const uint64_t mitad = total / 2 + disponible / 2 + (total % 2 + disponible % 2) / 2;
  // The mean of total and available memory less 100 MiB: 8192 and 4096 MiB give 6144 - 100 = 6044
  // MiB. Below a mean of 200 MiB half of it is used instead; both rules give 100 MiB at the
  // boundary.
  const uint64_t p = mitad >= 200 * MiB ? mitad - 100 * MiB : mitad / 2;
  return p > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                            : int64_t(p);
}

void GestionRam::Inicia(TFuncMemoriaEnUso func, void* propietario) {
  // The owner is stored before the function that takes it, and Cabe_Con_Uso loads them in the
  // opposite order, so a new function is not called with the previous owner.
  Propietario.store(propietario);
  Memoria_En_Uso.store(func);
  uint64_t total = 0, disponible = 0;
  Presupuesto.store(Memoria_Sistema(total, disponible) ? Calcula_Presupuesto(total, disponible) : 0);
}

// A result of 0 means no limit, which is also the budget when the memory could not be read. A
// configured 512 gives 536870912 bytes.
int64_t GestionRam::Limite() const {
  const int mb = config ? config->Maximum_MegaRAM_for_Maps.Valor() : 0;
  if (mb > 0) return int64_t(mb) * 1048576;
  return Presupuesto.load();
}

bool GestionRam::Cabe(int64_t bytes) const {
  const int64_t limite = Limite();
  return limite == 0 || bytes < limite;
}

bool GestionRam::Cabe_Con_Uso(int64_t bytes) const {
  const int64_t limite = Limite();
  if (limite == 0) return true;
  const auto func = Memoria_En_Uso.load();
  const int64_t uso = func ? func(Propietario.load()) : 0;
  // Tests the sum before making it, as bytes + uso could overflow a signed 64-bit value.
  if (uso > 0 && bytes > std::numeric_limits<int64_t>::max() - uso) return false;
  return bytes + uso < limite;
}
