// The viewer's further services driven as the program drives them: sub-maps
// cut from a real map picture and saved, vector sub-maps and road recording
// through a vector map double, a batch of map files converted, device
// sending behind a recording wait dialog, e-mail through a recording
// xdg-email on PATH, zooming onto an element, the position sender's failure
// and the mode banner's progress bar.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <chrono>
#include <deque>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "Cjto_polilineas.h"
#include "Comm_pda.h"
#include "Atributos_shape.h"
#include "Parser_dbf.h"
#include "Indice_mapas.h"
#include "Dib_formato.h"
#include "Lista_protocolos.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Rapi_prueba.h"
#include "Protocolo_nmea.h"
#include "Protocolos.h"
#include "Ruta.h"
#include "Visor_senderix_servicios.h"
#include "Visor_util.h"
#include "Hilo_ruta.h"
#include "Mapa_vectorial.h"

namespace {

namespace fs = std::filesystem;
using mapa_test::En_Metros;

// Scripted text answers; each question's proposed text is recorded.
class Guion_Texto : public test::Dialogos_Guion {
 public:
  // Answers are taken from the front, one for each question, so a test lists them in the order in
  // which the program asks.
  std::deque<std::string> Textos;
  std::vector<std::string> Preguntas, Propuestos;
  // The question and its proposed text are recorded before the queue is looked at, so a cancelled
  // question is recorded too. An empty queue means cancel: false is returned and valor stays as
  // proposed.
  bool Input_Query(const std::string&, const std::string& pregunta, std::string& valor) override {
    Preguntas.push_back(pregunta);
    Propuestos.push_back(valor);
    if (Textos.empty()) return false;
    valor = Textos.front();
    Textos.pop_front();
    return true;
  }
};

// A vector map that keeps the polylines it is given, or refuses them.
class Vectorial_Prueba : public TMapaVectorialInterfaz {
 public:
  using TMapaVectorialInterfaz::TMapaVectorialInterfaz;
  bool Abre_Vectorial(const char*, DString&, TMonitorProc*, TPolilineaCoords*, int) override { return true; }
  bool Carga_Datos(const char*, const TProyeccion&, int, DString&, TMonitorProc*) override { return true; }
  bool Lee_Capas(TFicheroQOR&, DString&) override { return true; }
  bool Escribe_Capas(TFicheroQOR&) override { return true; }
  // The map owns what it has accepted; the lines go with it.
  std::vector<std::unique_ptr<TPolilineaCoords>> Lineas;
  bool Acepta = true;
  DString Error;
  int Intentos = 0;
};

// Installs process-wide hooks that cast the interface to the double with static_cast. While they
// are in place, a vector map that reaches them has to be a Vectorial_Prueba. The fixture's
// TearDown takes both hooks out again.
void Instala_Vectoriales() {
  visor_senderix::TServiciosVectoriales s;
  s.Polilineas = [](TMapaVectorialInterfaz& m, std::vector<TPolilineaCoords*>& lista) {
    // The list receives borrowed pointers; Lineas keeps the ownership, so the receiver must not
    // delete them.
    for (auto& p : static_cast<Vectorial_Prueba&>(m).Lineas) lista.push_back(p.get());
  };
  s.Anyade_Polilinea = [](TMapaVectorialInterfaz& m, TPolilineaCoords* p, DString& error) {
    auto& v = static_cast<Vectorial_Prueba&>(m);
    ++v.Intentos;
    // A refusal fills in the error and leaves p with the caller, who must still free or keep it.
    // Ownership passes only on the accepting path below, where Lineas takes the pointer.
    if (!v.Acepta) {
      error = v.Error;
      return false;
    }
    v.Lineas.emplace_back(p);
    return true;
  };
  visor_senderix::Pon_Servicios_Vectoriales(s);
  Pon_Creador_Mapa_Vectorial(
      [](const char*, TElementoGPS* padre) -> TMapaVectorialInterfaz* { return new Vectorial_Prueba(padre); });
}

// Builds a polyline from offsets in metres and hands over a raw pointer that the caller has to
// place with an owner. The limits are computed after the last point so that they cover them all.
TPolilineaCoords* Linea(TElementoGPS* padre, std::initializer_list<std::pair<double, double>> puntos) {
  auto* p = new TPolilineaCoords(padre);
  for (auto [x, y] : puntos) p->Anyade_Punto(En_Metros(x, y));
  p->Calcula_Limites();
  return p;
}

// The context comes before the viewer that points to it. The dialog script is shared: the process
// holds it as its dialog handler while the test reads the same object to see what was asked.
class Servicios : public visor_test::Entorno {
 protected:
  test::Temp_Dir dir;
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  std::shared_ptr<Guion_Texto> guion = std::make_shared<Guion_Texto>();
  std::shared_ptr<plat::Dialog_Handler> anterior_;
  int mapas_ = 0;

  void SetUp() override {
    Entorno::SetUp();
    mapa_test::Carga_Datums();
    // The earlier handler is kept so that TearDown can put it back; without that, later tests
    // would talk to this test's script.
    anterior_ = plat::Set_Dialog_Handler(guion);
  }
  // Undoes the process-wide hooks before the base class tears down. The fixture's members, the
  // viewer among them, are still alive here, since they are destroyed after TearDown.
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    visor_senderix::Pon_Servicios_Vectoriales({});
    Pon_Creador_Mapa_Vectorial(nullptr);
    Entorno::TearDown();
  }
  // A 100 x 100 picture over 1000 m square round the origin: the west half
  // red, the east half blue.
  TMapa* Mapa_Imagen() {
    // 1000 m over 100 pixels gives 10 m per pixel, the figure behind the pixel counts in the tests
    // below. The caller gets a raw pointer and must give it to the chart set or another owner.
    auto* m = new TMapa(nullptr);
    EXPECT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-500, -500), En_Metros(500, 500)), 100, 100,
                                      dc.Get_Proyeccion()));
    auto* dib = new TDibIGformat;
    dib->Crea(100, 100, 24);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) dib->Pon_Pixel(x, y, x < 50 ? TColorIG::Rojo() : TColorIG::Azul());
    m->Imagen = dib;
    m->Ancho = m->Alto = 100;
    m->Virtual = false;
    // The counter gives each map its own name, mapa1.imp, mapa2.imp and so on. The file itself is
    // not written here.
    m->Fichero.Asigna(dir.File("mapa" + std::to_string(++mapas_) + ".imp").c_str());
    return m;
  }
  // The map as an IMP definition with a PNG picture beside it.
  std::string Fichero_Mapa(const char* nombre) {
    // The unique_ptr frees the map on return, as only the two files are wanted. The picture is
    // saved first and its name set before Graba_IMP, so that the definition can refer to it.
    std::unique_ptr<TMapa> m(Mapa_Imagen());
    const std::string png = dir.File(std::string(nombre) + ".png"), imp = dir.File(std::string(nombre) + ".imp");
    DString error;
    EXPECT_TRUE(static_cast<TDibIGformat*>(m->Imagen)->Graba(png.c_str(), error)) << error.Texto();
    m->Fichero_Imagen.Asigna(png.c_str());
    EXPECT_TRUE(m->Graba_IMP(imp.c_str(), error)) << error.Texto();
    return imp;
  }
  std::vector<std::string> Textos_Cajas() const {
    std::vector<std::string> t;
    for (const auto& c : guion->Cajas) t.push_back(c.Texto);
    return t;
  }
};

// ---------------------------------------------------------------- sub-maps

