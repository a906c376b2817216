#pragma once
// Shared by the terrain tests: a viewer over UTM zone 31 with its
// configuration and language file, an OpenGL context without a display whose
// 3D camera shares the viewer's projection, a calibrated map of one colour,
// and the pixel under the window's centre.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../raster_dibujo/Pintura_util.h"
#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Capas_3d.h"
#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Modelo_visor_3d.h"
#include "Thread_modelo_3d.h"

namespace terreno_test {

using mapa_test::En_Metros;

class Terreno : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
    utm.Copia(dc.Get_Proyeccion());
    ventana.ancho = ventana.alto = 64;
    vista.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ASSERT_TRUE(vista.SetWindow(&ventana, bits, TColorIG::Negro(), TRectIG(0, 0, 64, 64), 1024, error)) << error.Texto();
    vista.Proyeccion_Vista = &utm;
    vista.Proyeccion_Modelo = &utm;
    vista.Ancho_Ventana = vista.Alto_Ventana = 64;
    vista.Modo_Perspectiva();
    avisos_previos = Pon_Receptor_Avisos([this](int codigo, const char* texto, int) {
      std::lock_guard<std::mutex> l(cerrojo_avisos);
      avisos.push_back(codigo);
    });
    avisos::Reinicia_Repeticiones();
  }
  void TearDown() override {
    Pon_Receptor_Avisos(avisos_previos);
    visor_test::Entorno::TearDown();
  }

  // A map of one colour, `lado` pixels of `mpp` metres, centred on En_Metros(0, 0).
  void Anyade_Mapa(TColorIG color, int lado, double mpp) {
    auto m = pintura_test::Mapa_Con(pintura_test::Imagen_Lisa(lado, lado, color), -lado * mpp / 2, lado * mpp / 2, mpp);
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m.release(), error)) << error.Texto();
  }

  // The camera `distancia` metres from the target, looking straight down.
  void Camara_Vertical(const TPuntoCoord& objetivo, double distancia) {
    vista.Objetivo = objetivo;
    vista.Vista_Inicial();
    vista.Modo_Perspectiva();
    vista.Distancia = distancia;
    vista.Inclinacion = -1.5707963267948966;
    vista.Rumbo = 0;
    ASSERT_TRUE(vista.Actualiza());
  }

  TColorIG Centro() {
    TDibIG imagen;
    vista.Lee_Pixels(imagen);
    return imagen.Get_Pixel(32, 32);
  }

  int Cuenta_Avisos(int codigo) {
    std::lock_guard<std::mutex> l(cerrojo_avisos);
    int n = 0;
    for (int c : avisos) n += c == codigo;
    return n;
  }

  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  TProyeccion utm;
  TVentanaEGL ventana;
  IDC_3D_Coords vista;
  std::mutex cerrojo_avisos;
  std::vector<int> avisos;
  TReceptorAvisos avisos_previos;
};

}  // namespace terreno_test
