/*
 * Checks zip creation and extraction, and in-memory block compression, using files in temporary
 * folders. Archives made by the code under test are read back with Lee_Zip, and the valid archives
 * in the extraction tests come from Escribe_Zip. Both helpers call minizip directly, so a mistake
 * shared by creation and extraction would still show; one test alone runs a file through both.
 * Several failure cases also compare folder listings or old file contents, which reveals leftovers
 * and overwritten output. Random data comes from fixed seeds, so a test can rebuild the expected
 * bytes.
 */
#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Test_util.h"
#include "Dstring.h"
#include "Zip_qor.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

namespace fs = std::filesystem;

// Each generator call is cut down to its low byte. The same length and seed always give the same
// string, and such bytes hardly compress, so large inputs stay large in the archive.
std::string Aleatorios(size_t n, unsigned semilla) {
  std::mt19937 gen(semilla);
  std::string s(n, '\0');
  for (char& c : s) c = char(gen());
  return s;
}

// A `metodo` of 0 stores the bytes as they are; leaving it out of the initialiser gives a deflated
// member.
struct Miembro {
  std::string nombre;
  std::string datos;
  int metodo = Z_DEFLATED;
};

// Builds an archive directly with minizip, independently of the code under test.
void Escribe_Zip(const std::string& ruta, const std::vector<Miembro>& miembros) {
  // The ASSERT macros return from this helper only. The calling test goes on, and its own checks
  // then run on whatever was written.
  zipFile zf = zipOpen(ruta.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const Miembro& m : miembros) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zf, m.nombre.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.metodo,
                                  m.metodo ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, m.datos.data(), unsigned(m.datos.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

struct Leido {
  std::string nombre;
  std::string datos;
  unz_file_info info;
};

// Every member of an archive, read directly with minizip.
std::vector<Leido> Lee_Zip(const std::string& ruta) {
  // An archive that can't be opened gives an empty list. ASSERT can't be used in a function that
  // returns a value, so callers check the number of members instead.
  std::vector<Leido> r;
  unzFile uf = unzOpen(ruta.c_str());
  if (!uf) return r;
  for (int e = unzGoToFirstFile(uf); e == UNZ_OK; e = unzGoToNextFile(uf)) {
    Leido l;
    char nombre[512];
    unzGetCurrentFileInfo(uf, &l.info, nombre, sizeof nombre, nullptr, 0, nullptr, 0);
    l.nombre = nombre;
    unzOpenCurrentFile(uf);
    char buf[4096];
    int n;
    while ((n = unzReadCurrentFile(uf, buf, sizeof buf)) > 0) l.datos.append(buf, size_t(n));
    // minizip returns 0 at the end of the member and a negative code on error, and both end the
    // loop. Closing after a full read then reports a CRC mismatch, so the two checks together
    // cover the data.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK);
    r.push_back(l);
  }
  unzClose(uf);
  return r;
}

std::vector<std::string> Ficheros(const std::string& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta)) r.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before being compared with a
  // literal list.
  std::sort(r.begin(), r.end());
  return r;
}

