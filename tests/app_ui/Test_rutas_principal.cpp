// The main window's route and waypoint commands through the real window: the
// route editor docked by 803 and 850 (interaction mode 15), closed by 852 and
// by message 0x5539, the reverse of 854, the removal of route waypoints with
// 1701 and Backspace, the new waypoint of 408 through the properties window,
// the active list printed to PDF by 404 (read back with pdftotext), and a
// distance measured with the mouse: its box and the ground between its ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Linea_medicion.h"
#include "Principal_prueba.h"
#include "Punt_vol.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_graficas.h"
#include "Unit_form_impresora.h"
#include "Charts.h"
#include "Unit_form_modal_frame.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_calibrar_inferior.h"
#include "Unit_frame_calibrar_punto.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_edit_ruta.h"
#include "Unit_frame_tabla_rutas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

std::vector<std::string> Nombres(const TBalizas& l) {
  std::vector<std::string> r;
  for (int i = 0; i < l.Num_Balizas(); ++i) r.push_back(l.Baliza(i).Nombre_Baliza.Texto());
  return r;
}

// The window grabbed into the folder SENDERIX_CAPTURAS names, when it names one.
void Captura(QWidget& w, const char* nombre) {
  if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS"))
    w.grab().save(QString::fromUtf8(carpeta) + "/" + nombre + ".png");
}

// The modal host showing now, if any.
TFormModalFrame* Host_Modal() {
  for (QWidget* v : QApplication::topLevelWidgets())
    if (auto* h = dynamic_cast<TFormModalFrame*>(v); h && h->isVisible()) return h;
  return nullptr;
}

// Runs f on the modal host once it shows; f answers the button to press.
void En_Modal(std::function<bool(TFormModalFrame&)> f) {
  auto paso = std::make_shared<std::function<void()>>();
  *paso = [f, paso]() {
    if (TFormModalFrame* h = Host_Modal()) {
      (f(*h) ? h->BotOk : h->BotCancelar)->click();
      if (Host_Modal() == h) {
        ADD_FAILURE() << "the properties window stayed open";
        h->BotCancelar->click();
      }
      *paso = nullptr;
      return;
    }
    QTimer::singleShot(5, [paso] {
      if (*paso) (*paso)();
    });
  };
  QTimer::singleShot(0, [paso] {
    if (*paso) (*paso)();
  });
}

class RutasPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    config->Mostrar_Aviso_Rutas_Cntr.Set_Valor(false);
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }
  TRuta* Ruta(std::vector<const char*> nombres) {
    auto* r = new TRuta(&V().Rutas);
    V().Rutas.Anyade_Ruta(r, -1);
    double x = 0;
    for (const char* n : nombres) {
      auto* b = new TBaliza(nullptr);
      b->Nombre_Baliza = n;
      b->Coord = TPuntoCoord(2.0 + x, 41.5, 100);
      x += 0.01;
      r->Inserta_Baliza(b, -1, false);
    }
    r->Desmarca_Modificado();
    return r;
  }
};

