#include "Captions_prueba.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

#include "Idioma_gps.h"

namespace prueba {

namespace {

std::string Recorta(std::string t) {
  const auto b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  t = t.substr(b);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

// The entries of each section of the file, in order: whether each has a value
// of its own (not VOID, not empty) for the language.
std::map<std::string, std::vector<bool>> Propias(const std::string& def, int idioma) {
  std::map<std::string, std::vector<bool>> r;
  std::ifstream f(def);
  std::string linea, seccion;
  int valores = 0;
  bool propia = false;
  while (std::getline(f, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::string t = Recorta(linea);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] != '"') t = Recorta(t.substr(0, t.find(';')));
    if (t.empty()) continue;
    if (t[0] == '[') {
      seccion = t.substr(1, t.find(']') - 1);
      valores = 0;
      propia = false;
      continue;
    }
    if (seccion == "Idiomas" || t.rfind("numero=", 0) == 0) continue;
    if (t == "FINIDIOMA") {
      r[seccion].push_back(propia);
      valores = 0;
      propia = false;
    } else if (t[0] == '"' || t == "VOID") {
      if (valores == idioma) propia = t.size() > 2 && t != "VOID";
      ++valores;
    }
  }
  return r;
}

bool Tiene_Letra(const std::string& t) {
  for (unsigned char c : t)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Names and marks that no language translates, and the fixed captions that
// the program's forms are given as they stand.
const std::set<std::string>& Fijos() {
  static const std::set<std::string> f = {
      "Senderix", "Datum", "OK", "GPS", "UTM", "WGS 84", "NMEA", "Garmin",
      // map selection menu, TOP50 and satellite windows, Digifly panel
      "Fix Dem Holes", "Form_Paint_TOP50",
      "Digifly Panel Control", "Set Default Factory",
      // coordinate frames, printing, splash and about boxes
      "LAT", "Preview", "Blend",
      // the GPS wait frame
      "Sats",
      // the port settings
      "Vertical Adjust", "Aux In Port", "Aux Out Port",
      // the warnings frame and the field viewer's menu
      "Breakpoint Next Time", "Clear All", "Copy", "MenuVisorCopiar",
      // entries of the keys page without a language caption keep their names
      "MenuParams", "MenuCambiarId", "MenuCambiarNombre", "MenuDefault", "MenuExportXML", "MenuImportXML",
      "MenuExportar_SXN", "MenuIcono", "MenuSetNovedadVersion", "MenuEditarSubmenu", "MenuCrearSubmenu",
      "BotSetThisAsDefault", "BotTestIconMenu", "ButtonExportarWEB", "ButtonExportar16", "BotLoadDefault",
      // the colour-by-field menus: their fixed items, and field names the field table gives
      "Rangos", "Date (UTC)", "Fecha (UTC)", "Time (UTC)", "Hora (UTC)", "RPM", "Valid XY point"};
  return f;
}

// Key names, addresses and marks of one character are the same in every
// language; so is the version that follows a caption.
bool Sin_Idioma(std::string& t) {
  // The window's title gives the version in brackets.
  if (const auto v = t.find(" (6.4.e)"); v != std::string::npos) t.erase(v, 8);
  if (const auto v = t.find(" 6.4.e"); v != std::string::npos) t.erase(v);
  return t.size() <= 1 || t.rfind("VK_", 0) == 0 || t.find("://") != std::string::npos ||
         t.find('@') != std::string::npos || Fijos().count(t);
}

// A value shown with its unit ("100%", "1 m/pixel") starts with a number.
bool Es_Valor(const std::string& t) {
  const std::string primera = t.substr(0, t.find(' '));
  return primera.find_first_not_of("0123456789.,%+-") == std::string::npos;
}

const Otros_Idiomas* otros_ = nullptr;

// The words of a text, lower case; letters beyond ASCII count as letters.
std::vector<std::string> Palabras(const std::string& t) {
  std::vector<std::string> r;
  std::string p;
  for (unsigned char c : t) {
    if (std::isalpha(c) || c >= 0x80) {
      p += char(c < 0x80 ? std::tolower(c) : c);
    } else if (!p.empty()) {
      r.push_back(p);
      p.clear();
    }
  }
  if (!p.empty()) r.push_back(p);
  return r;
}

size_t Letras(const std::string& p) {
  size_t n = 0;
  for (unsigned char c : p) n += (c & 0xC0) != 0x80;
  return n;
}

// Each line of a caption on its own: hints put a text and values on lines.
void Anota(std::vector<std::string>& r, const std::set<std::string>& textos, const QString& donde,
           const QString& texto) {
  for (const QString& linea : texto.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts)) {
    std::string t = Normaliza_Caption(linea.toStdString());
    if (t.empty() || !Tiene_Letra(t) || Es_Valor(t) || textos.count(t)) continue;
    const bool fijo = Sin_Idioma(t);
    if (textos.count(t)) continue;
    if (otros_ && otros_->Estricto && De_Otro_Idioma(t, textos, *otros_))
      r.push_back(donde.toStdString() + ": " + t + " (another language)");
    else if (!fijo && !(otros_ && otros_->Solo_Otros))
      r.push_back(donde.toStdString() + ": " + t);
  }
}

QString Nombre(const QObject* o) {
  QString n = o->objectName();
  if (n.isEmpty()) n = o->metaObject()->className();
  return n;
}

void Acciones(std::vector<std::string>& r, const std::set<std::string>& textos, const QString& donde,
              const QList<QAction*>& acciones, std::set<const QMenu*>& vistos) {
  for (QAction* a : acciones) {
    if (a->isSeparator() || !a->isVisible()) continue;
    // What follows a tab is the key a menu shows beside the caption.
    const QString texto = a->text().section('\t', 0, 0);
    Anota(r, textos, donde + "/" + texto, texto);
    if (a->toolTip() != texto && !a->toolTip().isEmpty())
      Anota(r, textos, donde + "/" + texto + " (tooltip)", a->toolTip());
    if (QMenu* m = a->menu(); m && vistos.insert(m).second)
      Acciones(r, textos, donde + "/" + texto, m->actions(), vistos);
  }
}

}  // namespace

std::string Normaliza_Caption(const std::string& texto) {
  std::string t;
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '&') {
      if (i + 1 < texto.size() && texto[i + 1] == '&') {
        t += '&';
        ++i;
      }
      continue;
    }
    t += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  for (bool cambio = true; cambio;) {
    cambio = false;
    t = Recorta(t);
    for (const char* fin : {":", "...", "\xE2\x80\xA6"}) {
      const std::string f = fin;
      if (t.size() >= f.size() && t.compare(t.size() - f.size(), f.size(), f) == 0) {
        t.erase(t.size() - f.size());
        cambio = true;
      }
    }
  }
  return t;
}

