// The main window's track graphs: the real window, offscreen, with a
// generated track opened as a file; the graph frame docks at the bottom with
// its axes and goes again; the script event's picture of the track's graph,
// also asked by a script through the window's own host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_graficas.h"
#include "Vetrascript.h"
#include "Unit_form_graficas.h"
#include "Unit_form_propiedades_grafica.h"
#include "Unit_frame_graficas_old.h"
#include "Gestion_graficas_2.h"
#include "Visor_senderix.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_polilineas.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Tabla_proximidad_wpts_tracks.h"
#include "Vol_gps.h"

namespace {

// A GPX track climbing from 0 to 1000 m in an hour, a point a minute.
std::string Gpx_Rampa() {
  std::string t =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><name>rampa</name><trkseg>\n";
  for (int i = 0; i <= 60; ++i) {
    char linea[200];
    std::snprintf(linea, sizeof linea,
                  "<trkpt lat=\"41.5\" lon=\"%.4f\"><ele>%.1f</ele><time>2026-07-01T12:%02d:00Z</time></trkpt>\n",
                  2.0 + i * 0.001, i * 1000.0 / 60, i == 60 ? 59 : i);
    t += linea;
  }
  return t + "</trkseg></trk></gpx>\n";
}

class GraficasPrincipal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    config->ParamX_Graficas.Set_Valor(0);
    config->Graficas.Set_Valor("6,");
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(1000, 700);
    w->show();
    Bombea();
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  TVolGPS* Abre_Track() {
    const std::string gpx = dir.File("rampa.gpx");
    test::Write_File(gpx, Gpx_Rampa());
    EXPECT_TRUE(w->Abre_Fichero(gpx.c_str(), true));
    Bombea();
    TVecVuelos& v = w->Visor()->Vuelos;
    return v.Num_Tracks() == 1 ? &v.Track(v.Primer_Indice()) : nullptr;
  }
  test::Temp_Dir dir;
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(GraficasPrincipal, TheGraphFrameDocksWithItsAxesAndClosesAgain) {
  w->Conmuta_Graficas(nullptr);
  EXPECT_EQ(w->Frame_Graficas(), nullptr) << "no track: nothing opens";
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  w->Conmuta_Graficas(nullptr);
  Bombea();
  TFrame_Graficas_2005* f = w->Frame_Graficas();
  ASSERT_NE(f, nullptr);
  TGestorFormsPpal* g = w->Gestor_Frames();
  EXPECT_TRUE(g->Frame_Visible(f));
  EXPECT_EQ(g->Cjto_De_Frame(f), g->Cjto(0)) << "docked at the bottom";
  EXPECT_TRUE(w->Menus()->Estado_Comanda(703).Marcado);
  EXPECT_NE(w->Visor()->Tabla_Proximidad, nullptr);
  EXPECT_EQ(f->Series1->Num_Puntos(), 61);
  EXPECT_GT(f->Chart2->height(), 100);

  // The screenshot: the frame's axes in black, the altitude curve in the track's colour.
  const QImage pantalla = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG")) pantalla.save(QString(carpeta) + "/graficas_principal.png");
  TGrafico& grafico = f->Grafico();
  const TRectIG r = grafico.Rect_Grafica();
  const QPoint origen = f->Chart2->mapTo(w.get(), QPoint(0, 0));
  auto pixel = [&](int x, int y) { return pantalla.pixel(origen.x() + x, origen.y() + y); };
  int eje_y = 0, eje_x = 0;
  for (int y = r.top; y < r.bottom; ++y) eje_y += pixel(r.left, y) == qRgb(0, 0, 0);
  for (int x = r.left; x < r.right; ++x) eje_x += pixel(x, r.bottom) == qRgb(0, 0, 0);
  EXPECT_GT(eje_y, (r.bottom - r.top) * 9 / 10) << "the left axis";
  EXPECT_GT(eje_x, (r.right - r.left) * 9 / 10) << "the bottom axis";
  const QRgb color = qRgb(t->Color.GetR(), t->Color.GetG(), t->Color.GetB());
  int curva = 0;
  for (int i = 5; i < 56; i += 10) {
    const TPointIG p = grafico.Punto_a_Pixel(*f->Series1, f->Series1->X[i], f->Series1->Y[i]);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) curva += pixel(p.x + dx, p.y + dy) == color;
  }
  EXPECT_GT(curva, 6) << "the curve runs through its points";
  EXPECT_EQ(grafico.Inferior.Formato_Fecha, "hh:mm");
  EXPECT_NEAR(grafico.Izquierdo.Max_Actual, 1000, 0.5);

