// dBase III tables: the byte layout against the published dBase III
// description, cells in place, growing, deleting, the in-memory copy and the
// code pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Avisos.h"
#include "Monitor_proc.h"
#include "Parser_dbf.h"
#include "Test_util.h"

namespace {

// Numbers in the header are stored low byte first. The cast to uint8_t matters where char is
// signed: 129 is stored as 81 00, and without the cast the 0x81 would widen to a negative number.
// Both bytes must lie inside b, as nothing here checks the range.
uint32_t U16(const std::string& b, size_t p) { return uint8_t(b[p]) | uint32_t(uint8_t(b[p + 1])) << 8; }
uint32_t U32(const std::string& b, size_t p) { return U16(b, p) | U16(b, p + 2) << 16; }

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the test goes on with whatever text s holds.
std::string Celda(TParserDBF& t, int r, int c) {
  DString s;
  EXPECT_TRUE(t.Lee_Dato(r, c, s));
  return s.Texto();
}

// Collects the warnings sent while it lives.
struct Avisos {
  std::vector<std::pair<int, std::string>> recibidos;
  TReceptorAvisos anterior;
  Avisos() {
    avisos::Reinicia_Repeticiones();
    // The lambda keeps a pointer to this object, so a collector must stay where it was built and
    // must not be copied. The text is copied into a std::string at once, so it does not depend on
    // how long the sender keeps its buffer.
    anterior = Pon_Receptor_Avisos([this](int c, const char* t, int) { recibidos.emplace_back(c, t); });
  }
  // Puts back the receiver that was there before. Without this, a later warning would call a
  // lambda whose object is gone.
  ~Avisos() { Pon_Receptor_Avisos(anterior); }
};

// A new table of the given columns (name, type, width).
struct Columna {
  const char* nombre;
  char tipo;
  int ancho;
};
// Fills in the name, type and width of each column and leaves the positions to Crea, which adds
// them up. The list is emptied first, so a table object can be used again. Widths are cut to one
// byte, so they must not exceed 255: 256 would become 0.
bool Crea_Tabla(TParserDBF& t, const std::string& fichero, std::vector<Columna> columnas) {
  t.Campos.Vacia();
  for (const auto& c : columnas) {
    TCampoDBF& campo = t.Campos.Nuevo_Elem();
    campo.Nombre_Columna = c.nombre;
    campo.Tipo = c.tipo;
    campo.Longitud = uint8_t(c.ancho);
  }
  DString error;
  const bool ok = t.Crea(fichero.c_str(), error);
  EXPECT_TRUE(ok) << error.Texto();
  return ok;
}

// A table of 3 records (A0 B0 / A1 B1 / A2 B2) in columns of widths 10/5/20.
void Tabla_Tres(TParserDBF& t, const std::string& fichero) {
  ASSERT_TRUE(Crea_Tabla(t, fichero, {{"NAME", 'C', 10}, {"CODE", 'N', 5}, {"COMMENT", 'C', 20}}));
  // Each write goes to the record just past the end, which is what adds it. CODE is left unwritten
  // and so stays blank. A failed ASSERT in here ends this helper and not the test that called it.
  for (int r = 0; r < 3; ++r) {
    ASSERT_TRUE(t.Graba_Dato(r, 0, ("A" + std::to_string(r)).c_str()));
    ASSERT_TRUE(t.Graba_Dato(r, 2, ("B" + std::to_string(r)).c_str()));
  }
}

TEST(ParserDBF, ReadsAHandMadeTableFieldByField) {
  TParserDBF t;
  DString error;
  ASSERT_TRUE(t.Lee_Cabecera(test::Fixture("attributes.dbf").c_str(), error)) << error.Texto();
  EXPECT_EQ(t.Num_Registros(), 3);
  // The record length includes one byte for the deletion flag: 1 + 12 + 8 + 10 = 31. The header is
  // 32 bytes, 32 more for each column and an end mark: 32 + 3 * 32 + 1 = 129. Column positions
  // leave the flag out, so the first column is at 0.
  EXPECT_EQ(t.Longitud_Registro(), 31);
  EXPECT_EQ(t.Longitud_Cabecera(), 129);
  EXPECT_EQ(t.Posicion_Num_Registros(), 4);
  EXPECT_EQ(t.Codificacion(), TCodificacionDBF::WIN1252);
  ASSERT_EQ(t.Num_Campos(), 3);
  struct {
    const char* nombre;
    char tipo;
    int ancho, posicion;
  } const columnas[] = {{"NAME", 'C', 12, 0}, {"HEIGHT", 'N', 8, 12}, {"TOWN", 'C', 10, 20}};
  for (int i = 0; i < 3; ++i) {
    const TCampoDBF& c = t.Campos.Elem(i);
    EXPECT_STREQ(c.Nombre_Columna.Texto(), columnas[i].nombre);
    EXPECT_EQ(c.Tipo, columnas[i].tipo);
    EXPECT_EQ(c.Longitud, columnas[i].ancho);
    EXPECT_EQ(c.Posicion, columnas[i].posicion);
  }
  EXPECT_EQ(t.Busca_Columna("TOWN"), 2);
  // The search for a column tells capitals from small letters and gives -1 when nothing matches.
  EXPECT_EQ(t.Busca_Columna("town"), -1);
  const char* celdas[3][3] = {
      {"Tossal", "812.50", "Lérida"}, {"Puig Major", "1445", "Sóller"}, {"Deleted", "0", ""}};
  // Cells come back without their padding and as UTF-8, though the file holds them in code page
  // 1252. Numbers are handed over as text, so 812.50 keeps its final zero.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Celda(t, r, c), celdas[r][c]) << r << "," << c;
  DString s;
  // With three columns, index 3 is the first one out of range. A bad column or a negative record
  // answers false.
  EXPECT_FALSE(t.Lee_Dato(0, 3, s));
  EXPECT_FALSE(t.Lee_Dato(-1, 0, s));
}

TEST(ParserDBF, CreatesTheHeaderByteForByte) {
  test::Temp_Dir dir;
  const std::string f = dir.File("new.dbf");
  TParserDBF t;
  ASSERT_TRUE(Crea_Tabla(t, f, {{"NAME", 'C', 10}, {"CODE", 'N', 5}, {"COMMENT", 'C', 20}}));
  EXPECT_EQ(t.Longitud_Registro(), 36);
  EXPECT_EQ(t.Longitud_Cabecera(), 129);
  EXPECT_EQ(t.Campos.Elem(1).Posicion, 10);
  EXPECT_EQ(t.Campos.Elem(2).Posicion, 15);
  // The table is closed before its bytes are read, so that nothing is still waiting to be written.
  EXPECT_TRUE(t.Cierra());

  const std::string b = test::Read_File(f);
  // A table with no records is just its header; no 0x1A end mark follows it.
  ASSERT_EQ(b.size(), 129u);
  std::time_t ahora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&ahora, &utc);
  EXPECT_EQ(uint8_t(b[0]), 3);
  // The date is in UTC. Its year byte counts from 1900, just as tm_year does, while tm_mon starts
  // at 0 and needs the + 1.
  EXPECT_EQ(uint8_t(b[1]), utc.tm_year);
  EXPECT_EQ(uint8_t(b[2]), utc.tm_mon + 1);
  EXPECT_EQ(uint8_t(b[3]), utc.tm_mday);
  EXPECT_EQ(U32(b, 4), 0u);
  EXPECT_EQ(U16(b, 8), 129u);
  EXPECT_EQ(U16(b, 10), 36u);
  for (int i = 12; i < 32; ++i) EXPECT_EQ(uint8_t(b[i]), i == 29 ? 0x57 : 0) << "reserved byte " << i;
  // Names are padded with blanks to ten characters and closed by a zero. The length 11 has to be
  // given, because a string built from the literal alone would stop at that zero.
  const std::string nombres[] = {std::string("NAME      \0", 11), std::string("CODE      \0", 11),
                                 std::string("COMMENT   \0", 11)};
  const char tipos[] = {'C', 'N', 'C'};
  const int anchos[] = {10, 5, 20};
  for (int i = 0; i < 3; ++i) {
    // Column descriptors follow the 32 header bytes, 32 bytes each. For column 2 the descriptor
    // starts at 32 + 64 = 96, so its type is at byte 107 and its width at 112.
    const size_t d = 32 + 32 * size_t(i);
    EXPECT_EQ(b.substr(d, 11), nombres[i]);
    EXPECT_EQ(b[d + 11], tipos[i]);
    EXPECT_EQ(uint8_t(b[d + 16]), anchos[i]);
    for (size_t k : {12, 13, 14, 15, 17, 18, 24, 31}) EXPECT_EQ(b[d + k], 0) << "column " << i << " byte " << k;
  }
  EXPECT_EQ(uint8_t(b[128]), 0x0D);
}

