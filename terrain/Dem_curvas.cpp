// Contour lines of a grid: the grid seen through the tracer's interface. A
// node is a cell position with its elevation; cells without data have no
// position, so no contour rings form around voids.
#include "Curvas_nivel.h"
#include "Dem.h"

namespace {

class TRejillaDem : public TRejillaElevaciones {
 public:
  explicit TRejillaDem(const Tdem& dem) : dem_(dem) {}
  int Filas() const override { return dem_.Num_Filas; }
  int Columnas() const override { return dem_.Num_Columnas; }
  bool Punto_Nodo(int columna, int fila, vector3D& p) const override {
    const double h = dem_.Altura_Celda(columna, fila, 1);
    if (!(h > dem_.Sin_Datos)) return false;
    const vector2D xy = dem_.Celda_a_XY(columna, fila);
    p = vector3D(xy.x, xy.y, h);
    return true;
  }
  const TProyeccion& Proyeccion() const override { return dem_.Proyeccion; }

 private:
  const Tdem& dem_;
};

}  // namespace

int Tdem::Genera_Curvas_Nivel(TCjtoPolilineasCoords& destino, double intervalo, DString& error,
                              TMonitorProc* monitor) const {
  return ::Genera_Curvas_Nivel(TRejillaDem(*this), destino, intervalo, error, monitor);
}
