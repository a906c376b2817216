// Changing a track's points: insert, append and delete points, cut a segment,
// copy a track or part of it, join another track, shift, re-date and
// re-datum the points, build a summary track and clear the track. Each
// operation leaves the track marked, its signature dropped or renewed and,
// where said, recalculated.
//
// Points are changed under the track's writer lock, which drawing, the
// proximity table and the live position wait for; the lock is let go before
// a recalculation, which takes it itself (it does not nest).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Config_gps.h"
#include "Punt_grados.h"
#include "Vol_gps.h"

namespace {

// Signed seconds from a to b: positive when b is the later, so callers pass the earlier point
// first.
double Segundos_Entre_Edicion(const TTemps& a, const TTemps& b) { return b.Diferencia(a).Segundos(); }

// The tries of a colour for a new section: the palette may hold only colours
// already in use (or too few to tell them apart).
constexpr int kIntentos_Color = 64;

}  // namespace

void TVolGPS::Recalcula_Ahora() {
  Recalculo_Pendiente = true;
  Recalculate(true);
}

// ---- style of point 0 ----

void TVolGPS::Pasa_Estilo_a_Punto0() {
  // Turns the track-wide style into section data on point 0, so that it stays with these points
  // when others are joined on. Data already there is kept as it is. Recoge_Estilo_de_Punto0 does
  // the reverse.
  TThreadBlockElem bloqueo(this, true);
  if (!Existe_Punto(0) || Punto(0).Datos_Tramo) return;
  auto* d = new TDatosTramoTrack;
  d->Color = Color.valor;
  d->Ancho = int16_t(Grosor);
  d->Ancho_Metros = float(Grosor_Metros);
  d->Estilo = int16_t(Estilo_Linea);
  Punto(0).Datos_Tramo = d;
}

void TVolGPS::Recoge_Estilo_de_Punto0() {
  TThreadBlockElem bloqueo(this, true);
  if (!Existe_Punto(0) || !Punto(0).Datos_Tramo) return;
  // The style goes back to the track only when point 0 holds the sole section data; with a second
  // section, the first one's style must not become everybody's.
  if (Num_Tramos() > 1) return;
  for (int i = 1; i < Num_Puntos(); ++i)
    if (Existe_Punto(i) && Punto(i).Datos_Tramo) return;
  const TDatosTramoTrack& d = *Punto(0).Datos_Tramo;
  // Values that mean "not set" leave the track's own style alone: a colour with 0xFF in its top
  // byte, a width of zero or less, a negative line style. Style 0 is a real one, hence the >=
  // there.
  if (d.Color < 0xFF000000u) Color = TColorIG(d.Color);
  if (d.Ancho > 0) Grosor = d.Ancho;
  if (d.Ancho_Metros > 0) Grosor_Metros = d.Ancho_Metros;
  if (d.Estilo >= 0) Estilo_Linea = d.Estilo;
  delete Punto(0).Datos_Tramo;
  Punto(0).Datos_Tramo = nullptr;
}

// Reverses the path but keeps time running forward: positions swap end for end, while the time
// steps, gap flags and section data are moved to fit. It only raises the pending flag; the
// recalculation is left to the caller.
void TVolGPS::Invierte() {
  TThreadBlockElem bloqueo(this, true);
  const int n = Num_Puntos();
  if (n < 2) return;
  Puntos.Pasa_a_Punteros();
  // The first stretch becomes the last: it carries the track's colour there.
  if (!Punto(0).Datos_Tramo) {
    Punto(0).Datos_Tramo = new TDatosTramoTrack;
    Punto(0).Datos_Tramo->Color = Color.valor;
  }
  // Sections keep their data at their new start, their former end.
  std::vector<std::pair<int, TDatosTramoTrack*>> tramos;
  for (int i = 0; i < n; ++i) {
    TPuntVol& p = Punto(i);
    if (!p.Datos_Tramo) continue;
    // A section from i to fin starts at n - 1 - fin once reversed: with 10 points, section 2..5
    // becomes 4..7. The pointer is taken off its point here so the swap below does not carry it to
    // the wrong end.
    const int fin = std::min(Fin_Tramo(i), n - 1);
    tramos.emplace_back(n - 1 - fin, p.Datos_Tramo);
    p.Datos_Tramo = nullptr;
  }
  // Times and gap flags are saved before the swap, since both describe the step between two points
  // and not the point alone.
  std::vector<TTempsUTC> horas(n);
  std::vector<uint8_t> continua(n);
  for (int i = 0; i < n; ++i) {
    horas[i] = Punto(i).Hora;
    continua[i] = Punto(i).Continua;
  }
  for (int i = 0, j = n - 1; i < j; ++i, --j) Puntos.Intercambia_Elems(i, j);
  // The first point keeps the start time; the steps follow in reverse.
  TTempsUTC t = horas[0];
  for (int k = 0; k < n; ++k) {
    // Each step takes the length of the old step it retraces: times 0, 10, 40 become 0, 30, 40,
    // with the same start and the same total.
    if (k > 0) t.Suma(horas[n - k].Diferencia(horas[n - k - 1]));
    Punto(k).Hora = t;
    // The flag sits on the later point of a step. New points k - 1 and k are old n - k and n - k -
    // 1, so the flag comes from old n - k; the first point has no step before it and gets 1.
    Punto(k).Continua = k == 0 ? 1 : continua[n - k];
  }
  for (auto& [inicio, datos] : tramos) {
    // Normally there is nothing to delete, as all the pointers were taken off above; it matters
    // only if two sections land on the same start, where the later one wins.
    delete Punto(inicio).Datos_Tramo;
    Punto(inicio).Datos_Tramo = datos;
  }
  Marca_Modificado();
  Recalculo_Pendiente = true;
}

