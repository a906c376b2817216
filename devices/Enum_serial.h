#pragma once
// Serial ports by COM number. Linux names a port by its device path, which
// changes with the order of plugging; the program keeps Windows-style COM
// numbers, so a persistent map in gps.ini ([Com] "Device_COM1" ...) turns a
// COM number into a path: the /dev/serial/by-id name when the device has one,
// else /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0 ... A device seen for the first
// time takes the lowest free number, and an unplugged device keeps its own.
// The ports present come from /sys/class/tty, described by their USB
// manufacturer and product.
#include "Dstring.h"
#include "Vectorq.h"

namespace puertos_com {

// The path of a COM index (COM1 = 0); empty when the number is not mapped.
DString Ruta(int indice);
// The COM index of a device path, mapping it to the lowest free number when new.
int Indice(const char* ruta);
// Maps a COM index to a path (an empty path frees the number).
void Asigna(int indice, const char* ruta);
// Maps every present port that has no number yet.
void Actualiza();
// Where /sys and /dev are (tests use folders of their own); null restores them.
void Pon_Raices(const char* sys, const char* dev);
// Without a configuration the map lives in memory; this forgets it.
void Olvida_Memoria();

}  // namespace puertos_com

// One present serial port.
class TDescPuertoSerie {
 public:
  int Indice = -1;      // COM n has index n - 1
  DString Nombre;       // "COM" + (index + 1)
  DString Descripcion;  // manufacturer and product; may be empty
};

// The present ports in COM-number order. Each caller fills a list of its own
// (the transfer thread's scan and the settings page never share one).
class TListaPuertosCOMM : public VectorP<TDescPuertoSerie> {
 public:
  TListaPuertosCOMM() : VectorP<TDescPuertoSerie>(256, 256, true) {}
  // Clears the list and fills it from the system; false when the list of
  // ttys cannot be read.
  bool Enumera();
  void Anyade(int indice, const char* descripcion);
  // The index when a listed port has it (and it is not negative), else the
  // first port's; -1 for an empty list.
  int Valida_Puerto(int indice) const;
  // The port after the given one (the first after the last); for an unlisted
  // index the first port; -1 for an empty list.
  int Siguiente_Puerto(int indice) const;
};
