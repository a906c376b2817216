/*
 * Talks to MLR receivers in text sentences: it identifies them, downloads their track log and
 * waypoints, and uploads waypoints, routes, tracks and map polylines. Received lines are parsed by
 * TComandaNMEA_Rx and picked out by address or sentence type, and the rest are skipped. Neither
 * download has an end mark: the receiver sends its list round and round, and the first repeat
 * finishes the transfer. Modo_NMEA brackets identification and starts the track download, so that
 * stale bytes or another baud rate do not spoil the replies. Progress goes to an event object that
 * may be null, and failures leave as exceptions.
 */
#include "Protocolo_mlr_nmea.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_polilineas.h"
#include "Conversiones.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// The checksums of these two fixed sentences are written out by the same rule as in
// Anyade_Checksum_MLR, so a change to the text needs a new sum. Here the bytes from '$' to the
// last comma add up to 681, which is 02A9 in hexadecimal.
const char* const kModo_NMEA = "$PMLR,06,00,02A9\r\n";
const char* const kIdentificacion = "$PMLR,26,01,01,0339\r\n";

// A null pointer means the operation cannot be cancelled. The flag is read afresh at each call, so
// it may be set while a loop is running.
bool Cancelado_MLR(TCancela c) { return c && *c; }

void Estado_MLR(TEventoGPS* evento, const char* texto) {
  if (evento) evento->Notifica_Texto(MSG_TEXTO_ESTADO, texto);
}

// The polyline upload reports to the transfer's sink.
class TSumideroEvento : public TSumideroTransferencia {
 public:
  explicit TSumideroEvento(TEventoGPS* e) : e_(e) {}
  void Evento(int codigo, int argumento) override {
    if (e_) e_->Notifica(codigo, argumento, 0);
  }

 private:
  TEventoGPS* e_;
};

// A received line as a sentence; MLR receivers' checksums are not trusted either way.
void Analiza_MLR(const DString& linea, TComandaNMEA_Rx& s) {
  TErrorPr error;
  // The failure goes out through Relanza_ErrorPr instead of a return value, so callers only have
  // to sort out sentences that did parse.
  if (!s.Analiza(linea.Texto(), error)) Relanza_ErrorPr(error);
}

}  // namespace

std::string Anyade_Checksum_MLR(const std::string& sentencia) {
  unsigned suma = 0;
  // The cast matters where char is signed: a byte above 0x7F would otherwise be subtracted from
  // the sum.
  for (char c : sentencia) suma += static_cast<unsigned char>(c);
  char b[16];
  std::snprintf(b, sizeof b, "%04X\r\n", suma & 0xFFFF);
  return sentencia + b;
}

// ---------------------------------------------------------------- mode and identification

void TProtocolo_MLR_Nmea::Envia_Texto(TPuertoCom* puerto, const std::string& texto) {
  puerto->Escribe(texto.c_str(), int(texto.size()));
}

// The rate is changed before the mode sentence is sent, since the sentence has to go out at the
// protocol's own rate. Baudios_Defecto is virtual, so a derived protocol can choose another rate,
// and 0 or less leaves the port as it is. The purge follows the 150 ms wait so that bytes arriving
// meanwhile are dropped too and the next read starts clean.
void TProtocolo_MLR_Nmea::Modo_NMEA(TPuertoCom* puerto) {
  const int baudios = Baudios_Defecto(puerto, 0);
  if (baudios > 0 && puerto->Baudios() != baudios) {
    // Reopened, as the receiver expects after a binary session.
    puerto->Cambia_Baudios(baudios, true);
    puerto->Funcion_Escape(ESC_SETDTR);
    puerto->Espera(100);
  }
  Envia_Texto(puerto, kModo_NMEA);
  puerto->Espera(150);
  puerto->Purga(false);
  puerto->Num_Pendiente = 0;
}

// The qualified call goes straight to TProtocolo, past the NMEA base class; an unqualified one
// would call this method again without end.
bool TProtocolo_MLR_Nmea::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela,
                                   int* celda, int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                                   TErrorPr& error) {
  return TProtocolo::ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error);
}

