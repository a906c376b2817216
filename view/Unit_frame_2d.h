#pragma once
// The 2D map frame of the main window and the window binding of the viewer.
//
// TFrame_2D shows the map view: a paint box that copies the screen picture
// the viewer paints, two scroll bars, the view tool bar, the polyline-edit
// tool bar, the colour-legend panel and two status-bar panels. Every repaint
// request ends in Pide_Repintado, which posts message 0x4535 to the frame
// only when none is queued; its handler has the viewer paint the whole view
// into the screen picture and then asks Qt to show it (the paint event only
// copies the picture). Mouse input becomes the viewer's mouse operations.
// The main window fills the frame's closures; an empty closure gives the
// stated default.
//
// TInterfaceGraficoGPSwin is the viewer's drawing context bound to the frame
// (view size, repaints, scroll bars); TDatos_DorodEDEwin is the concrete
// viewer, answering its user-interface operations through the frame's
// closures or by posting messages to the main window (0x1452, 0x4533,
// 0x4534, 0x4552). Main thread only, except the live-data relay, which any
// thread may call.
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

#include "Objetos_idc.h"
#include "Plat_messages.h"
#include "Visor_senderix.h"

class QAction;
class QByteArray;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class QToolBar;
class TDatos_DorodEDEwin;
class TForm_Alternativas_Ruta;
class TFrame_2D;
class TForm_Imprimir_Mapa;
class TMonitorProc;
class QPrinter;

// Message numbers of the frame and of the main window.
enum : uint32_t {
  WM_REPINTAR_FRAME = 0x4535,
  WM_MENU_SELECCION_CERRADO = 0x4551,
  WM_DATOS_TIEMPO_REAL = 0x1452,
  WM_AVISO_VISOR = 0x4533,
  WM_FICHERO_VISOR = 0x4534,
  WM_LUPA_LISTA = 0x4552,
};

// The program's cursors by number; the negative ones are the system's.
enum : int {
  crArrow = -2,
  crCross = -3,
  crAppStart = -19,
  crHandPoint = -21,
  CURSOR_MANO = 5,
  CURSOR_MANO_CERRADA = 6,
  CURSOR_ZOOM2 = 7,
  CURSOR_EDITLINEA = 8,
  CURSOR_SELECT = 9,
  CURSOR_DRAGPLUS = 10,
  CURSOR_UP = 11,
  CURSOR_DOWN = 12,
  CURSOR_LEFT = 13,
  CURSOR_RIGHT = 14,
  CURSOR_PINCELCIRC = 15,
};
// Loads the program's cursors (pictures "cursors/<name>.png" of the program
// folder with their hot spots; Qt's nearest shape where a picture is missing).
void Carga_Cursores();

class TInterfaceGraficoGPSwin : public IDC_Senderix {
 public:
  TFrame_2D* Frame = nullptr;

  void Tamanyo(int& ancho, int& alto) const override;
  void Pide_Repintado(const TOpcionesRepintado* peticion) override;
  void Pide_Repintado_Externo(const TOpcionesRepintado* peticion) override;
  void Pon_Escala(double escala) override;
  // Page fraction below 0 or above 1 hides the bar.
  void Pon_Scroll_Vertical(double posicion, double pagina) override;
  void Pon_Scroll_Horizontal(double posicion, double pagina) override;
  void Rectangulo_Zoom_Cambia(const TRectIG& caja, bool grande) override;
  void Rectangulo_Seleccion_Cambia() override;
  void Fin_Rectangulo_Seleccion(const TRectIG& r, const TPointIG& p) override;
};

// The MIME type of an element dragged from the data tree: its process-wide
// id as decimal text (never its address).
inline constexpr const char* Mime_Elemento_Senderix = "application/x-senderix-elemento";

class TDatos_DorodEDEwin : public TVisor_Senderix {
 public:
  // ventana: the main window's receiver of the posted messages.
  explicit TDatos_DorodEDEwin(plat::Handle ventana);
  ~TDatos_DorodEDEwin() override;

  int Mensaje(const char* texto, const char* titulo, unsigned flags) override;
  void Pide_Repintado(const TOpcionesRepintado* opciones) override;
  void Actualiza_Estado_Comandas() override;
  void Datos_Cambiados(TElementoGPS* elem) override;
  void Restablece_Herramienta() override;
  void Pon_Cursor_Mapa(int cursor) override;
  void Notifica_Estado_Herramienta() override;
  void Muestra_Leyenda(bool visible) override;
  void Vista_Desplazada() override;
  bool Grabando() override;
  void Actualiza_Titulo() override;
  // The video whose overlay takes the live fields: the frame's hook, none without it.
  TTextoVideo* Grabador_Video() override;
  // A new element made by the view (a waypoint at the cursor): the frame's
  // hook shows it, modally with the flag, else selected with the field given.
  int Elemento_Creado(TElementoGPS* elem, int flag, int comando) override;

