// The photo commands on the real main window: a folder loaded (2301) into
// the photo set and the docked photo list (2302 on and off), waypoints from
// geotagged photos (411, with photos another program wrote), the geotagging
// wizard by command (2303 and its refusals and questions) and by a track
// dropped on the folder, and emptying the photo set (2304).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_fotos.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Idioma_gps.h"
#include "Jpeg_exif.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_fotos.h"
#include "Unit_form_wizard_fotos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_lista_fotos.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// True when the shell finds the program and it exits with 0; its output is thrown away.
bool Hay_Exiftool() { return std::system("exiftool -ver >/dev/null 2>&1") == 0; }

class FotosPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    // The base goes first: it prepares the window and the recorded message boxes that these tests
    // use.
    prueba::Principal::SetUp();
    // Stands in for the folder dialog. It records the title, and an empty elegida answers as
    // Cancel would.
    fotos_principal::Elige_Carpeta = [this](const char* titulo, DString& carpeta) {
      titulos.push_back(titulo);
      if (elegida.empty()) return false;
      carpeta.Asigna(elegida.c_str());
      return true;
    };
    // Counts every wizard shown, then lets the test drive it. With no paso_asistente set, nothing
    // is pressed.
    TForm_wizard_fotos::Al_Mostrar = [this](TForm_wizard_fotos& f) {
      ++asistentes;
      if (paso_asistente) paso_asistente(f);
    };
  }
  void TearDown() override {
    // Both hooks are static and capture this fixture, so they must be cleared before it is
    // destroyed.
    fotos_principal::Elige_Carpeta = nullptr;
    TForm_wizard_fotos::Al_Mostrar = nullptr;
    // The last test turns this on, and the setting would stay on for the tests that follow.
    if (config) config->Multiples_WaypointFiles.Set_Valor(false);
    prueba::Principal::TearDown();
  }
  // A photo of the folder dated by the camera, with a GPS position when lat is given.
  void Foto(const std::string& carpeta, const char* nombre, const char* fecha, double lat = 100, double lon = 0) {
    // Does nothing if the folder is already there, so several photos can share one.
    std::filesystem::create_directories(dir.File(carpeta));
    const std::string f = dir.File(carpeta + "/" + nombre);
    test::Write_File(f, test::Read_File(test::Fixture("fotos/foto_sin_exif.jpg")));
    TJpegExif e;
    DString error;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(e.Lee(f.c_str(), error));
    // 19 is the length of a date such as "2024:05:01 12:00:05", so fecha must have exactly that
    // form.
    e.Pon_Tag(EXIF_IFD_EXIF, 912, 2, 19, fecha);
    // 0x8769 is the EXIF tag through which readers go from the main directory to the one holding
    // the date.
    e.Pon_Tag(EXIF_IFD0, Clave_Exif(0x8769), 4, 1, nullptr);
    // The default latitude, 100, lies outside the valid range and stands for no position.
    // TPuntoCoord takes the longitude first.
    if (lat < 90) ASSERT_TRUE(e.Pon_Posicion(TPuntoCoord(lon, lat, 250.f)));
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  }
  // A GPX track of points every 10 s from 10:00:00 UTC.
  std::string Track(const std::string& nombre, int n) {
    std::string texto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>t</name><trkseg>\n";
    for (int i = 0; i < n; ++i) {
      char linea[200];
      // Point i is i * 10 seconds and i * 0.001 degrees from the start. With n = 10 the track ends
      // at 10:01:30 and latitude 41.509. The hour is fixed, so n must not go over 360.
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>100</ele><time>2024-05-01T10:%02d:%02dZ</time></trkpt>\n",
                    41.5 + i * 0.001, 2.0 + i * 0.001, (i * 10) / 60, (i * 10) % 60);
      texto += linea;
    }
    texto += "</trkseg></trk>\n</gpx>\n";
    const std::string f = dir.File(nombre);
    test::Write_File(f, texto);
    return f;
  }
  TVolGPS* Abre_Track(const std::string& nombre) {
    return w->Visor()->Anyadir_Vuelo_GPS(Track(nombre, 10).c_str(), nullptr);
  }
  TFotos* Abre_Carpeta(const std::string& carpeta) {
    DString error;
    // The error text is dropped, so callers check the pointer for null.
    return w->Visor()->Abre_Fotos(dir.File(carpeta).c_str(), error);
  }
  int Carpetas() { return w->Visor()->Fotos->Num_Carpetas(); }
  std::vector<std::string> Textos() {
    std::vector<std::string> t;
    for (const auto& c : cajas->Vistas) t.push_back(c.texto);
    return t;
  }
  bool Frame_Abierto() {
    // False as well when the menus or their callback are not there yet.
    return w->Menus() && w->Menus()->Frame_Abierto && w->Menus()->Frame_Abierto(TMenusPrincipal::Frame_Lista_Fotos);
  }
  test::Temp_Dir dir;
  std::string elegida;
  std::vector<std::string> titulos;
  int asistentes = 0;
  std::function<void(TForm_wizard_fotos&)> paso_asistente;
};