TEST(Zip, CreatedArchiveHoldsDeflatedMembersWithZeroDate) {
  test::Temp_Dir tmp;
  // Larger than the 256,000-byte copy buffer, so several chunks are written.
  const std::string grande = Aleatorios(600000, 1), texto(300000, 'a'), pequeno = "small";
  // With that buffer, 600,000 bytes need two full chunks and one of 88,000, while 300,000 need one
  // full chunk and one of 44,000.
  test::Write_File(tmp.File("g.bin"), grande);
  test::Write_File(tmp.File("t.txt"), texto);
  test::Write_File(tmp.File("p.txt"), pequeno);

  // The lists are paired by position. The second pair has an empty member name and a source that
  // doesn't exist: it must be skipped without failing, so four pairs give three members.
  Vector<DString> miembros, fuentes;
  for (const char* m : {"data/big.bin", "", "text.txt", "small.txt"}) miembros.Nuevo_Elem().Asigna_Texto(m);
  for (const char* f : {"g.bin", "missing-but-unused", "t.txt", "p.txt"})
    fuentes.Nuevo_Elem().Asigna_Texto(tmp.File(f).c_str());
  const std::string zip = tmp.File("out.zip");
  ASSERT_TRUE(Crea_Zip(zip.c_str(), miembros, fuentes));

  const std::vector<Leido> leidos = Lee_Zip(zip);
  ASSERT_EQ(leidos.size(), 3u);
  const std::string esperados[3][2] = {{"data/big.bin", grande}, {"text.txt", texto}, {"small.txt", pequeno}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(leidos[i].nombre, esperados[i][0]);
    EXPECT_TRUE(leidos[i].datos == esperados[i][1]) << leidos[i].nombre;
    EXPECT_EQ(leidos[i].info.compression_method, unsigned(Z_DEFLATED));
    // None of these four fields can be negative, so a zero sum means each is zero. Month and year
    // are left out because minizip shifts them when it decodes the date.
    const tm_unz& t = leidos[i].info.tmu_date;
    EXPECT_EQ(t.tm_hour + t.tm_min + t.tm_sec + t.tm_mday, 0u) << "zero date and time";
  }
  EXPECT_LT(leidos[1].info.compressed_size, 10000u) << "deflated, not stored";
  // The exact listing also proves that no temporary file stays behind.
  EXPECT_EQ(Ficheros(tmp.Path()), (std::vector<std::string>{"g.bin", "out.zip", "p.txt", "t.txt"}));
}

TEST(Zip, CreationFailuresLeaveNoArchive) {
  test::Temp_Dir tmp;
  test::Write_File(tmp.File("a.txt"), "a");
  fs::create_directory(tmp.File("folder"));
  const std::string zip = tmp.File("out.zip");
  // The old content is not a zip on purpose: any write to the destination, even a partial one,
  // would change it.
  test::Write_File(zip, "previous archive");

  Vector<DString> miembros, fuentes;
  miembros.Nuevo_Elem().Asigna_Texto("a.txt");
  EXPECT_FALSE(Crea_Zip(zip.c_str(), miembros, fuentes)) << "lists of different lengths";

  // Both lists now have two entries. The first source is good and the second is missing, so the
  // failure comes from the second pair.
  fuentes.Nuevo_Elem().Asigna_Texto(tmp.File("a.txt").c_str());
  miembros.Nuevo_Elem().Asigna_Texto("b.txt");
  fuentes.Nuevo_Elem().Asigna_Texto(tmp.File("missing.txt").c_str());
  EXPECT_FALSE(Crea_Zip(zip.c_str(), miembros, fuentes)) << "missing source";

  // A folder opens for reading but every read fails.
  EXPECT_FALSE(Crea_Zip_Un_Fichero(zip.c_str(), "f", tmp.File("folder").c_str())) << "unreadable source";
  EXPECT_FALSE(Crea_Zip_Un_Fichero(tmp.File("no/such/out.zip").c_str(), "a.txt", tmp.File("a.txt").c_str()));

  // Checked once, after all four failed calls, so it covers each of them.
  EXPECT_EQ(test::Read_File(zip), "previous archive");
  EXPECT_EQ(Ficheros(tmp.Path()), (std::vector<std::string>{"a.txt", "folder", "out.zip"}));
}

TEST(Zip, SingleFileRoundTrip) {
  test::Temp_Dir tmp;
  // One byte over 300,000 makes the file longer than one copy buffer and not a round number.
  const std::string datos = Aleatorios(300001, 2);
  test::Write_File(tmp.File("src.bin"), datos);
  const std::string zip = tmp.File("one.zip");
  ASSERT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), "Member.BIN", tmp.File("src.bin").c_str()));
  const std::vector<Leido> leidos = Lee_Zip(zip);
  ASSERT_EQ(leidos.size(), 1u);
  EXPECT_EQ(leidos[0].nombre, "Member.BIN");
  EXPECT_EQ(leidos[0].info.compression_method, unsigned(Z_DEFLATED));

  // The member was stored as "Member.BIN" and is asked for in lower case, so this also needs a
  // lookup that ignores case.
  ASSERT_TRUE(Extrae_Fichero_Zip(zip.c_str(), "member.bin", tmp.File("back.bin").c_str(), false));
  EXPECT_TRUE(test::Read_File(tmp.File("back.bin")) == datos);
}

