/*
 * Runs a long task on a worker thread while the main thread waits or goes on.
 * Ejecuta_Proceso_Lento picks one of three paths: a direct call, a modal run with a slot of its
 * own, or a modeless run in the shared slot. The worker reports through the slot's monitor and its
 * Hecho flag; the platform window polls that monitor in Tic, driven by the modal loop or by
 * messages from a timer thread. Teardown has a fixed order: notices to the window are switched off
 * before it is deleted, and the monitor outlives the task.
 */
#include "Proceso_lento.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <thread>

#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Ventanas.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int64_t> g_limite_sin_respuesta_ms{20000};
std::atomic<int64_t> g_espera_sin_ventana_ms{300};
constexpr auto kTic = 100ms;
constexpr auto kAntesDeEstimar = 60s;
constexpr auto kEntreEstimaciones = 20s;

const char* const kNoResponde = "The thread does not respond";
const char* const kOtroEnMarcha = "Cannot start a new process because there is an other one on.";

DString Texto_Cancelado() { return DString(Idioma_DorodEDE.Texto(81)); }

// A run slot: the worker, the monitor handed to its task and the window.
struct TDatosProcLentos {
  std::atomic<TTareaProcesosLentos*> Tarea{nullptr};
  TMonitorProc Monitor;
  TVentanaProcesoLento* Ventana = nullptr;
  // The window the task's end is told to; set and cleared under the mutex,
  // so that the task's thread never reaches a window being deleted.
  std::mutex Aviso_Mutex;
  TVentanaProcesoLento* Avisada = nullptr;

  void Pon_Avisada(TVentanaProcesoLento* v) {
    std::lock_guard<std::mutex> lock(Aviso_Mutex);
    Avisada = v;
  }
  void Avisa_Fin() {
    std::lock_guard<std::mutex> lock(Aviso_Mutex);
    if (Avisada) Avisada->Aviso_Fin();
  }

  TDatosProcLentos() = default;
  TDatosProcLentos(const TDatosProcLentos&) = delete;
  TDatosProcLentos& operator=(const TDatosProcLentos&) = delete;
  // Deleting the task waits for its end, and it is done in the body because the monitor the task
  // still uses is destroyed right after.
  ~TDatosProcLentos() {
    Pon_Avisada(nullptr);
    delete Ventana;
    delete Tarea.exchange(nullptr);
  }
};

// The slot of modeless runs. Never destroyed: a run may still be under way at exit.
TDatosProcLentos& Compartida() {
  static TDatosProcLentos* s = new TDatosProcLentos;
  return *s;
}

// Modal runs under way (a counter: a modal run may start inside another's wait).
std::atomic<int> g_ocupado{0};

std::atomic<proceso_lento::TFabricaVentana> g_fabrica{nullptr};

TVentanaProcesoLento* Nueva_Ventana() {
  const proceso_lento::TFabricaVentana f = g_fabrica.load();
  TVentanaProcesoLento* v = f ? f() : nullptr;
  return v ? v : new TEsperaProcesoLento;
}

// The windows shown, the last one on top. The platform has one waiting window:
// the top window holds it, and when it goes the one below takes it back.
std::mutex g_ventanas_mutex;
std::vector<TEsperaProcesoLento*> g_mostradas;
// Ticks carry an id instead of a pointer, so one that arrives after its window is gone finds no
// entry here.
std::map<int, TEsperaProcesoLento*> g_por_id;
int g_siguiente_id = 1;

// Ticks of modeless windows arrive on the main thread as posted messages.
struct TReceptor : plat::Receiver {
  plat::Handle handle = 0;
  void Receive(plat::Message& m) override;
};

TReceptor& Receptor() {
  static TReceptor* r = [] {
    auto* nuevo = new TReceptor;
    nuevo->handle = plat::Register_Receiver(nuevo);
    return nuevo;
  }();
  return *r;
}

// 3725 seconds give "~ 1:02:05"; hours are not wrapped into days.
std::string Texto_Duracion(int64_t segundos) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "~ %lld:%02lld:%02lld", static_cast<long long>(segundos / 3600),
                static_cast<long long>(segundos / 60 % 60), static_cast<long long>(segundos % 60));
  return buf;
}

}  // namespace

