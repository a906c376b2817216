// The gps.ini values the device code reads, as a first run ships them: each
// read where the protocol reads it, on a fresh gps.ini and after a change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Config_util.h"
#include "Garmin_enlace.h"
#include "Protocolo_vtr.h"
#include "Test_util.h"

namespace {

class ConfigDispositivos : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
  }
  void TearDown() override { config = antes_; }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
};

TEST_F(ConfigDispositivos, ProtocolsReadTheShippedDefaultsAndTheUsersValues) {
  struct Caso {
    const char* clave;
    std::function<int()> leido;
    int defecto;
    // The user's change, as the options dialog makes it, and what it reads.
    std::function<void()> cambia;
    int cambiado;
  } casos[] = {
      // The wait for each Garmin packet, in milliseconds.
      {"Comm_Timeout_Garmin", [] { return TProtocoloGarmin::Timeout_Garmin(); }, 500,
       [] { config->Comm_Timeout_Garmin.Set_Valor(40); }, 40},
      // Garmin transfers at the fast baud rate unless turned off.
      {"Comm_Fast_Garmin", [] { return int(config->Comm_Fast_Garmin.Valor()); }, 1,
       [] { config->Comm_Fast_Garmin.Set_Valor(false); }, 0},
      // The friends' service sends a position every so many seconds.
      {"GPRS_Sending_Timing", [] { return TProtocolo_VTR().Intervalo_Config; }, 30,
       [] { config->GPRS_Sending_Timing.Set_Valor(120); }, 120},
      {"Last_Autodetect_Protocol", [] { return config->Last_Autodetect_Protocol.Valor(); }, 0,
       [] { config->Last_Autodetect_Protocol.Set_Valor(3); }, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    TearDown();
    SetUp();
    EXPECT_EQ(c.leido(), c.defecto);
    c.cambia();
    EXPECT_EQ(c.leido(), c.cambiado);
  }
}

}  // namespace
