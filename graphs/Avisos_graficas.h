#pragma once
// The graph frame's failure reports. Every entry point catches what it does
// not expect and logs it as a warning with the operation's name and the
// trace step reached. A painting that fails on every paint would flood the
// log, so each code is reported at most once a second; the next report of the
// code says how many were held back.
#include <chrono>
#include <functional>
#include <string>

// The trace step that the frame's operations set as they go.
extern int Paso_Traza;

// "Senderix Undefined Exception (...) in " + operacion + "  trace: " + paso.
std::string Texto_Excepcion_Grafica(const char* operacion, int paso);

// Logs the warning (kind 1) unless the code was reported less than a second
// ago; then only counts it. Returns true when it was sent.
bool Avisa_Grafica(int codigo, const std::string& texto);

namespace avisos_graficas {
using TReloj = std::function<std::chrono::steady_clock::time_point()>;
// The clock of the once-a-second rule (tests move it); empty: the real one.
void Pon_Reloj(TReloj reloj);
// Forgets the last reports and counts (tests).
void Reinicia();
}  // namespace avisos_graficas
