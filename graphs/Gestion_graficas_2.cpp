/*
 * Draws the value curves of tracks and routes over an X axis of time, distance or a chosen field.
 * TGraficasGPS2::Pinta drives it in a fixed order: the Y views find their ranges, the layout gives
 * them margins and base lines, the X axis finds its span, the scales follow from these, and then
 * curves and axes are drawn. Positions are computed in world units and turned into pixels by
 * Contexto. The queries from a pixel to a time or element, and back, reuse the scales and origin
 * of the last Pinta, so they need one before them.
 */
#include "Gestion_graficas_2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Campos.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Dibujo_gps.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

inline constexpr int kCampo_Altitud = 6;
inline constexpr int kCampo_Altitud_Suelo = 12;
inline constexpr int kCampo_Color = 169;
inline constexpr int kCampo_Hora_Local = 35;
inline constexpr int kMagnitud_Tiempo = MAGNITUD_FECHA_HORA;
constexpr TColorIG kColor_Suelo = TColorIG::TColorIG_RGB(140, 98, 57);

double Trunca(double v) { return std::trunc(v); }
// Converting an out-of-range double to int is undefined, so values saturate at the int limits. The
// first test is negated so that NaN also ends there, as INT32_MIN.
int Trunca_Int(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return int(v);
}

double Valor_Usuario(TTrackRutaBase* e, int campo, int punto) {
  TValCampo v;
  e->Retorna_Val_Campo_Punto(campo, punto, v, false, false);
  return v.Valor();
}

// The values of one field of one element in the user's unit. A track's
// altitude, ground altitude and speed are read straight from its points and
// converted with the unit's factor: the element's general answer also writes
// each value's text, which would cost a million-point profile a second.
class TLectorCampo {
 public:
  TLectorCampo(TTrackRutaBase* e, int campo) : e_(e), campo_(campo) {
    vol_ = dynamic_cast<TVolGPS*>(e);
    // The quick path needs a TVolGPS and field 3, 6 or 12. Routes and other fields leave rapido_
    // false and are read through Valor_Usuario.
    if (!vol_ || (campo != 3 && campo != kCampo_Altitud && campo != kCampo_Altitud_Suelo)) return;
    try {
      const int tipo = Tipo_Magnitud_Campo(campo);
      const int base = Unidades.Unidad_Base(tipo), unidad = Unidad_Campo(campo);
      // Takes the conversion as a straight line and finds it from two values: a_ is the result for
      // 0 and b_ the growth per unit. If 0 became 32 and 1 became 33.8, b_ would be 1.8 and a
      // reading of 10 would give 50. A conversion that is not linear must not use this path.
      a_ = Unidades.Convierte(0.0, tipo, base, unidad);
      b_ = Unidades.Convierte(1.0, tipo, base, unidad) - a_;
      rapido_ = true;
    } catch (const char*) {
      // Without a factor the reader still works, through the slower general answer.
      rapido_ = false;
    }
  }
  bool Rapido() const { return rapido_; }
  double operator()(int i) const {
    if (!rapido_) return Valor_Usuario(e_, campo_, i);
    double v = 0;
    if (campo_ == 3) {
      v = vol_->Velocidad_Punto(i);
    } else if (vol_->Existe_Punto(i)) {
      const TPuntVol& p = vol_->Punto(i);
      if (campo_ == kCampo_Altitud_Suelo) {
        v = p.Alt_Suelo;
      } else {
        v = p.Altitud();
        // An altitude below -1000 is replaced by the ground altitude when that is positive, or
        // else by 0, so that such a point does not drag the curve far below its band. A point that
        // does not exist keeps v at 0.
        if (v < -1000) v = p.Alt_Suelo > 0 ? p.Alt_Suelo : 0;
      }
    }
    return a_ + b_ * v;
  }

 private:
  TTrackRutaBase* e_;
  int campo_;
  TVolGPS* vol_ = nullptr;
  bool rapido_ = false;
  double a_ = 0, b_ = 1;
};

LOGFONT Fuente_Configurada() {
  // The default font stays in use when there is no configuration.
  LOGFONT f = TFontConfig::Fuente_Defecto();
  if (config) config->Fuente_Graficas.Get_Fuente(f);
  return f;
}

// Selects the graphs' font turned by `decimas` tenths of a degree.
void Selecciona_Fuente_Girada(IDC& dc, int decimas, bool forzar) {
  const LOGFONT l = Fuente_Configurada();
  TLogFontIG f;
  f.alto = l.lfHeight * dc.factor;
  f.ancho = l.lfWidth;
  f.escapamiento = f.orientacion = decimas;
  f.peso = l.lfWeight;
  f.cursiva = l.lfItalic;
  f.subrayado = l.lfUnderline;
  f.tachado = l.lfStrikeOut;
  f.juego_caracteres = l.lfCharSet;
  f.paso_y_familia = l.lfPitchAndFamily;
  std::memcpy(f.nombre, l.lfFaceName, sizeof f.nombre);
  // The copy takes the whole array, so the last character is forced to zero in case the name fills
  // it.
  f.nombre[sizeof f.nombre - 1] = 0;
  dc.Set_Fuente_Log(f, forzar);
}

// Pixel points of a curve, at most first, lowest, highest and last per pixel
// column: a profile of a million points costs the drawing no more than one
// of a few thousand, and no peak is lost.
class TColumnas {
 public:
  explicit TColumnas(std::vector<TPointIG>& salida) : s_(salida) {}
  void Anyade(const TPointIG& p) {
    // A change of x in either direction closes the open column and starts another, so curves that
    // run back to the left keep their order.
    if (!abierta_ || p.x != primero_.x) {
      Cierra();
      abierta_ = true;
      primero_ = minimo_ = maximo_ = ultimo_ = p;
      orden_min_ = orden_max_ = cuenta_ = 0;
      return;
    }
    ++cuenta_;
    if (p.y < minimo_.y) {
      minimo_ = p;
      orden_min_ = cuenta_;
    }
    if (p.y > maximo_.y) {
      maximo_ = p;
      orden_max_ = cuenta_;
    }
    ultimo_ = p;
  }
  // Must be called once after the last point, or the last column is lost. A further call does
  // nothing, because the column is no longer open.
  void Cierra() {
    if (!abierta_) return;
    abierta_ = false;
    s_.push_back(primero_);
    if (cuenta_ == 0) return;
    // The extremes go out in the order they came, so the line keeps its shape inside the column.
    // For y values 5, 9, 2, 7 the output is 5, 9, 2, 7; with more points between, those would be
    // dropped. An order of 0 means that the extreme is the first point, which is already out.
    const bool min_primero = orden_min_ <= orden_max_;
    const TPointIG& a = min_primero ? minimo_ : maximo_;
    const TPointIG& b = min_primero ? maximo_ : minimo_;
    if ((min_primero ? orden_min_ : orden_max_) > 0) s_.push_back(a);
    if ((min_primero ? orden_max_ : orden_min_) > 0) s_.push_back(b);
    s_.push_back(ultimo_);
  }

