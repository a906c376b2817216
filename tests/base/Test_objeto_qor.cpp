// Persistent objects: the text and binary forms, references, the factory and the
// failures a reader reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Objeto_qor.h"
#include "Plat_dialogs.h"
#include "Test_util.h"

namespace {

// Records the message boxes shown while it lives.
class Cajas : public plat::Dialog_Handler {
 public:
  struct Caja {
    std::string texto, titulo;
    unsigned flags;
  };
  std::vector<Caja> vistas;
  // Answers OK at once, so a test that provokes an error does not wait for a user.
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    vistas.push_back({text, caption, flags});
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// Installs a recording handler for its own lifetime and then puts back the one before it. cajas
// must stay declared before antes_: members are built in that order, and the handler has to exist
// when it is installed.
class Con_Cajas {
 public:
  Con_Cajas() : cajas(std::make_shared<Cajas>()), antes_(plat::Set_Dialog_Handler(cajas)) {}
  ~Con_Cajas() { plat::Set_Dialog_Handler(antes_); }
  std::shared_ptr<Cajas> cajas;

 private:
  std::shared_ptr<plat::Dialog_Handler> antes_;
};

class TPuntoPrueba : public TObjetoQOR {
 public:
  int32_t x = 0, y = 0;
  // Each property holds the address of a field, so reading a record writes straight into the
  // object. The order of insertion is the order in the text, and the signature depends on it as
  // well.
  void Lista_Propiedades(TVecProps& p, int) override {
    p.Inserta(new TPropT<int32_t>("x", &x));
    p.Inserta(new TPropT<int32_t>("y", &y));
  }
};

// No Nombre_Clase of its own: the name comes from the type.
class TOtraClase : public TObjetoQOR {};

class TFiguraPrueba : public TObjetoQOR {
 public:
  int32_t n = 0;
  TPuntoPrueba centro;
  VectorP<TPuntoPrueba> puntos{10, 10, true};
  // The tests put elements of puntos and the address of centro in here, so this list must not
  // delete what it holds.
  VectorP<TPuntoPrueba> marcados{10, 10, false};
  void Lista_Propiedades(TVecProps& p, int) override {
    p.Inserta(new TPropT<int32_t>("n", &n));
    p.Inserta(new TPropObjetoQOR(&centro, "centro"));
    p.Inserta(new TPropVectorP<TPuntoPrueba>("puntos", &puntos));
    // The final true has the elements written as references by identifier instead of as whole
    // objects.
    p.Inserta(new TPropVectorP<TPuntoPrueba>("marcados", &marcados, true));
  }
};

// Runs before main, as the initialiser of a namespace constant, so both classes can be created by
// name in the tests. TFiguraPrueba is not registered, because the tests create it directly.
const bool registrado =
    Registra_Clase_QOR("TPuntoPrueba", []() -> TObjetoQOR* { return new TPuntoPrueba; }) &&
    Registra_Clase_QOR("TOtraClase", []() -> TObjetoQOR* { return new TOtraClase; });

std::string Texto_De(TObjetoQOR& o, const char* nombre, int flags, uint32_t modo = MODO_ESCRIBIR | MODO_TEXTO) {
  TFicheroQORdatos f(modo, 1000);
  o.Escribe(f, nombre, flags);
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  // Built with the length, since a binary record may hold zero bytes. The buffer belongs to the
  // caller, who releases it with free.
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

// Reads o from the bytes; true when the read succeeded.
bool Lee_De(TObjetoQOR& o, std::string bytes, TInfoRefs& refs, DString* nombre = nullptr,
            uint32_t modo = MODO_LEER | MODO_TEXTO) {
  TFicheroQORdatos f(modo, bytes.data(), int32_t(bytes.size()));
  // Only collects the references in refs; they point to nothing useful until the caller runs
  // Resuelve. The bytes are this function's own copy, which outlives the reader.
  return o.Lee(f, refs, nombre);
}

}  // namespace

TEST(ObjetoQOR, InstanceNumbersAndClassNames) {
  TPuntoPrueba a, b;
  EXPECT_GT(a.Numero_Instancia(), 0);
  EXPECT_NE(a.Numero_Instancia(), b.Numero_Instancia());
  // A copy is another object and gets a number of its own, or references to the two could not be
  // told apart.
  TPuntoPrueba c(a);
  EXPECT_NE(c.Numero_Instancia(), a.Numero_Instancia());
  EXPECT_STREQ(a.Nombre_Clase().Texto(), "TPuntoPrueba");
  ASSERT_TRUE(registrado);
  std::unique_ptr<TObjetoQOR> o(Crea_Objeto_Por_Nombre("TOtraClase"));
  EXPECT_NE(dynamic_cast<TOtraClase*>(o.get()), nullptr);
  try {
    // The delete matters only if the call wrongly returns an object.
    delete Crea_Objeto_Por_Nombre("TNadie");
    ADD_FAILURE() << "no throw";
  } catch (const DString& t) {
    EXPECT_STREQ(t.Texto(), "Error: clase no encontrada en DEFINE_LISTA_CLASES: TNadie");
  }
}

TEST(ObjetoQOR, SignatureOfPropertyNames) {
  int32_t v = 0;
  auto firma = [&v](std::vector<const char*> nombres) {
    TVecProps p;
    for (const char* n : nombres) p.Inserta(new TPropT<int32_t>(n, &v));
    return p.Firma();
  };
  // k = 0: 1; k = 1: 1 + 'c'*1*0 + 'd'*1*1 = 101.
  EXPECT_EQ(firma({"ab", "cd"}), 102);
  EXPECT_EQ(firma({"zz", "cd"}), 102);     // the first name never counts
  EXPECT_EQ(firma({"ab", "xd"}), 102);     // nor the first character of a name
  EXPECT_NE(firma({"ab", "ce"}), 102);
  // 0xE9 as a signed byte is -23, so the total is 3 - 46 = -43; as an unsigned byte it would be
  // 233 and the sum positive.
  EXPECT_EQ(firma({"a", "b", "\xE9\xE9"}), 1 + 1 + 1 + (-23) * 2 * 1);  // signed bytes
  EXPECT_EQ(firma({}), 0);

  TVecProps p;
  p.Inserta(new TPropT<int32_t>("x", &v));
  v = -7;
  EXPECT_STREQ(p.Texto().Texto(), "x=-7,");
  EXPECT_EQ(p.Busca("x"), &p.Elem(0));
  // Names are looked up with regard to case.
  EXPECT_EQ(p.Busca("X"), nullptr);
}

TEST(ObjetoQOR, TextFormBytes) {
  TPuntoPrueba p;
  p.x = 3;
  p.y = -4;
  EXPECT_EQ(Texto_De(p, "P", 0), "<P x=\"3\" y=\"-4\"/>\r\n");
  // Flag 1 adds the identifier ahead of the properties.
  EXPECT_EQ(Texto_De(p, "P", 1),
            "<P IDptr=\"" + std::to_string(p.Numero_Instancia()) + "\" x=\"3\" y=\"-4\"/>\r\n");

  TFiguraPrueba f;
  f.n = 2;
  f.centro.x = 1;
  auto* a = new TPuntoPrueba;
  a->x = 5;
  f.puntos.Inserta(a);
  f.marcados.Inserta(a);
  f.marcados.Inserta(&f.centro);
  const std::string ia = std::to_string(a->Numero_Instancia());
  const std::string ic = std::to_string(f.centro.Numero_Instancia());
  // Plain values go in the opening tag, and nested objects and lists follow inside the element.
  // The references carry identifiers even with flag 0, though the objects themselves are then
  // written without theirs.
  EXPECT_EQ(Texto_De(f, "F", 0),
            "<F n=\"2\"   >\r\n"
            "<centro x=\"1\" y=\"0\"/>\r\n"
            "<puntos>\r\n<TPuntoPrueba x=\"5\" y=\"0\"/>\r\n</puntos>\r\n"
            "<marcados>\r\nref=\"" + ia + "\"ref=\"" + ic + "\"</marcados>\r\n"
            "</F>\r\n");
}

TEST(ObjetoQOR, TextRoundTripResolvesReferences) {
  ASSERT_TRUE(registrado);
  TFiguraPrueba f;
  f.n = 9;
  f.centro.x = 11;
  f.centro.y = 12;
  for (int i = 0; i < 3; ++i) {
    auto* a = new TPuntoPrueba;
    a->x = i;
    a->y = 10 * i;
    f.puntos.Inserta(a);
  }
  f.marcados.Inserta(&f.puntos.Elem(2));
  f.marcados.Inserta(&f.centro);
  f.marcados.Inserta(&f.puntos.Elem(0));
  std::string texto = Texto_De(f, "Figura", 1);
  // "IDptr" on every object, so references find their objects by identifier.
  texto.replace(texto.find("<Figura"), 7, "<Figura extra=\"skipped\"");

  Con_Cajas c;
  TFiguraPrueba g;
  TInfoRefs refs;
  DString nombre;
  // The message is put together only if the read fails, so at(0) is not reached on an empty list
  // in a good run.
  ASSERT_TRUE(Lee_De(g, texto, refs, &nombre)) << c.cajas->vistas.at(0).texto << "\n" << texto;
  EXPECT_STREQ(nombre.Texto(), "Figura");
  EXPECT_EQ(refs.Objetos.Num_Elems(), 5);  // g, its centre and three points
  // Resuelve returns how many references found no object.
  EXPECT_EQ(refs.Resuelve(), 0);
  EXPECT_EQ(g.n, 9);
  EXPECT_EQ(g.centro.x, 11);
  EXPECT_EQ(g.centro.y, 12);
  ASSERT_EQ(g.puntos.Num_Elems(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.puntos.Elem(i).x, i);
    EXPECT_EQ(g.puntos.Elem(i).y, 10 * i);
  }
  ASSERT_EQ(g.marcados.Num_Elems(), 3);
  // The identifiers in the text are those of f's objects, but the pointers must lead to g's, in
  // the order of the list.
  EXPECT_EQ(&g.marcados.Elem(0), &g.puntos.Elem(2));
  EXPECT_EQ(&g.marcados.Elem(1), &g.centro);
  EXPECT_EQ(&g.marcados.Elem(2), &g.puntos.Elem(0));
  EXPECT_TRUE(c.cajas->vistas.empty());
}

TEST(ObjetoQOR, ReferencesWithoutTheirObjectStayPending) {
  TFiguraPrueba g;
  TInfoRefs refs;
  ASSERT_TRUE(Lee_De(g, "<F IDptr=\"1\" >\r\n<centro IDptr=\"5\"/><marcados>ref=\"5\"ref=\"77\"ref=\"77\"</marcados></F>", refs));
  EXPECT_EQ(refs.Referencias.Num_Elems(), 3);
  // 5 is the centre, but nothing has 77. It is counted twice because each reference counts, not
  // each identifier, and the list keeps an empty place for each.
  EXPECT_EQ(refs.Resuelve(), 2);
  ASSERT_EQ(g.marcados.Num_Elems(), 3);
  EXPECT_EQ(&g.marcados.Elem(0), &g.centro);
  EXPECT_FALSE(g.marcados.Existe(1));
  EXPECT_FALSE(g.marcados.Existe(2));
}

TEST(ObjetoQOR, ReadingToleranceAndErrors) {
  // Unknown attributes are skipped; the first closing token ends the object.
  {
    Con_Cajas c;
    TPuntoPrueba p;
    TInfoRefs refs;
    // "</Q>" ends the object although its name is not "P", so the y after it is not read.
    ASSERT_TRUE(Lee_De(p, "<P z=\"9\" x=\"1\" >\r\n</Q> y=\"2\"", refs));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(c.cajas->vistas.empty());
  }
  struct Caso {
    const char* texto;
    const char* error;
  } casos[] = {
      {"<P x=\"1\"><sub/></P>", "error: Propiedad no implementada."},
      {"<P x=1/>", "error: no se encuentran comillas esperando ID de un valor"},
      {"<P x=\"1", "error"},
      {"P x=\"1\"/>", "error"},
      {"<P x=\"1\" / >", "error"},
      {"<F><puntos><TNadie /></puntos></F>", "Error: clase no encontrada en DEFINE_LISTA_CLASES: TNadie"},
      {"<F><puntos><TOtraClase /></puntos></F>", "Error: clase no encontrada en DEFINE_LISTA_CLASES: TOtraClase"},
      {"<F><puntos/></F>", "error: Propiedad no implementada."},
      {"<F><puntos><TPuntoPrueba x=\"4\" y=\"5", "error"},
  };
  for (const auto& k : casos) {
    Con_Cajas c;
    TFiguraPrueba f;
    TPuntoPrueba p;
    // The second character picks the object to read into; the row without "<" has a blank there
    // and goes to the point.
    TObjetoQOR& o = k.texto[1] == 'F' ? static_cast<TObjetoQOR&>(f) : p;
    TInfoRefs refs;
    EXPECT_FALSE(Lee_De(o, k.texto, refs)) << k.texto;
    ASSERT_EQ(c.cajas->vistas.size(), 1u) << k.texto;
    const auto& caja = c.cajas->vistas[0];
    EXPECT_EQ(caja.titulo, "..1");
    EXPECT_EQ(caja.flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));
    // Only the first line is compared, since the next one lists the properties of the object being
    // read.
    EXPECT_EQ(caja.texto.substr(0, caja.texto.find('\n')), k.error) << k.texto;
  }
  // A nested failure ends the whole load with one box naming the nested object's
  // properties; what was read so far stays.
  Con_Cajas c;
  TFiguraPrueba f;
  TInfoRefs refs;
  // The first point fails at the unquoted y, after x was stored: hence "x=4,y=0," in the box. The
  // second point is not read, but the first remains in the list.
  EXPECT_FALSE(Lee_De(f, "<F n=\"3\" ><puntos><TPuntoPrueba x=\"4\" y=5/><TPuntoPrueba x=\"6\"/></puntos></F>", refs));
  ASSERT_EQ(c.cajas->vistas.size(), 1u);
  EXPECT_EQ(c.cajas->vistas[0].texto, "error: no se encuentran comillas esperando ID de un valor\nx=4,y=0,");
  EXPECT_EQ(f.n, 3);
  ASSERT_EQ(f.puntos.Num_Elems(), 1);
  EXPECT_EQ(f.puntos.Elem(0).x, 4);
}

TEST(ObjetoQOR, IntegerValues) {
  struct Caso {
    const char* valor;
    int32_t x;
  } casos[] = {{"155", 155}, {"-2", -2}, {" 155", 0}, {"12 34", 12}, {"7abc", 7}, {"abc", 0}, {"", 0}};
  for (const auto& k : casos) {
    TPuntoPrueba p;
    // Starts at 99 so that a 0 below is seen to have been written, not left over. Digits are taken
    // up to the first other character: "12 34" gives 12, while a leading blank ends the number at
    // once and gives 0.
    p.x = 99;
    TInfoRefs refs;
    ASSERT_TRUE(Lee_De(p, std::string("<P x=\"") + k.valor + "\"/>", refs)) << k.valor;
    EXPECT_EQ(p.x, k.x) << k.valor;
  }
  // A blank before "=" makes another attribute name, which is skipped.
  TPuntoPrueba p;
  TInfoRefs refs;
  ASSERT_TRUE(Lee_De(p, "<P x =\"5\" y=\"6\"/>", refs));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 6);
}

