// The main window's web frame, its HTML templates and the track report (556,
// 794, messages 0x4720 and 0x4724), and the contest optimisation command
// (766) with its IGC naming: the real window, offscreen, with the web frame's
// navigations recorded instead of loaded by a browser.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"
#include "Libro_de_vuelo.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Nombres_igc.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Servidor_http.h"
#include "Registra.h"
#include "Test_util.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_enviar_trailhub.h"
#include "Unit_form_esperar_url.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_competicion.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_libro_vuelo.h"
#include "Unit_frame_optimizacion.h"
#include "Unit_frame_web_navigator.h"
#include "Vetrascript.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

// One page request as the window made it. A null frame name is stored as an empty string.
struct Navegacion {
  std::string direccion;
  std::string nombre;
};

// Fixture for the page and report tests. The window w, the recorded boxes cajas and the settings
// in config come from the base. Every navigation lands in navegaciones instead of a browser, so a
// page counts as loaded only when a test calls Carga_Pagina.
class InformesPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    // A std::string cannot be built from a null pointer, so a missing name is turned into an empty
    // one before it is stored.
    w->OnNavegaWeb = [this](TFrame_Web_Navigator*, const std::string& d, const char* n) {
      navegaciones.push_back({d, n ? n : ""});
    };
    // The templates have to lie below the program folder, because that is what $(Senderix) in an
    // address expands to in the tests below.
    carpeta = fs::path(plat::Program_Folder()) / "pag_prueba";
    fs::create_directories(carpeta);
  }
  void TearDown() override {
    // The error_code overload reports through ec instead of throwing, so a folder that cannot be
    // removed does not stop the base class from tearing down.
    std::error_code ec;
    fs::remove_all(carpeta, ec);
    prueba::Principal::TearDown();
  }
  // The browser has read the page the window asked for.
  void Carga_Pagina() {
    // A fatal assertion leaves just the function it stands in: when one fails here, the calling
    // test is marked as failed but goes on after the call.
    ASSERT_NE(w->Navegador_Web(), nullptr);
    ASSERT_TRUE(w->Navegador_Web()->OnCargada);
    w->Navegador_Web()->OnCargada(true);
  }
  // Opens a file and gives the last track of the view, taken as the newest: with first index 2 and
  // three tracks that is index 2 + 3 - 1 = 4. Null means that the file did not open or that the
  // view holds no tracks. Of a file with several tracks the caller gets just the last one.
  TVolGPS* Abre_Track(const std::string& fichero) {
    if (!w->Abre_Fichero(fichero.c_str(), true)) return nullptr;
    Bombea();
    TVisor_Senderix& v = *w->Visor();
    return v.Vuelos.Num_Tracks() > 0 ? &v.Vuelos.Track(v.Vuelos.Primer_Indice() + v.Vuelos.Num_Tracks() - 1)
                                     : nullptr;
  }

  std::vector<Navegacion> navegaciones;
  fs::path carpeta;
  test::Temp_Dir dir;
};

// Three points with times; the name carries characters a page must escape.
const char* const kGpx_Tres =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"prueba\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>Ridge &amp; &lt;Run&gt;</name><trkseg>\n"
    "<trkpt lat=\"41.5000000\" lon=\"1.5000000\"><ele>800</ele><time>2024-05-12T10:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"41.5100000\" lon=\"1.5100000\"><ele>900</ele><time>2024-05-12T10:05:00Z</time></trkpt>\n"
    "<trkpt lat=\"41.5200000\" lon=\"1.5300000\"><ele>1000</ele><time>2024-05-12T10:10:00Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

// Runs one address after another through Abre_Pagina_Web and compares what reaches the frame. A
// template turns into an .html beside it and loses its query; a plain file or a remote address
// keeps its query.
TEST_F(InformesPrincipal, AddressesAreShownAsTheFrameNeedsThem) {
  const std::string prog = plat::Program_Folder();
  // The query's assignments are run before each block joined by ";" and
  // ended by one: any other joining would be a syntax error.
  test::Write_File((carpeta / "x.hsxs").string(),
                   "<p><@@@[ s = \"\"; s << a; s << \"-\"; s << b; VetraScript.Echo(s); ]@@@></p>");
  // This template uses no variables, so it also covers the run with no assignments put in front of
  // the block.
  test::Write_File((carpeta / "y.hsxs").string(), "<p><@@@[ VetraScript.Echo(\"sin\"); ]@@@></p>");
  test::Write_File((carpeta / "llano.htm").string(), "<p>llano</p>");
  // An address, what the frame must be given and what the page must hold. For x.hsxs?a=1&b=2 the
  // script sees a as 1 and b as 2, echoes "1-2" and the page reads <p>1-2</p>. An empty contenido
  // marks an address that generates no page. The fourth case shows that $(Senderix) is expanded
  // inside a query too.
  struct Caso {
    std::string direccion;
    std::string mostrada;
    std::string contenido;  // of the generated page, empty when none
  } casos[] = {
      {"$(Senderix)/pag_prueba/x.hsxs?a=1&b=2", prog + "/pag_prueba/x.html", "<p>1-2</p>"},
      {"$(Senderix)/pag_prueba/y.hsxs", prog + "/pag_prueba/y.html", "<p>sin</p>"},
      {"$(Senderix)/pag_prueba/llano.htm", prog + "/pag_prueba/llano.htm", ""},
      {"$(Senderix)/pag_prueba/llano.htm?v=$(Senderix)", prog + "/pag_prueba/llano.htm?v=" + prog, ""},
      {"http://127.0.0.1:9/p.html?a=1&b=2", "http://127.0.0.1:9/p.html?a=1&b=2", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.direccion);
    // Emptied on each pass, so the size check below counts the requests of this address alone.
    navegaciones.clear();
    w->Abre_Pagina_Web(c.direccion.c_str(), false, "nombre");
    EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
    ASSERT_EQ(navegaciones.size(), 1u);
    EXPECT_EQ(navegaciones[0].direccion, c.mostrada);
    EXPECT_EQ(navegaciones[0].nombre, "nombre");
    ASSERT_NE(w->Navegador_Web(), nullptr);
    EXPECT_TRUE(w->Navegador_Web()->isVisible());
    // The product is cut, not rounded: a window 1026 wide gives 307.8 and so 307. The expectation
    // uses the same expression, as rounding would differ by one here.
    EXPECT_EQ(w->Navegador_Web()->Ancho_Preferido, int(w->width() * 0.3));
    if (c.contenido.empty()) {
      // With no generated page there is nothing to delete later, so the window must not remember
      // the user's own file as one.
      EXPECT_EQ(w->Pagina_Generada(), "");
      continue;
    }
    // The generated page stays until the browser has loaded it.
    EXPECT_EQ(w->Pagina_Generada(), c.mostrada);
    ASSERT_TRUE(fs::exists(c.mostrada));
    EXPECT_EQ(test::Read_File(c.mostrada), c.contenido);
    // Running the pending events alone must not delete the page, since a browser may still be
    // about to read it. Its removal is tied to the loaded callback that Carga_Pagina calls next.
    Bombea();
    EXPECT_TRUE(fs::exists(c.mostrada));
    Carga_Pagina();
    EXPECT_FALSE(fs::exists(c.mostrada));
    EXPECT_EQ(w->Pagina_Generada(), "");
  }
  // A null address only undocks the frame.
  navegaciones.clear();
  w->Abre_Pagina_Web(nullptr, false);
  EXPECT_TRUE(navegaciones.empty());
  // The frame object outlives the call and is merely out of sight, so a later address can reuse
  // it.
  ASSERT_NE(w->Navegador_Web(), nullptr);
  EXPECT_FALSE(w->Navegador_Web()->isVisible());
}

