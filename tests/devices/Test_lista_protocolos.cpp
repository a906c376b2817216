// The protocol list: the table's order, names, codes and answers, the
// stand-ins of protocols not built yet, registration, and a port slot's
// protocol from the configuration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Config_gps.h"
#include "Lista_protocolos.h"
#include "Protocolo_galileo.h"
#include "Test_util.h"

namespace {

TEST(ListaProtocolos, TheTableInOrder) {
  TListaProtocolos l;
  // An unfilled list has no current protocol, so the answer is null until Rellena runs.
  EXPECT_EQ(l.Protocolo_Actual(), nullptr);
  l.Rellena();
  // The second call checks that filling starts over: the count below must be 25 again, not 50.
  l.Rellena();
  ASSERT_EQ(l.Num_Elems(), 25);
  const char* nombres[25] = {"Auto-Detect", "Garmin", "MLR", "Magellan", "Suunto X9", "NMEA", "Sirf",
                             "Muzzy Logger", "GPS Tracklogger", "Aircotec TOP Navigator TNCOM",
                             "Aircotec Top Navigator PWC", "Aircotec XC Trainer MXP", "Log_It", "Renschler SOL",
                             "Brauniger IQ-Compeo", "Flytech 5030", "Digifly", "APRS", "MLR nmea mode",
                             "Kenwood nmea", "Brauniger Competition/IQ Vario", "Extern Source", "Silva",
                             "Vetra-Friends", "Vetra-Broadcast"};
  const char* codigos[25] = {"Auto", "GAR", "MLR", "MAG", "XXX", "NMEA", "Sirf", "MLR", "MLR", "ATN", "ATN", "ATN",
                             "MLR", "MLR", "BRA", "BRA", "DGR", "XXX", "MLR", "NMEA", "BRA", "XXX", "SIL",
                             "Friends", "Brod"};
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(l.Elem(i).Nombre().Texto(), nombres[i]);
    EXPECT_STREQ(l.Elem(i).Codigo().Texto(), codigos[i]);
  }
  // Both members point into the list itself, at its last row, so they are compared by address and
  // not by name.
  EXPECT_EQ(l.Protocolo_Servicio, &l.Elem(24));
  EXPECT_EQ(l.Protocolo_Broadcast, &l.Elem(24));
  // The lookup ignores case, since the row is spelled "Garmin". It gives the row's index, and -1
  // when no row has the name.
  EXPECT_EQ(l.Busca_Nombre("garmin"), 1);
  EXPECT_EQ(l.Busca_Nombre("Unknown"), -1);
}

