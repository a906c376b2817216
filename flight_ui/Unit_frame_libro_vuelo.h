#pragma once
// The logbook frame: the open logbook's flights as a table (one row per
// flight, one column per chosen field, sorted by a click on a column title),
// a month calendar of the flights and bar statistics over time. Its commands
// add flights from track files, delete flights, open a flight's track,
// choose the columns, print the table as a web page and export the logbook
// as GPX. It keeps no flight data of its own: rows are rebuilt from the
// logbook's list (row r shows flight r). Main thread only.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Campos.h"
#include "Dstring.h"
#include "Estadisticas_libro.h"
#include "Temps.h"
#include "Vectorq.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TCabeceraVol;
class TElementoGPS;
class TFrame_Dia_Calendario_Libro;
class TGraficasBarras;
class TLibro_de_Vuelos;
class TMesesLibroVol;
class TVisor_Senderix;
class TVolGPS;
class TBarrasLibro;
class TCabeceraGridLibro;

// The statistics settings the bars are computed from.
struct TDatosGraficasBarras {
  int Campo = estadisticas_libro::kCampo_Vuelos;
  TTempsLocal Inicio;
  TTempsLocal Fin;
  int Intervalo = 1;  // 0 year, 1 month, 2 week, 3 day
  bool Flag = false;
  DString Texto;
};

// When the logbook's default file exists, true. Else false, and with
// `pregunta` set the user is asked whether to create one: `pregunta` comes
// back set on yes (the caller creates "LOGBOOK.MDB"), cleared otherwise.
bool Asegura_Libro_Abierto(bool& pregunta);

// Converts the open flight book (FBK) into a logbook database beside it, on
// the worker behind the waiting window; on success [Logbook] Logbook_Name
// names the database and the user is told. False with the reason in `error`
// (an existing database of that name is never replaced).
bool Migra_Libro_A_MDB(DString& error);

// The width of a field's column in the logbook table.
int Ancho_Columna_Libro(int id);

class TFrame_Libro_Vuelo : public QWidget {
 public:
  explicit TFrame_Libro_Vuelo(QWidget* propietario = nullptr);
  ~TFrame_Libro_Vuelo() override;

  // Opens the logbook when needed and fills the frame; false (after an
  // error box) when the logbook cannot be opened.
  bool Inicializa(TVisor_Senderix* visor);
  // Stores a track in the logbook: the logbook's own flight
  // ("FBK:<logbook>|<id>") is updated without question or overlap check,
  // any other becomes a new flight after the confirmation (with `confirma`)
  // and the overlap check. False with the reason in `error` (shown in a box
  // with `mensajes`, except a refused question).
  bool Anyade_Track_Al_Libro(TVolGPS& track, bool mensajes, bool confirma, DString& error);
  void Abre_Vuelo_Id(int id);
  void Abre_Vuelo(int indice);
  void Abre_Vuelo_Cabecera(TCabeceraVol* cabecera);
  // After the question; the row selected afterwards is the next flight's,
  // else the previous one's, else none.
  void Borra_Vuelo(TCabeceraVol* cabecera);
  void Propiedades_Vuelo(TCabeceraVol* cabecera);
  // Over the title row: the title's text. Always true.
  bool Texto_Ayuda(QString& texto, QWidget* control);
  // 1201 and 1210 print, 1202 adds flights from files, 1207 shows or hides
  // every flight, 1208 adds a flight without track, 1209 chooses the fields.
  void Ejecuta_Comanda(int id);
  void Vuelo_Anyadido(int id);
  void Vuelo_Cambiado(TElementoGPS* elem);
  void Elemento_Seleccionado(TElementoGPS* elem);

  // ---- the table
  void Pon_Columnas();
  // The rows again, selecting the flight of that id (-1: none).
  void Rellena_Vuelos(int id_seleccionado);
  // A left press on the title of a column: sorts by its field (again: the
  // other way).
  void Click_Titulo(int columna);
  // The wheel: the next row for a positive delta, the previous for a
  // negative one, within the data rows; false with no row selected.
  bool Rueda(int delta);
  void Doble_Click();
  // The command menu of the table at a point of the grid's viewport.
  void Menu_Comandas(const QPoint& punto);
  // The flight of the selected row, -1 without one.
  int Indice_Seleccionado() const;
  // The sort mark of a title cell; false when none is drawn.
  static bool Triangulo_Orden(const QRect& celda, bool asciende, QPoint puntos[3], int& ancho);

