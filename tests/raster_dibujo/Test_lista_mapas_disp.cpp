// The maps-available dialog over a map index: the maps covering a rectangle,
// most detailed first; OK and double-click choose, the folder goes to the
// desktop's opener, and deleting a map asks for its file and then its
// picture, taking the map out of the list, the index and indexmap.dat.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <filesystem>

#include "Indice_mapas.h"
#include "Pintura_util.h"
#include "Plat_shell.h"
#include "Dialogos_guion.h"
#include "Unit_form_lista_mapas_disp.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_mapas.h"

namespace {

using namespace pintura_test;
namespace fs = std::filesystem;

class ListaMapasDisp : public Entorno_Pintura {
 protected:
  void SetUp() override {
    Entorno_Pintura::SetUp();
    // A coarse map of 2 m pixels over a fine one of 0.5 m pixels inside it.
    grueso = Escribe("grueso", -200, 200, 2.0);
    fino = Escribe("fino", -50, 50, 0.5);
    indice.Fichero_Indice.Asigna(dir.File("indexmap.dat").c_str());
    indice.Anyade_Fichero(grueso.c_str());
    indice.Anyade_Fichero(fino.c_str());
    anterior_shell = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
  }
  void TearDown() override {
    plat::Set_Shell_Open_Handler(anterior_shell);
    Entorno_Pintura::TearDown();
  }
  // An IMP over a 200 x 200 PNG picture with its top-left corner at (este, norte).
  std::string Escribe(const char* nombre, double este, double norte, double mpp) {
    auto m = Mapa_Con(Imagen_Bloques(200, 200), este, norte, mpp);
    const std::string png = dir.File(std::string(nombre) + ".png"), imp = dir.File(std::string(nombre) + ".imp");
    DString error;
    EXPECT_TRUE(static_cast<TDibIGformat*>(m->Imagen)->Graba(png.c_str(), error)) << error.Texto();
    m->Fichero_Imagen.Asigna(png.c_str());
    m->Fichero.Asigna(imp.c_str());
    EXPECT_TRUE(m->Graba_IMP(imp.c_str(), error)) << error.Texto();
    return imp;
  }
  std::string Fila(TForm_Lista_Mapas_Disp& f, int i) { return f.Mapas.Elem(i).Fichero.Texto(); }

  test::Guion_Instalado guion;
  TIndiceMapas indice;
  std::string grueso, fino;
  std::vector<std::string> abiertos;
  plat::Shell_Open_Handler anterior_shell;
};

TEST_F(ListaMapasDisp, ListsTheCoveringMapsMostDetailedFirst) {
  TForm_Lista_Mapas_Disp f;
  f.Prepara(indice, En_Metros(-10, 10), En_Metros(10, -10));
  ASSERT_EQ(f.Mapas.Num_Elems(), 2);
  EXPECT_EQ(Fila(f, 0), fino);
  EXPECT_EQ(Fila(f, 1), grueso);
  QTableView* grid = f.Frame_Lista_Mapas1->Frame_Lista_ElemMapas->StringGrid;
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->columnCount(), 4);
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 32);
  // The folder column shows the map's folder.
  EXPECT_EQ(f.Frame_Lista_Mapas1->Frame_Lista_ElemMapas->Texto_Celda(1, 3).toStdString(), dir.Path());
  // Double-click on the second row chooses it.
  f.Frame_Lista_Mapas1->Pon_Fila(1);
  f.Frame_Lista_Mapas1->Frame_Lista_ElemMapas->OnDblClick();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(std::string(f.Fichero_Elegido.Texto()), grueso);
  f.Frame_Lista_Mapas1->Pon_Fila(0);
  f.PopupOpenMapFolderClick();
  ASSERT_EQ(abiertos.size(), 1u);
  EXPECT_EQ(abiertos[0], dir.Path());
  f.Suelta();
  // A rectangle reaching outside the fine map lists only the coarse one;
  // one outside every map lists nothing, and OK then does nothing.
  TForm_Lista_Mapas_Disp g;
  g.Prepara(indice, En_Metros(-150, 150), En_Metros(-140, 140));
  ASSERT_EQ(g.Mapas.Num_Elems(), 1);
  EXPECT_EQ(Fila(g, 0), grueso);
  g.Prepara(indice, En_Metros(5000, 5000), En_Metros(5010, 4990));
  EXPECT_EQ(g.Mapas.Num_Elems(), 0);
  g.BotOkClick();
  EXPECT_NE(g.result(), QDialog::Accepted);
  EXPECT_TRUE(g.Fichero_Elegido.Es_Vacio());
  g.Suelta();
}

// Deleting asks for the map file, then for its picture: No to the picture
// keeps it, while the map leaves the list, the index and indexmap.dat.
TEST_F(ListaMapasDisp, DeletingAMapAsksTwice) {
  TForm_Lista_Mapas_Disp f;
  f.Prepara(indice, En_Metros(-10, 10), En_Metros(10, -10));
  ASSERT_EQ(f.Mapas.Num_Elems(), 2);
  f.Frame_Lista_Mapas1->Pon_Fila(0);
  guion.guion->Respuestas_Caja = {plat::IDYES, plat::IDNO};
  f.PopupMapDeleteClick();
  ASSERT_EQ(guion.guion->Cajas.size(), 2u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Formatea_Idioma(Idioma_DorodEDE.Texto(105), fino.c_str()).Texto());
  EXPECT_EQ(guion.guion->Cajas[1].Texto,
            Formatea_Idioma(Idioma_DorodEDE.Texto(105), dir.File("fino.png").c_str()).Texto());
  EXPECT_FALSE(fs::exists(fino));
  EXPECT_TRUE(fs::exists(dir.File("fino.png")));
  ASSERT_EQ(f.Mapas.Num_Elems(), 1);
  EXPECT_EQ(Fila(f, 0), grueso);
  f.Suelta();
  {
    const auto l = indice.Lectura();
    EXPECT_EQ(indice.Busca_Mapa(fino.c_str()), nullptr);
    EXPECT_NE(indice.Busca_Mapa(grueso.c_str()), nullptr);
  }
  TIndiceMapas leido;
  leido.Fichero_Indice.Asigna(dir.File("indexmap.dat").c_str());
  ASSERT_TRUE(leido.Lee_Fichero());
  EXPECT_EQ(leido.Num_Mapas(), 1);
  // No to the map file: nothing changes. A file that cannot go is said.
  f.Prepara(indice, En_Metros(-10, 10), En_Metros(10, -10));
  f.Frame_Lista_Mapas1->Pon_Fila(0);
  guion.guion->Cajas.clear();
  guion.guion->Respuestas_Caja = {plat::IDNO};
  f.PopupMapDeleteClick();
  EXPECT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_TRUE(fs::exists(grueso));
  EXPECT_EQ(f.Mapas.Num_Elems(), 1);
  fs::remove(grueso);
  guion.guion->Cajas.clear();
  guion.guion->Respuestas_Caja = {plat::IDYES};
  f.PopupMapDeleteClick();
  ASSERT_EQ(guion.guion->Cajas.size(), 2u);
  EXPECT_EQ(guion.guion->Cajas[1].Texto, "Error: the file could not be deleted: " + grueso);
  EXPECT_EQ(f.Mapas.Num_Elems(), 1);
  f.Suelta();
}

}  // namespace
