/*
 * Moves waypoints, routes and tracks between the program's collections and a receiver, either as
 * NMEA sentences on a serial port or as files on a mounted drive. ConectaP must run first: it
 * empties Raiz and the three folder paths, and on a USB port Busca_Disco fills them again. The
 * transfer methods then branch on Es_Disco_USB(), which only tests whether Raiz is set. On the
 * serial branch, sentences come in through Lee_Sentencia, which refuses damaged ones, and Acusa
 * confirms waypoints and routes. Errors and cancellation leave the transfers as exceptions.
 */
#include "Protocolo_magellan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Baliza.h"
#include "Balizas.h"
#include "Diccionario.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Nom_fitx.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

// The limit is exclusive: points exactly 600 s apart stay joined, and 601 s apart they are split.
// Recibe_Tracks compares the absolute difference, so a clock that jumps back by more than this
// splits the track too.
constexpr double kHueco_Segmento_s = 600.0;

// Guards g_montajes, which Pon_Lista_Montajes replaces and Busca_Disco calls. An empty function
// means that the system's own mount list is used.
std::mutex g_montajes_mutex;
TListaMontajes g_montajes;

// The track files offered by the last listing, so that the download opens the
// one picked by its number. Listing and download run one after the other on
// the transfer thread; the lock only keeps two connections apart.
std::mutex g_ficheros_mutex;
// The position in this vector is the track number shown to the user: Lista_Tracks_Disp fills it
// and Recibe_Tracks indexes it. Take g_ficheros_mutex before using the reference, because the
// vector is shared by all protocol objects.
std::vector<std::string>& Ficheros_Tracks() {
  static std::vector<std::string> v;
  return v;
}

// "\040" and the like of a mountinfo path.
std::string Sin_Escapes(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      // The three digits are octal: "\040" gives 4 * 8 = 32, a space. Advancing i by 3 here, plus
      // the loop's own step, passes over the backslash and its digits.
      r.push_back(char(std::stoi(s.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

// The extension from the path includes its dot, so ".UPT" has 4 characters against 3 for "upt",
// and the comparison starts after the dot. A name without an extension has length 0 and fails the
// size test before the +1 is reached.
bool Ext_Igual(const fs::path& p, const char* ext) {
  const std::string e = p.extension().string();
  return e.size() == std::strlen(ext) + 1 && Compara_Sin_Mayusculas(e.c_str() + 1, ext) == 0;
}

// The files of a folder with the extension, in name order.
std::vector<std::string> Ficheros_Con_Extension(const std::string& carpeta, const char* ext) {
  // A folder that is missing or can't be read sets ec and gives an empty list instead of an
  // exception. The callers that receive waypoints and routes turn that empty list into their own
  // error.
  std::vector<std::string> r;
  std::error_code ec;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec))
    if (it->is_regular_file(ec) && Ext_Igual(it->path(), ext)) r.push_back(it->path().string());
  // Directory iteration has no defined order. Sorting gives the same track numbers and the same
  // insertion order on each run over the same files.
  std::sort(r.begin(), r.end());
  return r;
}

// A name's file-name part without extension, or the default.
std::string Base_Nombre(const TStringNomFitx& fichero, const char* defecto) {
  // The name comes from the element's own file, so it loses its folder and extension before it is
  // made fit for a file name. If nothing is left, the default such as "Track" is used.
  const DString n = rutas::Nombre_Fichero_Seguro(TStringNomFitx(fichero.Nombre()).Nombre_Sin_Extension().Texto());
  return n.Es_Vacia() ? defecto : n.Texto();
}

// Cancelling ends a transfer as an exception, so it passes through the same paths as a failure.
// The first argument is false here, while the errors raised elsewhere in these methods pass true.
[[noreturn]] void Lanza_Cancelado_Mag() { Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), ""); }

// A null flag means that the operation can't be cancelled. The flag is read again on each call, so
// loops must keep calling this to notice a change.
bool Cancelado_Mag(TCancela c) { return c && *c; }