// ---- points ----

int TVolGPS::Inserta_Punto(TPuntVol* p, int k, bool marcar) {
  int r;
  {
    TThreadBlockElem bloqueo(this, true);
    r = Puntos.Inserta(p, k);
    p->Asigna_Padre(this);
    // The projected position is filled in only when the track already has a projection; a failed
    // conversion leaves the point's position as it was.
    if (!Proyeccion.Esta_Vacia()) {
      vector3D xyz{0, 0, 0};
      if (Proyeccion.Grados_a_Proyeccion(p->Coord, xyz, -1)) Posiciones_Punto(r).Pos_Proyectada = xyz;
    }
  }
  Se_Mueve = true;
  if (marcar) {
    // A new point only widens the bounds: a live track of a day's points
    // must not be walked whole for every fix it keeps.
    if (Limites.Valido && Num_Puntos() > 1)
      Limites.Anyade_Punto(p->Coord, 0);
    else
      Calcula_Limites();
    Marca_Modificado();
  }
  return r;
}

// Appends without touching bounds or distances itself. A caller adding many points can pass
// recalcular as false and recalculate once at the end.
bool TVolGPS::Anyade_Punto(TPuntVol* p, bool, bool recalcular) {
  int r;
  {
    TThreadBlockElem bloqueo(this, true);
    r = Puntos.Inserta(p, -1);
  }
  p->Asigna_Padre(this);
  if (!Proyeccion.Esta_Vacia()) {
    vector3D xyz{0, 0, 0};
    if (Proyeccion.Grados_a_Proyeccion(p->Coord, xyz, -1)) Posiciones_Punto(r).Pos_Proyectada = xyz;
  }
  Marca_Modificado();
  Descarta_IGC_Original();
  if (recalcular) Recalcula_Ahora();
  return true;
}

int TVolGPS::Inserta_Punto_Coord(int k, const TPuntoCoord& c, bool marcar) {
  const int n = Num_Puntos();
  auto* p = new TPuntVol(this);
  if (n == 0) {
    p->Coord = c;
    p->Hora.Pon_Ahora();
    return Inserta_Punto(p, k, marcar);
  }
  TTempsUTC t;
  // Between two points the time is shared out by distance: with neighbours at 100 s and 160 s, 200
  // and 400 away, the new point gets 100 + 60 * 200 / 600 = 120 s.
  if (k > 0 && k < n - 1) {
    const TPuntVol& a = Punto(k - 1);
    const TPuntVol& b = Punto(k);
    const double d1 = c.Distancia(a.Coord, 1), d2 = c.Distancia(b.Coord, 1);
    t = a.Hora;
    // When both neighbours lie on the new spot the division would be by zero, so the earlier one's
    // time stands.
    if (d1 + d2 >= 0.001) t.Suma(TDifTemps(Segundos_Entre_Edicion(a.Hora, b.Hora) * d1 / (d1 + d2)));
  } else {
    t = k == 0 ? Punto(0).Hora : Ultimo_Punto().Hora;
  }
  TEstadoTrack e;
  e.Peticion = ESTADO_ALT_GPS | ESTADO_ALT_BARO;
  // Asked before the point goes in, so the heights come from the track as it was. They are used
  // only when c brings a negative altitude.
  Interpola_Tiempo(t, e);
  p->Coord = c;
  p->Hora = t;
  if (c.Altitud >= 0) {
    p->Alt_GPS = p->Alt_Baro = c.Altitud;
  } else {
    p->Alt_GPS = float(e.Alt_GPS);
    p->Alt_Baro = float(e.Alt_Baro);
  }
  p->Coord.Altitud = p->Altitud();
  return Inserta_Punto(p, k, marcar);
}

