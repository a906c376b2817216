/*
 * Four options pages for the moving map: behaviour, track drawing, icon with auxiliary lines, and
 * recording. Each page registers a factory, builds its controls in the constructor, fills them
 * from the global config in Carga and writes them back in Aplica. Carga has to run before Aplica,
 * or the blank controls would be stored as settings. Some choices do not wait for Aplica and reach
 * config as soon as the user makes them: track modes, tail length, icon and recording mode.
 * Lengths are shown in the user's unit and converted back with the unit noted at load.
 */
#include "Unit_frame_opciones_movingmap.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Idc_canvas.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Opciones_util.h"
#include "Unidades.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_opciones_animacion.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

// Draws one row of the icon list in three layers: a filled background, the picture at the left
// edge, then the file name without folder or extension. A picture that cannot be read or is empty
// is skipped, so the row still shows its name. TDelegadoIconos calls it for each row it paints.
void Pinta_Icono_Lista(QPainter* p, const QRect& r, const QString& fichero, bool seleccionado, const QColor& resalte) {
  TCanvasPintor canvas(p);
  IDCdir_Canvas dc(&canvas);
  // Only the background tells a selected row apart; the text further down is black in both cases.
  const TColorIG fondo = seleccionado ? TColorIG::TColorIG_RGB(resalte.red(), resalte.green(), resalte.blue())
                                      : TColorIG::Blanco();
  const int izquierda = r.x(), arriba = r.y();
  dc.Set_Brocha(fondo);
  // The pen takes the fill colour too, so that the rectangle shows no outline.
  dc.Set_Pluma(fondo, 1);
  dc.Pinta_Rectangulo(TRectIG(izquierda, arriba, izquierda + r.width(), arriba + r.height()));
  TDibIGyMask icono;
  DString error;
  if (icono.Lee(fichero.toUtf8().constData(), error) && !icono.Esta_Vacia() && icono.Alto() > 0) {
    int ancho = icono.Ancho(), alto = icono.Alto();
    // Pictures are only ever shrunk, never enlarged, and keep their proportions. A 48 x 64 icon in
    // a row 32 high gets width 48 * 32 / 64 = 24 and height 32. The width has to be worked out
    // first, while alto still holds the original height, and multiplied before dividing, because
    // 32 / 64 in integers is 0.
    if (alto > r.height()) {
      ancho = ancho * r.height() / alto;
      alto = r.height();
    }
    // The source rectangle is the whole picture at its own size; the scaling comes from the
    // smaller target rectangle.
    icono.Pinta(dc, TRectIG(izquierda, arriba, izquierda + ancho, arriba + alto),
                TRectIG(0, 0, icono.Ancho(), icono.Alto()));
  }
  // Without the transparent mode the text would be drawn on a box of its own background colour,
  // which would show on a selected row.
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  // The name starts at a fixed 50 pixels, whatever the width of the picture, so that the names
  // line up down the list.
  dc.Escribe_Texto(izquierda + 50, arriba + 10, QFileInfo(fichero).completeBaseName().toUtf8().constData());
}

namespace {

// Distances of these pages: the short-distance quantity of the units table.
constexpr int kTipoAnillo = 8;

// The number the text holds, a point or a comma as decimal separator.
double Numero_Movil(const QLineEdit* e, bool* ok = nullptr) {
  QString t = e->text().trimmed();
  t.replace(',', '.');
  return t.toDouble(ok);
}

// Converts a stored length to the user's unit and writes it in fixed notation with a decimal
// point, which Numero_Movil can read back. The text is rounded to the given decimals, so what
// Aplica reads later is the rounded figure.
QString Texto_Unidad_Movil(double metros, int decimales) {
  return QString::number(Unidades.A_Unidad_Usuario(metros, kTipoAnillo), 'f', decimales);
}

// Tells whether the program type is 0, the one edition that shows the wind arrow option. Without a
// config the answer is false.
bool Edicion_Soar_Movil() { return config && config->TipoPrograma.Valor() == 0; }

// The items of the icon list are plain file paths; this delegate turns each path into a picture
// and a name while painting, so the item text can stay the full path that gets stored.
class TDelegadoIconos : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // The row height is fixed at 32 pixels, the limit to which Pinta_Icono_Lista shrinks taller
    // pictures; the width stays that of the standard delegate.
    return QSize(QStyledItemDelegate::sizeHint(o, i).width(), 32);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    Pinta_Icono_Lista(p, o.rect, i.data().toString(), (o.state & QStyle::State_Selected) != 0,
                      o.palette.color(QPalette::Highlight));
  }
};

}  // namespace

// ---------------------------------------------------------------- behaviour

void TFrame_Opciones_MovingMap::Registra() {
  // The string is the key under which the page is registered, and the lambda creates the page
  // later, when it is asked for. This page needs nothing from the arguments besides the owner.
  Registra_Pagina_Opciones("TFrame_Opciones_MovingMap",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_MovingMap(owner); });
}

