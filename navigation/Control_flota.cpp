/*
 * Keeps the fleet of mobiles fed by the live links and forwards the user's commands to the current
 * one. Link objects sit in slots and deliver fixes from their own threads; a fix is matched to a
 * mobile by identifier or port, and a missing mobile is created with a track. The mobile list, the
 * current index and the last record are shared under one fleet lock, which has to be recursive
 * because locked methods call one another. Links are stopped and tracks requested without that
 * lock, so a thread waiting for it cannot block them. Simulation, navigation targets, history,
 * home and field queries work on the same list.
 */
#include "Control_flota.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Plat_folders.h"

namespace {

// A function-local static is built at its first use, so the creator can be installed before this
// file's own statics would have been set up.
flota::TCreaEnlace& Creador_Enlace() {
  static flota::TCreaEnlace creador;
  return creador;
}

// Compares exactly, case included, with a null text equal to an empty one on either side.
bool Mismo_Texto(const DString& a, const char* b) { return std::string(a.Texto() ? a.Texto() : "") == (b ? b : ""); }

}  // namespace

// Until a creator is installed, Arranca_Tiempo_Real returns false and Reanuda leaves the stopped
// slots empty.
void flota::Pon_Creador_Enlace(TCreaEnlace f) { Creador_Enlace() = std::move(f); }

// ---------------------------------------------------------------------------
TControlFlota::TControlFlota(void* propietario)
    : TElementoGPS(TIPO_ELEM_FLOTA, nullptr), Propietario(propietario) {}

// The links go first because they were created with a reference to this fleet. Retired mobiles are
// no longer in Moviles, so they are deleted by hand.
TControlFlota::~TControlFlota() {
  Para_Hilo(-1);
  for (TDatosMovilMovingMap* m : Retirados) delete m;
  Moviles.Vacia();
}

// ---- live links ----

bool TControlFlota::Arranca_Tiempo_Real(int puerto, TEventoGPS* evento) {
  // A negative port starts no link: it just clears the current mobile and reports success.
  if (puerto < 0) {
    std::lock_guard l(Cerrojo_Flota);
    Actual = -1;
    return true;
  }
  Evento = evento;
  Ultimo_Puerto_Arrancado = puerto;
  // The slot has to be free before it gets a new link. Port 5 uses slot 2, so starting it also
  // ends a link that was serving port 3.
  Para_Hilo(puerto);
  const int ranura = puerto < 2 ? puerto : 2;
  bool ok = false;
  if (Creador_Enlace()) {
    Hilos[ranura] = Creador_Enlace()(puerto, *this);
    ok = Hilos[ranura] && Hilos[ranura]->Arranca(evento);
  }
  std::lock_guard l(Cerrojo_Flota);
  // With no current mobile set, Movil_Actual picks the single mobile or the one with the latest
  // point.
  Actual = -1;
  return ok;
}

// A negative port stops the slots one by one through the same path. Callers must not hold the
// fleet lock here, since a link thread may need it before it can end.
void TControlFlota::Para_Hilo(int puerto) {
  if (puerto < 0) {
    for (int i = 0; i < kNum_Puertos; ++i) Para_Hilo(i);
    return;
  }
  // Ports 2 and above share the last slot.
  const int ranura = puerto < kNum_Puertos - 1 ? puerto : kNum_Puertos - 1;
  if (!Hilos[ranura]) return;
  // Stopped outside the fleet lock: the thread may be waiting for it, or
  // for the main thread through the services, which give up meanwhile.
  if (Servicios) Servicios->Parando_Hilos(true);
  Hilos[ranura]->Para();
  if (Servicios) Servicios->Parando_Hilos(false);
  Hilos[ranura].reset();
  // Clears the mark left by Suspende, so Reanuda does not bring back a link that was stopped on
  // purpose while suspended.
  Parado_Suspension[ranura] = false;
}

// The thread is stopped before its mobiles are disconnected, so it cannot deliver another fix in
// between. The mobiles stay in the list with their tracks.
void TControlFlota::Para_Tiempo_Real(int puerto, IDC_Senderix*) {
  Para_Hilo(puerto);
  {
    std::lock_guard l(Cerrojo_Flota);
    for (int i = Moviles.Num_Elems() - 1; i >= 0; --i) {
      TDatosMovilMovingMap* m = Movil_Indice(i);
      if (m && (puerto < 0 || m->Puerto == puerto)) m->Desconecta();
    }
    Ultimo_Puerto_Arrancado = -1;
    Busca_Movil_Conectado();
    // The simulation mark survives while slot 0 still holds a link, for example when just port 1
    // is stopped.
    if (!Hilos[0]) Simulado = -1;
  }
}

// A negative port asks about the whole fleet, which also counts connected mobiles that have no
// link behind them.
bool TControlFlota::Hilo_Activo(int puerto) {
  if (puerto < 0) return Esta_Activo();
  return puerto < kNum_Puertos && Hilos[puerto] != nullptr;
}

// A link in a slot counts even before it has delivered a mobile. A mobile connected by
// Conecta_Externo or by a simulation counts without any link.
bool TControlFlota::Esta_Activo() {
  for (const auto& h : Hilos)
    if (h) return true;
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && m->Esta_Conectado()) return true;
  return false;
}

bool TControlFlota::Hilo_Tercer_Puerto() { return Hilos[2] != nullptr; }

// The order matters: the list is emptied after the threads have stopped, or a late fix would
// create a mobile again.
void TControlFlota::Desconecta_Moviles(IDC_Senderix*) {
  {
    std::lock_guard l(Cerrojo_Flota);
    for (TDatosMovilMovingMap* m : Moviles)
      if (m) m->Desconecta();
  }
  Para_Hilo(-1);
  Vacia();
}

// Suspension is refused just when the option forbids it and something is active. Without a
// configuration it is allowed.
bool TControlFlota::Permite_Suspender() {
  const bool prohibido = config && config->Prohibir_Hibernar.Valor();
  return !(prohibido && Esta_Activo());
}

