#pragma once
// The glider polar editor: the polar's points in a grid and on a chart with
// the fitted curve, optionally the descending points of a recorded track
// over them. Points are added and deleted from the grid or on the chart; the
// dialog changes the caller's polar in place and asks to save it on closing.
#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class TPolar;
class TVolGPS;

// The chart: speed (km/h) across, sink (m/s, positive downwards) down the
// reversed vertical axis. Its mapping between pixels and values follows the
// data it last drew.
class TGraficaPolar : public QWidget {
 public:
  explicit TGraficaPolar(QWidget* padre = nullptr);

  // Rebuilds the series from the polar and the track (null: none) and repaints.
  void Dibuja(const TPolar& polar, const TVolGPS* track);

  QPointF A_Pixel(double velocidad, double hundimiento) const;
  void A_Valor(QPointF pixel, double& velocidad, double& hundimiento) const;
  // The index of the polar point drawn under the pixel, -1 when none.
  int Punto_En(QPointF pixel) const;

  std::vector<QPointF> Serie_Track;  // "Point": the track's descending points
  std::vector<QPointF> Serie_Polar;  // "Polar": the fitted curve
  std::vector<QPointF> Serie_Marcas;  // "Marks": the polar's points
  QString Titulo_X, Titulo_Y;

  // Mouse press, move and context menu reach the dialog through these.
  std::function<void(QPoint)> Al_Pulsar;
  std::function<void(QPoint)> Al_Mover;
  std::function<void(QPoint)> Al_Menu;

  // The plot area and the value ranges it shows.
  QRectF Area() const;
  double Min_X = 0, Max_X = 1, Min_Y = 0, Max_Y = 1;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Calcula_Rangos();
};

class TForm_Edit_Polar : public QDialog {
 public:
  // The polar stays the caller's; the dialog edits it in place.
  explicit TForm_Edit_Polar(TPolar& polar, QWidget* padre = nullptr);

  // Runs the dialog modally.
  void Edita();

  // Lists the tracks to compare and answers the one chosen (null: none).
  std::function<TVolGPS*()> Elige_Track;

  QTableWidget* StringGridPuntos;
  QPushButton* BotAnyadirPunto;
  QPushButton* BotEliminarPunto;
  QPushButton* BotOpenTrack;
  TGraficaPolar* Chart1;
  QMenu* PopupMenuPoints;
  QAction* AfegirPunt;
  QAction* Eliminarpunt;
  QPushButton* BotSaveAs;
  QPushButton* BotSendVetraPocket;
  QPushButton* BotCerrar;
  QWidget* PanelTipoFormula;
  QRadioButton* RadioButtonFormulaPI;
  QRadioButton* RadioButtonFormulaABC;
  QPushButton* BotCalculaPolar;

  void FormActivate();
  // Answers whether the dialog may close (the save question was not cancelled).
  bool FormCloseQuery();
  void StringGridPuntosSetEditText();
  void BotAnyadirPuntoClick();
  void BotEliminarPuntoClick();
  void BotOpenTrackClick();
  void BotSaveAsClick();
  void BotSendVetraPocketClick();
  void BotCalculaPolarClick();
  void RadioButtonFormulaABCClick();
  void RadioButtonFormulaPIClick();
  void AfegirPuntClick();
  void EliminarpuntClick();
  void Chart1MouseDown(QPoint pixel);
  void Chart1MouseMove(QPoint pixel);
  // Enables the chart menu's entries for the point under the mouse.
  void PaintBoxGraficasContextPopup();

  // The grid's rows into the polar when the grid was edited since it was filled.
  void Toma_Rejilla();
  void Rellena_Rejilla();
  void Redibuja();
  void Pon_Caption();

  TVolGPS* Track() const { return track_; }
  void Pon_Track(TVolGPS* track);
  bool Sobre_Punto() const { return sobre_punto_; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TPolar& polar_;
  TVolGPS* track_ = nullptr;
  bool rejilla_editada_ = false;
  bool rellenando_ = false;
  QPoint pulsado_;
  bool sobre_punto_ = false;
};

