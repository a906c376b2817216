/*
 * Exercises file names held as text: taking them apart, changing parts, making them relative or
 * absolute, and using them on disk. Names may mix slashes and backslashes, and the disk form has
 * slashes only. Changes are checked through tables of obtained and expected text, while the disk
 * tests build their files in temporary folders. The last tests cover listing by wildcard and the
 * recursive search, which ignore case when matching.
 */
#include <gtest/gtest.h>

#include "Nom_fitx.h"
#include "Plat_folders.h"
#include "Test_util.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string S(const DString& d) { return d.Texto(); }
std::string S(const TStringNomFitx& n) { return n.Texto(); }

// Applies one change to a name built from nombre and returns the resulting text, so that a whole
// case fits in one table row. The lambdas take auto&, which leaves the type to this function.
template <class Fn>
std::string Tras(const char* nombre, Fn fn) {
  TStringNomFitx n(nombre);
  fn(n);
  return n.Texto();
}

}  // namespace

TEST(NomFitxPartes, TakingNamesApart) {
  struct Caso { const char* nombre; const char* dir; const char* nom; const char* base; const char* ext; };
  // The extension is what follows the last dot after the last separator: the dot in "data.old"
  // does not count, and "x.tar.gz" keeps "x.tar" as its base. A leading dot is special: ".hidden"
  // has the extension "hidden" but keeps its whole name as base. The root folder keeps its slash,
  // while other folders lose the one at the end.
  const Caso casos[] = {
      {"C:\\data\\track.plt", "C:\\data", "track.plt", "track", "plt"},
      {"C:\\data.old\\track", "C:\\data.old", "track", "track", ""},
      {"a/b.txt", "a", "b.txt", "b", "txt"},
      {"/home/u/maps/x.tar.gz", "/home/u/maps", "x.tar.gz", "x.tar", "gz"},
      {"/x.img", "/", "x.img", "x", "img"},
      {"plain", "", "plain", "plain", ""},
      {"dir/.hidden", "dir", ".hidden", ".hidden", "hidden"},
      {"", "", "", "", ""},
  };
  for (const auto& c : casos) {
    TStringNomFitx n(c.nombre);
    EXPECT_EQ(S(n.Directorio()), c.dir) << c.nombre;
    EXPECT_EQ(S(n.Nombre()), c.nom) << c.nombre;
    EXPECT_EQ(S(n.Nombre_Sin_Extension()), c.base) << c.nombre;
    EXPECT_EQ(S(n.Extension()), c.ext) << c.nombre;
    DString d, m;
    // Gives folder and name in one call and must agree with the two separate getters.
    n.Separa(d, m);
    EXPECT_EQ(S(d), c.dir);
    EXPECT_EQ(S(m), c.nom);
  }
}

TEST(NomFitxPartes, MixedSeparatorsSplitTheSameWay) {
  const char* formas[] = {"/srv/maps/europe/x.img", "\\srv\\maps\\europe\\x.img",
                          "/srv\\maps/europe\\x.img", "\\srv/maps\\europe/x.img"};
  for (const char* f : formas) {
    TStringNomFitx n(f);
    EXPECT_EQ(S(n.Nombre()), "x.img") << f;
    EXPECT_EQ(S(n.Extension()), "img") << f;
    // Compared in disk form, which is the same for the four spellings.
    EXPECT_EQ(TStringNomFitx(n.Directorio()).Ruta_Disco(), "/srv/maps/europe") << f;
    EXPECT_TRUE(n.Es_Absoluto());
    EXPECT_TRUE(n.Esta_En_Directorio("/srv/maps"));
    // Case, kind of separator and a separator at the end make no difference here.
    EXPECT_TRUE(n.Esta_En_Directorio("\\SRV\\Maps\\"));
    EXPECT_EQ(n.Ruta_Disco(), "/srv/maps/europe/x.img");
  }
}