// Covers two failures, a block that does not parse and a template that does not exist. Both must
// end in a single box with no navigation, so the frame is not sent to a page that was not made.
TEST_F(InformesPrincipal, AFailingTemplateShowsItsErrorAndShowsNothing) {
  // The assignment has no right-hand side, which makes the script fail while it is being parsed.
  test::Write_File((carpeta / "mal.hsxs").string(), "<p><@@@[ s = ; ]@@@></p>");
  w->Abre_Pagina_Web("$(Senderix)/pag_prueba/mal.hsxs?a=1", true);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Syntax Error");
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  // The flag is tested with a mask because the buttons and the icon of a box share one value.
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
  EXPECT_TRUE(navegaciones.empty());
  EXPECT_FALSE(fs::exists(carpeta / "mal.html"));
  // A template that cannot be read is named.
  cajas->Vistas.clear();
  w->Abre_Pagina_Web("$(Senderix)/pag_prueba/none.hsxs", true);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto,
            Formatea_Idioma(Idioma_DorodEDE.Texto(50), (carpeta / "none.hsxs").string().c_str()).A_AnsiString());
  EXPECT_TRUE(navegaciones.empty());
}

// Follows the life of generated pages whose loaded callback does not come. Without the two other
// ways out tested here, replacement and the window's end, such pages would pile up beside their
// templates.
TEST_F(InformesPrincipal, UnloadedPagesGoWhenReplacedOrWithTheWindow) {
  test::Write_File((carpeta / "p1.hsxs").string(), "uno");
  test::Write_File((carpeta / "p2.hsxs").string(), "dos");
  w->Abre_Pagina_Web("$(Senderix)/pag_prueba/p1.hsxs", false);
  ASSERT_TRUE(fs::exists(carpeta / "p1.html"));
  // Another page before the first loaded: the first goes, the second waits.
  w->Abre_Pagina_Web("$(Senderix)/pag_prueba/p2.hsxs", false);
  // The window remembers one waiting page, so the earlier one has to be deleted when the next
  // takes its place; afterwards nothing would know its name.
  EXPECT_FALSE(fs::exists(carpeta / "p1.html"));
  EXPECT_TRUE(fs::exists(carpeta / "p2.html"));
  // The same page again is written again and kept.
  w->Abre_Pagina_Web("$(Senderix)/pag_prueba/p2.hsxs", false);
  // Old and new page share one path here. Deleting the replaced page after writing the new one
  // would remove the file the browser is about to read.
  EXPECT_TRUE(fs::exists(carpeta / "p2.html"));
  // Destroys the window before TearDown does, which makes w null: nothing after this line may use
  // it.
  w.reset();
  EXPECT_FALSE(fs::exists(carpeta / "p2.html"));
}

// Tells hiding from closing. Empty data hides the frame and keeps the object, while
// Cierra_Pagina_Web destroys it, and does so only if the Can_Close_Web_Frame setting permits.
TEST_F(InformesPrincipal, Command556HidesAndTheFrameClosesOnlyWhenAllowed) {
  w->Ejecutar_Comanda(556, "http://127.0.0.1:9/a.html");
  ASSERT_EQ(navegaciones.size(), 1u);
  EXPECT_EQ(navegaciones[0].direccion, "http://127.0.0.1:9/a.html");
  // A QPointer turns null by itself when its object is destroyed, so the same variable can show
  // later whether the frame was hidden or deleted.
  QPointer<TFrame_Web_Navigator> nav = w->Navegador_Web();
  ASSERT_TRUE(nav);
  EXPECT_TRUE(nav->isVisible());
  // Empty data hides it and keeps it.
  w->Ejecutar_Comanda(556, "");
  // Pending events are run first, so that a deletion waiting in the queue would show up in the
  // checks that follow.
  Bombea();
  ASSERT_TRUE(nav);
  EXPECT_EQ(w->Navegador_Web(), nav.data());
  EXPECT_FALSE(nav->isVisible());
  // The count stays at one because empty data must not be passed on as an address to visit.
  EXPECT_EQ(navegaciones.size(), 1u);
  w->Ejecutar_Comanda(556, "http://127.0.0.1:9/b.html");
  // The same object comes back into view: the second address must reuse the hidden frame instead
  // of making another one.
  EXPECT_EQ(w->Navegador_Web(), nav.data());
  EXPECT_TRUE(nav->isVisible());
  // Page Up and Down go to the page while it shows.
  ASSERT_TRUE(w->Frames_Paginas_Abiertos);
  EXPECT_TRUE(w->Frames_Paginas_Abiertos());
  // The setting is remembered because the test turns it both ways; the last line puts the found
  // value back.
  const bool antes = config->Can_Close_Web_Frame.Valor();
  config->Can_Close_Web_Frame.Set_Valor(false);
  w->Cierra_Pagina_Web();
  Bombea();
  EXPECT_TRUE(nav);
  config->Can_Close_Web_Frame.Set_Valor(true);
  w->Cierra_Pagina_Web();
  Bombea();
  EXPECT_FALSE(nav);
  EXPECT_EQ(w->Navegador_Web(), nullptr);
  // The callback has to cope with a frame that is gone and answer false, not just with one that is
  // hidden.
  EXPECT_FALSE(w->Frames_Paginas_Abiertos());
  config->Can_Close_Web_Frame.Set_Valor(antes);
}

// Takes the report from the command through to the picture on disk: the command works on the
// active track, writes track.htm in the temp folder of the program and sends the frame there. The
// checks then read the file that was written, because no browser shows it.
TEST_F(InformesPrincipal, Command794ShowsTheTrackReportWide) {
  // Nothing without a track.
  w->Ejecutar_Comanda(794);
  EXPECT_TRUE(navegaciones.empty());
  EXPECT_TRUE(cajas->Vistas.empty());
  // The report's name is the file's, which may hold what a page must escape.
  test::Write_File(dir.File("Ridge & <Run>.gpx"), kGpx_Tres);
  TVolGPS* t = Abre_Track(dir.File("Ridge & <Run>.gpx"));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 3);
  // The command looks at the active element, so the track has to be made active explicitly before
  // it runs.
  w->Visor()->Pon_Activo(t);
  w->Ejecutar_Comanda(794);
  Bombea();
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
  const std::string pagina = (fs::path(plat::Program_Folder()) / "temp" / "track.htm").string();
  ASSERT_EQ(navegaciones.size(), 1u);
  EXPECT_EQ(navegaciones[0].direccion, pagina);
  // The report asks for seven tenths of the window's width, where the plain pages above get three.
  EXPECT_EQ(w->Navegador_Web()->Ancho_Preferido, int(w->width() * 0.7));
  const std::string html = test::Read_File(pagina);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<h1>Ridge &amp; &lt;Run&gt;"), std::string::npos) << html;
  // Left unescaped, this part of the name would be read by a browser as a tag and vanish from the
  // heading.
  EXPECT_EQ(html.find("<Run>"), std::string::npos);
  // A block mark left in the page would mean that part of the template was copied without being
  // run.
  EXPECT_EQ(html.find("<@@@["), std::string::npos);
  // The summary: pilot, date, times and distance.
  EXPECT_NE(html.find("<tr><th>Date</th><td>12-05-2024</td></tr>"), std::string::npos) << html;
  EXPECT_NE(html.find("<tr><th>End</th><td>10:10:00</td></tr>"), std::string::npos);
  // The graph's picture exists where the page points.
  const size_t img = html.find("src=\"file://");
  ASSERT_NE(img, std::string::npos);
  const size_t fin = html.find('"', img + 5);
  const std::string grafica = html.substr(img + 12, fin - img - 12);
  EXPECT_TRUE(fs::exists(grafica)) << grafica;
  // The lower limit rejects a picture file that was created but got no content.
  EXPECT_GT(fs::file_size(grafica), 100u);
  // A waypoint list selected is no track: nothing.
  navegaciones.clear();
  DString error, resultado;
  ASSERT_TRUE(w->Ejecuta_Script("w = Senderix.CreateWpts();", error, resultado)) << error.Texto();
  w->Visor()->Pon_Activo(nullptr);
  w->Ejecutar_Comanda(794);
  EXPECT_TRUE(navegaciones.empty());
}

