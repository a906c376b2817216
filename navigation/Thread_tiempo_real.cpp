/*
 * Keeps a device or service connected on a background thread, polls it until a stop or a failure,
 * and passes the records to the fleet, the displays and the viewer. Run connects first and then
 * alternates Lee_Datos, which retries until a read succeeds or is given up, with Entrega_Datos,
 * which publishes the result. In sending mode Run_Envios takes over and writes the batches left by
 * Encola_Datos. The mode, the stop flag and Fin have to be set before the thread starts. Every way
 * out of Run raises Fin, since Parate waits for it.
 */
#include "Thread_tiempo_real.h"

#include <chrono>
#include <exception>
#include <thread>

#include "Config_gps.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Pitidos.h"
#include "Plat_audio.h"
#include "Registra.h"
#include "Rscombase.h"
#include "Thread_comm.h"

namespace {

// Guards the three hooks below, which may be replaced while a running thread is about to use them.
std::mutex g_ganchos;
std::function<void(int)> g_voz;
std::function<void()> g_pitido;
std::function<void(int, const std::atomic<bool>&)> g_pausa;

// Copies the hook under the lock and calls it after releasing it, so a slow hook blocks nobody and
// one that installs another hook does not deadlock on this non-recursive mutex.
void Voz(int codigo) {
  std::function<void(int)> f;
  {
    std::lock_guard l(g_ganchos);
    f = g_voz;
  }
  if (f)
    f(codigo);
  else
    Thread_Pitidos().Sonido_Evento(codigo);
}

void Pitido() {
  std::function<void()> f;
  {
    std::lock_guard l(g_ganchos);
    f = g_pitido;
  }
  if (f)
    f();
  else
    plat::Audio().Default_Beep();
}

// Steady clock, so a change of the system time cannot distort the measured waits. The values are
// only good for differences.
int64_t Ahora_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void tiempo_real::Pon_Voz(std::function<void(int)> voz) {
  std::lock_guard l(g_ganchos);
  g_voz = std::move(voz);
}
void tiempo_real::Pon_Pitido(std::function<void()> pitido) {
  std::lock_guard l(g_ganchos);
  g_pitido = std::move(pitido);
}
void tiempo_real::Pon_Pausa(std::function<void(int, const std::atomic<bool>&)> pausa) {
  std::lock_guard l(g_ganchos);
  g_pausa = std::move(pausa);
}

// ---------------------------------------------------------------------------

TThreadTiempoReal::TThreadTiempoReal(int puerto, TControlFlota* flota, std::unique_ptr<TProtocolo> protocolo)
    : TThreadQOR("TThreadTiempoReal"), Puerto_Slot(puerto), Flota(flota), Protocolo(std::move(protocolo)) {
  // A protocol passed in wins; otherwise the slot's entry is cloned, so this thread works on an
  // object it owns. The fallback to TProtocolo_Externo keeps Protocolo non-null, which the rest of
  // the class relies on without checking.
  if (!Protocolo) {
    TProtocolo* entrada = Lista_Protocolos().Protocolo_Puerto(puerto);
    if (entrada) Protocolo.reset(entrada->Clona());
  }
  if (!Protocolo) Protocolo = std::make_unique<TProtocolo_Externo>();
  Marca_Inicio();
}

TThreadTiempoReal::~TThreadTiempoReal() {
  // The thread uses the members, so it must have ended before they are destroyed. Closing the port
  // may throw, and an exception must not leave a destructor.
  Parate();
  try {
    Puerto.Cierra();
  } catch (...) {
  }
}

bool TThreadTiempoReal::Inicia(TEventoGPS* evento) {
  Traza("MovingMap thread: start ordered");
  // All of this is set before the thread starts. Clearing Fin afterwards could erase the mark of a
  // thread that ended at once, and Parate would then wait forever.
  Monitor.Flag_Cancelado = false;
  Fin = false;
  Evento = evento;
  return TThreadQOR::Arranca();
}

void TThreadTiempoReal::Parate() {
  // A thread that never ran would never raise its ended flag.
  if (!Arrancado()) return;
  Traza("MovingMap thread: stop ordered");
  Monitor.Flag_Cancelado = true;
  Evento_Envios.Activa();  // a sender waiting for a batch wakes up to end
  // Flag and wake-up are repeated every 100 ms, so a sender that begins to wait after the first
  // signal is still released.
  while (!Fin.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Monitor.Flag_Cancelado = true;
    Evento_Envios.Activa();
  }
  Espera_Fin();
}

bool TThreadTiempoReal::Inicia_Envios() {
  Modo_Envios = true;
  Monitor.Flag_Cancelado = false;
  Fin = false;
  Evento = nullptr;
  {
    std::lock_guard l(Cerrojo_Envios);
    Ocupado = Pendiente = false;
  }
  return TThreadQOR::Arranca();
}

bool TThreadTiempoReal::Encola_Datos(const TVecDatosGPSActual& lista, DString& texto, bool opcion) {
  {
    std::lock_guard l(Cerrojo_Envios);
    // A stored failure is reported first and once: the call that receives it clears it, and its
    // own batch is not queued. This also delivers the reason for a failed connection before the
    // plain "ended" text below.
    if (!Texto_Estado_Envios.Es_Vacia()) {
      texto = Texto_Estado_Envios;
      Texto_Estado_Envios.Vacia();
      return false;
    }
    if (!Fin.load()) {
      // Only a batch being written causes a refusal. One that is queued but not yet taken is
      // replaced: with batches A and B queued before the sender wakes, only B is sent.
      if (Ocupado) return false;
      Pendiente = true;
      Opcion_Envio = opcion;
      Cola_Envios.clear();
      // Indices start at Primer_Indice and may have gaps. With first index 3 and 4 elements, slots
      // 3 to 6 are looked at and the empty ones skipped.
      for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i)
        if (lista.Existe(i)) Cola_Envios.push_back(lista.Elem_Const(i));
      Evento_Envios.Activa();
      return true;
    }
  }
  texto = "Thread envios acabada!";
  Pitido();
  return false;
}

