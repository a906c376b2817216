// The EXIF block of JPEG files: tag keys and names, dates and positions read
// from files that exiftool wrote in both byte orders, every error text of the
// reader on hand-made blocks, the rationals of a new position, the layout of
// a block written for a photo that had none, round trips read back by
// exiftool and exiv2 with the image data unchanged, the faults of the old
// writer (a JFIF APP0 lost, a stale interoperability pointer, a negative
// altitude, an oversized block) and hostile offsets and lengths; blocks whose
// length field is wrong, saves that cannot be made and what killed saves left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Dib_ig.h"
#include "Fichero_qor.h"
#include "Jpeg_exif.h"
#include "Jpeg_png_ig.h"
#include "Punt_coords.h"
#include "Test_util.h"

namespace {

std::string Fixture_Foto(const char* nombre) { return test::Fixture(std::string("fotos/") + nombre); }

// Asks the shell whether a command of this name can be run; its exit status is 0 only when it is
// found. Tests that need an outside tool skip themselves on false instead of failing.
bool Hay_Programa(const char* nombre) {
  const std::string orden = std::string("command -v ") + nombre + " >/dev/null 2>&1";
  return std::system(orden.c_str()) == 0;
}

// Runs a shell command and gathers its standard output. Line ends at the tail are cut, so a
// one-line answer compares equal to a plain literal. The exit status is dropped, and a command
// that cannot be started gives an empty string, the same as one that prints nothing.
std::string Salida(const std::string& orden) {
  std::string out;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// With -n the values come as plain numbers and with -s3 without their tag names, so "41.5" is the
// whole answer. A tag the file lacks gives an empty string. The file name goes between single
// quotes and so must not hold one.
std::string Exiftool(const std::string& fichero, const std::string& tags) {
  return Salida("exiftool -n -s3 -m " + tags + " '" + fichero + "' 2>/dev/null");
}

// Bytes of the file after its APP1 segment (the image data and the rest).
std::string Tras_APP1(const std::string& bytes) {
  // Starts past the two bytes of SOI and hops from marker to marker.
  size_t p = 2;
  while (p + 4 <= bytes.size() && uint8_t(bytes[p]) == 0xFF) {
    // The length is big-endian and counts its own two bytes but not the marker, so the next marker
    // is at p + 2 + l: an APP0 of length 16 at 2 leads to 20.
    const size_t l = (uint8_t(bytes[p + 2]) << 8) | uint8_t(bytes[p + 3]);
    // The length field is taken as right here, so this helper suits fixtures and files that Graba
    // has written, not the blocks with altered lengths.
    if (uint8_t(bytes[p + 1]) == 0xE1) return bytes.substr(p + 2 + l);
    p += 2 + l;
  }
  // No APP1 before the first byte that is not a marker, or before the end: an empty string, which
  // a comparison with real image data will not match.
  return "";
}

// The image of a file without EXIF: everything after SOI.
std::string Imagen_Base() { return test::Read_File(Fixture_Foto("foto_sin_exif.jpg")).substr(2); }

// Without its leading JFIF APP0 segment.
std::string Sin_APP0(const std::string& s) {
  // The base photo opens with APP0. Once a block is written after it, the APP0 lies before the
  // APP1 and is no longer part of what Tras_APP1 returns, so the expected bytes must lose it too.
  if (s.size() < 4 || uint8_t(s[0]) != 0xFF || uint8_t(s[1]) != 0xE0) return s;
  return s.substr(2 + ((uint8_t(s[2]) << 8) | uint8_t(s[3])));
}

// A JPEG with the given APP1 payload before the image.
std::string Jpeg_Con_APP1(const std::string& payload) {
  std::string j = "\xFF\xD8\xFF\xE1";
  // The length field covers itself as well as the payload, hence the 2. Its 16 bits allow a
  // payload of at most 65533 bytes.
  j += char((payload.size() + 2) >> 8);
  j += char((payload.size() + 2) & 0xFF);
  return j + payload + Imagen_Base();
}

// A little TIFF writer for hand-made blocks.
struct Tiff {
  // True writes big-endian numbers ("MM"), false little-endian ("II"). It must be set before
  // Cabecera, since the numbers already in b are not turned round.
  bool mm = false;
  // The block from its TIFF header on, without the Exif mark; every offset inside a block counts
  // from the start of this string.
  std::string b;
  void U16(uint16_t v) {
    if (mm) {
      b += char(v >> 8);
      b += char(v);
    } else {
      b += char(v);
      b += char(v >> 8);
    }
  }
  void U32(uint32_t v) {
    if (mm) {
      for (int i = 3; i >= 0; --i) b += char(v >> (8 * i));
    } else {
      for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
    }
  }
  // One 12-byte directory entry. The value goes out as a 32-bit number, which for II also reads
  // correctly as a SHORT: 1 becomes 01 00 00 00. For MM a SHORT sits in the first two bytes of the
  // field, so a non-zero one would have to be passed shifted left by 16.
  void Entrada(uint16_t tag, uint16_t tipo, uint32_t cuenta, uint32_t valor) {
    U16(tag);
    U16(tipo);
    U32(cuenta);
    U32(valor);
  }
  // The default 8 is the size of the header itself (2 + 2 + 4 bytes), which puts IFD0 straight
  // after it.
  void Cabecera(uint32_t ifd0 = 8) {
    b += mm ? "MM" : "II";
    U16(42);
    U32(ifd0);
  }
  // The explicit length 6 keeps the two zero bytes, at which a plain literal would end.
  std::string Payload() const { return std::string("Exif\0\0", 6) + b; }
};

// The datum table is loaded once for the whole suite because positions are read and written with a
// named datum. Each test has a temporary folder of its own.
class JpegExif : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::Carga_Datums(); }
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    const std::string f = dir_.File(nombre);
    test::Write_File(f, bytes);
    return f;
  }
  test::Temp_Dir dir_;
};

