#pragma once
// The link to the handheld edition of the program (VetraPocket on a Windows
// Mobile handheld) through the desktop-sync remote API, loaded at run time
// from "rapi.so" in the program folder: where VetraPocket is installed and
// which folders it uses (the handheld's registry), copies both ways, listing,
// deleting, starting VetraPocket on a file, the free space of a folder, and
// NMEA text handed to the running VetraPocket through its own library
// "VetraPORT.dll" on the handheld. Every operation connects again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Nom_fitx.h"
#include "Rapi_ce.h"
#include "Vectorq.h"

class TMonitorProc;

namespace plat {
class Dynamic_Library;
}

// The library's entry points, null until loaded (a missing one stays null).
class CRencherRAPI {
 public:
  CRencherRAPI();
  virtual ~CRencherRAPI();
  CRencherRAPI(const CRencherRAPI&) = delete;
  CRencherRAPI& operator=(const CRencherRAPI&) = delete;

  // Loads the library (once; later calls find it loaded) and looks every
  // entry point up. False when it cannot be loaded. When the name has changed
  // since, the library held is let go first: calls follow the name.
  bool Carga();
  bool Cargada() const;

  // The library's file name: a bare name is looked for in the program folder.
  static std::string Nombre_Biblioteca;
  // Where the library is looked for, and whether a file is there: without it
  // no handheld can be reached at all.
  static std::string Ruta_Biblioteca();
  static bool Instalada();

  TCe_RapiInitEx CeRapiInitEx = nullptr;
  TCe_RapiInit CeRapiInit = nullptr;
  TCe_RapiUninit CeRapiUninit = nullptr;
  TCe_RegOpenKeyEx CeRegOpenKeyEx = nullptr;
  TCe_RegQueryValueEx CeRegQueryValueEx = nullptr;
  TCe_RegCloseKey CeRegCloseKey = nullptr;
  TCe_CreateFile CeCreateFile = nullptr;
  TCe_ReadFile CeReadFile = nullptr;
  TCe_WriteFile CeWriteFile = nullptr;
  TCe_CloseHandle CeCloseHandle = nullptr;
  TCe_GetFileTime CeGetFileTime = nullptr;
  TCe_SetFileTime CeSetFileTime = nullptr;
  TCe_GetFileSize CeGetFileSize = nullptr;
  TCe_FindFirstFile CeFindFirstFile = nullptr;
  TCe_FindNextFile CeFindNextFile = nullptr;
  TCe_FindClose CeFindClose = nullptr;
  TCe_DeleteFile CeDeleteFile = nullptr;
  TCe_CreateDirectory CeCreateDirectory = nullptr;
  TCe_CreateProcess CeCreateProcess = nullptr;
  TCe_RapiGetError CeRapiGetError = nullptr;
  TCe_RapiInvoke CeRapiInvoke = nullptr;
  TCe_RapiFreeBuffer CeRapiFreeBuffer = nullptr;

 private:
  // Every entry point from the library, or all null without one.
  void Enlaza(plat::Dynamic_Library* b);

  std::unique_ptr<plat::Dynamic_Library> biblioteca_;
  std::string ruta_;  // the file biblioteca_ came from
};

// UTF-8 and the handheld's UTF-16.
std::u16string A_UTF16(const char* texto);
std::string De_UTF16(const char16_t* texto, size_t maximo);

class TCommPDA {
 public:
  // Folder kinds: where on the handheld a file goes or comes from.
  enum : int { CARPETA_NINGUNA = 0, CARPETA_TRACKS, CARPETA_MAPAS, CARPETA_PROGRAMA, CARPETA_POLARES, CARPETA_ELEGIDA };
  static constexpr uint32_t BLOQUE_ENVIO = 100000;
  static constexpr uint32_t BLOQUE_RECEPCION = 1000;
  static constexpr uint32_t MARGEN_ESPACIO = 100000;
  static constexpr int ESPERA_CONEXION_MS = 5000;

  explicit TCommPDA(CRencherRAPI& rapi) : rapi_(rapi) {}

  bool Conecta(DString& error);
  bool Lee_Registro(const char* seccion, const char* clave, DString& valor);
  bool Carpeta(int tipo, DString& carpeta);
  bool Nombre_En_PDA(const char* fichero, int tipo, TStringNomFitx& nombre);
  bool Elige_Carpeta(DString& carpeta);
  uint32_t Espacio_Libre(const char* carpeta);
  bool Copia_A_PDA(const char* pc, const char* pda, TMonitorProc* monitor, DString& error);
  bool Copia_De_PDA(const char* pda, const char* pc, TMonitorProc* monitor, DString& error);
  // Sends files as a slow process; pda null: each goes by its file name into the kind's folder.
  bool Envia(const Vector<TStringNomFitx>& pc, const Vector<TStringNomFitx>* pda, int tipo, DString& error,
             bool arrancar);
  bool Envia_Fichero(const char* pc, const char* pda, int tipo, DString& error, bool arrancar);
  bool Recibe(const Vector<TStringNomFitx>* pda, const Vector<TStringNomFitx>& pc, int tipo, DString& error);
  bool Borra(const Vector<TStringNomFitx>& pda, DString& error);
  bool Lista_Ficheros(const char* carpeta, Vector<TStringNomFitx>& nombres, DString& error);
  bool Lista_Carpeta(int tipo, Vector<TStringNomFitx>& nombres, DString& error);
  // The tracks (IGC, TRK) of the tracks folder copied into new temporary files.
  bool Recibe_Tracks(Vector<TStringNomFitx>& pc, DString& error);
  bool Ejecuta_Programa(const char* linea);
  bool Envia_NMEA(const char* texto, DString& error);

  // The list question of the folder choice (items, prompt, preselected index,
  // caption): the chosen index, -1 when cancelled. Installed by the program.
  using TPreguntaLista =
      std::function<int(const Vector<DString>& items, const char* pregunta, int indice, const char* titulo)>;
  static void Pon_Pregunta_Lista(TPreguntaLista pregunta);

  DString Carpeta_Programa;
  DString Carpeta_Tracks;
  Vector<DString> Carpetas_Mapas{10, 10};
  DString Carpeta_Elegida;
  TStringNomFitx Programa;

 private:
  bool Invoca(const char* funcion, const uint8_t* entrada, uint32_t bytes, std::string& salida, int32_t& resultado);

  CRencherRAPI& rapi_;
};

// The process's link.
TCommPDA& Comm_PDA();
