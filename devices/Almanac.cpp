/*
 * Both operations just set a fixed error text and return false.
 */
#include "Almanac.h"

bool TAlmanac::Gravate(DString& error, TMonitorProc*) {
  error = DString("NOP, TAlmanac");
  return false;
}

bool TAlmanac::Abre(const char*, DString& error, TMonitorProc*) {
  error = DString("NOP, TAlmanac");
  return false;
}
