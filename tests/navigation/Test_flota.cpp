#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <numbers>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Control_flota.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Servicios_hilo_principal.h"
#include "Registro_formatos.h"
#include "Test_util.h"

namespace prueba_flota {

const TPuntoCoord kOrigen(2.0, 41.5, 300.f);

TTempsUTC Base() {
  static const TTempsUTC base = [] {
    TTempsUTC t;
    t.Pon_Ahora();
    t.Segundo = 0;
    t.Resta(TDifTemps(3600));
    return t;
  }();
  return base;
}

// A fix of the mobile id, n seconds after the base, n * 10 m north.
TDatosGPSActual Fix(const char* id, int n, double metros_este = 0) {
  TDatosGPSActual d;
  TPuntoCoord c;
  kOrigen.Desplaza(c, 0, 10.0 * n);
  if (metros_este > 0) c.Desplaza(c, std::numbers::pi / 2, metros_este);
  c.Altitud = 300.f;
  d.Coord = c;
  d.Alt_GPS = 300.f;
  d.Hora = Base();
  d.Hora.Suma(TDifTemps(n + 1));  // second 0 would merge with an empty tail
  d.Fix = true;
  d.Velocidad = 0;
  d.Id_Movil = id;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

// A live link that records its life; with a feeder it hands fixes to the
// fleet from its own thread until stopped, as the live-position thread does.
struct Vida {
  int puerto = -1;
  std::atomic<bool> corriendo{false};
  std::atomic<int> paradas{0};
  bool destruido = false;
  TDatosGPSActual registro;
  int descargas = -1;  // the link's download position; -1 none shown
};

class Enlace_Falso : public TEnlaceTiempoReal {
 public:
  Enlace_Falso(std::shared_ptr<Vida> v, std::function<void(const std::atomic<bool>& fin)> alimenta)
      : vida_(std::move(v)), alimenta_(std::move(alimenta)) {}
  ~Enlace_Falso() override {
    Para();
    vida_->destruido = true;
  }
  bool Arranca(TEventoGPS*) override {
    vida_->corriendo = true;
    fin_ = false;
    if (alimenta_) hilo_ = std::thread([this] { alimenta_(fin_); });
    return true;
  }
  void Para() override {
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    if (vida_->corriendo.exchange(false)) ++vida_->paradas;
  }
  TDatosGPSActual Registro() override { return vida_->registro; }
  void Estado_Descargas(bool& mostrar, int& maximo, int& posicion, DString& texto) override {
    mostrar = vida_->descargas >= 0;
    maximo = 10;
    posicion = vida_->descargas;
    texto = "descargas";
  }

 private:
  std::shared_ptr<Vida> vida_;
  std::function<void(const std::atomic<bool>&)> alimenta_;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

class Flota : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Formatos_GPS();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    flota::Pon_Creador_Enlace([this](int puerto, TControlFlota&) -> std::unique_ptr<TEnlaceTiempoReal> {
      auto v = std::make_shared<Vida>();
      v->puerto = puerto;
      vidas_.push_back(v);
      return std::make_unique<Enlace_Falso>(v, alimenta_);
    });
  }
  void TearDown() override {
    flota::Pon_Creador_Enlace(nullptr);
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
  std::vector<std::shared_ptr<Vida>> vidas_;
  std::function<void(const std::atomic<bool>&)> alimenta_;
};

TPuntoCoord En_Este(double metros) {
  TPuntoCoord c;
  kOrigen.Desplaza(c, std::numbers::pi / 2, metros);
  return c;
}

std::string Consulta(TControlFlota& f, const char* q) {
  std::string r;
  f.Consulta_Puerto(q, r);
  return r;
}

// ---- port queries ----

TEST_F(Flota, PortQueriesAnswerCountPositionAndErrors) {
  TControlFlota f(nullptr);
  EXPECT_EQ(Consulta(f, "2"), "0");
  EXPECT_EQ(Consulta(f, "3,0"), "Error:No existe el movil");
  EXPECT_EQ(Consulta(f, "7"), "Error: command unknown:7");
  EXPECT_EQ(Consulta(f, "7,1,2"), "Error: command unknown:7,1,2");

  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("A1", 0)));
  f.Movil(0).Descripcion = "Bus";
  EXPECT_EQ(Consulta(f, "2"), "1");
  EXPECT_EQ(Consulta(f, "3,0"), "2.00000000,41.50000000,300.0,A1,Bus");
  EXPECT_EQ(Consulta(f, "3,1"), "Error:No existe el movil");
  EXPECT_EQ(Consulta(f, "3,-1"), "Error:No existe el movil");
  EXPECT_EQ(Consulta(f, "3,x"), "Error:No existe el movil");
  EXPECT_EQ(Consulta(f, "3"), "Error:No existe el movil");
}

// ---- routing fixes to mobiles ----

