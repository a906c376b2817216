// Entry point of the program.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Lectores_imagen.h"
#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Registra.h"
#include "Unit_form_principal.h"
#include "Unit_frame_ventanas.h"

// The program's log, in Registro_Global from before the entry point on.
static TRegistraGPS registro_programa;

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "senderix: no display. Run it under a display server, for example\n"
                 "  xvfb-run -a ./run.sh\n"
                 "or without a screen at all:\n"
                 "  QT_QPA_PLATFORM=offscreen ./run.sh\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Senderix");
  plat::Install_Qt_Platform(app);
  Instala_Ventanas_Qt();
  Registra_Lectores_Imagen();
  try {
    TAForm_DorodEDE window;
    plat::Set_Dialog_Parent(&window);
    window.show();
    return app.exec();
  } catch (const std::exception& e) {
    plat::Message_Box(e.what(), "1catch-winmain", plat::MB_OK | plat::MB_ICONERROR);
  } catch (const char* e) {
    plat::Message_Box(e, "1catch-winmain", plat::MB_OK | plat::MB_ICONERROR);
  }
  return 1;
}
