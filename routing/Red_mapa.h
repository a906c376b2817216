#pragma once
// Road routing networks: the graph of road junctions (nodes) and directed road
// pieces (links) that a vector map carries beside its drawable layers.
//
// TRedMapa holds one network as packed node records split into cells. A cell's
// records can stay compressed in the map file and be loaded when a search first
// touches it (at most 30 cells are kept in memory). Node records are variable
// length: a 32-bit header (14-bit quantised longitude and latitude inside the
// cell's box, link count, compact flag) followed by 4-byte compact or 16-byte
// full links. Coordinates in memory are float longitude/latitude in degrees of
// the network's datum. Node indexes are int32: -1 for none, -510 and -511 for
// the pseudo start and destination of the search in progress.
//
// TRedesMapa is the pair of networks of a map: the detailed network of every
// routable road and the coarse network of main roads.
//
// Threads: the map file is shared by drawing threads and the routing thread, so
// every cell is read under the file's lock handed to the network with the file.
// Each network has its own recursive mutex that guards the cell cache (loads,
// evictions, the use clock and the last cells found); every public reader
// takes it, and a caller that keeps node records (pointers into cells) across
// calls holds Cerrojo() for as long as it uses them. A route search on a
// network read on demand takes it only while it reads one node's record and
// the positions of that node and of its link targets, once a step: it copies
// what it read, so a cell dropped by another thread's reads in between is
// loaded again when next needed; a network held whole it reads without it.
// Its pools, candidates, settled marks and pseudo network are the search's
// own: searches of one network run one at a time (the search lock, always
// taken before Cerrojo(), never inside it), nothing but a search touches the
// marks, and the cells, their index and a whole network's records and
// positions change only between searches (reading, replacing or emptying a
// network and changing its datum wait for the search). The pseudo network of
// a search is seen only by the thread running it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Dstring.h"
#include "Punt_coords.h"

class TFicheroQOR;
class TCriticalSectionQOR;
class TPolilineaCoords;
class IDCcoord;
class TPseudoRed;
class TPosicionRed;
class TPolilineaCoordsCajas;
class TMonitorProc;
class TRuta;
class TAlternativasRuta;
struct TDadesCamiCurt;

namespace red {
// Pseudo nodes of the search in progress (start and destination).
inline constexpr int32_t Pseudo_Origen = -510;
inline constexpr int32_t Pseudo_Destino = -511;
inline constexpr int Max_Enlaces = 7;
// Quantised coordinates run over 1..16382 inside the cell's box.
inline constexpr int Cuanto_Min = 1;
inline constexpr int Cuanto_Max = 16382;
inline constexpr int Max_Celdas_Cargadas = 30;
inline constexpr double Factor_Velocidad_Antiguo = 2.0;
inline constexpr double Factor_Velocidad_V6 = 2.7777777777777777;
inline constexpr double Tolerancia_Defecto = 4.5e-06;
inline constexpr double Tolerancia2_Defecto = 2.025e-11;
inline constexpr double Tolerancia2_Minima = 9e-11;
inline constexpr double Tolerancia2_Principal = 1e-05;
inline constexpr uint32_t Magico_Redes = 0xFF894512u;
inline constexpr int Bytes_Registro_Celda = 40;
inline constexpr int Bytes_Enlace_Completo = 16;
inline constexpr int Bytes_Enlace_Compacto = 4;

// Header word of a node record.
inline constexpr uint32_t Cabecera(int qx, int qy, int enlaces, bool compacto) {
  return (uint32_t(qx) & 0x3FFFu) | ((uint32_t(qy) & 0x3FFFu) << 14) | ((uint32_t(enlaces) & 7u) << 28) |
         (compacto ? 0x80000000u : 0u);
}
// A compact link: 10-bit signed difference (or -510 / -511 themselves), speed
// class, road kind, length in whole metres.
uint32_t Enlace_Compacto(int diferencia, int clase_velocidad, int tipo, int metros);
// The 16 bytes of a full link.
void Enlace_Completo(uint8_t* destino, int32_t objetivo, int32_t id_carretera, float longitud,
                     int clase_velocidad, int tipo, uint16_t giros, int restriccion, bool marca);
}  // namespace red

