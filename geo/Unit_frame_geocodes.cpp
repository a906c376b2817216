#include "Unit_frame_geocodes.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Idioma_gps.h"
#include "Unit_frame_controles.h"

namespace {

TBuscaGeoCodes& Buscador() {
  static TBuscaGeoCodes b;
  return b;
}

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace

TBuscaGeoCodes TFrame_GeoCodes::Pon_Buscador(TBuscaGeoCodes buscador) {
  TBuscaGeoCodes anterior = std::move(Buscador());
  Buscador() = std::move(buscador);
  return anterior;
}

TFrame_GeoCodes::TFrame_GeoCodes(QWidget* visor) : QDialog(visor ? visor->window() : nullptr), visor_(visor) {
  setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  EditLugar = Crea_Control<QLineEdit>(this, "EditLugar", 8, 8, 260, 22);
  BotBuscar = Crea_Control<QPushButton>(this, "BotBuscar", 272, 8, 40, 22);
  BotBuscar->setText("?");
  ListaLugares = Crea_Control<QListWidget>(this, "ListaLugares", 8, 36, 304, 160);
  BotOk = Crea_Control<QPushButton>(this, "BotOk", 150, 204, 78, 24);
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  BotCancel = Crea_Control<QPushButton>(this, "BotCancel", 234, 204, 78, 24);
  BotCancel->setText(Q(Idioma_Windows.Texto(1)));
  setFixedSize(320, 236);
  connect(BotBuscar, &QPushButton::clicked, this, [this] { BotBuscarClick(); });
  connect(EditLugar, &QLineEdit::returnPressed, this, [this] { BotBuscarClick(); });
  connect(BotOk, &QPushButton::clicked, this, [this] {
    if (ListaLugares->currentRow() >= 0) accept();
  });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ListaLugares, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TFrame_GeoCodes::BotBuscarClick() {
  lugares_.clear();
  ListaLugares->clear();
  std::string texto = EditLugar->text().trimmed().toStdString();
  if (texto.empty() || !Buscador()) return;
  if (!Buscador()(texto.c_str(), visor_, lugares_)) lugares_.clear();
  for (const TGeoCode& g : lugares_) {
    DString linea;
    g.Texto_Direccion(linea);
    ListaLugares->addItem(Q(linea.Texto()));
  }
  if (!lugares_.empty()) ListaLugares->setCurrentRow(0);
}

bool TFrame_GeoCodes::Ejecuta(TGeoCode& lugar) {
  if (exec() != QDialog::Accepted) return false;
  int i = ListaLugares->currentRow();
  if (i < 0 || i >= static_cast<int>(lugares_.size())) return false;
  lugar = lugares_[static_cast<size_t>(i)];
  return true;
}
