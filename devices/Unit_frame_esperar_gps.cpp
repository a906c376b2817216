/*
 * Runs one device command on a transfer thread and shows its progress, inside the wait dialog or
 * as a frame of its own. Arranca creates the thread object, fills the controls and starts it; the
 * thread's notices then arrive in Receive, which updates the counters or, at the end, waits for
 * the thread and calls Termina, which reports through Al_Terminar. A cancel during a transfer is a
 * request: the frame ends when the thread's end notice comes. Inicia prepares a track download
 * whose points a viewer draws as they arrive.
 */
#include "Unit_frame_esperar_gps.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Config_puertos.h"
#include "Enum_serial.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Unit_form_fuente.h"
#include "Unit_form_select_track_descargar.h"
#include "Unit_form_vista_satelites.h"
#include "Vol_gps.h"

namespace {

// The window to which the default Al_Terminar posts MSG_CIERRA_FRAME.
std::atomic<plat::Handle> g_ventana_principal{0};

QString Qf(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Qf(const DString& t) { return Qf(t.Texto()); }

// Takes out the first & and leaves later ones: "E&xit" becomes "Exit". Null gives an empty text.
std::string Sin_Acelerador_Frame(const char* t) {
  std::string s(t ? t : "");
  const size_t i = s.find('&');
  if (i != std::string::npos) s.erase(i, 1);
  return s;
}

QLabel* Etiqueta_Frame(QWidget* padre, const char* nombre, int x, int y, int w, int h, bool ajusta) {
  auto* l = new QLabel(padre);
  l->setObjectName(nombre);
  l->setGeometry(x, y, w, h);
  l->setWordWrap(ajusta);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// Returns when the user has closed the dialog, which works directly on the cell and the list
// inside `e`.
void Elige_Track_Dialogo(TEleccionTrack& e, QWidget* padre) {
  TForm_Select_Track_Descargar f(padre);
  f.Ejecuta(&e.Respuesta, &e.Lista);
}

}  // namespace

std::function<void(TEleccionTrack&, QWidget*)> TFrame_Esperar_GPS::Pregunta_Track = Elige_Track_Dialogo;

void TFrame_Esperar_GPS::Pon_Ventana_Principal(plat::Handle principal) { g_ventana_principal = principal; }

// evento_ is built from handle_, so the class has to declare handle_ before evento_; members are
// initialised in declaration order.
TFrame_Esperar_GPS::TFrame_Esperar_GPS(QWidget* parent, bool dialogo)
    : QFrame(parent), dialogo_(dialogo), handle_(plat::Register_Receiver(this)), evento_(handle_), tracks_(1, 1, true) {
  setObjectName("Frame_Esperar_GPS");
  resize(728, 118);
  setMinimumSize(660, 118);
  StaticProtocolo = Etiqueta_Frame(this, "StaticProtocolo", 8, 8, 321, 13, false);
  StaticVersion = Etiqueta_Frame(this, "StaticVersion", 8, 24, 313, 13, false);
  QFont negrita = StaticVersion->font();
  negrita.setBold(true);
  StaticVersion->setFont(negrita);
  StaticComanda = Etiqueta_Frame(this, "StaticComanda", 8, 40, 321, 33, true);
  StaticPaquetes = Etiqueta_Frame(this, "StaticPaquetes", 332, 16, 321, 41, true);
  StaticTiempoFalta = Etiqueta_Frame(this, "StaticTiempoFalta", 332, 56, 321, 17, true);
  ProgressBarComm = new QProgressBar(this);
  ProgressBarComm->setObjectName("ProgressBarComm");
  ProgressBarComm->setGeometry(332, 0, 313, 16);
  ProgressBarComm->setTextVisible(false);
  ProgressBarComm->setValue(0);
  CheckApagar = new QCheckBox(this);
  CheckApagar->setObjectName("CheckApagar");
  CheckApagar->setGeometry(332, 88, 165, 17);
  CheckApagar->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(219)));
  SpeedButtonHelp = new QToolButton(this);
  SpeedButtonHelp->setObjectName("SpeedButtonHelp");
  SpeedButtonHelp->setGeometry(504, 80, 29, 25);
  SpeedButtonHelp->setText("?");
  SpeedButtonHelp->setCheckable(true);
  BotSats = new QPushButton("Sats", this);
  BotSats->setObjectName("BotSats");
  BotSats->setGeometry(536, 80, 29, 25);
  BotSats->hide();
  BotonCancelar = new QPushButton(QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto()), this);
  BotonCancelar->setObjectName("BotonCancelar");
  BotonCancelar->setGeometry(568, 80, 91, 25);
  PanelHelp = new QFrame(this);
  PanelHelp->setObjectName("PanelHelp");
  PanelHelp->setFrameShape(QFrame::StyledPanel);
  PanelHelp->setAutoFillBackground(true);
  PanelHelp->setGeometry(4, 60, 321, 121);
  LabelHelp = Etiqueta_Frame(PanelHelp, "LabelHelp", 8, 8, 297, 105, true);
  PanelHelp->hide();
  // Moves the check box and the three buttons, so it comes after all four have been created.
  Ajusta_Check_Apagar();
  connect(CheckApagar, &QCheckBox::clicked, this, [this] { CheckApagarClick(); });
  connect(SpeedButtonHelp, &QToolButton::clicked, this, [this] { SpeedButtonHelpClick(); });
  connect(BotonCancelar, &QPushButton::clicked, this, [this] { BotonCancelarClick(); });
  connect(BotSats, &QPushButton::clicked, this, [this] { BotSatsClick(); });
  // A steady clock, so that a change of the system time does not upset the time estimate.
  Reloj = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
  };
  Al_Terminar = [this](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The frame manager names its frames by id.
    plat::Post_Message(g_ventana_principal.load(), MSG_CIERRA_FRAME, uint64_t(property("id_frame").toInt()));
  };
  Aplica_Fuente_Form(this, nullptr, 0);
}

