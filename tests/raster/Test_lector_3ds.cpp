// 3D Studio meshes: a model written as modellers write it read field by
// field, the same bytes read from a file and from memory, the material and
// name rules at their limits, and damaged files (lengths, counts and indices
// that do not fit) refused whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Fichero_qor.h"
#include "Lector_3ds.h"
#include "Malla3ds_prueba.h"
#include "Test_util.h"

using namespace test_3ds;

namespace {

// Owns the model a read returns and releases it at the end of the scope, also when an ASSERT
// leaves the test early. It may hold null, since Libera_3DS accepts null. Copying one would
// release the same model twice, so it is built in place from the returned pointer and not passed
// around.
struct TModelo {
  T3DSModelo* m = nullptr;
  ~TModelo() { Libera_3DS(m); }
};

// The source parameter of Lee_3DS is an untyped, non-const pointer that serves for a block as well
// as for a file object, hence the const_cast. The byte count comes from the string, because the
// data holds zero bytes.
T3DSModelo* Lee_Memoria(const std::string& b) {
  return Lee_3DS(const_cast<char*>(b.data()), k3DS_Memoria, int64_t(b.size()));
}

// Written to a file after a prefix that is not part of it; read from there.
T3DSModelo* Lee_Fichero(const std::string& b, const std::string& ruta) {
  // "PREFIJO" takes 7 bytes, which is why the file is positioned at 7 before the read. A reader
  // that seeked from the start of the file, or that ran to its end instead of stopping at the
  // length given, would meet the prefix or "cola" and the comparison with the memory read would
  // fail.
  test::Write_File(ruta, "PREFIJO" + b + "cola");
  TFicheroQOR f;
  if (!f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO) || !f.Posiciona64(7)) return nullptr;
  T3DSModelo* m = Lee_3DS(&f, k3DS_Fichero, int64_t(b.size()));
  // The file is closed before the model is handed back, so the model cannot depend on the file for
  // data still to be read.
  f.Cierra();
  return m;
}

// Every field, byte for byte where the records hold no pointers.
void Iguales(const T3DSModelo* a, const T3DSModelo* b) {
  // An ASSERT leaves just this helper, not the test that called it. The tests therefore check
  // mem.m for themselves before they use it further.
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Num_Mallas, b->Num_Mallas);
  EXPECT_EQ(0, std::memcmp(a->Reservado, b->Reservado, sizeof a->Reservado));
  for (int i = 0; i < a->Num_Mallas; ++i) {
    const T3DSMalla &x = a->Mallas[i], &y = b->Mallas[i];
    // The three counts must agree before the arrays are compared, because the sizes below are
    // worked out from x alone and would run past a shorter array in y.
    ASSERT_EQ(x.Num_Caras, y.Num_Caras);
    ASSERT_EQ(x.Num_Vertices, y.Num_Vertices);
    ASSERT_EQ(x.Num_Coord_Tex, y.Num_Coord_Tex);
    EXPECT_EQ(x.Hay_Matriz, y.Hay_Matriz);
    EXPECT_EQ(0, std::memcmp(x.Matriz, y.Matriz, sizeof x.Matriz));
    EXPECT_EQ(0, std::memcmp(x.Nombre, y.Nombre, sizeof x.Nombre));
    EXPECT_EQ(x.Color, y.Color);
    EXPECT_EQ(0, std::memcmp(x.Reservado, y.Reservado, sizeof x.Reservado));
    // A mesh without faces has a null array, and memcmp must not be given a null pointer even for
    // zero bytes. The same guard stands before the vertices and the texture coordinates.
    if (x.Num_Caras) EXPECT_EQ(0, std::memcmp(x.Caras, y.Caras, sizeof(T3DSCara) * size_t(x.Num_Caras)));
    if (x.Num_Vertices)
      EXPECT_EQ(0, std::memcmp(x.Vertices, y.Vertices, sizeof(T3DSVertice) * size_t(x.Num_Vertices)));
    if (x.Num_Coord_Tex)
      EXPECT_EQ(0, std::memcmp(x.Coord_Tex, y.Coord_Tex, sizeof(T3DSCoordTex) * size_t(x.Num_Coord_Tex)));
  }
}

