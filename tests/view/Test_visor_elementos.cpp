// The viewer's element commands, downloads, ground elevations, track tools
// and stop marks, driven as the program drives them: by command id through
// the element dispatcher, with scripted answers to every question, files
// written under a fresh folder and the IGC names the program installs.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "Campos.h"
#include "Contenedor.h"
#include "Datos_extra_campos.h"
#include "Conversiones.h"
#include "Nombres_igc.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Polilineas.h"
#include "Registro_formatos.h"
#include "Relieve.h"
#include "Cjtos_elementos.h"
#include "Tramos_track.h"
#include "Ruta.h"
#include "Vol_gps_utiles.h"
#include "Visor_senderix_servicios.h"
#include "Visor_util.h"

namespace {

namespace fs = std::filesystem;
using mapa_test::En_Metros;

// The scripted dialogs with text input.
class Guion_Texto : public test::Dialogos_Guion {
 public:
  std::deque<std::string> Textos;
  int Preguntas_Texto = 0;
  bool Input_Query(const std::string&, const std::string&, std::string& valor) override {
    ++Preguntas_Texto;
    if (Textos.empty()) return false;
    valor = Textos.front();
    Textos.pop_front();
    return true;
  }
};

// Records the attachments handed to the viewer of attachments.
class Visor_Adjuntos : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  void Abre_Imagen_Adjunta(TElementoGPS*, const char* fichero, int) override { imagenes.push_back(fichero); }
  std::vector<std::string> imagenes;
};

// An SRTM tile N41E002 rising from 0 m on the west edge to 2500 m on the east.
void Escribe_Hgt_Elementos(const std::string& ruta) {
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    const int16_t h = int16_t(c * 2500 / (n - 1));
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
}

class Elementos : public visor_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    mapa_test::Carga_Datums();
    Registra_Formatos_GPS();
    Registra_Nombres_IGC_Formato();
    anterior_carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir.Path());
    anterior_shell_ = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
    guion = std::make_shared<Guion_Texto>();
    anterior_dialogos_ = plat::Set_Dialog_Handler(guion);
    config->Default_Naming_Track.Set_Valor(3);
    config->Default_Track_Format.Set_Valor(2);
    config->Default_IGC_Name.Set_Valor("xYYY");
    config->Backup_Tracks.Set_Valor(".");
    config->Vuelos.Set_Valor(dir.File("vuelos").c_str());
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_dialogos_);
    plat::Set_Shell_Open_Handler(anterior_shell_);
    plat::Set_Program_Folder(anterior_carpeta_);
    Entorno::TearDown();
  }

  // A track of one fix a second stepping `paso` metres east, from the
  // given day at 10:00 UTC; the steps list overrides single steps (metres
  // east, seconds) from their index on.
  static TVolGPS* Track(int n, double paso, int dia = 1) {
    auto* t = new TVolGPS(nullptr);
    TTempsUTC h = TTempsUTC::TTempsUTC_Fecha(2024, 6, dia, 10, 0, 0);
    for (int i = 0; i < n; ++i) {
      auto* p = new TPuntVol(t);
      p->Coord = En_Metros(i * paso, 0);
      p->Pon_Altitudes(500.f);
      p->Hora = h;
      p->Pon_Validez('A');
      t->Inserta_Punto(p, -1, false);
      h.Suma(TDifTemps(1.0));
    }
    t->Recalculo_Pendiente = true;
    t->Recalculate(true);
    return t;
  }
  // Points: (metres east, seconds since the start).
  static TVolGPS* Track_Puntos(const std::vector<std::pair<double, double>>& puntos) {
    auto* t = new TVolGPS(nullptr);
    const TTempsUTC h0 = TTempsUTC::TTempsUTC_Fecha(2024, 6, 1, 10, 0, 0);
    for (const auto& [x, s] : puntos) {
      auto* p = new TPuntVol(t);
      p->Coord = En_Metros(x, 0);
      p->Pon_Altitudes(500.f);
      TTempsUTC h = h0;
      h.Suma(TDifTemps(s));
      p->Hora = h;
      p->Pon_Validez('A');
      t->Inserta_Punto(p, -1, false);
    }
    t->Recalculo_Pendiente = true;
    t->Recalculate(true);
    return t;
  }
  std::vector<std::string> Iconos(TVolGPS& t, int i) {
    std::vector<std::string> r;
    if (!t.Punto(i).Adjuntos) return r;
    TContenedor& c = *t.Punto(i).Adjuntos;
    for (int k = 0; k < c.Num_Elems(); ++k) r.push_back(c.Elem(k).Fichero.Nombre().Texto());
    return r;
  }

  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Adjuntos visor{&dc};
  std::shared_ptr<Guion_Texto> guion;
  std::vector<std::string> abiertos;

 private:
  std::string anterior_carpeta_;
  plat::Shell_Open_Handler anterior_shell_;
  std::shared_ptr<plat::Dialog_Handler> anterior_dialogos_;
};

// ---------------------------------------------------------------- IGC names

