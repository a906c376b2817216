// The Trailhub: the index frame (hidden entries, messages, versions, damaged
// counts), connecting and downloading a logbook against the loopback server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_esperar_url.h"
#include "Unit_frame_index_trailhub.h"
#include "Zip_qor.h"

namespace {

using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// An index file written item by item, as the server writes it.
struct Indice {
  std::string b;
  // Appends 32 bits with the low byte first, so I(2) gives 02 00 00 00. The cast to unsigned makes
  // the shifts well defined for negative values too.
  Indice& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  // Appends a two-byte length, low byte first, then the text and a NUL that the length does not
  // count: "May" becomes 03 00 4D 61 79 00, and an empty string is three zero bytes. The length
  // field holds at most 65535.
  Indice& S(const std::string& t) {
    b.push_back(char(t.size() & 0xFF));
    b.push_back(char(t.size() >> 8));
    b += t;
    b.push_back('\0');
    return *this;
  }
  Indice& B(bool v) {
    b.push_back(v ? 1 : 0);
    return *this;
  }
  // An entry up to its has-sub-level byte.
  Indice& E(int version, const std::string& clave, const std::string& titulo, bool oculto, bool sub) {
    S(clave).S(titulo).I(1).I(2);
    // Only the key, the title, the hidden byte and the sub-level byte matter to these tests. The
    // numbers and this zero block just keep the later fields at their offsets.
    b.append(28, '\0');
    S("").I(3).I(4);
    // Version 1 entries go straight to the sub-level byte. Writing the hidden byte for them would
    // shift everything after it by one.
    if (version == 2) B(oculto);
    // A true value obliges the caller to append the sub-level next, as Indice_Completo does: two
    // numbers, then the child entries.
    return B(sub);
  }
};

// Version 2: messages for languages 0 and 2; "Spain" with a month below it,
// a hidden "Staff" holding "Secret", and "No file" without a key.
std::string Indice_Completo() {
  Indice f;
  // The version comes first, then the message count and one string per language, in order.
  // Language 1 keeps its slot as an empty string so that "Bienvenido" stays at index 2.
  f.I(2).I(3).S("Welcome").S("").S("Bienvenido");
  f.I(3);
  // After the sub-level byte come 0 and 1 and then one entry, the same shape as the top level
  // after its version: no messages, one entry.
  f.E(2, "spain.zip", "Spain", false, true).I(0).I(1).E(2, "spain_05", "May", false, false);
  f.E(2, "staff", "Staff", true, true).I(0).I(1).E(2, "secret", "Secret", false, false);
  f.E(2, "", "No file", false, false);
  return f.b;
}

// Flattens a branch in display order, parent before children, with one dash per level. A month two
// levels below the root reads "--May", so a single vector comparison checks titles, order and
// nesting.
std::vector<std::string> Textos(QTreeWidgetItem* n, int nivel = 0) {
  std::vector<std::string> r{std::string(size_t(nivel), '-') + n->text(0).toStdString()};
  for (int i = 0; i < n->childCount(); ++i) {
    auto sub = Textos(n->child(i), nivel + 1);
    r.insert(r.end(), sub.begin(), sub.end());
  }
  return r;
}

std::vector<std::string> Arbol(TFrame_Index_Trailhub& f) {
  // A wrong number of roots comes back as text, so the comparison in the test fails showing the
  // count, and an empty tree never reaches topLevelItem(0).
  if (f.TreeViewTrailhub->topLevelItemCount() != 1) return {"roots: " + std::to_string(f.TreeViewTrailhub->topLevelItemCount())};
  return Textos(f.TreeViewTrailhub->topLevelItem(0));
}

// Searches every level for the exact title and returns the first match, or null if there is none.
// Titles therefore have to be unique in the test index.
QTreeWidgetItem* Busca(TFrame_Index_Trailhub& f, const char* texto) {
  auto l = f.TreeViewTrailhub->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
  return l.isEmpty() ? nullptr : l.front();
}

TEST(Frame_Index_Trailhub, ShowsTheTreeWithOrWithoutHiddenEntries) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("i.dat"), Indice_Completo());
  TFrame_Index_Trailhub f;
  EXPECT_EQ(f.width(), 261);
  EXPECT_EQ(f.height(), 148);
  EXPECT_EQ(f.TreeViewTrailhub->indentation(), 19);
  ASSERT_TRUE(f.Lee(dir.File("i.dat").c_str(), false));
  // "Secret" is not marked hidden itself. It is missing because its parent "Staff" is, so hiding
  // an entry drops the whole branch.
  EXPECT_EQ(Arbol(f), (std::vector<std::string>{"Senderix Trailhub Logbooks", "-Spain", "--May", "-No file"}));
  EXPECT_TRUE(f.TreeViewTrailhub->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(Busca(f, "Spain")->isExpanded());
  // Reading again replaces the tree instead of adding to it: Arbol accepts exactly one root.
  ASSERT_TRUE(f.Lee(dir.File("i.dat").c_str(), true));
  EXPECT_EQ(Arbol(f), (std::vector<std::string>{"Senderix Trailhub Logbooks", "-Spain", "--May", "-Staff", "--Secret",
                                                "-No file"}));
  EXPECT_EQ(f.Muestra_Ocultos, 1);

  // Selection: the root, an entry with a key, a nested one, one without.
  DString libro;
  EXPECT_FALSE(f.Libro_Seleccionado(libro));  // nothing selected
  f.TreeViewTrailhub->setCurrentItem(f.TreeViewTrailhub->topLevelItem(0));
  EXPECT_FALSE(f.Libro_Seleccionado(libro));
  EXPECT_EQ(f.Elemento_Seleccionado(), nullptr);
  const struct {
    const char* nodo;
    bool hay;
    const char* libro;
  } casos[] = {{"Spain", true, "spain.zip"}, {"May", true, "spain_05"}, {"Secret", true, "secret"}, {"No file", false, ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nodo);
    f.TreeViewTrailhub->setCurrentItem(Busca(f, c.nodo));
    // Reset for each case, so that a key left by the previous one cannot pass for this one's.
    libro = "before";
    EXPECT_EQ(f.Libro_Seleccionado(libro), c.hay);
    if (c.hay) EXPECT_STREQ(libro.Texto(), c.libro);
    // An entry without a key is still an element, unlike the root. Only Libro_Seleccionado refuses
    // it.
    ASSERT_NE(f.Elemento_Seleccionado(), nullptr);
  }
}

