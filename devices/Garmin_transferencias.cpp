// Garmin downloads and uploads: tracks (with courses and laps), waypoints,
// routes and the almanac from the receiver; waypoints, routes, tracks and
// courses to it. A download is a command and a stream of records ended by a
// transfer-complete packet, each record acknowledged over serial links; an
// upload announces its records, sends them one by one and ends the same way.
#include <cstring>
#include <string>
#include <thread>

#include "Almanac.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Evento_gps.h"
#include "Garmin_datos.h"
#include "Garmin_enlace.h"
#include "Garmin_icons.h"
#include "Idioma_gps.h"
#include "Plat_text.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Utiles_varios.h"
#include "Vol_gps.h"

namespace {

// Unexpected packets in a row that a track download answers with a NAK
// before it gives up: a receiver resending the same one would keep it
// reading for ever.
constexpr int MAX_INESPERADOS = 50;

// A null flag stands for a transfer that cannot be cancelled, so callers may pass one on without
// testing it.
bool Cancelado(TCancela c) { return c && *c; }

[[noreturn]] void Cancela_Transferencia(bool reintentable) {
  Lanza_ErrorPr(reintentable, Idioma_Comunicaciones.Texto(8), "");
}

[[noreturn]] void Falla_Transferencia(const char* detalle, const TPaqueteDatosGarmin& p) {
  const DString d = p.Descripcion();
  Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), detalle, d.Texto());
}

void Avisa(TEventoGPS* e, int mensaje, int w, int l) {
  if (e) e->Notifica(mensaje, w, l);
}

// The first two data bytes, low byte first, as a signed 16-bit number: 2C 01 gives 300 and FF FF
// gives -1. A missing byte counts as 0, so an empty packet announces no records; the callers stop
// on a count below one.
int Cuenta(const TPaqueteRx& p) {
  const int lo = p.Datos.Len() > 0 ? p.Datos[0] : 0;
  const int hi = p.Datos.Len() > 1 ? p.Datos[1] : 0;
  return int16_t(uint16_t(lo | hi << 8));
}

// Four bytes, low byte first, with no length check: the caller must make sure that pos + 3 lies
// inside the data. The casts come before the shifts because a byte promoted to int could overflow
// when shifted by 24.
uint32_t U32(const TDatosLen& d, int pos) {
  return uint32_t(d[pos]) | uint32_t(d[pos + 1]) << 8 | uint32_t(d[pos + 2]) << 16 | uint32_t(d[pos + 3]) << 24;
}

// The text ends at the first zero byte or at the end of the data, so a field without a terminator
// is not overrun. A start beyond the data gives an empty string.
DString Texto_Datos(const TDatosLen& d, int desde) {
  int fin = desde;
  while (fin < d.Len() && d[fin]) ++fin;
  const std::string s = fin > desde ? std::string(reinterpret_cast<const char*>(d.Datos()) + desde, size_t(fin - desde))
                                    : std::string();
  return DString(plat::To_UTF8(s).c_str());
}

TPaqueteDatosGarmin Paquete(uint16_t id, const TObjetoGarmin& o) {
  return TPaqueteDatosGarmin(id, o.Datos.Len(), o.Datos.Datos());
}

// A new empty track after the current (last) one, with its settings.
TVolGPS& Nuevo_Track(VectorP<TVolGPS>& tracks) {
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& actual = tracks.Elem(tracks.Primer_Indice() + tracks.Num_Elems() - 1);
  auto* nuevo = new TVolGPS(nullptr);
  nuevo->Copia(actual, 0, 0);
  nuevo->Puntos.Vacia();
  // Lee_Record_Track sets this flag but never clears it, so without this a track with no times
  // would pass the mark on to the next one.
  nuevo->Sin_Horas = false;
  tracks.Inserta(nuevo);
  return *nuevo;
}

// Points that arrive before a header still need somewhere to go: an empty list gets its first
// track here, otherwise the last one keeps growing.
TVolGPS& Track_Actual(VectorP<TVolGPS>& tracks) {
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  return tracks.Elem(tracks.Primer_Indice() + tracks.Num_Elems() - 1);
}

}  // namespace

// ---------------------------------------------------------------- tracks

void TProtocoloGarmin::Decodifica_Punto(const TPaqueteRx& paquete, TPuntVol& punto) const {
  TObjetoGarmin o(Caps.D30X);
  o.Asigna_Datos(paquete.Datos);
  o.Lee_Punto_Track(punto);
}