TEST_F(Servicios, TwoMapsLoadedRefuseTheSubMapAndAskNothingElse) {
  for (int i = 0; i < 2; ++i) {
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(Mapa_Imagen(), error));
  }
  TMapa destino(nullptr);
  // No source map is passed, so the viewer has to find one in its chart set, and with two loaded
  // it refuses. One message is shown, no file name is asked for, and the target stays without a
  // picture.
  EXPECT_FALSE(visor.Crea_Submapa(nullptr, destino, TRectCoord(En_Metros(-100, -100), En_Metros(100, 100)), false));
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_STREQ(guion->Cajas[0].Texto.c_str(), Idioma_DorodEDE.Texto(95));
  EXPECT_TRUE(guion->Peticiones.empty());
  EXPECT_FALSE(destino.Imagen);
}

TEST_F(Servicios, ARasterSubMapIsCutSavedAndDescribed) {
  DString error;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(Mapa_Imagen(), error));
  const std::string png = dir.File("sub.png"), imp = dir.File("sub.imp");
  // Two save dialogs follow each other: the first answer names the picture, the second its
  // definition. Swapping these lines would swap the files.
  guion->Confirma(png, -1);
  guion->Confirma(imp, -1);
  TMapa destino(nullptr);
  // The west 300 m and the east 200 m of the middle: 50 pixels wide.
  ASSERT_TRUE(visor.Crea_Submapa(nullptr, destino, TRectCoord(En_Metros(-300, -250), En_Metros(200, 250)), false))
      << (guion->Cajas.empty() ? "" : guion->Cajas[0].Texto);
  TDibIGformat leido;
  ASSERT_TRUE(leido.Lee(png.c_str(), error)) << error.Texto();
  EXPECT_NEAR(leido.Ancho(), 50, 1);
  EXPECT_NEAR(leido.Alto(), 50, 1);
  // The cut has 30 columns west of the origin and 20 east of it, so column 5 lies in the red part
  // and column 45 in the blue one. Row 25 is the middle.
  EXPECT_EQ(leido.Get_Pixel(5, 25), TColorIG::Rojo());
  EXPECT_EQ(leido.Get_Pixel(leido.Ancho() - 5, 25), TColorIG::Azul());
  ASSERT_TRUE(fs::exists(imp));
  // The definition places the picture where it was cut from.
  TMapa vuelto(nullptr);
  ASSERT_TRUE(vuelto.Abre(imp.c_str(), error, nullptr)) << error.Texto();
  TPuntoCoord c;
  ASSERT_TRUE(vuelto.Pixel_a_Coordenada(vector2D(0, 0), c));
  // Pixel (0, 0) is the north-west corner, so it is compared with (-300, 250), although the
  // rectangle was given by its south-west and north-east corners. 15 m allows one and a half
  // pixels.
  EXPECT_LT(c.Distancia(En_Metros(-300, 250), 1), 15.0);
  EXPECT_EQ(guion->Peticiones.size(), 2u);
  EXPECT_EQ(guion->Peticiones[0].title, Idioma_Mapas.Texto(58));
}

TEST_F(Servicios, SavingOverAReadOnlyFileWritesNothingAndAFailedWriteKeepsTheOldFile) {
  DString error;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(Mapa_Imagen(), error));
  const TRectCoord rect(En_Metros(-300, -250), En_Metros(200, 250));
  const std::string solo = dir.File("solo.png");
  test::Write_File(solo, "old");
  ::chmod(solo.c_str(), 0444);
  guion->Confirma(solo, -1);
  TMapa destino(nullptr);
  EXPECT_FALSE(visor.Crea_Submapa(nullptr, destino, rect, false));
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Texto, "Error, the " + solo + " file is read only");
  EXPECT_EQ(guion->Cajas[0].Flags, 16u);
  EXPECT_EQ(test::Read_File(solo), "old");
  // The refusal comes before any further question is asked, so the message box is all that follows
  // the file dialog.
  EXPECT_TRUE(guion->Preguntas.empty());

  // An ECW output cannot be written here: the old file stays whole and no
  // temporary file is left beside it.
  guion->Cajas.clear();
  const std::string ecw = dir.File("viejo.ecw");
  test::Write_File(ecw, "old");
  guion->Confirma(ecw, -1);
  // The answer for the text question that an ECW output brings up before writing.
  guion->Textos = {"20"};
  TMapa otro(nullptr);
  EXPECT_FALSE(visor.Crea_Submapa(nullptr, otro, rect, false));
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Flags, 16u);
  EXPECT_EQ(test::Read_File(ecw), "old");
  int ficheros = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) ficheros += e.is_regular_file();
  // The two files are solo.png and viejo.ecw. A temporary file left behind would make it three.
  EXPECT_EQ(ficheros, 2);
}

TEST_F(Servicios, AVectorSubMapCutsCrossingLinesAndCopiesTheInsideOnesWhole) {
  Instala_Vectoriales();
  TMapa origen(nullptr);
  // The source belongs to origen, which is passed explicitly; the viewer's chart set stays empty
  // in this test.
  auto* fuente = new Vectorial_Prueba(&origen);
  origen.Mapa_Vectorial = fuente;
  fuente->Lineas.emplace_back(Linea(fuente, {{-2000, 0}, {2000, 0}}));                         // crosses
  fuente->Lineas.emplace_back(Linea(fuente, {{-500, 0}, {2000, 0}, {2000, 500}, {-500, 500}}));  // out and back
  fuente->Lineas.emplace_back(Linea(fuente, {{-100, -100}, {100, -100}, {100, 100}}));          // inside
  fuente->Lineas.emplace_back(Linea(fuente, {{300, 300}}));                                      // one point
  fuente->Lineas.emplace_back(Linea(fuente, {{5000, 5000}, {6000, 5000}}));                     // outside
  const TRectCoord rect(En_Metros(-1000, -1000), En_Metros(1000, 1000));
  TMapa destino(nullptr);
  ASSERT_TRUE(visor.Crea_Submapa(&origen, destino, rect, false));
  // The cast shows that the target's vector map came from the installed creator.
  auto* copia = dynamic_cast<Vectorial_Prueba*>(destino.Mapa_Vectorial);
  ASSERT_NE(copia, nullptr);
  // One piece from the crossing line, two from the one that goes out and comes back, one from the
  // inside line and one from the single point; the outside line gives none: 1 + 2 + 1 + 1 = 5.
  ASSERT_EQ(copia->Lineas.size(), 5u);
  const double oeste = rect.Esquina1.Coord_Grados().Longitud, este = rect.Esquina2.Coord_Grados().Longitud;
  struct Caso {
    int puntos;
    double lon_primero, lon_ultimo;
  };
  // Expected pieces in source order. The line from -2000 to 2000 is cut at both edges, leaving two
  // points. The second line leaves through the east edge and returns there, so its first piece
  // ends, and its second begins, on that edge; the stretch at x = 2000 is dropped.
  const Caso casos[] = {
      {2, oeste, este},
      {2, En_Metros(-500, 0).Longitud, este},
      {2, este, En_Metros(-500, 500).Longitud},
      {3, En_Metros(-100, -100).Longitud, En_Metros(100, 100).Longitud},
      {1, En_Metros(300, 300).Longitud, En_Metros(300, 300).Longitud},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TPolilineaCoords& p = *copia->Lineas[i];
    ASSERT_EQ(p.Num_Puntos(), casos[i].puntos);
    EXPECT_NEAR(p.Punto(0).Longitud, casos[i].lon_primero, 1e-9);
    EXPECT_NEAR(p.Punto(p.Num_Puntos() - 1).Longitud, casos[i].lon_ultimo, 1e-9);
    // The copies belong to the new map, not to the source.
    EXPECT_EQ(p.Padre(), copia);
  }
  EXPECT_TRUE(guion->Cajas.empty());
}

