// The photo geotagging wizard: its page walk (choices, Next and Back), the
// camera-clock correction against a fixed computer clock, and whole runs on a
// folder of three photos and on one photo against a generated track, with
// the counts of the final box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <filesystem>
#include <string>

#include "Cjto_fotos.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Geoposiciona_fotos.h"
#include "Idioma_gps.h"
#include "Jpeg_exif.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Unit_form_wizard_fotos.h"
#include "Vol_gps.h"

namespace {

// toStdString gives UTF-8, so widget labels can be compared with the language texts and printed by
// the test framework when they differ.
std::string Texto(const QString& q) { return q.toStdString(); }

// Runs each step letter on the wizard: N next, B back, t/f the page-2 boxes,
// 3/4 the page-3 choices, c the negative-difference box.
void Pasos(TForm_wizard_fotos& w, const std::string& pasos) {
  // Letters run strictly left to right, so a box must be ticked before the N that leaves its page.
  // The box letters only ever tick. "NtN3N" goes 1, 2, tick, 3, choice, 5. Unknown letters are
  // skipped silently.
  for (char c : pasos) switch (c) {
      case 'N': w.SiguienteClick(); break;
      case 'B': w.AtrasClick(); break;
      case 't': w.track->setChecked(true); break;
      case 'f': w.foto->setChecked(true); break;
      case '3': w.RadioButton3->setChecked(true); break;
      case '4': w.RadioButton4->setChecked(true); break;
      case 'c': w.CheckBox1->setChecked(true); break;
      default: break;
    }
}

// The wizard works on two globals, config and Dades_Geoposiciona, which outlive a test, so SetUp
// and TearDown reset them. Tests write photos with Foto first and open the folder afterwards,
// since the folder lists what is on disk at that moment.
class WizardFotos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::Carga_Idioma(); }
  void SetUp() override {
    config_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = config_.get();
    // A correction left by an earlier test would shift the photo times of the next one.
    Dades_Geoposiciona.Offset = TDifTemps(0);
  }
  void TearDown() override {
    config = nullptr;
    // This hook is shared by all wizards, unlike OnMuestra, which the tests set on one instance.
    TForm_wizard_fotos::Al_Mostrar = nullptr;
  }
  // A photo dated by the camera (local time) in folder g.
  void Foto(const char* nombre, const char* fecha) {
    const std::string f = dir_.File(std::string("g/") + nombre);
    std::filesystem::create_directories(dir_.File("g"));
    test::Write_File(f, test::Read_File(test::Fixture("fotos/foto_sin_exif.jpg")));
    TJpegExif e;
    DString error;
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(e.Lee(f.c_str(), error));
    // 19 is the length of a date such as "2024:05:01 12:00:05", without a terminating zero. Dates
    // passed in must keep that form.
    e.Pon_Tag(EXIF_IFD_EXIF, 912, 2, 19, fecha);
    // 0x8769 is the standard EXIF entry by which IFD0 points to the Exif IFD, where the date has
    // just been put. It is one LONG (type 4), and no value is supplied here.
    e.Pon_Tag(EXIF_IFD0, Clave_Exif(0x8769), 4, 1, nullptr);
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  }
  // Points every 10 s from 10:00:00 UTC, 0.001 degree apart; the camera
  // clock's zone is two hours ahead of UTC.
  void Track(int puntos) {
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol;
      p->Coord = TPuntoCoord(2.0 + 0.001 * i, 41.0, float(100 + i));
      // Seconds are carried into minutes: i = 7 is 70 s, giving 10:01:10. The hour stays fixed, so
      // the formula holds up to 360 points.
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 10, (i * 10) / 60, (i * 10) % 60);
      track.Anyade_Punto(p, false, false);
    }
    track.Recalculate(true);
    // The value is what is added to local time to reach UTC, hence negative for a zone ahead of
    // it: 12:00:05 - 7200 s = 10:00:05.
    track.Desfase_Horario = TDifTemps(-7200);
    track.Tiene_Desfase_Horario = true;
  }
  // Looks a photo up by name so that no test depends on the order in which the folder lists its
  // files. The pointer belongs to the folder, and it is null for an unknown name or before the
  // folder is opened.
  TFoto* Busca(const char* nombre) {
    for (TFoto* f : carpeta.Fotos)
      if (f->Fichero.Nombre() == DString(nombre)) return f;
    return nullptr;
  }
  // Rebuilds the final box from the language texts: a heading, an empty line, then the total,
  // positioned and attached counts. Line ends are CR LF, with none after the last count.
  static std::string Texto_Final(int total, int posicionadas, int adjuntadas) {
    return std::string(Idioma_Fotos.Texto(41)) + "\r\n\r\n" + Idioma_Fotos.Texto(42) + " " + std::to_string(total) +
           "\r\n" + Idioma_Fotos.Texto(43) + " " + std::to_string(posicionadas) + "\r\n" + Idioma_Fotos.Texto(44) +
           " " + std::to_string(adjuntadas);
  }
  // Members are destroyed in reverse order, so the temporary folder outlives the configuration,
  // the track and the photos.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> config_;
  TVolGPS track{nullptr};
  TFotos carpeta{nullptr};
};

