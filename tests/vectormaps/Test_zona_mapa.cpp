// The zone map's file: files of several versions written field by field read
// back, a saved zone byte for byte, damaged and cut files refused with
// nothing left attached, and the map's answers (scale, info text, address).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Datums.h"
#include "Datums_util.h"
#include "Dibujo_dxf.h"
#include "Dibujo_shp.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Valor_campo.h"
#include "Indice_prueba.h"
#include "Test_util.h"
#include "Zona_prueba.h"

namespace {

using zona_prueba::Zona;

// Each test gets the datum list loaded first, since reading a zone resolves its datum by name and
// the conversion test searches the list directly.
class ZonaMapa : public ::testing::Test {
 protected:
  void SetUp() override { test::Carga_Datums(); }
};

// Holds one temporary directory for a test. Escribe returns the full path, so its result can go
// straight to Lee_Zona, and writing the same name again replaces the earlier content.
struct Ficheros {
  test::Temp_Dir dir;
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    test::Write_File(dir.File(nombre), bytes);
    return dir.File(nombre);
  }
};

TEST_F(ZonaMapa, ReadsEveryVersionOfTheLayout) {
  Ficheros d;
  // The versions straddle the points where the layout grows: scale after 1, labels after 7, names
  // and layer links after 10, layers after 11 and the carried block after 12. Each version is
  // tried with all three section markers.
  for (int32_t v : {1, 2, 4, 12, 17, 20, 23, 25}) {
    for (char marca : {zona::Marca_Comprimida, zona::Marca_Plana, char(0)}) {
      Zona z = zona_prueba::Tres_Capas();
      // Marker 0: a plain section that ends the file, labels last.
      z.sin_redes = marca == 0;
      z.version = v;
      z.marca = marca;
      z.cabecera = "kept only enciphered";
      z.escala_inversa = 1.0 / 25000;
      if (v > 7) z.labels = {{{2.01, 41.03, 0}, "Label"}};
      // This polyline has a name but no points. It must not shift the others, so the indices
      // checked below stay 0 to 2 for the ordinary polylines and 3 for the label.
      zona_prueba::Pol vacia;
      vacia.nombre = "empty";
      z.pols.push_back(vacia);  // no points: dropped on reading
      const std::string n = d.Escribe("v.zna", zona_prueba::Fichero(z));
      TZonaMapa m(nullptr);
      DString error;
      ASSERT_TRUE(m.Lee_Zona(n.c_str(), error, nullptr)) << v << marca << " " << error.Texto();
      EXPECT_EQ(m.Version_Fichero(), v);
      EXPECT_FALSE(m.Es_Nuevo());
      // Version 4 gives 3 polylines and version 12 gives 4, because the label counts as a polyline
      // and the empty one does not.
      const int esperadas = 3 + (v > 7 ? 1 : 0);
      ASSERT_EQ(m.Polilineas.Num_Polilineas(), esperadas) << v;
      // Names and the layer link exist from version 11 on.
      if (v > 10) {
        EXPECT_STREQ(m.Polilineas.Polilinea(1).Fichero.Texto(), "N-II");
        EXPECT_EQ(m.Polilineas.Polilinea(1).Num_Capa, 2);
      }
      EXPECT_EQ(m.Polilineas.Polilinea(0).Tipo_Polilinea, 3);
      ASSERT_EQ(m.Polilineas.Polilinea(1).Num_Puntos(), 3);
      EXPECT_NEAR(m.Polilineas.Polilinea(1).Punto(2).Latitud, 41.03, 1e-7);
      if (v > 7) {
        // A label comes back after the ordinary polylines as a single-point type, with its text in
        // the same field that holds a road's name.
        const TPolilineaCoords& l = m.Polilineas.Polilinea(3);
        EXPECT_EQ(l.Tipo_Polilinea, POLIL_PUNTO);
        EXPECT_STREQ(l.Fichero.Texto(), "Label");
      }
      // The file stores the inverse, 1/25000 = 0.00004, and Escala gives back the denominator.
      // Version 1 is left out because it has no stored scale.
      if (v > 1) EXPECT_NEAR(m.Escala(), 25000, 1e-6);
      if (v > 11) {
        // The labels' layer 0 is created for them.
        EXPECT_EQ(m.Polilineas.Capas.Num_Capas(), v > 7 ? 4 : 3);
        ASSERT_NE(m.Polilineas.Capas.Busca_Capa(3), nullptr);
        EXPECT_DOUBLE_EQ(m.Polilineas.Capas.Busca_Capa(3)->Zoom_Superior, 5);
        // This compares pointers: the polyline must be linked to the very layer object the map
        // holds, not to an equal copy.
        EXPECT_EQ(m.Polilineas.Polilinea(0).Capa, m.Polilineas.Capas.Busca_Capa(1));
      }
      // The block is compared through a string built from its bytes, so its length counts as well
      // as its content.
      if (v > 12) EXPECT_EQ(std::string(m.Bloque.begin(), m.Bloque.end()), "carried");
      // The header text written above is not handed back on reading: the field stays empty in
      // every version.
      EXPECT_TRUE(m.Texto_Cabecera.Es_Vacia());
      EXPECT_TRUE(m.Rectangulo.Valido);
    }
  }
}

