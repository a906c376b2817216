/*
 * Talks to the instrument in single-character commands and turns what comes back into tracks,
 * panel values and a stored name. Identification comes first: it sets Modelo, which decides how
 * much memory is expected, which downloads are offered and how the panel table is filled. A memory
 * download is received whole, checked, unwrapped from its ring and then walked block by block,
 * while the logbook, the panel and the name go byte by byte through the echoed parameter memory.
 * Failures leave through Lanza_ErrorPr, so a caller gets either a result or an exception.
 */
#include "Protocolo_graviter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Evento_gps.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nom_fitx.h"
#include "Panel_graviter.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

constexpr int MSG_TEXTO_PASO = 0x1641;     // a step of the transfer for the counter line
constexpr int kLargo_Identificacion = 42;
// Upper limit of one read in the memory download; progress is reported and a cancel is noticed
// between two such reads.
constexpr int kTrozo_Memoria = 500;
constexpr int kBuffer_Memoria = 264010;     // the image and its unwrapped copy of the ring's start
constexpr int kTimeout_Eco_ms = 500;
// A reply to "R" is three characters; a fourth one arriving right behind them
// makes it a garbled reply. At 38400 baud a character takes 0.26 ms.
constexpr int kCola_Respuesta_ms = 5;

void Paso_Digifly(TEventoGPS* evento, const char* texto) {
  if (evento) evento->Notifica_Texto(MSG_TEXTO_PASO, texto);
}

[[noreturn]] void Cancelado_Digifly() { Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), ""); }

// Three bytes, high byte first, at b[i] to b[i + 2]; the caller makes sure they exist. The bytes
// 0, 6 and 164 give 6 * 256 + 164 = 1700. Without the casts to uint8_t a byte from 0x80 up could
// turn negative and spoil the sum.
int Direccion_Digifly(const std::string& b, size_t i) {
  return int(uint8_t(b[i])) << 16 | int(uint8_t(b[i + 1])) << 8 | int(uint8_t(b[i + 2]));
}

std::string Texto_Direccion_Digifly(int direccion) { return std::to_string(direccion); }

}  // namespace

void TProtocoloGraviter::Nop() { Lanza_ErrorPr(false, "NOP", ""); }

// Gives exactly eight characters for any input, which Pon_Nombre_GPS relies on when it indexes 0
// to 7. A null name becomes eight spaces, "Ana" becomes "ANA" and five spaces, and "maximiliano"
// is cut to "MAXIMILI".
std::string Nombre_Instrumento_Graviter(const char* nombre) {
  // The instrument stores plain ASCII: accents go, other non-ASCII becomes '-'.
  DString d(nombre ? nombre : "");
  d.Quita_Acentos();
  std::string s(d.Texto(), size_t(d.Longitud()));
  if (s.size() > 8) s.resize(8);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  s.resize(8, ' ');
  return s;
}

// ---------------------------------------------------------------- identification

bool TProtocoloGraviter::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela,
                                  int* celda, int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                                  TErrorPr& error) {
  return TProtocolo::ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error);
}

