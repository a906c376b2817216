// The track as an element of the data tree: drops, children, saving and
// export answers, field groups, the context menu, the own-text stream and
// point marks in the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Campos.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Fichero_qor_datos.h"
#include "Idc_senderix.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"

namespace {

// Treats a track as a node of the data tree: it takes in dropped elements, lists its children,
// offers fields and menu commands, writes itself to a stream and marks its points in a view. Llena
// builds a line of points going north, with steps known in metres and seconds, from which the
// expected indices follow. For drops, the return value of Anyade_Elemento decides ownership: on 0
// the element is still the caller's, otherwise the track has kept or deleted it. Menus are
// flattened to strings by Ids, and marks are read back as pixels from the small image in Lienzo.
class VolElemento : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
};

// Metres in one degree of latitude on a sphere of 6371 km radius; it turns the metres of the tests
// into degrees.
constexpr double kGrado = 111195.0;

TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

TPuntVol* Nuevo(double lat, double seg) {
  auto* p = new TPuntVol(nullptr);
  p->Coord = TPuntoCoord(2.0, lat, 100.f);
  p->Alt_GPS = 100.f;
  p->Hora = Hora(seg);
  return p;
}

// n points 100 m apart going north from 41°, 10 s apart from `desde`.
void Llena(TVolGPS& v, int n, double desde = 0) {
  for (int i = 0; i < n; ++i) v.Inserta_Punto(Nuevo(41.0 + i * 100 / kGrado, desde + i * 10.0), -1, false);
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
}

// Writes a submenu as its own ids in brackets instead of the id of its entry, and ends each item
// with a comma, the last one too: "751,[726,727,],".
std::string Ids(const TVectorComandas& m) {
  std::string s;
  for (int i = 0; i < m.Num_Elems(); ++i) {
    const TItemComanda& c = m.Elem_Const(i);
    s += c.Submenu ? "[" + Ids(*c.Submenu) + "]" : std::to_string(c.Id);
    s += ",";
  }
  return s;
}

TEST_F(VolElemento, DroppedWaypointMarksTheNearestPointWithinItsRadius) {
  // With radius 0 a built-in limit between 300 and 500 m applies. A radius above 0 replaces it
  // both ways: 600 admits a waypoint at 500 m, and 200 refuses one at 300 m.
  struct Caso {
    double metros;  // north of the last point
    float radio;
    bool marca;
  } casos[] = {{300, 0, true}, {500, 0, false}, {500, 600, true}, {300, 200, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metros);
    TVolGPS v(nullptr);
    Llena(v, 4);
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = "Fuente";
    // Same longitude and beyond the northern end, so point 3 is the nearest and its distance is
    // the metres of the case.
    b->Coord = TPuntoCoord(2.0, v.Punto(3).Coord.Latitud + c.metros / kGrado, 0.f);
    b->Radio = c.radio;
    ASSERT_TRUE(v.Acepta_Elemento(b, true));
    EXPECT_FALSE(v.Acepta_Elemento(b, false));
    // After a 1 the waypoint must not be touched again; after a 0 the test deletes it itself.
    const int r = v.Anyade_Elemento(b, 0);  // taken: the track deleted it
    EXPECT_EQ(r, c.marca ? 1 : 0);
    if (!c.marca) {
      delete b;
      EXPECT_EQ(v.Punto(3).Adjuntos, nullptr);
      continue;
    }
    ASSERT_NE(v.Punto(3).Adjuntos, nullptr);
    EXPECT_EQ(v.Punto(3).Adjuntos->Elem(0).Tipo_Fichero, ADJUNTO_SIMBOLO);
    EXPECT_EQ(v.Punto(3).Adjuntos->Elem(0).Descripcion, "Fuente");
    EXPECT_TRUE(v.Esta_Modificado());
  }
}

