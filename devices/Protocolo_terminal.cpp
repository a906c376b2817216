/*
 * Cuts text lines out of a port's byte stream and turns NMEA lines into fields of a live position
 * record. Bytes that arrive beyond a line end wait in the port's Pendiente and Num_Pendiente; a
 * line reader takes them first and stores the new remainder on a normal return, so the readers can
 * follow one another on one port. Connecting leaves its first bytes there for the same reason. A
 * live query loops over reading and interpreting until a sentence ends it, too many lines bring
 * nothing, reading fails or the user cancels. Acepta_GLL and Ultima_Profundidad outlive a query
 * and change how later sentences are taken.
 */
#include "Protocolo_terminal.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Config_gps.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nmea_tx.h"
#include "Puerto_com.h"
#include "Registra.h"
#include "Rscombase.h"

std::atomic<bool> Log_Sentencias_NMEA{false};

namespace {

// A missing configuration, a missing key and an entry with no text all come back as the empty
// string, so callers cannot tell them apart.
std::string Valor(const char* seccion, const char* clave) {
  DString v;
  if (config && config->Lee_Valor(v, seccion, clave)) return std::string(v.Vista());
  return {};
}

// The default applies only to an empty value. Text that does not start with a number goes through
// atoi and gives 0, not the default.
int Entero(const char* seccion, const char* clave, int defecto) {
  const std::string v = Valor(seccion, clave);
  return v.empty() ? defecto : std::atoi(v.c_str());
}

// The pending bytes of a port, which may hold any byte.
std::string Pendientes(const TRscombase& p) {
  return p.Num_Pendiente > 0 ? std::string(p.Pendiente.Texto(), size_t(p.Num_Pendiente)) : std::string();
}

// Text and count change together. The closing zero is not counted, so the buffer also reads as a C
// string while Num_Pendiente stays the true length.
void Pon_Pendientes(TRscombase& p, const std::string& s) {
  char* b = p.Pendiente.Buffer(int(s.size()) + 1);
  std::memcpy(b, s.data(), s.size());
  b[s.size()] = 0;
  p.Num_Pendiente = int(s.size());
}

void Pon_Linea(DString& linea, const std::string& s) {
  char* b = linea.Buffer(int(s.size()) + 1);
  std::memcpy(b, s.data(), s.size());
  b[s.size()] = 0;
}

// A steady clock, so that setting the system time during a read cannot stretch or shorten the
// measured wait.
int64_t Ahora_Ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The configuration is asked again on each call and nothing is cached, so a changed setting counts
// from the next line read.
TAjustesLecturaNMEA TAjustesLecturaNMEA::Lee() {
  TAjustesLecturaNMEA a;
  a.Timeout_NMEA = Entero("Com", "Comm_NNEA_Timeout", 2000);
  a.Registra_Todo = Entero("Com", "Comm_Register_All", 0) != 0;
  a.Max_Sin_Posicion = Entero("TiempoReal", "Num_Mensajes_NMEA_Error", 50);
  return a;
}

TAjustesPuertoNMEA Ajustes_Tiempo_Real(const TAjustesPuertoNMEA& puerto) {
  TAjustesPuertoNMEA a = puerto;
  const std::string c = Valor("TiempoReal", "Comanda_NMEA_MovingMap");
  // An empty command lets GGA, RMC and GLL through as positions; otherwise only the named one of
  // the three does. A value too long for the field is cut to fit.
  std::snprintf(a.Comanda_MovingMap, sizeof a.Comanda_MovingMap, "%s", c.c_str());
  a.Usa_Checksum = Entero("TiempoReal", "Use_Checksum_NMEA", 1) != 0;
  return a;
}

TProtocolo_Terminal::TProtocolo_Terminal(const char* nombre, char inicio, int timeout_respuesta, const char* codigo)
    : TProtocolo(nombre, codigo), Timeout_Respuesta(timeout_respuesta), Caracter_Inicio(inicio) {}

// Only the settings are copied. Acepta_GLL, Ultima_Profundidad, Lecturas and Lineas start from
// their in-class values, so a depth heard on one connection does not reach its copy.
TProtocolo_Terminal::TProtocolo_Terminal(const TProtocolo_Terminal& o)
    : TProtocolo(o),
      WPL_Es_Posicion(o.WPL_Es_Posicion),
      Caracter_Fin(o.Caracter_Fin),
      Timeout_Respuesta(o.Timeout_Respuesta),
      Caracter_Inicio(o.Caracter_Inicio) {}

// ---------------------------------------------------------------- connecting

bool TProtocolo_Terminal::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString&, TCancela cancela, int*,
                                   int comanda, DString&, DString&, DString&, bool esperar, TErrorPr& error) {
  // Done before the command is looked at, so the sending commands also start without old bytes.
  Pon_Pendientes(*puerto, "");
  // Sending waypoints, a track or a route, and connecting to end: nothing to wait for.
  if (comanda == 1 || comanda == 3 || comanda == 6 || comanda == 15) return true;
  Traza("TerminalProtocol: Waiting for bytes");
  int esperado = 0;
  try {
    // With esperar false the body runs once, and silence is then no failure: the method still
    // returns true with nothing pending.
    do {
      Pon_Pendientes(*puerto, "");
      puerto->Funcion_Escape(ESC_SETDTR);
      DString leido;
      const int n = puerto->Lee(300, leido, -1, true);
      std::string b = n > 0 ? std::string(leido.Texto(), size_t(n)) : std::string();
      if (Log_Sentencias_NMEA) Traza(b.empty() ? "No bytes received!" : b.c_str());
      if (b.empty()) {
        // Only silent reads add up, in steps of 300. The totals 1200, 1500 and 1800 fall inside
        // the window below, so the state cell is cleared and the event sent at most three times.
        esperado += 300;
        if (esperado > 1000 && esperado < 2000 && puerto->Celda_Estado) {
          puerto->Celda_Estado->store(0);
          if (evento) evento->Notifica(MSG_TIEMPO_REAL, 4, 0);
        }
      }
      if (Caracter_Inicio && !b.empty()) {
        const size_t i = b.find(Caracter_Inicio);
        // A short chunk without the start character is dropped, which leaves nothing pending and
        // keeps the loop waiting.
        if (i == std::string::npos && b.size() < 100) {
          b.clear();
        } else if (i == std::string::npos) {
          error = TErrorPr(false, TEXTO_NO_NMEA, b.c_str());
        } else {
          // What precedes the start character goes, so the first line handed on begins at its own
          // beginning.
          b.erase(0, i);
        }
      }
      Pon_Pendientes(*puerto, b);
    } while (puerto->Num_Pendiente == 0 && !(cancela && *cancela) && esperar);
  } catch (...) {
    const char* t = "Undefined error in TProtocolo_Terminal::ConectaP, tr=";
    Traza(t);
    error = TErrorPr(false, t, "");
    return false;
  }
  if (cancela && *cancela) {
    error = TErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
    return false;
  }
  Traza("Terminal Protocol: Bytes received!");
  return true;
}