// Asks once, then reads until an identification has filled `version`. A cancel ends the loop
// without an exception and leaves `version` empty, which is how the caller can tell. `id1` is not
// touched.
void TProtocolo_MLR_Nmea::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int*,
                                           TCancela cancela, bool esperar, DString&, DString& id2, DString& id3,
                                           int) {
  puerto->Funcion_Escape(ESC_SETDTR);
  Modo_NMEA(puerto);
  Envia_Texto(puerto, kIdentificacion);
  int otras = 0;
  bool primera = true;
  version.Vacia();
  while (version.Es_Vacia() && !Cancelado_MLR(cancela)) {
    DString linea;
    // The first read may begin in the middle of a line: that part is dropped.
    Lee_Respuesta(*puerto, linea, primera, true, esperar ? 8 : 1);
    primera = false;
    TComandaNMEA_Rx s;
    Analiza_MLR(linea, s);
    if (s.Direccion != "PMLR") {
      // The count only chooses the status text: the first 20 foreign sentences show text 4, later
      // ones text 17, and reading goes on.
      Estado_MLR(evento, Idioma_Comunicaciones.Texto(++otras <= 20 ? 4 : 17));
      continue;
    }
    if (std::strcmp(s.Palabra(1), "IDGPS") != 0) Lanza_ErrorPr(true, "Error MLR-16", linea.Texto());
    const int n = s.Num_Palabras();
    // Words count from 0, the address being word 0, so a reply of fewer than four has no word 3 to
    // take the version from.
    if (n < 4) {
      DString m;
      m.Formatea("Error MLR-18 > %d", n);
      Lanza_ErrorPr(true, m.Texto(), linea.Texto());
    }
    DString v(s.Palabra(3));
    if (n > 6) v.Anade_Texto(" ").Anade_Texto(s.Palabra(6));
    if (n > 7) v.Anade_Texto(" ").Anade_Texto(s.Palabra(7));
    id2 = s.Palabra(5);
    // A name never set reads as 0xFF bytes.
    id3 = static_cast<unsigned char>(s.Palabra(4)[0]) == 0xFF ? "" : s.Palabra(4);
    version = v;
  }
  Modo_NMEA(puerto);
}

// ---------------------------------------------------------------- downloads

void TProtocolo_MLR_Nmea::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                        TCancela cancela, bool, int) {
  Modo_NMEA(puerto);
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  // Old points must go, because the number of points held is compared below with the number each
  // new point carries.
  if (v.Num_Puntos() > 0) v.Borra_Desde(0);
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 1000, 0);
  Estado_MLR(evento, Idioma_Comunicaciones.Texto(156));
  // The stream may be joined in mid-log, so points are dropped until TR0000 passes. If TR0147,
  // TR0148, TR0000 ... TR0148, TR0000 arrive, the first two are skipped, 149 points are kept and
  // the second TR0000 ends the loop.
  bool empezado = false;
  int otras = 0;
  for (;;) {
    if (Cancelado_MLR(cancela)) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(8), "");
    DString linea;
    Lee_Paquete(*puerto, linea, true, 8, 0);
    TComandaNMEA_Rx s;
    Analiza_MLR(linea, s);
    if (s.Tipo != "WPL") continue;
    if (!empezado) {
      TBaliza b(nullptr);
      s.Lee_WPL_MLR(b);
      if (b.Nombre_Baliza == "TR0000") {
        empezado = true;
      } else {
        // Only names without the TR prefix count towards the limit, and the eleventh gives up. TR
        // points from the middle of the log may pass in any number.
        if (std::strncmp(b.Nombre_Baliza.Texto(), "TR", 2) != 0 && ++otras >= 11)
          Lanza_ErrorPr(true, "No TR points received.", linea.Texto());
        continue;
      }
    }
    // The point belongs to this loop until Anyade_Punto takes it, so each earlier way out deletes
    // it.
    auto* p = new TPuntVol(&v);
    int numero = 0;
    try {
      s.Lee_Punto_Track_MLR(*p, numero);
    } catch (...) {
      delete p;
      throw;
    }
    // Number 0 again: the receiver has gone round its log once.
    if (numero == 0 && v.Num_Puntos() > 0) {
      delete p;
      break;
    }
    // The points held give the next number expected: with 57 points, 0 to 56, only number 57 will
    // do. A lost sentence therefore stops the download instead of leaving a gap in the track.
    if (numero != v.Num_Puntos()) {
      delete p;
      Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(82), linea.Texto());
    }
    v.Anyade_Punto(p, false, false);
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, v.Num_Puntos());
  }
  v.Recalculate(true);
}