TEST(Frame_Index_Trailhub, MessagesByLanguage) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("i.dat"), Indice_Completo());
  TFrame_Index_Trailhub f;
  DString m;
  EXPECT_FALSE(f.Mensaje(0, m));  // nothing read yet
  ASSERT_TRUE(f.Lee(dir.File("i.dat").c_str(), false));
  ASSERT_TRUE(f.Mensaje(2, m));
  EXPECT_STREQ(m.Texto(), "Bienvenido");
  // The index has slots 0 to 2, so language 5 falls back to the message of language 0.
  ASSERT_TRUE(f.Mensaje(5, m));
  EXPECT_STREQ(m.Texto(), "Welcome");
  ASSERT_TRUE(f.Mensaje(0, m));
  EXPECT_STREQ(m.Texto(), "Welcome");
  // Version 1, no messages, no entries: only the root, and no message.
  test::Write_File(dir.File("vacio.dat"), Indice().I(1).I(0).I(0).b);
  ASSERT_TRUE(f.Lee(dir.File("vacio.dat").c_str(), false));
  EXPECT_EQ(Arbol(f), (std::vector<std::string>{"Senderix Trailhub Logbooks"}));
  // The messages of the earlier file must not outlive a successful read of one that has none.
  EXPECT_FALSE(f.Mensaje(0, m));
}

