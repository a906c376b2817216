/*
 * Shows an instrument's parameters in a two-column grid, name and value, and takes the edited
 * values back once they are all in range. Edita points datos_ at the caller's list for the length
 * of the dialog, fills the grid and runs it. On OK every cell is parsed in 64 bits and checked
 * before any is stored, so the list changes completely or not at all. Grid row i stands for the
 * list's i-th parameter throughout, so rows must not be sorted or moved.
 */
#include "Unit_form_controlpanel_difigly.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Panel_graviter.h"
#include "Plat_dialogs.h"

TForm_ControlPanel_Difigly::TForm_ControlPanel_Difigly(QWidget* padre) : QDialog(padre) {
  setWindowTitle(QString::fromUtf8(Idioma_Windows.Texto(51)));
  auto* v = new QVBoxLayout(this);
  StringGridParams = new QTableWidget(0, 2, this);
  StringGridParams->horizontalHeader()->hide();
  StringGridParams->verticalHeader()->hide();
  StringGridParams->setColumnWidth(0, 156);
  StringGridParams->setColumnWidth(1, 156);
  StringGridParams->verticalHeader()->setDefaultSectionSize(18);
  // Room for twenty rows of 18 pixels plus 4, 364 in all; longer lists scroll.
  StringGridParams->setMinimumHeight(18 * 20 + 4);
  v->addWidget(StringGridParams);
  auto* h = new QHBoxLayout;
  BotOk = new QPushButton(QString::fromUtf8(Idioma_Windows.Aceptar->Texto.Texto()), this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto()), this);
  BotDefaultfactory = new QPushButton("Set Default Factory", this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  h->addWidget(BotDefaultfactory);
  h->addStretch();
  v->addLayout(h);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotDefaultfactory, &QPushButton::clicked, this, [this] { BotDefaultfactoryClick(); });
  // The grid's two columns and its frame set the width.
  resize(2 * 156 + 2 * StringGridParams->frameWidth() + 24, height());
}

void TForm_ControlPanel_Difigly::Carga(const TDatosPanelGraviter& datos) {
  StringGridParams->setRowCount(datos.Num_Parametros());
  for (int i = 0; i < datos.Num_Parametros(); ++i) {
    // The list's own indexes begin at Primer_Indice(), while grid rows begin at 0.
    const TParamDigifly& p = datos.Elem_Const(datos.Primer_Indice() + i);
    auto* nombre = new QTableWidgetItem(QString::fromUtf8(p.Nombre.Texto()));
    // Enabled but without the editable flag, so a name cannot be typed over; the value cell keeps
    // the default flags and can be edited.
    nombre->setFlags(Qt::ItemIsEnabled);
    StringGridParams->setItem(i, 0, nombre);
    StringGridParams->setItem(i, 1, new QTableWidgetItem(QString::number(p.Valor)));
  }
}

// Changes only the texts in the grid. The parameters keep their values until OK, so Cancel still
// undoes it.
void TForm_ControlPanel_Difigly::BotDefaultfactoryClick() {
  if (!datos_) return;
  for (int i = 0; i < datos_->Num_Parametros() && i < StringGridParams->rowCount(); ++i)
    StringGridParams->item(i, 1)->setText(QString::number(datos_->Parametro(i).Valor_Fabrica));
}

// Reads blanks, an optional sign and digits, and stops at the first other character: " -12a" gives
// -12, and a cell without digits gives 0. The wide result matters: 4294967297 stays too large for
// the range check, where 32 bits would have wrapped it to 1.
int64_t TForm_ControlPanel_Difigly::Valor_Celda(const QString& texto) {
  const std::string s = texto.toStdString();
  size_t i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negativo = false;
  // The sign is consumed in the same step that tests it, leaving i on the first digit.
  if (s[i] == '+' || s[i] == '-') negativo = s[i++] == '-';
  int64_t v = 0;
  // Past ten digits nothing fits any parameter: the value stays out of range.
  for (int n = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (n++ < 12) v = v * 10 + (s[i] - '0');
  return negativo ? -v : v;
}

// Returns the first offending row, or -1 when all pass, and gives the parsed value through valor
// unless that is null. A missing cell counts as 0, as it does in Toma.
int TForm_ControlPanel_Difigly::Fila_Fuera_De_Rango(const TDatosPanelGraviter& datos, int64_t* valor) const {
  for (int i = 0; i < datos.Num_Parametros() && i < StringGridParams->rowCount(); ++i) {
    const QTableWidgetItem* c = StringGridParams->item(i, 1);
    const int64_t v = c ? Valor_Celda(c->text()) : 0;
    if (!TDatosPanelGraviter::En_Rango(datos.Elem_Const(datos.Primer_Indice() + i), v)) {
      if (valor) *valor = v;
      return i;
    }
  }
  return -1;
}

void TForm_ControlPanel_Difigly::Toma(TDatosPanelGraviter& datos) const {
  for (int i = 0; i < datos.Num_Parametros() && i < StringGridParams->rowCount(); ++i) {
    const QTableWidgetItem* c = StringGridParams->item(i, 1);
    // The narrowing to 32 bits relies on Fila_Fuera_De_Rango having accepted the same text first.
    datos.Parametro(i).Valor = c ? int32_t(Valor_Celda(c->text())) : 0;
  }
}

void TForm_ControlPanel_Difigly::BotOkClick() {
  // Without a list there is nothing to check or store, and OK just closes the dialog.
  if (datos_) {
    int64_t v = 0;
    const int fila = Fila_Fuera_De_Rango(*datos_, &v);
    if (fila >= 0) {
      // Nothing is taken: the user mends the row named, or cancels.
      StringGridParams->setCurrentCell(fila, 1);
      const DString t = TDatosPanelGraviter::Texto_Fuera_De_Rango(datos_->Parametro(fila), v);
      TElementoIO::Global().Mensaje(t.Texto(), "Digifly Panel Control", plat::MB_OK | plat::MB_ICONWARNING);
      return;
    }
    // Reached only when no row was refused.
    Toma(*datos_);
  }
  accept();
}

bool TForm_ControlPanel_Difigly::Edita(TDatosPanelGraviter& datos) {
  // Set before the dialog runs because the OK and factory handlers find the list through it.
  datos_ = &datos;
  Carga(datos);
  // The client area reaches 8 pixels past the factory button.
  layout()->activate();
  // right() is the last pixel inside the button, hence the + 1: a button at x 200 and 120 wide has
  // right() 319, which gives a width of 328. The layout was activated above so that this geometry
  // is already valid before the dialog is shown.
  const int ancho = BotDefaultfactory->geometry().right() + 1 + 8;
  // Only ever widens, so the width set for the grid's columns is the minimum.
  if (width() < ancho) resize(ancho, height());
  const bool ok = exec() == QDialog::Accepted;
  // Cleared so that no pointer to the caller's list remains after the call.
  datos_ = nullptr;
  return ok;
}

bool Edita_Panel_Digifly(TDatosPanelGraviter& datos) {
  TForm_ControlPanel_Difigly f(QApplication::activeWindow());
  return f.Edita(datos);
}