TEST_F(Elementos, IgcNamesOfAFlight) {
  std::unique_ptr<TVolGPS> t(Track(3, 10.0, 14));
  TStringNomFitx n("/vuelos/x.igc");
  Nombre_IGC_Corto(*t, n, 11);
  // 2024 -> '4', June -> '6', the 14th -> 'E', the name, flight 11 -> 'B'.
  EXPECT_STREQ(n.Texto(), "/vuelos/46ExYYYB");
  config->Default_IGC_Name.Set_Valor("AB");
  Nombre_IGC_Corto(*t, n, 3);
  EXPECT_STREQ(n.Texto(), "/vuelos/46ExAB3");
  config->Default_IGC_Name.Set_Valor("xYYY");
  Nombre_IGC_Largo(*t, n, 7);
  const TTempsLocal l = t->Hora_Inicio_Local();
  char esperado[80];
  std::snprintf(esperado, sizeof esperado, "/vuelos/%04d-%02d-%02d-SXP-xYYY-07", l.Anyo, l.Mes, l.Dia);
  EXPECT_STREQ(n.Texto(), esperado);

  t->Fichero = TStringNomFitx("/v/46ExYYY1.IGC");
  EXPECT_EQ(Nombre_IGC_Corto_Coincide(*t), l.Dia == 14);
  t->Fichero = TStringNomFitx("/v/46ExYYY12.IGC");
  EXPECT_FALSE(Nombre_IGC_Corto_Coincide(*t));

  // The free name follows the existing ones and the extension asked.
  const std::string carpeta = dir.File("libre");
  fs::create_directories(carpeta);
  TStringNomFitx libre;
  EXPECT_FALSE(Nombre_IGC_Libre(libre, carpeta.c_str(), "IGC"));
  std::ofstream(libre.Ruta_Disco()) << "x";
  TStringNomFitx segundo;
  EXPECT_FALSE(Nombre_IGC_Libre(segundo, carpeta.c_str(), "IGC"));
  EXPECT_NE(std::string(segundo.Texto()).find("-02.IGC"), std::string::npos) << segundo.Texto();
  // With [Tracks] Default_Track_Format 1 and no extension asked, TRK names are looked at.
  config->Default_Track_Format.Set_Valor(1);
  Nombre_IGC_Libre(segundo, carpeta.c_str());
  EXPECT_NE(std::string(segundo.Texto()).find("-01.TRK"), std::string::npos) << segundo.Texto();
  for (int i = 2; i <= 98; ++i) {
    TStringNomFitx x;
    Nombre_IGC_Libre(x, carpeta.c_str(), "IGC");
    std::ofstream(x.Ruta_Disco()) << "x";
  }
  TStringNomFitx lleno;
  EXPECT_TRUE(Nombre_IGC_Libre(lleno, carpeta.c_str(), "IGC"));
  EXPECT_NE(std::string(lleno.Texto()).find("-98.IGC"), std::string::npos);
}

// ---------------------------------------------------------------- downloads

TEST_F(Elementos, DownloadedTracksAreBackedUpNamedAndAddedInReverse) {
  VectorP<TVolGPS> lista(4, 4, true);
  lista.Inserta(Track(30, 20.0));
  lista.Inserta(Track(40, 20.0));
  lista.Inserta(Track(50, 20.0));
  lista.Inserta(new TVolGPS(nullptr));  // empty: dropped
  visor.Procesa_Tracks_Descargados(true, lista);
  EXPECT_EQ(lista.Num_Elems(), 0);
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 3);
  // Reverse of the received order; all of one day: counters 1, 2, 2, the
  // last raised by the collision with the second (a name the download gave
  // already counts as taken).
  const char* finales[] = {"-01.IGC", "-02.IGC", "-03.IGC"};
  const int puntos[] = {50, 40, 30};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TVolGPS& t = visor.Vuelos.Track(i);
    EXPECT_EQ(t.Num_Puntos(), puntos[i]);
    const std::string f = t.Fichero.Texto();
    EXPECT_EQ(f.substr(f.size() - 7), finales[i]) << f;
    EXPECT_NE(f.find("-SXP-xYYY-"), std::string::npos) << f;
    EXPECT_TRUE(t.Es_Nuevo());
    EXPECT_EQ(t.Estado_Firma(), 1);
  }
  // Three signed backups in the program's backuptracks folder, read back whole.
  const fs::path backups = fs::path(dir.Path()) / "backuptracks";
  std::vector<std::string> ficheros;
  for (const auto& e : fs::directory_iterator(backups)) ficheros.push_back(e.path().string());
  ASSERT_EQ(ficheros.size(), 3u);
  for (const std::string& f : ficheros) {
    SCOPED_TRACE(f);
    std::ifstream in(f, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(texto.find("\nG"), std::string::npos);
    TVolGPS leido(nullptr);
    DString error;
    ASSERT_TRUE(leido.Abre(f.c_str(), error, nullptr)) << error.Texto();
    EXPECT_TRUE(leido.Num_Puntos() == 30 || leido.Num_Puntos() == 40 || leido.Num_Puntos() == 50);
  }
  EXPECT_TRUE(guion->Cajas.empty());

}

// A download that failed near its end (time-outs, an unplugged cable) keeps
// what arrived: backed up, then offered as incomplete.
TEST_F(Elementos, AFailedDownloadIsBackedUpAndOfferedAsIncomplete) {
  const fs::path backups = fs::path(TVisor_Senderix::Carpeta_Backup_Tracks().Texto());
  auto Copias = [&] {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(backups)) v.push_back(e.path().string());
    return v;
  };
  struct Caso {
    int respuesta;
    int puntos;
    int tracks_despues;
  } casos[] = {{plat::IDNO, 3000, 0}, {plat::IDYES, 40, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.puntos);
    const size_t copias_antes = Copias().size();
    guion->Cajas.clear();
    guion->Respuestas_Caja = {c.respuesta};
    VectorP<TVolGPS> lista(4, 4, true);
    lista.Inserta(Track(c.puntos, 5.0));
    lista.Inserta(new TVolGPS(nullptr));  // the track being received when it failed: empty
    visor.Procesa_Tracks_Descargados(false, lista);
    EXPECT_EQ(lista.Num_Elems(), 0);
    ASSERT_EQ(guion->Cajas.size(), 1u);
    const std::string& t = guion->Cajas[0].Texto;
    EXPECT_NE(t.find("did not complete"), std::string::npos) << t;
    EXPECT_NE(t.find("incomplete"), std::string::npos) << t;
    EXPECT_NE(t.find(std::to_string(c.puntos) + " points"), std::string::npos) << t;
    EXPECT_EQ(guion->Cajas[0].Flags & 0xF, unsigned(plat::MB_YESNO));
    // The backup is there whatever the answer, with every point received.
    const std::vector<std::string> copias = Copias();
    ASSERT_EQ(copias.size(), copias_antes + 1);
    bool hallada = false;
    for (const std::string& f : copias) {
      TVolGPS leido(nullptr);
      DString error;
      ASSERT_TRUE(leido.Abre(f.c_str(), error, nullptr)) << error.Texto();
      hallada |= leido.Num_Puntos() == c.puntos;
    }
    EXPECT_TRUE(hallada) << "a backup of " << c.puntos << " points";
    ASSERT_EQ(visor.Vuelos.Num_Tracks(), c.tracks_despues);
    if (c.tracks_despues) EXPECT_EQ(visor.Vuelos.Track(0).Num_Puntos(), c.puntos);
  }
}

