// The menu walk: every entry of the context menus of the data tree's rows
// (receivers, fleet, plug-ins, photos, a track, a route, a waypoint file, a
// relief), of the map, of the menu bar's merge and GPS entries, and the keys
// the menus show, is activated as a user activates it, and what changed is
// judged against a table of effects written from what each command is for:
// a dialog of a kind, a frame showing an element, an element added or gone,
// the view's scale, a file written, a message, or no entry at all. An entry
// the walk meets that the table does not know fails, so that a new entry is
// judged before it ships.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Charts.h"
#include "Cjto_fotos.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Jpeg_exif.h"
#include "Libro_de_vuelo.h"
#include "Lista_protocolos.h"
#include "Mapas_dll.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_modif_manga.h"
#include "Unit_form_opciones.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_fotos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_media.h"
#include "Unit_frame_propiedades.h"
#include "Unit_frame_unirmapas_1.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

namespace fs = std::filesystem;

// What an entry must change.
enum class Efecto {
  Dialogo,         // a modal dialog of the class `detalle` shows
  Propiedades,     // the properties frame shows the menu's element
  Graficas,        // the graph frame shows the menu's track
  Media,           // the media frame shows the menu's photo file
  Lista_Fotos,     // the photo list frame opens
  Elige_Carpeta,   // a folder is asked for
  Dialogo_Guardar, // a save dialog is asked for
  Fichero_Foto,    // the photo's file holds the position it was moved to
  Carpeta_Cerrada, // the photo folder is gone from the document
  Centrado,        // the view's centre is at the menu's element
  Invertida,       // the route's waypoints are in the reverse order
  Vista_Igual,     // the view keeps its scale and centre
  Mensaje,         // a box whose text is `detalle`, answered No; nothing written
};

struct Fila {
  const char* menu;
  int id;
  Efecto efecto;
  std::string detalle;
};

std::string Clase(const QObject* o) {
  int estado = 0;
  char* d = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &estado);
  std::string s = estado == 0 && d ? d : typeid(*o).name();
  std::free(d);
  return s;
}

int Id_Accion(const QAction* a) {
  if (auto* i = dynamic_cast<const TMenuItemVetra*>(a)) return i->Comanda;
  bool ok = false;
  const int id = a->data().toInt(&ok);
  return ok ? id : -1;
}

// The entries a user sees in a menu and its submenus: id, and whether enabled.
void Entradas(QMenu* menu, std::map<int, QAction*>& vistas) {
  for (QAction* a : menu->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    if (a->menu()) {
      Entradas(a->menu(), vistas);
      continue;
    }
    const int id = Id_Accion(a);
    if (id > 0) vistas[id] = a;
  }
}

// A high-resolution grid of one height: the relief's altitude is known everywhere.
void Escribe_Hgt(const std::string& f, int16_t altura) {
  std::ofstream o(f, std::ios::binary);
  const char par[2] = {char((altura >> 8) & 0xFF), char(altura & 0xFF)};
  for (int i = 0; i < 1201 * 1201; ++i) o.write(par, 2);
}

