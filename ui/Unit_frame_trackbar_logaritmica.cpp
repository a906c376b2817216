/*
 * Links a slider of 101 positions and a text box to one value through a logarithmic scale object.
 * Inicia must come first, since it sets the scale and both controls, either of which may be null.
 */
#include "Unit_frame_trackbar_logaritmica.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

void TTrackBarLogaritmica::Inicia(bool cero_permitido, double maximo, double minimo, QSlider* track_bar,
                                  QLineEdit* edit, int decimales, double valor) {
  Escala.Cero_Permitido = cero_permitido;
  Escala.Maximo = maximo;
  Escala.Minimo = minimo;
  Escala.Decimales = decimales;
  TrackBar = track_bar;
  Edit = edit;
  if (!TrackBar) return;
  const QSignalBlocker bloqueo(TrackBar);
  TrackBar->setRange(0, 100);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  const int p = Escala.Posicion(valor);
  TrackBar->setValue(p);  // the bar holds a position beyond 100 at 100
  // Shows the value given, not the one the rounded bar position stands for.
  Muestra(valor);
}

double TTrackBarLogaritmica::Valor() {
  // Without a bar, position 0 is used.
  const double v = Escala.Valor(TrackBar ? TrackBar->value() : 0);
  Muestra(v);
  return v;
}

void TTrackBarLogaritmica::Muestra(double valor) {
  if (Edit) Edit->setText(QString::fromStdString(Escala.Texto(valor)));
}
