// The contest optimisation frame and the claim dialog, offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../flight/Pistas_olc.h"
#include "Cjtos_elementos.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datos_olc.h"
#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Nombres_igc.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Rect_coord.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_olc.h"
#include "Unit_frame_optimizacion.h"
#include "Vol_gps.h"

namespace {

// Test fixture for the contest frame and claim dialog. SetUp replaces the program's globals
// (configuration, program folder, dialog and shell handlers) after saving the old ones, and
// TearDown puts them back. The viewer's callbacks are lambdas that write to the fixture's members,
// so a test acts on the frame and then reads the route list, counters, opened addresses and
// message boxes.
class Optimizacion_UI : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    // The global is a raw pointer to what cfg_ owns, so cfg_ has to live until TearDown has
    // restored the old pointer.
    config = cfg_.get();
    carpeta_anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    dialogos_ = std::make_shared<test::Dialogos_Guion>();
    dialogos_anterior_ = plat::Set_Dialog_Handler(dialogos_);
    // Records the address and reports success, so nothing opens on the desktop and tests can check
    // exactly what would have been opened.
    shell_anterior_ = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos_.push_back(p);
      return true;
    });
    // The viewer works on the fixture's own list, so whatever the frame or dialog adds or removes
    // shows up directly in rutas_.
    visor_.Rutas = &rutas_;
    visor_.Redibuja = [this] { ++redibujados_; };
    // Matches by address, not by content, and skips slots that hold no route. A route deleted from
    // the list is therefore reported as gone even if the frame still keeps a pointer to it.
    visor_.Contiene = [this](const TElementoGPS* e) {
      for (int i = 0; i < rutas_.Num_Elems(); ++i)
        if (rutas_.Existe_Ruta(i) && &rutas_.Ruta(i) == e) return true;
      return false;
    };
    // Counts the requests for the claim dialog instead of showing it; tests that need the real
    // form build a TForm_OLC themselves.
    TFrame_Optimizacion::Muestra_Dialogo = [this](TFrame_Optimizacion&) { ++dialogos_mostrados_; };
  }
  void TearDown() override {
    rutas_.Vacia();
    plat::Set_Shell_Open_Handler(shell_anterior_);
    plat::Set_Dialog_Handler(dialogos_anterior_);
    plat::Set_Program_Folder(carpeta_anterior_);
    // Members are destroyed after TearDown, so restoring the pointer here means the global never
    // refers to the configuration cfg_ is about to free.
    config = anterior_;
  }
  // Points are longitude, then latitude, and the last repeats the first, which closes the
  // triangle. The caller owns the track and declares it before the frame, so the frame, which
  // receives a raw pointer, is destroyed first.
  std::unique_ptr<TVolGPS> Triangulo() {
    return pistas::Track({{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}, {6.0, 46.0}}, 120, 0.0004);
  }

  // Declared before cfg_ and so destroyed after it: the folder outlasts the configuration whose
  // file lies inside.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  std::string carpeta_anterior_;
  std::shared_ptr<test::Dialogos_Guion> dialogos_;
  std::shared_ptr<plat::Dialog_Handler> dialogos_anterior_;
  plat::Shell_Open_Handler shell_anterior_;
  std::vector<std::string> abiertos_;
  TVecRutas rutas_;
  TVisorOLC visor_;
  int redibujados_ = 0;
  int dialogos_mostrados_ = 0;
};