class EfectosMenus : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    Libro_Vuelos().Cierra();
    w->Muestra_Arbol_Datos();
    fotos_principal::Elige_Carpeta = [this](const char* titulo, DString&) {
      carpetas_pedidas.push_back(titulo ? titulo : "");
      return false;
    };
    TForm_Opciones::Al_Mostrar = [this](TForm_Opciones& f) {
      dialogos.push_back("TForm_Opciones");
      f.reject();
    };
    // Every modal dialog the walk opens is recorded by class and closed.
    QObject::connect(&sonda, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      dialogos.push_back(Clase(d));
      if (Al_Dialogo) Al_Dialogo(*d);
      if (d->isVisible()) d->reject();
    });
    sonda.start(10);
  }
  void TearDown() override {
    sonda.stop();
    fotos_principal::Elige_Carpeta = nullptr;
    TForm_Opciones::Al_Mostrar = nullptr;
    prueba::Principal::TearDown();
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }
  TFrame_Arbol_Datos& Arbol() { return *w->Frame_Arbol(); }

  // Opens a file as the user does and lets the program settle.
  void Abre(const std::string& f) {
    ASSERT_TRUE(w->Abre_Fichero(f.c_str(), true)) << f;
    Bombea();
  }
  std::string Gpx(const std::string& nombre, const std::string& cuerpo) {
    const std::string f = dir.File(nombre);
    test::Write_File(f, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\">" + cuerpo + "</gpx>\n");
    return f;
  }
  // A folder of one photo, geotagged at (lon, lat).
  std::string Carpeta_Fotos(double lon, double lat) {
    const std::string carpeta = dir.File("fotos");
    fs::create_directories(carpeta);
    const std::string f = carpeta + "/uno.jpg";
    test::Write_File(f, test::Read_File(test::Fixture("fotos/foto_sin_exif.jpg")));
    TJpegExif e;
    DString error;
    EXPECT_TRUE(e.Lee(f.c_str(), error)) << error.Texto();
    EXPECT_TRUE(e.Pon_Posicion(TPuntoCoord(lon, lat, 250.f)));
    EXPECT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
    return carpeta;
  }
  // The centre of the map on screen as a coordinate, and the degrees of
  // longitude across 100 pixels there: what a user sees of scale and place.
  void Vista(TPuntoCoord& centro, double& ancho) {
    QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
    const TPointIG c{mapa->width() / 2, mapa->height() / 2};
    TPuntoCoord a, b;
    ASSERT_TRUE(V().Contexto.Pixel_a_Coord(c, centro));
    ASSERT_TRUE(V().Contexto.Pixel_a_Coord(TPointIG{c.x + 100, c.y}, b));
    a = centro;
    ancho = std::fabs(b.Longitud - a.Longitud);
  }

  // With SENDERIX_MENU_SHOTS naming a folder, the menu as it pops up is
  // saved there as <name>.png (for a reader to look at; judged nowhere).
  void Retrata(const std::function<QMenu*()>& menu, const char* nombre) {
    const char* carpeta = std::getenv("SENDERIX_MENU_SHOTS");
    if (!carpeta || !*carpeta) return;
    prueba::En_Idioma ingles(0);
    QMenu* m = menu();
    if (!m) return;
    m->popup(w->mapToGlobal(QPoint(40, 40)));
    Bombea();
    m->grab().save(QString::fromStdString(std::string(carpeta) + "/" + nombre + ".png"));
    m->hide();
    Bombea();
  }

  // The tree's menu for an element, as a right click on its row builds it.
  QMenu* Menu_Arbol(TElementoGPS* e) {
    EXPECT_TRUE(Arbol().Selecciona(e));
    if (!Arbol().Prepara_Menu()) return nullptr;
    return Arbol().PopupMenuNew;
  }

  // Walks one menu: every entry shown must have a row; each row's entry is
  // shown and enabled, activated, and
  // its effect judged (only the ids of `solo` when given). `menu` builds the
  // menu afresh before each entry. A menu walked in part (`entero` false)
  // is not held to have a row for every entry.
  void Recorre(const char* nombre, const std::function<QMenu*()>& menu, const std::vector<Fila>& tabla,
               TElementoGPS* elemento, const std::set<int>& solo = {}, bool entero = true) {
    SCOPED_TRACE(nombre);
    QMenu* m = menu();
    ASSERT_NE(m, nullptr) << nombre << ": no menu";
    std::map<int, QAction*> vistas;
    Entradas(m, vistas);
    std::set<int> juzgadas;
    for (const Fila& f : tabla)
      if (std::string(f.menu) == nombre) juzgadas.insert(f.id);
    for (const auto& [id, a] : vistas)
      if (entero && a->isEnabled() && !juzgadas.count(id) && !sin_efecto_propio.count(id))
        ADD_FAILURE() << nombre << ": entry " << id << " \"" << a->text().toStdString()
                      << "\" has no row in the effect table";
    for (const Fila& f : tabla) {
      if (std::string(f.menu) != nombre || (!solo.empty() && !solo.count(f.id))) continue;
      SCOPED_TRACE(f.id);
      m = menu();
      ASSERT_NE(m, nullptr);
      vistas.clear();
      Entradas(m, vistas);
      ASSERT_TRUE(vistas.count(f.id)) << nombre << ": entry " << f.id << " not shown";
      QAction* a = vistas[f.id];
      ASSERT_TRUE(a->isEnabled()) << nombre << ": entry " << f.id << " disabled";
      Juzga(f, elemento, [a] { a->trigger(); });
    }
  }

  void Juzga(const Fila& f, TElementoGPS* e, const std::function<void()>& activa) {
    dialogos.clear();
    carpetas_pedidas.clear();
    cajas->Vistas.clear();
    cajas->Dialogos.clear();
    TPuntoCoord centro;
    double ancho = 0;
    Vista(centro, ancho);
    std::vector<std::string> nombres_ruta;
    if (auto* r = dynamic_cast<TRuta*>(e))
      for (int i = r->Primer_Indice(); i < r->Primer_Indice() + r->Num_Balizas(); ++i)
        nombres_ruta.push_back(r->Elem(i).Nombre_Baliza.Texto());
    activa();
    Bombea();
    Bombea();
    switch (f.efecto) {
      case Efecto::Dialogo:
        EXPECT_EQ(dialogos, std::vector<std::string>{f.detalle});
        break;
      case Efecto::Propiedades:
        ASSERT_NE(w->Frame_Propiedades(), nullptr) << "no properties frame";
        EXPECT_EQ(w->Frame_Propiedades()->Elemento(), e);
        break;
      case Efecto::Graficas:
        ASSERT_NE(w->Frame_Graficas(), nullptr) << "no graph frame";
        EXPECT_TRUE(w->Frame_Graficas()->Muestra_Track(dynamic_cast<TVolGPS*>(e)));
        break;
      case Efecto::Media:
        ASSERT_NE(w->Frame_Media(), nullptr) << "no media frame";
        EXPECT_EQ(w->Frame_Media()->Fichero(), e->Fichero.Texto());
        break;
      case Efecto::Lista_Fotos:
        EXPECT_TRUE(w->Menus()->Frame_Abierto(TMenusPrincipal::Frame_Lista_Fotos));
        break;
      case Efecto::Elige_Carpeta:
        EXPECT_EQ(carpetas_pedidas.size(), 1u);
        break;
      case Efecto::Dialogo_Guardar:
        ASSERT_EQ(cajas->Dialogos.size(), 1u);
        EXPECT_EQ(cajas->Dialogos[0].mode, plat::File_Dialog_Request::Save);
        break;
      case Efecto::Fichero_Foto: {
        TJpegExif exif;
        DString error;
        ASSERT_TRUE(exif.Lee(e->Fichero.Texto(), error)) << error.Texto();
        TPuntoCoord leida;
        ASSERT_TRUE(exif.Lee_Posicion(leida, error)) << error.Texto();
        EXPECT_NEAR(leida.Longitud, movida.Longitud, 1e-5);
        EXPECT_NEAR(leida.Latitud, movida.Latitud, 1e-5);
        break;
      }
      case Efecto::Carpeta_Cerrada:
        EXPECT_FALSE(V().Contiene_Elemento(e));
        EXPECT_EQ(V().Fotos->Num_Carpetas(), 0);
        break;
      case Efecto::Centrado: {
        TPuntoCoord ahora;
        double a = 0;
        Vista(ahora, a);
        ASSERT_NE(e->Coordenada(), nullptr);
        const TPuntoCoord objetivo = *e->Coordenada();
        EXPECT_NEAR(ahora.Longitud, objetivo.Longitud, 4 * a / 100);
        EXPECT_NEAR(ahora.Latitud, objetivo.Latitud, 4 * a / 100);
        break;
      }
      case Efecto::Invertida: {
        auto* r = static_cast<TRuta*>(e);
        std::vector<std::string> ahora;
        for (int i = r->Primer_Indice(); i < r->Primer_Indice() + r->Num_Balizas(); ++i)
          ahora.push_back(r->Elem(i).Nombre_Baliza.Texto());
        EXPECT_EQ(ahora, std::vector<std::string>(nombres_ruta.rbegin(), nombres_ruta.rend()));
        break;
      }
      case Efecto::Vista_Igual: {
        TPuntoCoord ahora;
        double a = 0;
        Vista(ahora, a);
        EXPECT_NEAR(a / ancho, 1.0, 1e-6);
        EXPECT_NEAR(ahora.Longitud, centro.Longitud, ancho / 100);
        EXPECT_TRUE(dialogos.empty());
        break;
      }
      case Efecto::Mensaje:
        ASSERT_EQ(cajas->Vistas.size(), 1u);
        EXPECT_EQ(cajas->Vistas[0].texto, f.detalle);
        break;
    }
  }

  test::Temp_Dir dir;
  QTimer sonda;
  std::vector<std::string> dialogos, carpetas_pedidas;
  std::function<void(QDialog&)> Al_Dialogo;
  TPuntoCoord movida;
  // Entries every element menu adds (the clipboard), judged by their own tests.
  std::set<int> sin_efecto_propio = {1906, 1907, 1908};
};

