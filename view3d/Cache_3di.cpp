/*
 * Serves 3D objects from a list searched linearly by requested name, loading on a miss and keeping
 * failures as entries too. The cache owns the objects, so a pointer from Objeto is dead after
 * Vacia.
 */
#include "Cache_3di.h"

#include <memory>

#include "Objeto3d.h"
#include "Plat_datafile.h"
#include "Plat_folders.h"

TElemCache3DI::~TElemCache3DI() { delete Objeto; }

DString Directorio_Simbolos_3D() {
  // The name's directory replaced by the program folder, then "symbols/3d".
  TStringNomFitx n("x");
  n.Pon_Directorio_Programa();
  n.Aplica_Ruta_Relativa("symbols/3d");
  std::string carpeta = plat::Program_Folder();
  for (const char* parte : {"symbols", "3d"}) {
    // Each level is looked up inside the folder found for the previous one, so both parts take
    // their spelling from the disk.
    const std::string hallada = plat::Find_Data_File(carpeta, parte);
    if (hallada.empty()) return n.Directorio();
    carpeta = hallada;
  }
  return DString(carpeta);
}

TObjeto3D* TCache3DI::Objeto(const TStringNomFitx& nombre) {
  for (int i = 0; i < Entradas.Num_Elems(); ++i) {
    if (!Entradas.Existe(i)) continue;
    TElemCache3DI& e = Entradas.Elem(i);
    if (e.Nombre.Igual(nombre.Texto())) return e.Fallo ? nullptr : e.Objeto;
  }
  auto e = std::make_unique<TElemCache3DI>();
  // The key is the name as requested, even if the file turns up elsewhere, so the next identical
  // request matches.
  e->Nombre.Copia(nombre.Cadena);
  auto objeto = std::make_unique<TObjeto3D>();
  DString error;
  bool ok = objeto->Lee_Fichero(nombre, error);
  if (!ok) {
    DString carpeta = Directorio_Simbolos_3D();
    carpeta.Anade_Caracter('/');
    TStringNomFitx encontrado;
    if (Busca_Fichero_Recursivo(carpeta.Texto(), nombre.Nombre().Texto(), encontrado)) {
      // A fresh object keeps remains of the failed read out of the second attempt.
      objeto = std::make_unique<TObjeto3D>();
      ok = objeto->Lee_Fichero(encontrado, error);
    }
  }
  if (ok)
    e->Objeto = objeto.release();
  else
    e->Fallo = true;
  // Read before release() empties e; it stays null after a failure.
  TObjeto3D* r = e->Objeto;
  Entradas.Inserta(e.release());
  return r;
}

void TCache3DI::Vacia() { Entradas.Vacia(); }

void TCache3DI::Suma_Estadistica_Texturas(int64_t& bytes, int& num) const {
  for (int i = 0; i < Entradas.Num_Elems(); ++i)
    if (Entradas.Existe(i) && Entradas.Elem_Const(i).Objeto)
      Entradas.Elem_Const(i).Objeto->Suma_Estadistica_Texturas(bytes, num);
}

TCache3DI& Cache_3DI() {
  static TCache3DI cache;
  return cache;
}