// With empty data the command asks for a web page, so what matters is whether a server is
// configured: without one a box explains the setting, with one the address is built from it.
TEST_F(InformesPrincipal, Command705WithoutDataShowsTheServersLogbookPage) {
  TForm_Esperar_URL* espera = Crea_Form_Esperar_URL();
  // The test changes the form's server twice; the last line gives it back the one found here.
  const DString servidor = espera->Servidor_Tracks;
  espera->Servidor_Tracks = "";
  w->Ejecutar_Comanda(705, "");
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto,
            "El servidor Trailhub no está configurado: [Logbook] Track_Server_Url en gps.ini, en la carpeta del "
            "programa, no indica ningún servidor.");
  EXPECT_TRUE(navegaciones.empty());
  espera->Servidor_Tracks = "http://127.0.0.1:9/th";
  w->Ejecutar_Comanda(705, "");
  // The page's address is the server, /trailhub and the number of the language in use: with
  // language 0 it ends in trailhub?vetra=1&lang=0.
  ASSERT_EQ(navegaciones.size(), 1u);
  EXPECT_EQ(navegaciones[0].direccion,
            "http://127.0.0.1:9/th/trailhub?vetra=1&lang=" + std::to_string(config->num_idioma.Valor()));
  espera->Servidor_Tracks = servidor;
}

// Draws the same track by two routes, the window's own method and the script function, each with
// its own size, and then reads both files back as pictures.
TEST_F(InformesPrincipal, AScriptDrawsTheMapOfAnElementsAreaIntoAPicture) {
  // This local folder hides the fixture's member of the same name, so dir means this one for the
  // rest of the test.
  test::Temp_Dir dir;
  test::Write_File(dir.File("zona.gpx"), kGpx_Tres);
  TVolGPS* t = Abre_Track(dir.File("zona.gpx"));
  ASSERT_NE(t, nullptr);
  // Directly, and from a script through the host.
  DString error;
  ASSERT_TRUE(w->Imagen_Zona_Script(t, dir.File("zona.png").c_str(), 320, 200, 0, error)) << error.Texto();
  TVetraScript script;
  // The script reaches the very track opened above under the name t, which is the name used in the
  // text it runs.
  script.Asigna_Variable("t", t, false);
  DString salida;
  ASSERT_TRUE(w->Ejecuta_Script(("Senderix.Export2DViewEx(t, \"" + dir.File("zona.bmp") + "\", 100, 80);").c_str(),
                                error, salida, &script))
      << error.Texto();
  // A picture file with the size that was asked for when it was drawn.
  struct Caso {
    const char* fichero;
    int ancho, alto;
  };
  for (const Caso& c : {Caso{"zona.png", 320, 200}, Caso{"zona.bmp", 100, 80}}) {
    SCOPED_TRACE(c.fichero);
    // QImage is null when the file is missing or cannot be decoded, so the next check covers both
    // before any pixel is read.
    QImage imagen(QString::fromStdString(dir.File(c.fichero)));
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.width(), c.ancho);
    EXPECT_EQ(imagen.height(), c.alto);
    // The track's line crosses the picture: more than one colour in it.
    const QRgb fondo = imagen.pixel(0, 0);
    // Counts the pixels that differ from the top left corner, which is taken as the background. A
    // picture filled with one colour gives 0, and the limit of 20 keeps a few stray pixels from
    // passing for a line.
    int otros = 0;
    for (int y = 0; y < imagen.height(); ++y)
      for (int x = 0; x < imagen.width(); ++x) otros += imagen.pixel(x, y) != fondo ? 1 : 0;
    EXPECT_GT(otros, 20);
  }
  // Nothing to draw: no element, or one without an area; a wrong size.
  EXPECT_FALSE(w->Imagen_Zona_Script(nullptr, dir.File("nada.png").c_str(), 100, 80, 0, error));
  // A refusal has to fill in the reason too, as the text is what a script's user would see.
  EXPECT_FALSE(error.Es_Vacia());
  // A waypoint list with no points is a valid element, but there is no area to frame.
  TBalizas vacia(nullptr, 0);
  EXPECT_FALSE(w->Imagen_Zona_Script(&vacia, dir.File("nada.png").c_str(), 100, 80, 0, error));
  EXPECT_FALSE(w->Imagen_Zona_Script(t, dir.File("nada.png").c_str(), 0, 80, 0, error));
  // None of the three refused calls may leave a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("nada.png")));
}

// The start page and files named on the command line compete: a page is opened if one is
// configured and no file was given.
TEST_F(InformesPrincipal, TheStartOpensTheStartPageUnlessFilesWereNamed) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("inicio.gpx"), kGpx_Tres);
  const DString antes = config->AutoOpen_Web.Copia();
  const bool ultimos = config->Cargar_Ultimos_Objetos.Valor();
  // Reopening the objects of the last session is switched off, so that the start has nothing to
  // load but what each case names.
  config->Cargar_Ultimos_Objetos.Set_Valor(false);
  // The first entry of argumentos is the program's own name, as in argv; a file to open comes
  // after it.
  struct Caso {
    const char* que;
    const char* pagina;
    std::vector<std::string> argumentos;
    bool navega;
  };
  const std::vector<Caso> casos = {
      {"start page", "http://127.0.0.1:9/inicio.html", {"senderix"}, true},
      {"no start page", "", {"senderix"}, false},
      {"files named", "http://127.0.0.1:9/inicio.html", {"senderix", dir.File("inicio.gpx")}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    navegaciones.clear();
    // Page and arguments have to be in place before Continua_Inicio runs, since that call is what
    // acts on them.
    config->AutoOpen_Web.Set_Valor(c.pagina);
    w->Pon_Argumentos(c.argumentos);
    w->Continua_Inicio();
    Bombea();
    // Fatal on purpose: the next line reads element 0, which would not exist if the page had not
    // been requested.
    ASSERT_EQ(navegaciones.size(), c.navega ? 1u : 0u);
    if (c.navega) EXPECT_EQ(navegaciones[0].direccion, c.pagina);
  }
  config->AutoOpen_Web.Set_Valor(antes.Texto());
  config->Cargar_Ultimos_Objetos.Set_Valor(ultimos);
}

// Calls the error callback by hand, as a browser would after a failed load. The last three
// arguments are its answers: another page to show, whether to cancel and whether to close the
// frame. The test expects all of them untouched and a line in the log.
TEST_F(InformesPrincipal, AFailedNavigationIsLoggedAndLeftToTheBrowser) {
  w->Abre_Pagina_Web("http://127.0.0.1:9/p.html", false, "inicio");
  TFrame_Web_Navigator* nav = w->Navegador_Web();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->OnErrorNavegacion);
  TRegistra registro("prueba_web.log");
  // The global log pointer is swapped for a local object, so the line lands in a file the test can
  // read. It must be put back before registro goes out of scope. No assertion stands in between,
  // because a fatal one would return and leave the pointer at a destroyed object.
  TRegistra* previo = Registro_Global.exchange(&registro);
  DString nueva;
  bool cancela = false, cierra = false;
  nav->OnErrorNavegacion("inicio", 2, "http://127.0.0.1:9/p.html", nueva, -102, cancela, cierra);
  Registro_Global.store(previo);
  // No other page, no cancel, the frame stays.
  EXPECT_TRUE(nueva.Es_Vacia());
  EXPECT_FALSE(cancela);
  EXPECT_FALSE(cierra);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  EXPECT_NE(log.find("Web: navigation 2 of \"inicio\" failed (-102): http://127.0.0.1:9/p.html"), std::string::npos)
      << log;
  // The failure goes to the log alone; no box may interrupt the user.
  EXPECT_TRUE(cajas->Vistas.empty());
}

