// The commands of a layer set's menu in the data tree: they act on the
// polyline set that owns the layers, and on the map that holds it.
#include "Cjto_polilineas.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Proceso_lento.h"
#include "Visor_senderix.h"

namespace {

struct TSimplificacion {
  TCjtoPolilineasCoords* cjto;
  const TProyeccionVirtual* proyeccion;
  int quitados = 0;
};

bool Tarea_Simplifica(void* dato, DString& error, TMonitorProc* monitor) {
  auto* s = static_cast<TSimplificacion*>(dato);
  s->quitados = s->cjto->Simplifica(100.0, monitor, s->proyeccion);
  if (s->quitados < 0) error = "Cancelled";
  return s->quitados >= 0;
}

}  // namespace

bool TVisor_Senderix::Ejecuta_Comando_Capas(int id, TElementoGPS* elem) {
  if (id != 370 && id != 371 && id != 376 && id != 377) return false;
  auto* capas = dynamic_cast<TCapasPolilineas*>(elem);
  TCjtoPolilineasCoords* cjto = capas ? Polilineas_De_Capas(capas) : nullptr;
  // Another element, or a set of sub-layers: nothing, but handled.
  if (!cjto) return true;
  TElementoGPS* mapa = cjto->Padre();
  switch (id) {
    case 370: cjto->Ordena_Por_Capas(); break;
    case 371: cjto->Quita_Atributos_Propios(); break;
    case 376: cjto->Refresca_Capas(); break;
    default: {
      const TProyeccion* vista = Dc ? Dc->Get_Proyeccion() : nullptr;
      TSimplificacion s{cjto, vista ? vista->Proyeccion() : nullptr};
      if (!s.proyeccion) s.proyeccion = cjto->Proyeccion.Proyeccion();
      if (!s.proyeccion) return true;
      DString error;
      Ejecuta_Proceso_Lento(Tarea_Simplifica, &s, error, Idioma_Mapas.Texto(234), Idioma_DorodEDE.Texto(1));
      if (s.quitados <= 0) {
        // A cancelled run may have thinned some lines already.
        if (s.quitados < 0) Zoom_Todo(false, capas);
        return true;
      }
      break;
    }
  }
  cjto->Marca_Modificado();
  if (mapa) mapa->Marca_Modificado();
  // A map whose layers are its own (not its polyline set's).
  if (capas->Padre() != cjto && capas->Padre() != mapa) capas->Padre()->Marca_Modificado();
  Zoom_Todo(false, capas);
  return true;
}