// ---------------------------------------------------------------- sub-DEMs

// An SRTM tile rising from 0 m on its west edge to 2500 m on its east edge.
void Escribe_Hgt_Rampa(const std::string& ruta) {
  // One degree in 3-second steps is 1200 intervals, hence 1201 samples with both edges included.
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    // Integer division: column 600 gives 600 * 2500 / 1200 = 1250 m, which is 0x04E2 and is stored
    // high byte first as 04, E2.
    const int16_t h = int16_t(c * 2500 / (n - 1));
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  // The same row is written 1201 times, so the height depends on the column alone.
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
}

TEST_F(Servicios, ASubDEMIsSavedFromTheOneReliefAndNothingHappensWithTwo) {
  const std::string hgt = dir.File("N41E002.hgt");
  Escribe_Hgt_Rampa(hgt);
  ASSERT_NE(visor.Carga_Relieve(hgt.c_str(), true), nullptr);
  const std::string hdr = dir.File("corte.hdr");
  guion->Confirma(hdr, -1);
  visor.Crea_SubDEM(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)));
  ASSERT_EQ(guion->Peticiones.size(), 1u);
  // Crea_SubDEM returns nothing, so the test reads its effect from the dialog and the files. The
  // proposed name carries the name of the relief that it is cut from.
  EXPECT_NE(guion->Peticiones[0].file_name.find("sector-N41E002"), std::string::npos)
      << guion->Peticiones[0].file_name;
  // The header and the grid, named by the dialog's format in the case of the
  // name typed.
  EXPECT_TRUE(fs::exists(dir.File("corte.hdr")));
  ASSERT_TRUE(fs::exists(dir.File("corte.dem")));
  EXPECT_FALSE(fs::exists(dir.File("corte.DEM")));
  // 2 km each way in 3-second cells (about 92 m north-south, 69 m east-west
  // here), 16 bits a cell: not the whole tile.
  const auto bytes = fs::file_size(dir.File("corte.dem"));
  // 2000 / 92 is about 22 rows and 2000 / 69 about 29 columns, so some 22 * 29 * 2 = 1276 bytes.
  // The limits are 1000 and 1716; the whole tile would take 1201 * 1201 * 2 = 2,884,802.
  EXPECT_GT(bytes, 2u * 20 * 25);
  EXPECT_LT(bytes, 2u * 26 * 33);
  EXPECT_TRUE(guion->Cajas.empty());

  const std::string otro = dir.File("N41E001.hgt");
  Escribe_Hgt_Rampa(otro);
  ASSERT_NE(visor.Carga_Relieve(otro.c_str(), true), nullptr);
  ASSERT_EQ(visor.Relieves.Num_Relieves(), 2);
  visor.Crea_SubDEM(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)));
  // With two reliefs loaded both commands return without a file dialog, a message or a question:
  // the count stays at the single request of the first cut.
  visor.Crea_SubDEM_PDA(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)));
  EXPECT_EQ(guion->Peticiones.size(), 1u);
  EXPECT_TRUE(guion->Cajas.empty());
  EXPECT_TRUE(guion->Preguntas.empty());
}

// ---------------------------------------------------------------- the shapefile polygon

TEST_F(Servicios, TheFirstIndexedShapefilePolygonHoldingThePointIsCopiedIntoTheEditedLayer) {
  auto* entrada = new TChartIndex(nullptr);
  ASSERT_TRUE(entrada->Calibra_Rectangulo(TRectCoord(En_Metros(-5000, -5000), En_Metros(5000, 5000)), 1000, 1000,
                                          dc.Get_Proyeccion()));
  // No such shapefile is written to disk: the reading service installed below supplies its
  // polygons.
  entrada->Fichero.Asigna(dir.File("zonas.shp").c_str());
  entrada->Prepara_Busquedas();
  TChartIndex& e = visor.Indice_Mapas->Inserta_Mapa(entrada);
  std::vector<std::string> leidos;
  visor_senderix::TServiciosVectoriales sv;
  // The reader captures leidos by reference and notes each call as file and filter joined by a
  // bar, so the test can check what was read and how often.
  sv.Lee_Shapefile = [&](const char* fichero, const TProyeccion&, int, const char* filtro, TCjtoPolilineasCoords& d,
                         DString&, TMonitorProc*) {
    leidos.push_back(std::string(fichero) + "|" + filtro);
    // In file order: away from the point, the outer ring, the inner one.
    for (auto l : {Linea(&d, {{2000, 2000}, {3000, 2000}, {3000, 3000}, {2000, 3000}}),
                   Linea(&d, {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}),
                   Linea(&d, {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}})}) {
      l->Tipo_Polilinea = POLIL_AREA;
      d.Anyade_Polilinea(l);
    }
    return true;
  };
  visor_senderix::Pon_Servicios_Vectoriales(sv);
  TCjtoPolilineasCoords capa(nullptr);
  // The viewer now points to a local layer. It outlives this test body, so the pointer must be
  // cleared before the layer goes, as the last line does.
  visor.Cjto_Editado = &capa;
  // The viewer is given a whole pixel, so the expected filter is worked out from that pixel: back
  // to a coordinate, then into the index entry's projection. Starting from (50, 50) directly would
  // differ by the rounding and fail the exact comparison of seven decimals.
  const TPointIG p = dc.Pixel_De(En_Metros(50, 50));
  TPuntoCoord c;
  ASSERT_TRUE(dc.Pixel_a_Coord(p, c));
  vector2D xy;
  ASSERT_TRUE(e.Coordenada_a_Proyeccion(TPuntoCoordProy(c), xy));
  DString filtro;
  filtro.Formatea("inpoint=%.7f,%.7f;", xy.x, xy.y);
  visor.Toma_Poligono_Indice(p);
  ASSERT_EQ(leidos, std::vector<std::string>{dir.File("zonas.shp") + "|" + filtro.Texto()});
  // The first polygon does not hold the point; the second and third both do. The outer one comes
  // earlier in the file, so it is the one copied, as its corner at (-1000, -1000) shows.
  ASSERT_EQ(capa.Num_Polilineas(), 1);
  TPolilineaCoords& copia = capa.Polilinea(0);
  ASSERT_EQ(copia.Num_Puntos(), 4);
  EXPECT_NEAR(copia.Punto(0).Distancia(En_Metros(-1000, -1000), 1), 0.0, 0.01);
  EXPECT_EQ(copia.Padre(), &capa);
  EXPECT_EQ(capa.Pol_Editada, 0);
  EXPECT_EQ(capa.Vertice_Desde, 0);

  // With a table on the edited layer the copy gets a row of the layer's
  // table (one, appended) holding the shape's row: the name and code the
  // layer has; the zone it lacks is left out.
  auto tabla = [&](const std::string& f, const std::vector<std::vector<const char*>>& filas, bool con_zona) {
    // Writes a small table with NAME, CODE and, if asked, ZONE, then its rows. It is closed before
    // returning so that the viewer's reader finds a complete file.
    TParserDBF t;
    for (auto [nombre, ancho] : {std::pair{"NAME", 10}, std::pair{"CODE", 5}, std::pair{"ZONE", 10}}) {
      if (!con_zona && std::string(nombre) == "ZONE") continue;
      TCampoDBF& c = t.Campos.Nuevo_Elem();
      c.Nombre_Columna = nombre;
      c.Tipo = std::string(nombre) == "CODE" ? 'N' : 'C';
      c.Longitud = uint8_t(ancho);
    }
    DString e;
    EXPECT_TRUE(t.Crea(f.c_str(), e)) << e.Texto();
    for (size_t r = 0; r < filas.size(); ++r)
      for (size_t k = 0; k < filas[r].size(); ++k) EXPECT_TRUE(t.Graba_Dato(int(r), int(k), filas[r][k]));
    EXPECT_TRUE(t.Cierra());
  };
  // Rows stand in the order of the shapes, so the polygon at index 1 goes with the row OUTER. The
  // layer's own table starts with no rows and without ZONE.
  tabla(dir.File("zonas.dbf"), {{"FAR", "1", "x"}, {"OUTER", "2", "y"}, {"INNER", "3", "z"}}, true);
  tabla(dir.File("capa.dbf"), {}, false);
  TCjtoPolilineasCoords con_tabla(nullptr);
  auto parser = std::make_unique<TShapesDBFParser>(nullptr);
  DString error_dbf;
  ASSERT_TRUE(parser->Lee(dir.File("capa.dbf").c_str(), error_dbf, nullptr)) << error_dbf.Texto();
  // Kept because the parser is moved away on the next line. The raw pointer stays valid as long as
  // con_tabla holds the table.
  TShapesDBFParser* filas_capa = parser.get();
  con_tabla.Parser_DBF = std::make_unique<TTablaShape>(std::move(parser));
  visor.Cjto_Editado = &con_tabla;
  visor.Toma_Poligono_Indice(p);
  ASSERT_EQ(con_tabla.Num_Polilineas(), 1);
  EXPECT_EQ(filas_capa->Num_Registros(), 1);
  ASSERT_NE(dynamic_cast<TRegistroShape*>(con_tabla.Polilinea(0).Datos_DBF.get()), nullptr);
  TParserDBF* t = filas_capa->Tabla_DBF();
  ASSERT_NE(t, nullptr);
  // Stored column names come back padded.
  auto columna = [&](const char* nombre) {
    for (int k = 0; k < t->Num_Campos(); ++k) {
      std::string n = t->Campos.Elem(k).Nombre_Columna.Texto();
      // Cuts off the padding after the last character that is not a blank. For a name of blanks
      // alone, npos + 1 wraps to 0 and the whole text is erased.
      n.erase(n.find_last_not_of(' ') + 1);
      if (n == nombre) return k;
    }
    return -1;
  };
  // Still two columns: copying a row that has ZONE does not widen the layer's table.
  ASSERT_EQ(t->Num_Campos(), 2);
  DString celda;
  ASSERT_TRUE(t->Lee_Dato(0, columna("NAME"), celda));
  EXPECT_STREQ(celda.Texto(), "OUTER");
  ASSERT_TRUE(t->Lee_Dato(0, columna("CODE"), celda));
  EXPECT_STREQ(celda.Texto(), "2");
  visor.Cjto_Editado = &capa;

  // A shapefile loaded as a map is not searched.
  auto* cargado = Mapa_Imagen();
  // The name differs from the index entry's in case only, which shows that the comparison ignores
  // case.
  cargado->Fichero.Asigna(dir.File("ZONAS.SHP").c_str());
  DString error;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(cargado, error));
  visor.Toma_Poligono_Indice(p);
  // Still the two readings made before the map was loaded, and the first layer keeps its single
  // polygon.
  EXPECT_EQ(leidos.size(), 2u);
  EXPECT_EQ(capa.Num_Polilineas(), 1);
  visor.Cjto_Editado = nullptr;
}

