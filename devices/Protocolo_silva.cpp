/*
 * Identifies a Silva instrument and asks it for its data with short sentences that Envia_Sentencia
 * builds from a list of fields. Identification sends one request and then reads lines until the
 * matching answer comes, while the track and waypoint calls send their request and return at once.
 * ConectaP leaves the connection itself to the base class.
 */
#include "Protocolo_silva.h"

#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Puerto_com.h"

namespace {

void Envia_Sentencia(TPuertoCom* puerto, std::initializer_list<const char*> campos) {
  TComandaNMEA s;
  for (const char* c : campos) s.Campos.push_back(c);
  DString t;
  s.Compone_Linea(t);
  puerto->Escribe(t.Texto(), -1);
}

}  // namespace

bool TProtocoloSilva::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                               int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                               TErrorPr& error) {
  // The result is held back so that DTR is raised after a failed connection as well as a good one;
  // only an exception from the base call skips it.
  const bool r =
      TProtocolo::ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error);
  puerto->Funcion_Escape(ESC_SETDTR);
  return r;
}

void TProtocoloSilva::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela cancela,
                                       bool, DString&, DString&, DString&, int) {
  Envia_Sentencia(puerto, {"PSILSID"});
  for (int intentos = 0;; ++intentos) {
    if (cancela && *cancela) return;
    // Tested before the read, so 20 lines are read and the next pass throws.
    if (intentos == 20) Lanza_ErrorPr(false, "Silva: Not reveived PSILDID packet", "");
    DString linea;
    Lee_Paquete(*puerto, linea, true, 8, 0);
    TComandaNMEA_Rx s;
    TErrorPr error;
    // A line that cannot be parsed ends the identification at once instead of counting as one of
    // the 20.
    if (!s.Analiza(linea.Texto(), error)) Relanza_ErrorPr(error);
    // The whole address: a talker before it (GPSILDID) is another sentence.
    if (s.Direccion == "PSILDID" && s.Num_Palabras() > 2) {
      version = linea;
      return;
    }
  }
}

void TProtocoloSilva::Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom* puerto, TCancela, bool, int) {
  Envia_Sentencia(puerto, {"PSILNPP", ""});
}

void TProtocoloSilva::Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom* puerto, TCancela) {
  Envia_Sentencia(puerto, {"PSILNPP", ""});
}

void TProtocoloSilva::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800, 9600, 19200};
  defecto = 4800;
}

void Registra_Protocolo_Silva() {
  Registra_Protocolo(PROT_SILVA, [] { return new TProtocoloSilva; });
}