// Both messages carry a string owned by the message itself, so the sender's text may be gone by
// the time the window handles it. Each is posted and then delivered by Bombea.
TEST_F(InformesPrincipal, PostedScriptsRunAndPostedFilesOpen) {
  const std::string wpt = dir.File("de_mensaje.wpt");
  // 0x4720 runs the text later with the host; its errors are shown then.
  plat::Post_Message(w->Handle(), WM_EJECUTA_SCRIPT, 0, 0,
                     std::make_unique<plat::Value_Payload<std::string>>(
                         "l = Senderix.CreateWpts(); b = l.CreateWpt(); l.SaveAs(\"" + wpt + "\");"));
  // Posting must return before the script runs, so the file it saves cannot exist yet; it appears
  // after the events are run.
  EXPECT_FALSE(fs::exists(wpt));
  Bombea();
  EXPECT_TRUE(fs::exists(wpt));
  plat::Post_Message(w->Handle(), WM_EJECUTA_SCRIPT, 0, 0,
                     std::make_unique<plat::Value_Payload<std::string>>("x = ;"));
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Syntax Error");
  // 0x4724 opens the file.
  test::Write_File(dir.File("tres.gpx"), kGpx_Tres);
  // The expected count is relative to what the view holds now, so the check does not depend on
  // what came before.
  const int antes = w->Visor()->Vuelos.Num_Tracks();
  plat::Post_Message(w->Handle(), WM_ABRIR_FICHERO, 0, 0,
                     std::make_unique<plat::Value_Payload<std::string>>(dir.File("tres.gpx")));
  Bombea();
  EXPECT_EQ(w->Visor()->Vuelos.Num_Tracks(), antes + 1);
}

// ---- 766

std::deque<std::string> g_respuestas;
// The text each question offered, in order, so a test can tell how often it was asked and what the
// user would have seen.
std::vector<std::string> g_iniciales;

// Stands in for the text question. It notes the text offered and gives the next prepared answer;
// when none is left it returns false, which the caller takes as a cancelled question. A test that
// prepares too few answers therefore sees a cancel, not a hang.
bool Responde(const char*, const char*, DString& texto) {
  g_iniciales.push_back(texto.Texto());
  if (g_respuestas.empty()) return false;
  // The answer is taken over before the pop, which destroys the string it is read from.
  texto = g_respuestas.front().c_str();
  g_respuestas.pop_front();
  return true;
}

// Adds the question about the logger code to the page fixture: Responde answers it from
// g_respuestas, and the stored code is put back afterwards.
class OptimizacionPrincipal : public InformesPrincipal {
 protected:
  void SetUp() override {
    InformesPrincipal::SetUp();
    // Kept as a std::string of its own, because the tests overwrite the setting several times.
    codigo_ = config->Default_IGC_Name.Copia().Texto();
    // These are globals and outlive a test, so answers left over from the previous one would
    // otherwise be used here.
    g_respuestas.clear();
    g_iniciales.clear();
    Pon_Pregunta_Texto(Responde);
  }
  void TearDown() override {
    Pon_Pregunta_Texto(nullptr);
    config->Default_IGC_Name.Set_Valor(codigo_.c_str());
    InformesPrincipal::TearDown();
  }
  // Runs the pending events first, so an opening or closing that is still queued is finished, and
  // then asks the window for open frames by their class name.
  static bool Frame_Abierto(TAForm_DorodEDE& v) {
    Bombea();
    return !v.Frames_Abiertos("TFrame_Optimizacion").empty();
  }
  std::string codigo_;
};

TEST_F(OptimizacionPrincipal, TheLoggerCodeIsAskedUntilItHasThreeLetters) {
  // A stored code, the answers given and what must remain. The letters of an answer are kept in
  // capitals and cut to three: "a1b" leaves A, so the question returns with A, and "abc" then
  // stores XABC. "pqrs" gives XPQR at once. "ab9" adds nothing to AB, so it is shown a second
  // time. An empty code and xyyy in either case count as not set.
  struct Caso {
    const char* guardado;
    std::deque<std::string> respuestas;
    bool preguntado;
    std::vector<std::string> iniciales;  // the texts each question showed
    const char* queda;
  } casos[] = {
      {"xyyy", {"a1b", "abc"}, true, {"", "A"}, "XABC"},
      {"XYYY", {"pqrs"}, true, {""}, "XPQR"},
      {"", {"ab", "ab9", "abz"}, true, {"", "AB", "AB"}, "XABZ"},
      {"xyyy", {}, true, {""}, "xyyy"},  // cancelled: nothing stored
      {"XKLM", {}, false, {}, "XKLM"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado);
    config->Default_IGC_Name.Set_Valor(c.guardado);
    g_respuestas = c.respuestas;
    g_iniciales.clear();
    // Success is expected if a new code was stored or if none had to be asked for. Cancelling
    // leaves xyyy as it was although the question was put, so both halves are false; XKLM is
    // unchanged too, but was not asked about, which makes the second half true.
    EXPECT_EQ(Pide_Codigo_IGC(), std::string(c.queda) != c.guardado || !c.preguntado);
    EXPECT_EQ(!g_iniciales.empty(), c.preguntado);
    EXPECT_EQ(g_iniciales, c.iniciales);
    EXPECT_STREQ(config->Default_IGC_Name.Valor(), c.queda);
  }
}

// Runs the optimisation command through its stages: the code is asked for, the track is saved
// under its IGC name, and the frame opens. Stopping at any of these must leave the track as it
// was.
TEST_F(OptimizacionPrincipal, TheTrackIsStoredUnderItsIgcNameBeforeTheFrameOpens) {
  config->Default_IGC_Name.Set_Valor("xYYY");
  // A single answer: if the code were asked for a second time, the question would come back as
  // cancelled.
  g_respuestas = {"abc"};
  const std::string igc = dir.File("igc_flight.igc");
  // A copy is used because the test saves and renames; the shared fixture stays as it is.
  fs::copy_file(test::Fixture("igc_flight.igc"), igc);
  TVolGPS* t = Abre_Track(igc);
  ASSERT_NE(t, nullptr);
  w->Visor()->Pon_Activo(t);
  TStringNomFitx stem = t->Fichero;
  // The short name is built with the stored code, so the code the user will give is set just for
  // this calculation. The placeholder then returns, as otherwise the command would have no reason
  // to ask.
  config->Default_IGC_Name.Set_Valor("XABC");
  Nombre_IGC_Corto(*t, stem, 1);
  config->Default_IGC_Name.Set_Valor("xYYY");
  const std::string corto = stem.Nombre_Sin_Extension().Texto();
  // The short form of an IGC file name has eight characters before the extension; any other length
  // would make the comparisons below meaningless.
  ASSERT_EQ(corto.size(), 8u);
  // A cancelled save keeps the name and opens nothing.
  w->Ejecutar_Comanda(766);
  // The code stays stored although the save was cancelled, so the second run does not ask again.
  EXPECT_STREQ(config->Default_IGC_Name.Valor(), "XABC");
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  // The dialog offers the name; the IGC filter gives the extension.
  EXPECT_EQ(fs::path(cajas->Dialogos[0].file_name).stem().string(), corto);
  EXPECT_EQ(std::string(t->Fichero.Texto()), igc);
  EXPECT_FALSE(Frame_Abierto(*w));
  // Saved under the name, read again from it, then the frame.
  const std::string nuevo = dir.File(corto + ".igc");
  // One path is queued for the next file dialog. In the run before, the queue was empty, which
  // made the dialog count as cancelled.
  cajas->Ficheros.push_back({nuevo});
  w->Ejecutar_Comanda(766);
  Bombea();
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
  ASSERT_TRUE(fs::exists(nuevo));
  EXPECT_EQ(std::string(t->Fichero.Texto()), nuevo);
  // The track was read again from the new file, so it must match what is on disk.
  EXPECT_FALSE(t->Esta_Modificado());
  EXPECT_GT(t->Num_Puntos(), 2);
  EXPECT_TRUE(Frame_Abierto(*w));
  // The command again only closes it.
  const size_t dialogos = cajas->Dialogos.size();
  w->Ejecutar_Comanda(766);
  Bombea();
  EXPECT_FALSE(Frame_Abierto(*w));
  // Stored under its name (extension in capitals) and unmodified: no save.
  const std::string mayus = dir.File(corto + ".IGC");
  // Both names differ just in the case of the extension, so this step needs a file system that
  // tells them apart.
  fs::copy_file(nuevo, mayus);
  w->Visor()->Pon_Activo(nullptr);
  w->Ejecutar_Comanda(709);
  Bombea();
  TVolGPS* otro = Abre_Track(mayus);
  ASSERT_NE(otro, nullptr);
  w->Visor()->Pon_Activo(otro);
  w->Ejecutar_Comanda(766);
  Bombea();
  // No dialog was added since the frame last closed: the name was accepted without regard to the
  // case of its extension.
  EXPECT_EQ(cajas->Dialogos.size(), dialogos);
  EXPECT_TRUE(Frame_Abierto(*w));
  EXPECT_EQ(std::string(otro->Fichero.Texto()), mayus);
  w->Ejecutar_Comanda(766);
  Bombea();
  EXPECT_FALSE(Frame_Abierto(*w));
}

