// The elevation downloaders' own logic: the maker's server answer, the SRTM
// zones and tile names, the widening of a DTED area and its query, the
// raster-roam announcement, and the SRTM run's early failures against the
// loopback server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "Config_util.h"
#include "Datums_util.h"
#include "Descargador_mapas_dem_hgt100.h"
#include "Descargador_mapas_dem_nima.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Version_programa.h"

namespace {

using test::Servidor_HTTP;

// The area of a centre, a tenth of a degree around it.
TRectCoord Area(double lon, double lat, double d = 0.1) {
  // The first corner takes the lower longitude and latitude and the second the higher ones, with d
  // as half the side: Area(2.3, 41.7) runs from 2.2 to 2.4 east and from 41.6 to 41.8 north.
  return TRectCoord(TPuntoCoord(lon - d, lat - d), TPuntoCoord(lon + d, lat + d));
}

// Gives each test its own configuration behind the global config pointer, with the reliefs folder
// inside a temporary directory, so nothing is read from or written to the user's own files.
class Descargadores : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    // Kept before config is replaced. TearDown puts it back while cfg_ is still alive, so the
    // global pointer is not left aimed at a destroyed object.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    config->Relieves.Set_Valor(dir.Path().c_str());
  }
  void TearDown() override { config = anterior_; }
  // Only the address text goes into the configuration, so the server object has to stay alive in
  // the test for as long as requests are expected to be answered.
  void Servidor_En(const Servidor_HTTP& s) { config->Download_Server.Set_Valor(s.Base().c_str()); }

  // Declared before cfg_ and so destroyed after it: the folder holding gps.ini is still there when
  // the configuration goes.
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// A downloader with nothing of its own, to reach the common question.
class Descargador_Prueba : public TDescargadorMapas {
 public:
  // The overrides do no work: the download reports failure and the texts stay as passed. The tests
  // use this class only to call Pregunta_Servidor.
  bool Descarga(DString&) override { return false; }
  void Descripcion(DString&, bool&, const TRectCoord&) override {}
  void Nombre(DString&) override {}
};

TEST_F(Descargadores, ServerAnswerGivesAddressNoteOrRefusal) {
  // The answer is read as lines: a number, the address, a code and a note. In these rows codes 0
  // and 2 accept and 1 refuses; a refusal still fills the address and the note, and repeats the
  // note as the error.
  struct Caso {
    const char* respuesta;
    bool ok;
    const char* url;
    const char* resultado;
    const char* error;
  } casos[] = {
      {"7\r\nhttp://dted.example/base\r\n0\r\nnote four\r\n", true, "http://dted.example/base", "note four", ""},
      {"7\nhttp://a/b\n2\nfine\n", true, "http://a/b", "fine", ""},
      {"7\nhttp://a/b\n1\nWe are closed today\n", false, "http://a/b", "We are closed today", "We are closed today"},
      // "VOID" reads empty; ";" cuts a line; empty lines are skipped.
      {"7\n\nVOID\n0\nVOID\n", true, "", "", ""},
      {"7\nhttp://a/c;comment\n0;x\nnote;cut\n", true, "http://a/c", "note", ""},
  };
  for (const auto& c : casos) {
    // A new server for each row, so Ultima_Ruta can only report the request made by that row.
    Servidor_HTTP s;
    s.Ruta("/dem_nima.dat", std::string(c.respuesta));
    Servidor_En(s);
    Descargador_Prueba d;
    DString url, resultado, error;
    EXPECT_EQ(d.Pregunta_Servidor("dem_nima.dat", "DTED", url, resultado, error), c.ok) << c.respuesta;
    EXPECT_EQ(url, c.url) << c.respuesta;
    EXPECT_EQ(resultado, c.resultado) << c.respuesta;
    EXPECT_EQ(error, c.error) << c.respuesta;
    // The query carries the program's name joined to its version, then "&" and the second
    // argument. The route was registered without a query, so the path alone selects the answer.
    EXPECT_EQ(s.Ultima_Ruta(), "/dem_nima.dat?senderix" + std::string(Version_Texto) + "&DTED");
  }
}