TEST_F(Optimizacion_UI, TheFrameOptimisesForTheFirstRuleSetAndShowsTheResult) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.resize(900, 220);
  f.show();
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(f.ComboBoxCompetitionType->count(), 3);
  EXPECT_EQ(f.ComboBoxCompetitionType->itemText(0), "DHV, HG/PG OLC");
  EXPECT_EQ(f.ComboBoxCompetitionType->itemText(2), "French CFD");
  ASSERT_EQ(f.ComboBoxTipoRuta->count(), 3);
  // The closed FAI triangle scores best.
  EXPECT_EQ(f.Datos.Tipo_Ruta, 1);
  // The route type is the item's data, not its position; the two happen to agree here but not
  // under the French rules.
  EXPECT_EQ(f.ComboBoxTipoRuta->currentData().toInt(), 1);
  ASSERT_EQ(rutas_.Num_Elems(), 1);
  // Equal addresses prove that the viewer shows the frame's own route object and not a copy.
  EXPECT_EQ(&rutas_.Ruta(0), f.Ruta);
  // Start, three turnpoints and finish; the four-turnpoint type gives 6.
  EXPECT_EQ(f.Ruta->Num_Balizas(), 5);
  EXPECT_GT(redibujados_, 0);
  const QString memo = f.MemoDescripcionRuta->toPlainText();
  EXPECT_TRUE(memo.contains(QString::fromUtf8(Idioma_OLC.Texto(26)))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QString::fromUtf8(Idioma_OLC.Texto(27)))) << memo.toStdString();
  EXPECT_EQ(f.BotEnviarOLCServer->text(), QString::fromUtf8(Idioma_OLC.Texto(45)));
  EXPECT_TRUE(f.BotGuardarEnTrack->isHidden());
  EXPECT_TRUE(f.BotModificarPuntos->isHidden());

  // Panels where the frame manager's width puts them.
  EXPECT_EQ(f.PanelTipoRuta->geometry(), QRect(4, 4, 274, 212));
  EXPECT_EQ(f.PanelDetallesRuta->geometry(), QRect(282, 4, 418, 212));
  EXPECT_EQ(f.PanelBotones->geometry(), QRect(704, 4, 192, 212));
  EXPECT_EQ(f.MemoDescripcionRuta->geometry(), QRect(4, 8, 410, 200));
  EXPECT_EQ(f.sizeHint().height(), 220);

  const QImage imagen = f.grab().toImage();
  // The picture is written to disk only when this variable names a folder; getenv gives null when
  // it is unset, and the pixel check below runs either way.
  const char* destino = std::getenv("SENDERIX_CAPTURAS");
  if (destino) imagen.save(QString::fromUtf8(destino) + "/frame_optimizacion.png");
  // The memo's text is drawn: dark pixels inside the details panel.
  int oscuros = 0;
  // The scanned area, x 300 to 689 and y 20 to 199, stays inside the details panel (x 282 to 699,
  // y 4 to 215), so its borders and the neighbouring panels are not counted.
  for (int y = 20; y < 200; ++y)
    for (int x = 300; x < 690; ++x)
      if (qGray(imagen.pixel(x, y)) < 100) ++oscuros;
  EXPECT_GT(oscuros, 200);
}

TEST_F(Optimizacion_UI, AFrameHigherThanWideKeepsItsPanels) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.resize(900, 220);
  f.show();
  f.Inicializa(visor_, t.get(), nullptr);
  const QRect antes = f.PanelDetallesRuta->geometry();
  ASSERT_EQ(antes, QRect(282, 4, 418, 212));
  // Higher than wide, 200 by 600: the panels must keep the places they had at 900 by 220 instead
  // of being laid out again.
  f.resize(200, 600);
  EXPECT_EQ(f.PanelDetallesRuta->geometry(), antes);
}

// At the minimum width it asks the frame manager for, the report's text area
// (the box less its frame and scroll bar) is 300 pixels wide; any narrower
// and it is less.
TEST_F(Optimizacion_UI, AtItsMinimumWidthTheReportIs300PixelsWide) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  f.show();
  const QSize minimo = f.minimumSizeHint();
  ASSERT_TRUE(minimo.isValid());
  // Tests both sides of the limit: at the minimum width the text area must still reach 300 pixels,
  // and one pixel less must already fall short, so a minimum that is too generous fails too.
  for (int menos : {0, 1}) {
    f.resize(minimo.width() - menos, 220);
    // Lets pending resize and layout events run, since the viewport's width is read straight
    // afterwards.
    QCoreApplication::processEvents();
    const int texto = f.MemoDescripcionRuta->viewport()->width();
    if (menos == 0)
      EXPECT_GE(texto, 300);
    else
      EXPECT_LT(texto, 300);
  }
}

TEST_F(Optimizacion_UI, GliderRulesAlwaysOptimiseFourTurnpoints) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  f.ComboBoxCompetitionType->setCurrentIndex(1);
  // The test calls the change handler itself after setting the index, so it does not rely on which
  // combo box signal is connected.
  f.ComboBoxCompetitionTypeChange();
  ASSERT_EQ(f.ComboBoxTipoRuta->count(), 1);
  EXPECT_EQ(f.Datos.Tipo_Ruta, 3);
  EXPECT_EQ(f.Datos.Reglas, 1);
  EXPECT_EQ(f.Ruta->Num_Balizas(), 6);
  // Whatever item: type 3.
  f.ComboBoxTipoRuta->setCurrentIndex(-1);
  f.ComboBoxTipoRutaChange();
  EXPECT_EQ(f.Datos.Tipo_Ruta, 3);
}

