#pragma once
// The readers and writers of track files that live above this library (the
// file formats of other programs and recorders). Higher layers register them
// once at start-up; the track's open and save by extension look them up here.
#include <functional>

#include "Dstring.h"

class TFicheroQOR;
class TVolGPS;

namespace formatos {
// The "cannot read" of the track readers: a file that gives no track point
// and no line of its format (another kind of file under the extension, an
// NMEA log of void fixes) is not opened as an empty track.
inline constexpr const char* Error_Sin_Puntos = "There are no track points in this file";
}  // namespace formatos

// Reads the file into the track; solo_limites asks only for the bounds.
using TLectorTrack =
    std::function<bool(TVolGPS&, const DString& fichero, DString& error, bool solo_limites)>;
using TEscritorTrack = std::function<bool(TVolGPS&, const DString& fichero, DString& error)>;

// The extension is given without its dot, in any case. The writer under "IGC"
// writes the complete file (kept original text, signature); the one under
// "IGC-CUERPO" writes the header and records only. Readers and writers never
// rename the track's file: the open and save by extension do. A later registration
// of the same extension replaces the earlier one; an empty function removes it.
void Registra_Lector_Track(const DString& extension, TLectorTrack lector);
void Registra_Escritor_Track(const DString& extension, TEscritorTrack escritor);

// The registered reader or writer, or an empty function.
TLectorTrack Lector_Track(const DString& extension);
TEscritorTrack Escritor_Track(const DString& extension);

// Formats that plug-ins read, asked for an extension that no reader of the
// program serves: the plug-ins' reader when one of them reads it, else an
// empty function.
using TBuscaLectorPlugIn = std::function<TLectorTrack(const DString& extension)>;
void Registra_Lectores_PlugIn(TBuscaLectorPlugIn busca);
TLectorTrack Lector_Track_PlugIn(const DString& extension);

// The flight logbook, when the application has one: the reader loads a
// logbook reference into the track; the writer stores a logbook track (the
// two options are those of the logbook frame).
using TGuardaLibroTrack = std::function<bool(TVolGPS&, DString& error, bool opcion_1, bool opcion_2)>;
void Registra_Libro_Vuelos(TLectorTrack lector, TGuardaLibroTrack escritor);
TLectorTrack Lector_Libro_Vuelos();
TGuardaLibroTrack Escritor_Libro_Vuelos();

// The append-with-reduction save of a track that already dropped points:
// appends to the file, keeping at most `limite` points in memory.
using TAnexaTrack = std::function<bool(TVolGPS&, const DString& fichero, DString& error, int limite)>;
void Registra_Anexado_Track(TAnexaTrack anexa);
TAnexaTrack Anexado_Track();

// Stream forms of a track that live above this library (IGC, GPX), written
// to or read from a file that is already open (copies through memory).
// Registered by format name in any case; an empty function removes one.
using TGrabaStreamTrack = std::function<bool(TVolGPS&, TFicheroQOR&, DString& error)>;
using TLeeStreamTrack = std::function<bool(TVolGPS&, TFicheroQOR&, DString& error)>;
void Registra_Grabador_Stream_Track(const DString& formato, TGrabaStreamTrack graba);
void Registra_Lector_Stream_Track(const DString& formato, TLeeStreamTrack lee);
TGrabaStreamTrack Grabador_Stream_Track(const DString& formato);
TLeeStreamTrack Lector_Stream_Track(const DString& formato);
