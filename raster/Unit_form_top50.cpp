/*
 * Edits the folders where the TOP50 sheets lie, lets the user choose a sheet found there, and
 * keeps the hidden window that the side library draws through. The folders live in the
 * configuration as one string separated by semicolons: the folder dialog splits it, edits the
 * parts and joins them again, and the sheet dialog hands the same string to the library before
 * asking for its list. The paint window is made by Instala_Paint_TOP50 and registered with
 * Pon_Forma_Paint_TOP50. Its size is kept in atomics apart from the widget's own, because it may
 * be set from another thread.
 */
#include "Unit_form_top50.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>
#include <string>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_frame_ventanas.h"

namespace {

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Linea(const TIdiomaLinea* l, const char* defecto) { return l ? Q(l->Texto.Texto()) : Q(defecto); }

// Gives an empty string when there is no configuration or its value is null, so callers can split
// it or pass it on without a check of their own.
std::string Carpetas_Configuradas() { return config && config->Path_TOP50_maps.Valor() ? config->Path_TOP50_maps.Valor() : ""; }

}  // namespace

// ---------------------------------------------------------------- paint window

TForm_Paint_TOP50::TForm_Paint_TOP50(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle("Form_Paint_TOP50");
  resize(517, 408);
}

// Stores the size first, so Cliente answers with the new values at once, even before the widget
// has been resized. The resize itself is queued to the interface thread, where widgets must be
// handled, and is dropped if the window has gone by then.
void TForm_Paint_TOP50::Pon_Cliente(int ancho, int alto) {
  ancho_ = ancho;
  alto_ = alto;
  QPointer<TForm_Paint_TOP50> yo(this);
  QMetaObject::invokeMethod(
      this, [yo, ancho, alto] { if (yo) yo->resize(ancho, alto); }, Qt::QueuedConnection);
}

TRectIG TForm_Paint_TOP50::Cliente() { return TRectIG(0, 0, ancho_, alto_); }

// Replaces the paint window. The registration is cleared before the old window is deleted, so the
// drawing side is not left with a dead pointer. The static QPointer turns null by itself when the
// owner destroys the window, which makes the delete harmless after the main window has closed.
void Instala_Paint_TOP50(QWidget* principal) {
  static QPointer<TForm_Paint_TOP50> forma;
  Pon_Forma_Paint_TOP50(nullptr);
  delete forma;
  if (!principal) return;
  forma = new TForm_Paint_TOP50(principal);
  // Shown and hidden at once, so that it has a window.
  forma->setAttribute(Qt::WA_DontShowOnScreen);
  forma->show();
  forma->hide();
  Pon_Forma_Paint_TOP50(forma);
}

// ---------------------------------------------------------------- folders

TForm_TOP50_Folders::TForm_TOP50_Folders(QWidget* owner) : QDialog(owner) {
  resize(439, 143);
  auto* v = new QVBoxLayout(this);
  LabelMapas = new QLabel(this);
  v->addWidget(LabelMapas);
  auto* h = new QHBoxLayout;
  StringGridDirsMapas = new QTableWidget(1, 2, this);
  StringGridDirsMapas->horizontalHeader()->hide();
  StringGridDirsMapas->verticalHeader()->hide();
  StringGridDirsMapas->verticalHeader()->setDefaultSectionSize(18);
  StringGridDirsMapas->setColumnWidth(0, 32);
  StringGridDirsMapas->setColumnWidth(1, 300);
  h->addWidget(StringGridDirsMapas, 1);
  auto* botones = new QVBoxLayout;
  ButtonAnyadirDirMapa = new QPushButton(this);
  ButtonExplorarMapas = new QPushButton(this);
  ButtonEliminarDirMapa = new QPushButton(this);
  for (QPushButton* b : {ButtonAnyadirDirMapa, ButtonExplorarMapas, ButtonEliminarDirMapa}) botones->addWidget(b);
  botones->addStretch(1);
  h->addLayout(botones);
  v->addLayout(h, 1);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch(1);
  BotOk = new QPushButton(this);
  BotCancel = new QPushButton(this);
  abajo->addWidget(BotOk);
  abajo->addWidget(BotCancel);
  v->addLayout(abajo);
  connect(ButtonAnyadirDirMapa, &QPushButton::clicked, this, [this] { ButtonAnyadirDirMapaClick(); });
  connect(ButtonExplorarMapas, &QPushButton::clicked, this, [this] { ButtonExplorarMapasClick(); });
  connect(ButtonEliminarDirMapa, &QPushButton::clicked, this, [this] { ButtonEliminarDirMapaClick(); });
  // itemChanged also fires for items set by the program. The flag keeps Rellena_Rejilla from
  // marking the list as changed when nobody typed anything.
  connect(StringGridDirsMapas, &QTableWidget::itemChanged, this, [this] {
    if (!rellenando_) StringGridDirsMapasSetEditText();
  });
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The chooser is a replaceable function that fills carpeta and returns false when no folder was
  // chosen. The buttons also accept an empty function and then do nothing.
  Elige_Carpeta = [this](const char* titulo, DString& carpeta) {
    return Selecciona_Directorio(this, titulo, carpeta);
  };
}