// The "GPS" row: the clicked row becomes the current element, so its own menu
// shows (properties and the link settings; 1021 has neither caption nor
// action and stays hidden), never the maps' one. The fleet and plug-in rows
// have no commands of their own: no menu, and never the maps' one either.
TEST_F(EfectosMenus, TheReceiverFleetAndPlugInRowsShowTheirOwnMenus) {
  TListaGPSConectados* gps = &V().GPS_Conectados;
  const std::vector<Fila> tabla = {
      {"receivers", 151, Efecto::Propiedades, ""},
      {"receivers", 1013, Efecto::Dialogo, "TForm_Opciones"},
  };
  Recorre("receivers", [&] { return Menu_Arbol(gps); }, tabla, gps);
  EXPECT_EQ(V().Activo(), gps);
  Retrata([&] { return Menu_Arbol(gps); }, "receivers_menu");
  {
    std::map<int, QAction*> vistas;
    Entradas(Menu_Arbol(gps), vistas);
    std::vector<int> ids;
    for (const auto& [id, a] : vistas) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{151, 1013}));
    // In the order the receivers' list gives them.
    std::vector<int> orden;
    for (QAction* a : Arbol().PopupMenuNew->actions())
      if (a->isVisible() && !a->isSeparator()) orden.push_back(Id_Accion(a));
    EXPECT_EQ(orden, (std::vector<int>{151, 1013}));
  }
  VectorP<TElementoGPS> plugins(10, 10, false);
  Lista_Mapas_PlugIn().Lista_Hijos(plugins);
  std::vector<std::pair<const char*, TElementoGPS*>> sin_menu = {{"fleet", &V().Flota},
                                                                  {"plug-ins", &Lista_Mapas_PlugIn()}};
  for (TElementoGPS* p : plugins) sin_menu.push_back({"plug-in", p});
  for (const auto& [nombre, e] : sin_menu) {
    SCOPED_TRACE(nombre);
    ASSERT_TRUE(Arbol().Selecciona(e));
    const bool menu = Arbol().Prepara_Menu();
    EXPECT_EQ(V().Activo(), e) << "the clicked row is the current element";
    std::map<int, QAction*> vistas;
    if (menu) Entradas(Arbol().PopupMenuNew, vistas);
    EXPECT_TRUE(vistas.empty()) << vistas.begin()->first;
  }
}

