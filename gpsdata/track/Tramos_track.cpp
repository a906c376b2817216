/*
 * Answers questions about one stretch of a track's points and about the list of such stretches. A
 * section keeps an index range and reads points, times and attachments from its track on request,
 * so a null track or a missing point yields empty results. The statistics it reports are
 * ready-made fields that derived classes fill beforehand. The list skips empty slots on its walks;
 * the thermal totals share one filter, and the moves in time rest on the section's own comparison
 * with a time.
 */
#include "Tramos_track.h"

#include "Baliza.h"
#include "Balizas.h"
#include "Contenedor.h"
#include "Punt_vol.h"
#include "Rect_coord.h"
#include "Vol_gps.h"

TTramoTrack::TTramoTrack(TVolGPS* vuelo, int tipo)
    : TElementoGPS(TIPO_ELEM_TRAMO, vuelo), Tipo_Tramo(tipo), Vuelo(vuelo) {}

TTramoTrack::~TTramoTrack() = default;

void TTramoTrack::Pinta_Recuadro(IDC_Senderix&) {}
void TTramoTrack::Pinta_3D(IDCOpenGL&) {}

// Two families of ids: the style, name and attachment ids are read from the Datos_Tramo of the
// section's first point, the others from the statistics fields. The first family returns true even
// when that point has no data, with nothing but the cleared value formatted.
bool TTramoTrack::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.valor = 0;
  const bool es_dato_tramo = id == 160 || id == 169 || id == 172 || id == 175 || id == 113 || id == 717;
  if (es_dato_tramo) {
    const TDatosTramoTrack* d = nullptr;
    if (Vuelo && Vuelo->Existe_Punto(Indice_Inicio)) d = Vuelo->Punto(Indice_Inicio).Datos_Tramo;
    // The first section without data of its own is drawn with the track's.
    if (!d && Vuelo && Indice_Inicio == 0) return Vuelo->Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
    if (d) {
      switch (id) {
        // Going through uint32_t keeps a colour with its top bit set from turning negative; a
        // double holds any 32-bit value exactly.
        case 169: v.Pon_Valor(double(uint32_t(d->Color))); break;
        case 160: v.Pon_Valor(d->Ancho); break;
        case 175: v.Pon_Valor(d->Estilo); break;
        case 172: v.Pon_Valor(d->Ancho_Metros); break;
        case 113: v.Texto = d->Nombre; break;
        case 717:
          if (d->Adjuntos) {
            v.Texto = d->Adjuntos->Texto_Nombres();
            // Hands out the container itself, not a copy. It still belongs to the point's data and
            // is deleted when field 717 is assigned another one.
            v.Data2 = d->Adjuntos;
          }
          break;
        default: break;
      }
    }
    Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    if (d) {
      // Comes after the formatting so that this text is the one left: a width of 3 reads "3"
      // whatever anade_unidad asks. Values below 1 keep the formatted text.
      if (id == 160 && d->Ancho >= 1) v.Texto.Formatea("%d", int(d->Ancho));
      if (id == 175 && d->Estilo >= 1) v.Texto.Formatea("%d", int(d->Estilo));
      if (id == 172 && d->Ancho_Metros >= 1) {
        v.Texto.Vacia();
        v.Texto.Anade_Real(d->Ancho_Metros);
      }
    }
    return true;
  }
  double x;
  switch (id) {
    case 107: x = Distancia_Directa; break;
    case 108: Duracion.Texto(v.Texto, true, true, true); return false;
    case 112: x = Distancia_Recorrida; break;
    case 122:
    case 123: x = Desnivel; break;
    case 124: x = Ascenso_Acumulado; break;
    case 127: x = Velocidad_Media; break;
    case 186: x = Descenso_Acumulado; break;
    case 200: x = Velocidad_Vertical_Media; break;
    case 212: x = Coord_Inicio.Calcula_Rumbo(Coord_Fin); break;
    case 215: x = Vario_Maximo; break;
    case 216: x = Vario_Minimo; break;
    default: return false;
  }
  v.Pon_Valor(x);
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

