/*
 * Carries one GPS transfer from connection to final notice on a worker thread, and holds the byte
 * tests that recognise a GPS stream. Run first calls Conecta, except when detecting, then Ejecuta,
 * which casts the untyped argument by command number and calls the matching protocol operation.
 * Operations report trouble by throwing, which Run turns into text, or through the fin and error
 * outputs. Port, protocol and monitor are shared by these steps, and the monitor's cancel flag is
 * what other threads use to stop them. The clock setter is a process-wide hook guarded by its own
 * mutex.
 */
#include "Thread_comm.h"

#include <time.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "Balizas.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Registra.h"
#include "Temps.h"
#include "Vol_gps.h"

namespace {

std::mutex g_reloj_mutex;
// Guarded by g_reloj_mutex; while it is empty, Pon_Reloj uses Pon_Reloj_Defecto.
TPonHoraSistema g_pon_reloj;

bool Pon_Reloj_Defecto(const TTempsUTC& hora, DString& error) {
  timespec ts{};
  // Whole seconds and the fraction go into separate fields: 1700000000.25 gives tv_sec 1700000000
  // and tv_nsec 250000000.
  const double s = hora.Segundos_1970().Segundos();
  ts.tv_sec = time_t(s);
  ts.tv_nsec = long((s - double(ts.tv_sec)) * 1e9);
  if (clock_settime(CLOCK_REALTIME, &ts) == 0) return true;
  // errno has to be read before another library call can overwrite it.
  error = std::strerror(errno);
  return false;
}

bool Pon_Reloj(const TTempsUTC& hora, DString& error) {
  TPonHoraSistema f;
  {
    // The function is copied under the lock but called after it is released. A setter that takes
    // long then blocks nobody, and one that calls Pon_Reloj_Sistema does not deadlock on this
    // non-recursive mutex.
    std::lock_guard<std::mutex> l(g_reloj_mutex);
    f = g_pon_reloj;
  }
  return f ? f(hora, error) : Pon_Reloj_Defecto(hora, error);
}

// The text of an exception that a command or the connection let out.
DString Texto_Excepcion(std::exception_ptr p, const char* rscom, const char* excepcion, const char* vectores,
                        const char* texto, const char* otro) {
  DString t;
  try {
    // Rethrowing the captured exception lets the handlers below sort it by type. TErrorPr brings a
    // finished message and is used bare; the other types get the caller's prefix, so the two
    // callers can be told apart in the text.
    std::rethrow_exception(p);
  } catch (const TErrorPr& e) {
    t = e.Mensaje;
  } catch (const TXErrorRScom& e) {
    DString d;
    e.Texto(d);
    t = rscom;
    t.Anade(d);
  } catch (const TXErrorVectoresDG& e) {
    t = vectores;
    t.Anade_Entero(e.Codigo);
  } catch (const std::exception& e) {
    t = excepcion;
    t.Anade_Texto(e.what());
  } catch (const DString& e) {
    t = texto;
    t.Anade(e);
  } catch (const char* e) {
    t = texto;
    // A null pointer can be thrown as const char*; it then yields the prefix alone.
    t.Anade_Texto(e ? e : "");
  } catch (...) {
    t = otro;
  }
  return t;
}

// Removes the menu accelerator mark, so "&Open" becomes "Open". Only the first '&' goes.
void Quita_Acelerador(DString& t) {
  std::string s(t.Vista());
  const size_t i = s.find('&');
  if (i != std::string::npos) s.erase(i, 1);
  t = s.c_str();
}

}  // namespace

// Replaces the setter for later clock changes; an empty function brings the default back. A change
// already under way keeps the copy it took.
void Pon_Reloj_Sistema(TPonHoraSistema pon) {
  std::lock_guard<std::mutex> l(g_reloj_mutex);
  g_pon_reloj = std::move(pon);
}

// Judges by counts and not by position, so a block that starts in the middle of a sentence still
// passes. Up to 10 bytes of 128 or more are tolerated as line noise; with 11 the block is refused.
// Null or fewer than 40 bytes is a plain no.
bool Parece_NMEA(const uint8_t* bytes, int n) {
  if (!bytes || n < 40) return false;
  int fines = 0, altos = 0, comas = 0, dolares = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t c = bytes[i];
    if (c == '\r' || c == '\n') ++fines;
    if (c >= 128) ++altos;
    if (c == ',') ++comas;
    if (c == '$') ++dolares;
  }
  return altos < 11 && dolares > 0 && comas > 0 && fines > 0;
}

