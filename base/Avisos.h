#pragma once
// Warnings of the lower layers (a lock forced open, a recalculation that went
// wrong). They reach the user through a receiver that the application shell
// installs at start-up; tests install one that records them.
#include <functional>

// Receives a warning: its code, its text and its kind (0 or 1).
using TReceptorAvisos = std::function<void(int codigo, const char* texto, int tipo)>;

// Installs the receiver (an empty one drops warnings); gives back the previous one.
TReceptorAvisos Pon_Receptor_Avisos(TReceptorAvisos receptor);

// Sends a warning to the receiver. Kinds 3 and 4 are kinds 0 and 1 that drop
// the same code sent again within 10 seconds. Any thread may call it; the
// receiver runs on the caller's thread, outside every lock of this unit.
void Envia_Aviso(int codigo, const char* texto, int tipo);

namespace avisos {
// Forgets the codes recently sent (tests).
void Reinicia_Repeticiones();
}  // namespace avisos
