// The folder chooser over a generated folder tree, driven offscreen: the root
// of the folder given, the lazy reading of one level at a time, the hidden
// "." and "..", links that lead back up, the callback only once the dialog
// shows, OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Entorno_datos.h"
#include "Test_util.h"
#include "Unit_form_select_directory.h"

namespace {

namespace fs = std::filesystem;

// Call it before Selecciona(), which blocks: the timer fires inside the dialog's event loop. Each
// action ends with OK or Cancel so that the loop finishes. With `contexto` as the receiver, the
// call is dropped if the form is destroyed first.
void Al_Abrirse_Selector(QObject* contexto, std::function<void()> usuario) { QTimer::singleShot(0, contexto, std::move(usuario)); }

class SelectDirectory : public ::testing::Test {
 protected:
  // Builds two separate trees, "mapas" and "otros", with one plain file among the folders and a
  // link in "sur" that points up to "mapas".
  void SetUp() override {
    test::Carga_Idioma();
    raiz = dir.File("mapas");
    for (const char* c : {"mapas/norte/alpes/valle", "mapas/norte/pirineo", "mapas/sur", "mapas/sur/sierra",
                          "otros/lejos"})
      fs::create_directories(dir.File(c));
    test::Write_File(dir.File("mapas/norte/hoja.imp"), "x");
    // A link back to the root: reached once, never entered again.
    fs::create_directory_symlink(raiz, dir.File("mapas/sur/arriba"));
  }
  // The order matters to the tests: "mapas" is root 0 and "otros" is root 1.
  Vector<DString> Raices() {
    Vector<DString> r(2, 2);
    r.Inserta(DString(raiz.c_str()));
    r.Inserta(DString(dir.File("otros").c_str()));
    return r;
  }
  // A null node gives an empty list, so a missing folder shows as a failed comparison instead of a
  // crash.
  static std::vector<std::string> Hijos(QTreeWidgetItem* n) {
    std::vector<std::string> h;
    for (int i = 0; n && i < n->childCount(); ++i) h.push_back(n->child(i)->text(0).toStdString());
    return h;
  }