// Only creates and places the boxes. Their captions are set in Carga, so they follow the language
// loaded at that moment.
TFrame_Opciones_MovingMap::TFrame_Opciones_MovingMap(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_MovingMap");
  resize(492, 476);
  auto* capa = new QVBoxLayout(this);
  QWidget* panel = opciones_util::Panel_Blanco(this);
  auto* v = new QVBoxLayout(panel);
  // Creates a box, names it and adds it at the end of the column, so the order of the calls below
  // is the order on screen.
  auto caja = [&](const char* nombre) {
    auto* c = new QCheckBox(panel);
    c->setObjectName(nombre);
    v->addWidget(c);
    return c;
  };
  CheckBoxGirarMapa = caja("CheckBoxGirarMapa");
  CheckBoxCambioPlanoAutomatico = caja("CheckBoxCambioPlanoAutomatico");
  CheckBoxColorVariable = caja("CheckBoxColorVariable");
  CheckBoxCalcularRumboSenderix = caja("CheckBoxCalcularRumboSenderix");
  CheckBoxAvisoVozGPS = caja("CheckBoxAvisoVozGPS");
  CheckBoxFlechaViento = caja("CheckBoxFlechaViento");
  v->addStretch(1);
  capa->addWidget(panel);
}

void TFrame_Opciones_MovingMap::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_MovingMap.Texto(53)); }

void TFrame_Opciones_MovingMap::Ayuda() { Muestra_Ayuda_Contexto(0, 216); }

// Sets captions and values together. With no config the page stays as the constructor left it.
void TFrame_Opciones_MovingMap::Carga() {
  if (!config) return;
  CheckBoxGirarMapa->setText(Q(Idioma_Opciones.Texto(53)));
  CheckBoxCambioPlanoAutomatico->setText(Q(Idioma_Opciones.Texto(54)));
  CheckBoxColorVariable->setText(Q(Idioma_Opciones.Texto(70)));
  CheckBoxCalcularRumboSenderix->setText(Q(Idioma_Opciones.Texto(107)));
  CheckBoxAvisoVozGPS->setText(Q(Idioma_Opciones.Texto(150)));
  CheckBoxFlechaViento->setText(Q(Idioma_Vuelos.Texto(271)));
  CheckBoxGirarMapa->setChecked(config->GiraMapa_MovingMap.Valor());
  // The setting is a number, not a flag: only 1 counts as ticked. Any other stored value shows as
  // unticked, and Aplica then writes 0 in its place.
  CheckBoxCambioPlanoAutomatico->setChecked(config->CambioMapa_MovingMap.Valor() == 1);
  CheckBoxColorVariable->setChecked(config->Usar_MultiColor_MovingMap.Valor());
  CheckBoxCalcularRumboSenderix->setChecked(config->Use_GPS_bearing.Valor());
  CheckBoxAvisoVozGPS->setChecked(config->Voice_Message_GPS_Connect.Valor());
  CheckBoxFlechaViento->setChecked(config->View_Wind_Arrow.Valor());
  // Set after the box has received its value, and it only hides it: the box still carries the
  // stored setting in the other editions.
  CheckBoxFlechaViento->setVisible(Edicion_Soar_Movil());
}

void TFrame_Opciones_MovingMap::Aplica() {
  if (!config) return;
  config->GiraMapa_MovingMap.Set_Valor(CheckBoxGirarMapa->isChecked());
  config->CambioMapa_MovingMap.Set_Valor(CheckBoxCambioPlanoAutomatico->isChecked() ? 1 : 0);
  config->Usar_MultiColor_MovingMap.Set_Valor(CheckBoxColorVariable->isChecked());
  config->Use_GPS_bearing.Set_Valor(CheckBoxCalcularRumboSenderix->isChecked());
  config->Voice_Message_GPS_Connect.Set_Valor(CheckBoxAvisoVozGPS->isChecked());
  // Written even when the box is hidden. As Carga filled it from the same setting, a user who
  // cannot see it keeps the value unchanged.
  config->View_Wind_Arrow.Set_Valor(CheckBoxFlechaViento->isChecked());
}

// ---------------------------------------------------------------- tracks

void TFrame_Opciones_MovingMap_Track::Registra() {
  // Unlike the other pages here, this one also takes the graphs frame from the arguments, to
  // redraw it when the choice of tracks changes.
  Registra_Pagina_Opciones("TFrame_Opciones_MovingMap_Track", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_MovingMap_Track(owner, a.Graficas);
  });
}