// The save dialog says why it comes and opens in the track's own folder, not
// in a tracks folder remembered by a settings file copied from another
// installation, nor, for a track read by a name relative to the working
// folder, in a remembered folder that still exists.
TEST_F(OptimizacionPrincipal, TheSaveDialogOpensInTheTracksOwnFolderAndSaysWhy) {
  config->Default_IGC_Name.Set_Valor("XABC");
  fs::create_directories(dir.File("vuelos"));
  fs::create_directories(dir.File("otra"));
  for (const char* n : {"uno", "dos", "tres"})
    fs::copy_file(test::Fixture("igc_flight.igc"), dir.File(std::string("vuelos/") + n + ".igc"));
  // The working folder belongs to the whole process, so the last line has to restore it, or later
  // tests would resolve relative names elsewhere.
  const std::string antes = fs::current_path().string();
  fs::current_path(dir.Path());
  // The remembered folder and the track's name. The first two cases remember a folder that does
  // not exist, the third an existing but wrong one. In each the dialog must open in vuelos below
  // the test's folder, also when the track was opened as "vuelos/dos.igc".
  struct Caso {
    std::string recordada;  // [Directorios] Vuelos
    std::string abierto;    // as the track was opened
  } casos[] = {
      {"/old/senderix/tracks", dir.File("vuelos/uno.igc")},
      {"/old/senderix/tracks", "vuelos/dos.igc"},
      {dir.File("otra"), "vuelos/tres.igc"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.recordada + " " + c.abierto);
    config->Vuelos.Set_Valor(c.recordada.c_str());
    TVolGPS* t = Abre_Track(c.abierto);
    ASSERT_NE(t, nullptr);
    w->Visor()->Pon_Activo(t);
    // The recorded dialogs add up over the cases, so the check is for one more than before.
    const size_t antes_dialogos = cajas->Dialogos.size();
    w->Ejecutar_Comanda(766);  // the dialog is cancelled
    Bombea();
    ASSERT_EQ(cajas->Dialogos.size(), antes_dialogos + 1);
    EXPECT_EQ(cajas->Dialogos.back().folder, dir.File("vuelos"));
    EXPECT_EQ(cajas->Dialogos.back().title, Idioma_Vuelos.Texto(315));
    EXPECT_FALSE(Frame_Abierto(*w));
    w->Visor()->Pon_Activo(nullptr);
    w->Ejecutar_Comanda(709);
    Bombea();
  }
  fs::current_path(antes);
}

TEST_F(OptimizacionPrincipal, ATrackWithoutTimesIsRefused) {
  config->Default_IGC_Name.Set_Valor("XABC");
  // Two points with a position but no time, which is enough to make a track and not enough to
  // optimise one.
  test::Write_File(dir.File("sin.gpx"),
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<trk><name>s</name><trkseg><trkpt lat=\"41.5\" lon=\"1.5\"/><trkpt lat=\"41.6\" lon=\"1.6\"/>"
                   "</trkseg></trk></gpx>\n");
  TVolGPS* t = Abre_Track(dir.File("sin.gpx"));
  ASSERT_NE(t, nullptr);
  w->Visor()->Pon_Activo(t);
  w->Ejecutar_Comanda(766);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "This track no time information. Tracks with no time cannot be optimized");
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
  // The refusal has to come before the save dialog, so the user is not asked to store a track that
  // cannot be used.
  EXPECT_TRUE(cajas->Dialogos.empty());
  EXPECT_FALSE(Frame_Abierto(*w));
}

// ---- the logbook: 704, 718, 719, the creation that never replaces a file and
// the flight book's conversion

class LibroPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    nombre_ = config->Logbook_Name.Copia().Texto();
    plantilla_ = fs::path(plat::Program_Folder()) / "template_logbook.dat";
    std::string e;
    ASSERT_TRUE(esquema_logbook::Crea_Fichero(plantilla_.c_str(), esquema_logbook::Version_Actual, 0, e)) << e;
  }
  void TearDown() override {
    // The window may be gone and the frame may not be open, so both are checked. The frame is
    // closed before the logbook it shows.
    if (w && w->Frame_Libro()) w->Cierra_Libro();
    Libro_Vuelos().Cierra();
    config->Logbook_Name.Set_Valor(nombre_.c_str());
    std::error_code ec;
    fs::remove(plantilla_, ec);
    // Command 704 makes this file when it is told Yes; left behind, it would be an existing
    // logbook for the next test.
    fs::remove(fs::path(plat::Program_Folder()) / "LOGBOOK.MDB", ec);
    prueba::Principal::TearDown();
  }
  std::string nombre_;
  fs::path plantilla_;
  test::Temp_Dir dir;
};

// Goes through the three states of the command: a missing logbook declined, the same one accepted,
// and an open frame, which the command closes together with its logbook.
TEST_F(LibroPrincipal, Command704AsksToCreateTheMissingLogbookAndSwitchesTheFrame) {
  const fs::path logbook = fs::path(plat::Program_Folder()) / "LOGBOOK.MDB";
  // Names a file that does not exist, which is what makes the command ask.
  config->Logbook_Name.Set_Valor(dir.File("none.MDB").c_str());
  // No: nothing made, no frame.
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(704);
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_YESNO);
  EXPECT_EQ(w->Frame_Libro(), nullptr);
  EXPECT_FALSE(fs::exists(logbook));
  // Yes: LOGBOOK.MDB made from the template, named and opened.
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(704);
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  ASSERT_TRUE(fs::exists(logbook));
  // Compared as paths, so a doubled separator in the stored name makes no difference.
  EXPECT_EQ(fs::path(config->Logbook_Name.Valor()), logbook);
  ASSERT_NE(w->Frame_Libro(), nullptr);
  EXPECT_TRUE(Libro_Vuelos().Abierto());
  // Again: closed with the logbook.
  w->Ejecutar_Comanda(704);
  Bombea();
  EXPECT_EQ(w->Frame_Libro(), nullptr);
  EXPECT_FALSE(Libro_Vuelos().Abierto());
}

// Creation must yield to a file that is already there. The answer to the box decides just whether
// that file becomes the configured logbook; its content is left alone in either case.
TEST_F(LibroPrincipal, AnExistingLogbookIsNeverReplaced) {
  // A chosen name with another extension is made with MDB.
  ASSERT_TRUE(TAForm_DorodEDE::Crea_Libro_Nuevo(dir.File("libro.db").c_str()));
  EXPECT_FALSE(fs::exists(dir.File("libro.db")));
  ASSERT_TRUE(fs::exists(dir.File("libro.MDB")));
  // A new logbook is an exact copy of the template, so the two files can be compared byte for
  // byte.
  EXPECT_EQ(test::Read_File(dir.File("libro.MDB")), test::Read_File(plantilla_.string()));
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("libro.MDB").c_str());
  // A file of that name (here not even a logbook) stays as it is: No keeps
  // the configured name, Yes names it.
  test::Write_File(dir.File("mio.MDB"), "flights of years");
  config->Logbook_Name.Set_Valor("otro.MDB");
  // The answers are used in order: No for the first call, Yes for the second.
  cajas->Respuestas = {plat::IDNO, plat::IDYES};
  // The extension is replaced before the check for an existing file: mio.txt becomes mio.MDB,
  // which exists, so the box names that one.
  EXPECT_FALSE(TAForm_DorodEDE::Crea_Libro_Nuevo(dir.File("mio.txt").c_str()));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto,
            Formatea_Idioma(Idioma_Vuelos.Texto(313), dir.File("mio.MDB").c_str()).A_AnsiString());
  EXPECT_STREQ(config->Logbook_Name.Valor(), "otro.MDB");
  EXPECT_TRUE(TAForm_DorodEDE::Crea_Libro_Nuevo(dir.File("mio.MDB").c_str()));
  EXPECT_EQ(test::Read_File(dir.File("mio.MDB")), "flights of years");
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("mio.MDB").c_str());
  // A finished or declined creation may not leave its partial file beside the logbook.
  EXPECT_FALSE(fs::exists(dir.File("mio.MDB.part")));
}