TEST(ParserDBF, WrittenTableReadsBackEqual) {
  test::Temp_Dir dir;
  const std::string f = dir.File("round.dbf");
  {
    TParserDBF t;
    // ELEVATION_M has eleven letters and a name holds ten, so it must come back as ELEVATION_.
    ASSERT_TRUE(Crea_Tabla(t, f, {{"NAME", 'C', 10}, {"ELEVATION_M", 'N', 8}, {"REMARK", 'C', 8}}));
    ASSERT_TRUE(t.Graba_Dato(0, 0, "ABCDEFGHIJKL"));
    ASSERT_TRUE(t.Graba_Dato(0, 1, "12.5"));
    ASSERT_TRUE(t.Graba_Dato(0, 2, "Lérida"));
    ASSERT_TRUE(t.Graba_Dato(1, 0, "AB"));
    ASSERT_TRUE(t.Graba_Dato(1, 2, "Ñandú €"));  // 1252 holds every one of these
    ASSERT_TRUE(t.Cierra());
  }
  const std::string b = test::Read_File(f);
  const size_t datos = 32 * 3 + 33;
  // One record is 1 + 10 + 8 + 8 = 27 bytes, so the file is 129 + 2 * 27 + 1 = 184 bytes, the last
  // one being the end mark.
  ASSERT_EQ(b.size(), datos + 2 * 27 + 1);
  // Text too long for its cell is cut, here after J. Shorter text is padded with blanks on the
  // right, numbers included. The accented letter takes one byte in 1252, so the six letters of
  // Lérida leave two blanks.
  EXPECT_EQ(b.substr(datos, 27), " ABCDEFGHIJ12.5    L\xE9rida  ");
  // The literal is split after D1 because the "a" that follows is a hex digit and would be taken
  // into the escape. The sixteen blanks after AB are the rest of the name and the whole number
  // cell, which was not written.
  EXPECT_EQ(b.substr(datos + 27, 27), " AB                \xD1" "and\xFA \x80 ");
  EXPECT_EQ(uint8_t(b.back()), 0x1A);
  EXPECT_EQ(U32(b, 4), 2u);

  TParserDBF t;
  DString error;
  ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(t.Num_Campos(), 3);
  // Crea pads names with blanks, and reading keeps those blanks, unlike the padding of cells.
  // Names padded with zeros come back short, as the test with other writers' tables shows.
  EXPECT_STREQ(t.Campos.Elem(0).Nombre_Columna.Texto(), "NAME      ");
  EXPECT_STREQ(t.Campos.Elem(1).Nombre_Columna.Texto(), "ELEVATION_");
  EXPECT_STREQ(t.Campos.Elem(2).Nombre_Columna.Texto(), "REMARK    ");
  EXPECT_EQ(t.Campos.Elem(1).Tipo, 'N');
  EXPECT_EQ(t.Num_Registros(), 2);
  EXPECT_EQ(Celda(t, 0, 0), "ABCDEFGHIJ");
  EXPECT_EQ(Celda(t, 0, 1), "12.5");
  EXPECT_EQ(Celda(t, 0, 2), "Lérida");
  EXPECT_EQ(Celda(t, 1, 0), "AB");
  // A number cell that was not written reads as empty text, not as "0".
  EXPECT_EQ(Celda(t, 1, 1), "");
  EXPECT_EQ(Celda(t, 1, 2), "Ñandú €");
}

