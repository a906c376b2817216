// The video page over a fresh gps.ini and the video component's test devices
// (one camera with two inputs, one microphone): what each control loads and
// writes, at once or on apply, read back from the file on disk; the fallback
// items of a machine without devices or compressors; the compression modes;
// the inputs list; and the live preview, which runs only while the page shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Campos.h"
#include "Config_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Unit_form_opciones.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_opciones_video.h"
#include "Unit_frame_video.h"
#include "Video_grabber.h"
#include "Video_vetra.h"

namespace {

// Drives the video options page against simulated capture devices and compares its controls, the
// config object and the gps.ini text after each step. Devices open and report their inputs
// asynchronously, so the tests pump messages until a condition holds or a deadline passes before
// they look at inputs or frames. The fixture builds a loaded page that outlives the dialog which
// made it, and a helper imitates a user's choice in a list. The global config and the static
// switches of TVideoGrabber are shared by the tests, so they are set before a page exists and
// reset afterwards.
bool Espera(const std::function<bool()>& c, double segundos = 20) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  // The condition is tested before the deadline, so one that already holds returns true at once
  // without pumping, and one that never comes true ends in false instead of a hang.
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    plat::Pump_Messages();
    QApplication::processEvents();
    // The short sleep keeps the wait from using a whole core while other threads deliver their
    // results.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A user's choice in a drop-down list.
void Elige(QComboBox* c, int indice) {
  c->setCurrentIndex(indice);
  // Qt emits activated for a choice made by the user but not for setCurrentIndex, so a slot tied
  // to that signal would stay idle without this line.
  emit c->activated(indice);
}

class PaginaVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    TVideoGrabber::Dispositivos_Prueba = true;
    Olvida_Paginas_Opciones();
    TFrame_Opciones_Video::Registra();
    // A message left in the queue by an earlier test would otherwise be delivered by the pumping
    // in Espera, to a page that did not ask for it.
    plat::Clear_Messages();
  }
  void TearDown() override {
    TForm_Opciones::Al_Mostrar = nullptr;
    Olvida_Paginas_Opciones();
    plat::Clear_Messages();
    // These switches are static and outlive the fixture; one left on would change the devices that
    // the next test finds.
    TVideoGrabber::Dispositivos_Prueba = false;
    TVideoGrabber::Sin_Dispositivos = false;
    TVideoGrabber::Prueba_Sin_Entradas = false;
    TVideoGrabber::Sin_Compresores = false;
    config = anterior_;
    cfg_.reset();
  }
  std::string Linea(const char* clave) const {
    const std::string texto = test::Read_File(fichero_);
    const std::string buscado = std::string("\n") + clave + "=";
    const size_t i = texto.find(buscado);
    if (i == std::string::npos) return "";
    const size_t fin = texto.find_first_of("\r\n", i + 1);
    return texto.substr(i + 1, fin - i - 1);
  }
  // The page made through the registry as the dialog makes it, shown and
  // loaded, with the device open and its inputs read when it has any.
  std::unique_ptr<TFrame_Opciones_Video> Pagina(bool espera_entradas = true) {
    TForm_Opciones d;
    EXPECT_NE(d.Crea_Pagina("TFrame_Opciones_Video", nullptr, true, TArgsPagina()), nullptr);
    std::unique_ptr<TFrame_Opciones_Video> p(dynamic_cast<TFrame_Opciones_Video*>(d.Pagina(d.Num_Paginas() - 1)));
    // Taking the page out of the dialog's widget tree keeps it alive when the local dialog is
    // destroyed at the end of this method; from here the unique_ptr is its sole owner.
    p->setParent(nullptr);
    p->show();
    p->Carga();
    EXPECT_FALSE(p->Cargando());
    // Tests whose camera is missing or has no inputs pass false, because their inputs stay pending
    // and the wait would run its full 20 seconds and then fail.
    if (espera_entradas) {
      EXPECT_TRUE(Espera([&] { return !p->Video()->Ocupado(); }));
      // A stored device past the list has no inputs to wait for.
      if (p->Video()->Grabber()->Video_Inputs_Count() > 0) {
        EXPECT_TRUE(Espera([&] { return !p->Entradas_Pendientes(); }));
      }
    }
    return p;
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = config;
};

