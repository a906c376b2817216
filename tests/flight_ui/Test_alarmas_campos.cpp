// The field alarm dialog edits in the user's unit and stores the base unit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "Alarma_campo.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Elemento_io.h"
#include "Plat_dialogs.h"
#include "Test_util.h"
#include "Unit_form_alarmas_campos.h"

namespace {

// Runs the alarm dialog with no user: each test puts a lambda in the static Ejecuta hook, which
// works the widgets and returns the dialog result, then checks what Edita left in the alarm and in
// the stored "Alarms" text. The fixture points the global config at a fresh one and collects
// message box texts in a list. The hooks and the message callback outlive a test, so TearDown
// clears them.
class AlarmasCampos : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    // The callback below captures nothing and reaches this test's list through the static pointer.
    avisos_ = &avisos;
    TElementoIO::Global().Pon_Callback(
        [](void*, const char* t, const char*, unsigned) {
          avisos_->emplace_back(t);
          return int(plat::IDOK);
        },
        nullptr);
  }
  void TearDown() override {
    TForm_Alarmas_Campos::Ejecuta = nullptr;
    TForm_Alarmas_Campos::Elige_Sonido = nullptr;
    TElementoIO::Global().Pon_Callback(nullptr, nullptr);
    // cfg_ frees the test config with the fixture, so the global goes back to the earlier one
    // first.
    config = anterior_;
  }
  std::string Guardado(int id) {
    DString v;
    config->Lee_Valor(v, "Alarms", std::to_string(id).c_str());
    return v.Texto();
  }

  test::Temp_Dir carpeta_;
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
  std::vector<std::string> avisos;
  static inline std::vector<std::string>* avisos_ = nullptr;
};

TEST_F(AlarmasCampos, EditaEnKmhYGuardaEnMetrosPorSegundo) {
  // After the first 1 come switch and value of the upper limit, switch and value of the lower one,
  // then the sound switch and file name.
  ASSERT_TRUE(config->Graba_Valor("Alarms", "21", "1,1,10.00000000,0,-2.50000000,0,"));
  TAlarmaCampo alarma("Alarms");
  alarma.Lee(21);
  struct Caso {
    bool acepta;
    const char* guardado;
  };
  // The rejected case runs first and must change nothing, since the second case opens the same
  // alarm and again expects 10 m/s. Accepted, 72 km/h / 3.6 gives 20 and -3.6 / 3.6 gives -1. The
  // sound name is last, and its comma is stored as it is.
  const Caso casos[] = {{false, "1,1,10.00000000,0,-2.50000000,0,"},
                        {true, "1,1,20.00000000,1,-1.00000000,1,/snd/a,b.wav"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acepta);
    static bool acepta;
    // Assigned apart from the declaration, because a static initializer would run only in the
    // first pass.
    acepta = c.acepta;
    TForm_Alarmas_Campos::Elige_Sonido = [](QString& n) {
      n = "/snd/a,b.wav";
      return true;
    };
    TForm_Alarmas_Campos::Ejecuta = [](QDialog& d) {
      auto& f = static_cast<TForm_Alarmas_Campos&>(d);
      EXPECT_EQ(f.EditMaximo->text(), "36.0");  // 10 m/s in km/h
      EXPECT_TRUE(f.CheckBoxMaximo->isChecked());
      EXPECT_TRUE(f.EditMaximo->isEnabled());
      // Off: an empty, disabled edit, whatever is stored.
      EXPECT_FALSE(f.CheckBoxMinimo->isChecked());
      EXPECT_EQ(f.EditMinimo->text(), "");
      EXPECT_FALSE(f.EditMinimo->isEnabled());
      EXPECT_FALSE(f.LabelUnitMinimo->isEnabled());
      EXPECT_EQ(f.LabelUnitMaximo->text(), "Km/h");
      EXPECT_FALSE(f.PanelSonidos->isHidden());
      EXPECT_FALSE(f.BotSelectSonido->isEnabled());
      f.EditMaximo->setText("72");
      f.CheckBoxMinimo->click();
      EXPECT_TRUE(f.EditMinimo->isEnabled());
      f.EditMinimo->setText("-3.6");
      f.CheckBoxSonidos->click();
      EXPECT_TRUE(f.BotSelectSonido->isEnabled());
      f.BotSelectSonido->click();
      EXPECT_EQ(f.LabelNomSonido->text(), "a,b.wav");
      // Leaves with the widgets already edited, so the stored text shows that edits alone save
      // nothing.
      if (!acepta) return int(QDialog::Rejected);
      f.BotOk->click();
      return f.result();
    };
    TForm_Alarmas_Campos f;
    EXPECT_EQ(f.Edita(alarma, 21), c.acepta);
    EXPECT_EQ(Guardado(21), c.guardado);
  }
  EXPECT_TRUE(avisos.empty());
}

TEST_F(AlarmasCampos, FeetAreStoredInMetresAndAnOffLimitKeepsItsValue) {
  config->Unidad_Alturas.Set_Valor(4);  // feet
  TAlarmaCampo alarma("Alarms");
  alarma.Limite_Inferior = 123.0;
  TForm_Alarmas_Campos::Ejecuta = [](QDialog& d) {
    auto& f = static_cast<TForm_Alarmas_Campos&>(d);
    EXPECT_EQ(f.LabelUnitMaximo->text(), "ft");
    EXPECT_TRUE(f.PanelSonidos->isHidden());  // without the sound part
    f.CheckBoxMaximo->click();
    // 1000 ft x 0.3048 = 304.8 m.
    f.EditMaximo->setText("1000");
    f.BotOk->click();
    return f.result();
  };
  TForm_Alarmas_Campos f;
  ASSERT_TRUE(f.Edita(alarma, 6, false));
  EXPECT_NEAR(alarma.Limite_Superior, 304.8, 1e-9);
  // The lower limit stays off with an empty edit, so its 123 m is kept and not replaced by zero.
  EXPECT_DOUBLE_EQ(alarma.Limite_Inferior, 123.0);
  EXPECT_EQ(Guardado(6), "1,1,304.80000000,0,123.00000000,0,");
}

TEST_F(AlarmasCampos, ASwitchedOnLimitWithoutValueIsRefused) {
  TAlarmaCampo alarma("Alarms");
  alarma.Limite_Superior = 50;
  TForm_Alarmas_Campos::Ejecuta = [](QDialog& d) {
    auto& f = static_cast<TForm_Alarmas_Campos&>(d);
    // Switching the limit on does not bring the stored 50 into the edit: it is empty, so OK gives
    // the notice.
    f.CheckBoxMaximo->click();
    f.BotOk->click();
    EXPECT_EQ(f.result(), int(QDialog::Rejected));  // still open
    // Zero counts as a value; only an empty edit is refused.
    f.EditMaximo->setText("0");
    f.BotOk->click();
    return f.result();
  };
  TForm_Alarmas_Campos f;
  ASSERT_TRUE(f.Edita(alarma, 6, false));
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("no value"), std::string::npos);
  EXPECT_TRUE(alarma.Superior_Activo);
  EXPECT_DOUBLE_EQ(alarma.Limite_Superior, 0.0);
}

}  // namespace