TFrame_Esperar_GPS::~TFrame_Esperar_GPS() {
  // Unregistered first, so that notices no longer go to a frame that is being destroyed. The
  // thread is then ended here in the body, while evento_ and tracks_, which it uses by address,
  // still exist.
  plat::Unregister_Receiver(handle_);
  hilo_.reset();  // has ended by now; else it is cancelled and waited for
}

// Does nothing when the frame already has a thread object, even one that has ended. The port slot
// and the command must be set before Arranca, which reads both from the members.
void TFrame_Esperar_GPS::Inicia(TVisorDescarga* visor, int indice_puerto) {
  if (hilo_) return;
  Muestra_Ayuda(false);
  visor_ = visor;
  gancho_cancela_ = nullptr;
  auto* t = new TVolGPS(nullptr);
  t->Marca_Modificado();
  t->Pon_Flag(0x01, true);
  t->En_Descarga = true;
  // The list holds one empty track before the thread starts; nuevo_ points to the same object.
  tracks_.Vacia();
  tracks_.Inserta(t);
  nuevo_ = t;
  dibujados_ = 0;
  indice_puerto_ = indice_puerto;
  // The thread gets these by address; as members they last as long as the frame.
  argumento_.Tracks = &tracks_;
  argumento_.Flag = true;
  comanda_ = COM_RECIBE_TRACKS;
  Arranca(&argumento_);
}