// Adds a live fix in its place by time, even if it arrives late, and updates distances and stopped
// time without a full recalculation. Returns the index, or -1 for a repeated fix; p is then
// neither kept nor freed, and stays with the caller.
int TVolGPS::Anyade_Punto_Tiempo_Real(TPuntVol* p, double hueco) {
  int k = -1;
  if (Num_Puntos() > 0 && !p->Hora.Es_Nulo() && p->Hora.Menor_O_Igual(Ultimo_Punto().Hora)) {
    k = Indice_Punto_Tiempo(p->Hora, true);
    if (k >= 0) {
      const TPuntVol& q = Punto(k);
      if (Segundos_Entre_Edicion(p->Hora, q.Hora) < 0.001 && q.Coord.Distancia(p->Coord, 1) < 2) return -1;
    }
  }
  const bool al_final = k < 0;
  // Inserta_Punto takes and releases the lock itself, so the lock for the rest is taken only after
  // it returns.
  const int r = Inserta_Punto(p, k, true);
  TThreadBlockElem bloqueo(this, true);
  if (k < 0) k = Num_Puntos() - 1;
  // Cumulative distances from the last one that is known.
  int j = k;
  while (j > 0 && (!Existe_Punto(j) || Punto(j).Distancia < 0.5)) --j;
  // Everything from the last known distance to the end is rebuilt, because a late fix in the
  // middle lengthens the path for all the points after it.
  for (int i = j; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    if (i == 0 || !Existe_Punto(i - 1)) {
      Punto(i).Distancia = 0;
      continue;
    }
    double d = 0;
    try {
      d = Punto(i).Coord.Distancia(Punto(i - 1).Coord, 1);
    } catch (...) {
      d = 0;
    }
    // Written as a negation so that NaN is caught as well as negatives; one bad step would
    // otherwise spoil every total after it.
    if (!(d >= 0)) d = 0;
    Punto(i).Distancia = float(Punto(i - 1).Distancia + d);
  }
  Distancia_2D = Ultimo_Punto().Distancia;
  if (hueco > 0) {
    // A new point splits one step into two, so both are judged again. With hueco at 30, a 50 s
    // step is a gap, but a late fix in its middle leaves two of 25 s and the line is joined. A
    // hueco of zero or less leaves the flags alone.
    if (k > 0) Punto(k).Continua = Segundos_Entre_Edicion(Punto(k - 1).Hora, Punto(k).Hora) < hueco;
    if (k < Num_Puntos() - 1) Punto(k + 1).Continua = Segundos_Entre_Edicion(Punto(k).Hora, Punto(k + 1).Hora) < hueco;
  }
  // Only a fix added at the end counts towards stopped time; the time around a late one was
  // already judged as part of the longer step.
  if (al_final && k > 0) {
    const double dt = Segundos_Entre_Edicion(Punto(k - 1).Hora, Punto(k).Hora);
    const double parado = config ? config->Stopped_Points_Speed.Valor() : 1.0;
    // Moving 3 in 10 s gives 0.3, under the default limit of 1.0, so 10 s are added. Steps of 0.1
    // s or less are left out, as their speed would mean little.
    if (dt > 0.1 && (double(Punto(k).Distancia) - Punto(k - 1).Distancia) / dt < parado) Tiempo_Parado.Seg += dt;
    if (p->Hora.Mayor(TTempsUTC::TTempsUTC_Fecha(1990, 1, 1))) Sin_Horas = false;
  }
  return r;
}

