// The keys, buttons and menus page, the key selection dialog and the
// submenu editor, driven offscreen as a user drives them: drops carrying the
// row they began at, buttons, keys typed into the key dialog, and the boxes
// they answer with. The sets are the program's own, restored after each test.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QKeySequenceEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "Cjtos_comandas.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Programa_prueba.h"
#include "Unit_form_seleccionar_tecla.h"
#include "Unit_frame_opciones_teclas.h"
#include "Vector_comandas.h"

namespace {

// Works the page that edits the program's command sets as a user would, then reads the sets to see
// what changed. The page writes straight into the sets returned by Cjto_Comandas, so a test
// usually fills or empties one, builds the page with Pagina, acts on its lists and buttons and
// looks at the same set again. Dialogs that block are answered from inside, the key dialog by a
// step queued with Con_Dialogo_Tecla and the submenu editor through Al_Mostrar, while message
// boxes collect in cajas. Sets and static hooks outlive a test, so the fixture restores them.
class OpcionesTeclas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    DString error;
    // The tests compare box texts word for word, so language 0 must be the one in use.
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
    Carga_Cjtos_Comandas_Inicio();
  }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    // These are the sets the tests below edit. A test that changes another one has to add it here,
    // or its edits would reach the tests that follow.
    for (int t : {Cjto_Botones, Cjto_Teclas, Cjto_Teclas3D, Cjto_Principal}) {
      auto copia = std::make_unique<TVectorComandas>();
      copia->Copia(*Cjto_Comandas(t));
      copias.emplace_back(t, std::move(copia));
    }
  }
  // The sets are refilled in place, so the objects Cjto_Comandas returns stay the same. Fichero is
  // restored too because one test points it at a path that cannot be written.
  void TearDown() override {
    for (auto& [t, copia] : copias) {
      TVectorComandas* c = Cjto_Comandas(t);
      c->Items.Vacia();
      c->Anade_Copias(*copia);
      c->Fichero = copia->Fichero;
      c->Modificado = false;
    }
    TFrame_Opciones_Teclas::Pregunta_Texto = pregunta_;
    TForm_Edit_Submenu::Al_Mostrar = nullptr;
    cajas->Quita();
  }
  // The page gets the address of cambiado, which must outlive it; as a member of the fixture it
  // does. It is shown at a fixed size because the drops need rows that have been laid out.
  std::unique_ptr<TFrame_Opciones_Teclas> Pagina(int tipo) {
    auto p = std::make_unique<TFrame_Opciones_Teclas>(nullptr, &cambiado, tipo);
    p->resize(700, 500);
    p->show();
    p->Rellena();
    return p;
  }
  // Turns a command id into its row in the list of available commands, or -1 if the page does not
  // offer it for the current set.
  static int Fila_Disponible(TFrame_Opciones_Teclas& p, int id) {
    for (int i = 0; i < p.ListBoxDisponibles->count(); ++i)
      if (p.Comanda_Disponible(i) == id) return i;
    return -1;
  }
  // A drop of row `fila` of `origen` onto `destino` at its row `en` (-1 below the last).
  static void Suelta(TListBoxArrastre* origen, int fila, TListBoxArrastre* destino, int en) {
    // The events only borrow the data, so it is owned here and must live until the drop has been
    // handled.
    std::unique_ptr<QMimeData> datos(origen->Datos_Arrastre(fila));
    // Two pixels above the lower edge, which is below the last row as long as the rows do not fill
    // the list.
    QPoint p(5, destino->viewport()->height() - 2);
    if (en >= 0) p = destino->visualItemRect(destino->item(en)).center();
    // As a drag does: it enters (the list becomes the drop target), then drops.
    QDragEnterEvent entra(p, Qt::MoveAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget of a scrolling list that receives drops.
    QCoreApplication::sendEvent(destino->viewport(), &entra);
    QDropEvent e(QPointF(p), Qt::MoveAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(destino->viewport(), &e);
  }
  // Runs `paso` once the key dialog is shown.
  static void Con_Dialogo_Tecla(std::function<void(TForm_Seleccionar_Tecla&)> paso) {
    auto intento = std::make_shared<std::function<void()>>();
    *intento = [paso, intento] {
      TForm_Seleccionar_Tecla& f = TForm_Seleccionar_Tecla::Instancia();
      // The first attempt may run before the dialog is on screen, so it tries again every 5 ms
      // until it is.
      if (!f.isVisible()) {
        QTimer::singleShot(5, *intento);
        return;
      }
      paso(f);
      *intento = nullptr;
    };
    // Only queues the step, so it has to be called before the action that opens the dialog; the
    // event loop of the dialog then runs it.
    QTimer::singleShot(0, *intento);
  }
  std::vector<std::string> Textos() const {
    std::vector<std::string> r;
    for (const auto& c : cajas->Vistas) r.push_back(c.texto);
    return r;
  }

  // The page sets this to 1 on an edit. It is a flag and not a count: two additions still leave 1.
  uint8_t cambiado = 0;
  std::shared_ptr<prueba::Cajas> cajas;
  std::vector<std::pair<int, std::unique_ptr<TVectorComandas>>> copias;
  // Taken when the fixture is built, before a test can replace the question, so TearDown puts back
  // the one that was in force.
  std::function<bool(const QString&, const QString&, QString&)> pregunta_ = TFrame_Opciones_Teclas::Pregunta_Texto;
};

TEST_F(OpcionesTeclas, AddingCommandsToTheButtonsSet) {
  auto p = Pagina(Cjto_Botones);
  EXPECT_EQ(p->Tipo(), Cjto_Botones);
  EXPECT_EQ(p->ComboBoxBotones->count(), 18);
  EXPECT_EQ(p->ComboBoxBotones->itemData(p->ComboBoxBotones->currentIndex()).toInt(), Cjto_Botones);
  TVectorComandas& c = *Cjto_Comandas(Cjto_Botones);
  c.Items.Vacia();
  // The set was emptied behind the page's back, and the list shows that only after it is filled
  // again.
  p->Rellena();
  ASSERT_EQ(p->ListBoxBotones->count(), 0);
  // The separator may come twice.
  const int sep = Fila_Disponible(*p, 10);
  ASSERT_GE(sep, 0);
  Suelta(p->ListBoxDisponibles, sep, p->ListBoxBotones, -1);
  Suelta(p->ListBoxDisponibles, sep, p->ListBoxBotones, -1);
  EXPECT_EQ(c.Num_Elems(), 2);
  EXPECT_EQ(cambiado, 1);
  EXPECT_TRUE(c.Modificado);
  // 101 twice: the box, nothing added.
  const int zoom = Fila_Disponible(*p, 101);
  // A command that is not offered gives -1, which would make the clicks below act on no row.
  ASSERT_GE(zoom, 0);
  p->ListBoxDisponibles->setCurrentRow(zoom);
  p->BotSeleccionar->click();
  EXPECT_EQ(c.Num_Elems(), 3);
  EXPECT_EQ(c.Elem(2).Id, 101);
  // Dropped on row 0: inserted there.
  const int otro = Fila_Disponible(*p, 102);
  Suelta(p->ListBoxDisponibles, otro, p->ListBoxBotones, 0);
  EXPECT_EQ(c.Elem(0).Id, 102);
  // The new item is selected where it was dropped, and the Up and Down steps start from that
  // selection.
  EXPECT_EQ(p->ListBoxBotones->currentRow(), 0);
  // The list of available commands still has 101 selected, so this click asks for it a second
  // time.
  p->BotSeleccionar->click();
  EXPECT_EQ(Textos(), std::vector<std::string>{"This command was already selected."});
  // The set is now 102, 10, 10, 101: the refused command left it at four items.
  EXPECT_EQ(c.Num_Elems(), 4);

  // A new item of version 640 shows it first.
  c.Elem(0).Version_Novedad = 640;
  // The version prefix is part of the row text, which is made when the list is filled.
  p->Rellena();
  EXPECT_TRUE(QString::fromUtf8(p->IconosBotones.Texto(0).Texto()).startsWith("(v640) "));

  // Up on the first row and down on the last do nothing; otherwise they swap.
  p->ListBoxBotones->setCurrentRow(0);
  p->BotSubir->click();
  EXPECT_EQ(c.Elem(0).Id, 102);
  p->BotBajar->click();
  EXPECT_EQ(c.Elem(1).Id, 102);
  // The selection moves along with the item, so pressing Down again would carry the same command
  // further.
  EXPECT_EQ(p->ListBoxBotones->currentRow(), 1);
  p->ListBoxBotones->setCurrentRow(3);
  p->BotBajar->click();
  EXPECT_EQ(c.Elem(3).Id, 101);
}

TEST_F(OpcionesTeclas, DraggingBackRemovesTheFirstItemOfThatId) {
  TVectorComandas& c = *Cjto_Comandas(Cjto_Botones);
  c.Items.Vacia();
  c.Anyade_Comanda(102);
  c.Anyade_Comanda(10);
  c.Anyade_Comanda(102);
  // Marks the second 102, since the ids alone could not tell which of the two was removed.
  c.Elem(2).Parametro = "last";
  auto p = Pagina(Cjto_Botones);
  // Row 2 is dragged, but the removal goes by id and takes the first match: 102, 10, 102 becomes
  // 10 and the marked 102.
  Suelta(p->ListBoxBotones, 2, p->ListBoxDisponibles, 0);
  ASSERT_EQ(c.Num_Elems(), 2);
  EXPECT_EQ(c.Elem(0).Id, 10);
  EXPECT_STREQ(c.Elem(1).Parametro.Texto(), "last");
  // The Delete key removes the selected row.
  p->ListBoxBotones->setCurrentRow(0);
  QKeyEvent borra(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // Sent directly to the list, so the result does not depend on which widget has the focus.
  QCoreApplication::sendEvent(p->ListBoxBotones, &borra);
  ASSERT_EQ(c.Num_Elems(), 1);
  EXPECT_EQ(c.Elem(0).Id, 102);
}

// Follows a key from the dialog into the set. A code is the key plus 0x2000 for Shift, 0x4000 for
// Ctrl and 0x8000 for Alt, so Shift+F2 is 0x2071.
TEST_F(OpcionesTeclas, KeysAreAskedCheckedAndShown) {
  TVectorComandas& teclas = *Cjto_Comandas(Cjto_Teclas);
  teclas.Items.Vacia();
  teclas.Elem(teclas.Anyade_Comanda(102)).Tecla = 0x4000 | 0x70;  // Ctrl+F1
  auto p = Pagina(Cjto_Teclas);
  // A row holds the key text, a tab and the rest; section keeps what comes before the tab.
  EXPECT_EQ(QString::fromUtf8(p->IconosBotones.Texto(0).Texto()).section('\t', 0, 0), "Ctrl+F1");
  // F1 is refused, the key in use too, then Shift+F2 is taken.
  Con_Dialogo_Tecla([](TForm_Seleccionar_Tecla& f) {
    EXPECT_FALSE(f.BotonPocket->isVisible());
    // A refused OK leaves the dialog open, so the three attempts happen in a single opening.
    f.Pon_Valor(0x70);
    f.BotOkClick();
    f.Pon_Valor(0x4000 | 0x70);
    f.BotOkClick();
    // A key typed into the control.
    f.HotKeyTecla->setKeySequence(QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key_F2)));
    EXPECT_EQ(f.Valor(), 0x2071);
    f.BotOkClick();
  });
  ASSERT_TRUE(p->Anyade_Comanda(Fila_Disponible(*p, 101), -1));
  // The two refusals appear in the order of the attempts, and the accepted key adds no box.
  EXPECT_EQ(Textos(), (std::vector<std::string>{"Error, This key cannot be used.", "Error, This key is in use!."}));
  ASSERT_EQ(teclas.Num_Elems(), 2);
  EXPECT_EQ(teclas.Elem(1).Tecla, 0x2071);
  EXPECT_EQ(QString::fromUtf8(p->IconosBotones.Texto(1).Texto()).section('\t', 0, 0), "Shift+F2");
  // Cancelled: nothing added.
  Con_Dialogo_Tecla([](TForm_Seleccionar_Tecla& f) { f.BotCancel->click(); });
  EXPECT_FALSE(p->Anyade_Comanda(Fila_Disponible(*p, 103), -1));
  EXPECT_EQ(teclas.Num_Elems(), 2);
  // Changing an item's own key: its key is not in use for itself.
  p->ListBoxBotones->setCurrentRow(0);
  Con_Dialogo_Tecla([](TForm_Seleccionar_Tecla& f) {
    // The dialog opens on the item's present key, and OK gives the same one back unchanged.
    EXPECT_EQ(f.Valor(), 0x4070);
    f.BotOkClick();
  });
  cajas->Vistas.clear();
  p->Cambia_Tecla_Seleccionado();
  EXPECT_TRUE(cajas->Vistas.empty());

  // The 3D keys take any key.
  p->Cambia_Cjto(p->ComboBoxBotones->findData(Cjto_Teclas3D));
  EXPECT_EQ(p->Tipo(), Cjto_Teclas3D);
  Cjto_Comandas(Cjto_Teclas3D)->Items.Vacia();
  // Choosing the same set again fills the list anew after it was emptied directly.
  p->Cambia_Cjto(p->ComboBoxBotones->findData(Cjto_Teclas3D));
  Con_Dialogo_Tecla([](TForm_Seleccionar_Tecla& f) {
    f.Pon_Valor(0x70);
    f.BotOkClick();
  });
  const int fila = p->ListBoxDisponibles->count() > 0 ? 0 : -1;
  ASSERT_TRUE(p->Anyade_Comanda(fila, -1));
  // F1 alone was refused for the ordinary keys, but this set accepts it.
  EXPECT_EQ(Cjto_Comandas(Cjto_Teclas3D)->Elem(0).Tecla, 0x70);
  EXPECT_EQ(cajas->Vistas.size(), 0u);
}

