// The coordinate question over a real viewer: the dialog gets the viewer's
// reliefs (its altitude button looks the typed place up in them) and the
// window place names are shown over; Cancel leaves the position alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Config_gps.h"
#include "Dialogos_guion.h"
#include "Test_util.h"
#include "Unit_form_dialog_coords.h"
#include "Unit_form_pregunta_coordenada.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_coordenadas.h"

namespace {

class Pregunta_Coordenada_Visor : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  test::Guion_Instalado guion;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    // Decimal degrees: the latitude is typed in one edit.
    config->Modo_Grados_Min_Seg.Set_Valor(0);
  }
};

// An SRTM tile of one height everywhere.
void Escribe_Hgt_Plano(const std::string& ruta, int16_t altura) {
  const int n = 1201;
  const uint8_t muestra[2] = {uint8_t(uint16_t(altura) >> 8), uint8_t(altura & 0xFF)};
  std::ofstream f(ruta, std::ios::binary);
  for (int i = 0; i < n * n; ++i) f.write(reinterpret_cast<const char*>(muestra), 2);
}

// Runs `usuario` on the coordinate dialog once it shows.
class Con_Dialogo {
 public:
  explicit Con_Dialogo(std::function<void(TForm_Dialog_Coords*)> usuario) : usuario_(std::move(usuario)) {
    reloj_.setInterval(5);
    QObject::connect(&reloj_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<TForm_Dialog_Coords*>(w); d && d->isVisible()) {
          reloj_.stop();
          usuario_(d);
          return;
        }
    });
    reloj_.start();
  }

 private:
  std::function<void(TForm_Dialog_Coords*)> usuario_;
  QTimer reloj_;
};

TEST_F(Pregunta_Coordenada_Visor, TheAltitudeComesFromTheViewersReliefs) {
  const std::string hgt = dir.File("N41E002.hgt");
  Escribe_Hgt_Plano(hgt, 812);
  ASSERT_NE(visor.Carga_Relieve(hgt.c_str(), false), nullptr);
  QWidget ventana;
  struct Caso {
    const char* nombre;
    TVisor_Senderix* visor;
    bool ok;
    double altitud;  // of the answer
  };
  const Caso casos[] = {
      {"altitude looked up, OK", &visor, true, 812},
      {"altitude looked up, Cancel", &visor, false, 100},
      {"no viewer, no button", nullptr, true, 100},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuntoCoord p(2.5, 41.5, 100);
    bool visto = false;
    Con_Dialogo usuario([&](TForm_Dialog_Coords* d) {
      visto = true;
      EXPECT_EQ(d->Visor, &ventana);
      EXPECT_EQ(d->LabelPunto->text().toStdString(), "Where?");
      TFrame_Coordenadas* f = d->Frame_Coordenadas1;
      EXPECT_EQ(f->ButtonAlts->isVisibleTo(d), c.visor != nullptr);
      f->Frame_Coordenada_X_o_lat->EditGr2->setPlainText("41.75");
      if (f->ButtonAlts->isVisibleTo(d)) f->ButtonAlts->click();
      EXPECT_EQ(f->EditAltura->text().toDouble(), c.visor ? 812 : 100);
      (c.ok ? d->BotOk : d->BotCancel)->click();
    });
    EXPECT_EQ(Pregunta_Coordenada(p, "Where?", false, -1, nullptr, nullptr, c.visor, &ventana), c.ok);
    EXPECT_TRUE(visto);
    EXPECT_NEAR(p.Latitud, c.ok ? 41.75 : 41.5, 1e-9);
    EXPECT_NEAR(p.Longitud, 2.5, 1e-9);
    EXPECT_NEAR(p.Altitud, c.altitud, 1e-6);
  }
  EXPECT_TRUE(guion.guion->Cajas.empty());
}

}  // namespace
