// Getting files into the viewer and the document out of it: tracks and
// documents by kind, workspaces reopened and saved, the save questions
// before closing, closing everything, the recent files and the question
// before a signed track changes. Real fixture files, the language file and
// the shipped track readers throughout.
#include <algorithm>
#include <deque>
#include <filesystem>

#include "Fichero_idioma.h"
#include "Kml.h"
#include "Perfil.h"
#include "Plat_dialogs.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Vol_gps_formatos.h"
#include "Visor_senderix_servicios.h"
#include "Visor_util.h"
#include "Xml_qor.h"

namespace {

using mapa_test::Mapa;

// Records every box and answers from a script (the default button once the
// script is used up).
class Cajas : public plat::Dialog_Handler {
 public:
  struct Caja {
    std::string texto, titulo;
    unsigned flags;
  };
  std::vector<Caja> vistas;
  std::deque<int> respuestas;
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    vistas.push_back({text, caption, flags});
    if (respuestas.empty()) return plat::Default_Answer(flags);
    const int r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// A viewer that records the maps it is asked to open (no map file can be
// read by this library) and the logbook a workspace names.
class Visor_Mapas : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  TMapa* Abre_Mapa(const char* fichero, int modo, bool muestra_errores, void* parametro) override {
    mapas.push_back({fichero, modo});
    return nullptr;
  }
  int Abre_Libro_Vuelos(const char* fichero) override {
    libro = fichero;
    return 1;
  }
  std::vector<std::pair<std::string, int>> mapas;
  std::string libro;
};

// An element whose signature state a test sets.
class Firmado : public TElementoGPS {
 public:
  explicit Firmado(int estado) : TElementoGPS(TIPO_ELEM_VUELO, nullptr), estado_(estado) { Fichero.Asigna("/vuelos/cross.igc"); }
  int Estado_Firma() override { return estado_; }

 private:
  int estado_;
};

class Documento_Visor : public visor_test::Entorno {
 protected:
  static void SetUpTestSuite() {
    visor_test::Entorno::SetUpTestSuite();
    Registra_Formatos_GPS();
  }
  void SetUp() override {
    visor_test::Entorno::SetUp();
    antes_ = plat::Set_Dialog_Handler(cajas);
    visor.Fichero_Ultimos.Asigna(dir.File("default.cjt").c_str());
    config->Cargar_Ultimos_Objetos.Set_Valor(false);
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(antes_);
    visor_test::Entorno::TearDown();
  }
  // A copy of a fixture in the test's folder.
  std::string Copia(const char* fixture, const char* nombre = nullptr) {
    const std::string destino = dir.File(nombre ? nombre : fixture);
    std::filesystem::copy_file(test::Fixture(fixture), destino, std::filesystem::copy_options::overwrite_existing);
    return destino;
  }
  std::vector<std::string> Textos() const {
    std::vector<std::string> t;
    for (const Cajas::Caja& c : cajas->vistas) t.push_back(c.texto);
    return t;
  }

  Mapa dc{400, 300, 10.0};
  Visor_Mapas visor{&dc};
  std::shared_ptr<Cajas> cajas = std::make_shared<Cajas>();