TEST_F(VolElemento, DroppedListGivesUpTheWaypointsTaken) {
  TVolGPS v(nullptr);
  Llena(v, 3);
  // A local list is possible only because nothing in it is taken: its one waypoint lies about a
  // degree away, so the track must not delete it.
  TBalizas lejos(nullptr);
  auto* b = new TBaliza(&lejos);
  b->Coord = TPuntoCoord(2.0, 42.0, 0.f);
  lejos.Inserta_Baliza(b, -1, false);
  EXPECT_EQ(v.Anyade_Elemento(&lejos, 0), 0);  // none taken: the list stays the caller's
  EXPECT_EQ(lejos.Balizas.Num_Elems(), 1);

  // On the heap, since the track deletes a list from which it took something. One match is enough,
  // although the second waypoint is far off.
  auto* l = new TBalizas(nullptr);
  for (double lat : {41.0, 42.0}) {
    auto* w = new TBaliza(l);
    w->Nombre_Baliza = lat < 41.5 ? "Cerca" : "Lejos";
    w->Coord = TPuntoCoord(2.0, lat, 0.f);
    l->Inserta_Baliza(w, -1, false);
  }
  EXPECT_EQ(v.Anyade_Elemento(l, 0), 1);  // the list is deleted
  ASSERT_NE(v.Punto(0).Adjuntos, nullptr);
  EXPECT_EQ(v.Punto(0).Adjuntos->Elem(0).Descripcion, "Cerca");
}

TEST_F(VolElemento, DroppedPointsNeedTimes) {
  TVolGPS v(nullptr);
  Llena(v, 3);
  auto* p = Nuevo(41.5, 15);
  // The time decides the place: 15 s falls between 10 and 20 s, so the point gets index 2 even
  // though it lies far to the north.
  EXPECT_EQ(v.Anyade_Elemento(p, 0), 1);
  ASSERT_EQ(v.Num_Puntos(), 4);
  EXPECT_EQ(&v.Punto(2), p);
  EXPECT_EQ(p->Padre(), &v);

  TVolGPS sin(nullptr);
  Llena(sin, 3);
  sin.Sin_Horas = true;
  // Refused twice: first by a track without times, then, once its own time is empty, by one that
  // has them. It stays with the unique_ptr throughout.
  std::unique_ptr<TPuntVol> q(Nuevo(41.5, 15));
  EXPECT_EQ(sin.Anyade_Elemento(q.get(), 0), 0);
  q->Hora = TTempsUTC();
  EXPECT_EQ(v.Anyade_Elemento(q.get(), 0), 0);
  EXPECT_EQ(sin.Num_Puntos(), 3);
}

TEST_F(VolElemento, DroppedTrackJoinsAndTheFileNameStays) {
  TVolGPS v(nullptr);
  // Starts at 100 s and the dropped track at 0, so the dropped points go in front while the name
  // is still that of the receiving track.
  v.Fichero.Asigna("/d/mio.trk");
  Llena(v, 3, 100);
  auto* otro = new TVolGPS(nullptr);
  otro->Fichero.Asigna("/d/otro.trk");
  Llena(*otro, 2, 0);
  EXPECT_EQ(v.Anyade_Elemento(otro, 0), 1);
  ASSERT_EQ(v.Num_Puntos(), 5);
  EXPECT_EQ(v.Punto(0).Hora, Hora(0));  // the earlier track goes first
  EXPECT_STREQ(v.Fichero.Texto(), "/d/mio.trk");
}

TEST_F(VolElemento, WhatCanBeSavedAndExported) {
  // The first three can only be exported, and the capitals in .DXF make no difference. An unknown
  // extension can be saved but is no export format.
  struct Caso {
    const char* nombre;
    bool grabar;
    bool exportar;
  } casos[] = {{"a.shp", false, true}, {"a.DXF", false, true}, {"a.dgn", false, true}, {"a.csv", true, true},
               {"a.dwg", true, true},  {"a.igc", true, false}, {"a.plg", false, false}, {"a.xyz", true, false}};
  // A plug-in reads ".plg" (and claims ".igc" too, which the program reads itself).
  Registra_Lectores_PlugIn([](const DString& ext) {
    // Offers a stub reader for the two extensions and an empty one for the rest. The .plg row
    // cannot be saved for that reason, while .igc still can, as the program's own reader comes
    // first.
    return ext.Compara_Sin_Mayusculas("plg") == 0 || ext.Compara_Sin_Mayusculas("igc") == 0
               ? TLectorTrack([](TVolGPS&, const DString&, DString&, bool) { return true; })
               : TLectorTrack();
  });
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    v.Fichero.Asigna(c.nombre);
    EXPECT_EQ(v.Se_Puede_Grabar(), c.grabar) << c.nombre;
    EXPECT_EQ(v.Es_Formato_Exportacion(c.nombre), c.exportar) << c.nombre;
  }
  // The registration outlives the test, so it is withdrawn for the tests that follow.
  Registra_Lectores_PlugIn(nullptr);
}

