// Scripts run by the program's own host on a real viewer: variables and their
// copy or share rules, objects, the command tables of Senderix and
// VetraScript with their errors, the host's callbacks (recorded), references
// to closed elements, and HTML templates expanded into files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "../view/Visor_util.h"
#include "Balizas.h"
#include "Datos_script.h"
#include "Fichero_idioma.h"
#include "Rect_coord.h"
#include "Version_programa.h"
#include "Vetrascript.h"
#include "Vetrascript_html.h"
#include "Vol_gps.h"

namespace {

using mapa_test::En_Metros;

// Answers the input question with a scripted text (or cancels).
class Guion_Entrada : public test::Dialogos_Guion {
 public:
  // Answers are used from the front, one per question. An empty list means the next question is
  // cancelled, which is the state a test gets if it sets nothing.
  std::vector<std::string> Respuestas;
  std::vector<std::string> Preguntas;
  // The question is recorded before the list of answers is looked at, so a cancelled question
  // leaves its entry too. On entry valor still holds the text the script proposed, which is why it
  // can be recorded as the third part; on a cancel it is left unchanged.
  bool Input_Query(const std::string& caption, const std::string& prompt, std::string& valor) override {
    Preguntas.push_back(caption + "|" + prompt + "|" + valor);
    if (Respuestas.empty()) return false;
    valor = Respuestas.front();
    Respuestas.erase(Respuestas.begin());
    return true;
  }
};

// Fixture with one interpreter tied to a real viewer. Corre runs a script on it, and Valor, Numero
// and Texto then read the variables it left, while llamadas and guion hold what the host and the
// dialogs were asked for. The interpreter lasts for the whole test, so a later script sees the
// variables of the earlier ones.
class Anfitrion : public visor_test::Entorno {
 protected:
  // Declared before the viewer, which takes its address when it is built, and so destroyed after
  // it. The view is 400 by 300 pixels, and the zoom test relies on that size.
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  TVetraScript s;
  // Every host call as "command id|text" (text "null" for none), "repaint n", ...
  std::vector<std::string> llamadas;
  // Shared with the platform while the test runs. The test keeps this pointer so that it can queue
  // answers and read the recorded questions and boxes.
  std::shared_ptr<Guion_Entrada> guion = std::make_shared<Guion_Entrada>();
  // The handler that was installed before SetUp, kept so that TearDown can put it back and later
  // tests do not get this fixture's scripted answers.
  std::shared_ptr<plat::Dialog_Handler> anterior_;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    anterior_ = plat::Set_Dialog_Handler(guion);
    s.Visor = &visor;
    // Records the command and returns no element, so by default a command gives the script no
    // object. A null text is written as "null", which keeps it apart from an empty text: "command
    // 556|null|0" against "command 556||0". Tests that need an element back, or a side effect,
    // replace this callback and then record nothing here.
    s.OnCommand = [this](void*, int id, const char* texto, uint8_t flag) -> TElementoGPS* {
      llamadas.push_back("command " + std::to_string(id) + "|" + (texto ? texto : "null") + "|" +
                         std::to_string(flag));
      return nullptr;
    };
    s.OnRepaint = [this](int n) { llamadas.push_back("repaint " + std::to_string(n)); };
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the dialog handler first, then the base fixture.
    plat::Set_Dialog_Handler(anterior_);
    visor_test::Entorno::TearDown();
  }

  // Gives "ok" or the error text, so that a single comparison covers both outcomes and a failing
  // test prints the script's own error.
  std::string Corre(const char* texto) {
    DString error;
    if (s.Ejecuta(DString(texto), error)) return "ok";
    return error.A_AnsiString();
  }
  // Null has two meanings here: there is no such variable, or its value is an object that is not a
  // TVarVetra, such as the viewer or a track. Tests on objects compare the pointer from
  // Valor_Variable instead.
  TVarVetra* Valor(const char* nombre) {
    TElementoGPS* e = s.Valor_Variable(DString(nombre));
    return dynamic_cast<TVarVetra*>(e);
  }
  // A missing variable is reported with EXPECT because ASSERT can only be used in functions that
  // return void. The odd value returned then makes the caller's comparison fail as well, without
  // reading through a null pointer.
  double Numero(const char* nombre) {
    TVarVetra* v = Valor(nombre);
    EXPECT_NE(v, nullptr) << nombre;
    return v ? v->Numero : -1e300;
  }
  // Works like Numero, with "?" as the value for a variable that is missing or is an object.
  std::string Texto(const char* nombre) {
    TVarVetra* v = Valor(nombre);
    EXPECT_NE(v, nullptr) << nombre;
    return v ? std::string(v->Texto.Vista()) : "?";
  }
  // A track of n points stepping 100 m east, in the document.
  TVolGPS* Track(int n) {
    // The points lie at 0, 100, 200 m and so on, so n points span (n - 1) * 100 m: Track(11) is
    // one kilometre long. The track is built with the viewer's own collection and then loaded into
    // the document, and the tests use the returned pointer without deleting it.
    auto* t = new TVolGPS(&visor.Vuelos);
    for (int i = 0; i < n; ++i) {
      auto* p = new TPuntVol(t);
      p->Coord = En_Metros(i * 100.0, 0);
      t->Inserta_Punto(p, -1, false);
    }
    t->Fichero.Asigna("t.trk");
    visor.Anyade_Elemento_Cargado(t);
    return t;
  }
};

