/*
 * Checks what the user typed, writes it into the track's header, saves the track as a temporary
 * IGC file and hands the transfer to a worker. BotSendClick prepares the strings the worker needs,
 * and Envia_InternetQOR then uploads the file and calls the web service without touching a
 * control. The two sides share Monitor, through which progress and cancelling pass, and Error,
 * which is shown once the end message has arrived. That message goes through Receive to Fin_Envio,
 * which deletes the task and closes the window. On the window's side a non-null Tarea means that a
 * transfer is in progress, and sending, cancelling and closing all depend on it.
 */
#include "Unit_form_enviar_trailhub.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <cstring>
#include <string>

#include "Angulos.h"
#include "Config_gps.h"
#include "Descarga_tracks.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Temporales.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_fuente.h"
#include "Version_programa.h"
#include "Vol_gps.h"

namespace {
QString Texto_Qt_Envio(const char* t) { return QString::fromUtf8(t ? t : ""); }
DString Texto_D_Envio(const QString& t) { return DString(t.toUtf8().constData()); }
const char* Titulo_Envio() { return Idioma_DorodEDE.Texto(1); }
void Caja_Error_Envio(const char* texto) { plat::Message_Box(texto ? texto : "", Titulo_Envio(), plat::MB_OK | plat::MB_ICONERROR); }

// Without a config object the result is empty, which BotSendClick treats like a server that was
// not set.
DString Ajuste_Envio(const char* seccion, const char* clave) {
  DString v;
  if (config) config->Lee_Valor(v, seccion, clave);
  return v;
}

// "scheme://host[:port]" of an address: the web server of the Trailhub.
DString Origen_Web(const DString& base) {
  const std::string b(base.Texto());
  const size_t esquema = b.find("://");
  const size_t desde = esquema == std::string::npos ? 0 : esquema + 3;
  const size_t barra = b.find('/', desde);
  return DString(b.substr(0, barra).c_str());
}
}  // namespace

DString Nombre_Remoto_Trailhub(int numero, const char* fichero) {
  DString r;
  // Four digits are the minimum width: 7 becomes "0007", while 12345 would keep its five digits.
  r.Formatea("%04d", numero);
  r.Anade(TStringNomFitx(fichero ? fichero : "").Nombre());
  return r;
}

DString Url_Inserta_Trailhub(const char* servidor_web, const char* remoto, const char* email) {
  DString url(servidor_web ? servidor_web : "");
  url.Anade_Texto("/insertrailhub.php?file=");
  url.Anade_Texto(remoto ? remoto : "");
  if (email && *email) {
    url.Anade_Texto("email2=");
    url.Anade_Texto(email);
  }
  return url;
}

bool Email_Trailhub_Valido(const char* email) { return email && std::strlen(email) > 5 && std::strchr(email, '@'); }

