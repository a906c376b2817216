/*
 * Gathers the pilot, glider and route data of a flight claim and either opens the claim address
 * with the data attached or writes the claim to disk. Prepara takes the viewer, the track and the
 * claim data, loads the servers and ends in Activa, which fills the widgets from Datos; Lee_Datos
 * goes the other way before sending or saving. When asked for, an optimisation is queued to run
 * once the event loop is active. The claim's route may be lent to the viewer meanwhile, and
 * FormClose takes it back. Track, Datos and the viewer's routes must stay valid until the dialog
 * is destroyed.
 */
#include "Unit_form_olc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Cjtos_elementos.h"
#include "Config_gps.h"
#include "Datos_olc.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nombres_igc.h"
#include "Plat_datafile.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Ruta.h"
#include "Vol_gps.h"

// Muestra runs the dialog through this pointer, so another function can take the place of the
// modal loop.
int (*TForm_OLC::Ejecuta)(QDialog& dialogo) = [](QDialog& d) { return d.exec(); };

namespace {

// Text of nothing but blanks gives an empty string; without the npos test, substr would throw.
std::string Recorta(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// A null text becomes an empty one.
QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Q(const DString& t) { return QString::fromUtf8(t.Texto()); }
DString D(const QString& t) { return DString(t.toUtf8().constData()); }

// The built-in claim server: its host comes from the settings.
DString URL_Servidor_Defecto() {
  // An empty host is returned as it is, without the path, and BotEnviarClick takes an empty
  // address as the sign to send nothing. Otherwise trailing slashes are cut by writing terminators
  // over them, so "host//" becomes "host" before the path is added.
  DString host = olc::Servidor_OLC();
  if (host.Es_Vacia()) return host;
  while (host.Longitud() > 0 && host.Caracter(host.Longitud() - 1) == '/') host.Elem(host.Longitud() - 1) = 0;
  host.Anade_Texto(olc::Ruta_Servidor_Defecto);
  return host;
}

}  // namespace

// ---------------------------------------------------------------------------
// Servers and regions

bool TListaServidoresOLC::Lee_Linea(const std::string& linea, TServidorOLC& s) {
  // Splits "name|address|type", skipping empty fields: "A||B|1|x" gives "A", "B" and "1|x". On
  // failure the output is left untouched.
  std::string campos[3];
  int n = 0;
  size_t p = 0;
  // p may equal the line's length after a final separator; substr then gives an empty third field,
  // and "A|B|" is refused.
  while (p <= linea.size() && n < 3) {
    if (n == 2) {
      campos[n++] = linea.substr(p);
      break;
    }
    size_t q = linea.find('|', p);
    if (q == std::string::npos) q = linea.size();
    if (q > p) campos[n++] = linea.substr(p, q - p);
    p = q + 1;
  }
  // The third field keeps any further separators; empty fields do not count.
  if (n == 3 && campos[2].empty()) n = 2;
  if (n != 3) return false;
  s.Nombre = campos[0].c_str();
  s.URL = Recorta(campos[1]).c_str();
  // Reading stops at the first character that is no digit, so "1|x" gives 1; text without a number
  // gives 0.
  s.Tipo = static_cast<int32_t>(std::atol(campos[2].c_str()));
  return true;
}

void TListaServidoresOLC::Carga(const TDatosOLC& datos) {
  // Rules 0 use a single built-in server; any other value reads the list from the program's data
  // file.
  if (datos.Reglas == 0) {
    Vacia();
    auto* s = new TServidorOLC;
    s->Nombre = olc::Nombre_Servidor_Defecto;
    s->URL = URL_Servidor_Defecto();
    s->Tipo = 1;
    Inserta(s);
    return;
  }
  const std::string f = plat::Find_Program_File("olcservers.dat");
  std::ifstream in(f);
  // Tested before Vacia, so a missing file leaves the list as it was.
  if (f.empty() || !in) return;
  Vacia();
  std::string linea;
  bool primera = true;
  while (std::getline(in, linea)) {
    // A semicolon starts a comment. Lines left blank by the cut are skipped before the version
    // test, so comments may stand above the version number.
    const size_t c = linea.find(';');
    if (c != std::string::npos) linea.resize(c);
    linea = Recorta(linea);
    if (linea.empty()) continue;
    if (primera) {  // the file's version number
      primera = false;
      continue;
    }
    TServidorOLC s;
    // Parsed into a local first, so that a bad line is dropped without anything being allocated.
    if (Lee_Linea(linea, s)) Inserta(new TServidorOLC(s));
  }
}

// Cuts the text at angle brackets, equals signs and line ends, drops empty pieces and reads the
// rest in threes. The line <option value="AT">Austria gives three pieces, of which the second and
// third become "AT - Austria". A piece of blanks alone still counts and would shift the groups
// after it.
std::vector<std::string> Lee_Regiones_OLC(const std::string& texto) {
  std::vector<std::string> trozos;
  std::string t;
  for (char c : texto) {
    if (c == '<' || c == '>' || c == '=' || c == '\r' || c == '\n') {
      if (!t.empty()) trozos.push_back(t);
      t.clear();
    } else {
      t += c;
    }
  }
  if (!t.empty()) trozos.push_back(t);
  std::vector<std::string> items;
  // Starts at the second piece of each group; the bound drops a last group that lacks its name.
  for (size_t i = 1; i + 1 < trozos.size(); i += 3) {
    std::string codigo = trozos[i];
    // The quotes go so that the item begins with the code itself, since Lee_Datos takes the first
    // two characters.
    codigo.erase(std::remove(codigo.begin(), codigo.end(), '"'), codigo.end());
    items.push_back(Recorta(codigo) + " - " + Recorta(trozos[i + 1]));
  }
  return items;
}

// ---------------------------------------------------------------------------
// The form

TForm_OLC::TForm_OLC(QWidget* padre) : QDialog(padre), Ruta_Propia(new TRuta(nullptr)) {
  // Most widgets get their texts in Activa, so each opening sets them anew.
  setObjectName("Form_OLC");
  auto* raiz = new QVBoxLayout(this);
  PageControlOLC = new QTabWidget(this);
  raiz->addWidget(PageControlOLC);

  TabSheetDatos = new QWidget;
  auto* g = new QGridLayout(TabSheetDatos);
  // The label is passed by reference: the helper creates it, stores it in the member and puts it
  // in the grid beside its field.
  auto fila = [g](int f, QLabel*& etiqueta, QWidget* campo) {
    etiqueta = new QLabel;
    g->addWidget(etiqueta, f, 0);
    g->addWidget(campo, f, 1);
  };
  fila(0, LabelNombre, EditNombre = new QLineEdit);
  fila(1, LabelApellido, EditApellido = new QLineEdit);
  fila(2, LabelFechaNacimiento, DateTimePickerBirth = new QDateEdit);
  DateTimePickerBirth->setDisplayFormat("dd-MM-yyyy");
  fila(3, LabelGliderType, EditGliderType = new QLineEdit);
  fila(4, LabelCompetitionID, EditCompetitionID = new QLineEdit);
  fila(5, LabelClass, ComboBoxClass = new QComboBox);
  fila(6, LabelIndex, EditIndex = new QLineEdit);
  CheckBoxPureGlider = new QCheckBox;
  g->addWidget(CheckBoxPureGlider, 7, 1);
  PageControlOLC->addTab(TabSheetDatos, "");

  TabSheetRuta = new QWidget;
  auto* r = new QGridLayout(TabSheetRuta);
  LabelFecha = new QLabel;
  r->addWidget(LabelFecha, 0, 0, 1, 2);
  LabelTipoRuta = new QLabel;
  ComboBoxTipoRura = new QComboBox;
  r->addWidget(LabelTipoRuta, 1, 0);
  r->addWidget(ComboBoxTipoRura, 1, 1);
  LabelRegion = new QLabel("Region");
  ComboBoxRegion = new QComboBox;
  r->addWidget(LabelRegion, 2, 0);
  r->addWidget(ComboBoxRegion, 2, 1);
  LabelDespegue = new QLabel;
  EditDespegue = new QLineEdit;
  r->addWidget(LabelDespegue, 3, 0);
  r->addWidget(EditDespegue, 3, 1);
  LabelDescripcionRuta = new QLabel;
  LabelDescripcionRuta->setWordWrap(true);
  LabelDescripcionRuta->setTextInteractionFlags(Qt::TextSelectableByMouse);
  r->addWidget(LabelDescripcionRuta, 4, 0, 1, 2);
  PanelNomIGC = new QWidget;
  auto* pn = new QVBoxLayout(PanelNomIGC);
  LabelNomIGC = new QLabel;
  RadioButtonModificarTrack = new QRadioButton;
  RadioButtonCrearnuevoTrack = new QRadioButton;
  pn->addWidget(LabelNomIGC);
  pn->addWidget(RadioButtonModificarTrack);
  pn->addWidget(RadioButtonCrearnuevoTrack);
  // The two radio buttons stay hidden with the panel, yet their state counts: BotGuardarDiscoClick
  // reads it, and Activa checks the one for a new track.
  PanelNomIGC->hide();
  r->addWidget(PanelNomIGC, 5, 0, 1, 2);
  PageControlOLC->addTab(TabSheetRuta, "");

  auto* abajo = new QHBoxLayout;
  BotEnviar = new QPushButton;
  ComboBoxServerOLC = new QComboBox;
  BotGuardarDisco = new QPushButton;
  BotCerrar = new QPushButton;
  abajo->addWidget(BotEnviar);
  abajo->addWidget(ComboBoxServerOLC, 1);
  abajo->addWidget(BotGuardarDisco);
  abajo->addWidget(BotCerrar);
  raiz->addLayout(abajo);

  connect(BotEnviar, &QPushButton::clicked, this, [this] { BotEnviarClick(); });
  connect(BotGuardarDisco, &QPushButton::clicked, this, [this] { BotGuardarDiscoClick(); });
  connect(BotCerrar, &QPushButton::clicked, this, [this] { reject(); });
  // activated fires only for the user's choice. The setCurrentIndex calls elsewhere therefore do
  // not start another optimisation.
  connect(ComboBoxTipoRura, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxTipoRuraChange(); });
}

