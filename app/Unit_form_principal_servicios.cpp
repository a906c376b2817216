// The main window's commands that hand over to the viewer's further
// services: routes and tracks sent to the GPS device (1006, 1014), the
// shapefile polygon under the cursor (1638), the maps chosen converted to
// ECW or RMAP (324).
#include <string>
#include <vector>

#include "Charts.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_pregunta_radios.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix_servicios.h"

void TAForm_DorodEDE::Instala_Comandas_Servicios() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador({1006, 1014, 1638}, [this](P p) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    visor_->Ejecuta_Comando(p.Id, p.En_Cursor ? 1 : 0, p.Texto);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(324, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    DString titulo(Idioma_Menu.Texto(3));
    titulo.Quita_Ampersand();
    titulo.Anade_Texto(" ");
    titulo.Anade_Texto(Idioma_DorodEDE.Texto(114));
    TStringNomFitx nombre;
    Vector<TStringNomFitx> nombres(5, 5);
    if (!Dialogo_Fichero(32, nombre, DIALOGO_ABRIR_VARIOS, titulo.Texto(), &nombres)) return nullptr;
    if (nombres.Num_Elems() == 0 && !nombre.Es_Vacio()) nombres.Inserta(nombre);
    if (nombres.Num_Elems() == 0) return nullptr;
    int f = 0;
    if (OnPreguntaFormatoMapas) {
      f = OnPreguntaFormatoMapas({Idioma_VetraPocketComm.Texto(7), Idioma_VetraPocketComm.Texto(8)});
    } else {
      TForm_Pregunta_Radios pregunta(this);
      Vector<DString> opciones(2, 2);
      opciones.Inserta(DString(Idioma_VetraPocketComm.Texto(7)));
      opciones.Inserta(DString(Idioma_VetraPocketComm.Texto(8)));
      if (!pregunta.Pregunta(opciones, f, Idioma_DorodEDE.Texto(1), Idioma_VetraPocketComm.Texto(9))) f = -1;
    }
    if (f < 0) return nullptr;
    // The conversion runs under the waiting window, which shows its progress.
    visor_->Guarda_Todos_ECW(nombres, f == 0 ? "RMAP" : "ecw");
    return nullptr;
  });
}
