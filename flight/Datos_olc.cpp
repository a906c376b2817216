/*
 * Turns a flight track into a scored contest claim and moves that claim to and from files.
 * Inicializa copies the track's texts and times, Optimiza or Optimiza_Reglas fills the route and
 * the track index of each waypoint, and Calcula_Puntos derives legs, closing gap and points from
 * them. The report and the form only print these fields, so they follow the scoring. Optimised
 * routes can also be kept per track in a mutex-guarded map, which Guarda_En_Track fills and
 * Inicializa reads back. Lee_OLC is the reverse of the form's waypoint pairs.
 */
#include "Datos_olc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Config_gps.h"
#include "Datums.h"
#include "Elemento_gps.h"
#include "Fichero_igc.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Punt_grados.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace olc {
const char* const Clases_Planeador[8] = {"0 Unknown", "1 PW5",          "2 Club",         "3 standard",
                                         "4 15-meter", "5 18-meter", "6 Double Sitter", "7 Open"};
const char* const Clases_Ala_Delta[6] = {"1 HG Flexible Wing", "2 HG Rigid Wing",    "3 Paraglider",
                                         "3 Paraglider Open",  "4 Paraglider Sport", "5 Paraglider Tandem"};
const char* const Nombres_Reglas[3] = {"DHV, HG/PG OLC", "Gliders OLC", "French CFD"};

namespace {
// Without a configuration the result is an empty text; otherwise surrounding blanks are stripped
// from the value.
DString Valor_Ini(const char* clave) {
  DString v;
  if (config) config->Lee_Valor(v, "OLC", clave);
  v.Quita_Blancos();
  return v;
}
}  // namespace

DString Servidor_OLC() { return Valor_Ini("Server_Url"); }
DString Servidor_CFD() { return Valor_Ini("CFD_Url"); }

namespace {
// The stored routes, by track, for as long as each track lives: the track's
// destruction hook deletes its route (and calls the hook it had before).
struct TGuardada {
  TRuta* ruta = nullptr;
  // The hook and argument found on the track when its first route was stored; Al_Destruir_Track
  // calls them last, so another user of the hook is still told.
  void (*previo)(void*) = nullptr;
  void* dato_previo = nullptr;
};
// Guards every access to Guardadas(). Both are local statics, built on first use, so they are
// ready whatever the order in which static objects are initialised.
std::mutex& Cerrojo_Guardadas() {
  static std::mutex m;
  return m;
}
std::unordered_map<const TVolGPS*, TGuardada>& Guardadas() {
  static std::unordered_map<const TVolGPS*, TGuardada> g;
  return g;
}
// The entry is copied and erased under the lock, but the route is deleted and the earlier hook
// called after it is released. The mutex is not recursive, so a hook that came back to the stored
// routes while it was held would deadlock.
void Al_Destruir_Track(void* dato) {
  TGuardada g;
  {
    std::lock_guard<std::mutex> l(Cerrojo_Guardadas());
    auto it = Guardadas().find(static_cast<const TVolGPS*>(dato));
    if (it == Guardadas().end()) return;
    g = it->second;
    Guardadas().erase(it);
  }
  delete g.ruta;
  if (g.previo) g.previo(g.dato_previo);
}
}  // namespace

// The lock covers the lookup only. The pointer stays valid until the track's route is replaced or
// the track is destroyed, so callers must not keep it beyond that.
TRuta* Ruta_Guardada(const TVolGPS& track) {
  std::lock_guard<std::mutex> l(Cerrojo_Guardadas());
  auto it = Guardadas().find(&track);
  return it == Guardadas().end() ? nullptr : it->second.ruta;
}

// The first route stored for a track creates its entry and installs the destruction hook. Later
// calls just swap the pointer; a null route leaves the entry in place with a null pointer, so the
// chained earlier hook is not lost.
void Pon_Ruta_Guardada(TVolGPS& track, TRuta* ruta) {
  TRuta* vieja = nullptr;
  {
    std::lock_guard<std::mutex> l(Cerrojo_Guardadas());
    auto it = Guardadas().find(&track);
    if (it == Guardadas().end()) {
      if (!ruta) return;
      TGuardada g;
      g.ruta = ruta;
      // This function's own hook is never recorded as the earlier one, or the chain would lead
      // back to itself.
      if (track.Al_Destruir != Al_Destruir_Track) {
        g.previo = track.Al_Destruir;
        g.dato_previo = track.Datos_Al_Destruir;
      }
      Guardadas()[&track] = g;
      track.Al_Destruir = Al_Destruir_Track;
      track.Datos_Al_Destruir = &track;
      return;
    }
    vieja = it->second.ruta;
    it->second.ruta = ruta;
  }
  // Storing the same pointer again must not delete it, as the map still holds it.
  if (vieja != ruta) delete vieja;
}