TEST(ParserDBF, WritingPastTheEndGrowsTheTable) {
  test::Temp_Dir dir;
  const std::string f = dir.File("grow.dbf");
  TParserDBF t;
  Tabla_Tres(t, f);
  ASSERT_EQ(t.Num_Registros(), 3);
  // Writing to record 5 of a table with 3 adds three records at once: 3 and 4 come out blank and 5
  // gets the text.
  ASSERT_TRUE(t.Graba_Dato(5, 0, "F"));
  EXPECT_EQ(t.Num_Registros(), 6);
  for (int r : {3, 4})
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Celda(t, r, c), "");
  EXPECT_EQ(Celda(t, 5, 0), "F");
  EXPECT_EQ(Celda(t, 2, 2), "B2");
  ASSERT_TRUE(t.Cierra());
  const std::string b = test::Read_File(f);
  ASSERT_EQ(b.size(), 129u + 6 * 36 + 1);
  EXPECT_EQ(U32(b, 4), 6u);
  // The blank records are blanks throughout, deletion flag included, so they count as live records
  // and not as deleted ones.
  EXPECT_EQ(b.substr(129 + 3 * 36, 2 * 36), std::string(72, ' '));
  EXPECT_EQ(uint8_t(b.back()), 0x1A);

  EXPECT_EQ(t.Anyade_Registro(), -1) << "closed table";
  DString e;
  ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), e));
  // Gives the index of the new record, which equals the old count. The same object can be opened
  // again after Cierra.
  EXPECT_EQ(t.Anyade_Registro(), 6);
  EXPECT_EQ(t.Num_Registros(), 7);
  EXPECT_EQ(Celda(t, 6, 0), "");
}

