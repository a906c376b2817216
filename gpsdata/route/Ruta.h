#pragma once
// A route: an ordered list of waypoints followed in turn (a planned trip, a
// competition task, an FAI triangle, a road-routing result, a route from a
// device). Consecutive waypoints form legs; a leg may carry the detailed
// polyline of its path (held by the waypoint where it starts) and, for a
// road-routed route, an on-road length. The route measures its legs, keeps
// FAI triangles closed, answers its data fields, edits its waypoints while
// keeping leg polylines consistent, and reads and writes its files.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Balizas.h"
#include "Temps.h"
#include "Vectorq.h"

class TFicheroQOR;
class TItemXML;
class TPolilineaCoords;
class TAlternativasRuta;
class TRuta;
class TProyeccionVirtual;
struct TRecta2D;

// One point of a road-routed route, aligned with waypoint i: its network
// node (-1 off the road), the road and length of the link to the next point,
// and the node of the point before.
struct TPuntRutaOnRoad {
  int32_t Nodo = -1;
  int32_t Id_Carretera = -1;
  float Longitud = 0;  // metres of the link to the next point (0 for the last)
  int32_t Nodo_Anterior = -1;
};

// The on-road data of a route made by road routing: the path's points, how
// far manoeuvres have been worked out (exclusive), and the network that made
// it, for extending them later (not owned; the routing layer knows its type).
class TRutaOnRoad {
 public:
  Vector<TPuntRutaOnRoad> Puntos{200, 200};
  int32_t Calculado = 0;
  class TRedMapa* Red = nullptr;

  void Anyade_Punto(int32_t nodo, int32_t id_carretera, float longitud) {
    TPuntRutaOnRoad& p = Puntos.Nuevo_Elem();
    p = TPuntRutaOnRoad{nodo, id_carretera, longitud, -1};
  }
  // The search appends from the destination back: reversed, each point
  // carries the link that leaves it.
  void Invierte() {
    const int n = Puntos.Num_Elems();
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(Puntos.Elem(i), Puntos.Elem(j));
    for (int i = 0; i + 1 < n; ++i) {
      Puntos.Elem(i).Id_Carretera = Puntos.Elem(i + 1).Id_Carretera;
      Puntos.Elem(i).Longitud = Puntos.Elem(i + 1).Longitud;
    }
    if (n > 0) {
      Puntos.Elem(n - 1).Id_Carretera = -1;
      Puntos.Elem(n - 1).Longitud = 0;
    }
  }
  void Vacia() {
    Puntos.Vacia();
    Calculado = 0;
  }
};

namespace rutas {
// The text of an FAI leg's dimension line: the distance in the user's unit
// and its share of the FAI distance in whole percent, truncated.
DString Texto_Cota_FAI(double distancia, double distancia_fai);

// Readers that live above this library (they need the device sentences or
// the other programs' formats) and are installed at start-up.
// A Magellan route file, its first line already read.
using TLectorMagellan = std::function<bool(TRuta& ruta, const DString& primera, TFicheroQOR& f, DString& error)>;
// A whole file of another program (MapSource text, contest claim).
using TLectorRuta = std::function<bool(TRuta& ruta, const DString& fichero, DString& error)>;
void Registra_Lector_Magellan(TLectorMagellan lector);
// extension without dot, any case ("TXT", "OLC").
void Registra_Lector_Ruta(const DString& extension, TLectorRuta lector);

// A name taken from a file or a device as a plain file-name part: no folders,
// no "..", no control characters.
DString Nombre_Fichero_Seguro(const char* nombre);
// The routes folder of the configuration (the program folder for ".").
DString Carpeta_Rutas();

inline constexpr const char* Error_Formato_Desconocido = "Unknown file format: ";
inline constexpr const char* Error_Ozi_Formato = "Unknown OziExplorer route format";
inline constexpr const char* Error_Sin_Rutas = "There are no routes in this file";
inline constexpr const char* Error_Sin_Rutas_GPX = "There are no routes in this GPX file!";
inline constexpr const char* Error_Grabar_Ozi =
    "Senderix cannot save routes in the OZI original format. To save in Senderix format, select 'Save Route As'";
}  // namespace rutas

