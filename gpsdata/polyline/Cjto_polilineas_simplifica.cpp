// Thinning the lines of a polyline set (Douglas-Peucker per ring, in the
// plane of the view's projection).
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "Cjto_polilineas.h"
#include "Monitor_proc.h"
#include "Polilineas.h"

namespace {

// Distance from q to the segment a-b (to a when the segment has no length,
// as a closed ring's first and last vertex).
double Distancia_Segmento(const vector2D& q, const vector2D& a, const vector2D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double t = 0;
  if (l2 > 0) t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0);
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

// Marks the vertices kept between desde and hasta (both kept), with an
// explicit stack: long rings would overflow a recursion.
void Douglas_Peucker(const std::vector<vector2D>& v, const std::vector<bool>& fijos, int desde, int hasta,
                     double tolerancia, std::vector<bool>& queda) {
  std::vector<std::pair<int, int>> pila{{desde, hasta}};
  while (!pila.empty()) {
    const auto [a, b] = pila.back();
    pila.pop_back();
    int peor = -1;
    double maxima = -1;
    for (int i = a + 1; i < b; ++i) {
      // A fixed vertex (a kilometre mark) always splits the stretch.
      const double d = fijos[size_t(i)] ? INFINITY : Distancia_Segmento(v[size_t(i)], v[size_t(a)], v[size_t(b)]);
      if (d > maxima) {
        maxima = d;
        peor = i;
      }
    }
    if (peor < 0 || maxima <= tolerancia) continue;
    queda[size_t(peor)] = true;
    pila.push_back({a, peor});
    pila.push_back({peor, b});
  }
}

}  // namespace

int TPolilineaCoords::Simplifica(double tolerancia, const TProyeccionVirtual* p) {
  const int n = Num_Puntos();
  if (Tipo_Polilinea == POLIL_PUNTO || Tipo_Polilinea == POLIL_VECTOR_AUX || n < 3) return 0;
  if (!Proyecta(p) || Puntos_Proy.size() != size_t(n)) return -1;
  const std::vector<vector2D> plano = Puntos_Proy;
  std::vector<int> partes = Partes && !Partes->empty() ? *Partes : std::vector<int>{n};
  if (std::accumulate(partes.begin(), partes.end(), 0) != n) partes = {n};
  const bool cerrada = Tipo_Polilinea == POLIL_AREA || Tipo_Polilinea == POLIL_LINEA_CERRADA ||
                       Tipo_Polilinea == POLIL_POLIGTRANGS;
  std::vector<bool> fijos(size_t(n), false);
  if (Tipo_Dato_Aux == AUX_PK)
    for (int i = 0; i < n; ++i) fijos[size_t(i)] = Punto(i).Valor_Punto >= 0;
  std::vector<bool> queda(size_t(n), false);
  std::vector<int> cuentas;
  int inicio = 0;
  for (int c : partes) {
    const int fin = inicio + c - 1;
    std::vector<bool> anillo(size_t(n), false);
    anillo[size_t(inicio)] = anillo[size_t(fin)] = true;
    if (c > 2) Douglas_Peucker(plano, fijos, inicio, fin, tolerancia, anillo);
    int quedan = 0;
    for (int i = inicio; i <= fin; ++i) quedan += anillo[size_t(i)];
    // A ring repeats its first vertex at the end: an area needs three more.
    const bool repite = plano[size_t(inicio)].x == plano[size_t(fin)].x &&
                        plano[size_t(inicio)].y == plano[size_t(fin)].y;
    const int minimo = cerrada ? (repite ? 4 : 3) : 2;
    if (quedan < minimo) {
      for (int i = inicio; i <= fin; ++i) anillo[size_t(i)] = true;
      quedan = c;
    }
    for (int i = inicio; i <= fin; ++i) queda[size_t(i)] = anillo[size_t(i)];
    cuentas.push_back(quedan);
    inicio = fin + 1;
  }
  const int quedan = int(std::count(queda.begin(), queda.end(), true));
  if (quedan == n) return 0;
  VectorQ<TPuntoCoord> v(0, 0, true);
  v.Reserva(quedan, true);
  for (int i = 0; i < n; ++i)
    if (queda[size_t(i)]) v.Nuevo_Elem() = Punto(i);
  std::swap(Puntos, v);
  if (cuentas.size() > 1)
    Partes = std::make_unique<std::vector<int>>(std::move(cuentas));
  else
    Partes.reset();
  Puntos_Proy.clear();
  Calcula_Limites();
  Calcula_Longitud();
  return n - quedan;
}

int TCjtoPolilineasCoords::Simplifica(double tolerancia, TMonitorProc* monitor, const TProyeccionVirtual* p) {
  const int n = Num_Polilineas();
  if (monitor) monitor->Inicia(n);
  int quitados = 0;
  for (int i = 0; i < n; ++i) {
    if (monitor && monitor->Cancelado()) {
      if (quitados > 0) Marca_Modificado();
      return -1;
    }
    if (Polilineas.Existe(i)) {
      const int q = Polilinea(i).Simplifica(tolerancia, p);
      if (q > 0) quitados += q;
    }
    if (monitor) monitor->Avanza();
  }
  if (quitados > 0) {
    Recalcula_Limites();
    Marca_Modificado();
  }
  return quitados;
}