void TProtocolo_MLR_Nmea::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                         TCancela cancela) {
  // The list has to start empty, since a name already in it would look like the receiver's repeat
  // and end the download.
  balizas.Vacia();
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 1000, 0);
  for (;;) {
    if (Cancelado_MLR(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
    DString linea;
    Lee_Paquete(*puerto, linea, true, 8, 0);
    TComandaNMEA_Rx s;
    Analiza_MLR(linea, s);
    if (s.Tipo != "WPL") continue;
    auto* b = new TBaliza(&balizas);
    try {
      s.Lee_WPL_MLR(*b);
    } catch (...) {
      delete b;
      throw;
    }
    // The receiver repeats its list: the first name seen twice ends it.
    if (balizas.Busca_Nombre(b->Nombre_Baliza.Texto()) >= 0) {
      delete b;
      return;
    }
    balizas.Inserta_Baliza(b, -1, true);
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, balizas.Num_Balizas());
  }
}

// ---------------------------------------------------------------- uploads

void TProtocolo_MLR_Nmea::Envia_Baliza(TPuertoCom* puerto, const TBaliza& b) {
  TComandaNMEA_Tx s("WPL");
  s.Escribe_WPL_MLR(b);
  DString linea;
  s.Compone_Linea(linea);
  puerto->Escribe(linea.Texto(), -1);
  // No reply is read, so this pause is the only pacing between sentences; 60 waypoints take at
  // least 30 seconds.
  puerto->Espera(500);
}

void TProtocolo_MLR_Nmea::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                        TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, balizas.Num_Balizas(), 0);
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  int pasos = 0;
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    Envia_Baliza(puerto, balizas.Baliza(i));
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++pasos);
    // Cancel is checked after the waypoint has gone out, so no sentence is cut in the middle.
    if (Cancelado_MLR(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  }
}

void TProtocolo_MLR_Nmea::Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) {
  const int w = ruta.Num_Balizas();
  // One RTE sentence for every five waypoints, rounded up: 5 give 1, 6 give 2, 12 give 3. Without
  // the test for 0, an empty route would still give 1, because -1 / 5 is 0 in C++.
  const int n = w > 0 ? (w - 1) / 5 + 1 : 0;
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, w + n, 0);
  int pasos = 0;
  const int fin = ruta.Primer_Indice() + w;
  for (int i = ruta.Primer_Indice(); i < fin; ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    Envia_Baliza(puerto, ruta.Baliza(i));
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++pasos);
    if (Cancelado_MLR(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  }
  // The waypoints have been sent by now, ahead of the sentences that list them. Progress runs on
  // from the same counter, so 12 waypoints and 3 sentences end at 15.
  for (int j = 0; j < n; ++j) {
    TComandaNMEA_Tx s("RTE");
    s.Escribe_RTE_MLR(ruta, n, j);
    DString linea;
    s.Compone_Linea(linea);
    puerto->Escribe(linea.Texto(), -1);
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++pasos);
    puerto->Espera(500);
  }
}

void TProtocolo_MLR_Nmea::Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                      TCancela cancela) {
  TSumideroEvento sumidero(evento);
  for (int t = tracks.Primer_Indice(); t < tracks.Primer_Indice() + tracks.Num_Elems(); ++t) {
    if (!tracks.Existe(t)) continue;
    const TVolGPS& v = tracks.Elem(t);
    // The total is announced again for each track, so progress is per track and not for the whole
    // upload.
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, v.Num_Puntos(), 0);
    TCjtoPolilineasCoords tramos(nullptr);
    Convierte_Track_a_Polilineas(v, tramos);
    for (int i = 0; i < tramos.Num_Polilineas(); ++i) Envia_WPL(&sumidero, tramos.Polilinea(i), *puerto, cancela);
  }
}

