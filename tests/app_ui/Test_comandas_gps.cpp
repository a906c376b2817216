// The main window's GPS commands run as the user runs them: the command on
// the real window, the wait dialog the program installs at start-up, and the
// transfer thread talking to a simulated receiver on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Enum_serial.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Panel_graviter.h"
#include "Protocolos.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Receptor_garmin.h"
#include "Test_util.h"
#include "Thread_comm.h"
#include "Unit_form_controlpanel_difigly.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_principal.h"

namespace {

class ComandasGPS : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    // Only the pseudo-terminal is a port: the machine's own stay out of sight.
    puertos_com::Olvida_Memoria();
    std::filesystem::create_directories(dir_.Path() + "/sys/class/tty");
    std::filesystem::create_directories(dir_.Path() + "/dev");
    puertos_com::Pon_Raices((dir_.Path() + "/sys").c_str(), (dir_.Path() + "/dev").c_str());
    pty_.Entra_Como_COM(4);
    habia_puerto_ = config->Puertos.Existe(0);
    if (habia_puerto_) puerto_antes_ = config->Puertos.Get_Puerto(0);
    TConfigPuerto p;
    p.Puerto = 4;
    p.Nombre_Protocolo = "Garmin";
    config->Puertos.Pon_Puerto(0, p);
    cajas_ = prueba::Cajas::Instala();
    w_ = std::make_unique<TAForm_DorodEDE>();
    w_->show();
    QCoreApplication::processEvents();
    cajas_->Vistas.clear();
  }
  void TearDown() override {
    w_.reset();
    plat::Clear_Messages();
    cajas_->Quita();
    if (habia_puerto_)
      config->Puertos.Pon_Puerto(0, puerto_antes_);
    else
      config->Puertos.Borra(0);
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }

  test::Temp_Dir dir_;
  kit::TPty pty_;
  bool habia_puerto_ = false;
  TConfigPuerto puerto_antes_;
  std::shared_ptr<prueba::Cajas> cajas_;
  std::unique_ptr<TAForm_DorodEDE> w_;
};

TEST_F(ComandasGPS, IdentifyShowsTheReceiversAnswerAfterTheWaitDialog) {
  kit::TReceptorGarmin rx;
  kit::TDispositivoSimulado gps(pty_);
  gps.Responde([&](const std::string& t) { return rx.Recibe_Serie(t); }, 1000000, 20000);
  gps.Arranca();
  // The wait dialog shows over the window while the receiver answers.
  bool espera_vista = false;
  QTimer sonda;
  QObject::connect(&sonda, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() &&
        QApplication::activeModalWidget()->objectName() == "Form_Esperar_GPS")
      espera_vista = true;
  });
  sonda.start(5);
  w_->Ejecutar_Comanda(1010);
  sonda.stop();
  pty_.Cierra_Maestro();
  gps.Termina();
  EXPECT_TRUE(espera_vista);
  ASSERT_EQ(cajas_->Vistas.size(), 1u);
  EXPECT_EQ(cajas_->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_NE(cajas_->Vistas[0].texto.find("GPS SIMULADO Software Version 2.00"), std::string::npos)
      << cajas_->Vistas[0].texto;
  EXPECT_EQ(cajas_->Vistas[0].flags & 0xF0, unsigned(plat::MB_ICONINFORMATION));
}

// The control panel: read, edited by the protocol's editor, written back only
// when the user accepted a change; the receiver stays out of it (the wait
// dialog is replaced by one that records the transfer commands).
TEST_F(ComandasGPS, ControlPanelIsReadEditedAndWrittenBackOnlyWhenAccepted) {
  TConfigPuerto p = config->Puertos.Get_Puerto(0);
  p.Nombre_Protocolo = "Digifly";
  config->Puertos.Pon_Puerto(0, p);
  ASSERT_TRUE(Lista_Protocolos().Protocolo_Actual()->Tiene_Panel_Control());
  std::vector<int> comandas;
  static int panel;
  Pon_Dialogo_Espera([&](int, void* argumento, int comanda, TEventoGPS*) {
    comandas.push_back(comanda);
    if (comanda == COM_LEE_PANEL) *static_cast<void**>(argumento) = &panel;
    return 1;
  });
  struct Caso {
    bool acepta;
    std::vector<int> esperadas;
  } casos[] = {{true, {COM_LEE_PANEL, COM_GUARDA_PANEL}}, {false, {COM_LEE_PANEL}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.acepta ? "accepted" : "cancelled");
    int editado = 0;
    Pon_Editor_Panel_Graviter([&](TDatosPanelGraviter&) {
      ++editado;
      return c.acepta;
    });
    comandas.clear();
    w_->Ejecutar_Comanda(1020);
    EXPECT_EQ(editado, 1);
    EXPECT_EQ(comandas, c.esperadas);
  }
  Pon_Editor_Panel_Graviter(Edita_Panel_Digifly);
  Instala_Dialogos_Dispositivos(w_.get());
}

}  // namespace