// Handles one useful record per call; the caller repeats the call until acabado is set by the
// complete packet or by a count below one. Points go to the last track of the list and headers
// open a new one, so the order of arrival decides which track owns a point. The error counters
// start from zero in each call.
void TProtocoloGarmin::Lee_Record_Track(TEventoGPS* evento, TPuertoCom* puerto, VectorP<TVolGPS>& tracks,
                                        bool& acabado, bool separa) {
  const bool usb = Es_USB(puerto);
  const bool rapido = !usb && config && config->Comm_Fast_Garmin.Valor();
  int errores = 0, inesperados = 0;
  // In fast mode a record's ACK goes just before the next read. A read that
  // failed is answered with a NAK instead, so that the receiver repeats the
  // damaged packet (an ACK would let it move on without it), and the repeat is
  // read with nothing in front.
  for (;;) {
    TPaqueteAck ack(34);
    acabado = false;
    bool reconocido = false, error = false, tratado = false;
    DString mensaje;
    TPaqueteRx p;
    try {
      if (rapido) {
        reconocido = true;
        // The flag carries an owed acknowledgement from one call to the next. It is cleared before
        // sending, so nothing stays owed if this read throws; a good read sets it again for the
        // packet just received.
        if (Ack_Pendiente_Rapido) {
          Ack_Pendiente_Rapido = false;
          Ack_y_Recibe(puerto, p, ack);
        } else {
          Recibe_Paquete(puerto, p);
        }
        Ack_Pendiente_Rapido = true;
      } else {
        Recibe_Paquete(puerto, p);
      }
    } catch (const TErrorPr& e) {
      error = true;
      mensaje = e.Mensaje;
    }
    // Kept apart from error because a decoding failure below sets error too, and in fast mode the
    // two need different answers.
    const bool fallo_lectura = error;
    if (!error) {
      try {
        switch (p.Id) {
          case PID_XFER_CMPLT: acabado = true; return;
          case PID_RECORDS: {
            const int n = Cuenta(p);
            Avisa(evento, MSG_TOTAL_ELEMENTOS, n, 0);
            if (n < 1) {
              acabado = true;
              return;
            }
            tratado = true;
            break;
          }
          case 34: case 1065: {
            // Slow serial mode acknowledges a point before decoding it. reconocido then keeps the
            // end of the loop from answering a second time, even if the point does not decode.
            if (!usb && !reconocido) {
              Envia_Paquete(puerto, ack, true);
              reconocido = true;
            }
            TVolGPS& v = Track_Actual(tracks);
            // Both failure paths delete the point because it has not been handed to the track yet.
            auto* punto = new TPuntVol(&v);
            try {
              Decodifica_Punto(p, *punto);
            } catch (const TErrorPr& e) {
              delete punto;
              error = true;
              mensaje = e.Mensaje;
              break;
            } catch (...) {
              delete punto;
              error = true;
              mensaje = DString("Undefined error in TProtocoloGarmin::Lee_Record_Track");
              break;
            }
            // A time before 1990 is taken as no real time, and a single such point marks the whole
            // track.
            if (punto->Hora.Menor(TTempsUTC::TTempsUTC_Fecha(1990, 1, 1))) v.Sin_Horas = true;
            v.Anyade_Punto(punto, false, false);
            tratado = true;
            break;
          }
          // With separa false the header is accepted but opens nothing, and the points that follow
          // go on in the current track.
          case 99:
            if (separa) {
              TVolGPS& v = Nuevo_Track(tracks);
              TObjetoGarmin o(Caps.D31X);
              o.Asigna_Datos(p.Datos);
              o.Lee_Cabecera_Track(v);
            }
            tratado = true;
            break;
          // A course gets its own track whatever separa says, because Recibe_Cursos later uses
          // this index to match names and course points.
          case 1064: {
            TVolGPS& v = Nuevo_Track(tracks);
            v.Indice_Garmin = p.Datos.Len() >= 2 ? (p.Datos[0] | p.Datos[1] << 8) : 0;
            tratado = true;
            break;
          }
          default: break;
        }
      } catch (const TErrorPr& e) {
        error = true;
        mensaje = e.Mensaje;
      }
    }
    if (error) {
      // Failures add up until a record is handled. Serial links give up on the third; USB, where
      // no NAK is sent to ask for a repeat, gives up on the first.
      ++errores;
      if (errores >= 3 || usb) {
        const DString d = p.Descripcion();
        Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), mensaje.Texto(), d.Texto());
      }
      // An error breaks the run of unexpected packets, since only consecutive ones count. With the
      // limit at 50, the 51st in a row ends the download.
      inesperados = 0;
    } else if (!tratado && ++inesperados > MAX_INESPERADOS) {
      Falla_Transferencia("Too many unexpected packets in a track download", p);
    }
    if (!usb && rapido && fallo_lectura) {
      // Not acknowledged yet: the receiver sends it again. (A record that
      // arrived whole but does not decode is acknowledged and passed over.)
      Ack_Pendiente_Rapido = false;
      TPaqueteAck nak(34);
      nak.Id = PID_NAK;
      Envia_Paquete(puerto, nak, true);
    } else if (!usb && !reconocido) {
      // Slow mode answers here for what was not acknowledged above: counts and headers get an ACK,
      // failed reads and unknown packets a NAK.
      TPaqueteAck respuesta(34);
      if (!tratado) respuesta.Id = PID_NAK;
      Envia_Paquete(puerto, respuesta, true);
    }
    if (tratado) return;
    // acabado stays false on this exit, which is how Recibe_Tracks tells a cancelled download from
    // a finished one.
    if (Cancelado(Cancela_Actual)) return;
  }
}

