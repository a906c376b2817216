/*
 * Lets the user say how a text file splits into columns and which field each column holds.
 * Pregunta takes the file and the available fields, and Previsualiza splits the first lines into a
 * grid with a row of drop-down lists above it. A click on a separator box reads the separators
 * again and rebuilds both grid and lists. Scrolling or resizing a column only moves the lists. OK
 * turns the lists back into field ids, and the caller's variables are written only after that
 * choice has been accepted.
 */
#include "Unit_form_importar_txt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "Campos.h"
#include "Plat_dialogs.h"
#include "Trocea_linea.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

namespace {

constexpr int Alto_Panel = 30;
constexpr int Margen_Combos = 3;
// Width of a grid column at first, and of a list that has no column under it.
constexpr int Ancho_Defecto = 100;

}  // namespace

TForm_Importar_TXT::TForm_Importar_TXT(QWidget* padre) : QDialog(padre) {
  auto* v = new QVBoxLayout(this);
  GroupBoxSeparadores = new QGroupBox(this);
  auto* hs = new QHBoxLayout(GroupBoxSeparadores);
  CheckBoxComa = new QCheckBox(",", GroupBoxSeparadores);
  CheckBoxEspacio = new QCheckBox("Space", GroupBoxSeparadores);
  CheckBoxTAB = new QCheckBox("Tab", GroupBoxSeparadores);
  CheckBoxPuntoyComa = new QCheckBox(";", GroupBoxSeparadores);
  // Comma, semicolon and tab files open split; blanks stay inside columns.
  for (QCheckBox* c : {CheckBoxComa, CheckBoxTAB, CheckBoxPuntoyComa}) c->setChecked(true);
  CheckBoxSeparadorTramos = new QCheckBox("Consider blank lines as new track leg marker", GroupBoxSeparadores);
  for (QCheckBox* c : {CheckBoxComa, CheckBoxEspacio, CheckBoxTAB, CheckBoxPuntoyComa}) {
    hs->addWidget(c);
    // The clicked signal comes from the user only, so the setChecked call in Lee_Separadores does
    // not start another preview.
    connect(c, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  }
  hs->addWidget(CheckBoxSeparadorTramos);
  hs->addStretch(1);
  v->addWidget(GroupBoxSeparadores);

  GroupBoxColumnas = new QGroupBox(this);
  auto* vc = new QVBoxLayout(GroupBoxColumnas);
  vc->setSpacing(0);
  PanelCombos = new QWidget(GroupBoxColumnas);
  PanelCombos->setFixedHeight(Alto_Panel);
  vc->addWidget(PanelCombos);
  StringGridFitx = new QTableWidget(GroupBoxColumnas);
  StringGridFitx->verticalHeader()->hide();
  StringGridFitx->horizontalHeader()->setDefaultSectionSize(Ancho_Defecto);
  StringGridFitx->verticalHeader()->setDefaultSectionSize(20);
  StringGridFitx->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridFitx->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Sideways scrolling moves by whole columns, so the first visible column starts at the
  // viewport's edge, where Alinea_Combos puts its list.
  StringGridFitx->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  vc->addWidget(StringGridFitx, 1);
  v->addWidget(GroupBoxColumnas, 1);
  // The lists follow the columns when the grid scrolls sideways or a column
  // is resized.
  connect(StringGridFitx->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Alinea_Combos(); });
  connect(StringGridFitx->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { Alinea_Combos(); });

  auto* hb = new QHBoxLayout;
  hb->addStretch(1);
  BotOk = new QPushButton(this);
  BotCancel = new QPushButton(this);
  BotOk->setDefault(true);
  hb->addWidget(BotOk);
  hb->addWidget(BotCancel);
  v->addLayout(hb);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 480);
}

// Qt keeps children in the order they were created, so position j in the result is the list for
// column j. Previsualiza, Alinea_Combos and BotOkClick find the lists this way instead of storing
// pointers that a rebuild would leave dangling.
std::vector<QComboBox*> TForm_Importar_TXT::Combos() const {
  std::vector<QComboBox*> combos;
  for (QObject* o : PanelCombos->children())
    if (auto* c = qobject_cast<QComboBox*>(o)) combos.push_back(c);
  return combos;
}

