#pragma once
// The field chooser: the catalogue of offered fields on the left ("short |
// caption" with the field's class icon), the chosen fields on the right in
// their order. Fields move across with ">" and "<", the Delete key or by
// dragging either way, and up and down with the arrow buttons. The dialog
// hosts the frame with OK and Cancel; its ready-made operations edit one
// field list kept in gps.ini.
#include <QDialog>
#include <QListWidget>
#include <QWidget>

#include "Unit_frame_lisbox_iconos.h"

class QLabel;
class QPushButton;
class TCampos;

// The 16-pixel field icons (indexed by Icono_Campo) that start-up installs;
// without them rows show no icon.
void Pon_Imagenes_Campos(TImageListIconos* imagenes);
TImageListIconos* Imagenes_Campos();

// A list of the chooser: drags carry which list they began in, drops report
// the point to the frame.
class TListBoxCampos : public QListWidget {
 public:
  TListBoxCampos(QWidget* padre, const char* nombre);
  // A drop from the list named `origen` at point p of this list's viewport.
  std::function<void(const QString& origen, const QPoint& p)> OnSoltar;

 protected:
  void startDrag(Qt::DropActions acciones) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class TFrame_Seleccion_Campos : public QWidget {
 public:
  explicit TFrame_Seleccion_Campos(QWidget* padre = nullptr);

  // Binds the lists, keeps the arguments and fills both lists.
  void Inicializa(TCampos* elegidos, TCampos* disponibles, bool requiere_uno);
  // The chosen list into the chosen fields; false (fields untouched) when
  // the list is empty and one is required.
  bool Aplica();

  // The selected offered fields, in catalogue order, inserted at `posicion`
  // (-1 appends); fields already chosen are skipped.
  void Anyade_Seleccionados(int posicion);
  // Deletes the selected chosen fields.
  void Quita_Seleccionados();

  void BotSeleccionarClick() { Anyade_Seleccionados(-1); }
  void BotonDeseleccionarClick() { Quita_Seleccionados(); }
  void BotArribaClick();
  void BotAbajo2Click();
  // The end of a drag from `origen` dropped on `destino` at point p (viewport).
  void ListBoxCamposDispEndDrag(QListWidget* origen, QListWidget* destino, const QPoint& p);

  QWidget* Panel1;
  QWidget* Panel2;
  QLabel* LabelDisponibles;
  QLabel* LabelSeleccionados;
  TListBoxCampos* ListBoxCamposDisp;
  TListBoxCampos* ListBoxCampos;
  QPushButton* BotonDeseleccionar;
  QPushButton* BotSeleccionar;
  QPushButton* BotArriba;
  QPushButton* BotAbajo2;

  TListBoxIconos IconosDisponibles;
  TListBoxIconos IconosElegidos;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  TCampos* elegidos_ = nullptr;
  TCampos* disponibles_ = nullptr;
  bool requiere_uno_ = false;
};

class TForm_Seleccion_Campos : public QDialog {
 public:
  explicit TForm_Seleccion_Campos(QWidget* padre = nullptr);

  // Shows the dialog modally; true when closed with OK, the new choice then
  // in `elegidos` (unchanged on Cancel).
  bool Selecciona(TCampos& elegidos, TCampos& disponibles, bool requiere_uno);

  // The ready-made operations: each edits one gps.ini field list; true when
  // the user chose with OK and the list was stored.
  static bool Selecciona_Barra_Status();
  static bool Selecciona_Status_MovingMap();
  static bool Selecciona_Lista_Moviles(bool historico);
  static bool Selecciona_Hint_Track();
  static bool Selecciona_Status_3D();

  void BotOkClick();

  TFrame_Seleccion_Campos* Frame_Seleccion_Campos1;
  QPushButton* BotOk;
  QPushButton* BotCancel;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TCampos* elegidos_ = nullptr;
  TCampos* disponibles_ = nullptr;
  bool requiere_uno_ = false;
};

// The program's one chooser, made on first use.
TForm_Seleccion_Campos* Crea_Form_Seleccion_Campos();
extern TForm_Seleccion_Campos* Form_Seleccion_Campos;

// The chooser as the element export and other windows ask for it (no field
// required).
bool Selecciona_Campos(const TCampos& ofrecidos, TCampos& elegidos);
