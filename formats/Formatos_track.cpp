/*
 * Turns line-based logs into points of a track. The HRM, CSV, NMEA and APRS readers open the file,
 * name and flag the track through Prepara_Track, then pull lines from Siguiente_Linea and append
 * points; Lee_TXT leaves the parsing to the MapSource reader and names the track afterwards. As
 * the track may already hold points, Lee_CSV_Pulso and Lee_NMEA judge success by whether the count
 * grew. A damaged NMEA or APRS line costs that line alone, and the last message is kept in case
 * nothing could be read.
 */
#include "Formatos_track.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Datos_gps_actual.h"
#include "Enteros.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Mapsource.h"
#include "Nmea_tx.h"
#include "Prot_aprs.h"
#include "Vol_gps.h"

namespace {

// The data field of heart rates and its width in IGC B records.
constexpr int CAMPO_PULSO = 56;

bool Abre_Lectura(TFicheroQOR& f, const DString& fichero, DString& error) {
  if (f.Abre(fichero.Texto(), MODO_LEER | MODO_TEXTO)) return true;
  error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero.Texto());
  return false;
}

// The next line with text; false at the end of the file.
bool Siguiente_Linea(TFicheroQOR& f, DString& linea) {
  for (;;) {
    f.Lee_Linea(linea);
    // The text is tested before the end of the file, so a last line without a line end is still
    // delivered.
    if (!linea.Es_Vacia()) return true;
    if (f.Fin_Fichero()) return false;
  }
}

// Called once the file is open, so a failed open leaves the track's name and flags as they were.
void Prepara_Track(TVolGPS& vol, const DString& fichero) {
  vol.Fichero.Copia(fichero);
  vol.Pon_Flag(FLAG_ELEM_NUEVO, true);
}

void Sin_Desfase_Propio(TVolGPS& vol) {
  vol.Tiene_Desfase_Horario = false;
  vol.Desfase_Horario = TDifTemps();
}

void Anyade_Pulso(TVolGPS& vol, const TTempsUTC& hora, int pulso) {
  TPuntVol& p = vol.Puntos.Nuevo_Elem();
  Pon_Posicion_Fija(p);
  p.Hora = hora;
  // The pulse is held to the range of int16_t before the cast: -5 is stored as 0 and 40000 as
  // 32767, where a bare cast would wrap.
  p.Pon_Pulso(int16_t(pulso < 0 ? 0 : pulso > 32767 ? 32767 : pulso));
}

// A whole field read as a number (blanks around it allowed).
bool Numero_Completo(const std::string& campo, double& valor) {
  const char* p = campo.c_str();
  char* fin = nullptr;
  valor = std::strtod(p, &fin);
  // strtod leaves fin at the start when it finds no number, which also rejects an empty field.
  // With the check for trailing text, "72 " passes and "72x" does not.
  if (fin == p) return false;
  while (*fin == ' ' || *fin == '\t' || *fin == '\r') ++fin;
  return *fin == 0;
}

// A first line that names latitude and longitude columns.
bool Cabecera_De_Posiciones(const char* linea) {
  bool lat = false, lon = false;
  std::string campo;
  // The terminating zero is handled as a separator too, so the last column is tested before the
  // loop ends. Names are lowered as they are collected and stripped of quotes and blanks:
  // "Latitude";Lon counts as both columns.
  for (const char* p = linea;; ++p) {
    if (*p == ',' || *p == ';' || *p == '\t' || *p == 0) {
      size_t a = campo.find_first_not_of(" \"");
      size_t b = campo.find_last_not_of(" \"\r");
      const std::string n = a == std::string::npos ? std::string() : campo.substr(a, b - a + 1);
      if (n == "lat" || n == "latitude") lat = true;
      if (n == "lon" || n == "long" || n == "longitude") lon = true;
      campo.clear();
      if (*p == 0) break;
    } else {
      campo += char(std::tolower(static_cast<unsigned char>(*p)));
    }
  }
  return lat && lon;
}

}  // namespace

void Pon_Posicion_Fija(TPuntVol& p) {
  TPuntoUTM u(500000.0, 4500000.0, TZonaUTM(31, 'T'), 0.f);
  TPuntoCoord c;
  if (c.Asigna_UTM(u)) p.Coord = c;
}

