// Opening a connection's port and connecting to the device on it.
#include <mutex>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Config_puertos.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Puerto_com.h"
#include "Usb_garmin.h"

namespace {

std::mutex g_ganchos_mutex;
std::function<bool()> g_lista_usb;
std::function<bool(TListaPuertosCOMM&)> g_enumera;

bool Enumera_Puertos(TListaPuertosCOMM& lista) {
  std::function<bool(TListaPuertosCOMM&)> f;
  {
    // The hook is copied under the lock and called after it is released. std::mutex is not
    // recursive, so a hook that installed another one while the lock was held would deadlock.
    std::lock_guard<std::mutex> l(g_ganchos_mutex);
    f = g_enumera;
  }
  return f ? f(lista) : lista.Enumera();
}

DString Texto_No_Abre(int puerto) {
  // Ports are counted from 0 in the code and from 1 in the message: port 2 is shown as 3.
  return Formatea_Idioma(Idioma_Comunicaciones.Texto(5), puerto + 1);
}

TConfigPuerto Config_Puerto(int indice) {
  if (config && config->Puertos.Existe(indice)) return config->Puertos.Get_Puerto(indice);
  return TConfigPuerto();
}

// The last port an automatic slot found is kept with the slot.
void Guarda_Ultimo_Puerto(int indice, int puerto) {
  if (!config || !config->Puertos.Existe(indice)) return;
  TConfigPuerto p = config->Puertos.Get_Puerto(indice);
  p.Ultimo_Puerto = puerto;
  config->Puertos.Pon_Puerto(indice, p);
}

}  // namespace

bool Hay_Garmin_USB() {
  std::function<bool()> f;
  {
    std::lock_guard<std::mutex> l(g_ganchos_mutex);
    f = g_lista_usb;
  }
  if (f) return f();
  std::vector<std::string> dispositivos;
  return Busca_Dispositivos_USB_Garmin(dispositivos);
}

void Pon_Lista_Garmin_USB(std::function<bool()> lista) {
  std::lock_guard<std::mutex> l(g_ganchos_mutex);
  g_lista_usb = std::move(lista);
}

void Pon_Enumerador_Puertos(std::function<bool(TListaPuertosCOMM&)> enumera) {
  std::lock_guard<std::mutex> l(g_ganchos_mutex);
  g_enumera = std::move(enumera);
}

// A refused open fills error and returns false, while a TErrorPr thrown by the open is raised
// again through Lanza_ErrorPr with its detail in brackets after the usual text. The parameter
// config hides the global of the same name here.
bool TListaProtocolos::Abre_Puerto(int baudios, int puerto, TPuertoCom& com, int baudios_configurados,
                                   TErrorPr& error, const TConfigPuerto& config) {
  try {
    if (com.Abre(baudios, puerto, baudios_configurados, config)) return true;
  } catch (const TErrorPr& e) {
    DString texto = Texto_No_Abre(puerto);
    if (!e.Mensaje.Es_Vacia()) texto.Anade_Texto(" (").Anade(e.Mensaje).Anade_Texto(")");
    Lanza_ErrorPr(true, texto.Texto(), "");
  }
  error = TErrorPr(true, Texto_No_Abre(puerto).Texto(), "");
  return false;
}

// Tries one port per turn of the loop. A configured port gets a single attempt, and its exceptions
// reach the caller. An automatic slot starts from the last port that worked, or from USB, and
// moves along the enumerated list until a device answers, the list ends or the user cancels.
bool TListaProtocolos::Conecta(TProtocolo& protocolo, TEventoGPS* evento, DString& version, TCancela cancela,
                               int* celda, int comanda, int indice_puerto, TPuertoCom& puerto, bool identifica,
                               DString& id1, DString& id2, DString& id3, TErrorPr& error) {
  const TConfigPuerto conf = Config_Puerto(indice_puerto);
  const int baudios_configurados = conf.Baudios;
  const int configurado = conf.Puerto;
  const int baudios_protocolo = protocolo.Baudios_Defecto(&puerto, comanda);

  int actual = configurado;
  bool fijo = true;
  const bool automatico = configurado == PUERTO_AUTOMATICO;
  TListaPuertosCOMM presentes;
  if (automatico) {
    Enumera_Puertos(presentes);
    actual = presentes.Num_Elems() == 0 ? -1 : presentes.Valida_Puerto(conf.Ultimo_Puerto);
    if (actual >= 0) fijo = false;
    // While searching, a port that merely opens proves nothing, so identification is forced;
    // otherwise the first one to open would be taken.
    identifica = true;
    if (protocolo.Admite_USB() && Hay_Garmin_USB()) actual = PUERTO_USB;
  }
  // The protocol's own speed wins, then the configured one, then 4800: with -1 from the protocol
  // and 9600 configured, 9600 is used.
  int baudios = baudios_protocolo;
  if (baudios == -1) baudios = baudios_configurados;
  if (baudios == -1) baudios = 4800;

  for (;;) {
    try {
      if (actual == PUERTO_USB && !protocolo.Admite_USB()) {
        error = TErrorPr(false, "This protocol does not admit USB connections. Try a serial COM port connection.", "");
        protocolo.Desconecta();
        return false;
      }
      bool abierto = true;
      if (protocolo.Tiempo_Real_Continuo())
        abierto = Abre_Puerto(baudios, actual, puerto, baudios_configurados, error, conf);
      else
        puerto.Puerto_En_Uso = configurado;  // a web service: nothing opens here
      if (abierto && !identifica) return true;
      // On a fixed port a successful ConectaP is enough. On a searched one the version must also
      // be non-empty, or the search goes on.
      if (abierto && protocolo.ConectaP(evento, &puerto, version, cancela, celda, comanda, id1, id2, id3, fijo, error) &&
          (!version.Es_Vacia() || fijo)) {
        puerto.Version = version;
        if (automatico) Guarda_Ultimo_Puerto(indice_puerto, actual);
        return true;
      }
    } catch (...) {
      protocolo.Desconecta();
      // During a search an exception only rules out this port, unless the user has cancelled.
      if (!automatico || *cancela) throw;
    }
    protocolo.Desconecta();
    if (!automatico) return false;
    const int siguiente = presentes.Siguiente_Puerto(actual);
    if (siguiente < 0) {
      error = TErrorPr(false, Idioma_Comunicaciones.Texto(63), "");
      return false;
    }
    // The port must be closed before the next turn opens another on the same object.
    puerto.Cierra();
    actual = siguiente;
    if (evento) {
      const DString com = DString("COM").Anade_Entero(actual + 1);
      evento->Notifica_Texto(MSG_ESTADO_PUERTO, Formatea_Idioma(Idioma_Comunicaciones.Texto(12), com.Texto()).Texto());
    }
    // Checked after the notice, so a cancel stops the search before another port is opened.
    if (*cancela) {
      protocolo.Desconecta();
      return false;
    }
  }
}
