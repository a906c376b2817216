#pragma once
// The program's own chart: a plot of line and area series against a bottom
// axis and a left axis, with extra vertical axes that each take a band of the
// plot's height (in percent), date-time and number labels whose steps follow
// a desired increment and the room the labels need, per-point colours, a
// title, a plain or gradient background, zoom with undo, the conversions
// between values and pixels of a series, nearest-point and hit tests, and
// extra lines drawn over the plot. It draws through IDC, so the same drawing
// goes to the screen, into pictures and to printers.
//
// Date-time values are day numbers (days since 30 December 1899, the day's
// time as the fraction), as TTemps::A_TDateTime gives them.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Color_ig.h"
#include "Rect_ig.h"

class IDC;

// The date-time steps a date-time axis may take, in days (entry 0 is one
// millisecond; entry 26 one year). Out-of-range entries clamp.
inline constexpr int kNum_Pasos_Fecha = 27;
double Paso_Tabla_Fecha(int entrada);

// A number as a display format writes it: '0' a required digit, '#' an
// optional one, ',' anywhere before the point groups thousands, the digits
// after '.' the decimals (as many as there are, trailing zeros dropped down
// to the last '0'). "#,###" writes 1234.5 as "1,235" and 0 as "".
std::string Formatea_Numero(double valor, const char* formato);
// A day number as a date-time format writes it: "hh" hours, "nn" minutes,
// "mm" minutes after hours and months elsewhere, "ss" seconds, "dd" day,
// "yyyy" (any case) year, "yy" two-digit year; anything else literally.
std::string Formatea_Fecha_Hora(double dia, const char* formato);

class TEjeGrafico {
 public:
  explicit TEjeGrafico(bool vertical) : Vertical(vertical) {}

  bool Vertical;
  bool Visible = true;
  // Range: automatic follows the series on the axis.
  bool Automatico = true;
  double Minimo = 0, Maximo = 0;
  // Band of the plot (vertical axes), in percent from the top.
  double Inicio = 0, Fin = 100;
  // Pixels kept free before the minimum and after the maximum.
  int Margen_Minimo = 0, Margen_Maximo = 0;
  // Labels: width reserved for them (0: measured), format, desired step.
  int Tam_Etiquetas = 0;
  bool Etiquetas_Visibles = true;
  bool Fecha_Hora = false;
  std::string Formato_Fecha = "hh:mm";
  std::string Formato_Valores = "#,##0.###";
  double Incremento = 0;  // days for date-time axes; 0: chosen from the room
  bool Fecha_Exacta = false;
  bool Redondea_Primera = false;
  int Angulo_Etiquetas = 0;  // 0 or 90
  TColorIG Color_Etiquetas = TColorIG::Negro();
  // The axis line.
  bool Linea_Visible = true;
  TColorIG Color_Linea = TColorIG::Negro();
  int Ancho_Linea = 1;
  // Title (written turned 90 degrees on vertical axes).
  std::string Titulo;
  bool Titulo_Visible = true;
  TColorIG Color_Titulo = TColorIG::Negro();
  int Angulo_Titulo = 0;

  // Set by the layout: the pixel span of the axis (left to right, or top to
  // bottom) and where its line is.
  int Pixel_Inicio = 0, Pixel_Fin = 0, Posicion = 0;
  // The range in use at the last layout (the automatic one when automatic).
  double Min_Actual = 0, Max_Actual = 1;

  // Value to pixel along the axis and back (vertical axes grow upwards).
  double Valor_a_Pixel(double v) const;
  double Pixel_a_Valor(double p) const;
  int Longitud() const { return Pixel_Fin - Pixel_Inicio; }
  // The text of a label value.
  std::string Texto(double v) const;
  // The label step the axis takes for its length and the label size in
  // pixels along it: at least the desired step, and wide enough that labels
  // do not overlap.
  double Paso_Etiquetas(int tam_etiqueta) const;
  // The label values in the range at that step.
  std::vector<double> Valores_Etiquetas(double paso) const;
};

