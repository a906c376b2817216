#pragma once
// Packet containers: several files, each under its name, in one file followed by
// an index. A path whose folder part is an existing ".hmap" container opens the
// member of that name (see TFicheroQOR::Abre). Little-endian throughout.
//
// Layout: "Senderix File Packet file" and its NUL (26 bytes), version 1 (32-bit),
// index position (64-bit, 0 while being written), member records, index.
// Record: 0x5244AABB, index number (32), data size n (64), name length m (32),
// name, n data bytes, 0x5254AABB. Index: 0x5234AABB, count (32), entries (name
// as a 16-bit length, the bytes and a NUL; record position of the size field
// (64); data size (64)), 0x5264AABB.
#include <cstdint>

#include "Dstring.h"
#include "Fichero_qor.h"
#include "Vectorq.h"

class TMonitorProc;

constexpr char kCabeceraPaquete[] = "Senderix File Packet file";
constexpr int32_t kVersionPaquete = 1;
constexpr int64_t kPosicionIndicePaquete = 30;  // where the index position is kept
constexpr int64_t kInicioMiembrosPaquete = 38;
constexpr uint32_t kMarcaInicioRegistro = 0x5244AABB;
constexpr uint32_t kMarcaFinRegistro = 0x5254AABB;
constexpr uint32_t kMarcaInicioIndice = 0x5234AABB;
constexpr uint32_t kMarcaFinIndice = 0x5264AABB;

// One index entry.
class TMIndexFile {
 public:
  DString Nombre;
  int64_t Posicion = 0;  // of the record's size field
  int64_t Tamano = 0;    // data bytes
};

// What TFicheroQOR::Abre asks of a container reader.
class TVirtualFatMultipleFiles {
 public:
  virtual ~TVirtualFatMultipleFiles() = default;
  // Whether the name denotes a container.
  virtual bool Es_Paquete(const char* nombre) = 0;
  // Finds a member through the open container file: its data position and size.
  virtual bool Localiza(TFicheroQOR& fichero, const char* paquete, const char* miembro, int64_t& posicion,
                        int64_t& tamano) = 0;
};

class TArchivoMultipleRead : public TVirtualFatMultipleFiles {
 public:
  TArchivoMultipleRead() : indice_(10, 10) {}

  // An existing file with the extension "hmap" (any case).
  bool Es_Paquete(const char* nombre) override;
  // Reads the header and index afresh on every call.
  bool Localiza(TFicheroQOR& fichero, const char* paquete, const char* miembro, int64_t& posicion,
                int64_t& tamano) override;

  // Reads header and index from the start of the file; false for anything that
  // is not a valid container.
  bool Lee_Indice(TFicheroQOR& fichero);
  // The last member of that exact name (case-sensitive); its record must agree
  // with the index and its data must lie before the index.
  bool Busca_Miembro(TFicheroQOR& fichero, const char* miembro, int64_t& posicion, int64_t& tamano);

  const Vector<TMIndexFile>& Indice() const { return indice_; }
  const DString& Nombre_Paquete() const { return nombre_; }

 protected:
  DString nombre_;
  Vector<TMIndexFile> indice_;
  int64_t posicion_indice_ = 0;
};

// The reader installed for the whole program (TFicheroQOR consults it unless
// Pon_Lector_Paquete replaced it).
class TArchivoMultipleReadR : public TArchivoMultipleRead {};
TArchivoMultipleReadR& Lector_Paquete_Programa();

class TArchivoMultipleWrite : public TArchivoMultipleRead {
 public:
  ~TArchivoMultipleWrite() override;

  // Creates the container (through a safe save: the file appears under its
  // name only when Cierra succeeds).
  bool Abre(const char* nombre, DString& error);
  // Adds a file under its file-name part.
  bool Anade_Fichero(const char* origen, DString& miembro, DString& error, TMonitorProc* monitor = nullptr);
  // Adds the whole content of an open file (from its start) under the given name.
  bool Anade_Contenido(const char* nombre, TFicheroQOR& origen, DString& miembro, DString& error,
                       TMonitorProc* monitor = nullptr);
  // Writes the index, patches the header and closes. False when any write or
  // read since Abre failed; the container is then not created.
  bool Cierra();

 private:
  TFicheroQOR fichero_;
  bool fallo_ = false;
};
