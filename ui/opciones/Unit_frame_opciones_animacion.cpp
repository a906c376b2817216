/*
 * Edits how the replay of flights is animated and which icons stand for the pilot. The interval,
 * the turning of icons, the 3D scale and the time mode wait for Aplica, while the animation mode,
 * the name and repeat boxes and the icon files are stored as soon as they are chosen. Each preview
 * is a small widget that asks the page for its picture whenever it paints, and Vista_Icono reads
 * the file named in config at that moment. A change of icon therefore only has to store the name
 * and call update. The helpers in between convert the program's bitmaps to QImage and find the
 * picture that goes with a 3D object.
 */
#include "Unit_frame_opciones_animacion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Dibmask_ig.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Objeto3d.h"
#include "Plat_dialogs.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"
#include "Vol_gps.h"

using ui_textos::Q;

namespace {

// Preview square that keeps no picture of its own: cual_ is 0 for the flying icon, 1 for the
// landed one and 2 for the 3D object. The page is its parent or grandparent, so a plain pointer
// back to it is enough.
class TVistaIcono : public QWidget {
 public:
  TVistaIcono(TFrame_Opciones_Animacion* pagina, int cual, QWidget* padre) : QWidget(padre), pagina_(pagina), cual_(cual) {
    setFixedSize(34, 34);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The icon file is read again at each paint, so the preview follows config without any cache
    // to refresh.
    p.drawImage(0, 0, pagina_->Vista_Icono(cual_));
  }

 private:
  TFrame_Opciones_Animacion* pagina_;
  int cual_;
};

}  // namespace

// Joins a picture and its mask into one image with transparency. A mask index other than 0 makes
// the pixel transparent, and 0 lets the picture's colour through; with an empty mask the whole
// picture is opaque.
QImage Imagen_Dib_Mascara(const TDibIGyMask& d) {
  const TDibIG& im = d.Imagen_Pintar();
  const TDibIG& ma = d.Mascara_Pintar();
  QImage q(d.Ancho(), d.Alto(), QImage::Format_ARGB32);
  // QImage is null for an empty size or when memory cannot be had, and its pixels must not be
  // touched then.
  if (q.isNull()) return q;
  const bool mascara = !ma.Vacio();
  // The pictures count rows in memory order: a bottom-up one from its foot.
  const int h = q.height();
  // Picture and mask are tested separately, since one may be stored bottom-up and the other not.
  // With 32 rows, y = 0 reads row 31 of a bottom-up bitmap and row 0 of a top-down one.
  const bool im_abajo = im.Alto_Con_Signo() > 0, ma_abajo = ma.Alto_Con_Signo() > 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < q.width(); ++x) {
      if (mascara && ma.Get_Indice(x, ma_abajo ? h - 1 - y : y) != 0) {
        // Zero is alpha 0, fully transparent.
        q.setPixel(x, y, 0);
        continue;
      }
      const TColorIG c = im.Get_Pixel(x, im_abajo ? h - 1 - y : y);
      // qRgb sets alpha to 255, so the pixels copied here are opaque.
      q.setPixel(x, y, qRgb(c.GetR(), c.GetG(), c.GetB()));
    }
  return q;
}

namespace {

// The same conversion for a bitmap without a mask, in a format that has no transparency.
QImage Imagen_Dib(const TDibIG& d) {
  QImage q(d.Ancho(), d.Alto(), QImage::Format_RGB32);
  if (q.isNull()) return q;
  const int h = q.height();
  const bool abajo = d.Alto_Con_Signo() > 0;  // bottom-up: memory rows from the foot
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < q.width(); ++x) {
      const TColorIG c = d.Get_Pixel(x, abajo ? h - 1 - y : y);
      q.setPixel(x, y, qRgb(c.GetR(), c.GetG(), c.GetB()));
    }
  return q;
}

