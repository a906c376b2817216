// The viewer's clipboard over an in-memory system clipboard: the selected
// stretch of a track is copied (a single point's stretch copies the whole
// track), a cut removes only what reached the clipboard, a track pasted on
// the routes becomes a route of the number of points the user gives, and a
// photo is deleted without a question when nothing is modified.
#include <map>

#include "Cjto_fotos.h"
#include "Portapapeles.h"
#include "Registro_formatos.h"
#include "Ruta.h"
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
  std::vector<std::string> preguntas;
  std::string respuesta;
  int guardar = 0;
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
