#pragma once
// The program's trace log: a text file in the program folder to which any part
// of the program appends one message per line, optionally time-stamped. The
// file is opened on demand and closed after every message that contains a line
// feed, so complete lines reach the disk; at about half a megabyte it moves to
// a ".OLD" copy. Several threads may write: every message takes the log's lock.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Dstring.h"
#include "Fichero_qor.h"

class TRegistra : public TFicheroQOR {
 public:
  // Size at which the file moves to its ".OLD" copy.
  static constexpr int64_t kTamanoRotacion = 499998;

  // The file-name part of `nombre` in the program folder. Writes the start banner.
  explicit TRegistra(const char* nombre);
  // Writes "fin" when the file is open, and leaves Registro_Global if it was there.
  ~TRegistra() override;

  // One message, each on a new line; chainable.
  TRegistra& Anota(const char* texto, bool con_hora = true);
  TRegistra& Anota_Texto(const char* texto) { return Anota(texto, false); }
  void Escribe(const char* texto, bool con_hora);
  // The local date and time as yyyy-mm-dd hh:mm:ss.
  static DString Fecha_Hora_Actual();

  // Full names, set by the first write.
  DString Nombre_Registro();
  DString Nombre_Viejo();

 private:
  void Prepara_Nombres();
  void Rota();

  bool nombres_listos_ = false;
  DString nombre_;
  DString nombre_registro_;
  DString nombre_viejo_;
  std::recursive_mutex seccion_;
};

// The program's own log. Made by the first statement of main, so that the
// start banner is the first line of a run.
class TRegistraGPS : public TRegistra {
 public:
  static constexpr const char* kNombre = "senderix.log";
  // Calls at which device errors stop being written (19 lines at most per run).
  static constexpr int kMax_Errores_Dispositivo = 20;
  // Installs itself in Registro_Global.
  TRegistraGPS();

  // "COMM Error: " with the message, a blank and the detail; a line equal to
  // the last one written is not written again. Any thread.
  void Error_Dispositivo(const char* mensaje, const char* detalle);

 private:
  std::mutex mutex_errores_;
  int errores_dispositivo_ = 0;
  DString ultimo_error_;
};

// The program's log as a TRegistraGPS, or null before it exists.
TRegistraGPS* Registro_GPS();

// The program's log, or null before the shell installs it.
extern std::atomic<TRegistra*> Registro_Global;

// One line without time stamp in the program's log; nothing when there is none.
void Traza(const char* texto);