// Builds three panels: which tracks to draw, how much of the track to draw with its tail length,
// and the thin line. The graphs frame may be null, in which case the page works without redrawing
// anything.
TFrame_Opciones_MovingMap_Track::TFrame_Opciones_MovingMap_Track(QWidget* owner, TFrame_Graficas_2005* graficas)
    : QWidget(owner) {
  setObjectName("Frame_Opciones_MovingMap_Track");
  resize(458, 248);
  // The hook Repinta_Frame_Graficas is tested when the redraw is asked for, not here, so it may be
  // installed after the page is created. The lambda keeps the bare pointer and does not own the
  // frame, which therefore has to exist as long as redraws can be requested.
  if (graficas) Redibuja = [graficas] {
    if (Repinta_Frame_Graficas) Repinta_Frame_Graficas(graficas);
  };
  auto* capa = new QVBoxLayout(this);
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* v1 = new QVBoxLayout(p1);
  RadioGroupCualesPintarTrack = new QGroupBox(p1);
  RadioGroupCualesPintarTrack->setObjectName("RadioGroupCualesPintarTrack");
  auto* vg = new QVBoxLayout(RadioGroupCualesPintarTrack);
  GrupoCuales = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    RadioCualesPintar[i] = new QRadioButton(RadioGroupCualesPintarTrack);
    // The button ids 0 and 1 are the very values stored in Select_Pintar_Track_MovingMap, so
    // checkedId can be written without translation.
    GrupoCuales->addButton(RadioCualesPintar[i], i);
    vg->addWidget(RadioCualesPintar[i]);
  }
  v1->addWidget(RadioGroupCualesPintarTrack);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* g2 = new QGridLayout(p2);
  auto radio = [&](const char* nombre, int fila) {
    auto* r = new QRadioButton(p2);
    r->setObjectName(nombre);
    g2->addWidget(r, fila, 0);
    return r;
  };
  RadioButtonTodoElTrack = radio("RadioButtonTodoElTrack", 0);
  RadioButtonParteFinal = radio("RadioButtonParteFinal", 1);
  RadioButtonSoloPuntos = radio("RadioButtonSoloPuntos", 2);
  RadioButtonNoMostrarTrack = radio("RadioButtonNoMostrarTrack", 3);
  LabelLongitudCola = new QLabel(p2);
  DateTimePickerCola = new QTimeEdit(p2);
  DateTimePickerCola->setObjectName("DateTimePickerCola");
  DateTimePickerCola->setDisplayFormat("HH:mm:ss");
  // The tail length shares row 1 with RadioButtonParteFinal, the mode it belongs to.
  g2->addWidget(LabelLongitudCola, 1, 1);
  g2->addWidget(DateTimePickerCola, 1, 2);
  capa->addWidget(p2);
  QWidget* p3 = opciones_util::Panel_Blanco(this);
  auto* v3 = new QVBoxLayout(p3);
  CheckBoxDibujarLineaFinaEntre = new QCheckBox(p3);
  CheckBoxDibujarLineaFinaEntre->setObjectName("CheckBoxDibujarLineaFinaEntre");
  v3->addWidget(CheckBoxDibujarLineaFinaEntre);
  capa->addWidget(p3);
  capa->addStretch(1);
  // The position in this array is the stored drawing mode: 0 whole track, 1 final part, 2 points
  // only, 3 no track. Carga lists the buttons in the same order, and both lists have to change
  // together.
  QRadioButton* modos[4] = {RadioButtonTodoElTrack, RadioButtonParteFinal, RadioButtonSoloPuntos,
                            RadioButtonNoMostrarTrack};
  // The clicked signal comes from the user and not from setChecked, so filling the buttons in
  // Carga does not write the mode back.
  for (int m = 0; m < 4; ++m) connect(modos[m], &QRadioButton::clicked, this, [this, m] { RadioButtonModoClick(m); });
  // timeChanged also fires when the program sets the time, which is why its handler has to check
  // cargando_.
  connect(DateTimePickerCola, &QTimeEdit::timeChanged, this, [this] { DateTimePickerColaChange(); });
  connect(GrupoCuales, &QButtonGroup::idClicked, this, [this] { RadioGroupCualesPintarTrackClick(); });
}

void TFrame_Opciones_MovingMap_Track::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_MovingMap.Texto(101)); }

// The tail length has a meaning only when the final part of the track is drawn, so its label and
// editor are greyed out in the other modes. Called after loading and after each change of mode.
void TFrame_Opciones_MovingMap_Track::Habilita_Cola() {
  const bool final = RadioButtonParteFinal->isChecked();
  LabelLongitudCola->setEnabled(final);
  DateTimePickerCola->setEnabled(final);
}

