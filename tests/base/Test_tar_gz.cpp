/*
 * Builds small tar archives in memory, compresses them with zlib and checks what Extrae_Tar_Gz
 * leaves in an output folder. Cabecera makes one header block, Entrada joins it to padded data,
 * Fin closes the archive and Escribe_Gz writes the result to disk. Contenido then reads the output
 * folder back into a map, so one comparison catches missing files, extra files and wrong bytes.
 * The fixture gives a test its own temporary folder with an empty output folder in it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Test_util.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

// A ustar header block; `nombre` fills the 100-byte field with no NUL when it is
// that long.
std::string Cabecera(const std::string& nombre, char tipo, size_t tam, const std::string& prefijo = "",
                     const char* tam_texto = nullptr) {
  std::string b(512, '\0');
  std::memcpy(b.data(), nombre.data(), std::min<size_t>(nombre.size(), 100));
  std::memcpy(b.data() + 100, "0000644", 7);
  std::memcpy(b.data() + 108, "0001750", 7);
  std::memcpy(b.data() + 116, "0001750", 7);
  char campo[16];
  std::snprintf(campo, sizeof campo, "%011zo", tam);
  std::memcpy(b.data() + 124, tam_texto ? tam_texto : campo, 11);
  std::memcpy(b.data() + 136, "14712345670", 11);
  b[156] = tipo;
  // The literal is split so that "\0" and "00" stay apart: written together, the compiler would
  // read \000 as a single octal escape and the version digits would be lost.
  std::memcpy(b.data() + 257, "ustar\0" "00", 8);
  std::memcpy(b.data() + 345, prefijo.data(), std::min<size_t>(prefijo.size(), 155));
  // The checksum is the byte sum of the block with its own eight bytes counted as spaces, so this
  // comes after the other fields are filled in and before the sum.
  std::memset(b.data() + 148, ' ', 8);
  unsigned suma = 0;
  for (unsigned char c : b) suma += c;
  std::snprintf(campo, sizeof campo, "%06o", suma);
  std::memcpy(b.data() + 148, campo, 7);  // six digits, NUL, then the space already there
  return b;
}

// Pads to a multiple of 512: 1030 bytes leave 6 over and get 506 zeros, while 512 or 0 bytes get
// none thanks to the outer modulo.
std::string Relleno(const std::string& datos) {
  return datos + std::string((512 - datos.size() % 512) % 512, '\0');
}

std::string Entrada(const std::string& nombre, char tipo, const std::string& datos, const std::string& prefijo = "") {
  return Cabecera(nombre, tipo, datos.size(), prefijo) + Relleno(datos);
}

std::string Fin() { return std::string(1024, '\0'); }

// One pax record: "<len> <key>=<value>\n", the length counting itself.
std::string Registro_Pax(const std::string& clave, const std::string& valor) {
  const std::string cuerpo = " " + clave + "=" + valor + "\n";
  // Looks for the length that includes its own digits. A body of 9 characters starts at 10, but
  // two digits plus 9 make 11, so the loop stops at 11.
  size_t len = cuerpo.size() + 1;
  while (std::to_string(len).size() + cuerpo.size() != len) ++len;
  return std::to_string(len) + cuerpo;
}

// An ASSERT failure here returns from this helper only; the calling test carries on. gzclose is
// checked because it flushes the remaining data and writes the trailer.
void Escribe_Gz(const std::string& ruta, const std::string& tar) {
  gzFile gz = gzopen(ruta.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, tar.data(), unsigned(tar.size())), int(tar.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
}

std::string Datos(size_t n, int semilla) {
  std::string s(n, '\0');
  // i * 131 repeats after 256 bytes, so the i / 97 term is what makes neighbouring 512-byte blocks
  // differ and exposes a repeated or swapped block.
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + semilla * 7 + i / 97) & 0xFF);
  return s;
}

// Every file under a folder, by name relative to it, with its bytes.
std::map<std::string, std::string> Contenido(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(carpeta))
    r[fs::relative(e.path(), carpeta).string()] = e.is_regular_file() ? test::Read_File(e.path().string()) : "<dir>";
  return r;
}

class TarGz : public ::testing::Test {
 protected:
  test::Temp_Dir tmp;
  std::string archivo = tmp.File("a.tar.gz");
  std::string destino = tmp.File("out");
  void SetUp() override { fs::create_directory(destino); }
};

TEST_F(TarGz, FlattensFoldersAndCountsDataBlocks) {
  const std::string diez = "0123456789";
  const std::string grande = Datos(1030, 1);  // three blocks, the last one partly used
  const std::string exacto = Datos(512, 2);   // exactly one block
  Escribe_Gz(archivo, Entrada("top/sub/diez.txt", '0', diez) + Entrada("grande.bin", '\0', grande) +
                          Entrada("x\\win\\exacto.dat", '0', exacto) + Fin());
  ASSERT_TRUE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str()));
  const std::map<std::string, std::string> esperado = {
      {"diez.txt", diez}, {"grande.bin", grande}, {"exacto.dat", exacto}};
  EXPECT_EQ(Contenido(destino), esperado);
}

TEST_F(TarGz, UnpacksRegularFilesOnlyPastLongNameAndPaxEntries) {
  // The pax record's data spans two blocks and its second block is itself a valid
  // header followed by data: read as a header it would create "evil.txt".
  const std::string falsa = Cabecera("evil.txt", '0', 5);
  std::string pax = Registro_Pax("path", "deep/folder/pax_name.dat");
  const std::string cabeza = "1234 comment=";  // record prefix; the length is fixed below
  // With a 33-byte path record and the 13-byte prefix this gives 466 filler bytes, so falsa starts
  // at offset 512. The finished record is 1037 bytes long, four digits like the 1234 assumed in
  // the prefix.
  const size_t hueco = 512 - pax.size() - cabeza.size();
  std::string comentario = std::string(hueco, 'c') + falsa + "evil!" + std::string(40, 'e');
  pax += Registro_Pax("comment", comentario);
  ASSERT_EQ(pax.substr(512, 512), falsa) << "the fake header must start the second data block";

  const std::string nombre_largo = std::string(300, 'd') + "/" + std::string(300, 'e') + "/long_file_name.txt";
  const std::string a = Datos(700, 3), b = Datos(20, 4), c = "plain", g = Datos(100, 5);
  // The header after the 'L' entry holds just the first 100 characters of the name, and the one
  // after 'x' a different name, so the expected names can come from the extension data alone. The
  // 600 bytes of 'D' must be skipped with their padding, or the last header would be read from the
  // wrong place.
  const std::string tar =
      Entrada("././@LongLink", 'L', nombre_largo + '\0') + Entrada(nombre_largo.substr(0, 100), '0', a) +
      Entrada("PaxHeaders/pax_name.dat", 'x', pax) + Entrada("truncated_pax_nam", '0', b) +
      Entrada("pax_global_header", 'g', Registro_Pax("comment", g)) + Entrada("folder/", '5', "") +
      Entrada("link", '2', "") + Entrada("hard", '1', "") + Entrada("fifo", '6', "") +
      Entrada("dumpdir", 'D', Datos(600, 6)) + Entrada("dir/plain.txt", '0', c) + Fin();
  Escribe_Gz(archivo, tar);

  ASSERT_TRUE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str()));
  const std::map<std::string, std::string> esperado = {
      {"long_file_name.txt", a}, {"pax_name.dat", b}, {"plain.txt", c}};
  EXPECT_EQ(Contenido(destino), esperado);
}

TEST_F(TarGz, NameFieldsAreBounded) {
  // A 100-character name has no NUL: the mode field that follows is not part of it.
  const std::string cien(100, 'n');
  const std::string con_prefijo = "name_in_field.txt";
  Escribe_Gz(archivo, Entrada(cien, '0', "full") + Entrada(con_prefijo, '0', "pre", std::string(155, 'p')) + Fin());
  ASSERT_TRUE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str()));
  const std::map<std::string, std::string> esperado = {{cien, "full"}, {con_prefijo, "pre"}};
  EXPECT_EQ(Contenido(destino), esperado);
}

TEST_F(TarGz, EmptyRegularFilesAreNotCreated) {
  Escribe_Gz(archivo, Entrada("empty.txt", '0', "") + Entrada("one.txt", '0', "1") + Fin());
  ASSERT_TRUE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str()));
  EXPECT_EQ(Contenido(destino), (std::map<std::string, std::string>{{"one.txt", "1"}}));
}

TEST_F(TarGz, BadArchivesFailAndLeaveNoPartialFile) {
  const std::string ok = Entrada("first.txt", '0', "first");
  const std::string largo = Entrada("second.bin", '0', Datos(2000, 7));
  struct Caso {
    const char* que;
    std::string tar;
  } casos[] = {
      {"no end-of-archive block", ok},
      {"data cut short", ok + largo.substr(0, 512 + 1024)},
      {"size not octal", Cabecera("bad.txt", '0', 0, "", "000000000z9") + Relleno("x") + Fin()},
      {"size in base-256", Cabecera("big.txt", '0', 0, "", "\x80\0\0\0\0\0\0\0\0\0\x01") + Relleno("x") + Fin()},
      {"extension entry cut short", ok + Cabecera("././@LongLink", 'L', 2000) + std::string(512, 'n')},
      {"bad header checksum", ok + [] {
         std::string h = Entrada("third.txt", '0', "third");
         // Changed after the checksum was stored, so the sum no longer matches.
         h[0] = 'T';
         return h;
       }() + Fin()},
      {"malformed pax record", Entrada("p", 'x', "99 path=x\n") + Entrada("f", '0', "f") + Fin()},
      {"entry name is a folder", Entrada("dir/", '0', "data") + Fin()},
  };
  for (const Caso& c : casos) {
    // Starts from an empty folder so that files left by one case are not counted against the next.
    fs::remove_all(destino);
    fs::create_directory(destino);
    Escribe_Gz(archivo, c.tar);
    EXPECT_FALSE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str())) << c.que;
    // first.txt comes whole before the damage and may stay; a partly written second.bin may not.
    for (const auto& [nombre, datos] : Contenido(destino))
      EXPECT_EQ(nombre, "first.txt") << c.que << ": only whole files may be left";
  }
}

TEST_F(TarGz, CorruptedGzipTrailerFails) {
  Escribe_Gz(archivo, Entrada("f.txt", '0', Datos(3000, 8)) + Fin());
  std::string bytes = test::Read_File(archivo);
  // The last eight bytes are the CRC-32 and the length. The tar data itself stays complete, so the
  // failure shows only if the stream is read through to its trailer.
  bytes[bytes.size() - 8] ^= 0x55;  // the CRC-32 of the trailer
  test::Write_File(archivo, bytes);
  EXPECT_FALSE(Extrae_Tar_Gz(archivo.c_str(), destino.c_str()));
}

TEST_F(TarGz, MissingArchiveOrFolderFails) {
  EXPECT_FALSE(Extrae_Tar_Gz(tmp.File("none.tar.gz").c_str(), destino.c_str()));
  Escribe_Gz(archivo, Entrada("f.txt", '0', "f") + Fin());
  EXPECT_FALSE(Extrae_Tar_Gz(archivo.c_str(), tmp.File("no/such/folder").c_str()));
}

}  // namespace
