// The fast-vector-map parameters form offscreen: the proposed levels with
// their points, the edits of the grid, adding and removing levels, a build
// that fails (the form stays with its edits) and one that succeeds, and its
// picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Datums_util.h"
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_fast.h"
#include "Polilineas.h"
#include "Proy_geograficas.h"
#include "Test_util.h"
#include "Unit_form_mpvf.h"
#include "Vol_gps.h"
#include "Zona_mapa.h"

namespace {

namespace fs = std::filesystem;

struct FormMPVF : ::testing::Test {
  void SetUp() override {
    test::Carga_Datums();
    // The builder of fast vector maps, as the program installs it at start-up.
    Instala_Mapas_Vectoriales_Fast();
    // Two layers: roads always shown, paths hidden beyond 20 m per pixel.
    const uint32_t negro = 0;
    mapa.Polilineas.Capas.Anyade_Capa(1, true, 0, &negro, &negro, 1.0)->Nombre_Capa = "Roads";
    mapa.Polilineas.Capas.Anyade_Capa(2, true, 20, &negro, &negro, 1.0)->Nombre_Capa = "Paths";
    mapa.Polilineas.Proyeccion.Asigna_Tipo(TProyeccionLatLon::Numero_Proyeccion);
    for (int i = 0; i < 40; ++i) {
      auto* p = new TPolilineaCoords(nullptr);
      for (int k = 0; k < 25; ++k) p->Anyade_Punto(TPuntoCoord(2.0 + 0.001 * k, 42.0 + 0.002 * i));
      p->Num_Capa = i % 2 ? 2 : 1;
      p->Tipo_Polilinea = 4;
      p->Calcula_Limites();
      mapa.Polilineas.Anyade_Polilinea(p);
    }
    mapa.Recalcula_Extremos(nullptr);
    visor.Cierra_Mapa = [this](TElementoGPS* e) { cerrado = e; };
    visor.Abre_Mapa = [this](const char* f) { abierto = f; };
  }
  static std::string Celda(const TForm_MPVF& f, int fila, int columna) {
    const QTableWidgetItem* i = f.StringGridCapas->item(fila, columna);
    return i ? i->text().toStdString() : std::string();
  }
  static void Escribe(TForm_MPVF& f, int fila, int columna, const char* texto) {
    f.StringGridCapas->setItem(fila, columna, new QTableWidgetItem(QString::fromUtf8(texto)));
  }
  TMapaVectorial mapa{nullptr};
  TVisorMPVF visor;
  TElementoGPS* cerrado = nullptr;
  std::string abierto;
  test::Temp_Dir dir;
};

TEST_F(FormMPVF, ASourceThatIsNotAZoneMapShowsNothing) {
  TForm_MPVF f;
  TVolGPS track(nullptr);
  EXPECT_FALSE(f.Prepara(&track, dir.File("x.mpvf").c_str(), visor));
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Prepara(nullptr, dir.File("x.mpvf").c_str(), visor));
  EXPECT_FALSE(f.isVisible());
}

