/*
 * Turns delimited lines into track points or waypoints. Both importers drop a byte-order mark,
 * split each line and let Lee_Linea read the coordinate columns while a callback gathers the
 * others; Convierte then projects, range-checks and changes the datum. Only a line that passes
 * gets an object, whose fields are set before it is inserted. Lines with text that fail are
 * counted with a reason, which Mensaje_Importa puts into words.
 */
#include "Importa_texto.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Baliza.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Balizas.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Trocea_linea.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

constexpr int Campo_X = 2502, Campo_Y = 2503, Campo_Altitud_Baliza = 707;

std::string_view Sin_Blancos(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text as a number; false for anything else.
bool Lee_Numero(std::string_view s, bool coma, double& v) {
  s = Sin_Blancos(s);
  if (s.empty()) return false;
  std::string t(s);
  // With coma, "1,5" reads as 1.5, but "1.234,5" becomes "1.234.5" and is refused.
  if (coma)
    for (char& c : t)
      if (c == ',') c = '.';
  // from_chars accepts no plus sign, so it is stepped over. The end check below refuses trailing
  // text such as "12m", and isfinite refuses "inf" and "nan", which from_chars parses.
  const char* p = t.data();
  if (*p == '+') ++p;
  const auto r = std::from_chars(p, t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

// Degrees, minutes and seconds with one quadrant letter and nothing else: the
// coordinate reader takes any word with such a letter (a header's "East").
bool Parece_Coordenada(const std::string& s) {
  int letras = 0, cifras = 0;
  for (unsigned char c : s) {
    // strchr also finds the terminating zero, so without this test an embedded zero byte would
    // count as a quadrant letter.
    if (c == 0)
      return false;
    else if (c >= '0' && c <= '9')
      ++cifras;
    else if (std::strchr("NSEWnsew", c))
      ++letras;
    else if (!std::strchr(" \t.,'\"-+:", c) && c != 0xBA && c != 0xB0 && c != 0xC2)
      return false;
  }
  return letras == 1 && cifras > 0;
}

// A coordinate text with its quadrant letter, else a number.
bool Lee_Coordenada(const std::string& s, bool coma, double& v) {
  if (Parece_Coordenada(s)) {
    bool latitud = false;
    DString error;
    if (Lee_Lat_Lon(s.c_str(), latitud, v, error) && std::isfinite(v)) return true;
  }
  return Lee_Numero(s, coma, v);
}

// Blank means spaces and tabs only: a line ";;" has text and is counted as skipped, one of bare
// tabs is not.
bool Es_Blanca(const std::string& linea) { return Sin_Blancos(linea).empty(); }

// What Lee_Linea got from one line, in the units of the file. Only the waypoint import's callback
// sets z.
struct TLinea {
  double x = 0, y = 0, z = 0;
  bool legible = false;
  bool faltan = false;  // a chosen column is missing
  bool cifra_mala = false;  // a coordinate column holds no number
};

// Texto_Motivos starts four consecutive texts indexed by TMotivoSalto, from 227 for No_Numero to
// 230 for Coordenada_Cero, right below Texto_Mas; reordering or extending the enum means moving
// the texts too.
constexpr int Texto_Importados = 224, Texto_Saltadas = 225, Texto_Linea = 226, Texto_Motivos = 227,
              Texto_Mas = 231, Texto_Incompletas = 232;

// The lines without a leading byte-order mark, which a spreadsheet may write.
std::vector<std::string> Sin_BOM(const std::vector<std::string>& lineas) {
  // Only the mark is removed, no line, so indexes still match the line numbers reported to the
  // user.
  std::vector<std::string> l = lineas;
  if (!l.empty() && l[0].starts_with("\xEF\xBB\xBF")) l[0].erase(0, 3);
  return l;
}

void Salta(TResultadoImporta& r, size_t i, TMotivoSalto motivo) {
  // The total keeps counting after the list is full: 8 skipped lines give Ilegibles 8 and 5
  // entries.
  ++r.Ilegibles;
  if (int(r.Saltadas.size()) < TResultadoImporta::kMax_Nombradas) r.Saltadas.push_back({int(i) + 1, motivo});
}

// A line with text that gave no point.
void Salta_Linea(TResultadoImporta& r, size_t i, const TLinea& l) {
  // Tested first because a bad number also leaves legible false and would otherwise be reported as
  // too few columns. A legible line reaching the last case was refused by Convierte.
  if (l.cifra_mala) Salta(r, i, TMotivoSalto::No_Numero);
  else if (!l.legible) Salta(r, i, TMotivoSalto::Pocas_Columnas);
  else Salta(r, i, TMotivoSalto::Fuera_De_Rango);
}

// The coordinates of the line; the other columns go to `otro`.
template <class F>
TLinea Lee_Linea(const std::vector<std::string>& columnas, const std::vector<int>& campos, bool coma, bool quita,
                 F&& otro) {
  TLinea l;
  bool hay_x = false, hay_y = false, mal = false;
  const size_t n = std::min(columnas.size(), campos.size());
  // With fields {2502, 2503, 707} and two columns, index 2 sets faltan; columns beyond the chosen
  // fields are ignored.
  for (size_t i = n; i < campos.size(); ++i)
    if (campos[i] != -1) l.faltan = true;
  for (size_t i = 0; i < n; ++i) {
    const int campo = campos[i];
    if (campo == -1) continue;
    std::string texto = columnas[i];
    if (quita) std::erase(texto, '"');
    if (campo == Campo_X || campo == Campo_Y) {
      double v = 0;
      if (!Lee_Coordenada(texto, coma, v)) {
        mal = l.cifra_mala = true;
        continue;
      }
      (campo == Campo_X ? l.x : l.y) = v;
      (campo == Campo_X ? hay_x : hay_y) = true;
    } else {
      otro(campo, texto, l);
    }
  }
  // One bad coordinate vetoes the line even if both were found, as when a field is chosen for two
  // columns; of two good ones the last counts.
  l.legible = hay_x && hay_y && !mal;
  return l;
}

// False when the projection cannot take the position back to degrees.
bool Convierte(const TLinea& l, const TImportaTexto& o, TPuntoCoord& c) {
  // Without a projection this position stands, x and y being degrees already.
  c = TPuntoCoord(l.x, l.y, float(l.z));
  if (o.Proyeccion && !o.Proyeccion->Esta_Vacia() &&
      !o.Proyeccion->Proyeccion_a_Grados(vector3D(l.x, l.y, l.z), c, o.Datum))
    return false;
  c.Altitud = float(l.z);
  // Checked before the datum change, which thus receives only positions that passed.
  if (!c.Es_Valida()) return false;
  // The elements hold positions in the configured datum.
  c.Cambia_Datum(o.Datum, -1);
  return true;
}

}  // namespace

const std::vector<int>& Campos_Importa_Track() {
  static const std::vector<int> campos{-1, 1, 2, 2501, 2502, 2503, 43, 44, 56, 94};
  return campos;
}

const std::vector<int>& Campos_Importa_Balizas() {
  static const std::vector<int> campos{-1, 2501, 2502, 2503, 701, 702, 704, 706, 707, 708, 709, 710, 712, 713, 716};
  return campos;
}

TResultadoImporta Importa_Track_Texto(const std::vector<std::string>& lineas_fichero, const TImportaTexto& o,
                                      TVolGPS& track) {
  TResultadoImporta r;
  const std::vector<std::string> lineas = Sin_BOM(lineas_fichero);
  std::vector<std::string> columnas;
  // Values wait here because the point is created only after the coordinates are accepted, so a
  // rejected line leaves no object behind.
  std::vector<std::pair<int, std::string>> otros;
  bool corte = false;
  for (size_t i = 0; i < lineas.size(); ++i) {
    const std::string& linea = lineas[i];
    Trocea_Linea(linea, columnas, o.Primarios, o.Secundarios.c_str());
    otros.clear();
    const TLinea l = Lee_Linea(columnas, o.Campos, false, true,
                               [&otros](int campo, const std::string& t, TLinea&) { otros.emplace_back(campo, t); });
    TPuntoCoord c;
    const bool convertida = l.legible && Convierte(l, o, c);
    // Looks at the numbers of the file, not the converted position; one near zero is enough, so x
    // 0 with y 41.5 is rejected.
    const bool cero = convertida && (std::fabs(l.x) <= 1e-8 || std::fabs(l.y) <= 1e-8);
    if (!Es_Blanca(linea)) {
      if (!convertida) Salta_Linea(r, i, l);
      else if (cero) Salta(r, i, TMotivoSalto::Coordenada_Cero);
    }
    if (!convertida || cero) {
      if (o.Tramos_Lineas_Vacias) corte = true;
      continue;
    }
    auto* p = new TPuntVol(&track);
    p->Coord = c;
    // corte survives several rejected lines until a point uses it: for A, blank, blank, B, C, only
    // B gets 0.
    p->Continua = corte ? 0 : 1;
    corte = false;
    for (const auto& [campo, texto] : otros) {
      double v = 0;
      // Text that is no plain number, such as "12:30" or "1,5", gives 0, but the value still
      // carries the text.
      if (!Lee_Numero(texto, false, v)) v = 0;
      p->Asigna_Val_Campo(campo, TValCampo::TValCampo_Valor_Texto(v, texto.c_str(), nullptr));
    }
    track.Inserta_Punto(p, -1, false);
    ++r.Puntos;
  }
  // Done once after the loop, not per point, and also when no line gave one.
  track.Recalculo_Pendiente = true;
  track.Recalculate(true);
  return r;
}

TResultadoImporta Importa_Balizas_Texto(const std::vector<std::string>& lineas_fichero, const TImportaTexto& o,
                                        TBalizas& lista) {
  TResultadoImporta r;
  const std::vector<std::string> lineas = Sin_BOM(lineas_fichero);
  std::vector<std::string> columnas;
  std::vector<std::pair<int, std::string>> otros;
  for (size_t i = 0; i < lineas.size(); ++i) {
    const std::string& linea = lineas[i];
    Trocea_Linea(linea, columnas, o.Primarios, o.Secundarios.c_str());
    otros.clear();
    bool altitud_mala = false;
    const TLinea l =
        Lee_Linea(columnas, o.Campos, true, true, [&otros, &altitud_mala](int campo, const std::string& t, TLinea& l) {
          if (campo == Campo_Altitud_Baliza) {
            if (!Lee_Numero(t, true, l.z)) {
              // Needed because Lee_Numero may already have stored an infinity before refusing it.
              l.z = 0;
              // An empty altitude is simply 0; only unreadable text makes the waypoint incomplete.
              altitud_mala = !Sin_Blancos(t).empty();
            }
          } else {
            otros.emplace_back(campo, t);
          }
        });
    TPuntoCoord c;
    // There is no zero test here, unlike the track import: a waypoint with x 0 is kept if
    // Convierte takes it.
    if (!l.legible || !Convierte(l, o, c)) {
      if (!Es_Blanca(linea)) Salta_Linea(r, i, l);
      continue;
    }
    // Counted after acceptance, so a line is never both skipped and incomplete, and counts once
    // even with both defects.
    if (l.faltan || altitud_mala) ++r.Incompletas;
    auto* b = new TBaliza(&lista);
    b->Coord = c;
    // The number passed is 0 for these fields; only the text carries the column.
    for (const auto& [campo, texto] : otros)
      b->Asigna_Val_Campo(campo, TValCampo::TValCampo_Valor_Texto(0, texto.c_str(), nullptr));
    lista.Inserta_Baliza(b, -1, false);
    ++r.Puntos;
  }
  return r;
}

std::string Mensaje_Importa(const TResultadoImporta& r) {
  std::string texto = Formatea_Idioma(Idioma_DorodEDE.Texto(Texto_Importados), r.Puntos).Texto();
  if (r.Ilegibles > 0) {
    texto += "\n";
    texto += Formatea_Idioma(Idioma_DorodEDE.Texto(Texto_Saltadas), r.Ilegibles).Texto();
    for (const TLineaSaltada& s : r.Saltadas) {
      texto += "\n";
      texto += Formatea_Idioma(Idioma_DorodEDE.Texto(Texto_Linea), s.Linea,
                               Idioma_DorodEDE.Texto(Texto_Motivos + int(s.Motivo)))
                   .Texto();
    }
    // With 8 skipped lines, 5 are named above and this line reports the other 3.
    if (r.Ilegibles > int(r.Saltadas.size())) {
      texto += "\n";
      texto += Formatea_Idioma(Idioma_DorodEDE.Texto(Texto_Mas), r.Ilegibles - int(r.Saltadas.size())).Texto();
    }
  }
  if (r.Incompletas > 0) {
    texto += "\n";
    texto += Formatea_Idioma(Idioma_DorodEDE.Texto(Texto_Incompletas), r.Incompletas).Texto();
  }
  return texto;
}