 private:
  std::shared_ptr<plat::Dialog_Handler> antes_;
};

// Tracks open by kind, once; one GPX track takes the GPX's name, several
// elements of one GPX have no file of their own and stay out of a saved
// workspace; data without maps gets a Mercator reference map fitted to it.
TEST_F(Documento_Visor, FilesOpenByKindAndTheSavedWorkspaceListsOwnFilesOnly) {
  const std::string trk = Copia("trk_ridge.trk");
  const std::string gpx = Copia("gpx_device_log.gpx");
  const std::string varios = Copia("gpx_desktop_editor.gpx");

  TElementoGPS* t = visor.Abre_Fichero_Tipo(trk.c_str(), true, 0, nullptr);
  ASSERT_NE(t, nullptr) << (cajas->vistas.empty() ? "" : cajas->vistas[0].texto);
  EXPECT_EQ(t->Tipo, TIPO_ELEM_VUELO);
  std::string mayusculas = trk;
  mayusculas.replace(mayusculas.size() - 3, 3, "TRK");
  std::filesystem::copy_file(trk, mayusculas);
  EXPECT_EQ(visor.Abre_Fichero_Tipo(trk.c_str(), true, 0, nullptr), nullptr);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_TRUE(cajas->vistas.empty());

  // The empty reference map, Mercator, with the whole track in view.
  ASSERT_EQ(visor.Charts.Num_Mapas(), 1);
  TMapa* ref = visor.Charts.Primer_Mapa();
  EXPECT_TRUE(ref->Virtual);
  EXPECT_EQ(ref->Proyeccion_Mapa.Tipo(), 2);
  TRectCoord zona;
  ASSERT_TRUE(visor.Get_Zona_Visible(zona));
  TVolGPS& track = visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice());
  EXPECT_TRUE(zona.Contiene(track.Punto(0).Coord));
  EXPECT_TRUE(zona.Contiene(track.Punto(track.Num_Puntos() - 1).Coord));

  EXPECT_EQ(visor.Abre_Fichero_Tipo(gpx.c_str(), true, 0, nullptr), nullptr);
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 2);
  TVolGPS& del_gpx = visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice() + 1);
  EXPECT_STREQ(del_gpx.Fichero.Texto(), gpx.c_str());
  EXPECT_FALSE(del_gpx.Tiene_Flag(FLAG_ELEM_NUEVO));

  const int antes = visor.Vuelos.Num_Tracks() + visor.Rutas.Num_Elems();
  EXPECT_EQ(visor.Abre_Fichero_Tipo(varios.c_str(), true, 0, nullptr), nullptr);
  int nuevos = 0;
  for (TVolGPS* v : visor.Vuelos.Vuelos)
    if (v && v->Tiene_Flag(FLAG_ELEM_NUEVO)) ++nuevos;
  for (TRuta* r : visor.Rutas.Rutas)
    if (r && r->Tiene_Flag(FLAG_ELEM_NUEVO)) ++nuevos;
  EXPECT_GT(visor.Vuelos.Num_Tracks() + visor.Rutas.Num_Elems(), antes + 1);
  EXPECT_EQ(nuevos, visor.Vuelos.Num_Tracks() + visor.Rutas.Num_Elems() - antes);

  // An unknown kind opens nothing and says nothing.
  EXPECT_EQ(visor.Abre_Fichero_Tipo(dir.File("notes.xyz").c_str(), true, 0, nullptr), nullptr);
  EXPECT_TRUE(cajas->vistas.empty());

  const std::string cjt = dir.File("trabajo.cjt");
  DString error;
  ASSERT_TRUE(visor.Guarda_Documento(cjt.c_str(), error)) << error.Texto();
  TPerfil leido;
  ASSERT_TRUE(TPerfil::Lee(leido, cjt.c_str(), error)) << error.Texto();
  ASSERT_EQ(leido.Tracks.Num_Elems(), 2);
  EXPECT_STREQ(leido.Tracks.Elem(leido.Tracks.Primer_Indice()).Texto(), trk.c_str());
  EXPECT_STREQ(leido.Tracks.Elem(leido.Tracks.Primer_Indice() + 1).Texto(), gpx.c_str());
  EXPECT_EQ(leido.Rutas.Num_Elems(), 0);
  EXPECT_EQ(leido.Mapas.Num_Elems(), 0);  // the reference map is no map of the user's
  EXPECT_TRUE(leido.Vista.Valido);
  // No logbook: the last line.
  const std::string texto = test::Read_File(cjt);
  EXPECT_EQ(texto.substr(texto.size() - 6), "VOID\r\n");

  // The same document as one GPX: every list, route and track, read back whole.
  const std::string todo = dir.File("todo.gpx");
  ASSERT_TRUE(visor.Guarda_Documento(todo.c_str(), error)) << error.Texto();
  VectorP<TElementoGPS> elementos(10, 10, true);
  TEstadoXML estado;
  ASSERT_TRUE(Lee_Fichero_GPX_KML(estado, todo.c_str(), elementos, error, nullptr)) << error.Texto();
  int tracks = 0;
  for (TElementoGPS* e : elementos)
    if (e && e->Tipo == TIPO_ELEM_VUELO) ++tracks;
  EXPECT_EQ(tracks, visor.Vuelos.Num_Tracks());
}