// Depth-first, the folder's own files before its subfolders.
std::string Busca_Sin_Mayusculas(const std::filesystem::path& carpeta, const std::string& nombre) {
  namespace fs = std::filesystem;
  // With an error code, a folder that is missing or cannot be read ends its loop instead of
  // throwing, and the search goes on elsewhere. increment overwrites the code on each step, so a
  // single entry that is_directory cannot examine does not stop the loop.
  std::error_code e;
  const QString buscado = QString::fromStdString(nombre);
  std::vector<fs::path> subcarpetas;
  for (fs::directory_iterator it(carpeta, e), fin; !e && it != fin; it.increment(e)) {
    if (it->is_directory(e)) {
      // Subfolders are only noted here and searched after the loop, so a match in this folder wins
      // over one deeper down.
      subcarpetas.push_back(it->path());
    } else if (QString::fromStdString(it->path().filename().string()).compare(buscado, Qt::CaseInsensitive) == 0) {
      // The path is returned with the spelling found on disk, which opens the file even where
      // names are case-sensitive and the one asked for differs in case.
      return it->path().string();
    }
  }
  // The order in which a folder is listed is not specified; sorting makes the choice between
  // subfolders repeatable when several hold the same name.
  std::sort(subcarpetas.begin(), subcarpetas.end());
  for (const fs::path& s : subcarpetas) {
    std::string r = Busca_Sin_Mayusculas(s, nombre);
    if (!r.empty()) return r;
  }
  // An empty string means that neither this folder nor those below it hold the file.
  return "";
}

}  // namespace

// From the arguments this page takes only the flag that decides whether the 3D icon panel is
// shown.
void TFrame_Opciones_Animacion::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Animacion", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Animacion(owner, a.Variante_3D);
  });
}

