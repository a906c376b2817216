// The main window's favourites bar (files dragged from the data tree, each
// button opening its file), the command bars' "Customize...." menu and the
// deferred rebuild of the bars (message 0x4726, posted by a script's port
// setting): the real window, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Config_puertos.h"
#include "Ejecutor_comandas.h"
#include "Principal_prueba.h"
#include "Temporales.h"
#include "Unit_form_menus_principal.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Two points five minutes apart are enough for one track. The tests look at file names and at
// whether a track was loaded, not at the points, so several files can share this text.
const char* const kGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"prueba\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>Loop</name><trkseg>\n"
    "<trkpt lat=\"41.5000000\" lon=\"1.5000000\"><ele>800</ele><time>2024-05-12T10:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"41.5100000\" lon=\"1.5100000\"><ele>900</ele><time>2024-05-12T10:05:00Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

// Favourites live in config->Favorites_Files, and the bar's buttons are built from that list on
// request. List and bar can therefore differ until a rebuild, which several tests use to tell
// whether one took place.
class Favoritos : public prueba::Principal {
 protected:
  // The list is emptied before the menus are activated, so the bar starts without buttons. A
  // failed ASSERT here skips the test body, while TearDown still runs.
  void SetUp() override {
    prueba::Principal::SetUp();
    Vacia_Favoritos();
    w->Activa_Menus();
    Bombea();
    m = w->Menus();
    ASSERT_NE(m, nullptr);
  }
  void TearDown() override {
    Vacia_Favoritos();
    prueba::Principal::TearDown();
  }
  // Walks from the last index down, so a removal that shifts later entries cannot disturb the
  // indices still to visit. It changes the list only; buttons already on the bar stay until a
  // rebuild.
  static void Vacia_Favoritos() {
    TConfigRecent& l = config->Favorites_Files;
    for (int i = l.Num_Elems() - 1; i >= 0; --i)
      if (l.Existe(i) && !l.Elem(i).Es_Vacia()) l.Quita(l.Elem(i).Texto());
  }
  // Returns the last track of the document, or null when the file does not open or brings no
  // track. Indices start at Primer_Indice: with a first index of 1 and three tracks, the last is 1
  // + 3 - 1 = 3. The pointer belongs to the viewer.
  TVolGPS* Abre_Track(const std::string& fichero) {
    test::Write_File(fichero, kGpx);
    if (!w->Abre_Fichero(fichero.c_str(), true)) return nullptr;
    Bombea();
    TVisor_Senderix& v = *w->Visor();
    return v.Vuelos.Num_Tracks() > 0 ? &v.Vuelos.Track(v.Vuelos.Primer_Indice() + v.Vuelos.Num_Tracks() - 1)
                                     : nullptr;
  }
  // The dragged data is the element's id written as decimal text, so id 42 travels as the two
  // characters "42".
  static std::unique_ptr<QMimeData> Arrastre(uint64_t id) {
    auto d = std::make_unique<QMimeData>();
    d->setData(Mime_Elemento_Senderix, QByteArray::number(qulonglong(id)));
    return d;
  }
  // What the bar answers to a drag coming over it, and to the drop.
  static bool Acepta(QToolBar* barra, const QMimeData& datos) {
    // sendEvent delivers before it returns, so the bar's answer can be read from the event at
    // once. The event only points to the data, which must outlive the call.
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(barra, &e);
    return e.isAccepted();
  }
  static bool Suelta(QToolBar* barra, const QMimeData& datos) {
    // The drop is sent on its own, with no drag-enter before it, so the bar has to judge the data
    // again here.
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(barra, &e);
    return e.isAccepted();
  }
  // Toolbar actions whose widget is not a TToolButtonVetra are skipped. The bar owns the buttons,
  // so ask again after anything that may rebuild it.
  std::vector<TToolButtonVetra*> Botones() const {
    std::vector<TToolButtonVetra*> r;
    for (QAction* a : m->ToolBarFavoritos->actions())
      if (auto* b = dynamic_cast<TToolButtonVetra*>(m->ToolBarFavoritos->widgetForAction(a))) r.push_back(b);
    return r;
  }
  // Reads the stored setting rather than the list in memory, which proves that a change was also
  // written out.
  std::string Favoritos_Ini() const {
    DString t;
    config->Lee_Valor(t, "Files", "Favorites_Files");
    return t.Texto();
  }

