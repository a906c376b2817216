#pragma once
// Reads back a table page line by line as the program writes it: the start
// lines, then one table whose first row holds the headings, one cell a line
// ("   <td width="N">&nbsp;text</td>"), lines ending in CR LF and the page in
// one blank. Any line out of that form is reported in `fallo`, so a test that
// reads cells also holds the whole page to its form.
#include <cstdlib>
#include <string>
#include <vector>

namespace test {

struct Pagina_Tabla {
  std::string titulo;                           // as written (escaped)
  std::vector<int> anchos;                      // of the heading row
  std::vector<std::vector<std::string>> filas;  // [0]: the headings; cells as written
  std::string fallo;                            // empty when the page has the form
};

// &amp; &lt; &gt; &quot; and &nbsp; (as U+00A0) back to text.
inline std::string Desescapa_Html(const std::string& t) {
  static const std::pair<const char*, const char*> entidades[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
  std::string r;
  for (size_t i = 0; i < t.size();) {
    bool hecho = false;
    for (const auto& [e, c] : entidades)
      if (t.compare(i, std::string(e).size(), e) == 0) {
        r += c;
        i += std::string(e).size();
        hecho = true;
        break;
      }
    if (!hecho) r += t[i++];
  }
  return r;
}

inline Pagina_Tabla Lee_Pagina_Tabla(const std::string& html) {
  Pagina_Tabla p;
  std::vector<std::string> lineas;
  size_t desde = 0;
  for (size_t fin; (fin = html.find("\r\n", desde)) != std::string::npos; desde = fin + 2)
    lineas.push_back(html.substr(desde, fin - desde));
  if (html.substr(desde) != " ") p.fallo = "the page does not end in CR LF and one blank";
  const std::vector<std::string> inicio = {"<html>", "<head>", "<meta name=\"GENERATOR\" content=\"Senderix\">",
                                           "<meta charset=\"utf-8\">"};
  size_t i = 0;
  for (; i < inicio.size() && p.fallo.empty(); ++i)
    if (i >= lineas.size() || lineas[i] != inicio[i]) p.fallo = "start line " + std::to_string(i);
  if (!p.fallo.empty()) return p;
  const std::string t = i < lineas.size() ? lineas[i] : "";
  if (t.rfind("<title>", 0) != 0 || t.size() < 15 || t.substr(t.size() - 8) != "</title>") {
    p.fallo = "title line: " + t;
    return p;
  }
  p.titulo = t.substr(7, t.size() - 15);
  ++i;
  if (lineas.size() < i + 2 || lineas[i] != "</head>" || lineas[i + 1] != "<body>") {
    p.fallo = "no </head> and <body>";
    return p;
  }
  i += 2;
  if (i == lineas.size()) return p;  // no rows: no table
  if (lineas[i++] != "<table border=\"1\" cellspacing=\"1\" width=\"100%\" id=\"AutoNumber1\">") {
    p.fallo = "table start: " + lineas[i - 1];
    return p;
  }
  while (i < lineas.size()) {
    if (lineas[i++] != "<tr>") {
      p.fallo = "expected <tr>: " + lineas[i - 1];
      return p;
    }
    std::vector<std::string> fila;
    std::vector<int> anchos;
    for (; i < lineas.size() && lineas[i] != "</tr>"; ++i) {
      const std::string& l = lineas[i];
      const std::string a = "   <td width=\"";
      const size_t comillas = l.find("\">&nbsp;", a.size());
      if (l.rfind(a, 0) != 0 || comillas == std::string::npos || l.size() < comillas + 8 + 5 ||
          l.substr(l.size() - 5) != "</td>") {
        p.fallo = "cell line: " + l;
        return p;
      }
      anchos.push_back(std::atoi(l.substr(a.size(), comillas - a.size()).c_str()));
      fila.push_back(l.substr(comillas + 8, l.size() - 5 - comillas - 8));
    }
    if (i++ == lineas.size()) {
      p.fallo = "a row without </tr>";
      return p;
    }
    if (p.filas.empty())
      p.anchos = anchos;
    else if (anchos != p.anchos)
      p.fallo = "a row's widths differ from the headings'";
    p.filas.push_back(fila);
  }
  return p;
}

}  // namespace test