TEST(Frame_Index_Trailhub, AFileThatCannotBeReadLeavesTheTree) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("i.dat"), Indice_Completo());
  // Version 1 entries have no hidden byte: every entry shows.
  Indice v1;
  v1.I(1).I(0).I(2).E(1, "a", "A", false, false).E(1, "b", "B", false, false);
  test::Write_File(dir.File("v1.dat"), v1.b);
  std::string v3 = Indice_Completo();
  // The version's low byte comes first in the file, so this turns 2 into 3 and leaves the rest
  // well formed.
  v3[0] = 3;
  Indice enorme;  // counts far beyond the file
  enorme.I(2).I(0x7FFFFFFF);
  Indice muchas;
  // Announces 50000000 entries and holds one, so the first entry reads well and the data ends at
  // the second.
  muchas.I(2).I(0).I(50000000).E(2, "a", "A", false, false);
  // The header and messages take 38 bytes, the first key 12 and its title 8, which makes 58.
  // Cutting at 60 stops halfway through the number that follows.
  const std::string cortado = Indice_Completo().substr(0, 60);
  test::Write_File(dir.File("v3.dat"), v3);
  test::Write_File(dir.File("enorme.dat"), enorme.b);
  test::Write_File(dir.File("muchas.dat"), muchas.b);
  test::Write_File(dir.File("cortado.dat"), cortado);
  test::Write_File(dir.File("texto.dat"), "<html>Error 404</html>");

  TFrame_Index_Trailhub f;
  ASSERT_TRUE(f.Lee(dir.File("v1.dat").c_str(), false));
  EXPECT_EQ(Arbol(f), (std::vector<std::string>{"Senderix Trailhub Logbooks", "-A", "-B"}));
  ASSERT_TRUE(f.Lee(dir.File("i.dat").c_str(), false));
  const std::vector<std::string> antes = Arbol(f);
  f.TreeViewTrailhub->setCurrentItem(Busca(f, "May"));
  for (const char* malo : {"v3.dat", "enorme.dat", "muchas.dat", "cortado.dat", "texto.dat", "missing.dat"}) {
    SCOPED_TRACE(malo);
    // Asks for hidden entries, the opposite of the last good read, so that the 0 expected below
    // shows a failed read leaves the flag alone too.
    EXPECT_FALSE(f.Lee(dir.File(malo).c_str(), true));
    EXPECT_EQ(Arbol(f), antes);
    EXPECT_EQ(f.Muestra_Ocultos, 0);
    // The nodes still point at live entries.
    DString libro;
    ASSERT_TRUE(f.Libro_Seleccionado(libro));
    EXPECT_STREQ(libro.Texto(), "spain_05");
  }
}

class Conectar_Trailhub : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    test::Carga_Idioma();
    std::filesystem::create_directory(dir.File("tmp"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    Libera_Form_Esperar_URL();
    config->Graba_Valor("Logbook", "Track_Server_Url", (s.Base() + "/trailhub/").c_str());
    // The explicit length of 20 keeps the embedded NULs: 4 bytes, the 15 of the name and a final
    // NUL. Without it the string would end at its first byte.
    test::Write_File(dir.File("pilot.MDB"), std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(300, 'j'));
    ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("libro.zip").c_str(), "spain.MDB", dir.File("pilot.MDB").c_str()));
    // Routes are registered without a query, while the request log keeps the "?client=Senderix"
    // that the window appends. Expected paths in the tests therefore carry it.
    s.Ruta("/trailhub/index2.dat", Indice_Completo());
    s.Ruta("/trailhub/spain.zip", test::Read_File(dir.File("libro.zip")));
    Respuesta_HTTP no;
    no.estado = 404;
    no.razon = "Not Found";
    no.cuerpo = "<!DOCTYPE html><html><body>Error 404 Not Found</body></html>";
    s.Ruta("/trailhub/gone.zip", no);
    s.Ruta("/trailhub/moved.zip", no.cuerpo);  // the same page as 200
    s.Ruta("/trailhub/staff.zip", test::Read_File(dir.File("libro.zip")));  // holds no staff.MDB
  }
  void TearDown() override {
    // Runs while config still points at this test's settings. They are destroyed with the fixture,
    // after the global pointer has been put back.
    Libera_Form_Esperar_URL();
    config = anterior_;
  }
  std::vector<std::string> Rutas() {
    std::vector<std::string> r;
    for (const auto& p : s.Registro()) r.push_back(p.ruta);
    return r;
  }

  // Members are destroyed in reverse order, so the settings go before the folder that holds their
  // ini file, and the server goes last.
  Servidor_HTTP s;
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  test::Guion_Instalado cajas;
};

TEST_F(Conectar_Trailhub, ConnectsShowsTheMessageOnceAndDownloadsTheChosenLogbook) {
  config->num_idioma.Set_Valor(2);
  TForm_Conectar_TrailHub f;
  f.show();
  EXPECT_TRUE(f.Panel1->isVisible());
  EXPECT_FALSE(f.Panel2->isVisible());
  EXPECT_EQ(f.Panel2->x(), 0);
  f.BotConectarClick();
  EXPECT_EQ(Rutas(), (std::vector<std::string>{"/trailhub/index2.dat?client=Senderix"}));
  EXPECT_FALSE(f.Panel1->isVisible());
  EXPECT_TRUE(f.Panel2->isVisible());
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, "Bienvenido");
  EXPECT_EQ(cajas.guion->Cajas[0].Flags, unsigned(plat::MB_OK));
  EXPECT_EQ(Arbol(*f.Frame_Index_Trailhub),
            (std::vector<std::string>{"Senderix Trailhub Logbooks", "-Spain", "--May", "-No file"}));

  // The root and an entry without a file name download nothing.
  for (const char* nodo : {"Senderix Trailhub Logbooks", "No file"}) {
    f.Frame_Index_Trailhub->TreeViewTrailhub->setCurrentItem(Busca(*f.Frame_Index_Trailhub, nodo));
    f.ButtonDescargarClick();
    // The single request is the index fetched on connecting.
    EXPECT_EQ(s.Peticiones(), 1) << nodo;
    EXPECT_TRUE(f.isVisible());
  }
  f.Frame_Index_Trailhub->TreeViewTrailhub->setCurrentItem(Busca(*f.Frame_Index_Trailhub, "Spain"));
  f.ButtonDescargarClick();
  EXPECT_EQ(Rutas().back(), "/trailhub/spain.zip?client=Senderix");
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_FALSE(f.isVisible());
  EXPECT_STREQ(f.Nombre_Libro.Texto(), "spain.zip");
  // Fichero_DB names the database taken out of the zip, not the download itself, hence the
  // comparison with the file that was packed.
  EXPECT_EQ(test::Read_File(f.Fichero_DB.Texto()), test::Read_File(dir.File("pilot.MDB")));
  EXPECT_EQ(cajas.guion->Cajas.size(), 1u);  // the message was shown once
}

