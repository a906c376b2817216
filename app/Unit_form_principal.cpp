#include "Unit_form_principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QSplitter>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "Noticias_principal.h"
#include "Arranque.h"
#include "Avisos.h"
#include "Barra_estado.h"
#include "Charts.h"
#include "Cjtos_comandas.h"
#include "Command_line_init.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Energia_logind.h"
#include "Idioma_gps.h"
#include "Instala_dialogos.h"
#include "Internet_qor.h"
#include "Internet_thread_ask.h"
#include "Nom_fitx.h"
#include "Pagina_animacion_visor.h"
#include "Perfil.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Proceso_lento.h"
#include "Protocolos.h"
#include "Registra.h"
#include "Thread_senderix_api.h"
#include "Unit_form_fuente.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_splash.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_propiedades.h"
#include "Unit_form_script.h"
#include "Unit_frame_web_navigator.h"
#include "Unit_frame_warnings.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Version_programa.h"
#include "Ventanas.h"

namespace {

// Process-wide state of the main window. The handle and the closing mark are
// read by the warnings receiver on any thread.
TAForm_DorodEDE* principal = nullptr;
std::atomic<plat::Handle> handle_principal{0};
std::atomic<bool> cerrando{false};
std::atomic<bool> continuacion_hecha{true};
int traza_inicio = -1;
bool splash_activado = false;

std::string Texto_Traza() { return "  trace: " + std::to_string(traza_inicio); }

void Caja(const std::string& texto, const char* titulo) { plat::Message_Box(texto, titulo, plat::MB_OK); }

QWidget* Panel(QWidget* padre, const char* nombre) {
  auto* p = new QWidget(padre);
  p->setObjectName(nombre);
  return p;
}

}  // namespace

std::function<void(int)> TAForm_DorodEDE::Observador_Traza;

