// The map downloader window offscreen: the texts it shows (scales, widths,
// the RTF pages' text), its pages against a loopback server (information,
// read-me, catalogue), the grid with and without the see-all flag, the
// statistics call with its escaped values, web-page and address entries,
// and the plug-in check of the maintenance menu against an HTTPS server.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Catalogo_mapas.h"
#include "Config_util.h"
#include "Descarga_mapa.h"
#include "Descarga_mapa_plugin.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Mapas_dll.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Servidor_http.h"
#include "Servidor_https.h"
#include "Test_util.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_descargador_2005.h"
#include "Unit_form_esperar_url.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;
using test::Servidor_HTTP;

TEST(TextosDescargador, ScalesWidthsWebPagesListsAndScripts) {
  struct Escala {
    double e;
    const char* texto;
  } escalas[] = {{2.7, "2 m/pix\r\n1:27000"},
                 {0.5, "0.5 m/pix\r\n1:5000"},
                 {1.5, "1 m/pix\r\n1:15000"},
                 {1.49, "1.5 m/pix\r\n1:14900"},
                 {100, "100 m/pix\r\n1:1000000"}};
  for (const Escala& c : escalas) EXPECT_STREQ(Texto_Escala_Mapa(c.e).Texto(), c.texto) << c.e;

  EXPECT_EQ(Ancho_Ventana_Descargador(1280), 1000);
  EXPECT_EQ(Ancho_Ventana_Descargador(700), 800);
  EXPECT_EQ(Ancho_Ventana_Descargador(600), 640);
  EXPECT_EQ(Ancho_Ventana_Descargador(800), 1000);

  struct Web {
    const char* url;
    bool abre;
  } webs[] = {{"X.HTML", true},        {"pagina.htm", true}, {"http://a.example/m", true},
              {"https://a.example", true}, {"HTTP://a.example", false}, {"ftp://a.example/m.html.zip", false},
              {"mapa.ecw", false},     {"", false}};
  for (const Web& w : webs) EXPECT_EQ(Es_Pagina_Web_Mapa(w.url), w.abre) << w.url;

  EXPECT_EQ(Separa_Lista_Ficheros("a;;b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Separa_Lista_Ficheros(";a;"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(Separa_Lista_Ficheros("").empty());

  TScriptImportacion s;
  s.Lee("PROYECTION=UTM\r\nDATUM=European 1950\nimportdem=1\n\n=9\nIMPORTDEM=0\rIMPORTDEM=2\nCLEANDEMHOLES=0\nX");
  EXPECT_STREQ(s.Proyeccion.Texto(), "UTM");
  EXPECT_STREQ(s.Datum.Texto(), "European 1950");
  EXPECT_TRUE(s.Importa_Dem);
  EXPECT_FALSE(s.Limpia_Huecos);
}

TEST(TextosDescargador, TheStatisticsAddressEscapesTypedValues) {
  TRectCoord zona;
  zona.Asigna_Grados(2.0, 41.0, 2.5, 41.25);
  EXPECT_STREQ(URL_Estadistica("https://s.example/", "ana & co#1", 7, zona, 2, "6.4.e").Texto(),
               "https://s.example/download/plugins/stats.php?login=ana%20%26%20co%231&mapa=7"
               "&rect=2.000000%2C41.000000%2C2.500000%2C41.250000&lang=2&version=6.4.e");
}

TEST(TextosDescargador, RtfPagesShowTheirText) {
  EXPECT_STREQ(Texto_De_RTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                            "{\\*\\generator Riched20;}\\f0\\fs20 Maps of \\b Spain\\b0\\par "
                            "Precio: 12 \\'80 \\{x\\}\\par}")
                   .Texto(),
               "Maps of Spain\nPrecio: 12 \xC2\x80 {x}\n");
}

class Descargador : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    test::Carga_Idioma();
    anterior_programa_ = plat::Program_Folder();
    fs::create_directories(dir.File("programa/web"));
    fs::create_directories(dir.File("tmp"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    plat::Set_Program_Folder(dir.File("programa"));
    anterior_shell_ = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
    Instala_Descarga_Con_Espera(nullptr);
    Instala_Descarga_Mapa_PlugIn();
    zona.Asigna_Grados(2.0, 41.3, 2.2, 41.45);
  }
  void TearDown() override {
    plat::Set_Shell_Open_Handler(anterior_shell_);
    plat::Set_Program_Folder(anterior_programa_);
    config = anterior_;
  }
  // The catalogue of the shared test rows, one with a scale of 0.5.
  void Sirve_Catalogo(Servidor_HTTP& s) {
    auto filas = test::Filas_Prueba();
    filas[2].Escala = 0.5;
    // No network here: the icons come from the loopback server.
    for (auto& f : filas) f.URLicon.clear();
    filas[0].URLicon = s.Direccion() + "/img/topo.png";
    s.Ruta("/img/topo.png", std::string(40, 't'));
    const std::string mdb = dir.File("servido.mdb"), zip = dir.File("servido.zip");
    test::Escribe_Jet(mdb, filas);
    ASSERT_TRUE(Crea_Zip_Lista(zip.c_str(), {{"MapasDescargar.mdb", mdb}}));
    s.Ruta("/download/plugins/MapasDescargar.zip", test::Read_File(zip));
    config->Download_Server.Set_Valor(s.Base().c_str());
  }
  std::vector<std::string> Textos_Fila(const TForm_Descargador_2005& f, int fila) {
    std::vector<std::string> r;
    for (int c = 0; c < 10; ++c) {
      const QTableWidgetItem* i = f.StringGridMapas->item(fila, c);
      r.push_back(i ? i->text().toStdString() : std::string());
    }
    return r;
  }
  // Runs the action on the event loop once the window shows (and, given a
  // condition, once it holds).
  void Al_Mostrar(TForm_Descargador_2005& f, std::function<void()> accion,
                  std::function<bool()> condicion = [] { return true; }) {
    auto* t = new QTimer(&f);
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, &f, accion, condicion] {
      if (!f.isVisible() || !condicion()) return;
      t->stop();
      accion();
    });
    t->start();
  }

  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  std::string anterior_programa_;
  plat::Shell_Open_Handler anterior_shell_;
  std::vector<std::string> abiertos;
  TRectCoord zona;
  test::Guion_Instalado cajas;
};

