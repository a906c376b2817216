/*
 * Downloads flights that arrive as text records with digits at fixed columns and turns them into
 * track points. The slow download tells its records apart by length alone: a header comes before
 * positions and times, each position moves a running clock by one second, time records correct
 * that clock, and a record of five characters ends the flight. The fast download reads one header
 * with a record count and then up to that many lines. Both fill the first track of the list,
 * convert positions from the header's datum to the configured one, and recalculate the track once
 * at the end.
 */
#include "Protocolo_top.h"

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <string>

#include "Datums.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Punt_grados.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

constexpr double kKmh_Ms_TOP = 0.2777777777777778;
constexpr const char* kRegistro_I_TOP = "I073639VAR4042IAS4345HDT4648GSP4951WDI5254WVE5557TMP";

// The download runs at the highest priority the system grants (a real-time
// one needs a capability here); the previous one comes back at the end.
class TPrioridadAlta {
 public:
  TPrioridadAlta() {
    hay_ = pthread_getschedparam(pthread_self(), &politica_, &param_) == 0;
    sched_param p{};
    p.sched_priority = sched_get_priority_max(SCHED_RR);
    // The result is not looked at: where the system refuses, the download simply runs on at the
    // old priority.
    if (hay_) pthread_setschedparam(pthread_self(), SCHED_RR, &p);
  }
  // This also runs when the download throws, so the thread gets its old policy back. If the old
  // one could not be read, nothing was changed and nothing is restored.
  ~TPrioridadAlta() {
    if (hay_) pthread_setschedparam(pthread_self(), politica_, &param_);
  }

 private:
  bool hay_ = false;
  int politica_ = 0;
  sched_param param_{};
};

// Expects digits. Columns past the end of the line add nothing, so "12" read with n = 4 gives 12
// and not 1200.
int Decimal_TOP(const std::string& l, size_t desde, size_t n) {
  int v = 0;
  for (size_t k = 0; k < n && desde + k < l.size(); ++k) v = v * 10 + (l[desde + k] - '0');
  return v;
}

// The century turns after 90: 90 gives 2090 and 91 gives 1991.
int Anyo_TOP(int dos_cifras) { return dos_cifras <= 90 ? 2000 + dos_cifras : 1900 + dos_cifras; }

[[noreturn]] void Cancelado_TOP() { Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), ""); }

// Degrees of a position in the header's datum, in the configured datum.
void Pon_Posicion_TOP(TPuntVol& p, double lon, double lat, int datum) {
  TPuntoGrados g(lon, lat);
  DString error;
  // Throws before the point is touched. The point still belongs to the caller, which has to free
  // it.
  if (!Transforma_Grados_Datum(g, datum, -1, error)) Lanza_ErrorPr(true, error.Texto(), "");
  p.Coord.Longitud = g.x;
  p.Coord.Latitud = g.y;
}

// An empty list gets a new track. Otherwise the first one is used, and the downloaded points go
// behind those it already holds.
TVolGPS& Primer_Track_TOP(VectorP<TVolGPS>& tracks) {
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  return tracks.Elem(tracks.Primer_Indice());
}

}  // namespace

// Reads n hexadecimal digits, in capitals, as two's complement of that width: "FFFE" is 65534 -
// 65536 = -2, while "7FFF" stays 32767. With sin_signo "FF" stays 255. Columns past the end of the
// line read as 0.
int64_t Hex_Aircotec(const std::string& l, size_t desde, size_t n, bool sin_signo) {
  int64_t v = 0;
  int primero = 0;
  for (size_t k = 0; k < n; ++k) {
    const char c = desde + k < l.size() ? l[desde + k] : '0';
    const int d = c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - '0';
    if (k == 0) primero = d;
    v = v * 16 + d;
  }
  if (!sin_signo && primero >= 8) v -= int64_t(1) << (4 * n);
  return v;
}

// Two scales in one byte, in km/h: steps of a half below 128 and of one from there on. So 127
// gives 63.5, 128 gives 65 and 255 gives 192.
double Velocidad_Suelo_Aircotec(int valor) { return valor < 128 ? valor * 0.5 : valor - 63.0; }

