// No command of the main window's table is silent once the program has
// started: every id has a handler or is empty on purpose ("Vacio" or no
// name). The checked-in list of waiting commands (comandas_pendientes.txt
// beside this file) stays empty. And every entry the program offers (the
// menu bar, the data tree's and the map's menus of each kind of element)
// either acts, as a user sees it, or is hidden or greyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Capas_polilineas.h"
#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Comandas.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Ejecutor_comandas.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Principal_prueba.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Ruta.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"
#include "Visor_senderix_servicios.h"
#include "Vol_gps.h"
#include "Zona_mapa.h"

namespace {

// The ids of the list: the first number of each line; "#" starts a comment.
std::set<int> Pendientes() {
  std::set<int> ids;
  std::ifstream f(std::string(SENDERIX_SOURCE_DIR) + "/tests/app_ui/comandas_pendientes.txt");
  EXPECT_TRUE(f.good());
  std::string linea;
  while (std::getline(f, linea)) {
    linea = linea.substr(0, linea.find('#'));
    std::istringstream l(linea);
    int id = 0;
    if (l >> id) EXPECT_TRUE(ids.insert(id).second) << "listed twice: " << id;
  }
  return ids;
}

TEST(ComandasSilenciosas, EveryCommandOfTheTableActs) {
  prueba::Prepara_Programa();
  auto cajas = prueba::Cajas::Instala();
  const std::set<int> pendientes = Pendientes();
  EXPECT_TRUE(pendientes.empty()) << pendientes.size() << " commands listed as waiting";
  {
    TAForm_DorodEDE w;
    w.Activa_Menus();
    const TEjecutorComandas& e = w.Ejecutor();
    std::set<int> silenciosas;
    for (int id : e.Ids()) {
      const std::string& nombre = e.Nombre_Manejador(id);
      if (!e.Construida(id) && !nombre.empty() && nombre != "Vacio") silenciosas.insert(id);
    }
    for (int id : silenciosas)
      ADD_FAILURE() << "command " << id << " (" << e.Nombre_Manejador(id) << ") does nothing";
    // The ids that were last to gain a handler, or to be empty on purpose.
    for (int id : {551, 1020, 1607, 1609, 1622, 1623, 1628}) {
      const std::vector<int> ids = e.Ids();
      EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id << " left the table";
      EXPECT_TRUE(e.Construida(id) || e.Nombre_Manejador(id) == "Vacio") << id;
    }
  }
  cajas->Quita();
}

}  // namespace

namespace {

void Bombea() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
}

