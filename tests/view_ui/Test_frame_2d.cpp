// The 2D map frame with its viewer: repaints coalesced into one posted
// message, the whole view painted in order (track and waypoints on the
// grabbed picture), the base image, the mode banner, cursors by edge band,
// edge-scroll commands, scroll bars, tool bars and painting failures.
#include <QCursor>
#include <QImage>
#include <QScrollBar>
#include <QToolBar>

#include "../view/Visor_util.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Unit_frame_2d.h"

namespace {

using mapa_test::En_Metros;

// A viewer that counts the calls the frame makes into it and then passes them on to the real
// viewer, so the tests measure repaints, changes of the active element and mouse releases without
// altering what they do.
class Visor_Ventana : public TDatos_DorodEDEwin {
 public:
  Visor_Ventana() : TDatos_DorodEDEwin(0) {}
  void Pinta_Vista() override {
    ++pintados;
    // Thrown after the count and before the real painting, so a failed paint still adds one to
    // pintados but draws nothing of the view.
    if (falla) throw std::runtime_error("painter");
    TDatos_DorodEDEwin::Pinta_Vista();
  }
  void Set_Polilinea_Editada(TElementoGPS* e) override {
    ++cambios_activo;
    TDatos_DorodEDEwin::Set_Polilinea_Editada(e);
  }
  void Raton_Soltado(const TPointIG& p) override {
    ++soltados;
    TDatos_DorodEDEwin::Raton_Soltado(p);
  }
  int pintados = 0, cambios_activo = 0, soltados = 0;
  bool falla = false;
};

// One frame of 400 by 300 on a shown panel, with a viewer whose scale is set before each test. At
// 0.1 pixels per metre, a point 1200 m east and 600 m north lies 120 pixels right of the centre
// and 60 above it.
class Frame : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Vision_Nocturna.Set_Valor(false);
    config_visor->Pintar_en_BitmapBase.Set_Valor(true);
    // Messages left by an earlier test would otherwise be counted by the tests that pump or look
    // at the queue.
    plat::Clear_Messages();
    panel.resize(400, 300);
    frame = new TFrame_2D(&panel);
    frame->resize(400, 300);
    frame->Asigna_Visor(&visor);
    panel.show();
    // 10 m per pixel over UTM zone 31, centred on the test area.
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    visor.Contexto.W.m[4] = -1;
    visor.Contexto.Set_Proyeccion(p);
    Pinta();
    visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
    Pinta();
  }
  void TearDown() override {
    // The frame goes first, while the viewer it points to still exists; as a deleted child widget
    // it leaves the panel, which then does not delete it again. Messages it left in the queue are
    // dropped next, before another test can pump them.
    delete frame;
    plat::Clear_Messages();
    visor_test::Entorno::TearDown();
  }
  // Lets the posted messages run.
  void Pinta() {
    frame->Pide_Repintado(&Repintado_Normal);
    for (int i = 0; i < 5 && plat::Pump_Messages() > 0; ++i) {
    }
  }
  TColorIG Pixel(int x, int y) {
    const TDatosDib d = frame->Imagen_Pantalla().Datos_Dib();
    // Four bytes a pixel in the order blue, green, red, with rows Bytes_Fila() apart. Nothing
    // checks x and y, so callers must stay inside the image.
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  // Counts the pixels that are not white, the empty view's colour by day. The right and bottom
  // edges are excluded: a rectangle from 10,10 to 60,25 covers 50 x 15 = 750 pixels.
  int Pintados(const TRectIG& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) != TColorIG::Blanco();
    return n;
  }
  TVolGPS* Track() {
    auto* t = new TVolGPS(nullptr);
    t->Color = TColorIG::Rojo();
    for (auto c : {En_Metros(-1000, -500), En_Metros(0, 300), En_Metros(1200, 600)}) {
      auto* p = new TPuntVol();
      p->Coord = c;
      t->Inserta_Punto(p, -1, false);
    }
    // The limits come from the points, so they are worked out once all three are in.
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }

  QWidget panel;
  TFrame_2D* frame = nullptr;
  Visor_Ventana visor;
};