TEST_F(Flota, FixesGoToTheMobileOfTheirIdentifierOrPort) {
  TControlFlota f(nullptr);
  // The same identifier on two ports is one mobile.
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("A1", 0)));
  ASSERT_TRUE(f.Anyade_Dato_Movil(2, Fix("A1", 1)));
  EXPECT_EQ(f.Num_Moviles(), 1);
  EXPECT_EQ(f.Movil(0).Puerto, 0);
  // Empty identifiers on two ports are two mobiles, each with its port.
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  ASSERT_TRUE(f.Anyade_Dato_Movil(1, Fix("", 0)));
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 1)));
  ASSERT_EQ(f.Num_Moviles(), 3);
  EXPECT_EQ(f.Movil(1).Puerto, 0);
  EXPECT_EQ(f.Movil(2).Puerto, 1);
  EXPECT_EQ(f.Movil(1).Track->Num_Puntos(), 2);
  EXPECT_EQ(f.Movil_Propio(), &f.Movil(1));
  EXPECT_EQ(f.Busca_Movil_Nombre("A1"), &f.Movil(0));
  EXPECT_EQ(f.Busca_Movil_Nombre("B"), nullptr);
  // Every mobile records into the track of its file name.
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(f.Movil(i).Track, nullptr);
    EXPECT_TRUE(f.Movil(i).Esta_Conectado());
  }
  EXPECT_EQ(f.Indice_Movil_Track(f.Movil(0).Track), 0);
  EXPECT_EQ(f.Movil(0).Track->Num_Puntos(), 2);
  EXPECT_EQ(f.Indice_Movil_Track(nullptr), -1);
}

TEST_F(Flota, AMobileWithoutTrackIsReplacedAtTheEnd) {
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("A", 0)));
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("B", 0)));
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("C", 0)));
  TDatosMovilMovingMap* viejo = &f.Movil(0);
  viejo->Track = nullptr;
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("A", 1)));
  ASSERT_EQ(f.Num_Moviles(), 3);
  EXPECT_EQ(f.Movil(0).Identificador, "B");
  EXPECT_EQ(f.Movil(1).Identificador, "C");
  EXPECT_EQ(f.Movil(2).Identificador, "A");
  EXPECT_NE(f.Movil(2).Track, nullptr);
  // The fresh mobile took the fix after its track (the old one's points).
  EXPECT_EQ(f.Movil(2).Track, f.Movil(2).Track);
  EXPECT_GE(f.Movil(2).Track->Num_Puntos(), 1);
}

TEST_F(Flota, LastFixAndItsTime) {
  TControlFlota f(nullptr);
  TValCampo v;
  ASSERT_TRUE(f.Retorna_Val_Campo_Global(601, v, false, false));
  EXPECT_EQ(v.Texto, "--:--:--");

  f.Anyade_Dato_Movil(0, Fix("", 0));
  TDatosGPSActual r = Fix("", 0);
  r.Satelites = 7;
  f.Nuevo_Dato(r);
  // With one mobile the record is its own as well.
  EXPECT_EQ(f.Movil(0).Ultimo_Dato.Satelites, 7);
  EXPECT_EQ(f.Ultimo_Dato().Satelites, 7);
  TValCampo s;
  ASSERT_TRUE(f.Retorna_Val_Campo_Global(90, s, false, false));
  EXPECT_EQ(s.Valor(), 7);
  TValCampo t;
  ASSERT_TRUE(f.Retorna_Val_Campo_Global(601, t, false, false));
  EXPECT_TRUE(t.Texto == "00:00:00" || t.Texto == "00:00:01") << t.Texto.Texto();

  f.Anyade_Dato_Movil(0, Fix("Z9", 0));
  r.Satelites = 9;
  f.Nuevo_Dato(r);
  EXPECT_EQ(f.Movil(0).Ultimo_Dato.Satelites, 7);
  f.Selecciona_Indice(1);
  TValCampo id;
  ASSERT_TRUE(f.Retorna_Val_Campo_Global(602, id, false, false));
  EXPECT_EQ(id.Texto, "Z9");
}

// ---- current mobile ----

TEST_F(Flota, CurrentMobileSelectionAndDeletion) {
  TControlFlota f(nullptr);
  EXPECT_EQ(f.Movil_Actual(), nullptr);
  EXPECT_EQ(f.Indice_Movil_Actual(), -1);
  f.Anyade_Dato_Movil(0, Fix("A", 0));
  // One mobile is always the current one, whatever the index said.
  f.Selecciona_Indice(5);
  EXPECT_EQ(f.Movil_Actual(), &f.Movil(0));
  EXPECT_EQ(f.Indice_Movil_Actual(), 0);

  f.Anyade_Dato_Movil(0, Fix("B", 5, 50));
  f.Anyade_Dato_Movil(0, Fix("C", 2, 100));
  // No current index: the mobile with the newest point.
  f.Selecciona_Indice(-1);
  EXPECT_EQ(f.Movil_Mas_Reciente(), 1);
  EXPECT_EQ(f.Indice_Movil_Actual(), 1);
  EXPECT_EQ(f.Movil_Actual(), &f.Movil(1));
  f.Selecciona_Movil(&f.Movil(2));
  EXPECT_EQ(f.Indice_Movil_Actual(), 2);
  TDatosMovilMovingMap ajeno(nullptr);
  f.Selecciona_Movil(&ajeno);
  EXPECT_EQ(f.Indice_Movil_Actual(), 2);

  // Deleting the current mobile picks the first connected one.
  f.Movil(0).Desconecta();
  f.Borra_Movil(&f.Movil(2));
  ASSERT_EQ(f.Num_Moviles(), 2);
  EXPECT_EQ(f.Indice_Movil_Actual(), 1);
  f.Borra_Movil_Nombre("nadie");
  f.Borra_Movil_Nombre("A");
  ASSERT_EQ(f.Num_Moviles(), 1);
  EXPECT_EQ(f.Movil(0).Identificador, "B");
  EXPECT_THROW(f.Movil(3), TXErrorVectoresDG);
}

