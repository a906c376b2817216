// The search of nearby objects over a viewer's map index: kind mask, name
// filter, the map nearest in scale preselected, sorting that never calls two
// rows equal, OK in list order, the internet button and the folder item, the
// captions of the language file, the rows' element images and the preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../view/Visor_util.h"
#include "Dialogos_guion.h"
#include "Filethumbpaintvetra.h"
#include "Idioma_gps.h"
#include "Test_util.h"
#include "Unit_form_buscar_prox.h"
#include "Unit_frame_previsualizacion.h"

namespace {

using mapa_test::En_Metros;

// Drives the nearby-objects dialog against a small map index built in memory, and checks what it
// lists, selects and hands back. SetUp fills the index with six maps and four data files whose
// boxes cover the origin, apart from one map 50 km east. The tests then run Prepara on a form,
// which fills the list for a position, and act on its widgets or handlers directly. Termina closes
// the round by writing the chosen paths into the fixture's vector and setting the internet flag.
// The expected rows, counts and row numbers in the tests all rest on this one set of entries.
class BuscarProx : public visor_test::Entorno {
 protected:
  // Declared before the viewer, which takes its address: members are built in this order and
  // destroyed in reverse, so the map outlives the viewer.
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  test::Guion_Instalado guion;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    // Every test starts from the default mask.
    config->Graba_Valor("Windows", "Search_Objects", "");
    visor.Indice_Mapas = std::make_unique<TIndiceMapas>();
    // The index file's path lies in the test's own directory, like the paths of the entries below.
    visor.Indice_Mapas->Fichero_Indice.Asigna(dir.File("indexmap.dat").c_str());
    // Pixels per metre: pixels / (2 × half side).
    Mapa("grueso.imp", 2000, 1000);          // 0.25
    // Goes in before medio_a, so a list showing medio_a first proves that equal scales are ordered
    // by name and not by insertion.
    Mapa("medio_b.imp", 1000, 1600);         // 0.8
    Mapa("fino.imp", 500, 2000);             // 2
    Mapa("medio_a.imp", 1000, 1600);         // 0.8, the same scale
    Mapa("remoto.imp", 1000, 1000, true);    // 0.5, remote
    // Covers 49500 to 50500 m east, so a search at the origin must miss it. At 1000 / 1000 = 1
    // pixel a metre it would match the reference scale exactly and take the preselection if it
    // were listed there.
    Mapa("lejos.imp", 500, 1000, false, 50000);
    Fichero("vuelo.trk", 0);
    Fichero("camino.rte", 1);
    Fichero("puntos.wpt", 3);
    Fichero("fotos", 35);
  }
  // Calibrates a square map of the given half side, in metres, centred x0 metres east of the
  // origin. It returns void because ASSERT_TRUE needs that; a failed calibration leaves only this
  // helper, and SetUp goes on to the next entry.
  void Mapa(const char* nombre, double lado, int pixels, bool remoto = false, double x0 = 0) {
    auto* e = new TChartIndex(nullptr);
    ASSERT_TRUE(e->Calibra_Rectangulo(TRectCoord(En_Metros(x0 - lado, -lado), En_Metros(x0 + lado, lado)), pixels,
                                      pixels, dc.Get_Proyeccion()));
    e->Fichero.Asigna(dir.File(nombre).c_str());
    e->Remoto = remoto;
    e->Prepara_Busquedas();
    visor.Indice_Mapas->Inserta_Mapa(e);
  }
  // Adds a data file by kind number: 0 track, 1 route, 3 waypoints, 35 photo folder. The box
  // reaches 3 km each way from the origin, so these show up there but not at the 50 km position.
  void Fichero(const char* nombre, int tipo) {
    auto* f = new TIndexElemRect;
    f->Fichero.Asigna(dir.File(nombre).c_str());
    f->Tipo = tipo;
    f->Limites = TRectCoord(En_Metros(-3000, -3000), En_Metros(3000, 3000));
    visor.Indice_Mapas->Ficheros.Inserta(f);
  }
  // Reads the first column from top to bottom, so comparing the result checks the order of the
  // rows as well as their presence.
  std::vector<std::string> Filas(const TForm_Buscar_Prox& f) {
    std::vector<std::string> r;
    for (int i = 0; i < f.ListViewObjs->topLevelItemCount(); ++i)
      r.push_back(f.ListViewObjs->topLevelItem(i)->text(0).toStdString());
    return r;
  }
  // Follows the order of selectedItems(), which need not be the order on screen; the tests compare
  // it only with lists of one name.
  std::vector<std::string> Elegidas(const TForm_Buscar_Prox& f) {
    std::vector<std::string> r;
    for (QTreeWidgetItem* it : f.ListViewObjs->selectedItems()) r.push_back(it->text(0).toStdString());
    return r;
  }
  // Given to Prepara and filled later by Termina, which does not take it as an argument, so it has
  // to outlive the form.
  std::vector<std::string> ficheros;
};

