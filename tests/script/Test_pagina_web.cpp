// The web pages: the flight-animation page (sampling, position arrays, the
// page's exact lines and line ends, escaped names in ISO-8859-1, sprites,
// the fixed images and their failures, what a browser's parser and node make
// of it) and the HTML table page (exact bytes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Config_gps.h"
#include "Config_util.h"
#include "Dib_formato.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Pagina_animacion.h"
#include "Pagina_web_tabla.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace fs = std::filesystem;

namespace {

// Every time falls in July 2026, on day 1 unless `dia` says otherwise, so two calls differ only by
// clock time, and passing 2 moves the same hour one day on.
TTemps Hora(int h, int m, int s, int dia = 1) { return TTemps::TTemps_Fecha(2026, 7, dia, h, m, s); }

// A track from `desde` to `hasta` with a point every `paso` seconds; point k
// at (x0 + k, y0 + 2k).
TVolAnimacioWeb* Vol(const TTemps& desde, const TTemps& hasta, int paso, int x0, int y0, const char* nombre = "T") {
  // The caller gets a raw pointer. Tests pass it to Anyade_Vol or hold it in a unique_ptr, and
  // never delete it by hand.
  auto* v = new TVolAnimacioWeb;
  v->Nombre.Asigna_Texto(nombre);
  // Integer division: when the span is not a multiple of `paso`, the last point falls short of
  // `hasta`. 15 s with a step of 7 gives n = 2 and points at 0, 7 and 14 s.
  const int n = int(hasta.Diferencia(desde).Segundos()) / paso;
  for (int k = 0; k <= n; ++k) {
    // Each time is worked out again from `desde` instead of from the previous point, so no
    // rounding builds up along the track.
    TTemps t = desde;
    t.Suma(TDifTemps(double(k) * paso));
    auto* p = new TPuntAnimacioWeb(t);
    p->X = x0 + k;
    p->Y = y0 + 2 * k;
    v->Anyade_Punto(p);
  }
  return v;
}

// Takes the points one by one, for tracks that the even spacing of Vol cannot make: unset times,
// negative coordinates, turns. The name stays unset unless the test gives one.
TVolAnimacioWeb* Vol_Puntos(const std::vector<std::pair<TTemps, std::pair<int, int>>>& puntos) {
  auto* v = new TVolAnimacioWeb;
  for (const auto& [t, xy] : puntos) {
    auto* p = new TPuntAnimacioWeb(t);
    p->X = xy.first;
    p->Y = xy.second;
    v->Anyade_Punto(p);
  }
  return v;
}

// The page's lines with their ends ("\r\n" or "\n\r").
std::vector<std::pair<std::string, std::string>> Lineas(const std::string& t) {
  // Both kinds of line end are two characters long, so the text up to the first CR or LF is the
  // line and the next two characters are its end, in the order found. Keeping that order is what
  // lets the tests tell CR LF from LF CR.
  std::vector<std::pair<std::string, std::string>> v;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = i;
    while (j < t.size() && t[j] != '\r' && t[j] != '\n') ++j;
    // At the end of the text substr returns what is left, so a last line without a full end shows
    // up as a short or empty `fin` and fails the comparison instead of being lost.
    std::string fin = t.substr(j, 2);
    v.emplace_back(t.substr(i, j - i), fin);
    // Stepping over exactly two characters keeps empty lines: in "\r\n\r\n" the second round
    // starts on a CR and yields an empty line with its own end.
    i = j + 2;
  }
  return v;
}

// The numbers of an array line "x[i] = new Array (a,b,...,-1);".
std::vector<int> Array_De(const std::string& pagina, const std::string& cabeza) {
  // `cabeza` must hold everything up to and including the opening bracket. When it is not in the
  // page the result is empty, so the size checks of the callers fail before any element is read.
  const size_t a = pagina.find(cabeza);
  if (a == std::string::npos) return {};
  const size_t b = pagina.find(");", a);
  std::vector<int> v;
  std::string numeros = pagina.substr(a + cabeza.size(), b - a - cabeza.size());
  size_t i = 0;
  while (i < numeros.size()) {
    size_t c = numeros.find(',', i);
    // The last number has no comma after it, so it runs to the end of the text.
    // "10,10,20,30,40,-1" gives six values, the closing -1 among them.
    if (c == std::string::npos) c = numeros.size();
    v.push_back(std::stoi(numeros.substr(i, c - i)));
    i = c + 1;
  }
  return v;
}

// Works out the expected time from the calendar alone, without TTemps, so the page's first-sample
// value is checked against an independent sum. No time zone is applied: 1 July 2026 10:00:00 is
// 20635 days x 86400 + 36000 = 1782900000 s.
int64_t Segundos_1970(int anyo, unsigned mes, unsigned dia, int h, int m, int s) {
  using namespace std::chrono;
  const sys_days d = year_month_day{year{anyo}, month{mes}, day{dia}};
  return int64_t(d.time_since_epoch().count()) * 86400 + h * 3600 + m * 60 + s;
}

// ---------------------------------------------------------------- sampling

struct CasoMuestreo {
  // Shown through SCOPED_TRACE, so a failure tells which row of the table it came from.
  const char* nombre;
  std::vector<std::pair<TTemps, TTemps>> tracks;  // each: 61 points or fewer, see below
  int puntos_por_track;                           // 0: one point a minute
  // Expected Muestras_Por_Vol and Segundos_Entre_Muestras after Calcula_Muestreo.
  int muestras, paso;
  // Expected start of the sampling; a default TTemps where no track gives a span.
  TTemps inicio;
};

// The step stays at 10 s until that would need more than 3000 samples, then grows to the whole
// seconds of span / 3000. For 40000 s that is 13, and 40000 / 13 = 3076 is cut to 3000, so the
// samples cover 39000 s. 30010 s still divides to 10 and loses its last 10 s, while 33000 s fits
// exactly at 11.
TEST(PaginaAnimacion, SamplingTakesTheSpanOfTheTracksInAtMost3000Samples) {
  const std::vector<CasoMuestreo> casos = {
      {"two overlapping", {{Hora(10, 0, 0), Hora(11, 0, 0)}, {Hora(10, 30, 0), Hora(12, 0, 0)}}, 0, 720, 10,
       Hora(10, 0, 0)},
      {"40000 s", {{Hora(0, 0, 0), Hora(11, 6, 40)}}, 3, 3000, 13, Hora(0, 0, 0)},
      {"30000 s: exactly 3000", {{Hora(1, 0, 0), Hora(9, 20, 0)}}, 3, 3000, 10, Hora(1, 0, 0)},
      {"30010 s", {{Hora(1, 0, 0), Hora(9, 20, 10)}}, 3, 3000, 10, Hora(1, 0, 0)},
      {"33000 s", {{Hora(1, 0, 0), Hora(10, 10, 0)}}, 3, 3000, 11, Hora(1, 0, 0)},
      {"15 s", {{Hora(1, 0, 0), Hora(1, 0, 15)}}, 3, 1, 10, Hora(1, 0, 0)},
      {"no tracks", {}, 0, 0, 10, TTemps()},
      // Two points do not count for the span, a third does.
      {"two points only", {{Hora(1, 0, 0), Hora(3, 0, 0)}}, 2, 0, 10, TTemps()},
  };
  for (const CasoMuestreo& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPaginaAnimacion p;
    for (const auto& [desde, hasta] : c.tracks) {
      const int total = int(hasta.Diferencia(desde).Segundos());
      // N points leave N - 1 gaps. The 15 s case with 3 points gets a step of 15 / 2 = 7, so its
      // track really ends at 14 s; one sample of 10 s is expected either way.
      const int paso = c.puntos_por_track ? total / (c.puntos_por_track - 1) : 60;
      p.Anyade_Vol(Vol(desde, hasta, paso, 0, 0));
    }
    p.Calcula_Muestreo();
    EXPECT_EQ(p.Muestras_Por_Vol, c.muestras);
    // Checked for the rows without samples too: the step keeps its 10 s there instead of becoming
    // 0.
    EXPECT_EQ(p.Segundos_Entre_Muestras, c.paso);
    EXPECT_TRUE(p.Inicio == c.inicio);
  }
}

