// Entry point of the program.
#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Canales_principal.h"
#include "Arranque.h"
#include "Command_line_init.h"
#include "Dstring.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Idioma_qt.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_qt.h"
#include "Plat_senyales.h"
#include "Plat_session_end.h"
#include "Registra.h"
#include "Traza_ventanas.h"
#include "Unit_form_principal.h"
#include "Unit_form_splash.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_fileopendialog_vetra.h"
#include "Unit_form_enviar_trailhub.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"
#include "Version_programa.h"
#include "Unit_frame_ventanas.h"

namespace {

bool Hay_Pantalla() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

// The folder problem is told on standard error and, since a program started
// from a desktop has no visible standard error, in a box as well.
int Carpeta_Inutilizable(int argc, char** argv, const std::string& error) {
  std::fprintf(stderr, "senderix: %s\n", error.c_str());
  QApplication app(argc, argv);
  plat::Install_Qt_Platform(app);
  plat::Message_Box(error, "Senderix", plat::MB_OK | plat::MB_ICONERROR);
  return 1;
}

// What the termination signals do: until the main window exists, only end the
// boxes of the start (nothing is unsaved yet); then the window's forced close.
std::function<void(int)> g_fin_sesion;
bool g_terminado_al_arrancar = false;

void Fin_Al_Arrancar(int senyal) {
  std::string linea = "End on ";
  linea += plat::Signal_Name(senyal);
  Traza(linea.c_str());
  g_terminado_al_arrancar = true;
  plat::Set_Session_Ending();
  // A box of the start waits in its own loop: it goes, and the boxes that
  // would follow answer their refusal without showing.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  QApplication::exit(0);
}

// Said once the application exists: the program folder lacks some of the
// program's own files.
std::string g_aviso_datos;

// The entry's own box, then the exception's report.
void Informa_Excepcion(const char* texto) {
  plat::Message_Box("1catch-winmain", "2", plat::MB_OK);
  plat::Message_Box(texto ? texto : "", "Senderix", plat::MB_OK | plat::MB_ICONERROR);
}

int Ejecuta_Ventana(QApplication& app, int argc, char** argv) {
  if (!g_aviso_datos.empty()) plat::Message_Box(g_aviso_datos, "Senderix", plat::MB_OK | plat::MB_ICONWARNING);
  if (g_terminado_al_arrancar) return 0;
  TAForm_DorodEDE window;
  // Whatever way this function is left, the signals no longer reach the window.
  struct Restablece {
    ~Restablece() { g_fin_sesion = Fin_Al_Arrancar; }
  } restablece;
  if (g_terminado_al_arrancar) {
    window.Cierre_Forzado();
    return 0;
  }
  window.Pon_Argumentos(std::vector<std::string>(argv, argv + argc));
  window.OnCerrado = [] { QCoreApplication::quit(); };
  plat::Set_Dialog_Parent(&window);
  // A session end cannot be refused: nobody is there to answer questions.
  // It may come from a nested event loop before app.exec() runs, where exit()
  // would be ignored; the flag keeps the main loop from starting then.
  bool terminado = false;
  g_fin_sesion = [&window, &terminado](int senyal) {
    std::string linea = "End on ";
    linea += plat::Signal_Name(senyal);
    Traza(linea.c_str());
    terminado = true;
    // Nobody is left to answer: a question that the closing would ask (an
    // editor's unsaved file) answers its refusal at once.
    plat::Set_Session_Ending();
    window.Cierre_Forzado();
    QApplication::exit(0);
  };
  // Log-off: the close query decides; a refusal cancels it.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager& sesion) {
    Traza("WM_QUERYENDSESSION appm");
    if (!window.Consulta_Fin_Sesion()) sesion.cancel();
  });
  // The splash shows the main window when its time has come, and is
  // destroyed by it.
  if (!window.Cerrando()) {
    auto* splash = new TForm_Splash(&window);
    window.Pon_Splash(splash);
    splash->show();
  }
  // The start-up check of the script editor opens it here until a command does.
  if (std::getenv("SENDERIX_PRUEBA_EDITOR_SCRIPT")) {
    auto* espera = new QTimer(&window);
    QObject::connect(espera, &QTimer::timeout, &window, [&window, espera] {
      if (!window.isVisible()) return;
      espera->stop();
      window.Abre_Editor_Scripts();
    });
    espera->start(200);
  }
  // The start-up check of the friends service runs the friends wizard
  // (command 253) here, so that the log tells how it ended.
  if (std::getenv("SENDERIX_PRUEBA_AMIGOS")) {
    auto* espera = new QTimer(&window);
    QObject::connect(espera, &QTimer::timeout, &window, [&window, espera] {
      if (!window.isVisible()) return;
      espera->stop();
      Traza(Asistente_Amigos(window) ? "Friends wizard: ended with OK" : "Friends wizard: cancelled");
    });
    espera->start(200);
  }
  // The start-up check of the Trailhub windows opens them here until the
  // logbook-from-server and send-track commands do: the connection window,
  // then the upload window for the last track opened.
  if (std::getenv("SENDERIX_PRUEBA_TRAILHUB")) {
    auto* espera = new QTimer(&window);
    QObject::connect(espera, &QTimer::timeout, &window, [&window, espera] {
      if (!window.isVisible()) return;
      espera->stop();
      TStringNomFitx db;
      DString libro;
      TForm_Conectar_TrailHub conecta(&window);
      if (conecta.Ejecuta(db, libro)) {
        DString l;
        l.Formatea("Trailhub: logbook %s downloaded into %s", libro.Texto(), db.Texto());
        Traza(l.Texto());
      } else {
        Traza("Trailhub: no logbook downloaded");
      }
      TVolGPS* track = nullptr;
      for (TVolGPS* v : window.Visor()->Vuelos.Vuelos)
        if (v) track = v;
      if (!track) return;
      TForm_Enviar_Trailhub envia(&window);
      envia.Ejecuta(track);
      DString l;
      l.Formatea("Trailhub: upload window closed, remote file %s", envia.Fichero_Remoto.Texto());
      Traza(l.Texto());
    });
    espera->start(200);
  }
  if (!terminado) app.exec();
  plat::Set_Dialog_Parent(nullptr);
  return 0;
}

