// The Garmin capability table read from protocol.dat.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Error_prot.h"
#include "Fichero_qor_datos.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Prot_caps_garmin.h"
#include "Test_util.h"

namespace {

// Answers OK at once and keeps the text of each box, so a test can count the messages and no
// window waits for a user.
class Cajas : public plat::Dialog_Handler {
 public:
  std::vector<std::string> textos;
  int Message_Box(const std::string& text, const std::string&, unsigned) override {
    textos.push_back(text);
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// A program folder of its own for the test, with the dialog stand-in.
class ProtCaps : public ::testing::Test {
 protected:
  // The folder and the dialog handler are set for the whole process, so the earlier ones are kept
  // here and put back in TearDown. Without that, later tests would go on using this fixture's
  // folder and boxes.
  void SetUp() override {
    antes_carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    antes_cajas_ = plat::Set_Dialog_Handler(cajas_);
  }
  void TearDown() override {
    plat::Set_Program_Folder(antes_carpeta_);
    plat::Set_Dialog_Handler(antes_cajas_);
  }
  void Escribe_Protocol(const std::string& texto) { test::Write_File(dir_.File("protocol.dat"), texto); }

  test::Temp_Dir dir_;
  // Shared with the platform layer, so the tests can still read the texts after handing the object
  // over.
  std::shared_ptr<Cajas> cajas_ = std::make_shared<Cajas>();

 private:
  std::string antes_carpeta_;
  std::shared_ptr<plat::Dialog_Handler> antes_cajas_;
};

// Read from the source tree, not from the program folder, which SetUp has pointed at the temporary
// one.
std::string Shipped() { return test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/protocol.dat"); }

}  // namespace

TEST_F(ProtCaps, ClassNameAndFactory) {
  TProtCaps c;
  EXPECT_STREQ(c.Nombre_Clase().Texto(), "TProtCaps");
  std::unique_ptr<TObjetoQOR> o(Crea_Objeto_Por_Nombre("TProtCaps"));
  // The factory returns the base type; the cast proves that the name produced the right class, and
  // the unique_ptr frees it.
  auto* p = dynamic_cast<TProtCaps*>(o.get());
  ASSERT_NE(p, nullptr);
  // An entry not yet filled has the id -1, and -1 also stands for a protocol without a value, as
  // in D21X and A8XX. The others start from defaults that a table entry may leave untouched.
  EXPECT_EQ(p->Id_Producto, -1);
  EXPECT_EQ(p->D1XX, 100);
  EXPECT_EQ(p->D20X, 201);
  EXPECT_EQ(p->D30X, 300);
  EXPECT_EQ(p->D60X, 600);
  EXPECT_EQ(p->L0XX, 1);
  EXPECT_EQ(p->A2XX, 200);
  EXPECT_EQ(p->D21X, -1);
  EXPECT_EQ(p->A8XX, -1);
  EXPECT_FALSE(p->Vueltas);
  EXPECT_FALSE(p->Cursos);
}

TEST_F(ProtCaps, ShippedTableLoadsAndWritesBackByteForByte) {
  const std::string datos = Shipped();
  // Stops here if the shipped table could not be read, since an empty text would make the
  // comparisons below meaningless.
  ASSERT_FALSE(datos.empty());
  Escribe_Protocol(datos);
  TListaProtsGarmin lista;
  lista.Lee_Fichero();
  EXPECT_TRUE(cajas_->textos.empty());
  // File order is kept: product 7 comes first and product 112 is at index 48.
  ASSERT_EQ(lista.Prots.Num_Elems(), 49);
  const TProtCaps& primero = lista.Prots.Elem(0);
  EXPECT_EQ(primero.Id_Producto, 7);
  EXPECT_EQ(primero.D1XX, 100);
  EXPECT_EQ(primero.D20X, 200);
  EXPECT_EQ(primero.D50X, 500);
  EXPECT_EQ(primero.A5XX, 500);
  const TProtCaps& ultimo = lista.Prots.Elem(48);
  EXPECT_EQ(ultimo.Id_Producto, 112);
  EXPECT_EQ(ultimo.D1XX, 152);
  EXPECT_EQ(ultimo.D50X, 501);
  // Fields not in the file keep their defaults.
  EXPECT_EQ(ultimo.A8XX, -1);

  // Written to memory, not to disk. The comparison covers each byte, so order, spacing, line ends
  // and which fields are written all have to match the shipped file.
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  lista.Escribe(f, "TListaProtsGarmin", 0);
  int32_t n = 0;
  // The buffer comes with its length in n and is released here with free, so it must not be
  // deleted or used after that.
  char* d = f.Extrae_Datos(n);
  EXPECT_EQ(std::string(d, size_t(n)), datos);
  std::free(d);
}

TEST_F(ProtCaps, EntrySpellings) {
  // The list announces 4 entries and holds 3: the count comes from the entries found, not from the
  // attribute.
  Escribe_Protocol(
      "<Tabla>\r\n<prots num=\"4\">\r\n"
      "<TProtCaps IDptr=\"77\" D1XX=\"104\" id=\"155\" D70X=\"700\"/>\r\n"
      "<TProtCaps id =\"156\" D1XX=\"103\"></TProtCaps>\r\n"
      "<TProtCaps id=\" 157\"\r\n\tD20X=\"202\" />\r\n"
      "</prots>\r\n</Tabla>\r\n");
  TListaProtsGarmin lista;
  lista.Lee_Fichero();
  EXPECT_TRUE(cajas_->textos.empty());
  ASSERT_EQ(lista.Prots.Num_Elems(), 3);
  EXPECT_EQ(lista.Prots.Elem(0).Id_Producto, 155);
  EXPECT_EQ(lista.Prots.Elem(0).D1XX, 104);
  // IDptr is kept apart from id, although it comes earlier in the same entry.
  EXPECT_EQ(lista.Prots.Elem(0).Id_Fichero, 77);
  EXPECT_EQ(lista.Prots.Elem(0).D70X, -1);  // not a property: skipped
  EXPECT_EQ(lista.Prots.Elem(1).Id_Producto, -1);  // "id =" names no property
  EXPECT_EQ(lista.Prots.Elem(1).D1XX, 103);
  EXPECT_EQ(lista.Prots.Elem(2).Id_Producto, 0);  // a value starting with a blank
  // The attribute is found although a line break and a tab stand before it.
  EXPECT_EQ(lista.Prots.Elem(2).D20X, 202);
}

TEST_F(ProtCaps, FailuresReachTheCaller) {
  TListaProtsGarmin lista;
  try {
    lista.Lee_Fichero();
    ADD_FAILURE() << "missing file read";
  } catch (const TErrorPr& e) {
    // A missing file has its own message, different from the one for a file that cannot be
    // understood.
    EXPECT_STREQ(e.Mensaje.Texto(), "Error al abrir archivo");
    EXPECT_FALSE(e.Reintentable);
  }

  // In order: a foreign element after a good one, a value without quotes, a list with no entries,
  // a text cut short, and a list under another name.
  const char* malos[] = {
      "<T><prots><TProtCaps id=\"1\"/><TOtro id=\"2\"/></prots></T>",
      "<T><prots><TProtCaps id=\"1\"/><TProtCaps id=2/></prots></T>",
      "<T><prots/></T>",
      "<T><prots><TProtCaps id=\"1\"/>",
      "<T><otra/></T>",
  };
  for (const char* m : malos) {
    // Emptied for each case so that exactly one box can be required per failed read.
    cajas_->textos.clear();
    Escribe_Protocol(m);
    try {
      lista.Lee_Fichero();
      ADD_FAILURE() << m;
    } catch (const TErrorPr& e) {
      EXPECT_STREQ(e.Mensaje.Texto(), "Error leyendo protocol.dat") << m;
      EXPECT_FALSE(e.Reintentable) << m;
    }
    EXPECT_EQ(cajas_->textos.size(), 1u) << m;
    // Some of the texts start with a valid entry; it must not survive the failure, or a lookup
    // would work on half a table.
    EXPECT_EQ(lista.Prots.Num_Elems(), 0) << m;
  }
}

TEST(ProtCapsArray, TheProtocolArrayReplacesTheTable) {
  TProtCaps c;
  c.Inicializa();
  const char* lista[] = {"P000", "L001", "A010", "A100", "D108", "A200", "D202", "D108", "D210", "A300", "D310",
                         "D301", "A400", "D403", "A500", "D501", "A600", "D600", "A700", "D700", "A800", "D800",
                         "D801", "D103"};
  // The letter and the number go in separately: "D108" becomes 'D' and 108, and atoi reads "A010"
  // as decimal 10.
  for (const char* e : lista) c.Actualiza(e[0], std::atoi(e + 1));
  struct Caso {
    const char* nombre;
    int32_t valor, esperado;
  };
  // Later elements win, so D103 at the end replaces both D108. D310 and D210 have fields of their
  // own and do not disturb D301 and D202. Nothing in the list is in the 900s, so A9XX stays at -1.
  const Caso casos[] = {{"D1XX", c.D1XX, 103},  {"D20X", c.D20X, 202}, {"D21X", c.D21X, 210}, {"D30X", c.D30X, 301},
                        {"D31X", c.D31X, 310},  {"D50X", c.D50X, 501}, {"D60X", c.D60X, 600}, {"D70X", c.D70X, 700},
                        {"D80X", c.D80X, 800},  {"L0XX", c.L0XX, 1},   {"A0XX", c.A0XX, 10},  {"A1XX", c.A1XX, 100},
                        {"A2XX", c.A2XX, 200},  {"A3XX", c.A3XX, 300}, {"A5XX", c.A5XX, 500}, {"A6XX", c.A6XX, 600},
                        {"A7XX", c.A7XX, 700},  {"A8XX", c.A8XX, 800}, {"A9XX", c.A9XX, -1}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    EXPECT_EQ(k.valor, k.esperado);
  }
  EXPECT_TRUE(c.No_Es_A302());
  EXPECT_FALSE(c.Admite_Cursos());
  EXPECT_FALSE(c.Admite_Vueltas());
  // The same object goes on being updated: 906 and 1006 bring laps and courses, and 302 takes the
  // place of the 300 that made No_Es_A302 true.
  c.Actualiza('A', 906);
  c.Actualiza('A', 1006);
  c.Actualiza('A', 302);
  EXPECT_TRUE(c.Admite_Cursos());
  EXPECT_TRUE(c.Admite_Vueltas());
  EXPECT_EQ(c.A9XX, 906);
  EXPECT_FALSE(c.No_Es_A302());
}

TEST_F(ProtCaps, LookupLastEntryWinsAndTheFirstFillIsSafeFromTwoThreads) {
  Escribe_Protocol(
      "<Tabla>\r\n<prots num=\"3\">\r\n"
      "<TProtCaps id=\"155\" D1XX=\"103\"/>\r\n"
      "<TProtCaps id=\"20\" D1XX=\"150\" A2XX=\"201\"/>\r\n"
      "<TProtCaps id=\"155\" D1XX=\"104\"/>\r\n"
      "</prots>\r\n</Tabla>\r\n");
  TListaProtsGarmin lista;
  TProtCaps a, b;
  // Both lookups start on an empty list, so either thread may be the one that fills it. Three
  // entries afterwards, not six, mean that the file was loaded once.
  std::thread t([&] { lista.Busca_Producto(155, a); });
  lista.Busca_Producto(20, b);
  // The other thread writes a, so it must finish before a is looked at.
  t.join();
  EXPECT_EQ(lista.Prots.Num_Elems(), 3);
  EXPECT_EQ(a.Id_Producto, 155);
  // Product 155 is listed twice, with 103 and then 104.
  EXPECT_EQ(a.D1XX, 104);
  EXPECT_EQ(b.D1XX, 150);
  EXPECT_EQ(b.A2XX, 201);
  TProtCaps c;
  // Set beforehand to show that an unknown product starts from the defaults: 109 gives way to 100,
  // and only the id asked for is filled in.
  c.Actualiza('D', 109);
  lista.Busca_Producto(999, c);
  EXPECT_EQ(c.Id_Producto, 999);
  EXPECT_EQ(c.D1XX, 100);
  EXPECT_EQ(c.D20X, 201);
  EXPECT_EQ(c.L0XX, 1);
  EXPECT_EQ(c.A3XX, -1);

  // An absent table is read again at the next lookup.
  TListaProtsGarmin vacia;
  std::remove(dir_.File("protocol.dat").c_str());
  // The failed load must not count as done, because the same list object has to find the product
  // once the file exists.
  EXPECT_THROW(vacia.Busca_Producto(155, c), TErrorPr);
  Escribe_Protocol("<Tabla>\r\n<prots num=\"1\">\r\n<TProtCaps id=\"155\" D1XX=\"104\"/>\r\n</prots>\r\n</Tabla>\r\n");
  vacia.Busca_Producto(155, c);
  EXPECT_EQ(c.D1XX, 104);
}