// A temporary claim without a track is enough, since the reader touches only the route and the
// error text.
bool Lee_Ruta_OLC(TRuta& ruta, const DString& fichero, DString& error) {
  TDatosOLC datos;
  datos.Ruta_OLC = &ruta;
  return datos.Lee_OLC(fichero.Texto(), error);
}
}  // namespace olc

namespace {

double Porcentaje_Triangulo() { return config ? config->Guilty_Triangle_Percent.Valor() : 20.0; }

TTemps Fecha_Nacimiento_Defecto() {
  return config ? config->Default_Birth_Date.Get_Valor() : TTemps::TTemps_Fecha(1971, 11, 23);
}

DString Hora(const TTemps& t) {
  DString s;
  t.Texto_Hora(s);
  return s;
}

// The key brings its own '='. The line break after '&' only separates pairs in the plain text;
// Codifica_URL drops it, which makes the form a single line.
void Par(DString& out, const char* clave, const char* valor) {
  out.Anade_Texto(clave);
  out.Anade_Texto(valor);
  out.Anade_Texto("&\r\n");
}

void Par(DString& out, const char* clave, int valor) {
  DString v;
  v.Formatea("%d", valor);
  Par(out, clave, v.Texto());
}

DString Texto_Distancia(double metros, bool con_nombre) {
  DString s;
  int codigo = -1;
  Unidades.Texto_Distancia(metros, codigo, s, false, 0, con_nombre);
  return s;
}

// The range is checked before the track is asked, so -1, the mark for a waypoint without a track
// point, may be passed in.
bool Existe_Punto(TVolGPS* t, int i) { return t && i >= 0 && i < t->Num_Puntos() && t->Existe_Punto(i); }

}  // namespace

TDatosOLC::TDatosOLC() { std::fill(Indices_Puntos, Indices_Puntos + 10, -1); }

TDatosOLC::~TDatosOLC() = default;

// Words end at a blank or an underscore, and runs of these yield no empty words. The last word
// becomes the surname: "A_B  C" gives "A B" and "C". With fewer than two words the whole text goes
// unchanged into the first names and the surname is emptied. Words past the 64th are ignored.
void TDatosOLC::Divide_Nombre_Piloto(const char* nombre, DString& nombres, DString& apellido) {
  std::string palabras[64];
  int n = 0;
  std::string actual;
  for (const char* p = nombre ? nombre : "";; ++p) {
    if (*p == '_' || *p == ' ' || *p == '\0') {
      if (!actual.empty() && n < 64) palabras[n++] = actual;
      actual.clear();
      if (!*p) break;
    } else {
      actual += *p;
    }
  }
  if (n >= 2) {
    std::string s;
    for (int i = 0; i < n - 1; ++i) {
      if (i) s += ' ';
      s += palabras[i];
    }
    nombres = s.c_str();
    apellido = palabras[n - 1].c_str();
  } else {
    nombres = nombre ? nombre : "";
    apellido.Vacia();
  }
}

// The two pointers are set even when the track is null or has fewer than two points; in that case
// the other fields and the route stay as they were.
void TDatosOLC::Inicializa(TVolGPS* track, TRuta* ruta, TElementoGPS* fuente_campos) {
  Track_OLC = track;
  Ruta_OLC = ruta;
  if (!fuente_campos) fuente_campos = track;
  if (!track || track->Num_Puntos() < 2) return;
  Id_Competicion = track->Id_Competicion;
  Tipo_Ruta = 2;
  Divide_Nombre_Piloto(track->Nombre_Piloto.Texto(), Nombre_Piloto, Apellido_Piloto);
  Fecha_Nacimiento = Fecha_Nacimiento_Defecto();
  Tipo_Ala = track->Tipo_Ala;
  Despegue_OLC = track->Despegue;
  Indice_Ala = 100;
  Planeador_Puro = 1;
  Clase_Competicion = track->Clase_Competicion;
  // floor drops the fraction of the day, so the time of take-off does not affect the day number.
  Dia_Vuelo = static_cast<int32_t>(std::floor(track->Hora_Inicio_UTC().A_TDateTime())) + 109205;
  Fichero_IGC.Copia(track->Fichero);
  Fichero_IGC.Cambia_Extension("IGC");
  Hora_Despegue = track->Hora_UTC_Punto(0);
  Hora_Aterrizaje = track->Hora_UTC_Punto(track->Num_Puntos() - 1);
  TValCampo v;
  // These fields are read after the name was split, so a value present in the source replaces the
  // split one.
  if (fuente_campos->Retorna_Val_Campo_Global(502, v, false, false)) Nombre_Piloto = v.Texto;
  if (fuente_campos->Retorna_Val_Campo_Global(503, v, false, false)) Apellido_Piloto = v.Texto;
  if (fuente_campos->Retorna_Val_Campo_Global(518, v, false, false)) {
    TTemps f;
    // A text that is not a date leaves the default birth date in place.
    if (f.Lee_Fecha(v.Texto.Texto())) Fecha_Nacimiento = f;
  }
  if (Ruta_OLC) Ruta_OLC->Vacia();
  Distancia_Puntuable = Distancia_Cerrada = Distancia_Cierre = Ratio_Cierre = 0;
  if (TRuta* guardada = olc::Ruta_Guardada(*track); Ruta_OLC && guardada) {
    // The stored route is copied, so editing the claim leaves the stored one alone. It is scored
    // with Tipo_Ruta 2, set above, thus as free distance over its whole length.
    Ruta_OLC->Copia(*guardada);
    Calcula_Puntos();
  }
}

