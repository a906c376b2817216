#pragma once
// TFrame_3D: the frame of the 3D view. It shows the terrain model of the
// viewer's area with the maps draped over it, in an OpenGL widget on its left
// panel, with the vertical exaggeration bar on the right and a status bar of
// data fields and the model's state below. The main window makes one, binds
// it to the viewer and the area (Inicializa), starts OpenGL (Inicia_3D) and
// closes it through Cierra_3D before deleting it.
//
// Every picture is drawn by Repintate: it repaints the OpenGL widget at once,
// and the scene (Pinta_Todo) is drawn inside the widget's paintGL. The frame
// receives the repaint message 0x4C23 through the platform queue, so the
// terrain model's thread can ask for a repaint. The mouse and the wheel move
// the camera (TCamara_Frame_3D); the camera and the OpenGL context are the
// frame's IDC_3D_Coords.
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Camara_frame_3d.h"
#include "Charts.h"  // the shown maps' vector destroys TMapa pointers
#include "Cielo_3d.h"
#include "Objetos_frame_3d.h"
#include "Simulador_frame_3d.h"
#include "Dstring.h"
#include "Edicion_frame_3d.h"
#include "Frame_3d_comandas.h"
#include "Idc_3d_coords.h"
#include "Texturas_gl.h"
#include "Texturas_frame_3d.h"
#include "Tracks_3d.h"
#include "Plat_messages.h"
#include "Proyeccion.h"
#include "Rect_coord.h"
#include "Vectorq.h"

class IDC_Senderix;
class QLabel;
class QMenu;
class QAction;
class QSlider;
class QIcon;
class QKeyEvent;
class QTimer;
class QToolBar;
class QToolButton;
class TBaliza;
class TDibIG;
class TFoto;
class TFrame_Barra_3D;
class TFrame_Control_Simulador;
class TObjeto3D;
class TRuta;
class TGrabadorAVI;
class TBarraEstado3D;
class TFrame_GL;

class TModeloVisor3D;
class TSimulador;
class TValCampo;
class TVolGPS;
class TVisor_Senderix;

// What the options dialog's 3D pages get from the frame: the terrain model's
// description to show, and the rebuild they ask for (0 none; 2, 3 and 4 the
// build kinds of Construye_Modelo), read by the frame once the dialog closed.
struct TRegeneracion3D {
  DString Informacion;
  int32_t Nivel = 0;
};

class TFrame_3D : public QWidget, public plat::Receiver {
 public:
  // The frame's repaint message: the code in the first parameter (0 plain,
  // 1 tracks changed, 2 background changed, 4 layer textures ready).
  static constexpr uint32_t WM_REPINTAR_3D = 0x4C23;
  static constexpr uint32_t WM_COMANDA_3D = 0x4542;
  static constexpr uint32_t WM_BUCLE_3D = 0x4D24;
  // Posted to the main window when the view was closed while the animation
  // loop ran: the main window then closes it.
  static constexpr uint32_t WM_CIERRA_TRAS_BUCLE = 0x4558;
  static constexpr uint32_t WM_VENTANA_CAMBIADA = 0x5564;

  explicit TFrame_3D(QWidget* owner = nullptr);
  ~TFrame_3D() override;

  plat::Handle Handle() const { return handle_; }
  void Receive(plat::Message& m) override;

  // ---- life
  // Binds the frame to the viewer and the area; before Inicia_3D.
  void Inicializa(TVisor_Senderix* visor, const TRectCoord& area, QWidget* host, bool controles_desactivados,
                  double distancia_inicial);
  // Makes the OpenGL context and builds what is drawn; failures are warnings
  // 3002-3005. Mode: the terrain build kind (2, 3 or 4).
  void Inicia_3D(int modo, bool vista_inicial);
  // True when the view was torn down (context, model and textures released).
  bool Cierra_3D();
  void FrameResize();
  void Aplica_Luces();
  int Num_Elementos_Modelo();