TEST_F(OpcionesTeclas, PocketKeysAndTheirTexts) {
  TForm_Seleccionar_Tecla f;
  // Choices above 0 count up from 192, so 4 gives 196 and the button shows its name. Choice 0 is
  // the exception, with code 13 and the plain button text.
  f.Elige_Pocket(4);
  EXPECT_EQ(f.Valor(), 196);
  EXPECT_EQ(f.BotonPocket->text(), "VK_APP4");
  f.Elige_Pocket(0);
  EXPECT_EQ(f.Valor(), 13);
  EXPECT_EQ(f.BotonPocket->text(), "BotPocket");
  struct Caso {
    int codigo;
    const char* texto;
  } casos[] = {{195, "VK_APP3"}, {0x2041, "Shift+A"}, {0xC074, "Ctrl+Alt+F5"}, {0x65, "Num 5"},
               {0x6B, "Num +"},   {0x206D, "Shift+Num -"}, {0x21, "PgUp"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(Texto_Tecla(c.codigo).toStdString(), c.texto);
    // Codes 193 to 198 are the pocket keys and are left out of the round trip. The others must
    // survive the change to a Qt combination and back.
    if (c.codigo < 193 || c.codigo > 198) EXPECT_EQ(Codigo_De_Combinacion(Combinacion_De_Codigo(c.codigo)), c.codigo);
  }
  // OK without a key stays open.
  f.Pon_Valor(0);
  f.BotOkClick();
  // Accepting would have set the result to 1.
  EXPECT_EQ(f.result(), 0);
}

TEST_F(OpcionesTeclas, SavingImportsAndTheWriteFailure) {
  TVectorComandas& c = *Cjto_Comandas(Cjto_Botones);
  auto p = Pagina(Cjto_Botones);
  ASSERT_TRUE(p->Exporta_XML());
  // The count at export time is what both the import and the saved file must give back.
  const int n = c.Num_Elems();
  ASSERT_GT(n, 0);
  c.Items.Vacia();
  c.Modificado = false;
  // The imported items are marked, so that saving keeps them.
  ASSERT_TRUE(p->Importa_XML());
  EXPECT_EQ(c.Num_Elems(), n);
  EXPECT_TRUE(c.Modificado);
  ASSERT_TRUE(p->Guarda());
  EXPECT_FALSE(c.Modificado);
  // Read into a fresh set from the file itself, so the check does not lean on what is still in
  // memory.
  TVectorComandas leido;
  DString error;
  ASSERT_TRUE(leido.Lee(c.Fichero.Texto(), error)) << error.Texto();
  EXPECT_EQ(leido.Num_Elems(), n);
  // A file that cannot be written: the box says so and the set stays marked.
  c.Fichero = (plat::Program_Folder() + "/missing_folder/buttonsL.sxp").c_str();
  c.Modificado = true;
  EXPECT_FALSE(p->Guarda());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("missing_folder"), std::string::npos);
  // Still marked after the failure, so the edits go on counting as unsaved.
  EXPECT_TRUE(c.Modificado);
}