// ---------------------------------------------------------------- batch conversion

// ---------------------------------------------------------------- the pocket device

// The process's pocket link, its library name and list questions as one test
// leaves them: however the test ends they go back, and the link lets the
// stand-in library go, so that later tests find no handheld.
class Enlace_PDA_Restaurado {
 public:
  Enlace_PDA_Restaurado() = default;
  // A copy would close the library a second time and restore the settings too early, so copying is
  // ruled out.
  Enlace_PDA_Restaurado(const Enlace_PDA_Restaurado&) = delete;
  Enlace_PDA_Restaurado& operator=(const Enlace_PDA_Restaurado&) = delete;
  ~Enlace_PDA_Restaurado() {
    visor_senderix::Pon_Pregunta_Opciones(nullptr);
    TCommPDA::Pon_Pregunta_Lista(nullptr);
    CRencherRAPI::Nombre_Biblioteca = anterior_;
    DString error;
    (void)Comm_PDA().Conecta(error);
    if (lib_) {
      *reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))() = rapiprueba::TMano();
      dlclose(lib_);
    }
  }
  // The stand-in's handheld, cleared; null when the stand-in cannot be loaded.
  rapiprueba::TMano* Mano_Prueba() {
    // The name is changed before loading, so the destructor has to restore it even when the load
    // fails.
    CRencherRAPI::Nombre_Biblioteca = TEST_RAPI_LIB;
    // Loaded once and kept. A library that is already open is shared by dlopen, so the handheld
    // reached here is the same one that the link sees.
    if (!lib_) lib_ = dlopen(TEST_RAPI_LIB, RTLD_NOW);
    if (!lib_) return nullptr;
    rapiprueba::TMano* m = reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))();
    *m = rapiprueba::TMano();
    return m;
  }

 private:
  // Taken when the object is built, so a test must create it before changing the library name.
  const std::string anterior_ = CRencherRAPI::Nombre_Biblioteca;
  void* lib_ = nullptr;
};

TEST_F(Servicios, PocketCommandsSayTheLinkIsMissingOrSendTheMapConverted) {
  Enlace_PDA_Restaurado enlace;
  // Points to a file that does not exist, so the link finds no library.
  CRencherRAPI::Nombre_Biblioteca = dir.File("no-rapi.so");
  DString error;
  TMapa* mapa = Mapa_Imagen();
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(mapa, error));
  EXPECT_FALSE(visor.Crea_Submapa_PDA(TRectCoord(En_Metros(-300, -250), En_Metros(200, 250))));
  visor.Convierte_Mapa_PDA(*mapa);
  // One message for each of the two commands, and both stop before any question or file dialog.
  EXPECT_EQ(Textos_Cajas(), (std::vector<std::string>{"Error: Active-Sync not found.", "Error: Active-Sync not found."}));
  EXPECT_TRUE(guion->Preguntas.empty());
  EXPECT_TRUE(guion->Peticiones.empty());

  // A handheld in a folder, with VetraPocket's map folder.
  rapiprueba::TMano* mano = enlace.Mano_Prueba();
  ASSERT_NE(mano, nullptr);
  // The handheld's storage is this folder. The registry entries use its backslash paths, while the
  // test makes the same folders below it with forward slashes.
  mano->raiz = dir.File("mano");
  for (const char* c : {"/Program Files/VetraPocket", "/Storage/Tracks", "/Storage/Maps"}) fs::create_directories(mano->raiz + c);
  mano->registro["General\\Path_EXE"] = "\\Program Files\\VetraPocket\\VetraPocket.exe";
  mano->registro["Directorios\\Vuelos"] = "\\Storage\\Tracks";
  mano->registro["Directorios\\Maps2"] = "\\Storage\\Maps";
  TCommPDA::Pon_Pregunta_Lista([](const Vector<DString>&, const char*, int, const char*) { return 0; });
  std::vector<std::string> opciones;
  // Answers with the first option and keeps the offered texts for the check below.
  visor_senderix::Pon_Pregunta_Opciones([&](const std::vector<std::string>& o, const char*, const char*) {
    opciones = o;
    return 0;
  });
  fs::create_directories(dir.File("tmp"));
  config->Temporal.Set_Valor(dir.File("tmp").c_str());
  // Lists the file extensions on the handheld, sorted because a directory is read in no fixed
  // order.
  auto en_mano = [&] {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(mano->raiz + "/Storage/Maps")) r.push_back(e.path().extension());
    std::sort(r.begin(), r.end());
    return r;
  };

  // A PNG map is converted to RMAP with a definition, both sent, and the
  // temporary files go again; the map keeps its own names.
  const std::string png = dir.File("mapa.png");
  // The map has had its picture only in memory so far; the conversion needs a real file behind it.
  ASSERT_TRUE(static_cast<TDibIGformat*>(mapa->Imagen)->Graba(png.c_str(), error)) << error.Texto();
  mapa->Fichero_Imagen.Asigna(png.c_str());
  const std::string fichero = mapa->Fichero.Texto();
  // Drops the two messages about the missing link, so that the check below sees new ones only.
  guion->Cajas.clear();
  visor.Convierte_Mapa_PDA(*mapa);
  EXPECT_EQ(opciones, (std::vector<std::string>{Idioma_VetraPocketComm.Texto(7), Idioma_VetraPocketComm.Texto(8)}));
  // The streamed text is evaluated only if the check fails, that is, when there is at least one
  // box, so index 0 exists then.
  EXPECT_TRUE(guion->Cajas.empty()) << Textos_Cajas()[0];
  EXPECT_EQ(en_mano(), (std::vector<std::string>{".IMP", ".RMAP"}));
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
  EXPECT_EQ(std::string(mapa->Fichero.Texto()), fichero);
  EXPECT_EQ(std::string(mapa->Fichero_Imagen.Texto()), png);

  // A map whose picture is a web address: only its definition goes.
  for (const auto& e : fs::directory_iterator(mano->raiz + "/Storage/Maps")) fs::remove(e.path());
  TMapa web(nullptr);
  ASSERT_TRUE(web.Calibra_Rectangulo(TRectCoord(En_Metros(-500, -500), En_Metros(500, 500)), 100, 100,
                                     dc.Get_Proyeccion()));
  web.Fichero_Imagen.Asigna("http://mapas.example/hoja.png");
  ASSERT_TRUE(web.Graba_IMP(dir.File("web.imp").c_str(), error)) << error.Texto();
  visor.Convierte_Mapa_PDA(web);
  // This definition is sent as it is, so it keeps the lower-case extension, unlike the .IMP
  // written for the converted map.
  EXPECT_EQ(en_mano(), std::vector<std::string>{".imp"});
}

