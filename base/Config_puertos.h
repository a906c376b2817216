#pragma once
// The settings of the configuration that are more than one key: the device
// ports with their protocols ([Com]), the recent files with the last track,
// marks and maps ([Files]) and the map folders ([Directorios] Maps2). They are
// members of the program's configuration, built unbound with it; its
// constructor then binds each with Enlaza (once) where its keys come in gps.ini.
//
// A port record is stored in the key "config" and its index as
// "1,port,protocol,baud,aux in,aux out,datum,vertical,name,ellipsoidal"; the
// leading "1" only marks the format. The device link saves the list from its
// own thread after an automatic search, so the list takes a lock of its own.
#include <memory>
#include <mutex>
#include <vector>

#include "Config_var.h"

class TConfig;

// The device-link subsystem owns the protocol list; it installs these two
// look-ups. Until then a record describes itself with its own name and keeps
// the index it holds.
using TIndiceProtocolo = int (*)(const char* nombre);  // -1 when unknown
using TNombreProtocolo = const char* (*)(int indice);  // null when out of range
void Pon_Lista_Protocolos(TIndiceProtocolo indice, TNombreProtocolo nombre);

// One configured device link.
class TConfigPuerto {
 public:
  static constexpr int Puerto_Busqueda = -101;  // search the serial ports
  static constexpr int Puerto_USB = -102;
  static constexpr int Puerto_Internet = -103;

  TConfig* Propietario = nullptr;
  int Puerto = 0;                 // serial port from 0 (COM1 = 0), or one of the above
  int Indice_Protocolo = 0;       // used when the name is empty
  int Ultimo_Puerto = -1;         // where the next automatic search starts
  int Baudios = -1;               // -1: the protocol's default rate
  int Puerto_Aux_Entrada = -2;
  int Puerto_Aux_Salida = -2;
  int Datum = 0;
  double Ajuste_Vertical = 0;
  DString Nombre_Protocolo;
  bool Alturas_Elipsoidales = false;

  // The stored text; Lee false (the record unchanged) for an empty text or one
  // of fewer than 8 fields.
  DString Texto() const;
  bool Lee(const char* texto);
  // The protocol's name: the record's, or the one at its index.
  DString Nombre() const;
};

// [Com]: the configured ports.
class TConfigPuertos {
 public:
  // Binds the keys and reads the list.
  void Enlaza(TConfig* config);

  TintConfig Num_Puerto_Extra;
  TboolConfig ActivateMovingMap_at_Start;
  TintConfig total_puertos;

  // A copy of record i; an index outside the list throws vector error 7, an
  // empty slot 8.
  TConfigPuerto Get_Puerto(int i) const;
  bool Existe(int i) const;
  int Num() const { return total_puertos.Valor(); }
  // Inserts before index i (at the end when i is past it) and saves.
  void Inserta(const TConfigPuerto& p, int i);
  // Removes slot i (out of range: nothing) and saves.
  void Borra(int i);
  // The list becomes one copy of the record; saves.
  void Pon_Unico(const TConfigPuerto& p);
  // Replaces record i wholesale (the device link, after a search); saves.
  void Pon_Puerto(int i, const TConfigPuerto& p);
  // "COMn" (any case) and "usb" set the port; another text leaves it alone.
  // The name, the rate and the name's protocol index go into record i when
  // that slot holds one. Saves.
  void Pon_Puerto(int i, const char* puerto, const char* protocolo, int baudios);
  // Writes total_puertos and every slot (an empty one as an empty text). Safe
  // from any thread.
  void Graba_Todo();
  // Comunicaciones line 25 with the protocol name, a blank and the port.
  static DString Descripcion(const TConfigPuerto& p);

 private:
  void Graba_Todo_Bloqueado();

  TConfig* config_ = nullptr;
  mutable std::recursive_mutex cerrojo_;
  std::vector<std::unique_ptr<TConfigPuerto>> puertos_;
};

// [Files]: the recent files and the last ones of each kind.
class TConfigRecentFiles {
 public:
  void Enlaza(TConfig* config);

  TConfigRecent Recent;
  TstringConfig Last_Track;
  TstringConfig Last_Marks;
  TstringConfig Last_Maps;

  // Puts a file first in Recent (and into Last_*, by its kind); pictures,
  // tables, archives and other files that are no documents, names without an
  // extension and files in the temporary folder change nothing (false).
  bool Anade(const char* nombre);

 private:
  TConfig* config_ = nullptr;
};

// [Directorios] Maps2: the map folders, joined with ";".
class TConfigDirMapas {
 public:
  // Binds Maps2 and splits it into the folders.
  void Enlaza(TConfig* config);

  TstringConfig Maps2;

  int Num() const { return int(carpetas_.size()); }
  const DString& Carpeta(int i) const { return carpetas_[size_t(i)]; }
  void Anade(const char* carpeta) { carpetas_.emplace_back(carpeta); }
  void Vacia() { carpetas_.clear(); }
  void Graba();

 private:
  std::vector<DString> carpetas_;
};
