#pragma once
// The placement file of a 3D object: the object file's name with ".matrix"
// appended holds translations, scalings and turns that fit a model made in
// other units or facing another way, without editing it. The steps are kept
// in file order with their product, which the object multiplies in before
// drawing its elements: with steps T1 .. Tn a vertex v is drawn at
// T1 · ... · Tn · v, so the last step acts first.
//
// The file is text: two header lines that are not examined, then one step a
// line, "kind,x,y,z,value" with kind "trans", "scale" or "turn" (radians about
// the axis x,y,z through the origin). Lines that do not read are steps
// without effect.
#include <cstdint>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Vectores.h"
#include "Vectorq.h"

class TTransformacionMat3D {
 public:
  enum : int32_t { Ninguna = 0, Traslacion = 1, Escalado = 2, Giro = 3 };

  // A step line; four fields or fewer (empty ones dropped) leave the step as it was.
  void Lee(const DString& linea);
  void Matriz(TMatriz4& salida) const;
  // "Desplazamiento", "Escalado", "Giro", or empty for a step without effect.
  DString Nombre() const;

  int32_t Tipo = Ninguna;
  vector3D Vector{0, 0, 0};  // translation or turn axis
  double Valor = 0;          // scale factor or turn angle in radians
};

class TObjeto3Dmatrix {
 public:
  TObjeto3Dmatrix() { Calcula_Matriz(); }

  // Reads fichero_objeto + ".matrix", adding its steps after those already
  // held; false when it cannot be opened.
  bool Lee_Fichero(const TStringNomFitx& fichero_objeto);
  void Calcula_Matriz();
  void Borra_Transformaciones();

  TStringNomFitx Nombre_Fichero;
  // Public to the placement dialog, which edits them and then recomputes.
  VectorP<TTransformacionMat3D> Transformaciones{10, 10, true};
  TMatriz4 Matriz;
  double Matriz_GL[16];  // the same in OpenGL's column order
};