void Estado_Mag(TEventoGPS* evento, const char* texto) {
  if (evento) evento->Notifica_Texto(MSG_TEXTO_ESTADO, texto);
}

}  // namespace

// ---------------------------------------------------------------- the drive

void Pon_Lista_Montajes(TListaMontajes lista) {
  // Passing an empty function restores the default search through Montajes_Sistema().
  std::lock_guard<std::mutex> l(g_montajes_mutex);
  g_montajes = std::move(lista);
}

// Each mountinfo line begins with mount id, parent id, device, root and mount point, separated by
// spaces, so the fifth field is the one wanted. Spaces inside a path are escaped in the file,
// which is why splitting at blanks works and the escapes are undone afterwards. If the file can't
// be opened, the list is empty.
std::vector<std::string> Montajes_Sistema() {
  std::vector<std::string> r;
  std::ifstream f("/proc/self/mountinfo");
  std::string linea;
  while (std::getline(f, linea)) {
    std::istringstream s(linea);
    std::string id, padre, dispositivo, raiz, punto;
    if (s >> id >> padre >> dispositivo >> raiz >> punto) r.push_back(Sin_Escapes(punto));
  }
  return r;
}

bool Es_Nombre_Carpeta_Simple(const char* nombre) {
  if (!nombre || !*nombre) return false;
  const std::string n(nombre);
  if (n == "." || n == "..") return false;
  // The cast matters where char is signed: bytes of accented letters would be negative and would
  // count as control characters. With it, only values from 0 to 31 are refused and accented names
  // pass.
  for (char c : n)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Walks the path one part at a time, carrying the real spelling found so far in actual. For
// "usbtrans/unit_id.dat" on a drive holding "USBTRANS", the first step yields the upper-case
// folder and the second searches inside it. A ".." part is followed like any other name, so names
// read from the device must pass Es_Nombre_Carpeta_Simple first.
std::string Busca_Sin_Mayusculas(const std::string& carpeta, const std::string& relativo) {
  fs::path actual(carpeta);
  std::error_code ec;
  std::string resto = relativo;
  std::replace(resto.begin(), resto.end(), '\\', '/');
  std::istringstream partes(resto);
  std::string parte;
  while (std::getline(partes, parte, '/')) {
    // Doubled, leading and trailing separators give empty parts. Skipping them also keeps a
    // relative name with a leading slash under the given folder.
    if (parte.empty()) continue;
    fs::path hallado;
    // The exact spelling is tried first. It avoids a folder scan, and it decides which entry wins
    // on a file system that can hold two names differing only in case.
    if (fs::exists(actual / parte, ec)) {
      hallado = actual / parte;
    } else {
      for (fs::directory_iterator it(actual, ec), fin; !ec && it != fin; it.increment(ec))
        if (Compara_Sin_Mayusculas(it->path().filename().string().c_str(), parte.c_str()) == 0) {
          hallado = it->path();
          break;
        }
    }
    // A part that isn't found is added as written and the walk goes on, so the result may name
    // something that doesn't exist. Callers test for the file themselves.
    actual = hallado.empty() ? actual / parte : hallado;
  }
  return actual.string();
}

std::string Nombre_Fichero_Libre(const std::string& carpeta, const std::string& base, const char* ext) {
  std::error_code ec;
  fs::path p = fs::path(carpeta) / (base + "." + ext);
  // With "Track.log" and "Track1.log" present, the loop stops at "Track2.log". The name is only
  // looked up, not reserved, so the file should be written straight afterwards.
  for (int i = 1; fs::exists(p, ec); ++i) p = fs::path(carpeta) / (base + std::to_string(i) + "." + ext);
  return p.string();
}

// Finds the drive and sets Raiz and the three folder paths together, or throws. On a failure Raiz
// stays or becomes empty, so Es_Disco_USB() can't report a drive that was only half set up.
void TProtocoloMagellan::Busca_Disco() {
  std::vector<std::string> montajes;
  {
    std::lock_guard<std::mutex> l(g_montajes_mutex);
    // The lister runs while the mutex is held, so it must not call Pon_Lista_Montajes, which takes
    // the same non-recursive lock.
    montajes = g_montajes ? g_montajes() : Montajes_Sistema();
  }
  std::error_code ec;
  // Goes backwards through the list, so the most recent mount that holds the identification file
  // wins when several match.
  for (auto it = montajes.rbegin(); it != montajes.rend(); ++it) {
    if (!fs::is_regular_file(Busca_Sin_Mayusculas(*it, "usbtrans/unit_id.dat"), ec)) continue;
    Raiz = *it;
    // These names serve when language.dat is absent, and each one also stays when the file's value
    // for it is empty or isn't a plain folder name.
    std::string rutas = "Routes", tracks = "Track Logs", balizas = "My POIs";
    const std::string idioma = Busca_Sin_Mayusculas(Raiz, "usbtrans/language.dat");
    if (fs::exists(idioma, ec)) {
      TDiccionarioQOR d;
      DString error;
      if (!d.Lee_Fichero(idioma.c_str(), error)) {
        // Raiz was set before language.dat was read, so it has to be cleared before throwing.
        // Otherwise the object would go on acting as a connected drive with empty folder paths.
        Raiz.clear();
        Lanza_ErrorPr(true, error.Texto(), idioma.c_str());
      }
      d.Limpia_Valores();
      // The names come from the device: one that would leave the drive is not used.
      auto toma = [&](const char* clave, std::string& carpeta) {
        const DString v = d.Valor(clave);
        if (Es_Nombre_Carpeta_Simple(v.Texto())) carpeta = v.Texto();
      };
      toma("Routes", rutas);
      toma("TrackLogs", tracks);
      toma("MyPOIs", balizas);
    }
    Carpeta_Rutas = Busca_Sin_Mayusculas(Raiz, rutas);
    Carpeta_Tracks = Busca_Sin_Mayusculas(Raiz, tracks);
    Carpeta_Balizas = Busca_Sin_Mayusculas(Raiz, balizas);
    return;
  }
  Lanza_ErrorPr(true, TEXTO_MAGELLAN_NO_USB, "");
}

// ---------------------------------------------------------------- sentences

void TProtocoloMagellan::Envia(TPuertoCom* puerto, std::initializer_list<const char*> campos) {
  // The first field is the sentence's address and the rest are its words; Compone_Linea builds the
  // line to send from them. No reply is read here, so callers that expect one must call
  // Lee_Sentencia.
  TComandaNMEA s;
  for (const char* c : campos) s.Campos.emplace_back(c);
  DString linea;
  s.Compone_Linea(linea);
  puerto->Escribe(linea.Texto(), -1);
}

// Returns only with a parsed sentence whose checksum was confirmed; a reading, parsing or checksum
// failure goes out as an exception. Callers can therefore use s without checking it again, and
// intentos sets how patient the read is.
void TProtocoloMagellan::Lee_Sentencia(TPuertoCom* puerto, TComandaNMEA_Rx& s, int intentos) {
  DString linea;
  Lee_Paquete(*puerto, linea, true, intentos, 0);
  TErrorPr error;
  if (!s.Analiza(linea.Texto(), error)) Relanza_ErrorPr(error);
  // Every sentence of the receiver carries its checksum, and the
  // acknowledgement repeats it: a line without a good one is damaged.
  if (!s.Checksum_Confirmado) Lanza_ErrorPr(true, "Error in NMEA message in checksum section", linea.Texto());
}

void TProtocoloMagellan::Acusa(TPuertoCom* puerto, const TComandaNMEA_Rx& s) {
  char suma[4];
  // Two upper-case hexadecimal digits with a leading zero: a checksum of 10 is sent as "0A". The
  // value is that of the sentence received, which is how the receiver knows what is being
  // confirmed.
  std::snprintf(suma, sizeof suma, "%02X", s.Checksum_Calculado);
  Envia(puerto, {"PMGNCSM", suma});
}

// ---------------------------------------------------------------- connecting

bool TProtocoloMagellan::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela,
                                  int* celda, int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                                  TErrorPr& error) {
  // Clearing all four first matters when the object is connected again: a root left from an
  // earlier USB session would send a serial connection down the file branches.
  Raiz.clear();
  Carpeta_Rutas.clear();
  Carpeta_Tracks.clear();
  Carpeta_Balizas.clear();
  if (puerto && puerto->Puerto_En_Uso == PUERTO_USB) {
    try {
      // The drive must be found before the version is asked, because Pregunta_Version chooses
      // between file and serial by Raiz. Both report by throwing, and the catch turns that into
      // the false and error that callers of ConectaP expect.
      Busca_Disco();
      Pregunta_Version(evento, version, puerto, celda, cancela, esperar, id1, id2, id3, comanda);
      return true;
    } catch (const TErrorPr& e) {
      error = e;
      return false;
    }
  }
  puerto->Num_Pendiente = 0;
  const bool r = TProtocolo::ConectaP(evento, puerto, version, cancela, celda, comanda, id1, id2, id3, esperar, error);
  try {
    // The result of the connection is already in r, so a port that refuses the DTR signal doesn't
    // change it.
    puerto->Funcion_Escape(ESC_SETDTR);
  } catch (...) {
  }
  return r;
}