void TProtocoloGraviter::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela cancela,
                                          bool esperar, DString& id1, DString& id2, DString&, int) {
  std::string r;
  // With esperar the question is repeated until a reply is long enough or the user cancels;
  // without it there is one attempt. A cancel has no error of its own here: the short reply then
  // fails the length test below.
  do {
    puerto->Purga(false);
    puerto->Escribe("V", 1);
    DString leido;
    const int n = puerto->Lee(Timeout_Lectura, leido, -1, true);
    r.assign(leido.Texto(), size_t(n > 0 ? n : 0));
  } while (int(r.size()) < kLargo_Identificacion && !(cancela && *cancela) && esperar);
  if (int(r.size()) < kLargo_Identificacion) Lanza_ErrorPr(true, "Error Graviter 4", r.c_str());
  // The length test above makes this index valid. It must run on the raw reply, before the line
  // ends are cut off.
  if (r[31] != ' ') Lanza_ErrorPr(true, "Error Graviter 10", r.c_str());
  r = r.substr(0, r.find('\r'));
  r = r.substr(0, r.find('\n'));
  // The cuts at CR and LF can leave fewer characters than were tested, and substr throws when it
  // starts past the end, so a missing field becomes an empty string.
  auto trozo = [&r](size_t desde, size_t n) { return desde < r.size() ? r.substr(desde, n) : std::string(); };
  id2 = trozo(32, std::string::npos).c_str();
  id1 = trozo(26, 5).c_str();
  // The name takes 26 characters, or 25 when the last of them is a space.
  const std::string nombre = trozo(0, r.size() > 25 && r[25] == ' ' ? 25 : 26);
  Nombre_Aparato = nombre.c_str();
  version = nombre.c_str();
  // Compares only the start of the name, so text behind the model does not matter. Any name that
  // matches neither is handled as model 0.
  Modelo = nombre.compare(0, 14, "DIGIFLY RUNNER") == 0 ? 1 : nombre.compare(0, 13, "DIGIFLY FLYER") == 0 ? 2 : 0;
}

void TProtocoloGraviter::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios.push_back(38400);
  defecto = 38400;
}

void TProtocoloGraviter::Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) {
  // Only model 0 is offered a choice; for the others the list stays as the caller passed it. The
  // numbers given here, 1 for the last flight and 0 for everything, are the ones Recibe_Tracks
  // tests.
  if (Modelo != 0) return;
  lista.Vacia();
  auto* ultimo = new TTracksDisp;
  ultimo->Descripcion = Idioma_Comunicaciones.Texto(22);
  ultimo->Numero = 1;
  lista.Inserta(ultimo);
  auto* todo = new TTracksDisp;
  todo->Descripcion = Idioma_Comunicaciones.Texto(23);
  todo->Numero = 0;
  lista.Inserta(todo);
}

// ---------------------------------------------------------------- downloads

void TProtocoloGraviter::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                       TCancela cancela, bool un_track_por_vuelo, int track) {
  // Depends on Modelo, so Pregunta_Version must have run. The logbook ignores both track and
  // un_track_por_vuelo.
  if (Modelo == 2)
    Recibe_Libro(evento, tracks, *puerto, cancela);
  else if (track != 0)
    Recibe_Ultimo_Vuelo(evento, tracks, *puerto, cancela);
  else
    Recibe_Memoria(evento, tracks, *puerto, cancela, un_track_por_vuelo);
}

