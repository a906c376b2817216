/*
 * Records edits as steps and plays them back from the newest. A polyline step carries a content
 * copy: undoing or redoing it puts the copy into the set, takes the polyline out, or swaps the two
 * contents, and the step then moves to the opposite list, so one object serves both directions. An
 * element step leaves its list, is applied once and is destroyed. Changes and deletions are
 * recorded before they happen, additions and moves afterwards. Steps do not own the live elements
 * they point at, so these are looked up again before being touched.
 */
#include "Deshacer.h"

#include <atomic>

#include "Baliza.h"
#include "Cjto_polilineas.h"
#include "Polilineas.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// One count for all threads: a guard held on one thread also makes the element history refuse
// calls from another.
std::atomic<int> guardas_activas{0};

// The content of o, and nothing left of d's own: attributes, font and rings
// that o lacks are dropped too, so a restored polyline is exactly as it was.
void Copia_Exacta(TPolilineaCoords& d, const TPolilineaCoords& o) {
  d.Copia(o);
  if (!o.Atributos) d.Atributos.reset();
  if (o.Fuente)
    d.Fuente = std::make_unique<TAttrFont>(*o.Fuente);
  else
    d.Fuente.reset();
  d.Tipo_Dato_Aux = o.Tipo_Dato_Aux;
}

// An empty element of a kind the history records, under the holder.
std::unique_ptr<TElementoGPS> Elemento_Vacio(int tipo, TElementoGPS* contenedor) {
  switch (tipo) {
    case TIPO_ELEM_BALIZA: return std::make_unique<TBaliza>(contenedor);
    case TIPO_ELEM_PUNTO_VUELO: return std::make_unique<TPuntVol>(contenedor);
    case TIPO_ELEM_RUTA: return std::make_unique<TRuta>(contenedor);
    default: return nullptr;
  }
}

// What an IGC signature covers of a track's points, folded into one value.
uint64_t Huella_Track(TVolGPS& t) {
  // Each byte is XORed in and the result multiplied, so the order of the values matters as well as
  // the values. The multiplication wraps at 64 bits, which is well defined for unsigned types.
  uint64_t h = 1469598103934665603ull;
  auto suma = [&h](const void* d, size_t n) {
    const auto* b = static_cast<const unsigned char*>(d);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  TThreadBlockElem bloqueo(&t, false);
  const int32_t n = t.Num_Puntos();
  // The count includes points that Existe_Punto rejects, so a gap still weighs in although its
  // values are skipped below.
  suma(&n, sizeof n);
  for (int i = 0; i < n; ++i) {
    if (!t.Existe_Punto(i)) continue;
    const TPuntVol& p = t.Punto(i);
    // Copying the values into an array of doubles keeps any padding bytes of the point out of the
    // hash. They are compared bit for bit, so even a rounding difference counts as a change.
    const double v[] = {p.Coord.Longitud, p.Coord.Latitud, p.Coord.Altitud, p.Alt_GPS, p.Alt_Baro, p.Hora.Segundos()};
    suma(v, sizeof v);
    suma(&p.Continua, sizeof p.Continua);
  }
  return h;
}

// Must run while the point to be deleted is still in the track, because the fingerprint has to
// describe the track as it was signed. Returns null when the holder is not a track or has no
// signature data to keep.
std::unique_ptr<TFirmaTrackUndo> Firma_De(TElementoGPS* contenedor) {
  auto* t = dynamic_cast<TVolGPS*>(contenedor);
  if (!t || (t->IGC_Original.Es_Vacia() && t->Registro_G.Es_Vacia() && !t->Firmado)) return nullptr;
  auto f = std::make_unique<TFirmaTrackUndo>();
  f->IGC_Original = t->IGC_Original;
  f->Registro_G = t->Registro_G;
  f->Registro_A = t->Datos_IGC.Registro_A;
  f->Firmado = t->Firmado;
  f->Firma_Propia = t->Firma_Propia;
  f->Huella = Huella_Track(*t);
  return f;
}

// Runs once the point is back in the track. If another point was edited in between, or the point
// did not return to the same place with the same values, the fingerprints differ and the track
// keeps the texts it has now.
void Repone_Firma(TElementoGPS* contenedor, const TFirmaTrackUndo& f) {
  auto* t = dynamic_cast<TVolGPS*>(contenedor);
  if (!t || Huella_Track(*t) != f.Huella) return;
  t->IGC_Original = f.IGC_Original;
  t->Registro_G = f.Registro_G;
  t->Datos_IGC.Registro_A = f.Registro_A;
  t->Firmado = f.Firmado;
  t->Firma_Propia = f.Firma_Propia;
}

}  // namespace

