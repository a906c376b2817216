// The questions asked of the map index: the maps at a point or over a
// rectangle (most detailed first), the best map for a need, the best grid at a
// point, and everything the index knows at a point. Each entry's degrees box
// rejects far points before the map's own point test runs.
#include <cctype>
#include <cmath>
#include <string>

#include "Indice_mapas.h"
#include "Temporales.h"

namespace {

// A null pointer becomes an empty string. The cast to unsigned char matters because tolower is
// undefined for negative values, which accented letters give where char is signed.
std::string Minusculas(const char* t) {
  std::string s(t ? t : "");
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file-name part holds the filter text, ignoring case; an empty filter takes all.
bool Pasa_Filtro(const TStringNomFitx& f, const char* filtro) {
  if (!filtro || !*filtro) return true;
  return Minusculas(f.Nombre().Texto()).find(Minusculas(filtro)) != std::string::npos;
}

// With prefiltro the cheap box test can answer no before the map's own test runs. An exception
// from that test counts as "not contained", so one map that can't be evaluated doesn't abort a
// search over the whole index.
bool Contiene_Mapa(const TChartIndex& m, const TPuntoCoord& c, bool prefiltro) {
  if (prefiltro && !m.Puede_Contener(c)) return false;
  try {
    return m.Contiene(c);
  } catch (...) {
    return false;
  }
}

// Turns cell size into a figure where larger means finer, so grids sort the same way as maps: a
// cell of 25 gives 0.04. Sizes of 0.0001 or less, zero included, give 0, which avoids the division
// and puts the grid behind the others.
double Resolucion_Dem(TServiciosDemIndice& s, const TElementoGPS& d) {
  const double celda = s.Tam_Celda(d);
  return celda > 0.0001 ? 1.0 / celda : 0;
}

}  // namespace

// Takes no lock itself; the callers here already hold cerrojo_. A limit of 0 or less means no
// limit, otherwise the map must need strictly less than the limit.
bool TIndiceMapas::Cabe_Sin(const TChartIndex& m) const {
  const int64_t limite = Gestion_Ram.Limite();
  return limite <= 0 || m.Memoria_Necesaria() < limite;
}

bool TIndiceMapas::Cabe_En_Memoria(int indice) const {
  std::shared_lock l(cerrojo_);
  return Mapas.Existe(indice) && Cabe_Sin(Mapas.Elem_Const(indice));
}

// Adds pointers to the index's own entries, not copies, and places each one by resolution among
// whatever lista already holds.
void TIndiceMapas::Mapas_En_Punto_Sin(const TPuntoCoord& c, VectorP<TChartIndex>& lista, bool remotos,
                                      const char* filtro) const {
  for (TChartIndex* m : Mapas) {
    if (!m || (m->Remoto && !remotos) || !Pasa_Filtro(m->Fichero, filtro) || !Contiene_Mapa(*m, c, true)) continue;
    // Stops at the first entry of lower resolution, so equal ones keep index order: a new 2
    // joining 4, 2, 1 goes to position 2, after the existing 2.
    int k = 0;
    while (k < lista.Num_Elems() && !(lista.Elem(k).Resolucion() < m->Resolucion())) ++k;
    lista.Inserta(m, k);
  }
}

void TIndiceMapas::Mapas_En_Punto(const TPuntoCoord& c, VectorP<TChartIndex>& lista, bool remotos,
                                  const char* filtro) const {
  Mapas_En_Punto_Sin(c, lista, remotos, filtro);
}

void TIndiceMapas::Mapas_En_Rectangulo(const TPuntoCoord& c1, const TPuntoCoord& c2,
                                       VectorP<TChartIndex>& lista) const {
  for (TChartIndex* m : Mapas) {
    // The two corners alone are tested, not the area between them.
    if (!m || m->Remoto || !Contiene_Mapa(*m, c1, true) || !Contiene_Mapa(*m, c2, true)) continue;
    int k = 0;
    while (k < lista.Num_Elems() && !(lista.Elem(k).Resolucion() < m->Resolucion())) ++k;
    lista.Inserta(m, k);
  }
}

// Returns a position in Mapas, or -1 when no map holds both corners and fits in memory. The file
// name is copied while the lock is still held, and fichero stays untouched when nothing is found.
int TIndiceMapas::Mejor_Mapa_Rectangulo(const TPuntoCoord& c1, const TPuntoCoord& c2, bool salta_excluidos,
                                        TStringNomFitx* fichero) const {
  std::shared_lock l(cerrojo_);
  int mejor = -1;
  double r = 0;
  for (int i = 0; i < Mapas.Num_Elems(); ++i) {
    const TChartIndex& m = Mapas.Elem_Const(i);
    if (m.Remoto || (salta_excluidos && m.Excluido_Moving_Map) || !Cabe_Sin(m)) continue;
    if (!Contiene_Mapa(m, c1, true) || !Contiene_Mapa(m, c2, true)) continue;
    // The test on mejor lets the first candidate in even with resolution 0; after that a tie keeps
    // the earlier map.
    if (mejor < 0 || m.Resolucion() > r) {
      mejor = i;
      r = m.Resolucion();
    }
  }
  if (fichero && mejor >= 0) *fichero = Mapas.Elem_Const(mejor).Fichero;
  return mejor;
}

// The caller must hold cerrojo_. modo picks the rule: 1 the highest resolution, 2 the nearest to
// r, 3 the highest above r, 4 the nearest below r; another value gives -1. With r = 2 and maps of
// 1.5, 2.2 and 5, the modes choose 5, 2.2, 5 and 1.5.
int TIndiceMapas::Mejor_Mapa_Punto_Sin(const TPuntoCoord& c, bool salta_excluidos, double r, int modo,
                                       bool prefiltro) const {
  int mejor = -1;
  double valor = 0;
  for (int i = 0; i < Mapas.Num_Elems(); ++i) {
    const TChartIndex& m = Mapas.Elem_Const(i);
    if (m.Remoto || (salta_excluidos && m.Excluido_Moving_Map)) continue;
    if (!Contiene_Mapa(m, c, prefiltro) || !Cabe_Sin(m)) continue;
    const double res = m.Resolucion();
    switch (modo) {
      case 1:
        // valor starts at 0, so a map of resolution 0 is not chosen in this mode.
        if (res > valor) {
          mejor = i;
          valor = res;
        }
        break;
      case 2: {
        const double d = std::fabs(r - res);
        if (mejor < 0 || d < valor) {
          mejor = i;
          valor = d;
        }
        break;
      }
      case 3: {
        // The 0.0001 margin keeps out maps whose resolution equals r, here and in mode 4, so
        // rounding noise doesn't count as a difference.
        const double f = res - r - 0.0001;
        if (f > 0 && (mejor < 0 || f > valor)) {
          mejor = i;
          valor = f;
        }
        break;
      }
      case 4: {
        const double e = r - res - 0.0001;
        if (e > 0 && (mejor < 0 || e < valor)) {
          mejor = i;
          valor = e;
        }
        break;
      }
      default: break;
    }
  }
  return mejor;
}

int TIndiceMapas::Mejor_Mapa_Punto(const TPuntoCoord& c, bool salta_excluidos, double r, int modo,
                                   TStringNomFitx* fichero) const {
  std::shared_lock l(cerrojo_);
  const int i = Mejor_Mapa_Punto_Sin(c, salta_excluidos, r, modo, true);
  if (fichero && i >= 0) *fichero = Mapas.Elem_Const(i).Fichero;
  return i;
}

// Skips the box test, so each candidate map's own point test decides, at a higher cost per map.
int TIndiceMapas::Mejor_Mapa_Punto_Completo(const TPuntoCoord& c, bool salta_excluidos, double r, int modo) const {
  std::shared_lock l(cerrojo_);
  return Mejor_Mapa_Punto_Sin(c, salta_excluidos, r, modo, false);
}

int TIndiceMapas::Mejor_Dem_Sin(const TPuntoCoord& c) const {
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  if (!s) return -1;
  // Starting from 5000 with no cells, the first grid accepted has to pass the 0.9 test, that is,
  // have cells under about 4500.
  double celda = 5000, celdas = 0;
  int mejor = -1;
  for (int i = 0; i < Dems.Num_Elems(); ++i) {
    TElementoGPS& d = const_cast<TElementoGPS&>(Dems.Elem_Const(i));
    TRectCoord r;
    if (!d.Anyade_Limites(r) || !r.Valido || !r.Contiene(c)) continue;
    const double tam = s->Tam_Celda(d), n = s->Num_Celdas(d);
    const double x = tam / celda;
    // A grid wins when its cell is over 10% smaller, or within 10% and with fewer cells. Against a
    // current cell of 30, one of 25 (0.83) wins outright, while one of 28 (0.93) wins only with
    // fewer cells.
    if (x < 0.9 || (x < 1.1 && n < celdas)) {
      celda = tam;
      celdas = n;
      mejor = i;
    }
  }
  return mejor;
}

int TIndiceMapas::Mejor_Dem_Punto(const TPuntoCoord& c, TStringNomFitx* fichero) const {
  std::shared_lock l(cerrojo_);
  const int i = Mejor_Dem_Sin(c);
  if (fichero && i >= 0) *fichero = Dems.Elem_Const(i).Fichero;
  return i;
}

// Looks at the centre alone, so the grid found need not cover the whole rectangle. A rectangle
// without a centre gives -1.
int TIndiceMapas::Mejor_Dem_Rectangulo(const TRectCoord& rect, TStringNomFitx* fichero) const {
  TPuntoCoord c;
  if (!rect.Centro(c)) return -1;
  return Mejor_Dem_Punto(c, fichero);
}

void TIndiceMapas::Dems_En_Punto_Sin(const TPuntoCoord& c, VectorP<TElementoGPS>& lista, const char* filtro) const {
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  // Without the grid services neither containment nor cell size can be asked, so the list stays as
  // it came.
  if (!s) return;
  for (TElementoGPS* d : Dems) {
    if (!d || !Pasa_Filtro(d->Fichero, filtro) || !s->Contiene(*d, c)) continue;
    const double res = Resolucion_Dem(*s, *d);
    int k = 0;
    while (k < lista.Num_Elems() && !(Resolucion_Dem(*s, lista.Elem(k)) < res)) ++k;
    lista.Inserta(d, k);
  }
}

void TIndiceMapas::Dems_En_Punto(const TPuntoCoord& c, VectorP<TElementoGPS>& lista, const char* filtro) const {
  Dems_En_Punto_Sin(c, lista, filtro);
}

void TIndiceMapas::Ficheros_En_Punto_Sin(const TPuntoCoord& c, const char* filtro,
                                         VectorP<TIndexElemRect>& lista) const {
  for (TIndexElemRect* e : Ficheros)
    if (e && e->Limites.Contiene(c) && Pasa_Filtro(e->Fichero, filtro)) lista.Inserta(e);
}

void TIndiceMapas::Ficheros_En_Punto(const TPuntoCoord& c, const char* filtro, VectorP<TIndexElemRect>& lista) const {
  Ficheros_En_Punto_Sin(c, filtro, lista);
}

// Appends new items in three groups: maps, then grids, then other files. Maps and grids come
// finest first within their group; there is no ordering across groups. The lock covers all three
// searches, so they see the same index.
void TIndiceMapas::Contenido_En_Punto(const TPuntoCoord& c, const char* filtro,
                                      VectorP<TItemElemRectRet>& lista) const {
  std::shared_lock l(cerrojo_);
  // This list points at the index's own entries, so it must not delete them when it goes out of
  // scope. The same holds for the two lists below.
  VectorP<TChartIndex> mapas(10, 10, false);
  Mapas_En_Punto_Sin(c, mapas, true, filtro);
  for (TChartIndex* m : mapas) {
    auto* it = new TItemElemRectRet;
    it->Fichero = m->Fichero;
    it->Tipo = TChartIndex::TIPO;
    it->Resolucion = m->Resolucion();
    it->Remoto = m->Remoto;
    lista.Inserta(it);
  }
  VectorP<TElementoGPS> dems(10, 10, false);
  Dems_En_Punto_Sin(c, dems, filtro);
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  for (TElementoGPS* d : dems) {
    auto* it = new TItemElemRectRet;
    it->Fichero = d->Fichero;
    it->Tipo = TIPO_ELEM_DEM;
    it->Resolucion = s ? Resolucion_Dem(*s, *d) : 0;
    lista.Inserta(it);
  }
  VectorP<TIndexElemRect> ficheros(10, 10, false);
  Ficheros_En_Punto_Sin(c, filtro, ficheros);
  for (TIndexElemRect* e : ficheros) {
    auto* it = new TItemElemRectRet;
    it->Fichero = e->Fichero;
    it->Tipo = e->Tipo;
    lista.Inserta(it);
  }
}
