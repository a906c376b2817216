// XML trees: reading, writing, round trips and the reader's error codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Monitor_proc.h"
#include "Test_util.h"
#include "Xml_qor.h"

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";

struct Leido {
  bool ok;
  DString error;
};

Leido Lee(const std::string& texto, TItemXML& raiz) {
  TEstadoXML e;
  Leido r;
  r.ok = e.Lee_Texto(texto, raiz, r.error);
  return r;
}

std::string Escribe(const TItemXML& n, int profundidad = 0) {
  std::string out;
  TEstadoXML::Escribe_Item(out, n, profundidad);
  return out;
}

// name=value pairs of every child, attributes marked with '@'.
std::string Hijos(const TItemXML& n) {
  std::string s;
  for (int32_t i = n.Primer_Hijo(); i < n.Num_Hijos(); ++i) {
    const TItemXML* h = n.Hijo(i);
    if (!s.empty()) s += ",";
    s += std::string(h->Atributo() ? "@" : "") + h->Nombre.Texto() + "=" + h->Valor.Texto();
  }
  return s;
}

}  // namespace

TEST(XmlNodo, NewNodeAndChildren) {
  TItemXML n("wpt");
  EXPECT_TRUE(n.Atributo());
  EXPECT_FALSE(n.Instruccion());
  EXPECT_EQ(n.Num_Hijos(), 0);
  EXPECT_TRUE(n.Es_Atributo());
  EXPECT_EQ(n.Hijo(0), nullptr);

  EXPECT_EQ(n.Anade_Hijo_Valor("lat", "46.5", true), 0);
  EXPECT_EQ(n.Anade_Hijo_Valor("name", "Top", false), 1);
  TItemXML* ext = n.Nuevo_Hijo("extensions");
  ext->Anade_Hijo_Valor("x", "1", true);
  EXPECT_EQ(n.Num_Hijos(), 3);
  EXPECT_FALSE(n.Es_Atributo());
  EXPECT_TRUE(n.Existe_Hijo(2));
  EXPECT_FALSE(n.Existe_Hijo(3));
  EXPECT_EQ(n.Hijo(2), ext);
  EXPECT_STREQ(n.Valor_Hijo("name").Texto(), "Top");
  EXPECT_STREQ(n.Valor_Hijo("nothing").Texto(), "");
  // Depth first: the node itself, then its children in order.
  EXPECT_EQ(n.Busca("wpt"), &n);
  EXPECT_EQ(n.Busca("x"), ext->Hijo(0));
  EXPECT_EQ(n.Busca("y"), nullptr);

  n.Valor = "kept";
  n.Pon_Atributo(false);
  n.Pon_Instruccion(true);
  n.Vacia();
  EXPECT_EQ(n.Num_Hijos(), 0);
  EXPECT_TRUE(n.Nombre.Es_Vacia());
  EXPECT_TRUE(n.Atributo());
  EXPECT_FALSE(n.Instruccion());
  EXPECT_STREQ(n.Valor.Texto(), "kept");
}

// The flags share a word with the children's list: neither may disturb the other,
// while the list moves as it grows, takes a run of children or is handed over.
TEST(XmlNodo, FlagsAndChildrenKeepEachOtherWhileTheListGrows) {
  auto* n = new TItemXML("trkseg");
  n->Pon_Atributo(false);
  n->Pon_Instruccion(true);
  std::vector<TItemXML*> hijos;
  for (int i = 0; i < 9; ++i) {  // the list moves at 4 and at 8 children
    hijos.push_back(n->Nuevo_Hijo("trkpt"));
    EXPECT_FALSE(n->Atributo());
    EXPECT_TRUE(n->Instruccion());
  }
  TItemXML* mas[2] = {new TItemXML("a"), new TItemXML("b")};
  n->Anade_Hijos(mas, 2);
  n->Pon_Instruccion(false);
  n->Pon_Atributo(true);
  EXPECT_FALSE(n->Es_Atributo());
  ASSERT_EQ(n->Num_Hijos(), 11);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(n->Hijo(i), hijos[size_t(i)]);
  EXPECT_EQ(n->Hijo(10), mas[1]);

  TItemsGPX* suelta = n->Suelta_Hijos();
  EXPECT_EQ(n->Num_Hijos(), 0);
  EXPECT_TRUE(n->Atributo());
  EXPECT_TRUE(n->Es_Atributo());
  ASSERT_NE(suelta, nullptr);
  EXPECT_EQ(suelta->Num(), 11);
  for (TItemXML* h : *suelta) delete h;
  TItemsGPX::Libera(suelta);

  // A fresh list under set flags, then the node deleted with its subtree.
  TItemXML* a = new TItemXML("a");
  n->Pon_Instruccion(true);
  n->Anade_Hijos(&a, 1);
  a->Nuevo_Hijo("b")->Pon_Atributo(false);
  EXPECT_TRUE(n->Instruccion());
  EXPECT_EQ(n->Hijo(0), a);
  delete n;
}

