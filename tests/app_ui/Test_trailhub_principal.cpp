// The Trailhub windows over the real main window, as the logbook-from-server
// and send-track commands open them: connecting to a loopback Trailhub, the
// tree with the one visible logbook and the index's message, the download
// into the temporary folder; then a track opened in the program sent by FTP
// (pyftpdlib) with the web call that files it. Screenshots go to capturas/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Config_gps.h"
#include "Principal_prueba.h"
#include "Servidor_ftp.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_enviar_trailhub.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_index_trailhub.h"
#include "Vol_gps.h"
#include "Zip_qor.h"

namespace {

// Each test opens its dialog with a blocking Ejecuta, so the steps that drive it must run from
// inside that call. A timer polls every 10 ms: while condicion is false it just waits for the next
// tick, and on the first true it runs accion once. Both functions are copied into the timer, but
// whatever they hold by reference must outlive the wait.
void Cuando_Trailhub(std::function<bool()> condicion, std::function<void()> accion) {
  auto* t = new QTimer;
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, condicion, accion] {
    if (!condicion()) return;
    // Stopped before accion runs, because accion may spin an event loop of its own and a live
    // timer would start it again from there. Deletion is deferred since this lambda belongs to the
    // timer's own connection.
    t->stop();
    t->deleteLater();
    accion();
  });
  t->start();
}

// An unset or empty SENDERIX_CAPTURAS falls back to otra_carpeta. The result of the save is
// ignored, so a missing picture doesn't fail a test.
void Captura(QWidget* v, const std::string& nombre, const std::string& otra_carpeta) {
  const char* c = std::getenv("SENDERIX_CAPTURAS");
  const std::string f = (c && *c ? std::string(c) : otra_carpeta) + "/" + nombre;
  v->grab().save(QString::fromStdString(f));
}

// Index version 2: a message for language 0, a visible and a hidden logbook.
std::string Indice_Dos_Entradas() {
  std::string b;
  // Little-endian whatever the host: 2 becomes 02 00 00 00. The unsigned cast keeps the shifts
  // well defined for negative values.
  auto I = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
  };
  // "staff" becomes 05 00, the five letters and a closing 00; an empty text is three zero bytes.
  // The length must fit in the first byte, so t stays under 256 characters.
  auto S = [&](const std::string& t) {
    b.push_back(char(t.size()));
    b.push_back('\0');
    b += t;
    b.push_back('\0');
  };
  auto E = [&](const char* clave, const char* titulo, bool oculto) {
    S(clave);
    S(titulo);
    I(0);
    I(0);
    b.append(28, '\0');
    S("");
    I(0);
    I(0);
    b.push_back(oculto ? 1 : 0);
    b.push_back(0);
  };
  I(2);
  I(1);
  S("Server maintenance on Sunday");
  // Must match the number of E calls that follow.
  I(2);
  E("club_2024.zip", "Club logbook 2024", false);
  E("staff", "Staff logbook", true);
  return b;
}

class TrailhubPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    Libera_Form_Esperar_URL();
    config->Graba_Valor("Logbook", "Track_Server_Url", (web.Base() + "/trailhub/").c_str());
    // The length is explicit because the literal starts with a zero byte: 4 bytes, 15 letters and
    // a final zero make 20. Without it the string would be empty.
    test::Write_File(dir.File("club_2024.MDB"), std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(500, 'j'));
    ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("l.zip").c_str(), "club_2024.MDB", dir.File("club_2024.MDB").c_str()));
    web.Ruta("/trailhub/index2.dat", Indice_Dos_Entradas());
    web.Ruta("/trailhub/club_2024.zip", test::Read_File(dir.File("l.zip")));
    web.Ruta("/insertrailhub.php", std::string("OK"));
  }
  void TearDown() override {
    // Cleared after every test, including one that failed or was skipped halfway, so no server or
    // password reaches the next.
    for (const char* k : {"Trailhub_FTP_Server", "Trailhub_FTP_User", "Trailhub_FTP_Password"})
      config->Graba_Valor("Internet", k, "");
    config->Graba_Valor("Logbook", "Track_Server_Url", "");
    Libera_Form_Esperar_URL();
    prueba::Principal::TearDown();
  }
  test::Servidor_HTTP web;
  test::Temp_Dir dir;
};

