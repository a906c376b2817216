/*
 * Checks a single waypoint, TBaliza: the text it writes and reads, the look it takes from the
 * configuration, its copies, its numbered fields and its menu. The tests fill waypoints by hand or
 * from literal lines, and the round trips feed the written text to a second, fresh waypoint and
 * compare the members. They share the global configuration, which the fixture installs before a
 * test and puts back afterwards. A waypoint takes its look while it is constructed, so a test that
 * needs other settings calls Usa before building the waypoint.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Baliza.h"
#include "Campos.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Test_util.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

namespace {

// Adds the language file to the shared fixture, because several tests compare texts such as
// "(none)", "Default" or "Below", which have to be in English.
class Baliza : public campos_test::Entorno {
 protected:
  void SetUp() override {
    // The base goes first because it installs this test's configuration; the language is then
    // loaded with that one in place.
    Entorno::SetUp();
    Carga_Idioma();
  }
  // A waypoint at 41.5 N, 2.25 E.
  static void Situa(TBaliza& b, float altitud = 0) { b.Coord = TPuntoCoord(2.25, 41.5, altitud); }
  // Returns the lines with their CRLF ends. A modo of 1 writes degrees and 0 writes UTM, and
  // Lee_Linea_W needs the same number as its last argument to read the line back.
  static std::string W(const TBaliza& b, int modo = 1, int datum = -1) {
    DString t;
    b.Texto_W(t, modo, datum);
    return t.Texto();
  }
};

// With an empty ini the first waypoint shows the configuration's built-in defaults. The second
// shows that the constructor reads whatever configuration is installed at that moment.
TEST_F(Baliza, NewWaypointTakesTheConfiguredLook) {
  TBaliza b(nullptr);
  EXPECT_EQ(b.Tipo, TIPO_ELEM_BALIZA);
  EXPECT_EQ(b.Coord.Altitud, 0.f);
  EXPECT_EQ(b.Simbolo_Garmin, 18);
  EXPECT_EQ(b.Simbolo, "Waypoint");
  EXPECT_EQ(b.Posicion_Texto, 0);
  EXPECT_EQ(b.Nivel_Zoom, -1.f);
  EXPECT_EQ(b.Radio, 0.f);
  EXPECT_EQ(b.Presentacion, 7);
  EXPECT_EQ(b.Color_Fondo.valor, 0xFFFFFFu);
  EXPECT_EQ(b.Color_Texto.valor, 0x0000FFu);
  EXPECT_EQ(b.Texto_Transparente, 1);

  // Replaces the configuration after b was built, so only waypoints made from here on see it.
  // Color is a decimal number in the ini: 65280 is 0x00FF00.
  Usa("[Balizas]\nSimbolo=Flag\nPresentationMode=5\nColor=65280\nTexto_Transp=0\n");
  TBaliza c(nullptr);
  EXPECT_EQ(c.Simbolo, "Flag");
  EXPECT_EQ(c.Presentacion, 5);
  EXPECT_EQ(c.Color_Texto.valor, 0x00FF00u);
  EXPECT_EQ(c.Texto_Transparente, 0);
}

// Names are padded with "_" to six characters and their blanks become "_", while the description
// keeps its double blanks. The w line holds symbol, label position, zoom level, background, text
// colour, transparency, presentation, link, radius and database id; 16777215 is the white
// background 0xFFFFFF and 255 the text colour 0x0000FF.
TEST_F(Baliza, WritesTheWLineAndTheDefaultsLine) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "AB";
  b.Descripcion = "Font  del  Gat";
  Situa(b, 123.5f);
  EXPECT_EQ(W(b), "W  AB____ A 41.5000000000ºN 2.2500000000ºE 27-MAR-62 00:00:00 123.500000 Font  del  Gat\r\n"
                  "w Waypoint,0,-1.0,16777215,255,1,7,,0.0,\r\n");

  // Nothing but the defaults and no symbol: no w line. No altitude: -9999.
  b.Simbolo.Vacia();
  // An empty name is written as six underscores, so the line still has a name field and the
  // reader's field count holds.
  b.Nombre_Baliza.Vacia();
  b.Descripcion.Vacia();
  b.Coord.Altitud = -1000.f;
  EXPECT_EQ(W(b), "W  ______ A 41.5000000000ºN 2.2500000000ºE 27-MAR-62 00:00:00 -9999.000000 \r\n");

  // Padding counts characters: a two-letter name with an accent still gets four.
  b.Nombre_Baliza = "Ñu";
  // The length here is in bytes: "Ñ" takes two in UTF-8, so the prefix is 3 + 2 + 1 + 4 + 3 = 13
  // bytes although the name field shows six characters.
  EXPECT_EQ(W(b).substr(0, 13), "W  Ñu____ A ");
  b.Nombre_Baliza = "Coll de Pal";
  // Six is a minimum and not a limit: the eleven characters stay whole and get no padding.
  EXPECT_EQ(W(b).substr(0, 15), "W  Coll_de_Pal ");

  // A line break in a text cannot start a line of its own.
  b.Descripcion = "one\r\nW  FAKE";
  // The text after the break would otherwise be read back as a second waypoint.
  EXPECT_EQ(W(b).find("\r\nW  FAKE"), std::string::npos);
}

// The values differ from the defaults on purpose: a member that the writer or the reader forgot
// would come back with its default and fail the comparison.
TEST_F(Baliza, EveryMemberOfTheWAndTLinesReadsBack) {
  TBaliza a(nullptr);
  a.Nombre_Baliza = "Pic_Alt";
  a.Descripcion = "two  blanks\there";
  Situa(a, 1520.25f);
  a.Simbolo = "Summit";
  a.Posicion_Texto = 3;
  a.Nivel_Zoom = 250.5f;
  a.Color_Fondo = TColorIG(0x123456);
  a.Color_Texto = TColorIG(0x654321);
  a.Texto_Transparente = 0;
  a.Presentacion = 0x1F;
  a.Enlace = "http://example.org/p";
  a.Radio = 75.5f;
  a.Id_Base_Datos = "db-7";
  a.Fuente = new LOGFONT{};
  std::strcpy(a.Fuente->lfFaceName, "DejaVu Sans");
  a.Fuente->lfHeight = -17;
  a.Fuente->lfItalic = 1;
  a.Fuente->lfPitchAndFamily = 34;
  a.Fuente->lfWeight = 700;
  a.Fuente->lfCharSet = 9;  // not carried by the line
  const std::string t = W(a);
  // The t line holds the quoted face name, height, italic, underline, pitch and family, and
  // weight. It is checked literally here because a writer and a reader that swapped two fields in
  // the same way would still agree with each other.
  EXPECT_NE(t.find("\r\nt \"DejaVu Sans\",-17,1,0,34, 700\r\n"), std::string::npos) << t;

  TBaliza b(nullptr);
  DString error;
  size_t inicio = 0;
  // Cuts the text at each CRLF. A last line without one would be left out, so the loop relies on
  // the writer ending its last line too. The capital W line has its own reader, while w and t
  // lines share Lee_Linea_w, which tells them apart by their first letter.
  for (size_t fin; (fin = t.find("\r\n", inicio)) != std::string::npos; inicio = fin + 2) {
    const std::string linea = t.substr(inicio, fin - inicio);
    if (linea[0] == 'W')
      ASSERT_TRUE(b.Lee_Linea_W(linea.c_str(), -1, error, 1)) << linea;
    else
      b.Lee_Linea_w(linea.c_str());
  }
  // The W line turns "_" into blanks and folds runs of blanks and tabs.
  EXPECT_EQ(b.Nombre_Baliza, "Pic Alt");
  EXPECT_EQ(b.Descripcion, "two blanks here");
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(b.Coord.Longitud, 2.25, 1e-9);
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 1520.25f);
  EXPECT_EQ(b.Simbolo, "Summit");
  EXPECT_EQ(b.Posicion_Texto, 3);
  EXPECT_FLOAT_EQ(b.Nivel_Zoom, 250.5f);
  EXPECT_EQ(b.Color_Fondo.valor, 0x123456u);
  EXPECT_EQ(b.Color_Texto.valor, 0x654321u);
  EXPECT_EQ(b.Texto_Transparente, 0);
  EXPECT_EQ(b.Presentacion, 0x1F);
  EXPECT_EQ(b.Enlace, "http://example.org/p");
  EXPECT_FLOAT_EQ(b.Radio, 75.5f);
  EXPECT_EQ(b.Id_Base_Datos, "db-7");
  ASSERT_NE(b.Fuente, nullptr);
  EXPECT_STREQ(b.Fuente->lfFaceName, "DejaVu Sans");
  EXPECT_EQ(b.Fuente->lfHeight, -17);
  EXPECT_EQ(b.Fuente->lfItalic, 1);
  EXPECT_EQ(b.Fuente->lfUnderline, 0);
  EXPECT_EQ(b.Fuente->lfPitchAndFamily, 34);
  EXPECT_EQ(b.Fuente->lfWeight, 700);
  // The source had 9; the new font record holds 0 because the t line has no field for it.
  EXPECT_EQ(b.Fuente->lfCharSet, 0);
}

// Writes and reads with mode 0. The tolerance is wider than for degrees: 1e-5 degrees is about a
// metre on the ground, against 1e-9 in the other round trips.
TEST_F(Baliza, UtmLinesReadBackInTheirZone) {
  TBaliza a(nullptr);
  a.Nombre_Baliza = "U";
  Situa(a, 10);
  TBaliza b(nullptr);
  DString error;
  const std::string t = W(a, 0);
  // Only the W line itself is passed on, without its CRLF and the w line that follows it.
  ASSERT_TRUE(b.Lee_Linea_W(t.substr(0, t.find("\r\n")).c_str(), -1, error, 0)) << t;
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-5);
  EXPECT_NEAR(b.Coord.Longitud, 2.25, 1e-5);
}

// The field count decides how a line is read. Eight fields are W, name, A, latitude, longitude,
// date, time and altitude, and further ones form the description. With seven the name is taken as
// absent, and with six the line is refused.
TEST_F(Baliza, WLineFieldCounts) {
  struct Caso {
    const char* linea;
    bool ok;
    const char* nombre;
    const char* descripcion;
  } casos[] = {
      {"W  VOID A 41.5ºN 2.25ºE 27-MAR-62 00:00:00 5.000000 d", true, "", "d"},
      {"W  A 41.5ºN 2.25ºE 27-MAR-62 00:00:00 5.000000", true, "", ""},  // 7 fields: no name
      {"W  A_B__ A 41.5ºN 2.25ºE 27-MAR-62 00:00:00 5.000000", true, "A B", ""},
      {"W  A 41.5ºN 2.25ºE 27-MAR-62 00:00:00", false, "", ""},  // 6 fields
      // Positions off the earth, as damaged files hold them.
      {"W  A_B__ A 41.5ºN 333333333333333333333333333333333333333333333332.0ºE 27-MAR-62 00:00:00 5.0", false,
       "", ""},
      {"W  A_B__ A 91.0ºN 2.25ºE 27-MAR-62 00:00:00 5.0", false, "", ""},
  };
  for (const Caso& c : casos) {
    TBaliza b(nullptr);
    // A name set beforehand tells two outcomes apart: a good line without a name, or with VOID,
    // clears it, while a refused line has to leave the waypoint as it was.
    b.Nombre_Baliza = "old";
    DString error;
    EXPECT_EQ(b.Lee_Linea_W(c.linea, -1, error, 1), c.ok) << c.linea;
    if (c.ok) {
      EXPECT_EQ(b.Nombre_Baliza, c.nombre) << c.linea;
      EXPECT_EQ(b.Descripcion, c.descripcion) << c.linea;
      EXPECT_FLOAT_EQ(b.Coord.Altitud, 5.f);
    } else {
      EXPECT_EQ(error, "Error in WPT file");
      EXPECT_EQ(b.Nombre_Baliza, "old");
    }
  }
}

// Empty, zero, missing and overlong fields. The commas are counted even when nothing stands
// between them, so in the first line the 0 after the three empty fields is the transparency and
// the last 0 the presentation.
TEST_F(Baliza, WAndTLineEdges) {
  TBaliza b(nullptr);
  // A presentation of 0 gives the configured one; the symbol is trimmed.
  b.Lee_Linea_w("w  Flag \t,1,,,,0,0");
  EXPECT_EQ(b.Simbolo, "Flag");
  EXPECT_EQ(b.Posicion_Texto, 1);
  EXPECT_EQ(b.Texto_Transparente, 0);
  EXPECT_EQ(b.Presentacion, 7);
  // Too few fields in a t line: ignored.
  b.Lee_Linea_w("t \"Arial\",12,0,0");
  // Four fields are too few and leave the font unset. The next line has five, which is enough:
  // only the weight may be missing, and it then becomes 0.
  EXPECT_EQ(b.Fuente, nullptr);
  // A face name longer than the record's field is cut to fit, on a character boundary.
  b.Lee_Linea_w("t \"ÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀÀ\",12,0,1,0");
  ASSERT_NE(b.Fuente, nullptr);
  // The face name field has 32 bytes including the final zero. Fifteen letters of two bytes take
  // 30; a sixteenth would need 32 and leave no room for the zero, and cutting it after its first
  // byte would leave broken UTF-8.
  std::string quince;
  for (int i = 0; i < 15; ++i) quince += "À";
  EXPECT_EQ(std::string(b.Fuente->lfFaceName), quince);
  EXPECT_EQ(b.Fuente->lfUnderline, 1);
  EXPECT_EQ(b.Fuente->lfWeight, 0);  // no weight field
}

// Attachment lines create the container on demand, so Adjuntos stays null until a line names a
// file.
TEST_F(Baliza, AttachmentLines) {
  TBaliza a(nullptr);
  Situa(a);
  EXPECT_FALSE(a.Lee_Linea_Adjunto("a "));
  EXPECT_EQ(a.Adjuntos, nullptr);  // a container made for nothing goes again
  EXPECT_TRUE(a.Lee_Linea_Adjunto("a foto.jpg,0"));
  EXPECT_TRUE(a.Lee_Linea_Adjunto("a voz.wav,1,1,0,arrival"));
  ASSERT_NE(a.Adjuntos, nullptr);
  EXPECT_EQ(a.Num_Hijos(), 2);

  test::Temp_Dir dir;
  const std::string f = dir.File("w.wpt");
  {
    TFicheroQOR fw;
    ASSERT_TRUE(fw.Abre(f.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    fw.Pon_Separador_Salida(0);
    // Written in degrees. The a lines follow the waypoint's own lines in the order they were
    // added, which the search below checks as one piece.
    ASSERT_TRUE(a.Lineas_WPT(fw, 1, -1));
    fw.Cierra();
  }
  const std::string t = test::Read_File(f);
  // The second line was read with more fields than it is written with: the file name and a 0
  // remain.
  EXPECT_NE(t.find("\r\na foto.jpg,0\r\na voz.wav,0\r\n"), std::string::npos) << t;
}

// The m line carries the position and the look in one comma-separated line of 14 fields. Its
// description keeps double blanks, unlike that of the W line, the symbol is still trimmed, and
// VOID again means no name.
TEST_F(Baliza, MLine) {
  TBaliza b(nullptr);
  DString error;
  ASSERT_TRUE(b.Lee_Linea_m("m,VOID,a  b,A,41.5ºN,2.25ºE,812,  Flag ,4,12.5,255,65280,0,3", -1, error, 1));
  EXPECT_EQ(b.Nombre_Baliza, "");
  EXPECT_EQ(b.Descripcion, "a  b");
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-9);
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 812.f);
  EXPECT_EQ(b.Simbolo, "Flag");
  EXPECT_EQ(b.Posicion_Texto, 4);
  EXPECT_FLOAT_EQ(b.Nivel_Zoom, 12.5f);
  EXPECT_EQ(b.Color_Fondo.valor, 255u);
  EXPECT_EQ(b.Color_Texto.valor, 65280u);
  EXPECT_EQ(b.Texto_Transparente, 0);
  EXPECT_EQ(b.Presentacion, 3);
  // Six fields end before the altitude, so the line is refused.
  EXPECT_FALSE(b.Lee_Linea_m("m,x,y,A,1,2", -1, error, 1));
  EXPECT_EQ(error, "Error in WPT file");
}

// The fields of this format need converting: altitudes are in feet (3280.8 * 0.3048 is just under
// 1000 m), a display format of 4 becomes presentation 5, a pointer direction of 3 becomes label
// position 4, and a font size of 10 in bold becomes height 20 and weight 700.
TEST_F(Baliza, OziExplorerLine) {
  // Symbols come as numbers, and this callback turns them into names. Returning false means the
  // number is unknown. The registration is global and outlives the waypoints, so it is taken back
  // at the end of the test.
  balizas::Registra_Tabla_Simbolos(
      [](int n, DString& s) {
        if (n != 7) return false;
        s = "Summit";
        return true;
      },
      nullptr);
  TBaliza b(nullptr);
  DString error;
  ASSERT_TRUE(b.Lee_Linea_Ozi(
      "1, Cim , 41.500000, 2.250000,36000.0, 7, 1, 4, 255, 65535, peak , 3, 0, 150, 3280.8, 10, 1, 0", -1, error));
  EXPECT_EQ(b.Nombre_Baliza, "Cim");
  EXPECT_EQ(b.Descripcion, "peak");
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(b.Coord.Longitud, 2.25, 1e-9);
  EXPECT_NEAR(b.Coord.Altitud, 3280.8 * 0.3048, 0.001);
  EXPECT_EQ(b.Simbolo, "Summit");
  EXPECT_EQ(b.Presentacion, 5);
  EXPECT_EQ(b.Color_Texto.valor, 255u);
  EXPECT_EQ(b.Color_Fondo.valor, 65535u);
  EXPECT_EQ(b.Posicion_Texto, 4);
  EXPECT_EQ(b.Texto_Transparente, 0);
  EXPECT_FLOAT_EQ(b.Radio, 150.f);
  ASSERT_NE(b.Fuente, nullptr);
  EXPECT_EQ(b.Fuente->lfHeight, 20);
  EXPECT_EQ(b.Fuente->lfWeight, 700);
  EXPECT_EQ(b.Adjuntos, nullptr);

  // -777 is "no altitude"; an unknown symbol number gives no symbol; font 6/0 is none.
  TBaliza c(nullptr);
  // A display format and a direction of 9 are out of range and fall back to presentation 1 and
  // label position 0.
  ASSERT_TRUE(c.Lee_Linea_Ozi("2,X,41.5,2.25,0,99,1,9,0,0,,9,0,0,-777,6,0", -1, error));
  EXPECT_EQ(c.Coord.Altitud, kSin_Altitud);
  EXPECT_EQ(c.Simbolo, "");
  EXPECT_EQ(c.Presentacion, 1);
  EXPECT_EQ(c.Posicion_Texto, 0);
  EXPECT_EQ(c.Fuente, nullptr);
  // Four fields, up to the longitude, are enough; the altitude then counts as absent. Three, as in
  // the last case of this test, are refused.
  ASSERT_TRUE(c.Lee_Linea_Ozi("2,X,41.5,2.25", -1, error));
  EXPECT_EQ(c.Coord.Altitud, kSin_Altitud);

  // Attachments only with more than 20 fields; column 21 is the file attachment.
  std::string linea = "3,F,41.5,2.25,0,0,1,4,0,0,d,0,0,0,0,6,0,0,0,0,0";
  // Columns count from 0. These 21 fields end at column 20, so there is no file attachment yet;
  // the name appended below lands in column 21.
  TBaliza d(nullptr);
  ASSERT_TRUE(d.Lee_Linea_Ozi(linea.c_str(), -1, error));
  EXPECT_EQ(d.Adjuntos, nullptr);
  linea += ",foto.jpg";
  ASSERT_TRUE(d.Lee_Linea_Ozi(linea.c_str(), -1, error));
  ASSERT_NE(d.Adjuntos, nullptr);
  ASSERT_EQ(d.Adjuntos->Num_Elems(), 1);
  EXPECT_STREQ(d.Adjuntos->Elem(0).Fichero.Texto(), "foto.jpg");
  EXPECT_EQ(d.Adjuntos->Elem(0).Codigo_Aux, 5);

  EXPECT_FALSE(d.Lee_Linea_Ozi("1,a,2", -1, error));
  EXPECT_EQ(error, "Error in OziExplorer waypoint format");
  balizas::Registra_Tabla_Simbolos(nullptr, nullptr);
}

// Writes the same waypoint twice under different element names. Positions get six decimals and the
// altitude one (12.34 becomes 12.3), an empty description still gives an empty cmt, and a link
// element appears only once the waypoint has a link.
TEST_F(Baliza, GpxElement) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "A & B";
  Situa(b, 12.34f);
  b.Simbolo = "Flag";
  TItemXML raiz("gpx");
  raiz.Pon_Atributo(false);
  DString error;
  ASSERT_TRUE(b.Escribe_GPX(raiz, "wpt", error));
  b.Enlace = "http://x.org/?a=1";
  ASSERT_TRUE(b.Escribe_GPX(raiz, "rtept", error));
  std::string out;
  TEstadoXML::Escribe_Item(out, raiz, 0);
  EXPECT_EQ(out,
            "<gpx>\r\n"
            "  <wpt lat=\"41.500000\" lon=\"2.250000\">\r\n"
            "    <ele>12.3</ele>\r\n"
            "    <name>A &amp; B</name>\r\n"
            "    <cmt></cmt>\r\n"
            "    <sym>Flag</sym>\r\n"
            "  </wpt>\r\n"
            "  <rtept lat=\"41.500000\" lon=\"2.250000\">\r\n"
            "    <ele>12.3</ele>\r\n"
            "    <name>A &amp; B</name>\r\n"
            "    <cmt></cmt>\r\n"
            "    <sym>Flag</sym>\r\n"
            "    <link href=\"http://x.org/?a=1\">\r\n"
            "      <text>http://x.org/?a=1</text>\r\n"
            "    </link>\r\n"
            "  </rtept>\r\n"
            "</gpx>\r\n");
}

// Writing and reading through an open file. The format is chosen by its extension, and a null one
// reads WPT.
TEST_F(Baliza, StreamsWriteDegreesOfWgs84) {
  Usa("[Coordenadas]\nSistema_Guardar=0\nSistema=0\n");
  TBaliza a(nullptr);
  a.Nombre_Baliza = "S";
  Situa(a, 3);
  test::Temp_Dir dir;
  const std::string f = dir.File("s.wpt");
  DString error;
  {
    TFicheroQOR fw;
    ASSERT_TRUE(fw.Abre(f.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    fw.Pon_Separador_Salida(0);
    EXPECT_EQ(a.Graba_Stream(fw, "wpt", error), 1);
    // A format the stream writer does not handle returns 0.
    EXPECT_EQ(a.Graba_Stream(fw, "kml", error), 0);
    fw.Cierra();
  }
  // The 47 bytes end after the day of the date; each "º" counts as two of them.
  EXPECT_EQ(test::Read_File(f).substr(0, 47), "W  S_____ A 41.5000000000ºN 2.2500000000ºE 27");
  TFicheroQOR fr;
  ASSERT_TRUE(fr.Abre(f.c_str(), MODO_LEER | MODO_TEXTO));
  TBaliza b(nullptr);
  // The refusal must not consume the line, since the next call reads the waypoint from the same
  // place.
  EXPECT_EQ(b.LeeStream(fr, "gpx", error), 0);
  EXPECT_EQ(b.LeeStream(fr, nullptr, error), 1);
  EXPECT_EQ(b.Nombre_Baliza, "S");
  EXPECT_NEAR(b.Coord.Latitud, 41.5, 1e-9);
}

TEST_F(Baliza, AltitudeText) {
  struct {
    float altitud;
    const char* texto;
  } casos[] = {{123.95f, "124"}, {123.85f, "123"}, {7.46f, "7.5"}, {-9999.f, "-9999.0"}};
  for (auto c : casos) {
    TBaliza b(nullptr);
    b.Coord.Altitud = c.altitud;
    DString t;
    b.Texto_Altitud(t);
    EXPECT_EQ(t, c.texto) << c.altitud;
  }
}

// Copia takes the content but keeps the target's link and does not hand over the database id.
// Copia_Atributos takes the look, the radius and the attachments and leaves name and position
// alone; the description is taken only where the target has none, as c and d show.
TEST_F(Baliza, CopiesFollowTheirRules) {
  TBaliza a(nullptr);
  a.Nombre_Baliza = "A";
  a.Descripcion = "desc";
  Situa(a, 50);
  a.Enlace = "link";
  a.Id_Base_Datos = "id";
  a.Radio = 30;
  a.Simbolo = "Flag";
  a.Fuente = new LOGFONT{};
  a.Adjuntos = new TContenedor(&a);
  a.Adjuntos->Anyade_Fichero("f.jpg", nullptr, 0);

  TBaliza b(nullptr);
  b.Enlace = "mine";
  b.Copia(a);
  EXPECT_EQ(b.Nombre_Baliza, "A");
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 50.f);
  EXPECT_EQ(b.Enlace, "mine");
  EXPECT_EQ(b.Id_Base_Datos, "");
  ASSERT_NE(b.Adjuntos, nullptr);
  // The container and the font must be copies. With shared pointers, a change to one waypoint or
  // its end would reach the other.
  EXPECT_NE(b.Adjuntos, a.Adjuntos);
  EXPECT_EQ(b.Adjuntos->Num_Elems(), 1);
  ASSERT_NE(b.Fuente, nullptr);
  EXPECT_NE(b.Fuente, a.Fuente);
  TBaliza vacia(nullptr);
  // Copying from a waypoint without attachments or font removes those the target had, so nothing
  // of the earlier copy is left.
  b.Copia(vacia);
  EXPECT_EQ(b.Adjuntos, nullptr);
  EXPECT_EQ(b.Fuente, nullptr);

  TBaliza c(nullptr);
  c.Nombre_Baliza = "C";
  c.Descripcion = "own";
  c.Copia_Atributos(a);
  EXPECT_EQ(c.Nombre_Baliza, "C");
  EXPECT_EQ(c.Descripcion, "own");
  EXPECT_EQ(c.Simbolo, "Flag");
  EXPECT_FLOAT_EQ(c.Radio, 30.f);
  EXPECT_FLOAT_EQ(c.Coord.Altitud, 0.f);
  ASSERT_NE(c.Adjuntos, nullptr);
  EXPECT_EQ(c.Adjuntos->Num_Elems(), 1);
  TBaliza d(nullptr);
  d.Copia_Atributos(a);
  EXPECT_EQ(d.Descripcion, "desc");

  // Moving keeps an old altitude of 0 or more and takes the new one after a negative.
  d.Coord.Altitud = 0;
  d.Mueve_a(TPuntoCoord(1, 2, 300));
  EXPECT_FLOAT_EQ(d.Coord.Altitud, 0.f);
  EXPECT_DOUBLE_EQ(d.Coord.Longitud, 1);
  d.Coord.Altitud = -5;
  d.Mueve_a(TPuntoCoord(1, 2, 300));
  EXPECT_FLOAT_EQ(d.Coord.Altitud, 300.f);
  EXPECT_TRUE(d.Esta_Modificado());
}

// Fields are read and written by number. The result and the text are separate: a zoom that is not
// set returns false but still fills in "(none)", and an unknown number gives false and "Internal
// Error".
TEST_F(Baliza, FieldValuesAndEdits) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "N";
  Situa(b, 10);
  TValCampo v;
  EXPECT_TRUE(b.Retorna_Val_Campo_Global(701, v, false, false));
  EXPECT_EQ(v.Texto, "N");
  EXPECT_FALSE(b.Retorna_Val_Campo_Global(706, v, false, false));  // no zoom limit
  EXPECT_EQ(v.Texto, "(none)");
  EXPECT_TRUE(b.Retorna_Val_Campo_Global(709, v, false, false));
  EXPECT_EQ(v.Texto, Idioma_DorodEDE.Texto(54));
  EXPECT_TRUE(b.Retorna_Val_Campo_Global(711, v, false, false));
  EXPECT_EQ(v.Texto, "Default");
  EXPECT_FALSE(b.Retorna_Val_Campo_Global(999, v, false, false));
  EXPECT_EQ(v.Texto, "Internal Error");

  TValCampo e;
  e.Texto = "Below";
  EXPECT_TRUE(b.Asigna_Val_Campo(711, e));
  EXPECT_EQ(b.Posicion_Texto, 2);
  // A text that is not one of the label positions is accepted as an edit but changes nothing: the
  // position stays at 2.
  e.Texto = "Sideways";
  EXPECT_TRUE(b.Asigna_Val_Campo(711, e));
  EXPECT_EQ(b.Posicion_Texto, 2);
  e.Pon_Valor(2.0);
  EXPECT_TRUE(b.Asigna_Val_Campo(718, e));
  EXPECT_EQ(b.Presentacion & PRESENTA_NOMBRE, 0);
  e.Pon_Valor(3.0);
  EXPECT_TRUE(b.Asigna_Val_Campo(718, e));
  EXPECT_EQ(b.Presentacion & PRESENTA_NOMBRE, PRESENTA_NOMBRE);
  // The field shows the zoom divided by 100: 2.5 is stored as 250 and read back as 2.5.
  e.Texto = "2.5";
  EXPECT_TRUE(b.Asigna_Val_Campo(706, e));
  EXPECT_FLOAT_EQ(b.Nivel_Zoom, 250.f);
  EXPECT_TRUE(b.Retorna_Val_Campo_Global(706, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 2.5);
  e.Texto = "(no symbol)";
  EXPECT_TRUE(b.Asigna_Val_Campo(703, e));
  EXPECT_EQ(b.Simbolo, "");
  // A full path is cut down to the bare symbol name, without folder and extension.
  e.Texto = "/x/symbols/Red Flag.bmp";
  EXPECT_TRUE(b.Asigna_Val_Campo(704, e));
  EXPECT_EQ(b.Simbolo, "Red Flag");
  e.Texto = "db";
  // This number is looked up by name because it is given out on registration; a fixed one could
  // not be relied on here or in the list below.
  const int id_db = Id_Campo_Registrado("Wpt:databaseid");
  EXPECT_TRUE(b.Asigna_Val_Campo(id_db, e));
  EXPECT_TRUE(b.Retorna_Val_Campo_Global(id_db, v, false, false));
  EXPECT_EQ(v.Texto, "db");
  EXPECT_FALSE(b.Asigna_Val_Campo(999, e));

  TCampos campos;
  b.Retorna_Lista_Campos(campos);
  DString texto;
  campos.Escribe_Texto(texto);
  const int vista = Id_Campo_Registrado("Wpt:View");
  EXPECT_EQ(texto, DString().Formatea("701,702,722,%d,716,703,705,706,707,708,709,711,713,1401,717,%d,", vista,
                                      id_db));
  EXPECT_EQ(campos.Elem(3).Subcampos->Num_Elems(), 5);
}

// The name and the description are put into the text because the map shows just the symbol. The
// expected position comes from Coord itself, so the test does not depend on how coordinates are
// written.
TEST_F(Baliza, InfoText) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "N";
  b.Descripcion = "D";
  Situa(b, 0.5f);
  b.Presentacion = PRESENTA_SIMBOLO;  // name and description not on the map
  DString t, c;
  b.Texto_Info(t, 0);
  b.Coord.Texto(c, false);
  EXPECT_EQ(t, (std::string("N  ") + c.Texto() + "  \r\nD").c_str());
}

// The ids are joined into one string, so a single comparison checks order and number of entries.
// The plain waypoint has 451 as default command; the one with a link and attachments, asked for
// with 3, has 583.
TEST_F(Baliza, ContextMenu) {
  TBaliza b(nullptr);
  TVectorComandas m;
  ASSERT_TRUE(b.Crea_Menu_Contextual(m, 0));
  std::string ids;
  for (int i = 0; i < m.Num_Elems(); ++i) ids += std::to_string(m.Elem(i).Id) + ",";
  EXPECT_EQ(ids, "451,452,457,10,10,-1,453,");
  EXPECT_EQ(m.Comanda_Defecto(), 451);

  b.Enlace = "http://x";
  b.Adjuntos = new TContenedor(&b);
  b.Adjuntos->Anyade_Fichero("/d/a.jpg", nullptr, 0);
  b.Adjuntos->Anyade_Fichero("/d/b.wav", nullptr, 0);
  TVectorComandas n;
  ASSERT_TRUE(b.Crea_Menu_Contextual(n, 3));
  ids.clear();
  for (int i = 0; i < n.Num_Elems(); ++i) ids += std::to_string(n.Elem(i).Id) + ",";
  EXPECT_EQ(ids, "451,452,583,-1,10,455,123,10,");
  EXPECT_EQ(n.Comanda_Defecto(), 583);
  // The entry with id -1 opens a submenu with one line per attachment: it shows the file name, and
  // the parameter carries the full path.
  ASSERT_NE(n.Elem(3).Submenu, nullptr);
  ASSERT_EQ(n.Elem(3).Submenu->Num_Elems(), 2);
  EXPECT_EQ(n.Elem(3).Submenu->Elem(1).Parametro, "/d/b.wav");
  EXPECT_EQ(n.Elem(3).Submenu->Elem(1).Nombre, "b.wav");
}

// A record with an impossible position is refused before anything is copied, so name and position
// stay as they were.
TEST_F(Baliza, PlugInRecordsDisplayTextsAndDefaults) {
  TBaliza b(nullptr);
  Situa(b, 77);
  TBalizaPlugIn r;
  r.Longitud = 3.5;
  r.Latitud = 95;  // not a position
  r.Nombre = "P";
  EXPECT_FALSE(b.Desde_PlugIn(r));
  EXPECT_EQ(b.Nombre_Baliza, "");
  EXPECT_DOUBLE_EQ(b.Coord.Longitud, 2.25);
  r.Latitud = 40.5;
  r.Descripcion = "d";
  r.Simbolo = "Flag";
  ASSERT_TRUE(b.Desde_PlugIn(r));
  EXPECT_EQ(b.Nombre_Baliza, "P");
  EXPECT_EQ(b.Descripcion, "d");
  EXPECT_EQ(b.Simbolo, "Flag");
  EXPECT_NEAR(b.Coord.Latitud, 40.5, 1e-9);
  // The record was given no altitude, and the waypoint keeps its own 77.
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 77);

  struct {
    const char* texto;
    int presentacion;
  } modos[] = {{"Symbol & Name", 5}, {"Symbol", 4}, {"Symbol & Description", 6}, {"Name", 7}};
  for (auto m : modos) {
    // Reset for each text, so that no bit of the previous case can remain in the result.
    uint8_t p = 0;
    TBaliza::Presentacion_Texto(p, m.texto);
    EXPECT_EQ(p, m.presentacion) << m.texto;
  }

  // A waypoint's look as the defaults of new ones; a label position of 0 is not stored.
  b.Simbolo = "Tent";
  b.Presentacion = 3;
  b.Color_Texto = TColorIG(0x00FF00);
  b.Posicion_Texto = 0;
  // Writes the look into the installed configuration, where the constructor of n finds it. That
  // configuration belongs to this test and is dropped by TearDown, so the next test starts from
  // its own.
  b.Predetermina();
  TBaliza n(nullptr);
  EXPECT_EQ(n.Simbolo, "Tent");
  EXPECT_EQ(n.Presentacion, 3);
  EXPECT_EQ(n.Color_Texto.valor, 0x00FF00u);
  EXPECT_EQ(config->TextPos.Valor(), 0);
}

}  // namespace
