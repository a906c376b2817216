/*
 * Loads the text of variosound.dat, cuts it into rows and turns a climb rate into beep values by
 * linear interpolation between neighbouring rows. The constructor sets the path, reads and then
 * parses, in that order. A later change to Texto reaches Valores only after Analiza, and the disk
 * only through Guarda.
 */
#include "Pitidos_vario.h"

#include "Fichero_qor.h"

TPitidosVario::TPitidosVario() {
  Fichero.Compone(Directorio_Programa().Texto(), "variosound.dat");
  Lee_Fichero();
  Analiza();
}

void TPitidosVario::Lee_Fichero() {
  TFicheroQOR f;
  if (!f.Abre(Fichero.Cadena.Texto(), MODO_LEER | MODO_BINARIO)) return;
  DString todo;
  if (f.Lee_Todo(todo)) Texto = todo;
  f.Cierra();
}

bool TPitidosVario::Guarda() {
  TFicheroQOR f;
  if (!f.Abre(Fichero.Cadena.Texto(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  const bool escrito = f.Graba_Bytes(Texto.Texto(), Texto.Longitud());
  if (!escrito) f.Marca_Error_Escritura();
  return f.Cierra() && escrito;
}

void TPitidosVario::Analiza() {
  Filas.Vacia();
  Vector<DString> lineas, campos;
  Texto.Trocea("\r\n", lineas);
  for (const DString* linea : lineas) {
    linea->Trocea(",", campos);
    // Lines with fewer than four fields are dropped; further fields are ignored.
    if (campos.Num_Elems() < 4) continue;
    auto* f = new TElemVarioSound;
    f->Vario = campos.Elem(0).A_Real();
    f->Frecuencia = int32_t(campos.Elem(1).Entero());
    f->Duracion = int32_t(campos.Elem(2).Entero());
    f->Pausa = int32_t(campos.Elem(3).Entero());
    Filas.Inserta(f);
  }
}

void TPitidosVario::Valores(double vario, int32_t& frecuencia, int32_t& duracion, int32_t& pausa) const {
  if (vario <= 0.1) {
    frecuencia = 0;
    return;
  }
  for (int i = 1; i < Filas.Num_Elems(); ++i) {
    const TElemVarioSound& a = Filas.Elem_Const(i - 1);
    const TElemVarioSound& b = Filas.Elem_Const(i);
    if (a.Vario > vario || b.Vario < vario) continue;
    // Rows with nearly equal climb rates are passed over, which keeps the divisor below away from
    // zero.
    if (b.Vario - a.Vario <= 0.01) continue;
    const double t = (vario - a.Vario) / (b.Vario - a.Vario);
    // Rows of 400 Hz at 1 m/s and 600 Hz at 2 m/s give t = 0.5 and 500 Hz at 1.5 m/s; fractions
    // are cut off.
    frecuencia = int32_t(a.Frecuencia + (b.Frecuencia - a.Frecuencia) * t);
    duracion = int32_t(a.Duracion + (b.Duracion - a.Duracion) * t);
    pausa = int32_t(a.Pausa + (b.Pausa - a.Pausa) * t);
    return;
  }
  frecuencia = duracion = pausa = 0;
}

TPitidosVario& Pitidos_Vario() {
  static TPitidosVario* tabla = new TPitidosVario;
  return *tabla;
}
