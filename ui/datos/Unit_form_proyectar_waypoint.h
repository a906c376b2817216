#pragma once
// The waypoint projection window: a new waypoint at a distance and bearing
// from an existing one. A small window on top of the map that does not
// block it; while the user types, the map shows an arrow from the origin to
// the projected position, and OK appends the new waypoint to the origin's
// list. The window keeps the list's id: a list closed meanwhile is not
// touched.
#include <QWidget>

#include <cstdint>

#include "Punt_coords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TBaliza;
class TBalizas;
class TVisor_Senderix;

class TForm_Proyectar_Waypoint : public QWidget {
 public:
  explicit TForm_Proyectar_Waypoint(QWidget* owner = nullptr);

  // Shows the window for the origin waypoint of the list; the viewer repaints
  // the arrow and receives the new waypoint.
  void Muestra(TBaliza* origen, TBalizas* lista, TVisor_Senderix* visor);
  // The projected position from the edits; always true.
  bool Calcula();
  // The arrow over the view, after each map repaint (only while shown).
  void Pinta();
  // A view change: the position again from the edits.
  void Refresca() { Calcula(); }

  void EditDistanciaChange();
  void BotOkClick();
  void BotCancelClick();

  const TPuntoCoord& Origen() const { return origen_; }
  const TPuntoCoord& Proyectado() const { return proyectado_; }
  // The number of an edit, a decimal comma accepted; 0 when empty or not a number.
  static double Numero(const QString& texto);
  // Degrees to radians as the window computes them.
  static double Rumbo_Radianes(double grados) { return grados * 3.141592653589793 * 0.005555555555555556; }

  QLabel* LabelDistancia = nullptr;
  QLineEdit* EditDistancia = nullptr;
  QLabel* LabelUnitDist = nullptr;
  QLabel* LabelRumbo = nullptr;
  QLineEdit* EditRumbo = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* BotOk = nullptr;
  QPushButton* BotCancel = nullptr;

 private:
  // The list when the viewer still holds it (by id), else null.
  TBalizas* Lista() const;

  TBalizas* lista_ = nullptr;
  uint64_t id_lista_ = 0;
  TVisor_Senderix* visor_ = nullptr;
  TPuntoCoord origen_, proyectado_;
};
