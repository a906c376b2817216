// The image import on the real main window: pictures written by GDAL with
// their world files become IMP definitions beside them that place the
// picture where gdalinfo does (but for the world-file origin convention); the refusals of world files and of mixed kinds; a picture
// without georeference offers the calibration by hand.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cmath>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Proy_geograficas.h"
#include "Proyeccion.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_unirmapas_1.h"

namespace {

namespace fs = std::filesystem;

// A command's standard output.
std::string Salida_Orden(const std::string& orden) {
  // An empty result stands both for a command that could not be started and for one that printed
  // nothing, and the exit status from pclose is dropped. Callers therefore have to check the text
  // itself, as Esquina_Gdal does.
  std::string r;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return r;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, p)) > 0) r.append(b, n);
  pclose(p);
  return r;
}

// The corner gdalinfo prints on the line that starts with the name.
bool Esquina_Gdal(const std::string& info, const std::string& nombre, double& lon, double& lat) {
  // The search goes from the corner's name to the next opening bracket, so the padding between
  // them does not matter. A line such as "Upper Left  (   2.0000000,  42.0000000)" gives lon 2 and
  // lat 42.
  const size_t i = info.find(nombre);
  if (i == std::string::npos) return false;
  // Both numbers must be read for a true result; the space after the bracket in the format takes
  // the padding gdalinfo puts there.
  return std::sscanf(info.c_str() + info.find('(', i), "( %lf, %lf)", &lon, &lat) == 2;
}

// The projection question is answered here by a function that notes its title, so the size of
// titulos tells how many times an import got as far as asking. Tests of refusals rely on it
// staying empty.
class ImportaMapas : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    // With the notice off, the boxes gathered in cajas->Vistas are those of the import itself,
    // which the tests count. TearDown puts the setting at true whatever it held before.
    config->Mostrar_Aviso_Importar_Mapas.Set_Valor(false);
    w->OnProyeccionDatum = [this](TProyeccion& p, int& datum, const std::string& titulo, bool& carpeta) {
      titulos.push_back(titulo);
      p.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
      datum = 0;
      // Read when the question comes, not when the function is installed, so a test may change the
      // choice between two commands.
      carpeta = carpeta_entera;
      return true;
    };
  }
  void TearDown() override {
    prueba::Principal::TearDown();
    config->Mostrar_Aviso_Importar_Mapas.Set_Valor(true);
  }
  // A JPEG in degrees with its world file (GDAL names it .wld; the JPEG
  // world file's own extension is .jgw), made by gdal_translate from a PNG.
  std::string Jpeg_Georreferenciado(const std::string& base, double oeste, double norte) {
    // 200 x 100 pixels over 0.2 x 0.1 degrees make square pixels of 0.001 degrees, which keeps the
    // corner sums below simple.
    QImage im(200, 100, QImage::Format_RGB32);
    im.fill(qRgb(200, 30, 30));
    const std::string png = dir.File(base + ".png");
    EXPECT_TRUE(im.save(QString::fromStdString(png)));
    const std::string jpg = dir.File(base + ".jpg");
    char ullr[160];
    // The order gdal_translate wants is west, north, east, south: 2.0 and 42.0 become "2.000000
    // 42.000000 2.200000 41.900000".
    std::snprintf(ullr, sizeof ullr, "%.6f %.6f %.6f %.6f", oeste, norte, oeste + 0.2, norte - 0.1);
    const std::string orden = "gdal_translate -q -of JPEG -a_srs EPSG:4326 -a_ullr " + std::string(ullr) +
                              " -co WORLDFILE=YES '" + png + "' '" + jpg + "'";
    EXPECT_EQ(std::system(orden.c_str()), 0);
    fs::rename(dir.File(base + ".wld"), dir.File(base + ".jgw"));
    fs::remove(png);
    // With the PNG and GDAL's side file gone, the world file is what is left beside the JPEG to
    // place it, for the program and for gdalinfo alike. Removing a file that is not there is no
    // error.
    fs::remove(jpg + ".aux.xml");
    return jpg;
  }
  // Swaps the last extension, so /x/mapa.jpg gives /x/mapa.IMP; the capitals matter where file
  // names are case sensitive.
  static std::string Imp(const std::string& tif) { return fs::path(tif).replace_extension(".IMP").string(); }

  test::Temp_Dir dir;
  std::vector<std::string> titulos;
  bool carpeta_entera = false;
};