TEST_F(PaginaVideo, DefaultsOfTheKeys) {
  EXPECT_EQ(config->Capturadora_Video.Valor(), 0);
  EXPECT_EQ(config->Capturadora_Audio.Valor(), 0);
  // -1 means that no input has been stored yet. Loading a page whose camera has inputs turns it
  // into 0, as the test of the camera's inputs shows.
  EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), -1);
  EXPECT_STREQ(config->Modo_compresion.Valor(), "onthefly");
  EXPECT_STREQ(config->Tipo_compresion.Valor(), "AudioVideo");
  EXPECT_EQ(config->Calidad_video.Valor(), 1.0);
  EXPECT_EQ(config->Codec_video.Valor(), 0);
  EXPECT_EQ(config->Codec_audio.Valor(), 0);
  EXPECT_EQ(config->Frame_rate.Valor(), 15);
  EXPECT_STREQ(config->Campos_MovingMap_Video.Valor(), "");
}

TEST_F(PaginaVideo, EveryKeyLoadsIntoItsControlAndIsWrittenBackToTheFile) {
  struct Caso {
    const char* clave;
    std::function<void()> pon;                                // a value other than the default
    std::function<void(TFrame_Opciones_Video&)> carga_cambia;  // checks the control, then changes it
    bool aplica;                                              // written on apply (else at once)
    const char* linea;
  };
  // The control is named by pointer to member because the table is built before any page exists.
  // An expected index of -1 stands for a stored number past the end of the list, such as camera 3
  // when there is one camera.
  auto combo = [](QComboBox* TFrame_Opciones_Video::*c, int cargado, int nuevo) {
    return [c, cargado, nuevo](TFrame_Opciones_Video& p) {
      EXPECT_EQ((p.*c)->currentIndex(), cargado) << (p.*c)->objectName().toStdString();
      Elige(p.*c, nuevo);
    };
  };
  const Caso casos[] = {
      {"Capturadora_Video", [] { config->Capturadora_Video.Set_Valor(3); },
       combo(&TFrame_Opciones_Video::CapturaVideoCombo, -1, 0), false, "Capturadora_Video=0"},
      {"Canal_capturadora_Audio", [] { config->Canal_capturadora_Audio.Set_Valor(1); },
       combo(&TFrame_Opciones_Video::VideoInputsCombo, 1, 0), false, "Canal_capturadora_Audio=0"},
      {"Capturadora_Audio", [] { config->Capturadora_Audio.Set_Valor(4); },
       combo(&TFrame_Opciones_Video::CapturaAudioCombo, -1, 0), false, "Capturadora_Audio=0"},
      {"Modo_compresion", [] { config->Modo_compresion.Set_Valor("aftercapture"); },
       combo(&TFrame_Opciones_Video::ModoCompresCombo, 1, 2), false, "Modo_compresion=nocompress"},
      {"Tipo_compresion", [] { config->Tipo_compresion.Set_Valor("Video"); }, [](TFrame_Opciones_Video&) {}, true,
       "Tipo_compresion=AudioVideo"},
      {"Calidad_video", [] { config->Calidad_video.Set_Valor(0.3); },
       [](TFrame_Opciones_Video& p) {
         EXPECT_EQ(p.CalidadCombo->currentText().toStdString(), "0.3");
         // The list runs from 0.0 to 1.0 in steps of 0.1, so item 7 is 0.7, which the file holds
         // with six decimals.
         Elige(p.CalidadCombo, 7);
       },
       false, "Calidad_video=0.700000"},
      {"Codec_video", [] { config->Codec_video.Set_Valor(1); }, combo(&TFrame_Opciones_Video::CodecVideoCombo, 1, 0),
       false, "Codec_video=0"},
      {"Codec_audio", [] { config->Codec_audio.Set_Valor(2); }, combo(&TFrame_Opciones_Video::CodecAudioCombo, -1, 0),
       false, "Codec_audio=0"},
      {"Frame_rate", [] { config->Frame_rate.Set_Valor(25); },
       [](TFrame_Opciones_Video& p) {
         EXPECT_EQ(p.Edit3->text().toStdString(), "25");
         p.Edit3->setText("30");
       },
       false, "Frame_rate=30"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    // A new config for each row puts the other keys back to their defaults, so no row depends on
    // what the previous one stored.
    cfg_.reset();
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    c.pon();
    auto p = Pagina();
    const std::string antes = Linea(c.clave);
    // If the file already held the expected line, the comparison at the end would pass without the
    // page having written anything.
    ASSERT_NE(antes, c.linea);
    c.carga_cambia(*p);
    // Tipo_compresion has no control to change: its carga_cambia is empty, and apply alone turns
    // the stored "Video" into "AudioVideo".
    if (c.aplica) {
      EXPECT_EQ(Linea(c.clave), antes) << "written before apply";
      p->Aplica();
    }
    EXPECT_EQ(Linea(c.clave), c.linea);
  }
}

TEST_F(PaginaVideo, WithoutDevicesOrCompressorsEachListShowsItsFallbackAndApplyStoresZero) {
  // The switches are changed before Pagina creates the page, and the four stored values are not
  // zero, so the zeros found at the end can come only from apply.
  TVideoGrabber::Dispositivos_Prueba = false;
  TVideoGrabber::Sin_Dispositivos = true;
  TVideoGrabber::Sin_Compresores = true;
  config->Capturadora_Video.Set_Valor(3);
  config->Capturadora_Audio.Set_Valor(2);
  config->Codec_video.Set_Valor(1);
  config->Codec_audio.Set_Valor(1);
  auto p = Pagina(false);
  struct Caso {
    QComboBox* combo;
    int texto;
    const char* clave;
  };
  const Caso casos[] = {{p->CodecVideoCombo, 12, "Codec_video"},
                        {p->CodecAudioCombo, 13, "Codec_audio"},
                        {p->CapturaVideoCombo, 14, "Capturadora_Video"},
                        {p->CapturaAudioCombo, 15, "Capturadora_Audio"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    ASSERT_EQ(c.combo->count(), 1);
    EXPECT_EQ(c.combo->itemText(0).toStdString(), Idioma_Video.Texto(c.texto));
    EXPECT_FALSE(std::string(Idioma_Video.Texto(c.texto)).empty());
    EXPECT_EQ(c.combo->currentIndex(), 0);
  }
  // No camera: the inputs stay disabled and the stored input as it was, asked again at every tick.
  QTest::qWait(350);
  EXPECT_FALSE(p->VideoInputsCombo->isEnabled());
  EXPECT_FALSE(p->Label10->isEnabled());
  // The inputs stay pending because no device has answered, which is also why apply must not touch
  // the stored input.
  EXPECT_TRUE(p->Entradas_Pendientes());
  const std::string entrada = Linea("Canal_capturadora_Audio");
  p->Aplica();
  // The fallback text is the single item of its list and is selected, so apply stores its index 0
  // over values such as camera 3.
  for (const Caso& c : casos) EXPECT_EQ(Linea(c.clave), std::string(c.clave) + "=0");
  EXPECT_EQ(Linea("Canal_capturadora_Audio"), entrada);
  EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), -1);
}

