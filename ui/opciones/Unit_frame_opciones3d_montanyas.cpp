/*
 * Edits the terrain settings of the 3D view along two paths. Apart from the render mode and the
 * surface colour, fields wait: Carga copies config into the controls, and Aplica writes them back
 * and gives the Regeneracion record a level, 4 for extent, triangle count or multi-resolution, 2
 * for textures. The render mode is stored as soon as it is picked, and so is the colour when there
 * is a record; both then post a repaint to the 3D frame. Carga has to run before Aplica, since it
 * also takes the copies that Aplica compares with.
 */
#include "Unit_frame_opciones3d_montanyas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unidades.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"

using ui_textos::Q;

namespace {
// Indexed by the position in ComboBoxTamTexturas, so order and length must match the items added
// in Carga. The 0 belongs to the first entry, whose text comes from the language texts.
constexpr int kTamanyos[5] = {0, 256, 512, 1024, 2048};
constexpr int kDistancia = 1;  // the unit kind of distances
}  // namespace

void TFrame_Opciones3D_Montanyas::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Montanyas", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Montanyas(owner, a.Regeneracion, Handle_Frame_3D(a.Frame_3D));
  });
}

TFrame_Opciones3D_Montanyas::TFrame_Opciones3D_Montanyas(QWidget* owner, TRegeneracion3D* regeneracion,
                                                         plat::Handle frame_3d)
    : TPagina3D(owner, "Frame_Opciones3D_Montanyas", 499, 335) {
  // Kept as a plain pointer, so the record has to stay alive for as long as the page uses it. It
  // may be null, which Carga and Color_Superficie_Cambiado test for.
  Regeneracion = regeneracion;
  Frame_3D = frame_3d;
  auto* capa = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  auto* extension = new QGridLayout;
  // Created before the labels and the edit box so that Qt stacks it beneath them: they share cells
  // of the same grid, and the text and field are drawn over the picture.
  ImageExtension = new QLabel(this);
  ImageExtension->setObjectName("ImageExtension");
  LabelExtension = new QLabel(this);
  LabelExtension->setObjectName("LabelExtension");
  EditExtension = new QLineEdit(this);
  EditExtension->setObjectName("EditExtension");
  EditExtension->setFixedWidth(80);
  LabelUnidadDistancia = new QLabel(this);
  LabelUnidadDistancia->setObjectName("LabelUnidadDistancia");
  extension->addWidget(ImageExtension, 0, 0, 3, 3);
  extension->addWidget(LabelExtension, 0, 0, Qt::AlignTop);
  extension->addWidget(EditExtension, 1, 0);
  extension->addWidget(LabelUnidadDistancia, 1, 1);
  arriba->addLayout(extension);
  LabelInfoActual = new QLabel(this);
  LabelInfoActual->setObjectName("LabelInfoActual");
  LabelInfoActual->setWordWrap(true);
  LabelInfoActual->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  arriba->addWidget(LabelInfoActual, 1);
  capa->addLayout(arriba);
  auto* abajo = new QGridLayout;
  LabelNumMaxTriangulos = new QLabel(this);
  LabelNumMaxTriangulos->setObjectName("LabelNumMaxTriangulos");
  EditNumTriang = new QLineEdit(this);
  EditNumTriang->setObjectName("EditNumTriang");
  CheckBoxMultiResolucion = new QCheckBox(this);
  CheckBoxMultiResolucion->setObjectName("CheckBoxMultiResolucion");
  CheckBoxMipMapping = new QCheckBox(this);
  CheckBoxMipMapping->setObjectName("CheckBoxMipMapping");
  CheckBoxRegen = new QCheckBox(this);
  CheckBoxRegen->setObjectName("CheckBoxRegen");
  // Takes its caption here; the other check boxes get theirs in Carga.
  CheckBoxParedes = new QCheckBox("Draw vertical walls at the borders", this);
  CheckBoxParedes->setObjectName("CheckBoxParedes");
  LabelTamanyoTexturas = new QLabel(this);
  LabelTamanyoTexturas->setObjectName("LabelTamanyoTexturas");
  ComboBoxTamTexturas = new QComboBox(this);
  ComboBoxTamTexturas->setObjectName("ComboBoxTamTexturas");
  LabelModoRender = new QLabel(this);
  LabelModoRender->setObjectName("LabelModoRender");
  ComboBoxModoRender = new QComboBox(this);
  ComboBoxModoRender->setObjectName("ComboBoxModoRender");
  Frame_Boton_Color_Quads = new TFrame_Boton_Color(this);
  Frame_Boton_Color_Quads->setObjectName("Frame_Boton_Color_Quads");
  EditNumTriang->setFixedWidth(70);
  ComboBoxTamTexturas->setMinimumWidth(120);
  ComboBoxModoRender->setMinimumWidth(120);
  LabelNumMaxTriangulos->setWordWrap(true);
  abajo->setColumnStretch(0, 1);
  abajo->setColumnStretch(2, 1);
  abajo->addWidget(LabelNumMaxTriangulos, 0, 0);
  abajo->addWidget(EditNumTriang, 0, 1);
  abajo->addWidget(CheckBoxMultiResolucion, 1, 0, 1, 2);
  abajo->addWidget(CheckBoxRegen, 2, 0, 1, 2);
  abajo->addWidget(CheckBoxParedes, 3, 0, 1, 2);
  abajo->addWidget(LabelTamanyoTexturas, 0, 2);
  abajo->addWidget(ComboBoxTamTexturas, 0, 3);
  abajo->addWidget(CheckBoxMipMapping, 1, 2, 1, 2);
  abajo->addWidget(LabelModoRender, 2, 2);
  abajo->addWidget(ComboBoxModoRender, 2, 3);
  abajo->addWidget(Frame_Boton_Color_Quads, 4, 0, 1, 4);
  capa->addLayout(abajo);
  capa->addStretch(1);
  // activated answers to the user's choice and not to setCurrentIndex, so loading the page posts
  // no repaint.
  connect(ComboBoxModoRender, &QComboBox::activated, this, [this] { ComboBoxModoRenderChange(); });
}

