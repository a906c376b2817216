// The pocket-device commands on the real main window against the remote-API
// stand-in library, whose handheld is a folder: what lands on the handheld,
// what is saved first, the attachment question, and the link's own message
// when no library is there (nothing saved then).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Comm_pda.h"
#include "Config_gps.h"
#include "Config_puertos.h"
#include "Contenedor.h"
#include "Estado_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Programa_prueba.h"
#include "Rapi_prueba.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

class ComandasPDA : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    cajas_ = prueba::Cajas::Instala();
    w_ = std::make_unique<TAForm_DorodEDE>();
    w_->show();
    QCoreApplication::processEvents();
    cajas_->Vistas.clear();
  }
  void TearDown() override {
    w_.reset();
    plat::Clear_Messages();
    cajas_->Quita();
    TCommPDA::Pon_Pregunta_Lista(nullptr);
    CRencherRAPI::Nombre_Biblioteca = anterior_;
    DString error;
    (void)Comm_PDA().Conecta(error);  // lets the stand-in go
    if (lib_) {
      *reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))() = rapiprueba::TMano();
      dlclose(lib_);
    }
  }
  // A handheld in a folder with VetraPocket's folders; null without the stand-in.
  rapiprueba::TMano* Mano() {
    CRencherRAPI::Nombre_Biblioteca = TEST_RAPI_LIB;
    if (!lib_) lib_ = dlopen(TEST_RAPI_LIB, RTLD_NOW);
    if (!lib_) return nullptr;
    rapiprueba::TMano* m = reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))();
    *m = rapiprueba::TMano();
    m->raiz = dir_.File("mano");
    for (const char* c : {"/Program Files/VetraPocket", "/Storage/Tracks", "/Storage/Maps"})
      fs::create_directories(m->raiz + c);
    m->registro["General\\Path_EXE"] = "\\Program Files\\VetraPocket\\VetraPocket.exe";
    m->registro["Directorios\\Vuelos"] = "\\Storage\\Tracks";
    m->registro["Directorios\\Maps2"] = "\\Storage\\Maps";
    return m;
  }
  void Sin_Biblioteca() { CRencherRAPI::Nombre_Biblioteca = dir_.File("no-rapi.so"); }
  std::vector<std::string> En_Mano(const rapiprueba::TMano& m) const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(m.raiz + "/Storage/Tracks")) r.push_back(e.path().filename());
    std::sort(r.begin(), r.end());
    return r;
  }
  // A copy of a fixture opened in the window.
  TElementoGPS* Abre(const char* fixture, const char* nombre) {
    std::string f = dir_.File(nombre);
    fs::copy_file(std::string(SENDERIX_FIXTURES) + "/" + fixture, f, fs::copy_options::overwrite_existing);
    return w_->Abre_Fichero(f, false, 0, nullptr);
  }
  std::vector<std::string> Textos() const {
    std::vector<std::string> r;
    for (const prueba::Caja& c : cajas_->Vistas) r.push_back(c.texto);
    return r;
  }

  test::Temp_Dir dir_;
  std::shared_ptr<prueba::Cajas> cajas_;
  std::unique_ptr<TAForm_DorodEDE> w_;
  const std::string anterior_ = CRencherRAPI::Nombre_Biblioteca;
  void* lib_ = nullptr;
};