// Rewrites the whole grid from carpetas_, so typed text that Guarda has not yet taken over is
// lost. Column 0 holds the row number counted from 1 and cannot be edited; column 1 holds the
// folder.
void TForm_TOP50_Folders::Rellena_Rejilla() {
  rellenando_ = true;
  const int n = carpetas_.Num_Elems();
  StringGridDirsMapas->clearContents();
  // One row remains even for an empty list, so there is a cell to type a first folder into. Its
  // cells have no items until then.
  StringGridDirsMapas->setRowCount(n > 1 ? n : 1);
  for (int i = 0; i < n; ++i) {
    auto* numero = new QTableWidgetItem(QString::number(i + 1));
    numero->setFlags(numero->flags() & ~Qt::ItemIsEditable);
    StringGridDirsMapas->setItem(i, 0, numero);
    // Grid rows count from 0 but the vector from Primer_Indice, so the offset is added wherever a
    // row is turned into an element.
    StringGridDirsMapas->setItem(i, 1, new QTableWidgetItem(Q(carpetas_.Elem(carpetas_.Primer_Indice() + i).Texto())));
  }
  rellenando_ = false;
}

// Takes the typed cells into carpetas_, joins them with semicolons and writes the result to the
// configuration. Folders A and B become "A;B". Nothing happens unless something changed since the
// last store, and the flag is cleared at the end.
void TForm_TOP50_Folders::Guarda() {
  if (!cambiado_) return;
  auto celda = [this](int fila) {
    // A cell that was never filled has no item and counts as empty text.
    const QTableWidgetItem* it = StringGridDirsMapas->item(fila, 1);
    return it ? it->text().toStdString() : std::string();
  };
  // Text typed into the blank row of an empty list has no element to go to, so one is made for the
  // loop below to fill.
  if (carpetas_.Num_Elems() == 0 && !celda(0).empty()) carpetas_.Inserta(DString(""));
  std::string todo;
  for (int i = 0; i < carpetas_.Num_Elems(); ++i) {
    // Typed edits win over the list.
    DString& c = carpetas_.Elem(carpetas_.Primer_Indice() + i);
    if (i < StringGridDirsMapas->rowCount()) c = celda(i).c_str();
    if (i) todo += ';';
    todo += c.Texto();
  }
  if (config) config->Path_TOP50_maps.Set_Valor(todo.c_str());
  cambiado_ = false;
}