// ---------------------------------------------------------------- lines

int TProtocolo_Terminal::Lee_Paquete(TRscombase& puerto, DString& linea, bool lanza, int intentos,
                                     int bytes_lectura) {
  // A line that is already pending is served without touching the port. Otherwise new bytes are
  // put behind the pending ones: with "ab" pending and "c", line end, "de" arriving, the line is
  // "abc", the result 3, and "de" stays pending.
  std::string l = Pendientes(puerto);
  size_t p = l.find(Caracter_Fin);
  if (p == std::string::npos) {
    const int pedir = bytes_lectura > 0 ? bytes_lectura : 1000;
    int fallidos = 0;
    bool bien = false;
    std::string nuevo;
    do {
      DString b;
      // The cast keeps an end character above 127 from turning negative, because -1 stands for
      // having no end character.
      const int fin = Caracter_Fin ? static_cast<unsigned char>(Caracter_Fin) : -1;
      const int r = puerto.Lee(Timeout_Respuesta, b, pedir, true, fin);
      bien = r > 0;
      if (bien) {
        nuevo.assign(b.Texto(), size_t(r));
        if (fin >= 0 && nuevo.find(Caracter_Fin) != std::string::npos) {
          // The line is in: what came behind it stays pending, nothing is awaited.
          const int r2 = puerto.Lee(0, b, pedir, false);
          if (r2 > 0) nuevo.append(b.Texto(), size_t(r2));
        } else if (r < 100) {
          // A chunk under 100 bytes without a line end may be half a line, so it gets one more
          // read with the full time-out. A longer chunk is taken as it is.
          const int r2 = puerto.Lee(Timeout_Respuesta, b, pedir, true);
          if (r2 > 0) nuevo.append(b.Texto(), size_t(r2));
        }
      } else {
        ++fallidos;
      }
    } while (!bien && fallidos < intentos);
    // The throw comes before the pending bytes are rewritten, so a half line received earlier is
    // still there for the next call.
    if (!bien && lanza) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (" " + std::string(Idioma_Comunicaciones.Texto(119))).c_str());
    ++Lecturas;
    l += nuevo;
    if (l.empty()) {
      Pon_Linea(linea, "");
      Pon_Pendientes(puerto, "");
      return -1;
    }
    // Without an end character the last byte takes its place and is dropped: "abc" gives the line
    // "ab", the result 2 and nothing pending. A single byte therefore gives an empty line with
    // result 0, which differs from the -1 for silence.
    p = l.find(Caracter_Fin);
    if (p == std::string::npos)
      p = l.size() - 1;
    else
      ++Lineas;
  }
  Pon_Pendientes(puerto, l.substr(p + 1));
  Pon_Linea(linea, l.substr(0, p));
  return int(p);
}

