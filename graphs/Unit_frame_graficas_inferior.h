#pragma once
// The lower graph panels of the moving map's data fields: a compact older
// graph rendered into an off-screen picture and blitted into the field's
// area. The route panel shows the altitude profile of the route the current
// mobile navigates (or, without a mobile, the viewer's first route) with the
// mobile's place on it; in the flight edition also the final-glide
// projection and the next waypoint. A move of the mobile redraws only the
// marks over the picture.
#include <memory>

#include "Objetos_idc.h"
#include "Rect_ig.h"
#include "Unit_frame_center_thermals.h"
#include "Vol_gps.h"

class IDC;
class TDatosMovilMovingMap;
class TGraficasGPS2;
class TRuta;
class TVectorComandas;
class TVisor_Senderix;

class TFrameGraficasInferior : public TFramePoliv {
 public:
  static constexpr int kComanda_Recorte_DEM = 236;
  static constexpr double kZoom_Maximo = 10.0;

  TFrameGraficasInferior();
  ~TFrameGraficasInferior() override;

  // The picture of the graph and the marks; plain background without a graph.
  void Pinta(IDC& dc, const TRectIG& rect, bool flag) override;
  void Actualiza() override {}
  void Asigna_Visor(TVisor_Senderix* visor) override { Visor = visor; }
  int Valor_Opcion() override { return 60; }
  // Zoom in (x2, up to 16) and out (/2, down to 1): 1 when it changed.
  int Amplia() override;
  int Reduce() override;
  bool Listo() override;
  // Command 236 in the flight edition.
  void Menu_Contextual(TVectorComandas& comandas) override;

  // Chooses the element and builds its graph: true when it was rebuilt.
  virtual bool Prepara() = 0;
  virtual void Pinta_Superpuesto(IDC& dc) {}
  virtual void Ventana() {}
  // Renders the graph into the picture.
  void Regenera();

  TVisor_Senderix* Visor = nullptr;
  TColorIG Color_Fondo = TColorIG::Amarillo();
  TRectIG Rect_Actual{0, 0, 0, 0};
  TRectIG Rect_Imagen{0, 0, 0, 0};
  TRuta* Ruta = nullptr;
  int Num_Puntos_Ruta = 0;
  std::unique_ptr<TGraficasGPS2> Grafica;
  // Stays empty: the graph's selection interval.
  TIntervaloTrack Intervalo;
  TImagenIG Imagen;
  uint8_t Limite_Izq = 0, Limite_Der = 0;
  double Longitud_Ruta = 0.0;
  double Zoom = 1.0;
  double Posicion = -1.0;
  // Renderings so far (tests: a move of the mobile renders nothing).
  int Num_Regenerados = 0;
};

class TFrameGraficasInferior_Ruta : public TFrameGraficasInferior {
 public:
  // Asks the mobile for glide data (flight edition), then Prepara.
  void Actualiza() override;
  bool Prepara() override;
  void Pinta_Superpuesto(IDC& dc) override;
  void Ventana() override;
  // Near a side whose window does not reach the route's end.
  bool Cerca_Borde(int x, const TRectIG& rect) const;
  void Pinta_Posicion(IDC& dc, const TRectIG& rect, double distancia, TDatosMovilMovingMap* movil);

  // The window's point indices and altitude range (field 6) at the last Ventana.
  int Indice_Desde = -1, Indice_Hasta = -1;
  double Altitud_Minima = 0.0, Altitud_Maxima = 0.0;

 private:
  TDatosMovilMovingMap* Movil() const;
  // The mobile's distance along its navigation route, -1 when none.
  double Distancia_Movil(TDatosMovilMovingMap* m) const;
};

// At start-up: field 66 of the moving map's data fields shows the route panel.
void Instala_Panel_Ruta();