DString TDatosOLC::Nombre_Tipo_Ruta() const {
  if (Reglas == 0 || Reglas == 2) {
    switch (Tipo_Ruta) {
      case 0: return Idioma_OLC.Texto(11);
      case 1: return Idioma_OLC.Texto(12);
      case 2: return Idioma_OLC.Texto(13);
      case 8: return Idioma_OLC.Texto(42);
      default: return "!!!!";
    }
  }
  if (Reglas == 1) return Idioma_OLC.Texto(13);
  return "!!!!";
}

// The type is set, and shown on the monitor, even without a route or track; nothing is searched or
// scored then. The type must be set before Calcula_Puntos, which selects its formula by it.
void TDatosOLC::Optimiza(int tipo, TMonitorProc* monitor) {
  Tipo_Ruta = tipo;
  if (monitor) monitor->Pon_Texto(Nombre_Tipo_Ruta().Texto());
  if (!Ruta_OLC || !Track_OLC) return;
  Ruta_OLC->Vacia();
  // Waypoints the search does not fill must read as having no track point, not as those of the
  // previous search.
  std::fill(Indices_Puntos, Indices_Puntos + 10, -1);
  Optimiza_Ruta_Track(*Track_OLC, *Ruta_OLC, tipo, monitor, Indices_Puntos);
  const int n = Ruta_OLC->Num_Balizas();
  for (int i = 0; i < n; ++i) {
    TBaliza& b = Ruta_OLC->Elem(i);
    // The first waypoint is the start and the last the finish; those between are numbered from 1,
    // so in a route of five the turn points are 1 to 3.
    if (i == 0)
      b.Nombre_Baliza = Idioma_OLC.Texto(21);
    else if (i == n - 1)
      b.Nombre_Baliza = Idioma_OLC.Texto(23);
    else
      b.Nombre_Baliza.Formatea("%s%d", Idioma_OLC.Texto(22), i);
  }
  Ruta_OLC->Desmarca_Modificado();
  Calcula_Puntos();
}

void TDatosOLC::Optimiza_Reglas(int reglas, TMonitorProc* monitor) {
  // Set before any search, because Calcula_Puntos takes its factors and closing rule from it.
  Reglas = reglas;
  if (reglas != 0) {
    Optimiza(3, monitor);
    return;
  }
  if (monitor) monitor->Total = 4;
  double p[3];
  // Each type's course is kept: the best is put back, not searched again.
  std::unique_ptr<TRuta> cursos[3];
  int32_t indices[3][10];
  for (int t = 0; t < 3; ++t) {
    Optimiza(t, monitor);
    // A cancelled run leaves the result of the type just searched in place and compares nothing.
    if (monitor && monitor->Cancelado()) return;
    p[t] = Puntos_OLC;
    // The next search overwrites the indices, so they are saved beside the route they belong to.
    std::copy(Indices_Puntos, Indices_Puntos + 10, indices[t]);
    if (Ruta_OLC) {
      cursos[t] = std::make_unique<TRuta>(nullptr);
      cursos[t]->Copia(*Ruta_OLC);
    }
  }
  // Types 0 and 1 win only by scoring strictly more than both others: 120, 150 and 100 points
  // select type 1, while three equal scores leave type 2.
  int mejor = 2;
  if (p[0] > p[1] && p[0] > p[2])
    mejor = 0;
  else if (p[1] > p[0] && p[1] > p[2])
    mejor = 1;
  // The free flight was the last one searched: it is already in place.
  if (mejor == 2) return;
  if (!Ruta_OLC || !Track_OLC) {
    Optimiza(mejor, monitor);
    return;
  }
  // The type, route and indices must all be those of the winner before scoring: the type selects
  // the formula and the indices give the start and finish times.
  Tipo_Ruta = mejor;
  if (monitor) monitor->Pon_Texto(Nombre_Tipo_Ruta().Texto());
  Ruta_OLC->Copia(*cursos[mejor]);
  std::copy(indices[mejor], indices[mejor] + 10, Indices_Puntos);
  Ruta_OLC->Desmarca_Modificado();
  Calcula_Puntos();
}