TEST_F(BuscarProx, DefaultMaskListsEveryKindAndPreselectsTheNearestScale) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  // The empty setting written in SetUp stands for all 24 bits set, not for an empty mask.
  EXPECT_EQ(f.Que_Buscar, 0xffffff);
  // The form is not shown here, so isVisible would be false for its children anyway; isVisibleTo
  // tells whether the box would appear along with the form.
  EXPECT_FALSE(f.CheckBoxFotos->isVisibleTo(&f));
  // Maps (finest first, remote ones too), then the data files, photo folder included.
  EXPECT_EQ(Filas(f), (std::vector<std::string>{"fino.imp", "medio_a.imp", "medio_b.imp", "remoto.imp", "grueso.imp",
                                                 "vuelo.trk", "camino.rte", "puntos.wpt", "fotos"}));
  // No map loaded: the reference is 1 pixel a metre, nearest is 0.8 (the first of two).
  EXPECT_EQ(Elegidas(f), std::vector<std::string>{"medio_a.imp"});
  EXPECT_EQ(f.ListViewObjs->topLevelItem(0)->text(1).toStdString(), dir.Path());
  EXPECT_FALSE(f.ListViewObjs->topLevelItem(0)->text(2).isEmpty());
  // Row 5 is vuelo.trk, the first row after the five maps; data files have no scale to show.
  EXPECT_TRUE(f.ListViewObjs->topLevelItem(5)->text(2).isEmpty());
  EXPECT_TRUE(f.BotBuscarInternet->isVisibleTo(&f));
}

TEST_F(BuscarProx, MaskIsKeptAndHidesTheInternetButton) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  f.CheckBoxMapas->click();
  // Clearing the local maps box alone leaves the button; it goes only when the internet maps box
  // is cleared too.
  EXPECT_TRUE(f.BotBuscarInternet->isVisibleTo(&f));
  f.CheckBoxInternetMaps->click();
  EXPECT_FALSE(f.BotBuscarInternet->isVisibleTo(&f));
  f.CheckBoxTracks->click();
  EXPECT_EQ(Filas(f), (std::vector<std::string>{"camino.rte", "puntos.wpt", "fotos"}));
  // The eight boxes' bits, written through.
  DString valor;
  ASSERT_TRUE(config->Lee_Valor(valor, "Windows", "Search_Objects"));
  // The cleared bits add up to 1 + 64 + 2 = 67, so the stored number is 255 - 67 = 188.
  EXPECT_EQ(std::stoi(valor.Texto()), 0xff & ~(1 | 64 | 2));
  // The second form is filled while the first still exists, so the mask must have been stored at
  // the clicks and not when a form closes.
  TForm_Buscar_Prox g;
  g.Prepara(&visor, En_Metros(0, 0), ficheros);
  EXPECT_FALSE(g.CheckBoxMapas->isChecked());
  EXPECT_FALSE(g.BotBuscarInternet->isVisibleTo(&g));
  EXPECT_EQ(Filas(g), (std::vector<std::string>{"camino.rte", "puntos.wpt", "fotos"}));
}

TEST_F(BuscarProx, NameFilterMatchesAnyPartOfTheName) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  // Upper case against lower-case file names: the match ignores case.
  f.EditSearchName->setText("MEDIO");
  f.BotScan->click();
  EXPECT_EQ(Filas(f), (std::vector<std::string>{"medio_a.imp", "medio_b.imp"}));
  // Found inside fino and camino, so the filter is neither tied to the start of the name nor
  // limited to maps.
  f.EditSearchName->setText("in");
  f.BotScan->click();
  EXPECT_EQ(Filas(f), (std::vector<std::string>{"fino.imp", "camino.rte"}));
  f.EditSearchName->clear();
  f.BotScan->click();
  // An empty filter lets everything through again: five maps and four data files.
  EXPECT_EQ(Filas(f).size(), 9u);
  // Elsewhere only what lies there.
  TForm_Buscar_Prox g;
  g.Prepara(&visor, En_Metros(50000, 0), ficheros);
  EXPECT_EQ(Filas(g), std::vector<std::string>{"lejos.imp"});
  EXPECT_EQ(Elegidas(g), std::vector<std::string>{"lejos.imp"});
}