// One packed node record, read in place inside its cell's buffer (no alignment
// is assumed). Only ever handled through pointers into the record bytes. The
// readers are inline: the route search reads every link it passes.
class TNodoRed {
 public:
  TNodoRed() = delete;
  uint32_t Cabecera() const { return Lee32(reinterpret_cast<const uint8_t*>(this)); }
  int Num_Enlaces() const { return int((Cabecera() >> 28) & 7u); }
  bool Compacto() const { return (Cabecera() & 0x80000000u) != 0; }
  int Qx() const { return int(Cabecera() & 0x3FFFu); }
  int Qy() const { return int((Cabecera() >> 14) & 0x3FFFu); }
  int Bytes_Enlace() const { return Compacto() ? red::Bytes_Enlace_Compacto : red::Bytes_Enlace_Completo; }
  // Header plus links.
  int Bytes() const { return 4 + Num_Enlaces() * Bytes_Enlace(); }

  // Link i of the node whose index is `propio` (compact differences are
  // relative to it; -510 and -511 stand for themselves).
  int32_t Objetivo(int i, int32_t propio) const {
    if (!Compacto()) return int32_t(Palabra(i));
    int32_t d = int32_t(Palabra(i) & 0x3FFu);
    if (d & 0x200) d -= 0x400;
    // The two pseudo nodes cannot be reached by a 10-bit difference: the
    // field holding their values names them directly.
    if (d == red::Pseudo_Origen || d == red::Pseudo_Destino) return d;
    return propio + d;
  }
  // -1 for compact links
  int32_t Id_Carretera(int i) const { return Compacto() ? -1 : int32_t(Lee32(Enlace(i) + 4)); }
  // metres
  float Longitud(int i) const {
    if (Compacto()) return float(Palabra(i) >> 17);
    float f;
    std::memcpy(&f, Enlace(i) + 8, 4);
    return f;
  }
  int Clase_Velocidad(int i) const {
    return Compacto() ? int((Palabra(i) >> 10) & 0xF) : int(Enlace(i)[12] & 0x1F);
  }
  int Tipo(int i) const { return Compacto() ? int((Palabra(i) >> 14) & 7) : int(Enlace(i)[12] >> 5); }
  // 0xFFFF for compact links
  uint16_t Giros(int i) const {
    if (Compacto()) return 0xFFFF;
    uint16_t g;
    std::memcpy(&g, Enlace(i) + 13, 2);
    return g;
  }
  int Restriccion(int i) const { return Compacto() ? 0 : int(Enlace(i)[15] & 0xF); }
  bool Marca_Constructor(int i) const { return !Compacto() && (Enlace(i)[15] & 0x10) != 0; }
  // Bytes 12-15 of a full link; for a compact link speed class and kind in the
  // low byte, 0xFFFF above it and 0 in the top byte.
  uint32_t Atributos(int i) const;
  // Code of a turn from incoming link index `entrada` through outgoing link `i`.
  int Codigo_Giro(int entrada, int i) const { return (Giros(i) >> (2 * entrada)) & 3; }
  // The link whose target is `objetivo`, -1 when none.
  int Enlace_A(int32_t objetivo, int32_t propio) const {
    for (int i = 0; i < Num_Enlaces(); ++i)
      if (Objetivo(i, propio) == objetivo) return i;
    return -1;
  }
  int Enlaces_Con_Velocidad() const;

 private:
  static uint32_t Lee32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  const uint8_t* Enlace(int i) const { return reinterpret_cast<const uint8_t*>(this) + 4 + i * Bytes_Enlace(); }
  uint32_t Palabra(int i) const { return Lee32(Enlace(i)); }
};