void TThreadTiempoReal::Fin_Envios(const DString& motivo) {
  std::lock_guard l(Cerrojo_Envios);
  Texto_Estado_Envios = motivo;
}

void TThreadTiempoReal::Run_Envios() {
  try {
    DString version, id1, id2, id3;
    TErrorPr error;
    int celda = 0;
    bool resultado = false;
    try {
      resultado = TListaProtocolos::Conecta(*Protocolo, nullptr, version, &Monitor.Flag_Cancelado, &celda, -1, 0,
                                            Puerto, false, id1, id2, id3, error);
    } catch (const TErrorPr& e) {
      error = e;
    }
    // Without a connection the loop below never runs; the stored reason waits for the next
    // Encola_Datos.
    if (!resultado) Fin_Envios(error.Mensaje);
    std::vector<TDatosGPSActual> lote;
    bool opcion = false;
    while (!Parar() && resultado) {
      Evento_Envios.Espera(TEventQOR::INFINITO);
      {
        std::lock_guard l(Cerrojo_Envios);
        // A wake-up may come from a stop or without a new batch. Going back to the loop condition
        // covers both.
        if (Parar() || !Pendiente) continue;
        Ocupado = true;
        Pendiente = false;
        // The swap takes the batch without copying records and keeps the lock short. The old batch
        // lands in Cola_Envios, which Encola_Datos clears before filling it.
        lote.swap(Cola_Envios);
        opcion = Opcion_Envio;
      }
      // A failed record does not stop the batch; the last one decides.
      for (const TDatosGPSActual& d : lote) resultado = Protocolo->Envia_Punto(&Puerto, d, opcion);
      std::lock_guard l(Cerrojo_Envios);
      Ocupado = false;
      Texto_Estado_Envios = resultado ? DString() : DString("Error prot.Envia_Punto");
    }
  } catch (const TErrorPr& e) {
    Fin_Envios(e.Mensaje);
  } catch (...) {
    Fin_Envios(DString("Udef error in TThreadTiempoReal::Run_Envios()"));
  }
  {
    // An exception from Envia_Punto skips the reset in the loop, so the busy mark is cleared here
    // for every way out.
    std::lock_guard l(Cerrojo_Envios);
    Ocupado = false;
  }
  try {
    Puerto.Cierra();
  } catch (...) {
  }
  Fin = true;
}