  w->Conmuta_Graficas(nullptr);
  Bombea();
  EXPECT_EQ(w->Frame_Graficas(), nullptr);
  EXPECT_FALSE(g->Contiene_Frame(f));
  EXPECT_FALSE(w->Menus()->Estado_Comanda(703).Marcado);

  // One track again: opens for that track alone.
  w->Conmuta_Graficas(t);
  ASSERT_NE(w->Frame_Graficas(), nullptr);
  EXPECT_TRUE(w->Frame_Graficas()->Vol_Unico);
}

// A waypoint beside the track is named over the graph, above the plot's top
// edge: the plot leaves room for the whole label inside the chart.
TEST_F(GraficasPrincipal, TheWaypointsNamesOverTheGraphStayInsideTheChart) {
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  TBalizas& lista = w->Visor()->Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Nombre_Baliza = "Cumbre";
  b->Coord = t->Punto(30).Coord;
  lista.Inserta_Baliza(b, -1, false);
  lista.Marca_Modificado();  // its extent follows
  w->Conmuta_Graficas(nullptr);
  Bombea();
  TFrame_Graficas_2005* f = w->Frame_Graficas();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(w->Visor()->Tabla_Proximidad, nullptr);
  w->Visor()->Tabla_Proximidad->Recalcula();
  const auto etiquetas = f->Etiquetas_Puntos();
  ASSERT_EQ(etiquetas.size(), 1u);
  EXPECT_EQ(etiquetas[0].Texto, "Cumbre");
  f->Chart2->repaint();
  const QImage imagen = f->Chart2->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TRectIG r = f->Grafico().Rect_Grafica();
  const int arriba = r.top - TFrame_Graficas_2005::kAltura_Etiqueta;
  EXPECT_GE(arriba, 0) << "the label's top row lies inside the chart";
  // The label's silver box: its first row is drawn, near the flag's column.
  double x = 0, y = 0;
  f->Valores_Punto(etiquetas[0].Punto, x, y);
  const TPointIG p = f->Pixel_Activo(x, y);
  int plata_arriba = 0, plata = 0;
  for (int yy = std::max(0, arriba); yy < r.top; ++yy)
    for (int xx = std::max(0, p.x - 10); xx < std::min(imagen.width(), p.x + 40); ++xx)
      if (imagen.pixel(xx, yy) == qRgb(0xC0, 0xC0, 0xC0)) {
        ++plata;
        if (yy == arriba) ++plata_arriba;
      }
  EXPECT_GT(plata_arriba, 5) << "the box's top edge is not cut";
  EXPECT_GT(plata, 40);
}

TEST_F(GraficasPrincipal, TheScriptEventWritesThePictureOfATracksGraph) {
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  const std::string png = dir.File("g.png"), jpg = dir.File("g.jpg");
  ASSERT_TRUE(w->Crea_Grafica_Script(t, 640, 240, png.c_str()));
  ASSERT_TRUE(w->Crea_Grafica_Script(t, 320, 200, jpg.c_str()));
  QImage a(QString::fromStdString(png)), b(QString::fromStdString(jpg));
  EXPECT_EQ(a.size(), QSize(640, 240));
  EXPECT_EQ(b.size(), QSize(320, 200));
  EXPECT_EQ(test::Read_File(jpg).substr(0, 2), std::string("\xFF\xD8")) << "JPEG by the extension";
  EXPECT_FALSE(w->Crea_Grafica_Script(w->Visor(), 640, 240, png.c_str())) << "only tracks";
  EXPECT_FALSE(w->Crea_Grafica_Script(nullptr, 640, 240, png.c_str()));
}

// What a picture of a one-track graph shows: the longest run of black pixels
// down one column (the left axis), the pixels of the curve's colour and
// their mean row in the left and right quarters of the picture.
struct Vista_Grafica {
  int eje = 0, curva = 0;
  double fila_izquierda = 0, fila_derecha = 0;
};

Vista_Grafica Mira_Grafica(const QImage& q, QRgb color) {
  Vista_Grafica v;
  double suma[2] = {0, 0};
  int n[2] = {0, 0};
  for (int x = 0; x < q.width(); ++x) {
    int corrida = 0;
    for (int y = 0; y < q.height(); ++y) {
      const QRgb p = q.pixel(x, y) & 0xFFFFFF;
      corrida = p == 0 ? corrida + 1 : 0;
      v.eje = std::max(v.eje, corrida);
      if (p != (color & 0xFFFFFF)) continue;
      ++v.curva;
      const int lado = x < q.width() / 4 ? 0 : x >= q.width() * 3 / 4 ? 1 : -1;
      if (lado >= 0) {
        suma[lado] += y;
        ++n[lado];
      }
    }
  }
  v.fila_izquierda = n[0] ? suma[0] / n[0] : -1;
  v.fila_derecha = n[1] ? suma[1] / n[1] : -1;
  return v;
}

