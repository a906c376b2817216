// The viewer's own command dispatchers (view commands, commands on one
// element, commands on the multiple selection), the map's context menu and
// the document's answers as the root of the data tree. Ids the viewer does
// not take go on to the common core's dispatchers; the larger commands
// (merging maps, DEM tools, track tools, editing, the clipboard) are not
// built yet and answer false, as an unknown id does.
#include <cmath>

#include "Campos.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Mapas_dll.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Vector_comandas.h"
#include "Version_programa.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

namespace {

// 0 becomes the value, anything else 0.
void Alterna(TintConfig& c, int valor) { c.Set_Valor(c.Valor() == 0 ? valor : 0); }

}  // namespace

// ---------------------------------------------------------------- view commands

bool TVisor_Senderix::Ejecuta_Comando(int id, int flag, const char* texto) {
  // The editing, DEM and map-merging dispatchers are asked before the switches below. An id that
  // one of them takes does not get any further, so a new case here must not reuse one of theirs.
  if (Ejecuta_Comando_Edicion(id)) return true;
  if (Ejecuta_Comando_Dem(id, nullptr) || Ejecuta_Comando_Unir_Mapas(id, nullptr, texto)) return true;
  switch (id) {
    case 110:
      // The command works as a switch: with the selection mode already on, it restores the tool
      // instead.
      if (Dc->Modo == TZoomScrolls::Modo_Seleccion) {
        Restablece_Herramienta();
        return true;
      }
      Pon_Cursor_Mapa(Cursor_Zoom);
      Dc->Modo = TZoomScrolls::Modo_Seleccion;
      Submodo_Polilinea = 0;
      Actualiza_Estado_Comandas();
      return true;
    case 116: {
      // Shown in degrees and stored in radians: 1.5708 appears as about 90, and an answer of 45 is
      // stored as 0.7854.
      std::string grados = std::to_string(Dc->Rotacion_Usuario * 180.0 / M_PI);
      if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_Mapas.Texto(39), grados)) return true;
      char* fin = nullptr;
      const double g = std::strtod(grados.c_str(), &fin);
      // When fin has not moved there was no number at all, and infinities and NaN are refused as
      // well; the rotation then stays as it was. Text after a number is ignored, so "45x" gives
      // 45.
      if (fin == grados.c_str() || !std::isfinite(g)) return true;
      Dc->Rotacion_Usuario = g * M_PI / 180.0;
      Dc->Zoom(1.0, nullptr);
      return true;
    }
    case 255: return true;
    case 353: Cierra_Mapa_Cursor(); return true;
    case 351: {
      // The indexed map that best covers the cursor's place at the view's scale.
      TStringNomFitx fichero;
      if (!Indice_Mapas || Indice_Mapas->Mejor_Mapa_Punto(Coord_Lectura, false, Dc->Escala(), 2, &fichero) < 0 ||
          fichero.Es_Vacio())
        return true;
      Abre_Mapa(fichero.Texto(), 2, true, nullptr);
      Guarda_Directorio_Reciente(fichero.Texto());
      return true;
    }
    case 1636: return true;
    case 1612: Parte_Polilinea(); return true;
    case 1613: Une_Polilineas(); return true;
    default: break;
  }
  // Without a configuration these ids fall through to the last switch and, from there, to the
  // common dispatcher.
  if (config) {
    switch (id) {
      case 710:
        config->Ignore_Error_Points2.Set_Valor(!config->Ignore_Error_Points2.Valor());
        Repinta(&Repintado_Normal);
        Actualiza_Estado_Comandas();
        return true;
      case 712:
        Alterna(config->Enviar_Pos_Animacion, 1);
        Actualiza_Estado_Comandas();
        return true;
      case 730:
        // Shares its setting with 712, which uses 1. Since Alterna sets any non-zero value to 0,
        // this command run while the setting is 1 turns it off rather than to 2; a second run
        // gives 2.
        Alterna(config->Enviar_Pos_Animacion, 2);
        Actualiza_Estado_Comandas();
        return true;
      case 731:
        Alterna(config->Enviar_Pos_AnimacionPDA, 1);
        Actualiza_Estado_Comandas();
        return true;
      default: break;
    }
  }
  switch (id) {
    case 1634: {
      // Read before the tool is reset and notified, so that a change of Submodo_Polilinea during
      // that call can't upset the switch.
      const bool estaba = Submodo_Polilinea == 3;
      Dc->Modo = TZoomScrolls::Modo_Normal;
      Notifica_Estado_Herramienta();
      Submodo_Polilinea = estaba ? 0 : 3;
      Repinta(nullptr);
      Actualiza_Estado_Comandas();
      return true;
    }
    case 1635:
      // Leaving submode 1 is possible at any time, but entering it needs a set being edited;
      // without one the submode stays as it is.
      if (Submodo_Polilinea == 1) {
        Submodo_Polilinea = 0;
      } else if (Cjto_Editado) {
        Submodo_Polilinea = 1;
        Repinta(nullptr);
      }
      Actualiza_Estado_Comandas();
      return true;
    case 1904:
      Modo_Edicion = Modo_Edicion == 21 ? 0 : 21;
      Notifica_Estado_Herramienta();
      Repinta(nullptr);
      Actualiza_Estado_Comandas();
      return true;
    default: return TVisor_Senderix_Comun::Ejecuta_Comando(id, flag, texto);
  }
}

