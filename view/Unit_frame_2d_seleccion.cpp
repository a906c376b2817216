// The map frame's multi-selection menu, which follows a rubber-band
// rectangle and acts on the elements inside it; waypoints and photos dragged
// from the data tree onto the map; the hint of the pointed element; and the
// window binding's answers to the mouse notices of the viewer.
#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QToolTip>

#include <memory>

#include "Config_visor.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Unit_frame_2d.h"

namespace {

// Selected track points carry this bit of their state.
constexpr uint8_t kPunto_Seleccionado = 0x20;

// A null text gives an empty string. Each '&' is removed, so the table's shortcut marks do not
// show as underlined letters in the menu.
QString Texto_Menu(const char* t) {
  QString s = QString::fromUtf8(t ? t : "");
  s.remove('&');
  return s;
}

}  // namespace

// ---------------------------------------------------------------- window binding

void TInterfaceGraficoGPSwin::Rectangulo_Seleccion_Cambia() {
  // Drawn over the screen picture by the next paint, as the zoom box is.
  if (Frame) Frame->Pide_Repintado(nullptr);
}

void TInterfaceGraficoGPSwin::Fin_Rectangulo_Seleccion(const TRectIG& r, const TPointIG& p) {
  if (Frame) Frame->Fin_Seleccion_Rectangulo(r, p);
}

// The viewer's own handling runs first, so the frame's callback already sees the result of it. The
// callback is optional and is tested before the call, as in the other notices here.
void TDatos_DorodEDEwin::Cambio_Seleccion() {
  TVisor_Senderix::Cambio_Seleccion();
  if (Frame && Frame->OnCambioSeleccion) Frame->OnCambioSeleccion();
}

void TDatos_DorodEDEwin::Cambio_Objeto_Senyalado() {
  if (Frame && Frame->OnCambioObjetoSenyalado) Frame->OnCambioObjetoSenyalado();
}

// Asks Qt for a paint of the box only; unlike Rectangulo_Seleccion_Cambia, it does not go through
// Pide_Repintado.
void TDatos_DorodEDEwin::Muestra_Goma() {
  if (Frame && Frame->PaintBoxGPS) Frame->PaintBoxGPS->update();
}

// The callback receives an empty string in place of a null text.
void TDatos_DorodEDEwin::Medicion_Terminada(const char* texto) {
  if (Frame && Frame->OnMedicionTerminada) Frame->OnMedicionTerminada(texto ? texto : "");
}

void TDatos_DorodEDEwin::Fin_Modo_Edicion() {
  if (Frame && Frame->OnFinEdicion) Frame->OnFinEdicion();
}

void TDatos_DorodEDEwin::Cambio_Intervalo() {
  if (Frame && Frame->OnCambioSubtrack) Frame->OnCambioSubtrack();
}

// Walks the tree breadth first with a list that grows while it is read. Id 0 stands for no
// element, and null is returned when nothing matches.
TElementoGPS* TDatos_DorodEDEwin::Busca_Elemento_Id(uint64_t id) {
  if (id == 0) return nullptr;
  // The data tree without the points of tracks and the insides of maps.
  VectorP<TElementoGPS> pendientes(32, 32, false);
  Lista_Hijos(pendientes);
  // Num_Elems is read again on each pass, because the children added at the end of the body must
  // be visited by this same loop.
  for (int i = 0; i < pendientes.Num_Elems(); ++i) {
    TElementoGPS* e = &pendientes.Elem(pendientes.Primer_Indice() + i);
    // The comparison comes before the type test below, so a track or a map can itself be found
    // although its contents are not searched.
    if (e->Id_Elemento() == id) return e;
    if (e->Tipo == TIPO_ELEM_VUELO || e->Tipo == TIPO_ELEM_MAPA || e->Tipo == TIPO_ELEM_RELIEVE ||
        e->Tipo == TIPO_ELEM_FLOTA)
      continue;
    e->Lista_Hijos(pendientes);
  }
  return nullptr;
}

