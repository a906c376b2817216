// Layers as elements (names, fields, menus, drag and drop, moves), their
// zoom and style lookups, copies, and the two stored forms: the "<Layers>"
// text block and the binary form of every version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Campos.h"
#include "Campos_util.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

// Extrae_Datos hands over a buffer that has to be released with free, not delete. The string is
// built from the returned count, so the zero bytes of the binary form survive in it.
std::string Bytes(TFicheroQORdatos& f) {
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

// A failed write is reported with EXPECT_TRUE because an ASSERT needs a function returning void;
// the caller still gets whatever was written and compares it.
std::string Bloque(const TCapasPolilineas& capas) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  EXPECT_TRUE(capas.Graba_Capas_XML(f));
  return Bytes(f);
}

// Reads a block the way the map definition reader does: the opening tag is
// consumed first.
void Lee_Bloque(TCapasPolilineas& capas, std::string texto) {
  // The stream is given a pointer into texto and its length, so the string is a by-value parameter
  // that lives until the read has ended.
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
  DString linea;
  f.Lee_Linea(linea);
  // A mismatch here leaves this helper only. The test that called it goes on with the set as it
  // was.
  ASSERT_EQ(linea, "<Layers>");
  capas.Lee_Capas_XML(f);
}

// A little-endian binary fixture written field by field.
struct Escritor {
  // The bytes gathered so far. Each writer appends here and returns the object itself, so a record
  // can be written as one chain of calls in stored order.
  std::string b;
  Escritor& i32(int32_t v) { return le(uint32_t(v), 4); }
  Escritor& u32(uint32_t v) { return le(v, 4); }
  Escritor& i16(int16_t v) { return le(uint16_t(v), 2); }
  Escritor& u8(uint8_t v) { return le(v, 1); }
  // The bit pattern is copied into an integer of the same size, which lets le fix the byte order
  // without converting the value.
  Escritor& f64(double x) {
    uint64_t v;
    std::memcpy(&v, &x, 8);
    return le(v, 8);
  }
  Escritor& f32(float x) {
    uint32_t v;
    std::memcpy(&v, &x, 4);
    return le(v, 4);
  }
  // A text is stored as a 16-bit length that leaves out the terminator, then the characters, then
  // the terminator itself. "L" becomes 01 00 4C 00, and an empty text takes three zero bytes.
  Escritor& txt(const char* s) {
    le(std::strlen(s), 2);
    b.append(s, std::strlen(s) + 1);
    return *this;
  }
  // Writes the low n bytes of v, lowest first, whatever the byte order of the machine. For example
  // le(60000, 2) gives 60 EA, as 60000 is 0xEA60. Negative numbers arrive here already cast to the
  // unsigned type of their width.
  Escritor& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
    return *this;
  }
};

// Returns the reader's own verdict and leaves its message in error, so a test can check a refusal
// as well as a successful read.
bool Lee_Binario(TCapasPolilineas& capas, std::string bytes, DString& error) {
  TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  return capas.Lee_Capas_Binario(r, error);
}

class Capas : public campos_test::Entorno {
 protected:
  // The tests compare captions with the language tables, so these are loaded before each test,
  // once the base fixture has done its own set-up.
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
  }
  // A field value carries a text and a number side by side. The text is returned, while the number
  // and the success result are stored just when the caller passes a pointer for them.
  static std::string Texto(TCapaPolilineas& c, int id, bool* respuesta = nullptr, double* numero = nullptr) {
    TValCampo v;
    const bool r = c.Retorna_Val_Campo_Global(id, v, true, false);
    if (respuesta) *respuesta = r;
    if (numero) *numero = v.Valor();
    return v.Texto.Texto();
  }
  // Keeps the order of the field list, so a comparison with a literal vector checks the sequence
  // as well as the presence of the fields.
  static std::vector<int> Ids(TElementoGPS& e) {
    TCampos c;
    e.Retorna_Lista_Campos(c);
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
    return ids;
  }
  // Gives the command ids in menu order, for the same kind of exact comparison.
  static std::vector<int> Menu(TElementoGPS& e) {
    TVectorComandas m;
    e.Crea_Menu_Contextual(m, 0);
    std::vector<int> ids;
    for (int i = 0; i < m.Num_Elems(); ++i) ids.push_back(m.Elem_Const(i).Id);
    return ids;
  }
};

TEST_F(Capas, NewLayerDefaultsAndEmptySetForms) {
  TCapaPolilineas c(nullptr);
  EXPECT_EQ(c.Id, 9000);
  EXPECT_TRUE(c.Es_Visible());
  EXPECT_EQ(c.Zoom_Inferior, 0);
  EXPECT_EQ(c.Zoom_Superior, 0);
  // The cast makes this check hold whether the style is kept signed or unsigned; the text block
  // shows the same default as -1 and the binary form stores it as the byte 255.
  EXPECT_EQ(uint8_t(c.Atributos.Estilo_Relleno), 255);
  EXPECT_EQ(c.Atributos.Estilo_Linea, 0);
  EXPECT_FLOAT_EQ(c.Atributos.Opacidad, -1.0f);
  EXPECT_EQ(Texto(c, 1111), "SOLID");
  EXPECT_EQ(Texto(c, 1102), "Layer");  // the default name of 9000

  TCapasPolilineas set(nullptr);
  // The arguments after the id are visibility, upper zoom limit, pointers to the line and fill
  // colours, and opacity. Null colour pointers leave all bits set, which is the 4294967295 written
  // twice in the line below.
  set.Anyade_Capa(9000, true, 0, nullptr, nullptr, -1);
  const std::string linea = Bloque(set);
  // Sixteen fields in fixed order: id, name, line colour, fill colour, visible, upper limit,
  // opacity, fill style, width, a tenth value that is zero here, lower limit, symbol, line style,
  // routable, speed and global type. The reader goes by position, so an empty name or symbol still
  // keeps its commas.
  EXPECT_EQ(linea,
            "<Layers>\r\nLayer0=9000,,4294967295,4294967295,1,0.0000,-1.0000,-1,1,0.0000,0.0000,,0,0,0.0000,-1\r\n"
            "</Layers>\r\n");

  TCapasPolilineas vacia(nullptr);
  EXPECT_EQ(Bloque(vacia), "<Layers>\r\n</Layers>\r\n");
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 100);
  DString error;
  EXPECT_EQ(vacia.Graba_Stream(f, nullptr, error), 1);
  // Three 32-bit numbers: version 12, no layers, active id 0. The explicit length is needed
  // because a plain literal would end at its first zero byte.
  EXPECT_EQ(Bytes(f), std::string("\x0c\0\0\0\0\0\0\0\0\0\0\0", 12));
  // A null format selects the binary form checked above; a format name the set does not write
  // gives 0.
  EXPECT_EQ(vacia.Graba_Stream(f, "GPX", error), 0);
  EXPECT_EQ(vacia.Id_Capa_Activa(), 0);
}

