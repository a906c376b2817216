// The chart set: adding within the limits, display order, closing and
// reordering, whole-set questions, fields and menu, export palette, loading
// progress and heading-up rotation, and drawing the whole set into a picture.
#include <gtest/gtest.h>

#include <cmath>

#include "Campos.h"
#include "Config_gps.h"
#include "Pintura_util.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

using namespace pintura_test;

// The document: answers field 831 as the set's parent.
class Documento : public TElementoGPS {
 public:
  Documento() : TElementoGPS(TIPO_ELEM_CJTO_CHARTS, nullptr) {}
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id != 831) return false;
    v.Texto = "12.5 MB";
    return true;
  }
};

// A map that says when it is really deleted.
class TMapaSonda : public TMapa {
 public:
  TMapaSonda(bool* borrado) : TMapa(nullptr), borrado_(borrado) {}
  ~TMapaSonda() override { *borrado_ = true; }

 private:
  bool* borrado_;
};

class CjtoCharts : public Entorno_Pintura {
 protected:
  // A map of 100 x 100 pixels at that resolution, named.
  TMapa* Nuevo(const char* nombre, double mpp, bool* borrado = nullptr) {
    TMapa* m = borrado ? new TMapaSonda(borrado) : new TMapa(nullptr);
    Calibra(*m, 100, 100, -50 * mpp, 50 * mpp, mpp);
    m->Fichero.Asigna(nombre);
    return m;
  }
  void Anyade(TMapa* m) {
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(m, error)) << error.Texto();
  }
  std::string Orden() {
    std::string s;
    for (TMapa* m : set.Orden) s += std::string(m->Fichero.Texto()) + " ";
    return s;
  }

  Documento doc;
  TCjtoCharts set{&doc};
};

TEST_F(CjtoCharts, MapCountLimitClosesTheOldestAndOrderFollowsResolution) {
  bool a_borrado = false;
  Anyade(Nuevo("a", 1.0, &a_borrado));
  Anyade(Nuevo("b", 2.0));
  Anyade(Nuevo("c", 0.5));
  EXPECT_TRUE(a_borrado);
  EXPECT_EQ(set.Num_Mapas(), 2);
  EXPECT_EQ(Orden(), "c b ");
  EXPECT_EQ(std::string(set.Mapa_Actual()->Fichero.Texto()), "c");

  Pon("Mapa", "Num_Max_Mapas", "0");
  Anyade(Nuevo("d", 1.0));
  Anyade(Nuevo("e", 1.0));  // equal resolution goes after
  Anyade(Nuevo("f", 0.1));  // finer than all goes first
  EXPECT_EQ(set.Num_Mapas(), 5);
  EXPECT_EQ(Orden(), "f c d e b ");

  // Reordering touches the display order only.
  TMapa* b = set.Busca_Mapa("b");
  EXPECT_EQ(set.Poner_Delante(b), 0);
  EXPECT_EQ(Orden(), "b f c d e ");
  set.Enviar_Atras(b);
  EXPECT_EQ(Orden(), "f c d e b ");
  EXPECT_EQ(std::string(set.Mapa_Actual()->Fichero.Texto()), "f");
  EXPECT_FALSE(set.Mueve_Hijo(b, 1));
  EXPECT_EQ(Orden(), "f c d e b ");
  EXPECT_TRUE(set.Mueve_Hijo(b, -2));
  EXPECT_EQ(Orden(), "f c b d e ");
  set.Rota_Orden();
  EXPECT_EQ(Orden(), "c b d e f ");
  set.Marca_Actual();
  EXPECT_TRUE(set.Busca_Mapa("f")->Mapa_Activo);
  EXPECT_FALSE(set.Busca_Mapa("c")->Mapa_Activo);
}

// A modified map closes only when the document's question lets it.
TEST_F(CjtoCharts, ModifiedMapsAreAskedBeforeClosing) {
  bool a_borrado = false;
  Anyade(Nuevo("a", 1.0, &a_borrado));
  Anyade(Nuevo("b", 1.0));
  set.Busca_Mapa("a")->Marca_Modificado();
  TMapa* c = Nuevo("c", 1.0);
  DString error;
  EXPECT_FALSE(set.Anyade_Mapa(c, error));  // no question: nothing is lost
  EXPECT_FALSE(a_borrado);
  int preguntas = 0;
  set.Pregunta_Guardar = [&](TElementoGPS*) {
    ++preguntas;
    return true;
  };
  EXPECT_TRUE(set.Anyade_Mapa(c, error));
  EXPECT_EQ(preguntas, 1);
  EXPECT_TRUE(a_borrado);
}