TEST_F(WizardFotos, PagesFollowTheChoicesAndTheButtons) {
  struct Caso {
    const char* pasos;
    int pagina;
    bool visitada;
  } casos[] = {
      {"", 1, false},
      {"N", 2, false},
      {"NN", 2, false},          // neither box: stays
      {"NB", 1, false},
      {"NtN", 3, false},
      {"NfN", 3, false},
      {"NtNN", 3, false},        // neither choice: stays
      {"NtN3N", 5, false},
      {"NtN3NB", 3, false},      // page 4 never seen: back to 3
      {"NtN4N", 4, true},
      {"NtN4NN", 5, true},
      {"NtN4NNB", 4, true},
      {"NtN4NB3NB", 4, true},    // page 5 from page 3, page 4 seen before
      {"NtN4NBB", 2, true},
      {"NtN4NBBB", 1, true},
  };
  // A new wizard for each case starts with page 4 unvisited. Back from page 5 depends on whether
  // page 4 was ever seen, not on the route just taken, which "NtN4NB3NB" shows.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pasos);
    TForm_wizard_fotos w;
    w.FormActivate();
    // isHidden tells whether the button itself was hidden. isVisible would be false for every
    // button here, because the wizard is never shown.
    EXPECT_TRUE(w.Atras->isHidden());
    Pasos(w, c.pasos);
    EXPECT_EQ(w.Pagina(), c.pagina);
    // Pages count from 1, the stacked widget from 0.
    EXPECT_EQ(w.PageControl->currentIndex(), c.pagina - 1);
    EXPECT_EQ(w.Pagina4_Visitada(), c.visitada);
    EXPECT_EQ(w.Atras->isHidden(), c.pagina == 1);
    const std::string siguiente = Texto(w.Siguiente->text());
    // Comparing two booleans checks both directions: Next carries text 15 on page 5 and must not
    // carry it elsewhere.
    EXPECT_EQ(siguiente == Idioma_Fotos.Texto(15), c.pagina == 5);
  }
  // The window: 550 x 290, the picture's band 150 wide.
  TForm_wizard_fotos w;
  w.FormActivate();
  EXPECT_EQ(w.width(), 550);
  EXPECT_EQ(w.height(), 290);
  EXPECT_EQ(w.Image->width(), 150);
  EXPECT_EQ(Texto(w.windowTitle()), Idioma_Fotos.Texto(16));
}

