// Picking in the 3D frame on a virtual X screen: a right click on the
// ground selects the map there and opens its context menu with the
// new-element marker drawn, one after a drag of the view or on the empty sky
// opens none; the colour-by-field submenu checks the entry for no field when
// [Campos] Colorear names none; the searches' projection is OpenGL's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Dialogos_guion.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Vol_gps.h"
#include "Frame_3d_prueba.h"

namespace {

// What an open popup menu offered, read while it is shown, then closed.
struct Menu_Visto {
  bool abierto = false;
  bool marca = false;  // the new-element marker was on meanwhile
  std::vector<int> ids;
  std::vector<std::string> textos;
};

class Edicion3DUI : public frame3d_test::Con_Frame_3D {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Tipo_Fondo_3D.Set_Valor(1);
    config->Use_Context_Menus.Set_Valor(true);
    avisos_previos = Pon_Receptor_Avisos([](int, const char*, int) {});
    Crea_Frame();
  }
  void TearDown() override {
    Cierra_Frame();
    if (frame3d_test::Con_Pantalla_X()) {
      Pon_Receptor_Avisos(avisos_previos);
      visor_test::Entorno::TearDown();
    }
  }
  // One map of one colour, 4 km by 3 km round the viewer's centre.
  TMapa* Abre_Mapa() {
    if (frame3d_test::Escribe_Mapa(dir, "verde", 0x00C000).empty()) return nullptr;
    visor->Abre_Mapa(dir.File("verde.map").c_str(), 1, true, nullptr);
    return visor->Charts.Num_Mapas() == 1 ? visor->Charts.Primer_Mapa() : nullptr;
  }
  void Inicia() {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    TRectCoord r;
    r.Anyade_Punto(mapa_test::En_Metros(-2000, -1500), 0, true);
    r.Anyade_Punto(mapa_test::En_Metros(2000, 1500), 0, true);
    frame->Inicializa(visor.get(), r, nullptr, false, 3000.0);
    frame->Inicia_3D(4, true);
    ASSERT_TRUE(frame->Iniciado());
  }
  void Boton(QEvent::Type tipo, QPoint p, Qt::MouseButton boton) {
    QWidget* caja = frame->PaintBox3D;
    const Qt::MouseButtons botones = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(boton);
    QMouseEvent e(tipo, p, caja->mapToGlobal(p), tipo == QEvent::MouseMove ? Qt::NoButton : boton, botones,
                  Qt::NoModifier);
    QApplication::sendEvent(caja, &e);
  }
  // A right click from a to b; what the menu showed, if one opened.
  Menu_Visto Clic_Derecho(QPoint a, QPoint b) {
    Menu_Visto visto;
    QTimer reloj;
    reloj.setInterval(20);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      visto.abierto = true;
      visto.marca = frame->Edicion().Marca_Nuevo;
      for (QAction* x : menu->actions()) {
        visto.ids.push_back(x->data().toInt());
        visto.textos.push_back(x->text().toStdString());
      }
      menu->close();
    });
    reloj.start();
    Boton(QEvent::MouseButtonPress, a, Qt::RightButton);
    if (a != b) Boton(QEvent::MouseMove, b, Qt::RightButton);
    Boton(QEvent::MouseButtonRelease, b, Qt::RightButton);
    reloj.stop();
    return visto;
  }
  static bool Tiene(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

  test::Temp_Dir dir;
  TReceptorAvisos avisos_previos;
  test::Guion_Instalado dialogos;
};

TEST_F(Edicion3DUI, ARightClickOnTheGroundSelectsTheMapAndOffersItsCommands) {
  TMapa* mapa = Abre_Mapa();
  ASSERT_NE(mapa, nullptr);
  Inicia();
  visor->Set_Polilinea_Editada(nullptr);
  const QPoint centro(frame->PaintBox3D->width() / 2, frame->PaintBox3D->height() * 2 / 3);
  const Menu_Visto visto = Clic_Derecho(centro, centro);
  ASSERT_TRUE(visto.abierto);
  EXPECT_EQ(visor->Activo(), mapa);
  // The map's own entries after the frame's common ones (centre here, open here).
  for (int id : {354, 353, 651, 351}) EXPECT_TRUE(Tiene(visto.ids, id)) << id;
  // The new-element marker showed while the menu was open, then went.
  EXPECT_TRUE(visto.marca);
  EXPECT_FALSE(frame->Edicion().Marca_Nuevo);
  EXPECT_EQ(frame->Edicion().Pulsacion.x, centro.x());
  // The ground point is on the map.
  const TPuntoCoord suelo = frame->Edicion().Posicion_Nuevo;
  EXPECT_TRUE(mapa->Contiene(suelo));
  // The menu's commands act on the ground under the press point (found
  // again by the terrain's ray march, to its step): a new waypoint ...
  TPuntoCoord bajo;
  ASSERT_TRUE(frame->Punto_Terreno(centro.x(), centro.y(), bajo));
  EXPECT_LT(bajo.Distancia(suelo, 3), 200.0);
  frame->Ejecuta_Comanda(450, false);
  TBalizas& lista = visor->Balizas_Activas();
  ASSERT_EQ(lista.Num_Balizas(), 1);
  EXPECT_LT(lista.Elem(lista.Primer_Indice()).Coord.Distancia(bajo, 3), 1.0);
  EXPECT_EQ(visor->Activo(), &lista.Elem(lista.Primer_Indice()));
  // ... and the map centred there, the 3D view made again.
  frame->Ejecuta_Comanda(651, false);
  EXPECT_TRUE(frame->Iniciado());
  TPuntoCoord centro_mapa;
  ASSERT_TRUE(visor->Coord_Centro_Ventana(centro_mapa));
  EXPECT_LT(centro_mapa.Distancia(bajo, 3), 30.0);
}