TEST(NomFitxPartes, AbsoluteNamesExtensionsAndComparison) {
  // A separator at the start or a colon makes a name absolute, even when the colon is not the
  // second character, as in "abc:def". A lone "C" has neither.
  for (const char* a : {"C:x", "\\\\server\\share", "abc:def", "/home", "\\x"})
    EXPECT_TRUE(TStringNomFitx(a).Es_Absoluto()) << a;
  for (const char* r : {"C", "maps\\x", "maps/x", "", "./x"})
    EXPECT_FALSE(TStringNomFitx(r).Es_Absoluto()) << r;

  // The query is left out before the dot is looked for, so "get?f=a.b" has no extension although a
  // dot follows the question mark.
  EXPECT_EQ(S(TStringNomFitx("h/get.php?f=a.b").Extension_URL()), "php");
  EXPECT_EQ(S(TStringNomFitx("h/tile.png").Extension_URL()), "png");
  EXPECT_EQ(S(TStringNomFitx("h/get?f=a.b").Extension_URL()), "");
  EXPECT_TRUE(TStringNomFitx("/d/track.PLT").Es_Extension("plt"));
  EXPECT_FALSE(TStringNomFitx("/d/track.plt").Es_Extension("gpx"));
  EXPECT_TRUE(TStringNomFitx("/D/Track.plt").Igual("/d/track.PLT"));
  EXPECT_TRUE(TStringNomFitx("/d/a").Distinto("/d/b"));

  int longitud = -1;
  EXPECT_TRUE(TStringNomFitx("/d/x").Esta_En_Directorio("/d/", longitud));
  // The length of "/d", without the separator at the end.
  EXPECT_EQ(longitud, 2);
  // The match must end at a separator, so "/d" does not hold "/dx/y". Nor does a folder hold
  // itself, and an empty folder holds nothing.
  EXPECT_FALSE(TStringNomFitx("/dx/y").Esta_En_Directorio("/d", longitud));
  EXPECT_FALSE(TStringNomFitx("/d").Esta_En_Directorio("/d", longitud));
  EXPECT_FALSE(TStringNomFitx("/d/x").Esta_En_Directorio("", longitud));
  // A failed check sets the length to 0 instead of leaving the 2 found earlier.
  EXPECT_EQ(longitud, 0);
}

