// The communications page over a fresh gps.ini, alone and inside the
// options dialog: which layout a configuration opens in, what apply keeps in
// each, the list's buttons (written at once, so Cancel of the dialog keeps
// them) and a gps.ini that cannot take the single link.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_ini.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_opciones_comm.h"
#include "Unit_frame_propiedades_comm.h"

namespace {

TConfigPuerto Enlace(int puerto, const char* protocolo) {
  TConfigPuerto p;
  p.Puerto = puerto;
  p.Nombre_Protocolo = protocolo;
  return p;
}

class OpcionesComm : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    test::Carga_Datums();
    Lista_Protocolos().Rellena();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    Olvida_Paginas_Opciones();
    TFrame_Opciones_Comm::Registra();
    TFrame_Opciones_Comm::Edita_Puerto = [this](QWidget*, int i) {
      editados_.push_back(i);
      const bool ok = !respuestas_.empty() && respuestas_.front();
      if (!respuestas_.empty()) respuestas_.erase(respuestas_.begin());
      // OK stores the link as the link dialog does.
      if (ok) config->Puertos.Pon_Puerto(i, Enlace(i + 10, "NMEA"));
      return ok;
    };
  }
  void TearDown() override {
    TForm_Opciones::Al_Mostrar = nullptr;
    TFrame_Opciones_Comm::Edita_Puerto = editor_;
    Olvida_Paginas_Opciones();
    config = anterior_;
    cfg_.reset();
    std::error_code e;
    if (std::filesystem::is_directory(fichero_)) std::filesystem::remove(fichero_, e);
    plat::Ini_Forget(fichero_);
  }
  void Enlaces(const std::vector<TConfigPuerto>& lista) {
    for (size_t i = 0; i < lista.size(); ++i) config->Puertos.Pon_Puerto(int(i), lista[i]);
  }
  // The gps.ini value of a [Com] key as it stands on disk ("" when missing).
  std::string En_Disco(const char* clave) const {
    const std::string texto = test::Read_File(fichero_);
    const std::string buscado = std::string("\n") + clave + "=";
    const size_t i = texto.find(buscado);
    if (i == std::string::npos) return "";
    const size_t fin = texto.find('\n', i + 1);
    std::string v = texto.substr(i + buscado.size(), fin - i - buscado.size());
    if (!v.empty() && v.back() == '\r') v.pop_back();
    return v;
  }
  std::vector<std::string> Filas(const TFrame_Opciones_Comm& p) const {
    std::vector<std::string> r;
    for (int i = 0; i < p.ListBoxComm->count(); ++i) {
      const int enlace = p.Puerto_Fila(i);
      r.push_back(enlace < 0 ? "?" : TConfigPuertos::Descripcion(config->Puertos.Get_Puerto(enlace)).Texto());
    }
    return r;
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = config;
  std::function<bool(QWidget*, int)> editor_ = TFrame_Opciones_Comm::Edita_Puerto;
  std::vector<int> editados_;
  std::vector<bool> respuestas_;
};

