// The data fields of a polyline: which fields it lists, their values and
// texts, setting them from texts, the shapefile row's style and the zone
// style defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campos.h"
#include "Campos_util.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Polilineas.h"

namespace {

// Checks how a polyline's fields, addressed by numeric id, are listed, read, offered as options
// and written. The fixture supplies the environment and the displayed words, and its two helpers
// turn a read or a listing into plain values that a table of cases can compare. Fila plays the
// attribute row: a test sets its answers, hands it to the polyline through Datos_DBF and sees
// which calls reach it. Much of the behaviour turns on two optional parts, the style record in
// Atributos and that row, so tests attach or create them at the point where the behaviour should
// change.
class PolilineaCampos : public campos_test::Entorno {
 protected:
  // The language is loaded because the expected values are displayed words, such as "Area" or
  // "(none)".
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
  }
  // Returns the text even when the field call answers false, because a field may have a text and
  // still report no value: 2307 without a scale limit gives "(none)" and false. The number and the
  // answer come out through the optional pointers.
  static std::string Texto(TPolilineaCoords& p, int id, double* numero = nullptr, bool* respuesta = nullptr) {
    TValCampo v;
    const bool r = p.Retorna_Val_Campo_Global(id, v, true, false);
    if (respuesta) *respuesta = r;
    if (numero) *numero = v.Valor();
    return v.Texto.Texto();
  }
  // Keeps the order of the list, so comparing the result checks the sequence of the fields as well
  // as their presence.
  static std::vector<int> Ids(TPolilineaCoords& p) {
    TCampos c;
    p.Retorna_Lista_Campos(c);
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
    return ids;
  }
};

// A shapefile row with fixed answers.
struct Fila : TRegistroAtributos {
  // A value below counts only when its flag is set; otherwise the getter returns false and leaves
  // the caller's variable alone. The name and the symbol have no flag: an empty string means the
  // row has none.
  bool hay_relleno = false, hay_linea = false, hay_sentido = false, hay_capa = false;
  uint32_t relleno = 0, linea = 0;
  int sentido = 0, capa = 0;
  std::string nombre, simbolo;
  bool editable = false;
  // Writes that reached the row, in call order; the numeric argument is not kept.
  std::vector<std::pair<int, std::string>> asignados;

  void Copia_Valores(const TRegistroAtributos&) override {}
  void Asigna_Area(double) override {}
  int Registro() const override { return 0; }
  void Pon_Registro(int) override {}
  // 9001 lies well away from the 23xx and 2404 ids used for the polyline's own fields, so an
  // answer for it can only come from the row.
  void Retorna_Lista_Campos(TCampos& c) override { c.Anyade_Campo(9001); }
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id != 9001) return false;
    v.Texto = "row value";
    return true;
  }
  bool Es_Campo_Editable(int) override { return editable; }
  void Asigna_Val_Campo_Texto(int id, const char* texto, double) override { asignados.emplace_back(id, texto); }
  // Index 0 asks for the fill and 1 for the line. The comma expression stores the colour first and
  // then returns true.
  bool Color(uint32_t& c, int cual) override {
    if (cual == 0 && hay_relleno) return c = relleno, true;
    if (cual == 1 && hay_linea) return c = linea, true;
    return false;
  }
  bool Simbolo(DString& s) override { return !simbolo.empty() && (s = simbolo.c_str(), true); }
  bool Nombre(DString& s) override { return !nombre.empty() && (s = nombre.c_str(), true); }
  bool Capa(int& c) override { return hay_capa && (c = capa, true); }
  bool Sentido(int& s) override { return hay_sentido && (s = sentido, true); }
};

