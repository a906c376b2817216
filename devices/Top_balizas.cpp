// Aircotec waypoints and routes: 31-byte "@@WP" messages, "@@RT" route
// headers and "@@OK" acknowledgements. The messages are binary: they are
// collected as raw bytes, never cut at line feeds, since a coordinate or a
// waypoint count may hold the byte 0x0A.
#include <chrono>
#include <thread>

#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Plat_text.h"
#include "Protocolo_top.h"
#include "Puerto_com.h"
#include "Ruta.h"

namespace {

constexpr int MSG_AVISO_TOP = 0x1639;          // a notice for the user
constexpr int MSG_PERMITE_ACABAR = 0x1642; // the wait window may end keeping what arrived
constexpr size_t kLargo_Baliza = 27;       // "@@WP" up to the longitude

[[noreturn]] void Cancelado_Balizas_TOP() { Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), ""); }

// 24-bit two's complement, low byte first.
void Pon_24_TOP(std::string& m, int v) {
  m += char(v & 0xFF);
  m += char((v >> 8) & 0xFF);
  m += char((v >> 16) & 0xFF);
}

int Lee_24_TOP(const std::string& m, size_t i) {
  int v = uint8_t(m[i]) | uint8_t(m[i + 1]) << 8 | uint8_t(m[i + 2]) << 16;
  return v & 0x800000 ? v - 0x1000000 : v;
}

// Drops what has arrived and what the line reader kept pending. Only the
// input: emptying the output queue right after the acknowledgement was
// written would throw it away before it reached the instrument.
void Descarta_TOP(TPuertoCom& puerto) {
  DString b;
  while (puerto.Lee(0, b, -1, false) > 0) {
  }
  puerto.Pendiente = "";
  puerto.Num_Pendiente = 0;
}

// What the line reader kept, then one read of up to 30 bytes; `vacias`
// empty reads allowed. Empty when nothing came.
std::string Trozo_TOP(TPuertoCom& puerto, int timeout_ms, int vacias) {
  if (puerto.Num_Pendiente > 0) {
    std::string s(puerto.Pendiente.Texto(), size_t(puerto.Num_Pendiente));
    puerto.Pendiente = "";
    puerto.Num_Pendiente = 0;
    return s;
  }
  for (int k = 0; k < vacias; ++k) {
    DString b;
    const int n = puerto.Lee(timeout_ms, b, 30, true);
    if (n > 0) return std::string(b.Texto(), size_t(n));
  }
  return {};
}

}  // namespace

std::string TProtocoloTOP::Mensaje_Baliza(const TBaliza& b) {
  std::string m = "@@WP";
  m += char(0xC1);
  const double alt = b.Coord.Altitud;
  const int a = alt <= 0 ? 0 : alt >= 65535 ? 65535 : int(alt);
  m += char(a >> 8);
  m += char(a & 0xFF);
  DString nombre(b.Nombre_Baliza);
  nombre.Quita_Acentos();
  std::string n(nombre.Texto(), size_t(nombre.Longitud()));
  n.resize(11, ' ');
  m += n;
  m += "DE";
  m += char(0x04);
  m += char(0x00);
  Pon_24_TOP(m, int(b.Coord.Latitud * 6000));
  Pon_24_TOP(m, int(b.Coord.Longitud * 6000));
  uint8_t x = 0;
  for (size_t i = 2; i < 28; ++i) x ^= uint8_t(m[i]);
  m += char(x);
  m += "\r\n";
  return m;
}

std::string TProtocoloTOP::Mensaje_Ruta(int balizas) {
  std::string m = "@@RT";
  m += char(balizas & 0xFF);
  m += char('R' ^ 'T' ^ (balizas & 0xFF));
  return m + "\r\n";
}

void TProtocoloTOP::Envia_Mensaje(TEventoGPS* evento, TPuertoCom& puerto, const std::string& mensaje,
                                  TCancela cancela, const char* detalle_error) {
  std::string r;
  for (int intento = 1; r.empty() && !(cancela && *cancela); ++intento) {
    Descarta_TOP(puerto);
    puerto.Escribe(mensaje.data(), int(mensaje.size()));
    DString b;
    const int n = puerto.Lee(1000, b, 7, true);
    if (n > 0) r.assign(b.Texto(), size_t(n));
    if (r.empty() && intento == 5 && evento) evento->Notifica_Texto(MSG_AVISO_TOP, Idioma_Comunicaciones.Texto(39));
  }
  if (r.empty()) Cancelado_Balizas_TOP();
  if (r.compare(0, 4, "@@OK") != 0) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (detalle_error + r).c_str());
}

void TProtocoloTOP::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, balizas.Num_Balizas(), 0);
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    const TBaliza& b = balizas.Baliza(i);
    if (!b.Coord.Es_Valida()) Lanza_ErrorPr(true, "errutm", "");
    Envia_Mensaje(evento, *puerto, Mensaje_Baliza(b), cancela, Idioma_Comunicaciones.Texto(94));
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, -1);
    if (cancela && *cancela) return;
  }
}

void TProtocoloTOP::Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) {
  Envia_Mensaje(evento, *puerto, Mensaje_Ruta(ruta.Num_Balizas()), cancela, Idioma_Comunicaciones.Texto(95));
  Envia_Balizas(evento, ruta, puerto, cancela);
}