bool TTramoTrack::Anyade_Limites(TRectCoord& rect) {
  if (!Vuelo) return false;
  return Vuelo->Anyade_Limites_Rango(rect, Indice_Inicio, Indice_Fin);
}

// Lists the points of the range that have attachments, then the elements attached to the section
// as a whole, which hang from its first point. The pointers lead to objects the track holds, so
// the receiving list must not delete them.
void TTramoTrack::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (!Vuelo) return;
  for (int i = Indice_Inicio; i <= Indice_Fin; ++i)
    if (Vuelo->Existe_Punto(i) && Vuelo->Punto(i).Adjuntos && Vuelo->Punto(i).Adjuntos->Num_Elems() > 0)
      lista.Inserta(&Vuelo->Punto(i), -1);
  if (!Vuelo->Existe_Punto(Indice_Inicio)) return;
  const TDatosTramoTrack* d = Vuelo->Punto(Indice_Inicio).Datos_Tramo;
  if (!d || !d->Adjuntos) return;
  for (int j = 0; j < d->Adjuntos->Num_Elems(); ++j)
    if (d->Adjuntos->Existe(j)) lista.Inserta(&d->Adjuntos->Elem(j), -1);
}

// A yes or no rather than a count: three points with attachments still give 1. The section's own
// container is looked at first because that spares the walk over the points.
int TTramoTrack::Num_Hijos() {
  if (!Vuelo) return 0;
  if (Vuelo->Existe_Punto(Indice_Inicio)) {
    const TDatosTramoTrack* d = Vuelo->Punto(Indice_Inicio).Datos_Tramo;
    if (d && d->Adjuntos) return 1;
  }
  for (int i = Indice_Inicio; i <= Indice_Fin; ++i)
    if (Vuelo->Existe_Punto(i) && Vuelo->Punto(i).Adjuntos && Vuelo->Punto(i).Adjuntos->Num_Elems() > 0) return 1;
  return 0;
}

TTempsUTC TTramoTrack::Tiempo_Inicio() const {
  if (!Vuelo || !Vuelo->Existe_Punto(Indice_Inicio)) return TTempsUTC();
  return Vuelo->Hora_UTC_Punto(Indice_Inicio);
}

TTempsUTC TTramoTrack::Tiempo_Fin() const {
  if (!Vuelo || !Vuelo->Existe_Punto(Indice_Fin)) return TTempsUTC();
  return Vuelo->Hora_UTC_Punto(Indice_Fin);
}

// Both comparisons are strict, so the end times count as inside: for a section from 10:00 to
// 10:05, 10:05 gives 0 and 10:06 gives 1.
int TTramoTrack::Compara_Tiempo(const TTemps& t) const {
  if (t.Menor(Tiempo_Inicio())) return -1;
  if (t.Mayor(Tiempo_Fin())) return 1;
  return 0;
}

// ---- the list ----

namespace {
// Calls f on each thermal in list order. Indices start at Primer_Indice(), which need not be 0,
// and slots may be empty, hence the Existe test before the element is touched.
template <class F>
void Para_Termicas(const TListaTtramosVol& l, F f) {
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
    if (l.Existe(i) && l.Elem_Const(i).Tipo_Tramo == TTramoTrack::kTermica) f(l.Elem_Const(i));
}
}  // namespace

TDifTemps TListaTtramosVol::Tiempo_Termicas() const {
  double s = 0;
  Para_Termicas(*this, [&](const TTramoTrack& t) { s += t.Duracion.Segundos(); });
  return TDifTemps(s);
}

