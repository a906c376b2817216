#pragma once
// Lines of the text formats of waypoints and routes read whole. The file
// class's line reader ends a line at ';' as a comment, which loses the rest
// of a name or description that holds one: these formats have comments only
// where they say so (a line of the program's own files that starts with ';'),
// and OziExplorer and MapSource files have none at all. Text fields of other
// programs' files come in Windows-1252 or UTF-8 and are taken to UTF-8 one
// field at a time.
#include "Dstring.h"

class TFicheroQOR;

// The next line that holds text, ';' kept; blanks at both ends go, and a line
// that reads "VOID" counts as empty. With `comentarios`, a line whose text
// starts with ';' is skipped. False at the end of the file.
bool Lee_Linea_Entera(TFicheroQOR& f, DString& linea, bool comentarios);

// A text field of another program's file as UTF-8: unchanged when it is
// valid UTF-8, else decoded from Windows-1252.
DString Texto_Campo_Ansi(const DString& campo);
