/*
 * Checks the datum list from its files to its use: binary records read and written, lookup by name
 * or code, the combo that offers the datums, and the shift of a position between two of them. Some
 * tests use the shipped list in the global Lista_Datums; others point the program folder at a
 * temporary one and read the files written there into a local TListaDatums. Settings reach the
 * list through the global config pointer, which a test aims at its own TConfig. In many calls the
 * index -1 stands for the datum chosen in those settings.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <atomic>
#include <thread>
#include <vector>

#include "Controles_qor.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Geo_util.h"
#include "Plat_folders.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Registra.h"
#include "Test_util.h"

#include "Config_gps.h"

using namespace geo_test;

namespace {

// Points the program folder at a fresh folder for one test.
class Carpeta_Programa {
 public:
  // dir_ is declared first, so it exists before this body runs, and the old folder is saved before
  // the new one replaces it.
  Carpeta_Programa() : anterior_(plat::Program_Folder()) { plat::Set_Program_Folder(dir_.Path()); }
  // Members are destroyed after this body, so the program folder is switched back while dir_ still
  // exists.
  ~Carpeta_Programa() { plat::Set_Program_Folder(anterior_); }
  std::string File(const std::string& n) const { return dir_.File(n); }
  const std::string& Path() const { return dir_.Path(); }

 private:
  test::Temp_Dir dir_;
  std::string anterior_;
};

// A combo held in memory. Its rows and selection are public, so a test can preset them as a user
// would and compare them after a fill.
class Combo : public TComboQOR {
 public:
  void Vacia() override {
    items.clear();
    sel = -1;
  }
  void Anade(const char* t) override { items.emplace_back(t); }
  int Num_Items() const override { return static_cast<int>(items.size()); }
  // The index is not checked: i must be from 0 to Num_Items() - 1, so the -1 of an empty selection
  // must not get here.
  std::string Texto_Item(int i) const override { return items[static_cast<size_t>(i)]; }
  int Seleccion() const override { return sel; }
  void Selecciona(int i) override { sel = i; }
  std::vector<std::string> items;
  int sel = -1;
};

// One row of the text table. The ellipsoid name is read but has no counterpart in the comparison
// with the list.
struct Fila {
  std::string nombre, alias, corto, elipsoide;
  int codigo;
  double a, invf, dx, dy, dz;
};

// Rows come back in the order of the table, which the record by record test relies on. Blank lines
// and lines starting with # are skipped.
std::vector<Fila> Lee_Tabla() {
  std::ifstream f(std::string(SENDERIX_SOURCE_DIR) + "/tools/datums/datums.txt");
  std::vector<Fila> filas;
  std::string linea;
  while (std::getline(f, linea)) {
    if (linea.empty() || linea[0] == '#') continue;
    std::vector<std::string> c;
    std::stringstream ss(linea);
    std::string campo;
    while (std::getline(ss, campo, '|')) c.push_back(campo);
    // getline gives no piece after a final separator: "a|b|" yields just a and b. The empty last
    // column is added here to keep the count right.
    if (linea.back() == '|') c.emplace_back();
    // An ASSERT cannot be used in a function that returns a value, so a row of the wrong width is
    // reported here and skipped below, before its columns are indexed.
    EXPECT_EQ(c.size(), 10u) << linea;
    if (c.size() != 10) continue;
    // The code is column 3 and the ellipsoid column 4, but Fila holds all its strings first, hence
    // c[4] before c[3].
    filas.push_back({c[0], c[1], c[2], c[4], std::stoi(c[3]), std::stod(c[5]), std::stod(c[6]),
                     std::stod(c[7]), std::stod(c[8]), std::stod(c[9])});
  }
  return filas;
}

}  // namespace

// ---------------------------------------------------------------- shipped list

TEST(Datums_Shipped, FileMatchesTheTableRecordByRecord) {
  Carga_Datums();
  std::vector<Fila> filas = Lee_Tabla();
  // A table that cannot be opened gives no rows; without this floor it would match an empty list.
  ASSERT_GT(filas.size(), 50u);
  ASSERT_EQ(Lista_Datums.Num_Datums(), static_cast<int>(filas.size()));
  for (size_t i = 0; i < filas.size(); ++i) {
    const TDatum& d = Lista_Datums.Datum(static_cast<int>(i));
    const Fila& f = filas[i];
    SCOPED_TRACE(f.nombre);
    EXPECT_EQ(d.Nombre.A_AnsiString(), f.nombre);
    EXPECT_EQ(d.Texto_Alias.A_AnsiString(), f.alias);
    EXPECT_EQ(d.Nombre_Corto.A_AnsiString(), f.corto);
    EXPECT_EQ(d.Codigo, f.codigo);
    // Exact comparison is meant: the records hold full 8-byte doubles, so the number parsed from
    // the text must be the very same value.
    EXPECT_EQ(d.a, f.a);
    EXPECT_EQ(d.Inv_Aplanamiento, f.invf);
    EXPECT_EQ(d.dx, f.dx);
    EXPECT_EQ(d.dy, f.dy);
    EXPECT_EQ(d.dz, f.dz);
  }
}

TEST(Datums_Shipped, ReferenceFirstAndNationalGridDatumsSpelledExactly) {
  Carga_Datums();
  const TDatum& w = Lista_Datums.Datum(0);
  EXPECT_EQ(w.Nombre, "WGS 84");
  EXPECT_EQ(w.dx, 0);
  EXPECT_EQ(w.dy, 0);
  EXPECT_EQ(w.dz, 0);
  EXPECT_EQ(w.a, 6378137.0);
  // The values below follow from a and f = 1 / 298.257223563: b = a(1 - f), e2 = f(2 - f), ep2 =
  // e2 / (1 - e2), n = (a - b) / (a + b) and c = a * a / b.
  EXPECT_NEAR(w.b, 6356752.314245, 1e-6);
  EXPECT_NEAR(w.e2, 0.00669437999014, 1e-14);
  EXPECT_NEAR(w.ep2, 0.00673949674228, 1e-14);
  EXPECT_NEAR(w.n, 0.0016792203863837, 1e-15);
  EXPECT_NEAR(w.c, 6399593.6258, 1e-4);
  for (const char* n : {"Ord Srvy Grt Britn", "Ireland 1965", "CH-1903", "RT 90", "Rijksdriehoeksmeting",
                        "NTF France", "European 1950", "European 1979", "Potsdam", "Tokyo", "Pulkovo 1942",
                        "South American 1969", "Australian Geodetic 1984", "GDA94", "North American 1983",
                        "North American 1927 CONUS"}) {
    int i = Indice(n);
    EXPECT_GE(i, 0) << n;
    // Equality with Indice catches a name that resolves to some other datum, for example through
    // an alias.
    EXPECT_EQ(Lista_Datums.Busca_Nombre(n), i) << n;
  }
}

// ---------------------------------------------------------------- lookup

TEST(Datums_Busca, NamesAliasesReplacementsAndShortNames) {
  Carga_Datums();
  int ed79 = Indice("European 1979"), ed50 = Indice("European 1950"), nad27 = Indice("North American 1927 CONUS");
  // The cases vary outer blanks, letter case and kind of name. Text beginning with "Auto Shift"
  // means the configured datum, so its result follows the settings: 0 here, European 1950 in
  // ConfiguredDatumAndItsRepair.
  struct Caso {
    const char* texto;
    int esperado;
  } casos[] = {
      {" WGS84 ", 0},
      {"wgs 84", 0},
      {"WGS-84", 0},
      {"World Geodetic System 1984", 0},
      {"Europeo 1979", ed79},
      {"ed50", ed50},
      {"NAD27", nad27},
      {"  european 1950  ", ed50},
      {"Auto Shift to something", 0},
      {"", -1},
      {"Atlantis 1900", -1},
  };
  for (const Caso& c : casos) EXPECT_EQ(Lista_Datums.Busca_Nombre(c.texto), c.esperado) << c.texto;
  EXPECT_EQ(Lista_Datums.Busca_Nombre(nullptr), -1);
}

TEST(Datums_Busca, ShortNamesOnlyAfterEveryNameAndAlias) {
  Carpeta_Programa c;
  std::string corto_a = "XX", corto_b = "";
  test::Write_File(c.File("datumsb.dat"),
                   I32(2) + I32(2) + Registro("A", -1, 298.257223563, 6378137, 0, 0, 0, "", &corto_a) +
                       Registro("B", 7, 297, 6378388, -87, -98, -121, "Y;XX", &corto_b));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  // "XX" is the short name of datum 0 and an alias of datum 1. The answer 1 shows that the aliases
  // of the whole list are tried before the first short name.
  EXPECT_EQ(l.Busca_Nombre("xx"), 1);
  EXPECT_EQ(l.Busca_Codigo(7), 1);
  EXPECT_EQ(l.Busca_Codigo(8), -1);
  EXPECT_EQ(l.Nombre_Corto(l.Datum(0)), "XX");
  l.Anyade_Datum("A name longer than fifteen");
  // The added datum has no short name, so its name is cut to 15 bytes, which ends at the t of
  // "than".
  EXPECT_EQ(l.Nombre_Corto(2), "A name longer t");
  // Byte 15 falls inside "Í": the cut goes before it, never through it.
  l.Anyade_Datum("Hj\xC3\xB6rsey 1955 \xC3\x8Dsland");
  EXPECT_EQ(l.Nombre_Corto(3), "Hj\xC3\xB6rsey 1955 ");
  l.Anyade_Datum("Hj\xC3\xB6rsey 19555\xC3\x8Dsland");
  // Again 14 bytes come before the two-byte letter. This time the last one kept is a digit, so the
  // cut does not depend on a blank standing there.
  EXPECT_EQ(l.Nombre_Corto(4), "Hj\xC3\xB6rsey 19555");
  // The new datum takes datum 0's numbers, not its other names.
  EXPECT_EQ(l.Datum(2).a, 6378137.0);
  EXPECT_EQ(l.Busca_Nombre("xx"), 1);
}

// ---------------------------------------------------------------- files

TEST(Datums_Fichero, HandMadeVersion1And2FilesReadEveryField) {
  Carpeta_Programa c;
  // Version 1: no short names; reading them would shift the second record.
  test::Write_File(c.File("v1.dat"), I32(1) + I32(2) +
                                         Registro("Uno", 3, 299.1528128, 6377397.155, 587, 16, 393, "P;;Q", nullptr) +
                                         Registro("Dos", -1, 297, 6378388, -87, -98, -121, "", nullptr));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Fichero(c.File("v1.dat").c_str(), e)) << e.Texto();
  ASSERT_EQ(l.Num_Datums(), 2);
  const TDatum& u = l.Datum(0);
  EXPECT_EQ(u.Nombre, "Uno");
  EXPECT_EQ(u.Codigo, 3);
  EXPECT_EQ(u.Inv_Aplanamiento, 299.1528128);
  EXPECT_EQ(u.a, 6377397.155);
  EXPECT_EQ(u.dx, 587);
  EXPECT_EQ(u.dy, 16);
  EXPECT_EQ(u.dz, 393);
  // The empty piece between the semicolons of "P;;Q" is dropped, leaving two aliases and not
  // three.
  ASSERT_EQ(u.Alias.Num_Elems(), 2);
  EXPECT_EQ(u.Alias.Elem_Const(0), "P");
  EXPECT_EQ(u.Alias.Elem_Const(1), "Q");
  EXPECT_TRUE(u.Nombre_Corto.Es_Vacia());
  EXPECT_EQ(l.Datum(1).Nombre, "Dos");
  EXPECT_EQ(l.Datum(1).dz, -121);
}

TEST(Datums_Fichero, HeaderAndRecordErrors) {
  Carpeta_Programa c;
  std::string corto = "S";
  std::string registro = Registro("R", -1, 297, 6378388, 1, 2, 3, "", &corto);
  // leidos is the number of datums left in the list after the read. In the last case the 20 bytes
  // cover the name (4), the code (4), the flattening (8) and half of a, so the second record ends
  // inside a number.
  struct Caso {
    std::string bytes;
    bool ok;
    const char* error;
    int leidos;
  } casos[] = {
      {I32(2) + I32(0), true, "", 0},
      {I32(0) + I32(1) + Registro("R", -1, 297, 6378388, 1, 2, 3, "", nullptr), true, "", 1},
      {I32(2) + I32(1001), false, "n error in datumsb.dat", 0},
      {I32(2) + I32(-1), false, "n error in datumsb.dat", 0},
      {I32(3) + I32(0), false, "Version error in datumsb.dat", 0},
      // A file that ends inside its records is damaged: the whole records stay.
      {I32(2) + I32(2) + registro + registro.substr(0, 20), false, "Record 2 of 2 cut short in x.dat", 1},
  };
  for (const Caso& k : casos) {
    test::Write_File(c.File("x.dat"), k.bytes);
    TListaDatums l;
    DString e;
    EXPECT_EQ(l.Lee_Fichero(c.File("x.dat").c_str(), e), k.ok) << k.error;
    EXPECT_EQ(e.A_AnsiString(), k.error);
    EXPECT_EQ(l.Num_Datums(), k.leidos) << k.error;
  }
  TListaDatums l;
  DString e;
  EXPECT_FALSE(l.Lee_Fichero(c.File("none.dat").c_str(), e));
  EXPECT_EQ(e, "Error opening none.dat");
  // Without a base file the whole read fails with the file's words first.
  EXPECT_FALSE(l.Lee_Ficheros(e));
  // e still held the message about none.dat, so this also shows that the text is replaced and not
  // added to.
  EXPECT_EQ(e, "Error reading file DATUMSB.DAT Error opening datumsb.dat");
}

TEST(Datums_Fichero, NegativeFlatteningThrows) {
  TDatum d;
  d.a = 6378137;
  // With f = -1/300, f(2 - f) is about -0.0067, a squared eccentricity that has no real root.
  d.Inv_Aplanamiento = -300;
  // The exception is a plain C string, so it is caught by hand to compare its text.
  try {
    d.Calcula();
    FAIL() << "no exception";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error de sqrt en TDatum::Calcula()");
  }
}

TEST(Datums_Fichero, WrittenBytesAndReadBack) {
  Carpeta_Programa c;
  std::string corto_a = "AA", corto_b = "";
  std::string a = Registro("A", 5, 298.257223563, 6378137, 0, 0, 0, "a1;a2", &corto_a);
  std::string b = Registro("B", -1, 297, 6378388, -87.5, -98, -121, "", &corto_b);
  std::string bytes = I32(2) + I32(2) + a + b;
  test::Write_File(c.File("datumsb.dat"), bytes);
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  // Without a user file the first user index equals the number of base datums.
  EXPECT_EQ(l.Primer_Usuario(), 2);
  // The two numbers are the first and last index, both included: 0, 1 writes two records and 1, 1
  // below writes one, with the count in the header to match.
  ASSERT_TRUE(l.Graba_Fichero(c.File("copia.dat").c_str(), 0, 1));
  EXPECT_EQ(test::Read_File(c.File("copia.dat")), bytes);
  ASSERT_TRUE(l.Graba_Fichero(c.File("uno.dat").c_str(), 1, 1));
  EXPECT_EQ(test::Read_File(c.File("uno.dat")), I32(2) + I32(1) + b);
  EXPECT_FALSE(l.Graba_Fichero((c.Path() + "/missing/x.dat").c_str(), 0, 1));
}

TEST(Datums_Fichero, UserDatumsSavedAndReloaded) {
  Carpeta_Programa c;
  test::Write_File(c.File("datumsb.dat"), test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  int base = l.Num_Datums();
  EXPECT_EQ(l.Primer_Usuario(), base);

  // No user datums: an 8-byte file.
  ASSERT_TRUE(l.Graba_Usuario(e)) << e.Texto();
  EXPECT_EQ(test::Read_File(c.File("datumsbp.dat")), I32(2) + I32(0));
  EXPECT_EQ(l.Num_Datums(), base);

  // The reference datum cannot be deleted: index 0 must still be WGS 84 after the call.
  l.Borra_Datum(0);
  EXPECT_EQ(l.Datum(0).Nombre, "WGS 84");
  const TDatum& antes = l.Datum(0);
  l.Anyade_Datum("New Datum");
  // The reference leads into the list itself, so the dx set through it is what the next save
  // writes.
  TDatum& nuevo = l.Datum(base);
  EXPECT_EQ(nuevo.Nombre, "New Datum");
  EXPECT_EQ(nuevo.a, 6378137.0);
  nuevo.dx = 12.5;
  ASSERT_TRUE(l.Graba_Usuario(e)) << e.Texto();
  ASSERT_EQ(l.Num_Datums(), base + 1);
  EXPECT_EQ(l.Primer_Usuario(), base);
  EXPECT_EQ(l.Datum(base).Nombre, "New Datum");
  EXPECT_EQ(l.Datum(base).dx, 12.5);
  // A datum handed out before the reload is still readable.
  EXPECT_EQ(antes.Nombre, "WGS 84");

  // A second list reads the same user file.
  TListaDatums otra;
  ASSERT_TRUE(otra.Lee_Ficheros(e));
  EXPECT_EQ(otra.Num_Datums(), base + 1);
  EXPECT_EQ(otra.Datum(base).dx, 12.5);

  // The deletion changes the list at once, but the user file only with the save that follows,
  // which writes it anew with a count of 0.
  l.Borra_Datum(base);
  EXPECT_EQ(l.Num_Datums(), base);
  ASSERT_TRUE(l.Graba_Usuario(e));
  EXPECT_EQ(test::Read_File(c.File("datumsbp.dat")), I32(2) + I32(0));
}

TEST(Datums_Fichero, ReadersOnOtherThreadsSurviveReloads) {
  Carpeta_Programa c;
  test::Write_File(c.File("datumsb.dat"), test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  int base = l.Num_Datums();
  l.Anyade_Datum("Mine");
  std::atomic<bool> fin{false};
  std::atomic<long> lecturas{0};
  std::thread lector([&] {
    while (!fin.load()) {
      // The remainder walks through the whole list, user datum included. Index base stays valid
      // only if a reload never shows the reader a shorter list.
      const TDatum& d = l.Datum(static_cast<int>(lecturas.load() % (base + 1)));
      // Earth ellipsoids have a near 6.378 million metres, so a value under 6 million means a
      // record that is not properly filled.
      if (d.a < 6e6 || l.Busca_Nombre("WGS84") != 0) ADD_FAILURE() << "bad datum";
      ++lecturas;
    }
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(l.Graba_Usuario(e)) << e.Texto();
    ASSERT_EQ(l.Num_Datums(), base + 1);
  }
  while (lecturas.load() < 1000) std::this_thread::yield();
  // The reader uses l by reference, so it is stopped and joined before l goes out of scope.
  fin = true;
  lector.join();
}

TEST(Datums_Fichero, FailedSaveIsReportedAndKeepsTheList) {
  Carpeta_Programa c;
  test::Write_File(c.File("datumsb.dat"), test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  int base = l.Num_Datums();
  l.Anyade_Datum("Mine");
  // A folder in the way of the user file: the save cannot happen.
  ASSERT_EQ(::mkdir(c.File("datumsbp.dat").c_str(), 0755), 0);
  EXPECT_FALSE(l.Graba_Usuario(e));
  EXPECT_NE(e.Vista().find("datumsbp.dat"), std::string_view::npos) << e.Texto();
  // The datum that could not be saved stays in memory after the failure.
  ASSERT_EQ(l.Num_Datums(), base + 1);
  EXPECT_EQ(l.Datum(base).Nombre, "Mine");
}

TEST(Datums_Fichero, DatumLineOfTextFiles) {
  Carga_Datums();
  test::Temp_Dir d;
  {
    TFicheroQOR f;
    ASSERT_TRUE(f.Abre(d.File("g.txt").c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    EXPECT_TRUE(Lista_Datums.Escribe_Linea_G(f));
    f.Cierra();
  }
  // The bytes are compared, so the CR LF line end is part of what is checked.
  EXPECT_EQ(test::Read_File(d.File("g.txt")), "G  WGS 84\r\n");
}

TEST(Datums_Lista, OutOfRangeIndexRaisesVectorError) {
  Carga_Datums();
  EXPECT_THROW(Lista_Datums.Datum(Lista_Datums.Num_Datums()), TXErrorVectoresDG);
  // The negative index tried is -2 because -1 has a meaning of its own, the configured datum, as
  // the next check shows.
  EXPECT_THROW(Lista_Datums.Datum(-2), TXErrorVectoresDG);
  EXPECT_EQ(Lista_Datums.Nombre_Datum(-1), "WGS 84");
  DString n;
  Lista_Datums.Copia_Nombre(0, n);
  EXPECT_EQ(n, "WGS 84");
}

// ---------------------------------------------------------------- combo

// A gps.ini naming a datum the list lacks: the reference datum is used, the
// setting is put right and the log says so once.
TEST(Datums_Lista, StoredDatumOutsideTheListIsTheReferenceWithALogLine) {
  Carga_Datums();
  Carpeta_Programa c;
  test::Write_File(c.File("gps.ini"), test::Read_File(test::Fixture("gps_datum_out_of_range.ini")));
  TConfig cfg(c.File("gps.ini").c_str());
  config = &cfg;
  {
    TRegistraGPS registro;
    // Loading the settings leaves the bad index as it is; it is put right later, when the datum is
    // used.
    ASSERT_EQ(cfg.Datum.Valor(), 9999);
    TPuntoUTM u;
    bool ok = false;
    EXPECT_NO_THROW(ok = TPuntoCoord(2.173403, 41.385064).A_UTM(u));
    EXPECT_TRUE(ok);
    EXPECT_NEAR(u.x, 430888, 1);
    EXPECT_EQ(&Lista_Datums.Datum_Configurado(), &Lista_Datums.Datum(0));
    EXPECT_EQ(cfg.Datum.Valor(), 0);
    EXPECT_EQ(Indice_Datum_Configurado(), 0);
  }
  config = nullptr;
  const std::string log = test::Read_File(c.File(TRegistraGPS::kNombre));
  const std::string linea = "Datum 9999 of the settings is not in the datum list: WGS 84 is used";
  const size_t en = log.find(linea);
  EXPECT_NE(en, std::string::npos) << log;
  // By now the datum has been asked for several times. A second line would mean that the repaired
  // setting was not kept.
  EXPECT_EQ(log.find(linea, en + 1), std::string::npos);
}

TEST(Datums_Combo, SortedNamesAndSelection) {
  Carpeta_Programa c;
  std::string v = "";
  test::Write_File(c.File("datumsb.dat"), I32(2) + I32(3) + Registro("WGS 84", -1, 298.257223563, 6378137, 0, 0, 0, "", &v) +
                                              Registro("Bravo", -1, 297, 6378388, 0, 0, 0, "", &v) +
                                              Registro("alpha", -1, 297, 6378388, 0, 0, 0, "", &v));
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  Combo combo;
  combo.items = {"old"};
  l.Llena_Combo(combo, 1);
  // The order is by character code, capitals before small letters, so "alpha" comes last. The row
  // "old" from before the fill is gone.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Bravo", "WGS 84", "alpha"}));
  EXPECT_EQ(combo.sel, 0);
  // A row is not a list index: Bravo is row 0 but datum 1, and Lee_Combo has to translate back.
  EXPECT_EQ(l.Lee_Combo(combo), 1);
  combo.sel = 2;
  EXPECT_EQ(l.Lee_Combo(combo), 2);
  combo.sel = -1;
  EXPECT_EQ(l.Lee_Combo(combo), -1);
  l.Llena_Combo(combo, 7);
  // Datum 7 is not in this list of three, so no row is selected.
  EXPECT_EQ(combo.sel, -1);
}

TEST(Datums_Combo, RecentDatumsFirstThenSeparator) {
  Carpeta_Programa c;
  std::string v = "";
  test::Write_File(c.File("datumsb.dat"), I32(2) + I32(2) + Registro("WGS 84", -1, 298.257223563, 6378137, 0, 0, 0, "", &v) +
                                              Registro("Bravo", -1, 297, 6378388, 0, 0, 0, "", &v));
  TConfig cfg(c.File("gps.ini").c_str());
  config = &cfg;
  TListaDatums l;
  DString e;
  ASSERT_TRUE(l.Lee_Ficheros(e));
  Combo combo;
  l.Llena_Combo(combo, 1);
  // The new settings hold no recent datum, so the first fill has neither a top part nor a
  // separator.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Bravo", "WGS 84"}));
  combo.sel = 0;
  EXPECT_EQ(l.Lee_Combo(combo), 1);
  l.Llena_Combo(combo, 1);
  // Once Bravo has been chosen it stands above the separator and keeps its place in the sorted
  // part too; the selection goes to the upper row.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Bravo", "-----------", "Bravo", "WGS 84"}));
  EXPECT_EQ(combo.sel, 0);
  combo.sel = 1;
  // The separator row is not a datum and reads as no choice.
  EXPECT_EQ(l.Lee_Combo(combo), -1);
  config = nullptr;
}

TEST(Datums_Molodensky, ConfiguredDatumAndItsRepair) {
  Carga_Datums();
  Carpeta_Programa c;
  TConfig cfg(c.File("gps.ini").c_str());
  config = &cfg;
  int ed50 = Indice("European 1950");
  cfg.Datum.Set_Valor(ed50);
  EXPECT_EQ(Lista_Datums.Busca_Nombre("Auto Shift"), ed50);
  EXPECT_EQ(&Lista_Datums.Datum_Configurado(), &Lista_Datums.Datum(ed50));
  TPuntoGrados p(2.173403, 41.385064), q(p);
  DString e;
  // Here -1 resolves to European 1950, which is also the target, so the position must come back
  // unchanged to the last bit.
  ASSERT_TRUE(Transforma_Grados_Datum(p, -1, ed50, e));
  EXPECT_EQ(p.x, q.x);
  EXPECT_EQ(p.y, q.y);
  ASSERT_TRUE(Transforma_Grados_Datum(p, 0, -1, e));
  EXPECT_NEAR(p.y, 41.386157549, 1e-9);
  // An index outside the list is set back to the reference datum.
  cfg.Datum.Set_Valor(5000);
  p = q;
  // The stored 5000 counts as datum 0, so source and target are the same again and the point does
  // not move.
  ASSERT_TRUE(Transforma_Grados_Datum(p, -1, 0, e));
  EXPECT_EQ(cfg.Datum.Valor(), 0);
  EXPECT_EQ(p.y, q.y);
  config = nullptr;
}

// ---------------------------------------------------------------- Molodensky

TEST(Datums_Molodensky, ShiftsAgreeWithIndependentValues) {
  Carga_Datums();
  struct Caso {
    const char* origen;
    const char* destino;
    double lat, lon, lat2, lon2;
  } casos[] = {
      {"WGS 84", "European 1950", 41.385064, 2.173403, 41.386157549, 2.174534349},
      {"European 1950", "WGS 84", 41.386, 2.1745, 41.384906450, 2.173368707},
      {"WGS 84", "Ord Srvy Grt Britn", 51.5, -0.12, 51.499542481, -0.118412823},
      {"WGS 84", "Tokyo", 35.68, 139.76, 35.676733374, 139.763219050},
  };
  for (const Caso& k : casos) {
    // The point takes longitude first, while the rows of the table give latitude first.
    TPuntoGrados p(k.lon, k.lat, 123.0);
    DString e;
    ASSERT_TRUE(Transforma_Grados_Datum(p, Indice(k.origen), Indice(k.destino), e));
    // A billionth of a degree of latitude is about 0.1 mm on the ground.
    EXPECT_NEAR(p.y, k.lat2, 1e-9) << k.destino;
    EXPECT_NEAR(p.x, k.lon2, 1e-9) << k.destino;
    // The shift moves longitude and latitude only; the altitude passes through unchanged.
    EXPECT_EQ(p.Altitud, 123.0);
  }
}

TEST(Datums_Molodensky, RoundTripAndUntouchedCases) {
  Carga_Datums();
  int ed50 = Indice("European 1950");
  TPuntoGrados p(2.173403, 41.385064), q(p);
  DString e;
  ASSERT_TRUE(Transforma_Grados_Datum(p, 0, ed50, e));
  // The first pass must really move the point, by more than about 55 m, or the way back would
  // prove nothing.
  EXPECT_GT(std::fabs(p.y - q.y), 5e-4);
  ASSERT_TRUE(Transforma_Grados_Datum(p, ed50, 0, e));
  // One pass each way: back within a few centimetres.
  EXPECT_NEAR(p.y, q.y, 3e-7);
  EXPECT_NEAR(p.x, q.x, 3e-7);

  for (int s : {0, ed50}) {
    TPuntoGrados r = q;
    ASSERT_TRUE(Transforma_Grados_Datum(r, s, s, e));
    EXPECT_EQ(r.y, q.y);
  }
  // The longitude shift divides by the cosine of the latitude, about 0.0000009 here, so a point
  // this near the pole is returned as it came, and the call still succeeds.
  TPuntoGrados polo(10, 89.99995);
  ASSERT_TRUE(Transforma_Grados_Datum(polo, 0, ed50, e));
  EXPECT_EQ(polo.y, 89.99995);
  EXPECT_EQ(polo.x, 10);
  // Without settings the configured datum is the reference.
  TPuntoGrados r = q;
  ASSERT_TRUE(Transforma_Grados_Datum(r, -1, 0, e));
  EXPECT_EQ(r.y, q.y);
}