// Four corners of a unit square, the last one raised by 0.5. Valid face indices are 0 to 3, so 4
// is the first one out of range in the damaged files below.
const std::vector<std::array<float, 3>> kCuatro = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};

// A one-mesh file with the given materials and face groups.
std::string Con_Materiales(const std::string& materiales, const std::string& grupos) {
  // The square is split into the faces (0, 1, 2) and (0, 2, 3). The groups go inside the face
  // chunk, where they refer to faces by position: {0} colours the first triangle.
  return Fichero(materiales + Objeto("Caja", Malla(Vertices(kCuatro) + Caras({{0, 1, 2}, {0, 2, 3}}, grupos))));
}

// Colours are packed with red in the low byte, then green, then blue: 200 is red, 180 << 8 is
// 46080, and 0xC80000 is 200 << 16.
constexpr int32_t kRojo = 200, kVerde = 180 << 8, kAzul = 0xC80000;

}  // namespace

TEST(Lector3DS, ModeloCompletoIgualDesdeFicheroYMemoria) {
  test::Temp_Dir dir;
  // A material's unknown sub-chunk is entered, not skipped: the colour nested
  // in it is met as the material's own.
  const std::string ed =
      Material("Rojo", Difuso(200, 0, 0) + Chunk(0xA010, Color24(1, 2, 3)) + Chunk(0xA030, Color24(4, 5, 6))) +
      Material("Rojo", Difuso(0, 0, 200)) + Material("Sin_Color", Chunk(0xA010, Color24(9, 9, 9))) +
      Material("", Difuso(1, 1, 1)) + Material("Anidado", Chunk(0xA040, Difuso(0, 180, 0))) +
      Chunk(0x1234, std::string(10, 'x')) +
      Objeto("Caja", Malla(Vertices(kCuatro) + Coord_Tex({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
                           Caras({{0, 1, 2}, {0, 2, 3}, {1, 2, 3}},
                                 Grupo("Rojo", {0, 9}) + Grupo("Anidado", {2}) + Grupo("Sin_Color", {1}) +
                                     Grupo("", {1}) + Suavizado(3)) +
                           Matriz({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f})) +
                         Chunk(0x4700, std::string(20, 'c')) + Malla(Vertices({{7, 8, 9}}))) +
      Objeto("Luz", Chunk(0x4600, std::string(12, '\0')));
  const std::string b = Fichero(ed);
  TModelo mem{Lee_Memoria(b)}, fic{Lee_Fichero(b, dir.File("caja.3ds"))};
  ASSERT_NE(mem.m, nullptr);
  Iguales(mem.m, fic.m);

  // One object with two mesh chunks gives two meshes that share its name, while "Luz", which holds
  // no mesh, adds none.
  ASSERT_EQ(mem.m->Num_Mallas, 2);
  const T3DSMalla& m = mem.m->Mallas[0];
  EXPECT_STREQ(m.Nombre, "Caja");
  // Material colours land on the faces; the mesh's own colour stays white.
  EXPECT_EQ(m.Color, kColor3DS_Blanco);
  ASSERT_EQ(m.Num_Vertices, 4);
  EXPECT_EQ(m.Vertices[3].y, 1.0f);
  EXPECT_EQ(m.Vertices[3].z, 0.5f);
  ASSERT_EQ(m.Num_Coord_Tex, 4);
  EXPECT_EQ(m.Coord_Tex[2].u, 1.0f);
  ASSERT_EQ(m.Num_Caras, 3);
  EXPECT_EQ(m.Caras[1].a, 0);
  EXPECT_EQ(m.Caras[1].b, 2);
  EXPECT_EQ(m.Caras[1].c, 3);
  EXPECT_EQ(m.Caras[1].flags, 7);
  // The first "Rojo" wins; index 9 is beyond the faces; materials without a
  // colour or a name never enter the list.
  EXPECT_EQ(m.Caras[0].Color, kRojo);
  EXPECT_EQ(m.Caras[1].Color, kColor3DS_Blanco);
  // The group "Anidado" names face 2, and its material holds the colour one level down, inside
  // 0xA040, so 180 in green arrives as 180 << 8.
  EXPECT_EQ(m.Caras[2].Color, kVerde);
  EXPECT_EQ(m.Hay_Matriz, 1);
  EXPECT_EQ(m.Matriz[11], 12.5f);
  const T3DSMalla& m2 = mem.m->Mallas[1];
  EXPECT_STREQ(m2.Nombre, "Caja");
  // The second mesh holds a vertex list and nothing else. Its face count and matrix flag must be
  // zero and its array null, with nothing carried over from the mesh read before it.
  EXPECT_EQ(m2.Num_Vertices, 1);
  EXPECT_EQ(m2.Num_Caras, 0);
  EXPECT_EQ(m2.Hay_Matriz, 0);
  EXPECT_EQ(m2.Caras, nullptr);
}

TEST(Lector3DS, LimitesDeMaterialesYNombres) {
  // 45 characters is longer than the 39 that are kept of a material name, so both the material and
  // the group that refers to it are cut, and they still match.
  const std::string largo(45, 'M');
  struct Caso {
    const char* que;
    std::string bytes;
    int32_t color_cara0;
    const char* nombre_malla;
  };
  // The 17th to 22nd bytes of a 20-character object name form a chunk header:
  // id "QR", length 0x010F (the 19th and 20th bytes, the NUL and a zero),
  // whose body is skipped up to the real mesh.
  const std::string nombre20 = std::string("Nombre_de_quince") + "QR" + "\x0F\x01";
  // The length 0x010F is 271 and counts the 6-byte header, so 265 filler bytes complete the false
  // chunk and the real mesh begins right after it. Any other amount would leave the reader in the
  // middle of the filler or of the mesh.
  const std::string tras_nombre = std::string(2, '\0') + std::string(0x10F - 6, 'z');
  // The sizes in the colour cases include both headers. Two colour bytes give 6 + 6 + 2 = 14 and
  // three give 15; with 34 bytes of padding the chunk is 6 + 9 + 34 = 49, and with 35 it is 50.
  // Sizes 15 and 49 are read, 14 and 50 are not. The 0x0010 case measures 24, well inside that
  // range, so it is its identifier that rules it out.
  const Caso casos[] = {
      {"colour chunk of 14 ignored", Con_Materiales(Material("A", Chunk(0xA020, Chunk(0x0011, std::string("\xC8\x00", 2)))), Grupo("A", {0})),
       kColor3DS_Blanco, "Caja"},
      {"colour chunk of 15 read", Con_Materiales(Material("A", Difuso(200, 0, 0)), Grupo("A", {0})), kRojo, "Caja"},
      {"colour chunk of 49 read",
       Con_Materiales(Material("A", Chunk(0xA020, Color24(200, 0, 0) + std::string(34, '\0'))), Grupo("A", {0})),
       kRojo, "Caja"},
      {"colour chunk of 50 ignored",
       Con_Materiales(Material("A", Chunk(0xA020, Color24(200, 0, 0) + std::string(35, '\0'))), Grupo("A", {0})),
       kColor3DS_Blanco, "Caja"},
      {"colour other than 24-bit ignored",
       Con_Materiales(Material("A", Chunk(0xA020, Chunk(0x0010, std::string(12, '\x10')))), Grupo("A", {0})),
       kColor3DS_Blanco, "Caja"},
      {"names are case-sensitive", Con_Materiales(Material("A", Difuso(200, 0, 0)), Grupo("a", {0})),
       kColor3DS_Blanco, "Caja"},
      {"no group keeps white", Con_Materiales(Material("A", Difuso(200, 0, 0)), ""), kColor3DS_Blanco, "Caja"},
      {"long name cut in material and group", Con_Materiales(Material(largo, Difuso(0, 0, 200)), Grupo(largo, {0})),
       kAzul, "Caja"},
      {"names equal in their first 39 bytes",
       Con_Materiales(Material(largo.substr(0, 39) + "x", Difuso(0, 0, 200)), Grupo(largo, {0})), kAzul, "Caja"},
      {"name of 38 differs from 39",
       Con_Materiales(Material(largo.substr(0, 38), Difuso(0, 0, 200)), Grupo(largo, {0})), kColor3DS_Blanco,
       "Caja"},
      {"object name of 20 keeps 15",
       Fichero(Chunk(0x4000, nombre20 + tras_nombre + Malla(Vertices(kCuatro) + Caras({{0, 1, 3}})))),
       kColor3DS_Blanco, "Nombre_de_quinc"},
      {"object name of 15 whole", Fichero(Objeto("Nombre_de_quinc", Malla(Vertices(kCuatro) + Caras({{3, 3, 3}})))),
       kColor3DS_Blanco, "Nombre_de_quinc"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    TModelo r{Lee_Memoria(c.bytes)};
    ASSERT_NE(r.m, nullptr);
    ASSERT_EQ(r.m->Num_Mallas, 1);
    // The face count is asserted because the next line reads face 0, whose array is null in a mesh
    // without faces.
    ASSERT_GE(r.m->Mallas[0].Num_Caras, 1);
    EXPECT_EQ(r.m->Mallas[0].Caras[0].Color, c.color_cara0);
    EXPECT_STREQ(r.m->Mallas[0].Nombre, c.nombre_malla);
  }
}

TEST(Lector3DS, DatosQueNoCabenDanNulo) {
  test::Temp_Dir dir;
  const std::string bien = Con_Materiales("", "");
  // The vertex chunk is 56 bytes: a 6-byte header, a 2-byte count and four vertices of 12 bytes.
  // Cutting 20 bytes into it leaves the header, the count and one vertex, and substr(8) drops the
  // header and count so that a false count of 5 can be put in front.
  const std::string v = Vertices(kCuatro);
  struct Caso {
    const char* que;
    std::string bytes;
  };
  // Each entry breaks one rule. In the case of the skipped chunk, the declared 20 bytes exceed the
  // 10 present but fit in the zeros after the main chunk, so the parent's end must be the limit.
  // In the long printable name, "ar" falls where a chunk length is read and gives at least 0x7261,
  // or 29281 bytes.
  const Caso casos[] = {
      {"first chunk not main", Chunk(0x3D3D, "") },
      {"empty", ""},
      {"shorter than a header", bien.substr(0, 5)},
      {"main longer than the data", Chunk_Con_Longitud(0x4D4D, 1000, Chunk(0x0002, U32(3)))},
      {"chunk of length 0", Chunk(0x4D4D, Chunk_Con_Longitud(0x3D3D, 0, std::string(8, '\0')))},
      {"chunk of length 5", Chunk(0x4D4D, Chunk_Con_Longitud(0x0002, 5, std::string(8, '\0')))},
      {"skipped chunk past its parent",
       Chunk(0x4D4D, Chunk(0x3D3D, Chunk_Con_Longitud(0x3D3E, 20, U32(3)))) + std::string(20, '\0')},
      {"cut inside a vertex list", bien.substr(0, bien.find(v) + 20)},
      {"vertex count past its chunk",
       Fichero(Objeto("C", Malla(Chunk(0x4110, U16(5) + v.substr(8)))))},
      {"face count past its chunk", Fichero(Objeto("C", Malla(v + Chunk(0x4120, U16(2) + U16(0) + U16(1) + U16(2) + U16(0)))))},
      {"texture count past its chunk", Fichero(Objeto("C", Malla(v + Chunk(0x4140, U16(2) + F32(0) + F32(0)))))},
      {"short matrix", Fichero(Objeto("C", Malla(v + Chunk(0x4160, std::string(44, '\0')))))},
      {"group count past its chunk",
       Fichero(Objeto("C", Malla(v + Caras({{0, 1, 2}}, Chunk(0x4130, Texto("A") + U16(3) + U16(0))))))},
      {"group name without its end", Fichero(Objeto("C", Malla(v + Caras({{0, 1, 2}}, Chunk(0x4130, "ABCD")))))},
      {"face index at the vertex count", Fichero(Objeto("C", Malla(v + Caras({{0, 4, 2}}))))},
      {"faces before the vertices, index past them", Fichero(Objeto("C", Malla(Caras({{0, 1, 4}}) + v)))},
      {"faces without vertices", Fichero(Objeto("C", Malla(Caras({{0, 0, 0}}))))},
      {"object name running past its chunk", Fichero(Chunk(0x4000, "Caj"))},
      {"printable bytes after a long name",
       Fichero(Objeto("Nombre_de_veinte_car", Malla(v + Caras({{0, 1, 2}}))))},
      {"material name past the material",
       Fichero(Chunk(0xAFFF, Chunk_Con_Longitud(0xA000, 30, Texto("A")) + std::string(4, '\0')))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    TModelo mem{Lee_Memoria(c.bytes)};
    // Both sources must refuse the bytes. The file also has "cola" after them, so data that is cut
    // short is followed there by bytes that are not part of the model.
    EXPECT_EQ(mem.m, nullptr);
    TModelo fic{Lee_Fichero(c.bytes, dir.File("mal.3ds"))};
    EXPECT_EQ(fic.m, nullptr);
  }
  // The same model is read when nothing is damaged; the face index just
  // below the vertex count is in range.
  TModelo ok{Lee_Memoria(Fichero(Objeto("C", Malla(v + Caras({{0, 3, 2}})))))};
  EXPECT_NE(ok.m, nullptr);
}

TEST(Lector3DS, FuenteYTipo) {
  const std::string b = Con_Materiales("", "");
  EXPECT_EQ(Lee_3DS(nullptr, k3DS_Memoria, 100), nullptr);
  // The second argument says what the pointer is; 2 is neither a block nor a file, and it is
  // refused although the bytes are good.
  EXPECT_EQ(Lee_3DS(const_cast<char*>(b.data()), 2, int64_t(b.size())), nullptr);
  EXPECT_EQ(Lee_3DS(const_cast<char*>(b.data()), k3DS_Memoria, -1), nullptr);
  // A block one byte short of the main chunk.
  EXPECT_EQ(Lee_3DS(const_cast<char*>(b.data()), k3DS_Memoria, int64_t(b.size()) - 1), nullptr);
  Libera_3DS(nullptr);
}

TEST(Lector3DS, ModeloGrandeIgualDesdeFicheroYMemoria) {
  test::Temp_Dir dir;
  const std::string b = Grande(3, 60);
  TModelo mem{Lee_Memoria(b)}, fic{Lee_Fichero(b, dir.File("grande.3ds"))};
  ASSERT_NE(mem.m, nullptr);
  Iguales(mem.m, fic.m);
  ASSERT_EQ(mem.m->Num_Mallas, 3);
  EXPECT_STREQ(mem.m->Mallas[2].Nombre, "Terreno2");
  // A grid of 60 by 60 points has 59 by 59 cells of two triangles each, 6962 faces.
  ASSERT_EQ(mem.m->Mallas[2].Num_Caras, 2 * 59 * 59);
  // Every third face is grass, the others rock.
  EXPECT_EQ(mem.m->Mallas[2].Caras[0].Color, 40 | 160 << 8 | 40 << 16);
  EXPECT_EQ(mem.m->Mallas[2].Caras[1].Color, 120 | 110 << 8 | 100 << 16);
}

// Each read has its own reader: reads on several threads at once, half of
// them of damaged bytes, give each thread the model its bytes hold.
TEST(Lector3DS, LecturasSimultaneasEnVariosHilos) {
  const std::string b = Grande(2, 40);
  // Half of the bytes no longer cover the length that the main chunk declares, so the odd threads
  // must get null on every turn.
  const std::string mal = b.substr(0, b.size() / 2);
  TModelo ref{Lee_Memoria(b)};
  ASSERT_NE(ref.m, nullptr);
  std::atomic<int> fallos{0};
  std::vector<std::thread> hilos;
  // Threads 0 and 2 read the good bytes, 1 and 3 the damaged ones. The thread number is captured
  // by value because the loop goes on changing h, while the byte strings and the reference model
  // are shared and just read.
  for (int h = 0; h < 4; ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 20; ++i) {
        TModelo r{Lee_Memoria(h % 2 ? mal : b)};
        const bool bien = h % 2 ? r.m == nullptr
                                : r.m && r.m->Num_Mallas == 2 && r.m->Mallas[1].Num_Caras == ref.m->Mallas[1].Num_Caras &&
                                      std::memcmp(r.m->Mallas[1].Caras, ref.m->Mallas[1].Caras,
                                                  sizeof(T3DSCara) * size_t(r.m->Mallas[1].Num_Caras)) == 0;
        // The threads add to an atomic counter, and the main thread checks it once they have all
        // ended.
        if (!bien) ++fallos;
      }
    });
  for (auto& t : hilos) t.join();
  EXPECT_EQ(fallos.load(), 0);
}