TEST_F(Frame, PaintsTheTrackAndTheWaypoints) {
  TVolGPS* t = Track();
  auto* l = new TBalizas(nullptr, 0);
  auto* b = new TBaliza(nullptr);
  b->Coord = En_Metros(-1500, 1000);
  l->Inserta_Baliza(b, -1, false);
  l->Fichero.Asigna("/d/w.wpt");
  ASSERT_TRUE(visor.Anyade_Balizas(l));
  Pinta();
  ASSERT_EQ(frame->Imagen_Pantalla().Ancho(), frame->PaintBoxGPS->width());
  const TPuntVol& primero = t->Punto(0);
  const TPuntVol& ultimo = t->Punto(2);
  // The painter stored the screen positions it drew at.
  TPointIG p0, p2;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(primero.Coord, p0));
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(ultimo.Coord, p2));
  const TPosicionesPunto& pantalla = t->Posiciones_Punto(0);
  // The two differences are added, so the stored position may be off by one pixel in one direction
  // only.
  EXPECT_LE(std::abs(pantalla.Pos_Pantalla[0] - p0.x) + std::abs(pantalla.Pos_Pantalla[1] - p0.y), 1);
  EXPECT_EQ(Pixel(p0.x, p0.y), TColorIG::Rojo());
  EXPECT_EQ(Pixel(p2.x, p2.y), TColorIG::Rojo());
  EXPECT_EQ(Pixel(370, 10), TColorIG::Blanco());
  TPointIG pb;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(b->Coord, pb));
  // The waypoint's symbol is looked for in a box of 16 by 16 pixels around its position, where 10
  // of the 256 must be exceeded.
  EXPECT_GT(Pintados(TRectIG(pb.x - 8, pb.y - 8, pb.x + 8, pb.y + 8)), 10);
  // The grabbed paint box shows the same picture.
  const QImage captura = frame->PaintBoxGPS->grab().toImage();
  EXPECT_EQ(QColor(captura.pixel(p0.x, p0.y)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(captura.pixel(370, 10)), QColor(255, 255, 255));
}

TEST_F(Frame, RequestsAreCoalescedIntoOnePaint) {
  const int antes = visor.pintados;
  // Five full requests (null) alternate with five normal ones; whatever their kind, only the first
  // posts a message.
  for (int i = 0; i < 10; ++i) frame->Pide_Repintado(i % 2 ? &Repintado_Normal : nullptr);
  int mensajes = 0;
  EXPECT_TRUE(plat::Message_Pending(frame->Handle(), WM_REPINTAR_FRAME));
  mensajes = plat::Pump_Messages();
  EXPECT_EQ(mensajes, 1);
  EXPECT_EQ(visor.pintados, antes + 1);
  EXPECT_FALSE(frame->Repintado_Pendiente());

  // A full-redraw request while one is pending still rebuilds the base image.
  visor.Contexto.Redibujado_Total = false;
  frame->Pide_Repintado(nullptr);
  frame->Pide_Repintado(&Repintado_Normal);
  // The null request sets the flag at once, before any message runs, and the normal request after
  // it must not clear it.
  EXPECT_TRUE(visor.Contexto.Redibujado_Total);
  plat::Pump_Messages();

  // With the panel hidden the frame is not visible either, and a request is dropped whole: no
  // pending mark stays behind that could block the requests made once it is shown again.
  panel.hide();
  frame->Pide_Repintado(&Repintado_Normal);
  EXPECT_FALSE(frame->Repintado_Pendiente());
  EXPECT_FALSE(plat::Message_Pending(frame->Handle(), WM_REPINTAR_FRAME));
}

TEST_F(Frame, BaseImageAndSuspendedPainting) {
  Track();
  // Nothing changed: the overlays are painted over the kept base image.
  visor.Contexto.Redibujado_Total = false;
  Pinta();
  EXPECT_TRUE(visor.Imagen_Base->Tiene_Bitmap());

  config_visor->Pintar_en_BitmapBase.Set_Valor(false);
  Visor_Ventana directo;
  frame->Asigna_Visor(&directo);
  // SetUp prepared only the fixture's viewer, so this one needs its own axis sign and projection
  // before it can paint.
  directo.Contexto.W.m[4] = -1;
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  directo.Contexto.Set_Proyeccion(p);
  Pinta();
  EXPECT_FALSE(directo.Imagen_Base->Tiene_Bitmap());
  EXPECT_GT(directo.pintados, 0);

  directo.Pintado_Suspendido = 1;
  const double fin = directo.Segundos_Fin_Pintado;
  Pinta();
  // An unchanged end time shows that no paint was completed while painting was suspended.
  EXPECT_EQ(directo.Segundos_Fin_Pintado, fin);
  // The local viewer dies at the end of this test, before TearDown deletes the frame, so the frame
  // must be given back the fixture's viewer first.
  frame->Asigna_Visor(&visor);
}

