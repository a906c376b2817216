#pragma once
// Undo of edits. The viewer keeps two histories: one of polyline changes in
// the polyline set being edited (undone and redone, alone or in groups), and
// one of edits of single waypoints, track points and routes and of raster
// edits (undone only). A process-wide re-entry guard keeps the changes an
// undo makes from being recorded as new steps.
//
// Steps name the elements they are about by id as well as by address, so an
// element deleted meanwhile (and its memory reused) is never taken for it.
#include <cstdint>
#include <memory>

#include "Valor_campo.h"
#include "Vectorq.h"

class TCjtoPolilineasCoords;
class TElementoGPS;
class TPolilineaCoords;

// An undoable step kept by another layer (a raster undo group).
class TUndoVirtual {
 public:
  virtual ~TUndoVirtual() = default;
  // True when something changed.
  virtual bool Deshace() = 0;
};

// While any guard lives, the element history refuses every operation.
// Guards nest: the flag clears when the outermost one ends.
class TNoReentrar {
 public:
  TNoReentrar();
  ~TNoReentrar();
  TNoReentrar(const TNoReentrar&) = delete;
  TNoReentrar& operator=(const TNoReentrar&) = delete;
  static bool Activo();
};

// ---------------------------------------------------------------- polylines

// What a polyline step undoes besides the polyline itself. Given to a step
// of a polyline (Pon_Accion), the step is not redone: undoing it empties the
// redo steps. A step of its own (Anota_Accion) is redone by the action.
class TAccionUndoLineas {
 public:
  virtual ~TAccionUndoLineas() = default;
  virtual void Deshace() = 0;
  // False when it cannot be redone: the redo steps go then.
  virtual bool Rehace() { return false; }
};

// One polyline step: the polyline of the owner's list it is about and a
// separate copy holding the content to restore.
class TUnUndoEditLineas {
 public:
  TUnUndoEditLineas(TPolilineaCoords* polilinea, std::unique_ptr<TPolilineaCoords> copia, bool borrada,
                    bool creada, bool agrupada);
  ~TUnUndoEditLineas();

  void Pon_Polilinea(TPolilineaCoords* p);

  TPolilineaCoords* Polilinea;  // not owned; null while it is out of the list
  uint64_t Id_Polilinea = 0;    // what it is found by in the owner's list
  std::unique_ptr<TPolilineaCoords> Copia;
  bool Borrada;
  bool Creada;
  // Undone and redone together with the step recorded just before it.
  bool Agrupada;
  std::unique_ptr<TAccionUndoLineas> Accion;
};

class TUndoEditLineas {
 public:
  static constexpr int Max_Pasos = 20;

  TUndoEditLineas();
  ~TUndoEditLineas();
  TUndoEditLineas(const TUndoEditLineas&) = delete;
  TUndoEditLineas& operator=(const TUndoEditLineas&) = delete;

  // Records the polyline's current content, before it changes (or before it
  // is deleted, or once it is created); empties the redo steps.
  void Anota_Paso(TCjtoPolilineasCoords* propietario, TPolilineaCoords* polilinea, bool borrada, bool creada,
                  bool agrupada);
  // Drops the last step unapplied (the change it was recorded for failed).
  void Descarta_Ultimo() {
    if (deshacer_.Num_Elems() > 0) deshacer_.Borra_Elem(deshacer_.Num_Elems() - 1);
  }
  // The last step also undoes the action; false without steps.
  bool Pon_Accion(std::unique_ptr<TAccionUndoLineas> accion);
  // A step that is only the action (a change of more than the set's
  // polylines); empties the redo steps.
  void Anota_Accion(TCjtoPolilineasCoords* propietario, std::unique_ptr<TAccionUndoLineas> accion);
  // Forgets every step (what they name no longer means the same).
  void Vacia() {
    deshacer_.Vacia();
    rehacer_.Vacia();
  }
  // Undoes the last step and those grouped with it.
  void Deshace(TCjtoPolilineasCoords* propietario);
  // Redoes the last undone step and those grouped with it.
  void Rehace(TCjtoPolilineasCoords* propietario);
  int Num_Pasos() const { return deshacer_.Num_Elems(); }
  int Num_Pasos_Rehacer() const { return rehacer_.Num_Elems(); }

