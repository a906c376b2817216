#pragma once
// One page of the calibration wizard per calibration point: the point's pixel
// in the picture (clicked on the map or typed) and its coordinate (typed in
// any coordinate system or taken from a waypoint). The page edits the point
// in place; the wizard saves it when the user leaves the page.
#include <QWidget>

#include <cstdint>

#include "Charts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TFrame_Coordenadas;
class TFrame_Calibrar_Inferior;
class TVisorCalibracion;

// How coordinates are typed on every point page, shared by the wizard's
// pages so that the next point starts where the last one was typed.
struct TEntradaCoordenadas {
  int32_t Sistema = 0;        // a projection number: 0 UTM, 1 geographic
  uint8_t Zona = 0;           // UTM zone number
  char Letra_Zona = 0;        // UTM zone letter
  char Letra_Latitud = 0;     // default hemisphere letters: 'N', 'S' or 0
  char Letra_Longitud = 0;    // 'E', 'W' or 0
};

class TFrame_Calibrar_Punto : public QWidget {
 public:
  explicit TFrame_Calibrar_Punto(QWidget* padre = nullptr);

  QWidget* Panel_Puntos_BMP;
  QLabel* LabelCoordBitmap;
  QLabel* LabelX;
  QLineEdit* EditX;
  QLabel* LabelY;
  QLineEdit* EditY;
  QWidget* Panel_Coordenadas;
  TFrame_Coordenadas* Frame_Coordenadas;
  QWidget* PanelBotones;
  QPushButton* BotVerPunto;
  QPushButton* BotUsarWaypoint;
  QPushButton* BotEliminarPunto;

  void Inicia(TPuntoUnion* punto, TMapa* mapa, TVisorCalibracion* visor, TFrame_Calibrar_Inferior* asistente,
              TEntradaCoordenadas* entrada);
  TPuntoUnion* Punto() const { return punto_; }
  // The pixel fields: one decimal, both empty while the point has no pixel.
  void Muestra_Pixel();
  // The given coordinate in the entry settings' system and the map's datum;
  // a point without one shows a projected coordinate it was read with, or nothing.
  void Muestra_Coordenada();
  // Each filled field sets its pixel coordinate, an empty one sets -1;
  // true only when both are filled.
  bool Lee_Pixel();
  // Pixel and coordinate into the point, which is enabled exactly when both
  // read; with informa, the coordinate editor says what it could not read.
  bool Guarda(bool informa);
  // A pixel from a click (with its coordinate when the map is calibrated,
  // configured datum). Negative pixels beep; a point that has a pixel asks first.
  bool Pon_Pixel(double x, double y, const TPuntoCoord* c);
  // The point's 1-based position in the map's list, 0 when it is not there.
  int Numero_Punto() const;
  void Pon_Vertical(bool vertical);

  void BotVerPuntoClick();
  void BotUsarWaypointClick();
  void BotEliminarPuntoClick();

 private:
  // The coordinate (configured datum) becomes the given one (map's datum).
  void Pon_Coordenada(const TPuntoCoord& c);

  TPuntoUnion* punto_ = nullptr;
  TMapa* mapa_ = nullptr;
  TVisorCalibracion* visor_ = nullptr;
  TFrame_Calibrar_Inferior* asistente_ = nullptr;
  TEntradaCoordenadas* entrada_ = nullptr;
};
