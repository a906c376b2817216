// The logbook's date tree, its statistics and the bars over time.
#include "Estadisticas_libro.h"

#include <algorithm>
#include <mutex>

#include "Cabecera_vol.h"
#include "Campos.h"
#include "Libro_de_vuelo.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

// Guards nombre_mes, which can be replaced while another thread asks for a month's name.
std::mutex cerrojo_nombre_mes;
estadisticas_libro::TNombreMes nombre_mes;

// Take-offs before this are clock errors of old instruments: the bars leave
// them out.
const TTemps& Fecha_Minima_Barras() {
  static const TTemps t = TTemps::TTemps_Fecha(1995, 1, 1, 1, 1, 1);
  return t;
}

// Keeps the year and month and sets the day to 1, so any date in May 2010 gives the same start of
// month.
TTemps Primero_De_Mes(const TTemps& t) {
  TTemps m = TTemps::TTemps_Fecha(t.Anyo, t.Mes, 1);
  return m;
}

TTempsLocal Local(const TTemps& t) {
  TTempsLocal l;
  static_cast<TTemps&>(l) = t;
  return l;
}

// Common path of the logbook, year and month nodes: work out the figure for the period, then
// format it. The weight is dropped because Estadistica_Periodo has already divided by it where an
// average is wanted.
void Valor_Formateado(TLibro_de_Vuelos& libro, int id, const TTemps& desde, const TTemps& hasta, TValCampo& valor,
                      bool mantiene_base, bool anade_unidad) {
  double v = 0, peso = 0;
  libro.Estadistica_Periodo(id, desde, hasta, v, peso);
  valor.Pon_Valor(v);
  Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
}

}  // namespace

// ---------------------------------------------------------------- fields

void estadisticas_libro::Lista_Campos(TCampos& campos) {
  // The order here is the order in which the fields are added, so 1009 comes ahead of 1008 on
  // purpose of the list, not by number.
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1008, 1010}) campos.Anyade_Campo(id);
}

void estadisticas_libro::Pon_Nombre_Mes(TNombreMes f) {
  std::lock_guard<std::mutex> g(cerrojo_nombre_mes);
  nombre_mes = std::move(f);
}

// The function is copied under the lock and called after releasing it, so it may itself call
// Pon_Nombre_Mes without blocking.
DString estadisticas_libro::Nombre_Mes(int mes, int anyo) {
  TNombreMes f;
  {
    std::lock_guard<std::mutex> g(cerrojo_nombre_mes);
    f = nombre_mes;
  }
  if (f) return f(mes, anyo);
  static const char* const kMeses[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  DString s;
  // Month 3 of 2011 gives "March - 2011"; a month outside 1 to 12 gives "?" in place of the name.
  s.Formatea("%s - %04d", mes >= 1 && mes <= 12 ? kMeses[mes - 1] : "?", anyo);
  return s;
}

// The start belongs to the period and the end does not. A take-off exactly at the start of June
// counts in June and not in May, so adjoining periods never share a flight.
bool estadisticas_libro::En_Periodo(const TTemps& t, const TTemps& desde, const TTemps& hasta) {
  return !t.Menor(desde) && t.Menor(hasta);
}

// ---------------------------------------------------------------- months

TMesesLibroVol::TMesesLibroVol(const TTemps& inicio, TLibro_de_Vuelos* libro)
    : TElementoGPS(TIPO_ELEM_NODO_LIBRO, nullptr), Inicio_Mes(Local(Primero_De_Mes(inicio))), Libro(libro) {}

TTempsLocal TMesesLibroVol::Siguiente() const {
  TTempsLocal s = Inicio_Mes;
  s.Siguiente_Periodo(1);
  return s;
}

void TMesesLibroVol::Nombre(DString& texto) { texto = estadisticas_libro::Nombre_Mes(Inicio_Mes.Mes, Inicio_Mes.Anyo); }

bool TMesesLibroVol::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  // The figure is worked out from the whole logbook by date, not from this node's own list of
  // flights.
  Valor_Formateado(*Libro, id, Inicio_Mes, Siguiente(), valor, mantiene_base, anade_unidad);
  return true;
}

void TMesesLibroVol::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  // Sorting a copy leaves the month's own list in the logbook's order.
  std::vector<TCabeceraVol*> v;
  for (TCabeceraVol* c : Vuelos)
    if (c) v.push_back(c);
  // Earliest first; flights of the same minute keep the logbook's order.
  std::stable_sort(v.begin(), v.end(),
                   [](const TCabeceraVol* a, const TCabeceraVol* b) { return a->Despegue.Menor(b->Despegue); });
  for (TCabeceraVol* c : v) lista.Inserta(c);
}

