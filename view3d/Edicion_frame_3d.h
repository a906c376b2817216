#pragma once
// Pointing at things in the 3D view and editing them there, without a
// window: what lies under a window point (a route point, a waypoint, a
// mobile, a track point, else the ground and the map under it), the commands
// that act at the point the user clicked (a new waypoint on the ground, the
// map's or the track's properties, opening a file or centring the map there,
// looking at a route point), and the moves of a waypoint through the scene,
// horizontally over the plane of its altitude or vertically along its
// plumb line, with the route-point insertion of the route editor.
//
// Searches project thousands of points: they read the camera's matrices
// once (TProyector_3D) and project on the processor, never reading depth.
// Points behind the eye are never picked.
//
// The Qt frame owns one TEdicion_Frame_3D, gives it the ground under a
// window pixel and the OpenGL matrices through hooks, and draws the markers
// from its state.
#include <functional>
#include <vector>

#include "Dstring.h"
#include "Punt_coords.h"
#include "Rect_ig.h"
#include "Vectores.h"

class IDC_3D_Coords;
class TBaliza;
class TCamara_Frame_3D;
class TElementoGPS;
class TMapa;
class TNucleo_Frame_3D;
class TVisor_Senderix;
class TVolGPS;

// The window projection of the 3D space with the matrices read once.
class TProyector_3D {
 public:
  // Column-major model-view and projection as OpenGL keeps them, the
  // viewport (x, y, width, height) and the window's height.
  void Pon_Matrices(const double modelo_vista[16], const double proyeccion[16], const int vista[4], int alto);
  // The matrices the context loads for its camera (IDCOpenGL::Asigna_Matrices),
  // computed without OpenGL; after IDC_3D_Coords::Actualiza or its two
  // matrix steps.
  void Desde_Contexto(const IDC_3D_Coords& dc);
  // The window pixel of a point of the 3D space (y downwards); false behind
  // the eye or without matrices.
  bool Proyecta(const vector3D& p, vector2D& ventana) const;
  // A window point (pixels, y downwards) at a depth (0 near plane, 1 far
  // plane) back into the 3D space; false without an inverse.
  bool Desproyecta(const vector3D& ventana, vector3D& p) const;
  bool Valido() const { return valido_; }

 private:
  double m_[16] = {};    // projection x model-view, column-major
  double inv_[16] = {};  // its inverse
  bool valido_ = false, invertible_ = false;
  int vista_[4] = {0, 0, 1, 1};
  int alto_ = 0;
};

// The meeting point of the line through a and b with the plane through o of
// normal n; false when the line is parallel to it.
bool Corte_Rayo_Plano(const vector3D& a, const vector3D& b, const vector3D& o, const vector3D& n, vector3D& p);
// The point of the line through o of direction d nearest to the line through
// a and b; false when the two are parallel.
bool Punto_Recta_Cercano_Rayo(const vector3D& a, const vector3D& b, const vector3D& o, const vector3D& d,
                              vector3D& p);
// The entry checked among the colour-by-field entries (field ids in menu
// order): the one of the value, else the first.
int Indice_Marca_Colorear(const std::vector<int>& campos, int valor);

class TEdicion_Frame_3D {
 public:
  // Items within this many pixels (|dx| + |dy|) count as under the point.
  static constexpr int Radio_Seleccion = 20;
  // Waypoints, route points and mobiles are looked for and marked this far
  // above the ground.
  static constexpr double Elevacion_Marca = 10.0;
  static constexpr double Radio_Esfera = 30.0;
  static constexpr double Acercamiento_Etiqueta = 30.0;
  static constexpr double Brazo_Marca_Nuevo = 10000.0;
  // The second point of the mouse ray and the plumb line of a waypoint.
  static constexpr double Profundidad_Rayo = 20.0;
  static constexpr double Altura_Plomada = 1000.0;
  // The fence of a dragged route point.
  static constexpr int Num_Railes = 20;
  static constexpr double Paso_Rail = 50.0;
  // The press point's x when there is none.
  static constexpr int Sin_Pulsacion = -10000;