TEST(ParserDBF, DeletingMovesLaterRecordsUp) {
  test::Temp_Dir dir;
  const std::string f = dir.File("del.dbf");
  TParserDBF t;
  Tabla_Tres(t, f);
  // The record is taken out, not just flagged, so every later record gets an index one lower. A
  // caller that deletes several by index has to allow for that.
  ASSERT_TRUE(t.Borra_Registro(0));
  EXPECT_EQ(t.Num_Registros(), 2);
  EXPECT_EQ(Celda(t, 0, 0), "A1");
  EXPECT_EQ(Celda(t, 0, 2), "B1");
  EXPECT_EQ(Celda(t, 1, 0), "A2");
  // Two records are left, so index 2, valid a moment ago, is now refused.
  EXPECT_FALSE(t.Borra_Registro(2));
  ASSERT_TRUE(t.Borra_Registro(1));
  EXPECT_EQ(Celda(t, 0, 0), "A1");
  ASSERT_TRUE(t.Cierra());
  const std::string b = test::Read_File(f);
  EXPECT_EQ(U32(b, 4), 1u);
  // After the last deletion the end mark stands right behind the single record left, at 129 + 36 =
  // 165.
  EXPECT_EQ(uint8_t(b[129 + 36]), 0x1A);
}

TEST(ParserDBF, InMemoryCopyFollowsWritesAndStaysInBounds) {
  test::Temp_Dir dir;
  const std::string f = dir.File("cache.dbf");
  TParserDBF t;
  Tabla_Tres(t, f);
  TMonitorProc monitor;
  ASSERT_TRUE(t.Cache_To_Ram(&monitor, -1));
  // The copy covers the whole file: header, three records of 36 bytes and the end mark, 238 bytes.
  // The -1 passed above means no size limit.
  EXPECT_EQ(t.Tamano_Cache(), 129 + 3 * 36 + 1);
  EXPECT_NE(monitor.Texto_Propio().find("DBF Cache_To_Ram: cache.dbf"), std::string::npos);
  EXPECT_EQ(monitor.Posicion.load(), 1);

  // An edited cell reads back its new text at once; rows added after caching read.
  ASSERT_TRUE(t.Graba_Dato(1, 0, "edited"));
  EXPECT_EQ(Celda(t, 1, 0), "edited");
  // Record 4 lies past the three that were copied, so this write makes a table of five. The new
  // record and the blank one before it must both read correctly with the copy in use.
  ASSERT_TRUE(t.Graba_Dato(4, 2, "late"));
  EXPECT_EQ(Celda(t, 4, 2), "late");
  EXPECT_EQ(Celda(t, 3, 0), "");
  ASSERT_TRUE(t.Borra_Registro(0));
  EXPECT_EQ(Celda(t, 0, 0), "edited");
  EXPECT_EQ(Celda(t, 3, 2), "late");

  // A copy bigger than the limit is not made.
  EXPECT_FALSE(t.Cache_To_Ram(nullptr, 10));
  EXPECT_EQ(t.Tamano_Cache(), -1);
  EXPECT_EQ(Celda(t, 3, 2), "late");
}

