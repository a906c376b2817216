// Copy and paste of elements: the own block's bytes, the GPX and file-list
// formats, and pasting from what other programs and other copies put there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Formatos_util.h"
#include "Portapapeles.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;
using namespace portapapeles;

namespace {

// A clipboard in memory that keeps the order in which formats were put.
class Memoria : public IPortapapelesSistema {
 public:
  // Opening fails when another program is simulated as holding the clipboard, and also while it is
  // already open, so a code path that forgets Cierra makes the next Abre return false.
  bool Abre() override {
    if (ocupado || abierto) return false;
    abierto = true;
    return true;
  }
  void Cierra() override { abierto = false; }
  void Vacia() override {
    EXPECT_TRUE(abierto);
    orden.clear();
    datos.clear();
  }
  bool Pon(const std::string& f, const std::string& d) override {
    EXPECT_TRUE(abierto);
    // Putting the same format twice replaces its data but keeps its first place in the order.
    if (!datos.count(f)) orden.push_back(f);
    datos[f] = d;
    return true;
  }
  // Only orden decides which formats a reader sees. Tests assign it directly to hide a format
  // whose data stay in datos.
  std::vector<std::string> Formatos() override { return orden; }
  bool Lee(const std::string& f, std::string& d) override {
    const auto it = datos.find(f);
    if (it == datos.end()) return false;
    d = it->second;
    return true;
  }
  bool ocupado = false;
  bool abierto = false;
  std::vector<std::string> orden;
  std::map<std::string, std::string> datos;
};

// An element that cannot write its stream form.
class Mudo : public TElementoGPS {
 public:
  Mudo() : TElementoGPS(TIPO_ELEM_BALIZA, nullptr) {}
};

// An element that puts a waypoint in its place.
class ConSustituto : public TElementoGPS {
 public:
  ConSustituto() : TElementoGPS(TIPO_ELEM_CJTO_POLILINEAS, nullptr) {}
  TElementoGPS* Elemento_Para_Copia(const char* parametros) override {
    recibido = parametros ? parametros : "";
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = "Sustituto";
    b->Coord = TPuntoCoord(2.5, 41.5, 10.f);
    return b;
  }
  std::string recibido;
};

class Portapapeles : public ::testing::Test {
 protected:
  void SetUp() override { Registra_Formatos_GPS(); }
  Memoria sistema;
  TPortapapeles pp{sistema};
  test::Temp_Dir dir;
};

// Pastes and returns the element, or null when nothing could be read. Ownership passes to the
// caller, hence the unique_ptr where an element is expected. File names go to nombres only when it
// is given.
TElementoGPS* Pega(TPortapapeles& p, std::vector<std::string>* nombres = nullptr) {
  TElementoGPS* e = nullptr;
  Vector<DString> n;
  p.Pega(e, n);
  if (nombres)
    for (int i = 0; i < n.Num_Elems(); ++i) nombres->push_back(n.Elem(i).Texto());
  return e;
}

TEST_F(Portapapeles, NewTrackPastesBackEqualInAnotherCopy) {
  TVolGPS v(nullptr);
  v.Nombre_Piloto = "Ana";
  for (int i = 0; i < 4; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25 + i * 0.001, 41.5 - i * 0.002, 100.f + i);
    p.Alt_GPS = 100.f + i;
    p.Alt_Baro = 90.f + i;
    p.Hora = Utc(2021, 6, 1, 10, 0, i * 10);
  }
  const int r = pp.Copia_Elemento(&v);
  EXPECT_EQ(r, COPIA_PROPIO | COPIA_PROPIO_DATOS | COPIA_GPX);  // no file, no name
  const std::string gpx = sistema.datos[kFormato_Tracks];
  EXPECT_EQ(gpx.rfind("<gpx", 0) == 0 || gpx.rfind("<?xml", 0) == 0, true) << gpx.substr(0, 40);
  // The closing zero belongs to the stored data, so size() counts it and a reader may treat the
  // block as a C string.
  EXPECT_EQ(gpx.back(), '\0');
  EXPECT_NE(gpx.find("<trkpt"), std::string::npos);
  EXPECT_NE(gpx.find("xmlns="), std::string::npos);
  EXPECT_EQ(pp.Id_Ultimo_Copiado(), v.Id_Elemento());
  EXPECT_FALSE(sistema.abierto);
  EXPECT_TRUE(pp.Hay_Datos());

