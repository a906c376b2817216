/*
 * Edits the settings of one graph in a modal dialog. Edita_Grafica keeps the graph and runs the
 * dialog, showEvent fills the controls from the graph, and BotOkClick checks the choices before
 * copying them to the graph and to config. Two settings act sooner: the overlap box changes the
 * graph on each click, with the opening value kept for Cancel, and a chosen font goes straight to
 * config. The ids of the radio buttons are the same numbers the graph stores as its X mode.
 */
#include "Unit_form_propiedades_grafica.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Gestion_graficas_2.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"
#include "Unit_form_seleccion_campos.h"

namespace {

QString Q_Propiedades(const char* t) { return QString::fromUtf8(t ? t : ""); }

QString Texto_Boton(TIdiomaLinea* linea, const char* defecto) {
  // The built-in caption serves only when the language line is absent; a line that exists but is
  // empty gives an empty caption.
  return Q_Propiedades(linea ? linea->Texto.Texto() : defecto);
}

}  // namespace

TForm_Propiedades_Grafica::TForm_Propiedades_Grafica(QWidget* propietario) : QDialog(propietario) {
  setObjectName("Form_Propiedades_Grafica");
  setModal(true);
  auto* raiz = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  BotFuentes = new QPushButton("Fuentes", this);
  BotFuentes->setObjectName("BotFuentes");
  LabelEstilo = new QLabel(this);
  ComboBoxEstilo = new QComboBox(this);
  ComboBoxEstilo->setObjectName("ComboBoxEstilo");
  arriba->addWidget(BotFuentes);
  arriba->addStretch();
  arriba->addWidget(LabelEstilo);
  arriba->addWidget(ComboBoxEstilo);
  raiz->addLayout(arriba);

  Frame_Seleccion_Campos1 = new TFrame_Seleccion_Campos(this);
  Frame_Seleccion_Campos1->setMinimumSize(420, 220);
  raiz->addWidget(Frame_Seleccion_Campos1, 1);

  auto* medio = new QHBoxLayout;
  RadioGroupEjeX = new QGroupBox(this);
  RadioGroupEjeX->setObjectName("RadioGroupEjeX");
  GrupoEjeX = new QButtonGroup(this);
  auto* ejex = new QGridLayout(RadioGroupEjeX);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(RadioGroupEjeX);
    // The button's id is its index: 0 time, 1 distance, 2 another field. Item_Eje_X returns this
    // id, and BotOkClick switches on it.
    GrupoEjeX->addButton(b, i);
    ejex->addWidget(b, i, 0);
  }
  ComboBoxEjeX = new QComboBox(RadioGroupEjeX);
  ComboBoxEjeX->setObjectName("ComboBoxEjeX");
  // Row 2 puts the list of fields beside the third radio button, the one it belongs to.
  ejex->addWidget(ComboBoxEjeX, 2, 1);
  // Emitted for user clicks but not for setChecked, so FormActivate can select an item without
  // running the handler.
  connect(GrupoEjeX, &QButtonGroup::idClicked, this, [this](int) { RadioGroupEjeXClick(); });
  RadioGroupEscala = new QGroupBox(this);
  RadioGroupEscala->setObjectName("RadioGroupEscala");
  GrupoEscala = new QButtonGroup(this);
  auto* escala = new QVBoxLayout(RadioGroupEscala);
  for (int i = 0; i < 2; ++i) {
    auto* b = new QRadioButton(RadioGroupEscala);
    GrupoEscala->addButton(b, i);
    escala->addWidget(b);
  }
  medio->addWidget(RadioGroupEjeX, 2);
  medio->addWidget(RadioGroupEscala, 1);
  raiz->addLayout(medio);

  CheckBoxSolapadas = new QCheckBox(this);
  CheckBoxSolapadas->setObjectName("CheckBoxSolapadas");
  // For the same reason, the setChecked in FormActivate does not write back to the graph.
  connect(CheckBoxSolapadas, &QCheckBox::clicked, this, [this] { CheckBoxSolapadasClick(); });
  raiz->addWidget(CheckBoxSolapadas);

  auto* botones = new QHBoxLayout;
  BotOk = new QPushButton("OK", this);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  BotHelp = new QPushButton(this);
  BotHelp->setObjectName("BotHelp");
  PanelSize = new QWidget(this);
  PanelSize->setFixedSize(17, 17);
  botones->addStretch();
  botones->addWidget(BotOk);
  botones->addWidget(BotCancel);
  botones->addWidget(BotHelp);
  botones->addWidget(PanelSize);
  raiz->addLayout(botones);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  connect(BotHelp, &QPushButton::clicked, this, [this] { BotHelpClick(); });
  connect(BotFuentes, &QPushButton::clicked, this, [this] { BotFuentesClick(); });
  // FormCreate.
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Propiedades_Grafica::~TForm_Propiedades_Grafica() = default;

