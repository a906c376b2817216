#pragma once
// The preview frame of the open dialog (and of the nearby-objects window): it
// asks a painter for the picture of a file and repaints every 200 ms while
// the painter reports the picture unfinished. [General] Preview_in_FileOpen
// switches previews off: the area is then a plain button-face rectangle.
#include <QWidget>

#include "Nom_fitx.h"

class QGroupBox;
class QTimer;
class QToolBar;
class QToolButton;
class TFileThumbPaint;

class TFrame_PreVisualizacion : public QWidget {
 public:
  static constexpr int Intervalo_Repintado_Ms = 200;

  explicit TFrame_PreVisualizacion(QWidget* padre = nullptr);

  // Only with a painter: keeps the name, updates the buttons, repaints.
  void Pon_Fichero(const TStringNomFitx& fichero);
  void Actualiza_Botones();
  void Pon_Pintor(TFileThumbPaint* pintor) { Pintor = pintor; }

  QGroupBox* PrevisualizationGroup = nullptr;
  QToolBar* ToolBarPreview = nullptr;
  QToolButton* ToolButtonPrev = nullptr;
  QToolButton* ToolButton2D = nullptr;
  QToolButton* ToolButtonGrafica = nullptr;
  QToolButton* ToolButtonProps = nullptr;
  QWidget* PaintBox = nullptr;
  QTimer* TimerRepaint = nullptr;

  TStringNomFitx Fichero;
  // 0 2D, 1 graph, 2 properties: the painter draws the same picture in each.
  int Modo = 0;
  TFileThumbPaint* Pintor = nullptr;

  // The paint box's painting (its paint event).
  void PaintBoxPaint();
  void ToolButtonPrevClick();
  void Pon_Modo(int modo);

 private:
  class TCajaPintura;
};