// The stopped links stay in their slots, so Esta_Activo still reports them. The marks in
// Parado_Suspension tell Reanuda which slots to start again; a slot that was empty gets no mark.
void TControlFlota::Suspende() {
  if (Servicios) Servicios->Parando_Hilos(true);
  for (int i = 0; i < kNum_Puertos; ++i)
    if (Hilos[i]) {
      Hilos[i]->Para();
      Parado_Suspension[i] = true;
      Suspendida = true;
    }
  if (Servicios) Servicios->Parando_Hilos(false);
}

// Every slot that Suspende stopped runs again, each in its own slot (the
// stopped thread would otherwise still count as a live link).
void TControlFlota::Reanuda() {
  if (Suspendida) {
    for (int i = 0; i < kNum_Puertos; ++i) {
      if (!Parado_Suspension[i]) continue;
      Parado_Suspension[i] = false;
      // Slot 2 serves port 2 and the ports above it, so its index does not tell which one was
      // open. If port 5 was the last started, slot 2 reopens as port 5, while slots 0 and 1 reopen
      // under their own numbers.
      const int puerto = (i == 2 && Ultimo_Puerto_Arrancado > 2) ? Ultimo_Puerto_Arrancado : i;
      Hilos[i].reset();
      if (Creador_Enlace()) {
        Hilos[i] = Creador_Enlace()(puerto, *this);
        // A link that fails to start is dropped, since an occupied slot would count as active.
        if (Hilos[i] && !Hilos[i]->Arranca(Evento)) Hilos[i].reset();
      }
    }
  }
  Suspendida = false;
}

// Marks the mobile without identifier on port 0 as connected when its positions come from
// somewhere other than a link slot. It is created if missing and becomes the current one.
void TControlFlota::Conecta_Externo() {
  std::lock_guard l(Cerrojo_Flota);
  Ultimo_Puerto_Arrancado = 0;
  const int i = Busca_o_Crea_Movil(0, "");
  if (TDatosMovilMovingMap* m = Movil_Indice(i)) m->Conectado = true;
  Actual = i;
}

// The current mobile is recognised by its pointer, which is null when there is none, so then no
// mobile is drawn as current.
void TControlFlota::Pinta_Flota(IDC_Senderix& dc) {
  std::lock_guard l(Cerrojo_Flota);
  const bool varios = Moviles.Num_Elems() > 1;
  TDatosMovilMovingMap* actual = Movil_Indice(Actual);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m) m->Pinta(dc, m == actual, varios);
}

// ---- data from the live threads ----

bool TControlFlota::Anyade_Dato_Movil(int puerto, const TDatosGPSActual& registro) {
  {
    // The time of arrival is noted before the mobile is looked up, so a fix that finds no mobile
    // still resets the elapsed time shown by field 601.
    std::lock_guard l(Cerrojo_Flota);
    Hora_Ultimo.Pon_Ahora();
    Hay_Ultimo = true;
  }
  // Found or created without the fleet lock held: a new mobile's track comes
  // from the viewer's services, which may wait for the main thread.
  const std::string identificador = registro.Id_Movil.Texto() ? registro.Id_Movil.Texto() : "";
  TDatosMovilMovingMap* m = nullptr;
  // Between creating the mobile and taking the lock another thread may remove it. A second attempt
  // creates it again; if that one is lost too, the fix is dropped and false is returned.
  for (int intento = 0; intento < 2 && !m; ++intento) {
    Busca_o_Crea_Movil(puerto, identificador.c_str());
    // Looked up again under the lock: another thread may have changed the
    // list meanwhile.
    std::lock_guard l(Cerrojo_Flota);
    m = Movil_Indice(Busca_Movil(puerto, identificador.c_str()));
    // The use count keeps the mobile alive while it takes the fix without the fleet lock.
    // Retira_Movil sees the count and leaves the deletion to Suelta_Movil.
    if (m) ++En_Uso[m];
  }
  if (!m) return false;
  const bool nuevo = m->Anyade(registro, false);
  Suelta_Movil(m);
  return nuevo;
}

// Takes a fix for a mobile already known by its index, with the same use count round the unlocked
// call. Nothing is created here, so an index without a mobile returns false.
bool TControlFlota::Anyade_Dato_Indice(int i, const TDatosGPSActual& registro) {
  TDatosMovilMovingMap* m = nullptr;
  {
    std::lock_guard l(Cerrojo_Flota);
    m = Movil_Indice(i);
    if (!m) return false;
    ++En_Uso[m];
  }
  const bool nuevo = m->Anyade(registro, false);
  Suelta_Movil(m);
  return nuevo;
}

// Ends one use begun by Anyade_Dato_Movil or Anyade_Dato_Indice, and has to be called once for
// each count added. With two threads in the same mobile the first call lowers the count from 2 to
// 1 and returns; the second reaches 0 and deletes the mobile if it was retired meanwhile.
void TControlFlota::Suelta_Movil(TDatosMovilMovingMap* m) {
  std::lock_guard l(Cerrojo_Flota);
  auto it = En_Uso.find(m);
  if (it == En_Uso.end() || --it->second > 0) return;
  En_Uso.erase(it);
  for (size_t k = 0; k < Retirados.size(); ++k)
    if (Retirados[k] == m) {
      Retirados.erase(Retirados.begin() + long(k));
      delete m;
      return;
    }
}

// With a single mobile the record is taken as its own, whatever identifier it carries. With
// several it is kept just as the fleet's last record.
void TControlFlota::Nuevo_Dato(const TDatosGPSActual& registro) {
  std::lock_guard l(Cerrojo_Flota);
  Ultimo = registro;
  if (Moviles.Num_Elems() == 1)
    if (TDatosMovilMovingMap* m = Movil_Indice(0)) m->Ultimo_Dato = registro;
}

