#include "Thread_modelo_3d.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "Avisos.h"
#include "Capas_3d.h"
#include "Thread_repintado_lupa.h"
#include "Ventanas.h"
#include "Visor_senderix.h"

namespace {

// The class library's lower priority: a nicer thread, never a privileged one.
void Baja_Prioridad() {
  const pid_t tid = pid_t(syscall(SYS_gettid));
  errno = 0;
  const int actual = getpriority(PRIO_PROCESS, id_t(tid));
  if (errno == 0 && actual < 19) setpriority(PRIO_PROCESS, id_t(tid), actual + 1);
}

}  // namespace

TThreadModelo3D::TThreadModelo3D() : TThreadQOR("Modelo3D") { Arranca(); }

TThreadModelo3D::~TThreadModelo3D() {
  if (!terminado.load()) Acabate();
  Terminate();
  evento.Activa();
  Espera_Fin();
}

// Under orden_, on the worker.
void TThreadModelo3D::Registra(TVisor_Senderix* v) {
  TRendersDocumento* r = v ? &v->Renders_Documento : nullptr;
  if (r == registro_) return;
  // The new viewer's registration comes first: no moment is left uncovered.
  if (r) r->Entra(&monitor);
  if (registro_) registro_->Sale(&monitor);
  registro_ = r;
  registrado_ = r != nullptr;
}

void TThreadModelo3D::Quita_Registro() {
  if (registro_) registro_->Sale(&monitor);
  registro_ = nullptr;
  registrado_ = false;
}

// After the order's fields are stored: an idle worker is woken and waited for
// until it has registered, so that a close right after the order finds it.
void TThreadModelo3D::Da_Orden(TVisor_Senderix* v) {
  bool cubierta;
  {
    std::lock_guard<std::mutex> l(orden_);
    orden_nueva = true;
    // A registered worker checks for a new order before it lets go.
    cubierta = !v || registrado_.load();
  }
  evento.Activa();
  if (cubierta || !Arrancado()) return;
  const auto inicio = std::chrono::steady_clock::now();
  while (!registrado_.load() && !terminado.load() && !terminar.load() &&
         std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(Espera_Acabar_ms))
    std::this_thread::yield();
}

void TThreadModelo3D::Empieza(TQuadsCapa* capa_, const vector2D& centro_, TVisor_Senderix* visor_,
                              IDC_3D_Coords* contexto_) {
  if (orden_nueva.load()) Envia_Aviso(5005, "Error TThreadModelo3D::Empieza with 'orden_nueva'=true", 1);
  {
    std::lock_guard<std::mutex> l(orden_);
    capa = capa_;
    centro = centro_;
    visor = visor_;
    contexto = contexto_;
    modo_texturas = false;
  }
  Da_Orden(visor_);
}

void TThreadModelo3D::Empieza_Texts(TQuadsCapa* primera, TVisor_Senderix* visor_, IDC_3D_Coords* contexto_) {
  if (orden_nueva.load()) Envia_Aviso(5006, "Error TThreadModelo3D::Empieza_Texts with 'orden_nueva'=true", 1);
  {
    std::lock_guard<std::mutex> l(orden_);
    capas_texturas = primera;
    if (!capa) capa = primera;
    visor = visor_;
    contexto = contexto_;
    modo_texturas = true;
  }
  Da_Orden(visor_);
}

void TThreadModelo3D::Run() {
  try {
    Baja_Prioridad();
    while (!terminar.load()) {
      evento.Espera(TEventQOR::INFINITO);
      trabajando = true;
      TQuadsCapa* c;
      TQuadsCapa* ct;
      vector2D cen;
      TVisor_Senderix* v;
      IDC_3D_Coords* dc;
      bool texturas;
      bool hay_orden;
      {
        std::lock_guard<std::mutex> l(orden_);
        // Only a real order: a wake-up to stop may come after the viewer
        // went, and an order is carried out once.
        hay_orden = orden_nueva.load();
        if (hay_orden) Registra(visor);
        orden_nueva = false;
        c = capa;
        ct = capas_texturas;
        cen = centro;
        v = visor;
        dc = contexto;
        texturas = modo_texturas.load();
      }
      if (!hay_orden) {
        trabajando = false;
        continue;
      }
      // A close while the order waited (or while the one before ran) has
      // cancelled it: it is dropped, and the layers ask again when drawn.
      const bool cancelada = monitor.Cancelado() && !terminar.load();
      if (!terminar.load() && !texturas && c && v && dc && !cancelada) {
        try {
          monitor.Reinicia();
          if (terminar.load()) monitor.Cancela();  // a stop that came while the order was taken
          TQuadsCapa::Orden_Regeneracion_Thread(*c, cen, *v, *dc, monitor, nullptr, true);
        } catch (...) {
          Envia_Aviso(5002, "Error in TThreadModelo3D::Execute, catch #1", 1);
        }
      }
      if (!terminar.load() && texturas && ct && v && dc && !cancelada) {
        try {
          monitor.Reinicia();
          if (terminar.load()) monitor.Cancela();
          ct->Crea_Texturas_Capas(*v, *dc, false, false, &monitor);
          if (ct->Evento_Repinta) ct->Evento_Repinta(4);
        } catch (...) {
          Envia_Aviso(5003, "Error in TThreadModelo3D::Execute, catch #2", 1);
        }
        modo_texturas = false;
      } else if (texturas) {
        modo_texturas = false;
      }
      {
        // An order given meanwhile keeps the registration, and a close that
        // cancelled this one cancels it too.
        std::lock_guard<std::mutex> l(orden_);
        if (!orden_nueva.load()) {
          monitor.Reinicia();
          trabajando = false;
          Quita_Registro();
        }
      }
      trabajando = false;
    }
  } catch (...) {
    Envia_Aviso(5004, "Error in TThreadModelo3D::Execute, catch #3", 1);
  }
  {
    std::lock_guard<std::mutex> l(orden_);
    Quita_Registro();
    terminado = true;
  }
}

void TThreadModelo3D::Acabate() {
  terminar = true;
  monitor.Cancela();
  evento.Activa();
  if (!Arrancado()) return;
  TRelojTierra reloj;
  const auto inicio = std::chrono::steady_clock::now();
  while (!terminado.load() && std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(Espera_Acabar_ms)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    evento.Activa();
  }
  if (!terminado.load()) Envia_Aviso(5001, "Error in TThreadModelo3D::Acabate()", 1);
}
