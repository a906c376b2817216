/*
 * Shows the track files of a handheld in a checklist and opens, moves or deletes the checked ones.
 * Actualiza_Lista reads the folder and fills both the visible rows and nombres_ in the same order;
 * Seleccionados relies on that order to turn checked rows back into handheld names. The button
 * handlers work on that selection through pda_, and after a move or a delete the folder is read
 * again. Files brought over are handed to the callback that Ejecuta received.
 */
#include "Unit_form_descargar_pda.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <strings.h>

#include <cstdio>

#include "Comm_pda.h"
#include "Config_gps.h"
#include "Elemento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Temporales.h"
#include "Unit_frame_ventanas.h"

namespace {

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

bool Tipo_Valido(const char* nombre) {
  TStringNomFitx n;
  n.Asigna(nombre);
  const DString e = n.Extension();
  // The comparison ignores case, so "flight.igc" passes as well as "FLIGHT.IGC".
  for (const char* x : {"TRK", "IGC", "WPT", "RTE"})
    if (strcasecmp(e.Texto(), x) == 0) return true;
  return false;
}

// The handheld name's last part (its folders are separated by backslashes).
std::string Nombre_Fichero(const char* nombre) {
  const std::string n = nombre;
  // Either separator is accepted: "Tracks\a.igc" gives "a.igc", and a name without any comes back
  // whole.
  const size_t b = n.find_last_of("\\/");
  return b == std::string::npos ? n : n.substr(b + 1);
}

void Error(const DString& texto) {
  plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

TForm_Descargar_PDA::TForm_Descargar_PDA(QWidget* propietario, TCommPDA& pda) : QDialog(propietario), pda_(pda) {
  resize(455, 304);
  auto* v = new QVBoxLayout(this);
  LabelDescripcion = new QLabel(this);
  LabelDescripcion->setWordWrap(true);
  v->addWidget(LabelDescripcion);
  CheckListBoxFitxs = new QListWidget(this);
  v->addWidget(CheckListBoxFitxs, 1);
  auto* h = new QHBoxLayout;
  ButtonOpen = new QPushButton(this);
  ButtonMoveToPC = new QPushButton(this);
  ButtonDelete = new QPushButton(this);
  ButtonSelectUnselectAll = new QPushButton(this);
  for (QPushButton* b : {ButtonOpen, ButtonMoveToPC, ButtonDelete, ButtonSelectUnselectAll}) h->addWidget(b);
  v->addLayout(h);
  // itemChanged also fires when code changes a check mark, which is why the methods that set many
  // marks block the list's signals.
  connect(CheckListBoxFitxs, &QListWidget::itemChanged, this, [this] { CheckListBoxFitxsClickCheck(); });
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
  connect(ButtonMoveToPC, &QPushButton::clicked, this, [this] { ButtonMoveToPCClick(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  connect(ButtonSelectUnselectAll, &QPushButton::clicked, this, [this] { ButtonSelectUnselectAllClick(); });
  // Kept in a replaceable function; false from it means that no folder was chosen.
  Elige_Carpeta_PC = [this](DString& carpeta) {
    return Selecciona_Directorio(this, Idioma_Comunicaciones.Texto(86), carpeta);
  };
  // Needs the label and buttons to exist, so it comes after they are created.
  Pon_Textos();
}

void TForm_Descargar_PDA::Pon_Textos() {
  setWindowTitle(Q(Idioma_VetraPocketComm.Texto(0)));
  LabelDescripcion->setText(Q(Idioma_VetraPocketComm.Texto(10)));
  ButtonMoveToPC->setText(Q(Idioma_VetraPocketComm.Texto(11)));
  ButtonOpen->setText(Q(Idioma_VetraPocketComm.Texto(12)));
  ButtonSelectUnselectAll->setText(Q(Idioma_VetraPocketComm.Texto(13)));
  const TIdiomaLinea* borrar = Idioma_Windows.Eliminar;
  // The language entry can be null; a fixed English caption then stands in.
  ButtonDelete->setText(borrar ? Q(borrar->Texto.Texto()) : QStringLiteral("&Delete"));
}

// Fills the list, then runs the dialog and returns when it is closed. The callback is stored first
// because the button handlers use it while exec() is running.
void TForm_Descargar_PDA::Ejecuta(TAbreFichero abre) {
  abre_ = std::move(abre);
  Actualiza_Lista();
  Pon_Textos();
  exec();
}

void TForm_Descargar_PDA::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Actualiza_Lista returns early when the folder cannot be read, without setting the buttons;
  // this sets them from what the list holds when the dialog appears.
  CheckListBoxFitxsClickCheck();
}

void TForm_Descargar_PDA::Actualiza_Lista() {
  nombres_.Vacia();
  Vector<TStringNomFitx> leidos(100, 100);
  DString error;
  if (!pda_.Lista_Carpeta(TCommPDA::CARPETA_TRACKS, leidos, error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
    return;
  }
  // Going from the last index down, a removal shifts only elements that have already been checked.
  for (int i = leidos.Primer_Indice() + leidos.Num_Elems() - 1; i >= leidos.Primer_Indice(); --i)
    if (!Tipo_Valido(leidos.Elem(i).Texto())) leidos.Borra_Elem(i);
  // Without this, setting each row's check state would run the click handler. The direct call at
  // the end does that work once and is not affected by the block.
  const QSignalBlocker bloqueo(CheckListBoxFitxs);
  CheckListBoxFitxs->clear();
  for (int i = leidos.Primer_Indice(); i < leidos.Primer_Indice() + leidos.Num_Elems(); ++i) {
    if (!leidos.Existe(i)) continue;
    // Name and row are added together, after the same test, so that row i stays the i-th name.
    nombres_.Inserta(leidos.Elem(i));
    auto* item = new QListWidgetItem(Q(leidos.Elem(i).Texto()), CheckListBoxFitxs);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  CheckListBoxFitxsClickCheck();
}

void TForm_Descargar_PDA::Seleccionados(Vector<TStringNomFitx>& nombres) const {
  // With rows 0 and 2 checked, the first and third names are added, in list order.
  for (int i = 0; i < CheckListBoxFitxs->count(); ++i)
    if (CheckListBoxFitxs->item(i)->checkState() == Qt::Checked)
      nombres.Inserta(nombres_.Elem_Const(nombres_.Primer_Indice() + i));
}

// The three actions need at least one checked file; the select-all button is left out so that it
// stays usable with nothing checked.
void TForm_Descargar_PDA::CheckListBoxFitxsClickCheck() {
  Vector<TStringNomFitx> s(10, 10);
  Seleccionados(s);
  const bool alguno = s.Num_Elems() > 0;
  for (QPushButton* b : {ButtonOpen, ButtonMoveToPC, ButtonDelete}) b->setEnabled(alguno);
}

void TForm_Descargar_PDA::Abre(const Vector<TStringNomFitx>& ficheros, bool temporales) {
  for (int i = ficheros.Primer_Indice(); i < ficheros.Primer_Indice() + ficheros.Num_Elems(); ++i) {
    const char* f = ficheros.Elem_Const(i).Texto();
    // No callback, or a null result from it, means the file is not opened; the loop goes on with
    // the next one.
    TElementoGPS* e = abre_ ? abre_(f) : nullptr;
    // Fetched into the temporary folder: saving it must ask for a name.
    if (e && temporales) {
      e->Marca_Modificado();
      e->Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
    // Done whether or not the file was opened, so the callback must have finished with it by the
    // time it returns.
    if (temporales) Gestor_Temporales.Borra_Temporal(f);
  }
}

void TForm_Descargar_PDA::ButtonOpenClick() {
  plat::Busy_Cursor_Guard cursor;
  Vector<TStringNomFitx> elegidos(10, 10);
  Seleccionados(elegidos);
  if (elegidos.Num_Elems() == 0) return;
  Vector<TStringNomFitx> temporales(10, 10);
  for (int i = elegidos.Primer_Indice(); i < elegidos.Primer_Indice() + elegidos.Num_Elems(); ++i)
    temporales.Inserta(Gestor_Temporales.Temporal_Con_Nombre(Nombre_Fichero(elegidos.Elem(i).Texto()).c_str()));
  DString error;
  if (!pda_.Recibe(&elegidos, temporales, TCommPDA::CARPETA_NINGUNA, error)) {
    // A transfer that failed part way may have left some files, so all the temporary names are
    // given back.
    for (int i = temporales.Primer_Indice(); i < temporales.Primer_Indice() + temporales.Num_Elems(); ++i)
      Gestor_Temporales.Borra_Temporal(temporales.Elem(i).Texto());
    Error(error);
    return;
  }
  Abre(temporales, true);
}

void TForm_Descargar_PDA::ButtonMoveToPCClick() {
  Vector<TStringNomFitx> elegidos(10, 10);
  Seleccionados(elegidos);
  if (elegidos.Num_Elems() == 0) return;
  DString carpeta = config ? config->Vuelos.Valor() : DString("");
  // Leaving the folder choice stops here, before anything is transferred.
  if (!Elige_Carpeta_PC || !Elige_Carpeta_PC(carpeta)) return;
  Vector<TStringNomFitx> pc(10, 10);
  for (int i = elegidos.Primer_Indice(); i < elegidos.Primer_Indice() + elegidos.Num_Elems(); ++i) {
    TStringNomFitx n;
    // Only the last part of the handheld name is kept: folder "/home/f" and "Tracks\a.igc" give
    // "/home/f/a.igc".
    n.Asigna((std::string(carpeta.Texto()) + "/" + Nombre_Fichero(elegidos.Elem(i).Texto())).c_str());
    pc.Inserta(n);
  }
  DString error;
  // Fetching comes before deleting. If it fails, the return leaves the handheld's files in place.
  if (!pda_.Recibe(&elegidos, pc, TCommPDA::CARPETA_NINGUNA, error)) {
    Error(error);
    return;
  }
  // These copies are meant to stay, so they are neither marked as new nor removed after opening.
  Abre(pc, false);
  {
    plat::Busy_Cursor_Guard cursor;
    // A failed delete is reported, and the list is read again all the same, so it shows what the
    // handheld still holds.
    if (!pda_.Borra(elegidos, error)) Error(error);
  }
  Actualiza_Lista();
}

void TForm_Descargar_PDA::ButtonDeleteClick() {
  Vector<TStringNomFitx> elegidos(10, 10);
  Seleccionados(elegidos);
  if (elegidos.Num_Elems() == 0) return;
  const TIdiomaLinea* borrar = Idioma_Windows.Eliminar;
  std::string pregunta = borrar ? borrar->Texto.Texto() : "Delete";
  // The caption becomes a question: "&Delete" turns into "Delete?".
  pregunta.erase(std::remove(pregunta.begin(), pregunta.end(), '&'), pregunta.end());
  pregunta += "?";
  // Any answer other than yes leaves the files and the check marks alone.
  if (plat::Message_Box(pregunta, Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return;
  DString error;
  {
    plat::Busy_Cursor_Guard cursor;
    if (!pda_.Borra(elegidos, error)) Error(error);
  }
  Actualiza_Lista();
}

void TForm_Descargar_PDA::ButtonSelectUnselectAllClick() {
  int marcados = 0;
  const int n = CheckListBoxFitxs->count();
  for (int i = 0; i < n; ++i) marcados += CheckListBoxFitxs->item(i)->checkState() == Qt::Checked;
  // Up to half checked means check all, more than half means uncheck all. Of 4 files, 2 checked
  // gives 4 <= 4 and checks all; 3 checked gives 6 > 4 and clears them.
  const Qt::CheckState nuevo = marcados * 2 <= n ? Qt::Checked : Qt::Unchecked;
  // The buttons stay as they were until the next click on a box.
  const QSignalBlocker bloqueo(CheckListBoxFitxs);
  for (int i = 0; i < n; ++i) CheckListBoxFitxs->item(i)->setCheckState(nuevo);
}
