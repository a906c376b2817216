// The Garmin protocol object: identification (the product request handshake
// over serial, the session over USB, the product data, the extended texts
// and the protocol array or protocol.dat) and the single requests: position
// and time, the live position-velocity-time stream, the date, switching off
// and the serial number. The capabilities the identification leaves belong
// to this connection's copy of the protocol.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Evento_gps.h"
#include "Garmin_datos.h"
#include "Garmin_enlace.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_text.h"
#include "Puerto_com.h"
#include "Punt_grados.h"
#include "Temps.h"

namespace {

// The lock and the installed question live inside functions, so each exists from its first use,
// even when that happens while static objects of other files are still being built.
std::mutex& Mutex_Pregunta() {
  static std::mutex m;
  return m;
}

TPreguntaEnvioTrack& Pregunta_Instalada() {
  static TPreguntaEnvioTrack p;
  return p;
}

// Does not return, so the identifier and length checks that call it act as guards: the lines after
// them may index the packet's data.
[[noreturn]] void Falla_Paquete(const char* detalle, const TPaqueteDatosGarmin& p) {
  const DString d = p.Descripcion();
  Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), detalle, d.Texto());
}

// The bytes up to the first NUL (or the end), as UTF-8.
DString Texto_Paquete(const TDatosLen& d, int desde = 0) {
  // The scan stops at the packet's end as well as at a NUL, so an unterminated text is cut there.
  // A start at or past the end, such as 4 in a 4-byte packet, gives an empty text.
  int fin = desde;
  while (fin < d.Len() && d[fin]) ++fin;
  const std::string s = fin > desde ? std::string(reinterpret_cast<const char*>(d.Datos()) + desde, size_t(fin - desde))
                                    : std::string();
  return DString(plat::To_UTF8(s).c_str());
}

}  // namespace

void Pon_Pregunta_Envio_Track_Garmin(TPreguntaEnvioTrack pregunta) {
  std::lock_guard<std::mutex> l(Mutex_Pregunta());
  Pregunta_Instalada() = std::move(pregunta);
}

// Hands out a copy, so the caller runs the question with the lock released, and installing another
// one meanwhile does not change the copy in use.
TPreguntaEnvioTrack Pregunta_Envio_Track_Garmin() {
  std::lock_guard<std::mutex> l(Mutex_Pregunta());
  return Pregunta_Instalada();
}

void Registra_Protocolo_Garmin() {
  Registra_Protocolo(PROT_GARMIN, [] { return new TProtocoloGarmin; });
}

void TProtocoloGarmin::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios.push_back(9600);
  defecto = 9600;
}

// ---------------------------------------------------------------- identification

namespace {
// Product requests in a row that get no byte back before a transfer's
// identification gives up.
constexpr int Max_Silencios_Identificacion = 5;
}  // namespace

DString TProtocoloGarmin::Procesa_Array(const TPaqueteRx& p) {
  // Checked before Caps is reset: a wrong packet throws here and leaves the product table's
  // capabilities as they were.
  if (p.Id != PID_PROTOCOL_ARRAY) Falla_Paquete(Formatea_Idioma(Idioma_Comunicaciones.Texto(138), "Pid_Product_Array").Texto(), p);
  Caps.Inicializa();
  Caps.Id_Producto = Id_Producto;
  std::string texto;
  // Each entry takes three bytes, a letter and a 16-bit number with the low byte first. The bytes
  // 'A', 0x20, 0x03 give 0x0320 = 800, listed as "A800 ". One or two bytes left over at the end
  // are ignored by the division.
  const int n = p.Datos.Len() / 3;
  for (int i = 0; i < n; ++i) {
    const char tag = char(p.Datos[3 * i]);
    const int numero = p.Datos[3 * i + 1] | p.Datos[3 * i + 2] << 8;
    Caps.Actualiza(tag, numero);
    char b[16];
    std::snprintf(b, sizeof b, "%c%03d ", tag, numero);
    texto += b;
  }
  return DString(texto.c_str());
}

