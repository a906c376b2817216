/*
 * Builds a modal question or notice box whose check box writes straight into a flag owned by the
 * caller. The constructor lays out the widgets and wires the clicks once; Prepara then fills in
 * texts, size, flag pointer and the result code of each button. Show runs Prepara before the modal
 * loop, because the click handlers read those members only when a button is pressed. The free
 * function at the end wraps this in a box that lives for one call.
 */
#include "Unit_form_messagebox_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"

namespace {

QString Q(const char* s) { return QString::fromUtf8(s ? s : ""); }

// Falls back to the built-in caption when the language line is missing or empty, so a button never
// ends up blank for lack of a translation.
QString Texto_Linea(TIdiomaLinea* l, const char* defecto) {
  return (l && !l->Texto.Es_Vacia()) ? Q(l->Texto.Texto()) : QString::fromUtf8(defecto);
}

}  // namespace

TForm_MessageBox_Check::TForm_MessageBox_Check(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_MessageBox_Check");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  ImageSenderix = new QLabel(this);
  ImageSenderix->setObjectName("ImageSenderix");
  ImageSenderix->setFixedSize(113, 108);
  ImageSenderix->setAlignment(Qt::AlignCenter);
  DString logo_fichero = Directorio_Programa();
  logo_fichero.Anade_Texto("/senderix_logo.png");
  const QPixmap logo(Q(logo_fichero.Texto()));
  // Without a readable logo file the label stays empty but keeps its fixed size, so the layout
  // does not change.
  if (!logo.isNull()) ImageSenderix->setPixmap(logo.scaled(113, 108, Qt::KeepAspectRatio, Qt::SmoothTransformation));

  Parrafada = new QLabel(this);
  Parrafada->setObjectName("Parrafada");
  Parrafada->setWordWrap(true);
  Parrafada->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  CheckBoxRepetir = new QCheckBox(this);
  CheckBoxRepetir->setObjectName("CheckBoxRepetir");
  Bot1 = new QPushButton(this);
  Bot1->setObjectName("Bot1");
  Bot1->setDefault(true);
  Bot2 = new QPushButton(this);
  Bot2->setObjectName("Bot2");

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(Parrafada, 1);
  arriba->addWidget(ImageSenderix, 0, Qt::AlignTop);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  panel->setFixedHeight(64);
  auto* abajo = new QHBoxLayout(panel);
  abajo->addWidget(CheckBoxRepetir, 1);
  abajo->addWidget(Bot1);
  abajo->addWidget(Bot2);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(arriba, 1);
  todo->addWidget(panel);
  // The box keeps its own two sizes whatever the texts' language.
  todo->setSizeConstraint(QLayout::SetNoConstraint);

  // The flag follows the click at once, whichever button closes the box.
  connect(CheckBoxRepetir, &QCheckBox::clicked, this, [this](bool marcado) {
    // The signal is clicked, not toggled, so the setChecked call in Prepara does not write to the
    // flag. The pointer may be null, and otherwise must stay valid while the box can be clicked.
    if (mostrar_) *mostrar_ = !marcado;
  });
  connect(Bot1, &QPushButton::clicked, this, [this] { done(resultado_1_); });
  connect(Bot2, &QPushButton::clicked, this, [this] { done(resultado_2_); });
}

void TForm_MessageBox_Check::Prepara(const char* texto, const char* titulo, unsigned flags, bool* mostrar,
                                     bool grande) {
  mostrar_ = mostrar;
  if (grande) resize(520, 400);
  else resize(415, 215);
  Parrafada->setText(Q(texto));
  setWindowTitle(Q(titulo));
  CheckBoxRepetir->setText(Q(Idioma_DorodEDE.Texto(39)));
  // The tick is the inverse of the flag: a flag of true gives an empty box, and so does a null
  // pointer.
  CheckBoxRepetir->setChecked(mostrar ? !*mostrar : false);
  if (flags & plat::MB_YESNO) {
    Bot1->setText(Texto_Linea(Idioma_Windows.Si, "&Yes"));
    resultado_1_ = plat::IDYES;
    Bot2->setText(Texto_Linea(Idioma_Windows.No, "&No"));
    resultado_2_ = plat::IDNO;
    Bot2->setVisible(true);
  } else {
    Bot1->setText(Texto_Linea(Idioma_Windows.Aceptar, "OK"));
    resultado_1_ = plat::IDOK;
    resultado_2_ = plat::IDOK;
    Bot2->setVisible(false);
  }
  // The box widens when its check box and buttons need more room than its
  // own size gives them: no caption is cut.
  int fila = CheckBoxRepetir->sizeHint().width() + Bot1->sizeHint().width() + 48;
  // Tests isHidden because isVisible is still false for every child before the box is shown. For
  // example, a check box of 300 and two buttons of 80 need 300 + 80 + 48 + 86 = 514, so a 415 wide
  // box grows to 514 and keeps its height.
  if (!Bot2->isHidden()) fila += Bot2->sizeHint().width() + 6;
  if (width() < fila) resize(fila, height());
}

int TForm_MessageBox_Check::Show(const char* texto, const char* titulo, unsigned flags, bool* mostrar,
                                 bool grande) {
  Prepara(texto, titulo, flags, mostrar, grande);
  const int r = exec();
  // Closing the window counts as the box's last button.
  if (r == QDialog::Rejected) return (flags & plat::MB_YESNO) ? plat::IDNO : plat::IDOK;
  return r;
}

int MessageBox_Check(const char* texto, const char* titulo, unsigned flags, bool* mostrar, bool grande) {
  TForm_MessageBox_Check box(QApplication::activeWindow());
  return box.Show(texto, titulo, flags, mostrar, grande);
}