// Declares the optional fields that a track really contains: a pass over the points looks for
// pulse, cadence and distance, and one point with a value is enough. The record format decides as
// well: pulse needs 303 or 304, the other two need 304.
void TProtocoloGarmin::Termina_Tracks(VectorP<TVolGPS>& tracks) {
  const int fin = tracks.Primer_Indice() + tracks.Num_Elems();
  for (int i = tracks.Primer_Indice(); i < fin; ++i) {
    if (!tracks.Existe(i)) continue;
    TVolGPS& v = tracks.Elem(i);
    v.Interpola_Huecos();
    bool pulso = false, cadencia = false, distancia = false;
    for (int k = 0; k < v.Num_Puntos(); ++k) {
      const TPuntVol& p = v.Puntos.Elem(k);
      pulso |= p.Pulso() > 0;
      // Zero is a valid cadence, so the test lets 0 through and rejects -1.
      cadencia |= p.RPM() > -0.5f;
      distancia |= p.Distancia > 0.5f;
    }
    if ((Caps.D30X == 303 || Caps.D30X == 304) && pulso) v.Campos_Punto.Anyade_Campo(56, 3);
    if (Caps.D30X == 304) {
      if (cadencia) v.Campos_Punto.Anyade_Campo(94, 3);
      if (distancia) {
        v.Distancias_Fijas = true;
        v.Campos_Punto.Anyade_Campo(14, 7);
      }
    }
    v.Recalculo_Pendiente = true;
    v.Recalculate(true);
  }
}

// Four lists in a fixed order: names (561), a list that is read and dropped (562), tracks (564)
// and course points (563). The course points must follow the tracks because they are placed on
// track points already in memory, found by course index and time.
void TProtocoloGarmin::Recibe_Cursos(TEventoGPS* evento, VectorP<TVolGPS>& cursos, TPuertoCom* puerto,
                                     TCancela cancela, bool separa) {
  Vector<TDatosCourses> datos(20, 20);
  // The exchange shared by three of the lists: ask, take the count, pass packets to trata until
  // the complete one. trata gets them unfiltered, so a handler that reads the data must check id
  // and length itself.
  auto lista = [&](uint16_t orden, const std::function<void(const TPaqueteRx&)>& trata) {
    Envia_Con_Ack(puerto, TPaqueteCommand(orden), true);
    int n = 0;
    Recibe_Num_Registros(evento, puerto, n);
    while (!Cancelado(cancela)) {
      TPaqueteRx p;
      Recibe_Paquete(puerto, p);
      if (p.Id == PID_XFER_CMPLT) break;
      trata(p);
    }
  };
  lista(561, [&](const TPaqueteRx& p) {
    // Two bytes are enough for the number. The name starts at byte 4, and Texto_Datos gives an
    // empty one when the packet ends sooner.
    if (p.Id != 1061 || p.Datos.Len() < 2) return;
    TDatosCourses c;
    c.Numero = p.Datos[0] | p.Datos[1] << 8;
    c.Nombre = Texto_Datos(p.Datos, 4);
    datos.Inserta(c);
  });
  // Nothing here is kept, but the list has to be read up to its complete packet, or its records
  // would turn up as answers to the next command.
  lista(562, [](const TPaqueteRx&) {});

  Envia_Con_Ack(puerto, TPaqueteCommand(564), true);
  int n = 0;
  Recibe_Num_Registros(evento, puerto, n);
  // An acknowledgement left owed by an earlier download would otherwise go out before the first
  // read of this one.
  Ack_Pendiente_Rapido = false;
  bool acabado = false;
  for (int llamadas = 1; !acabado && !Cancelado(cancela); ++llamadas) {
    Lee_Record_Track(evento, puerto, cursos, acabado, separa);
    if (llamadas % 100 == 0) Avisa(evento, MSG_ELEMENTO, 2, llamadas);
  }

  const int fin = cursos.Primer_Indice() + cursos.Num_Elems();
  lista(563, [&](const TPaqueteRx& p) {
    if (p.Id != 1063 || p.Datos.Len() < 24) return;  // no byte past the data
    // The layout used: name from byte 0, course index at 12, time at 16 and type at 20 to 23,
    // hence the minimum of 24 bytes.
    const int indice = int16_t(uint16_t(p.Datos[12] | p.Datos[13] << 8));
    TTempsUTC hora;
    Temps_de_Segundos_Garmin(int32_t(U32(p.Datos, 16)), hora);
    const int32_t tipo = int32_t(U32(p.Datos, 20));
    const DString nombre = Texto_Datos(p.Datos, 0);
    for (int i = cursos.Primer_Indice(); i < fin; ++i) {
      if (!cursos.Existe(i) || cursos.Elem(i).Indice_Garmin != indice) continue;
      TVolGPS& v = cursos.Elem(i);
      const int k = v.Indice_Punto_Tiempo(hora, true);
      if (k > 0) v.Puntos.Elem(k).Pon_Icono_Simbolo("garmintrack", std::to_string(tipo).c_str(), nombre.Texto());
    }
  });
  for (int i = cursos.Primer_Indice(); i < fin; ++i) {
    if (!cursos.Existe(i)) continue;
    TVolGPS& v = cursos.Elem(i);
    // Names and tracks came in separate lists and are joined here through the number both carry;
    // if a number is repeated, the last name wins.
    v.Es_Curso = true;
    for (int k = 0; k < datos.Num_Elems(); ++k)
      if (datos.Elem(k).Numero == v.Indice_Garmin) v.Nombre_Curso = datos.Elem(k).Nombre;
  }
  Termina_Tracks(cursos);
}

