#pragma once
// The layers dialog of a vector map: its top-level layers in a grid (id,
// name, colours, visibility, upper zoom limit). A click on the visible column
// switches a layer; the default item opens a layer's properties; the zoom
// item makes the view's present zoom the layer's upper limit.
#include <functional>

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class TElementoGPS;
class TFrame_Lista_Elementos;
class TMapaVectorialBase;

// What the dialog needs of the viewer.
struct TVisorCapas {
  std::function<double()> Pixels_Metro;  // the view's scale
  std::function<void()> Repinta;
};

class TForm_Edit_Capas : public QDialog {
 public:
  explicit TForm_Edit_Capas(QWidget* padre = nullptr);
  ~TForm_Edit_Capas() override;

  TFrame_Lista_Elementos* Frame_Lista_Capas;
  QPushButton* BotCerrar;
  QMenu* PopupMenuCapas;
  QAction* MenuEditCapa;
  QAction* MenuEditAllLinesProps;
  QAction* MenuSetZoomLevelNow;

  // Fills the grid for the map and sets the captions (Prepara), then shows
  // the dialog modally.
  int Muestra_Capas(TMapaVectorialBase* mapa, const TVisorCapas& visor);
  void Prepara(TMapaVectorialBase* mapa, const TVisorCapas& visor);
  // The map's top-level layers, keeping `mantener` selected when listed.
  void Rellena_Lista_Capas(TElementoGPS* mantener);

  // The user-interface font.
  void FormCreate();
  void MenuEditCapaClick();
  void MenuEditAllLinesPropsClick() {}
  void MenuSetZoomLevelNowClick();

  // Shows an element's properties modally; the program installs it.
  static std::function<bool(TElementoGPS*)> Muestra_Propiedades_Modal;

 private:
  TMapaVectorialBase* mapa_ = nullptr;
  TVisorCapas visor_;
};

// The dialog for a map, shown modally and destroyed; the view repaints.
void Muestra_Capas(TMapaVectorialBase* mapa, const TVisorCapas& visor, QWidget* padre);