void TFrame_Opciones3D_Montanyas::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Menu.Texto(61)); }

void TFrame_Opciones3D_Montanyas::Carga() {
  if (!config) return;
  Cargado = false;
  Carga_Imagen_Interna(ImageExtension, "3Dextension.bmp");
  // These three copies let Aplica tell whether the triangle count or the textures changed. Aplica
  // does not renew them; the next Carga does.
  triangulos_ = config->Numero_Triangulos_DEM.Valor();
  textura_ = config->Tamanyo_Textura_3D.Valor();
  mipmap_ = config->Usar_Texturas_Mipmap.Valor();
  const double extension = Unidades.A_Unidad_Usuario(config->Extension_Montanyas_3D.Valor(), kDistancia);
  EditExtension->setText(QString::number(int64_t(std::trunc(extension))));
  LabelUnidadDistancia->setText(Q(Unidades.Nombre_Unidad_Usuario(kDistancia)));
  LabelExtension->setText(Q(Idioma_Mapas.Texto(89)));
  LabelNumMaxTriangulos->setText(Q(Idioma_Relieves.Texto(66)));
  CheckBoxMultiResolucion->setText(Q(Idioma_3D.Texto(58)));
  CheckBoxMipMapping->setText(Q(Idioma_3D.Texto(29)));
  CheckBoxRegen->setText(Q(Idioma_Relieves.Texto(127)));
  LabelTamanyoTexturas->setText(Q(Idioma_Relieves.Texto(59)));
  LabelModoRender->setText(Q(Idioma_Relieves.Texto(80)));
  EditNumTriang->setText(QString::number(triangulos_));
  // Emptied first so that a repeated Carga does not list the sizes twice.
  ComboBoxTamTexturas->clear();
  ComboBoxTamTexturas->addItems({Q(Idioma_Relieves.Texto(60)), "256 x 256", "512 x 512", "1024 x 1024", "2048 x 2048"});
  // Finds the list entry for the stored size: 1024 selects entry 3. A size that is not in the
  // table leaves entry 0 selected.
  int indice = 0;
  for (int i = 1; i < 5; ++i)
    if (textura_ == kTamanyos[i]) indice = i;
  ComboBoxTamTexturas->setCurrentIndex(indice);
  // The setting is a number, not a flag: 2 shows as ticked and any other value as unticked.
  CheckBoxMultiResolucion->setChecked(config->Use_2004__3D_System.Valor() == 2);
  CheckBoxMipMapping->setChecked(mipmap_);
  CheckBoxRegen->setChecked(config->Regenerate_all3D__Automaticly.Valor());
  CheckBoxParedes->setChecked(config->Draw_Landscape_Walls.Valor());
  {
    const QSignalBlocker b(ComboBoxModoRender);
    ComboBoxModoRender->clear();
    ComboBoxModoRender->addItems({Q(Idioma_Relieves.Texto(76)), Q(Idioma_Relieves.Texto(77)),
                                  Q(Idioma_Relieves.Texto(78)), Q(Idioma_Relieves.Texto(79))});
    ComboBoxModoRender->setCurrentIndex(config->Modo_Render_3D.Valor());
  }
  Frame_Boton_Color_Quads->Inicializa(uint32_t(config->Surface_3D_Color.Valor()), false, Idioma_Relieves.Texto(112),
                                      false);
  // The handler ignores the frame it is passed and reads the colour from the member instead.
  Frame_Boton_Color_Quads->OnCambio = [this](TFrame_Boton_Color*) { Color_Superficie_Cambiado(); };
  if (Regeneracion) LabelInfoActual->setText(Q(Informacion_Regeneracion(Regeneracion).c_str()));
  Cargado = true;
}