  // Copying the memory clipboard and giving it to a second TPortapapeles leaves the stored formats
  // as the only link between both, so the paste cannot lean on what pp remembers, such as the last
  // copied id.
  Memoria otro_proceso = sistema;
  TPortapapeles otra(otro_proceso);
  std::unique_ptr<TElementoGPS> e(Pega(otra));
  auto* t = dynamic_cast<TVolGPS*>(e.get());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 4);
  EXPECT_EQ(t->Nombre_Piloto, "Ana");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Coordinates may lose precision on the way: 1e-5 degrees is about a metre of latitude.
    // Altitudes and times must return exactly.
    EXPECT_NEAR(t->Punto(i).Coord.Longitud, v.Punto(i).Coord.Longitud, 1e-5);
    EXPECT_NEAR(t->Punto(i).Coord.Latitud, v.Punto(i).Coord.Latitud, 1e-5);
    EXPECT_EQ(t->Punto(i).Alt_GPS, v.Punto(i).Alt_GPS);
    EXPECT_EQ(t->Punto(i).Alt_Baro, v.Punto(i).Alt_Baro);
    EXPECT_EQ(t->Punto(i).Hora, v.Punto(i).Hora);
  }
}

TEST_F(Portapapeles, OwnBlockBytes) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Cima";
  b.Coord = TPuntoCoord(2.5, 41.5, 1000.f);
  b.Fichero.Asigna("/d/cima.wpt");
  const std::string bloque = Bloque_Propio(b);
  // The fields are mark, element kind, process id, element id, file name, and a flag that is 1
  // when data follow. The process id changes from run to run, so the expected head is built here.
  const std::string cabeza = "NZCF01,2," + std::to_string(getpid()) + "," + std::to_string(b.Id_Elemento()) +
                             ",/d/cima.wpt,1,";
  ASSERT_EQ(bloque.compare(0, cabeza.size(), cabeza), 0) << bloque;
  ASSERT_GE(bloque.size(), cabeza.size() + 4);
  EXPECT_EQ(bloque.substr(bloque.size() - 4), std::string(4, '\0'));
  // Without the head and the four closing zeros, the remainder must hold no zero byte, otherwise a
  // reader that stops at the first zero would lose the rest.
  const std::string datos = bloque.substr(cabeza.size(), bloque.size() - cabeza.size() - 4);
  EXPECT_EQ(datos.find('\0'), std::string::npos);
  EXPECT_NE(datos.find("Cima"), std::string::npos);

  std::unique_ptr<TElementoGPS> e(Lee_Bloque_Propio(bloque));
  auto* w = dynamic_cast<TBaliza*>(e.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Nombre_Baliza, "Cima");
  EXPECT_STREQ(w->Fichero.Texto(), "/d/cima.wpt");
  EXPECT_NEAR(w->Coord.Distancia(b.Coord, 1), 0, 0.5);

  // An element that cannot write: "0,0" and one zero byte; nothing pastes.
  Mudo m;
  const std::string vacio = Bloque_Propio(m);
  const std::string esperado = "NZCF01,2," + std::to_string(getpid()) + "," + std::to_string(m.Id_Elemento()) +
                               ",,0,0" + std::string(1, '\0');
  EXPECT_EQ(vacio, esperado);
  EXPECT_EQ(Lee_Bloque_Propio(vacio), nullptr);
  // The mask drops the text and GPX bits, so the check says just this: the own block was put, but
  // without data.
  EXPECT_EQ(pp.Copia_Elemento(&m) & (COPIA_PROPIO | COPIA_PROPIO_DATOS), COPIA_PROPIO);
  EXPECT_EQ(Pega(pp), nullptr);
}