TEST_F(PaginaVideo, TheModeStoresItsTextAndSwitchesQualityAndCodecs) {
  auto p = Pagina();
  QWidget* const controles[] = {p->CalidadCombo, p->CodecVideoCombo, p->CodecAudioCombo,
                                p->Label2,       p->Label3,          p->Label6};
  auto habilitados = [&](bool on) {
    for (QWidget* w : controles) EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
  };
  ASSERT_EQ(p->ModoCompresCombo->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p->ModoCompresCombo->itemText(i).toStdString(), Idioma_Video.Texto(9 + i));
  struct Caso {
    int indice;
    const char* texto;
    bool calidad_y_codecs;
  };
  // "nocompress" is reached twice, once from each of the other sides, so both the disabling and
  // the enabling are seen more than once. The last row leaves the controls enabled.
  const Caso casos[] = {{2, "nocompress", false}, {1, "aftercapture", true}, {2, "nocompress", false},
                        {0, "onthefly", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Elige(p->ModoCompresCombo, c.indice);
    EXPECT_STREQ(config->Modo_compresion.Valor(), c.texto);
    EXPECT_EQ(Linea("Modo_compresion"), std::string("Modo_compresion=") + c.texto);
    habilitados(c.calidad_y_codecs);
  }
  // Loaded: a stored "nocompress" disables them; a text that is no mode
  // selects nothing and leaves the enabling as it was.
  config->Modo_compresion.Set_Valor("nocompress");
  p->Carga();
  EXPECT_EQ(p->ModoCompresCombo->currentIndex(), 2);
  habilitados(false);
  // The controls are still disabled from "nocompress", so finding them disabled again shows that
  // an unknown text left them alone.
  config->Modo_compresion.Set_Valor("zip");
  p->Carga();
  EXPECT_EQ(p->ModoCompresCombo->currentIndex(), -1);
  habilitados(false);
  // With no item selected, apply has no mode to store and the unknown text stays in the file.
  p->Aplica();
  EXPECT_EQ(Linea("Modo_compresion"), "Modo_compresion=zip");
}

TEST_F(PaginaVideo, QualityAndFrameRate) {
  // 2.0 lies beyond the last item, 1.0, so the page loads with no quality selected.
  config->Calidad_video.Set_Valor(2.0);
  auto p = Pagina();
  ASSERT_EQ(p->CalidadCombo->count(), 11);
  EXPECT_EQ(p->CalidadCombo->itemText(0).toStdString(), "0.0");
  EXPECT_EQ(p->CalidadCombo->itemText(10).toStdString(), "1.0");
  EXPECT_EQ(p->CalidadCombo->currentIndex(), -1);
  Elige(p->CalidadCombo, p->CalidadCombo->findText("0.7"));
  EXPECT_EQ(config->Calidad_video.Valor(), 0.7);
  EXPECT_EQ(Linea("Calidad_video"), "Calidad_video=0.700000");

  struct Caso {
    const char* texto;
    int guardado;
  };
  // Text that is not a number, zero, negative numbers and an empty edit give the default 15. Valid
  // rates stand between them, so each 15 has to be written anew and cannot be left over from the
  // row before.
  const Caso casos[] = {{"24", 24}, {"0", 15}, {"8", 8}, {"abc", 15}, {"-3", 15}, {"12", 12}, {"", 15}, {"5", 5}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    p->Edit3->setText(c.texto);
    EXPECT_EQ(config->Frame_rate.Valor(), c.guardado);
    EXPECT_EQ(Linea("Frame_rate"), "Frame_rate=" + std::to_string(c.guardado));
  }
  // Apply reads the edit again.
  {
    // With its signals blocked the edit changes unseen by the page, and the config still holds 5
    // from the last row. The 15 that follows can come only from apply reading the text.
    const QSignalBlocker b(p->Edit3);
    p->Edit3->setText("x");
  }
  p->Aplica();
  EXPECT_EQ(Linea("Frame_rate"), "Frame_rate=15");
}

TEST_F(PaginaVideo, TheInputsOfTheCameraAndAStoredMinusOne) {
  {
    SCOPED_TRACE("a camera with two inputs");
    auto p = Pagina();
    EXPECT_TRUE(p->VideoInputsCombo->isEnabled());
    EXPECT_TRUE(p->Label10->isEnabled());
    ASSERT_EQ(p->VideoInputsCombo->count(), 2);
    EXPECT_EQ(p->VideoInputsCombo->itemText(0).toStdString(), "Test colour");
    EXPECT_EQ(p->VideoInputsCombo->itemText(1).toStdString(), "Test bars");
    EXPECT_EQ(p->VideoInputsCombo->currentIndex(), 0);
    EXPECT_EQ(Linea("Canal_capturadora_Audio"), "Canal_capturadora_Audio=0");
    // The input chosen reaches the camera and the file at once.
    Elige(p->VideoInputsCombo, 1);
    EXPECT_EQ(p->Video()->Grabber()->Video_Input(), 1);
    EXPECT_EQ(Linea("Canal_capturadora_Audio"), "Canal_capturadora_Audio=1");
    // The choice can make the page read the inputs again, so the selection is checked once that
    // has settled, to show that it survives.
    ASSERT_TRUE(Espera([&] { return !p->Entradas_Pendientes(); }));
    EXPECT_EQ(p->VideoInputsCombo->currentIndex(), 1);
  }
  {
    SCOPED_TRACE("a camera without inputs");
    // The block above stored input 1; a new config brings back -1, the value that a camera without
    // inputs must leave untouched.
    cfg_.reset();
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    TVideoGrabber::Prueba_Sin_Entradas = true;
    auto p = Pagina(false);
    // The device itself still opens, so that is waited for here, although the inputs will never
    // arrive.
    ASSERT_TRUE(Espera([&] { return !p->Video()->Ocupado(); }));
    QTest::qWait(350);
    EXPECT_FALSE(p->VideoInputsCombo->isEnabled());
    EXPECT_FALSE(p->Label10->isEnabled());
    EXPECT_EQ(p->VideoInputsCombo->count(), 0);
    EXPECT_TRUE(p->Entradas_Pendientes());
    EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), -1);
    p->Aplica();
    EXPECT_EQ(config->Canal_capturadora_Audio.Valor(), -1);
  }
}