TEST_F(BuscarProx, SortingReversesAndNeverCallsTwoRowsEqual) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  // The list opens with column 0 as its sort column although the maps come first by scale, so this
  // first click already flips the direction.
  f.ListViewObjsColumnClick(0);  // already the sort column: descending
  EXPECT_EQ(f.Ascendente, 0);
  f.ListViewObjsColumnClick(0);
  // Back to ascending, now a plain sort by name with maps and data files mixed.
  EXPECT_EQ(Filas(f), (std::vector<std::string>{"camino.rte", "fino.imp", "fotos", "grueso.imp", "medio_a.imp",
                                                 "medio_b.imp", "puntos.wpt", "remoto.imp", "vuelo.trk"}));
  // The selection moves with its row.
  EXPECT_EQ(Elegidas(f), std::vector<std::string>{"medio_a.imp"});
  // A different column starts ascending again, whatever the direction of the previous one.
  f.ListViewObjsColumnClick(2);
  EXPECT_EQ(f.Columna_Orden, 2);
  EXPECT_EQ(f.Ascendente, 1);
  const std::vector<std::string> por_escala = Filas(f);
  // Equal scales by name: medio_a before medio_b; data files (no scale) by name too.
  EXPECT_EQ(std::vector<std::string>(por_escala.begin(), por_escala.begin() + 5),
            (std::vector<std::string>{"fino.imp", "medio_a.imp", "medio_b.imp", "remoto.imp", "grueso.imp"}));
  f.ListViewObjsColumnClick(2);
  const std::vector<std::string> al_reves = Filas(f);
  // The exact mirror holds only if the direction also turns the tie-break by name, so medio_b now
  // comes before medio_a.
  EXPECT_EQ(std::vector<std::string>(al_reves.rbegin(), al_reves.rend()), por_escala);
  // A strict order on every column and direction: a against b is the opposite of b against a, never 0.
  for (int columna : {0, 1, 2})
    for (int asc : {0, 1}) {
      // Set directly rather than by a click, so the comparison is tried in each of the six
      // settings without sorting the list again.
      f.Columna_Orden = columna;
      f.Ascendente = uint8_t(asc);
      for (int a = 0; a < f.Resultados.Num_Elems(); ++a)
        for (int b = 0; b < f.Resultados.Num_Elems(); ++b) {
          if (a == b) continue;
          // The arguments are positions in Resultados. With nine results that makes 72 ordered
          // pairs for each setting.
          const int ab = f.ListViewObjsCompare(a, b), ba = f.ListViewObjsCompare(b, a);
          EXPECT_NE(ab, 0) << columna << " " << a << " " << b;
          EXPECT_EQ(ab, -ba) << columna << " " << a << " " << b;
        }
    }
}

TEST_F(BuscarProx, OkHandsTheSelectionBackInListOrder) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  f.ListViewObjs->clearSelection();
  // Starts true so that the check below proves Termina writes false itself.
  bool internet = true;
  EXPECT_FALSE(f.Termina(QDialog::Accepted, internet));
  EXPECT_FALSE(internet);
  // Row 6 is selected before row 2, yet the answer must give medio_b (row 2) first and camino (row
  // 6) second.
  f.ListViewObjs->topLevelItem(6)->setSelected(true);
  f.ListViewObjs->topLevelItem(2)->setSelected(true);
  EXPECT_TRUE(f.Termina(QDialog::Accepted, internet));
  EXPECT_EQ(ficheros, (std::vector<std::string>{dir.File("medio_b.imp"), dir.File("camino.rte")}));
  // The folder item and the preview need exactly one row.
  std::vector<std::string> carpetas;
  // The hook is static and shared by all forms. The replacement captures a local vector by
  // reference, so the old one must be put back before this test ends.
  auto anterior = TForm_Buscar_Prox::Abre_Carpeta;
  TForm_Buscar_Prox::Abre_Carpeta = [&](const std::string& c) {
    carpetas.push_back(c);
    return true;
  };
  // Two rows are still selected, so the folder hook must not be called and the preview has no
  // file.
  f.PopupOpenMapFolderClick();
  EXPECT_TRUE(carpetas.empty());
  EXPECT_TRUE(f.Fichero_Vista_Previa.empty());
  f.ListViewObjs->clearSelection();
  f.ListViewObjs->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(f.Fichero_Vista_Previa, dir.File("fino.imp"));
  f.PopupOpenMapFolderClick();
  EXPECT_EQ(carpetas, std::vector<std::string>{dir.Path()});
  TForm_Buscar_Prox::Abre_Carpeta = anterior;
  // Cancel hands nothing back.
  ficheros.clear();
  // Row 0 is still selected, so the empty result comes from the rejection and not from an empty
  // selection.
  EXPECT_FALSE(f.Termina(QDialog::Rejected, internet));
  EXPECT_TRUE(ficheros.empty());
}

