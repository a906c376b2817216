/*
 * Reads the tab-separated text that MapSource exports into a waypoint list, a route or a track,
 * depending on which pointers the caller gives. The order of lines matters: Grid and Datum lines
 * set how later positions are read, a Header line sets the columns of the records after it, and a
 * route finds its waypoints among those already read. Each record is split into fields, which the
 * position, altitude and time readers then convert. A file that gives nothing of the kind asked
 * for is a failure.
 */
#include "Mapsource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Color_ig.h"
#include "Datums.h"
#include "Elipsoide.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Garmin_icons.h"
#include "Formatos_track.h"
#include "Idioma_gps.h"
#include "Lineas_texto.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Vol_gps.h"

namespace {

// Splits at each separator. Keeping empty pieces preserves column numbers, so "a", two tabs and
// "b" give three fields; dropping them lets a run of blanks count as one.
std::vector<std::string> Trocea(const std::string& s, char sep, bool vacios) {
  std::vector<std::string> r;
  size_t i = 0;
  for (;;) {
    const size_t j = s.find(sep, i);
    std::string t = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (vacios || !t.empty()) r.push_back(t);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

// The grid text without its degree signs (the file may carry them in
// Windows-1252 or UTF-8, as º or °).
std::string Sin_Grados(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The UTF-8 sign takes two bytes, C2 B0 or C2 BA. Dropping only the second would leave a C2
    // behind and the grid patterns would not match.
    if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) == 0xB0 ||
                                          static_cast<unsigned char>(s[i + 1]) == 0xBA)) {
      ++i;
      continue;
    }
    if (c == 0xB0 || c == 0xBA) continue;
    r.push_back(s[i]);
  }
  return r;
}

bool Lee_Rejilla(const std::string& texto, TRejillaMapSource& rejilla) {
  const std::string t = Sin_Grados(texto);
  // The patterns are written without degree signs, to match the stripped text. UTM must be the
  // whole field, and an unknown grid leaves rejilla as it was.
  if (t.find("hdddmm.mmm'") != std::string::npos)
    rejilla = TRejillaMapSource::Grados_Minutos;
  else if (t.find("hddd.ddddd") != std::string::npos)
    rejilla = TRejillaMapSource::Grados;
  else if (t.find("hdddmm'ss.s") != std::string::npos)
    rejilla = TRejillaMapSource::Grados_Minutos_Segundos;
  else if (texto == "UTM")
    rejilla = TRejillaMapSource::UTM;
  else
    return false;
  return true;
}

double Numero(const std::string& s) { return Texto_A_Real(s.c_str()); }

bool Negativo(const std::string& parte, char a, char b) { return !parte.empty() && (parte[0] == a || parte[0] == b); }

// Metres from "123 m", "404 ft"; -9999 for an empty field.
float Altitud_Campo(const std::vector<std::string>& campos, int i) {
  // A missing column (-1), a record that is too short and an empty field are treated alike.
  if (i < 0 || size_t(i) >= campos.size() || campos[size_t(i)].empty()) return -9999.f;
  return float(Unidades.De_Unidad_Usuario(Unidades.Valor_Con_Unidad(2, campos[size_t(i)].c_str()), 2));
}

// Where a record's fields stand: the file's "Header" line before the
// records names its columns (MapSource puts Depth, Proximity and Temperature
// before the display mode); without one, MapSource's own order.
struct TColumnasMapSource {
  // Field 0 is the record's key, so columns count from 1. A column of -1 is absent and reads as
  // empty through Campo.
  int nombre = 1, descripcion = 2, posicion = 4, altitud = 5, presentacion = 9, color = 10, simbolo = 11;
  int hora = 2;

