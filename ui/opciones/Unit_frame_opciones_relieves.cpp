/*
 * Edits how elevation models are drawn and puts most choices into effect as they are clicked.
 * Carga copies the configuration to the widgets; a click then runs Aplica and either just repaints
 * or first recolours the reliefs through Refresca_Y_Repinta. The colour step and the DEMs-as-maps
 * flag are not part of Aplica: their own handlers write them. cargando_ starts true and is cleared
 * at the end of Carga, so until a load with a configuration has finished Aplica writes nothing.
 */
#include "Unit_frame_opciones_relieves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iterator>
#include <string>
#include "Color_variable.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Relieve.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_edit_color_variable.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {

// The steps of the stepped colours, in metres, in the order of the list.
constexpr int kSaltos[] = {100, 200, 500, 1000, 10, 20, 50};

}  // namespace

void TFrame_Opciones_Relieves::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Relieves", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Relieves(owner, a.Visor);
  });
}

TFrame_Opciones_Relieves::TFrame_Opciones_Relieves(QWidget* owner, TDatos_DorodEDEwin* visor)
    : QWidget(owner), visor_(visor) {
  setObjectName("Frame_Opciones_Relieves");
  resize(629, 334);
  if (visor) Relieves = &visor->Relieves;
  // The viewer is held as a bare pointer and used whenever this runs, so it has to outlive the
  // page. Without a viewer the call does nothing.
  Repinta = [this] {
    if (visor_) visor_->Repinta(nullptr);
  };
  auto* capa = new QHBoxLayout(this);
  QWidget* izquierda = opciones_util::Panel_Blanco(this);
  auto* rejilla = new QGridLayout(izquierda);
  auto caja = [izquierda](const char* nombre) {
    auto* c = new QCheckBox(izquierda);
    c->setObjectName(nombre);
    return c;
  };
  CheckBoxRecuadrosDEM = caja("CheckBoxRecuadrosDEM");
  CheckBoxCargarDEMAutom = caja("CheckBoxCargarDEMAutom");
  CheckBoxDrawDems2D = caja("CheckBoxDrawDems2D");
  CheckBoxSombreados2D = caja("CheckBoxSombreados2D");
  CheckBoxEscalonado = caja("CheckBoxEscalonado");
  ComboBoxSaltoDemColor = new QComboBox(izquierda);
  ComboBoxSaltoDemColor->setObjectName("ComboBoxSaltoDemColor");
  CheckBoxPintarCurvas = caja("CheckBoxPintarCurvas");
  CheckBoxDemsAsMaps = caja("CheckBoxDemsAsMaps");
  CheckBoxDemsAsMaps->setText("DEMs as maps");
  // Stays hidden, like PanelDemFilters, until Carga runs with a configuration.
  CheckBoxDemsAsMaps->hide();
  PanelDemFilters = new QWidget(izquierda);
  PanelDemFilters->setObjectName("PanelDemFilters");
  auto* filtros = new QHBoxLayout(PanelDemFilters);
  filtros->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel("Maximum DEM size to calcuate filters", PanelDemFilters);
  Label1->setObjectName("Label1");
  EditDemFilters = new QLineEdit(PanelDemFilters);
  EditDemFilters->setObjectName("EditDemFilters");
  // Room for the default 3000000 and more; the long label wraps instead.
  EditDemFilters->setMinimumWidth(EditDemFilters->fontMetrics().horizontalAdvance("000000000") + 12);
  Label1->setWordWrap(true);
  filtros->addWidget(Label1);
  filtros->addWidget(EditDemFilters);
  PanelDemFilters->hide();
  rejilla->addWidget(CheckBoxRecuadrosDEM, 0, 0, 1, 2);
  rejilla->addWidget(CheckBoxCargarDEMAutom, 1, 0, 1, 2);
  rejilla->addWidget(CheckBoxDrawDems2D, 2, 0, 1, 2);
  rejilla->addWidget(CheckBoxSombreados2D, 3, 0, 1, 2);
  rejilla->addWidget(CheckBoxEscalonado, 4, 0);
  rejilla->addWidget(ComboBoxSaltoDemColor, 4, 1);
  rejilla->addWidget(CheckBoxPintarCurvas, 5, 0, 1, 2);
  rejilla->addWidget(PanelDemFilters, 6, 0, 1, 2);
  rejilla->addWidget(CheckBoxDemsAsMaps, 7, 0, 1, 2);
  rejilla->setRowStretch(8, 1);
  capa->addWidget(izquierda, 1);
  QWidget* derecha = opciones_util::Panel_Blanco(this);
  derecha->setFixedWidth(174);
  auto* columna = new QVBoxLayout(derecha);
  LabelColores = new QLabel(derecha);
  LabelColores->setObjectName("LabelColores");
  Frame_Edit_Color_Variable1 = new TFrame_Edit_Color_Variable(derecha);
  columna->addWidget(LabelColores);
  columna->addWidget(Frame_Edit_Color_Variable1, 1);
  capa->addWidget(derecha);
  // clicked and activated answer to the user only, not to setChecked or setCurrentIndex, so Carga
  // can fill the widgets without starting these handlers. CheckBoxCargarDEMAutom and
  // EditDemFilters have no handler: their values are stored by the next Aplica, whichever control
  // causes it.
  connect(CheckBoxRecuadrosDEM, &QCheckBox::clicked, this, [this] { CheckBoxRecuadrosDEMClick(); });
  connect(CheckBoxDrawDems2D, &QCheckBox::clicked, this, [this] { CheckBoxRecuadrosDEMClick(); });
  connect(CheckBoxSombreados2D, &QCheckBox::clicked, this, [this] { CheckBoxSombreados2DClick(); });
  connect(CheckBoxPintarCurvas, &QCheckBox::clicked, this, [this] { CheckBoxSombreados2DClick(); });
  connect(CheckBoxEscalonado, &QCheckBox::clicked, this, [this] { CheckBoxEscalonadoClick(); });
  connect(ComboBoxSaltoDemColor, &QComboBox::activated, this, [this] { ComboBoxSaltoDemColorChange(); });
  connect(CheckBoxDemsAsMaps, &QCheckBox::clicked, this, [this] { CheckBoxDemsAsMapsClick(); });
}