// A read element's child list holds exactly what was read; children added
// afterwards move it, a node's own list among them, and deleting the tree
// frees every list whatever its size (AddressSanitizer checks the blocks).
TEST(XmlNodo, ChildListsOfAReadTreeGrow) {
  std::string texto = "<gpx><trk><trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt>";
  for (int i = 0; i < 40; ++i) texto += "<p n=\"" + std::to_string(i) + "\"/>";
  texto += "</trk></gpx>";
  TItemXML raiz;
  ASSERT_TRUE(Lee(texto, raiz).ok);
  TItemXML* trk = raiz.Hijo(0);
  ASSERT_NE(trk, nullptr);
  ASSERT_EQ(trk->Num_Hijos(), 41);
  TItemXML* punto = trk->Hijo(0);
  EXPECT_EQ(Hijos(*punto), "@lat=1,@lon=2,@ele=3");
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(punto->Anade_Hijo_Valor(("x" + std::to_string(i)).c_str(), "v", false), 3 + i);
  ASSERT_EQ(punto->Num_Hijos(), 103);
  EXPECT_STREQ(punto->Hijo(2)->Nombre.Texto(), "ele");
  EXPECT_STREQ(punto->Hijo(102)->Nombre.Texto(), "x99");
  EXPECT_EQ(punto->Hijo(103), nullptr);
  EXPECT_EQ(punto->Hijo(-1), nullptr);
  EXPECT_STREQ(trk->Hijo(40)->Valor_Hijo("n").Texto(), "39");
  // An empty slot counts but does not exist.
  EXPECT_EQ(trk->Anade_Hijo(nullptr), 41);
  EXPECT_EQ(trk->Num_Hijos(), 42);
  EXPECT_FALSE(trk->Existe_Hijo(41));
  EXPECT_EQ(trk->Hijo(41), nullptr);
  EXPECT_EQ(trk->Anade_Hijo_Valor("after", "", false), 42);
  EXPECT_NE(Escribe(raiz).find("<x99>v</x99>"), std::string::npos);
  trk->Vacia();
  EXPECT_EQ(trk->Num_Hijos(), 0);
  TItemXML* otra = trk->Nuevo_Hijo("again");
  EXPECT_EQ(trk->Hijo(0), otra);
}

TEST(XmlNodo, EscapingAndDecoding) {
  TItemXML n("a");
  n.Valor = "A&B \"q\" 'a' <x>";
  EXPECT_STREQ(n.Valor_Codificado().Texto(), "A&amp;B &quot;q&quot; &apos;a&apos; &lt;x&gt;");

  struct Caso {
    const char* entrada;
    const char* valor;
  } casos[] = {
      {"A&amp;B", "A&B"},
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"x&nbsp;y", "x y"},                  // unknown entity name: one space
      {"caf&#233;", "caf\xC3\xA9"},         // decimal reference
      {"&#x20AC;5", "\xE2\x82\xAC" "5"},    // hexadecimal reference
      {"Fish & Chips; lunch", "Fish & Chips; lunch"},  // a bare ampersand stays
      {"AT&T", "AT&T"},
      {"&#0;&#xD800;", "&#0;&#xD800;"},     // no such character: kept as written
      {"caf\xE9", "caf\xC3\xA9"},           // Windows-1252 text
  };
  for (const auto& c : casos) {
    n.Asigna_Valor_Codificado(c.entrada);
    EXPECT_STREQ(n.Valor.Texto(), c.valor) << c.entrada;
  }

  DString t("\xE9t\xE9");
  A_UTF8(t);
  EXPECT_STREQ(t.Texto(), "\xC3\xA9t\xC3\xA9");
  De_UTF8(t);
  EXPECT_STREQ(t.Texto(), "\xC3\xA9t\xC3\xA9");
}