  test::Temp_Dir dir;
  TMenusPrincipal* m = nullptr;
};

TEST_F(Favoritos, ADroppedSavedTrackBecomesAButtonThatOpensItAndGoesWhenRemoved) {
  EXPECT_TRUE(m->ToolBarFavoritos->isHidden()) << "no favourites, no bar";
  TVolGPS* t = Abre_Track(dir.File("loop.gpx"));
  ASSERT_NE(t, nullptr);
  const auto datos = Arrastre(t->Id_Elemento());
  // Both bars take favourites.
  EXPECT_TRUE(Acepta(m->ToolBarFavoritos, *datos));
  EXPECT_TRUE(Acepta(m->ToolBarConfigurable, *datos));
  ASSERT_TRUE(Suelta(m->ToolBarFavoritos, *datos));
  ASSERT_TRUE(config->Favorites_Files.Existe(0));
  EXPECT_EQ(std::string(config->Favorites_Files.Elem(0).Texto()), dir.File("loop.gpx"));
  // Searching backwards from position 0 can only match at the very start, so this tests that the
  // stored text begins with the file name.
  EXPECT_EQ(Favoritos_Ini().rfind(dir.File("loop.gpx"), 0), 0u) << Favoritos_Ini();
  EXPECT_FALSE(m->ToolBarFavoritos->isHidden());
  std::vector<TToolButtonVetra*> b = Botones();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(Comanda_De_Nombre(b[0]->objectName()), 554);
  EXPECT_EQ(b[0]->Texto, dir.File("loop.gpx"));
  EXPECT_EQ(b[0]->toolTip(), "loop.gpx");

  // The button's menu opens the file through 554 with the name as data.
  std::vector<std::string> abiertos;
  // Replaces the handler of 554 with one that notes the parameter, so the test sees which file
  // would be opened without opening it.
  ASSERT_TRUE(w->Ejecutor().Pon_Manejador(554, [&](const TPeticionComanda& p) -> TElementoGPS* {
    abiertos.push_back(p.Parametro());
    return nullptr;
  }));
  m->ToolBarFavoritosContextPopup(b[0], QPoint(10, 10));
  ASSERT_EQ(TMenusPrincipal::Favorito_Menu.data(), b[0]);
  // The popup is hidden before its action is triggered, so the remembered button must survive the
  // hiding for the action to know its file.
  m->PopupMenuFavoritos->hide();
  m->MenuAbrirFavorito->trigger();
  Bombea();
  ASSERT_EQ(abiertos.size(), 1u);
  EXPECT_EQ(abiertos[0], dir.File("loop.gpx"));
  // A click does the same.
  b[0]->click();
  Bombea();
  EXPECT_EQ(abiertos.size(), 2u);

  // Something else than a button remembers none.
  m->ToolBarFavoritosContextPopup(m->ToolBarFavoritos, QPoint(10, 10));
  // A context request on the bar itself must clear the button remembered from the previous menu;
  // otherwise the menu's actions would still apply to that one.
  EXPECT_TRUE(TMenusPrincipal::Favorito_Menu.isNull());
  EXPECT_FALSE(m->PopupMenuFavoritos->isVisible());

  // Removing the last favourite hides the bar, in gps.ini too.
  m->ToolBarFavoritosContextPopup(Botones()[0], QPoint(10, 10));
  m->PopupMenuFavoritos->hide();
  m->MenuQuitarFavorito->trigger();
  EXPECT_TRUE(Botones().empty());
  EXPECT_TRUE(m->ToolBarFavoritos->isHidden());
  EXPECT_EQ(Favoritos_Ini().find("loop.gpx"), std::string::npos) << Favoritos_Ini();
}