void TProtocoloMagellan::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela cancela,
                                          bool esperar, DString& id1, DString&, DString&, int comanda) {
  // On a drive the version is made of three values from the identification file joined by spaces,
  // and the serial number goes to id1. No sentence is sent.
  if (Es_Disco_USB()) {
    const std::string f = Busca_Sin_Mayusculas(Raiz, "USBTRANS/UNIT_ID.DAT");
    TDiccionarioQOR d;
    DString error;
    if (!d.Lee_Fichero(f.c_str(), error)) Lanza_ErrorPr(true, error.Texto(), f.c_str());
    d.Limpia_Valores();
    version = d.Valor("Model");
    version.Anade_Texto(" ").Anade(d.Valor("SW Version")).Anade_Texto(" ").Anade(d.Valor("USB Device"));
    id1 = d.Valor("Serial Number");
    return;
  }
  // The live-position test: the receiver streams NMEA and is not asked.
  if (comanda == 14) {
    version = "Magellan";
    return;
  }
  version.Vacia();
  // Each round stops any running output, switches acknowledgement on and asks for the version.
  // Without esperar there is one round, and if no version sentence is among those read the method
  // returns normally with version empty. With esperar the rounds repeat until an answer, a read
  // error or a cancellation.
  do {
    Envia(puerto, {"PMGNCMD", "STOP"});
    puerto->Espera(100);
    Envia(puerto, {"PMGNCMD", "HANDON"});
    puerto->Espera(200);
    Envia(puerto, {"PMGNCMD", "VERSION"});
    // Sentences already on their way can arrive before the answer, so up to eight are read and
    // those that aren't PMGNVER are passed over. Words are counted from 1 after the address, hence
    // at least three are needed for Palabra(3).
    for (int i = 0; i < 8; ++i) {
      TComandaNMEA_Rx s;
      Lee_Sentencia(puerto, s, esperar ? 8 : 2);
      if (s.Direccion == "PMGNVER" && s.Num_Palabras() >= 3) {
        version = s.Palabra(2);
        version.Anade_Texto(" ").Anade_Texto(s.Palabra(3));
        Acusa(puerto, s);
        return;
      }
    }
    puerto->Espera(200);
  } while (esperar && !Cancelado_Mag(cancela));
  if (Cancelado_Mag(cancela)) Lanza_Cancelado_Mag();
}