TNoReentrar::TNoReentrar() { ++guardas_activas; }
TNoReentrar::~TNoReentrar() { --guardas_activas; }
bool TNoReentrar::Activo() { return guardas_activas.load() > 0; }

// ---------------------------------------------------------------- polylines

TUnUndoEditLineas::TUnUndoEditLineas(TPolilineaCoords* polilinea, std::unique_ptr<TPolilineaCoords> copia,
                                     bool borrada, bool creada, bool agrupada)
    : Polilinea(nullptr), Copia(std::move(copia)), Borrada(borrada), Creada(creada), Agrupada(agrupada) {
  Pon_Polilinea(polilinea);
}

TUnUndoEditLineas::~TUnUndoEditLineas() = default;

// Address and id are set together so they cannot disagree. Id 0 means no polyline, and
// Indice_En_Propietario answers -1 for it.
void TUnUndoEditLineas::Pon_Polilinea(TPolilineaCoords* p) {
  Polilinea = p;
  Id_Polilinea = p ? p->Id_Elemento() : 0;
}

TUndoEditLineas::TUndoEditLineas() : deshacer_(100, 100, true), rehacer_(20, 20, true) {}

TUndoEditLineas::~TUndoEditLineas() = default;

// A null owner counts as id 0, so it also empties the lists once a set has been recorded. While
// id_propietario_ is still 0 there is nothing to compare with, and the first set is simply taken
// on.
void TUndoEditLineas::Comprueba_Propietario(TCjtoPolilineasCoords* propietario) {
  const uint64_t id = propietario ? propietario->Id_Elemento() : 0;
  if (id_propietario_ != 0 && id != id_propietario_) {
    // Steps of another set must not reach this one: redo steps go too.
    deshacer_.Vacia();
    rehacer_.Vacia();
  }
  propietario_ = propietario;
  id_propietario_ = id;
}

int TUndoEditLineas::Indice_En_Propietario(const TUnUndoEditLineas& paso) const {
  if (propietario_ == nullptr || paso.Id_Polilinea == 0) return -1;
  for (int i = 0; i < propietario_->Num_Polilineas(); ++i)
    if (propietario_->Polilinea(i).Id_Elemento() == paso.Id_Polilinea) return i;
  return -1;
}

// The copy is complete and separate, so later edits of the live polyline do not reach it. Past
// Max_Pasos the oldest step goes: recording a 21st drops index 0. That may cut the start off a
// group, and Deshace then stops when the list runs out.
void TUndoEditLineas::Anota_Paso(TCjtoPolilineasCoords* propietario, TPolilineaCoords* polilinea, bool borrada,
                                 bool creada, bool agrupada) {
  Comprueba_Propietario(propietario);
  if (propietario == nullptr || polilinea == nullptr) return;
  auto copia = std::make_unique<TPolilineaCoords>(propietario);
  Copia_Exacta(*copia, *polilinea);
  deshacer_.Inserta(new TUnUndoEditLineas(polilinea, std::move(copia), borrada, creada, agrupada));
  while (deshacer_.Num_Elems() > Max_Pasos) deshacer_.Borra_Elem(0);
  rehacer_.Vacia();
}

void TUndoEditLineas::Repone(TUnUndoEditLineas& paso) {
  auto* p = new TPolilineaCoords(propietario_);
  Copia_Exacta(*p, *paso.Copia);
  propietario_->Anyade_Polilinea(p);
  // The polyline is back as a new object: every step about it follows it,
  // so earlier changes of it can still be undone.
  const uint64_t antiguo = paso.Id_Polilinea;
  // The old id is held in a local because paso is itself in one of these lists: once the loop
  // renames it, paso.Id_Polilinea no longer matches the steps still to visit. For example, with an
  // edit and then a deletion of polyline 7, undoing the deletion makes polyline 12, and the edit
  // step must now name 12 to be undone next.
  for (VectorP<TUnUndoEditLineas>* lista : {&deshacer_, &rehacer_})
    for (int i = 0; i < lista->Num_Elems(); ++i)
      if (lista->Elem(i).Id_Polilinea == antiguo) lista->Elem(i).Pon_Polilinea(p);
  paso.Pon_Polilinea(p);
  p->Marca_Modificado();
}

// The inverse of Repone, used to undo a creation and to redo a deletion. The content is saved
// before Borra_Polilinea, since the copy is all that Repone will have to rebuild from. Nothing
// happens if the polyline is no longer in the set.
void TUndoEditLineas::Retira(TUnUndoEditLineas& paso) {
  const int i = Indice_En_Propietario(paso);
  if (i < 0) return;
  Copia_Exacta(*paso.Copia, propietario_->Polilinea(i));
  propietario_->Borra_Polilinea(i);
  paso.Polilinea = nullptr;  // gone; its id names it until it comes back
  propietario_->Marca_Modificado();
}

