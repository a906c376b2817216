/*
 * Builds three option pages and registers a factory for each under its class name. The full-screen
 * page works in two steps: Carga copies the settings from config into its combos, and Aplica
 * copies the chosen positions back. The continuous rotation page has no apply step: a moving
 * slider calls TrackBarChange, which converts the position through that row's logarithmic scale
 * and stores it in config at once. Those scales exist only after Carga has run, so slider signals
 * that come earlier are ignored. The movements page only lays out its label and slider.
 */
#include "Unit_frame_opciones3d_movimientos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

// The factory ignores the page arguments, because this page needs nothing beyond its owner.
void TFrame_Opciones3D_FullScreen::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_FullScreen",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones3D_FullScreen(owner); });
}

// Only the widgets and their places are made here. Texts and list entries wait for Carga, which
// needs config and the language tables.
TFrame_Opciones3D_FullScreen::TFrame_Opciones3D_FullScreen(QWidget* owner)
    : TPagina3D(owner, "Frame_Opciones3D_FullScreen", 320, 224) {
  auto* capa = new QGridLayout(this);
  LabelResolucion = new QLabel(this);
  LabelResolucion->setObjectName("LabelResolucion");
  ComboBoxResolucion = new QComboBox(this);
  ComboBoxResolucion->setObjectName("ComboBoxResolucion");
  LabelBitsColor = new QLabel(this);
  LabelBitsColor->setObjectName("LabelBitsColor");
  ComboBoxBitsColor = new QComboBox(this);
  ComboBoxBitsColor->setObjectName("ComboBoxBitsColor");
  capa->addWidget(LabelResolucion, 0, 0);
  capa->addWidget(ComboBoxResolucion, 0, 1);
  capa->addWidget(LabelBitsColor, 1, 0);
  capa->addWidget(ComboBoxBitsColor, 1, 1);
  LabelSinBits = opciones_util::Nota(this, "LabelSinBits");
  // The note spans all three columns; the third holds no widget of its own and takes the spare
  // width, so the combos are not stretched.
  capa->addWidget(LabelSinBits, 2, 0, 1, 3);
  capa->setRowStretch(3, 1);
  capa->setColumnStretch(2, 1);
}

void TFrame_Opciones3D_FullScreen::Ayuda() { Muestra_Ayuda_Contexto(0, 1110); }

void TFrame_Opciones3D_FullScreen::Carga() {
  if (!config) return;
  LabelResolucion->setText(QString::fromUtf8(Idioma_Relieves.Texto(139)) + ':');
  LabelBitsColor->setText("Colour bits");
  // Emptying the list first lets the page be loaded again without doubling its entries.
  ComboBoxResolucion->clear();
  ComboBoxResolucion->addItems({" 640 x 480", " 800 x 600", "1024 x 768"});
  ComboBoxBitsColor->clear();
  ComboBoxBitsColor->addItems({"16", "32"});
  // An index the list does not have leaves it without a selection.
  const int r = config->Resolution_Full_Screen2.Valor();
  // With three entries, a stored 2 selects 1024 x 768, while a stored 3 or a negative value
  // becomes -1 and shows nothing selected.
  ComboBoxResolucion->setCurrentIndex(r >= 0 && r < ComboBoxResolucion->count() ? r : -1);
  const int b = config->Bits_Full_Screen2.Valor();
  ComboBoxBitsColor->setCurrentIndex(b >= 0 && b < ComboBoxBitsColor->count() ? b : -1);
  // A window system's program does not switch the display's mode: the value
  // is kept, and nothing reads it.
  opciones_util::Sin_Soporte(ComboBoxBitsColor, LabelSinBits, false, Q(Idioma_Opciones.Texto(156)));
}

void TFrame_Opciones3D_FullScreen::Aplica() {
  if (!config) return;
  // What is stored is the position in the list, not a size in pixels, so reordering the entries in
  // Carga would change the meaning of settings already saved.
  config->Resolution_Full_Screen2.Set_Valor(ComboBoxResolucion->currentIndex());
  config->Bits_Full_Screen2.Set_Valor(ComboBoxBitsColor->currentIndex());
}

// ---------------------------------------------------------------------------------------

void TFrame_Opciones3D_Movimientos::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Movimientos",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones3D_Movimientos(owner); });
}

// Derives directly from QWidget instead of TPagina3D, so it gives itself its object name and white
// background.
TFrame_Opciones3D_Movimientos::TFrame_Opciones3D_Movimientos(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones3D_Movimientos");
  // A child widget does not paint its own background unless this is on; the white set in the
  // palette would not show without it.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* capa = new QVBoxLayout(this);
  LabelSensibilidad = new QLabel("LabelSensibilidad", this);
  LabelSensibilidad->setObjectName("LabelSensibilidad");
  TrackBarSensibilidad = new QSlider(Qt::Horizontal, this);
  TrackBarSensibilidad->setObjectName("TrackBarSensibilidad");
  capa->addWidget(LabelSensibilidad);
  capa->addWidget(TrackBarSensibilidad);
  capa->addStretch(1);
}

// ---------------------------------------------------------------------------------------

void TFrame_Opciones3D_GiroContinuo::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_GiroContinuo",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones3D_GiroContinuo(owner); });
}

