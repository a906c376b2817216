#pragma once
// The layered terrain of the 3D view: a chain of square level-of-detail
// layers centred where the camera looks. The first layer is the coarsest and
// widest; each next one has cells three times smaller, covers the middle of
// its parent and is drawn inside a hole the parent leaves for it. Every layer
// is a regular grid of vertices sampled from the loaded DEMs, draped with a
// map texture of its own, coloured and lit per vertex and drawn as rows of
// triangle strips. TQuadsCapaTotal is the first layer and carries the
// regeneration thread that rebuilds single layers while the view goes on
// drawing (a rebuilt layer waits in its parent's CapaRegen until the main
// thread takes it over at its next drawing).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Modelo_visor_3d.h"
#include "Pared_paisaje.h"
#include "Proyeccion.h"
#include "Rectangulo2d.h"
#include "Vectores.h"

class IDC_3D_Coords;
class IDC_Senderix;
class TMonitorProc;
class TQuadsCapa;
class TThreadModelo3D;
class TVisor_Senderix;

// The sizes of a chain, computed for a view and then built.
struct TParamsCapas3D {
  double resdemx = 0;  // cell size of the finest layer along x (m)
  double resdemy = 0;
  int exponent = 3;  // cell ratio of two successive layers
  int num_polygons = 0;  // points per side of an ordinary layer (6k + 1)
  int num_layers = 0;
  int num_layers_subdem = 0;  // extra texture layers under the finest one
  bool con_texturas = false;
};

// One vertex of a layer.
struct TQuadCap {
  float altitud = 0;
  vector3D normal{0, 0, 1};
  float color[3] = {1, 1, 1};
  vector2D textura{0, 0};
  vector3D pos_espacio{0, 0, 0};
};

// The arrays of one drawn row; they only grow.
struct TCacheDatosQuadLineStrip {
  std::vector<vector3D> posiciones;
  std::vector<vector3D> pos_espacio;
  std::vector<std::array<float, 3>> colores;
  std::vector<vector2D> texturas;
  int capacidad = 0;
  void Reserva(int n);
  void Libera();
  int64_t Memoria() const { return int64_t(capacidad) * 88; }
};

class TQuadsCapaBase : public TModeloVisor3D_Base {
 public:
  // Bytes the report counts per vertex.
  static constexpr int Bytes_Vertice = 92;

  TQuadsCapaBase();
  ~TQuadsCapaBase() override;

  vector2D XY_a_Rejilla(const vector2D& p) const;
  vector2D Rejilla_a_XY(double columna, double fila) const;
  void Datos_Vertice(int columna, int fila, vector3D& posicion, vector3D& espacio, const float*& color,
                     vector2D& textura) const;
  void Pinta_Fila(IDC_3D_Coords& contexto, int a, int b, int fila);
  void Vacia_Quads();
  int64_t Memoria() const;
  TQuadCap& Vertice(int columna, int fila) { return quads[size_t(fila) * num_x + columna]; }
  const TQuadCap& Vertice(int columna, int fila) const { return quads[size_t(fila) * num_x + columna]; }

  bool creada = false;
  TRectangulo2D rectCapa{0, 0, 0, 0};
  TRectangulo2D rectInterior{0, 0, 0, 0};
  int num_x = 0, num_y = 0;
  double dx = 0, dy = 0;
  int num_puntos = -1;
  std::unique_ptr<TTexturaCoords> textura;
  // Row by row from the bottom: index = row x num_x + column.
  std::vector<TQuadCap> quads;
  TCacheDatosQuadLineStrip cache;
};

// What the view shows, measured on the ground (layer projection).
struct TDatosVistaCapas {
  bool izq_ok = false, der_ok = false, valida = false;
  vector2D suelo_izq{0, 0}, suelo_der{0, 0}, suelo_centro{0, 0};
  vector2D ojo{0, 0};
  vector2D direccion{0, 0};
  double distancia_ojo = 0;
  double dist_izq = 0, dist_der = 0, dist_media = 0;
};

class TQuadsCapa : public TQuadsCapaBase {
 public:
  using TEventoPinta = std::function<void(void* emisor)>;
  using TEventoRepinta = std::function<void(int codigo)>;
  using TEventoMensaje = std::function<void()>;

  TQuadsCapa(TQuadsCapa* padre, TProyeccion* proyeccion_espacio);
  ~TQuadsCapa() override;

  int Num_Elementos() override { return Num_Quads(); }
  // Vertices of this layer and of every finer one.
  virtual int Num_Quads();
  virtual void Vaciate();

  // ---- drawing and colours (thread of the OpenGL context)
  void Pinta(IDC_3D_Coords& contexto);
  void Pinta2(IDC_3D_Coords& contexto);
  void Calcula_Colores(IDC_3D_Coords& contexto, bool con_hijas);
  // Through the thread: a texture order to the regeneration thread.
  void Crea_Texturas_Capas(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool inmediata, bool por_thread,
                           TMonitorProc* monitor);
  bool Crea_Texturas_GL_Capas(IDC_3D_Coords& contexto, DString& error);
  void Crea_Textura(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool inmediata, TMonitorProc* monitor,
                    DString* tiempos);

