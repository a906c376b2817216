// A line applied to a relief's elevation grid.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "Dem.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Relieve.h"

// Applies a line to the grid in two stages: first a const pass computes a list of cell changes,
// then a second call writes them. The vertices become fractional cells, and each segment is walked
// in short steps that round to cells. A list holds both the old and the new elevation of a cell,
// so the same list serves to apply and to undo, as long as the grid keeps its size in between.
bool TRelieve::Cambios_Con_Linea(const TPolilineaCoords& linea, TMonitorProc* monitor,
                                 std::vector<TCambioCelda>& cambios) const {
  cambios.clear();
  if (!dem || dem->Es_Paginado()) return false;
  int16_t prueba = 0;
  bool con_muestras = false;
  // Probes column 0 of the first and the last row: with 100 rows, f is 0 and 99. The minimum step
  // of 1 ends the loop for a single row.
  for (int f = 0; f < dem->Num_Filas && !con_muestras; f += std::max(1, dem->Num_Filas - 1))
    con_muestras = dem->Lee_Muestra(0, f, prueba);
  if (!con_muestras) return false;
  // The line's vertices as fractional cells with their altitudes.
  std::vector<vector3D> celdas;
  for (int i = 0; i < linea.Num_Puntos(); ++i) {
    vector2D xy;
    if (!dem->Proyeccion.Grados_a_XY(linea.Punto(i), xy, -1)) continue;
    double c = 0, f = 0;
    dem->XY_a_Celda(xy, c, f);
    celdas.emplace_back(c, f, double(linea.Punto(i).Altitud));
  }
  std::unordered_set<int64_t> vistas;
  auto anota = [&](double c, double f, double z) {
    const int col = int(std::lround(c)), fila = int(std::lround(f));
    if (col < 0 || fila < 0 || col >= dem->Num_Columnas || fila >= dem->Num_Filas) return;
    // A cell counts once, so a vertex shared by two segments gives one change and undoing does not
    // depend on the list's order.
    if (!vistas.insert(int64_t(fila) * dem->Num_Columnas + col).second) return;
    int16_t antes = 0;
    if (!dem->Lee_Muestra(col, fila, antes)) return;
    cambios.push_back({col, fila, double(antes), z});
  };
  if (celdas.size() == 1) anota(celdas[0].x, celdas[0].y, celdas[0].z);
  for (size_t i = 1; i < celdas.size(); ++i) {
    if (monitor && monitor->Cancelado()) return false;
    const vector3D& a = celdas[i - 1];
    const vector3D& b = celdas[i];
    const double largo = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // Every half cell, and never more steps than the grid can hold across.
    const double tope = 2.0 * (double(dem->Num_Columnas) + double(dem->Num_Filas)) + 2;
    // A segment 3.2 cells long gives ceil(6.4) + 1 = 8 steps of 0.4 cells; a zero length still
    // gives one, so t never divides by zero.
    const int pasos = int(std::min(std::ceil(largo * 2), tope)) + 1;
    for (int k = 0; k <= pasos; ++k) {
      const double t = double(k) / pasos;
      anota(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
  }
  return true;
}

void TRelieve::Aplica_Cambios(const std::vector<TCambioCelda>& cambios, bool deshace) {
  if (!dem) return;
  for (const TCambioCelda& c : cambios) dem->Asigna_Altura(c.Columna, c.Fila, deshace ? c.Antes : c.Despues);
  if (!cambios.empty()) {
    // The range is measured again when next asked for.
    dem->Altura_Max = dem->Altura_Min = -9999;
    Marca_Modificado();
  }
}

bool TRelieve::Modifica_Con_Linea(const TPolilineaCoords& linea, TMonitorProc* monitor) {
  std::vector<TCambioCelda> cambios;
  if (!Cambios_Con_Linea(linea, monitor, cambios)) return false;
  Aplica_Cambios(cambios, false);
  return true;
}
