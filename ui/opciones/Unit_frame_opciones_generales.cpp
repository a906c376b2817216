/*
 * Puts three yes/no settings of the global config on an options page, with a button that leads to
 * the chooser of status bar fields. The constructor builds the widgets and leaves most captions
 * blank; Carga then fills in texts and ticks, and Aplica copies the ticks back. Ticking a box
 * changes nothing in config until Aplica runs, while the button acts on its click. Both Carga and
 * Aplica do nothing while config is null.
 */
#include "Unit_frame_opciones_generales.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Opciones_util.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

// Hands over a factory under the class name, so no page exists until that factory is called with
// its owner. The page arguments are ignored because nothing here needs them.
void TFrame_Opciones_Generales::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Generales",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Generales(owner); });
}

TFrame_Opciones_Generales::TFrame_Opciones_Generales(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Generales");
  // A child widget does not paint its own palette background by default; without this the white
  // set below would not show.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* capa = new QVBoxLayout(this);
  CheckBoxMaximizado = new QCheckBox(this);
  CheckBoxMaximizado->setObjectName("CheckBoxMaximizado");
  CheckBoxCargarAnteriores = new QCheckBox(this);
  CheckBoxCargarAnteriores->setObjectName("CheckBoxCargarAnteriores");
  CheckBoxSearchNewVersion = new QCheckBox("Search for new versions", this);
  CheckBoxSearchNewVersion->setObjectName("CheckBoxSearchNewVersion");
  BotonStatus = new QPushButton(this);
  BotonStatus->setObjectName("BotonStatus");
  capa->addWidget(CheckBoxMaximizado);
  capa->addWidget(CheckBoxCargarAnteriores);
  capa->addWidget(CheckBoxSearchNewVersion);
  LabelSinServidor = opciones_util::Nota(this, "LabelSinServidor");
  LabelSinServidor->setContentsMargins(20, 0, 0, 0);
  capa->addWidget(LabelSinServidor);
  auto* fila = new QHBoxLayout;
  fila->addWidget(BotonStatus);
  // The stretch takes the spare width, so the button keeps its natural size at the left.
  fila->addStretch(1);
  capa->addLayout(fila);
  capa->addStretch(1);
  resize(328, 180);
  connect(BotonStatus, &QPushButton::clicked, this, [this] { BotonStatusClick(); });
}

void TFrame_Opciones_Generales::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(90)); }

void TFrame_Opciones_Generales::Ayuda() { Muestra_Ayuda_Contexto(0, 2); }

void TFrame_Opciones_Generales::Carga() {
  if (!config) return;
  CheckBoxMaximizado->setText(Q(Idioma_Opciones.Texto(88)));
  CheckBoxCargarAnteriores->setText(Q(Idioma_Opciones.Texto(89)));
  BotonStatus->setText(Q(Idioma_Opciones.Texto(26)));
  CheckBoxMaximizado->setChecked(config->Ejecutar_Maximizada.Valor());
  CheckBoxCargarAnteriores->setChecked(config->Cargar_Ultimos_Objetos.Valor());
  CheckBoxSearchNewVersion->setChecked(config->Search_New_Version_.Valor());
  CheckBoxSearchNewVersion->show();
  // Without a server to ask, the search never runs.
  opciones_util::Sin_Soporte(CheckBoxSearchNewVersion, LabelSinServidor, !Servidor_Version().Es_Vacia(),
                             Q(Idioma_Opciones.Texto(155)));
}

void TFrame_Opciones_Generales::Aplica() {
  if (!config) return;
  config->Ejecutar_Maximizada.Set_Valor(CheckBoxMaximizado->isChecked());
  config->Cargar_Ultimos_Objetos.Set_Valor(CheckBoxCargarAnteriores->isChecked());
  config->Search_New_Version_.Set_Valor(CheckBoxSearchNewVersion->isChecked());
}

// Bypasses config and Aplica: the chooser is a static call that needs nothing from this page.
void TFrame_Opciones_Generales::BotonStatusClick() { TForm_Seleccion_Campos::Selecciona_Barra_Status(); }