TEST_F(WizardFotos, ThePhotoChoicesNameAFolderOrOnePhoto) {
  Foto("a.jpg", "2024:05:01 12:00:05");
  Track(3);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  struct Caso {
    int modo, texto_track, texto_foto;
  } casos[] = {{0, 17, 18}, {1, 19, 20}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    TForm_wizard_fotos w;
    // The hook runs while the wizard is open, the only time the record can be seen filled.
    // Muestra_Carpeta and Muestra_Foto empty it before they return.
    w.OnMuestra = [&](TForm_wizard_fotos& f) {
      EXPECT_EQ(f.Modo(), c.modo);
      EXPECT_EQ(Dades_Geoposiciona.Track, &track);
      Pasos(f, "N");
      EXPECT_EQ(Texto(f.track->text()), Idioma_Fotos.Texto(c.texto_track));
      EXPECT_EQ(Texto(f.foto->text()), Idioma_Fotos.Texto(c.texto_foto));
      // Without this, a missing language text would match an equally empty label.
      EXPECT_NE(Texto(f.track->text()), "");
      // Both boxes are stored only together with Next.
      Pasos(f, "tN");
      // Only the track box was ticked, so attaching is on and positioning off.
      EXPECT_TRUE(Dades_Geoposiciona.Adjunta);
      EXPECT_FALSE(Dades_Geoposiciona.Posiciona);
    };
    if (c.modo == 0)
      w.Muestra_Carpeta(&track, &carpeta);
    else
      w.Muestra_Foto(&track, &carpeta.Fotos.Elem(0));
    // The record keeps no element once the wizard has closed.
    EXPECT_EQ(Dades_Geoposiciona.Track, nullptr);
    EXPECT_EQ(Dades_Geoposiciona.Carpeta, nullptr);
  }
  EXPECT_EQ(carpeta.Num_Fotos(), 1);
}

TEST_F(WizardFotos, TheClockDifferenceGivesTheCameraTimeAndTheOffset) {
  struct Caso {
    const char* diferencia;
    bool negativa;
    const char* camara;
    double offset;
  } casos[] = {{"01:30:00", false, "11:30:00", -5400},
               {"01:30:00", true, "08:30:00", 5400},
               {"00:00:00", false, "10:00:00", 0},
               {"00:00:45", false, "10:00:45", -45},
               {"12:00:00", true, "22:00:00", 43200}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.diferencia);
    TForm_wizard_fotos w;
    // A fixed clock makes the expected texts independent of the moment and machine the test runs
    // on.
    w.Reloj = [] { return TTempsLocal::TTempsLocal_Suma(TTemps::TTemps_Fecha(2024, 5, 1, 10, 0, 0), TDifTemps(0)); };
    w.FormActivate();
    // Stops on page 3 with the choice made, so the difference typed next is already there when
    // page 4 opens and computes its first result.
    Pasos(w, "NtN4");
    w.MaskEdit1->setText(c.diferencia);
    if (c.negativa) Pasos(w, "c");
    Pasos(w, "N");
    ASSERT_EQ(w.Pagina(), 4);
    EXPECT_EQ(Texto(w.Edit1->text()), "10:00:00");
    EXPECT_EQ(Texto(w.Edit3->text()), c.camara);
    // The offset is what is added to a camera time to correct it, so its sign is opposite to the
    // difference: a camera 01:30:00 ahead gives -5400. Twelve hours behind 10:00:00 wraps to
    // 22:00:00 and gives 43200.
    EXPECT_DOUBLE_EQ(Dades_Geoposiciona.Offset.Segundos(), c.offset);
    // The timer recomputes it; leaving the page does too.
    EXPECT_TRUE(w.Timer->isActive());
    EXPECT_EQ(w.Timer->interval(), 1000);
    // 7 is a marker no case expects. No events are processed before the next step, so only leaving
    // the page can replace it, not the timer.
    Dades_Geoposiciona.Offset = TDifTemps(7);
    Pasos(w, "N");
    EXPECT_DOUBLE_EQ(Dades_Geoposiciona.Offset.Segundos(), c.offset);
  }
  // Synchronised clocks undo any offset an earlier wizard left.
  Dades_Geoposiciona.Offset = TDifTemps(-5400);
  TForm_wizard_fotos w;
  w.FormActivate();
  // Choice 3 skips page 4, where the offset is otherwise computed, so this path has to reset it to
  // zero itself.
  Pasos(w, "NfN3N");
  EXPECT_EQ(w.Pagina(), 5);
  EXPECT_DOUBLE_EQ(Dades_Geoposiciona.Offset.Segundos(), 0);
}