// Posts a tick for one window every 100 ms; a tick still waiting is not doubled.
class TTemporizador {
 public:
  explicit TTemporizador(int id) : id_(id), handle_(Receptor().handle) {
    hilo_ = std::thread([this] { Bucle(); });
  }
  ~TTemporizador() {
    {
      std::lock_guard<std::mutex> lock(m_);
      // Set under the mutex so that Bucle cannot miss it between its test and its wait; after the
      // join no more ticks are posted.
      parar_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }

 private:
  void Bucle() {
    std::unique_lock<std::mutex> lock(m_);
    while (!cv_.wait_for(lock, kTic, [this] { return parar_; })) {
      if (!plat::Message_Pending(handle_, proceso_lento::kMensajeTic))
        plat::Post_Message(handle_, proceso_lento::kMensajeTic, static_cast<uint64_t>(id_));
    }
  }

  int id_;
  plat::Handle handle_;
  std::mutex m_;
  std::condition_variable cv_;
  bool parar_ = false;
  std::thread hilo_;
};

// ---------------------------------------------------------------------------------------
// Worker

namespace {
// The task running on this thread, for its hand-overs to the main thread.
thread_local TTareaProcesosLentos* g_tarea_actual = nullptr;
}  // namespace

TTareaProcesosLentos::TTareaProcesosLentos() : TThreadQOR("TTareaProcesosLentos") {}

// The wait belongs here and not in the base class: Run still uses this class's members after it
// sets Hecho, and they are destroyed before the base destructor runs.
TTareaProcesosLentos::~TTareaProcesosLentos() { Espera_Fin(); }

void TTareaProcesosLentos::Run() {
  bool r = false;
  const char* const prefijo = "Exception TTareaProcesosLentos::Execute ";
  g_tarea_actual = this;
  try {
    if (Tarea) r = Tarea(Dato, Error, Monitor);
  } catch (const DString& e) {
    Error.Asigna_Texto(prefijo).Anade(e);
    r = false;
  } catch (const char* e) {
    Error.Asigna_Texto(prefijo).Anade_Texto(e ? e : "");
    r = false;
  } catch (const std::exception& e) {
    Error.Asigna_Texto(prefijo).Anade_Texto(e.what());
    r = false;
  } catch (...) {
    Error.Asigna_Texto("Undefined error in TTareaProcesosLentos::Execute");
    r = false;
  }
  {
    // Changed under the mutex so that a waiter cannot test Hecho, miss the notification and sleep
    // on. Error and Resultado are complete before Hecho turns true, which is what lets the runner
    // read them.
    std::lock_guard<std::mutex> lock(mutex_);
    Resultado = r;
    Hecho.store(true);
  }
  g_tarea_actual = nullptr;
  if (Monitor) Monitor->Terminado.store(true);
  fin_.notify_all();
  if (Al_Terminar) Al_Terminar();
}

bool TTareaProcesosLentos::Espera_Hecho(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return fin_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Hecho.load(); });
}

void TTareaProcesosLentos::Sirve_Llamadas() {
  std::lock_guard<std::mutex> lock(mutex_);
  sirviendo_ = true;
}

bool TTareaProcesosLentos::Espera_Hecho_Sirviendo(uint32_t ms) {
  // A fixed deadline keeps served calls from restarting the wait: with 300 ms, a call arriving at
  // 290 and taking 200 lets the caller go at about 490, with no further waiting.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    fin_.wait_until(lock, hasta, [this] { return Hecho.load() || !llamadas_.empty(); });
    // A call that came in is run even when the time is up: its task waits for it.
    if (llamadas_.empty()) break;
    // The entry lives on the task's stack; it stays valid after leaving the queue because the task
    // waits until hecha is set.
    TLlamada* l = llamadas_.front();
    llamadas_.pop_front();
    lock.unlock();
    (*l->funcion)();
    lock.lock();
    l->hecha = true;
    fin_.notify_all();
  }
  // Cleared under the same hold of the lock that found the queue empty, so no call can slip in and
  // wait for a runner that has left.
  sirviendo_ = false;
  return Hecho.load();
}

bool TTareaProcesosLentos::Llama_En_Espera(const std::function<void()>& llamada) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!sirviendo_) return false;
  TLlamada l{&llamada};
  llamadas_.push_back(&l);
  fin_.notify_all();
  fin_.wait(lock, [&l] { return l.hecha; });
  return true;
}

// ---------------------------------------------------------------------------------------
// Waiting window

void TReceptor::Receive(plat::Message& m) {
  if (m.number != proceso_lento::kMensajeTic) return;
  TEsperaProcesoLento* v = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_ventanas_mutex);
    auto it = g_por_id.find(static_cast<int>(m.wparam));
    if (it != g_por_id.end()) v = it->second;
  }
  // Called with the mutex released, since Tic and Fin_Modeless take it again and std::mutex is not
  // recursive.
  if (v && !v->Tic()) v->Fin_Modeless();
}

