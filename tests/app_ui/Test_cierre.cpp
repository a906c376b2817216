// Closing the real main window with an edited track: the close confirmation
// comes before anything closes, then the save check list, which may keep the
// window; the last objects' workspace is written when so configured; a
// session end under the save question writes nothing it asked about.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Perfil.h"
#include "Principal_prueba.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_guardar_todo.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Answers the save-all check list each time it shows, as a user would: its
// rows are recorded, the rows of `Desmarca` unchecked and the button of the
// next answer pressed (IDYES, IDNO, IDCANCEL; Cancel when none is left, so
// that an unexpected list cannot hold the test).
class Lista_Guardar {
 public:
  Lista_Guardar() {
    reloj_.setInterval(5);
    QObject::connect(&reloj_, &QTimer::timeout, [this] { Mira(); });
    reloj_.start();
  }

  std::vector<std::vector<std::string>> Vistas;
  std::deque<int> Respuestas;
  std::vector<int> Desmarca;
  // Runs in place of an answer of 0: the list stays open under it.
  std::function<void()> Sin_Respuesta;

 private:
  void Mira() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TForm_Guardar_Todo*>(w);
      if (!f || !f->isVisible()) continue;
      std::vector<std::string> filas;
      for (int i = 0; i < f->CheckListBoxArchivos->count(); ++i) {
        QListWidgetItem* fila = f->CheckListBoxArchivos->item(i);
        filas.push_back(fila->text().toStdString());
        EXPECT_EQ(fila->checkState(), Qt::Checked);
      }
      Vistas.push_back(filas);
      for (int i : Desmarca)
        if (i < f->CheckListBoxArchivos->count()) f->CheckListBoxArchivos->item(i)->setCheckState(Qt::Unchecked);
      int r = plat::IDCANCEL;
      if (!Respuestas.empty()) {
        r = Respuestas.front();
        Respuestas.pop_front();
      }
      if (r == 0 && Sin_Respuesta) {
        Sin_Respuesta();
        return;
      }
      (r == plat::IDYES ? f->BotSi : r == plat::IDNO ? f->BotNo : f->BotCancel)->click();
      return;
    }
  }

  QTimer reloj_;
};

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
  Lista_Guardar lista_;
  bool mostrar_aviso_ = true, ultimos_ = false;
};