void TFrame_Opciones3D_Montanyas::Aplica() {
  if (!config) return;
  bool ok = false;
  const double extension = Lee_Numero(EditExtension->text(), ok);
  if (ok) {
    const double metros = Unidades.De_Unidad_Usuario(extension, kDistancia);
    // A difference of 0.1 or less counts as unchanged: with 5000 stored, 5000.05 is neither
    // written nor given a level.
    if (std::fabs(metros - config->Extension_Montanyas_3D.Valor()) > 0.1) {
      config->Extension_Montanyas_3D.Set_Valor(metros);
      Pon_Nivel_Regeneracion(Regeneracion, 4);
    }
  }
  const QString triangulos = EditNumTriang->text().trimmed();
  // toInt clears ok for empty text, for 12.5 and for numbers too large for an int. Those, like
  // zero and negatives, leave the stored count alone.
  const int n = triangulos.toInt(&ok);
  if (!triangulos.isEmpty() && ok && n > 0) config->Numero_Triangulos_DEM.Set_Valor(n);
  // Compares the stored count, not the typed text, with the copy from Carga, so refused input asks
  // for no regeneration: with 5000 loaded and "abc" typed, config still holds 5000.
  if (config->Numero_Triangulos_DEM.Valor() != triangulos_) Pon_Nivel_Regeneracion(Regeneracion, 4);
  // Compares the ticked state, not the number: a stored 0 with the box left unticked stays 0, and
  // 1 is written only when the box goes from ticked to unticked.
  if (CheckBoxMultiResolucion->isChecked() != (config->Use_2004__3D_System.Valor() == 2)) {
    config->Use_2004__3D_System.Set_Valor(CheckBoxMultiResolucion->isChecked() ? 2 : 1);
    Pon_Nivel_Regeneracion(Regeneracion, 4);
  }
  // This setting and the next are stored without setting a level, so changing them alone does not
  // mark the record.
  config->Regenerate_all3D__Automaticly.Set_Valor(CheckBoxRegen->isChecked());
  config->Draw_Landscape_Walls.Set_Valor(CheckBoxParedes->isChecked());
  // When there is a record, Color_Superficie_Cambiado has already stored a colour picked on the
  // page, so this finds no difference. Without one, this is where the colour gets stored.
  if (int(Frame_Boton_Color_Quads->Color()) != config->Surface_3D_Color.Valor()) {
    config->Surface_3D_Color.Set_Valor(int(Frame_Boton_Color_Quads->Color()));
    Pon_Nivel_Regeneracion(Regeneracion, 2);
  }
  const int i = ComboBoxTamTexturas->currentIndex();
  // currentIndex is -1 while the list is empty, so the range is tested before the table is read.
  if (i >= 0 && i < 5) config->Tamanyo_Textura_3D.Set_Valor(kTamanyos[i]);
  config->Usar_Texturas_Mipmap.Set_Valor(CheckBoxMipMapping->isChecked());
  // Tested after both texture settings are written, so a change in either one, or in both, sets
  // level 2 once.
  if (config->Tamanyo_Textura_3D.Valor() != textura_ || config->Usar_Texturas_Mipmap.Valor() != mipmap_)
    Pon_Nivel_Regeneracion(Regeneracion, 2);
}

void TFrame_Opciones3D_Montanyas::ComboBoxModoRenderChange() {
  if (!config) return;
  // The index is stored as it is, so the order of the four entries in Carga defines the values 0
  // to 3.
  config->Modo_Render_3D.Set_Valor(ComboBoxModoRender->currentIndex());
  if (Frame_3D) plat::Post_Message(Frame_3D, MSG_REPINTAR_3D, 0, 0);
}

void TFrame_Opciones3D_Montanyas::Color_Superficie_Cambiado() {
  if (!config) return;
  const int color = int(Frame_Boton_Color_Quads->Color());
  // Without a record (the full dialog) the colour waits for OK.
  if (color == config->Surface_3D_Color.Valor() || !Regeneracion) return;
  // Stored before the repaint is posted, so the new colour is in place when the frame handles the
  // message.
  config->Surface_3D_Color.Set_Valor(color);
  Pon_Nivel_Regeneracion(Regeneracion, 3);
  if (Frame_3D) plat::Post_Message(Frame_3D, MSG_REPINTAR_3D, 0, 0);
}
