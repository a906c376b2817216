#pragma once
// The maps-available dialog: the indexed maps that cover a rectangle of the
// map, most detailed first. The chosen one is opened by the caller; a row's
// folder opens in the desktop's file manager, and a row's map file (with its
// picture, when that is a file of its own) can be deleted from disk, which
// also takes it out of the map index.
#include <QDialog>

#include <shared_mutex>

#include "Nom_fitx.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class QAction;
class QMenu;
class QPushButton;
class TFrame_Lista_Mapas;
class TIndiceMapas;
class TMapa;

class TForm_Lista_Mapas_Disp : public QDialog {
 public:
  explicit TForm_Lista_Mapas_Disp(QWidget* padre = nullptr);

  QWidget* PanelDown;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  TFrame_Lista_Mapas* Frame_Lista_Mapas1;
  QMenu* PopupMenuMapasDisp;
  QAction* PupupOpenMap;
  QAction* PopupOpenMapFolder;
  QAction* PopupMapDelete;
  QAction* PopupTodosCarpeta;

  // Lists the index's maps containing both corners (not remote) and shows
  // the dialog; true with the chosen map's file when closed with OK.
  bool Muestra(TIndiceMapas& indice, const TPuntoCoord& c1, const TPuntoCoord& c2, TStringNomFitx& fichero);
  // The listing without showing the dialog (Muestra's first half).
  void Prepara(TIndiceMapas& indice, const TPuntoCoord& c1, const TPuntoCoord& c2);
  // Lets the index go (the dialog closed).
  void Suelta();
  // The listing and captions of the shown dialog (run again after a delete).
  void FormActivate();
  void BotOkClick();
  void PopupOpenMapFolderClick();
  void PopupMapDeleteClick();
  void PopupTodosCarpetaClick() {}

  // The listed maps (the index's own entries) and the chosen file.
  VectorP<TMapa> Mapas{10, 10, false};
  TStringNomFitx Fichero_Elegido;
  int Fila_Inicial = 0;

 private:
  // The listed maps are the index's entries: its reading lock is held while
  // the dialog shows them.
  void Consulta();
  TIndiceMapas* indice_ = nullptr;
  TPuntoCoord c1_, c2_;
  std::shared_lock<std::shared_mutex> lectura_;
};
