// The view tools over a real frame and viewer, offscreen: the magnifier
// window (its copied part of the enlarged picture, the white rest and the
// cross; its remembered place), the overview (the red view rectangle, its
// drag, the wheel and its size rules), the zoom percentage selector, the
// attached picture popup, and the map print: page layout, the frames over
// the map and prints to PDF files, also where no printer is installed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QScreen>
#include <QKeyEvent>

#include <cstdlib>
#include <regex>

#include <zlib.h>

#include "../view/Visor_util.h"
#include "Config_gps.h"
#include "Marcos_paginas_print.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Unit_form_imprimir_mapa.h"
#include "Unit_form_lupa.h"
#include "Unit_form_visor_asociados.h"
#include "Unit_form_vista_total.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_combo_escala.h"

namespace {

using mapa_test::En_Metros;

class Respuestas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string& text, const std::string&, unsigned) override {
    cajas.push_back(text);
    return 1;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  bool Input_Query(const std::string&, const std::string&, std::string& value) override {
    propuesto = value;
    value = respuesta;
    return true;
  }
  std::vector<std::string> cajas;
  std::string respuesta, propuesto;
};

class Herramientas : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Vision_Nocturna.Set_Valor(false);
    config_visor->Pintar_en_BitmapBase.Set_Valor(true);
    config_visor->Ver_Vista_Lupa.Set_Valor(false);
    respuestas = std::make_shared<Respuestas>();
    anterior = plat::Set_Dialog_Handler(respuestas);
    plat::Clear_Messages();
    panel.resize(400, 300);
    frame = new TFrame_2D(&panel);
    frame->resize(400, 300);
    frame->Asigna_Visor(&visor);
    panel.show();
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    visor.Contexto.W.m[4] = -1;
    visor.Contexto.Set_Proyeccion(p);
    Pinta();
    visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
    Pinta();
  }
  void TearDown() override {
    delete frame;
    plat::Clear_Messages();
    plat::Set_Dialog_Handler(anterior);
    visor_test::Entorno::TearDown();
  }
  void Pinta() {
    frame->Pide_Repintado(&Repintado_Normal);
    for (int i = 0; i < 5 && plat::Pump_Messages() > 0; ++i) {
    }
  }
  TVolGPS* Track(TPuntoCoord a, TPuntoCoord b, TColorIG color = TColorIG::Rojo()) {
    auto* t = new TVolGPS(nullptr);
    t->Color = color;
    for (auto c : {a, b}) {
      auto* p = new TPuntVol();
      p->Coord = c;
      t->Inserta_Punto(p, -1, false);
    }
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  static QColor Color(const QImage& i, int x, int y) { return QColor(i.pixel(x, y)); }
  // The view's coordinate rectangle (the viewer's own needs a map).
  bool Zona_Visible(TRectCoord& r) {
    const TRectIG v = visor.Contexto.Get_Rect();
    TPuntoCoord a, b;
    if (!visor.Contexto.Pixel_a_Coord(TPointIG(0, 0), a) || !visor.Contexto.Pixel_a_Coord(TPointIG(v.Ancho(), v.Alto()), b))
      return false;
    r = TRectCoord(a, b);
    r.Normaliza();
    return true;
  }

  std::shared_ptr<Respuestas> respuestas;
  std::shared_ptr<plat::Dialog_Handler> anterior;
  QWidget panel;
  TFrame_2D* frame = nullptr;
  TDatos_DorodEDEwin visor{0};
};

// ---------------------------------------------------------------- magnifier

