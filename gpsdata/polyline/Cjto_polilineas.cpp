/*
 * Keeps a set of polylines together with the layers they name by number. Polylines are added
 * without being linked to a layer; Recalcula_Capas later resolves each Num_Capa to a layer,
 * creates the ones that are absent, counts uses and rebuilds the box of the whole set. Sorting,
 * layer removal and filtered saving go by the number and not by the resolved pointer. The
 * geometric searches project the polylines first and then test boxes before exact shapes. Methods
 * that move or reshape points must refresh each polyline's limits before the set's box is rebuilt
 * from them.
 */
#include "Cjto_polilineas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Binario_le.h"
#include "Diccionario.h"
#include "Idc_senderix.h"
#include "Monitor_proc.h"
#include "Proyecciones.h"
#include "Transformaciones.h"

using namespace binario_le;

namespace {

// The "layer" value of a parameter text, or false when it gives none.
bool Capa_De_Parametros(const char* parametros, int& capa) {
  // On false, capa is left untouched. Callers read that differently: Graba_Stream_Ex then writes
  // every polyline, while Elemento_Para_Copia gives no copy at all.
  if (parametros == nullptr || !*parametros) return false;
  TDiccionarioQOR d;
  d.Lee_Texto(parametros);
  DString v;
  if (!d.Busca("layer", v) || !v.Es_Numero()) return false;
  capa = int(v.Entero());
  return true;
}

// Goes down into sub-layers because Busca_Capa also links polylines to nested layers, whose counts
// would otherwise keep growing with each recount.
void Pon_Usos_A_Cero(TCapasPolilineas& capas) {
  for (int i = 0; i < capas.Num_Capas(); ++i) {
    capas.Capa(i).Usos = 0;
    if (capas.Capa(i).Subcapas) Pon_Usos_A_Cero(*capas.Capa(i).Subcapas);
  }
}

}  // namespace

TCjtoPolilineasCoords::TCjtoPolilineasCoords(TElementoGPS* padre)
    : TElementoGPS(TIPO_ELEM_CJTO_POLILINEAS, padre),
      Polilineas(1000, 1000, true),
      Capas(this, 0),
      Capas_Categoria(this, 1, true) {
  Proyeccion.Asigna_Tipo(0);
}

TCjtoPolilineasCoords::~TCjtoPolilineasCoords() {
  Parser_DBF.reset();
  Polilineas.Vacia();
}

// ---------------------------------------------------------------- element operations

void TCjtoPolilineasCoords::Vacia() {
  // Category layers are left as they are; only polylines, ordinary layers and the box are emptied.
  Polilineas.Vacia();
  Capas.Vacia();
  Limites_Conjunto.Vacia();
}

// Writes version, layers, polyline count and then the bodies. With a "layer" parameter only the
// polylines of that number are counted and written, but the layer block still goes out whole.
// Returns 0 for GPX, on a write error or when cancelled; in the last two cases the stream may
// already hold part of the set.
int TCjtoPolilineasCoords::Graba_Stream_Ex(TFicheroQOR& f, const char* formato, TMonitorProc* progreso,
                                           const char* parametros) {
  if (formato && Compara_Sin_Mayusculas(formato, "GPX") == 0) return 0;
  int capa = 0;
  const bool filtra = Capa_De_Parametros(parametros, capa);
  int n = 0;
  // The count precedes the bodies in the stream, so it is taken beforehand with the same test as
  // the writing loop; if the two tests differed, the count would not match the bodies that follow.
  for (int i = 0; i < Num_Polilineas(); ++i)
    if (!filtra || Polilinea(i).Num_Capa == capa) ++n;
  if (!Graba_I32(f, Version_Stream) || !Capas.Graba_Capas_Binario(f) || !Graba_I32(f, n)) return 0;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    if (filtra && p.Num_Capa != capa) continue;
    if (!p.Graba_Cuerpo(f, 1, Version_Stream)) return 0;
    if (progreso) {
      progreso->Avanza(1);
      if (progreso->Cancelado()) return 0;
    }
  }
  return 1;
}