// ---------------------------------------------------------------- waypoints

void TProtocoloMagellan::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                        TCancela cancela) {
  if (Es_Disco_USB()) {
    const std::vector<std::string> ficheros = Ficheros_Con_Extension(Carpeta_Balizas, "upt");
    if (ficheros.empty()) Lanza_ErrorPr(true, "Threre are no waypoints in this GPS", Carpeta_Balizas.c_str());
    for (const std::string& f : ficheros) {
      // Each file is opened into a temporary collection and its waypoints are copied, because the
      // temporary one goes away with the loop step. The new waypoint is created with the
      // destination as its owner.
      TBalizas leidas(nullptr);
      DString error;
      if (!leidas.Abre(f.c_str(), error, nullptr)) Lanza_ErrorPr(true, error.Texto(), f.c_str());
      // Indices start at Primer_Indice(), which need not be 0: with a first index of 1 and three
      // waypoints the loop visits 1, 2 and 3.
      const int fin = leidas.Primer_Indice() + leidas.Num_Balizas();
      for (int i = leidas.Primer_Indice(); i < fin; ++i) {
        if (!leidas.Existe_Baliza(i)) continue;
        auto* b = new TBaliza(&balizas);
        b->Copia(leidas.Baliza(i));
        balizas.Inserta_Baliza(b, -1, false);
      }
    }
    return;
  }
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 100, 0);
  Envia(puerto, {"PMGNCMD", "WAYPOINT"});
  int otras = 0, recibidas = 0;
  while (!Cancelado_Mag(cancela)) {
    TComandaNMEA_Rx s;
    Lee_Sentencia(puerto, s, 8);
    if (s.Direccion == "PMGNWPL" && s.Num_Palabras() >= 3) {
      auto* b = new TBaliza(&balizas);
      try {
        s.Lee_PMGNWPL(*b);
      } catch (...) {
        // Until Inserta_Baliza takes it, the waypoint belongs to this method, so a parse error
        // must free it before going on.
        delete b;
        throw;
      }
      balizas.Inserta_Baliza(b, -1, false);
      // The acknowledgement goes out after the waypoint is stored, so a sentence that can't be
      // read is never confirmed.
      Acusa(puerto, s);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++recibidas);
    } else if (s.Direccion == "PMGNCMD" && std::strcmp(s.Palabra(1), "UNABLE") == 0) {
      Lanza_ErrorPr(true, "PMGNCMD,UNABLE", s.Cuerpo.Texto());
    } else if (s.Direccion == "PMGNCMD" && std::strcmp(s.Palabra(1), "END") == 0) {
      Acusa(puerto, s);
      return;
    } else {
      Estado_Mag(evento, s.Cuerpo.Texto());
      // Counts unrelated sentences over the whole transfer and isn't reset by a waypoint: the
      // nineteenth ends it with an error. This keeps a receiver that only streams positions from
      // holding the loop for ever.
      if (++otras >= 19)
        Lanza_ErrorPr(true, "Error reading waypoints, there are no messages of type PMGNWPL", s.Cuerpo.Texto());
    }
  }
  Lanza_Cancelado_Mag();
}