bool TMesesLibroVol::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  return true;
}

// ---------------------------------------------------------------- years

TAnysLibroVol::TAnysLibroVol(int anyo, TLibro_de_Vuelos* libro)
    : TElementoGPS(TIPO_ELEM_NODO_LIBRO, nullptr), Anyo(anyo), Libro(libro) {}

// Finds the month or creates it, keeping the list in date order. With January and March present,
// asking for February stops at March, index 1, and inserts there.
TMesesLibroVol& TAnysLibroVol::Mes_De(const TTemps& inicio) {
  const TTemps m = Primero_De_Mes(inicio);
  int i = 0;
  for (; i < Meses.Num_Elems(); ++i) {
    TMesesLibroVol& e = Meses.Elem(i);
    if (e.Inicio_Mes.Anyo == m.Anyo && e.Inicio_Mes.Mes == m.Mes) return e;
    if (m.Menor(e.Inicio_Mes)) break;
  }
  auto* nuevo = new TMesesLibroVol(m, Libro);
  Meses.Inserta(nuevo, i);
  return *nuevo;
}

void TAnysLibroVol::Nombre(DString& texto) { texto.Formatea("%d", Anyo); }

bool TAnysLibroVol::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  // The year runs up to, but not including, 1 January of the next one.
  Valor_Formateado(*Libro, id, TTemps::TTemps_Fecha(Anyo, 1, 1), TTemps::TTemps_Fecha(Anyo + 1, 1, 1), valor,
                   mantiene_base, anade_unidad);
  return true;
}

// No sorting is needed, since Mes_De inserts each month in its place.
void TAnysLibroVol::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TMesesLibroVol* m : Meses)
    if (m) lista.Inserta(m);
}

bool TAnysLibroVol::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  return true;
}

// ---------------------------------------------------------------- bars

void TBarrasEstadistica::Inicializa(int campo, int n) {
  Campo = campo;
  // A negative count is taken as zero, and values from an earlier use are wiped.
  Valores.assign(size_t(std::max(n, 0)), 0.0);
  Pesos.assign(size_t(std::max(n, 0)), 0.0);
}

// ---------------------------------------------------------------- the logbook

TTemps TLibro_de_Vuelos::Primera_Fecha() {
  // Starting from the present means that a logbook without valid take-offs gives today's date.
  TTemps primera = TTempsLocal::Ahora();
  for (const TCabeceraVol* v : Vuelos)
    // A header without a valid take-off would stretch the tree back to year 0.
    if (v && v->Despegue.Es_Valido() && v->Despegue.Menor(primera)) primera = v->Despegue;
  return primera;
}

// Finds the year or inserts it in ascending order, as Mes_De does with months.
TAnysLibroVol& TLibro_de_Vuelos::Anyo_De(int anyo) {
  int i = 0;
  for (; i < Anys.Num_Elems(); ++i) {
    if (Anys.Elem(i).Anyo == anyo) return Anys.Elem(i);
    if (anyo < Anys.Elem(i).Anyo) break;
  }
  auto* nuevo = new TAnysLibroVol(anyo, this);
  Anys.Inserta(nuevo, i);
  return *nuevo;
}

// Makes a node for every month from the first flight to `ahora`, or to the present when it is
// null, including months without flights. A first flight in November 2010 and an end in February
// 2011 give two months under each year. Then each month receives its flights.
void TLibro_de_Vuelos::Crea_Arbol_Fechas(const TTemps* ahora) {
  TTemps c = Primero_De_Mes(Primera_Fecha());
  const TTemps e = Primero_De_Mes(ahora ? *ahora : TTemps(TTempsLocal::Ahora()));
  while (c.Menor_O_Igual(e)) {
    Anyo_De(c.Anyo).Mes_De(c);
    c.Siguiente_Periodo(1);
  }
  for (TAnysLibroVol* a : Anys) {
    if (!a) continue;
    for (TMesesLibroVol* m : a->Meses) {
      if (!m) continue;
      // Nodes from an earlier call are reused, so the list has to be emptied or its flights would
      // appear twice.
      m->Vuelos.Vacia();
      const TTempsLocal fin = m->Siguiente();
      for (TCabeceraVol* v : Vuelos)
        if (v && estadisticas_libro::En_Periodo(v->Despegue, m->Inicio_Mes, fin)) m->Vuelos.Inserta(v);
    }
  }
}

