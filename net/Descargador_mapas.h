#pragma once
// The downloaders that fetch elevation data for an area from the internet and
// turn it into an elevation file: the common part (area, web client, progress
// monitor, announced size, the caller's result name) and the one question to
// the maker's web server that tells a downloader where its data lies.
//
// A run (Descarga) blocks its thread for as long as the transfer takes; it
// reports through Monitor and stops when Monitor is cancelled. The dialogs a
// run needs are shown on the main thread, which the run waits for.
#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Rect_coord.h"

// What the elevation downloaders need of the libraries above this one (the
// elevation grids and the file dialog); the program installs it at start-up.
struct TServiciosDescargaDem {
  // The save dialog of a data type with a title, on the main thread; nombre
  // is proposed and receives the choice. False when cancelled.
  std::function<bool(int tipo, TStringNomFitx& nombre, const char* titulo)> Dialogo_Guardar;
  // Opens an elevation file, fills the cells below the threshold from their
  // neighbours and writes the samples back into the same file. Nothing is
  // reported: a tile that cannot be repaired is still usable.
  std::function<void(const char* fichero, double umbral)> Repara_Dem;
  // Reads an Arc/Info ASCII grid as longitude and latitude on datum 0 and
  // saves it as the elevation file `hdr` (with its companion files); false
  // with the reader's or the writer's message.
  std::function<bool(const char* grid, const char* hdr, DString& error)> Convierte_Grid_Hdr;
};
void Pon_Servicios_Descarga_Dem(TServiciosDescargaDem servicios);
const TServiciosDescargaDem& Servicios_Descarga_Dem();

// [Internet] Download_Server as a base address ending with "/"; empty when
// the setting is empty (then nothing is asked).
DString Servidor_Fabricante();
// The text every request to the maker's server carries between "?" and "&".
DString Texto_Cliente();
// [Directorios] Relieves; "." when unset.
DString Carpeta_Relieves();

class TDescargadorMapas {
  // Before the client, which keeps pointers to them.
  DString usuario_proxy_;
  DString password_proxy_;

 public:
  TDescargadorMapas();
  virtual ~TDescargadorMapas();
  TDescargadorMapas(const TDescargadorMapas&) = delete;
  TDescargadorMapas& operator=(const TDescargadorMapas&) = delete;

  // Downloads the data of Zona into an elevation file whose name goes into
  // *Fichero_Resultado; false with a message.
  virtual bool Descarga(DString& error) = 0;
  // The text shown above the buttons; `disponible` arrives true and is
  // cleared when the area is not served.
  virtual void Descripcion(DString& texto, bool& disponible, const TRectCoord& zona) = 0;
  virtual void Nombre(DString& texto) = 0;
  virtual bool Descarga_Manual() { return false; }
  virtual bool Opcion_Extra() { return false; }
  // Web addresses about the data source; the texts are left as they are.
  virtual void Enlaces_Web(DString& texto1, DString& texto2, DString& texto3) {}

  // Asks the maker's server `servicio`?client&`consulta`. True with the data
  // server's base address in url and the answer's fourth line in resultado;
  // false with a message: the fourth line when the server refuses (status 1),
  // line 35 of "Mapas" when it could not be asked.
  bool Pregunta_Servidor(const char* servicio, const char* consulta, DString& url, DString& resultado,
                         DString& error);

  // Size in bytes of the file being fetched as the data server announced it; -1: none.
  int32_t Tamano_Esperado = -1;
  TRectCoord Zona;
  TInternetQOR Internet;
  TMonitorProc Monitor;
  // The caller's; receives the produced file's name.
  TStringNomFitx* Fichero_Resultado = nullptr;

 protected:
  // Runs the dialog through the installed services on the main thread and
  // waits; false when cancelled or when no dialog is installed.
  bool Dialogo_Guardar(int tipo, TStringNomFitx& nombre, const char* titulo);
  // Runs the call on the main thread and waits for it; false, the call never
  // made, when the run is cancelled before the main thread takes it (a main
  // thread that waits for this worker never takes it).
  bool En_Hilo_Principal(const std::function<void()>& llamada);
  // Copies `origen` to `destino` (replacing it) and removes `origen`; false
  // (both left as they were) when the copy fails.
  static bool Mueve_Fichero(const char* origen, const char* destino);
  // Downloads a zip archive into `local` through the client, with Monitor. It
  // comes in under a temporary name beside `local` and replaces the file kept
  // there only once every member has read back with its CRC and `miembro`
  // is in it: a failed, cut or damaged download leaves the folder as it was.
  // False with a message naming the file and the server; `sin_miembro` is
  // set when a sound archive lacks `miembro` (the caller says what that means).
  bool Descarga_Zip(const char* url, const char* local, const char* miembro, DString& error, bool& sin_miembro);
};
