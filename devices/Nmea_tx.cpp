/*
 * Turns lists of fields into complete NMEA lines and sends a polyline as one WPL line per vertex.
 * Envia_WPL creates a sentence, whose constructor puts the address in Campos, and
 * Escribe_Posicion_MLR appends the position through Escribe_Angulo. Compone_Linea must come last,
 * since it joins the fields as they stand and adds the checksum.
 */
#include "Nmea_tx.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Punt_coords.h"

void TPuertoDispositivo::Espera(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int TComandaNMEA::Checksum(const char* texto, int longitud) {
  if (!texto) return 0;
  const size_t n = longitud < 0 ? std::strlen(texto) : size_t(longitud);
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s ^= static_cast<unsigned char>(texto[i]);
  return int(s);
}

void TComandaNMEA::Compone_Linea(DString& out) const {
  std::string cuerpo;
  for (size_t i = 0; i < Campos.size(); ++i) {
    if (i) cuerpo += ',';
    cuerpo += Campos[i];
  }
  char cola[8];
  // The checksum is taken before the '$' is added, so neither '$' nor '*' is counted in it.
  std::snprintf(cola, sizeof cola, "*%02X\r\n", Checksum(cuerpo.c_str(), int(cuerpo.size())));
  out = ("$" + cuerpo + cola).c_str();
}

void TComandaNMEA::Escribe_Angulo(double grados, std::string& numero, std::string& hemisferio, bool latitud) {
  hemisferio = latitud ? (grados < 0 ? "S" : "N") : (grados < 0 ? "W" : "E");
  // Whole thousandths of a minute first, so 59.9996 minutes carries into the degrees.
  const long long milesimas = std::llround(std::fabs(grados) * 60000.0);
  // 48.1173 degrees is 2887038 thousandths: 48 whole degrees and 7038 left, written as "4807.038".
  const long long g = milesimas / 60000;
  const double minutos = double(milesimas % 60000) / 1000.0;
  char b[32];
  std::snprintf(b, sizeof b, latitud ? "%02lld%06.3f" : "%03lld%06.3f", g, minutos);
  numero = b;
}

void TComandaNMEA_Tx::Escribe_Posicion_MLR(const TPuntoCoord& c, bool primero) {
  std::string n, h;
  Escribe_Angulo(c.Latitud, n, h, true);
  Campos.push_back(n);
  Campos.push_back(h);
  Escribe_Angulo(c.Longitud, n, h, false);
  Campos.push_back(n);
  Campos.push_back(h);
  Campos.push_back(primero ? "EEEEEEFC" : "EEEEEEFA");
}

void Envia_WPL(TSumideroTransferencia* sumidero, const TPolilineaCoords& p, TPuertoDispositivo& puerto,
               TCancela cancelar) {
  for (int i = 0; i < p.Num_Puntos(); ++i) {
    TComandaNMEA_Tx s("WPL");
    s.Escribe_Posicion_MLR(p.Punto(i), i == 0);
    DString linea;
    s.Compone_Linea(linea);
    if (!puerto.Escribe(linea.Texto())) Lanza_ErrorPr(true, "Error writing to the port", "");
    puerto.Espera(500);
    if (sumidero) sumidero->Evento(EVENTO_ENVIO_VERTICE, 2);
    // Cancelling is tested after the vertex has been sent and reported, so the first one goes out
    // even if the flag was already set.
    if (cancelar && *cancelar) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  }
}
