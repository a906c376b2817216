#pragma once
// The calling interface of the handheld link library ("rapi.so" in the
// program folder, the stand-in for the desktop-sync remote API): the entry
// points the PocketPC link binds by name, with the records they fill. Texts
// that cross to the handheld are UTF-16 (char16_t) with a terminating zero.
#include <cstdint>

extern "C" {

using TCeHandle = void*;
// What CeCreateFile and CeFindFirstFile return on failure.
inline TCeHandle const CE_HANDLE_INVALIDO = reinterpret_cast<TCeHandle>(intptr_t(-1));

// The start record: CeRapiInitEx answers at once, the link signals the
// descriptor (it becomes readable) when the handheld answered, with its
// result in hrRapiInit (negative: no handheld).
struct TCeRapiInit {
  uint32_t cbSize;
  int32_t heRapiInit;  // a descriptor to poll
  int32_t hrRapiInit;
};
static_assert(sizeof(TCeRapiInit) == 12, "the start record is 12 bytes");

struct TCeFileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

struct TCeFindData {
  uint32_t dwFileAttributes;  // 0x10: a folder
  TCeFileTime ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  uint32_t nFileSizeHigh, nFileSizeLow;
  uint32_t dwOID;
  char16_t cFileName[260];
};

using TCe_RapiInitEx = int32_t (*)(TCeRapiInit* init);
using TCe_RapiInit = int32_t (*)();
using TCe_RapiUninit = int32_t (*)();
using TCe_RegOpenKeyEx = int32_t (*)(uint32_t clave, const char16_t* subclave, uint32_t reservado, uint32_t acceso,
                                     uint32_t* resultado);
using TCe_RegQueryValueEx = int32_t (*)(uint32_t clave, const char16_t* nombre, uint32_t* reservado, uint32_t* tipo,
                                        uint8_t* datos, uint32_t* bytes);
using TCe_RegCloseKey = int32_t (*)(uint32_t clave);
using TCe_CreateFile = TCeHandle (*)(const char16_t* nombre, uint32_t acceso, uint32_t compartir, void* seguridad,
                                     uint32_t creacion, uint32_t atributos, TCeHandle plantilla);
using TCe_ReadFile = int (*)(TCeHandle f, void* buf, uint32_t n, uint32_t* leidos, void* solapado);
using TCe_WriteFile = int (*)(TCeHandle f, const void* buf, uint32_t n, uint32_t* escritos, void* solapado);
using TCe_CloseHandle = int (*)(TCeHandle f);
using TCe_GetFileTime = int (*)(TCeHandle f, TCeFileTime* creacion, TCeFileTime* acceso, TCeFileTime* escritura);
using TCe_SetFileTime = int (*)(TCeHandle f, const TCeFileTime* creacion, const TCeFileTime* acceso,
                                const TCeFileTime* escritura);
using TCe_GetFileSize = uint32_t (*)(TCeHandle f, uint32_t* alto);
using TCe_FindFirstFile = TCeHandle (*)(const char16_t* patron, TCeFindData* datos);
using TCe_FindNextFile = int (*)(TCeHandle busqueda, TCeFindData* datos);
using TCe_FindClose = int (*)(TCeHandle busqueda);
using TCe_DeleteFile = int (*)(const char16_t* nombre);
using TCe_CreateDirectory = int (*)(const char16_t* nombre, void* seguridad);
using TCe_CreateProcess = int (*)(const char16_t* programa, const char16_t* linea, void*, void*, int, uint32_t, void*,
                                  const char16_t*, void*, void*);
using TCe_RapiGetError = uint32_t (*)();
// Calls a function of a library on the handheld; the output is allocated by
// the link and freed with CeRapiFreeBuffer.
using TCe_RapiInvoke = int32_t (*)(const char16_t* biblioteca, const char16_t* funcion, uint32_t bytes_entrada,
                                   const uint8_t* entrada, uint32_t* bytes_salida, uint8_t** salida, void* flujo,
                                   uint32_t reservado);
using TCe_RapiFreeBuffer = int32_t (*)(void* buffer);
}

namespace rapi {
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr uint32_t GENERIC_READ = 0x80000000u;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;
inline constexpr uint32_t OPEN_ALWAYS = 4;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
}  // namespace rapi
