// The moving map through the map frame: a stream of fixes whose live-data
// notices and repaint requests coalesce in the queue, so that a slow paint
// runs once per pending repaint and never queues paints, while the view
// still ends on the newest fix.
#include <chrono>
#include <thread>

#include "../view/Visor_util.h"
#include "Evento_gps.h"
#include "Unit_frame_2d.h"

namespace {

using mapa_test::En_Metros;

class Visor_Lento : public TDatos_DorodEDEwin {
 public:
  Visor_Lento() : TDatos_DorodEDEwin(0) {}
  void Pinta_Vista() override {
    ++pintados;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    TDatos_DorodEDEwin::Pinta_Vista();
  }
  int pintados = 0;
};

// The main window's side: 0x1452 goes to the viewer's real-time handler.
class Ventana : public plat::Receiver {
 public:
  explicit Ventana(TVisor_Senderix& v) : visor_(v) { handle = plat::Register_Receiver(this); }
  ~Ventana() override { plat::Unregister_Receiver(handle); }
  void Receive(plat::Message& m) override {
    if (m.number != MSG_TIEMPO_REAL) return;
    int tipo = 0, puerto = 0;
    Parametros_Mensaje(m, tipo, puerto);
    ++avisos;
    visor_.MsgTiempoReal(tipo, puerto, nullptr);
  }
  plat::Handle handle = 0;
  int avisos = 0;

 private:
  TVisor_Senderix& visor_;
};

class FrameMovil : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->GravarTrack_MovingMap.Set_Valor(false);
    config_visor->Pintar_en_BitmapBase.Set_Valor(true);
    config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
    config_visor->CambioMapa_MovingMap.Set_Valor(0);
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
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-20000, -20000), En_Metros(20000, 20000)), 4000, 4000,
                                      visor.Contexto.Get_Proyeccion()));
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
    visor.Contexto.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
    frame->Pide_Repintado(&Repintado_Normal);
    plat::Pump_Messages();
  }
  void TearDown() override {
    visor.Flota.Vacia();
    delete frame;
    plat::Clear_Messages();
    visor_test::Entorno::TearDown();
  }

  QWidget panel;
  TFrame_2D* frame = nullptr;
  Visor_Lento visor;
};

TEST_F(FrameMovil, FixStreamCoalescesIntoOnePaintPerPump) {
  Ventana ventana(visor);
  TEventoGPSVentana evento(ventana.handle);
  TTempsUTC hora;
  hora.Pon_Ahora();
  hora.Suma(TDifTemps(-60.0));
  constexpr int kFixes = 30, kCada = 3;
  int bombeos = 0;
  const int antes = visor.pintados;
  for (int k = 1; k <= kFixes; ++k) {
    // What a live thread does with each fix: the mobile takes it, the
    // window is told.
    TDatosGPSActual d;
    d.Coord = En_Metros(40.0 * k, 15.0 * k);
    hora.Suma(TDifTemps(1.0));
    d.Hora = hora;
    d.Fix = true;
    d.Estado_Enlace = ENLACE_DATOS;
    ASSERT_TRUE(visor.Flota.Anyade_Dato_Movil(0, d));
    evento.Notifica_Sin_Repetir(MSG_TIEMPO_REAL, 4, 0);
    if (k % kCada == 0) {
      plat::Pump_Messages();
      ++bombeos;
    }
  }
  // The last repaint request runs at the next pump.
  plat::Pump_Messages();
  plat::Pump_Messages();
  EXPECT_EQ(ventana.avisos, bombeos);  // one notice per pump, the newest
  const int pintados = visor.pintados - antes;
  EXPECT_GE(pintados, bombeos - 1);
  EXPECT_LE(pintados, bombeos + 1);
  // The view followed to the last fix: the mobile's mark at the centre.
  TPointIG m;
  ASSERT_TRUE(visor.Contexto.Coord_a_Pixel(En_Metros(40.0 * kFixes, 15.0 * kFixes), m));
  const TPointIG centro(frame->PaintBoxGPS->width() / 2, frame->PaintBoxGPS->height() / 2);
  EXPECT_NEAR(m.x, centro.x, 1);
  EXPECT_NEAR(m.y, centro.y, 1);
  const TDatosDib dib = frame->Imagen_Pantalla().Datos_Dib();
  const uint8_t* p = dib.bits + (m.y + 2) * dib.Bytes_Fila() + (m.x - 22) * 4;
  EXPECT_EQ(TColorIG::TColorIG_RGB(p[2], p[1], p[0]), TColorIG::Negro());
}

}  // namespace