TEST_F(Optimizacion_UI, FrenchRulesSendToTheCFDPage) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  f.ComboBoxCompetitionType->setCurrentIndex(2);
  f.ComboBoxCompetitionTypeChange();
  ASSERT_EQ(f.ComboBoxTipoRuta->count(), 7);
  // Position and type differ here: item 0 carries type 4 and item 6 carries type 1. Code that took
  // the index for the type would fail the next checks.
  EXPECT_EQ(f.ComboBoxTipoRuta->itemData(0).toInt(), 4);
  EXPECT_EQ(f.ComboBoxTipoRuta->itemData(6).toInt(), 1);
  EXPECT_EQ(f.Datos.Tipo_Ruta, 4);
  EXPECT_EQ(f.BotEnviarOLCServer->text(), "Send to CFD server");
  // Without an address it says so and opens nothing.
  f.BotEnviarOLCServerClick();
  EXPECT_TRUE(abiertos_.empty());
  ASSERT_EQ(dialogos_->Cajas.size(), 1u);
  // The same frame is used again after the setting is written, so the address has to be looked up
  // at each click and not kept from Inicializa.
  config->Graba_Valor("OLC", "CFD_Url", "https://cfd.example.org/");
  f.BotEnviarOLCServerClick();
  ASSERT_EQ(abiertos_.size(), 1u);
  EXPECT_EQ(abiertos_[0], "https://cfd.example.org/Competition/Parapente/Cfd_PP/cfd/cfd.php");
  EXPECT_EQ(dialogos_mostrados_, 0);
  // Other rule sets open the claim dialog.
  f.ComboBoxCompetitionType->setCurrentIndex(0);
  f.ComboBoxCompetitionTypeChange();
  f.BotEnviarOLCServerClick();
  EXPECT_EQ(dialogos_mostrados_, 1);
  // Still the one address from the French send: the claim dialog path opens nothing by itself.
  EXPECT_EQ(abiertos_.size(), 1u);
}

TEST_F(Optimizacion_UI, OpeningTheFrameKeepsTheTracksStoredResult) {
  auto t = Triangulo();
  // Two points make the stored route easy to tell from the five-point route that a new
  // optimisation gives.
  auto* guardada = new TRuta(t.get());
  guardada->Anyade_Baliza(TPuntoCoord(6.0, 46.0), "a");
  guardada->Anyade_Baliza(TPuntoCoord(6.1, 46.0), "b");
  olc::Pon_Ruta_Guardada(*t, guardada);
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(olc::Ruta_Guardada(*t), guardada);
  EXPECT_EQ(guardada->Num_Balizas(), 2);
  EXPECT_EQ(f.Ruta->Num_Balizas(), 5);  // a fresh optimisation
  // Storing replaces it.
  f.BotGuardarEnTrackClick();
  // Read back through the track, because guardada may no longer be the stored route once the
  // button has replaced it.
  EXPECT_EQ(olc::Ruta_Guardada(*t)->Num_Balizas(), 5);
}

TEST_F(Optimizacion_UI, ARouteDeletedInTheViewerMakesTheButtonsCloseTheFrame) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  int cierres = 0;
  // Only counts the request to close; the frame is a local variable here and must not be deleted
  // by its callback.
  f.OnCierre = [&cierres](TFrame_Optimizacion*) { ++cierres; };
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(rutas_.Num_Elems(), 1);
  // From here the viewer's Contiene answers false for the frame's route. The click must then ask
  // to be closed, drop its pointer and not open the claim dialog.
  rutas_.Rutas.Borra_Elem(0);  // the user deleted it
  f.BotEnviarOLCServerClick();
  EXPECT_EQ(cierres, 1);
  EXPECT_EQ(dialogos_mostrados_, 0);
  EXPECT_EQ(f.Ruta, nullptr);
}

TEST_F(Optimizacion_UI, ClosingTheFrameTakesItsRouteOutOfTheViewer) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(rutas_.Num_Elems(), 1);
  f.BotCerrar1Click();
  EXPECT_EQ(rutas_.Num_Elems(), 0);
}

