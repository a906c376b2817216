/*
 * Holds the numeric rules for graph axes as functions without shared state. The lookups walk
 * ordered thresholds and take the first match, so the order of rows and tests matters.
 * Paso_Tiempo_Etiquetas feeds Incremento_Tiempo, and Color_Eje_Apilado colours the bands of
 * Bandas_Apiladas.
 */
#include "Ejes_graficas.h"

#include <algorithm>
#include <cmath>
#include <string>

TFormatoTiempo Formato_Eje_Tiempo(double r) {
  if (r < 0.012) return {"hh:mm:ss", " [hh:mm:ss]", 90, true};
  if (r < 0.8) return {nullptr, " [hh:mm]", 0, false};
  // A span of exactly 0.8 days is still a span of hours: days, not months.
  if (r < 30) return {"hh:mm/dd", " [hh:mm/dd]", 0, false};
  return {"mm/YYYY", " [mm/YYYY]", 0, false};
}

TEscalaEjeX Escala_Eje_X(double r) {
  if (r < 0) return {false, 0, nullptr};
  struct Fila {
    double desde, incremento;
    const char* formato;
  };
  static constexpr Fila kTabla[] = {
      {1000, 10, "#,###"},    {100, 8, "#,###"},     {80, 6, "#,###"},      {50, 4, "#,###"},
      {20, 2, "#,###"},       {10, 1, "#,##0.#"},    {5, 0.5, "#,##0.#"},   {1.5, 0.2, "#,##0.#"},
      {0.5, 0.05, "#,##0.#0"}, {0, 0.05, "#,##0.##0"},
  };
  for (const Fila& f : kTabla)
    if (r >= f.desde) return {true, f.incremento, f.formato};
  // Only NaN gets here, since the row starting at 0 takes the rest.
  return {false, 0, nullptr};
}

// The comparison is strict: 4.9 gives 5, but 5 gives 60.
int Paso_Tiempo_Etiquetas(double s) {
  static constexpr int kPasos[] = {1, 5, 60, 300, 600, 1800, 3600, 86400, 2592000};
  for (int p : kPasos)
    if (s < p) return p;
  return 31536000;
}

// The cut-offs lie between the steps above: 60 gives 7, 3600 gives 12, 86400 gives 16.
int Incremento_Tiempo(int paso) {
  if (paso > 5184000) return 26;
  if (paso > 172800) return 21;
  if (paso > 7200) return 16;
  if (paso > 600) return 12;
  if (paso > 120) return 8;
  if (paso > 30) return 7;
  if (paso > 2) return 3;
  if (paso > 1) return 2;
  return 1;
}

TColorIG Color_Eje_Apilado(int i) {
  // Windows colour values: clRed, clBlue, clBlack, clGreen, clYellow, clWhite.
  static constexpr uint32_t kColores[kNum_Colores_Ejes] = {0x0000FF, 0xFF0000, 0x000000, 0x008000, 0x00FFFF, 0xFFFFFF};
  // The second modulo brings negative indexes into range: -1 becomes 5, white.
  return TColorIG(kColores[((i % kNum_Colores_Ejes) + kNum_Colores_Ejes) % kNum_Colores_Ejes]);
}

std::vector<TBandaEje> Bandas_Apiladas(int n) {
  std::vector<TBandaEje> b;
  if (n <= 0) return b;
  // Whole division leaves a remainder unused: three tracks get 33 percent each and end at 99.
  const int banda = 100 / n;
  for (int j = 0, pos = 0; j < n; ++j, pos += banda) b.push_back({pos, pos + banda, Color_Eje_Apilado(j)});
  return b;
}

int Paso_Puntos_Grafica(int n, double maximo, double minimo, bool por_distancia) {
  if (n <= 10000) return 1;
  const double r = maximo - minimo;
  const long long k = (long long)std::trunc(n - r);
  // L counts the characters of k, including a minus sign.
  const int L = int(std::to_string(k).size());
  const int M = int(std::to_string((long long)std::trunc(maximo)).size());
  int paso;
  if (k == -1) {
    paso = 100 - 10 * M;
  } else {
    paso = 1;
    if (por_distancia) {
      const double d = (L - M) * r;
      if (d != 0 && L != 0) paso = int(std::trunc(n / d / L));
    } else {
      const double F = std::fabs(100 * (maximo - std::trunc(maximo)) - 100 * (minimo - std::trunc(minimo)));
      if (F != 0 && L != 0) paso = int(std::trunc(n / F / (2 * L)));
    }
  }
  // For example, 20000 points over 0 to 50 by distance: L is 5, M is 2, d is 150, the quotient 26,
  // and the step 54.
  if (paso > 1) paso = 80 - paso;
  return std::clamp(paso, 1, 80);
}
