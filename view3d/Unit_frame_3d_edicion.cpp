// Picking and editing in the 3D frame as the window shows them: the right
// click's selection and context menu, built from the viewer's commands for
// the element with their states and icons, the colour-by-field submenu and
// the recent files; the double click's default command; the ground under a
// pixel; the markers of the new-element position, of the selected waypoint,
// of a waypoint being moved (with its measure text) and the fence of a
// route point being placed.
#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>

#include <GL/gl.h>

#include "Baliza.h"
#include "Campos.h"
#include "Capas_3d.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Modelo_3d_comun.h"
#include "Modelo_visor_3d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"

namespace {

// Without a configuration this is false, so the new-element marker falls back to axes in the
// working projection.
bool Modo_Espacio() { return config && config->Space_3D_Enabled.Valor(); }

}  // namespace

// Hook shared by all frames. While none is installed, the editor's call through Crea_Edicion
// answers false, as if the dialog had changed nothing.
std::function<bool(QWidget*, TVisor_Senderix*, TVolGPS&, int)> TFrame_3D::Dialogo_Punto_Track;

// Ties the editor to this frame through callbacks. Each lambda captures the raw this pointer, so
// the returned object must not be used after the frame is gone.
TEdicion_Frame_3D TFrame_3D::Crea_Edicion() {
  TEdicion_Frame_3D e(dc_, camara_, nucleo_);
  e.Terreno_Pixel = [this](int x, int y, TPuntoCoord& c) { return Punto_Terreno(x, y, c); };
  e.Lee_Matrices = [this](TProyector_3D& p) {
    // The camera's matrices as OpenGL holds them, read once per search.
    if (!dc_.Hay_Contexto()) {
      // With no context there is nothing to ask OpenGL for, so the projector is filled from dc_
      // and no gl call is made.
      p.Desde_Contexto(dc_);
      return;
    }
    // glGet reads whichever context is current. Without this call the matrices could be those of
    // another view.
    dc_.Activa_Contexto();
    double mv[16], pr[16];
    int vista[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vista);
    p.Pon_Matrices(mv, pr, vista, dc_.Alto());
  };
  e.Comanda_Host = [this](int id) {
    if (OnComanda) OnComanda(this, id, 0, false);
  };
  e.Repinta = [this] { Repintate(); };
  e.Dialogo_Punto_Track = [this](TVolGPS& track, int punto) {
    return Dialogo_Punto_Track && Dialogo_Punto_Track(this, visor_, track, punto);
  };
  // The viewer hands the file name back through the pointer; without a viewer the result stays an
  // empty string.
  e.Abre_Fichero_Coord = [this](const TPuntoCoord& c) {
    DString nombre;
    if (visor_) visor_->Cambia_Mapa_Indice(c, 2, 0, &nombre, 1);
    return nombre;
  };
  e.Reinicia_Vista = [this] { Inicia_3D(2, false); };
  return e;
}

// Finds the ground under a window pixel. A layered model answers by itself; otherwise a ray is
// cast through the loaded reliefs. On false the caller must not rely on c.
bool TFrame_3D::Punto_Terreno(int x, int y, TPuntoCoord& c) {
  if (!visor_ || !iniciado_ || !dc_.Hay_Contexto()) return false;
  dc_.Activa_Contexto();
  if (!dc_.Actualiza()) return false;
  if (modelo_ && modelo_->capas)
    return modelo_->capas->Punto_Terreno_Pantalla(dc_, *visor_, vector2D(x, y), c, true);
  // The classic model: the same ray through the reliefs in the working projection.
  vector3D cerca, lejos;
  // Window depths 0 and 1 are the near and far ends of the pixel's line of sight. Both have to
  // unproject, as two points are needed to define the ray.
  if (!dc_.Desproyecta(vector3D(x, y, 0), cerca, true) || !dc_.Desproyecta(vector3D(x, y, 1.0), lejos, true))
    return false;
  return modelo3d::Suelo_Rayo(visor_->Relieves, cerca, lejos, proyeccion_, true, c);
}

