#pragma once
// Vector maps in formats the program does not read itself: a loader reads
// them into a polyline set, writes single edits when its format keeps the file
// open, and writes whole maps. The plug-in loader drives a map plug-in's
// vector entry points.
#include <cstdint>
#include <unordered_map>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Plugin_interfaz.h"
#include "Proyeccion.h"

class TCapaPolilineas;
class TCjtoPolilineasCoords;
class TMonitorProc;
class TPolilineaCoords;

class TVectorMapLoader {
 public:
  TVectorMapLoader() = default;
  TVectorMapLoader(const TVectorMapLoader&) = delete;
  TVectorMapLoader& operator=(const TVectorMapLoader&) = delete;
  virtual ~TVectorMapLoader() = default;

  virtual bool Lee(const char* fichero, const TProyeccion& proyeccion, int datum, DString& mensaje,
                   TMonitorProc* monitor, TCjtoPolilineasCoords& destino, void* extra) = 0;
  // The file stays open and single edits are written at once.
  virtual bool Graba_Ediciones() const { return false; }
  virtual bool Graba_Polilinea(TPolilineaCoords& polilinea, DString& mensaje) { return false; }
  virtual bool Borra_Polilinea(TPolilineaCoords& polilinea, DString& mensaje) { return false; }
  virtual bool Graba_Capa(TCapaPolilineas& capa, DString& mensaje) { return false; }
  virtual bool Cierra(DString& mensaje) = 0;
  virtual bool Graba_Todo(const char* fichero, DString& mensaje, TMonitorProc* monitor, TCjtoPolilineasCoords& cjto);

  TStringNomFitx Fichero;
};

class TPlugInVectorMapLoader : public TVectorMapLoader {
 public:
  TPlugInVectorMapLoader();
  ~TPlugInVectorMapLoader() override;

  bool Lee(const char* fichero, const TProyeccion& proyeccion, int datum, DString& mensaje, TMonitorProc* monitor,
           TCjtoPolilineasCoords& destino, void* extra) override;
  bool Graba_Ediciones() const override { return graba_ediciones_; }
  // The polyline is in the configured datum; on success it keeps the record
  // id the plug-in gave it.
  bool Graba_Polilinea(TPolilineaCoords& polilinea, DString& mensaje) override;
  bool Borra_Polilinea(TPolilineaCoords& polilinea, DString& mensaje) override;
  bool Graba_Capa(TCapaPolilineas& capa, DString& mensaje) override { return false; }
  bool Cierra(DString& mensaje) override;
  bool Graba_Todo(const char* fichero, DString& mensaje, TMonitorProc* monitor, TCjtoPolilineasCoords& cjto) override;

  bool Abierto() const { return abierto_; }
  // The record id a polyline carries in the plug-in's file (0 none).
  int32_t Id_Registro(const TPolilineaCoords* p) const;
  void Pon_Id_Registro(const TPolilineaCoords* p, int32_t id);
  // Forgets a polyline that leaves the map (its address may be reused).
  void Olvida(const TPolilineaCoords* p) { ids_.erase(p); }
  const TVectorMapPlugIn& Apertura() const { return apertura_; }

 private:
  bool Abre(const char* fichero, bool creando, DString& mensaje);

  TVectorMapPlugIn apertura_{};
  bool abierto_ = false;
  TProyeccion proyeccion_;
  int32_t datum_ = -1;
  bool graba_ediciones_ = false;
  std::unordered_map<const TPolilineaCoords*, int32_t> ids_;
};

namespace cargador_vectorial {
inline constexpr const char* Error_Ya_Abierto = "PlugInVectors: Already oppened!";
inline constexpr const char* Error_No_Abierto = "PlugInVectors is not oppened!";
inline constexpr const char* Error_No_Grabable = "This map cannot be saved";
inline constexpr const char* Error_Proyeccion = "A point lies outside the map's projection";
// The longest text taken from a plug-in's record.
inline constexpr size_t Max_Texto = 4096;
// Polyline kind from a plug-in's type code and back.
int Tipo_De_Codigo(int32_t codigo);
int32_t Codigo_De_Tipo(int tipo);
}  // namespace cargador_vectorial