int TCjtoPolilineasCoords::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  const int r = Graba_Stream_Ex(f, formato, nullptr, nullptr);
  // A GPX request is refused without a message, so a caller can tell an unsupported format from a
  // failed write.
  if (!r && !(formato && Compara_Sin_Mayusculas(formato, "GPX") == 0)) error = "Error writing the polyline set";
  return r;
}

void TCjtoPolilineasCoords::Cambia_Datum(int a, int b) {
  for (int i = 0; i < Num_Polilineas(); ++i) Polilinea(i).Cambia_Datum(a, b);
  Recalcula_Limites();
}

bool TCjtoPolilineasCoords::Anyade_Limites(TRectCoord& rect) {
  // An empty set can still contribute a box that was set some other way; false means there was
  // nothing to add.
  if (Num_Polilineas() == 0 && !Limites_Conjunto.Valido) return false;
  rect.Anyade_Rect(Limites_Conjunto);
  return true;
}

void TCjtoPolilineasCoords::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (int i = 0; i < Num_Polilineas(); ++i) lista.Inserta(&Polilinea(i));
}

int TCjtoPolilineasCoords::Indice_Hijo(const TElementoGPS* hijo) {
  for (int i = 0; i < Num_Polilineas(); ++i)
    if (&Polilinea(i) == hijo) return i;
  return -1;
}

int TCjtoPolilineasCoords::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  if (id == 2313) return Capas.Opciones_Campo(id, opciones);
  if (id == 2404) return Capas_Categoria.Opciones_Campo(id, opciones);
  return 0;
}

void TCjtoPolilineasCoords::Marca_Modificado() {
  // The box is brought up to date before the base class handles the change, so whoever reacts to
  // it sees current limits.
  Recalcula_Limites();
  TElementoGPS::Marca_Modificado();
}

// Takes over a polyline that may come from another set. Its layer pointer could refer to a layer
// of that other set, so it is cleared and stays null until Recalcula_Capas links it by Num_Capa.
void TCjtoPolilineasCoords::Toma_Polilinea(TPolilineaCoords* p) {
  Polilineas.Inserta(p);
  p->Asigna_Padre(this);
  p->Capa = nullptr;
}

int TCjtoPolilineasCoords::Anyade_Elemento(TElementoGPS* elem, int) {
  if (elem == nullptr) return 0;
  if (elem->Tipo == TIPO_ELEM_POLILINEA) {
    Toma_Polilinea(static_cast<TPolilineaCoords*>(elem));
    return 1;
  }
  if (elem->Tipo == TIPO_ELEM_CJTO_POLILINEAS && elem != this) {
    auto* otro = static_cast<TCjtoPolilineasCoords*>(elem);
    for (int i = 0; i < otro->Num_Polilineas(); ++i) Toma_Polilinea(&otro->Polilinea(i));
    // The polylines now belong to this set, so the other list is emptied without deleting them;
    // otherwise the delete below would destroy them. The other set's layers are not merged:
    // numbers unknown here get a default layer at the next Recalcula_Capas.
    otro->Polilineas.Vacia_Borrar(false);
    delete otro;
    return 1;
  }
  return 0;
}

bool TCjtoPolilineasCoords::Quita_Elemento(TElementoGPS* elem) {
  const int i = Indice_Hijo(elem);
  if (i < 0) return false;
  // Takes the polyline out without deleting it, unlike Borra_Elem; the caller is left with the
  // object.
  Polilineas.Quita_Elem(i);
  return true;
}

