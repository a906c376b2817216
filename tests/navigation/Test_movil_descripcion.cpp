// The mobile's name, its description text, the field updates received inside
// fixes (files only by their name in the icons folder) and the editable
// fields with the state sent to the live-tracking service's port.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Control_flota.h"
#include "Dib_formato.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Lista_protocolos.h"
#include "Plat_folders.h"
#include "Protocolo_nmea.h"
#include "Registro_formatos.h"
#include "Test_util.h"
#include "Valor_campo.h"

namespace {

namespace fs = std::filesystem;

// The live-tracking protocol: counts the states sent and the mobile sent.
class Protocolo_Estado : public TProtocolo {
 public:
  // The first text is the name that the last test writes into Nombre_Protocolo of port 2, and the
  // list finds this protocol by it. Changing it here without changing it there would make every
  // count of sent states stay at zero.
  Protocolo_Estado() : TProtocolo("Prueba estado movil", "PEM") {}
  TProtocolo* Clona() const override { return new Protocolo_Estado; }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  // Only the fact that a port came is kept, while the mobile is kept as a bare pointer. It is
  // meant for comparing, since the fleet that owns the mobile may be gone later.
  void Envia_Estado_Movil(TMovil* movil, TPuertoCom* puerto) override {
    ++envios;
    ultimo = movil;
    con_puerto = puerto != nullptr;
  }
  int envios = 0;
  TMovil* ultimo = nullptr;
  bool con_puerto = false;
};

TDatosGPSActual Fix(const char* id, int n) {
  TDatosGPSActual d;
  TPuntoCoord c(2.0, 41.5 + n * 1e-4, 300.f);
  d.Coord = c;
  d.Alt_GPS = 300.f;
  d.Hora.Pon_Ahora();
  d.Hora.Resta(TDifTemps(100 - n));
  d.Fix = true;
  d.Id_Movil = id;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

// Gives each test its own configuration and program folder, both inside a temporary folder, and
// puts the former globals back at the end. The members are destroyed in reverse order, so the
// configuration goes while its folder still exists.
class MovilDescripcion : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Formatos_GPS();
    // The former pointer is kept before config is replaced, because TearDown has nothing else to
    // restore it from.
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    config->GPRS_Sending_Nick.Set_Valor("Yo");
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    iconos_ = fs::path(carpeta_.Path()) / "symbols" / "movingmap";
    // The output stream in Escribe creates files but no folders, so this has to come before the
    // two pictures.
    fs::create_directories(iconos_);
    Escribe(iconos_ / "bus.bmp");
    Escribe(iconos_ / "foto.bmp");
  }
  void TearDown() override {
    // The global must stop pointing at cfg_ here, since the fixture's destructor frees that object
    // right after.
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }
  // A 2 x 2 picture, 24 bits, as BMP files are.
  static void Escribe(const fs::path& p) {
    const uint8_t cabecera[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                  2,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0,
                                  0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A row of two 24-bit pixels takes 6 bytes and BMP pads rows to a multiple of four, so the two
    // rows need 16 bytes.
    const uint8_t pixeles[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(cabecera), sizeof cabecera);
    f.write(reinterpret_cast<const char*>(pixeles), sizeof pixeles);
  }
  // A fleet member A1 with its recording track.
  TDatosMovilMovingMap& Miembro(TControlFlota& f) {
    // The checks are EXPECT because the ASSERT macros only work in functions that return void, and
    // this one returns a reference. The reference belongs to the fleet, so it must not be used
    // after f is destroyed.
    EXPECT_TRUE(f.Anyade_Dato_Movil(0, Fix("A1", 0)));
    TDatosMovilMovingMap* m = f.Busca_Movil_Nombre("A1");
    EXPECT_NE(m, nullptr);
    EXPECT_NE(m->Track, nullptr);
    return *m;
  }

  test::Temp_Dir carpeta_;
  fs::path iconos_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
};

// The text starts with "previo|" so that the comparisons also show that Escribe_Descripcion
// appends to what is there and does not replace it.
std::string Descripcion(TDatosMovilMovingMap& m) {
  DString d("previo|");
  m.Escribe_Descripcion(d);
  return d.Texto();
}

TEST_F(MovilDescripcion, DescriptionTextListsTheSetFieldsInOrder) {
  TControlFlota f(nullptr);
  TDatosMovilMovingMap& m = Miembro(f);
  m.Alias = "Bus";
  m.Track->Color = TColorIG(uint32_t(255));
  m.Fichero_Icono = TStringNomFitx("C:\\icons\\bus.bmp");
  // The format is "A", the identifier and "*", then one "X<field>=<value>*" per item. Fields not
  // set, such as Matricula here, leave no item at all. The icon's folder is cut off although it is
  // written with backslashes.
  EXPECT_EQ(Descripcion(m), "previo|AA1*X904=Bus*X906=255*X903=bus.bmp*");

  // Every item, in the fixed order; the picture keeps its folder, the icons
  // do not.
  m.Matricula = "B-1234";
  m.Email = "a@b.c";
  m.Track->Fichero_Icono_3D = TStringNomFitx("/objetos/bus3d.obj");
  // The colour is written in decimal: 0xFF8000 is 255 * 65536 + 128 * 256 = 16744448.
  m.Track->Color = TColorIG(uint32_t(0xFF8000));
  m.Fichero_Foto = TStringNomFitx("/fotos/foto.bmp");
  m.Canal = "c1";
  m.Flota = "norte";
  EXPECT_EQ(Descripcion(m),
            "previo|AA1*X904=Bus*X905=B-1234*X906=16744448*X907=a@b.c*X903=bus.bmp*X170=bus3d.obj*"
            "X87=/fotos/foto.bmp*X611=c1*X612=norte*");

  // Without a recording track neither colour nor 3D icon; the own receiver
  // writes an empty identifier.
  TDatosMovilMovingMap solo(nullptr);
  EXPECT_EQ(Descripcion(solo), "previo|A*");
}

// The own receiver's name depends on how many mobiles there are: "GPS" while it is alone, "MyGPS:
// " and the sending nickname once A1 has joined. A member shows its alias, or its identifier while
// the alias is empty.
TEST_F(MovilDescripcion, NameOfMembersAndOfTheOwnReceiver) {
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  TDatosMovilMovingMap* propio = f.Movil_Propio();
  ASSERT_NE(propio, nullptr);
  DString n;
  propio->Nombre(n);
  EXPECT_STREQ(n.Texto(), "GPS");

  // The pointer propio was taken before A1 is added and is used again below, so the test relies on
  // the fleet keeping its mobiles in place when it grows.
  TDatosMovilMovingMap& a1 = Miembro(f);
  propio->Nombre(n);
  EXPECT_STREQ(n.Texto(), "MyGPS: Yo");
  a1.Nombre(n);
  EXPECT_STREQ(n.Texto(), "A1");
  a1.Alias = "Bus";
  a1.Nombre(n);
  EXPECT_STREQ(n.Texto(), "Bus");
}

TEST_F(MovilDescripcion, EditableFieldsOfMembersAndOfTheOwnReceiver) {
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  TDatosMovilMovingMap& propio = *f.Movil_Propio();
  TDatosMovilMovingMap& a1 = Miembro(f);
  struct Caso {
    int id;
    bool miembro, propio;
  };
  // The columns are the field, whether a member may edit it and whether the own receiver may.
  // Fields 905 and 907 are the ones that differ: only the own receiver may change them.
  const Caso casos[] = {{170, true, true},  {87, true, true},   {611, true, true},  {612, true, true},
                        {903, true, true},  {904, true, true},  {906, true, true},  {905, false, true},
                        {907, false, true}, {908, false, false}, {1, false, false}, {602, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(a1.Es_Campo_Editable(c.id), c.miembro);
    EXPECT_EQ(propio.Es_Campo_Editable(c.id), c.propio);
  }
}

TEST_F(MovilDescripcion, ReceivedUpdatesChangeTheirFieldOnly) {
  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  TDatosMovilMovingMap& m = Miembro(f);
  m.Track->Color = TColorIG(uint32_t(255));

  // A new alias also becomes the title of the recording track. The nickname in the configuration
  // must stay "Yo", because the alias received belongs to a member and not to the own receiver.
  m.Aplica_Campo_Remoto("MvnMap:904=Truck");
  EXPECT_STREQ(m.Alias.Texto(), "Truck");
  EXPECT_STREQ(m.Track->Titulo.Texto(), "Truck");
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "Yo");

  struct Caso {
    const char* texto;
    const char* alias;
    uint32_t color;
    const char* canal;
  };
  // The cases run in order on the same mobile, so each row lists the whole state left by the rows
  // before it. The colour goes from 255 to 65280 and then to 0, as an empty number reads as 0, and
  // it stays 0 in the later rows.
  const Caso casos[] = {
      {"MvnMap:904Truck2", "Truck", 255, ""},  // no "=": nothing
      {"904=Truck2", "Truck", 255, ""},        // the first seven characters are the service's
      {"MvnMap:x4=Truck2", "Truck", 255, ""},  // not a field id
      {"MvnMap:906=65280", "Truck", 65280, ""},
      {"MvnMap:906=", "Truck", 0, ""},
      {"MvnMap:611=c=2", "Truck", 0, "c=2"},   // split at the first "="
      {"MvnMap:999=x", "Truck", 0, "c=2"},     // unknown field
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    m.Aplica_Campo_Remoto(c.texto);
    // All three fields are compared after every message, so an update that touched a second field
    // would show up here.
    EXPECT_STREQ(m.Alias.Texto(), c.alias);
    EXPECT_EQ(m.Track->Color.valor, c.color);
    EXPECT_STREQ(m.Canal.Texto(), c.canal);
  }
  m.Aplica_Campo_Remoto("MvnMap:905=B-1");
  m.Aplica_Campo_Remoto("MvnMap:907=x@y.z");
  m.Aplica_Campo_Remoto("MvnMap:612=norte");
  EXPECT_STREQ(m.Matricula.Texto(), "B-1");
  EXPECT_STREQ(m.Email.Texto(), "x@y.z");
  EXPECT_STREQ(m.Flota.Texto(), "norte");

  // Through the fleet: the service message of a fix is applied.
  TDatosGPSActual d = Fix("A1", 1);
  d.Textos[TEXTO_SERVICIO] = "MvnMap:904=Van";
  f.Anyade_Dato_Movil(0, d);
  EXPECT_STREQ(m.Alias.Texto(), "Van");
}

// A peer names files: only their name, only from the icons folder, never a
// device, a FIFO or a path elsewhere.
TEST_F(MovilDescripcion, ReceivedFilesAreTakenByNameFromTheIconsFolder) {
  TControlFlota f(nullptr);
  TDatosMovilMovingMap& m = Miembro(f);
  // This is a readable picture one level above the program's symbols folder, so its refusal below
  // is due to where it lies and not to what it holds.
  const fs::path fuera = fs::path(carpeta_.Path()) / "fuera.bmp";
  Escribe(fuera);
  // Opening a FIFO that has no writer blocks, so code that opened the file before checking its
  // type would hang the test here.
  ASSERT_EQ(mkfifo((iconos_ / "cola.bmp").c_str(), 0600), 0);
  // A folder with a picture's name: that the name exists is not enough, it must be a file.
  fs::create_directories(iconos_ / "carpeta.bmp");

  // The field starts with a name, so a refused message shows as an unchanged value and can't be
  // confused with an empty one.
  m.Fichero_Icono = TStringNomFitx("A1_red.bmp");
  struct Caso {
    const char* texto;
    const char* icono;
  };
  // What follows the last slash or backslash is looked up in the icons folder. "/dev/zero" becomes
  // "zero", which is not there, while "C:\\icons\\bus.bmp" becomes "bus.bmp", which is. Refused
  // rows come first because the last two change the value.
  const Caso iconos[] = {
      {"MvnMap:903=/dev/zero", "A1_red.bmp"},
      {"MvnMap:903=../../../etc/passwd", "A1_red.bmp"},
      {"MvnMap:903=cola.bmp", "A1_red.bmp"},
      {"MvnMap:903=carpeta.bmp", "A1_red.bmp"},
      {"MvnMap:903=..", "A1_red.bmp"},
      {"MvnMap:903=", "A1_red.bmp"},
      {"MvnMap:903=fuera.bmp", "A1_red.bmp"},
      {"MvnMap:903=C:\\icons\\bus.bmp", "bus.bmp"},
      {"MvnMap:903=/somewhere/else/foto.bmp", "foto.bmp"},
  };
  for (const Caso& c : iconos) {
    SCOPED_TRACE(c.texto);
    m.Aplica_Campo_Remoto(c.texto);
    EXPECT_STREQ(m.Fichero_Icono.Texto(), c.icono);
  }

  const std::string foto = (iconos_ / "foto.bmp").string();
  const char* rechazadas[] = {"MvnMap:87=/dev/zero", "MvnMap:87=cola.bmp", "MvnMap:87=" , "MvnMap:87=fuera.bmp"};
  for (const char* t : rechazadas) {
    SCOPED_TRACE(t);
    m.Aplica_Campo_Remoto(t);
    EXPECT_TRUE(m.Fichero_Foto.Es_Vacio());
    EXPECT_EQ(m.Foto, nullptr);
  }
  m.Aplica_Campo_Remoto(("MvnMap:87=" + fuera.parent_path().string() + "/sub/foto.bmp").c_str());
  // The folder "sub" doesn't exist, so only the name can have been used. Unlike the icon, which
  // keeps a bare name, the photo keeps the full path of the file found.
  EXPECT_STREQ(m.Fichero_Foto.Texto(), foto.c_str());
  ASSERT_NE(m.Foto, nullptr);
  // The width is that of the picture Escribe makes, so the file has really been read.
  EXPECT_EQ(m.Foto->Ancho(), 2);
  // An address is never downloaded: its name is looked up here.
  m.Fichero_Foto = TStringNomFitx();
  // The field was emptied just before, so the path seen afterwards must come from this message and
  // not from the previous one.
  m.Aplica_Campo_Remoto("MvnMap:87=http://ejemplo.invalid/fotos/foto.bmp");
  EXPECT_STREQ(m.Fichero_Foto.Texto(), foto.c_str());

  // The 3D icon loses its folder like the others but is not looked up: no avion.obj exists in the
  // icons folder and the name is still taken.
  m.Aplica_Campo_Remoto("MvnMap:170=C:\\objetos\\avion.obj");
  EXPECT_STREQ(m.Track->Fichero_Icono_3D.Texto(), "avion.obj");
}

// A state goes out when the configuration has a port 2 and the list holds the protocol which that
// port names. The test edits fields with neither, then with both, and at last with an unknown
// protocol name.
TEST_F(MovilDescripcion, EditingAFieldSendsTheStateToTheServicePort) {
  Registra_Protocolos_NMEA();
  TListaProtocolos& lista = Lista_Protocolos();
  lista.Rellena();
  // The list keeps this very object and the test goes on reading its counters, so the sends must
  // reach it and not a clone.
  auto* protocolo = new Protocolo_Estado;
  const int indice = lista.Inserta(protocolo);
  // Takes the protocol out of the list and frees it, also when an ASSERT ends the test early. It
  // is declared before the fleet, so it is destroyed after it and the protocol outlives the
  // mobiles that may use it.
  struct Retira {
    TListaProtocolos& lista;
    int indice;
    ~Retira() { delete lista.Quita_Elem(indice); }
  } retira{lista, indice};

  TControlFlota f(nullptr);
  ASSERT_TRUE(f.Anyade_Dato_Movil(0, Fix("", 0)));
  TDatosMovilMovingMap& propio = *f.Movil_Propio();
  TDatosMovilMovingMap& m = Miembro(f);

  // No port 2 configured: nothing is sent.
  m.Asigna_Val_Campo_Texto(611, "c1", 0);
  EXPECT_STREQ(m.Canal.Texto(), "c1");
  EXPECT_EQ(protocolo->envios, 0);

  // Ports are appended as NMEA fillers until number 2 exists, and only then does that one get the
  // counting protocol.
  TConfigPuerto p;
  p.Nombre_Protocolo = "NMEA";
  while (!config->Puertos.Existe(2)) config->Puertos.Inserta(p, config->Puertos.Num());
  p.Nombre_Protocolo = "Prueba estado movil";
  config->Puertos.Pon_Puerto(2, p);

  m.Asigna_Val_Campo_Texto(906, "65280", 0);
  EXPECT_EQ(m.Track->Color.valor, 65280u);
  EXPECT_EQ(protocolo->envios, 1);
  EXPECT_EQ(protocolo->ultimo, static_cast<TMovil*>(&m));
  EXPECT_TRUE(protocolo->con_puerto);

  // Slot 30 goes through the text setter.
  TValCampo v;
  v.Texto = "B-7";
  propio.Asigna_Val_Campo(905, v);
  EXPECT_STREQ(propio.Matricula.Texto(), "B-7");
  EXPECT_EQ(protocolo->envios, 2);

  // The own receiver's alias among several mobiles is the sending nickname.
  propio.Asigna_Val_Campo_Texto(904, "Nuevo", 0);
  // The same field has two targets: for the own receiver among several mobiles it changes the
  // configuration, while the member's alias set below leaves "Nuevo" there.
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "Nuevo");
  EXPECT_STREQ(propio.Track->Titulo.Texto(), "Nuevo");
  m.Asigna_Val_Campo_Texto(904, "Bus", 0);
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "Nuevo");

  // A picture set with a number below -0.5 ends before the state is sent; a
  // picture that cannot be read leaves none.
  const int antes = protocolo->envios;
  const std::string foto = (iconos_ / "foto.bmp").string();
  m.Asigna_Val_Campo_Texto(87, foto.c_str(), -1);
  EXPECT_STREQ(m.Fichero_Foto.Texto(), foto.c_str());
  EXPECT_NE(m.Foto, nullptr);
  EXPECT_EQ(protocolo->envios, antes);
  const std::string roto = (iconos_ / "roto.bmp").string();
  // The temporary stream is closed at the end of this statement, so the two bytes are on disk
  // before the picture is read.
  std::ofstream(roto) << "BM";
  m.Asigna_Val_Campo_Texto(87, roto.c_str(), 0);
  EXPECT_STREQ(m.Fichero_Foto.Texto(), roto.c_str());
  // The earlier photo must be gone: the new path is kept even without a picture, and the state is
  // still sent.
  EXPECT_EQ(m.Foto, nullptr);
  EXPECT_EQ(protocolo->envios, antes + 1);

  // A protocol name the list does not hold sends nothing.
  p.Nombre_Protocolo = "No existe";
  config->Puertos.Pon_Puerto(2, p);
  m.Asigna_Val_Campo_Texto(612, "sur", 0);
  EXPECT_STREQ(m.Flota.Texto(), "sur");
  EXPECT_EQ(protocolo->envios, antes + 1);
}

}  // namespace