TEST_F(PaginaVideo, EveryApplyWritesTheCompressionType) {
  auto p = Pagina();
  for (const char* otro : {"Video", "Audio", "nada"}) {
    SCOPED_TRACE(otro);
    // Whatever is stored, even a text such as "nada" that names no type, apply replaces it with
    // the same fixed value.
    config->Tipo_compresion.Set_Valor(otro);
    EXPECT_EQ(Linea("Tipo_compresion"), std::string("Tipo_compresion=") + otro);
    p->Aplica();
    EXPECT_EQ(Linea("Tipo_compresion"), "Tipo_compresion=AudioVideo");
  }
}

TEST_F(PaginaVideo, TheOverlayFieldsAreChosenFromTheMovingMapCatalogue) {
  // The stored list has a comma after each id, the last included, so adding a field appends its id
  // and another comma.
  config->Campos_MovingMap_Video.Set_Valor("6,");
  auto p = Pagina();
  TCampos catalogo;
  Lista_Campos_Moving_Map(catalogo);
  int anyadido = -1;
  auto elige = [&](bool ok) {
    Crea_Form_Seleccion_Campos();
    // The click on Button1 does not return until the selection form closes, so the work inside the
    // form is queued first and runs from the form's own event loop.
    QTimer::singleShot(0, [&, ok] {
      TFrame_Seleccion_Campos& s = *Form_Seleccion_Campos->Frame_Seleccion_Campos1;
      EXPECT_EQ(s.IconosDisponibles.Num_Items(), catalogo.Num_Elems());
      for (int i = 0; i < s.IconosDisponibles.Num_Items(); ++i) {
        const int id = s.IconosDisponibles.Item(i)->Valor;
        // Field 6 is already chosen, so the first other field is picked and its id kept for the
        // check on the file.
        if (id == 6) continue;
        s.ListBoxCamposDisp->clearSelection();
        s.ListBoxCamposDisp->item(i)->setSelected(true);
        QTest::mouseClick(s.BotSeleccionar, Qt::LeftButton);
        anyadido = id;
        break;
      }
      QTest::mouseClick(ok ? Form_Seleccion_Campos->BotOk : Form_Seleccion_Campos->BotCancel, Qt::LeftButton);
    });
    QTest::mouseClick(p->Button1, Qt::LeftButton);
  };
  EXPECT_EQ(p->Button1->text().toStdString(), Idioma_Video.Texto(16));
  elige(false);
  EXPECT_EQ(Linea("Campos_MovingMap_Video"), "Campos_MovingMap_Video=6,");
  elige(true);
  ASSERT_GE(anyadido, 0);
  EXPECT_GE(catalogo.Busca_Campo(anyadido), 0);
  EXPECT_EQ(Linea("Campos_MovingMap_Video"), "Campos_MovingMap_Video=6," + std::to_string(anyadido) + ",");
}

