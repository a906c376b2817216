// The 3D option pages and the animation page over a fresh gps.ini: each key
// loaded into its control and written back to disk, at once or on OK; the
// repaints posted to a stand-in 3D frame; the regeneration record's level;
// the logarithmic bars; the joystick rows over a piped joystick; the vario
// test tone; and the pages inside the 3D options dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Color_ig.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Escala_logaritmica.h"
#include "Joystick.h"
#include "Pitidos.h"
#include "Pitidos_vario.h"
#include "Plat_folders.h"
#include "Plat_audio.h"
#include "Plat_ini.h"
#include "Simulador.h"
#include "Idioma_gps.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_opciones3d_fondo.h"
#include "Unit_frame_opciones3d_joystick.h"
#include "Unit_frame_opciones3d_luces.h"
#include "Unit_frame_opciones3d_montanyas.h"
#include "Unit_frame_opciones3d_movimientos.h"
#include "Unit_frame_opciones3d_simulador.h"
#include "Unit_frame_opciones3d_superposiciones.h"
#include "Unit_frame_opciones_animacion.h"

namespace {

// The 3D frame's stand-in: the repaint codes it was posted.
class Frame3D_Grabador : public plat::Receiver {
 public:
  // Registering gives the handle that the pages under test post to, as they would to the real 3D
  // frame.
  Frame3D_Grabador() : handle(plat::Register_Receiver(this)) {}
  // The handle is withdrawn before the object goes, so a message still queued cannot reach it.
  ~Frame3D_Grabador() override { plat::Unregister_Receiver(handle); }
  void Receive(plat::Message& m) override {
    if (m.number == MSG_REPINTAR_3D) codigos.push_back(int(m.wparam));
  }
  // Delivers what is queued and hands over the codes received since the last call.
  std::vector<int> Toma() {
    // Posted messages wait in the queue until they are pumped; without this the list would look
    // empty even when a page had posted.
    plat::Pump_Messages();
    std::vector<int> r;
    // Swapping leaves codigos empty, so two calls in a row do not report the same repaint twice.
    r.swap(codigos);
    return r;
  }
  plat::Handle handle;
  std::vector<int> codigos;
};

using Codigos = std::vector<int>;

// Fixture for the 3D pages: a fresh gps.ini behind the global config, the 3D pages registered, a
// silent audio output that records what it is asked to play, and a recorder in place of the 3D
// frame.
class Paginas3D : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    // The joystick settings live in a global of their own, apart from config, so they are reset
    // separately, here and in TearDown.
    Config_Joystick = TConfigJoystick();
    Olvida_Paginas_Opciones();
    Registra_Paginas_Opciones_3D();
    plat::Set_Audio(&audio_);
  }
  void TearDown() override {
    // The order matters: the beeps are stopped first, then the output is detached, and audio_ is
    // destroyed only later with the fixture.
    Thread_Pitidos().Para_Pitidos();
    // The beep thread lets go of the silent output before it goes.
    usleep(20000);
    plat::Set_Audio(nullptr);
    TForm_Opciones::Al_Mostrar = nullptr;
    // Tests replace this hook to avoid a modal colour dialog; the real one goes back in.
    TFrame_Opciones3D_Fondo::Pide_Color = Dialogo_Color_Paleta;
    Olvida_Paginas_Opciones();
    Config_Joystick = TConfigJoystick();
    config = anterior_;
    cfg_.reset();
  }
  // A key's value as the file on disk holds it ("<none>" when missing).
  std::string Disco(const char* seccion, const char* clave) {
    // The ini layer keeps files in memory. Forgetting this one makes the next read come from disk,
    // so a value that was set but not written would show.
    plat::Ini_Forget(fichero_);
    return plat::Ini_Read(fichero_, seccion, clave).value_or("<none>");
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = config;
  plat::Silent_Audio audio_;
  Frame3D_Grabador frame_;
};

// ---- the logarithmic bar