// After the swap the copy holds what was just replaced, so the same call serves undo and redo.
// With content B live and A in the step, undo leaves A live and B in the step; redo swaps them
// back.
void TUndoEditLineas::Intercambia(TUnUndoEditLineas& paso) {
  const int i = Indice_En_Propietario(paso);
  if (i < 0) return;
  TPolilineaCoords& p = propietario_->Polilinea(i);
  TPolilineaCoords tmp(propietario_);
  Copia_Exacta(tmp, p);
  Copia_Exacta(p, *paso.Copia);
  Copia_Exacta(*paso.Copia, tmp);
  p.Marca_Modificado();
}

// Replaces any action the last step already had. When there is no step, the action passed in is
// destroyed on return.
bool TUndoEditLineas::Pon_Accion(std::unique_ptr<TAccionUndoLineas> accion) {
  if (deshacer_.Num_Elems() == 0) return false;
  deshacer_.Elem(deshacer_.Num_Elems() - 1).Accion = std::move(accion);
  return true;
}

// The missing copy is what marks a step as action only: Deshace and Rehace test it before the
// three flags, so the flags are not consulted to choose a polyline operation.
void TUndoEditLineas::Anota_Accion(TCjtoPolilineasCoords* propietario, std::unique_ptr<TAccionUndoLineas> accion) {
  Comprueba_Propietario(propietario);
  if (propietario == nullptr || accion == nullptr) return;
  auto* paso = new TUnUndoEditLineas(nullptr, nullptr, false, false, false);
  paso->Accion = std::move(accion);
  deshacer_.Inserta(paso);
  while (deshacer_.Num_Elems() > Max_Pasos) deshacer_.Borra_Elem(0);
  rehacer_.Vacia();
}

// Works backwards until it has undone a step that is not grouped. With A ungrouped and B and C
// grouped, it undoes C, B and A, leaving A last in the redo list, which is where Rehace starts.
// The owner is checked again on each round because an action may have run in between.
void TUndoEditLineas::Deshace(TCjtoPolilineasCoords* propietario) {
  for (;;) {
    Comprueba_Propietario(propietario);
    if (propietario == nullptr || deshacer_.Num_Elems() == 0) return;
    const int ultimo = deshacer_.Num_Elems() - 1;
    TUnUndoEditLineas& paso = deshacer_.Elem(ultimo);
    if (!paso.Copia) {
      // Only an action: it goes to the redo steps with it.
      paso.Accion->Deshace();
      rehacer_.Inserta(deshacer_.Quita_Elem(ultimo));
      if (!paso.Agrupada) return;
      continue;
    }
    if (paso.Borrada)
      Repone(paso);
    else if (paso.Creada)
      Retira(paso);
    else
      Intercambia(paso);
    if (paso.Accion) {
      // The flag and the action are taken out first because Borra_Elem destroys the step. The
      // action runs last, with both lists already settled, so it finds a consistent history if it
      // uses it.
      const bool agrupada = paso.Agrupada;
      std::unique_ptr<TAccionUndoLineas> accion = std::move(paso.Accion);
      deshacer_.Borra_Elem(ultimo);
      rehacer_.Vacia();
      accion->Deshace();
      if (!agrupada) return;
      continue;
    }
    rehacer_.Inserta(deshacer_.Quita_Elem(ultimo));
    // The reference is still good here: the step was handed to the redo list, not destroyed.
    if (!paso.Agrupada) return;
  }
}

// Runs forwards, so the end of a group shows in the next step rather than in the one just redone:
// after A it looks at B, sees that it is grouped and goes on.
void TUndoEditLineas::Rehace(TCjtoPolilineasCoords* propietario) {
  for (;;) {
    Comprueba_Propietario(propietario);
    if (propietario == nullptr || rehacer_.Num_Elems() == 0) return;
    const int ultimo = rehacer_.Num_Elems() - 1;
    TUnUndoEditLineas& paso = rehacer_.Elem(ultimo);
    if (!paso.Copia) {
      // A refused action stops the redo in the middle of a group; the steps already redone stay
      // done and can be undone.
      if (!paso.Accion->Rehace()) {
        // What follows it was done on what it made.
        rehacer_.Vacia();
        return;
      }
    } else if (paso.Borrada)
      Retira(paso);
    else if (paso.Creada)
      Repone(paso);
    else
      Intercambia(paso);
    // No trimming is needed: recording empties the redo list, and undo and redo only move steps
    // across, so both lists together stay within Max_Pasos.
    deshacer_.Inserta(rehacer_.Quita_Elem(ultimo));
    if (rehacer_.Num_Elems() == 0 || !rehacer_.Elem(rehacer_.Num_Elems() - 1).Agrupada) return;
  }
}