// On a drive the collection is saved under a free name, so files already on the receiver aren't
// overwritten. On a serial line each waypoint is one sentence followed by a pause; no reply is
// read, so the pause is the only pacing. Cancellation is checked after each one, and what was
// already sent stays in the receiver.
void TProtocoloMagellan::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto,
                                       TCancela cancela) {
  if (Es_Disco_USB()) {
    const TStringNomFitx antes = balizas.Fichero;
    const std::string destino =
        Nombre_Fichero_Libre(Carpeta_Balizas, Base_Nombre(balizas.Fichero, "Waypoints"), "upt");
    DString error;
    const bool ok = balizas.Gravate_Como(destino.c_str(), error, nullptr);
    // The collection's own file name is put back before the result is examined, so neither a good
    // nor a failed save leaves it pointing at the receiver's drive.
    balizas.Fichero = antes;
    if (!ok) Lanza_ErrorPr(true, error.Texto(), destino.c_str());
    return;
  }
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, balizas.Num_Balizas(), 0);
  const int fin = balizas.Primer_Indice() + balizas.Num_Balizas();
  int enviadas = 0;
  for (int i = balizas.Primer_Indice(); i < fin; ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    TComandaNMEA s;
    s.Escribe_PMGNWPL(balizas.Baliza(i));
    DString linea;
    s.Compone_Linea(linea);
    puerto->Escribe(linea.Texto(), -1);
    puerto->Espera(500);
    if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++enviadas);
    if (Cancelado_Mag(cancela)) Lanza_Cancelado_Mag();
  }
}