  // The columns of waypoint records (trackpoint records when `punto`).
  static TColumnasMapSource De_Cabecera(const std::vector<std::string>& cabecera, bool punto) {
    // Starts from the order used without a header. Trackpoints then have position, time and
    // altitude in columns 1, 2 and 3.
    TColumnasMapSource r;
    if (punto) {
      r.posicion = 1;
      r.altitud = 3;
    }
    auto columna = [&](const char* nombre) {
      // Starts after the word "Header" itself. As that line has the same layout as its records,
      // the index found is the field's index in them.
      for (size_t i = 1; i < cabecera.size(); ++i)
        if (cabecera[i] == nombre) return int(i);
      return -1;
    };
    // A header that does not name the position is not this record's.
    if (columna("Position") < 0) return r;
    // Once a header is accepted its word is final: a title it lacks gives -1 and an empty field,
    // not the value of some other column.
    r.posicion = columna("Position");
    r.altitud = columna("Altitude");
    if (punto) {
      r.hora = columna("Time");
      return r;
    }
    r.nombre = columna("Name");
    r.descripcion = columna("Description");
    r.presentacion = columna("Display Mode");
    r.color = columna("Color");
    r.simbolo = columna("Symbol");
    return r;
  }
};

// Field i of the record, empty when the column is missing.
const std::string& Campo(const std::vector<std::string>& c, int i) {
  // Static, because the function returns a reference that must stay valid when the column is
  // missing.
  static const std::string vacio;
  return i >= 0 && size_t(i) < c.size() ? c[size_t(i)] : vacio;
}

// A text field: MapSource writes the Windows code page, newer programs UTF-8.
DString Texto(const std::string& campo) { return Texto_Campo_Ansi(DString(std::string_view(campo))); }

// Two-digit years split at 50: 07 gives 2007, 50 gives 2050 and 51 gives 1951. With more digits
// the year stands as written.
int Anyo_MapSource(int anyo, size_t cifras) {
  if (cifras > 2) return anyo;
  return anyo <= 50 ? 2000 + anyo : 1900 + anyo;
}

}  // namespace

bool Lee_Posicion_MapSource(const char* texto, TRejillaMapSource rejilla, int datum, TPuntoCoord& c,
                            DString& error) {
  const std::vector<std::string> p = Trocea(texto ? texto : "", ' ', false);
  if (p.size() < 2) {
    error = "Error 3 reading Garmin TXT file";
    return false;
  }
  double lat = 0, lon = 0;
  const char* error_angulo = nullptr;
  switch (rejilla) {
    case TRejillaMapSource::Grados:
      // The pieces are never empty, so substr(1) cannot throw; a hemisphere letter with no digits
      // is noted here and refused after the switch. "N41.5 W2.25" gives 41.5 and -2.25.
      if (p[0].size() < 2 || p[1].size() < 2) error_angulo = "Error 3 reading Garmin TXT file";
      lat = Numero(p[0].substr(1));
      lon = Numero(p[1].substr(1));
      if (Negativo(p[0], 'S', 's')) lat = -lat;
      if (Negativo(p[1], 'W', 'w')) lon = -lon;
      break;
    case TRejillaMapSource::Grados_Minutos:
      if (p.size() < 4) {
        error = "Error 5 reading Garmin TXT file";
        return false;
      }
      if (p[0].size() < 2 || p[2].size() < 2) error_angulo = "Error 4 reading Garmin TXT file";
      // "N41 30.000" gives 41 + 30/60 = 41.5. The sign is applied after the sum; otherwise "S41
      // 30.000" would give -40.5 instead of -41.5.
      lat = Numero(p[0].substr(1)) + Numero(p[1]) / 60.0;
      lon = Numero(p[2].substr(1)) + Numero(p[3]) / 60.0;
      if (Negativo(p[0], 'S', 's')) lat = -lat;
      if (Negativo(p[2], 'W', 'w')) lon = -lon;
      break;
    case TRejillaMapSource::Grados_Minutos_Segundos:
      if (p.size() < 6) {
        error = "Error 6 reading Garmin TXT file";
        return false;
      }
      if (p[0].size() < 2 || p[3].size() < 2) error_angulo = "Error 7 reading Garmin TXT file";
      // "N41 30 36.0" gives 41 + 0.5 + 0.01 = 41.51.
      lat = Numero(p[0].substr(1)) + Numero(p[1]) / 60.0 + Numero(p[2]) / 3600.0;
      lon = Numero(p[3].substr(1)) + Numero(p[4]) / 60.0 + Numero(p[5]) / 3600.0;
      if (Negativo(p[0], 'S', 's')) lat = -lat;
      if (Negativo(p[3], 'W', 'w')) lon = -lon;
      break;
    case TRejillaMapSource::UTM: {
      TPuntoUTM u;
      // Zone number and letter are separate pieces, "31" and "T", and are joined as "31T"; easting
      // and northing follow.
      const std::string zona = p[0] + p[1];
      const std::string este = p.size() > 2 ? p[2] : "", norte = p.size() > 3 ? p[3] : "";
      if (!u.Lee_Textos(este.c_str(), norte.c_str(), zona.c_str(), error)) return false;
      TPuntoGrados g;
      // This call takes the file's datum and -1 for the configured one, so this case returns
      // without the conversion at the end.
      if (!TM_a_Grados(u, g, datum, -1, error)) return false;
      c.Longitud = g.x;
      c.Latitud = g.y;
      return true;
    }
  }
  // Written as a negated condition so that a NaN, which fails every comparison, is refused too.
  if (!error_angulo && !(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0))
    error_angulo = rejilla == TRejillaMapSource::Grados_Minutos_Segundos ? "Error 7 reading Garmin TXT file"
                   : rejilla == TRejillaMapSource::Grados_Minutos   ? "Error 4 reading Garmin TXT file"
                                                                    : "Error 3 reading Garmin TXT file";
  if (error_angulo) {
    error = error_angulo;
    return false;
  }
  c.Latitud = lat;
  c.Longitud = lon;
  // With no known datum the position is taken as already in the configured one.
  if (datum >= 0) c.Cambia_Datum(datum, -1);
  return true;
}