// ---------------------------------------------------------------- batch conversion

TEST_F(Servicios, ABatchConvertsTheReadableMapsAndTheCompressionQuestionKeepsItsAnswer) {
  const std::string a = Fichero_Mapa("a"), c = Fichero_Mapa("c");
  Vector<TStringNomFitx> lista(3, 1);
  // The missing file stands in the middle, so c shows that the batch goes on after a file that it
  // cannot read.
  for (const std::string& f : {a, dir.File("falta.imp"), c}) lista.Inserta(TStringNomFitx(f));
  // A map that cannot be opened is passed over without a message, and the batch still answers
  // true. The extension is given in lower case but the files are written as .RMAP.
  EXPECT_TRUE(visor.Guarda_Todos_ECW(lista, "rmap"));
  for (const char* n : {"a", "c"}) {
    SCOPED_TRACE(n);
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee_RMAP(dir.File(std::string(n) + ".RMAP").c_str(), error)) << error.Texto();
    EXPECT_EQ(imagen.Ancho(), 100);
    EXPECT_EQ(imagen.Get_Pixel(10, 10), TColorIG::Rojo());
    EXPECT_EQ(imagen.Get_Pixel(90, 10), TColorIG::Azul());
  }
  EXPECT_FALSE(fs::exists(dir.File("falta.RMAP")));
  EXPECT_TRUE(guion->Cajas.empty());
  EXPECT_TRUE(guion->Preguntas.empty());

  // "ecw" in lower case asks the ratio first; 12.5 is kept and 12 proposed
  // next. No ECW writer here: the batch stops at the first map with its text.
  config->ECW_Compresion.Set_Valor(30.0f);
  guion->Textos = {"12.5"};
  // Unlike an unreadable map, a failed write ends the batch: false is returned after a single
  // message, and c is not reached.
  EXPECT_FALSE(visor.Guarda_Todos_ECW(lista, "ecw"));
  EXPECT_FLOAT_EQ(config->ECW_Compresion.Valor(), 12.5f);
  ASSERT_EQ(guion->Propuestos.size(), 1u);
  EXPECT_EQ(guion->Propuestos[0], "30");
  EXPECT_EQ(guion->Preguntas[0], Idioma_Mapas.Texto(97));
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Flags, 16u);
  EXPECT_FALSE(guion->Cajas[0].Texto.empty());
  EXPECT_FALSE(fs::exists(dir.File("c.ECW")));

  // Cancelled: -1, the setting unchanged, nothing touched.
  EXPECT_DOUBLE_EQ(visor.Pide_Compresion_ECW(), -1.0);
  EXPECT_EQ(guion->Propuestos.back(), "12");
  EXPECT_FLOAT_EQ(config->ECW_Compresion.Valor(), 12.5f);
  guion->Cajas.clear();
  // Upper case asks for the ratio as well. The empty script cancels it, and the batch ends with
  // false and no message.
  EXPECT_FALSE(visor.Guarda_Todos_ECW(lista, "ECW"));
  EXPECT_TRUE(guion->Cajas.empty());
}

// ---------------------------------------------------------------- road recording

class Carreteras : public Servicios {
 protected:
  // Both pointers are borrowed: the map holds the vector map and the viewer's fleet holds the
  // mobile.
  Vectorial_Prueba* vectorial = nullptr;
  TDatosMovilMovingMap* movil = nullptr;

  // The services are installed before the map enters the chart set, since the double works through
  // them.
  void Con_Mapa_Vectorial() {
    Instala_Vectoriales();
    TMapa* m = Mapa_Imagen();
    vectorial = new Vectorial_Prueba(m);
    m->Mapa_Vectorial = vectorial;
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  void Con_Movil(int puntos) {
    // The mobile is created and then selected, because the road commands work on the current one.
    // Its extra track gets points every 100 m: for three points, at 0, 100 and 200 m.
    const int i = visor.Flota.Busca_o_Crea_Movil(0, "");
    visor.Flota.Selecciona_Indice(i);
    movil = visor.Flota.Movil_Actual();
    ASSERT_NE(movil, nullptr);
    movil->Track_Extra = new TVolGPS(movil);
    for (int k = 0; k < puntos; ++k) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(100.0 * k, 0);
      movil->Track_Extra->Anyade_Punto(p, false, false);
    }
  }
};

TEST_F(Carreteras, WithoutAVectorMapTheMessageIsShownInTheLanguageAndNothingIsMade) {
  Con_Movil(3);
  const char* const textos[] = {"The operation cannot be done because no vector map is loaded.",
                                "No se puede realizar la operación porque no hay ningún mapa vectorial cargado."};
  // The language number is also the index into the texts. Running 1 before 0 leaves language 0
  // loaded for the tests that follow.
  for (int idioma : {1, 0}) {
    ASSERT_TRUE(Carga_Idioma(idioma));
    guion->Cajas.clear();
    visor.Ejecuta_Comando(265, 0, nullptr);
    ASSERT_EQ(guion->Cajas.size(), 1u);
    EXPECT_EQ(guion->Cajas[0].Texto, textos[idioma]);
    EXPECT_EQ(guion->Cajas[0].Flags, 16u);
  }
  // The refused command leaves the recorded road untouched, so it can still be saved once a vector
  // map is there.
  ASSERT_NE(movil->Track_Extra, nullptr);
  EXPECT_EQ(movil->Track_Extra->Num_Puntos(), 3);
}

