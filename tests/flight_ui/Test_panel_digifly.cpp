// The Digifly control panel: the parameter table of each model and the form
// that edits it, shown offscreen and driven through its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <string>

#include "Panel_digifly.h"
#include "Panel_graviter.h"
#include "Test_util.h"
#include "Unit_form_controlpanel_difigly.h"

namespace {

TEST(PanelDigifly, RowsOfEachModel) {
  struct Caso {
    int modelo, filas, autorecorder;
    const char* ultima;
  } casos[] = {{0, 56, 3, "Errore gps"}, {1, 44, 2, "Autorec delta time"}, {2, 20, 1, "Unit temp"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modelo);
    TDatosPanelGraviter d;
    d.Anyade("left over", 1, 0, 0, 0, "");
    Rellena_Panel_Digifly(d, c.modelo);
    ASSERT_EQ(d.Num_Parametros(), c.filas);
    int autorecorder = 0;
    for (int i = 0; i < d.Num_Parametros(); ++i) autorecorder += d.Parametro(i).Indice == 98;
    EXPECT_EQ(autorecorder, c.autorecorder);
    EXPECT_STREQ(d.Parametro(c.filas - 1).Nombre.Texto(), c.ultima);
    const TParamDigifly& p = d.Parametro(7);
    EXPECT_STREQ(p.Nombre.Texto(), "Calib. Anem.");
    EXPECT_EQ(p.Indice, 9);
    EXPECT_EQ(p.Minimo, 50);
    EXPECT_EQ(p.Maximo, 200);
    EXPECT_EQ(p.Valor_Fabrica, 1000);  // above its maximum: nothing checks it
    EXPECT_STREQ(d.Parametro(19).Unidad.Texto(), "0=°C 1=°F");
    EXPECT_STREQ(d.Parametro(2).Nombre.Texto(), "Tonalità vario");
  }
}

// Presses the buttons while the form runs modally.
bool Edita_Con(TDatosPanelGraviter& d, const std::function<void(TForm_ControlPanel_Difigly&)>& usuario,
               const std::string& captura = "") {
  TForm_ControlPanel_Difigly f;
  QTimer::singleShot(0, &f, [&] {
    if (!captura.empty()) f.grab().save(QString::fromStdString(captura));
    usuario(f);
  });
  return f.Edita(d);
}

TEST(PanelDigifly, FormEditsTheTable) {
  test::Temp_Dir dir;
  TDatosPanelGraviter d;
  Rellena_Panel_Digifly(d, 2);
  for (int i = 0; i < d.Num_Parametros(); ++i) d.Parametro(i).Valor = 100 + i;

  // Factory values, then Cancel: the table keeps what was read.
  EXPECT_FALSE(Edita_Con(d, [](TForm_ControlPanel_Difigly& f) {
    EXPECT_EQ(f.windowTitle(), "Digifly Panel Control");
    EXPECT_EQ(f.StringGridParams->rowCount(), 20);
    EXPECT_EQ(f.StringGridParams->item(0, 0)->text(), "Soglia Vario Up");
    EXPECT_EQ(f.StringGridParams->item(0, 1)->text(), "100");
    EXPECT_FALSE(f.StringGridParams->item(0, 0)->flags() & Qt::ItemIsEditable);
    f.BotDefaultfactory->click();
    EXPECT_EQ(f.StringGridParams->item(1, 1)->text(), "35");
    f.BotCancel->click();
  }, dir.File("panel.png")));
  EXPECT_EQ(d.Parametro(1).Valor, 101);
  QImage img(QString::fromStdString(dir.File("panel.png")));
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 300);

  // OK takes the cells: leading digits with a sign, no number gives 0.
  EXPECT_TRUE(Edita_Con(d, [](TForm_ControlPanel_Difigly& f) {
    f.StringGridParams->item(0, 1)->setText("12abc");
    f.StringGridParams->item(1, 1)->setText("");
    f.StringGridParams->item(2, 1)->setText("-7");
    f.StringGridParams->item(3, 1)->setText("x5");
    f.BotOk->click();
  }));
  EXPECT_EQ(d.Parametro(0).Valor, 12);
  EXPECT_EQ(d.Parametro(1).Valor, 0);
  EXPECT_EQ(d.Parametro(2).Valor, -7);
  EXPECT_EQ(d.Parametro(3).Valor, 0);
  EXPECT_EQ(d.Parametro(4).Valor, 104);
}

}  // namespace