// ---------------------------------------------------------------- routes

void TProtocoloMagellan::Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto,
                                      TCancela cancela) {
  if (Es_Disco_USB()) {
    rutas.Vacia();
    const std::vector<std::string> ficheros = Ficheros_Con_Extension(Carpeta_Rutas, "rte");
    if (ficheros.empty()) Lanza_ErrorPr(true, "Threre are no routes in this GPS", Carpeta_Rutas.c_str());
    for (const std::string& f : ficheros) {
      auto* r = new TRuta(nullptr);
      DString error;
      if (!r->Abre(f.c_str(), error, nullptr)) {
        delete r;
        Lanza_ErrorPr(true, error.Texto(), f.c_str());
      }
      VectorP<TRuta>* mas = r->Rutas_Pendientes;
      // The further routes are detached before r is handed over, so that r and this method don't
      // both hold the list. Each is then taken out of it and inserted, and the emptied list is
      // deleted.
      r->Rutas_Pendientes = nullptr;
      rutas.Inserta(r);
      if (mas) {
        // The further routes of the file change owner one by one.
        while (mas->Num_Elems() > 0) {
          const int k = mas->Primer_Indice();
          rutas.Inserta(mas->Quita_Elem(k));
        }
        delete mas;
      }
    }
    return;
  }
  TBalizas balizas(nullptr);
  // Route messages refer to waypoints, so the waypoint list is fetched first into a local
  // collection that Lee_PMGNRTE receives. The caller's rutas gets only the routes.
  Recibe_Balizas(evento, balizas, puerto, cancela);
  Envia(puerto, {"PMGNCMD", "ROUTE"});
  int otras = 0, pasos = 0;
  while (!Cancelado_Mag(cancela)) {
    TComandaNMEA_Rx s;
    Lee_Sentencia(puerto, s, 8);
    if (s.Direccion == "PMGNRTE" && s.Num_Palabras() >= 3) {
      auto* r = new TRuta(nullptr);
      int total = 0, numero = 0;
      try {
        s.Lee_PMGNRTE(*r, balizas, total, numero, 0);
      } catch (...) {
        delete r;
        throw;
      }
      // Index of the last route held: with a first index of 0 and three routes it is 2. Message
      // number 1 starts a new route, while a higher number is joined to this last one, so messages
      // must arrive in order.
      const int ultima = rutas.Primer_Indice() + rutas.Num_Elems() - 1;
      if (numero == 1 || rutas.Num_Elems() == 0 || !rutas.Existe(ultima)) {
        rutas.Inserta(r);
      } else {
        // A later message of the same route carries more of its waypoints.
        TRuta& destino = rutas.Elem(ultima);
        for (int i = r->Primer_Indice(); i < r->Primer_Indice() + r->Num_Balizas(); ++i) {
          if (!r->Existe_Baliza(i)) continue;
          auto* b = new TBaliza(&destino);
          b->Copia(r->Baliza(i));
          destino.Inserta_Baliza(b, -1, false);
        }
        delete r;
      }
      Acusa(puerto, s);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++pasos);
    } else if (s.Direccion == "PMGNCMD" && std::strcmp(s.Palabra(1), "END") == 0) {
      return;
    } else if (++otras >= 9) {
      Lanza_ErrorPr(true, "Error reading tracks, no PMGNRTE are arriving", s.Cuerpo.Texto());
    }
  }
  Lanza_Cancelado_Mag();
}

