/*
 * Edits the communication links in one of two layouts: a single link's properties shown in place,
 * or a list of links with add, edit and remove buttons. Carga picks the layout from the stored
 * links, and Cambia_Modo shows one panel, empties the other and refills what is visible. Changes
 * made through the list go straight into the configuration, while the single link is written in
 * Aplica, which also cuts the stored list down to that link. List rows carry the link's index,
 * since the two numbers can differ.
 */
#include "Unit_frame_opciones_comm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Unit_form_textos.h"
#include "Unit_frame_lisbox_iconos.h"
#include "Unit_frame_propiedades_comm.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {

// Icon 0: a receiver with its antenna, drawn 32 x 32.
class TIconosComm : public TImageListIconos {
 public:
  int Ancho_Imagen() const override { return 32; }
  int Num_Imagenes() const override { return 1; }
  bool Pinta_Imagen(IDC& dc, int i, int x, int y) override {
    // There is no image but 0; false tells the caller that nothing was drawn.
    if (i != 0) return false;
    const TColorIG cuerpo = TColorIG::TColorIG_RGB(40, 70, 120);
    dc.Set_Pluma(cuerpo, 1);
    dc.Set_Brocha(cuerpo);
    // The body goes first because the screen, drawn last, lies on top of it.
    dc.Pinta_Rectangulo(TRectIG(x + 9, y + 8, x + 23, y + 30));
    dc.Set_Pluma(TColorIG::TColorIG_RGB(0, 0, 0), 2);
    dc.Pinta_Linea(x + 19, y + 8, x + 19, y + 1);
    const TColorIG pantalla = TColorIG::TColorIG_RGB(170, 220, 170);
    dc.Set_Pluma(pantalla, 1);
    dc.Set_Brocha(pantalla);
    dc.Pinta_Rectangulo(TRectIG(x + 11, y + 11, x + 21, y + 20));
    return true;
  }
};

QPushButton* Boton(QWidget* padre, const char* nombre) {
  auto* b = new QPushButton(padre);
  b->setObjectName(nombre);
  return b;
}

}  // namespace

// The answer matters when adding a link: false makes the page remove the one it has just inserted.
std::function<bool(QWidget*, int)> TFrame_Opciones_Comm::Edita_Puerto = [](QWidget* padre, int indice) {
  TForm_Propiedades_Comm f(padre);
  return f.Ejecuta(indice);
};

void TFrame_Opciones_Comm::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Comm",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Comm(owner); });
}

TFrame_Opciones_Comm::TFrame_Opciones_Comm(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Comm");
  // A child widget does not paint its own background by default, so the white palette needs this
  // to show.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  QFont f("Tahoma");
  f.setPointSize(8);
  setFont(f);
  auto* capa = new QVBoxLayout(this);

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  auto* radios = new QVBoxLayout(Panel2);
  RadioButtonUnsoloGPS = new QRadioButton(Panel2);
  RadioButtonUnsoloGPS->setObjectName("RadioButtonUnsoloGPS");
  RadioButtonMultiples = new QRadioButton(Panel2);
  RadioButtonMultiples->setObjectName("RadioButtonMultiples");
  radios->addWidget(RadioButtonUnsoloGPS);
  radios->addWidget(RadioButtonMultiples);
  capa->addWidget(Panel2);

  // The list panel sits at the top of the area of the single link's panel.
  PanelComMuchos = new QWidget(this);
  PanelComMuchos->setObjectName("PanelComMuchos");
  PanelComMuchos->setMinimumHeight(101);
  auto* muchos = new QHBoxLayout(PanelComMuchos);
  ListBoxComm = new QListWidget(PanelComMuchos);
  ListBoxComm->setObjectName("ListBoxComm");
  muchos->addWidget(ListBoxComm, 1);
  auto* botones = new QVBoxLayout;
  BotonAnyadirComm = Boton(PanelComMuchos, "BotonAnyadirComm");
  BotonPropComm = Boton(PanelComMuchos, "BotonPropComm");
  BotonEliminarPuerto = Boton(PanelComMuchos, "BotonEliminarPuerto");
  for (QPushButton* b : {BotonAnyadirComm, BotonPropComm, BotonEliminarPuerto}) botones->addWidget(b);
  botones->addStretch(1);
  muchos->addLayout(botones);
  capa->addWidget(PanelComMuchos);

  PanelCom1 = new QWidget(this);
  PanelCom1->setObjectName("PanelCom1");
  PanelCom1->setMinimumHeight(209);
  auto* uno = new QVBoxLayout(PanelCom1);
  uno->setContentsMargins(0, 0, 0, 0);
  Frame_Propiedades_Comm1 = new TFrame_Propiedades_Comm(PanelCom1);
  Frame_Propiedades_Comm1->setObjectName("Frame_Propiedades_Comm1");
  uno->addWidget(Frame_Propiedades_Comm1);
  capa->addWidget(PanelCom1);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* p1 = new QVBoxLayout(Panel1);
  CheckBoxUseFastGarmin = new QCheckBox(Panel1);
  CheckBoxUseFastGarmin->setObjectName("CheckBoxUseFastGarmin");
  p1->addWidget(CheckBoxUseFastGarmin);
  capa->addWidget(Panel1);
  // The check box stays out of sight, yet Carga still fills it and Aplica still writes it, so the
  // stored value passes through unchanged.
  Panel1->hide();
  capa->addStretch(1);
  resize(475, 391);

  // The images must exist before the icon list, which is handed a plain pointer to them.
  imagenes_ = std::make_unique<TIconosComm>();
  iconos_ = std::make_unique<TListBoxIconos>(ListBoxComm, imagenes_.get());
  // Leaves 2 pixels beyond the 32 of the icon; keep it in step with Alto and Ancho if the picture
  // grows.
  ListBoxComm->setStyleSheet("QListWidget::item { height: 34px; }");

  // clicked is not emitted by setChecked, so choosing the button in Carga does not switch the
  // layout a second time.
  connect(RadioButtonUnsoloGPS, &QRadioButton::clicked, this, [this] { RadioButtonUnsoloGPSClick(); });
  connect(RadioButtonMultiples, &QRadioButton::clicked, this, [this] { RadioButtonMultiplesClick(); });
  connect(BotonAnyadirComm, &QPushButton::clicked, this, [this] { BotonAnyadirCommClick(); });
  connect(BotonPropComm, &QPushButton::clicked, this, [this] { BotonPropCommClick(); });
  connect(BotonEliminarPuerto, &QPushButton::clicked, this, [this] { BotonEliminarPuertoClick(); });
  connect(ListBoxComm, &QListWidget::itemDoubleClicked, this, [this] { BotonPropCommClick(); });
}

