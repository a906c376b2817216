/*
 * Builds the dialog once in the constructor and fills it at each show, when showEvent calls
 * FormActivate to read the picture, texts and colours afresh. The picture lives in imagen_, whose
 * address capa_ is given, so the QImage is assigned to and not replaced. While capa_ is active,
 * paintEvent draws the picture itself and the background label holds no pixmap; otherwise that
 * label shows an opaque copy. Mouse events on the background drag the window, and eventFilter
 * serves the links.
 */
#include "Unit_form_yo_about.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Unit_form_fuente.h"
#include "Unit_form_principal.h"
#include "Unit_form_splash.h"
#include "Version_programa.h"

namespace {

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// enlace gives only the look of a link; the click is served by eventFilter, so a new link label
// must also be installed and handled there.
QLabel* Etiqueta(QWidget* padre, const char* nombre, int x, int y, int px, bool negrita, const char* color,
                 bool enlace) {
  auto* l = new QLabel(padre);
  l->setObjectName(nombre);
  l->move(x, y);
  QFont f("Arial");
  f.setPixelSize(px);
  f.setBold(negrita);
  f.setUnderline(enlace);
  l->setFont(f);
  l->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
  if (enlace) l->setCursor(Qt::PointingHandCursor);
  return l;
}

// Replaces the label's whole style sheet, so the transparent background has to be repeated or the
// label would cover the picture.
void Colorea(QLabel* l, const char* color) {
  l->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
}

}  // namespace

TForm_YoAbout::TForm_YoAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), imagen_(std::make_unique<QImage>()) {
  setObjectName("Form_YoAbout");
  resize(664, 469);
  Aplica_Fuente_Form(this, nullptr, 0);
  ImageFondoSenderix = new QLabel(this);
  ImageFondoSenderix->setObjectName("ImageFondoSenderix");
  ImageFondoSenderix->setGeometry(0, 0, 664, 469);
  ImageFondoSenderix->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelVersion = Etiqueta(this, "LabelVersion", 368, 364, 18, true, "black", false);
  LabelFecha = Etiqueta(this, "LabelFecha", 368, 392, 12, false, "black", false);
  LabelFecha->setFixedWidth(172);
  Label_Yo = Etiqueta(this, "Label_Yo", 72, 336, 12, false, "black", false);
  Label_Yo->setWordWrap(true);
  Label_Yo->setText("Senderix");
  Label_WEB = Etiqueta(this, "Label_WEB", 72, 360, 13, false, "blue", true);
  Label_WEB->setText(Web_Producto);
  LabelEmail = Etiqueta(this, "LabelEmail", 72, 392, 12, false, "blue", true);
  LabelEmail->resize(193, 21);
  Label_WEB_JP = Etiqueta(this, "Label_WEB_JP", 72, 412, 12, false, "blue", true);
  Label_WEB_JP->setText(Web_Distribuidor);
  LabelError = Etiqueta(this, "LabelError", 368, 336, 12, false, "black", false);
  LabelError->hide();
  QFont botones("Arial");
  botones.setPixelSize(11);
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotOk->setGeometry(400, 416, 100, 25);
  BotOk->setFont(botones);
  ButtonBlend = new QPushButton("Blend", this);
  ButtonBlend->setObjectName("ButtonBlend");
  ButtonBlend->setGeometry(512, 416, 76, 25);
  ButtonBlend->setFont(botones);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonBlend, &QPushButton::clicked, this, [this] { ButtonBlendClick(); });
  // Pressing either button shows the pressed button in the layered image.
  BotOk->installEventFilter(this);
  ButtonBlend->installEventFilter(this);
  for (QLabel* l : {Label_WEB, LabelEmail, Label_WEB_JP}) l->installEventFilter(this);
  for (QLabel* l : {LabelVersion, LabelFecha, Label_Yo, Label_WEB, LabelEmail, Label_WEB_JP, LabelError})
    l->adjustSize();
  LabelFecha->setFixedWidth(172);
  // This label is still empty here and the loop shrank it; the size is put back until FormActivate
  // fits it to its text.
  LabelEmail->resize(193, 21);
  if (owner) move(owner->geometry().center() - rect().center());
}

TForm_YoAbout::~TForm_YoAbout() = default;

// The picture stays owned by the dialog, and the next successful read changes it in place.
const QImage* TForm_YoAbout::Imagen() const { return imagen_->isNull() ? nullptr : imagen_.get(); }

bool TForm_YoAbout::Blend_Activo() const { return capa_ && capa_->Activo(); }