// ---------------------------------------------------------------- multi-selection menu

void TFrame_2D::Crea_Menu_Multiseleccion() {
  // The frame is the menu's Qt parent and so deletes it, together with the actions made below.
  PopupMenuMultiSelect = new QMenu(this);
  PopupMenuMultiSelect->setObjectName("PopupMenuMultiSelect");
  // Makes one entry and ties it to a method of the frame. The inner lambda copies the method
  // pointer, since it runs long after this function has returned.
  auto item = [&](const char* nombre, const QString& caption, void (TFrame_2D::*manejador)()) {
    QAction* a = PopupMenuMultiSelect->addAction(caption);
    a->setObjectName(nombre);
    QObject::connect(a, &QAction::triggered, this, [this, manejador] { (this->*manejador)(); });
    return a;
  };
  // Captions are read from the language tables once, here, so the tables must be loaded before the
  // menu is made.
  PupupSelectCrearSubtrack =
      item("PupupSelectCrearSubtrack", Texto_Menu(Idioma_Menu.Texto(126)), &TFrame_2D::PupupSelectCrearSubtrackClick);
  PupupSelectEliminarPuntos = item("PupupSelectEliminarPuntos", Texto_Menu(Idioma_Menu.Texto(128)),
                                   &TFrame_2D::PupupSelectEliminarPuntosClick);
  PopupSelectCerrarTracks =
      item("PopupSelectCerrarTracks", Texto_Menu(Idioma_Menu.Texto(129)), &TFrame_2D::PopupSelectCerrarTracksClick);
  PopupSelectEliminarWaypoints = item("PopupSelectEliminarWaypoints", Texto_Menu(Idioma_Menu.Texto(127)),
                                      &TFrame_2D::PopupSelectEliminarWaypointsClick);
  PopupSelectGuardarObjetos = item("PopupSelectGuardarObjetos", Texto_Menu(Idioma_DorodEDE.Texto(215)), &TFrame_2D::WMMenuSeleccionCerrado);
  PopupSelectGuardarCjtoBalizas = item("PopupSelectGuardarCjtoBalizas", Texto_Menu(Idioma_Menu.Texto(130)),
                                       &TFrame_2D::PopupSelectGuardarCjtoBalizasClick);
  PopupSelectEliminarPolig =
      item("PopupSelectEliminarPolig", Texto_Menu(Idioma_DorodEDE.Texto(216)), &TFrame_2D::PopupSelectEliminarPoligClick);
  // The map index, sub-maps, DEM tools and printing are other parts of the program.
  PopupSelectBuscarMapaRect =
      item("PopupSelectBuscarMapaRect", Texto_Menu(Idioma_Menu.Texto(46)), &TFrame_2D::No_Disponible);
  PupupSelectBuscarMapaRectLista =
      item("PupupSelectBuscarMapaRectLista", Texto_Menu(Idioma_Menu.Texto(98)), &TFrame_2D::No_Disponible);
  PopupSelectCrearSubMapa = item("PopupSelectCrearSubMapa", Texto_Menu(Idioma_Mapas.Texto(144)),
                                 &TFrame_2D::PopupSelectCrearSubMapaClick);
  PopupSelectCreaSubDEM = item("PopupSelectCreaSubDEM", Texto_Menu(Idioma_Relieves.Texto(136)),
                               &TFrame_2D::PopupSelectCreaSubDEMClick);
  PopupSelectCreaSubMapaPDA = item("PopupSelectCreaSubMapaPDA", Texto_Menu(Idioma_VetraPocketComm.Texto(3)),
                                   &TFrame_2D::PopupSelectCreaSubMapaPDAClick);
  PopupSelectCreaSubDEM_PDA = item("PopupSelectCreaSubDEM_PDA", Texto_Menu(Idioma_VetraPocketComm.Texto(14)),
                                   &TFrame_2D::PopupSelectCreaSubDEM_PDAClick);
  PopupSelectImprimir =
      item("PopupSelectImprimir", Texto_Menu(Idioma_Menu.Texto(153)), &TFrame_2D::PopupSelectImprimirClick);
  PopupSelectFixDemHoles =
      item("PopupSelectFixDemHoles", "Fix Dem Holes", &TFrame_2D::PopupSelectFixDemHolesClick);
}