// 0xA0 and 0xA2 open a SiRF frame, but their order is not checked here. Both also count as high
// bytes, so one of each still needs two more bytes of 128 or more to pass the limit of 3.
bool Parece_SiRF(const uint8_t* bytes, int n) {
  if (!bytes || n < 20) return false;
  int altos = 0, a2 = 0, a0 = 0;
  for (int i = 0; i < n; ++i) {
    if (bytes[i] >= 128) ++altos;
    if (bytes[i] == 0xA2) ++a2;
    if (bytes[i] == 0xA0) ++a0;
  }
  return altos > 3 && a0 > 0 && a2 > 0;
}

// ---------------------------------------------------------------------------------------

TThreadComm::TThreadComm(TEventoGPS* evento, int comanda, void* argumento, int indice_puerto,
                         std::unique_ptr<TProtocolo> protocolo)
    : TThreadQOR("TThreadComm"),
      evento_(evento),
      comanda_(comanda),
      argumento_(argumento),
      indice_puerto_(indice_puerto),
      protocolo_(std::move(protocolo)) {
  // A protocol passed in wins, then a clone of the slot's entry, then TProtocolo_Externo. The
  // pointer is therefore never null after construction, and the other methods dereference it
  // without a test.
  if (!protocolo_) {
    TProtocolo* entrada = Lista_Protocolos().Protocolo_Puerto(indice_puerto);
    if (entrada) protocolo_.reset(entrada->Clona());
  }
  if (!protocolo_) protocolo_ = std::make_unique<TProtocolo_Externo>();
}

TThreadComm::~TThreadComm() {
  // Cancelling comes first, or the wait would last as long as the command does. The wait has to
  // finish in this destructor because Run uses the port, monitor and protocol, which are destroyed
  // right after it.
  Monitor.Cancela();
  Espera_Fin();
}

void TThreadComm::Notifica_Texto(int mensaje, const char* texto) {
  if (evento_) evento_->Notifica_Texto(mensaje, texto);
}

bool TThreadComm::Texto_Comanda(DString& out) const {
  out.Vacia();
  switch (comanda_) {
    case 1: case 15: out = Idioma_Menu.Texto(35); break;
    case 2: case 20: out = Idioma_Menu.Texto(33); break;
    case 3: out = Idioma_Vuelos.Texto(2); break;
    case 4: out = Idioma_Menu.Texto(37); break;
    case 5: out = Idioma_Menu.Texto(34); break;
    case 6: out = Idioma_Rutas.Texto(4); break;
    case 7: out = Idioma_Menu.Texto(36); break;
    case 8: out = Idioma_Competicion.Texto(92); break;
    case 9: out = Idioma_Comunicaciones.Texto(27); break;
    case 10: out = Idioma_Menu.Texto(72); break;
    case 11: out = Idioma_Menu.Texto(71); break;
    case 12: out = Idioma_Menu.Texto(73); break;
    case 13: out = Idioma_Menu.Texto(75); break;
    case 14: out = Idioma_Comunicaciones.Texto(42); break;
    case 16: out = Idioma_Comunicaciones.Texto(83); break;
    case 17: out = Idioma_Comunicaciones.Texto(84); break;
    case 18: out = Idioma_Comunicaciones.Texto(85); break;
    case 19: out = "Sending date to the GPS"; break;
    case 21: out = Idioma_Menu.Texto(122); break;
    case 22: out = Idioma_Menu.Texto(121); break;
    case 23: out = "Read GPS Control Panel"; break;
    case 24: out = "Save GPS Control Panel"; break;
    case 25: out = "Autodetect GPS"; break;
    case 26: out = "COM_TESTMOVINGMAPGPS"; break;
    default: return false;
  }
  // The argument may be read as TArgTracks only for these two commands; other commands pass other
  // types through the same pointer. The first flight's file name, if it has one, is added after a
  // colon.
  if ((comanda_ == 2 || comanda_ == 20) && argumento_) {
    auto* a = static_cast<TArgTracks*>(argumento_);
    if (a->Tracks && a->Tracks->Num_Elems() > 0) {
      const TVolGPS& t = a->Tracks->Elem(a->Tracks->Primer_Indice());
      if (!t.Fichero.Es_Vacio()) out.Anade_Texto(": ").Anade_Texto(t.Fichero.Texto());
    }
  }
  if (comanda_ == 5 && argumento_) {
    auto* b = static_cast<TBalizas*>(argumento_);
    if (!b->Fichero.Es_Vacio()) out.Anade_Texto(": ").Anade_Texto(b->Fichero.Texto());
  }
  // Most captions come from menu texts, which can carry an accelerator mark.
  Quita_Acelerador(out);
  return true;
}

