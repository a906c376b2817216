#pragma once
// What the program sets up once, after the configuration and before the main
// window shows anything: the language file and the hooks that carry its
// texts into the lower layers, the datum and projection lists, the colour
// palette and hypsometric colours, the temporary folder, the file formats and
// plug-ins, and the IGC signature check. Each step that fails is written to
// the log; the program goes on without it.
#include <string>
#include <vector>

// Runs the steps in order; the texts of the steps that failed.
std::vector<std::string> Arranque_Programa();

// The files named on the command line (the program name left out).
std::vector<std::string> Ficheros_Linea_Comandos(int argc, char** argv);