// What a user can see change after a click: boxes, file dialogs and
// questions, windows and docked frames, the shell, the clipboard, the
// document's elements, the view, the settings file, the current mobile's
// target, the status bar.
class Huella {
 public:
  static std::string De(TAForm_DorodEDE& w, prueba::Cajas& cajas, int aperturas, int modales,
                        const TZonaMapa& zona, const std::string& carpeta) {
    std::ostringstream h;
    h << "boxes " << cajas.Vistas.size() << " dialogs " << cajas.Dialogos.size() << " questions "
      << cajas.Preguntas.size() << " shell " << aperturas << " modal " << modales << "\n";
    std::vector<std::string> ventanas;
    for (QWidget* v : QApplication::topLevelWidgets())
      if (v->isVisible() && !qobject_cast<QMenu*>(v)) ventanas.push_back(v->windowTitle().toStdString());
    for (QDockWidget* d : w.findChildren<QDockWidget*>())
      if (d->isVisible()) ventanas.push_back("dock " + d->objectName().toStdString());
    for (QWidget* f : w.findChildren<QWidget*>())
      if (f->isVisible() && f->objectName().startsWith("Frame")) ventanas.push_back("frame " + f->objectName().toStdString());
    std::sort(ventanas.begin(), ventanas.end());
    for (const std::string& v : ventanas) h << "window " << v << "\n";
    if (const QMimeData* m = QApplication::clipboard()->mimeData())
      h << "clipboard " << m->formats().join(",").toStdString() << " " << m->text().toStdString() << "\n";
    TDatos_DorodEDEwin& v = *w.Visor();
    h << "tracks";
    for (TVolGPS* t : v.Vuelos.Vuelos)
      if (t) h << " " << t->Fichero.Texto() << ":" << t->Num_Puntos() << ":" << t->Esta_Modificado();
    h << "\nlists";
    for (TBalizas* l : v.Balizas.Listas)
      if (l) h << " " << l->Num_Balizas() << ":" << l->Esta_Modificado();
    h << "\nroutes";
    for (TRuta* r : v.Rutas.Rutas)
      if (r) h << " " << r->Num_Balizas() << ":" << r->Esta_Modificado();
    h << "\nmaps " << v.Charts.Num_Mapas() << " reliefs " << v.Relieves.Num_Relieves() << " zone "
      << const_cast<TZonaMapa&>(zona).Esta_Modificado() << "\n";
    TPuntoCoord a, b;
    v.Dc->Pixel_a_Coord(TPointIG(100, 100), a);
    v.Dc->Pixel_a_Coord(TPointIG(300, 200), b);
    char vista[200];
    std::snprintf(vista, sizeof vista, "view %.9f %.9f %.9f %.9f rot %.6f mode %d edit %d sub %d\n", a.Longitud,
                  a.Latitud, b.Longitud, b.Latitud, v.Dc->Rotacion_Usuario, v.Dc->Modo, v.Modo_Edicion,
                  int(v.Submodo_Polilinea));
    h << vista;
    h << "stretch " << v.Intervalo.Inicio << " " << v.Intervalo.Fin << " " << v.Intervalo.Por_Distancia
      << " play " << v.Estado_Animacion() << "\n";
    if (TDatosMovilMovingMap* m = v.Flota.Movil_Actual())
      h << "target " << static_cast<const void*>(m->Destino) << " " << static_cast<const void*>(m->Ruta) << "\n";
    h << "status " << w.statusBar()->currentMessage().toStdString() << "\n";
    std::ifstream ini(std::filesystem::path(plat::Program_Folder()) / "gps.ini");
    std::stringstream bytes;
    bytes << ini.rdbuf();
    h << "settings " << std::hash<std::string>()(bytes.str()) << "\n";
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(carpeta, ec))
      h << "file " << f.path().filename().string() << " " << std::filesystem::file_size(f.path(), ec) << " "
        << f.last_write_time(ec).time_since_epoch().count() << "\n";
    return h.str();
  }
};

struct Entrada {
  std::string ruta;
  int id;
  std::string texto;
};

// The visible, enabled entries of a menu with their paths.
void Entradas(QMenu& menu, const std::string& ruta, std::vector<Entrada>& salida) {
  for (QAction* a : menu.actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    const std::string aqui = ruta + " > " + a->text().toStdString();
    if (a->menu()) {
      Entradas(*a->menu(), aqui, salida);
      continue;
    }
    auto* item = dynamic_cast<TMenuItemVetra*>(a);
    if (item && a->isEnabled()) salida.push_back({aqui, item->Comanda, item->Texto});
  }
}