// ---------------------------------------------------------------------------------------

void TThreadComm::Run() {
  // The highest priority needs privileges here: the thread keeps the normal one.
  DString version, id1, id2, id3;
  // Detection opens the ports itself, one after another, so no connection is made for it.
  if (comanda_ != COM_AUTODETECTA) {
    if (!Conecta(version, id1, id2, id3)) return;
    // This return skips the teardown below, so the link and the port stay as Conecta left them.
    if (comanda_ == COM_SOLO_CONECTA) return;
  }
  DString fin;
  bool error = false;
  try {
    // An exception here must not leave Run: the teardown and the end notice still have to follow.
    Ejecuta(version, id1, id2, id3, fin, error);
  } catch (...) {
    error = true;
    fin = Texto_Excepcion(std::current_exception(), "TXErrorRScom error:", "Error: exception in TThreadComm::Run ()",
                          "Error vectores_dg, id=", "TThreadComm::Run () (2),=", "Undefined error 2 (...) ");
  }
  // Switching off needs the link, so it comes before Desconecta. Its failure is ignored because
  // the command's own result is already settled.
  if (Apagar_Al_Acabar.load()) {
    try {
      protocolo_->Apaga(&Puerto);
    } catch (...) {
    }
  }
  bool desconectado = true;
  try {
    protocolo_->Desconecta();
  } catch (...) {
    desconectado = false;
  }
  if (desconectado) {
    try {
      Puerto.Cierra();
    } catch (...) {
    }
  }
  // Sent last, after the teardown. The number is 1 when nothing was thrown and no error was
  // flagged, and the text is empty for commands that set none. An operation that simply returns on
  // cancel therefore also ends with 1.
  if (evento_) evento_->Notifica_Texto_Num(MSG_FIN_TRANSFERENCIA, error ? 0 : 1, fin.Texto());
}

// Opens the port and identifies the instrument. A refusal and an exception both lead to
// MSG_NO_CONECTADO with a reason, a closed port and false, after which Run returns without an end
// notice. The version reaches the caller only on success.
bool TThreadComm::Conecta(DString& version, DString& id1, DString& id2, DString& id3) {
  DString v;
  TErrorPr error;
  try {
    if (TListaProtocolos::Conecta(*protocolo_, evento_, v, Flag_Cancela(), nullptr, comanda_, indice_puerto_, Puerto,
                                  true, id1, id2, id3, error)) {
      version = v;
      Notifica_Texto(MSG_CONECTADO, v.Texto());
      return true;
    }
    Notifica_Texto(MSG_NO_CONECTADO, error.Mensaje.Texto());
    Puerto.Cierra();
  } catch (...) {
    const DString t = Texto_Excepcion(
        std::current_exception(), "Error TXErrorRScom 1 in TThreadComm::Run ()", "Error: exception 1 in TThreadComm::Run ()",
        "Error vectores_dg 1, in TThreadComm::Run ()  id=", "TThreadComm::Run () (1),=",
        "Undefined Error 1 (...) in TThreadComm::Run () ");
    Notifica_Texto(MSG_NO_CONECTADO, t.Texto());
    Puerto.Cierra();
  }
  return false;
}

// Stamps a flight with the protocol's name and code and with the version and ids obtained while
// connecting.
void TThreadComm::Datos_Instrumento(TVolGPS& t, const DString& version, const DString& id1, const DString& id2) {
  t.Pon_Datos_Registrador(protocolo_->Nombre().Texto(), version.Texto(), id1.Texto(), id2.Texto(),
                          protocolo_->Codigo().Texto());
}

