/*
 * Month-grid arithmetic and placement for a flight calendar, as free functions without shared
 * state. Distribuye_Mes builds on the others: Inicio_Mes gives day 1, its weekday sets the first
 * column, and Filas_Mes gives the row count. The neighbouring months also start from Inicio_Mes.
 */
#include "Calendario_libro.h"

namespace calendario_libro {

// The first row holds 8 - dia1 days. For dia1 = 7 and 31 days, (31 - 1 - 1) / 7 + 2 gives 6 rows;
// for dia1 = 1 and 28 days, 4.
int Filas_Mes(int dia1, int dias) { return (dias - (8 - dia1) - 1) / 7 + 2; }

TTempsLocal Inicio_Mes(const TTemps& t) {
  TTempsLocal m;
  m.Anyo = t.Anyo;
  m.Mes = t.Mes;
  m.Dia = 1;
  return m;
}

TTempsLocal Mes_Anterior(const TTemps& mes) {
  TTempsLocal m = Inicio_Mes(mes);
  if (--m.Mes < 1) {
    m.Mes = 12;
    --m.Anyo;
  }
  return m;
}

TTempsLocal Mes_Siguiente(const TTemps& mes) {
  TTempsLocal m = Inicio_Mes(mes);
  if (++m.Mes > 12) {
    m.Mes = 1;
    ++m.Anyo;
  }
  return m;
}

TMesCalendario Distribuye_Mes(const TTemps& mes) {
  TMesCalendario r;
  const TTempsLocal inicio = Inicio_Mes(mes);
  const int dias = TTemps::Dias_Mes(inicio.Mes, inicio.Anyo);
  if (dias <= 0) return r;
  const int dia1 = inicio.Dia_Semana();
  r.Dias = dias;
  r.Filas = Filas_Mes(dia1, dias);
  int columna = dia1 - 1, fila = 0;
  for (int j = 1; j <= dias; ++j) {
    r.Columna.push_back(columna);
    r.Fila.push_back(fila);
    if (++columna > 6) {
      columna = 0;
      ++fila;
    }
  }
  return r;
}

bool Lugar_Calendario(int ancho, int alto, int ancho_nav, int alto_nav, TLugarCalendario& lugar) {
  int izquierda, arriba;
  if (2 * alto < ancho) {
    izquierda = ancho_nav + 5;
    arriba = 5;
  } else {
    izquierda = 3;
    arriba = alto_nav + 5;
  }
  int h = alto - arriba;
  // Returning here also keeps h from being zero in the divisions below.
  if (h < 5) return false;
  int w = ancho - izquierda;
  if (double(w) / h > 7.0 / 3.0) w = int(h * 7.0 / 3.0);
  if (double(w) / h < 0.5) h = int(w / 0.5);
  lugar = {izquierda, arriba, w, h};
  return true;
}

int Posicion_En_Dia(const std::vector<TTemps>& despegues, const TTemps& despegue) {
  int n = 0;
  for (const TTemps& t : despegues)
    if (!despegue.Menor(t)) ++n;
  return n;
}

}  // namespace calendario_libro