// Works in two rounds. The first reading only supplies the memory figure that the file carries;
// the second reads a file holding that figure and saves it, so that the bytes can match exactly.
TEST_F(ZonaMapa, SavesWhatItReadsByteForByte) {
  Ficheros d;
  Zona z = zona_prueba::Tres_Capas();
  z.escala_inversa = 1.0 / 5000;
  z.flag_3d = true;
  z.dos_pasadas = true;
  {
    // The memory estimate is the zone's own: take it from a first reading.
    TZonaMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Lee_Zona(d.Escribe("a.zna", zona_prueba::Fichero(z)).c_str(), error, nullptr)) << error.Texto();
    z.memoria = uint32_t(m.Memoria(true));
  }
  // Must be built after the memory figure is set, or the saved file would differ from it in that
  // field.
  const std::string original = zona_prueba::Fichero(z);
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("a.zna", original).c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(m.Flag_3D);
  EXPECT_TRUE(m.Visible_3D());
  EXPECT_TRUE(m.Dos_Pasadas);
  ASSERT_TRUE(m.Gravate_Como(d.dir.File("b.zna").c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(m.Esta_Modificado());
  const std::string guardado = test::Read_File(d.dir.File("b.zna"));
  EXPECT_EQ(guardado.size(), original.size());
  // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two binary
  // strings. The size check before it tells a missing or extra field from a changed value.
  EXPECT_TRUE(guardado == original) << "the saved zone differs from the layout table";
}

// Checks the length coding by itself first, then patches a really saved file. Even words mean
// (6824 - w) / 2 and odd ones (2345 - w) / 2.
TEST_F(ZonaMapa, LengthWordsAreEvenAndOddOnesAreTolerated) {
  // 6824 - 2 * 100 = 6624, and decoding gives (6824 - 6624) / 2 = 100.
  EXPECT_EQ(zona::Codifica_Longitud(100), 6624);
  EXPECT_EQ(zona::Decodifica_Longitud(6624), 100);
  EXPECT_EQ(zona::Decodifica_Longitud(6824 - 48), 24);
  EXPECT_EQ(zona::Decodifica_Longitud(2297), 24);  // an odd word: (2345 - w) / 2
  // Words near the bottom of the range decode without overflowing.
  EXPECT_EQ(zona::Decodifica_Longitud(INT32_MIN), 1073745236);
  // 6824 + 2147477092 = 2147483916, which is 269 above the int32 maximum, so the subtraction needs
  // a wider type even though the halved result, 1073741958, fits.
  EXPECT_EQ(zona::Decodifica_Longitud(-2147477092), 1073741958);
  // The odd neighbour uses the other constant: (2345 + 2147477091) / 2 = 1073739718.
  EXPECT_EQ(zona::Decodifica_Longitud(-2147477091), 1073739718);
  Ficheros d;
  Zona z = zona_prueba::Tres_Capas();
  const std::string bueno = zona_prueba::Fichero(z);
  // Find the two words after the 'H' marker: the one written by the helper.
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("a.zna", bueno).c_str(), error, nullptr));
  // The comma operator orders the two steps: the save runs first and its result is dropped, then
  // the file just written is read back.
  const std::string escrito = (m.Gravate_Como(d.dir.File("b.zna").c_str(), error, nullptr),
                               test::Read_File(d.dir.File("b.zna")));
  // Locate the marker: 'H' followed by two even words that decode to sizes
  // which end exactly at the compressed block.
  bool hallado = false;
  // Nine bytes are needed from i on: the marker and two 4-byte words. An 'H' can also turn up by
  // chance in other data, so the checks below discard those whose words are odd or decode to
  // impossible sizes.
  for (size_t i = 0; i + 9 < escrito.size() && !hallado; ++i) {
    if (escrito[i] != 'H') continue;
    int32_t wc, wu;
    // Copied with memcpy because the words follow a single byte and need not be aligned.
    std::memcpy(&wc, escrito.data() + i + 1, 4);
    std::memcpy(&wu, escrito.data() + i + 5, 4);
    if (wc % 2 || wu % 2) continue;
    const int32_t c = (6824 - wc) / 2, u = (6824 - wu) / 2;
    if (c <= 0 || u <= 0 || size_t(c) > escrito.size()) continue;
    hallado = true;
    // An odd word for the compressed length that means the same length.
    std::string impar = escrito;
    // For c = 100 this gives 2145 where the writer stores 6624; both decode to 100, so the zone
    // must read as before.
    const int32_t w = 2345 - 2 * c;
    std::memcpy(impar.data() + i + 1, &w, 4);
    TZonaMapa o(nullptr);
    EXPECT_TRUE(o.Lee_Zona(d.Escribe("impar.zna", impar).c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(o.Polilineas.Num_Polilineas(), 3);
    // An odd word for more bytes than are left fails.
    const int32_t grande = 2345 - 2 * int32_t(escrito.size());
    std::memcpy(impar.data() + i + 1, &grande, 4);
    TZonaMapa g(nullptr);
    EXPECT_FALSE(g.Lee_Zona(d.Escribe("grande.zna", impar).c_str(), error, nullptr));
    EXPECT_STREQ(error.Texto(), zona::Error_Leyendo_Poligonos);
  }
  // Without this the test would pass with none of the patched files tried, should the search find
  // no marker.
  EXPECT_TRUE(hallado);
}

// Each case spoils one field of an otherwise good zone, so the expected text can be tied to that
// field alone.
TEST_F(ZonaMapa, RefusesBadFilesWithTheirTexts) {
  Ficheros d;
  struct Caso {
    const char* que;
    Zona z;
    std::string error;
  };
  Zona v26 = zona_prueba::Tres_Capas();
  v26.version = 26;
  Zona modo2 = zona_prueba::Tres_Capas();
  modo2.modo = 2;
  Zona datum = zona_prueba::Tres_Capas();
  datum.datum = "No such datum";
  Zona comprimido = zona_prueba::Tres_Capas();
  // Decodes to 1000000 bytes, far more than this small file holds.
  comprimido.palabra_comprimida = 6824 - 2 * 1000000;
  Zona descomprimido = zona_prueba::Tres_Capas();
  // The word 6804 decodes to 10 bytes, too few for the unpacked polygons.
  descomprimido.palabra_descomprimida = 6824 - 2 * 10;
  Zona cero = zona_prueba::Tres_Capas();
  // 6824 is the word for length zero: (6824 - 6824) / 2 = 0.
  cero.palabra_comprimida = 6824;
  const Caso casos[] = {
      {"version 26", v26, Idioma_DorodEDE.Texto(49)},
      {"coordinate mode 2", modo2, "Campo sist_coords deberia ser cero!"},
      {"unknown datum", datum, std::string(Idioma_DorodEDE.Texto(56)) + "No such datum"},
      {"compressed length past the end", comprimido, "Error 43 reading polygons section"},
      {"uncompressed length too short", descomprimido, "Error 43 reading polygons section"},
      {"compressed length 0", cero, "Error 43 reading polygons section"},
  };
  for (const Caso& c : casos) {
    TZonaMapa m(nullptr);
    DString error;
    EXPECT_FALSE(m.Lee_Zona(d.Escribe("mal.zna", zona_prueba::Fichero(c.z)).c_str(), error, nullptr)) << c.que;
    EXPECT_EQ(std::string(error.Texto()), c.error) << c.que;
    // A refused file must leave the map as it was built: no polylines, and still counted as new.
    EXPECT_EQ(m.Polilineas.Num_Polilineas(), 0) << c.que;
    EXPECT_TRUE(m.Es_Nuevo()) << c.que;
  }
  // A wrong marker fails without a text.
  std::string s = zona_prueba::Fichero(zona_prueba::Tres_Capas());
  const uint32_t marca = zona::Marca;
  // Searches for the marker word's bytes as they lie in memory, so the test does not depend on the
  // header's length.
  const size_t p = s.find(std::string(reinterpret_cast<const char*>(&marca), 4));
  ASSERT_NE(p, std::string::npos);
  // Flipping one bit is enough to make the marker word wrong while the file keeps its size.
  s[p] ^= 1;
  TZonaMapa m(nullptr);
  DString error;
  EXPECT_FALSE(m.Lee_Zona(d.Escribe("marca.zna", s).c_str(), error, nullptr));
  EXPECT_TRUE(error.Es_Vacia());
}

// Cuts a good file at 0, 10, 20 and so on, for both the compressed and the plain section. Layers
// and bounds are checked as well as polylines, since a late cut comes after some of them could
// already have been read.
TEST_F(ZonaMapa, ACutFileFailsCleanlyAtEveryTenthByte) {
  Ficheros d;
  for (char marca : {zona::Marca_Comprimida, zona::Marca_Plana}) {
    Zona z = zona_prueba::Tres_Capas();
    z.marca = marca;
    z.labels = {{{2.01, 41.03, 0}, "Label"}};
    const std::string bueno = zona_prueba::Fichero(z);
    // The file ends with the empty network pair and the index flag: a cut in
    // them only leaves the zone without networks.
    const size_t cola = 4 + 4 + 4 + 1 + 4 + 4 + 4 + 1 + 8 + 4 + 4 + 1;
    // Written as a sum because both are unsigned: bueno.size() - cola would wrap round to a huge
    // number for a file shorter than the tail.
    for (size_t n = 0; n + cola < bueno.size(); n += 10) {
      TZonaMapa m(nullptr);
      DString error;
      EXPECT_FALSE(m.Lee_Zona(d.Escribe("corto.zna", bueno.substr(0, n)).c_str(), error, nullptr)) << n;
      EXPECT_EQ(m.Polilineas.Num_Polilineas(), 0) << n;
      EXPECT_EQ(m.Polilineas.Capas.Num_Capas(), 0) << n;
      EXPECT_FALSE(m.Rectangulo.Valido) << n;
    }
  }
}

// Carga_Fichero takes bounds and scale from the header and leaves the polylines for
// Importa_Fichero, except for version 1, which is loaded whole. The end of the test checks the
// texts for extensions that cannot be opened.
TEST_F(ZonaMapa, FirstLookReadsTheHeaderOnly) {
  Ficheros d;
  Zona z = zona_prueba::Tres_Capas();
  z.escala_inversa = 1.0 / 2000;
  const std::string n = d.Escribe("a.zna", zona_prueba::Fichero(z));
  TZonaMapa m(nullptr);
  DString error;
  TPolilineaCoords borde(nullptr);
  // Starts with a point so that the count of 0 below proves that the outline passed in was
  // emptied, not just left alone.
  borde.Anyade_Punto(TPuntoCoord(1, 1));
  ASSERT_TRUE(m.Carga_Fichero(n.c_str(), error, nullptr, &borde, 0)) << error.Texto();
  EXPECT_EQ(m.Polilineas.Num_Polilineas(), 0);
  EXPECT_EQ(borde.Num_Puntos(), 0) << "the zone has no outline";
  EXPECT_TRUE(m.Rectangulo.Valido);
  EXPECT_NEAR(m.Escala(), 2000, 1e-6);
  TRectCoord r;
  ASSERT_TRUE(m.Anyade_Limites(r));
  EXPECT_TRUE(r.Contiene(TPuntoCoord(2.01, 41.01)));
  // The full load then reads the polygons.
  TProyeccion p;
  ASSERT_TRUE(m.Importa_Fichero(n.c_str(), p, 0, error, nullptr, nullptr)) << error.Texto();
  EXPECT_EQ(m.Polilineas.Num_Polilineas(), 3);
  // A version-1 file is read whole at once.
  Zona uno = zona_prueba::Tres_Capas();
  uno.version = 1;
  TZonaMapa m1(nullptr);
  ASSERT_TRUE(m1.Carga_Fichero(d.Escribe("uno.mpv", zona_prueba::Fichero(uno)).c_str(), error, nullptr, nullptr, 0));
  EXPECT_EQ(m1.Polilineas.Num_Polilineas(), 3);
  // Extensions.
  const struct {
    const char* nombre;
    const char* error;
  } casos[] = {{"x.dbx", "Unknown file format: "},
               {"x.gml", "Unknown file format: "},
               {"x.txt", "Unknown file format: "},
               {"x.abc", "Unknown vector map file extension: "}};
  for (const auto& c : casos) {
    TZonaMapa o(nullptr);
    EXPECT_FALSE(o.Carga_Fichero(c.nombre, error, nullptr, nullptr, 0));
    EXPECT_EQ(std::string(error.Texto()), std::string(c.error) + c.nombre);
  }
  TZonaMapa o(nullptr);
  // Abre words the same unknown extension differently from Carga_Fichero, so the two texts must be
  // kept apart.
  EXPECT_FALSE(o.Abre("x.abc", error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Unknown file format: x.abc");
  // Cleared so that the text of the failure above cannot be taken for one from the next call.
  error.Vacia();
  EXPECT_FALSE(o.Abre("x.plt", error, nullptr));
  EXPECT_TRUE(error.Es_Vacia());
}

TEST_F(ZonaMapa, SavingUnderDbxOrAnUnknownExtensionWritesNothing) {
  Ficheros d;
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("a.zna", zona_prueba::Fichero(zona_prueba::Tres_Capas())).c_str(), error, nullptr));
  EXPECT_FALSE(m.Gravate_Como(d.dir.File("b.dbx").c_str(), error, nullptr));
  // The map takes the new name even though the save failed, unlike the exports to SHP and DXF,
  // which keep the zone's own file name.
  EXPECT_STREQ(m.Fichero.Texto(), d.dir.File("b.dbx").c_str());
  EXPECT_TRUE(test::Read_File(d.dir.File("b.dbx")).empty());
  EXPECT_FALSE(m.Gravate_Como(d.dir.File("b.xyz").c_str(), error, nullptr));
  // Here the text ends in the bare extension, where the loading errors give the whole file name.
  EXPECT_STREQ(error.Texto(), "Unknown file format: xyz");
}

TEST_F(ZonaMapa, AFailedSaveLeavesTheOldFile) {
  Ficheros d;
  const std::string n = d.Escribe("a.zna", zona_prueba::Fichero(zona_prueba::Tres_Capas()));
  const std::string antes = test::Read_File(n);
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(n.c_str(), error, nullptr));
  // A cancelled polygon write fails the save without a text.
  struct Cancela : TMonitorProc {
    void Inicia(int32_t n) override {
      TMonitorProc::Inicia(n);
      // The qualifier is needed: inside this struct the plain name Cancela means the struct itself
      // and would hide the inherited method.
      TMonitorProc::Cancela();
    }
  } cancela;
  error.Vacia();
  // Saves onto the very file the zone was read from, the case in which writing in place would
  // destroy the only copy.
  EXPECT_FALSE(m.Gravate_Como(n.c_str(), error, &cancela));
  EXPECT_EQ(test::Read_File(n), antes) << "the zone on disk is untouched";
}

