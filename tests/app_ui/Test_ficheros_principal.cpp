// Opening by name on the real main window: quoted names, the program folder,
// names relative to the selection, the extensions that open nothing or are
// refused, downloads from a loopback server, the recent lists, several files
// as one slow process, and the closing of the docked frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Enum_serial.h"
#include "Kit_dispositivo.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Proceso_lento.h"
#include "Principal_prueba.h"
#include "Proy_geograficas.h"
#include "Servidor_http.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_listas.h"
#include "Vol_gps.h"

namespace {

namespace fs = std::filesystem;

class FicherosPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    w->OnEjecutaScript = [this](const std::string& f) { scripts.push_back(f); };
  }
  void TearDown() override {
    prueba::Principal::TearDown();
  }
  // A copy of the track fixture under the name.
  std::string Track(const std::string& nombre) {
    const std::string destino = dir.File(nombre);
    fs::create_directories(fs::path(destino).parent_path());
    fs::copy_file(test::Fixture("trk_ridge.trk"), destino, fs::copy_options::overwrite_existing);
    return destino;
  }
  int Tracks() { return w->Visor()->Vuelos.Num_Tracks(); }
  std::string Fichero_Track(int i) {
    return w->Visor()->Vuelos.Track(w->Visor()->Vuelos.Primer_Indice() + i).Fichero.Texto();
  }

  static std::string Carpeta_Temporal() {
    std::string c = TGestorArchivosTemporales::Directorio_Temporal().Texto();
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    return c;
  }

  test::Temp_Dir dir;
  std::vector<std::string> scripts;
};

TEST_F(FicherosPrincipal, NamesAreRewrittenBeforeTheyOpen) {
  const std::string programa = plat::Program_Folder();
  struct Caso {
    std::string entrada, final;
  };
  const Caso casos[] = {
      // The closing quote must lie above index 2 for the name to be split.
      {"\"\"x.mga", "\"\"x.mga"},
      {"\"a\"b.mga", "\"a\"b.mga"},
      {"\"ab\" -p.mga", "ab"},
      {"\"/d/prog.mga\" -x y", "/d/prog.mga"},
      {"$(Senderix)/x.mga", programa + "/x.mga"},
      {"/d/$(Senderix)/x.mga", "/d/$(Senderix)/x.mga"},
      {"|sel:x.mga", "|sel:x.mga"},  // nothing selected
  };
  for (const Caso& c : casos) {
    std::string nombre = c.entrada;
    EXPECT_EQ(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr) << c.entrada;
    EXPECT_EQ(nombre, c.final) << c.entrada;
  }
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_EQ(Tracks(), 0);
}

TEST_F(FicherosPrincipal, ASelectedElementGivesTheFolderOfRelativeNames) {
  const std::string a = Track("uno/a.trk");
  const std::string b = Track("uno/b.trk");
  TElementoGPS* e = nullptr;
  {
    std::string nombre = a;
    e = w->Abre_Fichero(nombre, true, 0, nullptr);
  }
  ASSERT_NE(e, nullptr);
  w->Visor()->Pon_Activo(e);
  std::string nombre = "|sel:b.trk";
  TElementoGPS* otro = w->Abre_Fichero(nombre, true, 0, nullptr);
  EXPECT_EQ(nombre, b);
  ASSERT_NE(otro, nullptr);
  EXPECT_EQ(Tracks(), 2);
  // The final name is remembered, never the relative one.
  EXPECT_STREQ(config->Recent_Files.Recent.Elem(0).Texto(), b.c_str());
}