int TForm_Propiedades_Grafica::Edita_Grafica(TGraficasGPS2* grafica) {
  // Must be set before exec, whose show event fills the controls from it. A null graph gives the
  // same result as Cancel.
  Grafica = grafica;
  if (!Grafica) return QDialog::Rejected;
  return exec();
}

void TForm_Propiedades_Grafica::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

int TForm_Propiedades_Grafica::Item_Eje_X() const { return GrupoEjeX->checkedId(); }
int TForm_Propiedades_Grafica::Item_Escala() const { return GrupoEscala->checkedId(); }
void TForm_Propiedades_Grafica::Pon_Item_Eje_X(int i) {
  // An id without a button is ignored and the current selection stays.
  if (QAbstractButton* b = GrupoEjeX->button(i)) b->setChecked(true);
}
void TForm_Propiedades_Grafica::Pon_Item_Escala(int i) {
  if (QAbstractButton* b = GrupoEscala->button(i)) b->setChecked(true);
}

void TForm_Propiedades_Grafica::FormActivate() {
  if (!Grafica) return;
  // Read on opening, because the first click on the box already overwrites the graph's own value.
  solapadas_inicial_ = Grafica->Solapadas;
  Grafica->Lista_Campos(Campos_Seleccionados);
  Lista_Campos_Graficas(Campos_Disponibles);
  // The frame receives pointers to the two member lists, and BotOkClick reads Campos_Seleccionados
  // after Aplica.
  Frame_Seleccion_Campos1->Inicializa(&Campos_Seleccionados, &Campos_Disponibles, true);

  ComboBoxEstilo->clear();
  ComboBoxEstilo->addItem(Q_Propiedades(Idioma_Vuelos.Texto(48)));
  ComboBoxEstilo->addItem(Q_Propiedades(Idioma_Vuelos.Texto(49)));
  // The list positions are the stored values of Estilo, so the order of the two entries above
  // matters.
  ComboBoxEstilo->setCurrentIndex(config ? config->Estilo.Valor() : 0);

  setWindowTitle(Q_Propiedades(Idioma_Vuelos.Texto(50)));
  BotFuentes->setText(Q_Propiedades(Idioma_Printer.Texto(5)));
  LabelEstilo->setText(Q_Propiedades(Idioma_Vuelos.Texto(51)));
  BotOk->setText(Texto_Boton(Idioma_Windows.Aceptar, "&OK"));
  BotCancel->setText(Texto_Boton(Idioma_Windows.Cancelar, "&Cancel"));
  BotHelp->setText(Q_Propiedades(Idioma_Menu.Texto(41)));

  RadioGroupEjeX->setVisible(true);
  RadioGroupEjeX->setTitle(Q_Propiedades(Idioma_Vuelos.Texto(78)));
  GrupoEjeX->button(0)->setText(Q_Propiedades(Idioma_Vuelos.Texto(79)));
  GrupoEjeX->button(1)->setText(Q_Propiedades(Idioma_Vuelos.Texto(80)));
  GrupoEjeX->button(2)->setText("Other...");
  const int modo = Grafica->Modo_X;
  // A mode other than 0 or 1 selects the third item.
  Pon_Item_Eje_X(modo == 0 ? 0 : modo == 1 ? 1 : 2);
  // Set here as well because selecting the item from code does not run RadioGroupEjeXClick.
  ComboBoxEjeX->setVisible(Item_Eje_X() == 2);

  TCampos eje;
  Lista_Campos_Propiedades_Grafica(eje);
  // Both lists are filled in step, so entry i of the combo box is field Campos_Eje_X[i]. Indexes
  // without a field are skipped in both.
  Campos_Eje_X.clear();
  ComboBoxEjeX->clear();
  for (int i = 0; i < eje.Num_Elems(); ++i) {
    if (!eje.Existe(i)) continue;
    const int id = eje.Elem_Const(i).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    Campos_Eje_X.push_back(id);
    ComboBoxEjeX->addItem(Q_Propiedades(nombre.Texto()));
    // count() - 1 is the entry just added.
    if (id == Grafica->Campo_X) ComboBoxEjeX->setCurrentIndex(ComboBoxEjeX->count() - 1);
  }
  // Qt selects the first entry added to an empty combo box. Clearing that makes the user pick a
  // field before BotOkClick accepts the third item.
  if (modo != 2) ComboBoxEjeX->setCurrentIndex(-1);

  RadioGroupEscala->setTitle(Q_Propiedades(Idioma_Vuelos.Texto(81)));
  GrupoEscala->button(0)->setText(Q_Propiedades(Idioma_Vuelos.Texto(82)));
  GrupoEscala->button(1)->setText(Q_Propiedades(Idioma_Vuelos.Texto(83)));
  Pon_Item_Escala(Grafica->Autosize ? 1 : 0);

  CheckBoxSolapadas->setVisible(true);
  CheckBoxSolapadas->setText(Q_Propiedades(Idioma_Vuelos.Texto(256)));
  CheckBoxSolapadas->setChecked(Grafica->Solapadas);
  Ajusta_Form_A_Control(this, PanelSize, 0, 0);
}

