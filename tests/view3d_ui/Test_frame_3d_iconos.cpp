// The 3D frame's pictures and icons on a virtual X screen: the sky picture of
// background type 2 gives the sky, clear and fog colours and is drawn above
// the horizon top row on top; the sprites need 32-bit pictures; the globe map
// is cut into its tiles and draped north up and east to the left of a viewer
// above the pole; waypoint and photo icons go into the depth-sorted list
// (not a followed waypoint the camera sits on) and draw; a route over a DEM
// draws its ground profile in its colour, built again when the route moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <GL/gl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_fotos.h"
#include "Dialogos_guion.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Frame_3d_prueba.h"

namespace iconos_3d {

TPuntoCoord En_Metros(double este, double norte, float altitud) {
  TPuntoCoord c = mapa_test::En_Metros(este, norte);
  c.Altitud = altitud;
  return c;
}

// A flat SRTM tile N41E002 at the given height.
void Escribe_Hgt_Plano(const std::string& ruta, int16_t altura) {
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    fila[2 * c] = uint8_t(uint16_t(altura) >> 8);
    fila[2 * c + 1] = uint8_t(altura & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
}

// A viewer over UTM 31 with one grey map, 4 km by 3 km, and the frame on it.
class Iconos3D : public frame3d_test::Con_Frame_3D {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    carpeta_previa = plat::Program_Folder();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Tipo_Fondo_3D.Set_Valor(1);
    config->IconosWaypoints_3D_2.Set_Valor(
        (std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "symbols" / "3D").string().c_str());
    avisos_previos = Pon_Receptor_Avisos([this](int c, const char* t, int) { avisos.push_back({c, t ? t : ""}); });
    Crea_Frame();
  }
  void TearDown() override {
    Cierra_Frame();
    if (frame3d_test::Con_Pantalla_X()) {
      plat::Set_Program_Folder(carpeta_previa);
      config->Space_3D_Enabled.Set_Valor(false);
      Pon_Receptor_Avisos(avisos_previos);
      visor_test::Entorno::TearDown();
    }
  }

  bool Abre_Mapa() {
    if (frame3d_test::Escribe_Mapa(dir, "gris", 0x808080).empty()) return false;
    return visor->Abre_Mapa(dir.File("gris.map").c_str(), 1, true, nullptr) != nullptr;
  }
  TRectCoord Area() const {
    TRectCoord r;
    r.Anyade_Punto(mapa_test::En_Metros(-2000, -1500), 0, true);
    r.Anyade_Punto(mapa_test::En_Metros(2000, 1500), 0, true);
    return r;
  }
  void Inicia() {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
    frame->Inicia_3D(4, true);
    ASSERT_TRUE(frame->Iniciado()) << (avisos.empty() ? "" : avisos.back().second);
  }
  // Waits for the layer textures: the map's grey under the target.
  bool Espera_Mapa(int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (frame->Texturas_Pendientes()) continue;
      const QRgb c = Centro();
      if (qRed(c) > 40 && std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qRed(c) - qBlue(c)) < 12) return true;
    }
    return false;
  }
  // Reading the picture back draws a frame, exposed or not.
  QImage Imagen() { return frame->PaintBox3D->grabFramebuffer(); }
  QRgb Centro() {
    const QImage i = Imagen();
    return i.pixel(i.width() / 2, i.height() / 2);
  }
  // A free camera at the point (metres from the map's centre), looking along the heading.
  void Camara(double x, double y, double altitud, double inclinacion, double rumbo) {
    IDC_3D_Coords& dc = frame->Contexto();
    dc.Objetivo = mapa_test::En_Metros(x, y);
    dc.Objetivo.Altitud = float(altitud);
    dc.Distancia = 0;
    dc.Distancia_Fija = false;
    dc.Inclinacion = inclinacion;
    dc.Rumbo = rumbo;
    // The sky's numbers follow the camera placed by the previous frame.
    Imagen();
  }
  int Objetos_Z(const TObjeto3D* objeto) {
    int n = 0;
    TListaObjetosZ& l = Lista_Objetos_Z();
    for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
      if (l.Existe(i) && l.Elem(i).Objeto == objeto) ++n;
    return n;
  }
  template <class F>
  static int Cuenta(const QImage& i, F condicion) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) n += condicion(i.pixel(x, y)) ? 1 : 0;
    return n;
  }

  std::vector<std::pair<int, std::string>> avisos;
  TReceptorAvisos avisos_previos;
  std::string carpeta_previa;
  test::Guion_Instalado dialogos;
};

