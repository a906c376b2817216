/*
 * Keeps the process-wide tables through which track readers and writers are found by file
 * extension or stream format, plus a set of single-slot hooks. Two singletons hold the state, each
 * with its own mutex: one has four maps keyed by a normalised name, the other one slot per hook.
 * The registering functions move a callable in under the lock, and the lookup functions return a
 * copy taken under it. Callers therefore run what they get with no lock held, and must first test
 * it for empty.
 */
#include "Vol_gps_formatos.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

struct TRegistro {
  std::mutex cerrojo;
  std::map<std::string, TLectorTrack> lectores;
  std::map<std::string, TEscritorTrack> escritores;
  std::map<std::string, TGrabaStreamTrack> grabadores_stream;
  std::map<std::string, TLeeStreamTrack> lectores_stream;
};

// Built on the first call, so static initialisers of other files can register formats whatever
// order they run in.
TRegistro& Registro() {
  static TRegistro r;
  return r;
}

// Drops one leading dot and upper-cases the rest, so ".gpx", "gpx" and "Gpx" all meet at "GPX".
// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Clave(const DString& extension) {
  std::string k(extension.Vista());
  if (!k.empty() && k[0] == '.') k.erase(0, 1);
  for (char& c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// An empty callable removes the entry, so registering one is the way to unregister a format;
// otherwise the latest registration wins. The caller must hold the mutex of the table.
template <class F>
void Pon(std::map<std::string, F>& tabla, const DString& extension, F f) {
  const std::string k = Clave(extension);
  if (f)
    tabla[k] = std::move(f);
  else
    tabla.erase(k);
}

template <class F>
F Busca(std::map<std::string, F>& tabla, const DString& extension) {
  // find is used instead of operator[], which would add an empty entry for each unknown extension
  // asked for.
  const auto it = tabla.find(Clave(extension));
  return it == tabla.end() ? F() : it->second;
}

}  // namespace

void Registra_Lector_Track(const DString& extension, TLectorTrack lector) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  Pon(r.lectores, extension, std::move(lector));
}

void Registra_Escritor_Track(const DString& extension, TEscritorTrack escritor) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  Pon(r.escritores, extension, std::move(escritor));
}

TLectorTrack Lector_Track(const DString& extension) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  return Busca(r.lectores, extension);
}

TEscritorTrack Escritor_Track(const DString& extension) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  return Busca(r.escritores, extension);
}

namespace {
struct TGanchos {
  std::mutex cerrojo;
  TLectorTrack lee_libro;
  TGuardaLibroTrack guarda_libro;
  TAnexaTrack anexa;
  TBuscaLectorPlugIn plugins;
};
TGanchos& Ganchos() {
  static TGanchos g;
  return g;
}
}  // namespace

void Registra_Libro_Vuelos(TLectorTrack lector, TGuardaLibroTrack escritor) {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  g.lee_libro = std::move(lector);
  g.guarda_libro = std::move(escritor);
}

TLectorTrack Lector_Libro_Vuelos() {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  return g.lee_libro;
}

TGuardaLibroTrack Escritor_Libro_Vuelos() {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  return g.guarda_libro;
}

void Registra_Anexado_Track(TAnexaTrack anexa) {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  g.anexa = std::move(anexa);
}

TAnexaTrack Anexado_Track() {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  return g.anexa;
}

void Registra_Lectores_PlugIn(TBuscaLectorPlugIn busca) {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  g.plugins = std::move(busca);
}

TLectorTrack Lector_Track_PlugIn(const DString& extension) {
  // The lock covers just the copy. The search runs after its release, so it may call back into the
  // hook functions here; with the non-recursive mutex still held that would deadlock.
  TBuscaLectorPlugIn busca;
  {
    auto& g = Ganchos();
    std::lock_guard<std::mutex> l(g.cerrojo);
    busca = g.plugins;
  }
  return busca ? busca(extension) : TLectorTrack();
}

void Registra_Grabador_Stream_Track(const DString& formato, TGrabaStreamTrack graba) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  Pon(r.grabadores_stream, formato, std::move(graba));
}

void Registra_Lector_Stream_Track(const DString& formato, TLeeStreamTrack lee) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  Pon(r.lectores_stream, formato, std::move(lee));
}

TGrabaStreamTrack Grabador_Stream_Track(const DString& formato) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  return Busca(r.grabadores_stream, formato);
}

TLeeStreamTrack Lector_Stream_Track(const DString& formato) {
  auto& r = Registro();
  std::lock_guard<std::mutex> g(r.cerrojo);
  return Busca(r.lectores_stream, formato);
}