TEST_F(Favoritos, OnlyDocumentElementsSavedInAFolderWithAKnownKindAreTaken) {
  TVolGPS* t = Abre_Track(dir.File("track.gpx"));
  ASSERT_NE(t, nullptr);
  // Copied because the test closes the track and then drags its id again, when t may no longer be
  // used.
  const uint64_t id = t->Id_Elemento();
  struct Caso {
    const char* que;
    std::string fichero;
    bool acepta;
  };
  // A name needs both a folder and a known extension. Each refused row breaks at least one of
  // these, and the accepted one has both.
  const std::vector<Caso> casos = {
      {"saved in a folder", dir.File("track.gpx"), true},
      {"never saved: no folder", "track.gpx", false},
      {"unknown extension", dir.File("track.zzq"), false},
      {"empty name", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // Only the name held by the track changes; no file is written under the new one.
    t->Fichero = TStringNomFitx(c.fichero.c_str());
    EXPECT_EQ(Acepta(m->ToolBarFavoritos, *Arrastre(id)), c.acepta);
    EXPECT_EQ(m->Elemento_Favorito(Arrastre(id).get()) == t, c.acepta);
  }
  // Another kind of drag, an id nothing has, and a text that is no id.
  QMimeData urls;
  urls.setText("/tmp/track.gpx");
  EXPECT_FALSE(Acepta(m->ToolBarFavoritos, urls));
  EXPECT_FALSE(Acepta(m->ToolBarFavoritos, *Arrastre(id + 100000)));
  QMimeData basura;
  // The text has digits after a letter, so it must be refused as a whole and not read as 12.
  basura.setData(Mime_Elemento_Senderix, "x12");
  EXPECT_FALSE(Acepta(m->ToolBarFavoritos, basura));
  // A refused drop changes nothing.
  t->Fichero = TStringNomFitx("track.gpx");
  EXPECT_FALSE(Suelta(m->ToolBarFavoritos, *Arrastre(id)));
  EXPECT_TRUE(m->ToolBarFavoritos->isHidden());
  // A closed element is gone from the document: its id is refused.
  t->Fichero = TStringNomFitx(dir.File("track.gpx").c_str());
  // The track has its full path again, a name accepted earlier, so the refusals that follow come
  // from the closing and not from the name.
  ASSERT_TRUE(w->Visor()->Cierra_Elemento(t));
  Bombea();
  EXPECT_FALSE(Acepta(m->ToolBarFavoritos, *Arrastre(id)));
  EXPECT_FALSE(Suelta(m->ToolBarFavoritos, *Arrastre(id)));
  EXPECT_TRUE(Favoritos_Ini().find("track.gpx") == std::string::npos);
}

TEST_F(Favoritos, TheNewestComesFirstAndTenAreKept) {
  // Files f0 to f11 are added in turn and each goes to the front. With ten kept, f0 and f1 fall
  // off the end, leaving f11 first and f2 last.
  for (int i = 0; i < 12; ++i) {
    const std::string f = dir.File("f" + std::to_string(i) + ".gpx");
    test::Write_File(f, kGpx);
    ASSERT_TRUE(config->Favorites_Files.Anade(f.c_str()));
  }
  // Counted just before the build and compared after it, so temporaries from elsewhere do not
  // matter.
  const int temporales = Gestor_Temporales.Num_Temporales();
  m->Actualiza_Favoritos();
  // The icons' bitmaps are gone once the bar is built.
  EXPECT_EQ(Gestor_Temporales.Num_Temporales(), temporales);
  const std::vector<TToolButtonVetra*> b = Botones();
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(b.front()->Texto, dir.File("f11.gpx"));
  EXPECT_EQ(b.back()->Texto, dir.File("f2.gpx"));
  EXPECT_FALSE(m->ToolBarFavoritos->isHidden());
  // The same file again moves up, it is not doubled.
  ASSERT_TRUE(config->Favorites_Files.Anade(dir.File("f5.gpx").c_str()));
  m->Actualiza_Favoritos();
  // f5 was already among the ten, so adding it again only moves it to the front and pushes nothing
  // out.
  EXPECT_EQ(Botones().size(), 10u);
  EXPECT_EQ(Botones().front()->Texto, dir.File("f5.gpx"));
}

TEST_F(Favoritos, CustomizeOpensTheCommandSetOfTheBarRightClicked) {
  TFrame_2D* f = w->Frame_2D();
  ASSERT_NE(f, nullptr);
  std::vector<int> pedidos;
  bool cambia = false;
  // Stands in for the dialog: it notes which command set was asked for and reports whether
  // something changed. The flag is captured by reference, so later assignments to it take effect.
  w->Dialogo_Barras = [&](int cjto) {
    pedidos.push_back(cjto);
    return cambia;
  };
  struct Caso {
    const char* barra;
    QWidget* widget;
    int cjto;
  };
  const std::vector<Caso> casos = {
      {"configurable", m->ToolBarConfigurable, 0}, {"moving map", m->ToolBarMovingMap3, 2},
      {"left panel", m->PanelBotonesPlotter, 6},   {"map views", f->ToolBarVistas, 16},
      {"polyline edit", f->ToolBarEditPolilineas2, 17},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.barra);
    ASSERT_NE(c.widget, nullptr);
    // Qt emits customContextMenuRequested on a right click only under this policy. The test emits
    // the signal itself, so a wrong policy would go unnoticed without this check.
    EXPECT_EQ(c.widget->contextMenuPolicy(), Qt::CustomContextMenu);
    emit c.widget->customContextMenuRequested(QPoint(3, 3));
    EXPECT_EQ(TMenusPrincipal::Barra_Menu, c.cjto);
    EXPECT_TRUE(m->PopupMenuConfigBotones->isVisible());
    m->PopupMenuConfigBotones->hide();
    m->MenuBotonesCustomize->trigger();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back(), c.cjto);
  }
  // One request for each bar: a doubly connected action would leave more.
  EXPECT_EQ(pedidos.size(), casos.size());
  EXPECT_FALSE(m->MenuBotonesCustomize->text().isEmpty());

  // A reported change rebuilds the bars: a favourite stored meanwhile shows.
  const std::string fav = dir.File("nuevo.gpx");
  test::Write_File(fav, kGpx);
  ASSERT_TRUE(config->Favorites_Files.Anade(fav.c_str()));
  // The favourite is in the list but has no button yet. Answering "no change" must leave the bar
  // empty, and answering "changed" must bring the button in.
  cambia = false;
  m->MenuBotonesCustomizeClick();
  EXPECT_TRUE(Botones().empty()) << "no change, no rebuild";
  cambia = true;
  m->MenuBotonesCustomizeClick();
  ASSERT_EQ(Botones().size(), 1u);
  EXPECT_EQ(Botones()[0]->Texto, fav);
}