// Builds a separate set holding copies of one layer's polylines and of the ordinary layers. The
// caller owns the result; without a numeric "layer" value it is null.
TElementoGPS* TCjtoPolilineasCoords::Elemento_Para_Copia(const char* parametro) {
  int capa = 0;
  if (!Capa_De_Parametros(parametro, capa)) return nullptr;
  auto copia = std::make_unique<TCjtoPolilineasCoords>(nullptr);
  copia->Fichero = Fichero;
  copia->Proyeccion.Copia(&Proyeccion);
  Copia_Capas(copia->Capas, Capas);
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    if (p.Num_Capa != capa) continue;
    auto* q = new TPolilineaCoords(copia.get());
    q->Copia(p);
    copia->Anyade_Polilinea(q);
  }
  // The copies point at this set's layers until linked to their own.
  copia->Recalcula_Capas();
  return copia.release();
}

// ---------------------------------------------------------------- membership

int TCjtoPolilineasCoords::Anyade_Polilinea(TPolilineaCoords* p) {
  Polilineas.Inserta(p);
  p->Asigna_Padre(this);
  const int indice = Num_Polilineas() - 1;
  // With a table attached, the polyline's index doubles as its record number, so the record is
  // made for the position just taken.
  if (Parser_DBF) p->Datos_DBF = Parser_DBF->Anyade_Registro(indice);
  return indice;
}

// Hands a finished polyline to the consumer, which receives the pointer after the set has let go
// of it. False, with nothing changed, when no consumer is installed or the index is out of range.
bool TCjtoPolilineasCoords::Entrega_Terminada(int indice) {
  if (!consumidor_ || indice < 0 || indice >= Num_Polilineas()) return false;
  TPolilineaCoords* p = Polilineas.Quita_Elem(indice);
  if (!p) return false;
  if (Parser_DBF) {
    // Its record belongs to this set's table, which it leaves.
    p->Datos_DBF.reset();
    // The list has already closed the gap, so followers take their new index as record number.
    // Taking index 2 out of five leaves the old 3 and 4 at 2 and 3, and they are renumbered to
    // match.
    for (int i = indice; i < Num_Polilineas(); ++i)
      if (Polilinea(i).Datos_DBF) Polilinea(i).Datos_DBF->Pon_Registro(i);
    Parser_DBF->Borra_Registro(indice);
  }
  // Parent and layer are cleared before the call, since both belong to the set the polyline is
  // leaving.
  p->Asigna_Padre(nullptr);
  p->Capa = nullptr;
  consumidor_(p);
  return true;
}

// A label becomes a one-point polyline whose text is kept in Fichero.
void TCjtoPolilineasCoords::Anyade_Label(const TLabelCoord& label) {
  auto* p = new TPolilineaCoords(this);
  p->Tipo_Polilinea = POLIL_PUNTO;
  p->Anyade_Punto(label.Posicion);
  p->Fichero = label.Texto.Texto();
  p->Num_Capa = label.Capa;
  p->Calcula_Limites();
  Anyade_Polilinea(p);
}

bool TCjtoPolilineasCoords::Lee_Label(TLabelCoord& label, TFicheroQOR& f, bool grados) {
  // Only position and text come from the stream; the label's layer stays as the caller set it.
  return label.Posicion.Lee_Binario(f, grados) && f.Lee_DString(label.Texto);
}

void TCjtoPolilineasCoords::Borra_Polilinea(int indice) {
  if (indice < 0 || indice >= Num_Polilineas()) return;
  TPolilineaCoords* p = &Polilinea(indice);
  // The parent is offered the deletion first; the set deletes the polyline itself only when there
  // is no parent or Borra_Hijo returns 0.
  if (Padre() == nullptr || Padre()->Borra_Hijo(p) == 0) {
    Polilineas.Borra_Elem(indice);
    Marca_Modificado();
  }
  if (Parser_DBF) {
    for (int i = indice; i < Num_Polilineas(); ++i)
      if (Polilinea(i).Datos_DBF) Polilinea(i).Datos_DBF->Pon_Registro(i);
    Parser_DBF->Borra_Registro(indice);
  }
}

void TCjtoPolilineasCoords::Borra_Polilinea_Elemento(TPolilineaCoords* p) {
  const int i = Indice_Hijo(p);
  if (i >= 0) Borra_Polilinea(i);
}