TEST_F(Optimizacion_UI, TheClaimDialogOfTheFrameLeavesItsRouteShown) {
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(rutas_.Num_Elems(), 1);
  {
    TForm_OLC form;
    // The dialog works on the frame's data and, with false as the last argument, adds no route of
    // its own: the list stays at one while it is open and after it is destroyed.
    form.Prepara(visor_, t.get(), &f.Datos, false);
    EXPECT_EQ(rutas_.Num_Elems(), 1);
    form.FormClose();
  }
  ASSERT_EQ(rutas_.Num_Elems(), 1);
  EXPECT_EQ(&rutas_.Ruta(0), f.Ruta);
  EXPECT_TRUE(f.Ruta_Valida());
}

TEST_F(Optimizacion_UI, TheClaimDialogOptimisingByItselfShowsItsOwnRouteWhileOpen) {
  auto t = Triangulo();
  TDatosOLC d;
  {
    TForm_OLC form;
    // With true the dialog puts its own route in the viewer during Prepara, before any
    // optimisation; Optimiza_Al_Mostrar then does the calculation as a separate step.
    form.Prepara(visor_, t.get(), &d, true);
    ASSERT_EQ(rutas_.Num_Elems(), 1);
    EXPECT_EQ(&rutas_.Ruta(0), form.Ruta_Propia);
    form.Optimiza_Al_Mostrar();
    EXPECT_EQ(d.Tipo_Ruta, 1);
    EXPECT_EQ(form.ComboBoxTipoRura->currentIndex(), 1);
    EXPECT_TRUE(form.ComboBoxTipoRura->isEnabled());
    EXPECT_TRUE(form.LabelDescripcionRuta->text().contains(QString::fromUtf8(Idioma_OLC.Texto(26))));
  }
  // FormClose was not called, so destroying the form is enough to take its route out of the
  // viewer.
  EXPECT_EQ(rutas_.Num_Elems(), 0);
}

// ---- the claim dialog

TEST_F(Optimizacion_UI, ServerLinesNeedThreeFields) {
  // A line is accepted when it has a name, a non-empty address and a type. Spaces around the
  // address are trimmed and fields after the third are ignored, as the "More" case shows.
  struct Caso {
    const char* linea;
    bool vale;
    const char* url;
    int tipo;
  } casos[] = {
      {"Gliders|https://a.example/claim?|2", true, "https://a.example/claim?", 2},
      {"Two fields|https://b.example/", false, "", 0},
      {"More|  https://c.example/ |3|x|y", true, "https://c.example/", 3},
      {"Empty||4", false, "", 0},
  };
  for (const Caso& c : casos) {
    TServidorOLC s;
    EXPECT_EQ(TListaServidoresOLC::Lee_Linea(c.linea, s), c.vale) << c.linea;
    if (!c.vale) continue;
    EXPECT_EQ(s.URL, c.url);
    EXPECT_EQ(s.Tipo, c.tipo);
  }
  const auto regiones = Lee_Regiones_OLC("<option value=\"DE\">Germany\r\n<option value=\"FR\">France\r\n");
  ASSERT_EQ(regiones.size(), 2u);
  EXPECT_EQ(regiones[0], "DE - Germany");
  EXPECT_EQ(regiones[1], "FR - France");
}

TEST_F(Optimizacion_UI, RuleSetZeroOffersOnlyTheBuiltInServer) {
  // B has only two fields and is not accepted as a server, which is why C is at index 1 in the
  // second form.
  test::Write_File(dir_.File("olcservers.dat"), "1\nA|https://a.example/?|2\nB|https://b.example/\nC|https://c.example/?|5\n");
  auto t = Triangulo();
  TRuta r(nullptr);
  TDatosOLC d;
  d.Inicializa(t.get(), &r, nullptr);
  TForm_OLC form;
  form.Prepara(visor_, t.get(), &d, false);
  ASSERT_EQ(form.ComboBoxServerOLC->count(), 1);
  EXPECT_EQ(form.ComboBoxServerOLC->itemText(0), "HG/PG International Flightclaim");
  EXPECT_FALSE(form.ComboBoxServerOLC->isEnabled());
  EXPECT_EQ(form.ComboBoxServerOLC->currentIndex(), 0);
  form.FormClose();

  // The rule set is read when a form is prepared, so the same data with a new value needs a new
  // form.
  d.Reglas = 1;
  TForm_OLC otro;
  otro.Prepara(visor_, t.get(), &d, false);
  ASSERT_EQ(otro.ComboBoxServerOLC->count(), 2);
  EXPECT_EQ(otro.ComboBoxServerOLC->itemText(1), "C");
  EXPECT_TRUE(otro.ComboBoxServerOLC->isEnabled());
  // Asks whether the box would show if the form did; the form is never shown, so isVisible would
  // be false whatever the rule set.
  EXPECT_FALSE(otro.ComboBoxRegion->isVisibleTo(&otro));
}

