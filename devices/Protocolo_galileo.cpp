/*
 * Exchanges NMEA-style sentences with a flight instrument to identify it, list and download
 * flights, and move waypoints and routes. Requests go out through Envia or Envia_Con_Control, and
 * answers come in through Lee_Sentencia, whose callers pass over sentences of other types. A
 * flight arrives as raw text instead and goes to the IGC reader installed by
 * Registra_Protocolos_Galileo. Before a numbered download, Pregunta_Version and Lista_Tracks_Disp
 * should have run, since the firmware text and the flight count can change the number requested.
 */
#include "Protocolo_galileo.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Evento_gps.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Nmea_tx.h"
#include "Nom_fitx.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

constexpr char kXON = 17;
constexpr char kXOFF = 19;
constexpr size_t kMinimo_Cancelado = 5000;  // a cancelled download this long is still read

// Shared by all objects of the class, so a list made by one can serve a download made by another;
// atomic because they may run in different threads.
std::atomic<int> g_vuelos_listados{0};

// Guards only the copying of g_lector_igc; the reader itself runs outside the lock.
std::mutex g_lector_igc_mutex;
TLectorIGCTexto g_lector_igc;

bool Cancelado_Gal(TCancela c) { return c && *c; }
[[noreturn]] void Lanza_Cancelado_Gal() { Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), ""); }

void Estado_Gal(TEventoGPS* evento, const char* texto) {
  if (evento) evento->Notifica_Texto(MSG_TEXTO_ESTADO, texto);
}

// Empty both when there is no configuration and when the key is absent; callers then use their own
// default.
std::string Valor_Com(const char* clave) {
  DString v;
  if (config && config->Lee_Valor(v, "Com", clave)) return std::string(v.Vista());
  return {};
}

// The first XON and the first XOFF that the instrument slipped into a piece.
void Quita_Control_Flujo(std::string& s) {
  for (char c : {kXON, kXOFF}) {
    const size_t i = s.find(c);
    if (i != std::string::npos) s.erase(i, 1);
  }
}

// Trims spaces only, not tabs. Null or all blanks gives an empty string; "  LAKE " gives 4
// characters from position 2.
std::string Sin_Blancos_Extremos(const char* t) {
  std::string s(t ? t : "");
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A name as the instrument stores it: plain letters, blanks up to 17.
std::string Nombre_17(const DString& t) {
  DString s(t);
  s.Quita_Acentos();
  std::string r(s.Vista());
  // These characters separate fields or mark the start, checksum and end of an NMEA sentence, so
  // one inside a name would break it.
  for (char& c : r)
    if (c == ',' || c == '*' || c == '$' || c == '\r' || c == '\n') c = ' ';
  // Cuts as well as pads: a 20-character name loses its last 3.
  r.resize(17, ' ');
  return r;
}

// Two is the minimum width: 7 gives "07", 123 gives "123".
std::string Dos_Cifras(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The cancel flag of the transfer seen by the IGC reader.
class TMonitorCancela : public TMonitorProc {
 public:
  explicit TMonitorCancela(TCancela cancela) : cancela_(cancela) {}
  // Raises the flag and never lowers it. With a null cancel pointer it does nothing, which
  // Recibe_Tracks relies on after a cancel.
  void Refresca() override {
    if (Cancelado_Gal(cancela_)) Flag_Cancelado = true;
  }

 private:
  TCancela cancela_;
};

}  // namespace

int TProtocoloGalileo::Num_Vuelos_Listados() { return g_vuelos_listados.load(); }
void TProtocoloGalileo::Pon_Num_Vuelos_Listados(int n) { g_vuelos_listados.store(n); }

// ---------------------------------------------------------------- sentences

void TProtocoloGalileo::Envia(TPuertoCom* puerto, const TComandaNMEA& s) {
  DString linea;
  s.Compone_Linea(linea);
  puerto->Escribe(linea.Texto(), -1);
}

// Lets the instrument hold the sender between sentences. One byte is awaited, and if it is XOFF,
// the next byte, whatever it is, is awaited for up to 5 s. Silence is no error in either wait.
void TProtocoloGalileo::Envia_Con_Control(TPuertoCom* puerto, const TComandaNMEA& s) {
  Envia(puerto, s);
  const std::string v = Valor_Com("Comm_TimeWait_Galileo");
  // Only an absent or empty setting gives 800 ms; text that does not start with a number becomes 0
  // through atoi.
  const int espera = v.empty() ? 800 : std::atoi(v.c_str());
  DString b;
  if (puerto->Lee(espera, b, 1, true) == 1 && b.Texto()[0] == kXOFF) puerto->Lee(5000, b, 1, true);
}

int TProtocoloGalileo::Lee_Sentencia(TPuertoCom* puerto, TComandaNMEA_Rx& s, bool reintenta, bool lanza,
                                     int intentos) {
  DString linea;
  const int r = Lee_Respuesta(*puerto, linea, reintenta, lanza, intentos);
  if (r < 0) return -1;
  std::string l(linea.Vista());
  Quita_Control_Flujo(l);
  // With lanza false, a line without '$' is noise: s stays unfilled, so the caller's test of
  // Direccion passes it over. With lanza true it goes to the parser.
  if (!lanza && l.find('$') == std::string::npos) return r;
  TErrorPr error;
  if (!s.Analiza(l.c_str(), error)) Relanza_ErrorPr(error);
  // A sentence without a checksum is accepted. A malformed sentence or a checksum that disagrees
  // throws even when lanza is false.
  if (s.Hay_Checksum && !s.Checksum_Confirmado) Lanza_ErrorPr(true, "Error in NMEA message in checksum section", l.c_str());
  return r;
}

// ---------------------------------------------------------------- identification

bool TProtocoloGalileo::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela,
                                 int* celda, int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                                 TErrorPr& error) {
  // Bytes left from an earlier exchange are dropped before connecting, so that they are not taken
  // for part of the first answer.
  puerto->Num_Pendiente = 0;
  return TProtocolo::ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error);
}