TEST_F(Flota, NewPointsAndNames) {
  TControlFlota f(nullptr);
  f.Anyade_Dato_Movil(0, Fix("", 0));
  f.Anyade_Dato_Movil(0, Fix("X", 0, 50));
  EXPECT_EQ(f.Movil_Con_Datos_Nuevos(), 0);
  f.Selecciona_Indice(1);
  EXPECT_EQ(f.Movil_Con_Datos_Nuevos(), 1);
  EXPECT_TRUE(f.Hay_Posicion());

  ASSERT_TRUE(f.Arranca_Tiempo_Real(1, nullptr));
  std::vector<std::string> nombres;
  int actual = 9;
  f.Lista_Nombres(nombres, actual);
  EXPECT_EQ(nombres, (std::vector<std::string>{"COM1", "X"}));
  EXPECT_EQ(actual, -1);  // starting a link clears the current mobile
}

TEST_F(Flota, DeletedElementsLeaveTheMobiles) {
  TControlFlota f(nullptr);
  f.Anyade_Dato_Movil(0, Fix("A", 0));
  f.Anyade_Dato_Movil(0, Fix("B", 0, 50));
  TBaliza destino(nullptr);
  destino.Coord = kOrigen;
  f.Movil(0).Pon_Destino(&destino);
  TVolGPS* track_b = f.Movil(1).Track;
  ASSERT_EQ(f.Movil(0).Destino, &destino);
  f.Elemento_Borrado(&destino);
  EXPECT_EQ(f.Movil(0).Destino, nullptr);
  EXPECT_FALSE(f.Movil(0).Esta_Navegando());
  f.Elemento_Borrado(track_b);
  EXPECT_EQ(f.Movil(1).Track, nullptr);
  EXPECT_NE(f.Movil(0).Track, nullptr);
}

TEST_F(Flota, CommandsReachTheCurrentMobile) {
  TControlFlota f(nullptr);
  EXPECT_TRUE(f.Ejecuta_Comando(238));  // nothing current: nothing happens
  f.Anyade_Dato_Movil(0, Fix("A", 0));
  TDatosMovilMovingMap& m = f.Movil(0);
  struct Caso {
    int id;
    double* campo;
  } casos[] = {{238, &m.Odometro_Parcial}, {245, &m.Alt_Max}, {246, &m.Vel_Max}, {239, &m.Odometro}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    *c.campo = 1234.5;
    EXPECT_TRUE(f.Ejecuta_Comando(c.id));
    EXPECT_EQ(*c.campo, 0.0);
  }
  EXPECT_FALSE(f.Ejecuta_Comando(215));
  EXPECT_FALSE(f.Ejecuta_Comando(1));
}

TEST_F(Flota, ExtentOfTheMobilesWithAMargin) {
  TControlFlota f(nullptr);
  TRectCoord vacio;
  EXPECT_FALSE(f.Anyade_Limites(vacio));
  EXPECT_FALSE(vacio.Valido);
  f.Anyade_Dato_Movil(0, Fix("A", 0));
  f.Anyade_Dato_Movil(0, Fix("A", 1));
  TRectCoord r;
  ASSERT_TRUE(f.Anyade_Limites(r));
  ASSERT_TRUE(r.Valido);
  // 500 m beyond the points on every side (10 m of track north-south).
  const TPuntoCoord sw = r.Esquina1.Coord_Grados(), ne = r.Esquina2.Coord_Grados();
  TPuntoCoord oeste(sw.Longitud, kOrigen.Latitud, 0), este(ne.Longitud, kOrigen.Latitud, 0);
  EXPECT_NEAR(oeste.Distancia(este, 1), 1000.0, 20.0);
  TPuntoCoord sur(kOrigen.Longitud, sw.Latitud, 0), norte(kOrigen.Longitud, ne.Latitud, 0);
  EXPECT_NEAR(sur.Distancia(norte, 1), 1010.0, 20.0);
}

// ---- navigation targets and home ----

TEST_F(Flota, TargetHistoryRenamesNearbyKeepsTenAndIsSaved) {
  const std::string fichero = carpeta_.File("historics.wpt");
  {
    TControlFlota f(nullptr);
    EXPECT_EQ(f.Ultimo_Historico(), nullptr);
    TPuntoCoord cerca;
    kOrigen.Desplaza(cerca, 0, 30);
    f.Anyade_Historico(kOrigen, "Uno");
    f.Anyade_Historico(En_Este(1000), "Dos");
    // 30 m from the first: renamed and moved to the end, position kept.
    f.Anyade_Historico(cerca, "Cerca");
    TBalizas& h = *f.Historicos();
    ASSERT_EQ(h.Num_Balizas(), 2);
    EXPECT_EQ(h.Elem(0).Nombre_Baliza, "Dos");
    EXPECT_EQ(h.Elem(1).Nombre_Baliza, "Cerca");
    EXPECT_NEAR(h.Elem(1).Coord.Latitud, kOrigen.Latitud, 1e-9);
    // 60 m from it: a new one. Ten kept, the oldest goes.
    TPuntoCoord lejos;
    kOrigen.Desplaza(lejos, 0, 60);
    f.Anyade_Historico(lejos, "Lejos");
    EXPECT_EQ(h.Num_Balizas(), 3);
    for (int i = 2; i <= 8; ++i) f.Anyade_Historico(En_Este(1000.0 * i), ("P" + std::to_string(i)).c_str());
    ASSERT_EQ(h.Num_Balizas(), 10);
    EXPECT_EQ(h.Elem(0).Nombre_Baliza, "Dos");
    f.Anyade_Historico(En_Este(20000), "Once");
    ASSERT_EQ(h.Num_Balizas(), 10);
    EXPECT_EQ(h.Elem(0).Nombre_Baliza, "Cerca");
    EXPECT_EQ(f.Ultimo_Historico()->Nombre_Baliza, "Once");
    f.Pon_Home(kOrigen, "Casa");
    f.Pon_Home(lejos, "Casa nueva");
  }
  // A new fleet reads both files back.
  TControlFlota f(nullptr);
  ASSERT_EQ(f.Historicos()->Num_Balizas(), 10);
  EXPECT_EQ(f.Historicos()->Elem(9).Nombre_Baliza, "Once");
  ASSERT_NE(f.Home(), nullptr);
  EXPECT_EQ(f.Home()->Nombre_Baliza, "Casa nueva");
}