TEST_F(Optimizacion_UI, AnEmptyClassTextStopsTheSend) {
  config->Graba_Valor("OLC", "Server_Url", "https://claims.example.org");
  auto t = Triangulo();
  TRuta r(nullptr);
  TDatosOLC d;
  d.Inicializa(t.get(), &r, nullptr);
  TForm_OLC form;
  form.Prepara(visor_, t.get(), &d, false);
  // Drops any box raised during Prepara, so the single box counted below comes from the send.
  dialogos_->Cajas.clear();
  form.EditNombre->setText("Ana");
  form.EditApellido->setText("Ruiz");
  form.EditGliderType->setText("Rush");
  form.EditCompetitionID->setText("AR");
  form.EditDespegue->setText("Col");
  // The other fields are filled in above, leaving the class, with nothing selected, as the one
  // reason to stop.
  form.ComboBoxClass->setCurrentIndex(-1);
  form.BotEnviarClick();
  ASSERT_EQ(dialogos_->Cajas.size(), 1u);
  EXPECT_EQ(dialogos_->Cajas[0].Texto, Idioma_OLC.Texto(32));
  EXPECT_TRUE(abiertos_.empty());
}

TEST_F(Optimizacion_UI, TheBirthDateQuestionDecidesTheSend) {
  config->Graba_Valor("OLC", "Server_Url", "https://claims.example.org/");
  test::Write_File(dir_.File("olcregions.dat"), "<option value=\"DE\">Germany\n<option value=\"FR\">France\n");
  auto t = Triangulo();
  TStringNomFitx corto("/tmp/x.igc");
  Nombre_IGC_Corto(*t, corto, 1);
  corto.Cambia_Extension("igc");
  t->Fichero = corto;
  // A precondition for the loop: the file name must match the short IGC name built from the track,
  // and each pass expects the birth date question to be the only box.
  ASSERT_TRUE(Nombre_IGC_Corto_Coincide(*t));
  // Cancel stops the send, No sends but keeps the stored birth date, and Yes sends and stores the
  // new one.
  struct Caso {
    int respuesta;
    bool enviado;
    bool nueva_fecha;
  } casos[] = {{plat::IDCANCEL, false, false}, {plat::IDNO, true, false}, {plat::IDYES, true, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    // Set again on each pass to a date other than the form's, so the final check shows what this
    // answer alone did.
    config->Default_Birth_Date.Set_Valor(TTemps::TTemps_Fecha(1971, 11, 23));
    abiertos_.clear();
    TRuta r(nullptr);
    TDatosOLC d;
    d.Inicializa(t.get(), &r, nullptr);
    TForm_OLC form;
    form.Prepara(visor_, t.get(), &d, false);
    ASSERT_EQ(form.ComboBoxRegion->count(), 2);
    form.ComboBoxRegion->setCurrentIndex(1);
    form.EditNombre->setText("Ana");
    form.EditApellido->setText("Ruiz");
    form.EditGliderType->setText("Rush");
    form.EditCompetitionID->setText("AR");
    form.EditDespegue->setText("Col");
    form.ComboBoxClass->setCurrentIndex(1);
    form.DateTimePickerBirth->setDate(QDate(1980, 2, 9));
    dialogos_->Cajas.clear();
    // The answer has to be queued before the click, because the question is asked and answered
    // inside BotEnviarClick.
    dialogos_->Respuestas_Caja.push_back(c.respuesta);
    form.BotEnviarClick();
    ASSERT_EQ(dialogos_->Cajas.size(), 1u);
    EXPECT_NE(dialogos_->Cajas[0].Texto.find("09-02-1980"), std::string::npos) << dialogos_->Cajas[0].Texto;
    ASSERT_EQ(abiertos_.size(), c.enviado ? 1u : 0u);
    if (c.enviado) {
      // rfind with position 0 matches only at the start, so this is a prefix test. The date 9
      // February 1980 is sent as 09.02.80 with its dots escaped as %2E.
      EXPECT_EQ(abiertos_[0].rfind("https://claims.example.org/olc-cgi/2006/holc-i/olc?OLCvnolc=Ana&na=Ruiz&geb=09%2E02%2E80", 0),
                0u)
          << abiertos_[0];
      EXPECT_NE(abiertos_[0].find("&region=FR&"), std::string::npos);
      // The class is sent as one more than its index: item 1 gives 2.
      EXPECT_NE(abiertos_[0].find("&klasse=2&"), std::string::npos);
    }
    EXPECT_EQ(config->Default_Birth_Date.Get_Valor().Mismo_Dia(TTemps::TTemps_Fecha(1980, 2, 9)), c.nueva_fecha);
    form.FormClose();
  }
}

}  // namespace

