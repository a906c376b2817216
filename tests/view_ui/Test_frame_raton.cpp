// The mouse on the 2D map frame, through Qt mouse events on its paint box:
// clicks select by the click and drag thresholds, drags pan the view and go
// back to selecting, Ctrl and Alt drags copy and move waypoints with undo
// steps, the selection rectangle picks waypoints, crossing tracks and whole
// maps and pops the multi-selection menu, point deletion stops at a refused
// signature, polylines and routes are edited with undo, hints show the
// pointed element, and waypoints are dropped from the data tree by id.
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include <cstdlib>

#include "../view/Rejilla_carreteras.h"
#include "../view/Visor_util.h"
#include "Alternativas_ruta.h"
#include "Registra.h"
#include "Ruta.h"
#include "Unit_form_alternativas_ruta.h"
#include "Unit_frame_2d.h"

namespace {

using mapa_test::En_Metros;

class Visor_Raton : public TDatos_DorodEDEwin {
 public:
  Visor_Raton() : TDatos_DorodEDEwin(0) {}
  int Mensaje(const char* texto, const char*, unsigned) override {
    preguntas.push_back(texto ? texto : "");
    return respuesta;
  }
  // The program's box that tells the length runs the posted messages while
  // it is open: what they paint is what the user sees beside it.
  void Medicion_Terminada(const char* texto) override {
    medido = texto;
    for (int i = 0; i < 5 && plat::Pump_Messages() > 0; ++i) {
    }
    pintados_al_medir = pintados;
  }
  void Pinta_Vista() override {
    ++pintados;
    TDatos_DorodEDEwin::Pinta_Vista();
  }
  void Pitido() override { ++pitidos; }
  std::vector<std::string> preguntas;
  int respuesta = 6;
  std::string medido;
  int pitidos = 0;
  int pintados = 0, pintados_al_medir = -1;
};

class Raton : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Vision_Nocturna.Set_Valor(false);
    config_visor->Pintar_en_BitmapBase.Set_Valor(true);
    config_visor->Use_Cursor_Arrows.Set_Valor(false);
    config_visor->Ver_Hints_Mapa.Set_Valor(true);
    config->Magnet_EditPoliline.Set_Valor(true);
    plat::Clear_Messages();
    panel.resize(400, 300);
    frame = new TFrame_2D(&panel);
    frame->resize(400, 300);
    frame->Asigna_Visor(&visor);
    frame->Muestra_Menus = false;
    panel.show();
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    visor.Contexto.W.m[4] = -1;
    visor.Contexto.Set_Proyeccion(p);
    Pinta();
    // 10 m per pixel, centred on the test area.
    visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
    Pinta();
  }
  void TearDown() override {
    delete frame;
    plat::Clear_Messages();
    visor_test::Entorno::TearDown();
  }
  void Pinta() {
    frame->Pide_Repintado(&Repintado_Normal);
    for (int i = 0; i < 5 && plat::Pump_Messages() > 0; ++i) {
    }
  }
  // A map of the chart set: the view then has a geographic reference.
  TMapa* Mapa(double x0, double y0, double x1, double y1, const char* fichero) {
    auto* m = new TMapa(nullptr);
    EXPECT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(x0, y0), En_Metros(x1, y1)), 1000, 1000,
                                      visor.Contexto.Get_Proyeccion()));
    // A file name makes it a map that is not empty (which replaces an empty one).
    if (fichero) {
      m->Fichero.Asigna(fichero);
      m->Virtual = false;
    }
    DString error;
    EXPECT_TRUE(visor.Charts.Anyade_Mapa(m, error));
    return m;
  }
  void Con_Referencia() { Mapa(-5000, -5000, 5000, 5000, nullptr); }
  TBalizas* Lista(std::initializer_list<TPuntoCoord> puntos) {
    auto* l = new TBalizas(nullptr, 0);
    int n = 0;
    for (const TPuntoCoord& c : puntos) {
      auto* b = new TBaliza(nullptr);
      b->Coord = c;
      b->Nombre_Baliza.Formatea("W%d", ++n);
      l->Inserta_Baliza(b, -1, false);
    }
    l->Fichero.Asigna("/d/w.wpt");
    EXPECT_TRUE(visor.Anyade_Balizas(l));
    return &visor.Balizas_Activas();
  }
  TVolGPS* Track(std::initializer_list<TPuntoCoord> puntos) {
    auto* t = new TVolGPS(nullptr);
    t->Color = TColorIG::Rojo();
    for (const TPuntoCoord& c : puntos) {
      auto* p = new TPuntVol();
      p->Coord = c;
      t->Inserta_Punto(p, -1, false);
    }
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  // The coordinate of the pixel in the current view.
  TPuntoCoord Coord(const TPointIG& p) {
    TPuntoCoord c;
    EXPECT_TRUE(visor.Contexto.Pixel_a_Coord(p, c));
    return c;
  }
  // Within a pixel and a half (15 m) of each other.
  static bool Cerca(const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 1) < 15.0; }
  TPointIG Pixel(const TPuntoCoord& c) {
    TPointIG p;
    EXPECT_TRUE(visor.Contexto.Coord_a_Pixel(c, p));
    return p;
  }
  void Evento(QEvent::Type tipo, const TPointIG& p, Qt::MouseButton boton, Qt::MouseButtons botones,
              Qt::KeyboardModifiers teclas) {
    QWidget* w = frame->PaintBoxGPS;
    const QPointF local(p.x, p.y);
    QMouseEvent e(tipo, local, w->mapToGlobal(local), boton, botones, teclas);
    QCoreApplication::sendEvent(w, &e);
  }
  void Pulsa(const TPointIG& p, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    Evento(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, teclas);
  }
  void Mueve(const TPointIG& p, bool pulsado = true, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    Evento(QEvent::MouseMove, p, Qt::NoButton, pulsado ? Qt::LeftButton : Qt::NoButton, teclas);
  }
  void Suelta(const TPointIG& p, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    Evento(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, teclas);
    Pinta();
  }
  // Press, moves by steps to the release point, release.
  void Arrastra(const TPointIG& de, const TPointIG& a, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    Pulsa(de, teclas);
    for (int i = 1; i <= 4; ++i)
      Mueve(TPointIG(de.x + (a.x - de.x) * i / 4, de.y + (a.y - de.y) * i / 4), true, teclas);
    Suelta(a, teclas);
  }
  TColorIG Pixel_Pantalla(int x, int y) {
    const TDatosDib d = frame->Imagen_Pantalla().Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }

  QWidget panel;
  TFrame_2D* frame = nullptr;
  Visor_Raton visor;
};

