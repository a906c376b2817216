/*
 * Plays wave files and beeps on one background thread, so a caller only stores a request and
 * returns. Requests put names in lista_ or values in frecuencia_, duracion_ and pausa_ under
 * cerrojo_, set sonando_, start the thread if needed and wake it through evento_ where it may be
 * waiting. Run takes the list, plays it, then beeps until the frequency drops to 0, and waits
 * again. sonando_ and terminado_ tell Espera_Silencio and the destructor when the thread is idle
 * or finished.
 */
#include "Pitidos.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <sys/stat.h>

#include "Config_gps.h"
#include "Plat_audio.h"
#include "Plat_folders.h"

namespace {
// Between two passes of a repeated list.
constexpr int pausa_repeticion_ms = 2000;
constexpr const char* bases_evento[] = {"posokgps", "conngps", "discgps", "noposgps", "errorgps"};
}  // namespace

TThreadPitidos::TThreadPitidos() : TThreadQOR("TThreadPitidos") {}

TThreadPitidos::~TThreadPitidos() {
  if (!Arrancado()) return;
  // termina_ is set before the event is activated, so a thread that wakes finds it true and leaves
  // Run.
  termina_ = true;
  Terminate();
  evento_.Activa();
  // A long file would keep the thread past the wait: end it now.
  plat::Audio().Abort();
  // Abort is repeated for up to ten seconds, since the thread may have passed its termina_ check
  // and begun another sound after the last one.
  for (int i = 0; i < 100 && !terminado_; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!terminado_) plat::Audio().Abort();
  }
  // The list and the event are members: never free them under a running thread.
  Espera_Fin();
}

void TThreadPitidos::Arranca_Si_Hace_Falta() {
  if (!Arrancado()) Arranca();
}

bool TThreadPitidos::Reproduce(const char* fichero, bool repite) {
  {
    std::lock_guard<std::mutex> g(cerrojo_);
    lista_.assign(1, fichero ? fichero : "");
    repite_ = repite;
    // Set under the same lock Run takes before clearing it, so a new request is not marked silent.
    sonando_ = true;
  }
  Arranca_Si_Hace_Falta();
  evento_.Activa();
  return true;
}

bool TThreadPitidos::Reproduce_Lista(const Vector<TStringNomFitx>& lista, bool repite) {
  {
    std::lock_guard<std::mutex> g(cerrojo_);
    lista_.clear();
    for (int i = 0; i < lista.Num_Elems(); ++i) lista_.push_back(lista.Elem_Const(i).Texto());
    repite_ = repite;
    sonando_ = true;
  }
  Arranca_Si_Hace_Falta();
  evento_.Activa();
  return true;
}

bool TThreadPitidos::Pitido(double frecuencia, int32_t duracion, int32_t pausa) {
  double anterior;
  {
    std::lock_guard<std::mutex> g(cerrojo_);
    anterior = frecuencia_;
    frecuencia_ = frecuencia;
    duracion_ = duracion;
    pausa_ = pausa;
    if (frecuencia > 0.01) sonando_ = true;
  }
  Arranca_Si_Hace_Falta();
  // A thread already beeping takes the new values on its next beep.
  if (anterior < 1.0) evento_.Activa();
  return true;
}

void TThreadPitidos::Para_Pitidos() {
  std::lock_guard<std::mutex> g(cerrojo_);
  // Nothing is cut short: the current beep and its pause finish, and a repeated list ends after
  // its current pass.
  frecuencia_ = 0;
  repite_ = false;
}

std::string TThreadPitidos::Fichero_Evento(int tipo, int idioma) {
  if (tipo < 1 || tipo > 5) return {};
  const char* sufijo = idioma == 1 || idioma == 8 ? "_es" : "_uk";
  // Kind 3 in language 8 gives "/symbols/sounds/discgps_es.wav" below the program folder.
  return plat::Program_Folder() + "/symbols/sounds/" + bases_evento[tipo - 1] + sufijo + ".wav";
}

void TThreadPitidos::Sonido_Evento(int tipo) {
  const std::string f = Fichero_Evento(tipo, config ? config->num_idioma.Valor() : 1);
  struct stat st {};
  if (f.empty() || ::stat(f.c_str(), &st) != 0) return;
  Reproduce(f.c_str(), false);
}

void TThreadPitidos::Run() {
  try {
    while (!termina_) {
      {
        // Silent only when nothing came while the last request played.
        std::lock_guard<std::mutex> g(cerrojo_);
        if (lista_.empty() && !(frecuencia_ > 0.01)) sonando_ = false;
      }
      evento_.Espera(TEventQOR::INFINITO);
      if (termina_) break;
      plat::Audio_Output& salida = plat::Audio();
      // A request is played once: taking it leaves the list empty, so a later
      // beep request does not replay it.
      std::vector<std::string> copia;
      {
        std::lock_guard<std::mutex> g(cerrojo_);
        // The swap keeps the lock short, so callers are not held up while files play.
        copia.swap(lista_);
      }
      if (!copia.empty()) {
        do {
          for (const std::string& f : copia) {
            if (termina_) break;
            salida.Play_Wav(f);
          }
          if (repite_ && !termina_) salida.Pause(pausa_repeticion_ms);
        } while (repite_ && !termina_);
      }
      for (;;) {
        double frecuencia;
        int32_t duracion, pausa;
        {
          std::lock_guard<std::mutex> g(cerrojo_);
          // The three values are copied together, so a beep never mixes two requests.
          frecuencia = frecuencia_;
          duracion = duracion_;
          pausa = pausa_;
        }
        if (!(frecuencia > 0.01) || termina_) break;
        salida.Play_Tone(std::trunc(frecuencia), duracion);
        if (!termina_) salida.Pause(pausa);
      }
    }
  } catch (...) {
  }
  // Reached after an exception too, so nobody waits for a thread that has ended.
  sonando_ = false;
  terminado_ = true;
}

bool TThreadPitidos::Espera_Silencio(std::chrono::milliseconds limite) {
  const auto hasta = std::chrono::steady_clock::now() + limite;
  while (sonando_ && !terminado_) {
    if (std::chrono::steady_clock::now() >= hasta) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TThreadPitidos& Thread_Pitidos() {
  static TThreadPitidos* hilo = new TThreadPitidos;
  return *hilo;
}