void Recibe_Aviso(int codigo, const char* texto, int tipo) {
  const char* t = texto ? texto : "";
  if (!cerrando.load()) {
    plat::Post_Message(handle_principal.load(), WM_AVISO_PROGRAMA, uint64_t(codigo), tipo,
                       std::make_unique<plat::Value_Payload<std::string>>(t));
    return;
  }
  Traza(t);
  plat::Message_Box(t, "Senderix", plat::MB_OK | plat::MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------
// Construction

TAForm_DorodEDE::TAForm_DorodEDE(QWidget* parent) : QMainWindow(parent) {
  setObjectName("AForm_DorodEDE");
  setWindowTitle("Senderix");
  resize(1024, 768);
  handle_ = plat::Register_Receiver(this);
  ventana_qor_ = std::make_unique<TWindowQOR>(this, handle_);
  if (config && !config_visor) TConfigVisor::Crea(config);
  visor_ = std::make_unique<TDatos_DorodEDEwin>(handle_);
  Arranque_Visor(visor_.get());
  Nuevo_Mapa_Vectorial = [this](const std::string& fichero, bool) {
    return visor_->Nuevo_Mapa_Vectorial(fichero.c_str()) != nullptr;
  };
  principal = this;
  handle_principal.store(handle_);
  cerrando.store(false);

  // The panels: the side frame panels and the bottom one around the map.
  auto* horizontal = new QSplitter(Qt::Horizontal, this);
  horizontal->setObjectName("Splitter2");
  auto* izquierda = Panel(horizontal, "PanelFramesIzquierda");
  auto* ppal = Panel(horizontal, "Panel_Ppal");
  auto* derecha = Panel(horizontal, "PanelFramesDerecha");
  horizontal->addWidget(izquierda);
  horizontal->addWidget(ppal);
  horizontal->addWidget(derecha);
  horizontal->setStretchFactor(1, 1);
  izquierda->hide();
  derecha->hide();
  auto* capa_ppal = new QVBoxLayout(ppal);
  capa_ppal->setContentsMargins(0, 0, 0, 0);
  auto* vertical = new QSplitter(Qt::Vertical, ppal);
  vertical->setObjectName("Splitter1");
  capa_ppal->addWidget(vertical);
  auto* mapa = Panel(vertical, "Panel_Map");
  mapa->setMinimumSize(320, 240);
  vertical->addWidget(mapa);
  vertical->addWidget(Panel(vertical, "PanelFramesInferiores"));
  vertical->setStretchFactor(0, 1);
  setCentralWidget(horizontal);
  TFrame_Cjto_Frames::Peticiones peticiones;
  peticiones.Cierra = [this](QWidget* f) {
    // The set's close: the frame goes (queued, the set's button is on the stack).
    QTimer::singleShot(0, this, [this, f = QPointer<QWidget>(f)] {
      if (!f) return;
      if (f.data() == static_cast<QWidget*>(frame_3d_.data())) {
        Cierra_Vista_3D();
        return;
      }
      Retira_Frame(f);
      if (f.data() == static_cast<QWidget*>(frame_warnings_)) frame_warnings_ = nullptr;
      delete f.data();
    });
  };
  peticiones.Distribuye = [this](TFrame_Cjto_Frames*, int) { Distribuye_Paneles(); };
  peticiones.Acopla = [this](QWidget* f, int lado) { Acopla_Frame(f, lado); };
  peticiones.Flota = [this](QWidget* f, const QPoint* punto) { Flota_Frame(f, punto); };
  gestor_ = std::make_unique<TGestorFormsPpal>(this, findChild<QWidget*>("PanelFramesInferiores"), izquierda,
                                               derecha, peticiones);
  statusBar()->setObjectName("StatusBarGPS");

  Instala_Comandas();
  Instala_Moving_Map();
  // Keys and the wheel reach the window before the focused control.
  qApp->installEventFilter(this);
  FormCreate();
  Instala_Comandas_Tracks();
  Instala_Comandas_Frames();
  // The colour-field menus exist before the menus ask for 711's drop-down.
  Instala_Comandas_Colores();
  Instala_Menus();
  Instala_Barra_Estado();
  Instala_Comandas_Libro();
  Instala_Opciones();
  Instala_Dialogos_Elementos(this);
  Instala_Herramientas_Vista();
  Instala_Calibracion();
  Instala_Pagina_Animacion(*this);
  Instala_Avisos_Frames();
}

TAForm_DorodEDE::~TAForm_DorodEDE() {
  qApp->removeEventFilter(this);
  OnActuChecks = nullptr;
  OnTeclaEnMenu = nullptr;
  menus_.reset();
  Instala_Dialogos_Elementos(nullptr);
  if (servidor_api_) servidor_api_->Stop();
  servidor_api_.reset();
  peticion_version_.reset();
  if (splash_) {
    delete splash_;
    splash_ = nullptr;
  }
  form_check_.reset();
  // A generated page the navigator never loaded goes with the window, and so
  // does an undocked navigator, which no panel holds any more.
  Borra_Pagina_Generada();
  if (navegador_web_ && !navegador_web_->parent()) delete navegador_web_.data();
  // The 3D frame lets its model and context go while the viewer exists.
  Cierra_Vista_3D();
  // The graph frame reads the viewer's tracks while it lives.
  Cierra_Graficas();
  // The frame goes with the window's widgets; the viewer must not outlive
  // its binding to it.
  if (frame_2d_) frame_2d_->Asigna_Visor(nullptr);
  Arranque_Visor(nullptr);
  // The video object marks the viewer's fleet when a recording ends.
  video_.reset();
  // An editor open in the property grid is committed now: the focus leaving
  // it as the widgets go would ask a viewer that is gone.
  if (TFrame_Propiedades* p = Frame_Propiedades()) p->Muestra_Elemento(nullptr, nullptr);
  visor_.reset();
  gestor_.reset();
  ventana_qor_.reset();
  plat::Unregister_Receiver(handle_);
  if (principal == this) {
    // Nobody is left to show a warning.
    Pon_Receptor_Avisos(nullptr);
    Arranque_Transferencias(nullptr, nullptr, 0);
    Arranque_Esperas(false);
    principal = nullptr;
    handle_principal.store(0);
  }
}

TAForm_DorodEDE* TAForm_DorodEDE::Principal() { return principal; }

void TAForm_DorodEDE::Pon_Traza(int numero) {
  traza_inicio = numero;
  if (Observador_Traza) Observador_Traza(numero);
}

int TAForm_DorodEDE::Traza_Inicio() { return traza_inicio; }

// ---------------------------------------------------------------------------------------
// FormCreate

void TAForm_DorodEDE::FormCreate() {
  try {
    Pasos_FormCreate();
  } catch (const TXErrorVectoresDG& e) {
    Caja("Senderix vector exception #" + std::to_string(e.Codigo) + Texto_Traza(), "");
  } catch (const std::exception& e) {
    Caja(std::string("FormCreate: ") + e.what() + Texto_Traza(), "");
  } catch (const DString& e) {
    Caja(e.Texto(), "Senderix Exception in FormCreate");
  } catch (const char* e) {
    Caja(e ? e : "", "Senderix Exception in FormCreate");
  } catch (...) {
    Caja("Senderix Undefined Exception (...) in FormCreate" + Texto_Traza(), "");
  }
}

void TAForm_DorodEDE::Pasos_FormCreate() {
  Aplica_Fuente_Form(this, nullptr, 0);
  plat::Set_Main_Thread();
  std::srand(unsigned(std::time(nullptr)));
  Pon_Traza(0);

  Pon_Traza(1);
  DString error;
  if (!Arranque_Idioma(error)) plat::Message_Box(error.Texto(), "Senderix", plat::MB_OK | plat::MB_ICONERROR);

  Pon_Traza(2);
  error.Vacia();
  if (!Arranque_Datums(error)) {
    // Nothing works without datums: the window closes, without the close
    // question (there is nothing to keep and No would leave a dead window).
    plat::Message_Box(error.Texto(), "Senderix", plat::MB_OK | plat::MB_ICONERROR);
    QTimer::singleShot(0, this, [this] { Cierre_Forzado(); });
    return;
  }

  Pon_Traza(4);
  Arranque_Proyecciones();
  Pon_Traza(8);
  Arranque_Protocolos();
  Arranque_Transferencias(this, ventana_qor_.get(), handle_);
  Arranque_Descargas_Relieve(this, handle_);
  Arranque_Esperas(true);
  Instala_Servicios_3D();
  Arranque_Campos();
  Arranque_Opciones();
  for (int t : {9, 10, 11, 12}) Pon_Traza(t);

  // The map frame in the map panel, bound to the viewer.
  auto* panel = findChild<QWidget*>("Panel_Map");
  auto* capa = new QVBoxLayout(panel);
  capa->setContentsMargins(0, 0, 0, 0);
  frame_2d_ = new TFrame_2D(panel);
  capa->addWidget(frame_2d_);
  frame_2d_->Asigna_Barra_Estado(statusBar());
  Panel_Carga = new TPanelCarga(statusBar());
  Panel_Carga->setObjectName("Panel_Estado_2");
  statusBar()->addWidget(Panel_Carga);
  TimerMonitorProcesosCharts = new QTimer(this);
  TimerMonitorProcesosCharts->setInterval(300);
  connect(TimerMonitorProcesosCharts, &QTimer::timeout, this, [this] { Refresca_Carga_Mapas(false); });
  // The timer polls the chart set's loading progress at the view's scale.
  Estado_Carga_Mapas = [this](double& porcentaje, std::string& texto, double& segundo, bool& pendiente) {
    DString t;
    const bool cargando = visor_->Charts.Progreso_Carga(porcentaje, t, segundo, pendiente, nullptr);
    texto = t.Texto();
    return cargando;
  };
  TimerVisionNocturna = new QTimer(this);
  TimerVisionNocturna->setInterval(60000);
  connect(TimerVisionNocturna, &QTimer::timeout, this, [this] { Vision_Nocturna_Automatica(std::time(nullptr)); });
  TimerVisionNocturna->start();
  TimerComandaPulsada = new QTimer(this);
  TimerComandaPulsada->setInterval(35);
  connect(TimerComandaPulsada, &QTimer::timeout, this,
          [this] { Paso_Comanda_Pulsada(QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)); });
  frame_2d_->OnComandoPulsado = [this](TFrame_2D* frame, int id, int, bool repetida) {
    Ejecuta_Comanda_Externa(frame, id, nullptr, repetida);
  };
  frame_2d_->OnActualizaTitulo = [this] {
    setWindowTitle(QString::fromUtf8(visor_->Texto_Titulo.Es_Vacia() ? "Senderix" : visor_->Texto_Titulo.Texto()));
  };
  frame_2d_->OnMuestraLeyenda = [this](bool visible) { Muestra_Control_Mapa(visible); };
  frame_2d_->OnMenuContextual = [this] { Menu_Contextual_Mapa(); };
  frame_2d_->OnActualizaComandos = [this] {
    Sigue_Seleccion_Libro();
    Actu_Checks_Global();
  };
  frame_2d_->OnFinEdicion = [this] { Fin_Operacion_Edicion(); };
  frame_2d_->OnMedicionTerminada = [this](const char* texto) { Fin_Medicion(texto); };
  frame_2d_->Asigna_Visor(visor_.get());
  Instala_Media();

  Pon_Receptor_Avisos(Recibe_Aviso);

  frame_2d_->OnCambioEscala = [this](double escala) { Cambio_Escala(escala); };

  Pon_Traza(13);
  // Captions and the command sets; the sets' own faults are logged (a
  // missing file falls back to its default).
  if (const DString e = Traducir_Captions(); !e.Es_Vacia())
    Traza((std::string("Start-up: command sets: ") + e.Texto()).c_str());
  Pon_Traza(14);
  Pon_Traza(15);
  Pon_Traza(16);
  Carga_Cursores();
  Pon_Traza(19);
  Pon_Traza(20);
  if (auto* inferior = findChild<QWidget*>("PanelFramesInferiores")) inferior->hide();

  Pon_Traza(21);
  servidor_api_ = std::make_unique<TThreadVetraAPI>();
  if (!servidor_api_->Start(handle_)) Traza("Port interface: the socket is held by another copy or cannot be made");

  error = Arranque_Formatos_PlugIns();
  if (!error.Es_Vacia())
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);

  Pon_Traza(22);
  Pon_Traza(23);
  setWindowTitle(QString::fromUtf8(*Texto_Marca ? Texto_Marca : "Senderix"));
  Pon_Traza(24);
  for (int t : {25, 26, 27, 28}) Pon_Traza(t);
  Arranque_Carpetas();
  Pon_Traza(29);
  setAcceptDrops(true);
  auto* energia = new TEnergiaLogind([this](int evento) { return Evento_Energia(evento); }, this);
  if (energia->Enlazado())
    energia_ = energia;
  else
    delete energia;
}

