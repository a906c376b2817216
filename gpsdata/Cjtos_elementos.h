#pragma once
// The document's three sets of GPS elements: its waypoint lists, its routes
// and its tracks. Each set is an element of its own (a node of the data tree)
// that owns its members, is their parent, and decides what a drop on it
// becomes: a waypoint joins the single waypoint list, a folder of geotagged
// photos becomes a new list, a track becomes a route, a polyline a track.
//
// Ownership: an element handed to a set's Anyade_Elemento (or Anyade_Ruta,
// Anyade_Track) belongs to the set when the answer says it was taken (the set
// may also have converted and deleted it); when the answer is 0 the caller
// still owns it. Only a track dropped on the routes is merely read: it stays
// the caller's either way. An element that is already a member is refused,
// so nothing is ever held or deleted twice. Quita_Elemento hands a list back
// to the caller without deleting it.
#include <functional>

#include "Balizas.h"
#include "Elemento_gps.h"
#include "Ruta.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class TVecBalizas : public TElementoGPS {
 public:
  TVecBalizas();
  ~TVecBalizas() override;

  int Primer_Indice() const { return Listas.Primer_Indice(); }
  int Num_Elems() const { return Listas.Num_Elems(); }
  bool Existe(int i) const { return Listas.Existe(i); }
  TBalizas& Elem(int i) { return Listas.Elem(i); }
  // The first list whose file name is this one ignoring case; -1 when none.
  int Busca_Fichero(const char* nombre) const;

  // As the element operation, with the reason of a refusal in error.
  // 1 when the element was taken, 0 otherwise (the caller keeps it).
  int Anyade_Elemento(TElementoGPS* elem, int opciones, DString& error);

  void Vacia() override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  // A single unnamed list is the placeholder of an empty document: no child.
  int Num_Hijos() override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int) override { return true; }
  // One place per call towards the sign of posiciones.
  bool Mueve_Hijo(TElementoGPS* hijo, int posiciones) override;
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // The reason of a refusal is kept in Ultimo_Error and left for the caller
  // (Toma_Error_Anyade).
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Quita_Elemento(TElementoGPS* elem) override;
  int Tipo_Hijos() override { return TIPO_ELEM_BALIZAS; }
  int Comandas_Portapapeles() override { return PORTAPAPELES_PEGA; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;

  VectorP<TBalizas> Listas{10, 10, true};
  DString Ultimo_Error;

 private:
  int Anyade_Fotos(TElementoGPS* carpeta, DString& error);
};

// How a track becomes a route (the flight-analysis layer installs it):
// empties the route and fills it from the track, reducing to `reduccion`
// numbered points when above 0. False when it could not convert.
namespace vec_rutas {
using TConversorTrackRuta =
    std::function<bool(TVolGPS& track, TRuta& ruta, int opciones, int reduccion, TMonitorProc* monitor)>;
void Pon_Conversor_Track_Ruta(TConversorTrackRuta conversor);
// The installed conversion; empty until the flight-analysis layer installs one.
TConversorTrackRuta Conversor_Track_Ruta();
}  // namespace vec_rutas

class TVecRutas : public TElementoGPS {
 public:
  TVecRutas();
  ~TVecRutas() override;

  int Primer_Indice() const { return Rutas.Primer_Indice(); }
  int Num_Elems() const { return Rutas.Num_Elems(); }
  bool Existe_Ruta(int i) const { return Rutas.Existe(i); }
  TRuta& Ruta(int i) { return Rutas.Elem(i); }
  // Puts the route at the index (-1 appends) and returns the index used;
  // the further routes read from the same file follow it, in file order.
  // Vector error 16 for a null route; a route already in the set is left
  // where it is (its index is returned).
  int Anyade_Ruta(TRuta* ruta, int indice);

  void Vacia() override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Elems(); }
  void Icono(int& indice, DString& fichero) override;
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // A route joins; a track becomes a new route (the track stays the
  // caller's); a waypoint joins the single route.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Tipo_Hijos() override { return TIPO_ELEM_RUTA; }
  int Comandas_Portapapeles() override { return PORTAPAPELES_PEGA; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  VectorP<TRuta> Rutas{10, 10, true};
};

class TVecVuelos : public TElementoGPS {
 public:
  TVecVuelos();
  ~TVecVuelos() override;

  int Primer_Indice() const { return Vuelos.Primer_Indice(); }
  int Num_Tracks() const { return Vuelos.Num_Elems(); }
  bool Existe_Track(int i) const { return Vuelos.Existe(i); }
  TVolGPS& Track(int i) { return Vuelos.Elem(i); }
  const TVolGPS& Track(int i) const { return Vuelos.Elem_Const(i); }
  // Makes the set the track's parent and puts it at the index (-1 appends);
  // returns the index used. Vector error 16 for a null track; a track
  // already in the set is left where it is (its index is returned).
  int Anyade_Track(TVolGPS* track, int indice);
  // The first track whose file name is this one ignoring case; -1 when none.
  int Busca_Fichero(const char* nombre) const;

  void Vacia() override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Tracks(); }
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Tiene_Casilla_Visible() override { return Num_Tracks() > 0; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // A track joins; a polyline becomes a new track and is deleted.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Tipo_Hijos() override { return TIPO_ELEM_VUELO; }
  int Comandas_Portapapeles() override { return PORTAPAPELES_PEGA; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  VectorP<TVolGPS> Vuelos{40, 40, true};
};