// The window's width by screen, the left edge moved by half the change.
TEST_F(Descargador, TheWidthFollowsTheScreenAndStaysCentred) {
  TForm_Descargador_2005 f;
  struct Caso {
    int pantalla, ancho, x;
  } casos[] = {{1280, 1000, 116}, {700, 800, 216}, {600, 640, 296}};
  for (const Caso& c : casos) {
    f.resize(632, 318);
    f.move(300, 50);
    f.Ajusta_Ancho(c.pantalla);
    EXPECT_EQ(f.width(), c.ancho) << c.pantalla;
    EXPECT_EQ(f.x(), c.x) << c.pantalla;
  }
}

// A command text beginning with "3" opens on the catalogue: the entries in
// the area, their texts and scales; see-all lists every entry in catalogue
// order; the window is 1000 wide on a wide screen.
TEST_F(Descargador, TheCatalogueGridListsTheAreaOrEverything) {
  Servidor_HTTP s;
  Sirve_Catalogo(s);
  TForm_Descargador_2005 f;
  std::vector<std::vector<std::string>> en_zona, todas;
  int alto_fila = 0, filas_zona = 0, filas_todas = 0;
  bool rejilla_visible = false;
  Al_Mostrar(f, [&] {
    rejilla_visible = !f.RichEditInfo->isVisible() && !f.BotSiguiente->isVisible();
    filas_zona = f.StringGridMapas->rowCount();
    for (int i = 0; i < filas_zona; ++i) en_zona.push_back(Textos_Fila(f, i));
    alto_fila = f.StringGridMapas->rowHeight(0);
    f.PopupVerTodosClick();
    filas_todas = f.StringGridMapas->rowCount();
    for (int i = 0; i < filas_todas; ++i) todas.push_back(Textos_Fila(f, i));
    f.reject();
  }, [&] { return f.StringGridMapas->isVisible(); });
  DString fichero;
  EXPECT_FALSE(f.Ejecuta(zona, 3.0, fichero, nullptr, "3"));
  EXPECT_TRUE(rejilla_visible);
  EXPECT_EQ(f.width(), Ancho_Ventana_Descargador(QApplication::primaryScreen()->geometry().width()));
  ASSERT_EQ(filas_zona, 2);
  EXPECT_EQ(alto_fila, 52);
  EXPECT_EQ(en_zona[0], (std::vector<std::string>{"icon", "Topo Barcelona", "2 m/pix\n1:25000", "1:25000 raster", "Free",
                                                   "http://maps.example/topo", "41.25", "1.75", "41.5", "2.25"}));
  DString traducido("1=Mapa|2=Carte|0=Map");
  TListaMapaDownload::Traduce_Texto(traducido);
  EXPECT_EQ(en_zona[1][1], traducido.Texto());
  EXPECT_EQ(en_zona[1][2], "0.5 m/pix\n1:5000");
  ASSERT_EQ(filas_todas, 3);
  EXPECT_EQ(todas[0][1], "Topo Barcelona");
  EXPECT_EQ(todas[1][1], "Alps");
  EXPECT_EQ(todas[2][1], traducido.Texto());
  EXPECT_TRUE(f.PopupVerTodos->isChecked());
  EXPECT_FALSE(f.PopupCalcularExtremosMDB->isVisible());
  EXPECT_EQ(f.StringGridMapas->horizontalHeaderItem(2)->text().toStdString(), Idioma_DorodEDE.Texto(35));
  EXPECT_EQ(f.StringGridMapas->columnWidth(3), 250);
  for (const auto& c : cajas.guion->Cajas) ADD_FAILURE() << c.Texto;
}