bool TProtocoloTOP::Recibe_Mensaje(TPuertoCom& puerto, TBaliza& b, TCancela cancela, bool espera, bool& fin) {
  std::string m;
  while (m.empty()) {
    if (cancela && *cancela) return false;
    m = Trozo_TOP(puerto, Timeout_Respuesta, 4);
    if (m.empty() && !espera) return false;
  }
  for (int trozos = 0; m.size() <= kLargo_Baliza - 1; ++trozos) {
    if (trozos == 10) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (std::string(Idioma_Comunicaciones.Texto(147)) + m).c_str());
    const std::string t = Trozo_TOP(puerto, Timeout_Respuesta, 2);
    if (t.empty()) {
      fin = true;
      return false;
    }
    m += t;
  }
  const size_t i = m.find("@@WP");
  if (i == std::string::npos) return false;
  m.erase(0, i);
  // Bytes 0 to 27 hold the message up to the longitude's last byte.
  for (int k = 0; k < 2 && m.size() < kLargo_Baliza + 1; ++k) {
    const std::string t = Trozo_TOP(puerto, Timeout_Respuesta, 2);
    if (t.empty()) return false;
    m += t;
  }
  if (m.size() < kLargo_Baliza + 1)
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (std::string(Idioma_Comunicaciones.Texto(147)) + " (2)").c_str());
  if (m.compare(1, 3, "@WP") != 0)
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(148));

  const int alt = uint8_t(m[5]) << 8 | uint8_t(m[6]);
  std::string nombre = m.substr(7, 11);
  nombre = nombre.substr(0, nombre.find('\0'));
  // The blanks that pad the field are not part of the name.
  nombre.erase(nombre.find_last_not_of(' ') + 1);
  const double lat = Lee_24_TOP(m, 22) * 0.01 / 60, lon = Lee_24_TOP(m, 25) * 0.01 / 60;
  const size_t x = nombre.find('X');
  if (lat > 100 || (x != std::string::npos && x > 0))
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), "Wrong coordinates received. y>90º ! ");
  b.Nombre_Baliza = plat::To_UTF8(nombre).c_str();
  b.Coord.Longitud = lon;
  b.Coord.Latitud = lat;
  b.Coord.Altitud = float(alt);
  Descarta_TOP(puerto);
  puerto.Escribe(Confirmacion(), 7);
  return true;
}

void TProtocoloTOP::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  bool fin = false;
  while (!(cancela && *cancela) && !fin) {
    auto* b = new TBaliza(nullptr);
    bool llego;
    try {
      llego = Recibe_Mensaje(*puerto, *b, cancela, true, fin);
    } catch (...) {
      delete b;
      throw;
    }
    if (llego && balizas.Busca_Nombre(b->Nombre_Baliza.Texto()) < 0) {
      balizas.Inserta_Baliza(b, -1, true);
      if (evento) {
        evento->Notifica(MSG_ELEMENTO, 2, balizas.Num_Balizas());
        evento->Notifica(MSG_PERMITE_ACABAR, 0, 0);
      }
    } else {
      delete b;
    }
  }
  if (balizas.Num_Balizas() == 0) Cancelado_Balizas_TOP();
}

void TProtocoloTOP::Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) {
  std::string l;
  while (l.empty()) {
    if (cancela && *cancela) return;
    l = Trozo_TOP(*puerto, Timeout_Respuesta, 8);
  }
  // The whole header, whatever bytes its count and check hold.
  for (int k = 0; k < 4 && l.size() < 8; ++k) {
    DString b;
    const int n = puerto->Lee(Timeout_Respuesta, b, int(8 - l.size()), true);
    if (n <= 0) break;
    l.append(b.Texto(), size_t(n));
  }
  // A header cut short reads as the line the instrument sent: up to its line feed.
  if (l.size() < 8 && l.find('\n') != std::string::npos) l.resize(l.find('\n'));
  if (l.size() <= 4) Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), ("Short route message" + l).c_str());
  if (l.compare(0, 4, "@@RT") != 0)
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), ("Wrong route message, not starting with @@WP" + l).c_str());
  const int n = int8_t(l[4]);
  Descarta_TOP(*puerto);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  puerto->Escribe(Confirmacion(), 7);
  Descarta_TOP(*puerto);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Descarta_TOP(*puerto);
  bool fin = false;
  for (int i = 0; i < n; ++i) {
    auto* b = new TBaliza(nullptr);
    bool llego;
    try {
      llego = Recibe_Mensaje(*puerto, *b, cancela, false, fin);
    } catch (...) {
      delete b;
      throw;
    }
    if (llego) {
      if (rutas.Num_Elems() == 0) rutas.Inserta(new TRuta(nullptr));
      TRuta& r = rutas.Elem(rutas.Primer_Indice());
      r.Inserta_Baliza(b, -1, true);
      if (evento) {
        evento->Notifica(MSG_ELEMENTO, 2, r.Num_Balizas());
        evento->Notifica(MSG_PERMITE_ACABAR, 0, 0);
      }
    } else {
      delete b;
    }
    if ((cancela && *cancela) || fin) Cancelado_Balizas_TOP();
  }
}
