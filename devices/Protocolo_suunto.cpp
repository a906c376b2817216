/*
 * Transfers tracks, routes and waypoints of a Suunto X9 through an external library loaded at run
 * time. Carga loads it and binds its functions; each working operation goes through Carga first,
 * directly or by way of Cuenta_Rutas. Only ConectaP searches for the instrument, while the
 * transfers go straight to the library's calls. Records are plain byte blocks read and written at
 * fixed offsets, with positions converted between the instrument's WGS 84 integers and the
 * configured datum. ConectaP reports failure through its error argument, the other operations by
 * throwing.
 */
#include "Protocolo_suunto.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Datums.h"
#include "Evento_gps.h"
#include "Lista_protocolos.h"
#include "Nom_fitx.h"
#include "Plat_dynlib.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Temps.h"
#include "Vol_gps.h"

const char* TProtocolo_Suunto::Nombre_Biblioteca = "libx9.so";

namespace {

// A point count above this is no instrument's: the arrays are not sized from it.
constexpr int32_t MAX_PUNTOS = 1 << 22;

[[noreturn]] void Falla(const char* texto) { Lanza_ErrorPr(false, texto, ""); }

// Copied byte by byte because a field inside a record need not be aligned for an int32_t; the
// value is taken in the host's byte order.
int32_t I32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Pon_I32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Six consecutive 32-bit values, 24 bytes in all, which is why the latitude of a track point
// starts at offset 24.
TTemps Fecha_Hora(const uint8_t* p) {
  return TTemps::TTemps_Fecha(I32(p), I32(p + 4), I32(p + 8), I32(p + 12), I32(p + 16), I32(p + 20));
}

// A name that fills its field has no terminating zero, so the search for the end stops at
// LARGO_NOMBRE.
std::string Nombre_X9(const char* nombre) { return std::string(nombre, strnlen(nombre, TProtocolo_Suunto::LARGO_NOMBRE)); }

// Degrees of the instrument (WGS 84, 1e-7 degree) to the configured datum.
TPuntoGrados Posicion_X9(int32_t lat, int32_t lon, int32_t alt) {
  // Longitude comes first in TPuntoGrados, the reverse of the instrument's order: lat 413851000
  // and lon 21734000 become x = 2.1734, y = 41.3851.
  TPuntoGrados g(lon * 1e-7, lat * 1e-7, alt);
  DString error;
  if (!Transforma_Grados_Datum(g, 0, -1, error)) Lanza_ErrorPr(false, error.Texto(), "");
  return g;
}

}  // namespace

TProtocolo_Suunto::TProtocolo_Suunto() : TProtocolo("Suunto X9", nullptr) {}
// Only the base part is copied. The loaded library is not shared: a clone loads its own at its
// first Carga, so destroying one object leaves the other's functions usable.
TProtocolo_Suunto::TProtocolo_Suunto(const TProtocolo_Suunto& o) : TProtocolo(o) {}
TProtocolo_Suunto::~TProtocolo_Suunto() { Descarga(); }

// The pointers are cleared before the library is released, so none is left aimed at unloaded code.
// Carga also uses this to undo a load that found only some of the functions.
void TProtocolo_Suunto::Descarga() {
  GetLibVersion = nullptr;
  GetTrackCount = nullptr;
  SearchOnPorts = nullptr;
  SearchOnPort = nullptr;
  GetTrackHeader = nullptr;
  GetTrackPoints = nullptr;
  GetRouteCount = nullptr;
  GetRouteHeader = nullptr;
  GetRoutePoints = nullptr;
  DeleteRoute = nullptr;
  PutRoute = nullptr;
  GetSettings = nullptr;
  biblioteca_.reset();
}

