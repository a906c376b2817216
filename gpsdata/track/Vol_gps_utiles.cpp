#include "Vol_gps_utiles.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Rect_coord.h"
#include "Reductor_puntos_tracks.h"
#include "Vol_gps.h"

using namespace vol_gps_utiles;

namespace {

std::mutex mutex_nombres_igc;
TNombreIGCTrack nombre_igc_corto, nombre_igc_largo;
std::atomic<int> contador_nombres_tracks{0};

// a - b in seconds.
double Segundos(const TTemps& a, const TTemps& b) { return a.Diferencia(b).Seg; }

constexpr double Velocidad_Parado = 1.3888888888888888;  // 5 km/h
constexpr double Vario_Parado = 2;
constexpr double Lado_Zona_Parado = 150;
constexpr double Altura_Zona_Parado = 30;

}  // namespace

void Registra_Nombres_IGC(TNombreIGCTrack corto, TNombreIGCTrack largo) {
  std::lock_guard<std::mutex> l(mutex_nombres_igc);
  nombre_igc_corto = std::move(corto);
  nombre_igc_largo = std::move(largo);
}

namespace vol_gps_utiles {

DString Nombre_Fichero_Seguro(const char* nombre) {
  std::string s(nombre ? nombre : "");
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) c = '_';
  }
  size_t a = 0;
  while (a < s.size() && (s[a] == '.' || s[a] == ' ')) ++a;
  size_t b = s.size();
  while (b > a && (s[b - 1] == '.' || s[b - 1] == ' ')) --b;
  s = s.substr(a, b - a);
  // A name part that every file system takes; cut on a character boundary.
  constexpr size_t Maximo = 120;
  if (s.size() > Maximo) {
    size_t n = Maximo;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
  }
  DString r;
  r.Asigna_Texto(s.c_str());
  return r;
}

int Contador_Nombres_Automaticos() { return contador_nombres_tracks.load(); }

}  // namespace vol_gps_utiles

// ---------------------------------------------------------------- subtracks and cuts

bool TVolGPS::Crea_Subtrack(TVolGPS& t, const TIntervaloTrack& intervalo) {
  int a, b;
  if (intervalo.Por_Distancia) {
    a = Indice_Punto_Distancia(intervalo.Distancia_Desde);
    b = Indice_Punto_Distancia(intervalo.Distancia_Hasta);
  } else {
    a = Indice_Punto_Tiempo(intervalo.Desde, true);
    b = Indice_Punto_Tiempo(intervalo.Hasta, true);
  }
  t.Copia(*this, a, b);
  t.Recalculo_Pendiente = true;
  t.Recalculate(true);
  DString nombre = Fichero.Nombre_Sin_Extension();
  nombre.Anade_Texto("_subtrack.TRK");
  t.Fichero.Cambia_Nombre(nombre.Texto());
  return true;
}

static bool Es_Corte(const TVolGPS& v, int i) {
  return !v.Punto(i).Continua && std::fabs(Segundos(v.Punto(i).Hora, v.Punto(i - 1).Hora)) > Segundos_Corte;
}

bool TVolGPS::Tiene_Cortes() const {
  for (int i = 1; i < Num_Puntos() - 2; ++i)
    if (Es_Corte(*this, i)) return true;
  return false;
}

void TVolGPS::Divide_en_Cortes(VectorP<TVolGPS>& lista) {
  const int n = Num_Puntos();
  int inicio = 0;
  for (int i = 1; i < n - 2; ++i) {
    if (!Es_Corte(*this, i)) continue;
    auto t = std::make_unique<TVolGPS>(nullptr);
    t->Copia(*this, inicio, i - 1);
    t->Color = Asigna_Color_Nuevo();
    lista.Inserta(t.release());
    inicio = i;
  }
  auto t = std::make_unique<TVolGPS>(nullptr);
  t->Copia(*this, inicio, n - 1);
  lista.Inserta(t.release());
}

// ---------------------------------------------------------------- stationary ends

