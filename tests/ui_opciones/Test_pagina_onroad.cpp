// The on-road navigation page over a fresh gps.ini: where the dialog puts it,
// what it loads from [Rutas] Algorithm_Shortest_Route and
// Params_Shortest_Route, and what it writes back, read from the file on disk.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "Config_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_opciones_movingmap.h"
#include "Unit_frame_opciones_navegacion_onroad.h"

namespace {

// Runs the on-road navigation page from stored values to controls and back, and compares the
// result with both the config object and the text of gps.ini on disk. The fixture points the
// global config at a fresh object over a temporary file, which must happen before a page loads,
// and TearDown restores the old pointer before that object is destroyed. The first test works
// through the dialog and its Al_Mostrar hook; the second calls Carga and Aplica on the page
// directly. Cajas packs the five boxes into the bit layout of Params_Shortest_Route, so one number
// describes them.
class PaginaOnRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    Olvida_Paginas_Opciones();
    TFrame_Opciones_MovingMap::Registra();
    TFrame_Opciones_Navegacion_OnRoad::Registra();
  }
  void TearDown() override {
    // The hook is static and may hold a lambda that refers to locals of the finished test, so it
    // must be cleared before another dialog opens.
    TForm_Opciones::Al_Mostrar = nullptr;
    Olvida_Paginas_Opciones();
    // The global goes back to the pointer saved at construction first; freeing cfg_ before this
    // would leave config dangling.
    config = anterior_;
    cfg_.reset();
  }
  std::string Linea(const char* clave) const {
    const std::string texto = test::Read_File(fichero_);
    // The leading newline ties the match to the start of a line and the equals sign to the whole
    // key. A key that is absent gives an empty string.
    const std::string buscado = std::string("\n") + clave + "=";
    const size_t i = texto.find(buscado);
    if (i == std::string::npos) return "";
    const size_t fin = texto.find_first_of("\r\n", i + 1);
    // Without a line end after the value, fin is npos and the count is still large enough for
    // substr to take the rest of the text.
    return texto.substr(i + 1, fin - i - 1);
  }
  // The boxes as bits 0..4 of the road kinds.
  static int Cajas(const TFrame_Opciones_Navegacion_OnRoad& p) {
    return (p.CheckBoxPeajes->isChecked() ? 1 : 0) | (p.CheckBoxAutopistas->isChecked() ? 2 : 0) |
           (p.CheckBoxFerrys->isChecked() ? 4 : 0) | (p.CheckBoxWalking->isChecked() ? 8 : 0) |
           (p.CheckBoxUnpaved->isChecked() ? 16 : 0);
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = config;
};

