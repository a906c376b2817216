/*
 * Gets a logbook from the server in two steps within one dialog. BotConectarClick downloads the
 * index to a temporary file and, once Frame_Index_Trailhub has read it, swaps the first panel for
 * the second; ButtonDescargarClick then passes the selected book to Descarga_Libro, which
 * downloads its zip and extracts the database. Only a complete download accepts the dialog, and
 * Ejecuta then gives the caller the extracted file and the book's name. Both downloads, and the
 * server's address, come from one shared waiting dialog that is created on first use.
 */
#include "Unit_form_conectar_trailhub.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>

#include "Config_gps.h"
#include "Descarga_tracks.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Plat_dialogs.h"
#include "Temporales.h"
#include "Unit_form_esperar_url.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_index_trailhub.h"
#include "Version_programa.h"
#include "Ventanas.h"
#include "Zip_qor.h"

TForm_Esperar_URL* Form_Esperar_URL = nullptr;

TForm_Esperar_URL* Crea_Form_Esperar_URL() {
  if (!Form_Esperar_URL) {
    Form_Esperar_URL = new TForm_Esperar_URL(nullptr);
    // A widget must go before the application does.
    if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Libera_Form_Esperar_URL(); });
  }
  return Form_Esperar_URL;
}

void Libera_Form_Esperar_URL() {
  delete Form_Esperar_URL;
  // Cleared so that a second call does nothing and a later Crea_Form_Esperar_URL builds a new
  // dialog.
  Form_Esperar_URL = nullptr;
}

DString Direccion_Trailhub() {
  DString base = Crea_Form_Esperar_URL()->Servidor_Tracks;
  // Callers append a name directly, so "host" becomes "host/". An empty base stays empty, which is
  // what Servidor_Configurado looks for, and it has no last character to read.
  if (!base.Es_Vacia() && base.Texto()[base.Longitud() - 1] != '/') base.Anade_Texto("/");
  return base;
}