  // ---- drawing
  void Repintate(bool recolorea = false);
  void Pinta_Todo(IDC_3D_Coords& dc);
  // A text in the upper left corner, over everything.
  void Pinta_Texto(IDC_3D_Coords& dc, const char* texto);
  // The compass in the lower left corner and the cockpit text.
  void Pinta_Brujula(IDC_3D_Coords& dc);
  // The background (ground band, sky gradient, glow; stars in space mode),
  // the stars and the globe with its rim.
  void Pinta_Fondo(IDC_3D_Coords& dc);
  void Pinta_Estrellas(IDC_3D_Coords& dc);
  void Pinta_Globo(IDC_3D_Coords& dc);
  void Pinta_Texto_Cabina(IDC_3D_Coords& dc);
  // ---- the 3D tracks
  void Regenera_Tracks_3D();
  void Actualiza_Track_3D(TVolGPS& track, bool regenera) { tracks3d_.Actualiza_Track_3D(track, regenera); }
  void Pinta_Tracks_3D(IDC_3D_Coords& dc) { tracks3d_.Pinta_Tracks_3D(dc); }
  void Ventana_Tiempo_Track(double& inicio, double& fin, TVolGPS& track) {
    tracks3d_.Ventana_Tiempo_Track(inicio, fin, track);
  }
  // Thermal and distance marks, 3D icons of track points, then the 3D tracks.
  void Pinta_Tracks(IDC_3D_Coords& dc);
  TTracks3D& Tracks_3D() { return tracks3d_; }
  // The frame's 3D objects and the moving ones of the scene.
  TObjetos_Frame_3D& Objetos_3D() { return objetos_; }
  void Carga_Objetos_3D() { objetos_.Carga_Objetos_3D(); }

  // ---- full screen, pictures, video and timing
  void Pantalla_Completa();
  void Sale_Pantalla_Completa();
  bool En_Pantalla_Completa() const { return pantalla_completa_; }
  // [3D] Resolution_Full_Screen2: 0 640 x 480, 1 800 x 600, 2 1024 x 768, else 640 x 480.
  static void Tamanyo_Pantalla_Completa(int resolucion, int& ancho, int& alto);
  void Oculta_Barras(bool oculta);
  void Graba_Imagen();
  // Starts or stops the recording.
  void Graba_AVI();
  bool Grabando_AVI() const { return nucleo_.Grabando_AVI; }
  void Texto_Grabacion();
  const DString& Estado_Grabacion() const { return texto_grabacion_; }
  void MenuMedicionTiemposClick();
  // The timing box's text for 50 repaints in ms milliseconds.
  static DString Texto_Medicion(uint32_t ms);
  // The frame's recorder (one for the process).
  static TGrabadorAVI& Grabador_AVI();
  // The compressor choice of the recorder, asked with a radio question.
  static void Instala_Compresor_AVI();
  // A question of one choice among several; -1 cancelled. Tests replace it.
  static std::function<int(QWidget*, const char*, const char*, const std::vector<DString>&, int)> Pregunta_Radios;
  // The near and far planes for the camera's height and altitude.
  void Calcula_Planos();
  void PaintBox3DPaint() { Repintate(false); }
  void MsgRepintar(int codigo);
  // Live positions arrived (the main window calls it).
  void Actualiza_Tiempo_Real();
  // Posts the repaint message with the code; the terrain model's request.
  void Pide_Repintado(int codigo);
  void Comprueba_Regeneracion();

  // ---- camera by mouse and wheel (button: 0 left, 1 right, 2 middle)
  void FrameMouseDown(int boton, unsigned estado, int x, int y);
  void FrameMouseMove(unsigned estado, int x, int y);
  void FrameMouseUp(int boton, unsigned estado, int x, int y);
  void FrameMouseWheel(unsigned estado, int delta);
  // The wheel message's key flags (MK_CONTROL 8, MK_SHIFT 4) and delta.
  void WMMouseWheel(unsigned flags_teclas, int delta);
  int Modo_Raton(unsigned estado);
  void Camara_Cambiada();
  void Paso_Camara(double s, bool limita);
  void Gira_Camara(double dp, double dh) { camara_.Gira_Camara(dp, dh); }
  void Limita_Angulos() { camara_.Limita_Angulos(); }
  void Acerca();
  void Aleja();
  void Vista_Modelo();
  void Vista_Perspectiva(bool desde_ortogonal);
  // The perspective view a relief opens with, over the whole model area.
  void Vista_Relieve();
  void Asigna_Objetivo(const TPuntoCoord& c) { camara_.Asigna_Objetivo(c); }

