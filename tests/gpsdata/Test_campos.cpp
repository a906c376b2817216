/*
 * Checks TCampos, an ordered list of field ids with optional widths and subfields, together with
 * the tables and functions that describe those ids. Lists are built from their text form and
 * compared by ids, widths or the text written back. Fields registered at run time live in one
 * process-wide registry that the tests only add to, so expected ids and totals are computed from
 * the count taken beforehand, and keys carry a suffix for the test that made them. The last test
 * changes the configuration to see which fields each edition offers.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Campos.h"
#include "Campos_util.h"

namespace {

using campos_test::Entorno;

// Keeps order and repeated ids, since both matter in the comparisons.
std::vector<int> Ids(const TCampos& c) {
  std::vector<int> r;
  for (int i = 0; i < c.Num_Elems(); ++i) r.push_back(c.Elem_Const(i).Id);
  return r;
}

std::string Texto(const TCampos& c) {
  DString t;
  c.Escribe_Texto(t);
  return t.Texto();
}

TEST(Campos, TextFormReadsAndWritesBack) {
  // In anchos, -1 stands for a field with no width given.
  struct Caso {
    const char* entrada;
    std::vector<int> ids;
    std::vector<int> anchos;
    const char* salida;
  };
  // Empty entries, negative ids and ids too large are dropped. Text that is no number reads as id
  // 0, and trailing letters are ignored, so "7x:12y" is 7 with width 12. Widths of 0 and -3 are
  // kept in the list but not written: "5:0" comes back as "5,".
  const Caso casos[] = {
      {"12,300:85,,-4,7", {12, 300, 7}, {-1, 85, -1}, "12,300:85,7,"},
      {"5:0", {5}, {0}, "5,"},
      {"", {}, {}, ""},
      {",,,", {}, {}, ""},
      {"0,1,2,6,23,3,", {0, 1, 2, 6, 23, 3}, {-1, -1, -1, -1, -1, -1}, "0,1,2,6,23,3,"},
      {"abc,7x:12y,:9", {0, 7, 0}, {-1, 12, 9}, "0,7:12,0:9,"},
      {"-1:50,99999999999999,8:-3", {8}, {-3}, "8,"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.entrada);
    TCampos l;
    l.Lee_Texto(c.entrada);
    EXPECT_EQ(Ids(l), c.ids);
    std::vector<int> anchos;
    for (int i = 0; i < l.Num_Elems(); ++i) anchos.push_back(l.Elem(i).Ancho);
    EXPECT_EQ(anchos, c.anchos);
    EXPECT_EQ(Texto(l), c.salida);
  }
  // Reading appends; writing appends to the text.
  TCampos l;
  l.Lee_Texto("1,2,");
  l.Lee_Texto("3:40");
  DString t("x=");
  l.Escribe_Texto(t);
  EXPECT_EQ(t, "x=1,2,3:40,");
}

TEST(Campos, ListOperations) {
  TCampos l;
  // Id 4 appears twice with different widths, to show which of the two a search or a removal
  // picks.
  l.Lee_Texto("4:10,9,4:20");
  // The subfield list exists only once a first subfield is added; the call returns the new
  // subfield so that it can be adjusted.
  l.Elem(1).Anyade_Subcampo(100)->Ancho = 7;
  l.Elem(1).Anyade_Subcampo(101);
  ASSERT_NE(l.Elem(1).Subcampos, nullptr);
  EXPECT_EQ(Ids(*l.Elem(1).Subcampos), (std::vector<int>{100, 101}));
  EXPECT_EQ(l.Busca_Campo(4), 0);
  EXPECT_EQ(l.Busca_Campo(77), -1);

  TCampos copia;
  copia.Lee_Texto("1,2,3");
  // Copia replaces the previous content and takes over the ids alone: widths return to -1 and
  // subfields are not copied.
  copia.Copia(l);
  EXPECT_EQ(Ids(copia), (std::vector<int>{4, 9, 4}));
  for (int i = 0; i < copia.Num_Elems(); ++i) {
    EXPECT_EQ(copia.Elem(i).Ancho, -1);
    EXPECT_EQ(copia.Elem(i).Subcampos, nullptr);
  }

  // Removes the first match only, so the second 4, with width 20, remains. An id that is not in
  // the list changes nothing.
  l.Quita_Campo(4);
  EXPECT_EQ(Texto(l), "9,4:20,");
  l.Quita_Campo(77);
  EXPECT_EQ(l.Num_Elems(), 2);
  // The field leaves the list together with its subfields and now belongs to the caller, who must
  // delete it. An index past the end gives null.
  TDatosCampo* suelto = l.Suelta_Indice(0);
  ASSERT_NE(suelto, nullptr);
  EXPECT_EQ(suelto->Id, 9);
  EXPECT_EQ(suelto->Subcampos->Num_Elems(), 2);
  delete suelto;
  EXPECT_EQ(l.Suelta_Indice(5), nullptr);
  EXPECT_EQ(Texto(l), "4:20,");
  l.Vacia();
  EXPECT_EQ(l.Num_Elems(), 0);
}

TEST(Campos, RegisteredFieldsGetIdsFrom10000AndKeepTheirKey) {
  // Other tests may have registered fields already, so the next id is 10000 plus the current
  // count.
  const int antes = Num_Campos_Registrados();
  const int id = Registra_Campo("Wpt:databaseid_t1", "databaseid", 20);
  EXPECT_EQ(id, 10000 + antes);
  TCampoRegistrado r;
  ASSERT_TRUE(Campo_Registrado(id, r));
  EXPECT_EQ(r.Tipo_Elemento, 2);
  EXPECT_EQ(r.Tipo_Magnitud, 20);
  // Registering a known key returns its id and updates the kind, here from 20 to 0, but keeps the
  // first caption.
  EXPECT_EQ(Registra_Campo("Wpt:databaseid_t1", "another caption", 0), id);
  EXPECT_EQ(Tipo_Magnitud_Campo(id), 0);
  DString t;
  Nombre_Campo(id, t);
  EXPECT_EQ(t, "databaseid") << "the caption is not changed";

  EXPECT_EQ(Registra_Campo("no colon t1", "x", 1), id + 1);
  ASSERT_TRUE(Campo_Registrado(id + 1, r));
  EXPECT_EQ(r.Tipo_Elemento, -1);
  // The part of the key before the colon sets the element type: Wpt gives 2, TrkPnt 33 and Trk 0.
  // Other prefixes, an empty one or no colon give -1, and the field is registered all the same.
  const struct {
    const char* clave;
    int tipo;
  } prefijos[] = {{"TrkPnt:velcad_t1", 33}, {"Trk:Track Data_t1", 0}, {"Rte:x_t1", -1}, {":x_t1", -1}};
  for (const auto& p : prefijos) {
    ASSERT_TRUE(Campo_Registrado(Registra_Campo(p.clave, "c", 3), r));
    EXPECT_EQ(r.Tipo_Elemento, p.tipo) << p.clave;
  }

  DString clave;
  EXPECT_TRUE(Clave_Campo_Registrado(id, clave));
  EXPECT_EQ(clave, "Wpt:databaseid_t1");
  // 9999 lies just below the first registered id. The text held a key from the call before, so
  // this also shows that it is cleared on failure.
  EXPECT_FALSE(Clave_Campo_Registrado(9999, clave));
  EXPECT_TRUE(clave.Es_Vacia());
  EXPECT_EQ(Id_Campo_Registrado("Wpt:databaseid_t1"), id);
  EXPECT_EQ(Id_Campo_Registrado("Wpt:missing_t1"), -1);
}

TEST(Campos, UnknownIdsNeverFail) {
  DString t;
  // An unknown id gets fallback values rather than a failure: the caption "Error", kind 0, icon 0
  // and width 50.
  Nombre_Campo(123456, t);
  EXPECT_EQ(t, "Error");
  EXPECT_EQ(Tipo_Magnitud_Campo(123456), 0);
  EXPECT_EQ(Icono_Campo(123456), 0);
  EXPECT_EQ(Ancho_Columna_Campo(123456), 50);
  // Ids with a kind but no caption.
  for (int id : {28, 50, 51, 52, 135, 136}) {
    Nombre_Campo(id, t);
    EXPECT_EQ(t, "Error") << id;
  }
  EXPECT_EQ(Tipo_Magnitud_Campo(50), 7);
}

TEST(Campos, KindsIconsAndWidths) {
  const struct {
    int id, tipo, icono, ancho;
  } casos[] = {
      {0, 18, 1, 50},    {3, 3, 5, 50},     {6, 2, 4, 50},     {9, 6, 12, 50},   {19, 0, 1, 140},
      {39, 7, -1, 50},   {46, 0, 0, 300},   {149, 19, 0, 35},  {300, 8, 0, 50},  {404, 1, 0, 40},
      {606, 0, 0, 250},  {705, 18, 0, 140}, {828, 15, 0, 50},  {1304, 0, 0, 30}, {2603, 2, 0, 50},
      {2801, 0, 0, 50},  {164, 17, 0, 50},  {178, 24, 0, 50},  {174, 23, 0, 50}, {1001, 20, 0, 50},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Tipo_Magnitud_Campo(c.id), c.tipo) << c.id;
    EXPECT_EQ(Icono_Campo(c.id), c.icono) << c.id;
    EXPECT_EQ(Ancho_Columna_Campo(c.id), c.ancho) << c.id;
  }
}

TEST(Campos, IgcCodes) {
  // Codes are case-sensitive, and different codes may share a field: TAS and IAS both give 4.
  const struct {
    const char* codigo;
    int id;
  } casos[] = {{"VAR", 10}, {"TAS", 4}, {"IAS", 4}, {"HDM", 16}, {"SIV", 13}, {"ACZ", 52},
               {"RPM", 94}, {"tas", -1}, {"XYZ", -1}, {"", -1}};
  for (const auto& c : casos) EXPECT_EQ(Codigo_IGC_a_Campo(c.codigo), c.id) << c.codigo;
  EXPECT_EQ(Codigo_IGC_a_Campo(nullptr), -1);
  // The way back gives one fixed code per field, so it is not a true inverse: HDM reads as 16,
  // which writes HDT. A field without a code gives XXX.
  const struct {
    int id;
    const char* codigo;
  } inversos[] = {{4, "IAS"}, {16, "HDT"}, {13, "SIU"}, {10, "VAR"}, {50, "ACX"}, {14, "DST"}, {6, "XXX"}};
  DString t;
  for (const auto& c : inversos) {
    Campo_a_Codigo_IGC(c.id, t);
    EXPECT_EQ(t, c.codigo) << c.id;
  }
}

TEST(Campos, LxsxLinesRoundTrip) {
  const int id = Registra_Campo("TrkPnt:accel_t2", "Accel", 7);
  DString linea;
  ASSERT_TRUE(Linea_LXSX_Campo(id, linea));
  // The line holds key, caption and kind separated by commas; the colon inside the key is not a
  // separator. Reading it back finds the existing field instead of adding another.
  EXPECT_EQ(linea, "LXSX FIELD:TrkPnt:accel_t2,Accel,7");
  EXPECT_EQ(Lee_Linea_LXSX_Campo(linea.Texto()), id);
  EXPECT_FALSE(Linea_LXSX_Campo(3, linea));
  EXPECT_TRUE(linea.Es_Vacia());

  // Lines with a missing part or no content must be refused before anything is registered, so the
  // count may not move.
  const int antes = Num_Campos_Registrados();
  EXPECT_EQ(Lee_Linea_LXSX_Campo("LXSX FIELD:TrkPnt:only_two_t2,caption"), -1);
  EXPECT_EQ(Lee_Linea_LXSX_Campo("LXSX"), -1);
  EXPECT_EQ(Lee_Linea_LXSX_Campo(nullptr), -1);
  EXPECT_EQ(Num_Campos_Registrados(), antes);
  const int nuevo = Lee_Linea_LXSX_Campo("LXSX FIELD:TrkPnt:hr_t2,Heart rate,21");
  EXPECT_EQ(nuevo, 10000 + antes);
  EXPECT_EQ(Tipo_Magnitud_Campo(nuevo), 21);
}

TEST(Campos, RegistrationFromManyThreadsGivesDistinctIds) {
  const int antes = Num_Campos_Registrados();
  std::vector<std::thread> hilos;
  std::vector<int> ids(400);
  for (int t = 0; t < 4; ++t)
    hilos.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        ids[size_t(t * 100 + i)] = Registra_Campo(("TrkPnt:t3_" + std::to_string(i % 50) + "_" +
                                                    std::to_string(t)).c_str(), "c", 1);
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(Num_Campos_Registrados(), antes + 200);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ids[size_t(t * 100 + i)], ids[size_t(t * 100 + i + 50)]);
}

// Needs the configuration environment, because the offered lists depend on the edition set there.
class ListasOfrecidas : public Entorno {};

TEST_F(ListasOfrecidas, EditionChoosesTheOfferedFields) {
  TCampos c;
  c.Lee_Texto("999,");
  Lista_Campos_Puntos(c);  // appends
  Vector<int> registrados;
  // Registered track point fields are offered too. Which ones exist depends on the tests run
  // before, so they are read from the registry instead of being listed.
  Ids_Campos_Registrados_Tipo(33, registrados);
  std::vector<int> esperado = {999, 24, 34, 35, 1, 2, 3, 4, 5, 6, 43, 44, 12, 36, 8, 9, 32, 33,
                               10,  11, 13, 14, 15, 16, 38, 56, 94, 97, 331, 332, 1301};
  for (int i = 0; i < registrados.Num_Elems(); ++i) esperado.push_back(registrados.Elem(i));
  EXPECT_EQ(Ids(c), esperado);

  Lista_Campos_Barra_Estado(c);  // replaces
  // Forty characters end in the middle of the sixteenth id, after its first digit.
  EXPECT_EQ(Texto(c).substr(0, 40), "0,45,23,34,35,3,4,29,30,6,12,36,8,9,10,1");
  EXPECT_NE(c.Busca_Campo(31), -1);
  EXPECT_EQ(c.Busca_Campo(60), -1);
  EXPECT_EQ(c.Num_Elems(), 48);

  // Each edition both removes and adds fields: 29 goes, 60 and 27 appear, and the total falls from
  // 48 to 45.
  Usa("[Registro]\nTipoPrograma=1\n");  // outdoor
  Lista_Campos_Barra_Estado(c);
  EXPECT_EQ(c.Busca_Campo(29), -1);
  EXPECT_NE(c.Busca_Campo(60), -1);
  EXPECT_NE(c.Busca_Campo(27), -1);
  EXPECT_EQ(c.Num_Elems(), 45);
  Lista_Campos_Moving_Map(c);
  EXPECT_EQ(c.Busca_Campo(63), -1);
  EXPECT_EQ(c.Busca_Campo(2601), -1);

  Usa("[Registro]\nTipoPrograma=4\n");  // marine
  Lista_Campos_Moving_Map(c);
  EXPECT_NE(c.Busca_Campo(2601), -1);
  EXPECT_EQ(Ids(c).back(), 330);

  Lista_Campos_Flota(c);
  EXPECT_EQ(c.Num_Elems(), 25);
  // The fleet list offers id 41 twice, so code that uses it can't assume unique ids.
  int veces41 = 0;
  for (int id : Ids(c)) veces41 += id == 41;
  EXPECT_EQ(veces41, 2);

  Lista_Campos_Tracks(c);
  EXPECT_EQ(Texto(c), "149,133,101,102,108,109,110,111,119,121,104,105,126,107,112,116,117,169,");
  Lista_Campos_Waypoints(c);
  EXPECT_EQ(Texto(c), "703,701,702,705,715,714,707,706,708,709,710,711,712,713,704,");
  Lista_Campos_Mapas(c);
  EXPECT_EQ(Texto(c), "802,805,806,807,808,");
  // Emptied first, so that front() is the first field this call adds, whether it appends or
  // replaces.
  c.Vacia();
  Lista_Campos_Hint_Track(c);
  EXPECT_EQ(Ids(c).front(), 100);
  EXPECT_EQ(Ids(c).back(), 217);
}

}  // namespace
