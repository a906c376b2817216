/*
 * Runs two modal dialogs around a TFrame_Proyecciones, which edits a projection and a datum. In
 * both, Ejecuta loads the texts and the frame, lays the panels out below one another, runs exec()
 * and hands the datum back after a successful Aplica. The simple dialog applies the choice once it
 * has closed; the import dialog applies it in BotOkClick while still open, reaching Ejecuta's
 * local datum through datum_. The import dialog also shows the file's extent and offers check
 * boxes whose visibility depends on one another.
 */
#include "Unit_form_proyeccion.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Proyeccion.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_proyecciones.h"
#include "Unit_frame_textos.h"

namespace {

using geo_textos::Q;

// With x at 4 and 88 the two buttons stand 6 pixels apart (4 + 78 = 82). At y = 6 and 24 high they
// leave 6 pixels above and below in a 36 pixel panel.
QPushButton* Boton(QWidget* padre, const char* nombre, int x) {
  return Crea_Control<QPushButton>(padre, nombre, x, 6, 78, 24);
}

}  // namespace

// ---------------------------------------------------------------- projection

TForm_Proyeccion::TForm_Proyeccion(QWidget* padre) : QDialog(padre) {
  Frame_Proyecciones = new TFrame_Proyecciones(this);
  Frame_Proyecciones->setObjectName("Frame_Proyecciones");
  PanelBotones = new QWidget(this);
  PanelBotones->setObjectName("PanelBotones");
  BotOk = Boton(PanelBotones, "BotOk", 4);
  BotOk->setDefault(true);
  BotCancel = Boton(PanelBotones, "BotCancel", 88);
  connect(BotOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
}

bool TForm_Proyeccion::Ejecuta(TProyeccion& proyeccion, int* datum) {
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  BotCancel->setText(Q(Idioma_Windows.Texto(1)));
  setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  // The frame works on a local copy, so the caller's datum stays untouched on Cancel or when
  // Aplica fails. Without a datum pointer it starts from 0 and the chosen one is dropped.
  int d = datum ? *datum : 0;
  Frame_Proyecciones->Inicializa(&proyeccion, d, true);
  Frame_Proyecciones->move(0, 0);
  // 172 is the least width that holds both buttons: the second ends at 88 + 78 = 166, plus a
  // margin of 6.
  PanelBotones->setGeometry(0, Frame_Proyecciones->height(), std::max(Frame_Proyecciones->width(), 172), 36);
  resize(PanelBotones->width(), PanelBotones->y() + PanelBotones->height());
  if (exec() != QDialog::Accepted) return false;
  // The dialog has already closed here, so a failed Aplica cannot return the user to it and is
  // reported to the caller as false.
  if (!Frame_Proyecciones->Aplica(d)) return false;
  if (datum) *datum = d;
  return true;
}

// ---------------------------------------------------------------- import projection and datum

TForm_Proyeccion_Datum::TForm_Proyeccion_Datum(QWidget* padre) : QDialog(padre) {
  PanelSuperior = new QWidget(this);
  PanelSuperior->setObjectName("PanelSuperior");
  LabelInfoProyeccion = Crea_Control<QLabel>(PanelSuperior, "LabelInfoProyeccion", 4, 4, 400, 32);
  LabelInfoProyeccion->setWordWrap(true);
  LabelExtension = Crea_Control<QLabel>(PanelSuperior, "LabelExtension", 4, 40, 120, 16);
  auto caja = new QLabel(PanelSuperior);
  // The box stands for the file's area, with the four extent fields around it on their own sides:
  // the left one ends at 76 + 100 = 176 and the right one starts at 284, 4 pixels from either
  // edge.
  caja->setGeometry(180, 84, 100, 28);
  caja->setStyleSheet("background-color: green");
  auto edit = [this](const char* nombre, int x, int y) {
    auto* e = Crea_Control<QLineEdit>(PanelSuperior, nombre, x, y, 100, 22);
    // Disabled because the extent is shown for information and not read back.
    e->setEnabled(false);
    return e;
  };
  EditTop = edit("EditTop", 180, 58);
  EditBottom = edit("EditBottom", 180, 114);
  EditLeft = edit("EditLeft", 76, 87);
  EditRight = edit("EditRight", 284, 87);
  PanelSuperior->setGeometry(0, 0, 408, 140);
  Frame_Proyecciones1 = new TFrame_Proyecciones(this);
  Frame_Proyecciones1->setObjectName("Frame_Proyecciones1");
  PanelChecks = new QWidget(this);
  PanelChecks->setObjectName("PanelChecks");
  auto check = [this](const char* nombre, int y) {
    return Crea_Control<QCheckBox>(PanelChecks, nombre, 4, y, 400, 20);
  };
  CheckBoxImportWholeDir = check("CheckBoxImportWholeDir", 2);
  CheckBoxAllFilesInOne = check("CheckBoxAllFilesInOne", 24);
  CheckBoxCreateLayerForFile = check("CheckBoxCreateLayerForFile", 46);
  PanelBotones = new QWidget(this);
  PanelBotones->setObjectName("PanelBotones");
  BotOk = Boton(PanelBotones, "BotOk", 4);
  BotOk->setDefault(true);
  BotCancel = Boton(PanelBotones, "BotCancel", 88);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
  // clicked fires for the user's clicks and not for setChecked, which is why Ejecuta calls
  // Visibilidad_Checks itself after resetting the boxes.
  connect(CheckBoxImportWholeDir, &QCheckBox::clicked, this, [this] { Visibilidad_Checks(); });
  connect(CheckBoxAllFilesInOne, &QCheckBox::clicked, this, [this] { Visibilidad_Checks(); });
}

void TForm_Proyeccion_Datum::Visibilidad_Checks() {
  if (!CheckBoxImportWholeDir->isChecked()) {
    CheckBoxAllFilesInOne->hide();
    CheckBoxCreateLayerForFile->hide();
  } else if (todo_en_uno_permitido_) {
    CheckBoxAllFilesInOne->show();
    CheckBoxCreateLayerForFile->setVisible(CheckBoxAllFilesInOne->isChecked());
  }
}

bool TForm_Proyeccion_Datum::Ejecuta(TProyeccion& proyeccion, int& datum, const char* titulo,
                                     const TExtensionFichero& extension, bool todo_en_uno_permitido,
                                     const char* fichero, bool& carpeta_entera, bool& todo_en_uno,
                                     bool& capa_por_fichero, bool ofrece_carpeta) {
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  BotCancel->setText(Q(Idioma_Windows.Texto(1)));
  setWindowTitle(Q(titulo));
  LabelInfoProyeccion->setText(Q(Idioma_Mapas.Texto(88)));
  LabelExtension->setText(Q(Idioma_Mapas.Texto(89)));
  auto numero = [](double v) { return QString::number(v, 'g', 12); };
  EditTop->setText(numero(extension.Arriba));
  EditBottom->setText(numero(extension.Abajo));
  EditLeft->setText(numero(extension.Izquierda));
  EditRight->setText(numero(extension.Derecha));

  // The caller's datum changes only when the dialog is confirmed.
  int elegido = datum < 0 ? (config ? config->Datum_Import.Valor() : 0) : datum;
  Frame_Proyecciones1->Inicializa(&proyeccion, elegido, true);
  // Points at a local variable, so it is valid just while this call runs; BotOkClick writes the
  // chosen datum through it.
  datum_ = &elegido;

  std::string nombre(fichero ? fichero : "");
  // Either kind of slash ends the folder part: "maps/a.shp" gives "maps". A name without a folder,
  // or a null one, leaves no folder to offer and hides the box.
  size_t barra = nombre.find_last_of("\\/");
  if (barra != std::string::npos) {
    std::string carpeta = nombre.substr(0, barra);
    CheckBoxImportWholeDir->setText(Q(Formatea_Idioma(Idioma_Mapas.Texto(86), carpeta).Texto()));
    CheckBoxImportWholeDir->setChecked(false);
    CheckBoxImportWholeDir->setVisible(ofrece_carpeta);
  } else {
    CheckBoxImportWholeDir->hide();
  }
  // Must be set before Visibilidad_Checks runs below, since that reads it.
  todo_en_uno_permitido_ = todo_en_uno_permitido;
  if (todo_en_uno_permitido) {
    CheckBoxAllFilesInOne->setText(Q(Idioma_Mapas.Texto(98)));
    CheckBoxCreateLayerForFile->setText(Q(Idioma_Mapas.Texto(131)));
    CheckBoxAllFilesInOne->setChecked(false);
    CheckBoxCreateLayerForFile->setChecked(false);
  } else {
    CheckBoxAllFilesInOne->hide();
    CheckBoxCreateLayerForFile->hide();
  }
  Visibilidad_Checks();

  // The positions are worked out on each call, after Inicializa, from the size the frame has then.
  Frame_Proyecciones1->move(0, PanelSuperior->height());
  PanelChecks->setGeometry(0, Frame_Proyecciones1->y() + Frame_Proyecciones1->height(), 408, 70);
  int alto_botones = 36;
  PanelBotones->setGeometry(0, PanelChecks->y() + PanelChecks->height(),
                            std::max(408, Frame_Proyecciones1->width()), alto_botones);
  // The buttons are aligned from the right edge. For a panel 408 wide, Cancel goes to 408 - 78 - 8
  // = 322 and OK to 322 - 78 - 6 = 238.
  BotCancel->move(PanelBotones->width() - BotCancel->width() - 8, BotCancel->y());
  BotOk->move(BotCancel->x() - BotOk->width() - 6, BotOk->y());
  resize(PanelBotones->x() + BotCancel->x() + BotCancel->width() + 8,
         PanelChecks->y() + PanelChecks->height() + alto_botones + 4);

  bool ok = exec() == QDialog::Accepted;
  // Cleared before the local goes out of scope; BotOkClick does nothing while it is null.
  datum_ = nullptr;
  if (!ok) return false;
  datum = elegido;
  // Remembered as the starting datum for a later import that passes a negative datum.
  if (config) config->Datum_Import.Set_Valor(datum);
  carpeta_entera = CheckBoxImportWholeDir->isChecked();
  todo_en_uno = CheckBoxAllFilesInOne->isChecked();
  capa_por_fichero = CheckBoxCreateLayerForFile->isChecked();
  return true;
}

void TForm_Proyeccion_Datum::BotOkClick() {
  if (!datum_) return;
  // When Aplica fails the dialog stays open, so the user can correct the entry or cancel.
  if (Frame_Proyecciones1->Aplica(*datum_)) accept();
}