TEST_F(Raton, ClickThresholdsSelectAndADragPansTheView) {
  Con_Referencia();
  TBalizas* l = Lista({En_Metros(0, 0)});
  TBaliza* w = &l->Elem(l->Primer_Indice());
  config_visor->Ver_Hints_Mapa.Set_Valor(false);
  Pinta();
  const TPointIG pw = Pixel(w->Coord);

  // Pressed 12 pixels off (nothing there), a move of 2 pixels, released 3
  // pixels from the press: a click, which selects the waypoint under it.
  Pulsa(TPointIG(pw.x + 12, pw.y));
  EXPECT_EQ(visor.Senyalado(), nullptr);
  Mueve(TPointIG(pw.x + 10, pw.y));
  EXPECT_EQ(visor.Contexto.Modo, TZoomScrolls::Modo_Normal);
  Suelta(TPointIG(pw.x + 9, pw.y));
  EXPECT_EQ(visor.Senyalado(), w);
  EXPECT_EQ(visor.Activo(), w);

  // Released 10 pixels away: the move past 2 pixels dragged the view, which
  // took the release; nothing is selected and the view is back to select.
  visor.Selecciona_En_Punto(TPointIG(5, 5));
  ASSERT_EQ(visor.Activo(), nullptr);
  Pulsa(TPointIG(pw.x + 19, pw.y));
  Mueve(TPointIG(pw.x + 16, pw.y));
  EXPECT_EQ(visor.Contexto.Modo, TZoomScrolls::Modo_Mover);
  Suelta(TPointIG(pw.x + 9, pw.y));
  EXPECT_EQ(visor.Activo(), nullptr);
  EXPECT_EQ(visor.Contexto.Modo, TZoomScrolls::Modo_Normal);
  const TPointIG movido = Pixel(w->Coord);
  EXPECT_EQ(movido.x, pw.x - 10);
  EXPECT_EQ(movido.y, pw.y);
  // The repainted picture shows the map moved too: the waypoint's symbol
  // is drawn at its new place and the old one is clear.
  EXPECT_NE(Pixel_Pantalla(movido.x, movido.y), TColorIG::Blanco());
}

TEST_F(Raton, NoMapNoMoves) {
  TBalizas* l = Lista({En_Metros(0, 0)});
  Pinta();
  const TPointIG pw = Pixel(l->Elem(l->Primer_Indice()).Coord);
  const int antes = visor.Punto_Movido.x;
  Mueve(pw, false);
  EXPECT_EQ(visor.Senyalado(), nullptr);
  EXPECT_EQ(visor.Punto_Movido.x, antes);
  EXPECT_TRUE(frame->PaintBoxGPS->toolTip().isEmpty());
  // With a map the move points the waypoint, shows its hint and the readout.
  Con_Referencia();
  QLabel panel_estado;
  frame->Panel_Estado[0] = &panel_estado;
  Mueve(pw, false);
  EXPECT_EQ(visor.Senyalado(), &l->Elem(l->Primer_Indice()));
  DString hint;
  ASSERT_TRUE(visor.Texto_Hint(hint));
  EXPECT_EQ(frame->PaintBoxGPS->toolTip().toStdString(), std::string(hint.Texto()));
  EXPECT_FALSE(panel_estado.text().isEmpty());
  frame->Panel_Estado[0] = nullptr;
}

TEST_F(Raton, CtrlDragCopiesAltDragMovesAndUndoRestores) {
  Con_Referencia();
  TBalizas* l = Lista({En_Metros(0, 0)});
  TBaliza* w = &l->Elem(l->Primer_Indice());
  Pinta();
  const TPointIG pw = Pixel(w->Coord);
  const TPuntoCoord original = w->Coord;

  // Released 10 pixels away: not moved; 11: moved to the release point.
  Arrastra(pw, TPointIG(pw.x + 10, pw.y + 10), Qt::AltModifier);
  EXPECT_EQ(w->Coord.Longitud, original.Longitud);
  EXPECT_EQ(visor.Arrastrado(), nullptr);
  Arrastra(pw, TPointIG(pw.x + 11, pw.y), Qt::AltModifier);
  TPuntoCoord destino;
  ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(TPointIG(pw.x + 11, pw.y), destino));
  EXPECT_NEAR(w->Coord.Longitud, destino.Longitud, 1e-9);
  EXPECT_EQ(l->Num_Balizas(), 1);
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_NEAR(w->Coord.Longitud, original.Longitud, 1e-12);
  EXPECT_NEAR(w->Coord.Latitud, original.Latitud, 1e-12);

  // A Ctrl drag leaves the waypoint and adds a copy at the release point.
  Pinta();
  const TPuntoCoord lugar_copia = Coord(TPointIG(pw.x + 40, pw.y - 30));
  Arrastra(pw, TPointIG(pw.x + 40, pw.y - 30), Qt::ControlModifier);
  ASSERT_EQ(l->Num_Balizas(), 2);
  EXPECT_NEAR(w->Coord.Longitud, original.Longitud, 1e-12);
  const TBaliza& copia = l->Baliza(l->Primer_Indice() + 1);
  EXPECT_STREQ(copia.Nombre_Baliza.Texto(), "W1");
  EXPECT_TRUE(Cerca(copia.Coord, lugar_copia));
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(l->Num_Balizas(), 1);
}

