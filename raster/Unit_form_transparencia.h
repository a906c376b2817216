#pragma once
// The small always-on-top window whose vertical slider sets a map's
// opacity: position p (0 at the top, opaque) gives opacity 1 - p / 10, and
// one map of the chart set at a time is see-through. A grey ramp beside the
// slider shows the scale; OK hides the window and the map keeps its opacity.
// One window serves the whole program.
#include <QWidget>

#include <functional>

#include "Rect_ig.h"

class QPushButton;
class QSlider;
class TCjtoCharts;
class TMapa;

class TForm_Transparencia : public QWidget {
 public:
  explicit TForm_Transparencia(QWidget* owner);

  // The program's window, made on first use with that owner and kept.
  static TForm_Transparencia* Form(QWidget* owner);
  // The window when it was made, without making it.
  static TForm_Transparencia* Existente();
  ~TForm_Transparencia() override;
  // The id of the map shown (0: none), for the owner to tell whether the
  // map is still in its document.
  uint64_t Id_Mapa() const { return id_mapa_; }

  // Shows the window for the map of the set; a left of 0 or more moves the
  // window there. `repinta` asks the owner document for a redraw.
  void Muestra(const TPointIG& posicion, TCjtoCharts* charts, TMapa* mapa, std::function<void()> repinta);
  void TrackBarTranspChange(int posicion);
  void BotOkClick();

  QWidget* PanelAlpha = nullptr;
  QSlider* TrackBarTransp = nullptr;
  QWidget* PaintBoxGraduado = nullptr;
  QPushButton* BotOk = nullptr;
  QWidget* PanelTransVect = nullptr;

 private:
  TCjtoCharts* charts_ = nullptr;
  TMapa* mapa_ = nullptr;
  uint64_t id_mapa_ = 0;
  std::function<void()> repinta_;
};
