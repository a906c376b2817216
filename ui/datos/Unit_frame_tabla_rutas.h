#pragma once
// The table of a route's waypoints: one row per waypoint under a header, an
// empty row at the end, the route's totals under the table and two arrows
// that move the current waypoint up or down in the route.
#include <QWidget>

#include <functional>
#include <memory>

#include "Dstring.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TCampos;
class TRuta;

class TFrame_Tabla_Rutas : public QWidget {
 public:
  explicit TFrame_Tabla_Rutas(QWidget* padre = nullptr);
  ~TFrame_Tabla_Rutas() override;

  // Keeps the route (not owned), builds the columns and fills the rows.
  void Muestra(TRuta* ruta);
  // Refills the rows and the totals line from the route.
  void Rellena();
  // The waypoint index of the current row; -1 for none, or the empty last row.
  int Indice_Actual() const;
  // Makes the row of the index current when 0 <= index <= waypoints.
  void Pon_Fila(int indice);
  // Rows as a grid counts them: the header, one per waypoint, the empty row.
  int Num_Filas() const;
  // The text of a cell: row 0 is the header, row i + 1 waypoint i.
  QString Texto_Celda(int columna, int fila) const;
  int Num_Columnas() const;
  // The route shown; null once the source below no longer answers it.
  TRuta* Ruta() const;
  // Where the owner keeps the route (the viewer's edited route): a route the
  // source no longer gives is never read again.
  std::function<TRuta*()> Fuente_Ruta;
  const TCampos& Campos() const { return *campos_; }

  void BotSubirClick();
  void BotBajarClick();

  QTableView* StringGridRuta;
  QStandardItemModel* Modelo;
  QLabel* LabelDistTotal;
  QWidget* PanelFlechas;
  QToolButton* BotSubir;
  QToolButton* BotBajar;

  // After an arrow click (up: true), whether or not it moved anything.
  std::function<void(bool subir)> OnMovido;

  bool Distancia_Total = true;
  // Set by the owner while it rebuilds the table, so that its selection
  // handler ignores the changes.
  bool Rellenando = true;

 private:
  void Crea_Columnas();

  TRuta* ruta_ = nullptr;
  std::unique_ptr<TCampos> campos_;
};