TEST(ListaProtocolos, AnswersOfTheTable) {
  TListaProtocolos l;
  l.Rellena();
  // Capability slots 31-46 and 55 of a few rows, as the table gives them.
  auto capacidades = [](TProtocolo& p) {
    // Seventeen characters come out, one per question in the order asked, so a position in the
    // expected string names the question. In "01000000000000000" the lone 1 is second, which is
    // Puede_Tiempo_Real. A question added or moved here shifts every string in the cases below.
    std::string s;
    s += p.Puede_Pregunta_Version() ? '1' : '0';
    s += p.Puede_Tiempo_Real() ? '1' : '0';
    s += p.Puede_Recibir_Tracks() ? '1' : '0';
    s += p.Puede_Enviar_Tracks() ? '1' : '0';
    s += p.Puede_Enviar_Balizas() ? '1' : '0';
    s += p.Puede_Recibir_Balizas(nullptr) ? '1' : '0';
    s += p.Puede_Borrar_Tracks() ? '1' : '0';
    s += p.Puede_Borrar_Balizas() ? '1' : '0';
    s += p.Puede_Borrar_Rutas() ? '1' : '0';
    s += p.Puede_Poner_Nombre() ? '1' : '0';
    s += p.Puede_Apagar(nullptr) ? '1' : '0';
    s += p.Puede_Enviar_Ruta() ? '1' : '0';
    s += p.Puede_Recibir_Rutas() ? '1' : '0';
    s += p.Puede_Reservado() ? '1' : '0';
    s += p.Tiene_Panel_Control() ? '1' : '0';
    s += p.Puede_Dar_Hora() ? '1' : '0';
    s += p.Admite_USB() ? '1' : '0';
    return s;
  };
  struct Caso {
    int numero;
    const char* capacidades;
    int baudios;
    bool continuo, seleccionable, con_vuelo, pide_ruta;
  } casos[] = {
      {PROT_GARMIN, "11111100001111011", 9600, true, true, true, true},
      {PROT_MAGELLAN, "11111111100110011", -1, true, true, true, true},
      {PROT_SUUNTO, "00100100100110000", -1, false, true, true, false},
      {PROT_NMEA, "01001000000000010", -1, true, true, false, true},
      {PROT_GALILEO, "11101101100110110", 57600, true, true, true, true},
      {PROT_FLYTECH, "11101101100110110", 57600, true, true, true, true},
      {PROT_GRAVITER, "10100000010000100", 38400, true, true, true, true},
      {PROT_APRS, "01000000000000000", -1, true, true, true, true},
      {PROT_BRAUNIGER, "00100000000000000", 9600, true, true, false, true},
      {PROT_EXTERNO, "00000000000000000", -1, true, true, true, true},
      {PROT_VTR, "01000000000000010", -1, false, false, true, true},
  };
  for (const auto& c : casos) {
    TProtocolo& p = l.Elem(c.numero);
    SCOPED_TRACE(p.Nombre().Texto());
    EXPECT_EQ(capacidades(p), c.capacidades);
    EXPECT_EQ(p.Baudios_Defecto(nullptr, 0), c.baudios);
    EXPECT_EQ(p.Tiempo_Real_Continuo(), c.continuo);
    EXPECT_EQ(p.Seleccionable(), c.seleccionable);
    // The same column serves both questions, because Comprueba_Conexion is expected to answer as
    // Seleccionable does in each of these rows. PROT_VTR is the one case where both are false.
    EXPECT_EQ(p.Comprueba_Conexion(), c.seleccionable);
    EXPECT_EQ(p.Recibe_Balizas_Con_Vuelo(), c.con_vuelo);
    EXPECT_EQ(p.Pide_Numero_Ruta(), c.pide_ruta);
  }
  // The Galileo classes answer as their rows.
  for (int numero : {PROT_GALILEO, PROT_FLYTECH}) {
    // The cast gives the two branches the common type TProtocolo*. The object is then deleted
    // through that base pointer, which needs a virtual destructor there.
    std::unique_ptr<TProtocolo> real(numero == PROT_GALILEO ? new TProtocoloGalileo
                                                            : static_cast<TProtocolo*>(new TProtocoloFlytech5030));
    SCOPED_TRACE(real->Nombre().Texto());
    // The class and its row must agree on all seventeen answers, so a capability changed in one
    // has to be changed in the other too.
    EXPECT_EQ(capacidades(*real), capacidades(l.Elem(numero)));
    EXPECT_TRUE(real->Tiene_Panel_Control());
  }
  // Both flags start at the opposite of what is expected, so the checks fail if the call leaves
  // either one untouched.
  bool datum = false, geoide = true;
  l.Elem(PROT_APRS).Opciones_Puertos_Aux(datum, geoide);
  EXPECT_TRUE(datum);
  EXPECT_FALSE(geoide);
}

