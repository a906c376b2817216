// Opening and saving elements through the dialogs and questions of the
// platform (answered by a script): the close question, saves, saves as,
// exports that leave the element's own file unsaved, the CSV table read back
// field by field, loads on the slow-task runner and their failures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Baliza.h"
#include "Balizas.h"
#include "Campos.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Dialogo_fichero.h"
#include "Dialogos_guion.h"
#include "Dibujo_vectorial.h"
#include "Elemento_io.h"
#include "Entorno_datos.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Registro_formatos.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

constexpr int kCampo_Hora = 2;
// The position fills two columns, longitude or x first and then latitude or y; in a track's table
// an empty column follows them.
constexpr int kCampo_Posicion = 24;

// Keeps empty pieces, also the one after a final separator: "a\nb\n" gives "a", "b" and "". This
// is why the tests expect one piece more than there are rows or fields.
std::vector<std::string> Parte(const std::string& s, char c) {
  std::vector<std::string> r;
  size_t i = 0;
  while (true) {
    const size_t j = s.find(c, i);
    r.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return r;
    i = j + 1;
  }
}

// Gives each test known global state: the configuration, the export datum and projection, and the
// handlers of the single TElementoIO. TearDown puts back or clears these, since they outlive the
// fixture. With no message callback set, boxes go to the script, where Guion().Cajas records them.
class ElementoIO : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Formatos_GPS();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    Vacia_Directorios_Dialogo();
    io().Pon_Callback(nullptr, nullptr);
    io().Pon_Seleccion_Campos(nullptr);
    io().Pon_Edita_Proyeccion(nullptr);
    datum_anterior_ = Datum_Exportacion;
    ASSERT_TRUE(Proyeccion_Exportacion.Asigna_Tipo(17));
    // Type 17 writes plain degrees, and datum -1 leaves positions in the configured datum, so
    // exported numbers equal the track's own unless a test chooses otherwise.
    Datum_Exportacion = -1;
    for (const char* ext : {"dxf"})
      Registra_Escritor_Dibujo(ext, [](const char* f, const TDibujoVectorial&, const TProyeccion&, DString&, int,
                                       TMonitorProc*) {
        // Stands in for a real DXF writer: the fixed text shows that the export reached the writer
        // registered for the extension.
        test::Write_File(f, "drawing");
        return true;
      });
    const double puntos[][2] = {{2.25, 41.5}, {2.26, 41.51}, {2.27, 41.52}};
    // The points are at 10:00:00, 10:00:05 and 10:00:10; the rows expected in the CSV tests follow
    // from these values.
    for (int i = 0; i < 3; ++i) {
      TPuntVol& p = track_.Puntos.Nuevo_Elem();
      p.Coord = TPuntoCoord(puntos[i][0], puntos[i][1], float(100 + i));
      p.Pon_Altitudes(float(100 + i));
      p.Hora = TTempsUTC::TTempsUTC_Fecha(2024, 6, 1, 10, 0, 5 * i);
      p.Continua = i > 0;
    }
  }
  void TearDown() override {
    Registra_Escritor_Dibujo("dxf", nullptr);
    io().Pon_Callback(nullptr, nullptr);
    io().Pon_Seleccion_Campos(nullptr);
    io().Pon_Pausa_Pintura(nullptr, nullptr);
    Datum_Exportacion = datum_anterior_;
    Proyeccion_Exportacion.Borra_Proyeccion();
    // The load test sets a budget of 1000, which must not reach the tests that run after it.
    Gestion_Ram.Presupuesto = 0;
    // config points into cfg_, which is destroyed with the fixture, so the earlier pointer has to
    // be back before that.
    config = anterior_;
  }
  static TElementoIO& io() { return TElementoIO::Global(); }
  test::Dialogos_Guion& Guion() { return *instalado_.guion; }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  int datum_anterior_ = -1;
  test::Guion_Instalado instalado_;
  TVolGPS track_{nullptr};
};