// Reads a date and a time separated by blanks, with an optional AM or PM. On false t is unchanged.
bool Lee_Hora_MapSource(const char* texto, TTemps& t) {
  const std::vector<std::string> p = Trocea(texto ? texto : "", ' ', false);
  if (p.size() < 2) return false;
  std::vector<std::string> f;
  {
    std::string campo;
    // Any mix of the three separators is accepted. The last field has none after it and is added
    // once the loop ends.
    for (char ch : p[0]) {
      if (ch == '-' || ch == '/' || ch == '.') {
        f.push_back(campo);
        campo.clear();
      } else {
        campo.push_back(ch);
      }
    }
    f.push_back(campo);
  }
  const std::vector<std::string> h = Trocea(p[1], ':', true);
  if (f.size() < 3 || h.size() < 2) return false;
  TTemps r;
  r.Dia = std::atoi(f[0].c_str());
  r.Mes = std::atoi(f[1].c_str());
  // The day is taken to come first unless the numbers rule it out: "7/25/2009" is swapped to 25
  // July, while "7/8/2009" stays 7 August.
  if (r.Mes > 12) std::swap(r.Dia, r.Mes);
  r.Anyo = Anyo_MapSource(std::atoi(f[2].c_str()), f[2].size());
  r.Hora = std::atoi(h[0].c_str());
  r.Minuto = std::atoi(h[1].c_str());
  // Range first: seconds no float holds are no time, not undefined.
  const double segundo = h.size() > 2 ? Numero(h[2]) : 0.0;
  // The limit of 61 lets a leap second through to Es_Valido.
  if (!(segundo >= 0 && segundo < 61)) return false;
  r.Segundo = float(segundo);
  if (p.size() > 2) {
    // A 12-hour clock: 12 AM is midnight, 12 PM noon.
    const std::string m = p[2];
    const bool am = m == "AM" || m == "am" || m == "a.m.";
    const bool pm = m == "PM" || m == "pm" || m == "p.m.";
    // With AM or PM, hours such as 0 or 13 are refused and not adjusted.
    if ((am || pm) && (r.Hora < 1 || r.Hora > 12)) return false;
    if (am && r.Hora == 12) r.Hora = 0;
    if (pm && r.Hora < 12) r.Hora += 12;
  }
  if (!r.Es_Valido()) return false;
  // Copied only after every check has passed.
  t.Dia = r.Dia;
  t.Mes = r.Mes;
  t.Anyo = r.Anyo;
  t.Hora = r.Hora;
  t.Minuto = r.Minuto;
  t.Segundo = r.Segundo;
  return true;
}