// ---------------------------------------------------------------------------
void TFrame_3D::PaintBox3DContextPopup(int x, int y) {
  // Cleared ahead of the early returns, so that the drag mode ends with the button even when no
  // menu follows.
  modo_arrastre_ = 0;
  if (pantalla_completa_ || !visor_ || !iniciado_) return;
  // A release away from the press ended a drag of the view: no menu.
  if (x != pulsacion_.x || y != pulsacion_.y) return;
  // The pixel is noted both in the editor and in the frame before the selection, so that later
  // commands refer to the place clicked and not to where the mouse has gone since.
  edicion_.Pulsacion = TPointIG{x, y};
  punto_popup_ = TPointIG{x, y};
  if (!Selecciona_Punto(x, y)) return;
  // Set before the repaint so the marker shows while the menu is open. exec blocks until the menu
  // closes, and only then is the flag taken back and the view painted without the marker.
  edicion_.Marca_Nuevo = true;
  Repintate();
  Crea_Menu_Contextual();
  if (menu_contextual_) {
    dc_.Viajando = false;
    menu_contextual_->exec(PaintBox3D->mapToGlobal(QPoint(x + 4, y + 4)));
  }
  edicion_.Marca_Nuevo = false;
  Repintate();
}

// Uses the same selection and command list as the right click but shows no menu: the default
// command runs at once through Ejecuta_Comanda instead of being posted.
void TFrame_3D::PaintBox3DDblClick(int x, int y) {
  if (!visor_ || !iniciado_) return;
  edicion_.Pulsacion = TPointIG{x, y};
  punto_popup_ = TPointIG{x, y};
  if (!Selecciona_Punto(x, y)) return;
  TVectorComandas comandas;
  visor_->Crea_Menu_Moviles(comandas, true, false, nullptr);
  const int id = comandas.Comanda_Defecto();
  // An empty list, or one whose default id is zero or negative, makes the double click do nothing
  // beyond the selection.
  if (comandas.Num_Elems() > 0 && id > 0) Ejecuta_Comanda(id, false);
}

void TFrame_3D::Crea_Menu_Contextual() {
  // A menu of an earlier element never stands for this one.
  menu_contextual_ = nullptr;
  if (!visor_) return;
  TVectorComandas comandas;
  visor_->Crea_Menu_Moviles(comandas, true, false, nullptr);
  if (comandas.Num_Elems() == 0) return;
  // PopupMenuNew is reused for each element, so its old actions go first. menu_colorear_ pointed
  // into that old content and is reset with it, or Marca_Menu_Colorear would tick a submenu no
  // longer on show.
  PopupMenuNew->clear();
  menu_colorear_ = nullptr;
  Anade_Items_Menu(comandas, PopupMenuNew, false);
  menu_contextual_ = PopupMenuNew;
}

// Turns the command list into menu actions, calling itself for nested lists. The order of the
// tests matters: separators, the recent files, the colour submenu and plain submenus each end with
// continue, so only ordinary commands get state, icon, shortcut and bold type. Actions carry their
// id as data.
void TFrame_3D::Anade_Items_Menu(const TVectorComandas& comandas, QMenu* padre, bool sin_imagenes) {
  for (int i = 0; i < comandas.Num_Elems(); ++i) {
    if (!comandas.Existe(i)) continue;
    const TItemComanda& item = comandas.Elem_Const(i);
    DString texto = item.Texto([](int id, DString& t) { Texto_Comanda_3D(id, t); });
    Idioma_Def_GPS.Expande_Referencia(texto);
    texto.Quita_Blancos();
    const QString caption = QString::fromUtf8(texto.Texto());
    const int id = item.Id;
    if (id == kComanda_Separador) {
      padre->addSeparator()->setData(id);
      continue;
    }
    if (id == 509) {
      // Ten places the recent-files list names.
      TConfigRecent* recientes = config ? &config->Recent_Files.Recent : nullptr;
      for (int n = 0; n < 10; ++n) {
        // The caption is a placeholder: an entry with no file keeps it but is hidden. Entry n
        // answers to command 510 + n, so the fourth file, n = 3, posts 513. Without a
        // configuration all ten are hidden.
        QAction* a = padre->addAction("!!!!");
        a->setData(510 + n);
        const bool hay = recientes && recientes->Tiene_Entrada(n);
        if (hay) a->setText(QString::fromUtf8(recientes->Elem(n).Texto()));
        a->setVisible(hay);
        connect(a, &QAction::triggered, this,
                [this, n] { plat::Post_Message(handle_, WM_COMANDA_3D, uint64_t(510 + n), 0); });
      }
      continue;
    }
    if (id == 711) {
      menu_colorear_ = padre->addMenu(caption);
      menu_colorear_->menuAction()->setData(id);
      // Filled from the colourable fields, not from item.Submenu. The tick comes afterwards
      // because it is worked out from the actions already in the submenu.
      Anade_Menu_Colorear(menu_colorear_, true);
      Marca_Menu_Colorear();
      continue;
    }
    if (item.Submenu) {
      QMenu* sub = padre->addMenu(caption);
      sub->menuAction()->setData(id);
      Anade_Items_Menu(*item.Submenu, sub, false);
      continue;
    }
    TEstadoComanda3D e;
    Estado_Comanda(id, e);
    QAction* a = padre->addAction(caption);
    a->setData(id);
    a->setVisible(e.Visible);
    a->setEnabled(e.Activo);
    // Only types 1 and 2 can hold a tick; for other types Marcado affects nothing but the icon.
    if (e.Tipo == 1 || e.Tipo == 2) {
      a->setCheckable(true);
      a->setChecked(e.Marcado);
    }
    if (!sin_imagenes && Icono_Comanda) a->setIcon(Icono_Comanda(id, e.Marcado));
    // Shown beside the caption; the keys themselves are matched by the window that owns them.
    if (Atajo_Comanda) a->setShortcut(Atajo_Comanda(id));
    if (item.Defecto) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    // The toolbar's way: the command runs from the frame's own queue.
    connect(a, &QAction::triggered, this, [this, id] { plat::Post_Message(handle_, WM_COMANDA_3D, uint64_t(id), 0); });
  }
}