// A script run by the window's host, with the hooks the running program
// installs: ExportGraph writes the picture of the track it opened.
TEST_F(GraficasPrincipal, AScriptsExportGraphWritesThePictureThroughTheWindowsHost) {
  // The script opens the track itself, a file of the program's own text
  // format climbing from 0 to 1000 m in an hour.
  std::string trk = "N  rampa\r\nC  255 0 0 2\r\n";
  for (int m = 0; m <= 60; ++m) {
    char linea[120];
    std::snprintf(linea, sizeof linea, "T  31T %d.0 4650000.0 14-JUL-23 %02d:%02d:00 s %d\r\n", 500000 + 100 * m,
                  10 + m / 60, m % 60, m * 1000 / 60);
    trk += linea;
  }
  test::Write_File(dir.File("rampa.trk"), trk);
  const std::string abre = "t = Senderix.Open(\"" + dir.File("rampa.trk") + "\");\n";
  const std::string png = dir.File("script.png");
  DString error, salida;
  ASSERT_TRUE(w->Ejecuta_Script((abre + "Senderix.ExportGraph(t, \"" + png + "\", 640, 240);\n").c_str(), error, salida))
      << error.Texto();
  Bombea();
  TVecVuelos& v = w->Visor()->Vuelos;
  ASSERT_EQ(v.Num_Tracks(), 1);
  TVolGPS* t = &v.Track(v.Primer_Indice());
  QImage q(QString::fromStdString(png));
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(q.size(), QSize(640, 240));
  if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG")) q.save(QString(carpeta) + "/grafica_script.png");
  const Vista_Grafica g = Mira_Grafica(q, qRgb(t->Color.GetR(), t->Color.GetG(), t->Color.GetB()));
  EXPECT_GT(g.eje, 120) << "the left axis";
  EXPECT_GT(g.curva, 300) << "the altitude curve in the track's colour";
  // The ramp climbs: the curve lies high on the right, low on the left.
  EXPECT_GT(g.fila_izquierda, g.fila_derecha + 80);
  EXPECT_EQ(w->Frame_Graficas(), nullptr) << "a picture opens no frame";

  // Not a track; a file that cannot be written.
  EXPECT_FALSE(w->Ejecuta_Script(("w = Senderix.CreateWpts(); Senderix.ExportGraph(w, \"" + png + "\", 64, 24);")
                                     .c_str(),
                                 error, salida));
  EXPECT_EQ(error.A_AnsiString(), "Error cast in EvCreateGraph");
  // (A file already open gives no element: a copy of it.)
  test::Write_File(dir.File("rampa2.trk"), trk);
  const std::string mal = dir.File("no/such/dir/g.png");
  EXPECT_FALSE(w->Ejecuta_Script(
      ("t = Senderix.Open(\"" + dir.File("rampa2.trk") + "\"); Senderix.ExportGraph(t, \"" + mal + "\", 64, 24);")
          .c_str(),
      error, salida));
  EXPECT_EQ(error.A_AnsiString(), Formatea_Idioma(Idioma_DorodEDE.Texto(51), mal).A_AnsiString());
}