// ---------------------------------------------------------------- layers

void TCjtoPolilineasCoords::Recalcula_Capas(const bool* parar) {
  Limites_Conjunto.Vacia();
  Pon_Usos_A_Cero(Capas);
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    TCapaPolilineas* capa = Capas.Busca_Capa(p.Num_Capa);
    if (capa == nullptr) {
      // An unknown number gets a visible layer without zoom limit or given colours; number 7 is
      // named "Layer-7". Later polylines with the same number then find it.
      capa = Capas.Anyade_Capa(p.Num_Capa, true, 0, nullptr, nullptr, -1);
      capa->Nombre_Capa.Formatea("Layer-%d", p.Num_Capa);
    }
    p.Capa = capa;
    ++capa->Usos;
    p.Calcula_Limites();
    Limites_Conjunto.Anyade_Caja(p.Limites);
    if (parar && *parar) break;
  }
}

void TCjtoPolilineasCoords::Refresca_Capas() {
  // The recount has to come first and run to its end, because Quita_Capas_Vacias drops layers
  // according to Usos.
  Recalcula_Capas();
  Capas.Quita_Capas_Vacias();
}

// Orders polylines by the position of their layer among the top-level ones; a number found only in
// a sub-layer counts as not listed. With layers 5 and 9, polylines numbered 9, 5, 7, 5 get keys 1,
// 0, 2, 0 and end up as 5, 5, 9, 7.
void TCjtoPolilineasCoords::Ordena_Por_Capas() {
  const int n = Num_Polilineas();
  std::vector<TPolilineaCoords*> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = &Polilinea(i);
  auto orden = [this](const TPolilineaCoords* p) {
    for (int k = 0; k < Capas.Num_Capas(); ++k)
      if (Capas.Capa(k).Id == p->Num_Capa) return k;
    return Capas.Num_Capas();  // layers the set does not list go last
  };
  std::vector<int> claves(static_cast<size_t>(n));
  std::vector<int> idx(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    claves[size_t(i)] = orden(v[size_t(i)]);
    idx[size_t(i)] = i;
  }
  // The stable sort keeps the existing order of polylines within a layer.
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return claves[size_t(a)] < claves[size_t(b)]; });
  // The list is emptied without deleting, as v still holds the same objects for reinsertion.
  Polilineas.Vacia_Borrar(false);
  for (int i : idx) Polilineas.Inserta(v[size_t(i)]);
  Ordenado_Por_Capas = true;
}

void TCjtoPolilineasCoords::Borra_Capa(TCapaPolilineas* capa, bool borra_polilineas) {
  if (capa == nullptr) return;
  // Saved now because Quita_Capa deletes the layer.
  const int id = capa->Id;
  // Which set held the layer decides what is compared below: Subtipo for a category layer,
  // Num_Capa for an ordinary one.
  const bool categoria = Capas_Categoria.Quita_Capa(capa);
  if (!categoria && !Capas.Quita_Capa(capa)) return;
  if (!borra_polilineas) return;
  // Runs backwards so that a removal does not shift the indices still to be visited.
  for (int i = Num_Polilineas() - 1; i >= 0; --i) {
    const TPolilineaCoords& p = Polilinea(i);
    if ((categoria ? int(p.Subtipo) : p.Num_Capa) == id) Polilineas.Borra_Elem(i);
  }
}

void TCjtoPolilineasCoords::Quita_Atributos_Propios() {
  // Without attributes of their own, polylines fall back on the style of their layer.
  for (int i = 0; i < Num_Polilineas(); ++i) Polilinea(i).Atributos.reset();
}

// ---------------------------------------------------------------- geometry

bool TCjtoPolilineasCoords::Proyecta_Todas(const TProyeccionVirtual* p) {
  if (p == nullptr) return false;
  for (int i = 0; i < Num_Polilineas(); ++i) Polilinea(i).Proyecta(p);
  return true;
}

