#pragma once
// Warnings: code anywhere, worker threads included, reports an unexpected but
// survivable condition with a code, a text and a kind. They reach the user
// through a receiver that the application shell installs at start-up (the
// main window's warnings callback); tests install one that records them.
// Before a receiver is installed every warning is dropped.
//
// Kinds: 0 report, 1 log only, 2 drop; 3 and 4 are 0 and 1 unless the warning
// repeats the previous one. The previous warning is the last that got past
// the repeat test, of any kind: a warning with its code within 10 seconds of
// it is dropped as a repeat, and a warning of another code in between ends the
// repeat. Codes the user chose to ignore are dropped after they have become
// the previous warning; codes marked for a break stop in an attached debugger
// and are passed on.
#include <chrono>
#include <functional>

// Receives a warning: its code, its text and its kind (0, 1 or 2).
using TReceptorAvisos = std::function<void(int codigo, const char* texto, int tipo)>;

// Installs the receiver (an empty one drops warnings); gives back the previous one.
TReceptorAvisos Pon_Receptor_Avisos(TReceptorAvisos receptor);

// Sends a warning. Any thread may call it; the receiver runs on the caller's
// thread, outside every lock of this unit.
void Envia_Aviso(int codigo, const char* texto, int tipo);

// The warnings frame's "ignore" item: the code is dropped from now on.
void Ignora_Aviso(int codigo);
// The warnings frame's "break next time" item: marks the code, or unmarks it.
void Cambia_Rompe_Aviso(int codigo);
bool Aviso_Ignorado(int codigo);
bool Aviso_Rompe(int codigo);

namespace avisos {
// Seconds within which a kind 3 or 4 warning of the previous code is a repeat.
inline constexpr int kSegundos_Repeticion = 10;
// Forgets the previous warning (tests).
void Reinicia_Repeticiones();
// Empties the ignore and break lists (tests).
void Vacia_Listas();
// The clock of the repeat test (tests move it); an empty one restores the real one.
using TReloj = std::function<std::chrono::steady_clock::time_point()>;
void Pon_Reloj(TReloj reloj);
}  // namespace avisos
