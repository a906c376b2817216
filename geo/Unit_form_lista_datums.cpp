/*
 * Shows the process-wide Lista_Datums as a table and writes accepted cell edits straight back into
 * it. The first show runs FormActivate, which sets the texts and has Rellena build the rows; after
 * that itemChanged passes typed cells to StringGridDatumsSetEditText, and adding or deleting a
 * datum rebuilds the table. llenando_ separates the program's own filling from typing, and
 * modificado_ records that there is something to ask about. closeEvent and reject both go through
 * FormCloseQuery, which may refuse to close.
 */
#include "Unit_form_lista_datums.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Datums.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_textos.h"

namespace {

using geo_textos::Q;

// The text is rounded for display: "%.11g" leaves 6378206.4 as it is, while "%f" turns
// 298.257223563 into 298.257224. The datum keeps its full value until that cell is edited.
QString Numero(const char* formato, double v) {
  DString t;
  t.Formatea(formato, v);
  return Q(t.Texto());
}

}  // namespace

TForm_Lista_Datums::TForm_Lista_Datums(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Lista_Datums");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* capa = new QVBoxLayout(this);
  StringGridDatums = new QTableWidget(this);
  StringGridDatums->setObjectName("StringGridDatums");
  StringGridDatums->setColumnCount(9);
  StringGridDatums->verticalHeader()->hide();
  StringGridDatums->verticalHeader()->setDefaultSectionSize(18);
  capa->addWidget(StringGridDatums, 1);
  auto* abajo = new QHBoxLayout;
  LabelEstado = new QLabel(this);
  LabelEstado->setObjectName("LabelEstado");
  BotEliminar = new QPushButton(this);
  BotEliminar->setObjectName("BotEliminar");
  BotAnyadir = new QPushButton(this);
  BotAnyadir->setObjectName("BotAnyadir");
  BotSalir = new QPushButton(this);
  BotSalir->setObjectName("BotSalir");
  abajo->addWidget(LabelEstado, 1);
  abajo->addWidget(BotEliminar);
  abajo->addWidget(BotAnyadir);
  abajo->addWidget(BotSalir);
  capa->addLayout(abajo);
  resize(760, 420);
  connect(BotEliminar, &QPushButton::clicked, this, [this] { BotEliminarClick(); });
  connect(BotAnyadir, &QPushButton::clicked, this, [this] { BotAnyadirClick(); });
  connect(BotSalir, &QPushButton::clicked, this, [this] { close(); });
  // itemChanged also fires for cells set by the program, so without the llenando_ test Rellena
  // would feed its own rounded texts back into the datums.
  connect(StringGridDatums, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* celda) {
    if (!llenando_ && celda) StringGridDatumsSetEditText(celda->column(), celda->row(), celda->text());
  });
  connect(StringGridDatums, &QTableWidget::currentCellChanged, this, [this] { Fila_Actual(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Lista_Datums::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A later show of the same dialog keeps its rows and its modificado_ state.
  if (!activado_) FormActivate();
}

void TForm_Lista_Datums::FormActivate() {
  activado_ = true;
  modificado_ = false;
  setWindowTitle(Q(Idioma_Opciones.Texto(38)));
  BotAnyadir->setText(Q(Idioma_Opciones.Texto(39)));
  BotEliminar->setText(Q(Idioma_Opciones.Texto(41)));
  BotSalir->setText(Q(Idioma_Windows.Cerrar ? Idioma_Windows.Cerrar->Texto.Texto() : "&Cerrar"));
  StringGridDatums->setHorizontalHeaderLabels({"Name", "Radius(a)", "1/f", "Delta X", "Delta Y", "Delta Z",
                                               "# in the TopNavigator", "Alternative Names", "ECW name"});
  StringGridDatums->setColumnWidth(0, 150);
  StringGridDatums->setColumnWidth(1, 70);
  StringGridDatums->setColumnWidth(2, 70);
  StringGridDatums->setColumnWidth(6, 100);
  BotAnyadir->setVisible(permite_anyadir_);
  BotEliminar->setVisible(permite_anyadir_);
  Rellena();
}

void TForm_Lista_Datums::Rellena() {
  llenando_ = true;
  const int n = Lista_Datums.Num_Datums();
  const int primer_usuario = Lista_Datums.Primer_Usuario();
  StringGridDatums->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    const TDatum& d = Lista_Datums.Datum(i);
    // The position in this array is the column number by which StringGridDatumsSetEditText picks
    // the field, so this order, that switch and the header labels must change together.
    const QString textos[9] = {Q(d.Nombre.Texto()),
                               Numero("%.11g", d.a),
                               Numero("%f", d.Inv_Aplanamiento),
                               Numero("%lg", d.dx),
                               Numero("%lg", d.dy),
                               Numero("%lg", d.dz),
                               QString::number(d.Codigo),
                               Q(d.Texto_Alias.Texto()),
                               Q(d.Nombre_Corto.Texto())};
    for (int c = 0; c < 9; ++c) {
      auto* celda = new QTableWidgetItem(textos[c]);
      // The shipped datums come back from their file on every save.
      if (i < primer_usuario) celda->setFlags(celda->flags() & ~Qt::ItemIsEditable);
      // The table takes ownership of the item and deletes the one it replaces.
      StringGridDatums->setItem(i, c, celda);
    }
  }
  llenando_ = false;
  // After a deletion the current row number can stay the same while another datum moves into it.
  // currentCellChanged does not fire then, so the button and the message are refreshed here.
  Fila_Actual();
}

void TForm_Lista_Datums::Fila_Actual() {
  const int r = StringGridDatums->currentRow();
  const bool propio = r >= Lista_Datums.Primer_Usuario() && r < Lista_Datums.Num_Datums();
  BotEliminar->setEnabled(propio);
  LabelEstado->setText(propio || r < 0 ? QString()
                                       : Q(Idioma_Opciones.Texto(152)));
}

void TForm_Lista_Datums::StringGridDatumsSetEditText(int columna, int fila, const QString& texto) {
  if (fila < Lista_Datums.Primer_Usuario() || fila >= Lista_Datums.Num_Datums()) return;
  TDatum& d = Lista_Datums.Datum(fila);
  const std::string t = texto.toStdString();
  // strtod gives 0 for text that does not start with a number. The range tests reject that 0 for
  // columns 1 and 2, but the three shifts accept it.
  const double v = std::strtod(t.c_str(), nullptr);
  switch (columna) {
    case 0: d.Nombre = t.c_str(); break;
    case 7: d.Texto_Alias = t.c_str(); break;
    case 8: d.Nombre_Corto = t.c_str(); break;
    case 1:
      // A value out of range returns before Calcula and leaves both the datum and modificado_ as
      // they were.
      if (v < 6000000 || v > 7000000) return;
      d.a = v;
      break;
    case 2:
      if (v < 100 || v > 500) return;
      d.Inv_Aplanamiento = v;
      break;
    case 3: d.dx = v; break;
    case 4: d.dy = v; break;
    case 5: d.dz = v; break;
    // The fraction is cut towards zero: 12.9 becomes 12.
    case 6: d.Codigo = int32_t(std::trunc(v)); break;
    default: return;
  }
  d.Calcula();
  modificado_ = true;
}

void TForm_Lista_Datums::BotEliminarClick() {
  const int r = StringGridDatums->currentRow();
  // The same range test as in Fila_Actual, so a call that does not come from the enabled button
  // cannot delete a shipped datum.
  if (r < Lista_Datums.Primer_Usuario() || r >= Lista_Datums.Num_Datums()) return;
  Lista_Datums.Borra_Datum(r);
  modificado_ = true;
  Rellena();
}

void TForm_Lista_Datums::BotAnyadirClick() {
  Lista_Datums.Anyade_Datum("New Datum");
  Rellena();
  StringGridDatums->setCurrentCell(StringGridDatums->rowCount() - 1, 0);
}

bool TForm_Lista_Datums::FormCloseQuery() {
  if (!modificado_) return true;
  const int r = plat::Message_Box(Idioma_Opciones.Texto(40), Idioma_DorodEDE.Texto(1),
                                  plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
  // Edits reached Lista_Datums as they were typed, so answering No skips the write and undoes
  // nothing. Cancel, or a save that fails, keeps the window open with modificado_ still set.
  if (r == plat::IDCANCEL) return false;
  if (r == plat::IDYES) {
    DString error;
    if (!Lista_Datums.Graba_Usuario(error)) {
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
  }
  // Cleared so that another query during the same closing does not ask again.
  modificado_ = false;
  return true;
}

void TForm_Lista_Datums::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery()) {
    e->accept();
    // The qualified call bypasses the override below, which would run the query a second time.
    QDialog::reject();
  } else {
    e->ignore();
  }
}

// Escape reaches a QDialog through reject() and not through a close event, so the question has to
// be asked here too.
void TForm_Lista_Datums::reject() {
  if (FormCloseQuery()) QDialog::reject();
}