// Courses, tracks and laps, in that order. The courses stay in a list of their own during the
// track download, because Track_Actual would otherwise add points to the last course. The laps
// come last since their start times are looked up in tracks already received.
void TProtocoloGarmin::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                     TCancela cancela, bool separa, int) {
  // The flag lives as long as this call: the reading loop sees it, nothing later.
  struct TGuarda {
    // A reference to the member, so that leaving by an exception clears it too.
    TCancela& c;
    ~TGuarda() { c = nullptr; }
  } guarda{Cancela_Actual};
  Cancela_Actual = cancela;
  const bool usb = Es_USB(puerto);
  VectorP<TVolGPS> cursos(10, 10, true);
  if (Caps.Admite_Cursos() && usb) {
    cursos.Inserta(new TVolGPS(nullptr));
    Recibe_Cursos(evento, cursos, puerto, cancela, separa);
  }
  Envia_Con_Ack(puerto, TPaqueteCommand(6), true);
  Ack_Pendiente_Rapido = false;
  bool acabado = false;
  for (int llamadas = 1; !acabado && !Cancelado(cancela); ++llamadas) {
    Lee_Record_Track(evento, puerto, tracks, acabado, separa);
    if (llamadas % (usb ? 100 : 5) == 0) Avisa(evento, MSG_ELEMENTO, usb ? 2 : 3, llamadas);
  }
  // Finishing comes before the test for cancellation, so the points received so far are already
  // processed and stored in tracks when the error is thrown. The courses join afterwards because
  // Recibe_Cursos has finished them itself.
  Termina_Tracks(tracks);
  while (cursos.Num_Elems() > 0) tracks.Inserta(cursos.Quita_Elem(cursos.Primer_Indice()));
  if (!acabado) Cancela_Transferencia(false);

  if (!Caps.Admite_Vueltas()) return;
  Envia_Con_Ack(puerto, TPaqueteCommand(117), true);
  while (!Cancelado(cancela)) {
    TPaqueteRx p;
    Recibe_Paquete(puerto, p);
    if (p.Id == PID_XFER_CMPLT) break;
    if (p.Id == PID_RECORDS) {
      const int n = Cuenta(p);
      Avisa(evento, MSG_TOTAL_ELEMENTOS, n, 0);
      if (n < 1) break;
      continue;
    }
    // A lap shorter than its calories field adds nothing.
    if (p.Id != 149 || p.Datos.Len() < 38) continue;
    TTempsUTC inicio;
    Temps_de_Segundos_Garmin(int32_t(U32(p.Datos, 4)), inicio);
    const int calorias = p.Datos[36] | p.Datos[37] << 8;
    const int fin = tracks.Primer_Indice() + tracks.Num_Elems();
    for (int i = tracks.Primer_Indice(); i < fin; ++i) {
      if (!tracks.Existe(i)) continue;
      TVolGPS& v = tracks.Elem(i);
      const int k = v.Indice_Punto_Tiempo(inicio, false);
      // A cut at index 0 would have nothing before it to separate, so such a lap adds its energy
      // only. A negative index leaves the track alone.
      if (k > 0) v.Inserta_Corte_Segmento(k);
      if (k >= 0) {
        if (v.Energia_Guardada < 0) v.Energia_Guardada = 0;  // -1: none yet
        // Kilocalories to joules: 100 gives 100 * 1000 * 4.186 = 418600. The laps of a track add
        // up.
        v.Energia_Guardada += float(calorias * 1000 * 4.186);
      }
    }
  }
}

// ---------------------------------------------------------------- waypoints, routes, almanac

void TProtocoloGarmin::Decodifica_Baliza(const TPaqueteRx& paquete, TBaliza& baliza) const {
  TObjetoGarmin o(Caps.D1XX);
  o.Asigna_Datos(paquete.Datos);
  o.Lee_Baliza(baliza);
  // Numbers above 20000 are the receiver's own, unknown to every other program.
  const char* s = baliza.Simbolo.Texto();
  // The prefix is nine characters long, so the number starts at s + 9: "_garminID20001" is
  // replaced and "_garminID20000" stays.
  if (std::strncmp(s, "_garminID", 9) == 0 && std::atol(s + 9) > 20000) baliza.Simbolo = TGarminIcons::Nombre_de_Numero(18);
}