TEST(XmlEscritura, LayoutOfNodes) {
  TItemXML gpx("gpx");
  gpx.Anade_Hijo_Valor("version", "1.1", true);
  TItemXML* wpt = gpx.Nuevo_Hijo("wpt");
  wpt->Anade_Hijo_Valor("lat", "46.1", true);
  wpt->Anade_Hijo_Valor("lon", "7.2", true);
  TItemXML* name = wpt->Nuevo_Hijo("name");
  name->Valor = "A&B";
  name->Pon_Atributo(false);
  wpt->Anade_Hijo_Valor("sym", "Flag", false);
  gpx.Nuevo_Hijo("empty")->Pon_Atributo(false);
  TItemXML* trk = gpx.Nuevo_Hijo("trk");
  trk->Valor = "text";
  trk->Nuevo_Hijo("trkseg")->Pon_Atributo(false);

  EXPECT_EQ(TEstadoXML::Texto_Documento(gpx),
            kDecl +
                "<gpx version=\"1.1\">\r\n"
                "  <wpt lat=\"46.1\" lon=\"7.2\">\r\n"
                "    <name>A&amp;B</name>\r\n"
                "    <sym>Flag</sym>\r\n"
                "  </wpt>\r\n"
                "  <empty></empty>\r\n"
                "  <trk>text\r\n"
                "    <trkseg></trkseg>\r\n"
                "  </trk>\r\n"
                "</gpx>\r\n");

  // Attributes only: one line ending in "/>"; with a value the element is kept.
  TItemXML pt("trkpt");
  pt.Anade_Hijo_Valor("lat", "1", true);
  pt.Anade_Hijo_Valor("lon", "2", true);
  EXPECT_EQ(Escribe(pt, 2), "    <trkpt lat=\"1\" lon=\"2\"/>\r\n");
  pt.Valor = "v";
  EXPECT_EQ(Escribe(pt), "<trkpt lat=\"1\" lon=\"2\">v</trkpt>\r\n");
  // A node without children and without value: start tag and closing tag.
  TItemXML vacio("x");
  EXPECT_EQ(Escribe(vacio), "<x></x>\r\n");
}

TEST(XmlLectura, ReadsTreeWithAttributesAsFlaggedChildren) {
  const std::string doc =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<!-- made by hand -->\n"
      "<!DOCTYPE gpx [ <!ENTITY x \"a>b\"> ]>\n"
      "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n"
      "<gpx version=\"1.1\" creator=\"A &amp; B\">\n"
      "  <wpt lat=\"46.5\" lon='7.25'>\n"
      "    <name>  Summit\n\t  of   the hill  </name>\n"
      "    <desc><![CDATA[<b>bold</b> &amp;  kept]]></desc>\n"
      "    <cmt>x<!-- a --> y</cmt>\n"
      "    <empty/>\n"
      "  </wpt>\n"
      "</gpx>\n"
      "trailing text is ignored";
  TItemXML raiz;
  Leido r = Lee(doc, raiz);
  ASSERT_TRUE(r.ok) << r.error.Texto();
  EXPECT_STREQ(raiz.Nombre.Texto(), "gpx");
  EXPECT_FALSE(raiz.Instruccion());
  EXPECT_EQ(Hijos(raiz), "@version=1.1,@creator=A & B,@wpt=");
  const TItemXML* wpt = raiz.Hijo(2);
  EXPECT_EQ(Hijos(*wpt), "@lat=46.5,@lon=7.25,@name=Summit of the hill ,@desc=<b>bold</b> &amp;  kept,@cmt=x y,@empty=");
  EXPECT_TRUE(wpt->Hijo(0)->Es_Atributo());
}

TEST(XmlLectura, FirstLineIsReadWhenItIsNotADeclaration) {
  // A whole GPX on one line, with and without a declaration before it.
  const std::string linea = "<gpx><wpt lat=\"1\" lon=\"2\"><name>P</name></wpt></gpx>";
  for (const std::string& doc : {linea, "\xEF\xBB\xBF" + linea, "<?xml version=\"1.0\"?>" + linea}) {
    TItemXML raiz;
    Leido r = Lee(doc, raiz);
    ASSERT_TRUE(r.ok) << r.error.Texto();
    EXPECT_STREQ(raiz.Nombre.Texto(), "gpx");
    ASSERT_EQ(raiz.Num_Hijos(), 1);
    EXPECT_EQ(Hijos(*raiz.Hijo(0)), "@lat=1,@lon=2,@name=P");
  }
}

