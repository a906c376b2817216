/*
 * Computes the statistics of two kinds of track section and presents them as fields, names, icons
 * and menus. Both constructors hand their index range to one shared routine that fills the base
 * class's fields, and then add figures of their own. The results are a snapshot of the points at
 * that moment: a transition computes them only on construction, while the other kind can be
 * recalculated. The name and style of that other kind live in the track's first point of the
 * section, so editing them changes the track.
 */
#include "Tramos_vuelo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

// What both kinds compute alike over points a..b of the track.
void Estadisticas_Comunes(TTramoTrack& t, int a, int b, bool alturas_de_punto) {
  // Needs a track: both callers return on a null Vuelo before calling this.
  TVolGPS& v = *t.Vuelo;
  t.Indice_Inicio = a;
  t.Indice_Fin = b;
  // Reset ahead of the early return, so a range with a missing end shows zero speeds, glide and
  // duration.
  t.Velocidad_Vertical_Media = t.Velocidad_Media = t.Planeo = 0;
  t.Duracion = TDifTemps(0);
  if (!v.Existe_Punto(a) || !v.Existe_Punto(b)) return;
  const TPuntVol& pa = v.Punto(a);
  const TPuntVol& pb = v.Punto(b);
  const double za = pa.Altitud(), zb = pb.Altitud();
  t.Coord_Inicio = pa.Coord;
  t.Coord_Fin = pb.Coord;
  // Replaces the altitude stored in the coordinate with the one Altitud() gives. Transitions ask
  // for this; the other kind keeps the coordinate's own. Desnivel uses Altitud() in both cases.
  if (alturas_de_punto) {
    t.Coord_Inicio.Altitud = float(za);
    t.Coord_Fin.Altitud = float(zb);
  }
  t.Duracion = pb.Hora.Diferencia(pa.Hora);
  // Distancia runs on along the track, so the difference is the length of the stretch: 5200 at b
  // and 1500 at a give 3700.
  t.Distancia_Recorrida = double(pb.Distancia) - pa.Distancia;
  t.Desnivel = zb - za;
  t.Distancia_Directa = pa.Coord.Distancia(pb.Coord, 1);
  const double s = t.Duracion.Segundos();
  // Guards the divisions: points with practically the same time leave both speeds at 0.
  if (s > 0.1) {
    t.Velocidad_Media = t.Distancia_Recorrida / s;
    t.Velocidad_Vertical_Media = t.Desnivel / s;
  }
  // Straight distance over height difference, without sign: 1000 m with a drop of 50 m gives 20. A
  // level section keeps 0.
  if (std::fabs(t.Desnivel) > 0.01) t.Planeo = std::fabs(t.Distancia_Directa / t.Desnivel);
  // Starting values beyond the expected range, so the first vertical speed read replaces both. If
  // a is greater than b the loop never runs and the tests after it turn them into 0.
  t.Vario_Maximo = -1000.0;
  t.Vario_Minimo = 1000.0;
  for (int i = a; i <= b; ++i) {
    if (!v.Existe_Punto(i)) continue;
    const double vz = v.Vario_Punto(i);
    if (vz > t.Vario_Maximo) t.Vario_Maximo = vz;
    if (vz < t.Vario_Minimo) t.Vario_Minimo = vz;
  }
  // Still at the starting values: no vertical speed seen.
  if (t.Vario_Maximo <= -999) t.Vario_Maximo = 0;
  if (t.Vario_Minimo >= 999) t.Vario_Minimo = 0;
}

}  // namespace

// ---- TTransicion ----

TTransicion::TTransicion(TVolGPS* vuelo, int a, int b) : TTramoTrack(vuelo, kOtro) {
  if (!Vuelo) return;
  Estadisticas_Comunes(*this, a, b, true);
  // Unlike Planeo, this follows the distance travelled: 1200 m flown in 100 s with a 50 m drop
  // gives 12 / 0.5 = 24, while a straight distance of 1000 m gives a Planeo of 20.
  Planeo_Velocidades =
      std::fabs(Velocidad_Vertical_Media) > 0.01 ? std::fabs(Velocidad_Media / Velocidad_Vertical_Media) : 0.0;
}

void TTransicion::Nombre(DString& texto) { texto = Idioma_Vuelos.Texto(184); }

bool TTransicion::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  switch (id) {
    case 208: v.Pon_Valor(Planeo_Velocidades); break;
    case 209: v.Pon_Valor(Planeo); break;
    case 210: v.Texto = Idioma_Vuelos.Texto(184); break;
    case 211: {
      v.Texto = Idioma_Vuelos.Texto(184);
      DString fichero(plat::Program_Folder().c_str());
      fichero.Anade_Texto("/symbols/internal/transition.bmp");
      v.Data = Cache_Simbolos.Busca_o_Carga(fichero.Texto());
      break;
    }
    default: return TTramoTrack::Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

void TTransicion::Icono(int& indice, DString& fichero) {
  indice = 17;
  fichero.Vacia();
}

void TTransicion::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {210, 200, 209, 108, 112, 127, 123, 212, 215, 216}) campos.Anyade_Campo(id);
}

bool TTransicion::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  comandas.Anyade_Comanda(123);
  return true;
}