// Each case varies kind, style record, subtype and owner. Subtype 255 means none, so 2404 appears
// only with 4 or 2. An owner that is a shapefile removes the style fields: the area drops from 17
// ids to 7, one of them the 2404 its subtype adds.
TEST_F(PolilineaCampos, FieldListFollowsKindStyleAndShapefile) {
  struct Caso {
    const char* nombre;
    int8_t tipo;
    bool atributos;
    // Used only when atributos is true; the cases without a record carry -1 as a filler.
    int estilo_linea;
    uint8_t subtipo;
    bool en_shp;
    std::vector<int> ids;
  };
  const std::vector<Caso> casos = {
      {"line without own style", POLIL_PK, false, -1, 255, false,
       {2301, 2302, 2313, 2303, 2317, 2307, 2308, 2309, 2310, 2311, 2312, 2318, 2316, 2314}},
      {"line with a double pen and a subtype", POLIL_PK, true, 6, 4, false,
       {2301, 2302, 2313, 2404, 2303, 2304, 2317, 2307, 2308, 2309, 2310, 2311, 2312, 2318, 2316, 2314}},
      {"area", POLIL_AREA, true, -1, 255, false,
       {2301, 2302, 2313, 2303, 2304, 2305, 2306, 2317, 2307, 2309, 2310, 2311, 2312, 2318, 2316, 2314, 2315}},
      {"point", POLIL_PUNTO, true, -1, 255, false, {2301, 2302, 2313, 2303, 2319, 2320, 2307}},
      {"line of a shapefile", POLIL_PK, true, 6, 255, true, {2301, 2302, 2313, 2316, 2314}},
      {"area of a shapefile", POLIL_AREA, true, -1, 2, true, {2301, 2302, 2313, 2404, 2316, 2314, 2315}},
  };
  for (const Caso& c : casos) {
    // Declared before the set and the polyline, which hold pointers up the chain, so that it is
    // destroyed after them.
    TElementoGPS fichero(TIPO_ELEM_SHAPES, nullptr);
    // The mixed-case extension keeps the expected lists from relying on a lower-case spelling.
    fichero.Fichero = "maps/Roads.Shp";
    TCjtoPolilineasCoords cjto(c.en_shp ? &fichero : nullptr);
    TPolilineaCoords p(&cjto);
    p.Tipo_Polilinea = c.tipo;
    p.Subtipo = c.subtipo;
    if (c.atributos) {
      p.Crea_Atributos();
      p.Atributos->Estilo_Linea = int16_t(c.estilo_linea);
    }
    EXPECT_EQ(Ids(p), c.ids) << c.nombre;
  }
  // The row's own fields come last, and it answers them.
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_PUNTO;
  // The polyline owns the row from here on.
  p.Datos_DBF = std::make_unique<Fila>();
  EXPECT_EQ(Ids(p).back(), 9001);
  EXPECT_EQ(Texto(p, 9001), "row value");
}

TEST_F(PolilineaCampos, StyleFieldsWithoutOwnRecordReadAsNoneAndWritingCreatesIt) {
  TPolilineaCoords p(nullptr);
  for (int id : {2303, 2304, 2305, 2306, 2307, 2309, 2310, 2311, 2312, 2317}) {
    double n = 0;
    EXPECT_EQ(Texto(p, id, &n), "(none)") << id;
    EXPECT_EQ(n, -1) << id;
    EXPECT_TRUE(TPolilineaCoords::Necesita_Atributos(id)) << id;
  }
  // 2319 belongs to this group although its symbol is kept in the style record, so the answer does
  // not tell where a value is stored.
  for (int id : {2301, 2302, 2308, 2313, 2314, 2318, 2319, 2404}) EXPECT_FALSE(TPolilineaCoords::Necesita_Atributos(id));
  // The reads above must not create the record, since its mere presence marks a polyline with a
  // style of its own.
  EXPECT_EQ(p.Atributos, nullptr);

  // Colours are taken from the text: the numeric argument is 0 here, yet 255 is stored.
  p.Asigna_Val_Campo_Texto(2303, "255", 0);
  ASSERT_NE(p.Atributos, nullptr);
  EXPECT_EQ(p.Atributos->Color_Linea, 255u);
  EXPECT_TRUE(p.Esta_Modificado());
  double n = 0;
  EXPECT_NE(Texto(p, 2303, &n), "(none)");
  EXPECT_EQ(n, 255);
  // The fill colour is still unset: the none text, and writing it back unsets.
  EXPECT_EQ(Texto(p, 2304, &n), "(none)");
  // With a record, an unset colour reads as the marker 0xFFFFFFFF (4294967295), not as the -1
  // given when there is no record. The text is the same in both cases.
  EXPECT_EQ(n, double(0xFFFFFFFFu));
  p.Asigna_Val_Campo_Texto(2303, "(none)", 0);
  EXPECT_EQ(p.Atributos->Color_Linea, 0xFFFFFFFFu);
  // A text that is no number leaves the colour as it was.
  p.Asigna_Val_Campo_Texto(2304, "16711680", 0);
  p.Asigna_Val_Campo_Texto(2304, "red", 0);
  // 16711680 is 0xFF0000, the value stored before the unreadable text.
  EXPECT_EQ(p.Atributos->Color_Relleno, 0xFF0000u);
}

