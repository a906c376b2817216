#pragma once
// The graph panel of the main window: the chosen data fields of the viewer's
// tracks against the time of each point or the distance along the track, one
// line series per track and field, drawn by the program's chart (TGrafico).
// The tracks are overlapped on one vertical axis, or stacked in bands each
// with its own coloured axis; with one track and several fields, each field
// takes a band. The X mode and the fields are kept in gps.ini ([Graficas]
// ParamX_Graficas, [Campos] Graficas).
//
// Every entry point catches what it does not expect and logs warnings 19002
// to 19009 with the operation's name and the trace step (Avisos_graficas.h).
#include <QIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Campos.h"
#include "Color_ig.h"
#include "Grafico.h"
#include "Plat_messages.h"
#include "Temps.h"
#include "Valor_campo.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;
class TDibIG;
class TDibIGyMask;
class TElementoGPS;
class TImagenIG;
class TPuntoCoord;
class QWheelEvent;
class QPaintDevice;
class QMimeData;

// Hands the data to the clipboard, which takes them; without one, says so.
bool Pon_Portapapeles(QMimeData* datos);
// A chart on the clipboard: a vector drawing (where SVG is built in) and a
// picture on white, both `ancho` x `alto`, painted by `pinta`; false when the
// picture could not be painted or there is no clipboard.
bool Copia_Grafica(int ancho, int alto, const std::function<bool(QPaintDevice*)>& pinta);
class TVisor_Senderix;
class TVolGPS;

// The frame's private messages and the frame manager's size questions.
inline constexpr uint32_t MSG_REPINTA_GRAFICAS = 0x4548;
inline constexpr uint32_t MSG_ANCHO_PREFERIDO = 0x5561;
inline constexpr uint32_t MSG_ALTO_PREFERIDO = 0x5562;

// What receives the frame's commands (play here: 5599 with the UTC time of
// the point; delete subtrack: 5598 with no data).
class TReceptorComandasGraficas {
 public:
  virtual ~TReceptorComandasGraficas() = default;
  virtual void Comanda_Grafica(int id, const void* datos, int extra) = 0;
};

// The series of one graphed track, one per Y field (index = index in Campos).
class TVol_Serie {
 public:
  TVolGPS* Vol = nullptr;
  std::vector<TSerieGrafico*> Series;  // not owned: the chart owns them
  TValCampo Valor_X, Valor_Y, Valor_Color;
  TColorIG Color_IG;
  int Color = 0;
  double Hora = 0;
  DString Texto_Hora;
  // The colour of the segment being filled: each track keeps its own, so a
  // coloured segment of one track leaves the next track its own colour.
  uint8_t Usar_Color_Tramo = 0;
  TColorIG Color_Tramo;
};

struct TMarkPoint {
  double X = 0, Y = 0;
  int Ancho_Texto = 0, Alto = 50, Desplazamiento = 0;
  DString Nombre;
};

// A cursor line: a crosshair at a chart value pair with its readout; the
// line under the mouse is drawn (and removed by "Eliminar eje") with width 2.
struct TCreueta {
  TCreueta(double x = 0, double y = 0) : X(x), Y(y) {}
  double X, Y;
  int Ancho = 1;
  TColorIG Color = TColorIG::Azul();
};

// The stretch a drag on the graph selects: its start and end (UTC), whether
// it was meant by distance, and the chart's distances x 1000 (-1 unset).
struct TIntervaloSubtrack {
  TTempsUTC Inicio, Fin;
  uint8_t Por_Distancia = 0;
  double Desde = -1, Hasta = -1;
};

// One point picked with Shift in the point editor: track index, pixel.
struct TPunts_shift {
  int Indice = 0;
  int X = 0, Y = 0;
};

class TFrame_Graficas_2005;

// What the frame asks of the program above it (the subtrack analysis window
// lives above the graphs): installed once at start-up.
struct TGanchosGraficas {
  // Shows the subtrack properties window for the viewer (made on first use).
  std::function<void(QWidget* propietario, TVisor_Senderix* visor)> Analisis_Tramo;
  // The viewer's subtrack interval changed: that window recomputes.
  std::function<void()> Refresca_Tramo;
  // The program's tool-bar glyph of that index (the buttons keep their
  // texts without it).
  std::function<QIcon(int)> Glifo;
};
TGanchosGraficas& Ganchos_Graficas();