TEST(ParserDBF, RecordCountBeyondTheFileWarnsAndGivesWhatIsThere) {
  test::Temp_Dir dir;
  const std::string f = dir.File("short.dbf");
  {
    TParserDBF t;
    Tabla_Tres(t, f);
  }
  std::string b = test::Read_File(f);
  b[4] = 9;                   // the header claims 9 records
  // The file ends at byte 213. Record 2 starts at 129 + 72 = 201, so what is left of it is the
  // flag, the ten bytes of NAME and one byte of CODE. That is why its first cell reads whole and
  // its last one does not.
  b.resize(129 + 2 * 36 + 12);  // and the file ends inside record 2
  test::Write_File(f, b);
  // Runs the same checks reading from the file and from the copy in memory, as both must stop at
  // the real end of the data and not at the count in the header.
  for (bool en_memoria : {false, true}) {
    TParserDBF t;
    DString e;
    ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), e));
    EXPECT_EQ(t.Num_Registros(), 9);
    if (en_memoria) {
      ASSERT_TRUE(t.Cache_To_Ram(nullptr, -1));
    }
    // Set up after the header and the copy are read, so it collects just the warnings that come
    // from reading cells.
    Avisos avisos;
    EXPECT_EQ(Celda(t, 1, 2), "B1");
    EXPECT_EQ(Celda(t, 2, 0), "A2");  // whole
    EXPECT_TRUE(avisos.recibidos.empty());
    EXPECT_EQ(Celda(t, 2, 2), "");
    EXPECT_EQ(Celda(t, 8, 0), "");
    ASSERT_FALSE(avisos.recibidos.empty());
    EXPECT_EQ(avisos.recibidos[0].first, 17001);
    EXPECT_EQ(avisos.recibidos[0].second, "Error reading DBF data nreg=2");
  }
}

TEST(ParserDBF, RefusesWhatIsNotAPlainDBaseIIITable) {
  test::Temp_Dir dir;
  std::string buena;
  {
    TParserDBF t;
    Tabla_Tres(t, dir.File("good.dbf"));
  }
  // Read after the block above has ended and its table is destroyed, so the file is complete.
  buena = test::Read_File(dir.File("good.dbf"));
  struct Caso {
    const char* que;
    std::string bytes;
    bool con_texto;
  };
  // The cut at 32 + 64 + 10 bytes falls inside the third column descriptor. For the last case,
  // byte 10 is the low byte of the record length, and 30 is less than the 36 that the columns
  // need.
  std::string memo = buena, fox = buena, sin_fin = buena.substr(0, 32 + 32 * 2 + 10), ancha = buena;
  memo[0] = char(0x83);
  fox[0] = char(0x30);
  ancha[10] = 30;  // record length shorter than its cells
  const Caso casos[] = {{"memo version", memo, false},  {"FoxPro version", fox, false},
                        {"empty file", "", false},      {"ends in the descriptors", sin_fin, true},
                        {"cells beyond the record", ancha, true}};
  for (const auto& c : casos) {
    test::Write_File(dir.File("bad.dbf"), c.bytes);
    TParserDBF t;
    DString e;
    EXPECT_FALSE(t.Lee_Cabecera(dir.File("bad.dbf").c_str(), e)) << c.que;
    // A wrong version byte or an empty file is refused with no text, while a header that
    // contradicts itself gives a message. Callers cannot take an empty text as success.
    EXPECT_STREQ(e.Texto(), c.con_texto ? "Error reading DBF fields" : "") << c.que;
  }
  TParserDBF t;
  DString e;
  EXPECT_FALSE(t.Lee_Cabecera(dir.File("missing.dbf").c_str(), e));
  EXPECT_FALSE(e.Es_Vacia());
  // After a failed open there is no table behind the object, so writing answers false.
  EXPECT_FALSE(t.Graba_Dato(0, 0, "x"));
}