// A route is also a collection of waypoints, so on a serial line Envia_Balizas sends its points
// first and the route sentence follows, naming points the receiver has by then been sent.
void TProtocoloMagellan::Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) {
  if (Es_Disco_USB()) {
    const TStringNomFitx antes = ruta.Fichero;
    const std::string destino = Nombre_Fichero_Libre(Carpeta_Rutas, Base_Nombre(ruta.Fichero, "Route"), "rte");
    DString error;
    const bool ok = ruta.Gravate_Como(destino.c_str(), error, nullptr);
    ruta.Fichero = antes;
    if (!ok) Lanza_ErrorPr(true, error.Texto(), destino.c_str());
    return;
  }
  Envia_Balizas(evento, ruta, puerto, cancela);
  TComandaNMEA s;
  s.Campos.push_back("PMGNRTE");
  s.Escribe_PMGNRTE(ruta, 1, 1);
  DString linea;
  s.Compone_Linea(linea);
  puerto->Escribe(linea.Texto(), -1);
  puerto->Espera(500);
}

// ---------------------------------------------------------------- tracks

void TProtocoloMagellan::Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) {
  lista.Vacia();
  if (!Es_Disco_USB()) return;
  // Held for the whole listing, so another connection can't see the remembered files while they
  // are being rebuilt. A file that fails to open ends the listing with an error.
  std::lock_guard<std::mutex> l(g_ficheros_mutex);
  std::vector<std::string>& recordados = Ficheros_Tracks();
  recordados.clear();
  for (const std::string& f : Ficheros_Con_Extension(Carpeta_Tracks, "log")) {
    TVolGPS v(nullptr);
    DString error;
    if (!v.Abre(f.c_str(), error, nullptr)) Lanza_ErrorPr(true, error.Texto(), f.c_str());
    auto* t = new TTracksDisp;
    // Taken before the file is appended, so it equals the file's position: the first track is 0,
    // the second 1. Recibe_Tracks relies on this.
    t->Numero = int(recordados.size());
    DString inicio, duracion;
    v.Hora_Inicio_Local().Texto_Fecha_Mes_Hora(inicio);
    v.Duracion().Texto(duracion);
    t->Descripcion = inicio;
    t->Descripcion.Anade_Texto("  ").Anade(duracion);
    lista.Inserta(t);
    recordados.push_back(f);
  }
}

void TProtocoloMagellan::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                       TCancela cancela, bool, int track) {
  if (Es_Disco_USB()) {
    std::vector<std::string> ficheros;
    {
      std::lock_guard<std::mutex> l(g_ficheros_mutex);
      const std::vector<std::string>& recordados = Ficheros_Tracks();
      // A negative number, or one beyond the last listing, selects no single file. In that case
      // all the logs in the folder are loaded and added to what tracks already holds, whereas a
      // single pick replaces its contents.
      if (track >= 0 && size_t(track) < recordados.size()) ficheros.push_back(recordados[size_t(track)]);
    }
    const bool uno = !ficheros.empty();
    if (!uno) ficheros = Ficheros_Con_Extension(Carpeta_Tracks, "log");
    if (uno) tracks.Vacia();
    for (const std::string& f : ficheros) {
      auto* v = new TVolGPS(nullptr);
      DString error;
      if (!v->Abre(f.c_str(), error, nullptr)) {
        delete v;
        Lanza_ErrorPr(true, error.Texto(), f.c_str());
      }
      tracks.Inserta(v);
    }
    return;
  }
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, -1, 0);
  // The track's edits take its write lock themselves.
  if (v.Num_Puntos() > 0) v.Borra_Desde(0);
  // Handshaking is switched off before the track is asked for, so this loop sends no
  // acknowledgement for its points, unlike the waypoint and route loops.
  Envia(puerto, {"PMGNCMD", "HANDOFF"});
  Envia(puerto, {"PMGNCMD", "TRACK", "2"});
  int otras = 0;
  while (!Cancelado_Mag(cancela)) {
    TComandaNMEA_Rx s;
    Lee_Sentencia(puerto, s, 8);
    if (s.Direccion == "PMGNTRK" && s.Num_Palabras() >= 3) {
      // Reset by each point, so here the limit is 21 unrelated sentences in a row, not in total.
      otras = 0;
      auto* p = new TPuntVol(&v);
      try {
        s.Lee_PMGNTRK(*p);
      } catch (...) {
        delete p;
        throw;
      }
      // A gap of more than ten minutes either way is another walk.
      if (v.Num_Puntos() > 0 && std::fabs(p->Hora.Diferencia(v.Ultimo_Punto().Hora).Segundos()) > kHueco_Segmento_s)
        p->Continua = 0;
      v.Anyade_Punto(p, false, false);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, v.Num_Puntos());
    } else if (s.Direccion == "PMGNCMD" && std::strcmp(s.Palabra(1), "END") == 0) {
      // Points are added one by one without recalculating; the derived data is worked out once,
      // when the list is complete. A transfer cut by an error or cancellation doesn't reach this.
      v.Recalculate(true);
      return;
    } else if (++otras >= 21) {
      Lanza_ErrorPr(true, "Error reading tracks, there are no PMGNTRK messages", s.Cuerpo.Texto());
    }
  }
  Lanza_Cancelado_Mag();
}