// Runs in a fixed order: handshake, product data, capabilities from the product table, then the
// protocol array, which replaces those capabilities if it arrives. A failure up to the product
// data reaches the caller; a missing array does not.
void TProtocoloGarmin::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* id_producto,
                                        TCancela cancela, bool esperar, DString& unidad, DString&, DString& extra,
                                        int) {
  // The stream counts as stopped after a new identification, so the next Recibe_PVT sends the
  // start command again.
  PVT_Activo = false;
  const bool usb = Es_USB(puerto);
  if (usb) Abre_USB(evento, puerto, unidad);
  version.Vacia();
  const TPaqueteDatosGarmin peticion(PID_PRODUCT_RQST, 1, uint8_t(0x20), uint8_t(0));
  if (usb) {
    Envia_Paquete(puerto, peticion, true);
  } else {
    const TPaqueteAck ack(PID_PRODUCT_RQST);
    // Counts failures in a row that did bring an answer or another kind of error; a silence sets
    // it back to 0. From the fourth on, the status text is sent on each pass.
    int fallos = 0;
    // A transfer on a port where nothing answers at all gives up with the
    // no-answer error (the connection retries it a few times more); a live
    // link keeps waiting for the receiver to be switched on.
    int silencios = 0;
    for (;;) {
      try {
        TPaqueteRx r;
        Envia_Recibe(puerto, peticion, r);
        // Getting the request itself back means the line echoes it and no receiver has answered.
        // The throw lands in the catch below, which ends the identification at once unless the
        // caller asked to wait.
        if (r == peticion) {
          const DString d = r.Descripcion();
          Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(19), d.Texto());
        }
        if (r == ack) break;
        ++fallos;
        silencios = 0;
      } catch (const TErrorPr& e) {
        if (!esperar || !e.Reintentable) throw;
        if (puerto->Celda_Estado) {
          *puerto->Celda_Estado = 0;
          if (evento) evento->Notifica(MSG_TIEMPO_REAL, 4, 0);
        }
        if (e.No_Responde) {
          fallos = 0;
          // Without a state cell this is a transfer, and the fifth silence in a row is rethrown. A
          // wrong answer in between starts the count again: four silences, one bad packet and four
          // more silences still go on.
          if (!puerto->Celda_Estado && ++silencios >= Max_Silencios_Identificacion) throw;
        } else {
          ++fallos;
          silencios = 0;
        }
      }
      if (fallos > 3 && evento) evento->Notifica_Texto(MSG_TEXTO_ESTADO, Idioma_Comunicaciones.Texto(20));
      // Stands outside the try, so the cancel error leaves the loop and is not taken for one more
      // failed attempt.
      if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
    }
    puerto->Espera(200);
  }

  TVecPaquetesRx colector;
  TPaqueteRx p;
  // The packets gathered in colector on the way are searched further down for texts and for the
  // protocol array.
  do Recibe_Paquete(puerto, p, -1, &colector);
  while (p.Id == PID_USB_DATOS_DISPONIBLES);
  if (p.Id != PID_PRODUCT_DATA) Falla_Paquete(Formatea_Idioma(Idioma_Comunicaciones.Texto(138), "Pid_Product_Data").Texto(), p);
  const TDatosLen& d = p.Datos;
  // The product number is a signed 16-bit value, low byte first: 0x60, 0x00 gives 96 and 0xFF,
  // 0xFF gives -1. A packet shorter than two bytes gives 0. The texts start at byte 4.
  Id_Producto = d.Len() >= 2 ? int16_t(uint16_t(d[0] | d[1] << 8)) : 0;
  if (id_producto) *id_producto = Id_Producto;
  const DString primera = Texto_Paquete(d, 4);
  version = DString(("id=" + std::to_string(Id_Producto) + "  ").c_str());
  version.Anade(primera);
  int pos = 4;
  while (pos < d.Len() && d[pos]) ++pos;
  // Steps over the NUL that ended the first text, then takes one text per turn. With "AB", NUL,
  // "CD", NUL, "E" from byte 4, version gets "AB", extra gets "CD", and "E" is dropped for lack of
  // its NUL.
  for (++pos; pos < d.Len();) {
    int fin = pos;
    while (fin < d.Len() && d[fin]) ++fin;
    if (fin == pos || fin >= d.Len()) break;  // empty, or not ended inside the packet
    extra.Anade(Texto_Paquete(d, pos)).Anade_Texto("\r\n");
    pos = fin + 1;
  }

  // Done before the array is looked for, so that Caps is already filled if none comes.
  Lista_Prots_Garmin().Busca_Producto(Id_Producto, Caps);

  if (colector.empty()) {
    Envia_Paquete(puerto, TPaqueteAck(PID_PRODUCT_DATA), true);
    puerto->Espera(200);
  }
  auto anade_array = [&](const TPaqueteRx& a) {
    // The array is decoded before extra is touched, so a packet that Procesa_Array refuses adds
    // nothing to the text.
    const DString texto = Procesa_Array(a);
    if (!extra.Es_Vacia()) extra.Anade_Texto("\r\n");
    extra.Anade(texto).Anade_Texto("\r\n");
  };
  if (usb) {
    bool hay_array = false;
    auto recorre = [&] {
      for (const TPaqueteRx& c : colector) {
        if (c.Id == 248) extra.Anade(Texto_Paquete(c.Datos)).Anade_Texto("\r\n");
        if (c.Id == PID_PROTOCOL_ARRAY) {
          anade_array(c);
          hay_array = true;
        }
      }
    };
    recorre();
    if (!hay_array) {
      // The packets already gone through are dropped, because recorre runs again below and would
      // add their texts a second time.
      colector.clear();
      TPaqueteRx q;
      TErrorPr error;
      // A receiver without a protocol array keeps the product table's capabilities.
      if (Recibe_Paquete_Ex(puerto, q, -1, &colector, error)) {
        if (q.Id == 248 && colector.empty()) {
          extra.Anade(Texto_Paquete(q.Datos)).Anade_Texto("\r\n");
          // After a failed read q must not be taken for an array, so its identifier is cleared
          // before the test that follows.
          if (!Recibe_Paquete_Ex(puerto, q, -1, &colector, error)) q.Id = 0;
        }
        if (q.Id == PID_PROTOCOL_ARRAY) anade_array(q);
        recorre();
      }
    }
    return;
  }
  try {
    TPaqueteRx q;
    Recibe_Paquete(puerto, q);
    if (q.Id == 248) {
      extra.Anade(Texto_Paquete(q.Datos)).Anade_Texto("\r\n");
      Recibe_Paquete(puerto, q);
    }
    // One packet of another kind is passed over here. If the next is no array either,
    // Procesa_Array throws, the catch keeps the table's capabilities, and the serial number is not
    // asked for.
    if (q.Id != PID_PROTOCOL_ARRAY) Recibe_Paquete(puerto, q);
    anade_array(q);
    if (Id_Producto != 96) Pide_Numero_Serie(puerto, unidad);
  } catch (const TErrorPr&) {
    // The product table's capabilities stand.
  }
}