TEST_F(Capas, DefaultNamesComeFromTheLayersSection) {
  struct Caso {
    int id;
    int linea;
  } casos[] = {{101, 1}, {1000, 0}, {3040, 9}, {3090, 8}, {5000, 14}, {9000, 18}, {16000, 33}};
  for (const Caso& c : casos) {
    // The preset text shows whether the function wrote to it: it must be replaced for a known id
    // and stay as it is for an unknown one, as with 3003 below.
    DString t = "kept";
    ASSERT_TRUE(Nombre_Capa_Defecto(c.id, t)) << c.id;
    EXPECT_EQ(t, Idioma_Layers.Texto(c.linea)) << c.id;
    EXPECT_FALSE(t.Es_Vacia()) << c.id;
  }
  DString t = "kept";
  EXPECT_FALSE(Nombre_Capa_Defecto(3003, t));
  EXPECT_EQ(t, "kept");
  TCapaPolilineas c(nullptr);
  // An id without a default name and no name of its own gives an empty text, not an error. Once
  // Nombre_Capa is filled, that is what Nombre returns.
  c.Id = 3003;
  DString n;
  c.Nombre(n);
  EXPECT_TRUE(n.Es_Vacia());
  c.Nombre_Capa = "Mine";
  c.Nombre(n);
  EXPECT_EQ(n, "Mine");

  // The third constructor argument makes the set a fixed one, which also changes the title it
  // shows.
  TCapasPolilineas libre(nullptr), fija(nullptr, 0, true);
  libre.Nombre(n);
  EXPECT_EQ(n, Idioma_Mapas.Texto(157));
  fija.Nombre(n);
  EXPECT_EQ(n, Idioma_Menu.Texto(136));
}