TEST_F(Portapapeles, BlocksThatDoNotPaste) {
  const std::string linea = Bloque_Propio(*std::make_unique<TBaliza>(nullptr));
  const std::string datos = linea.substr(linea.find(",1,") + 3);
  // Each of these must give null. In the comma case "a" is read as the file name and "b.wpt" lands
  // where the flag 1 is expected, so the block is refused because of its head, whatever data
  // follow.
  const std::string casos[] = {
      "NZCF01,99,1,1,x.wpt,1," + datos,     // a kind that cannot be pasted
      "NZCF01,-1,1,1,x.wpt,1," + datos,
      "NZCF01,dos,1,1,x.wpt,1," + datos,
      "NZCF01,2,1,1,a,b.wpt,1," + datos,   // a comma in the file name shifts the fields
      "NZCF02,2,1,1,x.wpt,1," + datos,
      "NZCF01,2,1,1,x.wpt",
      "",
  };
  for (const std::string& c : casos) EXPECT_EQ(Lee_Bloque_Propio(c), nullptr) << c;
  EXPECT_EQ(Crea_Elemento(TIPO_ELEM_MAPA), nullptr);
  // The same through the clipboard: nothing is pasted from the own format.
  TBaliza b(nullptr);
  b.Fichero.Asigna(dir.File("a,b.wpt").c_str());
  pp.Copia_Elemento(&b);
  // With the GPX data gone and the order cut to the own format, no second format can produce an
  // element and hide the refusal.
  sistema.datos.erase(kFormato_Waypoints);
  sistema.orden = {kFormato_Propio};
  EXPECT_EQ(Pega(pp), nullptr);
}

TEST_F(Portapapeles, WaypointPutsGpxAndPastesAsAList) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Cima";
  b.Coord = TPuntoCoord(2.5, 41.5, 1000.f);
  b.Fichero.Asigna(dir.File("gone.wpt").c_str());  // no such file
  const int r = pp.Copia_Elemento(&b);
  EXPECT_EQ(r, COPIA_TEXTO | COPIA_PROPIO | COPIA_PROPIO_DATOS | COPIA_GPX);
  EXPECT_EQ(sistema.orden, (std::vector<std::string>{kFormato_Texto, kFormato_Propio, kFormato_Waypoints}));
  EXPECT_EQ(sistema.datos[kFormato_Texto], "Cima");
  const std::string gpx = sistema.datos[kFormato_Waypoints];
  ASSERT_FALSE(gpx.empty());
  EXPECT_EQ(gpx.back(), '\0');
  EXPECT_NE(gpx.find("<wpt"), std::string::npos);

  // The own block's data are still stored but unlisted, so this paste has only GPX to read. GPX
  // waypoints give a TBalizas even for a single one, unlike the own block, which gives back a
  // TBaliza.
  sistema.orden = {kFormato_Waypoints};
  std::unique_ptr<TElementoGPS> e(Pega(pp));
  auto* l = dynamic_cast<TBalizas*>(e.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Tipo, TIPO_ELEM_BALIZAS);
  ASSERT_EQ(l->Balizas.Num_Elems(), 1);
  EXPECT_EQ(l->Baliza(0).Nombre_Baliza, "Cima");
}

TEST_F(Portapapeles, RouteFromAnotherProgramsGpx) {
  sistema.Abre();
  sistema.Pon(kFormato_Rutas,
              std::string("<?xml version=\"1.0\"?><gpx><rte><name>ida</name>"
                          "<rtept lat=\"41.5\" lon=\"2.5\"><name>A</name></rtept>"
                          "<rtept lat=\"41.6\" lon=\"2.6\"><name>B</name></rtept></rte></gpx>") +
                  '\0');
  sistema.Cierra();
  EXPECT_TRUE(pp.Hay_Datos());
  EXPECT_FALSE(pp.Hay_Texto());
  std::unique_ptr<TElementoGPS> e(Pega(pp));
  auto* r = dynamic_cast<TRuta*>(e.get());
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->Num_Balizas(), 2);
  EXPECT_EQ(r->Baliza(1).Nombre_Baliza, "B");

  // A GPX block that does not read stops the walk: the own block after it is not taken.
  TBaliza b(nullptr);
  sistema.Abre();
  // Without emptying, the route block would still come first in the order and would paste.
  sistema.Vacia();
  sistema.Pon(kFormato_Tracks, "not gpx");
  sistema.Pon(kFormato_Propio, Bloque_Propio(b));
  sistema.Cierra();
  EXPECT_EQ(Pega(pp), nullptr);
}