// Each action stores its field id as data, which Marca_Menu_Colorear reads back to find the one in
// use. The entry for no field is stored as -1.
void TFrame_3D::Anade_Menu_Colorear(QMenu* menu, bool con_ninguno) {
  auto anade = [this, menu](int campo, const QString& texto) {
    QAction* a = menu->addAction(texto);
    a->setCheckable(true);
    a->setData(campo);
    connect(a, &QAction::triggered, this, [this, campo] { Colorea_Por_Campo(campo); });
  };
  if (con_ninguno) anade(-1, QString::fromUtf8(Idioma_Menu.Texto(66)));
  TCampos campos;
  Lista_Campos_Colorear(campos);
  // The list's indices need not start at zero and may have gaps, hence the offset and the Existe
  // test.
  for (int i = campos.Primer_Indice(); i < campos.Primer_Indice() + campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    DString nombre;
    Nombre_Campo(campos.Elem(i).Id, nombre);
    anade(campos.Elem(i).Id, QString::fromUtf8(nombre.Texto()));
  }
}

void TFrame_3D::Marca_Menu_Colorear() {
  if (!menu_colorear_) return;
  const QList<QAction*> acciones = menu_colorear_->actions();
  // One value is kept per action, in menu order, so the index that comes back can be compared
  // directly with the action's position. At most one action ends up ticked; without a
  // configuration the search is for -1, the entry for no field.
  std::vector<int> campos;
  for (QAction* a : acciones) campos.push_back(a->data().toInt());
  const int marcado = Indice_Marca_Colorear(campos, config ? config->Colorear.Valor() : -1);
  for (int i = 0; i < int(acciones.size()); ++i) acciones[i]->setChecked(i == marcado);
}

void TFrame_3D::Colorea_Por_Campo(int campo) {
  if (!visor_) return;
  // The viewer takes the new field first, since the 3D tracks are then rebuilt from it; a repaint
  // alone would show the old colours.
  visor_->Colorea_Por_Campo(campo);
  Regenera_Tracks_3D();
  Repintate();
}

// ---------------------------------------------------------------------------
void TFrame_3D::Arrastra_Edicion(int x, int y) {
  // Mode 9 moves an existing waypoint; any other mode reaching here places a route point.
  if (modo_arrastre_ == 9) {
    Mueve_Waypoint(x, y, false);
    return;
  }
  TPuntoCoord c;
  // Off the ground the last good position is kept, so the fence stays where it was instead of
  // jumping.
  if (!Punto_Terreno(x, y, c)) return;
  hover_ = true;
  punto_hover_ = c;
  edicion_.Arrastre_Ruta = true;
  edicion_.Posicion_Arrastre = c;
}

void TFrame_3D::Pinta_Marca_Nuevo(IDC_3D_Coords& dc) {
  if (!edicion_.Marca_Nuevo) return;
  vector3D p(0, 0, 0);
  if (!proyeccion_.Grados_a_Proyeccion(edicion_.Posicion_Nuevo, p, -1)) return;
  // Ends of the six arms: 0 to 2 on the positive side of the three axes, 3 to 5 on the negative.
  // Both branches fill them in this order.
  vector3D brazos[6];
  const double paso = TEdicion_Frame_3D::Brazo_Marca_Nuevo;
  if (Modo_Espacio()) {
    if (!dc.Ejes_En_Punto(edicion_.Posicion_Nuevo, brazos, paso) ||
        !dc.Ejes_En_Punto(edicion_.Posicion_Nuevo, brazos + 3, -paso))
      return;
  } else {
    for (int i = 0; i < 2; ++i) {
      const double s = i == 0 ? paso : -paso;
      brazos[i * 3] = p + vector3D(s, 0, 0);
      brazos[i * 3 + 1] = p + vector3D(0, s, 0);
      brazos[i * 3 + 2] = p + vector3D(0, 0, s);
    }
  }
  dc.Asigna_Color(TColorIG::Negro());
  dc.Grosor_Linea(1);
  for (const vector3D& b : brazos) dc.Pinta_Linea(b, p);
}

