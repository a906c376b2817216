// IGC files: reading, writing, the program's own records and the security record.
#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <gtest/gtest.h>

#include <string>

#include "Datums_util.h"
#include "Campos.h"
#include "Datums.h"
#include "Fichero_igc.h"
#include "Firma_igc.h"
#include "Md5_qor.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "Zip_qor.h"

namespace {

// Googletest runs SetUp once before the first test. The tests below count on the registered
// formats and the loaded datums and do not set them up themselves.
class Entorno_IGC : public ::testing::Environment {
 public:
  void SetUp() override {
    Registra_Formatos_GPS();
    test::Carga_Datums();
  }
};
// The constant exists only so that its initialiser registers the environment before main starts
// the tests. Googletest takes ownership of the object, so nothing here deletes it.
const auto* const entorno_igc = ::testing::AddGlobalTestEnvironment(new Entorno_IGC);

// The whole-second argument stays 0 and Segundo is set afterwards, so a fraction such as 58.6 gets
// into the time.
TTempsUTC Fecha(int a, int m, int d, int h, int mi, float s) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(a, m, d, h, mi, 0);
  t.Segundo = s;
  return t;
}

// A track over midnight with something in every member the file carries.
void Llena(TVolGPS& v) {
  v.Id_Registrador = "Senderix";
  v.Id_Registrador_2 = "unit 7";
  v.Nombre_Piloto = "Ana Pilot";
  v.Despegue = "Organya";
  v.Tipo_Ala = "Glider X";
  v.Id_Ala = "EC-123";
  v.Id_Competicion = "C1";
  v.Clase_Competicion = "Open";
  v.Segundo_Tripulante = "Bea";
  v.Sensor_Presion = "Sensor 9";
  v.Tiene_Desfase_Horario = true;
  v.Desfase_Horario = TDifTemps(-7200);
  v.Fichero_Icono.Asigna("icono.bmp");
  v.Fichero_Icono_3D.Asigna("ala.3ds");
  // The low byte is written first: 0x99, 0x66, 0x33 become 153, 102, 051 in the COLOR record, each
  // padded to three digits.
  v.Color = TColorIG(0x00336699);
  v.Grosor = 4;
  v.Grosor_Metros = 12.5;
  v.Email = "a@b.c";
  v.Id_Usuario = "u77";
  v.Polar = "polar.plr";
  v.Aterrizaje = "Coll de Nargo";
  v.Titulo = "Short";
  v.Comentarios = "first line\r\nsecond line";
  v.Campos_Punto.Anyade_Campo(10, 4);
  v.Campos_Punto.Anyade_Campo(13, 2);
  // The values cover both signs, so E and W, N and S are all written. The first longitude has more
  // digits than the file can hold: 0.2512345 degrees are 15.07407 minutes, saved as 15074.
  const double lon[] = {2.2512345, -0.5, -0.51};
  const double lat[] = {41.5, 41.6012, -10.25};
  for (int i = 0; i < 3; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Asigna_Padre(&v);
    p.Coord = TPuntoCoord(lon[i], lat[i], 0);
    // Fractions of .9 and .7 tell truncation from rounding: 1000.9 must come back as 1000, not
    // 1001.
    p.Alt_Baro = 1000.9f + float(i);
    p.Alt_GPS = 1010.7f + float(i);
    p.Hora = Fecha(2021, 5, 10, 23, 59, 58.6f);
    // Three seconds per point carry the second fix to 00:00:01.6 and the third to 00:00:04.6 of 11
    // May, so the date must advance while the file states only the 10th.
    p.Hora.Suma(TDifTemps(i * 3.0));
    p.Vario = 1.25f * float(i);
    p.Satelites = int8_t(7 + i);
    p.Pon_Validez('A');
  }
  TPuntVol& b = v.Punto(1);
  // Starts a new stretch at the middle point. The track data set below belong to that stretch and
  // are written after the fix that opens it.
  b.Continua = 0;
  b.Datos_Tramo = new TDatosTramoTrack;
  b.Datos_Tramo->Color = 255;
  b.Datos_Tramo->Nombre = "Leg one\r\nover the pass";
  b.Datos_Tramo->Ancho = 3;
  b.Datos_Tramo->Estilo = 1;
  b.Datos_Tramo->Ancho_Metros = 7.5f;
  // The attachment is given as a whole record line, and the save is expected to write the same
  // line back after the TRX record.
  b.Anyade_Adjunto("LXSX     TRAfoto.jpg,0", &b, false);
}