class TSerieGrafico {
 public:
  std::string Nombre, Titulo;
  // Line series join the points; area series also fill down to the baseline.
  bool Area = false;
  std::vector<double> X, Y;
  // One per point; a point without one takes Color.
  std::vector<TColorIG> Colores;
  TColorIG Color = TColorIG::Rojo();
  bool Visible = true;
  bool Pluma_Visible = true;  // the line (for areas, the border)
  int Ancho = 1;
  // The border of the line (drawn only in a 3D view).
  TColorIG Color_Borde = TColorIG::Negro();
  bool Borde_Visible = true;
  bool Marcas_Puntos = false;
  // The point marks: 0 small squares in the point's colour (long series
  // leave them out), 1 circles of Tam_Marcas pixels in Color_Marcas drawn
  // for every point inside the plot (the point editor's handles).
  int Estilo_Marcas = 0;
  int Tam_Marcas = 3;
  TColorIG Color_Marcas = TColorIG::Amarillo();
  bool X_Fecha = false;
  double Base_Area = 0;
  // Areas fill down to the bottom of their axis instead of Base_Area, which
  // then takes no part in the axis' range.
  bool Base_Eje = false;
  // The vertical axis: -1 the left one, else the index of a custom axis.
  int Eje_Vertical = -1;

  void Anyade(double x, double y, TColorIG color);
  // Room for n more points, so that long curves are not copied as they grow.
  void Reserva(int n);
  void Vacia();
  int Num_Puntos() const { return int(X.size()); }
  // X never falls from one point to the next (searches may bisect).
  bool X_Creciente() const { return x_creciente_; }
  // The smallest and largest finite X or Y, kept by Anyade: the axes ask for
  // them on every mouse move. False when no value is finite.
  bool Rango(bool vertical, double& minimo, double& maximo) const;
  TColorIG Color_Punto(int i) const { return size_t(i) < Colores.size() ? Colores[i] : Color; }

 private:
  // Like these ranges, valid while the points change only through Anyade and Vacia.
  bool x_creciente_ = true;
  double x_min_ = std::numeric_limits<double>::infinity(), x_max_ = -x_min_;
  double y_min_ = x_min_, y_max_ = -x_min_;
  void Reinicia_Rangos();
};

// A line drawn over the plot after the series (separators, cursors).
struct TLineaExtra {
  TPointIG A, B;
  int Ancho = 1;
  TColorIG Color = TColorIG::Negro();
};

class TGrafico {
 public:
  TGrafico();
  ~TGrafico();
  TGrafico(const TGrafico&) = delete;
  TGrafico& operator=(const TGrafico&) = delete;

  TEjeGrafico Inferior{false};
  TEjeGrafico Izquierdo{true};

  // Custom vertical axes (owned); Anyade_Eje returns the new one.
  TEjeGrafico* Anyade_Eje();
  void Quita_Eje(TEjeGrafico* eje);
  void Quita_Ejes();
  int Num_Ejes() const { return int(ejes_.size()); }
  TEjeGrafico* Eje(int i) const { return size_t(i) < ejes_.size() ? ejes_[i].get() : nullptr; }
  int Indice_Eje(const TEjeGrafico* eje) const;

  // Series (owned), drawn in list order.
  TSerieGrafico* Anyade_Serie(const std::string& nombre);
  void Quita_Serie(TSerieGrafico* serie);
  void Quita_Series();
  int Num_Series() const { return int(series_.size()); }
  TSerieGrafico* Serie(int i) const { return size_t(i) < series_.size() ? series_[i].get() : nullptr; }
  int Indice_Serie(const TSerieGrafico* s) const;
  // Moves the series to the front of the list (drawn first, under the others).
  void Al_Fondo(TSerieGrafico* serie);
  // The vertical axis a series is drawn against.
  TEjeGrafico& Eje_De(const TSerieGrafico& serie);