TEST_F(Herramientas, MagnifierCopiesItsPartAndRendersNothingAtMouseSpeed) {
  Track(En_Metros(-2000, 0), En_Metros(2000, 0));
  config_visor->Ver_Vista_Lupa.Set_Valor(true);
  visor.Contexto.Redibujado_Total = true;
  Pinta();
  ASSERT_TRUE(visor.Hilo_Lupa);
  visor.Hilo_Lupa->Espera();
  ASSERT_TRUE(visor.Hilo_Lupa->Listo());
  ASSERT_EQ(visor.Imagen_Lupa.Ancho(), 2 * frame->PaintBoxGPS->width());

  TForm_Lupa lupa;
  lupa.Inicia(true, &visor, 0);
  lupa.resize(200, 200);
  QApplication::processEvents();
  QWidget* caja = lupa.Frame_Lupa->PaintBoxLupa;
  ASSERT_EQ(caja->width(), 200);
  const int renders = visor.Hilo_Lupa->Renders();
  // Following the mouse only copies: no render for a hundred moves.
  for (int i = 0; i < 100; ++i) lupa.Frame_Lupa->Sigue_Punto(TPointIG(i, 150));
  EXPECT_EQ(visor.Hilo_Lupa->Renders(), renders);

  // At the view's top-left corner the enlarged picture starts at the middle:
  // white above and left of it, the picture below and right, the cross between.
  lupa.Frame_Lupa->Sigue_Punto(TPointIG(0, 0));
  const QImage g = caja->grab().toImage();
  EXPECT_EQ(Color(g, 40, 40), QColor(Qt::white));
  EXPECT_EQ(Color(g, 40, 160), QColor(Qt::white));
  EXPECT_EQ(Color(g, 100, 30), QColor(Qt::black));
  EXPECT_EQ(Color(g, 30, 100), QColor(Qt::black));
  // Centred on the track, the enlarged track crosses the window's middle row.
  TPointIG centro;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(En_Metros(0, 0), centro));
  lupa.Frame_Lupa->Sigue_Punto(centro);
  const QImage c = caja->grab().toImage();
  int rojos = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 98; y <= 102; ++y) rojos += Color(c, x, y) == QColor(Qt::red);
  EXPECT_GT(rojos, 150);
}

TEST_F(Herramientas, MagnifierRemembersItsPlaceAfterTwoSeconds) {
  const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
  config->Pos_X_Lupa.Set_Valor(-5);
  config->Pos_Y_Lupa.Set_Valor(pantalla.height() + 10);
  TForm_Lupa lupa;
  lupa.Inicia(true, &visor, 0);
  EXPECT_EQ(lupa.x(), 100);
  EXPECT_EQ(lupa.y(), 100);
  // Its own placement and moves in the first two seconds are not stored.
  lupa.move(130, 140);
  EXPECT_EQ(config->Pos_X_Lupa.Valor(), -5);
  lupa.Apertura -= std::chrono::milliseconds(2100);
  lupa.move(150, 160);
  EXPECT_EQ(config->Pos_X_Lupa.Valor(), 150);
  EXPECT_EQ(config->Pos_Y_Lupa.Valor(), 160);
  config->Pos_X_Lupa.Set_Valor(30);
  config->Pos_Y_Lupa.Set_Valor(40);
  TForm_Lupa otra;
  otra.Inicia(true, &visor, 0);
  EXPECT_EQ(otra.pos(), QPoint(30, 40));
}

// ---------------------------------------------------------------- overview

TEST_F(Herramientas, OverviewShowsTheViewAndMovesIt) {
  const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
  config->Pos_X_Mapa_Miniatura.Set_Valor(pantalla.width() + 1);
  config->Pos_Y_Mapa_Miniatura.Set_Valor(-1);
  TForm_Vista_Total total;
  total.Inicia(&visor, 0, nullptr);
  EXPECT_EQ(total.pos(), QPoint(200, 200));
  EXPECT_EQ(total.size(), QSize(300, 300));
  // Its moves are kept from now on.
  total.move(210, 220);
  EXPECT_EQ(config->Pos_X_Mapa_Miniatura.Valor(), 210);
  EXPECT_EQ(config->Pos_Y_Mapa_Miniatura.Valor(), 220);

  total.Actualiza(TRectIG(0, 0, 300, 200), TRectIG(100, 50, 160, 90));
  EXPECT_EQ(total.size(), QSize(300, 200));
  const QImage g = total.PaintBoxTotal->grab().toImage();
  EXPECT_EQ(Color(g, 100, 70), QColor(Qt::red));
  EXPECT_TRUE(Color(g, 159, 70) == QColor(Qt::red) || Color(g, 160, 70) == QColor(Qt::red));
  EXPECT_EQ(Color(g, 130, 50), QColor(Qt::red));
  EXPECT_EQ(Color(g, 130, 70), QColor(Qt::white));

  // A click beside the rectangle centres it there; the view follows on release
  // (over a working zone four times the view).
  TRectCoord zona;
  ASSERT_TRUE(Zona_Visible(zona));
  zona.Amplia(3000);
  visor.Contexto.Zona = zona;
  visor.Contexto.Calcula_Zona();
  TPuntoCoord antes;
  ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(visor.Contexto.Rect_Vista.Centro(), antes));
  total.Pulsado(TPointIG(250, 150));
  EXPECT_EQ(total.Rect_Vista(), TRectIG(220, 130, 280, 170));
  total.Soltado(TPointIG(250, 150));
  TPuntoCoord despues;
  ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(visor.Contexto.Rect_Vista.Centro(), despues));
  EXPECT_NE(antes.GetX(), despues.GetX());

  // A view larger than the zone both ways: no rectangle, no drag.
  total.Actualiza(TRectIG(0, 0, 300, 200), TRectIG(-10, -10, 320, 220));
  EXPECT_FALSE(total.Vista_Mostrada());
  total.Pulsado(TPointIG(20, 20));
  EXPECT_EQ(total.Rect_Vista(), TRectIG(-10, -10, 320, 220));
}