// Documents that other programs wrote open as documents: their elements
// reach the sets and the view holds them, also after everything was closed
// (when the view reports no scale).
TEST_F(Documento_Visor, DocumentsOfOtherProgramsOpen) {
  for (const char* fixture : {"gpx_web_export.gpx", "gpx_desktop_editor.gpx", "kml_earth.kml", "kml_no_document.kml"}) {
    SCOPED_TRACE(fixture);
    ASSERT_TRUE(visor.Cierra_Todo(false));
    const std::string f = Copia(fixture);
    EXPECT_TRUE(visor.Abre_Documento(f.c_str(), true));
    EXPECT_EQ(Textos(), std::vector<std::string>{});
    int elementos = visor.Vuelos.Num_Tracks() + visor.Rutas.Num_Elems();
    for (TBalizas* l : visor.Balizas.Listas)
      if (l) elementos += l->Num_Balizas();
    EXPECT_GT(elementos, 0);
    TRectCoord datos, visible;
    ASSERT_TRUE(visor.Calcula_Extension(datos));
    ASSERT_TRUE(visor.Get_Zona_Visible(visible));
    TPuntoCoord c;
    ASSERT_TRUE(datos.Centro(c));
    EXPECT_TRUE(visible.Contiene(c));
  }
}

// A GPX of waypoints only is the list's own file: a change saved at the
// close question goes back into it, with no save dialog and no second file
// (a GPX of several elements stays new: none of them owns the file).
TEST_F(Documento_Visor, AGpxWaypointFileIsSavedInPlace) {
  const std::string f = dir.File("peaks.gpx");
  test::Write_File(f,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"prueba\" "
                   "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                   "<wpt lat=\"42.5\" lon=\"1.5\"><name>Pica</name></wpt>\n"
                   "<wpt lat=\"42.6\" lon=\"1.6\"><name>Tuc</name></wpt>\n</gpx>\n");
  ASSERT_TRUE(visor.Abre_Documento(f.c_str(), true));
  TBalizas* lista = nullptr;
  for (TBalizas* l : visor.Balizas.Listas)
    if (l && l->Num_Balizas() == 2) lista = l;
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(std::string(lista->Fichero.Texto()), f);
  EXPECT_FALSE(lista->Tiene_Flag(FLAG_ELEM_NUEVO));
  auto* nueva = new TBaliza(lista);
  nueva->Nombre_Baliza = "Aneto";
  nueva->Coord = TPuntoCoord(0.65, 42.63);
  lista->Inserta_Baliza(nueva, -1, true);
  lista->Marca_Modificado();
  cajas->respuestas = {plat::IDYES};
  EXPECT_TRUE(visor.Pregunta_Guardar_Balizas(true));
  ASSERT_EQ(cajas->vistas.size(), 1u);  // the question, and no dialog after it
  EXPECT_FALSE(lista->Esta_Modificado());
  const std::string texto = test::Read_File(f);
  for (const char* nombre : {"Pica", "Tuc", "Aneto"}) EXPECT_NE(texto.find(nombre), std::string::npos) << nombre;
  std::vector<std::string> ficheros;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename().string().rfind("peaks", 0) == 0) ficheros.push_back(e.path().filename().string());
  std::sort(ficheros.begin(), ficheros.end());
  EXPECT_EQ(ficheros, (std::vector<std::string>{"peaks.gpx", "peaks.gpx.BAK"}));
}