// Returns a copy made under the lock, because link threads may replace the record at any moment.
TDatosGPSActual TControlFlota::Ultimo_Dato() {
  std::lock_guard l(Cerrojo_Flota);
  return Ultimo;
}

// Counts as a sign of life from the receiver without changing the last record.
void TControlFlota::Marca_Hora_Ultimo_Dato() {
  std::lock_guard l(Cerrojo_Flota);
  Hora_Ultimo.Pon_Ahora();
  Hay_Ultimo = true;
}

TTempsUTC TControlFlota::Hora_Ultimo_Dato() {
  std::lock_guard l(Cerrojo_Flota);
  return Hora_Ultimo;
}

// With an identifier the port is ignored: mobile "7" is found even if it now reports through
// another port. Without one, just a mobile that has no identifier itself and sits on that port
// matches, so two ports can each have their unnamed receiver.
int TControlFlota::Busca_Movil(int puerto, const char* identificador) {
  std::lock_guard l(Cerrojo_Flota);
  const bool con_id = identificador && *identificador;
  for (int i = 0; i < Moviles.Num_Elems(); ++i) {
    TDatosMovilMovingMap* m = Movil_Indice(i);
    if (!m) continue;
    if (con_id ? Mismo_Texto(m->Identificador, identificador)
               : (m->Identificador.Es_Vacia() && m->Puerto == puerto))
      return i;
  }
  return -1;
}

int TControlFlota::Busca_o_Crea_Movil(int puerto, const char* identificador) {
  {
    std::lock_guard l(Cerrojo_Flota);
    const int i = Busca_Movil(puerto, identificador);
    // A mobile that lost its track is not good enough here; Crea_Movil replaces it with one that
    // has a track. The index needs no further check, since the lock has been held since the
    // search.
    if (i >= 0 && Movil_Indice(i)->Track) return i;
  }
  return Crea_Movil(puerto, identificador);
}

// The track is asked for before the fleet lock is taken (the viewer's
// services may wait for the main thread, which may be waiting for the lock);
// a mobile found meanwhile with its track is kept, one without is replaced.
int TControlFlota::Crea_Movil(int puerto, const char* identificador) {
  TStringNomFitx fichero;
  TDatosMovilMovingMap::Nombre_Fichero_Track(DString(identificador ? identificador : ""), fichero);
  TVolGPS* track = Track_Para(fichero);
  std::lock_guard l(Cerrojo_Flota);
  const int encontrado = Busca_Movil(puerto, identificador);
  if (encontrado >= 0) {
    if (Movil_Indice(encontrado)->Track) return encontrado;
    // The replaced mobile may be in use by another thread, so it is retired instead of deleted
    // directly.
    Retira_Movil(encontrado);
  }
  auto m = std::make_unique<TDatosMovilMovingMap>(this, Servicios ? Servicios->Servicios_Movil() : nullptr);
  m->Identificador = identificador ? identificador : "";
  m->Puerto = puerto;
  // The track may be null, for example without services when the file name came out empty.
  m->Reinicia(puerto, track);
  const int i = Moviles.Inserta(m.release());
  // The first mobile becomes the current one; later ones do not take the selection away.
  if (Moviles.Num_Elems() == 1) Actual = 0;
  return i;
}

// With services the viewer supplies the track. Without them the fleet keeps its own list, and
// asking twice for the same file name returns the same object.
TVolGPS* TControlFlota::Track_Para(const TStringNomFitx& fichero) {
  if (Servicios) return Servicios->Track_Fichero(fichero);
  if (fichero.Es_Vacio()) return nullptr;
  std::lock_guard l(Cerrojo_Flota);
  for (TVolGPS* t : Tracks_Propios)
    if (t && Mismo_Texto(t->Fichero.Cadena, fichero.Cadena.Texto())) return t;
  auto t = std::make_unique<TVolGPS>(nullptr);
  std::error_code ec;
  // A file that does not exist yet is a new track, not an error. The form with an error code keeps
  // the check from throwing on an unreadable path.
  if (std::filesystem::exists(fichero.Cadena.Texto(), ec)) {
    DString error;
    t->Abre(fichero.Cadena.Texto(), error, nullptr);
  }
  // Set after the reading, so the track carries the requested name even when the file was missing
  // or could not be read; the search above depends on it.
  t->Fichero = fichero;
  TVolGPS* r = t.get();
  Tracks_Propios.Inserta(t.release());
  return r;
}

// Tells whether a stored track pointer still belongs to a listed track, so that a track closed
// elsewhere can be dropped before it is used.
bool TControlFlota::Track_Conocido(const TVolGPS* track) {
  if (Servicios) return Servicios->Conoce_Track(track);
  return Tracks_Propios.Busca(track) >= 0;
}

// ---- mobiles and the current mobile ----

TDatosMovilMovingMap* TControlFlota::Movil_Indice(int i) {
  // An index of -1, one past the end or an empty place gives null, which lets callers pass Actual
  // and Simulado unchecked. It takes no lock, so the caller must hold it for as long as it uses
  // the result.
  return i >= 0 && i < Moviles.Num_Elems() && Moviles.Existe(i) ? &Moviles.Elem(i) : nullptr;
}

// The mobile leaves the list at once, but if a thread is still handing it a fix it waits in
// Retirados for the last Suelta_Movil. Callers hold the fleet lock, which guards the use counts
// too.
void TControlFlota::Retira_Movil(int i) {
  TDatosMovilMovingMap* m = Moviles.Quita_Elem(i);
  if (!m) return;
  if (En_Uso.count(m))
    Retirados.push_back(m);
  else
    delete m;
}

int TControlFlota::Num_Moviles() {
  std::lock_guard l(Cerrojo_Flota);
  return Moviles.Num_Elems();
}

// The index is not checked, so it must belong to an existing mobile. The lock covers just the
// lookup, not the later use of the reference.
TDatosMovilMovingMap& TControlFlota::Movil(int i) {
  std::lock_guard l(Cerrojo_Flota);
  return Moviles.Elem(i);
}