class TRuta : public TBalizas {
 public:
  explicit TRuta(TElementoGPS* padre);
  ~TRuta() override;

  // The scratch polyline of the elevation profile, made on first use.
  TPolilineaCoords& Polilinea_Perfil();

  // ---- measures (metres, radians) ----
  double Distancia_Tramo(int a, int b);
  double Distancia_Hasta(int n) { return Distancia_Tramo(0, n); }
  double Distancia_Desde(int n) { return Distancia_Tramo(n, Num_Balizas() - 1); }
  double Distancia_FAI();
  // Signed: positive for waypoints in clockwise order.
  double Area();
  double Rumbo_Tramo(int n);
  // Waypoints without an altitude (-999 or below) take no part.
  double Altitud_Maxima();
  double Altitud_Minima();
  double Desnivel_Acumulado();

  // ---- following the route while navigating ----
  // Places a fix on the route. p is the route position kept by the caller
  // (-1 before the start; whole part = the waypoint the current leg starts
  // from, fraction = share of that leg covered) and s the distance from the
  // start in metres (-1 before the start). z tells whether the fix was
  // snapped onto a leg polyline (the point found goes to punto). True when
  // the route was started, a waypoint passed, or the leg polyline in use
  // changed. The passing rule is [Rutas] Algoritmo_Rutas (0, 1 default, 2).
  bool Posicion_En_Ruta(double& p, double& s, const TPuntoCoord& c, bool& z, TPuntoCoord& punto,
                        const TProyeccionVirtual* proyeccion);
  // The passing line of waypoint n in UTM metres of its zone; false for
  // routes of fewer than 2 waypoints or a failed conversion.
  bool Linea_Paso(int n, TRecta2D& linea);

  // ---- legs ----
  // The polyline (owned from now on, or null) becomes the leg of waypoint n.
  void Asigna_Tramo(TPolilineaCoords* tramo, int n);
  // A straight two-point leg from waypoint a to waypoint b (nothing when
  // either is not a waypoint).
  void Tramo_Recto(int a, int b);
  void Asigna_Color(TColorIG color);
  void Intercambia_Contenido(TRuta& otra);
  // The waypoint (and place: 0 itself, k the vertex k-1 of its leg) of a
  // route point number.
  bool Punto_A_Baliza(int punto, int& baliza, int& lugar);

  // ---- editing ----
  void Nombra_Baliza(TBaliza& b);
  TBaliza* Anyade_Baliza(const TPuntoCoord& c, const char* nombre);
  // Inserts after index n a copy of the dropped waypoint x, or a new
  // waypoint at c; n becomes the new index.
  bool Inserta_Punto_Elemento(const TPuntoCoord& c, int& n, TElementoGPS* x, DString& error);
  void Edita_Baliza(IDC_Senderix* dc, int& n, const TPuntoCoord& c, const TBaliza* fuente, bool mueve);
  bool Busca_Tramo_Cercano(const TPuntoCoord& c, int& tramo, int& vertice, int& siguiente);
  bool Inserta_Baliza_En_Tramo(const TPuntoCoord& c);
  void Borra_Baliza(int n);
  void Copia(const TRuta& o);

  // ---- drawing (Ruta_dibujo.cpp) ----
  // flags: 0 plain, 1 selected, 2 under the pointer (wider legs);
  // seleccionado: the highlighted waypoint, which gets the selection rings
  // (-1 none).
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // Waypoints primera..ultima (ultima < 0: to the end); con_balizas draws the
  // waypoints too.
  void Pinta_Ruta(IDC_Senderix& dc, int s, int h, int primera, int ultima, bool con_balizas);
  void Pinta_Flecha_Tramo(IDC& dc, const TPointIG& p, const TPointIG& q);
  // Rings on waypoint t and the leg that starts there marked.
  void Pinta_Seleccion(IDC_Senderix& dc, int t, TAlternativasRuta* alternativas);
  // The rubber band while waypoint n is moved (mueve) or a waypoint is
  // inserted after it (inserta), towards the pointer or the waypoint snapped
  // to; each call erases the previous one.
  void Pinta_Edicion(IDC_Senderix& dc, int n, const TPointIG& puntero, const TBaliza* destino, bool inserta,
                     bool mueve);