TFrame_Opciones_Comm::~TFrame_Opciones_Comm() = default;

void TFrame_Opciones_Comm::Titulo(DString& titulo) {
  titulo.Asigna_Texto(Idioma_Menu.Texto(39));
  // The caption is shared with a menu entry, whose shortcut mark has no place in a title.
  titulo.Quita_Ampersand();
}

void TFrame_Opciones_Comm::Ayuda() { Muestra_Ayuda_Contexto(0, 213); }

void TFrame_Opciones_Comm::Carga() {
  // Held false until the end of the load, so the radio handlers ignore clicks while the page is
  // not filled.
  cargado_ = false;
  RadioButtonUnsoloGPS->setText(Q(Idioma_Opciones.Texto(31)));
  RadioButtonMultiples->setText(Q(Idioma_Opciones.Texto(32)));
  BotonAnyadirComm->setText(Q(Idioma_Opciones.Texto(28)));
  BotonPropComm->setText(Q(Idioma_Opciones.Texto(29)).remove('&'));
  BotonEliminarPuerto->setText(Q(Idioma_Opciones.Texto(30)));
  CheckBoxUseFastGarmin->setText(Q(Idioma_Comunicaciones.Texto(2)));
  // The list layout needs more than one link and an existing link 1; a count of 2 with slot 1
  // missing opens as a single link.
  const bool varios = config && config->Puertos.Num() > 1 && config->Puertos.Existe(1);
  (varios ? RadioButtonMultiples : RadioButtonUnsoloGPS)->setChecked(true);
  Cambia_Modo(varios);
  CheckBoxUseFastGarmin->setChecked(config && config->Comm_Fast_Garmin.Valor());
  cargado_ = true;
}

// Changes the view and leaves the stored links alone. Going to the single layout and back before
// Aplica lists the same links again, as the others are dropped only by Pon_Unico.
void TFrame_Opciones_Comm::Cambia_Modo(bool varios) {
  varios_ = varios;
  PanelCom1->setVisible(!varios);
  PanelComMuchos->setVisible(varios);
  if (varios)
    Frame_Propiedades_Comm1->Vacia();
  else
    iconos_->Vacia();
  Frame_Propiedades_Comm1->Habilita(!varios);
  // The element type is spelled out because buttons and a list cannot be deduced to one pointer
  // type.
  for (QWidget* w : std::initializer_list<QWidget*>{BotonAnyadirComm, BotonPropComm, BotonEliminarPuerto, ListBoxComm})
    w->setEnabled(varios);
  // The single layout edits link 0. With no stored link the frame is not loaded here, and Aplica
  // starts from a default link.
  if (!varios && config && config->Puertos.Num() >= 1) Frame_Propiedades_Comm1->Carga(0);
  if (varios) Rellena_Lista();
  // The keys act on what the layout edits: the port of the single link, or the list.
  (varios ? static_cast<QWidget*>(ListBoxComm) : Frame_Propiedades_Comm1->ComboBoxCOM)->setFocus();
}

