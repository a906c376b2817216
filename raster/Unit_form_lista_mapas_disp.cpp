/*
 * Lets the user pick one of the indexed maps covering a rectangle, and open its folder or delete
 * its files from a row menu. Prepara stores the index and both corners, Consulta fills Mapas with
 * pointers to the index's own entries under its reading lock, and FormActivate puts them in the
 * grid. Suelta undoes this: it empties the lists that point into the index and then lets the lock
 * go. Muestra runs the whole cycle around exec(), and a deletion repeats it from Suelta onwards.
 * The chosen file is kept as a copy in Fichero_Elegido, so it outlives the lock.
 */
#include "Unit_form_lista_mapas_disp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>
#include <string>

#include "Charts.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_mapas.h"

namespace {

QString Q_Lista(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Falls back to the default both when the line is null and when its text is empty, so a button
// does not end up without a caption.
QString Linea_Comun(const TIdiomaLinea* l, const char* defecto) {
  return l && !l->Texto.Es_Vacia() ? Q_Lista(l->Texto.Texto()) : Q_Lista(defecto);
}

// Asks about one file and deletes it; false when the user keeps it or it
// could not be deleted (said).
bool Borra_Con_Pregunta(const DString& fichero) {
  // The file name is put into the language text, so the user sees which file the question is
  // about.
  const DString pregunta = Formatea_Idioma(Idioma_DorodEDE.Texto(105), fichero.Texto());
  if (plat::Message_Box(pregunta.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES)
    return false;
  std::error_code ec;
  // With an error code remove does not throw. It returns false with ec clear when the file does
  // not exist, so a file already gone is also reported and counts as not deleted.
  if (!std::filesystem::remove(fichero.Texto(), ec) || ec) {
    plat::Message_Box(std::string(Idioma_Mapas.Texto(219)) + fichero.Texto(), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  return true;
}

}  // namespace

TForm_Lista_Mapas_Disp::TForm_Lista_Mapas_Disp(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Lista_Mapas_Disp");
  resize(332, 213);
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  Frame_Lista_Mapas1 = new TFrame_Lista_Mapas(this);
  Frame_Lista_Mapas1->setObjectName("Frame_Lista_Mapas1");
  caja->addWidget(Frame_Lista_Mapas1, 1);
  PanelDown = new QWidget(this);
  PanelDown->setObjectName("PanelDown");
  PanelDown->setFixedHeight(41);
  caja->addWidget(PanelDown);
  BotOk = Crea_Control<QPushButton>(PanelDown, "BotOk", 8, 8, 89, 25);
  BotOk->setDefault(true);
  BotCancel = Crea_Control<QPushButton>(PanelDown, "BotCancel", 128, 8, 91, 25);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  PopupMenuMapasDisp = new QMenu(this);
  PupupOpenMap = PopupMenuMapasDisp->addAction(QString());
  PupupOpenMap->setObjectName("PupupOpenMap");
  // Bold marks the menu's main action, the same one that OK and a double click run.
  QFont f = PupupOpenMap->font();
  f.setBold(true);
  PupupOpenMap->setFont(f);
  PopupOpenMapFolder = PopupMenuMapasDisp->addAction(QString());
  PopupOpenMapFolder->setObjectName("PopupOpenMapFolder");
  PopupMapDelete = PopupMenuMapasDisp->addAction(QString());
  PopupMapDelete->setObjectName("PopupMapDelete");
  PopupTodosCarpeta = PopupMenuMapasDisp->addAction(QString());
  PopupTodosCarpeta->setObjectName("PopupTodosCarpeta");
  connect(PupupOpenMap, &QAction::triggered, this, [this] { BotOkClick(); });
  connect(PopupOpenMapFolder, &QAction::triggered, this, [this] { PopupOpenMapFolderClick(); });
  connect(PopupMapDelete, &QAction::triggered, this, [this] { PopupMapDeleteClick(); });
  connect(PopupTodosCarpeta, &QAction::triggered, this, [this] { PopupTodosCarpetaClick(); });
  QTableView* grid = Frame_Lista_Mapas1->Frame_Lista_ElemMapas->StringGrid;
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling view the point comes in viewport coordinates, so it is the viewport and not
  // the grid that maps it to the screen. Using the grid would shift the menu by the size of the
  // headers.
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& p) { PopupMenuMapasDisp->exec(grid->viewport()->mapToGlobal(p)); });
  Frame_Lista_Mapas1->Frame_Lista_ElemMapas->OnDblClick = [this] { BotOkClick(); };
  // FormCreate: the interface font.
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Fills Mapas from the index for the stored corners. The lock is taken before the query and stays
// in lectura_ after the return, because Mapas holds pointers to the index's entries and not
// copies. Callers run Suelta first, so that no earlier lock is still held here.
void TForm_Lista_Mapas_Disp::Consulta() {
  Mapas.Vacia();
  if (!indice_) return;
  lectura_ = indice_->Lectura();
  VectorP<TChartIndex> lista(10, 10, false);
  indice_->Mapas_En_Rectangulo(c1_, c2_, lista);
  for (TChartIndex* m : lista)
    if (m) Mapas.Inserta(m);
}

void TForm_Lista_Mapas_Disp::Prepara(TIndiceMapas& indice, const TPuntoCoord& c1, const TPuntoCoord& c2) {
  // An earlier listing is dropped first. Otherwise Consulta would ask for a second shared lock
  // while this thread still held one, which std::shared_mutex does not allow.
  Suelta();
  indice_ = &indice;
  c1_ = c1;
  c2_ = c2;
  Fichero_Elegido = TStringNomFitx();
  Fila_Inicial = 0;
  Consulta();
  FormActivate();
}

// The order matters: the grid's list and Mapas lose their pointers while the lock still protects
// the entries, and the lock goes last. Calling it twice does no harm, since unlock runs only when
// the lock is owned; on an unowned shared_lock it would throw.
void TForm_Lista_Mapas_Disp::Suelta() {
  Frame_Lista_Mapas1->Frame_Lista_ElemMapas->Elementos.Vacia();
  Mapas.Vacia();
  if (lectura_.owns_lock()) lectura_.unlock();
}

bool TForm_Lista_Mapas_Disp::Muestra(TIndiceMapas& indice, const TPuntoCoord& c1, const TPuntoCoord& c2,
                                     TStringNomFitx& fichero) {
  Prepara(indice, c1, c2);
  const bool ok = exec() == QDialog::Accepted;
  // The index is released on OK and on Cancel alike, and before the caller gets the name, so the
  // caller can work with the index without this dialog's lock in the way.
  Suelta();
  if (ok) fichero = Fichero_Elegido;
  return ok;
}

void TForm_Lista_Mapas_Disp::FormActivate() {
  TCampos campos;
  for (int id : {802, 805, 807, 826}) campos.Anyade_Campo(id);
  // With an empty listing the start row does not exist and null goes to the grid as the row to
  // select.
  TElementoGPS* fila = Mapas.Existe(Fila_Inicial) ? &Mapas.Elem(Fila_Inicial) : nullptr;
  Frame_Lista_Mapas1->Llena(Mapas, campos, false, fila);
  // A window title has no accelerator, so the mark of the menu text is taken out.
  setWindowTitle(Q_Lista(Idioma_Menu.Texto(98)).remove('&'));
  BotCancel->setText(Linea_Comun(Idioma_Windows.Cancelar, "Cancel"));
  BotOk->setText(Linea_Comun(Idioma_Windows.Aceptar, "OK"));
  PupupOpenMap->setText(Q_Lista(Idioma_Mapas.Texto(104)));
  PopupOpenMapFolder->setText(Q_Lista(Idioma_Mapas.Texto(105)));
  PopupMapDelete->setText(Q_Lista(Idioma_Mapas.Texto(106)));
  PopupTodosCarpeta->setText(Q_Lista(Idioma_Mapas.Texto(211)));
  Frame_Lista_Mapas1->Frame_Lista_ElemMapas->StringGrid->setFocus();
}

void TForm_Lista_Mapas_Disp::BotOkClick() {
  // The grid's selection is used directly as an index into Mapas, so the grid must keep the order
  // of Mapas. A negative value means no row, and the dialog then stays open.
  const int i = Frame_Lista_Mapas1->Seleccion();
  if (i < 0 || !Mapas.Existe(i)) return;
  Fichero_Elegido = Mapas.Elem(i).Fichero;
  accept();
}

void TForm_Lista_Mapas_Disp::PopupOpenMapFolderClick() {
  const int i = Frame_Lista_Mapas1->Seleccion();
  if (i < 0 || !Mapas.Existe(i)) return;
  plat::Shell_Open(Mapas.Elem(i).Fichero.Directorio().Texto());
}

// Deletes the selected row's map file and, after a second question, its picture, then takes the
// entry out of the index and lists again. If the map file is kept or cannot be deleted, the
// picture and the index stay untouched.
void TForm_Lista_Mapas_Disp::PopupMapDeleteClick() {
  const int i = Frame_Lista_Mapas1->Seleccion();
  if (i < 0 || !Mapas.Existe(i) || !indice_) return;
  TMapa& m = Mapas.Elem(i);
  // The name is copied, and the picture's name is asked for, while the entry is still alive. After
  // Suelta the reference m must not be used any more, since Quita_Fichero works on the index that
  // owns it.
  const DString fichero = m.Fichero.Cadena;
  TStringNomFitx imagen;
  if (!m.Nombre_Imagen(imagen)) imagen = TStringNomFitx();
  if (!Borra_Con_Pregunta(fichero)) return;
  // The picture, when it is a file of its own; a No keeps it.
  if (!imagen.Es_Vacio() && !imagen.Igual(fichero.Texto())) Borra_Con_Pregunta(imagen.Cadena);
  // The entries go with the index's reading lock released.
  Suelta();
  indice_->Quita_Fichero(fichero.Texto());
  // The stored corners are queried again and the lock is taken anew, so the listing matches the
  // index after the removal. The selection goes back to the first row.
  Consulta();
  Fila_Inicial = 0;
  FormActivate();
}
