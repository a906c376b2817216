/*
 * Checks a container format from both sides: small helpers build the expected bytes by hand, and
 * the writer's output and the reader's verdict are compared with them. A container is a 38-byte
 * header, the member records one after the other, and an index whose position stands in the
 * header. The writer is opened, filled and closed in that order, and members are then read by
 * opening the container path plus the member name like a file. Those opens depend on one package
 * reader shared by the whole program, so a test that removes it has to put it back.
 */
#include "Paquete_fichero.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Fichero_qor.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Test_util.h"

namespace {

// Copies the value's bytes as they lie in memory, so the result is little-endian only where the
// machine is.
std::string LE32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LE64(int64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string Cabecera(int64_t indice) {
  // The explicit length 26 keeps the closing zero of the text. With 4 bytes of version and 8 of
  // index position the header takes 26 + 4 + 8 = 38 bytes, and the first record starts there.
  return std::string("Senderix File Packet file\0", 26) + LE32(1) + LE64(indice);
}
// A record has 20 fixed bytes (mark, number, data size, name length), then the name, the data and
// a 4-byte end mark. The name "m" with 10 bytes of data gives 20 + 1 + 10 + 4 = 35.
std::string Registro(int32_t numero, const std::string& nombre, const std::string& datos) {
  return LE32(0x5244AABB) + LE32(static_cast<uint32_t>(numero)) + LE64(static_cast<int64_t>(datos.size())) +
         LE32(static_cast<uint32_t>(nombre.size())) + nombre + datos + LE32(0x5254AABB);
}
// The length counts the name without the zero that follows it. The position is not that of the
// data: it points 8 bytes into the record, at its size field, just behind the mark and the number.
std::string Entrada(const std::string& nombre, int64_t pos, int64_t tam) {
  uint16_t n = static_cast<uint16_t>(nombre.size());
  return std::string(reinterpret_cast<const char*>(&n), 2) + nombre + std::string(1, '\0') + LE64(pos) + LE64(tam);
}

// Gives "<no>" for a failed open, which keeps it apart from an empty member, read as an empty
// string. The result is built from a C string, so members read this way must hold no zero byte.
std::string Lee_Miembro(const std::string& ruta, uint32_t modo = MODO_LEER | MODO_BINARIO) {
  TFicheroQOR f;
  if (!f.Abre(ruta.c_str(), modo)) return "<no>";
  DString s;
  f.Lee_Todo(s);
  return s.Texto();
}

}  // namespace

TEST(PaqueteFichero, EmptyContainerHasItsIndexAt38) {
  test::Temp_Dir d;
  std::string p = d.File("e.hmap");
  TArchivoMultipleWrite w;
  DString error;
  ASSERT_TRUE(w.Abre(p.c_str(), error));
  ASSERT_TRUE(w.Cierra());
  EXPECT_EQ(test::Read_File(p), Cabecera(38) + LE32(0x5234AABB) + LE32(0) + LE32(0x5264AABB));
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE);
  TArchivoMultipleRead r;
  EXPECT_TRUE(r.Lee_Indice(f));
  EXPECT_EQ(r.Indice().Num_Elems(), 0);
}