TEST_F(RutasPrincipal, NewRouteOpensTheDockedEditorInRouteMode) {
  const int antes = V().Rutas.Num_Elems();
  w->Ejecutar_Comanda(803);
  Bombea();
  ASSERT_EQ(V().Rutas.Num_Elems(), antes + 1);
  TRuta* ruta = &V().Rutas.Ruta(V().Rutas.Primer_Indice() + antes);
  TFrame_Edit_Ruta* e = w->Editor_Rutas();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(e->Ruta(), ruta);
  EXPECT_EQ(V().Modo_Edicion, 15);
  EXPECT_EQ(V().Ruta_Editada, ruta);
  EXPECT_EQ(V().Activo(), ruta);
  EXPECT_EQ(V().Punto_Activo, -1);
  EXPECT_EQ(e->Frame_Tabla_Rutas1->Num_Filas(), 2);
  EXPECT_EQ(w->Frames_Abiertos("TFrame_Edit_Ruta").size(), 1u);
  Captura(*w, "editor_rutas");

  // A waypoint the mouse adds on the map shows in the table after the release.
  auto* b = new TBaliza(nullptr);
  b->Nombre_Baliza = "Click";
  b->Coord = TPuntoCoord(2.0, 41.5, 100);
  ruta->Inserta_Baliza(b, -1, true);
  V().Punto_Activo = 0;
  ASSERT_TRUE(w->Frame_2D()->OnDespuesSoltar);
  w->Frame_2D()->OnDespuesSoltar();
  EXPECT_EQ(e->Frame_Tabla_Rutas1->Num_Filas(), 3);
  EXPECT_EQ(e->Frame_Tabla_Rutas1->Texto_Celda(1, 1).toStdString(), "Click");
  EXPECT_EQ(e->Frame_Tabla_Rutas1->Indice_Actual(), 0);

  // A second route replaces the editor: one at most.
  w->Ejecutar_Comanda(803);
  Bombea();
  EXPECT_EQ(w->Frames_Abiertos("TFrame_Edit_Ruta").size(), 1u);
  EXPECT_EQ(V().Rutas.Num_Elems(), antes + 2);

  // The private close message ends the editing.
  plat::Post_Message(w->Handle(), WM_CIERRA_EDITOR_RUTAS, 0, 0);
  Bombea();
  EXPECT_EQ(w->Editor_Rutas(), nullptr);
  EXPECT_EQ(V().Modo_Edicion, 0);
  EXPECT_EQ(V().Ruta_Editada, nullptr);
  EXPECT_TRUE(w->Frames_Abiertos("TFrame_Edit_Ruta").empty());
}

TEST_F(RutasPrincipal, ARouteWhoseEditorCannotOpenIsNotLeftBehind) {
  const int antes = V().Rutas.Num_Elems();
  w->OnAbreEditorRuta = [](TRuta*) { return false; };
  EXPECT_EQ(w->Nueva_Ruta(nullptr), nullptr);
  w->Ejecutar_Comanda(803);
  EXPECT_EQ(V().Rutas.Num_Elems(), antes);
  EXPECT_EQ(w->Editor_Rutas(), nullptr);
  w->OnAbreEditorRuta = nullptr;
}

TEST_F(RutasPrincipal, TheRoutesNoticeShowsWhileItsSettingIsOn) {
  config->Mostrar_Aviso_Rutas_Cntr.Set_Valor(true);
  bool visto = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* v : QApplication::topLevelWidgets())
      if (v->isVisible() && v->isModal()) {
        visto = true;
        v->close();
      }
  });
  w->Ejecutar_Comanda(803);
  EXPECT_TRUE(visto);
}

TEST_F(RutasPrincipal, EditCloseAndReverseTheSelectedRoute) {
  TRuta* r = Ruta({"P1", "P2", "P3"});
  // Nothing selected: nothing happens.
  w->Ejecutar_Comanda(850);
  EXPECT_EQ(w->Editor_Rutas(), nullptr);
  V().Pon_Activo(r);
  w->Ejecutar_Comanda(850);
  ASSERT_NE(w->Editor_Rutas(), nullptr);
  EXPECT_EQ(V().Punto_Activo, 2);
  EXPECT_EQ(w->Editor_Rutas()->Frame_Tabla_Rutas1->Texto_Celda(1, 1).toStdString(), "P1");

  w->Ejecutar_Comanda(854);
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{"P3", "P2", "P1"}));
  EXPECT_TRUE(r->Esta_Modificado());
  EXPECT_EQ(w->Editor_Rutas()->Frame_Tabla_Rutas1->Texto_Celda(1, 1).toStdString(), "P3");

  // Closing a modified route asks; Cancel keeps it and its editor.
  cajas->Respuestas = {plat::IDCANCEL};
  w->Ejecutar_Comanda(852);
  EXPECT_EQ(V().Rutas.Num_Elems(), 1);
  EXPECT_NE(w->Editor_Rutas(), nullptr);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(852);
  EXPECT_EQ(V().Rutas.Num_Elems(), 0);
  EXPECT_EQ(w->Editor_Rutas(), nullptr);
  EXPECT_EQ(V().Modo_Edicion, 0);

  // A one-waypoint route reversed stays as it was, marked modified.
  TRuta* una = Ruta({"Solo"});
  V().Pon_Activo(una);
  w->Ejecutar_Comanda(854);
  EXPECT_EQ(Nombres(*una), std::vector<std::string>{"Solo"});
  EXPECT_TRUE(una->Esta_Modificado());
}

