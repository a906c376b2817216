#pragma once
// The graph window: the older profile graph of one element in a modal
// window with properties, zoom and print buttons. One window serves the
// whole run: made on first use, kept, and each show replaces its graph.
#include <QDialog>

#include <memory>

class QStatusBar;
class QToolBar;
class QToolButton;
class QPushButton;
class TElementoGPS;
class TFrame_Graficas_Old;
class TPolilineaCoords;
class TRuta;
class TTrackRutaBase;
class TVisor_Senderix;
class TVolGPS;

class TForm_Graficas : public QDialog {
 public:
  explicit TForm_Graficas(QWidget* propietario = nullptr);
  ~TForm_Graficas() override;

  // The element's graph with the viewer (not compact), shown modally.
  void Muestra_Elemento(TTrackRutaBase* elemento, TVisor_Senderix* visor);
  // A temporary track made from the route, alive while the window is open.
  void Muestra_Ruta(TRuta* ruta, TVisor_Senderix* visor);
  // A temporary track (a subtrack) shown with the viewer and freed when the
  // window closes.
  void Muestra_Temporal(std::unique_ptr<TVolGPS> track, TVisor_Senderix* visor);
  // The polyline's altitude profile; the print button is hidden.
  void Muestra_Polilinea(TPolilineaCoords* polilinea);
  void Edita_Altimetria(TPolilineaCoords* polilinea) { Muestra_Polilinea(polilinea); }

  void FormActivate();
  void ToolButtonPropsClick();
  void ToolButtonZoomDinsClick();
  void ToolButtonZoomForaClick();
  void ToolButtonPrintClick();

  // The temporary track of a route graph (null otherwise).
  TVolGPS* Track_Temporal() const { return temporal_.get(); }
  // Called with the window up, before it runs modally (tests look and close).
  static void (*Al_Mostrar)(TForm_Graficas* form);

  TFrame_Graficas_Old* Frame_Graficas1;
  QToolBar* ToolBar1;
  QToolButton *ToolButtonProps, *ToolButtonZoomDins, *ToolButtonZoomFora, *ToolButtonPrint;
  QPushButton* BotCerrar;
  QStatusBar* StatusBarGraficas;
  QToolBar* ToolBarConfig;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Ejecuta();
  // After the window closed: the graph lets go of the temporary track, the
  // viewer forgets it, and it is freed.
  void Libera_Temporal();
  std::unique_ptr<TVolGPS> temporal_;
  TVisor_Senderix* visor_temporal_ = nullptr;
};

// The program's graph window, made on first use with no owner.
TForm_Graficas* Form_Graficas();
// Frees it (end of the run, tests).
void Libera_Form_Graficas();
// The graph window for an element as the commands ask: a track or a
// temporary subtrack track shown with the viewer, a route as a temporary
// track, a polyline's altitude profile. False for other elements.
bool Muestra_Grafica_Elemento(TElementoGPS* elemento, TVisor_Senderix* visor);
// The same for a temporary track the window takes and frees on closing.
void Muestra_Grafica_Temporal(std::unique_ptr<TVolGPS> track, TVisor_Senderix* visor);
