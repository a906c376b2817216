/*
 * Holds two option pages, one for the background of the 3D view and one for the world map. The
 * background page writes each choice to the configuration at once, redraws its preview from there
 * and posts a repaint; the world page keeps its controls to itself until Aplica, which writes them
 * and asks for a regeneration. Both need Carga before use, as Cargado holds back repaints and
 * several writes until the controls are filled. The picture read by Lee_Fondo stays in fondo_ for
 * the preview to draw from.
 */
#include "Unit_frame_opciones3d_fondo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {

// The paint box: the page draws its preview.
class TPaintBoxFondo : public QWidget {
 public:
  TPaintBoxFondo(TFrame_Opciones3D_Fondo* pagina, QWidget* padre) : QWidget(padre), pagina_(pagina) {
    setFixedSize(147, 135);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The image is built anew from the configuration at every paint, so after a change an update()
    // of this widget is enough.
    p.drawImage(0, 0, pagina_->Vista_Previa(width(), height()));
  }

 private:
  TFrame_Opciones3D_Fondo* pagina_;
};

QColor Color_Windows(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The powers of two from 128 to 2048: 64, 300 and 4096 are refused. It judges one side only; the
// caller checks that the picture is square.
bool Lado_Valido(int lado) {
  return lado == 128 || lado == 256 || lado == 512 || lado == 1024 || lado == 2048;
}

}  // namespace

std::function<bool(QWidget*, uint32_t&)> TFrame_Opciones3D_Fondo::Pide_Color = Dialogo_Color_Paleta;

void TFrame_Opciones3D_Fondo::Registra() {
  // Only the frame's window handle goes into the page, which therefore keeps no pointer to the
  // frame.
  Registra_Pagina_Opciones("TFrame_Opciones3D_Fondo", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Fondo(owner, Handle_Frame_3D(a.Frame_3D));
  });
}

TFrame_Opciones3D_Fondo::TFrame_Opciones3D_Fondo(QWidget* owner, plat::Handle frame_3d)
    : TPagina3D(owner, "Frame_Opciones3D_Fondo", 405, 385) {
  Frame_3D = frame_3d;
  auto* capa = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  auto* modos = new QGridLayout;
  RadioButtonSinFondo = new QRadioButton(this);
  RadioButtonSinFondo->setObjectName("RadioButtonSinFondo");
  BotColor = new QPushButton(this);
  BotColor->setObjectName("BotColor");
  RadioButtonDegradado = new QRadioButton(this);
  RadioButtonDegradado->setObjectName("RadioButtonDegradado");
  BotColorSuperior = new QPushButton(this);
  BotColorSuperior->setObjectName("BotColorSuperior");
  BotColorInferior = new QPushButton(this);
  BotColorInferior->setObjectName("BotColorInferior");
  RadioButtonFondoBMP = new QRadioButton(this);
  RadioButtonFondoBMP->setObjectName("RadioButtonFondoBMP");
  EditNomFondo = new QLineEdit(this);
  EditNomFondo->setObjectName("EditNomFondo");
  // The name can be changed only through the file dialog, so a new picture always passes through
  // Fondo_Elegido, which stores and reads it.
  EditNomFondo->setReadOnly(true);
  BotExplorarBMP = new QPushButton(this);
  BotExplorarBMP->setObjectName("BotExplorarBMP");
  RadioButtonNoche = new QRadioButton(this);
  RadioButtonNoche->setObjectName("RadioButtonNoche");
  modos->addWidget(RadioButtonSinFondo, 0, 0);
  modos->addWidget(BotColor, 0, 1);
  modos->addWidget(RadioButtonDegradado, 1, 0);
  modos->addWidget(BotColorSuperior, 1, 1);
  modos->addWidget(BotColorInferior, 2, 1);
  modos->addWidget(RadioButtonFondoBMP, 3, 0);
  modos->addWidget(BotExplorarBMP, 3, 1);
  modos->addWidget(EditNomFondo, 4, 0, 1, 2);
  modos->addWidget(RadioButtonNoche, 5, 0);
  arriba->addLayout(modos, 1);
  PaintBoxFondo = new TPaintBoxFondo(this, this);
  PaintBoxFondo->setObjectName("PaintBoxFondo");
  arriba->addWidget(PaintBoxFondo, 0, Qt::AlignTop);
  capa->addLayout(arriba);
  Frame_Boton_Color_Mar = new TFrame_Boton_Color(this);
  Frame_Boton_Color_Mar->setObjectName("Frame_Boton_Color_Mar");
  capa->addWidget(Frame_Boton_Color_Mar);
  CheckBoxNiebla = new QCheckBox(this);
  CheckBoxNiebla->setObjectName("CheckBoxNiebla");
  TrackBarNiebla = new QSlider(Qt::Horizontal, this);
  TrackBarNiebla->setObjectName("TrackBarNiebla");
  TrackBarNiebla->setRange(0, 100);
  TrackBarNiebla->setPageStep(10);
  TrackBarNiebla->setTickInterval(10);
  TrackBarNiebla->setTickPosition(QSlider::TicksBelow);
  capa->addWidget(CheckBoxNiebla);
  capa->addWidget(TrackBarNiebla);
  capa->addStretch(1);

  // The four radios share a parent, so Qt unchecks the old one when another is checked and both
  // emit toggled. Acting only on "on" gives one call for each choice.
  connect(RadioButtonSinFondo, &QRadioButton::toggled, this, [this](bool on) { if (on) Radio_Elegido(0); });
  connect(RadioButtonDegradado, &QRadioButton::toggled, this, [this](bool on) { if (on) Radio_Elegido(1); });
  connect(RadioButtonFondoBMP, &QRadioButton::toggled, this, [this](bool on) { if (on) Radio_Elegido(2); });
  connect(RadioButtonNoche, &QRadioButton::toggled, this, [this](bool on) { if (on) Radio_Elegido(3); });
  connect(BotColor, &QPushButton::clicked, this, [this] { BotColorClick(0); });
  connect(BotColorSuperior, &QPushButton::clicked, this, [this] { BotColorClick(1); });
  connect(BotColorInferior, &QPushButton::clicked, this, [this] { BotColorClick(2); });
  connect(BotExplorarBMP, &QPushButton::clicked, this, [this] { BotExplorarBMPClick(); });
  connect(CheckBoxNiebla, &QCheckBox::toggled, this, [this] { CheckBoxNieblaClick(); });
  connect(TrackBarNiebla, &QSlider::valueChanged, this, [this] { TrackBarNieblaChange(); });
}