bool TProtocolo_Suunto::Carga(TErrorPr& error) {
  // Makes repeated calls cheap, so each operation can call Carga without knowing whether another
  // did.
  if (biblioteca_) return true;
  auto b = std::make_unique<plat::Dynamic_Library>();
  const std::string nombre = Nombre_Biblioteca;
  if (!b->Load(nombre)) {
    TStringNomFitx junto;
    junto.Asigna(nombre.c_str());
    junto.Pon_Directorio_Programa();
    // The second attempt looks in the program's directory, and only for a bare file name; one that
    // contains a slash already says where to look.
    if (nombre.find('/') != std::string::npos || !b->Load(junto.Texto())) {
      error = TErrorPr(false, "Cannot load x9.dll", b->Error().c_str());
      return false;
    }
  }
  biblioteca_ = std::move(b);
  auto& l = *biblioteca_;
  GetLibVersion = l.Function<TX9_GetLibVersion>("GetLibVersion");
  GetTrackCount = l.Function<TX9_GetTrackCount>("GetTrackCount");
  SearchOnPorts = l.Function<TX9_SearchOnPorts>("SearchOnPorts");
  SearchOnPort = l.Function<TX9_SearchOnPort>("SearchOnPort");
  GetTrackHeader = l.Function<TX9_GetTrackHeader>("GetTrackHeader");
  GetTrackPoints = l.Function<TX9_GetTrackPoints>("GetTrackPoints");
  GetRouteCount = l.Function<TX9_GetRouteCount>("GetRouteCount");
  GetRouteHeader = l.Function<TX9_GetRouteHeader>("GetRouteHeader");
  GetRoutePoints = l.Function<TX9_GetRoutePoints>("GetRoutePoints");
  DeleteRoute = l.Function<TX9_DeleteRoute>("DeleteRoute");
  PutRoute = l.Function<TX9_PutRoute>("PutRoute");
  GetSettings = l.Function<TX9_GetSettings>("GetSettings");
  // All twelve functions must be present. Otherwise everything is unloaded again, so a set
  // biblioteca_ means that every pointer can be called.
  if (!GetLibVersion || !GetTrackCount || !SearchOnPorts || !SearchOnPort || !GetTrackHeader || !GetTrackPoints ||
      !GetRouteCount || !GetRouteHeader || !GetRoutePoints || !DeleteRoute || !PutRoute || !GetSettings) {
    Descarga();
    error = TErrorPr(false, " Error in x9.dll", "");
    return false;
  }
  return true;
}

bool TProtocolo_Suunto::ConectaP(TEventoGPS*, TPuertoCom* puerto, DString& version, TCancela, int*, int, DString&,
                                 DString&, DString&, bool, TErrorPr& error) {
  if (!Carga(error)) return false;
  int v[3] = {0, 0, 0};
  if (GetLibVersion("x9.dll", &v[0], &v[1], &v[2]) != 0) {
    error = TErrorPr(false, " Error in x9.dll", "");
    return false;
  }
  char texto[64];
  std::snprintf(texto, sizeof texto, "X9 Lib version: %d.%d.%d", v[0], v[1], v[2]);
  version = texto;
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // The access value is derived from the current UTC time, so it is computed afresh for each
  // search.
  const int64_t acceso = x9::Valor_Acceso(int64_t(ahora.Segundos()));
  const int numero = puerto ? puerto->Puerto_En_Uso : -1;
  // The library counts ports from 1: port 0 here is its port 1. Without a port object, or with a
  // negative number, it searches all of them.
  const int r = numero >= 0 ? SearchOnPort(acceso, numero + 1) : SearchOnPorts(acceso);
  if (r < 0) {
    error = TErrorPr(false, " GPS not found in the PC serial port", "");
    return false;
  }
  return true;
}

void TProtocolo_Suunto::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda,
                                         TCancela cancela, bool esperar, DString& id1, DString& id2, DString& id3,
                                         int comanda) {
  // Same work as ConectaP, with the failure turned into an exception; the version text is filled
  // in on the way.
  TErrorPr error;
  if (!ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error))
    Relanza_ErrorPr(error);
}

void TProtocolo_Suunto::Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) {
  lista.Vacia();
  TErrorPr error;
  if (!Carga(error)) Relanza_ErrorPr(error);
  const int n = GetTrackCount();
  if (n < 0) Falla("Error reading track list");
  if (n == 0) Falla("Error there are no tracks in this GPS");
  for (int i = 1; i <= n; ++i) {
    uint8_t cab[x9::BYTES_CABECERA_TRACK] = {};
    // Track numbers start at 1 and a track whose header cannot be read is left out. Numero keeps
    // the library's number, so if track 2 fails the list holds 1 and 3, and Recibe_Tracks can use
    // either as it stands.
    if (GetTrackHeader(i, cab) != 0) continue;
    DString inicio, duracion;
    Fecha_Hora(cab + x9::CAB_INICIO).Texto_Fecha_Hora_ISO(inicio);
    TDifTemps(I32(cab + x9::CAB_DURACION)).Texto(duracion);
    auto* t = new TTracksDisp;
    t->Numero = i;
    t->Descripcion = inicio;
    t->Descripcion.Anade_Texto("     ");
    t->Descripcion.Anade(duracion);
    lista.Inserta(t);
  }
}