TEST_F(Elementos, ABackupNeverOverwritesAnEarlierOne) {
  const std::string carpeta = TVisor_Senderix::Carpeta_Backup_Tracks().Texto();
  for (int i = 1; i <= 98; ++i) {
    TStringNomFitx x;
    ASSERT_FALSE(Nombre_IGC_Libre(x, carpeta.c_str(), "IGC"));
    std::ofstream(x.Ruta_Disco()) << "earlier " << i;
  }
  VectorP<TVolGPS> lista(4, 4, true);
  lista.Inserta(Track(30, 20.0));
  visor.Procesa_Tracks_Descargados(true, lista);
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  int intactos = 0;
  for (const auto& e : fs::directory_iterator(carpeta)) {
    std::ifstream in(e.path());
    std::string l;
    std::getline(in, l);
    intactos += l.rfind("earlier ", 0) == 0;
  }
  EXPECT_EQ(intactos, 98);
}

TEST_F(Elementos, SegmentsAndStationaryEndsAskFirst) {
  // Two segments, and stationary ends: 20 still points, 40 moving, 20 still.
  auto con_paradas = [] {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 20; ++i) p.push_back({0.0, double(i)});
    for (int i = 1; i <= 40; ++i) p.push_back({i * 15.0, 19.0 + i});
    for (int i = 1; i <= 20; ++i) p.push_back({600.0, 59.0 + i});
    TVolGPS* t = Track_Puntos(p);
    t->Punto(40).Continua = 0;
    return t;
  };
  struct Caso {
    std::vector<int> respuestas;
    int preguntas, tracks;
  } casos[] = {
      // No to the segments: no trimming question; one track as received.
      {{plat::IDNO}, 1, 1},
      // Yes to the segments, then No to trimming: the two segments.
      {{plat::IDYES, plat::IDNO}, 2, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.preguntas);
    visor.Vuelos.Vacia();
    guion->Cajas.clear();
    guion->Respuestas_Caja.assign(c.respuestas.begin(), c.respuestas.end());
    VectorP<TVolGPS> lista(4, 4, true);
    lista.Inserta(con_paradas());
    visor.Procesa_Tracks_Descargados(true, lista);
    ASSERT_EQ(int(guion->Cajas.size()), c.preguntas);
    EXPECT_EQ(guion->Cajas[0].Texto, Idioma_Vuelos.Texto(53));
    if (c.preguntas > 1) EXPECT_EQ(guion->Cajas[1].Texto, Idioma_Vuelos.Texto(122));
    EXPECT_EQ(visor.Vuelos.Num_Tracks(), c.tracks);
  }
  // One segment, trimming accepted: the still ends go; a track of still
  // points only shrinks to nothing and is dropped.
  visor.Vuelos.Vacia();
  guion->Cajas.clear();
  guion->Respuestas_Caja = {plat::IDYES};
  VectorP<TVolGPS> lista(4, 4, true);
  TVolGPS* t = con_paradas();
  t->Punto(40).Continua = 1;
  lista.Inserta(t);
  visor.Procesa_Tracks_Descargados(true, lista);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Texto, Idioma_Vuelos.Texto(122));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_LT(visor.Vuelos.Track(0).Num_Puntos(), 80);
  EXPECT_GT(visor.Vuelos.Track(0).Num_Puntos(), 30);
}

// ---------------------------------------------------------------- element commands

TEST_F(Elementos, ClosingAndSavingByCommandId) {
  TVolGPS* a = Track(10, 20.0);
  a->Fichero = TStringNomFitx(dir.File("a.trk"));
  ASSERT_TRUE(visor.Anyade_Track(a));
  TVolGPS* b = Track(10, 20.0);
  b->Fichero = TStringNomFitx(dir.File("b.trk"));
  ASSERT_TRUE(visor.Anyade_Track(b));
  a->Marca_Modificado();

  // Cancel keeps the track; No closes it unsaved.
  guion->Respuestas_Caja = {plat::IDCANCEL};
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(750, a, 0, nullptr));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 2);
  guion->Respuestas_Caja = {plat::IDNO};
  visor.Ejecuta_Comando_Elemento(750, a, 0, nullptr);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_FALSE(fs::exists(dir.File("a.trk")));

  // 752 saves the track to its own file.
  visor.Ejecuta_Comando_Elemento(752, b, 0, nullptr);
  EXPECT_TRUE(fs::exists(dir.File("b.trk")));

  // The installed closing of the track joins is command 750's.
  conversiones::Pon_Cierre_Elemento([this](TElementoGPS& e) { visor.Cierra_Elemento(&e); });
  TVolGPS* c = Track(10, 20.0, 2);
  c->Fichero = TStringNomFitx(dir.File("c.trk"));
  ASSERT_TRUE(visor.Anyade_Track(c));
  VectorP<TVolGPS> unir(2, 2, false);
  unir.Inserta(b);
  unir.Inserta(c);
  DString error;
  EXPECT_TRUE(Une_Tracks(unir, error, true)) << error.Texto();
  conversiones::Pon_Cierre_Elemento(nullptr);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(visor.Busca_Track(c), nullptr);
}