TEST_F(FotosPrincipal, AFolderLoadsIntoTheSetAndTheDockedList) {
  Foto("g", "a.jpg", "2024:05:01 12:00:05", 41.5, 2.0);
  Foto("g", "b.jpg", "2024:05:01 12:00:15", 41.6, 2.1);
  Foto("g", "c.JPG", "2024:05:01 12:00:25");
  // Cancelled: nothing.
  w->Ejecutar_Comanda(2301);
  // elegida is still empty, so the dialog was cancelled, but its title has been recorded.
  EXPECT_EQ(Carpetas(), 0);
  ASSERT_EQ(titulos, std::vector<std::string>{"Seleccionar Carpeta de Fotos"});
  elegida = dir.File("g");
  w->Ejecutar_Comanda(2301);
  Bombea();
  ASSERT_EQ(Carpetas(), 1);
  TElementoGPS* e = &w->Visor()->Fotos->Carpetas.Elem(0);
  EXPECT_EQ(w->Visor()->Activo(), e);
  TFrame_Lista_Fotos* l = Lista_Fotos(*w);
  ASSERT_NE(l, nullptr);
  // c.JPG counts too, despite its capital extension and its lack of a position.
  EXPECT_EQ(l->Num_Filas(), 3);
  EXPECT_EQ(l->Carpeta(), e);
  EXPECT_TRUE(Frame_Abierto());
  EXPECT_EQ(w->Frames_Abiertos("TFrame_Lista_Fotos").size(), 1u);
  // Its rows follow the document's selection, and a click selects in the document.
  TFoto* b = &static_cast<TFotos*>(e)->Fotos.Elem(1);
  // From the document to the list: selecting the photo must move the row.
  w->Visor()->Set_Polilinea_Editada(b);
  EXPECT_EQ(l->Foto(l->Fila_Seleccionada()), b);
  // From the list to the document: the row is set and the click handler is then called by hand.
  l->Selecciona_Fila(0);
  l->ListBoxClick();
  EXPECT_EQ(w->Visor()->Activo(), l->Foto(0));
  // A screenshot of the frame beside the map.
  if (const char* capturas = std::getenv("SENDERIX_CAPTURAS")) {
    w->resize(1000, 700);
    Bombea();
    w->grab().save(QString::fromUtf8(capturas) + "/lista_fotos.png");
  }
  // 2302 again closes it; once more opens it on the selected folder.
  w->Ejecutar_Comanda(2302);
  EXPECT_EQ(Lista_Fotos(*w), nullptr);
  EXPECT_FALSE(Frame_Abierto());
  // The click above left a photo active, so the folder is selected again before the list reopens.
  w->Visor()->Set_Polilinea_Editada(e);
  w->Ejecutar_Comanda(2302);
  ASSERT_NE(Lista_Fotos(*w), nullptr);
  EXPECT_EQ(Lista_Fotos(*w)->Carpeta(), e);
  // 2304 empties the set; the list of a folder gone closes.
  w->Ejecutar_Comanda(2304);
  Bombea();
  EXPECT_EQ(Carpetas(), 0);
  EXPECT_EQ(Lista_Fotos(*w), nullptr);
  // Nothing to list, nothing to empty.
  w->Ejecutar_Comanda(2302);
  EXPECT_EQ(Lista_Fotos(*w), nullptr);
  w->Ejecutar_Comanda(2304);
  // Neither refusal shows a message, nor did any step before it.
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(FotosPrincipal, GeotaggingRefusesOrAsksUntilOneTrackAndOneFolderAreLoaded) {
  const std::string caption = Idioma_DorodEDE.Texto(1);
  // No folder: the question; Cancel stops there.
  cajas->Respuestas = {plat::IDCANCEL};
  w->Ejecutar_Comanda(2303);
  EXPECT_EQ(Textos(), std::vector<std::string>{Idioma_Fotos.Texto(28)});
  EXPECT_EQ(cajas->Vistas[0].titulo, caption);
  // Cancel stops the command before the folder dialog opens.
  EXPECT_TRUE(titulos.empty());
  // One folder, no track: Fotos 29, then the track-opening command (701).
  Foto("g", "a.jpg", "2024:05:01 12:00:05");
  ASSERT_NE(Abre_Carpeta("g"), nullptr);
  // Vistas accumulates, and Textos compares the whole list, so it is emptied before each new
  // check.
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDOK};
  // The answer for the file dialog that the track-opening command will show.
  cajas->Ficheros.push_back({Track("t.gpx", 10)});
  w->Ejecutar_Comanda(2303);
  EXPECT_EQ(Textos(), std::vector<std::string>{Idioma_Fotos.Texto(29)});
  EXPECT_EQ(cajas->Dialogos.size(), 1u);
  // The wizard follows in the same command once the track is loaded; 2303 is not repeated.
  EXPECT_EQ(asistentes, 1);
  // Two tracks: the error, no wizard.
  ASSERT_NE(Abre_Track("u.gpx"), nullptr);
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(2303);
  EXPECT_EQ(Textos(), std::vector<std::string>{Idioma_Fotos.Texto(24)});
  EXPECT_EQ(cajas->Vistas[0].titulo, caption);
  // Still 1, from the step before: the error opened no wizard.
  EXPECT_EQ(asistentes, 1);
}

