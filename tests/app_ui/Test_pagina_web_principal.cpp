// Command 505 in the running main window: the hook installed at start-up
// asks for the page through the save dialog, writes the page, the view's
// JPEG and the images beside it, and the window opens the page; a page that
// cannot be written shows why and opens nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Dib_formato.h"
#include "Idioma_gps.h"
#include "Pagina_animacion.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_frame_2d.h"

namespace {

namespace fs = std::filesystem;

class PaginaWebPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    shell_ = TAForm_DorodEDE::Shell_Open;
    TAForm_DorodEDE::Shell_Open = [this](const std::string& f) {
      abiertos.push_back(f);
      return true;
    };
  }
  void TearDown() override {
    TAForm_DorodEDE::Shell_Open = shell_;
    prueba::Principal::TearDown();
  }

  test::Temp_Dir dir;
  std::vector<std::string> abiertos;
  std::function<bool(const std::string&)> shell_;
};

TEST_F(PaginaWebPrincipal, Command505WritesThePageWithItsImagesAndOpensIt) {
  ASSERT_TRUE(w->Exporta_Pagina_Animacion);
  const std::string track = dir.File("trk_ridge.trk");
  fs::copy_file(test::Fixture("trk_ridge.trk"), track);
  ASSERT_TRUE(w->Abre_Fichero(track.c_str(), true));
  Bombea();
  fs::create_directories(dir.File("web"));
  // The file name part in lower case; the folder as it is.
  cajas->Ficheros.push_back({dir.File("web/Vuelo.HTML")});
  w->Ejecutar_Comanda(505);
  Bombea();
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas[0].texto;
  const std::string pagina = dir.File("web/vuelo.html");
  ASSERT_EQ(abiertos, std::vector<std::string>{pagina});
  const std::string t = test::Read_File(pagina);
  EXPECT_NE(t.find("<img id=\"imgImagen\" class=\"imagen\" src=\"vuelo.jpg\""), std::string::npos);
  EXPECT_NE(t.find("<img id=\"sprite0\""), std::string::npos);
  EXPECT_NE(t.find("var iTracks = 1;"), std::string::npos);
  // The picture is the view, as a JPEG.
  TDibIGformat jpg;
  DString error;
  ASSERT_TRUE(jpg.Lee(dir.File("web/vuelo.jpg").c_str(), error)) << error.Texto();
  const QSize vista = w->Frame_2D()->PaintBoxGPS->size();
  EXPECT_EQ(jpg.Ancho(), vista.width());
  EXPECT_EQ(jpg.Alto(), vista.height());
  // Where the track is first seen: its first point, inside the picture.
  const size_t px = t.find("x[0] = new Array ("), py = t.find("y[0] = new Array (");
  ASSERT_NE(px, std::string::npos);
  ASSERT_NE(py, std::string::npos);
  const int x0 = std::stoi(t.substr(px + 18)), y0 = std::stoi(t.substr(py + 18));
  EXPECT_GE(x0, 0);
  EXPECT_LT(x0, jpg.Ancho());
  EXPECT_GE(y0, 0);
  EXPECT_LT(y0, jpg.Alto());
  for (const char* n : TPaginaAnimacion::kImagenes_Fijas) EXPECT_TRUE(fs::exists(dir.File(std::string("web/") + n))) << n;

  // A folder that does not exist: a box says why, in the chosen language,
  // and nothing opens.
  for (const auto& [idioma, inicio] :
       {std::pair{0, "Error creating the web page: Error saving the JPEG: "},
        std::pair{1, "Error al crear la página WEB: Error al guardar JPEG: "}}) {
    prueba::En_Idioma en(idioma);
    abiertos.clear();
    cajas->Vistas.clear();
    cajas->Ficheros.push_back({dir.File("missing/page.html")});
    w->Ejecutar_Comanda(505);
    Bombea();
    EXPECT_TRUE(abiertos.empty());
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto.rfind(inicio, 0), 0u) << cajas->Vistas[0].texto;
    EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  }
  // Cancelled: nothing at all.
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(505);
  Bombea();
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_TRUE(abiertos.empty());
}

}  // namespace
