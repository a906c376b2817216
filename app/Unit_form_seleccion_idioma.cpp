/*
 * Asks the user for a language and puts the answer to work. Showing the dialog fills the list from
 * the loaded language table and the question from a direct read of idioma.def, one text per
 * language. Ejecuta runs it modally and reports what ButtonOkClick recorded in cambiado_. The
 * filling hangs on a flag shared by the whole process, so a second dialog stays unfilled unless
 * Reinicia_Lista is called first.
 */
#include "Unit_form_seleccion_idioma.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_datafile.h"
#include "Registra.h"
#include "Unit_form_fuente.h"

namespace {
bool lista_por_llenar = true;
}

TForm_Seleccion_Idioma::TForm_Seleccion_Idioma(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Seleccion_Idioma");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(8, 8, 8, 8);
  LabelPregunta = new QLabel(this);
  LabelPregunta->setObjectName("LabelPregunta");
  LabelPregunta->setProperty("todos_idiomas", true);
  capa->addWidget(LabelPregunta);
  ListBoxIdiomas = new QListWidget(this);
  ListBoxIdiomas->setObjectName("ListBoxIdiomas");
  ListBoxIdiomas->setMinimumSize(161, 97);
  ButtonOk = new QPushButton("OK", this);
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);
  capa->addWidget(ListBoxIdiomas, 1);
  capa->addWidget(ButtonOk);
  Aplica_Fuente_Form(this, nullptr, 0);
  resize(177, 145);
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(ListBoxIdiomas, &QListWidget::itemDoubleClicked, this, [this] { ButtonOkClick(); });
}

QString TForm_Seleccion_Idioma::Nombre_Lista(const char* linea) {
  QString t = QString::fromUtf8(linea ? linea : "");
  // Without a bar indexOf gives -1, and left(-1) returns the whole text.
  t = t.left(t.indexOf('|'));
  const int amp = t.indexOf('&');
  if (amp >= 0) t.remove(amp, 1);
  return t;
}

void TForm_Seleccion_Idioma::Reinicia_Lista() { lista_por_llenar = true; }

std::vector<std::string> TForm_Seleccion_Idioma::Textos_Todos_Idiomas(const std::string& fichero, const char* seccion,
                                                                       int linea) {
  std::ifstream f(fichero);
  const std::string cabecera = std::string("[") + seccion + "]";
  std::string l;
  std::vector<std::string> textos;
  bool dentro = false;
  // Entries count from 0 inside the section: the first key line lifts entrada from -1 to 0, so
  // linea 214 means the 215th key.
  int entrada = -1;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[') {
      if (dentro) break;
      dentro = l.rfind(cabecera, 0) == 0;
      continue;
    }
    if (!dentro || l.rfind("numero=", 0) == 0) continue;
    if (l == "FINIDIOMA") {
      if (entrada == linea) break;
      continue;
    }
    // A line that is neither quoted nor VOID counts as a key, so comments and the numero= line
    // must be dropped before this point.
    if (l[0] != '"' && l != "VOID") {
      // "Key=": the next entry begins.
      ++entrada;
      continue;
    }
    if (entrada != linea) continue;
    // Keeps what lies between the first and the last quote: with Yes in quotes fin is 4 and three
    // characters are taken. A lone quote gives fin 0 and an empty text.
    const size_t fin = l.rfind('"');
    textos.push_back(l == "VOID" || fin == 0 ? std::string() : l.substr(1, fin - 1));
  }
  for (std::string& t : textos)
    if (t.empty() && !textos.empty()) t = textos[0];
  // When the first language has no text the whole result is dropped, even if other languages have
  // one.
  if (!textos.empty() && textos[0].empty()) textos.clear();
  return textos;
}

void TForm_Seleccion_Idioma::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_Seleccion_Idioma::FormActivate() {
  if (!lista_por_llenar) return;
  lista_por_llenar = false;
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
  // The question in every language, each on its line.
  QStringList pregunta;
  for (const std::string& t :
       Textos_Todos_Idiomas(plat::Find_Program_File("idioma.def"), Idioma_DorodEDE.Nombre(), 214))
    if (!pregunta.contains(QString::fromStdString(t))) pregunta << QString::fromStdString(t);
  LabelPregunta->setText(pregunta.join('\n'));
  LabelPregunta->setVisible(!pregunta.isEmpty());
  adjustSize();
  ListBoxIdiomas->clear();
  for (int i = 0; i < Idioma_Def_GPS.Num_Idiomas(); ++i)
    ListBoxIdiomas->addItem(Nombre_Lista(Idioma_Def_GPS.Nombre_Idioma(i)));
  if (config) ListBoxIdiomas->setCurrentRow(config->num_idioma.Valor());
}

bool TForm_Seleccion_Idioma::Ejecuta() {
  // Cleared on each run, since closing the dialog without OK leaves it untouched.
  cambiado_ = false;
  exec();
  return cambiado_;
}

void TForm_Seleccion_Idioma::ButtonOkClick() {
  if (config) {
    const int elegido = ListBoxIdiomas->currentRow();
    // With nothing selected currentRow is -1; then, as with an unchanged choice, only the question
    // flag is cleared.
    if (elegido >= 0 && elegido != config->num_idioma.Valor()) {
      config->num_idioma.Set_Valor(elegido);
      DString error;
      // A failed reload is only traced: the new number stays stored and the change is still
      // reported.
      if (!Idioma_Def_GPS.Pon_Idioma(elegido, error))
        Traza((std::string("Language ") + std::to_string(elegido) + ": " + error.Texto()).c_str());
      cambiado_ = true;
    }
    config->Preguntar_Idiomas_Inicio.Set_Valor(false);
  }
  accept();
}