TEST_F(CjtoCharts, PlaceholderClosingByFileAndMoves) {
  Anyade(Nuevo("a", 1.0));
  set.Deja_Mapa_Vacio();
  ASSERT_EQ(set.Num_Mapas(), 1);
  EXPECT_TRUE(set.Mapa_Actual()->Esta_Vacio());
  Anyade(Nuevo("b", 1.0));
  EXPECT_EQ(set.Num_Mapas(), 1);
  EXPECT_EQ(Orden(), "b ");
  EXPECT_FALSE(set.Mueve_Hijo(set.Mapa_Actual(), 0));
  EXPECT_EQ(set.Num_Hijos(), 1);

  // A set of one matching map empties it instead of deleting it.
  bool borrado = false;
  TCjtoCharts uno(&doc);
  DString error;
  TMapa* m = Nuevo("/mapas/uno.imp", 1.0, &borrado);
  ASSERT_TRUE(uno.Anyade_Mapa(m, error));
  EXPECT_EQ(uno.Cierra_Mapas_Fichero("/MAPAS/UNO.IMP"), 0);
  EXPECT_FALSE(borrado);
  EXPECT_EQ(uno.Num_Mapas(), 1);
  EXPECT_TRUE(uno.Mapa_Actual()->Fichero.Es_Vacio());
  TCjtoCharts vacio(&doc);
  EXPECT_EQ(vacio.Num_Hijos(), 0);
}

TEST_F(CjtoCharts, FieldsMenuAndClipboard) {
  Anyade(Nuevo("a", 1.0));
  TCampos campos;
  set.Retorna_Lista_Campos(campos);
  std::vector<int> ids;
  for (TDatosCampo* c : campos) ids.push_back(c->Id);
  EXPECT_EQ(ids, (std::vector<int>{2101, 812, 807, 831, 824, 838, 829, 832}));
  TValCampo v;
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(831, v, false, false));
  EXPECT_EQ(std::string(v.Texto.Texto()), "12.5 MB");
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(2101, v, false, false));
  EXPECT_EQ(v.Valor(), 1.0);
  EXPECT_FALSE(set.Retorna_Val_Campo_Global(801, v, false, false));
  EXPECT_TRUE(set.Es_Campo_Editable(829));
  EXPECT_TRUE(set.Es_Campo_Editable(832));
  EXPECT_FALSE(set.Es_Campo_Editable(807));
  set.Asigna_Val_Campo_Texto(832, "30.6", 30.6);
  EXPECT_EQ(config->Maximum_MegaRAM_Cache_Maps.Valor(), 31);
  set.Asigna_Val_Campo_Texto(829, "2.5", 2.5);
  EXPECT_EQ(config->Max_ECW_Cache.Valor(), 2500000);
  TVectorComandas menu;
  EXPECT_TRUE(set.Crea_Menu_Contextual(menu, 0));
  std::vector<int> comandas;
  for (int i = 0; i < menu.Num_Elems(); ++i) comandas.push_back(menu.Elem(i).Id);
  EXPECT_EQ(comandas, (std::vector<int>{151, 301, 302, 305, 303, 338}));
  EXPECT_EQ(set.Comandas_Portapapeles(), 4);
}

// One palette for an exported view: only when every picture shares it.
TEST_F(CjtoCharts, ExportPaletteIsCommonOnlyWhenEqual) {
  Pon("Mapa", "Num_Max_Mapas", "0");
  auto paleta = [](uint32_t base) {
    auto d = std::make_unique<TDibIGformat>();
    uint32_t p[256];
    for (int i = 0; i < 256; ++i) p[i] = base + uint32_t(i);
    EXPECT_TRUE(d->Crea(10, 10, 8, 256, p));
    return d;
  };
  auto mapa = [&](std::unique_ptr<TDibIGformat> d) {
    TMapa* m = Nuevo("p", 1.0);
    m->Imagen = d.release();
    return m;
  };
  Anyade(mapa(paleta(0x100000)));
  Anyade(mapa(paleta(0x100000)));
  int bits = 0, num = 0;
  uint32_t p[256];
  EXPECT_TRUE(set.Paleta_Comun(bits, num, p));
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(num, 256);
  EXPECT_EQ(p[7], 0x100007u);
  Anyade(mapa(paleta(0x200000)));
  EXPECT_FALSE(set.Paleta_Comun(bits, num, p));
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(num, 0);

  TCjtoCharts grises(&doc);
  auto gris = std::make_unique<TDibIGformat>();
  ASSERT_TRUE(gris->Crea_Con_Paleta(10, 10, 8, 0, nullptr, true));
  TMapa* g = Nuevo("g", 1.0);
  g->Imagen = gris.release();
  DString error;
  ASSERT_TRUE(grises.Anyade_Mapa(g, error));
  EXPECT_TRUE(grises.Paleta_Comun(bits, num, p));
  EXPECT_EQ(p[200], 200u * 65793u);
}

