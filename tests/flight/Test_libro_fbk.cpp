// Flight books (FBK) and the logbook's operations on them: fixtures written
// field by field from the file's layout, checked byte for byte after the
// logbook changed them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Dialogos_guion.h"
#include "Fichero_fbk.h"
#include "Fichero_qor_datos.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Punt_utm.h"
#include "Ruta.h"
#include "Vector_comandas.h"

namespace {

// ---------------------------------------------------------------- fixtures

void Entero(std::string& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}
void Float(std::string& b, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  Entero(b, int32_t(u));
}
void Real(std::string& b, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) b.push_back(char((u >> (8 * i)) & 0xFF));
}
void Texto(std::string& b, const std::string& t) {
  b.push_back(char(t.size() & 0xFF));
  b.push_back(char(t.size() >> 8));
  b += t;
  b.push_back('\0');
}
int32_t Entero_En(const std::string& b, size_t p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[p + size_t(i)]);
  return int32_t(v);
}

struct Registro {
  int id = 1;
  int numero = 1;
  int dia = 14, mes = 6, anyo = 2026, hora = 10, minuto = 0;
  float segundo = 0;
  double duracion = 600, acumulado = 600;
  std::string sitio = "Ager", comentario = "calm";
  double lineal = 12.5, total = 30.25;
  // Whatever the file says; -1: the block's own offset and length.
  int offset = -1, longitud = -1;
};

// A flight's track: a straight line north-east, one fix a second, on that
// day of June 2026.
std::unique_ptr<TVolGPS> Track_Dia(int dia, double lon, int puntos = 30) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, dia, 10, 0, 0);
  for (int i = 0; i < puntos; ++i) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(lon + i * 0.001, 42.0 + i * 0.0005, 1000 + i);
    p->Pon_Altitudes(1000 + i);
    p->Hora = hora;
    hora.Suma(TDifTemps(1));
    t->Inserta_Punto(p, -1, false);
  }
  t->Recalculate(true);
  return t;
}

std::string Texto_TRK(TVolGPS& t) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 100000);
  EXPECT_TRUE(t.Graba_TRK(f, nullptr));
  return std::string(f.Datos(), size_t(f.Tamano()));
}

// The marker, the TRK text and its end line.
std::string Bloque(int id, TVolGPS& t) { return "INITRACK " + std::to_string(id) + " \r\n " + Texto_TRK(t) + "F\r\n"; }

// A flight book of these records and blocks, the index in that version.
std::string Libro(int version, std::vector<std::pair<Registro, std::string>> vuelos) {
  std::string f;
  Entero(f, 7);  // version word: not read by the logbook
  Entero(f, 0);  // index position, filled below
  f.resize(48, 'x');
  for (auto& [r, b] : vuelos) {
    if (r.offset < 0) r.offset = int(f.size());
    if (r.longitud < 0) r.longitud = int(b.size());
    f += b;
  }
  const int32_t p = int32_t(f.size());
  for (int i = 0; i < 4; ++i) f[4 + size_t(i)] = char((uint32_t(p) >> (8 * i)) & 0xFF);
  Entero(f, int32_t(vuelos.size()));
  Entero(f, version);
  for (auto& [r, b] : vuelos) {
    Entero(f, r.id);
    Entero(f, r.offset);
    Entero(f, r.longitud);
    Entero(f, r.numero);
    for (int v : {r.dia, r.mes, r.anyo, r.hora, r.minuto}) Entero(f, v);
    Float(f, r.segundo);
    Real(f, r.duracion);
    Real(f, r.acumulado);
    Texto(f, r.sitio);
    Texto(f, r.comentario);
    if (version < 2) continue;
    for (int v : {-50, 300, 700, 450, 2100, 900}) Entero(f, v);
    Real(f, 3.5);
    Real(f, -2.5);
    Real(f, r.lineal);
    Real(f, r.total);
    Real(f, 55.0);
    Real(f, 30.0);
    Texto(f, "Anna");
    // Take-off at 1°E 42°N.
    TPuntoUTM u;
    EXPECT_TRUE(TPuntoCoord(1.0, 42.0, 1000).A_UTM(u, -1));
    Real(f, u.x);
    Real(f, u.y);
    Float(f, 1000.0f);
    f.push_back(char(u.Zona.Numero));
    f.push_back(u.Zona.Letra);
  }
  return f;
}

