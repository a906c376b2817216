#pragma once
// The vario tone table: a climb rate becomes a beep frequency, a beep length
// and a pause, interpolated between the rows of variosound.dat in the program
// folder ("climb rate,frequency,duration,pause" per line, ascending climb
// rates). The 3D view's playback and the vario-sound option page share one
// table and hand its results to the sound thread.
#include <cstdint>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

struct TElemVarioSound {
  double Vario = 0.0;  // m/s
  int32_t Frecuencia = 0;  // Hz
  int32_t Duracion = 0;    // ms
  int32_t Pausa = 0;       // ms
};

class TPitidosVario {
 public:
  // Reads and parses variosound.dat of the program folder (none: no rows).
  TPitidosVario();

  // The text becomes the file's whole content when it can be read.
  void Lee_Fichero();
  // Writes the text through the safe save; false when it could not.
  bool Guarda();
  // The rows of the text, replacing those there were.
  void Analiza();
  // The beep of a climb rate. At 0.1 m/s or less the frequency is 0 and the
  // length and pause stay as the caller had them; outside the table all three
  // are 0.
  void Valores(double vario, int32_t& frecuencia, int32_t& duracion, int32_t& pausa) const;

  DString Texto;
  VectorP<TElemVarioSound> Filas{10, 10, true};
  TStringNomFitx Fichero;
};

// The one table of the process, made on first use (interface thread).
TPitidosVario& Pitidos_Vario();
