#include "Vol_gps_tramos.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "Angulos.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Plat_hilos.h"
#include "Plat_memoria.h"
#include "Reductor_puntos_tracks.h"
#include "Tramos_vuelo.h"
#include "Vol_gps.h"

namespace {

std::mutex mutex_termicas;
TCreaTermica crea_termica;

TCreaTermica Creador_Termicas() {
  std::lock_guard<std::mutex> l(mutex_termicas);
  return crea_termica;
}

double Altitud_Minima_Termica() { return config ? config->Minimum_Altitude_Thermal.Valor() : 100.0; }

}  // namespace

void Registra_Creador_Termicas(TCreaTermica crea) {
  std::lock_guard<std::mutex> l(mutex_termicas);
  crea_termica = std::move(crea);
}

// ---------------------------------------------------------------- rebuild

void TVolGPS::Calcula_Tramos() {
  if (Edicion_Programa() == 0) {
    Detecta_Termicas(-1, -1);
    return;
  }
  // Sections of a track without points would name points that are gone.
  if (Num_Puntos() == 0) {
    Tramos->Vacia();
    return;
  }
  // The old sections wait aside: an outdoor section that starts where a new
  // one starts is taken over, so what the user set on it survives.
  TListaTtramosVol antiguos;
  {
    std::vector<TTramoTrack*> todos;
    for (int i = Tramos->Primer_Indice(); i < Tramos->Primer_Indice() + Tramos->Num_Elems(); ++i)
      if (Tramos->Existe(i)) todos.push_back(&Tramos->Elem(i));
    Tramos->Vacia_Borrar(false);
    for (TTramoTrack* t : todos) antiguos.Inserta(t);
  }
  const int n = Num_Puntos();
  bool marcas = false;
  for (int l = 0; l < n && !marcas; ++l) marcas = Punto(l).Datos_Tramo != nullptr;
  if (!marcas) return;
  int inicio = 0, numero = 1;
  for (int l = 1; l < n; ++l) {
    if (!Punto(l).Datos_Tramo) continue;
    if (inicio < l - 1) Tramos->Inserta(Tramo_Terra_Para(&antiguos, inicio, l - 1, numero++));
    inicio = l;
  }
  if (inicio < n - 1) Tramos->Inserta(Tramo_Terra_Para(&antiguos, inicio, n - 1, numero));
}

void TVolGPS::Detecta_Termicas(int a, int b) {
  const int n = Num_Puntos();
  if (n == 0 || Edicion_Programa() != 0) return;
  Tramos->Vacia();
  const TCreaTermica crea = Creador_Termicas();
  const double umbral = Altitud_Minima_Termica();

  double suma = 0, media = 0;  // headings of the current straight run
  bool planeo = false;
  int q = -1;  // start of the current straight run
  bool sube = false;
  double bajo = Punto(0).Altitud(), cima = bajo;
  int i_bajo = 0, desde_cima = 0;
  TTramoTermica* termica = nullptr;
  int inicio_termica = 0, fin_termica = -1;  // the current thermal's points

  auto termina = [&]() {
    if (!termica) return;
    if (fin_termica - inicio_termica + 1 < 4) {
      Tramos->Borra_Elem(Tramos->Busca(termica));
    } else if (!termica->Analiza_Puntos(*this, inicio_termica, fin_termica)) {
      // A thermal that wants its points as a track of their own gets a
      // copy with the point values only: the climb's own sections and wind
      // would be thrown away with it, and its sections would look for
      // thermals inside the thermal again, copying its points once more.
      TVolGPS pista(nullptr);
      for (int k = inicio_termica; k <= fin_termica; ++k) pista.Puntos.Nuevo_Elem().Copia(Punto(k));
      pista.Recalculo_Pendiente = true;
      pista.Recalculate(false);
      termica->Asigna_Puntos(pista, inicio_termica);
    }
    termica = nullptr;
  };

  if (a < 0) a = 0;
  if (b < 0 || b > n - 1) b = n - 1;
  // The headings first, on every core: each stands alone, and they are most
  // of the work of a long track.
  plat::Vector_Grande<double> rumbos(size_t(b >= a ? b - a + 1 : 0));
  plat::Reparte(int64_t(rumbos.size()), 16384, [&](int64_t desde, int64_t hasta) {
    for (int64_t k = desde; k < hasta; ++k) rumbos[size_t(k)] = Rumbo_Calculado(a + int(k));
  });
  for (int j = a; j <= b; ++j) {
    const double d = rumbos[size_t(j - a)];
    const double giro = Diferencia_Angulos(d, media);
    if (j == a) {
      // The first point starts the first run whatever its direction (a
      // mean of 0 would otherwise leave a start due north without a run).
      q = j;
      suma = media = d;
    } else if (std::fabs(giro) > 1) {
      if (planeo) Tramos->Inserta(new TTransicion(this, q, j));
      planeo = false;
      q = j;
      suma = media = d;
    } else {
      if (!planeo && q >= 0) planeo = q + 5 < j && Punto(j).Hora.Diferencia(Punto(q).Hora).Seg > 60;
      // The heading taken next to the run's mean, so that a run due north,
      // whose headings straddle 0 and 2 pi, keeps a mean that points north.
      suma += media + giro;
      media = suma / (j - q + 1);
    }
    if (planeo) continue;

    const double h = Punto(j).Altitud();
    if (sube) {
      bajo = h;
      i_bajo = j;
      if (h > cima) {
        cima = h;
        desde_cima = 0;
      } else {
        ++desde_cima;
      }
      if (cima - h > 100) {
        // The points after the top are not part of the thermal; point j
        // was never added.
        fin_termica = std::max(inicio_termica - 1, fin_termica - std::max(desde_cima - 1, 0));
        sube = false;
      } else {
        fin_termica = j;
      }
    }
    if (!sube && h <= bajo) {
      bajo = h;
      i_bajo = j;
    }
    if (!sube && h - bajo > umbral && crea) {
      termina();
      sube = true;
      cima = h;
      desde_cima = 0;
      termica = crea(this);
      Tramos->Inserta(termica);
      inicio_termica = i_bajo;
      fin_termica = j;
    }
  }
  termina();
}

// ---------------------------------------------------------------- deleting a section

void TVolGPS::Borra_Tramo(int i) {
  const int n = Num_Puntos();
  if (i < 0 || i >= n) return;
  const int s = std::max(Punto_Con_Datos_Anterior(i), 0);
  int e = std::min(i + 1, n - 1);
  while (e < n - 1 && !Punto(e).Datos_Tramo) ++e;
  if (e < n - 1 || Punto(e).Datos_Tramo) --e;
  if (e >= s) {
    std::vector<int32_t> quedan;
    quedan.reserve(size_t(n - (e - s + 1)));
    for (int k = 0; k < n; ++k)
      if (k < s || k > e) quedan.push_back(k);
    TOrigenPuntos(this).Conserva_Puntos(quedan);
  }
  Recalculo_Pendiente = true;
  Recalculate(true);
  Recoge_Estilo_de_Punto0();
  Marca_Modificado();
}
