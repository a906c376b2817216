// Flight icons: where a track's icon file and the two shared defaults are
// looked for, when they are read again, and what is drawn. Icon files here
// are tiny stand-ins ("ICON RRGGBB") read by a reader installed for the test,
// so every picture's colour says which file it came from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Config_util.h"
#include "Dibmask_ig.h"
#include "Objetos_idc.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

// Goes up only when a file exists and starts with the right word, so an unchanged count proves
// that a picture was kept rather than read again.
int lecturas = 0;

// 4 x 4 opaque pixels of the colour the file names.
bool Lee_Icono_Prueba(const char* fichero, TDibIG& imagen, TDibIG& mascara, DString& error) {
  // The error_code overload makes a bad path come back as false instead of throwing out of the
  // reader.
  std::error_code e;
  if (!std::filesystem::is_regular_file(fichero, e)) {
    error = "missing";
    return false;
  }
  const std::string t = test::Read_File(fichero);
  if (t.rfind("ICON ", 0) != 0) {
    error = "not an icon";
    return false;
  }
  ++lecturas;
  // Skips the five characters of "ICON " and reads the rest as hexadecimal: "ICON 112233" gives
  // 0x112233.
  const uint32_t rgb = uint32_t(std::strtoul(t.c_str() + 5, nullptr, 16));
  imagen.Crea(4, 4, 24);
  const uint32_t paleta[2] = {0x000000, 0xFFFFFF};
  mascara.Crea(4, 4, 1, 2, paleta);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      imagen.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
      mascara.Pon_Indice(x, y, 0);
    }
  return true;
}

uint32_t Color(TDibIGyMask& i) {
  // An empty picture gets a value that no icon in these tests uses, so a failed load cannot pass
  // for a black icon. Otherwise one pixel is enough, since the reader fills the whole picture with
  // one colour.
  if (i.Esta_Vacia()) return 0xDEAD;
  const TColorIG c = i.Imagen().Get_Pixel(1, 1);
  return uint32_t(c.GetR()) << 16 | uint32_t(c.GetG()) << 8 | uint32_t(c.GetB());
}

class IconoVuelo : public ::testing::Test {
 protected:
  // Each global is saved before it is replaced. The temporary folder becomes the program folder,
  // with "icons" below it, so the two places searched for defaults can hold different files. The
  // defaults are shared between tests, so they are reset once the new folders and empty names are
  // in place.
  void SetUp() override {
    anteriores_ = Lectores_Imagen();
    lectores_.lee_icono = Lee_Icono_Prueba;
    Pon_Lectores_Imagen(&lectores_);
    carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    std::filesystem::create_directories(dir_.File("icons"));
    config->IconsPlay.Set_Valor((dir_.File("icons") + "/").c_str());
    config->Nom_Icono_Volando.Set_Valor("");
    config->Nom_Icono_Parado.Set_Valor("");
    Reinicia_Iconos_Defecto();
    lecturas = 0;
  }
  // The global config and the installed readers point at members of this fixture, so both must be
  // put back before the fixture is destroyed. The reset drops default pictures loaded from the
  // temporary folder.
  void TearDown() override {
    Reinicia_Iconos_Defecto();
    config = anterior_;
    plat::Set_Program_Folder(carpeta_);
    Pon_Lectores_Imagen(anteriores_);
  }
  void Icono(const std::string& ruta, uint32_t rgb) {
    char t[32];
    std::snprintf(t, sizeof t, "ICON %06X", rgb);
    test::Write_File(ruta, t);
  }
  std::string Iconos(const std::string& nombre) { return dir_.File("icons") + "/" + nombre; }