// The miniature is rendered on the screen's context: afterwards the view is
// the screen's again, its rectangle and scale included.
TEST_F(Herramientas, MiniatureLeavesTheScreenView) {
  Track(En_Metros(-5000, -3000), En_Metros(5000, 3000));
  config_visor->Ver_Mapa_Miniatura.Set_Valor(true);
  const TRectIG rect = visor.Contexto.Get_Rect();
  const double escala = visor.Contexto.Escala();
  int avisos = 0;
  frame->OnVistaDesplazada = [&] { ++avisos; };
  visor.Ventana_Miniatura = TRectIG(0, 0, 300, 200);
  visor.Vista_Ajustada = 1;
  visor.Contexto.Redibujado_Total = true;
  Pinta();
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(visor.Imagen_Miniatura.Ancho(), 300);
  EXPECT_EQ(visor.Contexto.Get_Rect(), rect);
  EXPECT_DOUBLE_EQ(visor.Contexto.Escala(), escala);
  // The whole view is drawn, the far corner too.
  TPointIG p;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(En_Metros(0, 0), p));
  const QImage g = frame->PaintBoxGPS->grab().toImage();
  EXPECT_EQ(Color(g, p.x, p.y), QColor(Qt::red));
  // The overview: the zone is the whole miniature, the view in it where the
  // miniature shows the view's centre.
  TRectIG zona, vista;
  ASSERT_TRUE(visor.Rects_Miniatura(visor.Ventana_Miniatura, zona, vista));
  EXPECT_NEAR(zona.Ancho(), 300, 4);
  EXPECT_NEAR(zona.Alto(), 200, 4);
  const QImage mini = QImage(visor.Imagen_Miniatura.Datos_Dib().bits, 300, 200, QImage::Format_RGB32);
  const TPointIG c = vista.Centro();
  int rojos = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) rojos += Color(mini, c.x + dx, c.y + dy) == QColor(Qt::red);
  EXPECT_GT(rojos, 0);
  // The view is 4 km by 3 km of a 10 km by 6 km extent shown at 90%.
  EXPECT_NEAR(double(vista.Ancho()) / zona.Ancho(), 0.9 * 4.0 / 10.0, 0.05);
}

TEST_F(Herramientas, OverviewSizeRulesAndWheel) {
  TForm_Vista_Total total;
  total.Inicia(&visor, 0, nullptr);
  ASSERT_EQ(total.Rect_Miniatura(), TRectIG(0, 0, 300, 300));
  total.resize(100, 1000);
  EXPECT_EQ(total.size(), QSize(600, 600));
  EXPECT_EQ(total.Rect_Miniatura(), TRectIG(0, 0, 600, 600));
  EXPECT_EQ(visor.Ventana_Miniatura, TRectIG(0, 0, 600, 600));
  total.resize(100, 100);
  EXPECT_EQ(total.size(), QSize(150, 150));

  const double escala = visor.Contexto.Escala();
  total.Rueda(QPoint(75, 75), 120);
  EXPECT_NEAR(visor.Contexto.Escala(), escala * 1.3, escala * 1e-9);
  total.Rueda(QPoint(75, 75), -120);
  EXPECT_NEAR(visor.Contexto.Escala(), escala, escala * 1e-9);
  // The main window's hook takes the wheel only over the window, with the overview on.
  config_visor->Ver_Mapa_Miniatura.Set_Valor(true);
  EXPECT_TRUE(total.Rueda_Externa(total.mapToGlobal(QPoint(75, 75)), 120));
  EXPECT_NEAR(visor.Contexto.Escala(), escala * 1.3, escala * 1e-9);
  EXPECT_FALSE(total.Rueda_Externa(total.mapToGlobal(QPoint(900, 75)), 120));
  config_visor->Ver_Mapa_Miniatura.Set_Valor(false);
  EXPECT_FALSE(total.Rueda_Externa(total.mapToGlobal(QPoint(75, 75)), 120));
}

