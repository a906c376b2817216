#pragma once
// The open dialog's preview painter: a worker thread opens the selected file
// as a GPS element, draws it fitted into the preview rectangle and leaves the
// picture in an image; the dialog copies that image on every paint and polls
// until it is final, so it never waits for a file to open.
//
// The main thread and the worker share the flags (atomics) and the requested
// and drawn names (exchanged under the name lock, never read while written);
// the picture is guarded by the image lock. The element being previewed
// belongs to the worker alone and never joins the document.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Filethumbpaint.h"
#include "Monitor_proc.h"
#include "Objetos_idc.h"
#include "Thread_qor.h"

class TDatos_Senderix;
class TElementoGPS;

class TThreadVistaPrevia : public TThreadQOR {
 public:
  // The element of a kind (the document's element factory), null when none.
  using TFabrica = std::function<TElementoGPS*(int tipo)>;
  // Rounds of Parate and their wait.
  static constexpr int Rondas_Parada = 100;
  static constexpr int Espera_Ronda_Ms = 50;
  // Redraw pause while a map's tiles arrive, and the completeness that ends it.
  static constexpr int Espera_Redibujo_Ms = 200;
  static constexpr double Completado_Final = 0.999;

  explicit TThreadVistaPrevia(TFabrica fabrica);
  ~TThreadVistaPrevia() override;
  // Threads not yet freed, abandoned ones included (tests).
  static int Hilos_Vivos();

  // Asks for the file's picture; true when the image already holds its final
  // drawing. The first call sizes the image and starts the thread.
  bool Solicita(TDatos_Senderix* documento, const TRectIG& rect, const TStringNomFitx& nombre);
  // Stops the thread: up to 100 rounds of 50 ms; false (warning 8001) when it
  // did not end.
  bool Parate();
  // Copies the picture into the rectangle of the context, under the image lock.
  bool Copia_Imagen(IDC& dc, const TRectIG& destino);

  void Run() override;

  std::atomic<bool> Arrancado_Hilo{false};
  std::atomic<bool> Ocupado{false};
  std::atomic<bool> Parar{false};
  std::atomic<bool> Acabado{false};
  // The monitor's cancel flag: a drawing in progress stops when it is set.
  std::atomic<bool> Reiniciar{false};

  // Copies of the names (tests).
  std::string Nombre_Dibujado();
  std::string Nombre_Pedido();
  // Drawings finished (each file drawn counts once).
  std::atomic<int> Dibujos{0};

 private:
  class TMonitorVista : public TMonitorProc {
   public:
    explicit TMonitorVista(TThreadVistaPrevia& hilo) : hilo_(hilo) {}
    void Refresca() override {
      if (hilo_.Reiniciar.load() || hilo_.Parar.load()) Flag_Cancelado.store(true);
    }

   private:
    TThreadVistaPrevia& hilo_;
  };

  void Genera_Vista();
  void Pinta_Fondo(bool icono);
  // The working picture becomes the preview image.
  void Publica(TImagenIG& trabajo);
  // Draws the opened elements fitted into the picture, redrawing while a
  // map's tiles arrive; false when nothing was published.
  bool Dibuja(std::vector<std::unique_ptr<TElementoGPS>>& elementos, const TRectIG& rect, const std::string& fichero);

  TFabrica fabrica_;
  TCriticalSectionQOR seccion_imagen_;
  TImagenIG imagen_;
  TRectIG rect_{0, 0, 0, 0};
  // Names: immutable strings swapped under this lock.
  std::mutex seccion_nombres_;
  std::shared_ptr<const std::string> dibujado_, pedido_;
  TEventQOR evento_;
  TMonitorVista monitor_{*this};
};

class TFileThumbPaintVetra : public TFileThumbPaint {
 public:
  // The document whose element factory opens the files.
  explicit TFileThumbPaintVetra(TDatos_Senderix* documento);
  ~TFileThumbPaintVetra() override;

  bool Pinta_Preview(const TRectIG& rect, IDC& dc, const TStringNomFitx& fichero) override;
  void Para() override {}

  // The thread, none before the first paint (tests).
  TThreadVistaPrevia* Hilo() const { return hilo_; }
  // The factory the thread gets (tests put a stand-in kind).
  TThreadVistaPrevia::TFabrica Fabrica;

 private:
  TDatos_Senderix* documento_;
  TThreadVistaPrevia* hilo_ = nullptr;
};
