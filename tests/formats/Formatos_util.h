#pragma once
// What the format tests share: the shipped datum list and language file are
// loaded once for the whole executable.
#include <string>

#include "Temps.h"

namespace formatos_test {

// A UTC date-time.
TTempsUTC Utc(int anyo, int mes, int dia, int hora, int minuto, int segundo);

}  // namespace formatos_test
