/*
 * Places photos on a recorded track by time, in two steps that share only a list of matches. The
 * first turns each photo's EXIF date into track time and looks up a point and a position; the
 * second finds the photos again by id and changes them and the track. Geoposiciona_Fotos and
 * Aplica_Dades run the steps apart, passing everything through one TDades, while
 * Geoposiciona_Fotos_Track runs both in one call.
 */
#include "Geoposiciona_fotos.h"

#include "Cjto_fotos.h"
#include "Contenedor.h"
#include "Monitor_proc.h"
#include "Punt_vol.h"
#include "Vol_gps.h"

TDades Dades_Geoposiciona;

void Calcula_Geoposiciones(TVolGPS& track, TFotos& carpeta, const TDifTemps& offset, bool adjunta,
                           std::vector<TGeoposicionFoto>& resultados, DString& error, TMonitorProc* monitor) {
  resultados.clear();
  if (monitor) monitor->Inicia(carpeta.Num_Fotos());
  const TDifTemps diferencia = track.Diferencia_Horaria();
  for (TFoto* f : carpeta.Fotos) {
    // Cancelling keeps the matches found so far, so the list is shorter, not empty.
    if (monitor && monitor->Cancelado()) break;
    TTempsLocal local;
    if (f && f->Exif.Lee_Fecha(local, error)) {
      // The camera's clock reading is first taken as if it were UTC, then both corrections are
      // added: 14:00:00 with a difference of -2 h and an offset of +30 s is looked up as 12:00:30.
      TTempsUTC t = TTempsUTC::TTempsUTC_Copia(local);
      t.Suma(diferencia);
      t.Suma(offset);
      const int i = track.Indice_Punto_Tiempo(t, false);
      TEstadoTrack estado;
      estado.Peticion = ESTADO_POSICION;
      // A photo whose time finds no point or no valid position gets no entry, and the loop goes
      // on.
      if (i >= 0 && track.Interpola_Tiempo(t, estado) && estado.Posicion.Es_Valida()) {
        TGeoposicionFoto r;
        r.Id_Foto = f->Id_Elemento();
        r.Punto = i;
        // When attaching, the point's own coordinate is used, so the photo lies exactly on the
        // point that holds it.
        r.Posicion = adjunta ? track.Punto(i).Coord : estado.Posicion;
        resultados.push_back(r);
      }
    }
    if (monitor) monitor->Avanza(1);
  }
}

void Aplica_Geoposiciones(TVolGPS& track, TFotos& carpeta, const std::vector<TGeoposicionFoto>& resultados,
                          bool adjunta, bool posiciona, int& posicionadas, int& adjuntadas) {
  posicionadas = 0;
  adjuntadas = 0;
  if (!adjunta && !posiciona) return;
  for (const TGeoposicionFoto& r : resultados) {
    TFoto* foto = nullptr;
    // Searching by id means a photo that left the folder after the matching is simply skipped.
    for (TFoto* f : carpeta.Fotos)
      if (f && f->Id_Elemento() == r.Id_Foto) foto = f;
    if (!foto) continue;
    if (adjunta && track.Existe_Punto(r.Punto)) {
      TPuntVol& p = track.Punto(r.Punto);
      if (!p.Adjuntos) p.Adjuntos = new TContenedor(&track);
      p.Adjuntos->Anyade_Fichero(foto->Fichero.Texto(), "", 0);
      ++adjuntadas;
    }
    if (posiciona) {
      foto->Posicion = r.Posicion;
      foto->Marca_Modificado();
      ++posicionadas;
    }
  }
  if (adjuntadas > 0) {
    track.Marca_Modificado();
    // The IGC text kept from the file would be written back without the
    // attachments: a changed track is written from its points (and signed
    // anew when the program signed it).
    track.Anula_IGC_Original_Edicion();
  }
}

bool Geoposiciona_Fotos_Track(TVolGPS& track, TFotos& carpeta, TStringNomFitx& nombre_track, DString& error,
                              const TDifTemps& offset, TMonitorProc* monitor, bool adjunta, bool posiciona,
                              int& posicionadas, int& adjuntadas) {
  posicionadas = 0;
  adjuntadas = 0;
  if (monitor) monitor->Inicia(carpeta.Num_Fotos());
  if (!adjunta && !posiciona) return true;
  std::vector<TGeoposicionFoto> resultados;
  Calcula_Geoposiciones(track, carpeta, offset, adjunta, resultados, error, monitor);
  Aplica_Geoposiciones(track, carpeta, resultados, adjunta, posiciona, posicionadas, adjuntadas);
  nombre_track = track.Fichero;
  return true;
}

bool Geoposiciona_Fotos(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDades*>(dato);
  d->Resultados.clear();
  d->Num_Posicionadas = 0;
  d->Num_Adjuntadas = 0;
  if (!d->Track || !d->Carpeta) return true;
  if (monitor) monitor->Inicia(d->Carpeta->Num_Fotos());
  if (!d->Adjunta && !d->Posiciona) return true;
  Calcula_Geoposiciones(*d->Track, *d->Carpeta, d->Offset, d->Adjunta, d->Resultados, error, monitor);
  return true;
}

void Aplica_Dades(TDades& d) {
  if (!d.Track || !d.Carpeta) return;
  if (!d.Adjunta && !d.Posiciona) return;
  Aplica_Geoposiciones(*d.Track, *d.Carpeta, d.Resultados, d.Adjunta, d.Posiciona, d.Num_Posicionadas,
                       d.Num_Adjuntadas);
  d.Nombre_Track = d.Track->Fichero;
  // Emptied so that a second call cannot apply the same matches again.
  d.Resultados.clear();
}