class LibroFBK : public logbook_test::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
  }
  void TearDown() override {
    plat::Set_Program_Folder(carpeta_);
    Base::TearDown();
  }
  // LOG.FBK of three flights on June 14, 15 and 16 (ids 1, 2, 3).
  std::string Tres_Vuelos(int version = 3) {
    std::vector<std::pair<Registro, std::string>> v;
    for (int i = 0; i < 3; ++i) {
      Registro r;
      r.id = i + 1;
      r.numero = i + 1;
      r.dia = 14 + i;
      auto t = Track_Dia(14 + i, 1.0 + i * 0.1, 30 + 10 * i);
      v.emplace_back(r, Bloque(r.id, *t));
    }
    const std::string f = dir_.File("LOG.FBK");
    test::Write_File(f, Libro(version, v));
    return f;
  }
  // The database template that the conversion copies.
  void Plantilla() {
    std::string error;
    ASSERT_TRUE(esquema_logbook::Crea_Fichero(dir_.File("template_logbook.dat").c_str(),
                                              esquema_logbook::Version_Actual, 0, error))
        << error;
  }
  std::string carpeta_;
};

// ---------------------------------------------------------------- reading

TEST_F(LibroFBK, AnEmptyBookHasItsIndexAt48AndTheDefaultOneIsMadeSo) {
  const std::string f = dir_.File("EMPTY.FBK");
  test::Write_File(f, Libro(3, {}));
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  EXPECT_EQ(libro.Num_Vuelos(), 0);
  EXPECT_EQ(libro.FBK.Posicion_Indice(), 48);
  EXPECT_STREQ(libro.Nombre_Mostrar.Texto(), "EMPTY.FBK");
  libro.Cierra();

  // With Logbook_Name empty the default book is FLYBOOK.FBK in the program
  // folder, made empty when first needed, and its name is kept.
  config->Logbook_Name.Set_Valor("");
  EXPECT_FALSE(TLibro_de_Vuelos::Existe_Fichero_Defecto());
  EXPECT_STREQ(config->Logbook_Name.Copia().Texto(), dir_.File("FLYBOOK.FBK").c_str());
  ASSERT_TRUE(libro.Asegura_Abierto(error)) << error.Texto();
  EXPECT_TRUE(libro.Abierto());
  std::string esperado;
  Entero(esperado, 1);
  Entero(esperado, 48);
  esperado.resize(48, '\0');
  Entero(esperado, 0);
  Entero(esperado, 3);
  EXPECT_EQ(test::Read_File(dir_.File("FLYBOOK.FBK")), esperado);

  // A missing or read-only book does not open.
  EXPECT_FALSE(libro.Abre(dir_.File("NONE.FBK").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Flying book file not found");
}

TEST_F(LibroFBK, IndexVersionsOneTwoAndThreeRead) {
  auto t = Track_Dia(20, 1.0, 30);
  const struct {
    int version;
    double lineal, total;  // as read, metres
    bool rehecho;          // the header comes from the track
  } casos[] = {{1, 0, 0, true}, {2, 12500, 30250, false}, {3, 12.5, 30.25, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.version);
    Registro r;
    r.id = 4;
    r.dia = 20;
    r.duracion = 9999;
    const std::string f = dir_.File("V" + std::to_string(c.version) + ".FBK");
    test::Write_File(f, Libro(c.version, {{r, Bloque(4, *t)}}));
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    ASSERT_EQ(libro.Num_Vuelos(), 1);
    const TCabeceraVol& v = libro.Vuelo(0);
    EXPECT_EQ(v.Id_Vuelo, 4);
    EXPECT_EQ(libro.Siguiente_Id, 5);
    EXPECT_STREQ(v.Sitio.Texto(), "Ager");
    if (c.rehecho) {
      EXPECT_EQ(v.Duracion.Segundos(), 29);
      EXPECT_GT(v.Distancia_Total, 100);
    } else {
      EXPECT_EQ(v.Duracion.Segundos(), 9999);
      EXPECT_DOUBLE_EQ(v.Distancia_Lineal, c.lineal);
      EXPECT_DOUBLE_EQ(v.Distancia_Total, c.total);
      EXPECT_EQ(v.Altura_Maxima, 2100);
      EXPECT_STREQ(v.Pasajero.Texto(), "Anna");
      EXPECT_NEAR(v.Punto_Despegue.Longitud, 1.0, 1e-4);
      EXPECT_NEAR(v.Punto_Despegue.Latitud, 42.0, 1e-3);
    }
    EXPECT_EQ(v.Despegue.Dia, 20);
    EXPECT_EQ(v.Despegue.Mes, 6);
  }
}

TEST_F(LibroFBK, BadEntriesAndMarkersAreCaught) {
  const std::string f = Tres_Vuelos();
  std::string bytes = test::Read_File(f);
  const int32_t p = Entero_En(bytes, 4);
  {
    // Flight 2's offset points past the index: only that flight is lost.
    std::vector<std::pair<Registro, std::string>> v;
    for (int i = 0; i < 3; ++i) {
      Registro r;
      r.id = i + 1;
      r.dia = 14 + i;
      if (i == 1) r.offset = 1 << 20;
      auto t = Track_Dia(14 + i, 1.0 + i * 0.1, 30 + 10 * i);
      v.emplace_back(r, Bloque(r.id, *t));
    }
    test::Write_File(f, Libro(3, v));
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    ASSERT_EQ(libro.Num_Vuelos(), 3);
    EXPECT_TRUE(libro.Vuelo(1).Datos_Ilegibles);
    TVolGPS t(nullptr);
    EXPECT_FALSE(libro.Lee_Track_Vuelo(1, t, error, nullptr));
    EXPECT_NE(std::string(error.Texto()).find("points outside"), std::string::npos) << error.Texto();
    for (int i : {0, 2}) {
      TVolGPS u(nullptr);
      EXPECT_TRUE(libro.Lee_Track_Vuelo(i, u, error, nullptr)) << error.Texto();
      EXPECT_EQ(u.Num_Puntos(), 30 + 10 * i);
    }
  }
  {
    // An index pointer past the file, or a block without its marker.
    std::string mal = bytes;
    const int32_t fuera = int32_t(mal.size()) + 5;
    std::memcpy(&mal[4], &fuera, 4);
    test::Write_File(f, mal);
    TLibro_de_Vuelos libro;
    DString error;
    EXPECT_FALSE(libro.Abre(f.c_str(), error));
    mal = bytes;
    mal[48] = 'X';
    test::Write_File(f, mal);
    EXPECT_FALSE(libro.Abre(f.c_str(), error));
    EXPECT_STREQ(error.Texto(), "Error 4 in FlightBook");
    EXPECT_EQ(libro.Num_Vuelos(), 0);
    EXPECT_FALSE(libro.FBK.Abierto());
  }
  {
    // A block whose TRK text lost its end.
    TLibro_de_Vuelos l0;
    DString error;
    test::Write_File(f, bytes);
    ASSERT_TRUE(l0.Abre(f.c_str(), error));
    l0.Cierra();
    auto t = Track_Dia(14, 1.0, 30);
    std::string texto = Texto_TRK(*t);
    Registro r;
    test::Write_File(f, Libro(3, {{r, "INITRACK 1 \r\n " + texto}}));
    TLibro_de_Vuelos libro;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    // In each language of the language file.
    for (const auto& [idioma, texto_error] : {std::pair{1, "Falta marcador de fin"}, std::pair{0, "End mark missing"}}) {
      ASSERT_TRUE(test::Pon_Idioma(idioma));
      TVolGPS u(nullptr);
      EXPECT_FALSE(libro.Lee_Track_Vuelo(0, u, error, nullptr));
      EXPECT_STREQ(error.Texto(), texto_error);
    }
  }
}

// ---------------------------------------------------------------- changes

TEST_F(LibroFBK, GrowingTheFirstOfThreeMovesTheOthersAndTheIndex) {
  const std::string f = Tres_Vuelos();
  const std::string antes = test::Read_File(f);
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  const int32_t p = libro.FBK.Posicion_Indice();
  std::vector<std::string> bloques;
  std::vector<int> offsets;
  for (int i = 0; i < 3; ++i) {
    const TCabeceraVol& v = libro.Vuelo(i);
    offsets.push_back(v.Offset_Datos);
    bloques.push_back(antes.substr(size_t(v.Offset_Datos), size_t(v.Longitud_Datos)));
  }
  ASSERT_TRUE(libro.Cambia_Tamanyo_Datos(0, libro.Vuelo(0).Longitud_Datos + 100, error)) << error.Texto();
  ASSERT_TRUE(libro.Graba_Indice(error)) << error.Texto();
  EXPECT_EQ(libro.FBK.Posicion_Indice(), p + 100);
  const std::string despues = test::Read_File(f);
  EXPECT_EQ(Entero_En(despues, 4), p + 100);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(libro.Vuelo(i).Offset_Datos, offsets[size_t(i)] + 100);
    EXPECT_EQ(despues.substr(size_t(offsets[size_t(i)] + 100), bloques[size_t(i)].size()), bloques[size_t(i)]);
  }
  // The first block keeps its bytes; the index follows the data and ends the file.
  EXPECT_EQ(despues.substr(48, bloques[0].size()), bloques[0]);
  EXPECT_EQ(despues.size(), size_t(p + 100) + (antes.size() - size_t(p)));
  // Shrinking it back gives the data it was, and the index where it was.
  ASSERT_TRUE(libro.Cambia_Tamanyo_Datos(0, int(bloques[0].size()), error));
  ASSERT_TRUE(libro.Graba_Indice(error));
  const std::string otra_vez = test::Read_File(f);
  EXPECT_EQ(Entero_En(otra_vez, 4), p);
  EXPECT_TRUE(otra_vez.compare(48, size_t(p - 48), antes, 48, size_t(p - 48)) == 0);
  EXPECT_EQ(otra_vez.size(), antes.size());
}

TEST_F(LibroFBK, FlightsAreAddedUpdatedRenumberedAndDeleted) {
  const std::string f = dir_.File("NEW.FBK");
  test::Write_File(f, Libro(3, {}));
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  libro.Siguiente_Id = 7;
  std::vector<std::unique_ptr<TVolGPS>> tracks;
  for (int i = 0; i < 3; ++i) {
    tracks.push_back(Track_Dia(10 + i, 1.0 + i * 0.1, 30 + 20 * i));
    int id = 0;
    ASSERT_TRUE(libro.Guarda_Track(*tracks.back(), error, id, true, true)) << error.Texto();
    EXPECT_EQ(id, 7 + i);
  }
  // The first flight's block is at 48 and begins with its marker and a blank.
  const std::string bytes = test::Read_File(f);
  EXPECT_EQ(libro.Vuelo(0).Offset_Datos, 48);
  EXPECT_EQ(bytes.substr(48, 15), "INITRACK 7 \r\n G");
  for (int i = 0; i < 3; ++i) {
    const TCabeceraVol& v = libro.Vuelo(i);
    EXPECT_EQ(bytes.substr(size_t(v.Offset_Datos), size_t(v.Longitud_Datos)), Bloque(v.Id_Vuelo, *tracks[size_t(i)]));
    EXPECT_EQ(v.Numero_Vuelo, i + 1);
    EXPECT_STREQ(tracks[size_t(i)]->Fichero.Texto(), ("FBK:" + f + "|" + std::to_string(7 + i)).c_str());
  }
  EXPECT_EQ(libro.Vuelo(2).Tiempo_Acumulado.Segundos(), 29 + 49 + 69);
  // A track that overlaps a flight is refused; its logbook track updates it.
  auto encima = Track_Dia(11, 3.0, 10);
  int id = 0;
  EXPECT_FALSE(libro.Guarda_Track(*encima, error, id, true, true));
  EXPECT_STREQ(error.Texto(), "There is already a flight in the logbook at the time of this track");
  EXPECT_EQ(libro.Num_Vuelos(), 3);
  DString aviso;
  encima->Fichero.Asigna("/x/over.igc");
  ASSERT_TRUE(libro.Avisa_Vuelo_Existente(*encima, aviso));
  EXPECT_STREQ(aviso.Texto(), "The track over.igc overlaps the flight of 11-06-26 in the logbook");
  TVolGPS leido(nullptr);
  ASSERT_TRUE(libro.Lee_Track_Vuelo(1, leido, error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Puntos(), 50);
  leido.Borra_Punto(49, true);
  ASSERT_TRUE(libro.Guarda_Track(leido, error, id, true, true)) << error.Texto();
  EXPECT_EQ(id, 8);
  EXPECT_EQ(libro.Vuelo(1).Duracion.Segundos(), 48);
  // Deleting the middle flight moves the last one down and renumbers it.
  ASSERT_TRUE(libro.Borra_Vuelo(1, error)) << error.Texto();
  libro.Cierra();
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 2);
  EXPECT_EQ(libro.Vuelo(1).Id_Vuelo, 9);
  EXPECT_EQ(libro.Vuelo(1).Numero_Vuelo, 2);
  EXPECT_EQ(libro.Vuelo(1).Tiempo_Acumulado.Segundos(), 29 + 69);
  EXPECT_EQ(libro.Vuelo(1).Offset_Datos, 48 + libro.Vuelo(0).Longitud_Datos);
  EXPECT_EQ(libro.Siguiente_Id, 10);
  TVolGPS ultimo(nullptr);
  ASSERT_TRUE(libro.Lee_Track_Vuelo(1, ultimo, error, nullptr)) << error.Texto();
  EXPECT_EQ(ultimo.Num_Puntos(), 70);
  // A name of a flight that is not there.
  EXPECT_FALSE(libro.Abre_Track(("FBK:" + f + "|8").c_str(), ultimo, error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Oppening Track: Track not found in the logbook nom=FBK:" + f + "|8");
  ultimo.Fichero.Asigna(("FBK:" + f + "|8").c_str());
  EXPECT_FALSE(libro.Guarda_Track(ultimo, error, id, true, true));
  EXPECT_EQ(std::string(error.Texto()), "Saving Track: Track not found in the logbook nom=FBK:" + f + "|8");
}

// The process stops, as a crash would, at the n-th step of that kind while
// a flight is added; the book must reopen with every flight it had before
// (or after) and each of their tracks must read.
int paso_corte = 0;
const char* tipo_corte = "";
void Corta(const char* paso) {
  if (std::strcmp(paso, tipo_corte) == 0 && --paso_corte == 0) _exit(0);
}

TEST_F(LibroFBK, AnInterruptedIndexWriteLeavesAWholeIndex) {
  const struct {
    const char* tipo;
    int n;
  } cortes[] = {{"indice", 1}, {"puntero", 1}, {"indice", 2}, {"puntero", 2}, {"indice", 3}};
  for (const auto& c : cortes) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.n));
    const std::string f = Tres_Vuelos();
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      paso_corte = c.n;
      tipo_corte = c.tipo;
      fbk::Pon_Corte(Corta);
      TLibro_de_Vuelos libro;
      DString error;
      if (!libro.Abre(f.c_str(), error)) _exit(2);
      auto t = Track_Dia(25, 2.0, 200);
      int id = 0;
      libro.Guarda_Track(*t, error, id, true, true);
      _exit(3);  // the cut never came
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0);
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    ASSERT_GE(libro.Num_Vuelos(), 3);
    for (int i = 0; i < libro.Num_Vuelos(); ++i) {
      TVolGPS t(nullptr);
      EXPECT_TRUE(libro.Lee_Track_Vuelo(i, t, error, nullptr)) << i << " " << error.Texto();
      EXPECT_EQ(t.Num_Puntos(), i < 3 ? 30 + 10 * i : 200);
    }
  }
}