// Under rule set 2 only the gap in metres counts. Otherwise ratio is a fraction of the course:
// with a limit of 20, a ratio of 0.15 is closed and 0.25 is not. Exactly the limit still counts as
// closed.
bool TDatosOLC::Es_No_Cerrado(int reglas, double cierre, double ratio) {
  if (reglas == 2) return cierre > 3000;
  return Porcentaje_Triangulo() < 100 * ratio;
}

// Scores Ruta_OLC for the current Tipo_Ruta and Reglas. On closed courses waypoint 0 is the start,
// the turn points run from 1 and the finish follows them, so the legs are measured between turn
// points and the closing gap from start to finish. Must be called again whenever the route, type
// or rule set changes.
void TDatosOLC::Calcula_Puntos() {
  Tramos_OLC.Vacia();
  Texto_Error.Vacia();
  Distancia_Libre = Distancia_Puntuable = Distancia_Cerrada = Distancia_Cierre = Ratio_Cierre = 0;
  // A route that scores nothing must not keep the points of an earlier one
  // (the rule-set comparison would pick a stale score).
  Puntos_OLC = 0;
  if (!Ruta_OLC) return;
  TRuta& r = *Ruta_OLC;
  const double total = r.Distancia_Total();
  const int nb = r.Num_Balizas();
  if (nb < 2) return;
  const bool libre = Tipo_Ruta >= 2 && Tipo_Ruta <= 6;
  const bool ida_vuelta = Tipo_Ruta == 7;
  const bool cuadrilatero = Tipo_Ruta == 8;
  // Stays -1 for free flights, which have no closed course; the default branch of the switch then
  // overwrites the gap and ratio computed from it.
  double d = -1;
  Distancia_Cierre = -1;
  bool fai = false;
  // Straight distance between two waypoints that need not be neighbours; 0 when the route is too
  // short to hold one of them.
  auto recta = [&r, nb](int a, int b) {
    if (a >= nb || b >= nb) return 0.0;
    return r.Baliza(a).Coord.Distancia(r.Baliza(b).Coord, 1);
  };
  if (!libre) {
    if (cuadrilatero) {
      const double a = r.Distancia_Tramo(1, 2), b = r.Distancia_Tramo(2, 3), c = r.Distancia_Tramo(3, 4);
      const double e = recta(1, 4);
      Tramos_OLC.Inserta(a);
      Tramos_OLC.Inserta(b);
      Tramos_OLC.Inserta(c);
      Tramos_OLC.Inserta(e);
      d = a + b + c + e;
      Distancia_Cierre = recta(0, 5);
    } else if (ida_vuelta) {
      const double a = r.Distancia_Tramo(1, 2);
      Tramos_OLC.Inserta(a);
      // Out and return is one leg flown twice, so it is listed twice and the course is double its
      // length.
      Tramos_OLC.Inserta(a);
      d = 2 * a;
      Distancia_Cierre = recta(0, 3);
    } else {
      const double a = r.Distancia_Tramo(1, 2), b = r.Distancia_Tramo(2, 3), c = recta(1, 3);
      Tramos_OLC.Inserta(a);
      Tramos_OLC.Inserta(b);
      Tramos_OLC.Inserta(c);
      d = a + b + c;
      // Each side needs at least 28% of the perimeter: sides of 30, 35 and 35 km qualify, but 25,
      // 35 and 40 km do not, since 25 is below 28.
      fai = !(a < 0.28 * d || b < 0.28 * d || c < 0.28 * d);
      Distancia_Cierre = recta(0, 4);
    }
  }
  // A course of a metre or less is treated as none. This avoids dividing by zero, and the ratio of
  // 100 stands for a gap far larger than the course.
  const bool ok = d > 1;
  Ratio_Cierre = ok ? Distancia_Cierre / d : 100;
  No_Cerrado = Es_No_Cerrado(Reglas, Distancia_Cierre, Ratio_Cierre);
  r.Tarea_Cerrada = 0;
  double f_libre = 1.5, f_plano = 1.75, f_fai = 2.0;
  // The part of the course that is not scored: the closing gap, except under rule set 2, where
  // nothing is deducted.
  double g = Distancia_Cierre;
  if (Reglas == 2) {
    f_libre = 1.0;
    f_plano = 1.2;
    f_fai = 1.4;
    g = 0;
  }
  switch (Tipo_Ruta) {
    case 0:
    case 1:
      if (ok && (Tipo_Ruta == 0 || fai)) {
        Distancia_Cerrada = d;
        Distancia_Puntuable = d - g;
        // Points are metres times a factor. For a 100 km course with a 5 km gap, type 0 gives
        // 95000 * 1.75 = 166250 and type 1 gives 95000 * 2 = 190000; under rule set 2 type 0 gives
        // 100000 * 1.2 = 120000.
        Puntos_OLC = Distancia_Puntuable * (Tipo_Ruta == 0 ? f_plano : f_fai);
        // -1 marks a distance that does not apply to this type; the report prints only positive
        // ones.
        Distancia_Libre = -1;
        r.Tarea_Cerrada = 1;
      } else if (Tipo_Ruta == 0) {
        Texto_Error = Idioma_OLC.Texto(28);
      } else {
        Texto_Error = Idioma_OLC.Texto(29);
        Distancia_Cerrada = Distancia_Puntuable = Puntos_OLC = 0;
        Distancia_Libre = -1;
      }
      break;
    case 7:
    case 8:
      Distancia_Cerrada = d;
      Distancia_Puntuable = d - g;
      Puntos_OLC = Distancia_Puntuable * f_plano;
      Distancia_Libre = -1;
      r.Tarea_Cerrada = 1;
      break;
    default:
      if (libre) {
        Distancia_Libre = Distancia_Puntuable = total;
        Puntos_OLC = total * f_libre;
        Distancia_Cerrada = Ratio_Cierre = Distancia_Cierre = -1;
        No_Cerrado = false;
      }
      break;
  }
  // An open course loses its points but keeps its distances, so the report can still show the
  // course and its gap.
  if (No_Cerrado) Puntos_OLC = 0;
  const int n = nb - 1;
  // n is the index of the last waypoint and Indices_Puntos has ten entries, so a longer route is
  // not looked up. Without both track points the start and finish times stay unchanged.
  if (n < 10 && Existe_Punto(Track_OLC, Indices_Puntos[0]) && Existe_Punto(Track_OLC, Indices_Puntos[n])) {
    Hora_Salida = Track_OLC->Hora_UTC_Punto(Indices_Puntos[0]);
    Hora_Llegada = Track_OLC->Hora_UTC_Punto(Indices_Puntos[n]);
  }
}