// The chart's widget: paints the chart through a drawing context and hands
// the mouse to the frame.
class TChartGraficas : public QWidget {
 public:
  explicit TChartGraficas(TFrame_Graficas_2005* frame);
  TGrafico Grafico;
  // Paints so far (tests check that an idle chart does not repaint).
  int Num_Pintados = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  TFrame_Graficas_2005* frame_;
};

class TFrame_Graficas_2005 : public QWidget, public plat::Receiver {
 public:
  explicit TFrame_Graficas_2005(QWidget* propietario = nullptr);
  ~TFrame_Graficas_2005() override;

  // Fills the frame for one track of the viewer (or every track with null);
  // campos: the Y fields to copy, null for [Campos] Graficas. The flag and
  // the X field pointer are accepted and not used.
  void Activate(TVolGPS* track, TVisor_Senderix* visor, TReceptorComandasGraficas* receptor, int flag,
                const TCampos* campos, int* campo_x);
  // Rebuilds every series from the viewer's tracks.
  void Repintate();
  // Builds the series; false after a reported failure (warning 19004).
  bool Init_Series();
  void Prepara_Graficas(int indice);
  void Reinicia_Grafica();
  // The selected element changed in the main window.
  void Activa_Vol(TElementoGPS* elemento);
  void Pon_Hora_Play(const TTempsUTC& t);
  void Quita_Play();
  void Traduce_Textos();

  // Axes.
  void Ajusta_Eje_Tiempo();
  void Pon_Formato_Eje_Tiempo();
  void Pon_Escala_Eje_X();
  void Pon_Escala_Tiempo(double segundos);
  void Crea_Ejes_Apilados();
  void Pinta_Separadores();
  void Pon_Colores_Grafica();
  void Pon_Titulo_Campos(TVolGPS* track);
  void Ajusta_Margenes_Eje_X();
  // The X value of a local time: the time of day alone when Solo_Hora;
  // 0 for a time without day, month or year.
  double Valor_X_Tiempo(const TTemps& hora) const;
  // Valor_X_Tiempo of the point's local time, without making that time.
  double Valor_X_Punto(const TVolGPS& vol, int i) const;
  // The point step for the active track and the bottom axis' range.
  int Calcula_Paso_Puntos();

  // The mouse over the chart (chart pixels). Buttons: 1 left, 2 right,
  // 4 middle (or-ed while moving).
  void Chart2MouseDown(int boton, bool shift, int x, int y);
  void Chart2MouseMove(int botones, bool shift, int x, int y);
  void Chart2MouseUp(int boton, bool shift, int x, int y);
  // Makes the track whose curve passes near the chart point the active one.
  void Selecciona_Serie_Raton(int x, int y);
  // The curve passes through one of the points (x+-j, y+-j), j 0 to 6.
  bool Serie_Cerca(const TSerieGrafico& serie, int x, int y);
  // Play here: the time of the point under the mouse (or the menu's point)
  // goes to the command receiver (5599).
  void Play_Aqui();
  // Earliest and latest point time of the active track, in UTC.
  bool Hora_Primer_Punto(TTempsUTC& t);
  bool Hora_Ultimo_Punto(TTempsUTC& t);
  // The map view points at an element's point: a dot on its curve.
  void Senyala_Punto(TElementoGPS* elemento, int punto);
  // The plot rectangle and the mouse point moved by the 3D offsets.
  bool En_Grafica(int x, int y) const;

  // Overlays drawn over the chart after each paint.
  void Pinta_Banda_Seleccion(IDC& dc, int x1, int top, int x2);
  void Pinta_Cursor_Play(IDC& dc, double valor, const TTempsUTC& t);
  void Pinta_Punto_Senyalado(IDC& dc);

  // ---- marks, cursor lines and point labels (Unit_frame_graficas_marcas.cpp)
  void NombrarPuntoAqu1Click();
  void ListaPuntosClick();
  void InsertarEjeClick();
  // Every cursor line goes (more than one Y field, stacked bands).
  void Quita_Cursores();
  void Pinta_Marcas(IDC& dc);
  void Pinta_Lectura_Cursores(IDC& dc);
  // The readout text of a cursor line.
  std::string Lectura_Cursor(const TCreueta& c);
  void Anyade_Marca_Baliza(const TPuntoCoord& c, int n, double radio);
  int Valores_Baliza(const TPuntoCoord& c, double radio, double& x, double& y);
  void Pinta_Etiquetas_Puntos(IDC& dc);
  // The labels of the active track's points: its symbol attachments (their
  // description and picture) and the waypoints near it (their name).
  struct TEtiquetaPunto {
    std::string Texto, Fichero;
    int Punto = 0;
    bool Baliza = false;
  };
  std::vector<TEtiquetaPunto> Etiquetas_Puntos();
  // The room the labels and marks need above the plot (their text stands
  // 25 pixels over its top edge, marks further by their offset): 0 without
  // any. Set on the chart before every layout.
  int Alto_Etiquetas();
  void Reserva_Espacio_Etiquetas();
  static constexpr int kAltura_Etiqueta = 25;
  void Valores_Punto(int a, double& x, double& y);
  void Pinta_Etiqueta(IDC& dc, const char* texto, const TDibIGyMask* imagen, int j, double x, double y);
  // The pixel of a value pair on the active track's first series.
  TPointIG Pixel_Activo(double x, double y);
  // The active track's first series (Series1 when there is none).
  TSerieGrafico* Serie_Activa();
  // The main Y field's id (6 when there is none).
  int Campo_Principal();

