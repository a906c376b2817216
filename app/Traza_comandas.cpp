/*
 * Keeps one output stream for the whole process, opened on request from an environment variable
 * and guarded by one mutex; until it is open, lines are dropped.
 */
#include "Traza_comandas.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex cerrojo;
std::FILE* salida = nullptr;

}  // namespace

const char* Nombre_Origen(TOrigenComanda origen) {
  switch (origen) {
    case TOrigenComanda::Programa: return "program";
    case TOrigenComanda::Menu: return "menu";
    case TOrigenComanda::Barra: return "toolbar";
    case TOrigenComanda::Tecla: return "key";
    case TOrigenComanda::Contextual: return "context";
    case TOrigenComanda::Puerto: return "port";
    case TOrigenComanda::Frame: return "frame";
    case TOrigenComanda::Script: return "script";
  }
  // Reached only by a value outside the enumeration.
  return "program";
}

bool Abre_Traza_Comandas() {
  std::lock_guard<std::mutex> l(cerrojo);
  // A second call keeps the stream, since opening the file again with "w" would erase the lines
  // already written.
  if (salida) return true;
  const char* destino = std::getenv("SENDERIX_TRACE_COMMANDS");
  if (!destino || !*destino) return false;
  if (std::string(destino) == "-") {
    salida = stderr;
    return true;
  }
  salida = std::fopen(destino, "w");
  if (!salida) std::fprintf(stderr, "senderix: the command trace %s cannot be written\n", destino);
  return salida != nullptr;
}

bool Traza_Comandas_Activa() {
  std::lock_guard<std::mutex> l(cerrojo);
  return salida != nullptr;
}

void Escribe_Traza_Comandas(const std::string& linea) {
  std::lock_guard<std::mutex> l(cerrojo);
  if (!salida) return;
  // Text and line end are written under one lock, so lines of different threads do not mix.
  std::fputs(linea.c_str(), salida);
  std::fputc('\n', salida);
  std::fflush(salida);
}

std::string Campo_Traza(const std::string& texto) {
  std::string t = texto;
  for (char& c : t)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return t;
}
