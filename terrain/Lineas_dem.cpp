// Lines to grid: every altitude point of the landscape's lines is a sample;
// every cell takes the inverse-distance mean of its three nearest samples
// within ten cells; holes are filled afterwards.
#include "Lineas_dem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Dem.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Relieve.h"
#include "Tin.h"

namespace {

constexpr double kDuplicado = 0.01;    // samples closer than this in x and y count once
constexpr int kPaso_Progreso_Orden = 100;
constexpr double kRadio_Celdas = 10.0;  // the search radius in cells
constexpr double kSin_Datos = -9999.0;

bool Duplicado(const vector3D& a, const vector3D& b) {
  return std::fabs(a.x - b.x) < kDuplicado && std::fabs(a.y - b.y) < kDuplicado;
}

// A tournament over the slots: the root holds the first slot of the smallest
// y among the live ones.
class TTorneo {
 public:
  explicit TTorneo(const std::vector<vector3D>& v) : v_(v) {
    n_ = 1;
    while (n_ < int(v.size())) n_ *= 2;
    arbol_.assign(size_t(2 * n_), -1);
    for (int i = 0; i < int(v.size()); ++i) arbol_[size_t(n_ + i)] = i;
    for (int i = n_ - 1; i >= 1; --i) arbol_[size_t(i)] = Gana(arbol_[size_t(2 * i)], arbol_[size_t(2 * i + 1)]);
  }
  int Primero() const { return arbol_[1]; }
  void Actualiza(int slot, bool vivo) {
    int i = n_ + slot;
    arbol_[size_t(i)] = vivo ? slot : -1;
    for (i /= 2; i >= 1; i /= 2) arbol_[size_t(i)] = Gana(arbol_[size_t(2 * i)], arbol_[size_t(2 * i + 1)]);
  }

 private:
  int Gana(int a, int b) const {
    if (a < 0) return b;
    if (b < 0) return a;
    // Strictly smaller replaces; on equal y the earlier slot stays.
    if (v_[size_t(b)].y < v_[size_t(a)].y) return b;
    if (v_[size_t(a)].y < v_[size_t(b)].y) return a;
    return std::min(a, b);
  }
  const std::vector<vector3D>& v_;
  int n_ = 1;
  std::vector<int> arbol_;
};

}  // namespace

void Ordena_Muestras_Y_Seleccion(std::vector<vector3D>& m) {
  for (size_t s = 0; s + 1 < m.size();) {
    size_t menor = s;
    for (size_t j = s + 1; j < m.size(); ++j)
      if (m[j].y < m[menor].y) menor = j;
    std::swap(m[s], m[menor]);
    if (s > 0 && Duplicado(m[s], m[s - 1])) {
      m.erase(m.begin() + std::ptrdiff_t(s));
      continue;
    }
    ++s;
  }
}

bool Ordena_Muestras_Y(std::vector<vector3D>& m, TMonitorProc* monitor) {
  // Slots keep their places: a deleted sample only closes a gap, which keeps
  // the order of the others, and the swaps move values between slots.
  std::vector<vector3D> v = m;
  TTorneo torneo(v);
  std::vector<vector3D> salida;
  salida.reserve(v.size());
  size_t frente = 0;  // the lowest live slot
  size_t vivos = v.size();
  std::vector<bool> vivo(v.size(), true);
  while (vivos >= 2) {
    const size_t s = salida.size();
    if (monitor && s % kPaso_Progreso_Orden == 0) {
      monitor->Posicion = int32_t(s + 1);
      if (monitor->Cancelado()) return false;
    }
    while (!vivo[frente]) ++frente;
    const int menor = torneo.Primero();
    if (size_t(menor) != frente) {
      std::swap(v[frente], v[size_t(menor)]);
      torneo.Actualiza(menor, true);
    }
    vivo[frente] = false;
    torneo.Actualiza(int(frente), false);
    --vivos;
    if (s > 0 && Duplicado(v[frente], salida.back())) continue;
    salida.push_back(v[frente]);
  }
  for (size_t i = frente; i < v.size(); ++i)
    if (vivo[i]) salida.push_back(v[i]);
  m.swap(salida);
  return true;
}