// The creator must pass the argument type that belongs to the command: the casts are unchecked,
// and most cases dereference the result without a null test.
void TThreadComm::Ejecuta(DString& version, DString& id1, DString& id2, DString& id3, DString& fin, bool& error) {
  TProtocolo& p = *protocolo_;
  const TCancela cancela = Flag_Cancela();
  switch (comanda_) {
    case COM_ENVIA_BALIZAS: p.Envia_Balizas(evento_, *static_cast<TBalizas*>(argumento_), &Puerto, cancela); break;
    case COM_ENVIA_TRACK: p.Envia_Track(evento_, *static_cast<VectorP<TVolGPS>*>(argumento_), &Puerto, cancela); break;
    case COM_RECIBE_BALIZAS: p.Recibe_Balizas(evento_, *static_cast<TBalizas*>(argumento_), &Puerto, cancela); break;
    case COM_ENVIA_RUTA: p.Envia_Ruta(evento_, *static_cast<TRuta*>(argumento_), &Puerto, cancela); break;
    case COM_RECIBE_RUTAS: p.Recibe_Rutas(evento_, *static_cast<VectorP<TRuta>*>(argumento_), &Puerto, cancela); break;
    case COM_RECIBE_TRACKS:
    case COM_RECIBE_TRACKS_2: {
      auto* a = static_cast<TArgTracks*>(argumento_);
      // Chosen before the list is touched: Elige_Track throws on cancel, and the caller's list is
      // then unchanged.
      const int track = Elige_Track();
      VectorP<TVolGPS>& tracks = *a->Tracks;
      // An empty list gets one flight, so that there is a first element to stamp before the
      // transfer.
      if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
      Datos_Instrumento(tracks.Elem(tracks.Primer_Indice()), version, id1, id2);
      p.Recibe_Tracks(evento_, tracks, &Puerto, cancela, a->Flag, track);
      // Stamped again afterwards, to cover flights that the transfer added to the list.
      for (int i = 0; i < tracks.Num_Elems(); ++i)
        if (tracks.Existe(i)) Datos_Instrumento(tracks.Elem(i), version, id1, id2);
      break;
    }
    case COM_VERSION: {
      // Asked only when connecting did not already bring the version.
      if (version.Es_Vacia()) p.Pregunta_Version(evento_, version, &Puerto, nullptr, cancela, false, id1, id2, id3, 4);
      auto* a = static_cast<TArgVersion*>(argumento_);
      // A null argument is accepted here; the answer is then just not handed back.
      if (a) {
        a->Version = version;
        a->Id1 = id1;
        a->Id2 = id2;
        a->Id3 = id3;
      }
      break;
    }
    case COM_CONCURSO: {
      auto* a = static_cast<TArgConcurso*>(argumento_);
      const int track = Elige_Track();
      // Waypoints are fetched only if the protocol combines them with a flight, can receive them
      // on this port and the caller gave a list for them.
      if (p.Recibe_Balizas_Con_Vuelo() && p.Puede_Recibir_Balizas(&Puerto) && a->Balizas)
        p.Recibe_Balizas(evento_, *a->Balizas, &Puerto, cancela);
      // A cancel during the waypoints stops the command before the track notice and transfer.
      if (*cancela) break;
      if (evento_) evento_->Notifica(MSG_ANTES_TRACK, 0, 0);
      VectorP<TVolGPS> uno(1, 1, false);
      // Recibe_Tracks takes a list, so the caller's single flight is wrapped in one.
      uno.Inserta(a->Track);
      Datos_Instrumento(*a->Track, version, id1, id2);
      p.Recibe_Tracks(evento_, uno, &Puerto, cancela, false, track);
      break;
    }
    case COM_PON_HORA: {
      TVecDatosGPSActual lista;
      TErrorPr e;
      try {
        p.Pregunta_Datos_Actual(lista, &Puerto, &Monitor, false, e, nullptr);
      } catch (...) {
        // A query that throws is treated as having no fix, so the user gets the same message in
        // both cases and not the exception's text.
        lista.Ultimo().Fix = false;
      }
      const TDatosGPSActual& d = lista.Ultimo();
      if (d.Fix) {
        DString motivo;
        if (Pon_Reloj(d.Hora, motivo)) {
          fin = Idioma_Comunicaciones.Texto(48);
        } else {
          // A refused clock change is no success.
          error = true;
          fin = Idioma_Comunicaciones.Texto(71);
          if (!motivo.Es_Vacia()) fin.Anade_Texto(" (").Anade(motivo).Anade_Texto(")");
        }
      } else {
        error = true;
        fin = Idioma_Comunicaciones.Texto(49);
      }
      break;
    }
    case COM_PON_NOMBRE: p.Pon_Nombre_GPS(static_cast<const char*>(argumento_), &Puerto); break;
    case COM_BORRA_TRACKS: p.Borra_Tracks(&Puerto); break;
    case COM_APAGA: p.Apaga(&Puerto); break;
    case COM_BORRA_BALIZAS: p.Borra_Balizas(&Puerto); break;
    case COM_BORRA_RUTAS: p.Borra_Rutas(&Puerto); break;
    // The number travels in the pointer value itself: an argument of 5 is the interval 5, not an
    // address to read.
    case COM_INTERVALO: p.Programa_Intervalo(&Puerto, int(reinterpret_cast<intptr_t>(argumento_))); break;
    case COM_ESPERA_POSICION: {
      TErrorPr e;
      // Espera_Posicion gives false only after a cancel without a fix; its message goes on through
      // Relanza_ErrorPr, not through fin.
      if (!Espera_Posicion(e)) Relanza_ErrorPr(e);
      break;
    }
    // Connecting was the whole job; unlike COM_SOLO_CONECTA, the normal teardown and end notice
    // follow.
    case COM_CONECTA: break;
    case COM_ENVIA_MAPA_VECTORIAL:
      p.Envia_Mapa_Vectorial(evento_, &Puerto, static_cast<TMapaVectorial*>(argumento_), cancela);
      break;
    case COM_ENVIA_ALMANAK: p.Envia_Almanak(evento_, &Puerto, static_cast<TAlmanac*>(argumento_), *cancela); break;
    case COM_RECIBE_ALMANAK: p.Recibe_Almanak(evento_, &Puerto, static_cast<TAlmanac*>(argumento_), *cancela); break;
    case COM_ENVIA_FECHA: p.Envia_Fecha(&Puerto, *static_cast<TTempsUTC*>(argumento_)); break;
    case COM_LEE_PANEL: p.Lee_Panel_Control(&Puerto, static_cast<void**>(argumento_), evento_, cancela); break;
    case COM_GUARDA_PANEL: p.Guarda_Panel_Control(&Puerto, static_cast<void**>(argumento_), evento_, cancela); break;
    case COM_AUTODETECTA: Autodetecta(*static_cast<TResultadoDeteccion*>(argumento_)); break;
    default:
      // Windows are the interface thread's: the box is asked there.
      plat::Call_On_Main_Thread(
          [] { plat::Message_Box(Idioma_Comunicaciones.Texto(155), Idioma_Windows.Texto(49), plat::MB_OK); });
      break;
  }
}

