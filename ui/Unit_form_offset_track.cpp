/*
 * Asks for five numbers and writes them to the caller's variables when OK is pressed. Pregunta
 * stores the addresses and options, FormActivate fills and shows the rows from them, and
 * BotOkClick parses the edits and stores the results. The addresses are valid only while Pregunta
 * runs, so FormActivate with prefija_ set, and BotOkClick, depend on being called within it.
 */
#include "Unit_form_offset_track.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdlib>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

using ui_textos::Q;

namespace {

// A whole number text, a decimal comma taken as a point; false for anything
// else (empty, letters, trailing text).
bool Lee_Numero(const QString& texto, double& v) {
  QByteArray t = texto.trimmed().toUtf8();
  // Every comma becomes a point, so "12,5" reads as 12.5, while "1,234.5" turns into "1.234.5" and
  // is refused at its second point.
  t.replace(',', '.');
  if (t.isEmpty()) return false;
  char* fin = nullptr;
  v = std::strtod(t.constData(), &fin);
  // strtod stops at the first character it cannot use, so fin must have reached the end: "3 m"
  // fails. It also accepts "inf" and "nan", which isfinite turns away.
  return fin && *fin == '\0' && std::isfinite(v);
}

// Fifteen significant digits show 0.1 as "0.1", without the stray binary digits that 17 would
// bring out.
QString Texto_Valor(double v) { return QString::number(v, 'g', 15); }

}  // namespace

TForm_Offset_Track::TForm_Offset_Track(QWidget* padre) : QDialog(padre) {
  auto* g = new QGridLayout(this);
  // The widget pointers are taken by reference, so each call fills three member fields as well as
  // one row of the grid.
  auto fila = [&](int f, QLabel*& etiqueta, const char* texto, QLineEdit*& edit, QLabel*& unidad, const char* u) {
    etiqueta = new QLabel(Q(texto), this);
    edit = new QLineEdit(this);
    unidad = new QLabel(Q(u), this);
    g->addWidget(etiqueta, f, 0);
    g->addWidget(edit, f, 1);
    g->addWidget(unidad, f, 2);
  };
  fila(0, LabelX, "X:", EditX, Labelmx, "m");
  fila(1, LabelY, "Y:", EditY, Labelmy, "m");
  fila(2, LabelAltura, "", EditAlt, Labelmz, "m");
  fila(3, LabelAlturaBaro, "", EditAltBaro, Labelmbaro, "m");
  fila(4, LabelTemps, "", EditTemps, Labels, "s");
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  g->addLayout(h, 5, 0, 1, 3);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Offset_Track::FormActivate() {
  // A menu caption given as the title shows without its mnemonic mark and
  // its ellipsis ("&&" is a real '&').
  QString titulo = Q(titulo_.Texto());
  // The control character holds the place of a real '&' while the marks are removed: "&Cut &&
  // paste..." ends as "Cut & paste".
  titulo.replace(QStringLiteral("&&"), QChar(0x1)).remove(QChar('&')).replace(QChar(0x1), QChar('&'));
  titulo = titulo.trimmed();
  if (titulo.endsWith(QStringLiteral("..."))) titulo.chop(3);
  setWindowTitle(titulo.trimmed());
  // Hidden rows are parsed on OK like the others, so they need a valid number even when nothing is
  // prefilled.
  for (QLineEdit* e : {EditX, EditY, EditAlt, EditAltBaro, EditTemps}) e->setText(QStringLiteral("0"));
  if (prefija_) {
    EditX->setText(Texto_Valor(xy_->x));
    EditY->setText(Texto_Valor(xy_->y));
    EditAlt->setText(Texto_Valor(*altura_));
    EditAltBaro->setText(Texto_Valor(*baro_));
    EditTemps->setText(Texto_Valor(*tiempo_));
  }
  LabelAltura->setText(Q(Idioma_DorodEDE.Texto(89)));
  LabelAlturaBaro->setText(Q(Idioma_DorodEDE.Texto(90)));
  LabelTemps->setText(Q(Idioma_Vuelos.Texto(79)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  for (QWidget* w : {static_cast<QWidget*>(LabelAltura), static_cast<QWidget*>(EditAlt), static_cast<QWidget*>(Labelmz)})
    w->setVisible(ver_altura_);
  for (QWidget* w :
       {static_cast<QWidget*>(LabelAlturaBaro), static_cast<QWidget*>(EditAltBaro), static_cast<QWidget*>(Labelmbaro)})
    w->setVisible(ver_baro_);
  for (QWidget* w : {static_cast<QWidget*>(LabelTemps), static_cast<QWidget*>(EditTemps), static_cast<QWidget*>(Labels)})
    w->setVisible(ver_tiempo_);
  // Comes after the rows are shown or hidden, so that the window shrinks or grows to those left.
  adjustSize();
}

void TForm_Offset_Track::BotOkClick() {
  // Every edit is read before anything is stored: a half-typed answer must
  // not leave the caller's values half changed.
  double v[5];
  // The time stands before the barometric altitude here, unlike on screen; the indices of v used
  // below follow this array.
  QLineEdit* const edits[5] = {EditX, EditY, EditAlt, EditTemps, EditAltBaro};
  for (int i = 0; i < 5; ++i) {
    if (!Lee_Numero(edits[i]->text(), v[i])) {
      // The dialog stays open with the cursor in the first edit that does not parse.
      edits[i]->setFocus();
      return;
    }
  }
  xy_->x = v[0];
  xy_->y = v[1];
  *altura_ = v[2];
  *tiempo_ = v[3];
  *baro_ = v[4];
  accept();
}

bool TForm_Offset_Track::Pregunta(vector2D& xy, double& altura, double& altura_baro, double& tiempo,
                                  const char* titulo, bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija) {
  // Set before FormActivate, which reads the starting values through these pointers when prefija
  // is true.
  xy_ = &xy;
  altura_ = &altura;
  baro_ = &altura_baro;
  tiempo_ = &tiempo;
  titulo_ = titulo ? titulo : "";
  ver_altura_ = ver_altura;
  ver_baro_ = ver_baro;
  ver_tiempo_ = ver_tiempo;
  prefija_ = prefija;
  FormActivate();
  const bool ok = exec() == QDialog::Accepted;
  // The variables belong to the caller and may be gone after the return, so no address is kept.
  xy_ = nullptr;
  altura_ = baro_ = tiempo_ = nullptr;
  return ok;
}