// A photo's menu, its folder's and the photo set's.
TEST_F(EfectosMenus, ThePhotoMenusDoWhatTheirCaptionsSay) {
  DString error;
  TFotos* carpeta = V().Abre_Fotos(Carpeta_Fotos(1.95, 41.48).c_str(), error);
  ASSERT_NE(carpeta, nullptr) << error.Texto();
  Bombea();
  ASSERT_EQ(carpeta->Fotos.Num_Elems(), 1);
  TFoto* foto = &carpeta->Fotos.Elem(carpeta->Fotos.Primer_Indice());

  movida = TPuntoCoord(1.9612, 41.4733, 0);
  const std::vector<Fila> tabla = {
      {"photo", 2350, Efecto::Media, ""},
      {"photo", 151, Efecto::Propiedades, ""},
      {"photo", 123, Efecto::Centrado, ""},
      {"photo", 582, Efecto::Dialogo_Guardar, ""},
      {"photo", 581, Efecto::Fichero_Foto, ""},
      {"photo set", 2301, Efecto::Elige_Carpeta, ""},
      {"photo folder", 2302, Efecto::Lista_Fotos, ""},
      {"photo folder", 2351, Efecto::Carpeta_Cerrada, ""},
  };
  Retrata([&] { return Menu_Arbol(foto); }, "photo_menu");
  Retrata([&] { return Menu_Arbol(carpeta); }, "photo_folder_menu");
  Recorre("photo", [&] { return Menu_Arbol(foto); }, tabla, foto, {2350, 151, 123, 582});
  // Saved after a move, the file holds the new place.
  foto->Mueve_a(movida);
  Recorre("photo", [&] { return Menu_Arbol(foto); }, tabla, foto, {581});
  Recorre("photo set", [&] { return Menu_Arbol(V().Fotos.get()); }, tabla, V().Fotos.get());
  Recorre("photo folder", [&] { return Menu_Arbol(carpeta); }, tabla, carpeta);
}