// ---------------------------------------------------------------- elements

TUnUndoEditElementoGPS::TUnUndoEditElementoGPS() = default;
TUnUndoEditElementoGPS::~TUnUndoEditElementoGPS() = default;

TUndoEditElementoGPS::TUndoEditElementoGPS(TDocumentoUndo* documento) : documento_(documento), pasos_(10, 10, true) {}

TUndoEditElementoGPS::~TUndoEditElementoGPS() = default;

bool TUndoEditElementoGPS::Sigue_En_Documento(const TElementoGPS* e, uint64_t id) const {
  // The document is asked first: an element deleted meanwhile must not be
  // read, and its id only tells a reused address from the element.
  return e != nullptr && documento_ != nullptr && documento_->Contiene(e) && e->Id_Elemento() == id;
}

// The Activo test must come before the guard, which would otherwise make it true. The guard then
// keeps anything the copying sets off from being recorded.
bool TUndoEditElementoGPS::Anota_Edicion(TElementoGPS* elemento, int tipo) {
  if (TNoReentrar::Activo()) return false;
  TNoReentrar guarda;
  if (elemento == nullptr || elemento->Padre() == nullptr) return false;
  if (tipo < UNDO_BORRADO || tipo > UNDO_CAMBIADO) return false;
  const int clase = elemento->Tipo;
  if (clase != TIPO_ELEM_BALIZA && clase != TIPO_ELEM_PUNTO_VUELO && clase != TIPO_ELEM_RUTA) return false;
  auto paso = std::make_unique<TUnUndoEditElementoGPS>();
  paso->Contenedor = elemento->Padre();
  paso->Id_Contenedor = paso->Contenedor->Id_Elemento();
  paso->Tipo = tipo;
  // A deletion leaves no element to point at later; its undo works from the saved copy alone.
  if (tipo != UNDO_BORRADO) {
    paso->Elemento = elemento;
    paso->Id_Elemento = elemento->Id_Elemento();
  }
  paso->Guardado = Elemento_Vacio(clase, paso->Contenedor);
  if (!paso->Guardado || !elemento->Copia_En(clase, paso->Guardado.get())) return false;
  if (tipo == UNDO_BORRADO && clase == TIPO_ELEM_PUNTO_VUELO) paso->Firma = Firma_De(paso->Contenedor);
  pasos_.Inserta(paso.release());
  return true;
}

// Called after the move, so Padre is already the new holder; if it equals origen nothing moved and
// no step is made.
bool TUndoEditElementoGPS::Anota_Movimiento(TElementoGPS* elemento, TElementoGPS* origen) {
  if (TNoReentrar::Activo()) return false;
  TNoReentrar guarda;
  if (!elemento || !origen || !elemento->Padre() || elemento->Padre() == origen) return false;
  auto paso = std::make_unique<TUnUndoEditElementoGPS>();
  paso->Tipo = UNDO_MOVIDO;
  paso->Elemento = elemento;
  paso->Id_Elemento = elemento->Id_Elemento();
  paso->Contenedor = origen;
  paso->Id_Contenedor = origen->Id_Elemento();
  pasos_.Inserta(paso.release());
  return true;
}

bool TUndoEditElementoGPS::Anota_Cambio_Campo(TElementoGPS* elemento, int id) {
  if (TNoReentrar::Activo() || elemento == nullptr) return false;
  TValCampo anterior;
  {
    // This guard must end with its block, because the overload called next refuses to record while
    // one is active.
    TNoReentrar guarda;
    elemento->Retorna_Val_Campo_Global(id, anterior, true, false);
  }
  return Anota_Cambio_Campo(elemento, id, anterior);
}

// A field step needs only the element to be undone, so an element without a parent is accepted,
// with 0 as the holder's id.
bool TUndoEditElementoGPS::Anota_Cambio_Campo(TElementoGPS* elemento, int id, const TValCampo& anterior) {
  if (TNoReentrar::Activo()) return false;
  TNoReentrar guarda;
  if (elemento == nullptr) return false;
  auto paso = std::make_unique<TUnUndoEditElementoGPS>();
  paso->Tipo = UNDO_CAMPO;
  paso->Elemento = elemento;
  paso->Id_Elemento = elemento->Id_Elemento();
  paso->Contenedor = elemento->Padre();
  paso->Id_Contenedor = paso->Contenedor ? paso->Contenedor->Id_Elemento() : 0;
  paso->Id_Campo = id;
  paso->Valor_Anterior = anterior;
  pasos_.Inserta(paso.release());
  return true;
}