// Outside the GPS directory a tag is looked up by its number with the two bytes exchanged: 0x9003
// becomes 0x0390, which is 912, and 0x8769 becomes 0x6987, which is 27015. GPS tags keep their
// plain numbers, so latitude is simply 2.
TEST_F(JpegExif, KeysExchangeTheTagBytesOutsideTheGpsIfdAndNameTheTags) {
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(Fixture_Foto("foto_ii.jpg").c_str(), error)) << error.Texto();
  EXPECT_EQ(Clave_Exif(0x9003), 912);
  EXPECT_EQ(Clave_Exif(0x8769), 27015);
  const int fecha = e.Busca_Tag(EXIF_IFD_EXIF, 912);
  ASSERT_GE(fecha, 0);
  EXPECT_STREQ(e.Tag(fecha)->Nombre(), "Date Time Original");
  DString texto;
  e.Tag(fecha)->Texto_Valor(texto);
  EXPECT_STREQ(texto.Texto(), "2024:05:01 12:00:00");
  ASSERT_GE(e.Busca_Tag(EXIF_IFD0, 27015), 0);
  EXPECT_STREQ(e.Tag(e.Busca_Tag(EXIF_IFD0, 27015))->Nombre(), "EXIF IFD Pointer");
  // Latitude, longitude and altitude, each with its reference tag just before it: 1 and 2, 3 and
  // 4, 5 and 6.
  for (int k : {1, 2, 3, 4, 5, 6}) EXPECT_GE(e.Busca_Tag(EXIF_IFD_GPS, k), 0) << k;
  const int lat = e.Busca_Tag(EXIF_IFD_GPS, 2);
  EXPECT_STREQ(e.Tag(lat)->Nombre(), "GPS-Latitude");
  e.Tag(lat)->Texto_Valor(texto);
  EXPECT_STREQ(texto.Texto(), "41\xC2\xBA 30' 0'' ");
  EXPECT_STREQ(e.Tag(e.Busca_Tag(EXIF_IFD0, Clave_Exif(0x010F)))->Nombre(), "Make");
  // The thumbnail IFD.
  EXPECT_GT(e.Num_Tags_IFD(EXIF_IFD1), 0);
  // These are keys, not tag numbers: 258 is 0x0102, the exchanged form of 0x0201, the thumbnail's
  // offset. The length tag 0x0202 is the same either way round, 514.
  EXPECT_GE(e.Busca_Tag(EXIF_IFD1, 258), 0);
  EXPECT_GE(e.Busca_Tag(EXIF_IFD1, 514), 0);
  // ASCII data always ends in a zero byte.
  for (int i = 0; i < e.Num_Tags(); ++i) EXPECT_EQ(e.Tag(i)->Datos.back(), 0);
}

// The two photos differ in more than byte order: the MM one lies south, west and below sea level,
// so its signs must come from the reference tags.
TEST_F(JpegExif, DatesAndPositionsInBothByteOrders) {
  struct Caso {
    const char* fichero;
    double lat, lon, alt;
    int hora, minuto;
  } casos[] = {{"foto_ii.jpg", 41.5, 2.25, 120, 12, 0}, {"foto_mm.jpg", -33.25, -70.5, -15, 12, 30}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(Fixture_Foto(c.fichero).c_str(), error)) << error.Texto();
    TPuntoCoord p;
    ASSERT_TRUE(e.Lee_Posicion(p, error)) << error.Texto();
    EXPECT_NEAR(p.Latitud, c.lat, 1e-9);
    EXPECT_NEAR(p.Longitud, c.lon, 1e-9);
    // The altitude is a float in the point, so it is compared at float precision, while the
    // degrees are held to 1e-9.
    EXPECT_FLOAT_EQ(p.Altitud, float(c.alt));
    TTempsLocal t;
    ASSERT_TRUE(e.Lee_Fecha(t, error));
    EXPECT_EQ(t.Anyo, 2024);
    EXPECT_EQ(t.Mes, 5);
    EXPECT_EQ(t.Dia, 1);
    EXPECT_EQ(t.Hora, c.hora);
    EXPECT_EQ(t.Minuto, c.minuto);
  }
}

