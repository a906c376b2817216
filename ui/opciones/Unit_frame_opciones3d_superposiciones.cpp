/*
 * Builds three option pages that differ in when their edits take effect. On the overlays page a
 * checkbox click stores both boxes and calls Repinta at once, while the logo name waits for
 * Aplica. On the track page a click on a paint mode runs the page's whole Aplica and then Repinta;
 * other edits wait for Aplica. The vario page edits the text of the sound table returned by
 * Pitidos_Vario, and its test button commits that text before beeping. The beep comes from a
 * separate thread object, so the page has to stop it when it is hidden or destroyed.
 */
#include "Unit_frame_opciones3d_superposiciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Pitidos.h"
#include "Pitidos_vario.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

// The page receives a handle obtained from the 3D frame in the arguments, not the frame itself.
void TFrame_Opciones3D_Superposiciones::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Superposiciones", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Superposiciones(owner, Handle_Frame_3D(a.Frame_3D));
  });
}

TFrame_Opciones3D_Superposiciones::TFrame_Opciones3D_Superposiciones(QWidget* owner, plat::Handle frame_3d)
    : TPagina3D(owner, "Frame_Opciones3D_Superposiciones", 472, 319) {
  Frame_3D = frame_3d;
  auto* capa = new QGridLayout(this);
  CheckBoxBrujula = new QCheckBox(this);
  CheckBoxBrujula->setObjectName("CheckBoxBrujula");
  ImageBrujula = new QLabel(this);
  ImageBrujula->setObjectName("ImageBrujula");
  CheckBoxGraficas = new QCheckBox(this);
  CheckBoxGraficas->setObjectName("CheckBoxGraficas");
  ImageGrafica = new QLabel(this);
  ImageGrafica->setObjectName("ImageGrafica");
  EditLogo = new QLineEdit(this);
  EditLogo->setObjectName("EditLogo");
  // The logo box and its browse button stay hidden until Carga has filled the box from config.
  EditLogo->hide();
  BotExplorar = new QPushButton("...", this);
  BotExplorar->setObjectName("BotExplorar");
  BotExplorar->setFixedWidth(30);
  BotExplorar->hide();
  capa->addWidget(CheckBoxBrujula, 0, 0);
  capa->addWidget(ImageBrujula, 1, 0);
  capa->addWidget(CheckBoxGraficas, 0, 1);
  capa->addWidget(ImageGrafica, 1, 1);
  auto* fila = new QHBoxLayout;
  fila->addWidget(new QLabel("Logo:", this));
  fila->addWidget(EditLogo, 1);
  fila->addWidget(BotExplorar);
  capa->addLayout(fila, 2, 0, 1, 2);
  capa->setRowStretch(3, 1);
  // The clicked signal comes from the user's clicks and not from setChecked, so loading the page
  // does not write the settings back.
  connect(CheckBoxBrujula, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  connect(CheckBoxGraficas, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
  connect(BotExplorar, &QPushButton::clicked, this, [this] { BotExplorarClick(); });
}

void TFrame_Opciones3D_Superposiciones::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_3D.Texto(57)); }

// Cargado is lowered while the widgets are being filled and raised at the end; CheckBoxClick does
// nothing until then.
void TFrame_Opciones3D_Superposiciones::Carga() {
  if (!config) return;
  Cargado = false;
  CheckBoxBrujula->setChecked(config->Draw_Compass_3D.Valor());
  CheckBoxGraficas->setChecked(config->Draw_Graphs_3D.Valor());
  EditLogo->setText(Q(config->Logo_3D_Name.Valor()));
  EditLogo->show();
  BotExplorar->show();
  CheckBoxBrujula->setText(Q(Idioma_3D.Texto(59)));
  CheckBoxGraficas->setText(Q(Idioma_3D.Texto(60)));
  Carga_Imagen_Interna(ImageBrujula, "3Dcompass.bmp");
  Carga_Imagen_Interna(ImageGrafica, "3Dgraph.bmp");
  Cargado = true;
}

// Serves both checkboxes: it stores the two states whichever was clicked, then calls Repinta once
// config already holds them.
void TFrame_Opciones3D_Superposiciones::CheckBoxClick() {
  if (!Cargado || !config) return;
  config->Draw_Compass_3D.Set_Valor(CheckBoxBrujula->isChecked());
  config->Draw_Graphs_3D.Set_Valor(CheckBoxGraficas->isChecked());
  Repinta(1);
}

