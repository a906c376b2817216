// The catalogue of downloadable maps loaded from the main window's program:
// the installed wait window shows over the main window while the catalogue
// comes from the loopback server, the entries of the area are marked and the
// icons are fetched once into the program's web folder as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Catalogo_mapas.h"
#include "Config_gps.h"
#include "Descarga_mapas_lista.h"
#include "Icono_mapa_dib.h"
#include "Nom_fitx.h"
#include "Principal_prueba.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_esperar_url.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

// Encodes a plain square as PNG in memory, so no image file is needed. The side passes through the
// encoding unchanged, which lets the test recognise an icon later by its width.
std::string Png(QColor color, int lado) {
  QImage i(lado, lado, QImage::Format_RGB32);
  i.fill(color);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return bytes.toStdString();
}

class Catalogo_Principal : public prueba::Principal {};

TEST_F(Catalogo_Principal, LoadsTheCatalogueUnderTheWaitWindowAndFetchesEachIconOnce) {
  test::Temp_Dir dir;
  test::Servidor_HTTP s;
  auto filas = test::Filas_Prueba();
  filas[0].URLicon = s.Direccion() + "/img/catalogo_topo.png";
  filas[1].URLicon = s.Direccion() + "/img/catalogo_alps.png";
  const std::string mdb = dir.File("MapasDescargar.mdb"), zip = dir.File("MapasDescargar.zip");
  test::Escribe_Jet(mdb, filas);
  ASSERT_TRUE(Crea_Zip_Lista(zip.c_str(), {{"MapasDescargar.mdb", mdb}}));
  test::Respuesta_HTTP lenta;  // slow enough to see the window
  lenta.cuerpo = test::Read_File(zip);
  // Rounding up gives at most ten pieces, and the 1 keeps a piece from being empty when the body
  // is under ten bytes. For 1005 bytes, a piece is 101 and the tenth carries the last 96.
  lenta.trozo = lenta.cuerpo.size() / 10 + 1;  // about a second
  lenta.pausa_ms = 100;
  s.Ruta("/download/plugins/MapasDescargar.zip", lenta);
  s.Ruta("/img/catalogo_topo.png", Png(Qt::red, 16));
  s.Ruta("/img/catalogo_alps.png", Png(Qt::blue, 24));
  // Counts the requests for exactly this path since the server started. The record is not cleared
  // between the two loads, so the later counts include the first load's.
  auto veces = [&](const std::string& ruta) {
    int n = 0;
    for (const auto& p : s.Registro()) n += p.ruta == ruta;
    return n;
  };
  const fs::path web = fs::path(Directorio_Programa().Texto()) / "web";
  // An icon left in the folder by an earlier run would spare the download and break the count of
  // one request. Removing a file that does not exist is no error here.
  fs::remove(web / "catalogo_topo.png");
  fs::remove(web / "catalogo_alps.png");
  const DString servidor_anterior = config->Download_Server.Copia();
  config->Download_Server.Set_Valor(s.Base().c_str());

  // The wait window as the user sees it while the catalogue arrives.
  std::string subtitulo;
  QWidget* dueno = nullptr;
  QImage captura;
  QTimer mira;
  mira.setInterval(10);
  // Runs from the event loop while Descarga_Lista is still working, as the test itself is blocked
  // in that call. It waits for a visible window whose bar has moved past zero, then keeps the
  // first picture: once captura is filled, each later tick skips every window.
  QObject::connect(&mira, &QTimer::timeout, [&] {
    for (QWidget* v : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<TForm_Esperar_URL*>(v);
      if (!f || !f->isVisible() || f->ProgressBar1->value() <= 0 || !captura.isNull()) continue;
      subtitulo = f->LabelSubtitulo->text().toStdString();
      dueno = f->parentWidget();
      captura = f->grab().toImage();
    }
  });
  mira.start();

  TRectCoord zona(TPuntoCoord(2.0, 41.3), TPuntoCoord(2.2, 41.45));
  TListaMapaDownload lista;
  DString error;
  bool salir = true;
  ASSERT_TRUE(lista.Descarga_Lista(error, zona, salir)) << error.Texto();
  mira.stop();
  EXPECT_EQ(subtitulo, "Downloading map index");
  EXPECT_EQ(dueno, w.get());
  ASSERT_FALSE(captura.isNull());
  if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS"); carpeta && *carpeta)
    captura.save(QString(carpeta) + "/catalogo_espera.png");
  EXPECT_GE(captura.width(), 351);
  EXPECT_GE(captura.height(), 111);

  ASSERT_EQ(lista.Mapas.Num_Elems(), 3);
  EXPECT_EQ(lista.Mapas.Elem(0).En_Zona, 1);
  EXPECT_EQ(lista.Mapas.Elem(1).En_Zona, 0);
  EXPECT_EQ(lista.Mapas.Elem(2).En_Zona, 1);
  EXPECT_EQ(veces("/download/plugins/MapasDescargar.zip"), 1);
  EXPECT_EQ(veces("/img/catalogo_topo.png"), 1);
  EXPECT_EQ(veces("/img/catalogo_alps.png"), 1);
  // The cast gives null both for a missing icon and for one of another class, so one check covers
  // both. The width of 24 then ties the icon to the blue picture served for the second row, not
  // the red one of 16.
  auto* icono = dynamic_cast<TIconoMapaDib*>(lista.Mapas.Elem(1).Icono.get());
  ASSERT_NE(icono, nullptr);
  EXPECT_EQ(icono->Dib.Ancho(), 24);
  EXPECT_TRUE(cajas->Vistas.empty());

  // A second load fetches the catalogue but no icon.
  lista.Vacia();
  ASSERT_TRUE(lista.Descarga_Lista(error, zona, salir)) << error.Texto();
  // The catalogue's count goes from 1 to 2 while the icons stay at 1, yet the first entry has its
  // icon again after the list was emptied.
  EXPECT_EQ(veces("/download/plugins/MapasDescargar.zip"), 2);
  EXPECT_EQ(veces("/img/catalogo_topo.png"), 1);
  EXPECT_EQ(veces("/img/catalogo_alps.png"), 1);
  EXPECT_NE(lista.Mapas.Elem(0).Icono, nullptr);

  config->Download_Server.Set_Valor(servidor_anterior.Texto());
  fs::remove(web / "catalogo_topo.png");
  fs::remove(web / "catalogo_alps.png");
}

}  // namespace
