#pragma once
// The neutral vector drawing in which vector data travels between polyline
// sets and the vector readers and writers (drawing plug-ins, contour
// tracing, exports): 3D polylines, labels, layers and label fonts, all in the
// plain x, y, z of one projection.
#include <cstdint>
#include <functional>
#include <vector>

#include "Dstring.h"
#include "Vectores.h"
#include "Vectorq.h"

class TCjtoPolilineasCoords;
class TMonitorProc;
class TPolilineaCoords;
class TProyeccion;

// Shape codes of a drawing polyline (the low seven bits of its type byte).
enum : uint8_t {
  FORMA_LINEA = 0,
  FORMA_AREA = 1,
  FORMA_POLIGTRANGS = 2,
  FORMA_PUNTO = 3,
  FORMA_7 = 7,
};

struct TPolilinea9 {
  uint32_t Color = 0;
  uint32_t Color2 = 0;   // fill or border colour
  uint8_t Tipo = 0;      // shape code; bit 7 carried for plug-ins
  // Contiguous: contour drawings carry millions of points.
  std::vector<vector3D> Puntos;
  int32_t Capa = 0;
  double Valor = -1.0;   // a line width when positive
  DString Nombre;        // empty: none
  int32_t Atributo = 0;  // carried for plug-ins

  uint8_t Forma() const { return Tipo & 0x7F; }
  void Anyade_Punto(const vector3D& p) { Puntos.push_back(p); }
  int Num_Puntos() const { return int(Puntos.size()); }
  const vector3D& Punto(int i) const { return Puntos[size_t(i)]; }
};

struct TLabel9 {
  vector3D Posicion{0, 0, 0};
  DString Texto;
  int32_t Atributo1 = -1;
  int32_t Atributo2 = 0;
};

struct TCapa9 {
  int32_t Id = 0;
  DString Nombre;
  uint32_t Color = 0;
  double Ancho = 1.0;
};

struct TFuentesLabel9 {
  DString Nombre;
};

class TDibujoVectorial {
 public:
  TDibujoVectorial() = default;
  TDibujoVectorial(const TDibujoVectorial&) = delete;
  TDibujoVectorial& operator=(const TDibujoVectorial&) = delete;

  VectorP<TPolilinea9> Polilineas{0, 500, true};
  VectorP<TLabel9> Labels{0, 100, true};
  VectorP<TCapa9> Capas{204, 103, true};
  VectorP<TFuentesLabel9> Fuentes{10, 20, true};
};

// The name of the first layer of the drawing with that id ("" none).
DString Nombre_Capa_Dibujo(const TDibujoVectorial& dibujo, int id);

// One polyline of a drawing in the set's projection (its vertices to degrees,
// datum < 0: no datum change), not yet in the set nor on a layer.
TPolilineaCoords* Polilinea_De_Dibujo(TCjtoPolilineasCoords& set, const TPolilinea9& o, int datum, int datum_destino);

// Writers of drawing files by extension, installed by the plug-in loader and
// the vector-map formats (extension without the dot, any case).
using TEscritorDibujo = std::function<bool(const char* fichero, const TDibujoVectorial& dibujo,
                                           const TProyeccion& proyeccion, DString& error, int datum,
                                           TMonitorProc* monitor)>;
void Registra_Escritor_Dibujo(const char* extension, TEscritorDibujo escritor);
// Writes a drawing through the writer of the file's extension.
bool Guarda_Dibujo_Vectorial(const char* fichero, const TDibujoVectorial& dibujo, const TProyeccion& proyeccion,
                             DString& error, int datum, TMonitorProc* monitor);

namespace dibujo_vectorial {
inline constexpr const char* Error_Lectura = "Undefined error in TCjtoPolilineasCoords::Lee_Dibujo_Vectorial ";
inline constexpr const char* Error_Extension = " Guarda_Dibujo_Vectorial: extension no reconocida: ";
inline constexpr const char* Error_Grabando = "Undefined Error saving vector picture ";
}  // namespace dibujo_vectorial