  // ---- terrain, exaggeration and status bar
  // Builds the terrain model for the build kind; true when layered. traza:
  // the step reached (7101-7115, 71051).
  bool Construye_Modelo(int tipo, bool reinicia_vista, int& traza);
  void Regenera_Texturas(bool sin_repintar);
  void Lista_Mapas_Visibles();
  // The viewer's data changed: textures again when the shown maps changed.
  void Datos_Cambiados();
  // The 3D view's ground outline on the 2D map.
  void Pinta_En_2D(IDC_Senderix& dc);
  virtual bool Valor_Campo(int id, TValCampo& valor, int a, int b);
  void Actualiza_Estado();
  void Muestra_Estado();
  void TrackBarExageracionChange();
  void Texto_Exageracion();
  void StatusBar3DDblClick();
  // Draws panel 1 of the status bar (the model's state and progress).
  void StatusBar3DDrawPanel(QPainter& p, int panel, const QRect& r);

  // ---- commands, toolbar and keys
  void Ejecuta_Comanda(int id, bool fino) { nucleo_.Ejecuta_Comanda(id, fino); }
  void Estado_Comanda(int id, TEstadoComanda3D& e) { nucleo_.Estado_Comanda(id, e); }
  void MsgComanda(int id) { Ejecuta_Comanda(id, false); }
  // The toolbar and the side panel from the 3D view's button set.
  void Crea_Botones();
  void Actualiza_Botones();
  void Actualiza_Barras();
  void BotConfClick(QObject* sender);
  void Boton_Pulsado(QToolButton* boton);
  void Boton_Soltado() { nucleo_.Boton_Soltado(); }
  void ComboTextura3DChange(int indice);
  void FrameBar3DChange(TFrame_Barra_3D* barra);
  double Valor_Parametro(int id) { return nucleo_.Valor_Parametro(id); }
  void Asigna_Parametro(int id, double v) { nucleo_.Asigna_Parametro(id, v); }
  // A key's virtual-key code with its modifier bits; false when none ran.
  bool Ejecuta_Tecla(int codigo, bool soltada) { return nucleo_.Ejecuta_Tecla(codigo, soltada); }
  void Rellena_Menu_Vols();
  void Regenera_Modelo();
  // Play-here at the popup's press point.
  void PopupPlayAquiClick();
  void PopupPlayAqui3DClick();
  TNucleo_Frame_3D::TCercano Punto_Track_Cercano(int x, int y) { return nucleo_.Punto_Track_Cercano(x, y); }
  // The background colours, from [3D] Tipo_Fondo_3D and its picture, and
  // the sprite textures (steering wheel, logo, target sight).
  void Carga_Texturas();
  TTexturaIG Textura_Volante, Textura_Logo, Textura_Objetivo;
  // The logo is [3D] Logo_3D_Name's or the product's (read by its drawing).
  static bool Logo_Propio;

  // ---- the animation loop
  void Inicia_Bucle() { nucleo_.Inicia_Bucle(); }
  void Para_Bucle() { nucleo_.Para_Bucle(); }
  bool En_Bucle() const { return nucleo_.En_Bucle; }
  void Bucle_Animacion();
  void TimerPlayTimer() { nucleo_.TimerPlayTimer(); }
  void Activa_Bucle_Movil();
  void Ventana_Cambiada();
  TNucleo_Frame_3D& Nucleo() { return nucleo_; }

  // Installed by the application shell: the icon of a command in its checked
  // state, the shortcut the main key set gives a command (empty for none),
  // and the key code (virtual key plus modifier bits) of a Qt key.
  static std::function<QIcon(int, bool)> Icono_Comanda;
  static std::function<QKeySequence(int)> Atajo_Comanda;
  static std::function<int(QKeyEvent*)> Codigo_Tecla_Qt;
  // The window that hears WM_CIERRA_TRAS_BUCLE.
  plat::Handle Ventana_Principal = 0;