TEST_F(VolElemento, ChildrenAndContainment) {
  TVolGPS v(nullptr);
  Llena(v, 4);
  v.Punto(2).Pon_Icono("x.bmp", "X");
  // This attachment hangs from the section data, not from the point. Point 3 is therefore no
  // child, though its video still counts as contained in the track.
  v.Punto(3).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(3).Datos_Tramo->Adjuntos = new TContenedor(&v);
  TFitxCont* video = v.Punto(3).Datos_Tramo->Adjuntos->Anyade_Fichero("v.avi", "", ADJUNTO_VIDEO);
  // The vector receives pointers to the track's own points and must not delete them.
  VectorP<TElementoGPS> hijos(10, 10, false);
  v.Lista_Hijos(hijos);
  ASSERT_EQ(hijos.Num_Elems(), 1);
  EXPECT_EQ(hijos.Elem(0).Padre(), &v);
  EXPECT_EQ(&hijos.Elem(0), &v.Punto(2));
  EXPECT_EQ(v.Num_Hijos(), 1);
  VectorP<TElementoGPS> todos(10, 10, false);
  v.Lista_Subelementos(todos);
  EXPECT_EQ(todos.Num_Elems(), 4);

  TVolGPS otro(nullptr);
  Llena(otro, 1);
  EXPECT_TRUE(v.Contiene_Elemento(&v));
  EXPECT_TRUE(v.Contiene_Elemento(&v.Punto(1)));
  EXPECT_TRUE(v.Contiene_Elemento(&v.Punto(2).Adjuntos->Elem(0)));
  EXPECT_TRUE(v.Contiene_Elemento(video));
  EXPECT_FALSE(v.Contiene_Elemento(&otro.Punto(0)));
  EXPECT_FALSE(v.Contiene_Elemento(nullptr));
  EXPECT_EQ(v.nblr, 0);  // the read lock is released
}

TEST_F(VolElemento, FieldGroupsDependOnEditionAndPoints) {
  struct Caso {
    const char* ini;
    bool estilo_en_punto;
    int campo_punto;
    // Groups end in a bar and "-" stands for a group without subfields. The second row changes the
    // edition, the place of the style and the point fields at once, so a mismatch there does not
    // tell which of them caused it.
    const char* esperado;
  } casos[] = {
      {"", false, -1,
       "100,101,106,102,173,113,185|109,110,111,108,103,161,162,163|116,117,171|160,172,169,175,149,170|"
       "114,157,115,139|112,153,107,164|127,126,165|118,119,121,137,138,125,122,123,124,186,104,105|"
       "128,129,141,142|155,156,166,167,168|-|178,179,174,176,177|"},
      {"[Registro]\nTipoPrograma=1\n", true, 94,
       "100,101,106,102,113,185|109,110,111,108,103,161,162,163|116,117,171|160,172,149,170|"
       "114,115,139|112,153,107,164|127,126,165,180,181|"
       "118,119,121,137,138,125,122,123,124,186,104,105,158,159|128,129,141,142|155,156,166,167,168|-|"
       "178,179,174,176,177|"},
  };
  for (const Caso& c : casos) {
    Usa(c.ini);
    TVolGPS v(nullptr);
    Llena(v, 2);
    if (c.estilo_en_punto) v.Pasa_Estilo_a_Punto0();
    if (c.campo_punto > 0) v.Campos_Punto.Anyade_Campo(c.campo_punto, 3);
    TCampos campos;
    v.Retorna_Lista_Campos(campos);
    std::string s;
    for (int i = 0; i < campos.Num_Elems(); ++i) {
      TCampos* sub = campos.Elem(i).Subcampos;
      if (!sub) s += "-";
      for (int j = 0; sub && j < sub->Num_Elems(); ++j) s += (j ? "," : "") + std::to_string(sub->Elem(j).Id);
      s += "|";
    }
    EXPECT_EQ(s, c.esperado) << c.ini;
    ASSERT_EQ(campos.Num_Elems(), 12);
    // Groups whose ids are given out on registration are looked up by name; the others have fixed
    // numbers.
    EXPECT_EQ(campos.Elem(0).Id, Id_Campo_Registrado("Trk:Track Data"));
    EXPECT_EQ(campos.Elem(9).Id, 154);
    EXPECT_EQ(campos.Elem(10).Id, 140);
    EXPECT_EQ(campos.Elem(11).Id, Id_Campo_Registrado("Trk:energy"));
  }
}

