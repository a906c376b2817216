// Element copy and paste through the interface's clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <memory>

#include "Baliza.h"
#include "Registro_formatos.h"
#include "Unit_frame_portapapeles.h"

namespace {

// Both results of Pega are driven here: an element when the clipboard holds the program's own
// data, and a list of names when it holds nothing but file URLs.
TEST(PortapapelesQt, WaypointThroughTheClipboardAndFilesFromOtherPrograms) {
  Registra_Formatos_GPS();
  TPortapapelesQt sistema;
  TPortapapeles pp(sistema);
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Cima";
  b.Coord = TPuntoCoord(2.5, 41.5, 1000.f);
  const int r = pp.Copia_Elemento(&b);
  // Compared as a whole, not bit by bit, so an extra format in the mask fails as surely as a
  // missing one.
  EXPECT_EQ(r, portapapeles::COPIA_TEXTO | portapapeles::COPIA_PROPIO | portapapeles::COPIA_PROPIO_DATOS |
                   portapapeles::COPIA_GPX);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->text(), QString("Cima"));
  EXPECT_TRUE(m->hasFormat(portapapeles::kFormato_Propio));
  EXPECT_TRUE(m->hasFormat(portapapeles::kFormato_Waypoints));
  EXPECT_TRUE(pp.Hay_Datos());
  EXPECT_TRUE(pp.Hay_Texto());

  TElementoGPS* e = nullptr;
  Vector<DString> nombres;
  pp.Pega(e, nombres);
  std::unique_ptr<TElementoGPS> pegado(e);
  auto* w = dynamic_cast<TBaliza*>(pegado.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Nombre_Baliza, "Cima");
  EXPECT_EQ(nombres.Num_Elems(), 0);

  // A file manager's copy: file names only.
  auto* otro = new QMimeData;
  otro->setUrls({QUrl::fromLocalFile("/tmp/a b.gpx"), QUrl::fromLocalFile("/tmp/c.trk")});
  // The clipboard takes ownership of otro, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(otro);
  EXPECT_TRUE(pp.Hay_Datos());
  EXPECT_FALSE(pp.Hay_Texto());
  pp.Pega(e, nombres);
  // Before this call e still held the address of the first element, which pegado owns. Pega
  // therefore has to write null itself; leaving e alone would fail here.
  EXPECT_EQ(e, nullptr);
  ASSERT_EQ(nombres.Num_Elems(), 2);
  EXPECT_EQ(nombres.Elem(0), "/tmp/a b.gpx");
  EXPECT_EQ(nombres.Elem(1), "/tmp/c.trk");
}

}  // namespace