void TFrame_Opciones_MovingMap_Track::Carga() {
  if (!config) return;
  // Stays true until the end of the load, so that setting the tail time below does not store it
  // again.
  cargando_ = true;
  RadioGroupCualesPintarTrack->setTitle(QString());
  RadioCualesPintar[0]->setText(Q(Idioma_Opciones.Texto(124)));
  RadioCualesPintar[1]->setText(Q(Idioma_Opciones.Texto(125)));
  const int cuales = config->Select_Pintar_Track_MovingMap.Valor();
  // In an exclusive group Qt refuses to uncheck the checked button. With exclusivity off for a
  // moment, each button can be set freely, and a stored value other than 0 or 1 leaves both
  // unchecked.
  GrupoCuales->setExclusive(false);
  for (int i = 0; i < 2; ++i) RadioCualesPintar[i]->setChecked(i == cuales);
  GrupoCuales->setExclusive(true);
  CheckBoxDibujarLineaFinaEntre->setText(Q(Idioma_Vuelos.Texto(217)));
  CheckBoxDibujarLineaFinaEntre->setChecked(config->Draw_ThinLine_Between.Valor());
  LabelLongitudCola->show();
  DateTimePickerCola->show();
  LabelLongitudCola->setText(Q(Idioma_Opciones.Texto(123)));
  const double cola = config->Tiempo_Cola_Track_Movingmap.Valor();
  // The setting is in seconds, while the editor holds a time of day. Negative values become 0 and
  // whole days are dropped, which also keeps the milliseconds within an int: 90000 s leaves 3600 s
  // and shows 01:00:00. The stored value itself is not changed until the user edits the time.
  DateTimePickerCola->setTime(QTime(0, 0).addMSecs(int(std::fmod(std::max(cola, 0.0), 86400.0) * 1000)));
  RadioButtonTodoElTrack->setText(Q(Idioma_Opciones.Texto(120)));
  RadioButtonParteFinal->setText(Q(Idioma_Opciones.Texto(121)));
  RadioButtonNoMostrarTrack->setText(Q(Idioma_Opciones.Texto(122)));
  RadioButtonSoloPuntos->setText("Ver Solo puntos de Track");
  // Hidden but still part of the mode list, so mode 3 keeps its position. If the stored mode is 2,
  // this button is the checked one and none of the visible ones appears selected.
  RadioButtonSoloPuntos->hide();
  QRadioButton* modos[4] = {RadioButtonTodoElTrack, RadioButtonParteFinal, RadioButtonSoloPuntos,
                            RadioButtonNoMostrarTrack};
  const int modo = config->Modo_Pintar_Track_MovingMap.Valor();
  // These four buttons have no button group; as siblings in one panel they exclude each other
  // automatically. That is switched off while they are set, for the same reason as in the group
  // above.
  for (QRadioButton* r : modos) r->setAutoExclusive(false);
  for (int m = 0; m < 4; ++m) modos[m]->setChecked(m == modo);
  for (QRadioButton* r : modos) r->setAutoExclusive(true);
  Habilita_Cola();
  cargando_ = false;
}

// Stores only the thin line option. The other controls of the page have already written their
// values from their own handlers.
void TFrame_Opciones_MovingMap_Track::Aplica() {
  if (config) config->Draw_ThinLine_Between.Set_Valor(CheckBoxDibujarLineaFinaEntre->isChecked());
}

// The mode is the button's position in the constructor's array. The tail controls are updated even
// when there is no config.
void TFrame_Opciones_MovingMap_Track::RadioButtonModoClick(int modo) {
  if (config) config->Modo_Pintar_Track_MovingMap.Set_Valor(modo);
  Habilita_Cola();
}

void TFrame_Opciones_MovingMap_Track::DateTimePickerColaChange() {
  if (cargando_ || !config) return;
  // Back from time of day to seconds: 01:30:00 is 5400000 ms and is stored as 5400.
  config->Tiempo_Cola_Track_Movingmap.Set_Valor(DateTimePickerCola->time().msecsSinceStartOfDay() / 1000.0);
}

void TFrame_Opciones_MovingMap_Track::RadioGroupCualesPintarTrackClick() {
  if (!config) return;
  // Stored before the redraw, so that the graphs are repainted with the new choice already in
  // config.
  config->Select_Pintar_Track_MovingMap.Set_Valor(GrupoCuales->checkedId());
  if (Redibuja) Redibuja();
}

// ---------------------------------------------------------------- icon

void TFrame_Opciones_MovingMap_TrackIcon::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_MovingMap_TrackIcon", [](QWidget* owner, const TArgsPagina&) {
    return new TFrame_Opciones_MovingMap_TrackIcon(owner);
  });
}

