#include "Unit_form_controlpanel_difigly.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdlib>

#include "Idioma_gps.h"
#include "Panel_graviter.h"

TForm_ControlPanel_Difigly::TForm_ControlPanel_Difigly(QWidget* padre) : QDialog(padre) {
  setWindowTitle("Digifly Panel Control");
  auto* v = new QVBoxLayout(this);
  StringGridParams = new QTableWidget(0, 2, this);
  StringGridParams->horizontalHeader()->hide();
  StringGridParams->verticalHeader()->hide();
  StringGridParams->setColumnWidth(0, 156);
  StringGridParams->setColumnWidth(1, 156);
  StringGridParams->verticalHeader()->setDefaultSectionSize(18);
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
  connect(BotOk, &QPushButton::clicked, this, [this] {
    if (datos_) Toma(*datos_);
    accept();
  });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotDefaultfactory, &QPushButton::clicked, this, [this] { BotDefaultfactoryClick(); });
  // The grid's two columns and its frame set the width.
  resize(2 * 156 + 2 * StringGridParams->frameWidth() + 24, height());
}

void TForm_ControlPanel_Difigly::Carga(const TDatosPanelGraviter& datos) {
  StringGridParams->setRowCount(datos.Num_Parametros());
  for (int i = 0; i < datos.Num_Parametros(); ++i) {
    const TParamDigifly& p = datos.Elem_Const(datos.Primer_Indice() + i);
    auto* nombre = new QTableWidgetItem(QString::fromUtf8(p.Nombre.Texto()));
    nombre->setFlags(Qt::ItemIsEnabled);
    StringGridParams->setItem(i, 0, nombre);
    StringGridParams->setItem(i, 1, new QTableWidgetItem(QString::number(p.Valor)));
  }
}

void TForm_ControlPanel_Difigly::BotDefaultfactoryClick() {
  if (!datos_) return;
  for (int i = 0; i < datos_->Num_Parametros() && i < StringGridParams->rowCount(); ++i)
    StringGridParams->item(i, 1)->setText(QString::number(datos_->Parametro(i).Valor_Fabrica));
}

void TForm_ControlPanel_Difigly::Toma(TDatosPanelGraviter& datos) const {
  for (int i = 0; i < datos.Num_Parametros() && i < StringGridParams->rowCount(); ++i) {
    const QTableWidgetItem* c = StringGridParams->item(i, 1);
    datos.Parametro(i).Valor = c ? std::atoi(c->text().toUtf8().constData()) : 0;
  }
}

bool TForm_ControlPanel_Difigly::Edita(TDatosPanelGraviter& datos) {
  datos_ = &datos;
  Carga(datos);
  const bool ok = exec() == QDialog::Accepted;
  datos_ = nullptr;
  return ok;
}

bool Edita_Panel_Digifly(TDatosPanelGraviter& datos) {
  TForm_ControlPanel_Difigly f(QApplication::activeWindow());
  return f.Edita(datos);
}