TEST_F(Favoritos, AScriptsPortSettingRebuildsTheBarsLaterThrough0x4726) {
  const std::string fav = dir.File("puerto.gpx");
  test::Write_File(fav, kGpx);
  ASSERT_TRUE(config->Favorites_Files.Anade(fav.c_str()));
  ASSERT_TRUE(Botones().empty());
  ASSERT_TRUE(config->Puertos.Existe(0));
  // A copy of the first port's settings, put back at the end because the script overwrites them in
  // the shared configuration.
  const TConfigPuerto antes = config->Puertos.Get_Puerto(0);
  DString error, salida;
  ASSERT_TRUE(w->Ejecuta_Script("Senderix.ConfigComm(0, \"COM7\", \"NMEA\", 9600);", error, salida))
      << error.Texto();
  const TConfigPuerto p = config->Puertos.Get_Puerto(0);
  EXPECT_EQ(p.Baudios, 9600);
  // The port is stored counting from zero, so COM7 becomes 7 - 1 = 6.
  EXPECT_EQ(p.Puerto, 6);
  EXPECT_STREQ(p.Nombre_Protocolo.Texto(), "NMEA");
  // Not inside the script: the message rebuilds them.
  EXPECT_TRUE(Botones().empty());
  // Runs the message the script left in the queue; the button appears only now.
  Bombea();
  ASSERT_EQ(Botones().size(), 1u);
  EXPECT_EQ(Botones()[0]->Texto, fav);
  // The message alone does the same.
  Vacia_Favoritos();
  // The list has just been emptied, but the button for puerto.gpx is still on the bar. Posting the
  // message by hand must remove it and hide the bar, with no script involved.
  ASSERT_TRUE(plat::Post_Message(w->Handle(), 0x4726));
  Bombea();
  EXPECT_TRUE(Botones().empty());
  EXPECT_TRUE(m->ToolBarFavoritos->isHidden());
  config->Puertos.Pon_Puerto(0, antes);
}

}  // namespace