TEsperaProcesoLento::TEsperaProcesoLento() {
  std::lock_guard<std::mutex> lock(g_ventanas_mutex);
  id_ = g_siguiente_id++;
  g_por_id[id_] = this;
}

TEsperaProcesoLento::~TEsperaProcesoLento() {
  // The timer thread is joined first, so it posts nothing more for this window. Oculta must run
  // before the lock below because it takes the same mutex.
  delete temporizador_;
  Oculta();
  std::lock_guard<std::mutex> lock(g_ventanas_mutex);
  g_por_id.erase(id_);
}

void TEsperaProcesoLento::Pon_Fin(TFuncFin func, void* dato) {
  func_fin_ = func;
  dato_fin_ = dato;
}

// A new window goes on top; the top one is reopened with the new Cancel setting; a covered one
// just keeps the setting, which Oculta applies when the display comes back to it.
void TEsperaProcesoLento::Muestra(bool con_cancelar) {
  con_cancelar_ = con_cancelar;
  {
    std::lock_guard<std::mutex> lock(g_ventanas_mutex);
    auto it = std::find(g_mostradas.begin(), g_mostradas.end(), this);
    if (it == g_mostradas.end()) g_mostradas.push_back(this);
    else if (it + 1 != g_mostradas.end()) return;  // another window holds the display
  }
  mostrada_ = true;
  // Tic computes percentages from -1 to 100, so -2 forces the next update through.
  ultimo_porcentaje_ = -2;
  ultimo_texto_.clear();
  plat::Wait_Open(titulo_, etiqueta_, con_cancelar_, modal_);
}

void TEsperaProcesoLento::Oculta() {
  if (!mostrada_) return;
  mostrada_ = false;
  TEsperaProcesoLento* debajo = nullptr;
  bool arriba = false;
  {
    std::lock_guard<std::mutex> lock(g_ventanas_mutex);
    auto it = std::find(g_mostradas.begin(), g_mostradas.end(), this);
    if (it == g_mostradas.end()) return;
    arriba = it + 1 == g_mostradas.end();
    g_mostradas.erase(it);
    if (arriba && !g_mostradas.empty()) debajo = g_mostradas.back();
  }
  if (!arriba) return;
  if (debajo) {
    // The window below takes the display back as it was.
    debajo->ultimo_porcentaje_ = -2;
    debajo->ultimo_texto_.clear();
    plat::Wait_Open(debajo->titulo_, debajo->etiqueta_, debajo->con_cancelar_, debajo->modal_);
  } else {
    plat::Wait_Hide();
  }
}

void TEsperaProcesoLento::Cancela() {
  ultimo_avance_ = Reloj::now();
  if (monitor_) monitor_->Cancela();
}

// Checks come in a set order: the finished flag, the Cancel button, progress, the time limit, then
// the display. A modeless window that gave up is hidden yet keeps returning true, so later ticks
// can still see the task end.
bool TEsperaProcesoLento::Tic() {
  if (cerrada_ || !monitor_) return false;
  if (monitor_->Terminado.load()) {
    cerrada_ = true;
    return false;
  }
  const auto ahora = Reloj::now();
  bool arriba = false;
  {
    std::lock_guard<std::mutex> lock(g_ventanas_mutex);
    arriba = mostrada_ && !g_mostradas.empty() && g_mostradas.back() == this;
  }
  if (arriba && plat::Wait_Cancelled() && !monitor_->Cancelado()) Cancela();

  const int32_t pos = monitor_->Posicion.load();
  if (pos != ultima_posicion_) {
    ultima_posicion_ = pos;
    ultimo_avance_ = ahora;
  }
  const auto limite = std::chrono::milliseconds(g_limite_sin_respuesta_ms.load());
  // Any change of position restarts the clock. With the limit at 20 s, a cancel at second 5 and a
  // last movement at second 12, the window gives up after second 32.
  if (!no_responde_ && monitor_->Cancelado() && ahora - ultimo_avance_ > limite) {
    no_responde_ = true;
    if (modal_) {
      cerrada_ = true;
      return false;
    }
    Oculta();  // a modeless run frees its slot only once the task has ended
  }
  if (!mostrada_) return true;

  std::string texto = etiqueta_;
  const std::string del_monitor = monitor_->Texto().A_AnsiString();
  if (!del_monitor.empty()) texto += "\n" + del_monitor;
  int porcentaje = -1;
  if (pos >= 0) {
    // The first reported position opens the window again, this time with Cancel; until then there
    // is no button.
    if (!con_cancelar_) Muestra(true);
    double p = monitor_->Porcentaje();
    porcentaje = p < 0 ? 0 : p > 100 ? 100 : static_cast<int>(p);
    const auto corriendo = ahora - inicio_;
    if (corriendo > kAntesDeEstimar && porcentaje > 0 &&
        (estimacion_.empty() || ahora - ultima_estimacion_ > kEntreEstimaciones)) {
      const double s = std::chrono::duration<double>(corriendo).count();
      // Assumes a steady pace: 90 s at 30 % leave 90 * 70 / 30 = 210 s, shown as "~ 0:03:30". The
      // test of porcentaje above means p is at least 1 here, so the division cannot be by zero.
      estimacion_ = Texto_Duracion(static_cast<int64_t>(s * (100.0 - p) / p + 0.5));
      ultima_estimacion_ = ahora;
    }
    if (!estimacion_.empty()) texto += "\n" + estimacion_;
  }
  if (arriba && (porcentaje != ultimo_porcentaje_ || texto != ultimo_texto_)) {
    ultimo_porcentaje_ = porcentaje;
    ultimo_texto_ = texto;
    plat::Wait_Update(porcentaje, texto);
  }
  return true;
}