TEST_F(Raton, RectanglePicksWaypointsCrossingTracksAndWholeMaps) {
  Con_Referencia();
  TBalizas* l = Lista({En_Metros(0, 0), En_Metros(1500, 0)});
  TVolGPS* t = Track({En_Metros(-300, -1500), En_Metros(-250, 0), En_Metros(-200, 1500)});
  TVolGPS* fuera = Track({En_Metros(-1900, -1400), En_Metros(-1800, 1400)});
  TMapa* entero = Mapa(-200, -200, 200, 200, "/d/entero.map");
  TMapa* parte = Mapa(500, -200, 1100, 200, "/d/parte.map");
  Pinta();
  // 1000 m by 800 m round the centre: the first waypoint, the track's
  // middle point and the small map lie inside; the second map half.
  const TPointIG a = Pixel(En_Metros(-500, 400)), b = Pixel(En_Metros(800, -400));
  visor.Ejecuta_Comando(110, 0, nullptr);
  ASSERT_EQ(visor.Contexto.Modo, TZoomScrolls::Modo_Seleccion);
  Pulsa(a);
  Mueve(TPointIG((a.x + b.x) / 2, (a.y + b.y) / 2));
  Mueve(b);
  Evento(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  VectorP<TElementoGPS>& s = visor.Multiseleccion;
  EXPECT_GE(s.Busca(&l->Elem(l->Primer_Indice())), 0);
  EXPECT_LT(s.Busca(&l->Elem(l->Primer_Indice() + 1)), 0);
  EXPECT_GE(s.Busca(t), 0);
  EXPECT_LT(s.Busca(fuera), 0);
  EXPECT_GE(s.Busca(entero), 0);
  EXPECT_LT(s.Busca(parte), 0);
  // The menu shows the track and waypoint items, and its close empties the selection.
  EXPECT_TRUE(frame->PupupSelectEliminarPuntos->isVisible());
  EXPECT_TRUE(frame->PopupSelectEliminarWaypoints->isVisible());
  EXPECT_FALSE(frame->PopupSelectGuardarObjetos->isVisible());
  EXPECT_FALSE(frame->PopupSelectCreaSubDEM->isVisible());
  // One map that is not empty allows a sub-map.
  EXPECT_TRUE(frame->PopupSelectCrearSubMapa->isVisible());
  EXPECT_TRUE(plat::Message_Pending(frame->Handle(), WM_MENU_SELECCION_CERRADO));
  Pinta();
  EXPECT_EQ(s.Num_Elems(), 0);
  EXPECT_EQ(visor.Contexto.Modo, TZoomScrolls::Modo_Normal);

  struct Caso {
    int ancho, alto;
    bool menu;
  };
  for (const Caso& c : {Caso{5, 5, true}, Caso{4, 40, false}, Caso{40, 4, false}}) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
    plat::Clear_Messages();
    frame->Fin_Seleccion_Rectangulo(TRectIG(100, 100, 100 + c.ancho, 100 + c.alto), TPointIG(100, 100));
    EXPECT_EQ(plat::Message_Pending(frame->Handle(), WM_MENU_SELECCION_CERRADO), c.menu);
  }
}

TEST_F(Raton, DeletingSelectedPointsStopsAtARefusedSignature) {
  Con_Referencia();
  TVolGPS* t1 = Track({En_Metros(-100, -1000), En_Metros(-100, 0), En_Metros(-100, 1000)});
  TVolGPS* t2 = Track({En_Metros(100, -1000), En_Metros(100, 0), En_Metros(100, 1000)});
  // The second track carries another recorder's signature.
  t2->Registro_G.Asigna_Texto("GABCDEF");
  t2->Firma_Propia = false;
  ASSERT_EQ(t2->Estado_Firma(), 2);
  Pinta();
  visor.Selecciona_Rectangulo(TRectIG(Pixel(En_Metros(-300, 300)), Pixel(En_Metros(300, -300))));
  ASSERT_GE(visor.Multiseleccion.Busca(t1), 0);
  ASSERT_GE(visor.Multiseleccion.Busca(t2), 0);
  visor.respuesta = 7;
  frame->PupupSelectEliminarPuntos->trigger();
  EXPECT_EQ(t1->Num_Puntos(), 2);
  EXPECT_EQ(t2->Num_Puntos(), 3);
  EXPECT_EQ(visor.Multiseleccion.Num_Elems(), 0);
  EXPECT_EQ(visor.preguntas.size(), 1u);
}

