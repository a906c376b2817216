#pragma once
// Shared by the graph frame's tests: a real viewer with generated tracks, the
// warnings the frame sends, and a frame of 640 x 300.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Avisos_graficas.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Plat_messages.h"
#include "Unit_frame_graficas.h"
#include "Vol_gps.h"

namespace graficas_test {

using mapa_test::En_Metros;


struct Aviso {
  int codigo;
  std::string texto;
  int tipo;
};

class FrameGraficas : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->ParamX_Graficas.Set_Valor(0);
    config->Graficas.Set_Valor("6,");
    config->Background.Set_Valor(0xFFFFFF);
    config->Gradient.Set_Valor(false);
    config->CamposExtra.Set_Valor(false);
    avisos_graficas::Reinicia();
    anterior_ = Pon_Receptor_Avisos([this](int c, const char* t, int k) { avisos.push_back({c, t, k}); });
  }
  void TearDown() override {
    Pon_Receptor_Avisos(anterior_);
    avisos_graficas::Pon_Reloj(nullptr);
    frame.reset();
    plat::Clear_Messages();
    visor_test::Entorno::TearDown();
  }
  // A track climbing from 0 to `alto` metres over an hour, a point a minute,
  // starting `desfase` minutes after noon of 1 July 2026.
  TVolGPS* Track(double alto = 1000, int desfase = 0, int puntos = 61) {
    auto* t = new TVolGPS(&visor.Vuelos);
    t->Fichero = TStringNomFitx(("vuelo" + std::to_string(visor.Vuelos.Num_Tracks()) + ".igc").c_str());
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(i * 100.0, 0);
      p->Pon_Altitudes(float(alto * i / (puntos - 1)));
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(60.0 * (i + desfase)));
      t->Anyade_Punto(p, false, false);
    }
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
    EXPECT_TRUE(visor.Anyade_Track(t));
    return t;
  }
  TFrame_Graficas_2005& Frame() {
    if (!frame) {
      frame = std::make_unique<TFrame_Graficas_2005>();
      frame->resize(640, 300);
    }
    return *frame;
  }
  std::vector<Aviso> avisos;
  mapa_test::Mapa dc{400, 300, 5.0};
  visor_test::Visor_Prueba visor{&dc};
  std::unique_ptr<TFrame_Graficas_2005> frame;

 private:
  TReceptorAvisos anterior_;
};

std::string Texto_Campos(const TCampos& c) {
  DString t;
  c.Escribe_Texto(t);
  return t.Texto();
}

}  // namespace graficas_test