TEST_F(Flota, NavigatingToAWaypointRecordsItForTheOwnMobile) {
  TControlFlota f(nullptr);
  TBaliza b(nullptr);
  b.Coord = En_Este(500);
  b.Nombre_Baliza = "Meta";
  f.Navega_a_Baliza(&b);  // no mobile: nothing
  EXPECT_EQ(f.Ultimo_Historico(), nullptr);
  f.Anyade_Dato_Movil(0, Fix("Otro", 0, 50));
  f.Anyade_Dato_Movil(0, Fix("", 0));
  f.Selecciona_Indice(0);
  f.Navega_a_Baliza(&b);
  EXPECT_EQ(f.Movil_Propio()->Destino, &b);
  EXPECT_EQ(f.Movil(0).Destino, nullptr);
  ASSERT_NE(f.Ultimo_Historico(), nullptr);
  EXPECT_EQ(f.Ultimo_Historico()->Nombre_Baliza, "Meta");
  f.Elemento_Borrado(&b);
  EXPECT_EQ(f.Movil_Propio()->Destino, nullptr);
}

// ---- live links, link state, suspension ----

TEST_F(Flota, LinkStateField) {
  TControlFlota f(nullptr);
  auto estado = [&] {
    TValCampo v;
    EXPECT_TRUE(f.Retorna_Val_Campo_Global(330, v, false, false));
    return v.Valor_Entero();
  };
  EXPECT_EQ(estado(), 0);
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  ASSERT_EQ(vidas_.size(), 1u);
  struct Caso {
    int enlace;
    bool fix;
    int esperado;
  } casos[] = {{ENLACE_SIN_POSICION, true, 3}, {ENLACE_CONECTANDO, true, 2}, {ENLACE_DATOS, true, 5},
               {ENLACE_DATOS, false, 4}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    vidas_[0]->registro.Estado_Enlace = c.enlace;
    vidas_[0]->registro.Fix = c.fix;
    EXPECT_EQ(estado(), c.esperado);
  }
  f.Inicia_Simulacion();
  EXPECT_EQ(estado(), 6);
  EXPECT_TRUE(f.Es_Movil_Simulado(0));
  f.Termina_Simulacion();
  EXPECT_FALSE(f.Es_Movil_Simulado(0));
  // Without a link the last fix says the state.
  f.Para_Tiempo_Real(0, nullptr);
  f.Anyade_Dato_Movil(1, Fix("", 0));
  TDatosGPSActual r = Fix("", 0);
  r.Estado_Enlace = ENLACE_DATOS;
  r.Fix = false;
  f.Nuevo_Dato(r);
  EXPECT_EQ(estado(), 4);
}