class Ofrecidas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    if (config) libro_antes = config->Logbook_Name.Valor();
    for (const char* libro : {"LOGBOOK.MDB", "FLYBOOK.FBK"})
      if (std::filesystem::exists(std::filesystem::path(plat::Program_Folder()) / libro)) libros_antes.insert(libro);
    cajas = prueba::Cajas::Instala();
    TAForm_DorodEDE::Shell_Open = [this](const std::string&) {
      ++aperturas;
      return true;
    };
    // The mail program's compose window counts as the shell's programs do;
    // none is started.
    visor_senderix::Pon_Envia_Email([this](const char*, const char*, const char*, const char*, const char*, DString&) {
      ++aperturas;
      return true;
    });
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(900, 650);
    w->show();
    w->Activa_Menus();
    Bombea();
    // A modal window that a click opens is seen, then closed.
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [this] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        ++modales;
        m->close();
      }
    });
    vigia.start();
  }
  void TearDown() override {
    vigia.stop();
    Vacia_Documento();
    w.reset();
    TAForm_DorodEDE::Shell_Open = nullptr;
    visor_senderix::Pon_Envia_Email(nullptr);
    plat::Clear_Messages();
    cajas->Quita();
    // A logbook that a click created goes, so that the next test finds none.
    if (config) config->Logbook_Name.Set_Valor(libro_antes.c_str());
    for (const char* libro : {"LOGBOOK.MDB", "FLYBOOK.FBK"})
      if (!libros_antes.count(libro)) std::filesystem::remove(std::filesystem::path(plat::Program_Folder()) / libro);
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }

  // Empties the document without questions, then gives it one element of
  // each kind (their pointers in the members).
  void Vacia_Documento() {
    TDatos_DorodEDEwin& v = V();
    v.Pon_Activo(nullptr);
    for (TVolGPS* t : v.Vuelos.Vuelos)
      if (t) t->Desmarca_Modificado();
    for (TBalizas* l : v.Balizas.Listas)
      if (l) l->Desmarca_Modificado();
    for (TRuta* r : v.Rutas.Rutas)
      if (r) r->Desmarca_Modificado();
    v.Cierra_Todo(false);
    Bombea();
  }
  void Documento() {
    Vacia_Documento();
    TDatos_DorodEDEwin& v = V();
    // Another track, so that "the other tracks" exist.
    auto* otro = new TVolGPS(&v.Vuelos);
    otro->Fichero = TStringNomFitx((carpeta.Path() + "/otro.trk").c_str());
    for (int i = 0; i < 5; ++i) {
      auto* p = new TPuntVol;
      p->Coord = TPuntoCoord(2.0 + i * 0.001, 41.52, 100);
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 2, 12, 0, 0);
      p->Hora.Suma(TDifTemps(60.0 * i));
      otro->Anyade_Punto(p, false, false);
    }
    otro->Recalculate(false);
    v.Anyade_Track(otro);
    track = new TVolGPS(&v.Vuelos);
    track->Fichero = TStringNomFitx((carpeta.Path() + "/ofrecidas.trk").c_str());
    for (int i = 0; i < 30; ++i) {
      auto* p = new TPuntVol;
      p->Coord = TPuntoCoord(2.0 + i * 0.001, 41.5, 100);
      p->Pon_Altitudes(float(100 + i));
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(60.0 * i));
      track->Anyade_Punto(p, false, false);
    }
    track->Recalculo_Pendiente = true;
    track->Recalculate(false);
    v.Anyade_Track(track);
    lista = &v.Balizas_Activas();
    baliza = new TBaliza(lista);
    baliza->Nombre_Baliza = "Linked";
    baliza->Coord = TPuntoCoord(2.01, 41.5, 100);
    baliza->Enlace = "http://example.org/";
    lista->Inserta_Baliza(baliza, -1, false);
    ruta = new TRuta(&v.Rutas);
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza(nullptr);
      b->Nombre_Baliza = ("R" + std::to_string(i)).c_str();
      b->Coord = TPuntoCoord(2.0 + 0.01 * i, 41.51, 100);
      ruta->Inserta_Baliza(b, -1, false);
    }
    v.Rutas.Anyade_Ruta(ruta, -1);
    // An editable vector map's layer set (the map stands alone).
    zona = std::make_unique<TZonaMapa>(nullptr);
    zona->Polilineas.Capas.Anyade_Capa(10, true, 0, nullptr, nullptr, 1.0);
    auto* linea = new TPolilineaCoords(nullptr);
    for (int i = 0; i < 5; ++i) linea->Anyade_Punto(TPuntoCoord(2.0 + 0.001 * i, 41.5 + (i % 2) * 1e-6, 0));
    linea->Tipo_Polilinea = POLIL_PK;
    linea->Num_Capa = 10;
    zona->Polilineas.Anyade_Polilinea(linea);
    zona->Desmarca_Modificado();
    v.Zoom_Todo(true, nullptr);
    for (TVolGPS* t : v.Vuelos.Vuelos)
      if (t) t->Desmarca_Modificado();
    lista->Desmarca_Modificado();
    ruta->Desmarca_Modificado();
    Bombea();
  }
  // The element of a kind, in a fresh document.
  TElementoGPS* Elemento(const std::string& tipo) {
    Documento();
    if (tipo == "track") return track;
    if (tipo == "waypoint list") return lista;
    if (tipo == "waypoint") return baliza;
    if (tipo == "route") return ruta;
    if (tipo == "layer set") return &zona->Polilineas.Capas;
    return nullptr;
  }
  // The menu the data tree (arbol) or the map shows for the element.
  std::vector<Entrada> Menu_Elemento(TElementoGPS* e, bool arbol, const std::string& ruta) {
    V().Pon_Activo(e);
    TVectorComandas cjto;
    V().Crea_Menu_Moviles(cjto, false, arbol, arbol ? e : nullptr);
    QMenu menu;
    Anyade_Menu_Comandas(cjto, &V(), nullptr, &menu, &menu, true, 1);
    std::vector<Entrada> r;
    Entradas(menu, ruta, r);
    return r;
  }
  std::string Huella_Ahora() {
    Bombea();
    return Huella::De(*w, *cajas, aperturas, modales, zona ? *zona : vacia, carpeta.Path());
  }
  // Runs an entry as its click does and says whether anything changed.
  bool Actua(TElementoGPS* e, const Entrada& en) {
    const std::string antes = Huella_Ahora();
    V().Pon_Activo(e);
    // As the entry's click sends it.
    w->Envia_Comanda(en.id, en.texto.empty() ? nullptr : en.texto.c_str(), true, TOrigenComanda::Contextual);
    const std::string despues = Huella_Ahora();
    return antes != despues;
  }
  // Fails for an offered entry whose id has no handler or an empty one.
  void Comprueba_Manejador(const Entrada& en) {
    const TEjecutorComandas& e = w->Ejecutor();
    const std::vector<int> ids = e.Ids();
    if (std::find(ids.begin(), ids.end(), en.id) == ids.end()) return;  // the viewer's
    const std::string& nombre = e.Nombre_Manejador(en.id);
    if (nombre.empty() || nombre == "Vacio")
      ADD_FAILURE() << en.ruta << " (" << en.id << "): offered, with an empty handler";
    else if (!e.Construida(en.id))
      ADD_FAILURE() << en.ruta << " (" << en.id << ", " << nombre << "): offered, with no handler";
  }

  std::shared_ptr<prueba::Cajas> cajas;
  std::string libro_antes;
  std::set<std::string> libros_antes;
  std::unique_ptr<TAForm_DorodEDE> w;
  QTimer vigia;
  int aperturas = 0, modales = 0;
  TVolGPS* track = nullptr;
  TBalizas* lista = nullptr;
  TBaliza* baliza = nullptr;
  TRuta* ruta = nullptr;
  std::unique_ptr<TZonaMapa> zona;
  TZonaMapa vacia{nullptr};
  test::Temp_Dir carpeta;
};

}  // namespace