void TThreadTiempoReal::Marca_Inicio() { Inicio_Consulta_ms = Ahora_ms(); }

TDatosGPSActual TThreadTiempoReal::Actual() {
  std::lock_guard l(Cerrojo_Actual);
  TDatosGPSActual d = Registro_Actual;
  if (Celda_Enlace.load() == ENLACE_CONECTANDO && d.Estado_Enlace == ENLACE_CONECTANDO) d.Estado_Enlace = Celda_Enlace;
  return d;
}

// The lock is released before the fleet is told, so a fleet that reads the record back through
// Actual does not deadlock.
void TThreadTiempoReal::Pon_Actual(const TDatosGPSActual& d) {
  {
    std::lock_guard l(Cerrojo_Actual);
    Registro_Actual = d;
  }
  if (Flota) Flota->Nuevo_Dato(d);
}

// A stored read error takes precedence over progress. When the thread is idle only mostrar is set,
// to false, and the other outputs keep the caller's values.
void TThreadTiempoReal::Estado(bool& mostrar, int& maximo, int& posicion, DString& texto) {
  {
    std::lock_guard l(Cerrojo_Actual);
    if (!Ultimo_Error.Es_Vacia()) {
      mostrar = true;
      maximo = posicion = 0;
      texto = Ultimo_Error;
      return;
    }
  }
  const int estado = Estado_Hilo.load();
  mostrar = estado == 1;
  if (estado == 2) {
    texto = Idioma_MovingMap.Texto(95);
    // A short wait shows nothing: 5 s after the query began the result is false, after 25 s it is
    // true, the threshold being 20 s.
    mostrar = double(Ahora_ms() - Inicio_Consulta_ms.load()) / 1000.0 > kSegundos_Barra;
    maximo = posicion = 0;
  } else if (estado == 1) {
    maximo = Monitor.Total.load();
    posicion = Monitor.Posicion.load();
    texto = Idioma_MovingMap.Texto(96);
    texto.Anade_Entero(posicion);
    texto.Anade_Texto("/");
    texto.Anade_Entero(maximo);
  }
}

void TThreadTiempoReal::Avisa(int codigo) {
  if (Evento) Evento->Notifica_Sin_Repetir(MSG_TIEMPO_REAL, codigo, Puerto_Slot);
}

// A null text is sent as an empty one. Without a viewer, as in sending mode, nothing is sent.
void TThreadTiempoReal::Avisa_Error(const char* texto) {
  if (!Evento) return;
  auto m = std::make_shared<TMensajePosicion>();
  m->Codigo = 1;
  m->Puerto = Puerto_Slot;
  m->Texto = texto ? texto : "";
  Evento->Notifica_Objeto(MSG_TIEMPO_REAL, std::move(m));
}