  // ---- selection and the context menu (Unit_frame_graficas_seleccion.cpp)
  // a, b: chart X pixels of a drag's start and end; both 0: redraw the
  // shading of the viewer's subtrack interval.
  void Redibuja_Seleccion(int a, int b);
  // Its steps: the ends of a drag in distance mode as times; the ends of the
  // viewer's interval (false when it lies off the active track); the track a
  // drag past the active one's end reaches (-1: none); the times of the ends
  // on the active track; the shading under the main curve.
  void Extremos_Arrastre(TVolGPS& t, double& S, double& E);
  bool Extremos_Intervalo(TVolGPS& t, int& a, int& b, double& S, double& E, double& eje_S, double& eje_E);
  int Track_Mas_Alla(int a, int b, double fin_eje, const TSerieGrafico& s0) const;
  void Horas_Seleccion(TVolGPS& t, const TSerieGrafico& s0, bool adelante, double T1, double T2, TTempsUTC& inicio,
                       TTempsUTC& fin, bool& hay_inicio, bool& hay_fin);
  void Sombrea_Seleccion(const TSerieGrafico& s0, double S, double E, bool distancia);
  // The enabling rules; false when the menu must not open.
  bool PaintBoxGraficasContextPopup(int x, int y);
  void PlayAquiClick();
  void PaintBoxGraficasDblClick();
  void AnalisisTramoClick();
  void GuardarSubtrackComoClick();
  void EliminarSubtrackClick();
  void MenuGraficasZoomAquiClick();
  void MenuGraficasPorTiempoClick() { SpeedButtonXTempsClick(); }
  void MenuGraficasPorDistanciaClick() { SpeedButtonXDistanciaClick(); }
  void Envia_Refresco();
  void Repinta_Graficas() { Repintate(); }
  bool Da_Hint(std::string&, QWidget*) { return true; }
  // The proposed file name of a subtrack copy: "_subtrack.TRK" once.
  static std::string Nombre_Subtrack(const std::string& nombre);
  // Hooked by tests and by the program: the play-here command.
  std::function<void(TFrame_Graficas_2005*)> OnPlayAqui;

  // ---- tool buttons, zoom, editing and export (Unit_frame_graficas_zoom.cpp)
  void Actualiza_Botones(uint8_t* estado, int tipo);
  void Inicia_Botones(uint8_t* estado);
  void Pon_Glifos_Botones();
  void SpeedButton_3DClick();
  void SpeedButtonMouClick();
  void SpeedButtonLupaClick();
  void SpeedButtonSelectClick();
  void SpeedButton_ZoomInMouseDown();
  void SpeedButton_ZoomInMouseUp();
  void SpeedButton_ZoomOutMouseDown();
  void SpeedButton_ZoomOutMouseUp();
  void SpeedButton_ZoomUndoClick();
  void Timer1Timer();
  // Wheel delta as the toolkit gives it; true: handled.
  bool FrameMouseWheel(int delta);
  void Chart2Zoom();
  // True when a zoom step in that direction (positive: in) must be refused.
  bool Limite_Zoom(int direccion);
  // The bottom axis zoomed about its centre: above 100 in, below 100 out.
  void Zoom_Porcentaje(double porcentaje);
  void EditarpuntsClick();
  void Tancarmodeedicio1Click();
  void DesplaamentHoritzontalClick() { Desplaz_Horizontal = 1; }
  void DesplaamentVerticalClick() { Desplaz_Vertical = 1; }
  void Entra_Modo_Edicion();
  void Sal_Modo_Edicion();
  void Activa_Edicion_Puntos();
  void Desactiva_Edicion_Puntos();
  void Ajusta_Edicion_Zoom();
  void Selecciona_Puntos_Shift();
  void Pinta_Puntos_Shift(IDC& dc);
  void Desplaza_Puntos_Shift(int x, int y);
  // The picked points' displacement written into the active track.
  void Aplica_Puntos_Shift();
  void ImprimirGraficas1Click();
  void Guardarimagencomo1Click();
  void ExportMetafileClick();
  // The chart to the clipboard as a picture (SVG and PNG), and its curves as
  // tab-separated text: per curve its title, then "x<TAB>y" per point (x as
  // local date and time, or time of day, on a time axis); false when nothing
  // could be put.
  bool CopiarMetafileClick();
  bool CopiarDatosQORClick();
  std::string Texto_Datos();
  // The chart as an image file (format by extension) or as SVG; false
  // with the reason in error.
  bool Guarda_Imagen(const char* fichero, std::string& error);
  bool Guarda_SVG(const char* fichero, std::string& error);
  // The chart at a x b into the bitmap (24 bits) without titles or the play
  // cursor, for the 3D view.
  void Exporta_Imagen(int a, int b, TDibIG& imagen);
  double X_Cursor_Imagen() const;
  // The chart through IDC on a paint device of the toolkit (a printer, an
  // SVG generator), at that size.
  bool Pinta_En_Dispositivo(void* dispositivo, int ancho, int alto);
  // The chart fitted to the width of a page (a printer's, a PDF's).
  bool Imprime(QPaintDevice& dispositivo);