// Also projects the polyline for this view, and a failed projection counts as not visible. Only
// the polyline's own limit is checked here, not its layer's zoom range: a limit of 50 hides it at
// 80, and 0 means no limit.
bool TCjtoPolilineasCoords::Polilinea_Visible(IDCcoord& vista, TPolilineaCoords& p, double pixels_metro) {
  const TProyeccion* holder = vista.Get_Proyeccion();
  if (!p.Proyecta(holder ? holder->Proyeccion() : nullptr, vista.Coordenadas_Planas)) return false;
  if (p.Atributos && p.Atributos->Max_Metros_Pixel > 0 && p.Atributos->Max_Metros_Pixel < pixels_metro) return false;
  return true;
}

int TCjtoPolilineasCoords::Busca_Poligono_Contiene(const TPuntoCoord& c, const TProyeccionVirtual* p) {
  if (!Proyecta_Todas(p)) return -1;
  // Searches from the end, so the last of several overlapping areas wins; after Ordena_Por_Area
  // that is the smallest. The box test spares the exact one for most candidates.
  for (int i = Num_Polilineas() - 1; i >= 0; --i) {
    TPolilineaCoords& q = Polilinea(i);
    if (q.Tipo_Polilinea == POLIL_AREA && q.Limites.Contiene(c) && q.Contiene(c, p)) return i;
  }
  return -1;
}

// Selection sort that puts the largest areas first. Shapes that are not areas have key 0 and, like
// areas of 1 or less, are never picked, so they drift behind: keys 0, 5, 9 become 9, 5, 0. The
// order among those left behind is not preserved.
void TCjtoPolilineasCoords::Ordena_Por_Area() {
  const int n = Num_Polilineas();
  std::vector<double> clave(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    if (Polilinea(i).Tipo_Polilinea == POLIL_AREA) clave[size_t(i)] = std::fabs(Polilinea(i).Area());
  for (int i = 0; i + 1 < n; ++i) {
    int j = -1;
    for (int k = i; k < n; ++k)
      if (clave[size_t(k)] > 1 && (j < 0 || clave[size_t(k)] > clave[size_t(j)])) j = k;
    if (j > i) {
      Polilineas.Intercambia_Elems(i, j);
      std::swap(clave[size_t(i)], clave[size_t(j)]);
    }
  }
}

// Moves to the Capa_Repetidas layer each polyline whose valid points all lie within the tolerance
// of earlier polylines, on a vertex or along a segment. Several earlier polylines may cover it
// between them.
void TCjtoPolilineasCoords::Marca_Aristas_Repetidas(double tolerancia, const TProyeccionVirtual* p) {
  if (!Proyecta_Todas(p)) return;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& pi = Polilinea(i);
    std::vector<bool> marcado(size_t(pi.Num_Puntos()));
    int quedan = 0;
    for (int v = 0; v < pi.Num_Puntos(); ++v)
      if (pi.Punto(v).Es_Valida()) {
        // True means the point is still uncovered; quedan counts those points and lets the search
        // stop once it reaches 0.
        marcado[size_t(v)] = true;
        ++quedan;
      }
    if (quedan == 0) continue;
    for (int l = 0; l < i && quedan > 0; ++l) {
      TPolilineaCoords& pl = Polilinea(l);
      // Polylines already found to be repeated do not serve as reference, so of two equal ones the
      // first stays and only the second moves.
      if (pl.Num_Capa == Capa_Repetidas || !pl.Limites.Solapa(pi.Limites)) continue;
      for (int v = 0; v < pi.Num_Puntos(); ++v) {
        if (!marcado[size_t(v)]) continue;
        int a, b, s;
        if (pl.Busca_Punto_Cercano(pi.Punto(v), a, b, s, tolerancia, nullptr, nullptr, p,
                                   BUSCA_VERTICES | BUSCA_SEGMENTOS)) {
          marcado[size_t(v)] = false;
          --quedan;
        }
      }
    }
    if (quedan == 0) {
      pi.Num_Capa = Capa_Repetidas;
      pi.Capa = nullptr;
    }
  }
  // Links the moved polylines to their new layer, creating it if needed, and corrects the use
  // counts.
  Recalcula_Capas();
}