// Turns the boxes into the two strings Trocea_Linea takes. Comma, tab and space ticked give ",\t"
// as primary and " " as secondary separators.
void TForm_Importar_TXT::Lee_Separadores() {
  primarios_.clear();
  if (CheckBoxComa->isChecked()) primarios_ += ',';
  if (CheckBoxPuntoyComa->isChecked()) primarios_ += ';';
  if (CheckBoxTAB->isChecked()) primarios_ += '\t';
  // Blanks only split what a primary separator cut.
  if (primarios_.empty()) {
    // The tick is removed as well as disabled, so the secondary string comes out empty; ticking a
    // primary separator later enables the box but does not restore the tick.
    CheckBoxEspacio->setChecked(false);
    CheckBoxEspacio->setEnabled(false);
  } else {
    CheckBoxEspacio->setEnabled(true);
  }
  secundarios_ = CheckBoxEspacio->isChecked() ? " " : "";
}

void TForm_Importar_TXT::CheckBoxClick() {
  Lee_Separadores();
  Previsualiza();
}

// Rebuilds everything from the file, which is read again each time. The lists are new too, so each
// one starts at the first available field after a change of separators.
void TForm_Importar_TXT::Previsualiza() {
  StringGridFitx->clear();
  // The grid restarts at one column because the loop below only ever widens it; columns from an
  // earlier split would otherwise remain.
  StringGridFitx->setColumnCount(1);
  StringGridFitx->setRowCount(0);
  std::string texto;
  std::vector<std::string> lineas;
  // A file that can't be read leaves no rows, yet one column and its list remain.
  if (Lee_Fichero_Texto(fichero_.c_str(), texto)) lineas = Lineas_Texto(texto, false);
  const int filas = int(std::min<size_t>(lineas.size(), Max_Lineas));
  StringGridFitx->setRowCount(filas);
  std::vector<std::string> campos;
  for (int f = 0; f < filas; ++f) {
    // Without a primary separator the whole line is the only field.
    if (primarios_.empty())
      campos.assign(1, lineas[f]);
    else
      Trocea_Linea(lineas[f], campos, primarios_, secundarios_.c_str());
    // The longest row sets the width: rows of 3, 5 and 4 fields give 5 columns, and the shorter
    // rows leave their last cells empty.
    if (int(campos.size()) > StringGridFitx->columnCount()) StringGridFitx->setColumnCount(int(campos.size()));
    for (size_t i = 0; i < campos.size(); ++i) {
      // Tabs can remain in a field when Tab is not a separator; each one is shown as a blank.
      std::replace(campos[i].begin(), campos[i].end(), '\t', ' ');
      StringGridFitx->setItem(f, int(i), new QTableWidgetItem(Q(campos[i].c_str())));
    }
  }
  // Deleted at once, not with deleteLater: the old lists must be gone from the panel before the
  // new ones are made, or Combos would return both sets and the positions would no longer match
  // the columns.
  for (QComboBox* c : Combos()) delete c;
  const int columnas = StringGridFitx->columnCount();
  // There are at least as many lists as fields chosen before. With 5 chosen and 3 columns, lists 3
  // and 4 stand past the grid at the default width.
  const int n = std::max(int(elegidos_.size()), columnas);
  QStringList nombres;
  // The names follow the order of disponibles_, so a list's index leads straight back to the id in
  // BotOkClick. Id -1 takes its label from the language texts instead of the field names.
  for (int id : disponibles_) {
    DString t;
    if (id == -1)
      t = Idioma_DorodEDE.Texto(174);
    else
      Nombre_Campo(id, t);
    nombres << Q(t.Texto());
  }
  anchos_.clear();
  // With columns 100 wide the lists start at 3, 104 and 205; Alinea_Combos then corrects this for
  // the grid's real position and scroll.
  int x = Margen_Combos;
  for (int j = 0; j < n; ++j) {
    const int ancho = j < columnas ? StringGridFitx->columnWidth(j) : Ancho_Defecto;
    auto* c = new QComboBox(PanelCombos);
    c->setObjectName(QString("ComboCampo%1").arg(j));
    c->setEditable(false);
    c->addItems(nombres);
    c->setCurrentIndex(nombres.isEmpty() ? -1 : 0);
    c->setGeometry(x, 2, ancho, Alto_Panel - 2);
    c->show();
    x += ancho + 1;
    if (j < columnas) anchos_.push_back(ancho);
  }
  Alinea_Combos();
}