TEST_F(Carreteras, TheRoadBecomesAPolylineAndARefusedOneStaysWithTheMobile) {
  Con_Mapa_Vectorial();
  Con_Movil(3);
  vectorial->Acepta = false;
  visor.Ejecuta_Comando(265, 0, nullptr);
  ASSERT_EQ(Textos_Cajas(), std::vector<std::string>{"Error saving polyline in the vectormap"});
  // The track must survive a refusal, because it is the only copy of the road. It is let go only
  // after the vector map has accepted the polyline, as the second half shows.
  ASSERT_NE(movil->Track_Extra, nullptr);
  EXPECT_EQ(movil->Track_Extra->Num_Puntos(), 3);
  EXPECT_TRUE(vectorial->Lineas.empty());

  vectorial->Acepta = true;
  visor.Ejecuta_Comando(267, 0, nullptr);
  EXPECT_EQ(movil->Track_Extra, nullptr);
  ASSERT_EQ(vectorial->Lineas.size(), 1u);
  const TPolilineaCoords& p = *vectorial->Lineas[0];
  ASSERT_EQ(p.Num_Puntos(), 3);
  EXPECT_NEAR(p.Punto(2).Distancia(En_Metros(200, 0), 1), 0.0, 0.01);
  EXPECT_FALSE(visor_senderix::Modo_Puntos_Kilometricos());
  // Still the single box from the refusal; success is silent.
  EXPECT_EQ(guion->Cajas.size(), 1u);
}

TEST_F(Carreteras, PointsAndKilometreMarks) {
  Con_Mapa_Vectorial();
  // 267 without a current mobile leaves the kilometre-point flag set: 266
  // then asks for the kilometre mark of the road's last point (a decimal
  // comma accepted) and records no point object.
  visor.Ejecuta_Comando(267, 0, nullptr);
  EXPECT_TRUE(visor_senderix::Modo_Puntos_Kilometricos());
  Con_Movil(3);
  // The fix lies away from the recorded road, whose last point is at (200, 0). This lets the later
  // check tell the mobile's position from the road's end.
  TDatosGPSActual d;
  d.Coord = En_Metros(250, 50);
  d.Fix = true;
  d.Hora.Pon_Ahora();
  ASSERT_TRUE(movil->Anyade(d, false));
  ASSERT_TRUE(movil->Tiene_Posicion());
  guion->Textos = {"1,5"};
  visor.Ejecuta_Comando(266, 0, nullptr);
  ASSERT_EQ(guion->Preguntas, std::vector<std::string>{"Enter the KP value"});
  TVolGPS* t = movil->Track_Extra;
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->PK_Punto(t->Num_Puntos() - 1), 1.5);
  EXPECT_TRUE(vectorial->Lineas.empty());

  // With the flag clear: a point object with the waypoint symbol at the mobile.
  visor_senderix::Pon_Modo_Puntos_Kilometricos(false);
  visor.Ejecuta_Comando(266, 0, "x");
  ASSERT_EQ(vectorial->Lineas.size(), 1u);
  const TPolilineaCoords& p = *vectorial->Lineas[0];
  EXPECT_EQ(p.Tipo_Polilinea, POLIL_PUNTO);
  ASSERT_EQ(p.Num_Puntos(), 1);
  EXPECT_NEAR(p.Punto(0).Distancia(En_Metros(250, 50), 1), 0.0, 0.01);
  ASSERT_TRUE(p.Atributos);
  EXPECT_EQ(p.Atributos->Simbolo, "waypoint.bmp");
}

// ---------------------------------------------------------------- the GPS device

class Envios : public Servicios {
 protected:
  // One entry for each transfer that reaches the wait dialog, so its size tells whether something
  // was sent, and how many times.
  std::vector<int> comandas;
  void SetUp() override {
    Servicios::SetUp();
    // The protocols are registered before the list is filled; the port reader then names NMEA as
    // the one in use.
    Registra_Protocolos_NMEA();
    Lista_Protocolos().Rellena();
    Pon_Lector_Protocolo_Puerto([](int, int& numero, DString& nombre) {
      numero = 0;
      nombre = "NMEA";
      return true;
    });
    // Replaces the wait dialog: it notes the command and answers 1 without starting a transfer. It
    // captures the fixture, so TearDown has to remove it before the fixture goes.
    Pon_Dialogo_Espera([this](int, void*, int comanda, TEventoGPS*) {
      comandas.push_back(comanda);
      return 1;
    });
  }
  void TearDown() override {
    Pon_Dialogo_Espera(nullptr);
    Pon_Lector_Protocolo_Puerto(nullptr);
    Servicios::TearDown();
  }
  TRuta* Ruta() {
    auto* r = new TRuta(&visor.Rutas);
    visor.Rutas.Rutas.Inserta(r);
    return r;
  }
};

TEST_F(Envios, WaypointsRoutesAndTracksAskAsThePartSays) {
  ASSERT_NE(Lista_Protocolos().Protocolo_Actual(), nullptr);
  // A precondition for the route numbers below: with a protocol that does not ask for one, those
  // cases would test nothing.
  ASSERT_TRUE(Lista_Protocolos().Protocolo_Actual()->Pide_Numero_Ruta());
  // 1005 with an empty active list.
  visor.Ejecuta_Comando(1005, 0, nullptr);
  ASSERT_EQ(Textos_Cajas(), std::vector<std::string>{Idioma_Balizas.Texto(1)});
  EXPECT_TRUE(comandas.empty());

  // 1006 with two routes answered No: the information box, nothing sent.
  TRuta* r1 = Ruta();
  Ruta();
  guion->Cajas.clear();
  // No to the first box leads to the second, and nothing reaches the wait dialog.
  guion->Respuestas_Caja = {plat::IDNO};
  visor.Ejecuta_Comando(1006, 0, nullptr);
  ASSERT_EQ(guion->Cajas.size(), 2u);
  EXPECT_STREQ(guion->Cajas[0].Texto.c_str(), Idioma_Comunicaciones.Texto(14));
  EXPECT_EQ(guion->Cajas[0].Flags, 35u);
  EXPECT_STREQ(guion->Cajas[1].Texto.c_str(), Idioma_Comunicaciones.Texto(15));
  EXPECT_EQ(guion->Cajas[1].Flags, 64u);
  EXPECT_TRUE(comandas.empty());

  // Route numbers outside 1 to 20 are refused; 7 is kept and the route sent.
  struct Caso {
    const char* numero;
    bool enviada;
  };
  // 21 and 0 lie just outside the range of 1 to 20. Boxes and transfers are cleared for each case,
  // so a count belongs to that case alone.
  for (const Caso& c : {Caso{"21", false}, Caso{"0", false}, Caso{"7", true}}) {
    SCOPED_TRACE(c.numero);
    guion->Cajas.clear();
    comandas.clear();
    guion->Textos = {c.numero};
    visor.Envia_Ruta_GPS(*r1);
    EXPECT_EQ(comandas.size(), c.enviada ? 1u : 0u);
    if (!c.enviada) {
      ASSERT_EQ(Textos_Cajas(), std::vector<std::string>{Idioma_Rutas.Texto(31)});
      EXPECT_EQ(guion->Cajas[0].Flags, 16u);
    }
  }
  EXPECT_EQ(r1->Num_Ruta_GPS, 7);
  EXPECT_EQ(guion->Preguntas.back(), Idioma_Rutas.Texto(8));

  // 1014: two tracks answered Yes go as one transfer.
  for (int i = 0; i < 2; ++i) visor.Vuelos.Anyade_Track(new TVolGPS(&visor.Vuelos), -1);
  comandas.clear();
  guion->Cajas.clear();
  guion->Respuestas_Caja = {plat::IDYES};
  visor.Ejecuta_Comando(1014, 0, nullptr);
  // One transfer for both tracks, not one for each.
  EXPECT_EQ(comandas.size(), 1u);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_STREQ(guion->Cajas[0].Texto.c_str(), Idioma_Comunicaciones.Texto(45));
}

