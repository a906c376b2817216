#pragma once
// The logbook's date tree (years holding months holding flights) and the
// statistics of its flights over a period: per month, per year, over the whole
// logbook and as bars over time. Periods are half-open, [start, next start),
// so every flight counts in exactly one month, year and bar.
#include <functional>
#include <vector>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Temps.h"
#include "Vectorq.h"

class TCabeceraVol;
class TLibro_de_Vuelos;
class TVolGPS;

// The statistics fields of the logbook and its date tree.
namespace estadisticas_libro {
constexpr int kCampo_Vuelos = 1001;
constexpr int kCampo_Altura_Maxima = 1002;
constexpr int kCampo_Ascenso_Maximo = 1003;
constexpr int kCampo_Descenso_Maximo = 1004;
constexpr int kCampo_Tiempo_Total = 1005;
constexpr int kCampo_Duracion_Media = 1006;
constexpr int kCampo_Velocidad_Maxima = 1007;
constexpr int kCampo_Distancia_Total = 1008;
constexpr int kCampo_Velocidad_Media = 1009;
constexpr int kCampo_Ascension_Total = 1010;
// 1001 .. 1010 in display order.
void Lista_Campos(TCampos& campos);

// The caption of a month ("MMMM - yyyy" in the user's language); the program
// installs it, English names stand in without it.
using TNombreMes = std::function<DString(int mes, int anyo)>;
void Pon_Nombre_Mes(TNombreMes f);
DString Nombre_Mes(int mes, int anyo);

// Half-open period test: desde <= t < hasta.
bool En_Periodo(const TTemps& t, const TTemps& desde, const TTemps& hasta);
}  // namespace estadisticas_libro

// A month of the logbook: its flights, listed in order of take-off.
class TMesesLibroVol : public TElementoGPS {
 public:
  TMesesLibroVol(const TTemps& inicio, TLibro_de_Vuelos* libro);

  // Day 1 of the month, 00:00:00, and the start of the next month.
  const TTempsLocal& Inicio() const { return Inicio_Mes; }
  TTempsLocal Siguiente() const;

  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Vuelos.Num_Elems() > 0; }
  void Icono(int& indice, DString& fichero) override {
    indice = 15;
    fichero.Vacia();
  }
  void Retorna_Lista_Campos(TCampos& campos) override { estadisticas_libro::Lista_Campos(campos); }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  TTempsLocal Inicio_Mes;
  // Not owned: the logbook's headers.
  VectorP<TCabeceraVol> Vuelos{30, 30, false};
  TLibro_de_Vuelos* Libro;
};

// A year of the logbook: its months in order.
class TAnysLibroVol : public TElementoGPS {
 public:
  TAnysLibroVol(int anyo, TLibro_de_Vuelos* libro);

  // The month starting at inicio, made when missing (kept in order).
  TMesesLibroVol& Mes_De(const TTemps& inicio);

  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Meses.Num_Elems() > 0; }
  void Icono(int& indice, DString& fichero) override {
    indice = 15;
    fichero.Vacia();
  }
  void Retorna_Lista_Campos(TCampos& campos) override { estadisticas_libro::Lista_Campos(campos); }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  int Anyo;
  // Owned, in order of month start.
  VectorP<TMesesLibroVol> Meses{12, 3, true};
  TLibro_de_Vuelos* Libro;
};

// The bars of a statistic over time, ready for a bar chart: bar k spans
// [Limites[k], Limites[k + 1]).
struct TBarrasEstadistica {
  int Campo = 0;
  std::vector<double> Valores;
  std::vector<double> Pesos;
  std::vector<TTemps> Limites;
  DString Titulo;
  DString Etiqueta_Eje;
  std::vector<DString> Etiquetas_Barras;
  std::vector<DString> Etiquetas_Valores;

  int Num_Barras() const { return int(Valores.size()); }
  // n bars of that field, values and weights 0.
  void Inicializa(int campo, int n);
};

// What the bars show: field, optional start and end dates (null: the data's)
// and the interval kind (0 year, 1 month, 2 week, 3 day).
struct TParametrosBarras {
  int Campo = estadisticas_libro::kCampo_Vuelos;
  TTemps Desde;
  TTemps Hasta;
  int Intervalo = 1;
};