TEST_F(Capas, TextBlockLinesReadAndWritten) {
  // The lines differ in how many fields they hold. Two are enough, and blanks around the name are
  // trimmed. An empty id falls back to 9000. Ten fields stop before the lower limit, so it stays
  // 0, and only the sixteen-field line brings line style, routable, speed and global type. The
  // colour 4294967295 must come through without being cut to a signed value.
  struct Caso {
    const char* linea;
    int id;
    const char* nombre;
    uint32_t pluma;
    bool visible;
    double superior, inferior;
    int estilo_linea, rutable;
    float velocidad;
    int tipo_global;
  } casos[] = {
      {"Layer0=17, Roads ", 17, "Roads", 0xFFFFFFFFu, true, 0, 0, 0, 0, 0, -1},
      {"Layer0=,Only name", 9000, "Only name", 0xFFFFFFFFu, true, 0, 0, 0, 0, 0, -1},
      {"Layer0=5,Ten,4294967295,255,0,100.0000,0.5000,-1,2,3.5000", 5, "Ten", 0xFFFFFFFFu, false, 100, 0, 0, 0, 0, -1},
      {"Layer0=6,Twelve,1,2,1,0,1,-1,1,0,12.5,sym", 6, "Twelve", 1, true, 0, 12.5, 0, 0, 0, -1},
      {"Layer0=7,Road,1,2,1,0,1,-1,1,0,0,,3,1,13.8889,44", 7, "Road", 1, true, 0, 0, 3, 1, 13.8889f, 44},
  };
  for (const Caso& k : casos) {
    TCapaPolilineas c(nullptr);
    ASSERT_TRUE(c.Lee_Linea_Capa(k.linea)) << k.linea;
    EXPECT_EQ(c.Id, k.id) << k.linea;
    EXPECT_EQ(c.Nombre_Capa, k.nombre) << k.linea;
    EXPECT_EQ(c.Atributos.Color_Linea, k.pluma) << k.linea;
    EXPECT_EQ(c.Es_Visible(), k.visible) << k.linea;
    EXPECT_DOUBLE_EQ(c.Zoom_Superior, k.superior) << k.linea;
    EXPECT_DOUBLE_EQ(c.Zoom_Inferior, k.inferior) << k.linea;
    EXPECT_EQ(c.Atributos.Estilo_Linea, k.estilo_linea) << k.linea;
    EXPECT_EQ(c.Rutable, k.rutable) << k.linea;
    EXPECT_FLOAT_EQ(c.Velocidad, k.velocidad) << k.linea;
    EXPECT_EQ(c.Tipo_Global, k.tipo_global) << k.linea;
  }
  TCapaPolilineas c(nullptr);
  // An id alone is too little, since the name is the second required field, and a line without an
  // equals sign is no layer line at all.
  EXPECT_FALSE(c.Lee_Linea_Capa("Layer0=5"));
  EXPECT_FALSE(c.Lee_Linea_Capa("no equals"));
  // 12 fields: lower limit and symbol, nothing of the road values.
  ASSERT_TRUE(c.Lee_Linea_Capa("Layer0=6,Twelve,1,2,1,0,1,-1,1,0,12.5,sym"));
  EXPECT_EQ(c.Fichero_Simbolo, "sym");
  EXPECT_EQ(c.Atributos.Estilo_Relleno, -1);
  EXPECT_EQ(c.Atributos.Ancho_Pixels, 1);

  // Nested blocks, a name with ',' and ';', a speed, lines to skip.
  TCapasPolilineas set(nullptr);
  TCapaPolilineas* a = set.Anyade_Capa(3000, true, 100, nullptr, nullptr, 0.5);
  a->Nombre_Capa = "Roads, main; old";
  a->Velocidad = 13.8889f;
  a->Rutable = 1;
  a->Atributos.Estilo_Linea = 4;
  a->Tipo_Global = 7;
  // The sub-set belongs to the layer through the unique_ptr, while the pointer passed to its
  // constructor is the way back up that Padre returns. Both have to name the same layer.
  a->Subcapas = std::make_unique<TCapasPolilineas>(a);
  a->Subcapas->Anyade_Capa(3001, false, 0, nullptr, nullptr, -1)->Nombre_Capa = "Sub";
  a->Subcapas->Capa(0).Subcapas = std::make_unique<TCapasPolilineas>(&a->Subcapas->Capa(0));
  a->Subcapas->Capa(0).Subcapas->Anyade_Capa(3002, true, 0, nullptr, nullptr, -1);
  set.Anyade_Capa(4000, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Rivers";
  const std::string texto = Bloque(set);
  // Commas separate the fields, so the comma and the semicolon in the name are each written as a
  // space. With the space that already followed each of them, two spaces appear in a row, and the
  // original name cannot be recovered from the block.
  EXPECT_NE(texto.find("Layer0=3000,Roads  main  old,"), std::string::npos) << texto;
  // The block of a sub-set comes straight after the line of the layer that owns it. That position
  // is the only link between them in the text.
  EXPECT_NE(texto.find(",13.8889,7\r\n<Layers>\r\nLayer0=3001,Sub,"), std::string::npos) << texto;

  TCapasPolilineas leidas(nullptr);
  leidas.Anyade_Capa(1, true, 0, nullptr, nullptr, -1);  // emptied by the read
  std::string con_ruido = texto;
  // Position 10 is just past the opening tag, as "<Layers>" has 8 characters and its line end 2.
  // The noise thus lies among the layer lines, where a comment, a blank line, text without an
  // equals sign and foreign or empty keys must all be passed over.
  con_ruido.insert(10, "; a comment\r\n\r\nnot a layer\r\nX=1,2\r\n=3,4\r\n");
  Lee_Bloque(leidas, con_ruido);
  ASSERT_EQ(leidas.Num_Capas(), 2);
  const TCapaPolilineas& la = leidas.Capa(0);
  EXPECT_EQ(la.Nombre_Capa, "Roads  main  old");
  EXPECT_FLOAT_EQ(la.Velocidad, 13.8889f);
  EXPECT_EQ(la.Atributos.Estilo_Linea, 4);
  EXPECT_EQ(la.Tipo_Global, 7);
  EXPECT_DOUBLE_EQ(la.Zoom_Superior, 100);
  EXPECT_FLOAT_EQ(la.Atributos.Opacidad, 0.5f);
  ASSERT_TRUE(la.Subcapas);
  // The block stores no owners, so the reader has to set them while it builds the tree; each set
  // points to its layer and each layer to its set.
  EXPECT_EQ(la.Subcapas->Padre(), &la);
  EXPECT_EQ(la.Subcapas->Capa(0).Padre(), la.Subcapas.get());
  EXPECT_FALSE(la.Subcapas->Capa(0).Es_Visible());
  ASSERT_TRUE(la.Subcapas->Capa(0).Subcapas);
  EXPECT_EQ(la.Subcapas->Capa(0).Subcapas->Capa(0).Id, 3002);
  EXPECT_EQ(leidas.Capa(1).Nombre_Capa, "Rivers");
  EXPECT_EQ(leidas.Capa(1).Padre(), &leidas);
  // Written again, the block is the same text.
  EXPECT_EQ(Bloque(leidas), texto);
}

TEST_F(Capas, BinaryVersionsReadFieldByField) {
  // Version 1: id, colours, visible, upper limit; no active id.
  Escritor v1;
  v1.i32(1).i32(1).i32(33).u32(0x0000FF).u32(0x00FF00).u8(0).f64(50.0);
  TCapasPolilineas a(nullptr);
  DString error;
  ASSERT_TRUE(Lee_Binario(a, v1.b, error)) << error.Texto();
  ASSERT_EQ(a.Num_Capas(), 1);
  EXPECT_EQ(a.Capa(0).Id, 33);
  EXPECT_EQ(a.Capa(0).Atributos.Color_Relleno, 0x00FF00u);
  EXPECT_FALSE(a.Capa(0).Es_Visible());
  EXPECT_DOUBLE_EQ(a.Capa(0).Zoom_Superior, 50.0);
  // Fields that version 1 lacks keep the values of a new layer, so the name stays empty.
  EXPECT_TRUE(a.Capa(0).Nombre_Capa.Es_Vacia());
  EXPECT_EQ(a.Capa(0).Activa, 0);

  // Version 9: up to the speed, still no active id.
  Escritor v9;
  v9.i32(9).i32(2);
  // The binary order is not that of the text block: the name follows the upper limit, and the line
  // style comes before the lower limit. After the fill colour come visible, upper limit, name,
  // opacity, fill style, width, one more double, line style, lower limit, symbol, routable and
  // speed.
  for (int id : {40, 41})
    v9.i32(id).u32(1).u32(2).u8(1).f64(0).txt("Name").f64(0.25).u8(3).u8(2).f64(1.5).i16(5).f64(2.0).txt("")
        .u8(1).f32(20.5f);
  TCapasPolilineas b(nullptr);
  ASSERT_TRUE(Lee_Binario(b, v9.b, error)) << error.Texto();
  ASSERT_EQ(b.Num_Capas(), 2);
  EXPECT_EQ(b.Capa(1).Id, 41);
  EXPECT_EQ(b.Capa(1).Nombre_Capa, "Name");
  EXPECT_EQ(b.Capa(1).Atributos.Estilo_Relleno, 3);
  EXPECT_EQ(b.Capa(1).Atributos.Ancho_Pixels, 2);
  EXPECT_EQ(b.Capa(1).Atributos.Estilo_Linea, 5);
  EXPECT_DOUBLE_EQ(b.Capa(1).Zoom_Inferior, 2.0);
  EXPECT_EQ(b.Capa(1).Rutable, 1);
  EXPECT_FLOAT_EQ(b.Capa(1).Velocidad, 20.5f);
  // The global type is not part of a version 9 record, so the default stays.
  EXPECT_EQ(b.Capa(1).Tipo_Global, -1);
  EXPECT_EQ(b.Capa(0).Activa + b.Capa(1).Activa, 0);

  // Version 12 with a sub-layer set and the active id inside it.
  Escritor v12;
  // A version 12 record goes on after the speed with the global type, 9 here, and a byte telling
  // whether a sub-layer set follows. The fill style is the byte 255 and the opacity -1, the same
  // as in a new layer.
  auto capa = [](Escritor& e, int id, bool sub) {
    e.i32(id).u32(1).u32(2).u8(1).f64(0).txt("L").f64(-1).u8(255).u8(1).f64(0).i16(0).f64(0).txt("").u8(0)
        .f32(0).i32(9).u8(sub ? 1 : 0);
  };
  // A sub-set is stored right after the layer that owns it, with its own version and count, and
  // ends with its own active id. Only then does the outer set go on, here with its closing active
  // id.
  v12.i32(12).i32(1);
  capa(v12, 50, true);
  v12.i32(12).i32(1);
  capa(v12, 51, false);
  v12.i32(51);  // sub-set's active id
  v12.i32(51);  // active id
  TCapasPolilineas c(nullptr);
  ASSERT_TRUE(Lee_Binario(c, v12.b, error)) << error.Texto();
  ASSERT_TRUE(c.Capa(0).Subcapas);
  EXPECT_EQ(c.Capa(0).Subcapas->Padre(), &c.Capa(0));
  EXPECT_EQ(c.Capa(0).Subcapas->Capa(0).Id, 51);
  EXPECT_EQ(c.Capa(0).Tipo_Global, 9);
  // The stored id 51 belongs to the sub-set and is not one of the outer set's own layers, so the
  // outer set answers with its first layer, 50.
  EXPECT_EQ(c.Id_Capa_Activa(), 50);
  // Written back as version 12, the bytes are the fixture's (the active id of
  // each set is its first layer's here).
  TFicheroQORdatos w(MODO_ESCRIBIR | MODO_BINARIO, 100);
  ASSERT_TRUE(c.Graba_Capas_Binario(w));
  std::string esperado = v12.b;
  // The last four bytes are the outer active id, which goes from 51 to 50, or 0x32. The sub-set's
  // own 51 just before it stays.
  esperado.replace(esperado.size() - 4, 4, std::string("\x32\0\0\0", 4));
  EXPECT_EQ(Bytes(w), esperado);

  // Version 13 and counts out of range fail; a length past the end fails.
  Escritor v13;
  // The version is checked even for a set with no layers, and the message is built from a language
  // table entry.
  v13.i32(13).i32(0).i32(0);
  EXPECT_FALSE(Lee_Binario(c, v13.b, error));
  EXPECT_EQ(std::string(error.Texto()), std::string(" _c1 ") + Idioma_DorodEDE.Texto(49));
  Escritor mucho;
  mucho.i32(12).i32(100001);
  EXPECT_FALSE(Lee_Binario(c, mucho.b, error));
  Escritor negativo;
  negativo.i32(12).i32(-1);
  EXPECT_FALSE(Lee_Binario(c, negativo.b, error));
  Escritor largo;
  // Version 2 adds the name to the version 1 fields. Its length claims 60000 characters where two
  // bytes are left, so the read must end with an error instead of going past the data.
  largo.i32(2).i32(1).i32(1).u32(0).u32(0).u8(1).f64(0).le(60000, 2).le(0, 2);
  EXPECT_FALSE(Lee_Binario(c, largo.b, error));
  EXPECT_NE(std::string(error.Texto()).find("Unexpected end of file"), std::string::npos);
}

TEST_F(Capas, HostileNestingIsCapped) {
  // Each level a layer with a sub-layer set, deeper than any real map.
  auto anidado = [](int niveles) {
    Escritor e;
    for (int i = 0; i < niveles; ++i) {
      e.i32(12).i32(1);
      e.i32(i).u32(1).u32(2).u8(1).f64(0).txt("").f64(-1).u8(255).u8(1).f64(0).i16(0).f64(0).txt("").u8(0).f32(0)
          .i32(-1).u8(i + 1 < niveles ? 1 : 0);
    }
    // An active id follows the layers of its set, so with nested sets they all gather at the end,
    // innermost first. There has to be one for each level, or the data would end too early.
    for (int i = 0; i < niveles; ++i) e.i32(0);
    return e.b;
  };
  TCapasPolilineas c(nullptr);
  DString error;
  // The outermost set does not count towards the maximum depth, which is why one level more than
  // the constant still reads and two more do not.
  EXPECT_TRUE(Lee_Binario(c, anidado(TCapasPolilineas::Profundidad_Maxima + 1), error)) << error.Texto();
  EXPECT_FALSE(Lee_Binario(c, anidado(TCapasPolilineas::Profundidad_Maxima + 2), error));
  // A reader that recursed through this many levels could exhaust the stack, so the refusal has to
  // come at the limit and not at the bottom.
  EXPECT_FALSE(Lee_Binario(c, anidado(100000), error));
}

TEST_F(Capas, ZoomLimitsAndStyleLookups) {
  TCapasPolilineas set(nullptr);
  // Colours hold red in the lowest byte and blue in the third.
  const uint32_t rojo = 0x0000FF, azul = 0xFF0000;
  TCapaPolilineas* a = set.Anyade_Capa(1, true, 100, &rojo, &azul, 0.5);
  a->Zoom_Inferior = 2;
  a->Atributos.Estilo_Linea = 3;
  a->Subcapas = std::make_unique<TCapasPolilineas>(a);
  TCapaPolilineas* sub = a->Subcapas->Anyade_Capa(2, true, 0, nullptr, nullptr, -1);
  // The layer shows from 2 up to 100, and the upper limit itself still counts as visible.
  EXPECT_TRUE(a->Visible_En_Escala(100));
  EXPECT_FALSE(a->Visible_En_Escala(100.5));
  EXPECT_FALSE(a->Visible_En_Escala(1.9));
  // Both limits of the sub-layer are 0, which means no limit, so what hides it at 100.5 and at 1
  // is the range of the layer above it.
  EXPECT_TRUE(sub->Visible_En_Escala(50));
  EXPECT_FALSE(sub->Visible_En_Escala(100.5));  // hidden with its parent
  EXPECT_FALSE(sub->Visible_En_Escala(1));
  TCapaPolilineas sin_limite(nullptr);
  EXPECT_TRUE(sin_limite.Visible_En_Escala(1e9));

  TAttrLines at;
  // There are three outcomes. A layer in range fills the attributes and gives true, a layer out of
  // range gives false and leaves them alone, and an id the set does not know gives true and also
  // leaves them alone. Callers therefore have to preset the attributes they want for unknown
  // layers.
  EXPECT_TRUE(set.Atributos_Capa(50, 1, at));
  EXPECT_EQ(at.Color_Linea, rojo);
  EXPECT_EQ(at.Color_Relleno, azul);
  EXPECT_EQ(at.Estilo_Linea, 3);
  EXPECT_FLOAT_EQ(at.Opacidad, 0.5f);
  TAttrLines sin_tocar;
  sin_tocar.Color_Linea = 7;
  EXPECT_FALSE(set.Atributos_Capa(500, 1, sin_tocar));
  EXPECT_EQ(sin_tocar.Color_Linea, 7u);
  EXPECT_TRUE(set.Atributos_Capa(500, 2, sin_tocar));  // sub-layers are not looked at
  EXPECT_EQ(sin_tocar.Color_Linea, 7u);
  EXPECT_TRUE(set.Capa_Visible(100, 1));
  EXPECT_FALSE(set.Capa_Visible(100.5, 1));
  // An unknown id counts as visible, in line with the lookup above.
  EXPECT_TRUE(set.Capa_Visible(100.5, 99));
}

TEST_F(Capas, FieldTablesOfFreeAndFixedLayers) {
  TCapasPolilineas libres(nullptr), fijas(nullptr, 0, true);
  TCapaPolilineas* c = libres.Anyade_Capa(3000, true, 0, nullptr, nullptr, -1);
  EXPECT_EQ(Ids(*c), (std::vector<int>{1102, 1101, 1117, 1105, 1103, 1104, 1106, 1112, 1107, 1108, 1110, 2319, 1111,
                                       1109, 1114, 1115}));
  // Field 1116, the speed, joins the list once the layer is routable, and its place is before 1115
  // instead of at the end.
  c->Rutable = 1;
  EXPECT_EQ(Ids(*c), (std::vector<int>{1102, 1101, 1117, 1105, 1103, 1104, 1106, 1112, 1107, 1108, 1110, 2319, 1111,
                                       1109, 1114, 1116, 1115}));
  // The flag is given to the layer itself, which is not added to the set; the shorter field list
  // follows from it.
  TCapaPolilineas f(&fijas, true);
  EXPECT_EQ(Ids(f), (std::vector<int>{1102, 1101, 1117, 1105, 1106, 1112}));

  bool r = false;
  double n = 0;
  // An upper limit of 0 means none, so a caption is shown in place of a number.
  EXPECT_EQ(Texto(*c, 1106, &r), Idioma_DorodEDE.Texto(143));
  EXPECT_TRUE(r);
  EXPECT_EQ(Texto(*c, 1110, &r, &n), "255");  // names no fill style: the number
  EXPECT_EQ(n, 255);
  c->Atributos.Estilo_Relleno = 7;
  EXPECT_EQ(Texto(*c, 1110, &r), "bsDiagCross");
  EXPECT_TRUE(r);
  c->Atributos.Estilo_Linea = 10;
  EXPECT_EQ(Texto(*c, 1111), "DOUBLE RAIL");
  EXPECT_EQ(Texto(*c, 2319), Idioma_Balizas.Texto(26));
  EXPECT_EQ(Texto(*c, 1117, &r, &n), "-1");
  EXPECT_TRUE(r);
  EXPECT_EQ(Texto(*c, 4242, &r), "Internal Error");
  EXPECT_FALSE(r);
  // Here false does not mean that nothing was delivered: the number still holds the id. A caller
  // that needs the id has to read the number whatever the result.
  Texto(*c, 1101, &r, &n);
  EXPECT_FALSE(r);
  EXPECT_EQ(n, 3000);

  VectorP<TValCampo> opciones(10, 10, true);
  ASSERT_TRUE(c->Opciones_Campo(1110, opciones));
  ASSERT_EQ(opciones.Num_Elems(), 8);
  EXPECT_EQ(opciones.Elem(4).Texto, "bsFDiagonal");
  // Emptied so that the count below is that of the line styles alone.
  opciones.Vacia();
  ASSERT_TRUE(c->Opciones_Campo(1111, opciones));
  ASSERT_EQ(opciones.Num_Elems(), 11);
  EXPECT_EQ(opciones.Elem(8).Texto, "DOUBLE ALTERNATE");
  EXPECT_FALSE(c->Opciones_Campo(1102, opciones));

  // Id, name and colour are taken from the text and the other fields from the number. That is why
  // the first ones carry a number of 0, which would give a wrong result if it were used.
  struct Asignacion {
    int id;
    double numero;
    const char* texto;
  } asignaciones[] = {{1101, 0, "12"},  {1102, 0, "Named"}, {1103, 0, "4294967295"}, {1105, 2, ""},
                      {1106, 250, ""},  {1112, 3, ""},      {1107, 4, ""},           {1108, 2.5, ""},
                      {1109, 0.75, ""}, {1110, 2, ""},      {1111, 9, ""},           {1114, 1, ""},
                      {1116, 27.5, ""}};
  for (const Asignacion& a : asignaciones) {
    // The flag is cleared before each assignment, as otherwise the first one would satisfy the
    // check for all that follow.
    c->Pon_Flag(FLAG_ELEM_MODIFICADO, false);
    TValCampo v;
    v.Pon_Valor(a.numero);
    v.Texto = a.texto;
    EXPECT_TRUE(c->Asigna_Val_Campo(a.id, v)) << a.id;
    EXPECT_TRUE(c->Tiene_Flag(FLAG_ELEM_MODIFICADO)) << a.id;
  }
  EXPECT_EQ(c->Id, 12);
  EXPECT_EQ(c->Nombre_Capa, "Named");
  EXPECT_EQ(c->Atributos.Color_Linea, 0xFFFFFFFFu);
  EXPECT_FALSE(c->Es_Visible());  // lowest bit of 2
  EXPECT_DOUBLE_EQ(c->Zoom_Superior, 250);
  EXPECT_DOUBLE_EQ(c->Zoom_Inferior, 3);
  EXPECT_EQ(c->Atributos.Ancho_Pixels, 4);
  EXPECT_EQ(c->Atributos.Estilo_Relleno, 2);
  EXPECT_EQ(c->Atributos.Estilo_Linea, 9);
  EXPECT_FLOAT_EQ(c->Velocidad, 27.5f);
  // These are refused, and the checks after the loop make sure that the 5 reached neither the use
  // count nor the global type.
  for (int id : {1115, 1117, 4242}) {
    TValCampo v;
    v.Pon_Valor(5);
    EXPECT_FALSE(c->Asigna_Val_Campo(id, v)) << id;
  }
  EXPECT_EQ(c->Usos, 0);
  EXPECT_EQ(c->Tipo_Global, -1);
  EXPECT_FALSE(c->Es_Campo_Editable(1115));
  // Being editable and being assignable are separate answers: 1117 reports itself as editable
  // although Asigna_Val_Campo has just refused it.
  EXPECT_TRUE(c->Es_Campo_Editable(1117));
  // "no symbol" clears it.
  TValCampo nada;
  // This is the caption the field shows while there is no symbol. Handed back unchanged, it must
  // clear the symbol and not be stored as a file name.
  nada.Texto = Idioma_Balizas.Texto(26);
  c->Fichero_Simbolo = "old";
  EXPECT_TRUE(c->Asigna_Val_Campo(2319, nada));
  EXPECT_TRUE(c->Fichero_Simbolo.Es_Vacia());
}

TEST_F(Capas, IconsMenusAndClipboard) {
  TCapasPolilineas libres(nullptr), fijas(nullptr, 0, true);
  TCapaPolilineas* c = libres.Anyade_Capa(1, true, 0, nullptr, nullptr, -1);
  TCapaPolilineas f(&fijas, true);
  int icono = 0;
  // Preset so that the check below proves the file name is cleared when a numbered icon is used.
  DString fichero = "x";
  c->Icono(icono, fichero);
  EXPECT_EQ(icono, 6);
  EXPECT_TRUE(fichero.Es_Vacia());
  libres.Activa_Capa(c);
  c->Icono(icono, fichero);
  EXPECT_EQ(icono, 12);
  // A symbol takes precedence over the active layer's icon: the number becomes -1 and the file
  // name carries the symbol.
  c->Atributos.Simbolo = "flag";
  c->Icono(icono, fichero);
  EXPECT_EQ(icono, -1);
  EXPECT_EQ(fichero, "flag");
  libres.Icono(icono, fichero);
  EXPECT_EQ(icono, 6);

  EXPECT_EQ(Menu(*c), (std::vector<int>{151, 372, 369}));
  // A fixed layer's menu lacks command 372, which a free layer offers.
  EXPECT_EQ(Menu(f), (std::vector<int>{151, 369}));
  TVectorComandas m;
  c->Crea_Menu_Contextual(m, 0);
  EXPECT_EQ(m.Comanda_Defecto(), 151);
  EXPECT_EQ(Menu(libres), (std::vector<int>{366, 371, 376, 370, 377}));
  EXPECT_EQ(c->Comandas_Portapapeles(), 5);
  EXPECT_EQ(f.Comandas_Portapapeles(), 0);
  EXPECT_EQ(libres.Comandas_Portapapeles(), 5);
  EXPECT_EQ(c->Tipo_Hijos(), 7);
  EXPECT_TRUE(c->Tiene_Casilla_Visible());
}

TEST_F(Capas, MovesDragsAndDrops) {
  TCapasPolilineas set(nullptr);
  for (int id : {1, 2, 3}) set.Anyade_Capa(id, true, 0, nullptr, nullptr, -1);
  auto orden = [&] {
    std::vector<int> v;
    for (int i = 0; i < set.Num_Capas(); ++i) v.push_back(set.Capa(i).Id);
    return v;
  };
  // The second argument is an offset, not a target position. Moving the first of three layers by 2
  // puts it last, while moving the last by 1 would need position 3 and is refused. An offset of 0
  // succeeds and changes nothing.
  EXPECT_FALSE(set.Mueve_Hijo(&set.Capa(0), -1));
  EXPECT_EQ(orden(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(set.Mueve_Hijo(&set.Capa(0), 0));
  EXPECT_TRUE(set.Mueve_Hijo(&set.Capa(0), 2));
  EXPECT_EQ(orden(), (std::vector<int>{2, 3, 1}));
  EXPECT_TRUE(set.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  EXPECT_FALSE(set.Mueve_Hijo(&set.Capa(2), 1));
  TCapaPolilineas ajena(nullptr);
  EXPECT_FALSE(set.Mueve_Hijo(&ajena, 1));
  TCapasPolilineas fija(nullptr, 0, true);
  fija.Anyade_Capa(1, true, 0, nullptr, nullptr, -1);
  fija.Anyade_Capa(2, true, 0, nullptr, nullptr, -1);
  // Position 0 would be in range, so the refusal comes from the set being fixed; even an offset of
  // 0 is turned down.
  EXPECT_FALSE(fija.Mueve_Hijo(&fija.Capa(1), -1));
  EXPECT_FALSE(fija.Mueve_Hijo(&fija.Capa(1), 0));

  // Dragging (tree mode 2 only) and dropping.
  EXPECT_EQ(set.Admite_Arrastre(), 2);
  EXPECT_EQ(set.Capa(0).Admite_Arrastre(), 2);
  EXPECT_EQ(fija.Admite_Arrastre(), 0);
  TCapaPolilineas fija_capa(&fija, true);
  EXPECT_EQ(fija_capa.Admite_Arrastre(), 0);
  EXPECT_FALSE(fija.Acepta_Elemento(&set, true));
  EXPECT_FALSE(fija_capa.Acepta_Elemento(&ajena, true));

  // Created with new because the set that receives it deletes it when it is dropped.
  auto* otro = new TCapasPolilineas(nullptr);
  otro->Anyade_Capa(7, true, 0, nullptr, nullptr, -1);
  otro->Anyade_Capa(8, true, 0, nullptr, nullptr, -1);
  EXPECT_FALSE(set.Acepta_Elemento(otro, false));
  EXPECT_TRUE(set.Acepta_Elemento(otro, true));
  EXPECT_TRUE(set.Acepta_Elemento(&ajena, true));
  EXPECT_FALSE(set.Acepta_Elemento(&set.Capa(0), true));  // already here
  TCapaPolilineas& destino = set.Capa(0);
  // A layer accepts a layer of another set but not one of its own set, as the next check shows.
  EXPECT_TRUE(destino.Acepta_Elemento(&otro->Capa(0), true));
  EXPECT_FALSE(destino.Acepta_Elemento(&set.Capa(1), true));  // same set
  TVolGPS track(nullptr);
  EXPECT_TRUE(destino.Acepta_Elemento(&track, true));
  EXPECT_FALSE(destino.Acepta_Elemento(&track, false));

  EXPECT_TRUE(set.Contiene_Elemento(&set));
  EXPECT_FALSE(set.Contiene_Elemento(&otro->Capa(0)));
  // A single layer is not taken in by this call, and the result 0 tells the caller that it still
  // owns it. Here that matters, as ajena is a local object.
  EXPECT_EQ(set.Anyade_Elemento(&ajena, 0), 0);
  // Layers 7 and 8 move to the end of the set in their order and get it as their owner. The
  // pointer otro must not be used after this.
  EXPECT_EQ(set.Anyade_Elemento(otro, 0), 1);  // the dropped set is deleted (ASan checks)
  EXPECT_EQ(orden(), (std::vector<int>{2, 3, 1, 7, 8}));
  EXPECT_EQ(set.Capa(4).Padre(), &set);
  EXPECT_TRUE(set.Contiene_Elemento(&set.Capa(3)));
  set.Capa(0).Subcapas = std::make_unique<TCapasPolilineas>(&set.Capa(0));
  TCapaPolilineas* hondo = set.Capa(0).Subcapas->Anyade_Capa(9, true, 0, nullptr, nullptr, -1);
  // The search goes down through the sub-sets, which is what lets a drop of a set into its own
  // branch be recognised.
  EXPECT_TRUE(set.Contiene_Elemento(hondo));
  // A set never goes inside itself.
  TCapasPolilineas& sub = *set.Capa(0).Subcapas;
  EXPECT_FALSE(sub.Acepta_Elemento(&set, true));
  EXPECT_FALSE(sub.Acepta_Elemento(&set.Capa(0), true));
  EXPECT_FALSE(sub.Acepta_Elemento(&sub, true));
  // The refusal holds for the adding call too, not just for the question beforehand. The set must
  // neither be emptied nor deleted.
  EXPECT_EQ(sub.Anyade_Elemento(&set, 0), 0);
  EXPECT_EQ(set.Num_Capas(), 5);
}

TEST_F(Capas, LayersOfAPolylineSetTakeTracksAndPolylines) {
  TCjtoPolilineasCoords cjto(nullptr);
  TCapaPolilineas* capa = cjto.Capas.Anyade_Capa(20, true, 0, nullptr, nullptr, -1);
  cjto.Capas.Anyade_Capa(21, true, 0, nullptr, nullptr, -1);
  EXPECT_EQ(Polilineas_De_Capa(capa), &cjto);
  EXPECT_EQ(Polilineas_De_Capas(&cjto.Capas), &cjto);
  TCapasPolilineas suelta(nullptr);
  EXPECT_EQ(Polilineas_De_Capas(&suelta), nullptr);
  capa->Subcapas = std::make_unique<TCapasPolilineas>(capa);
  // The owner of a sub-set is a layer and not a polyline set, and the lookup does not climb any
  // further.
  EXPECT_EQ(Polilineas_De_Capas(capa->Subcapas.get()), nullptr);

  // A track of two segments becomes two polylines of the layer and is deleted.
  auto* track = new TVolGPS(nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* q = new TPuntVol(nullptr);
    q->Coord = TPuntoCoord(2.0 + i * 0.01, 41.0, 100);
    track->Inserta_Punto(q, -1, false);
  }
  // Clearing Continua starts a new segment at this point, so the four points split into 0 and 1,
  // then 2 and 3.
  track->Punto(2).Continua = 0;
  EXPECT_EQ(capa->Anyade_Elemento(track, 0), 1);
  ASSERT_EQ(cjto.Num_Polilineas(), 2);
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) EXPECT_EQ(cjto.Polilinea(i).Num_Capa, 20);

  auto* p = new TPolilineaCoords(nullptr);
  p->Anyade_Punto(TPuntoCoord(1, 1, 0));
  p->Anyade_Punto(TPuntoCoord(2, 2, 0));
  const int antes = cjto.Num_Polilineas();
  EXPECT_EQ(cjto.Capas.Capa(1).Anyade_Elemento(p, 0), 1);
  EXPECT_EQ(cjto.Num_Polilineas(), antes + 1);
  // The layer takes the object itself and writes its own id into it. From here on p belongs to the
  // polyline set, though it can still be read.
  EXPECT_EQ(p->Num_Capa, 21);

  // The layer's stream is the set's, filtered to its polylines.
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  DString error;
  EXPECT_EQ(cjto.Capas.Capa(1).Graba_Stream(f, nullptr, error), 1);
  // The two files are opened in different modes, yet their bytes have to match.
  TFicheroQORdatos g(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  cjto.Graba_Stream_Ex(g, nullptr, nullptr, "layer=21");
  EXPECT_EQ(Bytes(f), Bytes(g));
  EXPECT_EQ(suelta.Anyade_Capa(1, true, 0, nullptr, nullptr, -1)->Graba_Stream(f, nullptr, error), 0);
  EXPECT_EQ(suelta.Capa(0).Anyade_Elemento(p, 0), 0);  // no owner to take it

  // A change of a layer marks the owning set modified.
  cjto.Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  capa->Marca_Modificado();
  EXPECT_TRUE(cjto.Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

TEST_F(Capas, CopiesAndFreeIds) {
  TCapasPolilineas origen(nullptr);
  const uint32_t verde = 0x00FF00;
  TCapaPolilineas* a = origen.Anyade_Capa(5, false, 10, &verde, nullptr, 0.3);
  a->Nombre_Capa = "A";
  a->Zoom_Inferior = 1;
  a->Velocidad = 8;
  a->Rutable = 2;
  a->Fichero_Simbolo = "s";
  a->Tipo_Global = 3;
  a->Usos = 4;
  a->Activa = 1;
  a->Subcapas = std::make_unique<TCapasPolilineas>(a);
  a->Subcapas->Anyade_Capa(6, true, 0, nullptr, nullptr, -1);
  TCapasPolilineas destino(nullptr);
  // A layer already present, to show that the copy replaces the contents instead of adding to
  // them.
  destino.Anyade_Capa(99, true, 0, nullptr, nullptr, -1);
  Copia_Capas(destino, origen);
  ASSERT_EQ(destino.Num_Capas(), 1);
  const TCapaPolilineas& c = destino.Capa(0);
  EXPECT_EQ(c.Padre(), &destino);
  EXPECT_EQ(c.Id, 5);
  EXPECT_EQ(c.Nombre_Capa, "A");
  EXPECT_EQ(c.Atributos.Color_Linea, verde);
  EXPECT_DOUBLE_EQ(c.Zoom_Superior, 10);
  EXPECT_DOUBLE_EQ(c.Zoom_Inferior, 1);
  EXPECT_FLOAT_EQ(c.Velocidad, 8);
  EXPECT_EQ(c.Rutable, 2);
  EXPECT_EQ(c.Fichero_Simbolo, "s");
  EXPECT_EQ(c.Activa, 1);
  EXPECT_TRUE(c.Es_Visible());  // not copied
  EXPECT_EQ(c.Tipo_Global, -1);
  EXPECT_EQ(c.Usos, 0);
  ASSERT_TRUE(c.Subcapas);
  // The sub-set is a separate object with the copied layer as its owner, so neither tree depends
  // on the other's lifetime.
  EXPECT_NE(c.Subcapas.get(), a->Subcapas.get());
  EXPECT_EQ(c.Subcapas->Padre(), &c);
  EXPECT_EQ(c.Subcapas->Capa(0).Id, 6);

  // A name-less id that is taken gives a free id instead.
  TCapasPolilineas ids(nullptr);
  ids.Anyade_Capa(3, true, 0, nullptr, nullptr, -1);
  ids.Anyade_Capa(20000, true, 0, nullptr, nullptr, -1);
  // With 3 and 20000 in use, the first name gets 20001, one past the highest, but the next gets 4.
  // Callers must use the returned id and not assume that ids grow.
  EXPECT_EQ(ids.Anyade_Capa_Nombre("New", true, 0, nullptr, nullptr, -1, -1), 20001);
  EXPECT_EQ(ids.Anyade_Capa_Nombre("Other", true, 0, nullptr, nullptr, -1, -1), 4);
  // A name that already exists gives back its id and adds nothing, so the set ends with 3, 20000,
  // 20001 and 4.
  EXPECT_EQ(ids.Anyade_Capa_Nombre("New", true, 0, nullptr, nullptr, -1, -1), 20001);
  EXPECT_EQ(ids.Num_Capas(), 4);
}

}  // namespace

namespace {

// The ordinary layers of a polyline set are rearranged by the user; its
// detail levels are a fixed set, and the layers read into it are fixed too.
TEST_F(Capas, ThePolylineSetsDetailLevelsAreAFixedSet) {
  TCjtoPolilineasCoords cjto(nullptr);
  struct Caso {
    const char* nombre;
    TCapasPolilineas* capas;
    bool fija;
    std::string titulo;
  };
  const Caso casos[] = {
      {"layers", &cjto.Capas, false, Idioma_Mapas.Texto(157)},
      {"detail levels", &cjto.Capas_Categoria, true, Idioma_Menu.Texto(136)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCapasPolilineas& capas = *c.capas;
    EXPECT_EQ(capas.Fija != 0, c.fija);
    EXPECT_EQ(capas.Padre(), &cjto);
    DString titulo;
    capas.Nombre(titulo);
    EXPECT_EQ(std::string(titulo.Texto()), c.titulo);
    EXPECT_EQ(capas.Admite_Arrastre(), c.fija ? 0 : 2);
    capas.Anyade_Capa(1, true, 0, nullptr, nullptr, -1);
    capas.Anyade_Capa(2, true, 0, nullptr, nullptr, -1);
    // An offset of 1 is valid for the first of two layers, so the result depends on the fixed flag
    // alone.
    EXPECT_EQ(capas.Mueve_Hijo(&capas.Capa(0), 1), !c.fija);
    TCapasPolilineas otras(nullptr);
    otras.Anyade_Capa(7, true, 0, nullptr, nullptr, -1);
    EXPECT_EQ(capas.Acepta_Elemento(&otras.Capa(0), true), !c.fija);
    EXPECT_EQ(capas.Acepta_Elemento(&otras, true), !c.fija);

    // Read back from the binary form, the layers take the set's flag.
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
    ASSERT_TRUE(capas.Graba_Capas_Binario(f));
    DString error;
    // The set is read back into itself from bytes taken beforehand. Its old layers are dropped, so
    // the count stays 2 and does not become 4. The stored form has no fixed flag, so the new
    // layers have to get it from the set they are read into.
    ASSERT_TRUE(Lee_Binario(capas, Bytes(f), error)) << error.Texto();
    ASSERT_EQ(capas.Num_Capas(), 2);
    for (int i = 0; i < 2; ++i) {
      TCapaPolilineas& capa = capas.Capa(i);
      EXPECT_EQ(capa.Fija != 0, c.fija);
      EXPECT_EQ(capa.Admite_Arrastre(), c.fija ? 0 : 2);
      EXPECT_EQ(capa.Comandas_Portapapeles(), c.fija ? 0 : 5);
    }
  }
}

// Makes a two-point line starting at longitude x, which later identifies it in the copies. The
// limits are computed last because they depend on the points. The caller owns the result until a
// set takes it.
TPolilineaCoords* Polilinea_En(int capa, const char* nombre, double x) {
  auto* p = new TPolilineaCoords(nullptr);
  p->Anyade_Punto(TPuntoCoord(x, 41.0, 0));
  p->Anyade_Punto(TPuntoCoord(x + 0.5, 41.5, 0));
  p->Num_Capa = capa;
  p->Fichero = nombre;
  p->Calcula_Limites();
  return p;
}

// A copied layer stands in as a polyline set of its own polylines, which
// outlives the set it came from.
TEST_F(Capas, ACopiedLayerIsASetOfItsPolylines) {
  // Held by pointer so that the set can be destroyed before the copies are looked at.
  auto cjto = std::make_unique<TCjtoPolilineasCoords>(nullptr);
  cjto->Capas.Anyade_Capa(20, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Roads";
  cjto->Capas.Anyade_Capa(21, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Rivers";
  cjto->Anyade_Polilinea(Polilinea_En(20, "a", 1));
  cjto->Anyade_Polilinea(Polilinea_En(21, "b", 2));
  cjto->Anyade_Polilinea(Polilinea_En(20, "c", 3));
  cjto->Recalcula_Capas();
  // The set itself, or a parameter text without a layer, stands for itself.
  EXPECT_EQ(cjto->Elemento_Para_Copia(nullptr), nullptr);
  EXPECT_EQ(cjto->Elemento_Para_Copia("name=x"), nullptr);

  // The copies are made while this table is initialised, so the source set is still alive then.
  // Layer 20 owns "a" and "c" at 1 and 3, and layer 21 owns "b" at 2. An id that no layer has,
  // such as 5, gives a set without polylines and not a null pointer.
  struct Caso {
    const char* nombre;
    std::unique_ptr<TElementoGPS> copia;
    int capa;
    std::vector<std::string> polilineas;
    std::vector<double> oestes;
  } casos[] = {
      {"layer 20", std::unique_ptr<TElementoGPS>(cjto->Capas.Capa(0).Elemento_Para_Copia(nullptr)), 20, {"a", "c"},
       {1, 3}},
      {"layer=21", std::unique_ptr<TElementoGPS>(cjto->Elemento_Para_Copia("layer=21")), 21, {"b"}, {2}},
      {"an empty layer", std::unique_ptr<TElementoGPS>(cjto->Elemento_Para_Copia("layer=5")), 5, {}, {}},
  };
  cjto.reset();  // what the copies hold is theirs
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_NE(c.copia, nullptr);
    // The static_cast below is not checked at run time, so a wrong type has to end the test here.
    ASSERT_EQ(c.copia->Tipo, TIPO_ELEM_CJTO_POLILINEAS);
    auto& copia = static_cast<TCjtoPolilineasCoords&>(*c.copia);
    EXPECT_EQ(copia.Padre(), nullptr);
    ASSERT_EQ(copia.Num_Polilineas(), int(c.polilineas.size()));
    // The whole layer table comes along, including layers that have no polyline in the copy.
    ASSERT_NE(copia.Capas.Busca_Capa(20), nullptr);
    EXPECT_EQ(copia.Capas.Busca_Capa(20)->Nombre_Capa, "Roads");
    EXPECT_EQ(copia.Capas.Busca_Capa(21)->Nombre_Capa, "Rivers");
    for (int i = 0; i < copia.Num_Polilineas(); ++i) {
      TPolilineaCoords& p = copia.Polilinea(i);
      EXPECT_EQ(std::string(p.Fichero.Texto()), c.polilineas[size_t(i)]);
      EXPECT_EQ(p.Padre(), &copia);
      EXPECT_EQ(p.Num_Capa, c.capa);
      // The polyline must point to the layer of its new set; a pointer kept from the source would
      // dangle after the reset.
      EXPECT_EQ(p.Capa, copia.Capas.Busca_Capa(c.capa));
      ASSERT_EQ(p.Num_Puntos(), 2);
      EXPECT_DOUBLE_EQ(p.Punto(0).Longitud, c.oestes[size_t(i)]);
      EXPECT_DOUBLE_EQ(p.Punto(1).Latitud, 41.5);
    }
    // The use count covers the copied polylines, 2 for layer 20 and 1 for layer 21. The empty case
    // is left out because 5 is not in the layer table.
    if (!c.polilineas.empty()) EXPECT_EQ(copia.Capas.Busca_Capa(c.capa)->Usos, int(c.polilineas.size()));
  }
  // A layer no polyline set owns has nothing to stand in with.
  TCapasPolilineas suelta(nullptr);
  EXPECT_EQ(suelta.Anyade_Capa(1, true, 0, nullptr, nullptr, -1)->Elemento_Para_Copia(nullptr), nullptr);
}

}  // namespace
