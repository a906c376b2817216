/*
 * Turns device operations into a command number plus an untyped argument and funnels them through
 * Ejecuta, which stops the background sender and then runs the installed wait dialog. Results come
 * back through the argument, so each wrapper and the code that runs its command must agree on the
 * pointer's real type. Capability and text queries skip the dialog and ask the current protocol
 * directly. Batches of live positions take another path, through a sender that is created on
 * demand and dropped by the next command.
 */
#include "Protocolos.h"

#include <chrono>
#include <cstdint>
#include <mutex>

#include "Evento_gps.h"
#include "Lista_protocolos.h"
#include "Plat_messages.h"
#include "Thread_comm.h"
#include "Vol_gps.h"

namespace {

std::mutex g_dialogo_mutex;
TDialogoEspera g_dialogo;

}  // namespace

void Pon_Dialogo_Espera(TDialogoEspera dialogo) {
  std::lock_guard<std::mutex> l(g_dialogo_mutex);
  g_dialogo = std::move(dialogo);
}

// A null function gives false without going to the main thread. The lambda captures the raw datos
// pointer, so the caller keeps ownership of what it points to.
bool TProtocolo::Llamada_Sincrona(TEventoGPS*, void (*funcion)(void*), void* datos) {
  if (!funcion) return false;
  return plat::Call_On_Main_Thread([funcion, datos] { funcion(datos); },
                                   std::chrono::milliseconds(ESPERA_LLAMADA_SINCRONA_MS));
}

TProtocolos& Protocolos() {
  static TProtocolos p;
  return p;
}

bool TProtocolos::Encola_Envio(const TVecDatosGPSActual& lista, DString& texto, bool opcion) {
  // The creator is kept when a sender is deleted, so the first batch after a command builds a new
  // one. With no creator, or one that returns null, the result is false and texto stays untouched.
  if (!enviador_ && creador_envios_) enviador_ = creador_envios_();
  return enviador_ && enviador_->Encola_Datos(lista, texto, opcion);
}

void TProtocolos::Para_Envios() { enviador_.reset(); }

void TProtocolos::Pon_Creador_Envios(TCreaEnviadorPosiciones creador) {
  // Dropping the old sender makes the next batch use the new creator.
  enviador_.reset();
  creador_envios_ = std::move(creador);
}

bool TProtocolos::Ejecuta(int comanda, void* argumento, int indice_puerto) {
  // The sender has to release its port before the dialog's command uses it. This happens even if
  // no dialog is installed.
  Para_Envios();
  TEventoGPSWin evento(destino_);
  TDialogoEspera dialogo;
  {
    std::lock_guard<std::mutex> l(g_dialogo_mutex);
    // The dialog is copied under the lock and called outside it. Holding the mutex through a modal
    // dialog would block Pon_Dialogo_Espera, and deadlock if the dialog itself called it.
    dialogo = g_dialogo;
  }
  if (!dialogo) return false;
  return dialogo(indice_puerto, argumento, comanda, &evento) == 1;
}

bool TProtocolos::Envia_Balizas(TBalizas& balizas, int indice_puerto) {
  return Ejecuta(COM_ENVIA_BALIZAS, &balizas, indice_puerto);
}

bool TProtocolos::Recibe_Tracks(VectorP<TVolGPS>& tracks, bool flag) {
  // The command is never handed an empty list; the track added here stays in it even if the
  // command fails.
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TArgTracks a;
  a.Tracks = &tracks;
  a.Flag = flag;
  return Ejecuta(COM_RECIBE_TRACKS, &a);
}

bool TProtocolos::Envia_Track(VectorP<TVolGPS>& tracks) { return Ejecuta(COM_ENVIA_TRACK, &tracks); }

bool TProtocolos::Pregunta_Version(DString* version, DString* id1, DString* id2, DString* id3) {
  TArgVersion a;
  // The texts are copied out even on failure, so callers must check the result. Null destinations
  // are skipped.
  const bool ok = Ejecuta(COM_VERSION, &a);
  if (version) *version = a.Version;
  if (id1) *id1 = a.Id1;
  if (id2) *id2 = a.Id2;
  if (id3) *id3 = a.Id3;
  return ok;
}

bool TProtocolos::Recibe_Balizas(TBalizas& balizas) { return Ejecuta(COM_RECIBE_BALIZAS, &balizas); }
bool TProtocolos::Envia_Ruta(TRuta& ruta) { return Ejecuta(COM_ENVIA_RUTA, &ruta); }
bool TProtocolos::Recibe_Rutas(VectorP<TRuta>& rutas) { return Ejecuta(COM_RECIBE_RUTAS, &rutas); }
bool TProtocolos::Pon_Hora() { return Ejecuta(COM_PON_HORA, nullptr); }
bool TProtocolos::Pon_Nombre_GPS(const char* nombre) {
  return Ejecuta(COM_PON_NOMBRE, const_cast<char*>(nombre ? nombre : ""));
}
bool TProtocolos::Borra_Tracks() { return Ejecuta(COM_BORRA_TRACKS, nullptr); }
bool TProtocolos::Apaga() { return Ejecuta(COM_APAGA, nullptr); }
bool TProtocolos::Programa_Intervalo(int intervalo) {
  // The number itself travels in the pointer, so 30 arrives as pointer value 30 and must be cast
  // back, never dereferenced.
  return Ejecuta(COM_INTERVALO, reinterpret_cast<void*>(intptr_t(intervalo)));
}

bool TProtocolos::Comprueba_Conexion(int indice_puerto) {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  // Having no current protocol also counts as connected.
  if (!p || !p->Comprueba_Conexion()) return true;
  return Ejecuta(COM_ESPERA_POSICION, nullptr, indice_puerto);
}

bool TProtocolos::Envia_Almanak(TAlmanac& almanaque) { return Ejecuta(COM_ENVIA_ALMANAK, &almanaque); }
bool TProtocolos::Recibe_Almanak(TAlmanac& almanaque) { return Ejecuta(COM_RECIBE_ALMANAK, &almanaque); }
bool TProtocolos::Envia_Fecha(TTempsUTC& hora) { return Ejecuta(COM_ENVIA_FECHA, &hora); }
bool TProtocolos::Borra_Balizas() { return Ejecuta(COM_BORRA_BALIZAS, nullptr); }
bool TProtocolos::Borra_Rutas() { return Ejecuta(COM_BORRA_RUTAS, nullptr); }

bool TProtocolos::Edita_Panel_Control() {
  void* panel = nullptr;
  // The address of panel is passed so that the command can fill in the pointer. The same address
  // goes to the save command, which runs only if the protocol accepts the edit.
  if (!Ejecuta(COM_LEE_PANEL, &panel)) return false;
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  if (!p || !p->Edita_Panel_Control(panel)) return false;
  return Ejecuta(COM_GUARDA_PANEL, &panel);
}

bool TProtocolos::Puede_Poner_Nombre() {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  return p && p->Puede_Poner_Nombre();
}
bool TProtocolos::Puede_Borrar_Tracks() {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  return p && p->Puede_Borrar_Tracks();
}
bool TProtocolos::Puede_Borrar_Balizas() {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  return p && p->Puede_Borrar_Balizas();
}
bool TProtocolos::Puede_Borrar_Rutas() {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  return p && p->Puede_Borrar_Rutas();
}
void TProtocolos::Texto_No_Tratados(DString& out) {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  out = p ? p->Texto_No_Tratados() : DString();
}
void TProtocolos::Texto_Ultimos(DString& out) {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  out = p ? p->Texto_Ultimos() : DString();
}