// ---------------------------------------------------------------- e-mail

TEST_F(Servicios, AFileIsSentByEmailThroughXdgEmail) {
  const std::string bin = dir.File("bin"), registro = dir.File("args.txt");
  fs::create_directory(bin);
  test::Write_File(bin + "/xdg-email",
                   "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + registro + "'; done\nexit ${XDG_FALLO:-0}\n");
  ::chmod((bin + "/xdg-email").c_str(), 0755);
  // Copied into a string before PATH is changed, as the pointer from getenv may not survive
  // setenv.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + path).c_str(), 1);
  const std::string fichero = dir.File("ruta con espacio.gpx");
  test::Write_File(fichero, "x");
  EXPECT_TRUE(visor.Envia_Email(fichero.c_str()));
  EXPECT_EQ(test::Read_File(registro), "--subject\nSenderix Files\n--attach\n" + fichero + "\n");
  EXPECT_TRUE(guion->Cajas.empty());

  // Command 580 on a track sends its file.
  fs::remove(registro);
  auto* t = new TVolGPS(&visor.Vuelos);
  t->Fichero.Asigna(fichero.c_str());
  visor.Vuelos.Anyade_Track(t, -1);
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(580, t, 0, nullptr));
  EXPECT_EQ(test::Read_File(registro), "--subject\nSenderix Files\n--attach\n" + fichero + "\n");

  ::setenv("XDG_FALLO", "3", 1);
  // The script now exits with 3, which makes the call fail; the code appears in the message
  // checked below.
  EXPECT_FALSE(visor.Envia_Email(fichero.c_str()));
  ::unsetenv("XDG_FALLO");
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Flags, 16u);
  EXPECT_NE(guion->Cajas[0].Texto.find("3"), std::string::npos);
}

// ---------------------------------------------------------------- view, sender, banner

TEST_F(Servicios, ZoomOntoAnElementFitsItOrCentresItAtTheScale) {
  auto* t = new TVolGPS(&visor.Vuelos);
  for (auto [x, y] : {std::pair{3000.0, 2000.0}, std::pair{5000.0, 3000.0}}) {
    auto* p = new TPuntVol;
    p->Coord = En_Metros(x, y);
    t->Anyade_Punto(p, false, false);
  }
  // Run after the last point, so that the figures derived from the points cover both of them.
  t->Recalculate(true);
  visor.Vuelos.Anyade_Track(t, -1);
  ASSERT_TRUE(visor.Zoom_a_Elemento(t, 0.01));
  // The second argument is a scale in pixels per metre, while Escala_Zoom holds metres per pixel:
  // 1 / 0.01 = 100.
  EXPECT_DOUBLE_EQ(dc.Escala_Zoom, 100.0);
  TRectCoord extension;
  // Emptied first, so that the limits contain the track alone. Their centre must fall on the
  // middle of the 400 by 300 view.
  extension.Vacia();
  ASSERT_TRUE(t->Anyade_Limites(extension));
  TPuntoCoord medio;
  ASSERT_TRUE(extension.Centro(medio));
  const TPointIG centro = dc.Pixel_De(medio);
  EXPECT_NEAR(centro.x, 200, 1);
  EXPECT_NEAR(centro.y, 150, 1);

  // A scale of 0 asks for a fit instead of a fixed scale.
  ASSERT_TRUE(visor.Zoom_a_Elemento(t, 0.0));
  const TPointIG a = dc.Pixel_De(En_Metros(3000, 2000)), b = dc.Pixel_De(En_Metros(5000, 3000));
  for (const TPointIG& p : {a, b}) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 400);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 300);
  }
  // At the 100 m per pixel set just before, the 2000 m between the points would take only 20
  // pixels, so more than 100 shows that the scale was worked out anew.
  EXPECT_GT(b.x - a.x, 100);  // fitted, not left at 10 m per pixel

  TVolGPS vacio(nullptr);
  // A track without points has no limits to show, so the call answers false.
  EXPECT_FALSE(visor.Zoom_a_Elemento(&vacio, 0.0));
}

// A map file that names only a vector file (no picture, no calibration) is
// loaded on opening and fitted in the view, as a picture map is.
TEST_F(Servicios, AMapFileNamingOnlyAVectorFileIsLoadedAndFitted) {
  // Replaces the double's creator with the real vector maps, which can read the airspace text
  // written here.
  Instala_Mapas_Vectoriales_Editables();
  test::Write_File(dir.File("air.txt"),
                   "AC C\nAN BOX\nAL SFC\nAH FL65\n"
                   "DP 42:30:00 N 001:30:00 E\nDP 42:36:00 N 001:30:00 E\n"
                   "DP 42:36:00 N 001:36:00 E\nDP 42:30:00 N 001:36:00 E\nDP 42:30:00 N 001:30:00 E\n");
  const std::string imp = dir.File("air.imp");
  // The definition gives the vector file by name alone, so it has to be found beside the
  // definition.
  test::Write_File(imp, "Senderix MAP File\r\n<Header>\r\n</Header>\r\n<Map>\r\nVectorMap=air.txt\r\n</Map>\r\n");
  TMapa* mapa = visor.Abre_Mapa(imp.c_str(), 1, true, nullptr);
  ASSERT_NE(mapa, nullptr);
  EXPECT_EQ(Textos_Cajas(), std::vector<std::string>{});
  ASSERT_TRUE(mapa->Tiene_Vectorial());
  EXPECT_FALSE(mapa->Virtual) << "calibrated from its vector map";
  // The corners of the box in degrees: 42:30 N is 42.5, 42:36 N is 42.6 and 001:36 E is 1.6. At 10
  // m per pixel the width of some 8.2 km would take about 820 pixels and could not fit in 400.
  const TPointIG a = dc.Pixel_De(TPuntoCoord(1.5, 42.5)), b = dc.Pixel_De(TPuntoCoord(1.6, 42.6));
  for (const TPointIG& p : {a, b}) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 400);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 300);
  }
  EXPECT_GT(std::abs(b.x - a.x), 100) << "fitted, not left at the old scale";
}

class Enviador_Prueba : public visor_senderix::TEnviadorPosicionesMLP {
 public:
  // Reported as running throughout; the test steers the outcome through parado alone.
  bool En_Marcha() override { return true; }
  bool Parado() override { return parado; }
  DString Texto_Error() override { return DString(error.c_str()); }
  DString Texto_Estado() override { return DString("no answer"); }
  bool parado = false;
  std::string error;
};

TEST_F(Servicios, AStoppedPositionSenderIsReportedAndSwitchedOff) {
  auto enviador = std::make_unique<Enviador_Prueba>();
  Enviador_Prueba* e = enviador.get();
  // Two functions, one that gives the sender and one that releases it. The second empties the
  // unique_ptr, after which e is dangling.
  visor_senderix::Pon_Gestor_Envio_MLP({[&] { return enviador.get(); }, [&] { enviador.reset(); }});
  config->GPRS_Sending_Enabled.Set_Valor(true);
  // The sender has not stopped yet, so nothing is reported and it stays in place.
  visor.Error_Envio_Posiciones();
  EXPECT_TRUE(guion->Cajas.empty());
  // The live-data message checks the sender first.
  e->parado = true;
  visor.MsgTiempoReal(4, 0, nullptr);
  // The functions capture locals by reference, so they are removed before the test ends.
  visor_senderix::Pon_Gestor_Envio_MLP({});
  EXPECT_EQ(enviador, nullptr);
  EXPECT_FALSE(config->GPRS_Sending_Enabled.Valor());
  ASSERT_EQ(Textos_Cajas(), std::vector<std::string>{"Error NULL! no answer"});
}

