#include "Elemento_gps.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "Avisos.h"

namespace {

std::atomic<uint64_t> siguiente_id{1};

// Asigna_Nombre_Libre's counter: shared by every element kind, starts at 1
// and never goes back. The window thread and the slow-task runner both name
// new elements, so it is guarded.
std::mutex mutex_nombres;
int contador_nombres = 1;
// How many numbers one call tries before it gives up.
constexpr int kMax_Intentos_Nombre = 1000000;

// Marks a save in progress between the two defaults of the save pair; no
// message of the system can equal it.
constexpr const char* kCentinela_Grabar = "\x01\x02TElementoGPS::Gravate\x02\x01";

// The sentinel never leaves the save pair: a caller that reuses its error text
// for the next save must not find it there. A failure that wrote no message
// reads as not implemented.
void Termina_Grabar(DString& error, bool ok) {
  if (error == kCentinela_Grabar) {
    if (ok)
      error.Vacia();
    else
      error = elemento_gps::Grabar_No_Implementado;
  }
}

}  // namespace

namespace elemento_gps {
int Contador_Nombres() {
  std::lock_guard<std::mutex> l(mutex_nombres);
  return contador_nombres;
}
}  // namespace elemento_gps

TElementoGPS::TElementoGPS(int tipo, TElementoGPS* padre)
    : padre_(padre),
      id_(siguiente_id.fetch_add(1, std::memory_order_relaxed)),
      Tipo(uint8_t(tipo < 0 ? 255 : tipo)) {
  Flags = uint8_t((Flags & ~(FLAG_ELEM_GRABAR_SIN_PREGUNTAR | FLAG_ELEM_EXPANDIDO | FLAG_ELEM_SUBMAPA |
                             FLAG_ELEM_MODIFICADO)) |
                  FLAG_ELEM_VISIBLE);
}

TElementoGPS::~TElementoGPS() = default;

bool TElementoGPS::Asigna_Nombre_Libre(const char* patron) {
  if (!patron) return false;
  const std::string p(patron);
  const size_t pos = p.find("%d");
  if (pos == std::string::npos) return false;
  // The number replaces the "%d" as text: a pattern with other '%' signs is
  // never handed to printf.
  std::string nombre;
  {
    std::lock_guard<std::mutex> l(mutex_nombres);
    for (int intento = 0; intento < kMax_Intentos_Nombre; ++intento) {
      nombre = p.substr(0, pos) + std::to_string(contador_nombres) + p.substr(pos + 2);
      if (contador_nombres < INT32_MAX) ++contador_nombres;
      if (!TStringNomFitx(nombre).Existe()) {
        Fichero.Asigna(nombre.c_str());
        return true;
      }
    }
  }
  // Every name tried is taken: taking one would overwrite another file.
  return false;
}

// ---- Defaults of the virtual operations ----

void TElementoGPS::Pinta(IDC_Senderix&, int, int) {}
void TElementoGPS::Texto_Info(DString& texto, int) { texto.Vacia(); }
void TElementoGPS::Nombre(DString& texto) { texto.Vacia(); }
TContenedor* TElementoGPS::Contenedor() { return nullptr; }

void TElementoGPS::Vacia() {
  Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  Pon_Flag(FLAG_ELEM_NUEVO, true);
}

bool TElementoGPS::Gravate(DString& error, TMonitorProc* monitor) {
  if (error == kCentinela_Grabar) {
    error = elemento_gps::Grabar_No_Implementado;
    return false;
  }
  error = kCentinela_Grabar;
  const DString nombre(Fichero.Cadena);
  const bool ok = Gravate_Como(nombre.Texto(), error, monitor);
  Termina_Grabar(error, ok);
  return ok;
}

bool TElementoGPS::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (error == kCentinela_Grabar) {
    error = elemento_gps::Grabar_No_Implementado;
    return false;
  }
  error = kCentinela_Grabar;
  const DString copia(nombre ? nombre : "");
  Fichero.Copia(copia);
  const bool ok = Gravate(error, monitor);
  Termina_Grabar(error, ok);
  return ok;
}

bool TElementoGPS::Abre(const char*, DString& error, TMonitorProc*) {
  error = elemento_gps::Abrir_No_Implementado;
  return false;
}

bool TElementoGPS::Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int) {
  return Abre(nombre, error, monitor);
}

