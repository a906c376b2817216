// The viewer's clipboard over an in-memory system clipboard: the selected
// stretch of a track is copied (a single point's stretch copies the whole
// track), a cut removes only what reached the clipboard, a track pasted on
// the routes becomes a route of the number of points the user gives, the
// conversions of waypoints, sections and layers into drawings, lines,
// tracks and lists, and a photo is deleted without a question when nothing
// is modified.
#include <map>

#include "Capas_polilineas.h"
#include "Cjto_fotos.h"
#include "Cjto_polilineas.h"
#include "Portapapeles.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Tramos_track.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

class Memoria : public IPortapapelesSistema {
 public:
  bool Abre() override { return abre; }
  void Cierra() override {}
  void Vacia() override {
    datos.clear();
    orden.clear();
  }
  bool Pon(const std::string& f, const std::string& d) override {
    if (!datos.count(f)) orden.push_back(f);
    datos[f] = d;
    return true;
  }
  // In the order they were put, as a real clipboard lists them.
  std::vector<std::string> Formatos() override { return orden; }
  bool Lee(const std::string& f, std::string& d) override {
    auto it = datos.find(f);
    if (it == datos.end()) return false;
    d = it->second;
    return true;
  }
  std::map<std::string, std::string> datos;
  std::vector<std::string> orden;
  bool abre = true;
};

class Visor_Portapapeles : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
  bool Pregunta_Texto(const char*, const char*, std::string& valor) override {
    preguntas.push_back(valor);
    if (respuesta.empty()) return false;
    valor = respuesta;
    return true;
  }
  bool Pregunta_Guardar_Lista(VectorP<TElementoGPS>&) override {
    ++guardar;
    return true;
  }
  TCjtoPolilineasCoords* Lineas_Mapa_Vectorial(TMapa*) override { return lineas_mapa; }
  std::vector<std::string> preguntas;
  std::string respuesta;
  int guardar = 0;
  TCjtoPolilineasCoords* lineas_mapa = nullptr;
};

class Portapapeles : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Portapapeles visor{&dc};
  Memoria memoria;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    // The element streams, as the program installs them at start.
    Registra_Formatos_GPS();
    visor.Portapapeles = std::make_unique<TPortapapeles>(memoria);
  }
  TVolGPS* Track(int puntos) {
    auto* t = new TVolGPS(&visor.Vuelos);
    const TTempsUTC inicio = TTempsUTC::TTempsUTC_Fecha(2024, 3, 1, 9, 0, 0);
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol;
      p->Coord = En_Metros(100.0 * i, 0);
      p->Hora = inicio;
      p->Hora.Suma(TDifTemps::TDifTemps_Segundos(10.0 * i));
      t->Anyade_Punto(p, false, false);
    }
    t->Recalculate(true);
    t->Fichero.Asigna(dir.File("t.trk").c_str());
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  TVolGPS* Pegado() {
    TElementoGPS* e = nullptr;
    Vector<DString> nombres(5, 5);
    visor.Portapapeles->Pega(e, nombres);
    return dynamic_cast<TVolGPS*>(e);
  }
};

TEST_F(Portapapeles, TheSelectedStretchOfATrackIsCopied) {
  TVolGPS* t = Track(20);
  visor.Set_Polilinea_Editada(t);
  struct Caso {
    double desde, hasta;
    int puntos;
  };
  const double s0 = t->Punto(0).Hora.Segundos();
  for (const Caso& k : {Caso{-1, -1, 20}, Caso{s0 + 50, s0 + 100, 6}, Caso{s0 + 50, s0 + 50, 20}}) {
    SCOPED_TRACE(k.puntos);
    visor.Intervalo.Inicio = k.desde;
    visor.Intervalo.Fin = k.hasta;
    ASSERT_NE(visor.Copia_Portapapeles(t), 0);
    std::unique_ptr<TVolGPS> copia(Pegado());
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(copia->Num_Puntos(), k.puntos);
  }
  // The same command through the viewer's dispatcher.
  visor.Intervalo = TIntervaloTracks();
  memoria.Vacia();
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(1906, t, 0, nullptr));
  EXPECT_FALSE(memoria.datos.empty());
}