TEST_F(Cierre, AnEditedTrackIsAskedAboutAndTheLastObjectsAreWritten) {
  struct Caso {
    bool editado;
    int respuesta;         // to the save question
    bool desmarca;         // the track's row unchecked first
    bool ultimos;          // [Windows] Cargar_Ultimos_Objetos
    bool cierra, guardado;
  } casos[] = {
      {false, 0, false, false, true, false},
      {false, 0, false, true, true, false},
      {true, plat::IDYES, false, false, true, true},
      {true, plat::IDYES, false, true, true, true},
      {true, plat::IDYES, true, true, true, false},
      {true, plat::IDNO, false, true, true, false},
      {true, plat::IDNO, false, false, true, false},
      {true, plat::IDCANCEL, false, true, false, false},
      {true, plat::IDCANCEL, true, false, false, false},
  };
  const std::string original = test::Read_File(test::Fixture("trk_ridge.trk"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << "edited " << c.editado << " answer " << c.respuesta << " unchecked "
                                      << c.desmarca << " last objects " << c.ultimos);
    test::Temp_Dir dir;
    const std::string fichero = dir.File("ridge.trk");
    std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
    config->Cargar_Ultimos_Objetos.Set_Valor(c.ultimos);
    cajas_->Vistas.clear();
    lista_.Vistas.clear();
    lista_.Respuestas.clear();
    if (c.respuesta) lista_.Respuestas.push_back(c.respuesta);
    lista_.Desmarca = c.desmarca ? std::vector<int>{0} : std::vector<int>{};
    {
      TAForm_DorodEDE w;
      ASSERT_NE(Abre_Track(w, fichero, c.editado), nullptr);
      // Opening read the last objects' file away (it is read once).
      std::error_code ec;
      std::filesystem::remove(Defecto(), ec);
      // A refusal must also forget a power-off request (its question, Yes,
      // comes before the save list).
      w.Apagar = !c.cierra;
      if (w.Apagar) cajas_->Respuestas = {plat::IDYES};
      EXPECT_EQ(w.close(), c.cierra);
      EXPECT_EQ(w.isVisible(), !c.cierra);
      // One check list with the track's name, and no box of its own.
      EXPECT_TRUE(lista_.Respuestas.empty());
      EXPECT_TRUE(cajas_->Respuestas.empty());
      if (c.editado) {
        ASSERT_EQ(lista_.Vistas.size(), 1u);
        EXPECT_EQ(lista_.Vistas[0], std::vector<std::string>{"ridge.trk"});
      } else {
        EXPECT_TRUE(lista_.Vistas.empty());
      }
      EXPECT_EQ(cajas_->Vistas.size(), c.cierra ? 0u : 1u);
      if (!c.cierra) {
        EXPECT_FALSE(w.Apagar);
        EXPECT_EQ(lista_.Vistas.size(), 1u);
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

// The close confirmation comes before anything closes, then the power-off
// question, then the save check list: No to either question leaves the edited
// track loaded, modified and unsaved, and forgets the power-off request.
TEST_F(Cierre, TheCloseQuestionComesBeforeAnythingCloses) {
  test::Temp_Dir dir;
  const std::string fichero = dir.File("ridge.trk");
  std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
  const std::string original = test::Read_File(fichero);
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
  TAForm_DorodEDE w;
  TVolGPS* track = Abre_Track(w, fichero, true);
  ASSERT_NE(track, nullptr);
  const int puntos = track->Num_Puntos();
  // Selected, as a click leaves it.
  w.Visor()->Selecciona_Elemento(track);
  ASSERT_EQ(w.Visor()->Senyalado(), track);
  TForm_MessageBox_Check* box = w.Form_Check();
  size_t cajas_al_confirmar = 99, listas_al_confirmar = 99;
  // Answers the confirmation once it shows (the close may run the event
  // loop before it opens the box).
  bool si = false;
  std::function<void()> contesta = [&] {
    if (!box->isVisible()) {
      QTimer::singleShot(5, box, contesta);
      return;
    }
    cajas_al_confirmar = cajas_->Vistas.size();
    listas_al_confirmar = lista_.Vistas.size();
    (si ? box->Bot1 : box->Bot2)->click();
  };
  auto responde = [&](bool respuesta) {
    si = respuesta;
    QTimer::singleShot(0, box, contesta);
  };
  auto sigue_igual = [&] {
    ASSERT_EQ(w.Visor()->Vuelos.Num_Tracks(), 1);
    TVolGPS& t = w.Visor()->Vuelos.Track(w.Visor()->Vuelos.Primer_Indice());
    EXPECT_EQ(&t, track);
    EXPECT_EQ(w.Visor()->Senyalado(), track);
    EXPECT_TRUE(t.Esta_Modificado());
    EXPECT_EQ(t.Num_Puntos(), puntos);
    EXPECT_EQ(test::Read_File(fichero), original);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Apagar);
  };

  // No to the confirmation: no list, no box, nothing closed.
  lista_.Respuestas = {plat::IDYES};
  w.Apagar = true;
  responde(false);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(listas_al_confirmar, 0u);
  EXPECT_EQ(cajas_al_confirmar, 0u);
  EXPECT_TRUE(lista_.Vistas.empty());
  EXPECT_TRUE(cajas_->Vistas.empty());
  sigue_igual();

  // Yes, then No to the power-off question, asked in the chosen language:
  // still no list.
  for (const auto& [idioma, pregunta] : {std::pair{0, "Are you sure you want to switch off the PC?"},
                                         std::pair{1, "¿Está usted seguro de que quiere apagar el PC?"}}) {
    prueba::En_Idioma en(idioma);
    cajas_->Vistas.clear();
    cajas_->Respuestas = {plat::IDNO};
    w.Apagar = true;
    responde(true);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(lista_.Vistas.empty());
    ASSERT_EQ(cajas_->Vistas.size(), 1u);
    EXPECT_EQ(cajas_->Vistas[0].texto, pregunta);
    sigue_igual();
  }

  // Yes: the check list after the confirmation, and the track saved.
  cajas_->Vistas.clear();
  responde(true);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(listas_al_confirmar, 0u);
  ASSERT_EQ(lista_.Vistas.size(), 1u);
  EXPECT_TRUE(cajas_->Vistas.empty());
  EXPECT_NE(test::Read_File(fichero), original);
}

// A session end (SIGTERM) while the save check list is open: the list goes
// unanswered and the track is not written, the window closes and stops what
// runs, and what was stored before (the confirmation's check box) stays.
TEST_F(Cierre, AForcedCloseUnderTheSaveQuestionSavesNothingAndCloses) {
  test::Temp_Dir dir;
  const std::string fichero = dir.File("ridge.trk");
  std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), fichero);
  const std::string original = test::Read_File(fichero);
  config->Mostrar_Aviso_Cerrar.Set_Valor(true);
  config->Cargar_Ultimos_Objetos.Set_Valor(true);
  TAForm_DorodEDE w;
  ASSERT_NE(Abre_Track(w, fichero, true), nullptr);
  std::error_code ec;
  std::filesystem::remove(Defecto(), ec);
  int cerrada = 0;
  w.OnCerrado = [&] { ++cerrada; };
  TForm_MessageBox_Check* box = w.Form_Check();
  std::function<void()> contesta = [&] {
    if (!box->isVisible()) {
      QTimer::singleShot(5, box, contesta);
      return;
    }
    box->CheckBoxRepetir->click();
    box->Bot1->click();
  };
  QTimer::singleShot(0, box, contesta);
  bool lista_abierta = false;
  lista_.Respuestas = {0};
  lista_.Sin_Respuesta = [&] {
    lista_abierta = true;
    w.Cierre_Forzado();
  };
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(lista_abierta);
  ASSERT_EQ(lista_.Vistas.size(), 1u);
  EXPECT_EQ(cerrada, 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(TAForm_DorodEDE::Cerrando());
  EXPECT_EQ(test::Read_File(fichero), original);
  EXPECT_FALSE(std::filesystem::exists(Defecto()));
  EXPECT_FALSE(config->Mostrar_Aviso_Cerrar.Valor());
  // No question is left on the screen.
  for (QWidget* v : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(v);
    EXPECT_FALSE(d && d->isVisible()) << v->metaObject()->className();
  }
}

}  // namespace
