#pragma once
// The moving map's instrument panel: one data-field tile per field of the
// configured list ([TiempoReal] "Campos_Status_MovingMap2"), packed into a
// grid that fits the panel, refreshed when the live data changes and, on its
// own, at most every four seconds. The main window docks it.
#include <QWidget>

#include <vector>

#include "Temps.h"

class QAction;
class QMenu;
class QTimer;
class TFrame_Visor_Campo;
class TVisor_Senderix;

class TFrame_Visor_Campos : public QWidget {
 public:
  static constexpr int kAncho_Preferido = 167;
  static constexpr int kAlto_Preferido = 114;
  // Field 42 never gets a tile.
  static constexpr int kCampo_Excluido = 42;
  static constexpr double kSegundos_Refresco = 4.0;

  explicit TFrame_Visor_Campos(QWidget* padre = nullptr);
  ~TFrame_Visor_Campos() override;

  // Builds the tiles of the configured list for the viewer.
  void Construye(TVisor_Senderix* visor);
  // Every tile reads its value again.
  void Refresca();
  // Packs the tiles into the grid.
  void FrameResize();
  void TimerActuTimer();
  void PupupCamposSeleccionarClick();
  void PopupCamposVerListaClick() {}
  // The frame manager's questions, as plain calls.
  int Ancho_Preferido() const { return kAncho_Preferido; }
  int Alto_Preferido() const { return kAlto_Preferido; }
  void Aplica_Colores();

  // The tiles in the order of the panel's controls.
  const std::vector<TFrame_Visor_Campo*>& Visores() const { return visores_; }

  QWidget* PanelCampos;
  QWidget* PanelFrame3D;
  QWidget* SplitterCampos;
  QMenu* PopupMenuCampos;
  QAction* PupupCamposSeleccionar;
  QAction* PopupCamposVerLista;
  QTimer* TimerActu;

  TTempsUTC Ultimo_Refresco;
  TVisor_Senderix* Visor = nullptr;

  QSize sizeHint() const override { return QSize(kAncho_Preferido, kAlto_Preferido); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Coloca_Paneles();
  std::vector<TFrame_Visor_Campo*> visores_;
  bool construido_ = false;
};