// Any other text starts on the information page (the RTF's text), the next
// page is the read-me fetched from the server (the English one when the
// language's is an error page), and the next the catalogue.
TEST_F(Descargador, PagesGoFromInformationToReadMeToCatalogue) {
  Servidor_HTTP s;
  Sirve_Catalogo(s);
  s.Ruta("/download/plugins/readme_uk.rtf", std::string("{\\rtf1\\ansi Read me\\par first}"));
  test::Write_File(dir.File("programa/web/Info_uk.rtf"), "{\\rtf1\\ansi {\\b Information}\\par page}");
  TForm_Descargador_2005 f;
  std::string info, leeme;
  bool rejilla = false;
  Al_Mostrar(f, [&] {
    info = f.RichEditInfo->toPlainText().toStdString();
    f.BotSiguienteClick();
    leeme = f.RichEditInfo->toPlainText().toStdString();
    f.BotSiguienteClick();
    rejilla = f.StringGridMapas->isVisible();
    f.reject();
  });
  DString fichero;
  EXPECT_FALSE(f.Ejecuta(zona, 0, fichero, nullptr, ""));
  EXPECT_EQ(info, "Information\npage");
  EXPECT_EQ(leeme, "Read me\nfirst");
  EXPECT_TRUE(rejilla);
  EXPECT_EQ(f.Paso, 1);
}

// A read-me the server lacks in the user's language is refused (404): the
// English one takes its place and no box tells of the refusal.
TEST_F(Descargador, AMissingTranslationOfTheReadMeFallsBackToEnglish) {
  Servidor_HTTP s;  // nothing routed for readme_es.rtf: 404
  Sirve_Catalogo(s);
  s.Ruta("/download/plugins/readme_uk.rtf", std::string("{\\rtf1\\ansi Read me\\par first}"));
  fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("programa/idioma.def"));
  DString error;
  ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(1, error)) << error.Texto();
  std::string leeme;
  {
    TForm_Descargador_2005 f;
    Al_Mostrar(f, [&] {
      f.BotSiguienteClick();
      leeme = f.RichEditInfo->toPlainText().toStdString();
      f.reject();
    });
    DString fichero;
    f.Ejecuta(zona, 0, fichero, nullptr, "");
  }
  ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
  EXPECT_EQ(leeme, "Read me\nfirst");
  std::vector<std::string> rutas;
  for (const auto& p : s.Registro()) rutas.push_back(p.ruta);
  EXPECT_EQ(rutas, (std::vector<std::string>{"/download/plugins/readme_es.rtf", "/download/plugins/readme_uk.rtf"}));
  for (const auto& c : cajas.guion->Cajas) ADD_FAILURE() << c.Texto;
}