TEST_F(ZonaMapa, ScaleInfoTextAndFields) {
  TZonaMapa m(nullptr);
  // The map receives this pointer, not a copy, so the name given to p further down shows up in the
  // map's answers.
  auto* p = new TPolilineaCoords(&m.Polilineas);
  p->Anyade_Punto(TPuntoCoord(2.0, 41.0, 850));
  TPuntoCoord b;
  TPuntoCoord(2.0, 41.0).Desplaza(b, 0, 300);
  p->Anyade_Punto(b);
  m.Polilineas.Anyade_Polilinea(p);
  // No scale has been set, so it is estimated from the spacing of the points.
  EXPECT_NEAR(m.Escala(), 100, 0.5) << "one segment of 300 m";
  TValCampo v;
  v.Texto = "25000";
  // Field 805 takes the scale as text. From then on the set value replaces the estimate of about
  // 100.
  ASSERT_TRUE(m.Asigna_Val_Campo(805, v));
  EXPECT_NEAR(m.Escala(), 25000, 1e-6);
  EXPECT_TRUE(m.Tiene_Escala());
  DString texto;
  // An unnamed polyline answers with its point's height; once it has a name, the name comes first.
  m.Texto_Info(texto, 0);
  EXPECT_STREQ(texto.Texto(), "850 m");
  p->Fichero = "Road";
  texto.Vacia();
  m.Texto_Info(texto, 0);
  EXPECT_STREQ(texto.Texto(), "Road");
  texto.Vacia();
  // There is no polyline 5: the call must leave the text empty and not read past the end.
  m.Texto_Info(texto, 5);
  EXPECT_TRUE(texto.Es_Vacia());
  EXPECT_EQ(m.Num_Puntos_Escala(0), 2);
  TZonaMapa vacia(nullptr);
  EXPECT_NEAR(vacia.Escala(), 1, 1e-9) << "nothing: inverse scale 1";
}