// The first value wins: a field is filled only while it holds its "unknown" mark, told by limits
// such as -0.5 for the course and -999 for altitudes. A speed of 0 also counts as lacking. So a
// GGA with altitude followed by an RMC with speed at the same time ends as one point with both.
bool Fusiona_Punto_Igual_Tiempo(TVolGPS& vol, const TPuntVol& p) {
  if (vol.Num_Puntos() == 0) return false;
  TPuntVol& u = vol.Ultimo_Punto();
  if (!(u.Hora == p.Hora)) return false;
  if (u.Velocidad <= 0.f && p.Velocidad > 0.f) u.Velocidad = p.Velocidad;
  if (u.Rumbo < -0.5f && p.Rumbo > -0.5f) u.Rumbo = p.Rumbo;
  if (u.Coord.Altitud < -999.f && p.Coord.Altitud >= -999.f) u.Coord.Altitud = p.Coord.Altitud;
  if (u.Alt_GPS < -999.f && p.Alt_GPS >= -999.f) u.Alt_GPS = p.Alt_GPS;
  if (u.Alt_Baro < -999.f && p.Alt_Baro >= -999.f) u.Alt_Baro = p.Alt_Baro;
  if (u.Satelites < 0 && p.Satelites >= 0) u.Satelites = p.Satelites;
  // Just the position bit is taken over; the other state bits of the new point are ignored.
  u.Estado = uint8_t(u.Estado | (p.Estado & ESTADO_PUNTO_POSICION));
  return true;
}

// ---------------------------------------------------------------- HRM

bool Lee_HRM(TVolGPS& vol, const DString& fichero, DString& error) {
  TFicheroQOR f;
  if (!Abre_Lectura(f, fichero, error)) return false;
  Prepara_Track(vol, fichero);
  Sin_Desfase_Propio(vol);
  // The current local time stands in for a date or start time that is missing or does not read.
  TTempsLocal inicio = TTempsLocal::Ahora();
  double intervalo = 0;
  DString linea;
  bool datos = false;
  while (Siguiente_Linea(f, linea)) {
    if (linea == "[HRData]") {
      datos = true;
      break;
    }
    const std::string l = linea.Texto();
    const size_t igual = l.find('=');
    if (igual == std::string::npos) continue;
    const std::string clave = l.substr(0, igual), valor = l.substr(igual + 1);
    if (clave == "Date" && valor.size() >= 8) {
      // Each header value is tried on a copy, so an invalid one leaves the start as it was.
      // Date=20240315 is cut into 2024, 03 and 15.
      TTempsLocal t = inicio;
      t.Anyo = std::atoi(valor.substr(0, 4).c_str());
      t.Mes = std::atoi(valor.substr(4, 2).c_str());
      t.Dia = std::atoi(valor.substr(6, 2).c_str());
      if (t.Es_Valido()) inicio = t;
    } else if (clave == "StartTime") {
      TTempsLocal t = inicio;
      if (t.Lee_Hora(valor.c_str()) && t.Es_Valido()) inicio = t;
    } else if (clave == "Interval") {
      intervalo = std::atof(valor.c_str());
    }
  }
  TTempsUTC hora;
  inicio.A_UTC(hora, Desfase_Horario);
  // Without an "[HRData]" line datos stays false, no sample is read, and the call still returns
  // true.
  while (datos && Siguiente_Linea(f, linea)) {
    // Samples whose time runs past any calendar (a damaged interval) are dropped.
    if (hora.Es_Valido()) Anyade_Pulso(vol, hora, Entero_O(std::atof(linea.Texto()), 0));
    // The clock advances for a dropped sample as well, so position in the list fixes the time:
    // with an interval of 5 the third sample lies 10 seconds after the start.
    hora.Suma(TDifTemps(intervalo));
  }
  vol.Campos_Punto.Anyade_Campo(CAMPO_PULSO, 3);
  return true;
}

// ---------------------------------------------------------------- heart-rate CSV

