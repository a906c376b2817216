#pragma once
// An upper and a lower limit on the value of one data field, each with its
// own switch, and an optional sound. The same object serves the alarms of
// the instrument tiles (section "Alarms") and the value range of the track
// colouring (section "Colorv"); either way it is kept in gps.ini under the
// field id as key, as "1,upper on,upper,lower on,lower,sound on,sound file".
#include <cstdint>

#include "Dstring.h"
#include "Nom_fitx.h"

class TAlarmaCampo {
 public:
  explicit TAlarmaCampo(const char* seccion);

  // Takes the field id and reads its stored value (an empty value leaves the
  // alarm as it is).
  void Lee(int id_campo);
  // Writes the stored form under the section and the field id.
  void Graba();
  // The value is above the enabled upper limit or not at or above the
  // enabled lower limit (so a value that is not a number trips the latter).
  bool Salta(double valor) const;
  // Narrows a range to the enabled limits.
  void Acota(double& minimo, double& maximo) const;
  // The stored form.
  DString Texto_Guardado() const;

  double Limite_Superior = 0.0;
  double Limite_Inferior = 0.0;
  bool Superior_Activo = false;
  bool Inferior_Activo = false;
  int32_t Id_Campo = 0;
  bool Sonido_Activo = false;
  TStringNomFitx Fichero_Sonido;
  DString Seccion;
};
