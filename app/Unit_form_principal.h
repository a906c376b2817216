#pragma once
// The main window: the program's one main form and the owner of everything
// that is loaded. Its construction runs the start-up steps (FormCreate) and
// leaves it hidden; the splash's timer shows it (ActivateSplash), which posts
// the start continuation that opens the start-up files. Closing asks first
// (FormCloseQuery), then stops what runs (FormClose).
//
// Start-up steps record a trace number before most steps, so that a failure
// names the step it happened in; the numbers are not consecutive.
#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Rect_ig.h"
#include "Ejecutor_comandas.h"
#include "Plat_messages.h"
#include "Vectorq.h"

class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QAction;
class QLabel;
class QSlider;
class QTimer;
class TRectCoord;
class TVectorComandas;
class QPoint;
class TDatos_DorodEDEwin;
class TVetraScript;
class TElementoGPS;
class TEnergiaLogind;
class TFrame_Listas;
class TFrame_Media;
class TDibIG;
class TVideoVetra;
class TFrame_Propiedades;
class TFrame_Libro_Vuelo;
class TFrame_Arbol_Datos;
class TFrame_Warnings;
class TForm_MPVF;
class TForm_Proyectar_Waypoint;
class TFrame_Web_Navigator;
class TForm_Script;
class TFrame_Visor_Campos;
class TFrame_Lista_Moviles;
class TGestorFormsPpal;
struct TDatosFrame;
class TForm_MessageBox_Check;
class TForm_Splash;
class TInternetThreadAsk;
class TMenusPrincipal;
class TFrame_2D;
class TForm_Lupa;
class TForm_Vista_Total;
class TFrame_Combo_Escala;
class TFrame_3D;
class TFrame_Graficas_2005;
class TFrame_Edit_Ruta;
class TBaliza;
class TRuta;
class TVolGPS;
class TFrame_Calibrar_Inferior;
class TIndiceMapas;
struct TPuntoCoord;
class TMapa;
class TMonitorProc;
class TRelieve;
class TProyeccion;
struct vector2D;
class TForm_Proyeccion_Datum;
struct TExtensionFichero;
class TForm_Regenerador;
class TPolilineaCoords;
class TCjtoPolilineasCoords;
class TThreadVetraAPI;
class TWindowQOR;
class TEventosMapa;

// The main window's private messages of the start and of the shell.
enum : uint32_t {
  WM_PETICION_API = 0x4522,
  WM_CONTINUA_INICIO = 0x4553,
  WM_AVISO_PROGRAMA = 0x4722,
  WM_CERRAR_SPLASH = 0x4725,
  WM_COMANDA = 0x4542,
  WM_MENSAJE_ERROR = 0x4550,
  WM_AVISO_INMEDIATO = 0x4723,
  WM_ABRIR_FICHERO = 0x4724,
  WM_EJECUTA_SCRIPT = 0x4720,
  WM_RECONSTRUYE_BARRAS = 0x4726,
  WM_ABRE_FICHERO_INDICE = 0x151A,
  WM_CIERRA_MINIATURA = 0x4544,
  WM_CIERRA_LUPA = 0x4546,
  WM_CIERRA_3D = 0x4547,
  WM_VISTA_CADUCADA = 0x5560,
  WM_COLORES_VENTANA = 0x5567,
  WM_LIBRO_VUELOS = 0x5541,
  // The calibration wizard finished: closed without asking.
  WM_CIERRA_CALIBRACION = 0x5540,
  WM_CIERRA_EDITOR_RUTAS = 0x5539,
  WM_PROGRESO_MAPAS = 4,
  WM_AJUSTA_VISTA_MAPAS = 0x4554,
  WM_INICIO_CARGA_MAPAS = 0x4555,
  WM_INDICE_MAPAS_HECHO = 0x4556,
  WM_ERROR_CODIFICADO = 0x4721,
  WM_CIERRA_FRAMES = 0x5536,
  WM_RECOLOCA_FRAMES = 0x5557,
  WM_FLOTA_FRAME = 0x5563,
  WM_FECHA_HOY = 0x3523,
};
// The high word of 0x4542's first parameter from a context-menu entry that
// acts at the map position under the pointer.
inline constexpr uint32_t Marca_Comanda_Cursor = 0x7FFE;
// The answer to a refused suspend query.
inline constexpr int BROADCAST_QUERY_DENY = 0x424D5144;

class TAForm_DorodEDE : public QMainWindow, public plat::Receiver {
 public:
  // Builds the window and runs FormCreate; the window stays hidden.
  explicit TAForm_DorodEDE(QWidget* parent = nullptr);
  ~TAForm_DorodEDE() override;

  // The main window while one exists (the last one built), else null.
  static TAForm_DorodEDE* Principal();

  // The main window's entry in the program window list: code without windows
  // (device links among others) posts its notifications through it.
  TWindowQOR* Ventana_QOR() const { return ventana_qor_.get(); }
  // The map viewer and its frame.
  TDatos_DorodEDEwin* Visor() const { return visor_.get(); }
  TFrame_2D* Frame_2D() const { return frame_2d_; }
  // The port interface's server; null until FormCreate starts it.
  TThreadVetraAPI* Servidor_API() const { return servidor_api_.get(); }
  plat::Handle Handle() const { return handle_; }

  void Receive(plat::Message& m) override;

  // ---- start
  // The start-up steps; an exception ends them with a box naming the trace.
  void FormCreate();
  // Records the start-up trace number; -1 before the first.
  static void Pon_Traza(int numero);
  static int Traza_Inicio();
  // Sees every trace number as it is recorded (tests follow the steps).
  static std::function<void(int)> Observador_Traza;
  // The command line as the program got it (the continuation reads it).
  void Pon_Argumentos(std::vector<std::string> argumentos) { argumentos_ = std::move(argumentos); }
  // Shows the window and posts the start continuation; once per program.
  void ActivateSplash();
  static bool Splash_Activado();
  // Forgets the activation (tests activate more than one window).
  static void Reinicia_Activacion();
  // The splash the entry created; the main window destroys it.
  void Pon_Splash(TForm_Splash* splash) { splash_ = splash; }
  TForm_Splash* Splash() const { return splash_; }
  void Pide_Cerrar_Splash();
  void Cierra_Splash();
  // The continuation of message 0x4553, and its opening of the start-up objects.
  void Continua_Inicio();
  // Runs the pending layouts, so that the map frame has its size beside the
  // docked frames before the view is fitted to data.
  void Asienta_Disposicion();
  void Abre_Objetos_Inicio();
  // True except while the continuation runs.
  static bool Continuacion_Hecha();
  // The version request, when the continuation started one.
  TInternetThreadAsk* Peticion_Version() const { return peticion_version_.get(); }
  // The one web-request holder of the version and news queries, made on first use.
  TInternetThreadAsk& Peticion_Internet();
  // Every 300 s the news query (Canales_principal.cpp).
  QTimer* TimerWatchdog = nullptr;
  // Opens the files as the command line would: sets them as the arguments
  // and posts the continuation.
  void Abre_Ficheros_Inicio(std::vector<std::string> ficheros);

  // ---- opening by name (Unit_form_principal_ficheros.cpp)
  // Anything by its name: a quoted name with parameters behind it,
  // "$(Senderix)" for the program folder, an http(s) address (downloaded
  // first), "|sel:" relative to the selected element's folder. The name
  // becomes the final file name. The element opened, or null.
  TElementoGPS* Abre_Fichero(std::string& nombre, bool ajusta, int dato, TMonitorProc* monitor);
  // The same with a copy of the name; false when nothing reached a reader
  // (an empty name, a failed download, a program).
  bool Abre_Fichero(const char* fichero, bool muestra);
  // One directly; several as a slow process, the view fitted once to all of
  // them. False when the task failed or was cancelled (the reason shown).
  bool Abre_Ficheros(const std::vector<std::string>& ficheros, int dato = 0, bool ajusta = true);
  // Several at a point of the map frame (a drop): the pointer position is
  // the point, so that what places itself at the pointer does so there.
  bool Abre_Ficheros(const std::vector<std::string>& ficheros, const QPoint* punto, bool ajusta);
  // Message 0x151A: the kept name goes into the map index and opens.
  void Abre_Fichero_Indice(const std::string& fichero);
  std::string Fichero_Indice_Pendiente;
  // Downloads an address into the file; the name the server gave the file
  // (may be empty). Empty: the web client behind the waiting window.
  std::function<bool(const std::string& url, const std::string& fichero, std::string& nombre_servidor,
                     DString& error)>
      Descargador_URL;
  bool Muestra_Errores_Descarga = true;
  // Runs a script file instead of the window's own script host (tests).
  std::function<void(const std::string& fichero)> OnEjecutaScript;