TEST_F(Edicion3DUI, TheMenuShowsTheShortcutsTheInstalledKeySetGives) {
  TMapa* mapa = Abre_Mapa();
  ASSERT_NE(mapa, nullptr);
  Inicia();
  visor->Set_Polilinea_Editada(mapa);
  struct Restaura {
    std::function<QKeySequence(int)> previo = TFrame_3D::Atajo_Comanda;
    ~Restaura() { TFrame_3D::Atajo_Comanda = previo; }
  } restaura;
  auto atajos = [&] {
    std::map<int, QKeySequence> r;
    frame->Crea_Menu_Contextual();
    if (QMenu* m = frame->Menu_Contextual())
      for (QAction* a : m->actions()) r[a->data().toInt()] = a->shortcut();
    return r;
  };
  // Without a key set nothing shows a key.
  TFrame_3D::Atajo_Comanda = nullptr;
  std::map<int, QKeySequence> vistos = atajos();
  ASSERT_TRUE(vistos.count(354) && vistos.count(651));
  for (const auto& [id, k] : vistos) EXPECT_TRUE(k.isEmpty()) << id;
  // A key for the map's properties, none for centring.
  TFrame_3D::Atajo_Comanda = [](int id) { return id == 354 ? QKeySequence(Qt::CTRL | Qt::Key_K) : QKeySequence(); };
  vistos = atajos();
  EXPECT_EQ(vistos[354], QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_TRUE(vistos[651].isEmpty());
  EXPECT_EQ(vistos[354].toString(QKeySequence::PortableText).toStdString(), "Ctrl+K");
}

TEST_F(Edicion3DUI, AfterADragOrOnTheEmptySkyNoMenuOpens) {
  TMapa* mapa = Abre_Mapa();
  ASSERT_NE(mapa, nullptr);
  Inicia();
  visor->Set_Polilinea_Editada(nullptr);
  const int ancho = frame->PaintBox3D->width(), alto = frame->PaintBox3D->height();
  // Dragging the view and letting go over the ground.
  Menu_Visto visto = Clic_Derecho(QPoint(ancho / 2 - 30, alto * 2 / 3), QPoint(ancho / 2, alto * 2 / 3));
  EXPECT_FALSE(visto.abierto);
  EXPECT_EQ(frame->Menu_Contextual(), nullptr);
  EXPECT_EQ(visor->Activo(), nullptr);
  // Looking up, the sky at the top of the picture: nothing selected.
  frame->Contexto().Inclinacion = -0.35;
  frame->Repintate();
  visor->Set_Polilinea_Editada(mapa);
  visto = Clic_Derecho(QPoint(ancho / 2, 3), QPoint(ancho / 2, 3));
  EXPECT_FALSE(visto.abierto);
  EXPECT_EQ(frame->Menu_Contextual(), nullptr);
  EXPECT_EQ(visor->Activo(), mapa);
}

TEST_F(Edicion3DUI, TheColourMenuChecksTheEntryOfTheFieldOrTheNoFieldEntry) {
  ASSERT_NE(Abre_Mapa(), nullptr);
  Inicia();
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol();
    p->Coord = mapa_test::En_Metros(100.0 * i, 0);
    p->Coord.Altitud = 500;
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  visor->Vuelos.Anyade_Track(t, -1);
  visor->Set_Polilinea_Editada(t);
  struct Caso {
    int valor;
    int marcado;  // the field id of the checked entry
  };
  // The menu's first entry is the one for no field (-1); 999 names no field.
  const Caso casos[] = {{999, -1}, {-1, -1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    config->Colorear.Set_Valor(c.valor);
    frame->Crea_Menu_Contextual();
    ASSERT_NE(frame->Menu_Contextual(), nullptr);
    QMenu* colores = frame->Menu_Colorear();
    ASSERT_NE(colores, nullptr);
    const QList<QAction*> acciones = colores->actions();
    ASSERT_GT(acciones.size(), 1);
    EXPECT_EQ(acciones[0]->data().toInt(), -1);
    int marcados = 0;
    for (QAction* a : acciones)
      if (a->isChecked()) {
        ++marcados;
        EXPECT_EQ(a->data().toInt(), c.marcado);
      }
    EXPECT_EQ(marcados, 1);
  }
  // A field of the list is checked itself.
  const int campo = frame->Menu_Colorear()->actions()[1]->data().toInt();
  config->Colorear.Set_Valor(campo);
  frame->Crea_Menu_Contextual();
  for (QAction* a : frame->Menu_Colorear()->actions()) EXPECT_EQ(a->isChecked(), a->data().toInt() == campo);
}

TEST_F(Edicion3DUI, AWaypointMovedWithTheMouseFollowsThePointerAndShowsItsMarker) {
  ASSERT_NE(Abre_Mapa(), nullptr);
  Inicia();
  auto* b = new TBaliza(nullptr);
  b->Coord = mapa_test::En_Metros(0, 0);
  TBalizas& lista = visor->Balizas_Activas();
  lista.Inserta_Baliza(b, -1, true);
  visor->Set_Polilinea_Editada(b);
  frame->Ejecuta_Comanda(1359, false);
  ASSERT_EQ(frame->Edicion().Modo_Mover, 1);
  const QImage antes = frame->PaintBox3D->grabFramebuffer();
  // The pointer moves without a button: the waypoint's marker follows it.
  const QPoint destino(frame->PaintBox3D->width() / 2 + 40, frame->PaintBox3D->height() * 2 / 3);
  Boton(QEvent::MouseMove, destino, Qt::NoButton);
  EXPECT_EQ(frame->Modo_Arrastre(), 9);
  const QImage marcada = frame->PaintBox3D->grabFramebuffer();
  // The wire sphere round the new position, in the black line colour.
  int negros = 0;
  for (int y = destino.y() - 15; y <= destino.y() + 15; ++y)
    for (int x = destino.x() - 15; x <= destino.x() + 15; ++x) {
      const QRgb c = marcada.pixel(x, y), a = antes.pixel(x, y);
      negros += c != a && qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
    }
  EXPECT_GT(negros, 10);
  EXPECT_EQ(b->Coord.Distancia(mapa_test::En_Metros(0, 0), 3), 0.0);  // not yet
  Boton(QEvent::MouseButtonPress, destino, Qt::LeftButton);
  Boton(QEvent::MouseButtonRelease, destino, Qt::LeftButton);
  EXPECT_EQ(frame->Edicion().Modo_Mover, 0);
  // The viewer's waypoint now shows under the pointer.
  IDC_3D_Coords& dc = frame->Contexto();
  dc.Activa_Contexto();
  ASSERT_TRUE(dc.Actualiza());
  vector3D p;
  ASSERT_TRUE(dc.Coord_a_3D(lista.Elem(lista.Primer_Indice()).Coord, p));
  TProyector_3D proyector;
  frame->Edicion().Lee_Matrices(proyector);
  vector2D w(0, 0);
  ASSERT_TRUE(proyector.Proyecta(p, w));
  EXPECT_NEAR(w.x, destino.x(), 2.0);
  EXPECT_NEAR(w.y, destino.y(), 2.0);
  EXPECT_NEAR(lista.Elem(lista.Primer_Indice()).Coord.Altitud, 0.0, 0.5);
  EXPECT_EQ(visor->Undo_Elementos.Num_Pasos(), 1);
}

TEST_F(Edicion3DUI, TheSearchProjectionIsTheOneOpenGLDraws) {
  ASSERT_NE(Abre_Mapa(), nullptr);
  Inicia();
  IDC_3D_Coords& dc = frame->Contexto();
  dc.Activa_Contexto();
  ASSERT_TRUE(dc.Actualiza());
  TProyector_3D leido, calculado;
  frame->Edicion().Lee_Matrices(leido);
  calculado.Desde_Contexto(dc);
  for (const TPuntoCoord& c : {mapa_test::En_Metros(0, 0), mapa_test::En_Metros(300, -200),
                               mapa_test::En_Metros(-800, 400)}) {
    vector3D p, glu;
    ASSERT_TRUE(dc.Coord_a_3D(c, p));
    bool visible = false;
    dc.Proyecta(p, glu, visible, true);
    vector2D a(0, 0), b(0, 0);
    ASSERT_TRUE(leido.Proyecta(p, a));
    ASSERT_TRUE(calculado.Proyecta(p, b));
    EXPECT_NEAR(a.x, glu.x, 0.05);
    EXPECT_NEAR(a.y, glu.y, 0.05);
    EXPECT_NEAR(b.x, glu.x, 0.05);
    EXPECT_NEAR(b.y, glu.y, 0.05);
  }
}

}  // namespace