TEST_F(Frame, ModeBanner) {
  visor.Modo_Edicion = 0;
  EXPECT_TRUE(visor.Texto_Banner_Modo().Es_Vacia());
  Pinta();
  EXPECT_EQ(Pintados(TRectIG(10, 10, 60, 25)), 0);
  visor.Modo_Edicion = 6;
  const DString t = visor.Texto_Banner_Modo();
  DString menu(Idioma_Menu.Texto(31));
  menu.Quita_Ampersand();
  EXPECT_EQ(t.Vista().substr(0, menu.Longitud()), menu.Vista());
  // The last six characters are compared, trailing blanks included.
  EXPECT_EQ(t.Vista().substr(t.Longitud() - 6), " 2.   ");
  Pinta();
  EXPECT_GT(Pintados(TRectIG(10, 10, 60, 25)), 20);
}

// The layers go down in order: the mode banner covers the tracks under it,
// and the active element is drawn over the base image.
TEST_F(Frame, LayersInOrder) {
  auto* t = new TVolGPS(nullptr);
  t->Color = TColorIG::Rojo();
  // Two points at row 18 give a level red line that runs through the banner's place and well
  // beyond it. The rectangle counted below is 26 columns wide, so the bare line gives more than 10
  // red pixels.
  for (int x : {0, 380}) {
    auto* p = new TPuntVol();
    ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(TPointIG(x, 18), p->Coord));
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  visor.Vuelos.Anyade_Track(t, -1);
  Pinta();
  const TRectIG banner(14, 14, 40, 24);
  auto rojos = [&] {
    int n = 0;
    for (int x = banner.left; x < banner.right; ++x)
      for (int y = banner.top; y < banner.bottom; ++y) n += Pixel(x, y) == TColorIG::Rojo();
    return n;
  };
  EXPECT_GT(rojos(), 10);
  visor.Modo_Edicion = 6;
  Pinta();
  EXPECT_EQ(rojos(), 0);
  // Column 300 lies past the end of the banner, so the track is covered there by nothing and stays
  // red.
  EXPECT_EQ(Pixel(300, 18), TColorIG::Rojo());
  visor.Modo_Edicion = 0;

  // Selected, the track is drawn again over the kept base image, wider.
  visor.Contexto.Redibujado_Total = false;
  Pinta();
  const int fino = Pintados(TRectIG(100, 10, 200, 30));
  visor.Set_Polilinea_Editada(t);
  visor.Contexto.Redibujado_Total = false;
  frame->Pide_Repintado(nullptr);
  plat::Pump_Messages();
  EXPECT_GT(Pintados(TRectIG(100, 10, 200, 30)), fino);
}

TEST_F(Frame, ActiveElementRemovedIsClearedByThePaint) {
  TVolGPS* t = Track();
  visor.Set_Polilinea_Editada(t);
  // Read after the selection, which counts as a change itself; the one change expected below is
  // the paint's own, made when it no longer finds the element in the lists.
  const int antes = visor.cambios_activo;
  visor.Vuelos.Vuelos.Borra_Elem(visor.Vuelos.Vuelos.Busca(t));
  Pinta();
  EXPECT_EQ(visor.cambios_activo, antes + 1);
  EXPECT_EQ(visor.Activo(), nullptr);
}

TEST_F(Frame, NightVision) {
  config->Vision_Nocturna.Set_Valor(true);
  Pinta();
  EXPECT_EQ(Pixel(200, 150), TColorIG::Negro());
  config->Vision_Nocturna.Set_Valor(false);
}

// The bands are 4 pixels wide at the left (x 0 to 3) and 5 at the right and bottom (from w - 5 and
// h - 5). In the corner 0,0, which belongs to two bands, the upper one wins.
TEST_F(Frame, CursorsByEdgeBand) {
  const int w = frame->PaintBoxGPS->width(), h = frame->PaintBoxGPS->height();
  struct Caso {
    int x, y, cursor;
  };
  const Caso casos[] = {{3, 100, CURSOR_LEFT}, {4, 100, crArrow}, {100, h - 5, CURSOR_DOWN}, {100, h - 6, crArrow},
                        {0, 0, CURSOR_UP},     {w - 5, 100, CURSOR_RIGHT}, {w - 6, 100, crArrow}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    frame->Cursor_Bordes(c.x, c.y);
    EXPECT_EQ(frame->Cursor_Actual(), c.cursor);
  }
}

