// The search of nearby objects run from the real main window, as its map
// view's command will: the window's map index holds two maps and a track
// around a place; the dialog lists them with the map nearest in scale
// preselected, the track's thumbnail drawn in the preview when it is the one
// row selected, and the files chosen open in the window.
// SENDERIX_GRAB_DIR keeps a picture of the dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Filethumbpaintvetra.h"
#include "Indice_mapas.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_buscar_prox.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_previsualizacion.h"
#include "Visor_senderix.h"

namespace {

namespace fs = std::filesystem;

class BuscarProxPrincipal : public prueba::Principal {
 protected:
  test::Temp_Dir dir;
};

TEST_F(BuscarProxPrincipal, ListsTheIndexAtThePlaceAndOpensTheChoice) {
  auto* visor = w->Visor();
  ASSERT_TRUE(visor && visor->Indice_Mapas && visor->Dc);
  const std::string track = dir.File("trk_ridge.trk");
  fs::copy_file(test::Fixture("trk_ridge.trk"), track);
  auto* entrada = new TIndexElemRect;
  ASSERT_TRUE(entrada->Lee(track.c_str()));
  TPuntoCoord centro;
  ASSERT_TRUE(entrada->Limites.Centro(centro));
  visor->Indice_Mapas->Ficheros.Inserta(entrada);
  // Two maps over the place: 0.5 and 2 pixels a metre.
  TRectCoord zona = entrada->Limites;
  std::string cercano;
  double mejor = 1e300;
  for (auto [nombre, pixels] : {std::pair{"detalle.imp", 20000}, std::pair{"general.imp", 2000}}) {
    auto* m = new TChartIndex(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(zona, pixels, pixels, visor->Dc->Get_Proyeccion()));
    m->Fichero.Asigna(dir.File(nombre).c_str());
    m->Prepara_Busquedas();
    // No map is loaded: the one nearest to 1 pixel a metre is preselected.
    if (std::abs(m->Resolucion() - 1.0) < mejor) {
      mejor = std::abs(m->Resolucion() - 1.0);
      cercano = nombre;
    }
    visor->Indice_Mapas->Inserta_Mapa(m);
  }

  TForm_Buscar_Prox f(w.get());
  std::vector<std::string> ficheros;
  bool internet = true;
  std::vector<std::string> filas, elegidas;
  QTimer::singleShot(0, &f, [&] {
    for (int i = 0; i < f.ListViewObjs->topLevelItemCount(); ++i) filas.push_back(f.ListViewObjs->topLevelItem(i)->text(0).toStdString());
    for (QTreeWidgetItem* it : f.ListViewObjs->selectedItems()) elegidas.push_back(it->text(0).toStdString());
    QTreeWidgetItem* fila_track = nullptr;
    for (int i = 0; i < f.ListViewObjs->topLevelItemCount(); ++i)
      if (f.ListViewObjs->topLevelItem(i)->text(0) == "trk_ridge.trk") fila_track = f.ListViewObjs->topLevelItem(i);
    if (!fila_track) {
      ADD_FAILURE() << "no track row";
      f.reject();
      return;
    }
    // The track alone: the preview draws it on the painter's thread.
    const QList<QTreeWidgetItem*> antes = f.ListViewObjs->selectedItems();
    f.ListViewObjs->clearSelection();
    fila_track->setSelected(true);
    QElapsedTimer reloj;
    reloj.start();
    while (!(f.Miniaturas->Hilo() && f.Miniaturas->Hilo()->Nombre_Dibujado() == track) && reloj.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f.Miniaturas->Hilo() && f.Miniaturas->Hilo()->Nombre_Dibujado() == track);
    f.Vista_Previa->PaintBox->repaint();
    const QImage previa = f.Vista_Previa->PaintBox->grab().toImage();
    // Something other than the plain background: the track and its name.
    int oscuros = 0;
    for (int y = 0; y < previa.height(); ++y)
      for (int x = 0; x < previa.width(); ++x)
        if (qGray(previa.pixel(x, y)) < 100) ++oscuros;
    EXPECT_GT(oscuros, 20);
    if (const char* d = std::getenv("SENDERIX_GRAB_DIR")) f.grab().save(QString::fromUtf8(d) + "/buscar_prox.png");
    // The user adds the preselected map to the track and confirms.
    for (QTreeWidgetItem* it : antes) it->setSelected(true);
    f.BotOk->click();
  });
  ASSERT_TRUE(f.Ejecuta(visor, centro, ficheros, internet));
  EXPECT_FALSE(internet);
  ASSERT_EQ(filas.size(), 3u);
  EXPECT_EQ(filas[2], "trk_ridge.trk");
  ASSERT_EQ(elegidas.size(), 1u);
  EXPECT_EQ(elegidas[0], cercano);
  ASSERT_EQ(ficheros.size(), 2u);
  EXPECT_EQ(ficheros[0], dir.File(cercano));
  EXPECT_EQ(ficheros[1], track);
  // The window opens the track it was handed.
  ASSERT_TRUE(w->Abre_Fichero(ficheros[1].c_str(), true));
  Bombea();
  EXPECT_EQ(visor->Vuelos.Num_Tracks(), 1);
}

}  // namespace