bool TVolGPS::Recorta_Extremos_Parados(bool solo_comprobar) {
  if ((!Tiene_Altitud() && !Se_Mueve) || Num_Puntos() <= 3) return false;
  auto parado = [this](int i) {
    return Velocidad_Calculada(i, 1) <= Velocidad_Parado && std::fabs(Vario_Punto(i)) <= Vario_Parado;
  };
  // Whether the area of the points taken so far has grown past the
  // stationary size.
  auto sale = [this](TRectCoord& zona, int i) {
    Punto(i).Anyade_Limites(zona);
    return zona.Tamanyo_Maximo() > Lado_Zona_Parado || zona.Rango_Altitud() > Altura_Zona_Parado;
  };

  // Start: the first point that leaves the starting area, then back to the
  // last stationary point before it. A track that never leaves the area has
  // no stationary start to cut: it is all there is.
  int n = Num_Puntos();
  int k = 3;
  TRectCoord zona;
  while (k < n && !sale(zona, k)) ++k;
  if (k >= n) k = 0;
  while (k > 0 && !parado(k)) --k;
  if (solo_comprobar) {
    if (k > 0) return true;
  } else if (k > 0) {
    Borra_Primeros(k);
  }

  // End: the same from the last point forward.
  n = Num_Puntos();
  int r = n - 1;
  TRectCoord zona_fin;
  while (r > 0 && !sale(zona_fin, r)) --r;
  if (r <= 0) r = n;
  while (r < n && !parado(r)) ++r;
  if (solo_comprobar) return r < n - 2;
  if (r < n) Borra_Desde(r);
  return false;
}

// ---------------------------------------------------------------- erroneous points

void TVolGPS::Busca_Puntos_Erroneos(std::vector<int>& lista) const {
  lista.clear();
  const int n = Num_Puntos();
  if (n == 0) return;
  std::vector<uint8_t> erroneo(size_t(n), 0);

  // A clock that jumped years: points dated before 1985 in a track that spans
  // more than 1780 days.
  int primero = 0, ultimo = 0;
  for (int i = 1; i < n; ++i) {
    if (Punto(i).Hora.Menor(Punto(primero).Hora)) primero = i;
    if (Punto(i).Hora.Mayor(Punto(ultimo).Hora)) ultimo = i;
  }
  if (Segundos(Punto(ultimo).Hora, Punto(primero).Hora) > 153792000) {
    const TTemps limite = TTemps::TTemps_Fecha(1985, 1, 1, 1, 1, 1);
    for (int i = 0; i < n; ++i)
      if (Punto(i).Hora.Menor(limite)) erroneo[size_t(i)] = 1;
  }

  // Jumps: a first point far or fast from the second, or a point far or fast
  // from both neighbours. The steps are measured point to point: the
  // cumulative distances leave out every step of 100 km or more, so they
  // would hide the very jumps looked for here.
  auto paso = [this](int i) {  // from point i to point i + 1; 0 without positions
    const double d = Punto(i).Coord.Distancia(Punto(i + 1).Coord, 1);
    return d > 0 ? d : 0.0;
  };
  double df = 0;
  for (int i = 0; i < n; ++i) {
    double db = 0, vb = 0, vf = 0;
    if (i > 0) {
      db = df;
      vb = db / std::max(Segundos(Punto(i).Hora, Punto(i - 1).Hora), 1.0);
    }
    df = 0;
    if (i < n - 1) {
      df = paso(i);
      vf = df / std::max(Segundos(Punto(i + 1).Hora, Punto(i).Hora), 0.1);
    }
    if ((i == 0 && (vf > 55.55555555555556 || df > 500000)) || (vb > 400 && vf > 400) ||
        (db > 500000 && df > 500000))
      erroneo[size_t(i)] = 1;
  }
  for (int i = 0; i < n; ++i)
    if (erroneo[size_t(i)]) lista.push_back(i);
}