bool Lee_CSV_Pulso(TVolGPS& vol, const DString& fichero, DString& error) {
  TFicheroQOR f;
  if (!Abre_Lectura(f, fichero, error)) return false;
  Prepara_Track(vol, fichero);
  Sin_Desfase_Propio(vol);
  const int antes = vol.Num_Puntos();
  TTempsUTC inicio;
  inicio.Pon_Ahora();
  DString linea;
  bool quedan = Siguiente_Linea(f, linea);
  // A table of positions (GPSBabel's unicsv and the like) is no heart-rate
  // export, whatever its rows would parse as.
  if (quedan && Cabecera_De_Posiciones(linea.Texto())) {
    error = formatos::Error_Sin_Puntos;
    return false;
  }
  // The line read above was the first, so two more bring the count to three and the condition
  // below reads the fourth. Only lines with text count, because Siguiente_Linea passes over empty
  // ones.
  for (int i = 1; i < 3 && quedan; ++i) quedan = Siguiente_Linea(f, linea);
  if (quedan && Siguiente_Linea(f, linea)) {
    const char* coma = std::strchr(linea.Texto(), ',');
    TTempsUTC t = inicio;
    // If the text after the comma is no valid date, samples are timed from the moment of reading.
    if (coma && t.Lee_Fecha_ISO(coma + 1) && t.Es_Valido()) inicio = t;
    // Passes the fifth and sixth lines, leaving the loop below to begin with the seventh.
    for (int i = 0; i < 2 && quedan; ++i) quedan = Siguiente_Linea(f, linea);
  } else {
    quedan = false;
  }
  while (quedan && Siguiente_Linea(f, linea)) {
    if (linea == "END") break;
    const std::string l = linea.Texto();
    const size_t c1 = l.find(',');
    if (c1 == std::string::npos) continue;
    const size_t c2 = l.find(',', c1 + 1);
    double segundos = 0, pulso = 0;
    // Fields that are no numbers make no sample; a pulse no int holds, or a
    // time past any calendar, makes the line bad.
    if (!Numero_Completo(l.substr(0, c1), segundos) ||
        !Numero_Completo(l.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1), pulso))
      continue;
    int valor = 0;
    // strtod also accepts "nan" and "inf", so seconds must be tested for being finite before they
    // reach the time arithmetic.
    if (!Entero_En_Rango(pulso, valor) || !std::isfinite(segundos)) continue;
    // Each time is counted from the start, not from the previous sample, so a skipped line does
    // not shift later ones: "90,72" is a pulse of 72 at start + 90 s.
    TTempsUTC t = inicio;
    t.Suma(TDifTemps(segundos));
    if (!t.Es_Valido()) continue;
    Anyade_Pulso(vol, t, valor);
  }
  if (vol.Num_Puntos() == antes) {
    error = formatos::Error_Sin_Puntos;
    return false;
  }
  vol.Campos_Punto.Anyade_Campo(CAMPO_PULSO, 3);
  return true;
}

// ---------------------------------------------------------------- NMEA log

namespace {

// The sentences that move the fix; other sentences are not positions.
bool Actualiza_Fix(const TComandaNMEA& s, TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) {
  if (s.Tipo == "GGA") return s.Lee_GGA(d, ajustes);
  if (s.Tipo == "RMC") return s.Lee_RMC(d, ajustes);
  if (s.Tipo == "GLL") return s.Lee_GLL(d, ajustes);
  return false;
}

}  // namespace

bool Lee_NMEA(TVolGPS& vol, const DString& fichero, DString& error, int* descartadas) {
  if (descartadas) *descartadas = 0;
  TFicheroQOR f;
  if (!Abre_Lectura(f, fichero, error)) return false;
  Prepara_Track(vol, fichero);
  const int antes = vol.Num_Puntos();
  // One d serves the whole log: what a sentence sets in it stays for the following ones unless the
  // loop resets it or a reader overwrites it.
  TDatosGPSActual d;
  d.Sin_Reloj = true;
  const TAjustesPuertoNMEA ajustes;  // positions on WGS 84
  int leidas = 0, malas = 0;
  DString ultimo_error;
  DString linea;
  while (Siguiente_Linea(f, linea)) {
    TComandaNMEA_Rx s;
    TErrorPr e;
    if (!s.Analiza(linea.Texto(), e)) {
      ++malas;
      ultimo_error = e.Mensaje;
      continue;
    }
    // A sentence that carries no checksum is accepted; only one that is present and does not match
    // rejects it.
    if (s.Hay_Checksum && !s.Checksum_Confirmado) {
      ++malas;
      ultimo_error = "Wrong NMEA checksum: ";
      ultimo_error.Anade_Texto(linea.Texto());
      continue;
    }
    // Track sentences bring a complete point, which is appended without merging. An exception of
    // either type caught here costs one sentence, not the whole read.
    if (s.Tipo == "GNTRK") {
      TPuntVol p;
      try {
        s.Lee_PMGNTRK(p);
      } catch (const TErrorPr& t) {
        ++malas;
        ultimo_error = t.Mensaje;
        continue;
      } catch (const DString& t) {
        ++malas;
        ultimo_error = t;
        continue;
      }
      ++leidas;
      vol.Puntos.Nuevo_Elem() = p;
      continue;
    }
    // Values a sentence does not carry must not come from an earlier one.
    d.Velocidad = -1;
    // The altitude marks are copied into the point below as they are, and -9999 lies under the
    // -999 limit of Fusiona_Punto_Igual_Tiempo, so another sentence of the same time can fill
    // them.
    d.Rumbo = -1;
    d.Satelites = -1;
    d.Alt_GPS = -9999.f;
    d.Coord.Altitud = -9999.f;
    // This antes is a position; inside the loop it hides the point count of the same name that the
    // final test uses.
    const TPuntoCoord antes = d.Coord;
    if (!Actualiza_Fix(s, d, ajustes)) {
      if (s.Tipo == "GGA" || s.Tipo == "RMC" || s.Tipo == "GLL") {
        // Too few fields or a position that does not read.
        ++malas;
        ultimo_error = "Error in NMEA sentence: ";
        ultimo_error.Anade_Texto(linea.Texto());
        // A failed reader may have changed part of the position, so the last good one is put back
        // before the next sentence.
        d.Coord = antes;
      }
      continue;
    }
    // Counted before the position is tested: a log of readable but void fixes ends with
    // Error_Sin_Puntos, not with the message of some damaged line.
    ++leidas;
    if (!d.Posicion_Valida()) continue;
    TPuntVol p;
    p.Coord = d.Coord;
    p.Alt_GPS = d.Alt_GPS;
    p.Hora = d.Hora;
    // Satelites is cast to int8_t, so larger counts stop at 127 instead of turning negative, which
    // would read as unknown.
    if (d.Satelites >= 0) p.Satelites = int8_t(d.Satelites > 127 ? 127 : d.Satelites);
    if (d.Velocidad >= 0) p.Velocidad = float(d.Velocidad);
    if (d.Rumbo >= 0) p.Rumbo = float(d.Rumbo);
    p.Estado = uint8_t(d.Fix ? (p.Estado | ESTADO_PUNTO_POSICION) : (p.Estado & ~ESTADO_PUNTO_POSICION));
    if (!Fusiona_Punto_Igual_Tiempo(vol, p)) vol.Puntos.Nuevo_Elem() = p;
  }
  if (descartadas) *descartadas = malas;
  if (leidas == 0 && malas > 0) {
    error = ultimo_error;
    return false;
  }
  // Only void fixes, or no sentence at all: no track to open.
  if (vol.Num_Puntos() == antes) {
    error = formatos::Error_Sin_Puntos;
    return false;
  }
  // A fix read before any sentence gave the date.
  if (vol.Num_Puntos() > 2 && vol.Punto(0).Hora.Anyo == 0 && vol.Punto(1).Hora.Anyo >= 1990)
    vol.Puntos.Borra_Elem(0);
  return true;
}