int TProtocolo_Terminal::Lee_Respuesta(TRscombase& puerto, DString& linea, bool reintenta_sin_dolar, bool lanza,
                                       int intentos) {
  int r = Lee_Paquete(puerto, linea, lanza, intentos, 0);
  // The second line replaces the first, and so does its result: -1 can come back although the
  // first read succeeded.
  if (reintenta_sin_dolar && linea.Busca_Caracter('$') < 0) r = Lee_Paquete(puerto, linea, lanza, intentos, 0);
  if (TAjustesLecturaNMEA::Lee().Registra_Todo) Traza(linea.Texto());
  return r;
}

int TProtocolo_Terminal::Lee_Linea_NMEA(TRscombase& puerto, DString& linea, bool bloqueante, int& transcurrido,
                                        TErrorPr& error) {
  // Unlike in Lee_Paquete the end character stays in the text: "$A" and a line end give the result
  // 2 and three characters. A bare line end gives 0, which is a line and not an error.
  std::string l = Pendientes(puerto);
  // A line ends at its line end, '$' or not: waiting for a '$' behind it
  // would cost the whole budget on every line of a receiver that sends none.
  size_t e = l.find(Caracter_Fin);
  int esperado = 0;
  transcurrido = 0;
  const int presupuesto = TAjustesLecturaNMEA::Lee().Timeout_NMEA;
  const int timeout = bloqueante ? 100 : 1;
  while (e == std::string::npos && esperado < presupuesto) {
    const int64_t t0 = Ahora_Ms();
    DString b;
    int r = 0;
    try {
      r = puerto.Lee(timeout, b, 100, true, Caracter_Fin);
    } catch (const TXErrorRScom& x) {
      // A port that went away answers at once: waiting on it would only spin.
      Pon_Pendientes(puerto, l);
      DString t;
      x.Texto(t);
      error = TErrorPr(false, t.Texto(), "");
      return -1;
    }
    const int dt = int(Ahora_Ms() - t0);
    // Each read costs at least its time-out, even when it answers sooner, so the loop must run
    // out. At 100 ms and the default budget of 2000, that is 20 silent reads.
    esperado += dt > timeout ? dt : timeout;
    // Two figures share this number: the milliseconds, and 10000 for each read call beyond the
    // first. If Llamadas_Lectura reports 3 after 40 ms, 20040 is added.
    transcurrido += dt + 10000 * (puerto.Llamadas_Lectura() - 1);
    if (r > 0) {
      l.append(b.Texto(), size_t(r));
      e = l.find(Caracter_Fin);
    }
    // While data trickles in, the time starts again.
    if (bloqueante && r > 0 && l.size() < 100) esperado = 0;
    // This exceeds the default budget of 2000, so a non-blocking call then makes a single read of
    // 1 ms.
    if (!bloqueante) esperado = 2999;
  }
  if (e == std::string::npos) {
    Pon_Pendientes(puerto, l);
    if (bloqueante) {
      // A visible end mark after the pending bytes, not counted.
      char* p = puerto.Pendiente.Buffer(int(l.size()) + 2);
      p[l.size()] = '@';
      p[l.size() + 1] = 0;
    }
    // Up to 100 bytes without a line end count as no message; more are taken for another protocol
    // and go into the error text. The bytes stay pending in both cases.
    if (l.size() <= 100) {
      const char* t = " Error receiving NMEA, no message received! ";
      Traza(t);
      error = TErrorPr(true, t, "");
    } else {
      Traza((std::string(TEXTO_NO_NMEA) + l).c_str());
      error = TErrorPr(false, TEXTO_NO_NMEA, l.c_str());
    }
    return -1;
  }
  Pon_Linea(linea, l.substr(0, e + 1));
  Pon_Pendientes(puerto, l.substr(e + 1));
  return int(e);
}