TEST_F(WizardFotos, AFolderIsGeotaggedWithTheCameraClockCorrected) {
  // The camera runs one hour fast: 13:00:05 on it is 12:00:05 local, 10:00:05 UTC.
  Foto("a.jpg", "2024:05:01 13:00:05");
  Foto("b.jpg", "2024:05:01 13:00:20");
  // Corrected, this is 10:05:00 UTC, while the five points end at 10:00:40.
  Foto("c.jpg", "2024:05:01 13:05:00");  // after the track
  Track(5);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(carpeta.Num_Fotos(), 3);
  // Installed before the wizard runs, so that the final message box is recorded in Cajas.
  test::Guion_Instalado guion;
  TForm_wizard_fotos w;
  // The date is a month after the photos on purpose of the check: only the typed difference may
  // affect the result.
  w.Reloj = [] { return TTempsLocal::TTempsLocal_Suma(TTemps::TTemps_Fecha(2024, 6, 1, 9, 0, 0), TDifTemps(0)); };
  w.OnMuestra = [](TForm_wizard_fotos& f) {
    Pasos(f, "NtfN4");
    f.MaskEdit1->setText("01:00:00");
    // The three steps go from page 3 to 4, from 4 to 5, and then finish.
    Pasos(f, "NNN");
  };
  w.Muestra_Carpeta(&track, &carpeta);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Caption, "Senderix");
  // c.jpg counts in the total but is neither positioned nor attached.
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Texto_Final(3, 2, 2));
  EXPECT_EQ(w.Texto_Final(), Texto_Final(3, 2, 2));
  // Attached photos take the position of their point.
  EXPECT_NEAR(Busca("a.jpg")->Posicion.Longitud, 2.001, 1e-9);
  // b.jpg becomes 10:00:20, exactly point 2. a.jpg becomes 10:00:05, midway between points 0 and
  // 1, and goes to the later one.
  EXPECT_NEAR(Busca("b.jpg")->Posicion.Longitud, 2.002, 1e-9);
  EXPECT_FALSE(Busca("c.jpg")->Tiene_Posicion());
  EXPECT_TRUE(Busca("a.jpg")->Esta_Modificado());
  EXPECT_TRUE(track.Esta_Modificado());
  // Adjuntos is null on a point without attachments, so it is checked before being used.
  ASSERT_NE(track.Punto(1).Adjuntos, nullptr);
  EXPECT_EQ(track.Punto(1).Adjuntos->Num_Elems(), 1);
}

TEST_F(WizardFotos, OnePhotoIsGeotaggedAndStaysWithItsFolder) {
  Foto("a.jpg", "2024:05:01 12:00:05");
  Foto("b.jpg", "2024:05:01 12:00:15");
  Track(5);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  test::Guion_Instalado guion;
  TFoto* b = Busca("b.jpg");
  ASSERT_NE(b, nullptr);
  {
    // The inner scope destroys the wizard before the checks, which would expose a photo deleted or
    // taken from its folder along with it.
    TForm_wizard_fotos w;
    w.OnMuestra = [](TForm_wizard_fotos& f) { Pasos(f, "NfN3NN"); };
    w.Muestra_Foto(&track, b);
  }
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Texto_Final(1, 1, 0));
  // Positioning without attaching interpolates: 10:00:15 lies halfway between point 1 (2.001) and
  // point 2 (2.002).
  EXPECT_NEAR(b->Posicion.Longitud, 2.0015, 1e-9);
  EXPECT_FALSE(Busca("a.jpg")->Tiene_Posicion());
  // The wizard is gone; the folder still owns both photos.
  EXPECT_EQ(carpeta.Num_Fotos(), 2);
  EXPECT_EQ(b->Padre(), &carpeta);
}

