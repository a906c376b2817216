#pragma once
// Temporary files and the memory budget.
//
// The temporary-file manager hands out unique names TEMP<n>.<ext> in the
// configured temporary folder ([Directorios] Temporal), remembers every name it
// handed out and deletes those files when asked or when the program ends. Its
// numbering survives restarts through [Directorios] num_temp. Names are handed
// out without creating the files. Any thread may use it.
//
// The memory budget says whether a large load (a map image, a big file) still
// fits in the memory the program allows itself: a budget derived from the
// machine's physical memory when the main viewer starts, or the limit
// [Mapa] Maximum_MegaRAM_for_Maps in MiB when that is above 0.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "Nom_fitx.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class TGestorArchivosTemporales : protected Vector<TStringNomFitx> {
 public:
  TGestorArchivosTemporales();
  // Deletes every listed file.
  ~TGestorArchivosTemporales() override;

  // A new unique name "TEMP" number "." extension in the temporary folder,
  // listed for deletion.
  TStringNomFitx Nuevo_Temporal(const char* extension);
  // The file-name part of `nombre` in the temporary folder, listed for
  // deletion (no uniqueness test).
  TStringNomFitx Temporal_Con_Nombre(const char* nombre);
  // Deletes a listed file (the first entry spelled exactly so) and unlists it;
  // a name not listed is left alone.
  void Borra_Temporal(const char* nombre);
  // Moves a listed file and keeps it listed under its new name. When the move
  // fails because the new name is taken, the file keeps its old name and stays
  // listed under it, so the end of the program never deletes the other file.
  void Renombra_Temporal(const char* viejo, const char* nuevo);
  // Deletes every listed file, the last first, and empties the list.
  void Borra_Todos();

  int Num_Temporales() const;
  TStringNomFitx Temporal(int i) const;
  // The temporary folder as configured.
  static DString Directorio_Temporal();

 private:
  int Busca_Exacto(const char* nombre) const;
  mutable TCriticalSectionQOR seccion_;
};

// The program's one manager; its files go when the program ends.
extern TGestorArchivosTemporales Gestor_Temporales;
// The next number to try; 0 until first read from [Directorios] num_temp.
extern std::atomic<int32_t> Contador_Temporales;

// The memory budget. Sizes are bytes in 64 bits.
struct GestionRam {
  // Memory held by the owner's loaded maps.
  using TFuncMemoriaEnUso = int64_t (*)(void* propietario);

  std::atomic<void*> Propietario{nullptr};
  std::atomic<TFuncMemoriaEnUso> Memoria_En_Uso{nullptr};
  std::atomic<int64_t> Presupuesto{0};

  // Stores the callback and its owner (the main map viewer) and computes the
  // budget from the machine's memory. Called once when the viewer is created.
  void Inicia(TFuncMemoriaEnUso func, void* propietario);
  // The budget, or the configured limit when there is one; 0 = no limit.
  int64_t Limite() const;
  // A load of that size fits the limit alone.
  bool Cabe(int64_t bytes) const;
  // It fits together with the memory in use.
  bool Cabe_Con_Uso(int64_t bytes) const;

  // Half of total plus available memory, less 100 MiB when that half is
  // 200 MiB or more, else half of it.
  static int64_t Calcula_Presupuesto(uint64_t total, uint64_t disponible);
};
extern GestionRam Gestion_Ram;

// Total and available physical memory in bytes (from /proc/meminfo, else sysinfo).
bool Memoria_Sistema(uint64_t& total, uint64_t& disponible);
// The MemTotal and MemAvailable lines of a /proc/meminfo text (MemFree plus
// Buffers and Cached for kernels without MemAvailable).
bool Lee_Meminfo(std::string_view texto, uint64_t& total, uint64_t& disponible);