void TForm_YoAbout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_YoAbout::FormActivate() {
  QString titulo = Q(Idioma_Menu.Texto(40));
  // A single '&' marks a menu shortcut and means nothing in a title: "&About" becomes "About". A
  // text with "&&" is left as it is.
  if (const int i = titulo.indexOf('&'); i >= 0 && !titulo.contains("&&")) titulo.remove(i, 1);
  setWindowTitle(titulo);
  const std::string carpeta = plat::Program_Folder();
  try {
    const std::string fichero = carpeta + "/" + TForm_Splash::Fichero_Splash(Edicion_Compilada);
    DString error;
    // Read into a local image, so a failed read leaves the last good picture in *imagen_.
    QImage imagen;
    if (Lee_Imagen_Programa(fichero.c_str(), imagen, error)) {
      *imagen_ = imagen;
      // Made once; the assignment above keeps the address it holds valid on later activations.
      if (!capa_) capa_ = std::make_unique<TLayeredQORWin>(this, imagen_.get());
      // RGB32 has no alpha, so translucent pixels are flattened over white here: half-transparent
      // black comes out as mid grey.
      QImage opaca(imagen.size(), QImage::Format_RGB32);
      opaca.fill(Qt::white);
      // The temporary painter ends with this statement, which releases opaca before it is turned
      // into a pixmap.
      QPainter(&opaca).drawImage(0, 0, imagen);
      ImageFondoSenderix->setPixmap(QPixmap::fromImage(opaca));
      LabelError->hide();
    } else {
      LabelError->setText(Q(error.Texto()));
      LabelError->adjustSize();
      LabelError->show();
    }
  } catch (...) {
  }
  LabelVersion->setText(Q(Idioma_DorodEDE.Texto(4)) + " " + Version_Texto);
  DString fecha;
  Fecha_Publicacion().Texto_Fecha(fecha);
  LabelFecha->setText(Q(fecha.Texto()));
  LabelEmail->setText(Email_Contacto);
  BotOk->setText(Q(Idioma_Windows.Aceptar->Texto.Texto()).remove('&'));
  Label_WEB_JP->setVisible(config && config->num_idioma.Valor() == 5);
  if (config && config->TipoPrograma.Valor() == 0) {
    for (QLabel* l : {LabelVersion, LabelFecha, Label_Yo}) Colorea(l, "white");
    for (QLabel* l : {Label_WEB, LabelEmail, Label_WEB_JP}) Colorea(l, "aqua");
  }
  // LabelFecha is left out because its width is fixed.
  for (QLabel* l : {LabelVersion, Label_Yo, Label_WEB, LabelEmail, Label_WEB_JP}) l->adjustSize();
  // With an error code exists() does not throw; a failed check answers false and so leaves
  // blending allowed.
  std::error_code ec;
  const bool blend = !std::filesystem::exists(carpeta + "/noblend.dat", ec);
  // The label is emptied only once the layer is on, or its opaque copy would cover the translucent
  // picture.
  if (blend && capa_ && !capa_->Activo() && capa_->Activa()) ImageFondoSenderix->setPixmap(QPixmap());
  // Without the layer the dialog takes the picture's size, but only from 201 pixels each way: a
  // picture of 200 by 300 leaves the size alone.
  if (!Blend_Activo() && !imagen_->isNull() && imagen_->width() >= 201 && imagen_->height() >= 201) {
    resize(imagen_->size());
    ImageFondoSenderix->resize(imagen_->size());
  }
}

void TForm_YoAbout::ButtonBlendClick() {
  // capa_ exists only after a picture has been read.
  if (!capa_) return;
  if (capa_->Activo()) {
    capa_->Desactiva();
    FormActivate();
    return;
  }
  if (capa_->Activa()) ImageFondoSenderix->setPixmap(QPixmap());
}

void TForm_YoAbout::paintEvent(QPaintEvent* e) {
  if (!Blend_Activo()) {
    QDialog::paintEvent(e);
    return;
  }
  QPainter p(this);
  // Source mode overwrites the old pixels with transparency; the default mode would blend
  // "nothing" over them and leave them standing.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawImage(0, 0, *imagen_);
}

bool TForm_YoAbout::Arrastra_En(const QPoint& p) const {
  QWidget* w = childAt(p);
  // childAt gives null on the bare dialog, which can be dragged too.
  return !w || w == ImageFondoSenderix;
}

void TForm_YoAbout::mousePressEvent(QMouseEvent* e) {
  arrastrando_ = e->button() == Qt::LeftButton && Arrastra_En(e->position().toPoint());
  // Keeps the pointer's distance from the window's corner: pressed at (110,220) with the window at
  // (100,200) it is (10,20), so a move to (150,260) puts the corner at (140,240).
  if (arrastrando_) arrastre_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(e);
}

void TForm_YoAbout::mouseMoveEvent(QMouseEvent* e) {
  if (arrastrando_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - arrastre_);
  QDialog::mouseMoveEvent(e);
}

void TForm_YoAbout::mouseReleaseEvent(QMouseEvent* e) {
  arrastrando_ = false;
  QDialog::mouseReleaseEvent(e);
}

bool TForm_YoAbout::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && (objeto == BotOk || objeto == ButtonBlend)) {
    if (capa_ && capa_->Activo()) capa_->Activa();
  } else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    // The links open on the left button's release; the event type tested above is what makes the
    // cast to QMouseEvent valid.
    if (objeto == Label_WEB) TAForm_DorodEDE::Abre_Con_Shell(Label_WEB->text().toStdString());
    if (objeto == Label_WEB_JP) TAForm_DorodEDE::Abre_Con_Shell(Label_WEB_JP->text().toStdString());
    if (objeto == LabelEmail) TAForm_DorodEDE::Abre_Con_Shell("mailto:" + LabelEmail->text().toStdString());
  }
  return QDialog::eventFilter(objeto, e);
}