// An element whose sub-elements answer fixed values, or whose reader throws.
class TElementoPrueba : public TElementoGPS {
 public:
  TElementoPrueba() : TElementoGPS(TIPO_ELEM_BALIZAS, nullptr) {}
  // Throws instead of returning false, to check that Lee_Fichero turns an exception into an error
  // text.
  bool Abre(const char*, DString&, TMonitorProc*) override { throw std::runtime_error("broken"); }
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    // Field 7 holds a comma on purpose: the CSV writer has to turn it into a space, "1,5" into "1
    // 5".
    v.Texto = id == 7 ? "1,5" : "x";
    return true;
  }
  // With con_coord false there is no coordinate, and the position field must then come from
  // Retorna_Val_Campo_Global.
  TPuntoCoord* Coordenada() override { return con_coord ? &coord : nullptr; }
  // Lists itself twice, so one object gives a table of two equal rows.
  void Lista_Subelementos(VectorP<TElementoGPS>& lista) override {
    lista.Inserta(this);
    lista.Inserta(this);
  }
  bool con_coord = true;
  TPuntoCoord coord{3.0, 40.0, 0};
};

// A box asked from inside another box's callback must return at once with the answer that commits
// to least: Cancel where there is one, No for a yes/no box, Abort for abort/retry/ignore, and OK
// when nothing else is offered.
TEST_F(ElementoIO, AMessageAskedWhileAnotherShowsIsAnsweredSafely) {
  struct Caso {
    unsigned flags;
    int respuesta;
  } casos[] = {{plat::MB_YESNOCANCEL, plat::IDCANCEL}, {plat::MB_OKCANCEL, plat::IDCANCEL},
               {plat::MB_YESNO, plat::IDNO}, {plat::MB_OK, plat::IDOK}, {plat::MB_ABORTRETRYIGNORE, plat::IDABORT}};
  // Static because the callback is a plain function pointer and its lambda can capture nothing.
  // The list is emptied below in case the test runs more than once in the same process.
  static std::vector<int> anidadas;
  static const Caso* actual = nullptr;
  anidadas.clear();
  io().Pon_Callback(
      [](void*, const char*, const char*, unsigned) {
        // If this nested call reached the callback again it would recurse without end.
        anidadas.push_back(TElementoIO::Global().Mensaje("nested", "c", actual->flags));
        return int(plat::IDOK);
      },
      nullptr);
  for (const Caso& c : casos) {
    actual = &c;
    EXPECT_EQ(io().Mensaje("outer", "c", plat::MB_OK), plat::IDOK);
    // One more entry for each outer box, so 1 after the first case: the nested question was asked
    // once and did not come back to the callback.
    ASSERT_EQ(anidadas.size(), size_t(&c - casos + 1));
    EXPECT_EQ(anidadas.back(), c.respuesta);
  }
  // The showing state has to end with the outer box, or later questions would get the nested
  // answer without being shown.
  EXPECT_FALSE(io().Mostrando());

  // A close question nested in a box neither writes the element nor lets it close.
  const std::string fichero = carpeta_.File("t.igc");
  // The name is set but no file exists yet, so a file found at the end could only come from the
  // nested question.
  track_.Fichero.Asigna(fichero.c_str());
  track_.Marca_Modificado();
  static TVolGPS* track = nullptr;
  // Starts as true, so that false at the end proves the callback ran and was refused.
  static bool puede_cerrar = true;
  track = &track_;
  io().Pon_Callback(
      [](void*, const char*, const char*, unsigned) {
        puede_cerrar = TElementoIO::Global().Pregunta_Guardar_Si_Modificado(*track, true);
        return int(plat::IDOK);
      },
      nullptr);
  io().Mensaje("outer", "c", plat::MB_OK);
  EXPECT_FALSE(puede_cerrar);
  EXPECT_FALSE(std::filesystem::exists(fichero));
  EXPECT_TRUE(track_.Esta_Modificado());
}