void TFrame_Opciones_Comm::Rellena_Lista() {
  iconos_->Vacia();
  if (!config) return;
  TConfigPuertos& puertos = config->Puertos;
  // Missing links are skipped, so row and index may part: with slots 0 and 2 in use, row 1 stands
  // for link 2. The index i is stored with the row for Puerto_Fila to read.
  for (int i = 0; i < puertos.Num(); ++i)
    if (puertos.Existe(i)) iconos_->Anyade(-1, TConfigPuertos::Descripcion(puertos.Get_Puerto(i)).Texto(), 0, i);
}

// Turns a row into its link index through the stored Valor; no selection (row -1) or no item gives
// -1, which the callers take as nothing to do.
int TFrame_Opciones_Comm::Puerto_Fila(int fila) const {
  TItemListBoxIconos* item = fila >= 0 ? iconos_->Item(fila) : nullptr;
  return item ? item->Valor : -1;
}

void TFrame_Opciones_Comm::RadioButtonUnsoloGPSClick() {
  if (cargado_) Cambia_Modo(false);
}

void TFrame_Opciones_Comm::RadioButtonMultiplesClick() {
  if (cargado_) Cambia_Modo(true);
}

void TFrame_Opciones_Comm::BotonAnyadirCommClick() {
  if (!config) return;
  TConfigPuertos& puertos = config->Puertos;
  if (puertos.Num() >= Max_Puertos) return;
  const int i = puertos.Num();
  // The link is inserted at the end before editing because the dialog works on a stored link by
  // index; a cancel takes it out again.
  puertos.Inserta(TConfigPuerto(), i);
  if (!Edita_Puerto(this, i)) puertos.Borra(i);
  Rellena_Lista();
}

void TFrame_Opciones_Comm::BotonPropCommClick() {
  const int i = Puerto_Fila(ListBoxComm->currentRow());
  if (i < 0) return;
  // The answer is not needed: the link existed before, so it stays, and the list is rebuilt to
  // show its current description.
  Edita_Puerto(this, i);
  Rellena_Lista();
}

void TFrame_Opciones_Comm::BotonEliminarPuertoClick() {
  // At least one link stays: with two, one can be removed; with one, nothing happens. The list
  // layout remains even when a single link is left.
  if (!config || config->Puertos.Num() < 2) return;
  const int i = Puerto_Fila(ListBoxComm->currentRow());
  if (i < 0) return;
  config->Puertos.Borra(i);
  Rellena_Lista();
}

// In the list layout the links were already changed by the buttons, so just the check box value is
// written.
void TFrame_Opciones_Comm::Aplica() {
  if (!config) return;
  if (!varios_) {
    TConfigPuertos& puertos = config->Puertos;
    TConfigPuerto c = puertos.Existe(0) ? puertos.Get_Puerto(0) : TConfigPuerto();
    // If the frame does not yield a valid link, nothing is written, the check box value included.
    if (!Frame_Propiedades_Comm1->Guarda(c)) return;
    // Cutting the list writes it. When gps.ini did not take it (the stored
    // count or link 0 read back differ), the links go back as they were and
    // the user is told, rather than losing them silently.
    std::vector<std::unique_ptr<TConfigPuerto>> antes;
    // Must be copied before Pon_Unico cuts the list. A null entry stands for a missing slot and
    // keeps the positions equal to the link indices.
    for (int i = 0; i < puertos.Num(); ++i)
      antes.push_back(puertos.Existe(i) ? std::make_unique<TConfigPuerto>(puertos.Get_Puerto(i)) : nullptr);
    puertos.Pon_Unico(c);
    DString total, enlace;
    // Both checks are needed: the count shows that the list was cut to one, and the text shows
    // that link 0 is the new one.
    const bool escrito = config->Lee_Valor(total, "Com", "total_puertos") && total == "1" &&
                         config->Lee_Valor(enlace, "Com", "config0") && enlace == puertos.Get_Puerto(0).Texto();
    if (!escrito) {
      // Each saved link returns to its own index; empty slots are passed over.
      for (size_t i = 0; i < antes.size(); ++i)
        if (antes[i]) puertos.Pon_Puerto(int(i), *antes[i]);
      plat::Message_Box(Idioma_Comunicaciones.Texto(74), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
  }
  config->Comm_Fast_Garmin.Set_Valor(CheckBoxUseFastGarmin->isChecked());
}