TEST(XmlLectura, TextContentKeepsQuotesQuestionMarksAndTagEnds) {
  TItemXML raiz;
  Leido r = Lee("<a><b>46 06.2\"N, 7?</b><c>a > b / c?</c><d>\"open</d><e x=\"1 > 0 / ?\"/></a>", raiz);
  ASSERT_TRUE(r.ok) << r.error.Texto();
  EXPECT_EQ(Hijos(raiz), "@b=46 06.2\"N, 7?,@c=a > b / c?,@d=\"open,@e=");
  EXPECT_EQ(Hijos(*raiz.Hijo(3)), "@x=1 > 0 / ?");
}

TEST(XmlLectura, TagSpellings) {
  struct Caso {
    const char* doc;
    const char* hijos;
  } casos[] = {
      {"<a><b x=\"1\" y=\"2\"/></a>", "@x=1,@y=2"},
      {"<a><b x=\"1\" y=\"2\" / ></a>", "@x=1,@y=2"},
      {"<a><b/></a>", ""},
      {"<a>< b  x = \"1\"  y= '2' ></b ></a>", "@x=1,@y=2"},
      {"<a><b x=\"1\"y=\"2\"></b></a>", "@x=1,@y=2"},
      {"<a><b x=\"two\n\t words\"/></a>", "@x=two words"},
  };
  for (const auto& c : casos) {
    TItemXML raiz;
    Leido r = Lee(c.doc, raiz);
    ASSERT_TRUE(r.ok) << c.doc << " " << r.error.Texto();
    ASSERT_EQ(raiz.Num_Hijos(), 1) << c.doc;
    EXPECT_STREQ(raiz.Hijo(0)->Nombre.Texto(), "b");
    EXPECT_EQ(Hijos(*raiz.Hijo(0)), c.hijos) << c.doc;
  }
}

TEST(XmlLectura, ErrorsAndPartialTree) {
  struct Caso {
    const char* doc;
    const char* error;
  } casos[] = {
      {"<a></>", "Err4"},
      {"</a>", "Err1"},
      {"<>", "Err1"},
      {"<a/ x>", "Err2"},
      {"<a><b></c></a>", "Err4"},
      {"<a></a x>", "Err5"},
      {"text<a/>", "Err6"},
      {"<a x></a>", "Err7"},
      {"<a =\"1\"></a>", "Err7"},
      {"<a x=1></a>", "Err8"},
      {"", "EOF"},
      {"<a><b>", "EOF"},
      {"<a x=\"1></a>", "EOF"},
      {"<a><!-- never closed ]]> </a>", "EOF"},
      {"<a><![CDATA[ open", "EOF"},
      {"<a>text", "EOF"},
  };
  for (const auto& c : casos) {
    TItemXML raiz;
    Leido r = Lee(c.doc, raiz);
    EXPECT_FALSE(r.ok) << c.doc;
    EXPECT_STREQ(r.error.Texto(), c.error) << c.doc;
  }
  // What was read before the failure stays in the tree.
  TItemXML raiz;
  ASSERT_FALSE(Lee("<a><b x=\"1\">t</b><c><d/>", raiz).ok);
  EXPECT_EQ(Hijos(raiz), "@b=t,@c=");
  EXPECT_EQ(raiz.Hijo(1)->Num_Hijos(), 1);
}