// ---------------------------------------------------------------- live positions

void TProtocolo_Terminal::Regla_Profundidad(TDatosGPSActual& d) const {
  // Negative means that no depth has been heard. After a DBT sentence, the depth replaces the
  // altitude of the positions that pass through here, so this must run after the sentence reader
  // has written its own.
  if (Ultima_Profundidad < 0) return;
  d.Coord.Altitud = float(Ultima_Profundidad);
  d.Alt_GPS = d.Coord.Altitud;
  d.Profundidad = Ultima_Profundidad;
}

bool TProtocolo_Terminal::Procesa_NMEA(const char* linea, TDatosGPSActual& d, int& saltadas, DString& tipo_anterior,
                                       const TAjustesPuertoNMEA& ajustes, TErrorPr& error) {
  TComandaNMEA_Rx s;
  if (!s.Analiza(linea, error)) return false;
  if (Log_Sentencias_NMEA) {
    Traza(linea);
    if (!s.Checksum_Confirmado) Traza("ChecksumError!");
  }
  // The line is refused without touching saltadas; the query loop sees that and counts it.
  if (!s.Checksum_Confirmado && ajustes.Usa_Checksum) return false;
  const char* mm = ajustes.Comanda_MovingMap;
  const DString& t = s.Tipo;
  // The shared ending of the position sentences. With quita_gll, a good position turns GLL off for
  // the following lines, until a query that reaches its limit turns it on again.
  auto posicion = [&](bool r, bool quita_gll) {
    if (r) {
      Regla_Profundidad(d);
      if (quita_gll) Acepta_GLL = false;
      d.Estado_Enlace = ENLACE_DATOS;
    }
    return r;
  };
  if (t == "GGA" && (!*mm || std::strcmp(mm, "GGA") == 0)) return posicion(s.Lee_GGA(d, ajustes), true);
  if (t == "RMC" && (!*mm || std::strcmp(mm, "RMC") == 0)) return posicion(s.Lee_RMC(d, ajustes), true);
  if (t == "GLL" && Acepta_GLL && (!*mm || std::strcmp(mm, "GLL") == 0)) {
    s.Lee_GLL(d, ajustes);
    posicion(true, false);
    return true;
  }
  // This type is not filtered by the moving-map command.
  if (t == "GGAM") {
    s.Lee_GGAM(d, ajustes);
    posicion(true, true);
    return true;
  }
  // These sentences only fill their fields. None of the later tests matches them, so they reach
  // the last line and count as skipped.
  if (t == "VTG") {
    s.Lee_VTG(d.Velocidad, d.Rumbo);
  } else if (t == "VWR") {
    d.Hay_Viento_Rel = s.Lee_Viento(d.Vel_Viento_Rel, d.Ang_Viento_Rel);
  } else if (t == "VWT") {
    d.Hay_Viento = s.Lee_Viento(d.Vel_Viento, d.Ang_Viento);
  } else if (t == "MTW") {
    d.Hay_Temp_Agua = s.Lee_MTW(d.Temp_Agua);
  } else if (t == "VHW") {
    d.Hay_Vel_Agua = s.Lee_VHW(d.Vel_Agua);
  }
  // tipo_anterior keeps the type of the last skipped sentence. The satellite readers must see it
  // before this overwrites it, which is why GSV and GSA call Anota_Satelites first.
  auto salta = [&] {
    ++saltadas;
    tipo_anterior = t;
    return false;
  };
  if (t == "DBT") {
    double p = 0;
    if (s.Lee_DBT(p)) {
      Ultima_Profundidad = p;
      d.Profundidad = p;
      d.Hay_Profundidad = true;
    }
    return salta();
  }
  if (t == "HDT") {
    d.Hay_Rumbo_Proa = s.Lee_HDT(d.Rumbo_Proa);
    return salta();
  }
  if (t == "WPL" && WPL_Es_Posicion) {
    s.Lee_Posicion_WPL(d, ajustes);
    d.Estado_Enlace = ENLACE_DATOS;
    return true;
  }
  if (t == "GSV") {
    s.Anota_Satelites(d, tipo_anterior.Texto());
    // A receiver that only reports satellites ends the query without a fix:
    // the eleventh sentence without a position ends it.
    if (saltadas >= 10) {
      // The query ends as a success here, so Fix is what tells the caller that there is no
      // position.
      d.Fix = false;
      d.Estado_Enlace = ENLACE_DATOS;
      return true;
    }
    return salta();
  }
  if (t == "GSA") {
    s.Anota_Satelites(d, tipo_anterior.Texto());
    return salta();
  }
  if (t == "D") {
    const bool r = s.Lee_Instrumento_D(d);
    if (r) d.Estado_Enlace = ENLACE_DATOS;
    return r;
  }
  // The readers run inside the condition: a sentence they refuse falls through and is counted as
  // skipped.
  if ((t == "d" && s.Lee_Instrumento_d(d)) || (s.Direccion.Longitud() == 6 && t == "VABD" && s.Lee_VABD(d))) {
    d.Estado_Enlace = ENLACE_DATOS;
    return true;
  }
  return salta();
}