// The two queued file answers are used up in order, the picture first and then the IMP, so they
// must be pushed in that order before the command runs.
TEST_F(ImportaMapas, AGeoreferencedPictureGetsItsImpAndOpensAsAMap) {
  const std::string tif = Jpeg_Georreferenciado("mapa", 2.0, 42.0);
  ASSERT_TRUE(fs::exists(fs::path(tif).replace_extension(".jgw")));
  cajas->Ficheros.push_back({tif});
  cajas->Ficheros.push_back({Imp(tif)});
  w->Ejecutar_Comanda(316);
  EXPECT_TRUE(cajas->Vistas.empty()) << (cajas->Vistas.empty() ? "" : cajas->Vistas[0].texto);
  ASSERT_TRUE(fs::exists(Imp(tif)));
  ASSERT_EQ(titulos.size(), 1u);
  // The caption's format takes the name without its extension.
  EXPECT_EQ(titulos[0], Formatea_Idioma(Idioma_Mapas.Texto(73), "mapa").Texto());
  EXPECT_EQ(std::string(config->Mapas_Import.Copia().Texto()), dir.Path());

  // The map opened on the world file's positions. This program reads a world
  // file's origin as the picture's corner, where GDAL takes it as the first
  // pixel's centre: gdalinfo's corners lie half a pixel further out.
  ASSERT_EQ(w->Visor()->Charts.Mapas.Num_Elems(), 1);
  TMapa& m = w->Visor()->Charts.Mapas.Elem(w->Visor()->Charts.Mapas.Primer_Indice());
  const std::string info = Salida_Orden("gdalinfo '" + tif + "'");
  struct Esquina {
    const char* nombre;
    double x, y;
  };
  // The expected values are pixel positions in the 200 x 100 picture, with y growing downwards
  // from the upper left corner.
  for (const Esquina& e : {Esquina{"Upper Left", 0, 0}, Esquina{"Lower Right", 200, 100},
                           Esquina{"Upper Right", 200, 0}, Esquina{"Lower Left", 0, 100}}) {
    SCOPED_TRACE(e.nombre);
    double lon, lat;
    ASSERT_TRUE(Esquina_Gdal(info, e.nombre, lon, lat)) << info;
    vector2D pixel;
    ASSERT_TRUE(m.Coordenada_a_Pixel(TPuntoCoord(lon, lat), pixel));
    // GDAL writes the first pixel's centre, 2.0005 and 41.9995, into the world file, and the
    // program takes that as pixel 0,0. The western edge at 2.0 is then (2.0 - 2.0005) / 0.001 =
    // -0.5, and the eastern edge at 2.2 is 199.5.
    EXPECT_NEAR(pixel.x, e.x - 0.5, 0.01);
    EXPECT_NEAR(pixel.y, e.y - 0.5, 0.01);
  }
}

// Picking a and b must leave c alone; picking a by itself with the folder choice on must reach all
// three.
TEST_F(ImportaMapas, SeveralFilesAndTheWholeFolderGetTheirImps) {
  const std::string a = Jpeg_Georreferenciado("a", 2.0, 42.0), b = Jpeg_Georreferenciado("b", 2.2, 42.0), c = Jpeg_Georreferenciado("c", 2.4, 42.0);
  cajas->Ficheros.push_back({a, b});
  cajas->Ficheros.push_back({Imp(a)});
  w->Ejecutar_Comanda(316);
  EXPECT_TRUE(fs::exists(Imp(a)));
  EXPECT_TRUE(fs::exists(Imp(b)));
  EXPECT_FALSE(fs::exists(Imp(c)));
  // Taken away so that the files found after the second run can only come from that run.
  fs::remove(Imp(a));
  fs::remove(Imp(b));
  carpeta_entera = true;
  cajas->Ficheros.push_back({a});
  cajas->Ficheros.push_back({Imp(a)});
  w->Ejecutar_Comanda(316);
  for (const std::string& f : {a, b, c}) EXPECT_TRUE(fs::exists(Imp(f))) << f;
}