// ---------------------------------------------------------------- zoom combo

TEST_F(Herramientas, ZoomPercentages) {
  TFrame_Combo_Escala combo;
  const double r = 0.5;
  combo.Muestra(r, r, "mapa.rmap");
  EXPECT_EQ(combo.LabelComboEscala->text(), "100%");
  EXPECT_TRUE(combo.toolTip().contains("mapa.rmap"));
  combo.Muestra(0.2549 * r, r, "");
  EXPECT_EQ(combo.LabelComboEscala->text(), "25%");
  EXPECT_EQ(std::string(combo.Texto_Porcentaje.Texto()), "25");
  combo.Muestra(1e-12, r, "");
  EXPECT_TRUE(combo.LabelComboEscala->text().isEmpty());

  std::vector<double> elegidas;
  combo.OnEscalaElegida = [&](TFrame_Combo_Escala*, double s) { elegidas.push_back(s); };
  combo.Muestra(r, r, "");
  combo.Items[6]->trigger();  // " 400%"
  ASSERT_EQ(elegidas.size(), 1u);
  EXPECT_DOUBLE_EQ(elegidas[0], 4 * r);
  combo.LabelComboEscalaDblClick();
  EXPECT_DOUBLE_EQ(elegidas.back(), r);
  // A typed percentage of 1 is taken; metres per pixel of 0 are not.
  respuestas->respuesta = "1";
  combo.SelectEscalaPorcClick();
  EXPECT_DOUBLE_EQ(elegidas.back(), 0.01 * r);
  const size_t n = elegidas.size();
  respuestas->respuesta = "0";
  combo.SelectEscalaMxPClick();
  EXPECT_EQ(elegidas.size(), n);
  EXPECT_EQ(respuestas->propuesto, "2.00");
  respuestas->respuesta = "4";
  combo.SelectEscalaMxPClick();
  EXPECT_DOUBLE_EQ(elegidas.back(), 0.25);
}

// ---------------------------------------------------------------- attached picture

TEST_F(Herramientas, AttachedPictureIsReducedByAWholeFactor) {
  struct Caso {
    int w, h, ew, eh;
  };
  for (const Caso& c : {Caso{1000, 500, 1000, 500}, Caso{1700, 500, 850, 250}, Caso{700, 1300, 350, 650},
                        Caso{800, 600, 800, 600}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    int w = c.w, h = c.h;
    TForm_Visor_Asociados::Tamanyo_Reducido(w, h);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
  test::Temp_Dir carpeta;
  QImage imagen(1700, 500, QImage::Format_RGB32);
  imagen.fill(Qt::blue);
  const std::string foto = carpeta.File("foto.png");
  ASSERT_TRUE(imagen.save(QString::fromStdString(foto)));
  TForm_Visor_Asociados popup(&panel);
  // Nothing named: nothing opens.
  popup.Muestra(nullptr, false, "");
  EXPECT_FALSE(popup.isVisible());
  popup.Muestra(nullptr, true, foto.c_str());
  ASSERT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.size(), QSize(850, 250));
  EXPECT_EQ(popup.windowTitle(), "foto.png");
  EXPECT_TRUE(popup.TimerCerrar->isActive());
  EXPECT_EQ(Color(popup.PaintBox->grab().toImage(), 400, 100), QColor(Qt::blue));
  // A file that cannot be read leaves the picture shown.
  popup.Muestra(nullptr, false, carpeta.File("no_existe.jpg").c_str());
  ASSERT_NE(popup.Imagen(), nullptr);
  EXPECT_EQ(popup.Imagen()->Ancho(), 1700);
  // The timer closes it once its time has passed; Escape does at once.
  popup.Hora_Cierre = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  popup.TimerCerrarTimer();
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(popup.Imagen(), nullptr);
  popup.Muestra(nullptr, false, foto.c_str());
  QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&popup, &escape);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(popup.Imagen(), nullptr);
}

// ---------------------------------------------------------------- printing

