/*
 * Edits the default texts and the birth date through a form that holds its own copy until it is
 * applied. Carga copies the settings of the global config into the widgets, and Aplica copies
 * every widget back, whether its panel shows or not. Carga must therefore come first: applying a
 * page that was never loaded would overwrite the stored names with empty texts.
 */
#include "Unit_frame_opciones_defecto.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Temps.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {

// Adds one row to a form and hands back both widgets: the label through the reference, the edit as
// the result. The parent owns them, so the page keeps plain pointers. The object name goes to the
// edit alone.
QLineEdit* Fila(QWidget* padre, QFormLayout* capa, QLabel*& etiqueta, const char* nombre) {
  etiqueta = new QLabel(padre);
  etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* edit = new QLineEdit(padre);
  edit->setObjectName(nombre);
  capa->addRow(etiqueta, edit);
  return edit;
}

}  // namespace

void TFrame_Opciones_Defecto::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Defecto",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Defecto(owner); });
}

TFrame_Opciones_Defecto::TFrame_Opciones_Defecto(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Defecto");
  auto* capa = new QVBoxLayout(this);
  QWidget* panel = opciones_util::Panel_Blanco(this);
  auto* forma = new QFormLayout(panel);
  EditNomPilot = Fila(panel, forma, LabelNomPilot, "EditNomPilot");
  EditDespegue = Fila(panel, forma, LabelDespegue, "EditDespegue");
  capa->addWidget(panel);
  PanelAir = opciones_util::Panel_Blanco(this);
  PanelAir->setObjectName("PanelAir");
  auto* aire = new QFormLayout(PanelAir);
  EditGliderType = Fila(PanelAir, aire, LabelGliderType, "EditGliderType");
  EditGliderID = Fila(PanelAir, aire, LabelGliderID, "EditGliderID");
  EditCompetitionClass = Fila(PanelAir, aire, LabelCompetitionClass, "EditCompetitionClass");
  EditCompetitionID = Fila(PanelAir, aire, LabelCompetitionID, "EditCompetitionID");
  // Built by hand because Fila makes only text edits; the alignment repeats the one used there so
  // that the labels line up.
  LabelBirthdate = new QLabel(PanelAir);
  LabelBirthdate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DateTimePickerBirthdate = new QDateEdit(PanelAir);
  DateTimePickerBirthdate->setObjectName("DateTimePickerBirthdate");
  DateTimePickerBirthdate->setCalendarPopup(true);
  DateTimePickerBirthdate->setDisplayFormat("dd/MM/yyyy");
  aire->addRow(LabelBirthdate, DateTimePickerBirthdate);
  capa->addWidget(PanelAir);
  capa->addStretch(1);
  resize(346, 274);
}

void TFrame_Opciones_Defecto::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(49)); }

void TFrame_Opciones_Defecto::Ayuda() { Muestra_Ayuda_Contexto(0, 218); }

void TFrame_Opciones_Defecto::Carga() {
  if (!config) return;
  LabelNomPilot->setText(Q(Idioma_Vuelos.Texto(9)));
  LabelDespegue->setText(Q(Idioma_Vuelos.Texto(57)));
  LabelGliderType->setText(Q(Idioma_Vuelos.Texto(99)));
  LabelGliderID->setText(Q(Idioma_Vuelos.Texto(100)));
  LabelCompetitionClass->setText(Q(Idioma_Vuelos.Texto(159)));
  LabelCompetitionID->setText(Q(Idioma_Vuelos.Texto(160)));
  LabelBirthdate->setText(Q(Idioma_OLC.Texto(5)));
  EditNomPilot->setText(Q(config->Defecto_Nombre_Piloto.Copia().Texto()));
  EditDespegue->setText(Q(config->Defecto_Nombre_Despegue.Copia().Texto()));
  EditGliderType->setText(Q(config->Defecto_Glider_Type.Copia().Texto()));
  EditGliderID->setText(Q(config->Default_glider_id.Copia().Texto()));
  EditCompetitionClass->setText(Q(config->Default_competition_class.Copia().Texto()));
  EditCompetitionID->setText(Q(config->Default_competition_id.Copia().Texto()));
  const TTemps nacimiento = config->Default_Birth_Date.Get_Valor();
  DateTimePickerBirthdate->setDate(QDate(nacimiento.Anyo, nacimiento.Mes, nacimiento.Dia));
  // The second panel shows only for program type 0. Its fields are filled above in every case,
  // because Aplica writes them back even while they are hidden.
  PanelAir->setVisible(config->TipoPrograma.Valor() == 0);
}

void TFrame_Opciones_Defecto::Aplica() {
  if (!config) return;
  // Returns the UTF-8 bytes by value. The temporary lives until the end of the full statement, so
  // the constData pointer is valid during the Set_Valor call but must not be kept in a variable.
  auto texto = [](QLineEdit* e) { return e->text().toUtf8(); };
  config->Defecto_Nombre_Piloto.Set_Valor(texto(EditNomPilot).constData());
  config->Defecto_Nombre_Despegue.Set_Valor(texto(EditDespegue).constData());
  config->Defecto_Glider_Type.Set_Valor(texto(EditGliderType).constData());
  config->Default_glider_id.Set_Valor(texto(EditGliderID).constData());
  config->Default_competition_class.Set_Valor(texto(EditCompetitionClass).constData());
  config->Default_competition_id.Set_Valor(texto(EditCompetitionID).constData());
  // The picker holds a date: the stored time of day stays.
  TTemps nacimiento = config->Default_Birth_Date.Get_Valor();
  const QDate d = DateTimePickerBirthdate->date();
  // Only day, month and year are replaced in the copy read from config. With 3 May 1980 at 10:30
  // stored and 4 June 1981 picked, 4 June 1981 at 10:30 is written. An invalid date would leave
  // the setting untouched.
  if (d.isValid()) {
    nacimiento.Anyo = d.year();
    nacimiento.Mes = d.month();
    nacimiento.Dia = d.day();
    config->Default_Birth_Date.Set_Valor(nacimiento);
  }
}
