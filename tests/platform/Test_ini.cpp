#include <gtest/gtest.h>

#include "Plat_ini.h"
#include "Test_util.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <functional>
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

// A pipe used to tell another process that it may go on.
struct Signal {
  int fd[2] = {-1, -1};
  Signal() { EXPECT_EQ(pipe(fd), 0); }
  ~Signal() {
    close(fd[0]);
    close(fd[1]);
  }
  void Give() { (void)!write(fd[1], "x", 1); }
  bool Wait() {
    char c;
    return read(fd[0], &c, 1) == 1;
  }
};

// Runs a body in a child process (another copy of the program, with a copy of
// this one's memory); its exit status says whether the body returned true.
pid_t Child(const std::function<bool()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  return pid;
}

bool Child_Succeeded(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

TEST(Ini, TwoProcessesSavingAtOnceKeepEachOthersKeys) {
  Ini_Copy ini;
  const int keys = 300;
  Signal go;
  // Each copy writes its own section: first one key at a time, then in batches
  // of ten, as option pages and the start-up defaults do.
  auto writer = [&](const std::string& section) {
    return Child([&, section] {
      if (!go.Wait()) return false;
      auto put = [&](int i) {
        return plat::Ini_Write(ini.file, section, "k" + std::to_string(i), std::to_string(i));
      };
      for (int i = 0; i < keys / 2; ++i)
        if (!put(i)) return false;
      for (int first = keys / 2; first < keys; first += 10) {
        plat::Ini_Batch batch(ini.file);
        for (int i = first; i < first + 10; ++i)
          if (!put(i)) return false;
      }
      return true;
    });
  };
  pid_t a = writer("A");
  pid_t b = writer("B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  go.Give();
  go.Give();
  EXPECT_TRUE(Child_Succeeded(a));
  EXPECT_TRUE(Child_Succeeded(b));
  plat::Ini_Forget(ini.file);
  for (const char* section : {"A", "B"}) {
    int missing = 0;
    for (int i = 0; i < keys; ++i)
      if (plat::Ini_Read(ini.file, section, "k" + std::to_string(i)) != std::to_string(i))
        ++missing;
    EXPECT_EQ(missing, 0) << "section " << section;
  }
  EXPECT_EQ(Files_In(ini.dir.Path()), 1);  // no temporary left behind
}

// A copy that saves a batch after another copy saved keeps what the other
// added and deleted; its own changes win over the other's.
TEST(Ini, ABatchSavedLateMergesIntoWhatIsOnDisk) {
  Ini_Copy ini;
  test::Write_File(ini.file, "[S]\ngone=1\nkeep=1\nboth=start\nmine=1\n");
  ASSERT_EQ(plat::Ini_Read(ini.file, "S", "gone"), "1");
  Signal ready, go;
  pid_t other = Child([&] {
    plat::Ini_Batch batch(ini.file);
    bool ok = plat::Ini_Delete_Key(ini.file, "S", "gone") &&
              plat::Ini_Write(ini.file, "S", "both", "other") &&
              plat::Ini_Write(ini.file, "S", "mine", "other");
    for (int i = 0; i < 20; ++i)
      ok = ok && plat::Ini_Write(ini.file, "Other", "o" + std::to_string(i), "1");
    ready.Give();
    return ok && go.Wait();  // the batch is saved as the child ends
  });
  ASSERT_GT(other, 0);
  ASSERT_TRUE(ready.Wait());
  {
    plat::Ini_Batch batch(ini.file);  // from the copy read before the other saved
    ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "both", "here"));
    ASSERT_TRUE(plat::Ini_Delete_Key(ini.file, "S", "mine"));
    ASSERT_TRUE(plat::Ini_Write(ini.file, "Here", "h", "1"));
    go.Give();
    ASSERT_TRUE(Child_Succeeded(other));
  }
  EXPECT_EQ(test::Read_File(ini.file),
            "[S]\nkeep=1\nboth=here\n\n[Other]\no0=1\no1=1\no2=1\no3=1\no4=1\no5=1\n"
            "o6=1\no7=1\no8=1\no9=1\no10=1\no11=1\no12=1\no13=1\no14=1\no15=1\no16=1\n"
            "o17=1\no18=1\no19=1\n\n[Here]\nh=1\n");
}

