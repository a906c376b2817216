/*
 * Looks up addresses while the user types and hands the place chosen back to the caller. Busca
 * puts the frame into a modal dialog made for that run, empties it and waits. Changes in the city
 * or street and the search button send the query to the function installed with Pon_Buscador,
 * which all frames share; without one nothing is searched. The answers go into resultados_ and,
 * row for row, into the list, from which BotOkClick copies the chosen one to the caller and closes
 * the dialog.
 */
#include "Unit_frame_geocodes.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "Idioma_gps.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_textos.h"

namespace {

// A static inside a function is built on first use, so a search can be installed even during the
// initialisation of other statics.
TBuscaGeoCodes& Buscador() {
  static TBuscaGeoCodes b;
  return b;
}

using geo_textos::Q;

// An edit with its label above it; the label is named after the edit.
QLineEdit* Edit_Etiquetado(QWidget* padre, const QString& nombre, int x, int y, int ancho) {
  // The suffix is what Etiqueta searches by, and Inicializa uses the labels it finds without a
  // null check, so the names must keep it.
  Crea_Control<QLabel>(padre, nombre + "Label", x, y, ancho, 16);
  return Crea_Control<QLineEdit>(padre, nombre, x, y + 16, ancho, 22);
}

}  // namespace

TBuscaGeoCodes TFrame_GeoCodes::Pon_Buscador(TBuscaGeoCodes buscador) {
  TBuscaGeoCodes anterior = std::move(Buscador());
  Buscador() = std::move(buscador);
  return anterior;
}