bool TDatosOLC::Texto_Informe(DString& out) {
  out.Vacia();
  // An error left by scoring or by reading a file replaces the whole report.
  if (!Texto_Error.Es_Vacia()) {
    out = Texto_Error;
    return false;
  }
  if (!Track_OLC || Track_OLC->Num_Puntos() == 0) {
    out = "This track is void!";
    return false;
  }
  const char* fin = "\r\n";
  out.Anade_Texto(Idioma_OLC.Texto(18));
  out.Anade_Texto(" ");
  out.Anade(Hora(Hora_Despegue));
  out.Anade_Texto(fin);
  if (Ruta_OLC) {
    for (int k = 0; k < Ruta_OLC->Num_Balizas(); ++k) {
      if (!Ruta_OLC->Existe_Baliza(k)) continue;
      const TBaliza& b = Ruta_OLC->Baliza(k);
      DString c;
      b.Coord.Texto(c, false);
      out.Anade(b.Nombre_Baliza);
      out.Anade_Texto("\t");
      out.Anade(c);
      out.Anade_Texto("    ");
      // Waypoints beyond the ten indices, or without a track point, print the time of a default
      // TTemps.
      const int i = k < 10 ? Indices_Puntos[k] : -1;
      out.Anade(Hora(Existe_Punto(Track_OLC, i) ? TTemps(Track_OLC->Hora_UTC_Punto(i)) : TTemps()));
      if (k > 0) {
        out.Anade_Texto("    \t");
        out.Anade(Texto_Distancia(Ruta_OLC->Distancia_Tramo(k - 1, k), true));
      }
      out.Anade_Texto(fin);
    }
  }
  DString c;
  Track_OLC->Punto(Track_OLC->Num_Puntos() - 1).Coord.Texto(c, false);
  out.Anade_Texto(Idioma_OLC.Texto(19));
  out.Anade(c);
  out.Anade_Texto(fin);
  out.Anade_Texto(Idioma_OLC.Texto(20));
  out.Anade_Texto(" ");
  out.Anade(Hora(Hora_Aterrizaje));
  out.Anade_Texto(fin);
  const int nt = Tramos_OLC.Num_Elems();
  for (int j = 0; j < nt; ++j) {
    const double t = Tramos_OLC.Elem(j);
    DString l;
    // The last leg leads back to the first turn point: three legs read b1-b2, b2-b3, b3-b1. The
    // percentage is the leg's share of the closed course, so sides of 30, 35 and 35 km show 30, 35
    // and 35%.
    l.Formatea("     Dist. b%d-b%d  %s   %.2f%%", j + 1, j + 1 == nt ? 1 : j + 2, Texto_Distancia(t, true).Texto(),
               Distancia_Cerrada != 0 ? t * 100 / Distancia_Cerrada : 0.0);
    out.Anade(l);
    out.Anade_Texto(fin);
  }
  auto linea = [&](const char* titulo, double metros) {
    out.Anade_Texto(titulo);
    out.Anade_Texto("\t");
    out.Anade(Texto_Distancia(metros, true));
    out.Anade_Texto(fin);
  };
  if (Distancia_Libre > 0) linea(Idioma_OLC.Texto(24), Distancia_Libre);
  // Rule set 2 deducts no gap, so this line would only repeat the free or closed distance.
  if (Distancia_Puntuable > 0 && Reglas != 2) linea(Idioma_OLC.Texto(25), Distancia_Puntuable);
  if (Distancia_Cerrada > 0) {
    linea(nt == 3 ? Idioma_OLC.Texto(27) : Idioma_DorodEDE.Texto(7), Distancia_Cerrada);
    // A gap of 1% of the course or less is not worth a line; the closed or open verdict is printed
    // either way.
    if (Ratio_Cierre > 0.01) {
      DString l;
      l.Formatea("%s\t%.2f%%    %.2f Km", Idioma_OLC.Texto(34), Ratio_Cierre * 100, Distancia_Cierre * 0.001);
      out.Anade(l);
      out.Anade_Texto(fin);
    }
    out.Anade_Texto(Idioma_OLC.Texto(No_Cerrado ? 35 : 36));
    out.Anade_Texto(fin);
  }
  if (Puntos_OLC >= 0) {
    out.Anade_Texto(Idioma_OLC.Texto(26));
    out.Anade_Texto(" ");
    // Points are kept on the scale of metres, so they go through the distance formatter, here
    // without the unit's name.
    out.Anade(Texto_Distancia(Puntos_OLC, false));
    out.Anade_Texto(fin);
  }
  return true;
}