TEST(Zip, ExtractLooksUpTheFileNamePartIgnoringCase) {
  test::Temp_Dir tmp;
  const std::string zip = tmp.File("m.zip");
  Escribe_Zip(zip, {{"first.txt", "one"}, {"Second.TXT", Aleatorios(700000, 3)}, {"sub/third.txt", "three"}});
  const std::string out = tmp.File("out.bin");

  // `primero` asks for the first member when the name isn't found. The two "absent.txt" rows
  // differ only in that flag: without it the call fails, with it "one" comes out.
  struct Caso {
    const char* miembro;
    bool primero;
    bool ok;
    const char* datos;  // null: the second member
  } casos[] = {
      {"second.txt", false, true, nullptr},
      {"C:\\any\\folder\\SECOND.txt", false, true, nullptr},
      {"some/dir/first.TXT", false, true, "one"},
      {"absent.txt", false, false, ""},
      {"absent.txt", true, true, "one"},
      // Only the file-name part is looked up, so a member inside a folder is not found.
      {"sub/third.txt", false, false, ""},
  };
  for (const Caso& c : casos) {
    // Without this, the output of an earlier case could pass for the result of the current one.
    fs::remove(out);
    EXPECT_EQ(Extrae_Fichero_Zip(zip.c_str(), c.miembro, out.c_str(), c.primero), c.ok) << c.miembro;
    if (!c.ok) {
      EXPECT_FALSE(fs::exists(out)) << c.miembro;
      continue;
    }
    EXPECT_TRUE(test::Read_File(out) == (c.datos ? std::string(c.datos) : Aleatorios(700000, 3))) << c.miembro;
  }
  // A missing archive and a junk one fail even with the first-member fallback on. The last call
  // has a good archive and member but a destination folder that doesn't exist.
  EXPECT_FALSE(Extrae_Fichero_Zip(tmp.File("none.zip").c_str(), "first.txt", out.c_str(), true));
  test::Write_File(tmp.File("junk.zip"), "this is no zip archive");
  EXPECT_FALSE(Extrae_Fichero_Zip(tmp.File("junk.zip").c_str(), "first.txt", out.c_str(), true));
  EXPECT_FALSE(Extrae_Fichero_Zip(zip.c_str(), "first.txt", tmp.File("no/such/out.bin").c_str(), false));
}

TEST(Zip, CrcErrorFailsAndKeepsThePreviousOutput) {
  test::Temp_Dir tmp;
  const std::string zip = tmp.File("bad.zip");
  const std::string datos = "stored member whose bytes get damaged " + std::string(100, 'x');
  // Method 0 keeps the text readable inside the archive, so the search below can find "whose" and
  // change one letter. Sizes and headers stay valid, and only the CRC no longer matches.
  Escribe_Zip(zip, {{"stored.txt", datos, 0}});
  std::string bytes = test::Read_File(zip);
  const size_t pos = bytes.find("whose");
  ASSERT_NE(pos, std::string::npos);
  bytes[pos] = 'W';
  test::Write_File(zip, bytes);

  const std::string out = tmp.File("out.txt");
  // The destination exists beforehand, so a failed extraction must neither replace it nor delete
  // it.
  test::Write_File(out, "user data");
  EXPECT_FALSE(Extrae_Fichero_Zip(zip.c_str(), "stored.txt", out.c_str(), false));
  EXPECT_EQ(test::Read_File(out), "user data");
  EXPECT_EQ(Ficheros(tmp.Path()), (std::vector<std::string>{"bad.zip", "out.txt"}));
}