TEST(PaginaAnimacion, TracksWithoutTimesGiveAPageWithoutSamplesOrSprites) {
  TPaginaAnimacion p;
  // Three points would be enough to count for the span, so it is the unset times alone that leave
  // this page without samples.
  p.Anyade_Vol(Vol_Puntos({{TTemps(), {1, 1}}, {TTemps(), {2, 2}}, {TTemps(), {3, 3}}}));
  // Texto_Pagina does the sampling itself; no call to Calcula_Muestreo is needed before it, and
  // Muestras_Por_Vol can be read afterwards.
  const std::string t = p.Texto_Pagina();
  EXPECT_EQ(p.Muestras_Por_Vol, 0);
  EXPECT_NE(t.find("   var iSamplesPerTrack =0;           // track specific\r\n"), std::string::npos);
  // The script gets 0 tracks although one was added, in step with the missing sprites and arrays:
  // its loops up to iTracks would otherwise look up elements that the page does not have.
  EXPECT_NE(t.find("   var iTracks = 0;           // track specific\r\n"), std::string::npos);
  EXPECT_NE(t.find("   var iMillisecondsFirstSample = 0.0;"), std::string::npos);
  EXPECT_EQ(t.find("sprite0"), std::string::npos);
  EXPECT_EQ(t.find("x[0]"), std::string::npos);
  // The map picture does not depend on the tracks and stays in the page.
  EXPECT_NE(t.find("<img id=\"imgImagen\""), std::string::npos);
}

// ---------------------------------------------------------------- positions

TEST(PaginaAnimacion, PositionsOfTwoOverlappingTracksAndOneOutsideTheSpan) {
  TPaginaAnimacion p;
  // Together the first two tracks span 10:00 to 12:00, 7200 s, hence 720 samples of 10 s. From
  // 10:30 to 11:00 both are in the air, so the table below can check before, during and after the
  // overlap.
  p.Anyade_Vol(Vol(Hora(10, 0, 0), Hora(11, 0, 0), 60, 100, 200));
  p.Anyade_Vol(Vol(Hora(10, 30, 0), Hora(12, 0, 0), 60, 500, 50));
  // Two points on another day: outside the span, and not counted for it.
  p.Anyade_Vol(Vol(Hora(10, 0, 0, 2), Hora(10, 1, 0, 2), 60, 7, 7));
  const std::string t = p.Texto_Pagina();
  // An ASSERT, since the element numbers used further down only mean the expected times when there
  // are exactly 720 samples.
  ASSERT_EQ(p.Muestras_Por_Vol, 720);
  const std::vector<int> x0 = Array_De(t, "x[0] = new Array ("), y0 = Array_De(t, "y[0] = new Array (");
  const std::vector<int> x1 = Array_De(t, "x[1] = new Array ("), y1 = Array_De(t, "y[1] = new Array (");
  const std::vector<int> x2 = Array_De(t, "x[2] = new Array ("), y2 = Array_De(t, "y[2] = new Array (");
  // The size is settled here with an ASSERT because the checks below index the arrays directly, up
  // to element 720.
  for (const auto* a : {&x0, &y0, &x1, &y1, &x2, &y2}) {
    ASSERT_EQ(a->size(), 722u);  // first seen, 720 samples, the closing -1
    EXPECT_EQ(a->back(), -1);
  }
  // Track 0: sample k at 10 k s; one point a minute.
  struct Caso {
    // Index into the array, one more than the sample number, as element 0 holds where the track is
    // first seen. Element 181 is sample 180, 1800 s after 10:00:00, which is 10:30:00.
    int elemento, x0, y0, x1, y1;
  };
  const Caso casos[] = {
      {0, 100, 200, 500, 50},   // where each is first seen (track 1: at 10:30:00)
      {1, 100, 200, -1, -1},    // sample 0, 10:00:00
      {4, 100, 201, -1, -1},    // 10:00:30: half way, 200 + 0.5 x 2
      {7, 101, 202, -1, -1},    // 10:01:00 exactly on a point
      {180, 129, 259, -1, -1},  // 10:29:50: track 1 not yet
      {181, 130, 260, 500, 50}, // 10:30:00: track 1's first point
      {182, 130, 260, 500, 50}, // 10:30:10: 500 + 1/6, 50 + 2/6 truncated
      {361, 160, 320, 530, 110},  // 11:00:00: track 0's last point
      {362, -1, -1, 530, 110},    // 11:00:10: track 0 has ended
      {720, -1, -1, 589, 229},    // 11:59:50: 500 + 89 + 5/6, 50 + 2 x 89.83
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.elemento);
    EXPECT_EQ(x0[size_t(c.elemento)], c.x0);
    EXPECT_EQ(y0[size_t(c.elemento)], c.y0);
    EXPECT_EQ(x1[size_t(c.elemento)], c.x1);
    EXPECT_EQ(y1[size_t(c.elemento)], c.y1);
  }
  // Covers all samples before 10:30:00, not just the ones in the table. Element 0 is left out on
  // purpose: it already holds 500, the place where track 1 will appear.
  for (int k = 1; k <= 180; ++k) ASSERT_EQ(x1[size_t(k)], -1) << k;
  // Starts at element 0: a track that no sample falls in has no first position either, so its
  // arrays hold nothing but -1.
  for (size_t k = 0; k < x2.size(); ++k) {
    EXPECT_EQ(x2[k], -1);
    EXPECT_EQ(y2[k], -1);
  }
}