TEST_F(PaginaOnRoad, TheDialogShowsItUnderTheMovingMapAndOkWritesBothKeys) {
  EXPECT_EQ(config->Algorithm_Shortest_Route.Valor(), 1);
  EXPECT_EQ(config->Params_Shortest_Route.Valor(), 15);
  const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    f.Selecciona_Pagina("TFrame_Opciones_Navegacion_OnRoad");
    ASSERT_EQ(f.Clase_Activa(), "TFrame_Opciones_Navegacion_OnRoad");
    TFrame_Opciones_Navegacion_OnRoad* p = nullptr;
    QWidget* hoja = nullptr;
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones_Navegacion_OnRoad") {
        p = dynamic_cast<TFrame_Opciones_Navegacion_OnRoad*>(f.Pagina(i));
        hoja = f.Hoja(i);
      }
    ASSERT_NE(p, nullptr);
    QTreeWidgetItem* nodo = f.Busca_Nodo_Pagina(hoja);
    ASSERT_NE(nodo, nullptr);
    EXPECT_EQ(nodo->text(0).toStdString(), "OnRoad Navigation");
    ASSERT_NE(nodo->parent(), nullptr);
    DString mm;
    TFrame_Opciones_MovingMap(nullptr).Titulo(mm);
    EXPECT_EQ(nodo->parent()->text(0).toStdString(), mm.Texto());

    // Loaded: shortest time, toll roads, motorways, ferries and walking ways.
    EXPECT_EQ(p->RadioGroupAlgoritmType->title().toStdString(), "Shortest Algorith by");
    EXPECT_EQ(p->Algoritmos[0]->text().toStdString(), "Shortest Distance");
    EXPECT_EQ(p->Algoritmos[1]->text().toStdString(), "Shortest Time");
    EXPECT_EQ(p->GrupoAlgoritmo->checkedId(), 1);
    EXPECT_EQ(Cajas(*p), 15);
    EXPECT_EQ(p->CheckBoxUnpaved->text().toStdString(), Idioma_Rutas.Texto(40));
    if (carpeta) f.grab().save(QString("%1/TFrame_Opciones_Navegacion_OnRoad.png").arg(carpeta));

    // The stored 15 loses motorways (2) and gains unpaved roads (16), which makes 29; the radio
    // goes from 1 to 0.
    p->Algoritmos[0]->click();
    p->CheckBoxAutopistas->click();
    p->CheckBoxUnpaved->click();
    // Nothing is written before OK.
    EXPECT_EQ(config->Algorithm_Shortest_Route.Valor(), 1);
    EXPECT_EQ(config->Params_Shortest_Route.Valor(), 15);
    f.BotonOk->click();
  };
  EXPECT_TRUE(d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, "TFrame_Opciones_Navegacion_OnRoad"));
  EXPECT_EQ(config->Algorithm_Shortest_Route.Valor(), 0);
  EXPECT_EQ(Linea("Algorithm_Shortest_Route"), "Algorithm_Shortest_Route=0");
  EXPECT_EQ(config->Params_Shortest_Route.Valor(), 1 + 4 + 8 + 16);
  EXPECT_EQ(Linea("Params_Shortest_Route"), "Params_Shortest_Route=29");

  // Cancel writes nothing.
  TForm_Opciones::Al_Mostrar = [](TForm_Opciones& f) {
    // The click moves the radio from the stored 0 to 1, so finding 0 on disk after Cancel shows
    // that the change was dropped.
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (auto* p = dynamic_cast<TFrame_Opciones_Navegacion_OnRoad*>(f.Pagina(i))) p->Algoritmos[1]->click();
    f.BotonCancel->click();
  };
  EXPECT_FALSE(d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, "TFrame_Opciones_Navegacion_OnRoad"));
  EXPECT_EQ(Linea("Algorithm_Shortest_Route"), "Algorithm_Shortest_Route=0");
}

TEST_F(PaginaOnRoad, EachBoxIsItsBitAndTheSpeedClassZeroBitIsWrittenClear) {
  struct Caso {
    int guardado;   // in gps.ini before the page loads
    int algoritmo;  // in gps.ini before the page loads
    int cargado;    // the boxes as loaded (bits 0..4)
    int radio;      // the radio checked (-1 none)
  };
  // 63 has bits 0 to 5 set and loads as 31, since bit 5 has no box. 32 therefore loads with no box
  // checked, and algorithm 7 matches neither radio, for which QButtonGroup reports -1.
  const Caso casos[] = {
      {0, 0, 0, 0},      {1, 1, 1, 1},   {2, 1, 2, 1},   {4, 1, 4, 1},
      {8, 1, 8, 1},      {16, 1, 16, 1}, {63, 1, 31, 1}, {32, 7, 0, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado);
    config->Params_Shortest_Route.Set_Valor(c.guardado);
    config->Algorithm_Shortest_Route.Set_Valor(c.algoritmo);
    TFrame_Opciones_Navegacion_OnRoad p;
    p.Carga();
    EXPECT_EQ(Cajas(p), c.cargado);
    EXPECT_EQ(p.GrupoAlgoritmo->checkedId(), c.radio);
    p.Aplica();
    // Bit 5 (links of speed class 0) never survives an apply; a value that
    // names no item is left as it was.
    EXPECT_EQ(config->Params_Shortest_Route.Valor(), c.cargado);
    EXPECT_EQ(Linea("Params_Shortest_Route"), "Params_Shortest_Route=" + std::to_string(c.cargado));
    EXPECT_EQ(config->Algorithm_Shortest_Route.Valor(), c.algoritmo);
  }
  // All boxes cleared: every optional road kind refused.
  TFrame_Opciones_Navegacion_OnRoad p;
  config->Params_Shortest_Route.Set_Valor(31);
  p.Carga();
  // The five boxes start checked from 31, so one click on each clears it and apply must write 0.
  for (QCheckBox* b : {p.CheckBoxPeajes, p.CheckBoxAutopistas, p.CheckBoxFerrys, p.CheckBoxUnpaved, p.CheckBoxWalking})
    b->click();
  p.Aplica();
  EXPECT_EQ(Linea("Params_Shortest_Route"), "Params_Shortest_Route=0");
}

}  // namespace