// ---------------------------------------------------------------- databases

TEST_F(LibroFBK, TrackNamesDecideBetweenAddingAndUpdatingInADatabase) {
  const std::string f = Crea("LOG.MDB");
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  libro.Siguiente_Id = 5;
  auto t = Track_Dia(3, 1.0, 30);
  int id = 0;
  ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
  ASSERT_EQ(id, 5);
  // Another logbook's name: a new flight.
  auto otro = Track_Dia(4, 1.0, 30);
  otro->Fichero.Asigna((dir_.File("OTHER.MDB") + "|5").insert(0, "FBK:").c_str());
  ASSERT_TRUE(libro.Guarda_Track(*otro, error, id, true, true)) << error.Texto();
  EXPECT_EQ(id, 6);
  EXPECT_EQ(libro.Num_Vuelos(), 2);
  // This logbook's name: flight 5 is updated.
  auto mismo = Track_Dia(3, 1.0, 40);
  mismo->Fichero.Asigna(("FBK:" + f + "|5").c_str());
  ASSERT_TRUE(libro.Guarda_Track(*mismo, error, id, true, true)) << error.Texto();
  EXPECT_EQ(id, 5);
  EXPECT_EQ(libro.Num_Vuelos(), 2);
  EXPECT_EQ(libro.Vuelo(libro.Indice_Vuelo(5)).Duracion.Segundos(), 39);
  // No flight 7.
  mismo->Fichero.Asigna(("FBK:" + f + "|7").c_str());
  EXPECT_FALSE(libro.Guarda_Track(*mismo, error, id, true, true));
  EXPECT_EQ(std::string(error.Texto()), "Saving Track: Track not found in the logbook nom=FBK:" + f + "|7");
  // Read back after reopening.
  libro.Cierra();
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 2);
  TVolGPS leido(nullptr);
  ASSERT_TRUE(libro.Abre_Track(("FBK:" + f + "|5").c_str(), leido, error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Puntos(), 40);
}