TEST_F(ElementoIO, ClosingAskOrSaveByTheElementsFlags) {
  // A waypoint list of the simple file mode, read from its file, saves unasked.
  const std::string wpt = carpeta_.File("w.wpt");
  {
    TBalizas l(nullptr);
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = "A";
    b->Coord = TPuntoCoord(2.0, 41.0, 0);
    l.Inserta_Baliza(b, -1, false);
    DString error;
    ASSERT_TRUE(l.Gravate_Como(wpt.c_str(), error, nullptr)) << error.Texto();
  }
  const std::string antes = test::Read_File(wpt);
  TBalizas lista(nullptr);
  ASSERT_TRUE(io().Abre_Fichero(lista, wpt.c_str()));
  lista.Pon_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR, true);
  // The new name makes the saved text differ from the text read before, which shows that the file
  // was really written.
  lista.Balizas.Elem(0).Nombre_Baliza = "B";
  lista.Marca_Modificado();
  EXPECT_TRUE(io().Pregunta_Guardar_Si_Modificado(lista, true));
  EXPECT_TRUE(Guion().Cajas.empty());
  EXPECT_NE(test::Read_File(wpt), antes);
  EXPECT_FALSE(lista.Esta_Modificado());

  // A new modified track asks; Yes leads to the save dialog, whose Cancel keeps it open.
  track_.Pon_Flag(FLAG_ELEM_NUEVO, true);
  track_.Marca_Modificado();
  Guion().Respuestas_Caja = {plat::IDYES};
  Guion().Cancela();
  // Yes alone is not enough to close. The cancelled dialog saved nothing, so the answer is false
  // and the track stays modified.
  EXPECT_FALSE(io().Pregunta_Guardar_Si_Modificado(track_, true));
  ASSERT_EQ(Guion().Cajas.size(), 1u);
  EXPECT_EQ(Guion().Cajas[0].Flags, unsigned(plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION));
  ASSERT_EQ(Guion().Peticiones.size(), 1u);
  EXPECT_EQ(Guion().Peticiones[0].mode, plat::File_Dialog_Request::Save);
  EXPECT_EQ(Guion().Peticiones[0].title, "Save track as...");
  EXPECT_TRUE(track_.Esta_Modificado());
  // No lets it close unsaved.
  Guion().Respuestas_Caja = {plat::IDNO};
  EXPECT_TRUE(io().Pregunta_Guardar_Si_Modificado(track_, true));
  // Still the one dialog from the Yes case: No closes without asking for a name.
  EXPECT_EQ(Guion().Peticiones.size(), 1u);
}