void TProtocoloGalileo::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int*,
                                         TCancela cancela, bool esperar, DString& id1, DString& id2, DString&,
                                         int) {
  TComandaNMEA_Tx_Galileo p("SNP");
  p.Campos.emplace_back("");
  Envia(puerto, p);
  bool primera = true;
  // A cancel ends this loop without throwing; version, the identifiers and Firmware then keep
  // their former values.
  while (!Cancelado_Gal(cancela)) {
    TComandaNMEA_Rx s;
    Lee_Sentencia(puerto, s, primera, true, esperar ? 8 : 1);
    primera = false;
    if (s.Direccion != "PBRSNP") {
      Estado_Gal(evento, Idioma_Comunicaciones.Texto(4));
      continue;
    }
    // Word 4 is the highest one read below, hence the minimum of five.
    if (s.Num_Palabras() < 5) Lanza_ErrorPr(true, "Error Galileo-2", s.Cuerpo.Texto());
    const std::string modelo = s.Palabra(1);
    if (modelo == "GALILEO")
      version = "Brauniger Compeo ";
    else if (modelo == "5030")
      version = "Flytech 5030 ";
    else
      version = (modelo + " ").c_str();
    id2 = s.Palabra(2);
    id1 = s.Palabra(3);
    // Kept beyond this call because Numero_Vuelo_Pedido decides on it.
    Firmware = s.Palabra(4);
    version.Anade_Texto(Firmware.c_str());
    return;
  }
}

// ---------------------------------------------------------------- flights

void TProtocoloGalileo::Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) {
  lista.Vacia();
  TComandaNMEA_Tx_Galileo p("TL");
  p.Campos.emplace_back("");
  Envia(puerto, p);
  for (;;) {
    TComandaNMEA_Rx s;
    // The list has no closing sentence that is tested for: a read with no answer is its normal
    // end.
    if (Lee_Sentencia(puerto, s, true, false, 2) < 0) break;
    if (s.Direccion != "PBRTL") continue;
    if (s.Num_Palabras() < 5) Lanza_ErrorPr(true, "Error Galileo-5", s.Cuerpo.Texto());
    auto* t = new TTracksDisp;
    t->Numero = std::atoi(s.Palabra(2));
    t->Descripcion = s.Palabra(3);
    t->Descripcion.Anade_Texto("   ").Anade_Texto(s.Palabra(4));
    if (s.Num_Palabras() > 5) t->Descripcion.Anade_Texto("    ").Anade_Texto(s.Palabra(5));
    lista.Inserta(t);
  }
  // Numero_Vuelo_Pedido needs this count to turn the numbering round, so an outdated list would
  // give a wrong flight.
  Pon_Num_Vuelos_Listados(lista.Num_Elems());
}