// Saves the track, checks the exact records, reads the file into a second object and compares
// members, then saves that object again. The last step shows that reading loses nothing the writer
// needs.
TEST(Igc, WriteAndReadBackEveryFieldAtItsPrecision) {
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena(v);
  DString error;
  ASSERT_TRUE(v.Gravate_Como(dir.File("vuelo.igc").c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(dir.File("vuelo.igc"));
  EXPECT_EQ(texto.substr(0, 40), "AXSXSenderix|unit 7\r\nHFDTE100521\r\nHFPLTP");
  // The time zone has the opposite sign to the stored offset: -7200 seconds give 2. In +01208 the
  // vario of 1.25 is cut to +012 and followed by 08 satellites. The fix before the break stands
  // twice in the file, yet POINTSCOUNT says 3 and three points are read back.
  for (const char* l : {"HFTZOTimezone:2\r\n", "HFDTM100DATUM:WGS-1984\r\n", "LXSX     COLOR:153102051\r\n",
                        "LXSX     WIDTH:4\r\n", "LXSX     WIDT_M:12.5\r\n", "Lfirst line\r\nLsecond line\r\n",
                        "LXSX POINTSCOUNT:3\r\n", "I023639VAR4041SIU\r\n",
                        "B2359584130000N00215074EA0100001010+00007\r\n",
                        "B2359584130000N00215074EA0100001010+00007\r\nB0000014136072N00030000WA0100101011+01208\r\n"
                        "LXSX     TRCLeg one\r\nLXSX     TRCover the pass\r\nLXSX     TRX0,255,3,1,7.5\r\n"
                        "LXSX     TRAfoto.jpg,0\r\n",
                        "LXSX     VERSION:"})
    EXPECT_NE(texto.find(l), std::string::npos) << l;
  EXPECT_EQ(texto.find("\nG"), std::string::npos);  // not marked for signing
  // The date once, in the header: readers take the midnight from the time.
  EXPECT_EQ(texto.find("HFDTE"), texto.rfind("HFDTE"));

  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("vuelo.igc").c_str(), error, nullptr)) << error.Texto();
  // A braced list in a range-for needs a single element type, so only members of the same type as
  // these can be added to it; others need a check of their own.
  for (auto m : {&TVolGPS::Id_Registrador, &TVolGPS::Id_Registrador_2, &TVolGPS::Nombre_Piloto, &TVolGPS::Despegue,
                 &TVolGPS::Tipo_Ala, &TVolGPS::Id_Ala, &TVolGPS::Id_Competicion, &TVolGPS::Clase_Competicion,
                 &TVolGPS::Segundo_Tripulante, &TVolGPS::Sensor_Presion, &TVolGPS::Email, &TVolGPS::Id_Usuario,
                 &TVolGPS::Polar, &TVolGPS::Aterrizaje, &TVolGPS::Titulo, &TVolGPS::Comentarios})
    EXPECT_STREQ((w.*m).Texto(), (v.*m).Texto());
  EXPECT_STREQ(w.Fichero_Icono.Texto(), "icono.bmp");
  EXPECT_STREQ(w.Fichero_Icono_3D.Texto(), "ala.3ds");
  EXPECT_EQ(w.Color.valor, v.Color.valor);
  EXPECT_EQ(w.Grosor, 4);
  EXPECT_DOUBLE_EQ(w.Grosor_Metros, 12.5);
  EXPECT_TRUE(w.Tiene_Desfase_Horario);
  EXPECT_DOUBLE_EQ(w.Desfase_Horario.Segundos(), -7200);
  EXPECT_TRUE(w.Datos_IGC.B_Misma_Longitud);
  ASSERT_EQ(w.Num_Puntos(), 3);
  for (int i = 0; i < 3; ++i) {
    const TPuntVol& a = v.Punto(i);
    const TPuntVol& b = w.Punto(i);
    TTempsUTC t = a.Hora;
    // The file has no fractions of a second, so the expected time is cut first: 58.6 becomes 58,
    // and 1.6 after midnight becomes 1.
    t.Segundo = float(int(t.Segundo));  // whole seconds
    EXPECT_EQ(b.Hora, t) << i;
    EXPECT_NEAR(b.Coord.Longitud, a.Coord.Longitud, 1.0 / 60000 + 1e-9) << i;  // 0.001 minute
    EXPECT_NEAR(b.Coord.Latitud, a.Coord.Latitud, 1.0 / 60000 + 1e-9) << i;
    EXPECT_FLOAT_EQ(b.Alt_Baro, std::trunc(a.Alt_Baro));
    EXPECT_FLOAT_EQ(b.Alt_GPS, std::trunc(a.Alt_GPS));
    // Tenths are truncated: 1.25 times 10 is 12.5, cut to 12, so 1.2 is read back.
    EXPECT_NEAR(b.Vario, std::trunc(a.Vario * 10) / 10, 1e-6);
    EXPECT_EQ(b.Satelites, a.Satelites);
    EXPECT_EQ(b.Continua, a.Continua);
  }
  const TPuntVol& b = w.Punto(1);
  ASSERT_NE(b.Datos_Tramo, nullptr);
  EXPECT_STREQ(b.Datos_Tramo->Nombre.Texto(), "Leg one\r\nover the pass");
  EXPECT_EQ(b.Datos_Tramo->Color, 255u);
  EXPECT_EQ(b.Datos_Tramo->Ancho, 3);
  EXPECT_EQ(b.Datos_Tramo->Estilo, 1);
  EXPECT_FLOAT_EQ(b.Datos_Tramo->Ancho_Metros, 7.5f);
  ASSERT_NE(b.Adjuntos, nullptr);
  EXPECT_EQ(b.Adjuntos->Num_Elems(), 1);

  // Written again unchanged, the file is the same (but for the bounds, now
  // of the rounded positions).
  ASSERT_TRUE(w.Gravate_Como(dir.File("otra.igc").c_str(), error, nullptr));
  // Cuts the bounds record up to its line feed, which stays, so both texts keep the same number of
  // lines. A text without the record is returned whole.
  auto sin_caja = [](std::string t) {
    const size_t a = t.find("LXSX COORDBOX:");
    return a == std::string::npos ? t : t.erase(a, t.find('\n', a) - a);
  };
  EXPECT_EQ(sin_caja(test::Read_File(dir.File("otra.igc"))), sin_caja(texto));
}

