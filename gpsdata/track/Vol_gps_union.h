#pragma once
// Merging a second recording of the same trip into a track by time: the
// ground parts cut from the ends, the other recording's times moved, its
// values copied into the track's points.
class TDifTemps;
class TVolGPS;

// Copies b's values at each point's time of a: both altitudes when asked,
// the airspeed (field 33) and the pulse where a point has none (a pulse
// above 1 adds field 56); a is marked modified and recalculated.
bool Mezcla_Datos(TVolGPS& a, TVolGPS& b, bool alturas);
// Cuts the ground parts at both ends (before take-off, after landing).
void Recorta_Suelo(TVolGPS& t);
// Either altitude of the last point is above 0.
bool Tiene_Alturas(const TVolGPS& t);
// Every point's time moved by d; no recalculation.
void Desplaza_Tiempos(TVolGPS& t, const TDifTemps& d);