// Reads one waypoint or finds the end of the list. When the count comes first, it is taken and the
// first waypoint is read in the same call. If acabado comes back true, baliza has not been filled.
void TProtocoloGarmin::Recibe_Baliza(TPuertoCom* puerto, TBaliza& baliza, bool& acabado, TEventoGPS* evento) {
  const bool usb = Es_USB(puerto);
  acabado = false;
  TPaqueteRx p;
  Recibe_Paquete(puerto, p);
  if (p.Id == PID_RECORDS) {
    const int n = Cuenta(p);
    Avisa(evento, MSG_TOTAL_ELEMENTOS, n, 0);
    if (n <= 0) {
      acabado = true;
      return;
    }
    if (!usb) Envia_Paquete(puerto, TPaqueteAck(PID_RECORDS), true);
    Recibe_Paquete(puerto, p);
  }
  if (p.Id == PID_XFER_CMPLT) {
    acabado = true;
    return;
  }
  if (p.Id == PID_NAK) {
    const DString d = p.Descripcion();
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(67), d.Texto());
  }
  if (p.Id != 35) Falla_Transferencia(Idioma_Comunicaciones.Texto(135), p);
  // Decoding goes before the acknowledgement: a waypoint that fails to decode leaves by exception
  // without an ACK.
  Decodifica_Baliza(p, baliza);
  if (!usb) Envia_Paquete(puerto, TPaqueteAck(35), true);
}

void TProtocoloGarmin::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  Envia_Con_Ack(puerto, TPaqueteCommand(7), true);
  for (;;) {
    // Created before knowing whether a waypoint is coming: the end packet or an exception deletes
    // it, otherwise it goes into balizas.
    auto* b = new TBaliza(nullptr);
    bool acabado = false;
    try {
      Recibe_Baliza(puerto, *b, acabado, evento);
    } catch (...) {
      delete b;
      throw;
    }
    if (acabado)
      delete b;
    else
      balizas.Inserta_Baliza(b, -1, true);
    Avisa(evento, MSG_ELEMENTO, 2, -1);
    // The end is tested before the flag, so a cancel that arrives with the last packet does not
    // turn a complete download into an error.
    if (acabado) return;
    if (Cancelado(cancela)) Cancela_Transferencia(false);
  }
}

// The waypoints are not matched by any route number: a header (29) opens a route and the waypoints
// (30) after it go to the last one opened. rutas must be empty on entry, because actual counts
// from its first element.
void TProtocoloGarmin::Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto,
                                    TCancela cancela) {
  const bool usb = Es_USB(puerto);
  Envia_Con_Ack(puerto, TPaqueteCommand(4), true);
  int actual = -1;
  for (;;) {
    TPaqueteRx p;
    Recibe_Paquete(puerto, p);
    bool fin = false;
    switch (p.Id) {
      case PID_RECORDS: {
        const int n = Cuenta(p);
        Avisa(evento, MSG_TOTAL_ELEMENTOS, n, 0);
        if (n <= 0) return;
        break;
      }
      case 29: {
        auto* r = new TRuta(nullptr);
        try {
          TObjetoGarmin o(Caps.D20X);
          o.Asigna_Datos(p.Datos);
          o.Lee_Cabecera_Ruta(*r);
        } catch (...) {
          delete r;
          throw;
        }
        rutas.Inserta(r);
        ++actual;
        break;
      }
      case 30: {
        // A waypoint before any header: the container's bad-index error.
        TRuta& r = rutas.Elem(rutas.Primer_Indice() + actual);
        auto* b = new TBaliza(nullptr);
        try {
          Decodifica_Baliza(p, *b);
        } catch (...) {
          delete b;
          throw;
        }
        r.Inserta_Baliza(b, -1, true);
        break;
      }
      // The link is decoded into this local object and goes no further; the route keeps its
      // waypoints.
      case 98: {
        TObjetoGarmin o(Caps.D21X);
        o.Asigna_Datos(p.Datos);
        o.Lee_Enlace_Ruta();
        break;
      }
      case PID_XFER_CMPLT: fin = true; break;
      default: Falla_Transferencia(Idioma_Comunicaciones.Texto(136), p);
    }
    Avisa(evento, MSG_ELEMENTO, 2, -1);
    // One acknowledgement for all kinds of record, sent after decoding and with the packet's own
    // id. The complete packet gets it too, which is why fin is tested afterwards.
    if (!usb) Envia_Paquete(puerto, TPaqueteAck(p.Id), true);
    if (fin) return;
    if (Cancelado(cancela)) Cancela_Transferencia(false);
  }
}

// almanaque may be null: the records are still read, decoded and acknowledged, so that the stream
// reaches its end, and are then dropped.
void TProtocoloGarmin::Recibe_Registro_Almanak(TPuertoCom* puerto, bool& acabado, TAlmanac* almanaque) {
  acabado = false;
  TPaqueteRx p;
  Recibe_Paquete(puerto, p);
  if (p.Id == PID_XFER_CMPLT) {
    acabado = true;
    return;
  }
  if (p.Id != 31) Falla_Transferencia(Idioma_Comunicaciones.Texto(135), p);
  TObjetoGarmin o(Caps.D50X);
  o.Asigna_Datos(p.Datos);
  o.Lee_Almanaque();
  if (!Es_USB(puerto)) Envia_Paquete(puerto, TPaqueteAck(31), true);
  if (almanaque) almanaque->Recibe_Registro(o);
}