// ---------------------------------------------------------------------------------------
// Activation and the start continuation

bool TAForm_DorodEDE::Splash_Activado() { return splash_activado; }

void TAForm_DorodEDE::Reinicia_Activacion() { splash_activado = false; }

void TAForm_DorodEDE::ActivateSplash() {
  if (splash_activado) return;
  splash_activado = true;
  try {
    // "/btn:" named the command files' folder: the sets are read from it.
    if (!Carpeta_Botones().Es_Vacia()) Traducir_Captions();
    Activa_Menus();
    // Day or night as the last session left it.
    Aplica_Colores();
    if (config && config->Ejecutar_PantallaCompleta.Valor())
      showMaximized();
    else if (config && config->Ejecutar_Maximizada.Valor())
      showMaximized();
    else
      showNormal();
    plat::Post_Message(handle_, WM_CONTINUA_INICIO);
    // Docked now, so that the files the continuation opens are fitted to
    // the map beside it.
    if (config && config->Ver_Arbol.Valor() && !frame_arbol_) Muestra_Arbol_Datos();
  } catch (...) {
    std::fputc('\a', stderr);
    Traza("Undef. Error in TAForm_DorodEDE::ActivateSplash()");
  }
}

void TAForm_DorodEDE::Pide_Cerrar_Splash() { plat::Post_Message(handle_, WM_CERRAR_SPLASH); }