bool TProtocolo_Terminal::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor,
                                                bool, TErrorPr& error, TEventoGPS*) {
  // The last record of the caller's list is filled in place. Fields from sentences read before a
  // failure stay in it.
  TDatosGPSActual& d = lista.Ultimo();
  d.Textos[TEXTO_DISPOSITIVO] = Codigo();
  const TAjustesPuertoNMEA ajustes = Ajustes_Tiempo_Real(puerto->Ajustes);
  const TAjustesLecturaNMEA lectura = TAjustesLecturaNMEA::Lee();
  int transcurrido = 0, saltadas = 0;
  DString tipo_anterior;
  for (;;) {
    DString linea;
    const int r = Lee_Linea_NMEA(*puerto, linea, true, transcurrido, error);
    // A reading failure ends the query at once, without the reset of Acepta_GLL that the limit
    // brings.
    if (r < 0) return false;
    d.Tiempo_Espera = transcurrido;
    // Every line that gives no position counts towards the limit, whether
    // the sentence was skipped, damaged, without '$' or empty: a receiver
    // that sends only such lines must end the query.
    const int antes = saltadas;
    const bool hay = r > 0 && Procesa_NMEA(linea.Texto(), d, saltadas, tipo_anterior, ajustes, error);
    // Procesa_NMEA has already counted the sentences it skipped; the comparison keeps those from
    // counting twice.
    if (!hay && saltadas == antes) ++saltadas;
    if (puerto->Aux_In && puerto->Aux_In->Esta_Abierto()) {
      DString aux;
      // The second input has its own counters and error, so it can add values to the record but
      // neither end nor fail the query.
      int t = 0, s = 0;
      TErrorPr e;
      DString ta;
      if (Lee_Linea_NMEA(*puerto->Aux_In, aux, false, t, e) > 0) Procesa_NMEA(aux.Texto(), d, s, ta, ajustes, e);
    }
    if (puerto->Aux_Out && puerto->Aux_Out->Esta_Abierto()) puerto->Aux_Out->Escribe(linea.Texto(), -1);
    if (hay) return true;
    // Cancelling is looked at only after a line without a position, so a position that has just
    // come in still wins.
    const bool cancelado = monitor && monitor->Cancelado();
    if (saltadas < lectura.Max_Sin_Posicion && !cancelado) continue;
    if (cancelado) {
      error = TErrorPr(true, Idioma_Comunicaciones.Texto(8), "");
      return false;
    }
    // GLL may be the only position sentence that the receiver still sends, so the next query
    // accepts it again.
    Acepta_GLL = true;
    d.Estado_Enlace = ENLACE_SIN_POSICION;
    error = TErrorPr(true, Idioma_Comunicaciones.Texto(143), "");
    return false;
  }
}