// Draws the rectangle that has the two ends at opposite corners; points between them may lie
// outside it. Nothing is drawn unless both ends convert to pixels.
void TTransicion::Pinta_Recuadro(IDC_Senderix& dc) {
  TPointIG a, b;
  if (!dc.Coord_a_Pixel(Coord_Inicio, a) || !dc.Coord_a_Pixel(Coord_Fin, b)) return;
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  // The section may run in any direction, so the corners are sorted: (200,50) and (80,120) give
  // 80, 50, 200, 120.
  dc.Pinta_Marco_Rect(TRectIG(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
}

// ---- TTramoTrackTerra ----

TTramoTrackTerra::TTramoTrackTerra(TVolGPS* vuelo, int a, int b, int numero) : TTramoTrack(vuelo, kOtro) {
  Calcula(a, b, numero);
}

// Can be called again after the points or the numbering change. The number and range are stored
// even without a track, the statistics only with one.
void TTramoTrackTerra::Calcula(int a, int b, int numero) {
  Numero = numero;
  Indice_Inicio = a;
  Indice_Fin = b;
  if (!Vuelo) return;
  Estadisticas_Comunes(*this, a, b, false);
  Ascenso_Acumulado = Vuelo->Acumulado_Altura(a, b, true);
  Descenso_Acumulado = Vuelo->Acumulado_Altura(a, b, false);
}

void TTramoTrackTerra::Nombre(DString& texto) {
  texto = Idioma_Vuelos.Texto(302);
  texto.Anade_Caracter(' ');
  DString numero;
  numero.Formatea("%d", int(Numero));
  texto.Anade(numero);
  if (!Vuelo || !Vuelo->Existe_Punto(Indice_Inicio)) return;
  const TDatosTramoTrack* d = Vuelo->Punto(Indice_Inicio).Datos_Tramo;
  if (!d) return;
  // Works on a copy, so trimming leaves the stored name as it is.
  DString nombre = d->Nombre;
  nombre.Quita_Blancos();
  if (nombre.Es_Vacia()) return;
  // The first line of the name, at most 50 characters.
  std::string s(nombre.Vista());
  const size_t cr = s.find('\r');
  if (cr != std::string::npos) s.resize(cr);
  const size_t lf = s.find('\n');
  if (lf != std::string::npos) s.resize(lf);
  // 50 characters, not bytes: a cut never splits a character.
  size_t fin = 0;
  for (int caracteres = 0; fin < s.size() && caracteres < 50; ++caracteres) {
    // Takes the lead byte, then the loop below takes its UTF-8 continuation bytes: a two-byte "é"
    // moves fin by 2 but counts once.
    ++fin;
    while (fin < s.size() && (static_cast<unsigned char>(s[fin]) & 0xC0) == 0x80) ++fin;
  }
  s.resize(fin);
  texto.Anade_Texto("  ").Anade_Texto(s.c_str());
}

void TTramoTrackTerra::Icono(int& indice, DString& fichero) {
  indice = 20;
  fichero.Vacia();
}

void TTramoTrackTerra::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {108, 112, 127, 124, 186, 123, 212, 215, 216, 200, 169, 175, 160, 172, 113, 717})
    campos.Anyade_Campo(id);
}

// The same six ids that the base class reads from Datos_Tramo and that Asigna_Val_Campo handles; a
// new one has to go into all three.
bool TTramoTrackTerra::Es_Campo_Editable(int id) {
  return id == 113 || id == 160 || id == 169 || id == 172 || id == 175 || id == 717;
}

bool TTramoTrackTerra::Asigna_Val_Campo(int id, const TValCampo& v) {
  if (!Vuelo || !Vuelo->Existe_Punto(Indice_Inicio)) return false;
  TDatosTramoTrack* d = Vuelo->Punto(Indice_Inicio).Datos_Tramo;
  // Mirrors the reading side: a section starting at point 0 without data of its own shows the
  // track's values, so edits go to the track. Other sections without data refuse the edit.
  if (!d) return Indice_Inicio == 0 ? Vuelo->Asigna_Val_Campo(id, v) : false;
  switch (id) {
    case 113: d->Nombre = v.Texto; break;
    case 160: d->Ancho = int16_t(v.Valor_Entero()); break;
    case 169: d->Color = uint32_t(v.Valor_Entero()); break;
    case 172: d->Ancho_Metros = float(v.Valor()); break;
    case 175: d->Estilo = int16_t(v.Valor_Entero()); break;
    case 717:
      // The section takes ownership of the container passed in and deletes the old one. The
      // comparison keeps it from deleting a container that is being assigned back to itself; a
      // null Data removes the attachments.
      if (d->Adjuntos != v.Data) delete d->Adjuntos;
      d->Adjuntos = static_cast<TContenedor*>(v.Data);
      break;
    default: return false;
  }
  Marca_Modificado();
  return true;
}

bool TTramoTrackTerra::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {151, 788, 123, 769, 795, 796}) comandas.Anyade_Comanda(id);
  return false;
}

// Builds a separate track from the section's points. Nothing here keeps the new object, so
// releasing it falls to the caller.
TElementoGPS* TTramoTrackTerra::Elemento_Para_Copia(const char*) {
  if (!Vuelo) return nullptr;
  auto* t = new TVolGPS(nullptr);
  t->Copia(*Vuelo, Indice_Inicio, Indice_Fin);
  t->Fichero = Vuelo->Fichero;
  // Has to follow Copia: only then is point 0 of the new track the section's first point.
  t->Recoge_Estilo_de_Punto0();
  DString nombre;
  Nombre(nombre);
  // Appends the section's name to the file's base name, so the copy does not carry the source
  // track's file name.
  DString base = t->Fichero.Nombre_Sin_Extension();
  base.Anade_Caracter(' ').Anade(nombre);
  t->Fichero.Cambia_Nombre_Base(base.Texto());
  return t;
}