TEST_F(FicherosPrincipal, ExtensionsChooseWhatHappens) {
  const std::string mayus = Track("T.TRK");
  std::string n1 = mayus;
  EXPECT_NE(w->Abre_Fichero(n1, true, 0, nullptr), nullptr);
  EXPECT_EQ(Tracks(), 1);

  // A program never starts: the box says so and the shell is not asked.
  int abiertos_shell = 0;
  auto shell = TAForm_DorodEDE::Shell_Open;
  TAForm_DorodEDE::Shell_Open = [&](const std::string&) {
    ++abiertos_shell;
    return true;
  };
  std::string n2 = "\"" + dir.File("setup.exe") + "\" /S";
  EXPECT_EQ(w->Abre_Fichero(n2, true, 0, nullptr), nullptr);
  EXPECT_FALSE(w->Abre_Fichero(("\"" + dir.File("setup.EXE") + "\" /S").c_str(), true));
  TAForm_DorodEDE::Shell_Open = shell;
  EXPECT_EQ(abiertos_shell, 0);
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Senderix no puede arrancar programas");
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));

  // A local script runs without a question; MGA opens nothing.
  cajas->Vistas.clear();
  std::string n3 = dir.File("rutina.SxS");
  EXPECT_EQ(w->Abre_Fichero(n3, true, 0, nullptr), nullptr);
  std::string n4 = dir.File("x.mga");
  EXPECT_EQ(w->Abre_Fichero(n4, true, 0, nullptr), nullptr);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], dir.File("rutina.SxS"));
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_EQ(Tracks(), 1);
}

class DescargasPrincipal : public FicherosPrincipal {
 protected:
  void SetUp() override {
    FicherosPrincipal::SetUp();
    track = test::Read_File(test::Fixture("trk_ridge.trk"));
    w->Muestra_Errores_Descarga = true;
  }
  test::Servidor_HTTP servidor;
  std::string track;
};

