/*
 * Lets the user pick a coordinate system, the format its values are written in and a datum,
 * working on the global config. Carga fills the lists from Lista_Datums, Lista_Proyecciones and
 * the stored settings. From then on the change handlers store system and format as soon as they
 * are picked, while the datum waits in its list until Aplica reads it. Carga has to run before the
 * page is of use, since the constructor leaves the lists and labels empty.
 */
#include "Unit_frame_opciones_coords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Proyecciones.h"
#include "Unit_form_lista_datums.h"
#include "Unit_form_textos.h"
#include "Unit_frame_controles.h"
#include "Version_programa.h"

using ui_textos::Q;

// The editor lives on the stack: exec blocks until it is closed, and it is destroyed before the
// click handler returns.
std::function<void(QWidget*)> TFrame_Opciones_Coords::Edita_Datums = [](QWidget* owner) {
  TForm_Lista_Datums editor(owner);
  editor.exec();
};

void TFrame_Opciones_Coords::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Coords",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Coords(owner); });
}

TFrame_Opciones_Coords::TFrame_Opciones_Coords(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Coords");
  opciones_util::Fondo_Blanco(this);
  resize(457, 254);
  auto* capa = new QVBoxLayout(this);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(128);
  auto* arriba = new QGridLayout(Panel1);
  LabelSistemaCoordendas = new QLabel(Panel1);
  ComboBoxSistCoords = new QComboBox(Panel1);
  ComboBoxSistCoords->setObjectName("ComboBoxSistCoords");
  ComboBoxGradosMins = new QComboBox(Panel1);
  ComboBoxGradosMins->setObjectName("ComboBoxGradosMins");
  ComboBoxPrecisionProy = new QComboBox(Panel1);
  ComboBoxPrecisionProy->setObjectName("ComboBoxPrecisionProy");
  arriba->addWidget(LabelSistemaCoordendas, 0, 0);
  arriba->addWidget(ComboBoxSistCoords, 1, 0);
  // The two format lists share one place; one of them shows.
  arriba->addWidget(ComboBoxGradosMins, 2, 0);
  arriba->addWidget(ComboBoxPrecisionProy, 2, 0);
  arriba->setColumnStretch(1, 1);
  capa->addWidget(Panel1);
  PanelDatums = new QWidget(this);
  PanelDatums->setObjectName("PanelDatums");
  auto* abajo = new QGridLayout(PanelDatums);
  LabelDatum = new QLabel(PanelDatums);
  ComboDatum = new QComboBox(PanelDatums);
  ComboDatum->setObjectName("ComboDatum");
  BotonEditDatums = new QPushButton(PanelDatums);
  BotonEditDatums->setObjectName("BotonEditDatums");
  abajo->addWidget(LabelDatum, 0, 0);
  abajo->addWidget(ComboDatum, 1, 0);
  abajo->addWidget(BotonEditDatums, 1, 1);
  abajo->setColumnStretch(2, 1);
  abajo->setRowStretch(2, 1);
  capa->addWidget(PanelDatums, 1);
  // The activated signal comes only from a choice by the user, so the filling and setCurrentIndex
  // calls in Carga store nothing. It also comes when the same entry is picked again.
  connect(ComboBoxSistCoords, &QComboBox::activated, this, [this](int) { ComboBoxSistCoordsChange(); });
  connect(ComboBoxGradosMins, &QComboBox::activated, this, [this](int) { ComboBoxGradosMinsChange(); });
  connect(ComboBoxPrecisionProy, &QComboBox::activated, this, [this](int) { ComboBoxPrecisionProyChange(); });
  connect(BotonEditDatums, &QPushButton::clicked, this, [this] { BotonEditDatumsClick(); });
}

void TFrame_Opciones_Coords::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(1)); }

void TFrame_Opciones_Coords::Ayuda() { Muestra_Ayuda_Contexto(0, 212); }

// System number 1 is the one written in degrees; with another number, or without config, the metre
// and centimetre list shows instead. It must run after each change of Sistema, as both lists sit
// in the same grid cell.
void TFrame_Opciones_Coords::Visibilidad() {
  const bool grados = config && config->Sistema.Valor() == 1;
  ComboBoxGradosMins->setVisible(grados);
  ComboBoxPrecisionProy->setVisible(!grados);
}