namespace {

// The width the widest line of the memo needs, measured as a reader would:
// each run of text at the font's advance, each tab to the next stop.
double Ancho_Necesario(const QPlainTextEdit& memo) {
  const QFontMetricsF fm(memo.font());
  const double tab = memo.tabStopDistance();
  double ancho = 0;
  for (QString linea : memo.toPlainText().split('\n')) {
    linea.remove('\r');
    double x = 0;
    const QStringList trozos = linea.split('\t');
    for (int i = 0; i < trozos.size(); ++i) {
      x += fm.horizontalAdvance(trozos[i]);
      // Moves to the next stop strictly after x. With stops every 80, x = 85 goes to 160, and x =
      // 80 also goes to 160, since a tab always advances.
      if (i + 1 < trozos.size()) x = (std::floor(x / tab) + 1) * tab;
    }
    ancho = std::max(ancho, x);
  }
  // The lines were measured from 0, so the document's margin is added once for each side.
  return ancho + 2 * memo.document()->documentMargin();
}

}  // namespace

TEST_F(Optimizacion_UI, TheReportFitsTheWidthOfItsFrame) {
  struct Caso {
    int ancho;          // of the docked frame
    bool lineas_enteras;  // every line whole (else they wrap)
  } casos[] = {{1600, true}, {1200, true}, {1024, true}, {900, false}, {640, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ancho);
    auto t = Triangulo();
    TFrame_Optimizacion f;
    f.resize(c.ancho, 220);
    f.show();
    f.Inicializa(visor_, t.get(), nullptr);
    QCoreApplication::processEvents();
    const QPlainTextEdit& m = *f.MemoDescripcionRuta;
    ASSERT_FALSE(m.toPlainText().isEmpty());
    if (c.lineas_enteras) {
      EXPECT_EQ(m.lineWrapMode(), QPlainTextEdit::NoWrap);
      EXPECT_LE(Ancho_Necesario(m), m.viewport()->width()) << m.toPlainText().toStdString();
      // The text may be made smaller to fit, but not below 7 points; narrower frames wrap instead.
      EXPECT_GE(m.font().pointSizeF(), 7.0);
    } else {
      // Narrower than the smallest text allows: the lines wrap, none is cut.
      EXPECT_EQ(m.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
    // A maximum of 0 means there is nothing to scroll sideways, which must hold both for whole
    // lines and for wrapped ones.
    EXPECT_EQ(m.horizontalScrollBar()->maximum(), 0);
    // Empties the shared list so that the next width starts without this pass's route.
    rutas_.Vacia();
  }
}

TEST_F(Optimizacion_UI, TheMapIsFittedToTheOptimisedCourse) {
  std::vector<TRectCoord> encuadres;
  visor_.Encuadra = [&](TElementoGPS* e) {
    TRectCoord r;
    // A failed ASSERT only leaves this lambda, but then no rectangle is stored and the size check
    // in the test fails as well.
    ASSERT_TRUE(e->Anyade_Limites(r));
    encuadres.push_back(r);
  };
  auto t = Triangulo();
  TFrame_Optimizacion f;
  f.resize(1024, 220);
  f.show();
  f.Inicializa(visor_, t.get(), nullptr);
  ASSERT_EQ(encuadres.size(), 1u);
  // The course's turnpoints lie on the triangle's corners.
  TPuntoCoord a, b;
  // Corner 1 has the lower longitude and latitude, corner 2 the higher ones.
  encuadres[0].Esquina_1(a);
  encuadres[0].Esquina_2(b);
  EXPECT_NEAR(a.Longitud, 6.0, 0.02);
  EXPECT_NEAR(b.Longitud, 6.4, 0.02);
  EXPECT_NEAR(a.Latitud, 46.0, 0.02);
  EXPECT_NEAR(b.Latitud, 46.25, 0.02);
  // Another route type fits the map to its own course.
  f.ComboBoxCompetitionType->setCurrentIndex(1);
  f.ComboBoxCompetitionTypeChange();
  // Exactly one more fit: changing the competition optimises again and must frame the map once,
  // not once per combo box.
  EXPECT_EQ(encuadres.size(), 2u);
}
