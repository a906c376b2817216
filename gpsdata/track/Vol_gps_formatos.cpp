/*
 * Holds the process-wide functions that read, write, append and stream tracks, so that the track
 * can use formats implemented in higher layers without depending on them. Formats sit in tables
 * keyed by a normalized name, while the logbook, append and plug-in functions are single hooks;
 * each group has its own lock. A lookup returns a copy taken under the lock, and the caller runs
 * it after the lock is released. When nothing is registered the copy is empty, so callers must
 * test it before calling.
 */
#include "Vol_gps_formatos.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

// Files and streams have separate tables, so one name such as "IGC" can have a different function
// in each.
struct TRegistro {
  std::mutex cerrojo;
  std::map<std::string, TLectorTrack> lectores;
  std::map<std::string, TEscritorTrack> escritores;
  std::map<std::string, TGrabaStreamTrack> grabadores_stream;
  std::map<std::string, TLeeStreamTrack> lectores_stream;
};

TRegistro& Registro() {
  // Built on the first call, so registration works even from static initializers that run before
  // this unit's own.
  static TRegistro r;
  return r;
}

// Makes ".igc", "igc" and "IGC" the same key. One leading dot is dropped, and the cast is needed
// because toupper is undefined for negative char values.
std::string Clave(const DString& extension) {
  std::string k(extension.Vista());
  if (!k.empty() && k[0] == '.') k.erase(0, 1);
  for (char& c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// Every table of the registry is read and changed under its one lock.
template <class F>
void Pon(std::map<std::string, F> TRegistro::*tabla, const DString& extension, F f) {
  auto& r = Registro();
  const std::string k = Clave(extension);
  std::lock_guard<std::mutex> g(r.cerrojo);
  if (f)
    (r.*tabla)[k] = std::move(f);
  else
    (r.*tabla).erase(k);
}

template <class F>
F Busca(std::map<std::string, F> TRegistro::*tabla, const DString& extension) {
  auto& r = Registro();
  const std::string k = Clave(extension);
  std::lock_guard<std::mutex> g(r.cerrojo);
  // find is used because operator[] would insert an empty entry for each unknown name.
  const auto it = (r.*tabla).find(k);
  return it == (r.*tabla).end() ? F() : it->second;
}

}  // namespace

void Registra_Lector_Track(const DString& extension, TLectorTrack lector) {
  Pon(&TRegistro::lectores, extension, std::move(lector));
}

void Registra_Escritor_Track(const DString& extension, TEscritorTrack escritor) {
  Pon(&TRegistro::escritores, extension, std::move(escritor));
}

TLectorTrack Lector_Track(const DString& extension) {
  return Busca(&TRegistro::lectores, extension);
}

TEscritorTrack Escritor_Track(const DString& extension) {
  return Busca(&TRegistro::escritores, extension);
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
template <class F>
void Pon_Gancho(F TGanchos::*gancho, F f) {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  // An empty function is stored like any other, and so switches the hook off.
  g.*gancho = std::move(f);
}
template <class F>
F Gancho(F TGanchos::*gancho) {
  auto& g = Ganchos();
  std::lock_guard<std::mutex> l(g.cerrojo);
  return g.*gancho;
}
}  // namespace

void Registra_Libro_Vuelos(TLectorTrack lector, TGuardaLibroTrack escritor) {
  Pon_Gancho(&TGanchos::lee_libro, std::move(lector));
  Pon_Gancho(&TGanchos::guarda_libro, std::move(escritor));
}

TLectorTrack Lector_Libro_Vuelos() {
  return Gancho(&TGanchos::lee_libro);
}

TGuardaLibroTrack Escritor_Libro_Vuelos() {
  return Gancho(&TGanchos::guarda_libro);
}

void Registra_Anexado_Track(TAnexaTrack anexa) {
  Pon_Gancho(&TGanchos::anexa, std::move(anexa));
}

TAnexaTrack Anexado_Track() {
  return Gancho(&TGanchos::anexa);
}

void Registra_Lectores_PlugIn(TBuscaLectorPlugIn busca) {
  Pon_Gancho(&TGanchos::plugins, std::move(busca));
}

TLectorTrack Lector_Track_PlugIn(const DString& extension) {
  // std::mutex is not recursive: a search that came back to these hooks with the lock held would
  // deadlock.
  const TBuscaLectorPlugIn busca = Gancho(&TGanchos::plugins);  // called outside the lock
  return busca ? busca(extension) : TLectorTrack();
}

void Registra_Grabador_Stream_Track(const DString& formato, TGrabaStreamTrack graba) {
  Pon(&TRegistro::grabadores_stream, formato, std::move(graba));
}

void Registra_Lector_Stream_Track(const DString& formato, TLeeStreamTrack lee) {
  Pon(&TRegistro::lectores_stream, formato, std::move(lee));
}

TGrabaStreamTrack Grabador_Stream_Track(const DString& formato) {
  return Busca(&TRegistro::grabadores_stream, formato);
}

TLeeStreamTrack Lector_Stream_Track(const DString& formato) {
  return Busca(&TRegistro::lectores_stream, formato);
}
