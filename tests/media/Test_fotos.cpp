// Photos as elements on real folders: the thumbnail sizes of the settings,
// previews from the EXIF thumbnail or the decoded photo, drawing and hit
// testing on a view, folders with and without photos and sub-folders, photo
// groups, saving the position back into the file (and none for a photo
// without one); and the geotagging from a track under a time difference,
// with its results applied on the main thread while a repaint runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Campos.h"
#include "Cjto_fotos.h"
#include "Config_util.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Geoposiciona_fotos.h"
#include "Idc_senderix.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Registro_formatos.h"
#include "Test_util.h"
#include "Vista_previa_foto.h"
#include "Vol_gps.h"

namespace {

std::string Foto_Fixture(const char* nombre) { return test::Fixture(std::string("fotos/") + nombre); }

class ProyPlana : public TProyeccionVirtual {
 public:
  ProyPlana() : TProyeccionVirtual(99) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = {g.x * 100000, g.y * 100000, g.Altitud};
    return std::fabs(g.y) < 80;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / 100000, xyz.y / 100000, xyz.z);
    return std::fabs(g.y) < 80;
  }
  TProyeccionVirtual* Clona() const override { return new ProyPlana(*this); }
  const char* Nombre_Corto() const override { return "PLANA"; }
  const char* Nombre() const override { return "Plana"; }
  void Parametros(TParamsProy&, uint8_t) override {}
  void Factores_Escala(const TPuntoCoord&, double& fx, double& fy) const override { fx = fy = 1.0; }
};

// A 400 x 400 view on a picture, centred on a place, 0.01 pixels per metre.
class Vista : public IDC_Senderix {
 public:
  explicit Vista(const TPuntoCoord& centro) {
    imagen.Crea(400, 400);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, 400, 400));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new ProyPlana);
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(centro, 0.01);
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 402));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

class Fotos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::Carga_Datums(); }
  void SetUp() override {
    config_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = config_.get();
  }
  void TearDown() override { config = nullptr; }
  void Copia(const char* fixture, const std::string& destino) {
    test::Write_File(destino, test::Read_File(Foto_Fixture(fixture)));
  }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> config_;
};

TEST_F(Fotos, ThumbnailSizesFollowTheSetting) {
  struct Caso {
    int ancho, alto, modo, w, h;
  } casos[] = {{160, 120, 2, 59, 44}, {160, 120, 3, 31, 23}, {160, 120, 0, 160, 120},
               {160, 120, 1, 160, 120}, {64, 48, 2, 64, 48},  {65, 48, 2, 59, 43}};
  for (const Caso& c : casos) {
    int w = 0, h = 0;
    TFoto::Tamano_Miniatura(c.ancho, c.alto, c.modo, w, h);
    EXPECT_EQ(w, c.w) << c.ancho << " " << c.modo;
    EXPECT_EQ(h, c.h) << c.ancho << " " << c.modo;
  }
  // The steps of mode 2 from 160.
  std::vector<int> pasos{160};
  while (pasos.back() > 64) pasos.push_back(int(std::trunc(pasos.back() * 0.9090909090909091)));
  EXPECT_EQ(pasos, (std::vector<int>{160, 145, 131, 119, 108, 98, 89, 80, 72, 65, 59}));
}