// Fills what the last point lacks from a p with the same time, never replacing a value it has.
// True means p was absorbed and need not be added.
bool TVolGPS::Fusiona_Ultimo_Punto(const TPuntVol& p) {
  TThreadBlockElem bloqueo(this, true);
  if (Num_Puntos() == 0 || p.Hora.Es_Nulo()) return false;
  TPuntVol& u = Ultimo_Punto();
  if (!p.Hora.Igual(u.Hora)) {
    // Even when the times differ, a last point with no height borrows p's; the result is still
    // false, so p remains to be added.
    if (u.Altitud() < 1 && p.Altitud() >= 0) u.Pon_Altitudes(p.Altitud());
    return false;
  }
  if (u.Velocidad <= 0 && p.Velocidad > 0) u.Velocidad = p.Velocidad;
  if (u.Rumbo <= 0 && p.Rumbo > 0) u.Rumbo = p.Rumbo;
  if (u.Alt_GPS < 1 && p.Alt_GPS >= 1) u.Alt_GPS = p.Alt_GPS;
  if (u.Alt_Baro < 1 && p.Alt_Baro >= 1) u.Alt_Baro = p.Alt_Baro;
  if (u.Satelites < 1 && p.Satelites > 0) u.Satelites = p.Satelites;
  return true;
}

// Like Fusiona_Ultimo_Punto, but with other marks for a missing value: heights count as missing
// below -999 and headings below 0, so sea level and due north are kept as real data. It takes no
// lock itself.
bool TVolGPS::Funde_Punto_Mismo_Tiempo(const TPuntVol& p) {
  if (Num_Puntos() == 0 || p.Hora.Es_Nulo()) return false;
  TPuntVol& u = Ultimo_Punto();
  if (!p.Hora.Igual(u.Hora)) return false;
  if (u.Velocidad <= 0 && p.Velocidad > 0) u.Velocidad = p.Velocidad;
  if (u.Rumbo < 0 && p.Rumbo >= 0) u.Rumbo = p.Rumbo;
  if (u.Alt_GPS < -999 && p.Alt_GPS >= -999) {
    u.Alt_GPS = p.Alt_GPS;
    if (u.Coord.Altitud < -999) u.Coord.Altitud = p.Coord.Altitud;
  }
  if (u.Alt_Baro < -999 && p.Alt_Baro >= -999) u.Alt_Baro = p.Alt_Baro;
  if (u.Satelites < 1 && p.Satelites > 0) u.Satelites = p.Satelites;
  return true;
}

// To delete several points one by one, pass recalcular as false and finish with Fin_Borrado.
void TVolGPS::Borra_Punto(int k, bool recalcular) {
  {
    TThreadBlockElem bloqueo(this, true);
    Puntos.Borra_Elem(k);
  }
  Marca_Modificado();
  Anula_IGC_Original_Edicion();
  if (recalcular) Recalcula_Ahora();
}

void TVolGPS::Fin_Borrado() {
  Marca_Modificado();
  Anula_IGC_Original_Edicion();
  Recalcula_Ahora();
}

void TVolGPS::Borra_Primeros(int n) {
  {
    TThreadBlockElem bloqueo(this, true);
    // Always index 0, since the rest move down after each deletion; an n larger than the track
    // simply empties it.
    for (int i = 0; i < n && Num_Puntos() > 0; ++i) Puntos.Borra_Elem(0);
  }
  Fin_Borrado();
}

void TVolGPS::Borra_Desde(int k) {
  if (k < 0) k = 0;
  {
    TThreadBlockElem bloqueo(this, true);
    // From the end backwards, so the indices still to be deleted do not move.
    for (int i = Num_Puntos() - 1; i >= k; --i) Puntos.Borra_Elem(i);
  }
  Fin_Borrado();
}

// Deletes the points inside the interval, by distance or by time, with both limits included.
void TVolGPS::Borra_Intervalo(const TIntervaloTrack& iv) {
  {
    TThreadBlockElem bloqueo(this, true);
    for (int i = Num_Puntos() - 1; i >= 0; --i) {
      if (!Existe_Punto(i)) continue;
      bool dentro;
      if (iv.Por_Distancia) {
        const double d = Distancia_Punto(i);
        dentro = iv.Distancia_Desde <= d && d <= iv.Distancia_Hasta;
      } else {
        const TTempsUTC& t = Punto(i).Hora;
        dentro = !t.Menor(iv.Desde) && !t.Mayor(iv.Hasta);
      }
      if (dentro) Puntos.Borra_Elem(i);
    }
  }
  Fin_Borrado();
}

