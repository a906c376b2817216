// The shapefile attribute layer: columns as registered fields, the settings
// file, row views and the tables written for exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "Campos.h"
#include "Parser_dbf.h"
#include "Shapes_dbf.h"
#include "Test_util.h"
#include "Vector_comandas.h"

namespace {

// One column of a hand-made table: its name, DBF type letter and width in bytes. Names need at
// most ten characters, so that a zero byte closes the eleven-byte name field.
struct Col {
  std::string nombre;
  char tipo;
  int ancho;
};

// A table as GIS programs write it: names and cells laid out by hand,
// names padded with zero bytes.
void Escribe_DBF(const std::string& fichero, const std::vector<Col>& cols,
                 const std::vector<std::vector<std::string>>& filas) {
  const int n = int(cols.size());
  // The record length starts at 1 for the deletion mark ahead of the cells: widths 4 and 8 give
  // 13.
  int lr = 1;
  for (const auto& c : cols) lr += c.ancho;
  std::string b(32, '\0');
  b[0] = 3;
  b[4] = char(filas.size());
  // The header length is 32 bytes, 32 per column and one terminator: two columns give 97. It and
  // the record length are stored low byte first.
  b[8] = char((32 * n + 33) & 0xFF);
  b[9] = char((32 * n + 33) >> 8);
  b[10] = char(lr & 0xFF);
  b[11] = char(lr >> 8);
  for (const auto& c : cols) {
    std::string d(32, '\0');
    d.replace(0, c.nombre.size(), c.nombre);
    d[11] = c.tipo;
    d[16] = char(c.ancho);
    b += d;
  }
  b += '\x0D';
  for (const auto& f : filas) {
    b += ' ';
    for (size_t i = 0; i < cols.size(); ++i) {
      // Rows may be shorter than the column list; missing cells become blanks, and longer text is
      // cut to the width.
      std::string celda = i < f.size() ? f[i] : "";
      celda.resize(size_t(cols[i].ancho), ' ');
      b += celda;
    }
  }
  b += '\x1A';
  test::Write_File(fichero, b);
}

std::string Clave(int id) {
  DString k;
  Clave_Campo_Registrado(id, k);
  return k.Texto();
}

int Id(TShapesDBFParser& capa, int columna) { return capa.Campos_DBF.Elem(columna).Id; }

std::string Hoy() {
  std::time_t ahora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&ahora, &utc);
  char b[32];
  std::snprintf(b, sizeof b, "%d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return b;
}

// The folder is declared first and so destroyed last, after the parser that reads a table inside
// it.
struct Capa {
  test::Temp_Dir dir;
  TShapesDBFParser capa{nullptr};
  // Writes roads.dbf (and roads.prt when given) and opens the layer.
  void Abre(const std::vector<Col>& cols, const std::vector<std::vector<std::string>>& filas,
            const char* prt = nullptr) {
    Escribe_DBF(dir.File("roads.dbf"), cols, filas);
    // The settings file must be there before Lee, which picks it up by the table's base name.
    if (prt) test::Write_File(dir.File("roads.prt"), prt);
    DString e;
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(capa.Lee(dir.File("roads.dbf").c_str(), e, nullptr)) << e.Texto();
  }
  // Reads the table directly, past the row view, so it shows the stored text: "B" where the view
  // would show "Gravel".
  std::string Celda(int r, int c) {
    DString t;
    capa.Tabla->Lee_Dato(r, c, t);
    return t.Texto();
  }
};

TEST(ShapesDBF, ColumnsBecomeRegisteredFieldsWithoutSettings) {
  Capa c;
  c.Abre({{"NAME", 'C', 20}, {"HEIGHT", 'N', 8}, {"AREA_F", 'F', 10}, {"SINCE", 'D', 8}, {"OPEN", 'L', 1}},
         {{"Tossal", "  812.5", "1.5e3", "20240315", "T"}});
  EXPECT_EQ(c.capa.Tipo, TIPO_ELEM_SHAPES);
  EXPECT_EQ(c.capa.Ajustes(), nullptr);
  ASSERT_EQ(c.capa.Campos_DBF.Num_Elems(), 5);
  const int nombre = Id(c.capa, 0), altura = Id(c.capa, 1);
  EXPECT_GE(nombre, kPrimer_Campo_Registrado);
  EXPECT_EQ(Clave(nombre), "ShapesDBF::NAME");
  EXPECT_EQ(Clave(altura), "ShapesDBF::HEIGHT");
  // Only the 'N' column becomes a number; 'F' keeps its text without a magnitude, although its
  // cell holds 1.5e3.
  const int tipos[] = {MAGNITUD_NINGUNA, MAGNITUD_NUMERO, MAGNITUD_NINGUNA, MAGNITUD_NINGUNA, MAGNITUD_NINGUNA};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tipo_Magnitud_Campo(Id(c.capa, i)), tipos[i]) << i;
  DString caption;
  Nombre_Campo(altura, caption);
  EXPECT_STREQ(caption.Texto(), "HEIGHT");

