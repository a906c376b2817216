#pragma once
// Side frames of the main window: the frame manager (TGestorFormsPpal), the
// frame sets that hold them in the bottom, left and right panels
// (TFrame_Cjto_Frames: one frame alone, several as tabs or split one above
// the other, under a header strip with minimise, maximise and close), and
// the floating tool windows (TFormFlotante). Frames are plain widgets; those
// that want a preferred size or to float as a plain window implement
// TFrameLateral. Each frame's place is kept in gps.ini [FramePos] under its
// class name: side (0 bottom, 1 left, 2 right, 3 floating), left, top,
// width, height, translucent.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Plat_messages.h"

class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TFrame_Cjto_Frames;

// What a frame may answer the manager.
class TFrameLateral {
 public:
  virtual ~TFrameLateral() = default;
  // Preferred width and height; below 1: none.
  virtual int Ancho_Preferido() { return -1; }
  virtual int Alto_Preferido() { return -1; }
  // Floats as a plain sizeable window (with maximise).
  virtual bool Flota_Como_Ventana() { return false; }
  // The frame was placed or re-parented: lay itself out again.
  virtual void Reorganiza() {}
  // The wheel over the frame (delta as the main window's handler takes it,
  // a screen point); true when the frame took it. Frames without a wheel
  // answer false and the map gets it.
  virtual bool Rueda_Raton(int delta, const QPoint& pantalla) { return false; }
  // OK was pressed in the modal host: 0 accepts, anything else keeps the
  // window open (the frame has told the user why).
  virtual int Acepta_Modal() { return 0; }
  // The modal host has closed.
  virtual void Salida_Modal() {}
  // A key while the frame floats (down or up; the shortcut encoding); non-zero
  // when the frame took it.
  virtual int Tecla(bool abajo, int codigo) { return 0; }
  // The floating window's private messages (0x5569: the layered mode on or off).
  virtual int Mensaje(uint32_t mensaje, uint64_t wparam) { return 0; }
};

struct TDatosFrame {
  std::string Caption;
  int Lado = 0;  // 0 bottom, 1 left, 2 right, 3 floating
  int Izquierda = 0, Arriba = 0, Ancho = 0, Alto = 0;
  bool Translucido = false;
};

// [FramePos]: the key is the frame's class name. False when there is none
// (TFrame_3D's default is "3,100,100,500,460"); a value needs five fields.
bool Lee_Posicion_Frame(const std::string& clase, TDatosFrame& d);
void Graba_Posicion_Frame(const std::string& clase, const TDatosFrame& d);
// The class name a frame is saved under (its object's class, or the
// "clase_frame" property when set).
std::string Clase_Frame(QWidget* frame);
// A frame's repaint notice (its 0x5568): the floating window it sits in, if
// any, renders its layered picture again.
void Avisa_Repintado_Flotante(QWidget* frame);

class TLayeredQORWin;
class QToolButton;
class QLabel;

// A floating frame's window. Its title strip carries the window menu (a
// button, or a right click on the strip): dock (1000), semi-transparent
// (1001) and "Transparent Layered" (1002), the last two only for a tool
// window that is not sizeable. Keys reach the frame first; closing it asks
// the main window to close the frame (0x5556).
class TFormFlotante : public QWidget {
 public:
  static constexpr int SC_ACOPLAR = 1000;
  static constexpr int SC_SEMITRANSPARENTE = 1001;
  static constexpr int SC_CAPA = 1002;
  static constexpr int Alfa_Semitransparente = 178;
  // Posted to the main window: close the frame (wparam: the frame's id), dock
  // it (wparam: the id, lparam: the side).
  static constexpr uint32_t MSG_CIERRA_FRAME = 0x5556;
  static constexpr uint32_t MSG_ACOPLA_FRAME = 0x5558;
  // To the window: render the layered picture again.
  static constexpr uint32_t MSG_REPINTA_CAPA = 0x4535;
  // From a frame: it repainted itself; to a frame: the layered mode is on (1) or off (0).
  static constexpr uint32_t MSG_FRAME_REPINTADO = 0x5568;
  static constexpr uint32_t MSG_MODO_CAPA = 0x5569;
  static constexpr int Alto_Titulo = 15;

