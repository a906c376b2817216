/*
 * Holds the steps the elevation downloaders share: reading settings, asking the maker's server
 * where the data lies, fetching an archive and showing dialogs from a worker thread. The services
 * set by Pon_Servicios_Descarga_Dem live in one static object guarded by a mutex, and
 * Dialogo_Guardar takes its dialog from there. Cancelling goes through Monitor: Descarga_Zip hands
 * it to the web client, and En_Hilo_Principal tests it between attempts.
 */
#include "Descargador_mapas.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Config_gps.h"
#include "Enlaces_web.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Version_programa.h"
#include "Zip_qor.h"

namespace {

// A function-local static is built on first use, so the mutex is ready even if the services are
// installed during static initialisation.
std::mutex& Mutex_Servicios() {
  static std::mutex m;
  return m;
}

TServiciosDescargaDem& Servicios() {
  static TServiciosDescargaDem s;
  return s;
}

// Without a configuration object each setting reads as empty, so the callers need no null test of
// their own.
DString Ajuste_Config(TstringConfig TConfig::*variable) { return config ? (config->*variable).Copia() : DString(); }

}  // namespace

void Pon_Servicios_Descarga_Dem(TServiciosDescargaDem servicios) {
  std::lock_guard<std::mutex> l(Mutex_Servicios());
  Servicios() = std::move(servicios);
}

const TServiciosDescargaDem& Servicios_Descarga_Dem() {
  // Installed at start-up, before any run; the lock orders that write with a
  // worker's first read.
  std::lock_guard<std::mutex> l(Mutex_Servicios());
  // The lock ends here but the reference stays in use, so the services must not be replaced while
  // a run may be reading them.
  return Servicios();
}

DString Servidor_Fabricante() {
  DString valor = Ajuste_Config(&TConfig::Download_Server);
  valor.Quita_Blancos();
  if (!valor.Es_Vacia() && valor.Texto()[valor.Longitud() - 1] != '/') valor.Anade_Texto("/");
  return valor;
}

DString Texto_Cliente() {
  DString texto("senderix");
  texto.Anade_Texto(Version_Texto);
  return texto;
}

DString Carpeta_Relieves() {
  DString carpeta = Ajuste_Config(&TConfig::Relieves);
  if (carpeta.Es_Vacia()) carpeta = ".";
  return carpeta;
}

// Members are built in the order the class declares them: both strings must exist before Internet
// receives their text pointers.
TDescargadorMapas::TDescargadorMapas()
    : usuario_proxy_(Ajuste_Config(&TConfig::Proxy_User)),
      password_proxy_(Ajuste_Config(&TConfig::Proxy_Password)),
      Internet(usuario_proxy_.Texto(), password_proxy_.Texto()) {}

TDescargadorMapas::~TDescargadorMapas() = default;

bool TDescargadorMapas::Pregunta_Servidor(const char* servicio, const char* consulta, DString& url,
                                          DString& resultado, DString& error) {
  const DString servidor = Servidor_Fabricante();
  url = servidor;
  url.Anade_Texto(servicio).Anade_Texto("?").Anade(Texto_Cliente()).Anade_Texto("&").Anade_Texto(consulta);
  DString respuesta, error_cliente;
  // No server set: nothing to ask, and the answer is that of an unreachable one.
  if (servidor.Es_Vacia() || !Internet.Pide_URL(url.Texto(), respuesta, error_cliente)) {
    error = Idioma_Mapas.Texto(35);
    return false;
  }
  // Declared before the reader, which gets a pointer into these bytes, so that they outlive it.
  std::string bytes = respuesta.A_AnsiString();
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, bytes.data(), int32_t(bytes.size()));
  DString linea;
  f.Lee_Linea(linea);  // a number nobody reads
  f.Lee_Linea(url);
  f.Lee_Linea(linea);
  // atoi gives 0 for text that is not a number, so only a line that reads as 1 counts as a
  // refusal.
  const int estado = std::atoi(linea.Texto());
  f.Lee_Linea(resultado);
  if (estado == 1) {
    error = resultado;
    return false;
  }
  return true;
}

bool TDescargadorMapas::Dialogo_Guardar(int tipo, TStringNomFitx& nombre, const char* titulo) {
  const auto dialogo = Servicios_Descarga_Dem().Dialogo_Guardar;
  if (!dialogo) return false;
  bool ok = false;
  // The wait keeps the locals captured by reference alive, and ok is read only once the call is
  // known to have been made.
  return En_Hilo_Principal([&] { ok = dialogo(tipo, nombre, titulo); }) && ok;
}

// Waits in slices of 200 ms: a busy main thread only causes another attempt, and a cancel is seen
// between two of them. If the run is already cancelled on entry, no attempt is made.
bool TDescargadorMapas::En_Hilo_Principal(const std::function<void()>& llamada) {
  while (!Monitor.Cancelado())
    if (plat::Call_On_Main_Thread(llamada, std::chrono::milliseconds(200))) return true;
  return false;
}

bool TDescargadorMapas::Descarga_Zip(const char* url, const char* local, const char* miembro, DString& error,
                                     bool& sin_miembro) {
  sin_miembro = false;
  const std::string final = local;
  // The suffix goes after the whole name, N41E002.hgt.zip.part for instance, in the same folder,
  // so the final step is a rename and not a copy between volumes.
  const std::string parcial = final + ".part";
  std::error_code ec;
  std::filesystem::remove(parcial, ec);  // a killed run's, never a backup's source
  if (!Internet.Descarga_URL(url, parcial.c_str(), error, &Monitor)) {
    std::filesystem::remove(parcial, ec);
    return false;
  }
  std::string detalle;
  const TPruebaZip prueba = Prueba_Zip(parcial.c_str(), miembro, detalle);
  if (prueba != TPruebaZip::Correcto) {
    std::filesystem::remove(parcial, ec);
    // The message is left empty on purpose: the caller sees sin_miembro and writes its own.
    if (prueba == TPruebaZip::Sin_Miembro) {
      sin_miembro = true;
      error.Vacia();
      return false;
    }
    const std::string nombre = std::filesystem::path(final).filename().string();
    std::string texto = "The file " + nombre + " downloaded from " + Host_URL(url) + " is damaged (" + detalle +
                        "): the download was cut short or changed on the way. ";
    texto += std::filesystem::exists(final, ec) ? "The copy kept in " + final + " is unchanged." : "Nothing was saved.";
    texto += " Please, try again.";
    error = texto.c_str();
    return false;
  }
  std::filesystem::rename(parcial, final, ec);
  if (ec) {
    // The text is built before the clean-up, because remove reuses ec and would overwrite the
    // reason.
    std::string texto = "The downloaded file could not be stored as " + final + ": " + ec.message();
    std::filesystem::remove(parcial, ec);
    error = texto.c_str();
    return false;
  }
  return true;
}

// Copying and then removing also works between volumes, where a rename fails. If only the removal
// fails the result is still true, since the destination is complete; the source then stays behind.
bool TDescargadorMapas::Mueve_Fichero(const char* origen, const char* destino) {
  std::error_code ec;
  std::filesystem::copy_file(origen, destino, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  std::filesystem::remove(origen, ec);
  return true;
}