  // Command 316: image maps chosen in the import dialog get an IMP beside
  // each, written from their georeference in the projection and datum asked.
  void Importa_Mapas();
  // One more picture into the folder, without questions; false when it failed.
  bool Importa_Imagen_Mapa(const std::string& carpeta, const std::string& imagen, int datum,
                           const TProyeccion& proyeccion);
  static std::string Texto_Aviso_Importar();
  TForm_Proyeccion_Datum* Form_Proyeccion_Datum();
  // The projection and datum question of the import (tests answer it); empty: the dialog.
  std::function<bool(TProyeccion& proyeccion, int& datum, const std::string& titulo, bool& carpeta_entera)>
      OnProyeccionDatum;
  // The same question of the vector and DEM imports, with the folder choices
  // (tests answer it); empty: the dialog.
  std::function<bool(TProyeccion& proyeccion, int& datum, const std::string& titulo, bool& carpeta_entera,
                     bool& todo_en_uno, bool& capa_por_fichero)>
      OnProyeccionDatumVectorial;
  // ---- imports of vector drawings and DEMs (Unit_form_principal_importar.cpp)
  // Drawings to a vector map (a_mapa) or a grid; true when a result was written and opened.
  bool Importa_Vectorial(const std::vector<std::string>& ficheros, bool a_mapa);
  // The grid step (its whole part proposed) and the grid flag (set by No); false on Cancel.
  static bool Pregunta_Paso_Malla(double& paso, bool& flag);
  // Command 610's conversion of a landscape into a grid, saved under a name.
  bool Crea_DEM_De_3DR(TRelieve* relieve);
  // Command 1627.
  void Crea_Red_Mapa_Editado();
  // Command 317: the merge wizard (without a text), then the merge of the visible maps.
  void Une_Mapas_Visibles(const char* texto);

  // ---- scripts (Unit_form_principal_script.cpp)
  // Runs a script text with the host services (in script, or in an
  // interpreter of its own); true when no error resulted, the script's
  // output then in resultado.
  bool Ejecuta_Script(const char* texto, DString& error, DString& resultado, TVetraScript* script = nullptr);
  // Gives a script the document and the host services.
  void Conecta_Script(TVetraScript& script);
  // The map downloader over the visible area, run modally with a command's
  // text; the map obtained goes into the map index and opens. The script
  // command DownloadMap obtains the map a MAPLIST text describes the same
  // way without showing the window (Unit_form_principal_descargas.cpp).
  bool Descarga_Mapa_Zona(const char* texto);
  // The downloader window's place (tests answer it): true with the map file
  // produced. Empty: the downloader window.
  std::function<bool(const TRectCoord& zona, double metros_pixel, const char* texto, DString& fichero)>
      OnDescargaMapa;
  // The nearby-maps window's place (tests answer it): the files chosen and
  // whether the internet was asked for; false when cancelled. Empty: the window.
  std::function<bool(const TPuntoCoord& punto, std::vector<std::string>& ficheros, bool& internet)>
      OnBuscaProximos;
  bool Descarga_Mapa_Script(const char* texto);
  // Ejecuta_Script, an error shown in a box; always true.
  bool Ejecuta_Texto_Script(const char* texto, TVetraScript* script = nullptr);
  // Reads the file and runs it; a file that cannot be read is named in a box.
  bool Ejecuta_Fichero_Script(const char* fichero);
  // Shows the script editor (one per program, made on first use) with no file.
  void Abre_Editor_Scripts();
  TForm_Script* Form_Script() const { return form_script_; }

  // ---- the docked web navigator (Unit_form_principal_web.cpp)
  // Opens the address (a leading "$(Senderix)" is the program folder) in the
  // navigator, made on first use, 70 % of the window's width when wide, else
  // 30 %; a null address only undocks it. A template ("hsxs") is expanded
  // into a page of the same name ending in "html" first, its query ("a=1&b=2")
  // run in front of every block as "a=1;b=2;"; that page is deleted once the
  // navigator has loaded it (or when the window goes).
  void Abre_Pagina_Web(const char* url, bool ancho, const char* nombre = nullptr);
  // Deletes it while [Vistas] Can_Close_Web_Frame allows.
  void Cierra_Pagina_Web();
  TFrame_Web_Navigator* Navegador_Web() const;
  // The page generated for the navigator and not yet loaded; empty when none.
  const std::string& Pagina_Generada() const { return pagina_generada_; }
  // Where the navigator is sent (tests record it instead of loading a
  // browser); empty: the navigator loads the address.
  std::function<void(TFrame_Web_Navigator* navegador, const std::string& direccion, const char* nombre)>
      OnNavegaWeb;
  // Command 794: the selected track's HTML report ("templates/track
  // template1.htm" of the program folder into "temp/track.htm"), shown wide.
  // False when there is no track or the template failed (its error shown).
  bool Comanda_Informe_Track();

  // ---- commands (Unit_form_principal_comandas.cpp)
  // Runs a command by id: the main window's handler, or the viewer; the
  // origin goes into the command trace.
  TElementoGPS* Ejecutar_Comanda(int id, const char* texto = nullptr, bool en_cursor = false,
                                 TOrigenComanda origen = TOrigenComanda::Programa);
  TEjecutorComandas& Ejecutor() { return ejecutor_; }
  // Posts the command as a menu entry does, the text copied into the message.
  void Envia_Comanda(int id, const char* texto = nullptr, bool en_cursor = false,
                     TOrigenComanda origen = TOrigenComanda::Programa);
  // Refreshes every button and menu entry from the command states; the
  // menus and toolbars hang their refresh here.
  void Actu_Checks_Global();
  int Refrescos_Estado() const { return refrescos_estado_; }
  std::function<void()> OnActuChecks;
  // Ends the map action: the edit sub-mode goes (unless it is 4, map
  // editing) and the map frame returns to its normal mode.
  void Cancela_Accion_Mapa();
  void Cancela_Edicion();
  // The open and save commands.
  void Abre_Tracks();
  void Abre_Mapas();
  void Abre_Waypoints();
  void Abre_Ruta();
  void Abre_Relieves();
  void Abre_Workspace();
  void Guarda_Workspace();
  void Guarda_Elemento();
  // Command 325's round before a sheet opens: when every loaded map agrees
  // to close, the TOP50 maps leave (the last one left is emptied instead).
  bool Cierra_Mapas_TOP50();
  void Guarda_Waypoints(bool como);
  void Guarda_Track();
  void Cierra_Objetos();
  // Entry n (0-9) of the recent list the text's first letter names (when
  // at least two characters long; D, M, R, T, W or X, any other letter
  // none), else of the general list, even when that entry is empty.
  void Abre_Reciente(int n, const char* texto);
  void Conmuta_Vision_Nocturna();
  // Night vision on or off as command 129 switches it: the view, the tool
  // bars, the command states and the colours.
  void Pon_Vision_Nocturna(bool noche);
  // The map frame's context menu, from the viewer's command set; its
  // entries post 0x4542 with the pointer flag.
  void Menu_Contextual_Mapa();
  void Llena_Menu_Comandas(QMenu* menu, const TVectorComandas& comandas);