// Gives the number to send for a listed flight. For firmware 1.14 the order is reversed: with 10
// flights listed, 0 becomes 9 and 3 becomes 6. Before Pregunta_Version has run, Firmware is empty,
// atof gives 0 and the number goes out unchanged.
int TProtocoloGalileo::Numero_Vuelo_Pedido(int vuelo) const {
  const double f = std::atof(Firmware.c_str());
  const std::string arreglo = Valor_Com("Fix_Competino_Bug_114");
  // The correction is on when the setting is absent, a non-zero number, "true" or "True"; "0" or
  // "false" turns it off.
  const bool corrige = arreglo.empty() || std::atoi(arreglo.c_str()) != 0 || arreglo == "true" || arreglo == "True";
  if (f > 1.13 && f < 1.145 && corrige) return Num_Vuelos_Listados() - vuelo - 1;
  return vuelo;
}

void TProtocoloGalileo::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                      TCancela cancela, bool, int track) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, -1, 0);
  // A negative track asks for the whole log with an empty field; otherwise one flight is asked for
  // by its two-digit number.
  const bool todo = track < 0;
  TComandaNMEA_Tx_Galileo peticion(todo ? "IGC" : "TR");
  peticion.Campos.push_back(todo ? std::string() : Dos_Cifras(Numero_Vuelo_Pedido(track)));
  Envia(puerto, peticion);
  puerto->Espera(1000);
  Estado_Gal(evento, Idioma_Comunicaciones.Texto(9));

  // What the line reads left pending belongs to the download.
  std::string texto = puerto->Num_Pendiente > 0 ? std::string(puerto->Pendiente.Texto(), size_t(puerto->Num_Pendiente))
                                                : std::string();
  // Reset once its bytes have been copied, so that they are not used twice.
  puerto->Num_Pendiente = 0;
  int pasos = 0;
  bool cancelado = false;
  for (;;) {
    if (Cancelado_Gal(cancela)) {
      cancelado = true;
      break;
    }
    DString b;
    const int n = puerto->Lee(1000, b, 200, true);
    std::string trozo = n > 0 ? std::string(b.Texto(), size_t(n)) : std::string();
    Quita_Control_Flujo(trozo);
    if (!trozo.empty()) {
      texto += trozo;
      if (evento) evento->Notifica(MSG_ELEMENTO, 3, ++pasos);
      continue;
    }
    // The line is not silent, so this must not count as the end of the download.
    if (n > 0) continue;  // only flow-control bytes
    // A silent second ends the download once text has come, and for a single flight even without
    // any. Only a whole log with nothing received yet repeats the request, until data arrives or
    // the user cancels.
    if (!texto.empty() || !todo) break;
    // The whole log starts when the instrument is ready: ask again.
    puerto->Espera(1000);
    Envia(puerto, peticion);
  }
  // Most of a flight is worth reading; the reader tells whether it is whole.
  if (cancelado && texto.size() < kMinimo_Cancelado) Lanza_Cancelado_Gal();

  Estado_Gal(evento, "Finished. Reading the IGC data...");
  // The raw text is written out before it is parsed, so it remains available if the reader rejects
  // it. With no temporary folder, or a file that does not open, the download simply goes on.
  const DString temporal = config ? config->Temporal.Copia() : DString();
  if (!temporal.Es_Vacia()) {
    TStringNomFitx nombre;
    nombre.Compone(temporal.Texto(), "galileo.igc");
    TFicheroQOR f;
    if (f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
      if (!f.Graba_Bloque(texto.data(), int64_t(texto.size()))) f.Marca_Error_Escritura();
      f.Cierra();
    }
  }
  if (texto.size() < 5) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(9), texto.c_str());

  TLectorIGCTexto lector;
  {
    std::lock_guard<std::mutex> l(g_lector_igc_mutex);
    // Works on a copy, so a long reading does not hold the lock and a new registration cannot
    // replace the reader midway.
    lector = g_lector_igc;
  }
  if (!lector) Lanza_ErrorPr(false, "IGC reader not installed", "");
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  // After a cancel that kept the data the flag stays set: the reading must not see it.
  TMonitorCancela monitor(cancelado ? nullptr : cancela);
  DString error;
  if (!lector(v, texto.c_str(), error, &monitor)) Lanza_ErrorPr(true, error.Texto(), "");
  // A reading that succeeded still fails here if characters were lost on the line; v may hold data
  // by then, but it is not recalculated.
  if (!v.Datos_IGC.B_Misma_Longitud) Lanza_ErrorPr(true, TEXTO_GALILEO_CARACTERES_PERDIDOS, "");
  v.Recalculate(true);
}