TEST_F(FormMPVF, TheProposedLevelsWithTheirPoints) {
  TForm_MPVF f;
  ASSERT_TRUE(f.Prepara(&mapa, dir.File("x.mpvf").c_str(), visor));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(f.isModal());
  ASSERT_FALSE(f.Parametros.Capas.empty());
  ASSERT_EQ(f.StringGridCapas->columnCount(), 7);
  EXPECT_EQ(f.StringGridCapas->rowCount(), int(f.Parametros.Capas.size()) + 1);
  const char* cabeceras[] = {"Level", "Scale Min", "Scale Max", "X cells", "Y cells", "total points",
                             "points per cel"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(Celda(f, 0, c), cabeceras[c]);
  for (size_t i = 0; i < f.Parametros.Capas.size(); ++i) {
    const int fila = int(i) + 1;
    const TParamsCreateVectCapa& n = f.Parametros.Capas[i];
    EXPECT_EQ(Celda(f, fila, 0), std::to_string(i + 1));
    DString esperado;
    esperado.Anade_Real(n.Escala_Min);
    EXPECT_EQ(Celda(f, fila, 1), esperado.Texto());
    EXPECT_EQ(Celda(f, fila, 3), std::to_string(n.Celdas_X));
    EXPECT_EQ(Celda(f, fila, 4), std::to_string(n.Celdas_Y));
    const double escala = i == 0 ? 0 : f.Parametros.Capas[i - 1].Escala_Min;
    const int64_t puntos = mapa.Num_Puntos_Escala(escala);
    EXPECT_EQ(Celda(f, fila, 5), std::to_string(puntos));
    EXPECT_EQ(Celda(f, fila, 6), std::to_string(puntos / std::max<int64_t>(1, int64_t(n.Celdas_X) * n.Celdas_Y)));
  }
  // The first level counts every point.
  EXPECT_EQ(Celda(f, 1, 5), "1000");
}

TEST_F(FormMPVF, EditsAddAndRemove) {
  TForm_MPVF f;
  ASSERT_TRUE(f.Prepara(&mapa, dir.File("x.mpvf").c_str(), visor));
  const size_t niveles = f.Parametros.Capas.size();
  f.Aadir1Click();
  ASSERT_EQ(f.Parametros.Capas.size(), niveles + 1);
  const TParamsCreateVectCapa& nuevo = f.Parametros.Capas.back();
  EXPECT_EQ(nuevo.Escala_Min, 0);
  EXPECT_EQ(nuevo.Escala_Max, 0);
  EXPECT_EQ(nuevo.Celdas_X, 1);
  EXPECT_EQ(nuevo.Celdas_Y, 1);
  EXPECT_EQ(f.StringGridCapas->rowCount(), int(niveles) + 2);

  // Row 1: X cells 4 and Y cells 5 divide the points; 0 cells count as one.
  Escribe(f, 1, 3, "4");
  Escribe(f, 1, 4, "5");
  EXPECT_EQ(f.Parametros.Capas[0].Celdas_X, 4);
  EXPECT_EQ(f.Parametros.Capas[0].Celdas_Y, 5);
  EXPECT_EQ(Celda(f, 1, 6), "50");
  Escribe(f, 1, 3, "0");
  EXPECT_EQ(f.Parametros.Capas[0].Celdas_X, 0);
  EXPECT_EQ(Celda(f, 1, 6), Celda(f, 1, 5));
  // A scale min with a decimal comma; a scale max typed changes nothing.
  Escribe(f, 1, 1, "2,5");
  EXPECT_DOUBLE_EQ(f.Parametros.Capas[0].Escala_Min, 2.5);
  const double maximo = f.Parametros.Capas[0].Escala_Max;
  Escribe(f, 1, 2, "777");
  EXPECT_DOUBLE_EQ(f.Parametros.Capas[0].Escala_Max, maximo);
  // The level after row 1 counts the points shown beyond 2.5 m per pixel.
  if (f.Parametros.Capas.size() > 1) EXPECT_EQ(Celda(f, 2, 5), std::to_string(mapa.Num_Puntos_Escala(2.5)));
  // The header row and rows past the levels store nothing.
  f.StringGridCapasSetEditText(3, 0, "9");
  f.StringGridCapasSetEditText(3, int(f.Parametros.Capas.size()) + 1, "9");
  EXPECT_EQ(f.Parametros.Capas[0].Celdas_X, 0);

  // "Quitar" removes the current row's level; with one level left it does nothing.
  f.StringGridCapas->setCurrentCell(1, 0);
  f.Quitar1Click();
  EXPECT_EQ(f.Parametros.Capas.size(), niveles);
  while (f.Parametros.Capas.size() > 1) {
    f.StringGridCapas->setCurrentCell(1, 0);
    f.Quitar1Click();
  }
  f.StringGridCapas->setCurrentCell(1, 0);
  f.Quitar1Click();
  EXPECT_EQ(f.Parametros.Capas.size(), 1u);
  EXPECT_EQ(f.StringGridCapas->rowCount(), 2);
}

TEST_F(FormMPVF, AFailedBuildKeepsTheFormAndItsEditsAGoodOneOpensTheFile) {
  TForm_MPVF f;
  ASSERT_TRUE(f.Prepara(&mapa, "/nonexistent/folder/x.mpvf", visor));
  Escribe(f, 1, 3, "3");
  EXPECT_FALSE(f.ButtonOkClick());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Parametros.Capas[0].Celdas_X, 3);
  EXPECT_EQ(Celda(f, 1, 3), "3");
  EXPECT_EQ(cerrado, nullptr);
  EXPECT_TRUE(abierto.empty());
  EXPECT_FALSE(fs::exists("/nonexistent/folder/x.mpvf"));

  const std::string mpvf = dir.File("x.mpvf");
  f.Fichero.Asigna(mpvf.c_str());
  EXPECT_TRUE(f.ButtonOkClick());
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(fs::exists(mpvf));
  EXPECT_EQ(cerrado, &mapa);
  EXPECT_EQ(abierto, mpvf);
}

TEST_F(FormMPVF, Picture) {
  TForm_MPVF f;
  ASSERT_TRUE(f.Prepara(&mapa, dir.File("x.mpvf").c_str(), visor));
  QApplication::processEvents();
  const QImage img = f.grab().toImage();
  EXPECT_GT(img.width(), 300);
  if (const char* d = std::getenv("SENDERIX_TEST_SHOTS")) img.save(QString(d) + "/mpvf.png");
}

}  // namespace