void TProtocolo_MLR_Nmea::Envia_Mapa_Vectorial(TEventoGPS* evento, TPuertoCom* puerto, TMapaVectorial* mapa,
                                               TCancela cancela) {
  TCjtoPolilineasCoords* polilineas = Polilineas_Mapa_Vectorial(mapa);
  // Nothing to send must not end as a successful upload.
  if (!polilineas) Lanza_ErrorPr(false, "No vector map to send", "");
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 333, 0);
  TSumideroEvento sumidero(evento);
  for (int i = 0; i < polilineas->Num_Polilineas(); ++i)
    Envia_WPL(&sumidero, polilineas->Polilinea(i), *puerto, cancela);
}

// ---------------------------------------------------------------- point counts

int TProtocolo_MLR_Nmea::Numero_Puntos_Track(TPuertoCom* puerto, int track) {
  // The flag is tested before the port, so with the query off the answer is 8000 even for a null
  // port.
  if (!Pregunta_Puntos_Track) return 8000;
  if (!puerto) return 32000;
  if (track <= 0) {
    Envia_Texto(puerto, Anyade_Checksum_MLR("$PMLR,58,00,"));
    for (;;) {
      DString linea;
      Lee_Paquete(*puerto, linea, true, 1, 0);
      TComandaNMEA_Rx s;
      Analiza_MLR(linea, s);
      if (s.Direccion != "PMLR") continue;
      if (std::strcmp(s.Palabra(1), "NUMTRACKPOINTS") != 0) Lanza_ErrorPr(true, "Error MLR-76", linea.Texto());
      if (s.Num_Palabras() < 3) {
        DString m;
        m.Formatea("Error MLR-78 > %d", s.Num_Palabras());
        Lanza_ErrorPr(true, m.Texto(), linea.Texto());
      }
      const int n = std::atoi(s.Palabra(2));
      Modo_NMEA(puerto);
      return n;
    }
  }
  char b[32];
  // The track number is padded to four digits, so track 7 gives "$PMLR,58,02,0007," before the
  // checksum is added.
  std::snprintf(b, sizeof b, "$PMLR,58,02,%04d,", track);
  Envia_Texto(puerto, Anyade_Checksum_MLR(b));
  DString linea;
  Lee_Paquete(*puerto, linea, false, 1, 0);
  TComandaNMEA_Rx s;
  TErrorPr error;
  // Unlike the query for the current track, this one accepts a single reply: a line that does not
  // parse, has another address or is too short ends in the same error.
  if (s.Analiza(linea.Texto(), error) && s.Direccion == "PMLR" && s.Num_Palabras() > 4) return std::atoi(s.Palabra(3));
  Lanza_ErrorPr(true, "Error MLR-79", linea.Texto());
}

// ---------------------------------------------------------------- texts and settings

void TProtocolo_MLR_Nmea::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800};
  defecto = 4800;
  // Listing the rates also turns the point query off, after which Numero_Puntos_Track answers
  // 8000.
  Pregunta_Puntos_Track = false;
}

bool TProtocolo_MLR_Nmea::Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) {
  const int n = comanda == 3 || comanda == 16 ? 44 : comanda == 7 ? 36 : 47;
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(n));
  return true;
}

// For other commands the text is left untouched and false is returned.
bool TProtocolo_MLR_Nmea::Texto_Aviso(TPuertoCom*, int comanda, DString& texto) {
  if (comanda != 3 && comanda != 16) return false;
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(44));
  return true;
}

void Registra_Protocolos_MLR_Nmea() {
  // Each call of the registered function makes a new protocol object.
  Registra_Protocolo(PROT_MLR_NMEA, [] { return new TProtocolo_MLR_Nmea; });
  Registra_Protocolo(PROT_KENWOOD, [] { return new TProtocolo_Kenwood_Nmea; });
}