// The node arrays of a whole network or of one cell; all null when cleared.
class TDataRed {
 public:
  std::unique_ptr<const TNodoRed*[]> Tabla;  // one record pointer per node
  std::unique_ptr<uint8_t[]> Registros;     // the records in node order
  std::unique_ptr<float[]> Coordenadas;     // longitude, latitude per node
  int32_t Num_Registros = 0;                // bytes in Registros
  void Vacia_Datos() {
    Tabla.reset();
    Registros.reset();
    Coordenadas.reset();
    Num_Registros = 0;
  }
  bool Tiene_Tabla() const { return Tabla != nullptr; }
};

// One bit per node; reading a bit of an absent array gives false.
class TBitsUsados {
 public:
  bool Existe() const { return bits_ != nullptr; }
  // False when the array cannot be allocated.
  bool Crea(int n);
  void Libera() { bits_.reset(); }
  bool Bit(int i) const { return bits_ && ((bits_[size_t(i) >> 3] >> (i & 7)) & 1); }
  void Pon(int i) { bits_[size_t(i) >> 3] |= uint8_t(1u << (i & 7)); }

 private:
  std::unique_ptr<uint8_t[]> bits_;
};

// One cell of a network: the 40-byte record of the file, then memory state.
class TCeldaNodos {
 public:
  float Min_X = 0, Min_Y = 0, Max_X = 0, Max_Y = 0;
  int32_t Primero = 0, Ultimo = -1;  // inclusive node range
  int32_t Tamano_Crudo = 0;          // bytes of the cell's records
  int32_t Tamano_Comprimido = 0;
  int64_t Posicion_Bloque = 0;

  int32_t Sello = -1;
  // Metres, the longest link of the cell's records once read (kept when the
  // cell is unloaded: the file does not change); -1 not read yet.
  float Enlace_Mas_Largo = -1;
  TDataRed Datos;  // null while not loaded (and always when loaded whole)
  TBitsUsados Visitados;
  std::unique_ptr<uint8_t[]> Enlaces_Usados;
  int32_t Cargas = 0;
  uint8_t Ordenada = 0;

  int32_t Num_Nodos() const { return Ultimo - Primero + 1; }
  bool Contiene_Nodo(int32_t n) const { return n >= Primero && n <= Ultimo; }
  bool Cargada() const { return Datos.Tiene_Tabla(); }

  // Loads the cell's block from the file (under `cerrojo`) or, when loaded,
  // only stamps it. False, and the cell unloaded, when the block cannot be
  // read, does not decompress or its records do not fit the cell.
  bool Carga(TFicheroQOR* fichero, TCriticalSectionQOR* cerrojo, int32_t& reloj, int32_t& cargadas,
             char version, int metodo);
  // Decodes version-6 quantised coordinates of the cell's nodes into
  // `coordenadas` (pairs from the cell's first node on).
  void Coordenadas(float* coordenadas, const TNodoRed* const* tabla) const;
  // The quantised value of a coordinate on an axis of the box (1..16382).
  static int Cuantiza(double valor, double minimo, double maximo);
};

class TRedMapa : public TDataRed {
 public:
  // modo_enlaces: 1 for the detailed network (a node settles once per incoming
  // link), 0 for the main-road network.
  explicit TRedMapa(uint8_t modo_enlaces = 1);
  virtual ~TRedMapa();
  TRedMapa(const TRedMapa&) = delete;
  TRedMapa& operator=(const TRedMapa&) = delete;

  // Road geometry of a link, supplied by the maps' own networks.
  virtual bool Geometria_Enlace(int32_t* id_carretera, float posicion, const TPuntoCoord& desde,
                                const TPuntoCoord& hasta, TPolilineaCoords& salida) {
    return false;
  }
  virtual bool Proyecta_En_Enlace(int32_t* id_carretera, const TPuntoCoord& a, const TPuntoCoord& b,
                                  const TPuntoCoord& punto, double* mejor2, float* posicion,
                                  TPuntoCoord* cercano) {
    return false;
  }