// The thread object is made first, because its protocol and port answer the questions below, and
// started last, when the labels and counters have their starting values.
void TFrame_Esperar_GPS::Arranca(void* argumento, std::unique_ptr<TProtocolo> protocolo) {
  gancho_cancela_ = nullptr;
  hilo_ = std::make_unique<TThreadComm>(&evento_, comanda_, argumento, indice_puerto_, std::move(protocolo));
  hilo_->Apagar_Al_Acabar = config && config->Shutdown_GPS_at_end.Valor();
  TProtocolo& p = hilo_->Protocolo();
  StaticVersion->setText(Qf(Idioma_Comunicaciones.Texto(0)));

  // A slot without a configuration is described with the default values.
  TConfigPuerto conf;
  if (config && config->Puertos.Existe(indice_puerto_)) conf = config->Puertos.Get_Puerto(indice_puerto_);
  DString descripcion = TConfigPuertos::Descripcion(conf);
  // A COM number means nothing on this system by itself: the device it
  // stands for is named beside it.
  if (conf.Puerto >= 0) {
    const DString ruta = puertos_com::Ruta(conf.Puerto);
    if (!ruta.Es_Vacia()) descripcion.Anade_Texto(" (").Anade(ruta).Anade_Caracter(')');
  }
  std::vector<int> baudios;
  int defecto = 0;
  DString texto_baudios;
  p.Lista_Baudios(baudios, defecto, texto_baudios);
  // The speed is shown when the protocol offers more than one. The configured speed comes first,
  // then the protocol's default: 0 configured and a default of 9600 adds " 9600". If neither is
  // positive, nothing is added.
  if (baudios.size() > 1) {
    int b = conf.Baudios;
    if (b <= 0) b = p.Baudios_Defecto(&hilo_->Puerto, comanda_);
    if (b > 0) descripcion.Anade_Texto(" ").Anade_Entero(b);
  }
  StaticProtocolo->setText(Qf(descripcion));

  DString comanda;
  if (!hilo_->Texto_Comanda(comanda)) plat::Message_Box(Idioma_Windows.Texto(50), Idioma_DorodEDE.Texto(1));
  StaticComanda->setText(Qf(comanda));
  StaticPaquetes->clear();
  StaticTiempoFalta->clear();
  ProgressBarComm->setValue(0);
  total_ = 0;
  posicion_ = 0;
  // -1 means no estimate yet, so the first one is accepted whatever its size.
  mejor_estimacion_ = -1;
  setWindowTitle(Qf(Sin_Acelerador_Frame(Idioma_Menu.Texto(39)).c_str()));
  CheckApagar->setText(Qf(Idioma_Comunicaciones.Texto(3)));
  // The text has just changed, and the positions in the row depend on its width.
  Ajusta_Check_Apagar();
  // Asked without a port for now; MSG_CONECTADO asks again with the real one.
  CheckApagar->setVisible(p.Puede_Apagar(nullptr));
  CheckApagar->setChecked(hilo_->Apagar_Al_Acabar.load());
  BotonCancelar->setText(Qf(Idioma_Windows.Cancelar->Texto.Texto()));
  BotonCancelar->setEnabled(true);
  BotSats->hide();
  // The notice box, if there is one, is answered before the transfer begins.
  Muestra_Instrucciones();
  hilo_->Arranca();
}

// Runs before the thread starts and again when it sends MSG_INSTRUCCIONES. A notice goes into a
// message box, the instructions into the help panel.
void TFrame_Esperar_GPS::Muestra_Instrucciones() {
  TProtocolo* p = Protocolo();
  if (!p) return;
  DString texto;
  if (p->Texto_Aviso(&hilo_->Puerto, comanda_, texto))
    plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
  texto.Vacia();
  const bool hay = p->Texto_Instrucciones(&hilo_->Puerto, comanda_, texto);
  SpeedButtonHelp->setVisible(hay);
  LabelHelp->setText(Qf(texto));
  // The panel opens by itself unless the setting turns it off; the "?" button remains available
  // whenever there is a text.
  Muestra_Ayuda(hay && (!config || config->Mostrar_Aviso_Comm.Valor()));
}

void TFrame_Esperar_GPS::Muestra_Ayuda(bool mostrar) {
  PanelHelp->setVisible(mostrar);
  // The panel shares its area with the labels on the left, so it has to be brought to the front.
  if (mostrar) PanelHelp->raise();
  SpeedButtonHelp->setChecked(mostrar);
}

// A total of 0 or less means it is not known: the count is shown alone, without bar or time left.
void TFrame_Esperar_GPS::Actualiza_Contador(bool estimacion) {
  if (total_ <= 0)
    StaticPaquetes->setText(Qf(Formatea_Idioma(Idioma_Comunicaciones.Texto(70), posicion_)));
  else
    StaticPaquetes->setText(Qf(Formatea_Idioma(Idioma_Comunicaciones.Texto(6), posicion_, total_)));
  if (total_ <= 0) {
    StaticTiempoFalta->clear();
    return;
  }
  ProgressBarComm->setValue(posicion_);
  if (!estimacion) return;
  // The added second keeps the divisor above zero. An estimate needs more than one real second and
  // more than 25 elements: 100 of 400 after 9 seconds gives segundos 10, ritmo 10 and falta 30.
  const double segundos = double(ultimo_ms_ - inicio_ms_) * 0.001 + 1;
  if (segundos <= 2 || posicion_ <= 25) return;
  const double ritmo = posicion_ / segundos;
  const int falta = int((total_ - posicion_) / ritmo);
  // Only ever downwards: a slower stretch does not make the time left jump up.
  if (mejor_estimacion_ >= 0 && falta >= mejor_estimacion_) return;
  mejor_estimacion_ = falta;
  StaticTiempoFalta->setText(Qf(Formatea_Idioma(Idioma_Comunicaciones.Texto(7), falta / 60, falta % 60)));
}

