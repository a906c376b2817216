#include "Editor_track.h"

#include <cmath>
#include <unordered_map>

#include "Campos.h"
#include "Vol_gps.h"

TEditTrack::TEditTrack() : TElementoGPS(TIPO_ELEM_OTRO, nullptr), Conjunto(this) {}

TEditTrack::~TEditTrack() = default;

bool TEditTrack::Es_Retirado(float etiqueta) const {
  const TPuntoEditado* e = Punto_De_Etiqueta(etiqueta);
  if (e == nullptr) return false;
  for (const auto& r : retirados_)
    if (r.get() == e->Punto && r->Id_Elemento() == e->Id) return true;
  return false;
}

TPuntVol* TEditTrack::Recupera_Retirado(float etiqueta) {
  const TPuntoEditado* e = Punto_De_Etiqueta(etiqueta);
  if (e == nullptr) return nullptr;
  for (auto it = retirados_.begin(); it != retirados_.end(); ++it)
    if (it->get() == e->Punto && (*it)->Id_Elemento() == e->Id) {
      TPuntVol* p = it->release();
      retirados_.erase(it);
      return p;
    }
  return nullptr;
}

void TEditTrack::Olvida_Retirados() { retirados_.clear(); }

const TEditTrack::TPuntoEditado* TEditTrack::Punto_De_Etiqueta(float etiqueta) const {
  if (!(etiqueta >= 1) || etiqueta > float(puntos_.size())) return nullptr;
  const auto k = static_cast<size_t>(etiqueta);
  if (float(k) != etiqueta) return nullptr;
  return &puntos_[k - 1];
}

void TEditTrack::Anota_Punto(TPuntVol& p) { puntos_.push_back({&p, p.Id_Elemento()}); }

TEditTrack::TValoresPunto TEditTrack::Valores(const TPuntVol& p) {
  return {p.Coord.Longitud, p.Coord.Latitud, p.Coord.Altitud, p.Alt_GPS,
          p.Alt_Baro, p.Hora.Segundos(), p.Continua};
}

void TEditTrack::Guarda_Firma() {
  TVolGPS& t = *Track;
  originales_.clear();
  con_firma_ = !t.IGC_Original.Es_Vacia() || !t.Registro_G.Es_Vacia() || t.Firmado;
  if (!con_firma_) return;
  igc_original_ = t.IGC_Original;
  registro_g_ = t.Registro_G;
  registro_a_ = t.Datos_IGC.Registro_A;
  firmado_ = t.Firmado;
  firma_propia_ = t.Firma_Propia;
  originales_.reserve(size_t(t.Num_Puntos()));
  for (int i = 0; i < t.Num_Puntos(); ++i)
    if (t.Existe_Punto(i)) originales_.push_back(Valores(t.Punto(i)));
}

void TEditTrack::Actualiza_Firma() {
  TVolGPS& t = *Track;
  bool igual = con_firma_ && t.Num_Puntos() == int(originales_.size());
  for (int i = 0; igual && i < t.Num_Puntos(); ++i) {
    if (!t.Existe_Punto(i)) {
      igual = false;
      break;
    }
    const TValoresPunto a = Valores(t.Punto(i)), &b = originales_[size_t(i)];
    igual = a.Longitud == b.Longitud && a.Latitud == b.Latitud && a.Altitud == b.Altitud && a.Alt_GPS == b.Alt_GPS &&
            a.Alt_Baro == b.Alt_Baro && a.Segundos == b.Segundos && a.Continua == b.Continua;
  }
  if (!igual) {
    t.Descarta_IGC_Original();
    return;
  }
  t.IGC_Original = igc_original_;
  t.Registro_G = registro_g_;
  t.Datos_IGC.Registro_A = registro_a_;
  t.Firmado = firmado_;
  t.Firma_Propia = firma_propia_;
}

TCjtoPolilineasCoords* TEditTrack::Edita_Track(TVolGPS* track) {
  // The previous track has all its edits already: let it go before the
  // line is cleared, so clearing writes nothing into it.
  Track = nullptr;
  puntos_.clear();
  Olvida_Retirados();
  construyendo_ = true;
  Conjunto.Fin_Edicion(nullptr);
  while (Conjunto.Num_Polilineas() > 1) Conjunto.Borra_Polilinea(0);
  if (Conjunto.Num_Polilineas() == 0) Conjunto.Anyade_Polilinea(new TPolilineaCoords(&Conjunto));
  TPolilineaCoords& linea = Conjunto.Polilinea(0);
  linea.Vacia();
  linea.Partes.reset();
  construyendo_ = false;
  if (track == nullptr || track->Num_Puntos() >= Max_Puntos) return nullptr;

  Track = track;
  {
    TThreadBlockElem bloqueo(track, true);
    // Points keep their addresses from now on, whatever is inserted or deleted.
    track->Puntos.Pasa_a_Punteros();
    linea.Crea_Atributos();
    linea.Tipo_Polilinea = POLIL_PK;
    linea.Tipo_Dato_Aux = 0;
    linea.Atributos->Color_Linea = track->Color.valor;
    linea.Atributos->Ancho_Pixels = 0;
    linea.Puntos.Reserva(track->Num_Puntos(), true);
    puntos_.reserve(size_t(track->Num_Puntos()));
    for (int i = 0; i < track->Num_Puntos(); ++i) {
      TPuntVol& p = track->Punto(i);
      Anota_Punto(p);
      TPuntoCoord c = p.Coord;
      c.Valor_Punto = float(puntos_.size());
      linea.Anyade_Punto(c);
    }
    linea.Calcula_Limites();
    Conjunto.Recalcula_Capas();
  }
  Guarda_Firma();
  return &Conjunto;
}