 private:
  // Refers to the caller's vector, which must outlive this object.
  std::vector<TPointIG>& s_;
  bool abierta_ = false;
  TPointIG primero_{0, 0}, minimo_{0, 0}, maximo_{0, 0}, ultimo_{0, 0};
  int orden_min_ = 0, orden_max_ = 0, cuenta_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Steps

double Escalon_Tiempo(double paso, double& mayor) {
  struct Fila {
    double limite, paso, mayor;
  };
  static constexpr Fila filas[] = {
      {1, 1, 60},          {5, 5, 60},          {60, 60, 3600},       {300, 300, 3600},
      {600, 600, 3600},    {1800, 1800, 86400}, {3600, 3600, 86400},  {86400, 86400, 0},
      {2592000, 2592000, 0},
  };
  for (const Fila& f : filas)
    if (paso < f.limite) {
      mayor = f.mayor;
      return f.paso;
    }
  // A year or more: no major marks (the caller's value must not decide).
  mayor = 0;
  return 31536000;
}

// Rounds up to 1, 2 or 5 times a power of ten: 230 has p = 100 and r = 2.3, so it gives 500, and
// 700 gives 1000. The extra 0.001 in each limit keeps a value a hair above a round step from
// jumping to the next one. Anything below 1 gives 1.
double Escalon_Distancia(double x) {
  if (x < 1) return 1;
  const double p = Trunca(std::pow(10.0, Trunca(std::log10(x))));
  const double r = x / p;
  if (r < 1.001) return p;
  if (r < 2.001) return 2 * p;
  if (r < 5.001) return 5 * p;
  return 10 * p;
}

// Moves a time back to the start of its unit, so the result is never later than t and a caller
// must skip marks before its own start. The cut-offs lie between the steps of Escalon_Tiempo:
// 86400 goes back to midnight, 2592000 to the first of the month, and with 300 the time 10:17:42
// becomes 10:15:00.
TTemps Trunca_a_Escalon(const TTemps& t, double paso) {
  TTemps r = t;
  if (paso > 5184000) {
    r.Mes = 1;
    r.Dia = 1;
    r.Hora = r.Minuto = 0;
    r.Segundo = 0;
    return r;
  }
  if (paso > 172800) r.Dia = 1;
  if (paso > 7200) {
    r.Hora = r.Minuto = 0;
    r.Segundo = 0;
  } else if (paso > 600) {
    r.Minuto = 0;
    r.Segundo = 0;
  } else if (paso > 120) {
    r.Minuto -= r.Minuto % 5;
    r.Segundo = 0;
  } else if (paso > 30) {
    r.Segundo = 0;
  } else if (paso > 2) {
    r.Segundo = float(int(r.Segundo) - int(r.Segundo) % 5);
  }
  // Drops the fraction of a second where the branches above left the seconds alone, as with a step
  // of 1.
  r.Segundo = std::trunc(r.Segundo);
  return r;
}

// Shows the part of the time that changes at this step. For a major mark the caller passes the
// major distance as paso, so 3600 gives a text such as "10h" and 60 one such as "17m". The
// cut-offs have to stay in line with those of Trunca_a_Escalon.
void Texto_Escalon(const TTemps& t, double paso, bool mayor, DString& texto) {
  if (paso > 5184000) {
    texto.Formatea("%d", t.Anyo);
  } else if (paso > 172800) {
    texto.Formatea("%d-%d", t.Mes, t.Anyo);
  } else if (paso > 7200) {
    t.Texto_Fecha_Sep(texto, '-');
  } else if (paso > 600) {
    texto.Formatea(mayor ? "%dh" : "%d", t.Hora);
  } else if (paso > 30) {
    texto.Formatea(mayor ? "%dm" : "%d", t.Minuto);
  } else {
    texto.Formatea("%d", int(t.Segundo));
  }
}

// Tests whether the time of day is a multiple of mayor: with 3600, 10:00:00 gives 10 and is major,
// 10:30:00 gives 10.5 and is not. Midnight is refused by the test on s. The tolerance works
// upwards only, so a time just short of a multiple does not count.
bool Es_Marca_Mayor(const TTemps& t, double mayor) {
  if (mayor >= 86400 || mayor <= 0) return false;
  const double s = t.Hora * 3600.0 + t.Minuto * 60.0 + t.Segundo;
  if (s < 1) return false;
  const double q = s / mayor;
  return q - std::floor(q) < 0.0001;
}

// ---------------------------------------------------------------------------
// X axis

bool TEjeXGraficas::Calcula_Rango(const TIntervaloTrack* intervalo) {
  Rango = 0;
  if (!Elementos || Elementos->Num() == 0 || !Elementos->Elem(0)) return false;
  TTrackRutaBase* e0 = Elementos->Elem(0);
  switch (Modo()) {
    case 2: {
      double mn = 0, mx = 0;
      // A missing field or a failed query gives an empty range at 0 instead of half-filled limits.
      if (!Campo_X || !e0->Rango_Campo(*Campo_X, mn, mx, true, -1, -1)) mn = mx = 0;
      Rango = mx - mn;
      Minimo_Campo = mn;
      Desplaz_Inicio = 0;
      break;
    }
    case 0: {
      Inicio = TTempsUTC();
      Fin = TTempsUTC();
      bool primero = true;
      for (int i = 0; i < Elementos->Num(); ++i) {
        TTrackRutaBase* e = Elementos->Elem(i);
        const int n = e ? e->Num_Puntos() : 0;
        if (n < 1 || !e->Tiene_Tiempos()) continue;
        // Only the first and last points are read, so the points of an element must be in time
        // order for the span to cover them all. Elements without points or times do not take part.
        const TTempsUTC a = e->Hora_UTC_Punto(0), b = e->Hora_UTC_Punto(n - 1);
        if (primero || a.Menor(Inicio)) Inicio = a;
        if (primero || b.Mayor(Fin)) Fin = b;
        primero = false;
      }
      Rango = Inicio.Es_Nulo() ? 0.0 : Fin.Diferencia(Inicio).Segundos();
      break;
    }
    default: {
      // One slot per element, filled for routes alone. The empty slots make Distancia_Punto ask
      // the element itself.
      Distancias_Rutas.assign(size_t(Elementos->Num()), {});
      for (int i = 0; i < Elementos->Num(); ++i)
        if (auto* r = dynamic_cast<TRuta*>(Elementos->Elem(i))) r->Distancias_Puntos(Distancias_Rutas[size_t(i)]);
      // The span comes from the first element alone. Longer ones beside it run past the end of the
      // axis.
      Rango = e0->Distancia_Total();
      Desplaz_Inicio = 0;
      if (intervalo && !intervalo->Desde.Es_Nulo()) {
        const int k0 = e0->Indice_Punto_Tiempo(intervalo->Desde, true);
        const int k1 = e0->Indice_Punto_Tiempo(intervalo->Hasta, true);
        // An interval moves the axis start: with its ends at 2000 and 5000 the offset is 2000 and
        // the span 3000. Valor_X subtracts this offset again.
        Desplaz_Inicio = e0->Distancia_Punto(k0);
        Rango = e0->Distancia_Punto(k1) - Desplaz_Inicio;
      }
      break;
    }
  }
  return true;
}

// Returns the position measured from the axis start, so 0 is the left end in all three modes. It
// depends on Minimo_Campo, Inicio or Desplaz_Inicio, which Calcula_Rango must have set for the
// same mode.
double TEjeXGraficas::Valor_X(int elemento, int punto) const {
  TTrackRutaBase* e = Elementos->Elem(elemento);
  switch (Modo()) {
    case 2: {
      TValCampo v;
      e->Retorna_Val_Campo_Punto(Campo_X ? *Campo_X : 0, punto, v, true, false);
      return v.Valor() - Minimo_Campo;
    }
    case 0: return X_de_Tiempo(e->Hora_UTC_Punto(punto));
    default: return Distancia_Punto(elemento, punto) - Desplaz_Inicio;
  }
}

double TEjeXGraficas::Distancia_Punto(int elemento, int punto) const {
  // The stored route distances date from the last Calcula_Rango by distance. An index outside them
  // falls back to the element, and a null element gives 0.
  if (elemento >= 0 && size_t(elemento) < Distancias_Rutas.size()) {
    const std::vector<double>& d = Distancias_Rutas[size_t(elemento)];
    if (punto >= 0 && size_t(punto) < d.size()) return d[size_t(punto)];
  }
  TTrackRutaBase* e = Elementos ? Elementos->Elem(elemento) : nullptr;
  return e ? e->Distancia_Punto(punto) : 0.0;
}

double TEjeXGraficas::X_de_Tiempo(const TTemps& t) const {
  if (Inicio.Es_Nulo()) return 0;
  return t.Diferencia(Inicio).Segundos();
}

// The inverse of X_de_Tiempo: adds x seconds to the axis start.
void TEjeXGraficas::Tiempo_de_X(double x, TTempsUTC& t) const {
  t = Inicio;
  t.Suma(TDifTemps(x));
}

// ---------------------------------------------------------------------------
// Y views

TVisualizacionY::TVisualizacionY(int campo, TListaElementosGraficas* elementos, TEjeXGraficas* eje_x)
    : Campo(campo), Elementos(elementos), Eje_X(eje_x) {
  // Factor is the height in world units of one user unit, and Paso is the multiple to which the
  // range limits are rounded. Pinta may later rescale Factor to even out stacked views.
  switch (campo) {
    case 3: case 4: case 8: Factor = 20.0; Paso = 1.0; break;
    case 9: Factor = 15.0; Paso = 15.0; break;
    case 10: case 31: case 60: Factor = 40.0; Paso = 1.0; break;
    case 11: Factor = 70.0; Paso = 10.0; break;
    case 29: Factor = 70.0; Paso = 1.0; break;
    case 30: case 78: Factor = 30.0; Paso = 10.0; break;
    default: break;
  }
}

void TVisualizacionY::Calcula_Rango() {
  bool alguno = false;
  for (int i = 0; Elementos && i < Elementos->Num(); ++i) {
    TTrackRutaBase* e = Elementos->Elem(i);
    double mn = 0, mx = 0;
    if (!e || e->Num_Puntos() < 1) continue;
    const TLectorCampo lector(e, Campo);
    if (lector.Rapido() && Campo != kCampo_Altitud) {
      // The same scan the element would make, without a text per value.
      const int n = e->Num_Puntos();
      // Starts from the first point's value rather than 0, so that a curve far from zero keeps a
      // tight range.
      mn = mx = lector(0);
      for (int j = 1; j < n; ++j) {
        const double v = lector(j);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
    } else if (!e->Rango_Campo(Campo, mn, mx, false, -1, -1)) {
      continue;
    }
    // The first element with a range replaces whatever an earlier call left in the limits; later
    // ones can only widen them.
    if (!alguno || mn < Minimo) Minimo = mn;
    if (!alguno || mx > Maximo) Maximo = mx;
    alguno = true;
  }
  if (!alguno) {
    // Nothing to show: a unit band, so no scale divides by zero.
    Asigna_Rango(0, 1);
    return;
  }
  // Widens the limits to multiples of Paso. With Paso 10, values from 123 to 187 give 120 to 190,
  // and a minimum of -3 becomes -10. The extra step at the top leaves even a flat curve a range of
  // at least one Paso, which the later divisions by the height rely on.
  Maximo = (Trunca(Maximo / Paso) + 1) * Paso;
  if (Minimo < 0) Minimo -= Paso;
  Minimo = Trunca(Minimo / Paso) * Paso;
  Rango = Maximo - Minimo;
}

// Measures the limit with more digits, without its sign, then adds a tenth and 8 scaled pixels for
// the tick. The full graph also gets 1.2 text heights for the turned title, which Pinta_Eje places
// this far left of the axis.
int TVisualizacionY::Ancho_Etiquetas(IDCgraficas& dc, bool compacta) const {
  const double m = Trunca(std::max(std::fabs(Minimo), std::fabs(Maximo)));
  DString t;
  t.Formatea("%d", Trunca_Int(m));
  const TPointIG tam = dc.Tamanyo_Texto(t.Texto());
  int w = Trunca_Int(tam.x * 1.1 + 8.0 * dc.factor);
  if (!compacta) w = Trunca_Int(tam.y * 1.2 + w);
  return w;
}

double TVisualizacionY::Y_Pantalla(double valor, const IDCgraficas& dc) const {
  // Pixels grow downwards, so Minimo lies on Base_Y and larger values are subtracted from it.
  return (Base_Y - (valor - Minimo) * Factor) * dc.Escala_Y + dc.Desplaz_Y;
}

int TVisualizacionY::Y_de_Punto(int elemento, int punto, const IDCgraficas& dc) const {
  const double v = Valor_Usuario(Elementos->Elem(elemento), Campo, punto);
  TPointIG p;
  dc.Vector2D_a_Pixel(vector2D(0, Base_Y - (v - Minimo) * Factor), p);
  return p.y;
}

void TVisualizacionY::Pinta(double x0, IDCgraficas& dc, int estilo, bool compacta, bool solapadas,
                            const TIntervaloTrack* intervalo) {
  if (!Elementos) return;
  for (int i = 0; i < Elementos->Num(); ++i)
    if (Elementos->Elem(i)) Pinta_Elemento(Elementos->Elem(i), x0, dc, estilo, compacta, solapadas, intervalo, i);
}

void TVisualizacionY::Pinta_Elemento(TTrackRutaBase* e, double x0, IDCgraficas& dc, int estilo, bool compacta,
                                     bool solapadas, const TIntervaloTrack* intervalo, int indice) {
  TColorIG color = TColorIG::Negro();
  int ancho = 1;
  bool relleno = false;
  TColorIG brocha = TColorIG::Blanco();
  // A single element in a full graph is black, or takes the view's colour when views overlap.
  // Otherwise the colour comes from the element, so that several can be told apart, and the
  // highlighted one gets a wider line.
  if (Elementos->Num() == 1 && !compacta) {
    if (solapadas) color = Color;
    if (estilo == 1) {
      relleno = true;
      brocha = TColorIG::Verde_Oscuro();
    }
  } else {
    if (e == Elementos->Resaltado) ancho = 2;
    TValCampo v;
    color = e->Retorna_Val_Campo_Global(kCampo_Color, v, true, false) ? TColorIG(uint32_t(v.Valor_Entero()))
                                                                       : e->Color;
    if (Campo == kCampo_Altitud_Suelo) {
      color = TColorIG::Marron();
      ancho = 1;
      relleno = true;
      brocha = kColor_Suelo;
    }
  }
  // Style 100 is what Pinta passes for the selected interval. It overrides the colours chosen
  // above, so the selection stands out whatever the element's own style is.
  if (estilo == 100) {
    brocha = TColorIG::Azul();
    color = TColorIG::Negro();
    ancho = 2;
    relleno = true;
  } else if (estilo == 3) {
    brocha = kColor_Suelo;
    color = TColorIG::Negro();
    ancho = 1;
    relleno = true;
  }

  // The live recorder may append points meanwhile.
  TThreadBlockElem lectura(e, false);
  // Read once the block is held, so that the count and the points read below belong together.
  const int n = e->Num_Puntos();
  if (n < 1) return;
  int primero = 0, ultimo = n - 1;
  if (intervalo && !intervalo->Desde.Es_Nulo()) {
    // Both ends are clamped to existing points. If they end up crossed, nothing is drawn.
    primero = std::max(0, e->Indice_Punto_Tiempo(intervalo->Desde, true));
    ultimo = std::min(n - 1, e->Indice_Punto_Tiempo(intervalo->Hasta, true));
  }
  if (ultimo < primero) return;

  const int campo_color = config ? config->Colorear.Valor() : -1;
  // With a colour scale every point is kept, because each has its own colour. Without one,
  // TColumnas thins the curve.
  TColorVariableParams* escala = campo_color >= 0 ? e->Escala_Color : nullptr;

  std::vector<TPointIG> pixeles;
  std::vector<TColorIG> colores;
  const int cuenta = ultimo - primero + 1;
  if (escala) {
    pixeles.reserve(size_t(cuenta) + 2);
    // The colours start out as the plain one, so slot 0 and the spare slots at the end hold a
    // valid value. The two extra places match the corners added for a fill.
    colores.assign(size_t(cuenta) + 2, color);
  } else {
    // TColumnas gives at most four points per column, so a long track reserves by the width of the
    // drawing and a short one by its own count.
    pixeles.reserve(size_t(std::min(cuenta, std::max(dc.Ancho, 64) * 4)) + 2);
  }
  TColumnas columnas(pixeles);
  const bool nombres = e->Tiene_Nombres_Puntos();
  int fin_etiqueta = 0;
  int primer_x = 0, ultimo_x = 0;
  const TLectorCampo valor(e, Campo);
  for (int j = primero; j <= ultimo; ++j) {
    const double x = x0 + Eje_X->Valor_X(indice, j);
    const double y = Base_Y - Factor * (valor(j) - Minimo);
    TPointIG p;
    dc.Vector2D_a_Pixel(vector2D(x, y), p);
    if (j == primero) primer_x = p.x;
    ultimo_x = p.x;
    if (escala) {
      const int k = pixeles.size();
      pixeles.push_back(p);
      // The colour in slot k + 1 is that of the previous point. Starting at point 0, slots 1 and 2
      // both take the colour of point 0, and slot 3 that of point 1.
      if (size_t(k) + 1 < colores.size())
        colores[size_t(k) + 1] = escala->Get_Color(Valor_Usuario(e, campo_color, j > 0 ? j - 1 : j));
    } else {
      columnas.Anyade(p);
    }
    if (nombres && e->Existe_Punto(j)) {
      const char* nombre = e->Nombre_Punto(j);
      // A name is written only when its point lies to the right of the previous label's end, so
      // labels do not overlap; names in between are left out.
      if (nombre && *nombre && p.x > fin_etiqueta) {
        dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
        // The curve already has its copy of p, so this shift moves only the label's line.
        p.y -= 5;
        const int arriba = dc.Alto_Texto / 2;
        dc.Pinta_Linea(p.x, p.y, p.x, arriba);
        dc.Pinta_Linea(p.x, arriba, p.x + 10, arriba);
        dc.Set_Modo_Fondo(OPAQUE);
        dc.Set_Color_Fondo(TColorIG::Blanco());
        dc.Set_Color_Texto(TColorIG::Negro());
        dc.Alinea(TA_LEFT | TA_TOP);
        const int xt = p.x + 10 + 1;
        dc.Escribe(xt, 1, nombre);
        dc.Set_Modo_Fondo(TRANSPARENT);
        fin_etiqueta = xt + dc.Tamanyo_Texto(nombre).x;
      }
    }
  }
  columnas.Cierra();

  dc.Set_Pluma(color, ancho, PS_SOLID);
  if (relleno) dc.Set_Brocha(brocha);
  const int m = int(pixeles.size());
  if (escala)
    dc.Pinta_Polilinea(pixeles.data(), m, colores.data(), ancho);
  else
    dc.Pinta_Polilinea(pixeles.data(), m);
  // Closes the area under the curve with two corners on the base line, first below the last point
  // and then below the first. The pointer is taken again afterwards, since adding points may move
  // the vector's memory.
  if (relleno && m > 0) {
    TPointIG base;
    dc.Vector2D_a_Pixel(vector2D(0, Base_Y), base);
    pixeles.push_back(TPointIG{ultimo_x, base.y});
    pixeles.push_back(TPointIG{primer_x, base.y});
    dc.Pinta_Poligono(pixeles.data(), m + 2);
  }
}

void TVisualizacionY::Pinta_Eje(IDCgraficas& dc, bool rejilla, double x_derecha, bool compacta) {
  // X_Eje is in pixels, because the margins come from text widths. Dividing by the scale cancels
  // the multiplication in Pixel, so the axis stays beside its labels at any zoom.
  const double ax = X_Eje / dc.Escala_X;
  const int f = dc.factor;
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  dc.Set_Color_Texto(TColorIG::Negro());
  const TPointIG pie = dc.Pixel(ax, Base_Y);
  const TPointIG cima = dc.Pixel(ax, Base_Y - Rango * Factor);
  dc.Pinta_Linea(pie.x, pie.y, cima.x, cima.y);

  if (!compacta) {
    DString titulo, nombre;
    Nombre_Campo(Campo, nombre);
    titulo.Anade_Texto(nombre.Texto()).Anade_Texto(" [").Anade_Texto(Nombre_Unidad_Campo(Campo)).Anade_Texto("]");
    const bool japones = Juego_Caracteres_Fuente == SHIFTJIS_CHARSET;
    TPointIG ancla;
    // With the Japanese character set the title stays level at the top of the axis. Otherwise it
    // is turned by 90 degrees and runs upwards, so its anchor is half its length below the middle.
    if (japones) {
      Selecciona_Fuente_Girada(dc, 0, true);
      ancla = cima;
    } else {
      Selecciona_Fuente_Girada(dc, 900, false);
      const TPointIG tam = dc.Tamanyo_Texto(titulo.Texto());
      ancla = dc.Pixel(ax, Base_Y - Rango * Factor * 0.5);
      ancla.x -= Ancho_Etiquetas(dc, compacta);
      ancla.y += tam.x / 2;
    }
    dc.Alinea(TA_LEFT | TA_TOP);
    dc.Escribe(ancla.x, ancla.y, titulo.Texto());
    // Back to the level font before the tick labels are measured and written.
    Selecciona_Fuente_Girada(dc, 0, true);
  }

  double s = Paso;
  const int largo = 4 * f;
  dc.Alinea(TA_RIGHT | TA_TOP);
  const bool tiempo = Tipo_Magnitud_Campo(Campo) == kMagnitud_Tiempo;
  if (tiempo) {
    // One step per line of text plus two pixels, with at least one, so that a very short axis does
    // not divide by zero.
    const int n = std::max(1, std::abs(cima.y - pie.y) / std::max(1, dc.Alto_Texto + 2));
    double mayor = 0;
    s = Escalon_Tiempo(Rango / n, mayor);
    TTemps t;
    t.Pon_Segundos(Minimo);
    Minimo = Trunca_a_Escalon(t, s).Segundos();
  }
  // A step below one would never move past a truncated value.
  s = std::max(s, 1.0);
  bool escrita = false;
  int y_anterior = 0;
  DString texto;
  for (double v = Trunca(Minimo); v <= Minimo + Rango; v = Trunca(v + s)) {
    const double y = Trunca(Base_Y - (v - Minimo) * Factor);
    const TPointIG p = dc.Pixel(ax, y);
    dc.Pinta_Linea(p.x, p.y, p.x - largo, p.y);
    if (tiempo) {
      TTemps t;
      t.Pon_Segundos(v);
      t.Texto_Hora(texto);
    } else {
      texto.Formatea("%d", Trunca_Int(v));
    }
    // A numeric label needs more than one text height from the last one written, while its tick is
    // drawn anyway. Time labels skip this test because their step was already chosen from the text
    // height.
    if (!escrita || std::abs(p.y - y_anterior) > dc.Alto_Texto || tiempo) {
      dc.Escribe(p.x - 8 * f, p.y - dc.Alto_Texto / 2, texto.Texto());
      escrita = true;
      y_anterior = p.y;
    }
    // Grid lines appear at multiples of 500: from 0 with a step of 10, that is every fiftieth
    // tick. The test is exact because v holds whole numbers. The solid pen is restored for the
    // next tick.
    if (rejilla && std::fmod(v, 500.0) == 0) {
      dc.Set_Pluma(TColorIG::Negro(), 1, PS_DOT);
      const TPointIG q = dc.Pixel(ax + x_derecha, y);
      dc.Pinta_Linea(p.x, p.y, q.x, q.y);
      dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
    }
  }
}

// ---------------------------------------------------------------------------
// The painter

TGraficasGPS2::TGraficasGPS2() : Vistas_Y(5, 5, true) {
  Elementos.Lista.reserve(1);
  Eje_X.Modo_X = &Modo_X;
  Eje_X.Campo_X = &Campo_X;
  Eje_X.Elementos = &Elementos;
}

// Runs the default constructor first, so the axis pointers are set before Inicializa creates views
// that use them. The element and the interval are kept as pointers, so the caller must keep both
// alive while the graph is in use.
TGraficasGPS2::TGraficasGPS2(TTrackRutaBase* elemento, const TIntervaloTrack* intervalo_seleccion, bool compacta)
    : TGraficasGPS2() {
  Elementos.Elemento = elemento;
  if (elemento) Elementos.Lista.push_back(elemento);
  Intervalo_Seleccion = intervalo_seleccion;
  Compacta = compacta;
  Autosize = compacta || !config || config->Autosize.Valor();
  Inicializa(elemento && elemento->Tipo == TIPO_ELEM_RUTA, compacta, nullptr, nullptr);
}

// Builds a temporary track from the line's points and keeps it in Track_Polilinea, because the
// element list holds plain pointers. Inicializa is not called here, so the views are still to be
// chosen with Asigna_Campos.
std::unique_ptr<TGraficasGPS2> TGraficasGPS2::TGraficasGPS2_Polilinea(const TPolilineaCoords& polilinea) {
  std::unique_ptr<TGraficasGPS2> g(new TGraficasGPS2());
  g->Track_Polilinea = std::make_unique<TVolGPS>(nullptr);
  TVolGPS* t = g->Track_Polilinea.get();
  for (int i = 0; i < polilinea.Num_Puntos(); ++i) {
    auto* p = new TPuntVol;
    p->Coord = polilinea.Punto(i);
    t->Anyade_Punto(p, false, false);
  }
  t->Recalculo_Pendiente = true;
  t->Recalculate(false);
  g->Elementos.Elemento = t;
  g->Elementos.Lista.push_back(t);
  // As a plain element graph: by distance, fitted to the area.
  g->Modo_X = 1;
  g->Autosize = !config || config->Autosize.Valor();
  return g;
}

TGraficasGPS2::~TGraficasGPS2() = default;

void TGraficasGPS2::Inicializa(bool es_ruta, bool compacta, const TCampos* campos, const int* campo_x) {
  Solapadas = false;
  Origen_X = 0;
  if (campo_x) {
    Campo_X = *campo_x;
    Modo_X = 2;
  } else {
    const int defecto = Edicion_Programa() == 1 ? 1 : 0;
    int param = defecto;
    if (config) {
      // A negative setting means that no choice is stored yet. The default is written back, so
      // later graphs read the same value.
      if (config->ParamX_Graficas.Valor() < 0) config->ParamX_Graficas.Set_Valor(defecto);
      param = config->ParamX_Graficas.Valor();
    }
    // Routes are shown by distance whatever the setting says, and the setting itself is left
    // alone.
    Modo_X = es_ruta ? 1 : param;
    Campo_X = kCampo_Hora_Local;
  }
  if (campos) {
    Asigna_Campos(*campos);
  } else if (compacta) {
    Solapadas = true;
    Vistas_Y.Vacia();
    if (Es_Edicion_Vuelo()) Vistas_Y.Inserta(new TVisualizacionY(kCampo_Altitud_Suelo, &Elementos, &Eje_X));
    Vistas_Y.Inserta(new TVisualizacionY(kCampo_Altitud, &Elementos, &Eje_X));
  } else {
    TCampos lista;
    lista.Lee_Texto(config ? config->Graficas.Valor() : "6,");
    Asigna_Campos(lista);
  }
}

// Replaces all the views. The new ones get their range and position from the next Pinta, so Y
// queries made before it have nothing to go by.
void TGraficasGPS2::Asigna_Campos(const TCampos& campos) {
  Vistas_Y.Vacia();
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    auto* v = new TVisualizacionY(campos.Elem_Const(i).Id, &Elementos, &Eje_X);
    v->Color = TColorIG::Siguiente_Color();
    Vistas_Y.Inserta(v);
  }
}

void TGraficasGPS2::Lista_Campos(TCampos& campos) const {
  campos.Vacia();
  for (int i = 0; i < Vistas_Y.Num_Elems(); ++i) campos.Anyade_Campo(Vistas_Y.Elem_Const(i).Campo);
}

bool TGraficasGPS2::Misma_Magnitud() const {
  const int n = Vistas_Y.Num_Elems();
  // A single view counts as not shared. In Pinta it then takes the branch with one margin per
  // axis, which for one view gives the same layout.
  if (n < 2) return false;
  const int k = Tipo_Magnitud_Campo(Vistas_Y.Elem_Const(0).Campo);
  for (int i = 1; i < n; ++i)
    if (Tipo_Magnitud_Campo(Vistas_Y.Elem_Const(i).Campo) != k) return false;
  return true;
}

void TGraficasGPS2::Pinta(TPointIG& extension) {
  const int nv = Vistas_Y.Num_Elems();
  if (nv == 0) return;
  IDCgraficas& dc = Contexto;
  int estilo = Estilo;
  if (!Compacta) {
    Selecciona_Fuente_Girada(dc, 0, true);
    if (estilo == -1) estilo = config ? config->Estilo.Valor() : 0;
  } else if (estilo == -1) {
    estilo = 0;
  }
  // The layout below is worked out at scale 1; the real scales need its heights and margins first.
  // The text height is measured after the font is selected, since both margins and label strips
  // depend on it.
  dc.Escala_X = dc.Escala_Y = 1.0;
  dc.Alto_Texto = dc.Tamanyo_Texto("W").y;

  for (int i = 0; i < nv; ++i) Vistas_Y.Elem(i).Calcula_Rango();
  const bool misma = Misma_Magnitud();
  // Overlapping views of one quantity share the widest range, so equal values fall at equal
  // heights and one set of labels fits them all.
  if (Solapadas && misma) {
    double mn = Vistas_Y.Elem(0).Minimo, mx = Vistas_Y.Elem(0).Maximo;
    for (int i = 1; i < nv; ++i) {
      mn = std::min(mn, Vistas_Y.Elem(i).Minimo);
      mx = std::max(mx, Vistas_Y.Elem(i).Maximo);
    }
    for (int i = 0; i < nv; ++i) Vistas_Y.Elem(i).Asigna_Rango(mn, mx);
  }

  // The space above the curves in pixels: half a line, so that the top label is not cut, and one
  // more line when names are shown.
  double t = dc.Alto_Texto / 2 + 2;
  if (Con_Nombres) t += dc.Alto_Texto + 2;
  Margen_Izq = 4.0;
  double h_total = 0;
  if (!Solapadas) {
    double suma = 0;
    for (int i = 0; i < nv; ++i) {
      const TVisualizacionY& v = Vistas_Y.Elem(i);
      suma += v.Factor * v.Rango;
      Margen_Izq = std::max<double>(Margen_Izq, v.Ancho_Etiquetas(dc, Compacta));
    }
    const double a = suma / nv;
    for (int i = 0; i < nv; ++i) {
      TVisualizacionY& v = Vistas_Y.Elem(i);
      const double h = v.Factor * v.Rango;
      // Gives every stacked view the mean height while keeping the total: heights of 200 and 600
      // both become 400, with factors multiplied by 2 and by 2/3, and the base lines fall at 400
      // and 800.
      if (Autosize && h != 0) v.Factor *= a / h;
      h_total += v.Factor * v.Rango;
      v.Asigna_Posicion(Margen_Izq, h_total);
    }
  } else {
    for (int i = 0; i < nv; ++i) {
      const TVisualizacionY& v = Vistas_Y.Elem(i);
      h_total = std::max(h_total, Trunca(v.Factor * v.Rango));
    }
    if (misma) {
      Margen_Izq += Vistas_Y.Elem(0).Ancho_Etiquetas(dc, Compacta);
      for (int i = 0; i < nv; ++i) Vistas_Y.Elem(i).Asigna_Posicion(Margen_Izq, h_total);
    } else {
      for (int i = 0; i < nv; ++i) {
        TVisualizacionY& v = Vistas_Y.Elem(i);
        // Different quantities need an axis each. The margin grows with every view, so the axes
        // stand side by side and the curves start to the right of the last one.
        Margen_Izq += v.Ancho_Etiquetas(dc, Compacta);
        v.Asigna_Posicion(Margen_Izq, h_total);
      }
    }
  }

  // The strip below an X axis for its labels, doubled in the full graph to make room for the
  // title. Stacked views have one strip each, so ln counts them all.
  double l = dc.Alto_Texto * 1.4 + 8.0;
  const double e = h_total + l;
  if (!Compacta) l *= 2;
  int ln = Trunca_Int(l);
  if (!Solapadas) ln *= nv;

  // Without a usable first element nothing is drawn, and extension keeps the caller's value.
  if (!Eje_X.Calcula_Rango(Intervalo_Rango)) return;
  const double r = Eje_X.Rango;

  if (!Autosize) {
    dc.Escala_X = dc.Escala_Y = dc.Zoom_Fijo;
  } else {
    const TRectIG rect = dc.Get_Rect();
    // The floor of 10 pixels keeps the scale positive when the window is smaller than its margins.
    // The width below has the same floor, and its r + 1 avoids a division by zero when the X range
    // is empty.
    const double alto_util = std::max(10.0, double(rect.bottom - rect.top) - (ln + t));
    if (std::fabs(h_total) < 0.00001) h_total = 0.001;
    dc.Escala_Y = alto_util / h_total;
    const double ancho_util = std::max(10.0, double(rect.right - rect.left) - Margen_Izq - Margen_Der);
    dc.Escala_X = ancho_util / (r + 1.0);
  }
  // Turns the pixel margin into world units, so it can be computed only once the scale is known.
  Origen_X = Margen_Izq / dc.Escala_X;
  dc.Desplaz_Y = t;
  // Moves each lower view down by the strips of those above it. The strips are in pixels, hence
  // the division by the scale; the third view moves by two strips.
  if (!Solapadas)
    for (int i = 0; i < nv; ++i) Vistas_Y.Elem(i).Base_Y += Trunca(l / dc.Escala_Y * i);

  Elementos.Resaltado = Elemento_Resaltado;
  // The ground profile is left out when several elements are compared, because each would fill the
  // area with its own.
  const bool suelo = Elementos.Num() < 2 && (!config || config->Draw_LandAltitude_Graph.Valor());
  for (int i = 0; i < nv; ++i) {
    TVisualizacionY& v = Vistas_Y.Elem(i);
    if (v.Campo == kCampo_Altitud_Suelo && !suelo) continue;
    v.Pinta(Trunca(Origen_X), dc, estilo, Compacta, Solapadas, nullptr);
  }
  Pinta_Ejes(l, r, t);
  Elementos.Resaltado = nullptr;
  // The selection is painted last, over the complete curves and the axes, and limited to its
  // interval.
  if (Intervalo_Seleccion && !Intervalo_Seleccion->Desde.Es_Nulo())
    for (int i = 0; i < nv; ++i)
      Vistas_Y.Elem(i).Pinta(Trunca(Origen_X), dc, 100, Compacta, Solapadas, Intervalo_Seleccion);
  dc.Vector2D_a_Pixel(vector2D(Margen_Izq + r, e), extension);
}

void TGraficasGPS2::Pinta_Ejes(double l, double r, double t) {
  IDCgraficas& dc = Contexto;
  dc.Set_Modo_Fondo(TRANSPARENT);
  const int nv = Vistas_Y.Num_Elems();
  // Overlapping views have their own value scales, so grid lines from each would mix; they are
  // drawn only for a single view or stacked ones.
  const bool rejilla = nv == 1 || !Solapadas;
  for (int i = 0; i < nv; ++i) {
    TVisualizacionY& v = Vistas_Y.Elem(i);
    v.Pinta_Eje(dc, rejilla, Margen_Izq + r, Compacta);
    // Stacked views get an X axis each. Overlapping ones share a base line, so one axis, drawn
    // with the last view, is enough.
    if (!Solapadas || i == nv - 1) {
      const double base = Trunca(v.Base_Y);
      // The vertical marks reach up to the top margin in the first view, and in a lower one up to
      // just below the label strip of the view above.
      const double arriba = (i == 0 || Solapadas) ? t : Trunca(Vistas_Y.Elem(i - 1).Base_Y + l / dc.Escala_Y);
      Pinta_Eje_X(vector2D(Origen_X, base), vector2D(Origen_X + r, base), arriba);
    }
  }
}

void TGraficasGPS2::Pinta_Eje_X(const vector2D& a, const vector2D& b, double arriba) {
  IDCgraficas& dc = Contexto;
  const int f = dc.factor;
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  dc.Set_Color_Texto(TColorIG::Negro());
  const TPointIG pa = dc.Pixel(a.x, a.y), pb = dc.Pixel(b.x, b.y);
  dc.Pinta_Linea(pa.x, pa.y, pb.x, pb.y);
  const int w = pb.x - pa.x;
  const int y1 = pa.y + 5 * f;
  const int y2 = pa.y + 10 * f;
  dc.Alinea(TA_LEFT | TA_TOP);
  DString texto;

  if (Modo_X == 0) {
    const double d = Eje_X.Fin.Diferencia(Eje_X.Inicio).Segundos();
    // Allows one mark per 32 pixels. An axis of 640 pixels gets 20, so an hour gives 180 seconds
    // per mark, which Escalon_Tiempo raises to 300 with major marks every 3600.
    const int n = std::max(1, Trunca_Int(w * 0.03125));
    double mayor = 0;
    const double s = Escalon_Tiempo(d / n, mayor);
    TTemps marca = Trunca_a_Escalon(Eje_X.Inicio, s);
    // Bounded so that no time span can make the loop run away.
    for (int k = 0; k < 100000 && !Eje_X.Inicio.Es_Nulo() && marca.Menor(Eje_X.Fin); ++k, marca.Suma(TDifTemps(s))) {
      // Truncation may have put the first marks before the axis, so these are passed over.
      if (marca.Menor(Eje_X.Inicio)) continue;
      const double x = marca.Diferencia(Eje_X.Inicio).Segundos();
      const TPointIG p = dc.Pixel(a.x + x, a.y);
      dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
      dc.Pinta_Linea(p.x, p.y, p.x, y1);
      // The mark's place comes from UTC, and the local time serves its text and the major test, so
      // major marks fall on the hours the user reads.
      const TTempsLocal local = TTempsLocal::TTempsLocal_UTC(marca, Desfase_Horario);
      if (mayor > 0 && Es_Marca_Mayor(local, mayor)) {
        Texto_Escalon(local, mayor, true, texto);
        dc.Set_Pluma(TColorIG::Negro(), 1, PS_DASH);
      } else {
        Texto_Escalon(local, s, false, texto);
        dc.Set_Pluma(TColorIG::Negro(), 1, PS_DOT);
      }
      dc.Escribe(p.x, y2, texto.Texto());
      const TPointIG q = dc.Pixel(a.x + x, arriba);
      dc.Pinta_Linea(p.x, p.y, q.x, q.y);
    }
  } else {
    const int magnitud = Modo_X == 1 ? MAGNITUD_DISTANCIA : Tipo_Magnitud_Campo(Campo_X);
    const double fu = Unidades.A_Unidad_Usuario(1.0, magnitud);
    // The step that equals one user unit. Labels are whole numbers, so a finer step would repeat
    // them: with fu at 0.001 the step is at least 1000.
    const double paso_minimo = fu != 0 ? double(float(1.0 / fu)) : 1.0;
    const double desde = Modo_X == 1 ? Eje_X.Desplaz_Inicio : Eje_X.Minimo_Campo;
    // The end of the axis furthest from zero stands for the widest label, and n is how many of
    // that width fit.
    texto.Formatea("%d", Trunca_Int(std::max(std::fabs(desde), std::fabs(desde + Eje_X.Rango)) * fu));
    const int ancho_etiqueta = dc.Tamanyo_Texto(texto.Texto()).x + 1;
    const int n = std::max(1, w / std::max(1, ancho_etiqueta));
    const double e = Eje_X.Rango / n;
    double paso = paso_minimo;
    if (e > paso_minimo) paso = Escalon_Distancia(e);
    if (!(paso > 0)) paso = 1;
    // From the step at or below the start: the labels name distances from the
    // element's first point (or the field's values), also when the axis
    // starts later.
    const double primero = Modo_X == 1 ? 0.0 : std::floor(desde / paso) * paso;
    const int64_t saltos = Modo_X == 1 ? int64_t(std::floor(desde / paso)) : 0;
    // By distance, k counts steps from 0: a start of 2300 with step 500 begins at k = 4, skips
    // 2000 and draws 2500 first. By field, primero already holds the rounded start and k begins at
    // 0, which also works for negative values.
    for (int64_t k = std::max<int64_t>(0, saltos);; ++k) {
      const double v = primero + double(k) * paso;
      // The negated comparison also ends the loop when v is NaN, and the count bounds it when the
      // step is tiny against the range.
      if (!(v < Eje_X.Rango + desde) || k > saltos + 100000) break;
      if (v < desde) continue;
      const TPointIG p = dc.Pixel(a.x + v - desde, a.y);
      dc.Pinta_Linea(p.x, p.y, p.x, y1);
      texto.Formatea("%d", Trunca_Int(v * fu));
      dc.Escribe(p.x, y2, texto.Texto());
    }
  }

  if (!Compacta) {
    DString titulo;
    if (Modo_X == 0) {
      titulo = Idioma_Vuelos.Texto(113);
    } else if (Modo_X == 1) {
      titulo.Anade_Texto(Idioma_DorodEDE.Texto(7))
          .Anade_Texto(" [")
          .Anade_Texto(Unidades.Nombre_Unidad_Usuario(MAGNITUD_DISTANCIA))
          .Anade_Texto("]");
    } else {
      DString nombre;
      Nombre_Campo(Campo_X, nombre);
      titulo.Anade_Texto(nombre.Texto())
          .Anade_Texto(" [")
          .Anade_Texto(Unidades.Nombre_Unidad_Usuario(Tipo_Magnitud_Campo(Campo_X)))
          .Anade_Texto("]");
    }
    const TPointIG tam = dc.Tamanyo_Texto(titulo.Texto());
    const TPointIG c = dc.Pixel((a.x + b.x) / 2, a.y);
    // Centred under the axis, one text height below the top of the labels.
    dc.Escribe(c.x - tam.x / 2, y2 + tam.y, titulo.Texto());
  }
  // The marks may have left a dotted or dashed pen, so the next drawing starts from a solid one.
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
}

// Meant for the time mode: it needs Inicio from the X axis and the origin and scale of the last
// Pinta.
int TGraficasGPS2::X_de_Tiempo(const TTemps& t) const {
  const double x = Origen_X + Eje_X.X_de_Tiempo(t);
  return Trunca_Int(x * Contexto.Escala_X);
}

// Takes a distance from the element's first point, so the axis offset is removed before scaling.
double TGraficasGPS2::X_de_Distancia(double d) const {
  return (Origen_X + d - Eje_X.Desplaz_Inicio) * Contexto.Escala_X;
}

double TGraficasGPS2::Y_de_Valor(double valor) const {
  if (Vistas_Y.Num_Elems() == 0) return 0;
  // Uses the first view's scale, even when several views are shown.
  return Vistas_Y.Elem_Const(0).Y_Pantalla(valor, Contexto);
}

void TGraficasGPS2::Tiempo_en_X(int x, TTempsUTC& t) const {
  vector2D w;
  Contexto.Pixel_a_Vector2D(TPointIG{x, 0}, w);
  const double mx = w.x - Origen_X;
  if (Modo_X == 0) {
    Eje_X.Tiempo_de_X(mx, t);
    return;
  }
  // With a field on the X axis, or no element, t is left as the caller passed it.
  if (Modo_X != 1 || Elementos.Num() == 0 || !Elementos.Elem(0)) return;
  TTrackRutaBase* e = Elementos.Elem(0);
  const double d = mx + Eje_X.Desplaz_Inicio;
  const int n = e->Num_Puntos();
  int i = 0;
  double actual = 0;
  // Walks to the first point at or beyond the distance, or to the last one. With distances 0, 100
  // and 250, a position of 120 gives the third point. Positions left of the start give the first.
  while (actual < d && i < n - 1) {
    ++i;
    actual = Eje_X.Distancia_Punto(0, i);
  }
  if (e->Existe_Punto(i)) t = e->Hora_UTC_Punto(i);
}

// Compares the pixel height of each element at time t with y, over all the views, and keeps the
// smallest gap; on a tie the first one found stays. The result is also 0 when no element has a
// point for t, so a caller cannot tell that case from a match with the first element.
int TGraficasGPS2::Elemento_Cercano(const TTemps& t, int y) const {
  int mejor = 0;
  bool hay = false;
  int distancia = 0;
  for (int iv = 0; iv < Vistas_Y.Num_Elems(); ++iv) {
    const TVisualizacionY& v = Vistas_Y.Elem_Const(iv);
    for (int ie = 0; ie < Elementos.Num(); ++ie) {
      TTrackRutaBase* e = Elementos.Elem(ie);
      if (!e) continue;
      const int k = e->Indice_Punto_Tiempo(t, false);
      if (k < 0) continue;
      const int d = std::abs(v.Y_de_Punto(ie, k, Contexto) - y);
      if (!hay || d < distancia) {
        hay = true;
        distancia = d;
        mejor = ie;
      }
    }
  }
  return mejor;
}
