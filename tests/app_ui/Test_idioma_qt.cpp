// What Qt itself shows follows the program's language: in Spanish its file
// dialogs read Spanish (from Qt's translations, where the system has them)
// and the message boxes' Yes and No are the language file's; back in
// English both read English again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

#include "Idioma_cargado.h"
#include "Idioma_gps.h"
#include "Idioma_qt.h"
#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Programa_prueba.h"
#include "Test_util.h"

namespace {

class IdiomaQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    idioma_ = Idioma_Def_GPS.Idioma();
    previo_ = plat::Current_Dialog_Handler();
    plat::Install_Qt_Platform(*qApp);
    Instala_Idioma_Qt();
  }
  void TearDown() override {
    Pon_Al_Cargar_Idioma(nullptr);
    Carga(idioma_);
    Aplica_Idioma_Qt(0);
    plat::Set_Box_Button_Texts({});
    plat::Set_Dialog_Handler(previo_);
  }
  static void Carga(int idioma) {
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, error)) << error.Texto();
  }
  // The texts of a Yes/No box's buttons as shown, by answer; the box is
  // answered No.
  static std::map<int, std::string> Botones_Caja() {
    std::map<int, std::string> vistos;
    QTimer::singleShot(0, qApp, [&] {
      auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caja) return;
      if (auto* b = caja->button(QMessageBox::Yes)) vistos[plat::IDYES] = b->text().toStdString();
      if (auto* b = caja->button(QMessageBox::No)) {
        vistos[plat::IDNO] = b->text().toStdString();
        b->click();
      }
    });
    EXPECT_EQ(plat::Message_Box("?", "Senderix", plat::MB_YESNO | plat::MB_ICONQUESTION), plat::IDNO);
    return vistos;
  }
  // A save dialog without a title, as the program prepares it: its title
  // and the caption of its file name field.
  static std::pair<std::string, std::string> Dialogo_Guardar() {
    plat::File_Dialog_Request p;
    p.mode = plat::File_Dialog_Request::Save;
    QFileDialog d;
    plat::Qt_Prepara_File_Dialog(d, p);
    auto* etiqueta = d.findChild<QLabel*>("fileNameLabel");
    return {d.windowTitle().toStdString(), etiqueta ? etiqueta->text().toStdString() : ""};
  }
  std::shared_ptr<plat::Dialog_Handler> previo_;
  int idioma_ = 0;
};

}  // namespace

TEST_F(IdiomaQt, QtsOwnTextsFollowTheLanguageLoaded) {
  EXPECT_STREQ(Codigo_Qt_Idioma(0), "en");
  EXPECT_STREQ(Codigo_Qt_Idioma(1), "es");
  EXPECT_EQ(Codigo_Qt_Idioma(-1), nullptr);

  Carga(1);
  EXPECT_EQ(Botones_Caja(), (std::map<int, std::string>{{plat::IDYES, "&Sí"}, {plat::IDNO, "&No"}}));
  const bool traducciones =
      QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_es.qm") ||
      QFileInfo::exists("/usr/share/qt6/translations/qtbase_es.qm");
  if (traducciones) {
    EXPECT_TRUE(Aplica_Idioma_Qt(1));
    EXPECT_EQ(Dialogo_Guardar(), (std::pair<std::string, std::string>{"Guardar como", "&Nombre de fichero:"}));
  } else {
    std::printf("Qt's Spanish translations (qt6-translations-l10n) are not installed: the file dialog stays English\n");
  }

  Carga(0);
  EXPECT_EQ(Botones_Caja(), (std::map<int, std::string>{{plat::IDYES, "&Yes"}, {plat::IDNO, "&No"}}));
  EXPECT_EQ(Dialogo_Guardar(), (std::pair<std::string, std::string>{"Save As", "File &name:"}));
}
