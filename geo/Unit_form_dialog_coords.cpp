/*
 * Runs a modal dialog in which the user edits a coordinate, optionally with one extra text value,
 * or fills it from a place-name lookup. Ejecuta keeps a pointer to the caller's point,
 * FormActivate loads the controls from it, and OK writes the edited coordinate back through it.
 * The lookup changes that same point and calls FormActivate again, so the point is the one state
 * shared by these steps.
 */
#include "Unit_form_dialog_coords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "Idioma_gps.h"
#include "Servicios_coordenadas.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_coordenadas.h"
#include "Unit_frame_geocodes.h"
#include "Unit_frame_textos.h"

namespace {
using geo_textos::Q;
}  // namespace

TForm_Dialog_Coords::TForm_Dialog_Coords(QWidget* padre) : QDialog(padre) {
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  LabelPunto = Crea_Control<QLabel>(Panel2, "LabelPunto", 4, 4, 260, 32);
  LabelPunto->setWordWrap(true);
  BotGeoCodeToCoords = Crea_Control<QPushButton>(Panel2, "BotGeoCodeToCoords", 270, 4, 40, 22);
  BotGeoCodeToCoords->setText("...");
  LabelPk = Crea_Control<QLabel>(Panel2, "LabelPk", 4, 42, 100, 16);
  EditPk = Crea_Control<QLineEdit>(Panel2, "EditPk", 108, 40, 200, 22);
  Panel2->setGeometry(0, 0, 320, 66);
  Frame_Coordenadas1 = new TFrame_Coordenadas(this);
  Frame_Coordenadas1->setObjectName("Frame_Coordenadas1");
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  BotOk = Crea_Control<QPushButton>(Panel1, "BotOk", 4, 4, 78, 24);
  BotOk->setDefault(true);
  BotCancel = Crea_Control<QPushButton>(Panel1, "BotCancel", 88, 4, 78, 24);
  PanelSize = new QWidget(this);
  // Never shown: its geometry marks the area that the panels take up, from which FormActivate
  // sizes the form.
  PanelSize->setObjectName("PanelSize");
  PanelSize->hide();
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BotGeoCodeToCoords, &QPushButton::clicked, this, [this] { BotGeoCodeToCoordsClick(); });
}

void TForm_Dialog_Coords::Asigna_Relieves(const TRelievesAltitud* relieves) {
  Frame_Coordenadas1->Asigna_Relieves(relieves);
}

// punto must stay alive until the call returns, as the button handlers write through it. The extra
// field appears only when both its label and its value are given, and the value is written back
// only on acceptance.
bool TForm_Dialog_Coords::Ejecuta(TPuntoCoord& punto, const char* texto, bool foco_altura, int datum,
                                  const char* etiqueta_extra, DString* valor_extra) {
  punto_ = &punto;
  texto_ = texto ? texto : "";
  foco_altura_ = foco_altura;
  datum_ = datum;
  BotGeoCodeToCoords->show();
  bool extra = etiqueta_extra && valor_extra;
  LabelPk->setVisible(extra);
  EditPk->setVisible(extra);
  if (extra) {
    LabelPk->setText(Q(etiqueta_extra));
    EditPk->setText(Q(valor_extra->Texto()));
  }
  FormActivate();
  bool ok = exec() == QDialog::Accepted;
  if (ok && extra) *valor_extra = EditPk->text().toStdString();
  return ok;
}

void TForm_Dialog_Coords::FormActivate() {
  LabelPunto->setText(Q(texto_.Texto()));
  TPuntoCoordProy p;
  if (punto_) p.Asigna_Grados(*punto_);
  Frame_Coordenadas1->Inicializa(p, -1, foco_altura_, datum_, 0, nullptr, 0, 0);
  setWindowTitle(QString());
  BotOk->setText(Q(Idioma_Windows.Texto(0)));
  BotCancel->setText(Q(Idioma_Windows.Texto(1)));
  // Panels stacked: prompt, coordinates, buttons; the marker at the far corner.
  Frame_Coordenadas1->move(0, Panel2->height());
  // Sizes are read again at each activation, after the frame has been initialised, so the buttons
  // follow the frame's current height.
  int ancho = std::max(Panel2->width(), Frame_Coordenadas1->width());
  Panel1->setGeometry(0, Frame_Coordenadas1->y() + Frame_Coordenadas1->height(), ancho, 32);
  PanelSize->setGeometry(0, 0, ancho, Panel1->y() + Panel1->height());
  // The form grows to hold the marker, with no margin.
  QSize s(std::max(width(), PanelSize->x() + PanelSize->width()),
          std::max(height(), PanelSize->y() + PanelSize->height()));
  // The current size is one of the maxima, so a repeated activation can enlarge the form but not
  // shrink it.
  resize(s);
}

void TForm_Dialog_Coords::BotOkClick() {
  TPuntoCoord c;
  // If the fields do not yield a coordinate, the dialog stays open and the caller's point keeps
  // its value.
  if (!Frame_Coordenadas1->Lee_Coord(c, true)) return;
  if (punto_) *punto_ = c;
  accept();
}

void TForm_Dialog_Coords::BotGeoCodeToCoordsClick() {
  // The lookup frame is created on first use and reused afterwards; as a child of the dialog it is
  // destroyed with it.
  if (!Frame_GeoCodes1) {
    Frame_GeoCodes1 = new TFrame_GeoCodes(this);
    Frame_GeoCodes1->hide();
  }
  TGeoCode lugar;
  if (!Frame_GeoCodes1->Busca(Visor, &lugar) || !punto_) return;
  *punto_ = lugar.Coord;
  // Reloads the fields from the point just replaced, so coordinates typed before the lookup are
  // discarded.
  FormActivate();
}