TEST_F(ElementoIO, OpenSaveSaveAsExportAndClose) {
  // Open through the dialog.
  const std::string igc = carpeta_.File("day1.igc");
  {
    // Written by the track itself and not through io(), so that the file is there before the
    // dialog opens it.
    DString error;
    ASSERT_TRUE(track_.Gravate_Como(igc.c_str(), error, nullptr)) << error.Texto();
  }
  TVolGPS abierto(nullptr);
  Guion().Confirma(igc, 2);
  ASSERT_TRUE(io().Abre_Con_Dialogo(abierto));
  EXPECT_EQ(Guion().Peticiones.back().title, "Open track...");
  ASSERT_EQ(abierto.Num_Puntos(), 3);
  EXPECT_STREQ(abierto.Fichero.Texto(), igc.c_str());

  // Save to its own file.
  abierto.Punto(1).Pon_Altitudes(500);
  abierto.Marca_Modificado();
  ASSERT_TRUE(io().Guarda(abierto));
  EXPECT_FALSE(abierto.Esta_Modificado());

  // Save as GPX: the element takes the new name.
  abierto.Marca_Modificado();
  // The script gives the name without extension; entry 2 of the save list is GPX and completes it
  // as day1.GPX, in the upper case of that entry.
  Guion().Confirma(carpeta_.File("day1"), 2);
  ASSERT_TRUE(io().Guarda_Como(abierto));
  const std::string gpx = carpeta_.File("day1.GPX");
  EXPECT_STREQ(abierto.Fichero.Texto(), gpx.c_str());
  EXPECT_NE(test::Read_File(gpx).find("<trkpt"), std::string::npos);
  EXPECT_FALSE(abierto.Esta_Modificado());

  // An export as DXF keeps the element's name and its unsaved changes.
  abierto.Marca_Modificado();
  Guion().Confirma(carpeta_.File("day1.dxf"), 9);
  ASSERT_TRUE(io().Guarda_Como(abierto));
  EXPECT_EQ(test::Read_File(carpeta_.File("day1.dxf")), "drawing");
  EXPECT_STREQ(abierto.Fichero.Texto(), gpx.c_str());
  // The drawing is only an export. Were the mark cleared here, the close question would not come
  // and the changes would be lost.
  EXPECT_TRUE(abierto.Esta_Modificado());

  // Export as CSV with chosen fields; the name stays.
  io().Pon_Seleccion_Campos([](const TCampos& ofrecidos, TCampos& elegidos) {
    EXPECT_GE(ofrecidos.Busca_Campo(kCampo_Hora), 0);
    // The fields become columns in the order in which they are added here.
    elegidos.Anyade_Campo(kCampo_Hora);
    elegidos.Anyade_Campo(kCampo_Posicion);
    return true;
  });
  Guion().Confirma(carpeta_.File("day1.csv"), 10);
  ASSERT_TRUE(io().Guarda_Como(abierto));
  EXPECT_STREQ(abierto.Fichero.Texto(), gpx.c_str());
  const auto lineas = Parte(test::Read_File(carpeta_.File("day1.csv")), '\n');
  // Three rows, each ended by CR LF, give three pieces that keep their CR and an empty fourth one.
  ASSERT_EQ(lineas.size(), 4u);
  // The time, then longitude and latitude with seven decimals, then the empty column. Each column
  // ends with a tab, also the last one before the CR.
  EXPECT_EQ(lineas[0], "10:00:00\t2.2500000\t41.5000000\t\t\r");

  // The close question: Yes saves over the GPX file.
  Guion().Respuestas_Caja = {plat::IDYES};
  // The mark set before the DXF export is still there, as neither export cleared it, so the
  // question comes up. With Yes the element saves to the GPX name it took earlier.
  EXPECT_TRUE(io().Pregunta_Guardar_Si_Modificado(abierto, true));
  EXPECT_NE(Guion().Cajas.back().Texto.find("day1.GPX has been modified. Save the changes?"), std::string::npos)
      << Guion().Cajas.back().Texto;
  EXPECT_FALSE(abierto.Esta_Modificado());
  // A cancelled field chooser writes nothing.
  io().Pon_Seleccion_Campos([](const TCampos&, TCampos&) { return false; });
  Guion().Confirma(carpeta_.File("other.csv"), 10);
  // Leaving the field chooser counts as cancelling the whole save, so the result is false even
  // though the dialog was confirmed.
  EXPECT_FALSE(io().Guarda_Como(abierto));
  EXPECT_FALSE(std::filesystem::exists(carpeta_.File("other.csv")));
}