TEST(ImprimirMapa, ScaleTexts) {
  EXPECT_EQ(TForm_Imprimir_Mapa::Texto_Escala(25000), "25100");
  EXPECT_EQ(TForm_Imprimir_Mapa::Texto_Escala(-1), "1.000.000");
  EXPECT_EQ(TForm_Imprimir_Mapa::Texto_Escala(1000), "1000");
  EXPECT_EQ(TForm_Imprimir_Mapa::Lee_Texto_Escala("1.234"), 1234);
  EXPECT_EQ(TForm_Imprimir_Mapa::Lee_Texto_Escala("500"), 1000);
  EXPECT_EQ(TForm_Imprimir_Mapa::Lee_Texto_Escala("10.000.000"), 10000000);
}

// The number of pages of a PDF file and the text of its inflated streams.
struct Pdf {
  int paginas = 0;
  std::string contenido;
};

Pdf Lee_Pdf(const std::string& fichero) {
  QFile f(QString::fromStdString(fichero));
  Pdf r;
  if (!f.open(QIODevice::ReadOnly)) return r;
  const std::string datos = f.readAll().toStdString();
  const std::regex pagina("/Type\\s*/Page[^s]");
  r.paginas = int(std::distance(std::sregex_iterator(datos.begin(), datos.end(), pagina), std::sregex_iterator()));
  size_t p = 0;
  while ((p = datos.find("stream\n", p)) != std::string::npos) {
    const size_t inicio = p + 7, fin = datos.find("endstream", inicio);
    if (fin == std::string::npos) break;
    std::string salida(4 << 20, '\0');
    uLongf largo = salida.size();
    if (uncompress(reinterpret_cast<Bytef*>(salida.data()), &largo, reinterpret_cast<const Bytef*>(datos.data() + inicio),
                   uLong(fin - inicio)) == Z_OK)
      r.contenido += salida.substr(0, largo) + "\n";
    p = fin;
  }
  return r;
}

class Impresion : public Herramientas {
 protected:
  void SetUp() override {
    Herramientas::SetUp();
    impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    impresora->setOutputFormat(QPrinter::PdfFormat);
    impresora->setPageSize(QPageSize(QPageSize::A4));
    impresora->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    pdf = carpeta.File("mapa.pdf");
    impresora->setOutputFileName(QString::fromStdString(pdf));
    frame->Impresora = impresora.get();
  }
  // The printable page in dots, and the metres it covers at 1:N.
  QRect Pagina(bool apaisado) {
    impresora->setPageOrientation(apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
    return impresora->pageLayout().paintRectPixels(impresora->resolution());
  }
  double Metros(int puntos, double n) { return puntos / (impresora->resolution() / 25.4) * n / 1000.0; }

  test::Temp_Dir carpeta;
  std::unique_ptr<QPrinter> impresora;
  std::string pdf;
};

TEST_F(Impresion, PagesAreLaidOutAgainstThePrinterPage) {
  const QRect pagina = Pagina(true);
  const double ancho_m = Metros(pagina.width(), 25000), alto_m = Metros(pagina.height(), 25000);
  struct Caso {
    double ancho_paginas, alto_paginas, escala;
    bool multiples;
    int columnas, filas;
  };
  for (const Caso& c : {Caso{2.5, 0.5, 25000, true, 3, 1}, Caso{1.0005, 0.5, 25000, true, 2, 1},
                        Caso{2.5, 0.5, -1, true, 1, 1}, Caso{2.5, 1.5, 25000, false, 1, 1},
                        Caso{0.4, 2.2, 25000, true, 1, 3}}) {
    SCOPED_TRACE(std::to_string(c.ancho_paginas) + " x " + std::to_string(c.alto_paginas));
    TMarcosPaginasPrint marcos;
    marcos.Area = TRectCoord(En_Metros(0, 0), En_Metros(c.ancho_paginas * ancho_m, c.alto_paginas * alto_m));
    QImage muestra(1, 1, QImage::Format_RGB32);
    const int dpm = int(impresora->resolution() / 0.0254 + 0.5);
    muestra.setDotsPerMeterX(dpm);
    muestra.setDotsPerMeterY(dpm);
    struct Contexto : IDC_Senderix {
      ~Contexto() override { Set_Canvas(nullptr); }
    } dc;
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&muestra));
    TCanvasIG canvas(h);
    dc.Set_Canvas(&canvas);
    int columnas = 0, filas = 0;
    double zoom = 0;
    TRectIG r;
    ASSERT_TRUE(Prepara_Paginas_Print(visor, dc, pagina.width(), pagina.height(), marcos, c.escala, c.multiples,
                                      columnas, filas, zoom, r));
    dc.Set_Canvas(nullptr);
    Libera_HDC(h);
    EXPECT_EQ(columnas, c.columnas);
    EXPECT_EQ(filas, c.filas);
    ASSERT_EQ(int(marcos.Paginas.size()), c.columnas * c.filas);
    EXPECT_EQ(r, TRectIG(0, 0, pagina.width(), pagina.height()));
    const TPaginaPrint& primera = marcos.Paginas[0];
    ASSERT_EQ(primera.Esquinas.size(), 4u);
    if (c.escala > 0) {
      // 1:N on paper: the sheet covers its width in metres at that scale
      // (measured on the view, 10 m a pixel).
      TPointIG a, b, centro, borde;
      ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(primera.Esquinas[0], a));
      ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(primera.Esquinas[1], b));
      EXPECT_NEAR((b.x - a.x) * 10.0, ancho_m, 20);
      // The pages go from the area's left edge plus half a page.
      ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(primera.Centro, centro));
      ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(En_Metros(0, 0), borde));
      if (c.multiples) EXPECT_NEAR((centro.x - borde.x) * 10.0, ancho_m / 2, 20);
    }
  }
}