// The editor knows its route by id: a data change keeps it on its route, and
// closes it when a new route lives where its route was (same address, new
// element) or when the route left the document.
TEST_F(RutasPrincipal, TheRouteEditorClosesWhenItsRouteIsNoLongerInTheDocument) {
  TRuta* r = Ruta({"P1", "P2"});
  TRuta* otra = Ruta({"Q1", "Q2"});
  ASSERT_TRUE(w->Abre_Editor_Ruta(r));
  ASSERT_NE(w->Editor_Rutas(), nullptr);
  EXPECT_EQ(w->Editor_Rutas()->Id_Ruta(), r->Id_Elemento());
  V().Pon_Activo(nullptr);
  V().Datos_Cambiados(nullptr);
  Bombea();
  ASSERT_NE(w->Editor_Rutas(), nullptr) << "its route is still loaded";

  // The same address under a new id.
  TElementoGPS* padre = r->Padre();
  const uint64_t id = r->Id_Elemento();
  r->~TRuta();
  auto* nueva = new (r) TRuta(padre);
  ASSERT_EQ(static_cast<void*>(nueva), static_cast<void*>(r));
  ASSERT_NE(nueva->Id_Elemento(), id);
  V().Datos_Cambiados(nullptr);
  Bombea();
  EXPECT_EQ(w->Editor_Rutas(), nullptr) << "same address, another route";
  EXPECT_EQ(V().Ruta_Editada, nullptr);

  // A route really closed takes its editor with it.
  ASSERT_TRUE(w->Abre_Editor_Ruta(otra));
  V().Pon_Activo(nullptr);
  ASSERT_TRUE(V().Borra_Elemento(otra));
  V().Datos_Cambiados(nullptr);
  Bombea();
  EXPECT_EQ(w->Editor_Rutas(), nullptr);
}

TEST_F(RutasPrincipal, RouteWaypointsRemovedByIndexCommandAndBackspace) {
  TRuta* r = Ruta({"P1", "P2", "P3", "P4"});
  V().Pon_Activo(r);
  EXPECT_FALSE(w->Quita_Baliza_Ruta(4)) << "index = count does nothing";
  EXPECT_EQ(r->Num_Balizas(), 4);
  EXPECT_TRUE(w->Quita_Baliza_Ruta(3));
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{"P1", "P2", "P3"}));

  ASSERT_TRUE(w->Abre_Editor_Ruta(r));
  TFrame_Edit_Ruta* e = w->Editor_Rutas();
  e->Frame_Tabla_Rutas1->Pon_Fila(1);
  w->Ejecutar_Comanda(1701);
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{"P1", "P3"}));
  EXPECT_EQ(e->Frame_Tabla_Rutas1->Indice_Actual(), 0);
  QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &pulsa);
  QApplication::sendEvent(w.get(), &suelta);
  Bombea();
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{"P3"}));
  EXPECT_EQ(V().Punto_Activo, -1);
  // Undo of the last removal.
  ASSERT_TRUE(V().Undo_Elementos.Deshace());
  EXPECT_EQ(Nombres(*r), (std::vector<std::string>{"P1", "P3"}));
}

TEST_F(RutasPrincipal, NewWaypointIsKeptOnlyWhenItsPropertiesAreConfirmed) {
  TBalizas& l = V().Balizas_Activas();
  const int antes = l.Num_Balizas();
  const int pasos = V().Undo_Elementos.Num_Pasos();
  bool indefinida = false;
  std::string titulo;
  En_Modal([&](TFormModalFrame& h) {
    titulo = h.windowTitle().toStdString();
    indefinida = l.Num_Balizas() == antes + 1 && !l.Baliza(antes).Coord.Es_Valida();
    return false;
  });
  w->Ejecutar_Comanda(408);
  EXPECT_TRUE(V().Sin_Referencia());
  EXPECT_TRUE(indefinida) << "no geographic reference: the position stays undefined";
  EXPECT_EQ(titulo, Idioma_Balizas.Texto(4));
  EXPECT_EQ(l.Num_Balizas(), antes) << "cancelled: deleted again";
  EXPECT_EQ(V().Undo_Elementos.Num_Pasos(), pasos);

  std::string nombre;
  En_Modal([&](TFormModalFrame&) {
    TBaliza& b = l.Elem(l.Num_Balizas() - 1);
    nombre = b.Nombre_Baliza.Texto();
    b.Coord = TPuntoCoord(2.5, 41.25, 100);
    return true;
  });
  w->Ejecutar_Comanda(408);
  ASSERT_EQ(l.Num_Balizas(), antes + 1);
  EXPECT_EQ(l.Baliza(antes).Nombre_Baliza.Texto(), nombre);
  EXPECT_FALSE(nombre.empty());
  EXPECT_EQ(V().Undo_Elementos.Num_Pasos(), pasos + 1);
  ASSERT_TRUE(V().Undo_Elementos.Deshace());
  EXPECT_EQ(l.Num_Balizas(), antes);
}