// Builds two panels: the icon with its size and fixed ring, and the auxiliary lines with their
// colour and width.
TFrame_Opciones_MovingMap_TrackIcon::TFrame_Opciones_MovingMap_TrackIcon(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_MovingMap_TrackIcon");
  resize(457, 275);
  auto* capa = new QVBoxLayout(this);
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* g1 = new QGridLayout(p1);
  auto etiqueta = [](QWidget* padre, const char* nombre) {
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    return l;
  };
  LabelBuque = etiqueta(p1, "LabelBuque");
  ComboBoxBuque = new QComboBox(p1);
  ComboBoxBuque->setObjectName("ComboBoxBuque");
  // The combo box does not take ownership of a delegate; making the box its parent is what gets it
  // deleted.
  ComboBoxBuque->setItemDelegate(new TDelegadoIconos(ComboBoxBuque));
  ComboBoxBuque->setMinimumHeight(36);
  LabelTamanyo = etiqueta(p1, "LabelTamanyo");
  EditTamanyoBuque = new QLineEdit(p1);
  EditTamanyoBuque->setObjectName("EditTamanyoBuque");
  LabelAnilloFijo = etiqueta(p1, "LabelAnilloFijo");
  EditAnilloFijo = new QLineEdit(p1);
  EditAnilloFijo->setObjectName("EditAnilloFijo");
  Label_Unit_anillo = etiqueta(p1, "Label_Unit_anillo");
  g1->addWidget(LabelBuque, 0, 0);
  g1->addWidget(ComboBoxBuque, 0, 1, 1, 2);
  g1->addWidget(LabelTamanyo, 1, 0);
  g1->addWidget(EditTamanyoBuque, 1, 1);
  g1->addWidget(LabelAnilloFijo, 2, 0);
  g1->addWidget(EditAnilloFijo, 2, 1);
  g1->addWidget(Label_Unit_anillo, 2, 2);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* g2 = new QGridLayout(p2);
  LabelLineasAuxiliares = etiqueta(p2, "LabelLineasAuxiliares");
  Frame_Boton_Color_Auxs = new TFrame_Boton_Color(p2);
  Frame_Boton_Color_Auxs->setObjectName("Frame_Boton_Color_Auxs");
  LabelGrosor = etiqueta(p2, "LabelGrosor");
  EditGrosor = new QLineEdit(p2);
  EditGrosor->setObjectName("EditGrosor");
  UpDownGrosor = new QSpinBox(p2);
  UpDownGrosor->setObjectName("UpDownGrosor");
  UpDownGrosor->setRange(1, 10);
  // At 18 pixels wide the spin box serves for its arrows, while the number is read from EditGrosor
  // beside it.
  UpDownGrosor->setFixedWidth(18);
  CheckBoxColorInvertido = new QCheckBox("Invertir Colores respecto al mapa", p2);
  CheckBoxColorInvertido->setObjectName("CheckBoxColorInvertido");
  CheckBoxColorInvertido->hide();
  g2->addWidget(LabelLineasAuxiliares, 0, 0, 1, 3);
  g2->addWidget(Frame_Boton_Color_Auxs, 1, 0, 1, 3);
  g2->addWidget(LabelGrosor, 2, 0);
  g2->addWidget(EditGrosor, 2, 1);
  g2->addWidget(UpDownGrosor, 2, 2);
  g2->addWidget(CheckBoxColorInvertido, 3, 0, 1, 3);
  capa->addWidget(p2);
  capa->addStretch(1);
  // The link goes one way: the arrows update the text, but typed text does not move the spin box.
  // Aplica reads the text.
  connect(UpDownGrosor, &QSpinBox::valueChanged, this, [this](int v) { EditGrosor->setText(QString::number(v)); });
  // This signal also fires while Carga empties and fills the list, so the handler ignores it until
  // loading has ended.
  connect(ComboBoxBuque, &QComboBox::currentIndexChanged, this, [this] { ComboBoxBuqueChange(); });
}

void TFrame_Opciones_MovingMap_TrackIcon::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Vuelos.Texto(24)); }