// Shared handler of the map search entries: it tells the user, then ends the selection as a
// finished command would.
void TFrame_2D::No_Disponible() {
  if (visor_) visor_->Mensaje("This command is not available in this version", Idioma_DorodEDE.Texto(1), 64);
  WMMenuSeleccionCerrado();
}

// Decides which entries are visible from the element types in the multi-selection. With one track
// and two waypoints, for example, the track and waypoint entries appear, while those for
// polylines, sub-maps and DEMs stay hidden. The map search and printing entries do not depend on
// the selection.
void TFrame_2D::Prepara_Menu_Multiseleccion() {
  bool tracks = false, balizas = false, polilineas = false, relieve = false, submapa = false;
  int mapas = 0;
  for (TElementoGPS* e : visor_->Multiseleccion) {
    if (!e) continue;
    switch (e->Tipo) {
      case TIPO_ELEM_VUELO: tracks = true; break;
      case 2:
      case 3:
      case 4:
      case 5: balizas = true; break;
      case TIPO_ELEM_POLILINEA: polilineas = true; break;
      case TIPO_ELEM_RELIEVE: relieve = true; break;
      case TIPO_ELEM_MAPA:
        ++mapas;
        if (!e->Esta_Vacio()) submapa = true;
        break;
      default: break;
    }
  }
  // The sub-map entries need exactly one selected map, and that map must not be empty. With two
  // maps they are hidden even if one of them has content.
  if (mapas > 1) submapa = false;
  PupupSelectCrearSubtrack->setVisible(tracks);
  PupupSelectEliminarPuntos->setVisible(tracks);
  PopupSelectCerrarTracks->setVisible(tracks);
  PopupSelectEliminarWaypoints->setVisible(balizas);
  PopupSelectGuardarCjtoBalizas->setVisible(balizas);
  PopupSelectGuardarObjetos->setVisible(false);
  PopupSelectEliminarPolig->setVisible(polilineas);
  PopupSelectBuscarMapaRect->setVisible(true);
  PupupSelectBuscarMapaRectLista->setVisible(true);
  PopupSelectImprimir->setVisible(true);
  PopupSelectCrearSubMapa->setVisible(submapa);
  PopupSelectCreaSubMapaPDA->setVisible(submapa);
  PopupSelectCreaSubDEM->setVisible(relieve);
  PopupSelectCreaSubDEM_PDA->setVisible(relieve);
  PopupSelectFixDemHoles->setVisible(relieve);
  for (QAction* a : PopupMenuMultiSelect->actions()) a->setEnabled(true);
}

// Called when the rubber band is released. The corners may come in either order, depending on the
// drag direction, so the rectangle is normalised before its size is used.
void TFrame_2D::Fin_Seleccion_Rectangulo(const TRectIG& rect, const TPointIG& fin) {
  if (!visor_) return;
  TRectIG r = rect;
  r.Normaliza();
  visor_->Selecciona_Rectangulo(r);
  // The selection has already been applied at this point; a rectangle of 4 pixels or less on
  // either side only skips the menu. A drag of 200 by 3 therefore selects but offers no commands.
  if (r.Ancho() <= 4 || r.Alto() <= 4) return;
  // While a set is being edited the rectangle serves only to select: the picture is repainted and
  // no menu opens.
  if (visor_->Cjto_Editado) {
    visor_->Repinta(nullptr);
    Modo_Seleccion();
    return;
  }
  Prepara_Menu_Multiseleccion();
  // exec blocks until the menu closes, and the handler of the chosen entry runs before it returns.
  if (Muestra_Menus) PopupMenuMultiSelect->exec(PaintBoxGPS->mapToGlobal(QPoint(fin.x, fin.y)));
  // Posted rather than called, so the closing work waits for the message loop. It is posted
  // whether an entry was chosen, the menu was dismissed or menus are switched off.
  plat::Post_Message(handle_, WM_MENU_SELECCION_CERRADO);
}