TEST_F(PaginaVideo, ThePreviewRunsOnlyWhileThePageShows) {
  auto p = Pagina();
  TVideoGrabber& g = *p->Video()->Grabber();
  EXPECT_FALSE(p->CheckBox1->isChecked());
  EXPECT_FALSE(g.Previewing());
  p->CheckBox1->click();
  // Previewing alone says that the camera was started; a frame count above zero says that a
  // picture has reached the surface, which the pixel check below needs.
  ASSERT_TRUE(Espera([&] { return g.Previewing() && p->Superficie()->Frames() > 0; }));
  EXPECT_TRUE(p->Superficie()->isVisible());
  // The test camera's first input is a plain blue picture.
  const QImage& im = p->Superficie()->Imagen();
  ASSERT_FALSE(im.isNull());
  const QColor c = im.pixelColor(im.width() / 2, im.height() / 2);
  EXPECT_LT(c.red(), 40);
  EXPECT_GT(c.blue(), 200);
  // Hidden (another page, or the dialog closed but not destroyed): the camera is released.
  p->hide();
  EXPECT_FALSE(g.Previewing());
  p->show();
  // The box stayed checked while the page was hidden, so showing the page again starts the preview
  // without another click.
  EXPECT_TRUE(g.Previewing());
  p->CheckBox1->click();
  EXPECT_FALSE(g.Previewing());
  // Destroyed while previewing: the component goes before its surface.
  p->CheckBox1->click();
  ASSERT_TRUE(g.Previewing());
  p.reset();
}