// Each table row is one digit, a blank and the text, so fila + 2 is the text to compare and atoi
// stops at the blank: "15-meter" finds the row "4 15-meter" and gives 4. Case is ignored and the
// glider table is searched first. A new row must keep the one-digit prefix.
int TDatosOLC::Numero_Clase(const char* texto) {
  if (!texto) return 0;
  DString t(texto);
  for (const char* fila : olc::Clases_Planeador)
    if (t.Compara_Sin_Mayusculas(fila + 2) == 0) return std::atoi(fila);
  for (const char* fila : olc::Clases_Ala_Delta)
    if (t.Compara_Sin_Mayusculas(fila + 2) == 0) return std::atoi(fila);
  return 0;
}

DString TDatosOLC::Codifica_URL(const char* texto) {
  std::string s;
  static const char* hex = "0123456789ABCDEF";
  // Read as unsigned, because a negative char from 0x80 upwards would make c >> 4 a negative index
  // into hex. A blank, 0x20, becomes "%20".
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto ? texto : ""); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '=' || c == '&') {
      s += static_cast<char>(c);
    } else if (c == '\r' || c == '\n') {
      continue;
    } else {
      s += '%';
      s += hex[c >> 4];
      s += hex[c & 15];
    }
  }
  return DString(std::string_view(s));
}

// The sign is dropped, so the caller writes the hemisphere itself. 45.51234 degrees become 2730740
// thousandths of a minute: 45 degrees, 30 minutes and 740 thousandths.
void TDatosOLC::Divide_Angulo(double angulo, int& grados, int& minutos, int& milesimas) {
  // Rounded once, so that 59.9999' becomes the next degree rather than 59'
  // and 0 thousandths.
  const long long t = std::llround(std::fabs(angulo) * 60000.0);
  grados = static_cast<int>(t / 60000);
  minutos = static_cast<int>((t / 1000) % 60);
  milesimas = static_cast<int>(t % 1000);
}

// Writes four pairs per axis, 'b' for latitude and 'l' for longitude. For n = 1 and latitude
// -45.51234 after the datum change they are w1bh=S, w1bg=45, w1bm=30 and w1bmd=740. Lee_OLC parses
// these keys, so both must change together.
void TDatosOLC::Anyade_Baliza_Formulario(DString& out, int n, double longitud, double latitud) const {
  TPuntoGrados p(longitud, latitud);
  DString error;
  // The reverse of the datum change in Lee_OLC, so a position written here is read back where it
  // was.
  Transforma_Grados_Datum(p, -1, 0, error);
  auto eje = [&](char eje, double v, char pos, char neg) {
    int g, m, md;
    Divide_Angulo(v, g, m, md);
    DString k, val;
    k.Formatea("w%d%ch=", n, eje);
    val.Formatea("%c", v >= 0 ? pos : neg);
    Par(out, k.Texto(), val.Texto());
    k.Formatea("w%d%cg=", n, eje);
    Par(out, k.Texto(), g);
    k.Formatea("w%d%cm=", n, eje);
    val.Formatea("%02d", m);
    Par(out, k.Texto(), val.Texto());
    k.Formatea("w%d%cmd=", n, eje);
    val.Formatea("%03d", md);
    Par(out, k.Texto(), val.Texto());
  };
  eje('b', p.y, 'N', 'S');
  eje('l', p.x, 'E', 'W');
}

