/*
 * Lets the user set scale, orientation and paging for a map print, and keeps the one printer those
 * prints share. The constructor builds the controls and Inicia gives them captions and starting
 * values. After that each handler copies its control into Escala, Apaisado or Multiples and then
 * calls Cambio, so the owner's closure reads values already up to date. While Inicia fills the
 * controls, llenando_ holds those notices back. OK and Cancel close the window and report 1 or 2
 * through OnCierre.
 */
#include "Unit_form_imprimir_mapa.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

namespace {

QString Texto(const char* t) { return QString::fromUtf8(t ? t : ""); }

// A language text, or the English one where the language file has none.
QString Texto_O(const char* t, const char* defecto) {
  return (t && *t) ? QString::fromUtf8(t) : QString::fromUtf8(defecto);
}

// Takes out the first ampersand only, the shortcut mark of a menu text, which a window title would
// not interpret: "&Print..." becomes "Print...".
QString Sin_Ampersand(QString t) {
  const int a = t.indexOf('&');
  if (a >= 0) t.remove(a, 1);
  return t;
}

}  // namespace

namespace {

std::unique_ptr<QPrinter> impresora_mapas;

}  // namespace

QPrinter& Impresora_Mapas() {
  if (!impresora_mapas) {
    impresora_mapas = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The print support goes with the application: the printer before it.
    qAddPostRoutine([] { impresora_mapas.reset(); });
  }
  return *impresora_mapas;
}

std::string Error_Impresora(const QPrinter& impresora) {
  // Output to a named PDF file needs no installed printer, so it is accepted before the printers
  // are looked at.
  if (impresora.outputFormat() == QPrinter::PdfFormat && !impresora.outputFileName().isEmpty()) return {};
  if (QPrinterInfo::availablePrinters().isEmpty() || !impresora.isValid())
    return Idioma_Printer.Texto(12);
  return {};
}

bool Sin_Impresoras() { return QPrinterInfo::availablePrinters().isEmpty(); }

bool Dialogo_Impresora(QWidget* padre, QPrinter* impresora) {
  // The dialog writes the choice into the printer it is given, so the shared printer keeps it for
  // later prints.
  QPrintDialog dialogo(impresora ? impresora : &Impresora_Mapas(), padre);
  return dialogo.exec() == QDialog::Accepted;
}