TEST_F(JpegExif, ErrorTextsOfTheReader) {
  // A block with a single orientation entry whose type is the only thing that varies, so a refusal
  // can come only from the type. Type 11 must be accepted and type 12 refused, the latter in both
  // byte orders.
  auto ifd_simple = [](bool mm, uint16_t tipo) {
    Tiff t;
    t.mm = mm;
    t.Cabecera();
    t.U16(1);
    t.Entrada(0x0112, tipo, 1, 0);
    t.U32(0);
    return t.Payload();
  };
  std::string muchas;
  {
    Tiff t;
    t.Cabecera();
    // The entries are really there, all 1001 of them, so the reader has to refuse the count itself
    // and not a block that ends too soon.
    t.U16(1001);
    for (int i = 0; i < 1001; ++i) t.Entrada(0x0112, 3, 1, 1);
    t.U32(0);
    muchas = t.Payload();
  }
  std::string ifd1_enlazado;
  {
    Tiff t;
    t.Cabecera();
    t.U16(1);
    t.Entrada(0x0112, 3, 1, 1);
    // 26 is the header's 8 bytes, the count's 2, one entry of 12 and this link of 4.
    t.U32(26);  // IFD1 right after
    t.U16(1);
    t.Entrada(0x0103, 3, 1, 6);
    // IFD1 must be the last directory; any link other than zero after it is an error, even one
    // that leads back to a valid place such as IFD0 at 8.
    t.U32(8);  // a second link
    ifd1_enlazado = t.Payload();
  }
  std::string offset_ifd0;
  {
    Tiff t;
    // The header announces IFD0 at 10, and the first zero below fills bytes 8 and 9. The directory
    // at 10 is empty but well formed, so only its position is at fault.
    t.Cabecera(10);
    t.U16(0);
    t.U16(0);
    t.U32(0);
    offset_ifd0 = t.Payload();
  }
  struct Caso {
    const char* nombre;
    std::string bytes;
    bool resultado;
    // An empty text means that the error string is not compared.
    const char* error;
  } casos[] = {
      {"type 12", Jpeg_Con_APP1(ifd_simple(false, 12)), false, "Tagtype rang incorrecte"},
      {"type 12 MM", Jpeg_Con_APP1(ifd_simple(true, 12)), false, "Tagtype rang incorrecte"},
      {"type 11", Jpeg_Con_APP1(ifd_simple(false, 11)), true, ""},
      {"1001 entries", Jpeg_Con_APP1(muchas), false, "Error in EXIF: too many tags in an IFD"},
      {"IFD0 at 10", Jpeg_Con_APP1(offset_ifd0), false, "Error 0th IFD Offset"},
      {"IFD1 linked on", Jpeg_Con_APP1(ifd1_enlazado), false, "ptrNextIFD_2!=0 "},
      {"XMP first", Jpeg_Con_APP1("http://ns.adobe.com/xap/1.0/\0<x/>"), false, "Error in EXIF header"},
      {"not TIFF", Jpeg_Con_APP1(std::string("Exif\0\0XX*\0\x08\0\0\0", 14)), false, "Error TIF headder"},
      {"not 42", Jpeg_Con_APP1(std::string("Exif\0\0II\x2B\0\x08\0\0\0", 14)), false, "Error TIF headder"},
      {"no SOI", "GIF89a", false, "Error in SOI"},
      {"no APP1", "\xFF\xD8" + Imagen_Base(), true, "Error APP1 header"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = Escribe("caso.jpg", c.bytes);
    TJpegExif e;
    DString error;
    EXPECT_EQ(e.Lee(f.c_str(), error), c.resultado);
    if (*c.error) EXPECT_STREQ(error.Texto(), c.error);
    // A photo without EXIF is a success with no tags, although the error text is set. Callers must
    // go by the result and not by the text, since this is the state from which a first position
    // can be added.
    if (std::string(c.nombre) == "no APP1") EXPECT_EQ(e.Num_Tags(), 0);
  }
  TJpegExif e;
  DString error;
  EXPECT_FALSE(e.Lee(dir_.File("no_hay.jpg").c_str(), error));
  EXPECT_STREQ(error.Texto(), "File not found!");
}

TEST_F(JpegExif, AnApp1AfterTheFirstQuantisationTableIsNotLookedFor) {
  // SOI, DQT, APP1: the search ends after the DQT.
  std::string j = "\xFF\xD8\xFF\xDB";
  // A quantisation segment of the shortest useful kind: length 4, so two bytes of content. The
  // explicit size keeps the zeros in the string.
  j += std::string("\x00\x04\x00\x00", 4);
  j += "\xFF\xE1";
  // Just the six bytes of the Exif mark, with no TIFF header behind them. The file also ends
  // there, with no picture, since only the search for the block matters here.
  const std::string payload = Tiff{}.Payload();
  j += char((payload.size() + 2) >> 8);
  j += char(payload.size() + 2);
  j += payload;
  const std::string f = Escribe("dqt.jpg", j);
  TJpegExif e;
  DString error;
  EXPECT_TRUE(e.Lee(f.c_str(), error));
  EXPECT_EQ(e.Num_Tags(), 0);
}

TEST_F(JpegExif, PositionsWithoutGpsOrWithAnUnknownDatumFail) {
  TJpegExif e;
  DString error;
  TPuntoCoord p;
  // An object that has read nothing has no GPS directory and must say so instead of giving a
  // position of zero.
  EXPECT_FALSE(e.Lee_Posicion(p, error));
  EXPECT_STREQ(error.Texto(), "Error in the GPS sections...");
  e.Pon_Posicion(TPuntoCoord(2.25, 41.5, 0));
  // Replaces the datum that Pon_Posicion wrote. Key 18 is the map datum, type 2 is ASCII, and the
  // 8 counts the letters without a closing zero.
  e.Pon_Tag(EXIF_IFD_GPS, 18, 2, 8, "Tokyo-XY");
  EXPECT_FALSE(e.Lee_Posicion(p, error));
  EXPECT_STREQ(error.Texto(), "Unknown datum: Tokyo-XY");
  TTempsLocal t;
  EXPECT_FALSE(e.Lee_Fecha(t, error));
  EXPECT_STREQ(error.Texto(), "No EXIF date (0x9003 or 0x0132)");
  // Degrees out of range.
  const double fuera[3] = {95, 0, 0};
  // A known datum goes back first; otherwise the call below would fail on the datum and never
  // reach the check of the degrees.
  e.Pon_Tag(EXIF_IFD_GPS, 18, 2, 6, "WGS-84");
  // The tag is made with room for three rationals and no data, then filled through the pointer
  // Pon_Tag returns. 95 degrees is beyond the 90 a latitude can have.
  e.Pon_Tag(EXIF_IFD_GPS, 2, 5, 3, nullptr)->Pon_Racionales(fuera, 3);
  EXPECT_FALSE(e.Lee_Posicion(p, error));
  EXPECT_STREQ(error.Texto(), "Error in the GPS lat/lon values...");
}

TEST_F(JpegExif, PuttingAPositionGivesDegreesMinutesSecondsRationals) {
  TJpegExif e;
  ASSERT_TRUE(e.Pon_Posicion(TPuntoCoord(2.25, 41.5, 0)));
  // Lays a tag's data out as numerator, denominator, numerator and so on: Cuenta counts the
  // rationals, each two 32-bit numbers in the machine's own byte order. The copy through memcpy
  // avoids reading an int32_t at an unaligned address.
  auto racionales = [&](int clave) {
    const TTifTag* t = e.Tag(e.Busca_Tag(EXIF_IFD_GPS, clave));
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < 2 * t->Cuenta; ++i) {
      int32_t x;
      std::memcpy(&x, t->Datos.data() + 4 * i, 4);
      v.push_back(x);
    }
    return v;
  };
  // 41.5 degrees are 41/1, 30/1 and 0/1; whole values keep the denominator 1.
  EXPECT_EQ(racionales(2), (std::vector<int32_t>{41, 1, 30, 1, 0, 1}));
  EXPECT_EQ(racionales(4), (std::vector<int32_t>{2, 1, 15, 1, 0, 1}));
  EXPECT_EQ(racionales(6), (std::vector<int32_t>{0, 1}));
  EXPECT_STREQ(reinterpret_cast<const char*>(e.Tag(e.Busca_Tag(EXIF_IFD_GPS, 1))->Datos.data()), "N");
  EXPECT_STREQ(reinterpret_cast<const char*>(e.Tag(e.Busca_Tag(EXIF_IFD_GPS, 3))->Datos.data()), "E");
  const TTifTag* datum = e.Tag(e.Busca_Tag(EXIF_IFD_GPS, 18));
  // The count leaves out the closing zero, yet the data still holds one, which the string
  // comparison on the next line relies on.
  EXPECT_EQ(datum->Cuenta, 6u);
  EXPECT_STREQ(reinterpret_cast<const char*>(datum->Datos.data()), "WGS-84");
  // Adding GPS tags must also add the pointer to their directory in IFD0, without which no reader
  // would find them.
  EXPECT_GE(e.Busca_Tag(EXIF_IFD0, Clave_Exif(0x8825)), 0);
  // Rationals: thousandths when there is a fraction.
  TTifTag t;
  t.Tipo = 5;
  t.Cuenta = 2;
  // Makes room for Cuenta values of Tipo before they are filled in, so both fields have to be set
  // first.
  t.Pon_Datos(nullptr);
  const double v[2] = {12.3456, 7.0000001};
  t.Pon_Racionales(v, 2);
  double r[2];
  ASSERT_EQ(t.Racionales(r, 2), 2);
  // Cut to thousandths, not rounded: 12.3456 is kept as 12.345, not 12.346. In the same way
  // 7.0000001 comes back as exactly 7.
  EXPECT_DOUBLE_EQ(r[0], 12.345);
  EXPECT_DOUBLE_EQ(r[1], 7.0);
  DString texto;
  t.Texto_Valor(texto);
  // The values of a tag are run together with no separator between them.
  EXPECT_STREQ(texto.Texto(), "12.34507");
}