TFrame_Opciones3D_Fondo::~TFrame_Opciones3D_Fondo() = default;

void TFrame_Opciones3D_Fondo::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Relieves.Texto(108)); }

void TFrame_Opciones3D_Fondo::Ayuda() { Muestra_Ayuda_Contexto(0, 214); }

// Taken from the configuration and not from the radios, so the controls and the preview follow
// what is stored. Without a configuration it is 0, the plain colour.
int TFrame_Opciones3D_Fondo::Modo() const { return config ? config->Tipo_Fondo_3D.Valor() : 0; }

void TFrame_Opciones3D_Fondo::Carga() {
  if (!config) return;
  // While this is false Repinta posts nothing and the fog handlers write nothing, so the signals
  // caused by filling the controls have no effect outside the page.
  Cargado = false;
  RadioButtonSinFondo->setText(Q(Idioma_Relieves.Texto(13)));
  BotColor->setText(Q(Idioma_Vuelos.Texto(21)));
  RadioButtonDegradado->setText(Q(Idioma_Relieves.Texto(9)));
  BotColorSuperior->setText(Q(Idioma_Relieves.Texto(11)));
  BotColorInferior->setText(Q(Idioma_Relieves.Texto(12)));
  RadioButtonFondoBMP->setText(Q(Idioma_Relieves.Texto(10)));
  BotExplorarBMP->setText(ui_textos::Estandar(Idioma_Windows.Explorar, "&Explorar"));
  RadioButtonNoche->setText(Q(Idioma_3D.Texto(56)));
  CheckBoxNiebla->setText(Q(Idioma_3D.Texto(55)));
  switch (Modo()) {
    case 0: RadioButtonSinFondo->setChecked(true); break;
    case 1: RadioButtonDegradado->setChecked(true); break;
    case 2: RadioButtonFondoBMP->setChecked(true); break;
    case 3: RadioButtonNoche->setChecked(true); break;
    default: break;
  }
  RadioButtonNoche->setVisible(config->Space_3D_Enabled.Valor());
  // Checking a radio already does this through its signal, but a radio that was checked before, as
  // in a second load, emits none, so it is called here in any case.
  Actualiza_Modo();
  Frame_Boton_Color_Mar->Inicializa(uint32_t(config->Ocean_Color.Valor()), false, Idioma_3D.Texto(14), false);
  Frame_Boton_Color_Mar->OnCambio = [this](TFrame_Boton_Color*) { Color_Mar_Cambiado(); };
  // Read without messages: a picture that fails to load must not raise a box just because the page
  // opens. The preview turns grey instead.
  if (Modo() == 2) Lee_Fondo(false);
  CheckBoxNiebla->setChecked(config->Use_3D_Fog.Valor());
  // The slider works in whole hundredths: 0.5 gives 50 and 0.257 gives 25. Cargado is still false,
  // so the shortened value is not written back.
  TrackBarNiebla->setValue(int(std::trunc(config->Density_3D_Fog.Valor() * 100.0)));
  TrackBarNiebla->setVisible(CheckBoxNiebla->isChecked());
  Cargado = true;
}

