#pragma once
// The list of the moving map's mobiles: one row per visible mobile with the
// columns of [TiempoReal] "Campos_Lista_MultiMovingMap", the current mobile
// selected, a status bar for the downloads of the third live link, and a
// popup to select a mobile, zoom to its track, open its properties, choose
// the columns and open the track options. The main window docks it under
// "List of Mobiles".
#include <QWidget>

#include <functional>

#include "Dstring.h"
#include "Temps.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class TDatosMovilMovingMap;
class TFrame_Lista_Elementos;
class TVisor_Senderix;

// The state of the third live link's downloads.
struct TEstadoDescargas {
  bool Visible = false;
  int Maximo = 0;
  int Posicion = 0;
  DString Texto;
};

class TFrame_Lista_Moviles : public QWidget {
 public:
  static constexpr int kAncho_Preferido = 200;
  static constexpr int kAlto_Preferido = 100;
  static constexpr double kSegundos_Refresco = 4.0;

  explicit TFrame_Lista_Moviles(QWidget* padre = nullptr);
  ~TFrame_Lista_Moviles() override;

  void Construye(TVisor_Senderix* visor);
  void Columnas();
  void Refresca();
  // The mobile of the current row when fewer than three rows are selected.
  TDatosMovilMovingMap* Movil_Seleccionado() const;

  void Frame_Lista_MovilesStringGridClick();
  void Frame_Lista_MovilesStringGridDblClick();
  void PopupEliminarMovilClick();
  void PopupSeleccionarCamposClick();
  void PopupMobilePropertiesClick();
  void PopupMobileStatisticsClick();
  void PopupTrackOptionsClick();
  void PopupAnyadirMovilClick();
  void PopupZoomToItClick();
  void TimerActuTimer();
  void Aplica_Colores();
  int Ancho_Preferido() const { return kAncho_Preferido; }
  int Alto_Preferido() const { return kAlto_Preferido; }
  QSize sizeHint() const override { return QSize(kAncho_Preferido, kAlto_Preferido); }

  TFrame_Lista_Elementos* Frame_Lista_PropMoviles;
  QWidget* PanelStatusDescargas;
  QProgressBar* ProgressBarProcesos;
  QLabel* LabelProcesos;
  QMenu* PopupMenuListaMoviles;
  QAction* PopupSeleccionarMovil;
  QAction* PopupEliminarMovil;
  QAction* PopupSeleccionarCampos;
  QAction* PopupMobileProperties;
  QAction* PopupMobileStatistics;
  QAction* PopupTrackOptions;
  QAction* PopupSendPropsServer;
  QAction* PopupAnyadirMovil;
  QAction* PopupZoomToIt;
  QTimer* TimerActu;

  TVisor_Senderix* Visor = nullptr;
  TTempsUTC Ultimo_Refresco;
  std::function<void()> Al_Elegir_Movil;
  std::function<void(TDatosMovilMovingMap* movil)> Al_Propiedades_Movil;
  std::function<void()> Al_Cambiar_Seleccion;

  // What the subsystems above provide: the downloads' state (none: hidden),
  // the options dialog on its moving-map track page.
  static void Pon_Estado_Descargas(std::function<TEstadoDescargas()> f);
  static void Pon_Opciones_Track(std::function<void()> f);

 protected:
  void contextMenuEvent(class QContextMenuEvent* e) override;
  void wheelEvent(class QWheelEvent* e) override;
};