// ---------------------------------------------------------------- single requests

void TProtocoloGarmin::Pide_Numero_Serie(TPuertoCom* puerto, DString& unidad) {
  // Failures stay inside: a receiver that refuses the request, or sends a short answer, is still
  // identified and gets "NA" as its unit.
  try {
    Envia_Con_Ack(puerto, TPaqueteDatosGarmin(28, 2, uint8_t(0), uint8_t(0)));
    Envia_Con_Ack(puerto, TPaqueteCommand(14));
    TPaqueteRx p;
    Recibe_Paquete(puerto, p);
    if (p.Id != 38 || p.Datos.Len() < 4) Falla_Paquete(Idioma_Comunicaciones.Texto(140), p);
    // Low byte first: 0x15, 0xCD, 0x5B, 0x07 gives 0x075BCD15 = 123456789. The casts keep the
    // shift by 24 unsigned, so a last byte of 0x80 or more does not give a negative number.
    const uint32_t n = uint32_t(p.Datos[0]) | uint32_t(p.Datos[1]) << 8 | uint32_t(p.Datos[2]) << 16 |
                       uint32_t(p.Datos[3]) << 24;
    unidad = DString(std::to_string(n).c_str());
    Envia_Paquete(puerto, TPaqueteAck(38), true);
  } catch (const TErrorPr&) {
    puerto->Espera(100);
    unidad = DString("NA");
  }
}

bool TProtocoloGarmin::Pregunta_Datos_Actual(TVecDatosGPSActual& datos, TPuertoCom* puerto, TMonitorProc*, bool,
                                             TErrorPr& error, TEventoGPS*) {
  try {
    TDatosGPSActual& d = datos.Ultimo();
    // The number left by the identification chooses the way: 800 or more reads the stream, less
    // sends separate position and time requests. No cancel flag reaches the stream, but Recibe_PVT
    // gives up by itself after five misses, and then this still returns true with Fix false.
    if (Caps.A8XX >= 800)
      Recibe_PVT(d, puerto, nullptr);
    else
      Pide_Posicion_Hora(d, puerto);
  } catch (const TErrorPr& e) {
    error = e;
    return false;
  }
  return true;
}

void TProtocoloGarmin::Pide_Posicion_Hora(TDatosGPSActual& d, TPuertoCom* puerto) {
  d.Satelites = -1;
  d.Velocidad = -1.0;
  d.Rumbo = -1.0;
  d.Rumbo_Proa = -1.0;
  Pide_Posicion(d, puerto);
  Pide_Fecha_Hora(d.Hora, puerto);
  // Set last: if either request throws, Fix keeps the value it had.
  d.Fix = true;
}