// Cuts by doubling point n: the original ends one segment and its copy at n + 1 starts the next at
// the same place. With n = 5, the copy is 6 and the old 6 becomes 7. Nothing is done at the first
// two points or where a segment already starts.
int TVolGPS::Inserta_Corte_Segmento(int n) {
  if (n <= 1 || !Existe_Punto(n) || !Punto(n).Continua) return 0;
  auto* copia = new TPuntVol(this, Punto(n));
  copia->Continua = 0;
  if (!copia->Datos_Tramo) copia->Datos_Tramo = new TDatosTramoTrack;
  Inserta_Punto(copia, n + 1, false);
  {
    TThreadBlockElem bloqueo(this, true);
    // A colour that neither neighbouring section has.
    std::vector<uint32_t> usados;
    const int antes = Punto_Con_Datos_Anterior(n);
    if (Existe_Punto(antes) && Punto(antes).Datos_Tramo) usados.push_back(Punto(antes).Datos_Tramo->Color);
    const int despues = Fin_Tramo(n + 1) + 1;
    if (Existe_Punto(despues) && Punto(despues).Datos_Tramo) usados.push_back(Punto(despues).Datos_Tramo->Color);
    TColorIG c = TColorIG::Siguiente_Color_No_Blanco();
    // After the last try the colour is accepted even if a neighbour has it, so a short palette
    // cannot hang the loop.
    for (int i = 1; i < kIntentos_Color && std::find(usados.begin(), usados.end(), c.valor) != usados.end(); ++i)
      c = TColorIG::Siguiente_Color_No_Blanco();
    copia->Datos_Tramo->Color = c.valor;
  }
  Recalculo_Pendiente = true;
  // Called with the lock released, as it takes it itself. The first section gets its own style now
  // that the track has more than one.
  Pasa_Estilo_a_Punto0();
  Recalculate(true);
  Marca_Modificado();
  return 0;
}

// ---- copies and joins ----

void TVolGPS::Copia(TVolGPS& src, int a, int b) {
  {
    TThreadBlockElem bloqueo(this, true);
    // src must be another track: the points here are emptied before src's are read.
    Puntos.Vacia();
    Fichero = src.Fichero;
    Nombre_Piloto = src.Nombre_Piloto;
    Texto_J = src.Texto_J;
    Fichero_Icono = src.Fichero_Icono;
    Fichero_Icono_3D = src.Fichero_Icono_3D;
    Texto_Extra = src.Texto_Extra;
    Color = src.Color;
    Desfase_Horario = src.Desfase_Horario;
    Tiene_Desfase_Horario = src.Tiene_Desfase_Horario;
    Despegue = src.Despegue;
    Aterrizaje = src.Aterrizaje;
    Email = src.Email;
    Id_Usuario = src.Id_Usuario;
    Id_Registrador = src.Id_Registrador;
    Codigo_Aparato = src.Codigo_Aparato;
    Id_Registrador_2 = src.Id_Registrador_2;
    Sensor_Presion = src.Sensor_Presion;
    Comentarios = src.Comentarios;
    Firmado = src.Firmado;
    Firma_Propia = src.Firma_Propia;
    IGC_Original = src.IGC_Original;
    Tipo_Ala = src.Tipo_Ala;
    Id_Ala = src.Id_Ala;
    Id_Competicion = src.Id_Competicion;
    Clase_Competicion = src.Clase_Competicion;
    Sin_Horas = src.Sin_Horas;
    Duracion_Nula = src.Duracion_Nula;
    Marca_Hora = src.Marca_Hora;
    Nombre_Curso = src.Nombre_Curso;
    Hora_Guardada = src.Hora_Guardada;
    Duracion_Guardada = src.Duracion_Guardada;
    Hay_Alt_Baro = src.Hay_Alt_Baro;
    Hay_Alt_GPS = src.Hay_Alt_GPS;
    Se_Mueve = src.Se_Mueve;
    Hay_Alt_Suelo = src.Hay_Alt_Suelo;
    Numero_Vuelo_Aparato = src.Numero_Vuelo_Aparato;
    Ascenso_Max_Guardado = src.Ascenso_Max_Guardado;
    Descenso_Max_Guardado = src.Descenso_Max_Guardado;
    Alt_Max_Guardada = src.Alt_Max_Guardada;
    Alt_Min_Guardada = src.Alt_Min_Guardada;
    Valor_Guardado_V4 = src.Valor_Guardado_V4;
    Distancia_Guardada = src.Distancia_Guardada;
    Energia_Guardada = src.Energia_Guardada;
    Distancias_Fijas = src.Distancias_Fijas;
    Campos_Punto.Copia(src.Campos_Punto);
    Polar = src.Polar;
    const int c = src.Num_Puntos() - 1;
    // The range is clamped, so a huge b means "to the end". With an empty src, c is -1, which
    // gives a = 0 and b = -1, and the loop copies nothing.
    a = std::max(std::min(a, c), 0);
    b = std::min(std::max(b, 0), c);
    for (int i = a; i <= b; ++i)
      if (src.Existe_Punto(i)) Puntos.Inserta(new TPuntVol(this, src.Punto(i)), -1);
  }
  // Comes after the signature fields were copied from src, so it acts on the copied state.
  Anula_Firma(2);
  Marca_Modificado();
  Recalcula_Ahora();
}