// Common end of a selection command. The box flag is dropped before the repaint is requested, so
// the new picture is made without the rectangle. It can run twice for one menu, since some
// handlers call it directly; the second time the list is simply empty already.
void TFrame_2D::WMMenuSeleccionCerrado() {
  if (visor_) visor_->Multiseleccion.Vacia();
  if (dc_) dc_->Dibuja_Caja = false;
  Modo_Seleccion();
  Pide_Repintado(&Repintado_Normal);
}

// Turns the selected points of a single track into the viewer's interval. The track itself is not
// changed.
void TFrame_2D::PupupSelectCrearSubtrackClick() {
  TVolGPS* track = nullptr;
  for (TElementoGPS* e : visor_->Multiseleccion) {
    if (!e || e->Tipo != TIPO_ELEM_VUELO) continue;
    // A second track in the selection abandons the command before the interval is touched, since
    // the interval is taken from one track only.
    if (track) return;
    track = static_cast<TVolGPS*>(e);
  }
  if (!track) return;
  int primero = -1, ultimo = -1;
  {
    // The inner braces end the life of this object before the interval is set and the change
    // announced.
    TThreadBlockElem bloqueo(track, false);
    for (int i = 0; i < track->Num_Puntos(); ++i)
      if (track->Existe_Punto(i) && (track->Punto(i).Estado & kPunto_Seleccionado)) {
        // Only the first and last selected points count. If points 10, 12 and 40 are selected, the
        // interval runs from 10 to 40 and includes the unselected ones between.
        if (primero < 0) primero = i;
        ultimo = i;
      }
  }
  if (primero < 0) return;
  TIntervaloTracks& iv = visor_->Intervalo;
  // A track without times can only be delimited by distance along it; otherwise the limits are UTC
  // seconds. Por_Distancia must match the unit stored in Inicio and Fin.
  if (!track->Tiene_Tiempos()) {
    iv.Inicio = track->Distancia_Punto(primero);
    iv.Fin = track->Distancia_Punto(ultimo);
    iv.Por_Distancia = true;
  } else {
    iv.Inicio = track->Hora_UTC_Punto(primero).Segundos();
    iv.Fin = track->Hora_UTC_Punto(ultimo).Segundos();
    iv.Por_Distancia = false;
  }
  visor_->Cambio_Intervalo();
  visor_->Pide_Repintado(nullptr);
}

void TFrame_2D::PupupSelectEliminarPuntosClick() {
  VectorP<TElementoGPS> lista(10, 10, false);
  // The swap empties Multiseleccion before anything is deleted, so it keeps no pointers to removed
  // elements. The other deleting commands do the same.
  lista.Intercambia(visor_->Multiseleccion);
  for (TElementoGPS* e : lista) {
    // Membership is checked again for each element, because an earlier step of the loop may have
    // changed the document.
    if (!e || e->Tipo != TIPO_ELEM_VUELO || !visor_->Contiene_Elemento(e)) continue;
    auto* t = static_cast<TVolGPS*>(e);
    // A refusal stops the whole command: this track and those after it keep their points, while
    // tracks already handled stay changed.
    if (!visor_->Pregunta_Perder_Firma(t, false)) break;
    bool borrado = false;
    // Goes from the last point to the first, so a removal does not shift the indices still to be
    // visited. Going forward, removing point 3 would bring point 4 into its place and the loop
    // would step over it.
    for (int i = t->Num_Puntos() - 1; i >= 0; --i)
      if (t->Existe_Punto(i) && (t->Punto(i).Estado & kPunto_Seleccionado)) {
        t->Borra_Punto(i, false);
        borrado = true;
      }
    // Recalculation and the change notice are done once per track, after all its removals, and not
    // at all for a track that lost no point.
    if (borrado) {
      t->Recalculate(true);
      t->Marca_Modificado();
      visor_->Datos_Cambiados(t);
    }
  }
  visor_->Pide_Repintado(&Repintado_Normal);
}