TEST_F(ZonaMapa, AddressOfAPointOnARoadWithKilometre) {
  Ficheros d;
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("zona.zna", zona_prueba::Fichero(zona_prueba::Tres_Capas())).c_str(), error,
                         nullptr));
  TGeoCode g;
  // On the road N-II, 1.5 km from its start (0.01 degree of latitude is about 1.11 km).
  TPuntoCoord sobre(2.03, 41.0 + 0.0135);
  ASSERT_TRUE(m.Coords_a_Geocode(sobre, 50, g, 0, nullptr, 0));
  EXPECT_STREQ(g.Calle.Texto(), "N-II");
  // The map's name is its file name without directory or extension.
  EXPECT_STREQ(g.Nombre_Mapa.Texto(), "zona");
  EXPECT_EQ(g.Id_Carretera, 1);
  EXPECT_EQ(g.Kilometro, 1);
  EXPECT_GT(g.Metros, 0);
  DString texto;
  ASSERT_TRUE(m.Geocodifica(sobre, texto));
  // rfind with position 0 tests for a prefix. The metres after "1+" are left open because they
  // depend on the exact length computed.
  EXPECT_EQ(std::string(texto.Texto()).rfind("N-II  1+", 0), 0u) << texto.Texto();
  // Inside the park, away from any line: the area answers.
  ASSERT_TRUE(m.Coords_a_Geocode(TPuntoCoord(2.01, 41.005), 20, g, 0, nullptr, 0));
  EXPECT_STREQ(g.Calle.Texto(), "Park");
  EXPECT_FALSE(m.Coords_a_Geocode(TPuntoCoord(3, 42), 20, g, 0, nullptr, 0));
  // A road by name and kilometre point.
  VectorP<TGeoCode> r(4, 4, true);
  TGeoCode q;
  q.Calle = "N-II";
  q.Kilometro = 1;
  DString letras;
  ASSERT_TRUE(m.Geocode_a_Coords(q, r, nullptr, 5, letras));
  ASSERT_EQ(r.Num_Elems(), 1);
  // The road runs along the meridian 2.03, so the longitude is known whatever the exact latitude
  // of the kilometre point.
  EXPECT_NEAR(r.Elem(0).Coord.Longitud, 2.03, 1e-6);
  q.Calle = "n-ii";
  EXPECT_FALSE(m.Geocode_a_Coords(q, r, nullptr, 5, letras)) << "names match case-sensitively";
}

