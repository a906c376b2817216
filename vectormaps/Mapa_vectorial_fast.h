#pragma once
// The fast vector map: a vector map stored in an MPVF file as a pyramid of
// levels, each a grid of cells whose contents are read on demand. Only the
// header stays in memory; cells live in one process-wide cache of 201 cells
// shared by every open fast map.
//
// Threads: views draw on their own threads while routing reads road geometry
// on another. The cache has its own mutex and hands cells out as shared
// pointers, so evicting a cell never frees one that a thread still uses; cell
// blocks are read at their offsets without a lock, other file reads under the
// map's file lock. A cell's transformation into a view
// of another projection is kept per view projection, under the cache's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Capas_polilineas.h"
#include "Dib_vect.h"
#include "Fichero_qor.h"
#include "Mapa_vectorial_base.h"
#include "Proyeccion.h"
#include "Rect_coord.h"
#include "Red_mapa.h"
#include "Thread_qor.h"
#include "Vectores.h"

class TIndiceGeoCodesMPVF;

class IDCcoord;
class TCapaVectorialFast;
class TMapaVectorialFast;
class TCjtoPolilineasCoords;
class TPolilineaCoords;
struct TStatsCapaMPVF;

namespace mpvf {
inline constexpr int32_t Version_Escrita = 13;
inline constexpr int32_t Max_Niveles = 100;
inline constexpr int Max_Celdas_Cache = 201;
inline constexpr int Max_Celdas_Vista = 100;
// Road ids from here on address the map's second level.
inline constexpr int32_t Id_Segundo_Nivel = 268435456;
}  // namespace mpvf

// The map file and its lock: every seek-and-read goes under the lock. Cell
// blocks are read instead at their offsets through a second descriptor of the
// file, which moves no shared position and so takes no lock: a thread that
// loses its core while reading a cell keeps nobody else waiting.
struct TFicheroThreaded {
  TFicheroQOR Fichero;
  TCriticalSectionQOR Cerrojo;

  TFicheroThreaded() = default;
  TFicheroThreaded(const TFicheroThreaded&) = delete;
  TFicheroThreaded& operator=(const TFicheroThreaded&) = delete;
  ~TFicheroThreaded() { Cierra_Lector(); }
  // Opens the reader over the bytes `Fichero` has open (a packet member's
  // window included); false when it cannot, and reads then go under the lock.
  bool Abre_Lector();
  void Cierra_Lector();
  bool Lector_Abierto() const { return descriptor_ >= 0; }
  // n bytes at a position of `Fichero`'s; false when they are not all there.
  bool Lee_En(int64_t posicion, void* bytes, int64_t n) const;
  int64_t Tamano() const { return tamano_; }

 private:
  int descriptor_ = -1;
  int64_t inicio_ = 0, tamano_ = 0;
};

class TCeldaMapaVectFast : public TDibVect {
 public:
  TCeldaMapaVectFast(int nivel, int columna, int fila) : Nivel(nivel), Columna(columna), Fila(fila) {}
  int32_t Nivel, Columna, Fila;

  // Draws one pass in the view; the map's projection and datum decide whether
  // the cell must be warped into the view.
  void Pinta(IDCcoord& dc, const TRectIG& rect, double vx0, double vy0, double vx1, double vy1,
             const TProyeccion& proyeccion, int datum, int pasada, int filtro);
  // Indices of the records with the feature id, in record order.
  std::vector<int> Busca_Id(int32_t id) const;

 private:
  struct Transformacion {
    const TProyeccion* Proyeccion = nullptr;
    int Datum = -1;
    bool Valida = false;
    TMatriz3 M;
  };
  std::vector<Transformacion> transformaciones_;  // one per view projection
  bool Transformacion_Celda(const TProyeccion& mapa, int datum_mapa, const TProyeccion& vista, int datum_vista,
                            TMatriz3& m);
};