// A track's entries from the data tree act on the selected track (there is
// no map point under a tree's menu); a route's "Reverse route" reverses it.
TEST_F(EfectosMenus, TrackAndRouteEntriesActOnTheTreesSelection) {
  Abre(Gpx("senda.gpx",
           "<trk><name>senda</name><trkseg>"
           "<trkpt lat=\"41.47\" lon=\"1.93\"><ele>500</ele><time>2024-05-01T08:00:00Z</time></trkpt>"
           "<trkpt lat=\"41.48\" lon=\"1.95\"><ele>620</ele><time>2024-05-01T08:20:00Z</time></trkpt>"
           "<trkpt lat=\"41.49\" lon=\"1.97\"><ele>700</ele><time>2024-05-01T08:40:00Z</time></trkpt>"
           "</trkseg></trk>"));
  Abre(Gpx("vuelta.gpx",
           "<rte><name>Vuelta</name><rtept lat=\"41.46\" lon=\"1.94\"><name>A</name></rtept>"
           "<rtept lat=\"41.46\" lon=\"1.98\"><name>B</name></rtept>"
           "<rtept lat=\"41.47\" lon=\"1.99\"><name>C</name></rtept></rte>"));
  TVolGPS* track = &V().Vuelos.Track(V().Vuelos.Primer_Indice());
  TRuta* ruta = &V().Rutas.Ruta(V().Rutas.Primer_Indice());
  // The tree's menu has no point on the map: the map's menu point lies away
  // from the track.
  V().Posicion_Menu = TPointIG{1, 1};
  const std::string nombre_track = track->Fichero.Texto();
  const std::string libro = plat::Program_Folder() + "/FLYBOOK.FBK";
  const std::string mdb = plat::Program_Folder() + "/LOGBOOK.MDB";
  fs::remove(libro);
  const std::vector<Fila> tabla = {
      {"track", 755, Efecto::Graficas, ""},
      {"track", 764, Efecto::Dialogo, "TForm_Enviar_Trailhub"},
      // With no logbook, it offers to create one; No leaves no file.
      {"track", 763, Efecto::Mensaje, Idioma_Vuelos.Texto(72)},
      {"track", 791, Efecto::Vista_Igual, ""},
      {"route", 854, Efecto::Invertida, ""},
  };
  std::vector<Fila> solo;
  for (const Fila& f : tabla) {
    solo = {f};
    cajas->Respuestas = {plat::IDNO};
    if (std::string(f.menu) == "track")
      Juzga(f, track, [&] {
        QMenu* m = Menu_Arbol(track);
        ASSERT_NE(m, nullptr);
        std::map<int, QAction*> vistas;
        Entradas(m, vistas);
        // The refresh would show nothing, so the menu leaves it out; sent
        // as a key or a script sends it, it keeps the view.
        if (f.id == 791) {
          EXPECT_FALSE(vistas.count(f.id));
          w->Envia_Comanda(f.id, nullptr, true, TOrigenComanda::Contextual);
          return;
        }
        ASSERT_TRUE(vistas.count(f.id)) << f.id;
        vistas[f.id]->trigger();
      });
    else
      Recorre("route", [&] { return Menu_Arbol(ruta); }, solo, ruta, {854}, false);
  }
  EXPECT_FALSE(fs::exists(libro));
  EXPECT_FALSE(fs::exists(mdb));
  EXPECT_EQ(track->Fichero.Texto(), nombre_track);
}

// Save is offered only for what it can write back: not a grid read from an
// .hgt file, not an OziExplorer waypoint file.
TEST_F(EfectosMenus, SaveIsNotOfferedForAFileItCannotWrite) {
  const std::string hgt = dir.File("N41E001.hgt");
  Escribe_Hgt(hgt, 812);
  Abre(hgt);
  const std::string wpt = dir.File("ozi.wpt");
  fs::copy_file(test::Fixture("ozi_semicolon_cp1252.wpt"), wpt);
  Abre(wpt);
  ASSERT_GT(V().Relieves.Num_Relieves(), 0);
  TRelieve* relieve = &V().Relieves.Relieve(0);
  TBalizas* ozi = nullptr;
  for (TBalizas* l : V().Balizas.Listas)
    if (l && TStringNomFitx(l->Fichero).Es_Extension("WPT")) ozi = l;
  ASSERT_NE(ozi, nullptr);
  ASSERT_TRUE(ozi->Ozi);
  struct Caso {
    const char* nombre;
    TElementoGPS* e;
    int guardar;
  } casos[] = {{"relief", relieve, 603}, {"waypoint file", ozi, 406}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QMenu* m = Menu_Arbol(c.e);
    ASSERT_NE(m, nullptr);
    std::map<int, QAction*> vistas;
    Entradas(m, vistas);
    if (vistas.count(c.guardar)) EXPECT_FALSE(vistas[c.guardar]->isEnabled()) << c.guardar;
  }
}

// The map's "New.. → Waypoint with the relief altitude" puts a waypoint at
// the menu's point with the ground's height there.
TEST_F(EfectosMenus, TheMapsNewWaypointTakesTheReliefsAltitude) {
  const std::string hgt = dir.File("N41E001.hgt");
  Escribe_Hgt(hgt, 812);
  Abre(hgt);
  V().Pon_Activo(nullptr);
  QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
  V().Posicion_Menu = TPointIG{mapa->width() / 2, mapa->height() / 2};
  TPuntoCoord aqui;
  ASSERT_TRUE(V().Contexto.Pixel_a_Coord(V().Posicion_Menu, aqui));
  w->Menu_Contextual_Mapa();
  std::map<int, QAction*> vistas;
  Entradas(w->Frame_2D()->PopupMenuNew, vistas);
  ASSERT_TRUE(vistas.count(2214));
  const int tracks = V().Vuelos.Num_Tracks();
  int antes = 0;
  for (TBalizas* l : V().Balizas.Listas)
    if (l) antes += l->Num_Balizas();
  vistas[2214]->trigger();
  Bombea();
  EXPECT_EQ(V().Vuelos.Num_Tracks(), tracks) << "no track is started";
  const TBaliza* nueva = nullptr;
  int despues = 0;
  for (TBalizas* l : V().Balizas.Listas)
    if (l) {
      despues += l->Num_Balizas();
      if (l->Num_Balizas() > 0) nueva = &l->Elem(l->Primer_Indice() + l->Num_Balizas() - 1);
    }
  ASSERT_EQ(despues, antes + 1);
  ASSERT_NE(nueva, nullptr);
  EXPECT_NEAR(nueva->Coord.Longitud, aqui.Longitud, 1e-6);
  EXPECT_NEAR(nueva->Coord.Latitud, aqui.Latitud, 1e-6);
  EXPECT_NEAR(nueva->Coord.Altitud, 812.0, 0.5);
}