TEST(Zip, TruncatedArchiveFails) {
  test::Temp_Dir tmp;
  const std::string zip = tmp.File("cut.zip");
  Escribe_Zip(zip, {{"a.bin", Aleatorios(50000, 4)}});
  const std::string bytes = test::Read_File(zip);
  // A zip keeps its central directory at the end, so the first half has lost it. Even the fallback
  // to the first member has nothing to work with.
  test::Write_File(zip, bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(Extrae_Fichero_Zip(zip.c_str(), "a.bin", tmp.File("o").c_str(), true));
  EXPECT_FALSE(fs::exists(tmp.File("o")));
}

TEST(Bloques, RoundTripAndFailures) {
  for (size_t n : {0u, 1u, 100u, 65536u, 1000003u}) {
    // The sizes above 1000 mix a long run with random bytes, so one block has both a very
    // compressible half and an incompressible one. For 1,000,003 that is 500,001 and 500,002
    // bytes.
    const std::string datos = n > 1000 ? std::string(n / 2, 'q') + Aleatorios(n - n / 2, 5) : Aleatorios(n, 6);
    int comprimido = -1;
    std::unique_ptr<uint8_t[]> z(Comprime_Bloque(datos.data(), int(n), comprimido));
    ASSERT_TRUE(z) << n;
    ASSERT_GT(comprimido, 0);

    std::vector<char> salida(n + 1);
    // The capacity goes in as the room available, n + 1 here, and comes back as the number of
    // bytes produced, n.
    int capacidad = int(salida.size());
    ASSERT_TRUE(Descomprime_Bloque(z.get(), comprimido, salida.data(), capacidad)) << n;
    ASSERT_EQ(capacidad, int(n));
    EXPECT_TRUE(std::string(salida.data(), n) == datos) << n;

    if (n > 0) {
      int corta = int(n) - 1;
      EXPECT_FALSE(Descomprime_Bloque(z.get(), comprimido, salida.data(), corta)) << n << " bytes: destination too small";
      // `capacidad` holds n by now, which is exactly enough room, so the failure can only come
      // from the missing last byte of the source.
      EXPECT_FALSE(Descomprime_Bloque(z.get(), comprimido - 1, salida.data(), capacidad)) << n << " bytes: source cut short";
    }
  }
  // A capacity of 0 holds an empty result only.
  int vacio = 0, cero = 0;
  std::unique_ptr<uint8_t[]> z0(Comprime_Bloque("", 0, vacio));
  char nada;
  EXPECT_TRUE(Descomprime_Bloque(z0.get(), vacio, &nada, cero));
  EXPECT_EQ(cero, 0);
  int uno = 0;
  std::unique_ptr<uint8_t[]> z1(Comprime_Bloque("x", 1, uno));
  EXPECT_FALSE(Descomprime_Bloque(z1.get(), uno, &nada, cero));

  std::string basura = "not a zlib stream at all";
  std::vector<char> salida(100);
  int capacidad = 100;
  EXPECT_FALSE(Descomprime_Bloque(basura.data(), int(basura.size()), salida.data(), capacidad));
  // A failed call leaves the capacity as it was passed.
  EXPECT_EQ(capacidad, 100);
  int c = 0;
  EXPECT_EQ(Comprime_Bloque(basura.data(), -1, c), nullptr);
}

TEST(Bloques, ForwardersIgnoreTheMethod) {
  const std::string datos = Aleatorios(5000, 7);
  int comprimido = 0;
  // Two unrelated method numbers, 12345 here and -7 below, must still give back the same data.
  std::unique_ptr<uint8_t[]> z(Comprime_Memoria(12345, datos.data(), int(datos.size()), comprimido));
  ASSERT_TRUE(z);
  std::vector<char> salida(5000);
  int capacidad = 5000;
  ASSERT_TRUE(Descomprime_Memoria(-7, z.get(), comprimido, salida.data(), capacidad));
  EXPECT_TRUE(std::string(salida.data(), salida.size()) == datos);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(Bloques, BufferHasRoomForATenthMoreAndTwenty) {
  const std::string datos = Aleatorios(100, 8);
  int comprimido = 0;
  std::unique_ptr<uint8_t[]> z(Comprime_Bloque(datos.data(), 100, comprimido));
  ASSERT_TRUE(z);
  // For 100 bytes the size is 100 + 10 + 20 = 130. The sanitizer marks the memory past a heap
  // block as poisoned, so byte 129 must be readable and byte 130 must not.
  EXPECT_EQ(__asan_region_is_poisoned(z.get(), 130), nullptr) << "130 bytes allocated";
  EXPECT_TRUE(__asan_address_is_poisoned(z.get() + 130)) << "and no more";
}
#endif

}  // namespace