  TFormFlotante(QWidget* owner, QWidget* frame, const TDatosFrame& d, bool ventana);
  ~TFormFlotante() override;
  QWidget* Frame() const { return frame_; }
  // Full screen on (the window remembers its place) or back to its place;
  // ancho and alto, when above 0, size the full-screen window instead.
  void Pantalla_Completa(int ancho, int alto, bool completa);
  // Leave (salir) full screen: the client area first grows by ancho and alto;
  // a maximised window stays maximised. Enter: at 0,0 with that size.
  void Pon_Pantalla_Completa(int ancho, int alto, bool salir);
  void Prepara_Menu_Sistema();
  void Aplica_Semitransparencia();
  // The window menu's commands; false for others.
  bool Comando_Sistema(int id);
  // A frame repainted itself while layered: one render for a run of them.
  void Pide_Repintado_Capa();
  // A key for the hosted frame (the shortcut encoding: the key plus 0x2000
  // Shift, 0x4000 Ctrl, 0x8000 Alt); true when the frame took it.
  bool FormKeyDown(int codigo);
  bool FormKeyUp(int codigo);
  // Renders the layered picture again (0x4535).
  void Repinta_Capa();
  TLayeredQORWin* Capa() const { return capa_.get(); }
  const QImage* Imagen_Fondo() const { return fondo_.get(); }
  // The background of the layered picture: yellow edges, the client area in
  // the key colour, the caption band in near black with the caption (made once).
  void Crea_Imagen_Fondo();
  int Renders() const { return renders_; }

  std::string Caption;
  int Lado_Acoplado = 0;
  bool Ventana = false;  // sizeable: a plain window
  bool Semitransparente = false;
  bool Full_Screen = false;
  int Id_Frame = 0;

  QWidget* Titulo = nullptr;
  QLabel* Texto_Titulo = nullptr;
  QToolButton* BotMenu = nullptr;
  QMenu* MenuSistema = nullptr;
  QAction *MenuAcoplar = nullptr, *MenuSemitransparente = nullptr, *MenuCapa = nullptr;

  // The main window's handle, where the close and dock requests go.
  static void Pon_Ventana_Principal(plat::Handle principal);

 protected:
  // Moving or sizing a floating window saves its place (side 3).
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void Guarda_Lugar();
  void Aplica_Banderas(bool sin_marco);
  bool Reenvia_Tecla(bool abajo, int codigo);
  QWidget* frame_;
  QRect normal_;
  bool maximizada_ = false;
  std::unique_ptr<TLayeredQORWin> capa_;
  std::unique_ptr<QImage> fondo_;
  bool repintado_pedido_ = false;
  int renders_ = 0;
  plat::Handle handle_ = 0;
  std::unique_ptr<plat::Receiver> receptor_;
};

class TFrame_Cjto_Frames : public QWidget {
 public:
  static constexpr int Alto_Cabecera = 15;
  // The main window's handlers of the set's requests.
  struct Peticiones {
    std::function<void(QWidget*)> Cierra;
    std::function<void(TFrame_Cjto_Frames*, int)> Distribuye;  // 0 restored, 1 maximised, 2 minimised
    std::function<void(QWidget*, int)> Acopla;
    std::function<void(QWidget*, const QPoint*)> Flota;
  };

  TFrame_Cjto_Frames(QWidget* panel, int lado, Peticiones peticiones);

  int Lado() const { return lado_; }
  void Anyade_Frame(QWidget* frame, const std::string& caption, int& ancho, int& alto);
  // Takes the frame out (unparented); the place gets its caption, side and
  // the set's screen rectangle.
  bool Quita_Frame(QWidget* frame, TDatosFrame* d);
  bool Contiene(QWidget* frame) const;
  int Num_Frames() const;
  // The lone frame, or the active page's frame.
  QWidget* Frame_Actual() const;
  bool Modo_Solo() const { return solo_ != nullptr; }
  QTabWidget* Pestanyas() const { return tabs_; }
  QSplitter* Division() const { return split_; }
  QString Texto_Pestanya(int i) const;
  void Divide();
  void Pestanyas_De_Nuevo();
  bool Maximizado = false, Minimizado = false;
  void Maximiza();
  void Minimiza();
  // The end of a header drag: the frame floats when it moved more than 10
  // pixels (|dx| + |dy|); true when it asked.
  bool Fin_Arrastre(const QPoint& inicio, const QPoint& fin);
  // A move of the held mouse during a header drag: the outline that follows it.
  void Mueve_Arrastre(const QPoint& inicio, const QPoint& punto);
  QWidget* Fantasma() const { return fantasma_; }
  // The header stands on the left of a set at least as wide as high (or
  // narrower than 16); a set narrower or lower than 16 counts as minimised.
  bool Cabecera_Izquierda() const { return cabecera_izquierda_; }
  QWidget* Panel_Botones() const { return botones_; }
  // The options menu, its entries set for the set's state as it opens.
  QMenu* PopupMenuOpciones = nullptr;
  QAction *MenuMaximizar = nullptr, *MenuMinimizar = nullptr, *PopupMenuVertical = nullptr,
          *PopupMenuDerecha = nullptr, *PopupMenuHorizontal = nullptr, *PopupMenuFloat = nullptr,
          *PopupMenuTabs = nullptr, *PopupMenuSplit = nullptr, *PopupMenuCerrar = nullptr;
  void PopupMenuOpcionesPopup();
  // The wheel for the shown frame when the point lies inside the set.
  bool FrameMouseWheel(int delta, const QPoint& pantalla);
  void Refresca_Colores();
  // Both flags cleared; the panel takes the largest preferred size of its frames.
  void Reinicia_Tamanyo();
  // Shows the frame's page; false when the set does not hold it.
  bool Activa_Frame(QWidget* frame);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Coloca();
  QRect Rect_Cabecera() const;
  void Pide(int lado);
  void Pestanya(QWidget* frame, const std::string& caption);
  std::vector<QWidget*> Frames() const;