// The keys the View menu shows beside Zoom in and Zoom out, pressed on the
// map as the keypad sends them (no shortcut taking them): one zoom step
// each, the scale times 1.25 in and 0.8 out, about the same centre.
TEST_F(EfectosMenus, TheKeypadKeysTheMenuShowsZoom) {
  Abre(Gpx("senda.gpx",
           "<trk><name>senda</name><trkseg>"
           "<trkpt lat=\"41.47\" lon=\"1.93\"><time>2024-05-01T08:00:00Z</time></trkpt>"
           "<trkpt lat=\"41.49\" lon=\"1.97\"><time>2024-05-01T08:40:00Z</time></trkpt>"
           "</trkseg></trk>"));
  w->Activa_Menus();
  Bombea();
  struct Caso {
    int id;
    const char* texto;
    Qt::Key tecla;
    double factor;  // of the degrees across 100 pixels
  } casos[] = {{101, "Num +", Qt::Key_Plus, 0.8}, {102, "Num -", Qt::Key_Minus, 1.25}};
  QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TMenuItemVetra* item = prueba::Item_Menu_Principal(*w, c.id);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text().section('\t', 1), c.texto);
    TPuntoCoord antes, despues;
    double ancho_antes = 0, ancho_despues = 0;
    Vista(antes, ancho_antes);
    QKeyEvent pulsa(QEvent::KeyPress, c.tecla, Qt::KeypadModifier);
    QKeyEvent suelta(QEvent::KeyRelease, c.tecla, Qt::KeypadModifier);
    QApplication::sendEvent(mapa, &pulsa);
    QApplication::sendEvent(mapa, &suelta);
    Bombea();
    Vista(despues, ancho_despues);
    EXPECT_NEAR(ancho_despues / ancho_antes, c.factor, 1e-3);
    EXPECT_NEAR(despues.Longitud, antes.Longitud, ancho_antes / 50);
    EXPECT_NEAR(despues.Latitud, antes.Latitud, ancho_antes / 50);
  }
}

// Maps → "Join maps...": its page carries the wizard's buttons (none of the
// host's own), Finish goes on to the merge, Cancel stops it before any
// question.
TEST_F(EfectosMenus, TheMergeWizardShowsItsButtonsAndCancelStopsTheMerge) {
  std::vector<std::vector<std::string>> botones;
  bool terminar = false;
  Al_Dialogo = [&](QDialog& d) {
    std::vector<std::string> b;
    for (QPushButton* p : d.findChildren<QPushButton*>())
      if (p->isVisible()) b.push_back(p->text().remove('&').toStdString() + (p->isEnabled() ? "" : " (off)"));
    botones.push_back(b);
    ASSERT_NE(d.findChild<TFrame_UnirMapas_1*>(), nullptr);
    if (terminar) d.findChild<TFrame_UnirMapas_1*>()->BotTerminar->click();
  };
  // A map on the view: the merge has something to ask about.
  Abre(test::Fixture("maps/ozi_native.map"));
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(317);
  Bombea();
  ASSERT_EQ(dialogos, std::vector<std::string>{"TForm_ModifManga"});
  auto quita = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
    return s;
  };
  ASSERT_EQ(botones.size(), 1u);
  EXPECT_EQ(botones[0], (std::vector<std::string>{quita(Idioma_Windows.Atras->Texto.Texto()) + " (off)",
                                                  quita(Idioma_Windows.Siguiente->Texto.Texto()) + " (off)",
                                                  quita(Idioma_Windows.Terminar->Texto.Texto()),
                                                  quita(Idioma_Windows.Cancelar->Texto.Texto())}));
  EXPECT_TRUE(cajas->Vistas.empty()) << "a cancelled wizard asked " << cajas->Vistas[0].texto;
  // Finish: the merge goes on to its question (answered No).
  terminar = true;
  dialogos.clear();
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(317);
  Bombea();
  EXPECT_FALSE(cajas->Vistas.empty()) << "Finish did not go on to the merge";
}