void TProtocoloGarmin::Recibe_Almanak(TEventoGPS* evento, TPuertoCom* puerto, TAlmanac* almanaque, bool cancelado) {
  Envia_Con_Ack(puerto, TPaqueteCommand(1), true);
  int n = 0;
  Recibe_Num_Registros(evento, puerto, n);
  bool acabado = false;
  do {
    Recibe_Registro_Almanak(puerto, acabado, almanaque);
    Avisa(evento, MSG_ELEMENTO, 2, -1);
  } while (!acabado && !cancelado);
  if (!acabado) Cancela_Transferencia(false);
}

// ---------------------------------------------------------------- uploads

void TProtocoloGarmin::Envia_Baliza(TPuertoCom* puerto, const TBaliza& baliza, bool de_ruta) {
  for (int intento = 1;; ++intento) {
    try {
      TObjetoGarmin o(Caps.D1XX);
      o.Escribe_Baliza(baliza);
      uint16_t id = 0;
      // The packet id depends on the link protocol: 30 for a route waypoint and 35 for a loose one
      // in the first, 39 and 43 in the second. With another value there is no id to send under.
      if (Caps.L0XX == 1)
        id = de_ruta ? 30 : 35;
      else if (Caps.L0XX == 2)
        id = de_ruta ? 39 : 43;
      else
        Lanza_ErrorPr(true, Formatea_Idioma(Idioma_Comunicaciones.Texto(137), de_ruta ? "Pid_Rte_Wpt_Data()" : "Pid_Wpt_Data()").Texto(), "");
      Envia_Con_Ack(puerto, Paquete(id, o), true);
      return;
    } catch (const TErrorPr&) {
      if (intento >= 5) throw;
    }
  }
}

void TProtocoloGarmin::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  Envia_Num_Registros(evento, puerto, balizas.Num_Balizas());
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    Envia_Baliza(puerto, balizas.Baliza(i), false);
    // A cancel is ignored at the last index: the waypoints have been sent and what remains is the
    // packet that closes the transfer.
    if (Cancelado(cancela) && i != fin - 1) Cancela_Transferencia(true);
    Avisa(evento, MSG_ELEMENTO, 2, -1);
  }
  Envia_Transfer_Complete(puerto, 6);
}

void TProtocoloGarmin::Envia_Enlace_Ruta(TPuertoCom* puerto) {
  TObjetoGarmin o(Caps.D21X);
  o.Escribe_Enlace_Ruta();
  Envia_Con_Ack(puerto, Paquete(98, o));
}

void TProtocoloGarmin::Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) {
  // The header counts as a record: a route of 3 waypoints announces 4.
  Envia_Num_Registros(evento, puerto, ruta.Num_Balizas() + 1);
  TObjetoGarmin cabecera(Caps.D20X);
  cabecera.Escribe_Cabecera_Ruta(ruta);
  Envia_Con_Ack(puerto, Paquete(29, cabecera));
  Avisa(evento, MSG_ELEMENTO, 2, -1);
  const int fin = ruta.Primer_Indice() + ruta.Num_Balizas();
  for (int i = ruta.Primer_Indice(); i < fin; ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    Envia_Baliza(puerto, ruta.Baliza(i), true);
    if (Caps.A2XX == 201) Envia_Enlace_Ruta(puerto);
    Avisa(evento, MSG_ELEMENTO, 2, -1);
    if (Cancelado(cancela) && i != fin - 1) Cancela_Transferencia(false);
  }
  Envia_Transfer_Complete(puerto, 6);
}

// Chooses how to send: 0 sends nothing, 3 asks for courses, 1 and 2 for a plain track. Without a
// track header format there is nowhere to put a name, so the answer is 1 with an empty one; a
// receiver with courses gets 3 without asking. Otherwise the registered question decides, and
// without it or without tracks nothing is sent.
int TProtocoloGarmin::Pregunta_Envio_Track(TEventoGPS*, VectorP<TVolGPS>& tracks, DString& nombre) {
  nombre.Vacia();
  if (Caps.D31X < 0) return 1;
  if (Caps.Admite_Cursos()) return 3;
  const TPreguntaEnvioTrack pregunta = Pregunta_Envio_Track_Garmin();
  if (!pregunta || tracks.Num_Elems() == 0) return 0;
  TVolGPS& primero = tracks.Elem(tracks.Primer_Indice());
  const int r = pregunta(primero, Caps.No_Es_A302() ? 3 : 0);
  // Answers outside 1 to 3 count as a refusal. Answers 2 and 3 take the first track's file name,
  // which Envia_Track then uses for the whole list.
  if (r <= 0 || r > 3) return 0;
  nombre = r == 1 ? DString("ACTIVE LOG") : primero.Fichero.Nombre_Sin_Extension();
  return r;
}

void TProtocoloGarmin::Envia_Cabecera_Track(TPuertoCom* puerto, TVolGPS& track) {
  if (Caps.D31X < 0) return;
  TObjetoGarmin o(Caps.D31X);
  o.Escribe_Cabecera_Track(track);
  Envia_Con_Ack(puerto, Paquete(99, o));
}