// 64 x 32, stored bottom-up as a BMP is: the top 8 rows blue, a red row
// under them, green below.
std::string Dibujo_Cielo(const test::Temp_Dir& dir, const char* nombre) {
  QImage imagen(64, 32, QImage::Format_RGB888);
  imagen.fill(QColor(0, 255, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) imagen.setPixelColor(x, y, QColor(0, 0, 255));
  for (int x = 0; x < 64; ++x) imagen.setPixelColor(x, 8, QColor(255, 0, 0));
  const std::string f = dir.File(nombre);
  EXPECT_TRUE(imagen.save(QString::fromStdString(f), "BMP"));
  return f;
}

TEST_F(Iconos3D, ASkyPictureGivesTheSkyClearAndFogColoursAndDrawsAboveTheHorizonTopUp) {
  ASSERT_TRUE(Abre_Mapa());
  config->Tipo_Fondo_3D.Set_Valor(2);
  // Not where the setting says: found by its name in the sky folder.
  std::filesystem::create_directory(dir.File("cielos"));
  const std::string cielo = Dibujo_Cielo(dir, "cielos/panorama.bmp");
  config->Dibujo_Fondo_3D.Set_Valor(dir.File("otra/panorama.bmp").c_str());
  config->Sky3D.Set_Valor(dir.File("cielos").c_str());
  Inicia();
  EXPECT_EQ(frame->Color_Cielo().valor, TColorIG::TColorIG_RGB(0, 0, 255).valor);
  EXPECT_EQ(frame->Color_Borrado().valor, TColorIG::TColorIG_RGB(0, 0, 255).valor);
  EXPECT_EQ(frame->Color_Niebla().valor, TColorIG::TColorIG_RGB(0, 255, 0).valor);
  ASSERT_TRUE(frame->Textura_Fondo.Es_Valida());
  EXPECT_FALSE(frame->Textura_Fondo.Clamp);
  ASSERT_TRUE(Espera_Mapa());
  // Level at the ground 20 km south of the map, looking south: the sky band
  // is 4 half-heights tall, so the top of the view shows the picture's
  // lower part, green; at 9,000 m it is 1.15 tall and the top shows blue.
  Camara(0, -20000, 2, 0, 0);
  QImage i = Imagen();
  const QRgb bajo = i.pixel(i.width() / 2, 2);
  EXPECT_GT(qGreen(bajo), 200) << std::hex << bajo;
  EXPECT_LT(qBlue(bajo), 60) << std::hex << bajo;
  Camara(0, -20000, 9000, 0, 0);
  i = Imagen();
  const QRgb alto = i.pixel(i.width() / 2, 2);
  EXPECT_GT(qBlue(alto), 200) << std::hex << alto;
  EXPECT_LT(qGreen(alto), 60) << std::hex << alto;
  // Turning the camera keeps the picture, wrapped around the heading.
  Camara(0, -20000, 9000, 0, 2.0);
  const QRgb girado = Imagen().pixel(i.width() / 2, 2);
  EXPECT_GT(qBlue(girado), 200) << std::hex << girado;

  // A palette picture goes at 24 bits.
  QImage paleta = QImage(QString::fromStdString(cielo)).convertToFormat(QImage::Format_Indexed8);
  ASSERT_EQ(paleta.depth(), 8);
  ASSERT_TRUE(paleta.save(QString::fromStdString(cielo), "BMP"));
  frame->MsgRepintar(2);
  ASSERT_TRUE(frame->Textura_Fondo.Es_Valida());
  EXPECT_EQ(frame->Textura_Fondo.Bits, 24);
  const QRgb indexado = Imagen().pixel(i.width() / 2, 2);
  EXPECT_GT(qBlue(indexado), 200) << std::hex << indexado;

  // Without a readable picture only the ground band is drawn and the
  // colours stay those of [3D] Color_Degradado_Abajo3.
  std::filesystem::remove(cielo);
  config->Color_Degradado_Abajo3.Set_Valor(0x102030);
  frame->MsgRepintar(2);
  EXPECT_FALSE(frame->Textura_Fondo.Es_Valida());
  EXPECT_EQ(frame->Color_Cielo().valor, 0x102030u);
  EXPECT_EQ(frame->Color_Niebla().valor, 0x102030u);
}

TEST_F(Iconos3D, SpritesNeed32BitPicturesAndTheProductLogoStandsInForTheSponsor) {
  // The program folder's sprites: a 24-bit target, a 32-bit wheel and logo.
  std::filesystem::create_directories(dir.File("prog/symbols/internal"));
  QImage rgb(32, 32, QImage::Format_RGB888), argb(32, 32, QImage::Format_ARGB32);
  rgb.fill(Qt::white);
  argb.fill(QColor(255, 0, 0, 128));
  ASSERT_TRUE(rgb.save(QString::fromStdString(dir.File("prog/symbols/internal/target.png")), "PNG"));
  ASSERT_TRUE(argb.save(QString::fromStdString(dir.File("prog/symbols/internal/volante.png")), "PNG"));
  ASSERT_TRUE(argb.save(QString::fromStdString(dir.File("prog/symbols/internal/senderix.png")), "PNG"));
  plat::Set_Program_Folder(dir.File("prog"));
  config->Logo_3D_Name.Set_Valor("");
  Inicia();
  EXPECT_FALSE(frame->Textura_Objetivo.Es_Valida());
  EXPECT_TRUE(frame->Textura_Volante.Es_Valida());
  EXPECT_TRUE(frame->Textura_Logo.Es_Valida());
  EXPECT_TRUE(TFrame_3D::Logo_Propio);
}

// A globe map saved as BMP: the northern half red west of Greenwich and
// yellow east of it, the southern half blue.
void Mapa_Globo(const std::string& fichero, int w, int h) {
  QImage imagen(w, h, QImage::Format_RGB888);
  imagen.fill(QColor(0, 0, 255));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) imagen.setPixelColor(x, y, x < w / 2 ? QColor(255, 0, 0) : QColor(255, 255, 0));
  ASSERT_TRUE(imagen.save(QString::fromStdString(fichero), "BMP"));
}