void TThreadTiempoReal::Pausa(int ms) {
  std::function<void(int, const std::atomic<bool>&)> f;
  {
    std::lock_guard l(g_ganchos);
    f = g_pausa;
  }
  if (f) {
    // The hook gets the stop flag itself, so that it can cut the pause short as the loop below
    // does.
    f(ms, Monitor.Flag_Cancelado);
    return;
  }
  // In slices, so that a stop does not wait for the whole pause.
  for (int t = 0; t < ms && !Parar(); t += 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// ---------------------------------------------------------------------------

void TThreadTiempoReal::Run() {
  // The priority above normal needs privileges here: the thread keeps the normal one.
  if (Modo_Envios) {
    Run_Envios();
    return;
  }
  try {
    Traza("MovingMap thread starts");
    TVecDatosGPSActual lista;
    {
      TDatosGPSActual& d = lista.Ultimo();
      d.Estado_Enlace = ENLACE_CONECTANDO;
      d.Textos[TEXTO_DISPOSITIVO] = Protocolo->Codigo();
      Pon_Actual(d);
    }
    Avisa(4);

    DString version, id1, id2, id3;
    TErrorPr error;
    Estado_Hilo = 2;
    Marca_Inicio();
    Celda_Enlace = ENLACE_CONECTANDO;
    // The port holds a pointer to this cell only during the connection; it is taken back below
    // whether Conecta returns or throws TErrorPr.
    Puerto.Celda_Estado = &Celda_Enlace;
    bool conectado = false;
    try {
      conectado = TListaProtocolos::Conecta(*Protocolo, Evento, version, &Monitor.Flag_Cancelado, nullptr,
                                            COM_ESPERA_POSICION, Puerto_Slot, Puerto, true, id1, id2, id3, error);
    } catch (const TErrorPr& e) {
      error = e;
    }
    Puerto.Celda_Estado = nullptr;
    Estado_Hilo = 0;
    if (!conectado) {
      // A connection cut short by a stop is no failure, so the viewer gets no error notice for it.
      if (!Parar()) Avisa_Error(error.Mensaje.Texto());
      try {
        Puerto.Cierra();
      } catch (...) {
      }
      Fin = true;
      return;
    }
    {
      TDatosGPSActual& d = lista.Ultimo();
      d.Textos[TEXTO_DISPOSITIVO] = Protocolo->Codigo_Detectado();
      d.Velocidad = d.Rumbo = -1.0;
      d.Rumbo_Proa = -1.0;
    }
    Traza("Thread Connected");

    while (!Parar()) {
      lista.Deja_Primero();
      Estado_Hilo = 2;
      Marca_Inicio();
      const bool leido = Lee_Datos(lista);
      Estado_Hilo = 0;
      if (!leido) {
        Fin = true;
        return;
      }
      Entrega_Datos(lista);
    }
  } catch (...) {
    DString t("Undefined error 2 in TThreadTiempoReal::Run");
    try {
      // Rethrows the current exception to sort it by type in one place; an unknown type keeps the
      // default text.
      throw;
    } catch (const TErrorPr& e) {
      t = e.Mensaje;
    } catch (const TXErrorRScom& e) {
      e.Texto(t);
    } catch (...) {
    }
    Avisa_Error(t.Texto());
    try {
      Puerto.Cierra();
    } catch (...) {
    }
    Fin = true;
    return;
  }
  try {
    Traza("MovingMap thread: main loop ended");
    // The protocol disconnects while the port is still open. A failure in either step is swallowed
    // so that Fin is still raised.
    Protocolo->Desconecta();
    Puerto.Cierra();
  } catch (...) {
  }
  Traza("EndThread3");
  Fin = true;
}

// Returns true once a read succeeds, and false on a stop, a final error or too many failures.
// Before a false return without a stop, the error notice has been sent, so Run adds none.
bool TThreadTiempoReal::Lee_Datos(TVecDatosGPSActual& lista) {
  {
    std::lock_guard l(Cerrojo_Actual);
    Ultimo_Error.Vacia();
  }
  int intento = 0, limite = kIntentos_Puerto;
  DString texto;
  for (;;) {
    bool ok = false;
    Marca_Inicio();
    TErrorPr error;
    bool lanzado = false;
    try {
      ok = Protocolo->Pregunta_Datos_Actual(lista, &Puerto, &Monitor, false, error, nullptr);
    } catch (const TErrorPr& e) {
      error = e;
      lanzado = true;
    } catch (const TXErrorRScom& e) {
      DString d;
      e.Texto(d);
      Avisa_Error(d.Texto());
      return false;
    } catch (const std::exception& e) {
      DString t("Exception in TThreadTiempoReal::Run ");
      t.Anade_Texto(e.what());
      Avisa_Error(t.Texto());
      if (Parar()) return false;  // a protocol that keeps throwing must not hold a stop
      continue;                   // not counted
    } catch (...) {
      Avisa_Error("Undefined error 1 in TThreadTiempoReal::Run tr=5");
      return false;
    }
    if (ok) {
      lista.Ultimo().Estado_Enlace = ENLACE_DATOS;
    } else {
      texto = error.Mensaje;
      {
        // Stored for Estado, which shows it until the next call of Lee_Datos clears it.
        std::lock_guard l(Cerrojo_Actual);
        Ultimo_Error = texto;
      }
      lista.Ultimo().Estado_Enlace = ENLACE_SIN_POSICION;
      Pon_Actual(lista.Ultimo());
      if (!error.Reintentable && !Parar()) {
        Avisa_Error(texto.Texto());
        return false;
      }
      // The first two failures stay silent; the beep and the notice begin with the third, when
      // intento is 2.
      if (intento > 1) {
        Pitido();
        Avisa(4);
      }
      // For a protocol that is not continuous the limit rises from 20 to 200 attempts, with a
      // pause after each. At 2000 ms that makes about 400 s of pauses before giving up.
      if (!Protocolo->Tiempo_Real_Continuo()) {
        limite = kIntentos_Servicio;
        Pausa(lanzado ? kPausa_Excepcion_ms : kPausa_Servicio_ms);
      }
      ++intento;
    }
    if (ok || intento >= limite || Parar()) {
      if (!ok && !Parar()) Avisa_Error(texto.Texto());
      return ok;
    }
  }
}

void TThreadTiempoReal::Entrega_Datos(TVecDatosGPSActual& lista) {
  TVecDatosGPSActual::Marca_Ultimos(lista);
  Estado_Hilo = 1;
  Monitor.Total = lista.Num_Elems();
  Monitor.Posicion = 0;
  bool refresca = false;
  for (int i = 0; i < lista.Num_Elems(); ++i) {
    if (!lista.Existe(i)) continue;
    const TDatosGPSActual& d = lista.Elem(i);
    // Only records with a fix reach the fleet, and the viewer is told to refresh if the fleet
    // accepted at least one.
    if (d.Fix && Flota && Flota->Anyade_Dato_Movil(Puerto_Slot, d)) refresca = true;
    if (Parar()) {
      Estado_Hilo = 0;
      return;
    }
    Monitor.Posicion = Monitor.Posicion.load() + 1;
  }
  Estado_Hilo = 0;
  bool fix_antes, enlace_antes;
  {
    // The previous state must be read before Pon_Actual overwrites it, because the voice messages
    // depend on the change. A failed poll has stored a state without data, so the next good one
    // counts as a new connection.
    std::lock_guard l(Cerrojo_Actual);
    fix_antes = Registro_Actual.Fix;
    enlace_antes = Registro_Actual.Estado_Enlace == ENLACE_DATOS;
  }
  const TDatosGPSActual& u = lista.Ultimo();
  Pon_Actual(u);
  const bool enlace = u.Estado_Enlace == ENLACE_DATOS;
  if (refresca || !u.Fix || !enlace) Avisa(4);
  if (!u.Id_Movil.Es_Vacia()) return;
  if (!config || !config->Voice_Message_GPS_Connect.Valor()) return;
  // At most one message per delivery, the link before the fix. If both arrive together only 2 is
  // played, and 1 does not follow, since the next delivery already finds the fix set.
  if (!enlace_antes && enlace)
    Voz(2);
  else if (!fix_antes && u.Fix)
    Voz(1);
  else if (enlace_antes && !enlace)
    Voz(3);
  else if (fix_antes && !u.Fix)
    Voz(4);
}

// ---------------------------------------------------------------------------

void Instala_Enlace_Tiempo_Real() {
  // No protocol is passed, so the constructor clones the slot's own. The thread is returned
  // without being started.
  flota::Pon_Creador_Enlace([](int puerto, TControlFlota& flota) -> std::unique_ptr<TEnlaceTiempoReal> {
    return std::make_unique<TThreadTiempoReal>(puerto, &flota);
  });
}

void Instala_Envios_Posiciones() {
  Protocolos().Pon_Creador_Envios([]() -> std::unique_ptr<TEnviadorPosiciones> {
    // Slot 0 without a fleet, so nothing is published. The sender is started here and can take
    // batches while it is still connecting.
    auto hilo = std::make_unique<TThreadTiempoReal>(0, nullptr);
    hilo->Inicia_Envios();
    return hilo;
  });
}
