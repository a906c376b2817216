#pragma once
// The attached files of a waypoint, track point or stretch: lists them (name
// and comment), adds them from the file dialog or by dropping them on the
// list, removes them, opens one with the desktop's program, edits a file's
// comment and a 3D icon's placement. The container belongs to the owner; the
// frame creates it on the first addition and hands it to the owner through
// the owner's own pointer.
#include <QWidget>

#include <string>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QPushButton;
class TContenedor;
class TElementoGPS;
class TFitxCont;

class TFrame_Contenedor : public QWidget {
 public:
  explicit TFrame_Contenedor(QWidget* padre = nullptr);

  // contenedor: the owner's pointer to its attachments (null while it has none).
  void Muestra(TElementoGPS* propietario, TContenedor** contenedor);
  void Rellena();
  void Anyade_Fichero(const char* nombre);
  // Every local file of a drop, each path whole.
  void Suelta(const QMimeData* datos);

  void MenuRunClick();
  void MenuRemoveClick();
  void MenuEditPosClick();
  void MenuEditCommentClick();
  // The open-file dialog for that data type (10 3D icons, 30 images, 47
  // sounds, 44 any file), then the file chosen is added.
  void Anyade_Con_Dialogo(int tipo_datos);
  // Prepares the pop-up menu for the focused item.
  void Prepara_Menu();

  // The entry of the focused item; null without one.
  TFitxCont* Fichero_Enfocado() const;
  TContenedor* Contenedor() const { return contenedor_; }

  // Changed since Muestra (something added or removed).
  bool Modificado = false;

  QListWidget* ListViewFitxs;
  QWidget* PanelBottom;
  QPushButton* BotAddFile;
  QMenu* PopupMenuFicheros;
  QAction *MenuRun, *MenuEditPos, *MenuEditComment, *MenuRemove;
  QMenu* MenuAdd;
  QAction *Add3DI, *AddImage, *AddSound, *AddFile;
  QMenu* PopupMenuBotAdd;
  QAction *Add3DI_2, *AddImage_2, *AddSound_2, *AddFile_2;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Anyade_Item(TFitxCont& f);

  TContenedor** puntero_ = nullptr;
  TContenedor* contenedor_ = nullptr;
  TElementoGPS* propietario_ = nullptr;
};

// The kind a newly attached file gets: 3 for a Garmin track symbol (a BMP
// under symbols\garmintrack), else 0.
int Tipo_Fichero_Adjunto(const char* nombre);