  // ---- commands
  void Anyade_Vuelos_Ficheros();
  // Files one by one: the question only until the first one was added;
  // a file that cannot be read as a track is skipped.
  int Anyade_Ficheros(const std::vector<std::string>& ficheros);
  void Anyade_Sin_Track();
  void Elige_Campos();
  // Asks for the web page and writes it; false without file or on failure.
  bool Imprime();
  bool Escribe_Web(const char* fichero);
  // Asks for the GPX file and writes the logbook there.
  bool Exporta_GPX();
  void Recalcula(bool todos);
  // The tracks of the handheld's track folder, read through its link into
  // temporary files and let go again: the logbook stays as it was. False
  // (after an error box) when the handheld cannot be read.
  bool Sincroniza_PDA();
  // The tracks of the GPS, received and let go: the logbook stays as it was.
  int Sincroniza_GPS();
  void Muestra_Todos(bool mostrar);

  // ---- the calendar
  void Pinta_Calendario(bool rehace, TCabeceraVol* seleccionado);
  TMesesLibroVol* Busca_Mes();
  void Pon_Titulo_Mes();
  void BotIzqClick();
  void BotDerClick();
  void Reorganiza_Calendario();
  int Filas_Calendario() const { return filas_calendario_; }

  // ---- the statistics
  void Rellena_Estadisticas();
  void Actualiza_Grafica();

  // ---- what the main window installs
  // Fills a menu with commands (each posts its id to the main window).
  std::function<void(QMenu*, const class TVectorComandas&)> Llena_Menu;
  // Shows an element's properties.
  std::function<void(TElementoGPS*)> Muestra_Propiedades;
  // Receives every track of the connected GPS into the (owning) list.
  std::function<bool(VectorP<TVolGPS>& tracks)> Recibe_Tracks_GPS;
  // The field chooser (the program's dialog by default).
  static std::function<bool(const TCampos& ofrecidos, TCampos& elegidos)> Elige_Campos_Dialogo;

  // ---- controls
  QWidget* PanelSuperior;
  QLabel* LabelTitulo;
  QCheckBox* CheckBoxVerTodos;
  QTabWidget* PageControlLibro;
  QWidget* TabSheetLibro;
  QWidget* TabSheetCalendario;
  QWidget* TabSheetEstadisticas;
  QTableWidget* StringGridVuelos;
  TCabeceraGridLibro* Titulos;
  QWidget* PanelNavegador;
  QLabel* LabelNavegador;
  QPushButton* BotIzq;
  QPushButton* BotDer;
  QComboBox* ComboBoxCampoCalendario;
  QWidget* PanelCalendario;
  QLabel* LabelCampo;
  QComboBox* ComboBoxCampoBarras;
  QLabel* LabelTimeStart;
  QDateEdit* DateTimePickerStart;
  QLabel* LabelTimeEnd;
  QDateEdit* DateTimePickerEnd;
  QLabel* LabelIntervalo;
  QComboBox* ComboBoxIntervalo;
  TBarrasLibro* Grafica;
  QMenu* PopupMenuLibroVuelo;
  QMenu* PopupMenuNew;
  QAction *EditVuelo, *PropiedadesVuelo, *EliminarVuelo, *AnyadirVuelo, *AnyadirSinTrack, *SeleccionarCampos,
      *MenuRecalcularTodo, *MenuRecalcularPendientes, *MenuPrintLogbook, *MenuSyncGPS, *MenuSyncPDA,
      *MenuSendOnClose, *MenuSaveGPX;

  // ---- members
  std::unique_ptr<TDatosGraficasBarras> Datos_Barras;
  std::unique_ptr<TGraficasBarras> Barras;
  bool Click_En_Datos = false;
  bool Colocado = false;
  TVisor_Senderix* Visor = nullptr;
  QPoint Raton;
  TTempsLocal Mes_Mostrado;
  TCampos Campos_Estadisticas;
  TCampos Campos_Calendario;
  int Campo_Calendario = 112;
  std::vector<TFrame_Dia_Calendario_Libro*> Celdas;

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  // Files dropped on the frame are stored as flights as Anyade_Ficheros
  // stores them, once the drop has ended (the question of the first file
  // must not hold the dragging program).
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  TLibro_de_Vuelos& Libro();
  void Crea_Controles();
  void Crea_Menu_Libro();
  void Pon_Captions();
  void Seleccion_Celda(int fila);
  void Error(const DString& texto);
  bool rellenando_ = false;
  bool siguiendo_ = false;
  int filas_calendario_ = 0;
};