// Encodes and sends the point again after a pause, ten attempts in all. Giving up returns
// normally, so the track goes on without that point.
void TProtocoloGarmin::Envia_Punto_Track(TPuertoCom* puerto, const TPuntVol& punto) {
  for (int fallos = 0;; ++fallos) {
    try {
      TObjetoGarmin o(Caps.D30X);
      o.Escribe_Punto_Track(punto);
      Envia_Con_Ack(puerto, Paquete(34, o));
      return;
    } catch (const TErrorPr&) {
      puerto->Espera(20);
      Traza(("Reintento Envio Punto track " + std::to_string(fallos)).c_str());
      if (fallos >= 9) return;  // the tenth failure skips the point
    }
  }
}

void TProtocoloGarmin::Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                   TCancela cancela) {
  DString nombre;
  const int respuesta = Pregunta_Envio_Track(evento, tracks, nombre);
  if (respuesta == 0) return;
  // An answer of 3 for a receiver without courses falls through to the plain track upload.
  if (respuesta == 3 && Caps.Admite_Cursos()) return Envia_Cursos(evento, tracks, puerto, cancela);
  const int fin = tracks.Primer_Indice() + tracks.Num_Elems();
  for (int i = tracks.Primer_Indice(); i < fin; ++i) {
    if (!tracks.Existe(i)) continue;
    TVolGPS& v = tracks.Elem(i);
    Envia_Num_Registros(evento, puerto, v.Num_Puntos() + 1);
    // The chosen name is lent to the track while its header is written, then put back on both the
    // normal and the failing path; otherwise the track in memory would stay renamed.
    const TStringNomFitx antes = v.Fichero;
    v.Fichero = TStringNomFitx(nombre);
    try {
      Envia_Cabecera_Track(puerto, v);
    } catch (...) {
      v.Fichero = antes;
      throw;
    }
    v.Fichero = antes;
    const int n = v.Num_Puntos();
    for (int k = 0; k < n; ++k) {
      Envia_Punto_Track(puerto, v.Puntos.Elem(k));
      if (k % 5 == 0) Avisa(evento, MSG_ELEMENTO, 2, k);
      if (Cancelado(cancela) && k != n - 1) Cancela_Transferencia(false);
      std::this_thread::yield();
    }
    puerto->Espera(20);
    // The points have been sent or given up by now, so a failure to close is traced and the next
    // track still goes out.
    try {
      Envia_Transfer_Complete(puerto, 6);
    } catch (const TErrorPr&) {
      Traza("Error in Envia_Transfer_Complete");
    }
  }
}

// Course points go in format 304 whatever Caps says for ordinary tracks. There is no retry: a
// failure ends the upload.
void TProtocoloGarmin::Envia_Punto_Curso(TPuertoCom* puerto, const TPuntVol& punto) {
  TObjetoGarmin o(304);
  o.Escribe_Punto_Track(punto);
  Envia_Con_Ack(puerto, Paquete(1065, o));
  puerto->Espera(20);
}

