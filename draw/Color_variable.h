#pragma once
// Colour scales by value: an ordered list of colour steps that turns a number
// (a height, a climb rate, the value of a data field) into a colour, blending
// linearly between steps. Fixed steps keep their own value; free steps are
// spread evenly over the current range each time it is set, so one scale fits
// any range. Scales are read from and written to the binary colour-scale file
// ("ipsometric_colors.dat", the user's ".hipcolrs" files).
#include "Color_ig.h"
#include "Dstring.h"
#include "Rect_ig.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class IDC;

// One colour step. A plain record, copied field by field.
struct TColorDeg {
  TColorIG Color;
  double Valor_Propio = 0;     // the value of a fixed step
  double Valor_Calculado = 0;  // the value of a free step, given by the last range
  bool Fijo = false;

  TColorDeg() = default;
  TColorDeg(TColorIG color, bool fijo, double valor)
      : Color(color), Valor_Propio(valor), Valor_Calculado(valor), Fijo(fijo) {}

  double Valor() const { return Fijo ? Valor_Propio : Valor_Calculado; }
  // Writes the value the step uses (own value when fixed, computed when free).
  void Pon_Valor(double v) { (Fijo ? Valor_Propio : Valor_Calculado) = v; }

  friend bool operator<(const TColorDeg& a, const TColorDeg& b) { return a.Valor() < b.Valor(); }
  friend bool operator>(const TColorDeg& a, const TColorDeg& b) { return a.Valor() > b.Valor(); }
  friend bool operator==(const TColorDeg& a, const TColorDeg& b) { return !(a < b) && !(a > b); }
};

// The caption and the name of the user's unit of a data field, for legends.
// The element model installs the real one; without it both texts are empty.
using TTextosCampo = void (*)(int campo, DString& nombre, DString& unidad);
void Instala_Textos_Campo(TTextosCampo funcion);

class TColorVariableParams {
 public:
  // Default preset; the range is left at 0..0.
  TColorVariableParams();
  virtual ~TColorVariableParams();
  TColorVariableParams(const TColorVariableParams&) = delete;
  TColorVariableParams& operator=(const TColorVariableParams&) = delete;

  // The scale's own default steps and range; nothing here.
  virtual void Pon_Defecto() {}
  // Stores the scale where it belongs; nothing here (false).
  virtual bool Guarda(DString& error) { return false; }

  // Sets the range (either order) and spreads the free steps over it.
  void Set_Rango(double a, double b);
  TColorIG Get_Color(double x);

  // Presets: each replaces the steps and keeps the range.
  void Pon_Colores_Defecto();
  void Pon_Colores_Hipsometricos(bool hipsometricos);
  void Pon_Colores_Categorias();
  void Pon_Colores_Signo();
  void Pon_Colores_Signo_Inverso();

  // Replaces the steps by copies of the other scale's (the range stays).
  void Copia_Grados(TColorVariableParams& otra);

  // The colour-scale file. Graba saves safely (the old file stays when
  // writing fails). Lee validates the whole file before it changes anything:
  // on failure the steps and range are those from before.
  bool Graba(const char* fichero, DString& error);
  bool Lee(const char* fichero, DString& error);

  // The legend: colour bar, ticks with values and the field's caption and
  // unit, in a rectangle of which only the height counts.
  void Pinta_Leyenda(IDC& dc, const TRectIG& r, int campo);
  // Pixel row of a value on a legend drawn in a rectangle of that height.
  int Posicion_Leyenda(const TRectIG& r, double x) const;

  // Inserts a step at its place by value and takes it.
  void Inserta_Grado(TColorDeg* grado);
  // Sorts the steps by value; steps of equal value keep their order.
  void Ordena();
  // Deletes the step at that index (nothing outside the list).
  void Quita_Grado(int i);

  // Access for the scale editor. Hold the lock while reading the steps from
  // another thread.
  int Num_Grados() const { return Grados.Num_Elems(); }
  TColorDeg& Grado(int i) { return Grados.Elem(i); }
  TCriticalSectionQOR& Seccion_Escala() { return Seccion; }

  double Maximo = 0;
  double Minimo = 0;

 protected:
  void Vacia_Grados() { Grados.Vacia(); }

  VectorP<TColorDeg> Grados{10, 10, true};
  TCriticalSectionQOR Seccion;
};

// The program-wide height/depth scale that DEM images, the 3D terrain and the
// DEM options share, kept in "ipsometric_colors.dat" in the program folder.
class TColorVariableHipsometrico : public TColorVariableParams {
 public:
  // The height/depth preset over 0..4000. Nothing is read here: the program
  // folder is not known during static initialisation.
  TColorVariableHipsometrico();
  // Reads the file of the program folder; when that fails for any reason, the
  // defaults (and nothing is written). The program calls it at start-up.
  bool Carga();
  void Pon_Defecto() override;
  bool Guarda(DString& error) override;
  // The full name of its file.
  static DString Fichero();
};

extern TColorVariableHipsometrico Colores_Hipsometricos;
