// The ring dialogs store radii in metres from the ring unit, cap the ring
// count and switch the rings on only with OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include "Config_gps.h"
#include "Config_util.h"
#include "Test_util.h"
#include "Unit_form_anillos.h"

namespace {

// Runs the two ring dialogs through Edita_Anillos and compares the global config before and after.
// A test hands its user actions to Edita, which keeps them in a static function so that the
// captureless hook can call them on the open dialog. The fixture swaps the global config for one
// in a temporary directory, and TearDown puts the earlier one back.
class Anillos : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
  }
  void TearDown() override {
    Ejecuta_Dialogo_Anillos = nullptr;
    // The actions may hold references to a test's locals, so they are dropped with the test.
    usuario_ = nullptr;
    config = anterior_;
  }
  // Runs a dialog through Edita_Anillos with the user's actions.
  bool Edita(bool fijo, std::function<void(QDialog&)> usuario) {
    usuario_ = std::move(usuario);
    Ejecuta_Dialogo_Anillos = [](QDialog& d) {
      usuario_(d);
      // The result is whatever the buttons clicked by the actions left in the dialog.
      return d.result();
    };
    return Edita_Anillos(fijo, nullptr);
  }

  test::Temp_Dir carpeta_;
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
  static inline std::function<void(QDialog&)> usuario_;
};

TEST_F(Anillos, VariableRingsCountIsCappedAndCancelLeavesThemOff) {
  EXPECT_DOUBLE_EQ(config->Radio_Anillo_Variable.Valor(), 5000.0);
  EXPECT_EQ(config->Numero_Anillos_Variable.Valor(), 1);
  EXPECT_FALSE(config->Usar_Anillo_Variable.Valor());
  struct Caso {
    const char* radio;
    const char* cuenta;
    bool ok;
    int guardada;
    // The rows depend on their order: a refused row expects the values of the row before it, as
    // with 3 and 7.0 after "3abc". A count of 25 is capped at 10 and -2 becomes 0. Numbers are
    // read up to the first character that does not fit, so "1,5" gives 1.
    double metros;
  } casos[] = {
      {"2500", "25", true, 10, 2500.0},  {"100.5", "0", true, 0, 100.5}, {"7", "3abc", true, 3, 7.0},
      {"", "4", false, 3, 7.0},          {"8", "", false, 3, 7.0},        {"1,5", "-2", true, 0, 1.0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.radio) + " / " + c.cuenta);
    // Switched off before each row, so that finding it on afterwards can only come from this OK.
    config->Usar_Anillo_Variable.Set_Valor(false);
    EXPECT_EQ(Edita(false, [&](QDialog& d) {
      auto& f = static_cast<TForm_Anillo_Variable&>(d);
      EXPECT_EQ(f.LabelUnidad->text(), "m");
      f.EditRadio->setText(c.radio);
      f.EditNumeroAnillos->setText(c.cuenta);
      f.BotOk->click();  // an empty edit does nothing: the dialog stays
      // Cancel closes the dialog after a refused OK, and Edita then returns false.
      if (f.result() != QDialog::Accepted) f.BotCancel->click();
    }), c.ok);
    EXPECT_EQ(config->Numero_Anillos_Variable.Valor(), c.guardada);
    EXPECT_DOUBLE_EQ(config->Radio_Anillo_Variable.Valor(), c.metros);
    EXPECT_EQ(config->Usar_Anillo_Variable.Valor(), c.ok);
  }
  // What is stored shows on opening, in the ring unit with one decimal.
  Edita(false, [](QDialog& d) {
    auto& f = static_cast<TForm_Anillo_Variable&>(d);
    // These are the values of the last row, radio 1.0 and count 0.
    EXPECT_EQ(f.EditRadio->text(), "1.0");
    EXPECT_EQ(f.EditNumeroAnillos->text(), "0");
    f.BotCancel->click();
  });
}

TEST_F(Anillos, FixedRingInFeetIsStoredInMetres) {
  config->Unidad_Anillo.Set_Valor(4);  // feet
  config->Usar_Anillo_Fijo.Set_Valor(false);
  // 609.6 m / 0.3048 = 2000 ft, the text expected in the edit.
  config->Radio_Anillo_Fijo.Set_Valor(609.6);
  EXPECT_TRUE(config->Usar_Paralelas_Proa.Valor());
  EXPECT_TRUE(Edita(true, [](QDialog& d) {
    auto& f = static_cast<TForm_Anillo_Fijo&>(d);
    EXPECT_EQ(f.LabelUnidad->text(), "ft");
    EXPECT_EQ(f.EditRadio->text(), "2000.0");
    EXPECT_TRUE(f.CheckBoxParalelas->isChecked());
    f.EditRadio->setText("1000");
    f.CheckBoxParalelas->setChecked(false);
    f.BotOk->click();
  }));
  EXPECT_NEAR(config->Radio_Anillo_Fijo.Valor(), 304.8, 1e-9);
  EXPECT_FALSE(config->Usar_Paralelas_Proa.Valor());
  EXPECT_TRUE(config->Usar_Anillo_Fijo.Valor());

  // Empty radius: nothing; Cancel: nothing either.
  config->Usar_Anillo_Fijo.Set_Valor(false);
  EXPECT_FALSE(Edita(true, [](QDialog& d) {
    auto& f = static_cast<TForm_Anillo_Fijo&>(d);
    f.EditRadio->clear();
    // Changed along with the empty radius, so that a partial store would show up in the config
    // below.
    f.CheckBoxParalelas->setChecked(true);
    f.BotOk->click();
    EXPECT_NE(f.result(), int(QDialog::Accepted));
    f.BotCancel->click();
  }));
  EXPECT_NEAR(config->Radio_Anillo_Fijo.Valor(), 304.8, 1e-9);
  // Still false from the first dialog, although the box was ticked in this one.
  EXPECT_FALSE(config->Usar_Paralelas_Proa.Valor());
  EXPECT_FALSE(config->Usar_Anillo_Fijo.Valor());
}

}  // namespace