// Every entry of the data tree's menus, clicked on a document of its own,
// changes something a user sees; the map's entries are checked for their
// handlers.
TEST_F(Ofrecidas, EveryEntryOfTheElementMenusActsOrIsHidden) {
  std::set<int> tabla;
  for (int i = 0; i < Num_Comandas_Tabla(); ++i) tabla.insert(Comanda_Tabla(i));
  ASSERT_EQ(tabla.size(), 603u);
  // Whose menus, from the data tree and from the map.
  const char* tipos[] = {"track", "waypoint list", "waypoint", "route", "layer set"};
  int probadas = 0;
  for (const char* tipo : tipos) {
    for (bool arbol : {true, false}) {
      // The layer set is a row of the data tree only.
      if (!arbol && std::string(tipo) == "layer set") continue;
      const std::string raiz = std::string(arbol ? "data tree" : "map") + ": " + tipo;
      TElementoGPS* e = Elemento(tipo);
      const std::vector<Entrada> entradas = Menu_Elemento(e, arbol, raiz);
      EXPECT_FALSE(entradas.empty()) << raiz;
      for (size_t k = 0; k < entradas.size(); ++k) {
        const Entrada en = entradas[k];
        EXPECT_EQ(tabla.count(en.id), 1u) << en.ruta << " (" << en.id << ") is not in the command table";
        Comprueba_Manejador(en);
        // The web view needs a process set up for it (the web tests' own
        // program): its pages are not opened here. The map's entries act at
        // the pointer, which a user puts on the element: they are clicked
        // from the data tree's menu, where they act on the element itself.
        // The layer set's entries need its map in the document: the
        // viewer's tests run them on one.
        if (en.id == 556 || en.id == 794 || !arbol || std::string(tipo) == "layer set") continue;
        // Each entry on a document of its own.
        TElementoGPS* fresco = Elemento(tipo);
        Menu_Elemento(fresco, arbol, raiz);
        if (!Actua(fresco, en)) ADD_FAILURE() << en.ruta << " (" << en.id << "): clicked, nothing changed";
        ++probadas;
      }
    }
  }
  EXPECT_GT(probadas, 20);
}