std::string Ejecuta(const std::string& orden) {
  std::string r;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.append(buf, n);
    pclose(p);
  }
  return r;
}

TEST_F(RutasPrincipal, TheActiveListPrintsToPdfInAFontThatFillsThePage) {
  TBalizas& l = V().Balizas_Activas();
  for (int i = 0; i < 150; ++i) {
    auto* b = new TBaliza(&l);
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "W%03d", i);
    b->Nombre_Baliza = i == 0 ? "BBBBBBBB" : nombre;
    b->Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 100);
    l.Inserta_Baliza(b, -1, false);
  }
  test::Temp_Dir carpeta;
  QPrinter& impresora = Impresora_Actual();
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(QString::fromStdString(carpeta.File("lista.pdf")));
  impresora.setPageSize(QPageSize(QPageSize::A4));
  impresora.setPageOrientation(QPageLayout::Portrait);

  // A cancelled print dialog prints nothing.
  w->OnPreguntaImpresora = [] { return false; };
  w->Ejecutar_Comanda(404);
  EXPECT_FALSE(std::ifstream(carpeta.File("lista.pdf")).good());

  w->OnPreguntaImpresora = [] { return true; };
  w->Ejecutar_Comanda(404);
  w->OnPreguntaImpresora = nullptr;
  impresora.setOutputFileName(QString());
  ASSERT_TRUE(std::ifstream(carpeta.File("lista.pdf")).good());
  const std::string info = Ejecuta("pdfinfo '" + carpeta.File("lista.pdf") + "'");
  EXPECT_NE(info.find("Senderix Waypoint List"), std::string::npos) << info;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
  EXPECT_GE(std::stoi(m[1]), 2) << "a page while rows remain";
  const std::string texto = Ejecuta("pdftotext -layout '" + carpeta.File("lista.pdf") + "' -");
  EXPECT_NE(texto.find("W149"), std::string::npos);
  EXPECT_NE(texto.find("W001"), std::string::npos);

  // The font height rule: the sample line fills the page's width, so the
  // name "BBBBBBBB" is as wide on paper as its share of the sample line.
  const std::string cajas_pdf = Ejecuta("pdftotext -bbox '" + carpeta.File("lista.pdf") + "' -");
  ASSERT_TRUE(std::regex_search(cajas_pdf, m,
                                std::regex("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>BBBBBBBB<")))
      << cajas_pdf.substr(0, 2000);
  const double ancho_nombre = std::stod(m[2]) - std::stod(m[1]);
  QFont arial("Arial");
  arial.setPixelSize(200);
  const QFontMetricsF fm(arial);
  const double parte = fm.horizontalAdvance("BBBBBBBB") /
                       fm.horizontalAdvance(QString::fromUtf8(TAForm_DorodEDE::Linea_Muestra_Impresion));
  const double pagina = impresora.pageLayout().paintRect(QPageLayout::Point).width();
  EXPECT_NEAR(ancho_nombre, parte * pagina, 0.08 * parte * pagina);
}

