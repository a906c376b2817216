#pragma once
// The segments of one track (thermals, transitions ...) as an element table:
// the clicked segment highlighted on the map, a zoom that also selects its
// time interval, the thermals turned into waypoints, the web page and the
// choice of columns.
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class IDC_Senderix;
class TElementoGPS;
class TFrame_Lista_Elementos;
class TTramoTrack;
class TVisor_Senderix;
class TVolGPS;

class TFrame_Lista_Tramos : public QWidget {
 public:
  static constexpr int Alto_Fila = 33;
  static constexpr int Alto_Cabecera = 18;
  static constexpr double Margen_Zoom = 1000.0;
  static constexpr int Ancho_Preferido = 300;
  static constexpr int Alto_Preferido = 150;
  // The list a waypoint list takes when the thermals fill it from empty.
  static constexpr const char* Fichero_Termicas = "ThermalWaypoints.WPT";

  explicit TFrame_Lista_Tramos(QWidget* padre = nullptr);

  // The row of the first segment holding the point becomes current (the
  // first row when none does).
  void Muestra(TVolGPS* track, int punto_actual, TVisor_Senderix* visor, bool muestra_nombre);
  // An empty or missing field list gives the default columns, written back.
  void Carga_Columnas();
  void Rellena(int indice);
  // Null with several rows selected, without a segment in the row, or once
  // the viewer no longer holds the track.
  TTramoTrack* Tramo_Actual() const;
  void Pinta_Seleccion(IDC_Senderix& dc);
  void Selecciona_Elemento(TElementoGPS* elemento);
  // The track's thermals as waypoints of the viewer's active list; false
  // when the user cancelled or the list could not be emptied.
  static bool Termicas_a_Balizas(TVisor_Senderix* visor, TVolGPS* track);

  void Frame_Lista_PropTramosStringGridClick();
  void BotZoomToItClick();
  void BotThermalsToWaypointsClick();
  void ButtonSaveWebClick();
  void PopupSeleccionarCamposClick();

  TVolGPS* Track() const { return track_; }
  bool Track_Valido() const;

  QLabel* PanelNom;
  TFrame_Lista_Elementos* Frame_Lista_PropTramos;
  QWidget* PanelBotones;
  QPushButton *BotZoomToIt, *BotThermalsToWaypoints, *ButtonSaveWeb;
  QMenu* PopupMenuTramos;
  QAction *PopupSeleccionarCampos, *PopupZoomToIt, *PopupSaveWEB, *PopupThermalsToWaypoints;

 private:
  TVolGPS* track_ = nullptr;
  // The track's id: an address freed and reused by another track is not it.
  uint64_t id_track_ = 0;
  TVisor_Senderix* visor_ = nullptr;
};