TEST_F(LibroPrincipal, WithoutTheEmptyLogbookInTheProgramFolderTheInstalledOneServes) {
  // Another program folder (SENDERIX_HOME) holds no copy of the empty logbook.
  const fs::path instalada = fs::path(plat::Executable_Folder()) / "template_logbook.dat";
  // Checked before anything is deleted: if both folders were the same, removing plantilla_ would
  // take away the installed template this test reads.
  ASSERT_NE(fs::path(plat::Program_Folder()), fs::path(plat::Executable_Folder()));
  ASSERT_TRUE(fs::exists(instalada));
  fs::remove(plantilla_);
  ASSERT_TRUE(TAForm_DorodEDE::Crea_Libro_Nuevo(dir.File("lejos.MDB").c_str()));
  EXPECT_EQ(test::Read_File(dir.File("lejos.MDB")), test::Read_File(instalada.string()));
  EXPECT_TRUE(cajas->Vistas.empty());
}

// Makes one logbook, changes to a second and cancels a third choice. After each change the
// setting, the open logbook and the first entry of the drop-down menu must agree on the file.
TEST_F(LibroPrincipal, Commands719And718CreateAndChangeTheLogbook) {
  // 719: the save dialog names it, it is made and opened.
  cajas->Ficheros.push_back({dir.File("nuevo.db")});
  w->Ejecutar_Comanda(719);
  Bombea();
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].title, Idioma_Vuelos.Texto(135));
  EXPECT_EQ(cajas->Dialogos[0].mode, plat::File_Dialog_Request::Save);
  ASSERT_TRUE(fs::exists(dir.File("nuevo.MDB")));
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("nuevo.MDB").c_str());
  ASSERT_NE(w->Frame_Libro(), nullptr);
  EXPECT_STREQ(Libro_Vuelos().Fichero.Texto(), dir.File("nuevo.MDB").c_str());
  ASSERT_NE(w->Menu_Desplegable(704), nullptr);
  EXPECT_TRUE(w->Menu_Desplegable(704)->actions().front()->text().endsWith("  nuevo.MDB"))
      << w->Menu_Desplegable(704)->actions().front()->text().toStdString();
  // 718: another one chosen in the open dialog.
  fs::copy_file(dir.File("nuevo.MDB"), dir.File("segundo.MDB"));
  cajas->Ficheros.push_back({dir.File("segundo.MDB")});
  w->Ejecutar_Comanda(718);
  Bombea();
  ASSERT_EQ(cajas->Dialogos.size(), 2u);
  EXPECT_EQ(cajas->Dialogos[1].title, Idioma_Vuelos.Texto(131));
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("segundo.MDB").c_str());
  ASSERT_NE(w->Frame_Libro(), nullptr);
  EXPECT_STREQ(Libro_Vuelos().Fichero.Texto(), dir.File("segundo.MDB").c_str());
  EXPECT_TRUE(w->Menu_Desplegable(704)->actions().front()->text().endsWith("  segundo.MDB"));
  // 718 cancelled: the logbook stays.
  w->Ejecutar_Comanda(718);
  Bombea();
  // No file is queued this time, so the open dialog is cancelled and the setting must keep its
  // value.
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("segundo.MDB").c_str());
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
}

// 704's drop-down converts a flight book: an existing database of that name
// stays and the reason is shown; else the database holds every flight, is
// named and shown in the frame, and is not converted again.
TEST_F(LibroPrincipal, TheDropDownConvertsAFlightBookIntoADatabaseOnce) {
  // The conversion writes beside the flight book and changes just the extension: LOG.FBK becomes
  // LOG.MDB. Both names are needed to put an obstacle in its way first.
  const std::string fbk = dir.File("LOG.FBK"), mdb = dir.File("LOG.MDB");
  config->Logbook_Name.Set_Valor(fbk.c_str());
  {
    // A flight book of two flights, on two days, made as the logbook makes one.
    DString error;
    ASSERT_TRUE(Libro_Vuelos().Asegura_Abierto(error)) << error.Texto();
    for (const char* dia : {"2024-05-12", "2024-05-13"}) {
      std::string gpx = kGpx_Tres;
      // Puts the day into each time stamp. Moving on by 10, the length of the date, is what ends
      // the loop: on the first day the replacement equals the text found, and without the step the
      // search would find the same place for ever.
      for (size_t i = 0; (i = gpx.find("2024-05-12", i)) != std::string::npos; i += 10) gpx.replace(i, 10, dia);
      const std::string f = dir.File(std::string(dia) + ".gpx");
      test::Write_File(f, gpx);
      ASSERT_TRUE(w->Abre_Fichero(f.c_str(), true));
      Bombea();
      TVisor_Senderix& v = *w->Visor();
      TVolGPS& t = v.Vuelos.Track(v.Vuelos.Primer_Indice() + v.Vuelos.Num_Tracks() - 1);
      int id = 0;
      ASSERT_TRUE(Libro_Vuelos().Guarda_Track(t, error, id, true, true)) << error.Texto();
    }
    ASSERT_EQ(Libro_Vuelos().Num_Vuelos(), 2);
  }
  // The frame opens on it; its own offer to convert is declined.
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(704);
  Bombea();
  ASSERT_NE(w->Frame_Libro(), nullptr);
  ASSERT_TRUE(Libro_Vuelos().Es_Libro_FBK());
  QMenu* menu = w->Menu_Desplegable(704);
  ASSERT_NE(menu, nullptr);
  // The entry is looked up by its object name, because its text depends on the language.
  QAction* migra = menu->findChild<QAction*>("PopupMenuBotLogbookMigracion");
  ASSERT_NE(migra, nullptr);
  EXPECT_EQ(migra->text().toStdString(), Idioma_Vuelos.Texto(314));
  // The menu is not really opened here, so the signal that refreshes its entries has to be emitted
  // by hand before their state is read.
  emit menu->aboutToShow();
  EXPECT_TRUE(migra->isEnabled());

  test::Write_File(mdb, "flights of years");
  cajas->Vistas.clear();
  migra->trigger();
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Error, the MDB file already exists");
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
  EXPECT_EQ(test::Read_File(mdb), "flights of years");
  // A refused conversion leaves everything in place: the flight book stays open, configured and
  // shown.
  EXPECT_TRUE(Libro_Vuelos().Es_Libro_FBK());
  EXPECT_STREQ(config->Logbook_Name.Valor(), fbk.c_str());
  EXPECT_NE(w->Frame_Libro(), nullptr);

  fs::remove(mdb);
  cajas->Vistas.clear();
  migra->trigger();
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONINFORMATION);
  EXPECT_NE(cajas->Vistas[0].texto.find(mdb), std::string::npos) << cajas->Vistas[0].texto;
  EXPECT_FALSE(Libro_Vuelos().Es_Libro_FBK());
  EXPECT_STREQ(Libro_Vuelos().Fichero.Texto(), mdb.c_str());
  EXPECT_STREQ(config->Logbook_Name.Valor(), mdb.c_str());
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 2);
  // The flight book is not deleted but kept under its full name with .BAK added, here LOG.FBK.BAK.
  EXPECT_TRUE(fs::exists(fbk + ".BAK"));
  ASSERT_NE(w->Frame_Libro(), nullptr);
  EXPECT_EQ(w->Frame_Libro()->StringGridVuelos->rowCount(), 2);
  EXPECT_TRUE(menu->actions().front()->text().endsWith("  LOG.MDB")) << menu->actions().front()->text().toStdString();
  // Reopened from the file, the database holds both flights.
  w->Cierra_Libro();
  DString error;
  ASSERT_TRUE(Libro_Vuelos().Abre(mdb.c_str(), error)) << error.Texto();
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 2);

  // A database is not converted again: the entry is off, and the command
  // says why.
  emit menu->aboutToShow();
  EXPECT_FALSE(migra->isEnabled());
  cajas->Vistas.clear();
  // Called directly because a disabled QAction ignores trigger, so the refusal inside the command
  // would not be reached through the menu.
  w->MenuVuelosLibroMigracionClick();
  Bombea();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
  EXPECT_STREQ(Libro_Vuelos().Fichero.Texto(), mdb.c_str());
}