TEST_F(CjtoCharts, ProgressReloadsAndHeadingUpRotation) {
  TMapa* m = Nuevo("a", 1.0);
  m->Imagen = Imagen_Lisa(10, 10, TColorIG::Rojo()).release();
  m->Fichero_Imagen.Asigna("a.png");
  Anyade(m);
  double p = 0, p2 = 0;
  bool recargable = true;
  DString texto;
  EXPECT_FALSE(set.Progreso_Carga(p, texto, p2, recargable, nullptr));
  EXPECT_DOUBLE_EQ(p, 100.0);
  EXPECT_FALSE(recargable);

  m->Periodo_Recarga = 60;
  m->Ultima_Carga.Pon_Ahora();
  set.Progreso_Carga(p, texto, p2, recargable, nullptr);
  EXPECT_TRUE(recargable);
  EXPECT_EQ(m->Hilo, nullptr);
  m->Ultima_Carga.Pon_Segundos(m->Ultima_Carga.Segundos() - 61);
  set.Progreso_Carga(p, texto, p2, recargable, nullptr);
  EXPECT_NE(m->Hilo, nullptr);  // an asynchronous reload started
  Espera_Hilo(*m);

  Mapa vista(200, 200, 1.0);
  double aplicado = 0, progreso = 0;
  bool ocupado = true;
  TMapa* con_imagen = set.Mapa_Actual();
  con_imagen->Imagen = Imagen_Lisa(10, 10, TColorIG::Rojo()).release();
  EXPECT_FALSE(set.Gira_Mapas(0.5, aplicado, ocupado, progreso, vista));
  EXPECT_EQ(progreso, -1.0);
  EXPECT_FALSE(ocupado);
  EXPECT_TRUE(set.Gira_Mapas(0.7, aplicado, ocupado, progreso, vista));
  EXPECT_DOUBLE_EQ(aplicado, -0.7);
  EXPECT_NEAR(con_imagen->Angulo_Giro_Vista, 0.7, 1e-6);
  EXPECT_EQ(vista.Rotacion_Usuario, 0.0);
}

// Three maps drawn into a 1920 x 1080 view: the more detailed opaque map
// covers the overlap, the coarser one fills only outside it, the
// see-through map is blended where a map lies beneath and solid elsewhere,
// and the background colour shows where no map lies.
TEST_F(CjtoCharts, DrawsTheWholeSetInOnePass) {
  Pon("Mapa", "Num_Max_Mapas", "0");
  Pon("Colores", "Color_Fondo_Mapa", std::to_string(0x00FFFF));  // yellow
  const TColorIG amarillo = TColorIG(0x00FFFFu);
  const TColorIG rojo = TColorIG::TColorIG_RGB(255, 0, 0), azul = TColorIG::TColorIG_RGB(0, 0, 255);
  const TColorIG verde = TColorIG::TColorIG_RGB(0, 255, 0);
  // View 1 m/px centred on (0, 0): device x = 960 + east, y = 540 - north.
  Anyade(Mapa_Con(Imagen_Lisa(400, 400, rojo), -600, 200, 1.0).release());   // detailed: x 360..760
  Anyade(Mapa_Con(Imagen_Lisa(300, 300, azul), -400, 300, 2.0).release());   // coarse: x 560..1160
  TMapa* vidrio = Mapa_Con(Imagen_Lisa(200, 100, verde), 100, 100, 2.0).release();  // x 1060..1460
  vidrio->Transparente = true;
  vidrio->Opacidad = 0.5;
  Anyade(vidrio);
  EXPECT_EQ(std::string(set.Mapa_Superior()->Fichero.Texto()), "mapa.imp");
  Mapa vista(1920, 1080, 1.0);
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  vista.Guarda_Si_Pedido("cjto.png");
  EXPECT_EQ(vista.Pixel(600, 500), rojo);   // overlap: the detailed map
  EXPECT_EQ(vista.Pixel(400, 500), rojo);
  EXPECT_EQ(vista.Pixel(900, 500), azul);   // the coarse map outside it
  EXPECT_EQ(vista.Pixel(1400, 500), verde);  // see-through over nothing: solid
  const TColorIG mezcla = vista.Pixel(1100, 500);  // over the coarse map: blended
  EXPECT_NEAR(mezcla.GetG(), 127, 2);
  EXPECT_NEAR(mezcla.GetB(), 128, 2);
  EXPECT_EQ(vista.Pixel(100, 100), amarillo);
  EXPECT_EQ(vista.Pixel(1800, 1000), amarillo);

  // The see-through map wins at its points.
  vector2D d(1100, 500);
  TPuntoCoord c;
  ASSERT_TRUE(vista.Vector2D_a_Coord(d, c));
  EXPECT_EQ(set.Mapa_En_Punto(c, nullptr), vidrio);
  EXPECT_EQ(set.Color_En_Punto(c), uint32_t(verde.valor));
}