  // ---- state seen from outside
  IDC_3D_Coords& Contexto() { return dc_; }
  TCamara_Frame_3D& Camara() { return camara_; }
  TModeloVisor3D* Modelo() const { return modelo_.get(); }
  TVisor_Senderix* Visor() const { return visor_; }
  bool Iniciado() const { return iniciado_; }
  bool OpenGL_Roto() const { return opengl_roto_; }
  const DString& Error_Inicio() const { return error_inicio_; }
  const DString& Ultimo_Error() const { return ultimo_error_; }
  int32_t Tiempo_Medio() const { return tiempos_[2]; }
  int32_t Tiempo_Objetos() const { return tiempos_[3]; }
  int Modo_Arrastre() const { return modo_arrastre_; }
  int Repintados() const { return repintados_; }
  int Texturas_Regeneradas() const { return texturas_regeneradas_; }
  bool Texturas_Pendientes() const { return texturas_pendientes_; }
  const DString& Texto_Campos() const { return texto_campos_; }
  const DString& Texto_Modelo() const { return texto_modelo_; }
  double Porcentaje_Regeneracion() const { return porcentaje_; }
  // Frames per second from a mean frame interval (tests set it).
  void Pon_Tiempos(int32_t medio, int32_t objetos) {
    tiempos_[2] = medio;
    tiempos_[3] = objetos;
  }
  // The process-wide frame-initialised flag.
  static bool Frame_Inicializado();

  // ---- the widgets
  QToolBar* ToolBarConfig = nullptr;
  QWidget* PanelCentral = nullptr;
  QWidget* PanelIzquierda = nullptr;
  TFrame_GL* PaintBox3D = nullptr;
  TBarraEstado3D* StatusBar3D = nullptr;
  QWidget* PanelDerecha = nullptr;
  QSlider* TrackBarExageracion = nullptr;
  QLabel* LabelExageracionZ = nullptr;
  QWidget* PanelTracksBarsVerticales = nullptr;
  QWidget* PanelSimulador = nullptr;
  QTimer* TimerPlay = nullptr;
  QMenu* PopupMenu3D = nullptr;
  QMenu* PopupMenuPuntoVista = nullptr;
  QMenu* PopupMenuVols = nullptr;
  QMenu* PopupMenuNew = nullptr;
  QMenu* PopupMenuConfigBotones = nullptr;
  QAction* MenuPuntoVistaCentral = nullptr;
  QAction* MenuPuntoVistaDialogo = nullptr;
  QAction* MenuPuntoVistaSeleccionarBaliza = nullptr;
  QAction* MenuPuntoVistaMovingMap = nullptr;
  QAction* MenuPuntoVistaMovingMapDesplazado = nullptr;
  QAction* MenuPuntoVistaSimulador = nullptr;
  QAction* MenuBotonesCustomize = nullptr;
  QAction* MenuMedicionTiempos = nullptr;
  QAction* PopupPlayAqui = nullptr;
  QAction* PopupPlayAqui3D = nullptr;
  QAction* Anim[10] = {};

  // ---- the host's callbacks (called only when set)
  std::function<void(TFrame_3D*, const char*)> OnCaptionCambiado;
  std::function<void(TFrame_3D*)> OnCamposCambiados;
  std::function<void(TFrame_3D*)> OnCamaraCambiada;
  // The host's resize: relative false asks for a client area of w x h (full
  // screen), true for a change of the size by (dx, dy) (0, 0: back from full screen).
  std::function<void(TFrame_3D*, int, int, bool)> OnRedimensiona;
  std::function<void(TFrame_3D*)> OnTextoGrabacion;
  std::function<void(TFrame_3D*, int, int, bool)> OnComanda;
  std::function<void(int)> OnPasoPlay;
  // The graph picture of the shown tracks: fills the picture of the size asked.
  std::function<void(TFrame_3D*, TDibIG&, int, int)> OnPideImagen;
  // The playback time's column in that picture; negative when it has none.
  std::function<double(TFrame_3D*)> OnValorGrafica;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void Construye_Interfaz();
  void Enlaza_Nucleo();
  bool Operacion_Ventana(int id, bool fino);
  void Paso_Bucle_Qt();
  bool Tecla(QKeyEvent* e, bool soltada);
  // Steps 3 to 11 of the repaint, inside the widget's paintGL.
  void Pinta_Frame();
  bool Crea_Contexto_GL(DString& error);
  void Aviso_Driver_Lento();
  double Altura_Terreno(const TPuntoCoord& c, double defecto);
  void Libera_Lista();
  void Libera_Sprites();
  void Libera_Objetos();
  void Reinicia_Contexto();
  void Graba_Fotograma_AVI();
  void Acaba_Grabacion();
  // The calls into the terrain model (Unit_frame_3d_terreno.cpp).
  void Crea_Modelo();
  void Borra_Modelo();
  void Enlaza_Visor();
  void Acaba_Thread_Modelo();
  void Recolorea_Modelo();
  void Pinta_Terreno(IDC_3D_Coords& dc);
  void Texturas_GL_Listas();
  const TRectCoord& Area_Modelo() const;

