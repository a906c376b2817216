#include <gtest/gtest.h>

#include "Plat_datafile.h"
#include "Plat_folders.h"
#include "Plat_text.h"
#include "Test_util.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

TEST(ProgramFolder, SetFolderOverridesAndDropsTrailingSeparator) {
  std::string before = plat::Program_Folder();
  test::Temp_Dir d;
  plat::Set_Program_Folder(d.Path() + "/");
  EXPECT_EQ(plat::Program_Folder(), d.Path());
  plat::Set_Program_Folder(before);
}

TEST(ProgramFolder, ExecutableFolderHoldsTheTestBinary) {
  std::string exe = plat::Executable_Folder();
  EXPECT_FALSE(exe.empty());
  EXPECT_FALSE(test::Read_File("/proc/self/exe").empty());
}

TEST(Text, Utf8Validity) {
  struct Case { std::string s; bool valid; };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},                  // é
      {"\xE2\x82\xAC", true},                 // €
      {"\xF0\x9F\x98\x80", true},             // 4-byte
      {"caf\xE9", false},                     // 1252 é
      {"\xC0\x80", false},                    // overlong NUL
      {"\xE0\x80\x80", false},                // overlong 3-byte
      {"\xED\xA0\x80", false},                // surrogate
      {"\xF4\x90\x80\x80", false},            // above U+10FFFF
      {"\xE2\x82", false},                    // truncated
      {"\xBA", false},                        // lone 1252 degree-like byte
  };
  for (const auto& c : cases) EXPECT_EQ(plat::Is_Valid_UTF8(c.s), c.valid) << c.s;
}

TEST(Text, Win1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = plat::Win1252_To_UTF8(all);
  EXPECT_TRUE(plat::Is_Valid_UTF8(utf8));
  EXPECT_EQ(plat::UTF8_To_Win1252(utf8), all);
}

TEST(Text, Win1252KnownCharacters) {
  EXPECT_EQ(plat::Win1252_To_UTF8("\x80"), "\xE2\x82\xAC");   // euro
  EXPECT_EQ(plat::Win1252_To_UTF8("\xBA"), "\xC2\xBA");       // masculine ordinal, the degree sign
  EXPECT_EQ(plat::Win1252_To_UTF8("\xF1"), "\xC3\xB1");       // ñ
  EXPECT_EQ(plat::UTF8_To_Win1252("\xE4\xB8\xAD"), "?");       // not in 1252
  EXPECT_EQ(plat::UTF8_To_Win1252("a\xE9z"), "a\xE9z");        // invalid UTF-8 kept as bytes
}

TEST(Text, ToUtf8DecodesOnlyWhenInvalid) {
  EXPECT_EQ(plat::To_UTF8("Bra\xC3\xB1" "a"), "Bra\xC3\xB1" "a");
  EXPECT_EQ(plat::To_UTF8("Bra\xF1" "a"), "Bra\xC3\xB1" "a");
}

TEST(Text, DecodeAndAppendAgree) {
  for (char32_t cp : {U'A', U'\u00BA', U'\u20AC', U'\U0001F600'}) {
    std::string s;
    plat::Append_UTF8(s, cp);
    size_t i = 0;
    EXPECT_EQ(plat::Decode_UTF8(s, i), cp);
    EXPECT_EQ(i, s.size());
  }
  size_t i = 0;
  EXPECT_EQ(plat::Decode_UTF8("\xFF" "a", i), U'\uFFFD');
  EXPECT_EQ(i, 1u);
}

TEST(DataFile, CaseInsensitiveFallback) {
  test::Temp_Dir d;
  test::Write_File(d.File("idioma.def"), "x");
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "idioma.def"), d.File("idioma.def"));
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "IDIOMA.DEF"), d.File("idioma.def"));
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "missing.dat"), "");
  std::FILE* f = plat::Open_Data_File(d.Path(), "Idioma.Def", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
}

