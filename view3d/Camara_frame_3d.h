#pragma once
// What the 3D frame computes without a window: how mouse buttons and keys
// choose a drag mode, how drags, the wheel and the camera step move the
// camera of the drawing context (IDC_3D_Coords), the limits of its pitch and
// height over the ground, the fog for the camera height, the smoothed frame
// time, the vertical exaggeration of the track bar, the frame rate field and
// the memory rule of the first terrain build. The Qt frame (Unit_frame_3d)
// turns its events into these calls; tests drive them directly.
#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Idc_3d_coords.h"

// The shift state of a mouse event: keys and buttons held.
enum : unsigned {
  Estado_Shift = 1,
  Estado_Alt = 2,
  Estado_Ctrl = 4,
  Estado_Izquierdo = 8,
  Estado_Derecho = 16,
  Estado_Medio = 32,
};

// The drag modes: 0 none, 1 turn, 2 pan the orthographic view, 3 steer the
// simulator, 4 move over the ground, 5 change the target altitude, 6 turn and
// go forward, 7 steering wheel only, 8 hover (route editing), 9 move a waypoint.
struct TSituacionRaton {
  bool Perspectiva = false;
  bool Simulador_Seguido = false;   // simulator mode following the frame's own simulator
  bool Moviendo_Baliza = false;
  bool Edicion_Ruta = false;        // the viewer edits a route (its edit mode 15)
  bool Sigue_Objeto = false;
};
int Modo_Raton_3D(unsigned estado, const TSituacionRaton& s);

// Frame times: the end ticks of the latest ten frames and the last duration.
class TMediaTiempos {
 public:
  static constexpr int Num_Muestras = 10;
  void Anade_Muestra(uint32_t inicio, uint32_t fin);
  // The spacing of the latest frame ends while frames follow closely, the
  // last duration otherwise (and then the ring starts again).
  int32_t Media();
  int32_t Num() const { return num_; }

 private:
  int32_t duracion_ = 0;
  uint32_t ticks_[Num_Muestras] = {};
  int32_t indice_ = 0;
  int32_t num_ = 0;
};

// The fog of a frame: whether there is any, with its start and end written
// into the parameters. usar: [3D] Use_3D_Fog; altura: the camera's altitude.
bool Calcula_Niebla(bool usar, bool perspectiva, double inclinacion, double densidad, double altura,
                    TParamNiebla& niebla);

// The vertical exaggeration bar: its position counts down from the maximum
// (1, 1.5, 2, 3 ... maximum).
int Posicion_Exageracion(double proporcion, int maximo);
double Valor_Exageracion(int posicion, int maximo);
void Texto_Exageracion(double proporcion, DString& texto);

// The text of field 1705: frames per second from the mean frame interval,
// with the time of the 3D objects when it is above 10 ms.
double Fotogramas_Segundo(int32_t intervalo_ms);
void Texto_Fotogramas(int32_t intervalo_ms, int32_t ms_objetos, DString& texto);

// The first terrain build of the run measures the machine's memory (MB) and
// lowers [3D] Use_2004__3D_System and Regenerate_all3D__Automaticly on small
// machines. Once per process.
using TLectorMemoria = std::function<bool(uint64_t& total, uint64_t& disponible)>;
void Pon_Lector_Memoria_3D(TLectorMemoria lector);
void Aplica_Regla_Memoria_3D();
// Forgets the measurement (tests).
void Reinicia_Regla_Memoria_3D();
int32_t Memoria_Total_3D_MB();