void TFrame_Opciones3D_Fondo::Radio_Elegido(int modo) {
  if (!config) return;
  // The picture mode waits for the load: loading checks its radio first.
  if (modo != 2 || Cargado) config->Tipo_Fondo_3D.Set_Valor(modo);
  Actualiza_Modo();
  Repinta(2);
}

// The picture's name is shown only in mode 2; in the others the box is emptied but the
// configuration keeps the name, so it returns with the mode.
void TFrame_Opciones3D_Fondo::Actualiza_Modo() {
  const int modo = Modo();
  EditNomFondo->setEnabled(modo == 2);
  BotExplorarBMP->setEnabled(modo == 2);
  EditNomFondo->setText(modo == 2 && config ? Q(config->Dibujo_Fondo_3D.Valor()) : QString());
  BotColorSuperior->setEnabled(modo == 1);
  BotColorInferior->setEnabled(modo == 1);
  BotColor->setEnabled(modo == 0);
  PaintBoxFondo->update();
}

// Only 1 means the upper colour. 0 (plain background) and 2 (lower colour) share one setting, so a
// new plain colour is also the new bottom of the gradient.
void TFrame_Opciones3D_Fondo::BotColorClick(int cual) {
  if (!config) return;
  uint32_t color = uint32_t(cual == 1 ? config->Color_Degradado_Arriba3.Valor() : config->Color_Degradado_Abajo3.Valor());
  if (Pide_Color && Pide_Color(this, color)) Color_Elegido(cual, color);
}

void TFrame_Opciones3D_Fondo::Color_Elegido(int cual, uint32_t color) {
  if (!config) return;
  if (cual == 1)
    config->Color_Degradado_Arriba3.Set_Valor(int(color));
  else
    config->Color_Degradado_Abajo3.Set_Valor(int(color));
  PaintBoxFondo->update();
  Repinta(2);
}

void TFrame_Opciones3D_Fondo::BotExplorarBMPClick() {
  if (!config) return;
  TStringNomFitx nombre(EditNomFondo->text().toStdString().c_str());
  const DString carpeta = config->Sky3D.Copia();
  if (!Dialogo_Fichero(27, nombre, DIALOGO_ABRIR, nullptr, nullptr, carpeta.Texto())) return;
  Fondo_Elegido(nombre.Texto());
}

// Needs a configuration, which the caller has checked. The name must be stored before Lee_Fondo,
// because that takes the path from the configuration and not from an argument.
void TFrame_Opciones3D_Fondo::Fondo_Elegido(const char* fichero) {
  EditNomFondo->setText(Q(fichero));
  config->Dibujo_Fondo_3D.Set_Valor(fichero);
  Lee_Fondo(true);
  PaintBoxFondo->update();
  Repinta(2);
}