TEST_F(Portapapeles, ACutRemovesOnlyWhatReachedTheClipboard) {
  TVolGPS* t = Track(5);
  memoria.abre = false;
  EXPECT_FALSE(visor.Corta_Portapapeles(t));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  memoria.abre = true;
  EXPECT_TRUE(visor.Corta_Portapapeles(t));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
  // Pasted back into the document.
  EXPECT_TRUE(visor.Pega_Portapapeles(nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice()).Num_Puntos(), 5);
}

TEST_F(Portapapeles, ATrackPastedOnTheRoutesAsksForItsPoints) {
  TVolGPS* t = Track(50);
  ASSERT_NE(visor.Copia_Portapapeles(t), 0);
  struct Caso {
    const char* respuesta;
    int puntos;  // -1: nothing made
  };
  for (const Caso& k : {Caso{"2", 10}, Caso{"3", 3}, Caso{"7", 7}, Caso{"", -1}}) {
    SCOPED_TRACE(k.respuesta);
    visor.respuesta = k.respuesta;
    const int antes = visor.Rutas.Rutas.Num_Elems();
    const bool pegado = visor.Pega_Portapapeles(&visor.Rutas);
    ASSERT_FALSE(visor.preguntas.empty());
    EXPECT_EQ(visor.preguntas.back(), "10");
    if (k.puntos < 0) {
      EXPECT_EQ(visor.Rutas.Rutas.Num_Elems(), antes);
      continue;
    }
    EXPECT_TRUE(pegado);
    ASSERT_EQ(visor.Rutas.Rutas.Num_Elems(), antes + 1);
    TRuta& r = visor.Rutas.Rutas.Elem(visor.Rutas.Rutas.Primer_Indice() + antes);
    EXPECT_EQ(r.Num_Balizas(), k.puntos);
    EXPECT_LT(r.Baliza(r.Primer_Indice()).Coord.Distancia(t->Punto(0).Coord, 3), 2.0);  // the clipboard keeps GPX precision
  }
}

// Two drawings: A with layers 5 (a point line and a line of three vertices)
// and 6, B with layers 7 and 8 (active).
class Conversiones : public Portapapeles {
 protected:
  TCjtoPolilineasCoords a{nullptr}, b{nullptr};
  TCapaPolilineas *c5 = nullptr, *c6 = nullptr, *c7 = nullptr;

  void SetUp() override {
    Portapapeles::SetUp();
    c5 = a.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
    c6 = a.Capas.Anyade_Capa(6, true, 0, nullptr, nullptr, 1.0);
    c7 = b.Capas.Anyade_Capa(7, true, 0, nullptr, nullptr, 1.0);
    b.Capas.Activa_Capa(b.Capas.Anyade_Capa(8, true, 0, nullptr, nullptr, 1.0));
    auto* punto = new TPolilineaCoords(&a);
    punto->Tipo_Polilinea = POLIL_PUNTO;
    punto->Num_Capa = 5;
    punto->Fichero.Asigna("Fuente");
    punto->Anyade_Punto(En_Metros(10, 10));
    a.Anyade_Polilinea(punto);
    auto* linea = new TPolilineaCoords(&a);
    linea->Num_Capa = 5;
    for (int i = 0; i < 3; ++i) linea->Anyade_Punto(En_Metros(100.0 * i, 50));
    a.Anyade_Polilinea(linea);
  }
  // The lines of a drawing in a layer.
  static int En_Capa(TCjtoPolilineasCoords& d, int capa) {
    int n = 0;
    for (int i = 0; i < d.Num_Polilineas(); ++i) n += d.Polilinea(i).Num_Capa == capa;
    return n;
  }
};

