/*
 * Adapts the MLR protocol to a few loggers and a variometer by replacing the commands, baud rates
 * and track lists that differ. Commands go out as "$PMLR" text lines, and replies are read and
 * parsed one line at a time. The baud rates are given twice, once as a list to choose from and
 * once as a filter for a chosen value, and the two must agree. The registration function at the
 * end makes the protocols available to the rest of the program.
 */
#include "Protocolo_log_it.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Puerto_com.h"
#include "Temps.h"

namespace {

// Complete with its line end, so it is sent without passing through Anyade_Checksum_MLR.
const char* const kBorra_Tracks = "$PMLR,99,00,02B5\r\n";

// A reply line of the logger, parsed; a line that does not parse is an error.
void Lee_Sentencia(TProtocolo_Terminal& prot, TPuertoCom* puerto, TComandaNMEA_Rx& s) {
  DString linea;
  int transcurrido = 0;
  TErrorPr error;
  if (prot.Lee_Linea_NMEA(*puerto, linea, true, transcurrido, error) < 0)
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(119), "");
  if (!s.Analiza(linea.Texto(), error)) Relanza_ErrorPr(error);
}

// "yymmddhhmmss" as an ISO date and time, the year in 1950-2049; empty when
// the field is not twelve digits.
std::string Fecha_Trackinfo(const char* campo) {
  // A longer field is accepted, and only its first twelve characters are read.
  if (std::strlen(campo) < 12) return {};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    const char a = campo[2 * i], b = campo[2 * i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return {};
    v[i] = (a - '0') * 10 + (b - '0');
  }
  // "240715093000" splits into 24, 7, 15, 9, 30 and 0, which gives 2024. The century changes
  // between 49 (2049) and 50 (1950).
  const int anyo = v[0] < 50 ? 2000 + v[0] : 1900 + v[0];
  DString t;
  TTemps::TTemps_Fecha(anyo, v[1], v[2], v[3], v[4], v[5]).Texto_Fecha_Hora_ISO(t);
  return t.Texto();
}

}  // namespace

// ---------------------------------------------------------------- the Log-it family

void TProtocolo_Log_It::Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) {
  Lanza_ErrorPr(false, "NOP", "");
}

void TProtocolo_Log_It::Pon_Nombre_GPS(const char* nombre, TPuertoCom* puerto) {
  Modo_NMEA(puerto);
  std::string n = nombre ? nombre : "";
  // The field has a fixed width of nine: shorter names are filled with spaces, longer ones cut,
  // and a null name becomes nine spaces.
  n.resize(9, ' ');
  // The logger takes the "*00" as it stands: no checksum goes with it.
  Envia_Texto(puerto, "$PMLR,IDGPS,01," + n + ",-------" + ",*00\r\n");
  puerto->Espera(50);
}

void TProtocolo_Log_It::Borra_Tracks(TPuertoCom* puerto) {
  Modo_NMEA(puerto);
  // The mode change gets 200 ms to settle before the erase command follows.
  puerto->Espera(200);
  Envia_Texto(puerto, kBorra_Tracks);
  puerto->Espera(50);
}

void TProtocolo_Log_It::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800, 19200, 38400, 57600};
  defecto = 57600;
}

int TProtocolo_Log_It::Ajusta_Baudios(int baudios) {
  // A rate outside the list falls back to the default instead of failing.
  return baudios == 4800 || baudios == 19200 || baudios == 38400 || baudios == 57600 ? baudios : 57600;
}

int TProtocolo_Log_It::Numero_Puntos_Track(TPuertoCom* puerto, int track) {
  // Without the question a fixed 32000 is given. Log_It takes this path, while the Tracklogger and
  // the Muzzy Logger set the flag and ask.
  return Pregunta_Puntos_Track ? TProtocolo_MLR_Nmea::Numero_Puntos_Track(puerto, track) : 32000;
}

void TProtocolo_Tracklogger::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {4800, 19200, 38400, 57600, 115200};
  defecto = 57600;
}

int TProtocolo_Tracklogger::Ajusta_Baudios(int baudios) {
  // Adds 115200 and leaves the other rates to the base class, so a change there applies here too.
  return baudios == 115200 ? baudios : TProtocolo_Log_It::Ajusta_Baudios(baudios);
}

void TProtocolo_MuzzyLogger::Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) {
  lista.Vacia();
  // Set before the early return, so it holds even when the list stays empty.
  lista.Descarga_Todos = true;
  Envia_Texto(puerto, Anyade_Checksum_MLR("$PMLR,58,01,0000,"));
  // -1 means no count yet. Up to three lines are read, so the answer may come behind unrelated
  // sentences; a line that cannot be read or parsed ends the search with an error.
  int cuantos = -1;
  for (int i = 0; i < 3 && cuantos < 0; ++i) {
    TComandaNMEA_Rx s;
    Lee_Sentencia(*this, puerto, s);
    if (s.Direccion == "PMLR" && s.Num_Palabras() >= 3 && std::strcmp(s.Palabra(1), "NUMTRACKS") == 0)
      cuantos = std::atoi(s.Palabra(2));
  }
  // A single track needs no choice.
  if (cuantos < 2) return;
  // Tracks are numbered from 1 and asked for one by one, with a single reply line read for each.
  for (int n = 1; n <= cuantos; ++n) {
    char b[32];
    std::snprintf(b, sizeof b, "$PMLR,58,02,%04d,", n);
    Envia_Texto(puerto, Anyade_Checksum_MLR(b));
    TComandaNMEA_Rx s;
    Lee_Sentencia(*this, puerto, s);
    auto* t = new TTracksDisp;
    t->Numero = n;
    // Stays when the reply is of another kind or its date is unreadable, so the track is still
    // listed under its number.
    t->Descripcion = "?????";
    if (s.Direccion == "PMLR" && s.Num_Palabras() >= 5 && std::strcmp(s.Palabra(1), "TRACKINFO") == 0) {
      const std::string fecha = Fecha_Trackinfo(s.Palabra(4));
      if (!fecha.empty()) t->Descripcion = fecha.c_str();
    }
    lista.Inserta(t);
  }
}

// ---------------------------------------------------------------- Renschler

void TProtocolo_Renschler::Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) {
  Lanza_ErrorPr(false, "NOP", "");
}

void TProtocolo_Renschler::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {19200, 38400};
  defecto = 38400;
}

bool TProtocolo_Renschler::Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) {
  // Instructions exist for these three commands only. The result says whether texto holds anything
  // after the addition.
  if (comanda != 2 && comanda != 8 && comanda != 20) return false;
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(18));
  return !texto.Es_Vacia();
}

void Registra_Protocolos_Log_It() {
  // Each entry is a factory that creates a new object when called.
  Registra_Protocolo(PROT_LOG_IT, [] { return new TProtocolo_Log_It; });
  Registra_Protocolo(PROT_TRACKLOGGER, [] { return new TProtocolo_Tracklogger; });
  Registra_Protocolo(PROT_MUZZY, [] { return new TProtocolo_MuzzyLogger; });
  Registra_Protocolo(PROT_RENSCHLER, [] { return new TProtocolo_Renschler; });
}