TEST_F(JpegExif, WrittenPositionsReadBackWithinAThousandthOfASecond) {
  // Longitude, latitude, altitude. The places cover both hemispheres each way, fractions of a
  // second, and a point close to the pole and to the 180 degree meridian.
  const double lugares[][3] = {{2.25, 41.5, 0}, {-3.7038123, 40.4167754, 657.25}, {151.2093, -33.8688, 58},
                               {-179.99, -89.5, 0}};
  for (const auto& l : lugares) {
    const std::string f = Escribe("ida.jpg", test::Read_File(Fixture_Foto("foto_sin_exif.jpg")));
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(f.c_str(), error));
    e.Pon_Posicion(TPuntoCoord(l[0], l[1], float(l[2])));
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
    TJpegExif r;
    ASSERT_TRUE(r.Lee(f.c_str(), error)) << error.Texto();
    TPuntoCoord p;
    ASSERT_TRUE(r.Lee_Posicion(p, error)) << error.Texto();
    // Seconds are kept to the thousandth, which bounds the loss: 3.7038123 degrees are 3 degrees,
    // 42 minutes and 13.72428 seconds, stored as 13.724, an error of 0.00028 seconds. Dividing by
    // 3600 turns the limit into degrees.
    EXPECT_NEAR(p.Longitud, l[0], 0.001 / 3600);
    EXPECT_NEAR(p.Latitud, l[1], 0.001 / 3600);
    EXPECT_NEAR(p.Altitud, l[2], 0.001);
  }
}

TEST_F(JpegExif, APhotoWithoutExifGetsTheBlockLaidOutInOrder) {
  const std::string f = Escribe("nueva.jpg", test::Read_File(Fixture_Foto("foto_sin_exif.jpg")));
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(f.c_str(), error));
  EXPECT_EQ(e.Num_Tags(), 0);
  e.Pon_Posicion(TPuntoCoord(2.25, 41.5, 0));
  ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  TJpegExif r;
  ASSERT_TRUE(r.Lee(f.c_str(), error)) << error.Texto();
  std::vector<std::pair<int, int>> orden;
  // Numero gives the tag number as the standard writes it, not the exchanged key that Busca_Tag
  // takes.
  for (int i = 0; i < r.Num_Tags(); ++i) orden.emplace_back(r.Tag(i)->IFD, r.Tag(i)->Numero());
  // The first number of each pair is the directory: 0 for IFD0, 1 for EXIF, 2 for GPS. The order
  // is part of what is checked, and it is not ascending: the GPS pointer precedes the EXIF
  // pointer.
  const std::vector<std::pair<int, int>> esperado = {
      {0, 0x8825}, {0, 0x8769}, {1, 0x0132}, {1, 0x9003}, {1, 0x9004}, {1, 0x0131}, {2, 0}, {2, 1},
      {2, 2},      {2, 3},      {2, 4},      {2, 5},      {2, 6},      {2, 18}};
  EXPECT_EQ(orden, esperado);
  EXPECT_EQ(r.Num_Tags_IFD(EXIF_IFD1), 0);
  DString texto;
  r.Tag(r.Busca_Tag(EXIF_IFD_EXIF, Clave_Exif(0x0131)))->Texto_Valor(texto);
  EXPECT_STREQ(texto.Texto(), "Senderix");
  // The dates are the time of saving.
  TTempsLocal t;
  ASSERT_TRUE(r.Lee_Fecha(t, error));
  // Two minutes leave room for a slow run between saving and this comparison.
  EXPECT_LT(std::fabs(t.Diferencia(TTempsLocal::Ahora()).Segundos()), 120.0);
  // The JFIF APP0 stays first; the image after the block is the old one, byte for byte.
  const std::string escrito = test::Read_File(f);
  EXPECT_EQ(escrito.substr(2, 4), std::string("\xFF\xE0\x00\x10", 4));
  EXPECT_EQ(Tras_APP1(escrito), Sin_APP0(Imagen_Base()));
  // The outside check comes last so that a machine without exiftool still runs everything above
  // it.
  if (!Hay_Programa("exiftool")) GTEST_SKIP() << "exiftool is missing";
  EXPECT_EQ(Exiftool(f, "-GPSLatitude"), "41.5");
  EXPECT_EQ(Exiftool(f, "-GPSLongitude"), "2.25");
  EXPECT_EQ(Exiftool(f, "-Software"), "Senderix");
}

