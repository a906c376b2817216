#pragma once
// The viewer's render worker: renders the magnifier's enlarged picture (job
// 1) or the view's base image (job 0) on a thread below normal priority, so
// that following the mouse with the magnifier only copies a part of a picture
// rendered beforehand. Requests made while a render runs cancel it through
// the monitor and fold into one repeat of the running job; after each render
// the viewer is told (its magnifier-ready notice).
//
// Everything but the render itself is called on the main thread. The flags
// shared with the worker are atomics, and the step from "render ended" to
// "free" is taken under a lock, so that no request made in between is lost.
// Before the main thread changes the document it calls Cancela_y_Espera: the
// running render stops, a request not yet begun is dropped, and nothing of
// the document is read by the worker until the next request.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Idc_senderix.h"
#include "Monitor_proc.h"
#include "Thread_qor.h"

class TVisor_Senderix;

class TThreadRepintadoLupa : public TThreadQOR {
 public:
  static constexpr int Trabajo_Base = 0;
  static constexpr int Trabajo_Lupa = 1;
  // The nice value of the worker's thread (below normal priority).
  static constexpr int Prioridad_Nice = 5;

  TThreadRepintadoLupa();
  // Stops the worker (Para).
  ~TThreadRepintadoLupa() override;

  // Asks for a render of the job. The first request remembers the viewer and
  // starts the thread; during a render it only cancels it and marks a repeat
  // of the running job.
  void Pide(TVisor_Senderix* visor, int trabajo);
  // The last render has finished and nothing was asked since.
  bool Listo() const { return listo_.load(); }
  // Free unless started and rendering (or about to render).
  bool Libre() const;
  // Waits while the worker renders or has a request to begin.
  void Espera();
  // Cancels the running render and any repeat or request not yet begun, and
  // waits until the worker is free.
  void Cancela_y_Espera();
  // Ends the thread; returns at once for a worker that never started.
  void Para();

  void Run() override;
  void Detiene() override {}

  // Renders begun since the worker was made (each repeat counts).
  int Renders() const { return renders_.load(); }
  TVisor_Senderix* Visor() const { return visor_.load(); }
  // The running render's cancel flag (the painters poll it).
  TMonitorProc Monitor;

 protected:
  // The render of one job, and the notice after a render; the viewer's by default.
  virtual void Ejecuta(int trabajo);
  virtual void Notifica();

 private:
  std::atomic<TVisor_Senderix*> visor_{nullptr};
  std::atomic<int> trabajo_{Trabajo_Base};
  std::atomic<bool> ocupado_{false};
  std::atomic<bool> pendiente_{false};
  std::atomic<bool> repetir_{false};
  std::atomic<bool> listo_{false};
  std::atomic<bool> terminar_{false};
  std::atomic<bool> terminado_{false};
  std::atomic<int> renders_{0};
  TEventQOR evento_;
  std::mutex mutex_;
  std::condition_variable libre_;
};

// Renders of the document that run off the main thread for a while (the map
// print): they register their monitor, and before the document changes the
// main thread cancels them and waits until every one has left (a render of
// the calling thread itself is cancelled but not waited for).
class TRendersDocumento {
 public:
  void Entra(TMonitorProc* monitor);
  void Sale(TMonitorProc* monitor);
  void Cancela_y_Espera();
  int Activos();

 private:
  std::mutex mutex_;
  std::condition_variable fin_;
  struct TEntrada {
    TMonitorProc* monitor;
    std::thread::id hilo;
  };
  std::vector<TEntrada> monitores_;
};

// Holds a render registered for its extent.
class TRenderRegistrado {
 public:
  TRenderRegistrado(TRendersDocumento& r, TMonitorProc* m) : r_(r), m_(m) { r_.Entra(m_); }
  ~TRenderRegistrado() { r_.Sale(m_); }
  TRenderRegistrado(const TRenderRegistrado&) = delete;
  TRenderRegistrado& operator=(const TRenderRegistrado&) = delete;

 private:
  TRendersDocumento& r_;
  TMonitorProc* m_;
};

// The view a magnifier render is to show, saved on the main thread when it
// is asked for (the worker never reads the screen context).
struct TEstadoLupa {
  std::mutex Mutex;
  bool Valido = false;
  TVistaIDVare Vista;
  bool Con_Proyeccion = false;
  TProyeccion Proyeccion;
  TRectIG Rect{0, 0, 0, 0};
  double Escala = 1.0;
  bool Coordenadas_Planas = false;
};