// Closes the selected tracks one by one. When the save question returns false, that track stays
// open and the loop goes on with the next. The view is then fitted again to what remains.
void TFrame_2D::PopupSelectCerrarTracksClick() {
  VectorP<TElementoGPS> lista(10, 10, false);
  lista.Intercambia(visor_->Multiseleccion);
  for (TElementoGPS* e : lista)
    if (e && e->Tipo == TIPO_ELEM_VUELO && visor_->Contiene_Elemento(e) &&
        visor_->Pregunta_Guardar_Si_Modificado(e, true))
      visor_->Borra_Elemento(e);
  visor_->Zoom_Todo(false, nullptr);
}

void TFrame_2D::PopupSelectEliminarWaypointsClick() {
  VectorP<TElementoGPS> lista(10, 10, false);
  lista.Intercambia(visor_->Multiseleccion);
  for (TElementoGPS* e : lista)
    if (e && e->Tipo == TIPO_ELEM_BALIZA && visor_->Contiene_Elemento(e)) visor_->Borra_Elemento(e);
  visor_->Pide_Repintado(&Repintado_Normal);
}

// Builds a temporary set from copies, so the selected waypoints stay where they are in the
// document. The set is destroyed on return, after it has been saved.
void TFrame_2D::PopupSelectGuardarCjtoBalizasClick() {
  auto conjunto = std::make_unique<TBalizas>(nullptr, 0);
  for (TElementoGPS* e : visor_->Multiseleccion)
    if (e && e->Tipo == TIPO_ELEM_BALIZA) {
      auto* b = new TBaliza(nullptr);
      b->Copia(*static_cast<TBaliza*>(e));
      conjunto->Inserta_Baliza(b, -1, false);
    }
  // Emptied only now, because the loop above reads the selection. With no waypoint in it the
  // command ends here and nothing is saved.
  visor_->Multiseleccion.Vacia();
  if (conjunto->Num_Balizas() == 0) return;
  Modo_Seleccion();
  conjunto->Pon_Flag(FLAG_ELEM_NUEVO, true);
  visor_->Guarda_Elemento(conjunto.get());
  visor_->Datos_Cambiados(nullptr);
}

void TFrame_2D::PopupSelectEliminarPoligClick() {
  VectorP<TElementoGPS> lista(10, 10, false);
  lista.Intercambia(visor_->Multiseleccion);
  for (TElementoGPS* e : lista)
    if (e && e->Tipo == TIPO_ELEM_POLILINEA && visor_->Contiene_Elemento(e)) visor_->Borra_Elemento(e);
  visor_->Pide_Repintado(&Repintado_Normal);
}

// ---------------------------------------------------------------- drops from the data tree

TElementoGPS* TFrame_2D::Elemento_Arrastrable(const QByteArray& datos, const TPointIG& p) {
  // Shared test of hovering and dropping, so both accept the same things. The dragged data is the
  // element's id as decimal text.
  if (!visor_ || visor_->Sin_Referencia()) return nullptr;
  bool ok = false;
  const uint64_t id = datos.trimmed().toULongLong(&ok);
  if (!ok) return nullptr;
  // The element is looked up by id on each call, so one deleted during the drag gives null instead
  // of a stale pointer.
  TElementoGPS* e = visor_->Busca_Elemento_Id(id);
  if (!e || !visor_->Contiene_Elemento(e)) return nullptr;
  if (e->Tipo != TIPO_ELEM_BALIZA && e->Tipo != TIPO_ELEM_FOTO) return nullptr;
  TPuntoCoord c;
  // The coordinate is thrown away; the conversion only proves that the pointer is at a place with
  // coordinates.
  if (!dc_->Pixel_a_Coord(p, c)) return nullptr;
  return e;
}