bool TRelieve::Lineas_a_DEM(double celda, const TProyeccion& proyeccion, TMonitorProc* monitor, DString& error,
                            bool conserva_ceros) {
  Ttin& paisaje = *tin;
  std::vector<vector3D> muestras;
  muestras.reserve(1000);
  const double umbral = conserva_ceros ? -0.5 : 0.5;
  if (monitor) {
    monitor->Inicia(paisaje.Lineas.Num_Polilineas());
    monitor->Posicion = 0;
    monitor->Pon_Texto("Preparing points");
  }
  for (int i = 0; i < paisaje.Lineas.Num_Polilineas(); ++i) {
    if (paisaje.Lineas.Polilineas.Existe(i)) {
      TPolilineaCoords& p = paisaje.Lineas.Polilinea(i);
      if (p.Proyecta(proyeccion.Proyeccion()))
        for (int k = 0; k < p.Num_Puntos() && size_t(k) < p.Puntos_Proy.size(); ++k) {
          const double h = p.Punto(p.Puntos.Primer_Indice() + k).Altitud;
          if (h > umbral) muestras.emplace_back(p.Puntos_Proy[size_t(k)].x, p.Puntos_Proy[size_t(k)].y, h);
        }
    }
    if (monitor) {
      monitor->Posicion = i + 1;
      if (monitor->Cancelado()) return false;
    }
  }
  if (muestras.size() < 2) {
    error = "Not enough lines in this 3DR to make a DEM";
    return false;
  }
  if (monitor) {
    monitor->Inicia(int32_t(muestras.size()));
    monitor->Pon_Texto("Sorting points");
  }
  if (!Ordena_Muestras_Y(muestras, monitor)) return false;

  double x0 = muestras[0].x, x1 = muestras[0].x;
  for (const vector3D& m : muestras) x0 = std::min(x0, m.x), x1 = std::max(x1, m.x);
  const double y0 = muestras.front().y, y1 = muestras.back().y;
  delete dem;
  dem = new Tdem(this, this);
  dem->Crea_Vacia(proyeccion, x0, y0, x1, y1, celda, celda);
  const int filas = dem->Num_Filas, columnas = dem->Num_Columnas;
  if (monitor) {
    monitor->Inicia(filas);
    monitor->Pon_Texto("Calculating DEM");
  }
  const double R = kRadio_Celdas * celda;
  // Buckets of R a side: the samples within R of a point lie in the 3 × 3
  // buckets around it; each bucket keeps its samples in sorted order.
  const double bx0 = x0, by0 = y0;
  const int nbx = std::max(1, int((x1 - x0) / R) + 1), nby = std::max(1, int((y1 - y0) / R) + 1);
  std::vector<std::vector<int>> cubos(size_t(nbx) * size_t(nby));
  for (int i = 0; i < int(muestras.size()); ++i) {
    const int bx = std::clamp(int((muestras[size_t(i)].x - bx0) / R), 0, nbx - 1);
    const int by = std::clamp(int((muestras[size_t(i)].y - by0) / R), 0, nby - 1);
    cubos[size_t(by) * size_t(nbx) + size_t(bx)].push_back(i);
  }
  for (int k = 0; k < filas; ++k) {
    const int r = filas - 1 - k;
    const vector2D inicio = dem->Celda_a_XY(0, r);
    const double y = inicio.y;
    double x = inicio.x;
    const int by = int(std::floor((y - by0) / R));
    for (int c = 0; c < columnas; ++c, x += celda) {
      // The three nearest by (distance, sorted index): a nearer one moves
      // the others down, an equal one stays behind the earlier.
      double d[3] = {0, 0, 0};
      int idx[3] = {-1, -1, -1};
      int n = 0;
      const int bx = int(std::floor((x - bx0) / R));
      for (int j = by - 1; j <= by + 1; ++j) {
        if (j < 0 || j >= nby) continue;
        for (int i = bx - 1; i <= bx + 1; ++i) {
          if (i < 0 || i >= nbx) continue;
          for (int s : cubos[size_t(j) * size_t(nbx) + size_t(i)]) {
            const vector3D& m = muestras[size_t(s)];
            const double dist = std::sqrt((m.x - x) * (m.x - x) + (m.y - y) * (m.y - y));
            if (!(dist < R)) continue;
            int pos = n;
            while (pos > 0 && (dist < d[pos - 1] || (dist == d[pos - 1] && s < idx[pos - 1]))) --pos;
            if (pos >= 3) continue;
            for (int q = std::min(n, 2); q > pos; --q) d[q] = d[q - 1], idx[q] = idx[q - 1];
            d[pos] = dist, idx[pos] = s;
            n = std::min(n + 1, 3);
          }
        }
      }
      double h = kSin_Datos;
      if (n == 3 && d[0] > 0 && d[1] > 0 && d[2] > 0) {
        double num = 0, den = 0;
        for (int q = 0; q < 3; ++q) num += muestras[size_t(idx[q])].z / d[q], den += 1.0 / d[q];
        h = std::trunc(num / den);
      }
      dem->Asigna_Altura(c, r, h);
    }
    if (monitor) {
      monitor->Posicion = k + 1;
      if (monitor->Cancelado()) return false;
    }
  }
  return dem->Arregla_Agujeros(monitor, kSin_Datos + 0.1, error, nullptr);
}