void TVolGPS::Inserta_Track(TVolGPS& src, int a, int b, bool al_final, bool invertida) {
  const int c = src.Num_Puntos() - 1;
  if (c < 0) return;
  a = std::clamp(a, 0, c);
  b = std::clamp(b, 0, c);
  // The track's own style is fixed to its points before the others come in, so neither part takes
  // on the other's look.
  Pasa_Estilo_a_Punto0();
  TVolGPS t(nullptr);
  // Works on a whole copy, so reversing it and giving its point 0 a style leave src untouched. a
  // and b count along the copy after any reversal: with 10 points reversed, 0..2 are src's 9, 8
  // and 7.
  t.Copia(src, 0, 0xFFFFFF);
  if (invertida) t.Invierte();
  t.Pasa_Estilo_a_Punto0();
  {
    TThreadBlockElem bloqueo(this, true);
    if (al_final) {
      bool primero = true;
      for (int i = a; i <= b; ++i) {
        if (!t.Existe_Punto(i)) continue;
        auto* p = new TPuntVol(this, t.Punto(i));
        if (primero) p->Continua = 0;
        primero = false;
        Puntos.Inserta(p, -1);
      }
    } else {
      // The old first point now follows the inserted ones, so the line is broken there and not
      // drawn across the join.
      if (Existe_Punto(0)) Punto(0).Continua = 0;
      int k = 0;
      for (int i = a; i <= b; ++i)
        if (t.Existe_Punto(i)) Puntos.Inserta(new TPuntVol(this, t.Punto(i)), k++);
    }
  }
  Anula_Firma(2);
  // If the joined track still has a single section, its style returns to the track.
  Recoge_Estilo_de_Punto0();
  Marca_Modificado();
  Recalcula_Ahora();
}

bool TVolGPS::Copia_Datos_de_Track(TVolGPS& src, bool con_altitudes) {
  // The other track's values first, under its own lock; then written here
  // under this one's (the two locks are never held together).
  std::vector<std::pair<int, TEstadoTrack>> valores;
  for (int i = 0; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    TEstadoTrack e;
    e.Peticion = ESTADO_VEL_AIRE | ESTADO_ALT_GPS | ESTADO_ALT_BARO | ESTADO_PULSO;
    // Points whose time src cannot answer for are left out and keep their own values.
    if (src.Interpola_Tiempo(Punto(i).Hora, e)) valores.emplace_back(i, e);
  }
  double pulso_max = 0;
  {
    TThreadBlockElem bloqueo(this, true);
    for (const auto& [i, e] : valores) {
      TPuntVol& p = Punto(i);
      if (con_altitudes) {
        p.Alt_GPS = float(e.Alt_GPS);
        p.Alt_Baro = float(e.Alt_Baro);
      }
      p.Vel_Aire = float(e.Vel_Aire);
      // Air speed is overwritten, but a pulse is written only where the point has none.
      if (p.Pulso() < 1) p.Pon_Pulso(int16_t(std::lround(e.Pulso)));
      pulso_max = std::max(pulso_max, double(p.Pulso()));
    }
  }
  Marca_Modificado();
  Anula_IGC_Original();
  if (pulso_max > 1) Campos_Punto.Anyade_Campo(56, 3);
  Recalcula_Ahora();
  return true;
}

// ---- whole-track changes ----