  // ---- messages (Unit_form_principal_mensajes.cpp)
  // A port-interface request (0x4522): its code, its text and its number.
  void Peticion_API(uint64_t codigo, const std::string* texto, int64_t numero);
  // A warning for the warnings frame (0x4722) or shown at once (0x4723).
  void Aviso_Programa(int codigo, const std::string& texto, bool inmediato);
  TFrame_Warnings* Frame_Warnings() const { return frame_warnings_; }

  // ---- notices of the map frame and the 3D frame (Unit_form_principal_avisos.cpp)
  // Installs the map frame's notices once, at start-up.
  void Instala_Avisos_Frames();
  // The document's data changed: each side frame is refreshed, or closed
  // when what it shows left the document.
  void Datos_Cambian(TElementoGPS* cambiado);
  // Every open side frame follows the selected element.
  void Seleccion_Cambia();
  void Objeto_Senyalado_Cambia();
  // Live data arrived: the live panels and the 3D view.
  void Refresca_Datos_Vivos();
  // The view changed: steps 100-130 in the trace number.
  void Vista_Cambia();
  // Modal: the element's properties in a modal grid, its answer. Otherwise
  // the element is selected and shown; with a field id and the property
  // frame visible, its data field 701 is opened for editing. True.
  bool Selecciona_Y_Muestra(TElementoGPS* elem, bool modal, int campo);
  // The map frame's colour panel shown or hidden.
  void Muestra_Control_Mapa(bool visible);
  // Each side frame reached by Datos_Cambian and Seleccion_Cambia, as it is
  // refreshed, followed or closed (tests read the order).
  static std::function<void(TAForm_DorodEDE&, const char* paso)> Observador_Avisos;
  // Set by the video wizard while it is open: it follows the view.
  std::function<void()> Refresca_Asistente_Video;
  // Command 457: the project-waypoint window for the selected waypoint.
  void Proyecta_Waypoint();
  TForm_Proyectar_Waypoint* Form_Proyectar() const { return form_proyectar_; }
  TForm_MPVF* Form_MPVF() const { return form_mpvf_; }
  // A power event (the suspend query 0, suspend 4, critical resume 6,
  // resume 7); the answer 1, or BROADCAST_QUERY_DENY to refuse a suspend.
  int Evento_Energia(int evento);
  // Whether the live links let the machine suspend (the fleet answers once
  // it runs live links).
  std::function<bool()> Permite_Suspender;
  // The logind binding; null when the program runs without a system bus.
  TEnergiaLogind* Energia() const { return energia_; }

  // ---- the live moving map (Unit_form_principal_movingmap.cpp)
  // Commands 201 and 237: live mode on or off; with abre_puerto the live
  // link reads the device of the first configured port, without it the
  // positions come only from outside (the port interface's sentences).
  void Conmuta_Moving_Map(bool abre_puerto);
  // Command 721: replays a track file as the moving map's mobile, or stops it.
  void Conmuta_Simulacion();
  bool Simulando() const { return simulando_; }
  // The live-data message 0x1452 of the live-position threads.
  void Msg_Tiempo_Real(plat::Message& m);
  // The instrument panel (left) and, with moviles, the mobiles list
  // (bottom): opened when asked and closed, removed and deleted when not.
  void Muestra_Paneles_MovingMap(bool campos, bool moviles);
  TFrame_Visor_Campos* Panel_Instrumentos() const;
  TFrame_Lista_Moviles* Lista_Moviles() const;
  // After the live data or the current mobile changed.
  void Refresca_Paneles_MovingMap();

  // ---- side frames
  // Every side frame is placed and removed only through these. lado: 0
  // bottom, 1 left, 2 right; guardada: at its saved place.
  void Coloca_Frame(QWidget* frame, const std::string& caption, int lado, bool guardada);
  bool Retira_Frame(QWidget* frame, TDatosFrame* datos = nullptr);
  // Shows the panels that hold frames (only the maximised one when a set is).
  void Distribuye_Paneles();
  TGestorFormsPpal* Gestor_Frames() const { return gestor_.get(); }
  // Closes the docked frames (only `cerrar` when given), all but `conservar`,
  // kind by kind in a fixed order; a GPS transfer that is running refuses,
  // which stops the closing there and answers false.
  bool Cierra_Frames(QWidget* cerrar, QWidget* conservar);
  static const std::vector<std::string>& Orden_Cierre_Frames();
  // The open frames of a kind (their "clase_frame", else their class).
  std::vector<QWidget*> Frames_Abiertos(const std::string& clase) const;
  // How the units that own a kind of frame close it (by kind); without one
  // the frame is undocked and deleted.
  std::map<std::string, std::function<void(QWidget*)>> Cierres_Frame;

  // ---- docking, full screen and the caption (Unit_form_principal_frames.cpp)
  // Undocks the frame and docks it again at the side (0 bottom, 1 left, 2
  // right) under its caption; the live-data fields frame notes whether it
  // stands at a side ([Vistas] Vertical_Position).
  void Acopla_Frame(QWidget* frame, int lado);
  // Floats the frame, at the point when given.
  void Flota_Frame(QWidget* frame, const QPoint* punto);
  // Command 136: full screen on or off (the menu bar hidden, no border); off
  // goes back to the maximised window or to the saved place.
  void Conmuta_Pantalla_Completa();
  // The application's help hook: context help (1) and the context pop-up (8)
  // show the help file; other kinds do nothing. The request is always taken
  // as handled, so the toolkit's own help never shows.
  static constexpr int Ayuda_Contexto = 1;
  static constexpr int Ayuda_Contexto_Emergente = 8;
  static bool Gancho_Ayuda(int comando);
  bool En_Pantalla_Completa() const { return pantalla_completa_; }
  // The caption: the program's name, its version and the document's name.
  void Titulo_Ventana();
  // Message 0x3523: the date picker on today; a request for a future day is refused.
  void Mensaje_Fecha_Hoy(int futuro);
  // The port request that sizes the map: the window grows or shrinks so that
  // the map gets exactly that many pixels.
  void Ajusta_Area_Mapa(int ancho, int alto);
  // Command 282: the properties of the selected element's mobile.
  void Propiedades_Movil();
  // The 3D frame's size request while it fits a recording size: it floats
  // and its window grows by the changes.
  void Redimensiona_Frame_3D(QWidget* frame, int ancho, bool ventana, int alto);
  // A date request is pending (message 0x3523 clears it).
  static std::atomic<bool> Peticion_Fecha_Pendiente;
  // ---- the 3D view (Unit_form_principal_3d.cpp)
  // Command 112: opens the 3D frame on the visible zone, or closes it.
  void Conmuta_Vista_3D();
  // The map's media hook: an attached picture or video in the docked media
  // frame (made on first need), at the running animation's speed; seconds:
  // how far into a video (-1: from its start). Pictures open in the system's
  // viewer when [Video] reproductor_defecto is set.
  void Muestra_Media(const char* fichero, double segundos);
  TFrame_Media* Frame_Media() const;
  void Cierra_Frame_Media();
  void Instala_Media();
  // Command 261: the media frame in its capture mode, or closed.
  void Conmuta_Frame_Media();
  // Command 262: the window's own video object records, or stops.
  void Conmuta_Video();
  // Command 2357: the video synchronisation wizard.
  void Sincroniza_Video();
  // The video the map's overlay text goes to: the window's own video
  // object, else the media frame's; null when neither.
  TVideoVetra* Video_Activo() const;
  TVideoVetra* Video() const { return video_.get(); }
  // Closes the 3D frame when it agrees; true when it is gone (or was not open).
  bool Cierra_Vista_3D();
  TFrame_3D* Frame_3D() const;
  // The 3D view's graph corner: the graphs frame draws its graph into the
  // picture at that size while it is open (else the picture is left alone);
  // its cursor value, -1 without the frame.
  void Imagen_Grafica_3D(TDibIG& imagen, int ancho, int alto);
  double Valor_Cursor_Grafica() const;