void TProtocolo_Suunto::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom*, TCancela, bool,
                                      int track) {
  if (track < 0) Falla("ERROR!! Only selected Tracks!");
  TErrorPr error;
  if (!Carga(error)) Relanza_ErrorPr(error);
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, -1, 0);
  uint8_t cab[x9::BYTES_CABECERA_TRACK] = {};
  if (GetTrackHeader(track, cab) != 0) Falla("ERROR!!!");
  // The first track in the vector receives the points; one is created only when the caller passed
  // none.
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  // These three summary values come from the instrument's header and are not computed from the
  // points.
  v.Alt_Min_Guardada = I32(cab + x9::CAB_CAMPO_121);
  v.Alt_Max_Guardada = I32(cab + x9::CAB_CAMPO_119);
  v.Distancia_Guardada = double(I32(cab + x9::CAB_CAMPO_107));
  const int32_t n = I32(cab + x9::CAB_PUNTOS);
  if (n <= 0) Falla("This track has no points! ERROR!!!");
  // Tested before the array is sized, so a damaged header cannot ask for a huge block; the limit
  // is 4194304 points.
  if (n > MAX_PUNTOS) Falla("ERROR!!!");
  std::vector<uint8_t> puntos(size_t(n) * x9::BYTES_PUNTO_TRACK);
  if (GetTrackPoints(track, puntos.data()) != 0) Falla("Error in GetTeckPoints");
  uint8_t ajustes[x9::BYTES_AJUSTES] = {};
  if (GetSettings(ajustes) != 0) Falla("Error reading X9 Settings");
  // Quarter hours east of UTC; integer division as the instrument counts.
  v.Desfase_Horario = TDifTemps(I32(ajustes + x9::AJ_ZONA_HORARIA) * -3600 / 4);
  v.Tiene_Desfase_Horario = true;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* r = puntos.data() + size_t(i) * x9::BYTES_PUNTO_TRACK;
    auto* p = new TPuntVol(&v);
    // The datum conversion can throw while p is still a bare pointer that the track does not yet
    // hold, so it is deleted here before the error goes on.
    try {
      const TPuntoGrados g = Posicion_X9(I32(r + 24), I32(r + 28), I32(r + 32));
      p->Coord.Asigna_Grados(g);
      p->Alt_GPS = float(I32(r + 32));
    } catch (...) {
      delete p;
      throw;
    }
    TTempsUTC utc;
    Fecha_Hora(r).A_UTC(utc, v.Desfase_Horario);
    p->Hora = utc;
    // Stored in hundredths: 1250 becomes 12.5.
    p->Velocidad = float(I32(r + 36) * 0.01);
    uint16_t rumbo;
    std::memcpy(&rumbo, r + 40, 2);
    // Tenths of a degree to radians: 1800 is 180 degrees, or about 3.1416.
    p->Rumbo = float(rumbo * 0.1 * M_PI / 180);
    v.Anyade_Punto(p, false, false);
  }
  v.Campos_Punto.Anyade_Campo(3, 3);
  // Runs once after the last point instead of once per point.
  v.Recalculate(true);
}

void TProtocolo_Suunto::Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) { Falla("NOP"); }

// Loads the library if needed and returns at least 1, so callers can loop without testing for an
// empty instrument. The caller chooses the text thrown when there are no routes.
int TProtocolo_Suunto::Cuenta_Rutas(const char* sin_rutas) {
  TErrorPr error;
  if (!Carga(error)) Relanza_ErrorPr(error);
  const int n = GetRouteCount();
  if (n < 0) Falla("Error in GetRouteCount()");
  if (n == 0) Falla(sin_rutas);
  return n;
}

void TProtocolo_Suunto::Lee_Punto_Ruta(int ruta, int puntos, TBalizas& lista) {
  if (puntos < 0 || puntos > MAX_PUNTOS) Falla("Failed to load route points");
  // The extra byte keeps data() a usable pointer for a route with no points.
  std::vector<uint8_t> datos(size_t(puntos) * x9::BYTES_PUNTO_RUTA + 1);
  if (GetRoutePoints(ruta, datos.data()) != 0) Falla("Failed to load route points");
  for (int i = 0; i < puntos; ++i) {
    const uint8_t* r = datos.data() + size_t(i) * x9::BYTES_PUNTO_RUTA;
    // Held by the unique_ptr until the position is converted, because that step can throw; release
    // then hands it to the list.
    auto b = std::make_unique<TBaliza>(&lista);
    b->Nombre_Baliza = Nombre_X9(reinterpret_cast<const char*>(r)).c_str();
    b->Coord.Asigna_Grados(Posicion_X9(I32(r + 20), I32(r + 24), I32(r + 28)));
    lista.Inserta_Baliza(b.release(), -1, true);
  }
}