TEST_F(WizardFotos, CancelRunsNothing) {
  Foto("a.jpg", "2024:05:01 12:00:05");
  Track(5);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  test::Guion_Instalado guion;
  TForm_wizard_fotos w;
  w.OnMuestra = [](TForm_wizard_fotos& f) {
    // Ends on page 5, one Next short of the run, so every choice is already stored when Cancel is
    // pressed.
    Pasos(f, "NfN3N");
    f.Cancelar->click();
  };
  w.Muestra_Carpeta(&track, &carpeta);
  EXPECT_TRUE(guion.guion->Cajas.empty());
  EXPECT_FALSE(carpeta.Fotos.Elem(0).Tiene_Posicion());
  EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(WizardFotos, AttachingToAnotherRecordersSignedFlightAsksFirst) {
  Foto("a.jpg", "2024:05:01 12:00:05");
  Track(5);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  // The question names the flight's file without its folder.
  const std::string pregunta = std::string("vuelo.igc: ") + Idioma_Vuelos.Texto(124);
  struct Caso {
    bool propia;   // the program's own signature: re-signed without a question
    int respuesta;  // to the question, 0 when none is expected
    int adjuntadas;
    const char* registro_g;
  } casos[] = {{false, plat::IDNO, 0, "GREJNG"}, {false, plat::IDYES, 1, ""}, {true, 0, 1, "G___"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.propia << " " << c.respuesta);
    // The track is shared by the cases. Attachments left from an accepted case would hide a
    // failure in the next, and the pointer must be cleared because the point would otherwise keep
    // a deleted object.
    for (int i = 0; i < track.Num_Puntos(); ++i) {
      delete track.Punto(i).Adjuntos;
      track.Punto(i).Adjuntos = nullptr;
    }
    track.Fichero.Copia(DString(dir_.File("vuelo.igc").c_str()));
    track.IGC_Original = "AXXXABC Logger\r\n";
    track.Registro_G = c.propia ? "GAA23DE95" : "GREJNG";
    track.Firmado = true;
    track.Firma_Propia = c.propia;
    // Done after the fields are set, so that a modified mark seen later comes from the wizard.
    track.Desmarca_Modificado();
    test::Guion_Instalado guion;
    // Answers are queued before the wizard opens. With 0 none is queued, and the box count below
    // then allows only the final box.
    if (c.respuesta) guion.guion->Respuestas_Caja.push_back(c.respuesta);
    TForm_wizard_fotos w;
    w.OnMuestra = [](TForm_wizard_fotos& f) { Pasos(f, "NtfN3NN"); };
    w.Muestra_Carpeta(&track, &carpeta);
    ASSERT_EQ(guion.guion->Cajas.size(), c.respuesta ? 2u : 1u);
    if (c.respuesta) {
      EXPECT_EQ(guion.guion->Cajas[0].Texto, pregunta);
      EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
      EXPECT_EQ(guion.guion->Cajas[0].Flags, unsigned(plat::MB_YESNO));
    }
    // Refused, the photos are still positioned; the flight stays as read.
    EXPECT_EQ(guion.guion->Cajas.back().Texto, Texto_Final(1, 1, c.adjuntadas));
    // a.jpg is 10:00:05 UTC, which attaches to point 1 as the later of its two neighbours.
    EXPECT_EQ(track.Punto(1).Adjuntos != nullptr, c.adjuntadas == 1);
    EXPECT_EQ(track.Esta_Modificado(), c.adjuntadas == 1);
    EXPECT_EQ(track.IGC_Original.Es_Vacia(), c.adjuntadas == 1);
    // Refusal keeps the recorder's signature. Acceptance empties a foreign one but replaces the
    // program's own with "G___"; in both accepted cases the original text is dropped too.
    EXPECT_EQ(std::string(track.Registro_G.Texto()), c.registro_g);
  }
}

}  // namespace