TEST_F(Servicios, TheProgressBarFillsItsShareInBlackInsideARedFrame) {
  TMonitorProc monitor;
  monitor.Inicia(4);
  monitor.Avanza(2);  // 50 %: 100 x 0.5 = 50 pixels
  dc.Limpia();
  visor.Pinta_Barra_Progreso(dc, "", &monitor, 20, 100, 100);
  // The drawing context fills as GDI does without a pen: right and bottom edges out.
  EXPECT_EQ(dc.Caja(TColorIG::Negro()), TRectIG(21, 111, 69, 115));
  EXPECT_EQ(dc.Caja(TColorIG::Rojo()), TRectIG(20, 110, 121, 117));
  // Inside the frame but beyond the filled half, so it keeps the background.
  EXPECT_EQ(dc.Pixel(90, 113), TColorIG::Blanco());

  // The countdown shows only while the view holds after a change: red
  // figures on white at the point.
  dc.Limpia();
  // No recent change of view, so not a single pixel is painted.
  dc.Vista_Cambiada = false;
  visor.Pinta_Cuenta_Atras(dc, 200, 200);
  EXPECT_EQ(dc.Pintados(), 0);
  dc.Marca_Vista_Cambiada();
  visor.Pinta_Cuenta_Atras(dc, 200, 200);
  const TRectIG rojo = dc.Caja(TColorIG::Rojo());
  EXPECT_GE(rojo.left, 200);
  EXPECT_GE(rojo.top, 200);
  EXPECT_LT(rojo.right, 230);
  EXPECT_GT(rojo.bottom, 205);
  // Past the hold time nothing is written.
  dc.Limpia();
  // The deadline is moved to the present instead of waiting for it to pass.
  dc.Limite_Vista_Cambiada.Pon_Ahora();
  visor.Pinta_Cuenta_Atras(dc, 200, 200);
  EXPECT_EQ(dc.Pintados(), 0);
}

}  // namespace

// ---------------------------------------------------------------- on-road recalculation

namespace {

class RecalculoCarretera : public Servicios {};

TEST_F(RecalculoCarretera, TheFollowedRouteIsRecalculatedOnTheThreadAndTakenOnALaterFix) {
  // A road west-east through the picture with a branch north at its middle,
  // in a vector map with its network.
  TMapa* m = Mapa_Imagen();
  auto* v = new TMapaVectorial(m);
  // The layer is number 5, and the lines below carry the same number, which ties them to it. It is
  // marked as routable so that the network can use its lines.
  TCapaPolilineas* capa = v->Polilineas.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
  capa->Rutable = 1;
  capa->Velocidad = 14;
  auto linea = [&](const TPuntoCoord& a, const TPuntoCoord& b) {
    auto* p = new TPolilineaCoords(nullptr);
    p->Anyade_Punto(a);
    p->Anyade_Punto(b);
    p->Num_Capa = 5;
    p->Tipo_Polilinea = 4;
    p->Calcula_Limites();
    v->Polilineas.Anyade_Polilinea(p);
  };
  // Eight pieces of 100 m from -400 to 400. They meet at shared end points, one of them at (0, 0),
  // where the branch north begins and a route can turn.
  for (int k = -4; k < 4; ++k) linea(En_Metros(100.0 * k, 0), En_Metros(100.0 * (k + 1), 0));
  linea(En_Metros(0, 0), En_Metros(0, 300));
  v->Rectangulo = TRectCoord(En_Metros(-500, -500), En_Metros(500, 500));
  v->Datum = Indice_Datum_Configurado();
  DString error;
  // Built after all the lines are in, since the network is made from them.
  ASSERT_TRUE(v->Crea_Red(0.5, false, -1, nullptr, error)) << error.Texto();
  m->Mapa_Vectorial = v;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error)) << error.Texto();
  // The rectangle of the vector map decides: 300 m west lies within its 500 m, 3000 m east does
  // not.
  EXPECT_EQ(visor.Mapa_Ruta(En_Metros(-300, 0)), v);
  EXPECT_EQ(visor.Mapa_Ruta(En_Metros(3000, 0)), nullptr);

  const int i = visor.Flota.Busca_o_Crea_Movil(0, "");
  visor.Flota.Selecciona_Indice(i);
  TDatosMovilMovingMap* movil = visor.Flota.Movil_Actual();
  ASSERT_NE(movil, nullptr);
  auto* fijo = new TPuntVol;
  // The mobile stands on the road 100 m past the route's first waypoint, so the new route starts
  // from a different place than the old one.
  fijo->Coord = En_Metros(-300, 0);
  movil->Cola.Anyade_Punto(fijo, false, false);
  TRuta ruta(nullptr);
  ruta.Anyade_Baliza(En_Metros(-400, 0), "A");
  ruta.Anyade_Baliza(En_Metros(0, 300), "B");
  // The route is a local that the mobile only points to; the pointer is cleared at the end because
  // the fleet outlives it.
  movil->Ruta = &ruta;
  movil->Navegando = true;
  movil->Contador_Objetivos = 1;
  movil->Velocidad = 0;

  visor.Actualiza_Ruta_Movil(movil);
  ASSERT_NE(visor.Hilo_Ruta, nullptr) << "created on the first request";
  // Waits up to about 5 seconds in steps of 1 ms. The calculation runs on another thread, so the
  // test must not assume that it is done.
  for (int k = 0; k < 5000 && !visor.Hilo_Ruta->Resultado_Listo(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(visor.Hilo_Ruta->Resultado_Listo()) << visor.Hilo_Ruta->Texto().Texto();
  EXPECT_STREQ(ruta.Baliza(0).Nombre_Baliza.Texto(), "A") << "untouched until a fix takes it";

  visor.Actualiza_Ruta_Movil(movil);
  // The result is written into the same route object, so pointers to it stay valid while its
  // waypoints are replaced by new ones from Start to End.
  EXPECT_EQ(movil->Ruta, &ruta);
  EXPECT_EQ(movil->Posicion_Ruta, 0.0);
  ASSERT_GE(ruta.Num_Balizas(), 2);
  EXPECT_STREQ(ruta.Baliza(0).Nombre_Baliza.Texto(), "Start");
  EXPECT_STREQ(ruta.Baliza(ruta.Num_Balizas() - 1).Nombre_Baliza.Texto(), "End");
  ASSERT_NE(ruta.Datos_OnRoad, nullptr);
  EXPECT_FALSE(movil->Hora_Calculo_Ruta.Es_Nulo()) << "the 4-second clock restarts";
  // Within 4 s of it no request goes.
  visor.Actualiza_Ruta_Movil(movil);
  // Neither busy nor holding a result: the taken one is gone and no new calculation was started.
  EXPECT_FALSE(visor.Hilo_Ruta->Ocupado());
  EXPECT_FALSE(visor.Hilo_Ruta->Resultado_Listo());

  // Closing the maps lets go of the thread first.
  visor.Charts.Cierra_Todos();
  // The calculation works on a map that the chart set is about to free, so the thread has to be
  // gone before the maps are.
  EXPECT_EQ(visor.Hilo_Ruta, nullptr);
  movil->Ruta = nullptr;
}

}  // namespace