TEST_F(ElementoIO, CsvReadsBackFieldByFieldProjectedAndGeographic) {
  TCampos campos;
  campos.Anyade_Campo(kCampo_Hora);
  campos.Anyade_Campo(kCampo_Posicion);
  // Looked up by name, since the index depends on the loaded datum list. The check below stops the
  // test if the name is not found.
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  struct Caso {
    const char* nombre;
    int proyeccion;
    int datum;
  } casos[] = {{"geographic", 17, -1}, {"utm31_ed50", 0, ed50}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(Proyeccion_Exportacion.Asigna_Tipo(c.proyeccion));
    // UTM coordinates mean nothing without a zone. Zone 31 spans 0 to 6 degrees east and band T 40
    // to 48 north, which holds the track near 2.25, 41.5.
    if (c.proyeccion == 0) Proyeccion_Exportacion.Asigna_Zona(TZonaUTM(31, 'T'));
    Datum_Exportacion = c.datum;
    const std::string f = carpeta_.File(std::string(c.nombre) + ".csv");
    ASSERT_TRUE(io().Guarda_CSV(f.c_str(), track_, campos));
    const std::string texto = test::Read_File(f);
    const auto lineas = Parte(texto, '\n');
    ASSERT_EQ(lineas.size(), 4u);
    EXPECT_EQ(lineas[3], "");
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(lineas[i].back(), '\r');
      // The CR is taken off first, so the last piece is the empty text after the final tab.
      const auto campos_linea = Parte(lineas[i].substr(0, lineas[i].size() - 1), '\t');
      ASSERT_EQ(campos_linea.size(), 5u);
      // The seconds 0 and 5 need a leading zero and 10 does not: 10:00:00, 10:00:05, 10:00:10.
      EXPECT_EQ(campos_linea[0], "10:00:" + std::string(i < 2 ? "0" : "") + std::to_string(5 * i));
      EXPECT_EQ(campos_linea[3], "");
      EXPECT_EQ(campos_linea[4], "");
      for (const std::string& n : {campos_linea[1], campos_linea[2]}) {
        ASSERT_EQ(n.size() - n.find('.') - 1, 7u) << n;
      }
      // The expected position: moved to the export datum, then projected.
      TPuntoGrados g(track_.Punto(i).Coord.Longitud, track_.Punto(i).Coord.Latitud, 0);
      // A negative export datum stands for the configured one, and the shift then goes from a
      // datum to itself.
      const int destino = c.datum < 0 ? Indice_Datum_Configurado() : c.datum;
      DString error;
      ASSERT_TRUE(Transforma_Grados_Datum(g, Indice_Datum_Configurado(), destino, error));
      vector2D xy(0, 0);
      ASSERT_TRUE(Proyeccion_Exportacion.Grados_a_XY(TPuntoCoord(g.x, g.y, 0), xy, destino));
      // Seven decimals round by at most 0.00000005, well inside the tolerance.
      EXPECT_NEAR(std::stod(campos_linea[1]), xy.x, 1e-6);
      EXPECT_NEAR(std::stod(campos_linea[2]), xy.y, 1e-6);
      if (c.proyeccion == 0) {
        // The expected values come from the program's own projection, so this rough range checks
        // them apart from it. The track lies west of the zone's central meridian at 3 degrees,
        // where x is 500000, so metres just below that are right and degrees would fail.
        EXPECT_GT(xy.x, 400000.0);
        EXPECT_GT(xy.y, 4590000.0);
      }
    }
  }
}

