// The routing-network section of map files: the container of one or two
// networks, each a header, a table of 40-byte cell records and one zlib block
// per cell. Versions '4', '5' and '6' are read; '6' is written.
//
// Every count and size read from the file is checked against the bytes left in
// the file and against the node range before anything is allocated.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "Fichero_qor.h"
#include "Red_mapa.h"
#include "Thread_qor.h"
#include "Zip_qor.h"

namespace {

// zlib cannot expand a stream by more than about 1032 to 1.
constexpr int64_t Expansion_Maxima = 1032;
// Bytes 0-7 hold the longitude and latitude as floats, byte 8 the link count and bit 0 of byte 9
// the compact flag. The links start at byte 12.
constexpr int Bytes_Cabecera_Antigua = 12;

// Copies the bytes instead of casting the pointer, because fields sit at unaligned offsets: the
// tolerance, for one, is a double at byte 13 of the section header.
template <class T>
T Lee_Campo(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int64_t Bytes_Restantes(TFicheroQOR& f) { return f.Tamano64() - f.Posicion64(); }

// Size of a record without links, the smallest a node can take. Multiplying it by a node count
// gives a lower bound for the record bytes, which is how impossible counts are refused before
// memory is reserved for them.
int Bytes_Minimos_Registro(char version) { return version < '6' ? Bytes_Cabecera_Antigua : 4; }

// Returns false so that a caller can set the text and leave in one statement.
bool Falla(DString& error, const char* texto) {
  error = texto;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ records

int TCeldaNodos::Cuantiza(double valor, double minimo, double maximo) {
  // The box is cut into 16381 equal steps numbered from 1, so the minimum gives 1 and the maximum
  // 16382. In a box from 10 to 11, 10.25 lies 4095.25 steps in and gives 4096, which Coordenadas()
  // turns back into about 10.249985. A value inside the box moves by half a step at most.
  const double ancho = maximo - minimo;
  // A box narrower than about 6e-10 degrees would make the division below meaningless, and a value
  // that is not finite cannot be converted to int. Both get the first step.
  if (std::fabs(16381.0 * ancho) < 0.00001 || !std::isfinite(valor)) return red::Cuanto_Min;
  const double q = std::round((valor - minimo) / (ancho / 16381.0)) + 1;
  // Clamped while still a double: a position outside its box takes the nearest edge, and the
  // result fits the 14 bits of the header field.
  return int(std::clamp(q, double(red::Cuanto_Min), double(red::Cuanto_Max)));
}

// The inverse of Cuantiza(). Both arrays must already be shifted to the cell's first node, since
// the loop counts from 0 within the cell. The node table has to be built first, because the steps
// are read from the record headers.
void TCeldaNodos::Coordenadas(float* coordenadas, const TNodoRed* const* tabla) const {
  // A box without width on an axis cannot carry that coordinate: every node
  // then sits on the box's minimum.
  const double ax = std::fabs(16381.0 * (double(Max_X) - Min_X)) < 0.00001 ? 0.0 : double(Max_X) - Min_X;
  const double ay = std::fabs(16381.0 * (double(Max_Y) - Min_Y)) < 0.00001 ? 0.0 : double(Max_Y) - Min_Y;
  for (int32_t i = 0; i < Num_Nodos(); ++i) {
    const TNodoRed* n = tabla[i];
    // Step 1 is the minimum itself, hence the -1. The sum is done in double and only the result is
    // narrowed to float.
    coordenadas[2 * size_t(i)] = float(Min_X + (n->Qx() - 1) * ax / 16381.0);
    coordenadas[2 * size_t(i) + 1] = float(Min_Y + (n->Qy() - 1) * ay / 16381.0);
  }
}

// Works in two passes: an optional one that rewrites old records into the current layout, then one
// that walks the records and stores a pointer to each. Records have variable length, so a node can
// only be found by stepping over those before it. A failure may leave a partly filled table
// behind, so the caller must clear the data when the count differs.
int32_t TRedMapa::Indexa_Nodos(TDataRed& d, int32_t nodos, bool convierte, int32_t tamano) {
  // At least one entry is reserved, so a cell with no nodes still gets a table and counts as
  // loaded.
  d.Tabla.reset(new (std::nothrow) const TNodoRed*[size_t(std::max(nodos, 1))]);
  if (!d.Tabla || nodos < 0 || tamano < 0) return 0;
  if (convierte && tamano > 0) {
    // Old records carry float coordinates in a 12-byte header: they move to the
    // coordinates array and the record shrinks to the 4-byte header. A record
    // with more than 7 links keeps its first 7; the next one starts after all.
    std::unique_ptr<uint8_t[]> nuevos(new (std::nothrow) uint8_t[size_t(tamano)]);
    // The caller must have allocated the coordinates beforehand: the new header is written without
    // a position, so this array becomes the only place that keeps it.
    if (!nuevos || !d.Coordenadas) return 0;
    const uint8_t* o = d.Registros.get();
    int64_t pos = 0, escrito = 0;
    for (int32_t i = 0; i < nodos; ++i) {
      // The header must fit before its link count is read, and the whole record must fit before
      // its links are copied. The length is computed in 64 bits.
      if (tamano - pos < Bytes_Cabecera_Antigua) return 0;
      const uint8_t* r = o + pos;
      const int enlaces = r[8];
      const bool compacto = (r[9] & 1) != 0;
      const int bytes_enlace = compacto ? red::Bytes_Enlace_Compacto : red::Bytes_Enlace_Completo;
      const int64_t largo = Bytes_Cabecera_Antigua + int64_t(enlaces) * bytes_enlace;
      if (tamano - pos < largo) return 0;
      d.Coordenadas[2 * size_t(i)] = Lee_Campo<float>(r);
      d.Coordenadas[2 * size_t(i) + 1] = Lee_Campo<float>(r + 4);
      const int guardados = std::min(enlaces, red::Max_Enlaces);
      // The quantised position is left at 0, which is not a valid step. Registros_Celda_V6() fills
      // it in from the float coordinates when the network is saved.
      const uint32_t cabecera = red::Cabecera(0, 0, guardados, compacto);
      std::memcpy(nuevos.get() + escrito, &cabecera, 4);
      std::memcpy(nuevos.get() + escrito + 4, r + Bytes_Cabecera_Antigua, size_t(guardados) * bytes_enlace);
      // The two offsets advance differently. An old record with 9 full links takes 12 + 9 * 16 =
      // 156 bytes and is written as 4 + 7 * 16 = 116.
      escrito += 4 + int64_t(guardados) * bytes_enlace;
      pos += largo;
    }
    // The result goes back into the original buffer because the table must point into memory that
    // the data object owns; the temporary one is freed at the end of this block. It fits, since
    // each record loses at least 8 bytes.
    std::memcpy(d.Registros.get(), nuevos.get(), size_t(escrito));
    tamano = int32_t(escrito);
  }
  int64_t pos = 0;
  for (int32_t i = 0; i < nodos; ++i) {
    if (tamano - pos < 4) return 0;
    const TNodoRed* n = reinterpret_cast<const TNodoRed*>(d.Registros.get() + pos);
    // Bytes() depends on the link count in the header, so it may be asked only after the 4 header
    // bytes are known to be there.
    if (tamano - pos < n->Bytes()) return 0;
    d.Tabla[size_t(i)] = n;
    pos += n->Bytes();
  }
  d.Num_Registros = tamano;
  // Zero nodes gives the same 0 as a failure. Callers that accept an empty network or cell also
  // look at whether the table exists.
  return nodos <= 0 ? 0 : nodos;
}

bool TCeldaNodos::Carga(TFicheroQOR* f, TCriticalSectionQOR* cerrojo, int32_t& reloj, int32_t& cargadas,
                        char version, int metodo) {
  if (Cargada()) {
    // The clock moves only when another cell was used last. With the clock at 7, a cell stamped 7
    // is left alone, while one stamped 4 takes the clock to 8 and is stamped 8. The lowest stamp
    // is therefore the least recently used cell.
    if (Sello != reloj) Sello = ++reloj;
    return true;
  }
  if (!f || Tamano_Comprimido < 0 || Tamano_Crudo < 0 || Num_Nodos() < 0) return false;
  std::unique_ptr<uint8_t[]> comprimido(new (std::nothrow) uint8_t[size_t(Tamano_Comprimido) + 1]);
  std::unique_ptr<uint8_t[]> crudo(new (std::nothrow) uint8_t[size_t(Tamano_Crudo) + 1]);
  const int32_t n = Num_Nodos();
  std::unique_ptr<float[]> coordenadas(new (std::nothrow) float[2 * size_t(std::max(n, 1))]());
  if (!comprimido || !crudo || !coordenadas) return false;
  {
    // The map's drawing threads read the same file: the position is theirs too.
    TCriticalSectionQOREntra l(cerrojo);
    const int64_t antes = f->Posicion64();
    const bool leido = f->Lee_En(Posicion_Bloque, comprimido.get(), Tamano_Comprimido);
    // The position is restored before the result is looked at, so a failed read leaves it where
    // the other threads expect it too. The lock ends with this block, and decompression runs
    // without holding up drawing.
    f->Posiciona64(antes);
    if (!leido) return false;
  }
  int largo = Tamano_Crudo;
  if (!Descomprime_Memoria(metodo, comprimido.get(), Tamano_Comprimido, crudo.get(), largo)) return false;
  Datos.Registros = std::move(crudo);
  Datos.Coordenadas = std::move(coordenadas);
  // The buffers had to be moved into the cell first, since the table points into them. If the
  // records do not match, they are cleared again so that Cargada() does not report a half-built
  // cell. For an empty cell the count 0 proves nothing, so the table is tested instead.
  if (TRedMapa::Indexa_Nodos(Datos, n, version < '6', largo) != n || (n == 0 && !Datos.Tabla)) {
    Datos.Vacia_Datos();
    return false;
  }
  // Old versions skip this: their positions were already copied out of the records by
  // Indexa_Nodos(), and their new headers hold no steps to decode.
  if (version >= '6') Coordenadas(Datos.Coordenadas.get(), Datos.Tabla.get());
  Sello = ++reloj;
  ++Cargas;
  // Only counts the load. Keeping to the limit of loaded cells is left to the network that owns
  // the counter.
  ++cargadas;
  return true;
}

// ------------------------------------------------------------------ reading

bool TRedMapa::Lee_Cabecera(TFicheroQOR& f, char version, int32_t& nodos, int32_t& tamano, int32_t& num_celdas,
                            DString& error) {
  // Each version extends the one before: 13 bytes are three 32-bit counts and one byte, 25 add the
  // tolerance and four more bytes, and 29 add the compression method.
  const int bytes = version == '4' ? 13 : version == '5' ? 25 : 29;
  uint8_t b[29];
  if (Bytes_Restantes(f) < bytes || !f.Lee_Bloque(b, bytes)) return Falla(error, "Routing network: header cut short");
  nodos = Lee_Campo<int32_t>(b);
  tamano = Lee_Campo<int32_t>(b + 4);
  num_celdas = Lee_Campo<int32_t>(b + 8);
  if (version >= '5') {
    tolerancia_ = Lee_Campo<double>(b + 13);
    // The squared tolerance has a floor. The default 4.5e-06 squares to 2.025e-11, so a section
    // storing that value gets 9e-11, whereas a version '4' section keeps the 2.025e-11 set by
    // Lee().
    tolerancia2_ = std::isfinite(tolerancia_) ? std::max(tolerancia_ * tolerancia_, red::Tolerancia2_Minima)
                                              : red::Tolerancia2_Minima;
  }
  if (version >= '6') metodo_ = Lee_Campo<int32_t>(b + 25);
  if (num_celdas <= 0) return Falla(error, "Routing network: no cells");
  // The product is taken in 64 bits, as a large count from the file would overflow 32. Past this
  // check the node count is bounded by the record size.
  if (nodos < 0 || tamano < 0 || int64_t(nodos) * Bytes_Minimos_Registro(version) > tamano)
    return Falla(error, "Routing network: bad node count or record size");
  if (int64_t(num_celdas) * red::Bytes_Registro_Celda > Bytes_Restantes(f))
    return Falla(error, "Routing network: cell table past the end of the file");
  return true;
}

// Fills celdas_ and returns in `comprimido` the total size of the blocks, which Lee() uses to step
// over them. It relies on version_, nodos_ and tamano_registros_ being set already. On failure the
// cells read so far remain, and Lee() empties the network.
bool TRedMapa::Lee_Celdas(TFicheroQOR& f, int32_t num_celdas, int64_t& comprimido, DString& error) {
  const size_t bytes = size_t(num_celdas) * red::Bytes_Registro_Celda;
  std::unique_ptr<uint8_t[]> tabla(new (std::nothrow) uint8_t[bytes]);
  if (!tabla || !f.Lee_Bloque(tabla.get(), int64_t(bytes))) return Falla(error, "Routing network: cell table cut short");
  const int64_t fin_tabla = f.Posicion64();
  const int64_t tamano_fichero = f.Tamano64();
  comprimido = 0;
  int64_t crudo = 0;
  // First node the next cell must start at. An empty cell is written with its last node one below
  // its first: 100 to 99 is accepted when 100 is due, and 100 stays due for the next cell.
  int32_t siguiente = 0;
  celdas_.reserve(size_t(num_celdas));
  for (int32_t i = 0; i < num_celdas; ++i) {
    const uint8_t* r = tabla.get() + size_t(i) * red::Bytes_Registro_Celda;
    auto c = std::make_unique<TCeldaNodos>();
    c->Min_X = Lee_Campo<float>(r);
    c->Min_Y = Lee_Campo<float>(r + 4);
    c->Max_X = Lee_Campo<float>(r + 8);
    c->Max_Y = Lee_Campo<float>(r + 12);
    c->Primero = Lee_Campo<int32_t>(r + 16);
    c->Ultimo = Lee_Campo<int32_t>(r + 20);
    c->Tamano_Crudo = Lee_Campo<int32_t>(r + 24);
    c->Tamano_Comprimido = Lee_Campo<int32_t>(r + 28);
    c->Posicion_Bloque = Lee_Campo<int64_t>(r + 32);
    // Cells hold consecutive node ranges, and each block lies inside the file
    // and holds no more than zlib can expand it to.
    if (c->Primero != siguiente || c->Ultimo < c->Primero - 1 || c->Ultimo >= nodos_)
      return Falla(error, "Routing network: bad node range of a cell");
    // The end of the block is tested by subtracting its size from the file size, because adding it
    // to a huge position could overflow. The ratio check limits the later allocation: a block of
    // 10 bytes may announce at most 10 * 1032 + 64 = 10384.
    if (c->Tamano_Crudo < 0 || c->Tamano_Comprimido < 0 || c->Posicion_Bloque < fin_tabla ||
        c->Posicion_Bloque > tamano_fichero - c->Tamano_Comprimido ||
        int64_t(c->Tamano_Crudo) > int64_t(c->Tamano_Comprimido) * Expansion_Maxima + 64 ||
        int64_t(c->Num_Nodos()) * Bytes_Minimos_Registro(version_) > c->Tamano_Crudo)
      return Falla(error, "Routing network: bad block of a cell");
    siguiente = c->Ultimo + 1;
    comprimido += c->Tamano_Comprimido;
    crudo += c->Tamano_Crudo;
    celdas_.push_back(std::move(c));
  }
  // No cell count equals this value, so the index is rebuilt even if the new network has as many
  // cells as the old one.
  celdas_indexadas_ = SIZE_MAX;
  if (siguiente != nodos_) return Falla(error, "Routing network: the cells do not hold every node");
  // Lee_Bloques() sizes its single buffer from the header's record size, so the cells must add up
  // to exactly that.
  if (crudo != tamano_registros_) return Falla(error, "Routing network: the cells and the record size disagree");
  if (comprimido > tamano_fichero - fin_tabla) return Falla(error, "Routing network: blocks past the end of the file");
  return true;
}

// Decompresses the blocks one after another into a single buffer. As the cells hold consecutive
// node ranges, this puts the records in node order and one call to Indexa_Nodos() covers the whole
// network.
bool TRedMapa::Lee_Bloques(TFicheroQOR& f, DString& error) {
  Registros.reset(new (std::nothrow) uint8_t[size_t(tamano_registros_) + 1]);
  Coordenadas.reset(new (std::nothrow) float[2 * size_t(std::max(nodos_, 1))]());
  if (!Registros || !Coordenadas) return Falla(error, "Routing network: not enough memory");
  int64_t cursor = 0;
  std::vector<uint8_t> bloque;
  for (auto& c : celdas_) {
    // The blocks are read in sequence without seeking, so each must begin where the previous one
    // ended.
    if (f.Posicion64() != c->Posicion_Bloque) return Falla(error, "Routing network: a block is not at its position");
    bloque.resize(size_t(c->Tamano_Comprimido) + 1);
    if (!f.Lee_Bloque(bloque.data(), c->Tamano_Comprimido)) return Falla(error, "Routing network: block cut short");
    int largo = int(std::min<int64_t>(c->Tamano_Crudo, tamano_registros_ - cursor));
    if (!Descomprime_Memoria(metodo_, bloque.data(), c->Tamano_Comprimido, Registros.get() + cursor, largo))
      return Falla(error, "Routing network: a block does not decompress");
    cursor += largo;
  }
  if (Indexa_Nodos(*this, nodos_, version_ < '6', int32_t(cursor)) != nodos_ || !Tabla)
    return Falla(error, "Routing network: the node records do not match the node count");
  // For versions '4' and '5' this is smaller than the size in the header, since the records shrank
  // when converted.
  tamano_registros_ = Num_Registros;
  if (version_ >= '6')
    for (auto& c : celdas_) c->Coordenadas(Coordenadas.get() + 2 * size_t(c->Primero), Tabla.get() + c->Primero);
  return true;
}

bool TRedMapa::Lee(TFicheroQOR& f, bool bajo_demanda, int datum, TCriticalSectionQOR* cerrojo_fichero,
                   DString& error) {
  // The cells a search reads its marks from without the lock go only between searches.
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  char version = 0;
  if (Bytes_Restantes(f) < 1 || !f.Lee_Bloque(&version, 1)) return Falla(error, "Routing network: section missing");
  if (version < '4' || version > '6') return Falla(error, "Routing network: unknown section version");
  datum_fichero_ = datum_memoria_ = datum;
  // A missing section or an unknown version has returned by now, so in those cases the nodes and
  // cells already held are kept.
  Vacia_Sin_Cerrojo();
  version_ = version;
  // A version '4' section stores no tolerance and no method.
  tolerancia_ = red::Tolerancia_Defecto;
  tolerancia2_ = red::Tolerancia2_Defecto;
  metodo_ = 1;
  factor_velocidad_ = version == '6' ? red::Factor_Velocidad_V6 : red::Factor_Velocidad_Antiguo;
  int32_t num_celdas = 0;
  int64_t comprimido = 0;
  bool ok = Lee_Cabecera(f, version, nodos_, tamano_registros_, num_celdas, error);
  if (ok) {
    posicion_tabla_ = f.Posicion64();
    ok = Lee_Celdas(f, num_celdas, comprimido, error);
  }
  // A network with a single cell gains nothing from loading by cells and is read whole even when
  // demand loading is asked for.
  if (ok && bajo_demanda && num_celdas > 1) {
    fichero_ = &f;
    cerrojo_fichero_ = cerrojo_fichero;
    reloj_ = 1;
    ultima_usada_ = -1;
    cargadas_ = 0;
    // Leaves the file just after this network's blocks, where the next network or the trailing
    // block begins. This counts on the blocks following the table without gaps.
    return f.Posiciona64(f.Posicion64() + comprimido);
  }
  if (ok) ok = Lee_Bloques(f, error);
  if (!ok) Vacia_Sin_Cerrojo();
  return ok;
}

// ------------------------------------------------------------------ writing

bool TRedMapa::Registros_Celda_V6(int ic, std::vector<uint8_t>& salida, float caja[4], DString& error) {
  // Produces a cell's records as version 6 stores them, together with the box they are quantised
  // in, ordered minimum x, minimum y, maximum x, maximum y. The caller must hold the network's
  // lock, because the table and coordinates used below may belong to a cell that could otherwise
  // be unloaded.
  TCeldaNodos& c = *celdas_[size_t(ic)];
  const TNodoRed* const* tabla;
  const float* coordenadas;
  // A whole network has one table for its nodes and a loaded cell has its own. Both pointers are
  // set so that index 0 is the cell's first node.
  if (Tiene_Tabla()) {
    tabla = Tabla.get() + c.Primero;
    coordenadas = Coordenadas ? Coordenadas.get() + 2 * size_t(c.Primero) : nullptr;
  } else {
    if (!Carga_Celda(ic)) return Falla(error, "Routing network: a cell cannot be read for writing");
    tabla = c.Datos.Tabla.get();
    coordenadas = c.Datos.Coordenadas.get();
  }
  caja[0] = c.Min_X;
  caja[1] = c.Min_Y;
  caja[2] = c.Max_X;
  caja[3] = c.Max_Y;
  // The stored steps and boxes are in the file's datum: positions converted
  // to another are written in that one, the datum the map is written in, as
  // steps of a box of their own.
  const bool convertida = datum_fichero_ >= 0 && datum_memoria_ >= 0 && datum_fichero_ != datum_memoria_;
  if (convertida && coordenadas && c.Num_Nodos() > 0) {
    // The box starts at the first node and grows to take in the others. With a single node it has
    // no width, so the node gets step 1 and decodes to the minimum, its exact position.
    caja[0] = caja[2] = coordenadas[0];
    caja[1] = caja[3] = coordenadas[1];
    for (int32_t i = 1; i < c.Num_Nodos(); ++i) {
      caja[0] = std::min(caja[0], coordenadas[2 * size_t(i)]);
      caja[2] = std::max(caja[2], coordenadas[2 * size_t(i)]);
      caja[1] = std::min(caja[1], coordenadas[2 * size_t(i) + 1]);
      caja[3] = std::max(caja[3], coordenadas[2 * size_t(i) + 1]);
    }
  } else if (convertida) {
    // With no positions to build a box from, the old box is carried over by converting its minimum
    // and maximum corners as two points.
    Convierte_Coordenadas(caja, 2, datum_fichero_, datum_memoria_);  // its two corners
  }
  // Records converted from old sections have no quantised coordinates: they
  // are quantised from the node positions against the cell's box.
  const bool cuantiza = (version_ < '6' || convertida) && coordenadas;
  salida.clear();
  for (int32_t i = 0; i < c.Num_Nodos(); ++i) {
    const TNodoRed* n = tabla[i];
    uint32_t cabecera = n->Cabecera();
    if (cuantiza)
      cabecera = red::Cabecera(TCeldaNodos::Cuantiza(coordenadas[2 * size_t(i)], caja[0], caja[2]),
                               TCeldaNodos::Cuantiza(coordenadas[2 * size_t(i) + 1], caja[1], caja[3]),
                               n->Num_Enlaces(), n->Compacto());
    const uint8_t* b = reinterpret_cast<const uint8_t*>(n);
    const size_t antes = salida.size();
    salida.resize(antes + size_t(n->Bytes()));
    std::memcpy(salida.data() + antes, &cabecera, 4);
    // The links are copied unchanged even when the header is new: they name their targets by node
    // index or index difference, and saving does not renumber nodes.
    std::memcpy(salida.data() + antes + 4, b + 4, size_t(n->Bytes() - 4));
  }
  return true;
}

// Block positions and sizes are known only once the blocks are written. The header and a table of
// zeros go first to reserve the space, then the blocks, and at the end the file is moved back to
// fill in the table and the record size.
bool TRedMapa::Graba(TFicheroQOR& f, int metodo, DString& error) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  metodo_ = metodo;
  const int32_t num_celdas = int32_t(celdas_.size());
  bool ok = f.Graba_Char('6') && f.Graba_Entero(nodos_);
  const int64_t posicion_tamano = f.Posicion64();
  // The order and widths must match the offsets in Lee_Cabecera().
  ok = ok && f.Graba_Entero(tamano_registros_) && f.Graba_Entero(num_celdas) && f.Graba_Char(2) &&
       f.Graba_Real(tolerancia_) && f.Graba_Entero(0) && f.Graba_Entero(metodo);
  const int64_t posicion_tabla = f.Posicion64();
  std::vector<uint8_t> tabla(size_t(num_celdas) * red::Bytes_Registro_Celda, 0);
  ok = ok && (tabla.empty() || f.Graba_Bloque(tabla.data(), int64_t(tabla.size())));
  if (!ok) return Falla(error, "Routing network: the file cannot be written");
  std::vector<uint8_t> registros;
  int64_t total = 0;
  for (int32_t i = 0; i < num_celdas; ++i) {
    float caja[4];
    if (!Registros_Celda_V6(i, registros, caja, error)) {
      f.Marca_Error_Escritura();
      return false;
    }
    int comprimido = 0;
    std::unique_ptr<uint8_t[]> bloque(
        Comprime_Memoria(metodo, registros.data(), int(registros.size()), comprimido));
    if (!bloque) {
      f.Marca_Error_Escritura();
      return Falla(error, "Routing network: a cell cannot be compressed");
    }
    const TCeldaNodos& c = *celdas_[size_t(i)];
    const int64_t posicion = f.Posicion64();
    uint8_t* r = tabla.data() + size_t(i) * red::Bytes_Registro_Celda;
    // Taken from the records just produced, not from the cell, whose stored size still describes
    // the longer records when the network came from an old section.
    const int32_t crudo = int32_t(registros.size());
    // Same field offsets as in Lee_Celdas(); the two must change together.
    std::memcpy(r, &caja[0], 4);
    std::memcpy(r + 4, &caja[1], 4);
    std::memcpy(r + 8, &caja[2], 4);
    std::memcpy(r + 12, &caja[3], 4);
    std::memcpy(r + 16, &c.Primero, 4);
    std::memcpy(r + 20, &c.Ultimo, 4);
    std::memcpy(r + 24, &crudo, 4);
    std::memcpy(r + 28, &comprimido, 4);
    std::memcpy(r + 32, &posicion, 8);
    total += crudo;
    if (!f.Graba_Bloque(bloque.get(), comprimido)) return Falla(error, "Routing network: the file cannot be written");
  }
  // A network read on demand keeps reading its blocks from its own file: only
  // a network held whole takes the new positions.
  if (!fichero_)
    for (int32_t i = 0; i < num_celdas; ++i) {
      const uint8_t* r = tabla.data() + size_t(i) * red::Bytes_Registro_Celda;
      celdas_[size_t(i)]->Tamano_Comprimido = Lee_Campo<int32_t>(r + 28);
      celdas_[size_t(i)]->Posicion_Bloque = Lee_Campo<int64_t>(r + 32);
    }
  const int64_t fin = f.Posicion64();
  // The record size written earlier is replaced by the sum of the cells, which the reader requires
  // to agree. The file then returns to its end so that a second network can follow.
  ok = f.Posiciona64(posicion_tabla) && (tabla.empty() || f.Graba_Bloque(tabla.data(), int64_t(tabla.size()))) &&
       f.Posiciona64(posicion_tamano) && f.Graba_Entero(int32_t(total)) && f.Posiciona64(fin);
  if (!ok) return Falla(error, "Routing network: the file cannot be written");
  return true;
}

void TRedMapa::Asigna(std::unique_ptr<uint8_t[]> registros, int32_t tamano, int32_t nodos,
                      std::vector<TCeldaNodos>&& celdas, double tolerancia, double tolerancia2, int datum) {
  // A network rebuilt in place waits for the search on the old one.
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  Vacia_Sin_Cerrojo();
  version_ = '6';
  // The speeds are read as they will be once saved: a fresh network must
  // route exactly as the one read back.
  factor_velocidad_ = red::Factor_Velocidad_V6;
  tolerancia2_ = tolerancia2;
  Registros = std::move(registros);
  nodos_ = nodos;
  tamano_registros_ = tamano;
  tolerancia_ = tolerancia;
  datum_fichero_ = datum_memoria_ = datum;
  for (auto& c : celdas) {
    auto p = std::make_unique<TCeldaNodos>();
    p->Min_X = c.Min_X;
    p->Min_Y = c.Min_Y;
    p->Max_X = c.Max_X;
    p->Max_Y = c.Max_Y;
    p->Primero = c.Primero;
    p->Ultimo = c.Ultimo;
    // Only the description of the cell is taken over. Its compressed size and block position stay
    // 0 until Graba() writes the blocks and sets them.
    p->Tamano_Crudo = c.Tamano_Crudo;
    p->Ordenada = c.Ordenada;
    celdas_.push_back(std::move(p));
  }
  celdas_indexadas_ = SIZE_MAX;
  Coordenadas.reset(new float[2 * size_t(std::max(nodos, 1))]());
  // Nothing is returned on a mismatch: the network is simply left empty.
  if (Indexa_Nodos(*this, nodos, false, tamano) != nodos) {
    Vacia_Sin_Cerrojo();
    return;
  }
  for (auto& c : celdas_)
    if (c->Primero >= 0 && c->Ultimo < nodos) c->Coordenadas(Coordenadas.get() + 2 * size_t(c->Primero), Tabla.get() + c->Primero);
}

// ------------------------------------------------------------------ container

bool TRedesMapa::Lee(TFicheroQOR& f, bool bajo_demanda, int datum, TCriticalSectionQOR* cerrojo_fichero,
                     DString& error) {
  Vacia();
  uint8_t b[12];
  if (f.Tamano64() - f.Posicion64() < 12 || !f.Lee_Bloque(b, 12)) return Falla(error, "Routing networks: cut short");
  const uint32_t magico = Lee_Campo<uint32_t>(b);
  const int32_t version = Lee_Campo<int32_t>(b + 4);
  const int32_t num = Lee_Campo<int32_t>(b + 8);
  if (magico != red::Magico_Redes) return Falla(error, "Routing networks: not a routing network");
  if (version < 0 || version > 2) return Falla(error, "Routing networks: unknown version");
  if (num < 1 || num > 2) return Falla(error, "Routing networks: bad number of networks");
  // Created only when there is none, so networks the owner supplied through Pon_Redes() keep their
  // own class.
  if (!detallada_) detallada_ = std::make_unique<TRedMapa>(1);
  // The detailed network is loaded by cells only if a main-road network accompanies it; on its own
  // it is read whole.
  bool ok = detallada_->Lee(f, bajo_demanda && num > 1, datum, cerrojo_fichero, error);
  // Without a complete first network the file is not at the start of the second, so reading cannot
  // go on.
  if (!ok) return false;
  if (num == 2) {
    if (!principal_) principal_ = std::make_unique<TRedMapa>(0);
    ok = principal_->Lee(f, bajo_demanda, datum, cerrojo_fichero, error);
    // Must come after the read, which sets its own value. 1e-05 square degrees is a radius of
    // about 0.003 degrees.
    principal_->Pon_Tolerancia2(red::Tolerancia2_Principal);
  }
  // From version 2 on, a 32-bit length and that many bytes follow the networks. They are skipped
  // unread, leaving the file after the whole section.
  if (version >= 2) {
    int32_t n = 0;
    if (f.Tamano64() - f.Posicion64() < 4 || !f.Lee_Bloque(&n, 4) || n < 0 || n > f.Tamano64() - f.Posicion64())
      return Falla(error, "Routing networks: trailing block cut short");
    f.Salta(n);
  }
  return ok;
}

bool TRedesMapa::Graba(TFicheroQOR& f, int metodo, DString& error) {
  // An empty main-road network is left out, because Lee_Cabecera() refuses a section without
  // cells.
  const bool dos = principal_ && principal_->Tiene_Datos();
  if (!detallada_) return Falla(error, "Routing networks: nothing to write");
  // Written as container version 1, which has no trailing block.
  bool ok = f.Graba_Sin_Signo(red::Magico_Redes) && f.Graba_Entero(1) && f.Graba_Entero(dos ? 2 : 1);
  if (!ok) return Falla(error, "Routing networks: the file cannot be written");
  ok = detallada_->Graba(f, metodo, error);
  if (ok && dos) ok = principal_->Graba(f, metodo, error);
  return ok;
}
