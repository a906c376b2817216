#pragma once
// IDC_3D_Coords: the 3D view's drawing context. It ties the OpenGL space to
// the map: the camera looks at a target coordinate from a distance, with its
// pitch, heading and roll; the view projection turns coordinates into 3D
// points (x, y projected, z the altitude), from which it builds the
// model-view and projection matrices with the vertical exaggeration, sets the
// light from [3Dlights], converts coordinates to the window, and flies smooth
// 7-second journeys to a new target. In space mode the view projection is a
// geocentric one and the camera orbits the globe.
#include <functional>

#include "Idc_opengl.h"
#include "Punt_coords.h"

class TProyeccion;

class IDC_3D_Coords : public IDCOpenGL {
 public:
  // Seconds a smooth journey takes.
  static constexpr double Duracion_Viaje = 7.0;

  IDC_3D_Coords();
  ~IDC_3D_Coords() override;

  // Matrices, light and the OpenGL matrices for the current camera; false
  // (nothing changed) when the projections cannot convert it.
  bool Actualiza();
  void Vista_Inicial();
  void Modo_Perspectiva();
  void Fija_Distancia(double distancia);
  void Quita_Distancia(bool mueve_objetivo);
  bool Posicion_Camara(TPuntoCoord& salida);
  bool Calcula_Camara(TPuntoCoord& salida, double distancia);
  double Altitud_Camara() const { return Camara.Altitud; }
  bool Coord_a_3D(const TPuntoCoord& c, vector3D& salida) const;
  void Coord_a_Ventana(const TPuntoCoord& c, vector3D& salida, bool& visible, bool modo_ventana);
  void Coord_a_Pantalla(const TPuntoCoord& c, vector2D& salida, bool& visible, bool modo_ventana);
  // The points one step along the model projection's x, y and z axes from
  // the coordinate, in the 3D space.
  bool Ejes_En_Punto(const TPuntoCoord& c, vector3D salida[3], double paso);
  // Space mode: local east-north-up axes at the position until Acaba_Ejes_Locales.
  void Inicia_Ejes_Locales(vector3D& posicion);
  void Acaba_Ejes_Locales();
  void Inicia_Viaje(const TPuntoCoord& destino, double distancia_final);
  void Avanza_Hacia(const TPuntoCoord& destino);
  void Gira_Hacia(double angulo);
  // Moves a point of the 3D space by m towards the viewer.
  void Limita_Distancia(vector3D& punto, double m);

  bool Calcula_Matriz_Vista();
  void Calcula_Matriz_Proyeccion();
  void Calcula_Direccion_Luz();

  TPuntoCoord Objetivo;
  TProyeccion* Proyeccion_Vista = nullptr;   // not owned
  TProyeccion* Proyeccion_Modelo = nullptr;  // not owned
  double Escala = 0.05;
  bool Distancia_Fija = false;
  double Distancia = 0;
  vector3D Desplazamiento{0, 0, 0};
  double Inclinacion = -0.7853981633974483;
  double Rumbo = 0;
  double Alabeo = 0;
  TMatriz4 Matriz_Modelo_Vista;
  TMatriz4 Matriz_Proyeccion;
  double Ancho_Ventana = 0, Alto_Ventana = 0;
  bool Sigue_Rumbo = false;
  // The frame's mode without texts: figures draw no labels.
  bool Sin_Textos = false;
  double Ultimo_Angulo = 0;
  TPuntoCoord Camara;
  bool Viajando = false;
  // Times of the journey, in seconds of Reloj.
  double Inicio_Viaje = 0, Ultimo_Paso = 0, Ultimo_Giro = 0, Fin_Viaje = 0;
  double Velocidad = 0;
  double Aceleracion = 0;
  TPuntoCoord Destino_Viaje;
  double Distancia_Final = 0;
  // The clock of the journeys (seconds); UTC now unless replaced.
  std::function<double()> Reloj;

 private:
  bool Modo_Espacio() const;
};