// Every exception ends here while the application object still exists, so the
// box can be shown.
int Ejecuta(int argc, char** argv) {
  plat::Catch_Termination_Signals();
  QApplication app(argc, argv);
  // Installed before the first box of the start can wait for an answer.
  g_fin_sesion = Fin_Al_Arrancar;
  plat::Install_Termination_Handler([](int senyal) {
    if (g_fin_sesion) g_fin_sesion(senyal);
  });
  QApplication::setApplicationName(*Texto_Marca ? Texto_Marca : "Senderix");
  // The main window is shown by the splash, and its closing ends the program.
  app.setQuitOnLastWindowClosed(false);
  plat::Install_Qt_Platform(app);
  // Qt's own dialogs and the boxes' buttons follow each language loaded.
  Instala_Idioma_Qt();
  Instala_Ventanas_Qt();
  // SENDERIX_TRACE_COMMANDS: every command run, and what it showed.
  Instala_Traza_Ventanas(app);
  // The open dialogs of data files are the extended one, with previews.
  Pon_Dialogo_Extendido(Dialogo_Vetra);
  try {
    const int r = Ejecuta_Ventana(app, argc, argv);
    Fin_Libro_Vuelos();
    Fin_Capas_Globales();
    return r;
  } catch (const std::exception& e) {
    Informa_Excepcion(e.what());
  } catch (const DString& e) {
    Informa_Excepcion(e.Texto());
  } catch (const char* e) {
    Informa_Excepcion(e);
  } catch (...) {
    Informa_Excepcion("Unknown exception");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Hay_Pantalla()) {
    std::fprintf(stderr,
                 "senderix: no display. Run it under a display server, for example\n"
                 "  xvfb-run -a ./run.sh\n"
                 "or without a screen at all:\n"
                 "  QT_QPA_PLATFORM=offscreen ./run.sh\n");
    return 2;
  }
  std::string error;
  if (!plat::Prepare_Program_Folder(error)) return Carpeta_Inutilizable(argc, argv, error);

  // The log comes first and outlives every window; nothing is created before
  // main that reads another file's objects.
  TRegistraGPS registro;
  if (!plat::Provide_Shipped_Data(g_aviso_datos)) Traza(g_aviso_datos.c_str());
  TConfig::Crea();
  Arranque_Paleta();
  // Files for a copy that already runs go to it; this one ends.
  if (Envia_Ficheros_Instancia(argc, argv)) {
    Traza("Files handed to the running copy");
    return 0;
  }
  return Ejecuta(argc, argv);
}
