/*
 * Edits the defaults for saving and drawing tracks, and shows a sample of the automatic file name
 * they lead to. Carga fills the widgets with cargado_ false, which keeps Aplica and the name
 * handler from writing meanwhile. A click on the format or naming radios runs Aplica, which stores
 * the altitude mode and the drawing boxes too, and then rebuilds the sample. The IGC name and the
 * default polar are stored by their own handlers instead. Several controls show only in the
 * edition that Edicion_Soar_Tracks recognises.
 */
#include "Unit_frame_opciones_tracks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include "Config_gps.h"
#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Plat_folders.h"
#include "Polar.h"
#include "Temps.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"
#include "Vol_gps.h"

using ui_textos::Q;

namespace {

// Makes a titled box with n radio buttons whose ids run from 0 to n-1; the ids are what Carga and
// Aplica translate to stored values. The captions stay empty until Textos_Grupo_Tracks sets them.
QGroupBox* Grupo_Tracks(QWidget* padre, const char* nombre, int n, QButtonGroup*& botones) {
  auto* g = new QGroupBox(padre);
  g->setObjectName(nombre);
  auto* v = new QVBoxLayout(g);
  botones = new QButtonGroup(g);
  for (int i = 0; i < n; ++i) {
    auto* r = new QRadioButton(g);
    botones->addButton(r, i);
    v->addWidget(r);
  }
  return g;
}

// Captions go to ids 0, 1, 2 in list order. The list must not be longer than the group, because
// button() returns null for an id it does not have.
void Textos_Grupo_Tracks(QGroupBox* g, QButtonGroup* b, const char* titulo, std::initializer_list<const char*> items) {
  g->setTitle(Q(titulo));
  int i = 0;
  for (const char* t : items) b->button(i++)->setText(Q(t));
}

// Checks the button with this id and clears the others. Exclusivity is lifted meanwhile because an
// exclusive group would not let its checked button go; an index without a button, such as -1,
// leaves none checked.
void Elige_Tracks(QButtonGroup* b, int indice) {
  b->setExclusive(false);
  for (QAbstractButton* r : b->buttons()) r->setChecked(b->id(r) == indice);
  b->setExclusive(true);
}

// Without a configuration the answer is false.
bool Edicion_Soar_Tracks() { return config && config->TipoPrograma.Valor() == 0; }

}  // namespace

void TFrame_Opciones_Tracks::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Tracks",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Tracks(owner); });
}

TFrame_Opciones_Tracks::TFrame_Opciones_Tracks(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Tracks");
  resize(486, 330);
  auto* capa = new QVBoxLayout(this);
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* g1 = new QGridLayout(p1);
  RadioGroupTRKIGC = Grupo_Tracks(p1, "RadioGroupTRKIGC", 2, GrupoTRKIGC);
  RadioGroupNombreGuardar = Grupo_Tracks(p1, "RadioGroupNombreGuardar", 3, GrupoNombreGuardar);
  RadioGroupAlturas = Grupo_Tracks(p1, "RadioGroupAlturas", 2, GrupoAlturas);
  PanelNomIGC = new QWidget(p1);
  PanelNomIGC->setObjectName("PanelNomIGC");
  auto* h = new QHBoxLayout(PanelNomIGC);
  h->setContentsMargins(0, 0, 0, 0);
  LabelNomIGC = new QLabel(PanelNomIGC);
  EditNomIGC = new QLineEdit(PanelNomIGC);
  EditNomIGC->setObjectName("EditNomIGC");
  // Same limit as the four characters Limpia_Nombre_IGC keeps.
  EditNomIGC->setMaxLength(4);
  EditNomIGC->setFixedWidth(60);
  LabelExample = new QLabel(PanelNomIGC);
  LabelExample->setObjectName("LabelExample");
  h->addWidget(LabelNomIGC);
  h->addWidget(EditNomIGC);
  h->addWidget(LabelExample, 1);
  g1->addWidget(RadioGroupTRKIGC, 0, 0);
  g1->addWidget(RadioGroupNombreGuardar, 0, 1);
  g1->addWidget(RadioGroupAlturas, 0, 2);
  g1->addWidget(PanelNomIGC, 1, 0, 1, 3);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* v2 = new QVBoxLayout(p2);
  ButtonCamposHint = new QPushButton(p2);
  ButtonCamposHint->setObjectName("ButtonCamposHint");
  CheckBoxFlechasTrack = new QCheckBox(p2);
  CheckBoxFlechasTrack->setObjectName("CheckBoxFlechasTrack");
  CheckBoxDibujarLineaFinaEntre = new QCheckBox(p2);
  CheckBoxDibujarLineaFinaEntre->setObjectName("CheckBoxDibujarLineaFinaEntre");
  CheckBoxFlechasViento = new QCheckBox(p2);
  CheckBoxFlechasViento->setObjectName("CheckBoxFlechasViento");
  v2->addWidget(ButtonCamposHint, 0, Qt::AlignLeft);
  v2->addWidget(CheckBoxFlechasTrack);
  v2->addWidget(CheckBoxDibujarLineaFinaEntre);
  v2->addWidget(CheckBoxFlechasViento);
  PanelPolar = new QWidget(p2);
  PanelPolar->setObjectName("PanelPolar");
  auto* hp = new QHBoxLayout(PanelPolar);
  hp->setContentsMargins(0, 0, 0, 0);
  LabelDefaultPolar = new QLabel(PanelPolar);
  ComboBoxPolars = new QComboBox(PanelPolar);
  ComboBoxPolars->setObjectName("ComboBoxPolars");
  hp->addWidget(LabelDefaultPolar);
  hp->addWidget(ComboBoxPolars, 1);
  v2->addWidget(PanelPolar);
  capa->addWidget(p2);
  capa->addStretch(1);
  connect(GrupoTRKIGC, &QButtonGroup::idClicked, this, [this] { RadioGroupTRKIGCClick(); });
  connect(GrupoNombreGuardar, &QButtonGroup::idClicked, this, [this] { RadioGroupNombreGuardarClick(); });
  // Unlike the idClicked, clicked and activated signals here, textChanged also fires when code
  // sets the text, so Carga has to hold it back.
  connect(EditNomIGC, &QLineEdit::textChanged, this, [this] { EditNomIGCChange(); });
  connect(ButtonCamposHint, &QPushButton::clicked, this, [this] { ButtonCamposHintClick(); });
  connect(ComboBoxPolars, &QComboBox::activated, this, [this] { ComboBoxPolarsChange(); });
}