TEST_F(Conversiones, WaypointsBecomeSymbolLines) {
  auto* lista = new TBalizas(nullptr, 0);
  for (const char* nombre : {"UNO", "DOS"}) {
    auto* w = new TBaliza(lista);
    w->Nombre_Baliza = nombre;
    w->Coord = En_Metros(20, 30);
    lista->Inserta_Baliza(w, -1, false);
  }
  std::unique_ptr<TBalizas> propia(lista);
  TBaliza& uno = lista->Elem(lista->Primer_Indice());
  TMapa mapa(nullptr);
  TElementoGPS* nuevo = &mapa;
  // A map without lines of its own takes nothing.
  EXPECT_FALSE(visor.Convierte_Elemento(&uno, &mapa, mapa.Tipo_Hijos(), nuevo));
  EXPECT_EQ(nuevo, nullptr);
  visor.lineas_mapa = &b;
  struct Caso {
    const char* nombre;
    TElementoGPS* origen;
    TElementoGPS* destino;
    int capa, lineas;
  };
  for (const Caso& k : {Caso{"waypoint on a layer", &uno, c7, 7, 1}, Caso{"waypoint on a map", &uno, &mapa, 8, 1},
                        Caso{"list on a layer", lista, c7, 7, 2}, Caso{"list on a map", lista, &mapa, 8, 2}}) {
    SCOPED_TRACE(k.nombre);
    b.Desmarca_Modificado();
    const int antes = En_Capa(b, k.capa);
    ASSERT_TRUE(visor.Convierte_Elemento(k.origen, k.destino, k.destino->Tipo_Hijos(), nuevo));
    EXPECT_EQ(nuevo, nullptr) << "the target changes in place";
    ASSERT_EQ(En_Capa(b, k.capa), antes + k.lineas);
    const TPolilineaCoords& l = b.Polilinea(b.Num_Polilineas() - k.lineas);
    EXPECT_EQ(l.Tipo_Polilinea, POLIL_PUNTO);
    EXPECT_STREQ(l.Fichero.Texto(), "UNO");
    EXPECT_EQ(l.Capa, b.Capas.Busca_Capa(k.capa));
    EXPECT_TRUE(b.Esta_Modificado());
  }
  EXPECT_TRUE(mapa.Esta_Modificado());
  // A waypoint on a track list is no conversion.
  EXPECT_FALSE(visor.Convierte_Elemento(&uno, &visor.Vuelos, TIPO_ELEM_VUELO, nuevo));
}

TEST_F(Conversiones, SectionsAndThermals) {
  TVolGPS* t = Track(10);
  TTramoTrack termica(t, TTramoTrack::kTermica);
  termica.Indice_Inicio = 2;
  termica.Indice_Fin = 5;
  termica.Coord_Inicio = t->Punto(2).Coord;
  TTramoTrack otro(t, TTramoTrack::kOtro);
  otro.Indice_Inicio = 2;
  otro.Indice_Fin = 5;
  TElementoGPS* nuevo = nullptr;
  // Into a line: the section's points, first to last.
  ASSERT_TRUE(visor.Convierte_Elemento(&otro, nullptr, TIPO_ELEM_POLILINEA, nuevo));
  std::unique_ptr<TElementoGPS> linea(nuevo);
  auto* l = dynamic_cast<TPolilineaCoords*>(nuevo);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->Num_Puntos(), 4);
  EXPECT_EQ(l->Punto(0).Distancia(t->Punto(2).Coord, 3), 0.0);
  EXPECT_EQ(l->Punto(3).Distancia(t->Punto(5).Coord, 3), 0.0);
  // A thermal onto a waypoint list: a waypoint named "Thermal" where it starts.
  TBalizas lista(nullptr, 0);
  ASSERT_TRUE(visor.Convierte_Elemento(&termica, &lista, lista.Tipo_Hijos(), nuevo));
  std::unique_ptr<TElementoGPS> baliza(nuevo);
  auto* w = dynamic_cast<TBaliza*>(nuevo);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->Nombre_Baliza.Texto(), "Thermal");
  EXPECT_EQ(w->Coord.Distancia(t->Punto(2).Coord, 3), 0.0);
  // Another section there: nothing.
  EXPECT_FALSE(visor.Convierte_Elemento(&otro, &lista, lista.Tipo_Hijos(), nuevo));
}