// A workspace of another machine: names with Windows separators and no
// folder of their own open from the configured folders; a corner with zone 0
// leaves the view alone but every file still opens; one map opens in mode
// 2, several in mode 1, and the logbook goes to the viewer.
TEST_F(Documento_Visor, AWorkspaceReopensItsFilesFromTheConfiguredFolders) {
  std::filesystem::create_directories(dir.File("vuelos"));
  Copia("trk_ridge.trk", "vuelos/trk_ridge.trk");
  Copia("igc_flight.igc", "vuelos/igc_flight.igc");
  config->Vuelos.Set_Valor(dir.File("vuelos").c_str());
  struct Caso {
    const char* mapas;
    int modo;
  };
  for (const Caso& k : {Caso{"1\r\nD:\\mapas\\norte.map\r\n", 2}, Caso{"2\r\nnorte.map\r\nsur.map\r\n", 1}}) {
    SCOPED_TRACE(k.mapas);
    visor.mapas.clear();
    ASSERT_TRUE(visor.Cierra_Todo(false));
    const std::string cjt = dir.File("otro.cjt");
    test::Write_File(cjt, std::string("VOID\r\n2\r\nviejos\\trk_ridge.trk\r\nigc_flight.igc\r\n0\r\n8\r\n") +
                              "500000\r\n4500000\r\n00\r\n501000\r\n4501000\r\n31T\r\n0\r\n" + k.mapas +
                              "VOID\r\nVOID\r\n0\r\nVOID\r\n0\r\nC:\\libro\\vuelos.lbk\r\n");
    cajas->vistas.clear();
    EXPECT_TRUE(visor.Abre_Documento(cjt.c_str(), true));
    EXPECT_EQ(Textos(), std::vector<std::string>{});
    EXPECT_EQ(visor.Vuelos.Num_Tracks(), 2);
    ASSERT_FALSE(visor.mapas.empty());
    for (const auto& m : visor.mapas) EXPECT_EQ(m.second, k.modo);
    EXPECT_EQ(visor.mapas[0].first.find("norte.map") != std::string::npos, true);
    EXPECT_EQ(visor.libro, "C:\\libro\\vuelos.lbk");
  }
  // A version above 8 is refused with its text, and the document it closed stays closed.
  const std::string futuro = dir.File("futuro.cjt");
  test::Write_File(futuro, "VOID\r\n0\r\n0\r\n9\r\n");
  cajas->vistas.clear();
  EXPECT_FALSE(visor.Abre_Documento(futuro.c_str(), true));
  EXPECT_EQ(Textos(), std::vector<std::string>{Idioma_DorodEDE.Texto(49)});
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
}

// Every modified element is offered, set by set, tracks before routes; a
// Cancel stops the run; No passes; a document without changes asks nothing.
TEST_F(Documento_Visor, TheSaveQuestionsAskSetBySetAndStopAtCancel) {
  EXPECT_TRUE(visor.Pregunta_Guardar_Todo(true));
  auto* ruta = new TRuta(nullptr);
  ruta->Fichero.Asigna(dir.File("ida.rte").c_str());
  ruta->Anyade_Baliza(mapa_test::En_Metros(0, 0), nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  ASSERT_NE(visor.Abre_Fichero_Tipo(Copia("trk_ridge.trk").c_str(), true, 0, nullptr), nullptr);
  ruta->Desmarca_Modificado();
  EXPECT_TRUE(visor.Pregunta_Guardar_Todo(true));
  EXPECT_TRUE(cajas->vistas.empty());

  TVolGPS& track = visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice());
  track.Marca_Modificado();
  ruta->Marca_Modificado();
  const DString pregunta_track = Formatea_Idioma(Idioma_DorodEDE.Texto(52), track.Fichero.Texto());
  const DString pregunta_ruta = Formatea_Idioma(Idioma_DorodEDE.Texto(52), ruta->Fichero.Texto());
  const std::string final = std::string(" ") + Idioma_DorodEDE.Texto(8);

  cajas->respuestas = {plat::IDCANCEL};
  EXPECT_FALSE(visor.Pregunta_Guardar_Todo(true));
  ASSERT_EQ(cajas->vistas.size(), 1u);
  EXPECT_EQ(cajas->vistas[0].texto, std::string(pregunta_track.Texto()) + final);
  EXPECT_EQ(cajas->vistas[0].flags, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);

  cajas->vistas.clear();
  cajas->respuestas = {plat::IDNO, plat::IDNO};
  EXPECT_TRUE(visor.Pregunta_Guardar_Todo(true));
  EXPECT_EQ(Textos(), (std::vector<std::string>{std::string(pregunta_track.Texto()) + final,
                                                std::string(pregunta_ruta.Texto()) + final}));

  // OK saves: the route is written and no longer modified; OK/Cancel without
  // the discard button.
  cajas->vistas.clear();
  cajas->respuestas = {plat::IDOK};
  EXPECT_TRUE(visor.Pregunta_Guardar_Rutas(false));
  ASSERT_EQ(cajas->vistas.size(), 1u);
  EXPECT_EQ(cajas->vistas[0].flags, plat::MB_OKCANCEL | plat::MB_ICONQUESTION);
  EXPECT_FALSE(ruta->Esta_Modificado());
  EXPECT_FALSE(test::Read_File(dir.File("ida.rte")).empty());

  // A new element nobody can name for saving counts as a cancel.
  track.Pon_Flag(FLAG_ELEM_NUEVO, true);
  cajas->vistas.clear();
  cajas->respuestas = {plat::IDYES};
  EXPECT_FALSE(visor.Pregunta_Guardar_Tracks(true));
  EXPECT_TRUE(track.Esta_Modificado());
}