TEST_F(Conectar_Trailhub, ByNameWithoutTheWindow) {
  TForm_Conectar_TrailHub f;
  // With and without ".zip": the same request and the same entry.
  for (const char* nombre : {"spain.zip", "spain"}) {
    SCOPED_TRACE(nombre);
    DString libro(nombre);
    // The argument goes in as a logbook name and, on success, comes back as the path of the
    // extracted database. Nombre_Libro keeps the name exactly as it was given.
    ASSERT_TRUE(f.Descarga_Libro(libro));
    EXPECT_EQ(s.Ultima_Ruta(), "/trailhub/spain.zip?client=Senderix");
    EXPECT_STREQ(libro.Texto(), f.Fichero_DB.Texto());
    EXPECT_EQ(std::filesystem::path(libro.Texto()).extension(), ".MDB");
    EXPECT_EQ(test::Read_File(libro.Texto()), test::Read_File(dir.File("pilot.MDB")));
    EXPECT_STREQ(f.Nombre_Libro.Texto(), nombre);
  }
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(cajas.guion->Cajas.empty());
}

TEST_F(Conectar_Trailhub, AnErrorPageAMissingEntryAndNamesOutsideTheServer) {
  TForm_Conectar_TrailHub f;
  // A refusal is the wait window's to tell; an error page sent as data is
  // this window's.
  const std::string rechazo = std::string(Idioma_Mapas.Texto(35)) + " (Error reading HTTP 404 Not Found)";
  const struct {
    const char* nombre;
    const char* caja;  // null: no box and no request
  } casos[] = {
      {"gone", rechazo.c_str()},
      {"moved", "Error 404 Downloading the logbook!"},
      {"staff", "Error unziping the Logbook."},
      {"../etc/passwd", nullptr},
      {"a/../../b.zip", nullptr},
      {"/abs", nullptr},
      {"", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cajas.guion->Cajas.clear();
    const int antes = s.Peticiones();
    DString libro(c.nombre);
    EXPECT_FALSE(f.Descarga_Libro(libro));
    // On failure the caller's string keeps the name it came with.
    EXPECT_STREQ(libro.Texto(), c.nombre);
    // These names must be refused before anything is sent. "a/../../b.zip" starts in an ordinary
    // folder, but its first ".." returns to the base and the second climbs above it.
    if (!c.caja) {
      EXPECT_EQ(s.Peticiones(), antes);
      EXPECT_TRUE(cajas.guion->Cajas.empty());
      continue;
    }
    // Exactly one box, whichever window reports the failure, so the user is not told twice.
    ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
    EXPECT_EQ(cajas.guion->Cajas.back().Texto, c.caja);
    EXPECT_EQ(cajas.guion->Cajas.back().Flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));
  }
}

TEST_F(Conectar_Trailhub, AnUnreadableIndexKeepsTheConnectionPage) {
  // Takes the place of the index registered in SetUp. Read as a number, its first four bytes "not
  // " give 544501614, which is no known version.
  s.Ruta("/trailhub/index2.dat", std::string("not an index at all"));
  TForm_Conectar_TrailHub f;
  f.show();
  f.BotConectarClick();
  // The download itself succeeds. It is the reading of the index that fails, and the page with the
  // connect button stays up.
  EXPECT_EQ(s.Peticiones(), 1);
  EXPECT_TRUE(f.Panel1->isVisible());
  EXPECT_FALSE(f.Panel2->isVisible());
  EXPECT_TRUE(cajas.guion->Cajas.empty());
}

}  // namespace