// Fills the texts, the list of icons and the line settings. The icon folder is read again at each
// load, so files added since the last one appear.
void TFrame_Opciones_MovingMap_TrackIcon::Carga() {
  if (!config) return;
  cargando_ = true;
  LabelBuque->setText(Q(Idioma_Opciones.Texto(52)));
  LabelTamanyo->setText(Q(Idioma_Opciones.Texto(97)));
  LabelAnilloFijo->setText(Q(Idioma_Opciones.Texto(50)));
  LabelLineasAuxiliares->setText(Q(Idioma_MovingMap.Texto(86)));
  LabelGrosor->setText(Q(Idioma_DorodEDE.Texto(108)));
  // The unit is remembered together with the text written in it. Aplica passes it to the
  // conversion, so the number keeps its meaning even if the user's unit changes while the page is
  // open.
  unidad_ = Unidades.Unidad_Usuario(kTipoAnillo);
  EditAnilloFijo->setText(Texto_Unidad_Movil(config->Radio_Anillo_Fijo.Valor(), Unidades.Decimales_Usuario(kTipoAnillo)));
  Label_Unit_anillo->setText(Q(Unidades.Nombre_Unidad_Usuario(kTipoAnillo)));
  // The icons of the folder, BMP first then ICO; the current one selected.
  ComboBoxBuque->clear();
  const QDir carpeta(Q(config->dir_icons__movingmap_2.Copia().Texto()));
  QString actual = Q(config->Nom_Bitmap_MovingMap.Copia().Texto());
  // The list holds paths built from the folder, so a relative stored name is completed in the same
  // way; otherwise the comparison below would not find it.
  if (QFileInfo(actual).isRelative()) actual = carpeta.filePath(actual);
  int elegido = -1;
  // Two separate passes give the order of the list: BMP files by name, then ICO files by name.
  // QDir matches these patterns without regard to case, so "*.BMP" finds ".bmp" files as well.
  for (const char* patron : {"*.BMP", "*.ICO"}) {
    const QStringList ficheros =
        carpeta.entryList(QStringList{patron}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : ficheros) {
      const QString ruta = carpeta.filePath(f);
      // Taken before the item is added, when count() equals the index it is about to get: with
      // three items in the list, the fourth has index 3.
      if (ruta.compare(actual, Qt::CaseInsensitive) == 0) elegido = ComboBoxBuque->count();
      ComboBoxBuque->addItem(ruta);
    }
  }
  // Needed even when nothing matched, since adding the first item to an empty combo box selects
  // it. With -1 no icon is selected, and the stored name stays until the user picks one.
  ComboBoxBuque->setCurrentIndex(elegido);
  EditTamanyoBuque->setText(QString::number(config->Cursor_Size.Valor()));
  UpDownGrosor->setValue(config->Grosor_Lineas_Aux_MovingMap.Valor());
  // The signal from the spin box is not enough to fill this text. A spin box emits nothing when
  // the value does not change: it starts at 1, so a stored width of 1 would leave the text empty.
  EditGrosor->setText(QString::number(config->Grosor_Lineas_Aux_MovingMap.Valor()));
  Frame_Boton_Color_Auxs->Inicializa(uint32_t(config->Color_Lineas_Aux_MovingMap.Valor()), false,
                                     Idioma_Vuelos.Texto(22), false);
  CheckBoxColorInvertido->setText("Invertir Colores respecto al mapa");
  // The box is hidden, so it only carries the stored flag from here to Aplica, where any value
  // other than 0 is written back as 1.
  CheckBoxColorInvertido->setChecked(config->Color_Lineas_Aux_MovingMap_Invert.Valor() != 0);
  cargando_ = false;
}

// Treats bad input in two ways: an unreadable ring radius or line width leaves the stored value
// alone, while the icon size is always replaced by a valid one.
void TFrame_Opciones_MovingMap_TrackIcon::Aplica() {
  if (!config) return;
  bool ok = false;
  const double anillo = Numero_Movil(EditAnilloFijo, &ok);
  if (ok) config->Radio_Anillo_Fijo.Set_Valor(Unidades.De_Unidad_Usuario(anillo, kTipoAnillo, unidad_));
  double tam = Numero_Movil(EditTamanyoBuque, &ok);
  // The size is kept between 1 and 5: "7,5" is stored as 5, "0.2" and "abc" as 1. Writing the test
  // as !(tam >= 1) also catches NaN, for which a plain tam < 1 would be false.
  if (!ok || !(tam >= 1)) tam = 1.0;
  if (tam > 5) tam = 5.0;
  config->Cursor_Size.Set_Valor(tam);
  // Read as a whole number, so a text such as "2.5" fails and the stored width is kept.
  const int grosor = EditGrosor->text().trimmed().toInt(&ok);
  if (ok && grosor >= 1 && grosor <= 9) config->Grosor_Lineas_Aux_MovingMap.Set_Valor(grosor);
  config->Color_Lineas_Aux_MovingMap.Set_Valor(int(Frame_Boton_Color_Auxs->Color()));
  config->Color_Lineas_Aux_MovingMap_Invert.Set_Valor(CheckBoxColorInvertido->isChecked() ? 1 : 0);
}

// Stores the icon as soon as it is picked. The item text is the full path, so a name that was
// relative in config is stored with its folder from then on. Changes during loading and an empty
// selection are ignored.
void TFrame_Opciones_MovingMap_TrackIcon::ComboBoxBuqueChange() {
  if (cargando_ || !config || ComboBoxBuque->currentIndex() < 0) return;
  config->Nom_Bitmap_MovingMap.Set_Valor(ComboBoxBuque->currentText().toUtf8().constData());
}

// ---------------------------------------------------------------- recording

void TFrame_Opciones_MovingMap_TrackLog::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_MovingMap_TrackLog", [](QWidget* owner, const TArgsPagina&) {
    return new TFrame_Opciones_MovingMap_TrackLog(owner);
  });
}

