#pragma once
// Downloading one URL into a file over libcurl, with progress and cancel on
// a monitor and certificates verified. The file is written through a safe
// save: a failed or cancelled download leaves nothing in its place.
#include "Dstring.h"

class TMonitorProc;

class TInternetQOR {
 public:
  // False with an error text ("STOP" when cancelled). Time-outs: 30 s to
  // connect, and a transfer that stalls below 1 byte/s for 60 s ends.
  bool Descarga(const char* url, const char* fichero, DString& error, TMonitorProc* monitor = nullptr);
};

// The local file name a URL gives: the part after the last '/' or '\'
// (both separate folders here), before any '?'; empty when that part is
// empty, "." or "..", so that a URL can never name a file outside the
// folder it is saved into.
DString Nombre_Local_URL(const char* url);