// Without the link library no pocket command is offered: the GPS menu, a
// track's, a route's and a map's context entries leave them out; with the
// library they come back. The second serial link stays, greyed while no
// second port is configured.
TEST_F(ComandasPDA, WithoutTheLinkLibraryThePocketCommandsAreNotOffered) {
  const int bolsillo[] = {1019, 765, 859, 410, 360, 656, 731, 1206, 247, 1508};
  w_->Activa_Menus();
  for (const bool con_biblioteca : {false, true}) {
    SCOPED_TRACE(con_biblioteca);
    if (con_biblioteca)
      ASSERT_NE(Mano(), nullptr);
    else
      Sin_Biblioteca();
    for (int id : bolsillo) EXPECT_EQ(Calcula_Estado_Comanda(id, w_->Visor()).Visible, con_biblioteca) << id;
    // What the user sees: the shipped GPS menu's entry, after the refresh.
    w_->Actu_Checks_Global();
    QCoreApplication::processEvents();
    TMenuItemVetra* item = prueba::Item_Menu_Principal(*w_, 1019);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isVisible(), con_biblioteca);
    // Neighbours that need no handheld stay.
    EXPECT_TRUE(Calcula_Estado_Comanda(1001, w_->Visor()).Visible);
    EXPECT_TRUE(Calcula_Estado_Comanda(756, w_->Visor()).Visible);
    const TEstadoComanda segundo = Calcula_Estado_Comanda(242, w_->Visor());
    EXPECT_TRUE(segundo.Visible);
    ASSERT_LE(config->Puertos.Num(), 1);  // a fresh program folder: one port
    EXPECT_FALSE(segundo.Activo);
  }
}