TEST(Ini, TemporariesOfKilledSavesAreRemovedWhenNoWriterHoldsTheFile) {
  Ini_Copy ini;
  test::Write_File(ini.file, "[S]\nk=1\n");
  struct Case {
    const char* name;
    bool stale;
  };
  const Case cases[] = {
      {"gps.ini.$$$Ab12Cd", true},   {"gps.ini.$$$000000", true},
      {"gps.ini.$$$", false},        {"gps.ini.$$$Ab12C", false},
      {"gps.ini.$$$Ab12Cde", false}, {"gps.ini.$$$ab-12c", false},
      {"gps.ini.BAK", false},        {"other.ini.$$$Ab12Cd", false},
      {"gps.ini.$$$.BAK", false},
  };
  auto make = [&] {
    for (const auto& c : cases) test::Write_File(ini.dir.File(c.name), "half a save");
  };
  auto check = [&](bool swept) {
    for (const auto& c : cases)
      EXPECT_EQ(std::filesystem::exists(ini.dir.File(c.name)), !(swept && c.stale)) << c.name;
  };
  // A writer at work holds the file's lock while its temporary exists.
  make();
  int writer = open(ini.file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "1");
  check(false);
  close(writer);
  // Its first save sweeps once no writer is left.
  ASSERT_TRUE(plat::Ini_Write(ini.file, "S", "k", "2"));
  check(true);
  // At the start of another copy, the first look sweeps.
  plat::Ini_Forget(ini.file);
  make();
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "2");
  check(true);
}

// Another program holding gps.ini's lock (a hung copy, a sync tool) makes a
// write wait a bounded time, then fail with a reason that names the file;
// the file keeps what it held, and the next write after the lock goes works.
TEST(Ini, AWriteWaitsForAnotherProgramsLockABoundedTimeThenSaysSo) {
  Ini_Copy ini;
  test::Write_File(ini.file, "[S]\nk=1\n");
  ASSERT_EQ(plat::Ini_Read(ini.file, "S", "k"), "1");
  const auto antes = plat::Ini_Set_Lock_Wait(std::chrono::milliseconds(400));
  // flock locks belong to an open file: another open of it stands for another process.
  int otro = open(ini.file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(otro, 0);
  ASSERT_EQ(flock(otro, LOCK_EX), 0);
  const auto inicio = std::chrono::steady_clock::now();
  auto escritura = std::async(std::launch::async, [&] {
    const bool ok = plat::Ini_Write(ini.file, "S", "k", "2");
    return std::make_pair(ok, plat::Ini_Last_Error());
  });
  const bool a_tiempo = escritura.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  close(otro);  // a writer still waiting goes on now
  const auto [ok, por_que] = escritura.get();
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  plat::Ini_Set_Lock_Wait(antes);
  ASSERT_TRUE(a_tiempo) << "the write waited for the lock for ever";
  EXPECT_FALSE(ok);
  EXPECT_GE(segundos, 0.4);
  EXPECT_NE(por_que.find(ini.file), std::string::npos) << por_que;
  EXPECT_NE(por_que.find("locked"), std::string::npos) << por_que;
  EXPECT_EQ(test::Read_File(ini.file), "[S]\nk=1\n");
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "1");
  EXPECT_TRUE(plat::Ini_Write(ini.file, "S", "k", "3"));
  EXPECT_EQ(plat::Ini_Last_Error(), "");
  EXPECT_EQ(test::Read_File(ini.file), "[S]\nk=3\n");
}

// A read-only gps.ini is kept as it is, as the system's profile calls keep
// it, and the reason names it.
TEST(Ini, AReadOnlyFileIsNotReplacedAndTheReasonNamesIt) {
  Ini_Copy ini;
  test::Write_File(ini.file, "[S]\nk=1\n");
  ASSERT_EQ(chmod(ini.file.c_str(), 0444), 0);
  EXPECT_FALSE(plat::Ini_Write(ini.file, "S", "k", "2"));
  const std::string por_que = plat::Ini_Last_Error();
  EXPECT_NE(por_que.find(ini.file), std::string::npos) << por_que;
  EXPECT_NE(por_que.find("Permission denied"), std::string::npos) << por_que;
  EXPECT_EQ(test::Read_File(ini.file), "[S]\nk=1\n");
  EXPECT_EQ(plat::Ini_Read(ini.file, "S", "k"), "1");
  EXPECT_EQ(Files_In(ini.dir.Path()), 1);
}