// With the program's check list installed, every modified file is offered
// once, in set order; the checked ones are saved, the unchecked ones stay
// modified, and a Cancel saves nothing.
TEST_F(Documento_Visor, TheCheckListAsksOnceAndSavesWhatStaysChecked) {
  auto* ruta = new TRuta(nullptr);
  ruta->Fichero.Asigna(dir.File("ida.rte").c_str());
  ruta->Anyade_Baliza(mapa_test::En_Metros(0, 0), nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  const std::string trk = Copia("trk_ridge.trk");
  ASSERT_NE(visor.Abre_Fichero_Tipo(trk.c_str(), true, 0, nullptr), nullptr);
  TVolGPS& track = visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice());
  track.Marca_Modificado();
  ruta->Marca_Modificado();

  std::vector<std::vector<std::string>> preguntas;
  bool cancela = true;
  visor_senderix::Pon_Pregunta_Guardar_Todo([&](VectorP<TElementoGPS>& e) {
    std::vector<std::string> filas;
    for (int i = 0; i < e.Num_Elems(); ++i) filas.push_back(e.Elem(i).Fichero.Nombre().Texto());
    preguntas.push_back(filas);
    if (cancela) return false;
    e.Borra_Elem(1);  // the route's row unchecked; the vector does not own it
    return true;
  });
  EXPECT_FALSE(visor.Pregunta_Guardar_Todo(true));
  EXPECT_TRUE(ruta->Esta_Modificado());
  cancela = false;
  EXPECT_TRUE(visor.Pregunta_Guardar_Todo(false));
  visor_senderix::Pon_Pregunta_Guardar_Todo(nullptr);
  const std::vector<std::string> filas{"trk_ridge.trk", "ida.rte"};
  EXPECT_EQ(preguntas, (std::vector<std::vector<std::string>>{filas, filas}));
  EXPECT_TRUE(cajas->vistas.empty()) << (cajas->vistas.empty() ? "" : cajas->vistas[0].texto);  // no box, one question
  EXPECT_FALSE(track.Esta_Modificado());
  EXPECT_FALSE(test::Read_File(trk).empty());
  EXPECT_TRUE(ruta->Esta_Modificado());
  EXPECT_FALSE(std::filesystem::exists(dir.File("ida.rte")));
}