// ---------------------------------------------------------------- APRS log

bool Lee_APRS(TVolGPS& vol, const DString& fichero, DString& error, int* descartadas) {
  if (descartadas) *descartadas = 0;
  TFicheroQOR f;
  if (!Abre_Lectura(f, fichero, error)) return false;
  Prepara_Track(vol, fichero);
  TDatosGPSActual d;
  int leidas = 0, malas = 0;
  DString ultimo_error;
  DString linea;
  while (Siguiente_Linea(f, linea)) {
    // Receivers print short noise lines between packets.
    if (linea.Longitud() <= 6) continue;
    TErrorPr e;
    switch (Decodifica_Linea_APRS(linea.Texto(), d, e, 0)) {
      case TResultadoAPRS::Error:
        ++malas;
        ultimo_error = e.Mensaje;
        break;
      case TResultadoAPRS::Posicion:
        ++leidas;
        // A packet without a fix counts as read but gives no point.
        if (d.Fix) {
          TPuntVol& p = vol.Puntos.Nuevo_Elem();
          p.Coord = d.Coord;
          p.Alt_GPS = d.Alt_GPS;
          p.Hora = d.Hora;
        }
        break;
      case TResultadoAPRS::Sin_Posicion:
        ++leidas;
        break;
    }
  }
  if (descartadas) *descartadas = malas;
  if (leidas == 0 && malas > 0) {
    error = ultimo_error;
    return false;
  }
  // Unlike Lee_NMEA, a log whose packets were read but held no position succeeds and leaves the
  // track without new points.
  return true;
}

// ---------------------------------------------------------------- MapSource, GPS time

bool Lee_TXT(TVolGPS& vol, const DString& fichero, DString& error) {
  if (!Lee_Texto_MapSource(fichero, error, nullptr, nullptr, &vol)) return false;
  vol.Fichero.Copia(fichero);
  // Must follow the copy, which would bring the old extension back: "ruta.txt" becomes "ruta.TRK".
  vol.Fichero.Cambia_Extension("TRK");
  vol.Desmarca_Modificado();
  vol.Pon_Flag(FLAG_ELEM_NUEVO, true);
  return true;
}

void Resta_Segundos_GPS(TVolGPS& vol) {
  // Changes the times in place, so a second call on the same track takes off another 13 seconds.
  for (int i = 0; i < vol.Num_Puntos(); ++i) vol.Punto(i).Hora.Resta(TDifTemps(13.0));
}