TEST_F(ImportaMapas, WorldFilesAndMixedKindsAreRefused) {
  const std::string a = Jpeg_Georreferenciado("a", 2.0, 42.0);
  // A real copy of the world file under the .tfw name, so the first case is refused for its kind
  // and not for being absent.
  const std::string tfw = fs::path(a).replace_extension(".tfw").string();
  fs::copy_file(fs::path(a).replace_extension(".jgw"), tfw);
  const std::string jpg = dir.File("b.png");
  QImage(10, 10, QImage::Format_RGB32).save(QString::fromStdString(jpg));
  struct Caso {
    std::vector<std::string> ficheros;
    std::string texto;
  };
  // The last case names a drawing that was never created, and the box has to give its full path.
  const Caso casos[] = {
      {{a, tfw}, "Seleccione un fichero de imagen, no los ficheros TFW o JFW."},
      {{a, jpg}, "Si selecciona varios ficheros, selecciónelos todos del mismo tipo."},
      {{dir.File("x.dxf")}, "Cannot open " + dir.File("x.dxf")},
  };
  for (const Caso& c : casos) {
    // Emptied for each case, since one box per refusal is what is counted.
    cajas->Vistas.clear();
    cajas->Ficheros.push_back(c.ficheros);
    w->Ejecutar_Comanda(316);
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto, c.texto);
  }
  EXPECT_FALSE(fs::exists(Imp(a)));
  // No title noted means the refusals come before the projection question.
  EXPECT_TRUE(titulos.empty());
}

TEST_F(ImportaMapas, APictureWithoutGeoreferenceOffersTheCalibration) {
  const std::string png = dir.File("suelta.png");
  QImage im(120, 80, QImage::Format_RGB32);
  im.fill(qRgb(0, 0, 200));
  ASSERT_TRUE(im.save(QString::fromStdString(png)));
  cajas->Ficheros.push_back({png});
  // OK closes the first box and Yes accepts the offer in the second, whose text is checked below.
  cajas->Respuestas = {plat::IDOK, plat::IDYES};
  w->Ejecutar_Comanda(316);
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].texto, Idioma_Mapas.Texto(135));
  EXPECT_NE(w->Frame_Calibracion(), nullptr);
  EXPECT_TRUE(titulos.empty());
}

TEST_F(ImportaMapas, TheNoticeListsWhatCanBeImported) {
  const std::string t = TAForm_DorodEDE::Texto_Aviso_Importar();
  // Built from the loaded language's own texts, so the comparison holds in whichever language the
  // tests run.
  const std::string esperado = std::string(Idioma_Mapas.Texto(72)) + "\r\n" +
                               "\r\n  DRG   (tif+tfw,  jpg+jpw, ...)\r\n  MrSID\r\n  ECW\r\n  APRS\r\n  " +
                               Idioma_Mapas.Texto(70) + "\r\n  " + Idioma_Mapas.Texto(71) + " (E00,SHP)\r\n  " +
                               Idioma_Mapas.Texto(85) + " (*.DGN)\r\n  MapInfo Vector Maps (*.MIF, *.TAB)";
  EXPECT_EQ(t, esperado);
}

TEST_F(ImportaMapas, TheMergeRunsItsWizardFirstWithoutAText) {
  std::vector<std::string> vistos;
  QTimer sonda;
  // The command does not return while its modal dialog is open, so the dialog has to be looked at
  // and closed from a timer that fires inside the dialog's own event loop.
  QObject::connect(&sonda, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    vistos.push_back(d->windowTitle().toStdString() + (d->findChild<TFrame_UnirMapas_1*>() ? "+page" : ""));
    d->reject();
  });
  sonda.start(10);
  w->Ejecutar_Comanda(317);
  w->Ejecutar_Comanda(317, "x");
  sonda.stop();
  // A single entry for two commands: a dialog opened by the call with a text would have added a
  // second one.
  EXPECT_EQ(vistos, std::vector<std::string>{std::string(Idioma_DorodEDE.Texto(1)) + "+page"});
}

}  // namespace
