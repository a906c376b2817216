#pragma once
// Garmin capabilities: the protocol and record types one product uses, and the
// table of them that protocol.dat in the program folder holds for receivers that
// do not report their own protocol list.
#include <cstdint>

#include "Objeto_qor.h"
#include "Vectorq.h"

// The capabilities of one product. Record types and protocol numbers are stored
// without their letter; -1 = not known.
class TProtCaps : public TObjetoQOR {
 public:
  TProtCaps() { Inicializa(); }

  // Every field back to its default (the product id to -1).
  void Inicializa();

  // protocol.dat holds id, D1XX, D20X, D21X, D30X, D31X, L0XX, A2XX, A5XX, D50X and
  // D60X, in that order, as integer attributes.
  void Lista_Propiedades(TVecProps& props, int flags) override;
  DString Nombre_Clase() const override { return DString("TProtCaps"); }

  // One entry of a device's protocol array, in array order: a later entry of a
  // group overwrites an earlier one, except that the first D80x stays.
  void Actualiza(char tag, int numero);
  bool No_Es_A302() const { return A3XX != 302; }
  bool Admite_Cursos() const { return Cursos; }
  bool Admite_Vueltas() const { return Vueltas; }
  // Every capability field and flag of o; the product id stays.
  void Copia_Capacidades(const TProtCaps& o);

  int32_t Id_Producto;
  int32_t D1XX, D20X, D21X, D30X, D31X, D50X, D60X, D70X, D80X;
  int32_t L0XX;
  int32_t A0XX, A1XX, A2XX, A3XX, A5XX, A6XX, A7XX, A8XX, A9XX;
  bool Vueltas;  // A906 listed
  bool Cursos;   // A1006 listed
};

// The product table, read from protocol.dat.
class TListaProtsGarmin : public TObjetoQOR {
 public:
  VectorP<TProtCaps> Prots{50, 50, true};

  // One list property "prots", its entries stored inline.
  void Lista_Propiedades(TVecProps& props, int flags) override;
  DString Nombre_Clase() const override { return DString("TListaProtsGarmin"); }

  using TObjetoQOR::Lee_Fichero;
  // Reads protocol.dat from the program folder into the table. Throws a
  // TErrorPr that is not retriable: the reader's own text when it threw one,
  // "Error leyendo protocol.dat" for any other failure (the table is then
  // left empty).
  void Lee_Fichero();
  // The capabilities of a product, the table read first when it is empty
  // (again at every lookup while it stays so); the last entry of the product
  // wins, a product not listed keeps the defaults. Safe from several threads.
  void Busca_Producto(int id, TProtCaps& caps);
};

// The process-wide table, empty until it is first read.
TListaProtsGarmin& Lista_Prots_Garmin();