std::set<std::string> Textos_Idioma(const std::string& def, int idioma) {
  std::set<std::string> r;
  const auto propias = Propias(def, idioma);
  for (int s = 0; s < Idioma_Def_GPS.Num_Secciones(); ++s) {
    const TIdiomaSeccion* seccion = Idioma_Def_GPS.Seccion(s);
    const auto p = propias.find(seccion->Nombre());
    if (p == propias.end()) continue;
    for (int n = 0; n < seccion->Num_Lineas() && n < int(p->second.size()); ++n)
      if (p->second[n]) {
        const QString texto = QString::fromUtf8(seccion->Texto(n));
        r.insert(Normaliza_Caption(texto.toStdString()));
        for (const QString& linea : texto.split(QRegularExpression("[\\r\\n]+"), Qt::SkipEmptyParts))
          r.insert(Normaliza_Caption(linea.toStdString()));
      }
  }
  return r;
}

Otros_Idiomas Textos_Otros_Idiomas(const std::string& def, int idioma, const std::set<std::string>& propios) {
  Otros_Idiomas o;
  std::ifstream f(def);
  std::string linea, seccion;
  int valor = 0;
  while (std::getline(f, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    const std::string t = Recorta(linea);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      seccion = t.substr(1, t.find(']') - 1);
      continue;
    }
    if (t == "FINIDIOMA") {
      valor = 0;
      continue;
    }
    if (t[0] != '"' && t != "VOID") continue;
    const int este = valor++;
    if (seccion == "Idiomas" || este == idioma || t == "VOID") continue;
    const std::string texto = Normaliza_Caption(t.substr(1, t.rfind('"') > 0 ? t.rfind('"') - 1 : std::string::npos));
    // Names are the same in every language.
    if (texto.empty() || propios.count(texto) || Fijos().count(texto)) continue;
    o.Textos.insert(texto);
    for (const std::string& p : Palabras(texto))
      if (Letras(p) >= 4) o.Palabras.insert(p);
  }
  // The words the language itself uses are its own, whatever the others say.
  for (const std::string& t : propios)
    for (const std::string& p : Palabras(t)) o.Palabras.erase(p);
  return o;
}