TEST_F(Elementos, WaypointListsAndMaps) {
  // With several lists off, 413 offers the modified list that would go and
  // a Cancel keeps it.
  config->Multiples_WaypointFiles.Set_Valor(false);
  TBalizas& activa = visor.Balizas_Activas();
  activa.Crea_Baliza_En(nullptr, En_Metros(0, 0), nullptr);
  activa.Marca_Modificado();
  guion->Respuestas_Caja = {plat::IDCANCEL};
  visor.Ejecuta_Comando_Elemento(413, nullptr, 0, nullptr);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(&visor.Balizas_Activas(), &activa);
  EXPECT_EQ(activa.Num_Balizas(), 1);
  guion->Respuestas_Caja = {plat::IDNO};
  visor.Ejecuta_Comando_Elemento(413, nullptr, 0, nullptr);
  EXPECT_EQ(visor.Balizas.Num_Elems(), 1);
  EXPECT_EQ(visor.Balizas_Activas().Num_Balizas(), 0);

  // 403 with several lists off closes every list.
  visor.Balizas_Activas().Crea_Baliza_En(nullptr, En_Metros(0, 0), nullptr);
  visor.Balizas_Activas().Desmarca_Modificado();
  visor.Ejecuta_Comando_Elemento(403, &visor.Balizas_Activas(), 0, nullptr);
  EXPECT_EQ(visor.Balizas_Activas().Num_Balizas(), 0);

  // 335 twice: blending on at 0.5, then off.
  auto* m1 = new TMapa(nullptr);
  auto* m2 = new TMapa(nullptr);
  for (TMapa* m : {m1, m2}) {
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-500, -500), En_Metros(500, 500)), 100, 100,
                                      dc.Get_Proyeccion()));
    m->Fichero = TStringNomFitx(dir.File(m == m1 ? "m1.map" : "m2.map"));
    m->Virtual = false;
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  ASSERT_GE(visor.Charts.Orden.Num_Elems(), 2);
  TMapa& primero = visor.Charts.Orden.Elem(visor.Charts.Orden.Primer_Indice());
  visor.Ejecuta_Comando_Elemento(335, nullptr, 0, nullptr);
  EXPECT_TRUE(primero.Transparente);
  EXPECT_DOUBLE_EQ(primero.Opacidad, 0.5);
  visor.Ejecuta_Comando_Elemento(335, nullptr, 0, nullptr);
  for (TMapa* m : visor.Charts.Orden) EXPECT_FALSE(m->Transparente);

  // 353 on one of two maps removes it; on the last one it becomes the empty reference map.
  visor.Ejecuta_Comando_Elemento(353, m1, 0, nullptr);
  ASSERT_EQ(visor.Charts.Num_Mapas(), 1);
  EXPECT_EQ(&visor.Charts.Mapa(visor.Charts.Mapas.Primer_Indice()), m2);
  TVolGPS* t = Track(10, 20.0);
  t->Fichero = TStringNomFitx(dir.File("t.trk"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  visor.Ejecuta_Comando_Elemento(353, nullptr, 0, nullptr);
  ASSERT_EQ(visor.Charts.Num_Mapas(), 1);
  EXPECT_TRUE(visor.Charts.Mapa(visor.Charts.Mapas.Primer_Indice()).Virtual);
}

TEST_F(Elementos, AttachmentsOpenWithoutRunningPrograms) {
  const std::string foto = dir.File("foto.jpg"), pagina = dir.File("nota.html"), guion_sh = dir.File("x.sh"),
                    binario = dir.File("programa");
  for (const std::string& f : {foto, pagina, guion_sh, binario}) std::ofstream(f) << "x";
  ::chmod(binario.c_str(), 0755);
  TBalizas& lista = visor.Balizas_Activas();
  TBaliza* b = lista.Crea_Baliza_En(nullptr, En_Metros(0, 0), nullptr);
  b->Adjuntos = new TContenedor(b);
  b->Adjuntos->Anyade_Fichero(foto.c_str(), nullptr, ADJUNTO_IMAGEN);
  b->Adjuntos->Anyade_Fichero(pagina.c_str(), nullptr, ADJUNTO_DOCUMENTO);
  b->Adjuntos->Anyade_Fichero(guion_sh.c_str(), nullptr, ADJUNTO_DOCUMENTO);
  b->Adjuntos->Anyade_Fichero(binario.c_str(), nullptr, ADJUNTO_DOCUMENTO);
  visor.Pon_Activo(b);

  // The first picture goes to the viewer of attachments, the first document to the opener.
  visor.Ejecuta_Comando_Elemento(150, b, 0, nullptr);
  EXPECT_EQ(visor.imagenes, std::vector<std::string>{foto});
  EXPECT_EQ(abiertos, std::vector<std::string>{pagina});
  // By name (index) the same picture goes to the viewer too.
  visor.Ejecuta_Comando_Elemento(150, b, 0, foto.c_str());
  EXPECT_EQ(visor.imagenes.size(), 2u);
  // With the default player on, the first picture found goes to the opener.
  config->reproductor_defecto.Set_Valor(true);
  abiertos.clear();
  visor.Abre_Adjuntos(b->Adjuntos, 5, -1, nullptr);
  EXPECT_EQ(abiertos, (std::vector<std::string>{foto, pagina}));
  config->reproductor_defecto.Set_Valor(false);

  // A sound goes to the platform's sound output.
  plat::Silent_Audio silencio;
  plat::Set_Audio(&silencio);
  const std::string sonido = dir.File("aviso.wav");
  std::ofstream(sonido) << "x";
  b->Adjuntos->Anyade_Fichero(sonido.c_str(), nullptr, ADJUNTO_SONIDO);
  visor.Abre_Adjuntos(b->Adjuntos, 5, 4, nullptr);
  for (int i = 0; i < 200 && silencio.Events().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  plat::Set_Audio(nullptr);
  ASSERT_FALSE(silencio.Events().empty());
  EXPECT_NE(silencio.Events()[0].What.find("aviso.wav"), std::string::npos) << silencio.Events()[0].What;

  // A script or an executable named by an attachment is never handed over.
  abiertos.clear();
  guion->Cajas.clear();
  visor.Abre_Adjuntos(b->Adjuntos, 5, 2, nullptr);
  visor.Abre_Adjuntos(b->Adjuntos, 5, 3, nullptr);
  EXPECT_TRUE(abiertos.empty());
  EXPECT_EQ(guion->Cajas.size(), 2u);
  visor.Abre_Adjuntos(b->Adjuntos, 5, 1, nullptr);
  EXPECT_EQ(abiertos, std::vector<std::string>{pagina});
}

// ---------------------------------------------------------------- reliefs

TEST_F(Elementos, GroundElevationsFromTheReliefs) {
  Escribe_Hgt_Elementos(dir.File("N41E002.hgt"));
  ASSERT_NE(visor.Carga_Relieve(dir.File("N41E002.hgt").c_str(), false), nullptr);
  EXPECT_EQ(visor.Carga_Relieve(dir.File("N41E002.hgt").c_str(), false), &visor.Relieves.Relieve(0));
  EXPECT_EQ(visor.Relieves.Num_Relieves(), 1);

  // Half the track on the tile, half far east of it.
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* p = new TPuntVol(t);
    p->Coord = i < 2 ? TPuntoCoord(2.2 + 0.1 * i, 41.5) : TPuntoCoord(5.0 + i, 41.5);
    p->Pon_Altitudes(1234.f);
    t->Inserta_Punto(p, -1, false);
  }
  t->Recalculo_Pendiente = true;
  t->Recalculate(true);
  t->Fichero = TStringNomFitx(dir.File("t.trk"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  DString mensaje;
  // Without overwriting, the altitudes stay; the ground is -1 off the tile.
  EXPECT_TRUE(visor.Alturas_DEM_Track(*t, mensaje, false, false));
  EXPECT_STREQ(mensaje.Texto(), Idioma_Vuelos.Texto(117));
  EXPECT_NEAR(t->Punto(0).Alt_Suelo, 500.0, 3.0);
  EXPECT_FLOAT_EQ(t->Punto(0).Alt_GPS, 1234.f);
  EXPECT_FLOAT_EQ(t->Punto(3).Alt_Suelo, -1.f);
  // Command 2202 overwrites only where a relief answered.
  visor.Ejecuta_Comando_Elemento(2202, t, 0, nullptr);
  EXPECT_NEAR(t->Punto(1).Alt_GPS, 750.0, 3.0);
  EXPECT_NEAR(t->Punto(1).Alt_Baro, 750.0, 3.0);
  EXPECT_FLOAT_EQ(t->Punto(2).Alt_GPS, 1234.f);
  EXPECT_FLOAT_EQ(t->Punto(2).Alt_Suelo, -1.f);
  ASSERT_FALSE(guion->Cajas.empty());
  EXPECT_EQ(guion->Cajas.back().Flags & 0xF0, unsigned(plat::MB_ICONINFORMATION));

  // Wholly off the reliefs: -1 ground everywhere, altitudes kept, the reliefs' text.
  std::unique_ptr<TVolGPS> fuera(Track(5, 20.0));
  fuera->Punto(0).Coord = TPuntoCoord(6.0, 45.0);
  for (int i = 0; i < 5; ++i) fuera->Punto(i).Coord = TPuntoCoord(6.0 + 0.01 * i, 45.0);
  EXPECT_FALSE(visor.Alturas_DEM_Track(*fuera, mensaje, false, true));
  EXPECT_STREQ(mensaje.Texto(), Idioma_Relieves.Texto(1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(fuera->Punto(i).Alt_Suelo, -1.f);
    EXPECT_FLOAT_EQ(fuera->Punto(i).Alt_GPS, 500.f);
  }

  // Waypoints: the one off the tile keeps its altitude.
  TBalizas lista(nullptr, 0);
  lista.Crea_Baliza_En(nullptr, TPuntoCoord(2.5, 41.5, 10.f), nullptr);
  lista.Crea_Baliza_En(nullptr, TPuntoCoord(7.0, 41.5, 10.f), nullptr);
  lista.Desmarca_Modificado();
  EXPECT_TRUE(visor.Alturas_DEM_Balizas(lista));
  EXPECT_NEAR(lista.Baliza(0).Coord.Altitud, 1250.0, 3.0);
  EXPECT_FLOAT_EQ(lista.Baliza(1).Coord.Altitud, 10.f);
  EXPECT_TRUE(lista.Esta_Modificado());

  // A straight route of two waypoints: the first profile point carries 1000.
  TRuta ruta(nullptr);
  ruta.Anyade_Baliza(TPuntoCoord(2.2, 41.5), "A");
  ruta.Anyade_Baliza(TPuntoCoord(2.3, 41.6), "B");
  ASSERT_TRUE(visor.Perfil_Ruta_DEM(ruta));
  ASSERT_GT(ruta.Polilinea_Perfil().Num_Puntos(), 2);
  EXPECT_FLOAT_EQ(ruta.Polilinea_Perfil().Punto(0).Valor_Punto, 1000.f);
  EXPECT_NEAR(ruta.Elem(0).Coord.Altitud, 500.0, 3.0);  // raised to the ground
}

// ---------------------------------------------------------------- track tools

TEST_F(Elementos, TracksFromRoutesAndAlongThem) {
  auto* ruta = new TRuta(&visor.Rutas);
  ruta->Fichero = TStringNomFitx(dir.File("alps.rte"));
  TBaliza* a = ruta->Anyade_Baliza(En_Metros(0, 0), "A");
  ruta->Anyade_Baliza(En_Metros(1000, 0), "B");
  ruta->Anyade_Baliza(En_Metros(1000, 2000), "C");
  // The first leg runs on a road of three points.
  a->Tramo = new TPolilineaCoords(nullptr);
  for (double x : {250.0, 500.0, 750.0}) a->Tramo->Anyade_Punto(En_Metros(x, 0));
  visor.Rutas.Anyade_Ruta(ruta, -1);
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(861, ruta, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  TVolGPS& t = visor.Vuelos.Track(0);
  EXPECT_STREQ(t.Fichero.Texto(), "Track from alps.trk");
  ASSERT_EQ(t.Num_Puntos(), 6);
  EXPECT_STREQ(t.Nombre_Punto(0), "A");
  EXPECT_EQ(t.Nombre_Punto(2), nullptr);
  EXPECT_STREQ(t.Nombre_Punto(4), "B");
  // 10 m/s: 1000 m take 100 s, the next 2000 m 200 s.
  EXPECT_NEAR(t.Punto(4).Hora.Segundos() - t.Punto(0).Hora.Segundos(), 100.0, 0.5);
  EXPECT_NEAR(t.Punto(5).Hora.Segundos() - t.Punto(4).Hora.Segundos(), 200.0, 1.0);
  EXPECT_TRUE(t.Esta_Modificado());
  EXPECT_TRUE(t.Es_Nuevo());
  visor.Ejecuta_Comando_Elemento(861, ruta, 0, nullptr);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);

  // The stretch of a track that passes the waypoints within 300 m.
  std::unique_ptr<TVolGPS> origen(Track(200, 10.0));  // 0 .. 1990 m east
  TRuta r2(nullptr);
  r2.Anyade_Baliza(En_Metros(500, 250), "a");
  r2.Anyade_Baliza(En_Metros(1500, -250), "b");
  TVolGPS tramo(nullptr);
  ASSERT_TRUE(visor.Tramo_Track_Ruta(*origen, r2, tramo));
  EXPECT_EQ(tramo.Num_Puntos(), 101);
  r2.Anyade_Baliza(En_Metros(1500, 320), "c");
  TVolGPS sin(nullptr);
  EXPECT_FALSE(visor.Tramo_Track_Ruta(*origen, r2, sin));
  EXPECT_EQ(sin.Num_Puntos(), 0);

  // 2207 reduces to the typed count; a count not below the current one does nothing.
  TVolGPS* largo = Track(200, 10.0);
  largo->Punto(100).Coord = En_Metros(1000, 300);
  largo->Fichero = TStringNomFitx(dir.File("largo.trk"));
  ASSERT_TRUE(visor.Anyade_Track(largo));
  guion->Textos = {"250", "20"};
  visor.Ejecuta_Comando_Elemento(2207, largo, 0, nullptr);
  EXPECT_EQ(largo->Num_Puntos(), 200);
  visor.Ejecuta_Comando_Elemento(2207, largo, 0, nullptr);
  EXPECT_EQ(largo->Num_Puntos(), 20);
  EXPECT_EQ(guion->Preguntas_Texto, 2);
  // On a route 2207 does nothing.
  visor.Ejecuta_Comando_Elemento(2207, ruta, 0, nullptr);
  EXPECT_EQ(guion->Preguntas_Texto, 2);
}

TEST_F(Elementos, TrackToolsById) {
  // 2205: a gap of exactly 600 s at a segment start does not split; 601 s does.
  for (double hueco : {600.0, 601.0}) {
    SCOPED_TRACE(hueco);
    visor.Vuelos.Vacia();
    guion->Cajas.clear();
    guion->Respuestas_Caja = {plat::IDYES, plat::IDOK};
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 10; ++i) p.push_back({i * 10.0, double(i)});
    for (int i = 0; i < 10; ++i) p.push_back({200.0 + i * 10.0, 9.0 + hueco + i});
    TVolGPS* t = Track_Puntos(p);
    t->Punto(10).Continua = 0;
    t->Fichero = TStringNomFitx(dir.File("huecos.trk"));
    ASSERT_TRUE(visor.Anyade_Track(t));
    visor.Ejecuta_Comando_Elemento(2205, t, 0, nullptr);
    if (hueco == 600.0) {
      ASSERT_EQ(guion->Cajas.size(), 1u);
      EXPECT_EQ(guion->Cajas[0].Texto, Idioma_Vuelos.Texto(121));
      EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
    } else {
      ASSERT_EQ(guion->Cajas.size(), 2u);
      EXPECT_EQ(guion->Cajas[1].Texto, Idioma_Vuelos.Texto(123));
      ASSERT_EQ(visor.Vuelos.Num_Tracks(), 3);  // the split track stays
      EXPECT_EQ(visor.Vuelos.Track(1).Num_Puntos(), 10);
      EXPECT_EQ(visor.Vuelos.Track(2).Num_Puntos(), 10);
    }
  }

  // 797 keeps the section marks 100 m or more from the point before; 793 removes all.
  visor.Vuelos.Vacia();
  TVolGPS* t = Track(20, 10.0);
  t->Fichero = TStringNomFitx(dir.File("tramos.trk"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  for (int i : {5, 10}) t->Punto(i).Datos_Tramo = new TDatosTramoTrack;
  t->Punto(10).Coord = En_Metros(250, 0);  // 160 m from point 9
  visor.Ejecuta_Comando_Elemento(797, t, 0, nullptr);
  EXPECT_EQ(t->Punto(5).Datos_Tramo, nullptr);
  EXPECT_NE(t->Punto(10).Datos_Tramo, nullptr);
  visor.Ejecuta_Comando_Elemento(793, t, 0, nullptr);
  EXPECT_EQ(t->Punto(10).Datos_Tramo, nullptr);

  // 2211: the tangential acceleration as a registered per-point field.
  visor.Ejecuta_Comando_Elemento(2211, t, 0, nullptr);
  const int campo = Id_Campo_Registrado("TrkPnt::normal");
  ASSERT_GT(campo, 0);
  EXPECT_GE(t->Campos_Punto.Busca_Campo(campo), 0);
  ASSERT_NE(t->Punto(8).Datos_Extra(), nullptr);
  EXPECT_GE(t->Punto(8).Datos_Extra()->Busca_Campo(campo), 0);

  // 2215 reverses the points and marks the track (and its list) modified: the
  // close asks to save it.
  const TPuntoCoord primero = t->Punto(0).Coord, ultimo = t->Punto(19).Coord;
  t->Desmarca_Modificado();
  visor.Vuelos.Desmarca_Modificado();
  ASSERT_FALSE(t->Esta_Modificado());
  visor.Ejecuta_Comando_Elemento(2215, t, 0, nullptr);
  EXPECT_DOUBLE_EQ(t->Punto(0).Coord.Longitud, ultimo.Longitud);
  EXPECT_DOUBLE_EQ(t->Punto(19).Coord.Longitud, primero.Longitud);
  EXPECT_TRUE(t->Esta_Modificado());
  EXPECT_TRUE(visor.Vuelos.Esta_Modificado());
}

TEST_F(Elementos, SubTracksAndRoutesFromTracks) {
  TVolGPS* t = Track(30, 10.0);
  t->Fichero = TStringNomFitx(dir.File("fuente.trk"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  // A section of two points more than its first is saved as its own track,
  // named after the source, and never joins the document.
  TTramoTrack tramo(t, TTramoTrack::kOtro);
  tramo.Indice_Inicio = 10;
  tramo.Indice_Fin = 11;
  visor.Ejecuta_Comando_Elemento(788, &tramo, 0, nullptr);
  EXPECT_TRUE(guion->Peticiones.empty());
  tramo.Indice_Fin = 12;
  guion->Confirma(dir.File("sub.trk"), -1);
  visor.Ejecuta_Comando_Elemento(788, &tramo, 0, nullptr);
  ASSERT_EQ(guion->Peticiones.size(), 1u);
  EXPECT_NE(guion->Peticiones[0].file_name.find("fuente_subtrack"), std::string::npos)
      << guion->Peticiones[0].file_name;
  TVolGPS leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Abre(dir.File("sub.trk").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Puntos(), 3);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);

  // 754: the count typed (below 3 becomes 3) goes to the installed conversion.
  int reduccion = -1;
  vec_rutas::Pon_Conversor_Track_Ruta([&](TVolGPS&, TRuta& ruta, int, int n, TMonitorProc*) {
    reduccion = n;
    ruta.Anyade_Baliza(En_Metros(0, 0), "Start");
    return true;
  });
  guion->Textos = {"1"};
  visor.Ejecuta_Comando_Elemento(754, t, 0, nullptr);
  vec_rutas::Pon_Conversor_Track_Ruta(nullptr);
  EXPECT_EQ(reduccion, 3);
  EXPECT_EQ(visor.Rutas.Num_Elems(), 1);
  // Without the flight analysis the user is told.
  guion->Cajas.clear();
  guion->Textos = {"10"};
  visor.Ejecuta_Comando_Elemento(754, t, 0, nullptr);
  EXPECT_EQ(visor.Rutas.Num_Elems(), 1);
  EXPECT_EQ(guion->Cajas.size(), 1u);
}

// ---------------------------------------------------------------- stops

TEST_F(Elementos, StopsAreMarkedByTheirDuration) {
  EXPECT_STREQ(TDatos_Senderix::Texto_Duracion_Parada(3725).Texto(), "1h 2m ");
  EXPECT_STREQ(TDatos_Senderix::Texto_Duracion_Parada(152).Texto(), "2m ");
  // Moving 20 m/s to 400 m, standing there, then off again in steps of
  // 100 m: the stop runs from the arrival to the first point over 50 m
  // away, d seconds.
  auto con_parada = [](double d) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i <= 20; ++i) p.push_back({i * 20.0, double(i)});
    p.push_back({400.0, 20.0 + d - 1.0});
    for (int i = 1; i <= 20; ++i) p.push_back({400.0 + i * 100.0, 20.0 + d - 1.0 + i});
    return Track_Puntos(p);
  };
  struct Caso {
    double d;
    bool marcada;
  } casos[] = {{151.0, false}, {152.0, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.d);
    std::unique_ptr<TVolGPS> t(con_parada(c.d));
    visor.Crea_Paradas_Track(*t);
    EXPECT_EQ(Iconos(*t, 0), std::vector<std::string>{"start.bmp"});
    const int n = t->Num_Puntos();
    EXPECT_EQ(Iconos(*t, n - 1), std::vector<std::string>{"end.bmp"});
    int paradas = 0, marchas = 0;
    for (int i = 1; i < n - 1; ++i)
      for (const std::string& f : Iconos(*t, i)) {
        paradas += f == "stop.bmp";
        marchas += f == "marcha.bmp";
      }
    EXPECT_EQ(paradas, c.marcada ? 1 : 0);
    EXPECT_EQ(marchas, c.marcada ? 1 : 0);
  }

  // A stop at point 0: only the move-off; the user's own attachments stay
  // and a second run leaves the same marks.
  std::vector<std::pair<double, double>> p = {{0.0, 0.0}, {0.0, 3725.0}, {100.0, 3726.0}};
  for (int i = 1; i <= 12; ++i) p.push_back({100.0 + i * 20.0, 3726.0 + i});
  TVolGPS* t = Track_Puntos(p);
  t->Fichero = TStringNomFitx(dir.File("paradas.trk"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  t->Punto(5).Adjuntos = new TContenedor(&t->Punto(5));
  t->Punto(5).Adjuntos->Anyade_Fichero("foto.jpg", "mine", ADJUNTO_IMAGEN);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(790, t, 0, nullptr));
    EXPECT_EQ(Iconos(*t, 0), std::vector<std::string>{"start.bmp"});
    EXPECT_EQ(Iconos(*t, 2), std::vector<std::string>{"marcha.bmp"});
    EXPECT_EQ(Iconos(*t, 5), std::vector<std::string>{"foto.jpg"});
    EXPECT_EQ(Iconos(*t, t->Num_Puntos() - 1), std::vector<std::string>{"end.bmp"});
  }
  const TContenedor& c = *t->Punto(2).Adjuntos;
  EXPECT_STREQ(c.Elem_Lectura(0).Descripcion.Texto(), "Marcha");
  EXPECT_STREQ(t->Punto(t->Num_Puntos() - 1).Adjuntos->Elem_Lectura(0).Descripcion.Texto(), "End");
  EXPECT_EQ(std::string(t->Punto(0).Adjuntos->Elem_Lectura(0).Descripcion.Texto()).rfind("Inicio: ", 0), 0u);
  // The icon files themselves ship with the program.
  for (const char* f : {"start.bmp", "stop.bmp", "end.bmp", "marcha.bmp"})
    EXPECT_TRUE(fs::exists(fs::path(SENDERIX_SOURCE_DIR) / "data" / "symbols" / "internal" / f)) << f;
}

}  // namespace

namespace {

// 2201 on a signed track: the forced signature question, then the offset
// question titled as the flights' "offset" with altitude, barometric
// altitude and time offered; every point moves by what was typed, and undo
// puts every point back as it was.
TEST_F(Elementos, OffsetShiftsEveryPointAndUndoBringsTheTrackBack) {
  struct Pregunta {
    std::string titulo;
    bool altura, baro, tiempo, prefija;
  };
  std::vector<Pregunta> preguntas;
  bool acepta = false;
  visor_senderix::Pon_Pregunta_Desplazamiento([&](vector2D& xy, double& altura, double& baro, double& tiempo,
                                                  const char* titulo, bool ver_altura, bool ver_baro,
                                                  bool ver_tiempo, bool prefija) {
    preguntas.push_back({titulo, ver_altura, ver_baro, ver_tiempo, prefija});
    xy = vector2D(300, -400);
    altura = 10;
    baro = 20;
    tiempo = 30;
    return acepta;
  });
  TVolGPS* t = Track(20, 10.0);
  t->Hay_Alt_Baro = true;
  t->Registro_G = "GSIGNED";
  t->Firma_Propia = true;
  t->Fichero = TStringNomFitx(dir.File("firmado.igc"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  ASSERT_EQ(t->Estado_Firma(), 1);
  std::vector<TPuntVol> antes;
  for (int i = 0; i < t->Num_Puntos(); ++i) antes.push_back(t->Punto(i));
  auto sin_mover = [&] {
    for (int i = 0; i < t->Num_Puntos(); ++i) {
      EXPECT_EQ(t->Punto(i).Coord.Longitud, antes[size_t(i)].Coord.Longitud) << i;
      EXPECT_EQ(t->Punto(i).Coord.Latitud, antes[size_t(i)].Coord.Latitud) << i;
      EXPECT_EQ(t->Punto(i).Alt_GPS, antes[size_t(i)].Alt_GPS) << i;
      EXPECT_EQ(t->Punto(i).Alt_Baro, antes[size_t(i)].Alt_Baro) << i;
      EXPECT_TRUE(t->Punto(i).Hora == antes[size_t(i)].Hora) << i;
    }
  };
  struct Caso {
    const char* que;
    int respuesta_firma;
    bool acepta;
    size_t preguntas;
  } casos[] = {{"signature kept", plat::IDNO, true, 0}, {"offset cancelled", plat::IDYES, false, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    guion->Cajas.clear();
    guion->Respuestas_Caja = {c.respuesta_firma};
    acepta = c.acepta;
    preguntas.clear();
    EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(2201, t, 0, nullptr));
    ASSERT_EQ(guion->Cajas.size(), 1u);
    EXPECT_NE(guion->Cajas[0].Texto.find(Idioma_Vuelos.Texto(124)), std::string::npos);
    EXPECT_EQ(preguntas.size(), c.preguntas);
    sin_mover();
  }
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0].titulo, Idioma_Vuelos.Texto(107));
  EXPECT_TRUE(preguntas[0].altura && preguntas[0].baro && preguntas[0].tiempo);
  EXPECT_FALSE(preguntas[0].prefija);

  guion->Respuestas_Caja = {plat::IDYES};
  acepta = true;
  const int pasos = visor.Undo_Elementos.Num_Pasos();
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(2201, t, 0, nullptr));
  ASSERT_EQ(t->Num_Puntos(), int(antes.size()));
  for (int i = 0; i < t->Num_Puntos(); ++i) {
    SCOPED_TRACE(i);
    const TPuntVol& p = t->Punto(i);
    EXPECT_NEAR(p.Coord.Distancia(antes[size_t(i)].Coord, 0), 500.0, 1.0);
    EXPECT_LT(p.Coord.Latitud, antes[size_t(i)].Coord.Latitud);
    EXPECT_GT(p.Coord.Longitud, antes[size_t(i)].Coord.Longitud);
    EXPECT_FLOAT_EQ(p.Alt_GPS, antes[size_t(i)].Alt_GPS + 10.f);
    EXPECT_FLOAT_EQ(p.Alt_Baro, antes[size_t(i)].Alt_Baro + 20.f);
    EXPECT_DOUBLE_EQ(p.Hora.Diferencia(antes[size_t(i)].Hora).Seg, 30.0);
  }
  EXPECT_TRUE(t->Esta_Modificado());
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos + 1);
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos);
  sin_mover();
  visor_senderix::Pon_Pregunta_Desplazamiento(nullptr);
}

TEST_F(Elementos, StopMarksOnAnotherRecordersSignedFlightAskAndReachTheFile) {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i <= 12; ++i) p.push_back({i * 20.0, double(i)});
  TVolGPS* t = Track_Puntos(p);
  t->Fichero = TStringNomFitx(dir.File("vuelo.igc"));
  ASSERT_TRUE(visor.Anyade_Track(t));
  for (int respuesta : {plat::IDNO, plat::IDYES}) {
    SCOPED_TRACE(respuesta);
    t->IGC_Original = "AXXXABC Logger\r\n";
    t->Registro_G = "GREJNG";
    t->Firmado = true;
    t->Firma_Propia = false;
    t->Desmarca_Modificado();
    guion->Cajas.clear();
    guion->Respuestas_Caja = {respuesta};
    ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(790, t, 0, nullptr));
    ASSERT_EQ(guion->Cajas.size(), 1u);
    EXPECT_EQ(guion->Cajas[0].Texto, std::string("vuelo.igc: ") + Idioma_Vuelos.Texto(124));
    const bool si = respuesta == plat::IDYES;
    EXPECT_EQ(Iconos(*t, 0), si ? std::vector<std::string>{"start.bmp"} : std::vector<std::string>{});
    EXPECT_EQ(t->Esta_Modificado(), si);
    // Marked, the flight is written from its points: the kept text is gone.
    EXPECT_EQ(t->IGC_Original.Es_Vacia(), si);
    EXPECT_EQ(t->Registro_G.Es_Vacia(), si);
  }
}

}  // namespace
