// The Garmin capability table read from protocol.dat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fichero_qor_datos.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Prot_caps_garmin.h"
#include "Test_util.h"

namespace {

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
  std::shared_ptr<Cajas> cajas_ = std::make_shared<Cajas>();

 private:
  std::string antes_carpeta_;
  std::shared_ptr<plat::Dialog_Handler> antes_cajas_;
};

std::string Shipped() { return test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/protocol.dat"); }

}  // namespace

TEST_F(ProtCaps, ClassNameAndFactory) {
  TProtCaps c;
  EXPECT_STREQ(c.Nombre_Clase().Texto(), "TProtCaps");
  std::unique_ptr<TObjetoQOR> o(Crea_Objeto_Por_Nombre("TProtCaps"));
  auto* p = dynamic_cast<TProtCaps*>(o.get());
  ASSERT_NE(p, nullptr);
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
  ASSERT_FALSE(datos.empty());
  Escribe_Protocol(datos);
  TListaProtsGarmin lista;
  lista.Lee_Fichero();
  EXPECT_TRUE(cajas_->textos.empty());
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

  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  lista.Escribe(f, "TListaProtsGarmin", 0);
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  EXPECT_EQ(std::string(d, size_t(n)), datos);
  std::free(d);
}

TEST_F(ProtCaps, EntrySpellings) {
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
  EXPECT_EQ(lista.Prots.Elem(0).Id_Fichero, 77);
  EXPECT_EQ(lista.Prots.Elem(0).D70X, -1);  // not a property: skipped
  EXPECT_EQ(lista.Prots.Elem(1).Id_Producto, -1);  // "id =" names no property
  EXPECT_EQ(lista.Prots.Elem(1).D1XX, 103);
  EXPECT_EQ(lista.Prots.Elem(2).Id_Producto, 0);  // a value starting with a blank
  EXPECT_EQ(lista.Prots.Elem(2).D20X, 202);
}

TEST_F(ProtCaps, FailuresReachTheCaller) {
  TListaProtsGarmin lista;
  try {
    lista.Lee_Fichero();
    ADD_FAILURE() << "missing file read";
  } catch (const DString& t) {
    EXPECT_STREQ(t.Texto(), "Error al abrir archivo");
  }

  const char* malos[] = {
      "<T><prots><TProtCaps id=\"1\"/><TOtro id=\"2\"/></prots></T>",
      "<T><prots><TProtCaps id=\"1\"/><TProtCaps id=2/></prots></T>",
      "<T><prots/></T>",
      "<T><prots><TProtCaps id=\"1\"/>",
      "<T><otra/></T>",
  };
  for (const char* m : malos) {
    cajas_->textos.clear();
    Escribe_Protocol(m);
    try {
      lista.Lee_Fichero();
      ADD_FAILURE() << m;
    } catch (const DString& t) {
      EXPECT_STREQ(t.Texto(), "Error leyendo protocol.dat") << m;
    }
    EXPECT_EQ(cajas_->textos.size(), 1u) << m;
    EXPECT_EQ(lista.Prots.Num_Elems(), 0) << m;
  }
}
