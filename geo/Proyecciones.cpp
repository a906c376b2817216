/*
 * Holds the shared behaviour of the map projections: comparing and describing their parameters,
 * default conversions built on each projection's own pair of degree conversions, and lookup in the
 * global prototype list. The wrappers for projected points first obtain degrees and then call the
 * virtual conversions, turning the exceptions they catch into a plain failure. The parameter
 * descriptors point into the projection object they describe, so that object must outlive them.
 * The list has to be filled before a lookup can find anything.
 */
#include <atomic>
#include "Proyecciones.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Punt_grados.h"

TListaProyecciones Lista_Proyecciones;

// ---------------------------------------------------------------- parameters

bool TParamProy::Igual(const TParamProy& o) const {
  // Values are compared through the pointers, so a null pointer on either side, even on both,
  // makes the parameters differ.
  if (Tipo != o.Tipo) return false;
  switch (Tipo) {
    case Angulo:
      // A longitude never equals a latitude, whatever their values. After this test angles share
      // the tolerance of reals: 3.0000000 and 3.0000005 differ by 5e-7 and count as equal.
      if (Tipo_Angulo != o.Tipo_Angulo) return false;
      [[fallthrough]];
    case Real:
      return Valor_Real && o.Valor_Real && std::fabs(*Valor_Real - *o.Valor_Real) <= 1e-6;
    case Entero:
      return Valor_Entero && o.Valor_Entero && *Valor_Entero == *o.Valor_Entero;
    case Byte:
    case Byte_Rango: {
      const uint8_t* a = Tipo == Byte ? Valor_Byte : Valor_Byte_Rango;
      const uint8_t* b = Tipo == Byte ? o.Valor_Byte : o.Valor_Byte_Rango;
      return a && b && *a == *b;
    }
    default:
      return false;
  }
}

int TParamsProy::Anyade(TParamProy* p) { return Inserta(p); }

// Only the address of the value is stored, so an edit made through the descriptor lands in the
// projection itself, which then needs its derived constants and generation renewed.
int TParamsProy::Anyade_Angulo(double* valor, const char* titulo, int tipo_angulo) {
  auto* p = new TParamProy;
  p->Tipo = TParamProy::Angulo;
  p->Valor_Real = valor;
  p->Tipo_Angulo = static_cast<uint8_t>(tipo_angulo);
  p->Titulo = titulo;
  return Anyade(p);
}

int TParamsProy::Anyade_Real(double* valor, const char* titulo) {
  auto* p = new TParamProy;
  p->Tipo = TParamProy::Real;
  p->Valor_Real = valor;
  p->Titulo = titulo;
  return Anyade(p);
}

int TParamsProy::Anyade_Byte(uint8_t* valor, const char* titulo) {
  auto* p = new TParamProy;
  p->Tipo = TParamProy::Byte;
  p->Valor_Byte = valor;
  p->Titulo = titulo;
  return Anyade(p);
}

int TParamsProy::Anyade_Rango(uint8_t* valor, const char* titulo, int minimo, int maximo) {
  auto* p = new TParamProy;
  p->Tipo = TParamProy::Byte_Rango;
  p->Valor_Byte_Rango = valor;
  p->Minimo = minimo;
  p->Maximo = maximo;
  p->Titulo = titulo;
  return Anyade(p);
}

// ---------------------------------------------------------------- projection base

DString TProyeccionVirtual::Descripcion() const {
  DString t(Nombre());
  t.Anade_Caracter(' ').Anade_Texto(Metrico ? "meters" : "degrees");
  return t;
}

uint64_t TProyeccionVirtual::Nueva_Generacion_Global() {
  // Being local, the counter is initialised on first use, so projections built as globals in other
  // source files can already draw from it. It is atomic so that threads creating projections get
  // different numbers; the first one handed out is 1.
  static std::atomic<uint64_t> contador{0};
  return ++contador;
}

bool TProyeccionVirtual::Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const {
  TPuntoGrados g;
  if (!p.Calcula_Grados(g, datum)) return false;
  // The altitude goes in before the conversion, so a projection that writes only x and y passes it
  // through unchanged.
  xyz.z = p.Altitud();
  try {
    return Grados_a_Proyeccion(g, xyz, datum);
  } catch (const std::exception&) {
    return false;
  } catch (const char*) {
    return false;
  }
}