void TVolGPS::Desplaza(double dx, double dy, double dz1, double dz2, const TDifTemps& dt) {
  {
    TThreadBlockElem bloqueo(this, true);
    for (int i = 0; i < Num_Puntos(); ++i)
      if (Existe_Punto(i)) Punto(i).Desplaza(dx, dy, dz1, Hay_Alt_Baro ? dz2 : 0.0, dt);
  }
  Marca_Hora = false;
  // Positions projected from the old coordinates no longer fit the shifted points.
  Proyeccion.Borra_Proyeccion();
  Marca_Modificado();
  Descarta_IGC_Original();
  Recalcula_Ahora();
}

void TVolGPS::Pon_Fecha(const TTemps& f) {
  TTemps dia = f;
  dia.Hora = dia.Minuto = 0;
  dia.Segundo = 0;
  // Times of day are compared: a track recorded across midnight (whatever
  // dates it carried) goes on into the next day.
  auto del_dia = [](const TTemps& t) { return t.Hora * 3600.0 + t.Minuto * 60.0 + t.Segundo; };
  double anterior = -1;
  {
    TThreadBlockElem bloqueo(this, true);
    for (int i = 0; i < Num_Puntos(); ++i) {
      if (!Existe_Punto(i)) continue;
      TPuntVol& p = Punto(i);
      const double ahora = del_dia(p.Hora);
      // Times 23:50, 23:59, 00:01 move to the next day at the third point, where the time of day
      // falls from 86340 s to 60 s. Equal times stay on the same day.
      if (anterior >= 0 && ahora < anterior) dia.Suma(TDifTemps(86400));
      p.Hora.Anyo = dia.Anyo;
      p.Hora.Mes = dia.Mes;
      p.Hora.Dia = dia.Dia;
      anterior = ahora;
    }
  }
  Sin_Horas = false;
  Marca_Hora = false;
  Marca_Modificado();
  Recalcula_Ahora();
}

// Only stores the offset; the points' times are not changed, so no recalculation is asked for.
void TVolGPS::Pon_Desfase_Horario(const TDifTemps& s) {
  Tiene_Desfase_Horario = true;
  Desfase_Horario = s;
  Marca_Modificado();
}

void TVolGPS::Pon_Datos_Registrador(const char* nombre, const char* version, const char* serie, const char* piloto,
                                    const char* codigo) {
  // Null texts become empty, but a null or empty pilot leaves the name the track already has.
  Codigo_Aparato = codigo ? codigo : "";
  Id_Registrador = nombre ? nombre : "";
  Id_Registrador.Anade_Texto("  ").Anade_Texto(version ? version : "");
  Id_Registrador_2 = serie ? serie : "";
  if (piloto && *piloto) Nombre_Piloto = piloto;
}

// Changes the times only: marking the track and recalculating are left to the caller.
void TVolGPS::Resta_13_Segundos() {
  TThreadBlockElem bloqueo(this, true);
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) Punto(i).Hora.Resta(TDifTemps(13.0));
}

// Stands for a flight known only by its start and duration: two points at the same test position,
// d apart in time.
void TVolGPS::Crea_Resumen(const TTempsUTC& t0, const TDifTemps& d) {
  {
    TThreadBlockElem bloqueo(this, true);
    for (int k = 0; k < 2; ++k) {
      auto* p = new TPuntVol(this);
      p->Coord_Prueba();
      p->Hora = t0;
      if (k == 1) p->Hora.Suma(d);
      Puntos.Inserta(p, -1);
    }
  }
  Solo_Resumen = true;
  Marca_Modificado();
  Recalcula_Ahora();
  // Set after the recalculation, so that 0 replaces whatever that left here.
  Alt_Min = 0;
}

void TVolGPS::Cambia_Datum(int a, int b) {
  {
    TThreadBlockElem bloqueo(this, true);
    for (int i = 0; i < Num_Puntos(); ++i)
      if (Existe_Punto(i)) Punto(i).Cambia_Datum(a, b);
  }
  Marca_Modificado();
  Recalcula_Ahora();
}

void TVolGPS::Vacia() {
  {
    TThreadBlockElem bloqueo(this, true);
    Puntos.Vacia();
    Titulo.Vacia();
    Comentarios.Vacia();
  }
  // Called once the lock is released, so the base class is free to take it.
  TTrackRutaBase::Vacia();
}

TStringNomFitx TVolGPS::Nombre_Fichero_Grabar() {
  TStringNomFitx f = Fichero;
  // Tracks read from PLT or CMP are saved as TRK. Only the returned name changes; Fichero keeps
  // the one it had.
  if (f.Es_Extension("PLT") || f.Es_Extension("CMP")) f.Cambia_Extension("TRK");
  return f;
}