void TForm_TOP50_Folders::Edita() {
  // Splits the stored string at the semicolons and skips empty parts. For "A;;C", of length 4, the
  // ends found are 1, 2 and 4: A is taken, the part from 2 to 2 is empty, and C runs to the end.
  // Then i becomes 5 and the loop stops.
  carpetas_.Vacia();
  const std::string t = Carpetas_Configuradas();
  size_t i = 0;
  while (i <= t.size()) {
    const size_t f = std::min(t.find(';', i), t.size());
    if (f > i) carpetas_.Inserta(DString(t.substr(i, f - i).c_str()));
    i = f + 1;
  }
  Rellena_Rejilla();
  LabelMapas->setText(Q(Idioma_Opciones.Texto(11)));
  setWindowTitle(Q(Idioma_Mapas.Texto(145)));
  ButtonAnyadirDirMapa->setText(Linea(Idioma_Windows.Agregar, "&Add"));
  ButtonExplorarMapas->setText(Linea(Idioma_Windows.Modificar, "&Modify"));
  ButtonEliminarDirMapa->setText(Linea(Idioma_Windows.Quitar, "&Remove"));
  BotOk->setText(Linea(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(Linea(Idioma_Windows.Cancelar, "Cancel"));
  // Cleared after the filling and just before the dialog runs, so an OK without changes leaves the
  // configuration as it was.
  cambiado_ = false;
  if (exec() == QDialog::Accepted) Guarda();
}

void TForm_TOP50_Folders::ButtonAnyadirDirMapaClick() {
  // Typed edits are stored first, since the refill below rewrites the grid from carpetas_. This
  // already writes the configuration, so a later Cancel does not take those edits back. The folder
  // added here is stored at the next Guarda.
  Guarda();
  DString carpeta;
  if (!Elige_Carpeta || !Elige_Carpeta(LabelMapas->text().toUtf8().constData(), carpeta)) return;
  carpetas_.Inserta(carpeta);
  cambiado_ = true;
  Rellena_Rejilla();
}

void TForm_TOP50_Folders::ButtonExplorarMapasClick() {
  const int fila = StringGridDirsMapas->currentRow();
  // The blank row of an empty list is outside the range and is left alone.
  if (fila < 0 || fila >= carpetas_.Num_Elems()) return;
  Guarda();
  // The chooser works on a copy, so the list keeps its folder when no other one is chosen.
  DString carpeta = carpetas_.Elem(carpetas_.Primer_Indice() + fila);
  if (!Elige_Carpeta || !Elige_Carpeta(LabelMapas->text().toUtf8().constData(), carpeta)) return;
  carpetas_.Elem(carpetas_.Primer_Indice() + fila) = carpeta;
  cambiado_ = true;
  Rellena_Rejilla();
}

void TForm_TOP50_Folders::ButtonEliminarDirMapaClick() {
  Guarda();
  // The last folder stays.
  if (carpetas_.Num_Elems() < 2) return;
  const int fila = StringGridDirsMapas->currentRow();
  if (fila < 0 || fila >= carpetas_.Num_Elems()) return;
  // Guarda ran before, so the element at this row holds the text shown there and the later rows
  // keep their typed text when they move up.
  carpetas_.Borra_Elem(carpetas_.Primer_Indice() + fila);
  cambiado_ = true;
  Rellena_Rejilla();
}

void TForm_TOP50_Folders::StringGridDirsMapasSetEditText() { cambiado_ = true; }

// ---------------------------------------------------------------- sheet list

TForm_TOP50_Lista::TForm_TOP50_Lista(QWidget* owner) : QDialog(owner) {
  resize(245, 338);
  auto* v = new QVBoxLayout(this);
  ListBoxMapasTop = new QListWidget(this);
  v->addWidget(ListBoxMapasTop, 1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(this);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addLayout(h);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListBoxMapasTop, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Checks that the library can be used, starts it, gives it the configured folders and only then
// asks for the sheets, since the list depends on those folders. On a false return nombre is
// unchanged.
bool TForm_TOP50_Lista::Elige_Mapa(DString& nombre) {
  setWindowTitle(QString::fromUtf8(Idioma_Windows.Texto(68)));
  BotOk->setText(Linea(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(Linea(Idioma_Windows.Cancelar, "Cancel"));
  DString error;
  if (!Comprueba_Top50(error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  Inicia_Top50();
  const top50::TFunciones* f = top50::Funciones();
  const char* const* lista = nullptr;
  // Get_Map_List can leave a message here, which is shown when no list comes back. It starts
  // zeroed, and strnlen limits the reading to the buffer even if no terminator was written.
  char texto[512] = {};
  if (f) {
    f->Set_Folders(Carpetas_Configuradas().c_str());
    // The guard lives until the end of this block, so the busy cursor has gone before the error
    // box or the dialog appears.
    plat::Busy_Cursor_Guard cursor;
    lista = f->Get_Map_List(texto, sizeof texto);
  }
  // The list ends with a null pointer; a null first entry means that there are no sheets.
  if (!lista || !lista[0]) {
    plat::Message_Box(std::string(texto, strnlen(texto, sizeof texto)), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  ListBoxMapasTop->clear();
  for (int i = 0; lista[i]; ++i) ListBoxMapasTop->addItem(Q(lista[i]));
  // OK with no row selected counts as no choice, just like Cancel.
  if (exec() != QDialog::Accepted || ListBoxMapasTop->selectedItems().isEmpty()) return false;
  nombre = ListBoxMapasTop->currentItem()->text().toUtf8().constData();
  // The suffix is added to the name as listed, so a sheet "X" is returned as "X.top50".
  nombre.Anade_Texto(".top50");
  return true;
}
