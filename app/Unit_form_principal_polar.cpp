#include "Unit_form_principal_polar.h"

#include "Ejecutor_comandas.h"
#include "Polar.h"
#include "Unit_form_edit_polar.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_objetos.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

void Instala_Editor_Polar(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  ventana.Ejecutor().Pon_Manejador(724, [w](const TPeticionComanda&) -> TElementoGPS* {
    // A new polar starts from the default polar's points, under a free name.
    TPolar polar;
    if (const TPolar* defecto = TPolar::Polar_Defecto(true)) {
      polar.Puntos.Copia(defecto->Puntos);
      polar.Tipo_Formula = defecto->Tipo_Formula;
    }
    polar.Asigna_Nombre_Nuevo();
    polar.Ajusta_Formula();
    polar.Marca_Modificado();
    TForm_Edit_Polar f(polar, w);
    f.Elige_Track = [w]() -> TVolGPS* {
      TDatos_DorodEDEwin* visor = w->Visor();
      if (!visor) return nullptr;
      TForm_Seleccion_Objetos s(w);
      int fila = s.Selecciona_Track(visor);
      if (fila < 0) return nullptr;
      // The list shows the set's tracks in order, gaps left out.
      for (TVolGPS* t : visor->Vuelos.Vuelos)
        if (t && fila-- == 0) return t;
      return nullptr;
    };
    f.Edita();
    return nullptr;
  });
}