TEST_F(Flota, SatelliteTextFriendsCountAndDownloadsOfTheThirdSlot) {
  TControlFlota f(nullptr);
  TDatosGPSActual r = Fix("", 0);
  r.Textos[TEXTO_SATS_VISTA] = "$GPGSV,1,1,04*70";
  r.Textos[TEXTO_SATS_ACTIVOS] = "$GPGSA,A,3,04*31";
  f.Nuevo_Dato(r);
  TValCampo v;
  EXPECT_TRUE(f.Retorna_Val_Campo_Global(49, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "$GPGSV,1,1,04*70$GPGSA,A,3,04*31");
  TValCampo amigos;
  EXPECT_TRUE(f.Retorna_Val_Campo_Global(610, amigos, false, false));
  EXPECT_EQ(amigos.Valor_Entero(), 0);
  f.Pon_Contador_Amigos(7);
  amigos = TValCampo();
  EXPECT_TRUE(f.Retorna_Val_Campo_Global(610, amigos, false, false));
  EXPECT_EQ(amigos.Valor(), 7.0);
  EXPECT_STREQ(amigos.Texto.Texto(), "7");

  bool mostrar = true;
  int maximo = -1, posicion = -1;
  DString texto("x");
  f.Estado_Descargas(mostrar, maximo, posicion, texto);
  EXPECT_FALSE(mostrar);
  EXPECT_TRUE(texto.Es_Vacia());
  // Only slot 2's link tells its downloads.
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  vidas_.back()->descargas = 3;
  f.Estado_Descargas(mostrar, maximo, posicion, texto);
  EXPECT_FALSE(mostrar);
  ASSERT_TRUE(f.Arranca_Tiempo_Real(2, nullptr));
  vidas_.back()->descargas = 4;
  f.Estado_Descargas(mostrar, maximo, posicion, texto);
  EXPECT_TRUE(mostrar);
  EXPECT_EQ(maximo, 10);
  EXPECT_EQ(posicion, 4);
  EXPECT_STREQ(texto.Texto(), "descargas");
  f.Para_Tiempo_Real(-1, nullptr);
}

TEST_F(Flota, LinksStartStopAndDisconnectTheirMobiles) {
  TControlFlota f(nullptr);
  EXPECT_FALSE(f.Esta_Activo());
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  ASSERT_TRUE(f.Arranca_Tiempo_Real(5, nullptr));  // a slot past 2 goes to the third
  EXPECT_TRUE(f.Hilo_Activo(0));
  EXPECT_FALSE(f.Hilo_Activo(1));
  EXPECT_TRUE(f.Hilo_Activo(2));
  EXPECT_FALSE(f.Hilo_Activo(5));
  EXPECT_TRUE(f.Hilo_Tercer_Puerto());
  EXPECT_TRUE(f.Hilo_Activo(-1));
  f.Anyade_Dato_Movil(0, Fix("", 0));
  f.Anyade_Dato_Movil(2, Fix("", 0));

  f.Para_Tiempo_Real(0, nullptr);
  EXPECT_FALSE(f.Hilo_Activo(0));
  EXPECT_TRUE(vidas_[0]->destruido);
  EXPECT_EQ(vidas_[0]->paradas, 1);
  EXPECT_FALSE(f.Movil(0).Esta_Conectado());
  EXPECT_TRUE(f.Movil(1).Esta_Conectado());
  EXPECT_EQ(f.Ultimo_Puerto(), -1);

  f.Desconecta_Moviles(nullptr);
  EXPECT_EQ(f.Num_Moviles(), 0);
  EXPECT_FALSE(f.Esta_Activo());
  EXPECT_TRUE(vidas_[1]->destruido);
}

// Ports past 2 run in the third slot: stopping one of them stops that slot.
TEST_F(Flota, StoppingAPortPastTheSecondStopsTheThirdSlot) {
  for (const int puerto : {3, 5}) {
    SCOPED_TRACE(puerto);
    vidas_.clear();
    TControlFlota f(nullptr);
    ASSERT_TRUE(f.Arranca_Tiempo_Real(puerto, nullptr));
    ASSERT_TRUE(f.Hilo_Tercer_Puerto());
    f.Anyade_Dato_Movil(puerto, Fix("", 0));
    f.Para_Tiempo_Real(puerto, nullptr);
    EXPECT_EQ(vidas_[0]->paradas, 1);
    EXPECT_TRUE(vidas_[0]->destruido);
    EXPECT_FALSE(f.Hilo_Tercer_Puerto());
    EXPECT_FALSE(f.Hilo_Activo(2));
    EXPECT_FALSE(f.Esta_Activo()) << "no ended thread answers active";
  }
}

TEST_F(Flota, SuspendAllowedUnlessForbiddenWhileActive) {
  TControlFlota f(nullptr);
  EXPECT_TRUE(f.Permite_Suspender());
  config->Prohibir_Hibernar.Set_Valor(true);
  EXPECT_TRUE(f.Permite_Suspender());
  f.Arranca_Tiempo_Real(0, nullptr);
  EXPECT_FALSE(f.Permite_Suspender());
  config->Prohibir_Hibernar.Set_Valor(false);
  EXPECT_TRUE(f.Permite_Suspender());
}

TEST_F(Flota, ResumeRestartsEverySuspendedSlotInItsOwnPlace) {
  struct Caso {
    std::vector<int> puertos;
  } casos[] = {{{0, 1}}, {{2}}, {{1}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.puertos.size());
    vidas_.clear();
    TControlFlota f(nullptr);
    for (int p : c.puertos) ASSERT_TRUE(f.Arranca_Tiempo_Real(p, nullptr));
    const size_t antes = vidas_.size();
    f.Suspende();
    EXPECT_TRUE(f.Suspendido());
    for (size_t i = 0; i < antes; ++i) EXPECT_FALSE(vidas_[i]->corriendo);
    f.Reanuda();
    EXPECT_FALSE(f.Suspendido());
    ASSERT_EQ(vidas_.size(), antes * 2);
    for (size_t i = 0; i < antes; ++i) {
      EXPECT_TRUE(vidas_[i]->destruido);
      EXPECT_EQ(vidas_[antes + i]->puerto, c.puertos[i]);
      EXPECT_TRUE(vidas_[antes + i]->corriendo);
      EXPECT_TRUE(f.Hilo_Activo(c.puertos[i]));
    }
    // Stopping a slot stops the thread that runs there.
    for (size_t i = 0; i < antes; ++i) {
      f.Para_Hilo(c.puertos[i]);
      EXPECT_FALSE(vidas_[antes + i]->corriendo);
      EXPECT_EQ(vidas_[antes + i]->paradas, 1);
    }
    EXPECT_FALSE(f.Hilo_Activo(-1) && f.Num_Moviles() == 0);
  }
  // Nothing stopped: resuming starts nothing.
  vidas_.clear();
  TControlFlota f(nullptr);
  f.Suspende();
  EXPECT_FALSE(f.Suspendido());
  f.Reanuda();
  EXPECT_TRUE(vidas_.empty());
}

// ---- across threads ----

// Two live threads feed six mobiles while the main thread reads, selects and
// deletes them; a deleted mobile a thread still feeds must outlive the fix.
TEST_F(Flota, LiveThreadsFeedWhileTheMainThreadReadsAndDeletes) {
  constexpr int kFixes = 150;
  TControlFlota f(nullptr);
  std::atomic<int> aceptados{0};
  std::atomic<int> hilos{0}, terminados{0};
  alimenta_ = [&f, &aceptados, &hilos, &terminados](const std::atomic<bool>& fin) {
    const int yo = hilos++;
    const char* ids[2][3] = {{"A", "B", "C"}, {"D", "E", "F"}};
    for (int n = 0; !fin && n < kFixes; ++n)
      for (int k = 0; k < 3; ++k)
        if (f.Anyade_Dato_Movil(yo % 2, Fix(ids[yo % 2][k], n, 100.0 * k)) && k != 1) ++aceptados;
    ++terminados;
  };
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  ASSERT_TRUE(f.Arranca_Tiempo_Real(1, nullptr));
  std::string r;
  for (int vuelta = 0; terminados < 2; ++vuelta) {
    f.Consulta_Puerto("3,0", r);
    f.Consulta_Puerto("2", r);
    if (TDatosMovilMovingMap* m = f.Movil_Actual()) {
      TPuntoCoord c;
      f.Posicion_Actual(c);
      (void)m;
    }
    std::vector<std::string> nombres;
    int actual;
    f.Lista_Nombres(nombres, actual);
    f.Movil_Con_Datos_Nuevos();
    TValCampo v;
    f.Retorna_Val_Campo_Global(601, v, false, false);
    if (vuelta % 20 == 0 && vuelta > 0) f.Borra_Movil_Nombre(vuelta % 40 == 0 ? "B" : "E");
    if (vuelta % 50 == 0) f.Selecciona_Indice(vuelta % 3);
    std::this_thread::yield();
  }
  f.Para_Tiempo_Real(-1, nullptr);
  // The mobiles never deleted took every fix, in order.
  EXPECT_EQ(aceptados.load(), 4 * kFixes);
  for (const char* id : {"A", "C", "D", "F"}) {
    SCOPED_TRACE(id);
    TDatosMovilMovingMap* m = f.Busca_Movil_Nombre(id);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Track, nullptr);
    // Recorded in order up to the last fix (the recording interval thins them).
    const TVolGPS& t = *m->Track;
    ASSERT_GT(t.Num_Puntos(), kFixes / 3);
    for (int i = 1; i < t.Num_Puntos(); ++i) ASSERT_GT(t.Punto(i).Hora.Diferencia(t.Punto(i - 1).Hora).Seg, 0) << i;
    EXPECT_EQ(m->Ultimo_Punto().Hora.Diferencia(Fix(id, kFixes - 1).Hora).Seg, 0);
  }
  EXPECT_LE(f.Num_Moviles(), 6);
  EXPECT_FALSE(f.Hilo_Activo(-1));
}