TEST(PaqueteFichero, MembersAreWrittenIndexedAndReadAsFiles) {
  test::Temp_Dir d;
  test::Write_File(d.File("mainfile.imp"), "; map\nline one\nline two");
  test::Write_File(d.File("empty.bin"), "");
  std::string p = d.File("map.hmap");
  {
    TArchivoMultipleWrite w;
    DString error, miembro;
    ASSERT_TRUE(w.Abre(p.c_str(), error));
    ASSERT_TRUE(w.Anade_Fichero(d.File("mainfile.imp").c_str(), miembro, error));
    EXPECT_EQ(miembro, "mainfile.imp");
    ASSERT_TRUE(w.Anade_Fichero(d.File("empty.bin").c_str(), miembro, error));
    TFicheroQOR src(d.File("mainfile.imp").c_str(), MODO_LEER | MODO_BINARIO);
    // The source stands at offset 5 when it is added, yet the member must hold all 23 bytes:
    // adding starts at the beginning of the source, not at its current position.
    src.Posiciona(5);
    ASSERT_TRUE(w.Anade_Contenido("copy.txt", src, miembro, error));
    EXPECT_FALSE(Lector_Paquete_Programa().Es_Paquete(p.c_str())) << "not there before Cierra";
    ASSERT_TRUE(w.Cierra());
  }
  // The exact bytes: three records after the header, then the index.
  const std::string imp = "; map\nline one\nline two";
  std::string r1 = Registro(0, "mainfile.imp", imp), r2 = Registro(1, "empty.bin", ""),
              r3 = Registro(2, "copy.txt", imp);
  // The records take 59, 33 and 55 bytes, so the index starts at 38 + 59 + 33 + 55 = 185 and its
  // entries point at 46, 105 and 138.
  int64_t indice = 38 + static_cast<int64_t>(r1.size() + r2.size() + r3.size());
  std::string esperado = Cabecera(indice) + r1 + r2 + r3 + LE32(0x5234AABB) + LE32(3) +
                         Entrada("mainfile.imp", 38 + 8, 23) +
                         Entrada("empty.bin", 38 + static_cast<int64_t>(r1.size()) + 8, 0) +
                         Entrada("copy.txt", 38 + static_cast<int64_t>(r1.size() + r2.size()) + 8, 23) +
                         LE32(0x5264AABB);
  EXPECT_EQ(test::Read_File(p), esperado);

  EXPECT_TRUE(Lector_Paquete_Programa().Es_Paquete(p.c_str()));
  EXPECT_EQ(Lee_Miembro(p + "/mainfile.imp"), imp);
  EXPECT_EQ(Lee_Miembro(p + "/copy.txt"), imp);
  EXPECT_EQ(Lee_Miembro(p + "/empty.bin"), "");
  EXPECT_EQ(Lee_Miembro(p + "/MAINFILE.IMP"), "<no>") << "names compare exactly";
  EXPECT_EQ(Lee_Miembro(p + "/none"), "<no>");

  // Positions, size and end refer to the member; the text reader stops at its end.
  TFicheroQOR f((p + "/mainfile.imp").c_str(), MODO_LEER | MODO_TEXTO);
  // MODO_HANDLE was not asked for; opening a member adds it.
  EXPECT_EQ(f.Modo() & MODO_HANDLE, MODO_HANDLE);
  EXPECT_EQ(f.Tamano64(), 23);
  EXPECT_EQ(f.Posicion64(), 0);
  DString l;
  // In text mode the member's first line, "; map", is passed over, so the first call already
  // yields the second line.
  EXPECT_EQ(f.Lee_Linea(l), 1);
  EXPECT_EQ(l, "line one");
  EXPECT_EQ(f.Lee_Linea(l), 2);
  EXPECT_EQ(l, "line two");
  EXPECT_TRUE(f.Fin_Fichero());
  f.Lee_Linea(l);
  EXPECT_EQ(l, "");
  // Offset 2 counts from the member's start: ';' is 0, the space 1 and 'm' 2. Moving back must
  // also work after the end was reached.
  f.Posiciona(2);
  EXPECT_EQ(f.Lee_Char(), 'm');

  // Writing never goes into a container.
  TFicheroQOR g;
  EXPECT_FALSE(g.Abre((p + "/mainfile.imp").c_str(), MODO_ESCRIBIR | MODO_BINARIO));
  // Without a reader the path is just a path.
  Pon_Lector_Paquete(nullptr);
  EXPECT_EQ(Lee_Miembro(p + "/mainfile.imp"), "<no>");
  // Left unset, the reader would be absent for the tests that follow in the same process, and
  // their member paths would not open.
  Pon_Lector_Paquete(&Lector_Paquete_Programa());
}

TEST(PaqueteFichero, LaterMemberOfTheSameNameWins) {
  test::Temp_Dir d;
  // The extension in capitals must be accepted as well.
  std::string p = d.File("twice.HMAP");
  test::Write_File(d.File("a"), "first");
  test::Write_File(d.File("b"), "second");
  TArchivoMultipleWrite w;
  DString error, m;
  ASSERT_TRUE(w.Abre(p.c_str(), error));
  TFicheroQOR a(d.File("a").c_str(), MODO_LEER | MODO_BINARIO), b(d.File("b").c_str(), MODO_LEER | MODO_BINARIO);
  ASSERT_TRUE(w.Anade_Contenido("x", a, m, error));
  // A repeated name is no error for the writer; which member counts is settled on reading.
  ASSERT_TRUE(w.Anade_Contenido("x", b, m, error));
  ASSERT_TRUE(w.Cierra());
  EXPECT_EQ(Lee_Miembro(p + "/x"), "second");
}

TEST(PaqueteFichero, WriterReportsFailures) {
  test::Temp_Dir d;
  std::string p = d.File("w.hmap");
  TArchivoMultipleWrite w;
  DString error, m;
  EXPECT_FALSE(w.Abre(d.File("no/such/folder.hmap").c_str(), error));
  EXPECT_EQ(error, ("Could not open file for writing: " + d.File("no/such/folder.hmap")).c_str());
  // The same writer is opened again after its failed open, so a failure must leave it usable.
  ASSERT_TRUE(w.Abre(p.c_str(), error));
  EXPECT_FALSE(w.Anade_Fichero(d.File("missing").c_str(), m, error));
  EXPECT_EQ(error, ("File Not Found: " + d.File("missing")).c_str());
  // A source that cannot be read whole spoils the container, and an older
  // container of that name survives.
  test::Write_File(d.File("src"), "data");
  TFicheroQOR src(d.File("src").c_str(), MODO_ANADIR | MODO_BINARIO);  // write-only
  EXPECT_FALSE(w.Anade_Contenido("src", src, m, error));
  // A failed add is remembered until the close, which then fails too and leaves neither the final
  // file nor the ".$$$" one on disk.
  EXPECT_FALSE(w.Cierra());
  EXPECT_FALSE(::access(p.c_str(), F_OK) == 0);
  EXPECT_FALSE(::access((p + ".$$$").c_str(), F_OK) == 0);
}