  // A live-data event of a live-position thread (any thread): 5202 goes to
  // the main window, 5598 asks for a repaint, 5599 sets the playback time;
  // any other id does nothing.
  void Relevo_Tiempo_Real(uint32_t id, uint64_t wparam, int64_t lparam);
  // Slot 68: the element's attached picture or video through the frame's
  // media hook, else the picture in the process-wide popup.
  void Abre_Imagen_Adjunta(TElementoGPS* contenedor, const char* fichero, int parametro) override;
  // Status-bar panels 0 and 1.
  void Texto_Estado(TColorIG color, const char* texto) override;
  void Texto_Estado_2(const char* texto) override;
  // The mouse's notices to the main window through the frame's closures.
  void Cambio_Seleccion() override;
  void Cambio_Objeto_Senyalado() override;
  void Muestra_Goma() override;
  void Medicion_Terminada(const char* texto) override;
  void Fin_Modo_Edicion() override;
  void Cambio_Intervalo() override;
  // The element of the document with that id (waypoints, routes, lists,
  // photos, tracks, maps), null when none.
  TElementoGPS* Busca_Elemento_Id(uint64_t id);
  // Notices to the main window: without data, with a file name (owned by
  // the message), the magnifier picture is ready.
  void Aviso();
  void Aviso_Fichero(const char* fichero);
  void Lupa_Lista();
  // Places a waypoint interactively in the waypoint editor the program
  // installs (Editor_Baliza); false without one or when cancelled.
  bool Coloca_Baliza(TBaliza* baliza, bool flag) { return Editor_Baliza && Editor_Baliza(*this, baliza, flag); }
  static std::function<bool(TDatos_DorodEDEwin& visor, TBaliza* baliza, bool flag)> Editor_Baliza;
  // The route alternatives window: made on the main window when there are
  // alternatives, its click and double click bound to the viewer; closed
  // when none are left.
  void Muestra_Alternativas(bool rellena = true) override;
  TForm_Alternativas_Ruta* Form_Alternativas() const;
  // Pixels around the alternatives' point that their window leaves free: an
  // arrow reaches 40 pixels out and its head 15 more.
  static constexpr int Alcance_Flechas = 60;

  TInterfaceGraficoGPSwin Contexto;
  TFrame_2D* Frame = nullptr;

 private:
  plat::Handle ventana_;
  // Its parent may delete it first.
  QPointer<TForm_Alternativas_Ruta> form_alternativas_;
};

class TFrame_2D : public QWidget, public plat::Receiver {
 public:
  explicit TFrame_2D(QWidget* parent = nullptr);
  ~TFrame_2D() override;

  // Binds the frame and the viewer (and the viewer's context) to each other.
  void Asigna_Visor(TDatos_DorodEDEwin* visor);
  TDatos_DorodEDEwin* Visor() const { return visor_; }
  // The frame's receiver of posted messages.
  plat::Handle Handle() const { return handle_; }
  // The two panels of the main window's status bar.
  void Asigna_Barra_Estado(QStatusBar* barra);

  // Asks for a repaint: one 0x4535 at most is queued; the full-redraw
  // option is recorded whether or not one is pending.
  void Pide_Repintado(const TOpcionesRepintado* opciones);
  bool Repintado_Pendiente() const { return pendiente_; }
  // The handler of 0x4535: the viewer paints the whole view.
  void Repinta_Ahora();
  void Receive(plat::Message& m) override;

  // The cursor of the current mode (pan: the drag is panning).
  void Actualiza_Cursor(bool pan);
  // The edge band's arrow at the point, or the mode cursor outside them.
  void Cursor_Bordes(int x, int y);
  int Cursor_Actual() const { return cursor_; }
  void Pon_Cursor(int numero);
  // Back to select mode.
  void Modo_Seleccion();
  // Night vision and the scroll-bar setting on the controls.
  void Aplica_Colores();

  // The scroll bars as the drawing interface sets them.
  void Pon_Scroll(bool vertical, double posicion, double pagina);

  // The picture shown (the screen context paints into it).
  TImagenIG& Imagen_Pantalla() { return imagen_; }
  int Ancho_Vista = 10, Alto_Vista = 10;