  // ---- the track graphs (Unit_form_principal_graficas.cpp)
  // Without a track and with the graph frame open, closes it. Otherwise,
  // with tracks loaded, opens it (made on first use) for the track, or for
  // every track without one, docked at the bottom.
  void Conmuta_Graficas(TVolGPS* track);
  void Cierra_Graficas();
  // ---- the track commands (Unit_form_principal_tracks.cpp)
  void Instala_Comandas_Tracks();
  // Commands 703 (no track) and 755: the ground under the tracks first when
  // [Tracks] Draw_LandAltitude_Graph asks for it, then the graph frame
  // opened or closed, and the 3D view's tracks made again.
  void Graficas_Tracks(TVolGPS* track);
  // The graph frame, the colour legend and the map after a drawing change.
  void Refresca_Vista(const char* texto);
  // The track whose point lies nearest the context menu's position; null when none.
  TVolGPS* Track_Menu();
  // The selected track; without one (a command from the map's menu over
  // another element), the track under the menu's point.
  TVolGPS* Track_Seleccion_O_Menu();
  // The subtrack window and the graph frame after the interval changed.
  void Refresca_Subtrack();
  // Commands 774-778 on the subtrack of the track at the context menu.
  void Inicio_Subtrack();
  void Fin_Subtrack();
  void Estadisticas_Subtrack();
  bool Borra_Subtrack();
  bool Guarda_Subtrack();
  // Command 863: every open track cut along the selected route, the pieces
  // shown modally in the statistics window (which owns them until it closes).
  void Corta_Tracks_Ruta();
  // Command 864: the same for every flight of the logbook (opened first when
  // its frame is closed; false when it cannot be opened or no route is selected).
  bool Corta_Libro_Ruta();
  void Muestra_Piezas(VectorP<TVolGPS>& piezas);
  // Command 779: the subtrack of the track at the context menu in the graph
  // window (a temporary copy, freed when the window closes); false without one.
  bool Grafica_Subtrack();
  // The window the pieces are shown in (tests look at them); empty: the statistics window.
  std::function<void(const VectorP<TVolGPS>& piezas)> OnMuestraPiezas;
  // Command 720: a new track drawn with the mouse; 762: the selected track edited.
  void Dibuja_Track_Nuevo();
  void Edita_Track_Seleccionado();
  // Command 709: every track after its save question, last to first (false:
  // a Cancel, nothing closed); 713: the modified tracks saved (false: a Cancel).
  bool Cierra_Todos_Tracks();
  bool Guarda_Todos_Tracks();
  // Commands 714-717: a playback step (0 rewind, 1 fast forward, 2 previous, 3 next).
  void Paso_Reproduccion(int paso);
  // ---- the track tables (Unit_form_principal_tablas_track.cpp)
  // The point table (or the roadbook) of the selected track, or of the only
  // one loaded, docked at the bottom.
  void Lista_Puntos_Track(bool roadbook);
  // The segment table of the selected track (or the only one), docked at the bottom.
  void Lista_Tramos_Track();
  // The marks of the track tables over the map, after its repaint.
  void Pinta_Marcas_Tablas_Track();
  void Instala_Comandas_Tablas_Track();
  TFrame_Graficas_2005* Frame_Graficas() const;
  // The script event's graph: the element must be a track of the viewer;
  // its graph drawn into a picture of that size, saved by the extension.
  // The open graph frame is drawn when it holds the track, else a frame
  // made for that track alone.
  bool Crea_Grafica_Script(TElementoGPS* elemento, int ancho, int alto, const char* fichero);

  // ---- keys, the wheel, map modes and held buttons (Unit_form_principal_teclas.cpp)
  // The virtual-key number of a Qt key (0 for keys the program does not use).
  static int Tecla_Virtual(int tecla_qt, bool teclado_numerico);
  // The handlers with the 16-bit key code.
  void FormKeyDown(int codigo);
  void FormKeyUp(int codigo);
  // The wheel with the delta negated as the handler takes it (0 or less
  // zooms out) at a screen point; true when handled.
  bool FormMouseWheel(int delta, const QPoint& pantalla);
  // Mode buttons: the mode again goes back to the default mode.
  void Modo_Mapa(int modo, int cursor);
  // The command hook of the map and 3D frames and of scripts. Not held: runs
  // the command as coming from outside (the pointer-position flag set) and
  // answers its result. Held: the id becomes the held command, repeated every
  // 35 ms while a mouse button stays down; -1 only stops the repetition.
  TElementoGPS* Ejecuta_Comanda_Externa(void* remitente, int id, const char* texto, bool pulsada);
  int Comanda_Pulsada() const { return comanda_pulsada_; }
  // A map button's hold: the id and the window that holds the mouse now (the
  // button, which takes it); losing it to another window ends the hold.
  void Empieza_Comanda_Pulsada(int id, void* captura);
  // One repeat step; botones: the left or right mouse button is down.
  void Paso_Comanda_Pulsada(bool botones);
  QTimer* TimerComandaPulsada = nullptr;
  // The window that holds the mouse capture (null: none); tests put a stand-in.
  std::function<void*()> Captura_Raton;
  // An item of the main menu, at any depth, carries the id (its shortcut
  // runs it); asked only while the main menu's set holds items. The menu
  // answers through OnTeclaEnMenu; without a menu, no.
  bool Tecla_En_Menu(int id) const;
  std::function<bool(int)> OnTeclaEnMenu;

  // ---- core commands (Unit_form_principal_nucleo.cpp)
  // The element list frame for a set (a waypoint list, the map, track, route
  // or relief set): opened, switched to the set, or closed when it already
  // shows it.
  void Lista_Elementos(TElementoGPS* cjto, const std::string& caption);
  // The object list docked below for the element's objects, in place of any
  // list open before; Cierra_Lista_Objetos closes it. Conmuta_Lista_Objetos:
  // closed when it shows that element already, else shown.
  void Muestra_Lista_Objetos(TElementoGPS* elemento, const std::string& caption);
  void Cierra_Lista_Objetos();
  void Conmuta_Lista_Objetos(TElementoGPS* elemento, const std::string& caption);
  // Properties: the grid docked at the left showing the selected element (a
  // second call brings it to the front), and the grid of one element in a
  // modal window (with a field id, that row is made current); true on OK.
  void Muestra_Propiedades_Elemento();
  // The property grid to the front, its side wide enough for its rows.
  void Adelanta_Propiedades();
  // The stretch properties of the track point under the context menu (767).
  void Propiedades_Tramo();
  bool Muestra_Propiedades_Modal(TElementoGPS* elem, bool botones, const std::string& titulo, int campo);
  TFrame_Propiedades* Frame_Propiedades() const;
  // The data tree at the left (command 126 and [Vistas] Ver_Arbol); null when closed.
  TFrame_Arbol_Datos* Frame_Arbol() const;
  void Conmuta_Arbol_Datos();
  void Muestra_Arbol_Datos();
  void Lista_Tracks();
  void Lista_Waypoints();
  void Lista_Rutas();
  TFrame_Listas* Frame_Listas() const;
  TFrame_Listas* Crea_Frame_Listas();
  // Playback: the viewer's track animation stepped by TimerPlay (200 ms).
  void Play();
  void Pausa();
  void Stop();
  void Play_Desde_Cursor();
  void TimerPlayTimer();
  void EvTimerPlay3D(double paso);
  QTimer* TimerPlay = nullptr;
  // Opens the data-field frame and the mobile list (the moving map's own
  // frames); installed by the moving map.
  std::function<void(bool campos, bool moviles)> OnFramesMovingMap;
  // GPS transfers: tracks in the docked wait frame, waypoints and routes
  // behind the wait dialog.
  void Recibe_Tracks_GPS();
  void Recibe_Waypoints_GPS();
  void Recibe_Rutas_GPS();
  // The options dialog, opened on the page of that class (null or unknown:
  // the first): true when it ran; barras tells whether the command bars
  // changed. Installed at start-up; without it the options commands do nothing.
  std::function<bool(bool& barras, const char* pagina)> Dialogo_Opciones;
  // The options dialog on the page of one command set (a toolbar's
  // "Customize...."): true when the bars changed. Installed with the options.
  std::function<bool(int cjto)> Dialogo_Barras;
  // Message 0x4726: every command bar and the favourites are built again
  // (a script changed a port, the bars show it).
  void Reconstruye_Barras();
  // The script host's port setting: the port entry of the slot takes the
  // values, the bars are rebuilt later through 0x4726.
  void Configura_Puerto_Script(int slot, const char* puerto, const char* protocolo, int baudios);
  // The script host's map image: the map view of the element's area drawn
  // at ancho x alto and saved by the file's extension; false (with why)
  // when the element has no known area or the file was not written.
  bool Imagen_Zona_Script(TElementoGPS* elemento, const char* fichero, int ancho, int alto, int flag,
                          DString& error);
  // Rebuilds the command bars after the options changed them (installed at start-up).
  std::function<void()> OnCreaBarras;
  // Commands 501, 655, 1503 and 1506: the dialog, then the view, the
  // captions, the command bars and the command states follow the settings.
  void Opciones(const char* pagina = nullptr);
  // Binds the options dialog and the command bars' rebuild to this window.
  void Instala_Opciones();
  // The web flight-animation page: asks a file and writes it; true with the
  // file written. Installed by the page's writer.
  std::function<bool(std::string& fichero)> Exporta_Pagina_Animacion;
  void Exporta_Pagina_Web();
  // The map's print of the visible area (the map frame's printing installs it).
  std::function<void()> OnImprimir;
  // The delete-point operations: the next click on a track deletes the
  // point there (the viewer's edit mode 7, command 773) or the track up to
  // it (8).
  void PupupModifEliminarPuntoClick();
  void PopupModifEliminarHastaClick();
  // The map frame's end of an edit mode: a delete-point mode left pending ends.
  void Fin_Operacion_Edicion();
  // A waypoint at the pointer (the menu's position for a context-menu entry).
  void Waypoint_En_Cursor(bool en_cursor);
  // The map index's map that covers the pointer, opened.
  void Abre_Mapa_Indice_Cursor(bool en_cursor);
  // The pixel the pointer commands act at.
  TPointIG Pixel_Cursor(bool en_cursor) const;
  // Opens a web page or a file with the desktop's application ("open").
  static bool Abre_Con_Shell(const std::string& destino);
  // Where the shell opening goes (tests record it); empty: the desktop.
  static std::function<bool(const std::string&)> Shell_Open;

