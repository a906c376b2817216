#pragma once
// The element base of every GPS object (waypoints, lists, routes, tracks and
// their points, polylines, maps, reliefs, the viewer ...): a type code, a
// file name, a parent, a flag byte, the two counts of the element lock and the
// table of virtual operations through which the data tree, the viewer, the
// file dialogs, device transfers and graphs use any element. Each operation
// has a neutral default, so a class overrides only what it has.
//
// Elements are named to other threads, messages and files by their id
// (Id_Elemento), never by their address.
#include <cstdint>

#include "Color_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Rect_ig.h"
#include "Temps.h"
#include "Valor_campo.h"
#include "Vectorq.h"

class IDC_Senderix;
class TCampos;
class TColorVariableParams;
class TContenedor;
class TFicheroQOR;
class TMonitorProc;
class TProyeccion;
class TPuntoCoord;
class TRectCoord;
class TVectorComandas;

// Element type codes (Tipo).
enum : uint8_t {
  TIPO_ELEM_VUELO = 0,
  TIPO_ELEM_RUTA = 1,
  TIPO_ELEM_BALIZA = 2,
  TIPO_ELEM_BALIZAS = 3,
  TIPO_ELEM_RELIEVE = 6,
  TIPO_ELEM_POLILINEA = 7,
  TIPO_ELEM_MAPA = 8,
  TIPO_ELEM_CJTO_POLILINEAS = 9,
  TIPO_ELEM_ZONA_MAPA = 10,
  TIPO_ELEM_MOVIL = 12,
  TIPO_ELEM_POLAR = 13,
  TIPO_ELEM_LIBRO_VUELOS = 14,
  TIPO_ELEM_ALMANAC = 15,
  TIPO_ELEM_TRAMO = 17,
  TIPO_ELEM_CAPA = 18,
  TIPO_ELEM_MAPA_VECTORIAL = 20,
  TIPO_ELEM_SIMULADOR = 22,
  TIPO_ELEM_DEM = 23,
  TIPO_ELEM_VISOR = 24,
  TIPO_ELEM_CJTO_CHARTS = 25,
  TIPO_ELEM_VEC_VUELOS = 26,
  TIPO_ELEM_VEC_BALIZAS = 27,
  TIPO_ELEM_VEC_RUTAS = 28,
  TIPO_ELEM_RELIEVES = 29,
  TIPO_ELEM_FLOTA = 30,
  TIPO_ELEM_CAPAS = 31,
  TIPO_ELEM_SHAPES = 32,
  TIPO_ELEM_PUNTO_VUELO = 33,
  TIPO_ELEM_CJTO_FOTOS = 34,
  TIPO_ELEM_FOTOS = 35,
  TIPO_ELEM_FOTO = 36,
  TIPO_ELEM_SCRIPT = 39,
  TIPO_ELEM_NODO_LIBRO = 40,
  TIPO_ELEM_CABECERA_VUELO = 41,
  TIPO_ELEM_GPS_CONECTADOS = 42,
  TIPO_ELEM_OTRO = 255,
};

// Bits of Flags.
enum : uint8_t {
  FLAG_ELEM_NUEVO = 0x01,                 // no file of its own yet: save through save-as
  FLAG_ELEM_GRABAR_SIN_PREGUNTAR = 0x02,  // closing a modified element saves it
  FLAG_ELEM_VISIBLE = 0x04,
  FLAG_ELEM_EXPANDIDO = 0x08,             // its data-tree node is expanded
  FLAG_ELEM_SUBMAPA = 0x10,               // a map opened as a sub-map of another
  FLAG_ELEM_MODIFICADO = 0x20,            // changed since last opened or saved
};

// What Anyade_Limites_Proyeccion enlarges: a coordinate rectangle and the
// projected bounds under a projection.
struct TLimitesProyeccion {
  TRectCoord* Rect = nullptr;
  double X_Min = 0, X_Max = 0, Y_Min = 0, Y_Max = 0;
  const TProyeccion* Proyeccion = nullptr;
};

// Bits of Comandas_Portapapeles.
enum : int { PORTAPAPELES_COPIA = 1, PORTAPAPELES_CORTA = 2, PORTAPAPELES_PEGA = 4 };

class TElementoGPS {
 public:
  // tipo -1 gives 255. Visible; not modified, not expanded, no sub-map, no
  // save-without-asking; Nuevo is left to the derived class (most call Vacia).
  TElementoGPS(int tipo, TElementoGPS* padre);
  virtual ~TElementoGPS();
  TElementoGPS(const TElementoGPS&) = delete;
  TElementoGPS& operator=(const TElementoGPS&) = delete;

