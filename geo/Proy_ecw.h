#pragma once
// The ECW projection tables under projections/ecw in the program folder:
// "project.dat" names each projection's parameter table ("name,table,..."),
// and "<table>.dat" holds one parameter line per projection ("name,...").
// Names are the text before the first comma without surrounding blanks,
// compared exactly.
#include "Dstring.h"

// The table (kind) and parameter line of a projection name. On failure the
// error says why and kind and line are unchanged.
bool Busca_Proyeccion_ECW(const char* nombre, DString& error, DString& tipo, DString& parametros);
bool Busca_Parametros_Proyeccion_ECW(const char* nombre, const char* tipo, DString& parametros, DString& error);