TEST_F(Iconos3D, TheGlobeMapIsCutIntoTilesDrapedNorthUp) {
  Inicia();
  config->Space_3D_Enabled.Set_Valor(true);
  struct Caso {
    int w, h, columnas, filas, ancho, alto;
  };
  for (const Caso& c : {Caso{4096, 2048, 4, 2, 1024, 1024}, Caso{4095, 2048, 2, 1, 2047, 2048}}) {
    SCOPED_TRACE(c.w);
    const std::string f = dir.File("globo" + std::to_string(c.w) + ".bmp");
    Mapa_Globo(f, c.w, c.h);
    config->Globe_3D_Map.Set_Valor(f.c_str());
    frame->Carga_Texturas();
    ASSERT_TRUE(frame->Globo_Listo());
    const TRepartoGlobo& r = frame->Reparto_Teselas();
    EXPECT_EQ(r.Columnas, c.columnas);
    EXPECT_EQ(r.Filas, c.filas);
    EXPECT_EQ(r.Ancho_Tesela, c.ancho);
    EXPECT_EQ(r.Alto_Tesela, c.alto);
    int validas = 0;
    for (int i = 0; i < TFrame_3D::Max_Teselas_Globo; ++i) validas += frame->Teselas_Globo[i].Es_Valida() ? 1 : 0;
    EXPECT_EQ(validas, c.columnas * c.filas);
    EXPECT_EQ(frame->Teselas_Globo[0].Tamanyo, 1024);
    // The tiles over the sphere seen from above the North Pole: x towards
    // longitude 0, y towards 90 E, the near half in front.
    IDC_3D_Coords& dc = frame->Contexto();
    frame->PaintBox3D->makeCurrent();
    dc.Guarda_Matrices();
    glScaled(1 / 2e7, 1 / 2e7, -1 / 2e7);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    frame->Pinta_Teselas_Globo(dc, 6378137.0);
    const int w = dc.Ancho(), h = dc.Alto();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    dc.Restaura_Matrices();
    frame->PaintBox3D->doneCurrent();
    // GL rows count from the bottom: above the pole lies the east.
    const auto pixel = [&](double fx, double fy) {
      const uint8_t* p = &rgba[(size_t(fy * h) * size_t(w) + size_t(fx * w)) * 4];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> este = pixel(0.5, 0.6), oeste = pixel(0.5, 0.4), fuera = pixel(0.02, 0.02);
    EXPECT_GT(este[0], 2 * este[2] + 20) << este[0] << "," << este[1] << "," << este[2];
    EXPECT_GT(este[1], 2 * este[2] + 20) << este[0] << "," << este[1] << "," << este[2];
    EXPECT_GT(oeste[0], 2 * oeste[1] + 20) << oeste[0] << "," << oeste[1] << "," << oeste[2];
    EXPECT_GT(oeste[0], 2 * oeste[2] + 20) << oeste[0] << "," << oeste[1] << "," << oeste[2];
    EXPECT_EQ(fuera, (std::vector<int>{0, 0, 0}));
  }
}

// A flat DEM at 200 m under the map; the camera 1,500 m south of the map's
// centre, 900 m up, looking north and down.
class Rutas3D : public Iconos3D {
 protected:
  void Prepara() {
    ASSERT_TRUE(Abre_Mapa());
    Escribe_Hgt_Plano(dir.File("N41E002.hgt"), 200);
    ASSERT_NE(visor->Carga_Relieve(dir.File("N41E002.hgt").c_str(), false), nullptr);
    Inicia();
    ASSERT_TRUE(Espera_Mapa());
  }
  void Mira() { Camara(0, -1500, 900, 0.6, 3.141592653589793); }
  // The window pixel of a point metres from the map's centre.
  vector2D Pixel(double x, double y, double altitud) {
    TPuntoCoord c = mapa_test::En_Metros(x, y);
    c.Altitud = float(altitud);
    vector2D p;
    bool visible = false;
    frame->PaintBox3D->makeCurrent();
    frame->Contexto().Coord_a_Pantalla(c, p, visible, true);
    return p;
  }
  static bool Cerca(const QImage& i, const vector2D& p, const std::function<bool(QRgb)>& condicion) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = int(std::lround(p.x)) + dx, y = int(std::lround(p.y)) + dy;
        if (x >= 0 && y >= 0 && x < i.width() && y < i.height() && condicion(i.pixel(x, y))) return true;
      }
    return false;
  }
};

