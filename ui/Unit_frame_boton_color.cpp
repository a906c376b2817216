/*
 * Runs a colour picker whose button shows the current colour and pops up a menu built from the
 * shared palette Paleta_Colores. A click on the button rebuilds that menu, and the entry picked
 * reports its index; the index just past the palette leads to the colour dialog. Choices end up in
 * color_ and transparente_, and the button's glyph is redrawn from those two. The dialog function
 * lends the palette to Qt's custom colour slots, which the whole application shares, then reads
 * them back into the palette and stores it in the configuration. Inicializa gives the label, texts
 * and positions, so it comes before the frame is used.
 */
#include "Unit_frame_boton_color.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidgetAction>

#include <algorithm>
#include <string>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Idc_canvas.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Vectorq.h"

namespace {

// Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above the 24th are
// dropped.
QColor Q_Color(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t Color_Windows(const QColor& q) {
  return uint32_t(q.red()) | (uint32_t(q.green()) << 8) | (uint32_t(q.blue()) << 16);
}

// A palette entry of the menu: the item's frame in the highlight colour while
// the pointer is over it, the colour as a black-outlined box 2 pixels in.
class TItemPaleta : public QWidget {
 public:
  TItemPaleta(uint32_t color, std::function<void()> elige, QWidget* padre)
      : QWidget(padre), color_(color), elige_(std::move(elige)) {
    setMinimumSize(80, 18);
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor q = underMouse() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button);
    const TColorIG fondo = TColorIG::TColorIG_RGB(q.red(), q.green(), q.blue());
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    dc.Set_Pluma(fondo, 1);
    dc.Set_Brocha(fondo);
    dc.Pinta_Rectangulo(TRectIG(0, 0, width(), height()));
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Set_Brocha(TColorIG::TColorIG_RGB(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF));
    dc.Pinta_Rectangulo(TRectIG(2, 2, width() - 2, height() - 2));
  }
  // The highlight depends on underMouse() at paint time, so entering and leaving must each ask for
  // a repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  // The choice falls on release and only with the pointer still inside, so dragging off the entry
  // cancels it. The event stays accepted and does not reach the menu, which is why the callback
  // closes the menu itself.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && elige_) elige_();
  }

 private:
  uint32_t color_;
  std::function<void()> elige_;
};

}  // namespace

void Guarda_Paleta_Colores() {
  // Without a configuration a changed palette lives in memory only.
  if (!config) return;
  DString texto;
  Escribe_Paleta_Colores(texto);
  config->Basic_Colors.Set_Valor(texto.Texto());
}

bool Dialogo_Color_Paleta(QWidget* padre, uint32_t& color) {
  Vector<DString> propios(16, 16);
  Paleta_a_Dialogo_Color(propios);
  // This count separates the slots that came from the palette from the spare ones; it is used
  // again after the dialog to tell which spare slots were edited.
  const int dados = propios.Num_Elems();
  // Slots past the palette start white; one edited there joins the palette.
  for (int i = 0; i < QColorDialog::customCount(); ++i) {
    uint32_t c = 0xFFFFFF;
    if (i < dados) c = Paleta_Colores[i].valor;
    QColorDialog::setCustomColor(i, Q_Color(c));
  }
  // 0xFFFFFFFF stands for "no colour" and starts the dialog at black; passed on as it is, it would
  // lose its top byte and show as white.
  QColorDialog d(Q_Color(color == 0xFFFFFFFFu ? 0 : color), padre);
  // The custom slots carry the palette in and out, so Qt's own dialog is used; a native one need
  // not honour them.
  d.setOption(QColorDialog::DontUseNativeDialog);
  d.setObjectName("ColorDialog");
  if (d.exec() != QDialog::Accepted) return false;
  color = Color_Windows(d.selectedColor().isValid() ? d.selectedColor() : d.currentColor());
  // Existing entries are all kept, and the list grows up to the last spare slot that is not white.
  // With 5 entries and only slot 7 edited, n becomes 8 and slots 5 and 6 join as white.
  int n = dados;
  for (int i = dados; i < QColorDialog::customCount() && i < kMax_Colores_Paleta; ++i)
    if (Color_Windows(QColorDialog::customColor(i)) != 0xFFFFFF) n = i + 1;
  Vector<DString> vuelta(16, 16);
  char linea[32];
  for (int i = 0; i < n; ++i) {
    // Slots are lettered from A with the value in hexadecimal, so pure red in the first slot gives
    // "ColorA=0000FF".
    std::snprintf(linea, sizeof linea, "Color%c=%06X", 'A' + i, unsigned(Color_Windows(QColorDialog::customColor(i))));
    vuelta.Inserta(DString(linea));
  }
  // The palette must be taken over before it is saved, because Guarda_Paleta_Colores writes
  // whatever the palette holds at that moment.
  Paleta_de_Dialogo_Color(vuelta);
  Guarda_Paleta_Colores();
  return true;
}

TFrame_Boton_Color::TFrame_Boton_Color(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Boton_Color");
  resize(190, 30);
  setMinimumHeight(30);
  LabelColor = new QLabel(this);
  LabelColor->setObjectName("LabelColor");
  LabelColor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelColor->setGeometry(0, 6, 100, 17);
  BotColor = new QPushButton(this);
  BotColor->setObjectName("BotColor");
  BotColor->setGeometry(104, 2, 36, 26);
  CheckBoxTranspa = new QCheckBox(this);
  CheckBoxTranspa->setObjectName("CheckBoxTranspa");
  CheckBoxTranspa->setGeometry(144, 6, 120, 17);
  PopupMenuColores = new QMenu(this);
  PopupMenuColores->setObjectName("PopupMenuColores");
  connect(BotColor, &QPushButton::clicked, this, [this] { BotColorClick(); });
  connect(CheckBoxTranspa, &QCheckBox::clicked, this, [this] { CheckBoxTranspaClick(); });
}

