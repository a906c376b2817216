#pragma once
// The attached picture of a GPS element (a waypoint's photo), shown in a
// window that stays on top, centred on the main window and reduced by a whole
// factor to about 800 x 600 at most. Escape closes it; asked for, it closes by
// itself after 4 seconds.
#include <QWidget>

#include <chrono>
#include <memory>

#include "Dib_formato.h"

class QTimer;
class TContenedor;

class TForm_Visor_Asociados : public QWidget {
 public:
  static constexpr int Ancho_Maximo = 800;
  static constexpr int Alto_Maximo = 600;
  static constexpr double Segundos_Cierre = 4.0;

  explicit TForm_Visor_Asociados(QWidget* principal = nullptr);
  ~TForm_Visor_Asociados() override;

  // The container's first attached picture, or the file named; nothing
  // without a name, and a file that cannot be read leaves the window as it was.
  void Muestra(const TContenedor* contenedor, bool cierre_automatico, const char* fichero);
  // The window's client size for a picture of w x h.
  static void Tamanyo_Reducido(int& ancho, int& alto);
  void TimerCerrarTimer();

  const TDibIGformat* Imagen() const { return imagen_.get(); }
  QWidget* PaintBox = nullptr;
  QTimer* TimerCerrar = nullptr;
  // The moment the window closes by itself, when armed.
  std::chrono::steady_clock::time_point Hora_Cierre;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  friend class TPaintBoxAsociados;
  QWidget* principal_;
  std::unique_ptr<TDibIGformat> imagen_;
};

// The process-wide popup the viewer shows attachments in (made on first use).
TForm_Visor_Asociados* Form_Visor_Asociados(QWidget* principal);