// An address entry (Tipo 1) ends the window with its address and sends the
// statistics call; a web-page entry opens its page only when it is one.
TEST_F(Descargador, AddressAndWebPageEntries) {
  Servidor_HTTP s;
  config->Download_Server.Set_Valor(s.Base().c_str());
  config->Nom_Usuario.Set_Valor("ana&co");
  TForm_Descargador_2005 f;
  f.Zona = zona;
  TMapaDownload web;
  web.Tipo = 4;
  web.IdMapa = 8;
  web.URL = "X.HTML";
  EXPECT_FALSE(f.Descarga_Mapa(web));
  web.URL = "ftp://maps.example/x";
  EXPECT_FALSE(f.Descarga_Mapa(web));
  EXPECT_EQ(abiertos, (std::vector<std::string>{"X.HTML"}));
  TMapaDownload direccion;
  direccion.Tipo = 1;
  direccion.IdMapa = 9;
  direccion.URLprivate = "ecwp://images.example/spain.ecw";
  ASSERT_TRUE(f.Descarga_Mapa(direccion));
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_STREQ(f.Fichero_Resultado.Texto(), "ecwp://images.example/spain.ecw");
  const auto r = s.Registro();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].ruta.rfind("/download/plugins/stats.php?login=ana%26co&mapa=8&rect=2.000000%2C41.300000", 0), 0u)
      << r[0].ruta;
  EXPECT_NE(r[2].ruta.find("&mapa=9&"), std::string::npos);
  EXPECT_TRUE(cajas.guion->Cajas.empty());
}

