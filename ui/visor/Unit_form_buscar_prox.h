#pragma once
// The search of nearby objects: what the viewer's map index holds at a
// position (local and remote maps, elevation models, tracks, routes,
// waypoint lists, photo folders), filtered by kind and by a part of the file
// name, sortable by name, folder or scale. OK hands the selected files back;
// the internet button asks for the map downloader instead.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Indice_mapas.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class QAction;
class QCheckBox;
class QIcon;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class TFileThumbPaintVetra;
class TFrame_PreVisualizacion;
class TVisor_Senderix;

class TForm_Buscar_Prox : public QDialog {
 public:
  // Bits of Que_Buscar ([Windows] Search_Objects, every kind by default).
  enum : int {
    kMapas = 1, kTracks = 2, kRelieves = 4, kWaypoints = 8, kRutas = 16, kFotos = 32, kMapas_Remotos = 64,
    kWaypoints_Individuales = 128
  };
  static constexpr int kQue_Buscar_Defecto = 0xffffff;

  explicit TForm_Buscar_Prox(QWidget* owner = nullptr);
  ~TForm_Buscar_Prox() override;

  // Runs the dialog at the position; true when confirmed, and then `ficheros`
  // holds the selected files in list order. `buscar_internet`: the user
  // asked for the internet instead.
  bool Ejecuta(TVisor_Senderix* visor, const TPuntoCoord& posicion, std::vector<std::string>& ficheros,
               bool& buscar_internet);
  // Ejecuta's steps before the dialog shows and after it closed.
  void Prepara(TVisor_Senderix* visor, const TPuntoCoord& posicion, std::vector<std::string>& ficheros);
  bool Termina(int resultado, bool& buscar_internet);

  QWidget* PanelIntro;
  QGroupBox* GroupBoxDonde;
  QLabel* LabelPosicion;
  QGroupBox* GroupBoxQue;
  QCheckBox *CheckBoxMapas, *CheckBoxInternetMaps, *CheckBoxRelieves, *CheckBoxTracks, *CheckBoxRutas,
      *CheckBoxWaypoints, *CheckBoxFotos, *CheckBoxWaypointIndiv;
  QGroupBox* GroupBoxName;
  QLineEdit* EditSearchName;
  QPushButton* BotScan;
  QTreeWidget* ListViewObjs;
  // Receives the thumbnail preview.
  QWidget* PanelPrev;
  QPushButton *BotOk, *BotCancel, *BotBuscarInternet;
  QMenu* PopupMenu;
  QAction *PupupOpenMap, *PopupOpenMapFolder, *PopupMapDelete, *PopupTodosCarpeta;

  // The thumbnail of the one selected file, drawn by Miniaturas (made for
  // the viewer of each run).
  TFrame_PreVisualizacion* Vista_Previa = nullptr;
  TFileThumbPaintVetra* Miniaturas = nullptr;
  VectorP<TItemElemRectRet> Resultados{1000, 1000, true};
  std::vector<std::string>* Ficheros = nullptr;
  TVisor_Senderix* Visor = nullptr;
  TPuntoCoord Posicion;
  uint8_t Buscar_Internet = 0;
  int Que_Buscar = kQue_Buscar_Defecto;
  int Columna_Orden = 0;
  uint8_t Ascendente = 1;

  void Traduce_Textos();
  // Searches the index again and fills the list, the map nearest in scale
  // to the loaded maps selected.
  void Busca();
  // The result the search would select (-1 none).
  int Resultado_Preseleccionado() const;
  bool Pasa_Filtro(const TItemElemRectRet& item) const;
  void Llena_Lista(int elegido);
  int Que_Buscar_Marcado();
  bool Recoge_Seleccion(std::vector<std::string>& ficheros) const;
  // The selected rows, in list order.
  std::vector<int> Filas_Seleccionadas() const;
  // The result shown in a row.
  int Resultado_Fila(int fila) const;

  void FormActivate();
  void ListViewObjsChange();
  void CheckBoxObjectsClick();
  void PopupOpenMapFolderClick();
  void PopupMapDeleteClick();
  void PopupTodosCarpetaClick();
  void BotOkClick();
  void ListViewObjsColumnClick(int columna);
  // Orders two results by the sort column: name, full file name or scale;
  // equal scales are ordered by name, so that no two rows compare equal.
  int ListViewObjsCompare(int a, int b) const;
  void BotBuscarInternetClick();
  void BotScanClick();

  // The file the preview shows (empty: none).
  std::string Fichero_Vista_Previa;
  // The image of a row by its element type: track 3, route 5, waypoint
  // list 4, map 2 (remote 13), elevation model 1, photo folder 9, other 0.
  static int Indice_Imagen(const TItemElemRectRet& item);
  // The element image of an index (the program's image list, installed with
  // the main window; none by default).
  static std::function<QIcon(int indice)> Imagen_Elemento;
  // Opens a folder in the desktop's file manager (tests put their own).
  static std::function<bool(const std::string& carpeta)> Abre_Carpeta;

 private:
  void Ordena();
};