TEST(XmlLectura, RoundTripThroughTheWriter) {
  TItemXML gpx("gpx");
  gpx.Anade_Hijo_Valor("creator", "A&B <\"x\"> 'y'", true);
  TItemXML* wpt = gpx.Nuevo_Hijo("wpt");
  wpt->Pon_Atributo(false);
  wpt->Anade_Hijo_Valor("lat", "46.1", true);
  wpt->Anade_Hijo_Valor("name", "Caf\xC3\xA9 &amp; bar", false);
  TItemXML* trk = gpx.Nuevo_Hijo("trk");
  trk->Nuevo_Hijo("trkseg")->Nuevo_Hijo("trkpt")->Anade_Hijo_Valor("lat", "1", true);
  const std::string texto = TEstadoXML::Texto_Documento(gpx);

  TItemXML leido;
  Leido r = Lee(texto, leido);
  ASSERT_TRUE(r.ok) << r.error.Texto();
  EXPECT_EQ(Hijos(leido), "@creator=A&B <\"x\"> 'y',@wpt=,@trk=");
  // The child element holding only text comes back as a flagged child, so it is
  // written as an attribute of its parent.
  EXPECT_EQ(Hijos(*leido.Hijo(1)), "@lat=46.1,@name=Caf\xC3\xA9 &amp; bar");
  EXPECT_EQ(Escribe(*leido.Hijo(1)), "<wpt lat=\"46.1\" name=\"Caf\xC3\xA9 &amp;amp; bar\"/>\r\n");
  leido.Hijo(1)->Hijo(1)->Pon_Atributo(false);
  EXPECT_EQ(TEstadoXML::Texto_Documento(leido), texto);
}

TEST(XmlLectura, DeepNestingDoesNotUseTheStack) {
  const int n = 200000;
  std::string doc;
  for (int i = 0; i < n; ++i) doc += "<a>";
  for (int i = 0; i < n; ++i) doc += "</a>";
  TItemXML raiz;
  Leido r = Lee(doc, raiz);
  ASSERT_TRUE(r.ok) << r.error.Texto();
  EXPECT_EQ(raiz.Busca("b"), nullptr);
  // The tree is freed without recursion when raiz goes.
}

TEST(XmlFichero, WritesAndReadsFiles) {
  test::Temp_Dir dir;
  const std::string nombre = dir.File("ruta.gpx");
  TItemXML gpx("gpx");
  gpx.Anade_Hijo_Valor("version", "1.1", true);
  TItemXML* wpt = gpx.Nuevo_Hijo("wpt");
  wpt->Anade_Hijo_Valor("lat", "46.5", true);
  wpt->Anade_Hijo_Valor("name", "Caf\xC3\xA9 & bar", false);
  TEstadoXML e;
  DString error;
  ASSERT_TRUE(e.Graba_Fichero(nombre.c_str(), gpx, error)) << error.Texto();
  EXPECT_EQ(test::Read_File(nombre), kDecl +
                                         "<gpx version=\"1.1\">\r\n"
                                         "  <wpt lat=\"46.5\">\r\n"
                                         "    <name>Caf\xC3\xA9 &amp; bar</name>\r\n"
                                         "  </wpt>\r\n"
                                         "</gpx>\r\n");

  TItemXML leido;
  TMonitorProc monitor;
  ASSERT_TRUE(e.Lee_Fichero(nombre.c_str(), leido, error, &monitor)) << error.Texto();
  EXPECT_EQ(Hijos(*leido.Hijo(1)), "@lat=46.5,@name=Caf\xC3\xA9 & bar");
  EXPECT_EQ(monitor.Total.load(), int32_t(test::Read_File(nombre).size()));
  EXPECT_GT(monitor.Posicion.load(), 0);
  EXPECT_EQ(e.Monitor, &monitor);

  // A file that cannot be opened or created: the texts name the file.
  EXPECT_FALSE(e.Lee_Fichero(dir.File("missing.gpx").c_str(), leido, error));
  EXPECT_EQ(std::string(error.Texto()), "Cannot open file " + dir.File("missing.gpx"));
  const std::string imposible = dir.File("no/such/folder.gpx");
  EXPECT_FALSE(e.Graba_Fichero(imposible.c_str(), gpx, error));
  EXPECT_EQ(std::string(error.Texto()), "Cannot create file " + imposible);
  TEstadoXML::Pon_Textos_Error("No se abre %s (%d)", nullptr);
  EXPECT_FALSE(e.Lee_Fichero(dir.File("x.gpx").c_str(), leido, error));
  EXPECT_EQ(std::string(error.Texto()), "No se abre " + dir.File("x.gpx") + " (%d)");
  TEstadoXML::Pon_Textos_Error("Cannot open file %s", nullptr);
}

TEST(XmlFichero, CancelledMonitorStopsTheRead) {
  test::Temp_Dir dir;
  const std::string nombre = dir.File("a.xml");
  test::Write_File(nombre, "<a><b/><c/></a>");
  TEstadoXML e;
  TItemXML raiz;
  DString error;
  // Inicia clears the cancel flag, so cancel through a parent that stays cancelled.
  TMonitorProc padre;
  padre.Cancela();
  TMonitorProcHijo hijo(&padre, 1);
  EXPECT_FALSE(e.Lee_Fichero(nombre.c_str(), raiz, error, &hijo));
  EXPECT_STREQ(error.Texto(), "Canceled!");
}