// GPS → "Turn GPS off" with no receiver set up is not offered, and run by a
// key or a script it starts no search for one.
TEST_F(EfectosMenus, TurnGpsOffIsNotOfferedWithoutAReceiver) {
  const bool habia = config->Puertos.Existe(0);
  TConfigPuerto antes;
  if (habia) antes = config->Puertos.Get_Puerto(0);
  config->Puertos.Borra(0);
  struct Restaura {
    bool habia;
    TConfigPuerto antes;
    ~Restaura() {
      if (habia) config->Puertos.Pon_Puerto(0, antes);
    }
  } restaura{habia, antes};
  ASSERT_FALSE(Lista_Protocolos().Puerto_Configurado(0));
  w->Activa_Menus();
  w->Actu_Checks_Global();
  Bombea();
  TMenuItemVetra* item = prueba::Item_Menu_Principal(*w, 1011);
  if (item) EXPECT_FALSE(item->isVisible());
  w->Ejecutar_Comanda(1011);
  Bombea();
  EXPECT_TRUE(dialogos.empty());
  EXPECT_TRUE(cajas->Vistas.empty());
}

}  // namespace

namespace {

// "New map image" from the data tree's map row, with a relief loaded too:
// the map is the only one loaded, so the merge of that map starts and asks
// for the new image's name.
TEST_F(EfectosMenus, NewMapImageFromTheTreeWithAReliefLoaded) {
  Abre(test::Fixture("maps/ozi_native.map"));
  const std::string hgt = dir.File("N41E001.hgt");
  Escribe_Hgt(hgt, 812);
  Abre(hgt);
  ASSERT_EQ(V().Charts.Num_Mapas(), 1);
  TMapa* mapa = V().Charts.Primer_Mapa();
  cajas->Respuestas = {plat::IDNO, plat::IDNO, plat::IDNO};
  Juzga({"map", 373, Efecto::Dialogo_Guardar, ""}, mapa, [&] {
    QMenu* m = Menu_Arbol(mapa);
    ASSERT_NE(m, nullptr);
    std::map<int, QAction*> vistas;
    Entradas(m, vistas);
    ASSERT_TRUE(vistas.count(373));
    vistas[373]->trigger();
  });
  for (const auto& c : cajas->Vistas) ADD_FAILURE() << "box: " << c.texto;
  for (const auto& d : dialogos) ADD_FAILURE() << "dialog: " << d;
}

}  // namespace