  // ---- files ----
  bool Abre_RTE(const char* nombre, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Lee_RTE(TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Graba_RTE(TFicheroQOR& f, DString& error);
  bool Lee_Ozi(const DString& primera, TFicheroQOR& f, DString& error);
  bool Lee_GPX(const char* nombre, DString& error);
  bool Lee_Nodo_GPX(const TItemXML& gpx, DString& error);
  bool Lee_Rte_GPX(const TItemXML& rte, DString& error);
  void Escribe_Rte_GPX(TItemXML& rte);
  bool Graba_GPX(DString& error);
  // The C records of an IGC task declaration.
  bool Escribe_Declaracion_IGC(TFicheroQOR& f, const TTemps& fecha_vuelo);
  void Lee_Linea_Declaracion_IGC(const char* texto, bool primera);
  // Takes over the routes read (the first becomes this one, the rest wait in
  // Rutas_Pendientes); false when none has waypoints.
  bool Toma_Rutas_Leidas(VectorP<TRuta>& leidas, DString& error);

  // ---- element operations ----
  void Texto_Info(DString& texto, int indice) override;
  void Vacia() override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int opciones) override;
  int Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& f, const char* formato, DString& error) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Retorna_Val_Campo_Punto(int id, int punto, TValCampo& valor, bool mantiene_base,
                               bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  int Indice_Subelemento(const TElementoGPS* sub) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  int Num_Hijos() override { return Num_Balizas(); }
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override { return id == 1204 || id == 1205 || id == 1207; }
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  void Marca_Modificado() override;
  bool Esta_Modificado() override;
  int Admite_Arrastre() override { return 2; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  bool Inserta_Punto(const TPuntoCoord& coord, int& indice, const TProyeccion* proyeccion,
                     DString& error) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  int Comandas_Portapapeles() override { return 15; }
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;
  int Num_Puntos() override;
  bool Existe_Punto(int) override { return true; }
  bool Rango_Campo(int id, double& minimo, double& maximo, bool mantiene_base, int primero,
                   int ultimo) override;
  double Distancia_Total() override { return Distancia_Tramo(0, Num_Balizas() - 1); }
  double Distancia_Punto(int punto) override;
  // Distancia_Punto of every point in one pass (a graph asks all of them).
  void Distancias_Puntos(std::vector<double>& distancias);
  const char* Nombre_Punto(int punto) override;
  int Indice_Punto_Distancia(double d) override;
  virtual bool Retorna_Val_Campo_Baliza(int n, int id, TValCampo& valor, bool mantiene_base, bool anade_unidad);
  virtual void Invierte_Ruta();
  virtual int Permuta_Balizas(int a, int b);

  int32_t Num_Ruta_GPS = -1;
  int32_t Ancho = 1;
  TTempsUTC Hora_UTC;
  DString Comentario;
  bool Formato_Ozi = false;
  int32_t Tarea_Cerrada = 0;
  TPolilineaCoords* Perfil = nullptr;  // owned
  int32_t Tipo_Ruta = 0;
  TPuntoCoord Inicio_Anterior;
  VectorP<TRuta>* Rutas_Pendientes = nullptr;  // owned, with its routes
  TRutaOnRoad* Datos_OnRoad = nullptr;         // owned

 private:
  bool Escribe_Lineas_RTE(TFicheroQOR& f);
  TBaliza* Nueva_Baliza(const TPuntoCoord& c);
  bool Posicion_En_Tramos(double& p, double& s, const TPuntoCoord& c, bool& z, TPuntoCoord& punto,
                          const TProyeccionVirtual* proyeccion);
  void Lee_Lineas_Propias(const DString& primera, TFicheroQOR& f, bool solo_limites, bool& leido_limites,
                          DString& error, bool& fallo);
};
