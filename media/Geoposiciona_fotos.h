#pragma once
// Geotagging photos from a recorded track: each photo's camera time (local
// time of the camera, plus the track's time difference, plus a correction)
// is matched to the track's times; the photo takes the interpolated
// position and/or is attached to the track point at that time.
//
// The matching only reads the track and the photos and may run on a worker;
// its results are applied afterwards by the main thread, so a repaint never
// sees half-changed photos.
#include <cstdint>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Punt_coords.h"
#include "Temps.h"

class TFotos;
class TMonitorProc;
class TVolGPS;

// One matched photo: named by its element id.
struct TGeoposicionFoto {
  uint64_t Id_Foto = 0;
  TPuntoCoord Posicion;  // interpolated, or the point's own when attaching
  int Punto = -1;        // the first track point at or after the photo time
};

// The task's input and output.
struct TDades {
  TVolGPS* Track = nullptr;
  TFotos* Carpeta = nullptr;
  TStringNomFitx Nombre_Track;
  TDifTemps Offset;
  bool Adjunta = false;
  bool Posiciona = false;
  int Num_Posicionadas = 0;
  int Num_Adjuntadas = 0;
  std::vector<TGeoposicionFoto> Resultados;
};

// The process-wide record (zero offset when the program starts).
extern TDades Dades_Geoposiciona;

// Matches every photo held directly by the folder; changes nothing.
void Calcula_Geoposiciones(TVolGPS& track, TFotos& carpeta, const TDifTemps& offset, bool adjunta,
                           std::vector<TGeoposicionFoto>& resultados, DString& error, TMonitorProc* monitor);
// Applies matches: positions (photo marked modified) and attachments (track
// marked modified, the IGC text kept from its file dropped as after any point
// edit); the counts are of photos changed.
void Aplica_Geoposiciones(TVolGPS& track, TFotos& carpeta, const std::vector<TGeoposicionFoto>& resultados,
                          bool adjunta, bool posiciona, int& posicionadas, int& adjuntadas);

// Both steps on the calling thread.
bool Geoposiciona_Fotos_Track(TVolGPS& track, TFotos& carpeta, TStringNomFitx& nombre_track, DString& error,
                              const TDifTemps& offset, TMonitorProc* monitor, bool adjunta, bool posiciona,
                              int& posicionadas, int& adjuntadas);

// The slow task (a TDades as dato): the matching only, into Resultados; the
// caller applies them on the main thread with Aplica_Dades. Always true.
bool Geoposiciona_Fotos(void* dato, DString& error, TMonitorProc* monitor);
void Aplica_Dades(TDades& d);
