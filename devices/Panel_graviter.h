#pragma once
// The control-panel parameters of the Digifly instruments as the protocol
// moves them between the instrument's parameter memory and the program: one
// process-wide list, refilled for the instrument's model before each read,
// edited on the interface thread between the read and the write.
//
// Which parameters each model has (names, units, limits, factory values) and
// the editing dialog belong to the flight-analysis layer above this library:
// it installs the filler and the editor at start-up. Without them the list
// stays empty and editing answers "not confirmed".
#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Vectorq.h"

// One parameter: it occupies bytes 2n (high) and 2n+1 (low) of the
// parameter memory, n being Indice.
class TParamDigifly {
 public:
  virtual ~TParamDigifly() = default;
  DString Nombre;
  int32_t Valor = 0;
  DString Unidad;
  int32_t Valor_Fabrica = 0;
  int32_t Indice = 0;
  int32_t Minimo = 0;
  int32_t Maximo = 0;
};

class TDatosPanelGraviter : public VectorP<TParamDigifly> {
 public:
  TDatosPanelGraviter() : VectorP<TParamDigifly>(100, 100, true) {}
  // Empties the list and has the installed filler add the model's
  // parameters (0 Graviter, 1 Runner, 2 Flyer).
  void Rellena(int modelo);
  int Num_Parametros() const { return Num_Elems(); }
  TParamDigifly& Parametro(int i) { return Elem(Primer_Indice() + i); }
  // The values a parameter may take: its own minimum to maximum, or, where the
  // table gives no range (both equal), whatever its two bytes of memory carry.
  static bool En_Rango(const TParamDigifly& p, int64_t valor);
  // The index of the first parameter whose value is out of its range, -1 when
  // none is: nothing is written to the instrument unless every value fits.
  int Primero_Fuera_De_Rango() const;
  // "Parameter out of range: "name" = value (minimum..maximum)".
  static DString Texto_Fuera_De_Rango(const TParamDigifly& p, int64_t valor);
  // Appends one parameter (the filler's building block).
  void Anyade(const char* nombre, int indice, int minimo, int maximo, int fabrica, const char* unidad);
};

// The program's list.
TDatosPanelGraviter& Datos_Panel_Graviter();

// Adds a model's parameters to the (emptied) list.
using TRellenaPanelGraviter = std::function<void(TDatosPanelGraviter& datos, int modelo)>;
void Pon_Rellena_Panel_Graviter(TRellenaPanelGraviter rellena);
// Shows the list modally on the interface thread; true when the user
// confirmed, the edited values then written into the list.
using TEditaPanelGraviter = std::function<bool(TDatosPanelGraviter& datos)>;
void Pon_Editor_Panel_Graviter(TEditaPanelGraviter edita);
bool Edita_Panel_Graviter(TDatosPanelGraviter& datos);