  test::Temp_Dir dir_;
  TLectoresImagen lectores_;
  const TLectoresImagen* anteriores_ = nullptr;
  std::string carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(IconoVuelo, ATracksIconIsLookedForInTheIconsFolder) {
  Icono(Iconos("ala.ico"), 0x112233);
  Icono(dir_.File("propio.ico"), 0x445566);
  // Colour 0 doubles as the mark for "default expected", so no case here may use a black icon.
  struct Caso {
    std::string nombre;
    uint32_t color;  // 0: the default flying icon
  } casos[] = {
      {"ala.ico", 0x112233},                        // no folder: the icons folder
      {dir_.File("propio.ico"), 0x445566},          // absolute and there
      {dir_.File("elsewhere/ala.ico"), 0x112233},   // absolute, missing: its name in the icons folder
      {"sub/ala.ico", 0x112233},                    // relative with a folder, read by its name
      {"none.ico", 0},                              // nowhere
      {"", 0},                                      // no name
  };
  Icono(Iconos("parapente.ico"), 0xA0A0A0);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TIconVuelo i;
    i.Carga(c.nombre.c_str());
    // The name is kept as given, even when the picture came from another folder or from the
    // default.
    EXPECT_STREQ(i.Fichero.Texto(), c.nombre.c_str());
    EXPECT_EQ(i.Defecto_Volando, c.color == 0);
    EXPECT_FALSE(i.Defecto_Caido);
    EXPECT_EQ(Color(i.Icono()), c.color ? c.color : 0xA0A0A0u);
    // Icono() returns the track's own object when its file was read and the shared default
    // otherwise, so comparing addresses tells the two apart.
    EXPECT_EQ(&i.Icono() == &i, c.color != 0);
  }
}

TEST_F(IconoVuelo, DefaultsTryTheConfiguredFileThenTheProgramFolderThenTheIconsFolder) {
  // Nothing anywhere: an empty picture, tried again at the next use.
  TIconVuelo i;
  i.Usa_Defecto_Volando();
  EXPECT_TRUE(i.Icono().Esta_Vacia());
  Icono(Iconos("parapente.ico"), 0x000033);
  // There is no reset since the empty answer above, which shows that a failed load is not
  // remembered.
  EXPECT_EQ(Color(i.Icono()), 0x000033u);
  // Once loaded it is kept, though better files appear ...
  Icono(dir_.File("parapente.ico"), 0x000022);
  EXPECT_EQ(Color(i.Icono()), 0x000033u);
  // ... until the defaults are reset.
  Reinicia_Iconos_Defecto();
  EXPECT_EQ(Color(i.Icono()), 0x000022u);
  Icono(dir_.File("mine.ico"), 0x000011);
  config->Nom_Icono_Volando.Set_Valor(dir_.File("mine.ico").c_str());
  Reinicia_Iconos_Defecto();
  EXPECT_EQ(Color(i.Icono()), 0x000011u);
  // A configured name that does not read falls through.
  config->Nom_Icono_Volando.Set_Valor(dir_.File("gone.ico").c_str());
  Reinicia_Iconos_Defecto();
  // Both parapente.ico files exist by now, so 0x000022 also shows the program folder winning over
  // the icons folder.
  EXPECT_EQ(Color(i.Icono()), 0x000022u);

  // The fallen icon has its own names.
  i.Usa_Defecto_Caido();
  EXPECT_TRUE(i.Defecto_Caido);
  EXPECT_FALSE(i.Defecto_Volando);
  // The flying icon's files exist at this point, but they do not stand in for a missing fallen
  // icon.
  EXPECT_TRUE(i.Icono().Esta_Vacia());
  Icono(Iconos("caido.ico"), 0x330000);
  EXPECT_EQ(Color(i.Icono()), 0x330000u);
  EXPECT_EQ(&i.Icono(), &Icono_Defecto_Caido());
  Icono(dir_.File("down.ico"), 0x220000);
  config->Nom_Icono_Parado.Set_Valor(dir_.File("down.ico").c_str());
  Reinicia_Iconos_Defecto();
  EXPECT_EQ(Color(i.Icono()), 0x220000u);
  // The internal name stays the default's own, although the picture was just read from down.ico.
  EXPECT_EQ(std::string(Icono_Defecto_Caido().Nombre_Interno()), "caido.ico");
  EXPECT_EQ(std::string(Icono_Defecto_Volando().Nombre_Interno()), "parapente.ico");
}