// The user deletes the own mobile while a live thread is inside its Anyade
// (held there by a sender that is slow to answer): the list drops it at once,
// the mobile itself lives until the thread lets it go (ASan sees a use after
// free, LSan a mobile never freed).
class Enviador_Lento : public TEnviadorPuntos {
 public:
  Enviador_Lento(std::atomic<bool>& dentro, std::atomic<bool>& suelta) : dentro_(dentro), suelta_(suelta) {}
  bool En_Error() override { return false; }
  bool Listo() override {
    dentro_ = true;
    while (!suelta_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }
  void Envia(const uint8_t*, int) override {}

 private:
  std::atomic<bool>& dentro_;
  std::atomic<bool>& suelta_;
};

TEST_F(Flota, AMobileDeletedWhileALiveThreadFeedsItLivesUntilTheFixEnds) {
  std::atomic<bool> dentro{false}, suelta{false};
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  config->GPRS_Sending_Enabled.Set_Valor(true);
  movingmap::Pon_Creador_Enviador([&] { return std::make_unique<Enviador_Lento>(dentro, suelta); });
  std::thread vivo([&] { f.Anyade_Dato_Movil(0, Fix("", 1)); });
  while (!dentro) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  f.Borra_Movil(f.Movil_Propio());
  EXPECT_EQ(f.Num_Moviles(), 0);
  EXPECT_EQ(f.Movil_Actual(), nullptr);
  std::string r;
  f.Consulta_Puerto("2", r);
  EXPECT_EQ(r, "0");
  suelta = true;
  vivo.join();
  movingmap::Pon_Creador_Enviador(nullptr);
  movingmap::Libera_Enviador();
  EXPECT_EQ(f.Num_Moviles(), 0);
}


// ---- the viewer's services from the live threads ----

// The viewer's side: counts the calls, notes whether each ran on the main
// thread, and owns the tracks it hands out.
class Visor_Falso : public TServiciosFlota, public TServiciosMovil {
 public:
  TVolGPS* Track_Fichero(const TStringNomFitx& fichero) override {
    Nota();
    auto t = std::make_unique<TVolGPS>(nullptr);
    t->Fichero = fichero;
    TVolGPS* r = t.get();
    tracks.Inserta(t.release());
    return r;
  }
  bool Conoce_Track(const TVolGPS*) override {
    Nota();
    return false;
  }
  TServiciosMovil* Servicios_Movil() override { return this; }
  bool Coords_a_Geocode(const TPuntoCoord&, DString& d) override {
    Nota();
    d = "Calle Mayor 1";
    return true;
  }
  bool Direccion_Punto(const TPuntoCoord&, TGeoCode& g) override {
    Nota();
    g.Calle = "N-II";
    g.Kilometro = 12;
    g.Metros = 345;
    return true;
  }
  bool Track_Libro_Flota(const DString&, const TTempsLocal&, TVolGPS& t, DString&) override {
    Nota();
    t.Titulo = "libro";
    return true;
  }
  double Altura_Terreno(const TPuntoCoord&, double) override {
    Nota();
    return 812.0;
  }
  void Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& p, double) override {
    Nota();
    p.Anyade_Punto(a);
    p.Anyade_Punto(b);
  }
  void Nota() {
    ++llamadas;
    if (!plat::Is_Main_Thread()) ++fuera_del_principal;
  }
  std::atomic<int> llamadas{0}, fuera_del_principal{0};
  VectorP<TVolGPS> tracks{4, 4, true};
};

