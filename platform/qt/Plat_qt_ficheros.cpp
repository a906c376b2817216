// The file dialog and the text question of the Qt binding. Qt's own file
// dialog, not the desktop's: it matches patterns without regard to letter case
// (a "DAY1.IGC" is listed under "*.igc") and its filter list is the one we
// give, so the selected entry maps back to the caller's by position.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

#include "Plat_qt.h"

namespace plat {

namespace {

// "Desc" and "*.a *.b" -> "Desc (*.a *.b)": Qt takes the patterns from the
// last parentheses of the text, so a description's own list stays visible
// but has no effect.
QString Texto_Filtro(const std::pair<std::string, std::string>& f) {
  QString patrones = QString::fromStdString(f.second).simplified();
  if (patrones.isEmpty()) patrones = "*";
  return QString::fromStdString(f.first) + " (" + patrones + ")";
}

// The extension a save dialog completes a bare name with: the entry's first
// pattern when it names one extension.
QString Sufijo_Filtro(const std::pair<std::string, std::string>& f) {
  const QString primero = QString::fromStdString(f.second).simplified().section(' ', 0, 0);
  if (!primero.startsWith("*.")) return QString();
  const QString ext = primero.mid(2);
  if (ext.isEmpty() || ext.contains('*') || ext.contains('?') || ext.contains('[')) return QString();
  return ext;
}

// A name the dialog completed with the entry's suffix ("peaks.GPX") where
// the folder holds the file under another case of it ("peaks.gpx"): the one
// file meant, not a second one beside it. Two such files leave the name.
QString Nombre_Existente(const QString& f) {
  const QFileInfo i(f);
  if (i.exists() || i.suffix().isEmpty()) return f;
  const QDir carpeta = i.dir();
  QString hallado;
  for (const QFileInfo& o : carpeta.entryInfoList(QDir::Files | QDir::Hidden)) {
    if (o.completeBaseName() != i.completeBaseName() || o.suffix().compare(i.suffix(), Qt::CaseInsensitive) != 0)
      continue;
    if (!hallado.isEmpty()) return f;
    hallado = o.filePath();
  }
  return hallado.isEmpty() ? f : hallado;
}

}  // namespace

void Qt_Prepara_File_Dialog(QFileDialog& dialogo, const File_Dialog_Request& request) {
  dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
  dialogo.setOption(QFileDialog::ReadOnly, false);
  const bool guardar = request.mode == File_Dialog_Request::Save ||
                       request.mode == File_Dialog_Request::Save_Existing;
  // A request without a title gets Qt's own for its kind, in the language
  // of Qt's translations: never a window without a title.
  const QString titulo = QString::fromStdString(request.title).remove(QChar('&')).trimmed();
  dialogo.setWindowTitle(!titulo.isEmpty() ? titulo : guardar ? QFileDialog::tr("Save As") : QFileDialog::tr("Open"));
  dialogo.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  switch (request.mode) {
    case File_Dialog_Request::Open_Several: dialogo.setFileMode(QFileDialog::ExistingFiles); break;
    case File_Dialog_Request::Save: dialogo.setFileMode(QFileDialog::AnyFile); break;
    default: dialogo.setFileMode(QFileDialog::ExistingFile); break;
  }
  dialogo.setOption(QFileDialog::DontConfirmOverwrite, request.mode != File_Dialog_Request::Save);

  QStringList filtros;
  for (const auto& f : request.filters) filtros << Texto_Filtro(f);
  if (!filtros.isEmpty()) dialogo.setNameFilters(filtros);
  QComboBox* combo = dialogo.findChild<QComboBox*>("fileTypeCombo");
  const std::vector<std::pair<std::string, std::string>> entradas = request.filters;
  auto aplica_sufijo = [&dialogo, entradas, guardar](int i) {
    if (guardar && i >= 0 && i < int(entradas.size())) dialogo.setDefaultSuffix(Sufijo_Filtro(entradas[size_t(i)]));
  };
  const int inicial = request.selected_filter;
  if (inicial >= 0 && inicial < filtros.size()) {
    // Two entries that read alike have the same patterns: the first applies
    // them, and the combo shows the entry asked for.
    dialogo.selectNameFilter(filtros[inicial]);
    if (combo) combo->setCurrentIndex(inicial);
    aplica_sufijo(inicial);
  }
  if (combo) QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &dialogo, aplica_sufijo);

  if (!request.folder.empty() && QFileInfo(QString::fromStdString(request.folder)).isDir())
    dialogo.setDirectory(QString::fromStdString(request.folder));
  if (!request.file_name.empty()) dialogo.selectFile(QString::fromStdString(request.file_name));
}

bool Qt_Resultado_File_Dialog(const QFileDialog& dialogo, File_Dialog_Result& result) {
  const QStringList elegidos = dialogo.selectedFiles();
  if (elegidos.isEmpty()) return false;
  const bool guardar = dialogo.acceptMode() == QFileDialog::AcceptSave;
  for (const QString& f : elegidos)
    result.files.push_back(QDir::cleanPath(guardar ? Nombre_Existente(f) : f).toStdString());
  const QComboBox* combo = dialogo.findChild<QComboBox*>("fileTypeCombo");
  int indice = combo ? combo->currentIndex() : -1;
  if (indice < 0) indice = int(dialogo.nameFilters().indexOf(dialogo.selectedNameFilter()));
  result.filter = indice;
  return true;
}

bool Qt_File_Dialog(QWidget* parent, const File_Dialog_Request& request, File_Dialog_Result& result) {
  QFileDialog dialogo(parent);
  Qt_Prepara_File_Dialog(dialogo, request);
  if (dialogo.exec() != QDialog::Accepted) return false;
  return Qt_Resultado_File_Dialog(dialogo, result);
}

namespace {
Text_Question& Pregunta_Texto_Programa() {
  static Text_Question pregunta;
  return pregunta;
}
}  // namespace

void Set_Text_Question(Text_Question question) { Pregunta_Texto_Programa() = std::move(question); }

bool Qt_Input_Query(QWidget* parent, const std::string& caption, const std::string& prompt,
                    std::string& value) {
  if (Pregunta_Texto_Programa()) return Pregunta_Texto_Programa()(caption, prompt, value);
  bool ok = false;
  const QString texto =
      QInputDialog::getText(parent, QString::fromStdString(caption), QString::fromStdString(prompt),
                            QLineEdit::Normal, QString::fromStdString(value), &ok);
  if (!ok) return false;
  value = texto.toStdString();
  return true;
}

}  // namespace plat