// Without the link library every command says so, and nothing is saved,
// converted or asked.
TEST_F(ComandasPDA, WithoutTheLinkEachCommandShowsItsMessageAndSavesNothing) {
  Sin_Biblioteca();
  auto* track = dynamic_cast<TVolGPS*>(Abre("trk_ridge.trk", "ridge.trk"));
  auto* ruta = dynamic_cast<TRuta*>(Abre("ozi_route_semicolon_cp1252.rte", "camino.rte"));
  auto* lista = dynamic_cast<TBalizas*>(Abre("ozi_semicolon_cp1252.wpt", "puntos.wpt"));
  ASSERT_NE(track, nullptr);
  ASSERT_NE(ruta, nullptr);
  ASSERT_NE(lista, nullptr);
  ruta->Formato_Ozi = false;
  lista->Ozi = false;
  const std::pair<int, TElementoGPS*> casos[] = {{765, track}, {859, ruta}, {410, lista}};
  for (auto [id, elemento] : casos) {
    SCOPED_TRACE(id);
    elemento->Marca_Modificado();
    const std::string fichero = elemento->Fichero.Texto();
    const std::string antes = test::Read_File(fichero);
    cajas_->Vistas.clear();
    cajas_->Dialogos.clear();
    w_->Visor()->Pon_Activo(elemento);
    w_->Ejecutar_Comanda(id);
    ASSERT_EQ(Textos(), std::vector<std::string>{"Error: Active-Sync not found."});
    EXPECT_EQ(cajas_->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
    EXPECT_TRUE(cajas_->Dialogos.empty());
    EXPECT_EQ(test::Read_File(fichero), antes);
    EXPECT_TRUE(elemento->Esta_Modificado());
  }
}

// 765: the track is saved, then its file goes to the handheld's track folder.
TEST_F(ComandasPDA, TheTrackIsSavedAndItsFileSent) {
  rapiprueba::TMano* mano = Mano();
  ASSERT_NE(mano, nullptr);
  auto* track = dynamic_cast<TVolGPS*>(Abre("trk_ridge.trk", "ridge.trk"));
  ASSERT_NE(track, nullptr);
  track->Marca_Modificado();
  w_->Visor()->Pon_Activo(track);
  w_->Ejecutar_Comanda(765);
  EXPECT_TRUE(cajas_->Vistas.empty()) << Textos()[0];
  EXPECT_FALSE(track->Esta_Modificado());
  EXPECT_EQ(En_Mano(*mano), std::vector<std::string>{"ridge.trk"});
  EXPECT_EQ(test::Read_File(mano->raiz + "/Storage/Tracks/ridge.trk"), test::Read_File(dir_.File("ridge.trk")));
}

// A logbook flight goes as a copy under an automatic name, saved where the
// user says; the logbook entry itself is left alone.
TEST_F(ComandasPDA, ALogbookFlightIsSentAsACopyWithAnAutomaticName) {
  rapiprueba::TMano* mano = Mano();
  ASSERT_NE(mano, nullptr);
  auto* track = dynamic_cast<TVolGPS*>(Abre("trk_ridge.trk", "ridge.trk"));
  ASSERT_NE(track, nullptr);
  const std::string libro = dir_.File("libro.fbk") + ":7";
  track->Fichero.Asigna(libro.c_str());
  ASSERT_TRUE(track->Es_de_Libro_Vuelo());
  const int puntos = track->Num_Puntos();
  const bool modificado = track->Esta_Modificado();
  const std::string copia = dir_.File("copia.trk");
  cajas_->Ficheros.push_back({copia});
  w_->Visor()->Pon_Activo(track);
  w_->Ejecutar_Comanda(765);
  EXPECT_TRUE(cajas_->Vistas.empty()) << Textos()[0];
  ASSERT_EQ(cajas_->Dialogos.size(), 1u);
  // The name proposed is the automatic one, not the logbook's.
  const std::string propuesto = cajas_->Dialogos[0].file_name;
  EXPECT_FALSE(propuesto.empty());
  EXPECT_EQ(propuesto.find("fbk"), std::string::npos) << propuesto;
  EXPECT_TRUE(fs::exists(copia));
  EXPECT_EQ(En_Mano(*mano), std::vector<std::string>{"copia.trk"});
  EXPECT_EQ(std::string(track->Fichero.Texto()), libro);
  EXPECT_EQ(track->Num_Puntos(), puntos);
  EXPECT_EQ(track->Esta_Modificado(), modificado);
  EXPECT_FALSE(fs::exists(dir_.File("libro.fbk")));
  EXPECT_EQ(w_->Visor()->Vuelos.Num_Tracks(), 1);
}

// 859: the selected route is saved and sent.
TEST_F(ComandasPDA, TheRouteIsSavedAndSent) {
  rapiprueba::TMano* mano = Mano();
  ASSERT_NE(mano, nullptr);
  auto* ruta = dynamic_cast<TRuta*>(Abre("ozi_route_semicolon_cp1252.rte", "camino.rte"));
  ASSERT_NE(ruta, nullptr);
  ruta->Formato_Ozi = false;  // read from another program's file: kept in the program's own
  ruta->Marca_Modificado();
  w_->Visor()->Pon_Activo(ruta);
  w_->Ejecutar_Comanda(859);
  EXPECT_TRUE(cajas_->Vistas.empty()) << Textos()[0];
  EXPECT_FALSE(ruta->Esta_Modificado());
  EXPECT_EQ(En_Mano(*mano), std::vector<std::string>{"camino.rte"});
}

// 410: the list goes first; its attachments only after Yes.
TEST_F(ComandasPDA, WaypointsGoWithTheirAttachmentsOnlyWhenConfirmed) {
  rapiprueba::TMano* mano = Mano();
  ASSERT_NE(mano, nullptr);
  auto* lista = dynamic_cast<TBalizas*>(Abre("ozi_semicolon_cp1252.wpt", "puntos.wpt"));
  ASSERT_NE(lista, nullptr);
  ASSERT_GE(lista->Num_Balizas(), 2);
  lista->Ozi = false;  // read from another program's file: kept in the program's own
  lista->Marca_Modificado();

  // No attachment: sent without a question.
  w_->Visor()->Pon_Activo(lista);
  w_->Ejecutar_Comanda(410);
  EXPECT_TRUE(cajas_->Vistas.empty()) << Textos()[0];
  EXPECT_EQ(En_Mano(*mano), std::vector<std::string>{"puntos.wpt"});

  // Two attachments on two waypoints: No sends the list only.
  const std::string foto = dir_.File("foto.jpg"), nota = dir_.File("nota.txt");
  test::Write_File(foto, "JPEG");
  test::Write_File(nota, "nota");
  TBaliza& a = lista->Elem(lista->Primer_Indice());
  TBaliza& b = lista->Elem(lista->Primer_Indice() + 1);
  for (auto [baliza, fichero] : {std::pair<TBaliza*, std::string>{&a, foto}, {&b, nota}}) {
    if (!baliza->Adjuntos) baliza->Adjuntos = new TContenedor(baliza);
    baliza->Adjuntos->Anyade_Fichero(fichero.c_str(), "", ADJUNTO_DOCUMENTO);
  }
  lista->Marca_Modificado();
  for (const auto& e : fs::directory_iterator(mano->raiz + "/Storage/Tracks")) fs::remove(e.path());
  cajas_->Respuestas = {plat::IDNO};
  w_->Ejecutar_Comanda(410);
  ASSERT_EQ(cajas_->Vistas.size(), 1u);
  EXPECT_EQ(cajas_->Vistas[0].texto, Formatea_Idioma(Idioma_VetraPocketComm.Texto(16), "puntos.wpt").Texto());
  EXPECT_NE(cajas_->Vistas[0].texto.find("puntos.wpt"), std::string::npos);
  EXPECT_EQ(cajas_->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(cajas_->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNO));
  EXPECT_EQ(En_Mano(*mano), std::vector<std::string>{"puntos.wpt"});

  // Yes: the attachments follow, in waypoint order.
  cajas_->Vistas.clear();
  cajas_->Respuestas = {plat::IDYES};
  w_->Ejecutar_Comanda(410);
  EXPECT_EQ(cajas_->Vistas.size(), 1u);
  EXPECT_EQ(En_Mano(*mano), (std::vector<std::string>{"foto.jpg", "nota.txt", "puntos.wpt"}));
}

// A waypoint list must hold a waypoint; an empty one sends nothing and asks nothing.
TEST_F(ComandasPDA, AnEmptyWaypointListSendsNothing) {
  rapiprueba::TMano* mano = Mano();
  ASSERT_NE(mano, nullptr);
  w_->Ejecutar_Comanda(410);
  EXPECT_TRUE(cajas_->Vistas.empty());
  EXPECT_TRUE(cajas_->Dialogos.empty());
  EXPECT_TRUE(En_Mano(*mano).empty());
}

}  // namespace