void TFrame_Opciones3D_Fondo::Lee_Fondo(bool avisa) {
  if (!config) return;
  // A fresh object for each read releases the previous picture, so after a failed read the preview
  // cannot go on showing the old one.
  fondo_ = std::make_unique<TDibIGformat>();
  DString error;
  fondo_leido_ = fondo_->Lee(config->Dibujo_Fondo_3D.Valor(), error);
  if (!avisa) return;
  // A picture of 512 by 256 or of 300 by 300 is read well but brings the second message; one of
  // 512 by 512 brings none.
  if (!fondo_leido_) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  } else if (fondo_->Ancho() != fondo_->Alto() || !Lado_Valido(fondo_->Ancho())) {
    // The 3D view makes one texture of it: a side it cannot take is told, and kept.
    plat::Message_Box(Idioma_3D.Texto(15), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
}

void TFrame_Opciones3D_Fondo::Color_Mar_Cambiado() {
  if (!config) return;
  const int color = int(Frame_Boton_Color_Mar->Color());
  // A notice that brings the stored colour again stops here, without a write or a repaint.
  if (color == config->Ocean_Color.Valor()) return;
  config->Ocean_Color.Set_Valor(color);
  Repinta(0);
}

void TFrame_Opciones3D_Fondo::CheckBoxNieblaClick() {
  if (!Cargado || !config) return;
  config->Use_3D_Fog.Set_Valor(CheckBoxNiebla->isChecked());
  TrackBarNiebla->setVisible(CheckBoxNiebla->isChecked());
  // Fog, like the sea colour, asks for a plain repaint (0); the background has not changed and
  // need not be reloaded (2).
  Repinta(0);
}

void TFrame_Opciones3D_Fondo::TrackBarNieblaChange() {
  if (!Cargado || !config) return;
  // Hundredths back to a fraction: position 35 stores 0.35, and the ends of the slider give 0 and
  // 1.
  config->Density_3D_Fog.Set_Valor(TrackBarNiebla->value() * 0.01);
  Repinta(0);
}

QImage TFrame_Opciones3D_Fondo::Vista_Previa(int ancho, int alto) const {
  // At least one pixel each way, because a QImage with a zero side is null and could not be filled
  // or painted.
  QImage imagen(std::max(ancho, 1), std::max(alto, 1), QImage::Format_RGB32);
  if (!config) {
    imagen.fill(Qt::white);
    return imagen;
  }
  const int modo = Modo();
  const uint32_t abajo = uint32_t(config->Color_Degradado_Abajo3.Valor());
  const uint32_t arriba = uint32_t(config->Color_Degradado_Arriba3.Valor());
  if (modo == 0) {
    imagen.fill(Color_Windows(abajo));
  } else if (modo == 1) {
    // The loop below stops one row short, so this fill supplies the last row in the pure lower
    // colour. It also covers an image one pixel high, where fondo_y is 0 and the loop, with its
    // division, never runs.
    imagen.fill(Color_Windows(abajo));
    const int fondo_y = imagen.height() - 1;
    for (int y = 0; y < fondo_y; ++y) {
      // Runs from 0 at the top towards 1: in a preview 135 high fondo_y is 134, and row 67 gets
      // 0.5. The mix is cut, not rounded, so 255 and 0 give 127 there.
      const double t = double(y) / fondo_y;
      auto mezcla = [t](uint32_t a, uint32_t b, int d) {
        return int(double((a >> d) & 0xFF) * (1.0 - t) + double((b >> d) & 0xFF) * t);
      };
      // The shifts 0, 8 and 16 pick red, green and blue out of the stored colour, in the order
      // qRgb expects.
      const QRgb c = qRgb(mezcla(arriba, abajo, 0), mezcla(arriba, abajo, 8), mezcla(arriba, abajo, 16));
      for (int x = 0; x < imagen.width(); ++x) imagen.setPixel(x, y, c);
    }
  } else if (modo == 2) {
    // Grey stands for a picture that was not read or has no pixels; the size check also keeps
    // Get_Pixel from being asked for a point of an empty picture.
    if (!fondo_leido_ || !fondo_ || fondo_->Ancho() <= 0 || fondo_->Alto() <= 0) {
      imagen.fill(QColor(153, 153, 153));
    } else {
      // Nearest pixel, as a stretch that drops rows and columns.
      const int w = fondo_->Ancho(), h = fondo_->Alto();
      for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
          // The 64-bit product keeps a large picture from overflowing an int. With 512 columns
          // shown in 147, x 146 takes column 508, and as x stays below the image width the result
          // stays below w.
          const TColorIG c = fondo_->Get_Pixel(int(int64_t(x) * w / imagen.width()), int(int64_t(y) * h / imagen.height()));
          imagen.setPixel(x, y, Color_Windows(c.valor).rgb());
        }
    }
  } else {
    // The night mode, and any mode number not handled above, gives a black preview.
    imagen.fill(Qt::black);
  }
  return imagen;
}