TEST(XmlFichero, ItemsInAnOpenFile) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  TItemXML a("trk");
  a.Anade_Hijo_Valor("name", "uno", false);
  TItemXML b("trk");
  b.Anade_Hijo_Valor("name", "dos", true);
  ASSERT_TRUE(TEstadoXML::Graba_Item(f, a, 1));
  ASSERT_TRUE(TEstadoXML::Graba_Item(f, b, 1));
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string texto(d, size_t(n));
  std::free(d);
  EXPECT_EQ(texto, "  <trk>\r\n    <name>uno</name>\r\n  </trk>\r\n  <trk name=\"dos\"/>\r\n");

  texto = "<!-- two -->" + texto + "tail";
  TFicheroQORdatos g(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
  TEstadoXML e;
  TItemXML x, y, z;
  DString error;
  ASSERT_TRUE(e.Lee_Item(g, x, error)) << error.Texto();
  EXPECT_EQ(Hijos(x), "@name=uno");
  ASSERT_TRUE(e.Lee_Item(g, y, error)) << error.Texto();
  EXPECT_EQ(Hijos(y), "@name=dos");
  EXPECT_FALSE(e.Lee_Item(g, z, error));
  EXPECT_STREQ(error.Texto(), "EOF");
}

// A file that counts the bytes its readers take.
class FicheroContado : public TFicheroQOR {
 public:
  FicheroContado() { Pon_Lectura_Directa(false); }
  bool Lee_Bloque(void* bytes, int64_t n, TMonitorProc* monitor, int32_t trozo) override {
    leidos += n;
    return TFicheroQOR::Lee_Bloque(bytes, n, monitor, trozo);
  }
  int64_t leidos = 0;
};

// Element after element from a file: each lands whole, whatever its size
// against the pieces the file is read in, the file is left just after it,
// and the bytes read grow with the file, not with its square.
TEST(XmlFichero, ItemsOfAFileReadOneByOneInLinearTime) {
  test::Temp_Dir dir;
  const std::string nombre = dir.File("items.xml");
  std::string texto = "<!-- many -->\n";
  std::vector<size_t> fines;
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    // Every hundredth element is long: it spans several pieces.
    const size_t largo = i % 100 == 7 ? 5000 + size_t(i) : 10;
    texto += "<wpt n=\"" + std::to_string(i) + "\"><desc>" + std::string(largo, char('a' + i % 26)) +
             "</desc></wpt>\n";
    fines.push_back(texto.size() - 1);
  }
  texto += "<wpt>";
  test::Write_File(nombre, texto);
  for (uint32_t modo : {MODO_LEER | MODO_TEXTO, MODO_LEER | MODO_TEXTO | MODO_HANDLE}) {
    SCOPED_TRACE(modo);
    FicheroContado f;
    ASSERT_TRUE(f.Abre(nombre.c_str(), modo));
    TEstadoXML e;
    DString error;
    for (int i = 0; i < n; ++i) {
      TItemXML x;
      ASSERT_TRUE(e.Lee_Item(f, x, error)) << i << " " << error.Texto();
      ASSERT_STREQ(x.Nombre.Texto(), "wpt");
      const std::string cabeza = "@n=" + std::to_string(i) + ",@desc=";
      ASSERT_EQ(Hijos(x).substr(0, cabeza.size()), cabeza);
      ASSERT_EQ(x.Hijo(x.Primer_Hijo() + 1)->Valor.Longitud(), i % 100 == 7 ? 5000 + i : 10);
      ASSERT_EQ(f.Posicion64(), int64_t(fines[size_t(i)]));
    }
    TItemXML z;
    EXPECT_FALSE(e.Lee_Item(f, z, error));
    EXPECT_STREQ(error.Texto(), "EOF");
    // At most a first piece per element and the doubling beyond it.
    EXPECT_LT(f.leidos, 3 * int64_t(texto.size()) + n * 1024);
  }
}