TEST_F(JpegExif, RoundTripsReadBackInExiftoolAndExiv2) {
  if (!Hay_Programa("exiftool")) GTEST_SKIP() << "exiftool is missing";
  for (const char* nombre : {"foto_ii.jpg", "foto_mm.jpg"}) {
    SCOPED_TRACE(nombre);
    const std::string original = Fixture_Foto(nombre);
    const std::string f = Escribe(nombre, test::Read_File(original));
    // Taken from the fixture before anything is written. foto_mm.jpg has no thumbnail, so there
    // the comparison further down is between two empty answers.
    const std::string antes_miniatura = Salida("exiftool -b -ThumbnailImage '" + original + "'");
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(f.c_str(), error)) << error.Texto();
    TPuntoCoord p;
    ASSERT_TRUE(e.Lee_Posicion(p, error));
    // Steps that are exact in binary and in whole seconds, so rounding cannot hide an error: 41.5
    // becomes 41.625, which is 41 degrees, 37 minutes and 30 seconds.
    p.Latitud += 0.125;
    p.Longitud -= 0.25;
    e.Pon_Posicion(p);
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
    const std::string escrito = test::Read_File(f);
    // Only the block may change; whatever follows it must be the same bytes as in the fixture.
    EXPECT_EQ(Tras_APP1(escrito), Tras_APP1(test::Read_File(original)));
    // The JFIF APP0 stays in front of the block.
    EXPECT_EQ(escrito.substr(2, 4), std::string("\xFF\xE0\x00\x10", 4));
    EXPECT_NEAR(std::stod(Exiftool(f, "-GPSLatitude")), p.Latitud, 1e-6);
    EXPECT_NEAR(std::stod(Exiftool(f, "-GPSLongitude")), p.Longitud, 1e-6);
    // exiftool gives the altitude signed by its reference.
    EXPECT_NEAR(std::stod(Exiftool(f, "-GPSAltitude")), p.Altitud, 1e-3);
    EXPECT_EQ(Exiftool(f, "-DateTimeOriginal"), Exiftool(original, "-DateTimeOriginal"));
    EXPECT_EQ(Salida("exiftool -b -ThumbnailImage '" + f + "'"), antes_miniatura);
    // No pointer into a directory that was not carried.
    EXPECT_EQ(Exiftool(f, "-InteropIndex"), "");
    // grep -c prints the number of matching lines, so "0" means that exiftool's validation had no
    // complaint. Its error output is joined in so that warnings are counted as well.
    EXPECT_EQ(Salida("exiftool -validate -warning -a -s3 '" + f + "' 2>&1 | grep -ci 'bad\\|invalid\\|error'"), "0");
    if (Hay_Programa("exiv2")) {
      const std::string ex = Salida("exiv2 -pa '" + f + "' 2>&1");
      EXPECT_NE(ex.find("Exif.GPSInfo.GPSLatitude"), std::string::npos) << ex;
      EXPECT_EQ(ex.find("Error"), std::string::npos) << ex;
    }
  }
}

// foto_canon.jpg is foto_ii.jpg after exiv2 set a camera maker's note (an IFD
// of its own whose offsets count from the TIFF header) with owner, firmware
// and serial number: a rewrite moves the note and must keep it readable.
TEST_F(JpegExif, AMakersNoteStaysReadableAfterTheBlockIsRewritten) {
  if (!Hay_Programa("exiftool")) GTEST_SKIP() << "exiftool is missing";
  const std::string original = Fixture_Foto("foto_canon.jpg");
  // Makes sure that exiftool can read the note in the fixture; without this, the comparisons after
  // the save could pass with two empty strings.
  ASSERT_EQ(Exiftool(original, "-Canon:OwnerName"), "Ana Puig");
  const std::string f = Escribe("foto_canon.jpg", test::Read_File(original));
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(f.c_str(), error)) << error.Texto();
  // The note has to be among the tags read, or the save would have nothing to carry over.
  ASSERT_GE(e.Busca_Tag(EXIF_IFD_EXIF, Clave_Exif(0x927C)), 0);
  e.Pon_Posicion(TPuntoCoord(2.5, 41.75, 12.0f));
  ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  EXPECT_NEAR(std::stod(Exiftool(f, "-GPSLatitude")), 41.75, 1e-6);
  // The model lies outside the note and shows that the ordinary tags survived along with it.
  for (const char* tag : {"-Canon:OwnerName", "-Canon:CanonFirmwareVersion", "-Canon:SerialNumber", "-Model"})
    EXPECT_EQ(Exiftool(f, tag), Exiftool(original, tag)) << tag;
  EXPECT_EQ(Salida("exiftool -validate -warning -a -s3 '" + f + "' 2>&1 | grep -ci 'bad\\|invalid\\|error'"), "0");
  EXPECT_EQ(Tras_APP1(test::Read_File(f)), Tras_APP1(test::Read_File(original)));
  if (Hay_Programa("exiv2")) {
    const std::string ex = Salida("exiv2 -pa '" + f + "' 2>&1");
    EXPECT_NE(ex.find("Ana Puig"), std::string::npos) << ex;
    EXPECT_EQ(ex.find("Error"), std::string::npos) << ex;
  }
}

TEST_F(JpegExif, BelowSeaLevelIsTheReferenceWithTheMagnitudeAndOldNegativeValuesStillRead) {
  TJpegExif e;
  e.Pon_Posicion(TPuntoCoord(35.5, 31.5, -430.5f));
  const TTifTag* ref = e.Tag(e.Busca_Tag(EXIF_IFD_GPS, 5));
  // Reference 1 means below sea level; the altitude itself is then stored as a positive number.
  EXPECT_EQ(ref->Datos[0], 1);
  double alt = 0;
  e.Tag(e.Busca_Tag(EXIF_IFD_GPS, 6))->Racionales(&alt, 1);
  EXPECT_DOUBLE_EQ(alt, 430.5);
  TPuntoCoord p;
  DString error;
  ASSERT_TRUE(e.Lee_Posicion(p, error));
  EXPECT_FLOAT_EQ(p.Altitud, -430.5f);
  // The old writer: reference 0 and a negative numerator.
  const uint8_t cero = 0;
  e.Pon_Tag(EXIF_IFD_GPS, 5, 1, 1, &cero);
  // -4305/10 is -430.5. The numerator has to be read as signed, and the reference 0 must not take
  // the sign away.
  const int32_t viejo[2] = {-4305, 10};
  e.Pon_Tag(EXIF_IFD_GPS, 6, 5, 1, viejo);
  ASSERT_TRUE(e.Lee_Posicion(p, error));
  EXPECT_FLOAT_EQ(p.Altitud, -430.5f);
}

