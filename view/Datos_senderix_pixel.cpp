// The document's hit tests (what lies under a pixel) and the map layers it
// paints for the view. Pixel distances are Manhattan distances; every
// search keeps a best distance that starts at -1.0 (nothing found) and a
// candidate replaces it only when strictly nearer.
#include <cmath>
#include <cstdlib>

#include "Config_visor.h"
#include "Config_gps.h"
#include "Datos_senderix.h"
#include "Geometria.h"
#include "Idc_senderix.h"
#include "Polilineas.h"
#include "Punt_utm.h"

namespace {

double Manhattan(const TPointIG& a, const TPointIG& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

bool Recuadros_Mapas() { return !config_visor || config_visor->Pintar_RecuadrosMapas.Valor(); }

TColorIG Color_Fondo_Mapa() {
  if (config && config->Vision_Nocturna.Valor()) return TColorIG::Negro();
  return TColorIG(uint32_t(config_visor ? config_visor->Color_Fondo_Mapa.Valor() : 0xFFFFFF));
}

// The distance in metres from c to the leg a-b, measured in the UTM zone of
// each point; -1 when the foot falls outside the leg or a point has no UTM.
double Distancia_Tramo(const TPuntoCoord& c, const TPuntoCoord& a, const TPuntoCoord& b) {
  TPuntoUTM uc, ua, ub;
  if (!c.A_UTM(uc) || !a.A_UTM(ua) || !b.A_UTM(ub)) return -1;
  const vector2D pa(ua.x, ua.y), pb(ub.x, ub.y);
  return Distancia_Punto_Recta(vector2D(uc.x, uc.y), TRecta2D(pa, pb.Resta(pa)), nullptr);
}

const TProyeccionVirtual* Proyeccion_Vista(IDC_Senderix& dc) {
  TProyeccion* p = dc.Get_Proyeccion();
  return p ? p->Proyeccion() : nullptr;
}

}  // namespace

int Baliza_Mas_Cercana_Lista(const TBalizas& lista, const TPuntoCoord& c) {
  if (!c.Es_Valida()) return -1;
  const VectorP<TBaliza>& v = lista.Balizas;
  const int primera = v.Primer_Indice(), fin = primera + v.Num_Elems();
  // A first guess, the nearest on a flat map, gives a bound early.
  const double cos_lat = std::cos(c.Latitud * M_PI / 180);
  int mejor = -1;
  double plano = 0;
  for (int i = primera; i < fin; ++i) {
    if (!v.Existe(i)) continue;
    const TPuntoCoord& p = v.Elem_Const(i).Coord;
    if (!p.Es_Valida()) continue;
    const double dx = (p.Longitud - c.Longitud) * cos_lat, dy = p.Latitud - c.Latitud;
    const double d2 = dx * dx + dy * dy;
    if (mejor < 0 || d2 < plano) {
      mejor = i;
      plano = d2;
    }
  }
  if (mejor < 0) return lista.Mas_Cercana(c);
  double d_mejor = v.Elem_Const(mejor).Coord.Distancia(c, 1);
  if (d_mejor < 0) return lista.Mas_Cercana(c);
  // The great circle is never shorter than the latitude difference: a
  // waypoint farther than the best in latitude alone is not measured (1 m
  // of slack for the rounding of the measure near 0).
  constexpr double metros_grado = M_PI / 180 * 6371000.0;
  for (int i = primera; i < fin; ++i) {
    if (i == mejor || !v.Existe(i)) continue;
    const TPuntoCoord& p = v.Elem_Const(i).Coord;
    if (std::fabs(p.Latitud - c.Latitud) * metros_grado > d_mejor + 1.0) continue;
    const double d = p.Distancia(c, 1);
    if (d < 0) continue;
    if (d < d_mejor || (d == d_mejor && i < mejor)) {
      mejor = i;
      d_mejor = d;
    }
  }
  return mejor;
}

int TDatos_Senderix::Baliza_Mas_Cercana(TBalizas& lista, const TPuntoCoord& c, double& mejor,
                                        const TPointIG& pixel, IDC_Senderix& dc) {
  const int i = Baliza_Mas_Cercana_Lista(lista, c);
  if (i < 0) return -1;
  TPointIG p;
  if (!dc.Coord_a_Pixel(lista.Baliza(i).Coord, p)) return -1;
  const double d = Manhattan(p, pixel);
  if (mejor >= 0 && d >= mejor) return -1;
  mejor = d;
  return i;
}

TBaliza* TDatos_Senderix::Baliza_En_Pixel(const TPointIG& pixel, const TPuntoCoord& c, double& mejor,
                                          IDC_Senderix& dc) {
  mejor = -1.0;
  for (TRuta* r : Rutas.Rutas) {
    if (!r || !r->Es_Visible()) continue;
    const int i = Baliza_Mas_Cercana(*r, c, mejor, pixel, dc);
    if (i >= 0 && mejor < Tolerancia_Seleccion) return &r->Elem(i);
  }
  for (TBalizas* l : Balizas.Listas) {
    if (!l || !l->Es_Visible()) continue;
    const int i = Baliza_Mas_Cercana(*l, c, mejor, pixel, dc);
    if (i >= 0 && mejor < Tolerancia_Seleccion) return &l->Elem(i);
  }
  std::lock_guard l(Flota.Cerrojo());  // the live threads change the fleet meanwhile
  for (TDatosMovilMovingMap* m : Flota.Moviles) {
    if (!m || !m->Casa) continue;
    TPointIG p;
    if (dc.Coord_a_Pixel(m->Casa->Coord, p) && Manhattan(p, pixel) < Tolerancia_Defecto) return m->Casa.get();
  }
  // Maps carry no waypoint list of their own yet.
  return nullptr;
}

void TDatos_Senderix::Tramo_Ruta_En_Pixel(const TPuntoCoord& c, double& mejor, int& ruta, int& baliza,
                                          const TPointIG& pixel, int& tramo, IDC_Senderix& dc) {
  mejor = -1.0;
  ruta = baliza = tramo = -1;
  VectorP<TRuta>& rutas = Rutas.Rutas;
  const int primera = rutas.Primer_Indice(), fin = primera + rutas.Num_Elems();
  for (int k = primera; k < fin; ++k) {
    if (!rutas.Existe(k) || !rutas.Elem(k).Es_Visible()) continue;
    const int i = Baliza_Mas_Cercana(rutas.Elem(k), c, mejor, pixel, dc);
    if (i >= 0 && mejor < Tolerancia_Seleccion) {
      ruta = k;
      baliza = i;
    }
  }
  if (baliza >= 0) return;
  // No route waypoint is near: the nearest leg. Legs are measured on the
  // ground and turned into pixels at the end.
  mejor = -1.0;
  const TProyeccionVirtual* proyeccion = Proyeccion_Vista(dc);
  for (int k = primera; k < fin; ++k) {
    if (!rutas.Existe(k) || !rutas.Elem(k).Es_Visible()) continue;
    TRuta& r = rutas.Elem(k);
    const int p0 = r.Primer_Indice();
    for (int j = p0 + 1; j < p0 + r.Num_Balizas(); ++j) {
      if (!r.Existe_Baliza(j - 1) || !r.Existe_Baliza(j)) continue;
      TBaliza& a = r.Elem(j - 1);
      if (a.Tramo) {
        int v1 = -1, v2 = -1, s = -1;
        if (proyeccion && a.Tramo->Busca_Punto_Cercano(c, v1, v2, s, 3 * dc.Escala(), nullptr, nullptr, proyeccion, 0)) {
          mejor = 0;
          ruta = k;
          tramo = j - 1;
        }
        continue;
      }
      const double d = Distancia_Tramo(c, a.Coord, r.Elem(j).Coord);
      if (d >= 0 && (ruta < 0 || d < mejor)) {
        mejor = d;
        ruta = k;
        tramo = j - 1;
      }
    }
  }
  if (ruta >= 0) mejor *= dc.Escala();
}

bool TDatos_Senderix::Marco_Incluido(TChartIndex& e) const {
  if (!config_visor || config_visor->Dir_Mapas_Marcos.Es_Igual("")) return true;
  return e.Fichero.Esta_En_Directorio(config_visor->Dir_Mapas_Marcos.Valor());
}

void TDatos_Senderix::Marco_Mapa_En_Pixel(const TPointIG& pixel, double& mejor, int& entrada, IDC_Senderix& dc) {
  mejor = -1.0;
  entrada = -1;
  if (!Recuadros_Mapas()) return;
  try {
    // The background update may change the lists meanwhile: read them locked.
    const auto lectura = Indice_Mapas->Lectura();
    VectorP<TChartIndex>& mapas = Indice_Mapas->Mapas;
    const TProyeccionVirtual* proyeccion = Proyeccion_Vista(dc);
    for (int k = mapas.Primer_Indice(); k < mapas.Primer_Indice() + mapas.Num_Elems(); ++k) {
      if (!mapas.Existe(k)) continue;
      TChartIndex& e = mapas.Elem(k);
      if (!Marco_Incluido(e)) continue;
      try {
        if (e.Poligono_Coords.Num_Puntos() > 1) {
          TPuntoCoord c;
          int a = -1, b = -1, s = -1;
          if (proyeccion && dc.Pixel_a_Coord(pixel, c) &&
              e.Poligono_Coords.Busca_Punto_Cercano(c, a, b, s, 3 * dc.Escala(), nullptr, nullptr, proyeccion, 0)) {
            mejor = 0;
            entrada = k;
            return;
          }
          continue;
        }
        TPuntoCoord esquinas[4];
        if (!e.Esquinas(esquinas)) continue;
        TPointIG p[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) ok = dc.Coord_a_Pixel(esquinas[i], p[i]);
        if (!ok) continue;
        for (const TPointIG& q : p) {
          const double d = Manhattan(q, pixel);
          if (mejor < 0 || d < mejor) {
            mejor = d + 1;
            entrada = k;
          }
        }
        for (int i = 0; i < 4; ++i) {
          const vector2D a(p[i].x, p[i].y), b(p[(i + 1) % 4].x, p[(i + 1) % 4].y);
          const double d = Distancia_Punto_Recta(vector2D(pixel.x, pixel.y), TRecta2D(a, b.Resta(a)), nullptr);
          if (d >= 0 && (mejor < 0 || d < mejor)) {
            mejor = d;
            entrada = k;
          }
        }
      } catch (...) {
        // A map whose geometry fails is skipped.
      }
    }
  } catch (...) {
    // The values found so far stand.
  }
}

int TDatos_Senderix::Relieve_En(const TPuntoCoord& c, int& indice, bool incluye_ocultos) {
  indice = Relieves.Indice_Relieve_Coord(c, incluye_ocultos);
  return indice;
}

// ---------------------------------------------------------------------------
void TDatos_Senderix::Pinta_Mapas(IDC_Senderix& dc, bool flag, TMonitorProc* monitor) {
  const TColorIG fondo = Color_Fondo_Mapa();
  dc.Set_Pluma(fondo, 1);
  dc.Set_Brocha(fondo);
  const bool grid_dem = !config_visor || config_visor->Pintar_Grid_Todo__DEM.Valor();
  const bool rellena = !(grid_dem && Relieves.Num_Relieves() > 0 && Relieves.Todos_Son_DEM());
  const bool halftone = config_visor && config_visor->Pintar_mapas_halftone.Valor() && !dc.Moviendo;
  Charts.Pinta_Mapas(dc, rellena, !Flota.Esta_Activo(), halftone, flag, monitor);
}

void TDatos_Senderix::Pinta_Grid_Relieves(IDC_Senderix& dc, const TRectIG* recorte) {
  if (config_visor && !config_visor->Pintar_Grid_Todo__DEM.Valor()) return;
  const TColorIG fondo = Color_Fondo_Mapa();
  dc.Set_Pluma(fondo, 1);
  dc.Set_Brocha(fondo);
  dc.Pinta_Rectangulo(dc.Rect_Vista);
  VectorP<TRelieve>& l = Relieves.Activa();
  const int n = l.Num_Elems();
  for (int i = l.Primer_Indice() + n - 1; i >= l.Primer_Indice(); --i)
    if (l.Existe(i)) l.Elem(i).Pinta_DEM(dc, 1);
}

void TDatos_Senderix::Pinta_Contorno_Relieves(IDC_Senderix& dc) {
  dc.Set_Pluma(TColorIG::Negro(), 1);
  for (TRelieve* r : Relieves.Activa())
    if (r) r->Pinta_Lineas(dc);
}

void TDatos_Senderix::Pinta_Marcos_Indice(IDC_Senderix& dc) {
  if (dc.Moviendo || !dc.Get_Proyeccion() || !Recuadros_Mapas()) return;
  const auto lectura = Indice_Mapas->Lectura();
  for (TChartIndex* e : Indice_Mapas->Mapas) {
    if (!e || !Marco_Incluido(*e)) continue;
    try {
      e->Pinta_Marco(dc);
    } catch (...) {
      // A frame that cannot be drawn is left out.
    }
  }
}