void TFrame_Opciones_Relieves::Titulo(DString& titulo) {
  std::string t = Idioma_Menu.Texto(61);
  // The menu text may carry an ampersand marking its shortcut letter, which would show as a plain
  // character in a title.
  std::erase(t, '&');
  titulo.Asigna_Texto(t.c_str());
}

void TFrame_Opciones_Relieves::Ayuda() { Muestra_Ayuda_Contexto(0, 5); }

void TFrame_Opciones_Relieves::Carga() {
  if (!config) return;
  cargando_ = true;
  CheckBoxRecuadrosDEM->setText(Q(Idioma_Opciones.Texto(72)));
  CheckBoxCargarDEMAutom->setText(Q(Idioma_Opciones.Texto(76)));
  CheckBoxDrawDems2D->setText(Q(Idioma_Opciones.Texto(101)));
  CheckBoxSombreados2D->setText(Q(Idioma_Opciones.Texto(108)));
  CheckBoxEscalonado->setText(Q(Idioma_Opciones.Texto(109)));
  CheckBoxPintarCurvas->setText(Q(Idioma_Opciones.Texto(110)));
  LabelColores->setText(Q(Idioma_Opciones.Texto(111)));
  CheckBoxRecuadrosDEM->setChecked(config->Pinter_Recuadros_DEM.Valor());
  CheckBoxCargarDEMAutom->setChecked(config->Autoload_3D_Map.Valor());
  CheckBoxDrawDems2D->setChecked(config->Pintar_Grid_Todo__DEM.Valor());
  CheckBoxSombreados2D->setChecked(config->Sombreado_Todo_DEM.Valor());
  const double salto = config->Salto_Color_Todo_DEM.Valor();
  // The step doubles as the on/off flag: above 1 the colours are stepped, and 0 is what
  // CheckBoxEscalonadoClick stores to turn them off.
  CheckBoxEscalonado->setChecked(salto > 1);
  ComboBoxSaltoDemColor->clear();
  // Stays -1 when the stored step is not in the list. 500 selects index 2, while 300 selects
  // nothing yet leaves CheckBoxEscalonado checked.
  int elegido = -1;
  for (int i = 0; i < int(std::size(kSaltos)); ++i) {
    ComboBoxSaltoDemColor->addItem(QString("%1 m").arg(kSaltos[i]));
    if (salto == kSaltos[i]) elegido = i;
  }
  ComboBoxSaltoDemColor->setCurrentIndex(elegido);
  ComboBoxSaltoDemColor->setEnabled(salto > 1);
  CheckBoxPintarCurvas->setEnabled(salto > 1);
  CheckBoxPintarCurvas->setChecked(config->Pintar_Curvas_Nivel_DEM.Valor());
  Frame_Edit_Color_Variable1->Asigna_Escala(&Colores_Hipsometricos);
  // A change in the colour scale goes straight to recolouring, without Aplica, since none of the
  // values Aplica stores has changed.
  Frame_Edit_Color_Variable1->OnCambio = [this] { Refresca_Y_Repinta(); };
  CheckBoxDemsAsMaps->show();
  CheckBoxDemsAsMaps->setChecked(config->Dems_as_Maps.Valor());
  PanelDemFilters->show();
  EditDemFilters->setText(QString::number(config->DEM_Max_Size_Filtering.Valor()));
  cargando_ = false;
}

