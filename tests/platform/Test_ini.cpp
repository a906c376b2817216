#include <gtest/gtest.h>

#include "Plat_ini.h"
#include "Test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// A copy of a fixture in a fresh folder, so that writes never touch the source tree.
struct Ini_Copy {
  test::Temp_Dir dir;
  std::string file;
  explicit Ini_Copy(const std::string& fixture = "") : file(dir.File("gps.ini")) {
    if (!fixture.empty())
      test::Write_File(file, test::Read_File(std::string(SENDERIX_FIXTURES) + "/" + fixture));
  }
  ~Ini_Copy() { plat::Ini_Forget(file); }
};

int Files_In(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++n;
  return n;
}

}  // namespace

TEST(Ini, ReadsHandMadeFileWithWindowsRules) {
  Ini_Copy ini("profile.ini");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"General", "Name", "Senderix"},                  // trimmed
      {"GENERAL", "name", "Senderix"},                  // names ignore case
      {"General", "Quoted", "  padded value  "},        // one level of quotes
      {"General", "Single", "x"},                       // single quotes too
      {"General", "Unbalanced", "\"abc"},               // unmatched quote stays
      {"General", "Semi", "a;b"},                       // no comments inside values
      {"General", "Eq", "a=b"},                         // first '=' splits
      {"General", "Empty", ""},                         // present and empty
      {"General", "Dup", "first"},                      // first duplicate wins
      {"General", "Late", std::nullopt},                // only the first section is read
      {"General", "NoEquals line", std::nullopt},
      {"General", "orphan", std::nullopt},              // lines before any section
      {"Units", "Unidad_Distancia", "2"},
      {"Missing", "Name", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(plat::Ini_Read(ini.file, c.section, c.key), c.value);
  }
  EXPECT_EQ(plat::Ini_Keys(ini.file, "general"),
            (std::vector<std::string>{"Name", "Quoted", "Single", "Unbalanced", "Semi", "Eq",
                                      "Empty", "Dup"}));
}

TEST(Ini, MissingFileReadsAbsentAndFirstWriteCreatesIt) {
  Ini_Copy ini;
  EXPECT_EQ(plat::Ini_Read(ini.file, "Mapa", "Num_Max_Mapas"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(ini.file));
  ASSERT_TRUE(plat::Ini_Write(ini.file, "Mapa", "Num_Max_Mapas", "2"));
  ASSERT_TRUE(plat::Ini_Write(ini.file, "Mapa", "Escala", "0.5"));
  ASSERT_TRUE(plat::Ini_Write(ini.file, "Units", "Unidad_Area", "-1"));
  ASSERT_TRUE(plat::Ini_Write(ini.file, "mapa", "NUM_MAX_MAPAS", "3"));  // replaces, keeps spelling
  EXPECT_EQ(test::Read_File(ini.file),
            "[Mapa]\nNum_Max_Mapas=3\nEscala=0.5\n\n[Units]\nUnidad_Area=-1\n");
  EXPECT_EQ(Files_In(ini.dir.Path()), 1);  // no temporary file left behind
}

TEST(Ini, WritesKeepEveryOtherLineAndTheLineEnds) {
  Ini_Copy ini;
  const std::string before =
      "\xEF\xBB\xBF; comment\r\n[A]\r\nx = 1 \r\n\r\n[B]\r\n; keep me\r\ny=2\r\n\r\n";
  test::Write_File(ini.file, before);
  ASSERT_TRUE(plat::Ini_Write(ini.file, "a", "X", "10"));   // replaced in place
  ASSERT_TRUE(plat::Ini_Write(ini.file, "A", "z", "new"));  // before the blank separator
  ASSERT_TRUE(plat::Ini_Write(ini.file, "B", "y", "2"));    // unchanged value: no rewrite
  EXPECT_EQ(test::Read_File(ini.file),
            "\xEF\xBB\xBF; comment\r\n[A]\r\nx=10\r\nz=new\r\n\r\n[B]\r\n; keep me\r\ny=2\r\n\r\n");
  ASSERT_TRUE(plat::Ini_Delete_Key(ini.file, "b", "Y"));
  EXPECT_EQ(plat::Ini_Read(ini.file, "B", "y"), std::nullopt);
  EXPECT_EQ(plat::Ini_Read(ini.file, "A", "x"), "10");
}

TEST(Ini, ValuesThatTheReadRulesWouldAlterRoundTrip) {
  Ini_Copy ini;
  const std::string values[] = {
      " leading",     "trailing\t", "\"quoted\"", "'single'", "\"",          "'",
      "a\"",          "\"a",        "x;y=z",      "",         "\xFE\xFF",    "caf\xC3\xA9 \xC2\xBA",
      "\"  both  \"",
  };
  int i = 0;
  for (const auto& v : values) {
    std::string key = "k" + std::to_string(i++);
    ASSERT_TRUE(plat::Ini_Write(ini.file, "S", key, v)) << key;
  }
  plat::Ini_Forget(ini.file);  // read back from disk
  i = 0;
  for (const auto& v : values) {
    std::string key = "k" + std::to_string(i++);
    EXPECT_EQ(plat::Ini_Read(ini.file, "S", key), v) << key;
  }
}

TEST(Ini, RejectsWhatAnIniLineCannotHold) {
  Ini_Copy ini;
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k", "v"));
  const std::string before = test::Read_File(ini.file);
  struct Case {
    std::string section, key, value;
  };
  const Case cases[] = {
      {"", "k", "v"},        {"S]", "k", "v"},    {" S", "k", "v"},      {"S", "", "v"},
      {"S", "a=b", "v"},     {"S", "[k", "v"},    {"S", ";k", "v"},      {"S", "k ", "v"},
      {"S", "k", "a\nb"},    {"S", "k", "a\rb"},  {"S", "k", std::string("a\0b", 3)},
      {"S\n", "k", "v"},
  };
  for (const auto& c : cases) EXPECT_FALSE(plat::Ini_Write(ini.file, c.section, c.key, c.value));
  EXPECT_EQ(test::Read_File(ini.file), before);
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "v");
}

