/*
 * Edits how photos are drawn and how they behave in an animation, with a live example of the
 * thumbnail size. Carga puts the settings of the global config into the widgets and then calls the
 * handlers itself to bring the enabled states and the example size into line. Aplica writes the
 * choices back, turning the three animation buttons into two flags. The thumbnail size is the
 * exception: TrackBar1Change stores it as soon as the bar moves, and also during loading.
 */
#include "Unit_frame_opciones_fotos.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Plat_folders.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

namespace {

// The example thumbnail's size by track-bar position (1 is never kept).
QSize Tamano_Ejemplo_Fotos(int posicion) {
  // Position 0 has the size of Image1, so at 100% both examples are equally large. The default
  // serves position 2, the 50% mark.
  switch (posicion) {
    case 0: return QSize(161, 121);
    case 3: return QSize(53, 40);
    default: return QSize(80, 60);
  }
}

}  // namespace

void TFrame_Opciones_Fotos::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Fotos",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Fotos(owner); });
}

TFrame_Opciones_Fotos::TFrame_Opciones_Fotos(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Fotos");
  resize(575, 339);
  auto* capa = new QVBoxLayout(this);
  // Radio buttons with the same parent exclude each other. The two drawing buttons on this panel
  // and the three animation buttons on the next one are thus separate choices; moving a button to
  // another panel would change its group.
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* g1 = new QGridLayout(p1);
  Label1 = opciones_util::Etiqueta_Negrita(p1);
  Label6 = new QLabel(p1);
  RadioButton1 = new QRadioButton(p1);
  RadioButton1->setObjectName("RadioButton1");
  Image1 = new QLabel(p1);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(161, 121);
  Image1->setScaledContents(true);
  RadioButton2 = new QRadioButton(p1);
  RadioButton2->setObjectName("RadioButton2");
  Image2 = new QLabel(p1);
  Image2->setObjectName("Image2");
  // The picture is stretched to the label, so changing the label's fixed size is all it takes to
  // show another thumbnail size.
  Image2->setScaledContents(true);
  Label2 = new QLabel(p1);
  TrackBar1 = new QSlider(Qt::Vertical, p1);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(0, 3);
  // A vertical slider normally has its minimum at the bottom. Inverted, position 0 is at the top,
  // next to the 100% label, and 3 at the bottom next to 25%.
  TrackBar1->setInvertedAppearance(true);
  TrackBar1->setTickPosition(QSlider::TicksBothSides);
  TrackBar1->setPageStep(1);
  Label3 = new QLabel("100%", p1);
  Label5 = new QLabel("50%", p1);
  Label4 = new QLabel("25%", p1);
  auto* escala = new QVBoxLayout;
  escala->addWidget(Label3);
  escala->addStretch(1);
  escala->addWidget(Label5);
  escala->addWidget(Label4);
  g1->addWidget(Label1, 0, 0, 1, 5);
  g1->addWidget(Label6, 1, 0, 1, 5);
  g1->addWidget(RadioButton1, 2, 0);
  g1->addWidget(Image1, 2, 1);
  g1->addWidget(RadioButton2, 2, 2);
  g1->addWidget(Image2, 2, 3, Qt::AlignCenter);
  g1->addWidget(Label2, 3, 3);
  g1->addWidget(TrackBar1, 2, 4);
  g1->addLayout(escala, 2, 5);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* g2 = new QGridLayout(p2);
  Label8 = opciones_util::Etiqueta_Negrita(p2);
  RadioButton3 = new QRadioButton(p2);
  RadioButton3->setObjectName("RadioButton3");
  RadioButton4 = new QRadioButton(p2);
  RadioButton4->setObjectName("RadioButton4");
  Edit1 = new QLineEdit(p2);
  Edit1->setObjectName("Edit1");
  Edit1->setFixedWidth(60);
  RadioButton5 = new QRadioButton(p2);
  RadioButton5->setObjectName("RadioButton5");
  g2->addWidget(Label8, 0, 0, 1, 2);
  g2->addWidget(RadioButton3, 1, 0, 1, 2);
  g2->addWidget(RadioButton4, 2, 0);
  g2->addWidget(Edit1, 2, 1, Qt::AlignLeft);
  g2->addWidget(RadioButton5, 3, 0, 1, 2);
  capa->addWidget(p2);
  QWidget* p3 = opciones_util::Panel_Blanco(this);
  auto* v3 = new QVBoxLayout(p3);
  Label7 = opciones_util::Etiqueta_Negrita(p3);
  CheckBox1 = new QCheckBox(p3);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox(p3);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox3 = new QCheckBox(p3);
  CheckBox3->setObjectName("CheckBox3");
  v3->addWidget(Label7);
  v3->addWidget(CheckBox1);
  v3->addWidget(CheckBox2);
  v3->addWidget(CheckBox3);
  capa->addWidget(p3);
  capa->addStretch(1);
  // The clicked signal does not come from setChecked, so Carga has to call the handlers of this
  // pair itself. The slider's valueChanged does come from setValue, which is why the code blocks
  // it where needed.
  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
  connect(RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
  connect(RadioButton5, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

void TFrame_Opciones_Fotos::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Fotos.Texto(27)); }

void TFrame_Opciones_Fotos::Carga() {
  if (!config) return;
  Label1->setText(Q(Idioma_Fotos.Texto(31)));
  Label6->setText(Q(Idioma_Fotos.Texto(33)));
  Label2->setText(Q(Idioma_Fotos.Texto(32)));
  Label8->setText(Q(Idioma_Fotos.Texto(37)));
  RadioButton3->setText(Q(Idioma_Fotos.Texto(38)));
  RadioButton4->setText(Q(Idioma_Fotos.Texto(39)));
  RadioButton5->setText(Q(Idioma_Fotos.Texto(40)));
  Label7->setText(Q(Idioma_Fotos.Texto(36)));
  CheckBox1->setText(Q(Idioma_Fotos.Texto(34)));
  CheckBox2->setText(Q(Idioma_Fotos.Texto(35)));
  CheckBox3->setText(Q(Idioma_Fotos.Texto(45)));
  const bool miniatura = config->Pinta_thumbnail.Valor();
  RadioButton1->setChecked(!miniatura);
  RadioButton2->setChecked(miniatura);
  // One three-way choice from two variables: the pause wins when both are set.
  const bool tiempo = config->Visualizar_Fotos_tiempo.Valor();
  RadioButton3->setChecked(!tiempo);
  RadioButton4->setChecked(tiempo);
  // Checking this button unchecks RadioButton4, so it must come before the enabled state of Edit1
  // is worked out. With both flags stored, the seconds start disabled.
  if (config->Pausar_Animacion_Fotos.Valor()) RadioButton5->setChecked(true);
  Edit1->setText(QString::number(config->Segundos_Visualizar_Foto.Valor()));
  Edit1->setEnabled(RadioButton4->isChecked());
  RadioButton5->show();
  {
    // Blocked so that the handler runs just once, by the direct call further down.
    const QSignalBlocker b(TrackBar1);
    TrackBar1->setValue(config->Thumbnail.Valor());
  }
  CheckBox1->setChecked(config->Pinta_Nom_Fotos.Valor());
  CheckBox2->setChecked(config->Abre_Subdirectorios_Fotos.Valor());
  CheckBox3->setChecked(config->reproductor_defecto.Valor());
  // Needed even without a move of the bar: a stored 0 equals the slider's starting value and would
  // send no signal, leaving the example unsized. A stored 1 becomes 2 here and a stored 7, cut to
  // 3 by the range, stays 3; the result goes back to config at once.
  TrackBar1Change();
  const QString carpeta = QString::fromStdString(plat::Program_Folder()) + "/symbols/internal/";
  Image1->setPixmap(QPixmap(carpeta + "foto.bmp"));
  Image2->setPixmap(QPixmap(carpeta + "thumbnail.bmp"));
  if (miniatura)
    RadioButton2Click();
  else
    RadioButton1Click();
}

void TFrame_Opciones_Fotos::Aplica() {
  if (!config) return;
  config->Pinta_thumbnail.Set_Valor(RadioButton2->isChecked());
  config->Thumbnail.Set_Valor(TrackBar1->value());
  config->Pinta_Nom_Fotos.Set_Valor(CheckBox1->isChecked());
  config->Abre_Subdirectorios_Fotos.Set_Valor(CheckBox2->isChecked());
  config->reproductor_defecto.Set_Valor(CheckBox3->isChecked());
  // Cleared first and set again only for RadioButton4, whose seconds are stored with it. For the
  // other two buttons the stored seconds remain. After this method at most one of the two flags is
  // on: RadioButton3 gives neither, RadioButton4 the time and RadioButton5 the pause.
  config->Visualizar_Fotos_tiempo.Set_Valor(false);
  if (RadioButton4->isChecked()) {
    config->Visualizar_Fotos_tiempo.Set_Valor(true);
    config->Segundos_Visualizar_Foto.Set_Valor(Edit1->text().toInt());
  }
  config->Pausar_Animacion_Fotos.Set_Valor(RadioButton5->isChecked());
}

// Greys out everything that belongs to the thumbnail size. The bar keeps its position, and Aplica
// still stores it.
void TFrame_Opciones_Fotos::RadioButton1Click() {
  for (QWidget* w : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(Image2), static_cast<QWidget*>(Label2),
                     static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5)})
    w->setEnabled(false);
}