// Closing: live mobiles are asked about first (No changes nothing); the
// last objects' workspace is written before the sets empty.
TEST_F(Documento_Visor, ClosingEverything) {
  const std::string trk = Copia("trk_ridge.trk");
  ASSERT_NE(visor.Abre_Fichero_Tipo(trk.c_str(), true, 0, nullptr), nullptr);
  visor.Flota.Moviles.Inserta(new TDatosMovilMovingMap(&visor.Flota));
  cajas->respuestas = {plat::IDNO};
  EXPECT_FALSE(visor.Cierra_Todo(true));
  EXPECT_EQ(Textos(), std::vector<std::string>{Idioma_Vuelos.Texto(35)});
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(visor.Flota.Num_Moviles(), 1);
  EXPECT_TRUE(visor.Charts.Hay_Mapas());

  config->Cargar_Ultimos_Objetos.Set_Valor(true);
  cajas->respuestas = {plat::IDYES};
  EXPECT_TRUE(visor.Cierra_Todo(true));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
  EXPECT_EQ(visor.Flota.Num_Moviles(), 0);
  EXPECT_FALSE(visor.Charts.Hay_Mapas());
  EXPECT_EQ(dc.Get_Proyeccion(), nullptr);
  TPerfil ultimos;
  DString error;
  ASSERT_TRUE(TPerfil::Lee(ultimos, visor.Fichero_Ultimos.Texto(), error)) << error.Texto();
  ASSERT_EQ(ultimos.Tracks.Num_Elems(), 1);
  EXPECT_STREQ(ultimos.Tracks.Elem(ultimos.Tracks.Primer_Indice()).Texto(), trk.c_str());

  // Reopening it restores the track; without the key nothing is written.
  EXPECT_TRUE(visor.Abre_Documento(visor.Fichero_Ultimos.Texto(), true));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  std::filesystem::remove(visor.Fichero_Ultimos.Texto());
  config->Cargar_Ultimos_Objetos.Set_Valor(false);
  EXPECT_TRUE(visor.Cierra_Todo(true));
  EXPECT_FALSE(std::filesystem::exists(visor.Fichero_Ultimos.Texto()));
}

TEST_F(Documento_Visor, ASignedTrackIsAskedAboutUnlessItsStateLetsItPass) {
  struct Caso {
    int estado;
    bool forzado;
    int respuesta;  // 0: no box expected
    bool resultado;
  };
  const std::string texto = std::string("cross.igc: ") + Idioma_Vuelos.Texto(124);
  for (const Caso& k : {Caso{0, true, 0, true}, Caso{1, false, 0, true}, Caso{1, true, plat::IDNO, false},
                        Caso{2, false, plat::IDYES, true}, Caso{3, false, plat::IDNO, false}}) {
    SCOPED_TRACE(k.estado * 10 + k.forzado);
    Firmado t(k.estado);
    cajas->vistas.clear();
    if (k.respuesta) cajas->respuestas = {k.respuesta};
    EXPECT_EQ(visor.Pregunta_Perder_Firma(&t, k.forzado), k.resultado);
    if (!k.respuesta) {
      EXPECT_TRUE(cajas->vistas.empty());
    } else {
      ASSERT_EQ(cajas->vistas.size(), 1u);
      EXPECT_EQ(cajas->vistas[0].texto, texto);
      EXPECT_EQ(cajas->vistas[0].flags, plat::MB_YESNO);
    }
  }
}

// A reader that throws while a track is added gives the fixed box and no track.
TEST_F(Documento_Visor, AnExceptionWhileAddingATrackGivesTheFixedBox) {
  Registra_Lector_Track("zzt", [](TVolGPS&, const DString&, DString&, bool) -> bool { throw 7; });
  const std::string f = dir.File("roto.zzt");
  test::Write_File(f, "x");
  int parametro = 0;
  EXPECT_EQ(visor.Anyadir_Vuelo_GPS(f.c_str(), &parametro), nullptr);
  EXPECT_EQ(Textos(), std::vector<std::string>{"Undef.Error in TVisor_Senderix_Comun::Anyadir_Vuelo_GPS"});
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
}

