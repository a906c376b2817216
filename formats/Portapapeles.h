#pragma once
// Copy and paste of GPS elements through the system clipboard: the element's
// file as a file list, its name as text, the program's own block (the
// element's stream form behind a short text head) and GPX text under a format
// named after the element kind. The clipboard itself is reached through
// IPortapapelesSistema, which the user interface binds to the real one.
#include <cstdint>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Vectorq.h"

class TElementoGPS;

// The system clipboard as named formats holding bytes, listed in the order
// the clipboard gives them.
class IPortapapelesSistema {
 public:
  virtual ~IPortapapelesSistema() = default;
  // False when the clipboard cannot be taken now.
  virtual bool Abre() = 0;
  virtual void Cierra() = 0;
  virtual void Vacia() = 0;
  virtual bool Pon(const std::string& formato, const std::string& datos) = 0;
  virtual std::vector<std::string> Formatos() = 0;
  virtual bool Lee(const std::string& formato, std::string& datos) = 0;
};

namespace portapapeles {
inline constexpr const char* kFormato_Propio = "Senderix Clipboard Data Format";
inline constexpr const char* kFormato_Waypoints = "GPX_WPTS";
inline constexpr const char* kFormato_Rutas = "GPX_RTES";
inline constexpr const char* kFormato_Tracks = "GPX_TRKS";
inline constexpr const char* kFormato_HTML = "HTML Format";
// Dropped files and plain text, in the clipboard's own types.
inline constexpr const char* kFormato_Ficheros = "text/uri-list";
inline constexpr const char* kFormato_Texto = "text/plain";

// Bits of the result of TPortapapeles::Copia.
enum : int {
  COPIA_FICHEROS = 0x01,
  COPIA_TEXTO = 0x02,
  COPIA_PROPIO = 0x04,
  COPIA_GPX = 0x08,
  COPIA_PROPIO_DATOS = 0x10,
};

// The own block of an element: "NZCF01,type,pid,id,file," then "1," with the
// element's stream form, or "0,0" when it cannot write one; zero-padded.
std::string Bloque_Propio(TElementoGPS& elem);
// The element a block holds, read from its stream form; null when the head
// is not ours, the element kind is not one that can be pasted, or its data
// does not read.
TElementoGPS* Lee_Bloque_Propio(const std::string& bloque);
// A new, empty element of a kind that pastes (tracks, routes, waypoints and
// waypoint lists); null for any other kind.
TElementoGPS* Crea_Elemento(int tipo);

// A file list of one file (a "file://" URI line) and the files of a list.
std::string Bloque_Ficheros(const DString& fichero);
std::vector<DString> Lee_Bloque_Ficheros(const std::string& bloque);
}  // namespace portapapeles

class TPortapapeles {
 public:
  explicit TPortapapeles(IPortapapelesSistema& sistema) : sistema_(sistema) {}

  // Puts the element on the clipboard; the bits of portapapeles::COPIA_*, 0
  // when the clipboard could not be opened. parametros is handed to the
  // element that chooses what to copy in its place.
  int Copia(TElementoGPS* elem, const char* parametros);
  int Copia_Elemento(TElementoGPS* elem) { return Copia(elem, nullptr); }
  // The pasted element (owned by the caller, null when none) and the names of
  // the files listed on the clipboard.
  void Pega(TElementoGPS*& elem, Vector<DString>& nombres);
  bool Hay_Datos();
  bool Hay_Texto();
  // Plain text alone in the clipboard; false when it cannot be taken.
  bool Pon_Texto(const std::string& texto);
  // At most max_bytes of the clipboard's plain text (cut at a character
  // boundary); false when it holds none.
  bool Lee_Texto(std::string& texto, size_t max_bytes);

  // The GPX format of an element type, null when it has none; and back: the
  // element type a GPX format pastes as, -1 when the name is none of them.
  static const char* Formato_GPX(int tipo);
  static int Tipo_Formato_GPX(const std::string& formato);

  // The id of the last copied element (0 before any copy).
  uint64_t Id_Ultimo_Copiado() const { return ultimo_copiado_; }

 private:
  IPortapapelesSistema& sistema_;
  uint64_t ultimo_copiado_ = 0;
};
