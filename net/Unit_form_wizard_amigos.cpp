/*
 * Walks the user through three stacked pages, index 0 to 2, moving on only when a service call has
 * succeeded. Page 0 checks the service, page 1 stores the nick and logs in, and page 2 edits the
 * friends and the interval. Llama_Servicio wraps a call with the wait cursor and the error box;
 * Muestra_Contactos makes its own call because a failed list must also return to page 1. The click
 * handlers use `config` without a null test, so it must exist before the wizard runs.
 */
#include "Unit_form_wizard_amigos.h"

#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <cstdlib>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Servicio_amigos.h"
#include "Unit_form_pregunta_texto.h"
#include "Ventanas.h"

namespace {

// Labels break lines at LF only.
QString Texto_Etiqueta(const char* texto) {
  // The pair is replaced first, so that CR LF becomes one break; taking single CRs first would
  // turn it into two.
  return QString::fromUtf8(texto).replace("\r\n", "\n").replace('\r', '\n');
}

// A missing or empty translation falls back to `defecto`, so the button is not left blank.
QString Boton(TIdiomaLinea* linea, const char* defecto) {
  return QString::fromUtf8(linea && !linea->Texto.Es_Vacia() ? linea->Texto.Texto() : defecto);
}

QPixmap Banner(int ancho, int alto) {
  QPixmap p(ancho, alto);
  QPainter g(&p);
  QLinearGradient d(0, 0, ancho, alto);
  d.setColorAt(0, QColor(20, 70, 140));
  d.setColorAt(1, QColor(90, 170, 230));
  g.fillRect(p.rect(), d);
  g.setPen(Qt::white);
  QFont f = g.font();
  f.setPixelSize(20);
  f.setBold(true);
  g.setFont(f);
  // Moving only the left side of the rectangle indents the text by 12 pixels and keeps it centred
  // in height.
  g.drawText(p.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8(Idioma_Comunicaciones.Texto(169)));
  return p;
}

}  // namespace

// fromUtf8 copies the characters, so the temporary from Copia may end with the statement.
QString Texto_Config_A_AnsiString(TstringConfig& variable) { return QString::fromUtf8(variable.Copia().Texto()); }

TForm_Wizard_Amigos::TForm_Wizard_Amigos(QWidget* owner, TServicioAmigos* servicio)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      servicio_(servicio) {
  setObjectName("Form_Wizard_Amigos");
  setFixedSize(260, 321);
  // The pages have no tabs: the buttons move between them.
  Paginas = new QStackedWidget(this);
  Paginas->setGeometry(0, 0, 260, 321);
  // The order of the calls fixes each page's index, which setCurrentIndex later uses as 0, 1 or 2.
  auto pagina = [this] {
    auto* w = new QWidget(Paginas);
    Paginas->addWidget(w);
    return w;
  };
  // Places a button on the bottom row that the pages share. With x at 8 or 172 and a width of 80,
  // the margin is 8 on both sides of the 260 pixels.
  auto boton = [](QWidget* padre, const char* nombre, int x) {
    auto* b = new QPushButton(padre);
    b->setObjectName(nombre);
    b->setGeometry(x, 286, 80, 26);
    return b;
  };
  // A page's explanation, wrapped from its top left.
  auto explicacion = [](QWidget* padre, int y, int alto) {
    auto* l = new QLabel(padre);
    l->setGeometry(8, y, 244, alto);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
  };

  QWidget* p1 = pagina();
  Image1 = new QLabel(p1);
  Image1->setGeometry(0, 0, 260, 56);
  Image1->setPixmap(Banner(260, 56));
  Memo1 = new QPlainTextEdit(p1);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 64, 244, 212);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setBackgroundRole(QPalette::Window);
  BotCancel1 = boton(p1, "BotCancel1", 8);
  BotSiguiente1 = boton(p1, "BotSiguiente1", 172);

  QWidget* p2 = pagina();
  Label2 = explicacion(p2, 8, 150);
  LabelEmail = new QLabel(p2);
  LabelEmail->setGeometry(8, 172, 244, 18);
  EditEmail = new QLineEdit(p2);
  EditEmail->setObjectName("EditEmail");
  EditEmail->setGeometry(8, 192, 244, 24);
  BotCancel2 = boton(p2, "BotCancel2", 8);
  BotSiguiente2 = boton(p2, "BotSiguiente2", 172);

  QWidget* p3 = pagina();
  Label3 = explicacion(p3, 4, 122);
  ListBoxContactos = new QListWidget(p3);
  ListBoxContactos->setObjectName("ListBoxContactos");
  ListBoxContactos->setGeometry(8, 128, 244, 80);
  BotAgregar = new QPushButton(p3);
  BotAgregar->setObjectName("BotAgregar");
  BotAgregar->setGeometry(8, 214, 156, 26);
  BotBorrar = new QPushButton(p3);
  BotBorrar->setObjectName("BotBorrar");
  BotBorrar->setGeometry(172, 214, 80, 26);
  LabelTiempoEnviarRecibir = new QLabel(p3);
  LabelTiempoEnviarRecibir->setGeometry(8, 250, 150, 24);
  LabelTiempoEnviarRecibir->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditTime = new QLineEdit(p3);
  EditTime->setObjectName("EditTime");
  EditTime->setGeometry(164, 250, 60, 24);
  Label4 = new QLabel("s", p3);
  Label4->setGeometry(230, 250, 20, 24);
  BotCancel3 = boton(p3, "BotCancel3", 8);
  BotFin = boton(p3, "BotFin", 172);

  // Cancelling undoes nothing: a nick already stored and friends already added or deleted stay as
  // they are.
  for (QPushButton* b : {BotCancel1, BotCancel2, BotCancel3}) connect(b, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotSiguiente1, &QPushButton::clicked, this, [this] { BotSiguiente1Click(); });
  connect(BotSiguiente2, &QPushButton::clicked, this, [this] { BotSiguiente2Click(); });
  connect(BotAgregar, &QPushButton::clicked, this, [this] { BotAgregarClick(); });
  connect(BotBorrar, &QPushButton::clicked, this, [this] { BotBorrarClick(); });
  connect(BotFin, &QPushButton::clicked, this, [this] { BotFinClick(); });
  Pon_Textos();
}