void TAForm_DorodEDE::Cierra_Splash() {
  if (!splash_) return;
  splash_->hide();
  splash_->deleteLater();
  splash_ = nullptr;
}

bool TAForm_DorodEDE::Continuacion_Hecha() { return continuacion_hecha.load(); }

void TAForm_DorodEDE::Continua_Inicio() {
  continuacion_hecha.store(false);
  Asienta_Disposicion();
  Abre_Objetos_Inicio();
  Arranque_Libro_Vuelos();
  Arranque_Indice_Mapas(*visor_->Indice_Mapas, handle_, WM_INDICE_MAPAS_HECHO);
  if (config && config->Puertos.ActivateMovingMap_at_Start.Valor()) Conmuta_Moving_Map(true);
  // The files just opened put the map where the sun is asked about.
  Vision_Nocturna_Automatica(std::time(nullptr));
  continuacion_hecha.store(true);
  // The states were not refreshed while the continuation ran.
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Asienta_Disposicion() {
  // Docking a frame changes the map's size only when the layout runs; a fit
  // to the data must see the size the map has beside its frames.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (frame_2d_) frame_2d_->Toma_Tamanyo();
}

void TAForm_DorodEDE::Abre_Objetos_Inicio() {
  std::vector<std::string> nombrados;
  for (size_t i = 1; i < argumentos_.size(); ++i) {
    const std::string& a = argumentos_[i];
    if (a.empty() || Es_Interruptor(a.c_str())) continue;
    nombrados.push_back(a);
  }
  // Several files fit the view once, to all of them.
  if (!nombrados.empty()) Abre_Ficheros(nombrados, 0, true);
  if (!nombrados.empty() || !config) return;
  for (TstringConfig* v : {&config->Tracks_AutoOpen, &config->Marcas_AutoOpen, &config->Mapas_AutoOpen}) {
    const DString nombre = v->Copia();
    if (!nombre.Es_Vacia()) Abre_Fichero(nombre.Texto(), true);
  }
  if (config->Cargar_Ultimos_Objetos.Valor()) Abre_Perfil_Defecto();
  const DString inicio = config->AutoOpen_Web.Copia();
  if (!inicio.Es_Vacia()) Abre_Pagina_Web(inicio.Texto(), false);
  Comprueba_Version();
}

// At most one request per 1000 seconds, and only to the server that
// [Internet] Version_Server names. The answer comes on the main thread.
void TAForm_DorodEDE::Comprueba_Version() {
  const std::string servidor = URL_Servicio(Servidor_Version());
  if (!config->Search_New_Version_.Valor() || servidor.empty()) return;
  TTemps ahora;
  ahora.Pon_Ahora();
  if (ahora.Diferencia(config->Last_Search_New_Version.Get_Valor()).Segundos() <= 1000) return;
  TInternetThreadAsk& peticion = Peticion_Internet();
  if (peticion.Ocupado()) return;
  peticion.Tag = 1;
  peticion.Callback = [this](bool ok, DString& texto) {
    Traza((ok ? "Version check: " + std::string(texto.Vista()) : std::string("Version check: no answer")).c_str());
    Respuesta_Version(*this, ok ? 1 : 0, texto);
  };
  peticion.Pregunta((servidor + "/vetraversioninfo2.php" + Consulta_Version_Programa()).c_str());
  config->Last_Search_New_Version.Set_Valor(ahora);
}

TInternetThreadAsk& TAForm_DorodEDE::Peticion_Internet() {
  if (!peticion_version_) peticion_version_ = std::make_unique<TInternetThreadAsk>();
  return *peticion_version_;
}

// The last session's workspace, read once: the file goes whether or not it reads.
void TAForm_DorodEDE::Abre_Perfil_Defecto() {
  const std::string fichero = plat::Program_Folder() + "/default.cjt";
  std::error_code ec;
  if (!std::filesystem::exists(fichero, ec)) return;
  TPerfil perfil;
  DString error;
  const bool leido = TPerfil::Lee(perfil, fichero.c_str(), error);
  std::filesystem::remove(fichero, ec);
  if (!leido) {
    Traza(("default.cjt: " + std::string(error.Texto())).c_str());
    return;
  }
  // The continuation opens the logbook named (Arranque_Libro_Vuelos) next.
  if (!perfil.Libro.Es_Vacio()) config->Logbook_Name.Set_Valor(perfil.Libro.Texto());
  auto abre = [this](auto& lista) {
    for (int i = 0; i < lista.Num_Elems(); ++i)
      if (lista.Existe(i)) Abre_Fichero(lista.Elem(i).Texto(), false);
  };
  abre(perfil.Mapas);
  abre(perfil.Relieves);
  abre(perfil.Tracks);
  abre(perfil.Balizas);
  abre(perfil.Rutas);
  if (!perfil.Fichero_Extra.Es_Vacio()) Abre_Fichero(perfil.Fichero_Extra.Texto(), true);
}

void TAForm_DorodEDE::Abre_Ficheros_Inicio(std::vector<std::string> ficheros) {
  ficheros.insert(ficheros.begin(), "senderix");
  argumentos_ = std::move(ficheros);
  plat::Post_Message(handle_, WM_CONTINUA_INICIO);
}

// ---------------------------------------------------------------------------------------
// Closing

TForm_MessageBox_Check* TAForm_DorodEDE::Form_Check() {
  if (!form_check_) form_check_ = std::make_unique<TForm_MessageBox_Check>(this);
  return form_check_.get();
}

bool TAForm_DorodEDE::FormCloseQuery() {
  Traza("TAForm_DorodEDE::FormCloseQuery");
  // Whether to close is asked before anything closes: No leaves every
  // element, frame and editor as it was.
  bool puede = true;
  if (config && config->Mostrar_Aviso_Cerrar.Valor()) {
    bool mostrar = true;
    const int r = Form_Check()->Show(Idioma_DorodEDE.Texto(2), Idioma_DorodEDE.Texto(1),
                                     plat::MB_ICONQUESTION | plat::MB_YESNO, &mostrar, false);
    config->Mostrar_Aviso_Cerrar.Set_Valor(mostrar);
    puede = r == plat::IDYES;
  }
  if (!puede) {
    Apagar = false;
    return false;
  }
  if (Apagar && plat::Message_Box(Idioma_DorodEDE.Texto(239), Idioma_DorodEDE.Texto(1),
                                  plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
    Apagar = false;
    return false;
  }
  if (Hay_Proceso_Lento()) return false;
  // A 3D view that is still in its loop closes later, by itself.
  Cierra_Vista_3D();
  // The script editor's run stops, and its modified script is asked about.
  if (form_script_ && !form_script_->FormCloseQuery()) {
    Apagar = false;
    return false;
  }
  // Modified elements are asked about, and the last objects written.
  if (visor_ && !visor_->Cierra_Todo(true)) {
    Apagar = false;
    return false;
  }
  return true;
}

void TAForm_DorodEDE::FormClose() {
  if (cerrado_) return;
  cerrado_ = true;
  Cierra_Splash();
  if (TimerPlay) TimerPlay->stop();
  if (visor_) visor_->Para_Hilo_Lupa();
  if (servidor_api_) servidor_api_->Stop();
  // The position sender holds port 0 on a thread of its own.
  Protocolos().Para_Envios();
  cerrando.store(true);
  // The close query has passed: nothing is left unsaved, the log-off may run.
  if (Apagar) {
    Apagar = false;
    if (!(Cierra_Sesion ? Cierra_Sesion() : Termina_Sesion_Logind()))
      Traza("Log-off: the session manager could not be asked");
  }
}

bool TAForm_DorodEDE::Cerrando() { return cerrando.load(); }

void TAForm_DorodEDE::Cierre_Forzado() {
  forzado_ = true;
  // A question still open goes unanswered: what it asked about is not done
  // (a close query under it then lets the window go, see closeEvent).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) d->reject();
  close();
}

bool TAForm_DorodEDE::Consulta_Fin_Sesion() {
  const bool puede = FormCloseQuery();
  Traza(puede ? "WM_QUERYENDSESSION ev ret 1" : "WM_QUERYENDSESSION ev ret 0");
  if (puede) QTimer::singleShot(0, this, [this] { Cierre_Forzado(); });
  return puede;
}

void TAForm_DorodEDE::closeEvent(QCloseEvent* e) {
  // A forced close that came while the close query asked (SIGTERM) closes
  // here: its own close() found the window already closing.
  if (!forzado_ && !FormCloseQuery() && !forzado_) {
    e->ignore();
    return;
  }
  if (form_script_) form_script_->Cierre_Forzado();
  FormClose();
  QMainWindow::closeEvent(e);
  if (OnCerrado) OnCerrado();
}
