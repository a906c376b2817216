#pragma once
// The older profile-graph frame: a track graph (TGraficasGPS2) or a bar graph
// (TGraficasBarras) in a paint box inside a scroll box, with a context menu,
// a time marker set by double click and a stretch selected by a left drag
// that becomes the viewer's subtrack interval. The graph can go to the
// clipboard (SVG and PNG of the same drawing) and to the printer.
//
// The graph is rendered once into an off-screen picture and blitted; the
// rubber band of a drag and the time marker are drawn over it, so moving
// them never renders the graph again.
#include <QWidget>

#include <functional>
#include <memory>

#include "Dstring.h"
#include "Idc_graficas.h"
#include "Objetos_idc.h"
#include "Temps.h"
#include "Vol_gps.h"

class QAction;
class QMenu;
class QScrollArea;
class QPaintDevice;
class QPrinter;
class TElementoGPS;
class TGraficasBarras;
class TGraficasGPS2;
class TPolilineaCoords;
class TReceptorComandasGraficas;
class TTrackRutaBase;
class TVisor_Senderix;
class TFrame_Graficas_Old;

// The paint box: paints the frame's picture and hands the mouse to it.
class TPaintBoxGraficas : public QWidget {
 public:
  explicit TPaintBoxGraficas(TFrame_Graficas_Old* frame);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TFrame_Graficas_Old* frame_;
};

class TFrame_Graficas_Old : public QWidget {
 public:
  // The smallest drag (pixels) that selects a stretch.
  static constexpr int kArrastre_Minimo = 3;

  explicit TFrame_Graficas_Old(QWidget* propietario = nullptr);
  ~TFrame_Graficas_Old() override;

  // A track graph of the element with the viewer's subtrack interval as its
  // selection; compact: the route editor's small graph.
  void Inicia_Grafica(TTrackRutaBase* elemento, TVisor_Senderix* visor, bool compacta);
  // A polyline's altitude profile (the viewer and the compact flag stay).
  void Inicia_Grafica_Polilinea(const TPolilineaCoords& polilinea);
  // A bar graph that the host keeps; the track graph goes.
  void Asigna_Barras(TGraficasBarras* barras);
  void Traduce_Textos();
  void Pon_Marca(const TTempsUTC& t);
  // Multiplies the graph's fixed zoom.
  void Zoom(double factor);
  // The graph properties dialog on the graph, then a repaint.
  void Propiedades();
  // The print dialog, then the graph on the printer.
  void Imprime();
  // The graph on a printer already set up: landscape, its page's size, the
  // print scale page width x 0.00125 (truncated). False without a graph.
  bool Imprime_En(QPrinter& impresora);
  // The print scale of a page that wide.
  static int Escala_Impresion(int ancho_pagina) { return int(ancho_pagina * 0.00125); }
  // The frame manager's size questions (0x5561: 300, 0x5562: 100).
  int Mensaje(uint32_t numero);

  // The graph drawn afresh into the picture (size of the paint box).
  void Repinta();
  // The graph at that size on an external paint device (an SVG generator,
  // a printer); false without a graph.
  bool Pinta_En_Dispositivo(QPaintDevice* dispositivo, int ancho, int alto, int escala);
  // The picture the paint box shows, with the band and the marker.
  QImage Imagen_Pantalla() const;

  // Handlers.
  void PaintBoxGraficasPaint();
  void PaintBoxGraficasMouseDown(int x, int y);
  void PaintBoxGraficasMouseMove(int x, int y, bool izquierdo);
  void PaintBoxGraficasMouseUp(int x, int y);
  void PaintBoxGraficasDblClick();
  // False when the menu is suppressed; else the items are set up.
  bool PaintBoxGraficasContextPopup(int x, int y);
  void PlayAquiClick();
  void EliminarAntesClick() {}
  void EliminarDespuesClick() {}
  void AnalisisTramoClick();
  void EliminarSubtrackClick() {}
  void GuardarSubtrackComoClick() {}
  void SacarVueloClick();
  void MenuGraficasPolarClick() {}
  void MenuGraficasZoomAquiClick();
  void MenuGraficasSubtrackGraficaClick() {}
  void MenuPintaGraficaSueloClick();
  void MenuGraficasPorTiempoClick();
  void MenuGraficasPorDistanciaClick();
  void CopiarMetafileClick();
  void CopiarDatosQORClick() {}

  // Components.
  QScrollArea* ScrollBoxGraficas;
  TPaintBoxGraficas* PaintBoxGraficas;
  QMenu* PopupMenuGraficas;
  QAction *PlayAqui, *EliminarAntes, *EliminarDespues, *AnalisisTramo, *EliminarSubtrack, *GuardarSubtrackComo,
      *SacarVuelo, *MenuGraficasPolar, *MenuGraficasZoomAqui, *MenuGraficasSubtrackGrafica, *MenuPintaGraficaSuelo,
      *MenuGraficasEjeX, *MenuGraficasPorTiempo, *MenuGraficasPorDistancia, *N1, *CopiarMetafile, *CopiarDatosQOR;
  QMenu* MenuEjeX;

  // Fields.
  TGraficasBarras* Barras = nullptr;
  std::unique_ptr<TGraficasGPS2> Grafica;
  TReceptorComandasGraficas* Receptor_Comandos = nullptr;
  TVisor_Senderix* Visor = nullptr;
  uint8_t Compacta = 0;
  int X_Pulsar = 0;
  int X_Arrastre = 0;
  TPointIG Punto_Raton{0, 0};
  TTempsUTC Temps_Marca;
  std::function<void(const TTempsUTC& t, int y)> Al_Mover;
  std::function<void(QObject* emisor)> Al_Doble_Click;
  uint8_t Popup_Permitido = 1;
  // The graph's selection interval: the viewer's subtrack interval as the
  // graph reads it, brought up to date before each rendering.
  TIntervaloTrack Intervalo_Seleccion;
  // A drag in progress: the band from X_Pulsar to X_Arrastre.
  bool Arrastrando = false;
  // Renderings of the graph so far (tests check that the marks alone do not
  // render it again).
  int Num_Renderizados = 0;
  // The menu as it was last prepared (tests read it without opening it).
  bool Menu_Abierto = false;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TPaintBoxGraficas;
  void Renderiza();
  void Pinta_Marcas(QImage& imagen) const;
  void Sincroniza_Intervalo();
  // The graphed element k, when the viewer's track list holds it.
  TVolGPS* Track_Visor(int k) const;
  TImagenIG imagen_;
  bool sucia_ = true;
};