TEST_F(JpegExif, ABlockTooLargeLeavesTheThumbnailOutThenFailsWithTheFileUntouched) {
  const std::string f = Escribe("grande.jpg", test::Read_File(Fixture_Foto("foto_ii.jpg")));
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(f.c_str(), error));
  std::string comentario(60000, 'x');
  // Type 7 is undefined bytes. 60000 of them fill most of the block but still fit.
  e.Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(0x9286), 7, uint32_t(comentario.size()), comentario.data());
  // With the thumbnail of foto_ii the block passes 65533 bytes only by a little.
  std::string relleno(65533 - 60000 - 1200, 'y');
  // The filler is 4333 bytes, which with the comment makes 64333 and leaves 1200 for the
  // directories, the other tags and the thumbnail. That is too little for all of them but enough
  // once the thumbnail goes.
  e.Pon_Tag(EXIF_IFD0, Clave_Exif(0x010E), 2, uint32_t(relleno.size()), relleno.data());
  ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  TJpegExif r;
  ASSERT_TRUE(r.Lee(f.c_str(), error)) << error.Texto();
  // The whole thumbnail directory must go, not just the picture, or its offset would point at
  // nothing.
  EXPECT_EQ(r.Num_Tags_IFD(EXIF_IFD1), 0);
  std::vector<uint8_t> mini;
  EXPECT_FALSE(r.Lee_Miniatura(mini));
  const std::string antes = test::Read_File(f);
  // Past 65533 bytes by itself, so leaving things out cannot help and the save has to be refused
  // before the photo is touched.
  std::string enorme(70000, 'z');
  r.Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(0x9286), 7, uint32_t(enorme.size()), enorme.data());
  EXPECT_FALSE(r.Graba(f.c_str(), error));
  EXPECT_STREQ(error.Texto(), "The EXIF block is too large to be written");
  EXPECT_EQ(test::Read_File(f), antes);
}

TEST_F(JpegExif, TheThumbnailIsCopiedOut) {
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(Fixture_Foto("foto_ii.jpg").c_str(), error));
  const std::string destino = dir_.File("mini.jpg");
  ASSERT_TRUE(e.Extrae_Miniatura(destino.c_str()));
  const std::string mini = test::Read_File(destino);
  ASSERT_GT(mini.size(), 4u);
  // The bytes copied out start with SOI, so they are a JPEG of their own.
  EXPECT_EQ(mini.substr(0, 2), "\xFF\xD8");
  TJpegExif sin;
  ASSERT_TRUE(sin.Lee(Fixture_Foto("foto_mm.jpg").c_str(), error));
  EXPECT_FALSE(sin.Extrae_Miniatura(dir_.File("nada.jpg").c_str()));
}

TEST_F(JpegExif, HostileOffsetsAndLengthsNeverReadOutsideTheBlock) {
  const std::string base = test::Read_File(Fixture_Foto("foto_ii.jpg"));
  // A fixed seed makes every run try the same 400 files, so a failure can be repeated.
  std::mt19937 azar(1234);
  size_t inicio = 0;
  while (inicio + 1 < base.size() && !(uint8_t(base[inicio]) == 0xFF && uint8_t(base[inicio + 1]) == 0xE1)) ++inicio;
  ASSERT_LT(inicio, base.size());
  const size_t largo = (uint8_t(base[inicio + 2]) << 8) | uint8_t(base[inicio + 3]);
  for (int i = 0; i < 400; ++i) {
    std::string m = base;
    const int cambios = 1 + int(azar() % 8);
    // Between one and eight bytes of the payload are overwritten. The marker and the length field
    // stay, so the reader still finds the block and meets the damage inside it.
    for (int k = 0; k < cambios; ++k) m[inicio + 4 + azar() % (largo - 2)] = char(azar());
    if (i % 5 == 0) m.resize(inicio + 4 + azar() % largo);  // cut inside the block
    const std::string f = Escribe("hostil.jpg", m);
    TJpegExif e;
    DString error;
    // No result is expected either way: a damaged block may be refused or read. What counts is
    // that each call returns, including the texts of all the tags and the rewriting of whatever
    // was read.
    if (e.Lee(f.c_str(), error)) {
      TPuntoCoord p;
      TTempsLocal t;
      e.Lee_Posicion(p, error);
      e.Lee_Fecha(t, error);
      std::vector<uint8_t> mini;
      e.Lee_Miniatura(mini);
      for (int k = 0; k < e.Num_Tags(); ++k) e.Tag(k)->Texto_Valor(error);
      e.Graba(f.c_str(), error);
    }
  }
}

// The picture of a JPEG file decoded whole, every row, by the program's reader.
std::string Pixeles(const std::string& fichero) {
  // Gives size and raw rows as one string, so that two pictures compare with a single ==. A file
  // that cannot be decoded gives a text starting with "undecodable", which the caller must rule
  // out for its reference picture.
  TDibIG img;
  DString error;
  if (!Lee_JPEG(fichero.c_str(), img, error)) return std::string("undecodable: ") + error.Texto();
  return std::to_string(img.Ancho()) + "x" + std::to_string(img.Alto()) + ":" +
         std::string(reinterpret_cast<const char*>(img.Bits()), size_t(img.Tamano_Bits()));
}

// foto_ii.jpg with relleno added to its APP1 payload and the length field
// then moved by mas bytes (or set to longitud), and the file cut at corte.
std::string APP1_Alterado(int mas, const std::string& relleno, int longitud = -1, size_t corte = std::string::npos) {
  const std::string base = test::Read_File(Fixture_Foto("foto_ii.jpg"));
  size_t p = 2;
  while (uint8_t(base[p + 1]) != 0xE1) p += 2 + ((uint8_t(base[p + 2]) << 8) | uint8_t(base[p + 3]));
  const size_t l = (uint8_t(base[p + 2]) << 8) | uint8_t(base[p + 3]);
  // longitud, when not negative, replaces the computed length. A negative mas still works:
  // converted to size_t it wraps round, and the sum wraps back, so -100 gives the true length less
  // 100.
  const size_t nueva = longitud >= 0 ? size_t(longitud) : l + relleno.size() + size_t(mas);
  std::string j = base.substr(0, p + 2);
  j += char(nueva >> 8);
  j += char(nueva & 0xFF);
  // The payload is copied whole whatever the length field claims, so with a wrong length the
  // declared end of the block and the real start of the picture come apart.
  j += base.substr(p + 4, l - 2) + relleno;
  j += base.substr(p + 2 + l);
  return j.substr(0, corte);
}