TEST_F(OpcionesTeclas, SubmenusAreMadeAndEditedInTheirEditor) {
  TVectorComandas& menu = *Cjto_Comandas(Cjto_Principal);
  menu.Items.Vacia();
  auto p = Pagina(Cjto_Principal);
  // Called directly in place of opening the menu; it decides which entries are offered for the
  // current set.
  p->PopupMenuConfigPopup();
  EXPECT_TRUE(p->MenuCrearSubmenu->isVisible());
  // Answers the question for the submenu's name as a user who types Tools and accepts.
  TFrame_Opciones_Teclas::Pregunta_Texto = [](const QString&, const QString&, QString& t) {
    t = "Tools";
    return true;
  };
  bool visto = false;
  // The editor holds a page of its own, working on the submenu alone, so the box for choosing a
  // set is hidden in it.
  TForm_Edit_Submenu::Al_Mostrar = [&](TForm_Edit_Submenu& e) {
    visto = true;
    EXPECT_EQ(e.windowTitle(), "Tools");
    EXPECT_FALSE(e.Frame()->ComboBoxBotones->isVisible());
    TFrame_Opciones_Teclas& f = *e.Frame();
    f.ListBoxDisponibles->setCurrentRow(Fila_Disponible(f, 101));
    f.BotSeleccionar->click();
    e.BotCerrar->click();
  };
  p->Crea_Submenu();
  EXPECT_TRUE(visto);
  ASSERT_EQ(menu.Num_Elems(), 1);
  // A submenu is an item with id -1 that carries a name and a set of its own.
  EXPECT_EQ(menu.Elem(0).Id, -1);
  EXPECT_STREQ(menu.Elem(0).Nombre.Texto(), "Tools");
  ASSERT_NE(menu.Elem(0).Submenu, nullptr);
  ASSERT_EQ(menu.Elem(0).Submenu->Num_Elems(), 1);
  EXPECT_EQ(menu.Elem(0).Submenu->Elem(0).Id, 101);
  // An edit made inside the submenu editor also marks the page that opened it as changed.
  EXPECT_EQ(cambiado, 1);
  // Not offered outside menu sets.
  p->Cambia_Cjto(p->ComboBoxBotones->findData(Cjto_Botones));
  p->PopupMenuConfigPopup();
  EXPECT_FALSE(p->MenuCrearSubmenu->isVisible());
  EXPECT_EQ(p->MenuCambiarNombre->text(), "MenuCambiarNombre");
}

TEST_F(OpcionesTeclas, ThePageAsShown) {
  auto p = Pagina(Cjto_Botones);
  // Half of the 700 pixels given in Pagina: the two lists share the width equally.
  EXPECT_EQ(p->ListBoxDisponibles->parentWidget()->width(), 350);
  const QImage g = p->grab().toImage();
  const char* salida = std::getenv("SENDERIX_GRAB_DIR");
  // The picture is saved only when the variable is set; the checks do not depend on it.
  if (salida) g.save(QString(salida) + "/opciones_teclas.png");
  EXPECT_EQ(g.size(), QSize(700, 500));
  EXPECT_GT(p->ListBoxDisponibles->count(), 10);
  EXPECT_EQ(p->ListBoxBotones->count(), Cjto_Comandas(Cjto_Botones)->Num_Elems());
}

}  // namespace