// The entries that acted on nothing from the data tree: Delete removes the
// waypoint the menu was opened on (or the route's waypoint at the active
// point) when nothing else is selected; Send by e-mail saves an element that
// has no file first and mails the file it was saved to; Follow this route is
// greyed while there is no mobile, and then the mobile follows the route;
// the refresh, which would show nothing, is not offered.
TEST_F(Ofrecidas, DeleteMailFollowAndRefreshFromTheElementMenus) {
  auto nombres = [](TBalizas& l) {
    std::vector<std::string> r;
    for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Balizas(); ++i)
      if (l.Existe_Baliza(i)) r.push_back(l.Elem(i).Nombre_Baliza.Texto());
    return r;
  };
  auto ofrece = [](const std::vector<Entrada>& menu, int id) {
    return std::any_of(menu.begin(), menu.end(), [id](const Entrada& e) { return e.id == id; });
  };
  {
    TElementoGPS* b = Elemento("waypoint");
    auto* otra = new TBaliza(lista);
    otra->Nombre_Baliza = "Other";
    otra->Coord = TPuntoCoord(2.02, 41.5, 100);
    lista->Inserta_Baliza(otra, -1, false);
    lista->Desmarca_Modificado();
    ASSERT_TRUE(ofrece(Menu_Elemento(b, true, "tree"), 452));
    ASSERT_EQ(V().Multiseleccion.Num_Elems(), 0);
    V().Pon_Activo(b);
    w->Envia_Comanda(452, nullptr, true, TOrigenComanda::Contextual);
    Bombea();
    EXPECT_EQ(nombres(*lista), std::vector<std::string>{"Other"});
    EXPECT_TRUE(lista->Esta_Modificado());
  }
  {
    Elemento("route");
    V().Pon_Activo(ruta);
    V().Punto_Activo = ruta->Primer_Indice() + 1;
    w->Envia_Comanda(452, nullptr, true, TOrigenComanda::Contextual);
    Bombea();
    EXPECT_EQ(nombres(*ruta), (std::vector<std::string>{"R0", "R2"}));
    EXPECT_TRUE(ruta->Esta_Modificado());
  }
  // Lives as long as the sender that records into it (the fixture removes it).
  std::vector<std::string> adjuntos;
  {
    Elemento("route");
    ASSERT_TRUE(ruta->Fichero.Es_Vacio());
    visor_senderix::Pon_Envia_Email([&adjuntos](const char*, const char*, const char*, const char*, const char* adjunto, DString&) {
      adjuntos.push_back(adjunto ? adjunto : "");
      return true;
    });
    // Cancelled: nothing is mailed.
    V().Pon_Activo(ruta);
    const size_t dialogos = cajas->Dialogos.size();
    w->Envia_Comanda(580, nullptr, true, TOrigenComanda::Contextual);
    Bombea();
    EXPECT_EQ(cajas->Dialogos.size(), dialogos + 1);
    EXPECT_TRUE(adjuntos.empty());
    // Saved: the mail carries the file written.
    const std::string fichero = carpeta.Path() + "/mailed.rte";
    cajas->Ficheros = {{fichero}};
    w->Envia_Comanda(580, nullptr, true, TOrigenComanda::Contextual);
    Bombea();
    EXPECT_EQ(adjuntos, std::vector<std::string>{fichero});
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(fichero, ec), 0u) << ec.message();
  }
  {
    Elemento("route");
    EXPECT_FALSE(ofrece(Menu_Elemento(ruta, true, "tree"), 853)) << "no mobile: greyed";
    const int i = V().Flota.Busca_o_Crea_Movil(0, "");
    ASSERT_GE(i, 0);
    ASSERT_TRUE(ofrece(Menu_Elemento(ruta, true, "tree"), 853));
    V().Pon_Activo(ruta);
    w->Envia_Comanda(853, nullptr, true, TOrigenComanda::Contextual);
    Bombea();
    EXPECT_EQ(V().Flota.Movil(i).Ruta, ruta);
  }
  for (bool arbol : {true, false}) {
    TElementoGPS* t = Elemento("track");
    EXPECT_FALSE(ofrece(Menu_Elemento(t, arbol, "track"), 791)) << (arbol ? "tree" : "map");
  }
}

