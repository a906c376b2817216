#pragma once
// The single-instance hand-off: a second start with data files on its command
// line hands them to the copy that already runs (over the port interface's
// socket) and ends, so that files opened from a file manager land in the one
// window. Arguments that begin with '/' are switches and stay with this copy.
#include <string>

// Whether an argument is a switch ("/btn:Soar"). Switches begin with '/', as
// absolute paths do here: an argument naming an existing file is a file, and
// so is one with a further '/' before any ':' ("/home/ana/track.gpx").
bool Es_Interruptor(const char* argumento);

// The hand-off list: every file argument after the program path, in order,
// made absolute against `carpeta` (the sender's working folder: the running
// copy works in another one), each followed by ";". Empty arguments and
// switches are skipped; empty when there is no file argument.
std::string Lista_Ficheros_Instancia(int argc, const char* const* argv, const std::string& carpeta);

// True when a copy of the program answers on the port interface's socket.
bool Hay_Instancia_En_Marcha();

// Hands the command line's files to a running copy: true exactly when the
// copy accepted them and this process must end; false when the program must
// start itself (no file argument, no running copy, or the copy refused).
bool Envia_Ficheros_Instancia(int argc, const char* const* argv);