// Posicion_En interpolates between the two points around the time and drops the fraction. At
// 9:00:05 y is -2.5 and gives -2, where rounding down would give -3; at 9:00:19 y is -5 + 0.9 x 12
// = 5.8 and gives 5.
TEST(PaginaAnimacion, PositionAtATimeFollowsThePointsAndTruncatesTowardZero) {
  std::unique_ptr<TVolAnimacioWeb> v(Vol_Puntos(
      {{Hora(9, 0, 0), {0, 0}}, {Hora(9, 0, 10), {10, -5}}, {Hora(9, 0, 20), {-10, 7}}, {Hora(9, 0, 30), {3, 3}}}));
  struct Caso {
    TTemps t;
    int x, y;
  };
  // Both ends belong to the track: 9:00:00 and 9:00:30 give the points themselves, and one second
  // before or after gives -1, -1.
  const Caso casos[] = {
      {Hora(8, 59, 59), -1, -1}, {Hora(9, 0, 0), 0, 0},    {Hora(9, 0, 5), 5, -2},   {Hora(9, 0, 10), 10, -5},
      {Hora(9, 0, 15), 0, 1},    {Hora(9, 0, 19), -8, 5},  {Hora(9, 0, 20), -10, 7}, {Hora(9, 0, 30), 3, 3},
      {Hora(9, 0, 31), -1, -1},
  };
  for (const Caso& c : casos) {
    // 99 is no expected result, so a call that left its outputs unwritten would be noticed.
    int32_t x = 99, y = 99;
    v->Posicion_En(c.t, x, y);
    DString h;
    c.t.Texto_Hora(h);
    EXPECT_EQ(x, c.x) << h.Texto();
    EXPECT_EQ(y, c.y) << h.Texto();
  }
  // One point has no span.
  std::unique_ptr<TVolAnimacioWeb> uno(Vol_Puntos({{Hora(9, 0, 0), {4, 4}}}));
  // Zeros to begin with, so the -1 expected below must have been written by the call.
  int32_t x = 0, y = 0;
  uno->Posicion_En(Hora(9, 0, 0), x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  // The arrays agree with the single look-ups, sample by sample.
  std::vector<int32_t> xs, ys;
  // 45 samples one second apart, from 8:59:50 to 9:00:34: 10 before the track, 31 on it with both
  // ends, 4 after. A single run thus crosses both edges and all the turns.
  v->Escribe_Posiciones(Hora(8, 59, 50).Segundos(), 1, 45, xs, ys);
  // One more than the samples, for the first-seen position in front. The closing -1 of the page's
  // arrays is not part of what Escribe_Posiciones returns.
  ASSERT_EQ(xs.size(), 46u);
  EXPECT_EQ(xs[0], 0);
  // Sample k sits in element k + 1, after the first-seen position. The bulk walk and the single
  // look-up must agree at each second, so a change to one of them has to be made in the other too.
  for (int k = 0; k < 45; ++k) {
    TTemps t = Hora(8, 59, 50);
    t.Suma(TDifTemps(k));
    v->Posicion_En(t, x, y);
    EXPECT_EQ(xs[size_t(k) + 1], x) << k;
    EXPECT_EQ(ys[size_t(k) + 1], y) << k;
  }
}

// The 40000 s case once more, now as it reaches the page: the step is written in milliseconds, 13
// x 1000, and the arrays hold 3000 samples plus the first position and the closing -1.
TEST(PaginaAnimacion, LongSpansTakeACoarserStep) {
  TPaginaAnimacion p;
  // A step of 20000 s gives only three points, the fewest that count for the span, with x going 0,
  // 1, 2.
  p.Anyade_Vol(Vol(Hora(0, 0, 0), Hora(11, 6, 40), 20000, 0, 0));
  const std::string t = p.Texto_Pagina();
  EXPECT_NE(t.find("   var iMillisecondsBetweenSamples = 13000;           // track specific\r\n"), std::string::npos);
  EXPECT_NE(t.find("   var iSamplesPerTrack =3000;           // track specific\r\n"), std::string::npos);
  EXPECT_EQ(Array_De(t, "x[0] = new Array (").size(), 3002u);
  // Sample 1 is 13 s in: 13/20000 of one pixel, truncated.
  EXPECT_EQ(Array_De(t, "x[0] = new Array (")[2], 0);
}

// ---------------------------------------------------------------- the page's text

class PaginaEnDisco : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pages and error messages take their texts from the language, so it is loaded before any test
    // body runs.
    test::Carga_Idioma();
    // The previous program folder and `config` are kept before they are replaced, since both are
    // shared by the whole test program and TearDown has to put them back.
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(programa_.Path());
    fs::create_directories(programa_.File("symbols"));
    // The tests work on a copy of the shipped images, which lets one of them delete an image
    // without touching the source tree. "symbols" has to exist already: fs::copy creates only the
    // last folder of the target path.
    fs::copy(fs::path(SENDERIX_SOURCE_DIR) / "data" / "symbols" / "web", programa_.File("symbols/web"));
    config_anterior_ = config;
    cfg_ = test::Config_Nueva(programa_.File("gps.ini"));
    // `config` is a plain pointer into `cfg_`, which stays the owner. It is valid only as long as
    // this fixture lives.
    config = cfg_.get();
    config->Nom_Icono_Volando.Set_Valor("");
    // Folder where icons given by bare name are looked up; "Glider.BMP" in the sprite test is
    // found through it.
    config->IconsPlay.Set_Valor((programa_.File("icons") + "/").c_str());
    fs::create_directories(programa_.File("icons"));
  }
  void TearDown() override {
    // Must happen here, before the members are destroyed: afterwards `config` would point at a
    // TConfig that `cfg_` has already deleted.
    config = config_anterior_;
    plat::Set_Program_Folder(anterior_);
  }

  // `programa_` plays the installed program, with its images, icons and settings; `dir_` receives
  // the generated pages. Keeping them apart lets a test count exactly what Genera wrote.
  test::Temp_Dir programa_, dir_;
  std::string anterior_;
  TConfig* config_anterior_ = nullptr;
  // Declared after `programa_` and so destroyed before it, while the folder holding its gps.ini
  // still exists.
  std::unique_ptr<TConfig> cfg_;
};