TEST_F(ElementoIO, CsvOfOtherElementsTakesSubElementValues) {
  TElementoPrueba e;
  TCampos campos;
  campos.Anyade_Campo(7);
  campos.Anyade_Campo(kCampo_Posicion);
  campos.Anyade_Campo(3);
  const std::string f = carpeta_.File("w.csv");
  ASSERT_TRUE(io().Guarda_CSV(f.c_str(), e, campos));
  // Field 7 gives "1 5", the position fills two columns and field 3 gives "x". The row appears
  // twice because the element lists itself twice.
  EXPECT_EQ(test::Read_File(f), "1 5\t3.0000000\t40.0000000\tx\t\r\n1 5\t3.0000000\t40.0000000\tx\t\r\n");
  // Positions are written as printf's "%.7f" would write them.
  for (const auto& c : {TPuntoCoord(-0.00000004, -33.123456789, 0), TPuntoCoord(-179.99999995, 89.00000005, 0),
                        TPuntoCoord(12.3456785, -0.5, 0)}) {
    // The values lie close to where the seventh decimal rounds or the sign could be lost:
    // -0.00000004 has to come out as -0.0000000, with its minus.
    e.coord = c;
    ASSERT_TRUE(io().Guarda_CSV(f.c_str(), e, campos));
    char esperado[128];
    std::snprintf(esperado, sizeof esperado, "1 5\t%.7f\t%.7f\tx\t\r\n", c.Longitud, c.Latitud);
    // Comparing the first row is enough, since the second is the same element.
    EXPECT_EQ(test::Read_File(f).substr(0, std::strlen(esperado)), esperado);
  }
  // Without a coordinate the position is a value like any other.
  e.con_coord = false;
  ASSERT_TRUE(io().Guarda_CSV(f.c_str(), e, campos));
  // The position now takes one column instead of two, so each row has three values.
  EXPECT_EQ(test::Read_File(f), "1 5\tx\tx\t\r\n1 5\tx\tx\t\r\n");
  // A file that cannot be created gives its box.
  EXPECT_FALSE(io().Guarda_CSV(carpeta_.File("missing/w.csv").c_str(), e, campos));
  ASSERT_FALSE(Guion().Cajas.empty());
  EXPECT_NE(Guion().Cajas.back().Texto.find("Error creating file"), std::string::npos);
}

TEST_F(ElementoIO, LoadFailuresAndTheMemoryQuestion) {
  TElementoPrueba e;
  DString error;
  // Lee_Fichero only hands back the text, while Abre_Fichero below shows it. The single box
  // counted after both calls comes from the second.
  EXPECT_FALSE(io().Lee_Fichero(e, "/data/broken.wpt", error));
  EXPECT_STREQ(error.Texto(), "Undefined Exception reading /data/broken.wpt");
  EXPECT_FALSE(io().Abre_Fichero(e, "/data/broken.wpt", -1, false));
  ASSERT_EQ(Guion().Cajas.size(), 1u);
  EXPECT_EQ(Guion().Cajas[0].Texto, "Undefined Exception reading /data/broken.wpt");
  EXPECT_EQ(Guion().Cajas[0].Flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));

  // A load as large as the budget asks first; No reads nothing and gives no error.
  Gestion_Ram.Presupuesto = 1000;
  const std::string igc = test::Fixture("igc_flight.igc");
  TVolGPS t(nullptr);
  Guion().Respuestas_Caja = {plat::IDNO};
  // The last argument is the expected size of the load. 1000 reaches the budget of 1000 and asks;
  // 999 further down stays under it and loads unasked.
  EXPECT_FALSE(io().Lee_Fichero(t, igc.c_str(), error, 1000));
  // The empty error lets a caller tell a load the user declined from one that failed, and so show
  // no error box.
  EXPECT_TRUE(error.Es_Vacia());
  EXPECT_EQ(Guion().Cajas.back().Texto,
            "The operation of loading igc_flight.igc can be very slou due to memory lack. Continue?");
  EXPECT_EQ(t.Num_Puntos(), 0);
  const size_t cajas = Guion().Cajas.size();
  EXPECT_TRUE(io().Lee_Fichero(t, igc.c_str(), error, 999));
  // The same number of boxes as before the call: the smaller load asked nothing.
  EXPECT_EQ(Guion().Cajas.size(), cajas);
  EXPECT_GT(t.Num_Puntos(), 0);
}

TEST_F(ElementoIO, PaintingPausesWhileATaskUsesTheElement) {
  static std::vector<bool> llamadas;
  llamadas.clear();
  io().Pon_Pausa_Pintura([](void*, bool pausa) { llamadas.push_back(pausa); }, nullptr);
  const std::string trk = carpeta_.File("p.igc");
  ASSERT_TRUE(io().Guarda_En_Fichero(trk.c_str(), track_));
  // One pause and one resume, in that order. A missing resume would leave painting stopped, and a
  // missing pause would let it use the element during the save.
  EXPECT_EQ(llamadas, (std::vector<bool>{true, false}));
}

}  // namespace
