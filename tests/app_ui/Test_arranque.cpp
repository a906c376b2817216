// The main window's start as the program runs it, over a program folder with
// the shipped data: the start-up steps in their order with their trace
// numbers, every start-up hook in place, what a failing step shows, the datum
// failure that closes the window, the start continuation, the hand-off's
// request, and the close question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "Arranque.h"
#include "Avisos.h"
#include "Cjtos_comandas.h"
#include "Color_ig.h"
#include "Color_variable.h"
#include "Command_line_init.h"
#include "Config_gps.h"
#include "Config_puertos.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Unit_form_recursos.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_lista_elementos.h"
#include "Internet_thread_ask.h"
#include "Servidor_http.h"
#include "Lista_protocolos.h"
#include "Mapas_dll.h"
#include "Panel_graviter.h"
#include "Perfil.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Plat_qt.h"
#include "Proceso_lento.h"
#include "Protocolo_brauniger.h"
#include "Protocolo_galileo.h"
#include "Protocolo_log_it.h"

#include <typeinfo>
#include "Protocolo_magellan.h"
#include "Protocolo_mlr_nmea.h"
#include "Programa_prueba.h"
#include "Protocolo_global.h"
#include "Protocolo_graviter.h"
#include "Protocolo_top.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Ganchos_formats.h"
#include "Ganchos_gpsdata.h"
#include "Ganchos_geo.h"
#include "Ganchos_idc.h"
#include "Shapes_dbf.h"
#include "Temps.h"
#include "Test_util.h"
#include "Thread_senderix_api.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_frame_3d.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vectorq.h"
#include "Version_programa.h"
#include "Vol_gps.h"
#include "Xml_qor.h"

namespace {

class Arranque : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas_ = prueba::Cajas::Instala();
    mostrar_aviso_ = config->Mostrar_Aviso_Cerrar.Valor();
  }
  void TearDown() override {
    TAForm_DorodEDE::Observador_Traza = nullptr;
    config->Mostrar_Aviso_Cerrar.Set_Valor(mostrar_aviso_);
    cajas_->Quita();
  }

  // Runs the event loop and the posted messages until the condition holds,
  // or ten seconds.
  template <class F>
  static bool Espera(F condicion) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
      if (condicion()) return true;
    }
    return false;
  }

  // Runs the event loop and the posted messages for a while.
  static void Bombea(int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }

  std::shared_ptr<prueba::Cajas> cajas_;
  bool mostrar_aviso_ = true;
};

using Trazas = std::vector<int>;

