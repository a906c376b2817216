/*
 * Handles command 583 by finding the active element's waypoint and passing its link to the shell,
 * with an error box if that fails.
 */
#include "Unit_form_principal_enlaces.h"

#include <string>

#include "Baliza.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

void Instala_Enlace_Waypoint(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  // The handler keeps a bare pointer to the window, so it must not run once the window is
  // destroyed.
  ventana.Ejecutor().Pon_Manejador(583, [w](const TPeticionComanda&) -> TElementoGPS* {
    TDatos_DorodEDEwin* visor = w->Visor();
    TBaliza* baliza = visor ? visor->Busca_Baliza(visor->Activo()) : nullptr;
    // With no waypoint active, or an empty link, the command ends silently.
    if (!baliza || baliza->Enlace.Es_Vacia()) return nullptr;
    const std::string enlace = baliza->Enlace.Texto();
    // Nothing took the link: the user is told which one.
    if (!TAForm_DorodEDE::Abre_Con_Shell(enlace))
      plat::Message_Box(std::string(Idioma_Balizas.Texto(61)) + "\n" + enlace, Idioma_DorodEDE.Texto(1),
                        plat::MB_OK | plat::MB_ICONERROR);
    return nullptr;
  });
}