TEST_F(RutasPrincipal, TheCalibrationWizardTakesAWaypointFromTheChooser) {
  test::Temp_Dir dir;
  QImage im(200, 100, QImage::Format_RGB32);
  im.fill(qRgb(0, 128, 255));
  const std::string foto = dir.File("foto.png");
  ASSERT_TRUE(im.save(QString::fromStdString(foto)));
  TBalizas& l = V().Balizas_Activas();
  for (const char* n : {"Uno", "Dos"}) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = n;
    b->Coord = TPuntoCoord(n[0] == 'U' ? 2.1 : 2.25, 41.375, 0);
    l.Inserta_Baliza(b, -1, false);
  }
  ASSERT_TRUE(w->Calibra_Imagen_Nueva(foto.c_str()));
  TFrame_Calibrar_Inferior* f = w->Frame_Calibracion();
  ASSERT_NE(f, nullptr);
  TForm_Seleccion_Baliza& selector = Form_Seleccion_Baliza();
  std::vector<std::string> items;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < selector.ListBoxBalizas->count(); ++i)
      items.push_back(selector.ListBoxBalizas->item(i)->text().toStdString());
    selector.ListBoxBalizas->setCurrentRow(1);
    selector.BotOk->click();
    if (selector.isVisible()) selector.reject();
  });
  f->Pagina_Punto(0)->BotUsarWaypointClick();
  EXPECT_EQ(items, (std::vector<std::string>{"Uno\t", "Dos\t"}));
  const TPuntoCoord& c = f->Mapa()->Puntos.Punto(0).Coordenada.Coord;
  EXPECT_NEAR(c.Longitud, 2.25, 1e-9);
  EXPECT_NEAR(c.Latitud, 41.375, 1e-9);
  EXPECT_TRUE(w->Abre_Calibracion(false, true));
  TConfigRecent& r = config->Recent_Maps;
  for (int i = 0; i < r.Num_Elems(); ++i)
    if (r.Existe(i)) r.Elem(i).Vacia();
}

// An SRTM tile of 1201 x 1201 samples: the ground rises 2500 m from its
// western edge (longitude 2) to its eastern one.
void Escribe_Hgt_Rampa(const std::string& ruta) {
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    const int16_t h = int16_t(c * 2500 / (n - 1));
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
}

// The graph window as a measurement shows it, seen while it is up.
struct Perfil_Visto {
  int veces = 0, cajas_antes = -1, puntos = -1;
  float primera = 0, ultima = 0;
  bool temporal = false;
};
Perfil_Visto* g_perfil = nullptr;
std::shared_ptr<prueba::Cajas>* g_cajas_perfil = nullptr;