// 770 files the selected track into the server logbook of its country (the
// country map "world.mpv" of a map folder, written by tools/smoke/mundo.py)
// and of its activity.
TEST_F(LibroPrincipal, Command770FilesTheTrackIntoTheServerLogbookOfItsCountryAndActivity) {
  // srv ends in a slash because the names of the logbooks are simply appended to it, here and in
  // the expected error text.
  const std::string mapas = dir.File("mapas"), srv = dir.File("srv") + "/";
  fs::create_directories(mapas);
  fs::create_directories(srv);
  // Needs python3 on the machine; a result other than 0 means that the map was not written, and
  // the cases below could not find any country.
  ASSERT_EQ(std::system(("python3 '" + std::string(SENDERIX_SOURCE_DIR) + "/tools/smoke/mundo.py' '" + mapas +
                         "/world.mpv'")
                            .c_str()),
            0);
  std::vector<DString> carpetas;
  // The user's map folders are copied one by one, because the list is emptied for the test and
  // filled again at its end.
  for (int i = 0; i < config->Dir_Mapas.Num(); ++i) carpetas.push_back(config->Dir_Mapas.Carpeta(i));
  config->Dir_Mapas.Vacia();
  // This folder is not created by the test, so the search has to go on past it to the second one,
  // which holds the map.
  config->Dir_Mapas.Anade(dir.File("vacia").c_str());
  config->Dir_Mapas.Anade(mapas.c_str());
  // Just these two logbooks exist in the server folder. The one for Spain is left out on purpose,
  // for the case that must report it as missing.
  for (const char* libro : {"swiss_MB.mdb", "United_Kingdom_PG.mdb"}) fs::copy_file(plantilla_, srv + libro);
  config->Logbook_Name.Set_Valor(dir.File("local.MDB").c_str());

  // A track of these points from (lon, lat) north-east, one a minute on its day.
  int dia = 0;
  // Writes a track, opens it, gives it the activity and makes it the active one. Each call moves
  // on one day, so the names and times of the tracks differ between cases. The third call, from
  // 8.0 and 46.5, has its second point at 8.01, 46.51 on 2024-05-03 at 10:01. Day and minute are
  // written as two digits, which fits the 13 calls and up to 3 points made here.
  auto track = [&](double lon, double lat, const char* actividad, int puntos = 3) -> TVolGPS* {
    ++dia;
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"prueba\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>T" +
        std::to_string(dia) + "</name><trkseg>";
    for (int i = 0; i < puntos; ++i) {
      char p[200];
      std::snprintf(p, sizeof p,
                    "<trkpt lat=\"%.4f\" lon=\"%.4f\"><ele>900</ele><time>2024-05-%02dT10:%02d:00Z</time></trkpt>",
                    lat + i * 0.01, lon + i * 0.01, dia, i);
      gpx += p;
    }
    gpx += "</trkseg></trk></gpx>\n";
    const std::string f = dir.File("t" + std::to_string(dia) + ".gpx");
    test::Write_File(f, gpx);
    if (!w->Abre_Fichero(f.c_str(), true)) return nullptr;
    Bombea();
    TVisor_Senderix& v = *w->Visor();
    TVolGPS* t = &v.Vuelos.Track(v.Vuelos.Primer_Indice() + v.Vuelos.Num_Tracks() - 1);
    t->Tipo_Ala.Asigna_Texto(actividad);
    v.Pon_Activo(t);
    return t;
  };
  // The error boxes in English and in Spanish.
  const std::string sin_folder[2] = {
      "The folder of the server logbooks is not set ([Logbook] Server_Logbooks_Folder)",
      "No se ha indicado la carpeta de los libros de vuelo del servidor ([Logbook] Server_Logbooks_Folder)"};
  const std::string sin_pais[2] = {"Country not detected!", "¡País no detectado!"};
  // A place, an activity and either the error box or the logbook expected. The file is named from
  // country and activity: 8.0, 46.5 on a mountain bike gives swiss_MB.mdb, -1.5, 53.0 paragliding
  // gives United_Kingdom_PG.mdb, while Trekking goes into the name in full.
  struct Caso {
    double lon, lat;
    const char* actividad;
    int puntos;
    const char* carpeta;  // [Logbook] Server_Logbooks_Folder; null: srv
    std::string caja[2];  // the error box in each language; empty: none
    const char* libro;    // the logbook opened; null: none
  } casos[] = {
      // One point: nothing at all, not even the country map.
      {8.0, 46.5, "Mountain Bike", 1, nullptr, {"", ""}, nullptr},
      {8.0, 46.5, "Mountain Bike", 3, "", {sin_folder[0], sin_folder[1]}, nullptr},
      {8.0, 46.5, "Mountain Bike", 3, nullptr, {"", ""}, "swiss_MB.mdb"},
      {-1.5, 53.0, "paragliding", 3, nullptr, {"", ""}, "United_Kingdom_PG.mdb"},
      // Open sea inside the map, and outside it.
      {-3.0, 47.0, "Trekking", 3, nullptr, {sin_pais[0], sin_pais[1]}, nullptr},
      {-20.0, 45.0, "Trekking", 3, nullptr, {sin_pais[0], sin_pais[1]}, nullptr},
      {-3.5, 40.0, "Sailboat", 3, nullptr,
       {"The category of the track was not found!", "¡No se encuentra la categoría del track!"}, nullptr},
      {-3.5, 40.0, "Trekking", 3, nullptr,
       {"Error: Logbook: " + srv + "Spain_Trekking.mdb does not exist. It has to be created!",
        "Error: Libro: " + srv + "Spain_Trekking.mdb no existe. ¡Hay que crearlo!"},
       nullptr},
  };
  // Every case in English; the refusals again in Spanish.
  for (int idioma : {0, 1})
  for (const Caso& c : casos) {
    // The first text is empty for the cases without a box; they have nothing to translate and run
    // just once.
    if (idioma == 1 && c.caja[0].empty()) continue;
    prueba::En_Idioma en(idioma);
    SCOPED_TRACE(std::string(c.actividad) + " at " + std::to_string(c.lon) + ", " + std::to_string(c.puntos) +
                 " points, folder " + (c.carpeta ? "'" + std::string(c.carpeta) + "'" : srv) + ", language " +
                 std::to_string(idioma));
    // A null carpeta selects the prepared server folder, whereas an empty one stores an empty
    // setting, which the command must report as not set.
    config->Graba_Valor("Logbook", "Server_Logbooks_Folder", c.carpeta ? c.carpeta : srv.c_str());
    TVolGPS* t = track(c.lon, c.lat, c.actividad, c.puntos);
    ASSERT_NE(t, nullptr);
    cajas->Vistas.clear();
    w->Ejecutar_Comanda(770);
    Bombea();
    if (c.caja[idioma].empty()) {
      EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
    } else {
      ASSERT_EQ(cajas->Vistas.size(), 1u);
      EXPECT_EQ(cajas->Vistas[0].texto, c.caja[idioma]);
      EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
      EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
    }
    // The country map is loaded once the track has two points and a folder
    // (in the English pass: the Spanish one finds it loaded already).
    if (idioma == 0)
      EXPECT_EQ(w->Visor()->Charts.Busca_Fichero((mapas + "/world.mpv").c_str()) >= 0,
                c.puntos > 1 && !(c.carpeta && !*c.carpeta));
    if (!c.libro) {
      EXPECT_EQ(w->Frame_Libro(), nullptr);
      // A refusal must not have replaced the name of the local logbook.
      EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("local.MDB").c_str());
      continue;
    }
    ASSERT_NE(w->Frame_Libro(), nullptr);
    EXPECT_STREQ(Libro_Vuelos().Fichero.Texto(), (srv + c.libro).c_str());
    EXPECT_STREQ(config->Logbook_Name.Valor(), (srv + c.libro).c_str());
    EXPECT_TRUE(Libro_Vuelos().Mostrar_Todos);
    // The server logbooks start as copies of the empty template, so the one flight must be the
    // track just filed; the next line looks it up to confirm it.
    ASSERT_EQ(Libro_Vuelos().Num_Vuelos(), 1);
    EXPECT_GE(Libro_Vuelos().Busca_Vuelo_Track(*t), 0);
    EXPECT_TRUE(w->Menu_Desplegable(704)->actions().front()->text().endsWith(QString("  ") + c.libro));
    // Frame and name go back to the starting state, because the refusals that follow expect no
    // frame and the local logbook.
    w->Cierra_Libro();
    config->Logbook_Name.Set_Valor(dir.File("local.MDB").c_str());
  }
  // The error says that the logbook has to be created; the command itself must not do it.
  EXPECT_FALSE(fs::exists(srv + "Spain_Trekking.mdb"));
  config->Graba_Valor("Logbook", "Server_Logbooks_Folder", "");
  config->Dir_Mapas.Vacia();
  for (const DString& c : carpetas) config->Dir_Mapas.Anade(c.Texto());
}