// ---------------------------------------------------------------- answers

void TProtocoloTOP::Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&,
                                     DString&, int) {
  Lanza_ErrorPr(false, "NOP", "");
}

void TProtocoloTOP::Apaga(TPuertoCom*) { Lanza_ErrorPr(false, "NOP", ""); }

void TProtocoloTOP::Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) {
  Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(30), "");
}

int TProtocoloTOP::Baudios_Defecto(TPuertoCom*, int comanda) {
  // The instruction texts below treat the same three commands as one group, so a new command of
  // that kind has to be added in each place.
  return comanda == 2 || comanda == 8 || comanda == 20 ? -1 : 9600;
}

void TProtocoloTOP::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  // The rates are added behind whatever the caller's list holds; the default must be one of them.
  baudios.insert(baudios.end(), {9600, 57600});
  defecto = 9600;
}

void TProtocoloTOP_Rapido::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios.insert(baudios.end(), {19200, 57600, 115200});
  defecto = 19200;
}

void TProtocoloAircotec_XC_MXP::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios.insert(baudios.end(), {19200, 57600});
  defecto = 19200;
}

bool TProtocoloTOP::Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) {
  switch (comanda) {
    case 1: texto.Anade_Texto(Idioma_Comunicaciones.Texto(38)); return true;
    case 2: case 8: case 20:
      texto.Anade_Texto(Idioma_Comunicaciones.Texto(34));
      texto.Anade_Texto(Idioma_Comunicaciones.Texto(35));
      return true;
    case 5: texto.Anade_Texto(Idioma_Comunicaciones.Texto(37)); return true;
    default: return false;
  }
}

bool TProtocoloTOP_Rapido::Texto_Instrucciones(TPuertoCom* puerto, int comanda, DString& texto) {
  if (comanda != 2 && comanda != 8 && comanda != 20) return TProtocoloTOP::Texto_Instrucciones(puerto, comanda, texto);
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(34));
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(40));
  return true;
}

bool TProtocoloAircotec_XC_MXP::Texto_Instrucciones(TPuertoCom* puerto, int comanda, DString& texto) {
  // True without adding a text: the call to the base class would add its two texts for these
  // commands.
  if (comanda == 2 || comanda == 8 || comanda == 20) return true;
  return TProtocoloTOP::Texto_Instrucciones(puerto, comanda, texto);
}

// ---------------------------------------------------------------- TOP download

namespace {

// The state of one slow download. hora is the UTC time for the next point: the header sets it,
// each position advances it and time records correct it. nombre and codigo are borrowed, so the
// strings behind them must outlive this object.
struct TDescargaTOP {
  TVolGPS& track;
  const char* nombre;
  const char* codigo;
  TTempsUTC hora;
  int datum = 0;

  void Cabecera(TEventoGPS* evento, const std::string& l) {
    const int numero = int(Hex_Aircotec(l, 5, 4));
    const std::string version = l.substr(9, 2);
    track.Numero_Vuelo_Aparato = int(Hex_Aircotec(l, 13, 2) & 0xFF);
    // One date serves both the start and the end; only hours and minutes differ.
    const int anyo = Anyo_TOP(Decimal_TOP(l, 15, 2)), mes = Decimal_TOP(l, 17, 2), dia = Decimal_TOP(l, 19, 2);
    TTemps inicio = TTemps::TTemps_Fecha(anyo, mes, dia, Decimal_TOP(l, 21, 2), Decimal_TOP(l, 23, 2), 0);
    TTemps fin = TTemps::TTemps_Fecha(anyo, mes, dia, Decimal_TOP(l, 25, 2), Decimal_TOP(l, 27, 2), 0);
    track.Desfase_Horario = Desfase_Horario;
    track.Tiene_Desfase_Horario = true;
    TTempsUTC inicio_utc, fin_utc;
    // The header's times are local and become UTC through the protocol's offset, which the track
    // keeps as well because the time records need it.
    inicio.A_UTC(inicio_utc, Desfase_Horario);
    fin.A_UTC(fin_utc, Desfase_Horario);
    hora = inicio_utc;

    const int codigo_datum = int(Hex_Aircotec(l, 29, 2));
    datum = Lista_Datums.Busca_Codigo(codigo_datum);
    // A datum code that is not in the list ends the download here, before a position could be
    // converted with a wrong one.
    if (datum < 0) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(91), std::to_string(codigo_datum).c_str());