TEST_F(LibroFBK, RenumberingADatabaseKeepsAccumulatedTimesWithinFiveSeconds) {
  const std::string f = Crea("REN.MDB");
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  for (int d : {5, 3, 4}) {
    auto t = Track_Dia(d, 1.0, 61);
    int id = 0;
    ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
  }
  // In take-off order: 60 s each.
  const int i3 = libro.Indice_Vuelo(2), i4 = libro.Indice_Vuelo(3);
  EXPECT_EQ(libro.Vuelo(i3).Numero_Vuelo, 1);
  EXPECT_EQ(libro.Vuelo(i4).Numero_Vuelo, 2);
  EXPECT_EQ(libro.Vuelo(i4).Tiempo_Acumulado.Segundos(), 120);
  libro.Vuelo(i4).Tiempo_Acumulado = TDifTemps(124);
  libro.Vuelo(i3).Tiempo_Acumulado = TDifTemps(66);
  libro.Renumera(0);
  EXPECT_EQ(libro.Vuelo(i4).Tiempo_Acumulado.Segundos(), 124);
  EXPECT_EQ(libro.Vuelo(i3).Tiempo_Acumulado.Segundos(), 60);
}

TEST_F(LibroFBK, ABookConvertsIntoADatabaseOnce) {
  const std::string f = Tres_Vuelos();
  Plantilla();
  const std::string mdb = dir_.File("LOG.MDB");
  // An existing database is never overwritten.
  test::Write_File(mdb, "x");
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  EXPECT_FALSE(libro.Convierte_A_MDB(error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error, the MDB file already exists");
  EXPECT_STREQ(libro.Fichero.Texto(), f.c_str());
  EXPECT_TRUE(libro.Es_Libro_FBK());
  std::remove(mdb.c_str());

  ASSERT_TRUE(libro.Convierte_A_MDB(error, nullptr)) << error.Texto();
  EXPECT_STREQ(libro.Fichero.Texto(), mdb.c_str());
  EXPECT_STREQ(libro.Nombre_Mostrar.Texto(), "LOG.MDB");
  EXPECT_FALSE(libro.Es_Libro_FBK());
  EXPECT_EQ(test::Read_File(f + ".BAK").substr(0, 4), std::string("\x07\0\0\0", 4));
  EXPECT_EQ(::access(f.c_str(), F_OK), -1);
  libro.Cierra();
  ASSERT_TRUE(libro.Abre(mdb.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 3);
  for (int i = 0; i < 3; ++i) {
    const int k = libro.Indice_Vuelo(i + 1);
    ASSERT_GE(k, 0);
    TVolGPS t(nullptr);
    ASSERT_TRUE(libro.Lee_Track_Vuelo(k, t, error, nullptr)) << error.Texto();
    EXPECT_EQ(t.Num_Puntos(), 30 + 10 * i);
    // The texts typed into the book survive: the tracks carry none.
    EXPECT_STREQ(libro.Vuelo(k).Sitio.Texto(), "Ager");
    EXPECT_STREQ(libro.Vuelo(k).Comentario.Texto(), "calm");
  }
  if (logbook_test::Hay_Sqlite3())
    EXPECT_EQ(logbook_test::Sql(mdb, "SELECT COUNT(*) FROM TablaVuelos", "-list"), "3\n");
}

TEST_F(LibroFBK, AFleetMobileHasOneFlightADay) {
  const std::string f = Tres_Vuelos();
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  const TTemps dia = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 9, 30, 0);
  TVolGPS live(nullptr);
  live.Es_Track_Movil = true;
  ASSERT_TRUE(libro.Abre_Track_Movil("M1", dia, live, error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 4);
  const int i = libro.Busca_Vuelo_Movil("M1", dia);
  ASSERT_GE(i, 0);
  const int id = libro.Vuelo(i).Id_Vuelo;
  EXPECT_EQ(libro.Vuelo(i).Despegue.Hora, 9);
  // The live track now names the flight, so saving it updates that flight.
  EXPECT_EQ(libro.Busca_Vuelo_Nombre(live.Fichero.Texto()), i) << live.Fichero.Texto();
  EXPECT_TRUE(live.Es_Track_Movil);

  struct Caso {
    const char* movil;
    TTemps dia;
    int vuelos;  // after asking
    bool mismo;  // the flight of M1 on July 1
  } casos[] = {
      {"M1", TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 23, 59, 0), 4, true},
      {"m1", dia, 5, false},
      {"M2", dia, 6, false},
      {"M1", TTempsUTC::TTempsUTC_Fecha(2026, 7, 2, 0, 0, 0), 7, false},
      {"M1", TTempsUTC::TTempsUTC_Fecha(2027, 7, 1, 9, 30, 0), 8, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.movil);
    TVolGPS t(nullptr);
    ASSERT_TRUE(libro.Abre_Track_Movil(c.movil, c.dia, t, error)) << error.Texto();
    EXPECT_EQ(libro.Num_Vuelos(), c.vuelos);
    const int k = libro.Busca_Vuelo_Movil(c.movil, c.dia);
    ASSERT_GE(k, 0);
    EXPECT_EQ(libro.Vuelo(k).Id_Vuelo == id, c.mismo);
  }
  EXPECT_EQ(libro.Busca_Vuelo_Movil("M3", dia), -1);
  // The flights were written: they are there after reopening (a flight
  // book's index has no mobile field; a database keeps it).
  libro.Cierra();
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  EXPECT_EQ(libro.Num_Vuelos(), 8);
}

TEST_F(LibroFBK, ATrackDroppedOnTheLogbookBecomesAFlightAndIsDeleted) {
  const std::string f = Tres_Vuelos();
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  std::vector<int> avisos;
  TLibro_de_Vuelos::Pon_Aviso_Cambio([&](int id) { avisos.push_back(id); });
  auto guion = std::make_shared<test::Dialogos_Guion>();
  auto antes = plat::Set_Dialog_Handler(guion);

  auto t = Track_Dia(20, 1.0, 30);
  TRuta ruta(nullptr);
  EXPECT_FALSE(libro.Acepta_Elemento(t.get(), false));
  EXPECT_TRUE(libro.Acepta_Elemento(t.get(), true));
  EXPECT_FALSE(libro.Acepta_Elemento(&ruta, true));
  EXPECT_EQ(libro.Anyade_Elemento(&ruta, 0), 0);
  // Stored, then deleted by the logbook: the sanitizer reports it otherwise.
  EXPECT_EQ(libro.Anyade_Elemento(t.release(), 0), 1);
  ASSERT_EQ(libro.Num_Vuelos(), 4);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(libro.Vuelo(libro.Indice_Vuelo(avisos[0])).Despegue.Dia, 20);
  EXPECT_TRUE(guion->Cajas.empty());
  // A track over an existing flight is refused with the reason, and stays the caller's.
  auto solapa = Track_Dia(14, 1.0, 30);
  EXPECT_EQ(libro.Anyade_Elemento(solapa.get(), 0), 0);
  EXPECT_EQ(libro.Num_Vuelos(), 4);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_FALSE(guion->Cajas[0].Texto.empty());
  EXPECT_EQ(solapa->Num_Puntos(), 30);

  plat::Set_Dialog_Handler(antes);
  TLibro_de_Vuelos::Pon_Aviso_Cambio(nullptr);
}

// Cancels once the given number of flights is converted.
class TMonitorCorta : public TMonitorProc {
 public:
  explicit TMonitorCorta(int n) : n_(n) {}
  void Refresca() override {
    if (Posicion.load() >= n_) Flag_Cancelado = true;
  }

 private:
  int n_;
};

TEST_F(LibroFBK, AConversionThatStopsKeepsWhatItConverted) {
  const std::string f = Tres_Vuelos();
  Plantilla();
  const std::string mdb = dir_.File("LOG.MDB");
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error));
  TMonitorCorta monitor(2);
  EXPECT_FALSE(libro.Convierte_A_MDB(error, &monitor));
  EXPECT_STREQ(error.Texto(), "Canceled!");
  libro.Cierra();
  // The flight book is untouched under its own name.
  EXPECT_EQ(::access(f.c_str(), F_OK), 0);
  EXPECT_EQ(::access((f + ".BAK").c_str(), F_OK), -1);
  // Every header and the two tracks converted before the stop are in the
  // database, whatever the writes' batching.
  ASSERT_TRUE(libro.Abre(mdb.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 3);
  int con_track = 0;
  for (int i = 0; i < 3; ++i) {
    TVolGPS t(nullptr);
    DString e;
    if (libro.Lee_Track_Vuelo(i, t, e, nullptr) && t.Num_Puntos() > 0) ++con_track;
  }
  EXPECT_EQ(con_track, 2);
  if (logbook_test::Hay_Sqlite3())
    EXPECT_EQ(logbook_test::Sql(mdb, "SELECT COUNT(*) FROM TablaVuelos WHERE length(FicheroVuelo) > 0", "-list"), "2\n");
}

}  // namespace