TEST_F(IconoVuelo, TheSameNameInOtherLettersDoesNotReloadAndAValidFileEndsTheFallenIcon) {
  Icono(Iconos("Ala.ico"), 0x123456);
  Icono(Iconos("caido.ico"), 0x654321);
  TIconVuelo i;
  i.Asigna_Fichero("Ala.ico");
  EXPECT_EQ(Color(i.Icono()), 0x123456u);
  EXPECT_EQ(lecturas, 1);
  // The file changes on disk, so a reload would show 0x777777 as well as raise the count.
  Icono(Iconos("Ala.ico"), 0x777777);
  i.Asigna_Fichero("ALA.ICO");
  EXPECT_EQ(lecturas, 1);
  EXPECT_EQ(Color(i.Icono()), 0x123456u);
  i.Usa_Defecto_Caido();
  EXPECT_EQ(Color(i.Icono()), 0x654321u);
  // Carga reads the file again although the name is the same, hence the new colour, and it clears
  // the fallen state.
  i.Carga("Ala.ico");
  EXPECT_FALSE(i.Defecto_Caido);
  EXPECT_EQ(Color(i.Icono()), 0x777777u);
}

TEST_F(IconoVuelo, PaintingPutsThePictureTopLeftAtThePoint) {
  Icono(Iconos("parapente.ico"), 0x2040F0);
  struct Dc : IDC {
    explicit Dc(TBitmapIG& b) : imagen(b) {}
    void Tamanyo(int& ancho, int& alto) const override {
      ancho = imagen.Ancho();
      alto = imagen.Alto();
    }
    TBitmapIG& imagen;
  };
  TBitmapIG imagen;
  imagen.Crea(20, 20);
  TCanvasIG canvas(imagen.Get_HDC());
  Dc dc(imagen);
  dc.Set_Canvas(&canvas);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  // Reaches one unit past the 20 x 20 bitmap on each side, so the border pixels turn white
  // whichever edges the rectangle leaves out.
  dc.Pinta_Rectangulo(TRectIG(-1, -1, 21, 21));
  TIconVuelo i;
  i.Carga("");
  i.Pinta(dc, TPointIG(5, 7));
  const TDatosDib d = imagen.Datos_Dib();
  auto pixel = [&](int x, int y) {
    // Pixels take four bytes with blue first, and rows are stepped by Bytes_Fila. The lambda reads
    // the bitmap's memory at each call, so it also sees what is painted later.
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  int pintados = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // A 4 x 4 icon at (5, 7) covers columns 5 to 8 and rows 7 to 10.
      const bool dentro = x >= 5 && x < 9 && y >= 7 && y < 11;
      EXPECT_EQ(pixel(x, y), dentro ? 0x2040F0u : 0xFFFFFFu) << x << "," << y;
      pintados += dentro;
    }
  EXPECT_EQ(pintados, 16);
  // A default that cannot be read draws nothing.
  TIconVuelo caido;
  caido.Usa_Defecto_Caido();
  caido.Pinta(dc, TPointIG(12, 12));
  // (13, 13) would lie inside a 4 x 4 icon painted at (12, 12), so white means nothing was drawn.
  EXPECT_EQ(pixel(13, 13), 0xFFFFFFu);
}

TEST_F(IconoVuelo, ATrackAnswersItsIconFieldWithThePicture) {
  Icono(Iconos("ala.ico"), 0x0A0B0C);
  Icono(Iconos("parapente.ico"), 0x0D0E0F);
  TVolGPS t(nullptr);
  TValCampo v;
  ASSERT_TRUE(t.Retorna_Val_Campo_Global(149, v, false, false));
  // Data is an untyped pointer to the picture, so the cast below must name exactly the type that
  // the field stores.
  ASSERT_NE(v.Data, nullptr);
  EXPECT_EQ(Color(*static_cast<TDibIGyMask*>(v.Data)), 0x0D0E0Fu);
  // Setting the field by text changes the picture too: the next query gives the new file's colour
  // instead of the default's.
  t.Asigna_Val_Campo_Texto(149, "ala.ico", 0);
  ASSERT_TRUE(t.Retorna_Val_Campo_Global(149, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "ala.ico");
  ASSERT_NE(v.Data, nullptr);
  EXPECT_EQ(Color(*static_cast<TDibIGyMask*>(v.Data)), 0x0A0B0Cu);
}

}  // namespace