// Gets the instrument's track list, hands it to the sink and waits for the answer. With no tracks
// listed it returns -1 at once, without asking.
int TThreadComm::Elige_Track() {
  Notifica_Texto(MSG_ESTADO_PUERTO, Idioma_Comunicaciones.Texto(68));
  auto eleccion = std::make_shared<TEleccionTrack>();
  protocolo_->Lista_Tracks_Disp(&Puerto, eleccion->Lista);
  if (eleccion->Lista.Num_Elems() == 0) return -1;
  if (evento_) evento_->Notifica_Objeto(MSG_ELIGE_TRACK, eleccion);
  // Polling every 100 ms keeps the thread responsive to Cancel while the window is open.
  while (eleccion->Respuesta.load() == TEleccionTrack::SIN_RESPUESTA && !Cancelado())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int r = eleccion->Respuesta.load();
  // Cancel beats an answer: if track 3 was chosen but the transfer has been cancelled, this still
  // throws.
  if (Cancelado() || r == -2) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  return r;
}

// Queries the current position until there is a fix or a cancel. A failed query does not end the
// loop; its message becomes the status text of the next round in place of the usual one.
bool TThreadComm::Espera_Posicion(TErrorPr& error) {
  bool fix = false;
  bool anterior_ok = true;
  DString mensaje_anterior;
  do {
    TVecDatosGPSActual lista;
    Notifica_Texto(MSG_TEXTO_ESTADO, anterior_ok ? Idioma_Comunicaciones.Texto(50) : mensaje_anterior.Texto());
    TErrorPr e;
    anterior_ok = protocolo_->Pregunta_Datos_Actual(lista, &Puerto, &Monitor, true, e, evento_);
    if (anterior_ok) {
      const TDatosGPSActual& d = lista.Ultimo();
      fix = d.Fix;
      const DString& sats = d.Textos[TEXTO_SATS_VISTA];
      const DString& activos = d.Textos[TEXTO_SATS_ACTIVOS];
      // Satellite texts are shown only while there is no fix and at least one of the two has
      // content.
      if (!fix && !(sats.Es_Vacia() && activos.Es_Vacia()) && evento_) {
        DString t(sats);
        t.Anade(activos);
        evento_->Notifica_Texto_Num(MSG_SATELITES, 0, t.Texto());
      }
    } else {
      mensaje_anterior = e.Mensaje;
    }
  } while (!fix && !Cancelado());
  protocolo_->Desconecta();
  // A fix that arrives together with a cancel still counts as success.
  if (fix || !Cancelado()) return true;
  error = TErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  return false;
}