TEST_F(Impresion, FramesOverTheMapWhileTheDialogIsOpen) {
  // The middle of the view: the fitted page round it stays on the screen.
  TPuntoCoord a, b;
  ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(TPointIG(150, 100), a));
  ASSERT_TRUE(visor.Contexto.Pixel_a_Coord(TPointIG(250, 160), b));
  TRectCoord r(a, b);
  r.Normaliza();
  frame->Dialogo_Imprimir(r);
  ASSERT_NE(frame->Form_Imprimir, nullptr);
  ASSERT_TRUE(visor.Marcos_Paginas);
  EXPECT_TRUE(frame->Form_Imprimir->isVisible());
  EXPECT_EQ(frame->Form_Imprimir->ComboBoxScale->currentText().toStdString(),
            TForm_Imprimir_Mapa::Texto_Escala(2000.0 / visor.Contexto.Escala()));
  EXPECT_NEAR(frame->Form_Imprimir->windowOpacity(), 178.0 / 255.0, 0.01);
  // Fit to paper: one page over the visible area, drawn over the map.
  ASSERT_EQ(visor.Marcos_Paginas->Paginas.size(), 1u);
  Pinta();
  TPointIG esquina, otra;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(visor.Marcos_Paginas->Paginas[0].Esquinas[0], esquina));
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(visor.Marcos_Paginas->Paginas[0].Esquinas[2], otra));
  const QImage g = frame->PaintBoxGPS->grab().toImage();
  // The page's top edge in blue, the area's in black (pens of width 3).
  ASSERT_GT(esquina.y, 1);
  int azules = 0;
  for (int x = esquina.x + 5; x < otra.x - 5; ++x) azules += Color(g, x, esquina.y) == QColor(Qt::blue);
  EXPECT_GT(azules, (otra.x - esquina.x) / 2);
  EXPECT_EQ(Color(g, 200, 100), QColor(Qt::black));
  EXPECT_EQ(Color(g, 200, 130), QColor(Qt::white));
  // A scale with several pages: the frames follow the dialog.
  frame->Form_Imprimir->RadioButtonWithScale->click();
  frame->Form_Imprimir->ComboBoxScale->setEditText("2.000");
  frame->Form_Imprimir->CheckBoxMultiplesPaginas->click();
  EXPECT_EQ(frame->Form_Imprimir->Escala, 2000);
  EXPECT_GT(visor.Marcos_Paginas->Paginas.size(), 1u);
  // Cancel: the frames go, nothing is printed.
  frame->Form_Imprimir->BotCancel->click();
  EXPECT_FALSE(visor.Marcos_Paginas);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
  EXPECT_TRUE(respuestas->cajas.empty());
}

