#pragma once
// A waypoint list: an ordered list of waypoints that it owns, forming one GPS
// element (a waypoint file, a download from a device, the waypoints of a
// route). It keeps the file name, the bounds of its waypoints and an optional
// linked waypoint database, and answers the element operations for its
// waypoints: bounds, datum changes, modified marks, children, drag and drop,
// data fields and the context menu.
#include <cstdint>
#include <functional>

#include "Baliza.h"
#include "Elemento_gps.h"
#include "Rect_coord.h"
#include "Vectorq.h"

class IDC;
class IDC_Senderix;
class TItemXML;
class TMonitorProc;
class TBalizas;

namespace balizas {
// The vector export of a list (E00, DGN, SHP, DWG, DXF) and the link to a
// waypoint database live with the file formats; they install themselves here.
using TExportadorVectorial = std::function<bool(TBalizas& lista, const char* fichero, DString& error,
                                                TMonitorProc* monitor)>;
using TEnlazadorBaseDatos = std::function<bool(TBalizas& lista, const char* fichero, DString& error)>;
void Registra_Exportador_Vectorial(TExportadorVectorial exportador);
void Registra_Enlazador_Base_Datos(TEnlazadorBaseDatos enlazador);
// False, with a text, when none is installed.
bool Exporta_Vectorial(TBalizas& lista, const char* fichero, DString& error, TMonitorProc* monitor);
bool Enlaza_Base_Datos(TBalizas& lista, const char* fichero, DString& error);
}  // namespace balizas

namespace balizas {
// The Magellan icon codes of the waypoint symbol table, installed by the
// device protocols (see Registra_Tabla_Simbolos). Without them every symbol
// is written as "ai" and a code read gives no symbol name.
using TCodigoMagellan = std::function<bool(const char* simbolo, DString& codigo)>;
using TSimboloMagellan = std::function<bool(const char* codigo, DString& simbolo)>;
void Registra_Simbolos_Magellan(TCodigoMagellan codigo, TSimboloMagellan simbolo);
DString Codigo_Magellan(const char* simbolo);
DString Simbolo_De_Magellan(const char* codigo);
}  // namespace balizas

class TBalizas;
namespace balizas {
// Readers of list formats that live above this library (MapSource text,
// KMZ, plug-ins) register here by extension (without the dot, any case);
// opening a file of such an extension hands it to its reader.
using TLectorBalizas = std::function<bool(TBalizas& lista, const char* fichero, DString& error)>;
void Registra_Lector_Balizas(const char* extension, TLectorBalizas lector);
// The "cannot read" of the list readers: a file that gives no waypoint and
// no line of its format is not opened as an empty list.
inline constexpr const char* Error_Sin_Balizas = "There are no waypoints in this file";
}  // namespace balizas

class TBalizas : public TTrackRutaBase {
 public:
  // Variant 0: an ordinary list; 2: the base of a route; 1: an element of
  // type 5 whose waypoints take type 4.
  explicit TBalizas(TElementoGPS* padre, int variante = 0);
  ~TBalizas() override;

  // ---- waypoints ----
  int Num_Balizas() const { return Balizas.Num_Elems(); }
  int Primer_Indice() const { return Balizas.Primer_Indice(); }
  bool Existe_Baliza(int i) const { return Balizas.Existe(i); }
  TBaliza& Elem(int i) { return Balizas.Elem(i); }
  const TBaliza& Baliza(int i) const { return Balizas.Elem_Const(i); }
  void Borra_Elem(int i) { Balizas.Borra_Elem(i); }
  // Puts the waypoint (now owned) at the index (negative appends; later ones
  // move up) and makes the list its parent. Returns the index used.
  int Inserta_Baliza(TBaliza* baliza, int indice, bool marca);
  // Appends a copy of every waypoint of the other list.
  void Anyade_Copias(const TBalizas& otra);
  // Exchanges the waypoints of the two lists (each keeps its own file name,
  // bounds and database).
  void Intercambia_Balizas(TBalizas& otra);
  // False, with a text naming the first, when a waypoint lies off the earth.
  bool Posiciones_En_Rango(DString& error) const;

  // ---- look-ups: -1 or null when nothing is found ----
  // Ignoring case.
  int Busca_Nombre(const char* nombre) const;
  int Indice_Baliza(const TBaliza* baliza) const { return Balizas.Busca(baliza); }
  // Exactly the same name (letter case counts).
  bool Contiene_Igual(const TBaliza& baliza) const;
  // The nearest waypoint that has a position (the first on equal distances).
  int Mas_Cercana(const TPuntoCoord& coord) const;
  // For lists of 1 to 200 waypoints: the nearest waypoint when the
  // coordinate lies within its proximity radius (its own from 1 m, else the
  // configured default). The list's order is left as it is.
  TBaliza* Baliza_Proxima(const TPuntoCoord& coord);