// A query that may change the selection: a single mobile becomes current, and an index that no
// longer fits gives way to the mobile with the latest point. Null means an empty list or that no
// mobile has a usable time.
TDatosMovilMovingMap* TControlFlota::Movil_Actual() {
  std::lock_guard l(Cerrojo_Flota);
  if (Moviles.Num_Elems() == 0) return nullptr;
  if (Moviles.Num_Elems() == 1) Actual = 0;
  if (!Movil_Indice(Actual)) Actual = Movil_Mas_Reciente();
  TDatosMovilMovingMap* m = Movil_Indice(Actual);
  // The track may have been closed since the last call, so an unknown pointer is cleared before
  // the caller can follow it.
  if (m && m->Track && !Track_Conocido(m->Track)) m->Track = nullptr;
  return m;
}

// Makes a similar choice to Movil_Actual but leaves Actual as it was.
int TControlFlota::Indice_Movil_Actual() {
  std::lock_guard l(Cerrojo_Flota);
  if (Moviles.Num_Elems() == 0) return -1;
  return Movil_Indice(Actual) ? Actual : Movil_Mas_Reciente();
}

// The first connected mobile in list order wins; with none connected the selection is cleared.
void TControlFlota::Busca_Movil_Conectado() {
  std::lock_guard l(Cerrojo_Flota);
  Actual = -1;
  for (int i = 0; i < Moviles.Num_Elems(); ++i)
    if (TDatosMovilMovingMap* m = Movil_Indice(i); m && m->Esta_Conectado()) {
      Actual = i;
      return;
    }
}

// Points without a valid time or dated in the future do not take part, and a tie keeps the earlier
// index. At 10:10, mobiles with 10:00, 10:05, 10:05 and 12:00 give index 1: the third is not later
// than the second and the fourth lies ahead of the clock.
int TControlFlota::Movil_Mas_Reciente() {
  std::lock_guard l(Cerrojo_Flota);
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  int mejor = -1;
  TTempsUTC hora_mejor;
  for (int i = 0; i < Moviles.Num_Elems(); ++i) {
    TDatosMovilMovingMap* m = Movil_Indice(i);
    if (!m) continue;
    const TPuntVol p = m->Ultimo_Punto();
    if (!p.Hora.Es_Valido() || p.Hora.Es_Nulo()) continue;
    if (ahora.Diferencia(p.Hora).Segundos() < 0) continue;  // in the future
    if (mejor < 0 || p.Hora.Diferencia(hora_mejor).Segundos() > 0) {
      mejor = i;
      hora_mejor = p.Hora;
    }
  }
  return mejor;
}

// The current mobile is asked first, so the view does not move to another one while its own has
// news.
int TControlFlota::Movil_Con_Datos_Nuevos() {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Movil_Indice(Actual); m && m->Tiene_Punto_Nuevo()) return Actual;
  for (int i = 0; i < Moviles.Num_Elems(); ++i)
    if (TDatosMovilMovingMap* m = Movil_Indice(i); m && m->Tiene_Punto_Nuevo()) return i;
  return -1;
}

TDatosMovilMovingMap* TControlFlota::Movil_Propio() {
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && m->Identificador.Es_Vacia()) return m;
  return nullptr;
}

// A null or empty name finds the first mobile without identifier, that is, the user's own
// receiver.
TDatosMovilMovingMap* TControlFlota::Busca_Movil_Nombre(const char* identificador) {
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && Mismo_Texto(m->Identificador, identificador)) return m;
  return nullptr;
}

// A null track must not match, or the first mobile without a track would be returned.
int TControlFlota::Indice_Movil_Track(const TElementoGPS* track) {
  std::lock_guard l(Cerrojo_Flota);
  for (int i = 0; i < Moviles.Num_Elems(); ++i)
    if (TDatosMovilMovingMap* m = Movil_Indice(i); m && track && m->Track == track) return i;
  return -1;
}

// A pointer that is not in the list leaves the selection alone, whereas Selecciona_Indice clears
// it on a wrong index.
void TControlFlota::Selecciona_Movil(const TDatosMovilMovingMap* movil) {
  std::lock_guard l(Cerrojo_Flota);
  const int i = Moviles.Busca(movil);
  if (movil && i >= 0) Actual = i;
}

void TControlFlota::Selecciona_Indice(int i) {
  std::lock_guard l(Cerrojo_Flota);
  Actual = Movil_Indice(i) ? i : -1;
}

// Indexes may shift with the removal, so the current mobile is chosen afresh among the connected
// ones, even when a different mobile was deleted.
void TControlFlota::Borra_Movil(TDatosMovilMovingMap* movil) {
  std::lock_guard l(Cerrojo_Flota);
  const int i = movil ? Moviles.Busca(movil) : -1;
  if (i < 0) return;
  Retira_Movil(i);
  Busca_Movil_Conectado();
}

void TControlFlota::Borra_Movil_Nombre(const char* identificador) {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Busca_Movil_Nombre(identificador)) Borra_Movil(m);
}

// Drops the mobiles' references to an element that is going away. The element is just compared by
// address, not read.
void TControlFlota::Elemento_Borrado(const TElementoGPS* elem) {
  if (!elem) return;
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles) {
    if (!m) continue;
    if (m->Destino == elem) {
      m->Destino = nullptr;
      m->Borra_Navegacion();
    }
    // The destination goes with its route, since it may be one of the route's points.
    if (m->Ruta == elem) {
      m->Ruta = nullptr;
      m->Destino = nullptr;
      m->Borra_Navegacion();
    }
    // The mobile stays without a track until its next fix, when Busca_o_Crea_Movil replaces it.
    if (m->Track == elem) m->Track = nullptr;
  }
}

