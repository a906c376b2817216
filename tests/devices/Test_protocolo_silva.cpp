// The Silva protocol's identification and data requests on a port in memory.
#include <gtest/gtest.h>

#include <string>

#include "Balizas.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_silva.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

// Fixture shared by the Silva tests. SetUp puts the in-memory channel in place before port 0 is
// opened, so the open already meets it. e_ stays shared with the channel, which lets a test queue
// arrivals and read back what was written.
class Silva : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 4800, true));
  }
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  TPuertoCom p_;
  TProtocoloSilva silva_;
};

TEST_F(Silva, IdentificationTakesTheWholePsildidLine) {
  const std::string respuesta = kit::Linea_NMEA("PSILDID,SILVA MULTI-NAVIGATOR,2.10");
  // Two near misses come first: one where PSILDID is not at the start of the sentence, and one
  // with a single field. The version must come from the third line.
  e_->llegadas.push_back({40, kit::Linea_NMEA("GPSILDID,A,B") + kit::Linea_NMEA("PSILDID,1") + respuesta});
  DString v, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(silva_.ConectaP(nullptr, &p_, v, nullptr, nullptr, 0, a, b, c, true, e)) << e.Mensaje.Texto();
  EXPECT_EQ(std::string(v.Texto()), respuesta.substr(0, respuesta.size() - 1));  // up to its LF
  EXPECT_EQ(e_->escrito, kit::Linea_NMEA("PSILSID"));
}

TEST_F(Silva, TwentyOtherLinesEndTheIdentification) {
  std::string otras;
  for (int i = 0; i < 20; ++i) otras += kit::Linea_NMEA("PSILDID,1");
  e_->llegadas.push_back({10, otras + kit::Linea_NMEA("PSILDID,SILVA,1")});
  DString v, a, b, c;
  try {
    silva_.Pregunta_Version(nullptr, v, &p_, nullptr, nullptr, true, a, b, c, 0);
    FAIL() << v.Texto();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "Silva: Not reveived PSILDID packet");
    EXPECT_FALSE(x.Reintentable);
  }
  // A cancelled identification returns without a version and without an error.
  volatile bool cancela = true;
  DString w;
  silva_.Pregunta_Version(nullptr, w, &p_, nullptr, &cancela, true, a, b, c, 0);
  EXPECT_STREQ(w.Texto(), "");
}

TEST_F(Silva, DownloadsOnlyAskForTheData) {
  VectorP<TVolGPS> tracks(1, 1, true);
  silva_.Recibe_Tracks(nullptr, tracks, &p_, nullptr, false, -1);
  EXPECT_EQ(e_->escrito, kit::Linea_NMEA("PSILNPP,"));
  TBalizas b(nullptr);
  silva_.Recibe_Balizas(nullptr, b, &p_, nullptr);
  // escrito accumulates over both calls, so the waypoint request shows up as a second copy of the
  // same sentence.
  EXPECT_EQ(e_->escrito, kit::Linea_NMEA("PSILNPP,") + kit::Linea_NMEA("PSILNPP,"));
  EXPECT_TRUE(e_->pedidos.empty());
  Registra_Protocolo_Silva();
  TListaProtocolos l;
  l.Rellena();
  // The null registration comes after Rellena, so the lookups below rely on what l already holds.
  Registra_Protocolo(PROT_SILVA, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloSilva*>(&l.Elem(PROT_SILVA)), nullptr);
  EXPECT_TRUE(l.Elem(PROT_SILVA).Puede_Recibir_Balizas(nullptr));
}

}  // namespace