// Draws a line from the element's present position to the pointer as a preview, without moving
// anything. The result tells whether a drop would be accepted, and is true even when no line can
// be drawn.
bool TFrame_2D::Arrastre_Sobre(const QByteArray& datos, const TPointIG& p) {
  TElementoGPS* e = Elemento_Arrastrable(datos, p);
  if (!e) return false;
  if (dc_->Get_Canvas()) {
    // The line of the previous pointer position is erased first; otherwise each move would leave
    // one more line on the map.
    dc_->Borra_Dibujo_XOR();
    dc_->Inicia_Dibujo_XOR();
    TPointIG q;
    if (TPuntoCoord* c = e->Coordenada(); c && dc_->Coord_a_Pixel(*c, q)) {
      dc_->Set_Pluma(TColorIG::Negro(), 1);
      dc_->Pinta_Segmento(q, p);
    }
    dc_->Fin_Dibujo_XOR();
    PaintBoxGPS->update();
  }
  return true;
}

bool TFrame_2D::Suelta(const QByteArray& datos, const TPointIG& p) {
  TElementoGPS* e = Elemento_Arrastrable(datos, p);
  if (!e) return false;
  TPuntoCoord c;
  if (!dc_->Pixel_a_Coord(p, c)) return false;
  if (dc_->Get_Canvas()) dc_->Descarta_Dibujo_XOR();
  // Must come before the move, so that undo records the element with its old position.
  visor_->Undo_Elementos.Anota_Edicion(e, UNDO_CAMBIADO);
  // A waypoint moves through its own method. For a photo the coordinate is overwritten in place,
  // so it has to be marked as modified here.
  if (e->Tipo == TIPO_ELEM_BALIZA) {
    e->Mueve_a(c);
  } else if (TPuntoCoord* posicion = e->Coordenada()) {
    *posicion = c;
    e->Marca_Modificado();
  }
  visor_->Datos_Cambiados(e);
  Pide_Repintado(&Repintado_Normal);
  return true;
}

// ---------------------------------------------------------------- hints

void TFrame_2D::Actualiza_Hint(const TPointIG& p, bool arrastrando) {
  // Without a configuration object hints count as enabled. When they are switched off, the pointer
  // shape is left alone too.
  if (!visor_ || (config_visor && !config_visor->Ver_Hints_Mapa.Valor())) return;
  TElementoGPS* e = visor_->Objeto_Senyalado() ? visor_->Senyalado() : nullptr;
  if (e && !visor_->Cjto_Editado && e->Tipo != TIPO_ELEM_MAPA && e->Tipo != TIPO_ELEM_RELIEVE) {
    // The cursor is saved only on the change to the pointing hand. Passing straight from one
    // element to another must not store the hand itself as the cursor to restore.
    if (cursor_ != crHandPoint) {
      cursor_guardado_ = cursor_;
      Pon_Cursor(crHandPoint);
    }
    DString texto;
    if (visor_->Texto_Hint(texto)) {
      const QString t = QString::fromUtf8(texto.Texto());
      PaintBoxGPS->setToolTip(t);
      if (PaintBoxGPS->isVisible()) QToolTip::showText(PaintBoxGPS->mapToGlobal(QPoint(p.x, p.y)), t, PaintBoxGPS);
    }
  } else if (cursor_ == crHandPoint && !arrastrando) {
    // Reached when the pointer has left the element. During a drag this branch is skipped, so the
    // hand stays until a call without dragging.
    QToolTip::hideText();
    PaintBoxGPS->setToolTip(QString());
    // A saved closed hand belongs to a drag that is over by now, so the open hand is restored in
    // its place.
    Pon_Cursor(cursor_guardado_ == CURSOR_MANO_CERRADA ? CURSOR_MANO : cursor_guardado_);
  }
}