TFrame_GeoCodes::TFrame_GeoCodes(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_GeoCodes");
  resize(424, 458);
  LabelPais = Crea_Control<QLabel>(this, "LabelPais", 8, 8, 200, 16);
  ComboBoxPais = Crea_Control<QComboBox>(this, "ComboBoxPais", 8, 24, 200, 22);
  EditRegion = Edit_Etiquetado(this, "EditRegion", 216, 8, 200);
  EditCity = Edit_Etiquetado(this, "EditCity", 8, 52, 200);
  EditPostCode = Edit_Etiquetado(this, "EditPostCode", 216, 52, 200);
  EditStreetName = Edit_Etiquetado(this, "EditStreetName", 8, 96, 300);
  EditNumber = Edit_Etiquetado(this, "EditNumber", 316, 96, 100);
  LabelServerToFind = Crea_Control<QLabel>(this, "LabelServerToFind", 8, 144, 300, 16);
  ComboBoxServidores = Crea_Control<QComboBox>(this, "ComboBoxServidores", 8, 160, 300, 22);
  BotCalculaSitios = Crea_Control<QPushButton>(this, "BotCalculaSitios", 316, 159, 100, 24);
  LabelResults = Crea_Control<QLabel>(this, "LabelResults", 8, 192, 408, 16);
  LabelKeyboardPDA = Crea_Control<QLabel>(this, "LabelKeyboardPDA", 8, 208, 408, 16);
  ListViewResults = Crea_Control<QTreeWidget>(this, "ListViewResults", 8, 226, 408, 192);
  ListViewResults->setRootIsDecorated(false);
  ListViewResults->setHeaderLabels({"Place", "Coordinates"});
  ListViewResults->header()->setStretchLastSection(false);
  ListViewResults->header()->resizeSection(0, 250);
  ListViewResults->header()->resizeSection(1, 100);
  BotOk = Crea_Control<QPushButton>(this, "BotOk", 338, 426, 78, 24);
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  // Only city and street search at each change; a new number counts from the next search, and
  // region and post code are not part of the query.
  connect(EditCity, &QLineEdit::textChanged, this, [this] { BotCalculaSitiosClick(); });
  connect(EditStreetName, &QLineEdit::textChanged, this, [this] { BotCalculaSitiosClick(); });
  connect(BotCalculaSitios, &QPushButton::clicked, this, [this] { BotCalculaSitiosClick(); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(ListViewResults, &QTreeWidget::itemDoubleClicked, this, [this] { BotOkClick(); });
  Inicializa();
}

TFrame_GeoCodes::~TFrame_GeoCodes() {
  // Destroyed during a search: the window around it goes as well.
  if (ventana_) {
    QDialog* v = ventana_;
    ventana_ = nullptr;
    // As a child of the dialog the frame would be deleted a second time by delete v, so it is
    // detached first.
    setParent(nullptr);
    delete v;
  }
}

QLabel* TFrame_GeoCodes::Etiqueta(const QLineEdit* edit) const {
  return edit ? findChild<QLabel*>(edit->objectName() + "Label") : nullptr;
}

void TFrame_GeoCodes::Inicializa() {
  LabelPais->setText(Q(Idioma_Race.Texto(4)));
  Etiqueta(EditRegion)->setText(Q(Idioma_Race.Texto(28)));
  Etiqueta(EditCity)->setText(Q(Idioma_Race.Texto(26)));
  Etiqueta(EditPostCode)->setText(Q(Idioma_Race.Texto(27)));
  Etiqueta(EditStreetName)->setText(Q(Idioma_Race.Texto(29)));
  Etiqueta(EditNumber)->setText(Q(Idioma_Race.Texto(30)));
  LabelServerToFind->setText(Q(Idioma_Race.Texto(31)));
  LabelResults->setText(Q(Idioma_Race.Texto(32)));
  BotCalculaSitios->setText(Q(Idioma_Race.Texto(33)));
  // Emptying the city and street edits must not search.
  for (QLineEdit* e : {EditRegion, EditCity, EditPostCode, EditStreetName, EditNumber}) {
    QSignalBlocker b(e);
    e->clear();
  }
  ComboBoxServidores->clear();
  resultados_.clear();
  ListViewResults->clear();
  LabelKeyboardPDA->clear();
  BotOk->setEnabled(false);
  ComboBoxPais->clear();
  ComboBoxPais->addItem(QString::fromUtf8("España"));
  ComboBoxPais->setCurrentIndex(0);
}

bool TFrame_GeoCodes::Busca(QWidget* visor, TGeoCode* resultado) {
  visor_ = visor;
  resultado_ = resultado;
  QWidget* padre = parentWidget();
  const QRect sitio = geometry();
  auto* v = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  ventana_ = v;
  v->setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  v->setFixedSize(width(), height());
  // Changing the parent hides a widget, so it has to be shown again inside the dialog. Its old
  // place was saved in sitio because it now moves to the corner.
  setParent(v);
  move(0, 0);
  show();
  Inicializa();
  // Centred over the main window.
  if (QWidget* principal = visor ? visor->window() : nullptr)
    v->move(principal->geometry().center() - v->rect().center());
  // Blocks until the dialog closes. Accepted comes from BotOkClick; closing the window or pressing
  // Escape gives false.
  const bool ok = v->exec() == QDialog::Accepted;
  // The window made for this run goes with it; the frame stays the caller's.
  setParent(padre);
  // The frame gets its old place back, but setParent has hidden it and it stays so until someone
  // shows it.
  if (padre) setGeometry(sitio);
  ventana_ = nullptr;
  delete v;
  resultado_ = nullptr;
  return ok;
}

void TFrame_GeoCodes::BotCalculaSitiosClick() {
  if (!Buscador()) return;
  TGeoCode consulta;
  consulta.Pais = ComboBoxPais->currentText().toUtf8().constData();
  consulta.Localidad = EditCity->text().toUtf8().constData();
  consulta.Calle = EditStreetName->text().toUtf8().constData();
  consulta.Numero = static_cast<int32_t>(DString(EditNumber->text().toUtf8().constData()).Entero());
  resultados_.clear();
  DString mensaje;
  // The returned value is not used: an empty list already says that nothing was found, and the
  // message is shown either way. The list is cut afterwards even if the search gave more than
  // asked, 25 becoming 20.
  Buscador()(consulta, visor_, resultados_, Max_Resultados, mensaje);
  if (resultados_.size() > size_t(Max_Resultados)) resultados_.resize(Max_Resultados);
  LabelKeyboardPDA->setText(Q(mensaje.Texto()));
  Rellena_Lista();
}

void TFrame_GeoCodes::Rellena_Lista() {
  ListViewResults->clear();
  // Rows keep the order of resultados_ because BotOkClick uses the row as the index, so the list
  // must not be sorted on its own. The items belong to the list, whose clear() deletes them.
  for (const TGeoCode& g : resultados_) {
    DString direccion, coord;
    g.Texto_Direccion(direccion);
    g.Coord.Texto(coord, false);
    new QTreeWidgetItem(ListViewResults, {Q(direccion.Texto()) + "  " + Q(coord.Texto())});
  }
  // setCurrentItem also selects the row, which BotOkClick requires, so OK works at once with the
  // first answer.
  if (!resultados_.empty()) ListViewResults->setCurrentItem(ListViewResults->topLevelItem(0));
  BotOk->setEnabled(!resultados_.empty());
}

void TFrame_GeoCodes::BotOkClick() {
  QTreeWidgetItem* fila = ListViewResults->currentItem();
  const int i = fila ? ListViewResults->indexOfTopLevelItem(fila) : -1;
  if (i < 0 || i >= int(resultados_.size()) || !fila->isSelected()) return;
  if (resultado_) *resultado_ = resultados_[size_t(i)];
  if (ventana_) ventana_->accept();
}