TEST_F(BuscarProx, InternetButtonAsksForTheDownloader) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  f.BotBuscarInternet->click();
  bool internet = false;
  // The click leaves its own code in result(). Termina answers false, since no files are handed
  // back, and reports the request through the flag, although Prepara had preselected a map.
  EXPECT_FALSE(f.Termina(f.result(), internet));
  EXPECT_TRUE(internet);
  EXPECT_TRUE(ficheros.empty());
}

TEST_F(BuscarProx, DeletingAMapAsksAndTakesItOutOfTheIndex) {
  // The index holds only names, so the file has to be created for its deletion to be seen on disk.
  test::Write_File(dir.File("fino.imp"), "x");
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  f.ListViewObjs->clearSelection();
  f.ListViewObjs->topLevelItem(0)->setSelected(true);
  // The scripted answer to the question box: with No the file must stay, and the same row is then
  // used for the Yes.
  guion.guion->Respuestas_Caja = {plat::IDNO};
  f.PopupMapDeleteClick();
  EXPECT_TRUE(std::filesystem::exists(dir.File("fino.imp")));
  guion.guion->Respuestas_Caja = {plat::IDYES};
  f.PopupMapDeleteClick();
  EXPECT_FALSE(std::filesystem::exists(dir.File("fino.imp")));
  EXPECT_EQ(Filas(f).size(), 8u);
  // Six maps less one. The index also counts lejos.imp, which this list does not show.
  EXPECT_EQ(visor.Indice_Mapas->Num_Mapas(), 5);
}

TEST_F(BuscarProx, CaptionsComeFromTheLanguageFile) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  auto q = [](const QString& s) { return s.toStdString(); };
  const std::vector<std::pair<std::string, std::string>> casos = {
      {q(f.windowTitle()), Idioma_Mapas.Texto(209)},
      {q(f.PupupOpenMap->text()), Idioma_Mapas.Texto(210)},
      {q(f.PopupOpenMapFolder->text()), Idioma_Mapas.Texto(105)},
      {q(f.PopupMapDelete->text()), Idioma_Mapas.Texto(106)},
      {q(f.PopupTodosCarpeta->text()), Idioma_Mapas.Texto(211)},
      {q(f.GroupBoxDonde->title()), Idioma_Mapas.Texto(183)},
      {q(f.GroupBoxQue->title()), Idioma_Mapas.Texto(184)},
      {q(f.GroupBoxName->title()), Idioma_Mapas.Texto(212)},
      {q(f.BotScan->text()), Idioma_Mapas.Texto(213)},
      {q(f.CheckBoxMapas->text()), Idioma_Mapas.Texto(185)},
      {q(f.CheckBoxInternetMaps->text()), Idioma_Mapas.Texto(186)},
      {q(f.CheckBoxRelieves->text()), Idioma_Menu.Texto(61)},
      {q(f.CheckBoxRutas->text()), Idioma_Menu.Texto(20)},
      {q(f.CheckBoxWaypoints->text()), Idioma_Menu.Texto(17)},
      {q(f.CheckBoxWaypointIndiv->text()), Idioma_Mapas.Texto(214)},
      {q(f.BotBuscarInternet->text()), Idioma_Menu.Texto(99)},
      {q(f.ListViewObjs->headerItem()->text(0)), Idioma_Mapas.Texto(215)},
      {q(f.ListViewObjs->headerItem()->text(1)), Idioma_Mapas.Texto(222)},
      {q(f.ListViewObjs->headerItem()->text(2)), Idioma_DorodEDE.Texto(35)},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    // Without this, a text absent from the language file could match an equally empty caption and
    // pass.
    EXPECT_FALSE(casos[i].second.empty()) << i;
    EXPECT_EQ(casos[i].first, casos[i].second) << i;
  }
  // The shipped English texts.
  EXPECT_EQ(q(f.GroupBoxName->title()), "Name To Search...");
  EXPECT_EQ(q(f.BotScan->text()), "Search");
  EXPECT_EQ(q(f.CheckBoxWaypointIndiv->text()), "Individual Waypoints");
  EXPECT_EQ(q(f.CheckBoxRutas->text()), "Routes");
  EXPECT_EQ(q(f.ListViewObjs->headerItem()->text(0)), "File Name");
  EXPECT_EQ(q(f.ListViewObjs->headerItem()->text(1)), "Folder");
  EXPECT_EQ(q(f.ListViewObjs->headerItem()->text(2)), "Scale");
  // Tracks with its first letter upper-cased.
  std::string tracks = Idioma_Menu.Texto(42);
  ASSERT_FALSE(tracks.empty());
  // The cast matters for accented letters: toupper is undefined for a negative char.
  tracks[0] = char(std::toupper((unsigned char)tracks[0]));
  EXPECT_EQ(q(f.CheckBoxTracks->text()), tracks);
  EXPECT_FALSE(f.LabelPosicion->text().isEmpty());
}