// Writes the reply as it came over the line: the "y", the three address bytes, then the image with
// its trailer. A file that cannot be opened is passed over silently, so the download goes on
// without the copy.
void TProtocoloGraviter::Guarda_Imagen(int escritura, const std::string& recibido) {
  std::string dir(Directorio_Programa().Texto());
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string nombre = dir + "graviter.dat";
  TFicheroQOR f;
  if (!f.Abre(nombre.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return;
  const char cabecera[4] = {'y', char(escritura >> 16), char(escritura >> 8), char(escritura)};
  bool ok = f.Graba_Bytes(cabecera, 4);
  ok = ok && f.Graba_Bytes(recibido.data(), int64_t(recibido.size()));
  if (!ok) f.Marca_Error_Escritura();
  f.Cierra();
}

void TProtocoloGraviter::Recibe_Memoria(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto,
                                        TCancela cancela, bool un_track_por_vuelo) {
  puerto.Purga(false);
  puerto.Escribe("y", 1);
  DString leido;
  int n = puerto.Lee(Timeout_Lectura, leido, 1, true);
  if (n != 1) Lanza_ErrorPr(true, "Error Graviter 5", leido.Texto());
  if (leido.Texto()[0] != 'y') Lanza_ErrorPr(true, "Error Graviter 6", leido.Texto());
  n = puerto.Lee(Timeout_Lectura, leido, 3, true);
  if (n < 3) Lanza_ErrorPr(true, "Error Graviter 7", leido.Texto());
  const std::string p(leido.Texto(), 3);
  const int escritura = Direccion_Digifly(p, 0);
  // The checksum also covers the three address bytes, so they start the XOR before any image byte
  // is added.
  uint8_t suma = uint8_t(p[0] ^ p[1] ^ p[2]);

  const int m = Modelo == 1 ? Memoria_Runner : Memoria_Graviter;
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, m, 0);
  std::string recibido;
  recibido.reserve(kBuffer_Memoria);
  int pedido = 0;
  n = 0;
  // The size m is an upper limit that includes the trailer. A shorter transmission ends when a
  // read brings nothing within the timeout, and the trailer test then decides whether it was
  // complete.
  while (int(recibido.size()) < m && !(cancela && *cancela)) {
    pedido = std::min(kTrozo_Memoria, m - int(recibido.size()));
    n = puerto.Lee(Timeout_Lectura, leido, pedido, true);
    if (n <= 0) break;
    recibido.append(leido.Texto(), size_t(n));
    if (evento) evento->Notifica(MSG_ELEMENTO, recibido.size() > 4000 ? 3 : 2, int(recibido.size()));
  }
  // Must come before the trailer test, or a cancelled download would be reported as a damaged one.
  if (cancela && *cancela) Cancelado_Digifly();

  const int l = int(recibido.size());
  // The last four bytes are the trailer: "*", the checksum and two more that are not examined.
  // With l = 132000 the "*" is at index 131996, the checksum at 131997, and the image is 131996
  // bytes long. Testing l < 4 first keeps the index from going negative.
  if (l < 4 || recibido[size_t(l - 4)] != '*') {
    char t[160];
    std::snprintf(t, sizeof t, "Error Graviter 17  n=%d lb=%d f=%d le=%d", n, l, pedido, errno);
    Lanza_ErrorPr(true, t, "");
  }
  const int imagen_n = l - 4;
  for (int k = 0; k < imagen_n; ++k) suma ^= uint8_t(recibido[size_t(k)]);
  // Saved before the checksum is compared, so an image that fails the following tests is on disk
  // as well.
  Guarda_Imagen(escritura, recibido);
  const uint8_t recibida = uint8_t(recibido[size_t(l - 3)]);
  if (suma != recibida) {
    char t[80];
    std::snprintf(t, sizeof t, "Error Graviter 14 (checksum  %u,%u)", unsigned(suma), unsigned(recibida));
    Lanza_ErrorPr(true, t, "");
  }
  // The write pointer may be at most one past the last image byte; beyond that the copy below
  // would ask for more than was received. The message carries the pointer and up to six image
  // bytes as signed numbers.
  if (imagen_n + Inicio_Memoria < escritura) {
    std::string t = "Error Graviter 18 " + std::to_string(escritura);
    for (int k = 0; k < 6 && k < imagen_n; ++k) {
      t += ',';
      t += std::to_string(int(int8_t(recibido[size_t(k)])));
    }
    Lanza_ErrorPr(true, t.c_str(), "");
  }
  // The ring's start may not lie before the first received address.
  if (escritura < Inicio_Memoria) Lanza_ErrorPr(true, "Error Graviter 15", Texto_Direccion_Digifly(escritura).c_str());

  recibido.resize(size_t(imagen_n));
  Paso_Digifly(evento, "pas1");
  // Addresses 1700 to P-1 once more after the image: the memory reads in
  // write order from P on.
  if (escritura != Inicio_Memoria) recibido.append(recibido, 0, size_t(escritura - Inicio_Memoria));
  Paso_Digifly(evento, "pas2");
  Decodifica_Memoria(evento, tracks, recibido, escritura, imagen_n, cancela, un_track_por_vuelo);
}

// Each block starts with the three-byte address of the next one, followed by its data. The walk
// starts at P and ends at an address from Fin_Cadena on. That end mark must itself lie inside the
// image: a chain that runs exactly to fin fails in siguiente. A cancel stops the walk without an
// error and keeps the flights decoded so far.
void TProtocoloGraviter::Decodifica_Memoria(TEventoGPS* evento, VectorP<TVolGPS>& tracks, const std::string& imagen,
                                            int escritura, int n, TCancela cancela, bool un_track_por_vuelo) {
  // Unwrapped addresses run from P to P+N; image index = address - 1700.
  const int fin = escritura + n;
  if (int(imagen.size()) < fin - Inicio_Memoria) Lanza_ErrorPr(true, "Error Graviter 15", "");
  // Reads the pointer at an unwrapped address, after checking that all three of its bytes are
  // inside the range.
  auto siguiente = [&](int actual) {
    if (actual < escritura || actual + 3 > fin) Lanza_ErrorPr(true, "Error Graviter 15", Texto_Direccion_Digifly(actual).c_str());
    return Direccion_Digifly(imagen, size_t(actual - Inicio_Memoria));
  };
  // Addresses before P were written after the ring wrapped, so they move up by one ring length.
  // With P = 1710 and n = 100, 1705 becomes 1805 and 1750 stays.
  auto desenrolla = [&](int direccion) { return direccion < escritura ? direccion + n : direccion; };

  int actual = escritura;
  int proxima = siguiente(actual);
  Paso_Digifly(evento, "pas3");
  int k = 0;
  while (proxima < Fin_Cadena && !(cancela && *cancela)) {
    const int destino = desenrolla(proxima);
    // The data between this block's pointer and the next block: from 1710 to 1750 that is 37
    // bytes. Refusing a negative length below also guarantees that each turn advances by at least
    // three bytes, so a damaged chain cannot loop for ever.
    const int largo = destino - actual - 3;
    // A block must end inside the image, after its own pointer; addresses
    // outside 1700..1700+N are not in the memory at all.
    if (largo < 0 || destino > fin || proxima < Inicio_Memoria || proxima >= Inicio_Memoria + n) Lanza_ErrorPr(true, "Error Graviter 15", Texto_Direccion_Digifly(proxima).c_str());
    Paso_Digifly(evento, "pas4");
    Paso_Digifly(evento, "pas5");
    // The caller's first track is reused when there is one. Tracks added for later flights get a
    // new colour.
    if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
    if (k >= tracks.Num_Elems()) {
      auto* nuevo = new TVolGPS(nullptr);
      nuevo->Color = TVolGPS::Asigna_Color_Nuevo();
      tracks.Inserta(nuevo);
    }
    TVolGPS& track = tracks.Elem(tracks.Primer_Indice() + k);
    track.Valores_Defecto();
    Paso_Digifly(evento, "pas6");
    Decodifica_Vuelo(evento, reinterpret_cast<const uint8_t*>(imagen.data()) + (actual + 3 - Inicio_Memoria), largo,
                     track, cancela);
    actual = destino;
    proxima = siguiente(actual);
    // Without one track per flight k stays 0 and each block goes to the first track.
    if (un_track_por_vuelo) ++k;
  }
}

// ---------------------------------------------------------------- parameter memory

void TProtocoloGraviter::Inicia_Memoria(TRscombase& puerto) { Envia_Con_Eco(puerto, "T"); }

// Sends one character at a time and waits up to 500 ms for its echo. The echo is counted but not
// compared, and a single one is enough to pass. A silent instrument costs the full wait for each
// character: 3.5 s for the seven of a read command.
void TProtocoloGraviter::Envia_Con_Eco(TRscombase& puerto, const std::string& texto) {
  int ecos = 0;
  for (char c : texto) {
    puerto.Purga(false);
    puerto.Escribe(&c, 1);
    DString eco;
    if (puerto.Lee(kTimeout_Eco_ms, eco, 1, true) > 0) ++ecos;
  }
  // The identification only proves the instrument answered at the start:
  // one that echoes nothing of a command has gone away.
  if (!texto.empty() && ecos == 0)
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (" " + std::string(Idioma_Comunicaciones.Texto(119))).c_str());
}