TEST_F(Impresion, PrintsToPdfOnOnePageOrSeveral) {
  Track(En_Metros(-1000, -500), En_Metros(1200, 600));
  TRectCoord r;
  ASSERT_TRUE(Zona_Visible(r));
  frame->Dialogo_Imprimir(r);
  frame->Form_Imprimir->BotOk->click();
  EXPECT_FALSE(visor.Marcos_Paginas);
  EXPECT_TRUE(respuestas->cajas.empty());
  Pdf una = Lee_Pdf(pdf);
  EXPECT_EQ(una.paginas, 1);
  // The red track is stroked as a line.
  const size_t rojo = una.contenido.find("1 0 0 SCN");
  ASSERT_NE(rojo, std::string::npos) << una.contenido.substr(0, 2000);
  EXPECT_NE(una.contenido.find(" l\nS", rojo), std::string::npos);

  frame->Dialogo_Imprimir(r);
  frame->Form_Imprimir->RadioButtonWithScale->click();
  frame->Form_Imprimir->ComboBoxScale->setEditText("5.000");
  frame->Form_Imprimir->CheckBoxMultiplesPaginas->click();
  const size_t previstas = visor.Marcos_Paginas->Paginas.size();
  ASSERT_GT(previstas, 1u);
  frame->Form_Imprimir->BotOk->click();
  EXPECT_TRUE(respuestas->cajas.empty());
  EXPECT_EQ(Lee_Pdf(pdf).paginas, int(previstas));
}