// Lays out all the controls, the 3D ones included; Carga fills them and shows or hides the 3D
// panel. As the page derives directly from QWidget, it sets up its own white background.
TFrame_Opciones_Animacion::TFrame_Opciones_Animacion(QWidget* owner, bool variante_3d)
    : QWidget(owner), variante_3d_(variante_3d) {
  setObjectName("Frame_Opciones_Animacion");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  resize(438, 382);
  auto* capa = new QGridLayout(this);
  auto etiqueta = [this](const char* nombre) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  LabelIntervaloPlay = etiqueta("LabelIntervaloPlay");
  EditIntervaloPlay = new QLineEdit(this);
  EditIntervaloPlay->setObjectName("EditIntervaloPlay");
  LabelOpcionesAnimacion = etiqueta("LabelOpcionesAnimacion");
  ComboBoxModoAnimacion = new QComboBox(this);
  ComboBoxModoAnimacion->setObjectName("ComboBoxModoAnimacion");
  LabelTiempos = etiqueta("LabelTiempos");
  ComboBoxTiempos = new QComboBox(this);
  ComboBoxTiempos->setObjectName("ComboBoxTiempos");
  LabelIconoVolando = etiqueta("LabelIconoVolando");
  // The number given to each preview has to match the cases in Vista_Icono.
  PaintBoxIcono = new TVistaIcono(this, 0, this);
  PaintBoxIcono->setObjectName("PaintBoxIcono");
  ButtonIcono = new QPushButton(this);
  ButtonIcono->setObjectName("ButtonIcono");
  LabelIconoAterrizado = etiqueta("LabelIconoAterrizado");
  PaintBoxCaido = new TVistaIcono(this, 1, this);
  PaintBoxCaido->setObjectName("PaintBoxCaido");
  ButtonCambiarCaido = new QPushButton(this);
  ButtonCambiarCaido->setObjectName("ButtonCambiarCaido");
  CheckBoxGirarAnimacion = new QCheckBox(this);
  CheckBoxGirarAnimacion->setObjectName("CheckBoxGirarAnimacion");
  CheckBoxPonerNombre = new QCheckBox(this);
  CheckBoxPonerNombre->setObjectName("CheckBoxPonerNombre");
  CheckBoxRepeat = new QCheckBox(this);
  CheckBoxRepeat->setObjectName("CheckBoxRepeat");
  // The 3D controls sit in a widget of their own, so that a single setVisible in Carga shows or
  // hides them together.
  PanelIcono3D = new QWidget(this);
  PanelIcono3D->setObjectName("PanelIcono3D");
  auto* panel = new QGridLayout(PanelIcono3D);
  panel->setContentsMargins(0, 0, 0, 0);
  LabelIcono3D = new QLabel(PanelIcono3D);
  LabelIcono3D->setObjectName("LabelIcono3D");
  LabelIcono3D->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Here the parent is the panel, which is why the page is passed to the preview separately.
  PaintBoxIcon3D = new TVistaIcono(this, 2, PanelIcono3D);
  PaintBoxIcon3D->setObjectName("PaintBoxIcon3D");
  ButtonCambiar3D = new QPushButton(PanelIcono3D);
  ButtonCambiar3D->setObjectName("ButtonCambiar3D");
  LabelEscalaIcono3D = new QLabel(PanelIcono3D);
  LabelEscalaIcono3D->setObjectName("LabelEscalaIcono3D");
  LabelEscalaIcono3D->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditEscalaIcono3D = new QLineEdit(PanelIcono3D);
  EditEscalaIcono3D->setObjectName("EditEscalaIcono3D");
  panel->addWidget(LabelIcono3D, 0, 0);
  panel->addWidget(PaintBoxIcon3D, 0, 1);
  panel->addWidget(ButtonCambiar3D, 0, 2);
  panel->addWidget(LabelEscalaIcono3D, 1, 0);
  panel->addWidget(EditEscalaIcono3D, 1, 1, 1, 2);
  capa->addWidget(LabelIntervaloPlay, 0, 0);
  capa->addWidget(EditIntervaloPlay, 0, 1, 1, 2);
  capa->addWidget(LabelOpcionesAnimacion, 1, 0);
  capa->addWidget(ComboBoxModoAnimacion, 1, 1, 1, 2);
  capa->addWidget(LabelTiempos, 2, 0);
  capa->addWidget(ComboBoxTiempos, 2, 1, 1, 2);
  capa->addWidget(LabelIconoVolando, 3, 0);
  capa->addWidget(PaintBoxIcono, 3, 1);
  capa->addWidget(ButtonIcono, 3, 2);
  capa->addWidget(LabelIconoAterrizado, 4, 0);
  capa->addWidget(PaintBoxCaido, 4, 1);
  capa->addWidget(ButtonCambiarCaido, 4, 2);
  capa->addWidget(CheckBoxGirarAnimacion, 5, 0, 1, 3);
  capa->addWidget(CheckBoxPonerNombre, 6, 0, 1, 3);
  capa->addWidget(CheckBoxRepeat, 7, 0, 1, 3);
  capa->addWidget(PanelIcono3D, 8, 0, 1, 3);
  capa->setRowStretch(9, 1);
  capa->setColumnStretch(2, 1);
  // activated is sent for the user's choice and not for setCurrentIndex, so Carga can select the
  // stored mode without writing it back. The clicked signals below behave the same way.
  connect(ComboBoxModoAnimacion, &QComboBox::activated, this, [this] { ComboBoxModoAnimacionChange(); });
  connect(CheckBoxPonerNombre, &QCheckBox::clicked, this, [this] { CheckBoxPonerNombreClick(); });
  connect(CheckBoxRepeat, &QCheckBox::clicked, this, [this] { CheckBoxRepeatClick(); });
  // Both 2D icon buttons share one handler; the flag tells the flying icon from the landed one.
  connect(ButtonIcono, &QPushButton::clicked, this, [this] { ButtonIconoClick(true); });
  connect(ButtonCambiarCaido, &QPushButton::clicked, this, [this] { ButtonIconoClick(false); });
  connect(ButtonCambiar3D, &QPushButton::clicked, this, [this] { ButtonCambiar3DClick(); });
}

void TFrame_Opciones_Animacion::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(4)); }

void TFrame_Opciones_Animacion::Ayuda() { Muestra_Ayuda_Contexto(0, 215); }