void TFrame_Opciones_Tracks::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Menu.Texto(42)); }

void TFrame_Opciones_Tracks::Ayuda() { Muestra_Ayuda_Contexto(0, 219); }

// Turns typed text into a name of three or four characters: listed signs are dropped, a short rest
// is padded with Y, a long one is cut. "A-B" becomes "ABY", empty text "YYY" and "ABCDE" "ABCD".
// Code points above 0xFFFF don't fit a QChar, so they are kept without a look-up.
std::string TFrame_Opciones_Tracks::Limpia_Nombre_IGC(const std::string& tecleado) {
  static const QString quitados = QString::fromUtf8("-+*!\"|\\#$%&/()=?'[]{}_\u00BA\u00AA\u00B7\u00BF\u00A1\u00A8");
  QString limpio;
  // Per code point: a removed letter never takes half of another with it.
  for (const char32_t c : QString::fromUtf8(tecleado.c_str()).toUcs4())
    if (c > 0xFFFF || !quitados.contains(QChar(char16_t(c)))) limpio.append(QString::fromUcs4(&c, 1));
  // Lengths are counted in code points, not in QString's 16-bit units. The padding applies only
  // below three, so a three-character name stays at three.
  if (limpio.toUcs4().size() < 3) limpio = QString::fromUcs4((limpio + "YYYYY").toUcs4().mid(0, 3).data(), 3);
  const QList<uint> cuatro = limpio.toUcs4().mid(0, 4);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(cuatro.data()), cuatro.size()).toStdString();
}

// Names a throwaway track holding a single point at a fixed date and time. The naming call is
// given none of the widgets, so callers store a new choice in the configuration before coming
// here.
void TFrame_Opciones_Tracks::Refresca_Ejemplo() {
  TVolGPS track(nullptr);
  TPuntVol& p = track.Puntos.Nuevo_Elem();
  p.Hora = TTempsUTC::TTempsUTC_Fecha(2002, 3, 23, 12, 45, 32);
  track.Asigna_Nombre_Automatico(1, nullptr);
  DString ejemplo(Idioma_Vuelos.Texto(149));
  ejemplo.Anade_Texto(track.Fichero.Texto());
  LabelExample->setText(Q(ejemplo.Texto()));
  // Only the SOAR edition names IGC files by pilot code.
  PanelNomIGC->setVisible(!cargado_ || Edicion_Soar_Tracks());
}