TForm_OLC::~TForm_OLC() {
  // Goes first because it may take the route out of the viewer, and the test below on who still
  // holds Ruta_Propia depends on that.
  FormClose();
  delete Servidores;
  // The own route dies with the dialog unless the viewer still holds it.
  if (Ruta_Propia && !(Visor.Rutas && Visor.Rutas->Rutas.Busca(Ruta_Propia) >= 0)) delete Ruta_Propia;
}

// datos must not be null, as it is used at once; track may be. Clearing cerrado_ lets FormClose do
// its work again when the same dialog is reused.
void TForm_OLC::Prepara(const TVisorOLC& visor, TVolGPS* track, TDatosOLC* datos, bool optimiza) {
  Visor = visor;
  Track = track;
  Datos = datos;
  Optimiza_Al_Mostrar_Flag = optimiza;
  cerrado_ = false;
  if (!Servidores) Servidores = new TListaServidoresOLC;
  Servidores->Carga(*Datos);
  ComboBoxServerOLC->clear();
  for (int i = 0; i < Servidores->Num_Elems(); ++i)
    if (Servidores->Existe(i)) ComboBoxServerOLC->addItem(Q(Servidores->Elem(i).Nombre));
  ComboBoxServerOLC->setEnabled(true);
  // A single server is selected and locked, there being nothing to choose.
  if (ComboBoxServerOLC->count() == 1) {
    ComboBoxServerOLC->setCurrentIndex(0);
    ComboBoxServerOLC->setEnabled(false);
  }
  // Only a warning: preparation goes on after the box.
  if (Track && Track->IGC_Original.Es_Vacia() && Track->Estado_Firma() != 1)
    plat::Message_Box(Idioma_OLC.Texto(47), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  Activa();
}

void TForm_OLC::Muestra(const TVisorOLC& visor, TVolGPS* track, TDatosOLC* datos, bool optimiza) {
  Prepara(visor, track, datos, optimiza);
  Ejecuta(*this);
}

void TForm_OLC::Activa() {
  setWindowTitle(Q(Idioma_OLC.Texto(0)));
  PageControlOLC->setCurrentWidget(TabSheetRuta);
  PageControlOLC->setTabText(0, Q(Idioma_OLC.Texto(1)));
  PageControlOLC->setTabText(1, Q(Idioma_OLC.Texto(2)));
  LabelNombre->setText(Q(Idioma_OLC.Texto(3)));
  LabelApellido->setText(Q(Idioma_OLC.Texto(4)));
  LabelFechaNacimiento->setText(Q(Idioma_OLC.Texto(5)));
  LabelGliderType->setText(Q(Idioma_OLC.Texto(6)));
  LabelCompetitionID->setText(Q(Idioma_OLC.Texto(7)));
  LabelClass->setText(Q(Idioma_OLC.Texto(8)));
  LabelIndex->setText(Q(Idioma_OLC.Texto(9)));
  CheckBoxPureGlider->setText(Q(Idioma_OLC.Texto(10)));
  // Comes before any widget is filled, because the fields show what Datos holds. Without the flag,
  // the data appear as the caller left them.
  if (Optimiza_Al_Mostrar_Flag) Datos->Inicializa(Track, Ruta_Propia, nullptr);
  // Remembers whether this opening put the route into the viewer; FormClose removes it only then.
  ruta_anyadida_ = false;
  if (Visor.Rutas && Datos->Ruta_OLC && Visor.Rutas->Rutas.Busca(Datos->Ruta_OLC) < 0) {
    Visor.Rutas->Anyade_Ruta(Datos->Ruta_OLC, -1);
    ruta_anyadida_ = true;
  }
  EditNombre->setText(Q(Datos->Nombre_Piloto));
  EditApellido->setText(Q(Datos->Apellido_Piloto));
  EditGliderType->setText(Q(Datos->Tipo_Ala));
  EditCompetitionID->setText(Q(Datos->Id_Competicion));
  EditIndex->setText(QString::number(Datos->Indice_Ala));
  const TTemps& f = Datos->Fecha_Nacimiento;
  DateTimePickerBirth->setDate(QDate(f.Anyo, f.Mes, f.Dia));
  CheckBoxPureGlider->setChecked(Datos->Planeador_Puro != 0);

  // The class list depends on the rules, and each entry is shown from its third character on.
  ComboBoxClass->clear();
  if (Datos->Reglas != 0)
    for (const char* c : olc::Clases_Planeador) ComboBoxClass->addItem(Q(c + 2));
  else
    for (const char* c : olc::Clases_Ala_Delta) ComboBoxClass->addItem(Q(c + 2));
  // A class not in the list leaves nothing selected, and Lee_Datos then reports the data as
  // incomplete. The comparison ignores case.
  ComboBoxClass->setCurrentIndex(-1);
  for (int i = 0; i < ComboBoxClass->count(); ++i)
    if (ComboBoxClass->itemText(i).compare(Q(Datos->Clase_Competicion), Qt::CaseInsensitive) == 0)
      ComboBoxClass->setCurrentIndex(i);
  // Even when hidden, the index field holds the number from Datos, so the test for empty text in
  // Lee_Datos still passes.
  const bool no_cero = Datos->Reglas != 0;
  EditIndex->setVisible(no_cero);
  LabelIndex->setVisible(no_cero);
  CheckBoxPureGlider->setVisible(no_cero);

  ComboBoxTipoRura->clear();
  // The order matters: the position, 0 to 2, is passed to Optimiza as the route type and is set
  // from Tipo_Ruta.
  for (int n : {11, 12, 13}) ComboBoxTipoRura->addItem(Q(Idioma_OLC.Texto(n)));
  ComboBoxTipoRura->setEnabled(Optimiza_Al_Mostrar_Flag);
  if (Datos->Ruta_OLC && Datos->Ruta_OLC->Num_Balizas() > 0) ComboBoxTipoRura->setCurrentIndex(Datos->Tipo_Ruta);

  LabelNomIGC->setText(Track ? Q(Track->Fichero.Texto()) : QString());
  LabelDespegue->setText(Q(Idioma_Vuelos.Texto(57)));
  LabelTipoRuta->setText(Q(Idioma_OLC.Texto(14)));
  EditDespegue->setText(Q(Datos->Despegue_OLC));
  LabelRegion->setVisible(Datos->Reglas == 0);
  ComboBoxRegion->setVisible(Datos->Reglas == 0);
  if (Datos->Reglas == 0) Carga_Regiones();
  DString fecha;
  Datos->Hora_Despegue.Texto_Fecha(fecha);
  LabelFecha->setText(Q(Idioma_OLC.Texto(15)) + " " + Q(fecha));
  Refresca_Descripcion();
  BotEnviar->setText(Q(Idioma_OLC.Texto(16)));
  BotEnviar->setEnabled(true);
  BotGuardarDisco->setText(Q(Idioma_OLC.Texto(33)));
  BotCerrar->setText(tr("Close"));
  RadioButtonModificarTrack->setText(Q(Idioma_OLC.Texto(30)));
  if (Track) {
    // The short name is built on a copy, for the button's text only; the track keeps its file
    // name.
    TStringNomFitx corto(Track->Fichero);
    Nombre_IGC_Corto(*Track, corto, 1);
    DString nombre = corto.Nombre_Sin_Extension();
    nombre.Anade_Texto(".igc");
    RadioButtonCrearnuevoTrack->setText(Q(Formatea_Idioma(Idioma_OLC.Texto(31), nombre.Texto())));
  }
  RadioButtonCrearnuevoTrack->setChecked(true);
  // Queued, so that Activa returns and the event loop starts before the long calculation. Qt drops
  // the call if the dialog is destroyed first.
  if (Optimiza_Al_Mostrar_Flag)
    QMetaObject::invokeMethod(this, [this] { Optimiza_Al_Mostrar(); }, Qt::QueuedConnection);
}

void TForm_OLC::Optimiza_Al_Mostrar() {
  plat::Busy_Cursor_Guard reloj;
  TMonitorProc monitor;
  Datos->Optimiza_Reglas(0, &monitor);
  // The optimisation may have picked another route type, so the box follows the result before the
  // description and the viewer are refreshed.
  ComboBoxTipoRura->setCurrentIndex(Datos->Tipo_Ruta);
  Refresca_Descripcion();
  if (Visor.Redibuja) Visor.Redibuja();
}

void TForm_OLC::ComboBoxTipoRuraChange() {
  plat::Busy_Cursor_Guard reloj;
  TMonitorProc monitor;
  // Only the chosen type is optimised here, whereas the run at opening goes through
  // Optimiza_Reglas.
  Datos->Optimiza(ComboBoxTipoRura->currentIndex(), &monitor);
  Refresca_Descripcion();
  if (Visor.Redibuja) Visor.Redibuja();
}

void TForm_OLC::Carga_Regiones() {
  ComboBoxRegion->clear();
  // Undoes an earlier opening that found no file and left the box open for typing.
  ComboBoxRegion->setEditable(false);
  const std::string f = plat::Find_Program_File("olcregions.dat");
  std::ifstream in(f, std::ios::binary);
  if (f.empty() || !in) {
    // Without the file the user types the region; Lee_Datos takes its first two characters in
    // either case.
    ComboBoxRegion->setEditable(true);
    return;
  }
  const std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QStringList items;
  for (const std::string& s : Lee_Regiones_OLC(texto)) items << QString::fromUtf8(s.c_str());
  // Each item begins with its code, so this orders the regions by code.
  items.sort();
  ComboBoxRegion->addItems(items);
}

// Widgets to Datos. It stops at the first empty field and returns false, with the fields before it
// already stored, so a refusal does not mean Datos is unchanged.
bool TForm_OLC::Lee_Datos() {
  struct Campo {
    QLineEdit* edit;
    DString* destino;
  } campos[] = {{EditNombre, &Datos->Nombre_Piloto},
                {EditApellido, &Datos->Apellido_Piloto},
                {EditGliderType, &Datos->Tipo_Ala},
                {EditCompetitionID, &Datos->Id_Competicion}};
  for (const Campo& c : campos) {
    if (c.edit->text().isEmpty()) return false;
    *c.destino = D(c.edit->text());
  }
  if (EditIndex->text().isEmpty()) return false;
  // Whole numbers only: "108.5" gives 108, and text without a number gives 0.
  Datos->Indice_Ala = static_cast<int32_t>(std::atol(EditIndex->text().toUtf8().constData()));
  const QDate f = DateTimePickerBirth->date();
  Datos->Fecha_Nacimiento = TTemps::TTemps_Fecha(f.year(), f.month(), f.day());
  if (EditDespegue->text().isEmpty()) return false;
  Datos->Despegue_OLC = D(EditDespegue->text());
  // "AT - Austria" is stored as "AT". An empty region is accepted.
  Datos->Region_OLC = D(ComboBoxRegion->currentText().left(2));
  Datos->Planeador_Puro = CheckBoxPureGlider->isChecked() ? 1 : 0;
  Datos->Clase_Competicion = D(ComboBoxClass->currentText());
  return !ComboBoxClass->currentText().isEmpty();
}

void TForm_OLC::Refresca_Descripcion() {
  DString informe;
  // The report comes from Datos, not from the widgets, so typed text does not show in it before
  // Lee_Datos has run.
  Datos->Texto_Informe(informe);
  LabelDescripcionRuta->setText(Q(informe));
}

bool TForm_OLC::Guarda_IGC_Nombre_Corto() {
  if (!Track) return false;
  // Kept because the track takes the short name before the save is known to succeed; a failed or
  // cancelled save puts the old one back.
  const TStringNomFitx antiguo = Track->Fichero;
  TStringNomFitx corto(Track->Fichero);
  Nombre_IGC_Corto(*Track, corto, 1);
  corto.Cambia_Extension("igc");
  Track->Fichero = corto;
  Datos->Fichero_IGC = corto;
  if (!TElementoIO::Global().Guarda_Como(*Track)) {
    Track->Fichero = antiguo;
    return false;
  }
  return true;
}

void TForm_OLC::BotEnviarClick() {
  // Counts the steps passed, and the exception box shows it: tr=8 means that building the form
  // text threw.
  int paso = 1;
  try {
    const int i = ComboBoxServerOLC->currentIndex();
    if (i < 0 || !Servidores || !Servidores->Existe(i)) return;
    paso = 2;
    if (!Lee_Datos()) {
      plat::Message_Box(Idioma_OLC.Texto(32), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
      return;
    }
    paso = 3;
    // A track whose name already matches is not saved again, and a claim without a track passes. A
    // failed save ends the sending.
    if (Track && !Nombre_IGC_Corto_Coincide(*Track) && !Guarda_IGC_Nombre_Corto()) return;
    paso = 4;
    TTemps defecto = config ? config->Default_Birth_Date.Get_Valor() : TTemps::TTemps_Fecha(1971, 11, 23);
    // The question appears only when the birth date differs from the default. Yes stores it as the
    // new default, No goes on without storing, Cancel sends nothing.
    if (!Datos->Fecha_Nacimiento.Mismo_Dia(defecto)) {
      paso = 5;
      DString fecha;
      Datos->Fecha_Nacimiento.Texto_Fecha(fecha);
      const int r = plat::Message_Box(Formatea_Idioma(Idioma_OLC.Texto(37), fecha.Texto()).Texto(),
                                      Idioma_DorodEDE.Texto(1), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
      if (r == plat::IDCANCEL) return;
      paso = 6;
      if (r == plat::IDYES && config) config->Default_Birth_Date.Set_Valor(Datos->Fecha_Nacimiento);
    }
    paso = 7;
    const TServidorOLC& s = Servidores->Elem(i);
    if (s.URL.Es_Vacia()) {
      // The claim address is a setting; without it nothing is sent.
      plat::Message_Box(Idioma_Windows.Texto(52),
                        Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
      return;
    }
    paso = 8;
    DString formulario;
    Datos->Texto_Formulario(formulario);
    paso = 9;
    // The form text is appended with nothing between, so the server's address must already end the
    // way the data need.
    std::string url = s.URL.Texto();
    url += formulario.Texto();
    paso = 10;
    plat::Shell_Open(url);
    paso = 11;
  } catch (...) {
    DString t;
    t.Formatea("Exception Error in TForm_OLC::BotEnviarClick tr=%d", paso);
    plat::Message_Box(t.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  }
}

void TForm_OLC::BotGuardarDiscoClick() {
  if (!Lee_Datos()) {
    plat::Message_Box(Idioma_OLC.Texto(32), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return;
  }
  if (!Track) return;
  // The claim data go into the track before it is saved below, so that the file contains them. A
  // track in signature state 2 is left as it is.
  if (Track->Estado_Firma() != 2) Datos->Guarda_En_Track(*Track);
  // Either a file under the short name or the present name with its extension changed; when the
  // save fails, no claim file is written.
  if (RadioButtonCrearnuevoTrack->isChecked()) {
    if (!Guarda_IGC_Nombre_Corto()) return;
  } else {
    Track->Fichero.Cambia_Extension("igc");
    if (!TElementoIO::Global().Guarda(*Track)) return;
  }
  // Built after the save, so the proposal follows the track's final folder and name, with the
  // extension olc.
  TStringNomFitx propuesto(Track->Fichero);
  propuesto.Cambia_Extension("olc");
  plat::File_Dialog_Request p;
  p.mode = plat::File_Dialog_Request::Save;
  p.title = Idioma_OLC.Texto(33);
  p.folder = propuesto.Directorio().Texto();
  p.file_name = propuesto.Nombre().Texto();
  p.filters = {{"OLC (*.olc)", "*.olc"}};
  plat::File_Dialog_Result r;
  // Cancelling here skips just the claim file; the track has been saved by now.
  if (!plat::File_Dialog(p, r) || r.files.empty()) return;
  DString error;
  if (!Obten_String_OLC(*Datos, r.files[0].c_str(), error))
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
}

void TForm_OLC::FormClose() {
  // closeEvent, done and the destructor all arrive here, and one closing can pass through several
  // of them; the flag makes the removal happen once.
  if (cerrado_) return;
  cerrado_ = true;
  // The claim's route leaves the viewer (it is not deleted here), unless it
  // was there before: the optimisation frame's stays shown.
  if (ruta_anyadida_ && Visor.Rutas && Datos && Datos->Ruta_OLC) {
    // Looked up again, as the viewer's list may have changed since the route was added.
    const int i = Visor.Rutas->Rutas.Busca(Datos->Ruta_OLC);
    if (i >= 0) Visor.Rutas->Rutas.Quita_Elem(i);
    if (Visor.Redibuja) Visor.Redibuja();
  }
}

void TForm_OLC::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

// Accepting and rejecting both end here. The route is taken out before the base call, so the
// viewer is up to date when exec returns.
void TForm_OLC::done(int r) {
  FormClose();
  QDialog::done(r);
}