  std::recursive_mutex& Cerrojo() const { return cerrojo_; }

  void Vacia();
  bool Tiene_Datos() const;
  bool Cargada_Entera() const;
  int32_t Num_Nodos() const;
  int32_t Tamano_Registros() const;
  int Num_Celdas() const;
  // A copy of cell i's file record and cache state (no node arrays).
  bool Celda(int i, TCeldaNodos& copia) const;
  int Celdas_Cargadas() const;
  char Version() const;
  double Factor_Velocidad() const;
  double Tolerancia() const;
  double Tolerancia2() const;
  void Pon_Tolerancia2(double t2);
  int Datum_Fichero() const;
  int Datum_Memoria() const;
  uint8_t Modo_Enlaces() const { return modo_enlaces_; }

  // Null for an index no cell holds, or when its cell cannot be loaded.
  // While a search has joined its points, -510, -511 and the nodes at the
  // ends of their links answer the search's edited records to the thread
  // running it; other threads see the network as it is.
  const TNodoRed* Nodo(int32_t n);
  // False when the node has no position (unknown index, cell not loadable).
  bool Coordenadas_Nodo(int32_t n, float& x, float& y);
  bool Punto_Nodo(int32_t n, TPuntoCoord& p);
  int Celda_De_Nodo(int32_t n);
  int Celda_En_Punto(double x, double y) const;

  // At most 30 cells stay loaded: the least recently used goes.
  void Descarga_Antigua();
  void Descarga_Celdas();

  // Settled marks of the search, kept in the cells but touched by searches
  // only: each takes the search lock, so none runs while a search does.
  void Borra_Usados();
  bool Esta_Usado(int32_t nodo, int32_t desde, int k);
  void Marca_Usado(int32_t nodo, int32_t desde, int k);
  // Times a used-link array could not be allocated (process-wide, 0 or 1).
  static int Fallos_Memoria_Usados();

  // Vertex range of the road polyline between the points of two nodes.
  bool Tramo_Entre_Nodos(const TPolilineaCoords& p, const TPuntoCoord& a, const TPuntoCoord& b,
                         int& primero, int& ultimo, bool& invertido) const;
  bool Proyecta_En_Tramo(const TPolilineaCoords& p, int primero, int ultimo, const TPuntoCoord& punto,
                         double& mejor2, TPuntoCoord& cercano, float& posicion) const;

  void Cambia_Datum(int de, int a);
  int64_t Memoria() const;
  void Pinta(IDCcoord& dc);

  // ---- joining points (Posicion_red.cpp)
  // The nearest node or link point within the squared radius (degrees²).
  // `nodo` in: a node to try first (-1 none); out: the nearest node, -1 when
  // the reference lies on a link.
  bool Busca_Referencia(const TPuntoCoord& punto, double radio2, bool solo_nodo, int32_t& nodo,
                        TPosicionRed& referencia);
  TPseudoRed& Pseudo() { return *pseudo_; }
  // The roads leaving a node, or the two directions along the link a
  // reference lies on, as the viewer's route alternatives.
  void Alternativas_Nodo(int32_t nodo, TAlternativasRuta& alternativas);
  void Alternativas_Referencia(const TPosicionRed& referencia, TAlternativasRuta& alternativas);

