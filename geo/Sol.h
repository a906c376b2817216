#pragma once
// Where the sun stands for a place and a moment, to the few hundredths of a
// degree that tell day from night (the low-precision solar ephemeris of the
// astronomical almanacs, good from 1950 to 2050).
#include <ctime>

class TPuntoCoord;

// Elevation of the sun's centre above the horizon in degrees (negative below
// it), without refraction, at the moment utc (seconds since 1970, UTC).
double Altura_Sol(const TPuntoCoord& lugar, std::time_t utc);

// Between sunset and sunrise: the sun's upper edge below the horizon as
// refraction shows it (centre lower than -0.833 degrees).
bool Es_De_Noche(const TPuntoCoord& lugar, std::time_t utc);