void TProtocoloGalileo::Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) {
  Lanza_ErrorPr(true, "It is not possible to send tracks to this GPS.", "");
}

void TProtocoloGalileo::Apaga(TPuertoCom*) { Lanza_ErrorPr(false, "NOP", ""); }

// ---------------------------------------------------------------- waypoints and routes

void TProtocoloGalileo::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                       TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, -1, 0);
  TComandaNMEA_Tx_Galileo p("WPS");
  p.Campos.emplace_back("");
  Envia(puerto, p);
  int pasos = 0;
  while (!Cancelado_Gal(cancela)) {
    TComandaNMEA_Rx s;
    // Silence is the normal end and returns; a cancel leaves the loop and throws. Either way the
    // waypoints already inserted stay in the list.
    if (Lee_Sentencia(puerto, s, false, false, 2) < 0) return;
    if (s.Direccion != "PBRWPS") continue;
    auto* b = new TBaliza(&balizas);
    // Until it is inserted, b belongs to no list, so a throw from the parser must delete it here.
    try {
      s.Lee_PBRWPS(*b);
    } catch (...) {
      delete b;
      throw;
    }
    b->Descripcion = Sin_Blancos_Extremos(s.Palabra(6)).c_str();
    balizas.Inserta_Baliza(b, -1, false);
    if (evento) evento->Notifica(MSG_ELEMENTO, 3, ++pasos);
  }
  Lanza_Cancelado_Gal();
}

void TProtocoloGalileo::Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto,
                                     TCancela cancela) {
  // Route sentences carry only waypoint names, so the waypoints are downloaded first and looked up
  // by name. This list lives only for the call.
  TBalizas balizas(nullptr);
  Recibe_Balizas(evento, balizas, puerto, cancela);
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 100, 0);
  TComandaNMEA_Tx_Galileo p("RTS");
  p.Campos.emplace_back("");
  Envia(puerto, p);
  TRuta* actual = nullptr;
  bool primera = true;
  int pasos = 0;
  while (!Cancelado_Gal(cancela)) {
    TComandaNMEA_Rx s;
    if (Lee_Sentencia(puerto, s, primera, false, 2) < 0) break;
    primera = false;
    if (s.Direccion != "PBRRTS") continue;
    if (s.Num_Palabras() < 5) Lanza_ErrorPr(true, "Error Galileo-4", s.Cuerpo.Texto());
    // Word 3 is the line's place in its route: 0 is the header, with the route name in word 4, and
    // other values are points, with the waypoint name there.
    if (std::atoi(s.Palabra(3)) == 0) {
      actual = new TRuta(nullptr);
      actual->Fichero.Copia(rutas::Nombre_Fichero_Seguro(Sin_Blancos_Extremos(s.Palabra(4)).c_str()));
      // The route enters the list while still empty, and actual keeps pointing to it so that the
      // following points fill it in place.
      rutas.Inserta(actual);
    } else if (actual) {
      // Every waypoint of that name joins: the instrument may hold two.
      const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
      for (int i = balizas.Primer_Indice(); i < fin; ++i) {
        // The names must match exactly, blanks included.
        if (!balizas.Existe_Baliza(i) || std::strcmp(balizas.Baliza(i).Nombre_Baliza.Texto(), s.Palabra(4)) != 0)
          continue;
        // The route gets its own copy, because balizas is destroyed on return.
        auto* b = new TBaliza(actual);
        b->Copia(balizas.Baliza(i));
        actual->Inserta_Baliza(b, -1, false);
      }
    }
    // A point before any route header has no route to join: it is passed over.
    if (evento) evento->Notifica(MSG_ELEMENTO, 3, ++pasos);
  }
  if (Cancelado_Gal(cancela)) Lanza_Cancelado_Gal();
  // Routes left without points are removed. Going backwards keeps the indexes still to be visited
  // valid after a removal.
  for (int i = rutas.Primer_Indice() + rutas.Num_Elems() - 1; i >= rutas.Primer_Indice(); --i)
    if (rutas.Existe(i) && rutas.Elem(i).Num_Balizas() == 0) rutas.Borra_Elem(i);
}