  plat::Handle handle_ = 0;
  std::unique_ptr<TModeloVisor3D> modelo_;
  TVisor_Senderix* visor_ = nullptr;
  QPointer<QWidget> host_;
  TProyeccion proyeccion_;        // working projection
  TProyeccion proyeccion_visor_;  // copy of the viewer's
  bool jugando_ = false, iniciado_ = false, cerrando_ = false;
  bool texturas_pendientes_ = false;
  bool controles_desactivados_ = false;
  int32_t modo_arrastre_ = 0;
  DString error_inicio_;
  int32_t tiempos_[4] = {0, 0, 0, 0};  // globe columns, rows, smoothed frame time, 3D objects time
  TPointIG ultimo_raton_{0, 0}, pulsacion_{0, 0};
  TRectCoord area_;
  bool redimensionado_ = false;
  DString ultimo_error_;
  bool opengl_roto_ = false;
  VectorP<TMapa> mapas_mostrados_{10, 10, false};
  bool hover_ = false;
  TPuntoCoord punto_hover_;
  std::unique_ptr<TListaIG> lista_;
  double distancia_inicial_ = 3000.0;
  plat::Handle ventana_gl_ = 0;
  IDC_3D_Coords dc_;
  TCamara_Frame_3D camara_{dc_};
  TNucleo_Frame_3D nucleo_{dc_, camara_};
  TTracks3D tracks3d_;
  TCielo3D cielo_;
  std::unique_ptr<TListaIG> lista_globo_;  // recorded on the first globe drawing
  bool pantalla_completa_ = false;
  DString texto_grabacion_;
  TObjetos_Frame_3D objetos_{dc_, camara_, nucleo_};
  std::unique_ptr<TAnimacion3D> animacion_;
  QPointer<QToolButton> boton_pulsado_;
  QMetaObject::Connection conexion_contexto_;
  TPointIG punto_popup_{-1, -1};
  DString texto_campos_, texto_modelo_;
  double porcentaje_ = 0;
  DString caption_;
  TColorIG color_fondo_, color_cielo_, color_niebla_;
  // The fog of the last frame; the background bands take its colour.
  TParamNiebla param_niebla_;
  bool pintando_ = false;
  bool construyendo_ = false;  // the layers are being built: nothing is drawn
  bool capas_ = false;         // the layered model is in use
  // The followed track's vertical speed, speed and altitude (fields 10, 3, 6).
  double valores_seguido_[3] = {0, 0, 0};
  bool recolorea_ = false;
  int repintados_ = 0;
  int texturas_regeneradas_ = 0;