void TFrame_Opciones_Animacion::Carga() {
  if (!config) return;
  cargado_ = false;
  LabelIntervaloPlay->setText(Q(Idioma_Opciones.Texto(6)));
  LabelOpcionesAnimacion->setText(Q(Idioma_Opciones.Texto(65)));
  LabelTiempos->setText(Q(Idioma_Opciones.Texto(145)));
  LabelIconoVolando->setText(Q(Idioma_Opciones.Texto(34)));
  LabelIconoAterrizado->setText(Q(Idioma_Opciones.Texto(35)));
  ButtonIcono->setText(Q(Idioma_Vuelos.Texto(25)));
  ButtonCambiarCaido->setText(Q(Idioma_Vuelos.Texto(25)));
  ButtonCambiar3D->setText(Q(Idioma_Vuelos.Texto(25)));
  CheckBoxGirarAnimacion->setText(Q(Idioma_Opciones.Texto(63)));
  CheckBoxPonerNombre->setText(Q(Idioma_Opciones.Texto(96)));
  CheckBoxRepeat->setText(Q(Idioma_Opciones.Texto(130)));
  LabelIcono3D->setText(Q(Idioma_Vuelos.Texto(175)));
  LabelEscalaIcono3D->setText(Q(Idioma_Vuelos.Texto(176)));
  EditIntervaloPlay->setText(QString::number(config->Velocidad.Valor(), 'f', 1));
  EditEscalaIcono3D->setText(QString::number(config->Escala_Objetos3D.Valor(), 'f', 1));
  PanelIcono3D->setVisible(variante_3d_);
  // The lists are emptied first so that loading the page again does not repeat the entries.
  ComboBoxModoAnimacion->clear();
  ComboBoxModoAnimacion->addItems({Q(Idioma_Opciones.Texto(66)), Q(Idioma_Opciones.Texto(67)),
                                   Q(Idioma_Opciones.Texto(68)), Q(Idioma_Opciones.Texto(69))});
  // The position in the list is the stored value, so the order of the four texts is part of the
  // setting; the same holds for the two time modes below.
  ComboBoxModoAnimacion->setCurrentIndex(config->Modo_Animacion.Valor());
  ComboBoxTiempos->clear();
  ComboBoxTiempos->addItems({Q(Idioma_Opciones.Texto(146)), Q(Idioma_Opciones.Texto(147))});
  ComboBoxTiempos->setCurrentIndex(config->Animation_Time_Mode.Valor());
  CheckBoxGirarAnimacion->setChecked(config->Girar_Icons_Animacion.Valor());
  CheckBoxPonerNombre->setChecked(config->Draw_Pilot_Name.Valor());
  CheckBoxRepeat->setChecked(config->Restart_when_Finish.Valor());
  cargado_ = true;
}

// Writes only what has no handler of its own; the other settings were stored when they were
// touched.
void TFrame_Opciones_Animacion::Aplica() {
  if (!config) return;
  QString velocidad = EditIntervaloPlay->text().trimmed();
  velocidad.replace(',', '.');
  bool ok = false;
  const double v = velocidad.toDouble(&ok);
  // Unreadable text or anything under 0.01 leaves the former value in place.
  if (ok && v >= 0.01) config->Velocidad.Set_Valor(v);
  config->Girar_Icons_Animacion.Set_Valor(CheckBoxGirarAnimacion->isChecked());
  double escala = EditEscalaIcono3D->text().trimmed().toDouble(&ok);
  // The scale, in contrast, falls back to 1.0 when it cannot be read or is below 1: 0.5 becomes
  // 1.0 and 2.5 stays. The negated test also catches a value that is not a number.
  if (!ok || !(escala >= 1.0)) escala = 1.0;
  config->Escala_Objetos3D.Set_Valor(escala);
  config->Animation_Time_Mode.Set_Valor(ComboBoxTiempos->currentIndex());
}

void TFrame_Opciones_Animacion::ComboBoxModoAnimacionChange() {
  if (config) config->Modo_Animacion.Set_Valor(ComboBoxModoAnimacion->currentIndex());
}

void TFrame_Opciones_Animacion::CheckBoxPonerNombreClick() {
  if (config) config->Draw_Pilot_Name.Set_Valor(CheckBoxPonerNombre->isChecked());
}

void TFrame_Opciones_Animacion::CheckBoxRepeatClick() {
  if (config) config->Restart_when_Finish.Set_Valor(CheckBoxRepeat->isChecked());
}

void TFrame_Opciones_Animacion::ButtonIconoClick(bool volando) {
  if (!config) return;
  // A reference to the setting itself, so the dialog starts from the right name and the choice is
  // stored in the same place.
  TstringConfig& variable = volando ? config->Nom_Icono_Volando : config->Nom_Icono_Parado;
  TStringNomFitx nombre(variable.Valor());
  // A cancelled dialog leaves the setting and the preview as they were.
  if (!Dialogo_Fichero(9, nombre, DIALOGO_ABRIR)) return;
  variable.Set_Valor(nombre.Texto());
  // Called once the new name is in config, so whatever it reads there is already current.
  Reinicia_Iconos_Defecto();
  (volando ? PaintBoxIcono : PaintBoxCaido)->update();
}