// The pairs are built as plain text and escaped once at the end, so nothing added here may be
// escaped already. The '=' and '&' signs pass through the escaping and keep the pairs apart.
bool TDatosOLC::Texto_Formulario(DString& out) {
  DString t;
  DString fecha;
  Fecha_Nacimiento.Texto_Fecha_Sep(fecha, '.');
  Par(t, "OLCvnolc=", Nombre_Piloto.Texto());
  Par(t, "na=", Apellido_Piloto.Texto());
  Par(t, "geb=", fecha.Texto());
  Par(t, "gty=", Tipo_Ala.Texto());
  Par(t, "igcfn=", Fichero_IGC.Nombre_Sin_Extension().Texto());
  Par(t, "sta=", Despegue_OLC.Texto());
  Par(t, "region=", Region_OLC.Texto());
  Par(t, "ft=", Dia_Vuelo);
  Par(t, "gid=", Id_Competicion.Texto());
  Par(t, "ind=", Indice_Ala);
  Par(t, "flugzeug=", Planeador_Puro);
  Par(t, "klasse=", Numero_Clase(Clase_Competicion.Texto()));
  Par(t, "t0=", Hora(Hora_Despegue).Texto());
  Par(t, "s0=", Hora(Hora_Salida).Texto());
  Par(t, "fstart=", Hora(Hora_Salida).Texto());
  Par(t, "ffinish=", Hora(Hora_Llegada).Texto());
  if (Ruta_OLC)
    for (int i = 0; i < Ruta_OLC->Num_Balizas(); ++i)
      if (Ruta_OLC->Existe_Baliza(i)) {
        const TPuntoCoord& c = Ruta_OLC->Baliza(i).Coord;
        // The waypoint keeps its route index as its number, even when an earlier slot is empty and
        // skipped.
        Anyade_Baliza_Formulario(t, i, c.Longitud, c.Latitud);
      }
  Par(t, "s4=", Hora(Hora_Aterrizaje).Texto());
  t.Anade_Texto("&ligcfn=");
  t.Anade(Fichero_IGC.Nombre());
  t.Anade_Texto("\r\n");
  out = Codifica_URL(t.Texto());
  return true;
}

// Takes the optimised route and the edited texts over into the track, creating the stored route on
// the first call.
void TDatosOLC::Guarda_En_Track(TVolGPS& track) {
  TRuta* guardada = olc::Ruta_Guardada(track);
  if (!guardada) {
    guardada = new TRuta(&track);
    // The map owns the route from here on, so it must not be deleted in this method.
    olc::Pon_Ruta_Guardada(track, guardada);
  }
  // The claim may be working on the stored route itself, which then needs no copy.
  if (Ruta_OLC && Ruta_OLC != guardada) guardada->Copia(*Ruta_OLC);
  DString piloto = Nombre_Piloto;
  piloto.Anade_Texto(" ");
  piloto.Anade(Apellido_Piloto);
  track.Nombre_Piloto = piloto;
  track.Id_Competicion = Id_Competicion;
  track.Tipo_Ala = Tipo_Ala;
  track.Despegue = Despegue_OLC;
  track.Clase_Competicion = Clase_Competicion;
  // Obten_String_OLC prefers the kept IGC bytes, and those would still carry the texts from before
  // this change.
  track.Anula_IGC_Original();
  track.Marca_Modificado();
}

bool Obten_String_OLC(TDatosOLC& datos, const char* fichero, DString& error) {
  DString texto;
  if (!datos.Texto_Formulario(texto)) {
    error = "Internal Error in Obten_String_OLC";
    return false;
  }
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero);
    return false;
  }
  bool ok = f.Graba_Bytes(texto.Texto(), texto.Longitud());
  if (ok && datos.Track_OLC) {
    // Ends the form line; Lee_OLC looks for this line break to find where the IGC part begins.
    ok = f.Graba_Bytes("\r\n", 2);
    TVolGPS& t = *datos.Track_OLC;
    if (ok && !t.IGC_Original.Es_Vacia()) {
      // The bytes as read, so that the G record still verifies.
      ok = f.Graba_Bytes(t.IGC_Original.Texto(), t.IGC_Original.Longitud());
    } else if (ok) {
      ok = Guarda_IGC(t, f, error, true, nullptr);
      // Guarda_IGC was given error, so returning here keeps its text from being replaced by the
      // general write failure below.
      if (!ok) return false;
    }
  }
  // Cierra stands first so that the file is closed even after a failed write, and a failure that
  // shows only on closing is reported too.
  if (!f.Cierra() || !ok) {
    error = Texto_Fallo_Grabar(f, fichero, Idioma_DorodEDE.Texto(51));
    return false;
  }
  return true;
}