TEST_F(DescargasPrincipal, AnAddressWithoutQueryKeepsItsNameAndTheFileStays) {
  servidor.Ruta("/tracks/vuelta.trk", track);
  std::string nombre = servidor.Url("/tracks/vuelta.trk");
  TElementoGPS* e = w->Abre_Fichero(nombre, true, 0, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(fs::path(nombre).filename(), "vuelta.trk");
  EXPECT_EQ(fs::path(nombre).parent_path().string(), Carpeta_Temporal());
  // Kept while the program runs: what reads its file later still finds it.
  EXPECT_EQ(test::Read_File(nombre), track);
  bool listado = false;
  for (int i = 0; i < Gestor_Temporales.Num_Temporales(); ++i)
    if (Gestor_Temporales.Temporal(i).Texto() == nombre) listado = true;
  EXPECT_TRUE(listado);
  EXPECT_EQ(Tracks(), 1);
}

TEST_F(DescargasPrincipal, AnAddressWithQueryGetsATemporaryNameWithItsExtension) {
  servidor.Ruta("/get.php", track);
  std::string nombre = servidor.Url("/get.php?f=ruta.trk");
  ASSERT_NE(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
  const std::string base = fs::path(nombre).filename().string();
  EXPECT_EQ(base.rfind("TEMP", 0), 0u) << base;
  EXPECT_EQ(fs::path(nombre).extension(), ".trk");
}

TEST_F(DescargasPrincipal, TheServersNameIsReducedToABareName) {
  test::Respuesta_HTTP r;
  r.cuerpo = track;
  r.cabeceras.push_back("Content-Disposition: attachment; filename=\"../../fuera.trk\"");
  servidor.Ruta("/d.trk", r);
  std::string nombre = servidor.Url("/d.trk");
  ASSERT_NE(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
  EXPECT_EQ(fs::path(nombre).filename(), "fuera.trk");
  EXPECT_EQ(fs::path(nombre).parent_path().string(), Carpeta_Temporal());
  EXPECT_FALSE(fs::exists(fs::path(Carpeta_Temporal()).parent_path() / "fuera.trk"));
  EXPECT_FALSE(fs::exists(fs::path(Carpeta_Temporal()).parent_path().parent_path() / "fuera.trk"));
}

TEST_F(DescargasPrincipal, AFailedDownloadLeavesNoElementAndNoFile) {
  test::Respuesta_HTTP r;
  r.estado = 404;
  r.razon = "Not Found";
  r.cuerpo = "no";
  servidor.Ruta("/falta.trk", r);
  const int temporales = Gestor_Temporales.Num_Temporales();
  std::string nombre = servidor.Url("/falta.trk");
  EXPECT_EQ(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
  EXPECT_EQ(Tracks(), 0);
  EXPECT_EQ(Gestor_Temporales.Num_Temporales(), temporales);
  EXPECT_FALSE(fs::exists(Carpeta_Temporal() + "/falta.trk"));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("404"), std::string::npos) << cajas->Vistas[0].texto;
}

// Kept downloads ([Internet] Save_Downloads_Permanent): a new download of the
// same address that fails leaves the copy stored earlier as it was, and the
// box says why.
TEST_F(DescargasPrincipal, AFailedDownloadKeepsTheCopyStoredEarlier) {
  const std::string carpeta = dir.File("descargas");
  fs::create_directories(carpeta);
  // The settings are the suite's: the next test downloads as before.
  struct Restaura {
    bool permanente = config->Save_Downloads_Permanent.Valor();
    DString carpeta = config->dir_downloads.Copia();
    ~Restaura() {
      config->Save_Downloads_Permanent.Set_Valor(permanente);
      config->dir_downloads.Set_Valor(carpeta.Texto());
    }
  } restaura;
  config->Save_Downloads_Permanent.Set_Valor(true);
  config->dir_downloads.Set_Valor(carpeta.c_str());
  servidor.Ruta("/tracks/vuelta.trk", track);
  std::string nombre = servidor.Url("/tracks/vuelta.trk");
  ASSERT_NE(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
  const std::string guardado = carpeta + "/vuelta.trk";
  ASSERT_EQ(nombre, guardado);
  auto respuesta = [](int estado, const char* razon, const std::string& cuerpo) {
    test::Respuesta_HTTP r;
    r.estado = estado;
    r.razon = razon;
    r.cuerpo = cuerpo;
    return r;
  };
  test::Respuesta_HTTP cortado = respuesta(200, "OK", track.substr(0, 100));
  cortado.longitud_anunciada = int64_t(track.size());
  struct Caso {
    const char* nombre;
    test::Respuesta_HTTP r;
    std::string texto;
  } casos[] = {
      {"404", respuesta(404, "Not Found", "<!DOCTYPE html><p>gone</p>"), "Error reading HTTP 404 Not Found"},
      {"500", respuesta(500, "Internal Server Error", "<html>oops</html>"),
       "Error reading HTTP 500 Internal Server Error"},
      {"twice 404", respuesta(404, "Not Found", "gone"), "Error reading HTTP 404 Not Found"},
      {"cut short", cortado,
       "Error reading HTTP from " + servidor.Base().substr(7) +
           ": the connection closed before the file was complete (100 of " + std::to_string(track.size()) +
           " bytes)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    servidor.Ruta("/tracks/vuelta.trk", c.r);
    cajas->Vistas.clear();
    nombre = servidor.Url("/tracks/vuelta.trk");
    EXPECT_EQ(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
    EXPECT_EQ(test::Read_File(guardado), track);
    std::vector<std::string> ficheros;
    for (const auto& f : fs::directory_iterator(carpeta)) ficheros.push_back(f.path().filename());
    EXPECT_EQ(ficheros, std::vector<std::string>{"vuelta.trk"});
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto, c.texto);
  }
}

// A kept download is replaced only by a download that opens: an error page
// sent with status 200 or a file cut short (its length announced as sent)
// leaves the kept copy byte for byte, however often it comes, with nothing
// beside it, and one box names the server and what the reader found. A new
// version that opens takes its place, the old one kept as its backup.
TEST_F(DescargasPrincipal, AKeptDownloadIsReplacedOnlyByAFileThatOpens) {
  const std::string carpeta = dir.File("descargas");
  fs::create_directories(carpeta);
  struct Restaura {
    bool permanente = config->Save_Downloads_Permanent.Valor();
    DString carpeta = config->dir_downloads.Copia();
    ~Restaura() {
      config->Save_Downloads_Permanent.Set_Valor(permanente);
      config->dir_downloads.Set_Valor(carpeta.Texto());
    }
  } restaura;
  config->Save_Downloads_Permanent.Set_Valor(true);
  config->dir_downloads.Set_Valor(carpeta.c_str());
  auto gpx = [](const char* nombre, double lat) {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"prueba\" "
                    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>";
    t += nombre;
    t += "</name><trkseg>\n";
    for (int i = 0; i < 40; ++i)
      t += "<trkpt lat=\"" + std::to_string(lat + i * 0.001) + "\" lon=\"2.0" + std::to_string(i) + "\"></trkpt>\n";
    return t + "</trkseg></trk>\n</gpx>\n";
  };
  const std::string bueno = gpx("good", 41.0);
  servidor.Ruta("/tracks/pista.gpx", bueno);
  std::string nombre = servidor.Url("/tracks/pista.gpx");
  w->Abre_Fichero(nombre, true, 0, nullptr);
  const std::string guardado = carpeta + "/pista.gpx";
  ASSERT_EQ(nombre, guardado);
  ASSERT_EQ(test::Read_File(guardado), bueno);
  ASSERT_EQ(Tracks(), 1);

  std::string pagina = "<html><head><title>Maintenance</title></head><body>";
  while (pagina.size() < 5000) pagina += "<p>The service is down for maintenance, come back later.</p>";
  pagina += "</body></html>";
  const std::string cortado = bueno.substr(0, bueno.size() * 2 / 3);
  const std::string servidor_nombre = servidor.Base().substr(7);
  struct Caso {
    const char* nombre;
    std::string cuerpo;
  } casos[] = {{"error page with 200", pagina}, {"cut file", cortado}, {"cut file again", cortado},
               {"error page again", pagina}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    servidor.Ruta("/tracks/pista.gpx", c.cuerpo);
    cajas->Vistas.clear();
    nombre = servidor.Url("/tracks/pista.gpx");
    w->Abre_Fichero(nombre, true, 0, nullptr);
    EXPECT_EQ(Tracks(), 1);
    EXPECT_EQ(test::Read_File(guardado), bueno);
    std::vector<std::string> ficheros;
    for (const auto& f : fs::directory_iterator(carpeta)) ficheros.push_back(f.path().filename());
    EXPECT_EQ(ficheros, std::vector<std::string>{"pista.gpx"});
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    const std::string& caja = cajas->Vistas[0].texto;
    EXPECT_EQ(caja.rfind("The file pista.gpx downloaded from " + servidor_nombre + " could not be opened: ", 0), 0u)
        << caja;
    EXPECT_NE(caja.find("The copy kept in " + guardado + " is unchanged."), std::string::npos) << caja;
  }
  // A new version that opens replaces it (the earlier one closed first: a
  // file is open once).
  ASSERT_TRUE(w->Visor()->Cierra_Todo(false));
  ASSERT_EQ(Tracks(), 0);
  const std::string nuevo = gpx("new", 42.0);
  servidor.Ruta("/tracks/pista.gpx", nuevo);
  cajas->Vistas.clear();
  nombre = servidor.Url("/tracks/pista.gpx");
  w->Abre_Fichero(nombre, true, 0, nullptr);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_EQ(nombre, guardado);
  EXPECT_EQ(test::Read_File(guardado), nuevo);
  EXPECT_EQ(test::Read_File(guardado + ".BAK"), bueno);
  EXPECT_EQ(Tracks(), 1);
}

TEST_F(DescargasPrincipal, ADownloadedScriptRunsOnlyWhenTheUserSaysYes) {
  servidor.Ruta("/s.sxs", "print 1\r\n");
  std::string nombre = servidor.Url("/s.sxs");
  cajas->Respuestas = {plat::IDNO};
  w->Abre_Fichero(nombre, true, 0, nullptr);
  EXPECT_TRUE(scripts.empty());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNO));
  nombre = servidor.Url("/s.sxs");
  cajas->Respuestas = {plat::IDYES};
  w->Abre_Fichero(nombre, true, 0, nullptr);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], nombre);
}

TEST_F(DescargasPrincipal, ADownloadedMapReadsItsPictureAfterOpening) {
  // A small map in degrees saved as one container: definition and picture.
  QImage im(64, 32, QImage::Format_RGB32);
  im.fill(qRgb(30, 200, 30));
  const std::string jpg = dir.File("verde.jpg");
  ASSERT_TRUE(im.save(QString::fromStdString(jpg)));
  test::Write_File(dir.File("verde.jgw"), "0.01\n0\n0\n-0.01\n2.0\n42.0\n");
  TMapa fuente(nullptr);
  DString error;
  bool completo = false, falta = false;
  ASSERT_TRUE(fuente.Lee_Georeferencia(jpg.c_str(), error, completo)) << error.Texto();
  EXPECT_STREQ(fuente.Fichero_Imagen.Texto(), jpg.c_str());
  fuente.Ancho = 64;
  fuente.Alto = 32;
  fuente.Proyeccion_Mapa.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
  fuente.Datum = 0;
  ASSERT_TRUE(fuente.Calibra_Desde_Proyeccion(error)) << error.Texto();
  ASSERT_TRUE(fuente.Carga(0, error, falta, false, nullptr)) << error.Texto();
  const std::string rmap = dir.File("verde.rmap");
  ASSERT_TRUE(fuente.Gravate_Como(rmap.c_str(), error, nullptr)) << error.Texto();

  servidor.Ruta("/mapas/verde.rmap", test::Read_File(rmap));
  std::string nombre = servidor.Url("/mapas/verde.rmap");
  auto* mapa = dynamic_cast<TMapa*>(w->Abre_Fichero(nombre, true, 0, nullptr));
  ASSERT_NE(mapa, nullptr);
  EXPECT_EQ(fs::path(nombre).parent_path().string(), Carpeta_Temporal());
  EXPECT_STREQ(mapa->Fichero_Imagen.Texto(), nombre.c_str());
  // The picture goes and is read again from the downloaded file, as the
  // chart set does when memory runs short.
  mapa->Libera_Imagen();
  ASSERT_EQ(mapa->Imagen, nullptr);
  ASSERT_TRUE(mapa->Carga(0, error, falta, false, nullptr)) << error.Texto();
  ASSERT_NE(mapa->Imagen, nullptr);
  EXPECT_EQ(mapa->Imagen->Ancho(), 64);
  EXPECT_EQ(mapa->Imagen->Alto(), 32);
}

TEST_F(FicherosPrincipal, RecentCommandsChooseTheListByTheDataLetter) {
  struct Lista {
    char letra;
    TConfigRecent* lista;
  };
  const Lista listas[] = {{'D', &config->Recent_Dems},   {'M', &config->Recent_Maps}, {'R', &config->Recent_Rtes},
                          {'T', &config->Recent_Tracks}, {'W', &config->Recent_Wpts}, {'X', &config->Recent_Files.Recent}};
  for (const Lista& l : listas) {
    SCOPED_TRACE(l.letra);
    w->Ejecutar_Comanda(503);  // close everything
    ASSERT_EQ(Tracks(), 0);
    const std::string base = std::string(1, l.letra);
    // Entry 2 of the list (the third) opens for 512.
    const std::string c = Track(base + "_c.trk"), b = Track(base + "_b.trk"), a = Track(base + "_a.trk");
    l.lista->Anade(c.c_str());
    l.lista->Anade(b.c_str());
    l.lista->Anade(a.c_str());
    const std::string texto = base + "list";
    w->Ejecutar_Comanda(512, texto.c_str());
    ASSERT_EQ(Tracks(), 1);
    EXPECT_EQ(Fichero_Track(0), c);
  }
  // One letter alone: the general list.
  w->Ejecutar_Comanda(503);
  TConfigRecent& general = config->Recent_Files.Recent;
  const std::string g2 = Track("g_c.trk"), g1 = Track("g_b.trk"), g0 = Track("g_a.trk");
  general.Anade(g2.c_str());
  general.Anade(g1.c_str());
  general.Anade(g0.c_str());
  config->Recent_Tracks.Anade(Track("t_x.trk").c_str());
  w->Ejecutar_Comanda(512, "T");
  ASSERT_EQ(Tracks(), 1);
  EXPECT_EQ(Fichero_Track(0), g2);
  // Any other letter names no list.
  w->Ejecutar_Comanda(503);
  w->Ejecutar_Comanda(510, "Qlist");
  EXPECT_EQ(Tracks(), 0);
  // The lists are the program's settings: later tests find them as they were.
  for (const Lista& l : listas)
    for (int i = 0; i < l.lista->Num_Elems(); ++i)
      if (l.lista->Existe(i)) l.lista->Elem(i).Vacia();
}

TEST_F(FicherosPrincipal, TheMapIndexMessageOpensTheKeptName) {
  w->Fichero_Indice_Pendiente = Track("indice.trk");
  plat::Post_Message(w->Handle(), WM_ABRE_FICHERO_INDICE);
  Bombea();
  ASSERT_EQ(Tracks(), 1);
  EXPECT_EQ(Fichero_Track(0), dir.File("indice.trk"));
}

// The waiting window of the tests: runs the events until the task ends and
// keeps the monitor, which a box can cancel.
TMonitorProc* g_monitor_abre_ficheros = nullptr;
class TVentanaAbreFicheros : public TVentanaProcesoLento {
 public:
  void Pon_Fin(TFuncFin, void*) override {}
  void Espera(TMonitorProc* monitor, const char*, const char* titulo, bool& no_responde, bool) override {
    g_monitor_abre_ficheros = monitor;
    titulos.push_back(titulo ? titulo : "");
    while (!monitor->Terminado.load()) plat::Process_Events(std::chrono::milliseconds(5));
    g_monitor_abre_ficheros = nullptr;
    no_responde = false;
  }
  static std::vector<std::string> titulos;
};
std::vector<std::string> TVentanaAbreFicheros::titulos;

TEST_F(FicherosPrincipal, SeveralFilesOpenAsOneTaskThatCanBeCancelled) {
  // The window shows at once: the files are handed over through the event loop.
  const auto espera = proceso_lento::Pon_Espera_Sin_Ventana(std::chrono::milliseconds(0));
  auto fabrica = proceso_lento::Pon_Fabrica_Ventana([]() -> TVentanaProcesoLento* { return new TVentanaAbreFicheros; });
  TVentanaAbreFicheros::titulos.clear();
  const std::vector<std::string> tres = {Track("v1.trk"), Track("v2.trk"), Track("v3.trk")};
  // The settings file takes the recent lists of the three files in one write.
  const fs::path ini = config->Fichero().Texto();
  const int vigia = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(vigia, 0);
  ASSERT_GE(inotify_add_watch(vigia, ini.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  EXPECT_TRUE(w->Abre_Ficheros(tres, 0, true));
  int escrituras = 0;
  alignas(inotify_event) char eventos[16384];
  for (ssize_t n; (n = read(vigia, eventos, sizeof eventos)) > 0;)
    for (char* p = eventos; p < eventos + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const auto* e = reinterpret_cast<inotify_event*>(p);
      if (e->len > 0 && ini.filename() == e->name) ++escrituras;
    }
  close(vigia);
  EXPECT_EQ(escrituras, 1);
  std::stringstream en_disco;
  en_disco << std::ifstream(ini).rdbuf();
  for (const std::string& f : tres) EXPECT_NE(en_disco.str().find(f), std::string::npos) << f;
  EXPECT_EQ(Tracks(), 3);
  EXPECT_EQ(TVentanaAbreFicheros::titulos, std::vector<std::string>{Idioma_DorodEDE.Texto(1)});

  // The program in the middle is refused; its box cancels the task: the
  // third file never opens and the failure is shown.
  w->Ejecutar_Comanda(503);
  cajas->Vistas.clear();
  cajas->Al_Mostrar = [](const prueba::Caja&) {
    if (g_monitor_abre_ficheros) g_monitor_abre_ficheros->Cancela();
  };
  const std::vector<std::string> con_programa = {Track("w1.trk"), dir.File("p.exe"), Track("w3.trk")};
  EXPECT_FALSE(w->Abre_Ficheros(con_programa, 0, true));
  cajas->Al_Mostrar = nullptr;
  proceso_lento::Pon_Fabrica_Ventana(fabrica);
  proceso_lento::Pon_Espera_Sin_Ventana(espera);
  ASSERT_EQ(Tracks(), 1);
  EXPECT_EQ(Fichero_Track(0), con_programa[0]);
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].flags & 0xF0, unsigned(plat::MB_ICONERROR));
}

TEST_F(FicherosPrincipal, QuickFilesOpenBeforeTheWindowWouldShow) {
  // The runner waits on the main thread before its window shows and takes
  // each file there: an open quicker than that wait shows no window and waits
  // for none (the wait made long, so that a loaded machine cannot show it).
  const auto espera = proceso_lento::Pon_Espera_Sin_Ventana(std::chrono::seconds(60));
  auto fabrica = proceso_lento::Pon_Fabrica_Ventana([]() -> TVentanaProcesoLento* { return new TVentanaAbreFicheros; });
  TVentanaAbreFicheros::titulos.clear();
  const std::vector<std::string> tres = {Track("q1.trk"), Track("q2.trk"), Track("q3.trk")};
  EXPECT_TRUE(w->Abre_Ficheros(tres, 0, true));
  proceso_lento::Pon_Fabrica_Ventana(fabrica);
  proceso_lento::Pon_Espera_Sin_Ventana(espera);
  ASSERT_EQ(Tracks(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fichero_Track(i), tres[size_t(i)]);
  EXPECT_TRUE(TVentanaAbreFicheros::titulos.empty());
  EXPECT_FALSE(Hay_Proceso_Lento());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Closing the docked frames

namespace {

class CierreFrames : public FicherosPrincipal {
 protected:
  void SetUp() override {
    // Only the pseudo-terminal is a port, and nothing answers on it: a
    // transfer started there keeps running.
    puertos_com::Olvida_Memoria();
    fs::create_directories(raiz.Path() + "/sys/class/tty");
    fs::create_directories(raiz.Path() + "/dev");
    puertos_com::Pon_Raices((raiz.Path() + "/sys").c_str(), (raiz.Path() + "/dev").c_str());
    pty.Entra_Como_COM(4);
    habia_puerto = config->Puertos.Existe(0);
    if (habia_puerto) puerto_antes = config->Puertos.Get_Puerto(0);
    TConfigPuerto p;
    p.Puerto = 4;
    p.Nombre_Protocolo = "Garmin";
    config->Puertos.Pon_Puerto(0, p);
    FicherosPrincipal::SetUp();
  }
  void TearDown() override {
    FicherosPrincipal::TearDown();
    if (habia_puerto)
      config->Puertos.Pon_Puerto(0, puerto_antes);
    else
      config->Puertos.Borra(0);
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }
  bool Abierto(const char* clase) { return !w->Frames_Abiertos(clase).empty(); }

  test::Temp_Dir raiz;
  kit::TPty pty;
  bool habia_puerto = false;
  TConfigPuerto puerto_antes;
};

TEST_F(CierreFrames, ClosesInOrderKeepingOneAndStopsAtARunningTransfer) {
  const auto& orden = TAForm_DorodEDE::Orden_Cierre_Frames();
  const std::vector<std::string> esperado = {
      "TFrame_Optimizacion", "TFrame_Calibrar_Inferior", "TFrame_Libro_Vuelo", "TFrame_Graficas_2005",
      "TFrame_Edit_Ruta",    "TFrame_Arbol_Datos",       "TFrame_Propiedades", "TFrame_Esperar_GPS",
      "TFrame_Visor_Campos", "TFrame_Lista_Moviles",     "TFrame_Lista_Puntos", "TFrame_Lista_Tramos",
      "TFrame_3D",           "TFrame_Navegador",         "TFrame_Warnings",    "TFrame_Listas",
      "TFrame_Lista_Fotos",  "TFrame_Media"};
  EXPECT_EQ(orden, esperado);

  std::string nombre = Track("a.trk");
  ASSERT_NE(w->Abre_Fichero(nombre, true, 0, nullptr), nullptr);
  config->Ver_Arbol.Set_Valor(true);
  w->Muestra_Arbol_Datos();
  w->Aviso_Programa(1, "aviso", false);
  w->Lista_Tracks();
  Bombea();
  ASSERT_TRUE(Abierto("TFrame_Arbol_Datos"));
  ASSERT_TRUE(Abierto("TFrame_Warnings"));
  ASSERT_TRUE(Abierto("TFrame_Listas"));
  // Everything but the list.
  EXPECT_TRUE(w->Cierra_Frames(nullptr, w->Frame_Listas()));
  EXPECT_FALSE(Abierto("TFrame_Arbol_Datos"));
  EXPECT_FALSE(Abierto("TFrame_Warnings"));
  EXPECT_EQ(w->Frame_Arbol(), nullptr);
  EXPECT_TRUE(Abierto("TFrame_Listas"));
  EXPECT_FALSE(config->Ver_Arbol.Valor());

  // A running transfer: what comes before it closes, it and what follows stay.
  w->Muestra_Arbol_Datos();
  w->Aviso_Programa(1, "aviso", false);
  w->Recibe_Tracks_GPS();
  Bombea();
  ASSERT_TRUE(Abierto("TFrame_Esperar_GPS"));
  EXPECT_FALSE(w->Cierra_Frames(nullptr, nullptr));
  EXPECT_FALSE(Abierto("TFrame_Arbol_Datos"));
  EXPECT_TRUE(Abierto("TFrame_Esperar_GPS"));
  EXPECT_TRUE(Abierto("TFrame_Warnings"));
  EXPECT_TRUE(Abierto("TFrame_Listas"));
  // The refusal cancelled the transfer; once it has ended everything closes.
  for (int i = 0; i < 400 && !w->Cierra_Frames(nullptr, nullptr); ++i) plat::Process_Events(std::chrono::milliseconds(20));
  EXPECT_FALSE(Abierto("TFrame_Esperar_GPS"));
  EXPECT_FALSE(Abierto("TFrame_Warnings"));
  EXPECT_FALSE(Abierto("TFrame_Listas"));
}

TEST_F(CierreFrames, AGivenFrameClosesAlone) {
  w->Muestra_Arbol_Datos();
  w->Aviso_Programa(1, "aviso", false);
  Bombea();
  QWidget* arbol = w->Frames_Abiertos("TFrame_Arbol_Datos").at(0);
  EXPECT_TRUE(w->Cierra_Frames(arbol, nullptr));
  EXPECT_FALSE(Abierto("TFrame_Arbol_Datos"));
  EXPECT_TRUE(Abierto("TFrame_Warnings"));
}

}  // namespace