bool TCjtoPolilineasCoords::Admite_Tipo(int tipo) {
  // A shapefile holds a single geometry type, so once it has a polyline only the type of the first
  // one is accepted.
  if (Padre() == nullptr || !Padre()->Fichero.Es_Extension("shp") || Num_Polilineas() == 0) return true;
  return Polilinea(0).Tipo_Polilinea == tipo;
}

// Gives 3 divided by the mean segment length: segments of 10 and 20 average 15 and yield 0.2.
// Without segments it is 1000 if there are single points, else 1; a mean under 1e-6 also gives 1,
// which avoids dividing by almost zero.
double TCjtoPolilineasCoords::Escala_Detalle() {
  const bool utm = Proyeccion.Tipo() == 0;
  double total = 0;
  int64_t segmentos = 0, puntos = 0;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilinea(i);
    if (p.Num_Puntos() == 1) ++puntos;
    for (int k = 1; k < p.Num_Puntos(); ++k) {
      const double d = p.Punto(k - 1).Distancia(p.Punto(k), utm ? 0 : 1);
      if (d >= 0) total += d;
      ++segmentos;
    }
  }
  if (segmentos == 0) return puntos > 0 ? 1000 : 1;
  const double m = total / double(segmentos);
  return m >= 1e-6 ? 3 / m : 1;
}

int64_t TCjtoPolilineasCoords::Memoria_Total() const {
  int64_t t = 0;
  for (int i = 0; i < Polilineas.Num_Elems(); ++i) t += Polilineas.Elem_Const(i).Memoria();
  return t;
}

// Shifts the set by a transformation fitted to auxiliary vectors: the first point of each is where
// something is, the second where it should go. False, with nothing moved, when no vector is usable
// or the fit fails.
bool TCjtoPolilineasCoords::Desplazar_Matriz() {
  std::vector<vector2D> origen, destino;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilinea(i);
    if (p.Tipo_Polilinea != POLIL_VECTOR_AUX || p.Num_Puntos() < 2) continue;
    vector2D a, b;
    if (!Proyeccion.Grados_a_XY(p.Punto(0), a, -1) || !Proyeccion.Grados_a_XY(p.Punto(1), b, -1)) continue;
    origen.push_back(a);
    destino.push_back(b);
  }
  if (origen.empty()) return false;
  TMatriz3 m;
  if (!Calcula_Transformacion(int(origen.size()), origen.data(), destino.data(), false, m)) return false;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    // The vectors themselves stay put, so they still show the shift that was asked for.
    if (p.Tipo_Polilinea == POLIL_VECTOR_AUX) continue;
    for (int k = 0; k < p.Num_Puntos(); ++k) {
      TPuntoCoord& c = p.Punto(k);
      vector2D xy;
      // A point that cannot be converted either way keeps its old position.
      if (!Proyeccion.Grados_a_XY(c, xy, -1)) continue;
      TPuntoCoord nuevo;
      if (!Proyeccion.XY_a_Grados(m.Transforma_Punto(xy), nuevo, -1)) continue;
      c.Longitud = nuevo.Longitud;
      c.Latitud = nuevo.Latitud;
    }
    // The projected points were computed from the old coordinates, so they are dropped.
    p.Puntos_Proy.clear();
    // Needed here because Recalcula_Limites trusts limits that are already valid and would keep
    // the old box.
    p.Calcula_Limites();
  }
  Recalcula_Limites();
  return true;
}

void TCjtoPolilineasCoords::Recalcula_Limites() {
  Limites_Conjunto.Vacia();
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    if (!p.Limites.Es_Valida()) p.Calcula_Limites();
    Limites_Conjunto.Anyade_Caja(p.Limites);
  }
}