std::string TProtocoloGraviter::Envia_Comando(TRscombase& puerto, const std::string& texto) {
  Envia_Con_Eco(puerto, texto);
  DString r;
  int n = puerto.Lee(kTimeout_Eco_ms, r, 3, true);
  std::string s(r.Texto(), size_t(n > 0 ? n : 0));
  // The echoes are already consumed, so these three characters are the reply itself. Anything
  // arriving within the short extra wait is appended, which makes the length differ from three and
  // lets Lee_Byte refuse it.
  if (n == 3) {
    n = puerto.Lee(kCola_Respuesta_ms, r, -1, true);
    if (n > 0) s.append(r.Texto(), size_t(n));
  }
  return s;
}

// Address 1700 is sent as "R001700", and the reply "065" gives 65. The reply must be exactly three
// digits; the remainder keeps the result in 0 to 255, so "300" gives 44.
int TProtocoloGraviter::Lee_Byte(TRscombase& puerto, int direccion) {
  char c[16];
  std::snprintf(c, sizeof c, "R%06d", direccion);
  const std::string r = Envia_Comando(puerto, c);
  if (r.size() != 3 || !Es_Digito(r[0]) || !Es_Digito(r[1]) || !Es_Digito(r[2]))
    Lanza_ErrorPr(true, "Error Graviter 21", r.c_str());
  return ((r[0] - '0') * 100 + (r[1] - '0') * 10 + (r[2] - '0')) % 256;
}

