#pragma once
// What the 3D frame's window tests share: the test viewer with a 3D frame on
// it, a calibrated map of one colour round the viewer's centre, and the wait
// for the OpenGL widget's context.
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <memory>
#include <string>

#include "../view/Visor_util.h"
#include "Test_util.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"

namespace frame3d_test {

// An OziExplorer map "<nombre>.map" over a 400 x 300 picture of one colour,
// 4 km by 3 km round the test viewer's centre (UTM zone 31); the map file, or
// empty when the picture cannot be written.
inline std::string Escribe_Mapa(const test::Temp_Dir& dir, const std::string& nombre, QRgb color) {
  QImage imagen(400, 300, QImage::Format_RGB32);
  imagen.fill(QColor::fromRgb(color));
  if (!imagen.save(QString::fromStdString(dir.File(nombre + ".png")), "PNG")) return std::string();
  std::string m = "OziExplorer Map Data File Version 2.2\r\n" + nombre + "\r\n" + nombre + ".png\r\n1 ,Map Code,\r\n";
  m += "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
  m += "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  m += "Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     428000,    4601500,N\r\n";
  m += "Point02,xy,  400,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     432000,    4601500,N\r\n";
  m += "Point03,xy,    0,  300,in, deg,    ,        ,,    ,        ,, grid,  31,     428000,    4598500,N\r\n";
  m += "Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,400,300\r\n";
  const std::string fichero = dir.File(nombre + ".map");
  test::Write_File(fichero, m);
  return fichero;
}

// True on an X display, where the OpenGL widget gets a context.
inline bool Con_Pantalla_X() { return QGuiApplication::platformName() == "xcb"; }

// Runs the event loop for ms milliseconds.
inline void Espera(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Starts the frame on the viewer over the 4 km by 3 km round its centre
// (restart mode 4, 3000 m of view); frame.Iniciado() tells whether it did.
inline void Inicia_En_Area(TFrame_3D& frame, visor_test::Visor_Prueba& visor) {
  TRectCoord area;
  area.Anyade_Punto(mapa_test::En_Metros(-2000, -1500), 0, true);
  area.Anyade_Punto(mapa_test::En_Metros(2000, 1500), 0, true);
  frame.Inicializa(&visor, area, nullptr, false, 3000.0);
  frame.Inicia_3D(4, true);
}

// Shows the frame; true once its OpenGL widget has a context (10 s at most).
inline bool Muestra_Y_Espera(TFrame_3D& frame) {
  frame.show();
  QElapsedTimer t;
  t.start();
  while (!frame.PaintBox3D->isValid() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return frame.PaintBox3D->isValid();
}

// The test viewer over UTM 31 (400 x 300 pixels of 20 m) and a 3D frame of
// 420 x 340 on it: made by Crea_Frame, closed and deleted by Cierra_Frame.
class Con_Frame_3D : public visor_test::Entorno {
 protected:
  void Crea_Frame() {
    contexto = std::make_unique<mapa_test::Mapa>(400, 300, 20.0);
    visor = std::make_unique<visor_test::Visor_Prueba>(contexto.get());
    frame = std::make_unique<TFrame_3D>();
    frame->resize(420, 340);
  }
  void Cierra_Frame() {
    if (frame) frame->Cierra_3D();
    frame.reset();
    visor.reset();
    contexto.reset();
  }

  std::unique_ptr<mapa_test::Mapa> contexto;
  std::unique_ptr<visor_test::Visor_Prueba> visor;
  std::unique_ptr<TFrame_3D> frame;
};

}  // namespace frame3d_test