  // ---- queries
  double Altura(const TPuntoCoord& c, double defecto);
  // The same at a point of the chain's projection.
  double Altura_XY(const vector2D& xy, double defecto);
  void Actualiza_Alturas_Tracks(TVisor_Senderix& visor);
  bool Punto_Terreno_Pantalla(IDC_3D_Coords& contexto, TVisor_Senderix& visor, const vector2D& pixel,
                              TPuntoCoord& c, bool rechaza_ascendentes);
  void Reproyecta_Espacio(double factor_altitud_anterior);
  void Informe_Memoria(DString& texto, TEstadisticaTexturas* estadistica);
  double Interpola_Altura(const vector2D& p, vector3D& normal, double defecto, int tipo) const;

  // ---- building
  void Prepara_Rejilla(const vector2D& centro, double dx, double dy, int n);
  static void Coloca_En_Padre(TQuadsCapa& capa, const vector2D& centro, TQuadsCapa* referencia = nullptr);
  bool Crea_Quads(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool con_texturas, bool inmediata,
                  DString* tiempos, TMonitorProc* monitor, DString& error);
  bool Crea_Capa_Siguiente(const vector2D& centro, double dx, double dy, int n, TVisor_Senderix& visor,
                           IDC_3D_Coords& contexto, bool con_texturas, bool inmediata, TMonitorProc* monitor,
                           DString& error);
  static void Ajusta_Bordes(TQuadsCapa& capa, TQuadsCapa& padre);
  void Anota_Mensaje(const char* texto);
  TQuadsCapa* Ultima_Capa();
  TQuadsCapa* Capa_Raiz();

  // ---- regeneration for the view
  bool Vista_Cubierta(const TDatosVistaCapas& vista, vector2D& centro, bool& parar);
  bool Dentro_Interior(const vector2D& p, double margen) const;
  static void Orden_Regeneracion_Thread(TQuadsCapa& capa, const vector2D& centro, TVisor_Senderix& visor,
                                        IDC_3D_Coords& contexto, TMonitorProc& monitor, DString* tiempos,
                                        bool repinta);
  void Valida_CapaRegen(IDC_3D_Coords& contexto);
  void Copia_Parametros(const TQuadsCapa& fuente);
  void Adopta_Regenerada(TQuadsCapa& nueva);
  void Recalcula_Rect_Sig();

  void Pinta_Rects_2D(IDC_Senderix& dc);

  int rectSigCapa2[4] = {0, 0, 0, 0};
  std::unique_ptr<TQuadsCapa> hija;
  TQuadsCapa* padre = nullptr;
  // The replacement being built (owned); shares this layer's hija meanwhile.
  std::atomic<TQuadsCapa*> CapaRegen{nullptr};
  std::unique_ptr<TTexturaCoords> textura_anterior;
  TProyeccion proyeccion;
  TProyeccion* proyeccion_espacio = nullptr;
  TEventoPinta Evento_Pinta;
  TEventoRepinta Evento_Repinta;
  TEventoMensaje Evento_Mensaje;
  std::atomic<bool> regen_pendiente{false};
  std::atomic<bool> bloqueada{false};
  DString texto;
  DString ultimo_mensaje;
  bool activa = true;

  // Work the takeover does on the main thread for a replacement built on the
  // worker: the border of the hija is matched to it, the tracks' ground
  // altitudes recomputed and, when the worker could not draw it, its map
  // texture drawn.
  bool ajustar_hija = false;
  bool textura_pendiente = false;

 protected:
  // The layer's visor and context at its last build (for the takeover's work).
  TVisor_Senderix* visor_regen_ = nullptr;
};

class TQuadsCapaTotal : public TQuadsCapa {
 public:
  explicit TQuadsCapaTotal(TProyeccion* proyeccion_espacio);
  ~TQuadsCapaTotal() override;

  void Vaciate() override;

  void Calcula_Parametros_Capas(const TPuntoCoord& centro, TVisor_Senderix& visor, IDC_3D_Coords& contexto,
                                TParamsCapas3D& params, double tam_zona);
  bool Crea_Capas(const TPuntoCoord& centro, TVisor_Senderix& visor, IDC_3D_Coords& contexto,
                  const TParamsCapas3D& params, TMonitorProc* monitor, bool hilo_opengl, DString& error);
  void Pinta_2D(IDC_Senderix& dc);
  void Pinta_Paredes(IDC_3D_Coords& contexto);
  bool Comprueba_Regeneracion(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool por_thread, DString* error,
                              bool espera_reintento);
  bool Calcula_Datos_Vista(IDC_3D_Coords& contexto, TVisor_Senderix& visor, TDatosVistaCapas& datos);
  void Texto_Estado(DString& texto, double& porcentaje);
  void Acaba_Thread();
  // The thread, made when missing.
  TThreadModelo3D& Thread();

  std::unique_ptr<TThreadModelo3D> thread;
  TDatosVistaCapas vista;
  VectorP<TPartePared> paredes{1000, 1000, true};
};

namespace quads_capas {
// Number of processors, recorded when a layer model is made.
int Num_Procesadores();
// One rebuild at a time in the whole program.
bool Regeneracion_En_Marcha();
}  // namespace quads_capas