// The plug-in check downloads every catalogue plug-in again and reports
// "PlugIn test ok!."; an installed plug-in of another version is reported
// without a download.
// The image-server entry: the address asked, its extent from the map
// services, and the entry written back into the program folder's catalogue.
TEST_F(Descargador, AnImageServerMapIsAddedAndWrittenBackToTheCatalogue) {
  const std::string proto = dir.File(std::string("programa/") + TListaMapaDownload::kFicheroProto);
  test::Escribe_Sqlite(proto, test::Filas_Prueba());
  TForm_Descargador_2005 f;
  DString error;
  ASSERT_TRUE(f.Lista.Open(proto.c_str(), error)) << error.Texto();
  const int antes = f.Lista.Mapas.Num_Elems();
  static std::string respuesta;
  Pon_Pregunta_Texto([](const char*, const char*, DString& texto) {
    if (respuesta.empty()) return false;
    texto.Asigna_Texto(respuesta.c_str());
    return true;
  });
  const TServiciosDescargaMapa previos = Servicios_Descarga_Mapa();
  TServiciosDescargaMapa servicios = previos;
  // The map's extent as the map services give it (their write marks the entry).
  static double este = 2.75;
  servicios.Calcula_Extremos = [](const char* mapa, TMapaDownload& e, DString& err) {
    if (std::string(mapa).find("bad") != std::string::npos) {
      err.Asigna_Texto("no extent");
      return false;
    }
    return Asigna_Extremos_Mapa(e, 1.5, 40.25, este, 41.5, 1.0 / 12, err);
  };
  Pon_Servicios_Descarga_Mapa(servicios);

  // Cancelled, or an address without an extent: nothing changes.
  respuesta.clear();
  f.PopupAnyadirMapasECWPClick();
  respuesta = "ecwp://images.example/bad.ecw";
  f.PopupAnyadirMapasECWPClick();
  EXPECT_EQ(f.Lista.Mapas.Num_Elems(), antes);

  respuesta = "ecwp://images.example/maps/ortho.ecw";
  f.PopupAnyadirMapasECWPClick();
  ASSERT_EQ(f.Lista.Mapas.Num_Elems(), antes + 1);
  EXPECT_TRUE(cajas.guion->Cajas.empty());

  TListaMapaDownload leida;
  ASSERT_TRUE(leida.Open(proto.c_str(), error)) << error.Texto();
  ASSERT_EQ(leida.Mapas.Num_Elems(), antes + 1);
  const TMapaDownload& n = leida.Mapas.Elem(antes);
  EXPECT_EQ(n.Nombre, "ortho.ecw");
  EXPECT_EQ(n.URL, "ecwp://images.example/maps/ortho.ecw");
  EXPECT_EQ(n.URLprivate, "ecwp://images.example/maps/ortho.ecw");
  EXPECT_EQ(n.Lon1, 1.5);
  EXPECT_EQ(n.Lat2, 41.5);
  // The scale the service found gives way to the image server's 100 m/pixel.
  EXPECT_EQ(n.Escala, 100);
  EXPECT_EQ(n.VersionVetra, 561);
  EXPECT_GT(n.IdMapa, 0);

  // The maintenance tool measures the selected entry again and writes it back.
  f.Ver_Todos = 1;
  f.Rellena_Grid();
  int fila = -1;
  for (int i = 0; i < f.StringGridMapas->rowCount(); ++i)
    if (const TMapaDownload* m = f.Mapa_Fila(i); m && m->URL == "ecwp://images.example/maps/ortho.ecw") fila = i;
  ASSERT_GE(fila, 0);
  f.StringGridMapas->setCurrentCell(fila, 0);
  este = 3.0;
  f.BotCalcularExtremosMDBClick();
  EXPECT_TRUE(cajas.guion->Cajas.empty());
  TListaMapaDownload otra;
  ASSERT_TRUE(otra.Open(proto.c_str(), error)) << error.Texto();
  ASSERT_EQ(otra.Mapas.Num_Elems(), antes + 1);
  EXPECT_EQ(otra.Mapas.Elem(antes).Lon2, 3.0);
  EXPECT_EQ(otra.Mapas.Elem(antes).Escala, 12);
  EXPECT_EQ(otra.Mapas.Elem(0).Lon2, leida.Mapas.Elem(0).Lon2);

  Pon_Servicios_Descarga_Mapa(previos);
  Pon_Pregunta_Texto(nullptr);
}

TEST_F(Descargador, ThePlugInCheckDownloadsEachPlugInAgain) {
  test::Servidor_HTTPS s(dir.File("https"));
  if (!s.Available()) GTEST_SKIP() << "python3 or openssl missing";
  const char* nombre = "VetraPlugIn_Descarga.so";
  const std::string zip = dir.File("plugin.zip");
  ASSERT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), nombre, TEST_PLUGIN_DESCARGA_5));
  s.Sirve(std::string("/download/plugins/") + nombre + ".zip", test::Read_File(zip));
  config->Download_Server.Set_Valor(s.Base().c_str());
  config->Graba_Valor("Internet", "Accept_Invalid_Certificates", "1");
  TForm_Descargador_2005 f;
  auto* m = new TMapaDownload();
  m->DLLDownload = nombre;
  m->DLLDownloadVersion = 5;
  m->DLLMap = nombre;
  m->DLLMapVersion = 5;
  f.Lista.Mapas.Inserta(m);
  f.PopupVerificarPlugInsClick();
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, "PlugIn test ok!.");
  EXPECT_EQ(s.Peticiones(), 1);
  // Installed now in version 5; the catalogue wants 7.
  m->DLLDownloadVersion = 7;
  f.PopupVerificarPlugInsClick();
  ASSERT_EQ(cajas.guion->Cajas.size(), 2u);
  EXPECT_EQ(cajas.guion->Cajas[1].Texto,
            std::string(nombre) + " Error: VersionPriv local != mdb.version  ( 5!=7 )\r\n");
  EXPECT_EQ(s.Peticiones(), 1);
  Lista_Mapas_PlugIn().Libera_PlugIn(nombre);
}

}  // namespace
