// A stand-in for the X9 instrument library: the twelve functions over an
// instrument that the test scripts through X9_Prueba(), and a record of the
// calls (names, arguments) that the test reads back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Suunto_x9.h"
#include "X9_prueba.h"

namespace {

using namespace x9prueba;

// Serves each exported function from one TInstrumento, built on first use and alive as long as the
// library, so what the test changes through X9_Prueba() shows in the next call. Track and route
// numbers start at 1; the header and point getters write into the caller's raw buffers at fixed
// byte offsets and return -1 for a number out of range or a scripted failure. Nothing locks the
// object, so the test must not change it while another thread calls in.
TInstrumento& I() {
  static TInstrumento i;
  return i;
}

// Copies bytes because the targets need not be aligned: the track header has a field at offset 66,
// and 42-byte records start at 42, 126 and so on.
void Pon(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) x9prueba::TInstrumento* X9_Prueba() { return &I(); }

// The three numbers are filled in even when resultado_version scripts a failure.
__attribute__((visibility("default"))) int GetLibVersion(const char* nombre, int* a, int* b, int* c) {
  I().llamadas.push_back(std::string("GetLibVersion ") + nombre);
  *a = I().version[0];
  *b = I().version[1];
  *c = I().version[2];
  return I().resultado_version;
}
__attribute__((visibility("default"))) int SearchOnPorts(int64_t acceso) {
  I().llamadas.push_back("SearchOnPorts");
  I().ultimo_acceso = acceso;
  return I().encontrado;
}
__attribute__((visibility("default"))) int SearchOnPort(int64_t acceso, int puerto) {
  I().llamadas.push_back("SearchOnPort " + std::to_string(puerto));
  I().ultimo_acceso = acceso;
  return I().encontrado;
}
// A scripted count may disagree with `tracks`; GetTrackHeader still checks numbers against the
// real size.
__attribute__((visibility("default"))) int GetTrackCount() {
  return I().cuenta_tracks == -1000 ? int(I().tracks.size()) : I().cuenta_tracks;
}
// The last field ends at byte 70, so the buffer needs at least that; the gaps are left as they
// were.
__attribute__((visibility("default"))) int GetTrackHeader(int n, uint8_t* c) {
  if (n < 1 || n > int(I().tracks.size()) || I().tracks[size_t(n - 1)].falla_cabecera) return -1;
  const TTrackX9& t = I().tracks[size_t(n - 1)];
  for (int i = 0; i < 6; ++i) Pon(c + 4 * i, t.inicio[i]);
  Pon(c + 24, t.puntos_cabecera);
  Pon(c + 44, t.duracion);
  Pon(c + 48, t.campo119);
  Pon(c + 52, t.campo121);
  Pon(c + 66, t.campo107);
  return 0;
}
__attribute__((visibility("default"))) int GetTrackPoints(int n, uint8_t* p) {
  if (n < 1 || n > int(I().tracks.size()) || I().tracks[size_t(n - 1)].falla_puntos) return -1;
  const TTrackX9& t = I().tracks[size_t(n - 1)];
  // Stops at the smaller count: 5 points held and 2 announced write 2 records, so a buffer sized
  // from the header is not overrun.
  for (size_t k = 0; k < t.puntos.size() && int(k) < t.puntos_cabecera; ++k) {
    uint8_t* r = p + 42 * k;
    const TPuntoTrack& q = t.puntos[k];
    for (int i = 0; i < 6; ++i) Pon(r + 4 * i, q.fecha[i]);
    Pon(r + 24, q.lat);
    Pon(r + 28, q.lon);
    Pon(r + 32, q.alt);
    Pon(r + 36, q.velocidad);
    std::memcpy(r + 40, &q.rumbo, 2);
  }
  return 0;
}
// Failure is 1 here, not -1.
__attribute__((visibility("default"))) int GetSettings(uint8_t* a) {
  if (I().falla_ajustes) return 1;
  Pon(a + 4, I().zona);
  return 0;
}
__attribute__((visibility("default"))) int GetRouteCount() {
  return I().cuenta_rutas == -1000 ? int(I().rutas.size()) : I().cuenta_rutas;
}
__attribute__((visibility("default"))) int GetRouteHeader(int n, TCabeceraRutaX9* c) {
  if (I().falla_cabecera_ruta || n < 1 || n > int(I().rutas.size())) return -1;
  const TRutaX9& r = I().rutas[size_t(n - 1)];
  std::memset(c->Nombre, 0, 20);
  // A name of 20 bytes or more fills the field without a closing zero, so readers must bound it,
  // as PutRoute does with strnlen.
  std::memcpy(c->Nombre, r.nombre.data(), r.nombre.size() < 20 ? r.nombre.size() : 20);
  c->Puntos = int32_t(r.puntos.size());
  c->Valor = 7;
  return 0;
}
__attribute__((visibility("default"))) int GetRoutePoints(int n, uint8_t* p) {
  if (I().falla_puntos_ruta || n < 1 || n > int(I().rutas.size())) return -1;
  const TRutaX9& r = I().rutas[size_t(n - 1)];
  for (size_t k = 0; k < r.puntos.size(); ++k) {
    uint8_t* q = p + 32 * k;
    std::memset(q, 0, 20);
    std::memcpy(q, r.puntos[k].nombre.data(), r.puntos[k].nombre.size() < 20 ? r.puntos[k].nombre.size() : 20);
    Pon(q + 20, r.puntos[k].lat);
    Pon(q + 24, r.puntos[k].lon);
    Pon(q + 28, r.puntos[k].alt);
  }
  return 0;
}
// Only logged: `rutas` keeps the route.
__attribute__((visibility("default"))) int DeleteRoute(int n) {
  I().llamadas.push_back("DeleteRoute " + std::to_string(n));
  return 0;
}
// Reads the 32-byte records that GetRoutePoints writes. Only the last route stays, kept even when
// resultado_put reports failure.
__attribute__((visibility("default"))) int PutRoute(TCabeceraRutaX9 c, const uint8_t* p) {
  TRutaX9& r = I().recibida;
  r.nombre.assign(c.Nombre, strnlen(c.Nombre, 20));
  r.puntos.clear();
  for (int k = 0; k < c.Puntos; ++k) {
    const uint8_t* q = p + 32 * k;
    TPuntoRuta t;
    t.nombre.assign(reinterpret_cast<const char*>(q), strnlen(reinterpret_cast<const char*>(q), 20));
    std::memcpy(&t.lat, q + 20, 4);
    std::memcpy(&t.lon, q + 24, 4);
    std::memcpy(&t.alt, q + 28, 4);
    r.puntos.push_back(t);
  }
  I().llamadas.push_back("PutRoute " + std::to_string(c.Valor));
  return I().resultado_put;
}
}