// Without any printer installed, Print... opens Qt's print dialog, which
// offers a PDF file; there the map is printed. Leaving the dialog prints
// nothing and says nothing. The page, rendered by poppler, holds the red
// track where the fixture puts it: from corner to corner of the area, which
// fills the page's width (the area is twice as wide as high, the page less).
// The next print asks again and proposes the same file. A chosen file that
// cannot be written is a failure said in a box.
TEST_F(Impresion, WithoutAPrinterThePrintDialogOffersAPdfFile) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a print destination";
  if (std::system("pdftoppm -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
  Track(En_Metros(-1000, -500), En_Metros(1000, 500));
  TRectCoord r;
  ASSERT_TRUE(Zona_Visible(r));
  // The program's printer, as it starts: nothing chosen.
  QPrinter& nueva = Impresora_Mapas();
  nueva.setOutputFileName(QString());
  frame->Impresora = nullptr;
  const std::unique_ptr<QPrinter, void (*)(QPrinter*)> olvida(&nueva, [](QPrinter* i) { i->setOutputFileName(QString()); });
  ASSERT_NE(Error_Impresora(nueva), "");
  const std::string salida = carpeta.File("sin impresora.pdf");
  // Answers the print dialog once it shows: the file name it proposes
  // noted, then the file typed and OK, or Cancel.
  int dialogos = 0;
  bool acepta = false;
  std::string propuesto;
  QTimer reloj;
  reloj.setInterval(20);
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QPrintDialog*>(w);
      if (!d || !d->isVisible()) continue;
      ++dialogos;
      reloj.stop();
      auto* nombre = d->findChild<QLineEdit*>("filename");
      propuesto = nombre ? nombre->text().toStdString() : std::string();
      if (!acepta) {
        d->reject();
        return;
      }
      if (nombre) nombre->setText(QString::fromStdString(salida));
      d->accept();
      return;
    }
  });
  auto responde = [&] { reloj.start(); };

  responde();
  frame->Dialogo_Imprimir(r);
  EXPECT_EQ(dialogos, 1);
  EXPECT_TRUE(frame->Form_Imprimir == nullptr || !frame->Form_Imprimir->isVisible());
  EXPECT_FALSE(visor.Marcos_Paginas);
  EXPECT_TRUE(respuestas->cajas.empty());

  acepta = true;
  responde();
  frame->Dialogo_Imprimir(r);
  EXPECT_EQ(dialogos, 2);
  EXPECT_TRUE(respuestas->cajas.empty());
  EXPECT_EQ(nueva.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(nueva.outputFileName().toStdString(), salida);
  ASSERT_NE(frame->Form_Imprimir, nullptr);
  ASSERT_TRUE(frame->Form_Imprimir->isVisible());
  frame->Form_Imprimir->BotOk->click();
  EXPECT_TRUE(respuestas->cajas.empty()) << respuestas->cajas.front();
  ASSERT_EQ(Lee_Pdf(salida).paginas, 1);
  const std::string impreso = test::Read_File(salida);

  constexpr int ppp = 40;
  const std::string png = carpeta.File("pagina");
  ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(ppp) + " -png -singlefile '" + salida + "' '" + png + "'").c_str()),
            0);
  QImage pagina(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(pagina.isNull());
  // The printable part of the page, in the rendered pixels.
  const QRectF pt = nueva.pageLayout().paintRect(QPageLayout::Point);
  const double k = ppp / 72.0;
  const double x0 = pt.left() * k, x1 = pt.right() * k, cy = pt.center().y() * k;
  ASSERT_GT(pt.width(), pt.height());
  auto rojo = [&](int x, int y) {
    const QColor c = Color(pagina, x, y);
    // A thin line at this resolution is smoothed into pink.
    return c.red() > 200 && c.red() - c.green() > 60 && std::abs(c.green() - c.blue()) < 30;
  };
  int minx = pagina.width(), maxx = -1, miny = pagina.height(), maxy = -1, rojos = 0;
  for (int y = 0; y < pagina.height(); ++y)
    for (int x = 0; x < pagina.width(); ++x)
      if (rojo(x, y)) {
        ++rojos;
        minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  ASSERT_GT(rojos, 0);
  const double ancho = x1 - x0, tolerancia = ancho * 0.03;
  EXPECT_NEAR(minx, x0, tolerancia);
  EXPECT_NEAR(maxx, x1, tolerancia);
  EXPECT_NEAR(miny, cy - ancho / 4, tolerancia);
  EXPECT_NEAR(maxy, cy + ancho / 4, tolerancia);
  // North up: the line rises to the east, half a pixel for each pixel.
  for (double f : {0.2, 0.5, 0.8}) {
    const int x = int(x0 + f * ancho);
    const int y = int(cy - (f - 0.5) * ancho / 2);
    bool hallado = false;
    for (int d = -2; d <= 2 && !hallado; ++d) hallado = rojo(x, y + d);
    EXPECT_TRUE(hallado) << "no red at " << x << ", " << y;
  }

  // The next print asks again, with the same file proposed; leaving it
  // leaves the file as it was.
  acepta = false;
  responde();
  frame->Dialogo_Imprimir(r);
  EXPECT_EQ(dialogos, 3);
  EXPECT_EQ(propuesto, salida);
  EXPECT_TRUE(frame->Form_Imprimir == nullptr || !frame->Form_Imprimir->isVisible());
  EXPECT_EQ(test::Read_File(salida), impreso);

  // A printer handed to the frame is taken as chosen: a file there that
  // cannot be written fails in a box.
  impresora->setOutputFileName(QString::fromStdString(carpeta.File("no hay/mapa.pdf")));
  frame->Impresora = impresora.get();
  frame->Dialogo_Imprimir(r);
  EXPECT_EQ(dialogos, 3);
  ASSERT_TRUE(frame->Form_Imprimir->isVisible());
  frame->Form_Imprimir->BotOk->click();
  ASSERT_EQ(respuestas->cajas.size(), 1u);
  EXPECT_EQ(respuestas->cajas[0], "The print job could not be started");
}

// A route whose painting fails on the second sheet.
class Ruta_Fallida : public TRuta {
 public:
  Ruta_Fallida() : TRuta(nullptr) {}
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override {
    if (++llamadas == 2) throw std::runtime_error("route painter");
    TRuta::Pinta(dc, flags, seleccionado);
  }
  int llamadas = 0;
};

TEST_F(Impresion, FailedPagesAreNamedAndCancelEndsTheJob) {
  visor.Rutas.Anyade_Ruta(new Ruta_Fallida, -1);
  TFrame_2D::TTareaImpresion tarea;
  tarea.Visor = &visor;
  tarea.Impresora = impresora.get();
  tarea.Escala = 25000;
  tarea.Multiples = true;
  const QRect pagina = Pagina(true);
  tarea.Area = TRectCoord(En_Metros(0, 0), En_Metros(Metros(pagina.width(), 25000) * 2.5, 100));
  DString error;
  TMonitorProc monitor;
  EXPECT_FALSE(TFrame_2D::Tarea_Imprimir(&tarea, error, &monitor));
  EXPECT_NE(std::string(error.Texto()).find("page(s) 2 of 3"), std::string::npos) << error.Texto();
  // Every page was printed all the same.
  EXPECT_EQ(Lee_Pdf(pdf).paginas, 3);

  // A cancel after the first page ends the job: false without a text.
  error.Vacia();
  TMonitorProc cancelado;
  cancelado.Flag_Cancelado = true;
  EXPECT_FALSE(TFrame_2D::Tarea_Imprimir(&tarea, error, &cancelado));
  EXPECT_TRUE(error.Es_Vacia());
  EXPECT_NE(impresora->printerState(), QPrinter::Active);
}

}  // namespace