TEST_F(Portapapeles, ExistingFileGoesAsAFileList) {
  // The space must be escaped in the file list, while the text format carries the bare name
  // unchanged.
  const std::string f = dir.File("mi ruta ñ.wpt");
  TBalizas l(nullptr);
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = "P";
  b->Coord = TPuntoCoord(2.5, 41.5, 0.f);
  l.Inserta_Baliza(b, -1, false);
  DString error;
  ASSERT_TRUE(l.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  const int r = pp.Copia_Elemento(&l);
  EXPECT_EQ(r & COPIA_FICHEROS, COPIA_FICHEROS);
  EXPECT_EQ(sistema.orden.front(), kFormato_Ficheros);
  EXPECT_EQ(sistema.datos[kFormato_Ficheros].find("file://"), 0u);
  EXPECT_EQ(sistema.datos[kFormato_Ficheros].find(' '), std::string::npos);
  EXPECT_EQ(sistema.datos[kFormato_Texto], "mi ruta ñ.wpt");
  std::vector<std::string> nombres;
  std::unique_ptr<TElementoGPS> e(Pega(pp, &nombres));
  EXPECT_EQ(nombres, (std::vector<std::string>{f}));
  ASSERT_NE(e, nullptr);  // the own block follows the list
  EXPECT_EQ(e->Tipo, TIPO_ELEM_BALIZAS);

  // Lists from file managers: several lines, comments, a host part.
  EXPECT_EQ(Lee_Bloque_Ficheros("# c\r\nfile:///a/b%20c.gpx\r\nfile://host/d/e.trk\nhttp://x/y\n").size(), 2u);
  // "%20" becomes a blank, the line end is dropped, and of the three slashes one stays as the root
  // of the path.
  EXPECT_EQ(Lee_Bloque_Ficheros("file:///a/b%20c.gpx\r\n")[0], "/a/b c.gpx");
}

TEST_F(Portapapeles, SubstituteWritesTheOwnBlock) {
  ConSustituto c;
  const int r = pp.Copia(&c, "tramo");
  EXPECT_EQ(c.recibido, "tramo");
  EXPECT_EQ(r & COPIA_GPX, 0);  // the copied element's own kind has no GPX format
  // Nine characters cover the mark and the kind: 2 is the kind of the TBaliza substitute, not of
  // the copied element.
  EXPECT_EQ(sistema.datos[kFormato_Propio].compare(0, 9, "NZCF01,2,"), 0);
  std::unique_ptr<TElementoGPS> e(Pega(pp));
  auto* b = dynamic_cast<TBaliza*>(e.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Nombre_Baliza, "Sustituto");
}

TEST_F(Portapapeles, BusyClipboard) {
  TBaliza b(nullptr);
  // This first copy leaves formats in the clipboard, so the null paste below comes from the failed
  // opening and not from an empty clipboard.
  pp.Copia_Elemento(&b);
  sistema.ocupado = true;
  EXPECT_EQ(pp.Copia_Elemento(&b), 0);
  EXPECT_EQ(Pega(pp), nullptr);
  EXPECT_EQ(pp.Copia_Elemento(nullptr), 0);
}

TEST_F(Portapapeles, GpxFormatNames) {
  struct Caso {
    int tipo;
    const char* formato;
    int pega;
  } casos[] = {{0, "GPX_TRKS", 0}, {1, "GPX_RTES", 1}, {2, "GPX_WPTS", 3}, {3, "GPX_WPTS", 3}, {8, nullptr, -1}};
  // Kinds 2 and 3 share GPX_WPTS, which reads back as 3, so the mapping cannot be reversed for a
  // single waypoint. Kind 8 has no format, and its null is kept away from Tipo_Formato_GPX.
  for (const Caso& c : casos) {
    const char* f = TPortapapeles::Formato_GPX(c.tipo);
    EXPECT_STREQ(f, c.formato) << c.tipo;
    if (f) EXPECT_EQ(TPortapapeles::Tipo_Formato_GPX(f), c.pega) << c.tipo;
  }
  EXPECT_EQ(TPortapapeles::Tipo_Formato_GPX("HTML Format"), -1);
}

}  // namespace
