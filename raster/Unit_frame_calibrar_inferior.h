#pragma once
// The calibration wizard: a frame in the main window's bottom panel, under
// the map view that shows the picture being calibrated. Page 0 chooses the
// projection and datum, page 1 draws the border of the picture's useful
// area, and page 2 + i holds calibration point i (its pixel, clicked or
// typed, and its coordinate, typed or taken from a waypoint). Every page
// change saves the page left and fits the calibration again: once the points
// determine one, the view switches from the picture's pixels to map
// coordinates with the picture kept in place on screen, and back when it is
// lost. OK saves the map as an IMP definition and adds it to the map index.
//
// The map belongs to the chart set and the viewer to the main window; the
// wizard holds neither. Main thread only.
#include <QWidget>

#include <functional>
#include <memory>

#include "Charts.h"
#include "Rect_ig.h"
#include "Unit_frame_calibrar_punto.h"
#include "Vectorq.h"

class QPushButton;
class QTabBar;
class QTabWidget;
class TCjtoPolilineasCoords;
class TFrame_Calibrar_Marcos;
class TFrame_Proyecciones;
class TVisorCalibracion;

class TFrame_Calibrar_Inferior : public QWidget {
 public:
  // The preferred panel height (the frame container's question 0x5562; its
  // width question 0x5561 is answered 0: none).
  static constexpr int Alto_Preferido_Panel = 185;
  // A press and release further apart than this (|dx| + |dy|) is no click.
  static constexpr int Tolerancia_Clic = 4;
  // Tab text colour of a complete page (red otherwise).
  static constexpr uint32_t Color_Pagina_Completa = 0x007700;  // red 0, green 119, blue 0

  explicit TFrame_Calibrar_Inferior(QWidget* padre = nullptr);
  ~TFrame_Calibrar_Inferior() override;

  QTabWidget* PageControl_Calibrar;
  QWidget* TabSheet_Proyeccion;
  TFrame_Proyecciones* Frame_Proyecciones;
  QWidget* Panel_Inferior;
  QPushButton* BotSiguiente;
  QPushButton* BotOk;
  QPushButton* BotAtras;
  QPushButton* BotCancelar;

  // Fills the wizard for the map: projection page, border page, a page per point.
  void Inicia(TMapa* mapa, TVisorCalibracion* visor);
  // Fits the calibration again and switches the view between pixels and coordinates.
  void Recalcula_Pinta_Mapa(bool primero);
  // The shown page's values into the map; with informa, errors are shown.
  bool Guarda_Pagina(bool informa);
  void Ir_A_Pagina(int pagina);
  // A button released on the map view at soltado after the press at
  // pulsado; arrastre when the release ended a drag of the view.
  void Clic_Mapa(const TPointIG& pulsado, const TPointIG& soltado, bool arrastre);
  bool En_Pagina_Punto() const;
  // Before the wizard is deleted while the viewer lives: the border editing ends.
  void Termina();
  int Alto_Preferido() const { return Alto_Preferido_Panel; }

  // ---- state
  TMapa* Mapa() const { return mapa_; }
  int Pagina_Actual() const { return pagina_; }
  int Num_Paginas() const;
  int Primera_Pagina_Punto() const { return primera_punto_; }
  bool Calibrado() const { return calibrado_; }
  bool Proyeccion_Valida() const { return proyeccion_valida_; }
  bool Vertical() const { return vertical_; }
  TFrame_Calibrar_Punto* Pagina_Punto(int i) const;
  int Num_Paginas_Punto() const { return puntos_.Num_Elems(); }
  TFrame_Calibrar_Marcos* Frame_Marcos() const { return marcos_; }
  TCjtoPolilineasCoords* Editor_Borde() const { return borde_.get(); }
  TEntradaCoordenadas& Entrada() { return entrada_; }
  // Whether the page counts as complete (its tab is green).
  bool Pagina_Completa(int pagina) const;
  // The page's tab text colour (0xRRGGBB).
  uint32_t Color_Pestanya(int pagina) const;

  // ---- what the wizard tells the main window
  // After every page change.
  std::function<void()> OnCambioPagina;
  // OK saved the map: close the wizard without asking (message 0x5540, 1).
  std::function<void()> OnCerrar;
  // Cancel: the main window asks and closes (message 0x5556).
  std::function<void()> OnCancelar;

  // ---- handlers
  void BotSiguienteClick();
  void BotAtrasClick();
  void BotOkClick();
  void BotCancelarClick();
  void PageControl_CalibrarChanging();
  void PageControl_CalibrarChange(int pagina);
  void Frame_ProyeccionesComboBoxProyeccionesChange();
  void Frame_ProyeccionesComboBoxDatumsChange();
  // A point page's coordinate was set from a click or a waypoint (0x5723).
  void Punto_Asignado();
  // A point page asks to delete its point (0x5724; runs after the click returns).
  void Pide_Borrar_Punto();
  void Borra_Punto_Actual();
  // A point page's coordinate editor changed (0x5725): nothing to do.
  void Coordenada_Editada() {}
  void FrameResize();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Actualiza_Botones();
  void Pon_Captions();
  void Anyade_Pagina_Punto(TPuntoUnion* punto, int i);
  void Borra_Punto(int i);
  void Ajusta_Entrada();
  void Muestra_Coordenadas_Puntos();
  void Inicia_Marcos();
  void Termina_Marcos();
  // Reads page 0 back into the map; false when the projection is not accepted.
  bool Guarda_Proyeccion(bool informa);
  void Coloca(bool vertical);
  // The view in the picture's own pixels.
  void Vista_Pixeles();

  TMapa* mapa_ = nullptr;
  TVisorCalibracion* visor_ = nullptr;
  int pagina_ = 0;
  bool calibrado_ = false;
  bool proyeccion_valida_ = false;
  bool vertical_ = false;
  bool colocado_ = false;
  bool cambiando_ = false;  // the wizard itself switches the page control
  TEntradaCoordenadas entrada_;
  int primera_punto_ = 1;
  VectorP<TFrame_Calibrar_Punto> puntos_{10, 10, false};  // owned by their tab sheets
  TFrame_Calibrar_Marcos* marcos_ = nullptr;
  std::unique_ptr<TCjtoPolilineasCoords> borde_;
};