void TLibro_de_Vuelos::Olvida_Arbol_Fechas() { Anys.Vacia(); }

// Adds one flight to a running figure and returns the new one: a count, a sum, a maximum or a
// minimum depending on the field. An index without a flight, or an unknown field, returns the
// figure unchanged. The caller sets `peso` to 1 beforehand, as only field 1009 writes it.
double TLibro_de_Vuelos::Acumula_Vuelo(double valor, int campo, int i, double& peso) {
  if (!Vuelos.Existe(i)) return valor;
  const TCabeceraVol& v = Vuelo(i);
  switch (campo) {
    case 1001: return valor + 1;
    case 1002: return std::max(valor, double(v.Altura_Maxima));
    case 1003: return std::max(valor, v.Vario_Max);
    case 1004: return std::min(valor, v.Vario_Min);
    case 1005:
    // Both fields add up seconds here; 1006 becomes an average only when the caller divides by the
    // number of flights.
    case 1006: return valor + v.Duracion.Segundos();
    case 1007: return std::max(valor, v.Velocidad_Maxima);
    case 1008: return valor + v.Distancia_Total;
    case 1009:
      // The weight is the flight time, so total distance is later divided by total time.
      peso = v.Duracion.Segundos();
      return valor + v.Distancia_Total;
    case 1010: return valor + v.Ascension_Acumulada;
    default: return valor;
  }
}

// The counterpart of Acumula_Vuelo for an open track. The two must treat each field alike, because
// the bars use either one with the same division afterwards.
double TLibro_de_Vuelos::Acumula_Track(double valor, int campo, TVolGPS& track, double& peso) {
  auto campo_track = [&](int id) {
    TValCampo v;
    // A field the track cannot supply counts as 0.
    return track.Retorna_Val_Campo_Global(id, v, true, false) ? v.Valor() : 0.0;
  };
  switch (campo) {
    case 1001: return valor + 1;
    case 1002: return std::max(valor, campo_track(119));
    case 1003: return std::max(valor, campo_track(104));
    case 1004: return std::min(valor, campo_track(105));
    case 1005:
    case 1006: return valor + campo_track(108);
    case 1007: return std::max(valor, campo_track(126));
    case 1008: return valor + campo_track(112);
    case 1009:
      peso = campo_track(108);
      return valor + campo_track(112);
    case 1010: return valor + campo_track(124);
    default: return valor;
  }
}

// Two flights of 3600 and 1800 seconds give 5400 for field 1005 and 5400 / 2 = 2700 for 1006. With
// distances of 30000 and 6000, field 1009 gives 36000 / 5400 = 6.67, which is not the mean of the
// two speeds, 5.83.
void TLibro_de_Vuelos::Estadistica_Periodo(int campo, const TTemps& desde, const TTemps& hasta, double& valor,
                                           double& peso) {
  valor = 0;
  peso = 0;
  for (int i = 0; i < Num_Vuelos(); ++i) {
    if (!Vuelos.Existe(i) || !estadisticas_libro::En_Periodo(Vuelo(i).Despegue, desde, hasta)) continue;
    // Set again for each flight, or the weight of the previous one would carry over.
    double w = 1;
    valor = Acumula_Vuelo(valor, campo, i, w);
    peso += w;
  }
  // The threshold avoids dividing by zero when the period has no flights or no flying time; the
  // value then stays undivided.
  if ((campo == 1006 || campo == 1009) && peso > 0.00001) valor /= peso;
}

bool TLibro_de_Vuelos::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  // While this flag is set no figure is given and `valor` is not touched.
  if (Convirtiendo) return false;
  // A span wide enough to stand for the whole logbook; take-offs before 1992 fall outside it.
  Valor_Formateado(*this, id, TTemps::TTemps_Fecha(1992, 1, 1), TTemps::TTemps_Fecha(2992, 1, 1), valor,
                   mantiene_base, anade_unidad);
  return true;
}

void TLibro_de_Vuelos::Retorna_Lista_Campos(TCampos& campos) { estadisticas_libro::Lista_Campos(campos); }

