#pragma once
// The dockable side frame in which the user edits one route: its waypoint
// table, buttons to add waypoints from the active waypoint list or as new
// ones, to modify and remove them, to save, to set the route's colour and
// line width, and a place for the route's elevation profile. The viewer
// keeps the route being edited; the map shows it and its current waypoint.
#include <QWidget>

#include <cstdint>
#include <functional>

class QBoxLayout;
class QPushButton;
class QSplitter;
class TElementoGPS;
class TFrame_Boton_Color;
class TFrame_Tabla_Rutas;
class TRuta;
class TVisor_Senderix;

class TFrame_Edit_Ruta : public QWidget {
 public:
  // Sizes the frame manager asks for.
  static constexpr int Ancho_Preferido = 300;
  static constexpr int Alto_Preferido = 150;
  static constexpr int Ancho_Panel_Derecho = 317;
  static constexpr int Alto_Panel_Derecho = 200;
  static constexpr int Ancho_Tabla = 345;

  explicit TFrame_Edit_Ruta(QWidget* padre = nullptr);
  ~TFrame_Edit_Ruta() override;

  // Binds the frame to the route and the viewer, the waypoint of the index
  // current (-1 none).
  void Activa(TRuta* ruta, TVisor_Senderix* visor, int indice);
  // Marks the route modified, refills the table, repaints the view and makes
  // the row of the index current.
  void Refresca(int indice);
  void Refresca_Perfil();
  // 1701 removes the current waypoint; false for any other id.
  bool Ejecuta_Comando(int id);
  // Backspace (8) removes the current waypoint; other keys are not taken.
  bool Tecla(int tecla);

  TRuta* Ruta() const;
  // The id of the route last bound (0 none): the document answers by id
  // whether it is still loaded, since a new route can take a freed address.
  uint64_t Id_Ruta() const { return id_ruta_; }
  TVisor_Senderix* Visor() const { return visor_; }
  bool Vertical() const { return vertical_; }
  // How many times the layout turned (tests).
  int Cambios_Disposicion() const { return cambios_disposicion_; }

  // The modal properties window on an element with a caption; true when
  // confirmed. The main window installs its own; without one nothing is
  // confirmed.
  std::function<bool(TElementoGPS* elemento, const char* caption)> OnPropiedadesModal;

  void BotonBalizaListaClick();
  void BotonBalizaNuevaClick();
  void BotonModificarClick();
  void BotonSacarBalizaClick();
  void BotGuardarClick();
  void BotGuardarComoClick();
  void Frame_Boton_Color1BotColorClick();
  void Cambio_Color();
  void BotEspesorClick();
  void Frame_Tabla_Rutas1StringGridRutaSelectCell(int fila);
  void Frame_Tabla_Rutas1BotSubirClick();
  void Frame_Tabla_Rutas1BotBajarClick();
  void FrameResize();

  QWidget* PanelDerecho;
  QPushButton* BotonBalizaLista;
  QPushButton* BotonBalizaNueva;
  QPushButton* BotonModificar;
  QPushButton* BotonSacarBaliza;
  QPushButton* BotGuardar;
  QPushButton* BotGuardarComo;
  TFrame_Boton_Color* Frame_Boton_Color1;
  QPushButton* BotEspesor;
  QSplitter* PanelIzquierda;
  TFrame_Tabla_Rutas* Frame_Tabla_Rutas1;
  QWidget* PanelGraficas;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Where new waypoints go: the current index, else the end of the route.
  int Posicion_Insercion() const;

  TVisor_Senderix* visor_ = nullptr;
  uint64_t id_ruta_ = 0;
  QBoxLayout* disposicion_ = nullptr;
  bool vertical_ = false;
  int cambios_disposicion_ = 0;
};