void TFrame_3D::Pinta_Marca_Esfera(IDC_3D_Coords& dc, const TPuntoCoord& c, vector3D& centro) {
  TPuntoCoord alto = c;
  double h = 0;
  // Works on a copy, so the waypoint's own altitude is untouched. The height returned in h is not
  // needed here.
  camara_.Eleva_Sobre_Terreno(alto, TEdicion_Frame_3D::Elevacion_Marca, h);
  if (!dc.Coord_a_3D(alto, centro)) return;
  dc.Asigna_Color(TColorIG::Negro());
  dc.Grosor_Linea(1);
  dc.Pinta_Esfera(centro, TEdicion_Frame_3D::Radio_Esfera, TColorIG::Rojo(), 3, 4);
}

void TFrame_3D::Pinta_Marcas(IDC_3D_Coords& dc) {
  if (!visor_) return;
  if (edicion_.Modo_Mover != 0) {
    if (TBaliza* b = edicion_.Baliza_Movida()) {
      vector3D m(0, 0, 0), actual(0, 0, 0);
      Pinta_Marca_Esfera(dc, edicion_.Coord_Nueva, m);
      // A separate copy is brought nearer the eye for the text, while m remains the end of the
      // line to the waypoint's present place.
      vector3D etiqueta = m;
      dc.Limita_Distancia(etiqueta, TEdicion_Frame_3D::Acercamiento_Etiqueta);
      if (dc.Coord_a_3D(b->Coord, actual)) dc.Pinta_Linea(m, actual);
      dc.Asigna_Color(TColorIG::Blanco());
      dc.Pinta_Texto_3D(etiqueta, edicion_.Texto_Movimiento().Texto());
    }
  }
  TBaliza *actual = nullptr, *siguiente = nullptr;
  if (!edicion_.Baliza_Actual(actual, siguiente)) return;
  vector3D centro(0, 0, 0);
  Pinta_Marca_Esfera(dc, actual->Coord, centro);
  if (!edicion_.Arrastre_Ruta || !hover_) return;
  // The fence: rails every 50 m from the positions' own altitudes, white
  // and black by turns, and posts at the ends.
  const TPuntoCoord* puntos[3] = {&actual->Coord, &edicion_.Posicion_Arrastre, siguiente ? &siguiente->Coord : nullptr};
  vector3D bajo[3], alto[3];
  for (int k = 0; k < 3; ++k) {
    if (!puntos[k]) continue;
    TPuntoCoord c = *puntos[k];
    dc.Coord_a_3D(c, bajo[k]);
    // The top rail is number Num_Railes - 1, so the posts end exactly on it: five rails at 50 m
    // would give posts of 200 m.
    c.Altitud = float(c.Altitud + TEdicion_Frame_3D::Paso_Rail * (TEdicion_Frame_3D::Num_Railes - 1));
    dc.Coord_a_3D(c, alto[k]);
  }
  dc.Grosor_Linea(1);
  for (int r = 0; r < TEdicion_Frame_3D::Num_Railes; ++r) {
    dc.Asigna_Color(r % 2 == 0 ? TColorIG::Blanco() : TColorIG::Negro());
    vector3D v[3];
    for (int k = 0; k < 3; ++k) {
      if (!puntos[k]) continue;
      TPuntoCoord c = *puntos[k];
      // Rail 0 lies at the position's own altitude and rail 2 is 100 m above it. The sum is made
      // on a copy, leaving the waypoints as they are.
      c.Altitud = float(c.Altitud + TEdicion_Frame_3D::Paso_Rail * r);
      dc.Coord_a_3D(c, v[k]);
    }
    dc.Pinta_Linea(v[0], v[1]);
    if (siguiente) dc.Pinta_Linea(v[1], v[2]);
  }
  dc.Asigna_Color(TColorIG::Negro());
  for (int k = 0; k < 3; ++k)
    if (puntos[k]) dc.Pinta_Linea(bajo[k], alto[k]);
}