// Fixes the page's text up to the list of functions, line by line with line ends. Any change to
// the wording, spacing or order of the page's head has to be made here as well.
TEST_F(PaginaEnDisco, SmallPageIsWrittenLineByLine) {
  TPaginaAnimacion p;
  // A full path goes in, and only the file name "page.jpg" comes out in the img tag below.
  p.Asigna_Imagen_Mapa((dir_.Path() + "/page.jpg").c_str());
  // 40 s give 4 samples, at 0, 10, 20 and 30 s. The second and fourth fall half way between
  // points, so x reads 10, 20, 30, 40, with the first position in front. The last point, at 40 s,
  // is one step past the samples and its 50 is not written.
  TVolAnimacioWeb* v = Vol_Puntos({{Hora(10, 0, 0), {10, 20}}, {Hora(10, 0, 20), {30, 40}}, {Hora(10, 0, 40), {50, 60}}});
  v->Nombre.Asigna_Texto("Peña");
  p.Anyade_Vol(v);
  DString error;
  const std::string fichero = dir_.File("page.html");
  ASSERT_TRUE(p.Genera(fichero.c_str(), error)) << error.Texto();
  const std::string bytes = test::Read_File(fichero);
  const auto lineas = Lineas(bytes);

  // Shared middle part of each button: it closes the quote of src and stops just inside the quote
  // of alt, so the pieces before and after it must supply the other halves.
  const std::string boton_hover =
      "\" class=\"button\" onmouseover=\"if (this.className!='button') return; this.className='buttonHover';\" "
      "onmouseout=\"if (this.className!='buttonHover') return; this.className='button';\" alt=\"";
  // `extra` goes in after the alt text, before the closing bracket; only the pause button uses it,
  // for its inline style.
  auto boton = [&](const char* id, const char* f, const char* src, const char* alt, const char* extra = "") {
    return std::string("\t<img id=\"") + id + "\" onclick=\"" + f + "();\" src=\"" + src + boton_hover + alt + "\"" +
           extra + ">";
  };
  // Milliseconds with ".0" behind them, as the page writes the number: 1782900000000.0 for this
  // track.
  const std::string primera = std::to_string(Segundos_1970(2026, 7, 1, 10, 0, 0) * 1000) + ".0";
  // The pilot's name is expected as a single byte, 0xF1. Its literal is split right after the
  // escape because the "a" that follows would otherwise be read as another hex digit.
  const std::vector<std::string> esperadas = {
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
      "<html>",
      "<head>",
      "\t<title>Senderix</title>",
      "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
      "\t<meta http-equiv=\"imagetoolbar\" content=\"no\" >",
      "\t<style type=\"text/css\">",
      "\t\tbody {background-color:#ffffff; font-family:arial; font-size:12px;margin-top:15px; margin-left:10px; "
      "padding:0px;}",
      "\t\t.splash {position:absolute;left:0px;top:0px;width:100%;height:100%;z-index:10;background-color:white; "
      "text-align:center; font-weight:bold; font-family:arial; font-size:12px;}",
      "\t\t.buttons {position:absolute;left:10px;top:15px;width:700px;height:26px; background-color:white; "
      "filter:progid:DXImageTransform.Microsoft.Alpha(opacity=90); display:none; cursor:default;}",
      "\t\t.button {width:20px;height:20px;margin:3px; float:left;}",
      "\t\t.buttonHover {width:20px;height:20px;margin:3px; cursor:pointer; float:left; "
      "filter:progid:DXImageTransform.Microsoft.Alpha(opacity=70);}",
      "\t\t.buttonDisabled {width:20px;height:20px;margin:4px; margin-right:2px; cursor:pointer; float:left; "
      "filter:progid:DXImageTransform.Microsoft.BasicImage(grayScale=1); }",
      "\t\t.buttonPressed {width:20px;height:20px;margin:4px; margin-right:2px;cursor:pointer; float:left; "
      "filter:progid:DXImageTransform.Microsoft.BasicImage(grayScale=1);}",
      "\t\t.progressBar {width:150px;height:19px; margin-top:3px; float:left; border:1px #84BD4A solid;}",
      "\t\t.progressBarGrip {position:relative; left:2px; height:13px; width:7px; margin-top:2px; "
      "background-color:#84BD4A; border:1px white outset; z-index:1; cursor:pointer; font-size:0px;}",
      "\t\t.speed {margin-top:3px;padding:0px;width:60px;height:18px;border:1px #84BD4A solid; font-size:10px; "
      "color:#84BD4A; margin-left:3px;}",
      "\t\t.loop {color:#84BD4A;}",
      "\t\t.time {border:1px #84BD4A solid; margin-top:3px; height:18px; width:180px; color:#066609; "
      "font-size:10px; margin-left:3px;}",
      "\t\t.cite {position:absolute;bottom:0px;right:0px;font-size:12px; display:none;}",
      "\t\t.cite A {text-decoration:none; color:#066609;}",
      "\t\t.cite A:hover {text-decoration:underline; color:#066609;}",
      "\t\t.imagen {z-index:0; display:none;}",
      "\t\t.tooltip {position:absolute; border:1px black solid; font-size:10px; font-family:arial; "
      "background-color:#FFFFE1; color:black; height:12px; margin-top:5px; z-index:3; cursor:default; "
      "padding-left:2px; filter:progid:DXImageTransform.Microsoft.Shadow(color=gray,direction=135,strength=2);}",
      "\t\t.sprite {position:absolute;left:0px;top:0px;display:none;z-index:2;}",
      "\t\t.nodesp {position:absolute;left:0px;top:0px;display:none;z-index:1}",
      "\t\t.aterr {position:absolute;left:0px;top:0px;display:none;z-index:1;}",
      "\t</style>",
      "</head>",
      "<body onload=\"doInit();\" onmouseup=\"try{doProgressBarMouseUp(event)}catch(e){}\" "
      "onmousemove=\"try{doProgressBarMouseMove(event)}catch(E){}\">",
      "<div id=\"divSplash\" class=\"splash\">",
      " <br>",
      "\tLoading data, please wait ...",
      "</div>",
      "<div id=\"divButtons\" class=\"buttons\">",
      boton("btnFirst", "doFirst", "ico_first.gif", "Move to start"),
      boton("btnRev", "doRev", "ico_rew.gif", "Rewind"),
      "\t<div id=\"divProgressBar\" class=\"progressBar\" onclick=\"doProgressBarClick(event)\">",
      "\t\t<div id=\"divProgressBarGrip\" class=\"progressBarGrip\" onmousedown=\"doProgressBarGripMouseDown(event)\" "
      "></div>",
      "\t</div>",
      boton("btnFf", "doFf", "ico_ff.gif", "Forward"),
      boton("btnLast", "doLast", "ico_last.gif", "Move to end"),
      boton("btnPlay", "doPlay", "ico_play.gif", "Start animation"),
      boton("btnPause", "doPause", "ico_pause.gif", "Pause animation", " style=\"margin:4px;margin-right:2px;\""),
      boton("btnStop", "doStop", "ico_stop.gif", "Stop animation"),
      boton("btnToggleLoop", "doToggleLoop", "ico_toggleloop.gif", "Set loop mode"),
      "\t&nbsp;Speed:<select id=\"cmbSpeed\" class=\"speed\" onchange=\"doChangeSpeed(this.value)\" >",
      "\t<option value=></option>\t</select>",
      "\t&nbsp;Time:<input type=\"text\" id=\"txtTime\" class=\"time\" readonly>",
      "</div>",
      "<div id=\"divCite\" class=\"cite\">",
      "\t<cite>Powered by <a href=\"https://senderix.org\" target=\"_blank\">Senderix</a></cite>",
      "\t<img src=\"https://senderix.org/senderixWEB.png\" width=\"153\" height=\"26\" alt=\"Senderix\">",
      "</div>",
      "   <!-- //track specific map -->",
      "        <img id=\"imgImagen\" class=\"imagen\" src=\"page.jpg\" border=\"0\" alt=\"\">",
      "",
      "   <!-- //track specific pilot 0 -->",
      "        <img id=\"sprite0\"  class=\"sprite\" src=\"p1.gif\" height=\"32\" width=\"37\" alt=\"\">",
      "        <img id=\"nodesp0\"  class=\"nodesp\" src=\"nod.gif\" height=\"32\" width=\"37\" alt=\"\">",
      "        <img id=\"aterr0\"  class=\"aterr\" src=\"att.gif\" height=\"32\" width=\"37\" alt=\"\">",
      "<div id=\"tooltip0\" class=\"tooltip\"> Pe\xF1" "a </div>",
      "<script language=\"javascript\" type=\"text/javascript\">",
      "<!--",
      "",
      "    //track variables",
      "   var bPageLoaded = false;",
      "   var bAnimationStarted = false;",
      "   var bProgressBarGridMove = false;",
      "   var bLoop = false;",
      "   var iCurrentSample = 0;",
      "   var iSpeed = 20;",
      "   var iMillisecondsFirstSample = " + primera + ";           // track specific",
      "   var iMillisecondsBetweenSamples = 10000;           // track specific",
      "   var iSamplesPerTrack =4;           // track specific",
      "   var iTracks = 1;           // track specific",
      "var x = new Array ();",
      "var y = new Array ();",
      "var despX = new Array ();",
      "var despY = new Array ();",
      "var sp = new Array ();",
      "var spd = new Array ();",
      "var spa = new Array ();",
      "var tooltipArray = new Array ();",
      "x[0] = new Array (10,10,20,30,40,-1);",
      "y[0] = new Array (20,20,30,40,50,-1);",
      "despX[0] = 8;",
      "despY[0] = 4;",
  };
  // Stops here if the page is too short; the loop below would otherwise read past the end of
  // `lineas`.
  ASSERT_GT(lineas.size(), esperadas.size());
  for (size_t i = 0; i < esperadas.size(); ++i) {
    EXPECT_EQ(lineas[i].first, esperadas[i]) << "line " << i + 1;
    EXPECT_EQ(lineas[i].second, "\r\n") << "line " << i + 1;
  }
  // Element lookups and element variables: LF CR.
  const std::vector<std::string> invertidas = {
      "for (var i=0; i<iTracks; i++) {",
      "\tsp[i] = document.getElementById(\"sprite\" + i);",
      "}",
      "for (var i=0; i<iTracks; i++) {",
      "   spd[i] = document.getElementById(\"nodesp\" + i);",
      "}",
      "for (var i=0; i<iTracks; i++) {",
      "\tspa[i] = document.getElementById(\"aterr\" + i);",
      "}",
      "for (var i=0; i<iTracks; i++) {",
      "\ttooltipArray[i] = document.getElementById(\"tooltip\" + i);",
      "}",
      "var divSplash = null;", "var divButtons = null;", "var divCite = null;", "var cmbSpeed = null;",
      "var chkLoop = null;", "var txtTime = null;", "var imgImagen = null;", "var btnFirst = null;",
      "var btnRev = null;", "var btnFf = null;", "var btnLast = null;", "var btnPlay = null;",
      "var btnPause = null;", "var btnStop = null;", "var btnToggleLoop = null;", "var divProgressBar = null;",
      "var divProgressBarGrip = null;",
  };
  // The same guard for both lists together, as the second one is read at an offset of the first
  // one's size.
  ASSERT_GT(lineas.size(), esperadas.size() + invertidas.size());
  for (size_t i = 0; i < invertidas.size(); ++i) {
    const auto& l = lineas[esperadas.size() + i];
    EXPECT_EQ(l.first, invertidas[i]) << "line " << esperadas.size() + i + 1;
    EXPECT_EQ(l.second, "\n\r") << "line " << esperadas.size() + i + 1;
  }
  // Searches the raw bytes, so the LF CR order is also confirmed without relying on how Lineas
  // splits the text.
  EXPECT_NE(bytes.find("for (var i=0; i<iTracks; i++) {\n\r"), std::string::npos);
  // The functions, in order, each closed; then the end, all CR LF.
  const std::vector<std::string> funciones = {
      "doInit()", "doChangeSpeed(value)", "doFirst()", "doRev()", "doFf()", "doLast()", "doPlay()", "doStop()",
      "doPause()", "doToggleLoop()", "doProgressBarGripMouseDown(event)", "doProgressBarClick(event)",
      "doProgressBarMouseMove(event)", "doProgressBarMouseUp()", "doShowSprites(bSetTimeout)",
      "doShowNextSprites()", "doShowProgressBar()", "getDelayBetweenSamples()", "getAbsoluteLeft(refObj)",
      "getAbsoluteTop(refObj)"};
  size_t f = 0;
  for (size_t i = esperadas.size() + invertidas.size(); i < lineas.size(); ++i) {
    EXPECT_EQ(lineas[i].second, "\r\n") << "line " << i + 1;
    // rfind with position 0 matches only at the start of the line, so the word inside a statement
    // is not taken for a new function.
    if (lineas[i].first.rfind("function ", 0) == 0) {
      ASSERT_LT(f, funciones.size());
      EXPECT_EQ(lineas[i].first, "function " + funciones[f] + " {");
      // Each function must follow directly on the closing brace of the one before, without a blank
      // line; the first follows the last element variable. Index i - 1 is always valid, since the
      // loop starts after the two lists above.
      EXPECT_EQ(lineas[i - 1].first, f == 0 ? "var divProgressBarGrip = null;" : "}");
      ++f;
    }
  }
  // The ASSERT inside the loop catches a function too many; this one catches one too few.
  EXPECT_EQ(f, funciones.size());
  const std::vector<std::string> fin = {"}", "// -->", "</script>", "</body>", "</html>"};
  for (size_t i = 0; i < fin.size(); ++i) EXPECT_EQ(lineas[lineas.size() - fin.size() + i].first, fin[i]);
  // Nine bytes: seven of the tag and the final CR LF, with nothing after them.
  EXPECT_EQ(bytes.substr(bytes.size() - 9), "</html>\r\n");

  // Beside it: the eleven images, as shipped; no sprite of its own.
  for (const char* n : TPaginaAnimacion::kImagenes_Fijas) {
    SCOPED_TRACE(n);
    EXPECT_EQ(test::Read_File(dir_.File(n)), test::Read_File(programa_.File(std::string("symbols/web/") + n)));
  }
  int ficheros = 0;
  for (const auto& e : fs::directory_iterator(dir_.Path())) ficheros += e.is_regular_file() ? 1 : 0;
  // The eleven images and the page itself. The map picture is only named in the page; Genera
  // neither needs it nor creates it.
  EXPECT_EQ(ficheros, 12);
}