// Once the file is open the route is emptied, before the content is checked, so a refused file
// leaves an empty route. Only the waypoint pairs are taken from the form; the other pairs and the
// IGC records are not interpreted.
bool TDatosOLC::Lee_OLC(const char* fichero, DString& error) {
  std::ifstream in(fichero ? fichero : "", std::ios::binary);
  if (!in) {
    Texto_Error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero ? fichero : "");
    error = Texto_Error;
    return false;
  }
  const std::string todo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (Ruta_OLC) Ruta_OLC->Vacia();
  // The form line, then CR LF and the IGC file: a file cut short anywhere
  // is refused rather than read as a claim.
  size_t inicio = todo.find_first_not_of("\r\n");
  // A file that is empty or holds only line breaks starts at its end, so the search below finds no
  // line break and the file is refused.
  if (inicio == std::string::npos) inicio = todo.size();
  const size_t fin = todo.find("\r\n", inicio);
  if (fin == std::string::npos) {
    Texto_Error = "The claim file has no IGC part: it ends without a line break after its first line";
    error = Texto_Error;
    return false;
  }
  const std::string igc = todo.substr(fin + 2);
  // The IGC part must start with its A record and end in a line break; a last line without one
  // counts as cut short.
  if (igc.empty() || igc[0] != 'A' || igc.back() != '\n') {
    Texto_Error = "The IGC part of the claim file is missing or cut short";
    error = Texto_Error;
    return false;
  }
  const std::string linea = todo.substr(inicio, fin - inicio);
  // The number of the waypoint being gathered. Its pairs must stand together, since a change of
  // number closes the waypoint and starts a new one.
  int actual = 0;
  double lat = 0, lon = 0;
  char h_lat = 'N', h_lon = 'E';
  // False until a waypoint pair has been seen, so a form that begins at w1, or has no waypoints,
  // does not add an empty one for number 0.
  bool hay = false;
  auto anyade = [&]() {
    if (!Ruta_OLC || !hay) return;
    // The sign is applied only when the waypoint is complete, so the hemisphere pair may come
    // before or after the figures.
    TPuntoGrados p(h_lon == 'W' ? -lon : lon, h_lat == 'S' ? -lat : lat);
    DString e;
    Transforma_Grados_Datum(p, 0, -1, e);
    Ruta_OLC->Anyade_Baliza(TPuntoCoord(p.x, p.y), "");
  };
  size_t pos = 0;
  while (pos <= linea.size()) {
    size_t amp = linea.find('&', pos);
    if (amp == std::string::npos) amp = linea.size();
    const std::string trozo = linea.substr(pos, amp - pos);
    pos = amp + 1;
    const size_t igual = trozo.find('=');
    // Pieces without a key or without a value are skipped, including the empty ones that two
    // adjacent '&' leave. No unescaping is needed: the waypoint pairs consist of letters, digits
    // and '=', which Codifica_URL leaves as they are.
    if (igual == std::string::npos || igual == 0 || igual + 1 >= trozo.size()) continue;
    const std::string clave = trozo.substr(0, igual), valor = trozo.substr(igual + 1);
    // Only keys of 'w', one digit and at least two more characters are waypoint pairs, so the
    // number read is 0 to 9.
    if (clave[0] != 'w' || clave.size() < 4 || clave[1] < '0' || clave[1] > '9') continue;
    const int numero = clave[1] - '0';
    if (numero != actual) {
      anyade();
      actual = numero;
      lat = lon = 0;
      h_lat = 'N';
      h_lon = 'E';
    }
    hay = true;
    const bool es_lat = clave[2] == 'b';
    if (!es_lat && clave[2] != 'l') continue;
    // Degrees, minutes and thousandths add up in whatever order they come: 45, 30 and 740 give 45
    // + 30/60 + 740/60000 = 45.51233 degrees.
    double& acum = es_lat ? lat : lon;
    const std::string resto = clave.substr(3);
    if (resto == "h")
      (es_lat ? h_lat : h_lon) = valor[0];
    else if (resto == "g")
      acum += std::atol(valor.c_str());
    else if (resto == "m")
      acum += std::atof(valor.c_str()) / 60.0;
    else if (resto == "md")
      acum += std::atof(valor.c_str()) * 0.000016666666666666667;
  }
  // No change of number follows the last waypoint, so it is added here.
  anyade();
  return true;
}