int TElementoGPS::Graba_Stream(TFicheroQOR&, const char*, DString&) { return 0; }
int TElementoGPS::LeeStream(TFicheroQOR&, const char*, DString&) { return 0; }
bool TElementoGPS::Esta_Vacio() { return false; }
bool TElementoGPS::Valida(DString&) { return true; }
TStringNomFitx TElementoGPS::Nombre_Fichero_Grabar() { return Fichero; }
void TElementoGPS::Cambia_Datum(int, int) {}
bool TElementoGPS::Retorna_Val_Campo_Global(int, TValCampo&, bool, bool) { return false; }
bool TElementoGPS::Retorna_Val_Campo_Punto(int, int, TValCampo&, bool, bool) { return false; }
bool TElementoGPS::Anyade_Limites(TRectCoord&) { return false; }

bool TElementoGPS::Anyade_Limites_Proyeccion(TLimitesProyeccion& limites) {
  return limites.Rect ? Anyade_Limites(*limites.Rect) : false;
}

int TElementoGPS::Indice_Subelemento(const TElementoGPS*) { return -1; }
bool TElementoGPS::Copia_En(int, TElementoGPS*) { return false; }
void TElementoGPS::Lista_Hijos(VectorP<TElementoGPS>&) {}
void TElementoGPS::Lista_Subelementos(VectorP<TElementoGPS>& lista) { Lista_Hijos(lista); }
int TElementoGPS::Num_Hijos() { return 0; }

void TElementoGPS::Icono(int& indice, DString& fichero) {
  indice = -1;
  fichero.Vacia();
}

bool TElementoGPS::Se_Puede_Grabar() { return true; }
bool TElementoGPS::Es_Formato_Exportacion(const char*) { return false; }
void TElementoGPS::Retorna_Lista_Campos(TCampos&) {}
bool TElementoGPS::Es_Campo_Editable(int) { return false; }

bool TElementoGPS::Asigna_Val_Campo(int id, const TValCampo& valor) {
  Asigna_Val_Campo_Texto(id, valor.Texto.Texto(), valor.Valor());
  return true;
}

int TElementoGPS::Estado_Firma() { return 0; }
bool TElementoGPS::Anula_Firma(int) { return true; }
bool TElementoGPS::Mueve_Hijo(TElementoGPS*, int) { return false; }
int TElementoGPS::Opciones_Campo(int, VectorP<TValCampo>&) { return 0; }
bool TElementoGPS::Consulta_Fichero(const char*) { return false; }
bool TElementoGPS::Tiene_Casilla_Visible() { return false; }
void TElementoGPS::Asigna_Nombre_Nuevo() {}
bool TElementoGPS::Contiene_Elemento(const TElementoGPS*) { return false; }
int TElementoGPS::Graba_Hijo(TElementoGPS* hijo) { return padre_ ? padre_->Graba_Hijo(hijo) : 0; }
int TElementoGPS::Borra_Hijo(TElementoGPS* hijo) { return padre_ ? padre_->Borra_Hijo(hijo) : 0; }
void TElementoGPS::Lista_Ficheros(Vector<TStringNomFitx>& ficheros) { ficheros.Inserta(Fichero); }

void TElementoGPS::Marca_Modificado() {
  Pon_Flag(FLAG_ELEM_MODIFICADO, true);
  if (padre_) padre_->Marca_Modificado();
}

bool TElementoGPS::Esta_Modificado() { return Tiene_Flag(FLAG_ELEM_MODIFICADO); }

void TElementoGPS::Desmarca_Modificado() {
  Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  Pon_Flag(FLAG_ELEM_NUEVO, false);
}

void TElementoGPS::Desmarca_Modificado_Subelementos() {}
int TElementoGPS::Admite_Arrastre() { return 0; }
bool TElementoGPS::Acepta_Elemento(TElementoGPS*, bool) { return false; }
void TElementoGPS::Mueve_a(const TPuntoCoord&) {}
void TElementoGPS::Punto_Pantalla(IDC_Senderix&, TPointIG&) {}

bool TElementoGPS::Inserta_Punto(const TPuntoCoord&, int&, const TProyeccion*, DString& error) {
  error.Vacia();
  return false;
}