TEST_F(Rutas3D, ARouteDrawsItsGroundProfileInItsColourAndItsWaypointIcons) {
  // Two waypoints 1,600 m apart across the view, without altitudes.
  auto* ruta = new TRuta(&visor->Rutas);
  ruta->Anyade_Baliza(mapa_test::En_Metros(-800, 300), "A");
  ruta->Anyade_Baliza(mapa_test::En_Metros(800, 300), "B");
  ruta->Color = TColorIG::TColorIG_RGB(255, 0, 255);
  visor->Rutas.Anyade_Ruta(ruta, -1);
  visor->Pon_Activo(ruta);
  Prepara();
  Mira();
  const QImage i = Imagen();
  ASSERT_NE(ruta->Perfil, nullptr);
  EXPECT_GT(ruta->Perfil->Num_Puntos(), 2);
  // The waypoints were raised to the ground by the profile.
  EXPECT_NEAR(ruta->Elem(0).Coord.Altitud, 200.0, 1.0);
  // The profile lies on the ground in magenta, 3 pixels wide (the selected route).
  const auto magenta = [](QRgb c) { return qRed(c) > 180 && qBlue(c) > 180 && qGreen(c) < 80; };
  for (double x : {-400.0, 0.0, 400.0}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(Cerca(i, Pixel(x, 300, 200), magenta));
  }
  EXPECT_GT(Cuenta(i, magenta), 300);
  // Both waypoints' icons went into the depth-sorted list.
  EXPECT_EQ(Objetos_Z(&frame->Objetos_3D().Icono_Waypoint), 2);
  // B moved 500 m north: the profile follows the new leg.
  ruta->Elem(ruta->Primer_Indice() + 1).Coord = En_Metros(800, 800, 200.f);
  const QImage movida = Imagen();
  EXPECT_TRUE(Cerca(movida, Pixel(0, 550, 200), magenta));
  EXPECT_FALSE(Cerca(movida, Pixel(400, 300, 200), magenta));
  // Hidden, the route draws nothing.
  ruta->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  EXPECT_EQ(Cuenta(Imagen(), magenta), 0);
  EXPECT_EQ(Objetos_Z(&frame->Objetos_3D().Icono_Waypoint), 0);
}

