#pragma once
// The satellite window of the wait dialog: while a transfer waits for a live
// position it shows what the receiver reports of its satellites. The sky
// image (the moving map's satellite picture) reads the satellite sentences
// and draws itself; the window only feeds it the texts that arrive and
// repaints. One window serves the whole run; closing it only hides it.
#include <QDialog>

#include <functional>
#include <memory>

#include "Rect_ig.h"

class IDC;

// The sky image as the window uses it; the moving map provides it.
class TDibujoSatelites {
 public:
  virtual ~TDibujoSatelites() = default;
  // The GSV sentences followed by the GSA sentence; the record's fix and
  // whether its link state is not 0.
  virtual void Actualiza(const char* texto, bool fix, bool enlace) = 0;
  virtual void Pinta(IDC& dc, const TRectIG& rect) = 0;
};
using TFabricaDibujoSatelites = std::function<std::unique_ptr<TDibujoSatelites>()>;
// Installed at start-up by whoever provides the sky image; without one the
// window stays empty.
void Pon_Fabrica_Dibujo_Satelites(TFabricaDibujoSatelites fabrica);

class TForm_Vista_Satelites : public QDialog {
 public:
  explicit TForm_Vista_Satelites(QWidget* parent = nullptr);
  ~TForm_Vista_Satelites() override;

  // 0x1645: the satellite text and its flags (bit 0 fix, bit 1 link).
  void Recibe_Satelites(const char* texto, int flags);
  TDibujoSatelites* Dibujo() const { return dibujo_.get(); }
  QWidget* PaintBoxSats;

  // The one window of the run: made on first use (owned by `propietario`
  // when given), captioned and shown modally by the wait dialog's "Sats".
  static TForm_Vista_Satelites* Instancia(QWidget* propietario = nullptr);
  static TForm_Vista_Satelites* Existente();
  // Runs the window: its caption, then modal (a test replaces the showing).
  void Abre();
  static void (*Muestra)(QDialog& dialogo);

  void PaintBoxSatsPaint(class QPainter& p);

 private:
  std::unique_ptr<TDibujoSatelites> dibujo_;
};