TEST_F(Conversiones, LayersIntoOtherDrawingsTracksAndLists) {
  TElementoGPS* nuevo = nullptr;
  // Onto a layer of its own drawing: nothing.
  EXPECT_FALSE(visor.Convierte_Elemento(c5, c6, c6->Tipo_Hijos(), nuevo));
  EXPECT_EQ(En_Capa(a, 6), 0);
  EXPECT_EQ(a.Num_Polilineas(), 2);
  // Onto a layer of another drawing: its lines copied there; still false.
  EXPECT_FALSE(visor.Convierte_Elemento(c5, c7, c7->Tipo_Hijos(), nuevo));
  EXPECT_EQ(En_Capa(b, 7), 2);
  EXPECT_TRUE(b.Esta_Modificado());
  // Onto another drawing's layer set: a layer of their own, unless the set
  // has that number already.
  TCjtoPolilineasCoords c(nullptr);
  EXPECT_FALSE(visor.Convierte_Elemento(c5, &c.Capas, c.Capas.Tipo_Hijos(), nuevo));
  ASSERT_NE(c.Capas.Busca_Capa(5), nullptr);
  EXPECT_EQ(En_Capa(c, 5), 2);
  EXPECT_FALSE(visor.Convierte_Elemento(c5, &c.Capas, c.Capas.Tipo_Hijos(), nuevo));
  EXPECT_EQ(En_Capa(c, 5), 2);
  // Into a track: one section per line of more than one vertex.
  ASSERT_TRUE(visor.Convierte_Elemento(c5, &visor.Vuelos, TIPO_ELEM_VUELO, nuevo));
  std::unique_ptr<TElementoGPS> track(nuevo);
  auto* t = dynamic_cast<TVolGPS*>(nuevo);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 3);
  EXPECT_FALSE(visor.Convierte_Elemento(c6, &visor.Vuelos, TIPO_ELEM_VUELO, nuevo)) << "an empty layer";
  // Into a waypoint list: the point lines.
  ASSERT_TRUE(visor.Convierte_Elemento(c5, nullptr, TIPO_ELEM_BALIZAS, nuevo));
  std::unique_ptr<TElementoGPS> lista(nuevo);
  auto* l = dynamic_cast<TBalizas*>(nuevo);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->Num_Balizas(), 1);
  EXPECT_STREQ(l->Elem(l->Primer_Indice()).Nombre_Baliza.Texto(), "Fuente");
  EXPECT_FALSE(visor.Convierte_Elemento(c6, nullptr, TIPO_ELEM_BALIZAS, nuevo));
}

TEST_F(Portapapeles, APhotoIsDeletedWithoutAQuestionWhenNothingIsModified) {
  visor.Fotos = std::make_unique<TCjtoFotos>(&visor);
  auto* carpeta = new TFotos(visor.Fotos.get());
  auto* a = new TFoto(carpeta);
  auto* b = new TFoto(carpeta);
  carpeta->Anyade_Foto(a);
  carpeta->Anyade_Foto(b);
  visor.Fotos->Anyade_Carpeta(carpeta);
  carpeta->Desmarca_Modificado();
  visor.Set_Polilinea_Editada(a);
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(2351, a, 0, nullptr));
  EXPECT_EQ(visor.guardar, 0);
  EXPECT_EQ(carpeta->Num_Fotos(), 1);
  EXPECT_EQ(visor.Activo(), nullptr);
  // Refreshed: out and in again.
  EXPECT_TRUE(visor.Refresca_Foto(b));
  EXPECT_EQ(carpeta->Num_Fotos(), 1);
}

}  // namespace