// The dialog starts from the name now in the box. A chosen file only replaces that text; config
// keeps the old logo until Aplica, and a cancelled dialog changes nothing.
void TFrame_Opciones3D_Superposiciones::BotExplorarClick() {
  TStringNomFitx nombre(EditLogo->text().toStdString().c_str());
  if (Dialogo_Fichero(30, nombre, DIALOGO_ABRIR, "LOGO!!!")) EditLogo->setText(Q(nombre.Texto()));
}

// Only the logo is written here, because CheckBoxClick has already stored the two checkboxes.
void TFrame_Opciones3D_Superposiciones::Aplica() {
  if (!config) return;
  config->Logo_3D_Name.Set_Valor(EditLogo->text().toStdString().c_str());
}

// ---------------------------------------------------------------------------------------

void TFrame_Opciones3D_Track::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Track", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Track(owner, Handle_Frame_3D(a.Frame_3D));
  });
}

TFrame_Opciones3D_Track::TFrame_Opciones3D_Track(QWidget* owner, plat::Handle frame_3d)
    : TPagina3D(owner, "Frame_Opciones3D_Track", 444, 240) {
  Frame_3D = frame_3d;
  auto* capa = new QVBoxLayout(this);
  auto* fila = new QHBoxLayout;
  LabelEspesor = new QLabel(this);
  LabelEspesor->setObjectName("LabelEspesor");
  EditEspesor = new QLineEdit(this);
  EditEspesor->setObjectName("EditEspesor");
  EditEspesor->setFixedWidth(60);
  fila->addWidget(LabelEspesor);
  fila->addWidget(EditEspesor);
  fila->addStretch(1);
  capa->addLayout(fila);
  RadioGroupModoPintar = new QGroupBox(this);
  RadioGroupModoPintar->setObjectName("RadioGroupModoPintar");
  auto* radios = new QVBoxLayout(RadioGroupModoPintar);
  GrupoModo = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    RadioModo[i] = new QRadioButton(RadioGroupModoPintar);
    RadioModo[i]->setObjectName(QString("RadioModo%1").arg(i));
    // The button ids 0 to 2 are the stored paint modes themselves, with no offset.
    GrupoModo->addButton(RadioModo[i], i);
    radios->addWidget(RadioModo[i]);
  }
  capa->addWidget(RadioGroupModoPintar);
  CheckBoxTransparentThermals = new QCheckBox("CheckBoxTransparentThermals", this);
  CheckBoxTransparentThermals->setObjectName("CheckBoxTransparentThermals");
  CheckBoxTransparentThermals->hide();
  capa->addWidget(CheckBoxTransparentThermals);
  capa->addStretch(1);
  // idClicked answers user clicks only, so checking a button in Carga does not apply the page.
  connect(GrupoModo, &QButtonGroup::idClicked, this, [this] { RadioGroupModoPintarClick(); });
}

void TFrame_Opciones3D_Track::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Menu.Texto(42)); }

void TFrame_Opciones3D_Track::Ayuda() { Muestra_Ayuda_Contexto(0, 1110); }

void TFrame_Opciones3D_Track::Carga() {
  if (!config) return;
  Cargado = false;
  LabelEspesor->setText(Q(Idioma_Relieves.Texto(55)));
  EditEspesor->setText(QString::number(config->Espesor_Track_3D.Valor()));
  RadioModo[0]->setText(Q(Idioma_Relieves.Texto(123)));
  RadioModo[1]->setText(Q(Idioma_Relieves.Texto(124)));
  RadioModo[2]->setText(Q(Idioma_Relieves.Texto(125)));
  const int modo = config->Modo_Pintar_Track_Suelo_3D.Valor();
  // While the group is exclusive the checked button cannot be unchecked. Lifting that for the loop
  // lets a stored mode outside 0 to 2 leave all three clear.
  GrupoModo->setExclusive(false);
  for (int i = 0; i < 3; ++i) RadioModo[i]->setChecked(i == modo);
  GrupoModo->setExclusive(true);
  CheckBoxTransparentThermals->show();
  CheckBoxTransparentThermals->setChecked(config->TransparentThermals.Valor());
  Cargado = true;
}

// Writes the three settings of the page; it also runs on a click on a paint mode, so a width typed
// but not yet confirmed is stored then too.
void TFrame_Opciones3D_Track::Aplica() {
  if (!config) return;
  bool ok = false;
  // Only whole numbers are read: " 3 " gives 3, while an empty box or "2.5" fails and is stored as
  // 0.
  const int espesor = EditEspesor->text().trimmed().toInt(&ok);
  config->Espesor_Track_3D.Set_Valor(ok ? espesor : 0);
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(GrupoModo->checkedId());
  config->TransparentThermals.Set_Valor(CheckBoxTransparentThermals->isChecked());
}

