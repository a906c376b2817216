// The field alarm dialog edits in the user's unit and stores the base unit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include "Alarma_campo.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Test_util.h"
#include "Unit_form_alarmas_campos.h"

namespace {

TEST(AlarmasCampos, EditaEnKmhYGuardaEnMetrosPorSegundo) {
  test::Temp_Dir carpeta;
  TConfig* anterior = config;
  auto cfg = test::Config_Nueva(carpeta.File("gps.ini"));
  config = cfg.get();
  ASSERT_TRUE(config->Graba_Valor("Alarms", "21", "1,1,10.00000000,0,0.00000000,0,"));
  TAlarmaCampo alarma("Alarms");
  alarma.Lee(21);
  struct Caso {
    bool acepta;
    const char* guardado;
  };
  const Caso casos[] = {{false, "1,1,10.00000000,0,0.00000000,0,"},
                        {true, "1,1,20.00000000,1,-1.00000000,1,/snd/a,b.wav"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acepta);
    static bool acepta;
    acepta = c.acepta;
    TForm_Alarmas_Campos::Ejecuta = [](QDialog& d) {
      auto& f = static_cast<TForm_Alarmas_Campos&>(d);
      EXPECT_DOUBLE_EQ(f.EditSuperior->value(), 36.0);  // 10 m/s in km/h
      EXPECT_TRUE(f.CheckSuperior->isChecked());
      f.EditSuperior->setValue(72.0);
      f.CheckInferior->setChecked(true);
      f.EditInferior->setValue(-3.6);
      f.CheckSonido->setChecked(true);
      f.EditSonido->setText("/snd/a,b.wav");
      return int(acepta ? QDialog::Accepted : QDialog::Rejected);
    };
    TForm_Alarmas_Campos f;
    EXPECT_EQ(f.Edita(alarma, 21), c.acepta);
    DString v;
    config->Lee_Valor(v, "Alarms", "21");
    EXPECT_EQ(v, c.guardado);
  }
  TForm_Alarmas_Campos::Ejecuta = nullptr;
  config = anterior;
}

}  // namespace