TEST(ListaProtocolos, StandInsFailEveryConnectionAndTransferNamingTheProtocol) {
  TListaProtocolos l;
  l.Rellena();
  // The clone belongs to the test, and the messages below show that it still carries the name of
  // the row it was copied from.
  std::unique_ptr<TProtocolo> garmin(l.Elem(PROT_GARMIN).Clona());
  DString version, a, b, c;
  TErrorPr e;
  // ConectaP reports failure through its return value and the error it fills in. Reintentable is
  // false, as trying again cannot help while the protocol is not there.
  EXPECT_FALSE(garmin->ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, b, c, true, e));
  EXPECT_STREQ(e.Mensaje.Texto(), "Device protocol not available yet: Garmin");
  EXPECT_FALSE(e.Reintentable);
  // Borra_Tracks has no error parameter, so its failure arrives as a thrown TErrorPr. FAIL()
  // catches the case where it returns normally.
  try {
    garmin->Borra_Tracks(nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "Device protocol not available yet: Garmin");
  }
  TVecDatosGPSActual v;
  // The same error object is passed again, so its message has to change from Garmin to NMEA.
  EXPECT_FALSE(l.Elem(PROT_NMEA).Pregunta_Datos_Actual(v, nullptr, nullptr, false, e, nullptr));
  EXPECT_STREQ(e.Mensaje.Texto(), "Device protocol not available yet: NMEA");
  EXPECT_STREQ(garmin->Nombre().Texto(), "Garmin");
}

// Clona is overridden so that a copy keeps this type; the inherited one could not create it.
// Answering true to Puede_Tiempo_Real gives the test a second mark to look for, besides the
// dynamic_cast.
class Prot_Registrado : public TProtocolo_Externo {
 public:
  TProtocolo* Clona() const override { return new Prot_Registrado(*this); }
  bool Puede_Tiempo_Real() override { return true; }
};

TEST(ListaProtocolos, ARegisteredClassTakesItsNumber) {
  // The registration has to come before Rellena, which consults it while filling the rows.
  Registra_Protocolo(PROT_SIRF, [] { return new Prot_Registrado; });
  TListaProtocolos l;
  l.Rellena();
  // A null factory withdraws the registration. It is shared by all lists, so leaving it in place
  // would change the lists of later tests. The list already filled keeps its object, as the next
  // checks show.
  Registra_Protocolo(PROT_SIRF, nullptr);
  EXPECT_NE(dynamic_cast<Prot_Registrado*>(&l.Elem(PROT_SIRF)), nullptr);
  EXPECT_TRUE(l.Elem(PROT_SIRF).Puede_Tiempo_Real());
  EXPECT_EQ(l.Num_Elems(), 25);
  // A list filled after the withdrawal gets its ordinary row for this number again.
  TListaProtocolos otra;
  otra.Rellena();
  EXPECT_EQ(dynamic_cast<Prot_Registrado*>(&otra.Elem(PROT_SIRF)), nullptr);
}

TEST(ListaProtocolos, APortSlotFindsItsProtocolInGpsIni) {
  test::Temp_Dir dir;
  // The folder is declared before the configuration, so it is destroyed after it.
  TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* antes = config;
  // The list reads the global configuration, which now points at a local object. Only EXPECT
  // checks are used until it is restored, since a failed ASSERT would return early and leave the
  // pointer dangling.
  config = &cfg;
  TListaProtocolos l;
  l.Rellena();
  EXPECT_EQ(l.Protocolo_Actual(), &l.Elem(0));  // no slot 0 configured
  // The third field is the protocol number and the ninth its name. A name wins over the number:
  // "garmin" with number 3 gives Garmin, and an unknown name gives row 0 without falling back to
  // 3. With no name the number decides, so 5 is NMEA, while 40 lies beyond the 25 rows and gives
  // row 0. A line cut after four fields gives row 0 as well, even with 5 in it.
  struct Caso {
    const char* linea;
    int protocolo;
  } casos[] = {
      {"1,0,3,-1,-2,-2,0,0.0,garmin,0", PROT_GARMIN},
      {"1,0,3,-1,-2,-2,0,0.0,Unknown,0", 0},
      {"1,0,5,-1,-2,-2,0,0.0", PROT_NMEA},
      {"1,0,40,-1,-2,-2,0,0.0", 0},
      {"1,0,5,-1", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea);
    // The same key is rewritten for each case, so Protocolo_Puerto must look the value up on each
    // call and not keep an earlier answer.
    cfg.Graba_Valor("Com", "config1", c.linea);
    EXPECT_EQ(l.Protocolo_Puerto(1), &l.Elem(c.protocolo));
  }
  config = antes;
}

}  // namespace