void TProtocolo_Suunto::Recibe_Balizas(TEventoGPS*, TBalizas& balizas, TPuertoCom*, TCancela) {
  const int n = Cuenta_Rutas("There are no routes or wpts in this GPS");
  for (int r = 1; r <= n; ++r) {
    TCabeceraRutaX9 cab{};
    if (GetRouteHeader(r, &cab) != 0) Falla("Failed to load route header");
    // The instrument keeps its loose waypoints in a route of this name. The first match is read
    // and ends the search; if there is none, balizas stays as it was and no error is raised.
    if (Nombre_X9(cab.Nombre) != "MyPoints") continue;
    Lee_Punto_Ruta(r, cab.Puntos, balizas);
    return;
  }
}

void TProtocolo_Suunto::Recibe_Rutas(TEventoGPS*, VectorP<TRuta>& rutas, TPuertoCom*, TCancela) {
  const int n = Cuenta_Rutas("There are no routes in this GPS");
  for (int r = 1; r <= n; ++r) {
    TCabeceraRutaX9 cab{};
    if (GetRouteHeader(r, &cab) != 0) Falla("Failed to load route header");
    const std::string nombre = Nombre_X9(cab.Nombre);
    // Skipped here because Recibe_Balizas delivers that route as waypoints.
    if (nombre == "MyPoints") continue;
    auto ruta = std::make_unique<TRuta>(nullptr);
    // The route's name travels as its file name; Envia_Ruta takes it back from there without the
    // extension.
    DString fichero = rutas::Nombre_Fichero_Seguro(nombre.c_str());
    fichero.Anade_Texto(".rte");
    ruta->Fichero.Copia(fichero);
    Lee_Punto_Ruta(r, cab.Puntos, *ruta);
    rutas.Inserta(ruta.release());
  }
}

void TProtocolo_Suunto::Envia_Ruta(TEventoGPS*, TRuta& ruta, TPuertoCom*, TCancela) {
  TErrorPr error;
  if (!Carga(error)) Relanza_ErrorPr(error);
  TCabeceraRutaX9 cab{};
  const std::string nombre = ruta.Fichero.Nombre_Sin_Extension().Texto();
  // The header starts zeroed, so a short name is padded with zeros; a longer one is cut at
  // LARGO_NOMBRE.
  std::memcpy(cab.Nombre, nombre.data(), std::min<size_t>(nombre.size(), LARGO_NOMBRE));
  cab.Puntos = ruta.Num_Balizas();
  cab.Valor = 0;
  std::vector<uint8_t> datos(size_t(cab.Puntos) * x9::BYTES_PUNTO_RUTA + 1, 0);
  // Counts the points actually written. Gaps in the route are closed up, so 5 slots with one empty
  // give 4 adjacent records, and k replaces the count in the header before sending.
  int k = 0;
  const int fin = ruta.Primer_Indice() + ruta.Num_Balizas();
  for (int i = ruta.Primer_Indice(); i < fin; ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    const TBaliza& b = ruta.Baliza(i);
    uint8_t* r = datos.data() + size_t(k++) * x9::BYTES_PUNTO_RUTA;
    const std::string n = b.Nombre_Baliza.Texto();
    std::memcpy(r, n.data(), std::min<size_t>(n.size(), LARGO_NOMBRE));
    TPuntoGrados g;
    b.Coord.A_Grados(g);
    DString texto;
    // The reverse of Posicion_X9: from the configured datum back to WGS 84.
    if (!Transforma_Grados_Datum(g, -1, 0, texto)) Lanza_ErrorPr(false, texto.Texto(), "");
    // Truncated toward zero, not rounded: 21734000.9 is sent as 21734000, and -1.5 as -1.
    Pon_I32(r + 20, int32_t(std::trunc(g.y * 1e7)));
    Pon_I32(r + 24, int32_t(std::trunc(g.x * 1e7)));
    Pon_I32(r + 28, int32_t(std::trunc(b.Coord.Altitud)));
  }
  cab.Puntos = k;
  if (PutRoute(cab, datos.data()) != 0) Falla("Failed to send route points");
}

void TProtocolo_Suunto::Borra_Rutas(TPuertoCom*) {
  const int n = Cuenta_Rutas("There are no routes in this GPS");
  // Counts down so that a removal cannot shift the numbers of routes still to be deleted. Names
  // are not looked at, so "MyPoints" goes too.
  for (int r = n; r >= 1; --r) DeleteRoute(r);
}

// Registers a factory, so nothing is loaded at start-up; the library waits for the first operation
// that needs it.
void Registra_Protocolos_Suunto() {
  Registra_Protocolo(PROT_SUUNTO, [] { return new TProtocolo_Suunto; });
}