TEST(Ini, UnreadableFileIsNeverOverwritten) {
  Ini_Copy ini;
  std::filesystem::create_directory(ini.file);  // exists, but is no readable file
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), std::nullopt);
  EXPECT_FALSE(plat::Ini_Write(ini.file, "S", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(ini.file));
}

TEST(Ini, ChangesByAnotherProcessAreSeen) {
  Ini_Copy ini;
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k", "parent"));
  ASSERT_EQ(plat::Ini_Read(ini.file, "S", "k"), "parent");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child starts with a copy of the parent's cache, as stale as it gets.
    bool ok = plat::Ini_Write(ini.file, "S", "k", "child") &&
              plat::Ini_Write(ini.file, "S", "other", "1");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "child");
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "other"), "1");
  // A write from here keeps the child's key.
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "mine", "2"));
  EXPECT_EQ(test::Read_File(ini.file), "[S]\nk=child\nother=1\nmine=2\n");
}

TEST(Ini, BatchWritesOnceAtItsEnd) {
  Ini_Copy ini;
  {
    plat::Ini_Batch outer(ini.file);
    {
      plat::Ini_Batch inner(ini.file);
      for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k" + std::to_string(i), std::to_string(i)));
    }
    EXPECT_FALSE(std::filesystem::exists(ini.file));  // the outer batch still holds it
    EXPECT_EQ(plat::Ini_Read(ini.file, "s", "K49"), "49");
  }
  std::string text = test::Read_File(ini.file);
  EXPECT_NE(text.find("k0=0\n"), std::string::npos);
  EXPECT_NE(text.find("k49=49\n"), std::string::npos);
  plat::Ini_Forget(ini.file);
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k17"), "17");
}

TEST(Ini, FlushWritesPendingChangesInsideABatch) {
  Ini_Copy ini;
  plat::Ini_Batch batch(ini.file);
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k", "v"));
  EXPECT_FALSE(std::filesystem::exists(ini.file));
  EXPECT_TRUE(plat::Ini_Flush(ini.file));
  EXPECT_EQ(test::Read_File(ini.file), "[S]\nk=v\n");
}

TEST(Ini, WritingThroughASymbolicLinkKeepsTheLink) {
  Ini_Copy ini;
  std::string real = ini.dir.File("real.ini");
  test::Write_File(real, "[S]\nk=1\n");
  std::filesystem::create_symlink(real, ini.file);
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(ini.file));
  EXPECT_EQ(test::Read_File(real), "[S]\nk=2\n");
}
