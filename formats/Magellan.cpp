/*
 * Writes a track as a log of NMEA sentences and reads such a log back, appending to the track.
 * TComandaNMEA composes each line and TComandaNMEA_Rx parses and checks it; the track is
 * recalculated once, after the last line.
 */
#include "Magellan.h"

#include <cstring>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Nmea_tx.h"
#include "Vol_gps.h"

bool Guarda_Magellan(TVolGPS& vol, DString& error) { return Guarda_Magellan_En(vol, vol.Fichero.Cadena, error); }

bool Guarda_Magellan_En(TVolGPS& vol, const DString& fichero, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(fichero.Texto(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero.Texto());
    return false;
  }
  bool bien = true;
  for (int i = 0; i < vol.Num_Puntos() && bien; ++i) {
    TComandaNMEA s;
    s.Escribe_PMGNTRK(vol.Punto(i));
    DString linea;
    s.Compone_Linea(linea);
    bien = f.Graba_Bloque(linea.Texto(), linea.Longitud());
  }
  // The checksum is fixed along with the text: 3D is the exclusive or of the characters between
  // '$' and '*'.
  static const char fin[] = "$PMGNCMD,END*3D\r\n";
  if (bien) bien = f.Graba_Bloque(fin, int64_t(std::strlen(fin)));
  // Must come before Cierra, so that closing knows the write failed and the older file is kept.
  if (!bien) f.Marca_Error_Escritura();
  if (!f.Cierra() || !bien) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero.Texto());
    return false;
  }
  return true;
}

bool Lee_Magellan(TVolGPS& vol, const DString& fichero, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(fichero.Texto(), MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero.Texto());
    return false;
  }
  DString linea;
  for (;;) {
    // An empty result can be a blank line or the end; only Fin_Fichero tells them apart.
    f.Lee_Linea(linea);
    if (linea.Es_Vacia()) {
      if (f.Fin_Fichero()) break;
      continue;
    }
    if (std::strncmp(linea.Texto(), "$PMGNTRK", 8) != 0) continue;
    TComandaNMEA_Rx s;
    TErrorPr e;
    if (!s.Analiza(linea.Texto(), e)) {
      error = e.Mensaje;
      return false;
    }
    // A sentence without a checksum is accepted.
    if (s.Hay_Checksum && !s.Checksum_Confirmado) {
      error = "Wrong NMEA checksum: ";
      error.Anade_Texto(linea.Texto());
      return false;
    }
    // Filled apart from the track, so an exception leaves no half-read point in it.
    TPuntVol p;
    try {
      s.Lee_PMGNTRK(p);
    } catch (const TErrorPr&) {
      error = "Error reading Magellan log file.";
      return false;
    } catch (const DString&) {
      error = "Error reading Magellan log file.";
      return false;
    }
    vol.Puntos.Nuevo_Elem() = p;
  }
  vol.Recalculo_Pendiente = true;
  vol.Recalculate(true);
  if (vol.Num_Puntos() == 0) {
    error = "Error reading Magellan log file.";
    return false;
  }
  return true;
}