void TProtocoloMagellan::Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                     TCancela cancela) {
  if (Es_Disco_USB()) {
    // On a drive only the first track of the collection is written, and an empty collection does
    // nothing. The serial branch below sends all of them, one sentence per point.
    if (tracks.Num_Elems() == 0) return;
    TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
    const TStringNomFitx antes = v.Fichero;
    const std::string destino = Nombre_Fichero_Libre(Carpeta_Tracks, Base_Nombre(v.Fichero, "Track"), "log");
    DString error;
    const bool ok = v.Gravate_Como(destino.c_str(), error, nullptr);
    v.Fichero = antes;
    if (!ok) Lanza_ErrorPr(true, error.Texto(), destino.c_str());
    return;
  }
  for (int t = tracks.Primer_Indice(); t < tracks.Primer_Indice() + tracks.Num_Elems(); ++t) {
    if (!tracks.Existe(t)) continue;
    TVolGPS& v = tracks.Elem(t);
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, v.Num_Puntos(), 0);
    for (int i = 0; i < v.Num_Puntos(); ++i) {
      if (!v.Existe_Punto(i)) continue;
      TComandaNMEA s;
      s.Escribe_PMGNTRK(v.Punto(i));
      DString linea;
      s.Compone_Linea(linea);
      puerto->Escribe(linea.Texto(), -1);
      puerto->Espera(100);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, i + 1);
      if (Cancelado_Mag(cancela)) Lanza_Cancelado_Mag();
    }
  }
}

// ---------------------------------------------------------------- the rest

void TProtocoloMagellan::Borra_Tracks(TPuertoCom* puerto) {
  // On a drive nothing is deleted and no error is raised, here and in the two methods below. On a
  // serial line the command is sent without waiting for an answer.
  if (!Es_Disco_USB()) Envia(puerto, {"PMGNCMD", "DELETE", "TRACK"});
}

void TProtocoloMagellan::Borra_Balizas(TPuertoCom* puerto) {
  if (!Es_Disco_USB()) Envia(puerto, {"PMGNCMD", "DELETE", "WAYPOINT"});
}

void TProtocoloMagellan::Borra_Rutas(TPuertoCom* puerto) {
  if (!Es_Disco_USB()) Envia(puerto, {"PMGNCMD", "DELETE", "ROUTE"});
}

bool TProtocoloMagellan::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor,
                                               bool repetir, TErrorPr& error, TEventoGPS* evento) {
  // Live positions come as sentences on the serial line, which a receiver working as a drive
  // doesn't offer here. The refusal is returned through error, not thrown.
  if (Es_Disco_USB()) {
    error = TErrorPr(true, "You must swich your GPS to nmea mode to make this operation", "");
    return false;
  }
  return TProtocolo_Terminal::Pregunta_Datos_Actual(lista, puerto, monitor, repetir, error, evento);
}

void TProtocoloMagellan::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {1200, 4800, 9600, 19200, 57600, 115200};
  defecto = 4800;
}

void Registra_Protocolo_Magellan() {
  // The factory creates a new object on each call, so connections don't share Raiz or the folder
  // paths.
  Registra_Protocolo(PROT_MAGELLAN, [] { return new TProtocoloMagellan; });
}