TEST(NomFitxCambios, ComposingAndChangingParts) {
  struct Caso { std::string obtenido, esperado; };
  // A new extension may come with or without its dot, and an empty one removes the dot as well.
  // Dots in folder names are left alone: "/d.x/track" gains ".plt" at its end. Anade_Al_Nombre
  // joins folder and name again with a slash, which gives "C:\t/a_1.plt". A name ending in a bare
  // dot counts as having no extension, so "/d/a." becomes "/d/a.gpx". Pon_Directorio_Si_Falta acts
  // only on names with no separator of either kind.
  const Caso casos[] = {
      {Tras("", [](auto& n) { n.Compone("", "x"); }), "x"},
      {Tras("", [](auto& n) { n.Compone("/a/", "x"); }), "/a/x"},
      {Tras("", [](auto& n) { n.Compone("/a", "x"); }), "/a/x"},
      {Tras("", [](auto& n) { n.Compone("C:\\a\\", "x"); }), "C:\\a\\x"},
      {Tras("C:\\data\\track.plt", [](auto& n) { n.Cambia_Extension("gpx"); }), "C:\\data\\track.gpx"},
      {Tras("C:\\data\\track.plt", [](auto& n) { n.Cambia_Extension(".gpx"); }), "C:\\data\\track.gpx"},
      {Tras("C:\\data\\track.plt", [](auto& n) { n.Cambia_Extension(""); }), "C:\\data\\track"},
      {Tras("C:\\data.old\\track", [](auto& n) { n.Cambia_Extension("plt"); }), "C:\\data.old\\track.plt"},
      {Tras("/d.x/track", [](auto& n) { n.Cambia_Extension("plt"); }), "/d.x/track.plt"},
      {Tras("/t/a.plt", [](auto& n) { n.Anade_Al_Nombre("_1"); }), "/t/a_1.plt"},
      {Tras("C:\\t\\a.plt", [](auto& n) { n.Anade_Al_Nombre("_1"); }), "C:\\t/a_1.plt"},
      {Tras("/t/a", [](auto& n) { n.Anade_Al_Nombre("_1"); }), "/t/a_1"},
      {Tras("/t/a.plt", [](auto& n) { n.Cambia_Nombre_Base("b"); }), "/t/b.plt"},
      {Tras("/t/a", [](auto& n) { n.Cambia_Nombre_Base("b"); }), "/t/b"},
      {Tras("/t/a.plt", [](auto& n) { n.Cambia_Nombre("z.gpx"); }), "/t/z.gpx"},
      {Tras("a.plt", [](auto& n) { n.Cambia_Nombre("z.gpx"); }), "z.gpx"},
      {Tras("/t/a.plt", [](auto& n) { n.Cambia_Directorio("/u/v"); }), "/u/v/a.plt"},
      {Tras("/d/a", [](auto& n) { n.Anade_Extension_Si_Falta("gpx"); }), "/d/a.gpx"},
      {Tras("/d/a.", [](auto& n) { n.Anade_Extension_Si_Falta("gpx"); }), "/d/a.gpx"},
      {Tras("/d/a.plt", [](auto& n) { n.Anade_Extension_Si_Falta("gpx"); }), "/d/a.plt"},
      {Tras("/d.x/a", [](auto& n) { n.Anade_Extension_Si_Falta(".gpx"); }), "/d.x/a.gpx"},
      {Tras("x", [](auto& n) { n.Pon_Directorio_Si_Falta("/base"); }), "/base/x"},
      {Tras("y/x", [](auto& n) { n.Pon_Directorio_Si_Falta("/base"); }), "y/x"},
      {Tras("y\\x", [](auto& n) { n.Pon_Directorio_Si_Falta("/base"); }), "y\\x"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
}

TEST(NomFitxCambios, RelativeAndAbsoluteNames) {
  TStringNomFitx n("c:\\maps\\europe\\x.img");
  // The folder is matched ignoring case, and the separator after it goes too, so the rest does not
  // look absolute.
  EXPECT_TRUE(n.Hace_Relativo("C:\\Maps"));
  EXPECT_EQ(S(n), "europe\\x.img");
  TStringNomFitx m("C:\\Mapsx\\y");
  EXPECT_FALSE(m.Hace_Relativo("C:\\Maps"));
  // A name outside the folder is left as it was.
  EXPECT_EQ(S(m), "C:\\Mapsx\\y");
  TStringNomFitx l("/home/u/maps/eu/x.img");
  EXPECT_TRUE(l.Hace_Relativo("/home/u/maps/"));
  EXPECT_EQ(S(l), "eu/x.img");

  struct Caso { std::string obtenido, esperado; };
  // Relative routes start from the folder of the name: from "/maps", "../tiles/./x" goes up to the
  // root and down to "/tiles/x". Going up past the root stays at the root, and an absolute route
  // replaces the folder. Hace_Absoluto starts from the folder of the file it is given, so a bare
  // "m.imp" changes nothing. Quita_Directorio_Si_Igual treats both separators alike but minds case
  // ("/D" is not "/d"), and leaves relative names whole even when the folders are equal.
  const Caso casos[] = {
      {Tras("C:\\maps\\a.img", [](auto& n) { n.Aplica_Ruta_Relativa("..\\tiles\\x"); }), "C:/tiles/x/a.img"},
      {Tras("/maps/a.img", [](auto& n) { n.Aplica_Ruta_Relativa("../tiles/./x"); }), "/tiles/x/a.img"},
      {Tras("/maps/a.img", [](auto& n) { n.Aplica_Ruta_Relativa("../../.."); }), "/a.img"},
      {Tras("/maps/a.img", [](auto& n) { n.Aplica_Ruta_Relativa("/other"); }), "/other/a.img"},
      {Tras("/maps/a.img", [](auto& n) { n.Aplica_Ruta_Relativa("sub"); }), "/maps/sub/a.img"},
      {Tras("/maps/a.img", [](auto& n) { n.Aplica_Ruta_Relativa(""); }), "/maps/a.img"},
      {Tras("sub/x.img", [](auto& n) { n.Hace_Absoluto(TStringNomFitx("/data/m.imp")); }), "/data/sub/x.img"},
      {Tras("..\\x.img", [](auto& n) { n.Hace_Absoluto(TStringNomFitx("/data/maps/m.imp")); }), "/data/x.img"},
      {Tras("x.img", [](auto& n) { n.Hace_Absoluto(TStringNomFitx("/data/m.imp")); }), "/data/x.img"},
      {Tras("x.img", [](auto& n) { n.Hace_Absoluto(TStringNomFitx("m.imp")); }), "x.img"},
      {Tras("/abs/x.img", [](auto& n) { n.Hace_Absoluto(TStringNomFitx("/data/m.imp")); }), "/abs/x.img"},
      {Tras("/d/a.txt", [](auto& n) { n.Quita_Directorio_Si_Igual(TStringNomFitx("/d/b.txt")); }), "a.txt"},
      {Tras("C:\\d\\a", [](auto& n) { n.Quita_Directorio_Si_Igual(TStringNomFitx("C:/d/b")); }), "a"},
      {Tras("/D/a.txt", [](auto& n) { n.Quita_Directorio_Si_Igual(TStringNomFitx("/d/b.txt")); }), "/D/a.txt"},
      {Tras("d/a.txt", [](auto& n) { n.Quita_Directorio_Si_Igual(TStringNomFitx("d/b.txt")); }), "d/a.txt"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
}

TEST(NomFitxPrograma, ProgramFolder) {
  // The program folder is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const std::string antes = plat::Program_Folder();
  test::Temp_Dir d;
  plat::Set_Program_Folder(d.Path());
  TStringNomFitx n("C:\\old\\place\\idioma.def");
  n.Pon_Directorio_Programa();
  // Only the file name survives; the old folder is dropped.
  EXPECT_EQ(S(n), d.Path() + "/idioma.def");
  // Takes the path of the program itself, so the last part is cut off and "/opt/senderix" remains.
  Fija_Directorio_Programa("/opt/senderix/senderix");
  EXPECT_EQ(S(Directorio_Programa()), "/opt/senderix");
  EXPECT_EQ(plat::Program_Folder(), "/opt/senderix");
  plat::Set_Program_Folder(antes);
}

TEST(NomFitxDisco, FilesOnDisk) {
  test::Temp_Dir d;
  fs::create_directories(d.File("sub"));
  test::Write_File(d.File("sub/f.txt"), "hello");
  TStringNomFitx f(d.Path() + "\\sub\\f.txt");  // either separator reaches the file
  EXPECT_TRUE(f.Existe());
  // Asks about the folder that holds the name, not about the name itself; further down,
  // "none/x.txt" fails because "none" does not exist.
  EXPECT_TRUE(f.Existe_Directorio());
  EXPECT_FALSE(f.Es_CDROM());
  EXPECT_EQ(f.Tamano(), 5);
  EXPECT_FALSE(TStringNomFitx(d.File("sub")).Existe());  // a folder is no file
  EXPECT_EQ(TStringNomFitx(d.File("sub")).Tamano(), 0);
  TStringNomFitx falta(d.File("none/x.txt"));
  EXPECT_FALSE(falta.Existe());
  EXPECT_FALSE(falta.Existe_Directorio());
  EXPECT_EQ(falta.Tamano(), 0);
  EXPECT_TRUE(falta.Es_Solo_Lectura());  // also when missing
  EXPECT_FALSE(TStringNomFitx("").Existe());

  // Last-write time in UTC, whole seconds.
  timespec tiempos[2];
  tiempos[0].tv_sec = tiempos[1].tv_sec = 1141567389;  // 2006-03-05 14:03:09 UTC
  // Three quarters of a second must be cut off, not rounded: the time read is 14:03:09, not
  // 14:03:10.
  tiempos[0].tv_nsec = tiempos[1].tv_nsec = 750000000;
  ASSERT_EQ(utimensat(AT_FDCWD, f.Ruta_Disco().c_str(), tiempos, 0), 0);
  TTempsUTC t;
  ASSERT_TRUE(f.Fecha_Modificacion(t));
  EXPECT_TRUE(t.Igual(TTemps::TTemps_Fecha(2006, 3, 5, 14, 3, 9)));
  // A known date, to show that a failed query leaves its argument alone.
  TTempsUTC sin_tocar = TTempsUTC::TTempsUTC_Fecha(2001, 2, 3);
  EXPECT_FALSE(falta.Fecha_Modificacion(sin_tocar));
  EXPECT_TRUE(sin_tocar.Igual(TTemps::TTemps_Fecha(2001, 2, 3)));

  // Read-only attribute.
  ASSERT_EQ(chmod(f.Ruta_Disco().c_str(), 0444), 0);
  // Root may write whatever the mode bits say, so the read-only answer is expected for other users
  // only.
  if (geteuid() != 0) {
    EXPECT_TRUE(f.Es_Solo_Lectura());
  }
  f.Quita_Solo_Lectura();
  struct stat st;
  ASSERT_EQ(stat(f.Ruta_Disco().c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_FALSE(f.Es_Solo_Lectura());

  // Borra gives false both here and when nothing is left to delete, so it is the look at the disk
  // that shows the deletion.
  EXPECT_FALSE(f.Borra());
  EXPECT_FALSE(fs::exists(d.File("sub/f.txt")));
  EXPECT_FALSE(f.Borra());
}

TEST(NomFitxDisco, SizesAreSixtyFourBits) {
  test::Temp_Dir d;
  const std::string ruta = d.File("big.bin");
  const int fd = open(ruta.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5368709127 bytes, more than 32 bits can hold: cut to 32 bits it would read 1073741831.
  const int64_t grande = INT64_C(5) * 1024 * 1024 * 1024 + 7;  // sparse: no disk used
  ASSERT_EQ(ftruncate(fd, grande), 0);
  close(fd);
  EXPECT_EQ(TStringNomFitx(ruta).Tamano(), grande);
  // The iterator reports a size of its own, so it is checked apart from Tamano().
  TIteradorFitx it((d.Path() + "/*.bin").c_str());
  ASSERT_TRUE(it.Siguiente());
  EXPECT_EQ(it.Tamano, grande);
}

TEST(NomFitxIterador, ListsSortedIgnoringCaseWithDotEntriesFirst) {
  test::Temp_Dir d;
  test::Write_File(d.File("b.TXT"), "bb");
  test::Write_File(d.File("A.txt"), "a");
  test::Write_File(d.File("c.dat"), "ccc");
  test::Write_File(d.File("-first"), "");
  fs::create_directories(d.File("Sub"));

  // Lists what a pattern finds, in the order given, with a slash after folders so that the
  // expected lists show the kind as well.
  auto lista = [](const std::string& patron) {
    std::vector<std::string> r;
    TIteradorFitx it(patron.c_str());
    while (it.Siguiente()) r.push_back(S(it.Nombre.Nombre()) + (it.Es_Directorio ? "/" : ""));
    EXPECT_FALSE(it.Siguiente());  // stays at the end
    return r;
  };
  using V = std::vector<std::string>;
  // "." and ".." lead by rule, not by character order: "-" comes before "." in ASCII, yet "-first"
  // is third. Ignoring case puts "b.TXT" between "A.txt" and "c.dat".
  EXPECT_EQ(lista(d.Path() + "/*"), (V{"./", "../", "-first", "A.txt", "b.TXT", "c.dat", "Sub/"}));
  // "*.*" also takes names without a dot, such as "-first" and "Sub".
  EXPECT_EQ(lista(d.Path() + "/*.*"), (V{"./", "../", "-first", "A.txt", "b.TXT", "c.dat", "Sub/"}));
  EXPECT_EQ(lista(d.Path() + "/*.txt"), (V{"A.txt", "b.TXT"}));
  EXPECT_EQ(lista(d.Path() + "\\?.DAT"), (V{"c.dat"}));
  EXPECT_EQ(lista(d.Path() + "/s*"), (V{"Sub/"}));
  EXPECT_EQ(lista(d.Path() + "/*.none"), V{});
  // A missing folder gives an empty list, like a pattern without matches.
  EXPECT_EQ(lista(d.File("missing") + "/*"), V{});

  TIteradorFitx it((d.Path() + "/*.dat").c_str());
  ASSERT_TRUE(it.Siguiente());
  // Nombre carries the folder of the pattern, not just the entry's name.
  EXPECT_EQ(S(it.Nombre), d.Path() + "/c.dat");
  EXPECT_EQ(it.Tamano, 3);
  EXPECT_FALSE(it.Es_Directorio);
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // Both times are UTC and the file is new, so two minutes leave room for a slow run. A local time
  // would differ by the zone's offset.
  EXPECT_LT(std::fabs(ahora.Diferencia(it.Fecha).Seg), 120.0);
}

TEST(NomFitxIterador, WildcardMatching) {
  struct Caso { const char* patron; const char* nombre; bool coincide; };
  // The pattern must cover the whole name: "*.txt" does not take "a.txt.bak", and an empty pattern
  // does not take "a". "*" may stand for nothing but "?" needs exactly one character, so "?.dat"
  // refuses "cc.dat".
  const Caso casos[] = {
      {"*", "abc", true},         {"*", ".", true},          {"*.*", "noext", true},
      {"*.txt", "A.TXT", true},   {"*.txt", "a.txt.bak", false}, {"?.dat", "c.dat", true},
      {"?.dat", "cc.dat", false}, {"a*b*c", "aXXbYYc", true}, {"a*b*c", "aXXbYY", false},
      {"", "a", false},           {"abc", "ABC", true},      {"*x", "", false},
  };
  for (const auto& c : casos) EXPECT_EQ(Coincide_Comodin(c.patron, c.nombre), c.coincide) << c.patron << " " << c.nombre;
}

TEST(NomFitxIterador, RecursiveSearch) {
  test::Temp_Dir d;
  fs::create_directories(d.File("a/b"));
  fs::create_directories(d.File("z"));
  fs::create_directories(d.File(".hidden"));
  fs::create_directories(d.File("target.txt.d/target.txt"));  // a folder with the name is no hit
  test::Write_File(d.File("a/b/Target.TXT"), "1");
  test::Write_File(d.File("z/target.txt"), "2");
  test::Write_File(d.File(".hidden/target.txt"), "3");
  test::Write_File(d.File("z/only_here.dat"), "4");
  fs::create_directory_symlink(d.Path(), d.File("a/loop"));  // must not recurse for ever

  TStringNomFitx r;
  ASSERT_TRUE(Busca_Fichero_Recursivo((d.Path() + "/").c_str(), "target.txt", r));
  // The name comes back as spelled on disk. ".hidden" sorts before "a", yet the hit is not the
  // file in there.
  EXPECT_EQ(S(r), d.Path() + "/a/b/Target.TXT");
  // "z" sorts after "a", so the search meets the link in "a" before it gets to this file.
  ASSERT_TRUE(Busca_Fichero_Recursivo(d.Path().c_str(), "ONLY_HERE.DAT", r));
  EXPECT_EQ(S(r), d.Path() + "/z/only_here.dat");
  test::Write_File(d.File("TARGET.txt"), "top");  // the folder itself comes first
  ASSERT_TRUE(Busca_Fichero_Recursivo((d.Path() + "/").c_str(), "target.txt", r));
  EXPECT_EQ(S(r), d.Path() + "/TARGET.txt");
  EXPECT_FALSE(Busca_Fichero_Recursivo((d.Path() + "/").c_str(), "absent.txt", r));
  // A missing start folder is an ordinary failure, the same as a name not found.
  EXPECT_FALSE(Busca_Fichero_Recursivo(d.File("missing").c_str(), "target.txt", r));
}
