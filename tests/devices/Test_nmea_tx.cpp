#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Nmea_tx.h"
#include "Polilineas.h"

namespace {

// A port in memory: what was written and every wait, in order.
class Puerto_Memoria : public TPuertoDispositivo {
 public:
  std::vector<std::string> Registro;
  // When false, Escribe still logs the text before it reports failure, so a refused write counts
  // as an entry.
  bool Acepta = true;
  bool Escribe(const char* texto) override {
    Registro.push_back(texto);
    return Acepta;
  }
  // Logged and not slept, so the pacing costs the tests no time.
  void Espera(int ms) override { Registro.push_back("wait " + std::to_string(ms)); }
};

class Sumidero : public TSumideroTransferencia {
 public:
  int Eventos = 0;
  volatile bool* Cancela_En_Segundo = nullptr;
  void Evento(int codigo, int argumento) override {
    EXPECT_EQ(codigo, 0x1638);
    EXPECT_EQ(argumento, 2);
    // The count goes up before the comparison, so the flag is raised during the second event.
    if (++Eventos == 2 && Cancela_En_Segundo) *Cancela_En_Segundo = true;
  }
};

}  // namespace

TEST(NmeaTx, AnglesAndChecksum) {
  std::string n, h;
  // 0.1173 degrees is 7.038 minutes. The last argument chooses latitude, with two digits of
  // degrees, or longitude, with three.
  TComandaNMEA::Escribe_Angulo(48.1173, n, h, true);
  EXPECT_EQ(n + h, "4807.038N");
  TComandaNMEA::Escribe_Angulo(-0.5, n, h, false);
  EXPECT_EQ(n + h, "00030.000W");
  // The minutes, 59.999994, would round to 60.000; they must carry into the degrees instead.
  TComandaNMEA::Escribe_Angulo(10.9999999, n, h, true);
  EXPECT_EQ(n, "1100.000");
  TComandaNMEA c;
  // The empty last field still puts a comma before the asterisk, and that comma enters the
  // checksum.
  c.Campos = {"PSILNPP", ""};
  DString out;
  c.Compone_Linea(out);
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "$PSILNPP,*%02X\r\n", TComandaNMEA::Checksum("PSILNPP,", -1));
  EXPECT_STREQ(out.Texto(), esperado);
}

TEST(NmeaTx, PolylineVerticesAsPacedWplSentences) {
  TPolilineaCoords p(nullptr);
  p.Anyade_Punto(TPuntoCoord(11.5166666667, 48.1173));
  p.Anyade_Punto(TPuntoCoord(-0.5, -33.25));
  p.Anyade_Punto(TPuntoCoord(1, 1));
  Puerto_Memoria puerto;
  Sumidero s;
  Envia_WPL(&s, p, puerto, nullptr);
  // Three sentences and three waits: there is a pause after the last vertex too.
  ASSERT_EQ(puerto.Registro.size(), 6u);
  const std::string cuerpo = "GPWPL,4807.038,N,01131.000,E,EEEEEEFC";
  char cola[8];
  std::snprintf(cola, sizeof cola, "*%02X\r\n", TComandaNMEA::Checksum(cuerpo.c_str(), -1));
  EXPECT_EQ(puerto.Registro[0], "$" + cuerpo + cola);
  EXPECT_EQ(puerto.Registro[1], "wait 500");
  EXPECT_EQ(puerto.Registro[2].substr(0, 37), "$GPWPL,3315.000,S,00030.000,W,EEEEEEF");
  EXPECT_EQ(puerto.Registro[2][37], 'A');
  EXPECT_EQ(s.Eventos, 3);
}

TEST(NmeaTx, CancelStopsTheRestAndAFailedWriteRaises) {
  TPolilineaCoords p(nullptr);
  for (int i = 0; i < 5; ++i) p.Anyade_Punto(TPuntoCoord(i, i));
  Puerto_Memoria puerto;
  Sumidero s;
  volatile bool cancelar = false;
  s.Cancela_En_Segundo = &cancelar;
  EXPECT_THROW(Envia_WPL(&s, p, puerto, &cancelar), TErrorPr);
  EXPECT_EQ(puerto.Registro.size(), 4u);  // two sentences, two waits

  Puerto_Memoria cerrado;
  cerrado.Acepta = false;
  EXPECT_THROW(Envia_WPL(nullptr, p, cerrado, nullptr), TErrorPr);
  // The first refused write raises before any wait is logged, and a null sink is accepted.
  EXPECT_EQ(cerrado.Registro.size(), 1u);
}