  TEdicion_Frame_3D(IDC_3D_Coords& dc, TCamara_Frame_3D& camara, TNucleo_Frame_3D& nucleo)
      : Dc(dc), Camara(camara), Nucleo(nucleo) {}

  struct TPuntoRuta {
    double Distancia = -1.0;
    int Ruta = -1;
    int Punto = -1;
    TPuntoCoord Coord;  // raised above the ground
  };
  // The nearest waypoint of the shown routes (ties keep the first).
  TPuntoRuta Busca_Punto_Ruta(int x, int y);
  // Selects in the viewer what lies under the window point (route point,
  // waypoint, mobile, track point, else the map under the ground point);
  // false when not even the ground is there.
  bool Selecciona_Punto(int x, int y);
  // The ground under a window pixel (the hook's); false without one.
  bool Punto_Terreno(int x, int y, TPuntoCoord& c);

  // ---- commands at the press point
  // True for the ids it runs (450, 351, 354, 651, 751, 760, 867, 1359, 1360).
  bool Ejecuta_Comanda(int id);
  void Nuevo_Waypoint(const TPuntoCoord& c);
  void Propiedades_Mapa();
  void Propiedades_Track();
  void Abre_Fichero_En_Punto();
  void Centra_En_Punto();
  void Edita_Punto_Track();
  void Inserta_Waypoint_Ruta();

  // ---- moving waypoints and route points
  void Empieza_Mover_Waypoint(bool vertical);
  void Mueve_Waypoint(int x, int y, bool fin);
  // The waypoint moved, null once gone from the viewer.
  TBaliza* Baliza_Movida();
  // Ends a route-point drag of the route editor at the window point.
  void Mueve_Punto_Ruta(int x, int y);
  void Mira_Punto_Ruta();
  // The selected route's waypoint at the edited index (a selected waypoint:
  // itself) and the one after it; false when there is none.
  bool Baliza_Actual(TBaliza*& actual, TBaliza*& siguiente);
  // The texts of the move marker: distance and bearing, or the altitude.
  DString Texto_Movimiento();

  // ---- state
  TPuntoCoord Posicion_Nuevo;
  bool Marca_Nuevo = false;
  TPointIG Pulsacion{Sin_Pulsacion, 0};
  int Modo_Mover = 0;  // 0 none, 1 horizontal, 2 vertical
  TPuntoCoord Coord_Nueva;
  bool Arrastre_Ruta = false;
  TPuntoCoord Posicion_Arrastre;
  TProyector_3D Proyector;

  // ---- hooks (unset: no ground; matrices computed from the context;
  // the track-point dialog answers cancelled; no forward; no repaint)
  std::function<bool(int, int, TPuntoCoord&)> Terreno_Pixel;
  std::function<void(TProyector_3D&)> Lee_Matrices;
  // The track-point dialog on the track's point: true when it changed it.
  std::function<bool(TVolGPS&, int)> Dialogo_Punto_Track;
  std::function<void(int)> Comanda_Host;
  std::function<void()> Repinta;
  // A file to open at a coordinate: its name, empty when none was opened.
  std::function<DString(const TPuntoCoord&)> Abre_Fichero_Coord;
  // Asks the frame to make the 3D view again (after centring the map).
  std::function<void()> Reinicia_Vista;

  IDC_3D_Coords& Dc;
  TCamara_Frame_3D& Camara;
  TNucleo_Frame_3D& Nucleo;

 private:
  TVisor_Senderix* Visor() const;
  void Prepara_Proyeccion();
  void Proyecta_Coord(const TPuntoCoord& c, vector2D& w);
  void Repinta_() {
    if (Repinta) Repinta();
  }
  void Refresca_Visor(TElementoGPS* cambiado);
  void Selecciona(TElementoGPS* e, int punto);
  TMapa* Mapa_En(const TPuntoCoord& c);

  TBaliza* movida_ = nullptr;
  uint64_t id_movida_ = 0;
};