TEST_F(VolElemento, LineStyleOptions) {
  TVolGPS v(nullptr);
  VectorP<TValCampo> opciones(10, 10, true);
  // A 0 means that the field has no list of choices. Field 175 offers one per line style, with the
  // index as value and the style's name as text.
  EXPECT_EQ(v.Opciones_Campo(100, opciones), 0);
  EXPECT_EQ(v.Opciones_Campo(175, opciones), 1);
  Vector<DString> estilos;
  Lista_Estilos_Linea(estilos);
  ASSERT_GT(estilos.Num_Elems(), 1);
  ASSERT_EQ(opciones.Num_Elems(), estilos.Num_Elems());
  EXPECT_EQ(opciones.Elem(1).Valor(), 1.0);
  EXPECT_EQ(opciones.Elem(1).Texto, estilos.Elem(1));
}

TEST_F(VolElemento, ContextMenuByFlagsAndPoint) {
  TVolGPS v(nullptr);
  Llena(v, 4);
  // The document belongs to the section that starts at point 1, so a click on point 3, which has
  // no attachment of its own, still offers it.
  v.Punto(1).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(1).Datos_Tramo->Adjuntos = new TContenedor(&v);
  v.Punto(1).Datos_Tramo->Adjuntos->Anyade_Fichero("/d/nota.txt", "", ADJUNTO_DOCUMENTO);
  struct Caso {
    int flags;
    int punto;
    std::string esperado;
  } casos[] = {
      {0, -1,
       "751,750,752,753,763,766,10,755,711,761,10,784,787,10,762,760,10,"
       "[756,764,766,765,580,770,10,584,],[773,10,774,775,776,777,778,779,],10,780,781,782,10,"
       "[786,2201,2202,2203,771,2204,2205,2206,2207,2208,2209,2210,754,2211,2212,794,2213,],"},
      {3, 3,
       "751,750,786,752,753,763,766,150,10,755,123,[726,727,728,],10,10,762,10,10,"
       "[2201,2202,2203,771,2204,2205,2206,2207,2208,2209,2210,754,2211,2212,794,2213,],"},
  };
  for (const Caso& c : casos) {
    TVectorComandas m;
    EXPECT_TRUE(v.Crea_Menu_Contextual_Punto(m, c.flags, c.punto));
    EXPECT_EQ(Ids(m), c.esperado) << c.flags;
    // Command 150 opens the menu for a point with an attachment and becomes the default; without a
    // point the default is 751.
    EXPECT_EQ(m.Comanda_Defecto(), c.punto < 0 ? 751 : 150);
  }
  // The point's attachment comes from the section data before it.
  TVectorComandas m;
  v.Crea_Menu_Contextual_Punto(m, 3, 3);
  const TItemComanda& adjunto = m.Elem(m.Indice_Comanda(150));
  EXPECT_EQ(adjunto.Parametro, "/d/nota.txt");
  EXPECT_NE(std::string(adjunto.Nombre.Texto()).find("nota.txt"), std::string::npos);

  Usa("[Registro]\nTipoPrograma=1\n");
  TVectorComandas terra;
  // Under the other program type only pieces of the menu are compared: ids that must appear
  // together, and 771, which must be absent.
  v.Crea_Menu_Contextual(terra, 0);
  const std::string t = Ids(terra);
  EXPECT_NE(t.find("784,2217,10"), std::string::npos) << t;
  EXPECT_NE(t.find("[767,768,769,789,788,10,793,797,790,791,792,]"), std::string::npos) << t;
  EXPECT_EQ(t.find("771"), std::string::npos) << t;
  EXPECT_NE(t.find("754,2215,2211"), std::string::npos) << t;
}

TEST_F(VolElemento, OwnTextStreamAndCopyInto) {
  TVolGPS v(nullptr);
  v.Nombre_Piloto = "Ana";
  Llena(v, 3);
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  DString error;
  ASSERT_EQ(v.Graba_Stream(f, "WPT", error), 1);
  EXPECT_EQ(v.Graba_Stream(f, "KML", error), 0);
  int32_t n = 0;
  // The buffer passes to the caller, who frees it with std::free; n receives its length. The bytes
  // are copied first because two later streams read them, and that copy has to outlive both.
  char* datos = f.Extrae_Datos(n);
  std::string bytes(datos, size_t(n));
  std::free(datos);
  TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  TVolGPS leido(nullptr);
  // Written under "WPT" and read under "TRK": both names stand for the track's own text format,
  // while "KML" and "GPX" are turned down.
  ASSERT_EQ(leido.LeeStream(r, "TRK", error), 1) << error.Texto();
  ASSERT_EQ(leido.Num_Puntos(), 3);
  EXPECT_EQ(leido.Nombre_Piloto, "Ana");
  for (int i = 0; i < 3; ++i) {
    // Within 1e-7 degrees, about a centimetre, since the coordinates pass through text.
    EXPECT_NEAR(leido.Punto(i).Coord.Latitud, v.Punto(i).Coord.Latitud, 1e-7);
    EXPECT_EQ(leido.Punto(i).Hora, v.Punto(i).Hora);
  }
  TFicheroQORdatos g(MODO_LEER | MODO_BINARIO, bytes.data(), int32_t(bytes.size()));
  EXPECT_EQ(leido.LeeStream(g, "GPX", error), 0);

  TVolGPS copia(nullptr);
  // A refused mode leaves the target empty, and a target that is not a track is refused as well.
  EXPECT_FALSE(v.Copia_En(2, &copia));
  EXPECT_EQ(copia.Num_Puntos(), 0);
  ASSERT_TRUE(v.Copia_En(0, &copia));
  EXPECT_EQ(copia.Num_Puntos(), 3);
  TBaliza b(nullptr);
  EXPECT_FALSE(v.Copia_En(0, &b));
}