TEST(ParserDBF, ReadsTablesOfOtherWriters) {
  test::Temp_Dir dir;
  const std::string f = dir.File("other.dbf");
  {
    TParserDBF t;
    ASSERT_TRUE(Crea_Tabla(t, f, {{"NAME", 'C', 10}}));
    ASSERT_TRUE(t.Graba_Dato(0, 0, "x"));
  }
  const std::string base = test::Read_File(f);
  // Both cells are eleven bytes, flag included, so either can replace the record without changing
  // the file size. The ü takes two bytes in UTF-8 and one in 1252, which the extra blank makes up
  // for.
  const std::string utf8_cell = " Z\xC3\xBCrich   ";  // "Zürich" as UTF-8 in 10 bytes
  const std::string w1252_cell = " Z\xFCrich    ";
  struct Caso {
    const char* que;
    uint8_t codigo_pagina;
    const char* cpg;  // null: no .cpg file
    // A .cpg file beside the table outranks the code page byte in the header. With neither, the
    // bytes decide: C3 BC is valid UTF-8, while a lone FC is not and so is read as 1252.
    std::string celda;
  } const casos[] = {
      {"code page 1252", 0x57, nullptr, w1252_cell},
      {"no code page, 1252 bytes", 0, nullptr, w1252_cell},
      {"no code page, UTF-8 bytes", 0, nullptr, utf8_cell},
      {"cpg names UTF-8", 0x57, "UTF-8\r\n", utf8_cell},
      {"cpg names 1252", 0, "1252", w1252_cell},
  };
  for (const auto& c : casos) {
    std::string b = base;
    b[29] = char(c.codigo_pagina);
    // With one column the header is 32 + 32 + 1 = 65 bytes, so this offset is the start of the
    // first record.
    b.replace(32 + 32 + 1, 11, c.celda);
    test::Write_File(f, b);
    // The .cpg file of the case before would otherwise decide the encoding of this one. Removing a
    // file that is not there is no error.
    std::filesystem::remove(dir.File("other.cpg"));
    if (c.cpg) test::Write_File(dir.File("other.cpg"), c.cpg);
    TParserDBF t;
    DString e;
    ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), e)) << c.que;
    EXPECT_EQ(Celda(t, 0, 0), "Zürich") << c.que;
  }
  std::filesystem::remove(dir.File("other.cpg"));

  // Zero-padded names and cells, and a header one byte longer than the
  // descriptors (a zero byte after the end mark).
  std::string b = base;
  b.replace(32, 11, std::string("NAME\0\0\0\0\0\0\0", 11));
  b.insert(65, 1, '\0');
  // The header length must grow with the inserted byte. Records start where this field says, at
  // 66, and not right after the end mark; the cell follows the deletion flag, at 67.
  b[8] = 66;
  b.replace(66 + 1, 10, std::string("AB\0\0\0\0\0\0\0\0", 10));
  test::Write_File(f, b);
  TParserDBF t;
  DString e;
  ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), e));
  EXPECT_STREQ(t.Campos.Elem(0).Nombre_Columna.Texto(), "NAME");
  EXPECT_EQ(t.Longitud_Cabecera(), 66);
  EXPECT_EQ(Celda(t, 0, 0), "AB");
}

TEST(ParserDBF, ReadOnlyTableReadsButDoesNotWrite) {
  // The refusal rests on file permissions, which root is not held to, so as root the write would
  // succeed and the test would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  test::Temp_Dir dir;
  const std::string f = dir.File("ro.dbf");
  {
    TParserDBF t;
    Tabla_Tres(t, f);
  }
  std::filesystem::permissions(f, std::filesystem::perms::owner_read);
  TParserDBF t;
  DString e;
  ASSERT_TRUE(t.Lee_Cabecera(f.c_str(), e));
  EXPECT_EQ(Celda(t, 2, 0), "A2");
  // The table was opened although the file cannot be written, so the refusal shows up at the first
  // write, and the cell keeps its old text.
  EXPECT_FALSE(t.Graba_Dato(0, 0, "x"));
  EXPECT_EQ(Celda(t, 0, 0), "A0");
}

}  // namespace