// ---------------------------------------------------------------- element commands

bool TVisor_Senderix::Ejecuta_Comando_Elemento(int id, TElementoGPS* elem, int flag, const char* texto) {
  if (Ejecuta_Comando_Portapapeles(id, elem)) return true;
  if (Ejecuta_Comando_Capas(id, elem)) return true;
  if (Ejecuta_Comando_Elemento_Datos(id, elem, flag, texto) || Ejecuta_Herramienta_Track(id, elem, flag, texto))
    return true;
  if (Ejecuta_Comando_Dem(id, elem) || Ejecuta_Comando_Unir_Mapas(id, elem, texto)) return true;
  switch (id) {
    case 113:
    case 114: {
      if (!config) return false;
      const bool utm = id == 113;
      TboolConfig& pinta = utm ? config->Pinta_Rejilla_UTM : config->Pinta_Rejilla_Grados;
      TfloatConfig& escala = utm ? config->Escala_Rejilla_UTM : config->Escala_Rejilla_Grados;
      pinta.Set_Valor(!pinta.Valor());
      // A spacing too small to draw is replaced when the grid is turned on: a UTM value of 0
      // becomes 25 and a degree value of 0 becomes 1. Larger values of the user's are kept.
      if (pinta.Valor() && escala.Valor() < (utm ? 0.0001 : 0.00001)) escala.Set_Valor(utm ? 25.0 : 1.0);
      Repinta(&Repintado_Normal);
      Actualiza_Estado_Comandas();
      return true;
    }
    case 791:
      // The cast also gives null for a null element, so anything but a track is ignored and the
      // command still counts as taken.
      if (dynamic_cast<TVolGPS*>(elem)) Zoom_Todo(false, elem);
      return true;
    case 211:
    case 212: {
      // A ring that is on goes off at once; one that is off is set up first,
      // and stays off when its dialog is cancelled.
      if (!config) return false;
      TboolConfig& usar = id == 212 ? config->Usar_Anillo_Fijo : config->Usar_Anillo_Variable;
      if (usar.Valor())
        usar.Set_Valor(false);
      else
        usar.Set_Valor(visor_senderix::Dialogo_Anillos(id == 212));
      Actualiza_Estado_Comandas();
      Repinta(&Repintado_Normal);
      return true;
    }
    case 792:
    case 2212:
    case 2213: return true;
    default: return TVisor_Senderix_Comun::Ejecuta_Comando_Elemento(id, elem, flag, texto);
  }
}

// ---------------------------------------------------------------- multiple selection