// Markup characters become entities. Characters that ISO-8859-1 has become one byte, such as 0xD3,
// and the rest become decimal references: the euro sign is not in that set, so U+20AC is written
// as &#8364;.
TEST_F(PaginaEnDisco, NamesAreEscapedAndWrittenInIso88591) {
  struct Caso {
    const char* nombre;
    const char* escrito;
  };
  const Caso casos[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
      {"Óscar Núñez", "\xD3scar N\xFA\xF1" "ez"},
      {"Zoë 中文 €", "Zo\xEB &#20013;&#25991; &#8364;"},
  };
  TPaginaAnimacion p;
  for (const Caso& c : casos) {
    TVolAnimacioWeb* v = Vol(Hora(10, 0, 0), Hora(10, 10, 0), 60, 1, 1);
    v->Nombre.Asigna_Texto(c.nombre);
    p.Anyade_Vol(v);
  }
  // The name goes into an attribute here, so the quote must be escaped too or it would end src
  // early. The folder is dropped, and no such file needs to exist, as only the text is built.
  p.Asigna_Imagen_Mapa("/tmp/a\"b<c.jpg");
  const std::string t = p.Texto_Pagina();
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nombre);
    // The place in `casos` is also the track's number, because the tracks were added in that
    // order. The spaces around the name belong to the expected text.
    EXPECT_NE(t.find("<div id=\"tooltip" + std::to_string(i) + "\" class=\"tooltip\"> " + casos[i].escrito +
                     " </div>\r\n"),
              std::string::npos);
  }
  EXPECT_NE(t.find("src=\"a&quot;b&lt;c.jpg\""), std::string::npos);
  // Looks for the name's own tag with its content; a bare "<script" would also match the page's
  // real script element.
  EXPECT_EQ(t.find("<script>alert"), std::string::npos);
  // Nothing of the page is left in UTF-8.
  EXPECT_EQ(t.find("\xC3"), std::string::npos);
}