  TDatosShapeDBF fila(nullptr);
  ASSERT_TRUE(c.capa.Asigna_Registro(0, fila));
  const char* textos[] = {"Tossal", "812.5", "1.5e3", "20240315", "T"};
  for (int i = 0; i < 5; ++i) {
    TValCampo v;
    ASSERT_TRUE(fila.Retorna_Val_Campo_Global(Id(c.capa, i), v, true, false));
    EXPECT_STREQ(v.Texto.Texto(), textos[i]);
  }
  TValCampo v;
  fila.Retorna_Val_Campo_Global(altura, v, true, false);
  EXPECT_EQ(v.Valor_Asignado, 1);
  EXPECT_DOUBLE_EQ(v.Valor(), 812.5);
  EXPECT_FALSE(fila.Retorna_Val_Campo_Global(701, v, true, false));
  TCampos lista;
  fila.Retorna_Lista_Campos(lista);
  EXPECT_EQ(lista.Num_Elems(), 5);
  EXPECT_TRUE(fila.Es_Campo_Editable(nombre));
  EXPECT_FALSE(c.capa.Tiene_Atributos_Graficos());

  // Another layer with a column of the same name shares the field.
  test::Temp_Dir otro;
  Escribe_DBF(otro.File("other.dbf"), {{"CODE", 'C', 4}, {"NAME", 'C', 30}}, {});
  TShapesDBFParser segunda(nullptr);
  DString e;
  ASSERT_TRUE(segunda.Lee(otro.File("other.dbf").c_str(), e, nullptr));
  // The registered key is built from the column name alone, so neither position 1 instead of 0 nor
  // width 30 instead of 20 matters.
  EXPECT_EQ(Id(segunda, 1), nombre);
  EXPECT_EQ(segunda.Num_Registros(), 0);
}