void TProtocoloGalileo::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                      TCancela cancela) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, balizas.Num_Balizas(), 0);
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  int pasos = 0;
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    // Tested before each sentence; waypoints already sent are not taken back.
    if (Cancelado_Gal(cancela)) Lanza_Cancelado_Gal();
    TComandaNMEA_Tx_Galileo s("WPR");
    s.Escribe_PBRWPR(balizas.Baliza(i));
    Envia_Con_Control(puerto, s);
    if (evento) evento->Notifica(MSG_ELEMENTO, 3, ++pasos);
  }
}

// The order matters: the waypoints go first, then the route header, then one line per point,
// because the points refer to waypoints by name. Progress counts 2n + 1 sentences, so 3 points
// make 7.
void TProtocoloGalileo::Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) {
  const int n = ruta.Num_Balizas();
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 2 * n + 1, 0);
  int pasos = 0;
  // Runs after each sentence, so a cancel can leave the instrument with the waypoints but only
  // part of the route.
  auto paso = [&] {
    if (evento) evento->Notifica(MSG_ELEMENTO, 3, ++pasos);
    if (Cancelado_Gal(cancela)) Lanza_Cancelado_Gal();
  };
  const int fin = ruta.Primer_Indice() + n;
  for (int i = ruta.Primer_Indice(); i < fin; ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    TComandaNMEA_Tx_Galileo s("WPR");
    s.Escribe_PBRWPR(ruta.Baliza(i));
    Envia_Con_Control(puerto, s);
    paso();
  }
  const std::string numero = Dos_Cifras(ruta.Num_Ruta_GPS < 0 ? 0 : ruta.Num_Ruta_GPS);
  // The total includes the header: 3 points make "04", with lines numbered "00" to "03".
  const std::string lineas = Dos_Cifras(n + 1);
  TComandaNMEA_Tx_Galileo cabecera("RTR");
  cabecera.Campos.insert(cabecera.Campos.end(),
                         {numero, lineas, "00", Nombre_17(ruta.Fichero.Nombre_Sin_Extension())});
  Envia_Con_Control(puerto, cabecera);
  paso();
  // Counts the points sent rather than using i, which may start elsewhere or pass over gaps; the
  // first point is always "01".
  int j = 0;
  for (int i = ruta.Primer_Indice(); i < fin; ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    TComandaNMEA_Tx_Galileo s("RTR");
    // The point names its waypoint as PBRWPR stored it, accents replaced.
    s.Campos.insert(s.Campos.end(),
                    {numero, lineas, Dos_Cifras(++j), "", Nombre_17(TComandaNMEA::Nombre_Envio(ruta.Baliza(i)))});
    Envia_Con_Control(puerto, s);
    paso();
    puerto->Espera(200);
  }
}

void TProtocoloGalileo::Borra_Balizas(TPuertoCom* puerto) {
  TComandaNMEA_Tx_Galileo s("WPX");
  s.Campos.insert(s.Campos.end(), {"", ""});
  Envia_Con_Control(puerto, s);
  TComandaNMEA_Rx r;
  // Takes the answer off the line and ignores its content. Silence is accepted, but a malformed
  // sentence throws.
  Lee_Sentencia(puerto, r, false, false, 2);
}

void TProtocoloGalileo::Borra_Rutas(TPuertoCom* puerto) {
  TComandaNMEA_Tx_Galileo s("RTX");
  s.Campos.insert(s.Campos.end(), {"", ""});
  Envia_Con_Control(puerto, s);
  TComandaNMEA_Rx r;
  Lee_Sentencia(puerto, r, false, false, 2);
}

// ---------------------------------------------------------------- the rest

void TProtocoloGalileo::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {57600};
  defecto = 57600;
}

bool TProtocoloGalileo::Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) {
  texto.Anade_Texto(Idioma_Comunicaciones.Texto(10));
  texto.Anade_Texto("\r\n");
  if (comanda == 2 || comanda == 20) texto.Anade_Texto(Idioma_Comunicaciones.Texto(11));
  return true;
}

// May be called again to replace the reader, since each download fetches it when needed. Both
// registered protocols share it, and an empty one makes downloads throw.
void Registra_Protocolos_Galileo(TLectorIGCTexto lector) {
  {
    std::lock_guard<std::mutex> l(g_lector_igc_mutex);
    g_lector_igc = std::move(lector);
  }
  Registra_Protocolo(PROT_GALILEO, [] { return new TProtocoloGalileo; });
  Registra_Protocolo(PROT_FLYTECH, [] { return new TProtocoloFlytech5030; });
}