TEST_F(JpegExif, ABlockLengthThatIsWrongNeverCostsThePicture) {
  const std::string original = test::Read_File(Fixture_Foto("foto_ii.jpg"));
  const std::string imagen = Tras_APP1(original);
  const std::string pixeles = Pixeles(Fixture_Foto("foto_ii.jpg"));
  ASSERT_EQ(pixeles.rfind("undecodable", 0), std::string::npos) << pixeles;
  // Everything up to the end of the APP1, SOI and APP0 included. A file cut here has a complete
  // block and no picture at all.
  const size_t tamano_app1 = original.size() - imagen.size();
  struct Caso {
    const char* nombre;
    std::string bytes;
    // Whether a save is possible: false when there is no picture to be found after the block.
    bool graba;
  } casos[] = {
      {"ten bytes into the quantisation table", APP1_Alterado(10, ""), true},
      {"over the whole first quantisation table", APP1_Alterado(2 + 67, ""), true},
      {"past the end of the file", APP1_Alterado(0, "", 0xFFFF), true},
      {"a hundred bytes short", APP1_Alterado(-100, ""), true},
      {"right, after padding", APP1_Alterado(0, std::string(40, '\0')), true},
      {"right, after a picture of its own",
       APP1_Alterado(0, test::Read_File(Fixture_Foto("foto_sin_exif.jpg"))), true},
      {"past the end of a file with no picture", APP1_Alterado(0, "", 0xFFFF, tamano_app1), false},
  };
  // Both kinds of wrong length are tried, too long and too short, and two correct ones. In the
  // case of a whole JPEG inside the block, its markers must not be taken for the start of the
  // photo's own picture.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = Escribe("larga.jpg", c.bytes);
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(f.c_str(), error)) << error.Texto();
    e.Pon_Posicion(TPuntoCoord(2.5, 41.75, 12.0f));
    // When the picture cannot be found, the save must stop before it changes anything: same bytes,
    // and no temporary file left beside the photo.
    if (!c.graba) {
      EXPECT_FALSE(e.Graba(f.c_str(), error));
      EXPECT_EQ(std::string(error.Texto()),
                "Error in APP1 length: the picture after the EXIF block cannot be found; the photo was left unchanged");
      EXPECT_TRUE(test::Read_File(f) == c.bytes);
      EXPECT_FALSE(std::filesystem::exists(f + ".$$$"));
      continue;
    }
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
    // Every byte of the picture is there, and every row of it decodes as before.
    const std::string escrito = test::Read_File(f), tras = Tras_APP1(escrito);
    // Compared with == inside EXPECT_TRUE so that a failure prints the sizes and not the whole
    // binary strings. Any padding or stray bytes from the altered block must be gone too.
    EXPECT_TRUE(tras == imagen) << tras.size() << " bytes after the block, " << imagen.size() << " before";
    const std::string decodificado = Pixeles(f);
    EXPECT_TRUE(decodificado == pixeles) << decodificado.substr(0, 160);
    TJpegExif r;
    TPuntoCoord pos;
    ASSERT_TRUE(r.Lee(f.c_str(), error)) << error.Texto();
    ASSERT_TRUE(r.Lee_Posicion(pos, error)) << error.Texto();
    EXPECT_NEAR(pos.Latitud, 41.75, 1e-6);
  }
}

// Runs f in a child process (as an ordinary user when the tests run as root)
// and gives back what it wrote.
std::string En_Hijo_Sin_Privilegios(const std::function<std::string()>& f) {
  int tubo[2];
  if (::pipe(tubo) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tubo[0]);
    // Root ignores permission bits, so the child gives up its rights first; otherwise a read-only
    // file would be written without complaint.
    if (::geteuid() == 0 && ::setuid(65534) != 0) _exit(2);
    const std::string r = f();
    const ssize_t escrito = ::write(tubo[1], r.data(), r.size());
    // _exit and not exit: the child is a copy of the test process and must not run its clean-up,
    // which would include removing the parent's temporary folder. A short write counts as a
    // failure.
    _exit(escrito == ssize_t(r.size()) ? 0 : 3);
  }
  ::close(tubo[1]);
  // The parent closes its own write end before reading, or read would never report the end. It
  // empties the pipe before waiting, since a child blocked on a full pipe would not finish.
  std::string r;
  char b[512];
  ssize_t n;
  while ((n = ::read(tubo[0], b, sizeof b)) > 0) r.append(b, size_t(n));
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  // A child that crashed or left with a code other than 0 is reported by a fixed text, which
  // matches no expected message.
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "child failed";
  return r;
}

TEST_F(JpegExif, ASaveThatCannotBeMadeNamesTheFileAndTheReason) {
  const std::string bytes = test::Read_File(Fixture_Foto("foto_ii.jpg"));
  // The child may run as another user and must be able to pass through the temporary folder to
  // reach the photo.
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  struct Caso {
    const char* carpeta;
    // Each case closes one thing only: first the photo is read-only in an open folder, then the
    // photo is writable but its folder takes no new files.
    mode_t modo_carpeta, modo_foto;
    const char* motivo;  // after the file's name
  } casos[] = {
      {"lectura", 0755, 0444, " file is read only"},
      {"cerrada", 0555, 0666, ": Permission denied"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.carpeta);
    const std::string carpeta = dir_.File(c.carpeta);
    std::filesystem::create_directory(carpeta);
    const std::string f = carpeta + "/foto.jpg";
    test::Write_File(f, bytes);
    ASSERT_EQ(::chmod(f.c_str(), c.modo_foto), 0);
    // The folder's mode comes last because the photo has to be created while the folder is still
    // writable.
    ASSERT_EQ(::chmod(carpeta.c_str(), c.modo_carpeta), 0);
    const std::string texto = En_Hijo_Sin_Privilegios([&f] {
      TJpegExif e;
      DString error;
      // A failed read gets its own prefix, so that it cannot pass for the message of a failed
      // save.
      if (!e.Lee(f.c_str(), error)) return std::string("unread: ") + error.Texto();
      e.Pon_Posicion(TPuntoCoord(2.5, 41.75, 12.0f));
      if (e.Graba(f.c_str(), error)) return std::string("saved");
      return std::string(error.Texto());
    });
    const std::string esperado = c.modo_foto == 0444 ? "Cannot create file! Error, the " + f + c.motivo
                                                      : "Cannot create file! Error writing file " + f + c.motivo;
    EXPECT_EQ(texto, esperado);
    ::chmod(carpeta.c_str(), 0755);
    EXPECT_EQ(test::Read_File(f), bytes);
    EXPECT_FALSE(std::filesystem::exists(f + ".$$$"));
  }
}