TEST(ShapesDBF, LayerAnswersItsGeneralFields) {
  Capa c;
  TValCampo v;
  EXPECT_FALSE(c.capa.Retorna_Val_Campo_Global(2701, v, false, false));
  // A layer with no table read gives -1, which differs from the 0 of a table without rows.
  EXPECT_EQ(c.capa.Num_Registros(), -1);
  c.Abre({{"A", 'C', 3}, {"B", 'C', 3}}, {{"x"}, {"y"}, {"z"}});
  ASSERT_TRUE(c.capa.Retorna_Val_Campo_Global(2701, v, false, false));
  EXPECT_EQ(std::string(v.Texto.Texto()), c.dir.File("roads.dbf"));
  ASSERT_TRUE(c.capa.Retorna_Val_Campo_Global(2703, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "2");
  ASSERT_TRUE(c.capa.Retorna_Val_Campo_Global(2704, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "3");
  EXPECT_DOUBLE_EQ(v.Valor(), 3);
  EXPECT_FALSE(c.capa.Retorna_Val_Campo_Global(2705, v, false, false));
  TCampos lista;
  c.capa.Retorna_Lista_Campos(lista);
  ASSERT_EQ(lista.Num_Elems(), 4);
  EXPECT_EQ(lista.Elem(3).Id, 2705);
  TVectorComandas menu;
  EXPECT_TRUE(c.capa.Crea_Menu_Contextual(menu, 0));
  ASSERT_EQ(menu.Num_Elems(), 2);
  EXPECT_EQ(menu.Elem(0).Id, 151);
  EXPECT_EQ(menu.Elem(1).Id, 2000);

  std::string ruta, bmp;
  // The hook is static and captures this test's strings by reference, so it is reset right after
  // Icono; left in place, a later call would write to dead variables.
  TShapesDBFParser::Pon_Escritor_Icono([&](const char* r, const char* f) {
    ruta = r;
    bmp = f;
    return true;
  });
  int indice = 0;
  DString fichero;
  c.capa.Icono(indice, fichero);
  TShapesDBFParser::Pon_Escritor_Icono(nullptr);
  EXPECT_EQ(indice, -1);
  EXPECT_EQ(ruta, c.dir.File("roads.dbf"));
  EXPECT_EQ(bmp, fichero.Texto());
  EXPECT_EQ(bmp.substr(bmp.size() - 10), "/roads.bmp");
}

TEST(ShapesDBF, ValueListsReadAndWriteCodes) {
  Capa c;
  // Items are numbered in file order, Asphalt 0 and Gravel 1, and blanks around the equals sign
  // and text after the semicolon are dropped.
  c.Abre({{"ROADTYPE", 'C', 4}, {"NOTE", 'C', 8}}, {{"b"}, {"0"}, {"7"}, {"A"}},
         "Road settings\n"
         "ROADTYPE.item.A=Asphalt\n"
         "ROADTYPE.item.B = Gravel   ; the unpaved ones\n"
         "ROADTYPE.modificable=1\n"
         "NOTE.modificable=0\n");
  const int tipo = Id(c.capa, 0);
  EXPECT_EQ(Tipo_Magnitud_Campo(tipo), MAGNITUD_OPCIONES);
  TDatosShapeDBF fila(nullptr);
  struct {
    int fila;
    const char* texto;
    double numero;
  } const casos[] = {{0, "Gravel", 1}, {1, "Asphalt", 0}, {3, "Asphalt", 0}};
  // A cell is matched as a code first, ignoring case: "b" gives Gravel, 1. "0" is no code, so it
  // counts as a position and gives Asphalt. The "7" checked below is neither and stays a bare
  // number.
  for (const auto& k : casos) {
    c.capa.Asigna_Registro(k.fila, fila);
    TValCampo v;
    ASSERT_TRUE(fila.Retorna_Val_Campo_Global(tipo, v, true, false));
    EXPECT_STREQ(v.Texto.Texto(), k.texto) << k.fila;
    EXPECT_DOUBLE_EQ(v.Valor(), k.numero) << k.fila;
  }
  c.capa.Asigna_Registro(2, fila);
  TValCampo v;
  ASSERT_TRUE(fila.Retorna_Val_Campo_Global(tipo, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 7) << "no code and no item at 7";

  VectorP<TValCampo> opciones(10, 10, true);
  EXPECT_EQ(fila.Opciones_Campo(tipo, opciones), 1);
  ASSERT_EQ(opciones.Num_Elems(), 2);
  EXPECT_STREQ(opciones.Elem(1).Texto.Texto(), "Gravel");
  EXPECT_DOUBLE_EQ(opciones.Elem(1).Valor(), 1);
  VectorP<TValCampo> ninguna(10, 10, true);
  EXPECT_EQ(fila.Opciones_Campo(Id(c.capa, 1), ninguna), 0);

  // Choosing the second choice stores its code; a position without an item its number.
  c.capa.Asigna_Registro(1, fila);
  TValCampo elegido;
  elegido.Texto = "Gravel";
  elegido.Pon_Valor(1);
  EXPECT_TRUE(fila.Asigna_Val_Campo(tipo, elegido));
  EXPECT_EQ(c.Celda(1, 0), "B");
  fila.Asigna_Val_Campo_Texto(tipo, "", 5);
  EXPECT_EQ(c.Celda(1, 0), "5");
  // Emptying the row leaves this column at "A", the code of position 0, and not blank.
  fila.Vacia();
  EXPECT_EQ(c.Celda(1, 0), "A");

  EXPECT_TRUE(fila.Es_Campo_Editable(tipo));
  EXPECT_FALSE(fila.Es_Campo_Editable(Id(c.capa, 1)));
}

TEST(ShapesDBF, VisibilityFollowsTheSettings) {
  Capa c;
  c.Abre({{"TYPE", 'N', 3}, {"CODE", 'C', 5}, {"LABEL", 'C', 5}, {"SECRET", 'C', 5}},
         {{"5", "c1", "l1"}, {"6", "c2", "l2"}},
         "title\n"
         "CODE.visibleCond=(TYPE==5)\n"
         "LABEL.visibleCond=( TYPE = 6 )\n"
         "SECRET.visible=0\n");
  TDatosShapeDBF fila(nullptr);
  auto visibles = [&](int r) {
    c.capa.Asigna_Registro(r, fila);
    TCampos lista;
    fila.Retorna_Lista_Campos(lista);
    std::vector<int> cols;
    for (int i = 0; i < lista.Num_Elems(); ++i) cols.push_back(c.capa.Campos_DBF.Busca_Campo(lista.Elem(i).Id));
    return cols;
  };
  // Row 0 has TYPE 5, which meets the CODE condition; row 1 has 6, which meets LABEL's. TYPE has
  // no condition and SECRET is off, so each row shows two columns.
  EXPECT_EQ(visibles(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(visibles(1), (std::vector<int>{0, 2}));
}

TEST(ShapesDBF, RelationsColoursAndIconsByValue) {
  Capa c;
  c.Abre({{"DIR", 'C', 2}, {"ROADTYPE", 'C', 2}, {"NAME", 'C', 10}, {"NUM", 'C', 4}, {"LAYER", 'N', 3}},
         {{"T", "1", "", "N-2", "7"}, {"X", "z", "Main St", "", ""}, {"F", "Z"}},
         "title\n"
         "*.oneway=DIR {F=1, T=-1, B=0, junk}\n"
         "*.name = NAME\n"
         "*.routenum=NUM\n"
         "*.layerid=LAYER\n"
         "*.unknown=ROADTYPE\n"
         "ROADTYPE.color.1=0000FF\n"
         "ROADTYPE.color.Z=ff00\n"
         "ROADTYPE.colorB.1=FF0000\n"
         "ROADTYPE.icon.z=church.bmp\n");
  ASSERT_TRUE(c.capa.Tiene_Atributos_Graficos());
  const TDatosAuxDBF& a = *c.capa.Ajustes();
  // Of the four entries, "junk" has no value after an equals sign and is skipped.
  EXPECT_EQ(a.Rel_Sentido.Tabla.Num_Elems(), 3);
  TDatosShapeDBF fila(nullptr);
  int n = 99;
  DString s;
  TColorIG color;

  c.capa.Asigna_Registro(0, fila);
  ASSERT_TRUE(fila.Sentido(n));
  EXPECT_EQ(n, -1);
  ASSERT_TRUE(fila.Nombre_Registro(s));
  EXPECT_STREQ(s.Texto(), "N-2") << "an empty name gives the route number";
  ASSERT_TRUE(fila.Capa(n));
  EXPECT_EQ(n, 7);
  // Index 0 takes its value from "color" and index 1 from "colorB", both chosen by the cell "1".
  ASSERT_TRUE(fila.Color(color, 0));
  EXPECT_EQ(color.valor, 0x0000FFu);
  ASSERT_TRUE(fila.Color(color, 1));
  EXPECT_EQ(color.valor, 0xFF0000u);
  EXPECT_FALSE(fila.Icono(s));

  c.capa.Asigna_Registro(1, fila);
  ASSERT_TRUE(fila.Sentido(n));
  EXPECT_EQ(n, 0) << "X is not in the table and reads as 0";
  ASSERT_TRUE(fila.Nombre_Registro(s));
  EXPECT_STREQ(s.Texto(), "Main St");
  // The cell "z" finds the entry for "Z", but colorB has an entry for 1 alone, so the second
  // colour is refused.
  ASSERT_TRUE(fila.Color(color, 0));
  EXPECT_EQ(color.valor, 0xFF00u);
  EXPECT_FALSE(fila.Color(color, 1));
  ASSERT_TRUE(fila.Icono(s));
  EXPECT_STREQ(s.Texto(), "church.bmp");

  c.capa.Asigna_Registro(2, fila);
  ASSERT_TRUE(fila.Sentido(n));
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(fila.Nombre_Registro(s));
  EXPECT_STREQ(s.Texto(), "") << "a route-number column answers even when empty";
}

TEST(ShapesDBF, NameNeedsANameOrRouteColumn) {
  Capa c;
  c.Abre({{"NAME", 'C', 10}}, {{"x"}}, "title\nNAME.visible=1\n");
  TDatosShapeDBF fila(nullptr);
  c.capa.Asigna_Registro(0, fila);
  DString s;
  int n;
  // A column called NAME is not enough; the link must come from a "*.name" or "*.routenum"
  // setting.
  EXPECT_FALSE(fila.Nombre_Registro(s));
  EXPECT_FALSE(fila.Sentido(n));
  EXPECT_FALSE(fila.Capa(n));
  EXPECT_FALSE(c.capa.Tiene_Atributos_Graficos());
  TDatosShapeDBF sin_capa(nullptr);
  EXPECT_FALSE(sin_capa.Nombre_Registro(s));
  TValCampo v;
  EXPECT_FALSE(sin_capa.Retorna_Val_Campo_Global(Id(c.capa, 0), v, true, false));
}

TEST(ShapesDBF, EditsStampTheDateAndArea) {
  Capa c;
  c.Abre({{"NAME", 'C', 10}, {"CHANGED", 'C', 10}, {"HA", 'N', 12}}, {{"a"}, {"b"}},
         "title\n"
         "CHANGED.SaveDateChanged=1\n"
         "HA.SaveAreaChanged=1\n");
  TDatosShapeDBF fila(nullptr);
  c.capa.Asigna_Registro(1, fila);
  // 25000 is divided by 10000 and written with three decimals, 2.500, as from square metres to
  // hectares. Row 0 keeps its empty date because only the assigned row is stamped.
  fila.Marca_Cambio(25000.0);
  EXPECT_EQ(c.Celda(1, 1), Hoy());
  EXPECT_EQ(c.Celda(1, 2), "2.500");
  EXPECT_EQ(c.Celda(0, 1), "");
  c.capa.Asigna_Registro(0, fila);
  fila.Asigna_Val_Campo_Texto(Id(c.capa, 0), "renamed", 0);
  EXPECT_EQ(c.Celda(0, 0), "renamed");
  EXPECT_EQ(c.Celda(0, 1), Hoy());
}

TEST(ShapesDBF, NewRowsGrowTheTable) {
  Capa c;
  c.Abre({{"NAME", 'C', 10}}, {{"a"}, {"b"}, {"c"}});
  TDatosShapeDBF fila(nullptr);
  EXPECT_EQ(c.capa.Nuevo_Registro(fila, -1), -1);
  // Asking for row 10 of a three-row table adds just one row at first: the count is 4 while the
  // view already points at 10. The first write fills the gap, so the count becomes 11, rows 0 to
  // 10.
  EXPECT_EQ(c.capa.Nuevo_Registro(fila, 10), 10);
  EXPECT_EQ(c.capa.Num_Registros(), 4);
  EXPECT_EQ(fila.Registro, 10);
  TValCampo v;
  ASSERT_TRUE(fila.Retorna_Val_Campo_Global(Id(c.capa, 0), v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "");
  fila.Asigna_Val_Campo_Texto(Id(c.capa, 0), "k", 0);
  EXPECT_EQ(c.capa.Num_Registros(), 11);
  EXPECT_EQ(c.Celda(10, 0), "k");
  // Deleting takes the row out at once and moves the later ones up, so "b" becomes row 0.
  EXPECT_TRUE(c.capa.Borra_Registro(0));
  EXPECT_EQ(c.capa.Num_Registros(), 10);
  EXPECT_EQ(c.Celda(0, 0), "b");
  TShapesDBFParser vacia(nullptr);
  EXPECT_EQ(vacia.Nuevo_Registro(fila, 0), -1);
  EXPECT_FALSE(vacia.Asigna_Registro(0, fila));
}

TEST(ShapesDBF, DefaultSettingsAndCache) {
  Capa c;
  // With no roads.prt in the folder, default.PRT supplies the settings; it must exist before the
  // layer opens.
  test::Write_File(c.dir.File("default.PRT"), "defaults\n@.cache=1\nNAME.visible=0\n");
  c.Abre({{"NAME", 'C', 10}}, {{"a"}});
  ASSERT_NE(c.capa.Ajustes(), nullptr);
  EXPECT_TRUE(c.capa.Ajustes()->Cache_En_Ram);
  EXPECT_GT(c.capa.Tabla->Tamano_Cache(), 0);
  TDatosShapeDBF fila(nullptr);
  c.capa.Asigna_Registro(0, fila);
  fila.Asigna_Val_Campo_Texto(Id(c.capa, 0), "edited", 0);
  TValCampo v;
  fila.Retorna_Val_Campo_Global(Id(c.capa, 0), v, true, false);
  EXPECT_STREQ(v.Texto.Texto(), "edited");
  TCampos lista;
  // The setting visible=0 hides the column from the list only; its value could still be written
  // and read above.
  fila.Retorna_Lista_Campos(lista);
  EXPECT_EQ(lista.Num_Elems(), 0);
}

// An element that answers a few fields.
class TElementoPrueba : public TElementoGPS {
 public:
  TElementoPrueba(const char* nombre, double altitud) : TElementoGPS(TIPO_ELEM_BALIZA, nullptr), nombre_(nombre), alt_(altitud) {}
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) override {
    // An export must ask for base units and no unit text, since the cell of a numeric column holds
    // the number alone.
    EXPECT_TRUE(mantiene_base);
    EXPECT_FALSE(anade_unidad);
    if (id == 701) {
      v.Texto = nombre_;
    } else if (id == 707 && alt_ > -9000) {
      // Altitudes of -9000 or less stand for none, so the field then gives no value.
      v.Pon_Valor(alt_);
      v.Texto.Formatea("%.1f", alt_);
    } else {
      return false;
    }
    return true;
  }

 private:
  const char* nombre_;
  double alt_;
};

TEST(ShapesDBF, ExportWritesOneRowPerElement) {
  test::Temp_Dir dir;
  const std::string f = dir.File("wpts.dbf");
  TElementoPrueba a("Cim d'Àneu", 2450.5), b("Refugi", -9999), sin("", -9999);
  VectorP<TElementoGPS> elementos(10, 10, false);
  elementos.Inserta(&a);
  elementos.Inserta(&b);
  TCampos campos;
  campos.Anyade_Campo(701);
  campos.Anyade_Campo(707);
  {
    TShapesDBFParser capa(nullptr);
    DString e;
    ASSERT_TRUE(capa.Crea(f.c_str(), campos, elementos, e)) << e.Texto();
    EXPECT_EQ(capa.Num_Registros(), 2);
    EXPECT_TRUE(capa.Cierra());
  }
  // The file is read only after Cierra and holds 32 bytes of header, two descriptors of 32, one
  // terminator, two rows of 36 and the end byte, 170 in all. A row is the deletion mark plus
  // widths 20 and 15.
  const std::string bytes = test::Read_File(f);
  ASSERT_EQ(bytes.size(), 32u * 3 + 1 + 2 * 36 + 1);
  // Names are padded with blanks to ten characters and closed by a zero, unlike the zero-filled
  // names of Escribe_DBF.
  EXPECT_EQ(bytes.substr(32, 11), std::string("NAME      \0", 11));
  EXPECT_EQ(bytes[32 + 11], 'C');
  EXPECT_EQ(uint8_t(bytes[32 + 16]), 20);
  EXPECT_EQ(bytes.substr(64, 11), std::string("ELEVATION \0", 11));
  EXPECT_EQ(bytes[64 + 11], 'N');
  EXPECT_EQ(uint8_t(bytes[64 + 16]), 15);
  // Rows start at byte 97, after the terminator. "À" takes two bytes in UTF-8 but one, C0, in the
  // file, so the name fills 10 of its 20 bytes and 10 blanks follow.
  EXPECT_EQ(bytes.substr(97, 36), " Cim d'\xC0neu          2450.5         ");
  EXPECT_EQ(bytes.substr(133, 36), " Refugi" + std::string(29, ' '));

  // The last element answering nothing still has its row.
  elementos.Inserta(&sin);
  TShapesDBFParser capa(nullptr);
  DString e;
  ASSERT_TRUE(capa.Crea(f.c_str(), campos, elementos, e));
  EXPECT_EQ(capa.Num_Registros(), 3);
  EXPECT_FALSE(capa.Crea(dir.File("no/such/folder.dbf").c_str(), campos, elementos, e));
  EXPECT_FALSE(e.Es_Vacia());
  // A failed Crea leaves the layer without a table, so the three rows of the previous one are no
  // longer counted.
  EXPECT_EQ(capa.Num_Registros(), -1);
}

}  // namespace