void TForm_Propiedades_Grafica::RadioGroupEjeXClick() {
  // A graph by distance is fitted to the area, so the scale group moves to its fitted item.
  if (Item_Eje_X() == 1) Pon_Item_Escala(1);
  ComboBoxEjeX->setVisible(Item_Eje_X() == 2);
}

void TForm_Propiedades_Grafica::CheckBoxSolapadasClick() {
  if (Grafica) Grafica->Solapadas = CheckBoxSolapadas->isChecked();
}

void TForm_Propiedades_Grafica::BotFuentesClick() {
  if (!config) return;
  LOGFONT f;
  config->Fuente_Graficas.Get_Fuente(f);
  bool ok = false;
  const QFont elegida = QFontDialog::getFont(&ok, Fuente_Qt(f), this);
  if (!ok) return;
  Fuente_Windows(elegida, f);
  config->Fuente_Graficas.Set_Fuente(f);
}

void TForm_Propiedades_Grafica::BotOkClick() {
  if (!Grafica) return;
  // Checked before anything is written: if the frame refuses, the graph and config keep their
  // values and the dialog stays open.
  if (!Frame_Seleccion_Campos1->Aplica()) return;
  switch (Item_Eje_X()) {
    case 0:
      Grafica->Modo_X = 0;
      if (config) config->ParamX_Graficas.Set_Valor(0);
      break;
    case 1:
      Grafica->Modo_X = 1;
      if (config) config->ParamX_Graficas.Set_Valor(1);
      break;
    // The field chosen here is kept in the graph alone; ParamX_Graficas is written for modes 0 and
    // 1 and keeps its earlier value.
    case 2: {
      const int i = ComboBoxEjeX->currentIndex();
      // No field chosen: leaves before the graph has been touched, with the dialog still open.
      if (i < 0) return;
      if (i >= 2 && i < int(Campos_Eje_X.size())) {
        Grafica->Campo_X = Campos_Eje_X[size_t(i)];
        Grafica->Modo_X = 2;
      }
      break;
    }
    default: break;
  }
  if (config) config->Estilo.Set_Valor(ComboBoxEstilo->currentIndex());
  Grafica->Autosize = Item_Escala() == 1;
  if (config) config->Autosize.Set_Valor(Grafica->Autosize);
  // A graph by distance is always fitted; the user's choice stays the default.
  if (Grafica->Modo_X == 1) Grafica->Autosize = true;
  Grafica->Asigna_Campos(Campos_Seleccionados);
  if (config) {
    DString texto;
    // Saved in the text form that Lee_Texto reads back when a graph starts from the default
    // fields.
    Campos_Seleccionados.Escribe_Texto(texto);
    config->Graficas.Set_Valor(texto.Texto());
  }
  accept();
}

void TForm_Propiedades_Grafica::BotCancelClick() {
  // The overlapped box acts at once; Cancel undoes it with the rest.
  if (Grafica) Grafica->Solapadas = solapadas_inicial_;
  reject();
}