TEST_F(FotosPrincipal, TheWizardPlacesTheFolderOnTheTrackByCommandOrByADrop) {
  Foto("g", "a.jpg", "2024:05:01 12:00:05");
  Foto("g", "b.jpg", "2024:05:01 12:00:15");
  Foto("g", "c.jpg", "2024:05:01 14:00:00");
  TVolGPS* t = Abre_Track("t.gpx");
  ASSERT_NE(t, nullptr);
  // -7200 seconds is minus two hours: camera time 12:00:05 falls on 10:00:05 UTC, inside the
  // track, while 14:00:00 becomes 12:00:00, long after its end.
  t->Desfase_Horario = TDifTemps(-7200);
  t->Tiene_Desfase_Horario = true;
  TFotos* g = Abre_Carpeta("g");
  ASSERT_NE(g, nullptr);
  // Each choice is made on the page that the Next before it brought up; the fourth Next finishes
  // the wizard.
  paso_asistente = [](TForm_wizard_fotos& f) {
    f.SiguienteClick();
    f.foto->setChecked(true);
    f.SiguienteClick();
    f.RadioButton3->setChecked(true);
    f.SiguienteClick();
    f.SiguienteClick();
  };
  w->Ejecutar_Comanda(2303);
  EXPECT_EQ(asistentes, 1);
  // The counts fit the folder: 3 photos, of which 2 get a position. The text is compared whole,
  // line breaks included.
  const std::string final = std::string(Idioma_Fotos.Texto(41)) + "\r\n\r\n" + Idioma_Fotos.Texto(42) + " 3\r\n" +
                            Idioma_Fotos.Texto(43) + " 2\r\n" + Idioma_Fotos.Texto(44) + " 0";
  EXPECT_EQ(Textos(), std::vector<std::string>{final});
  EXPECT_EQ(cajas->Vistas.back().titulo, "Senderix");
  // 10:00:05 is halfway between points 0 and 1, so the latitude is 41.5 + 0.0005. The second
  // photo, at 10:00:15, is halfway between points 1 and 2, which gives 41.5015.
  EXPECT_NEAR(g->Fotos.Elem(0).Posicion.Latitud, 41.5005, 1e-6);
  EXPECT_NEAR(g->Fotos.Elem(1).Posicion.Latitud, 41.5015, 1e-6);
  EXPECT_FALSE(g->Fotos.Elem(2).Tiene_Posicion());
  // The track dropped on one photo: the wizard for that photo alone.
  cajas->Vistas.clear();
  TElementoGPS* nuevo = nullptr;
  int modo = -1;
  // This script notes the mode and presses nothing, so the wizard ends without placing photos. The
  // mode is 1 for a single photo and 0 for a folder.
  paso_asistente = [&modo](TForm_wizard_fotos& f) { modo = f.Modo(); };
  EXPECT_TRUE(w->Visor()->Convierte_Elemento(t, &g->Fotos.Elem(2), TIPO_ELEM_FOTO, nuevo));
  // The drop is reported as handled, yet no new element is made from the track.
  EXPECT_EQ(nuevo, nullptr);
  EXPECT_EQ(asistentes, 2);
  EXPECT_EQ(modo, 1);
  EXPECT_EQ(g->Num_Fotos(), 3);
  // And on the folder.
  EXPECT_TRUE(w->Visor()->Convierte_Elemento(t, g, TIPO_ELEM_FOTO, nuevo));
  EXPECT_EQ(asistentes, 3);
  EXPECT_EQ(modo, 0);
  // Cancelled wizards show nothing.
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(FotosPrincipal, GeotaggedPhotosBecomeWaypointsWithThePhotoAttached) {
  if (!Hay_Exiftool()) GTEST_SKIP() << "exiftool is not installed";
  // Written by another program: exiftool's GPS tags and DateTimeOriginal.
  std::filesystem::create_directories(dir.File("e"));
  struct Caso {
    const char *nombre, *lat, *lon;
  } casos[] = {{"cima.jpg", "42.5", "1.25"}, {"lago.JPG", "42.25", "1.5"}, {"sin_gps.jpg", nullptr, nullptr}};
  for (const Caso& c : casos) {
    const std::string f = dir.File(std::string("e/") + c.nombre);
    test::Write_File(f, test::Read_File(test::Fixture("fotos/foto_sin_exif.jpg")));
    // -overwrite_original keeps exiftool from leaving a backup copy of each photo in the folder.
    std::string orden = "exiftool -q -overwrite_original '-DateTimeOriginal=2024:05:01 12:00:00' ";
    if (c.lat)
      orden += std::string("-GPSLatitude=") + c.lat + " -GPSLatitudeRef=N -GPSLongitude=" + c.lon +
               " -GPSLongitudeRef=E ";
    ASSERT_EQ(std::system((orden + "'" + f + "'").c_str()), 0);
  }
  // A file that is no photo, which the command has to pass over.
  test::Write_File(dir.File("e/notas.txt"), "x");
  elegida = dir.File("e");
  // The active list is refilled.
  TBalizas& activa = w->Visor()->Balizas_Activas();
  w->Ejecutar_Comanda(411);
  EXPECT_EQ(titulos, std::vector<std::string>{"Seleccionar Carpeta de Fotos"});
  // Of the four files, the text file and the photo without a position give no waypoint.
  ASSERT_EQ(activa.Num_Balizas(), 2);
  EXPECT_TRUE(activa.Esta_Modificado());
  for (int i = 0; i < 2; ++i) {
    // Indices start at Primer_Indice, which need not be 0. The names are accepted in either order,
    // as the order of files in a folder is not fixed.
    const TBaliza& b = activa.Baliza(activa.Primer_Indice() + i);
    const std::string nombre = b.Nombre_Baliza.Texto();
    SCOPED_TRACE(nombre);
    ASSERT_TRUE(nombre == "cima" || nombre == "lago");
    // Compared with a tolerance because EXIF stores coordinates as fractions, not as floating
    // point numbers.
    EXPECT_NEAR(b.Coord.Latitud, nombre == "cima" ? 42.5 : 42.25, 1e-6);
    EXPECT_NEAR(b.Coord.Longitud, nombre == "cima" ? 1.25 : 1.5, 1e-6);
    ASSERT_NE(b.Adjuntos, nullptr);
    ASSERT_EQ(b.Adjuntos->Num_Elems(), 1);
  }
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(FotosPrincipal, WaypointListsFromPhotosWithoutPositionsOrUnreadableFolders) {
  // With this on, command 411 adds a new list; in the test above, without it, the active one was
  // refilled.
  config->Multiples_WaypointFiles.Set_Valor(true);
  Foto("s", "a.jpg", "2024:05:01 12:00:05");
  const auto listas = [this] {
    int n = 0;
    // Listas can hold null entries, so the lists in use are counted instead of taking its size.
    for (TBalizas* b : w->Visor()->Balizas.Listas) n += b != nullptr;
    return n;
  };
  const int antes = listas();
  elegida = dir.File("s");
  w->Ejecutar_Comanda(411);
  // Photos without positions leave no empty list behind and show no message.
  EXPECT_EQ(listas(), antes);
  EXPECT_TRUE(cajas->Vistas.empty());
  // A folder that cannot be read is reported, not passed over.
  elegida = dir.File("no_existe");
  w->Ejecutar_Comanda(411);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  // The message must name the folder that failed.
  EXPECT_NE(cajas->Vistas[0].texto.find(elegida), std::string::npos);
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(listas(), antes);
  // With positions a new list joins the set.
  Foto("p", "b.jpg", "2024:05:01 12:00:05", 41.5, 2.5);
  elegida = dir.File("p");
  w->Ejecutar_Comanda(411);
  // Exactly one more than at the start, so the two attempts before it added nothing.
  EXPECT_EQ(listas(), antes + 1);
}

}  // namespace