TForm_Enviar_Trailhub::TForm_Enviar_Trailhub(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Enviar_Trailhub");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(353, 265);
  // Labels end at x = 168 and fields start at 172. The 17-pixel label sits 3 pixels lower so that
  // it is centred on its 23-pixel field: (23 - 17) / 2 = 3.
  auto etiqueta = [this](const char* nombre, int y) {
    auto* l = new QLabel(this);
    l->setObjectName(nombre);
    l->setGeometry(0, y + 3, 168, 17);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto edicion = [this](const char* nombre, int y) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nombre);
    e->setGeometry(172, y, 173, 23);
    return e;
  };
  LabelInstrucciones = new QLabel(this);
  LabelInstrucciones->setObjectName("LabelInstrucciones");
  LabelInstrucciones->setWordWrap(true);
  LabelInstrucciones->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelInstrucciones->setGeometry(8, 6, 337, 48);
  LabelPilot = etiqueta("LabelPilot", 58);
  EditNombre = edicion("EditNombre", 58);
  LabelEMail = etiqueta("LabelEMail", 84);
  EditEMail = edicion("EditEMail", 84);
  LabelClass = etiqueta("LabelClass", 110);
  ComboBoxClase = new QComboBox(this);
  ComboBoxClase->setObjectName("ComboBoxClase");
  ComboBoxClase->setEditable(true);
  // A class typed by hand counts as the current text but is not added to the list.
  ComboBoxClase->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxClase->setGeometry(172, 110, 173, 23);
  LabelDespegue = etiqueta("LabelDespegue", 136);
  EditNomDespegue = edicion("EditNomDespegue", 136);
  LabelCompetitionID = etiqueta("LabelCompetitionID", 162);
  EditCompetitionID = edicion("EditCompetitionID", 162);
  LabelStatus = new QLabel(this);
  LabelStatus->setObjectName("LabelStatus");
  LabelStatus->setGeometry(8, 190, 337, 17);
  ProgressBarFTP = new QProgressBar(this);
  ProgressBarFTP->setObjectName("ProgressBarFTP");
  ProgressBarFTP->setGeometry(8, 210, 337, 14);
  ProgressBarFTP->setTextVisible(false);
  BotHelp = new QPushButton(this);
  BotHelp->setObjectName("BotHelp");
  BotHelp->setGeometry(8, 232, 160, 27);
  // With autoDefault off on all three buttons, Enter in a field does not press one of them by
  // accident.
  BotHelp->setAutoDefault(false);
  BotSend = new QPushButton(this);
  BotSend->setObjectName("BotSend");
  BotSend->setGeometry(176, 232, 81, 27);
  BotSend->setAutoDefault(false);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  BotCancel->setGeometry(264, 232, 81, 27);
  BotCancel->setAutoDefault(false);
  TimerProceso = new QTimer(this);
  TimerProceso->setInterval(300);
  connect(TimerProceso, &QTimer::timeout, this, [this] { TimerProcesoTimer(); });
  connect(BotSend, &QPushButton::clicked, this, [this] { BotSendClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  connect(BotHelp, &QPushButton::clicked, this, [this] { BotHelpClick(); });
  receptor_ = plat::Register_Receiver(this);
  // Comes last because it fills the controls created above.
  FormCreate();
}

TForm_Enviar_Trailhub::~TForm_Enviar_Trailhub() {
  // No end message may reach a window on its way out.
  plat::Unregister_Receiver(receptor_);
  // This has to happen in the destructor's body: Monitor, Error and the transfer strings, which
  // the worker uses through its pointer to the window, are destroyed only after it.
  if (Tarea) {
    Monitor.Cancela();
    Borra_Tarea();
  }
}

void TForm_Enviar_Trailhub::FormCreate() {
  Aplica_Fuente_Form(this, nullptr, 0);
  setWindowTitle(Texto_Qt_Envio(Titulo_Envio()));
  LabelInstrucciones->setText(Texto_Qt_Envio(Idioma_TrailHub.Texto(0)));
  LabelPilot->setText(Texto_Qt_Envio(Idioma_OLC.Texto(3)));
  LabelEMail->setText(Texto_Qt_Envio(Idioma_Race.Texto(7)));
  LabelClass->setText(Texto_Qt_Envio(Idioma_OLC.Texto(8)));
  LabelDespegue->setText(Texto_Qt_Envio(Idioma_Vuelos.Texto(57)));
  LabelCompetitionID->setText(Texto_Qt_Envio(Idioma_Vuelos.Texto(160)));
  BotHelp->setText(Texto_Qt_Envio(Idioma_Menu.Texto(41)));
  BotSend->setText(Texto_Qt_Envio(Idioma_TrailHub.Texto(1)));
  BotCancel->setText(Texto_Qt_Envio(Idioma_Windows.Cancelar ? Idioma_Windows.Cancelar->Texto.Texto() : "&Cancelar"));
  ComboBoxClase->clear();
  for (const char* c :
       {"Paragliding", "Hangliding", "Mountain Bike", "4x4", "Trekking", "Paramotor", "Horse", "Quads", "Sailboat"})
    ComboBoxClase->addItem(QString::fromUtf8(c));
  EditNombre->clear();
  EditEMail->clear();
  EditNomDespegue->clear();
  // Adding the first item to an empty combo box makes it current, so "Paragliding" would already
  // be filled in. Clearing the text makes the user choose, since BotSendClick refuses an empty
  // class.
  ComboBoxClase->setEditText(QString());
  ProgressBarFTP->setRange(0, 100);
  TimerProceso->stop();
}

// Blocks in exec() until the window closes, so the track must live at least that long. Track is
// set before exec() because showing the window leads to FormActivate, which reads the fields'
// values from it.
void TForm_Enviar_Trailhub::Ejecuta(TVolGPS* track) {
  Track = track;
  BotSend->setEnabled(true);
  TimerProceso->stop();
  EditNombre->show();
  LabelPilot->show();
  EditCompetitionID->setText(QStringLiteral("Trailhub"));
  exec();
}

void TForm_Enviar_Trailhub::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_Enviar_Trailhub::FormActivate() {
  ProgressBarFTP->setValue(0);
  if (Track) {
    EditNombre->setText(Texto_Qt_Envio(Track->Nombre_Track().Texto()));
    EditEMail->setText(Texto_Qt_Envio(Track->Email.Texto()));
    EditNomDespegue->setText(Texto_Qt_Envio(Track->Despegue.Texto()));
  }
  LabelStatus->clear();
  BotCancel->setEnabled(true);
  BotSend->setEnabled(true);
  Habilita_Campos(true);
  TimerProceso->stop();
  Ajusta_Form_A_Control(this, BotCancel, 8, 8);
}

void TForm_Enviar_Trailhub::Habilita_Campos(bool si) {
  for (QWidget* w : {static_cast<QWidget*>(EditNombre), static_cast<QWidget*>(EditEMail),
                     static_cast<QWidget*>(EditNomDespegue), static_cast<QWidget*>(EditCompetitionID),
                     static_cast<QWidget*>(ComboBoxClase)})
    w->setEnabled(si);
}

void TForm_Enviar_Trailhub::BotSendClick() {
  // A second click while a task exists must not start another transfer over the same strings and
  // monitor.
  if (!Track || Tarea) return;
  const DString piloto = Texto_D_Envio(EditNombre->text());
  const DString email = Texto_D_Envio(EditEMail->text());
  const DString clase = Texto_D_Envio(ComboBoxClase->currentText());
  const DString despegue = Texto_D_Envio(EditNomDespegue->text());
  const DString competicion = Texto_D_Envio(EditCompetitionID->text());
  // The competition ID is not checked here and may be empty.
  if (piloto.Es_Vacia() || !Email_Trailhub_Valido(email.Texto()) || despegue.Es_Vacia() || clase.Es_Vacia()) {
    Caja_Error_Envio(Idioma_TrailHub.Texto(2));
    return;
  }
  // No server of the maker is built in: the user's settings name it.
  const DString servidor_ftp = Ajuste_Envio("Internet", "Trailhub_FTP_Server");
  const DString base = Direccion_Trailhub();
  if (servidor_ftp.Es_Vacia() || base.Es_Vacia()) {
    // When both settings are missing, only the message about the FTP server appears.
    Caja_Error_Envio(servidor_ftp.Es_Vacia() ? Idioma_TrailHub.Texto(11) : Idioma_TrailHub.Texto(10));
    return;
  }
  // From here on the typed values belong to the track itself; a transfer that fails later does not
  // take them back.
  Track->Nombre_Piloto = piloto;
  Track->Email = email;
  Track->Clase_Competicion = clase;
  Track->Despegue = despegue;
  Track->Id_Competicion = competicion;
  Track->Id_Usuario = descarga_tracks::Identificacion_Cliente();
  BotSend->setEnabled(false);
  Habilita_Campos(false);

  Fichero_IGC = Gestor_Temporales.Nuevo_Temporal("IGC");
  // The track points to the temporary file only while it is saved. Its own file name is put back
  // before the result is tested, so a failed save restores it too.
  const TStringNomFitx anterior(Track->Fichero);
  Track->Fichero.Copia(Fichero_IGC);
  Track->Marca_Modificado();
  Track->Anula_IGC_Original();
  DString error;
  const bool grabado = Track->Gravate_Como(Fichero_IGC.Texto(), error, nullptr);
  Track->Fichero.Copia(anterior);
  if (!grabado) {
    Caja_Error_Envio(error.Texto());
    return;
  }

  ProgressBarFTP->setValue(0);
  Servidor_FTP = servidor_ftp;
  Usuario_FTP = Ajuste_Envio("Internet", "Trailhub_FTP_User");
  Password_FTP = Ajuste_Envio("Internet", "Trailhub_FTP_Password");
  Fichero_Remoto = Nombre_Remoto_Trailhub(Aleatorio(9999), Fichero_IGC.Texto());
  // Needs Fichero_Remoto from the line before, since the service must be told the same name the
  // upload uses. Only the origin of the base address is kept; any path in it is dropped.
  Url_Servicio = Url_Inserta_Trailhub(Origen_Web(base).Texto(), Fichero_Remoto.Texto(), Track->Email.Texto());
  BotSend->setEnabled(false);

  Borra_Tarea();
  Tarea = new TTareaProcesosLentos();
  Tarea->Tarea = &TForm_Enviar_Trailhub::Envia_InternetQOR;
  Tarea->Dato = this;
  Tarea->Monitor = &Monitor;
  // The monitor belongs to the window and serves each send, so a cancel left from an earlier one
  // must be cleared before the new worker can see it.
  Monitor.Reinicia();
  Monitor.Flag_Cancelado = false;
  Fichero_Enviar = Fichero_IGC;
  Enviando = 1;  // before the start: a close right away already only cancels
  // Everything the worker reads has to be set by now, as nothing locks these strings once it runs.
  Tarea->Arranca();
  TimerProceso->start();
}

// Runs on the worker with the window as `dato`. The other two parameters are unused: errors and
// progress go directly to the window's Error and Monitor. Connecting, uploading and calling the
// service form a chain in which the first failure skips the remaining steps, so the error shown
// comes from the step that failed.
bool TForm_Enviar_Trailhub::Envia_InternetQOR(void* dato, DString&, TMonitorProc*) {
  auto* f = static_cast<TForm_Enviar_Trailhub*>(dato);
  f->Enviando = 1;
  bool resultado = false;
  // An exception must not skip the end message below. Without it Fin_Envio would not run, and the
  // window would refuse to close because Tarea stays set.
  try {
    const DString usuario_proxy = Ajuste_Envio("Internet", "Proxy_User");
    const DString password_proxy = Ajuste_Envio("Internet", "Proxy_Password");
    TInternetQOR internet(usuario_proxy.Texto(), password_proxy.Texto(), 0);
    TQORSesionFTP ftp;
    resultado = ftp.Conecta(internet, f->Servidor_FTP.Texto(), f->Usuario_FTP.Texto(), f->Password_FTP.Texto(),
                            f->Error, false);
    if (resultado)
      resultado = ftp.Envia_Fichero(f->Fichero_Enviar.Texto(), f->Fichero_Remoto.Texto(), f->Error, &f->Monitor, true);
    ftp.Cierra();
    // The service is asked to file the track only after a complete upload, with the FTP session
    // already closed. The reply's text is not used; the call's return value decides.
    if (resultado) {
      DString respuesta;
      resultado = internet.Pide_URL(f->Url_Servicio.Texto(), respuesta, f->Error, &f->Monitor);
    }
  } catch (...) {
    f->Error = "Undefined error in TForm_Enviar_Trailhub::Envia_InternetQOR()";
    resultado = false;
  }
  // The handle is copied first so that the window is no longer accessed once Enviando is back to
  // 0.
  const plat::Handle receptor = f->receptor_;
  f->Enviando = 0;
  plat::Post_Message(receptor, kMensajeFin, resultado ? 1 : 0);
  return resultado;
}

void TForm_Enviar_Trailhub::Receive(plat::Message& m) {
  if (m.number == kMensajeFin) Fin_Envio(m.wparam != 0);
}

// Stops the polling before the error box opens, and keeps Tarea set until the box is closed, so
// the window cannot be dismissed underneath it. The window then closes with Accepted after a
// failure as well; Ejecuta ignores that code.
void TForm_Enviar_Trailhub::Fin_Envio(bool resultado) {
  TimerProceso->stop();
  if (!resultado) Caja_Error_Envio(Error.Texto());
  Borra_Tarea();
  done(QDialog::Accepted);
}

void TForm_Enviar_Trailhub::TimerProcesoTimer() {
  LabelStatus->setText(Texto_Qt_Envio(Idioma_TrailHub.Texto(4)));
  const int32_t total = Monitor.Total.load();
  const int32_t posicion = Monitor.Posicion.load();
  // While the total is unknown (0 or less) the range stays at 100. With a total of 5000, a
  // position of 1250 fills a quarter of the bar.
  ProgressBarFTP->setMaximum(total > 0 ? total : 100);
  ProgressBarFTP->setValue(posicion < 0 ? 0 : posicion);
}

void TForm_Enviar_Trailhub::BotCancelClick() {
  if (Tarea) {
    // The worker stops after its current block and then closes the window.
    Monitor.Cancela();
    BotCancel->setEnabled(false);
    return;
  }
  // Calls the base class directly, because this class's reject() leads back here and would recurse
  // without end.
  QDialog::reject();
}

// Esc in a dialog arrives here, so it follows the same rule as the button: during a transfer it
// only asks for a cancel.
void TForm_Enviar_Trailhub::reject() { BotCancelClick(); }

void TForm_Enviar_Trailhub::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open until Fin_Envio closes it. With no task the base
  // class closes it as usual.
  if (Tarea) {
    BotCancelClick();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TForm_Enviar_Trailhub::BotHelpClick() { Muestra_Ayuda_Contexto(0, 1012); }

void TForm_Enviar_Trailhub::Borra_Tarea() {
  delete Tarea;
  // The pointer must go back to null, or the next send would be refused as if a transfer were
  // running.
  Tarea = nullptr;
}