TEST_F(BuscarProx, RowsShowTheImageOfTheirKind) {
  // The program's list stands here as one colour an index.
  std::vector<int> pedidas;
  auto anterior = TForm_Buscar_Prox::Imagen_Elemento;
  // Replaced before Prepara, which asks for the icons while it fills the rows; the recorded
  // indexes therefore follow the row order.
  TForm_Buscar_Prox::Imagen_Elemento = [&](int i) {
    pedidas.push_back(i);
    QPixmap p(16, 16);
    // The highest index expected here, 13, gives a red of 130, well within the limit of 255.
    p.fill(QColor(i * 10, 0, 0));
    return QIcon(p);
  };
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  TForm_Buscar_Prox::Imagen_Elemento = anterior;
  // fino, medio_a, medio_b (maps), remoto (remote map), grueso, track, route, waypoints, photo folder.
  EXPECT_EQ(pedidas, (std::vector<int>{2, 2, 2, 13, 2, 3, 5, 4, 9}));
  for (int i = 0; i < f.ListViewObjs->topLevelItemCount(); ++i)
    EXPECT_FALSE(f.ListViewObjs->topLevelItem(i)->icon(0).isNull()) << i;
  // Every other kind: image 0.
  TItemElemRectRet otro;
  otro.Tipo = 7;
  EXPECT_EQ(TForm_Buscar_Prox::Indice_Imagen(otro), 0);
  // Kind 23 is not among the kinds that fall back to 0: it has image 1.
  otro.Tipo = 23;
  EXPECT_EQ(TForm_Buscar_Prox::Indice_Imagen(otro), 1);
}

TEST_F(BuscarProx, PreviewShowsTheOneSelectedFile) {
  TForm_Buscar_Prox f;
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  ASSERT_TRUE(f.Vista_Previa && f.Miniaturas);
  EXPECT_TRUE(f.PanelPrev->isAncestorOf(f.Vista_Previa));
  EXPECT_EQ(f.Vista_Previa->Pintor, f.Miniaturas);
  f.ListViewObjs->clearSelection();
  f.ListViewObjs->topLevelItem(5)->setSelected(true);
  EXPECT_EQ(std::string(f.Vista_Previa->Fichero.Texto()), dir.File("vuelo.trk"));
  // Adds to the selection instead of replacing it; with two rows selected the preview is emptied.
  f.ListViewObjs->topLevelItem(6)->setSelected(true);
  EXPECT_TRUE(f.Vista_Previa->Fichero.Es_Vacio());
  // A second run makes a painter of its own for its viewer.
  f.Prepara(&visor, En_Metros(0, 0), ficheros);
  // The preview must point at the painter of the latest run and not keep the one from the first
  // Prepara.
  EXPECT_EQ(f.Vista_Previa->Pintor, f.Miniaturas);
}

}  // namespace