  // ---- view, map-index, download and small commands (Unit_form_principal_vistas.cpp)
  // The view-all drop-down: its three entries switch what the view fits.
  QMenu* MenuVerTodo = nullptr;
  void Conmuta_Centrar(int cual);  // 0 tracks, 1 waypoints, 2 maps
  void Actualiza_Checks_Centrar();
  // The overview and magnifier switches; the windows come through these hooks.
  void Click_Command_Vistas_Ver_MapaTotal();
  void Click_Command_Vistas_Ver_Lupa();
  std::function<void(bool)> OnVistaTotal;
  std::function<void(bool)> OnLupa;
  // The map index map ([Mapa] Index_Map): opened, or asked for first.
  void Click_Command_Mapas_Abrir_Index();
  void PopupMapaIndiceDefinirClick();
  bool Abre_Mapa_Indice_Configurado();
  // The drop-downs of the map-index button (open, choose) and of the recent
  // files button (entries 1 to 10 of the general list).
  QMenu* PopupMenuMapaIndice = nullptr;
  QAction* PopupMapaIndiceAbrir = nullptr;
  QAction* PopupMapaIndiceDefinir = nullptr;
  QMenu* PopupMenuRecent = nullptr;
  void Actualiza_Menu_Recientes();
  // The drop-down of a kind-2 command button, none for the others.
  QMenu* Menu_Desplegable(int id) const;
  // Downloads of kind 1 to 4; false when nothing was asked. The download
  // form runs them (installed by the internet services): kind, bounds,
  // scale, synchronous, the file written (synchronous only).
  bool Descarga_Mapas_Internet(int tipo, bool sincrono);
  bool Comprueba_Limites_Vista(TRectCoord& r);
  std::function<bool(int, const TRectCoord&, double, bool, std::string&)> Formulario_Descarga;
  // A new vector map file (command 314): the name given, or asked. The
  // vector maps install the creation (file, start editing); false without.
  bool Crea_Mapa_Vectorial(const char* fichero);
  std::function<bool(const std::string&, bool)> Nuevo_Mapa_Vectorial;
  // Almanac and date transfers to and from the receiver (1007-1009).
  void Transferencia_Receptor(int id);
  // The web help indexes; the address is empty when the build names no site.
  static std::string Direccion_Ayuda_Web(bool competicion);
  void Ayuda_Web(bool competicion);
  // Keys left to the frames: never Esc; keys in a docked frame; Page Up
  // and Down while a frame that pages is open.
  bool Tecla_Para_Frames(int codigo);
  std::function<bool()> Frame_Calibracion_Abierto;
  std::function<bool()> Frames_Paginas_Abiertos;
  // Hooks of frames other subsystems own: the route editor's close and the
  // data fields' orientation (command 115).
  std::function<void()> OnCierraEditorRutas;
  std::function<void()> OnOrientacionCampos;

  // ---- routes and waypoints (Unit_form_principal_rutas.cpp)
  // The route editor, docked at the bottom; null while closed. While it is
  // open the viewer edits the route in interaction mode 15.
  TFrame_Edit_Ruta* Editor_Rutas() const;
  // Closes an open editor first (false when the frames refuse to close).
  bool Abre_Editor_Ruta(TRuta* ruta);
  // Undocks and deletes the editor; the viewer leaves the route's editing.
  // Also the private message 0x5539.
  void Cierra_Editor_Ruta();
  // The open editor bound again to the route with that waypoint current.
  void Reactiva_Editor_Ruta(TRuta* ruta, int indice);
  // Command 803: a new route (with a copy of the first waypoint when given)
  // in the editor; null, and no route left, when the editor cannot open.
  TRuta* Nueva_Ruta(const TBaliza* primera);
  // Commands 850, 852 and 854 on the selected route; false when there is none
  // (or the save question was cancelled).
  bool Edita_Ruta_Seleccionada();
  bool Cierra_Ruta_Seleccionada();
  bool Invierte_Ruta_Seleccionada();
  // Command 865: the selected route's profile over the reliefs in the graph window.
  bool Grafica_Ruta_Seleccionada();
  // A distance measured on the map: its text in a box, then, with reliefs
  // loaded, the ground between its ends in the graph window.
  void Fin_Medicion(const char* texto);
  // The waypoint of the selected route removed from the document.
  bool Quita_Baliza_Ruta(int indice);
  // Command 408: a new waypoint of the selected or active list, kept when its
  // properties are confirmed (one undo step).
  TBaliza* Nueva_Baliza_Lista();
  // Command 404: the active list printed; false when nothing was printed.
  bool Imprime_Waypoints();
  static const char* const Linea_Muestra_Impresion;
  // A key for the route editor (Backspace removes its current waypoint).
  bool Tecla_Editor_Rutas(int tecla);
  // A double click on a waypoint of the map opens the waypoint editor on it
  // (outside the edit modes); true when it took the event.
  bool Doble_Clic_Baliza(QObject* objeto, QEvent* e);
  // Tests stand in for the editor's opening and the print dialog.
  std::function<bool(TRuta*)> OnAbreEditorRuta;
  std::function<bool()> OnPreguntaImpresora;