// Collects the dated items, lays whole periods over their range, adds each item to its bar and
// finally divides the averages and writes the labels. When tracks are given, the logbook's own
// flights are not used.
void TLibro_de_Vuelos::Estadistica_Barras(TBarrasEstadistica& barras, const TParametrosBarras& p,
                                          const std::vector<TVolGPS*>* tracks) {
  const TTemps& minima = Fecha_Minima_Barras();
  // Each dated item: its time and, for tracks, the track; for flights, its index.
  struct Item {
    TTemps t;
    TVolGPS* track;
    int vuelo;
  };
  std::vector<Item> items;
  if (tracks) {
    for (TVolGPS* t : *tracks) {
      if (!t) continue;
      const TTemps h = t->Hora_Inicio_Local();
      if (h.Mayor(minima)) items.push_back({h, t, -1});
    }
  } else {
    for (int i = 0; i < Num_Vuelos(); ++i)
      if (Vuelos.Existe(i) && Vuelo(i).Despegue.Mayor(minima)) items.push_back({Vuelo(i).Despegue, nullptr, i});
  }
  // With nothing to show, `barras` keeps whatever it held before.
  if (items.empty()) return;
  TRangoTemps rango;
  for (const Item& it : items) rango.Amplia(it.t);
  TTemps primera = rango.Inicio, ultima = rango.Fin;
  if (p.Desde.Es_Valido() && p.Desde.Mayor(primera)) primera = p.Desde;
  if (p.Hasta.Es_Valido() && p.Hasta.Mayor(ultima)) ultima = p.Hasta;
  const int k = std::clamp(p.Intervalo, 0, 3);
  // Widens the range to whole periods. For months, items from 15 March to 20 May give a start of 1
  // March and an end of 1 June, so the last item's month is complete.
  primera.Inicio_Periodo(k);
  ultima.Siguiente_Periodo(k);
  ultima.Inicio_Periodo(k);

  std::vector<TTemps> limites;
  for (TTemps c = primera; c.Menor(ultima); c.Siguiente_Periodo(k)) limites.push_back(c);
  const int n = int(limites.size());
  // There is one more boundary than bars, the last one closing the final bar. For March to May
  // that is three bars and four boundaries.
  limites.push_back(ultima);

  barras.Inicializa(p.Campo, n);
  barras.Limites = limites;
  barras.Titulo.Vacia();
  DString eje;
  Nombre_Campo(p.Campo, eje);
  const char* unidad = Nombre_Unidad_Campo(p.Campo);
  if (unidad && *unidad) {
    eje.Anade_Texto(" [");
    eje.Anade_Texto(unidad);
    eje.Anade_Texto("]");
  }
  barras.Etiqueta_Eje = eje;
  barras.Etiquetas_Barras.clear();
  barras.Etiquetas_Valores.clear();
  for (int b = 0; b < n; ++b) {
    DString s;
    // Each bar is labelled by the month and year in which it begins.
    limites[size_t(b)].Texto_Mes_Anyo(s, '-');
    barras.Etiquetas_Barras.push_back(s);
  }
  for (const Item& it : items) {
    // Half-open bars: a time on a boundary belongs to the later bar only.
    const auto pos = std::upper_bound(limites.begin(), limites.end(), it.t,
                                      [](const TTemps& t, const TTemps& l) { return t.Menor(l); });
    // upper_bound finds the first boundary after the time, so the bar is the one before it. With
    // boundaries on the first of March, April, May and June, a time right at the start of April
    // finds May, index 2, and goes to bar 1.
    const int b = int(pos - limites.begin()) - 1;
    // An item can fall before the first bar when p.Desde has moved the start forward.
    if (b < 0 || b >= n) continue;
    double w = 1;
    double& v = barras.Valores[size_t(b)];
    v = it.track ? Acumula_Track(v, p.Campo, *it.track, w) : Acumula_Vuelo(v, p.Campo, it.vuelo, w);
    // Adds 1 for each item, or its flying time for field 1009, which gives the divisor used below.
    barras.Pesos[size_t(b)] += w;
  }
  if (p.Campo == 1006 || p.Campo == 1009)
    for (int b = 0; b < n; ++b)
      if (barras.Pesos[size_t(b)] > 0.001) barras.Valores[size_t(b)] /= barras.Pesos[size_t(b)];
  // With 50 bars or more no value labels are made and the list stays empty, so its size need not
  // equal the number of bars.
  if (n < 50) {
    for (int b = 0; b < n; ++b) {
      TValCampo v;
      v.Pon_Valor(barras.Valores[size_t(b)]);
      Formatea_Valor_Campo(p.Campo, v, false, false);
      barras.Etiquetas_Valores.push_back(v.Texto);
    }
  }
}