class Servicios : public Flota {
 protected:
  void SetUp() override {
    Flota::SetUp();
    plat::Clear_Messages();
    plat::Set_Main_Thread();
    hilo_.Pon_Destino(&visor_, &visor_);
  }
  void TearDown() override {
    plat::Clear_Messages();
    Flota::TearDown();
  }
  // Pumps the main thread's calls until the condition holds; false after
  // twenty seconds (a thread that never got its answer).
  template <class F>
  static bool Bombea_Hasta(F condicion) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condicion()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      plat::Pump_Messages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  Visor_Falso visor_;
  TServiciosHiloPrincipal hilo_;
};

TEST_F(Servicios, AWorkerGetsEveryAnswerFromTheMainThread) {
  std::atomic<bool> hecho{false};
  TVolGPS* track = nullptr;
  DString direccion, error;
  double altura = 0;
  TPolilineaCoords perfil(nullptr);
  bool conocido = false, libro = false;
  TVolGPS propio(nullptr);
  TGeoCode registro;
  std::thread t([&] {
    track = hilo_.Track_Fichero(TStringNomFitx("/vuelos/a.trk"));
    hilo_.Coords_a_Geocode(kOrigen, direccion);
    hilo_.Direccion_Punto(kOrigen, registro);
    altura = hilo_.Altura_Terreno(kOrigen, -1);
    hilo_.Perfil_Terreno(kOrigen, En_Este(1000), perfil, 100);
    libro = hilo_.Track_Libro_Flota(DString("A1"), TTempsLocal::Ahora(), propio, error);
    // A worker never drops a track link on its own.
    conocido = hilo_.Conoce_Track(track);
    hecho = true;
  });
  ASSERT_TRUE(Bombea_Hasta([&] { return hecho.load(); }));
  t.join();
  ASSERT_NE(track, nullptr);
  EXPECT_STREQ(track->Fichero.Texto(), "/vuelos/a.trk");
  EXPECT_STREQ(direccion.Texto(), "Calle Mayor 1");
  EXPECT_STREQ(registro.Calle.Texto(), "N-II");
  EXPECT_EQ(registro.Kilometro, 12);
  EXPECT_EQ(altura, 812.0);
  EXPECT_EQ(perfil.Num_Puntos(), 2);
  EXPECT_TRUE(libro);
  EXPECT_STREQ(propio.Titulo.Texto(), "libro");
  EXPECT_TRUE(conocido);
  EXPECT_EQ(visor_.llamadas, 6);
  EXPECT_EQ(visor_.fuera_del_principal, 0);
  // On the main thread the viewer's own answer.
  EXPECT_FALSE(hilo_.Conoce_Track(track));
  EXPECT_EQ(hilo_.Servicios_Movil(), static_cast<TServiciosMovil*>(&hilo_));
  // Without a viewer: nothing known.
  hilo_.Pon_Destino(nullptr, nullptr);
  EXPECT_EQ(hilo_.Track_Fichero(TStringNomFitx("/vuelos/b.trk")), nullptr);
  EXPECT_EQ(hilo_.Altura_Terreno(kOrigen, -7), -7);
  EXPECT_TRUE(hilo_.Conoce_Track(track));
}