// The map's entries that act at the pointer, clicked from the menu a right
// click on the element opens: the subtrack's start and end take the times of
// the track points there, play starts from the point, the track is cut there
// (a new section starts at that point), the route gets a waypoint there
// between the ends of the leg beside it, and the map index's map there is
// opened, its entry greyed while the index is empty.
TEST_F(EfectosMenus, TheMapsHereEntriesActAtThePointer) {
  struct Punto {
    double lon;
    int minuto;
  };
  const std::vector<Punto> puntos = {{1.93, 0}, {1.94, 10}, {1.95, 20}, {1.96, 30}, {1.97, 40}};
  std::string trk = "<trk><name>senda</name><trkseg>";
  for (const Punto& p : puntos) {
    char linea[200];
    std::snprintf(linea, sizeof linea, "<trkpt lat=\"41.48\" lon=\"%.2f\"><time>2024-05-01T08:%02d:00Z</time></trkpt>",
                  p.lon, p.minuto);
    trk += linea;
  }
  Abre(Gpx("senda.gpx", trk + "</trkseg></trk>"));
  Abre(Gpx("vuelta.gpx",
           "<rte><name>Vuelta</name><rtept lat=\"41.46\" lon=\"1.93\"><name>A</name></rtept>"
           "<rtept lat=\"41.46\" lon=\"1.95\"><name>B</name></rtept>"
           "<rtept lat=\"41.46\" lon=\"1.97\"><name>C</name></rtept></rte>"));
  TVolGPS* track = &V().Vuelos.Track(V().Vuelos.Primer_Indice());
  TRuta* ruta = &V().Rutas.Ruta(V().Rutas.Primer_Indice());
  ASSERT_EQ(track->Num_Puntos(), 5);
  auto segundos = [](int minuto) { return TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 8, minuto, 0).Segundos(); };
  // A right click at (lon, lat): the element there becomes the menu's.
  auto menu_en = [&](double lon, double lat, TElementoGPS* seleccion) {
    TPointIG p;
    EXPECT_TRUE(V().Contexto.Coord_a_Pixel(TPuntoCoord(lon, lat, 0), p));
    // The pointer comes to the place first, as the mouse brings it.
    QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
    QMouseEvent mueve(QEvent::MouseMove, QPointF(p.x, p.y), mapa->mapToGlobal(QPointF(p.x, p.y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(mapa, &mueve);
    V().Posicion_Menu = p;
    V().Punto_Pulsado_Raton = p;
    if (seleccion)
      V().Pon_Activo(seleccion);
    else
      V().Selecciona_En_Punto(p);
    w->Menu_Contextual_Mapa();
    std::map<int, QAction*> vistas;
    Entradas(w->Frame_2D()->PopupMenuNew, vistas);
    return vistas;
  };
  auto pulsa = [&](double lon, double lat, TElementoGPS* seleccion, int id) {
    std::map<int, QAction*> vistas = menu_en(lon, lat, seleccion);
    if (!vistas.count(id) || !vistas[id]->isEnabled()) {
      ADD_FAILURE() << id << " is not offered at " << lon << " " << lat;
      return;
    }
    vistas[id]->trigger();
    Bombea();
  };

  Retrata([&] { return Menu_Arbol(ruta); }, "menu_ruta_arbol");
  Retrata(
      [&] {
        menu_en(1.95, 41.48, nullptr);
        return w->Frame_2D()->PopupMenuNew;
      },
      "menu_track_mapa");
  pulsa(1.94, 41.48, nullptr, 774);
  pulsa(1.96, 41.48, nullptr, 775);
  EXPECT_EQ(V().Intervalo.Inicio, segundos(10));
  EXPECT_EQ(V().Intervalo.Fin, segundos(30));
  EXPECT_FALSE(V().Intervalo.Por_Distancia);

  pulsa(1.95, 41.48, nullptr, 761);
  EXPECT_NE(V().Estado_Animacion(), 3) << "playing";
  EXPECT_EQ(V().Animador.Tiempo_Track(*track).Segundos(), segundos(20));
  w->Stop();
  Bombea();

  pulsa(1.95, 41.48, nullptr, 768);
  ASSERT_EQ(track->Num_Puntos(), 6) << "the point starts the new section as a copy";
  std::vector<int> cortes;
  for (int i = track->Puntos.Primer_Indice() + 1; i < track->Puntos.Primer_Indice() + track->Num_Puntos(); ++i)
    if (!track->Punto(i).Continua) cortes.push_back(i - track->Puntos.Primer_Indice());
  ASSERT_EQ(cortes, std::vector<int>{3});
  EXPECT_NEAR(track->Punto(track->Puntos.Primer_Indice() + 3).Coord.Longitud, 1.95, 1e-9);

  pulsa(1.94, 41.4602, ruta, 856);
  std::vector<std::string> nombres;
  for (int i = ruta->Primer_Indice(); i < ruta->Primer_Indice() + ruta->Num_Balizas(); ++i)
    nombres.push_back(ruta->Existe_Baliza(i) ? ruta->Elem(i).Nombre_Baliza.Texto() : "?");
  ASSERT_EQ(nombres.size(), 4u);
  EXPECT_EQ(nombres[0], "A");
  EXPECT_EQ(nombres[2], "B");
  EXPECT_EQ(nombres[3], "C");
  EXPECT_NEAR(ruta->Elem(ruta->Primer_Indice() + 1).Coord.Longitud, 1.94, 1e-4);
  EXPECT_NEAR(ruta->Elem(ruta->Primer_Indice() + 1).Coord.Latitud, 41.4602, 1e-4);

  // The map index: empty, greyed; with a map there, that map is opened (a
  // file that cannot be read says so) and becomes the latest recent file.
  std::map<int, QAction*> vistas = menu_en(1.95, 41.47, track);
  ASSERT_TRUE(vistas.count(351));
  EXPECT_FALSE(vistas[351]->isEnabled());
  const std::string fichero = dir.File("indexado.map");
  test::Write_File(fichero, "not a map\n");
  auto* entrada = new TChartIndex(nullptr);
  ASSERT_TRUE(entrada->Calibra_Rectangulo(TRectCoord(TPuntoCoord(1.90, 41.40, 0), TPuntoCoord(2.00, 41.55, 0)), 400,
                                          400, V().Contexto.Get_Proyeccion()));
  entrada->Fichero.Asigna(fichero.c_str());
  entrada->Prepara_Busquedas();
  V().Indice_Mapas->Inserta_Mapa(entrada);
  ASSERT_GE(V().Indice_Mapas->Mejor_Mapa_Punto(TPuntoCoord(1.95, 41.47, 0), false, V().Contexto.Escala(), 2), 0);
  cajas->Vistas.clear();
  pulsa(1.95, 41.47, track, 351);
  EXPECT_FALSE(cajas->Vistas.empty()) << "nothing said";
  // It is the indexed file that was opened: the recent files start with it.
  ASSERT_TRUE(config->Recent_Files.Recent.Tiene_Entrada(0));
  EXPECT_STREQ(config->Recent_Files.Recent.Elem(0).Texto(), fichero.c_str());
}