// Reads the file once, line by line, and ignores records for which the caller gave no destination.
// Points are appended to the track, which is not recalculated here.
bool Lee_Texto_MapSource(const DString& fichero, DString& error, TBalizas* balizas, TRuta* ruta,
                         TVolGPS* vol) {
  TFicheroQOR f;
  if (!f.Abre(fichero.Texto(), MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero.Texto());
    return false;
  }
  // What holds until a Grid or Datum line says otherwise: UTM, with positions taken to be in the
  // configured datum.
  TRejillaMapSource rejilla = TRejillaMapSource::UTM;
  int datum = -1;
  bool nuevo_tramo = false;
  std::string nombre_tramo;
  // A bad waypoint clears this but does not stop the reading, so the good ones still reach the
  // list although the result is false.
  bool correcto = true;
  bool ruta_nombrada = false;
  // A route copies its waypoints by name from the file's own waypoint lines.
  std::unique_ptr<TBalizas> propias;
  // Without a list from the caller, the waypoints are kept in a private one that is freed on
  // return.
  if (ruta && !balizas) {
    propias = std::make_unique<TBalizas>(nullptr);
    balizas = propias.get();
  }
  // What this file gave: a file of another kind reads as nothing and fails.
  int balizas_leidas = 0, puntos_leidos = 0;
  // The empty header is there to get the default columns of trackpoints; those of waypoints are
  // the struct's own defaults.
  TColumnasMapSource cw, ct = TColumnasMapSource::De_Cabecera({}, true);
  std::vector<std::string> cabecera;
  DString linea;
  // MapSource files have no comments: a ';' belongs to the text.
  while (Lee_Linea_Entera(f, linea, false)) {
    const std::vector<std::string> c = Trocea(linea.Texto(), '\t', true);
    if (c.size() < 2) continue;
    const std::string& clave = c[0];
    if (clave == "Header") {
      // Held until the next record, whose key tells what kind of record the header describes.
      cabecera = c;
      continue;
    }
    // A header names the columns of the records that follow it.
    if (!cabecera.empty()) {
      if (clave == "Waypoint") cw = TColumnasMapSource::De_Cabecera(cabecera, false);
      if (clave == "Trackpoint") ct = TColumnasMapSource::De_Cabecera(cabecera, true);
      // Cleared after any record, so the header of a Route line is not later applied to waypoints.
      cabecera.clear();
    }
    if (clave == "Grid") {
      if (!Lee_Rejilla(c[1], rejilla)) {
        error = "Senderix will only import UTM or Lat/Lon Garmin TXT files";
        return false;
      }
    } else if (clave == "Datum") {
      DString nombre(c[1].c_str());
      nombre.Quita_Blancos();
      datum = Lista_Datums.Busca_Nombre(nombre.Texto());
    } else if (clave == "Waypoint" && balizas) {
      // Seven fields reach column 6. Display mode, colour and symbol usually stand further on and
      // may be missing.
      if (c.size() < 7) {
        error = "Error 1 reading Garmin TXT waypoint file";
        correcto = false;
        continue;
      }
      TPuntoCoord pos;
      if (!Lee_Posicion_MapSource(Campo(c, cw.posicion).c_str(), rejilla, datum, pos, error)) {
        correcto = false;
        continue;
      }
      auto b = std::make_unique<TBaliza>(balizas);
      b->Nombre_Baliza = Texto(Campo(c, cw.nombre));
      b->Descripcion = Texto(Campo(c, cw.descripcion));
      b->Coord = pos;
      // Must follow the assignment of Coord, which overwrites the altitude as well.
      b->Coord.Altitud = Altitud_Campo(c, cw.altitud);
      TBaliza::Presentacion_Texto(b->Presentacion, Campo(c, cw.presentacion).c_str());
      // Black text on white, set first so that a waypoint without a colour field keeps it.
      b->Color_Fondo = TColorIG(0xFFFFFF);
      b->Color_Texto = TColorIG(0x000000);
      b->Texto_Transparente = 0;
      if (!Campo(c, cw.color).empty()) Color_Por_Nombre(Campo(c, cw.color).c_str(), b->Color_Fondo);
      if (!Campo(c, cw.simbolo).empty())
        b->Simbolo = TGarminIcons::Nombre_de_Nombre_Alternativo(Campo(c, cw.simbolo).c_str());
      balizas->Inserta_Baliza(b.release(), -1, false);
      ++balizas_leidas;
    } else if (clave == "Route" && ruta) {
      // One route is read per file; a second Route line fails the whole reading.
      if (ruta_nombrada) {
        error = Idioma_Rutas.Texto(29);
        return false;
      }
      ruta->Fichero.Copia(rutas::Nombre_Fichero_Seguro(Texto(c[1]).Texto()));
      ruta_nombrada = true;
    } else if (clave == "Route Waypoint" && ruta) {
      const DString nombre = Texto(c[1]);
      // Takes the first waypoint of that name among those already read. A name that is not found
      // is passed over, leaving the route shorter.
      for (int i = balizas->Primer_Indice(); balizas->Existe_Baliza(i); ++i) {
        if (balizas->Baliza(i).Nombre_Baliza != nombre) continue;
        auto b = std::make_unique<TBaliza>(ruta);
        b->Copia(balizas->Baliza(i));
        ruta->Inserta_Baliza(b.release(), -1, false);
        break;
      }
    } else if (clave == "Track" && vol) {
      nombre_tramo = Texto(c[1]).Texto();
      // The section starts at the next trackpoint that can be read, not at this line.
      nuevo_tramo = true;
    } else if (clave == "Trackpoint" && vol) {
      TPuntoCoord pos;
      // Unlike a bad waypoint, a bad trackpoint is just skipped. nuevo_tramo stays set, so the
      // next good point opens the section.
      if (!Lee_Posicion_MapSource(Campo(c, ct.posicion).c_str(), rejilla, datum, pos, error)) continue;
      TPuntVol& p = vol->Puntos.Nuevo_Elem();
      ++puntos_leidos;
      p.Coord = pos;
      // The time is optional: if it cannot be read, the point is kept with the time it was created
      // with.
      if (!Campo(c, ct.hora).empty()) Lee_Hora_MapSource(Campo(c, ct.hora).c_str(), p.Hora);
      const float alt = Altitud_Campo(c, ct.altitud);
      p.Coord.Altitud = alt;
      p.Alt_GPS = alt;
      if (nuevo_tramo) {
        // Zero marks the point as not joined to the one before; the section's name is stored with
        // this first point.
        p.Continua = 0;
        if (!p.Datos_Tramo) p.Datos_Tramo = new TDatosTramoTrack;
        p.Datos_Tramo->Nombre = nombre_tramo.c_str();
        nuevo_tramo = false;
      }
    }
  }
  if (!correcto) return false;
  if (ruta && ruta->Num_Balizas() == 0) {
    error = rutas::Error_Sin_Rutas;
    return false;
  }
  if (vol && puntos_leidos == 0) {
    error = formatos::Error_Sin_Puntos;
    return false;
  }
  // Not tested when a route was asked for, since its own check above already covers that case and
  // the list may be the private one.
  if (balizas && !ruta && balizas_leidas == 0) {
    error = balizas::Error_Sin_Balizas;
    return false;
  }
  return correcto;
}