// The refusals come before the step takes the pointer, so the caller still owns the group on
// false. Trimming drops the oldest steps of any kind: after 25 field steps, one raster step makes
// 26 and the first 6 go.
bool TUndoEditElementoGPS::Anota_Edicion_Raster(TUndoVirtual* grupo) {
  if (TNoReentrar::Activo() || grupo == nullptr) return false;
  TNoReentrar guarda;
  auto* paso = new TUnUndoEditElementoGPS();
  paso->Tipo = UNDO_RASTER;
  paso->Grupo_Raster.reset(grupo);
  pasos_.Inserta(paso);
  while (pasos_.Num_Elems() > Max_Pasos_Raster) pasos_.Borra_Elem(0);
  return true;
}

// The guard stays up for the whole undo, so recording calls made by the setters and holders it
// runs answer false.
bool TUndoEditElementoGPS::Deshace() {
  if (TNoReentrar::Activo()) return false;
  TNoReentrar guarda;
  if (pasos_.Num_Elems() == 0) return false;
  // Out of the list first: whatever the undo does, the step is gone after it.
  std::unique_ptr<TUnUndoEditElementoGPS> paso(pasos_.Quita_Elem(pasos_.Num_Elems() - 1));
  bool hecho = false;
  switch (paso->Tipo) {
    case UNDO_BORRADO:
      if (paso->Guardado && Sigue_En_Documento(paso->Contenedor, paso->Id_Contenedor)) {
        // The holder owns the element once it takes it: the step lets go of it first.
        TElementoGPS* e = paso->Guardado.release();
        hecho = paso->Contenedor->Anyade_Elemento(e, 0) != 0;
        // The holder refused the element, so the step takes it back and frees it when it ends.
        if (!hecho) paso->Guardado.reset(e);
        else paso->Contenedor->Marca_Modificado();
        if (hecho && paso->Firma) Repone_Firma(paso->Contenedor, *paso->Firma);
      }
      break;
    case UNDO_ANYADIDO:
      // Quita_Elemento deletes the element, so the step's pointer is cleared at once.
      if (Sigue_En_Documento(paso->Elemento, paso->Id_Elemento)) {
        documento_->Quita_Elemento(paso->Elemento);
        paso->Elemento = nullptr;
        paso->Guardado.reset();
        hecho = true;
        // The holder's file still has the element.
        if (Sigue_En_Documento(paso->Contenedor, paso->Id_Contenedor)) paso->Contenedor->Marca_Modificado();
      }
      break;
    case UNDO_CAMBIADO:
      // The saved content is written into the live element, which keeps its address and id, so
      // older steps about it still find it.
      if (paso->Guardado && Sigue_En_Documento(paso->Elemento, paso->Id_Elemento))
        hecho = paso->Guardado->Copia_En(paso->Guardado->Tipo, paso->Elemento);
      if (hecho) paso->Elemento->Marca_Modificado();
      break;
    case UNDO_CAMPO:
      if (Sigue_En_Documento(paso->Elemento, paso->Id_Elemento))
        hecho = paso->Elemento->Asigna_Val_Campo(paso->Id_Campo, paso->Valor_Anterior);
      if (hecho) paso->Elemento->Marca_Modificado();
      break;
    case UNDO_MOVIDO:
      if (Sigue_En_Documento(paso->Elemento, paso->Id_Elemento) &&
          Sigue_En_Documento(paso->Contenedor, paso->Id_Contenedor)) {
        TElementoGPS* e = paso->Elemento;
        TElementoGPS* ahora = e->Padre();
        // The element must leave its present holder before the other takes it, and its parent is
        // set before Anyade_Elemento so the new holder receives it already as its own.
        if (ahora && ahora->Quita_Elemento(e)) {
          e->Asigna_Padre(paso->Contenedor);
          hecho = paso->Contenedor->Anyade_Elemento(e, 0) != 0;
          if (!hecho) {
            // The old holder refuses it now: it stays where it was.
            e->Asigna_Padre(ahora);
            ahora->Anyade_Elemento(e, 0);
          } else {
            ahora->Marca_Modificado();
            paso->Contenedor->Marca_Modificado();
          }
        }
      }
      break;
    case UNDO_RASTER:
      if (paso->Grupo_Raster) hecho = paso->Grupo_Raster->Deshace();
      break;
    default: break;
  }
  if (hecho && documento_) documento_->Refresca();
  return hecho;
}
