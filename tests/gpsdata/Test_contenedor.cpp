/*
 * Exercises attachment lists from text line to owner: parsing and writing lines, looking entries
 * up by type, extension or name, copying, and resolving file paths. Containers are built on a bare
 * owner element, filled through Anyade_Fichero or the line readers, and then compared as exact
 * text. The path test also depends on the global config pointer and on real files in a temporary
 * folder. The last test reaches the same containers through a track point, which holds one for
 * itself and another inside its section data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Punt_vol.h"
#include "Test_util.h"

namespace {

// Gives the containers a real owner: the Padre() check compares its address, and the path test
// uses its Fichero as the base folder.
struct Elem : TElementoGPS {
  Elem() : TElementoGPS(2, nullptr) {}
};

TEST(Contenedor, TextLinesRoundTrip) {
  Elem dueno;
  TContenedor c(&dueno);
  c.Anyade_Fichero("foto.JPG", nullptr, 0);
  // A type and code force the long form: name, 1, type 1, code 4, description. The plain entry
  // above ends in 0.
  c.Anyade_Fichero("voz.wav", "Llegada, puerto, cima", ADJUNTO_SONIDO)->Codigo_Aux = 4;
  DString t;
  c.Texto_Lineas(t, false);
  EXPECT_STREQ(t.Texto(), "a foto.JPG,0\r\na voz.wav,1,1,4,Llegada, puerto, cima\r\n");
  // t is reused without clearing, so the exact match also shows that the text is replaced, not
  // appended to.
  c.Texto_Lineas(t, true);
  EXPECT_STREQ(t.Texto(), "A foto.JPG,0\r\nA voz.wav,1,1,4,Llegada, puerto, cima\r\n");
  // In the IGC form CR LF separates the lines and does not follow the last one.
  c.Texto_Lineas_IGC(t, false);
  EXPECT_STREQ(t.Texto(), "LXSX     TRAfoto.JPG,0\r\nLXSX     TRAvoz.wav,1,1,4,Llegada, puerto, cima");
  // Lineas_a writes the short form even for the sound, so its type, code and description are
  // dropped.
  EXPECT_STREQ(c.Lineas_a().Texto(), "a foto.JPG,0\r\na voz.wav,0\r\n");

  // The description keeps its commas when read back.
  TContenedor d(&dueno);
  // The final CR LF must not end up in the description, and the next line's space before the comma
  // must not stay in the file name.
  EXPECT_TRUE(d.Lee_Linea_Track("LXSX     TTAvoz.wav,1,1,4,Llegada, puerto, cima\r\n"));
  EXPECT_TRUE(d.Lee_Linea_Track("LSENDERIXTRA foto.JPG ,0"));
  EXPECT_TRUE(d.Lee_Linea_a("a doc.pdf,0"));
  // Rejected lines return false and add nothing, which is why the count below is 3.
  EXPECT_FALSE(d.Lee_Linea_Track("B1234"));
  EXPECT_FALSE(d.Lee_Linea_a("b x"));
  ASSERT_EQ(d.Num_Elems(), 3);
  EXPECT_STREQ(d.Elem(0).Fichero.Texto(), "voz.wav");
  EXPECT_EQ(d.Elem(0).Tipo_Fichero, 1);
  EXPECT_EQ(d.Elem(0).Codigo_Aux, 4);
  EXPECT_STREQ(d.Elem(0).Descripcion.Texto(), "Llegada, puerto, cima");
  EXPECT_STREQ(d.Elem(1).Fichero.Texto(), "foto.JPG");
  EXPECT_EQ(d.Elem(1).Tipo_Fichero, 0);
  EXPECT_EQ(d.Elem(0).Padre(), &dueno);
}

TEST(Contenedor, LookupsByKindAndExtension) {
  Elem dueno;
  TContenedor c(&dueno);
  c.Anyade_Fichero("a/plano.PNG", nullptr, 0);
  c.Anyade_Fichero("b/icono.bmp", nullptr, 0);
  c.Anyade_Fichero("c/modelo.3ds", "", ADJUNTO_OBJETO_3D);
  c.Anyade_Fichero("symbols/garmintrack/0012.bmp", "pin", ADJUNTO_SIMBOLO);
  EXPECT_STREQ(c.Nombre_Tipo_Ext(2).Texto(), "b/icono.bmp");  // the list has no png
  EXPECT_STREQ(c.Busca_Tipo(2)->Fichero.Texto(), "b/icono.bmp");  // jpg;bmp;gif;png in order
  EXPECT_EQ(c.Busca_Tipo(5)->Tipo_Fichero, 5);
  EXPECT_STREQ(c.Busca_Tipo(8)->Fichero.Texto(), "b/icono.bmp");
  EXPECT_EQ(c.Busca_Tipo(1), nullptr);
  EXPECT_STREQ(c.Nombre_Tipo_Ext(9).Texto(), "");
  EXPECT_STREQ(c.Nombre_Por_Prueba(5).Texto(), "a/plano.PNG");
  EXPECT_STREQ(c.Nombre_Por_Prueba(3).Texto(), "");
  EXPECT_NE(c.Busca_Fichero("A/PLANO.png"), nullptr);
  EXPECT_STREQ(c.Texto_Nombres().Texto(), "plano.PNG, icono.bmp, modelo.3ds, 0012.bmp");
  // Null and empty descriptions add neither text nor separator, so the one real description stands
  // alone.
  EXPECT_STREQ(c.Texto_Descripcion().Texto(), "pin");
  int num = 0;
  DString desc;
  // The number comes from the file name, 0012 giving 12, and the text from the entry's
  // description.
  ASSERT_TRUE(c.Simbolo_Garmin(num, desc));
  EXPECT_EQ(num, 12);
  EXPECT_STREQ(desc.Texto(), "pin");
  EXPECT_EQ(c.Elem(0).Tipo_Por_Extension(), ADJUNTO_IMAGEN);
  EXPECT_EQ(c.Elem(1).Tipo_Por_Extension(), ADJUNTO_DOCUMENTO);

  TContenedor copia(nullptr);
  copia.Anyade_Fichero("viejo.txt", nullptr, 0);
  // Copia replaces the old content: viejo.txt is gone, leaving 4 entries and not 5. The entries
  // are new objects that point to the copy as their container.
  copia.Copia(c);
  ASSERT_EQ(copia.Num_Elems(), 4);
  EXPECT_NE(&copia.Elem(3), &c.Elem(3));
  EXPECT_STREQ(copia.Elem(3).Descripcion.Texto(), "pin");
  EXPECT_EQ(copia.Elem(3).Contenedor_Padre, &copia);
  EXPECT_TRUE(copia.Quita(&copia.Elem(0)));
  // Quita goes by address, so an equal entry of another container is not found.
  EXPECT_FALSE(copia.Quita(&c.Elem(0)));
  EXPECT_EQ(copia.Num_Elems(), 3);

  c.Marcas_Aviso.Inserta(5.0);
  c.Marcas_Aviso.Inserta(4.0);
  c.Marcas_Aviso.Inserta(1.0);
  // 5 and 4 exceed 3 and go, 1 stays; the second call has nothing to remove and returns false.
  EXPECT_TRUE(c.Quita_Marcas_Mayores(3.0));
  EXPECT_EQ(c.Marcas_Aviso.Num_Elems(), 1);
  EXPECT_FALSE(c.Quita_Marcas_Mayores(3.0));
}

TEST(Contenedor, PathsRelativeToOwnerAndSearchedIgnoringCase) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("fotos_vuelo.jpg"), "x");
  std::filesystem::create_directories(dir.Path() + "/iconos/sub");
  test::Write_File(dir.Path() + "/iconos/sub/Cumbre.BMP", "x");
  TConfig cfg(dir.File("gps.ini").c_str());
  // config is global and now points to a local, so it must be put back before cfg dies. The checks
  // here are EXPECT, which lets the test run on to that line.
  TConfig* antes = config;
  config = &cfg;
  cfg.IconosBalizas_Tot_2.Set_Valor((dir.Path() + "/iconos").c_str());

  Elem dueno;
  dueno.Fichero.Asigna((dir.Path() + "/pista.trk").c_str());
  TContenedor c(&dueno);
  // The stored folder does not exist here, so the name is looked for beside the owner's file.
  c.Lee_Texto("C:\\otro\\sitio\\fotos_vuelo.jpg,0");
  EXPECT_EQ(std::string(c.Elem(0).Fichero.Texto()), dir.File("fotos_vuelo.jpg"));
  // Found in a subfolder of the icon folder; the entry takes the spelling on disk, not the one in
  // the line.
  c.Lee_Texto("cumbre.bmp,0");
  EXPECT_EQ(std::string(c.Elem(1).Fichero.Texto()), dir.Path() + "/iconos/sub/Cumbre.BMP");
  c.Lee_Texto("no_existe.wav,0");
  EXPECT_STREQ(c.Elem(2).Fichero.Texto(), "no_existe.wav");
  config = antes;
}

TEST(PuntVolAdjuntos, CopyIconAndLines) {
  TPuntVol p(nullptr);
  // The icon is stored as an attachment whose description serves as the point's name, but it does
  // not count as a child.
  p.Pon_Icono("sym/flag.bmp", "Bandera");
  DString n;
  p.Nombre(n);
  EXPECT_STREQ(n.Texto(), "Bandera");
  EXPECT_EQ(p.Num_Hijos(), 0);
  p.Anyade_Adjunto("a foto.jpg,0", &p, false);
  EXPECT_EQ(p.Num_Hijos(), 1);
  p.Anyade_Adjunto("A tramo.jpg,0", &p, true);  // no section data: nothing
  EXPECT_EQ(p.Datos_Tramo, nullptr);

  TPuntVol seccion(nullptr);
  seccion.Datos_Tramo = new TDatosTramoTrack;
  seccion.Anyade_Adjunto("A tramo.jpg,1,2,0,Valle", &seccion, true);
  TPuntVol q(nullptr);
  q.Copia(seccion);
  ASSERT_NE(q.Datos_Tramo, nullptr);
  ASSERT_NE(q.Datos_Tramo->Adjuntos, nullptr);
  EXPECT_NE(q.Datos_Tramo->Adjuntos, seccion.Datos_Tramo->Adjuntos);
  EXPECT_STREQ(q.Datos_Tramo->Adjuntos->Elem(0).Descripcion.Texto(), "Valle");
  // Copying a point without section data must also clear the section that q had.
  q.Copia(p);
  EXPECT_EQ(q.Datos_Tramo, nullptr);
  ASSERT_NE(q.Adjuntos, nullptr);
  EXPECT_EQ(q.Adjuntos->Num_Elems(), 2);

  // An empty name removes the icon entry and leaves foto.jpg in place.
  p.Pon_Icono("", "");
  EXPECT_EQ(p.Adjuntos->Num_Elems(), 1);
  TValCampo v;
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(717, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "foto.jpg");
  EXPECT_EQ(v.Data, p.Adjuntos);
}

}  // namespace
