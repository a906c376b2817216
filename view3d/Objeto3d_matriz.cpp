/*
 * Reads placement steps from text, keeps them in file order and folds them into one matrix, held
 * as TMatriz4 and as the OpenGL array. Lee_Fichero appends its steps and then calls
 * Calcula_Matriz; code that edits Transformaciones directly has to call it too, or both matrices
 * go stale.
 */
#include "Objeto3d_matriz.h"

#include <vector>

#include "Fichero_qor.h"

void TTransformacionMat3D::Lee(const DString& linea) {
  std::vector<DString> campos;
  linea.Trocea(",", campos);
  if (campos.size() < 5) return;
  if (campos[0] == "trans")
    Tipo = Traslacion;
  else if (campos[0] == "scale")
    Tipo = Escalado;
  else if (campos[0] == "turn")
    Tipo = Giro;
  // An unknown kind still stores its numbers, but a new step stays Ninguna and gives the identity.
  Vector = vector3D(campos[1].Real(), campos[2].Real(), campos[3].Real());
  Valor = campos[4].Real();
}

void TTransformacionMat3D::Matriz(TMatriz4& salida) const {
  switch (Tipo) {
    case Traslacion: salida = TMatriz4::Traslacion(Vector); break;
    case Escalado: salida = TMatriz4::Escala(Valor); break;
    // The axis is taken as written: the file is meant to give it unit length.
    case Giro: salida = TMatriz4::Rotacion_Vector(Vector, Valor); break;
    default: salida = TMatriz4::Identidad(); break;
  }
}

DString TTransformacionMat3D::Nombre() const {
  switch (Tipo) {
    case Traslacion: return "Desplazamiento";
    case Escalado: return "Escalado";
    case Giro: return "Giro";
    default: return DString();
  }
}

bool TObjeto3Dmatrix::Lee_Fichero(const TStringNomFitx& fichero_objeto) {
  Nombre_Fichero.Copia(fichero_objeto.Cadena);
  Nombre_Fichero.Cadena.Anade_Texto(".matrix");
  TFicheroQOR f;
  if (!f.Abre(Nombre_Fichero, MODO_LEER | MODO_TEXTO)) return false;
  DString linea;
  // The third line read is already the first step; a blank line ends the list.
  for (int i = 0; i < 3; ++i) f.Lee_Linea(linea);
  while (!linea.Es_Vacia()) {
    auto* t = new TTransformacionMat3D;
    t->Lee(linea);
    Transformaciones.Inserta(t);
    f.Lee_Linea(linea);
  }
  Calcula_Matriz();
  return true;
}

void TObjeto3Dmatrix::Calcula_Matriz() {
  TMatriz4 m;
  for (int i = 0; i < Transformaciones.Num_Elems(); ++i) {
    if (!Transformaciones.Existe(i)) continue;
    TMatriz4 paso;
    Transformaciones.Elem(i).Matriz(paso);
    // Multiplying on the right makes later steps act first: "trans" by 1 in x, then "scale" by 2,
    // takes x = 1 to 2 · 1 + 1 = 3, not 4.
    m.Multiplica(paso);
  }
  Matriz = m;
  Matriz.A_OpenGL(Matriz_GL);
}

void TObjeto3Dmatrix::Borra_Transformaciones() {
  Transformaciones.Vacia();
  Calcula_Matriz();
}
