#pragma once
// The ground of the 3D view. TModeloVisor3D holds two kinds of terrain and
// draws whichever is built: the level-of-detail layers (TQuadsCapaTotal,
// Capas_3d.h), which follow the camera, or the classic model of a fixed
// area: the DEM cells of every relief cut into projected quads, the triangles
// of landscapes without a grid, the walls and one map texture over it all.
// TModeloVisor3D_Base is what the model and every layer share: the altitude
// colour scale, a saved copy of the 2D view and the drawing of the viewer's
// maps into a texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "Color_variable.h"
#include "Dem.h"
#include "Dem_quad_proy.h"
#include "Dstring.h"
#include "Pared_paisaje.h"
#include "Tin.h"
#include "Idc_senderix.h"
#include "Rect_coord.h"
#include "Rectangulo2d.h"
#include "Temps.h"
#include "Texturas_coords.h"
#include "Vectorq.h"

class IDC_3D_Coords;
class TMonitorProc;
class TProyeccion;
class TQuadProy;
class TQuadsCapaTotal;
class TRelieve;
class TVisor_Senderix;
class Tdem;

// What the memory report counts of the layer textures.
struct TEstadisticaTexturas {
  int Num = 0;
  int Residentes = 0;
  int64_t Memoria = 0;
  void Suma(const TTexturaIG& t);
};

class TModeloVisor3D_Base {
 public:
  TModeloVisor3D_Base();
  virtual ~TModeloVisor3D_Base();
  TModeloVisor3D_Base(const TModeloVisor3D_Base&) = delete;
  TModeloVisor3D_Base& operator=(const TModeloVisor3D_Base&) = delete;

  virtual int Num_Elementos() = 0;
  virtual bool Es_Especial() { return false; }

  // The viewer's maps over the area (in the view projection of `vista_2d`)
  // drawn into the texture's picture; with inmediata the OpenGL texture is
  // made too (only on the thread of the OpenGL context). True without maps.
  // tiempos, when given, gets the "ta=".."te=" lines.
  bool Crea_Textura_Chart(IDC_3D_Coords& contexto, TTexturaCoords& textura, const TRectangulo2D& area,
                          bool inmediata, TVisor_Senderix& visor, TMonitorProc* monitor, DString& error,
                          DString* tiempos);

  TColorVariableParams escala_colores;
  TVistaIDVare vista_2d;
  double escala_2d = 1.0;
  // Null when the last texture was drawn whole; else when to draw it again.
  TTempsUTC hora_reintento;
};

class TModeloVisor3D : public TModeloVisor3D_Base {
 public:
  // proyeccion_espacio: the frame's working projection (earth-centred in
  // space mode), handed to the layers; not owned.
  explicit TModeloVisor3D(TProyeccion* proyeccion_espacio);
  ~TModeloVisor3D() override;

  int Num_Elementos() override;

  void Asigna_Visor(TVisor_Senderix* visor);
  // The classic model of the area; with inmediata its texture is made now.
  void Regenera(IDC_3D_Coords& contexto, const TRectCoord& area, bool inmediata);
  void Inicia_Escala_Colores();
  void Pinta(IDC_3D_Coords& contexto);
  double Altura(const TPuntoCoord& c, double defecto);
  void Actualiza_Alturas_Tracks();
  void Informe_Memoria(DString& texto, TEstadisticaTexturas* estadistica);

  // The layer model is built (its first layer exists).
  bool Capas_Creadas() const;

  TVisor_Senderix* visor = nullptr;
  int num_elementos = 0;
  TRectCoord zona;
  // Landscape triangles and walls stay empty until the landscapes can be cut
  // to an area (their classes live with the reliefs).
  VectorP<TTriangulo> triangulos{1000, 1000, true};
  VectorP<TPartePared> paredes{1000, 1000, true};
  VectorP<TQuadProy> quads{1000, 1000, true};
  VectorP<Tdem> dems{10, 10, true};
  std::unique_ptr<TQuadsCapaTotal> capas;
  // The colour each relief of the last build took.
  std::vector<TColorIG> colores_relieves;
  TTexturaCoords textura;

  // The classic model's faces.
  void Pinta_Quad(IDC_3D_Coords& contexto, TQuadProy& quad);
  void Pinta_Triangulo(IDC_3D_Coords& contexto, TTriangulo& triangulo);
  void Pinta_Cara(IDC_3D_Coords& contexto, int n, const vector3D* puntos, const vector3D* normales,
                  const vector3D& normal_cara);
  void Colorea_Cara(IDC_3D_Coords& contexto, int n, const vector3D* puntos, const vector3D* normales,
                    const vector3D& normal_cara, TColorIG* colores);
  void Pinta_Base(IDC_3D_Coords& contexto);

 private:
  bool Crea_Quads_Relieve(IDC_3D_Coords& contexto, TRelieve& relieve, TColorIG color, int presupuesto);
  bool Crea_Textura_Zona(IDC_3D_Coords& contexto, bool inmediata);
};
