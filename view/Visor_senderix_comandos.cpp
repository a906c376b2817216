// The two command dispatchers of the viewer's common core: view commands
// and commands on one element, by id. An id whose operation is not built
// answers false, as an unknown id does.
#include "Config_gps.h"
#include "Config_visor.h"
#include "Visor_senderix.h"

namespace {

// Works on the stored setting itself, so a caller that shows the value has to repaint or refresh
// the command states afterwards.
void Conmuta(TboolConfig& c) { c.Set_Valor(!c.Valor()); }

}  // namespace

// The mobile and service commands are asked first, so an id that one of them runs never reaches
// the switches here. True means that the id was run, not that the operation succeeded.
bool TVisor_Senderix_Comun::Ejecuta_Comando(int id, int flag, const char* texto) {
  if (Ejecuta_Comando_Movil(id, flag, texto)) return true;
  if (Ejecuta_Comando_Servicios(id, nullptr, flag, texto)) return true;
  TConfigVisor* cv = config_visor;
  switch (id) {
    case 101: Zoom_Amplia(nullptr, true, -1); return true;
    case 102: Zoom_Reduce(nullptr, true, -1); return true;
    case 106: Ver_Todo(); return true;
    case 119: Zoom_Escala_Mapa(2); return true;
    case 120: Zoom_Escala_Mapa(1); return true;
    case 121: Zoom_Escala_Mapa(0.5); return true;
    case 122: Zoom_Escala_Mapa(0.25); return true;
    case 124: Zoom_Escala_Mapa(0.75); return true;
    case 127: Zoom_Previo(); return true;
    case 130: Conmuta_Cursor_Teclas(); return true;
    case 502: Pregunta_Guardar_Todo(true); return true;
    // The list entry is counted from 1: id 510 opens entry 1 and id 519 entry 10.
    case 510: case 511: case 512: case 513: case 514:
    case 515: case 516: case 517: case 518: case 519: Abre_Reciente(id - 510 + 1); return true;
    // This setting lives in config, not in config_visor, so it is handled before the check on cv;
    // without config the id answers false.
    case 129:
      if (!config) return false;
      Conmuta(config->Vision_Nocturna);
      Repinta(&Repintado_Normal);
      return true;
    default: break;
  }
  // Every case below writes through cv, so without a viewer configuration these ids answer as
  // unknown ones do.
  if (!cv) return false;
  switch (id) {
    case 107: Conmuta(cv->Ver_Hints_Mapa); Actualiza_Estado_Comandas(); return true;
    case 117:
      Conmuta(cv->Pintar_mapas_halftone);
      Repinta(&Repintado_Normal);
      Actualiza_Estado_Comandas();
      return true;
    // 206 and 231 share one setting with the values 0, 1 and 2, so choosing one replaces the other
    // and repeating it returns to 0. From 2, id 206 gives 1, and a second 206 gives 0.
    case 206:
      cv->CambioMapa_MovingMap.Set_Valor(cv->CambioMapa_MovingMap.Valor() == 1 ? 0 : 1);
      Actualiza_Estado_Comandas();
      return true;
    case 231:
      cv->CambioMapa_MovingMap.Set_Valor(cv->CambioMapa_MovingMap.Valor() == 2 ? 0 : 2);
      Actualiza_Estado_Comandas();
      return true;
    case 213:
      Conmuta(cv->Mostrar_Vectores_Vel_Accel);
      Repinta(&Repintado_Normal);
      Actualiza_Estado_Comandas();
      return true;
    // The ids run against the stored values: 216 stores 3, 217 stores 2, 218 stores 1 and 219
    // stores 0.
    case 216: case 217: case 218: case 219:
      cv->ModoDesplaza_MovingMap.Set_Valor(219 - id);
      Actualiza_Estado_Comandas();
      return true;
    case 220: Conmuta(cv->Mostrar_Radio_Giro); Repinta(nullptr); Actualiza_Estado_Comandas(); return true;
    case 221:
      Conmuta(cv->GiraMapa_MovingMap);
      if (!cv->GiraMapa_MovingMap.Valor()) {
        // Not 0: the view must still be recomputed as turned once.
        Dc->Rotacion_Usuario = 0.01;
        Dc->Zoom(1.0, nullptr);
      }
      return true;
    case 222: Conmuta(cv->Usar_Linea_Proa); Repinta(nullptr); Actualiza_Estado_Comandas(); return true;
    case 226: Conmuta(cv->Elastic_Line); Actualiza_Estado_Comandas(); return true;
    case 260: Conmuta(cv->GPRS_Sending_Enabled); return true;
    case 329: Conmuta(cv->Pintar_RecuadrosMapas); Repinta(&Repintado_Normal); return true;
    case 652: Conmuta(cv->Pintar_Grid_Todo__DEM); Repinta(&Repintado_Normal); return true;
    default: return false;
  }
}

bool TVisor_Senderix_Comun::Ejecuta_Comando_Elemento(int id, TElementoGPS* elem, int flag, const char* texto) {
  if (!elem) return Ejecuta_Comando(id, flag, texto);
  if (Ejecuta_Comando_Elemento_Movil(id, elem)) return true;
  // The services see the element here. If they decline and the switch does not know the id either,
  // Ejecuta_Comando asks them again with a null element.
  if (Ejecuta_Comando_Servicios(id, elem, flag, texto)) return true;
  switch (id) {
    case 361: Abre_Mapa_Indice(elem); return true;
    case 367:
    case 375:
    case 870: return true;
    default: return Ejecuta_Comando(id, flag, texto);
  }
}