TEST_F(Rutas3D, AWaypointIconDrawsAboveTheGroundUnlessTheCameraSitsOnIt) {
  auto* lista = new TBalizas(&visor->Balizas, 0);
  TBaliza* b = lista->Crea_Baliza_En(nullptr, En_Metros(0, 0, 200.f), nullptr);
  ASSERT_NE(b, nullptr);
  b->Nombre_Baliza = "Cima";
  // A second one farther away, unlabelled.
  TBaliza* lejos = lista->Crea_Baliza_En(nullptr, En_Metros(0, 1200, 200.f), nullptr);
  ASSERT_NE(lejos, nullptr);
  lejos->Presentacion = 0;
  b->Presentacion = PRESENTA_NOMBRE;
  ASSERT_TRUE(visor->Anyade_Balizas(lista));
  Prepara();
  // 400 m south of it and 250 m above the ground: the icon is drawn at
  // scale 1, some 60 m tall.
  Camara(0, -400, 450, 0.5, 3.141592653589793);
  TObjeto3D* icono = &frame->Objetos_3D().Icono_Waypoint;
  ASSERT_FALSE(icono->Vacio());
  const QImage con = Imagen();
  ASSERT_EQ(Objetos_Z(icono), 2);
  // The nearer first, labelled by its name 100 m above the icon's point.
  TListaObjetosZ& l = Lista_Objetos_Z();
  const TObjetoZ& z = l.Elem(l.Primer_Indice());
  EXPECT_STREQ(z.Etiqueta.Texto(), "Cima");
  EXPECT_NEAR(z.Punto_Etiqueta.Distancia(z.Posicion), 100.0, 0.5);
  const TObjetoZ& z2 = l.Elem(l.Primer_Indice() + 1);
  EXPECT_TRUE(z2.Etiqueta.Es_Vacia());
  EXPECT_LT(z.Profundidad, z2.Profundidad);
  EXPECT_GT(z.Profundidad, 0.0);
  EXPECT_LT(z2.Profundidad, 1.0);
  // The icon's red head and yellow flag show where the ground is grey.
  const auto rojo = [](QRgb c) { return qRed(c) > 120 && qGreen(c) < qRed(c) / 2 && qBlue(c) < qRed(c) / 2; };
  const auto amarillo = [](QRgb c) { return qRed(c) > 120 && qGreen(c) > 100 && qBlue(c) < qGreen(c) / 2; };
  lista->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  const QImage sin = Imagen();
  EXPECT_EQ(Objetos_Z(icono), 0);
  EXPECT_GT(Cuenta(con, rojo), Cuenta(sin, rojo) + 5);
  EXPECT_GT(Cuenta(con, amarillo), Cuenta(sin, amarillo) + 5);
  lista->Pon_Flag(FLAG_ELEM_VISIBLE, true);

  // Followed at a fixed distance: at 5 m the camera sits on it, at 15 m it shows.
  IDC_3D_Coords& dc = frame->Contexto();
  frame->Camara().Seguido = b;
  dc.Distancia_Fija = true;
  for (const auto& [distancia, iconos] : {std::pair{5.0, 1}, std::pair{15.0, 2}}) {
    SCOPED_TRACE(distancia);
    dc.Distancia = distancia;
    Imagen();
    EXPECT_EQ(Objetos_Z(icono), iconos);
  }
  frame->Camara().Seguido = nullptr;
}

TEST_F(Rutas3D, APhotoStandsAsItsPictureWhenItsPlaceIsValid) {
  QImage imagen(64, 64, QImage::Format_RGB888);
  imagen.fill(QColor(0, 0, 255));
  ASSERT_TRUE(imagen.save(QString::fromStdString(dir.File("foto.jpg")), "JPG"));
  auto* carpeta = new TFotos(visor->Fotos.get());
  auto* foto = new TFoto(carpeta);
  foto->Fichero = TStringNomFitx(dir.File("foto.jpg"));
  foto->Posicion = En_Metros(0, 0, 200.f);
  carpeta->Anyade_Foto(foto);
  auto* sin_sitio = new TFoto(carpeta);
  sin_sitio->Fichero = foto->Fichero;
  carpeta->Anyade_Foto(sin_sitio);
  auto* ilegible = new TFoto(carpeta);
  ilegible->Fichero = TStringNomFitx(dir.File("no_hay.jpg"));
  ilegible->Posicion = foto->Posicion;
  carpeta->Anyade_Foto(ilegible);
  visor->Fotos->Anyade_Carpeta(carpeta);
  Prepara();
  Mira();
  const QImage i = Imagen();
  TObjeto3D* icono = frame->Icono_Foto(*foto);
  ASSERT_NE(icono, nullptr);
  EXPECT_EQ(frame->Icono_Foto(*ilegible), nullptr);
  EXPECT_EQ(Objetos_Z(icono), 1);
  EXPECT_EQ(Lista_Objetos_Z().Num_Elems(), 1);
  // The photo's blue, 40 m wide, above its point on the grey ground.
  const auto azul = [](QRgb c) { return qBlue(c) > 120 && qRed(c) < qBlue(c) / 2 && qGreen(c) < qBlue(c) / 2; };
  EXPECT_GT(Cuenta(i, azul), 20);
  EXPECT_TRUE(Cerca(i, Pixel(0, 0, 230), azul));
}

}  // namespace iconos_3d