void TFrame_Esperar_GPS::Caja_Fin(const std::string& texto, bool error) {
  plat::Message_Box(texto, Sin_Acelerador_Frame(Idioma_Menu.Texto(39)),
                    plat::MB_OK | (error ? plat::MB_ICONERROR : 0u));
}

// Handles the notices of the transfer thread. Their two numbers w and l and the optional text mean
// something different for each message number.
void TFrame_Esperar_GPS::Receive(plat::Message& m) {
  int w = 0, l = 0;
  Parametros_Mensaje(m, w, l);
  const std::string* texto = Texto_Mensaje(m);
  const std::string t = texto ? *texto : std::string();
  switch (m.number) {
    case MSG_CONECTADO:
      StaticVersion->setText(Qf(t.c_str()));
      if (Protocolo()) CheckApagar->setVisible(Protocolo()->Puede_Apagar(&hilo_->Puerto));
      break;
    case MSG_NO_CONECTADO:
      Caja_Fin(t, true);
      // The notice can arrive before the thread has ended; waiting keeps Termina from handing over
      // tracks_ while the thread still works on it.
      if (hilo_) hilo_->Espera_Fin();
      Termina(2);
      break;
    case MSG_FIN_TRANSFERENCIA: {
      const bool exito = w == 1;
      // A success without text ends silently; a failure shows the error box even when its text is
      // empty.
      if (!exito || !t.empty()) Caja_Fin(t, !exito);
      if (hilo_) hilo_->Espera_Fin();
      Termina(exito ? 1 : 2);
      break;
    }
    case MSG_TOTAL_ELEMENTOS:
      // A negative total leaves the old one in force and merely refreshes the counter.
      if (w >= 0) {
        total_ = w;
        posicion_ = 0;
        // A range of 0 to 0 would turn the bar into Qt's busy indicator, hence at least 1.
        ProgressBarComm->setRange(0, std::max(total_, 1));
        ProgressBarComm->setValue(0);
        inicio_ms_ = ultimo_ms_ = Reloj();
        mejor_estimacion_ = -1;
        StaticTiempoFalta->clear();
      }
      Actualiza_Contador(false);
      break;
    case MSG_ELEMENTO:
      // A negative l means one element more; otherwise l is the new position itself.
      posicion_ = l < 0 ? posicion_ + 1 : l;
      // The total grows with the position when more arrives than was announced: position 11 of 10
      // becomes 11 of 11.
      if (total_ > 0 && posicion_ > total_) {
        total_ = posicion_;
        ProgressBarComm->setRange(0, total_);
      }
      // Bit value 2 refreshes the display and bit value 1 reports new points, which take effect
      // together with 2. With w 1 the position moves on but nothing is redrawn.
      if (w & 2) {
        ultimo_ms_ = Reloj();
        Actualiza_Contador(true);
        if ((w & 1) && Sumidero_Principal) Sumidero_Principal->Notifica(MSG_PUNTOS_NUEVOS, indice_puerto_, 0);
        if ((w & 1) && !dialogo_ && visor_ && tracks_.Num_Elems() > 0) {
          TVolGPS& ultimo = tracks_.Elem(tracks_.Primer_Indice() + tracks_.Num_Elems() - 1);
          visor_->Dibuja_Puntos_Nuevos(ultimo, dibujados_);
        }
      }
      break;
    case MSG_TEXTO_ESTADO:
    case MSG_ESTADO_PUERTO:
      StaticPaquetes->setText(Qf(t.c_str()));
      break;
    case MSG_HASTA_USUARIO:
      // The caption changes but the click handler does not: while the thread runs, this button
      // still cancels it.
      BotonCancelar->setText(Qf(Idioma_Windows.Aceptar->Texto.Texto()));
      BotonCancelar->setEnabled(true);
      break;
    case MSG_ELIGE_TRACK:
      // The shared pointer keeps the choice object alive while the question is open, even if the
      // sender releases its own.
      if (auto e = std::static_pointer_cast<TEleccionTrack>(Objeto_Mensaje(m))) Pregunta_Track(*e, window());
      break;
    case MSG_INSTRUCCIONES:
      Muestra_Instrucciones();
      break;
    case MSG_SATELITES:
      if (dialogo_) {
        // Existente does not create the window. While it is not visible the text is dropped and
        // the button that opens it appears.
        TForm_Vista_Satelites* v = TForm_Vista_Satelites::Existente();
        if (v && v->isVisible())
          v->Recibe_Satelites(t.c_str(), w);
        else
          BotSats->show();
      }
      break;
    case MSG_GANCHO_CANCELA:
      // A notice without this payload removes the hook.
      if (const auto* g = m.Payload_As<TGanchoCancela>())
        gancho_cancela_ = g->value;
      else
        gancho_cancela_ = nullptr;
      break;
    default:
      break;
  }
}

