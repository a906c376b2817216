#pragma once
// IGC flight-recorder files: the whole file as the program writes and reads
// it (A, H, I, B, C, L and G records, the program's own L records, the
// security record), kept original text of files signed by other recorders,
// and zipped IGC through the track's open by extension.
#include "Dstring.h"

class TVolGPS;
class TFicheroQOR;
class TMonitorProc;

// Writes the track. Complete: the kept original text when there is one,
// otherwise the body and the G record (signed anew when the track carries the
// program's own signature). Not complete: the body only, straight to the file.
// A failed body or signature writes nothing.
bool Guarda_IGC(TVolGPS& v, TFicheroQOR& f, DString& error, bool completo, TMonitorProc* monitor);
// The A, H, L, C, I and B records and the closing L record.
bool Guarda_IGC_2(TVolGPS& v, TFicheroQOR& f, DString& error);
// The same body into a text.
bool Cuerpo_IGC(TVolGPS& v, std::string& cuerpo, DString& error, TMonitorProc* monitor);

// Reads an IGC file; solo_limites stops at the bounds record when there is one.
bool Lee_IGC(TVolGPS& v, TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites);
// IGC text held in memory (device downloads, plug-ins); on success the text
// becomes the track's kept original.
bool Lee_IGC_Texto(TVolGPS& v, const char* texto, DString& error, TMonitorProc* monitor);
// The same over the bytes of a file; nombre only names it in the log.
bool Lee_IGC_Bytes(TVolGPS& v, const std::string& bytes, const char* nombre, DString& error,
                   TMonitorProc* monitor, bool solo_limites);

// Whole hours of a time-zone bias in seconds, rounded half away from zero.
int Horas_Zona(double segundos);
// '0'..'9' for 0..9, 'A' upward for 10 and above; and back ('a'..'z' too), -1 otherwise.
char Digito_IGC(int valor);
int Valor_Digito_IGC(char c);
// Empties the IGC texts kept with the track (A record, extra headers, I record ...).
void Vacia_Textos_IGC(TVolGPS& v);