namespace {
QString Texto_Qt(const char* t) { return QString::fromUtf8(t ? t : ""); }
const char* Titulo_Trailhub() { return Idioma_DorodEDE.Texto(1); }

// A logbook name from the server is a path below the Trailhub's base: no
// "..", no absolute path, and a file-name part.
bool Nombre_Libro_Valido(const char* nombre) {
  // Refusing every colon rules out drive letters and address schemes alike.
  if (!nombre || !*nombre || nombre[0] == '/' || nombre[0] == '\\' || std::strchr(nombre, ':')) return false;
  const char* p = nombre;
  // Goes part by part, with either slash as separator. Only a part that is exactly "." or ".." is
  // refused: "a/../b" fails, "a..b" passes.
  while (*p) {
    const char* fin = p;
    while (*fin && *fin != '/' && *fin != '\\') ++fin;
    const size_t n = size_t(fin - p);
    if ((n == 2 && p[0] == '.' && p[1] == '.') || (n == 1 && p[0] == '.')) return false;
    if (!*fin) return n > 0;
    p = fin + 1;
  }
  // Reached when the name ends in a separator, as "a/" does: there is no file-name part.
  return false;
}

bool Servidor_Configurado(const DString& base) {
  if (!base.Es_Vacia()) return true;
  plat::Message_Box(Idioma_TrailHub.Texto(10), Titulo_Trailhub(), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}
}  // namespace

TForm_Conectar_TrailHub::TForm_Conectar_TrailHub(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Conectar_TrailHub");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(576, 272);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 0, 281, 241);
  LabelPanel1 = new QLabel(Panel1);
  LabelPanel1->setObjectName("LabelPanel1");
  LabelPanel1->setWordWrap(true);
  LabelPanel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelPanel1->setGeometry(8, 8, 265, 180);
  BotConectar = new QPushButton(Panel1);
  BotConectar->setObjectName("BotConectar");
  BotConectar->setGeometry(88, 200, 105, 29);
  // Qt makes a dialog's buttons auto-default, so that Enter may press one; this is turned off for
  // each button here.
  BotConectar->setAutoDefault(false);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(288, 0, 281, 241);
  LabelPanel2 = new QLabel(Panel2);
  LabelPanel2->setObjectName("LabelPanel2");
  LabelPanel2->setWordWrap(true);
  LabelPanel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelPanel2->setGeometry(8, 8, 265, 36);
  Frame_Index_Trailhub = new TFrame_Index_Trailhub(Panel2);
  Frame_Index_Trailhub->setGeometry(10, 48, 261, 148);
  // Kept below the panel's visible area; it stays empty.
  ListBoxLibros = new QListWidget(Panel2);
  ListBoxLibros->setObjectName("ListBoxLibros");
  ListBoxLibros->setGeometry(10, 260, 261, 40);
  ButtonDescargar = new QPushButton(Panel2);
  ButtonDescargar->setObjectName("ButtonDescargar");
  ButtonDescargar->setGeometry(88, 204, 105, 29);
  ButtonDescargar->setAutoDefault(false);
  BotCancelar = new QPushButton(this);
  BotCancelar->setObjectName("BotCancelar");
  BotCancelar->setGeometry(206, 244, 79, 26);
  BotCancelar->setAutoDefault(false);
  BotHelp = new QPushButton(this);
  BotHelp->setObjectName("BotHelp");
  BotHelp->setGeometry(122, 244, 79, 26);
  BotHelp->setAutoDefault(false);
  connect(BotConectar, &QPushButton::clicked, this, [this] { BotConectarClick(); });
  connect(ButtonDescargar, &QPushButton::clicked, this, [this] { ButtonDescargarClick(); });
  connect(BotCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(BotHelp, &QPushButton::clicked, this, [this] { BotHelpClick(); });
  connect(Frame_Index_Trailhub->TreeViewTrailhub, &QTreeWidget::itemDoubleClicked, this,
          [this] { ButtonDescargarClick(); });
  connect(ListBoxLibros, &QListWidget::itemDoubleClicked, this, [this] { ButtonDescargarClick(); });
  FormCreate();
}

TForm_Conectar_TrailHub::~TForm_Conectar_TrailHub() = default;

void TForm_Conectar_TrailHub::FormCreate() { Aplica_Fuente_Form(this, nullptr, 0); }

void TForm_Conectar_TrailHub::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at each show event, so a dialog shown again starts at the connect step with its texts set
// afresh. The constructor places the panels side by side; here the second moves over the first and
// the width drops to that of one panel.
void TForm_Conectar_TrailHub::FormActivate() {
  Panel1->show();
  Panel2->hide();
  Panel2->move(0, Panel2->y());
  resize(290, height());
  LabelPanel1->setText(Texto_Qt(Idioma_Vuelos.Texto(137)));
  setWindowTitle(Texto_Qt(Titulo_Trailhub()));
  BotConectar->setText(Texto_Qt(Idioma_Vuelos.Texto(138)));
  LabelPanel2->setText(Texto_Qt(Idioma_Vuelos.Texto(139)));
  ButtonDescargar->setText(Texto_Qt(Idioma_Vuelos.Texto(140)));
  BotCancelar->setText(Texto_Qt(Idioma_Windows.Cancelar ? Idioma_Windows.Cancelar->Texto.Texto() : "&Cancelar"));
  BotHelp->setText(QStringLiteral("&Help"));
  Ajusta_Form_A_Control(this, BotCancelar, 2, 2);
}

bool TForm_Conectar_TrailHub::Ejecuta(TStringNomFitx& fichero_db, DString& nombre_libro) {
  // On cancel both output arguments keep the caller's values.
  if (exec() != QDialog::Accepted) return false;
  fichero_db = Fichero_DB;
  nombre_libro = Nombre_Libro;
  return true;
}

void TForm_Conectar_TrailHub::BotConectarClick() {
  TForm_Esperar_URL* espera = Crea_Form_Esperar_URL();
  DString url = Direccion_Trailhub();
  // Tested before anything is appended, since afterwards the address could no longer be empty.
  if (!Servidor_Configurado(url)) return;
  url.Anade_Texto("index2.dat?");
  url.Anade_Texto(descarga_tracks::Identificacion_Cliente());
  const TStringNomFitx fichero = Gestor_Temporales.Nuevo_Temporal("DAT");
  if (!espera->Descarga_URL(url.Texto(), fichero.Texto(), Idioma_Vuelos.Texto(141))) return;
  // The panels change only after the index has been read; until then a failure leaves the connect
  // step in place for another try.
  if (!Frame_Index_Trailhub->Lee(fichero.Texto(), false)) return;
  Panel2->show();
  Panel1->hide();
  DString mensaje;
  const int idioma = config ? config->num_idioma.Valor() : 0;
  if (Frame_Index_Trailhub->Mensaje(idioma, mensaje) && !mensaje.Es_Vacia())
    plat::Message_Box(mensaje.Texto(), Titulo_Trailhub(), plat::MB_OK);
}

void TForm_Conectar_TrailHub::ButtonDescargarClick() {
  DString libro;
  if (!Frame_Index_Trailhub->Libro_Seleccionado(libro)) return;
  // After a failed download the dialog stays open, and the user can choose again.
  if (Descarga_Libro(libro)) accept();
}

// nombre goes in as the book's name and, on success only, comes out as the path of the extracted
// database. Nombre_Libro keeps the name as it was given, with any ".zip".
bool TForm_Conectar_TrailHub::Descarga_Libro(DString& nombre) {
  Nombre_Libro = nombre;
  const TStringNomFitx zip = Gestor_Temporales.Nuevo_Temporal("ZIP");
  TForm_Esperar_URL* espera = Crea_Form_Esperar_URL();
  std::string libro(nombre.Texto());
  // The bare name serves both the address and the archive entry: "a/b.zip" is cut to "a/b", then
  // gives "a/b.zip?" and "a/b.MDB". A name that begins with ".zip" is not cut, as nothing would
  // remain.
  const size_t corte = libro.find(".zip");
  if (corte != std::string::npos && corte > 0) libro.resize(corte);
  // The name comes from the server: it may only name a logbook below the base.
  if (!Nombre_Libro_Valido(libro.c_str())) return false;
  DString url = Direccion_Trailhub();
  if (!Servidor_Configurado(url)) return false;
  url.Anade_Texto(libro.c_str());
  url.Anade_Texto(".zip?");
  url.Anade_Texto(descarga_tracks::Identificacion_Cliente());
  if (!espera->Descarga_URL(url.Texto(), zip.Texto(), Idioma_Vuelos.Texto(142))) return false;
  // A download can succeed and still bring an error page in place of the archive, so the content
  // is checked before extraction.
  if (Es_Pagina_Error(zip.Texto())) {
    plat::Message_Box(Idioma_Windows.Texto(54), Titulo_Trailhub(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  {
    TRelojTierra reloj;
    Fichero_DB = Gestor_Temporales.Nuevo_Temporal("MDB");
    const std::string entrada = libro + ".MDB";
    if (!Extrae_Fichero_Zip(zip.Texto(), entrada.c_str(), Fichero_DB.Texto(), false)) {
      reloj.Restaura();
      plat::Message_Box(Idioma_Windows.Texto(55), Titulo_Trailhub(), plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
  }
  nombre = Fichero_DB.Cadena;
  return true;
}

void TForm_Conectar_TrailHub::BotHelpClick() { Muestra_Ayuda_Contexto(0, 9); }