  // ---- captions, the zoom track bar and the scale combo (Unit_form_principal_captions.cpp)
  // Language captions of the entries the window owns, the coordinate-system
  // and datum submenus, the command sets read again and the key sets
  // checked; the load and key errors, one per line (empty when none).
  DString Traducir_Captions();
  // One entry per predefined projection of the projection list, in its order.
  static void Llena_Menu_Proyecciones(QMenu* menu);
  // One entry per non-empty recent datum ([Files] Recent_Datums); the number.
  static int Llena_Menu_Datums(QMenu* menu);
  // The entries the captions step fills, once the menus that hold them exist.
  QMenu* PopupBarraSeleccionar = nullptr;
  QMenu* PopupBarraSistemaCoords = nullptr;
  QMenu* PopupBarraDatums = nullptr;
  QAction* MenuVerTracks = nullptr;
  QAction* MenuVerWaypoints = nullptr;
  QAction* MenuVerMapas = nullptr;
  // The track bar's logarithmic mapping: 0-100 over the scales 0.00001-10.
  static int Posicion_Barra_Zoom(double escala);
  static double Escala_Barra_Zoom(int posicion);
  // The zoom track bar (made once; the toolbar that shows it places it).
  QSlider* Crea_Barra_Zoom(QWidget* padre);
  QSlider* TrackBarZoom = nullptr;
  void TrackBarZoomChange(int posicion);
  // The map frame's scale change: the combo shows it (through OnMuestraEscala,
  // installed with the combo) and the track bar follows without zooming.
  void Cambio_Escala(double escala);
  std::function<void(double escala, double referencia, const std::string& mapa)> OnMuestraEscala;
  // The scale combo's choice: the view goes to that scale over the zoom
  // reference factor, marked out of date.
  void Zoom_Escala_Combo(double escala);
  double Factor_Referencia_Zoom = 1.0;

  // ---- menus and command bars (Unit_form_menus_principal.cpp)
  // Builds them empty and installs the state refresh and the menu's keys.
  void Instala_Menus();
  // ---- the logbook's commands and notices (Unit_form_principal_libro.cpp)
  void Instala_Comandas_Libro();
  void Libro_Cambiado(int id);
  // The logbook frame: opened on the local logbook (asking to create
  // LOGBOOK.MDB when there is none), docked at the bottom; closed with the
  // logbook. Null while closed.
  TFrame_Libro_Vuelo* Frame_Libro() const;
  bool Abre_Libro();
  void Cierra_Libro();
  // Copies the template logbook to the name with the extension MDB and
  // names it in [Logbook] Logbook_Name; false after an error box. A file of
  // that name is never replaced: the user may have it named (opened) instead.
  static bool Crea_Libro_Nuevo(const char* fichero);
  // Commands 718 (another logbook, chosen in the open dialog) and 719 (a new
  // one, named in the save dialog): the docked frames close first (a refusal
  // ends it), then the logbook named opens in its frame.
  bool Otro_Libro(bool nuevo);
  // 704's drop-down entry: "Logbook:" and the file name of [Logbook] Logbook_Name.
  void Pon_Titulo_Libro();
  // 704's drop-down, "convert": the open flight book (FBK) becomes a logbook
  // database beside it; the frame, when open, shows it afterwards. Its
  // failure is shown, and an existing database is never replaced.
  void MenuVuelosLibroMigracionClick();
  // 770: the selected track (more than one point) is filed into the server
  // logbook of the country its first point lies in, found on the world
  // country map "world.mpv" of the map folders, and of its activity; that
  // logbook becomes the open one. A logbook that does not exist is never
  // made here, and the local one stays named when it does not open.
  void Click_Command_Popup_Vuelos_EnviarTracksPriv();
  // The frame follows the viewer's current element when it changed.
  void Sigue_Seleccion_Libro();
  // At activation: the command strip, then every bar and the main menu.
  void Activa_Menus();
  TMenusPrincipal* Menus() const { return menus_.get(); }
  // Entries of a context menu from a command set; false without the builder.
  bool Construye_Menu_Comandas(QMenu* menu, const TVectorComandas& comandas);

  // ---- map loading (messages 4, 0x4554, 0x4555 and the 300 ms timer)
  // The chart set's loading state: true while maps load, with the
  // percentage, a text and whether work is pending. The map painting
  // installs it; without it nothing is loading.
  // The second value (below 0: none) is drawn as a red strip under the text.
  std::function<bool(double& porcentaje, std::string& texto, double& segundo, bool& pendiente)> Estado_Carga_Mapas;
  void Refresca_Carga_Mapas(bool forzar);
  QTimer* TimerMonitorProcesosCharts = nullptr;
  // Status-bar panel 2: the loading text over its progress bar (a TPanelCarga).
  QLabel* Panel_Carga = nullptr;

  // ---- the status bar and night vision (Unit_form_principal_estado.cpp)
  // The pop-up menu: the field chooser, the coordinate systems and the recent datums.
  QMenu* PopupMenuBarraStatus = nullptr;
  QAction* Item_Seleccionar_Barra = nullptr;
  void Instala_Barra_Estado();
  void PopupMenuBarraStatusPopup();
  // A choice of the pop-up's submenus; true when it was one of theirs.
  bool Opcion_Barra_Estado(QAction* item);
  void StatusBarGPSDblClick();
  void StatusBarGPSResize();
  // Day or night colours ([Windows] Vision_Nocturna) on the bars, panels and splitters.
  void Aplica_Colores();
  // Automatic night vision ([Windows] Vision_Nocturna_Auto): night from
  // sunset to sunrise at the map's centre at the moment given (UTC seconds).
  // Night vision is switched only when day or night there differs from the
  // last look, so that a 129 in between holds until the next sunrise or
  // sunset; without a map centre nothing changes. The timer looks each
  // minute, the start continuation and message 0x5567 at once.
  void Vision_Nocturna_Automatica(std::time_t ahora);
  QTimer* TimerVisionNocturna = nullptr;
  // Message 0x4721: the coded text shown; the sender's flag (by id) set.
  void Error_Codificado(const std::string& codificado, uint64_t id_flag);
  // The hint of a control of the window: over the map the viewer's text of
  // what lies under the cursor; over another control the open side frame
  // holding it (graphs, logbook, data tree, properties, in that order) may
  // change the control's own. False when no hint is to show.
  bool Texto_Ayuda_Emergente(QWidget* control, QString& texto);
  // The hint event of a control of the window: shows the text above or hides
  // the hint. Over the map the text is asked again every Hint_Reshow_ms while
  // the hint shows, and a hint whose object is left goes Hint_Hide_ms later.
  bool Muestra_Ayuda_Emergente(QWidget* control, const QPoint& global);
  static constexpr int Hint_Reshow_ms = 2000;
  static constexpr int Hint_Hide_ms = 200;
  QTimer* TimerHint = nullptr;
  QTimer* TimerOcultaHint = nullptr;

  // ---- closing
  // The close question and its refusals; true when the window may close.
  bool FormCloseQuery();
  // Stops what runs and sets the closing mark.
  void FormClose();
  // A session end that cannot be refused (SIGTERM): no questions.
  void Cierre_Forzado();
  // The session manager asks whether the session may end (log-off): the
  // close query decides.
  bool Consulta_Fin_Sesion();
  // Set once FormClose has run: warnings go to the log and a box then.
  static bool Cerrando();
  // The close confirmation's box, made on first use and kept.
  TForm_MessageBox_Check* Form_Check();
  // The exit-and-power-off command's flag: once the close has run to its
  // end (every question answered), the user's session ends.
  bool Apagar = false;
  // How the session ends (tests record it); empty: logind.
  std::function<bool()> Cierra_Sesion;
  // Called once the window has closed (the entry ends the event loop).
  std::function<void()> OnCerrado;

  // ---- map calibration (Unit_form_principal_calibracion.cpp)
  // Commands 307, 359 and the image import (316) start the wizard; the map
  // frame hands it its clicks.
  void Instala_Calibracion();
  // The wizard's switch: an open one closes (after the question unless
  // sin_preguntar; false when the user keeps it), then with abre a new one
  // docks in the bottom panel.
  bool Abre_Calibracion(bool abre, bool sin_preguntar);
  void Calibra_Mapa_Activo();
  void Calibra_Mapa_Seleccionado();
  // A picture as a new map calibrated by hand (from the calibration its side
  // files give, if any); false when it could not be loaded.
  bool Calibra_Imagen_Nueva(const char* fichero);
  // Command 306's second half: the picture becomes a map being calibrated.
  bool Abre_Imagen_Como_Mapa(const char* fichero);
  TFrame_Calibrar_Inferior* Frame_Calibracion() const;
  // The multi-selection menu's maps-available entry: the indexed maps that
  // cover the band (screen pixels); the chosen one opens.
  void Mapas_Disponibles(const TRectIG& banda);
  // Where the dialog goes (tests answer it): the listing and the chosen
  // file, false when cancelled. Empty: the dialog is shown.
  std::function<bool(TIndiceMapas&, const TPuntoCoord&, const TPuntoCoord&, std::string&)> OnMapasDisponibles;