TEST(PaqueteFichero, ReaderRejectsBadContainers) {
  test::Temp_Dir d;
  const std::string datos = "0123456789";
  const std::string reg = Registro(0, "m", datos);
  // The record takes 35 bytes, so the index lies at 38 + 35 = 73. The bad cases below are
  // variations of this valid layout.
  const int64_t ind = 38 + static_cast<int64_t>(reg.size());
  const std::string indice_bueno = LE32(0x5234AABB) + LE32(1) + Entrada("m", 46, 10) + LE32(0x5264AABB);
  struct Caso {
    const char* que;
    std::string bytes;
    bool ok;
  };
  std::string cabecera_mala = Cabecera(ind);
  cabecera_mala[3] = 'X';
  std::string version_mala = Cabecera(ind);
  // Byte 26 is the lowest byte of the version, right behind the 26 bytes of text, so the version
  // reads 2 instead of 1.
  version_mala[26] = 2;
  const Caso casos[] = {
      {"valid", Cabecera(ind) + reg + indice_bueno, true},
      {"index position 0 (never closed)", Cabecera(0) + reg + indice_bueno, false},
      {"index position inside the header", Cabecera(20) + reg + indice_bueno, false},
      {"index position past the end", Cabecera(ind + 1000) + reg + indice_bueno, false},
      {"header text", cabecera_mala + reg + indice_bueno, false},
      {"version", version_mala + reg + indice_bueno, false},
      {"index mark", Cabecera(ind) + reg + LE32(0x1234) + LE32(1) + Entrada("m", 46, 10), false},
      {"huge count", Cabecera(ind) + reg + LE32(0x5234AABB) + LE32(0x7FFFFFFF) + Entrada("m", 46, 10), false},
      {"negative count", Cabecera(ind) + reg + LE32(0x5234AABB) + LE32(0xFFFFFFFF), false},
      {"member size beyond the index",
       Cabecera(ind) + reg + LE32(0x5234AABB) + LE32(1) + Entrada("m", 46, 5000) + LE32(0x5264AABB), false},
      {"record disagrees with the index",
       Cabecera(ind) + reg + LE32(0x5234AABB) + LE32(1) + Entrada("m", 46, 9) + LE32(0x5264AABB), false},
      {"record position outside",
       Cabecera(ind) + reg + LE32(0x5234AABB) + LE32(1) + Entrada("m", ind + 100, 10) + LE32(0x5264AABB), false},
      {"truncated", (Cabecera(ind) + reg + indice_bueno).substr(0, 60), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    std::string p = d.File("c.hmap");
    // The same path is overwritten for each case, the valid one first, so a reader answering from
    // an index kept from earlier bytes would fail here.
    test::Write_File(p, c.bytes);
    EXPECT_EQ(Lee_Miembro(p + "/m"), c.ok ? datos : "<no>");
  }
}

TEST(PaqueteFichero, AddingReportsProgressInKilobytes) {
  test::Temp_Dir d;
  std::string datos(3 << 20, 'k');
  test::Write_File(d.File("layer.png"), datos);
  std::string p = d.File("m.hmap");
  TArchivoMultipleWrite w;
  DString error, m;
  ASSERT_TRUE(w.Abre(p.c_str(), error));
  TMonitorProc mon;
  ASSERT_TRUE(w.Anade_Fichero(d.File("layer.png").c_str(), m, error, &mon));
  // The file has 3145728 bytes, and 3145728 / 1024 = 3072. The position must have reached the
  // total by the time the add returns.
  EXPECT_EQ(mon.Total.load(), 3072);
  EXPECT_EQ(mon.Posicion.load(), 3072);
  // The monitor shows the bare file name, without the folder of the source.
  EXPECT_EQ(mon.Texto_Propio(), "layer.png");
  ASSERT_TRUE(w.Cierra());
  // Opened by a name of the system's own file-name type too.
  TFicheroQOR f(TStringNomFitx(p + "/layer.png"), MODO_LEER | MODO_BINARIO);
  EXPECT_EQ(f.Tamano64(), 3 << 20);
}