int TEditTrack::Aplica_Cambios() {
  if (Track == nullptr || construyendo_ || Conjunto.Num_Polilineas() == 0) return 0;
  TVolGPS& t = *Track;
  TPolilineaCoords& linea = Conjunto.Polilinea(0);
  bool cambio = false;

  std::unordered_map<const TPuntVol*, int> indices;
  auto indexa = [&] {
    indices.clear();
    for (int i = 0; i < t.Num_Puntos(); ++i)
      if (t.Existe_Punto(i)) indices[&t.Punto(i)] = i;
  };
  // The current index of a tag's point; -1 when it is no longer in the track.
  auto indice_de = [&](float etiqueta) {
    const TPuntoEditado* e = Punto_De_Etiqueta(etiqueta);
    if (e == nullptr) return -1;
    auto it = indices.find(e->Punto);
    if (it == indices.end() || t.Punto(it->second).Id_Elemento() != e->Id) return -1;
    return it->second;
  };
  {
    // Moves and deletions under the writer lock: drawing reads the points
    // from other threads. Insertions below lock point by point.
    TThreadBlockElem bloqueo(&t, true);
    indexa();
    // The point of each vertex; a tag met a second time (a copied vertex)
    // stands for a new point.
    std::vector<char> referenciado(size_t(t.Num_Puntos()), 0);
    for (int v = 0; v < linea.Num_Puntos(); ++v) {
      const int k = indice_de(linea.Punto(v).Valor_Punto);
      if (k < 0 && Es_Retirado(linea.Punto(v).Valor_Punto)) continue;  // goes back below
      if (k < 0 || referenciado[size_t(k)]) {
        linea.Punto(v).Valor_Punto = 0;
        continue;
      }
      referenciado[size_t(k)] = 1;
      TPuntVol* p = &t.Punto(k);
      const TPuntoCoord& c = linea.Punto(v);
      if (p->Coord.Distancia(c, 1) > Movimiento_Minimo) cambio = true;
      const bool otra_altitud = p->Coord.Altitud != c.Altitud;
      p->Coord.Longitud = c.Longitud;
      p->Coord.Latitud = c.Latitud;
      if (otra_altitud) p->Pon_Altitudes(c.Altitud);
    }

    // Points whose vertex went leave the track but are kept for an undo.
    for (int i = t.Num_Puntos() - 1; i >= 0; --i) {
      if (referenciado[size_t(i)]) continue;
      if (t.Existe_Punto(i)) {
        TPuntVol* p = &t.Punto(i);
        t.Puntos.Cierra_Hueco(i);
        retirados_.emplace_back(p);
      } else {
        t.Puntos.Borra_Elem(i);
      }
      cambio = true;
    }
  }
  indexa();

  // New vertices become points, between the points of their neighbours.
  int i = 0, anterior = -1;
  for (int v = 0; v < linea.Num_Puntos(); ++v) {
    TPuntoCoord& c = linea.Punto(v);
    if (c.Valor_Punto != 0) {
      int k = indice_de(c.Valor_Punto);
      if (k < 0) {
        // A vertex given back by an undo: its own point goes back whole.
        TPuntVol* p = Recupera_Retirado(c.Valor_Punto);
        if (p == nullptr) continue;
        p->Coord.Longitud = c.Longitud;
        p->Coord.Latitud = c.Latitud;
        if (p->Coord.Altitud != c.Altitud) p->Pon_Altitudes(c.Altitud);
        k = t.Inserta_Punto(p, anterior < 0 ? i : i + 1, false);
        cambio = true;
        indexa();
      }
      i = k;
      if (i - anterior > 1) Interpola_Tiempos(anterior, i);
      anterior = i;
      continue;
    }
    TPuntoCoord nuevo = c;
    nuevo.Valor_Punto = 0;
    // Before the first point of the line it goes at i, after one at i + 1;
    // either way the next new vertex follows it.
    const int en = t.Inserta_Punto_Coord(anterior < 0 ? i : i + 1, nuevo, false);
    if (en < 0 || !t.Existe_Punto(en)) continue;
    i = anterior < 0 ? en + 1 : en;
    Anota_Punto(t.Punto(en));
    c.Valor_Punto = float(puntos_.size());
    cambio = true;
    indexa();
  }

  if (cambio) {
    t.Se_Mueve = true;
    t.Calcula_Limites();
    t.Marca_Modificado();
    t.Recalculo_Pendiente = true;
    t.Recalculate(true);
    Actualiza_Firma();
  }
  return 1;
}