  // ---- restart, the context given again and the frame manager (Unit_frame_3d_reinicio.cpp)
 public:
  // Command 1308: the options dialog on the 3D pages, then the frame
  // rebuilds by the level they set (0 without a dialog installed).
  void Opciones_3D();
  // The options dialog on the 3D pages, installed by the program at start-up.
  static std::function<void(TFrame_3D& frame, TRegeneracion3D& regeneracion, TSimulador* simulador)>
      Dialogo_Opciones;
  // The options dialog on the simulator page alone (the simulator panel's
  // menu), and on the keys page of a command set (the toolbar's "Customize"):
  // true when the set changed.
  static std::function<void(QWidget* owner, TSimulador& simulador)> Dialogo_Simulador;
  static std::function<bool(QWidget* owner, int indice)> Dialogo_Teclas;
  // The track-point dialog (command 760), installed by the program at
  // start-up: true when the point changed.
  static std::function<bool(QWidget* owner, TVisor_Senderix* visor, TVolGPS& track, int punto)> Dialogo_Punto_Track;
  void MenuBotonesCustomizeClick();
  // After the options: mode 0 reloads the background and sprite textures,
  // the lights, the 3D objects and the 3D tracks; 2, 3 or 4 makes the
  // context and the terrain model of that build kind again, the camera kept.
  void Reinicio_Opciones_3D(int modo);
  // The frame manager's questions: 0x5561 and 0x5562 (450 pixels each) and
  // 0x5565 (1: the frame floats as a plain sizeable window).
  int Alto_Preferido() const { return 450; }
  int Ancho_Preferido() const { return 450; }
  int Acepta_Mensaje() const { return 1; }
  // How often the view started on a context given again (0x5564).
  int Reinicios_Contexto() const { return reinicios_contexto_; }

 private:
  // Qt destroys the widget's context (the frame moved to another window):
  // what lives in it is released while it is still current.
  void Contexto_Destruido();
  // The context and window the view started on.
  void Anota_Contexto();
  void Libera_Recursos_GL();
  QPointer<QObject> contexto_qt_;
  QPointer<QWidget> ventana_contexto_;
  bool contexto_perdido_ = false;
  int reinicios_contexto_ = 0;
  // ---- picking and editing (Unit_frame_3d_edicion.cpp)
 public:
  // The right button's release at (x, y), paint-box pixels: the element
  // there is selected and its context menu shown.
  void PaintBox3DContextPopup(int x, int y);
  void PaintBox3DDblClick(int x, int y);
  bool Selecciona_Punto(int x, int y) { return edicion_.Selecciona_Punto(x, y); }
  bool Punto_Terreno(int x, int y, TPuntoCoord& c);
  void Crea_Menu_Contextual();
  void Anade_Items_Menu(const TVectorComandas& comandas, QMenu* padre, bool sin_imagenes);
  void Anade_Menu_Colorear(QMenu* menu, bool con_ninguno);
  void Marca_Menu_Colorear();
  // Command 711 of a colour-by-field item.
  void Colorea_Por_Campo(int campo);
  void Nuevo_Waypoint(const TPuntoCoord& c) { edicion_.Nuevo_Waypoint(c); }
  void Empieza_Mover_Waypoint(bool vertical) { edicion_.Empieza_Mover_Waypoint(vertical); }
  void Mueve_Waypoint(int x, int y, bool fin) { edicion_.Mueve_Waypoint(x, y, fin); }
  void Mueve_Punto_Ruta(int x, int y) { edicion_.Mueve_Punto_Ruta(x, y); }
  void Mira_Punto_Ruta() { edicion_.Mira_Punto_Ruta(); }
  void Pinta_Marca_Nuevo(IDC_3D_Coords& dc);
  void Pinta_Marcas(IDC_3D_Coords& dc);
  TEdicion_Frame_3D& Edicion() { return edicion_; }
  // The context menu shown by the last right click (null: none).
  QMenu* Menu_Contextual() const { return menu_contextual_; }
  QMenu* Menu_Colorear() const { return menu_colorear_; }