bool De_Otro_Idioma(const std::string& caption, const std::set<std::string>& propios, const Otros_Idiomas& otros) {
  if (propios.count(caption)) return false;
  if (otros.Textos.count(caption)) return true;
  for (const std::string& p : Palabras(caption))
    if (otros.Palabras.count(p)) return true;
  return false;
}

void Anota_Caption(std::vector<std::string>& r, const std::set<std::string>& textos, const Otros_Idiomas* otros,
                   const std::string& donde, const std::string& caption) {
  otros_ = otros;
  Anota(r, textos, QString::fromStdString(donde), QString::fromStdString(caption));
  otros_ = nullptr;
}

std::vector<std::string> Captions_Ajenas(QWidget* raiz, const std::set<std::string>& textos,
                                         const Otros_Idiomas* otros) {
  otros_ = otros;
  std::vector<std::string> r;
  std::set<const QMenu*> menus;
  // Menus that set their texts as they open.
  for (QMenu* m : raiz->findChildren<QMenu*>()) emit m->aboutToShow();
  QList<QWidget*> widgets = raiz->findChildren<QWidget*>();
  widgets.prepend(raiz);
  for (QWidget* w : widgets) {
    // Hidden for good, or until it is filled; menus show when they pop up.
    if (w != raiz && w->isHidden() && !qobject_cast<QMenu*>(w)) continue;
    const QString donde = Nombre(raiz) + "/" + Nombre(w);
    // A text meant for every language at once: each line one language's.
    if (auto* l = qobject_cast<QLabel*>(w); l && w->property("todos_idiomas").toBool()) {
      for (const QString& linea : l->text().split('\n', Qt::SkipEmptyParts)) {
        const std::string t = Normaliza_Caption(linea.toStdString());
        if (!textos.count(t) && !(otros && otros->Textos.count(t))) r.push_back(donde.toStdString() + ": " + t);
      }
      continue;
    }
    if (w->isWindow() && !qobject_cast<QMenu*>(w)) Anota(r, textos, donde + " (title)", w->windowTitle());
    if (auto* d = qobject_cast<QDockWidget*>(w)) Anota(r, textos, donde + " (title)", d->windowTitle());
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().startsWith('<')) Anota(r, textos, donde, l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) Anota(r, textos, donde, b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) Anota(r, textos, donde, g->title());
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) Anota(r, textos, donde + " (tab)", t->tabText(i));
    if (auto* m = qobject_cast<QMenu*>(w); m && menus.insert(m).second) {
      Anota(r, textos, donde + " (menu)", m->title());
      Acciones(r, textos, donde, m->actions(), menus);
    }
    if (!w->toolTip().isEmpty() && !qobject_cast<QAbstractButton*>(w))
      Anota(r, textos, donde + " (tooltip)", w->toolTip());
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->toolTip() != b->text())
      Anota(r, textos, donde + " (tooltip)", b->toolTip());
    Acciones(r, textos, donde, w->actions(), menus);
  }
  otros_ = nullptr;
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

std::string Lista(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += "  " + t + "\n";
  return s;
}

}  // namespace prueba