// The shipped pictures, with the hot spot each names: the centre, except the
// edge arrows, which point with their tips.
TEST_F(Frame, CursorPicturesCarryTheirHotSpots) {
  const std::string anterior = plat::Program_Folder();
  // The program folder points to the shipped data just while the cursors load, and is put back
  // before any check can end the test.
  plat::Set_Program_Folder(std::string(SENDERIX_SOURCE_DIR) + "/data");
  Carga_Cursores();
  plat::Set_Program_Folder(anterior);
  struct Caso {
    int cursor;
    QPoint punto;
  } casos[] = {{CURSOR_MANO, {16, 16}},      {CURSOR_MANO_CERRADA, {16, 16}}, {CURSOR_ZOOM2, {16, 16}},
               {CURSOR_EDITLINEA, {16, 16}}, {CURSOR_SELECT, {16, 16}},       {CURSOR_DRAGPLUS, {16, 16}},
               {CURSOR_UP, {16, 1}},         {CURSOR_DOWN, {16, 30}},         {CURSOR_LEFT, {1, 16}},
               {CURSOR_RIGHT, {30, 16}},     {CURSOR_PINCELCIRC, {16, 16}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cursor);
    frame->Pon_Cursor(c.cursor);
    const QCursor cursor = frame->PaintBoxGPS->cursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), c.punto);
    const QImage imagen = cursor.pixmap().toImage();
    EXPECT_EQ(imagen.size(), QSize(32, 32));
    // The hot spot of an arrow is drawn (its tip), not a transparent pixel.
    if (c.punto != QPoint(16, 16)) EXPECT_GT(qAlpha(imagen.pixel(c.punto)), 0);
  }
}

TEST_F(Frame, EdgeArrowsRepeatACommand) {
  std::vector<int> comandos;
  frame->OnComandoPulsado = [&](TFrame_2D*, int id, int, bool) { comandos.push_back(id); };
  const int w = frame->PaintBoxGPS->width();
  frame->Raton_Pulsado(TPointIG(w - 2, 100), Qt::LeftButton, Qt::NoModifier);
  frame->Raton_Soltado(TPointIG(w - 2, 100), Qt::RightButton, Qt::NoModifier);
  // The press in the right band sends 135 and the release sends -1, which ends the repeat. The
  // release counts whatever its button: here the left one was pressed and the right one released.
  // Neither reaches the viewer.
  EXPECT_EQ(comandos, (std::vector<int>{135, -1}));
  EXPECT_EQ(visor.soltados, 0);

  // The release that ends a double click does not reach the viewer.
  frame->Cursor_Bordes(200, 150);
  frame->Doble_Clic(TPointIG(200, 150));
  frame->Raton_Soltado(TPointIG(200, 150), Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(visor.soltados, 0);
  frame->Raton_Soltado(TPointIG(200, 150), Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(visor.soltados, 1);
}

TEST_F(Frame, ScrollBarsToolBarsAndTheLiveRelay) {
  // The last value is the part of the whole that is in view: at 1.5 everything fits and the bar
  // hides. At 0.25 the page is a quarter of 300000, that is 75000, and position 0.5 gives half of
  // the remaining 225000, that is 112500.
  frame->Pon_Scroll(true, 0.5, 1.5);
  EXPECT_FALSE(frame->ScrollBarVertical->isVisible());
  frame->Pon_Scroll(true, 0.5, 0.25);
  EXPECT_TRUE(frame->ScrollBarVertical->isVisible());
  EXPECT_EQ(frame->ScrollBarVertical->pageStep(), 75000);
  EXPECT_EQ(frame->ScrollBarVertical->value(), 112500);

  // The height stays the same, so the width alone decides: automatic size is on from 251 pixels
  // and off at 250.
  frame->resize(251, 200);
  EXPECT_TRUE(frame->Barras_Auto_Tamanyo);
  frame->resize(250, 200);
  EXPECT_FALSE(frame->Barras_Auto_Tamanyo);

  // Empties the queue of anything posted by the resizing, so that the next check sees only what
  // the relay posts. Of the two messages relayed, 5000 is not posted to the frame and 5598 is.
  plat::Pump_Messages();
  visor.Relevo_Tiempo_Real(5000, 1, 2);
  EXPECT_FALSE(plat::Messages_Waiting());
  visor.Relevo_Tiempo_Real(5598, 0, 0);
  EXPECT_TRUE(plat::Message_Pending(frame->Handle(), 5598));
}

TEST_F(Frame, APaintingFailureIsWrittenOnTheView) {
  // The counter is static and keeps its value from test to test, so only the difference counts.
  const int antes = TFrame_2D::Fallos_Pintado.load();
  visor.falla = true;
  Paso_Pintura = 0;
  Pinta();
  // Exactly one failure although Pinta pumps several rounds: the frame catches the exception,
  // clears its pending mark and does not ask for another paint by itself, which would fail again
  // without end.
  EXPECT_EQ(TFrame_2D::Fallos_Pintado.load(), antes + 1);
  EXPECT_FALSE(frame->Repintado_Pendiente());
  EXPECT_GT(Pintados(TRectIG(20, 20, 200, 40)), 20);
  visor.falla = false;
}

}  // namespace