TEST_F(Anfitrion, NumbersAndTextsAreCopiedCoordinatesShared) {
  // q takes the number at the moment of the assignment, so it stays 5 when p becomes 6.
  EXPECT_EQ(Corre("p = 5; q = p; p = 6;"), "ok");
  EXPECT_EQ(Numero("q"), 5);
  EXPECT_EQ(Numero("p"), 6);
  EXPECT_EQ(Corre("a = \"x\"; b = a; a = \"y\";"), "ok");
  EXPECT_EQ(Texto("b"), "x");
  // Here d = c makes a second name for the same object. Longitude and latitude are set through c
  // after that assignment and must still be read through d, which a copy would not show.
  EXPECT_EQ(Corre("c = Senderix.new(\"TCoord\"); d = c; c.lon = 2; c.lat = 10; e = d.lat; f = d.lon;"), "ok");
  EXPECT_NEAR(Numero("e"), 10, 1e-9);
  EXPECT_NEAR(Numero("f"), 2, 1e-9);
  // The same pointer under both names proves the sharing directly, not just equal values.
  EXPECT_EQ(s.Valor_Variable(DString("c")), s.Valor_Variable(DString("d")));
  // The debugger's texts: a text as itself, a number with one decimal.
  EXPECT_EQ(Corre("n = 3;"), "ok");
  const int i = s.Busca_Variable(DString("n"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(s.Variable(i).Texto_Valor().A_AnsiString(), "3.0");
  EXPECT_EQ(s.Variable(s.Busca_Variable(DString("b"))).Texto_Valor().A_AnsiString(), "x");
  // Variable names are matched with their case: n exists at this point, yet N is not found and
  // gives -1.
  EXPECT_EQ(s.Busca_Variable(DString("N")), -1);
}

TEST_F(Anfitrion, TheNameSenderixAlwaysMeansTheDocument) {
  // An assignment to it makes a variable that can never be read.
  EXPECT_EQ(Corre("Senderix = 5; x = Senderix;"), "ok");
  // The variable is really stored and can be found by its index, but reading the name goes to the
  // document first. That is why x below receives the viewer and not 5.
  EXPECT_GE(s.Busca_Variable(DString("Senderix")), 0);
  EXPECT_EQ(s.Valor_Variable(DString("x")), static_cast<TElementoGPS*>(&visor));
  // Without a viewer the name denotes nothing.
  TVetraScript solo;
  // With no viewer set, the name is not an error for this lookup: it gives null.
  EXPECT_EQ(solo.Valor_Variable(DString("Senderix")), nullptr);
}

// A name of 5000 characters would be cut by a text buffer of fixed size. The three scripts go
// through the three errors that quote a name: variable, function and type for new.
TEST_F(Anfitrion, ErrorTextsHoldLongNamesWhole) {
  const std::string nombre(5000, 'v');
  EXPECT_EQ(Corre(("x = " + nombre + ";").c_str()), "Unknown variable '" + nombre + "' ");
  EXPECT_EQ(Corre(("Senderix." + nombre + "();").c_str()), "Unknown function '" + nombre + "' ");
  EXPECT_EQ(Corre(("a = Senderix.new(\"" + nombre + "\");").c_str()), "Unknown type for new '" + nombre + "' ");
}

TEST_F(Anfitrion, ObjectsNamesAndCallsFailWithTheirTexts) {
  struct Caso {
    const char* script;
    // The exact error text, "ok" for a run that must succeed, or null for a run that must fail
    // with some text that is not pinned.
    const char* resultado;
  };
  // The texts are compared whole, including their spelling and the space at the end. The first two
  // cases form a pair: the bare word TArray is an unknown variable, while the bare word TBroadcast
  // is accepted because the host reads it as a text. The web commands fail here because no case
  // turns on Web_Disponible.
  const Caso casos[] = {
      {"a = Senderix.new(TArray);", "Unknown variable 'TArray' "},
      {"a = Senderix.new(TBroadcast); a.Id = \"i\"; a.Web = \"w\"; Senderix.StartBroadcast(a);", "ok"},
      {"a = Senderix.new(\"TArray\"); n = a.Count();", "ok"},
      {"a = Senderix.new(\"TFoo\");", "Unknown type for new 'TFoo' "},
      {"foo(1);", "Alone Functions not allowed"},
      {"x = y;", "Unknown variable 'y' "},
      {"Senderix.Nada();", "Unknown function 'Nada' "},
      {"VetraScript.Nada();", "Unknown function 'Nada' "},
      {"Senderix.Exec();", "Need parameters in Exec command."},
      {"Senderix.Open(\"a\", \"b\");", "Too few parametes in call to 'Open' "},
      {"Senderix.MessageBox(3);", "Should be String!"},
      {"Senderix.MessageBox(\"a\", \"b\");", "Too few parametes in call to 'MessageBox' "},
      {"Senderix.Warning(\"a\");", "Too few parametes in call to 'Warning' "},
      {"Senderix.ZoomPercent(\"a\");", "Should be Numeric!"},
      {"Senderix.ZoomTo(3, 0);", "Should be an Object!"},
      {"Senderix.LandAltitude(3);", "Error reading coordinate."},
      {"Senderix.ExportGraph(Senderix, \"a.png\", 10, 10);", "Function not available in this version: ExportGraph"},
      {"Senderix.Export2DViewEx(Senderix, \"a.png\", 10, 10);",
       "Function not available in this version: Export2DViewEx"},
      {"Senderix.DownloadMap(\"x\");", "Function not available in this version: DownloadMap"},
      {"Senderix.ConfigComm(1, \"a\", \"b\", 2);", "Function not available in this version: ConfigComm"},
      {"Senderix.OpenWebPage(\"http://x\");", "Function not available in this version: OpenWebPage"},
      {"Senderix.CloseWeb();", "Function not available in this version: CloseWeb"},
      {"VetraScript.ObjectAtPtr(999);", "Invalid object"},
      {"a = {};", "{} Not admited in assing."},
      {"VetraScript.Echo(\"a\"); VetraScript.Exit(); VetraScript.Echo(\"b\");", "ok"},
      {"VetraScript.SetProjection(\"nothing at all\", \"\"); ", nullptr},
      {"p = Senderix.new(\"TCoord\"); x = p.x;", "Projection Not defined!"},
      {"p = Senderix.new(\"TCoord\"); x = p.Nada;", "Error reading property."},
      {"p = Senderix.new(\"TCoord\"); x = p.Coord.lat.lon;", "Invalid property in Coord"},
      {"p = Senderix.new(\"TArray\"); x = p.Nada;", "Unknown propery 'Nada' "},
      {"p = Senderix.new(\"TArray\"); p.Description = p;", "Numeric or string property required."},
      {"Senderix.Config.Vistas = 1;", "Wrong Config Property"},
      {"Senderix.Config.Nada.Nada = 1;", "Error In Config"},
  };
  for (const Caso& c : casos) {
    // A new interpreter for each case, since variables outlive a run: with a shared one, a name
    // defined by one case could hide an "Unknown variable" error expected in another. No callbacks
    // are set on it, so the cases that succeed do so without a host listening.
    TVetraScript nuevo;
    nuevo.Visor = &visor;
    DString error;
    const bool ok = nuevo.Ejecuta(DString(c.script), error);
    // The null check comes first because building a std::string from a null pointer is undefined.
    if (c.resultado && std::string(c.resultado) == "ok") {
      EXPECT_TRUE(ok) << c.script << ": " << error.Texto();
    } else {
      EXPECT_FALSE(ok) << c.script;
      if (c.resultado) EXPECT_EQ(error.A_AnsiString(), c.resultado) << c.script;
      else EXPECT_FALSE(error.Es_Vacia()) << c.script;
    }
  }
}

// Everything runs as one script, so the test also pins the order in which the host is called.
TEST_F(Anfitrion, CommandsReachTheHostWithTheirIdsAndTexts) {
  EXPECT_EQ(Corre("Senderix.Exec(1001); Senderix.Exec(0xff, \"a\", 3); Senderix.Open(); Senderix.Open(\"f.gpx\");"
                  "Senderix.CloseAll(); Senderix.DownloadTrack(\"x\"); Senderix.BringToFront(\"m\");"
                  "Senderix.NewVectorMap(\"v.vmp\"); Senderix.Export2DView(\"o.png\");"
                  "Senderix.UnifyMaps(\"m.map\", \"i.png\", 2.5, 80, 7); Senderix.Repaint2D();"
                  "Senderix.Convert(\"a\", \"b\"); Senderix.ZoomMPix(3); Senderix.DownloadTrackGPS();"
                  "Senderix.OpenWebPageExternaly(\"u\");"
                  "c = Senderix.new(\"TBroadcast\"); c.Id = \" i \"; c.Name = \"n\"; Senderix.StartBroadcast(c);"),
            "ok");
  // Not every statement leaves an entry: Convert, ZoomMPix, DownloadTrackGPS and
  // OpenWebPageExternaly run without calling the host. The third argument of Exec does not reach
  // the flag, which stays 0. UnifyMaps joins its arguments with commas, writes the two numbers
  // with six decimals and turns the final 7 into 1. StartBroadcast sends the Id with its spaces
  // kept and a comma, and the Name does not appear.
  const std::vector<std::string> esperadas = {
      "command 1001||0",      "command 255|a|0",     "command 554|null|0",   "command 554|f.gpx|0",
      "command 503|null|0",   "command 1001|x|0",    "command 358|m|0",      "command 314|v.vmp|0",
      "command 550|o.png|0",  "command 317|m.map,i.png,2.500000,80.000000,1|0",
      "repaint 0",            "command 258| i ,|0"};
  EXPECT_EQ(llamadas, esperadas);
  // With the web frame present the web commands go to the host as well; an
  // empty address closes the frame like CloseWeb.
  llamadas.clear();
  // The same calls end with "Function not available in this version" in the error table, where
  // this flag is left alone.
  s.Web_Disponible = true;
  EXPECT_EQ(Corre("Senderix.OpenWebPage(\"\"); Senderix.CloseWeb(); Senderix.OpenWebPage(\"http://a\");"), "ok");
  EXPECT_EQ(llamadas, (std::vector<std::string>{"command 556||0", "command 556|null|0", "command 556|http://a|0"}));
  // A command's element comes back as an object.
  TVolGPS* t = Track(3);
  // Replaces the recording callback, so this Exec adds nothing to llamadas. Reading e.visible in
  // the script shows that the returned element can be used as an object and not merely stored.
  s.OnCommand = [t](void*, int, const char*, uint8_t) -> TElementoGPS* { return t; };
  EXPECT_EQ(Corre("e = Senderix.Exec(5); v = e.visible;"), "ok");
  EXPECT_EQ(s.Valor_Variable(DString("e")), t);
}

TEST_F(Anfitrion, IntegerArgumentsAndInterpreterFunctions) {
  // The conversion accepts hexadecimal, drops the decimals towards zero (-2.7 gives -2, not -3)
  // and stops at the largest int when the number is too big: 99999999999 gives 2147483647.
  EXPECT_EQ(TVetraScript::Entero_Texto(DString("0xff")), 255);
  EXPECT_EQ(TVetraScript::Entero_Texto(DString("-2.7")), -2);
  EXPECT_EQ(TVetraScript::Entero_Texto(DString("7.9")), 7);
  EXPECT_EQ(TVetraScript::Entero_Texto(DString("-2.70000000")), -2);
  EXPECT_EQ(TVetraScript::Entero_Texto(DString("99999999999")), 2147483647);
  // A range of one value, (5, 5), must give that value, and a reversed range, (5, 4), gives its
  // first argument. Only (1, 3) is left to chance, so it is checked by its bounds.
  EXPECT_EQ(Corre("a = VetraScript.CreateRandom(5, 5); b = VetraScript.CreateRandom(5, 4);"
                  "c = VetraScript.CreateRandom(1, 3); v = VetraScript.GetVersion();"),
            "ok");
  EXPECT_EQ(Numero("a"), 5);
  EXPECT_EQ(Numero("b"), 5);
  EXPECT_GE(Numero("c"), 1);
  EXPECT_LE(Numero("c"), 3);
  EXPECT_EQ(Numero("v"), Version_Numero);
  // The program is 6.40: 6.4 and 6.399 (truncated to 640) pass, 6.41 and 6.5 do not.
  EXPECT_EQ(Corre("VetraScript.RequiredVersion(6.4); VetraScript.RequiredVersion(6.39999);"), "ok");
  for (const char* v : {"VetraScript.RequiredVersion(6.41);", "VetraScript.RequiredVersion(6.5);"})
    EXPECT_EQ(Corre(v), "This VetraScript is designed for a newer version or Senderix") << v;
  // Echo expands a whole language reference only.
  s.Texto_Salida.Vacia();
  EXPECT_EQ(Corre("VetraScript.Echo(\"{A1}\"); VetraScript.Echo(\"|x{A1}\"); i = Senderix.Idioma(\"A1\");"), "ok");
  const std::string linea1 = Idioma_Def_GPS.Seccion(0) ? "" : "";
  DString a1("{A1}");
  Idioma_Def_GPS.Expande_Referencia(a1);
  // Makes sure the reference has an entry in the loaded language. Otherwise the comparisons below
  // would also hold if nothing were expanded.
  EXPECT_NE(a1.A_AnsiString(), "{A1}");
  // The output of both Echo calls is joined in order, with nothing added between them. The second
  // text keeps its {A1} because other characters come before it.
  EXPECT_EQ(s.Texto_Salida.A_AnsiString(), a1.A_AnsiString() + "|x{A1}");
  EXPECT_EQ(Texto("i"), a1.A_AnsiString());
  (void)linea1;
  // The product, a temporary name, a field caption, the live position.
  EXPECT_EQ(Corre("p = Senderix.ProductTypeID(); f = Senderix.NewTempFileName(\"xyz\");"
                  "m = Senderix.IsMovingMapOn(); n = Senderix.PropertyName(2301);"),
            "ok");
  EXPECT_EQ(Numero("p"), Edicion_Compilada);
  EXPECT_NE(Texto("f").find(".xyz"), std::string::npos);
  EXPECT_EQ(Numero("m"), 0);
  EXPECT_FALSE(Texto("n").empty());
  // Keeps the wait for a live position short, as the test supplies none. The call still returns a
  // coordinate instead of failing, and its longitude of 200 lies outside the valid range of -180
  // to 180, so it cannot be taken for a real place.
  s.Espera_Posicion_ms = 1;
  EXPECT_EQ(Corre("c = Senderix.MovingMapCoord(); x = c.lon;"), "ok");
  EXPECT_EQ(Numero("x"), 200);
}

TEST_F(Anfitrion, DialogsGoThroughThePlatform) {
  // Only one answer is queued: the first InputUser takes it, and the second, further down, finds
  // the list empty and is cancelled.
  guion->Respuestas = {"Pedro"};
  EXPECT_EQ(Corre("Senderix.MessageBox(\"hola\"); n = Senderix.InputUser(\"Name?\", \"Juan\");"), "ok");
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Texto, "hola");
  EXPECT_EQ(guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(Texto("n"), "Pedro");
  ASSERT_EQ(guion->Preguntas.size(), 1u);
  // The proposed text reaches the dialog as its initial value, under the same caption as the
  // message box.
  EXPECT_EQ(guion->Preguntas[0], std::string(Idioma_DorodEDE.Texto(1)) + "|Name?|Juan");
  // Cancelling is not returned to the script as an empty text. It ends the run with an error, so m
  // = 1 is never reached and the next check finds no such variable.
  EXPECT_EQ(Corre("n = Senderix.InputUser(\"Name?\", \"Juan\"); m = 1;"), "Script Stopped InputUser");
  EXPECT_EQ(s.Busca_Variable(DString("m")), -1);
}

TEST_F(Anfitrion, TracksAndWaypointListsStayInTheDocument) {
  // The count is taken first, so the test does not depend on how many tracks the viewer starts
  // with.
  const int tracks = visor.Vuelos.Num_Tracks();
  {
    // The interpreter lives only in this block. The checks below run after it is destroyed, so
    // they show that the document keeps the track when the script and its variables are gone.
    TVetraScript local;
    local.Visor = &visor;
    DString error;
    // x holds a number before it receives the track, so the run also covers a variable that
    // changes from a number to an object. The waypoint's coordinate is then assigned to the track
    // point, which must read 41.5 later.
    ASSERT_TRUE(local.Ejecuta(DString("x = 1; x = Senderix.CreateTrack(); w = Senderix.CreateWpts();"
                                      "b = w.CreateWpt(); b.Coord.lon = 2; b.Coord.lat = 41.5;"
                                      "k = w.Count(); p = x.CreateNewTrackPoint(); p.Coord = b.Coord;"),
                              error))
        << error.Texto();
  }
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), tracks + 1);
  TVolGPS& t = visor.Vuelos.Track(visor.Vuelos.Num_Tracks() - 1);
  EXPECT_TRUE(t.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  ASSERT_EQ(t.Num_Puntos(), 1);
  EXPECT_NEAR(t.Punto(0).Coord.Latitud, 41.5, 1e-6);
}

TEST_F(Anfitrion, ZoomToCentresAtTheScaleOrFits) {
  TVolGPS* t = Track(11);
  // Gives the script a track made by the test, under the name t, without the script creating it.
  s.Asigna_Variable(DString("t"), t, false);
  EXPECT_EQ(Corre("Senderix.ZoomTo(t, 0.001);"), "ok");
  // The scale is the inverse of the argument: 1 / 0.001 = 1000.
  EXPECT_NEAR(dc.Escala(), 1000.0, 1e-6);
  TRectCoord r;
  // The limits must be emptied before the track adds its own, or the centre would depend on what
  // the rectangle held before.
  r.Vacia();
  ASSERT_TRUE(t->Anyade_Limites(r));
  TPuntoCoord c;
  ASSERT_TRUE(r.Centro(c));
  TPointIG centro = dc.Pixel_De(c);
  // The middle of the 400 by 300 view is (200, 150). One pixel of tolerance allows for rounding to
  // whole pixels.
  EXPECT_NEAR(centro.x, 200, 1);
  EXPECT_NEAR(centro.y, 150, 1);
  EXPECT_EQ(Corre("Senderix.ZoomTo(t, 0);"), "ok");
  // Fitted: the kilometre of track spans most of the 400 pixels.
  const int ancho = dc.Pixel_De(En_Metros(1000, 0)).x - dc.Pixel_De(En_Metros(0, 0)).x;
  // A scale of 0 asks for a fit. The exact margin is not pinned: the kilometre must take more than
  // half the width and must not overflow it.
  EXPECT_GT(ancho, 200);
  EXPECT_LE(ancho, 400);
  // A new array holds no elements, so there is nothing to centre on or fit, and the run fails.
  EXPECT_EQ(Corre("v = Senderix.new(\"TArray\"); Senderix.ZoomTo(v, 0);"), "Error in ZoomTo");
  // Selected is the viewer's current element.
  visor.Pon_Activo(t);
  // Object number 1 stands for the track in this interpreter, so ObjectAtPtr gives back the same
  // element that Selected returns.
  EXPECT_EQ(Corre("s = Senderix.Selected(); o = VetraScript.ObjectAtPtr(1);"), "ok");
  EXPECT_EQ(s.Valor_Variable(DString("s")), t);
  EXPECT_EQ(s.Valor_Variable(DString("o")), t);
}

TEST_F(Anfitrion, ReferencesToClosedElementsFailCleanly) {
  // Makes CloseAll act for real: 503 is the id it sends, and the document is closed while the
  // script is still running and still holds t. Other commands do nothing.
  s.OnCommand = [this](void*, int id, const char*, uint8_t) -> TElementoGPS* {
    if (id == 503) {
      // Closing may ask about changed elements, and a refusal to save lets it go on. Five answers
      // are queued so that the list does not run out, whatever the number of questions.
      for (int i = 0; i < 5; ++i) guion->Respuestas_Caja.push_back(plat::IDNO);
      EXPECT_TRUE(visor.Cierra_Todo(false));
    }
    return nullptr;
  };
  // The variable t outlives its track. Reading a property through it must give an error and not
  // touch the closed element, and the failed statement leaves no variable n.
  EXPECT_EQ(Corre("t = Senderix.CreateTrack(); Senderix.CloseAll(); n = t.visible;"), "Object no longer exists");
  EXPECT_EQ(s.Busca_Variable(DString("n")), -1);
  // The number of a closed element stays known, so the text differs from the "Invalid object" that
  // a number never given out, such as 999, produces.
  EXPECT_EQ(Corre("VetraScript.ObjectAtPtr(1);"), "Object no longer exists");
  // A script object is not the document's.
  EXPECT_EQ(Corre("a = Senderix.new(\"TArray\"); VetraScript.ObjectAtPtr(2);"), "Error, wrong ptr at ObjectAtPtr");
}

// ---------------------------------------------------------------- names resolved once a run

// Every variable of the interpreter in the order it was made, with the value
// a script reads (numbers as their text, texts in double quotes, objects as
// their kind and the debugger's text), then what the run wrote.
std::string Listado_Host(TVetraScript& s) {
  std::string r;
  for (int i = 0; i < s.Num_Variables(); ++i) {
    const TVarVetraScript& v = s.Variable(i);
    r += v.Nombre.A_AnsiString() + " = ";
    // The value is read by resolving a token with the variable's name, the way a script would, and
    // not by taking the stored value. The two can differ: after Senderix = 5 the name resolves to
    // the document, so its line shows an object while the debugger's text is still 5.0.
    TTokenCS t(kTk_Palabra, v.Nombre, 0, 0);
    try {
      s.Resuelve_Token(t, true);
      if (t.Tipo == kTk_Cadena) r += "\"" + t.Simbolo.A_AnsiString() + "\"";
      else if (t.Tipo == kTk_Numero) r += t.Texto().A_AnsiString();
      else r += TTokenCS::Nombre_Tipo(t, false).A_AnsiString() + " " + v.Texto_Valor().A_AnsiString();
    } catch (const TXErrorScript& e) {
      // A variable that cannot be read, for instance one whose object was closed, gets its error
      // as its value, and the listing goes on with the next one.
      r += "error " + e.Mensaje.A_AnsiString();
    }
    r += "\n";
  }
  // The output line appears only if the run wrote something, so most listings end with their last
  // variable.
  if (!s.Texto_Salida.Es_Vacia()) r += "out " + s.Texto_Salida.A_AnsiString() + "\n";
  return r;
}

// One script with everything it must leave behind. The listing is checked after a failed run too,
// and shows the variables made before the error.
struct Caso_Host {
  const char* script;
  // The run's error ("" for a success) and the listing it leaves.
  const char* error;
  const char* listado;
};

// Numbers are kept to eight decimals between statements, so h = 1 / 3 followed by h * 3 gives
// 0.99999999, while adding 0.1 repeatedly reaches 10 exactly. In the first script j goes 5, 4,
// 6.5, 19.5, 9.75, 8.75. Function calls have no variables of their own, which explains the results
// of fib: in fib(2), the call fib(1) leaves n at 1, so fib(n - 2) becomes fib(-1) and the sum is 1
// + -1 = 0.
const Caso_Host kCasos_Host[] = {
    // Loops over numbers: every operator, increments, unary operators.
    {"s = 0; for (i = 1; i <= 1000; i++) { s = s + i; }; d = 10 / 4; n = -s; k = !0; j = 5; j--;"
     " j += 2.5; j *= 3; j /= 2; j -= 1; h = 1 / 3; h = h * 3; c = 0; while (c < 10) { c = c + 0.1; };",
     "", "s = 500500.00000000\n"
         "i = 1001.00000000\n"
         "d = 2.50000000\n"
         "n = -500500.00000000\n"
         "k = 1.00000000\n"
         "j = 8.75000000\n"
         "h = 0.99999999\n"
         "c = 10.00000000\n"},
    // Texts grown in place, a copy taken before, a reference taken by a method, numbers appended.
    {"t = \"\"; for (i = 0; i < 30; i++) { t << i << \",\"; }; u = t; t << \"end\"; w = \"a\" + \"b\"; w = w + \"c\";"
     " x = w; w = w + \"d\"; e = w == \"abcd\"; l = t.strlen(); c = 2.5; t << c; t << 2.5; t << 1 / 3; t << -0;"
     " v = t; v << \"!\"; f = t > u;",
     "", "t = \"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,end2.500000002.50.333333330\"\n"
         "i = 30.00000000\n"
         "u = \"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,\"\n"
         "w = \"abcd\"\n"
         "x = \"abc\"\n"
         "e = 1.00000000\n"
         "l = 83.00000000\n"
         "c = 2.50000000\n"
         "v = \"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,end2.500000002.50.333333330!\"\n"
         "f = 1.00000000\n"},
    // Variables made during the run, read by later statements and passes.
    {"for (i = 0; i < 5; i++) { if (i == 3) { z = i * 2; }; }; y = z + 1;"
     " for (k = 0; k < 3; k++) { if (k > 0) { q = q + k; } else { q = 10; }; }; p = q;",
     "", "i = 5.00000000\n"
         "z = 6.00000000\n"
         "y = 7.00000000\n"
         "k = 3.00000000\n"
         "q = 13.00000000\n"
         "p = 13.00000000\n"},
    // Parameters and the function's variables are the script's own.
    {"function f(a, b) { r = a * b; g = g + 1; return (r + a); }; g = 0; v = f(3, 4); v2 = f(v, 2); a2 = a;"
     " function fib(n) { if (n < 2) { return (n + 0); }; x = fib(n - 1); y = fib(n - 2); return (x + y); };"
     " h = fib(8); w = 0; for (i = 0; i < 20; i++) { w = f(w, 1); };",
     "", "g = 22.00000000\n"
         "a = 0.00000000\n"
         "b = 1.00000000\n"
         "r = 0.00000000\n"
         "v = 15.00000000\n"
         "v2 = 45.00000000\n"
         "a2 = 15.00000000\n"
         "n = -13.00000000\n"
         "x = -35.00000000\n"
         "y = -13.00000000\n"
         "h = -48.00000000\n"
         "w = 0.00000000\n"
         "i = 20.00000000\n"},
    // Arrays: values read through their elements.
    {"a = Senderix.new(\"TArray\"); a.SetValues(1, 2.5, -3); n = a.Count(); s = 0;"
     " for (i = 0; i < n; i++) { e = a[i]; s = s + e; }; x = a[1]; y = x + 1;",
     "", "a =  \n"
         "n = 3.00000000\n"
         "s = 0.50000000\n"
         "i = 3.00000000\n"
         "e = -3.00000000\n"
         "x = 2.50000000\n"
         "y = 3.50000000\n"},
    // A name bound to an array's element by reference: assigning to the name
    // rebinds it and leaves the element as it was.
    {"a = Senderix.new(\"TArray\"); a.SetValues(5, 6); e = a[0]; e = 7; f = a[0]; g = f + 0; e = \"t\";"
     " h = a[0]; k = h + 0;",
     "",
     "a =  \n"
     "e = \"t\"\n"
     "f = 5.00000000\n"
     "g = 5.00000000\n"
     "h = 5.00000000\n"
     "k = 5.00000000\n"},
    // Properties through dotted names, a coordinate shared by two names.
    {"c = Senderix.new(\"TCoord\"); c.lon = 2; c.lat = 40; for (i = 0; i < 5; i++) { c.lat = c.lat + 0.5; };"
     " la = c.lat; d = c; d.lon = 1 + d.lon; lo = c.lon; p = c; c = 3; q = p.lon;",
     "", "c = 3.00000000\n"
         "i = 5.00000000\n"
         "la = 42.50000000\n"
         "d =  0.0\n"
         "lo = 3.00000000\n"
         "p =  0.0\n"
         "q = 3.00000000\n"},
    // The names the host reads otherwise than as variables.
    {"Senderix = 5; x = Senderix; b = TBroadcast; b << \"x\"; t = \"TBroadcast\";", "",
     "Senderix =  5.0\n"
     "x =  \n"
     "b = \"TBroadcastx\"\n"
     "t = \"TBroadcast\"\n"},
    // An unknown name ends the run in the middle of a loop.
    {"for (i = 0; i < 10; i++) { if (i == 4) { y = nada; }; v = i; };", "Unknown variable 'nada' ",
     "i = 4.00000000\n"
     "v = 3.00000000\n"},
    // Conditions read the integer of the text; while and do.
    {"h = 0.5; if (h) { r = 1; } else { r = 2; }; while (h < 3) { h = h + 1; }; do { h = h - 1; } while (h > 1);"
     " g = -0.5; if (g) { s = 1; } else { s = 2; }; t = \"\"; if (t) { u = 1; } else { u = 2; };",
     "", "h = 0.50000000\n"
         "r = 2.00000000\n"
         "g = -0.50000000\n"
         "s = 2.00000000\n"
         "t = \"\"\n"
         "u = 2.00000000\n"},
    // The interpreter's own functions, and Exit in a loop.
    {"for (i = 0; i < 3; i++) { e = \"\"; e << i; VetraScript.Echo(e); VetraScript.Echo(\"|\"); }; x = i / 4;"
     " for (j = 0; j < 10; j++) { if (j == 2) { VetraScript.Exit(); }; };",
     "", "i = 3.00000000\n"
         "e = \"2\"\n"
         "x = 0.75000000\n"
         "j = 2.00000000\n"
         "out 0|1|2|\n"},
    // Written numbers read again on every pass keep their written text.
    {"s = \"\"; for (i = 0; i < 3; i++) { s << 2.50 << \"|\" << 10.0 << \"|\" << 0.1 << \";\"; x = 2.50 * i; };"
     " if (2.50) { c = 1; } else { c = 2; }; if (0.90) { d = 1; } else { d = 2; };",
     "", "s = \"2.50|10|0.1;2.50|10|0.1;2.50|10|0.1;\"\n"
         "i = 3.00000000\n"
         "x = 5.00000000\n"
         "c = 1.00000000\n"
         "d = 2.00000000\n"},
    // Errors of operators on the wrong kinds.
    {"n = 1; s = \"a\"; n << 2;", "Syntax Error", "n = 1.00000000\n"
                                                  "s = \"a\"\n"},
    {"n = 1; s = \"a\"; m = n + s;", "Syntax Error", "n = 1.00000000\n"
                                                     "s = \"a\"\n"},
    {"s = \"a\"; s++;", "Syntax Error", "s = \"a\"\n"},
    {"x = 1; x = x / 0;", "Division by zero", "x = 1.00000000\n"},
};

// The same table through the debugger's interpreter (its host operations
// called back directly): the same listings.
class Host_Directo : public TVetraScriptDepurado {
 public:
  Host_Directo() {
    // Runs the function at once on the calling thread, so the debugger's interpreter needs no
    // second thread or message loop in the test.
    En_Principal = [](const std::function<void()>& f) { f(); };
  }
};

TEST_F(Anfitrion, ScriptsLeaveThePinnedListingOnTheProgramsHost) {
  for (const Caso_Host& c : kCasos_Host) {
    // Both interpreters are new for each script and share only the viewer, so neither sees
    // variables of another case or of the other interpreter.
    TVetraScript h;
    h.Visor = &visor;
    DString error;
    // The returned flag is not needed: a success is recognised by its empty error text, which the
    // table holds as "".
    h.Ejecuta(DString(c.script), error);
    EXPECT_EQ(error.A_AnsiString(), c.error) << c.script;
    EXPECT_EQ(Listado_Host(h), c.listado) << c.script;
    Host_Directo d;
    d.Visor = &visor;
    DString error_d;
    d.Ejecuta(DString(c.script), error_d);
    EXPECT_EQ(error_d.A_AnsiString(), c.error) << c.script;
    EXPECT_EQ(Listado_Host(d), c.listado) << c.script;
  }
}

TEST_F(Anfitrion, ARunInsideARunSharesTheVariablesBothWays) {
  int anidadas = 0;
  // Runs a second script on the same interpreter while the outer one is waiting inside Exec. The
  // outer loop must then go on from its own place, with its counter i intact, and see the
  // variables the inner run changed.
  s.OnCommand = [&](void*, int, const char*, uint8_t) -> TElementoGPS* {
    ++anidadas;
    DString e;
    EXPECT_TRUE(s.Ejecuta(DString("y = x * 2; x = x + 1; n = \"in\"; n << x; for (k = 0; k < 2; k++) { m = k; };"), e))
        << e.Texto();
    return nullptr;
  };
  // In the first pass the inner run makes y = 2, x = 2, n = "in2" and leaves m = 1, so z = 4 and t
  // grows by "in21". The next passes add "in31" and "in41", with z ending at 6 + 4 = 10.
  EXPECT_EQ(Corre("x = 1; t = \"\"; for (i = 0; i < 3; i++) { Senderix.Exec(1); z = y + x; t << n << m; };"), "ok");
  EXPECT_EQ(anidadas, 3);
  // A second run reads what the first left.
  EXPECT_EQ(Corre("w = x + y + z; t << w;"), "ok");
  // The order shows when each variable was made: y, n, k and m come from the inner run, after i
  // and before z. The last run adds w = 4 + 6 + 10 = 20 and appends it to t.
  EXPECT_EQ(Listado_Host(s), "x = 4.00000000\n"
                             "t = \"in21in31in4120\"\n"
                             "i = 3.00000000\n"
                             "y = 6.00000000\n"
                             "n = \"in4\"\n"
                             "k = 2.00000000\n"
                             "m = 1.00000000\n"
                             "z = 10.00000000\n"
                             "w = 20.00000000\n");
}

TEST_F(Anfitrion, TheDebugCallbackSeesEveryNodeOfTheProgramsHostBeforeItIsReduced) {
  std::string vistos;
  // The callback only reads the node. Inicio and Fin are positions in the script counted from 0,
  // and Fin is the last character itself: the six characters of the first statement are 0-5.
  s.Callback_Depuracion = [&](TTokenCS& n) {
    vistos += std::to_string(n.Inicio) + "-" + std::to_string(n.Fin) + " " + TTokenCS::Texto_Arbol(n).A_AnsiString() +
              "\n";
  };
  EXPECT_EQ(Corre("t = \"\"; for (i = 0; i < 2; i++) { t << i; c = Senderix.new(\"TCoord\"); c.lat = i + 1; };"
                  " v = c.lat; if (v > 1) { w = -v; };"),
            "ok");
  // An outer node is reported before the parts it needs, so the line with new comes before its
  // argument in parentheses. The loop condition appears three times for two passes, the last one
  // being the test that ends the loop, and the increment follows the body.
  EXPECT_EQ(vistos, "0-5 linea t = \n"
                    "13-17 linea i = 0\n"
                    "20-24 linea i < 2\n"
                    "34-39 linea t  i\n"
                    "42-67 linea c = Senderix . new  TCoord\n"
                    "58-67  TCoord\n"
                    "70-82 linea c . lat = i + 1\n"
                    "27-29 linea i ++\n"
                    "20-24 linea i < 2\n"
                    "34-39 linea t  i\n"
                    "42-67 linea c = Senderix . new  TCoord\n"
                    "58-67  TCoord\n"
                    "70-82 linea c . lat = i + 1\n"
                    "27-29 linea i ++\n"
                    "20-24 linea i < 2\n"
                    "88-96 linea v = c . lat\n"
                    "102-108 () v > 1\n"
                    "112-117 linea w = - v\n");
  // Watching the run must not change it: the variables have the values the script gives by itself.
  // c holds the coordinate of the last pass, whose latitude is 1 + 1 = 2, so v is 2 and w is -2.
  EXPECT_EQ(Listado_Host(s), "t = \"01\"\n"
                             "i = 2.00000000\n"
                             "c =  0.0\n"
                             "v = 2.00000000\n"
                             "w = -2.00000000\n");
}

// ---------------------------------------------------------------- templates

class Plantillas : public visor_test::Entorno {
 protected:
  test::Temp_Dir dir;
  // Writes the template, expands it and returns the resulting file, or the error text if the
  // expansion failed; ok tells which of the two it is. The interpreter is passed in by the caller,
  // which decides whether it is fresh.
  std::string Expande(const std::string& plantilla, const char* prefijo, bool& ok, TVetraScriptHtml& h) {
    test::Write_File(dir.File("p.hsxs"), plantilla);
    // Removes the output of an earlier case, so that a file found afterwards can only come from
    // this expansion. Removing a file that does not exist is not an error here.
    std::filesystem::remove(dir.File("p.html"));
    DString error;
    ok = h.Expande_Plantilla(dir.File("p.hsxs").c_str(), prefijo, dir.File("p.html").c_str(), error);
    if (!ok) return error.A_AnsiString();
    return test::Read_File(dir.File("p.html"));
  }
};

TEST_F(Plantillas, BlocksAreReplacedByTheirOutput) {
  struct Caso {
    const char* plantilla;
    const char* prefijo;
    bool ok;
    const char* resultado;
  };
  // The prefix script runs before the blocks, and variables pass from one block to the next: x set
  // in the first block is echoed by the second. A block without output leaves nothing, and an
  // opening marker without its end is copied as plain text. In the nested case the markers are
  // built from pieces, because a whole closing marker inside the string would end the outer block
  // too early.
  const Caso casos[] = {
      {"<html>no markers</html>\n", "", true, "<html>no markers</html>\n"},
      {"a<@@@[ x = 1; ]@@@>b", "", true, "ab"},
      {"<@@@[ x = 7; ]@@@>-<@@@[ s = \"v=\"; s << x; VetraScript.Echo(s); ]@@@>", "", true, "-v=7"},
      {"<p><@@@[ VetraScript.Echo(t); ]@@@></p>", "t = \"hi\";", true, "<p>hi</p>"},
      {"a<@@@[ VetraScript.Echo(\"x\"); ]@@@>b<@@@[ rest", "", true, "axb<@@@[ rest"},
      // A block's output that holds a block runs in its turn.
      {"<@@@[ VetraScript.Echo(\"<@\" + \"@@[ VetraScript.Echo(\\\"in\\\"); ]@\" + \"@@>\"); ]@@@>", "", true, "in"},
      {"<@@@[ x = 1; ]@@@><@@@[ x = ; ]@@@>", "", false, "Syntax Error"},
  };
  for (const Caso& c : casos) {
    TVetraScriptHtml h;
    bool ok = false;
    const std::string r = Expande(c.plantilla, c.prefijo, ok, h);
    EXPECT_EQ(ok, c.ok) << c.plantilla;
    EXPECT_EQ(r, c.resultado) << c.plantilla;
    // An error in any block leaves no output file at all, even when earlier blocks ran without
    // one.
    if (!c.ok) EXPECT_FALSE(std::filesystem::exists(dir.File("p.html"))) << c.plantilla;
  }
}

TEST_F(Plantillas, ABlockThatReproducesItselfStops) {
  TVetraScriptHtml h;
  // Starts as true so that the false expected below has to come from the expansion.
  bool ok = true;
  // The prefix stores in b the text of a block that echoes b. Each expansion therefore produces
  // the same block again, and without a limit the work would never end.
  const std::string r = Expande("<@@@[ VetraScript.Echo(b); ]@@@>",
                                "b = \"<@\" + \"@@[ VetraScript.Echo(b); ]@\" + \"@@>\";", ok, h);
  EXPECT_FALSE(ok);
  EXPECT_EQ(r, "Template expansion limit");
  EXPECT_FALSE(std::filesystem::exists(dir.File("p.html")));
}

TEST_F(Plantillas, UnreadableTemplateOrOutput) {
  TVetraScriptHtml h;
  DString error;
  // The first failure is in reading the template, and its error must name the missing file so that
  // the user knows which one it was.
  EXPECT_FALSE(h.Expande_Plantilla(dir.File("none.hsxs").c_str(), "", dir.File("o.html").c_str(), error));
  EXPECT_NE(error.A_AnsiString().find("none.hsxs"), std::string::npos) << error.Texto();
  test::Write_File(dir.File("p.hsxs"), "x");
  // This time the template can be read, but the folder for the output does not exist. This failure
  // has a fixed text of its own, without the path.
  EXPECT_FALSE(h.Expande_Plantilla(dir.File("p.hsxs").c_str(), "", dir.File("no/such/o.html").c_str(), error));
  EXPECT_EQ(error.A_AnsiString(), "!!!!!!!!!!!!!!!!!");
}

}  // namespace