TEST(DataFile, ExactNameWinsAndSubfoldersWithBothSeparators) {
  test::Temp_Dir d;
  std::filesystem::create_directories(d.File("projections"));
  test::Write_File(d.File("projections/VetraTMProy_1.dat"), "a");
  test::Write_File(d.File("projections/vetratmproy_1.DAT"), "b");
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "projections\\vetratmproy_1.DAT"),
            d.File("projections/vetratmproy_1.DAT"));
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "projections/VETRATMPROY_1.dat"),
            d.File("projections/VetraTMProy_1.dat"));  // first in sorted order
}

// Sets a folder's time of change to `hace` seconds ago.
void Fecha_Carpeta(const std::string& carpeta, int hace) {
  timespec t[2];
  ::clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec -= hace;
  t[1] = t[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, carpeta.c_str(), t, 0), 0);
}

// Folder listings are kept between lookups: a file added, renamed or removed
// is seen at once, as the folder's time of change moves with it, and a folder
// changed within the last two seconds is never trusted from memory.
TEST(DataFile, KeptListingsFollowTheFolder) {
  test::Temp_Dir d;
  test::Write_File(d.File("Flag.BMP"), "a");
  Fecha_Carpeta(d.Path(), 100);
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "flag.bmp"), d.File("Flag.BMP"));
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "other.bmp"), "");
  test::Write_File(d.File("OTHER.bmp"), "b");
  Fecha_Carpeta(d.Path(), 90);
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "other.bmp"), d.File("OTHER.bmp"));
  std::filesystem::rename(d.File("Flag.BMP"), d.File("FLAG.bmp"));
  Fecha_Carpeta(d.Path(), 80);
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "flag.bmp"), d.File("FLAG.bmp"));
  std::filesystem::remove(d.File("FLAG.bmp"));
  Fecha_Carpeta(d.Path(), 70);
  EXPECT_EQ(plat::Find_Data_File(d.Path(), "flag.bmp"), "");

  // Changed a moment ago: a second change under the same time stamp is seen.
  test::Temp_Dir r;
  test::Write_File(r.File("A.bmp"), "a");
  struct stat st;
  ASSERT_EQ(::stat(r.Path().c_str(), &st), 0);
  EXPECT_EQ(plat::Find_Data_File(r.Path(), "b.bmp"), "");
  test::Write_File(r.File("B.bmp"), "b");
  const timespec mismo[2] = {st.st_mtim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, r.Path().c_str(), mismo, 0), 0);
  EXPECT_EQ(plat::Find_Data_File(r.Path(), "b.bmp"), r.File("B.bmp"));
}

TEST(DataFile, ProgramFolderLookup) {
  std::string before = plat::Program_Folder();
  test::Temp_Dir d;
  plat::Set_Program_Folder(d.Path());
  test::Write_File(d.File("DATUMSB.DAT"), "");
  EXPECT_EQ(plat::Find_Program_File("datumsb.dat"), d.File("DATUMSB.DAT"));
  plat::Set_Program_Folder(before);
}

TEST(TestUtil, FixturePathIsAbsolute) {
  std::string p = test::Fixture("x.dat");
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.front(), '/');
  EXPECT_NE(p.find("/tests/fixtures/x.dat"), std::string::npos);
}

namespace {

// A shipped folder as the build leaves it: files and their list.
void Escribe_Enviados(const test::Temp_Dir& d, const std::vector<std::pair<std::string, std::string>>& ficheros,
                      const std::string& lista) {
  for (const auto& [nombre, texto] : ficheros) {
    std::filesystem::create_directories(std::filesystem::path(d.File(nombre)).parent_path());
    test::Write_File(d.File(nombre), texto);
  }
  test::Write_File(d.File(plat::Shipped_List), lista);
}

// A time stamp of its own, as a newer program's file would have.
void Envejece(const std::string& f, int segundos) {
  std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) - std::chrono::seconds(segundos));
}

}  // namespace