TEST_F(Raton, PolylineVertexDragsClicksAndUndo) {
  Con_Referencia();
  TCjtoPolilineasCoords cjto(nullptr);
  cjto.Proyeccion.Copia(visor.Contexto.Get_Proyeccion());
  auto* p = new TPolilineaCoords(&cjto);
  for (auto c : {En_Metros(-1000, 0), En_Metros(0, 0), En_Metros(1000, 0)}) p->Anyade_Punto(c);
  p->Calcula_Limites();
  cjto.Anyade_Polilinea(p);
  visor.Cjto_Editado = &cjto;
  visor.Modo_Edicion = 19;
  Pinta();
  const TPointIG medio = Pixel(En_Metros(0, 0));

  // A drag of the middle vertex released 8 pixels from the press selects it
  // and moves nothing; released 30 pixels away it moves there.
  Arrastra(medio, TPointIG(medio.x + 8, medio.y));
  EXPECT_EQ(cjto.Pol_Editada, 0);
  EXPECT_EQ(cjto.Vertice_Desde, 1);
  EXPECT_EQ(Pixel(p->Punto(1)).x, medio.x);
  Arrastra(medio, TPointIG(medio.x, medio.y - 30));
  EXPECT_EQ(Pixel(p->Punto(1)).y, medio.y - 30);
  EXPECT_EQ(visor.Undo_Lineas.Num_Pasos(), 1);
  visor.Undo_Lineas.Deshace(&cjto);
  ASSERT_EQ(cjto.Num_Polilineas(), 1);
  EXPECT_EQ(Pixel(cjto.Polilinea(0).Punto(1)).y, medio.y);

  // Sub-mode 1: a click after the selected last vertex appends a point.
  TPolilineaCoords& q = cjto.Polilinea(0);
  visor.Selecciona_Vertice(0, 2);
  visor.Submodo_Polilinea = 1;
  const TPointIG nuevo = Pixel(En_Metros(1000, 800));
  Pulsa(nuevo);
  Suelta(nuevo);
  ASSERT_EQ(q.Num_Puntos(), 4);
  EXPECT_TRUE(Cerca(q.Punto(3), En_Metros(1000, 800)));
  visor.Undo_Lineas.Deshace(&cjto);
  EXPECT_EQ(cjto.Polilinea(0).Num_Puntos(), 3);
  visor.Cjto_Editado = nullptr;
}

TEST_F(Raton, PointObjectsZonesAndContours) {
  Con_Referencia();
  TCjtoPolilineasCoords cjto(nullptr);
  cjto.Proyeccion.Copia(visor.Contexto.Get_Proyeccion());
  visor.Cjto_Editado = &cjto;
  visor.Modo_Edicion = 19;
  // A point object that holds its point: a click makes another point object.
  auto* punto = new TPolilineaCoords(&cjto);
  punto->Tipo_Polilinea = POLIL_PUNTO;
  punto->Anyade_Punto(En_Metros(0, 0));
  cjto.Anyade_Polilinea(punto);
  cjto.Selecciona_Vertice(0, 0, nullptr);
  visor.Submodo_Polilinea = 1;
  Pinta();
  const TPointIG clic = Pixel(En_Metros(2000, 1000));
  visor.Raton_Soltado_Ctrl(clic);
  ASSERT_EQ(cjto.Num_Polilineas(), 2);
  EXPECT_EQ(cjto.Polilinea(1).Tipo_Polilinea, POLIL_PUNTO);
  ASSERT_EQ(cjto.Polilinea(1).Num_Puntos(), 1);
  EXPECT_TRUE(Cerca(cjto.Polilinea(1).Punto(0), En_Metros(2000, 1000)));
  EXPECT_EQ(visor.pitidos, 0);
  visor.Submodo_Polilinea = 0;

  // A zone whose first polyline has 4 points keeps them.
  TCjtoPolilineasCoords zona(nullptr);
  auto* anillo = new TPolilineaCoords(&zona);
  for (auto c : {En_Metros(0, 0), En_Metros(500, 0), En_Metros(500, 500), En_Metros(0, 0)}) anillo->Anyade_Punto(c);
  zona.Anyade_Polilinea(anillo);
  zona.Selecciona_Vertice(0, 1, nullptr);
  visor.Cjto_Editado = &zona;
  visor.Modo_Edicion = 18;
  const int pasos = visor.Undo_Lineas.Num_Pasos();
  visor.Borra_Vertices();
  EXPECT_EQ(anillo->Num_Puntos(), 4);
  EXPECT_EQ(visor.Undo_Lineas.Num_Pasos(), pasos);

  // A contour vertex dragged onto a contour of another level is refused.
  TCjtoPolilineasCoords curvas(nullptr);
  curvas.Proyeccion.Copia(visor.Contexto.Get_Proyeccion());
  const float niveles[] = {1000.0f, 1100.0f};
  for (int k = 0; k < 2; ++k) {
    auto* c = new TPolilineaCoords(&curvas);
    c->Tipo_Polilinea = POLIL_NIVEL;
    for (int i = 0; i < 3; ++i) {
      TPuntoCoord v = En_Metros(-1000 + 1000 * i, 1000 * k);
      v.Altitud = niveles[k];
      c->Anyade_Punto(v);
    }
    c->Calcula_Limites();
    curvas.Anyade_Polilinea(c);
  }
  visor.Cjto_Editado = &curvas;
  visor.Modo_Edicion = 19;
  Pinta();
  const TPuntoCoord antes = curvas.Polilinea(0).Punto(1);
  Arrastra(Pixel(antes), Pixel(curvas.Polilinea(1).Punto(1)));
  EXPECT_EQ(curvas.Polilinea(0).Punto(1).Latitud, antes.Latitud);
  EXPECT_EQ(visor.pitidos, 1);
  visor.Cjto_Editado = nullptr;
}