 private:
  TEdicion_Frame_3D Crea_Edicion();
  bool Operacion_Edicion(int id) { return edicion_.Ejecuta_Comanda(id); }
  // Drag modes 8 (route point over the ground) and 9 (a waypoint move).
  void Arrastra_Edicion(int x, int y);
  void Pinta_Marca_Esfera(IDC_3D_Coords& dc, const TPuntoCoord& c, vector3D& centro);
  TEdicion_Frame_3D edicion_{Crea_Edicion()};
  QMenu* menu_contextual_ = nullptr;
  QMenu* menu_colorear_ = nullptr;
  // ---- simulator mode, steering wheel and laser sight
 public:
  // Command 1307 on or off; command 1349 shows or hides the wheel.
  void Activa_Simulador();
  void Activa_Volante();
  void Boton_Joystick(int boton, bool pulsado) { simulador_3d_.Boton_Joystick(boton, pulsado); }
  void MenuPuntoVistaSimuladorClick();
  // The simulator's object, the laser sight and the wheel in the scene.
  void Pinta_Simulador(IDC_3D_Coords& dc);
  void Pinta_Mira(IDC_3D_Coords& dc);
  TSimulador_Frame_3D& Simulador_3D() { return simulador_3d_; }
  TSimulador& Simulador() { return simulador_3d_.Simulador; }
  TFrame_Control_Simulador* Frame_Control_Simulador1 = nullptr;
  // A notice with a "do not show again" box; the shell installs its box
  // (flags as the platform's message box; *mostrar written back). Unset:
  // a plain box through the platform.
  static std::function<int(const char*, const char*, unsigned, bool*)> Pregunta_Check;

 private:
  void Crea_Simulador();
  // The mouse in simulator mode; true when the simulator took the event.
  bool Pulsa_Simulador(int x, int y);
  bool Arrastra_Simulador(int modo, int x, int y, double dx, double dy);
  void Suelta_Simulador();
  bool Rueda_Simulador(unsigned estado, int delta);
  bool Simulador_Punto_Terreno(int x, int y, TPuntoCoord& c);
  TSimulador_Frame_3D simulador_3d_{dc_, camara_, nucleo_};
  // ---- background picture, globe tiles, waypoint and photo icons, routes
 public:
  // Steps 11 to 13 of the scene: the icons of the shown waypoints and
  // photos go into the depth-sorted list, the routes are drawn.
  void Pinta_Balizas_Fotos_Rutas(IDC_3D_Coords& dc);
  void Pinta_Icono_Baliza(IDC_3D_Coords& dc, TBaliza& baliza);
  void Pinta_Icono_Foto(IDC_3D_Coords& dc, TFoto& foto);
  void Pinta_Ruta(IDC_3D_Coords& dc, TRuta& ruta);
  // The picture sky of background type 2 between the horizon q (with its
  // curvature offsets e and m) and the sky's top, a the half width.
  void Pinta_Cielo_Dibujo(IDC_3D_Coords& dc, double q, double e, double m, double a);
  // The globe's tiles in their sphere parts (into the globe's display list).
  void Pinta_Teselas_Globo(IDC_3D_Coords& dc, double radio);
  TColorIG Color_Cielo() const { return color_cielo_; }
  TColorIG Color_Niebla() const { return color_niebla_; }
  TColorIG Color_Borrado() const { return color_fondo_; }
  static constexpr int Max_Teselas_Globo = 8;
  TTexturaIG Textura_Fondo;
  TTexturaIG Teselas_Globo[Max_Teselas_Globo];
  // The globe map's cut (columns, rows and source pixels of a tile).
  const TRepartoGlobo& Reparto_Teselas() const { return reparto_globo_; }
  bool Globo_Listo() const { return globo_listo_; }
  // The photo's 3D icon, made on first use (null when its picture cannot be read).
  TObjeto3D* Icono_Foto(TFoto& foto);

 private:
  // Steps of Carga_Texturas (Unit_frame_3d_texturas.cpp).
  void Carga_Textura_Fondo(TDibIG* dibujo);
  void Carga_Globo();
  void Libera_Texturas_Fondo();
  TRepartoGlobo reparto_globo_;
  bool globo_listo_ = false;
  std::map<uint64_t, std::unique_ptr<TObjeto3D>> iconos_fotos_;
  // Per route, the places of its waypoints its profile was built for.
  std::map<uint64_t, uint64_t> firmas_perfiles_;
  // ---- screen overlays: the graph and the logo (Unit_frame_3d_rotulos.cpp)
 public:
  // The graph of the host in the lower right corner, with the playback
  // cursor, and the logo at the top.
  void Pinta_Grafica(IDC_3D_Coords& dc);
  void Pinta_Logo(IDC_3D_Coords& dc);
  // The host's graph picture, made when the 3D tracks are rebuilt.
  TTexturaIG Textura_Grafica;

 private:
  void Enlaza_Grafica();
  void Carga_Textura_Grafica(TDibIG* imagen);
};