  // ---- route search (Busca_camino.cpp). Each runs alone among the searches
  // of the network, taking Cerrojo() only to read the node of each step.
  // radio2: squared search radius in degrees; corredor: a coarse route or
  // null; modo 2 gives a plain route of the path's nodes.
  bool Calcula_Ruta(TDadesCamiCurt& peticion, double radio2, TRuta* ruta_gruesa, int modo);
  bool Calcula_Camino(TDadesCamiCurt& peticion, int32_t inicio, const TPosicionRed& ref_inicio, int32_t destino,
                      const TPosicionRed& ref_destino, TPolilineaCoordsCajas* corredor, int modo);
  bool Busca_Camino(TDadesCamiCurt& peticion, int32_t inicio, const TPosicionRed& ref_inicio, int32_t destino,
                    const TPosicionRed& ref_destino, TPolilineaCoordsCajas* corredor, int modo);
  // One search; `podados` (when given) receives how many targets its bounds
  // left out. An infinite factor and no corridor search the whole network.
  bool Busca_Camino_Corto(int32_t inicio, int32_t destino, TRuta& ruta, double& coste, TMonitorProc* monitor,
                          TPolilineaCoordsCajas* corredor, DString& texto, double factor,
                          int64_t* podados = nullptr);
  // ---- the on-road route (Ruta_onroad.cpp)
  // The route from the path the search left in the route's on-road data:
  // mode 2 a waypoint per node (a corridor), else the full route with the
  // manoeuvres of its first 20 legs.
  void Construye_Ruta(TDadesCamiCurt& peticion, int modo);
  // The waypoints of the path's points, with off-road ends beyond the
  // request's threshold.
  void Balizas_Ruta(TDadesCamiCurt& peticion);
  // Legs, road names and manoeuvres of the waypoints up to `ultimo` that have
  // no leg yet; `ultimo` comes back as the last one worked out.
  void Calcula_Maniobras(TRuta& ruta, int& ultimo);
  // The manoeuvre code at node q reached from a towards b (p, r: the links
  // before and after are roundabout links).
  int Maniobra(int32_t q, int32_t a, int32_t b, bool p, bool r);
  // The road of the shortest link joining the two nodes, -1 none.
  int32_t Carretera_Entre(int32_t a, int32_t b);

  // The file section. On demand, the file and its lock stay referenced until
  // the network is cleared; the owner keeps the file open that long.
  bool Lee(TFicheroQOR& f, bool bajo_demanda, int datum, TCriticalSectionQOR* cerrojo_fichero, DString& error);
  // Writes a version-6 section; false with a text when a cell cannot be
  // loaded or compressed (nothing is written for that block).
  bool Graba(TFicheroQOR& f, int metodo, DString& error);
  // Builds the node table over `registros` (converting version 4/5 records in
  // place first when asked); the node count, or 0 when the records do not hold
  // exactly `nodos` nodes.
  static int32_t Indexa_Nodos(TDataRed& datos, int32_t nodos, bool convierte, int32_t tamano_registros);

  // For the builder: takes the whole network as given (version-6 records).
  // Coordinates are decoded from the records and the speed factor is the
  // version-6 one, so the network routes as it will after a save and reload.
  void Asigna(std::unique_ptr<uint8_t[]> registros, int32_t tamano, int32_t nodos,
              std::vector<TCeldaNodos>&& celdas, double tolerancia, double tolerancia2, int datum);

 private:
  bool Lee_Cabecera(TFicheroQOR& f, char version, int32_t& nodos, int32_t& tamano, int32_t& celdas,
                    DString& error);
  bool Lee_Celdas(TFicheroQOR& f, int32_t num_celdas, int64_t& comprimido, DString& error);
  bool Lee_Bloques(TFicheroQOR& f, DString& error);
  bool Carga_Celda(int c);
  const TNodoRed* Nodo_Sin_Cerrojo(int32_t n);
  const TNodoRed* Nodo_Real(int32_t n);
  bool Coordenadas_Sin_Cerrojo(int32_t n, float& x, float& y);
  int Celda_Sin_Cerrojo(int32_t n);
  void Indexa_Celdas();
  // The cell of a node through the index alone (built), -1 none: reads only
  // what changes between searches, so a search uses it without the lock.
  int Busca_Celda(int32_t n) const;
  // The marks of the search in progress, with the search's own last-cell hint.
  int Celda_Marcas(int32_t n, int& pista) const;
  bool Esta_Usado_Sin_Cerrojo(int32_t nodo, int32_t desde, int k, int& pista) const;
  void Marca_Usado_Sin_Cerrojo(int32_t nodo, int32_t desde, int k, int& pista);
  // The search reads nodes through the unlocked readers under the lock, and
  // its marks without it.
  friend class TArbolCamino2;
  bool Registros_Celda_V6(int c, std::vector<uint8_t>& salida, float caja[4], DString& error);
  // Converts n (longitude, latitude) pairs in place.
  static void Convierte_Coordenadas(float* xy, int32_t n, int de, int a);
  void Vacia_Sin_Cerrojo();