TForm_Wizard_Amigos::~TForm_Wizard_Amigos() = default;

void TForm_Wizard_Amigos::Pon_Textos() {
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
  Memo1->setPlainText(Texto_Etiqueta(Idioma_Comunicaciones.Texto(157)));
  Label2->setText(Texto_Etiqueta(Idioma_Comunicaciones.Texto(158)));
  Label3->setText(Texto_Etiqueta(Idioma_Comunicaciones.Texto(159)));
  LabelEmail->setText(QString::fromUtf8(Idioma_Comunicaciones.Texto(170)));
  BotAgregar->setText(QString::fromUtf8(Idioma_Comunicaciones.Texto(161)));
  BotBorrar->setText(QString::fromUtf8(Idioma_Comunicaciones.Texto(162)));
  LabelTiempoEnviarRecibir->setText(QString::fromUtf8(Idioma_Comunicaciones.Texto(163)));
  const QString siguiente = Boton(Idioma_Windows.Siguiente, "&Siguiente");
  const QString cancelar = Boton(Idioma_Windows.Cancelar, "&Cancelar");
  BotSiguiente1->setText(siguiente);
  BotSiguiente2->setText(siguiente);
  for (QPushButton* b : {BotCancel1, BotCancel2, BotCancel3}) b->setText(cancelar);
  BotFin->setText(Boton(Idioma_Windows.Terminar, "&Terminar"));
}

bool TForm_Wizard_Amigos::Ejecuta() {
  // Set again on each run, so labels and buttons follow a language changed since the constructor
  // ran.
  Pon_Textos();
  Paginas->setCurrentIndex(0);
  BotSiguiente1->setFocus();
  return exec() == QDialog::Accepted;
}

// Looked up for each call rather than stored. The result may be null, which both callers test.
TServicioAmigos* TForm_Wizard_Amigos::Servicio() { return servicio_ ? servicio_ : Servicio_Amigos(); }