 private:
  // Another set than the recorded one empties both lists.
  void Comprueba_Propietario(TCjtoPolilineasCoords* propietario);
  // The step's polyline in the owner's list; -1 when it is no longer there.
  int Indice_En_Propietario(const TUnUndoEditLineas& paso) const;
  // The step's copy becomes a new polyline at the end of the owner's list.
  void Repone(TUnUndoEditLineas& paso);
  // The step's polyline goes from the list; its content stays in the copy.
  void Retira(TUnUndoEditLineas& paso);
  void Intercambia(TUnUndoEditLineas& paso);

  VectorP<TUnUndoEditLineas> deshacer_;
  VectorP<TUnUndoEditLineas> rehacer_;
  TCjtoPolilineasCoords* propietario_ = nullptr;
  uint64_t id_propietario_ = 0;
};

// ---------------------------------------------------------------- elements

// What the element history asks of the viewer's document.
class TDocumentoUndo {
 public:
  virtual ~TDocumentoUndo() = default;
  // The element is still in the document (at any depth). Found by address
  // only: the element may have been deleted, so it must not be read.
  virtual bool Contiene(const TElementoGPS* elemento) = 0;
  // Removes the element from the document and deletes it.
  virtual void Quita_Elemento(TElementoGPS* elemento) = 0;
  // After a successful undo.
  virtual void Refresca() {}
};

// Kinds of element steps.
enum : int32_t {
  UNDO_BORRADO = 0,
  UNDO_ANYADIDO = 1,
  UNDO_CAMBIADO = 2,
  UNDO_CAMPO = 3,
  UNDO_RASTER = 4,
  UNDO_MOVIDO = 5,  // from one container into another
};

// The IGC texts of a track whose point a step deleted, and what its points
// were: the undo gives the texts back when it leaves the points so.
struct TFirmaTrackUndo {
  DString IGC_Original, Registro_G, Registro_A;
  bool Firmado = false, Firma_Propia = false;
  uint64_t Huella = 0;
};

class TUnUndoEditElementoGPS {
 public:
  TUnUndoEditElementoGPS();
  ~TUnUndoEditElementoGPS();

  TElementoGPS* Contenedor = nullptr;  // the parent when recorded; not owned
  uint64_t Id_Contenedor = 0;
  TElementoGPS* Elemento = nullptr;    // not owned; null for a deletion
  uint64_t Id_Elemento = 0;
  std::unique_ptr<TElementoGPS> Guardado;
  std::unique_ptr<TUndoVirtual> Grupo_Raster;
  int32_t Tipo = -1;
  TValCampo Valor_Anterior;  // base units
  int32_t Id_Campo = 0;
  std::unique_ptr<TFirmaTrackUndo> Firma;  // a deleted point of a signed track
};

class TUndoEditElementoGPS {
 public:
  // Raster steps keep the history at this many steps.
  static constexpr int Max_Pasos_Raster = 20;

  explicit TUndoEditElementoGPS(TDocumentoUndo* documento);
  ~TUndoEditElementoGPS();
  TUndoEditElementoGPS(const TUndoEditElementoGPS&) = delete;
  TUndoEditElementoGPS& operator=(const TUndoEditElementoGPS&) = delete;

  // Records a waypoint, track point or route (one that has a parent) before
  // it is deleted (kind 0), after it is added (1) or before it changes (2).
  bool Anota_Edicion(TElementoGPS* elemento, int tipo);
  // Records an element just moved from `origen` into its present parent;
  // undoing takes it back into `origen`.
  bool Anota_Movimiento(TElementoGPS* elemento, TElementoGPS* origen);
  // Records a field's value before it is set.
  bool Anota_Cambio_Campo(TElementoGPS* elemento, int id);
  // Records a field already set, given the value it had before (base units).
  bool Anota_Cambio_Campo(TElementoGPS* elemento, int id, const TValCampo& anterior);
  // Takes the group over when it answers true (the caller keeps it on false).
  bool Anota_Edicion_Raster(TUndoVirtual* grupo);
  bool Anyade_Grupo_Raster(TUndoVirtual* grupo) { return Anota_Edicion_Raster(grupo); }
  // Undoes the last step; the step goes whatever the outcome.
  bool Deshace();
  int Num_Pasos() const { return pasos_.Num_Elems(); }
  // The point dialog's cancel: the step recorded before it stays.
  void Anula_Ultimo() {}

 private:
  bool Sigue_En_Documento(const TElementoGPS* e, uint64_t id) const;

  TDocumentoUndo* documento_;
  VectorP<TUnUndoEditElementoGPS> pasos_;
};