TEST_F(PaginaVideo, TheDialogShowsThePageLastAndKeepsAnAudioDeviceChosenBeforeCancel) {
  config->Capturadora_Audio.Set_Valor(3);
  const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Video");
    ASSERT_GT(f.Num_Paginas(), 0);
    EXPECT_EQ(f.Clase_Pagina(f.Num_Paginas() - 1), "TFrame_Opciones_Video");
    auto* p = dynamic_cast<TFrame_Opciones_Video*>(f.Pagina(f.Num_Paginas() - 1));
    ASSERT_NE(p, nullptr);
    DString t;
    p->Titulo(t);
    EXPECT_STREQ(t.Texto(), "Video");
    // Waiting works inside the hook too, because Espera pumps messages itself while the dialog is
    // open.
    ASSERT_TRUE(Espera([&] { return !p->Video()->Ocupado() && !p->Entradas_Pendientes(); }));
    EXPECT_EQ(p->CapturaVideoCombo->currentText().toStdString(), "Test camera");
    EXPECT_EQ(p->Label7->text().toStdString(), Idioma_Video.Texto(0));
    p->CheckBox1->click();
    EXPECT_TRUE(Espera([&] { return p->Superficie()->Frames() > 2; }));
    if (carpeta) f.grab().save(QString("%1/TFrame_Opciones_Video.png").arg(carpeta));
    // Device 3 is not in the list, so choosing item 0 is a real change. It is written at once, and
    // Cancel has nothing held back to discard.
    Elige(p->CapturaAudioCombo, 0);
    f.BotonCancel->click();
  };
  EXPECT_FALSE(d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, "TFrame_Opciones_Video"));
  EXPECT_EQ(config->Capturadora_Audio.Valor(), 0);
  EXPECT_EQ(Linea("Capturadora_Audio"), "Capturadora_Audio=0");
}

}  // namespace