    std::string despegue = l.substr(31, 12);
    // The take-off name ends at its first ".0", so "ABC.0" gives "ABC". A ".0" at the very start
    // is left in, as cutting there would leave nothing.
    const size_t punto = despegue.find(".0");
    if (punto != std::string::npos && punto > 0) despegue.resize(punto);
    track.Despegue = despegue.c_str();
    track.Alt_Max_Guardada = int32_t(Hex_Aircotec(l, 54, 4));
    // Unsigned tenths: "1E" is 30 and gives 3.0.
    track.Ascenso_Max_Guardado = float(Hex_Aircotec(l, 66, 2, true) * 0.1);
    track.Descenso_Max_Guardado = float(Hex_Aircotec(l, 68, 2, true) * 0.1);
    track.Pon_Datos_Registrador(nombre, ("Ver:" + version).c_str(), std::to_string(numero).c_str(), "", codigo);
    // The expected number of points, one per second and a tenth more: a flight of 600 seconds
    // announces 660.
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, int(1.1 * fin_utc.Diferencia(inicio_utc).Segundos()), 0);
  }

  void Posicion(TEventoGPS* evento, const std::string& l) {
    auto* p = new TPuntVol(&track);
    try {
      // Angles come in hundredths of a minute, latitude first: "041EB0" is 270000, that is 2700
      // minutes or 45 degrees.
      Pon_Posicion_TOP(*p, Hex_Aircotec(l, 6, 6) * 0.01 / 60, Hex_Aircotec(l, 0, 6) * 0.01 / 60, datum);
    } catch (...) {
      // Until Anyade_Punto takes the point it belongs to this method, so a failed datum conversion
      // has to free it.
      delete p;
      throw;
    }
    // The point takes the time before the clock moves on, so the first one gets the header's start
    // time.
    p->Hora = hora;
    hora.Suma(TDifTemps(1));
    const float alt = float(Hex_Aircotec(l, 12, 4));
    p->Coord.Altitud = alt;
    p->Alt_Baro = alt;
    const double vs = Hex_Aircotec(l, 16, 2, true) * 0.1;
    // The speed itself has no sign; a bit of the character at index 29 gives it. The character
    // code is tested, not a digit's value: '2' (0x32) means climbing, '0' (0x30) sinking. The
    // index is valid because only lines of 31 characters come here.
    p->Vario = float((l[29] & 0x02) ? vs : -vs);
    p->Vel_Aire = float(Hex_Aircotec(l, 18, 2, true) * 0.5 * kKmh_Ms_TOP);
    p->Velocidad = float(Velocidad_Suelo_Aircotec(int(Hex_Aircotec(l, 20, 2, true))) * kKmh_Ms_TOP);
    // Characters 24-26 are the heading; where the temperature lies is not known.
    p->Rumbo = float(Hex_Aircotec(l, 24, 3, true) * 2);
    track.Anyade_Punto(p, false, false);
    const int n = track.Num_Puntos();
    if (n % 20 == 0 && evento) evento->Notifica(MSG_ELEMENTO, n > 180 ? 3 : 0, n);
  }

  void Hora_Viento(const std::string& l) {
    // Only the time of day is replaced; the date stays that of the running clock. The offset is
    // added further down, after the wind is stored.
    hora.Hora = Decimal_TOP(l, 0, 2);
    hora.Minuto = Decimal_TOP(l, 2, 2);
    hora.Segundo = float(Decimal_TOP(l, 4, 2));
    const int n = track.Num_Puntos();
    if (n > 0) {
      // The wind belongs to the last point received before this record. Without a point yet it is
      // dropped, and the clock is still set.
      TPuntVol& u = track.Punto(n - 1);
      u.Vel_Viento = float(Hex_Aircotec(l, 6, 2, true) * 0.5 * kKmh_Ms_TOP);
      u.Dir_Viento = int32_t(Hex_Aircotec(l, 8, 2, true) * 2);
    }
    hora.Suma(track.Desfase_Horario);
    // If the running clock was ahead, the latest points carry times beyond the corrected one.
    // Among the last six, those are pulled back: with points at seconds 1 to 6 and a clock of 4,
    // the points at 5 and 6 become 4.
    for (int i = n - 6 < 0 ? 0 : n - 6; i < n; ++i)
      if (track.Punto(i).Hora.Mayor(hora)) track.Punto(i).Hora = hora;
  }
};

}  // namespace

