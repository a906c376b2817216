#pragma once
// Small pieces shared by the painters of GPS elements: drawing settings read
// from the configuration with their defaults, and the selection of a stored
// font record into a drawing context.
#include <cstdint>

#include "Logfont.h"

class IDC;

namespace dibujo_gps {

// A whole number or a switch of the configuration; the default when there is
// no configuration, the key is missing or its text is empty.
int Entero_Config(const char* seccion, const char* clave, int defecto);
bool Switch_Config(const char* seccion, const char* clave, bool defecto);

// Selects the font record into the context: its height times the context's
// size factor, underlined when asked (or when the record says so), in the
// configured character set.
void Selecciona_Fuente(IDC& dc, const LOGFONT& fuente, bool subrayado);

}  // namespace dibujo_gps