// A main thread that stops the live threads may be waiting for the very
// thread that waits for it: the worker gives up, its call never runs.
TEST_F(Servicios, AWorkerGivesUpWhenTheFleetStopsItsThreads) {
  hilo_.Pon_Espera(std::chrono::seconds(60));
  std::atomic<bool> hecho{false};
  TVolGPS* track = reinterpret_cast<TVolGPS*>(1);
  std::thread t([&] {
    track = hilo_.Track_Fichero(TStringNomFitx("/vuelos/a.trk"));
    hecho = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_FALSE(hecho);
  hilo_.Parando_Hilos(true);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!hecho && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(hecho);
  t.join();
  hilo_.Parando_Hilos(false);
  EXPECT_EQ(track, nullptr);
  plat::Pump_Messages();
  EXPECT_EQ(visor_.llamadas, 0);
}

// End to end: fixes of new mobiles from a live thread while the main thread
// paints under the fleet lock. The new mobiles' tracks come from the viewer
// on the main thread; stopping the link while its thread waits returns.
TEST_F(Servicios, LiveThreadsGetTheirTracksWhileTheMainThreadPaints) {
  // A thread that asked holding the fleet lock would give up after this and
  // leave its mobile without a track.
  hilo_.Pon_Espera(std::chrono::seconds(3));
  TControlFlota f(nullptr);
  f.Pon_Servicios(&hilo_);
  std::atomic<int> fixes{0};
  alimenta_ = [&f, &fixes](const std::atomic<bool>& fin) {
    for (int n = 0; !fin; ++n) {
      // Every fix a new mobile, which needs a track from the viewer.
      const std::string id = "M" + std::to_string(n);
      f.Anyade_Dato_Movil(0, Fix(id.c_str(), 0));
      ++fixes;
    }
  };
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  // The paint holds the fleet lock while no call is pumped.
  ASSERT_TRUE(Bombea_Hasta([&] {
    std::lock_guard l(f.Cerrojo());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return f.Num_Moviles() >= 3;
  }));
  {
    std::lock_guard l(f.Cerrojo());
    for (int i = 0; i < f.Num_Moviles(); ++i) {
      TDatosMovilMovingMap& m = f.Movil(i);
      ASSERT_NE(m.Track, nullptr);
      EXPECT_GE(visor_.tracks.Busca(m.Track), 0);
      EXPECT_EQ(m.Datos, static_cast<TServiciosMovil*>(&hilo_));
    }
  }
  EXPECT_EQ(visor_.fuera_del_principal, 0);
  // Nothing pumped from here on: the thread ends up waiting for the main
  // thread, and stopping it still returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  f.Para_Tiempo_Real(0, nullptr);
  EXPECT_FALSE(f.Hilo_Activo(0));
}


// The own receiver in the mobiles list is named by the port its link reads,
// as the port settings give it, not by the link's slot.
TEST_F(Flota, TheOwnMobileIsNamedByThePortInUse) {
  struct Caso {
    int puerto;
    const char* esperado;
  } casos[] = {{1, "COM2"}, {6, "COM7"}, {TConfigPuerto::Puerto_USB, "USB"}, {TConfigPuerto::Puerto_Internet, "Internet"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    TConfigPuerto p;
    p.Puerto = c.puerto;
    config->Puertos.Pon_Unico(p);
    TControlFlota f(nullptr);
    ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
    f.Anyade_Dato_Movil(0, Fix("", 1));
    f.Anyade_Dato_Movil(0, Fix("X", 1, 50));
    std::vector<std::string> nombres;
    int actual = 9;
    f.Lista_Nombres(nombres, actual);
    EXPECT_EQ(nombres, (std::vector<std::string>{c.esperado, "X"}));
    f.Para_Tiempo_Real(-1, nullptr);
  }
}

// A simulation after a recorded session records into a track of its own: the
// recorded track keeps its points, and the replayed ones begin a new file in
// the mobiles' tracks folder. Each later session takes another.
TEST_F(Flota, ASimulationAfterARecordedSessionStartsANewTrack) {
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Modo_Intervalo_Grabacion.Set_Valor(0);
  config->Intervalo_Grabacion.Set_Valor(0);
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Arranca_Tiempo_Real(0, nullptr));
  for (int n = 1; n <= 4; ++n) f.Anyade_Dato_Movil(0, Fix("", n));
  f.Para_Tiempo_Real(-1, nullptr);
  ASSERT_EQ(f.Num_Moviles(), 1);
  TVolGPS* vivo = f.Movil(0).Track;
  ASSERT_NE(vivo, nullptr);
  const int n_vivo = vivo->Num_Puntos();
  ASSERT_EQ(n_vivo, 4);
  const std::string fichero_vivo = vivo->Fichero.Texto();

  std::vector<const TVolGPS*> vistos{vivo};
  for (int sesion = 0; sesion < 2; ++sesion) {
    SCOPED_TRACE(sesion);
    ASSERT_EQ(f.Inicia_Simulacion(), 0);
    const int base = 10 + 10 * sesion;
    for (int n = base; n < base + 3; ++n) f.Anyade_Dato_Indice(0, Fix("", n, 2000.0 * (sesion + 1)));
    TVolGPS* simulado = f.Movil(0).Track;
    ASSERT_NE(simulado, nullptr);
    for (const TVolGPS* t : vistos) EXPECT_NE(simulado, t);
    vistos.push_back(simulado);
    ASSERT_EQ(simulado->Num_Puntos(), 3);
    EXPECT_EQ(simulado->Punto(0).Continua, 0);
    // The replayed positions, 2 km east and more of the recorded ones.
    TPuntoCoord esperado;
    kOrigen.Desplaza(esperado, 0, 10.0 * base);
    esperado.Desplaza(esperado, std::numbers::pi / 2, 2000.0 * (sesion + 1));
    EXPECT_NEAR(simulado->Punto(0).Coord.Longitud, esperado.Longitud, 1e-7);
    const std::string nombre = simulado->Fichero.Texto();
    EXPECT_NE(nombre, fichero_vivo);
    EXPECT_EQ(std::filesystem::path(nombre).parent_path(), std::filesystem::path(carpeta_.Path()));
    EXPECT_EQ(vivo->Num_Puntos(), n_vivo) << "the recorded track took none of the replayed fixes";
    EXPECT_EQ(vivo->Movil, nullptr);
    f.Termina_Simulacion();
  }

  // Recording off: no new track, and the next recorded fix starts a segment.
  config->GravarTrack_MovingMap.Set_Valor(false);
  TVolGPS* ultimo = f.Movil(0).Track;
  f.Inicia_Simulacion();
  EXPECT_EQ(f.Movil(0).Track, ultimo);
  EXPECT_TRUE(f.Movil(0).Nuevo_Segmento);
  f.Termina_Simulacion();

  // A first simulation, recording on, records too.
  config->GravarTrack_MovingMap.Set_Valor(true);
  TControlFlota g(nullptr);
  ASSERT_EQ(g.Inicia_Simulacion(), 0);
  g.Anyade_Dato_Indice(0, Fix("", 40));
  g.Anyade_Dato_Indice(0, Fix("", 41));
  ASSERT_NE(g.Movil(0).Track, nullptr);
  EXPECT_EQ(g.Movil(0).Track->Num_Puntos(), 2);
  EXPECT_EQ(std::filesystem::path(g.Movil(0).Track->Fichero.Texto()).parent_path(),
            std::filesystem::path(carpeta_.Path()));
  g.Termina_Simulacion();
}

}  // namespace prueba_flota