  // Mouse input from the paint box.
  void Raton_Pulsado(const TPointIG& p, Qt::MouseButton boton, Qt::KeyboardModifiers teclas);
  void Raton_Movido(const TPointIG& p, Qt::MouseButtons botones, Qt::KeyboardModifiers teclas);
  void Raton_Soltado(const TPointIG& p, Qt::MouseButton boton, Qt::KeyboardModifiers teclas);
  void Doble_Clic(const TPointIG& p);
  void Menu_Contextual(const TPointIG& p);
  void Redimensiona();
  // The view's size taken from the map's paint box as it stands now.
  void Toma_Tamanyo();

  // ---- multi-selection menu and drops (Unit_frame_2d_seleccion.cpp)
  // A finished rubber band: the viewer selects inside it; a band larger than
  // 4 pixels both ways pops the multi-selection menu up at the end point.
  void Fin_Seleccion_Rectangulo(const TRectIG& r, const TPointIG& fin);
  // The handler of 0x4551: the selection is emptied, back to select mode.
  void WMMenuSeleccionCerrado();
  // The items the multi-selection shows (set by Fin_Seleccion_Rectangulo).
  void Prepara_Menu_Multiseleccion();
  // A drag of the data tree over the map: the element of the record when it
  // may be dropped (a waypoint or a photo of the document), else null.
  TElementoGPS* Elemento_Arrastrable(const QByteArray& datos, const TPointIG& p);
  // Draws the drag line; whether the drop is accepted.
  bool Arrastre_Sobre(const QByteArray& datos, const TPointIG& p);
  // Moves the element there (with an undo step); whether it moved.
  bool Suelta(const QByteArray& datos, const TPointIG& p);
  // The hint and the hand cursor over a pointed element.
  void Actualiza_Hint(const TPointIG& p, bool arrastrando);
  QMenu* PopupMenuMultiSelect = nullptr;
  QAction* PupupSelectCrearSubtrack = nullptr;
  QAction* PupupSelectEliminarPuntos = nullptr;
  QAction* PopupSelectCerrarTracks = nullptr;
  QAction* PopupSelectEliminarWaypoints = nullptr;
  QAction* PopupSelectGuardarObjetos = nullptr;
  QAction* PopupSelectGuardarCjtoBalizas = nullptr;
  QAction* PopupSelectEliminarPolig = nullptr;
  QAction* PopupSelectBuscarMapaRect = nullptr;
  QAction* PupupSelectBuscarMapaRectLista = nullptr;
  QAction* PopupSelectCrearSubMapa = nullptr;
  QAction* PopupSelectCreaSubDEM = nullptr;
  QAction* PopupSelectCreaSubMapaPDA = nullptr;
  QAction* PopupSelectCreaSubDEM_PDA = nullptr;
  QAction* PopupSelectImprimir = nullptr;
  QAction* PopupSelectFixDemHoles = nullptr;
  void PupupSelectCrearSubtrackClick();
  void PupupSelectEliminarPuntosClick();
  void PopupSelectCerrarTracksClick();
  void PopupSelectEliminarWaypointsClick();
  void PopupSelectGuardarCjtoBalizasClick();
  void PopupSelectEliminarPoligClick();
  // Whether the menu pops up (tests answer it without a user).
  bool Muestra_Menus = true;

  // ---- map printing (Unit_frame_2d_imprimir.cpp)
  // The visible area, or the rubber band of the multi-selection menu, to the print dialog.
  void Imprime_Vista();
  void PopupSelectImprimirClick();
  // Opens the print dialog for the area (a box with the printer's error when
  // none can print); the viewer holds the page frames while it is open.
  void Dialogo_Imprimir(const TRectCoord& r);
  // The dialog's closures: the page frames against the printer's page, and
  // the print (1) or nothing (2); the frames go in both cases.
  void Recalcula_Paginas();
  void Fin_Dialogo_Imprimir(int resultado);
  // What the print task works on (its own copy of the area).
  struct TTareaImpresion {
    bool Apaisado = true;
    TVisor_Senderix* Visor = nullptr;
    double Escala = -1;
    bool Multiples = false;
    TRectCoord Area;
    QPrinter* Impresora = nullptr;
  };
  // The print of every page; pages whose painting failed are named in the
  // error and the answer is false. A cancel ends the job, false without text.
  static bool Tarea_Imprimir(void* tarea, DString& error, TMonitorProc* monitor);
  TForm_Imprimir_Mapa* Form_Imprimir = nullptr;
  // The printer the dialog prints on (the program's printer unless a test sets one).
  QPrinter* Impresora = nullptr;