// With the graph frame open on every track, the picture of one of them is
// that frame's drawing (both curves), not a frame of the track alone.
TEST_F(GraficasPrincipal, ExportGraphDrawsTheOpenFrameWhenItHoldsTheTrack) {
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  std::string otro = dir.File("otra.gpx");
  std::string texto = Gpx_Rampa();
  texto.replace(texto.find("rampa"), 5, "otra");
  test::Write_File(otro, texto);
  ASSERT_TRUE(w->Abre_Fichero(otro.c_str(), true));
  Bombea();
  ASSERT_EQ(w->Visor()->Vuelos.Num_Tracks(), 2);
  w->Conmuta_Graficas(nullptr);
  Bombea();
  TFrame_Graficas_2005* f = w->Frame_Graficas();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Muestra_Track(t));
  const std::string png = dir.File("abierto.png"), solo = dir.File("solo.png");
  TVetraScript s;
  w->Conecta_Script(s);
  DString error;
  ASSERT_TRUE(s.OnCreateGraph(t, png.c_str(), 500, 300, error)) << error.Texto();
  TImagenIG dibujo;
  ASSERT_TRUE(f->Pinta_En_Imagen(500, 300, dibujo));
  const TDatosDib d = dibujo.Datos_Dib();
  const QImage esperada =
      QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32).convertToFormat(QImage::Format_RGB32);
  const QImage q = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(q, esperada);
  ASSERT_TRUE(Crea_Imagen_Grafica(w->Visor(), t, 500, 300, solo.c_str()));
  EXPECT_NE(QImage(QString::fromStdString(solo)).convertToFormat(QImage::Format_RGB32), q);
  // The frame shows one track now: the other one gets a frame of its own.
  w->Conmuta_Graficas(t);
  Bombea();
  TVecVuelos& v = w->Visor()->Vuelos;
  TVolGPS* u = &v.Track(v.Primer_Indice()) == t ? &v.Track(v.Primer_Indice() + 1) : &v.Track(v.Primer_Indice());
  ASSERT_FALSE(w->Frame_Graficas()->Muestra_Track(u));
  ASSERT_TRUE(s.OnCreateGraph(u, png.c_str(), 500, 300, error)) << error.Texto();
  ASSERT_TRUE(Crea_Imagen_Grafica(w->Visor(), u, 500, 300, solo.c_str()));
  EXPECT_EQ(QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32),
            QImage(QString::fromStdString(solo)).convertToFormat(QImage::Format_RGB32));
}

std::function<void(TForm_Graficas*)> g_ventana;

// What the subtrack commands do: a temporary track of the viewer's stretch in
// the program's graph window; the properties dialog switches it to distance.
TEST_F(GraficasPrincipal, ASubtracksGraphOpensInTheGraphWindowAndItsPropertiesChangeIt) {
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  TVisor_Senderix* v = w->Visor();
  v->Intervalo.Inicio = double(t->Punto(10).Hora.Segundos());
  v->Intervalo.Fin = double(t->Punto(40).Hora.Segundos());
  auto subtrack = std::make_unique<TVolGPS>(nullptr);
  ASSERT_TRUE(t->Crea_Subtrack(*subtrack, v->Intervalo_Track()));
  ASSERT_EQ(subtrack->Num_Puntos(), 31);
  config->Autosize.Set_Valor(true);
  QImage pantalla;
  int modo_despues = -1;
  g_ventana = [&](TForm_Graficas* f) {
    TFrame_Graficas_Old* frame = f->Frame_Graficas1;
    ASSERT_NE(frame->Grafica, nullptr);
    EXPECT_EQ(frame->Grafica->Elementos.Elemento, subtrack.get());
    // The dialog, once up, picks distance and confirms.
    QTimer::singleShot(0, [] {
      for (QWidget* x : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TForm_Propiedades_Grafica*>(x); d && d->isVisible()) {
          d->GrupoEjeX->button(1)->click();
          d->BotOk->click();
        }
    });
    f->ToolButtonProps->click();
    modo_despues = frame->Grafica->Modo_X;
    QApplication::processEvents();
    pantalla = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
    f->BotCerrar->click();
  };
  TForm_Graficas::Al_Mostrar = [](TForm_Graficas* f) { g_ventana(f); };
  EXPECT_TRUE(Muestra_Grafica_Elemento(subtrack.get(), v));
  TForm_Graficas::Al_Mostrar = nullptr;
  EXPECT_EQ(modo_despues, 1);
  EXPECT_EQ(config->ParamX_Graficas.Valor(), 1) << "the dialog's choice is the new default";
  ASSERT_FALSE(pantalla.isNull());
  if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG")) pantalla.save(QString(carpeta) + "/ventana_graficas.png");
  pantalla.save(QString::fromStdString(::testing::TempDir() + "/ventana_graficas_principal.png"));
  // The curve: dark pixels across the graph area.
  int columnas = 0;
  for (int x = 100; x < pantalla.width() - 20; x += 10) {
    bool oscuro = false;
    for (int y = 70; y < pantalla.height() - 40 && !oscuro; ++y) oscuro = qGray(pantalla.pixel(x, y)) < 80;
    columnas += oscuro;
  }
  EXPECT_GT(columnas, (pantalla.width() - 120) / 10 * 8 / 10);
  Libera_Form_Graficas();
}

