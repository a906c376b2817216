#pragma once
// Ends the program on SIGTERM and SIGINT as a session end that cannot be
// refused: the signal handler only writes to a pipe, and the callback runs later
// on the main thread from the Qt event loop.
#include <functional>

class QObject;

namespace plat {

// From here on SIGTERM and SIGINT no longer kill the process: they wait in the
// pipe until the handler below is installed (the main window takes seconds to
// build, and a session may end meanwhile).
void Catch_Termination_Signals();

// Call once on the main thread after the QApplication exists. `fin` receives the
// signal number; the handler stays installed until the process ends.
void Install_Termination_Handler(std::function<void(int)> fin);

// The name of a termination signal ("SIGTERM", "SIGINT"), for the log.
const char* Signal_Name(int signal);

}  // namespace plat