// The viewer gets the tracks after a failure too, with false as the first argument. Al_Terminar
// comes last because it may close the dialog around the frame.
void TFrame_Esperar_GPS::Termina(int resultado) {
  if (comanda_ == COM_RECIBE_TRACKS && !dialogo_ && visor_) visor_->Anyade_Tracks_GPS(resultado == 1, tracks_);
  nuevo_ = nullptr;
  if (Al_Terminar) Al_Terminar(resultado);
}

// With a transfer running this requests the cancel and refuses; the caller has to ask again once
// the thread has ended.
bool TFrame_Esperar_GPS::Puede_Cerrar() {
  if (hilo_ && !hilo_->Terminado()) {
    BotonCancelarClick();
    return false;
  }
  return true;
}

void TFrame_Esperar_GPS::Pinta_Tracks() {
  if (!visor_) return;
  for (int i = tracks_.Primer_Indice(); i < tracks_.Primer_Indice() + tracks_.Num_Elems(); ++i) {
    if (!tracks_.Existe(i)) continue;
    TVolGPS& t = tracks_.Elem(i);
    // The track may have grown since the last painting, so its limits are worked out anew.
    t.Calcula_Limites();
    visor_->Pinta_Track_Descarga(t);
  }
}

// Lays out the row from the width of the check box. Up to 165 pixels, x is 504, Cancel sits at 568
// and the minimum width is 660; at 200, x is 539, Cancel sits at 603 and the minimum is 695.
void TFrame_Esperar_GPS::Ajusta_Check_Apagar() {
  const int ancho = std::max(165, CheckApagar->sizeHint().width());
  CheckApagar->setGeometry(332, 88, ancho, 17);
  const int x = std::max(504, 332 + ancho + 7);
  SpeedButtonHelp->move(x, 80);
  BotSats->move(x + 32, 80);
  BotonCancelar->move(x + 64, 80);
  setMinimumWidth(std::max(660, x + 64 + 91 + 1));
}

// Applies to the transfer in progress and becomes the setting that the next Arranca reads.
void TFrame_Esperar_GPS::CheckApagarClick() {
  const bool si = CheckApagar->isChecked();
  if (hilo_) hilo_->Apagar_Al_Acabar = si;
  if (config) config->Shutdown_GPS_at_end.Set_Valor(si);
}

void TFrame_Esperar_GPS::SpeedButtonHelpClick() {
  bool mostrar = true;
  if (config) {
    // With a configuration the click flips the stored setting, which also decides whether the
    // panel opens in later transfers; without one it flips the panel's own state.
    mostrar = !config->Mostrar_Aviso_Comm.Valor();
    config->Mostrar_Aviso_Comm.Set_Valor(mostrar);
  } else {
    mostrar = !PanelHelp->isVisible();
  }
  Muestra_Ayuda(mostrar);
}

// Stops a running transfer without closing anything: the end notice does that through Receive.
// With no thread running it ends at once with 2.
void TFrame_Esperar_GPS::BotonCancelarClick() {
  if (hilo_ && !hilo_->Terminado()) {
    hilo_->Cancela();
    // Called after Cancela, so the cancel is already requested when the hook runs.
    if (gancho_cancela_) gancho_cancela_();
    // Prevents a second request; MSG_HASTA_USUARIO and the next Arranca enable the button again.
    BotonCancelar->setEnabled(false);
    return;
  }
  Termina(2);
}

// The first click creates the shared window, owned by the window around this frame; later clicks
// open the same one.
void TFrame_Esperar_GPS::BotSatsClick() { TForm_Vista_Satelites::Instancia(window())->Abre(); }