void TForm_Wizard_Amigos::Error(const DString& texto) {
  plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

bool TForm_Wizard_Amigos::Llama_Servicio(const TLlamadaAmigos& llamada) {
  TServicioAmigos* p = Servicio();
  if (!p) {
    Error(DString(Idioma_Comunicaciones.Texto(164)));
    return false;
  }
  DString error;
  bool ok;
  {
    // The inner block ends the wait cursor before Error opens its box, which waits for the user.
    TRelojTierra reloj;
    ok = llamada(*p, error);
  }
  if (!ok) Error(error);
  return ok;
}

void TForm_Wizard_Amigos::BotSiguiente1Click() {
  if (!Llama_Servicio([](TServicioAmigos& s, DString& error) { return s.Comprueba_Servicio(error); })) return;
  EditEmail->setText(Texto_Config_A_AnsiString(config->GPRS_Sending_Email));
  Paginas->setCurrentIndex(1);
  // The keyboard goes where the page asks for input.
  EditEmail->setFocus();
  EditEmail->selectAll();
}

void TForm_Wizard_Amigos::BotSiguiente2Click() {
  const QString nick = EditEmail->text();
  // Refused before anything is stored or sent: "ana maria" brings up the error and the user stays
  // on the page.
  if (nick.contains(' ') || nick.contains('\t')) {
    Error(DString(Idioma_Comunicaciones.Texto(165)));
    return;
  }
  // The nick is stored only once there is a service to log in with; a
  // refused login marks the settings as not working.
  const std::string texto = nick.toStdString();
  const bool ok = Llama_Servicio([&](TServicioAmigos& s, DString& error) {
    // Login_Amigos is called without the nick, so the settings are written before it. The one text
    // serves as nick and email, and both keep it when the login is refused.
    config->GPRS_Sending_Nick.Set_Valor(texto.c_str());
    config->GPRS_Sending_Email.Set_Valor(texto.c_str());
    uint32_t id = 0;
    if (s.Login_Amigos(error, id)) return true;
    config->GPRS_Sending_Config_Ok.Set_Valor(false);
    return false;
  });
  if (ok) Muestra_Contactos();
}

bool TForm_Wizard_Amigos::Muestra_Contactos() {
  Contactos.clear();
  TServicioAmigos* p = Servicio();
  // Filled beforehand for the case without a service, where no call supplies a text.
  DString error(Idioma_Comunicaciones.Texto(164));
  bool ok = false;
  if (p) {
    TRelojTierra reloj;
    ok = p->Lista_Amigos(Contactos, error);
  }
  if (!ok) {
    Error(error);
    config->GPRS_Sending_Config_Ok.Set_Valor(false);
    // Back to the nick page with the stored text, so that the user can correct it and log in
    // again.
    Paginas->setCurrentIndex(1);
    EditEmail->setText(Texto_Config_A_AnsiString(config->GPRS_Sending_Email));
    EditEmail->setFocus();
    return false;
  }
  // Also reached after a friend was added or deleted, with this page already showing; the list is
  // then refilled from scratch.
  Paginas->setCurrentIndex(2);
  // Adding a friend is the page's next step; the interval follows in the tab order.
  BotAgregar->setFocus();
  EditTime->setText(QString::number(config->GPRS_Sending_Timing.Valor()));
  ListBoxContactos->clear();
  for (const std::string& c : Contactos) ListBoxContactos->addItem(QString::fromStdString(c));
  return true;
}

// Serves both buttons through a pointer to member. The list is fetched again instead of edited
// here, so it shows what the service reports; after a failed change the old rows stay.
void TForm_Wizard_Amigos::Cambia_Contacto(TCambioAmigo cambio, const char* amigo) {
  if (Llama_Servicio([&](TServicioAmigos& s, DString& error) { return (s.*cambio)(amigo, error); }))
    Muestra_Contactos();
}

void TForm_Wizard_Amigos::BotAgregarClick() {
  DString amigo;
  if (!Pregunta_Texto(Idioma_Comunicaciones.Texto(160), Idioma_DorodEDE.Texto(1), amigo, this)) return;
  Cambia_Contacto(&TServicioAmigos::Agrega_Amigo, amigo.Texto());
}

void TForm_Wizard_Amigos::BotBorrarClick() {
  QListWidgetItem* fila = ListBoxContactos->currentItem();
  // In Qt an item can be current without being selected, so both are tested before a friend is
  // deleted.
  if (!fila || !fila->isSelected()) {
    Error(DString(Idioma_Comunicaciones.Texto(166)));
    return;
  }
  // A string of its own: c_str() must stay valid during the call, and the list item is destroyed
  // when Muestra_Contactos clears the list.
  const std::string nick = fila->text().toStdString();
  if (nick.empty()) {
    Error(DString(Idioma_Comunicaciones.Texto(167)));
    return;
  }
  Cambia_Contacto(&TServicioAmigos::Borra_Amigo, nick.c_str());
}

void TForm_Wizard_Amigos::BotFinClick() {
  int segundos = std::atoi(EditTime->text().toStdString().c_str());
  // The interval is at least 5 seconds: "3" becomes 5, and so do an empty field and "abc", for
  // which atoi gives 0, while "12s" gives 12.
  if (segundos < 5) segundos = 5;
  // Stored only on finishing, so cancelling keeps the previous interval.
  config->GPRS_Sending_Timing.Set_Valor(segundos);
  accept();
}