  // Handlers.
  void SpeedButtonXTempsClick();
  void SpeedButtonXDistanciaClick();
  // By time (false) or by distance: the buttons, gps.ini and the X axis.
  void Cambia_Modo_X(bool distancia);
  void SpeedButtonGrafiquesSolapadesClick();
  void ComboBox_GrafiquesChange();
  void MenuGraficasEjeY1Click();
  void EliminarejesClick();

  // The window messages: 0x4548 repaints, 0x5561 and 0x5562 answer the
  // preferred width and height (500 and 250).
  int Mensaje(uint32_t numero);
  void Receive(plat::Message& m) override;
  plat::Handle Handle() const { return handle_; }

  // Draws the chart alone into a picture of that size.
  bool Pinta_En_Imagen(int ancho, int alto, TImagenIG& imagen);
  // Draws the chart at that size into the file, its format by the extension
  // (PNG without one); false for a bad size or when it cannot be written.
  bool Guarda_Imagen(int ancho, int alto, const char* fichero);
  // Whether one of the drawn curves is the track's.
  bool Muestra_Track(const TVolGPS* track) const;
  // The chart's drawing, after the series (separators, play cursor).
  void Despues_Pintar(IDC& dc);

  TGrafico& Grafico() { return Chart2->Grafico; }
  int Num_Separadores() const { return separadores_; }

  // Components.
  TChartGraficas* Chart2;
  TSerieGrafico* Series1 = nullptr;
  QWidget* Panel1;
  QToolButton *SpeedButton_3D, *SpeedButton_ZoomIn, *SpeedButton_ZoomOut, *SpeedButton_ZoomUndo, *SpeedButtonMou,
      *SpeedButtonLupa, *SpeedButtonSelect, *SpeedButtonGrafiquesSolapades, *SpeedButtonImprimir,
      *SpeedButtonXDistancia, *SpeedButtonXTemps;
  QLabel *Label1, *LabelCoordX, *Label2, *LabelCoordY, *LabelActivo;
  QComboBox* ComboBox_Grafiques;
  QMenu* PopupMenuGraficas;
  QAction *PlayAqui, *EliminarAntes, *EliminarDespues, *AnalisisTramo, *EliminarSubtrack, *GuardarSubtrackComo,
      *SacarVuelo, *MenuGraficasPolar, *MenuGraficasZoomAqui, *MenuGraficasSubtrackGrafica, *MenuGraficasEjeX,
      *MenuGraficasPorTiempo, *MenuGraficasPorDistancia, *MenuGraficasEjeY1, *CopiarMetafile, *CopiarDatosQOR,
      *Editargrafica, *Editarpunts, *DesplaamentHoritzontal, *DesplaamentVertical, *Tancarmodeedicio1,
      *NombrarPuntoAqu1, *ListaPuntos, *InsertarEje, *Eliminarejes, *ImprimirGraficas1, *Guardarimagencomo1,
      *ExportMetafile;
  QMenu* MenuEjeX = nullptr;
  QMenu* MenuEditar = nullptr;
  QTimer* Timer1;