TEST(ObjetoQOR, BinaryRecordRoundTripAndVersionCheck) {
  ASSERT_TRUE(registrado);
  TFiguraPrueba f;
  f.n = -5;
  f.centro.y = 8;
  auto* a = new TPuntoPrueba;
  a->x = 21;
  f.puntos.Inserta(a);
  f.marcados.Inserta(a);
  const std::string bytes = Texto_De(f, "F", 0, MODO_ESCRIBIR | MODO_BINARIO);
  // Signature and identifier first, little-endian.
  TVecProps props;
  f.Lista_Propiedades(props, 0);
  // Worked out from the same property list that Escribe used, so it must equal the first four
  // bytes of the record.
  const int32_t firma = props.Firma();
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), &firma, 4), 0);
  const int32_t id = f.Numero_Instancia();
  EXPECT_EQ(std::memcmp(bytes.data() + 4, &id, 4), 0);

  Con_Cajas c;
  TFiguraPrueba g;
  TInfoRefs refs;
  ASSERT_TRUE(Lee_De(g, bytes, refs, nullptr, MODO_LEER | MODO_BINARIO));
  EXPECT_EQ(refs.Resuelve(), 0);
  // The object keeps its own instance number, while Id_Fichero holds the one read from the record,
  // by which references find it.
  EXPECT_EQ(g.Id_Fichero, f.Numero_Instancia());
  EXPECT_EQ(g.n, -5);
  EXPECT_EQ(g.centro.y, 8);
  ASSERT_EQ(g.puntos.Num_Elems(), 1);
  EXPECT_EQ(g.puntos.Elem(0).x, 21);
  ASSERT_EQ(g.marcados.Num_Elems(), 1);
  EXPECT_EQ(&g.marcados.Elem(0), &g.puntos.Elem(0));
  EXPECT_TRUE(c.cajas->vistas.empty());

  // A record written with another property list is refused.
  TPuntoPrueba p;
  TInfoRefs refs2;
  // "x" and "y" give the signature 1 + 1 = 2, because first characters do not count; the figure's
  // longer names give another value, so the read stops at the start.
  EXPECT_FALSE(Lee_De(p, bytes, refs2, nullptr, MODO_LEER | MODO_BINARIO));
  ASSERT_EQ(c.cajas->vistas.size(), 1u);
  EXPECT_EQ(c.cajas->vistas[0].texto.substr(0, 34), "Error leyendo: versiones cambiadas");
  // A record cut short is refused.
  std::string corto = bytes.substr(0, bytes.size() - 6);
  TFiguraPrueba h;
  TInfoRefs refs3;
  EXPECT_FALSE(Lee_De(h, corto, refs3, nullptr, MODO_LEER | MODO_BINARIO));
}

