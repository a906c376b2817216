/*
 * Brings the texts Qt shows by itself into the language of the language file. The hook set by
 * Instala_Idioma_Qt runs Aplica_Idioma_Qt at each load, which renews the message-box buttons,
 * drops the translator in use and then looks for one for the new language. The translator pointer
 * is shared between calls, so at most one translator from here is installed at a time.
 */
#include "Idioma_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <iterator>
#include <map>
#include <string>

#include "Idioma_cargado.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Utiles_varios.h"

namespace {

// The translator of the language in use, owned by the application object.
QTranslator* g_traductor = nullptr;

// In the order of the languages of the language file.
constexpr const char* kCodigos[] = {"en", "es", "fr", "it", "de", "ja"};

void Pon_Textos_Botones() {
  std::map<int, std::string> textos;
  auto pon = [&textos](int id, const TIdiomaLinea* linea) {
    // A missing or empty text is left out of the table, not passed on as a blank label.
    if (linea && !linea->Texto.Es_Vacia()) textos[id] = linea->Texto.Texto();
  };
  pon(plat::IDOK, Idioma_Windows.Aceptar);
  pon(plat::IDCANCEL, Idioma_Windows.Cancelar);
  pon(plat::IDYES, Idioma_Windows.Si);
  pon(plat::IDNO, Idioma_Windows.No);
  plat::Set_Box_Button_Texts(std::move(textos));
}

}  // namespace

const char* Codigo_Qt_Idioma(int idioma) {
  return idioma >= 0 && idioma < int(std::size(kCodigos)) ? kCodigos[idioma] : nullptr;
}

bool Aplica_Idioma_Qt(int idioma) {
  Pon_Textos_Botones();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // The old translator goes first, so a failed change leaves Qt in English, not in the previous
  // language.
  if (g_traductor) {
    QCoreApplication::removeTranslator(g_traductor);
    delete g_traductor;
    g_traductor = nullptr;
  }
  const char* codigo = Codigo_Qt_Idioma(idioma);
  // Qt's own texts are English.
  if (codigo && std::string(codigo) == "en") return true;
  if (!codigo) return false;
  auto* traductor = new QTranslator(app);
  // Language 2 has the code "fr" and so loads qtbase_fr from the first folder that has it.
  const QString nombre = QStringLiteral("qtbase_") + QString::fromLatin1(codigo);
  for (const QString& carpeta :
       {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral("/usr/share/qt6/translations")}) {
    if (traductor->load(nombre, carpeta)) {
      g_traductor = traductor;
      QCoreApplication::installTranslator(traductor);
      return true;
    }
  }
  delete traductor;
  Traza((std::string("Qt's translations ") + nombre.toStdString() + ".qm are not installed: its dialogs stay English")
            .c_str());
  return false;
}

void Instala_Idioma_Qt() {
  Pon_Al_Cargar_Idioma([](int idioma) { Aplica_Idioma_Qt(idioma); });
  // A language loaded before: brought now.
  if (Idioma_Def_GPS.Num_Secciones() > 0) Aplica_Idioma_Qt(Idioma_Def_GPS.Idioma());
}