void TProtocoloGarmin::Pide_Posicion(TDatosGPSActual& d, TPuertoCom* puerto) {
  Envia_Con_Ack(puerto, TPaqueteCommand(2));
  TPaqueteRx p;
  Recibe_Paquete(puerto, p);
  if (p.Id != PID_POSITION || p.Datos.Len() < 16) Falla_Paquete(Formatea_Idioma(Idioma_Comunicaciones.Texto(139), "L001::Pid_Position_Data").Texto(), p);
  double lat = 0, lon = 0;
  // The packet holds two 8-byte doubles in radians, latitude first, while TPuntoGrados takes the
  // longitude first. A latitude of 0.7 becomes about 40.107 degrees.
  std::memcpy(&lat, p.Datos.Datos(), 8);
  std::memcpy(&lon, p.Datos.Datos() + 8, 8);
  lat *= 180 / M_PI;
  lon *= 180 / M_PI;
  // A latitude this close to zero is taken as a receiver without a position and reported as an
  // error.
  if (std::fabs(lat) < 0.00001) Falla_Paquete("Latitud 0!", p);
  TPuntoGrados g(lon, lat, 0);
  DString error;
  if (!Transforma_Grados_Datum(g, 0, -1, error)) Lanza_ErrorPr(true, error.Texto(), "");
  d.Coord.Asigna_Grados(g);
}

void TProtocoloGarmin::Pide_Fecha_Hora(TTemps& hora, TPuertoCom* puerto) {
  Envia_Con_Ack(puerto, TPaqueteCommand(5));
  TPaqueteRx p;
  Recibe_Paquete(puerto, p);
  if (p.Id != PID_DATE_TIME) {
    const DString d = p.Descripcion();
    Lanza_ErrorPr(true, Formatea_Idioma(Idioma_Comunicaciones.Texto(139), "Pid_Date_Time_Data").Texto(), d.Texto());
  }
  TObjetoGarmin o(Caps.D60X);
  o.Asigna_Datos(p.Datos);
  o.Lee_Fecha(hora);
}

void TProtocoloGarmin::Inicia_PVT(TPuertoCom* puerto) {
  Envia_Con_Ack(puerto, TPaqueteCommand(49));
  // Set only once the command is acknowledged, so a start that failed is tried again by the next
  // reading.
  PVT_Activo = true;
}

void TProtocoloGarmin::Recibe_PVT(TDatosGPSActual& d, TPuertoCom* puerto, TCancela cancela) {
  d.Textos[TEXTO_DISPOSITIVO] = DString("PVT");
  if (!PVT_Activo) Inicia_PVT(puerto);
  // Any packet of another kind counts as a miss, just like a wait of 1500 ms without one. The
  // first miss sends the start command again, and the fifth returns with Fix false and no
  // exception.
  for (int fallos = 0;;) {
    TPaqueteRx p;
    TErrorPr error;
    const bool recibido = Recibe_Paquete_Ex(puerto, p, 1500, nullptr, error);
    if (recibido && (p.Id == 114 || p.Id == 51)) {
      // Packet 114 has its own layout; for packet 51 the layout is the one the identification left
      // in D80X.
      TObjetoGarmin o(p.Id == 114 ? TIPO_SATELITES_GARMIN : Caps.D80X);
      o.Asigna_Datos(p.Datos);
      o.Lee_PVT(d);
      return;
    }
    if (fallos == 0) {
      // A receiver that stopped streaming is told again once; a failure of
      // that is one more missed packet.
      try {
        Inicia_PVT(puerto);
      } catch (const TErrorPr&) {
      }
    }
    if (++fallos > 4) {
      d.Fix = false;
      if (recibido) {
        const DString desc = p.Descripcion();
        TErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(141), desc.Texto());
      }
      return;
    }
    if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  }
}

void TProtocoloGarmin::Apaga(TPuertoCom* puerto) { Envia_Paquete(puerto, TPaqueteCommand(8), true); }

void TProtocoloGarmin::Envia_Fecha(TPuertoCom* puerto, const TTempsUTC& hora) {
  TObjetoGarmin o(Caps.D60X);
  o.Escribe_Fecha(hora);
  const TPaqueteDatosGarmin paquete(PID_DATE_TIME, o.Datos.Len(), o.Datos.Datos());
  if (Es_USB(puerto)) {
    // USB receivers acknowledge nothing: waiting would only time out.
    Envia_Paquete(puerto, paquete, true);
    return;
  }
  for (int intento = 1;; ++intento) {
    try {
      TPaqueteRx r;
      Envia_Recibe(puerto, paquete, r);
      // A wrong answer throws into the catch below, so it uses up an attempt just as silence does;
      // the fifth failure goes to the caller.
      if (!(r == TPaqueteAck(PID_DATE_TIME))) Falla_Paquete(Idioma_Comunicaciones.Texto(142), r);
      return;
    } catch (const TErrorPr&) {
      if (intento >= 5) throw;
    }
  }
}
