#pragma once
// Road maps for the routing tests: polyline sets with routable layers whose
// networks are made by the builder, and a network whose roads are the
// straight segments between their nodes (the geometry a vector map supplies).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Crea_red.h"
#include "Polilineas.h"
#include "Red_mapa.h"

namespace mapa_prueba {

// Roads are straight between their nodes: projections and geometry on the
// segment in plain degrees.
class TRedRecta : public TRedMapa {
 public:
  using TRedMapa::TRedMapa;
  bool Geometria_Enlace(int32_t* id, float, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& salida) override {
    salida.Puntos.Vacia();
    salida.Anyade_Punto(desde);
    salida.Anyade_Punto(hasta);
    return true;
  }
  bool Proyecta_En_Enlace(int32_t* id, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p,
                          double* mejor2, float* posicion, TPuntoCoord* cercano) override {
    const double ux = b.Longitud - a.Longitud, uy = b.Latitud - a.Latitud;
    const double l2 = ux * ux + uy * uy;
    double t = l2 > 0 ? ((p.Longitud - a.Longitud) * ux + (p.Latitud - a.Latitud) * uy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double x = a.Longitud + t * ux, y = a.Latitud + t * uy;
    const double d2 = (x - p.Longitud) * (x - p.Longitud) + (y - p.Latitud) * (y - p.Latitud);
    if (!(d2 < *mejor2)) return false;
    *mejor2 = d2;
    *posicion = float(t);
    *cercano = TPuntoCoord(x, y);
    return true;
  }
};

struct Mapa {
  TCjtoPolilineasCoords cjto{nullptr};

  // A layer usable for routing (kind `rutable`) at a speed in km/h.
  TCapaPolilineas* Capa(int id, int rutable, double kmh) {
    TCapaPolilineas* c = cjto.Capas.Anyade_Capa(id, true, 0, nullptr, nullptr, 1.0);
    c->Rutable = uint8_t(rutable);
    c->Velocidad = float(kmh / 3.6);
    return c;
  }
  // An open line (kind 4) of the layer; index of the polyline.
  int Linea(std::initializer_list<std::pair<double, double>> puntos, int capa, bool un_sentido = false,
            int8_t tipo = 4) {
    auto* p = new TPolilineaCoords(nullptr);
    for (auto& q : puntos) p->Anyade_Punto(TPuntoCoord(q.first, q.second));
    p->Num_Capa = capa;
    p->Tipo_Polilinea = tipo;
    p->Con_Flecha = un_sentido;
    p->Calcula_Limites();
    return cjto.Anyade_Polilinea(p);
  }
  int Segmento(double x0, double y0, double x1, double y1, int capa, bool un_sentido = false) {
    return Linea({{x0, y0}, {x1, y1}}, capa, un_sentido);
  }
  bool Crea(TRedMapa& red, double tolerancia = 1.0, bool intersecciones = false, DString* error = nullptr) {
    TRedCreator creador;
    DString e;
    const bool ok = creador.Crea_Red(cjto, red, nullptr, e, -1, tolerancia, intersecciones);
    if (error) *error = e;
    return ok;
  }
};

// The node at a position (exact float match), -1 none.
inline int32_t Nodo_En(TRedMapa& red, double x, double y, double tolerancia = 2e-6) {
  for (int32_t i = 0; i < red.Num_Nodos(); ++i) {
    float nx, ny;
    if (red.Coordenadas_Nodo(i, nx, ny) && std::fabs(nx - x) < tolerancia && std::fabs(ny - y) < tolerancia)
      return i;
  }
  return -1;
}

}  // namespace mapa_prueba