TEST_F(PaginaEnDisco, ABrowsersParserAndNodeReadThePage) {
  TPaginaAnimacion p;
  p.Asigna_Imagen_Mapa("page.jpg");
  for (const char* n : {"Ana <1>", "Bob & \"Co\"", "Peña"}) {
    // 30 minutes give 180 samples, the number that the run in node has to reach at the end.
    TVolAnimacioWeb* v = Vol(Hora(10, 0, 0), Hora(10, 30, 0), 60, 5, 5, n);
    p.Anyade_Vol(v);
  }
  DString error;
  const std::string fichero = dir_.File("page.html");
  ASSERT_TRUE(p.Genera(fichero.c_str(), error)) << error.Texto();
  // python3's HTML parser: the element ids, the label texts and the script.
  const std::string py = dir_.File("lee.py");
  // Arguments are the page, the file for ids and labels, and the file for the script. Ids are
  // gathered in document order, and the parser takes the contents of a script element as plain
  // text, so a "<" in a loop condition does not open a tag.
  test::Write_File(py, R"(import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.textos, self.script, self.en_script, self.div = [], [], '', False, None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if 'id' in a: self.ids.append(a['id'])
        self.en_script = tag == 'script'
        self.div = a.get('id') if tag == 'div' else None
    def handle_endtag(self, tag):
        self.en_script = False
        self.div = None
    def handle_data(self, d):
        if self.en_script: self.script += d
        elif self.div and self.div.startswith('tooltip'): self.textos.append(d.strip())
p = P()
p.feed(open(sys.argv[1], encoding='iso-8859-1').read())
p.close()
open(sys.argv[2], 'w', encoding='utf-8').write('\n'.join(p.ids) + '\n--\n' + '\n'.join(p.textos) + '\n')
open(sys.argv[3], 'w', encoding='utf-8').write(p.script)
)");
  const std::string ids = dir_.File("ids.txt"), js = dir_.File("page.js");
  // python3 is required: without it this fails, whereas a missing node only skips the rest.
  ASSERT_EQ(std::system(("python3 '" + py + "' '" + fichero + "' '" + ids + "' '" + js + "'").c_str()), 0);
  std::string esperado =
      "divSplash\ndivButtons\nbtnFirst\nbtnRev\ndivProgressBar\ndivProgressBarGrip\nbtnFf\nbtnLast\nbtnPlay\n"
      "btnPause\nbtnStop\nbtnToggleLoop\ncmbSpeed\ntxtTime\ndivCite\nimgImagen\n";
  // Each track brings its four elements together, sprite, nodesp, aterr and tooltip, before the
  // next track begins.
  for (int i = 0; i < 3; ++i)
    for (const char* n : {"sprite", "nodesp", "aterr", "tooltip"}) esperado += n + std::to_string(i) + "\n";
  // The "--" line parts the ids from the labels. The labels come back as the original names, which
  // shows that the escaping is undone by an ordinary parser.
  EXPECT_EQ(test::Read_File(ids), esperado + "--\nAna <1>\nBob & \"Co\"\nPeña\n");
  const std::string script = test::Read_File(js);
  EXPECT_NE(script.find("function getAbsoluteTop(refObj)"), std::string::npos);
  // Skipping leaves the test at this point, but the checks made with python3 have already run and
  // still count.
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node missing: the script's syntax is not checked";
  // --check only parses the script, so a syntax error is reported here, apart from faults that
  // show up when it runs.
  EXPECT_EQ(std::system(("node --check '" + js + "'").c_str()), 0);
  // And run in node over a few stand-in elements: the page plays to its end.
  const std::string corre = dir_.File("corre.js");
  test::Write_File(corre, R"(const fs = require('fs');
const els = {};
function el(id) {
  if (id === 'chkLoop') return null;
  if (!els[id]) els[id] = {id: id, style: {}, className: '', scrollWidth: 20, scrollHeight: 10, offsetLeft: 3,
    offsetParent: null, options: [], alt: '', remove: function(i) { this.options.splice(i, 1); },
    focus: function() {}};
  els[id].options.add = function(o) { els[id].options.push(o); };
  return els[id];
}
global.document = {getElementById: el, createElement: function() { return {}; }};
const timers = [];
global.setTimeout = function(f, ms) { timers.push(f); };
eval(fs.readFileSync(process.argv[2], 'latin1'));
doInit();
let pasos = 0;
while (timers.length && pasos < 100000) { timers.shift()(); pasos++; }
const opciones = els.cmbSpeed.options;
console.log([pasos, iCurrentSample, bAnimationStarted, opciones.length, opciones[0].value,
  opciones[opciones.length - 1].value, els.btnStop.className, sp[1].style.display, sp[1].style.left,
  tooltipArray[1].style.display].join(' '));
)");
  const std::string salida = dir_.File("salida.txt");
  ASSERT_EQ(std::system(("node '" + corre + "' '" + js + "' > '" + salida + "'").c_str()), 0);
  // 180 samples at 20 x: played to the end, stopped, the speed list from 50 to -50.
  EXPECT_EQ(test::Read_File(salida), "180 180 false 101 50 -50 buttonDisabled inline 26px inline\n");
}

TEST_F(PaginaEnDisco, SpritesComeFromTheIconsAsEightBitGifs) {
  // A 24-bit icon of 3 colours, one of 600 colours, and a missing one.
  auto icono = [&](const std::string& nombre, int colores) {
    TDibIGformat d;
    // 24 bits a pixel, so the source icons have no palette and the sprite's palette has to be
    // built from the pixels.
    EXPECT_TRUE(d.Crea(24, 20, 24));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        // The colours repeat along the rows: with `colores` at 3 the pixels run through (0,0,0),
        // (37,11,1) and (74,22,2).
        const int i = (y * 24 + x) % colores;
        d.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(i * 37 % 256), uint8_t(i * 11 % 256), uint8_t(i % 256)));
      }
    DString e;
    EXPECT_TRUE(d.Graba(nombre.c_str(), e)) << e.Texto();
  };
  // The capitals are deliberate: the sprite written from this icon is expected as "glider.gif".
  icono(programa_.File("icons/Glider.BMP"), 3);
  icono(dir_.File("rich.bmp"), 480);
  // It sits in the icon folder from the start, yet tracks 2 and 3 still get p1.gif. The file is
  // used only once Nom_Icono_Volando names it, further down.
  icono(programa_.File("icons/default.bmp"), 2);
  TPaginaAnimacion p;
  // One track for each way an icon can be given: a bare name looked up in the icon folder, a full
  // path, a path to nothing, and no icon at all.
  const std::vector<std::string> iconos = {"Glider.BMP", dir_.File("rich.bmp"), dir_.File("missing.bmp"), ""};
  for (const std::string& i : iconos) {
    TVolAnimacioWeb* v = Vol(Hora(10, 0, 0), Hora(10, 10, 0), 60, 1, 1);
    v->Icono.Asigna(i.c_str());
    p.Anyade_Vol(v);
  }
  // A folder of its own for the pages, because rich.bmp, one of the source icons, lies directly in
  // `dir_`.
  const std::string paginas = dir_.File("out");
  fs::create_directories(paginas);
  DString error;
  ASSERT_TRUE(p.Genera((paginas + "/Page.html").c_str(), error)) << error.Texto();
  const std::string t = test::Read_File(paginas + "/Page.html");
  // The sprite's name in lower case beside the page; a missing icon and no
  // configured default: the generic sprite.
  EXPECT_NE(t.find("<img id=\"sprite0\"  class=\"sprite\" src=\"glider.gif\""), std::string::npos);
  EXPECT_NE(t.find("<img id=\"sprite1\"  class=\"sprite\" src=\"rich.gif\""), std::string::npos);
  EXPECT_NE(t.find("<img id=\"sprite2\"  class=\"sprite\" src=\"p1.gif\""), std::string::npos);
  EXPECT_NE(t.find("<img id=\"sprite3\"  class=\"sprite\" src=\"p1.gif\""), std::string::npos);
  // Also the starting point for the second page, which goes to the same folder and is expected to
  // create this very file.
  EXPECT_FALSE(fs::exists(paginas + "/missing.gif"));
  struct Caso {
    const char* sprite;
    // Path under the program folder, or null for rich.bmp in `dir_`. Null also selects the looser
    // colour comparison below.
    const char* fuente;
  };
  for (const Caso& c : {Caso{"glider.gif", "icons/Glider.BMP"}, Caso{"rich.gif", nullptr}}) {
    SCOPED_TRACE(c.sprite);
    TDibIGformat leida, original;
    DString e;
    ASSERT_TRUE(leida.Lee((paginas + "/" + c.sprite).c_str(), e)) << e.Texto();
    EXPECT_LE(leida.Bits_Por_Pixel(), 8);
    EXPECT_EQ(leida.Ancho(), 24);
    EXPECT_EQ(leida.Alto(), 20);
    ASSERT_TRUE(original.Lee(c.fuente ? programa_.File(c.fuente).c_str() : dir_.File("rich.bmp").c_str(), e));
    // A coarse grid of 7 rows by 5 columns is compared, 35 pixels, not the whole image.
    for (int y = 0; y < 20; y += 3)
      for (int x = 0; x < 24; x += 5) {
        const TColorIG a = leida.Get_Pixel(x, y), b = original.Get_Pixel(x, y);
        if (c.fuente) {
          // Few colours: each kept exactly.
          EXPECT_EQ(a.valor & 0xFFFFFF, b.valor & 0xFFFFFF) << x << "," << y;
        } else {
          // Too many for a palette: 3 bits of red and green, 2 of blue.
          EXPECT_EQ(a.GetR() >> 5, b.GetR() >> 5);
          EXPECT_EQ(a.GetG() >> 5, b.GetG() >> 5);
          EXPECT_EQ(a.GetB() >> 6, b.GetB() >> 6);
        }
      }
  }
  // The configured default flying icon stands in for an icon that does not
  // read; the sprite keeps the track's icon name.
  config->Nom_Icono_Volando.Set_Valor("default.bmp");
  TPaginaAnimacion q;
  TVolAnimacioWeb* v = Vol(Hora(10, 0, 0), Hora(10, 10, 0), 60, 1, 1);
  v->Icono.Asigna(dir_.File("missing.bmp").c_str());
  q.Anyade_Vol(v);
  ASSERT_TRUE(q.Genera((paginas + "/q.html").c_str(), error)) << error.Texto();
  EXPECT_NE(test::Read_File(paginas + "/q.html").find("src=\"missing.gif\""), std::string::npos);
  TDibIGformat d;
  ASSERT_TRUE(d.Lee((paginas + "/missing.gif").c_str(), error)) << error.Texto();
  // A width of 24 shows the picture came from default.bmp; the generic sprite is 37 wide.
  EXPECT_EQ(d.Ancho(), 24);
}