// A 40 by 40 image with a canvas on it, painted in one colour so that marks stand out. The image
// is declared before the canvas, so the canvas that draws on it is destroyed first.
class Lienzo : public IDC_Senderix {
 public:
  Lienzo() {
    imagen.Crea(40, 40);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(Fondo);
    // Reaches past the edges so that the whole image is covered, with no pen to leave a border.
    Pinta_Rectangulo(TRectIG(-1, -1, 42, 42));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    // Four bytes a pixel in the order blue, green, red; the row length comes from the image.
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  static constexpr TColorIG Fondo = TColorIG(0x008000);
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

TEST_F(VolElemento, PointMarksAndRectangleSelection) {
  TVolGPS v(nullptr);
  Llena(v, 3);
  const int xy[3][2] = {{10, 10}, {25, 25}, {35, 5}};
  for (int i = 0; i < 3; ++i) {
    // No view draws the track here, so the screen positions are written by hand and the state says
    // that they are valid.
    v.Posiciones_Punto(i).Pos_Pantalla[0] = xy[i][0];
    v.Posiciones_Punto(i).Pos_Pantalla[1] = xy[i][1];
    v.Punto(i).Estado = ESTADO_PUNTO_POSICION;
  }
  Lienzo dc;
  // Index 7 is past the three points; the call still returns 2.
  const int indices[] = {0, 7};
  EXPECT_EQ(v.Marca_Puntos_Pantalla(2, indices, dc), 2);
  // The mark around (10, 10) is white up to 2 pixels from the centre, black from 3 to 5, and the
  // background shows again at 6.
  EXPECT_EQ(dc.Pixel(10, 10), TColorIG::Blanco());
  EXPECT_EQ(dc.Pixel(12, 12), TColorIG::Blanco());
  EXPECT_EQ(dc.Pixel(13, 10), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(15, 15), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(16, 10), Lienzo::Fondo);
  EXPECT_EQ(dc.Pixel(4, 10), Lienzo::Fondo);

  Lienzo sel;
  EXPECT_FALSE(v.Selecciona_Puntos_Rectangulo(TRectIG(0, 30, 5, 40), sel));
  // Border included: point 1 lies on the rectangle's corner.
  EXPECT_TRUE(v.Selecciona_Puntos_Rectangulo(TRectIG(5, 5, 25, 25), sel));
  // Bit 0x20 marks a selected point. It is added to the position state, and clearing it below
  // leaves that state alone.
  EXPECT_EQ(v.Punto(0).Estado & 0x20, 0x20);
  EXPECT_EQ(v.Punto(1).Estado & 0x20, 0x20);
  EXPECT_EQ(v.Punto(2).Estado & 0x20, 0);
  // The selection mark is smaller: it is black 2 pixels from point 1 and gone at 3.
  EXPECT_EQ(sel.Pixel(27, 27), TColorIG::Negro());
  EXPECT_EQ(sel.Pixel(28, 28), Lienzo::Fondo);
  v.Desmarca_Modificado_Subelementos();
  EXPECT_EQ(v.Punto(0).Estado, ESTADO_PUNTO_POSICION);

  // Once the positions are invalid no point can be selected, even by a huge rectangle, so old
  // coordinates are not used.
  v.Invalida_Puntos_Pantalla();
  Lienzo nada;
  EXPECT_FALSE(v.Selecciona_Puntos_Rectangulo(TRectIG(-20000, -20000, 20000, 20000), nada));
}

}  // namespace