// A measurement ends with its text in a box titled with the length caption; with a relief
// loaded the ground between its two ends follows in the graph window, and the
// route made for it stays out of the document. Under European 1950.
TEST_F(RutasPrincipal, AMeasuredDistanceShowsItsTextAndTheGroundBetweenItsEnds) {
  const int datum = config->Datum.Valor();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  config->Datum.Set_Valor(ed50);
  // A track gives the view its geographic reference.
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><trkseg>\n";
  for (int i = 0; i <= 6; ++i)
    gpx += "<trkpt lat=\"41.5\" lon=\"" + std::to_string(2.0 + 0.01 * i) + "\"><ele>100</ele><time>2026-07-01T12:0" +
           std::to_string(i) + ":00Z</time></trkpt>\n";
  gpx += "</trkseg></trk></gpx>\n";
  test::Temp_Dir dir;
  const std::string fichero = dir.File("base.gpx");
  test::Write_File(fichero, gpx);
  ASSERT_TRUE(w->Abre_Fichero(fichero.c_str(), true));
  V().Zoom_Todo(true, nullptr);
  Bombea();
  ASSERT_FALSE(V().Sin_Referencia());
  const int rutas = V().Rutas.Num_Elems();
  cajas->Vistas.clear();

  Perfil_Visto visto;
  g_perfil = &visto;
  g_cajas_perfil = &cajas;
  TForm_Graficas::Al_Mostrar = [](TForm_Graficas* f) {
    Perfil_Visto& v = *g_perfil;
    ++v.veces;
    v.cajas_antes = int((*g_cajas_perfil)->Vistas.size());
    TVolGPS* t = f->Track_Temporal();
    v.temporal = t != nullptr;
    if (t && t->Num_Puntos() > 0) {
      v.puntos = t->Num_Puntos();
      v.primera = t->Punto(t->Puntos.Primer_Indice()).Alt_GPS;
      v.ultima = t->Punto(t->Puntos.Primer_Indice() + t->Num_Puntos() - 1).Alt_GPS;
    }
    f->BotCerrar->click();
  };

  QWidget* caja_mapa = w->Frame_2D()->PaintBoxGPS;
  auto click = [&](const TPuntoCoord& c) {
    TPointIG p{0, 0};
    ASSERT_TRUE(V().Contexto.Coord_a_Pixel(c, p));
    const QPointF local(p.x, p.y);
    for (auto [tipo, botones] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                 std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
      QMouseEvent e(tipo, local, caja_mapa->mapToGlobal(local), Qt::LeftButton, botones, Qt::NoModifier);
      QCoreApplication::sendEvent(caja_mapa, &e);
    }
    Bombea();
  };
  // The measuring tool from its command: the first click, then the second.
  auto mide = [&] {
    w->Ejecutar_Comanda(103);
    EXPECT_EQ(V().Modo_Edicion, 5);
    click(TPuntoCoord(2.01, 41.5));
    EXPECT_EQ(V().Modo_Edicion, 6);
    click(TPuntoCoord(2.05, 41.5));
    EXPECT_EQ(V().Linea_Medicion.Estado, TLineaMedicionDistancia::Medida);
  };

  // No relief: the box alone.
  mide();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  DString texto;
  V().Linea_Medicion.Texto(texto, true);
  EXPECT_EQ(cajas->Vistas[0].texto, texto.Texto());
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(7));
  EXPECT_EQ(cajas->Vistas[0].flags, unsigned(plat::MB_OK));
  DString c1, c2;
  V().Linea_Medicion.Punto1.Texto(c1, false);
  V().Linea_Medicion.Punto2.Texto(c2, false);
  const std::string punto = Idioma_DorodEDE.Texto(6);
  EXPECT_EQ(cajas->Vistas[0].texto.rfind(punto + " 1: " + c1.Texto() + "\n" + punto + " 2: " + c2.Texto() + "\n", 0), 0u)
      << cajas->Vistas[0].texto;
  // 0.04 degrees of longitude at 41.5 degrees north: 3.33 km, due east.
  EXPECT_NE(cajas->Vistas[0].texto.find(std::string(Idioma_DorodEDE.Texto(7)) + "= 3.3"), std::string::npos) << cajas->Vistas[0].texto;
  EXPECT_TRUE(std::regex_search(cajas->Vistas[0].texto, std::regex("=0(89|90)"))) << cajas->Vistas[0].texto;
  EXPECT_EQ(visto.veces, 0);

  // With the rising tile: the profile climbs from the first end to the second.
  Escribe_Hgt_Rampa(dir.File("N41E002.hgt"));
  ASSERT_NE(V().Carga_Relieve(dir.File("N41E002.hgt").c_str(), false), nullptr);
  w->Ejecutar_Comanda(103);  // the finished line goes away first
  EXPECT_EQ(V().Linea_Medicion.Estado, TLineaMedicionDistancia::Apagada);
  mide();
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].titulo, Idioma_DorodEDE.Texto(7));
  ASSERT_EQ(visto.veces, 1);
  EXPECT_EQ(visto.cajas_antes, 2) << "the box comes first";
  EXPECT_TRUE(visto.temporal);
  EXPECT_GT(visto.puntos, 2);
  // The ground the relief answers at the ends; the last sample lies a grid
  // step (about 2 m of rise) short of the second end.
  const double suelo1 = V().Relieves.Altitud(V().Linea_Medicion.Punto1, -1);
  const double suelo2 = V().Relieves.Altitud(V().Linea_Medicion.Punto2, -1);
  EXPECT_GT(suelo2 - suelo1, 90.0);
  EXPECT_NEAR(visto.primera, suelo1, 0.5);
  EXPECT_NEAR(visto.ultima, suelo2, 3.0);
  EXPECT_LT(visto.ultima, suelo2 + 0.5);
  EXPECT_EQ(Form_Graficas()->Track_Temporal(), nullptr) << "freed on closing";
  EXPECT_EQ(V().Rutas.Num_Elems(), rutas) << "no route left behind";

  TForm_Graficas::Al_Mostrar = nullptr;
  g_perfil = nullptr;
  g_cajas_perfil = nullptr;
  Libera_Form_Graficas();
  config->Datum.Set_Valor(datum);
}

}  // namespace