TDifTemps TListaTtramosVol::Tiempo_Giro_Negativo_Termicas() const {
  double s = 0;
  // The fraction is a share of the thermal's duration: 0.25 of a 200 s thermal adds 50 s.
  Para_Termicas(*this, [&](const TTramoTrack& t) { s += t.Fraccion_Giro_Negativo * t.Duracion.Segundos(); });
  return TDifTemps(s);
}

TDifTemps TListaTtramosVol::Tiempo_Giro_Positivo_Termicas() const {
  double s = 0;
  Para_Termicas(*this, [&](const TTramoTrack& t) { s += t.Fraccion_Giro_Positivo * t.Duracion.Segundos(); });
  return TDifTemps(s);
}

int TListaTtramosVol::Num_Termicas() const {
  int n = 0;
  Para_Termicas(*this, [&](const TTramoTrack&) { ++n; });
  return n;
}

// Weighted by time: 100 s at 2 and 300 s at 4 give (200 + 1200) / 400 = 3.5. TTramoTrack has no
// case for field 204, so the value has to come from a derived class's override.
double TListaTtramosVol::Media_Campo_Termicas() {
  double suma = 0, tiempo = 0;
  Para_Termicas(*this, [&](const TTramoTrack& c) {
    // The field lookup is not a const method although the filter passes const sections.
    auto& t = const_cast<TTramoTrack&>(c);
    TValCampo v;
    t.Retorna_Val_Campo_Global(204, v, true, false);
    suma += t.Duracion.Segundos() * v.Valor();
    tiempo += t.Duracion.Segundos();
  });
  return tiempo < 1 ? 0.0 : suma / tiempo;
}

void TListaTtramosVol::Pinta_3D(IDCOpenGL& dc) {
  for (int i = Primer_Indice(); i < Primer_Indice() + Num_Elems(); ++i)
    if (Existe(i)) Elem(i).Pinta_3D(dc);
}

// Leaves indice untouched when it returns false. As ends are inclusive, a time shared by two
// sections gives the earlier one in the list.
bool TListaTtramosVol::Busca_Tramo_Tiempo(const TTemps& t, int& indice) const {
  for (int i = Primer_Indice(); i < Primer_Indice() + Num_Elems(); ++i)
    if (Existe(i) && Elem_Const(i).Compara_Tiempo(t) == 0) {
      indice = i;
      return true;
    }
  return false;
}

void TListaTtramosVol::Tramo_Anterior(TTemps& t) const {
  int k;
  // k is set only by a successful search, so the search must stay on the left of the &&.
  if (Busca_Tramo_Tiempo(t, k) && Existe(k - 1)) t = Elem_Const(k - 1).Tiempo_Inicio();
}

void TListaTtramosVol::Tramo_Siguiente(TTemps& t) const {
  int k;
  if (Busca_Tramo_Tiempo(t, k) && Existe(k + 1)) t = Elem_Const(k + 1).Tiempo_Inicio();
}

int TListaTtramosVol::Busca_Tramo_Punto(int i) const {
  for (int k = Primer_Indice(); k < Primer_Indice() + Num_Elems(); ++k)
    if (Existe(k) && Elem_Const(k).Indice_Inicio <= i && i <= Elem_Const(k).Indice_Fin) return k;
  return -1;
}

void TListaTtramosVol::Crea_Balizas_Termicas(TBalizas& lista) const {
  int contador = 1;
  Para_Termicas(*this, [&](const TTramoTrack& t) {
    DString nombre;
    // Tries numbers until Busca_Nombre finds none: with "th1" already in the list, the first
    // thermal becomes "th2". The counter lives outside the lambda, so it runs on from one thermal
    // to the next.
    do {
      nombre.Formatea("th%d", contador++);
    } while (lista.Busca_Nombre(nombre.Texto()) >= 0);
    auto* b = new TBaliza(&lista);
    b->Nombre_Baliza = nombre;
    b->Coord = t.Coord_Inicio;
    lista.Inserta_Baliza(b, -1, true);
    ++contador;
  });
}