void TFrame_Opciones3D_Track::RadioGroupModoPintarClick() {
  Aplica();
  // Comes after Aplica so that config already holds the new values when the repaint is asked for.
  Repinta(1);
}

// ---------------------------------------------------------------------------------------

void TFrame_Opciones3D_VarioSound::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_VarioSound",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones3D_VarioSound(owner); });
}

TFrame_Opciones3D_VarioSound::TFrame_Opciones3D_VarioSound(QWidget* owner)
    : TPagina3D(owner, "Frame_Opciones3D_VarioSound", 360, 285) {
  auto* capa = new QVBoxLayout(this);
  LabelTipoSonido = new QLabel("LabelTipoSonido", this);
  LabelTipoSonido->setObjectName("LabelTipoSonido");
  MemoSonido = new QPlainTextEdit(this);
  MemoSonido->setObjectName("MemoSonido");
  MemoSonido->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without wrapping, each line of the table's text stays on one line of the box.
  MemoSonido->setLineWrapMode(QPlainTextEdit::NoWrap);
  capa->addWidget(LabelTipoSonido);
  capa->addWidget(MemoSonido, 1);
  auto* fila = new QHBoxLayout;
  LabelTest = new QLabel(this);
  LabelTest->setObjectName("LabelTest");
  EditTest = new QLineEdit(this);
  EditTest->setObjectName("EditTest");
  EditTest->setFixedWidth(60);
  BotTest = new QPushButton("BotTest", this);
  BotTest->setObjectName("BotTest");
  // A checkable button stays pressed, which shows that the test is sounding.
  BotTest->setCheckable(true);
  fila->addWidget(LabelTest);
  fila->addWidget(EditTest);
  fila->addWidget(BotTest);
  fila->addStretch(1);
  capa->addLayout(fila);
  connect(BotTest, &QPushButton::clicked, this, [this] { BotTestClick(); });
}

// A page destroyed during a test still silences it, as the beep does not depend on the page's
// life.
TFrame_Opciones3D_VarioSound::~TFrame_Opciones3D_VarioSound() { Para_Test(); }

// Needs no config: the text comes from the sound table. The copy taken here is what Confirma later
// compares against to decide whether to save.
void TFrame_Opciones3D_VarioSound::Carga() {
  LabelTest->setText("Vario Value for test:");
  EditTest->setText("1.0");
  TPitidosVario& tabla = Pitidos_Vario();
  copia_ = tabla.Texto.Texto();
  MemoSonido->setPlainText(QString::fromStdString(copia_));
}

// Puts the box's text into the table and parses it again even when nothing changed; only the
// saving depends on a difference from the text that Carga took.
void TFrame_Opciones3D_VarioSound::Confirma() {
  TPitidosVario& tabla = Pitidos_Vario();
  const std::string texto = MemoSonido->toPlainText().toStdString();
  // The text has to be in the table before Analiza, which works on the table's own copy.
  tabla.Texto.Asigna_Texto(texto.c_str());
  tabla.Analiza();
  if (texto != copia_) tabla.Guarda();
}

void TFrame_Opciones3D_VarioSound::Aplica() { Confirma(); }

// Switches the test on or off. Starting it commits the memo first, so the beep follows the text on
// screen; this also means that edited text is saved by a test, before the page is applied.
void TFrame_Opciones3D_VarioSound::BotTestClick() {
  if (sonando_) {
    Para_Test();
    BotTest->setChecked(false);
    return;
  }
  Confirma();
  bool ok = false;
  const double vario = Lee_Numero(EditTest->text(), ok);
  int32_t frecuencia = 0, duracion = 0, pausa = 0;
  // Turns the vario value into a frequency, a duration and a pause. A number that cannot be read
  // is tested as 0.0.
  Pitidos_Vario().Valores(ok ? vario : 0.0, frecuencia, duracion, pausa);
  Thread_Pitidos().Pitido(frecuencia, duracion, pausa);
  sonando_ = true;
  // Qt has already toggled the button by the time the handler runs; setting it explicitly keeps it
  // in step with sonando_.
  BotTest->setChecked(true);
}

// Does nothing unless this page started a test, so hiding or destroying the page does not cut off
// beeps begun elsewhere. It can be called any number of times.
void TFrame_Opciones3D_VarioSound::Para_Test() {
  if (!sonando_) return;
  Thread_Pitidos().Para_Pitidos();
  sonando_ = false;
}

void TFrame_Opciones3D_VarioSound::hideEvent(QHideEvent* e) {
  // The test tone would otherwise go on after the dialog closed.
  Para_Test();
  // The button is released as well, so that it agrees with sonando_ when the page is shown again.
  if (BotTest) BotTest->setChecked(false);
  TPagina3D::hideEvent(e);
}