// The process-wide cell cache.
class TCacheCeldas_MPVF {
 public:
  // The cell, from the cache or read from the map file; null when the place
  // lies outside the level or the block cannot be read.
  std::shared_ptr<TCeldaMapaVectFast> Celda(TFicheroThreaded& fichero, TCapaVectorialFast& nivel, int fila,
                                            int columna);
  void Quita_Capa(const TCapaVectorialFast* nivel);
  int64_t Memoria();
  int Num_Celdas();
  void Vacia();
  // Limit of entries kept after an insertion (tests lower it).
  void Pon_Limite(int n);
  // Serialises the per-cell view transformations.
  std::mutex& Cerrojo_Transformaciones() { return transformaciones_; }

 private:
  struct Entrada {
    std::shared_ptr<TCeldaMapaVectFast> Celda;
    const TCapaVectorialFast* Nivel;
    int Columna, Fila;
    uint32_t Sello;
  };
  std::mutex cerrojo_;
  std::mutex transformaciones_;
  std::vector<Entrada> entradas_;
  uint32_t contador_ = 0;
  int limite_ = mpvf::Max_Celdas_Cache;
};

TCacheCeldas_MPVF& Cache_Celdas_MPVF();

class TCapaVectorialFast {
 public:
  TCapaVectorialFast(TMapaVectorialFast* mapa, int indice);
  ~TCapaVectorialFast();
  TCapaVectorialFast(const TCapaVectorialFast&) = delete;
  TCapaVectorialFast& operator=(const TCapaVectorialFast&) = delete;

  TMapaVectorialFast* Mapa;
  int64_t Offset_Cabecera = 0, Offset_Tabla = 0;
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
  int32_t Nx = 0, Ny = 0, Indice = 0;
  bool Cabecera_Leida = false;
  double Umbral = 0;
  // The builder's cells, row by row.
  std::vector<std::unique_ptr<TCeldaMapaVectFast>> Celdas;
  std::unique_ptr<TStatsCapaMPVF> Estadisticas;

  bool Lee_Cabecera();
  int32_t Graba_Cabecera(TFicheroQOR& f);
  bool Celda_Punto(const TPuntoCoord& c, int& columna, int& fila) const;
  // Map-unit point to column and row, truncated; false outside.
  bool Celda_XY(double x, double y, int& columna, int& fila) const;
  void Rango_Celdas(double left, double right, double bottom, double top, int& c0, int& f0, int& c1, int& f1) const;
  // False when the view needs more than 100 cells.
  bool Pinta(IDCcoord& dc);
  bool Extrae_Polilinea(const TPuntoCoord& inicio, int32_t id, TPolilineaCoords& salida);
  std::shared_ptr<TCeldaMapaVectFast> Celda(int fila, int columna);

  // ---- builder
  void Crea_Celdas(int nx, int ny, double umbral);
  void Anyade_Polilinea(const TPolilineaCoords& p, int id_capa, int32_t id, int fila0, int fila1);
  bool Graba_Celdas(TFicheroQOR& f, TMonitorProc* monitor);
};

// A routing network whose road geometry comes from the map's cells.
class TRedMapaMPVF : public TRedMapa {
 public:
  TRedMapaMPVF(TMapaVectorialFast* mapa, uint8_t modo) : TRedMapa(modo), mapa_(mapa) {}
  bool Geometria_Enlace(int32_t* id_carretera, float posicion, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& salida) override;
  bool Proyecta_En_Enlace(int32_t* id_carretera, const TPuntoCoord& a, const TPuntoCoord& b,
                          const TPuntoCoord& punto, double* mejor2, float* posicion, TPuntoCoord* cercano) override;
  bool Extrae_Tramo(int32_t id, TCapaVectorialFast* nivel, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                    TPolilineaCoords& salida);

 private:
  TMapaVectorialFast* mapa_;
};

void Calcula_Niveles_MPVF(TParamsCreateVect& plan, const TRectCoord& rect, int64_t puntos, double resolucion,
                          const TCapasPolilineas* capas);