// Stores every box except CheckBoxEscalonado and CheckBoxDemsAsMaps, whose settings are written by
// their own handlers. The cargando_ test keeps half-filled widgets from overwriting the
// configuration.
void TFrame_Opciones_Relieves::Aplica() {
  if (!config || cargando_) return;
  config->Pinter_Recuadros_DEM.Set_Valor(CheckBoxRecuadrosDEM->isChecked());
  config->Autoload_3D_Map.Set_Valor(CheckBoxCargarDEMAutom->isChecked());
  config->Pintar_Grid_Todo__DEM.Set_Valor(CheckBoxDrawDems2D->isChecked());
  config->Sombreado_Todo_DEM.Set_Valor(CheckBoxSombreados2D->isChecked());
  config->Pintar_Curvas_Nivel_DEM.Set_Valor(CheckBoxPintarCurvas->isChecked());
  // The whole number the text starts with; none gives 0.
  config->DEM_Max_Size_Filtering.Set_Valor(
      int(DString(EditDemFilters->text().trimmed().toUtf8().constData()).Entero()));
}

void TFrame_Opciones_Relieves::Refresca_Y_Repinta() {
  // Recolouring comes before the repaint; the other way round the map would be drawn with the old
  // colours.
  if (Relieves) Relieves->Refresca_Relieves();
  if (Repinta) Repinta();
}

// Serves the frames box and the grid box. Both only need a repaint, so the recolouring is skipped.
void TFrame_Opciones_Relieves::CheckBoxRecuadrosDEMClick() {
  if (cargando_) return;
  Aplica();
  if (Repinta) Repinta();
}

// Common end of the path for shading, contour lines and both step handlers. Aplica goes first so
// that the configuration is current when the reliefs are recoloured.
void TFrame_Opciones_Relieves::CheckBoxSombreados2DClick() {
  if (cargando_) return;
  Aplica();
  Refresca_Y_Repinta();
}

void TFrame_Opciones_Relieves::CheckBoxEscalonadoClick() {
  const bool on = CheckBoxEscalonado->isChecked();
  ComboBoxSaltoDemColor->setEnabled(on);
  CheckBoxPintarCurvas->setEnabled(on);
  if (on) {
    // With no step selected the first one, 100 m, is taken. setCurrentIndex does not emit
    // activated, so the handler below is called directly to store the step and redraw.
    if (ComboBoxSaltoDemColor->currentIndex() < 0) ComboBoxSaltoDemColor->setCurrentIndex(0);
    ComboBoxSaltoDemColorChange();
  } else {
    // Only the stored step is cleared; the list keeps its selection, so checking the box again
    // brings back the same step.
    if (config) config->Salto_Color_Todo_DEM.Set_Valor(0.0);
    CheckBoxSombreados2DClick();
  }
}

void TFrame_Opciones_Relieves::ComboBoxSaltoDemColorChange() {
  const int i = ComboBoxSaltoDemColor->currentIndex();
  if (i < 0 || !config) return;
  // The step is read back from the item's text: "500 m" is cut at the first space and gives 500.0.
  // The items made in Carga must therefore keep the number first, with a space after it.
  config->Salto_Color_Todo_DEM.Set_Valor(double(ComboBoxSaltoDemColor->itemText(i).section(' ', 0, 0).toInt()));
  CheckBoxSombreados2DClick();
}

// Written at once, with no repaint or recolouring.
void TFrame_Opciones_Relieves::CheckBoxDemsAsMapsClick() {
  if (config) config->Dems_as_Maps.Set_Valor(CheckBoxDemsAsMaps->isChecked());
}