  // Fields.
  TReceptorComandasGraficas* Receptor_Comandos = nullptr;
  TVisor_Senderix* Visor = nullptr;
  uint8_t Ver_Sacar_Vuelo = 0;
  std::vector<std::unique_ptr<TVol_Serie>> Vols_Series;
  TTempsUTC Temps_Play;
  int Index_Vol_Actiu = 0;
  int Index_Campo_Principal = 0;
  int Num_Vols = 0;
  int Paso_Puntos = 1;
  int Pos_Eje_X = 0;
  int Punto_Edit_Inicio = 0, Punto_Edit_Fin = 0;
  TColorIG Color_Tramo;
  double Alt_Terreny = 0;
  uint8_t Usar_Color_Tramo = 0, Play_Activo = 0, Varios_Vols = 0, Con_Terreny = 0, Hay_Terreny = 0,
          Vol_Unico = 0, Primer_Punto = 0, Inicializado = 0, Solo_Hora = 0, Solapadas = 0, Redibujando = 0,
          Cambio_Eje_X = 0, Ajustar_Margenes_X = 0, Desplaz_Horizontal = 0, Desplaz_Vertical = 0;
  int Campo_X = 2;
  TCampos Campos;
  std::vector<TMarkPoint> Marks;
  // Extra vertical lines (cursor lines).
  std::vector<TCreueta> Cursors;
  uint8_t Eje_Insertado = 0;
  // The last stretch selected on the graph and its shading.
  TIntervaloSubtrack Intervalo_Grafica;
  TSerieGrafico* Serie_Seleccion = nullptr;
  // Point editing.
  int Tipo_Edicion = 1;
  std::vector<TPunts_shift> Punts_Shift;
  // The picked points' pixels when they were picked (the displacement's origin).
  std::vector<TPunts_shift> Punts_Shift_Origen;
  // Zoom buttons held; the zoom rectangle or pan drag in progress.
  // The point of Series1 being dragged by the point editor, -1 none.
  int Punto_Arrastrado = -1;
  uint8_t Zoom_In_Pulsado = 0, Zoom_Out_Pulsado = 0, Arrastre_Zoom = 0, Arrastre_Pan = 0;
  double Pan_Min = 0, Pan_Max = 0;
  // The last export for the 3D view.
  int Ancho_Imagen = 0, Alto_Imagen = 0, Ancho_Grafica = 0, Inicio_Eje_X = 0, Fin_Eje_X = 0;
  TSerieGrafico* Serie_Terreny = nullptr;
  TEjeGrafico* Eje_Y_Actual = nullptr;
  uint8_t Estado_Botones[7] = {};
  TVolGPS* Vol_Actiu = nullptr;

  // Mouse state.
  int X_Raton_Pulsar = 0, Y_Raton_Pulsar = 0, X_Soltar = 0, Y_Soltar = 0, X_Raton_Anterior = 0,
      X_Raton_Actual = 0, X_Raton_Final = 0;
  TPointIG Punto_Raton{0, 0}, Punto_Popup{0, 0};
  uint8_t Seleccion_Iniciada = 0, Seleccion_Terminada = 0, Moviendo = 0, Rotando_3D = 0, Popup_Permitido = 1,
          Sobre_Cursor_Play = 0, Usar_Punto_Raton = 0, Pintar_Cursor_Play = 1, Hay_Desplazamiento = 0,
          Modo_Edicion = 0, Herramientas_Edicion = 0;
  TTempsUTC Temps_Cursor;
  double Valor_X_Cursor = 0;
  int Offset_Cursor = 0;
  TPointIG Triangulo_Play[3];
  bool Hay_Triangulo = false;
  // The point the map view points at (track holder, point index), -1 none.
  int Vol_Senyalado = -1, Punto_Senyalado = -1;
  // The chart's hint near a curve.
  std::string Hint;
  bool Hint_Visible = false;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The viewer's tracks in list order.
  std::vector<TVolGPS*> Tracks() const;
  bool Init_Series_Pasos(int& paso);
  void Llena_Series(int eje_d, int num_puntos);
  void Coloca_Panel();

  plat::Handle handle_ = 0;
  int separadores_ = 0;
};

// The script event's graph: a temporary frame activated for the track of the
// viewer, drawn into a picture of that size and saved to the file (the
// format by its extension). False for a bad size or a track the viewer does
// not hold, or when the file cannot be written.
bool Crea_Imagen_Grafica(TVisor_Senderix* visor, TVolGPS* track, int ancho, int alto, const char* fichero);