TEST(XmlFichero, BigTreeWrittenInPiecesMatchesTheText) {
  TItemXML raiz("gpx");
  TItemXML* seg = raiz.Nuevo_Hijo("trkseg");
  for (int i = 0; i < 40000; ++i) {
    TItemXML* pt = seg->Nuevo_Hijo("trkpt");
    pt->Anade_Hijo_Valor("lat", std::to_string(i).c_str(), true);
    pt->Anade_Hijo_Valor("desc", std::string(40, char('a' + i % 26)).c_str(), false);
  }
  test::Temp_Dir dir;
  TEstadoXML e;
  DString error;
  ASSERT_TRUE(e.Graba_Fichero(dir.File("big.gpx").c_str(), raiz, error));
  const std::string esperado = TEstadoXML::Texto_Documento(raiz);
  EXPECT_GT(esperado.size(), 3u << 20);
  EXPECT_TRUE(test::Read_File(dir.File("big.gpx")) == esperado);
}

TEST(XmlLectura, NamesEndTagsAndEightByteAsciiScan) {
  // Names: "?" belongs to a name unless "?>" follows; an end tag must match in full.
  struct Caso {
    const char* doc;
    const char* error;  // "" when the read succeeds
    const char* hijos;
  } casos[] = {
      {"<a><b?c x=\"1\"/></a>", "", "@b?c="},
      {"<a><b? x=\"1\"/></a>", "", "@b?="},
      {"<?p x=\"1\"?><a><b/></a>", "", "@b="},
      {"<a><bc></b></a>", "Err4", ""},
      {"<a><b></bc></a>", "Err4", ""},
      {"<a><b></b\x01></a>", "Err4", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.doc);
    TItemXML raiz;
    Leido r = Lee(c.doc, raiz);
    EXPECT_EQ(r.ok, *c.error == 0);
    EXPECT_STREQ(r.error.Texto(), c.error);
    if (r.ok) EXPECT_EQ(Hijos(raiz), c.hijos);
  }
  // A Windows-1252 byte anywhere in texts longer and shorter than eight bytes.
  const std::string ascii = "abcdefghijklmnopq";
  for (size_t largo : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(17)})
    for (size_t i = 0; i < largo; ++i) {
      std::string v = ascii.substr(0, largo);
      v[i] = '\xE9';
      SCOPED_TRACE(std::to_string(largo) + " " + std::to_string(i));
      TItemXML raiz;
      ASSERT_TRUE(Lee("<a x=\"" + v + "\">" + v + "</a>", raiz).ok);
      const std::string utf8 = v.substr(0, i) + "\xC3\xA9" + v.substr(i + 1);
      EXPECT_EQ(raiz.Valor.Vista(), utf8);
      EXPECT_EQ(raiz.Valor_Hijo("x").Vista(), utf8);
    }
}

TEST(XmlLectura, BlanksControlsAndEntitiesAtEveryPlaceOfShortAndLongValues) {
  // Plain values are stored as they lie, eight bytes at a time; any blank,
  // control byte or entity, wherever it falls in the word, takes the full path.
  struct Caso {
    std::string dentro;  // put at the place
    std::string leido;   // what the value holds there
    bool en_texto;       // also inside the element's text (never at its ends)
  } casos[] = {
      {"\t", " ", true}, {"\n", " ", true}, {"\r", " ", true}, {" ", " ", true},
      {"  ", " ", true}, {"\x01", "\x01", true}, {"&amp;", "&", true}, {"&lt;", "<", true},
      {"&#65;", "A", true}, {"&", "&", false},
  };
  const std::string ascii = "abcdefghijklmnopq";
  for (const Caso& c : casos)
    for (size_t largo : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(17)})
      for (size_t i = 0; i < largo; ++i) {
        const std::string v = ascii.substr(0, i) + c.dentro + ascii.substr(i + 1, largo - i - 1);
        const std::string esperado = ascii.substr(0, i) + c.leido + ascii.substr(i + 1, largo - i - 1);
        SCOPED_TRACE(std::to_string(largo) + " " + std::to_string(i) + " [" + c.dentro + "]");
        const bool texto = c.en_texto && i > 0 && i + 1 < largo;
        TItemXML raiz;
        ASSERT_TRUE(Lee("<a x=\"" + v + "\">" + (texto ? v : ascii) + "</a>", raiz).ok);
        EXPECT_EQ(raiz.Valor_Hijo("x").Vista(), esperado);
        EXPECT_EQ(raiz.Valor.Vista(), texto ? esperado : ascii);
      }
}