// The HFDTE year of two digits: below 50 this century, from 50 the last;
// a day the month does not have is no date.
TEST(Igc, TwoDigitYearPivotAndImpossibleDates) {
  test::Temp_Dir dir;
  const std::string f = dir.File("y.igc");
  struct Caso {
    const char* fecha;
    int anyo;  // 0: no date
  };
  // The dates are day, month, year. 49 and 50 are the two sides of the pivot, and 310221 is 31
  // February 2021, which must give the same error as a file with no date record.
  const Caso casos[] = {{"100500", 2000}, {"100549", 2049}, {"100550", 1950}, {"100599", 1999}, {"310221", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fecha);
    test::Write_File(f, std::string("AXSX\r\nHFDTE") + c.fecha + "\r\nB1200004130000N00215000EA0100001010\r\n");
    TVolGPS v(nullptr);
    DString error;
    const bool ok = v.Abre(f.c_str(), error, nullptr);
    if (c.anyo == 0) {
      EXPECT_FALSE(ok);
      EXPECT_STREQ(error.Texto(), "Record HFDTE is necesary in the file to select a date");
      continue;
    }
    ASSERT_TRUE(ok) << error.Texto();
    ASSERT_EQ(v.Num_Puntos(), 1);
    EXPECT_EQ(v.Punto(0).Hora.Anyo, c.anyo);
  }
}