TEST_F(PaginaEnDisco, FailuresNameWhatWasNotWritten) {
  // Builds a fresh page for each attempt, so nothing from one failed Genera carries over into the
  // next.
  auto pagina = [] {
    auto p = std::make_unique<TPaginaAnimacion>();
    p->Anyade_Vol(Vol(Hora(10, 0, 0), Hora(10, 10, 0), 60, 1, 1));
    return p;
  };
  DString error;
  // The page cannot be created: language line 51 with the name.
  const std::string sin_carpeta = dir_.File("no/such/page.html");
  EXPECT_FALSE(pagina()->Genera(sin_carpeta.c_str(), error));
  std::string esperado = Idioma_DorodEDE.Texto(51);
  // The language line holds a "%s" of two characters, which is replaced by the full path exactly
  // as it was given to Genera.
  esperado.replace(esperado.find("%s"), 2, sin_carpeta);
  EXPECT_EQ(std::string(error.Texto()), esperado);

  // A page name without a folder: the page is written where it stands, and
  // the images are not.
  // The reason speaks the chosen language.
  for (const auto& [idioma, texto] :
       {std::pair{1, "Error: path de destino nulo."}, std::pair{0, "Error: the destination folder is empty."}}) {
    // The order of the pairs matters: the round with 0 comes last and leaves English chosen, and
    // the messages compared further down are in English.
    ASSERT_TRUE(test::Pon_Idioma(idioma));
    char actual[4096];
    ASSERT_NE(getcwd(actual, sizeof actual), nullptr);
    // The page name has no folder, so it is written to the current one; moving there first makes
    // it land in `dir_`.
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    // The result is kept and checked only after the second chdir. An ASSERT here could leave the
    // test early, with the whole program still in the wrong folder.
    const bool ok = pagina()->Genera("plain.html", error);
    ASSERT_EQ(chdir(actual), 0);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(error.Texto(), texto);
    EXPECT_TRUE(fs::exists(dir_.File("plain.html")));
    EXPECT_FALSE(fs::exists(dir_.File("p1.gif")));
  }

  // A fixed image missing from the program: the ones before it are copied,
  // the ones after it are not.
  fs::remove(programa_.File("symbols/web/ico_last.gif"));
  // Each failure gets its own output folder, so an image left by an earlier attempt cannot pass
  // for one written now.
  const std::string b = dir_.File("b");
  fs::create_directories(b);
  EXPECT_FALSE(pagina()->Genera((b + "/page.html").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "File not found: " + programa_.File("symbols/web/ico_last.gif"));
  // The page is written before the images are copied, so it is there even when Genera returns
  // false.
  EXPECT_TRUE(fs::exists(b + "/page.html"));
  // These two files stand on either side of ico_last.gif in the order of copying, and show that
  // the first failure ends it.
  EXPECT_TRUE(fs::exists(b + "/ico_first.gif"));
  EXPECT_FALSE(fs::exists(b + "/ico_pause.gif"));

  // A copy that cannot be written (a folder stands in its place).
  fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data/symbols/web/ico_last.gif", programa_.File("symbols/web/ico_last.gif"));
  const std::string c = dir_.File("c");
  // Creates the output folder and, inside it, a folder with the image's name, so opening that path
  // as a file has to fail.
  fs::create_directories(c + "/nod.gif");
  EXPECT_FALSE(pagina()->Genera((c + "/page.html").c_str(), error));
  const std::string texto = error.Texto();
  // Only the beginning is compared, as the number after "(error " comes from the system and may
  // differ.
  EXPECT_EQ(texto.rfind("Error copying the file " + programa_.File("symbols/web/nod.gif") + " to " + c +
                            "/nod.gif (error ",
                        0),
            0u)
      << texto;
  // p1.gif is copied before nod.gif and att.gif after it, so one is present and the other is not.
  EXPECT_TRUE(fs::exists(c + "/p1.gif"));
  EXPECT_FALSE(fs::exists(c + "/att.gif"));
}

// Reads the images straight from the source tree, without the fixture, so a damaged or resized
// shipped file is found here and not through the page tests.
TEST(ImagenesWeb, TheShippedImagesReadBackAtTheirSizes) {
  for (const char* n : TPaginaAnimacion::kImagenes_Fijas) {
    SCOPED_TRACE(n);
    TDibIGformat d;
    DString e;
    const std::string f = std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/web/" + n;
    ASSERT_TRUE(d.Lee(f.c_str(), e)) << e.Texto();
    // The "ico_" prefix tells the 20 x 20 buttons from the sprites, which are 37 x 32 like the
    // width and height written in the page's img tags. An image with another size needs its own
    // case here.
    const bool boton = std::string(n).rfind("ico_", 0) == 0;
    EXPECT_EQ(d.Ancho(), boton ? 20 : 37);
    EXPECT_EQ(d.Alto(), boton ? 20 : 32);
    // Not blank: a drawing in the page's green (buttons) or in colour.
    int marcados = 0;
    // Counts the pixels that are not pure white; more than 10 are enough to tell a drawing from an
    // empty picture.
    for (int y = 0; y < d.Alto(); ++y)
      for (int x = 0; x < d.Ancho(); ++x) marcados += (d.Get_Pixel(x, y).valor & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(marcados, 10);
  }
}

// ---------------------------------------------------------------- table page

TEST(PaginaWebTabla, TablesAreWrittenByteForByte) {
  // Common to all cases. The title is escaped in it, and the page states UTF-8, unlike the
  // animation page, so accented letters stay as they are.
  const std::string inicio =
      "<html>\r\n<head>\r\n<meta name=\"GENERATOR\" content=\"Senderix\">\r\n<meta charset=\"utf-8\">\r\n"
      "<title>Lista &amp; &lt;1&gt;</title>\r\n</head>\r\n<body>\r\n";
  // Kept apart from `inicio` because a page without rows has no table at all, not even the
  // headings.
  const std::string tabla = "<table border=\"1\" cellspacing=\"1\" width=\"100%\" id=\"AutoNumber1\">\r\n";
  struct Caso {
    const char* nombre;
    // Heading and weight. The written width is the column's share of all weights in whole percent:
    // 50 and 150 give 25 and 75, three equal ones give 33 each, and weights that add up to 0 give
    // 0.
    std::vector<std::pair<const char*, int>> columnas;
    // Fields are separated by tabs. Fields beyond the last column are dropped, so "1\t2\t3" loses
    // its 3, and missing ones become blank cells. Without columns each row is still written,
    // empty, and so is the heading row.
    std::vector<const char*> filas;
    std::string cuerpo;
  };
  const std::vector<Caso> casos = {
      {"columns, no rows", {{"A", 100}, {"B", 100}}, {}, ""},
      {"short, long and empty fields",
       {{"Name", 50}, {"Peña", 150}},
       {"x", "1\t2\t3", "\t\tz", "a<b>\t\"q\""},
       tabla +
           "<tr>\r\n   <td width=\"25\">&nbsp;Name</td>\r\n   <td width=\"75\">&nbsp;Peña</td>\r\n</tr>\r\n"
           "<tr>\r\n   <td width=\"25\">&nbsp;x</td>\r\n   <td width=\"75\">&nbsp;</td>\r\n</tr>\r\n"
           "<tr>\r\n   <td width=\"25\">&nbsp;1</td>\r\n   <td width=\"75\">&nbsp;2</td>\r\n</tr>\r\n"
           "<tr>\r\n   <td width=\"25\">&nbsp;</td>\r\n   <td width=\"75\">&nbsp;</td>\r\n</tr>\r\n"
           "<tr>\r\n   <td width=\"25\">&nbsp;a&lt;b&gt;</td>\r\n   <td width=\"75\">&nbsp;&quot;q&quot;</td>\r\n"
           "</tr>\r\n"},
      {"weights of 0", {{"A", 0}, {"B", 0}}, {"1\t2"},
       tabla + "<tr>\r\n   <td width=\"0\">&nbsp;A</td>\r\n   <td width=\"0\">&nbsp;B</td>\r\n</tr>\r\n"
               "<tr>\r\n   <td width=\"0\">&nbsp;1</td>\r\n   <td width=\"0\">&nbsp;2</td>\r\n</tr>\r\n"},
      {"three columns", {{"A", 1}, {"B", 1}, {"C", 1}}, {"\t\t"},
       tabla + "<tr>\r\n   <td width=\"33\">&nbsp;A</td>\r\n   <td width=\"33\">&nbsp;B</td>\r\n"
               "   <td width=\"33\">&nbsp;C</td>\r\n</tr>\r\n"
               "<tr>\r\n   <td width=\"33\">&nbsp;</td>\r\n   <td width=\"33\">&nbsp;</td>\r\n"
               "   <td width=\"33\">&nbsp;</td>\r\n</tr>\r\n"},
      {"no columns", {}, {"a\tb", "c"}, tabla + "<tr>\r\n</tr>\r\n<tr>\r\n</tr>\r\n<tr>\r\n</tr>\r\n"},
  };
  test::Temp_Dir dir;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new page for every case, as columns and rows add up in the object.
    TPaginaWEBTabla p("Lista & <1>");
    for (const auto& [n, w] : c.columnas) p.Anade_Columna(n, w);
    for (const char* f : c.filas) p.Anade_Fila(f);
    const std::string fichero = dir.File("t.html");
    ASSERT_TRUE(p.Graba(fichero.c_str()));
    // The same file is used each time, so Graba has to replace the old contents. After the rows
    // comes a single space and nothing else: no closing tag for table, body or html.
    EXPECT_EQ(test::Read_File(fichero), inicio + c.cuerpo + " ");
  }
  TPaginaWEBTabla p("x");
  // With the folder missing, Graba reports the failure through its result and creates nothing.
  EXPECT_FALSE(p.Graba(dir.File("no/such/t.html").c_str()));
  EXPECT_FALSE(fs::exists(dir.File("no/such/t.html")));
}

// Markup rows (pictures, indents) keep their markup; the headings of the same
// table are still escaped, and a plain row after them still is.
TEST(PaginaWebTabla, MarkupRowsAreWrittenAsGiven) {
  TPaginaWEBTabla p("t");
  p.Anade_Columna("<a>", 50);
  p.Anade_Columna("", 50);
  // The tab still divides the cells, and each cell still gets its own leading &nbsp;, so the four
  // given here come out as five.
  p.Anade_Fila_Html("&nbsp;&nbsp;&nbsp;&nbsp;Icon\t<img border=\"0\" src=\"a.bmp\" width=\"32\" height=\"32\">");
  p.Anade_Fila("<b>\tx");
  const std::string cuerpo = p.Pagina().Texto();
  const std::string esperado =
      "<tr>\r\n   <td width=\"50\">&nbsp;&lt;a&gt;</td>\r\n   <td width=\"50\">&nbsp;</td>\r\n</tr>\r\n"
      "<tr>\r\n   <td width=\"50\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Icon</td>\r\n"
      "   <td width=\"50\">&nbsp;<img border=\"0\" src=\"a.bmp\" width=\"32\" height=\"32\"></td>\r\n</tr>\r\n"
      "<tr>\r\n   <td width=\"50\">&nbsp;&lt;b&gt;</td>\r\n   <td width=\"50\">&nbsp;x</td>\r\n</tr>\r\n";
  // Comes before the subtraction below, which is unsigned and would wrap round to a huge position
  // if the text were shorter than expected.
  ASSERT_GE(cuerpo.size(), esperado.size());
  // Only the tail is compared, as the head is covered above. Pagina() ends right after the last
  // row; the final space appears in the file that Graba writes.
  EXPECT_EQ(cuerpo.substr(cuerpo.size() - esperado.size()), esperado);
}

TEST(PaginaWebTabla, PythonsParserReadsTheCellsBack) {
  TPaginaWEBTabla p("Flights");
  p.Anade_Columna("Pilot", 100);
  p.Anade_Columna("Km", 100);
  p.Anade_Fila("Ana <b>\t12.5");
  // One field for two columns, to see the missing cell come back as a blank one.
  p.Anade_Fila("Peña & Co");
  test::Temp_Dir dir;
  ASSERT_TRUE(p.Graba(dir.File("t.html").c_str()));
  // Non-breaking spaces are turned into "_" so that the blank put before each cell can be seen in
  // the result. The cells are joined by "|", headings first, then row by row.
  test::Write_File(dir.File("lee.py"), R"(import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.celdas, self.en = [], False
    def handle_starttag(self, tag, attrs): self.en = tag == 'td'
    def handle_endtag(self, tag): self.en = False
    def handle_data(self, d):
        if self.en: self.celdas.append(d.replace('\xa0', '_'))
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
open(sys.argv[2], 'w', encoding='utf-8').write('|'.join(p.celdas))
)");
  // Arguments are the script, the page and the file for the result; the quotes keep a folder name
  // with spaces in one piece.
  ASSERT_EQ(std::system(("python3 '" + dir.File("lee.py") + "' '" + dir.File("t.html") + "' '" + dir.File("c.txt") + "'")
                            .c_str()),
            0);
  // Six cells, three rows of two: each begins with the "_" of its &nbsp;, the names are back in
  // their unescaped form, and the lone "_" at the end is the cell that had no field.
  EXPECT_EQ(test::Read_File(dir.File("c.txt")), "_Pilot|_Km|_Ana <b>|_12.5|_Peña & Co|_");
}

}  // namespace