TEST_F(Descargadores, UnreachableServerGivesTheLanguageText) {
  Descargador_Prueba d;
  DString url, resultado, error;
  // No server set: nothing is fetched.
  EXPECT_FALSE(d.Pregunta_Servidor("dem_nima.dat", "DTED", url, resultado, error));
  EXPECT_EQ(error, Idioma_Mapas.Texto(35));
  // Guards the comparison above: if entry 35 were missing and read as empty, an empty error would
  // match it and the test would prove nothing.
  EXPECT_STRNE(Idioma_Mapas.Texto(35), "");
  // A server that is gone: the client's own message is dropped.
  int puerto;
  {
    // Started only to obtain a port number. Leaving the block destroys the server, so the address
    // built from that port has nobody listening.
    Servidor_HTTP s;
    puerto = s.Puerto();
  }
  config->Download_Server.Set_Valor(("http://127.0.0.1:" + std::to_string(puerto)).c_str());
  // Filled beforehand to show that a failure replaces the old text and does not keep it or append
  // to it.
  error = "stale";
  EXPECT_FALSE(d.Pregunta_Servidor("dem_nima.dat", "DTED", url, resultado, error));
  EXPECT_EQ(error, Idioma_Mapas.Texto(35));
}

TEST_F(Descargadores, SrtmZonesInSearchOrder) {
  TDescargador_Dem_HGT100 d;
  // zona is the position in Zonas, or -1 when no zone holds the area. Several positions share a
  // folder, so the index is compared as well as the name.
  struct Caso {
    double lon, lat;
    int zona;
    const char* carpeta;
  } casos[] = {
      {30, 40, 0, "Eurasia"},
      {100, 20, 1, "Eurasia"},
      {-150, 20, 2, "North_America_3arcsec/3arcsec"},
      {-60, -20, 3, "South_America"},
      {20, 0, 4, "Africa"},
      {135, -25, 5, "Australia"},
      {-170, -15, 6, "Islands"},
      {179.5, 85, -1, nullptr},
      // On the border of the first two zones: the first wins.
      {100, 36, 0, "Eurasia"},
      {179.5, -20, -1, nullptr},
      {179.5, 0, 1, "Eurasia"},
      {-179, -80, 6, "Islands"},
  };
  for (const auto& c : casos) {
    // A half side of 0.0001 degrees makes the area almost a point, so the row tests where the
    // centre lies and not how far the area spreads.
    const int i = d.Indice_Zona(Area(c.lon, c.lat, 0.0001));
    EXPECT_EQ(i, c.zona) << c.lon << " " << c.lat;
    // The check on i keeps a failed search from indexing Zonas with -1; the expectation above has
    // already reported the mismatch by then.
    if (i >= 0 && c.carpeta) EXPECT_EQ(d.Zonas.Elem_Const(i).Carpeta, c.carpeta);
    EXPECT_EQ(d.Zona_Disponible(Area(c.lon, c.lat, 0.0001)), c.zona >= 0);
  }
  // A default-built area belongs to no zone.
  EXPECT_EQ(d.Indice_Zona(TRectCoord()), -1);
}

TEST_F(Descargadores, SrtmTileNames) {
  // The name has two digits of latitude and three of longitude. Positive values lose their
  // decimals; negative ones lose them and then grow by one, so -3.5 gives W004, -0.5 gives S01 and
  // an exact -1.0 gives S02. Zero counts as north and east.
  struct Caso {
    double lon, lat;
    const char* nombre;
  } casos[] = {
      {2.3, 41.7, "N41E002.hgt.zip"},   {-3.5, 40.2, "N40W004.hgt.zip"}, {2.3, -1.0, "S02E002.hgt.zip"},
      {2.3, 0.0, "N00E002.hgt.zip"},    {2.3, -0.5, "S01E002.hgt.zip"},  {-0.5, 10.5, "N10W001.hgt.zip"},
      {0.0, 10.5, "N10E000.hgt.zip"},   {-179.5, -45.2, "S46W180.hgt.zip"},
  };
  for (const auto& c : casos) EXPECT_EQ(TDescargador_Dem_HGT100::Nombre_Tile(c.lon, c.lat), c.nombre);
}