TEST_F(Arranque, FormCreateRecordsItsTraceNumbersInOrder) {
  Trazas vistas;
  TAForm_DorodEDE::Observador_Traza = [&](int t) { vistas.push_back(t); };
  TAForm_DorodEDE w;
  EXPECT_EQ(vistas, (Trazas{0, 1, 2, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
  EXPECT_EQ(TAForm_DorodEDE::Traza_Inicio(), 29);
  EXPECT_TRUE(cajas_->Vistas.empty());
  // Created hidden: the splash shows it.
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.acceptDrops());
  EXPECT_EQ(TAForm_DorodEDE::Principal(), &w);
}

// Every hook of the start-up list that exists, each through its own module.
TEST_F(Arranque, FormCreateInstallsEveryStartUpHook) {
  TAForm_DorodEDE w;
  const std::string carpeta = plat::Program_Folder();

  // The warnings receiver: the window's, and it posts to the window.
  TReceptorAvisos receptor = Pon_Receptor_Avisos(nullptr);
  ASSERT_TRUE(receptor);
  auto* funcion = receptor.target<void (*)(int, const char*, int)>();
  ASSERT_NE(funcion, nullptr);
  EXPECT_EQ(*funcion, &Recibe_Aviso);
  Pon_Receptor_Avisos(receptor);
  avisos::Reinicia_Repeticiones();
  Envia_Aviso(4711, "a warning", 0);
  EXPECT_TRUE(plat::Message_Pending(w.Handle(), WM_AVISO_PROGRAMA));

  // The language and its hooks, by value.
  EXPECT_STREQ(Idioma_DorodEDE.Texto(1), "Senderix TERRA");
  ASSERT_NE(Texto_Idioma_Geo_Instalado(), nullptr);
  EXPECT_STREQ(Texto_Idioma_Geo_Instalado()("DorodEDE", 50).Texto(), Idioma_DorodEDE.Texto(50));
  TEstadoXML xml;
  TItemXML raiz;
  DString error;
  const std::string falta = carpeta + "/missing.xml";
  EXPECT_FALSE(xml.Lee_Fichero(falta.c_str(), raiz, error));
  std::string esperado = Idioma_DorodEDE.Texto(50);
  ASSERT_NE(esperado.find("%s"), std::string::npos);
  esperado.replace(esperado.find("%s"), 2, falta);
  EXPECT_EQ(std::string(error.Texto()), esperado);
  EXPECT_NE(esperado, "Cannot open file " + falta);  // the built-in text
  EXPECT_NE(Textos_Campo_Instalados(), nullptr);
  EXPECT_EQ(Imagenes_Campos(), &TForm_Recursos::Global().ImageListCampos16);
  EXPECT_TRUE(TFrame_Lista_Elementos::Pide_Fichero_Web);

  // The lists: datums, projections, protocols (which the port records look
  // their names up in), command sets, plug-ins.
  EXPECT_GT(Lista_Datums.Num_Datums(), 100);
  EXPECT_GT(Lista_Proyecciones.Num_Elems(), 0);
  ASSERT_EQ(Lista_Protocolos().Num_Elems(), NUM_PROTOCOLOS);
  // The brand protocols built so far stand in the list as their own classes.
  EXPECT_NE(dynamic_cast<TProtocoloBrauniger*>(&Lista_Protocolos().Elem(PROT_BRAUNIGER)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloMagellan*>(&Lista_Protocolos().Elem(PROT_MAGELLAN)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloGalileo*>(&Lista_Protocolos().Elem(PROT_GALILEO)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloFlytech5030*>(&Lista_Protocolos().Elem(PROT_FLYTECH)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocolo_MLR_Nmea*>(&Lista_Protocolos().Elem(PROT_MLR_NMEA)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocolo_Kenwood_Nmea*>(&Lista_Protocolos().Elem(PROT_KENWOOD)), nullptr);
  // The MLR loggers: exact classes, since three of them share a base.
  EXPECT_TRUE(typeid(Lista_Protocolos().Elem(PROT_MLR)) == typeid(TProtocoloMLR));
  EXPECT_TRUE(typeid(Lista_Protocolos().Elem(PROT_LOG_IT)) == typeid(TProtocolo_Log_It));
  EXPECT_TRUE(typeid(Lista_Protocolos().Elem(PROT_TRACKLOGGER)) == typeid(TProtocolo_Tracklogger));
  EXPECT_TRUE(typeid(Lista_Protocolos().Elem(PROT_MUZZY)) == typeid(TProtocolo_MuzzyLogger));
  EXPECT_TRUE(typeid(Lista_Protocolos().Elem(PROT_RENSCHLER)) == typeid(TProtocolo_Renschler));
  TConfigPuerto puerto;
  puerto.Indice_Protocolo = PROT_SILVA;
  EXPECT_STREQ(puerto.Nombre().Texto(), Lista_Protocolos().Elem(PROT_SILVA).Nombre().Texto());
  // Digifly, with its control panel's parameters installed from above.
  EXPECT_NE(dynamic_cast<TProtocoloGraviter*>(&Lista_Protocolos().Elem(PROT_GRAVITER)), nullptr);
  Datos_Panel_Graviter().Rellena(1);
  EXPECT_EQ(Datos_Panel_Graviter().Num_Parametros(), 44);
  // Entry 0 detects the protocol; the Aircotec instruments.
  EXPECT_NE(dynamic_cast<TProtocoloGlobal*>(&Lista_Protocolos().Elem(PROT_AUTO)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloTOP*>(&Lista_Protocolos().Elem(PROT_TOP)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloAircotec_XC_MXP*>(&Lista_Protocolos().Elem(PROT_AIRCOTEC_XC)), nullptr);
  EXPECT_GT(Cjto_Comandas(Cjto_Botones)->Num_Elems(), 0);
  EXPECT_GT(Cjto_Comandas(Cjto_Teclas)->Num_Elems(), 0);
  EXPECT_EQ(Lista_Mapas_PlugIn().Num_PlugIns(), 1);

  // The 3D view asks its notices through the box with a check box.
  EXPECT_TRUE(TFrame_3D::Pregunta_Check);
  // Its context menu shows the main key set's keys: Ctrl+O opens a file.
  ASSERT_TRUE(TFrame_3D::Atajo_Comanda);
  ASSERT_EQ(Cjto_Comandas(Cjto_Teclas)->Tecla_Comanda(701), 0x404F);
  EXPECT_EQ(TFrame_3D::Atajo_Comanda(701), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(TFrame_3D::Atajo_Comanda(1359).isEmpty());

  // The formats' hooks.
  EXPECT_TRUE(vol_gps::Hay_Verificador_Firma());
  EXPECT_TRUE(Hay_Escritor_Icono_Shapes());

  // The port interface's server runs on the socket.
  ASSERT_NE(w.Servidor_API(), nullptr);
  EXPECT_TRUE(Espera([&] { return w.Servidor_API()->Corriendo(); }));
  EXPECT_TRUE(std::filesystem::exists(Ruta_Socket_API()));

  // The data folders, the temporary one among them.
  for (const char* f : {config->Temporal.Valor(), config->Vuelos.Valor()}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(std::string(f).rfind(carpeta, 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(f));
  }
  Bombea(50);  // the warning goes through
}

// The entry's step: the palette of [Colores] Basic_Colors through the configuration.
TEST_F(Arranque, ThePaletteComesFromTheConfiguration) {
  const DString antes = config->Basic_Colors.Copia();
  config->Basic_Colors.Set_Valor("102030,A0B0C0,FF0000");
  Arranque_Paleta();
  EXPECT_EQ(Num_Colores_Paleta, 3);
  EXPECT_EQ(Paleta_Colores[0].valor, 0x102030u);
  EXPECT_EQ(Paleta_Colores[1].valor, 0xA0B0C0u);
  config->Basic_Colors.Set_Valor(antes.Texto());
  Arranque_Paleta();
}

TEST_F(Arranque, AnExceptionInAStepEndsFormCreateWithItsBox) {
  struct Caso {
    int traza;
    std::function<void()> lanza;
    const char* texto;
    const char* titulo;
    bool servidor;  // started before the failing step
  } casos[] = {
      {13, [] { throw std::runtime_error("no memory"); }, "FormCreate: no memory  trace: 13", "", false},
      {21, [] { throw TXErrorVectoresDG(7); }, "Senderix vector exception #7  trace: 21", "", false},
      {4, [] { throw DString("a text"); }, "a text", "Senderix Exception in FormCreate", false},
      {8, [] { throw "a C text"; }, "a C text", "Senderix Exception in FormCreate", false},
      {24, [] { throw 5; }, "Senderix Undefined Exception (...) in FormCreate  trace: 24", "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    cajas_->Vistas.clear();
    TAForm_DorodEDE::Observador_Traza = [&c](int t) {
      if (t == c.traza) c.lanza();
    };
    TAForm_DorodEDE w;
    TAForm_DorodEDE::Observador_Traza = nullptr;
    ASSERT_EQ(cajas_->Vistas.size(), 1u);
    EXPECT_EQ(cajas_->Vistas[0].texto, c.texto);
    EXPECT_EQ(cajas_->Vistas[0].titulo, c.titulo);
    EXPECT_EQ(cajas_->Vistas[0].flags, unsigned(plat::MB_OK));
    EXPECT_EQ(TAForm_DorodEDE::Traza_Inicio(), c.traza);
    // The window goes on with what was done.
    EXPECT_EQ(w.Servidor_API() != nullptr, c.servidor);
  }
}

// Run in a fresh process (the datum list is read once per process): 0 when
// every check passed.
int Datums_Ausentes() {
  test::Temp_Dir carpeta;
  prueba::Copia_Datos(carpeta.Path());
  std::filesystem::remove(carpeta.File("datumsb.dat"));
  plat::Set_Program_Folder(carpeta.Path());
  auto cajas = prueba::Cajas::Instala();
  Trazas vistas;
  TAForm_DorodEDE::Observador_Traza = [&](int t) { vistas.push_back(t); };
  int fallos = 0;
  auto comprueba = [&fallos](bool ok, const char* que) {
    if (!ok) {
      std::fprintf(stderr, "FAILED: %s\n", que);
      ++fallos;
    }
  };
  {
    TAForm_DorodEDE w;
    bool cerrada = false;
    w.OnCerrado = [&] { cerrada = true; };
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cerrada && std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
    comprueba(cerrada, "the window closes");
    comprueba(cajas->Vistas.size() == 1, "one box");
    comprueba(!cajas->Vistas.empty() && cajas->Vistas[0].texto.find("DATUMSB.DAT") != std::string::npos &&
                  cajas->Vistas[0].titulo == "Senderix" &&
                  cajas->Vistas[0].flags == (plat::MB_OK | plat::MB_ICONERROR),
              "the datum error box");
    comprueba(vistas == Trazas{0, 1, 2}, "no step after the datums");
    comprueba(w.Servidor_API() == nullptr, "no port server");
    comprueba(w.Frame_2D() == nullptr, "no map frame");
    comprueba(Lista_Mapas_PlugIn().Num_PlugIns() == 0, "no plug-ins");
    comprueba(TAForm_DorodEDE::Cerrando(), "the closing mark");
  }
  std::fflush(stderr);
  return fallos == 0 ? 0 : 1;
}

TEST_F(Arranque, AMissingDatumFileShowsOneBoxAndClosesTheWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(Datums_Ausentes()), ::testing::ExitedWithCode(0), "");
}

TEST_F(Arranque, ActivateSplashShowsTheWindowOnceAndPostsTheContinuation) {
  TAForm_DorodEDE::Reinicia_Activacion();
  TAForm_DorodEDE w;
  w.ActivateSplash();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(TAForm_DorodEDE::Splash_Activado());
  EXPECT_TRUE(plat::Message_Pending(w.Handle(), WM_CONTINUA_INICIO));
  plat::Pump_Messages();
  w.hide();
  w.ActivateSplash();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(plat::Message_Pending(w.Handle(), WM_CONTINUA_INICIO));
}

// A track named on the command line while the data tree stays open from the
// last run: the tree is docked when the window shows, and the track is fitted
// to the map beside it, not to the whole window (both of its ends lie inside
// the map frame, right of the tree), even when the continuation runs before
// the window's layout did.
TEST_F(Arranque, AStartUpFileIsFittedToTheMapBesideTheDockedTree) {
  std::string gpx =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><name>largo</name><trkseg>\n";
  for (int i = 0; i < 400; ++i) {
    char linea[160];
    std::snprintf(linea, sizeof linea, "<trkpt lat=\"41.5\" lon=\"%.4f\"><ele>500</ele></trkpt>\n", 2.0 + i * 0.001);
    gpx += linea;
  }
  gpx += "</trkseg></trk></gpx>\n";
  test::Temp_Dir dir;
  const std::string fichero = dir.File("largo.gpx");
  test::Write_File(fichero, gpx);
  const bool arbol = config->Ver_Arbol.Valor();
  config->Ver_Arbol.Set_Valor(true);
  TAForm_DorodEDE::Reinicia_Activacion();
  {
    TAForm_DorodEDE w;
    w.Pon_Argumentos({"senderix", fichero});
    w.resize(1000, 700);
    w.ActivateSplash();
    ASSERT_NE(w.Frame_Arbol(), nullptr) << "docked when the window shows";
    // The continuation first, before the event loop lays the window out.
    plat::Pump_Messages();
    ASSERT_TRUE(Espera([&] { return w.Visor()->Vuelos.Num_Tracks() == 1 && TAForm_DorodEDE::Continuacion_Hecha(); }));
    Bombea(200);
    TVolGPS& t = w.Visor()->Vuelos.Track(w.Visor()->Vuelos.Primer_Indice());
    QWidget* caja = w.Frame_2D()->PaintBoxGPS;
    QWidget* panel = w.findChild<QWidget*>("PanelFramesIzquierda");
    ASSERT_TRUE(panel && panel->isVisible());
    const int borde_arbol = panel->mapTo(&w, QPoint(panel->width(), 0)).x();
    const QRect marco(caja->mapTo(&w, QPoint(0, 0)), caja->size());
    EXPECT_GE(marco.left(), borde_arbol - 1);
    int minimo = 1 << 30, maximo = -(1 << 30);
    for (int i : {0, 200, 399}) {
      TPointIG p;
      ASSERT_TRUE(w.Visor()->Contexto.Coord_a_Pixel(t.Punto(i).Coord, p));
      const QPoint en_ventana = caja->mapTo(&w, QPoint(p.x, p.y));
      minimo = std::min(minimo, en_ventana.x());
      maximo = std::max(maximo, en_ventana.x());
      EXPECT_TRUE(marco.contains(en_ventana)) << i << ": x " << en_ventana.x() << " outside " << marco.left() << ".."
                                              << marco.right();
    }
    EXPECT_GT(maximo - minimo, marco.width() * 7 / 10) << "fitted, not merely inside";
  }
  TAForm_DorodEDE::Reinicia_Activacion();
  config->Ver_Arbol.Set_Valor(arbol);
}

// The continuation opens the command line's files, else what the
// configuration asks for.
TEST_F(Arranque, TheContinuationOpensTheCommandLineFilesElseTheAutoOpenObjectsAndTheLastWorkspace) {
  const std::string trk = test::Fixture("trk_ridge.trk");
  const std::string igc = test::Fixture("igc_flight.igc");
  const std::string gpx = test::Fixture("gpx_device_log.gpx");
  const std::string cjt = plat::Program_Folder() + "/default.cjt";
  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    bool cargar_ultimos;
    int cjt;  // 0 none, 1 a workspace naming the GPX file, 2 one of a later version
    std::vector<std::string> abiertos;
  } casos[] = {
      {"command line", {"senderix", "/btn:x", "", trk}, true, 1, {trk}},
      {"auto-open", {"senderix", "/btn:x"}, false, 1, {igc}},
      {"workspace", {"senderix"}, true, 1, {igc, gpx}},
      {"unreadable workspace", {"senderix"}, true, 2, {igc}},
  };
  config->Tracks_AutoOpen.Set_Valor(igc.c_str());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    config->Cargar_Ultimos_Objetos.Set_Valor(c.cargar_ultimos);
    if (c.cjt == 1) {
      TPerfil perfil;
      perfil.Tracks.Inserta(new TStringNomFitx(gpx.c_str()));
      DString error;
      ASSERT_TRUE(TPerfil::Graba_CJT(perfil, cjt.c_str(), error)) << error.Texto();
    } else if (c.cjt == 2) {
      test::Write_File(cjt, "9\n");
    }
    TAForm_DorodEDE w;
    w.Pon_Argumentos(c.argumentos);
    plat::Post_Message(w.Handle(), WM_CONTINUA_INICIO);
    const int n = int(c.abiertos.size());
    ASSERT_TRUE(Espera([&] { return w.Visor()->Vuelos.Num_Tracks() == n && TAForm_DorodEDE::Continuacion_Hecha(); }))
        << w.Visor()->Vuelos.Num_Tracks();
    Bombea(300);
    ASSERT_EQ(w.Visor()->Vuelos.Num_Tracks(), n);
    std::vector<std::string> abiertos;
    for (int i = w.Visor()->Vuelos.Primer_Indice(); abiertos.size() < size_t(n); ++i)
      if (w.Visor()->Vuelos.Existe_Track(i)) abiertos.emplace_back(w.Visor()->Vuelos.Track(i).Fichero.Texto());
    std::vector<std::string> esperados = c.abiertos;
    std::sort(abiertos.begin(), abiertos.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(abiertos, esperados);
    // The workspace is read once: it goes whether or not it could be read;
    // with command-line files it is not touched.
    bool con_ficheros = false;
    for (size_t i = 1; i < c.argumentos.size(); ++i)
      con_ficheros |= !c.argumentos[i].empty() && !Es_Interruptor(c.argumentos[i].c_str());
    EXPECT_EQ(std::filesystem::exists(cjt), c.cjt != 0 && (con_ficheros || !c.cargar_ultimos));
    std::filesystem::remove(cjt);
  }
  config->Tracks_AutoOpen.Set_Valor("");
  config->Cargar_Ultimos_Objetos.Set_Valor(false);
}

// The continuation asks the maker's server for a new version at most once
// in 1000 seconds, and not when files were named.
TEST_F(Arranque, TheVersionCheckAsksTheServerAfterMoreThan1000Seconds) {
  test::Servidor_HTTP web;
  web.Ruta("/vetraversioninfo2.php", "6.4.f");
  config->Graba_Valor("Internet", "Version_Server", web.Direccion().c_str());
  config->Search_New_Version_.Set_Valor(true);
  struct Caso {
    double hace;  // seconds since the last check
    bool con_fichero;
    bool pide;
  } casos[] = {{1001, false, true}, {999, false, false}, {5000, true, false}};
  const std::string consulta = "GET /vetraversioninfo2.php?actver=" + std::to_string(Obten_Version_Programa()) +
                               "&prod=1&lang=" + std::to_string(config->num_idioma.Valor()) + " HTTP/1.1";
  size_t pedidas = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.hace);
    TAForm_DorodEDE w;
    std::vector<std::string> argumentos{"senderix"};
    if (c.con_fichero) argumentos.push_back(test::Fixture("trk_ridge.trk"));
    w.Pon_Argumentos(argumentos);
    // Set just before the check reads it: making the window can take seconds
    // on a loaded machine, which would carry 999 s past the limit.
    TTemps antes;
    antes.Pon_Ahora();
    antes.Resta(TDifTemps(c.hace));
    config->Last_Search_New_Version.Set_Valor(antes);
    w.Continua_Inicio();
    if (c.pide) {
      ASSERT_NE(w.Peticion_Version(), nullptr);
      ASSERT_TRUE(web.Espera_Peticiones(int(++pedidas)));
      // The answer reaches the main thread; the request thread then idles.
      for (int i = 0; i < 500 && w.Peticion_Version()->Ocupado(); ++i) Bombea(10);
      EXPECT_FALSE(w.Peticion_Version()->Ocupado());
      EXPECT_EQ(web.Registro().back().linea, consulta);
      TTemps ahora;
      ahora.Pon_Ahora();
      EXPECT_LT(std::abs(ahora.Diferencia(config->Last_Search_New_Version.Get_Valor()).Segundos()), 5.0);
    } else {
      EXPECT_EQ(w.Peticion_Version(), nullptr);
    }
  }
  Bombea(100);
  EXPECT_EQ(size_t(web.Peticiones()), pedidas);
  config->Search_New_Version_.Set_Valor(false);
  config->Graba_Valor("Internet", "Version_Server", "");
}

// A second copy's files: code 6 of the port interface, each name followed by ";".
TEST_F(Arranque, TheFilesOfASecondCopyAreOpened) {
  TAForm_DorodEDE w;
  const std::string lista = test::Fixture("trk_ridge.trk") + ";;" + test::Fixture("igc_flight.igc") + ";";
  plat::Post_Message(w.Handle(), WM_PETICION_API, 6, 0, std::make_unique<plat::Value_Payload<std::string>>(lista));
  ASSERT_TRUE(Espera([&] { return w.Visor()->Vuelos.Num_Tracks() == 2; }));
}

// Runs `accion` once the close box is open.
template <class F>
void Cuando_Abierto(TForm_MessageBox_Check* box, F accion) {
  QTimer::singleShot(0, box, [box, accion] {
    if (box->isVisible()) accion();
  });
}

TEST_F(Arranque, TheCloseQuestionKeepsTheWindowOnNoAndIsSwitchedOffByItsCheckBox) {
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
  TAForm_DorodEDE w;
  w.show();
  TForm_MessageBox_Check* box = w.Form_Check();
  bool marcado_al_abrir = true;
  Cuando_Abierto(box, [&] {
    marcado_al_abrir = box->CheckBoxRepetir->isChecked();
    box->Bot2->click();
  });
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(marcado_al_abrir);
  EXPECT_TRUE(config->Mostrar_Aviso_Cerrar.Valor());
  EXPECT_EQ(box->windowTitle().toStdString(), Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(box->Parrafada->text().toStdString(), Idioma_DorodEDE.Texto(2));

  // "Do not show again" and Yes.
  Cuando_Abierto(box, [&] {
    box->CheckBoxRepetir->click();
    box->Bot1->click();
  });
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(config->Mostrar_Aviso_Cerrar.Valor());
  EXPECT_TRUE(TAForm_DorodEDE::Cerrando());
  EXPECT_FALSE(std::filesystem::exists(Ruta_Socket_API()));

  // Never again: a box that showed would be answered No.
  TAForm_DorodEDE otra;
  otra.show();
  Cuando_Abierto(otra.Form_Check(), [&] { otra.Form_Check()->Bot2->click(); });
  EXPECT_TRUE(otra.close());
}

namespace {
std::atomic<bool> suelta{false};
bool Tarea_Espera(void*, DString&, TMonitorProc*) {
  while (!suelta.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return true;
}
}  // namespace

TEST_F(Arranque, WhileASlowProcessRunsTheWindowSilentlyStaysOpen) {
  config->Mostrar_Aviso_Cerrar.Set_Valor(false);
  TAForm_DorodEDE w;
  w.show();
  // As the program does: the waiting window belongs to the main window.
  plat::Set_Dialog_Parent(&w);
  suelta = false;
  bool durante = false, cerrada_durante = true, visible_durante = false;
  // Asked while the task runs (before its waiting window would show).
  QTimer::singleShot(0, &w, [&] {
    durante = Hay_Proceso_Lento();
    cerrada_durante = w.close();
    visible_durante = w.isVisible();
    suelta = true;
  });
  DString error;
  ASSERT_TRUE(Ejecuta_Proceso_Lento(Tarea_Espera, nullptr, error, "", "wait"));
  EXPECT_TRUE(durante);
  EXPECT_FALSE(cerrada_durante);
  EXPECT_TRUE(visible_durante);
  EXPECT_TRUE(cajas_->Vistas.empty());
  EXPECT_FALSE(Hay_Proceso_Lento());
  plat::Set_Dialog_Parent(nullptr);
  EXPECT_TRUE(w.close());
}

// SIGTERM: no question, whatever the settings.
TEST_F(Arranque, AForcedCloseAsksNothing) {
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
  TAForm_DorodEDE w;
  w.show();
  bool cerrada = false;
  w.OnCerrado = [&] { cerrada = true; };
  w.Cierre_Forzado();
  EXPECT_TRUE(cerrada);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