struct TStatsCapaMPVF {
  int32_t Maximos[6] = {0, 0, 0, 0, 0, 0};
  int32_t Sumas[6] = {0, 0, 0, 0, 0, 0};
  int32_t Celdas_Con_Datos = 0;
  void Suma(const int32_t figuras[6]);
};

class TMapaVectorialFast : public TMapaVectorialBase {
 public:
  explicit TMapaVectorialFast(TElementoGPS* padre);
  ~TMapaVectorialFast() override;

  TProyeccion Proyeccion;
  TRectCoord Rect_Geo;
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
  double Valor_Escala = 0;
  int32_t Modo_Celdas = 0;
  std::vector<uint8_t> Clave;
  std::unique_ptr<TCapasPolilineas> Capas;
  std::unique_ptr<TRedesMapa> Redes_Mapa;
  std::vector<std::unique_ptr<TCapaVectorialFast>> Niveles;
  TFicheroThreaded Fichero_Mapa;
  int64_t Posicion_Tabla_Niveles = 0;
  int32_t Numero_Reservado_ = -1;
  DString Texto_Reservado;
  int32_t Version = 0;

  int16_t Version_Bloques() const { return Version >= 13 ? 9 : 0; }

  bool Lee_Fichero(const char* nombre, DString& error, bool solo_cabecera);
  // Map projection and datum from degrees in the working datum.
  bool A_Mapa(const TPuntoCoord& c, double& x, double& y) const;
  bool De_Mapa(double x, double y, TPuntoCoord& c) const;

  // ---- builder
  bool Crea_Fichero(const char* nombre, const TRectCoord& rect, const TProyeccion& proyeccion, DString& error,
                    const TParamsCreateVect& plan);
  void Anyade_Polilinea(const TPolilineaCoords& p, int id_capa, int nivel, int32_t id, int fila0, int fila1);
  bool Graba_Celdas(TMonitorProc* monitor, DString& error);
  // Closes the file written: it takes its name, or (not conserva, or a
  // failed write) is removed.
  bool Cierra_Fichero(bool conserva = true);

  // ---- the map
  void Pinta_Mapa(IDC_Senderix& dc) override;
  TCapasPolilineas* Capas_Mapa() override { return Capas.get(); }
  const TProyeccion& Proyeccion_Datos() override { return Proyeccion; }
  int32_t Memoria(bool recalcula) override;
  bool Sin_Datos() override { return false; }
  double Escala() const override { return Valor_Escala; }
  bool Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* poligono,
                      int flag) override;
  bool Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                   TMonitorProc* monitor) override {
    return true;
  }
  bool Coords_a_Geocode(const TPuntoCoord& c, double tolerancia, TGeoCode& resultado, int32_t opciones,
                        const TProyeccion* proyeccion, double metros_pixel) override;
  bool Geocode_a_Coords(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, void* reservado, int32_t maximo,
                        DString& mensaje) override;
  // The place-name index read from the file (or given to the writer), or null.
  TIndiceGeoCodesMPVF* Indice() const;
  bool Numero_Reservado(int32_t& numero, DString& texto) override;
  bool Tiene_Red() override;
  TRedesMapa* Redes() override { return Redes_Mapa.get(); }
  bool Contiene_Coord(const TPuntoCoord& c) override;

  void Cambia_Datum(int de, int a) override {}
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return 1; }
  bool Contiene_Elemento(const TElementoGPS* e) override;
  void Marca_Modificado() override {}
  bool Esta_Modificado() override { return false; }
};

// Creator of the chart's vector part for "mpvf" files (start-up installs it).
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Fast(const char* nombre, TElementoGPS* padre);

// At start-up: "mpvf" files open as fast vector maps (ZNA and MPV files stay
// zone maps), the map figures count
// the cell cache, and coordinate polylines draw arrows and names as cells do.
void Instala_Mapas_Vectoriales_Fast();