// Makes one row per setting. The row number i is the key that ties together the name tables, the
// widget arrays, the scales set in Carga and the cases in TrackBarChange, so a change of order has
// to be made in all of them.
TFrame_Opciones3D_GiroContinuo::TFrame_Opciones3D_GiroContinuo(QWidget* owner)
    : TPagina3D(owner, "Frame_Opciones3D_GiroContinuo", 465, 274) {
  static const char* const barras[kNum] = {"TrackBarHorizontal", "TrackBarVertical", "TrackBarDesp", "TrackBarMax",
                                           "TrackBarMin"};
  static const char* const edits[kNum] = {"EditHorizontal", "EditVertical", "EditDesp", "EditMax", "EditMin"};
  auto* capa = new QGridLayout(this);
  for (int i = 0; i < kNum; ++i) {
    Etiqueta[i] = new QLabel(this);
    // Label names count from 1: row 0 is Label1 and row 4 is Label5.
    Etiqueta[i]->setObjectName(QString("Label%1").arg(i + 1));
    Etiqueta[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TrackBar[i] = new QSlider(Qt::Horizontal, this);
    TrackBar[i]->setObjectName(barras[i]);
    // The slider itself only knows positions 0 to 100; the real value comes from the scale in
    // Barra[i].
    TrackBar[i]->setRange(0, 100);
    Edit[i] = new QLineEdit(this);
    Edit[i]->setObjectName(edits[i]);
    // The box only displays; a value is changed through the slider.
    Edit[i]->setReadOnly(true);
    Edit[i]->setFixedWidth(80);
    capa->addWidget(Etiqueta[i], i, 0);
    capa->addWidget(TrackBar[i], i, 1);
    capa->addWidget(Edit[i], i, 2);
    // Rows 3 and 4 are the two distances, the ones stored in metres.
    if (i >= 3) capa->addWidget(new QLabel("m", this), i, 3);
    // Capturing i by value gives each slider its own row number after the loop has ended.
    connect(TrackBar[i], &QSlider::valueChanged, this, [this, i] { TrackBarChange(i); });
  }
  capa->setRowStretch(kNum, 1);
  capa->setColumnStretch(1, 1);
}

void TFrame_Opciones3D_GiroContinuo::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Menu.Texto(87)); }

void TFrame_Opciones3D_GiroContinuo::Ayuda() { Muestra_Ayuda_Contexto(0, 1110); }

// Sets the captions and ties each row's slider and box to a scale that starts from the value in
// config. It is also what makes TrackBarChange active, since that method checks for the slider
// pointer in Barra[i].
void TFrame_Opciones3D_GiroContinuo::Carga() {
  if (!config) return;
  Etiqueta[0]->setText(Q(Idioma_3D.Texto(49)));
  Etiqueta[1]->setText(Q(Idioma_3D.Texto(48)));
  Etiqueta[2]->setText(Q(Idioma_3D.Texto(50)));
  Etiqueta[3]->setText(Q(Idioma_3D.Texto(51)));
  Etiqueta[4]->setText(Q(Idioma_3D.Texto(52)));
  // In space mode the camera may go as far as 100,000 km.
  const double maxima = config->Space_3D_Enabled.Valor() ? 100000000.0 : 100000.0;
  Barra[0].Inicia(true, 0.1, 0.0001, TrackBar[0], Edit[0], 5, config->Continuous_Horiz_Turn_Incr.Valor());
  Barra[1].Inicia(true, 0.1, 0.0001, TrackBar[1], Edit[1], 5, config->Continuous_Vert_Turn_Incr.Valor());
  Barra[2].Inicia(true, 10.0, 0.1, TrackBar[2], Edit[2], 1, config->Incre_Desplazar_Continuo.Valor());
  // The limits are in metres: 100,000,000 m in space mode, otherwise 100,000 m, which is 100 km.
  // Both distance rows share the same limits.
  Barra[3].Inicia(false, maxima, 50.0, TrackBar[3], Edit[3], 0, config->Muelle_Distancia_Max.Valor());
  Barra[4].Inicia(false, maxima, 50.0, TrackBar[4], Edit[4], 0, config->Muelle_Distancia_Min.Valor());
}

// Stores one row's value as soon as its slider moves, which is why this page does not override
// Aplica.
void TFrame_Opciones3D_GiroContinuo::TrackBarChange(int i) {
  // Before the first load the bars have no scale yet.
  if (!config || !Barra[i].TrackBar) return;
  // The value is taken from the scale, because the slider's own 0 to 100 position is not the
  // quantity that config holds.
  const double v = Barra[i].Valor();
  switch (i) {
    case 0: config->Continuous_Horiz_Turn_Incr.Set_Valor(v); break;
    case 1: config->Continuous_Vert_Turn_Incr.Set_Valor(v); break;
    case 2: config->Incre_Desplazar_Continuo.Set_Valor(v); break;
    case 3: config->Muelle_Distancia_Max.Set_Valor(v); break;
    // Row 4 is the one index left, as the constructor connects rows 0 to 4 only.
    default: config->Muelle_Distancia_Min.Set_Valor(v); break;
  }
}