// The commands that open the graph window: 779 the subtrack at the context
// menu, 865 the selected route, 1630 the edited line's altitudes. The copies
// the window graphs go when it closes, even when the viewer held one.
TEST_F(GraficasPrincipal, TheCommandsShowTheirGraphsInTheWindowAndFreeTheCopies) {
  TVolGPS* t = Abre_Track();
  ASSERT_NE(t, nullptr);
  TVisor_Senderix* v = w->Visor();
  v->Zoom_Todo(true, nullptr);
  Bombea();
  auto pixel = [&](int i) {
    TPointIG p{0, 0};
    EXPECT_TRUE(w->Visor()->Contexto.Coord_a_Pixel(t->Punto(t->Puntos.Primer_Indice() + i).Coord, p));
    return p;
  };
  struct Visto {
    int veces = 0, puntos = -1;
    TElementoGPS* elemento = nullptr;
    TVolGPS* temporal = nullptr;
    bool imprimir = true;
  } visto;
  g_ventana = [&](TForm_Graficas* f) {
    ++visto.veces;
    TFrame_Graficas_Old* frame = f->Frame_Graficas1;
    visto.temporal = f->Track_Temporal();
    visto.elemento = frame->Grafica ? frame->Grafica->Elementos.Elemento : nullptr;
    if (auto* track = dynamic_cast<TVolGPS*>(visto.elemento)) visto.puntos = track->Num_Puntos();
    visto.imprimir = f->ToolButtonPrint->isVisibleTo(f);
    // The viewer selects the copy while the window is up: closing must clear that.
    if (visto.temporal) v->Pon_Activo(visto.temporal);
    f->BotCerrar->click();
  };
  TForm_Graficas::Al_Mostrar = [](TForm_Graficas* f) { g_ventana(f); };

  // 779 without an interval: nothing.
  v->Posicion_Menu = pixel(20);
  w->Ejecutar_Comanda(779);
  EXPECT_EQ(visto.veces, 0);
  v->Posicion_Menu = pixel(10);
  w->Ejecutar_Comanda(774);
  v->Posicion_Menu = pixel(30);
  w->Ejecutar_Comanda(775);
  ASSERT_FALSE(v->Intervalo_Track().Vacio());
  w->Ejecutar_Comanda(779);
  ASSERT_EQ(visto.veces, 1);
  ASSERT_NE(visto.temporal, nullptr);
  EXPECT_EQ(visto.elemento, visto.temporal);
  EXPECT_EQ(visto.puntos, 21) << "points 10 to 30";
  EXPECT_NE(visto.temporal, t);
  EXPECT_EQ(Form_Graficas()->Track_Temporal(), nullptr) << "freed on closing";
  EXPECT_NE(v->Activo(), visto.temporal) << "the viewer forgot it";
  EXPECT_EQ(t->Num_Puntos(), 61) << "the track keeps its points";

  // 865: the selected route as a temporary track; nothing without a route.
  v->Pon_Activo(t);
  w->Ejecutar_Comanda(865);
  EXPECT_EQ(visto.veces, 1);
  auto* ruta = new TRuta(&v->Rutas);
  for (int i : {0, 30, 60}) {
    auto* b = new TBaliza(nullptr);
    b->Coord = t->Punto(t->Puntos.Primer_Indice() + i).Coord;
    ruta->Inserta_Baliza(b, -1, true);
  }
  v->Rutas.Anyade_Ruta(ruta, -1);
  v->Pon_Activo(ruta);
  w->Ejecutar_Comanda(865);
  ASSERT_EQ(visto.veces, 2);
  ASSERT_NE(visto.temporal, nullptr);
  EXPECT_EQ(visto.elemento, visto.temporal);
  EXPECT_GE(visto.puntos, 3);
  EXPECT_EQ(Form_Graficas()->Track_Temporal(), nullptr);
  EXPECT_NE(v->Activo(), visto.temporal);

  // 1630: the edited line's profile, without the print button; nothing
  // without an edited line.
  TCjtoPolilineasCoords cjto(nullptr);
  auto* linea = new TPolilineaCoords(nullptr);
  for (int i : {0, 20, 40, 60}) {
    TPuntoCoord c = t->Punto(t->Puntos.Primer_Indice() + i).Coord;
    c.Altitud = float(100 * i);
    linea->Anyade_Punto(c);
  }
  cjto.Anyade_Polilinea(linea);
  v->Cjto_Editado = &cjto;
  cjto.Pol_Editada = -1;
  w->Ejecutar_Comanda(1630);
  EXPECT_EQ(visto.veces, 2);
  cjto.Pol_Editada = 0;
  w->Ejecutar_Comanda(1630);
  v->Cjto_Editado = nullptr;
  ASSERT_EQ(visto.veces, 3);
  EXPECT_EQ(visto.temporal, nullptr);
  EXPECT_EQ(visto.puntos, 4);
  EXPECT_FALSE(visto.imprimir);
  TForm_Graficas::Al_Mostrar = nullptr;
  Libera_Form_Graficas();
}

}  // namespace