TEST(EscalaLogaritmica, PositionsValuesAndTexts) {
  struct Caso {
    // Whether position 0 stands for the value 0. If not, position 0 is the minimum and smaller
    // values are raised to it.
    bool cero;
    double maximo, minimo;
    int decimales;
    double valor;
    int posicion;
    double valor_tras;  // the value kept after the position was found
    const char* texto;
  };
  // The position is 100 * ln(value / minimum) / ln(maximum / minimum), truncated. For 0.004
  // between 0.0001 and 0.1 that is 100 * 3.689 / 6.908 = 53.4, so 53. For 5000 between 50 and
  // 100000 it is 60.6, so 60. A value above the maximum is not cut back: 400000 gives 118. Below
  // the minimum, 0.00005 is kept on a scale with zero, while 30 becomes 50 on one without.
  const Caso casos[] = {
      {true, 0.1, 0.0001, 5, 0.004, 53, 0.004, "0.00400"},
      {true, 0.1, 0.0001, 5, 0.0, 0, 0.0, "0.00000"},
      {true, 0.1, 0.0001, 5, 0.00005, 0, 0.00005, "0.00005"},
      {true, 0.1, 0.0001, 5, 0.1, 100, 0.1, "0.10000"},
      // ln 10 - ln 0.1 rounds a little above twice ln 10: 49.99999..., truncated.
      {true, 10.0, 0.1, 1, 1.0, 49, 1.0, "1.0"},
      {false, 100000.0, 50.0, 0, 5000.0, 60, 5000.0, "5000"},
      {false, 100000000.0, 50.0, 0, 5000.0, 31, 5000.0, "5000"},
      {false, 100000.0, 50.0, 0, 30.0, 0, 50.0, "50"},
      {false, 100000.0, 50.0, 0, 0.0, 0, 50.0, "50"},
      {false, 100000.0, 50.0, 0, 400000.0, 118, 400000.0, "400000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    TEscalaLogaritmica e{c.cero, c.maximo, c.minimo, c.decimales};
    // Posicion takes its argument by reference and may raise it to the minimum, so it gets a copy;
    // the next checks look at what was left in it.
    double v = c.valor;
    EXPECT_EQ(e.Posicion(v), c.posicion);
    EXPECT_DOUBLE_EQ(v, c.valor_tras);
    EXPECT_EQ(e.Texto(v), c.texto);
  }
  const TEscalaLogaritmica giro{true, 0.1, 0.0001, 5};
  // The way back: 0.0001 * 1000^0.53 = 0.0038905, not the 0.004 that gave position 53. A round
  // trip through the bar loses precision, which is why loading must not write.
  EXPECT_NEAR(giro.Valor(53), 0.0038905, 1e-7);
  // Position 0 gives exactly 0 here, not the minimum of 0.0001.
  EXPECT_EQ(giro.Valor(0), 0.0);
  EXPECT_NEAR(giro.Valor(100), 0.1, 1e-12);
  const TEscalaLogaritmica distancia{false, 100000.0, 50.0, 0};
  EXPECT_NEAR(distancia.Valor(0), 50.0, 1e-9);
  EXPECT_NEAR(distancia.Valor(100), 100000.0, 1e-6);
}

// Checks the five bars in both directions. Loading may place a bar only roughly, as positions are
// whole numbers, but the text and the stored value stay exact until the user moves the bar.
TEST_F(Paginas3D, RotationBarsLoadTheStepsAndWriteThemAsTheyMove) {
  TFrame_Opciones3D_GiroContinuo p(nullptr);
  p.Carga();
  EXPECT_EQ(p.TrackBar[0]->value(), 53);
  EXPECT_EQ(p.Edit[0]->text(), "0.00400");
  EXPECT_EQ(p.TrackBar[1]->value(), 43);  // 0.002
  EXPECT_EQ(p.TrackBar[2]->value(), 49);  // 1.0 between 0.1 and 10, truncated
  EXPECT_EQ(p.Edit[2]->text(), "1.0");
  EXPECT_EQ(p.TrackBar[3]->value(), 60);
  EXPECT_EQ(p.Edit[3]->text(), "5000");
  EXPECT_EQ(p.TrackBar[4]->value(), 0);
  EXPECT_EQ(p.Edit[4]->text(), "50");
  // Loading wrote nothing.
  EXPECT_EQ(Disco("3D", "Continuous_Horiz_Turn_Incr"), "0.004000");

  p.TrackBar[0]->setValue(53);  // no change: nothing fires
  // The bar has to leave 53 and return for its change to fire. The stored step then becomes the
  // value of position 53, 0.0038905, instead of the 0.004 it was loaded with.
  p.TrackBar[0]->setValue(52);
  p.TrackBar[0]->setValue(53);
  EXPECT_NEAR(config->Continuous_Horiz_Turn_Incr.Valor(), 0.0038905, 1e-7);
  EXPECT_EQ(Disco("3D", "Continuous_Horiz_Turn_Incr"), "0.003890");
  EXPECT_EQ(p.Edit[0]->text(), "0.00389");
  p.TrackBar[1]->setValue(0);
  EXPECT_EQ(Disco("3D", "Continuous_Vert_Turn_Incr"), "0.000000");
  p.TrackBar[2]->setValue(100);
  EXPECT_EQ(Disco("3D", "Incre_Desplazar_Continuo"), "10.000000");
  p.TrackBar[3]->setValue(100);
  EXPECT_EQ(Disco("3D", "Muelle_Distancia_Max"), "100000.000000");
  // The bar already stands at 0, so it is moved away and back to make it write.
  p.TrackBar[4]->setValue(10);
  p.TrackBar[4]->setValue(0);
  // A distance never becomes 0.
  EXPECT_EQ(Disco("3D", "Muelle_Distancia_Min"), "50.000000");

  // A step below the scale shows as it is at 0; back at 0 it stores 0.
  config->Continuous_Horiz_Turn_Incr.Set_Valor(0.00005);
  // 30 lies below the minimum of 50. The bar shows 0 and the text 50, the raised value.
  config->Muelle_Distancia_Max.Set_Valor(30.0);
  p.Carga();
  EXPECT_EQ(p.TrackBar[0]->value(), 0);
  EXPECT_EQ(p.Edit[0]->text(), "0.00005");
  EXPECT_EQ(p.TrackBar[3]->value(), 0);
  EXPECT_EQ(p.Edit[3]->text(), "50");
  p.TrackBar[0]->setValue(20);
  p.TrackBar[0]->setValue(0);
  EXPECT_EQ(Disco("3D", "Continuous_Horiz_Turn_Incr"), "0.000000");

  // In space mode the distances reach 100,000 km.
  config->Muelle_Distancia_Max.Set_Valor(5000.0);
  // The same 5000 now sits at 31 instead of 60, because the upper end has grown from 100000 to
  // 100000000 metres. The range is picked at load, hence the new Carga.
  config->Space_3D_Enabled.Set_Valor(true);
  p.Carga();
  EXPECT_EQ(p.TrackBar[3]->value(), 31);
  p.TrackBar[3]->setValue(100);
  EXPECT_EQ(Disco("3D", "Muelle_Distancia_Max"), "100000000.000000");
}

// ---- background

TEST_F(Paginas3D, BackgroundWritesEachChoiceAtOnceAndPostsIt) {
  Lee_Paleta_Colores("000000,FFFFFF,FF0000,00FF00,0000FF");
  // The values stored for the kind of background are 0 for none, 1 for the gradient, 2 for a
  // picture and 3 for the night sky.
  config->Tipo_Fondo_3D.Set_Valor(1);
  config->Use_3D_Fog.Set_Valor(true);
  TFrame_Opciones3D_Fondo p(nullptr, frame_.handle);
  p.show();
  p.Carga();
  EXPECT_TRUE(p.RadioButtonDegradado->isChecked());
  EXPECT_TRUE(p.BotColorSuperior->isEnabled());
  EXPECT_FALSE(p.BotColor->isEnabled());
  EXPECT_FALSE(p.EditNomFondo->isEnabled());
  EXPECT_TRUE(p.RadioButtonNoche->isHidden());
  EXPECT_EQ(p.TrackBarNiebla->value(), 50);
  EXPECT_FALSE(p.TrackBarNiebla->isHidden());
  EXPECT_EQ(p.Frame_Boton_Color_Mar->Color(), 46260u);
  // Filling the controls must not count as a change: a repaint posted while loading would show
  // here.
  EXPECT_EQ(frame_.Toma(), Codigos{});

  // The gradient preview runs from the upper colour to the lower one.
  const QImage previa = p.Vista_Previa(147, 135);
  EXPECT_EQ(previa.pixelColor(0, 0), QColor(50, 50, 150));
  EXPECT_EQ(previa.pixelColor(10, 133), QColor(159, 198, 254));
  EXPECT_EQ(previa.pixelColor(10, 134), QColor(160, 200, 255));

  p.RadioButtonSinFondo->click();
  EXPECT_EQ(Disco("3D", "Tipo_Fondo_3D"), "0");
  // The kind of background and its colours post code 2; the sea colour and the fog further down
  // post 0.
  EXPECT_EQ(frame_.Toma(), Codigos{2});
  EXPECT_TRUE(p.BotColor->isEnabled());
  EXPECT_EQ(p.Vista_Previa(4, 4).pixelColor(1, 1), QColor(160, 200, 255));

  // Takes the place of the colour dialog. The colour offered, 16763040, is 0xFFC8A0 with red in
  // the low byte: 160, 200, 255, the same as in the preview above.
  TFrame_Opciones3D_Fondo::Pide_Color = [](QWidget*, uint32_t& c) {
    EXPECT_EQ(c, 16763040u);
    c = 0x123456;
    return true;
  };
  p.BotColor->click();
  // The plain background shares its colour with the lower end of the gradient, so it is stored
  // under that key.
  EXPECT_EQ(Disco("3D", "Color_Degradado_Abajo3"), std::to_string(0x123456));
  EXPECT_EQ(frame_.Toma(), Codigos{2});
  TFrame_Opciones3D_Fondo::Pide_Color = [](QWidget*, uint32_t&) { return false; };
  p.RadioButtonDegradado->click();
  // Drops the repaint posted by the radio button, so that the check after the cancelled colour
  // dialog sees the dialog's effect alone.
  frame_.Toma();
  p.BotColorSuperior->click();
  EXPECT_EQ(Disco("3D", "Color_Degradado_Arriba3"), "9843250");
  EXPECT_EQ(frame_.Toma(), Codigos{});

  p.Frame_Boton_Color_Mar->Elige_Item_Menu(3);
  EXPECT_EQ(Disco("3D", "Ocean_Color"), std::to_string(0x00FF00));
  EXPECT_EQ(frame_.Toma(), Codigos{0});

  // The fog bar counts in hundredths: 37 is stored as 0.37, as 50 was loaded from 0.5.
  p.TrackBarNiebla->setValue(37);
  EXPECT_EQ(Disco("3D", "Density_3D_Fog"), "0.370000");
  p.CheckBoxNiebla->click();
  EXPECT_EQ(Disco("3D", "Use_3D_Fog"), "0");
  EXPECT_TRUE(p.TrackBarNiebla->isHidden());
  // One repaint from the bar and one from the box.
  EXPECT_EQ(frame_.Toma(), (Codigos{0, 0}));

  // The night sky shows only in space mode.
  config->Space_3D_Enabled.Set_Valor(true);
  // Whether the night sky is offered is decided at load, so the page must be loaded again after
  // the mode changes.
  p.Carga();
  EXPECT_FALSE(p.RadioButtonNoche->isHidden());
  p.RadioButtonNoche->click();
  EXPECT_EQ(Disco("3D", "Tipo_Fondo_3D"), "3");
  EXPECT_EQ(p.Vista_Previa(4, 4).pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(Paginas3D, BackgroundPictureSidesAreToldButKept) {
  struct Caso {
    int ancho, alto;
    bool aviso;
  };
  // Square pictures with sides of 2048 or 128 pass without a word. 300x300, whose sides are not
  // powers of two, and 512x256, which is not square, bring up the notice. In all four cases the
  // picture is read and its name stored.
  const Caso casos[] = {{2048, 2048, false}, {300, 300, true}, {512, 256, true}, {128, 128, false}};
  config->Tipo_Fondo_3D.Set_Valor(2);
  TFrame_Opciones3D_Fondo p(nullptr, 0);
  p.Carga();
  EXPECT_TRUE(p.RadioButtonFondoBMP->isChecked());
  EXPECT_TRUE(p.BotExplorarBMP->isEnabled());
  // No picture: light grey.
  EXPECT_EQ(p.Vista_Previa(8, 8).pixelColor(3, 3), QColor(153, 153, 153));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ancho * 10000 + c.alto);
    const std::string f = dir_.File("cielo" + std::to_string(c.ancho) + "x" + std::to_string(c.alto) + ".bmp");
    QImage im(c.ancho, c.alto, QImage::Format_RGB888);
    im.fill(QColor(10, 120, 230));
    ASSERT_TRUE(im.save(QString::fromStdString(f), "BMP"));
    // Scripted answers in place of the file dialog and the message boxes. A new script in each
    // round makes its counts start at zero.
    test::Guion_Instalado g;
    g.guion->Confirma(f, -1);
    p.BotExplorarBMP->click();
    ASSERT_EQ(g.guion->Peticiones.size(), 1u);
    EXPECT_EQ(Disco("3D", "Dibujo_Fondo_3D"), f);
    EXPECT_EQ(p.EditNomFondo->text().toStdString(), f);
    EXPECT_TRUE(p.Fondo_Leido());
    ASSERT_EQ(g.guion->Cajas.size(), c.aviso ? 1u : 0u);
    if (c.aviso) EXPECT_EQ(g.guion->Cajas[0].Texto, Idioma_3D.Texto(15));
    EXPECT_EQ(p.Vista_Previa(8, 8).pixelColor(3, 3), QColor(10, 120, 230));
  }
  // A file that is no picture: the reader's error, and the name is kept.
  const std::string roto = dir_.File("roto.bmp");
  // The name ends in .bmp but the content is text, so the failure comes from reading the file and
  // not from its extension.
  test::Write_File(roto, "not a picture");
  test::Guion_Instalado g;
  g.guion->Confirma(roto, -1);
  p.BotExplorarBMP->click();
  EXPECT_FALSE(p.Fondo_Leido());
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_EQ(g.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(Disco("3D", "Dibujo_Fondo_3D"), roto);
}

// ---- full screen and movements

TEST_F(Paginas3D, FullScreenStoresTheListIndexesOnApply) {
  TFrame_Opciones3D_FullScreen p(nullptr);
  p.Carga();
  ASSERT_EQ(p.ComboBoxResolucion->count(), 3);
  EXPECT_EQ(p.ComboBoxResolucion->itemText(0), " 640 x 480");
  EXPECT_EQ(p.ComboBoxResolucion->itemText(2), "1024 x 768");
  EXPECT_EQ(p.ComboBoxResolucion->currentIndex(), 0);
  EXPECT_EQ(p.ComboBoxBitsColor->currentIndex(), 1);
  // The resolution sizes the full-screen window; the screen's colour depth is
  // not the program's to switch here: that list is greyed with the reason.
  EXPECT_TRUE(p.ComboBoxResolucion->isEnabled());
  EXPECT_FALSE(p.ComboBoxBitsColor->isEnabled());
  EXPECT_FALSE(p.LabelSinBits->isHidden());
  EXPECT_EQ(p.LabelSinBits->text().toStdString(), Idioma_Opciones.Texto(156));
  p.ComboBoxResolucion->setCurrentIndex(2);
  p.ComboBoxBitsColor->setCurrentIndex(0);
  // Picking from the lists stores nothing yet; the old value has to be on disk until Aplica.
  EXPECT_EQ(Disco("3D", "Resolution_Full_Screen2"), "0");
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Resolution_Full_Screen2"), "2");
  // The greyed list is still stored on apply.
  EXPECT_EQ(Disco("3D", "Bits_Full_Screen2"), "0");
  // The list has three items, so a stored 7 selects nothing. The apply then stores the index as it
  // is, -1.
  config->Resolution_Full_Screen2.Set_Valor(7);
  p.Carga();
  EXPECT_EQ(p.ComboBoxResolucion->currentIndex(), -1);
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Resolution_Full_Screen2"), "-1");
}

// ---- lights

TEST_F(Paginas3D, LightsShowThePairInUseAndWriteEveryChangeAtOnce) {
  TFrame_Opciones3D_Luces p(nullptr, frame_.handle);
  // The bar for the maximum light counts in fifths: 2.0 loads as 10, and 3 is stored below as 0.6.
  // The ambient bar counts in tenths.
  config->Proporcion_Luz_Maxima3D.Set_Valor(2.0);
  p.Carga();
  EXPECT_TRUE(p.RadioButtonLuzSolar->isChecked());
  // The vertical bar runs the other way: its position is 180 minus the angle. 45 degrees stand at
  // 135, and moving the bar to 100 stores 80. The label shows the angle, not the position.
  EXPECT_EQ(p.TrackBarVertical->value(), 135);
  EXPECT_TRUE(p.LabelVertical->text().endsWith("45"));
  EXPECT_EQ(p.TrackBarHorizontal->value(), 0);
  EXPECT_EQ(p.TrackBarAmbient->value(), 2);
  EXPECT_EQ(p.TrackBarLuzMaxima->value(), 10);
  EXPECT_TRUE(p.CheckBoxShadeSuave->isChecked());
  EXPECT_EQ(frame_.Toma(), Codigos{});

  p.TrackBarLuzMaxima->setValue(3);
  EXPECT_EQ(Disco("3Dlights", "Proporcion_Luz_Maxima3D"), "0.600000");
  p.TrackBarAmbient->setValue(5);
  EXPECT_EQ(Disco("3Dlights", "Proporcion_Ambient_Luz3D"), "0.500000");
  p.TrackBarVertical->setValue(100);
  EXPECT_EQ(Disco("3Dlights", "Angulo_Vert_Solar_3D"), "80.000000");
  EXPECT_TRUE(p.LabelVertical->text().endsWith("80"));
  p.TrackBarHorizontal->setValue(-30);
  EXPECT_EQ(Disco("3Dlights", "Angulo_Horiz_Solar_3D"), "-30.000000");
  p.CheckBoxShadeSuave->click();
  EXPECT_EQ(Disco("3Dlights", "Modo_Shade"), "0");
  p.RadioButtonNoLuz->click();
  EXPECT_EQ(Disco("3Dlights", "luces_activadas"), "0");
  // Six changes were made since the last call and each posts one repaint with code 1.
  EXPECT_EQ(frame_.Toma(), (Codigos{1, 1, 1, 1, 1, 1}));

  // The light pair in use; the sun radio switches the bars to the sun's.
  config->Usar_Sol_3D.Set_Valor(false);
  config->Angulo_Horiz_Luz_3D.Set_Valor(10.0);
  config->Angulo_Vert_Luz_3D.Set_Valor(20.0);
  p.Carga();
  EXPECT_TRUE(p.RadioButtonNoLuz->isChecked());
  EXPECT_EQ(p.TrackBarHorizontal->value(), 10);
  EXPECT_EQ(p.TrackBarVertical->value(), 160);
  p.RadioButtonLuzSolar->click();
  EXPECT_EQ(Disco("3Dlights", "Usar_Sol_3D"), "1");
  EXPECT_EQ(Disco("3Dlights", "luces_activadas"), "1");
  // These are the sun's angles as stored earlier in the test: -30, and 80 degrees at position 180
  // - 80 = 100. Moving the bars from code must not write those angles into the other pair.
  EXPECT_EQ(p.TrackBarHorizontal->value(), -30);
  EXPECT_EQ(p.TrackBarVertical->value(), 100);
  // The light pair was left as it was.
  EXPECT_EQ(Disco("3Dlights", "Angulo_Vert_Luz_3D"), "20.000000");

  // Without a 3D frame the changes are written and nothing is posted.
  frame_.Toma();
  TFrame_Opciones3D_Luces sin(nullptr, 0);
  sin.Carga();
  sin.TrackBarAmbient->setValue(9);
  EXPECT_EQ(Disco("3Dlights", "Proporcion_Ambient_Luz3D"), "0.900000");
  EXPECT_EQ(frame_.Toma(), Codigos{});
}

// ---- mountains and world: the regeneration record

TEST_F(Paginas3D, MountainsSetTheRegenerationLevelOfWhatChanged) {
  // One edit on a freshly loaded page and the level that Aplica must then leave in the record.
  struct Caso {
    const char* que;
    std::function<void(TFrame_Opciones3D_Montanyas&)> cambia;
    int nivel;
  };
  // The level says how much must be built again: 0 nothing, 2 the textures, 4 the terrain. It
  // comes from comparing with what is stored, so typing the same extent gives 0. An empty or zero
  // number of triangles is not accepted as a change and also gives 0.
  const Caso casos[] = {
      {"nothing", [](TFrame_Opciones3D_Montanyas&) {}, 0},
      {"extent", [](TFrame_Opciones3D_Montanyas& p) { p.EditExtension->setText("100.05"); }, 4},
      {"extent unchanged", [](TFrame_Opciones3D_Montanyas& p) { p.EditExtension->setText("100"); }, 0},
      {"triangles", [](TFrame_Opciones3D_Montanyas& p) { p.EditNumTriang->setText("2500"); }, 4},
      {"no triangles", [](TFrame_Opciones3D_Montanyas& p) { p.EditNumTriang->setText(""); }, 0},
      {"zero triangles", [](TFrame_Opciones3D_Montanyas& p) { p.EditNumTriang->setText("0"); }, 0},
      {"multi-resolution", [](TFrame_Opciones3D_Montanyas& p) { p.CheckBoxMultiResolucion->setChecked(false); }, 4},
      {"surface colour", [](TFrame_Opciones3D_Montanyas& p) { p.Frame_Boton_Color_Quads->OnCambio = nullptr;
                                                              // Without its handler the colour button does not act
                                                              // at once and the change is left for Aplica, which
                                                              // gives 2. With the handler in place the level would
                                                              // be 3, as the next test shows.
                                                              p.Frame_Boton_Color_Quads->Elige_Item_Menu(3); }, 2},
      {"textures", [](TFrame_Opciones3D_Montanyas& p) { p.ComboBoxTamTexturas->setCurrentIndex(2); }, 2},
      {"mip-mapping", [](TFrame_Opciones3D_Montanyas& p) { p.CheckBoxMipMapping->setChecked(false); }, 2},
      {"walls only", [](TFrame_Opciones3D_Montanyas& p) { p.CheckBoxParedes->setChecked(true); }, 0},
      // The terrain rebuild is not lowered to a texture rebuild.
      {"extent and textures", [](TFrame_Opciones3D_Montanyas& p) {
         p.EditExtension->setText("250");
         p.ComboBoxTamTexturas->setCurrentIndex(4);
       }, 4},
  };
  Lee_Paleta_Colores("000000,FFFFFF,FF0000,00FF00,0000FF");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The global is cleared before its object goes. The configuration is then made anew, since
    // each case expects the defaults again although the one before wrote its values.
    config = nullptr;
    cfg_.reset();
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    // The extent is stored in metres and shown in this unit: 100000 appears as "100", and typing
    // 100.05 stores 100050.
    config->Unidad_Distancia.Set_Valor(11);  // kilometres
    TRegeneracion3D r;
    r.Informacion.Asigna_Texto("Triangles: 1000");
    TFrame_Opciones3D_Montanyas p(nullptr, &r, 0);
    p.Carga();
    EXPECT_EQ(p.EditExtension->text(), "100");
    EXPECT_EQ(p.LabelUnidadDistancia->text(), "Km");
    EXPECT_EQ(p.LabelInfoActual->text(), "Triangles: 1000");
    EXPECT_EQ(p.EditNumTriang->text(), "1000");
    EXPECT_EQ(p.ComboBoxTamTexturas->currentIndex(), 3);
    EXPECT_TRUE(p.CheckBoxMultiResolucion->isChecked());
    c.cambia(p);
    p.Aplica();
    EXPECT_EQ(r.Nivel, c.nivel);
  }
  // What the apply wrote.
  EXPECT_EQ(Disco("3D", "Extension_Montanyas_3D"), "250000.000000");
  EXPECT_EQ(Disco("3D", "Tamanyo_Textura_3D"), "2048");
  config = nullptr;
  cfg_.reset();
  cfg_ = test::Config_Nueva(fichero_);
  config = cfg_.get();
  config->Unidad_Distancia.Set_Valor(11);
  TRegeneracion3D r;
  TFrame_Opciones3D_Montanyas p(nullptr, &r, 0);
  p.Carga();
  p.EditExtension->setText("100.05");
  p.EditNumTriang->setText("0");
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Extension_Montanyas_3D"), "100050.000000");
  // The 0 typed above was refused, so the former number stays.
  EXPECT_EQ(Disco("3D", "Numero_Triangulos_DEM"), "1000");
  // A stored size the list lacks shows the first item and stores 0.
  config->Tamanyo_Textura_3D.Set_Valor(300);
  p.Carga();
  EXPECT_EQ(p.ComboBoxTamTexturas->currentIndex(), 0);
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Tamanyo_Textura_3D"), "0");
}

TEST_F(Paginas3D, MountainsRenderModeAndSurfaceColourGoAtOnceOnlyWithARecord) {
  Lee_Paleta_Colores("000000,FFFFFF,FF0000,00FF00,0000FF");
  TRegeneracion3D r;
  TFrame_Opciones3D_Montanyas p(nullptr, &r, frame_.handle);
  p.Carga();
  EXPECT_EQ(p.ComboBoxModoRender->count(), 4);
  p.ComboBoxModoRender->setCurrentIndex(3);
  p.ComboBoxModoRenderChange();
  EXPECT_EQ(Disco("3D", "Modo_Render_3D"), "3");
  p.Frame_Boton_Color_Quads->Elige_Item_Menu(3);
  EXPECT_EQ(Disco("3D", "Surface_3D_Color"), std::to_string(0x00FF00));
  // With a record the surface colour is stored at once and asks for level 3, above the 2 it gets
  // when it waits for Aplica.
  EXPECT_EQ(r.Nivel, 3);
  // One repaint for the render mode and one for the colour.
  EXPECT_EQ(frame_.Toma(), (Codigos{0, 0}));

  // The full dialog: no record, no frame; the colour waits for OK.
  TFrame_Opciones3D_Montanyas q(nullptr, nullptr, 0);
  q.Carga();
  q.Frame_Boton_Color_Quads->Elige_Item_Menu(4);
  EXPECT_EQ(Disco("3D", "Surface_3D_Color"), std::to_string(0x00FF00));
  q.EditExtension->setText("77");
  q.Aplica();
  // Only checks that the green is gone. The pick was stored by Aplica, after the check above had
  // found the file unchanged.
  EXPECT_NE(Disco("3D", "Surface_3D_Color"), std::to_string(0x00FF00));
  EXPECT_EQ(Disco("3D", "Extension_Montanyas_3D"), "77000.000000");
  EXPECT_EQ(frame_.Toma(), Codigos{});
}

TEST_F(Paginas3D, WorldStoresOnApplyAndAsksForColoursAgain) {
  TRegeneracion3D r;
  TFrame_Opciones3D_Mundial p(nullptr, &r);
  p.Carga();
  EXPECT_FALSE(p.CheckBoxEspacio->isChecked());
  EXPECT_FALSE(p.EditImagenMundial->isEnabled());
  p.CheckBoxEspacio->click();
  EXPECT_TRUE(p.EditImagenMundial->isEnabled());
  EXPECT_TRUE(p.BotExplorar->isEnabled());
  p.EditImagenMundial->setText("/maps/earth.jpg");
  // Ticking the box frees the picture's name and its button straight away, but the setting waits
  // for Aplica.
  EXPECT_EQ(Disco("3D", "Space_3D_Enabled"), "0");
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Space_3D_Enabled"), "1");
  EXPECT_EQ(Disco("3D", "Globe_3D_Map"), "/maps/earth.jpg");
  EXPECT_EQ(r.Nivel, 3);
  // Only the picture.
  r.Nivel = 0;
  p.Carga();
  p.EditImagenMundial->setText("/maps/moon.jpg");
  p.Aplica();
  EXPECT_EQ(r.Nivel, 3);
  EXPECT_EQ(Disco("3D", "Globe_3D_Map"), "/maps/moon.jpg");
  // A terrain rebuild asked by an earlier page stays.
  r.Nivel = 4;
  p.Carga();
  p.EditImagenMundial->setText("/maps/mars.jpg");
  p.Aplica();
  EXPECT_EQ(r.Nivel, 4);
  // Unticking disables at once, stores on apply; no record is needed.
  TFrame_Opciones3D_Mundial q(nullptr, nullptr);
  q.Carga();
  q.CheckBoxEspacio->click();
  EXPECT_FALSE(q.EditImagenMundial->isEnabled());
  EXPECT_EQ(Disco("3D", "Space_3D_Enabled"), "1");
  q.Aplica();
  EXPECT_EQ(Disco("3D", "Space_3D_Enabled"), "0");
}

// ---- simulator

TEST_F(Paginas3D, SimulatorPageSetsTheWindAndStoresTheRestOnApply) {
  TSimulador s;
  // The wind is held in metres per second and radians and shown in km/h and degrees: 10 * 3.6 =
  // 36, and 0.5 radians are 28.65 degrees, cut to 28 on the bar and shown as 28.6 in the label.
  s.Vel_Viento = 10.0;
  s.Dir_Viento = 0.5;
  config->Minimum_Altitide_MovingMap.Set_Valor(0.5);
  TFrame_Opciones3D_Simulador p(nullptr, &s);
  // The wind panel stays hidden until Carga has found a simulator to show.
  EXPECT_TRUE(p.PanelViento->isHidden());
  p.Carga();
  EXPECT_FALSE(p.PanelViento->isHidden());
  EXPECT_EQ(p.EditDistanciaSuelo->text(), "0.5");
  EXPECT_EQ(p.TrackBarVelViento->value(), 36);
  EXPECT_EQ(p.LabelVelViento->text(), "Wind Speed: 36.0 Km/h");
  EXPECT_EQ(p.TrackBarDirViento->value(), 28);
  EXPECT_EQ(p.LabelDirViento->text(), QString::fromUtf8("Wind Dir: 28.6 º"));
  EXPECT_TRUE(p.RadioTipo[0]->isChecked());
  p.TrackBarVelViento->setValue(18);
  // The bars act on the simulator as they move, without Aplica: 18 / 3.6 = 5 metres per second.
  EXPECT_NEAR(s.Vel_Viento, 5.0, 1e-12);
  EXPECT_EQ(p.LabelVelViento->text(), "Wind Speed: 18.0 Km/h");
  p.TrackBarDirViento->setValue(90);
  EXPECT_NEAR(s.Dir_Viento, M_PI / 2, 1e-12);
  p.RadioTipo[1]->click();
  EXPECT_EQ(Disco("3D", "ModoSimulador3D"), "1");
  p.Aplica();
  // The height was loaded as 0.5 and not touched; the apply raises it to the least allowed, 1.
  EXPECT_EQ(Disco("3D", "Minimum_Altitide_MovingMap"), "1.000000");
  EXPECT_EQ(Disco("3D", "ModoSimulador3D"), "2");
  p.EditDistanciaSuelo->setText("12.5");
  p.Aplica();
  EXPECT_EQ(Disco("3D", "Minimum_Altitide_MovingMap"), "12.500000");
  p.EditDistanciaSuelo->setText("high");
  p.Aplica();
  // Text that is no number ends at the same minimum, not at the 12.5 stored before.
  EXPECT_EQ(Disco("3D", "Minimum_Altitide_MovingMap"), "1.000000");

  // Without a simulator nothing is loaded or written.
  TFrame_Opciones3D_Simulador sin(nullptr, nullptr);
  sin.Carga();
  EXPECT_TRUE(sin.PanelViento->isHidden());
  sin.EditDistanciaSuelo->setText("40");
  // With no simulator the apply leaves the file alone, so the 40 typed above must not appear in
  // it.
  sin.Aplica();
  EXPECT_EQ(Disco("3D", "Minimum_Altitide_MovingMap"), "1.000000");
  EXPECT_EQ(Disco("3D", "ModoSimulador3D"), "2");
}

// ---- overlays, track, vario sound

TEST_F(Paginas3D, OverlaysAndTrackWriteTheirBoxesAtOnce) {
  TFrame_Opciones3D_Superposiciones o(nullptr, frame_.handle);
  config->Logo_3D_Name.Set_Valor("/logos/mine.png");
  // The program folder holds for the whole process, so it is kept here and put back once both
  // loads are done.
  const std::string programa = plat::Program_Folder();
  // The shipped sample pictures read.
  plat::Set_Program_Folder(std::string(SENDERIX_SOURCE_DIR) + "/data");
  o.Carga();
  EXPECT_EQ(o.ImageBrujula->pixmap().size(), QSize(96, 96));
  EXPECT_EQ(o.ImageGrafica->pixmap().size(), QSize(160, 64));
  // A folder without the pictures; the second load has to empty the images that the first one
  // filled.
  plat::Set_Program_Folder(dir_.Path());
  o.Carga();
  plat::Set_Program_Folder(programa);
  EXPECT_TRUE(o.CheckBoxBrujula->isChecked());
  EXPECT_FALSE(o.CheckBoxGraficas->isChecked());
  EXPECT_EQ(o.EditLogo->text(), "/logos/mine.png");
  // No sample pictures in this folder: empty, and no message.
  EXPECT_TRUE(o.ImageBrujula->pixmap().isNull());
  o.CheckBoxBrujula->click();
  EXPECT_EQ(Disco("3D", "Draw_Compass_3D"), "0");
  o.CheckBoxGraficas->click();
  EXPECT_EQ(Disco("3D", "Draw_Graphs_3D"), "1");
  EXPECT_EQ(frame_.Toma(), (Codigos{1, 1}));
  o.EditLogo->clear();
  // The two boxes above were stored with the click; the logo's name waits for Aplica, even when it
  // is cleared.
  EXPECT_EQ(Disco("3D", "Logo_3D_Name"), "/logos/mine.png");
  o.Aplica();
  EXPECT_EQ(Disco("3D", "Logo_3D_Name"), "");

  TFrame_Opciones3D_Track t(nullptr, frame_.handle);
  config->Espesor_Track_3D.Set_Valor(3);
  t.Carga();
  EXPECT_EQ(t.EditEspesor->text(), "3");
  EXPECT_TRUE(t.RadioModo[0]->isChecked());
  EXPECT_FALSE(t.CheckBoxTransparentThermals->isChecked());
  EXPECT_EQ(t.CheckBoxTransparentThermals->text(), "CheckBoxTransparentThermals");
  t.EditEspesor->setText("5");
  t.CheckBoxTransparentThermals->setChecked(true);
  t.RadioModo[2]->click();
  EXPECT_EQ(Disco("3D", "Espesor_Track_3D"), "5");
  EXPECT_EQ(Disco("3D", "Modo_Pintar_Track_Suelo_3D"), "2");
  EXPECT_EQ(Disco("3D", "TransparentThermals"), "1");
  // Three settings were written, yet just one repaint is posted.
  EXPECT_EQ(frame_.Toma(), Codigos{1});
  t.EditEspesor->setText("wide");
  t.Aplica();
  // A thickness that is no number is stored as 0.
  EXPECT_EQ(Disco("3D", "Espesor_Track_3D"), "0");
}

TEST_F(Paginas3D, VarioTableIsSavedOnlyWhenEditedAndTheTestToneStopsWithThePage) {
  // The sound table is shared by the whole process. The test points it at its own file, and at the
  // end restores the name and reads and parses the table again.
  TPitidosVario& tabla = Pitidos_Vario();
  const TStringNomFitx antes = tabla.Fichero;
  const std::string f = dir_.File("variosound.dat");
  test::Write_File(f, "0.2,500,400,300\n1.0,750,220,180\n2.0,950,160,120\n");
  tabla.Fichero.Asigna(f.c_str());
  tabla.Lee_Fichero();
  tabla.Analiza();
  {
    // Held by pointer inside a block, so that the page is destroyed at the closing brace while its
    // tone is still sounding.
    auto p = std::make_unique<TFrame_Opciones3D_VarioSound>(nullptr);
    p->show();
    p->Carga();
    EXPECT_EQ(p->EditTest->text(), "1.0");
    EXPECT_EQ(p->MemoSonido->toPlainText().toStdString(), test::Read_File(f));
    // Unchanged: parsed again, not rewritten.
    std::filesystem::remove(f);
    p->Aplica();
    EXPECT_FALSE(std::filesystem::exists(f));
    EXPECT_EQ(tabla.Filas.Num_Elems(), 3);
    p->MemoSonido->setPlainText("0.5,600,300,250\n1.0,800,200,100\n");
    p->Aplica();
    EXPECT_EQ(test::Read_File(f), "0.5,600,300,250\n1.0,800,200,100\n");
    EXPECT_EQ(tabla.Filas.Num_Elems(), 2);

    // The tone of a climb of 1.0, until the button is pressed again.
    p->BotTest->click();
    EXPECT_TRUE(p->Sonando());
    // The tone is played by another thread, so this polls up to 200 times at 5 ms, about a second,
    // and stops as soon as the tone is recorded.
    for (int i = 0; i < 200 && audio_.Count("tone 800 200") == 0; ++i) usleep(5000);
    EXPECT_GE(audio_.Count("tone 800 200"), 1u);
    p->BotTest->click();
    EXPECT_FALSE(p->Sonando());
    // Started again, it stops when the page is hidden.
    p->BotTest->click();
    EXPECT_TRUE(p->Sonando());
    p->hide();
    EXPECT_FALSE(p->Sonando());
    p->show();
    p->BotTest->click();
    EXPECT_TRUE(p->Sonando());
  }
  // Destroyed while sounding: the thread has been told to stop. A new beep
  // at zero frequency plays nothing, so the count stays.
  usleep(50000);
  const size_t tonos = audio_.Count("tone");
  usleep(50000);
  EXPECT_EQ(audio_.Count("tone"), tonos);
  tabla.Fichero = antes;
  tabla.Lee_Fichero();
  tabla.Analiza();
}

// ---- joystick

TEST_F(Paginas3D, JoystickRowsFollowThePipedJoystickAndActionsAreWrittenWhole) {
  TJoystick js;
  // The device paths are moved into the temporary folder, where nothing exists yet, so the first
  // look finds no joystick whatever the machine has connected.
  js.Rutas[0] = dir_.File("js0");
  js.Rutas[1] = dir_.File("js1");
  TFrame_Opciones3D_Joystick p(nullptr);
  p.Joystick = &js;
  p.show();
  p.Carga();
  EXPECT_TRUE(p.TimerStatJoystick->isActive());
  // Rows 0 to 2 are the axes and rows 3 to 6 the buttons; these are the actions of a freshly reset
  // joystick configuration, as indexes in the list.
  const int esperados[7] = {1, 4, 2, 5, 3, 6, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.Combo[i]->currentIndex(), esperados[i]) << i;
  EXPECT_EQ(p.Combo[0]->count(), 7);
  EXPECT_EQ(p.Combo[0]->itemText(5), "Left  paraglider break");
  EXPECT_TRUE(p.Etiqueta[3]->text().endsWith(" 1"));

  // No joystick: only the label.
  p.TimerStatJoystickTimer();
  EXPECT_EQ(p.LabelJoystickDetected->text().toStdString(), Idioma_3D.Texto(37));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(p.Combo[i]->isHidden()) << i;

  // A joystick with two buttons, the second held, the first axis at its right.
  ASSERT_EQ(::mkfifo(js.Rutas[0].c_str(), 0600), 0);
  // This end is opened first because opening a pipe for writing without blocking fails while
  // nobody has it open for reading. Nothing is read through it here.
  const int r = ::open(js.Rutas[0].c_str(), O_RDONLY | O_NONBLOCK);
  const int w = ::open(js.Rutas[0].c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  // Four events: axis 0 at one end, axis 2 at the other, button 0 up and button 1 down. Axis 1
  // sends nothing and must stay in the middle.
  js_event e[4] = {};
  e[0].type = JS_EVENT_AXIS;
  e[0].number = 0;
  e[0].value = 32767;
  e[1].type = JS_EVENT_AXIS;
  e[1].number = 2;
  e[1].value = -32767;
  e[2].type = JS_EVENT_BUTTON;
  e[2].number = 0;
  e[2].value = 0;
  e[3].type = JS_EVENT_BUTTON;
  e[3].number = 1;
  e[3].value = 1;
  ASSERT_EQ(::write(w, e, sizeof e), ssize_t(sizeof e));
  p.TimerStatJoystickTimer();
  EXPECT_EQ(p.LabelJoystickDetected->text().toStdString(), Idioma_3D.Texto(13));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.Combo[i]->isHidden()) << i;
  // The bar spans the axis range: 32767 gives 99, an axis that has not moved gives 50, and -32767
  // gives 0.
  EXPECT_EQ(p.TrackBar[0]->value(), 99);
  EXPECT_EQ(p.TrackBar[1]->value(), 50);
  EXPECT_EQ(p.TrackBar[2]->value(), 0);
  // Two buttons have reported, so the first two button rows appear and the other two stay hidden.
  EXPECT_FALSE(p.Combo[3]->isHidden());
  EXPECT_FALSE(p.Combo[4]->isHidden());
  EXPECT_TRUE(p.Combo[5]->isHidden());
  EXPECT_TRUE(p.Combo[6]->isHidden());
  EXPECT_FALSE(p.CheckBox[0]->isChecked());
  EXPECT_TRUE(p.CheckBox[1]->isChecked());
  // Released.
  e[3].value = 0;
  ASSERT_EQ(::write(w, &e[3], sizeof e[3]), ssize_t(sizeof e[3]));
  p.TimerStatJoystickTimer();
  EXPECT_FALSE(p.CheckBox[1]->isChecked());
  ::close(r);
  ::close(w);

  // An action chosen writes the seven keys.
  p.Combo[4]->setCurrentIndex(6);
  p.ComboBoxChange(4);
  const char* claves[7] = {"Axis1", "Axis2", "Axis3", "Button1", "Button2", "Button3", "Button4"};
  // The values loaded at the start, 1 4 2 5 3 6 0, with the fifth replaced by 6. The others are
  // written too, although they did not change.
  const char* valores[7] = {"1", "4", "2", "5", "6", "6", "0"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Disco("Joystick", claves[i]), valores[i]) << claves[i];
  // The buttons are counted without the three axis rows, so row 4 is Botones[1].
  EXPECT_EQ(Config_Joystick.Botones[1], 6);
}

// ---- animation

TEST_F(Paginas3D, AnimationWritesSomeAtOnceAndTheRestOnApply) {
  // The second argument tells the 3D variant from the 2D one; with false the panel for the 3D icon
  // stays hidden.
  TFrame_Opciones_Animacion p(nullptr, false);
  p.Carga();
  EXPECT_EQ(p.EditIntervaloPlay->text(), "10.0");
  EXPECT_EQ(p.EditEscalaIcono3D->text(), "2.0");
  EXPECT_TRUE(p.PanelIcono3D->isHidden());
  EXPECT_EQ(p.ComboBoxModoAnimacion->count(), 4);
  EXPECT_EQ(p.ComboBoxTiempos->count(), 2);
  EXPECT_TRUE(p.CheckBoxPonerNombre->isChecked());
  p.ComboBoxModoAnimacion->setCurrentIndex(2);
  p.ComboBoxModoAnimacionChange();
  EXPECT_EQ(Disco("Play", "Modo_Animacion"), "2");
  p.CheckBoxPonerNombre->click();
  EXPECT_EQ(Disco("Play", "Draw_Pilot_Name"), "0");
  p.CheckBoxRepeat->click();
  EXPECT_EQ(Disco("Play", "Restart_when_Finish"), "1");
  p.CheckBoxGirarAnimacion->click();
  p.ComboBoxTiempos->setCurrentIndex(1);
  // The rotation box and the time mode have been changed but wait for Aplica; their new values are
  // checked after the loop.
  EXPECT_EQ(Disco("Play", "Girar_Icons_Animacion"), "0");

  struct Caso {
    const char* velocidad;
    const char* escala;
    const char* velocidad_disco;
    const char* escala_disco;
  };
  // The rows depend on their order. "2,5" is read as 2.5; 0.005 is too small and "fast" is no
  // number, so both leave that 2.5 stored, while 0.01 is accepted. The scale behaves differently:
  // a value below 1 or an unreadable one is stored as 1.
  const Caso casos[] = {
      {"2,5", "3.5", "2.500000", "3.500000"},
      {"0.005", "0.5", "2.500000", "1.000000"},
      {"fast", "big", "2.500000", "1.000000"},
      {"0.01", "4", "0.010000", "4.000000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.velocidad);
    p.EditIntervaloPlay->setText(c.velocidad);
    // The 2D variant applies the scale from its hidden edit.
    p.EditEscalaIcono3D->setText(c.escala);
    p.Aplica();
    EXPECT_EQ(Disco("Play", "Velocidad"), c.velocidad_disco);
    EXPECT_EQ(Disco("3D", "Escala_Objetos3D"), c.escala_disco);
  }
  EXPECT_EQ(Disco("Play", "Girar_Icons_Animacion"), "1");
  EXPECT_EQ(Disco("Play", "Animation_Time_Mode"), "1");
}

// A chosen object file is tried before its name is stored: if reading it fails, the user is told
// and the former object stays.
TEST_F(Paginas3D, AnimationTakesOnlyA3DObjectThatReads) {
  TFrame_Opciones_Animacion p(nullptr, true);
  p.Carga();
  EXPECT_FALSE(p.PanelIcono3D->isHidden());
  EXPECT_EQ(Disco("Iconos", "Nom_Icono_Volando_3D"), "parapente.3di");
  struct Caso {
    const char* nombre;
    const char* contenido;
    const char* error;  // null: taken
  };
  // Three ways to fail: an empty file, bytes that do not parse, and an extension with no reader.
  // For the second the expected text is empty, which is found in any message, so there only the
  // box and its caption are checked.
  const Caso casos[] = {
      {"vacio.3di", "", "Error: blank 3DI file"},
      {"roto.3di", "\x01\x02garbage that is not a 3DI file\xff", ""},
      {"modelo.xyz", "solid", "Format unknown: "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = dir_.File(c.nombre);
    test::Write_File(f, c.contenido);
    test::Guion_Instalado g;
    g.guion->Confirma(f, -1);
    p.ButtonCambiar3D->click();
    ASSERT_EQ(g.guion->Cajas.size(), 1u);
    EXPECT_NE(g.guion->Cajas[0].Texto.find(c.error), std::string::npos) << g.guion->Cajas[0].Texto;
    EXPECT_EQ(g.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
    EXPECT_EQ(Disco("Iconos", "Nom_Icono_Volando_3D"), "parapente.3di");
  }
  // The 3D preview's picture is found beside the object, else by name in the 3D folder.
  const std::string carpeta = dir_.File("tres");
  std::filesystem::create_directories(carpeta + "/a/b");
  // Two folders down and in other capitals, so the search by name has to go into subfolders and
  // ignore case.
  test::Write_File(carpeta + "/a/b/Glider.3DI.BMP", "x");
  config->IconosWaypoints_3D_2.Set_Valor(carpeta.c_str());
  EXPECT_EQ(TFrame_Opciones_Animacion::Imagen_Objeto_3D("/elsewhere/glider.3di"), carpeta + "/a/b/Glider.3DI.BMP");
  test::Write_File(dir_.File("glider.3di.bmp"), "x");
  // Both pictures exist at this point; the one beside the object wins over the one in the 3D
  // folder.
  EXPECT_EQ(TFrame_Opciones_Animacion::Imagen_Objeto_3D(dir_.File("glider.3di").c_str()), dir_.File("glider.3di.bmp"));
  EXPECT_EQ(TFrame_Opciones_Animacion::Imagen_Objeto_3D(""), "");
}

// ---- the pages in the dialogs

TEST_F(Paginas3D, The3DDialogShowsTheAnimationAndTwelvePagesAndCancelKeepsOnlyWhatWentAtOnce) {
  // Goes through the complete dialog twice: first visiting each page and cancelling, then closing
  // with OK.
  TRegeneracion3D r;
  TSimulador s;
  TForm_Opciones d;
  std::vector<std::string> clases, titulos;
  // When this variable names a folder, a picture of each page is saved there; without it the test
  // does the same checks and writes none.
  const char* capturas = std::getenv("SENDERIX_CAPTURAS");
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    for (int i = 0; i < f.Num_Paginas(); ++i) {
      clases.push_back(f.Clase_Pagina(i));
      f.Selecciona_Pagina(f.Clase_Pagina(i).c_str());
      EXPECT_EQ(f.Clase_Activa(), f.Clase_Pagina(i));
      EXPECT_TRUE(f.Pagina(i)->isVisible()) << f.Clase_Pagina(i);
      // Drawing the dialog to an image makes each page really paint itself.
      const QImage im = f.grab().toImage();
      EXPECT_FALSE(im.isNull());
      if (capturas) im.save(QString("%1/%2.png").arg(capturas).arg(QString::fromStdString(f.Clase_Pagina(i))));
    }
    QTreeWidgetItemIterator it(f.TreeViewOpciones);
    // The first node of the tree is passed over before the titles are collected, which leaves one
    // title for each of the 13 pages.
    for (++it; *it; ++it) titulos.push_back((*it)->text(0).toStdString());
    for (int i = 0; i < f.Num_Paginas(); ++i) {
      if (f.Clase_Pagina(i) == "TFrame_Opciones3D_Superposiciones") {
        auto& o = *dynamic_cast<TFrame_Opciones3D_Superposiciones*>(f.Pagina(i));
        o.CheckBoxGraficas->click();
        o.EditLogo->setText("/logo.png");
      }
      if (f.Clase_Pagina(i) == "TFrame_Opciones3D_Montanyas")
        dynamic_cast<TFrame_Opciones3D_Montanyas*>(f.Pagina(i))->EditNumTriang->setText("5000");
    }
    f.BotonCancel->click();
  };
  EXPECT_FALSE(d.Ejecuta_3D(nullptr, &r, &s));
  const std::vector<std::string> esperadas = {
      "TFrame_Opciones_Animacion",     "TFrame_Opciones3D_Montanyas",      "TFrame_Opciones3D_Mundial",
      "TFrame_Opciones3D_Fondo",       "TFrame_Opciones3D_Superposiciones", "TFrame_Opciones3D_Luces",
      "TFrame_Opciones3D_Track",       "TFrame_Opciones3D_Simulador",      "TFrame_Opciones3D_GiroContinuo",
      "TFrame_Opciones3D_Joystick",    "TFrame_Opciones3D_FullScreen",     "TFrame_Opciones3D_VarioSound",
      "TFrame_Opciones3D_Movimientos"};
  EXPECT_EQ(clases, esperadas);
  // An ASSERT, because the titles are indexed up to 12 right after it.
  ASSERT_EQ(titulos.size(), 13u);
  EXPECT_EQ(titulos[0], Idioma_Opciones.Texto(4));
  EXPECT_EQ(titulos[3], Idioma_Relieves.Texto(108));
  EXPECT_EQ(titulos[10], "Full Screen");
  EXPECT_EQ(titulos[11], "Vario Sound");
  EXPECT_EQ(titulos[12], "");
  // Cancel: the box went at once, the logo and the triangles waited for OK.
  EXPECT_EQ(Disco("3D", "Draw_Graphs_3D"), "1");
  EXPECT_EQ(Disco("3D", "Logo_3D_Name"), "");
  EXPECT_EQ(Disco("3D", "Numero_Triangulos_DEM"), "1000");
  // The number of triangles was edited, but levels are set when a page is applied, and Cancel
  // applies none.
  EXPECT_EQ(r.Nivel, 0);

  // OK applies every page in order.
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones3D_Montanyas")
        dynamic_cast<TFrame_Opciones3D_Montanyas*>(f.Pagina(i))->EditNumTriang->setText("5000");
    f.BotonOk->click();
  };
  EXPECT_TRUE(d.Ejecuta_3D(nullptr, &r, &s));
  EXPECT_EQ(Disco("3D", "Numero_Triangulos_DEM"), "5000");
  // The mountains page comes second, so the pages applied after it have left its 4 in the shared
  // record.
  EXPECT_EQ(r.Nivel, 4);
}

// The simulator's own dialog holds a single page, and the wind set in it reaches the simulator
// that was passed in.
TEST_F(Paginas3D, TheSimulatorDialogShowsItsPageAlone) {
  TSimulador s;
  s.Vel_Viento = 2.0;
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    ASSERT_EQ(f.Num_Paginas(), 1);
    EXPECT_EQ(f.Clase_Pagina(0), "TFrame_Opciones3D_Simulador");
    auto& p = *dynamic_cast<TFrame_Opciones3D_Simulador*>(f.Pagina(0));
    // 2 * 3.6 = 7.2 km/h, cut to 7. The bar is then moved to 36, which is the 10 metres per second
    // checked at the end.
    EXPECT_EQ(p.TrackBarVelViento->value(), 7);
    p.TrackBarVelViento->setValue(36);
    f.BotonOk->click();
  };
  EXPECT_TRUE(d.Ejecuta_Simulador(&s));
  EXPECT_NEAR(s.Vel_Viento, 10.0, 1e-12);
}

}  // namespace