  // The pseudo network, for the thread of the search that joined it.
  bool Pseudo_Visible() const;

  mutable std::recursive_mutex cerrojo_;
  // One search at a time, and the marks and the pseudo network to it; taken
  // before cerrojo_, never inside it.
  std::recursive_mutex busqueda_;
  char version_ = '6';
  int metodo_ = 1;
  int32_t nodos_ = 0;
  int32_t tamano_registros_ = 0;
  std::vector<std::unique_ptr<TCeldaNodos>> celdas_;
  TBitsUsados visitados_red_;
  int datum_fichero_ = -1, datum_memoria_ = -1;
  double tolerancia_ = red::Tolerancia_Defecto;
  double tolerancia2_ = red::Tolerancia2_Defecto;
  double factor_velocidad_ = red::Factor_Velocidad_Antiguo;
  uint8_t modo_enlaces_;
  TFicheroQOR* fichero_ = nullptr;
  TCriticalSectionQOR* cerrojo_fichero_ = nullptr;
  int32_t reloj_ = 0;
  int ultima_usada_ = -1, cargadas_ = 0, ultima_encontrada_ = -1;
  // Cells of consecutive node ranges: per 256 node numbers, the first cell
  // that can hold them. Rebuilt when the number of cells changes.
  static constexpr int Bits_Indice_Celdas = 8;
  std::vector<int32_t> indice_celdas_;
  size_t celdas_indexadas_ = SIZE_MAX;
  bool celdas_consecutivas_ = false;
  int64_t posicion_tabla_ = 0;
  std::unique_ptr<TPseudoRed> pseudo_;
  float enlace_mas_largo_ = -1;  // metres, of a network held whole; -1 not known yet
  // Set when positions of loaded cells were moved to another datum: they no
  // longer keep within their cells' boxes, and cells loaded later do.
  bool celdas_convertidas_ = false;
};

class TRedesMapa {
 public:
  TRedesMapa();
  virtual ~TRedesMapa();
  TRedesMapa(const TRedesMapa&) = delete;
  TRedesMapa& operator=(const TRedesMapa&) = delete;

  TRedMapa* Detallada() const { return detallada_.get(); }
  TRedMapa* Principal() const { return principal_.get(); }
  // The owner may put networks of its own class.
  void Pon_Redes(std::unique_ptr<TRedMapa> detallada, std::unique_ptr<TRedMapa> principal);
  // Puts a network in place of the principal (true) or detailed one; the old one back.
  std::unique_ptr<TRedMapa> Cambia_Red(bool principal, std::unique_ptr<TRedMapa> red);

  virtual bool Lee(TFicheroQOR& f, bool bajo_demanda, int datum, TCriticalSectionQOR* cerrojo_fichero,
                   DString& error);
  virtual bool Graba(TFicheroQOR& f, int metodo, DString& error);
  void Vacia();
  void Cambia_Datum(int de, int a);
  int64_t Memoria() const;
  void Pinta(IDCcoord& dc);

 private:
  std::unique_ptr<TRedMapa> detallada_, principal_;
};