  test::Temp_Dir dir;
  std::string raiz;
};

// The cases compare strict containment: a root does not contain itself, and an empty root contains
// nothing. "/data/mapas2" starts with the same text as "/data/mapas" but has no separator after
// it, so it is outside, while "/" already ends in one and contains "/data".
TEST_F(SelectDirectory, SubfolderTestIgnoresCaseAndAcceptsBothSeparators) {
  struct Caso {
    const char *raiz, *carpeta;
    bool dentro;
  } casos[] = {
      {"/data/Mapas", "/data/mapas/norte", true},   {"/data/mapas/", "/DATA/MAPAS\\norte", true},
      {"/data/mapas", "/data/mapas", false},        {"/data/mapas", "/data/mapas2", false},
      {"/data/mapas", "/data", false},              {"/", "/data", true},
      {"", "/data", false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TForm_SelectDirectory::Es_Subcarpeta(c.raiz, c.carpeta), c.dentro) << c.raiz << " " << c.carpeta;
}

TEST_F(SelectDirectory, DeepFolderReadsOnlyTheLevelsOnItsPathAndOkReturnsIt) {
  TForm_SelectDirectory f;
  std::vector<std::string> avisadas;
  // Goes in as the folder to open and comes back as the folder accepted.
  TStringNomFitx carpeta(dir.File("mapas/norte/alpes/valle").c_str());
  Al_Abrirse_Selector(&f, [&] {
    QTreeWidgetItem* actual = f.TreeViewCarpetas->currentItem();
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(TForm_SelectDirectory::Ruta_Nodo(actual), dir.File("mapas/norte/alpes/valle"));
    // Root, norte, alpes and valle itself: sur and pirineo were never read.
    EXPECT_EQ(f.Lecturas(), 4);
    QTreeWidgetItem* r = f.TreeViewCarpetas->topLevelItem(0);
    EXPECT_EQ(Hijos(r), (std::vector<std::string>{"norte", "sur"}));
    QTreeWidgetItem* sur = r->child(1);
    // A folder not read yet holds one child with this text, which gives it an expander; the real
    // children take its place on reading.
    EXPECT_EQ(Hijos(sur), std::vector<std::string>{"provisional"});
    // Selecting the starting folder while the dialog opens is not reported to the callback,
    // although valle is already current.
    EXPECT_TRUE(avisadas.empty());
    // The user moves to pirineo: told at once.
    QTreeWidgetItem* pirineo = f.Busca_Nodo(dir.File("mapas/norte/pirineo").c_str());
    ASSERT_NE(pirineo, nullptr);
    // Notifies through the callback before it returns, so the folder is recorded by the time OK is
    // pressed.
    f.TreeViewCarpetas->setCurrentItem(pirineo);
    f.BotOk->click();
  });
  ASSERT_TRUE(f.Selecciona("Carpetas", "Elija", carpeta, Raices(),
                           [&](void* u, const char* c) {
                             // The last argument of Selecciona() comes back unchanged as the
                             // callback's first.
                             EXPECT_EQ(u, &avisadas);
                             avisadas.emplace_back(c);
                           },
                           &avisadas));
  EXPECT_EQ(std::string(carpeta.Texto()), dir.File("mapas/norte/pirineo"));
  EXPECT_EQ(avisadas, std::vector<std::string>{dir.File("mapas/norte/pirineo")});
  EXPECT_EQ(f.windowTitle().toStdString(), "Carpetas");
}

TEST_F(SelectDirectory, FolderOutsideEveryRootOpensTheFirstWithNothingSelectedAndCancelKeepsIt) {
  TForm_SelectDirectory f;
  // This folder is not created, and its path lies under neither root.
  const std::string fuera = dir.File("sin_raiz");
  TStringNomFitx carpeta(fuera.c_str());
  int avisos = 0;
  Al_Abrirse_Selector(&f, [&] {
    EXPECT_EQ(f.ComboBoxCarpetas->currentIndex(), 0);
    EXPECT_EQ(f.ComboBoxCarpetas->count(), 2);
    EXPECT_EQ(f.TreeViewCarpetas->currentItem(), nullptr);
    EXPECT_EQ(f.TreeViewCarpetas->topLevelItem(0)->text(0).toStdString(), raiz);
    // Another root rebuilds the tree on it.
    f.ComboBoxCarpetas->setCurrentIndex(1);
    EXPECT_EQ(Hijos(f.TreeViewCarpetas->topLevelItem(0)), std::vector<std::string>{"lejos"});
    // The single notice expected at the end comes from this selection; switching the root on its
    // own sends none.
    f.TreeViewCarpetas->setCurrentItem(f.TreeViewCarpetas->topLevelItem(0)->child(0));
    f.BotCancel->click();
  });
  EXPECT_FALSE(f.Selecciona("c", "m", carpeta, Raices(), [&](void*, const char*) { ++avisos; }, nullptr));
  // Cancel discards the selection of lejos made above, and the caller's text stays as it was.
  EXPECT_EQ(std::string(carpeta.Texto()), fuera);
  EXPECT_EQ(avisos, 1);
}

TEST_F(SelectDirectory, SecondRootIsChosenByTheFolderAndLeafShowsExpanderUntilOpened) {
  TForm_SelectDirectory f;
  // The root has to be recognised by comparing text without regard to case. Es_Subcarpeta() alone
  // would not find it, since a root is not its own subfolder.
  TStringNomFitx carpeta(dir.File("OTROS").c_str());  // the root itself, another case
  Al_Abrirse_Selector(&f, [&] {
    EXPECT_EQ(f.Indice_Raiz(), 1);
    QTreeWidgetItem* lejos = f.TreeViewCarpetas->topLevelItem(0)->child(0);
    ASSERT_NE(lejos, nullptr);
    EXPECT_EQ(lejos->childCount(), 1);  // the provisional child: an expander
    // Expanding triggers the reading. "lejos" has no subfolders, so the provisional child goes and
    // nothing replaces it.
    lejos->setExpanded(true);
    EXPECT_EQ(lejos->childCount(), 0);
    f.BotOk->click();
  });
  // The callback may be null here: the action selects no other folder, so there is nothing to
  // report.
  EXPECT_TRUE(f.Selecciona("c", "m", carpeta, Raices(), nullptr, nullptr));
}

TEST_F(SelectDirectory, DotEntriesNeverShowAndALinkBackUpIsNotEnteredAgain) {
  TForm_SelectDirectory f;
  TStringNomFitx carpeta(dir.File("mapas/sur").c_str());
  Al_Abrirse_Selector(&f, [&] {
    QTreeWidgetItem* sur = f.Busca_Nodo(dir.File("mapas/sur").c_str());
    ASSERT_NE(sur, nullptr);
    // "arriba" leads back to the root, an ancestor: left out.
    EXPECT_EQ(Hijos(sur), std::vector<std::string>{"sierra"});
    // Walks the nodes loaded so far, including provisional ones, without expanding any, so folders
    // not yet read stay unread.
    std::vector<QTreeWidgetItem*> pila{f.TreeViewCarpetas->topLevelItem(0)};
    while (!pila.empty()) {
      QTreeWidgetItem* n = pila.back();
      pila.pop_back();
      EXPECT_NE(n->text(0), ".");
      EXPECT_NE(n->text(0), "..");
      for (int i = 0; i < n->childCount(); ++i) pila.push_back(n->child(i));
    }
    f.BotCancel->click();
  });
  f.Selecciona("c", "m", carpeta, Raices(), nullptr, nullptr);
}

TEST_F(SelectDirectory, Screenshot) {
  TForm_SelectDirectory f;
  TStringNomFitx carpeta(dir.File("mapas/norte").c_str());
  QImage imagen;
  Al_Abrirse_Selector(&f, [&] {
    // Grabbed while the dialog is open and filled, before Cancel closes it; a null image
    // afterwards means the action did not run.
    imagen = f.grab().toImage();
    f.BotCancel->click();
  });
  f.Selecciona("Map frames", "Folder of the maps whose frames are drawn", carpeta, Raices(), nullptr, nullptr);
  ASSERT_FALSE(imagen.isNull());
  EXPECT_GT(imagen.width(), 200);
  // The picture is written to disk only when this variable names a folder; the size checks run in
  // either case.
  if (const char* salida = std::getenv("SENDERIX_CAPTURAS"))
    imagen.save(QString::fromStdString(std::string(salida) + "/select_directory.png"));
}

}  // namespace