// Writing 65 to address 208 sends "W000208065". The mask keeps the value within its three digits.
// Success is judged by the echoes alone; nothing is read back.
void TProtocoloGraviter::Escribe_Byte(TRscombase& puerto, int direccion, int valor) {
  char c[24];
  std::snprintf(c, sizeof c, "W%06d%03d", direccion, valor & 0xFF);
  Envia_Con_Eco(puerto, c);
}

// Fills the shared panel data that Edita_Panel_Control and Guarda_Panel work on. The table is laid
// out for the current model first, because its entries say which words to read.
int TProtocoloGraviter::Lee_Panel(TRscombase& puerto) {
  TDatosPanelGraviter& datos = Datos_Panel_Graviter();
  datos.Rellena(Modelo);
  Inicia_Memoria(puerto);
  for (int i = 0; i < datos.Num_Parametros(); ++i) {
    TParamDigifly& p = datos.Parametro(i);
    // Indice counts 16-bit words, so entry 104 is read from byte addresses 208 and 209.
    const int v = Lee_Palabra(puerto, p.Indice);
    p.Valor = v > 32768 ? v - 65536 : v;
  }
  return datos.Num_Parametros();
}

int TProtocoloGraviter::Guarda_Panel(TRscombase& puerto) {
  TDatosPanelGraviter& datos = Datos_Panel_Graviter();
  // A value the instrument does not take is refused before anything is written:
  // half a panel written is worse than none.
  const int malo = datos.Primero_Fuera_De_Rango();
  if (malo >= 0) {
    const TParamDigifly& p = datos.Parametro(malo);
    Lanza_ErrorPr(false, TDatosPanelGraviter::Texto_Fuera_De_Rango(p, p.Valor).Texto(), "");
  }
  for (int i = 0; i < datos.Num_Parametros(); ++i) {
    const TParamDigifly& p = datos.Parametro(i);
    // Negative values go out in two's complement: -1 becomes 65535, sent as the bytes 255 and 255.
    Escribe_Palabra(puerto, p.Indice, p.Valor < 0 ? p.Valor + 65536 : p.Valor);
  }
  return datos.Num_Parametros();
}

void TProtocoloGraviter::Lee_Panel_Control(TPuertoCom* puerto, void**, TEventoGPS*, TCancela) { Lee_Panel(*puerto); }

void TProtocoloGraviter::Guarda_Panel_Control(TPuertoCom* puerto, void**, TEventoGPS*, TCancela) {
  Guarda_Panel(*puerto);
}

bool TProtocoloGraviter::Edita_Panel_Control(void*) { return Edita_Panel_Graviter(Datos_Panel_Graviter()); }