TEST_F(OpcionesComm, TheLayoutFollowsTheConfiguredLinks) {
  struct Caso {
    const char* nombre;
    std::vector<TConfigPuerto> enlaces;
    bool vacia_segundo;  // the second slot read back empty
    bool varios;
  };
  const Caso casos[] = {
      {"one link", {Enlace(TConfigPuerto::Puerto_USB, "Garmin")}, false, false},
      {"two links", {Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA")}, false, true},
      {"three links",
       {Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA"), Enlace(5, "Magellan")},
       false,
       true},
      {"a count of 2 with slot 1 empty", {Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA")}, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    config = anterior_;
    cfg_.reset();
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    Enlaces(c.enlaces);
    if (c.vacia_segundo) {
      // The second slot's line emptied on disk, the count left at 2.
      config = anterior_;
      cfg_.reset();
      plat::Ini_Forget(fichero_);
      std::string texto = test::Read_File(fichero_);
      const size_t i = texto.find("\nconfig1=");
      ASSERT_NE(i, std::string::npos);
      const size_t valor = i + 9;
      texto.erase(valor, texto.find_first_of("\r\n", valor) - valor);
      test::Write_File(fichero_, texto);
      cfg_ = std::make_unique<TConfig>(fichero_.c_str());
      config = cfg_.get();
      ASSERT_EQ(config->Puertos.Num(), 2);
      ASSERT_FALSE(config->Puertos.Existe(1));
    }
    TFrame_Opciones_Comm p;
    p.Carga();
    EXPECT_EQ(p.Varios(), c.varios);
    EXPECT_EQ(p.RadioButtonMultiples->isChecked(), c.varios);
    EXPECT_EQ(p.RadioButtonUnsoloGPS->isChecked(), !c.varios);
    EXPECT_EQ(p.PanelComMuchos->isHidden(), !c.varios);
    EXPECT_EQ(p.PanelCom1->isHidden(), c.varios);
    EXPECT_EQ(p.ListBoxComm->isEnabled(), c.varios);
    EXPECT_EQ(p.BotonAnyadirComm->isEnabled(), c.varios);
    EXPECT_EQ(p.Frame_Propiedades_Comm1->ComboBoxProt->isEnabled(), !c.varios);
    if (c.varios) {
      std::vector<std::string> esperadas;
      for (const TConfigPuerto& e : c.enlaces) esperadas.push_back(TConfigPuertos::Descripcion(e).Texto());
      EXPECT_EQ(Filas(p), esperadas);
      EXPECT_EQ(p.Frame_Propiedades_Comm1->ComboBoxProt->currentText().toStdString(), "");
    } else {
      EXPECT_EQ(p.ListBoxComm->count(), 0);
      // Link 0 in the settings frame.
      EXPECT_EQ(p.Frame_Propiedades_Comm1->ComboBoxProt->currentText().toStdString(), "Garmin");
      EXPECT_EQ(p.Frame_Propiedades_Comm1->ComboBoxCOM->currentText().toStdString(), "USB");
    }
    EXPECT_EQ(std::string(p.RadioButtonMultiples->text().toUtf8().constData()), Idioma_Opciones.Texto(32));
  }
}

// The single layout keeps a copy of link 0 with the frame's settings, alone.
TEST_F(OpcionesComm, ApplyingOneLinkAfterThreeKeepsOnlyLinkZeroWithTheFramesSettings) {
  TConfigPuerto cero = Enlace(TConfigPuerto::Puerto_USB, "Garmin");
  cero.Datum = 3;
  cero.Ajuste_Vertical = 12.5;
  Enlaces({cero, Enlace(2, "NMEA"), Enlace(5, "Magellan")});
  TFrame_Opciones_Comm p;
  p.Carga();
  ASSERT_TRUE(p.Varios());
  p.RadioButtonUnsoloGPS->click();
  ASSERT_FALSE(p.Varios());
  EXPECT_EQ(p.Frame_Propiedades_Comm1->ComboBoxProt->currentText().toStdString(), "Garmin");
  // The user picks another protocol in the frame.
  QComboBox* prot = p.Frame_Propiedades_Comm1->ComboBoxProt;
  const int magellan = prot->findText("Magellan");
  ASSERT_GE(magellan, 0);
  prot->setCurrentIndex(magellan);
  p.Aplica();
  ASSERT_EQ(config->Puertos.Num(), 1);
  const TConfigPuerto uno = config->Puertos.Get_Puerto(0);
  EXPECT_EQ(std::string(uno.Nombre_Protocolo.Texto()), "Magellan");
  EXPECT_EQ(uno.Puerto, TConfigPuerto::Puerto_USB);
  EXPECT_EQ(En_Disco("total_puertos"), "1");
  EXPECT_EQ(En_Disco("config0"), std::string(uno.Texto().Texto()));
}

// The fast-Garmin box is loaded and applied although its panel never shows,
// in both layouts; an incomplete single link writes nothing, not even it.
TEST_F(OpcionesComm, TheFastGarminBoxLoadsAndAppliesUnseen) {
  Enlaces({Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA")});
  config->Comm_Fast_Garmin.Set_Valor(true);
  {
    TFrame_Opciones_Comm p;
    p.show();
    p.Carga();
    EXPECT_TRUE(p.Panel1->isHidden());
    EXPECT_TRUE(p.CheckBoxUseFastGarmin->isChecked());
    p.CheckBoxUseFastGarmin->setChecked(false);
    p.Aplica();
    EXPECT_FALSE(config->Comm_Fast_Garmin.Valor());
    EXPECT_EQ(config->Puertos.Num(), 2);  // the several-links layout writes only the box
  }
  {
    TFrame_Opciones_Comm p;
    p.Carga();
    p.RadioButtonUnsoloGPS->click();
    EXPECT_FALSE(p.CheckBoxUseFastGarmin->isChecked());
    p.CheckBoxUseFastGarmin->setChecked(true);
    p.Frame_Propiedades_Comm1->ComboBoxProt->setCurrentIndex(-1);
    p.Aplica();
    EXPECT_FALSE(config->Comm_Fast_Garmin.Valor());
    EXPECT_EQ(config->Puertos.Num(), 2);
  }
}

TEST_F(OpcionesComm, TheListButtonsWriteAtOnceWithinTheirLimits) {
  Enlaces({Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA")});
  TFrame_Opciones_Comm p;
  p.Carga();
  ASSERT_TRUE(p.Varios());

  // Add, cancelled: the new link goes again.
  respuestas_ = {false};
  p.BotonAnyadirComm->click();
  EXPECT_EQ(editados_, std::vector<int>{2});
  EXPECT_EQ(config->Puertos.Num(), 2);
  EXPECT_EQ(En_Disco("total_puertos"), "2");
  EXPECT_EQ(p.ListBoxComm->count(), 2);

  // Add, OK, until 8; the ninth does nothing.
  for (int n = 3; n <= 8; ++n) {
    respuestas_ = {true};
    p.BotonAnyadirComm->click();
    ASSERT_EQ(config->Puertos.Num(), n);
    EXPECT_EQ(En_Disco("total_puertos"), std::to_string(n));
    EXPECT_EQ(p.ListBoxComm->count(), n);
  }
  editados_.clear();
  p.BotonAnyadirComm->click();
  EXPECT_TRUE(editados_.empty());
  EXPECT_EQ(config->Puertos.Num(), 8);

  // Properties of the selected row; refilled whatever the answer.
  p.ListBoxComm->setCurrentRow(1);
  respuestas_ = {true};
  p.BotonPropComm->click();
  EXPECT_EQ(editados_, std::vector<int>{1});
  EXPECT_EQ(config->Puertos.Get_Puerto(1).Puerto, 11);
  EXPECT_EQ(Filas(p)[1], TConfigPuertos::Descripcion(Enlace(11, "NMEA")).Texto());

  // Remove the selected row, without a question, down to one link.
  while (config->Puertos.Num() > 1) {
    const int antes = config->Puertos.Num();
    p.ListBoxComm->setCurrentRow(0);
    p.BotonEliminarPuerto->click();
    ASSERT_EQ(config->Puertos.Num(), antes - 1);
    EXPECT_EQ(En_Disco("total_puertos"), std::to_string(antes - 1));
  }
  p.ListBoxComm->setCurrentRow(0);
  p.BotonEliminarPuerto->click();
  EXPECT_EQ(config->Puertos.Num(), 1);
}

// Inside the options dialog: add and remove, then Cancel, keep the change.
TEST_F(OpcionesComm, CancellingTheDialogKeepsTheListChanges) {
  Enlaces({Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA")});
  respuestas_ = {true};
  TForm_Opciones d;
  bool visto = false;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    ASSERT_EQ(f.Num_Paginas(), 1);
    auto* p = dynamic_cast<TFrame_Opciones_Comm*>(f.Pagina(0));
    ASSERT_NE(p, nullptr);
    visto = p->Varios();
    p->BotonAnyadirComm->click();
    p->ListBoxComm->setCurrentRow(0);
    p->BotonEliminarPuerto->click();
    f.BotonCancel->click();
  };
  EXPECT_FALSE(d.Ejecuta());
  EXPECT_TRUE(visto);
  ASSERT_EQ(config->Puertos.Num(), 2);
  EXPECT_EQ(config->Puertos.Get_Puerto(0).Puerto, 2);
  EXPECT_EQ(config->Puertos.Get_Puerto(1).Puerto, 12);
  EXPECT_EQ(En_Disco("total_puertos"), "2");
}

// A gps.ini that cannot be written: the single-link apply says so and the
// links stay as they were (before, the list was cut in memory silently).
TEST_F(OpcionesComm, ASingleLinkApplyThatCannotBeWrittenIsReportedAndUndone) {
  Enlaces({Enlace(TConfigPuerto::Puerto_USB, "Garmin"), Enlace(2, "NMEA"), Enlace(5, "Magellan")});
  test::Guion_Instalado guion;
  TFrame_Opciones_Comm p;
  p.Carga();
  p.RadioButtonUnsoloGPS->click();
  // The file becomes a folder: nothing can replace it.
  std::filesystem::remove(fichero_);
  std::filesystem::create_directory(fichero_);
  p.Aplica();
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Comunicaciones.Texto(74));
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  ASSERT_EQ(config->Puertos.Num(), 3);
  EXPECT_EQ(std::string(config->Puertos.Get_Puerto(1).Nombre_Protocolo.Texto()), "NMEA");
  EXPECT_EQ(std::string(config->Puertos.Get_Puerto(2).Nombre_Protocolo.Texto()), "Magellan");
}

}  // namespace