TEST_F(Raton, RouteEditingAndRemovingTheActiveRoutesWaypoint) {
  Con_Referencia();
  auto* ruta = new TRuta(nullptr);
  ASSERT_GT(visor.Rutas.Anyade_Ruta(ruta, -1) + 1, 0);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  Pinta();
  // A click on the empty route gives it its first waypoint; Ctrl clicks add more.
  const TPointIG a = Pixel(En_Metros(-1000, 0));
  Pulsa(a);
  Suelta(a);
  ASSERT_EQ(ruta->Num_Balizas(), 1);
  EXPECT_TRUE(Cerca(ruta->Baliza(ruta->Primer_Indice()).Coord, En_Metros(-1000, 0)));
  EXPECT_EQ(visor.Activo(), ruta);
  visor.Punto_Activo = 0;
  for (int x : {0, 1000}) {
    const TPointIG p = Pixel(En_Metros(x, 0));
    visor.Punto_Activo = ruta->Num_Balizas() - 1;
    visor.Inserta_Punto_Ruta(ruta, p, true, -1);
  }
  ASSERT_EQ(ruta->Num_Balizas(), 3);
  EXPECT_EQ(visor.Punto_Activo, 2);
  // Undo of the last insertion.
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  ASSERT_EQ(ruta->Num_Balizas(), 2);
  visor.Punto_Activo = ruta->Num_Balizas() - 1;
  visor.Inserta_Punto_Ruta(ruta, Pixel(En_Metros(1000, 0)), true, -1);
  ASSERT_EQ(ruta->Num_Balizas(), 3);

  // A drag from a waypoint of the route moves it; one undo step puts it back.
  Pinta();
  const TPuntoCoord antes = ruta->Baliza(ruta->Primer_Indice() + 1).Coord;
  const TPointIG desde = Pixel(antes);
  const TPuntoCoord lugar = Coord(TPointIG(desde.x + 30, desde.y + 40));
  Arrastra(desde, TPointIG(desde.x + 30, desde.y + 40));
  ASSERT_EQ(ruta->Num_Balizas(), 3);
  EXPECT_TRUE(Cerca(ruta->Baliza(ruta->Primer_Indice() + 1).Coord, lugar));
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_NEAR(ruta->Baliza(ruta->Primer_Indice() + 1).Coord.Latitud, antes.Latitud, 1e-12);

  // Removing the waypoint at or before the active index moves it back by one.
  visor.Modo_Edicion = 0;
  struct Caso {
    int activo, borrado, esperado;
  };
  for (const Caso& c : {Caso{2, 1, 1}, Caso{1, 1, 0}, Caso{0, 1, 0}}) {
    SCOPED_TRACE(c.activo);
    while (ruta->Num_Balizas() < 3) ruta->Anyade_Baliza(En_Metros(2000, ruta->Num_Balizas() * 100.0), "X");
    visor.Set_Polilinea_Editada(ruta);
    visor.Punto_Activo = c.activo;
    ASSERT_TRUE(visor.Borra_Elemento(&ruta->Elem(ruta->Primer_Indice() + c.borrado)));
    EXPECT_EQ(visor.Punto_Activo, c.esperado);
  }
}