// The menu bar: every visible, enabled entry has a handler that is not empty.
TEST_F(Ofrecidas, EveryEntryOfTheMenuBarHasAHandler) {
  Documento();
  w->Actu_Checks_Global();
  std::vector<Entrada> entradas;
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() && a->isVisible()) Entradas(*a->menu(), a->text().toStdString(), entradas);
  ASSERT_GT(entradas.size(), 50u);
  for (const Entrada& en : entradas) Comprueba_Manejador(en);
}

// The layer set's menu reads its captions from the language file: no raw
// identifier, and each says what its command does.
TEST_F(Ofrecidas, TheLayerSetsMenuSaysWhatEachEntryDoes) {
  prueba::En_Idioma ingles(0);
  TElementoGPS* capas = Elemento("layer set");
  V().Pon_Activo(capas);
  TVectorComandas cjto;
  V().Crea_Menu_Moviles(cjto, false, true, capas);
  QMenu menu;
  Anyade_Menu_Comandas(cjto, &V(), nullptr, &menu, &menu, false, 1);
  std::map<int, std::string> captions;
  for (QAction* a : menu.actions())
    if (auto* i = dynamic_cast<TMenuItemVetra*>(a); i && a->isVisible()) captions[i->Comanda] = a->text().toStdString();
  EXPECT_EQ(captions[370], "Sort the polygons by layer");
  EXPECT_EQ(captions[371], "Remove the lines' own styles");
  EXPECT_EQ(captions[376], "Recompute the bounds and the layers");
  EXPECT_EQ(captions[377], "Simplify the lines");
  for (const auto& [id, texto] : captions) EXPECT_EQ(texto.find("Command_"), std::string::npos) << id;
  if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS")) {
    menu.popup(w->mapToGlobal(QPoint(200, 150)));
    Bombea();
    menu.grab().save(QString::fromUtf8(carpeta) + "/menu_capas.png");
    menu.hide();
  }
}

// A waypoint's link opens in the browser (583); "Go to this waypoint" (453)
// is greyed while there is no mobile to send and then makes the waypoint the
// mobile's target; the list's database command (418) and the route's fuel
// (872) are not offered.
TEST_F(Ofrecidas, TheWaypointsLinkTargetAndTheHiddenEntries) {
  std::vector<std::string> abiertos;
  TAForm_DorodEDE::Shell_Open = [&abiertos](const std::string& p) {
    abiertos.push_back(p);
    return true;
  };
  TElementoGPS* b = Elemento("waypoint");
  auto estado = [&](const std::vector<Entrada>& menu, int id) {
    for (const Entrada& e : menu)
      if (e.id == id) return true;
    return false;
  };
  std::vector<Entrada> menu = Menu_Elemento(b, true, "tree");
  ASSERT_TRUE(estado(menu, 583));
  EXPECT_FALSE(estado(menu, 453)) << "no mobile: greyed";
  V().Pon_Activo(b);
  w->Envia_Comanda(583, nullptr, true, TOrigenComanda::Contextual);
  Bombea();
  EXPECT_EQ(abiertos, std::vector<std::string>{"http://example.org/"});
  // Nothing takes the link: the user is told which one.
  TAForm_DorodEDE::Shell_Open = [](const std::string&) { return false; };
  const size_t cajas_antes = cajas->Vistas.size();
  w->Envia_Comanda(583, nullptr, true, TOrigenComanda::Contextual);
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), cajas_antes + 1);
  EXPECT_NE(cajas->Vistas.back().texto.find("http://example.org/"), std::string::npos);

  const int i = V().Flota.Busca_o_Crea_Movil(0, "");
  ASSERT_GE(i, 0);
  menu = Menu_Elemento(b, true, "tree");
  ASSERT_TRUE(estado(menu, 453));
  V().Pon_Activo(b);
  w->Envia_Comanda(453, nullptr, true, TOrigenComanda::Contextual);
  Bombea();
  EXPECT_EQ(V().Flota.Movil(i).Destino, b);

  EXPECT_FALSE(estado(Menu_Elemento(Elemento("waypoint list"), true, "tree"), 418));
  EXPECT_FALSE(estado(Menu_Elemento(Elemento("route"), true, "tree"), 872));
}