void TProtocoloGraviter::Pon_Nombre_GPS(const char* nombre, TPuertoCom* puerto) {
  const std::string s = Nombre_Instrumento_Graviter(nombre);
  Inicia_Memoria(*puerto);
  for (int k = 0; k < 8; ++k) Escribe_Byte(*puerto, Direccion_Nombre + k, uint8_t(s[size_t(k)]));
}

void TProtocoloGraviter::Recibe_Libro(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto,
                                      TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, Entradas_Libro, 0);
  Inicia_Memoria(puerto);
  // Emptied only after the instrument has answered the opening command, so a silent one leaves the
  // caller's tracks in place.
  tracks.Vacia();
  // Entries are 18 bytes long and the first starts at address 410, so the date of entry 1 is at
  // 438. Only the five date and time bytes are read for an empty entry, which saves thirteen slow
  // echoed reads.
  for (int i = 0; i < Entradas_Libro; ++i) {
    const int b = 18 * i;
    const int dia = Lee_Byte(puerto, 420 + b), mes = Lee_Byte(puerto, 421 + b), anyo = Lee_Byte(puerto, 422 + b);
    const int hora = Lee_Byte(puerto, 423 + b), minuto = Lee_Byte(puerto, 424 + b);
    // Years 0 and 255 mark an entry without a flight.
    if (anyo >= 1 && anyo <= 254) {
      auto* v = new TVolGPS(nullptr);
      // Inserted before the reads that follow, since each of them can throw and would otherwise
      // lose the pointer.
      tracks.Inserta(v);
      float s1 = float(Lee_Byte(puerto, 410 + b) * 0.1), s2 = float(Lee_Byte(puerto, 411 + b) * 0.1);
      int a = 256 * Lee_Byte(puerto, 412 + b);
      a += Lee_Byte(puerto, 413 + b);
      int c = 256 * Lee_Byte(puerto, 414 + b);
      c += Lee_Byte(puerto, 415 + b);
      // Each altitude word also carries two signs: bit 15 for the vertical speed read before it,
      // bit 14 for the altitude, whose size is in the lower 14 bits. The bytes 192 and 100 make
      // 0xC064: s1 turns negative and the altitude is -100.
      if (a & 0x8000) s1 = -s1;
      if (c & 0x8000) s2 = -s2;
      const int alt_min = (a & 0x4000) ? -(a & 0x3FFF) : (a & 0x3FFF);
      const int alt_max = (c & 0x4000) ? -(c & 0x3FFF) : (c & 0x3FFF);
      v->Descenso_Max_Guardado = s1;
      v->Ascenso_Max_Guardado = s2;
      v->Alt_Min_Guardada = alt_min;
      v->Alt_Max_Guardada = alt_max;
      // Two values of the entry that nothing shows: kept together, high byte first.
      int extra = 256 * Lee_Byte(puerto, 416 + b);
      extra += Lee_Byte(puerto, 417 + b);
      v->Valor_Guardado_V4 = extra;
      int duracion = 256 * Lee_Byte(puerto, 418 + b);
      duracion += Lee_Byte(puerto, 419 + b);
      TTemps local = TTemps::TTemps_Fecha(anyo, mes, dia, hora, minuto, 0);
      v->Desfase_Horario = Desfase_Horario;
      v->Tiene_Desfase_Horario = true;
      TTempsUTC inicio;
      // The logbook time is local; it is converted with the same offset that is stored in the
      // track.
      local.A_UTC(inicio, Desfase_Horario);
      for (int k = 425; k <= 427; ++k) Lee_Byte(puerto, k + b);
      v->Crea_Resumen(inicio, TDifTemps(duracion));
      v->Marca_Modificado();
    }
    if (evento) evento->Notifica(MSG_ELEMENTO, 3, i);
    if (cancela && *cancela) {
      // A cancelled logbook is dropped whole, including the entries already read.
      tracks.Vacia();
      Cancelado_Digifly();
    }
  }
}

void Registra_Protocolo_Graviter() {
  // The list receives a factory, and each call of it creates a new protocol object.
  Registra_Protocolo(PROT_GRAVITER, [] { return new TProtocoloGraviter; });
}
