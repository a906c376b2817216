#pragma once
// The main window's small data tools: the place-to-go question (268), the
// generic file open (554), a script file run (555), the script editor (557),
// joining every loaded track into the first (729) and starting the external
// competition program (1112).
#include <functional>
#include <string>

class TAForm_DorodEDE;

// How 1112 starts a program (the platform's detached start, never a shell);
// tests put their own. True when it started.
using TArrancaPrograma = std::function<bool(const std::string& programa)>;
void Pon_Arranca_Programa(TArrancaPrograma arranca);

void Instala_Herramientas_Datos(TAForm_DorodEDE& ventana);
