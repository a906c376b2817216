/*
 * Appends messages to a text log that several threads can share, and moves it to a second file
 * once it grows too large. Each message goes through Escribe, which under the recursive lock
 * settles the names, opens the file if needed, writes, flushes and decides whether to close and
 * rotate. Registro_Global holds the log that Traza and Registro_GPS reach; TRegistraGPS sets it in
 * its constructor and the base destructor clears it.
 */
#include "Registra.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Plat_folders.h"
#include "Temps.h"

std::atomic<TRegistra*> Registro_Global{nullptr};

void Traza(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto ? texto : "", false);
}

namespace {

// Appending: every write lands at the end of the file as it is then, so
// copies of the program that share a folder add their lines to each other's.
constexpr uint32_t kModoAbrir = MODO_ANADIR | MODO_TEXTO;
constexpr uint32_t kModoCrear = MODO_ESCRIBIR | MODO_ACTUALIZAR | MODO_TEXTO;

// Cuts at the last slash of either kind, so "logs/a.log" and "logs\a.log" both give "a.log"; null
// gives an empty name.
std::string Parte_Nombre(const char* nombre) {
  std::string n = nombre ? nombre : "";
  size_t i = n.find_last_of("/\\");
  return i == std::string::npos ? n : n.substr(i + 1);
}

}  // namespace

TRegistra::TRegistra(const char* nombre) : nombre_(nombre ? nombre : "") {
  DString banner;
  banner.Reserva(100);
  for (int i = 0; i < 64; ++i) banner.Anade_Caracter('*');
  banner.Anade_Texto("\r\n");
  banner.Anade(Fecha_Hora_Actual());
  banner.Anade_Texto(" Start\r\n");
  Escribe(banner.Texto(), false);
}

TRegistra::~TRegistra() {
  TRegistra* yo = this;
  // Clears the global pointer only while it still names this log, so one installed later stays in
  // place.
  Registro_Global.compare_exchange_strong(yo, nullptr);
  std::lock_guard<std::recursive_mutex> l(seccion_);
  if (Esta_Abierto()) Escribe("fin\n", false);
  Cierra();
}

DString TRegistra::Fecha_Hora_Actual() {
  DString s;
  TTempsLocal::Ahora().Texto_Fecha_Hora_ISO(s);
  return s;
}

void TRegistra::Prepara_Nombres() {
  if (nombres_listos_) return;
  std::string n = plat::Program_Folder() + "/" + Parte_Nombre(nombre_.Texto());
  nombre_registro_ = n.c_str();
  size_t punto = n.find_last_of('.');
  size_t sep = n.find_last_of('/');
  // The dot counts only after the last slash: "/my.dir/log" becomes "/my.dir/log.OLD", while
  // "/d/senderix.log" becomes "/d/senderix.OLD".
  if (punto != std::string::npos && punto > sep) n.resize(punto);
  nombre_viejo_ = (n + ".OLD").c_str();
  nombres_listos_ = true;
}

DString TRegistra::Nombre_Registro() {
  std::lock_guard<std::recursive_mutex> l(seccion_);
  Prepara_Nombres();
  return nombre_registro_;
}

DString TRegistra::Nombre_Viejo() {
  std::lock_guard<std::recursive_mutex> l(seccion_);
  Prepara_Nombres();
  return nombre_viejo_;
}

TRegistra& TRegistra::Anota(const char* texto, bool con_hora) {
  Escribe(texto, con_hora);
  return *this;
}

void TRegistra::Escribe(const char* texto, bool con_hora) {
  if (!texto) texto = "";
  std::lock_guard<std::recursive_mutex> l(seccion_);
  Prepara_Nombres();
  bool cerrar = std::strchr(texto, '\n') != nullptr;
  if (!Esta_Abierto()) {
    // A log that cannot be opened drops the message.
    if (!Abre(nombre_registro_.Texto(), kModoAbrir)) return;
    Pon_Separador_Salida(0);
    Graba_Campo("\r\n*****");
  }
  // The line break goes before the text, so a message without a line feed leaves the file open and
  // its line unfinished until the next one.
  Graba_Campo("\r\n");
  if (con_hora) {
    Graba_Campo(Fecha_Hora_Actual().Texto());
    Graba_Campo("  ");
  }
  Graba_Campo(texto);
  Vacia_Buffer();
  int64_t pos = Posicion64();
  // At the size limit the file is closed even without a line feed, because Rota renames it and the
  // next message must open the new one.
  if (pos >= kTamanoRotacion) cerrar = true;
  if (cerrar) {
    Cierra();
    if (pos >= kTamanoRotacion) Rota();
  }
}

void TRegistra::Rota() {
  // A missing old copy or a failed rename does not stop the rotation.
  std::remove(nombre_viejo_.Texto());
  std::rename(nombre_registro_.Texto(), nombre_viejo_.Texto());
  TFicheroQOR nuevo;
  if (!nuevo.Abre(nombre_registro_.Texto(), kModoCrear)) {
    // Whoever was logging carries on; the next message tries to open again.
    std::fprintf(stderr, "Can´t open file REGISTRA to write: %s\n", nombre_registro_.Texto());
    return;
  }
  nuevo.Pon_Separador_Salida(0);
  nuevo.Graba_Campo(" ");
  nuevo.Cierra();
}

TRegistraGPS::TRegistraGPS() : TRegistra(kNombre) { Registro_Global.store(this); }

void TRegistraGPS::Error_Dispositivo(const char* mensaje, const char* detalle) {
  DString linea("COMM Error: ");
  linea.Anade_Texto(mensaje).Anade_Caracter(' ').Anade_Texto(detalle);
  {
    std::lock_guard<std::mutex> l(mutex_errores_);
    if (errores_dispositivo_ >= kMax_Errores_Dispositivo) return;
    // Repeats count too, since the counter rises before the comparison: ten equal errors write one
    // line but use ten of the 19 calls that can write.
    if (++errores_dispositivo_ >= kMax_Errores_Dispositivo) return;
    if (linea == ultimo_error_) return;
    ultimo_error_ = linea;
  }
  Anota(linea.Texto());
}

TRegistraGPS* Registro_GPS() { return dynamic_cast<TRegistraGPS*>(Registro_Global.load()); }