// Tries ten ports at three speeds each and stops at the first stream it recognises. If each read
// uses its full 4 s, a complete search takes about 10 x 3 x 4 = 120 s.
void TThreadComm::Autodetecta(TResultadoDeteccion& r) {
  static constexpr int kBaudios[] = {4800, 9600, 57600};
  auto estado = [this](int puerto, int baudios) {
    DString com("COM");
    // Ports are counted from 0 but shown from 1, so index 0 at the first speed reads "COM1  4800".
    com.Anade_Entero(puerto + 1).Anade_Texto("  ").Anade_Entero(baudios);
    Notifica_Texto(MSG_ESTADO_PUERTO, Formatea_Idioma(Idioma_Comunicaciones.Texto(12), com.Texto()).Texto());
  };
  for (int puerto = 0; puerto < 10 && !Cancelado(); ++puerto) {
    estado(puerto, kBaudios[0]);
    TErrorPr e;
    TConfigPuerto sin_aux;
    try {
      // A port that cannot be opened, whether by false or by TErrorPr, is passed over.
      if (!TListaProtocolos::Abre_Puerto(kBaudios[0], puerto, Puerto, -1, e, sin_aux)) continue;
    } catch (const TErrorPr&) {
      continue;
    }
    for (size_t k = 0; k < std::size(kBaudios); ++k) {
      DString bytes;
      int n = 0;
      try {
        n = Puerto.Lee(TIMEOUT_DETECCION_MS, bytes, 1000, false);
      } catch (const TErrorPr&) {
        // A read error gives up this port, not the search: the break leads to the close below.
        break;
      } catch (const TXErrorRScom&) {
        break;
      }
      if (n > 0) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.Texto());
        // NMEA is tested first, so a block that satisfies both tests is reported as NMEA.
        const char* codigo = Parece_NMEA(b, n) ? "NMEA" : Parece_SiRF(b, n) ? "Sirf" : nullptr;
        if (codigo) {
          r.Puerto = puerto;
          r.Codigo = codigo;
          r.Baudios = kBaudios[k];
          r.Encontrado = true;
          Puerto.Cierra();
          return;
        }
      }
      if (k + 1 == std::size(kBaudios) || Cancelado()) break;
      estado(puerto, kBaudios[k + 1]);
      bool ok = false;
      try {
        // The speed is changed on the open port. An exception leaves ok false, which moves on to
        // the next port.
        ok = Puerto.Cambia_Baudios(kBaudios[k + 1], false);
      } catch (const TXErrorRScom&) {
      }
      if (!ok) break;
    }
    Puerto.Cierra();
  }
  // Reached after a cancel as well as after a fruitless search. Nothing is thrown, so Run still
  // sends 1, and the creator has to look at Encontrado.
  r.Error = Idioma_Comunicaciones.Texto(62);
  r.Encontrado = false;
}
