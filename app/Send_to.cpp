/*
 * Fills a menu with the launchers (.desktop files) of a folder and starts the chosen one on a
 * given file. Llena_Menu_Enviar_A reads and sorts the launchers and makes one action for each. On
 * a click, Argumentos_Lanzador expands the launcher's Exec line with the file, and
 * Arranca_Programa starts the result, through the installed replacement if there is one.
 */
#include "Send_to.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Plat_registro.h"

namespace {

TArrancaPrograma& Arranca() {
  static TArrancaPrograma arranca;
  return arranca;
}

bool Arranca_Programa(const std::vector<std::string>& argumentos) {
  if (argumentos.empty()) return false;
  if (Arranca()) return Arranca()(argumentos);
  QStringList resto;
  for (size_t i = 1; i < argumentos.size(); ++i) resto << QString::fromStdString(argumentos[i]);
  // Program and arguments go separately with no shell between, so a file name with spaces stays
  // one argument.
  return QProcess::startDetached(QString::fromStdString(argumentos[0]), resto);
}

std::string Recorta(const std::string& s) {
  // The carriage return is trimmed too, so files with Windows line ends read the same.
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A picture of 16 x 16 for the icon named (theme name or picture file); null when none.
QIcon Icono_Lanzador(const std::string& nombre) {
  if (nombre.empty()) return {};
  const QString n = QString::fromStdString(nombre);
  // An absolute path is a picture file; anything else is looked up in the icon theme.
  QIcon icono = QFileInfo(n).isAbsolute() ? QIcon(n) : QIcon::fromTheme(n);
  if (icono.isNull()) return {};
  const QPixmap p = icono.pixmap(16, 16);
  if (p.isNull()) return {};
  return QIcon(p.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

std::string Carpeta_Enviar_A() {
  return std::filesystem::path(plat::Registry_File()).parent_path().string() + "/sendto";
}

bool Lee_Lanzador(const std::string& fichero, TLanzadorEnviarA& l) {
  std::ifstream in(fichero);
  if (!in) return false;
  // Cleared so that nothing from an earlier launcher remains; a file that does not open leaves l
  // untouched.
  l = TLanzadorEnviarA();
  l.Fichero = fichero;
  std::string linea, tipo;
  bool grupo = false, oculto = false;
  while (std::getline(in, linea)) {
    linea = Recorta(linea);
    if (linea.empty() || linea[0] == '#') continue;
    if (linea[0] == '[') {
      // Only keys under this exact group count; those of other groups, such as extra actions, must
      // not replace the name or command.
      grupo = linea == "[Desktop Entry]";
      continue;
    }
    if (!grupo) continue;
    // Splits at the first "=" only, so "Exec=app --x=1" keeps "app --x=1" as its value.
    const size_t igual = linea.find('=');
    if (igual == std::string::npos) continue;
    // Localised keys (Name[es]) are left for the plain one.
    const std::string clave = Recorta(linea.substr(0, igual)), valor = Recorta(linea.substr(igual + 1));
    if (clave == "Name")
      l.Nombre = valor;
    else if (clave == "Icon")
      l.Icono = valor;
    else if (clave == "Exec")
      l.Exec = valor;
    else if (clave == "Type")
      tipo = valor;
    else if (clave == "Hidden" || clave == "NoDisplay")
      oculto = oculto || valor == "true";
  }
  // A launcher without a Type is accepted; one marked true by either Hidden or NoDisplay is not.
  return !l.Nombre.empty() && !l.Exec.empty() && !oculto && (tipo.empty() || tipo == "Application");
}

std::vector<TLanzadorEnviarA> Lanzadores_Enviar_A(const std::string& carpeta) {
  std::vector<TLanzadorEnviarA> r;
  std::error_code e;
  // With the error code, a folder that cannot be opened gives an empty list and no exception.
  for (const auto& f : std::filesystem::directory_iterator(carpeta, e)) {
    if (f.path().extension() != ".desktop") continue;
    TLanzadorEnviarA l;
    if (Lee_Lanzador(f.path().string(), l)) r.push_back(std::move(l));
  }
  // Equal names are ordered by file, so the menu does not depend on the order in which the folder
  // is read.
  std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
    return a.Nombre != b.Nombre ? a.Nombre < b.Nombre : a.Fichero < b.Fichero;
  });
  return r;
}

std::vector<std::string> Argumentos_Lanzador(const std::string& exec, const std::string& fichero) {
  std::vector<std::string> r;
  bool nombrado = false;
  // The line is split before the file is put in, so blanks in its name cannot split it. For "/a/b
  // c.gpx", "app --in=%f 100%%" gives "app", "--in=/a/b c.gpx" and "100%".
  for (const QString& parte : QProcess::splitCommand(QString::fromStdString(exec))) {
    const std::string a = parte.toStdString();
    if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
      r.push_back(fichero);
      nombrado = true;
      continue;
    }
    // Skipped whole, as the loop below would leave an empty argument in their place.
    if (a == "%i" || a == "%c" || a == "%k") continue;
    std::string t;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] != '%' || i + 1 >= a.size()) {
        t += a[i];
        continue;
      }
      const char c = a[++i];
      if (c == '%') {
        t += '%';
      } else if (c == 'f' || c == 'F' || c == 'u' || c == 'U') {
        t += fichero;
        nombrado = true;
      }
      // Other field codes are dropped.
    }
    r.push_back(t);
  }
  // A command that names no file gets it as last argument; an empty command stays empty, and
  // Arranca_Programa refuses it.
  if (!r.empty() && !nombrado) r.push_back(fichero);
  return r;
}

void Pon_Arranca_Programa(TArrancaPrograma arranca) { Arranca() = std::move(arranca); }

void Llena_Menu_Enviar_A(QMenu* menu, const std::string& carpeta, const std::string& fichero) {
  if (!menu) return;
  // Cleared before the file is tested, so without a file the menu ends up empty and not stale.
  menu->clear();
  if (fichero.empty()) return;
  for (TLanzadorEnviarA& l : Lanzadores_Enviar_A(carpeta)) {
    auto* a = new TMenuItemSendTo(menu, l);
    a->setText(QString::fromStdString(l.Nombre));
    if (const QIcon i = Icono_Lanzador(l.Icono); !i.isNull()) a->setIcon(i);
    // The file is captured by value, since the reference may be gone by the time of the click.
    QObject::connect(a, &QAction::triggered, a, [a, fichero] {
      Arranca_Programa(Argumentos_Lanzador(a->Lanzador.Exec, fichero));
    });
    menu->addAction(a);
  }
}