// Puts each list over its column, starting from the first visible one. With the grid scrolled by
// two columns, lists 0 and 1 hide and list 2 takes the leftmost place.
void TForm_Importar_TXT::Alinea_Combos() {
  const std::vector<QComboBox*> combos = Combos();
  const int columnas = StringGridFitx->columnCount();
  // The grid's signals can arrive while Previsualiza is adding columns, before their widths are
  // recorded; without this test the write to anchos_[j] below could run past the end.
  if (int(anchos_.size()) < columnas) return;
  // The first column shown: the lists of the columns scrolled out hide.
  const int primera = std::max(0, StringGridFitx->columnAt(0));
  // The panel and the grid's viewport start at different places.
  const int origen = StringGridFitx->viewport()->mapTo(GroupBoxColumnas, QPoint(0, 0)).x() -
                     PanelCombos->mapTo(GroupBoxColumnas, QPoint(0, 0)).x();
  // The start never goes left of the panel's own margin.
  int x = std::max(Margen_Combos, origen);
  for (int j = 0; j < int(combos.size()); ++j) {
    if (j < primera) {
      combos[j]->hide();
      continue;
    }
    const int ancho = j < columnas ? StringGridFitx->columnWidth(j) : Ancho_Defecto;
    combos[j]->setGeometry(x, 2, ancho, Alto_Panel - 2);
    combos[j]->show();
    if (j < columnas) anchos_[j] = ancho;
    x += ancho + 1;
  }
}

void TForm_Importar_TXT::BotOkClick() {
  // Works on the dialog's own copy, so a refused OK leaves the caller's choice alone.
  elegidos_.clear();
  for (QComboBox* c : Combos()) {
    const int i = c->currentIndex();
    // A list without a selection, as when there are no available fields, has index -1; OK then
    // does nothing and the dialog stays open.
    if (i < 0 || i >= int(disponibles_.size())) return;
    elegidos_.push_back(disponibles_[i]);
  }
  auto tiene = [this](int id) { return std::find(elegidos_.begin(), elegidos_.end(), id) != elegidos_.end(); };
  // Both ids must be assigned to some column, in any order; otherwise a message appears and the
  // user can correct the lists.
  if (!tiene(2502) || !tiene(2503)) {
    plat::Message_Box(Idioma_Balizas.Texto(49), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  accept();
}

bool TForm_Importar_TXT::Pregunta(const char* caption, const char* fichero, const std::vector<int>& disponibles,
                                  std::vector<int>& elegidos, std::string& primarios, std::string& secundarios,
                                  bool* tramos) {
  setWindowTitle(Q(caption));
  // A null name becomes an empty one, since std::string can't be built from null.
  fichero_ = fichero ? fichero : "";
  disponibles_ = disponibles;
  elegidos_ = elegidos;
  GroupBoxSeparadores->setTitle(Q(Idioma_Balizas.Texto(47)));
  GroupBoxColumnas->setTitle(Q(Idioma_Balizas.Texto(48)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  CheckBoxSeparadorTramos->setVisible(tramos != nullptr);
  // The box starts ticked whenever the caller asks for this option; the value that *tramos had is
  // not read.
  CheckBoxSeparadorTramos->setChecked(tramos != nullptr);
  // The separators must be read first, because Previsualiza splits with the stored strings and not
  // with the boxes.
  Lee_Separadores();
  Previsualiza();
  if (exec() != QDialog::Accepted) return false;
  // The ids come back one per list, in column order, including those of lists beyond the last
  // column.
  elegidos = elegidos_;
  primarios = primarios_;
  secundarios = secundarios_;
  if (tramos) *tramos = CheckBoxSeparadorTramos->isChecked();
  return true;
}