  // ---- naming ----
  // prefix + three digits from a process-wide counter, the first number that
  // no waypoint of the list carries (ignoring case). Null prefix: the
  // configured one ("wpt").
  void Asigna_Nombre_Libre(TBaliza& baliza, const char* prefijo);
  // A new waypoint at the coordinate, named freely, appended and marked; it
  // is drawn on the context when one is given.
  TBaliza* Crea_Baliza_En(IDC_Senderix* dc, const TPuntoCoord& coord, const char* simbolo);

  // ---- ordering (stable: equal keys keep their order) ----
  void Ordena_Por_Nombre();  // byte order
  void Ordena_Por_Campo(int id, bool ascendente);
  // Lists of at most 200: stores each waypoint's distance to the coordinate
  // in its Distancia and orders by it.
  void Ordena_Por_Distancia(const TPuntoCoord& coord);
  // The first waypoint copied into the target, the names of all joined by ",".
  void Une_Nombres(TBaliza& destino) const;

  // Prints the list as a table from row `fila` on, one page; true when rows
  // remain for a further page.
  bool Imprime_Lista(IDC& dc, const TRectIG& pagina, int& fila);

  // ---- drawing (Balizas_dibujo.cpp) ----
  // Flags 4 draw the list; other flags nothing.
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // Bounds its own cost by counts: nothing while the view is dragged above
  // 500 waypoints, fewer labels and plain marks for crowded views; reduced
  // (the overview map) draws lists of at most 20 without labels.
  void Pinta_Balizas(IDC_Senderix& dc, bool reducido);

  // ---- GPX and KML point elements ----
  // The children of the node with the tag become waypoints (appended);
  // "Placemark" also reads the list's name from a "name" child.
  bool Lee_Elementos_XML(const TItemXML& nodo, const char* tag, DString& error);
  bool Escribe_Elementos_XML(TItemXML& nodo, const char* tag, DString& error) const;

  // ---- files ----
  // By extension: GPX, UPT (Magellan), WPT, MRK and MMK (own format; a list
  // read from an OziExplorer file is not saved as WPT). Every file is saved
  // safely: a failed save leaves the old file as it was.
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // Abre_Ex, then the bounds from the waypoints read.
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // By extension: WPT, MRK, MMK (own or OziExplorer format, by the first
  // line), GPX, UPT, LOC, GS. Only the own format empties the list first;
  // the others append. solo_limites: the own format stops at its bounds line.
  bool Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int solo_limites) override;
  // Format null or "WPT": the own format; "GPX": a GPX document.
  int Graba_Stream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  // The own text format on an open file.
  bool Lee_WPT(TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Escribe_WPT(TFicheroQOR& f, DString& error, TMonitorProc* monitor);

  // ---- element operations ----
  void Vacia() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Balizas(); }
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override { return id == 1804 || id == 1805; }
  bool Mueve_Hijo(TElementoGPS* hijo, int posiciones) override;
  bool Tiene_Casilla_Visible() override { return true; }
  void Asigna_Nombre_Nuevo() override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Marca_Modificado() override;
  bool Esta_Modificado() override;
  void Desmarca_Modificado() override;
  int Admite_Arrastre() override { return 3; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // A waypoint is taken over; a waypoint list is copied and then deleted; a
  // photo with a position or a track point carrying a symbol file becomes a
  // new waypoint (the track point, a free-standing copy made for the drag,
  // is deleted). 1 when taken, 0 otherwise.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Quita_Elemento(TElementoGPS* elem) override;
  int Comandas_Portapapeles() override { return 15; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;
  // A list whose own file is a drawing or a shapefile is written only
  // through save-as.
  bool Se_Puede_Grabar() override;
  // Whether saving under its own name can work: a new list asks for a name;
  // one read from a file is written back only in a format this program
  // writes (not an OziExplorer file, which only "save as" turns into the
  // program's own).
  bool Se_Guarda_En_Su_Fichero();
  bool Es_Formato_Exportacion(const char* nombre) override;

  int32_t Variante;
  bool Ozi = false;  // read from an OziExplorer file: not saved in the own format
  TRectCoord Limites;
  // The linked waypoint database (owned), whose rows belong to the
  // waypoints by position; null when none.
  TElementoGPS* Base_Datos = nullptr;
  VectorP<TBaliza> Balizas{20, 10, true};
  DString Texto_1;
  DString Texto_2;
  // The database named by a file's "D" line, kept so that saving writes it back.
  DString Nombre_Base_Datos;

 private:
  void Recalcula_Limites();
  bool Lee_Ozi(TFicheroQOR& f, const DString& primera, DString& error);
  bool Lee_Magellan(const char* nombre, DString& error);
  bool Escribe_Magellan(const char* nombre, DString& error);
  bool Lee_GPX_Fichero(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Escribe_GPX_Fichero(const char* nombre, DString& error);
  bool Lee_LOC(const char* nombre, DString& error);
  bool Graba_WPT_Fichero(const char* nombre, DString& error, TMonitorProc* monitor);
};
