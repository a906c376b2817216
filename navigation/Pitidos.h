#pragma once
// The one sound thread of the process: wave files (the live-link voice
// messages, alarms) and continuous beeps (the vario tone), played without
// blocking whoever asks. Requests come from any thread; the thread reads the
// beep values afresh on every beep, so a new tone needs no wake-up.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "Nom_fitx.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class TThreadPitidos : public TThreadQOR {
 public:
  TThreadPitidos();
  ~TThreadPitidos() override;

  bool Reproduce(const char* fichero, bool repite);
  bool Reproduce_Lista(const Vector<TStringNomFitx>& lista, bool repite);
  bool Pitido(double frecuencia, int32_t duracion, int32_t pausa);
  void Para_Pitidos();
  // Live-link event sounds 1 to 5 in the configured language; nothing when
  // the file is missing.
  void Sonido_Evento(int tipo);
  // The file Sonido_Evento plays for a kind and language.
  static std::string Fichero_Evento(int tipo, int idioma);
  // Waits up to `limite` until every request so far has been played and the
  // thread waits for the next: false if it still sounds. The sound output
  // must not change under a sounding thread.
  bool Espera_Silencio(std::chrono::milliseconds limite);

  void Run() override;

 private:
  void Arranca_Si_Hace_Falta();

  std::mutex cerrojo_;  // the list and the beep values
  std::vector<std::string> lista_;
  std::atomic<bool> repite_{false};
  std::atomic<bool> termina_{false};
  std::atomic<bool> terminado_{false};
  // A request was made that the thread has not finished playing.
  std::atomic<bool> sonando_{false};
  double frecuencia_ = 0.0;
  int32_t duracion_ = 0;
  int32_t pausa_ = 0;
  TEventQOR evento_;
};

// The process-wide sound thread (created on first use, never deleted).
TThreadPitidos& Thread_Pitidos();