// Resets the state of an earlier run, then shows the window. The modal path ticks itself between
// rounds of event processing; the modeless path hands that to a timer and leaves no_responde
// untouched.
void TEsperaProcesoLento::Espera(TMonitorProc* monitor, const char* etiqueta, const char* titulo,
                                 bool& no_responde, bool modal) {
  monitor_ = monitor;
  etiqueta_ = etiqueta ? etiqueta : "";
  titulo_ = titulo ? titulo : "";
  modal_ = modal;
  cerrada_ = false;
  no_responde_ = false;
  fin_llamado_ = false;
  estimacion_.clear();
  ultima_posicion_ = monitor_ ? monitor_->Posicion.load() : -1;
  inicio_ = ultimo_avance_ = Reloj::now();
  Muestra(false);
  Receptor();
  if (!modal) {
    temporizador_ = new TTemporizador(id_);
    return;
  }
  while (Tic()) plat::Process_Events(kTic);
  Oculta();
  no_responde = no_responde_;
}

// Runs on the task's thread, so it only posts the id; the window's state is examined later, on the
// main thread.
void TEsperaProcesoLento::Aviso_Fin() {
  plat::Post_Message(Receptor().handle, proceso_lento::kMensajeTic, static_cast<uint64_t>(id_));
}

void TEsperaProcesoLento::Fin_Modeless() {
  if (modal_ || fin_llamado_) return;
  // Set before the hook, which may delete this object; ticks already queued must not call it
  // twice.
  fin_llamado_ = true;
  Oculta();
  // The hook may delete this window.
  if (func_fin_) func_fin_(dato_fin_);
}

// ---------------------------------------------------------------------------------------
// Runner

namespace {

// Finish hook of modeless runs, called from inside the window's own tick. The task goes first,
// which waits out its last call to Avisa_Fin while the window still exists; only then is the
// window deleted. Emptying Tarea is what lets the next run in.
void Fin_Compartida(void* dato) {
  auto* slot = static_cast<TDatosProcLentos*>(dato);
  slot->Monitor.Terminado.store(false);
  slot->Monitor.Flag_Cancelado.store(false);
  delete slot->Tarea.exchange(nullptr);
  slot->Pon_Avisada(nullptr);
  delete slot->Ventana;
  slot->Ventana = nullptr;
}

TTareaProcesosLentos* Arranca_Tarea(TDatosProcLentos& slot, TFuncProcesoLento tarea, void* dato,
                                    std::function<void()> al_terminar, bool sirve) {
  auto* t = new TTareaProcesosLentos;
  t->Tarea = tarea;
  t->Dato = dato;
  t->Monitor = &slot.Monitor;
  t->Al_Terminar = std::move(al_terminar);
  // The task may hand a call over before the runner starts to wait.
  if (sirve) t->Sirve_Llamadas();
  slot.Tarea.store(t);
  t->Arranca();
  return t;
}

struct TOcupado {
  TOcupado() { g_ocupado.fetch_add(1); }
  ~TOcupado() { g_ocupado.fetch_sub(1); }
};

}  // namespace

