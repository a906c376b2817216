// The web navigator's link router: what each address does from a local, a
// trusted and an untrusted page, with the user's answer both ways.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Enlaces_web.h"
#include "Test_util.h"

namespace {

// The element kinds of the extensions the cases use (the program's table
// lives above this library).
int Tipo_Prueba(const char* f) {
  std::string s(f);
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  auto acaba = [&](const char* e) {
    const std::string x(e);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
  };
  if (acaba(".GPX")) return 19;
  if (acaba(".TRK")) return 0;
  if (acaba(".JPG")) return 36;
  if (acaba(".IMP")) return 21;
  return -1;
}

const char* Nombre(TAccionWeb a) {
  switch (a) {
    case TAccionWeb::Navega: return "Navega";
    case TAccionWeb::Cancela: return "Cancela";
    case TAccionWeb::Abre_Externo: return "Abre_Externo";
    case TAccionWeb::Cierra: return "Cierra";
    case TAccionWeb::Ejecuta_Script: return "Ejecuta_Script";
    case TAccionWeb::Script_Fichero: return "Script_Fichero";
    case TAccionWeb::Abre_Fichero: return "Abre_Fichero";
  }
  return "?";
}

constexpr int kNo = 0, kSi = 1, kSin = -1;  // the user's answer; kSin: nobody may be asked

struct Caso {
  const char* pagina;  // the page holding the link
  const char* url;
  int respuesta;       // what the user answers when asked
  TAccionWeb accion;
  const char* texto;     // script text / statements before the file
  const char* fichero;   // file, script path or address
  const char* preguntado;  // the host asked about ("" none)
};

TEST(EnlacesWeb, RouterTable) {
  const char* local = "file:///home/ana/pagina.html";
  const char* fiable = "https://mapas.example.org/inicio.html";
  const char* ajena = "http://otro.example.net/x.html";
  const Caso casos[] = {
      // Script text, with and without the "/" the engine may append; escapes.
      {local, "qvtx://Senderix.Exec(1001)", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(1001)", "", ""},
      {local, "qvtx://Senderix.Exec(1001)/", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(1001)", "", ""},
      {local, "qvtx://a/", kSin, TAccionWeb::Ejecuta_Script, "a/", "", ""},
      {local, "qvtx://x=%22a%20b%22%26y=1", kSin, TAccionWeb::Ejecuta_Script, "x=\"a b\";y=1", "", ""},
      {local, "QVTX://Senderix.Exec(2)", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(2)", "", ""},
      {"", "qvtx://Senderix.Exec(3)", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(3)", "", ""},
      {"/home/ana/p.html", "qvtx://Senderix.Exec(4)", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(4)", "", ""},
      {fiable, "qvtx://Senderix.Exec(5)", kSin, TAccionWeb::Ejecuta_Script, "Senderix.Exec(5)", "", ""},
      // A local page outside the program's folders is asked about, its
      // folder compared after ".." is resolved and at whole names.
      {"file:///home/otro/p.html", "qvtx://Senderix.Exec(7)", kNo, TAccionWeb::Cancela, "", "",
       "file:///home/otro/p.html"},
      {"file:///home/ana/../otro/p.html", "qvtx://Senderix.Exec(8)", kNo, TAccionWeb::Cancela, "", "",
       "file:///home/ana/../otro/p.html"},
      {"/home/anabel/p.html", "qvtx://Senderix.Exec(9)", kSi, TAccionWeb::Ejecuta_Script, "Senderix.Exec(9)", "",
       "/home/anabel/p.html"},
      {"file:///home/ana/sub/./p.html", "qvtx://Senderix.Exec(10)", kSin, TAccionWeb::Ejecuta_Script,
       "Senderix.Exec(10)", "", ""},
      {local, "file:///srv/tour.sxs", kNo, TAccionWeb::Cancela, "", "", "file:///srv/tour.sxs"},
      // Untrusted pages: asked once, default No.
      {ajena, "qvtx://Senderix.Exec(6)", kNo, TAccionWeb::Cancela, "", "", "otro.example.net"},
      {ajena, "qvtx://Senderix.Exec(6)", kSi, TAccionWeb::Ejecuta_Script, "Senderix.Exec(6)", "", "otro.example.net"},
      // A host that only begins like the trusted one is not it.
      {"https://mapas.example.org.evil.net/", "qvtx://S", kNo, TAccionWeb::Cancela, "", "",
       "mapas.example.org.evil.net"},
      // Closing needs no trust.
      {ajena, "qvtx://Senderix.CloseWeb()", kSin, TAccionWeb::Cierra, "", "", ""},
      {local, "qvtx://Senderix.CloseWeb()/", kSin, TAccionWeb::Cierra, "", "", ""},
      // Script files: the query's assignments before the file's text.
      {local, "file:///tmp/web/tour.sxs?n=5&m=7", kSin, TAccionWeb::Script_Fichero, "n=5;m=7;\r\n",
       "/tmp/web/tour.sxs", ""},
      {local, "file:///tmp/mis%20web/tour.SXS?t=%22hola%22%26k=2", kSin, TAccionWeb::Script_Fichero,
       "t=\"hola\";k=2;\r\n", "/tmp/mis web/tour.SXS", ""},
      {local, "file:///tmp/tour.sxs", kSin, TAccionWeb::Script_Fichero, "", "/tmp/tour.sxs", ""},
      {fiable, "https://mapas.example.org/s/tour.sxs?a=1", kSin, TAccionWeb::Script_Fichero, "a=1;\r\n",
       "https://mapas.example.org/s/tour.sxs", ""},
      // A local page's link to a script on an untrusted site: asked about that site.
      {local, "http://otro.example.net/s/tour.sxs", kNo, TAccionWeb::Cancela, "", "", "otro.example.net"},
      {ajena, "http://otro.example.net/s/tour.sxs?n=1", kSi, TAccionWeb::Script_Fichero, "n=1;\r\n",
       "http://otro.example.net/s/tour.sxs", "otro.example.net"},
      // Files the program opens (the page stays); photos the browser shows.
      {local, "file:///tmp/web/ruta.gpx", kSin, TAccionWeb::Abre_Fichero, "", "/tmp/web/ruta.gpx", ""},
      {ajena, "http://otro.example.net/v.trk", kSin, TAccionWeb::Abre_Fichero, "", "http://otro.example.net/v.trk",
       ""},
      {local, "file:///tmp/web/foto.jpg", kSin, TAccionWeb::Navega, "", "", ""},
      {local, "file:///tmp/web/otra.html", kSin, TAccionWeb::Navega, "", "", ""},
      {ajena, "https://example.com/", kSin, TAccionWeb::Navega, "", "", ""},
      // Pages for the system's browser, never a program.
      {local, "http://example.com/a.html?VetraOpenExternaly=1", kSin, TAccionWeb::Abre_Externo, "",
       "http://example.com/a.html?", ""},
      {local, "https://example.com/b?x=1&VetraOpenExternaly=1", kSin, TAccionWeb::Abre_Externo, "",
       "https://example.com/b?x=1&", ""},
      {local, "http://example.com/setup.EXE?VetraOpenExternaly=1", kSin, TAccionWeb::Navega, "", "", ""},
      {local, "file:///tmp/a.html?VetraOpenExternaly=1", kSin, TAccionWeb::Navega, "", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.pagina) + " -> " + c.url);
    std::vector<std::string> preguntas;
    TEstadoWeb e;
    e.Hay_Script = e.Hay_Fichero = true;
    e.Pagina = c.pagina;
    e.Sitios_Confianza = {"https://mapas.example.org"};
    e.Carpetas_Confianza = {"/home/ana/", "/tmp"};
    e.Tipo_Extension = Tipo_Prueba;
    e.Pregunta_Script = [&](const std::string& host) {
      preguntas.push_back(host);
      return c.respuesta == kSi;
    };
    const TDecisionWeb d = Decide_Navegacion(c.url, e);
    EXPECT_STREQ(Nombre(d.Accion), Nombre(c.accion));
    if (c.accion == TAccionWeb::Ejecuta_Script || c.accion == TAccionWeb::Script_Fichero) EXPECT_EQ(d.Texto, c.texto);
    if (c.accion == TAccionWeb::Script_Fichero || c.accion == TAccionWeb::Abre_Fichero)
      EXPECT_EQ(d.Fichero, c.fichero);
    if (c.accion == TAccionWeb::Abre_Externo) EXPECT_EQ(d.Direccion, c.fichero);
    if (c.respuesta == kSin) {
      EXPECT_TRUE(preguntas.empty()) << preguntas[0];
    } else {
      EXPECT_EQ(preguntas, std::vector<std::string>{c.preguntado});
    }
  }
}

TEST(EnlacesWeb, StateChangesTheRoute) {
  TEstadoWeb e;
  e.Hay_Script = e.Hay_Fichero = true;
  e.Tipo_Extension = Tipo_Prueba;
  // A nested call while another decision runs lets everything pass.
  e.Ocupado = true;
  EXPECT_EQ(Decide_Navegacion("qvtx://Senderix.Exec(1)", e).Accion, TAccionWeb::Navega);
  EXPECT_EQ(Decide_Navegacion("file:///a/b.gpx", e).Accion, TAccionWeb::Navega);
  e.Ocupado = false;
  // Without a script runner a qvtx link is not a script; without a file
  // opener the file goes to the browser.
  e.Hay_Script = false;
  EXPECT_EQ(Decide_Navegacion("qvtx://Senderix.Exec(1)", e).Accion, TAccionWeb::Navega);
  EXPECT_EQ(Decide_Navegacion("qvtx://Senderix.CloseWeb()", e).Accion, TAccionWeb::Cierra);
  e.Hay_Script = true;
  e.Hay_Fichero = false;
  EXPECT_EQ(Decide_Navegacion("file:///a/b.gpx", e).Accion, TAccionWeb::Navega);
  // A frame inside a local page: its origin is unknown, so the user is asked;
  // without anybody to ask the answer is No.
  e.Marco_Principal = false;
  e.Pagina = "file:///a/p.html";
  EXPECT_EQ(Decide_Navegacion("qvtx://Senderix.Exec(1)", e).Accion, TAccionWeb::Cancela);
  e.Marco_Principal = true;
  e.Pagina = "http://x.example.net/";
  EXPECT_EQ(Decide_Navegacion("qvtx://Senderix.Exec(1)", e).Accion, TAccionWeb::Cancela);
  // A downloaded script's temporary name is only the file part of its address.
  e.Pregunta_Script = [](const std::string&) { return true; };
  const TDecisionWeb d = Decide_Navegacion("http://x.example.net/a/../tour.sxs?n=1", e);
  EXPECT_TRUE(d.Descarga);
  EXPECT_EQ(d.Nombre_Local, "tour.sxs");
}

TEST(EnlacesWeb, TrustedSitesAndAddresses) {
  EXPECT_TRUE(Empieza_Por_Sitio("https://a.org/x", "https://a.org"));
  EXPECT_TRUE(Empieza_Por_Sitio("HTTPS://A.org", "https://a.org"));
  EXPECT_TRUE(Empieza_Por_Sitio("https://a.org?x", "https://a.org"));
  EXPECT_FALSE(Empieza_Por_Sitio("https://a.org.b.net/", "https://a.org"));
  EXPECT_FALSE(Empieza_Por_Sitio("https://a.orgx/", "https://a.org"));
  EXPECT_TRUE(Empieza_Por_Sitio("https://a.org/dir/x", "https://a.org/dir/"));
  EXPECT_FALSE(Empieza_Por_Sitio("https://a.org/other/x", "https://a.org/dir/"));
  EXPECT_FALSE(Empieza_Por_Sitio("http://a.org/", ""));
  EXPECT_EQ(Host_URL("http://user@h.example:81/p?q"), "h.example:81");
  EXPECT_EQ(Host_URL("file:///tmp/x"), "");
  EXPECT_EQ(Ruta_Local_URL("file:///tmp/a%20b/%C3%B1.gpx?x=1"), "/tmp/a b/\xC3\xB1.gpx");
  EXPECT_EQ(Ruta_Local_URL("file://localhost/tmp/a"), "/tmp/a");
  EXPECT_EQ(Ruta_Local_URL("http://h/x%20y"), "http://h/x%20y");
  EXPECT_EQ(Decodifica_Porcentajes("a%2"), "a%2");
  EXPECT_EQ(Decodifica_Porcentajes("%zz%41"), "%zzA");

  test::Temp_Dir dir;
  TConfig* anterior = config;
  auto cfg = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
  config = cfg.get();
  EXPECT_TRUE(Lee_Sitios_Confianza().empty());  // empty by default
  config->Graba_Valor("Internet", "Trusted_Sites", " https://a.org; http://b.net/x/ ,https://c.com");
  EXPECT_EQ(Lee_Sitios_Confianza(), (std::vector<std::string>{"https://a.org", "http://b.net/x/", "https://c.com"}));
  config = anterior;
}

TEST(EnlacesWeb, ClipboardHtmlOffsets) {
  const std::string html = "<html><body>Hola</body></html>";
  const std::string t = Texto_HTML_Portapapeles(html, "file:///tmp/p.html");
  ASSERT_FALSE(t.empty());
  auto valor = [&](const std::string& clave) {
    const size_t p = t.find(clave + ":");
    EXPECT_NE(p, std::string::npos) << clave;
    const std::string v = t.substr(p + clave.size() + 1, 8);
    EXPECT_EQ(t.substr(p + clave.size() + 9, 2), "\r\n") << clave;
    for (char c : v) EXPECT_TRUE(std::isdigit((unsigned char)c)) << clave << " " << v;
    return size_t(std::stoul(v));
  };
  const size_t ini_html = valor("StartHTML"), fin_html = valor("EndHTML");
  const size_t ini = valor("StartFragment"), fin = valor("EndFragment");
  EXPECT_EQ(t.substr(0, 13), "Version:0.9\r\n");
  EXPECT_NE(t.find("SourceURL:file:///tmp/p.html\r\n"), std::string::npos);
  EXPECT_EQ(t.substr(ini_html), "<html><body><!--StartFragment-->Hola</body><!--EndFragment--></html>");
  EXPECT_EQ(fin_html, t.size());
  // The start marker six characters after "<body", the end one right after "</body>".
  EXPECT_EQ(t.substr(ini, 20), "<!--StartFragment-->");
  EXPECT_EQ(t.substr(ini - 6, 6), "<body>");
  EXPECT_EQ(t.substr(fin, 18), "<!--EndFragment-->");
  EXPECT_EQ(t.substr(fin - 7, 7), "</body>");
  EXPECT_EQ(Texto_HTML_Portapapeles("<html>nada</html>", "x"), "");
  EXPECT_EQ(Texto_HTML_Portapapeles("<html><body>sin fin</html>", "x"), "");
}

}  // namespace
