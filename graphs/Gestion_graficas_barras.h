#pragma once
// A bar graph of n values of one data field: one dark-blue bar per value
// between a value axis on the left and a base line, a text under each bar, an
// optional text above each bar, a title under the graph and one over it. The
// logbook's statistics fill it; the host attaches a canvas to Contexto, sets
// its size and calls Pinta.
#include <memory>

#include "Dstring.h"
#include "Idc_graficas.h"
#include "Vectorq.h"

class TGraficasBarras {
 public:
  TGraficasBarras();
  ~TGraficasBarras();
  TGraficasBarras(const TGraficasBarras&) = delete;
  TGraficasBarras& operator=(const TGraficasBarras&) = delete;

  // The host sets Ancho and Alto.
  IDCgraficas Contexto;
  // Text under bar i and above bar i, at index i.
  VectorP<DString> Etiquetas_Inferiores;
  VectorP<DString> Etiquetas_Superiores;
  // n values in the field's base unit, and n the filling code keeps per bar.
  std::unique_ptr<double[]> Valores;
  std::unique_ptr<double[]> Auxiliares;
  int Num_Barras = -1;
  DString Titulo_Superior;
  DString Titulo_Inferior;
  int Campo = 0;

  // New arrays of n zeros (the former ones are released).
  void Inicializa(int campo, int n);
  // Nothing with no bars, or when all values lie within 0.0001.
  void Pinta();
  // Largest and smallest value, each limited to +-1e12; both untouched
  // without values.
  void Rango_Valores(double& maximo, double& minimo) const;
};