void TVolGPS::Borra_Puntos_Erroneos() {
  std::vector<int> erroneos;
  Busca_Puntos_Erroneos(erroneos);
  if (!erroneos.empty()) {
    // One sweep: a clock error can flag most of a long track.
    std::vector<int32_t> quedan;
    quedan.reserve(size_t(Num_Puntos()) - erroneos.size());
    size_t e = 0;
    for (int i = 0; i < Num_Puntos(); ++i) {
      if (e < erroneos.size() && erroneos[e] == i)
        ++e;
      else
        quedan.push_back(i);
    }
    TOrigenPuntos(this).Conserva_Puntos(quedan);
  }
  for (int i = 0; i < Num_Puntos(); ++i) {
    TPuntVol& p = Punto(i);
    if (p.Alt_GPS > 10000) p.Alt_GPS = -1;
    if (p.Alt_Baro > 10000) p.Alt_Baro = -1;
    if (p.Coord.Altitud > 10000) p.Coord.Altitud = -1;
  }
  Marca_Modificado();
  Anula_IGC_Original_Edicion();
  Recalculo_Pendiente = true;
  Recalculate(true);
}

// ---------------------------------------------------------------- two recordings

bool TVolGPS::Sincroniza_Con(TVolGPS& otro, bool aplicar) {
  TVolGPS a(nullptr), b(nullptr);
  a.Copia(*this, 0, 0xFFFFFF);
  b.Copia(otro, 0, 0xFFFFFF);
  a.Recorta_Extremos_Parados(false);
  b.Recorta_Extremos_Parados(false);
  if (a.Num_Puntos() == 0 || b.Num_Puntos() == 0) return false;
  const double da = a.Duracion().Seg, db = b.Duracion().Seg;
  if (da < 300 || db < 300 || std::fabs(da - db) > 60) return false;
  const TDifTemps desfase = a.Punto(0).Hora.Diferencia(b.Punto(0).Hora);
  if (aplicar)
    for (int i = 0; i < otro.Num_Puntos(); ++i)
      if (otro.Existe_Punto(i)) otro.Punto(i).Hora.Suma(desfase);
  return true;
}

// ---------------------------------------------------------------- downloaded tracks

void TVolGPS::Asigna_Nombre_Automatico(int numero, const char* sufijo) {
  const TTempsUTC inicio = Hora_Inicio_UTC();
  DString fecha, hora;
  inicio.Texto_Fecha(fecha);
  // The computer's zone, not the track's own offset.
  TTempsLocal local;
  inicio.A_Local(local, ::Desfase_Horario);
  local.Texto_Hora(hora);
  const int contador = ++contador_nombres_tracks;
  DString nombre = Formatea_Idioma(Idioma_Vuelos.Texto(34), contador, hora, fecha);

  // The device's name for the track is typed on the device: it goes into
  // the file name, but never as a folder or a name the file system refuses.
  const bool de_curso = Nombre_Curso != Nombre_Registro_Activo;
  const DString curso = Nombre_Fichero_Seguro(Nombre_Curso.Texto());
  if (de_curso) nombre.Anade_Texto(" ").Anade_Texto(curso.Texto());
  Fichero.Cadena.Anade_Texto(" ").Anade_Texto(nombre.Texto());

  TNombreIGCTrack corto, largo;
  {
    std::lock_guard<std::mutex> l(mutex_nombres_igc);
    corto = nombre_igc_corto;
    largo = nombre_igc_largo;
  }
  const int estilo = config ? config->Default_Naming_Track.Valor() : 3;
  if (estilo == 2 && corto) corto(*this, Fichero, numero);
  if (estilo == 3 && largo) largo(*this, Fichero, numero);

  if (de_curso && !curso.Es_Vacia()) Fichero.Cambia_Nombre(curso.Texto());
  if (sufijo && *sufijo) Fichero.Cadena.Anade_Texto("-").Anade_Texto(sufijo);
  if (!IGC_Original.Es_Vacia()) {
    Fichero.Cadena.Anade_Texto(".IGC");
  } else {
    const int formato = config ? config->Default_Track_Format.Valor() : 2;
    if (formato == 1) Fichero.Cadena.Anade_Texto(".TRK");
    if (formato == 2) Fichero.Cadena.Anade_Texto(".IGC");
  }
  Pon_Flag(FLAG_ELEM_NUEVO, true);
}