// Builds the recording switch, the three ways to space the recorded points, the track width and a
// panel for the track file name.
TFrame_Opciones_MovingMap_TrackLog::TFrame_Opciones_MovingMap_TrackLog(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_MovingMap_TrackLog");
  resize(440, 275);
  auto* capa = new QVBoxLayout(this);
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* v1 = new QVBoxLayout(p1);
  CheckBoxGravarTrack = new QCheckBox(p1);
  CheckBoxGravarTrack->setObjectName("CheckBoxGravarTrack");
  v1->addWidget(CheckBoxGravarTrack);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* g2 = new QGridLayout(p2);
  Label_IntervaloGravacion = new QLabel(p2);
  RadioButtonIntervTemps = new QRadioButton(p2);
  RadioButtonIntervTemps->setObjectName("RadioButtonIntervTemps");
  EditIntervaloMovingMapTemps = new QLineEdit(p2);
  EditIntervaloMovingMapTemps->setObjectName("EditIntervaloMovingMapTemps");
  Label_Segs = new QLabel("s", p2);
  RadioButtonIntervDist = new QRadioButton(p2);
  RadioButtonIntervDist->setObjectName("RadioButtonIntervDist");
  EditIntervaloMovingMapDist = new QLineEdit(p2);
  EditIntervaloMovingMapDist->setObjectName("EditIntervaloMovingMapDist");
  Label_Unit_dist = new QLabel(p2);
  RadioButtonAutomatic = new QRadioButton(p2);
  RadioButtonAutomatic->setObjectName("RadioButtonAutomatic");
  g2->addWidget(Label_IntervaloGravacion, 0, 0, 1, 3);
  g2->addWidget(RadioButtonIntervTemps, 1, 0);
  g2->addWidget(EditIntervaloMovingMapTemps, 1, 1);
  g2->addWidget(Label_Segs, 1, 2);
  g2->addWidget(RadioButtonIntervDist, 2, 0);
  g2->addWidget(EditIntervaloMovingMapDist, 2, 1);
  g2->addWidget(Label_Unit_dist, 2, 2);
  g2->addWidget(RadioButtonAutomatic, 3, 0);
  capa->addWidget(p2);
  QWidget* p3 = opciones_util::Panel_Blanco(this);
  auto* h3 = new QHBoxLayout(p3);
  LabelGrosor = new QLabel(p3);
  EditGrosorM = new QLineEdit(p3);
  EditGrosorM->setObjectName("EditGrosorM");
  LabelUnitM = new QLabel(p3);
  h3->addWidget(LabelGrosor);
  h3->addWidget(EditGrosorM);
  h3->addWidget(LabelUnitM);
  capa->addWidget(p3);
  PanelNomTrack = opciones_util::Panel_Blanco(this);
  PanelNomTrack->setObjectName("PanelNomTrack");
  auto* h4 = new QHBoxLayout(PanelNomTrack);
  LabelNomTrack = new QLabel(PanelNomTrack);
  EditNomTrack = new QLineEdit(PanelNomTrack);
  EditNomTrack->setObjectName("EditNomTrack");
  BotExploreNomTrack = new QPushButton("...", PanelNomTrack);
  BotExploreNomTrack->setObjectName("BotExploreNomTrack");
  h4->addWidget(LabelNomTrack);
  h4->addWidget(EditNomTrack);
  h4->addWidget(BotExploreNomTrack);
  capa->addWidget(PanelNomTrack);
  capa->addStretch(1);
  // The numbers 0 time, 1 distance and 2 automatic are the stored values of
  // Modo_Intervalo_Grabacion, in the order of the array in Carga.
  connect(RadioButtonIntervTemps, &QRadioButton::clicked, this, [this] { RadioButtonIntervaloClick(0); });
  connect(RadioButtonIntervDist, &QRadioButton::clicked, this, [this] { RadioButtonIntervaloClick(1); });
  connect(RadioButtonAutomatic, &QRadioButton::clicked, this, [this] { RadioButtonIntervaloClick(2); });
  connect(BotExploreNomTrack, &QPushButton::clicked, this, [this] { BotExploreNomTrackClick(); });
}

void TFrame_Opciones_MovingMap_TrackLog::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_MovingMap.Texto(102)); }

// Shows only the field of the chosen interval with its unit; in automatic mode both fields are
// hidden. The hidden fields keep their text, and Aplica still reads them.
void TFrame_Opciones_MovingMap_TrackLog::Visibilidad() {
  const bool tiempo = RadioButtonIntervTemps->isChecked(), distancia = RadioButtonIntervDist->isChecked();
  EditIntervaloMovingMapTemps->setVisible(tiempo);
  Label_Segs->setVisible(tiempo);
  EditIntervaloMovingMapDist->setVisible(distancia);
  Label_Unit_dist->setVisible(distancia);
}