void TFrame_Opciones_Fotos::RadioButton2Click() {
  // Makes a direct call select the thumbnail choice too; after a real click the button is already
  // checked.
  RadioButton2->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(Image2), static_cast<QWidget*>(Label2),
                     static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5)})
    w->setEnabled(true);
}

void TFrame_Opciones_Fotos::TrackBar1Change() {
  // 75% is not offered: the bar moves on to 50%.
  if (TrackBar1->value() == 1) {
    // Without the blocker, setValue would call this method again from inside itself.
    const QSignalBlocker b(TrackBar1);
    TrackBar1->setValue(2);
  }
  // Read after the correction, so both the example and the stored value use the final position: 1
  // gives 80 by 60 and stores 2.
  Image2->setFixedSize(Tamano_Ejemplo_Fotos(TrackBar1->value()));
  if (config) config->Thumbnail.Set_Valor(TrackBar1->value());
}

void TFrame_Opciones_Fotos::RadioButton3Click() {
  if (RadioButton3->isChecked()) Edit1->setEnabled(false);
}

void TFrame_Opciones_Fotos::RadioButton4Click() {
  if (RadioButton4->isChecked()) Edit1->setEnabled(true);
}

void TFrame_Opciones_Fotos::Edit1Change() {
  // Only the whole number the text starts with stays (0 when none).
  const QString t = Edit1->text();
  int i = 0;
  // One leading sign is accepted, then digits up to the first other character. "12a" becomes "12",
  // "007" becomes "7" and "+5" becomes "5". A lone "-" or a number too large for an int converts
  // to 0.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  while (i < t.size() && t[i].isDigit()) ++i;
  const QString numero = QString::number(t.left(i).toInt());
  // Text already in its plain form is left alone, so normal typing does not reset the edit.
  if (numero == t) return;
  const QSignalBlocker b(Edit1);
  Edit1->setText(numero);
}