void TFrame_Boton_Color::Inicializa(uint32_t color, bool transparente, const char* etiqueta,
                                    bool muestra_transparencia) {
  color_ = color;
  transparente_ = transparente;
  BotColor->setText(QString());
  if (etiqueta) {
    LabelColor->setText(QString::fromUtf8(etiqueta));
    LabelColor->show();
    // A text longer than the usual label widens it and moves the button
    // along, so that no language's text is cut.
    const int ancho = std::max(100, LabelColor->fontMetrics().horizontalAdvance(LabelColor->text()) + 4);
    LabelColor->setGeometry(0, 6, ancho, 17);
    BotColor->move(ancho + 4, BotColor->y());
  } else {
    LabelColor->hide();
    BotColor->move(3, BotColor->y());
  }
  // Placed from the button's final geometry, so it has to follow the moves above. With the usual
  // label the button spans 104 to 139 and the box lands at 144.
  CheckBoxTranspa->move(BotColor->geometry().right() + 5, CheckBoxTranspa->y());
  Pinta_Boton();
  CheckBoxTranspa->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(54)));
  // setChecked does not emit clicked, so this does not run CheckBoxTranspaClick.
  CheckBoxTranspa->setChecked(transparente);
  CheckBoxTranspa->setVisible(muestra_transparencia);
  // Layouts leave room for everything shown.
  const QWidget* ultimo = muestra_transparencia ? static_cast<QWidget*>(CheckBoxTranspa) : BotColor;
  // right() is the last pixel inside the widget, hence the 1 added to get a width.
  setMinimumWidth(ultimo->geometry().right() + 1);
}

void TFrame_Boton_Color::Pinta_Boton() {
  // Stays null while transparent, which also empties the button's icon below and makes Glifo()
  // return null.
  glifo_ = QImage();
  if (!transparente_) {
    // The glyph is a square 6 pixels lower than the button: 20 by 20 for the usual height of 26.
    const int lado = std::max(1, BotColor->height() - 6);
    glifo_ = QImage(lado, lado, QImage::Format_RGB32);
    glifo_.fill(Q_Color(color_));
    QPainter p(&glifo_);
    // A black outline would vanish on a black fill, so black alone gets a white one.
    p.setPen((color_ & 0xFFFFFF) == 0 ? Qt::white : Qt::black);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the size given, so lado - 1 keeps
    // the outline inside the image.
    p.drawRect(0, 0, lado - 1, lado - 1);
  }
  BotColor->setIcon(glifo_.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glifo_)));
  BotColor->setIconSize(glifo_.isNull() ? QSize() : glifo_.size());
}

void TFrame_Boton_Color::Construye_Menu() {
  // The menu owns its old actions, so clear() deletes them and their widgets. Building afresh
  // picks up a palette changed in the dialog since the last time.
  PopupMenuColores->clear();
  const int n = std::min(Num_Colores_Paleta, kMax_Colores_Paleta);
  for (int i = 0; i < n; ++i) {
    const uint32_t c = Paleta_Colores[i].valor;
    auto* a = new QWidgetAction(PopupMenuColores);
    a->setText(QString::fromUtf8("\xC2\xAC") + QString::number(c));
    a->setData(QVariant::fromValue<qulonglong>(c));
    a->setDefaultWidget(new TItemPaleta(c, [this, i] {
      PopupMenuColores->close();
      Elige_Item_Menu(i);
    }, PopupMenuColores));
    PopupMenuColores->addAction(a);
  }
  QAction* otro = PopupMenuColores->addAction(QString::fromUtf8(Idioma_DorodEDE.Texto(119)));
  // n is one past the last palette index, and Elige_Item_Menu takes exactly that value as the
  // request for the dialog.
  connect(otro, &QAction::triggered, this, [this, n] { Elige_Item_Menu(n); });
}

void TFrame_Boton_Color::BotColorClick() {
  Construye_Menu();
  PopupMenuColores->popup(BotColor->mapToGlobal(QPoint(0, BotColor->height())));
}

void TFrame_Boton_Color::Elige_Item_Menu(int indice) {
  const int n = std::min(Num_Colores_Paleta, kMax_Colores_Paleta);
  if (indice < 0 || indice > n) return;
  if (indice == n) {
    Dialogo_Color();
    return;
  }
  color_ = Paleta_Colores[indice].valor;
  transparente_ = false;
  CheckBoxTranspa->setChecked(false);
  Pinta_Boton();
  if (OnCambio) OnCambio(this);
}

void TFrame_Boton_Color::Dialogo_Color() {
  // The dialog works on a copy, so cancelling leaves color_ as it was.
  uint32_t c = color_;
  if (Dialogo_Color_Paleta(this, c)) {
    color_ = c;
    transparente_ = false;
    Pinta_Boton();
    if (OnCambio) OnCambio(this);
  }
  // Even a cancelled dialog ends the transparency.
  transparente_ = false;
  CheckBoxTranspa->setChecked(false);
  Pinta_Boton();
}

void TFrame_Boton_Color::CheckBoxTranspaClick() {
  // color_ is not touched, so clearing the box brings the earlier colour back.
  transparente_ = CheckBoxTranspa->isChecked();
  Pinta_Boton();
}