void TFrame_Opciones_MovingMap_TrackLog::Carga() {
  if (!config) return;
  CheckBoxGravarTrack->setText(Q(Idioma_Opciones.Texto(55)));
  Label_IntervaloGravacion->setText(Q(Idioma_Vuelos.Texto(19)));
  RadioButtonIntervTemps->setText(Q(Idioma_Opciones.Texto(57)));
  RadioButtonIntervDist->setText(Q(Idioma_Opciones.Texto(58)));
  RadioButtonAutomatic->setText(Q(Idioma_MovingMap.Texto(41)));
  LabelGrosor->setText(Q(Idioma_Opciones.Texto(148)));
  LabelNomTrack->setText(Q(Idioma_Opciones.Texto(51)));
  // Both the distance interval and the track width are shown in this unit, and Aplica converts
  // both back from it.
  unidad_ = Unidades.Unidad_Usuario(kTipoAnillo);
  const int decimales = Unidades.Decimales_Usuario(kTipoAnillo);
  EditIntervaloMovingMapTemps->setText(QString::number(config->Intervalo_Grabacion.Valor()));
  EditIntervaloMovingMapDist->setText(Texto_Unidad_Movil(config->Intervalo_Grabacion_Dist.Valor(), decimales));
  EditGrosorM->setText(Texto_Unidad_Movil(config->Espesor_m_Track_MovingMap.Valor(), decimales));
  Label_Unit_dist->setText(Q(Unidades.Nombre_Unidad_Usuario(kTipoAnillo)));
  LabelUnitM->setText(Q(Unidades.Nombre_Unidad_Usuario(kTipoAnillo)));
  const int modo = config->Modo_Intervalo_Grabacion.Valor();
  QRadioButton* modos[3] = {RadioButtonIntervTemps, RadioButtonIntervDist, RadioButtonAutomatic};
  // Exclusivity is lifted so that a stored mode outside 0 to 2 can leave the three buttons
  // unchecked; Visibilidad then hides both interval fields.
  for (QRadioButton* r : modos) r->setAutoExclusive(false);
  for (int m = 0; m < 3; ++m) modos[m]->setChecked(m == modo);
  for (QRadioButton* r : modos) r->setAutoExclusive(true);
  // Has to follow the setting of the buttons, because it decides from their checked state.
  Visibilidad();
  CheckBoxGravarTrack->setChecked(config->GravarTrack_MovingMap.Valor());
  PanelNomTrack->hide();
  EditNomTrack->setEnabled(false);
  EditNomTrack->setText(Q(config->Nom_Track_MovingMap.Copia().Texto()));
}

// Stores the switch, both intervals and the width, whichever mode is chosen. Each number is
// checked by itself, so one bad field does not stop the others from being stored; the mode was
// already written by RadioButtonIntervaloClick.
void TFrame_Opciones_MovingMap_TrackLog::Aplica() {
  if (!config) return;
  config->GravarTrack_MovingMap.Set_Valor(CheckBoxGravarTrack->isChecked());
  bool ok = false;
  const int segundos = EditIntervaloMovingMapTemps->text().trimmed().toInt(&ok);
  // Seconds have to be a whole number above 0. For "0", "-5", "2.5" or an empty field the previous
  // interval stays.
  if (ok && segundos > 0) config->Intervalo_Grabacion.Set_Valor(segundos);
  const double d = Numero_Movil(EditIntervaloMovingMapDist, &ok);
  // A distance or width of 0 or less is refused in the user's unit, before the conversion.
  if (ok && d > 0) config->Intervalo_Grabacion_Dist.Set_Valor(Unidades.De_Unidad_Usuario(d, kTipoAnillo, unidad_));
  const double g = Numero_Movil(EditGrosorM, &ok);
  if (ok && g > 0) config->Espesor_m_Track_MovingMap.Set_Valor(Unidades.De_Unidad_Usuario(g, kTipoAnillo, unidad_));
}

// Writes the mode at once, then swaps the visible interval field; the swap happens even without a
// config.
void TFrame_Opciones_MovingMap_TrackLog::RadioButtonIntervaloClick(int modo) {
  if (config) config->Modo_Intervalo_Grabacion.Set_Valor(modo);
  Visibilidad();
}

// The stored name goes into the save dialog as the starting value, and the same variable brings
// back the chosen one. When the dialog returns false, neither config nor the text box changes.
void TFrame_Opciones_MovingMap_TrackLog::BotExploreNomTrackClick() {
  if (!config) return;
  TStringNomFitx nombre(config->Nom_Track_MovingMap.Copia().Texto());
  if (!Dialogo_Fichero(8, nombre, DIALOGO_GUARDAR)) return;
  config->Nom_Track_MovingMap.Set_Valor(nombre.Texto());
  EditNomTrack->setText(Q(nombre.Texto()));
}