// May move the selection to the first connected mobile. With none, the caller gets a default
// coordinate instead of its old value.
void TControlFlota::Posicion_Actual(TPuntoCoord& c) {
  std::lock_guard l(Cerrojo_Flota);
  if (!Movil_Indice(Actual)) Busca_Movil_Conectado();
  if (TDatosMovilMovingMap* m = Movil_Indice(Actual))
    m->Posicion_Actual(c, false, nullptr);
  else
    c = TPuntoCoord();
}

// The port the own receiver's link reads, as the port settings name it; the
// slot number alone told the user nothing of which port is in use.
std::string TControlFlota::Nombre_Puerto_Movil(const TDatosMovilMovingMap& m) {
  const int slot = m.Puerto;
  const int ranura = slot < kNum_Puertos - 1 ? slot : kNum_Puertos - 1;
  if (config && slot >= 0 && slot < config->Puertos.Num() && config->Puertos.Existe(slot) && Hilos[ranura]) {
    const TConfigPuerto p = config->Puertos.Get_Puerto(slot);
    switch (p.Puerto) {
      case TConfigPuerto::Puerto_USB: return "USB";
      case TConfigPuerto::Puerto_Internet: return "Internet";
      case TConfigPuerto::Puerto_Busqueda:
        // Port numbers in the settings count from 0 and the names from 1, so a stored 3 reads
        // COM4.
        if (p.Ultimo_Puerto >= 0) return "COM" + std::to_string(p.Ultimo_Puerto + 1);
        break;
      default:
        if (p.Puerto >= 0) return "COM" + std::to_string(p.Puerto + 1);
    }
  }
  // Reached when the slot has no settings or no link, or when the port search has no result to
  // show.
  return "COM" + std::to_string(Ultimo_Puerto_Arrancado);
}

void TControlFlota::Lista_Nombres(std::vector<std::string>& nombres, int& actual) {
  std::lock_guard l(Cerrojo_Flota);
  nombres.clear();
  for (TDatosMovilMovingMap* m : Moviles) {
    if (!m) continue;
    if (m->Identificador.Es_Vacia())
      nombres.push_back(Nombre_Puerto_Movil(*m));
    else
      nombres.emplace_back(m->Identificador.Texto());
  }
  actual = Actual;
}

// A remembered position is not enough: the mobile must also be connected.
bool TControlFlota::Hay_Posicion() {
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && m->Esta_Conectado() && m->Tiene_Posicion()) return true;
  return false;
}

// Without a configuration the track is recorded.
bool TControlFlota::Grabar_Track() { return !config || config->GravarTrack_MovingMap.Valor(); }

// ---- simulation ----

// A simulated session that records does so into a track of its own: the
// previous session's track (a receiver's, or another simulation's) would
// otherwise take the replayed fixes, joined to its own by a straight line,
// and a mobile without a track would record nothing.
// The track is asked for before the fleet lock is taken, as in Crea_Movil.
int TControlFlota::Inicia_Simulacion() {
  TVolGPS* anterior = nullptr;
  DString identificador;
  {
    std::lock_guard l(Cerrojo_Flota);
    // The track is checked against the known ones first, so a pointer to a closed track is not
    // followed below.
    if (TDatosMovilMovingMap* m = Movil_Indice(0); m && m->Track && Track_Conocido(m->Track)) {
      anterior = m->Track;
      identificador = m->Identificador;
    }
  }
  TVolGPS* nuevo = nullptr;
  if (TDatosMovilMovingMap::Grabando()) {
    std::vector<std::string> evita;
    if (anterior && anterior->Fichero.Texto()) evita.emplace_back(anterior->Fichero.Texto());
    // A rejected name joins the list to avoid, which makes the next attempt ask for another. An
    // empty or repeated name means there is nothing new to offer and ends the search early; after
    // eight attempts it is given up.
    for (int intento = 0; intento < 8 && !nuevo; ++intento) {
      TStringNomFitx fichero;
      TDatosMovilMovingMap::Nombre_Fichero_Track(identificador, fichero, &evita);
      const std::string nombre = fichero.Texto() ? fichero.Texto() : "";
      if (nombre.empty() || std::find(evita.begin(), evita.end(), nombre) != evita.end()) break;
      TVolGPS* t = Track_Para(fichero);
      // A name another track holds (not saved yet) is passed over.
      if (t && t != anterior && t->Num_Puntos() == 0 && !t->Movil)
        nuevo = t;
      else
        evita.push_back(nombre);
    }
  }
  std::lock_guard l(Cerrojo_Flota);
  if (!Movil_Indice(0)) {
    auto m = std::make_unique<TDatosMovilMovingMap>(this, Servicios ? Servicios->Servicios_Movil() : nullptr);
    m->Puerto = 0;
    // Inserted at index 0, because a simulation drives that mobile and the code below relies on
    // it.
    Moviles.Inserta(m.release(), 0);
  }
  TDatosMovilMovingMap* m = Movil_Indice(0);
  // The lock was free while the track was being found. If the mobile has received a different
  // track meanwhile, that one is kept.
  if (nuevo && m->Track == anterior) {
    // The old track is released first, and just if it still points to this mobile, so that it no
    // longer passes for the one being recorded.
    if (anterior && anterior->Movil == m) {
      anterior->Movil = nullptr;
      anterior->Es_Track_Movil = false;
    }
    m->Asigna_Track(nuevo);
  }
  // Without a track of its own the first replayed fix still starts a segment.
  m->Nuevo_Segmento = true;
  m->Conectado = true;
  Simulado = 0;
  Actual = 0;
  return 0;
}

// The mobile and its track remain in the list, merely disconnected. A second call finds no
// simulated mobile, since index -1 gives null.
void TControlFlota::Termina_Simulacion() {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Movil_Indice(Simulado)) m->Conectado = false;
  Simulado = -1;
  Busca_Movil_Conectado();
}

bool TControlFlota::Es_Movil_Simulado(int i) {
  std::lock_guard l(Cerrojo_Flota);
  return Movil_Indice(i) && i == Simulado;
}