void TFrame_Opciones_Coords::Carga() {
  if (!config) return;
  TComboQt datums(ComboDatum);
  Lista_Datums.Llena_Combo(datums, config->Datum.Valor());
  ComboBoxSistCoords->clear();
  // Entries that are not predefined are skipped, so a row does not match the index in
  // Lista_Proyecciones. Each row therefore carries its system number as data: if only entries 0
  // and 2 are predefined, row 1 holds Numero(2).
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i)
    if (Lista_Proyecciones.Es_Predefinida(i))
      ComboBoxSistCoords->addItem(Q(Lista_Proyecciones.Nombre(i)), Lista_Proyecciones.Numero(i));
  // A stored system that is not in the list gives -1: no row is selected and the setting stays
  // until the user picks one.
  ComboBoxSistCoords->setCurrentIndex(ComboBoxSistCoords->findData(config->Sistema.Valor()));
  LabelSistemaCoordendas->setText(Q(Idioma_Opciones.Texto(8)));
  LabelDatum->setText(Q(Idioma_Opciones.Texto(15)));
  BotonEditDatums->setText(Q(Idioma_Opciones.Texto(73)));
  const QString grado = Q(Idioma_DorodEDE.Texto(97));
  ComboBoxGradosMins->clear();
  ComboBoxGradosMins->addItem("dd.dddddd" + grado);
  ComboBoxGradosMins->addItem("dd" + grado + " mm.mmm'");
  ComboBoxGradosMins->addItem("dd" + grado + " mm'ss.s\"");
  ComboBoxGradosMins->addItem("gr, France Decimal Degrees");
  // The row is the stored value itself (row 2 is degrees, minutes and seconds), so these items
  // cannot be reordered without changing what saved settings mean.
  ComboBoxGradosMins->setCurrentIndex(config->Modo_Grados_Min_Seg.Valor());
  ComboBoxPrecisionProy->clear();
  ComboBoxPrecisionProy->addItem("m");
  ComboBoxPrecisionProy->addItem("cm");
  // Only 0 and 2 are written by this page; a stored value other than 2 shows as metres.
  ComboBoxPrecisionProy->setCurrentIndex(config->Precision_Display.Valor() == 2 ? 1 : 0);
  Visibilidad();
}

void TFrame_Opciones_Coords::Aplica() {
  if (!config) return;
  // Lee_Combo puts a datum found first among the recent ones; the separator is none.
  const int indice = Lista_Datums.Lee_Combo(TComboQt(ComboDatum));
  // A negative index means no datum was read, and the stored one is kept.
  if (indice >= 0) config->Datum.Set_Valor(indice);
}

void TFrame_Opciones_Coords::ComboBoxSistCoordsChange() {
  if (!config || ComboBoxSistCoords->currentIndex() < 0) return;
  const int id = ComboBoxSistCoords->currentData().toInt();
  config->Sistema.Set_Valor(id);
  Visibilidad();
  // The system's own datum is proposed; it is stored on OK.
  const TProyeccionVirtual* p = Lista_Proyecciones.Busca_Id(id);
  // The datum index is checked before its name is looked up. If the name is not in the list, the
  // current choice stays.
  if (p && Lista_Datums.Es_Indice(p->Datum)) {
    const int i = ComboDatum->findText(Q(Lista_Datums.Nombre_Datum(p->Datum).Texto()), Qt::MatchExactly);
    if (i >= 0) ComboDatum->setCurrentIndex(i);
  }
}

void TFrame_Opciones_Coords::ComboBoxGradosMinsChange() {
  if (config) config->Modo_Grados_Min_Seg.Set_Valor(ComboBoxGradosMins->currentIndex());
}

void TFrame_Opciones_Coords::ComboBoxPrecisionProyChange() {
  // The reverse of the mapping in Carga: row 1 (cm) stores 2, row 0 (m) stores 0.
  if (config) config->Precision_Display.Set_Valor(ComboBoxPrecisionProy->currentIndex() == 1 ? 2 : 0);
}

void TFrame_Opciones_Coords::BotonEditDatumsClick() {
  // Calling an empty std::function would throw, hence the test.
  if (Edita_Datums) Edita_Datums(this);
}