TEST_F(JpegExif, WhatKilledSavesLeftGoesAtTheNextSaveInTheFolder) {
  const std::string bytes = test::Read_File(Fixture_Foto("foto_ii.jpg"));
  const std::string carpeta = dir_.File("fotos");
  std::filesystem::create_directory(carpeta);
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) test::Write_File(carpeta + "/" + n, bytes);
  const auto en = [&carpeta](const std::string& n) { return carpeta + "/" + n; };

  // A geotag of a.jpg killed while it wrote: its temporary and the backup
  // copy it had begun.
  pid_t pid = ::fork();
  if (pid == 0) {
    TFicheroQOR g;
    // In this mode the data goes to a temporary file, the name with .$$$ added, and takes the
    // photo's place on closing. That is why a process killed midway leaves the temporary behind.
    if (!g.Abre(en("a.jpg").c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) _exit(2);
    g.Graba_Bloque(bytes.data(), int64_t(bytes.size()));
    // Pushes the data out to the file before the kill, which gives no chance to flush or clean up.
    g.Vacia_Buffer();
    ::kill(::getpid(), SIGKILL);
    _exit(3);
  }
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  // The child must have died by the signal; an ordinary exit would mean that the file could not be
  // opened or the kill failed.
  ASSERT_TRUE(WIFSIGNALED(estado));
  ASSERT_TRUE(std::filesystem::exists(en("a.jpg.$$$")));
  test::Write_File(en("a.jpg.BAK.$$$"), bytes.substr(0, 1000));
  // Another copy of the program saving c.jpg right now.
  int listo[2], sigue[2];
  ASSERT_EQ(::pipe(listo), 0);
  ASSERT_EQ(::pipe(sigue), 0);
  pid = ::fork();
  if (pid == 0) {
    TFicheroQOR g;
    if (!g.Abre(en("c.jpg").c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) _exit(2);
    g.Graba_Bloque(bytes.data(), int64_t(bytes.size()));
    g.Vacia_Buffer();
    char x = 1;
    // Blocks here with c.jpg still open for writing until the parent has saved b.jpg and checked
    // the folder.
    if (::write(listo[1], &x, 1) != 1 || ::read(sigue[0], &x, 1) != 1) _exit(3);
    _exit(g.Cierra() ? 0 : 4);
  }
  char x = 0;
  // Waits for the child's byte; without it the save of b.jpg might run before c.jpg.$$$ exists.
  ASSERT_EQ(::read(listo[0], &x, 1), 1);
  // Names that are not a save's own: no file of theirs beside them.
  test::Write_File(en("notas.$$$"), "x");
  test::Write_File(en("b.jpg.tmp"), "x");
  // All of it from before this run, but for one written since it began (its
  // writer may not have locked it yet).
  test::Write_File(en("c.jpg.BAK.$$$"), "x");
  // c.jpg.BAK.$$$ is missing from this list on purpose: it keeps its present time and so counts as
  // written during this run. The others are set back one hour.
  for (const char* n : {"a.jpg.$$$", "a.jpg.BAK.$$$", "c.jpg.$$$", "notas.$$$", "b.jpg.tmp"}) {
    const timespec antes[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, en(n).c_str(), antes, 0), 0) << n;
  }

  // The next save in the folder: a geotag of b.jpg.
  TJpegExif e;
  DString error;
  ASSERT_TRUE(e.Lee(en("b.jpg").c_str(), error));
  e.Pon_Posicion(TPuntoCoord(2.5, 41.75, 12.0f));
  ASSERT_TRUE(e.Graba(en("b.jpg").c_str(), error)) << error.Texto();
  struct Caso {
    const char* nombre;
    // Only leftovers that are old, that nobody is writing and whose photo is beside them may go,
    // as with the two of a.jpg. c.jpg.$$$ is old but its writer is alive, c.jpg.BAK.$$$ is recent,
    // notas.$$$ has no file notas, and b.jpg.tmp has another ending.
    bool queda;
  } casos[] = {{"a.jpg.$$$", false}, {"a.jpg.BAK.$$$", false}, {"c.jpg.$$$", true},
               {"c.jpg.BAK.$$$", true}, {"notas.$$$", true},    {"b.jpg.tmp", true},
               {"b.jpg.$$$", false},    {"b.jpg.BAK", true}};
  for (const Caso& c : casos) EXPECT_EQ(std::filesystem::exists(en(c.nombre)), c.queda) << c.nombre;
  // The previous version stays as the backup; the other copy's save completes.
  EXPECT_EQ(test::Read_File(en("b.jpg.BAK")), bytes);
  // The killed save wrote only to its temporary, so the photo itself is whole.
  EXPECT_EQ(test::Read_File(en("a.jpg")), bytes);
  // Lets the child go on to close c.jpg. Its exit code 0 then shows that the clean-up did not take
  // the temporary away from under it.
  ASSERT_EQ(::write(sigue[1], &x, 1), 1);
  ::waitpid(pid, &estado, 0);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  EXPECT_EQ(test::Read_File(en("c.jpg")), bytes);
  EXPECT_FALSE(std::filesystem::exists(en("c.jpg.$$$")));
  for (int fd : {listo[0], listo[1], sigue[0], sigue[1]}) ::close(fd);
}

}  // namespace