TEST_F(Fotos, PreviewsComeFromTheExifThumbnailElseFromThePhoto) {
  TFoto con(nullptr), sin(nullptr);
  DString error;
  ASSERT_TRUE(con.Abre(Foto_Fixture("foto_ii.jpg").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(con.Vista_Previa.Ancho(), 160);
  EXPECT_EQ(con.Vista_Previa.Alto(), 120);
  EXPECT_TRUE(con.Tiene_Posicion());
  EXPECT_FALSE(con.Esta_Modificado());
  // The EXIF thumbnail is a yellow disc on green, the photo a red-blue gradient.
  const TColorIG centro = con.Vista_Previa.Get_Pixel(80, 60);
  EXPECT_GT(centro.GetR(), 200);
  EXPECT_GT(centro.GetG(), 200);
  ASSERT_TRUE(sin.Abre(Foto_Fixture("foto_sin_exif.jpg").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(sin.Vista_Previa.Alto(), 120);
  EXPECT_EQ(sin.Vista_Previa.Ancho(), 160);
  EXPECT_FALSE(sin.Tiene_Posicion());
  EXPECT_EQ(sin.Posicion.Longitud, TPuntoCoord::Longitud_Indefinida);
  int icono = -1;
  DString f;
  con.Icono(icono, f);
  EXPECT_EQ(icono, 23);
  sin.Icono(icono, f);
  EXPECT_EQ(icono, 8);
  // DCT scales keep at least 120 rows.
  EXPECT_EQ(Escala_DCT(3000, 120), 8);
  EXPECT_EQ(Escala_DCT(900, 120), 4);
  EXPECT_EQ(Escala_DCT(300, 120), 2);
  EXPECT_EQ(Escala_DCT(200, 120), 1);
}

TEST_F(Fotos, FoldersTakeJpgPhotosAndSubFoldersOnlyWhenAsked) {
  test::Carga_Idioma();
  std::vector<std::string> avisos;
  const TReceptorAvisos antes = Pon_Receptor_Avisos([&avisos](int codigo, const char* texto, int tipo) {
    if (codigo == Aviso_Fotos_Fuera && tipo == 0) avisos.emplace_back(texto);
  });
  const std::string raiz = dir_.File("viaje");
  std::filesystem::create_directories(raiz + "/dia2");
  Copia("foto_ii.jpg", raiz + "/a.jpg");
  Copia("foto_mm.jpg", raiz + "/B.JPG");
  Copia("foto_ii.jpg", raiz + "/c.jpeg");
  test::Write_File(raiz + "/roto.jpg", "not a jpeg");
  // An editor's XMP block in front of the camera's EXIF block.
  const std::string xmp_cuerpo = std::string("http://ns.adobe.com/xap/1.0/", 29) + "<x:xmpmeta/>";
  const size_t l = xmp_cuerpo.size() + 2;
  const std::string ii = test::Read_File(Foto_Fixture("foto_ii.jpg"));
  test::Write_File(raiz + "/xmp.jpg", ii.substr(0, 2) + "\xFF\xE1" + char(l >> 8) + char(l & 0xFF) + xmp_cuerpo + ii.substr(2));
  Copia("foto_sin_exif.jpg", raiz + "/dia2/d.jpg");
  TFotos carpeta(nullptr);
  DString error;
  ASSERT_TRUE(carpeta.Abre(raiz.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(carpeta.Num_Fotos(), 3);
  bool xmp_situada = false;
  for (TFoto* f : carpeta.Fotos)
    if (f && f->Fichero.Nombre() == DString("xmp.jpg")) xmp_situada = f->Tiene_Posicion();
  EXPECT_TRUE(xmp_situada);
  // The damaged photo is reported, once for the folder.
  EXPECT_EQ(avisos, std::vector<std::string>{raiz + ": 1 photo(s) left out, they do not read as JPEG: roto.jpg"});
  EXPECT_EQ(carpeta.Subcarpetas.Num_Elems(), 0);
  EXPECT_STREQ(carpeta.Fichero.Texto(), raiz.c_str());
  config->Abre_Subdirectorios_Fotos.Set_Valor(true);
  TFotos con_sub(nullptr);
  ASSERT_TRUE(con_sub.Abre(raiz.c_str(), error, nullptr));
  ASSERT_EQ(con_sub.Subcarpetas.Num_Elems(), 1);
  EXPECT_EQ(con_sub.Num_Hijos(), 3);
  VectorP<TElementoGPS> hijos(10, 10, false);
  con_sub.Lista_Hijos(hijos);
  EXPECT_EQ(hijos.Num_Elems(), 4);
  EXPECT_EQ(avisos.size(), 2u);
  // Four damaged photos: the first three named.
  const std::string rotas = dir_.File("rotas");
  std::filesystem::create_directories(rotas);
  Copia("foto_ii.jpg", rotas + "/bien.jpg");
  for (const char* n : {"r1.jpg", "r2.jpg", "r3.jpg", "r4.jpg"}) test::Write_File(rotas + "/" + n, "\xFF\xD8");
  TFotos con_rotas(nullptr);
  ASSERT_TRUE(con_rotas.Abre(rotas.c_str(), error, nullptr));
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_TRUE(avisos[2].starts_with(rotas + ": 4 photo(s) left out, they do not read as JPEG: r")) << avisos[2];
  EXPECT_NE(avisos[2].find(", ..."), std::string::npos) << avisos[2];
  EXPECT_EQ(std::count(avisos[2].begin(), avisos[2].end(), ','), 4) << avisos[2];
  Pon_Receptor_Avisos(antes);
  // Only sub-folders, no photo of its own.
  const std::string solo = dir_.File("solo");
  std::filesystem::create_directories(solo + "/dentro");
  Copia("foto_ii.jpg", solo + "/dentro/x.jpg");
  TFotos vacia(nullptr);
  EXPECT_FALSE(vacia.Abre(solo.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "There are no photos in the folder");
  // Whole folders are never saved.
  EXPECT_FALSE(carpeta.Gravate(error, nullptr));
  EXPECT_STREQ(error.Texto(), "!!! TFotos::Gravate");
}

TEST_F(Fotos, PhotoGroupsTakeLowerCaseKeysAndRelativeNames) {
  std::filesystem::create_directories(dir_.File("g/sub"));
  Copia("foto_ii.jpg", dir_.File("g/sub/uno.jpg"));
  Copia("foto_mm.jpg", dir_.File("g/dos.jpg"));
  test::Write_File(dir_.File("g/grupo.fgrp"), "FOTO=dos.jpg\r\n\r\nfoto=sub/uno.jpg\nnada\nfoto=no_hay.jpg\n");
  TFotos g(nullptr);
  DString error;
  ASSERT_TRUE(g.Abre(dir_.File("g/grupo.fgrp").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(g.Num_Fotos(), 1);
  EXPECT_EQ(g.Fotos.Elem(g.Fotos.Primer_Indice()).Fichero.Nombre(), DString("uno.jpg"));
  TFotos falta(nullptr);
  EXPECT_FALSE(falta.Abre(dir_.File("g/otro.FGRP").c_str(), error, nullptr));
}

TEST_F(Fotos, DrawnAsThumbnailsAtTheirPlacesAndHitInsideThem) {
  TCjtoFotos cjto(nullptr);
  const std::string raiz = dir_.File("mapa");
  std::filesystem::create_directories(raiz);
  Copia("foto_ii.jpg", raiz + "/a.jpg");
  auto* carpeta = new TFotos(&cjto);
  DString error;
  ASSERT_TRUE(carpeta->Abre(raiz.c_str(), error, nullptr));
  cjto.Anyade_Carpeta(carpeta);
  TFoto& foto = carpeta->Fotos.Elem(carpeta->Fotos.Primer_Indice());
  config->Thumbnail.Set_Valor(2);
  Vista v(foto.Posicion);
  TPointIG p;
  ASSERT_TRUE(v.Coord_a_Pixel(foto.Posicion, p));
  // Not hit before it was ever drawn.
  EXPECT_EQ(cjto.Busca_Foto(v, p), nullptr);
  cjto.Pinta_Fotos(v);
  EXPECT_EQ(foto.Medio_Ancho, 29);
  EXPECT_EQ(foto.Medio_Alto, 22);
  // The thumbnail's yellow disc at the place, the black frame 29 px left of it.
  const TColorIG c = v.Pixel(p.x, p.y);
  EXPECT_GT(c.GetR(), 180);
  EXPECT_GT(c.GetG(), 180);
  EXPECT_EQ(v.Pixel(p.x - 29, p.y), TColorIG::Negro());
  EXPECT_EQ(v.Pixel(p.x - 40, p.y), TColorIG::Blanco());
  EXPECT_EQ(cjto.Busca_Foto(v, p), &foto);
  EXPECT_EQ(cjto.Busca_Foto(v, TPointIG(p.x + 28, p.y - 21)), &foto);
  EXPECT_EQ(cjto.Busca_Foto(v, TPointIG(p.x + 29, p.y)), nullptr);
  carpeta->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  EXPECT_EQ(cjto.Busca_Foto(v, p), nullptr);
  carpeta->Pon_Flag(FLAG_ELEM_VISIBLE, true);
  // A preview 5 pixels wide draws nothing and is never hit.
  foto.Medio_Ancho = foto.Medio_Alto = 0;
  foto.Vista_Previa.Crea(5, 4, 24);
  Vista otra(foto.Posicion);
  cjto.Pinta_Fotos(otra);
  EXPECT_EQ(otra.Pixel(p.x, p.y), TColorIG::Blanco());
  EXPECT_EQ(cjto.Busca_Foto(otra, p), nullptr);
  // Without thumbnails a photo is hit within 16 pixels.
  config->Pinta_thumbnail.Set_Valor(false);
  EXPECT_EQ(cjto.Busca_Foto(otra, TPointIG(p.x + 15, p.y - 15)), &foto);
  EXPECT_EQ(cjto.Busca_Foto(otra, TPointIG(p.x + 16, p.y)), nullptr);
}

TEST_F(Fotos, SavingWritesThePositionIntoTheFile) {
  const std::string raiz = dir_.File("guarda");
  std::filesystem::create_directories(raiz);
  Copia("foto_ii.jpg", raiz + "/a.jpg");
  Copia("foto_sin_exif.jpg", raiz + "/b.jpg");
  TCjtoFotos cjto(nullptr);
  auto* carpeta = new TFotos(&cjto);
  DString error;
  ASSERT_TRUE(carpeta->Abre(raiz.c_str(), error, nullptr));
  cjto.Anyade_Carpeta(carpeta);
  ASSERT_EQ(carpeta->Num_Fotos(), 2);
  TFoto* a = nullptr;
  TFoto* b = nullptr;
  for (TFoto* f : carpeta->Fotos) (f->Fichero.Nombre() == DString("a.jpg") ? a : b) = f;
  ASSERT_TRUE(a && b);
  a->Mueve_a(TPuntoCoord(-3.5, 40.25, 650));
  EXPECT_TRUE(a->Esta_Modificado());
  EXPECT_TRUE(carpeta->Esta_Modificado());
  VectorP<TElementoGPS> modificadas(10, 10, false);
  cjto.Lista_Fotos_Modificadas(modificadas);
  ASSERT_EQ(modificadas.Num_Elems(), 1);
  ASSERT_TRUE(a->Gravate(error, nullptr)) << error.Texto();
  EXPECT_FALSE(a->Esta_Modificado());
  TJpegExif r;
  TPuntoCoord p;
  ASSERT_TRUE(r.Lee((raiz + "/a.jpg").c_str(), error));
  ASSERT_TRUE(r.Lee_Posicion(p, error));
  EXPECT_NEAR(p.Longitud, -3.5, 1e-6);
  EXPECT_NEAR(p.Latitud, 40.25, 1e-6);
  // No temporary file is left beside the photo (the backup copy of the settings may be).
  for (const auto& e : std::filesystem::directory_iterator(raiz)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "a.jpg" || n == "b.jpg" || n == "a.jpg.BAK") << n;
  }
  // A photo without a position writes no GPS tags.
  ASSERT_TRUE(b->Gravate(error, nullptr)) << error.Texto();
  ASSERT_TRUE(r.Lee((raiz + "/b.jpg").c_str(), error));
  EXPECT_EQ(r.Num_Tags_IFD(EXIF_IFD_GPS), 0);
  EXPECT_EQ(r.Busca_Tag(EXIF_IFD0, Clave_Exif(0x8825)), -1);
  // Saving under another name copies the photo and refuses an existing one.
  ASSERT_TRUE(a->Gravate_Como(dir_.File("copia.jpg").c_str(), error, nullptr));
  EXPECT_FALSE(a->Gravate_Como(dir_.File("copia.jpg").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error saving file");
}

TEST_F(Fotos, FieldsShowTheExifTags) {
  TFoto f(nullptr);
  DString error;
  ASSERT_TRUE(f.Abre(Foto_Fixture("foto_ii.jpg").c_str(), error, nullptr));
  TCampos campos;
  f.Retorna_Lista_Campos(campos);
  ASSERT_EQ(campos.Num_Elems(), 3 + f.Exif.Num_Tags());
  TValCampo v;
  EXPECT_TRUE(f.Retorna_Val_Campo_Global(CAMPO_FOTO_NOMBRE, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "foto_ii.jpg");
  EXPECT_TRUE(f.Retorna_Val_Campo_Global(CAMPO_FOTO_COORDENADAS, v, false, false));
  EXPECT_EQ(v.Data, &f.Posicion);
  const int id = Id_Campo_Registrado("Exif::912");
  ASSERT_GT(id, 0);
  TValCampo fecha;
  EXPECT_FALSE(f.Retorna_Val_Campo_Global(id, fecha, false, false));
  EXPECT_STREQ(fecha.Texto.Texto(), "2024:05:01 12:00:00");
  EXPECT_TRUE(f.Es_Campo_Editable(CAMPO_FOTO_COORDENADAS));
  EXPECT_FALSE(f.Es_Campo_Editable(id));
}

// ---------------------------------------------------------------- geotagging

// Photos dated by their EXIF dates (camera local time) in a folder.
class Geotag : public Fotos {
 protected:
  void Foto(const char* nombre, const char* fecha) {
    const std::string f = dir_.File(std::string("g/") + nombre);
    std::filesystem::create_directories(dir_.File("g"));
    Copia("foto_sin_exif.jpg", f);
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(f.c_str(), error));
    e.Pon_Tag(EXIF_IFD_EXIF, 912, 2, 19, fecha);
    e.Pon_Tag(EXIF_IFD0, Clave_Exif(0x8769), 4, 1, nullptr);
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  }
  // Points every 10 s from 10:00:00 UTC, 0.001 degree apart.
  void Track(int puntos) {
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol;
      p->Coord = TPuntoCoord(2.0 + 0.001 * i, 41.0, float(100 + i));
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 10, (i * 10) / 60, (i * 10) % 60);
      track.Anyade_Punto(p, false, false);
    }
    track.Recalculate(true);
    track.Desfase_Horario = TDifTemps(-7200);
    track.Tiene_Desfase_Horario = true;
  }
  TFoto* Busca(const char* nombre) {
    for (TFoto* f : carpeta.Fotos)
      if (f->Fichero.Nombre() == DString(nombre)) return f;
    return nullptr;
  }
  TVolGPS track{nullptr};
  TFotos carpeta{nullptr};
};

TEST_F(Geotag, CameraTimesMatchTheTrackUnderItsTimeDifference) {
  Foto("a.jpg", "2024:05:01 12:00:00");   // the first point
  Foto("b.jpg", "2024:05:01 12:00:15");   // between points 1 and 2
  Foto("c.jpg", "2024:05:01 11:59:59");   // one second before the track
  Foto("d.jpg", "2024:05:01 12:01:30");   // exactly the last point
  Foto("e.jpg", "2024:05:01 12:01:31");   // after it
  Track(10);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(carpeta.Num_Fotos(), 5);
  struct Caso {
    bool adjunta, posiciona;
    int posicionadas, adjuntadas;
    double lon_b;
  } casos[] = {{false, true, 3, 0, 2.0015}, {true, true, 3, 3, 2.002}, {true, false, 0, 3, 200}, {false, false, 0, 0, 200}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.adjunta << c.posiciona);
    for (TFoto* f : carpeta.Fotos) {
      f->Posicion = TPuntoCoord();
      f->Desmarca_Modificado();
    }
    for (int i = 0; i < track.Num_Puntos(); ++i) {
      delete track.Punto(i).Adjuntos;
      track.Punto(i).Adjuntos = nullptr;
    }
    TStringNomFitx nombre;
    int pos = -1, adj = -1;
    ASSERT_TRUE(Geoposiciona_Fotos_Track(track, carpeta, nombre, error, TDifTemps(0), nullptr, c.adjunta, c.posiciona,
                                         pos, adj));
    EXPECT_EQ(pos, c.posicionadas);
    EXPECT_EQ(adj, c.adjuntadas);
    EXPECT_NEAR(Busca("b.jpg")->Posicion.Longitud, c.lon_b, 1e-9);
    if (c.posiciona) {
      EXPECT_NEAR(Busca("a.jpg")->Posicion.Longitud, 2.0, 1e-9);
      EXPECT_NEAR(Busca("d.jpg")->Posicion.Longitud, 2.009, 1e-9);
      EXPECT_TRUE(Busca("a.jpg")->Esta_Modificado());
    }
    EXPECT_FALSE(Busca("c.jpg")->Tiene_Posicion());
    EXPECT_FALSE(Busca("e.jpg")->Tiene_Posicion());
    if (c.adjunta) {
      ASSERT_NE(track.Punto(2).Adjuntos, nullptr);
      EXPECT_EQ(track.Punto(2).Adjuntos->Num_Elems(), 1);
      ASSERT_NE(track.Punto(9).Adjuntos, nullptr);
    } else {
      EXPECT_EQ(track.Punto(2).Adjuntos, nullptr);
    }
  }
  // An offset moves the camera clock: +10 s puts a.jpg on the second point.
  std::vector<TGeoposicionFoto> r;
  Calcula_Geoposiciones(track, carpeta, TDifTemps(10), false, r, error, nullptr);
  for (const auto& g : r)
    if (g.Id_Foto == Busca("a.jpg")->Id_Elemento()) EXPECT_NEAR(g.Posicion.Longitud, 2.001, 1e-9);
}

TEST_F(Geotag, ResultsAreAppliedOnTheMainThreadWhileARepaintRuns) {
  Foto("a.jpg", "2024:05:01 12:00:05");
  Foto("b.jpg", "2024:05:01 12:00:25");
  Track(5);
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr));
  TDades d;
  d.Track = &track;
  d.Carpeta = &carpeta;
  d.Posiciona = true;
  // The worker only computes: nothing changes until the apply.
  std::thread trabajador([&] { Geoposiciona_Fotos(&d, error, nullptr); });
  std::atomic<bool> fin{false};
  std::atomic<int> vistas{0};
  std::thread repintado([&] {
    while (!fin) {
      TThreadBlockElem lectura(&carpeta, false);
      int con = 0;
      for (TFoto* f : carpeta.Fotos) con += f->Tiene_Posicion();
      // Either none or both: never half of them.
      EXPECT_TRUE(con == 0 || con == 2) << con;
      ++vistas;
    }
  });
  trabajador.join();
  EXPECT_EQ(d.Resultados.size(), 2u);
  for (TFoto* f : carpeta.Fotos) EXPECT_FALSE(f->Tiene_Posicion());
  while (vistas < 10) std::this_thread::yield();
  {
    TThreadBlockElem escritura(&carpeta, true);
    Aplica_Dades(d);
  }
  const int antes = vistas;
  while (vistas < antes + 10) std::this_thread::yield();
  fin = true;
  repintado.join();
  EXPECT_EQ(d.Num_Posicionadas, 2);
  EXPECT_TRUE(d.Resultados.empty());
  EXPECT_NEAR(Busca("a.jpg")->Posicion.Longitud, 2.0005, 1e-9);
}

// A flight recorded to IGC, five fixes 10 s apart from 10:00:00 UTC on
// 1 May 2024, without a signature, with another recorder's or with the
// program's own. Photos are attached to it and it is saved where it was read.
class GeotagIgc : public Geotag {
 protected:
  static void SetUpTestSuite() {
    Geotag::SetUpTestSuite();
    Registra_Formatos_GPS();
  }
  static std::vector<std::string> Lineas(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      r.push_back(l);
    }
    return r;
  }
  static std::string Fijos() {
    std::string b;
    for (int i = 0; i < 5; ++i) {
      char l[64];
      std::snprintf(l, sizeof l, "B1000%02d4100000N002%05dEA0010000100\r\n", i * 10, i * 60);
      b += l;
    }
    return b;
  }
  // The file as read; firma 0 none, 1 the program's own, 2 another recorder's.
  std::string Fichero_Igc(int firma, const std::string& nombre) {
    const std::string cuerpo = "AXXXABC Logger\r\nHFDTE010524\r\nHFPLTPILOT:Someone\r\n" + Fijos();
    if (firma == 0) test::Write_File(nombre, cuerpo);
    if (firma == 2) test::Write_File(nombre, cuerpo + "GREJNGJPPQEZJIIUW\r\nGQQFJSHHYUQHGLKJ\r\n");
    if (firma == 1) {
      test::Write_File(nombre, cuerpo);
      TVolGPS t(nullptr);
      DString error;
      EXPECT_TRUE(t.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
      t.Marca_Para_Firmar_IGC();
      EXPECT_TRUE(t.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    }
    return test::Read_File(nombre);
  }
};

TEST_F(GeotagIgc, AttachedPhotosReachTheSavedFileAndComeBackFromIt) {
  // Camera clock two hours ahead of UTC: the photos fall on fixes 1 and 3.
  Foto("a.jpg", "2024:05:01 12:00:10");
  Foto("b.jpg", "2024:05:01 12:00:30");
  DString error;
  ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
  const std::string foto_a = dir_.File("g/a.jpg"), foto_b = dir_.File("g/b.jpg");
  struct Caso {
    int firma;
    double offset;  // a whole hour off puts every photo outside the flight
    int adjuntadas;
    const char* registro_g;  // first characters of the G record saved, "" for none
  } casos[] = {{0, 0, 2, ""}, {2, 0, 2, ""}, {1, 0, 2, "GAA23DE95"}, {2, 3600, 0, "GREJNG"}};
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "signature " << c.firma << " offset " << c.offset);
    const std::string nombre = dir_.File("vuelo" + std::to_string(n++) + ".igc");
    const std::string leido = Fichero_Igc(c.firma, nombre);
    TVolGPS v(nullptr);
    ASSERT_TRUE(v.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(v.Num_Puntos(), 5);
    v.Desfase_Horario = TDifTemps(-7200);
    v.Tiene_Desfase_Horario = true;
    TStringNomFitx t;
    int pos = -1, adj = -1;
    ASSERT_TRUE(Geoposiciona_Fotos_Track(v, carpeta, t, error, TDifTemps(c.offset), nullptr, true, true, pos, adj));
    ASSERT_EQ(adj, c.adjuntadas);
    ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    const std::string guardado = test::Read_File(nombre);
    if (c.adjuntadas == 0) {
      // Nothing changed: another recorder's flight stays the bytes it was
      // read as, its signature valid.
      EXPECT_EQ(guardado, leido);
      continue;
    }
    // One record per attachment right after the fix it belongs to; the fixes
    // as the recorder wrote them.
    const std::vector<std::string> l = Lineas(guardado);
    std::vector<std::string> fijos, adjuntos;
    for (size_t i = 0; i < l.size(); ++i) {
      if (l[i][0] == 'B') fijos.push_back(l[i]);
      if (l[i].rfind("LXSX     TRA", 0) == 0) adjuntos.push_back(l[i - 1].substr(0, 7) + " " + l[i]);
    }
    EXPECT_EQ(fijos, Lineas(Fijos()));
    EXPECT_EQ(adjuntos, (std::vector<std::string>{"B100010 LXSX     TRA" + foto_a + ",0",
                                                  "B100030 LXSX     TRA" + foto_b + ",0"}));
    std::string g;
    for (const std::string& x : l)
      if (x[0] == 'G') g += x;
    EXPECT_EQ(g.substr(0, std::string(c.registro_g).size()), c.registro_g);
    if (!*c.registro_g) EXPECT_EQ(g, "");  // another recorder's signature no longer holds
    EXPECT_EQ(guardado.find("GREJNG"), std::string::npos);

    TVolGPS r(nullptr);
    ASSERT_TRUE(r.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(r.Num_Puntos(), 5);
    // A signature the program made anew verifies on reading.
    EXPECT_EQ(r.Firma_Propia, c.firma == 1);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const TContenedor* a = r.Punto(i).Adjuntos;
      if (i != 1 && i != 3) {
        EXPECT_TRUE(!a || a->Num_Elems() == 0);
        continue;
      }
      ASSERT_NE(a, nullptr);
      ASSERT_EQ(a->Num_Elems(), 1);
      EXPECT_EQ(std::string(a->Elem_Lectura(a->Primer_Indice()).Fichero.Texto()), i == 1 ? foto_a : foto_b);
    }
  }
}

}  // namespace