  // ---- controls
  QWidget* PaintBoxGPS = nullptr;
  QScrollBar* ScrollBarVertical = nullptr;
  QScrollBar* ScrollBarHorizontal = nullptr;
  QWidget* Panel_ColorV = nullptr;
  QWidget* PaintBoxLeyenda = nullptr;
  QToolBar* ToolBarVistas = nullptr;
  QToolBar* ToolBarEditPolilineas2 = nullptr;
  QLabel* LabelEditPolilineas = nullptr;
  QMenu* PopupMenuNew = nullptr;
  QLabel* Panel_Estado[2] = {nullptr, nullptr};
  // Whether the tool bars size themselves (frames wider than 250 pixels).
  bool Barras_Auto_Tamanyo = false;

  // ---- closures the main window fills
  std::function<void()> OnActualizaTitulo;
  std::function<void(const TOpcionesRepintado*)> OnPideRepintado;
  std::function<void()> OnActualizaComandos;
  std::function<void()> OnActualizaEstado;
  std::function<void(int)> OnRefrescaCampos;
  std::function<void()> OnPreparaMenuContextual;
  std::function<void()> OnFinEdicion;
  std::function<void(double)> OnCambioEscala;
  std::function<void(bool)> OnMuestraLeyenda;
  std::function<void(TElementoGPS*)> OnDatosCambiados;
  // The measurement's text with the coordinates of its ends.
  std::function<void(const char*)> OnMedicionTerminada;
  std::function<void()> OnVistaDesplazada;
  std::function<void()> OnCambioSubtrack;
  std::function<int(const char*, const char*, unsigned)> OnMensaje;
  std::function<bool()> OnPuedeContinuar;
  std::function<void()> OnCambioSeleccion;
  std::function<void()> OnCambioObjetoSenyalado;
  // An element chosen on the map: its properties modally (answer) or
  // selected and shown, with a field to open (-1: none).
  std::function<bool(TElementoGPS*, bool modal, int campo)> OnSeleccionaYMuestra;
  // (frame, command id or -1 to stop, parameter, repeated)
  std::function<void(TFrame_2D*, int, int, bool)> OnComandoPulsado;
  std::function<void()> OnDespuesPintar;
  std::function<void()> OnDespuesSoltar;
  std::function<bool()> OnEstadoGrabacion;
  // The playing video, whose overlay text the live fields write (none: no video).
  std::function<TVisor_Senderix::TTextoVideo*()> OnVideoActivo;
  // The media hook: an attached picture or video to show (file, parameter,
  // seconds into it during an animation, else -1). Empty: the popup shows pictures.
  std::function<void(const char* fichero, int parametro, double segundos)> OnMuestraAsociado;
  std::function<void()> OnMenuContextual;
  // Every mouse move over a referenced view (the magnifier follows it).
  std::function<void(const TPointIG&)> OnSigueLupa;
  // After every plain left-button release on the map: where the button went
  // down, where it came up and whether the release ended a drag of the view
  // (the calibration wizard takes its clicks here).
  std::function<void(const TPointIG& pulsado, const TPointIG& soltado, bool arrastre)> OnSoltadoMapa;

  // Painting failures other than the class library's, and log lines written.
  static std::atomic<int32_t> Fallos_Pintado;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Empieza_Comando(int id);
  void Crea_Menu_Multiseleccion();
  void No_Disponible();
  // The sub-map and sub-DEM commands over the marked rectangle (Unit_frame_2d_submapas.cpp).
  void PopupSelectCrearSubMapaClick();
  void PopupSelectCreaSubMapaPDAClick();
  void PopupSelectCreaSubDEMClick();
  void PopupSelectCreaSubDEM_PDAClick();
  // The selection box's zone: the holes of every relief inside it filled.
  void PopupSelectFixDemHolesClick();
  bool Cursor_Es_Flecha() const;
  void Pinta_Leyenda();

  TDatos_DorodEDEwin* visor_ = nullptr;
  TInterfaceGraficoGPSwin* dc_ = nullptr;
  plat::Handle handle_ = 0;
  bool pendiente_ = false;
  bool doble_clic_ = false;
  bool repite_comando_ = false;
  bool pulsado_izq_ = false;
  bool primer_repintado_ = true;
  bool poniendo_scroll_ = false;
  int cursor_ = crArrow;
  int cursor_guardado_ = crArrow;
  TImagenIG imagen_;
  TCanvasIG* canvas_ = nullptr;
};
