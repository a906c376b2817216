// The attached files of a waypoint: the first file creates the container
// and hands it to the waypoint, a dropped path is taken whole, comments show
// after the name, Delete removes only a focused file, Garmin track symbols
// get their kind; and the 3D placement dialog edits and writes the object's
// ".matrix" file, which the 3D view reads back.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <string>

#include "Contenedor.h"
#include "Grid_util.h"
#include "Objeto3d_matriz.h"
#include "Unit_form_posicion_objeto_3d.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_frame_contenedor.h"

namespace {

// The answer Comenta hands back. Comenta takes no data of its own from the test, so this must be
// set before the action that asks the question.
std::string g_comentario;
// Answers just the file-comment question. For another prompt it returns false and leaves the text
// untouched, so a changed prompt makes the comment checks fail instead of passing by accident.
bool Comenta(const char* mensaje, const char*, DString& texto) {
  if (std::string(mensaje) != "Enter Comment for file") return false;
  texto = g_comentario.c_str();
  return true;
}

class Contenedor : public datos_test::Entorno {
 protected:
  // The question hook is set outside the fixture object, so it is cleared here; otherwise Comenta
  // would still answer in later tests.
  void TearDown() override {
    Pon_Pregunta_Texto(nullptr);
    datos_test::Entorno::TearDown();
  }
  // Reads the rows as displayed, in order, so a check on it covers the list and not the container
  // behind it.
  QStringList Textos(const TFrame_Contenedor& f) {
    QStringList l;
    for (int i = 0; i < f.ListViewFitxs->count(); ++i) l << f.ListViewFitxs->item(i)->text();
    return l;
  }
};

TEST(Tipo_Adjunto, GarminTrackSymbolsAreKindThree) {
  // Together the rows fix the rule: case and the kind of slash don't matter, the folder pair needs
  // something before it, and the extension must be bmp. The other paths give 0.
  const struct {
    const char* nombre;
    int tipo;
  } casos[] = {
      {"C:\\Program\\symbols\\garmintrack\\flag.BMP", 3},
      {"/opt/senderix/symbols/garmintrack/flag.bmp", 3},
      {"/opt/senderix/Symbols\\GarminTrack/flag.Bmp", 3},
      {"symbols\\garmintrack\\flag.bmp", 0},  // at the start: not a folder inside
      {"/opt/senderix/symbols/garmintrack/flag.png", 0},
      {"/home/fotos/cim.jpg", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(Tipo_Fichero_Adjunto(c.nombre), c.tipo) << c.nombre;
}

TEST_F(Contenedor, TheFirstDropCreatesTheContainerAndPathsAreTakenWhole) {
  TBaliza* b = Baliza("Cim");
  ASSERT_EQ(b->Adjuntos, nullptr);
  TFrame_Contenedor f;
  // The frame gets the address of the waypoint's pointer, which is how a container created later
  // can reach a waypoint that has none yet.
  f.Muestra(b, &b->Adjuntos);
  EXPECT_FALSE(f.Modificado);
  // Builds a path longer than 395 characters. The loop stops at 4 + 16 * 24 = 388, the suffix
  // makes it 403, the cut leaves 385 and the 12 characters of "/z/final.jpg" give 397.
  std::string largo = "/tmp";
  while (largo.size() < 380) largo += "/carpeta_de_nombre_largo";
  largo += "/foto_final.jpg";
  largo = largo.substr(0, 385) + "/z/final.jpg";
  ASSERT_GT(largo.size(), 395u);
  QMimeData datos;
  // The web address comes along to show that a URL that is not a local file is skipped: two URLs
  // go in and one element comes out.
  datos.setUrls({QUrl::fromLocalFile(QString::fromStdString(largo)), QUrl("http://example.org/a.jpg")});
  f.Suelta(&datos);
  ASSERT_NE(b->Adjuntos, nullptr);
  EXPECT_EQ(f.Contenedor(), b->Adjuntos);
  ASSERT_EQ(b->Adjuntos->Num_Elems(), 1);
  EXPECT_EQ(std::string(b->Adjuntos->Elem(0).Fichero.Texto()), largo);
  EXPECT_EQ(b->Adjuntos->Elem(0).Tipo_Fichero, 0);
  EXPECT_TRUE(f.Modificado);
  // The row shows the bare file name, while the element keeps the full path.
  EXPECT_EQ(Textos(f), QStringList{"final.jpg"});

  f.Anyade_Fichero("/opt/s/symbols/garmintrack/flag.BMP");
  EXPECT_EQ(b->Adjuntos->Elem(1).Tipo_Fichero, 3);
}

TEST_F(Contenedor, CommentsRemovalAndTheMenu) {
  TBaliza* b = Baliza("Cim");
  TFrame_Contenedor f;
  f.Muestra(b, &b->Adjuntos);
  f.Anyade_Fichero("/data/cim.jpg");
  f.Anyade_Fichero("/data/avio.3DS");
  EXPECT_EQ(f.BotAddFile->text().toStdString().substr(f.BotAddFile->text().size() - 2), "..");

  // Nothing focused: Delete and the menu entries do nothing.
  f.ListViewFitxs->setCurrentItem(nullptr);
  f.MenuRemoveClick();
  EXPECT_EQ(b->Adjuntos->Num_Elems(), 2);
  // The visibility of the entries is worked out from the focused row, so this is called again
  // after a change of focus and before the entries are checked.
  f.Prepara_Menu();
  EXPECT_FALSE(f.MenuRun->isVisible());
  EXPECT_FALSE(f.MenuRemove->isVisible());
  EXPECT_FALSE(f.MenuEditPos->isVisible());

  Pon_Pregunta_Texto(Comenta);
  g_comentario = "from the summit";
  f.ListViewFitxs->setCurrentRow(0);
  f.MenuEditCommentClick();
  EXPECT_EQ(b->Adjuntos->Elem(0).Descripcion, "from the summit");
  // The comment follows the name after one space; a file without a comment shows its name with no
  // trailing space.
  EXPECT_EQ(Textos(f), (QStringList{"cim.jpg from the summit", "avio.3DS"}));
  f.ListViewFitxs->setCurrentRow(0);
  f.Prepara_Menu();
  EXPECT_TRUE(f.MenuRun->isVisible());
  EXPECT_FALSE(f.MenuEditPos->isVisible());
  // The placement entry depends on the file: the .3DS row has it, upper-case extension included,
  // and the .jpg row does not.
  f.ListViewFitxs->setCurrentRow(1);
  f.Prepara_Menu();
  EXPECT_TRUE(f.MenuEditPos->isVisible());

  f.Muestra(b, &b->Adjuntos);
  f.ListViewFitxs->setCurrentRow(0);
  f.MenuRemoveClick();
  EXPECT_TRUE(f.Modificado);
  // Removing row 0 takes out element 0 as well, so the .3DS file moves from index 1 to index 0 in
  // both the container and the list.
  ASSERT_EQ(b->Adjuntos->Num_Elems(), 1);
  EXPECT_EQ(std::string(b->Adjuntos->Elem(0).Fichero.Texto()), "/data/avio.3DS");
  EXPECT_EQ(Textos(f), QStringList{"avio.3DS"});
}

TEST_F(Contenedor, ThePlacementDialogAddsATranslationRemovesAStepAndWritesTheFile) {
  test::Temp_Dir dir;
  const std::string objeto = dir.File("avio.3ds");
  // The data sits next to the object as "avio.3ds.matrix". Two heading lines come before the
  // steps, so these four lines give two rows: scale by 2, then turn 1.5 about z.
  test::Write_File(objeto + ".matrix", "header\nkind,x,y,z,value\nscale,0,0,0,2\nturn,0,0,1,1.5\n");
  TForm_Posicion_Objeto_3D d;
  d.Carga(TStringNomFitx(objeto));
  ASSERT_EQ(d.StringGridTransf->rowCount(), 2);
  EXPECT_EQ(d.StringGridTransf->item(0, 0)->text(), "Escalado");
  EXPECT_EQ(d.StringGridTransf->item(1, 0)->text(), "Giro");
  d.BotTranslacionClick();
  ASSERT_EQ(d.StringGridTransf->rowCount(), 3);
  EXPECT_EQ(d.StringGridTransf->item(2, 0)->text(), "Desplazamiento");
  // Removal acts on the current cell's row. With row 0 removed, Giro moves up from row 1 to row 0.
  d.StringGridTransf->setCurrentCell(0, 0);
  d.BotQuitarClick();
  ASSERT_EQ(d.StringGridTransf->rowCount(), 2);
  EXPECT_EQ(d.StringGridTransf->item(0, 0)->text(), "Giro");
  // Muestra reads the file again: the edits are made inside the dialog, OK
  // writes them, and the 3D view reads them back.
  QTimer::singleShot(0, &d, [&] {
    d.StringGridTransf->setCurrentCell(0, 0);
    d.BotQuitarClick();
    d.BotTranslacionClick();
    d.BotOk->click();
  });
  EXPECT_TRUE(d.Muestra(TStringNomFitx(objeto)));
  TObjeto3Dmatrix leido;
  ASSERT_TRUE(leido.Lee_Fichero(TStringNomFitx(objeto)));
  ASSERT_EQ(leido.Transformaciones.Num_Elems(), 2);
  EXPECT_EQ(leido.Transformaciones.Elem(0).Tipo, TTransformacionMat3D::Giro);
  EXPECT_DOUBLE_EQ(leido.Transformaciones.Elem(0).Vector.z, 1.0);
  EXPECT_DOUBLE_EQ(leido.Transformaciones.Elem(0).Valor, 1.5);
  EXPECT_EQ(leido.Transformaciones.Elem(1).Tipo, TTransformacionMat3D::Traslacion);

  // Cancel leaves the file as it was; a missing file gives one empty row.
  const std::string antes = test::Read_File(objeto + ".matrix");
  // The dialog now starts from the two steps just written. The added third one must be lost on
  // Cancel, hence the comparison of the whole file text.
  QTimer::singleShot(0, &d, [&] {
    d.BotTranslacionClick();
    d.BotCancel->click();
  });
  EXPECT_FALSE(d.Muestra(TStringNomFitx(objeto)));
  EXPECT_EQ(test::Read_File(objeto + ".matrix"), antes);
  d.Carga(TStringNomFitx(dir.File("nuevo.3di")));
  EXPECT_EQ(d.StringGridTransf->rowCount(), 1);
  // The empty row is there for editing only and does not count as a transformation.
  EXPECT_EQ(d.Transformaciones.Transformaciones.Num_Elems(), 0);
}

}  // namespace