TEST_F(ZonaMapa, OtherDatumIsConvertedOnReading) {
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  Ficheros d;
  Zona z = zona_prueba::Tres_Capas();
  // The name is taken from the list itself, so that it matches exactly when the reader looks it
  // up.
  z.datum = Lista_Datums.Nombre_Datum(ed50).Texto();
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("ed50.zna", zona_prueba::Fichero(z)).c_str(), error, nullptr)) << error.Texto();
  TPuntoCoord esperado(2.03, 41.0);
  // Point 0 of the road N-II, moved from the file's datum to datum 0 in the same way the reader is
  // expected to move it.
  esperado.Cambia_Datum(ed50, 0);
  EXPECT_EQ(m.Datum, 0);
  EXPECT_NEAR(m.Polilineas.Polilinea(1).Punto(0).Longitud, esperado.Longitud, 1e-9);
  EXPECT_NEAR(m.Polilineas.Polilinea(1).Punto(0).Latitud, esperado.Latitud, 1e-9);
  // Guards the test itself: the shift must be far larger than the 1e-9 tolerance, or an
  // unconverted zone would pass too.
  EXPECT_GT(std::fabs(esperado.Longitud - 2.03), 1e-5) << "the datums differ";
}

}  // namespace

namespace {

// Gives a plain zone a place index and a road network, saves it and asks the reloaded copy, so
// each answer has to come from what was written to the file.
TEST_F(ZonaMapa, KeepsItsNetworksAndPlaceIndexThroughASave) {
  Ficheros d;
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("a.zna", zona_prueba::Fichero(zona_prueba::Tres_Capas())).c_str(), error,
                         nullptr));
  auto p = indice_prueba::Crea();
  // The town holds the zone; its road N-II is the zone's polyline 1.
  p.areas[1] = indice_prueba::Area("VILA", 8, 0, 1.9f, 40.9f, 2.2f, 41.2f);
  p.bloques = {{indice_prueba::Calle(1, 0, "N-II", {{1, 1, 100}}, p), indice_prueba::Calle(1, 1, "RAMBLA", {{10, 1, 9}}, p)}};
  auto indice = std::make_unique<TIndiceGeoCodesMPVF>(nullptr);
  // Uses the types, areas and blocks of p; its network is moved away just below and must not be
  // used through p after that.
  indice->Construye(p.tipos, p.areas, p.bloques);
  auto redes = std::make_unique<TRedesMapa>();
  redes->Pon_Redes(std::move(p.red), std::make_unique<TRedMapa>(0));
  // Ownership of both passes to the map, and the local pointers are empty from here on.
  m.Pon_Indice(std::move(indice), std::move(redes));
  ASSERT_TRUE(m.Gravate_Como(d.dir.File("b.zna").c_str(), error, nullptr)) << error.Texto();

  TZonaMapa o(nullptr);
  ASSERT_TRUE(o.Lee_Zona(d.dir.File("b.zna").c_str(), error, nullptr)) << error.Texto();
  ASSERT_NE(o.Indice(), nullptr);
  EXPECT_TRUE(o.Tiene_Red());
  EXPECT_EQ(o.Polilineas.Num_Polilineas(), 3);
  VectorP<TGeoCode> r(4, 4, true);
  DString letras;
  TGeoCode q;
  q.Localidad = "VILA";
  // The start of a street's name is enough when searching through the index, and the answer
  // carries the full name with its street type.
  q.Calle = "RAM";
  ASSERT_TRUE(o.Geocode_a_Coords(q, r, nullptr, 5, letras));
  ASSERT_EQ(r.Num_Elems(), 1);
  EXPECT_STREQ(r.Elem(0).Calle.Texto(), "Avinguda RAMBLA");
  EXPECT_NEAR(r.Elem(0).Coord.Longitud, indice_prueba::X_Carretera(10), 1e-4) << "from the saved network";
  TGeoCode g;
  ASSERT_TRUE(o.Coords_a_Geocode(TPuntoCoord(2.03, 41.0135), 50, g, 0, nullptr, 0));
  // The zone's own polylines gave only the street in the earlier test; the town comes from the
  // index.
  EXPECT_STREQ(g.Localidad.Texto(), "VILA");
  EXPECT_STREQ(g.Calle.Texto(), "N-II");
  EXPECT_EQ(g.Kilometro, 1);
  EXPECT_EQ(g.Numero, 34) << "a third of the way along the road";
  // The index section's length word holds its size.
  const std::string b = test::Read_File(d.dir.File("b.zna"));
  int32_t largo = 0;
  // The index section is the last thing in the file, so its start is found by counting back from
  // the end. The 4 bytes before it are its length and the byte before those is the flag that an
  // index follows.
  const size_t inicio = b.size() - size_t(o.Indice()->Tamano_Seccion());
  std::memcpy(&largo, b.data() + inicio - 4, 4);
  EXPECT_EQ(largo, o.Indice()->Tamano_Seccion());
  EXPECT_EQ(b[inicio - 5], 1);
}

