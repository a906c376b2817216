/*
 * Merging and trimming are passed on to TVolGPS members, while the altitude test and the time
 * shift work on the points directly.
 */
#include "Vol_gps_union.h"

#include "Punt_vol.h"
#include "Temps.h"
#include "Vol_gps.h"

bool Mezcla_Datos(TVolGPS& a, TVolGPS& b, bool alturas) { return a.Copia_Datos_de_Track(b, alturas); }

void Recorta_Suelo(TVolGPS& t) { t.Recorta_Extremos_Parados(false); }

bool Tiene_Alturas(const TVolGPS& t) {
  const int n = t.Num_Puntos();
  // A track with no points, or without its last one, counts as having no altitudes.
  if (n == 0 || !t.Existe_Punto(n - 1)) return false;
  const TPuntVol& p = t.Punto(n - 1);
  return p.Alt_GPS > 0 || p.Alt_Baro > 0;
}

void Desplaza_Tiempos(TVolGPS& t, const TDifTemps& d) {
  TThreadBlockElem bloqueo(&t, true);
  for (int i = 0; i < t.Num_Puntos(); ++i)
    if (t.Existe_Punto(i)) t.Punto(i).Hora.Suma(d);
}