// A drag from the route's last waypoint adds the next waypoint where it is
// let go, once more than 20 pixels from it (exactly 20 is not more); the
// waypoint itself stays.
TEST_F(Raton, ADragFromTheRoutesEndAddsAWaypointBeyondTwentyPixels) {
  Con_Referencia();
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  const TPuntoCoord a = En_Metros(-1000, 0), b = En_Metros(0, 0);
  struct Caso {
    int dx, dy;
    bool anyade;
  };
  for (const Caso& c : {Caso{19, 0, false}, Caso{21, 0, true}, Caso{0, -19, false}, Caso{0, -21, true},
                        Caso{12, 16, false}, Caso{13, 16, true}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    while (ruta->Num_Balizas() > 0) ruta->Borra_Baliza(ruta->Primer_Indice() + ruta->Num_Balizas() - 1);
    ruta->Anyade_Baliza(a, "A");
    ruta->Anyade_Baliza(b, "B");
    visor.Set_Polilinea_Editada(ruta);
    visor.Punto_Activo = ruta->Primer_Indice() + 1;
    Pinta();
    const TPointIG desde = Pixel(b);
    const TPointIG hasta(desde.x + c.dx, desde.y + c.dy);
    const TPuntoCoord lugar = Coord(hasta);
    Arrastra(desde, hasta);
    const int p0 = ruta->Primer_Indice();
    EXPECT_EQ(visor.Activo(), ruta);
    EXPECT_EQ(ruta->Baliza(p0 + 1).Coord.Longitud, b.Longitud) << "the end stays where it was";
    EXPECT_EQ(ruta->Baliza(p0 + 1).Coord.Latitud, b.Latitud);
    if (!c.anyade) {
      EXPECT_EQ(ruta->Num_Balizas(), 2);
      continue;
    }
    ASSERT_EQ(ruta->Num_Balizas(), 3);
    EXPECT_TRUE(Cerca(ruta->Baliza(p0 + 2).Coord, lugar));
    EXPECT_EQ(visor.Punto_Activo, p0 + 2);
    // One undo step takes the added waypoint away.
    ASSERT_TRUE(visor.Undo_Elementos.Deshace());
    EXPECT_EQ(ruta->Num_Balizas(), 2);
  }
}

// A route drawn by a click and Ctrl+clicks runs in the order of the clicks;
// a click on the map between them keeps the route edited, and points
// Ctrl+clicked with an inner waypoint selected go in before it, in order.
TEST_F(Raton, CtrlClicksDrawTheRouteInTheOrderClicked) {
  TMapa* mapa = Mapa(-5000, -5000, 5000, 5000, "/d/mapa.map");
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  visor.Set_Polilinea_Editada(ruta);
  Pinta();
  auto clic = [&](const TPointIG& p, Qt::KeyboardModifiers teclas) {
    Pulsa(p, teclas);
    Suelta(p, teclas);
  };
  auto orden = [&](std::initializer_list<TPointIG> pixeles) {
    std::vector<TPointIG> v(pixeles);
    EXPECT_EQ(ruta->Num_Balizas(), int(v.size()));
    for (int i = 0; i < int(v.size()) && i < ruta->Num_Balizas(); ++i)
      EXPECT_TRUE(Cerca(ruta->Baliza(ruta->Primer_Indice() + i).Coord, Coord(v[size_t(i)])))
          << "waypoint " << i << " is not the one clicked " << i + 1 << "th";
  };
  const TPointIG a(100, 150), b(160, 100), c(220, 160), d(300, 120), x(130, 230), y(170, 240);
  clic(a, Qt::NoModifier);
  clic(b, Qt::ControlModifier);
  clic(c, Qt::ControlModifier);
  orden({a, b, c});

  // A plain click on the map under the route: the map lies there, yet the
  // route stays the edited element and the next Ctrl+click goes on from C.
  int indice = -1;
  const TPointIG vacio(260, 250);
  ASSERT_EQ(visor.Busca_Objeto_Pantalla(vacio, indice), mapa);
  clic(vacio, Qt::NoModifier);
  EXPECT_EQ(visor.Activo(), ruta);
  EXPECT_EQ(ruta->Num_Balizas(), 3);
  clic(d, Qt::ControlModifier);
  orden({a, b, c, d});

  // B selected by a click on it: X and Y go in before B, in their order,
  // and B stays the selected waypoint.
  clic(Pixel(ruta->Baliza(ruta->Primer_Indice() + 1).Coord), Qt::NoModifier);
  EXPECT_EQ(visor.Punto_Activo, ruta->Primer_Indice() + 1);
  clic(x, Qt::ControlModifier);
  clic(y, Qt::ControlModifier);
  orden({a, x, y, b, c, d});
  EXPECT_EQ(visor.Punto_Activo, ruta->Primer_Indice() + 3);

  // With another element made active meanwhile, a Ctrl+click still goes to
  // the end of the edited route.
  visor.Set_Polilinea_Editada(mapa);
  const TPointIG e(330, 60);
  clic(e, Qt::ControlModifier);
  orden({a, x, y, b, c, d, e});
  EXPECT_EQ(visor.Activo(), ruta);
}

// A right click opens the menu of what lies under the pointer: a route's
// leg while a waypoint of a list is selected.
TEST_F(Raton, ARightClickOpensTheMenuOfTheElementUnderThePointer) {
  Con_Referencia();
  config->Use_Context_Menus.Set_Valor(true);
  TBalizas* l = Lista({En_Metros(-2000, 1500)});
  TBaliza* w = &l->Elem(l->Primer_Indice());
  auto* ruta = new TRuta(nullptr);
  ruta->Anyade_Baliza(En_Metros(-1000, -500), "A");
  ruta->Anyade_Baliza(En_Metros(1000, -500), "B");
  visor.Rutas.Anyade_Ruta(ruta, -1);
  Pinta();
  TElementoGPS* del_menu = nullptr;
  int menus = 0;
  frame->OnMenuContextual = [&] {
    ++menus;
    del_menu = visor.Activo();
  };
  auto derecho = [&](const TPointIG& p) {
    const QPoint q(p.x, p.y);
    QContextMenuEvent e(QContextMenuEvent::Mouse, q, frame->PaintBoxGPS->mapToGlobal(q));
    QCoreApplication::sendEvent(frame->PaintBoxGPS, &e);
  };
  struct Caso {
    int modo;
  };
  for (const Caso& c : {Caso{0}, Caso{15}}) {
    SCOPED_TRACE(c.modo);
    visor.Modo_Edicion = c.modo;
    visor.Ruta_Editada = c.modo == 15 ? ruta : nullptr;
    // The list's waypoint selected first (in route mode: the route's A).
    if (c.modo == 0) {
      visor.Selecciona_En_Punto(Pixel(w->Coord));
      ASSERT_EQ(visor.Activo(), w);
    } else {
      visor.Set_Polilinea_Editada(ruta);
      visor.Punto_Activo = ruta->Primer_Indice();
    }
    // The middle of the leg A-B.
    derecho(Pixel(En_Metros(0, -500)));
    EXPECT_EQ(menus, c.modo == 0 ? 1 : 2);
    EXPECT_EQ(del_menu, ruta);
    EXPECT_LT(visor.Punto_Activo, 0) << "the leg, not a waypoint";
  }
  frame->OnMenuContextual = nullptr;
}

TEST_F(Raton, PointedElementDeletedIsABadPointer) {
  Con_Referencia();
  TBalizas* l = Lista({En_Metros(0, 0), En_Metros(500, 0)});
  TBaliza* w = &l->Elem(l->Primer_Indice());
  visor.Selecciona_Elemento(w);
  ASSERT_TRUE(visor.Objeto_Senyalado());
  test::Temp_Dir carpeta;
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  {
    TRegistra registro("senderix.log");
    TRegistra* antes = Registro_Global.exchange(&registro);
    // Deleted behind the viewer's back (a list emptied by another part).
    l->Borra_Elem(l->Primer_Indice());
    EXPECT_FALSE(visor.Objeto_Senyalado());
    EXPECT_EQ(visor.Senyalado(), nullptr);
    Registro_Global = antes;
  }
  plat::Set_Program_Folder(anterior);
  EXPECT_NE(test::Read_File(carpeta.File("senderix.log")).find("Objeto_Senyalado: bad pointer"), std::string::npos);
}

TEST_F(Raton, DropsFromTheDataTreeMoveWaypointsByIdOnly) {
  Con_Referencia();
  TBalizas* l = Lista({En_Metros(0, 0)});
  TBaliza* w = &l->Elem(l->Primer_Indice());
  auto* ruta = new TRuta(nullptr);
  ruta->Anyade_Baliza(En_Metros(300, 300), "R");
  visor.Rutas.Anyade_Ruta(ruta, -1);
  Pinta();
  const TPointIG destino(150, 100);
  const TPuntoCoord lugar = Coord(destino), original = w->Coord;
  auto registro = [](TElementoGPS* e) { return QByteArray::number(qulonglong(e->Id_Elemento())); };
  EXPECT_FALSE(frame->Arrastre_Sobre(registro(ruta), destino));
  EXPECT_FALSE(frame->Arrastre_Sobre("123456789", destino));
  EXPECT_TRUE(frame->Arrastre_Sobre(registro(w), destino));

  // What the paint box's drop handler does with the record it carries.
  EXPECT_FALSE(frame->Suelta(registro(ruta), destino));
  EXPECT_TRUE(frame->Suelta(registro(w), destino));
  EXPECT_TRUE(Cerca(w->Coord, lugar));
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_NEAR(w->Coord.Longitud, original.Longitud, 1e-12);
}

TEST_F(Raton, MeasuringClicksAndThePointerOnTheScreen) {
  Con_Referencia();
  Pinta();
  visor.Ejecuta_Comando(103, 0, nullptr);
  ASSERT_EQ(visor.Modo_Edicion, 5);
  const TPointIG a(100, 150), b(300, 150);
  Pulsa(a);
  Suelta(a);
  EXPECT_EQ(visor.Modo_Edicion, 6);
  EXPECT_EQ(visor.Linea_Medicion.Estado, TLineaMedicionDistancia::Punto1_Puesto);
  Mueve(TPointIG(200, 150), false);
  Pulsa(b);
  // A hand's click leaves a tenth of a second between press and release, in
  // which the program paints what the press asked for.
  Pinta();
  const int pintados = visor.pintados;
  Suelta(b);
  EXPECT_EQ(visor.Linea_Medicion.Estado, TLineaMedicionDistancia::Medida);
  // The view is drawn anew, the finished line on it, while the length is told:
  // only the rubber band of the move was on the screen.
  EXPECT_EQ(visor.pintados_al_medir, pintados + 1);
  // 200 pixels of 10 m, due east.
  EXPECT_NE(visor.medido.find("1.99"), std::string::npos) << visor.medido;
  EXPECT_NE(visor.medido.find("=089"), std::string::npos) << visor.medido;
  // The line between the ends, the green end markers, the label box round the
  // middle, drawn by the time the length is told.
  const TPointIG p1 = Pixel(visor.Linea_Medicion.Punto1), p2 = Pixel(visor.Linea_Medicion.Punto2);
  int negros = 0;
  for (int x = p1.x + 12; x < p1.x + 20; ++x) negros += Pixel_Pantalla(x, p1.y) == TColorIG::Negro();
  EXPECT_EQ(negros, 8);
  EXPECT_EQ(Pixel_Pantalla(p1.x, p1.y), TColorIG::Verde());
  EXPECT_EQ(Pixel_Pantalla(p2.x, p2.y), TColorIG::Verde());
  EXPECT_TRUE(visor.Linea_Medicion.Etiqueta_Visible);
  const TPointIG medio = Pixel(visor.Linea_Medicion.Posicion_Etiqueta);
  EXPECT_EQ(Pixel_Pantalla(medio.x, medio.y - visor.Linea_Medicion.Media_Etiqueta.y - 2), TColorIG::Negro());
  // The map pointer's cross: arms of 10 pixels.
  visor.Apuntador.Pon_Pixel(TPointIG(200, 60), visor.Contexto);
  Pinta();
  const TPointIG c = Pixel(visor.Apuntador.Coord);
  EXPECT_EQ(Pixel_Pantalla(c.x - 10, c.y), TColorIG::Negro());
  EXPECT_EQ(Pixel_Pantalla(c.x + 9, c.y), TColorIG::Negro());
  EXPECT_EQ(Pixel_Pantalla(c.x, c.y - 10), TColorIG::Negro());
  EXPECT_EQ(Pixel_Pantalla(c.x + 11, c.y), TColorIG::Blanco());
  EXPECT_EQ(Pixel_Pantalla(c.x, c.y + 11), TColorIG::Blanco());
  visor.Apuntador.Quita();
  Pinta();
  EXPECT_EQ(Pixel_Pantalla(c.x - 10, c.y), TColorIG::Blanco());
}

// A route edited on a road network: the roads that leave its end are listed
// by name in the alternatives window over the main window; the list follows
// the arrow under the mouse, a click on a name highlights that road and a
// double click takes it as the route's next waypoint; the window closes with
// the edit.
TEST_F(Raton, TheAlternativesWindowListsTheRoadsAtTheRoutesEnd) {
  Con_Referencia();
  const TPuntoCoord o = En_Metros(0, 0);
  const double paso = rejilla_test::Paso;
  rejilla_test::Carga_Rejilla(visor, o);
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  visor.Set_Polilinea_Editada(ruta);
  Pinta();
  EXPECT_EQ(visor.Form_Alternativas(), nullptr);
  const TPuntoCoord inicio(o.Longitud + 1.5 * paso, o.Latitud + paso);
  Pulsa(Pixel(inicio));
  Suelta(Pixel(inicio));
  ASSERT_EQ(ruta->Num_Balizas(), 1);
  TForm_Alternativas_Ruta* f = visor.Form_Alternativas();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->parentWidget(), frame->window());
  EXPECT_EQ(f->windowTitle().toStdString(), "Alternatives");
  ASSERT_EQ(visor.Alternativas->Num_Alternativas(), 2);
  ASSERT_EQ(f->ListBoxAlternativas->count(), 2);
  int este = -1;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f->ListBoxAlternativas->item(i)->text().toStdString(), visor.Alternativas->Alternativa(i).Nombre.Texto());
    if (visor.Alternativas->Alternativa(i).Extremo.Longitud > inicio.Longitud) este = i;
  }
  ASSERT_GE(este, 0);
  const int oeste = 1 - este;

  // The mouse over the east arrow: the list's current item follows.
  TPointIG desde, punta;
  ASSERT_TRUE(visor.Alternativas->Alternativa(este).Flecha(visor.Contexto, desde, punta));
  Mueve(punta, false);
  EXPECT_EQ(visor.Alternativas->Seleccionada, este);
  EXPECT_EQ(f->ListBoxAlternativas->currentRow(), este);
  // A click on the west name highlights the west road.
  f->ListBoxAlternativas->setCurrentRow(oeste);
  emit f->ListBoxAlternativas->itemClicked(f->ListBoxAlternativas->item(oeste));
  EXPECT_EQ(visor.Alternativas->Seleccionada, oeste);
  EXPECT_EQ(ruta->Num_Balizas(), 1) << "a click only highlights";
  Pinta();
  if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS")) {
    frame->grab().save(QString("%1/route_alternatives_map.png").arg(carpeta));
    f->grab().save(QString("%1/TForm_Alternativas_Ruta.png").arg(carpeta));
  }

  // A double click on the east name takes it: the next junction east.
  const std::string nombre = visor.Alternativas->Alternativa(este).Nombre.Texto();
  f->ListBoxAlternativas->setCurrentRow(este);
  emit f->ListBoxAlternativas->itemDoubleClicked(f->ListBoxAlternativas->item(este));
  QCoreApplication::processEvents();
  ASSERT_EQ(ruta->Num_Balizas(), 2);
  const TBaliza& b = ruta->Baliza(ruta->Primer_Indice() + 1);
  EXPECT_NEAR(b.Coord.Longitud, o.Longitud + 2 * paso, 1e-6);
  EXPECT_NEAR(b.Coord.Latitud, o.Latitud + paso, 1e-6);
  EXPECT_EQ(std::string(b.Nombre_Baliza.Texto()), nombre);
  // The same window, refilled with the junction's four roads.
  ASSERT_EQ(visor.Form_Alternativas(), f);
  EXPECT_EQ(f->ListBoxAlternativas->count(), 4);

  visor.Fin_Herramienta();
  EXPECT_EQ(visor.Form_Alternativas(), nullptr);
  EXPECT_FALSE(f->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The alternatives window goes to a corner of the map that leaves the point
// and its arrows free: the first of top right, bottom right, bottom left and
// top left, the top right one when none does.
TEST(Alternativas_Ventana, TheWindowTakesTheFirstCornerThatLeavesThePointFree) {
  const QSize ventana(260, 160);
  struct Caso {
    QRect mapa;
    QPoint punto;
    QPoint esquina;
  } casos[] = {
      // x 100-899, y 50-649: the corners at x 108 or 632, y 58 or 482.
      {{100, 50, 800, 600}, {500, 350}, {632, 58}},  // the middle: the top right is free
      {{100, 50, 800, 600}, {800, 100}, {632, 482}},  // under the top right one: the bottom right
      {{100, 50, 800, 600}, {800, 600}, {632, 58}},
      // x 0-499, y 0-399: the corners at x 8 or 232, y 8 or 232.
      {{0, 0, 500, 400}, {400, 200}, {8, 232}},  // between both right ones: the bottom left
      {{0, 0, 500, 400}, {250, 200}, {232, 8}},  // every corner covers it: the top right
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TForm_Alternativas_Ruta::Posicion_Fuera_De(c.mapa, ventana, c.punto, 60), c.esquina)
        << c.punto.x() << "," << c.punto.y();
  // A map too small for any free corner.
  EXPECT_EQ(TForm_Alternativas_Ruta::Posicion_Fuera_De(QRect(0, 0, 300, 200), ventana, QPoint(150, 100), 60),
            QPoint(32, 8));
}

// Shown for a route's end on a road network, the window does not cover the
// end nor its arrows: a click on an arrow reaches the map.
TEST_F(Raton, TheAlternativesWindowLeavesTheRoutesEndFree) {
  panel.resize(900, 700);
  frame->resize(900, 700);
  Pinta();
  visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
  Con_Referencia();
  const TPuntoCoord o = En_Metros(0, 0);
  const double paso = rejilla_test::Paso;
  rejilla_test::Carga_Rejilla(visor, o);
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  visor.Set_Polilinea_Editada(ruta);
  Pinta();
  const TPuntoCoord inicio(o.Longitud + 1.5 * paso, o.Latitud + paso);
  Pulsa(Pixel(inicio));
  Suelta(Pixel(inicio));
  ASSERT_EQ(ruta->Num_Balizas(), 1);
  TForm_Alternativas_Ruta* f = visor.Form_Alternativas();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->isVisible());
  const TPointIG p = Pixel(ruta->Baliza(ruta->Primer_Indice()).Coord);
  const QPoint punto = frame->PaintBoxGPS->mapToGlobal(QPoint(p.x, p.y));
  const QRect mapa(frame->PaintBoxGPS->mapToGlobal(QPoint(0, 0)), frame->PaintBoxGPS->size());
  ASSERT_TRUE(mapa.contains(punto));
  for (int i = 0; i < visor.Alternativas->Num_Alternativas(); ++i) {
    TPointIG desde, punta;
    ASSERT_TRUE(visor.Alternativas->Alternativa(i).Flecha(visor.Contexto, desde, punta));
    const QPoint g = frame->PaintBoxGPS->mapToGlobal(QPoint(punta.x, punta.y));
    EXPECT_FALSE(f->frameGeometry().contains(g)) << "arrow " << i << " under the window";
  }
  EXPECT_FALSE(f->frameGeometry().contains(punto));
  EXPECT_FALSE(f->frameGeometry().intersects(QRect(punto.x() - 55, punto.y() - 55, 111, 111)));
  EXPECT_TRUE(mapa.contains(f->frameGeometry().topLeft()));
  visor.Fin_Herramienta();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