  // ---- map commands (Unit_form_principal_mapas.cpp)
  // The selected map, else the only one loaded; null otherwise.
  TMapa* Mapa_Comando() const;
  void Guarda_Mapa_Como();
  // The fast vector map of a map into a file (the parameter form when the
  // tests put none); false.
  bool Crea_Mapa_Vectorial_Rapido(TMapa* mapa, const char* fichero);
  void Mueve_Calibracion_Mapa();
  void Proyeccion_Vista();
  void Abre_URL_Mapa();
  // The view's picture, 24 bits, by the file's extension; without a name the
  // save dialog asks. False (the error shown) when nothing was written.
  bool Exporta_Vista(const char* fichero);
  void Carpetas_Mapas();
  void Ir_A_Coordenada();
  void PopupMapasExluirMovingMapClick();
  void PopupMapasSetColorMarClick();
  // The map pop-up's own items after its commands.
  void Anyade_Popup_Mapas(QMenu* menu);
  // The dialogs the map commands run (tests answer them); empty: the program's.
  std::function<bool(vector2D& offset, const std::string& titulo)> OnPreguntaOffset;
  std::function<bool(TProyeccion& proyeccion)> OnEditaProyeccionVista;
  std::function<bool(std::string& carpeta, const std::vector<std::string>& raices,
                     const std::function<void(const char*)>& al_elegir)>
      OnSeleccionaCarpeta;
  std::function<void(TMapa& mapa, const std::string& fichero)> OnMapaVectorialRapido;
  // Command 324's format question: the index chosen, -1 when cancelled.
  std::function<int(const std::vector<std::string>& opciones)> OnPreguntaFormatoMapas;

  // ---- reliefs (Unit_form_principal_relieves.cpp). The commands act on the
  // one relief of the active list and do nothing without exactly one, except
  // the edit switch, which explains.
  TRelieve* Relieve_Unico() const;
  // The selected point (-1: point 0) of the selected landscape line, in the
  // coordinate dialog; a contour line's new altitude may go to the whole line.
  void PupupPuntEditarPuntClick();
  void PupupPuntEditarLineaClick();
  // Commands 1602 (contour line, altitude asked), 1603 (ridge), 1604 (river).
  void Nueva_Linea_Relieve(int id, bool en_cursor);
  void Regenerar1Click();
  void EditarelRelieve1Click();
  // An empty landscape "New Landscape.3dr", flagged new, added and edited.
  TRelieve* Nuevo_Paisaje();
  void PopupRelieveCancelarClick();
  void Guardar1Click();
  void GuardarComo1Click();
  void CerrarRelieve1Click();
  void EnviarLineaOtroClick();
  void PopupModifEliminarDespClick();
  // Command 611: the visible zone of the grid, thinned to a maximum of cells, as a DEM file.
  void Exporta_Zona_DEM();
  TForm_Regenerador* Form_Regenerador();
  // The dialogs the relief commands run (tests answer them); empty: the program's.
  std::function<bool(TPuntoCoord& punto, const std::string& titulo)> OnPreguntaCoordenada;
  std::function<bool(TPolilineaCoords& linea, int numero)> OnEditaLinea;

  // ---- vector-map, zone and layer editing (Unit_form_principal_polilineas.cpp)
  // Commands 318 and 362: vector-map editing (mode 19) on or off.
  void Click_Command_Mapas_Editar_Vectorial();
  void Click_Command_Popup_Mapas_Editar();
  // Commands 1605/1807 (area), 1606 (line), 1637 (point): a new polyline of
  // the kind in the active layer of the edited set, undoable; from the map's
  // menu it starts at the pop-up point.
  void Nueva_Polilinea_Editada(int tipo, bool en_cursor);
  void PopupZonaPropiedadesClick();
  // Command 1611 in modes 16 and 19: the selected point (-1: point 0) of the
  // edited polyline, with its kilometre value when it carries them.
  void PupupZonaCoordsPuntClick();
  // Commands 322 and 364: the layer manager of the vector map.
  void Click_Command_Mapas_GestorCapas_Vectorial();
  void Click_Command_Popup_Mapas_GestorCapas();
  // Command 1621: a helix between the selected points of the edited polyline.
  static constexpr int Vueltas_Tornillo = 10;
  static constexpr int Puntos_Vuelta_Tornillo = 8;
  static constexpr double Radio_Tornillo = 10.0;  // projected units
  void Click_Command_EditPol_CrearTornillo();
  // Commands 1624 and 1625: a new auxiliary vector (kind 8) to draw, and the
  // set displaced by its vectors.
  void Click_Command_EditPol_Nuevo_Vector_Auxiliar();
  void Click_Command_EditPol_Desplazar_Matrix();
  // Command 1631: the edited line applied to every relief's elevation grid.
  void Comanda_Modifica_DEM_Con_Linea();
  // Commands 366 (new layer), 369 (delete layer, undoable), 372 (active
  // layer) and 1644 (the edited polyline's layer).
  void Comanda_Nueva_Capa();
  void Comanda_Borra_Capa();
  void Comanda_Capa_Activa();
  void Comanda_Capa_De_Linea();
  // The coordinate dialog with an extra field (tests answer it); empty: the program's.
  std::function<bool(TPuntoCoord& punto, const std::string& titulo, const char* etiqueta, DString* extra)>
      OnPreguntaCoordenadaExtra;

  // ---- tracks coloured by a field (Unit_form_principal_colores.cpp)
  // Leading items of the legend menu before its none item (ranges, separator).
  static constexpr int Items_Iniciales_Leyenda = 2;
  void MenuDegrNingunoClick();
  void MenuDegrAlturasClick() { Pon_Campo_Fijo(6); }
  void MenuDegrVelocidadClick() { Pon_Campo_Fijo(3); }
  void MenuDegrVarioClick() { Pon_Campo_Fijo(10); }
  void PopupDegradVelVientoClick() { Pon_Campo_Fijo(8); }
  void PopupDegradAirSpeedClick() { Pon_Campo_Fijo(4); }
  // Commands 711 and 772: colouring off, or back to the remembered field.
  void Click_Command_Vuelos_ColorVariable();
  void PopupDegradRangosClick();
  void Pon_Campo_Color(int campo);
  // The field items (with a first none item when asked; with the field icons when asked).
  void Crea_Menu_Campos_Color(QMenu* menu, bool con_ninguno, bool con_imagenes);
  void Set_Check_Color_Degradado();
  // False, with a log line, when the menu is shorter than its leading items and the fields.
  bool Set_Check_Color_Degradado2(QMenu* menu, int iniciales);
  QMenu* PopupMenuLeyendaColores = nullptr;  // the legend's pop-up menu
  QMenu* PopupMenuColorVariable = nullptr;   // 711's drop-down
  // The main menu's colour-by-field entry (711): its submenu, rebuilt with
  // the menu; null until a main menu holds the entry.
  QPointer<QMenu> Menu_Campos_Color_3;
  // Fills the submenu of a colour-by-field entry (711) of the main menu or of
  // a context menu: the none item and the fields, marked as configured.
  void Llena_Menu_Colores(QMenu* menu, bool en_popup);

  // ---- view tools (Unit_form_principal_herramientas.cpp): the magnifier,
  // the overview, the zoom percentage combo and the map print, bound to
  // their commands, the map frame's notices and the wheel.
  void Instala_Herramientas_Vista();
  // Message 0x4552: the magnifier's picture is ready.
  void Lupa_Lista();
  // The overview and the magnifier as the view windows are refreshed.
  void Muestra_Vista_Total(bool visible);
  void Muestra_Lupa(bool visible);
  TForm_Lupa* Form_Lupa() const { return form_lupa_; }
  TForm_Vista_Total* Form_Vista_Total() const { return form_vista_total_; }
  TFrame_Combo_Escala* Frame_Combo_Escala() const;
  // The wheel over the overview (true when it took it).
  std::function<bool(int delta, const QPoint& pantalla)> OnRuedaExterna;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  void Pasos_FormCreate();
  void Abre_Perfil_Defecto();
  void Comprueba_Version();