  // Title lines, centred over the plot.
  std::vector<std::string> Titulo;
  TColorIG Color_Titulo = TColorIG::Negro();
  // Background: a plain colour, or a vertical gradient from the start colour
  // through the middle one to the end colour.
  TColorIG Color_Fondo = TColorIG::Blanco();
  bool Degradado = false;
  TColorIG Degradado_Inicio = TColorIG::Blanco(), Degradado_Medio = TColorIG::Blanco(),
           Degradado_Fin = TColorIG::Blanco();
  // Margins around the plot, in percent of the chart's width (left, right)
  // and height (top, bottom).
  double Margen_Izquierdo = 1, Margen_Derecho = 1, Margen_Superior = 2, Margen_Inferior = 2;
  int Alto_Fuente = 11;
  // Pixels kept free above the plot at the least, whatever the margins give
  // (labels written over the plot's top edge).
  int Alto_Minimo_Superior = 0;

  // Lines drawn after the series, in device pixels of the chart.
  std::vector<TLineaExtra> Lineas;

  // Zoom: the bottom axis (and, with y, the left axis) to the given ranges;
  // every zoom is undone in one step, back to the automatic ranges.
  void Zoom(double x0, double x1);
  void Zoom(double x0, double x1, double y0, double y1);
  void Deshaz_Zoom();
  bool Con_Zoom() const { return con_zoom_; }

  // Lays out the axes in the rectangle (needs the context to measure text)
  // and draws everything.
  void Dispon(IDC& dc, const TRectIG& area);
  void Pinta(IDC& dc, const TRectIG& area);
  // The plot rectangle of the last layout.
  const TRectIG& Rect_Grafica() const { return grafica_; }
  const TRectIG& Rect_Total() const { return area_; }

  // A point of a series in pixels, and a pixel back into the series' values.
  TPointIG Punto_a_Pixel(const TSerieGrafico& serie, double x, double y);
  void Pixel_a_Valores(const TSerieGrafico& serie, const TPointIG& p, double& x, double& y);
  // The index of the point of the series nearest to the pixel (by screen
  // distance), -1 for an empty series; with solo_x only X counts.
  int Punto_Mas_Cercano(const TSerieGrafico& serie, const TPointIG& p, bool solo_x = false);
  // The index of the point drawn within `tolerancia` pixels of p, else -1.
  int Punto_En(const TSerieGrafico& serie, const TPointIG& p, int tolerancia);

  // The index of the segment of a line series that passes through the pixel
  // (within half a pixel), -1 when none. Series whose X grows are searched
  // by bisection, so the cost follows the points near the pixel.
  int Clicked(const TSerieGrafico& serie, const TPointIG& p);
  // The first and last point index whose X lies within [x0, x1]; false when
  // none (bisection on series whose X grows).
  bool Puntos_En_X(const TSerieGrafico& serie, double x0, double x1, int& i0, int& i1) const;

  // 3D: the plot seen from an elevation and a rotation (degrees); the
  // series are drawn with a depth offset that follows both.
  bool Vista_3D = false;
  bool Ortogonal = true;
  int Elevacion = 330, Rotacion = 342, Perspectiva = 20, Profundidad = 40;
  // The depth offset of the back plane in pixels (0 without 3D).
  TPointIG Desplazamiento_3D() const;

  // The automatic range of an axis from its series (the first custom axis
  // counts the left axis' series when it has none of its own).
  bool Rango_Datos(const TEjeGrafico& eje, double& minimo, double& maximo) const;

 private:
  void Calcula_Rangos();
  void Pinta_Fondo(IDC& dc);
  void Pinta_Eje_Vertical(IDC& dc, TEjeGrafico& eje);
  void Pinta_Eje_Inferior(IDC& dc);
  void Pinta_Serie(IDC& dc, TSerieGrafico& serie);
  int Ancho_Izquierdo(IDC& dc);

  std::vector<std::unique_ptr<TEjeGrafico>> ejes_;
  std::vector<std::unique_ptr<TSerieGrafico>> series_;
  // The point arrays of removed series, emptied, for the next series made:
  // a graph rebuilt for long tracks then writes into memory it already has.
  struct TMemoriaSerie {
    std::vector<double> X, Y;
    std::vector<TColorIG> Colores;
  };
  std::vector<TMemoriaSerie> memoria_;
  void Guarda_Memoria(TSerieGrafico& s);
  TRectIG area_, grafica_;
  bool con_zoom_ = false;
  int alto_titulo_ = 0;
};