int TElementoGPS::Anyade_Elemento(TElementoGPS*, int) { return 0; }
bool TElementoGPS::Quita_Elemento(TElementoGPS*) { return false; }
bool TElementoGPS::Busca_Vertice_Pantalla(const TPointIG&, IDC_Senderix&, int&) { return false; }
bool TElementoGPS::Borra_Vertice(int) { return false; }
int TElementoGPS::Tipo_Hijos() { return -1; }
int TElementoGPS::Comandas_Portapapeles() { return 0; }
bool TElementoGPS::Admite_Predeterminar() { return false; }
void TElementoGPS::Predetermina() {}
bool TElementoGPS::Carga_Nivel(int) { return true; }
bool TElementoGPS::Proyeccion(TProyeccion&) { return false; }
TPuntoCoord* TElementoGPS::Coordenada() { return nullptr; }
bool TElementoGPS::Crea_Menu_Contextual(TVectorComandas&, int) { return false; }
int TElementoGPS::Colores_Celda() { return 0; }
TElementoGPS* TElementoGPS::Elemento_Para_Copia(const char*) { return nullptr; }
int TElementoGPS::Indice_Hijo(const TElementoGPS*) { return -1; }
void TElementoGPS::Asigna_Val_Campo_Texto(int, const char*, double) {}

// ---- Points of waypoint lists, routes and tracks ----

int TTrackRutaBase::Num_Puntos() { return 0; }
int TTrackRutaBase::Indice_Punto_Tiempo(const TTemps&, bool) { return -1; }
bool TTrackRutaBase::Existe_Punto(int) { return false; }
bool TTrackRutaBase::Rango_Campo(int, double&, double&, bool, int, int) { return false; }
bool TTrackRutaBase::Tiene_Tiempos() { return true; }
TTempsLocal TTrackRutaBase::Hora_Local_Punto(int) { return TTempsLocal(); }
TTempsUTC TTrackRutaBase::Hora_UTC_Punto(int) { return TTempsUTC(); }
double TTrackRutaBase::Distancia_Total() { return 0.0; }
double TTrackRutaBase::Distancia_Punto(int) { return 0.0; }
const char* TTrackRutaBase::Nombre_Punto(int) { return nullptr; }
bool TTrackRutaBase::Tiene_Nombres_Puntos() { return true; }
int TTrackRutaBase::Indice_Punto_Distancia(double) { return -1; }

// ---- The element lock ----

namespace {

// One lock and one condition for the counts of every element: a guard holds
// the lock only to test and change two bytes, and waits on the condition.
std::mutex mutex_bloqueo;
std::condition_variable cambio_bloqueo;
std::atomic<int> espera_maxima_ms{10000};

}  // namespace

int TThreadBlockElem::Espera_Maxima() { return espera_maxima_ms.load(); }
void TThreadBlockElem::Pon_Espera_Maxima(int ms) { espera_maxima_ms.store(ms < 0 ? 0 : ms); }

TThreadBlockElem::TThreadBlockElem(TElementoGPS* elemento, bool escritor)
    : elemento_(elemento), escritor_(escritor) {
  if (!elemento_) return;
  TElementoGPS& e = *elemento_;
  DString aviso;
  {
    std::unique_lock<std::mutex> l(mutex_bloqueo);
    // A count at its top is full: waiting for a free slot keeps it from wrapping.
    auto libre = [&] { return escritor_ ? e.nblw == 0 && e.nblr == 0 : e.nblw == 0 && e.nblr < 255; };
    if (!cambio_bloqueo.wait_for(l, std::chrono::milliseconds(espera_maxima_ms.load()), libre)) {
      aviso = escritor_ ? "Block error W in TThreadBlockElem" : "Block R error in TThreadBlockElem";
      aviso.Anade_Texto(" nblw=").Anade_Entero(e.nblw).Anade_Texto(" nblr=").Anade_Entero(e.nblr);
      e.nblw = 0;
      if (escritor_) e.nblr = 0;
    }
    uint8_t& cuenta = escritor_ ? e.nblw : e.nblr;
    if (cuenta < 255) {
      ++cuenta;
      contado_ = true;
    }
  }
  // Outside the lock: the receiver may take its time.
  if (!aviso.Es_Vacia()) Envia_Aviso(escritor_ ? 13001 : 13002, aviso.Texto(), 1);
}

TThreadBlockElem::~TThreadBlockElem() {
  if (!elemento_ || !contado_) return;
  {
    std::lock_guard<std::mutex> l(mutex_bloqueo);
    // A forced take may already have cleared the count this guard added.
    uint8_t& cuenta = escritor_ ? elemento_->nblw : elemento_->nblr;
    if (cuenta > 0) --cuenta;
  }
  cambio_bloqueo.notify_all();
}