// Only a width other than the default 2 is written as a WIDTH record.
TEST(Igc, DefaultWidthWritesNoWidthRecord) {
  test::Temp_Dir dir;
  for (int grosor : {1, 2, 3}) {
    SCOPED_TRACE(grosor);
    TVolGPS v(nullptr);
    for (int i = 0; i < 2; ++i) {
      TPuntVol& p = v.Puntos.Nuevo_Elem();
      p.Asigna_Padre(&v);
      p.Coord = TPuntoCoord(2.25, 41.5 + i * 0.001, 100);
      p.Hora = Fecha(2021, 5, 10, 12, 0, float(i));
    }
    v.Grosor = grosor;
    v.Recalculate(false);
    DString error;
    const std::string f = dir.File("w" + std::to_string(grosor) + ".igc");
    ASSERT_TRUE(v.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
    const std::string texto = test::Read_File(f);
    const std::string registro = "LXSX     WIDTH:" + std::to_string(grosor) + "\r\n";
    // Looks for the bare WIDTH: so that the record would be noticed in any form; the full line is
    // checked only for widths 1 and 3.
    EXPECT_EQ(texto.find("WIDTH:") != std::string::npos, grosor != 2);
    if (grosor != 2) EXPECT_NE(texto.find(registro), std::string::npos);
  }
}

TEST(Igc, RegisteredFieldsTravelWithTheirDeclarations) {
  // The returned id is used both to add the field and to check the reader, which must match the
  // declared name to the same registered field.
  const int id = Registra_Campo("TrkPnt:prueba_igc", "Test value", MAGNITUD_NINGUNA);
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena(v);
  v.Campos_Punto.Anyade_Campo(id, 3);
  DString error;
  ASSERT_TRUE(v.Gravate_Como(dir.File("c.igc").c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(dir.File("c.igc"));
  EXPECT_NE(texto.find("LXSX FIELD:TrkPnt:prueba_igc,Test value,0\r\nI033639VAR4041SIU4244>00\r\n"),
            std::string::npos);
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("c.igc").c_str(), error, nullptr));
  ASSERT_EQ(w.Campos_Punto.Num_Elems(), 3);
  EXPECT_EQ(w.Campos_Punto.Elem(2).Id, id);
}

TEST(Igc, ReadingRules) {
  test::Temp_Dir dir;
  const std::string f = dir.File("r.igc");
  // The header uses variants the program does not write itself: DATE: and a flight number after
  // the date, upper-case TIMEZONE, an unknown H record and a comment in an L record.
  const std::string cabecera = "AXXX  FLARM unit |detail | more\r\nHFDTEDATE:100521,01\r\nHFTZOTIMEZONE:2\r\n"
                               "HFFTYFRTYPE:Some logger\r\nLXCT this is a comment\r\n";
  // The fix at second 1 has X for a hemisphere and is dropped. The one at second 2 is kept despite
  // its extra text. One empty line is skipped, but two in a row end the reading, so second 4 is
  // not reached.
  test::Write_File(f, cabecera +
                          "B1200004130000N00215000EA0100001010\r\n"
                          "B1200014130000X00215000EA0100001010\r\n"
                          "B1200024130000N00215000EA0100001010extra\r\n"
                          "\r\n"
                          "B1200034130000N00215000EA0100001010\r\n"
                          "\r\n\r\n"
                          "B1200044130000N00215000EA0100001010\r\n");
  TVolGPS v(nullptr);
  DString error;
  // Abre returns true and still fills the error text: a bad fix is reported but does not make the
  // file fail.
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error reading IGC points");
  ASSERT_EQ(v.Num_Puntos(), 3);  // the bad fix dropped; two empty lines end the file
  // No point count in a file of another recorder: the fixes still share one block.
  EXPECT_TRUE(v.Puntos.Es_Contiguo());
  EXPECT_EQ(v.Punto(0).Hora, Fecha(2021, 5, 10, 12, 0, 0));
  EXPECT_STREQ(v.Id_Registrador.Texto(), "FLARM unit");
  // Only the first bar separates the two identifiers, and the blank before it is trimmed; later
  // bars stay in the second one.
  EXPECT_STREQ(v.Id_Registrador_2.Texto(), "detail | more");
  EXPECT_DOUBLE_EQ(v.Desfase_Horario.Segundos(), -7200);
  EXPECT_STREQ(v.Datos_IGC.Otros_H.Texto(), "HFFTYFRTYPE:Some logger\r\n");
  // Only the L is removed, so the rest of the record, XCT included, counts as comment text.
  EXPECT_STREQ(v.Comentarios.Texto(), "XCT this is a comment");
  EXPECT_FALSE(v.Datos_IGC.B_Misma_Longitud);

  test::Write_File(f, "AXSX\r\nB1200004130000N00215000EA0100001010\r\n");
  TVolGPS w(nullptr);
  EXPECT_FALSE(w.Abre(f.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Record HFDTE is necesary in the file to select a date");

  // Header-only reading stops at a bounds record of four numbers.
  for (const char* caja : {"LXSX COORDBOX:2.0,41.0,3.0,42.0", "LXSX COORDBOX:2.0,41.0,3.0"}) {
    test::Write_File(f, std::string("AXSX\r\nHFDTE100521\r\n") + caja + "\r\nI00\r\nB1200004130000N00215000EA0100001010\r\n");
    TVolGPS l(nullptr);
    // The last argument, 1, asks for header-only reading. With three numbers the bounds are not
    // accepted, so reading goes on and the fix is loaded.
    ASSERT_TRUE(l.Abre_Ex(f.c_str(), error, nullptr, 1));
    // The two records are 31 and 26 characters long, so the limit of 30 tells them apart.
    const bool cuatro = std::string(caja).size() > 30;
    EXPECT_EQ(l.Num_Puntos(), cuatro ? 0 : 1) << caja;
    if (cuatro) {
      ASSERT_TRUE(l.Limites.Valido);
      EXPECT_NEAR(l.Limites.Esquina2.Y(), 42.0, 1e-9);
    }
  }
}

// The declaration's C records become the track's task route: the take-off and
// landing placeholders at 0/0 are dropped, points west and south are kept.
TEST(Igc, TaskDeclarationBecomesTheTaskRoute) {
  test::Temp_Dir dir;
  const std::string f = dir.File("t.igc");
  test::Write_File(f,
                   "AXSX\r\nHFDTE100521\r\n"
                   "C100521120000100521000103TASK\r\n"
                   "C0000000N00000000ETAKEOFF\r\n"
                   "C4130000N00215000ESTART\r\n"
                   "C4130000S00215000WSOUTHWEST\r\n"
                   "C0000000N00000000ELANDING\r\n"
                   "B1200004130000N00215000EA0100001010\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr)) << error.Texto();
  // The cast gives null both when there is no task and when it is not a TRuta, so it is checked
  // before use.
  auto* tarea = dynamic_cast<TRuta*>(v.Ruta_Tarea);
  ASSERT_NE(tarea, nullptr);
  ASSERT_EQ(tarea->Num_Balizas(), 2);
  EXPECT_STREQ(tarea->Baliza(0).Nombre_Baliza.Texto(), "START");
  EXPECT_STREQ(tarea->Baliza(1).Nombre_Baliza.Texto(), "SOUTHWEST");
  // 4130000S is 41 degrees 30.000 minutes south, hence -41.5; 00215000W likewise gives -2.25.
  EXPECT_NEAR(tarea->Baliza(1).Coord.Latitud, -41.5, 1e-6);
  EXPECT_NEAR(tarea->Baliza(1).Coord.Longitud, -2.25, 1e-6);
  EXPECT_EQ(v.Num_Puntos(), 1);
}

TEST(Igc, OwnSignatureVerifiesAndCatchesChanges) {
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena(v);
  // Must come before the save: without this mark the writer adds no G record, as the first test
  // checks.
  v.Marca_Para_Firmar_IGC();
  DString error;
  ASSERT_TRUE(v.Gravate_Como(dir.File("s.igc").c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(dir.File("s.igc"));
  // Adding 2 skips the line break, so g is the start of the record and the signed body keeps its
  // final CR LF. If nothing is found the unsigned sum wraps round, which is why the check compares
  // with npos + 2.
  const size_t g = texto.find("\r\nGAA23DE95") + 2;
  ASSERT_NE(g, std::string::npos + 2);
  const std::string registro = texto.substr(g);
  // 9 + 256 characters in lines of 70, 68, 68 and 62 (with their "G"s).
  ASSERT_EQ(registro.size(), 70u + 2 + 68 + 2 + 68 + 2 + 62);
  EXPECT_EQ(registro.substr(70, 3), "\r\nG");
  EXPECT_EQ(registro.substr(140, 3), "\r\nG");
  EXPECT_EQ(registro.substr(210, 3), "\r\nG");
  EXPECT_NE(registro.back(), '\n');

  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("s.igc").c_str(), error, nullptr));
  EXPECT_TRUE(w.Firmado);
  EXPECT_TRUE(w.Firma_Propia);
  EXPECT_TRUE(w.IGC_Original.Es_Vacia());

  std::string cambiado = texto;
  // One letter is replaced by another, so the length and layout stay the same and only the
  // signature can tell. The file still opens, but as unsigned and with its G record cleared.
  cambiado[texto.find("Ana Pilot")] = 'E';
  test::Write_File(dir.File("m.igc"), cambiado);
  TVolGPS m(nullptr);
  ASSERT_TRUE(m.Abre(dir.File("m.igc").c_str(), error, nullptr));
  EXPECT_FALSE(m.Firmado);
  EXPECT_FALSE(m.Firma_Propia);
  EXPECT_TRUE(m.Registro_G.Es_Vacia());

  TFirmaVetraIGC firma;
  const std::string cuerpo = texto.substr(0, g);
  // Blanks and tabs after the record do not spoil the check.
  EXPECT_TRUE(firma.Comprueba(cuerpo.data(), int(cuerpo.size()), (registro + " \t").c_str()));
  std::string minuscula = registro;
  // The search starts at 9 to pass over the GAA23DE95 prefix, so the altered letter is a signature
  // digit. Lower-case digits are refused.
  const size_t letra = minuscula.find_first_of("ABCDEF", 9);
  ASSERT_NE(letra, std::string::npos);
  minuscula[letra] = char(minuscula[letra] + 32);
  EXPECT_FALSE(firma.Comprueba(cuerpo.data(), int(cuerpo.size()), minuscula.c_str()));
  EXPECT_FALSE(TFirmaVetraIGC::Es_Firma_Propia("GAA23DE97"));
  EXPECT_FALSE(TFirmaVetraIGC::Es_Firma_Propia("HAA23DE95"));
}

// The carried key: n, e, p, q, d, d mod (p-1), d mod (q-1), q^-1 mod p as
// unsigned big-endian numbers of 128, 8, 64, 64, 128, 64, 64 and 64 bytes,
// one consistent 1024-bit pair.
TEST(Igc, TheSigningKeyIsOneConsistent1024BitPair) {
  using CryptoPP::Integer;
  static const size_t tam[8] = {128, 8, 64, 64, 128, 64, 64, 64};
  size_t total = 0;
  for (size_t t : tam) total += t;
  ASSERT_EQ(total, kLongitudClaveRSA);
  Integer v[8];
  // The comma expression adds tam[i] to pos before i advances, so each number starts where the
  // previous one ended. The sizes add up to 584 bytes, which the assertion above checks first.
  for (size_t i = 0, pos = 0; i < 8; pos += tam[i], ++i) v[i].Decode(Clave_RSA_IGC + pos, tam[i]);
  const Integer &n = v[0], &e = v[1], &p = v[2], &q = v[3], &d = v[4], &dp = v[5], &dq = v[6], &u = v[7];
  EXPECT_EQ(n.BitCount(), 1024u);
  EXPECT_EQ(p * q, n);
  // The least common multiple divides (p-1)(q-1), so this holds whichever of the two moduli d was
  // computed with.
  EXPECT_EQ((e * d) % CryptoPP::LCM(p - 1, q - 1), Integer::One());
  EXPECT_EQ(d % (p - 1), dp);
  EXPECT_EQ(d % (q - 1), dq);
  EXPECT_EQ((q * u) % p, Integer::One());
  // Signing with the holder's signer and checking with its verifier.
  TFirmaVetraIGC firma;
  const std::string cuerpo = "AXSXABC\r\nHFDTE140626\r\nB1000004200000N00100000EA0100001000\r\n";
  DString g;
  ASSERT_TRUE(firma.Firma(cuerpo.data(), int(cuerpo.size()), g));
  EXPECT_TRUE(firma.Comprueba(cuerpo.data(), int(cuerpo.size()), g.Texto()));
  // Drops the last digit and the line end, then puts 1 for 0: the body keeps its length and
  // differs in one character.
  const std::string otro = cuerpo.substr(0, cuerpo.size() - 3) + "1\r\n";
  EXPECT_FALSE(firma.Comprueba(otro.data(), int(otro.size()), g.Texto()));
}

TEST(Igc, OlderDigestRecordsAreCheckedByTheirOwnRule) {
  const std::string cuerpo = "AXSX\r\nHFDTE100521\r\n";
  const std::string con_sufijo = cuerpo + "316840527063158204";
  uint8_t d[16];
  MD5_Calcula(con_sufijo.data(), int(con_sufijo.size()), d);
  std::string hex;
  for (uint8_t b : d) {
    // The high half of each byte goes first, in capitals, so 0x3C becomes 3C and the 16 bytes give
    // 32 characters.
    hex += "0123456789ABCDEF"[b >> 4];
    hex += "0123456789ABCDEF"[b & 15];
  }
  TFirmaVetraIGC firma;
  // The digest is split after 10 characters and the remaining 22 go on a second line with its own
  // G. The check must leave out that line break and G.
  const std::string g = "GAA23DE96" + hex.substr(0, 10) + "\r\nG" + hex.substr(10);
  EXPECT_TRUE(firma.Comprueba(cuerpo.data(), int(cuerpo.size()), g.c_str()));
  // One byte less drops the final line feed from the body, enough to change the digest.
  EXPECT_FALSE(firma.Comprueba(cuerpo.data(), int(cuerpo.size() - 1), g.c_str()));
  std::string minusculas = g;
  for (char& c : minusculas)
    if (c >= 'A' && c <= 'F') c = char(c + 32);
  EXPECT_FALSE(firma.Comprueba(cuerpo.data(), int(cuerpo.size()), minusculas.c_str()));
}

TEST(Igc, AnotherRecordersSignedFileIsSavedBackUnchanged) {
  test::Temp_Dir dir;
  // Holds records the writer would not produce from the track's members alone, among them an H
  // line of unknown type and an FXA field, so an equal copy shows that the original text is kept.
  const std::string original =
      "AXXXABC Logger\r\nHFDTE100521\r\nHFPLTPILOT:Someone\r\nHFXYZOTHER:kept\r\nI013638FXA\r\n"
      "B1200004130000N00215000EA0100001010123\r\nB1200024130100N00215100EA0100101011123\r\n"
      "GREJNGJPPQEZJIIUW\r\nGQQFJSHHYUQHGLKJ\r\n";
  test::Write_File(dir.File("f.igc"), original);
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(dir.File("f.igc").c_str(), error, nullptr));
  EXPECT_TRUE(v.Firmado);
  EXPECT_FALSE(v.Firma_Propia);
  ASSERT_TRUE(v.Gravate_Como(dir.File("g.igc").c_str(), error, nullptr));
  EXPECT_EQ(test::Read_File(dir.File("g.igc")), original);
}

TEST(Igc, ZippedIgcOpens) {
  test::Temp_Dir dir;
  TVolGPS v(nullptr);
  Llena(v);
  DString error;
  ASSERT_TRUE(v.Gravate_Como(dir.File("z.igc").c_str(), error, nullptr));
  // The entry inside the archive has a different name from the archive, so opening must not depend
  // on the two matching.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("z.igz").c_str(), "other.igc", dir.File("z.igc").c_str()));
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("z.igz").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(w.Num_Puntos(), 3);
  EXPECT_STREQ(w.Nombre_Piloto.Texto(), "Ana Pilot");
}

TEST(Igc, SmallHelpers) {
  EXPECT_EQ(Horas_Zona(-7200), -2);
  EXPECT_EQ(Horas_Zona(5400), 1);
  // Halves are cut toward zero: -5400 seconds are -1.5 hours and give -1, not -2.
  EXPECT_EQ(Horas_Zona(-5400), -1);
  EXPECT_EQ(Digito_IGC(9), '9');
  EXPECT_EQ(Digito_IGC(12), 'C');
  // Digits go past 9 with letters, A being 10 and Z 35. Lower case is accepted when reading, and
  // any other character such as the hyphen gives -1.
  EXPECT_EQ(Valor_Digito_IGC('c'), 12);
  EXPECT_EQ(Valor_Digito_IGC('Z'), 35);
  EXPECT_EQ(Valor_Digito_IGC('-'), -1);
}

}  // namespace