  int lado_;
  Peticiones peticiones_;
  QWidget* solo_ = nullptr;
  std::string caption_solo_;
  QTabWidget* tabs_ = nullptr;
  QSplitter* split_ = nullptr;
  std::vector<std::string> captions_split_;
  QWidget* botones_ = nullptr;
  QPoint inicio_arrastre_;
  bool arrastrando_ = false;
  QWidget* fantasma_ = nullptr;
  bool cabecera_izquierda_ = false;
  int ancho_guardado_ = -1, alto_guardado_ = -1;
};

class TGestorFormsPpal {
 public:
  TGestorFormsPpal(QWidget* owner, QWidget* inferior, QWidget* izquierda, QWidget* derecha,
                   TFrame_Cjto_Frames::Peticiones peticiones);
  ~TGestorFormsPpal();

  void Muestra_Frame(QWidget* frame, const std::string& caption, int lado, bool posicion_guardada);
  TFormFlotante* Flota_Frame(QWidget* frame, const TDatosFrame& d);
  bool Quita_Frame(QWidget* frame, TDatosFrame* d);
  bool Contiene_Frame(QWidget* frame) const;
  int Num_Frames() const;
  TFrame_Cjto_Frames* Cjto(int lado) const { return cjtos_[lado]; }
  const std::vector<TFormFlotante*>& Flotantes() const { return flotantes_; }
  void Lados_Ocupados(bool& izquierda, bool& derecha, bool& inferior) const;
  // The panel of the first maximised set that holds frames (bottom, left, right).
  QWidget* Panel_Maximizado() const;
  // The control lies inside one of the sets.
  bool Frame_Acoplado(const QWidget* control) const;
  bool Frame_Visible(QWidget* frame) const;
  TFrame_Cjto_Frames* Cjto_De_Frame(QWidget* frame) const;
  // Selects the frame's tab; a floating frame's window gets the focus.
  void Activa_Frame(QWidget* frame);
  // Brings the frame to the front as Activa_Frame does, and a minimised set
  // that holds it back to its size.
  void Muestra_Delante(QWidget* frame);
  // The frame gets at least that width: the side panel or the floating
  // window that holds it grows (never shrinks) by what the frame lacks.
  void Asegura_Ancho(QWidget* frame, int ancho);
  // A frame docked at the bottom gets the width its layout needs at least
  // (its minimum size hint): the main window grows within its screen, then
  // the side panels give up what is still missing, each down to what its
  // own frame needs (never under Ancho_Minimo_Lateral).
  void Asegura_Ancho_Inferior(QWidget* frame);
  static constexpr int Ancho_Minimo_Lateral = 120;
  // The wheel: floating frames under the point first, then the sets
  // bottom, left and right; true when a frame took it.
  bool Rueda_Raton(int delta, const QPoint& pantalla);
  void Refresca_Colores();
  void Reinicia_Tamanyos();
  // Full screen for the frame's floating window (the frame floats first).
  void Pantalla_Completa_Frame(QWidget* frame, int ancho, int alto, bool completa);
  // The frame's floating window gets the title: its caption, a blank, the text.
  void Anyade_Titulo_Flotante(QWidget* frame, const std::string& texto);
  // The frame of an id (the requests name frames by it), or null.
  QWidget* Frame_Por_Id(uint64_t id) const;
  static int Id_De_Frame(QWidget* frame);
  // The main window's answers to 0x5556 (close the frame) and 0x5558 (dock it on a side).
  void Pide_Cierre(QWidget* frame);
  void Pide_Acople(QWidget* frame, int lado);

 private:
  QWidget* owner_;
  QWidget* paneles_[3];
  TFrame_Cjto_Frames* cjtos_[3] = {nullptr, nullptr, nullptr};
  std::vector<TFormFlotante*> flotantes_;
  TFrame_Cjto_Frames::Peticiones peticiones_;
};
