#pragma once
// The points of one track as a table, one row per point and one column per
// chosen field; or, as the roadbook, only the points with attached files in
// tall rows with wrapped comments and pictures. Values are read when a cell
// is drawn, so a track of any length shows at once. Every operation acts on
// the points the selected rows show.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Campos.h"
#include "Dstring.h"

class QAction;
class QLabel;
class QMenu;
class QTableView;
class TModeloPuntos;
class TMonitorProc;
class TVisor_Senderix;
class TVolGPS;

// What the export task needs; the track and the fields are not owned.
struct TDatosExportTrack {
  DString Fichero;
  TVolGPS* Track = nullptr;
  const TCampos* Campos = nullptr;
};

class TFrame_Lista_Puntos : public QWidget {
 public:
  static constexpr int Alto_Fila = 18;
  static constexpr int Alto_Fila_Roadbook = 54;
  static constexpr int Campo_Posicion = 24;
  static constexpr int Campo_Comentario = 97;
  static constexpr int Ancho_Zona = 37;
  static constexpr int Ancho_Coordenada = 70;
  // Metres round one point, and round the points, of a zoom.
  static constexpr double Margen_Un_Punto = 100.0;
  static constexpr double Margen_Zoom = 1000.0;

  explicit TFrame_Lista_Puntos(QWidget* padre = nullptr);
  ~TFrame_Lista_Puntos() override;

  // punto_actual: the point whose row becomes current (none when it is not listed).
  void Muestra(TVolGPS* track, TVisor_Senderix* visor, bool muestra_nombre, int punto_actual, bool roadbook);
  void Carga_Columnas();
  void Carga_Filas();
  // After the track changed elsewhere (an undo, an edit on the map): the rows
  // follow its points, the current point's row staying current.
  void Refresca();
  void Selecciona_Punto(int punto);
  // The selected rows' points marked on the map (state bit 0x20), the others unmarked.
  void Marca_Seleccion();

  void PopupPuntsEditClick();
  void PopupPuntsSeleccionarCamposClick();
  void PopupPuntsDeleteClick();
  void PopupPuntsZoomToItClick();
  void PopupPuntsExportCSVClick();
  void PopupPuntsRoadbookClick();
  // A column resized by the user: the widths are stored unless the list
  // holds the position field (its columns do not map one to one).
  void Columna_Redimensionada(int columna, int ancho);
  // The wheel moves the current row by one.
  void Rueda(int delta);

  // The page of every point of the track (the roadbook too); false when
  // cancelled or not written.
  static bool Exporta_Tabla_Web(void* datos, DString& error, TMonitorProc* monitor);

  // Rows that show points (a blank row shows none).
  int Num_Filas_Datos() const { return int(filas_.size()); }
  int Punto_Fila(int fila) const { return fila >= 0 && fila < Num_Filas_Datos() ? filas_[size_t(fila)] : -1; }
  int Fila_Punto(int punto) const;
  // The points of the selected rows, ascending.
  std::vector<int> Puntos_Seleccionados() const;
  int Fila_Actual() const;
  bool Roadbook() const { return roadbook_; }
  bool Columna_Zona() const { return columna_zona_; }
  bool Campo_Posicion_Listado() const { return campo_posicion_; }
  const TCampos& Campos() const { return campos_; }
  TVolGPS* Track() const { return track_; }
  // The track is still one of the viewer's (a closed track is let go).
  bool Track_Valido() const;
  // The caption and field of each column.
  struct TColumna {
    int Campo;  // index into the field list
    int Parte;  // position field: the part of its text; else 0
    std::string Titulo;
  };
  const std::vector<TColumna>& Columnas() const { return columnas_; }
  // The cell text of a data row.
  std::string Texto_Celda(int fila, int columna) const;

  // Asked after the marks change; the viewer's repaint by default.
  std::function<void()> Repinta;
  // Preferred size for the frame manager.
  static constexpr int Ancho_Preferido = 300;
  static constexpr int Alto_Preferido = 150;

  QLabel* PanelNom;
  QTableView* StringGridPuntos;
  QMenu* PopupMenuPunts;
  QAction *PopupPuntsEdit, *PopupPuntsSeleccionarCampos, *PopupPuntsDelete, *PopupPuntsZoomToIt,
      *PopupPuntsExportCSV, *PopupPuntsRoadbook;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class TModeloPuntos;
  void Selecciona_Fila(int fila);
  void Escribe_Campos();
  void Aplica_Alturas();
  // The points the rows show, in order.
  std::vector<int> Filas_Track() const;
  // A column's width: the given one, or its title's when that is wider.
  int Ancho_Con_Titulo(const std::string& titulo, int ancho) const;

  TCampos campos_;
  TVolGPS* track_ = nullptr;
  // The track's id: an address freed and reused by another track is not it.
  uint64_t id_track_ = 0;
  TVisor_Senderix* visor_ = nullptr;
  bool roadbook_ = false;
  bool columna_zona_ = false;
  bool campo_posicion_ = false;
  bool cargando_ = false;
  std::vector<int> filas_;
  // The current row's point by time and place, kept as the row becomes
  // current: once the track changed, its index may name another point.
  void Anota_Actual();
  bool hay_actual_ = false;
  double hora_actual_ = 0;
  double lat_actual_ = 0, lon_actual_ = 0;
  std::vector<TColumna> columnas_;
  std::vector<int> anchos_;
  TModeloPuntos* modelo_ = nullptr;
};

// The column title of a field: its caption, then "[unit]" when the unit has a name.
std::string Titulo_Columna_Campo(int id);