// Commands 510-519 open the recent files and keep them first; command 361
// opens a map-index entry in mode 2; a route and a waypoint file open into
// their sets.
TEST_F(Documento_Visor, RecentFilesIndexEntriesRoutesAndWaypointFiles) {
  const std::string trk = Copia("trk_ridge.trk");
  const std::string igc = Copia("igc_flight.igc");
  ASSERT_TRUE(config->Recent_Files.Anade(trk.c_str()));
  ASSERT_TRUE(config->Recent_Files.Anade(igc.c_str()));
  EXPECT_TRUE(visor.Ejecuta_Comando(511, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_STREQ(visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice()).Fichero.Texto(), trk.c_str());
  EXPECT_STREQ(config->Recent_Files.Recent.Elem(0).Texto(), trk.c_str());
  EXPECT_TRUE(visor.Ejecuta_Comando(519, 0, nullptr));  // an empty entry opens nothing
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);

  auto* entrada = new TChartIndex(nullptr);
  entrada->Fichero.Asigna(dir.File("valle.map").c_str());
  TChartIndex& e = visor.Indice_Mapas->Inserta_Mapa(entrada);
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(361, &e, 0, nullptr));
  ASSERT_EQ(visor.mapas.size(), 1u);
  EXPECT_EQ(visor.mapas[0], std::make_pair(dir.File("valle.map"), 2));

  // Waypoints: one active list; a modified one is offered first, and Cancel keeps it.
  DString error;
  const std::string wpt = dir.File("cumbres.wpt");
  {
    TBalizas cumbres(nullptr, 0);
    auto* b = new TBaliza(nullptr);
    b->Coord = mapa_test::En_Metros(200, 300);
    cumbres.Inserta_Baliza(b, -1, false);
    ASSERT_TRUE(cumbres.Gravate_Como(wpt.c_str(), error, nullptr)) << error.Texto();
  }
  TBalizas* l = visor.Abre_Balizas(wpt.c_str());
  ASSERT_NE(l, nullptr) << (cajas->vistas.empty() ? "" : cajas->vistas[0].texto);
  EXPECT_GT(l->Num_Balizas(), 0);
  l->Marca_Modificado();
  cajas->respuestas = {plat::IDCANCEL};
  EXPECT_EQ(visor.Abre_Balizas(wpt.c_str()), nullptr);
  EXPECT_GT(l->Num_Balizas(), 0);

  // A route file: written, then opened once.
  auto* r = new TRuta(nullptr);
  r->Anyade_Baliza(mapa_test::En_Metros(0, 0), nullptr);
  r->Anyade_Baliza(mapa_test::En_Metros(500, 500), nullptr);
  ASSERT_TRUE(r->Gravate_Como(dir.File("ida.rte").c_str(), error, nullptr)) << error.Texto();
  delete r;
  TElementoGPS* abierta = visor.Abre_Fichero_Tipo(dir.File("ida.rte").c_str(), true, 0, nullptr);
  ASSERT_NE(abierta, nullptr);
  EXPECT_EQ(visor.Abre_Ruta(dir.File("ida.rte").c_str()), abierta);
  EXPECT_EQ(visor.Rutas.Num_Elems(), 1);
}

// The view on a zone with a margin, and a change of projection that rebuilds
// the reference map over the visible zone.
TEST_F(Documento_Visor, ZoomToAZoneAndAnotherProjection) {
  ASSERT_NE(visor.Abre_Fichero_Tipo(Copia("trk_ridge.trk").c_str(), true, 0, nullptr), nullptr);
  TRectCoord zona(mapa_test::En_Metros(0, 0), mapa_test::En_Metros(100, 100));
  visor.Zoom_a_Zona(zona, 1000.0);
  TRectCoord visible;
  ASSERT_TRUE(visor.Get_Zona_Visible(visible));
  EXPECT_TRUE(visible.Contiene(mapa_test::En_Metros(-900, -900)));
  EXPECT_TRUE(visible.Contiene(mapa_test::En_Metros(1000, 1000)));
  EXPECT_FALSE(visible.Contiene(mapa_test::En_Metros(-5000, -5000)));

  EXPECT_EQ(dc.Get_Proyeccion()->Tipo(), 2);
  TProyeccion utm;
  utm.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  visor.Fija_Proyeccion(utm);
  ASSERT_EQ(visor.Charts.Num_Mapas(), 1);
  EXPECT_TRUE(visor.Charts.Primer_Mapa()->Virtual);
  EXPECT_TRUE(visor.Charts.Primer_Mapa()->Proyeccion_Mapa.Es_Igual(utm));
  TRectCoord despues;
  ASSERT_TRUE(visor.Get_Zona_Visible(despues));
  TPuntoCoord c;
  ASSERT_TRUE(visible.Centro(c));
  EXPECT_TRUE(despues.Contiene(c));
}

}  // namespace