TEST_F(TrailhubPrincipal, ConnectsPicksAndDownloadsALogbook) {
  TForm_Conectar_TrailHub f(w.get());
  std::vector<std::string> arbol;
  Cuando_Trailhub([&f] { return f.isVisible(); }, [&] {
    EXPECT_FALSE(f.Panel2->isVisible());
    f.BotConectar->click();  // the wait window runs inside
    auto* raiz = f.Frame_Index_Trailhub->TreeViewTrailhub->topLevelItem(0);
    ASSERT_NE(raiz, nullptr);
    // Copied out here and compared after Ejecuta returns.
    for (int i = 0; i < raiz->childCount(); ++i) arbol.push_back(raiz->child(i)->text(0).toStdString());
    Captura(&f, "trailhub_conectar.png", dir.Path());
    f.Frame_Index_Trailhub->TreeViewTrailhub->setCurrentItem(raiz->child(0));
    f.ButtonDescargar->click();
    // If the download left the dialog open, closing it lets Ejecuta return, and the test fails
    // instead of hanging.
    if (f.isVisible()) f.reject();
  });
  TStringNomFitx db;
  DString libro;
  ASSERT_TRUE(f.Ejecuta(db, libro));
  EXPECT_EQ(arbol, std::vector<std::string>{"Club logbook 2024"});
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Server maintenance on Sunday");
  EXPECT_STREQ(libro.Texto(), "club_2024.zip");
  // For a folder written with a final slash, parent_path gives the folder itself: "/tmp/a/" yields
  // "/tmp/a".
  EXPECT_EQ(std::filesystem::path(db.Texto()).parent_path(), std::filesystem::path(config->Temporal.Valor()).parent_path());
  // libro keeps the index key with its .zip, while db names the extracted database, equal byte for
  // byte to the one zipped in SetUp.
  EXPECT_EQ(test::Read_File(db.Texto()), test::Read_File(dir.File("club_2024.MDB")));
  EXPECT_EQ(web.Registro()[1].ruta, "/trailhub/club_2024.zip?client=Senderix");
}

TEST_F(TrailhubPrincipal, SendsATrackOfTheProgramByFtp) {
  test::Servidor_FTP ftp;
  if (!ftp.Arranca(dir.Path(), "club", "pw", false)) GTEST_SKIP() << "python3-pyftpdlib missing";
  config->Graba_Valor("Internet", "Trailhub_FTP_Server", ftp.Direccion().c_str());
  config->Graba_Valor("Internet", "Trailhub_FTP_User", "club");
  config->Graba_Valor("Internet", "Trailhub_FTP_Password", "pw");
  std::string gpx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>flight</name><trkseg>\n";
  // Sixty points one second apart, from 10:00:00 at 900 m to 10:00:59 at 959 m.
  for (int i = 0; i < 60; ++i) {
    char l[200];
    std::snprintf(l, sizeof l, "<trkpt lat=\"42.1\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-01T10:%02d:%02dZ</time></trkpt>\n",
                  1.3 + i * 0.001, 900 + i, i / 60, i % 60);
    gpx += l;
  }
  gpx += "</trkseg></trk>\n</gpx>\n";
  test::Write_File(dir.File("flight.gpx"), gpx);
  w->Ejecutar_Comanda(554, dir.File("flight.gpx").c_str());
  TVolGPS* t = nullptr;
  // Slots of the list may be null; the last one in use is taken.
  for (TVolGPS* v : w->Visor()->Vuelos.Vuelos)
    if (v) t = v;
  ASSERT_NE(t, nullptr);

  TForm_Enviar_Trailhub e(w.get());
  Cuando_Trailhub([&e] { return e.isVisible(); }, [&] {
    e.EditNombre->setText("Ana Pilot");
    e.EditEMail->setText("ana@club.org");
    e.ComboBoxClase->setCurrentIndex(0);
    e.EditNomDespegue->setText("Organya");
    Captura(&e, "trailhub_enviar.png", dir.Path());
    e.BotSend->click();
    // No task after the click means no sending began, so the dialog is closed here to let Ejecuta
    // return.
    if (!e.Tarea) e.done(QDialog::Rejected);
  });
  e.Ejecuta(t);
  // The streamed text is evaluated only on failure, when Vistas has a first element.
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas[0].texto;
  ASSERT_EQ(ftp.Ficheros().size(), 1u);
  const std::string remoto = ftp.Ficheros()[0];
  EXPECT_EQ(remoto, e.Fichero_Remoto.Texto());
  EXPECT_EQ(web.Ultima_Ruta(), "/insertrailhub.php?file=" + remoto + "email2=ana@club.org");
  // The form writes its choices back to the track: class index 0 arrives as this text.
  EXPECT_STREQ(t->Clase_Competicion.Texto(), "Paragliding");
  EXPECT_STREQ(t->Nombre_Piloto.Texto(), "Ana Pilot");
}

}  // namespace