  TElementoGPS* Padre() const { return padre_; }
  void Asigna_Padre(TElementoGPS* padre) { padre_ = padre; }

  // The process-wide id of this element, never reused within a run: what
  // messages, other threads and stored references name it by (its holder
  // finds it by id).
  uint64_t Id_Elemento() const { return id_; }

  // A file name that names no existing file, from a pattern holding "%d"
  // formatted with a process-wide counter. False, nothing changed, when the
  // pattern has no "%d" (or every name tried is taken).
  bool Asigna_Nombre_Libre(const char* patron);

  bool Tiene_Flag(uint8_t f) const { return (Flags & f) != 0; }
  void Pon_Flag(uint8_t f, bool si) { Flags = si ? uint8_t(Flags | f) : uint8_t(Flags & ~f); }
  bool Es_Nuevo() const { return Tiene_Flag(FLAG_ELEM_NUEVO); }
  bool Es_Visible() const { return Tiene_Flag(FLAG_ELEM_VISIBLE); }

  // The captions and values of a list of fields as one line:
  // "caption: value  " per field (short captions with cortos).
  void Texto_Campos(DString& texto, const TCampos& campos, bool cortos);

  // ---- The virtual operations, in their fixed order ----
  virtual void Pinta(IDC_Senderix& dc, int flags, int seleccionado);
  virtual void Texto_Info(DString& texto, int indice);
  virtual void Nombre(DString& texto);
  virtual TContenedor* Contenedor();
  virtual void Vacia();
  // The save pair: each default calls the other, so a class overrides the one
  // that suits it; a class that overrides neither reports
  // "Save: Command not implemented" (Gravate_Como having taken the name).
  virtual bool Gravate(DString& error, TMonitorProc* monitor);
  virtual bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor);
  virtual bool Abre(const char* nombre, DString& error, TMonitorProc* monitor);
  virtual bool Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int opciones);
  virtual int Graba_Stream(TFicheroQOR& fichero, const char* formato, DString& error);
  virtual int LeeStream(TFicheroQOR& fichero, const char* formato, DString& error);
  virtual bool Esta_Vacio();
  virtual bool Valida(DString& error);
  virtual TStringNomFitx Nombre_Fichero_Grabar();
  virtual void Cambia_Datum(int datum_origen, int datum_destino);
  virtual bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad);
  virtual bool Retorna_Val_Campo_Punto(int id, int punto, TValCampo& valor, bool mantiene_base,
                                       bool anade_unidad);
  virtual bool Anyade_Limites(TRectCoord& rect);
  virtual bool Anyade_Limites_Proyeccion(TLimitesProyeccion& limites);
  virtual int Indice_Subelemento(const TElementoGPS* sub);
  virtual bool Copia_En(int tipo, TElementoGPS* destino);
  virtual void Lista_Hijos(VectorP<TElementoGPS>& lista);
  virtual void Lista_Subelementos(VectorP<TElementoGPS>& lista);
  virtual int Num_Hijos();
  virtual void Icono(int& indice, DString& fichero);
  virtual bool Se_Puede_Grabar();
  virtual bool Es_Formato_Exportacion(const char* nombre);
  virtual void Retorna_Lista_Campos(TCampos& campos);
  virtual bool Es_Campo_Editable(int id);
  virtual bool Asigna_Val_Campo(int id, const TValCampo& valor);
  virtual int Estado_Firma();
  virtual bool Anula_Firma(int tipo);
  virtual bool Mueve_Hijo(TElementoGPS* hijo, int posiciones);
  virtual int Opciones_Campo(int id, VectorP<TValCampo>& opciones);
  virtual bool Consulta_Fichero(const char* nombre);
  virtual bool Tiene_Casilla_Visible();
  virtual void Asigna_Nombre_Nuevo();
  virtual bool Contiene_Elemento(const TElementoGPS* elem);
  virtual int Graba_Hijo(TElementoGPS* hijo);
  virtual int Borra_Hijo(TElementoGPS* hijo);
  virtual void Lista_Ficheros(Vector<TStringNomFitx>& ficheros);
  virtual void Marca_Modificado();
  virtual bool Esta_Modificado();
  virtual void Desmarca_Modificado();
  virtual void Desmarca_Modificado_Subelementos();
  virtual int Admite_Arrastre();
  virtual bool Acepta_Elemento(TElementoGPS* elem, bool soltando);
  virtual void Mueve_a(const TPuntoCoord& coord);
  virtual void Punto_Pantalla(IDC_Senderix& dc, TPointIG& punto);
  virtual bool Inserta_Punto(const TPuntoCoord& coord, int& indice, const TProyeccion* proyeccion,
                             DString& error);
  virtual int Anyade_Elemento(TElementoGPS* elem, int opciones);
  virtual bool Quita_Elemento(TElementoGPS* elem);
  virtual bool Busca_Vertice_Pantalla(const TPointIG& punto, IDC_Senderix& dc, int& indice);
  virtual bool Borra_Vertice(int indice);
  virtual int Tipo_Hijos();
  virtual int Comandas_Portapapeles();
  virtual bool Admite_Predeterminar();
  virtual void Predetermina();
  virtual bool Carga_Nivel(int nivel);
  virtual bool Proyeccion(TProyeccion& proyeccion);
  virtual TPuntoCoord* Coordenada();
  virtual bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags);
  virtual int Colores_Celda();
  virtual TElementoGPS* Elemento_Para_Copia(const char* parametro);
  virtual int Indice_Hijo(const TElementoGPS* hijo);
  virtual void Asigna_Val_Campo_Texto(int id, const char* texto, double valor);

  TStringNomFitx Fichero;

 private:
  TElementoGPS* padre_;
  uint64_t id_;

 public:
  // Last, so that a derived class's first small members fill the padding
  // after them (track points are counted in millions).
  uint8_t Tipo;
  uint8_t nblw = 0;  // writers holding the element lock
  uint8_t nblr = 0;  // readers holding the element lock
  uint8_t Flags = 0;
};

