#pragma once
// Small pieces shared by the painters of GPS elements: the selection of a
// stored font record into a drawing context.
#include <cstdint>

#include "Logfont.h"

class IDC;

namespace dibujo_gps {

// Selects the font record into the context: its height times the context's
// size factor, underlined when asked (or when the record says so), in the
// configured character set.
void Selecciona_Fuente(IDC& dc, const LOGFONT& fuente, bool subrayado);

}  // namespace dibujo_gps