// ---- forwarded to the current mobile ----

#define FLOTA_REENVIA(nombre, accion)                                     \
  void TControlFlota::nombre() {                                          \
    std::lock_guard l(Cerrojo_Flota);                                     \
    if (TDatosMovilMovingMap* m = Movil_Indice(Actual)) accion;           \
  }
// The second argument uses the variable m declared inside the macro body. These methods act on the
// stored selection alone and do nothing when it is empty; they do not fall back to the most recent
// mobile as Movil_Actual does.
FLOTA_REENVIA(Corta_Segmento, m->Corta_Segmento())
FLOTA_REENVIA(Borra_Ultimo_Punto_Track, m->Borra_Ultimo_Punto_Track())
FLOTA_REENVIA(Cambia_Color_Segmento, m->Cambia_Color_Segmento())
FLOTA_REENVIA(Cambia_Grosor_Segmento, m->Cambia_Grosor_Segmento())
FLOTA_REENVIA(Borra_Navegacion, m->Borra_Navegacion())
FLOTA_REENVIA(Resetea_Odometro, m->Resetea_Odometro())
FLOTA_REENVIA(Resetea_Parcial, m->Odometro_Parcial = 0)
FLOTA_REENVIA(Resetea_Altitud_Max, m->Alt_Max = 0)
FLOTA_REENVIA(Resetea_Velocidad_Max, m->Vel_Max = 0)
#undef FLOTA_REENVIA

void TControlFlota::Pon_Punto_Referencia(const TPuntoCoord& c, int x, int y) {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Movil_Indice(Actual)) {
    m->Coord_Referencia = c;
    m->Pixel_Referencia[0] = x;
    m->Pixel_Referencia[1] = y;
  }
}

void TControlFlota::Conmuta_Grabacion(TVolGPS* track) {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Movil_Indice(Actual)) m->Conmuta_Grabacion(track);
}

TVolGPS* TControlFlota::Conmuta_Track_Extra() {
  std::lock_guard l(Cerrojo_Flota);
  TDatosMovilMovingMap* m = Movil_Indice(Actual);
  return m ? m->Conmuta_Track_Extra() : nullptr;
}

// True means that the command belongs to the fleet, even if there was no current mobile to act on;
// false leaves the id to the caller.
bool TControlFlota::Ejecuta_Comando(int id) {
  switch (id) {
    case 203: Corta_Segmento(); return true;
    case 204: Borra_Ultimo_Punto_Track(); return true;
    case 209: Cambia_Color_Segmento(); return true;
    case 210: Cambia_Grosor_Segmento(); return true;
    case 238: Resetea_Parcial(); return true;
    case 239: Resetea_Odometro(); return true;
    case 245: Resetea_Altitud_Max(); return true;
    case 246: Resetea_Velocidad_Max(); return true;
    default: return false;
  }
}

// ---- navigation targets and home ----

// The user's own receiver, else the current mobile.
TDatosMovilMovingMap* TControlFlota::Movil_Navegacion() {
  // Takes no lock for the returned pointer, so callers hold the fleet lock until they have
  // finished with it.
  TDatosMovilMovingMap* m = Movil_Propio();
  return m ? m : Movil_Actual();
}

void TControlFlota::Navega_a_Baliza(TBaliza* baliza) {
  std::lock_guard l(Cerrojo_Flota);
  TDatosMovilMovingMap* m = Movil_Navegacion();
  if (!m) return;
  m->Pon_Destino(baliza);
  // A null waypoint is still passed on as the destination but leaves no entry in the history.
  if (baliza) Anyade_Historico(baliza->Coord, baliza->Nombre_Baliza.Texto());
}

void TControlFlota::Activa_Ruta(TRuta* ruta, int desde) {
  std::lock_guard l(Cerrojo_Flota);
  if (TDatosMovilMovingMap* m = Movil_Navegacion()) m->Pon_Ruta(ruta, desde);
}

// The file is read at the first request and the list stays in memory afterwards, so later changes
// on disk are not seen.
TBalizas& TControlFlota::Lista_Fichero(std::unique_ptr<TBalizas>& lista, const char* fichero) {
  if (!lista) {
    lista = std::make_unique<TBalizas>(nullptr);
    const std::string ruta = (std::filesystem::path(plat::Program_Folder()) / fichero).string();
    // The name is set even if the file does not exist, because Guarda_Lista writes to the name
    // stored in the list.
    lista->Fichero = TStringNomFitx(ruta.c_str());
    std::error_code ec;
    if (std::filesystem::exists(ruta, ec)) {
      DString error;
      lista->Abre(ruta.c_str(), error, nullptr);  // an unreadable file leaves the list empty
    }
  }
  return *lista;
}

// Saving errors are ignored: the lists are a convenience.
void TControlFlota::Guarda_Lista(TBalizas& lista) {
  DString error;
  lista.Gravate_Como(lista.Fichero.Cadena.Texto(), error, nullptr);
}

// The list remains the fleet's property.
TBalizas* TControlFlota::Historicos() {
  std::lock_guard l(Cerrojo_Flota);
  return &Lista_Fichero(Lista_Historicos, "historics.wpt");
}

// Keeps up to ten recent destinations, oldest first. Going again to a place close to B in A, B, C
// gives A, C, B: the entry moves to the end and takes the new name, but keeps its old coordinate.
void TControlFlota::Anyade_Historico(const TPuntoCoord& c, const char* nombre) {
  std::lock_guard l(Cerrojo_Flota);
  TBalizas& h = *Historicos();
  int cerca = -1;
  for (int i = 0; i < h.Num_Balizas(); ++i) {
    if (!h.Existe_Baliza(i)) continue;
    const double d = h.Elem(i).Coord.Distancia(c, 0);
    // If several entries are this close, the last one in the list is taken, not the nearest.
    if (d >= 0 && d < 50) cerca = i;
  }
  if (cerca < 0) {
    auto b = std::make_unique<TBaliza>(&h);
    b->Coord = c;
    b->Nombre_Baliza = nombre ? nombre : "";
    h.Inserta_Baliza(b.release(), -1, false);
    // An eleventh entry pushes out the one at index 0, the oldest.
    if (h.Num_Balizas() > 10) h.Borra_Elem(0);
  } else {
    // Taken out of the list without being deleted, so the same object can be inserted again at the
    // end.
    TBaliza* b = h.Balizas.Quita_Elem(cerca);
    b->Nombre_Baliza = nombre ? nombre : "";
    h.Inserta_Baliza(b, -1, false);
  }
  Guarda_Lista(h);
}

