// Closing the real main window with an edited track: the save question comes
// first and may keep the window, the last objects' workspace is written when
// so configured, and the questions come in their order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Perfil.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_principal.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

class Cierre : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas_ = prueba::Cajas::Instala();
    mostrar_aviso_ = config->Mostrar_Aviso_Cerrar.Valor();
    ultimos_ = config->Cargar_Ultimos_Objetos.Valor();
    config->Mostrar_Aviso_Cerrar.Set_Valor(false);
  }
  void TearDown() override {
    config->Mostrar_Aviso_Cerrar.Set_Valor(mostrar_aviso_);
    config->Cargar_Ultimos_Objetos.Set_Valor(ultimos_);
    std::error_code ec;
    std::filesystem::remove(Defecto(), ec);
    cajas_->Quita();
  }

  static std::string Defecto() { return plat::Program_Folder() + "/default.cjt"; }

  // Opens a copy of the ridge track in the window; with `edita`, its third
  // point is deleted.
  TVolGPS* Abre_Track(TAForm_DorodEDE& w, const std::string& fichero, bool edita) {
    w.resize(640, 480);
    w.show();
    w.Abre_Ficheros_Inicio({fichero});
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (w.Visor()->Vuelos.Num_Tracks() < 1 && std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
    if (w.Visor()->Vuelos.Num_Tracks() != 1) return nullptr;
    TVolGPS* t = &w.Visor()->Vuelos.Track(w.Visor()->Vuelos.Primer_Indice());
    if (edita) {
      t->Borra_Punto(2, true);
      t->Marca_Modificado();
    }
    return t;
  }

  std::shared_ptr<prueba::Cajas> cajas_;
  bool mostrar_aviso_ = true, ultimos_ = false;
};

TEST_F(Cierre, AnEditedTrackIsAskedAboutAndTheLastObjectsAreWritten) {
  struct Caso {
    bool editado;
    int respuesta;  // to the save question
    bool ultimos;   // [Windows] Cargar_Ultimos_Objetos
    bool cierra, guardado;
  } casos[] = {
      {false, 0, false, true, false},
      {false, 0, true, true, false},
      {true, plat::IDYES, false, true, true},
      {true, plat::IDYES, true, true, true},
      {true, plat::IDNO, true, true, false},
      {true, plat::IDNO, false, true, false},
      {true, plat::IDCANCEL, true, false, false},
      {true, plat::IDCANCEL, false, false, false},
  };
  const std::string original = test::Read_File(test::Fixture("trk_ridge.trk"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << "edited " << c.editado << " answer " << c.respuesta << " last objects "
                                      << c.ultimos);
    test::Temp_Dir dir;
    const std::string fichero = dir.File("ridge.trk");
    std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
    config->Cargar_Ultimos_Objetos.Set_Valor(c.ultimos);
    cajas_->Vistas.clear();
    cajas_->Respuestas.clear();
    if (c.respuesta) cajas_->Respuestas.push_back(c.respuesta);
    {
      TAForm_DorodEDE w;
      ASSERT_NE(Abre_Track(w, fichero, c.editado), nullptr);
      // Opening read the last objects' file away (it is read once).
      std::error_code ec;
      std::filesystem::remove(Defecto(), ec);
      // A refusal must also forget a power-off request.
      w.Apagar = !c.cierra;
      EXPECT_EQ(w.close(), c.cierra);
      EXPECT_EQ(w.isVisible(), !c.cierra);
      // The save question, with the track's name, before anything else.
      if (c.editado) {
        ASSERT_GE(cajas_->Vistas.size(), 1u);
        EXPECT_NE(cajas_->Vistas[0].texto.find("ridge.trk"), std::string::npos);
        EXPECT_EQ(cajas_->Vistas[0].flags, plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
      }
      if (!c.cierra) {
        EXPECT_FALSE(w.Apagar);
        EXPECT_EQ(cajas_->Vistas.size(), 1u);
        EXPECT_EQ(w.Visor()->Vuelos.Num_Tracks(), 1);
      }
      const std::string ahora = test::Read_File(fichero);
      EXPECT_EQ(ahora != original, c.guardado);
      EXPECT_EQ(std::filesystem::exists(Defecto()), c.cierra && c.ultimos);
      if (c.cierra && c.ultimos) {
        TPerfil perfil;
        DString error;
        ASSERT_TRUE(TPerfil::Lee(perfil, Defecto().c_str(), error)) << error.Texto();
        ASSERT_EQ(perfil.Tracks.Num_Elems(), 1);
        EXPECT_STREQ(perfil.Tracks.Elem(perfil.Tracks.Primer_Indice()).Texto(), fichero.c_str());
      }
      if (!c.cierra) {
        // Let it go without the questions.
        w.Visor()->Vuelos.Track(w.Visor()->Vuelos.Primer_Indice()).Desmarca_Modificado();
        w.Apagar = false;
        EXPECT_TRUE(w.close());
      }
    }
    std::error_code ec;
    std::filesystem::remove(Defecto(), ec);
  }
}

// Save question, then the close confirmation, then the power-off question;
// No to the confirmation keeps the window and forgets the power-off request.
TEST_F(Cierre, TheQuestionsComeInTheirOrder) {
  test::Temp_Dir dir;
  const std::string fichero = dir.File("ridge.trk");
  std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
  TAForm_DorodEDE w;
  ASSERT_NE(Abre_Track(w, fichero, true), nullptr);
  TForm_MessageBox_Check* box = w.Form_Check();
  size_t cajas_al_confirmar = 99;
  // Answers the confirmation once it shows (the close may run the event
  // loop before it opens the box).
  bool si = false;
  std::function<void()> contesta = [&] {
    if (!box->isVisible()) {
      QTimer::singleShot(5, box, contesta);
      return;
    }
    cajas_al_confirmar = cajas_->Vistas.size();
    (si ? box->Bot1 : box->Bot2)->click();
  };
  auto responde = [&](bool respuesta) {
    si = respuesta;
    QTimer::singleShot(0, box, contesta);
  };
  // The track is saved (Yes), then No to the confirmation.
  cajas_->Respuestas = {plat::IDYES};
  w.Apagar = true;
  responde(false);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(cajas_al_confirmar, 1u);
  EXPECT_FALSE(w.Apagar);
  ASSERT_EQ(cajas_->Vistas.size(), 1u);

  // Nothing left to save: the confirmation (Yes), then the power-off question (No).
  cajas_->Vistas.clear();
  cajas_->Respuestas = {plat::IDNO};
  w.Apagar = true;
  responde(true);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(cajas_al_confirmar, 0u);
  ASSERT_EQ(cajas_->Vistas.size(), 1u);
  EXPECT_EQ(cajas_->Vistas[0].texto, "¿Esta usted seguro que quiere apagar el PC?");
  EXPECT_FALSE(w.Apagar);

  config->Mostrar_Aviso_Cerrar.Set_Valor(false);
  EXPECT_TRUE(w.close());
}

}  // namespace