TEST_F(PolilineaCampos, ValuesAndTextsOfEachField) {
  TCjtoPolilineasCoords cjto(nullptr);
  // Gives layer 7 a name, so field 2313 shows "Roads" while its number stays 7.
  cjto.Capas.Anyade_Capa(7, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Roads";
  auto* p = new TPolilineaCoords(&cjto);
  // The test never deletes p, having handed it to the set.
  cjto.Anyade_Polilinea(p);
  p->Fichero = "Ridge";
  p->Tipo_Polilinea = POLIL_AREA;
  // The last point repeats the first to close the ring, and field 2316 counts it too: 4, not 3.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.01, 0.0}, {0.01, 0.01}, {0.0, 0.0}}) p->Anyade_Punto(TPuntoCoord(x, y));
  p->Num_Capa = 7;
  p->Crea_Atributos();
  p->Atributos->Estilo_Relleno = 2;
  p->Atributos->Estilo_Linea = 9;
  p->Atributos->Ancho_Pixels = 3;
  p->Atributos->Max_Metros_Pixel = 0;

  struct Caso {
    int id;
    std::string texto;
    double numero;
    bool respuesta;
  };
  const std::vector<Caso> casos = {
      {2301, "Ridge", 0, true},
      {2302, "Area", POLIL_AREA, true},
      {2305, "bsHorizontal", 2, true},
      {2317, "RAIL", 9, true},
      {2307, "(none)", 0, false},  // no scale limit
      {2311, "3", 3, true},
      {2312, "(none)", -1, true},
      {2313, "Roads", 7, true},
      {2316, "4", 4, true},
      {2319, "(no symbol)", 0, true},
      {2320, "(none)", 0, true},
  };
  for (const Caso& c : casos) {
    double n = -99;
    bool r = false;
    EXPECT_EQ(Texto(*p, c.id, &n, &r), c.texto) << c.id;
    // These three are checked by text alone; their 0 in the table is a filler.
    if (c.id != 2301 && c.id != 2319 && c.id != 2320) {
      EXPECT_EQ(n, c.numero) << c.id;
    }
    EXPECT_EQ(r, c.respuesta) << c.id;
  }
  // A layer number no option has keeps the number as its text.
  p->Num_Capa = 12;
  double n = 0;
  EXPECT_EQ(Texto(*p, 2313, &n), "12");
  EXPECT_EQ(n, 12);
  // The length is computed when missing.
  EXPECT_GT((Texto(*p, 2314, &n), n), 3000);
  // An unknown field without a row answers nothing.
  bool r = true;
  Texto(*p, 9001, nullptr, &r);
  EXPECT_FALSE(r);
}

TEST_F(PolilineaCampos, OptionListsAndEditableFields) {
  TPolilineaCoords p(nullptr);
  // Starts each call with a fresh option list but appends to lista, so a caller that reuses its
  // vector must clear it first.
  auto opciones = [&](int id, std::vector<std::pair<int, std::string>>* lista) {
    VectorP<TValCampo> o(20, 20, true);
    const int r = p.Opciones_Campo(id, o);
    for (int i = 0; lista && i < o.Num_Elems(); ++i) lista->emplace_back(o.Elem(i).Valor_Entero(), o.Elem(i).Texto.Texto());
    return r;
  };
  std::vector<std::pair<int, std::string>> tipos;
  EXPECT_TRUE(opciones(2302, &tipos));
  EXPECT_EQ(tipos, (std::vector<std::pair<int, std::string>>{{3, "Area"}, {4, "Line with kilometre points"}}));
  // Exactly one vertex makes "Point" available, and it comes first; with no vertices only the
  // other two kinds were offered.
  p.Anyade_Punto(TPuntoCoord(1, 1));
  tipos.clear();
  opciones(2302, &tipos);
  ASSERT_EQ(tipos.size(), 3u);
  EXPECT_EQ(tipos[0], (std::pair<int, std::string>{9, "Point"}));

  std::vector<std::pair<int, std::string>> relleno, pluma;
  EXPECT_TRUE(opciones(2305, &relleno));
  EXPECT_TRUE(opciones(2317, &pluma));
  // The values -1 to 7 make nine fills, and -1 to 10 make twelve pens; -1 is the "(none)" entry.
  ASSERT_EQ(relleno.size(), 9u);
  ASSERT_EQ(pluma.size(), 12u);
  EXPECT_EQ(relleno.front(), (std::pair<int, std::string>{-1, "(none)"}));
  EXPECT_EQ(relleno.back(), (std::pair<int, std::string>{7, "bsDiagCross"}));
  EXPECT_EQ(pluma.back(), (std::pair<int, std::string>{10, "DOUBLE RAIL"}));
  for (int id : {2307, 2319, 2313, 2404, 2301}) EXPECT_FALSE(opciones(id, nullptr)) << id;

  for (int id : {2314, 2315, 2316, 2320}) EXPECT_FALSE(p.Es_Campo_Editable(id)) << id;
  for (int id : {2301, 2303, 2313, 2319}) EXPECT_TRUE(p.Es_Campo_Editable(id)) << id;
  // With a row, the row decides, except for the measures.
  auto fila = std::make_unique<Fila>();
  // Moving the unique_ptr does not move the row, so this pointer stays valid while p keeps it.
  Fila* f = fila.get();
  p.Datos_DBF = std::move(fila);
  EXPECT_FALSE(p.Es_Campo_Editable(2301));
  f->editable = true;
  EXPECT_TRUE(p.Es_Campo_Editable(2301));
  EXPECT_FALSE(p.Es_Campo_Editable(2316));
}

// Most writes pass an empty text and put the value in the number. Whole-number fields cut off the
// fraction instead of rounding: 3.7 gives kind 3, 4.9 gives fill 4 and 2.9 gives width 2.
TEST_F(PolilineaCampos, SettingFieldsFromTexts) {
  TCjtoPolilineasCoords cjto(nullptr);
  TCapaPolilineas* roads = cjto.Capas.Anyade_Capa(7, true, 0, nullptr, nullptr, -1);
  auto* p = new TPolilineaCoords(&cjto);
  cjto.Anyade_Polilinea(p);
  p->Anyade_Punto(TPuntoCoord(0, 0));
  p->Anyade_Punto(TPuntoCoord(0.01, 0));

  p->Asigna_Val_Campo_Texto(2301, "Track A", 0);
  p->Asigna_Val_Campo_Texto(2302, "", 3.7);
  // The first style field written, so this call has to create the record that the following ones
  // fill.
  p->Asigna_Val_Campo_Texto(2305, "", 4.9);
  p->Asigna_Val_Campo_Texto(2306, "", 0.25);
  p->Asigna_Val_Campo_Texto(2307, "", 12.5);
  // The arrow is a yes or no value: 0.5 switches it on and is not cut down to 0.
  p->Asigna_Val_Campo_Texto(2308, "", 0.5);
  p->Asigna_Val_Campo_Texto(2309, "", 1500);
  p->Asigna_Val_Campo_Texto(2310, "", 900);
  p->Asigna_Val_Campo_Texto(2311, "", 2.9);
  p->Asigna_Val_Campo_Texto(2312, "", 7.5);
  p->Asigna_Val_Campo_Texto(2317, "", 8);
  p->Asigna_Val_Campo_Texto(2404, "", 5);
  EXPECT_STREQ(p->Fichero.Texto(), "Track A");
  EXPECT_EQ(p->Tipo_Polilinea, 3);
  ASSERT_NE(p->Atributos, nullptr);
  const TAttrLines& a = *p->Atributos;
  EXPECT_EQ(a.Estilo_Relleno, 4);
  EXPECT_FLOAT_EQ(a.Opacidad, 0.25f);
  EXPECT_FLOAT_EQ(a.Max_Metros_Pixel, 12.5f);
  EXPECT_EQ(p->Con_Flecha, 1);
  EXPECT_FLOAT_EQ(a.Altitud_Superior, 1500);
  EXPECT_FLOAT_EQ(a.Altitud_Inferior, 900);
  EXPECT_EQ(a.Ancho_Pixels, 2);
  EXPECT_FLOAT_EQ(a.Ancho_Metros, 7.5f);
  EXPECT_EQ(a.Estilo_Linea, 8);
  EXPECT_EQ(p->Subtipo, 5);

  // Writing the layer number must also refresh the Capa pointer. An unknown number such as 99 is
  // kept, but the pointer becomes null so that it no longer refers to layer 7.
  p->Asigna_Val_Campo_Texto(2313, "", 7);
  EXPECT_EQ(p->Num_Capa, 7);
  EXPECT_EQ(p->Capa, roads);
  p->Asigna_Val_Campo_Texto(2313, "", 99);
  EXPECT_EQ(p->Num_Capa, 99);
  EXPECT_EQ(p->Capa, nullptr);

  // Kilometre mode: switching on resets the values once; again keeps them.
  p->Asigna_Val_Campo_Texto(2318, "", 2);
  EXPECT_EQ(p->Tipo_Dato_Aux, AUX_PK);
  EXPECT_EQ(p->Punto(1).Valor_Punto, -1.0f);
  p->Punto(1).Valor_Punto = 1.5f;
  p->Asigna_Val_Campo_Texto(2318, "", 2);
  EXPECT_EQ(p->Punto(1).Valor_Punto, 1.5f);

  // The no-symbol text clears the symbol; a symbol that is nowhere is not taken.
  p->Atributos->Simbolo = "flag";
  p->Asigna_Val_Campo_Texto(2319, "(no symbol)", 0);
  EXPECT_TRUE(p->Atributos->Simbolo.Es_Vacia());
  p->Asigna_Val_Campo_Texto(2319, (dir.Path() + "/missing.bmp").c_str(), 0);
  EXPECT_TRUE(p->Atributos->Simbolo.Es_Vacia());

  // Other fields go to the row, whose style is then read again.
  auto fila = std::make_unique<Fila>();
  Fila* f = fila.get();
  // Attached only now, so the earlier writes went to the polyline itself and the row records just
  // one.
  p->Datos_DBF = std::move(fila);
  f->nombre = "From row";
  p->Asigna_Val_Campo_Texto(9001, "abc", 0);
  ASSERT_EQ(f->asignados.size(), 1u);
  EXPECT_EQ(f->asignados[0], (std::pair<int, std::string>{9001, "abc"}));
  EXPECT_STREQ(p->Fichero.Texto(), "From row");
}

// A colour from the row creates the style record; a name, layer or direction alone does not.
// Direction 1 sets the arrow, -1 sets it and also reverses the vertices, and 0 does neither.
TEST_F(PolilineaCampos, ShapefileRowGivesStyleNameLayerAndDirection) {
  struct Caso {
    const char* nombre;
    bool relleno, linea;
    bool hay_sentido;
    int sentido;
    bool atributos, flecha, invertida;
  };
  const std::vector<Caso> casos = {
      {"nothing defined", false, false, false, 0, false, false, false},
      {"fill only", true, false, true, 0, true, false, false},
      {"both colours, one way", true, true, true, 1, true, true, false},
      {"line colour, against the vertices", false, true, true, -1, true, true, true},
  };
  for (const Caso& c : casos) {
    TPolilineaCoords p(nullptr);
    p.Fichero = "old";
    p.Anyade_Punto(TPuntoCoord(1, 1));
    p.Anyade_Punto(TPuntoCoord(2, 2));
    auto fila = std::make_unique<Fila>();
    fila->hay_relleno = c.relleno;
    fila->relleno = 0x00FF00;
    fila->hay_linea = c.linea;
    fila->linea = 0x0000FF;
    fila->hay_sentido = c.hay_sentido;
    fila->sentido = c.sentido;
    fila->hay_capa = true;
    fila->capa = 31;
    // A symbol that cannot be found must neither be stored nor create a record, which the first
    // case shows.
    fila->simbolo = "nowhere_to_be_found";
    p.Datos_DBF = std::move(fila);
    // Runs after the vertices are added, as a direction of -1 has to reverse them: the first
    // longitude goes from 1 to 2.
    p.Atributos_De_DBF();
    EXPECT_EQ(p.Atributos != nullptr, c.atributos) << c.nombre;
    if (p.Atributos) {
      EXPECT_EQ(p.Atributos->Color_Relleno, c.relleno ? 0x00FF00u : 0xFFFFFFFFu) << c.nombre;
      EXPECT_EQ(p.Atributos->Color_Linea, c.linea ? 0x0000FFu : 0xFFFFFFFFu) << c.nombre;
      EXPECT_TRUE(p.Atributos->Simbolo.Es_Vacia()) << c.nombre;
    }
    EXPECT_EQ(p.Con_Flecha, c.flecha ? 1 : 0) << c.nombre;
    EXPECT_EQ(p.Punto(0).Longitud, c.invertida ? 2.0 : 1.0) << c.nombre;
    EXPECT_EQ(p.Num_Capa, 31) << c.nombre;
    EXPECT_STREQ(p.Fichero.Texto(), "old") << c.nombre;  // the row has no name
  }
}

TEST_F(PolilineaCampos, OwnStyleBecomesTheDefaultOfNewZones) {
  ASSERT_NE(config, nullptr);
  // The starting values are pinned first, so the later checks prove a change.
  EXPECT_EQ(config->Tipo_Relleno_Zonas.Valor(), 0);
  EXPECT_EQ(config->Color_Extremo_Zonas.Valor(), 0xC8640A);
  EXPECT_EQ(config->Color_Relleno_Zonas.Valor(), 0x64C8FF);
  TPolilineaCoords p(nullptr);
  EXPECT_TRUE(p.Admite_Predeterminar());
  p.Predetermina();  // nothing of its own: nothing changes
  EXPECT_EQ(config->Color_Extremo_Zonas.Valor(), 0xC8640A);
  p.Crea_Atributos();
  // Three different values, so that a mix-up between line and fill colour would show. The line
  // colour becomes the zones' Color_Extremo_Zonas.
  p.Atributos->Estilo_Relleno = 6;
  p.Atributos->Color_Linea = 0x123456;
  p.Atributos->Color_Relleno = 0x654321;
  p.Predetermina();
  // Written through: a configuration read afresh from the file has them.
  TConfig otra(config->Fichero().Texto());
  EXPECT_EQ(otra.Tipo_Relleno_Zonas.Valor(), 6);
  EXPECT_EQ(otra.Color_Extremo_Zonas.Valor(), 0x123456);
  EXPECT_EQ(otra.Color_Relleno_Zonas.Valor(), 0x654321);
}

}  // namespace