// Serves a zipped logbook from a small local web server and opens it by name. It then checks that
// the copy stays apart from the user's own logbook, both in the settings and in a saved workspace.
TEST_F(LibroPrincipal, Command705OpensTheServersLogbookByNameOrFromItsDialogAndClosesIt) {
  // The server holds one logbook, zipped as the Trailhub serves them.
  const std::string mdb = dir.File("club.MDB");
  fs::copy_file(plantilla_, mdb);
  ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("club.zip").c_str(), "club.MDB", mdb.c_str()));
  test::Servidor_HTTP web;
  // The route is below /th, the folder given as the server's address. Names that lead out of it
  // must be refused without a request.
  web.Ruta("/th/club.zip", test::Read_File(dir.File("club.zip")));
  TForm_Esperar_URL* espera = Crea_Form_Esperar_URL();
  const DString servidor = espera->Servidor_Tracks;
  espera->Servidor_Tracks = web.Url("/th").c_str();
  config->Logbook_Name.Set_Valor(dir.File("local.MDB").c_str());

  // The data given to the command and whether a logbook must be open afterwards. The refused names
  // come first, while nothing is open yet.
  struct Caso {
    const char* datos;
    bool abre;
  };
  // Names outside the server's folder ask for nothing.
  for (const Caso& c : {Caso{"../club", false}, Caso{"/club", false}, Caso{"club", true}}) {
    SCOPED_TRACE(c.datos);
    w->Ejecutar_Comanda(705, c.datos);
    Bombea();
    EXPECT_EQ(w->Frame_Libro() != nullptr, c.abre);
    EXPECT_EQ(Libro_Vuelos().Abierto(), c.abre);
  }
  ASSERT_NE(w->Frame_Libro(), nullptr);
  EXPECT_TRUE(Libro_Vuelos().Libro_Servidor);
  // The copy that was opened must equal the database before it was zipped, which shows it was
  // unpacked whole.
  EXPECT_EQ(test::Read_File(Libro_Vuelos().Fichero.Texto()), test::Read_File(mdb));
  // The local logbook's name is not the server's.
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir.File("local.MDB").c_str());
  int pedidos = 0;
  // A search from the right that may start no later than position 0 is a test for a prefix. The
  // question mark belongs to it, as the request carries a query after the file name. One match
  // means one download.
  for (const auto& p : web.Registro()) pedidos += p.ruta.rfind("/th/club.zip?", 0) == 0 ? 1 : 0;
  EXPECT_EQ(pedidos, 1);
  // With the frame open, 705 only closes it, whatever its data.
  const std::string copia = Libro_Vuelos().Fichero.Texto();
  // With no frame open this data would bring up the server's dialog; here it must be ignored.
  w->Ejecutar_Comanda(705, "old");
  Bombea();
  EXPECT_EQ(w->Frame_Libro(), nullptr);
  EXPECT_FALSE(Libro_Vuelos().Abierto());
  // A workspace saved now names no logbook: read back, it would open the
  // closed server copy again.
  test::Write_File(dir.File("vista.gpx"), kGpx_Tres);  // a view for the workspace
  ASSERT_TRUE(w->Abre_Fichero(dir.File("vista.gpx").c_str(), true));
  Bombea();
  const std::string cjt = dir.File("despues.cjt");
  cajas->Ficheros.push_back({cjt});
  w->Ejecutar_Comanda(902);
  ASSERT_TRUE(fs::exists(cjt));
  // Just the file name is searched for, so the check holds however the workspace writes the
  // folder.
  EXPECT_EQ(test::Read_File(cjt).find(fs::path(copia).filename().string()), std::string::npos);

  // "old": the server's dialog; cancelled, nothing opens.
  bool dialogo = false;
  QTimer cierra;
  // A modal dialog runs its own event loop inside Ejecutar_Comanda, so the test cannot act until
  // it closes. The timer still fires in that loop, every 20 ms, and rejects the dialog when it
  // finds it. The cast gives null for another window or none, and the next tick tries again.
  QObject::connect(&cierra, &QTimer::timeout, &cierra, [&] {
    if (auto* d = dynamic_cast<TForm_Conectar_TrailHub*>(QApplication::activeModalWidget())) {
      dialogo = true;
      d->reject();
    }
  });
  cierra.start(20);
  w->Ejecutar_Comanda(705, "old");
  Bombea();
  cierra.stop();
  EXPECT_TRUE(dialogo);
  EXPECT_EQ(w->Frame_Libro(), nullptr);
  EXPECT_FALSE(Libro_Vuelos().Abierto());
  espera->Servidor_Tracks = servidor;
}

// The upload window is modal, so a timer looks into it while the command is waiting, notes the
// track it was given and closes it. The size of enviados therefore counts the windows that came
// up.
TEST_F(LibroPrincipal, Command764GivesTheTrackUnderTheContextMenuToTheUploadWindow) {
  std::vector<TVolGPS*> enviados;
  QTimer cierra;
  QObject::connect(&cierra, &QTimer::timeout, &cierra, [&] {
    if (auto* d = dynamic_cast<TForm_Enviar_Trailhub*>(QApplication::activeModalWidget())) {
      enviados.push_back(d->Track);
      // Called through QDialog, where reject is public whatever the derived form declares.
      static_cast<QDialog*>(d)->reject();
    }
  });
  cierra.start(20);
  // No track: no window.
  w->Ejecutar_Comanda(764);
  Bombea();
  EXPECT_TRUE(enviados.empty());
  test::Write_File(dir.File("sube.gpx"), kGpx_Tres);
  ASSERT_TRUE(w->Abre_Fichero(dir.File("sube.gpx").c_str(), true));
  Bombea();
  TVisor_Senderix& v = *w->Visor();
  ASSERT_EQ(v.Vuelos.Num_Tracks(), 1);
  TVolGPS* t = &v.Vuelos.Track(v.Vuelos.Primer_Indice());
  TPointIG p;
  // The command finds its track by the place of the context menu, so the first point of the track
  // is turned into a pixel and used as that place.
  ASSERT_TRUE(v.Dc->Coord_a_Pixel(t->Puntos.Elem(0).Coord, p));
  v.Posicion_Menu = p;
  w->Ejecutar_Comanda(764);
  Bombea();
  cierra.stop();
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0], t);
  // Sending hands over the track of the view itself and must neither add a copy nor take it out.
  EXPECT_EQ(v.Vuelos.Num_Tracks(), 1);
}

}  // namespace
