// The route and track chooser over a real viewer: its rows are the sets'
// file names, OK without a row answers -1, and "open another" reads the file
// chosen in the file dialog into the viewer and lists it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>

#include "../view/Visor_util.h"
#include "Dialogos_guion.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_seleccion_objetos.h"
#include "Vol_gps.h"

namespace {

// Runs the route and track chooser as a modal dialog over a real viewer and checks the row number
// it answers. Each test queues its user actions on a zero timer before calling Selecciona_Ruta or
// Selecciona_Track, because those calls return only once the dialog has closed. Routes are put
// straight into the viewer's set, while the track arrives through the dialog's own button and a
// scripted file dialog.
class Seleccion_Objetos : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  test::Guion_Instalado guion;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
  }
  // Adds a route with a single point at the origin. The tests rely on insertion order: the second
  // route added becomes row 1.
  void Ruta(const char* nombre) {
    auto* r = new TRuta(nullptr);
    r->Fichero.Asigna(dir.File(nombre).c_str());
    r->Anyade_Baliza(mapa_test::En_Metros(0, 0), nullptr);
    visor.Rutas.Anyade_Ruta(r, -1);
  }
};

TEST_F(Seleccion_Objetos, RoutesByRowOrMinusOne) {
  Ruta("ida.rte");
  Ruta("vuelta.rte");
  struct Caso {
    const char* nombre;
    std::function<void(TForm_Seleccion_Objetos&)> usuario;
    int respuesta;
  };
  const Caso casos[] = {
      {"second row", [](TForm_Seleccion_Objetos& f) {
         f.ListBoxObjetos->setCurrentRow(1);
         f.BotOk->click();
       }, 1},
      {"no row", [](TForm_Seleccion_Objetos& f) { f.BotOk->click(); }, -1},
      {"cancelled", [](TForm_Seleccion_Objetos& f) {
         // A row is current when Cancel is pressed, so -1 must come from the cancel and not from a
         // missing choice.
         f.ListBoxObjetos->setCurrentRow(0);
         f.BotCancel->click();
       }, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TForm_Seleccion_Objetos f;
    // Fires once the dialog's event loop runs, when the list has already been filled.
    QTimer::singleShot(0, &f, [&] {
      ASSERT_EQ(f.ListBoxObjetos->count(), 2);
      EXPECT_EQ(f.ListBoxObjetos->item(1)->text().toStdString(), dir.File("vuelta.rte"));
      c.usuario(f);
    });
    EXPECT_EQ(f.Selecciona_Ruta(&visor), c.respuesta);
    EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Rutas.Texto(20));
    EXPECT_EQ(f.BotAbrirOtro->text().toStdString(), Idioma_Rutas.Texto(21));
  }
}

TEST_F(Seleccion_Objetos, AnotherTrackIsOpenedIntoTheViewerAndListed) {
  const std::string trk = dir.File("cresta.trk");
  std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), trk);
  // Scripted before the dialog opens, so the click on the button finds its answer waiting.
  guion.guion->Confirma(trk, -1);
  TForm_Seleccion_Objetos f;
  QTimer::singleShot(0, &f, [&] {
    EXPECT_EQ(f.ListBoxObjetos->count(), 0);
    f.BotAbrirOtro->click();
    // The file is read and listed within the click itself, so the new row can be checked and
    // chosen at once.
    ASSERT_EQ(f.ListBoxObjetos->count(), 1);
    EXPECT_EQ(f.ListBoxObjetos->item(0)->text().toStdString(), trk);
    f.ListBoxObjetos->setCurrentRow(0);
    f.BotOk->click();
  });
  // The answer is the row of the track just opened, which is also the only one the viewer now
  // holds.
  EXPECT_EQ(f.Selecciona_Track(&visor), 0);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  ASSERT_EQ(guion.guion->Peticiones.size(), 1u);
  std::string titulo = Idioma_Menu.Texto(6);  // the file dialog drops the accelerator's "&"
  titulo.erase(std::remove(titulo.begin(), titulo.end(), '&'), titulo.end());
  EXPECT_EQ(guion.guion->Peticiones[0].title, titulo);
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Vuelos.Texto(279));
}

}  // namespace
