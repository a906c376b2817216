// The sub-map and sub-DEM items of the map frame's multi-selection menu:
// the rectangle drawn on the view goes to the document's operations, and the
// menu's selection is emptied after each.
#include <QAction>

#include "../view/Visor_util.h"
#include "Comm_pda.h"
#include "Unit_frame_2d.h"

namespace {

using mapa_test::En_Metros;

class Visor_Cajas : public TDatos_DorodEDEwin {
 public:
  Visor_Cajas() : TDatos_DorodEDEwin(0) {}
  int Mensaje(const char* texto, const char*, unsigned) override {
    cajas.push_back(texto ? texto : "");
    return 1;
  }
  std::vector<std::string> cajas;
};

class Submapas : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    plat::Clear_Messages();
    panel.resize(400, 300);
    frame = new TFrame_2D(&panel);
    frame->resize(400, 300);
    frame->Asigna_Visor(&visor);
    frame->Muestra_Menus = false;
    panel.show();
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    visor.Contexto.W.m[4] = -1;
    visor.Contexto.Set_Proyeccion(p);
    visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
  }
  void TearDown() override {
    delete frame;
    plat::Clear_Messages();
    visor_test::Entorno::TearDown();
  }
  void Mapa(const char* fichero) {
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), 100, 100,
                                      visor.Contexto.Get_Proyeccion()));
    m->Fichero.Asigna(fichero);
    m->Virtual = false;
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  // The rectangle drawn over the middle of the view, and its menu.
  void Selecciona() {
    frame->Fin_Seleccion_Rectangulo(TRectIG(150, 100, 250, 200), TPointIG(250, 200));
    ASSERT_TRUE(visor.Zona_Marcada.Valido);
  }

  QWidget panel;
  Visor_Cajas visor;
  TFrame_2D* frame = nullptr;
};

TEST_F(Submapas, TheMenuItemsReachTheSubMapAndPocketOperations) {
  Mapa("/d/a.map");
  Mapa("/d/b.map");
  Selecciona();
  frame->PopupSelectCrearSubMapa->trigger();
  EXPECT_EQ(visor.cajas, std::vector<std::string>{Idioma_DorodEDE.Texto(95)});
  EXPECT_EQ(visor.Multiseleccion.Num_Elems(), 0);

  // The pocket item says the link is missing before cutting.
  visor.Charts.Quita_Mapa(&visor.Charts.Mapa(visor.Charts.Mapas.Primer_Indice()));
  const std::string anterior = CRencherRAPI::Nombre_Biblioteca;
  CRencherRAPI::Nombre_Biblioteca = "/nonexistent/rapi.so";
  visor.cajas.clear();
  Selecciona();
  frame->PopupSelectCreaSubMapaPDA->trigger();
  CRencherRAPI::Nombre_Biblioteca = anterior;
  EXPECT_EQ(visor.cajas, std::vector<std::string>{"Error: Active-Sync not found."});

  // Without exactly one relief the sub-DEM items do nothing.
  visor.cajas.clear();
  Selecciona();
  frame->PopupSelectCreaSubDEM->trigger();
  frame->PopupSelectCreaSubDEM_PDA->trigger();
  EXPECT_TRUE(visor.cajas.empty());
  EXPECT_EQ(visor.Multiseleccion.Num_Elems(), 0);
}

}  // namespace
