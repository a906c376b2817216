#pragma once
// The worker that rebuilds terrain layers away from the main thread, so that
// the 3D view keeps drawing while the terrain follows the camera. It takes one
// order at a time: rebuild a layer around a new centre (Empieza) or make the
// map textures of the chain (Empieza_Texts). The main thread never waits for
// an order: it polls Ocupado and takes the results over while drawing. The
// flags are shared without a lock; the worker raises trabajando before it
// clears orden_nueva, so Ocupado holds from the order until the work is done.
//
// The worker's orders read the viewer's maps and reliefs: it registers with
// the viewer's document renders from taking an order until no order is left,
// so that closing a map or the document (the viewer's Detiene_Renders)
// cancels the order and waits for it. Giving an order to an idle worker waits
// until the worker has registered (never for the order itself), and an order
// given while one runs is covered by the running one's registration.
#include <atomic>
#include <mutex>

#include "Monitor_proc.h"
#include "Thread_qor.h"
#include "Vectores.h"

class IDC_3D_Coords;
class TQuadsCapa;
class TVisor_Senderix;
class TRendersDocumento;

class TThreadModelo3D : public TThreadQOR {
 public:
  // Seconds Acabate waits before it gives up and logs.
  static constexpr int Espera_Acabar_ms = 20000;

  // Started at once, at a lower priority.
  TThreadModelo3D();
  // Stops the thread (Acabate) when its body still runs, and joins it.
  ~TThreadModelo3D() override;

  void Empieza(TQuadsCapa* capa, const vector2D& centro, TVisor_Senderix* visor, IDC_3D_Coords* contexto);
  void Empieza_Texts(TQuadsCapa* primera, TVisor_Senderix* visor, IDC_3D_Coords* contexto);
  bool Ocupado() const { return trabajando.load() || orden_nueva.load(); }
  bool Regenerando_Texturas() const { return modo_texturas.load(); }
  // Cancels the running order and ends the loop; returns once the body has
  // ended or after 20 s (warning 5001).
  void Acabate();

  void Run() override;
  void Detiene() override { terminar = true; }

  TEventQOR evento;
  std::atomic<bool> terminar{false};
  std::atomic<bool> terminado{false};
  std::atomic<bool> trabajando{false};
  std::atomic<bool> orden_nueva{false};
  vector2D centro{0, 0};
  TVisor_Senderix* visor = nullptr;
  IDC_3D_Coords* contexto = nullptr;
  std::atomic<bool> modo_texturas{false};
  TQuadsCapa* capa = nullptr;
  TQuadsCapa* capas_texturas = nullptr;
  TMonitorProc monitor;

 private:
  // Order fields are copied under this lock, so that an order replacing a
  // pending one is never read half-written; the registration changes under it.
  std::mutex orden_;
  // The document renders the worker is registered with (worker thread only),
  // and whether it is (read by the thread giving an order).
  TRendersDocumento* registro_ = nullptr;
  std::atomic<bool> registrado_{false};
  void Da_Orden(TVisor_Senderix* visor);
  void Registra(TVisor_Senderix* visor);
  void Quita_Registro();
};