void TProtocoloTOP::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela,
                                  bool, int) {
  TPrioridadAlta prioridad;
  // These strings keep the texts alive that the download object only points to, so they must be
  // declared before it.
  const DString nombre = Nombre(), codigo = Codigo();
  TDescargaTOP d{Primer_Track_TOP(tracks), nombre.Texto(), codigo.Texto(), {}};
  bool primera = true;
  for (;;) {
    DString linea;
    const int n = Lee_Paquete(*puerto, linea, true, 8, 0);
    const std::string l(linea.Texto(), size_t(n > 0 ? n : 0));
    // The length, without the end character, is the record type. Lanza_ErrorPr does not return, so
    // the error cases cannot run into the next one.
    switch (n) {
      case 78: case 79:
        // One call takes one flight: a header after the first record is an error, not the start of
        // another track.
        if (!primera) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (" " + std::string(Idioma_Comunicaciones.Texto(144)) + l).c_str());
        d.Cabecera(evento, l);
        break;
      case 31:
        if (primera) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(145));
        d.Posicion(evento, l);
        break;
      case 15:
        if (primera) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(146));
        d.Hora_Viento(l);
        break;
      case 5:
        break;
      case 0: case -1:
        Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(24), l.c_str());
      default: {
        const std::string m = std::string(Idioma_Comunicaciones.Texto(59)) + "\r\n Data: " + std::to_string(n);
        Lanza_ErrorPr(true, m.c_str(), l.c_str());
      }
    }
    primera = false;
    // The end is tested before cancelling, so a complete flight is kept even if the user cancels
    // during its last record.
    if (n == 5) break;
    if (cancela && *cancela) Cancelado_TOP();
  }
  d.track.Campos_Punto.Lee_Registro_I(kRegistro_I_TOP);
  // Reached only after the end record. An error or a cancel leaves the points received so far in
  // the track without this step.
  d.track.Recalculate(true);
}

// ---------------------------------------------------------------- fast download