TForm_Imprimir_Mapa::TForm_Imprimir_Mapa(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Form_Imprimir_Mapa");
  Aplica_Fuente_Form(this, nullptr, 0);
  auto* capa = new QVBoxLayout(this);
  BotonSelectImpresora = new QPushButton(this);
  BotonSelectImpresora->setObjectName("BotonSelectImpresora");
  capa->addWidget(BotonSelectImpresora);
  // The fit and scale buttons have panel1 as their parent, and the orientation pair has its own
  // box. Qt makes radio buttons exclusive per parent, so the two choices do not disturb each
  // other.
  auto* panel1 = new QWidget(this);
  panel1->setObjectName("Panel1");
  auto* capa1 = new QVBoxLayout(panel1);
  capa1->setContentsMargins(0, 0, 0, 0);
  auto* fila_ajuste = new QHBoxLayout;
  RadioButtonFitToPaper = new QRadioButton(panel1);
  RadioButtonFitToPaper->setObjectName("RadioButtonFitToPaper");
  LabelEscalaActual = new QLabel(panel1);
  LabelEscalaActual->setObjectName("LabelEscalaActual");
  fila_ajuste->addWidget(RadioButtonFitToPaper);
  fila_ajuste->addWidget(LabelEscalaActual);
  capa1->addLayout(fila_ajuste);
  auto* fila_escala = new QHBoxLayout;
  RadioButtonWithScale = new QRadioButton(panel1);
  RadioButtonWithScale->setObjectName("RadioButtonWithScale");
  LabelUnoDosPuntos = new QLabel("1:", panel1);
  LabelUnoDosPuntos->setObjectName("LabelUnoDosPuntos");
  ComboBoxScale = new QComboBox(panel1);
  ComboBoxScale->setObjectName("ComboBoxScale");
  ComboBoxScale->setEditable(true);
  // A typed scale is used as it stands and is not added to the list.
  ComboBoxScale->setInsertPolicy(QComboBox::NoInsert);
  fila_escala->addWidget(RadioButtonWithScale);
  fila_escala->addWidget(LabelUnoDosPuntos);
  fila_escala->addWidget(ComboBoxScale);
  capa1->addLayout(fila_escala);
  CheckBoxMultiplesPaginas = new QCheckBox(panel1);
  CheckBoxMultiplesPaginas->setObjectName("CheckBoxMultiplesPaginas");
  CheckBoxMultiplesPaginas->setVisible(false);
  capa1->addWidget(CheckBoxMultiplesPaginas);
  capa->addWidget(panel1);
  RadioGroupOrientacion = new QGroupBox(this);
  RadioGroupOrientacion->setObjectName("RadioGroupOrientacion");
  auto* capa_or = new QVBoxLayout(RadioGroupOrientacion);
  for (int i = 0; i < 2; ++i) {
    Orientacion[i] = new QRadioButton(RadioGroupOrientacion);
    capa_or->addWidget(Orientacion[i]);
    connect(Orientacion[i], &QRadioButton::clicked, this, [this] { RadioGroupOrientacionClick(); });
  }
  capa->addWidget(RadioGroupOrientacion);
  auto* panel2 = new QWidget(this);
  panel2->setObjectName("Panel2");
  auto* capa2 = new QHBoxLayout(panel2);
  capa2->setContentsMargins(0, 0, 0, 0);
  BotOk = new QPushButton(panel2);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(panel2);
  BotCancel->setObjectName("BotCancel");
  ButtonPreview = new QPushButton("Preview", panel2);
  ButtonPreview->setObjectName("ButtonPreview");
  ButtonPreview->setVisible(false);
  capa2->addWidget(BotOk);
  capa2->addWidget(BotCancel);
  capa2->addWidget(ButtonPreview);
  capa->addWidget(panel2);
  // Keeps the window at the size its contents ask for, so it adapts when Inicia sets the captions.
  capa->setSizeConstraint(QLayout::SetFixedSize);

  // The buttons' clicked signal comes from the user and not from setChecked, but the combo's
  // currentTextChanged also fires when code changes the text; that is why ComboBoxScaleChange
  // tests llenando_.
  connect(BotonSelectImpresora, &QPushButton::clicked, this, [this] { BotonSelectImpresoraClick(); });
  connect(RadioButtonFitToPaper, &QRadioButton::clicked, this, [this] { RadioButtonFitToPaperClick(); });
  connect(RadioButtonWithScale, &QRadioButton::clicked, this, [this] { RadioButtonWithScaleClick(); });
  connect(ComboBoxScale, &QComboBox::currentTextChanged, this, [this] { ComboBoxScaleChange(); });
  connect(CheckBoxMultiplesPaginas, &QCheckBox::clicked, this, [this] { CheckBoxMultiplesPaginasClick(); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
}

std::string TForm_Imprimir_Mapa::Texto_Escala(double s) {
  if (s <= 0) return "1.000.000";
  s *= 1.005;
  // The power of ten that leaves three digits before the point. For 123456, s becomes 124073.28,
  // its logarithm less 2 is 3.09, so e is 1000 and the result "124000", written without dots.
  const double e = std::pow(10.0, double(int(std::log10(s) - 2)));
  return std::to_string(int64_t(std::trunc(std::trunc(s / e) * e)));
}

int TForm_Imprimir_Mapa::Lee_Texto_Escala(const std::string& texto) {
  std::string t;
  for (char c : texto)
    if (c != '.') t += c;
  const long long v = std::atoll(t.c_str());
  return v < Escala_Minima ? Escala_Minima : v > INT32_MAX ? INT32_MAX : int(v);
}

double TForm_Imprimir_Mapa::Lee_Escala() const {
  if (!RadioButtonWithScale->isChecked()) return -1;
  return Lee_Texto_Escala(ComboBoxScale->currentText().toStdString());
}

void TForm_Imprimir_Mapa::Inicia() {
  llenando_ = true;
  BotonSelectImpresora->setText(Texto_O(Idioma_Printer.Texto(10), "Printer..."));
  ComboBoxScale->clear();
  for (const char* e : {"10.000.000", "5.000.000", "2.000.000", "1.000.000", "500.000", "300.000", "200.000", "100.000",
                        "50.000", "30.000", "20.000", "10.000", "5.000", "3.000", "2.000", "1.000"})
    ComboBoxScale->addItem(e);
  // Has to follow the filling, because the first item added becomes the combo's text. An Escala of
  // -1, fit to paper, shows as "1.000.000".
  ComboBoxScale->setEditText(QString::fromStdString(Texto_Escala(Escala)));
  RadioButtonFitToPaper->setText(Texto_O(Idioma_Mapas.Texto(95), "Fit to paper"));
  RadioButtonWithScale->setText(Texto_O(Idioma_Mapas.Texto(96), "Scale"));
  RadioGroupOrientacion->setTitle(Texto_O(Idioma_Printer.Texto(7), "Orientation"));
  Orientacion[0]->setText(Texto_O(Idioma_Printer.Texto(8), "Portrait"));
  Orientacion[1]->setText(Texto_O(Idioma_Printer.Texto(9), "Landscape"));
  Orientacion[1]->setChecked(true);
  // setChecked does not run the click handler, so the field is set by hand to match the button;
  // the same goes for Multiples below.
  Apaisado = true;
  LabelEscalaActual->clear();
  setWindowTitle(Sin_Ampersand(Texto_O(Idioma_Printer.Texto(6), "&Print...")));
  BotOk->setText(Texto(Idioma_Windows.Aceptar ? Idioma_Windows.Aceptar->Texto.Texto() : "&Aceptar"));
  BotCancel->setText(Texto(Idioma_Windows.Cancelar ? Idioma_Windows.Cancelar->Texto.Texto() : "&Cancelar"));
  CheckBoxMultiplesPaginas->setText(Texto_O(Idioma_Printer.Texto(11), "Several pages"));
  CheckBoxMultiplesPaginas->setVisible(true);
  CheckBoxMultiplesPaginas->setChecked(false);
  Multiples = false;
  RadioButtonFitToPaper->setChecked(true);
  llenando_ = false;
  // Called once llenando_ is false, so the owner gets a single notice for the whole setup. It also
  // sets Escala to -1 and disables the scale controls.
  RadioButtonFitToPaperClick();
  show();
  setWindowOpacity(Opacidad);
}

void TForm_Imprimir_Mapa::Habilita() {
  const bool con_escala = RadioButtonWithScale->isChecked();
  ComboBoxScale->setEnabled(con_escala);
  LabelUnoDosPuntos->setEnabled(con_escala);
  CheckBoxMultiplesPaginas->setEnabled(con_escala);
}

void TForm_Imprimir_Mapa::Cambio() {
  if (!llenando_ && OnCambio) OnCambio();
}

void TForm_Imprimir_Mapa::RadioButtonFitToPaperClick() {
  // With the scale button unchecked this reads -1. The combo keeps its text, so going back to the
  // scale button reads the same number again.
  Escala = Lee_Escala();
  Habilita();
  Cambio();
}

void TForm_Imprimir_Mapa::RadioButtonWithScaleClick() {
  Escala = Lee_Escala();
  Habilita();
  Cambio();
}

void TForm_Imprimir_Mapa::ComboBoxScaleChange() {
  if (llenando_) return;
  // Runs at each edit, so a half-typed number counts too: "2" is taken as 1000 until more digits
  // follow.
  Escala = Lee_Escala();
  Cambio();
}

void TForm_Imprimir_Mapa::CheckBoxMultiplesPaginasClick() {
  Multiples = CheckBoxMultiplesPaginas->isChecked();
  Cambio();
}

void TForm_Imprimir_Mapa::RadioGroupOrientacionClick() {
  Apaisado = Orientacion[1]->isChecked();
  Cambio();
}

void TForm_Imprimir_Mapa::BotonSelectImpresoraClick() {
  // The result is not used: the owner is told of a change after Cancel as well.
  Dialogo_Impresora(this);
  Cambio();
}

void TForm_Imprimir_Mapa::BotOkClick() {
  // Closed first, so that the closure runs with the window already off the screen.
  close();
  if (OnCierre) OnCierre(1);
}

void TForm_Imprimir_Mapa::BotCancelClick() {
  close();
  if (OnCierre) OnCierre(2);
}

// Accepting the event marks the wheel as handled here, so Qt does not offer it to another widget.
void TForm_Imprimir_Mapa::wheelEvent(QWheelEvent* e) { e->accept(); }