TEST(ObjetoQOR, ReadsAFileAndReportsWhatWentWrong) {
  test::Temp_Dir dir;
  TFiguraPrueba f;
  f.n = 4;
  f.marcados.Inserta(&f.centro);
  // Flag 1 is needed here: the reference to centro can be resolved on reading only if centro is
  // written with its identifier.
  test::Write_File(dir.File("fig.txt"), Texto_De(f, "F", 1));
  TFiguraPrueba g;
  EXPECT_TRUE(g.Lee_Fichero(dir.File("fig.txt").c_str()));
  EXPECT_EQ(g.n, 4);
  // Lee_Fichero resolves the references itself, with no call to Resuelve from here.
  ASSERT_TRUE(g.marcados.Existe(0));
  EXPECT_EQ(&g.marcados.Elem(0), &g.centro);

  Con_Cajas c;
  test::Write_File(dir.File("bad.txt"), "<F n=\"1\" ><zz/></F>");
  EXPECT_FALSE(g.Lee_Fichero(dir.File("bad.txt").c_str()));
  EXPECT_EQ(c.cajas->vistas.size(), 1u);
  try {
    // A file that cannot be opened throws a plain C string, unlike bad contents, which return
    // false after one message box.
    g.Lee_Fichero(dir.File("missing.txt").c_str());
    ADD_FAILURE() << "no throw";
  } catch (const char* t) {
    EXPECT_STREQ(t, "Error al abrir archivo");
  }
}