void TProtocoloTOP_Rapido::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                         TCancela cancela, bool, int) {
  TVolGPS& track = Primer_Track_TOP(tracks);
  DString linea;
  const int n = Lee_Paquete(*puerto, linea, true, 8, 0);
  const std::string h(linea.Texto(), size_t(n > 0 ? n : 0));
  if (n != 33 && n != 38 && n != 39) {
    const std::string m = std::string(Idioma_Comunicaciones.Texto(59)) + "\r\n Len: " + std::to_string(n) +
                          "\r\n Data: " + h;
    Lanza_ErrorPr(true, m.c_str(), h.c_str());
  }
  const bool tn = h.compare(0, 3, "@tn") == 0, xc = h.compare(0, 3, "@xc") == 0;
  if (!tn && !xc) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(92), h.c_str());
  // In the longer headers the fields after the version lie one column further right: the number
  // starts at column 6 in a line of 33 characters and at 7 in one of 38 or 39.
  const size_t s = n == 33 ? 0 : 1;
  const std::string version = h.substr(3, MXP ? 4 : 3);
  const int numero = int(Hex_Aircotec(h, s + 6, 4));
  TTemps t = TTemps::TTemps_Fecha(Anyo_TOP(Decimal_TOP(h, s + 12, 2)), Decimal_TOP(h, s + 14, 2), Decimal_TOP(h, s + 16, 2),
                                  Decimal_TOP(h, s + 18, 2), Decimal_TOP(h, s + 20, 2), Decimal_TOP(h, s + 22, 2));
  const int codigo_datum = int(Hex_Aircotec(h, s + 24, 2));
  const int datum = Lista_Datums.Busca_Codigo(codigo_datum);
  if (datum < 0) {
    const std::string m = std::string(Idioma_DorodEDE.Texto(56)) + std::to_string(codigo_datum);
    Lanza_ErrorPr(true, m.c_str(), m.c_str());
  }
  const int registros = int(Hex_Aircotec(h, s + 26, 4));
  track.Desfase_Horario = Desfase_Horario;
  track.Tiene_Desfase_Horario = true;
  // The TOP Navigator counts in local time, the XC Trainer in UTC.
  TTempsUTC cabecera = TTempsUTC::TTempsUTC_Copia(t);
  if (tn) t.A_UTC(cabecera, Desfase_Horario);
  TTempsUTC hora = cabecera;
  track.Pon_Datos_Registrador(Nombre().Texto(), ("Ver:" + version).c_str(), std::to_string(numero).c_str(), "",
                              Codigo().Texto());

  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, registros, 0);
  for (int i = 0; i < registros && !(cancela && *cancela); ++i) {
    // Silence must not throw here, because whether it is an error depends on how many records are
    // still due.
    const int k = Lee_Paquete(*puerto, linea, false, 8, 0);
    if (k < 0) {
      // Up to ten missing records at the end are accepted: of 100, silence at index 90 or later
      // ends the flight normally, while at 89 it is an error.
      if (i < registros - 10)
        Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (" " + std::string(Idioma_Comunicaciones.Texto(119))).c_str());
      break;
    }
    const std::string l(linea.Texto(), size_t(k));
    if (l.size() < 23) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(93), l.c_str());
    auto* p = new TPuntVol(&track);
    try {
      // Records of 23 to 25 characters carry no time that is used here, so their points are spaced
      // ten seconds apart from the header's time.
      if (l.size() <= 25) {
        Pon_Posicion_TOP(*p, Hex_Aircotec(l, 10, 6) * 0.01 / 60, Hex_Aircotec(l, 4, 6) * 0.01 / 60, datum);
        p->Coord.Altitud = float(Hex_Aircotec(l, 16, 4));
        p->Hora = hora;
        hora.Suma(TDifTemps(10));
      } else {
        // Longer records use a finer unit of 0.0025 minutes, in which 45 degrees are 1080000, and
        // their fields start six columns later.
        Pon_Posicion_TOP(*p, Hex_Aircotec(l, 16, 6) * 0.0025 / 60, Hex_Aircotec(l, 10, 6) * 0.0025 / 60, datum);
        p->Coord.Altitud = float(Hex_Aircotec(l, 22, 4));
        p->Hora = cabecera;
        // The record counts seconds from the header's time: "003C" puts the point 60 seconds after
        // it. A lost line therefore does not shift the later points.
        p->Hora.Suma(TDifTemps(double(Hex_Aircotec(l, 4, 4))));
      }
    } catch (...) {
      delete p;
      throw;
    }
    p->Alt_Baro = p->Coord.Altitud;
    track.Anyade_Punto(p, false, false);
    if (i % 5 == 0 && evento) evento->Notifica(MSG_ELEMENTO, 2, i);
  }
  // The loop also stops on a cancel, so this tells a broken-off download from a finished one
  // before the track is recalculated.
  if (cancela && *cancela) Cancelado_TOP();
  track.Recalculate(true);
}

// Only factories are handed over; a protocol object comes into being when the registry calls one,
// and each call makes a new one.
void Registra_Protocolos_Aircotec() {
  Registra_Protocolo(PROT_TOP, [] { return new TProtocoloTOP; });
  Registra_Protocolo(PROT_TOP_RAPIDO, [] { return new TProtocoloTOP_Rapido; });
  Registra_Protocolo(PROT_AIRCOTEC_XC, [] { return new TProtocoloAircotec_XC_MXP; });
}
