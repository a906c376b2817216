#include "Thread_modelo_3d.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "Avisos.h"
#include "Capas_3d.h"
#include "Ventanas.h"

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

void TThreadModelo3D::Empieza(TQuadsCapa* capa_, const vector2D& centro_, TVisor_Senderix* visor_,
                              IDC_3D_Coords* contexto_) {
  if (orden_nueva.load()) Envia_Aviso(5005, "Error TThreadModelo3D::Empieza con 'orden_nueva'=true", 1);
  {
    std::lock_guard<std::mutex> l(orden_);
    capa = capa_;
    centro = centro_;
    visor = visor_;
    contexto = contexto_;
    modo_texturas = false;
  }
  orden_nueva = true;
  evento.Activa();
}

void TThreadModelo3D::Empieza_Texts(TQuadsCapa* primera, TVisor_Senderix* visor_, IDC_3D_Coords* contexto_) {
  if (orden_nueva.load()) Envia_Aviso(5006, "Error TThreadModelo3D::Empieza_Texts con 'orden_nueva'=true", 1);
  {
    std::lock_guard<std::mutex> l(orden_);
    capas_texturas = primera;
    if (!capa) capa = primera;
    visor = visor_;
    contexto = contexto_;
    modo_texturas = true;
  }
  orden_nueva = true;
  evento.Activa();
}

void TThreadModelo3D::Run() {
  try {
    Baja_Prioridad();
    while (!terminar.load()) {
      evento.Espera(TEventQOR::INFINITO);
      trabajando = true;
      orden_nueva = false;
      TQuadsCapa* c;
      TQuadsCapa* ct;
      vector2D cen;
      TVisor_Senderix* v;
      IDC_3D_Coords* dc;
      bool texturas;
      {
        std::lock_guard<std::mutex> l(orden_);
        c = capa;
        ct = capas_texturas;
        cen = centro;
        v = visor;
        dc = contexto;
        texturas = modo_texturas.load();
      }
      if (!terminar.load() && !texturas && c && v && dc) {
        try {
          monitor.Reinicia();
          if (terminar.load()) monitor.Cancela();  // a stop that came while the order was taken
          TQuadsCapa::Orden_Regeneracion_Thread(*c, cen, *v, *dc, monitor, nullptr, true);
        } catch (...) {
          Envia_Aviso(5002, "Error en TThreadModelo3D::Execute, catch #1", 1);
        }
      }
      if (!terminar.load() && texturas && ct && v && dc) {
        try {
          monitor.Reinicia();
          if (terminar.load()) monitor.Cancela();
          ct->Crea_Texturas_Capas(*v, *dc, false, false, &monitor);
          if (ct->Evento_Repinta) ct->Evento_Repinta(4);
        } catch (...) {
          Envia_Aviso(5003, "Error en TThreadModelo3D::Execute, catch #2", 1);
        }
        modo_texturas = false;
      } else if (texturas) {
        modo_texturas = false;
      }
      trabajando = false;
    }
  } catch (...) {
    Envia_Aviso(5004, "Error en TThreadModelo3D::Execute, catch #3", 1);
  }
  terminado = true;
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
  if (!terminado.load()) Envia_Aviso(5001, "Error en TThreadModelo3D::Acabate()", 1);
}