bool TVisor_Senderix::Ejecuta_Comando_Seleccion(int id) {
  if (Ejecuta_Comando_Dem_Seleccion(id)) return true;
  switch (id) {
    case 123: {
      TRectCoord r;
      r.Vacia();
      for (TElementoGPS* e : Multiseleccion)
        if (e) e->Anyade_Limites(r);
      // Valido stays false when no selected element contributed limits, and the view is then left
      // alone.
      if (r.Valido) Zoom_a_Zona(r, 100.0);
      return true;
    }
    case 353:
    case 452:
    case 605:
    case 750:
    case 852: {
      // From the last to the first: a later entry may be a child of an earlier one.
      VectorP<TElementoGPS> lista(10, 10, false);
      // The deletions work on a copy that doesn't own its elements, since Borra_Elemento is what
      // removes them. The selection itself is emptied first so that it holds no pointer to a
      // deleted element.
      for (TElementoGPS* e : Multiseleccion)
        if (e) lista.Inserta(e);
      Multiseleccion.Vacia();
      // The document is asked before each deletion, because an entry may already have gone
      // together with another one.
      for (int i = lista.Num_Elems() - 1; i >= 0; --i)
        if (Contiene_Elemento(&lista.Elem(i))) Borra_Elemento(&lista.Elem(i));
      Zoom_Todo(false, nullptr);
      return true;
    }
    case 786: {
      // Closes the tracks that are not selected. Going backwards keeps the indices still to visit
      // valid after a deletion.
      for (int i = Vuelos.Vuelos.Num_Elems() - 1; i >= 0; --i) {
        if (!Vuelos.Vuelos.Existe(i)) continue;
        TVolGPS* t = &Vuelos.Vuelos.Elem(i);
        if (Multiseleccion.Busca(t) >= 0) continue;
        // A refusal at the question keeps that track only; the loop goes on with the others.
        if (Pregunta_Guardar_Si_Modificado(t, true)) Borra_Elemento(t);
      }
      Zoom_Todo(false, nullptr);
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------- closing one map

bool TVisor_Senderix::Cierra_Mapa_Cursor() {
  // With a single map neither the active element nor the cursor matters: that map is the one
  // closed, unless the question about saving is refused.
  if (Charts.Num_Mapas() == 1) {
    if (!Pregunta_Guardar_Mapas(true)) return false;
    Charts.Cierra_Todos();
    Zoom_Todo(true, nullptr);
    return true;
  }
  TMapa* mapa = dynamic_cast<TMapa*>(Activo());
  if (!mapa) {
    // The last drawn (topmost) visible map under the last cursor position.
    for (int i = Charts.Num_Mapas() - 1; i >= 0 && !mapa; --i) {
      if (!Charts.Mapas.Existe(i)) continue;
      TMapa& m = Charts.Mapa(i);
      TRectCoord r;
      r.Vacia();
      // The rectangle is emptied for each map, otherwise it would gather the limits of those
      // already tried and match too early.
      if (m.Es_Visible() && m.Anyade_Limites(r) && r.Contiene(Coord_Lectura)) mapa = &m;
    }
  }
  if (!mapa || !Pregunta_Guardar_Si_Modificado(mapa, true)) return false;
  // The edited element is released before its map is removed, so that Activo does not go on
  // pointing to it.
  if (Activo() == mapa) Set_Polilinea_Editada(nullptr);
  Charts.Quita_Mapa(mapa);
  Zoom_Todo(false, nullptr);
  Repinta(&Repintado_Normal);
  return true;
}

// ---------------------------------------------------------------- context menus

void TVisor_Senderix::Crea_Menu_Moviles(TVectorComandas& comandas, bool a, bool b, TElementoGPS* movil) {
  while (comandas.Num_Elems() > 0) comandas.Borra(comandas.Num_Elems() - 1);
  // The list was emptied above, so with the context menus turned off the caller receives an empty
  // menu.
  if (!config || !config->Use_Context_Menus.Valor()) return;
  if (!movil) movil = Activo();
  if (Cjto_Editado && !a && !b) {
    const bool seleccion = Activo() != nullptr;
    // Modes 19 and 16 fill the menu for the edited set and go on to the clipboard entries below,
    // while 14 and 17 return without them.
    if (Modo_Edicion == 19 || Modo_Edicion == 16) {
      Llena_Menu_Contextual(comandas, seleccion, Cjto_Editado);
    } else if (Modo_Edicion == 14 || Modo_Edicion == 17) {
      Llena_Menu_Contextual(comandas, seleccion);
      return;
    } else {
      Menu_Moviles_Comun(comandas, a, b, movil);
    }
  } else {
    Menu_Moviles_Comun(comandas, a, b, movil);
  }
  // An empty menu stays empty: a separator and clipboard commands alone would make it look like
  // one with content.
  if (comandas.Num_Elems() == 0) return;
  comandas.Anyade_Comanda(Separador_Menu);
  TElementoGPS* sel = Activo();
  // The mask comes from the selected element or, with none, from the view. A mask of 5 adds 1906
  // and 1908 but not 1907.
  const int mascara = sel ? sel->Comandas_Portapapeles() : Comandas_Edicion();
  if (mascara & 1) comandas.Anyade_Comanda(1906);
  if (mascara & 2) comandas.Anyade_Comanda(1907);
  if (mascara & 4) comandas.Anyade_Comanda(1908);
}

void TVisor_Senderix::Menu_Moviles_Comun(TVectorComandas& comandas, bool a, bool b, TElementoGPS* elem) {
  // Without a georeference only the b form of the menu goes on, and it skips the block of map
  // commands.
  if (Sin_Referencia() && !b) return;
  if (!b) {
    const bool es_baliza = elem && elem->Tipo == TIPO_ELEM_BALIZA;
    auto* sub = new TVectorComandas;
    // With neither a nor a waypoint the submenu gets 450, 868 and 2214; with a and a waypoint just
    // 868; with a and another element just 450. It therefore has at least one entry in each case.
    if (!es_baliza) sub->Anyade_Comanda(450);
    if (!a || es_baliza) sub->Anyade_Comanda(868);
    if (!a) sub->Anyade_Comanda(2214);
    DString titulo(Idioma_Windows.Nuevo->Texto);
    titulo.Anade("..");
    // The submenu is handed over to the command list here and is not freed in this method.
    comandas.Anyade_Submenu(titulo.Texto(), sub);
    comandas.Anyade_Comanda(152);
    if (a) comandas.Anyade_Comanda(651);
    comandas.Anyade_Comanda(351);
    comandas.Anyade_Comanda(Separador_Menu);
    comandas.Anyade_Comanda(805);
    comandas.Anyade_Comanda(235);
    comandas.Anyade_Comanda(Separador_Menu);
  }
  if (elem) {
    // The two flags travel as bits: a is 1, b is 2, and both together give 3.
    elem->Crea_Menu_Contextual(comandas, (a ? 1 : 0) | (b ? 2 : 0));
  } else if (!a) {
    comandas.Anyade_Comanda(329);
    comandas.Anyade_Comanda(339);
  }
}

// ---------------------------------------------------------------- data fields

void TVisor_Senderix::Retorna_Lista_Campos(TCampos& campos) {
  // Only two of the ids answered by Retorna_Val_Campo_Global are offered in the list; 831 and 2204
  // are answered when asked for directly.
  campos.Anyade_Campo(2201);
  campos.Anyade_Campo(2203);
}

bool TVisor_Senderix::Retorna_Val_Campo_Global(int id, TValCampo& v, bool base, bool unidad) {
  // Text and value are reset first, so a case that sets only the text leaves 0 as the number.
  v.Texto.Vacia();
  v.Pon_Valor(0);
  switch (id) {
    case 831: {
      // Counted in millions of bytes: 12,345,678 gives "12.3 MB". Without an index the field reads
      // "0.0 MB".
      const double mb = Indice_Mapas ? double(Indice_Mapas->Memoria_Usada()) / 1e6 : 0.0;
      v.Pon_Valor(mb);
      v.Texto.Formatea("%.1f MB", mb);
      return true;
    }
    case 2201:
      v.Texto = Version_Texto;
      Formatea_Valor_Campo(id, v, base, unidad);
      return true;
    case 2203: v.Texto = Lista_Mapas_PlugIn().Lista_Nombres_PlugIns(); return true;
    case 2204:
      v.Texto = Lista_Datums.Nombre_Datum(Indice_Datum_Configurado());
      Formatea_Valor_Campo(id, v, base, unidad);
      return true;
    // Other ids go to Valor_Campo with the flags packed as bits, base as 1 and unidad as 2.
    default: return Valor_Campo(id, v, (base ? 1 : 0) | (unidad ? 2 : 0));
  }
}