// ---------------------------------------------------------------------------------------

void TFrame_Opciones3D_Mundial::Registra() {
  // This page gets the regeneration record instead of the frame's handle. Its changes are asked
  // for through the level, as Frame_3D stays 0 and Repinta would post nothing.
  Registra_Pagina_Opciones("TFrame_Opciones3D_Mundial", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Mundial(owner, a.Regeneracion);
  });
}

TFrame_Opciones3D_Mundial::TFrame_Opciones3D_Mundial(QWidget* owner, TRegeneracion3D* regeneracion)
    : TPagina3D(owner, "Frame_Opciones3D_Mundial", 442, 240) {
  Regeneracion = regeneracion;
  auto* capa = new QVBoxLayout(this);
  CheckBoxEspacio = new QCheckBox(this);
  CheckBoxEspacio->setObjectName("CheckBoxEspacio");
  LabelImagenMundial = new QLabel(this);
  LabelImagenMundial->setObjectName("LabelImagenMundial");
  EditImagenMundial = new QLineEdit(this);
  EditImagenMundial->setObjectName("EditImagenMundial");
  BotExplorar = new QPushButton("...", this);
  BotExplorar->setObjectName("BotExplorar");
  BotExplorar->setFixedWidth(30);
  capa->addWidget(CheckBoxEspacio);
  capa->addWidget(LabelImagenMundial);
  auto* fila = new QHBoxLayout;
  fila->addWidget(EditImagenMundial, 1);
  fila->addWidget(BotExplorar);
  capa->addLayout(fila);
  capa->addStretch(1);
  // clicked comes only from the user, not from setChecked, so Carga can set the box without
  // setting off the handler and no Cargado test is needed there.
  connect(CheckBoxEspacio, &QCheckBox::clicked, this, [this] { CheckBoxEspacioClick(); });
  connect(BotExplorar, &QPushButton::clicked, this, [this] { BotExplorarClick(); });
}

void TFrame_Opciones3D_Mundial::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_3D.Texto(61)); }

void TFrame_Opciones3D_Mundial::Carga() {
  if (!config) return;
  Cargado = false;
  CheckBoxEspacio->setText(Q(Idioma_3D.Texto(19)));
  LabelImagenMundial->setText(Q(Idioma_3D.Texto(62)));
  const bool espacio = config->Space_3D_Enabled.Valor();
  CheckBoxEspacio->setChecked(espacio);
  EditImagenMundial->setText(Q(config->Globe_3D_Map.Valor()));
  EditImagenMundial->setEnabled(espacio);
  BotExplorar->setEnabled(espacio);
  Cargado = true;
}

// Touches only the controls; the configuration waits for Aplica, so the choice can still be undone
// by a second click or a new Carga.
void TFrame_Opciones3D_Mundial::CheckBoxEspacioClick() {
  EditImagenMundial->setEnabled(CheckBoxEspacio->isChecked());
  BotExplorar->setEnabled(CheckBoxEspacio->isChecked());
}

void TFrame_Opciones3D_Mundial::BotExplorarClick() {
  TStringNomFitx nombre(EditImagenMundial->text().toStdString().c_str());
  if (Dialogo_Fichero(30, nombre, DIALOGO_ABRIR, Idioma_3D.Texto(62))) EditImagenMundial->setText(Q(nombre.Texto()));
}

// Writes only what differs from the configuration, so applying an untouched page asks for no
// regeneration. Either change asks for level 3, which Pon_Nivel_Regeneracion leaves aside when 4
// is already set.
void TFrame_Opciones3D_Mundial::Aplica() {
  if (!Cargado || !config) return;
  const std::string texto = EditImagenMundial->text().toStdString();
  if (CheckBoxEspacio->isChecked() != config->Space_3D_Enabled.Valor()) {
    config->Space_3D_Enabled.Set_Valor(CheckBoxEspacio->isChecked());
    Pon_Nivel_Regeneracion(Regeneracion, 3);
    // The map goes in together with the switch, so the regeneration asked for above works with the
    // name now in the box.
    config->Globe_3D_Map.Set_Valor(texto.c_str());
  }
  if (texto != config->Globe_3D_Map.Valor()) {
    config->Globe_3D_Map.Set_Valor(texto.c_str());
    Pon_Nivel_Regeneracion(Regeneracion, 3);
  }
}