// A context submenu whose only entry is a pocket command (a relief's
// "Advanced") is not offered without the link library, rather than opening
// empty; its neighbour stays.
TEST_F(ComandasPDA, AContextSubmenuOfPocketCommandsAloneIsNotOfferedWithoutTheLink) {
  w_->Activa_Menus();
  const QString avanzado = QString::fromUtf8(Idioma_DorodEDE.Texto(96));
  const QString herramientas = QString::fromUtf8(Idioma_Menu.Texto(150));
  for (const bool con_biblioteca : {false, true}) {
    SCOPED_TRACE(con_biblioteca);
    if (con_biblioteca)
      ASSERT_NE(Mano(), nullptr);
    else
      Sin_Biblioteca();
    TVectorComandas cjto;
    cjto.Anyade_Comanda(653);
    auto* sub = new TVectorComandas;
    sub->Anyade_Comanda(656);
    cjto.Anyade_Submenu(Idioma_DorodEDE.Texto(96), sub);
    sub = new TVectorComandas;
    sub->Anyade_Comanda(658);
    cjto.Anyade_Submenu(Idioma_Menu.Texto(150), sub);
    QMenu menu;
    ASSERT_TRUE(w_->Construye_Menu_Comandas(&menu, cjto));
    std::vector<std::string> vistos;
    for (QAction* a : menu.actions())
      if (a->isVisible()) vistos.push_back(a->text().toStdString());
    std::vector<std::string> esperados = {Idioma_Relieves.Texto(132)};
    if (con_biblioteca) esperados.push_back(avanzado.toStdString());
    esperados.push_back(herramientas.toStdString());
    EXPECT_EQ(vistos, esperados);
  }
}