TEST_F(Descargadores, SrtmRunFailsEarlyWithTheServersWords) {
  // VOID as the first non-empty line means no message from the server, and the run then fails with
  // its own text. Any other first line is a refusal and becomes the error word for word, even when
  // an address follows it.
  struct Caso {
    const char* respuesta;
    const char* error;
  } casos[] = {
      {"VOID", "Error downloadingmaps 55"},
      {"\r\n\r\nVOID\r\n", "Error downloadingmaps 55"},
      {"No tiles today\r\nftp://x/srtm", "No tiles today"},
  };
  for (const auto& c : casos) {
    Servidor_HTTP s;
    s.Ruta("/dir_hgt100.dat", std::string(c.respuesta));
    Servidor_En(s);
    TDescargador_Dem_HGT100 d;
    // This area lies in the Eurasia zone, so the run gets past the zone check and really asks the
    // server.
    d.Zona = Area(2.3, 41.7);
    DString error;
    EXPECT_FALSE(d.Descarga(error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(s.Ultima_Ruta(), "/dir_hgt100.dat?senderix" + std::string(Version_Texto));
  }
  TDescargador_Dem_HGT100 d;
  DString error;
  // No zone covers this area. The zone text comes out although the configured address still
  // belongs to the last server of the loop, which is already gone.
  d.Zona = Area(179.5, 85);
  EXPECT_FALSE(d.Descarga(error));
  EXPECT_EQ(error, "Sorry, this area is not avaible in the SRTM server");
  d.Zona = Area(2.3, 41.7);
  config->Download_Server.Set_Valor("");
  EXPECT_FALSE(d.Descarga(error));
  EXPECT_EQ(error, Idioma_Mapas.Texto(35));
}

// A tile server that refuses, sends an error page, cuts the file short or
// never answers: the run fails with what went wrong, and the files fetched
// before stay in the reliefs folder as they were, with nothing new beside them.
TEST_F(Descargadores, ARefusedTileLeavesTheOneThereAndSaysWhy) {
  Servidor_HTTP s;
  // VOID lets the run go on, and the second line gives the base address to which the zone's folder
  // and the tile name are added.
  s.Ruta("/dir_hgt100.dat", "VOID\r\n" + s.Base() + "/srtm");
  // Code 0 accepts the request. The note on the last line comes back at the end of the DTED errors
  // checked below.
  s.Ruta("/dem_nima.dat", "1\n" + s.Base() + "\n0\nlocal raster-roam\n");
  s.Ruta("/muse-cgi-bin/rast_imp2.cgi",
         std::string("Your file is now ready for download: <a href=\"/out/aaaaaaaa.zip\"> aaaaaaaa.zip </a> (0.2 MB)"));
  Servidor_En(s);
  auto respuesta = [](int estado, const char* razon, const std::string& cuerpo) {
    test::Respuesta_HTTP r;
    r.estado = estado;
    r.razon = razon;
    r.cuerpo = cuerpo;
    return r;
  };
  // Sends 300 bytes while announcing 1000, which is where the "300 of 1000 bytes" of the expected
  // text comes from.
  test::Respuesta_HTTP cortado = respuesta(200, "OK", std::string(300, 'z'));
  cortado.longitud_anunciada = 1000;
  test::Respuesta_HTTP calla;
  calla.cuelga = true;
  struct Caso {
    const char* nombre;
    test::Respuesta_HTTP tile;
    std::string error;  // a prefix when it ends in '*'
    int idioma = 0;
  } casos[] = {
      {"404", respuesta(404, "Not Found", "<!DOCTYPE HTML><title>404</title>"), "Error reading HTTP 404 Not Found"},
      {"500", respuesta(500, "Internal Server Error", "<html><body>500</body></html>"),
       "Error reading HTTP 500 Internal Server Error"},
      {"error page as 200", respuesta(200, "OK", "<html><body>No such tile</body></html>"),
       "The server sent an error page in place of the file"},
      {"error page as 200, in Spanish", respuesta(200, "OK", "<html><body>No such tile</body></html>"),
       "El servidor ha enviado una página de error en lugar del fichero", 1},
      {"cut short", cortado,
       "Error reading HTTP from " + s.Base().substr(7) +
           ": the connection closed before the file was complete (300 of 1000 bytes)"},
      {"silent", calla, "Error opening URL *"},
  };
  const std::string hgt = dir.File("N41E002.hgt.zip"), dted = dir.File("aaaaaaaa.zip");
  for (const Caso& c : casos) {
    // Set again for every row, because the Spanish one would otherwise leave its language to the
    // rows after it.
    ASSERT_TRUE(test::Pon_Idioma(c.idioma));
    // Both download addresses give the same reply, so one table serves the SRTM and the DTED runs.
    s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", c.tile);
    s.Ruta("/out/aaaaaaaa.zip", c.tile);
    for (const bool es_dted : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (es_dted ? " DTED" : " SRTM"));
      // Both files are written anew before each run, so damage done by one run cannot show up in,
      // or be hidden by, the next.
      test::Write_File(hgt, "PK the SRTM tile of last week");
      test::Write_File(dted, "PK the DTED grid of last week");
      std::unique_ptr<TDescargadorMapas> d;
      if (es_dted)
        d = std::make_unique<TDescargador_Dem_Nima>();
      else
        d = std::make_unique<TDescargador_Dem_HGT100>();
      d->Zona = Area(2.3, 41.7);
      // Cuts the wait of the silent row to one second without activity.
      d->Internet.Timeout_Inactivo_s = 1;
      DString error;
      EXPECT_FALSE(d->Descarga(error));
      const std::string esperado = c.error + (es_dted ? " local raster-roam" : "");
      // Only the text before '*' is compared. For the silent row that is the first 18 characters,
      // so the DTED note added after the star is not checked there.
      const size_t estrella = esperado.find('*');
      if (estrella != std::string::npos)
        EXPECT_EQ(error.Vista().substr(0, estrella), esperado.substr(0, estrella)) << error.Texto();
      else
        EXPECT_EQ(error.Vista(), esperado);
      EXPECT_EQ(test::Read_File(hgt), "PK the SRTM tile of last week");
      EXPECT_EQ(test::Read_File(dted), "PK the DTED grid of last week");
      // A set, since the directory is listed in no fixed order. A partial or temporary file left
      // by the download would appear here as an extra name.
      std::set<std::string> ficheros;
      for (const auto& f : std::filesystem::directory_iterator(dir.Path())) ficheros.insert(f.path().filename());
      ficheros.erase("gps.ini");
      EXPECT_EQ(ficheros, (std::set<std::string>{"N41E002.hgt.zip", "aaaaaaaa.zip"}));
    }
  }
}

TEST_F(Descargadores, DtedWideningAndQuery) {
  struct Caso {
    double v, minimo;
  } casos[] = {{2.3, 1}, {-2.3, -3}, {-2.5, -4}, {41.2, 40}, {0.2, -1}, {0.5, 0}, {0.7, 0}};
  // The rows agree with taking off half a degree, dropping the decimals and going one lower if the
  // result is negative: 2.3 becomes 1.8 and then 1, while -2.5 becomes -3 and then -4.
  for (const auto& c : casos) EXPECT_EQ(TDescargador_Dem_Nima::Amplia_Minimo(c.v), c.minimo) << c.v;
  EXPECT_DOUBLE_EQ(TDescargador_Dem_Nima::Amplia_Maximo(2.9), 3.4);

  // The limits go in as left, bottom, right and top. The centre is their middle: (1 + 3.4) / 2 =
  // 2.2 for the longitude and (40 + 42.3) / 2 = 41.15 for the latitude.
  const DString q = TDescargadorMapas_NIMA_Generico::Consulta("DTED", "D0", 1, 40, 3.4, 42.3);
  EXPECT_EQ(q,
            "/muse-cgi-bin/rast_imp2.cgi?inputpath=%2Fexport%2Fftp%2Fpub%2Fpioneer%2Fdted&product=DTED"
            "&data_level=D0&relfile_output=y&centerlat=41.150000&centerlon=2.200000"
            "&compress_type=4&from_rast_roam=yes&enhntype=1&rpfscale=10M&pngclass=+&pngrelease=+"
            "&outtype=19&nullvalue=-32767&outputfile=aaaaaaaa&oldzoom=1&zoom=1&oldisize=301&imagex=301&imagey=301"
            "&top1=42.300000&left1=1.000000&right1=3.400000&bottom1=40.000000&Import=Area+Download");
}

TEST_F(Descargadores, RasterRoamAnnouncementAndNextPage) {
  std::string enlace, nombre;
  double megas = -1;
  // A waiting page carries no announcement, so the reading fails, and the address to ask next
  // comes from the url of its refresh tag.
  EXPECT_FALSE(TDescargadorMapas_NIMA_Generico::Lee_Anuncio(
      "<meta http-equiv=\"refresh\" content=\"1; url=http://r/wait?id=5\">", enlace, nombre, megas));
  EXPECT_EQ(TDescargadorMapas_NIMA_Generico::Siguiente_Direccion(
                "<meta http-equiv=\"refresh\" content=\"1; url=http://r/wait?id=5\">"),
            "http://r/wait?id=5");
  // The earlier href must be passed over: the link that counts follows the announcement. The tag
  // in capitals and the spaces around the name must not matter either.
  const std::string pagina =
      "<p>href=\"/before\">x</a> Your file is now ready for download: "
      "<A HREF=\"/tmp/out/aaaaaaaa.zip\">  aaaaaaaa.zip </A> (2.25 MB)</p>";
  ASSERT_TRUE(TDescargadorMapas_NIMA_Generico::Lee_Anuncio(pagina, enlace, nombre, megas));
  EXPECT_EQ(enlace, "/tmp/out/aaaaaaaa.zip");
  EXPECT_EQ(nombre, "aaaaaaaa.zip");
  EXPECT_DOUBLE_EQ(megas, 2.25);
  EXPECT_EQ(int32_t(megas * 1000000.0), 2250000);
}

TEST_F(Descargadores, NamesDescriptionsAndLinks) {
  TDescargador_Dem_HGT100 hgt;
  TDescargador_Dem_Nima nima;
  DString t, a, b, c;
  bool disponible = true;
  hgt.Nombre(t);
  EXPECT_EQ(t, "DEM SRTM 90m x 90m");
  nima.Nombre(t);
  EXPECT_EQ(t, "DEM NIMA DTED0 1Km x 1Km");
  // Outside the zones the title is followed by language entry 130, and the availability flag is
  // still true afterwards.
  hgt.Descripcion(t, disponible, Area(179.5, 85));
  EXPECT_EQ(t, std::string("The Shuttle Radar Topography Mission (SRTM)\r\n") + Idioma_Mapas.Texto(130));
  EXPECT_TRUE(disponible);
  nima.Descripcion(t, disponible, Area(2, 41));
  EXPECT_EQ(t, Idioma_Mapas.Texto(68));
  EXPECT_TRUE(disponible);
  hgt.Enlaces_Web(a, b, c);
  EXPECT_EQ(a, "");
  // cfg_ is the object config points to, so the downloader sees the new link at its next call.
  cfg_->Graba_Valor("Internet", "SRTM_Link", "ftp://srtm.example/srtm/version2");
  hgt.Enlaces_Web(a, b, c);
  EXPECT_EQ(a, "ftp://srtm.example/srtm/version2");
  EXPECT_EQ(b, "");
  // The DTED downloader has no links and leaves the caller's text as it was, unlike the SRTM one,
  // which emptied it above.
  a = "kept";
  nima.Enlaces_Web(a, b, c);
  EXPECT_EQ(a, "kept");
  EXPECT_FALSE(hgt.Descarga_Manual());
  EXPECT_FALSE(nima.Opcion_Extra());
}

}  // namespace