// Relies on Anyade_Historico putting the latest destination at the end.
TBaliza* TControlFlota::Ultimo_Historico() {
  std::lock_guard l(Cerrojo_Flota);
  TBalizas& h = *Historicos();
  const int n = h.Num_Balizas();
  return n > 0 && h.Existe_Baliza(n - 1) ? &h.Elem(n - 1) : nullptr;
}

// Home is the first waypoint of its own file; null means that none has been stored.
TBaliza* TControlFlota::Home() {
  std::lock_guard l(Cerrojo_Flota);
  TBalizas& h = Lista_Fichero(Lista_Home, "Home.wpt");
  return h.Num_Balizas() > 0 && h.Existe_Baliza(0) ? &h.Elem(0) : nullptr;
}

// The existing waypoint is overwritten in place, so the list keeps a single home and a pointer
// obtained from Home still refers to it.
void TControlFlota::Pon_Home(const TPuntoCoord& c, const char* nombre) {
  std::lock_guard l(Cerrojo_Flota);
  TBalizas& h = Lista_Fichero(Lista_Home, "Home.wpt");
  if (h.Num_Balizas() == 0) h.Inserta_Baliza(new TBaliza(&h), -1, false);
  TBaliza& b = h.Elem(0);
  b.Coord = c;
  b.Nombre_Baliza = nombre ? nombre : "";
  Guarda_Lista(h);
}

// ---- queries ----

void TControlFlota::Consulta_Puerto(const std::string& consulta, std::string& respuesta) {
  // Splits at the first comma: "3,0" becomes order "3" with argument "0". Without a comma the
  // whole text is the order and the argument is empty.
  const size_t coma = consulta.find(',');
  const std::string orden = consulta.substr(0, coma);
  const std::string argumento = coma == std::string::npos ? "" : consulta.substr(coma + 1);
  std::lock_guard l(Cerrojo_Flota);
  if (orden == "2") {
    respuesta = std::to_string(Moviles.Num_Elems());
  } else if (orden == "3") {
    char* fin = nullptr;
    // The entire argument has to be a number: "1x" stops before the end and is refused, and an
    // empty text is refused explicitly because strtol would read it as 0. The range is checked on
    // the long value before it is narrowed to int.
    const long i = std::strtol(argumento.c_str(), &fin, 10);
    TDatosMovilMovingMap* m =
        (!argumento.empty() && fin && *fin == '\0' && i >= 0 && i < Moviles.Num_Elems()) ? Movil_Indice(int(i)) : nullptr;
    if (!m) {
      respuesta = "Error:No existe el movil";
      return;
    }
    TPuntoCoord c;
    m->Posicion_Actual(c, false, nullptr);
    // snprintf follows the C locale for the decimal point.
    char numeros[96];
    // Longitude comes before latitude, and the identifier and description follow as the fourth and
    // fifth fields, possibly empty.
    std::snprintf(numeros, sizeof(numeros), "%.8f,%.8f,%.1f", c.Longitud, c.Latitud, double(c.Altitud));
    respuesta = std::string(numeros) + "," + (m->Identificador.Texto() ? m->Identificador.Texto() : "") + "," +
                (m->Descripcion.Texto() ? m->Descripcion.Texto() : "");
  } else {
    respuesta = "Error: command unknown:" + consulta;
  }
}

// The outputs are cleared first, so the caller gets "nothing to show" when slot 2 has no link.
void TControlFlota::Estado_Descargas(bool& mostrar, int& maximo, int& posicion, DString& texto) {
  mostrar = false;
  maximo = posicion = 0;
  texto.Vacia();
  if (Hilos[2]) Hilos[2]->Estado_Descargas(mostrar, maximo, posicion, texto);
}

int TControlFlota::Busca_Movil_Pantalla(IDC_Senderix& dc, int tolerancia, const TPointIG& punto) {
  std::lock_guard l(Cerrojo_Flota);
  for (int i = 0; i < Moviles.Num_Elems(); ++i) {
    TDatosMovilMovingMap* m = Movil_Indice(i);
    if (!m || !m->Es_Visible() || !m->Tiene_Posicion()) continue;
    TPuntoCoord c;
    m->Posicion_Actual(c, false, nullptr);
    if (!c.Es_Valida_Grados()) continue;
    TPointIG p;
    dc.Coord_a_Pixel(c, p);
    // Adds the horizontal and vertical distances. With a tolerance of 10, offsets of 6 and 3 make
    // 9 and hit, while 6 and 4 make 10 and miss. The first mobile in list order is returned, not
    // the nearest.
    if (std::abs(p.x - punto.x) + std::abs(p.y - punto.y) < tolerancia) return i;
  }
  return -1;
}

