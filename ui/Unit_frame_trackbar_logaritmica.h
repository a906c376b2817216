#pragma once
// TTrackBarLogaritmica: binds a track bar (0..100) and the read-only edit
// beside it to one value on a logarithmic scale (TEscalaLogaritmica).
#include "Escala_logaritmica.h"

class QLineEdit;
class QSlider;

class TTrackBarLogaritmica {
 public:
  // Sets the scale and the controls and puts the bar at the value, showing
  // it; the bar's own change signal does not fire meanwhile.
  void Inicia(bool cero_permitido, double maximo, double minimo, QSlider* track_bar, QLineEdit* edit,
              int decimales, double valor);
  // The value of the bar's position, shown in the edit.
  double Valor();
  void Muestra(double valor);

  TEscalaLogaritmica Escala;
  QSlider* TrackBar = nullptr;
  QLineEdit* Edit = nullptr;
};