// Reads the receiver's courses and sends them back together with the new ones: headers, one 1062
// record per course, tracks, course points, then an empty transfer. Track durations and the
// receiver's limits are checked before the first record is sent, so a refusal there uploads
// nothing.
void TProtocoloGarmin::Envia_Cursos(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                    TCancela cancela) {
  const char* sin_hora = "Tracks must have a correct time to be sent as a course";
  const int fin = tracks.Primer_Indice() + tracks.Num_Elems();
  for (int i = tracks.Primer_Indice(); i < fin; ++i) {
    if (!tracks.Existe(i)) continue;
    TVolGPS& v = tracks.Elem(i);
    v.Recalculo_Pendiente = true;
    v.Recalculate(true);
    if (v.Duracion_Nula || v.Duracion().Segundos() < 1) Lanza_ErrorPr(true, sin_hora, "");
  }
  VectorP<TVolGPS> leidos(10, 10, true);
  Recibe_Cursos(evento, leidos, puerto, cancela, false);
  // This list does not own its elements, which belong to leidos and tracks. leidos must live until
  // the last stage is sent.
  VectorP<TVolGPS> enviar(10, 10, false);
  for (int i = leidos.Primer_Indice(); i < leidos.Primer_Indice() + leidos.Num_Elems(); ++i) {
    if (!leidos.Existe(i)) continue;
    TVolGPS& v = leidos.Elem(i);
    // A course read from the receiver is sent back if it has a name and at least 11 points; one
    // with 10 is left out.
    if (v.Num_Puntos() > 10 && !v.Nombre_Curso.Es_Vacia()) {
      v.Fichero = TStringNomFitx(v.Nombre_Curso);
      enviar.Inserta(&v);
    }
  }
  for (int i = tracks.Primer_Indice(); i < fin; ++i)
    if (tracks.Existe(i)) enviar.Inserta(&tracks.Elem(i));
  const int cursos = enviar.Num_Elems();
  int puntos = 0;
  for (int k = 0; k < cursos; ++k) puntos += enviar.Elem(enviar.Primer_Indice() + k).Num_Puntos();

  TPaqueteRx limites;
  Envia_Con_Ack(puerto, TPaqueteCommand(565), true);
  Recibe_Paquete(puerto, limites);
  // An answer of another kind, or too short, skips the check and the upload goes on. The
  // comparison uses 64 bits because a limit above 2147483647 would not fit an int. A limit of 20
  // refuses 21 courses and accepts 20.
  if (limites.Id == 1066 && limites.Datos.Len() >= 16) {
    if (int64_t(U32(limites.Datos, 0)) < cursos || int64_t(U32(limites.Datos, 12)) < puntos)
      Lanza_ErrorPr(true, "No more courses fit in the GPS. Please, first delete some courses", "");
  }

  auto curso = [&](int k) -> TVolGPS& { return enviar.Elem(enviar.Primer_Indice() + k); };
  Envia_Num_Registros(evento, puerto, cursos);
  puntos = 0;
  for (int k = 0; k < cursos; ++k) {
    TVolGPS& v = curso(k);
    v.Recalculo_Pendiente = true;
    v.Recalculate(true);
    // Counted again after Recalculate, because this total is announced for the track stage and
    // must match the points sent there.
    puntos += v.Num_Puntos();
    // The position in enviar replaces the old index, so courses read back and new ones cannot
    // share a number. The course points below carry the same k.
    v.Indice_Garmin = k;
    TObjetoGarmin o(1006);
    o.Escribe_Cabecera_Track(v);
    Envia_Con_Ack(puerto, Paquete(1061, o));
  }
  Envia_Transfer_Complete(puerto, 561);

  Envia_Num_Registros(evento, puerto, cursos);
  for (int k = 0; k < cursos; ++k) {
    TObjetoGarmin o(906);
    o.Escribe_Cabecera_Track(curso(k));
    Envia_Con_Ack(puerto, Paquete(1062, o));
  }
  Envia_Transfer_Complete(puerto, 562);

  // The track headers count along with the points: two courses of 100 and 50 points announce 152
  // records.
  Envia_Num_Registros(evento, puerto, puntos + cursos);
  int cuenta = 0;
  for (int k = 0; k < cursos; ++k) {
    TVolGPS& v = curso(k);
    TObjetoGarmin o(311);
    o.Escribe_Cabecera_Track(v);
    Envia_Con_Ack(puerto, Paquete(1064, o));
    if (++cuenta % 5 == 0) Avisa(evento, MSG_ELEMENTO, 2, cuenta);
    const int n = v.Num_Puntos();
    for (int j = 0; j < n; ++j) {
      Envia_Punto_Curso(puerto, v.Puntos.Elem(j));
      if (++cuenta % 5 == 0) Avisa(evento, MSG_ELEMENTO, 2, cuenta);
      // Ignored at the last point of the last course, where the track stage has nothing left to
      // send but its closing packet.
      if (Cancelado(cancela) && !(k == cursos - 1 && j == n - 1)) Cancela_Transferencia(false);
      std::this_thread::yield();
    }
  }
  Envia_Transfer_Complete(puerto, 564);

  struct TPuntoCurso {
    int curso;
    TTempsUTC hora;
    int32_t tipo;
    DString nombre;
  };
  // Collected before sending because the number of records has to be announced ahead of the first
  // one.
  std::vector<TPuntoCurso> marcas;
  for (int k = 0; k < cursos; ++k) {
    TVolGPS& v = curso(k);
    for (int j = 0; j < v.Num_Puntos(); ++j) {
      TPuntVol& p = v.Puntos.Elem(j);
      if (!p.Adjuntos) continue;
      TContenedor& c = *p.Adjuntos;
      for (int a = c.Primer_Indice(); a < c.Primer_Indice() + c.Num_Elems(); ++a) {
        if (!c.Existe(a)) continue;
        const TFitxCont& f = c.Elem_Lectura(a);
        // The counterpart of what Recibe_Cursos stores with Pon_Icono_Simbolo: the file name
        // without its extension is the type number and the description is the course point's name.
        // A file name that does not start with a number gives type 0.
        if (f.Tipo_Fichero != ADJUNTO_SIMBOLO || !std::strstr(f.Fichero.Texto(), "garmintrack")) continue;
        const DString tipo = f.Fichero.Nombre_Sin_Extension();
        marcas.push_back({k, p.Hora, int32_t(std::atol(tipo.Texto())), f.Descripcion});
      }
    }
  }
  if (!marcas.empty()) {
    Envia_Num_Registros(evento, puerto, int(marcas.size()));
    for (const TPuntoCurso& m : marcas) {
      TObjetoGarmin o(1012);
      o.Escribe_Punto_Curso(uint16_t(m.curso), m.hora, m.tipo, m.nombre);
      Envia_Con_Ack(puerto, Paquete(1063, o));
    }
    Envia_Transfer_Complete(puerto, 563);
  }
  // The upload ends with an empty list closed under 6, the code with which Recibe_Tracks asks for
  // tracks.
  Envia_Num_Registros(evento, puerto, 0);
  Envia_Transfer_Complete(puerto, 6);
}
