#pragma once
// The month calendar of the logbook, without its widgets: where each day of a
// month stands in a grid of weeks (Monday first), how many week rows a month
// touches, the step to the previous or next month, where the calendar stands
// on its page and how large it may be, and where a flight goes among the
// lines of its day.
#include <vector>

#include "Temps.h"

namespace calendario_libro {

// Week rows a month touches: dia1 is the weekday of its day 1 (1 Monday ..
// 7 Sunday), dias its length.
int Filas_Mes(int dia1, int dias);

// Day 1 of the month of t, 00:00:00.
TTempsLocal Inicio_Mes(const TTemps& t);
// Day 1 of the month before / after (across years).
TTempsLocal Mes_Anterior(const TTemps& mes);
TTempsLocal Mes_Siguiente(const TTemps& mes);

// A month laid out: its row count and, for day j (1-based), its column
// (0 Monday .. 6 Sunday) and row.
struct TMesCalendario {
  int Dias = 0;
  int Filas = 0;
  std::vector<int> Columna;  // index j - 1
  std::vector<int> Fila;
};
TMesCalendario Distribuye_Mes(const TTemps& mes);

// The calendar's place on a page of ancho x alto with the navigator of
// ancho_nav x alto_nav: beside it on a page more than twice as wide as
// high, else under it. The size keeps the proportions between 1:2 and
// 7:3. False when less than 5 pixels remain below the navigator (nothing
// changes then).
struct TLugarCalendario {
  int Izquierda = 0, Arriba = 0, Ancho = 0, Alto = 0;
};
bool Lugar_Calendario(int ancho, int alto, int ancho_nav, int alto_nav, TLugarCalendario& lugar);

// Where a flight that took off at `despegue` goes among a day's lines that
// took off at `despegues`: after every line that took off earlier or at the
// same time, so the lines stay in take-off order whatever order they come in.
int Posicion_En_Dia(const std::vector<TTemps>& despegues, const TTemps& despegue);

}  // namespace calendario_libro