// The common base of waypoint lists (and so routes) and tracks: a colour, a
// colour ramp, and the questions about numbered points that graphs, lists
// and the moving map ask.
class TTrackRutaBase : public TElementoGPS {
 public:
  using TElementoGPS::TElementoGPS;

  virtual int Num_Puntos();
  // The point for a time; fuera_rango allows times outside the points' span.
  virtual int Indice_Punto_Tiempo(const TTemps& t, bool fuera_rango);
  virtual bool Existe_Punto(int indice);
  // The range of a field over points primero..ultimo (-1 for all).
  virtual bool Rango_Campo(int id, double& minimo, double& maximo, bool mantiene_base, int primero,
                           int ultimo);
  virtual bool Tiene_Tiempos();
  virtual TTempsLocal Hora_Local_Punto(int indice);
  virtual TTempsUTC Hora_UTC_Punto(int indice);
  virtual double Distancia_Total();
  virtual double Distancia_Punto(int indice);
  // The point's name, or null when it has none.
  virtual const char* Nombre_Punto(int indice);
  virtual bool Tiene_Nombres_Puntos();
  // The first point whose cumulative distance reaches d (the last when none does).
  virtual int Indice_Punto_Distancia(double d);

  TColorIG Color;
  TColorVariableParams* Escala_Color = nullptr;  // not owned
};

// The scoped guard of an element used by more than one thread: a writer waits
// until the element has no reader and no writer, a reader until it has no
// writer (readers never wait for readers). A wait that runs past the budget
// (10 s) sends warning 13001 (writer) or 13002 (reader), clears the counts in
// the way and takes the element anyway, so a guard never released cannot stop
// the program. The counts are tested and changed under one lock and never go
// below 0 or wrap.
class TThreadBlockElem {
 public:
  TThreadBlockElem(TElementoGPS* elemento, bool escritor);
  virtual ~TThreadBlockElem();
  TThreadBlockElem(const TThreadBlockElem&) = delete;
  TThreadBlockElem& operator=(const TThreadBlockElem&) = delete;

  TElementoGPS* Elemento() const { return elemento_; }
  bool Escritor() const { return escritor_; }

  // The budget of one wait in milliseconds (10000); tests shorten it.
  static int Espera_Maxima();
  static void Pon_Espera_Maxima(int ms);

 private:
  TElementoGPS* elemento_;
  bool escritor_;
  bool contado_ = false;
};

namespace elemento_gps {
// The counter of Asigna_Nombre_Libre (tests).
int Contador_Nombres();
// The text of a save that no class implements.
inline constexpr const char* Grabar_No_Implementado = "Save: Command not implemented";
inline constexpr const char* Abrir_No_Implementado = "Load: Command not implemented";
}  // namespace elemento_gps