// The camera operations of the frame over its drawing context. The terrain
// and the viewer answer altitudes through the two hooks (unset: no ground).
// Where a view opening on a relief puts its camera, for an area of the given
// size in metres and the sun's horizontal angle of [3Dlights] in degrees:
// 30 degrees down, looking across the sun's direction (the sun on the left),
// so slopes show lit and shaded sides. A camera with the sun behind it sees
// every slope lit alike and the relief as a flat plane. Rumbo is the bearing
// looked at, in [0, 2 pi).
// The distance is the area's half-diagonal, but no more than
// Distancia_Por_Desnivel times the relief's height span (desnivel, metres)
// nor less than Distancia_Minima_Relieve: from the distance that frames a
// whole tile (some 70 km) its slopes are a few pixels wide, a grain on a flat
// slab; from six spans the camera stands three spans above the ground it
// looks at and the slopes fill the picture. A negative span leaves the
// half-diagonal.
struct TCamara_Relieve {
  static constexpr double Distancia_Por_Desnivel = 6.0;
  static constexpr double Distancia_Minima_Relieve = 3000.0;
  double Distancia = 0;
  double Inclinacion = 0;  // radians below the horizon
  double Rumbo = 0;
};
TCamara_Relieve Camara_Relieve(double ancho_metros, double alto_metros, double angulo_solar,
                               double desnivel = -1.0);

class TCamara_Frame_3D {
 public:
  explicit TCamara_Frame_3D(IDC_3D_Coords& dc) : Dc(dc) {}

  // [3D] Escala_Objetos3D x 20, at least 50, doubled in full screen.
  double Distancia_Minima() const;
  void Gira_Camara(double dp, double dh);
  void Limita_Angulos();
  void Calcula_Escala_Arrastre();
  // Moves the target over the ground by a screen vector.
  void Desplaza_Camara(double dx, double dy);
  // A drag step of the given mode by (dx, dy) pixels; modes of features the
  // frame lacks do nothing.
  void Arrastra(int modo, double dx, double dy);
  // The wheel: a := -delta limited to -130 (and 130 backwards), tripled with
  // Shift; the factor 1 - |0.001 a|, or its inverse for a < 0.
  static double Factor_Rueda(int delta, bool shift, double& a);
  // A step along the view; false when nothing happened (no repaint).
  bool Paso_Camara(double s, bool limita);
  // Raises the coordinate to margin above the terrain; false when it did.
  bool Eleva_Sobre_Terreno(TPuntoCoord& c, double margen, double& altura);
  void Limita_Camara_Terreno();
  void Asigna_Objetivo(const TPuntoCoord& c);
  // Orthographic scale x 1/0.85 and x 0.85 (commands 1301 and 1302).
  void Acerca() { Dc.Escala *= 1.1764705882352942; }
  void Aleja() { Dc.Escala *= 0.85; }
  // The orthographic model view of the area's centre.
  void Vista_Modelo(const TPuntoCoord& centro);
  void Vista_Perspectiva(bool desde_ortogonal);
  // The perspective view a relief opens with (Camara_Relieve) over the area
  // of that centre and size, with the height span of the reliefs that
  // Altura_Relieve reads over it.
  void Vista_Relieve(const TPuntoCoord& centro, double ancho_metros, double alto_metros, double angulo_solar);
  // The height span of the reliefs over the area (Altura_Relieve on a grid
  // of Muestras_Desnivel x Muestras_Desnivel points); -1 where none answers.
  static constexpr int Muestras_Desnivel = 33;
  double Desnivel_Relieve(const TPuntoCoord& centro, double ancho_metros, double alto_metros) const;

  IDC_3D_Coords& Dc;
  std::function<double(const TPuntoCoord&, double)> Altura_Terreno;  // the terrain model's
  std::function<double(const TPuntoCoord&, double)> Altura_Relieve;  // the viewer's reliefs
  std::function<void()> Refresca_Botones;
  const void* Seguido = nullptr;
  // The frame's own simulator: following it, a fixed-distance turn keeps the pitch's sense.
  const void* Simulador = nullptr;
  bool Pantalla_Completa = false;
  double Distancia_Min = 50.0;
  double Escala_Arrastre = 0;
  double Distancia_Inicial = 3000.0;
  int32_t Direccion_Inclinacion = 1;  // the pitch swing of the continuous turn
  double Angulo_Cielo = 0;
};