void TFrame_Opciones_Animacion::ButtonCambiar3DClick() {
  if (!config) return;
  TStringNomFitx nombre(config->Nom_Icono_Volando_3D.Valor());
  if (!Dialogo_Fichero(10, nombre, DIALOGO_ABRIR)) return;
  // The choice is not stored here: Elige_Objeto_3D first checks that the file can be read.
  Elige_Objeto_3D(nombre.Texto());
}

// Accepts a file as the 3D icon only after loading it completely into a temporary object, which is
// then discarded. On failure it shows the error, leaves config untouched and returns false. config
// must be set before the call, as ButtonCambiar3DClick makes sure.
bool TFrame_Opciones_Animacion::Elige_Objeto_3D(const char* fichero) {
  TObjeto3D objeto;
  DString error;
  bool ok = false;
  try {
    // Success takes both a true result and an empty error text, so a reader that returns true but
    // leaves a message counts as failed.
    ok = objeto.Lee_Fichero(TStringNomFitx(fichero), error) && error.Es_Vacia();
  } catch (...) {
    // A damaged file must not take the dialog down with it.
    if (error.Es_Vacia()) error.Asigna_Texto("Error reading 3D object");
    ok = false;
  }
  // A file can be read without error and still hold no elements; it is refused, as it would leave
  // nothing to draw.
  if (ok && objeto.Num_Elementos() == 0) {
    ok = false;
    error.Asigna_Texto("Error: blank 3DI file");
  }
  if (!ok) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  config->Nom_Icono_Volando_3D.Set_Valor(fichero);
  // The preview takes the name from config when it paints, so the repaint is asked for after the
  // name is stored.
  PaintBoxIcon3D->update();
  return true;
}

// Finds the picture that stands for a 3D object by adding ".bmp" to the full name, so "ala.3di"
// looks for "ala.3di.bmp". It tries beside the object first and then in the configured icon folder
// and its subfolders. An empty result means there is no picture.
std::string TFrame_Opciones_Animacion::Imagen_Objeto_3D(const char* objeto) {
  if (!objeto || !*objeto) return "";
  const std::string imagen = std::string(objeto) + ".bmp";
  std::error_code e;
  // With the error code, a path that cannot be examined counts as not found instead of throwing.
  if (std::filesystem::exists(imagen, e)) return imagen;
  if (!config) return "";
  // Only the file name goes into the second search, because the object's own folder means nothing
  // inside the icon folder.
  const std::string nombre = std::filesystem::path(imagen).filename().string();
  return Busca_Sin_Mayusculas(std::filesystem::path(config->IconosWaypoints_3D_2.Valor()), nombre);
}

// Makes the picture for one preview, the same 34 by 34 size as the widget. It starts as a plain
// square in the button colour, and whatever fails afterwards leaves that square: the error text is
// not shown, since this runs during painting.
QImage TFrame_Opciones_Animacion::Vista_Icono(int cual) const {
  QImage q(34, 34, QImage::Format_ARGB32);
  q.fill(palette().color(QPalette::Button));
  if (!config) return q;
  QPainter p(&q);
  DString error;
  if (cual == 0 || cual == 1) {
    TDibIGyMask icono;
    // The two icons go through different readers: Lee for the flying one and Lee_Icono for the
    // landed one.
    const bool leido = cual == 0 ? icono.Lee(config->Nom_Icono_Volando.Valor(), error)
                                 : icono.Lee_Icono(config->Nom_Icono_Parado.Valor(), error);
    // Transparent pixels let the button colour show through. The icon is drawn at its own size
    // from the top left corner, so a larger one is cut at the edge.
    if (leido && !icono.Esta_Vacia()) p.drawImage(0, 0, Imagen_Dib_Mascara(icono));
    return q;
  }
  // Any number other than 0 or 1 is treated as the 3D object, which is shown by its bitmap and not
  // by drawing the model.
  const std::string imagen = Imagen_Objeto_3D(config->Nom_Icono_Volando_3D.Valor());
  if (imagen.empty()) return q;
  TDibIGformat dib;
  if (dib.Lee(imagen.c_str(), error)) p.drawImage(0, 0, Imagen_Dib(dib));
  return q;
}