TEST_F(CjtoCharts, BackgroundNightVisionAndDebugText) {
  Mapa vista(400, 300, 1.0);
  Pon("Windows", "Vision_Nocturna", "1");
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  EXPECT_EQ(vista.Cuenta(TColorIG::Negro()), 400 * 300);
  Pon("Windows", "Vision_Nocturna", "0");
  Pon("Mapa", "Paint_Info_Debug", "1");
  Anyade(Mapa_Con(Imagen_Lisa(400, 300, TColorIG::Rojo()), -200, 150, 1.0).release());
  vista.Limpia();
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  EXPECT_LT(vista.Cuenta(TColorIG::Rojo(), TRectIG(195, 180, 260, 220)), 65 * 40);  // "okr=true "
  EXPECT_EQ(vista.Pixel(100, 100), TColorIG::Rojo());
}

// The globe picture: none without the 3D space; a missing picture leaves
// the globe map null (no message); a picture found is calibrated whole.
TEST_F(CjtoCharts, GlobePicture) {
  Pon("3D", "Space_3D_Enabled", "1");
  Pon("3D", "Globe_3D_Map", dir.File("nada.jpg"));
  set.Carga_Mapa_Globo();
  EXPECT_EQ(set.Mapa_Globo, nullptr);
  const std::string png = dir.File("globo.png");
  QImage(360, 180, QImage::Format_RGB32).save(QString::fromStdString(png));
  Pon("3D", "Globe_3D_Map", png);
  set.Carga_Mapa_Globo();
  ASSERT_NE(set.Mapa_Globo, nullptr);
  TPuntoCoord c;
  ASSERT_TRUE(set.Mapa_Globo->Pixel_a_Coordenada(vector2D(180, 90), c));
  EXPECT_NEAR(c.Longitud, 0, 1e-6);
  EXPECT_NEAR(c.Latitud, 0, 1e-6);
  Pon("3D", "Space_3D_Enabled", "0");
  set.Mapa_Globo.reset();
  set.Carga_Mapa_Globo();
  EXPECT_EQ(set.Mapa_Globo, nullptr);
}

// A picture that counts its zone reads.
class TDibContada : public TDibIGformat {
 public:
  bool Es_Imagen_Grande() const override { return true; }
  bool Lee_Zona(const TRectIG&, const TRectIG&, TParamsSubTDib*) override {
    ++lecturas;
    return false;
  }
  int lecturas = 0;
};

// A map wholly under an earlier opaque map is not read at all.
TEST_F(CjtoCharts, HiddenMapsAreNotRead) {
  Pon("Mapa", "Num_Max_Mapas", "0");
  Anyade(Mapa_Con(Imagen_Lisa(400, 300, TColorIG::Rojo()), -200, 150, 0.5).release());
  auto oculta = std::make_unique<TDibContada>();
  ASSERT_TRUE(oculta->Crea(50, -50, 24));
  TDibContada* contada = oculta.get();
  Anyade(Mapa_Con(std::move(oculta), -50, 50, 1.0).release());
  Mapa vista(400, 300, 1.0);
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  EXPECT_EQ(contada->lecturas, 0);
  EXPECT_EQ(vista.Pixel(175, 125), TColorIG::Rojo());
}

}  // namespace
