#pragma once
// What the 3D frame's window tests share: a calibrated map of one colour round
// the test viewer's centre, and the wait for the OpenGL widget's context.
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <string>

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

// Shows the frame; true once its OpenGL widget has a context (10 s at most).
inline bool Muestra_Y_Espera(TFrame_3D& frame) {
  frame.show();
  QElapsedTimer t;
  t.start();
  while (!frame.PaintBox3D->isValid() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return frame.PaintBox3D->isValid();
}

}  // namespace frame3d_test