void TFrame_Opciones_Tracks::Carga() {
  if (!config) return;
  cargado_ = false;
  Textos_Grupo_Tracks(RadioGroupTRKIGC, GrupoTRKIGC, Idioma_Vuelos.Texto(145), {Idioma_Vuelos.Texto(146), Idioma_Vuelos.Texto(147)});
  Textos_Grupo_Tracks(RadioGroupNombreGuardar, GrupoNombreGuardar, Idioma_Vuelos.Texto(148),
               {Idioma_Vuelos.Texto(150), Idioma_Vuelos.Texto(151), Idioma_Vuelos.Texto(152)});
  // Format and naming are stored counting from 1 while button ids count from 0: a stored 2 checks
  // button 1. Aplica adds the 1 back.
  Elige_Tracks(GrupoTRKIGC, config->Default_Track_Format.Valor() - 1);
  Elige_Tracks(GrupoNombreGuardar, config->Default_Naming_Track.Valor() - 1);
  LabelNomIGC->setText(Q(Idioma_Vuelos.Texto(155)));
  {
    // Showing the stored name must not count as typing; the signals are blocked for this block
    // only.
    const QSignalBlocker b(EditNomIGC);
    EditNomIGC->setText(Q(config->Default_IGC_Name.Copia().Texto()));
  }
  Refresca_Ejemplo();
  RadioGroupAlturas->show();
  Textos_Grupo_Tracks(RadioGroupAlturas, GrupoAlturas, Idioma_Opciones.Texto(64),
               {Idioma_DorodEDE.Texto(90), Idioma_DorodEDE.Texto(89)});
  // The altitude mode is stored as the button id itself, without the shift of the two groups
  // above.
  Elige_Tracks(GrupoAlturas, config->Altitude_Mode_Baro_GPS.Valor());
  ButtonCamposHint->setText(Q(Idioma_Opciones.Texto(74)));
  CheckBoxFlechasTrack->setText(Q(Idioma_Vuelos.Texto(246)));
  CheckBoxDibujarLineaFinaEntre->setText(Q(Idioma_Vuelos.Texto(217)));
  CheckBoxFlechasViento->setText(Q(Idioma_Vuelos.Texto(271)));
  CheckBoxFlechasTrack->setChecked(config->DrawTrackArrows.Valor());
  CheckBoxDibujarLineaFinaEntre->setChecked(config->Draw_ThinLine_Between.Valor());
  CheckBoxFlechasViento->setChecked(config->ShowWindArrows.Valor());
  // The visibility set below is the one that holds. Before this point PanelNomIGC was made visible
  // by Refresca_Ejemplo, because cargado_ is still false, and RadioGroupAlturas by show().
  const bool soar = Edicion_Soar_Tracks();
  CheckBoxFlechasViento->setVisible(soar);
  RadioGroupAlturas->setVisible(soar);
  PanelNomIGC->setVisible(soar);
  PanelPolar->setVisible(soar);
  if (soar) {
    LabelDefaultPolar->setText(Q(Idioma_Vuelos.Texto(275)));
    ComboBoxPolars->clear();
    const QDir polares(QString::fromStdString(plat::Program_Folder()) + "/polars");
    const QString actual = Q(config->Default_Polar.Copia().Texto());
    int elegido = -1;
    for (const QString& f : polares.entryList(QStringList{"*.pol"}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
      // The count before the item is added is the index it will get. Case is ignored, so a stored
      // "ASW.pol" matches a file "asw.pol".
      if (f.compare(actual, Qt::CaseInsensitive) == 0) elegido = ComboBoxPolars->count();
      ComboBoxPolars->addItem(f);
    }
    // If the stored polar has no file in the folder the index is -1: the list shows no choice and
    // Default_Polar stays as it was.
    ComboBoxPolars->setCurrentIndex(elegido);
  }
  cargado_ = true;
}

void TFrame_Opciones_Tracks::Aplica() {
  if (!config || !cargado_) return;
  config->Default_Track_Format.Set_Valor(GrupoTRKIGC->checkedId() + 1);
  // With no button checked, checkedId is -1 and 0 is stored, which Carga again shows as no choice.
  config->Default_Naming_Track.Set_Valor(GrupoNombreGuardar->checkedId() + 1);
  // No checked button counts as mode 0 here.
  config->Altitude_Mode_Baro_GPS.Set_Valor(std::max(GrupoAlturas->checkedId(), 0));
  config->Draw_ThinLine_Between.Set_Valor(CheckBoxDibujarLineaFinaEntre->isChecked());
  config->DrawTrackArrows.Set_Valor(CheckBoxFlechasTrack->isChecked());
  config->ShowWindArrows.Set_Valor(CheckBoxFlechasViento->isChecked());
}

void TFrame_Opciones_Tracks::RadioGroupTRKIGCClick() {
  // Aplica has to come first, or the sample would still show the name for the previous format.
  Aplica();
  Refresca_Ejemplo();
}

void TFrame_Opciones_Tracks::RadioGroupNombreGuardarClick() {
  Aplica();
  Refresca_Ejemplo();
}

// Runs on each edit and stores the cleaned name, while the field keeps what was typed: after a
// single "A" the configuration holds "AYY" and the field still shows "A".
void TFrame_Opciones_Tracks::EditNomIGCChange() {
  if (!cargado_ || !config) return;
  config->Default_IGC_Name.Set_Valor(Limpia_Nombre_IGC(EditNomIGC->text().toStdString()).c_str());
  Refresca_Ejemplo();
}

void TFrame_Opciones_Tracks::ButtonCamposHintClick() { TForm_Seleccion_Campos::Selecciona_Hint_Track(); }

void TFrame_Opciones_Tracks::ComboBoxPolarsChange() {
  if (!config || ComboBoxPolars->currentIndex() < 0) return;
  const std::string nombre = ComboBoxPolars->currentText().toStdString();
  config->Default_Polar.Set_Valor(nombre.c_str());
  // When Polar_Defecto(false) returns a polar, the chosen file is opened into it right away; when
  // it returns null, only the name is stored.
  if (TPolar* polar = TPolar::Polar_Defecto(false)) {
    DString error;
    polar->Abre(nombre.c_str(), error, nullptr);
  }
}
