// Playback's vario sounds: while a followed track plays with [3D]
// Vario_Beep_in_3D on, every tick hands the vario table's tone for the
// track's vertical speed to the sound thread, which beeps it until told
// otherwise; the stops (pause, stop, play from elsewhere, the option turned
// off, the view closed) reach the same thread.
#include "Frame_3d_comandas.h"

#include "Pitidos.h"
#include "Pitidos_vario.h"

TNucleo_Frame_3D::~TNucleo_Frame_3D() {
  // A view that goes away leaves no tone beeping behind it.
  if (Pitando) Para_Sonidos_Vario();
}

void TNucleo_Frame_3D::Pitido_Vario(double vario) {
  int32_t frecuencia = 0, duracion = 0, pausa = 0;
  Pitidos_Vario().Valores(vario, frecuencia, duracion, pausa);
  if (frecuencia < 0.1) {
    Para_Sonidos_Vario();
    return;
  }
  Pitando = true;
  if (Pitido)
    Pitido(frecuencia, duracion, pausa);
  else
    Thread_Pitidos().Pitido(frecuencia, duracion, pausa);
}

void TNucleo_Frame_3D::Para_Sonidos_Vario() {
  Pitando = false;
  if (Para_Pitidos)
    Para_Pitidos();
  else
    Thread_Pitidos().Para_Pitidos();
}