size_t TProyeccionVirtual::Grados_a_XY_Lote(const double* lon, const double* lat, size_t paso_entrada, double* x,
                                            double* y, size_t paso_salida, size_t n, bool* ok, int datum) const {
  size_t bien = 0;
  for (size_t i = 0; i < n; ++i) {
    // Strides count bytes, not doubles, so the coordinates may sit inside larger records: with
    // records of 24 bytes, point 2 is read 48 bytes after the first.
    const size_t e = i * paso_entrada, s = i * paso_salida;
    const TPuntoGrados g(*reinterpret_cast<const double*>(reinterpret_cast<const char*>(lon) + e),
                         *reinterpret_cast<const double*>(reinterpret_cast<const char*>(lat) + e));
    vector3D xyz(0, 0, 0);
    // Stays false when the conversion throws, because the assignment is then never reached.
    // Catching per point lets the rest of the batch go on, and x and y are written even for a
    // failed point, so callers need ok to tell them apart.
    bool si = false;
    try {
      si = Grados_a_Proyeccion(g, xyz, datum);
    } catch (const std::exception&) {
    } catch (const char*) {
    }
    *reinterpret_cast<double*>(reinterpret_cast<char*>(x) + s) = xyz.x;
    *reinterpret_cast<double*>(reinterpret_cast<char*>(y) + s) = xyz.y;
    if (ok) ok[i] = si;
    bien += si;
  }
  return bien;
}

bool TProyeccionVirtual::Proyeccion_a_Coord(const vector3D& xyz, TPuntoCoord& c, int datum) const {
  TPuntoGrados g;
  // Set beforehand for projections that fill in only longitude and latitude. The output coordinate
  // is written only after success.
  g.Altitud = xyz.z;
  if (!Proyeccion_a_Grados(xyz, g, datum)) return false;
  c.Asigna_Grados(g);
  return true;
}

bool TProyeccionVirtual::Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const {
  out.x = xyz.x;
  out.y = xyz.y;
  return true;
}

bool TProyeccionVirtual::Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const {
  xyz.x = p.x;
  xyz.y = p.y;
  xyz.z = p.z;
  return true;
}

bool TProyeccionVirtual::Autotest(DString& texto) const {
  VectorP<TPuntoGrados> grados(10, 10, true);
  VectorP<vector3D> esperados(10, 10, true);
  int datum = -1;
  if (!Puntos_Test(grados, esperados, datum) || grados.Num_Elems() == 0 || esperados.Num_Elems() == 0) {
    texto = "Projection has no test points";
    return false;
  }
  // The shorter list sets the count, so neither index runs past its end.
  int n = std::min(grados.Num_Elems(), esperados.Num_Elems());
  for (int i = 0; i < n; ++i) {
    vector3D xyz(0, 0, 0);
    if (!Grados_a_Proyeccion(grados.Elem_Const(i), xyz, datum)) {
      texto = "Error en Grados_a_Proyeccion ";
      return false;
    }
    TPuntoGrados g;
    if (!Proyeccion_a_Grados(esperados.Elem_Const(i), g, datum)) {
      texto = "Error en Proyeccion_a_Grados";
      return false;
    }
  }
  texto = "!!!!";
  return true;
}

// ---------------------------------------------------------------- the list

TProyeccionVirtual* TListaProyecciones::Busca_Numero(int numero) const {
  // The first match wins, so the list order decides between prototypes that share a number.
  for (TProyeccionVirtual* p : Prototipos)
    if (p && p->Numero == numero) return p;
  return nullptr;
}

TProyeccionVirtual* TListaProyecciones::Busca_Nombre(const char* texto) const {
  if (!texto) return nullptr;
  for (TProyeccionVirtual* p : Prototipos) {
    if (!p) continue;
    // Both names of one prototype are tried before the next prototype, so an earlier full name
    // beats a later short name.
    if (Compara_Sin_Mayusculas(texto, p->Nombre_Corto()) == 0) return p;
    if (Compara_Sin_Mayusculas(texto, p->Nombre()) == 0) return p;
  }
  return nullptr;
}

TProyeccionVirtual* TListaProyecciones::Proyeccion_Configurada() const {
  return Busca_Numero(Sistema_Configurado());
}