// A simulation replaces the rest of the display. Otherwise the position sender's text is drawn
// first and the link icons after it.
void TControlFlota::Pinta_Estado(IDC& dc, const TRectIG& rect) {
  if (!Esta_Activo()) return;
  {
    std::lock_guard l(Cerrojo_Flota);
    if (Simulado >= 0 && Movil_Indice(Simulado)) {
      TRectIG tercio = rect;
      // For a rectangle from 0 to 24 the bar covers 0 to 8.
      tercio.bottom = rect.top + (rect.bottom - rect.top) / 3;
      dc.Set_Pluma(TColorIG::Azul(), 1);
      dc.Set_Brocha(TColorIG::Azul());
      dc.Pinta_Rectangulo(tercio);
      return;
    }
  }
  if (TEnviadorPuntos* e = movingmap::Enviador_Actual()) {
    const DString texto = e->Texto_Estado();
    const bool error = e->En_Error();
    // An error is shown even when sending is switched off in the options.
    if ((config && config->GPRS_Sending_Enabled.Valor()) || error)
      Icono_Estado_Texto(dc, rect, texto.Texto(), error ? texto.Texto() : "");
  }
  const bool hilos = Hilos[0] || Hilos[1] || Hilos[2];
  if (hilos) {
    if (Hilos[0]) Icono_Estado_Movil(dc, rect, Hilos[0]->Registro(), 0);
    // There is room for one more icon, so slot 1 takes precedence over slot 2.
    if (TEnlaceTiempoReal* otro = Hilos[1] ? Hilos[1].get() : Hilos[2].get())
      Icono_Estado_Movil(dc, rect, otro->Registro(), 1);
  } else {
    // Active without any link, as after Conecta_Externo: the last record received stands in for a
    // link's own.
    Icono_Estado_Movil(dc, rect, Ultimo_Dato(), 0);
  }
}

// Answers the fields that concern the whole fleet and passes the others to the current mobile.
// True means that the field was handled.
bool TControlFlota::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  std::lock_guard l(Cerrojo_Flota);
  char texto[32];
  switch (id) {
    case 86: {
      TTempsLocal t;
      t.Pon_Ahora();
      std::snprintf(texto, sizeof(texto), "%02d:%02d:%02d", int(t.Hora), int(t.Minuto), int(t.Segundo));
      valor.Texto = texto;
      return true;
    }
    case 49:
      valor.Texto = Ultimo.Textos[TEXTO_SATS_VISTA];
      valor.Texto.Anade_Texto(Ultimo.Textos[TEXTO_SATS_ACTIVOS].Texto());
      return true;
    case 90:
      valor.Pon_Valor(Ultimo.Satelites);
      return true;
    case 610: {
      const int n = Contador_Amigos.load();
      valor.Pon_Valor(n);
      // Anade_Entero appends, so whatever text is there has to go first.
      valor.Texto.Vacia();
      valor.Texto.Anade_Entero(n);
      return true;
    }
    case 330: {
      int estado = 0;
      // The checks run in order of precedence. A simulation gives 6 and an inactive fleet 0; then
      // the link's state counts before the fix, so a record that is still connecting gives 2 even
      // if its fix flag is set.
      if (Simulado >= 0 && Movil_Indice(Simulado)) {
        estado = 6;
      } else if (Esta_Activo()) {
        // Slot 0 speaks for the fleet when it has a link; otherwise the last record received does.
        const TDatosGPSActual r = Hilos[0] ? Hilos[0]->Registro() : Ultimo;
        estado = r.Estado_Enlace == ENLACE_SIN_POSICION ? 3
                 : r.Estado_Enlace == ENLACE_CONECTANDO ? 2
                 : r.Fix                                 ? 5
                                                          : 4;
      }
      valor.Pon_Valor(estado);
      valor.Texto.Anade_Entero(estado);
      return true;
    }
    case 601: {
      if (!Hay_Ultimo) {
        valor.Texto = "--:--:--";
        return true;
      }
      TTempsUTC ahora;
      ahora.Pon_Ahora();
      long s = long(ahora.Diferencia(Hora_Ultimo).Segundos());
      // If the clock was set back since the last record, the elapsed time shows as zero instead of
      // negative.
      if (s < 0) s = 0;
      // For 3725 seconds: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5, which reads 01:02:05.
      std::snprintf(texto, sizeof(texto), "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
      valor.Texto = texto;
      return true;
    }
    case 602:
      // Without a current mobile the text is left as the caller passed it, and the field still
      // counts as handled.
      if (TDatosMovilMovingMap* m = Movil_Indice(Actual)) valor.Texto = m->Identificador;
      return true;
    default: {
      TDatosMovilMovingMap* m = Movil_Indice(Actual);
      return m && m->Retorna_Val_Campo_Global(id, valor, mantiene_base, anade_unidad);
    }
  }
}

// ---- element ----

void TControlFlota::Vacia() {
  // Mobiles leave through Retira_Movil, because one of them may still be receiving a fix in a link
  // thread.
  std::lock_guard l(Cerrojo_Flota);
  while (Moviles.Num_Elems() > 0) Retira_Movil(Moviles.Num_Elems() - 1);
  Actual = -1;
  Simulado = -1;
}

bool TControlFlota::Anyade_Limites(TRectCoord& rect) {
  std::lock_guard l(Cerrojo_Flota);
  bool hay = false;
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && m->Anyade_Limites(rect)) hay = true;
  // A margin round the mobiles; an empty fleet leaves the other elements'
  // extent as it was.
  if (hay && rect.Valido) {
    // Both corners are copied before the margin is added, since the first addition may already
    // move the corners of the rectangle.
    const TPuntoCoord a = rect.Esquina1.Coord_Grados(), b = rect.Esquina2.Coord_Grados();
    rect.Anyade_Punto(a, 500.0);
    rect.Anyade_Punto(b, 500.0);
  }
  return hay;
}

// A mobile's home element counts as part of the fleet along with the mobile itself.
bool TControlFlota::Contiene_Elemento(const TElementoGPS* elem) {
  std::lock_guard l(Cerrojo_Flota);
  for (const TDatosMovilMovingMap* m : Moviles)
    if (m && (m == elem || (m->Casa && m->Casa.get() == elem))) return true;
  return false;
}

void TControlFlota::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  // The fleet goes on owning the mobiles, so the list passed in must not delete its entries.
  std::lock_guard l(Cerrojo_Flota);
  for (TDatosMovilMovingMap* m : Moviles)
    if (m) lista.Inserta(m);
}