namespace {

// ---------------------------------------------------------------- GPX logbooks

TEST_F(LibroFBK, AGpxLogbookListsItsFlightsAndRefusesChanges) {
  const std::string gpx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<gpx version=\"1.1\" creator=\"other\">\n"
      " <trk><name>trailhubtrack</name><desc>thermal day</desc><trkseg>\n"
      "  <trkpt lat=\"42.000000\" lon=\"1.000000\"><ele>1000.0</ele><time>2026-06-14T10:00:00Z</time></trkpt>\n"
      "  <trkpt lat=\"42.010000\" lon=\"1.020000\"><ele>1200.0</ele><time>2026-06-14T10:10:00Z</time></trkpt>\n"
      " </trkseg><vevedodirizu place=\"Ager\" real_dist=\"25000.0\" opt_dist=\"18000.0\" pilot=\"Joan\">"
      "<url>2026/f1.zip</url><starttime>2026-06-14T12:00:00Z</starttime><duration>600.0</duration>"
      "</vevedodirizu></trk>\n"
      " <trk><name>trailhubtrack</name><desc></desc><trkseg></trkseg>"
      "<vevedodirizu place=\"Organya\" real_dist=\"0.0\" opt_dist=\"0.0\" pilot=\"Anna\"><url></url>"
      "<starttime>2026-06-15T11:00:00Z</starttime><duration>60.0</duration></vevedodirizu></trk>\n"
      "</gpx>\n";
  const std::string f = dir_.File("flights.gpx");
  test::Write_File(f, gpx);
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  EXPECT_TRUE(libro.Es_Libro_GPX());
  EXPECT_FALSE(libro.Es_Libro_FBK());
  ASSERT_EQ(libro.Num_Vuelos(), 2);
  EXPECT_EQ(libro.Vuelo(0).Id_Vuelo, 1);
  EXPECT_EQ(libro.Vuelo(1).Id_Vuelo, 2);
  EXPECT_EQ(libro.Siguiente_Id, 3);
  EXPECT_STREQ(libro.Vuelo(0).Sitio.Texto(), "Ager");
  EXPECT_STREQ(libro.Vuelo(0).Comentario.Texto(), "thermal day");
  EXPECT_STREQ(libro.Vuelo(0).Url_Servidor.Texto(), "2026/f1.zip");
  EXPECT_EQ(libro.Vuelo(0).Num_Muestras, 2);
  EXPECT_NEAR(libro.Vuelo(0).Muestras.Elem(1).Coord.Longitud, 1.02, 1e-9);
  EXPECT_EQ(libro.Vuelo(0).Duracion.Segundos(), 600);
  EXPECT_EQ(libro.Vuelo(1).Despegue.Dia, 15);
  // Nothing can be stored in it: the edit would be lost.
  auto t = Track_Dia(20, 1.0, 30);
  int id = 0;
  EXPECT_FALSE(libro.Guarda_Track(*t, error, id, true, true));
  EXPECT_NE(std::string(error.Texto()).find("cannot be changed"), std::string::npos) << error.Texto();
  error.Vacia();
  EXPECT_FALSE(libro.Borra_Vuelo(0, error));
  EXPECT_NE(std::string(error.Texto()).find("cannot be changed"), std::string::npos) << error.Texto();
  error.Vacia();
  EXPECT_FALSE(libro.Actualiza_Vuelo(0, *t, error, true, true));
  EXPECT_NE(std::string(error.Texto()).find("cannot be changed"), std::string::npos) << error.Texto();
  EXPECT_EQ(libro.Num_Vuelos(), 2);
  EXPECT_STREQ(libro.Vuelo(0).Sitio.Texto(), "Ager");
  EXPECT_EQ(test::Read_File(f), gpx);
  // The logbook's own element answers.
  DString nombre, icono;
  libro.Nombre(nombre);
  EXPECT_STREQ(nombre.Texto(), "flights.gpx");
  int n = 0;
  libro.Icono(n, icono);
  EXPECT_EQ(n, 14);
  TVectorComandas comandas;
  ASSERT_TRUE(libro.Crea_Menu_Contextual(comandas, 0));
  ASSERT_EQ(comandas.Num_Elems(), 10);
  EXPECT_EQ(comandas.Elem(0).Id, 1203);
  EXPECT_EQ(comandas.Elem(4).Id, 1207);
}

}  // namespace