  plat::Handle handle_ = 0;
  std::unique_ptr<TWindowQOR> ventana_qor_;
  std::unique_ptr<TDatos_DorodEDEwin> visor_;
  TFrame_2D* frame_2d_ = nullptr;  // owned by its panel
  // Script runs in progress (a script may open another); the script editor runs one on its worker.
  std::atomic<int> scripts_anidados_{0};
  std::unique_ptr<TThreadVetraAPI> servidor_api_;
  std::unique_ptr<TForm_MessageBox_Check> form_check_;
  std::unique_ptr<TInternetThreadAsk> peticion_version_;
  TForm_Splash* splash_ = nullptr;
  std::vector<std::string> argumentos_;
  void Instala_Comandas();
  void Instala_Comandas_3D();
  // The layers dialog's property window.
  void Instala_Comandas_Capas();
  void Instala_Comandas_Polilineas();
  void Instala_Comandas_Colores();
  void Pon_Campo_Fijo(int campo);
  void Deshaz_Polilinea_Nueva(TCjtoPolilineasCoords* cjto, int indice);
  void Muestra_Gestor_Capas(TMapa* mapa);
  void Instala_Comandas_Importar();
  // Command 608.
  void Importa_Relieve();
  bool Pregunta_Proyeccion_Importar(TProyeccion& proyeccion, int& datum, const std::string& fichero,
                                    const TExtensionFichero& zona, bool uno, bool& carpeta, bool& todo_en_uno,
                                    bool& capa);
  // The grid of a landscape with the questions of the step, in the view's projection.
  bool Rasteriza_Relieve(TRelieve& relieve, double paso_defecto, DString& error);
  void Instala_Comandas_Propiedades();
  void Instala_Comandas_Arbol();
  void Enlaza_Frame_2D_Con_3D();
  void Instala_Moving_Map();
  void Instala_Comandas_Nucleo();
  void Instala_Comandas_Web();
  // A command that runs a window operation after ending the map action, then refreshes the states.
  TEjecutorComandas::TManejador Accion_Ventana(void (TAForm_DorodEDE::*f)());
  void Instala_Comandas_Vistas();
  void Instala_Comandas_Edicion();
  // Edit mode 7 or 8 after ending any line or route edit.
  void Operacion_Punto_Track(int modo);
  // Device sending, the shapefile polygon, map conversion and the pocket device.
  void Instala_Comandas_Servicios();
  void Instala_Comandas_Mapas();
  void Ajusta_Vista_Tras_Guardar();
  void Cierra_Frame_Directo(QWidget* f);
  void Instala_Comandas_Relieves();
  void Instala_Comandas_Rutas();
  void Entra_Edicion_Relieve(TRelieve& relieve);
  void Sale_Edicion_Relieve();
  static bool Tarea_Abre_Ficheros(void* dato, DString& error, TMonitorProc* monitor);
  // Every element of the document's sets (tracks, routes, waypoint lists, maps, reliefs).
  std::set<TElementoGPS*> Elementos_Documento() const;
  bool Descarga_Por_Defecto(const std::string& url, const std::string& fichero, std::string& nombre_servidor,
                            DString& error);
  bool ultima_aceptada_ = false;
  void Abre_Varios_O_Uno(const std::vector<std::string>& ficheros, const std::function<void(const char*)>& uno);

  TEjecutorComandas ejecutor_;
  std::unique_ptr<TGestorFormsPpal> gestor_;
  std::unique_ptr<TMenusPrincipal> menus_;
  int refrescos_estado_ = 0;
  TFrame_Warnings* frame_warnings_ = nullptr;  // owned by its panel
  TForm_Proyectar_Waypoint* form_proyectar_ = nullptr;  // a child window of this one
  TForm_MPVF* form_mpvf_ = nullptr;                       // the same
  TForm_Script* form_script_ = nullptr;        // a child window of this one
  QPointer<TFrame_3D> frame_3d_;
  QPointer<TFrame_Web_Navigator> navegador_web_;  // owned by the frame manager's panels
  std::string pagina_generada_;                   // a generated page the navigator has not loaded yet
  void Borra_Pagina_Generada();
  QPointer<TFrame_Graficas_2005> frame_graficas_;
  QPointer<QWidget> frame_libro_;         // owned by the frame manager's panels
  QPointer<QWidget> frame_media_;         // likewise
  // The video object of 262 (shared: its type stays incomplete here).
  std::shared_ptr<TVideoVetra> video_;
  QMenu* PopupMenuLibro = nullptr;        // 704's drop-down
  const void* activo_libro_ = nullptr;    // the current element the logbook frame last followed
  QPointer<QWidget> frame_lista_puntos_;  // owned by the frame manager's panels
  QPointer<QWidget> frame_lista_tramos_;  // likewise
  QPointer<TFrame_Listas> frame_listas_;  // owned by the frame manager's panels
  QPointer<QWidget> frame_propiedades_;   // likewise
  QPointer<QWidget> frame_arbol_;         // likewise
  QPointer<QWidget> frame_visor_campos_;     // the instrument panel, likewise
  QPointer<QWidget> frame_lista_moviles_;    // the mobiles list, likewise
  QPointer<QWidget> frame_edit_ruta_;        // the route editor, likewise
  TEnergiaLogind* energia_ = nullptr;           // owned by the window
  bool refrescando_carga_ = false;
  // The maps' loading reports, posted to this window and passed on to the viewer.
  std::unique_ptr<TEventosMapa> eventos_mapas_;
  // The mode and edit sub-mode saved while Space pans (2 and 0: none).
  int modo_guardado_ = 2;
  uint32_t submodo_guardado_ = 0;
  int comanda_pulsada_ = -1;
  // The window that held the mouse when the hold began (null: none).
  void* captura_pulsada_ = nullptr;
  // The last key or wheel event seen and where (its propagation is skipped).
  const QEvent* ultimo_evento_ = nullptr;
  int ultimo_tipo_ = 0;
  uint64_t ultimo_tiempo_ = 0;
  QPointer<QWidget> ultimo_receptor_;
  // Keys pressed in this window and not yet released: a key acts when it is
  // released, and a release whose press a dialog took (Escape closing it) is
  // not this window's.
  std::set<int> teclas_abajo_;
  bool cerrado_ = false;    // FormClose has run
  bool simulando_ = false;
  bool pantalla_completa_ = false;
  void Instala_Comandas_Frames();
  TForm_Lupa* form_lupa_ = nullptr;               // owned by the window
  TForm_Vista_Total* form_vista_total_ = nullptr;  // owned by the window
  QPointer<TFrame_Combo_Escala> combo_escala_;    // owned by its tool bar
  bool forzado_ = false;    // closing without questions
  // Day (0) or night (1) at the last look of the automatic night vision; -1:
  // none since it was switched on.
  int noche_automatica_ = -1;
  void Inicia_Calibracion(TMapa* mapa);
  struct TCalibracionPpal;
  std::shared_ptr<TCalibracionPpal> calibracion_;
};

// The main window's warnings receiver: while the program runs each warning is
// posted to the window (0x4722, its code and a copy of its text); once the
// closing mark is set it is written to the log and shown in a box instead.
void Recibe_Aviso(int codigo, const char* texto, int tipo);

// The initial camera distance of the 3D view for the 2D view's scale: 3000 m,
// or in space mode 1000 / scale when that is larger.
double Distancia_Vista_3D(double escala, bool espacio);

// At start-up (and again when the graph frame opens): the graphs' subtrack
// analysis goes to the subtrack properties window.
void Instala_Ganchos_Tramo_Graficas();