// Files found by fuzzing the reader: a length word near the bottom of the
// int32 range, and a place index whose header and first block claim about a
// gigabyte for a few hundred stored bytes. Both are refused at once, with
// nothing overflowing and no such memory asked for.
TEST_F(ZonaMapa, FuzzFindingsAreRefusedCleanly) {
  for (const char* n : {"zna_length_word_near_int_min.zna", "zna_index_claims_a_gigabyte.zna"}) {
    SCOPED_TRACE(n);
    TZonaMapa z(nullptr);
    DString error;
    EXPECT_FALSE(z.Lee_Zona(test::Fixture(n).c_str(), error, nullptr));
    // An error text is required here, so neither file may fail silently.
    EXPECT_FALSE(error.Es_Vacia());
    EXPECT_EQ(z.Indice(), nullptr);
  }
}

// Tries both sides of the limit: one polyline fewer is still compressed, while the limit itself is
// already stored plain. Both forms must read back in full.
TEST_F(ZonaMapa, AHundredThousandPolylinesAreStoredPlain) {
  Ficheros d;
  for (int n : {zona::Max_Polilineas_Comprimidas - 1, zona::Max_Polilineas_Comprimidas}) {
    TZonaMapa m(nullptr);
    for (int i = 0; i < n; ++i) {
      auto* p = new TPolilineaCoords(&m.Polilineas);
      p->Tipo_Polilinea = POLIL_PUNTO;
      // Spreads the points over a grid 300 wide so that they all differ: i = 301 falls in column
      // 1, row 1, at 2.0001, 41.0001.
      p->Anyade_Punto(TPuntoCoord(2 + (i % 300) * 1e-4, 41 + (i / 300) * 1e-4));
      m.Polilineas.Polilineas.Inserta(p);
    }
    // The points went straight into the inner list, so the bounds are worked out once here, before
    // saving.
    m.Recalcula_Extremos(nullptr);
    DString error;
    const std::string f = d.dir.File("mucho.zna");
    ASSERT_TRUE(m.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
    TZonaMapa o(nullptr);
    ASSERT_TRUE(o.Lee_Zona(f.c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(o.Polilineas.Num_Polilineas(), n);
    // The marker follows the marker word, its '-' and the 3D flag.
    const std::string b = test::Read_File(f);
    const uint32_t marca = zona::Marca;
    const size_t p = b.find(std::string(reinterpret_cast<const char*>(&marca), 4));
    ASSERT_NE(p, std::string::npos);
    // Four bytes of marker word, one for '-' and one for the 3D flag put the section marker at
    // offset 6.
    EXPECT_EQ(b[p + 6], n < zona::Max_Polilineas_Comprimidas ? 'H' : 'J') << n;
  }
}

}  // namespace

namespace {

// What GDAL's ogrinfo says of a file; empty without gdal-bin.
std::string Ogrinfo(const std::string& fichero, const std::string& salida) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) return {};
  // The error stream is redirected after the output, so both end up in the same file and a failure
  // can be shown.
  const std::string orden = "ogrinfo -ro -so -al '" + fichero + "' > '" + salida + "' 2>&1";
  if (std::system(orden.c_str()) != 0) return "failed: " + test::Read_File(salida);
  return test::Read_File(salida);
}

TEST_F(ZonaMapa, ExportsItsPolylinesAsShapefileAndDxfThatGdalReads) {
  // The two export formats are registered before any save that relies on them.
  Registra_Dibujo_SHP();
  Registra_Dibujo_DXF();
  Ficheros d;
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_Zona(d.Escribe("zona.zna", zona_prueba::Fichero(zona_prueba::Tres_Capas())).c_str(), error,
                         nullptr));
  const std::string shp = d.dir.File("zona.shp"), dxf = d.dir.File("zona.dxf");
  ASSERT_TRUE(m.Gravate_Como(shp.c_str(), error, nullptr)) << error.Texto();
  ASSERT_TRUE(m.Gravate_Como(dxf.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(m.Fichero.Texto(), d.dir.File("zona.zna").c_str()) << "an export keeps the zone's own file";
  EXPECT_FALSE(m.Se_Puede_Grabar() && m.Es_Formato_Exportacion("zona.zna"));
  EXPECT_TRUE(m.Es_Formato_Exportacion("x.SHP"));
  // The shapefile's own header: file code 9994, an arc shapefile (3), and the
  // DBF beside it.
  const std::string b = test::Read_File(shp);
  ASSERT_GE(b.size(), 100u);
  // 9994 is 0x270A, stored high byte first in bytes 0 to 3. The shape type at byte 32 is stored
  // low byte first, so its value 3 is in that byte.
  EXPECT_EQ(uint8_t(b[2]), 0x27);
  EXPECT_EQ(uint8_t(b[3]), 0x0A);
  EXPECT_EQ(b[32], 3);
  EXPECT_FALSE(test::Read_File(d.dir.File("zona.shx")).empty());
  EXPECT_FALSE(test::Read_File(d.dir.File("zona.dbf")).empty());

  const std::string info_shp = Ogrinfo(shp, d.dir.File("shp.txt"));
  // Placed after the direct checks so that those still run without the tool. A failed run returns
  // text, so it is reported by the checks below and not skipped.
  if (info_shp.empty()) GTEST_SKIP() << "no ogrinfo (gdal-bin)";
  EXPECT_NE(info_shp.find("Feature Count: 3"), std::string::npos) << info_shp;
  // The blanks count: both field names are padded to ten characters, the longest name a DBF field
  // can hold.
  EXPECT_NE(info_shp.find("NAME      : String"), std::string::npos) << info_shp;
  EXPECT_NE(info_shp.find("LAYER     : Integer"), std::string::npos) << info_shp;
  // The area is exported as a line like the others, since the whole shapefile has a single shape
  // type.
  EXPECT_NE(info_shp.find("Line String"), std::string::npos) << info_shp;
  const std::string info_dxf = Ogrinfo(dxf, d.dir.File("dxf.txt"));
  EXPECT_NE(info_dxf.find("Feature Count: 3"), std::string::npos) << info_dxf;
}

}  // namespace