void TEditTrack::Interpola_Tiempos(int a, int b) {
  TVolGPS& t = *Track;
  if (!t.Existe_Punto(a) || !t.Existe_Punto(b)) return;
  t.Recalculo_Pendiente = true;
  t.Recalculate(true);
  const double da = t.Distancia_Punto(a);
  const double d = t.Distancia_Punto(b) - da;
  if (d < 0.01) return;
  const TPuntVol& pa = t.Punto(a);
  const TPuntVol& pb = t.Punto(b);
  const double segundos = pb.Hora.Diferencia(pa.Hora).Segundos();
  const bool vuelo = Es_Edicion_Vuelo();
  TThreadBlockElem bloqueo(&t, true);
  for (int k = a + 1; k < b; ++k) {
    if (!t.Existe_Punto(k)) continue;
    TPuntVol& p = t.Punto(k);
    const double f = (t.Distancia_Punto(k) - da) / d;
    p.Hora = pa.Hora;
    p.Hora.Suma(TDifTemps(segundos * f));
    if (vuelo) {
      p.Alt_GPS = static_cast<float>(pa.Alt_GPS + (pb.Alt_GPS - pa.Alt_GPS) * f);
      p.Alt_Baro = static_cast<float>(pa.Alt_Baro + (pb.Alt_Baro - pa.Alt_Baro) * f);
    }
  }
}

void TEditTrack::Termina_Edicion() {
  Aplica_Cambios();
  Track = nullptr;
  puntos_.clear();
  Olvida_Retirados();
  originales_.clear();
  con_firma_ = false;
}

bool TEditTrack::Termina_Si_Es(const TElementoGPS* elemento) {
  if (Track == nullptr || elemento != Track) return false;
  Termina_Edicion();
  return true;
}

TCjtoPolilineasCoords* TEditTrack::Parte_Track(TVolGPS* nuevo) {
  Aplica_Cambios();
  if (Track == nullptr || nuevo == nullptr || Conjunto.Num_Polilineas() == 0) return nullptr;
  TVolGPS* t = Track;
  TPolilineaCoords& linea = Conjunto.Polilinea(0);
  const int v = Conjunto.Vertice_Desde;
  if (v < 0 || v >= linea.Num_Puntos()) return nullptr;
  // The point of the selected vertex (the line and the track match after the write-back).
  int k = v;
  if (const TPuntoEditado* e = Punto_De_Etiqueta(linea.Punto(v).Valor_Punto))
    for (int i = 0; i < t->Num_Puntos(); ++i)
      if (t->Existe_Punto(i) && &t->Punto(i) == e->Punto && t->Punto(i).Id_Elemento() == e->Id) k = i;
  if (k <= 0 || k >= t->Num_Puntos()) return nullptr;
  Continua_Corte = t->Punto(k).Continua;
  nuevo->Copia(*t, k, t->Num_Puntos() - 1);
  nuevo->Marca_Modificado();
  nuevo->Recalculo_Pendiente = true;
  nuevo->Recalculate(true);
  // The line loses the vertices from the cut on, and the track their points,
  // which are kept with their tags: an undo of the cut gives the line back
  // whole and so the points themselves.
  for (int i = linea.Num_Puntos() - 1; i >= v; --i) linea.Puntos.Borra_Elem(i);
  linea.Calcula_Partes();
  linea.Calcula_Limites();
  Conjunto.Deselecciona_Vertices(nullptr);
  Aplica_Cambios();
  // Whatever the line no longer names goes as well.
  if (t->Num_Puntos() > k) t->Borra_Desde(k);
  return &Conjunto;
}

int TEditTrack::Aplica_En_Seleccion() { return Aplica_Cambios(); }

bool TEditTrack::Une_Track(TVolGPS& otro, uint8_t continua) {
  Aplica_Cambios();
  if (Track == nullptr || &otro == Track || Conjunto.Num_Polilineas() == 0) return false;
  if (Track->Num_Puntos() + otro.Num_Puntos() >= Max_Puntos || puntos_.size() + size_t(otro.Num_Puntos()) >= Max_Puntos)
    return false;
  TPolilineaCoords& linea = Conjunto.Polilinea(0);
  {
    TThreadBlockElem bloqueo(&otro, false);
    bool primero = true;
    for (int i = 0; i < otro.Num_Puntos(); ++i) {
      if (!otro.Existe_Punto(i)) continue;
      // Kept as points taken out of the track: writing the line back puts
      // them in, whole, after the line's last point.
      auto* p = new TPuntVol(nullptr, otro.Punto(i));
      if (primero) p->Continua = continua;
      primero = false;
      retirados_.emplace_back(p);
      Anota_Punto(*p);
      TPuntoCoord c = p->Coord;
      c.Valor_Punto = float(puntos_.size());
      linea.Anyade_Punto(c);
    }
  }
  linea.Calcula_Partes();
  linea.Calcula_Limites();
  Aplica_Cambios();
  return true;
}

void TEditTrack::Marca_Modificado() {
  Aplica_Cambios();
  if (Track) Track->Marca_Modificado();
}