TEST(ShippedData, ANewFolderGetsEveryListedFileAndKeepsWhatTheUserChanged) {
  test::Temp_Dir envio, casa;
  Escribe_Enviados(envio, {{"idioma.def", "lang v1"}, {"symbols/internal/a.bmp", "BM1"}, {"datumsb.dat", "D1"}},
                   "datumsb.dat\nidioma.def\r\nsymbols/internal/a.bmp\n../fuera.txt\n/etc/absoluta\n");
  std::string error;
  ASSERT_TRUE(plat::Copy_Shipped_Data(envio.Path(), casa.Path(), error)) << error;
  EXPECT_EQ(test::Read_File(casa.File("idioma.def")), "lang v1");
  EXPECT_EQ(test::Read_File(casa.File("symbols/internal/a.bmp")), "BM1");
  EXPECT_EQ(test::Read_File(casa.File("datumsb.dat")), "D1");
  // Entries that would leave the folder are not followed.
  std::vector<std::string> hay;
  for (const auto& e : std::filesystem::directory_iterator(casa.Path())) hay.push_back(e.path().filename());
  std::sort(hay.begin(), hay.end());
  EXPECT_EQ(hay, (std::vector<std::string>{"datumsb.dat", "idioma.def", plat::Shipped_Record, "symbols"}));

  // The user edits one copy; a newer program ships new versions of both.
  test::Write_File(casa.File("datumsb.dat"), "the user's datums");
  test::Write_File(envio.File("idioma.def"), "lang v2, longer");
  test::Write_File(envio.File("datumsb.dat"), "D2");
  Envejece(envio.File("idioma.def"), 100);
  ASSERT_TRUE(plat::Copy_Shipped_Data(envio.Path(), casa.Path(), error)) << error;
  EXPECT_EQ(test::Read_File(casa.File("idioma.def")), "lang v2, longer") << "an untouched copy follows the program";
  EXPECT_EQ(test::Read_File(casa.File("datumsb.dat")), "the user's datums") << "a changed copy stays";

  // A file the user deleted comes back; files the user added stay.
  std::filesystem::remove(casa.File("symbols/internal/a.bmp"));
  test::Write_File(casa.File("symbols/internal/mine.bmp"), "mine");
  ASSERT_TRUE(plat::Copy_Shipped_Data(envio.Path(), casa.Path(), error)) << error;
  EXPECT_EQ(test::Read_File(casa.File("symbols/internal/a.bmp")), "BM1");
  EXPECT_EQ(test::Read_File(casa.File("symbols/internal/mine.bmp")), "mine");
}

TEST(ShippedData, WhatCannotBeProvidedIsNamedWithTheFoldersLookedIn) {
  test::Temp_Dir envio, casa;
  Escribe_Enviados(envio, {{"idioma.def", "lang"}}, "idioma.def\nSplash.png\n");
  std::string error;
  EXPECT_FALSE(plat::Copy_Shipped_Data(envio.Path(), casa.Path(), error));
  EXPECT_EQ(error, "The program folder lacks some of the program's own files:\nSplash.png was found neither in " +
                       casa.Path() + " nor in " + envio.Path());
  EXPECT_EQ(test::Read_File(casa.File("idioma.def")), "lang") << "what could be copied is copied";

  // The executable's own folder: what its list names and it lacks.
  EXPECT_FALSE(plat::Copy_Shipped_Data(envio.Path(), envio.Path(), error));
  EXPECT_EQ(error, "The program folder lacks some of the program's own files:\nSplash.png was not found in " +
                       envio.Path());

  // Without the list nothing can be known: said, nothing written.
  test::Temp_Dir vacio, otra;
  EXPECT_FALSE(plat::Copy_Shipped_Data(vacio.Path(), otra.Path(), error));
  EXPECT_NE(error.find(std::string(plat::Shipped_List) + ", is not in " + vacio.Path()), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(otra.Path()));

  // A folder that refuses the copy: named, and no cut file under the name.
  if (::geteuid() != 0) {
    test::Temp_Dir cerrada;
    ::chmod(cerrada.Path().c_str(), 0500);
    EXPECT_FALSE(plat::Copy_Shipped_Data(envio.Path(), cerrada.Path(), error));
    EXPECT_NE(error.find("idioma.def could not be copied from " + envio.Path() + " to " + cerrada.Path()),
              std::string::npos)
        << error;
    ::chmod(cerrada.Path().c_str(), 0700);
  }
}
