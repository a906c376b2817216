#pragma once
// Small functions shared by the whole system: minimum and maximum of two numbers,
// the two plain ways of throwing an error message, and the debugger test.
#include <cstdint>
#include <string_view>

class DString;

int32_t Minimo_Entero(int32_t a, int32_t b);
int32_t Maximo_Entero(int32_t a, int32_t b);
uint32_t Minimo_Sin_Signo(uint32_t a, uint32_t b);
uint32_t Maximo_Sin_Signo(uint32_t a, uint32_t b);
// Both give the second argument when the two are equal (visible with 0.0 and -0.0).
double Minimo_Real(double a, double b);
double Maximo_Real(double a, double b);

// Throws the C text itself (callers catch `const char*`).
[[noreturn]] void Lanza_Error(const char* texto);
// Throws a copy of the string (callers catch `DString` or `const DString&`).
// Defined in Dstring.cpp, where DString is complete.
[[noreturn]] void Lanza_Error_Texto(const DString& texto);

// Whether a debugger (any tracer) is attached to the process. The system is
// asked on the first call only; later calls give the kept answer.
bool Hay_Depurador();
// Stops in the debugger when one is attached (raises SIGTRAP); otherwise nothing.
void Rompe_Depurador();

namespace errores_qor {
// The TracerPid line of a /proc/<pid>/status text: true when it names a tracer.
bool Tracer_En_Status(std::string_view status);
// How many times Hay_Depurador has asked the system (0 or 1).
int Consultas_Depurador();
}  // namespace errores_qor