bool Ejecuta_Proceso_Lento(TFuncProcesoLento tarea, void* dato, DString& error,
                           const char* etiqueta, const char* titulo, bool en_segundo_plano,
                           bool espera) {
  if (en_segundo_plano && !plat::Is_Main_Thread()) en_segundo_plano = false;

  // In a direct run the task writes to the caller's error and its exceptions pass through; on the
  // worker the text goes into the task object first, and an exception becomes a failure with a
  // message.
  if (!en_segundo_plano) {
    TMonitorProc monitor;
    return tarea ? tarea(dato, error, &monitor) : false;
  }

  if (espera) {
    TOcupado ocupado;
    auto slot = std::make_unique<TDatosProcLentos>();
    TDatosProcLentos* s = slot.get();
    // With no wait at all the window shows at once, whatever the machine's
    // load: the task's hand-overs then come through the window's event loop.
    const int64_t espera_ms = g_espera_sin_ventana_ms.load();
    TTareaProcesosLentos* t = Arranca_Tarea(*slot, tarea, dato, [s] { s->Avisa_Fin(); }, espera_ms > 0);
    if (espera_ms > 0) {
      TRelojTierra reloj(true);
      t->Espera_Hecho_Sirviendo(uint32_t(espera_ms));
    }
    bool no_responde = false;
    if (!t->Hecho.load()) {
      slot->Ventana = Nueva_Ventana();
      slot->Pon_Avisada(slot->Ventana);
      // An end before the window was told would wait for its first tick.
      if (!t->Hecho.load()) slot->Ventana->Espera(&slot->Monitor, etiqueta, titulo, no_responde, true);
      // Blocks until a notice in progress on the task's thread is over, so the window can be
      // deleted next.
      slot->Pon_Avisada(nullptr);
      delete slot->Ventana;
      slot->Ventana = nullptr;
    }
    if (no_responde) {
      // The task still works on the caller's data and on the slot's monitor:
      // both must outlive it, so wait for its end with the interface alive.
      slot->Monitor.Cancela();
      TRelojTierra reloj(true);
      while (!t->Hecho.load()) plat::Process_Events(kTic);
      error.Asigna_Texto(kNoResponde);
      return false;
    }
    // Both are copied out first, since deleting the task destroys them.
    const bool resultado = t->Resultado;
    error.Asigna(t->Error);
    delete slot->Tarea.exchange(nullptr);
    // A task that fails after a cancel with no text of its own gets the standard message; one that
    // succeeds despite the cancel keeps its success.
    if (!resultado && error.Es_Vacia() && slot->Monitor.Cancelado()) error = Texto_Cancelado();
    return resultado;
  }

  TDatosProcLentos& slot = Compartida();
  if (slot.Tarea.load()) {
    error.Asigna_Texto(kOtroEnMarcha);
    return false;
  }
  slot.Monitor.Reinicia();
  // The task may end before the window exists, and then no notice is sent; the monitor's flag
  // stays set for the window to find.
  Arranca_Tarea(slot, tarea, dato, [&slot] { slot.Avisa_Fin(); }, false);
  slot.Ventana = Nueva_Ventana();
  slot.Ventana->Pon_Fin(Fin_Compartida, &slot);
  slot.Pon_Avisada(slot.Ventana);
  bool no_responde = false;
  slot.Ventana->Espera(&slot.Monitor, etiqueta, titulo, no_responde, false);
  return true;
}

bool Hay_Proceso_Lento() { return g_ocupado.load() > 0 || Compartida().Tarea.load() != nullptr; }

namespace proceso_lento {
std::chrono::milliseconds Pon_Limite_Sin_Respuesta(std::chrono::milliseconds limite) {
  return std::chrono::milliseconds(g_limite_sin_respuesta_ms.exchange(limite.count()));
}
std::chrono::milliseconds Pon_Espera_Sin_Ventana(std::chrono::milliseconds espera) {
  return std::chrono::milliseconds(g_espera_sin_ventana_ms.exchange(espera.count()));
}
TFabricaVentana Pon_Fabrica_Ventana(TFabricaVentana fabrica) { return g_fabrica.exchange(fabrica); }
bool Llama_En_Espera(const std::function<void()>& llamada) {
  // Null on threads that are not inside Run, so those get false.
  TTareaProcesosLentos* t = g_tarea_actual;
  return t != nullptr && t->Llama_En_Espera(llamada);
}
}  // namespace proceso_lento
