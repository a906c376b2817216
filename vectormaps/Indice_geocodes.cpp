/*
 * Stores and searches an index of places and streets: fixed-size area records, a directory of
 * block descriptors, and blocks of street entries. Lee or Construye fills it and Graba writes it.
 * A search turns a place into its route of parent areas, uses the directory keys to pass over
 * blocks, and walks the entries of those left. Blocks are either all inflated in inflados_ or, on
 * demand, read one at a time into bloque_, so a pointer from Bloque lasts only until another block
 * is loaded or Libera_Bloque runs. Reading, building, writing and the two outer searches hold
 * cerrojo_, which is recursive.
 */
#include "Indice_geocodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Fichero_qor.h"
#include "Red_mapa.h"
#include "Thread_qor.h"
#include "Xml_qor.h"
#include "Zip_qor.h"

namespace {

// The most bytes zlib gives back for one stored byte.
constexpr int64_t kMaximo_Inflado = 1032;

// Copies instead of casting the pointer, because entries have odd lengths and their fields may lie
// at unaligned addresses. The bytes are taken in the machine's own order.
template <class T>
T Campo(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Pon_Campo(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

int64_t Restantes_Indice(TFicheroQOR& f) { return f.Tamano64() - f.Posicion64(); }

// Texts stored by older writers may be Windows-1252.
std::string Utf8(const char* p, size_t n) {
  DString d;
  d.Asigna_N(p, int(n));
  A_UTF8(d);
  return d.Texto();
}

// Folds ASCII letters only, whatever the locale; bytes of accented letters compare as they are.
// The result is 0 to 255, so those bytes sort after ASCII even where char is signed.
int Mayuscula(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? u - 32 : u;
}

// Case-insensitive over the shorter of the two texts.
int Compara_Corto(const char* a, int la, const char* b, int lb) {
  // A text and its prefix therefore compare as equal: "mad" against "Madrid" gives 0, and an empty
  // text equals anything. Callers that need a full match must check the lengths too.
  const int n = std::min(la, lb);
  for (int i = 0; i < n; ++i) {
    const int x = Mayuscula(a[i]), y = Mayuscula(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string Recorta(const std::string& t) {
  const size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// Splits the typed text at its first comma into place and street: "Madrid, Calle Mayor 12" gives
// Localidad "Madrid", Calle "Calle Mayor" and Numero 12. Without a comma the whole text is the
// place. Null counts as empty.
void Lee_Consulta_Lugar(const char* texto, TGeoCode& consulta) {
  consulta.Vacia();
  consulta.Localidad.Vacia();
  consulta.Calle.Vacia();
  const std::string t = texto ? texto : "";
  const size_t coma = t.find(',');
  consulta.Localidad = Recorta(t.substr(0, coma)).c_str();
  if (coma == std::string::npos) return;
  std::string calle = Recorta(t.substr(coma + 1));
  // A trailing number is the house number.
  const size_t blanco = calle.find_last_of(" \t");
  // The blank plus at most five digits: this keeps the number within 99999, and a longer one stays
  // in the street name. A street that is just "12" has no blank and stays a name.
  if (blanco != std::string::npos && blanco + 1 < calle.size() &&
      calle.find_first_not_of("0123456789", blanco + 1) == std::string::npos && calle.size() - blanco <= 6) {
    consulta.Numero = std::atoi(calle.c_str() + blanco + 1);
    calle = Recorta(calle.substr(0, blanco));
  }
  consulta.Calle = calle.c_str();
}

TIndiceGeoCodesMPVF::TIndiceGeoCodesMPVF(TRedMapa* red) : red_(red), tipos_(100, 100) {}

TIndiceGeoCodesMPVF::~TIndiceGeoCodesMPVF() = default;

// Counts the four byte buffers in use, not the street type texts.
int64_t TIndiceGeoCodesMPVF::Memoria() const {
  return int64_t(areas_.size() + directorio_.size() + inflados_.size() + bloque_.size());
}

std::string TIndiceGeoCodesMPVF::Nombre_Area(int i) const {
  if (i < 0 || i >= num_areas_) return {};
  const char* n = reinterpret_cast<const char*>(Area(i));
  // The name field may be full with no terminator, so its length is bounded.
  return Utf8(n, strnlen(n, geocodes::Largo_Nombre_Area));
}

// ---------------------------------------------------------------------------
// Reading and writing

bool TIndiceGeoCodesMPVF::Lee(TFicheroQOR& f, bool bajo_demanda, int, TCriticalSectionQOR* cerrojo_fichero) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const int64_t inicio = f.Posicion64();
  bloque_.clear();
  bloque_leido_ = -1;
  inflados_.clear();
  fichero_ = nullptr;
  if (Restantes_Indice(f) < 4) return false;
  const int32_t version = f.Lee_Entero();
  if (version >= 3 || version < 0) return false;
  // Files below version 2 carry no compression mode, and mode 1 is taken for them.
  modo_ = 1;
  if (version >= 2) modo_ = f.Lee_Entero();
  // The rest of the header: three sizes, the mark byte, four skipped bytes and five counts.
  if (Restantes_Indice(f) < 12 + 1 + 4 + 20) return false;
  bytes_entrada_ = f.Lee_Entero();
  bytes_descriptor_ = f.Lee_Entero();
  bytes_area_ = f.Lee_Entero();
  if (bytes_descriptor_ != geocodes::Bytes_Descriptor) return false;
  // The fields of an area record are at fixed offsets up to 100 bytes.
  if (bytes_area_ < geocodes::Bytes_Area || bytes_area_ > 1 << 16) return false;
  if (uint8_t(f.Lee_Char()) != geocodes::Marca) return false;
  f.Salta(4);
  num_cadenas_ = f.Lee_Entero();
  num_areas_ = f.Lee_Entero();
  cuenta_c_ = f.Lee_Entero();
  num_bloques_ = f.Lee_Entero();
  bytes_bloques_ = f.Lee_Entero();
  // Clears the counts together with the tables, so that later searches on a rejected index find no
  // areas or blocks instead of reading beyond empty buffers.
  const auto mal = [this] {
    num_cadenas_ = num_areas_ = num_bloques_ = bytes_bloques_ = 0;
    areas_.clear();
    directorio_.clear();
    inflados_.clear();
    tipos_.Vacia();
    return false;
  };
  // Every count must fit the bytes left: a string takes at least 3 bytes.
  if (num_cadenas_ < 0 || num_areas_ < 0 || num_bloques_ < 0 || bytes_bloques_ < 0) return mal();
  if (int64_t(num_cadenas_) * 3 > Restantes_Indice(f)) return mal();
  tipos_.Vacia();
  for (int32_t i = 0; i < num_cadenas_; ++i) {
    DString s;
    if (Restantes_Indice(f) < 3 || !f.Lee_DString(s) || f.Fin_Fichero()) return mal();
    A_UTF8(s);
    tipos_.Nuevo_Elem() = s;
  }
  // The products are made in 64 bits, since two valid 32-bit values from the file can multiply
  // beyond 32 bits.
  const int64_t bytes_areas = int64_t(num_areas_) * bytes_area_;
  const int64_t bytes_dir = int64_t(num_bloques_) * bytes_descriptor_;
  if (bytes_areas + bytes_dir > Restantes_Indice(f)) return mal();
  areas_.assign(size_t(bytes_areas), 0);
  directorio_.assign(size_t(bytes_dir), 0);
  if ((bytes_areas > 0 && !f.Lee_Bloque(areas_.data(), bytes_areas)) ||
      (bytes_dir > 0 && !f.Lee_Bloque(directorio_.data(), bytes_dir)))
    return mal();
  // The directory must describe blocks inside the section and inside the
  // inflated image.
  const int64_t inicio_bloques = f.Posicion64();
  const int64_t disponibles = Restantes_Indice(f);
  int64_t fin = 0, necesario = 0;
  for (int32_t i = 0; i < num_bloques_; ++i) {
    const uint8_t* d = Descriptor(i);
    // The two offsets have different origins: the one at 16 counts from the start of the inflated
    // image, the one at 20 from the first compressed block in the file.
    const int64_t desplazamiento = Campo<int32_t>(d + 16), comp = Campo<int32_t>(d + 20);
    const int64_t inflado = Campo<int32_t>(d + 24), comprimido = Campo<int32_t>(d + 28);
    const int32_t entradas = Campo<int32_t>(d + 32);
    if (desplazamiento < 0 || comp < 0 || inflado < 0 || comprimido < 0 || entradas < 0) return mal();
    if (comp + comprimido > disponibles || desplazamiento + inflado > bytes_bloques_) return mal();
    // zlib inflates at most 1032 bytes from one: a larger size is damage,
    // and would have a few bytes of file ask for gigabytes of memory.
    if (inflado > comprimido * kMaximo_Inflado + 64) return mal();
    fin = std::max(fin, comp + comprimido);
    necesario += inflado;
  }
  // Blocks that fit one by one may still overlap: with an image of 1000 bytes, two blocks of 600
  // at 0 and 400 both fit, but their sum of 1200 is refused here. This also limits the memory
  // Lee_Bloques asks for.
  if (necesario > bytes_bloques_) return mal();
  inicio_bloques_ = inicio_bloques;
  fin_bloques_ = inicio_bloques + fin;
  bajo_demanda_ = bajo_demanda;
  if (bajo_demanda) {
    // The file is kept by pointer and not owned: it must stay open for as long as blocks are read
    // on demand. The lock guards its position against other users of the same file.
    fichero_ = &f;
    cerrojo_fichero_ = cerrojo_fichero;
    // Steps over the blocks, so that the file is left at the end of the section just as when they
    // are read at once. The section size below depends on it.
    f.Posiciona64(fin_bloques_);
  } else if (!Lee_Bloques(f, inicio_bloques)) {
    return mal();
  }
  tamano_seccion_ = int32_t(f.Posicion64() - inicio);
  return true;
}

// Inflates the blocks one after another in directory order. Bloque later finds them by the image
// offset of their descriptor, so the directory must list them in image order without gaps, as
// Construye lays them out.
bool TIndiceGeoCodesMPVF::Lee_Bloques(TFicheroQOR& f, int64_t inicio) {
  // Room for the blocks the directory describes, which bounds it by the
  // file's bytes, not for the count the header declares.
  int64_t necesario = 0;
  for (int32_t i = 0; i < num_bloques_; ++i)
    if (Campo<int32_t>(Descriptor(i) + 28) > 0) necesario += Campo<int32_t>(Descriptor(i) + 24);
  inflados_.assign(size_t(std::min<int64_t>(necesario, bytes_bloques_)), 0);
  int64_t suma = 0;
  std::vector<uint8_t> comprimido;
  for (int32_t i = 0; i < num_bloques_; ++i) {
    const uint8_t* d = Descriptor(i);
    const int32_t tam_comp = Campo<int32_t>(d + 28);
    const int32_t inflado = Campo<int32_t>(d + 24);
    if (tam_comp <= 0) continue;
    if (suma + inflado > int64_t(inflados_.size())) return false;
    comprimido.resize(size_t(tam_comp));
    if (!f.Posiciona64(inicio + Campo<int32_t>(d + 20)) || !f.Lee_Bloque(comprimido.data(), tam_comp)) return false;
    // Goes in as the room available and comes back as the size obtained; a block that inflates to
    // another size than its descriptor tells is refused.
    int largo = inflado;
    if (!Descomprime_Memoria(modo_, comprimido.data(), tam_comp, inflados_.data() + suma, largo) ||
        largo != inflado)
      return false;
    suma += inflado;
  }
  f.Posiciona64(fin_bloques_);
  return true;
}

// Builds the same tables that Lee fills, with the blocks left uncompressed in inflados_. The order
// of the input is not checked: the searches need blocks and streets sorted by route and then by
// name, because a block is known by its first street alone.
void TIndiceGeoCodesMPVF::Construye(const std::vector<std::string>& tipos_calle,
                                     const std::vector<TAreaGeoCode>& areas,
                                     const std::vector<std::vector<TCalleGeoCode>>& bloques) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  tipos_.Vacia();
  for (const auto& t : tipos_calle) tipos_.Nuevo_Elem() = t.c_str();
  num_cadenas_ = int32_t(tipos_calle.size());
  bytes_area_ = geocodes::Bytes_Area;
  num_areas_ = int32_t(areas.size());
  areas_.assign(areas.size() * geocodes::Bytes_Area, 0);
  for (size_t i = 0; i < areas.size(); ++i) {
    uint8_t* a = areas_.data() + i * geocodes::Bytes_Area;
    // Copies at most one byte less than the field, so that the zero fill leaves a terminator.
    std::memcpy(a, areas[i].Nombre.data(), std::min<size_t>(areas[i].Nombre.size(), geocodes::Largo_Nombre_Area - 1));
    Pon_Campo(a + 80, areas[i].Tipo);
    Pon_Campo(a + 82, areas[i].Padre);
    Pon_Campo(a + 84, areas[i].Min_X);
    Pon_Campo(a + 88, areas[i].Min_Y);
    Pon_Campo(a + 92, areas[i].Max_X);
    Pon_Campo(a + 96, areas[i].Max_Y);
  }
  num_bloques_ = int32_t(bloques.size());
  directorio_.assign(bloques.size() * geocodes::Bytes_Descriptor, 0);
  inflados_.clear();
  comprimidos_.clear();
  for (size_t b = 0; b < bloques.size(); ++b) {
    const size_t desplazamiento = inflados_.size();
    for (const TCalleGeoCode& c : bloques[b]) {
      // The entry is a 16-byte header, 12 bytes per section and the name without terminator:
      // "Mayor" with two sections takes 16 + 24 + 5 = 45. The size is stored in 16 bits, so an
      // entry must not exceed 32767 bytes.
      const size_t tam = 16 + 12 * c.Tramos.size() + c.Nombre.size();
      const size_t p = inflados_.size();
      inflados_.resize(p + tam, 0);
      // Taken only after the resize, which may move the buffer and leave an older pointer
      // dangling.
      uint8_t* e = inflados_.data() + p;
      Pon_Campo(e, int16_t(tam));
      Pon_Campo(e + 2, int16_t(c.Tramos.size()));
      for (int k = 0; k < 4; ++k) Pon_Campo(e + 4 + 2 * k, c.Ruta[k]);
      Pon_Campo(e + 12, c.Tipo_Calle);
      for (size_t s = 0; s < c.Tramos.size(); ++s) {
        uint8_t* t = e + 16 + 12 * s;
        Pon_Campo(t, c.Tramos[s].Id_Carretera);
        Pon_Campo(t + 4, c.Tramos[s].Nodo);
        Pon_Campo(t + 8, c.Tramos[s].Primero);
        Pon_Campo(t + 10, c.Tramos[s].Fin);
      }
      std::memcpy(e + 16 + 12 * c.Tramos.size(), c.Nombre.data(), c.Nombre.size());
    }
    uint8_t* d = directorio_.data() + b * geocodes::Bytes_Descriptor;
    if (!bloques[b].empty()) {
      const TCalleGeoCode& primera = bloques[b].front();
      for (int k = 0; k < 4; ++k) Pon_Campo(d + 2 * k, primera.Ruta[k]);
      // The key holds just the first bytes of the name, and has no terminator when they fill it;
      // Clave_Bloque bounds its length for that reason.
      std::memcpy(d + 8, primera.Nombre.data(), std::min<size_t>(primera.Nombre.size(), geocodes::Largo_Clave));
    }
    // The file position at 20 and the compressed size at 28 stay 0 here, as they are known only
    // once Graba has compressed the block.
    Pon_Campo(d + 16, int32_t(desplazamiento));
    Pon_Campo(d + 24, int32_t(inflados_.size() - desplazamiento));
    Pon_Campo(d + 32, int32_t(bloques[b].size()));
  }
  bytes_bloques_ = int32_t(inflados_.size());
  bajo_demanda_ = false;
  fichero_ = nullptr;
  bloque_.clear();
  bloque_leido_ = -1;
}

bool TIndiceGeoCodesMPVF::Graba(TFicheroQOR& f, int modo_compresion) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const int64_t inicio = f.Posicion64();
  modo_ = modo_compresion;
  bool ok = f.Graba_Entero(geocodes::Version) && f.Graba_Entero(modo_compresion) &&
            f.Graba_Entero(geocodes::Bytes_Cabecera_Entrada) && f.Graba_Entero(geocodes::Bytes_Descriptor) &&
            f.Graba_Entero(bytes_area_) && f.Graba_Char(char(geocodes::Marca)) && f.Graba_Entero(0) &&
            f.Graba_Entero(tipos_.Num_Elems()) && f.Graba_Entero(num_areas_) && f.Graba_Entero(cuenta_c_) &&
            f.Graba_Entero(num_bloques_) && f.Graba_Entero(bytes_bloques_);
  for (int i = 0; ok && i < tipos_.Num_Elems(); ++i) ok = f.Graba_Texto(tipos_.Elem(i).Texto());
  if (ok && !areas_.empty()) ok = f.Graba_Bloque(areas_.data(), int64_t(areas_.size()));
  // The directory is written twice: here to take its place before the blocks, and again at the
  // end, when the positions and compressed sizes are known.
  const int64_t posicion_directorio = f.Posicion64();
  if (ok && !directorio_.empty()) ok = f.Graba_Bloque(directorio_.data(), int64_t(directorio_.size()));
  int32_t suma = 0;
  for (int32_t i = 0; ok && i < num_bloques_; ++i) {
    uint8_t* d = directorio_.data() + size_t(i) * geocodes::Bytes_Descriptor;
    int32_t tamano = 0, entradas = 0;
    // Must come before the two stores below: on demand, Bloque finds the block through the
    // position and size this descriptor still holds.
    const uint8_t* b = Bloque(i, tamano, entradas);
    Pon_Campo(d + 20, suma);
    Pon_Campo(d + 28, int32_t(0));
    // A block without entries adds no bytes to the file and keeps compressed size 0, which
    // Lee_Bloques skips.
    if (entradas < 1 || b == nullptr) continue;
    int comprimido = 0;
    std::unique_ptr<uint8_t[]> z(Comprime_Memoria(modo_compresion, b, tamano, comprimido));
    if (!z) {
      ok = false;
      break;
    }
    ok = f.Graba_Bloque(z.get(), comprimido);
    Pon_Campo(d + 28, int32_t(comprimido));
    // Positions are the running sum of compressed sizes: blocks of 300 and 200 bytes get positions
    // 0 and 300.
    suma += comprimido;
  }
  Libera_Bloque();
  if (!ok) return false;
  const int64_t fin = f.Posicion64();
  if (!directorio_.empty())
    ok = f.Posiciona64(posicion_directorio) && f.Graba_Bloque(directorio_.data(), int64_t(directorio_.size()));
  // Returns to the end even if the directory could not be rewritten, so that whatever follows is
  // not written over the blocks.
  ok = f.Posiciona64(fin) && ok;
  tamano_seccion_ = int32_t(fin - inicio);
  return ok;
}

// ---------------------------------------------------------------------------
// Blocks and keys

const uint8_t* TIndiceGeoCodesMPVF::Bloque(int i, int32_t& tamano, int32_t& entradas) {
  // The size stays 0 unless a block is handed out, but the entry count is set from the descriptor
  // even when the result is null, so callers must test the pointer.
  tamano = entradas = 0;
  if (i < 0 || i >= num_bloques_) return nullptr;
  const uint8_t* d = Descriptor(i);
  const int32_t desplazamiento = Campo<int32_t>(d + 16);
  const int32_t inflado = Campo<int32_t>(d + 24);
  const int32_t comprimido = Campo<int32_t>(d + 28);
  entradas = Campo<int32_t>(d + 32);
  if (!bajo_demanda_) {
    if (desplazamiento < 0 || inflado < 0 || size_t(desplazamiento) + size_t(inflado) > inflados_.size())
      return nullptr;
    tamano = inflado;
    return inflados_.data() + desplazamiento;
  }
  // Repeated requests for the same block need no file access.
  if (bloque_leido_ == i) {
    tamano = int32_t(bloque_.size());
    return bloque_.data();
  }
  Libera_Bloque();
  if (fichero_ == nullptr || comprimido <= 0 || inflado <= 0) return nullptr;
  std::vector<uint8_t> z(static_cast<size_t>(comprimido));
  {
    // The lock covers the seek and the read as a pair, since another user could move the file
    // position between them. Inflating works on private memory and is done after the lock is
    // released.
    TCriticalSectionQOREntra e(cerrojo_fichero_);
    if (!fichero_->Posiciona64(inicio_bloques_ + Campo<int32_t>(d + 20)) ||
        !fichero_->Lee_Bloque(z.data(), comprimido))
      return nullptr;
  }
  bloque_.assign(size_t(inflado), 0);
  int largo = inflado;
  if (!Descomprime_Memoria(modo_, z.data(), comprimido, bloque_.data(), largo) || largo != inflado) {
    Libera_Bloque();
    return nullptr;
  }
  bloque_leido_ = i;
  tamano = inflado;
  return bloque_.data();
}

// Gives the memory back by swapping with an empty vector, as clear would keep the capacity. When
// all blocks are in memory it does nothing, so callers need not ask which way is in use.
void TIndiceGeoCodesMPVF::Libera_Bloque() {
  if (!bajo_demanda_) return;
  std::vector<uint8_t>().swap(bloque_);
  bloque_leido_ = -1;
}

// The name in the key points into directorio_ and is not copied, so the key is good only while the
// directory stays unchanged. The index is not checked here.
TIndiceGeoCodesMPVF::TClave TIndiceGeoCodesMPVF::Clave_Bloque(int i) const {
  TClave k;
  const uint8_t* d = Descriptor(i);
  for (int j = 0; j < 4; ++j) k.Ruta[j] = Campo<int16_t>(d + 2 * j);
  k.Nombre = reinterpret_cast<const char*>(d + 8);
  k.Largo = int(strnlen(k.Nombre, geocodes::Largo_Clave));
  return k;
}

// Orders by route first and by name second. A result of 0 means equal over the shorter name, not
// the same street: "Alca" and "Alcala" tie, so a caller must allow for ties on either side.
int TIndiceGeoCodesMPVF::Compara(const TClave& a, const TClave& b) {
  for (int j = 0; j < 4; ++j)
    if (a.Ruta[j] != b.Ruta[j]) return a.Ruta[j] < b.Ruta[j] ? -1 : 1;
  return Compara_Corto(a.Nombre, a.Largo, b.Nombre, b.Largo);
}

// Gives the area and its parents, outermost first and filled from the right: area 7 with parent 3,
// whose parent is 0, gives {0, 0, 3, 7}. Above four levels the outermost are left out.
void TIndiceGeoCodesMPVF::Ruta_Area(int area, int16_t ruta[4]) const {
  int16_t cadena[4] = {0, 0, 0, 0};
  int n = 0;
  int a = area;
  // The chain ends at index 0 or below; four levels at most (a cycle stops there).
  while (a > 0 && a < num_areas_ && n < 4) {
    cadena[n++] = int16_t(a);
    a = Campo<int16_t>(Area(a) + 82);
  }
  for (int j = 0; j < 4; ++j) ruta[j] = 0;
  for (int j = 0; j < n; ++j) ruta[3 - j] = cadena[j];
}

// Hands the entries to f in turn, with their full size and number of sections, until f returns
// false. The lengths are checked before f is called, so f may read the header, the sections and
// the name without checks of its own.
template <class F>
void TIndiceGeoCodesMPVF::Recorre_Entradas(const uint8_t* bloque, int32_t tamano, int32_t entradas, F&& f) {
  int32_t p = 0;
  for (int32_t e = 0; e < entradas; ++e) {
    if (tamano - p < geocodes::Bytes_Cabecera_Entrada) return;
    const uint8_t* x = bloque + p;
    const int32_t largo = Campo<int16_t>(x);
    const int32_t tramos = Campo<int16_t>(x + 2);
    // A size that does not hold its own sections (or 0) ends the block.
    if (tramos < 0 || largo < 16 + 12 * tramos || largo > tamano - p) return;
    if (!f(x, largo, tramos)) return;
    p += largo;
  }
}

// The name is what the header and sections leave of the entry: 45 - 16 - 24 = 5 bytes. A type
// outside the table of street types gives the bare name.
std::string TIndiceGeoCodesMPVF::Texto_Calle(const uint8_t* entrada, int largo) const {
  const int tramos = Campo<int16_t>(entrada + 2);
  const int16_t tipo = Campo<int16_t>(entrada + 12);
  const char* nombre = reinterpret_cast<const char*>(entrada + 16 + 12 * tramos);
  const std::string n = Utf8(nombre, size_t(largo - 16 - 12 * tramos));
  if (tipo >= 0 && tipo < tipos_.Num_Elems()) return std::string(tipos_.Elem_Const(tipo).Texto()) + " " + n;
  return n;
}

// ---------------------------------------------------------------------------
// Searches

bool TIndiceGeoCodesMPVF::Busca_Lugares(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, int maximo,
                                        DString& letras) {
  // With no street typed, lists the places that agree with the typed text; with one, the place
  // must match exactly and its streets are searched by prefix. Matches are counted beyond the
  // maximum, and letras gathers the bytes that can follow what was typed.
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  bool marcas[256] = {};
  int coincidencias = 0;
  const char* calle = consulta.Calle.Texto();
  const char* lugar = consulta.Localidad.Texto();
  const int largo_lugar = int(std::strlen(lugar));
  const int largo_calle = int(std::strlen(calle));
  const auto anyade = [&](const char* nombre, int largo, int tecleado) {
    // Typed "Ma" with "Madrid" and "Malaga" marks 'd' and 'l'. A name no longer than the typed
    // text has no next byte, but still counts as a match.
    if (largo > tecleado) marcas[static_cast<unsigned char>(nombre[tecleado])] = true;
    ++coincidencias;
  };
  if (largo_calle == 0) {
    for (int i = 0; i < num_areas_; ++i) {
      const uint8_t* a = Area(i);
      if (Campo<int16_t>(a + 80) != geocodes::Tipo_Localidad) continue;
      const char* nombre = reinterpret_cast<const char*>(a);
      const int largo = int(strnlen(nombre, geocodes::Largo_Nombre_Area));
      if (largo == 0 || Compara_Corto(lugar, largo_lugar, nombre, largo) != 0) continue;
      if (resultados.Num_Elems() < maximo) {
        auto* g = new TGeoCode(consulta);
        g->Localidad = Utf8(nombre, size_t(largo)).c_str();
        g->Calle.Vacia();
        // An area has no point of its own, so the centre of its box stands for it.
        g->Coord.Longitud = (double(Campo<float>(a + 84)) + Campo<float>(a + 92)) / 2;
        g->Coord.Latitud = (double(Campo<float>(a + 88)) + Campo<float>(a + 96)) / 2;
        resultados.Inserta(g);
      }
      anyade(nombre, largo, largo_lugar);
    }
  } else {
    int lugar_encontrado = -1;
    for (int i = 0; i < num_areas_; ++i) {
      const uint8_t* a = Area(i);
      if (Campo<int16_t>(a + 80) != geocodes::Tipo_Localidad) continue;
      const char* nombre = reinterpret_cast<const char*>(a);
      const int largo = int(strnlen(nombre, geocodes::Largo_Nombre_Area));
      // Compares byte by byte, case included, unlike the prefix search above. The loop goes on
      // after a match, so the last of several equal names is taken.
      if (largo == largo_lugar && std::memcmp(nombre, lugar, size_t(largo)) == 0) lugar_encontrado = i;
    }
    if (lugar_encontrado < 0) return false;
    letras.Vacia();
    TClave buscada;
    Ruta_Area(lugar_encontrado, buscada.Ruta);
    buscada.Nombre = calle;
    buscada.Largo = largo_calle;
    for (int i = 0; i < num_bloques_; ++i) {
      // Keeps the blocks whose key range may hold the street: with keys "A", "G" and "P" under one
      // route, "M" keeps only the block of "G". Ties pass both tests, as a prefix may run over
      // several blocks.
      if (Compara(Clave_Bloque(i), buscada) > 0) continue;
      // The last block has no upper neighbour: its entries run to the end.
      if (i + 1 < num_bloques_ && Compara(Clave_Bloque(i + 1), buscada) < 0) continue;
      int32_t tamano = 0, entradas = 0;
      const uint8_t* b = Bloque(i, tamano, entradas);
      if (b == nullptr) continue;
      Recorre_Entradas(b, tamano, entradas, [&](const uint8_t* e, int largo, int tramos) {
        for (int j = 0; j < 4; ++j)
          if (Campo<int16_t>(e + 4 + 2 * j) != buscada.Ruta[j]) return true;
        const char* nombre = reinterpret_cast<const char*>(e + 16 + 12 * tramos);
        const int largo_nombre = largo - 16 - 12 * tramos;
        if (largo_nombre < largo_calle || Compara_Corto(nombre, largo_nombre, calle, largo_calle) != 0) return true;
        if (tramos == 0) return true;
        // The section of the house number: the only one, the one that holds
        // it, or else the first.
        int s = 0;
        for (int k = 0; tramos > 1 && k < tramos; ++k) {
          const uint8_t* t = e + 16 + 12 * k;
          // The range leaves out its end: with sections 1 to 50 and 50 to 99, number 50 belongs to
          // the second.
          if (Campo<int16_t>(t + 8) <= consulta.Numero && consulta.Numero < Campo<int16_t>(t + 10)) {
            s = k;
            break;
          }
        }
        if (resultados.Num_Elems() < maximo) {
          auto* g = new TGeoCode(consulta);
          g->Calle = Texto_Calle(e, largo).c_str();
          TPuntoCoord p;
          // Without a network, or when the node is not found, the result keeps the coordinates
          // copied from the query.
          if (red_ && red_->Punto_Nodo(Campo<int32_t>(e + 16 + 12 * s + 4), p)) {
            g->Coord.Longitud = p.Longitud;
            g->Coord.Latitud = p.Latitud;
          }
          resultados.Inserta(g);
        }
        anyade(nombre, largo_nombre, largo_calle);
        return true;
      });
    }
    Libera_Bloque();
  }
  for (int c = 1; c < 256; ++c)
    if (marcas[c]) letras.Anade_Caracter(char(c));
  // Too many matches give no partial list: 51 with a maximum of 50 empty the results, yet true is
  // returned and letras tells how the text can go on.
  if (coincidencias > maximo) resultados.Vacia();
  return coincidencias > 0;
}

// Looks up a road id among the streets of one route and gives its number range and street text. It
// neither locks nor frees the last block read; Direccion_Punto, its caller here, does both.
bool TIndiceGeoCodesMPVF::Busca_Calle_Id(const int16_t ruta[4], int32_t id, int16_t& primero, int16_t& fin,
                                         std::string& calle) {
  // The street name is not known, so two keys bracket the route: blocks that start at or after
  // alto, or whose successor starts at or before bajo, are passed over without being inflated.
  TClave bajo{{ruta[0], ruta[1], ruta[2], ruta[3]}, "AAAAAAAA", 8};
  TClave alto{{ruta[0], ruta[1], ruta[2], ruta[3]}, "ZZZZZZZZ", 8};
  bool hallado = false;
  for (int i = 0; i < num_bloques_ && !hallado; ++i) {
    if (Compara(Clave_Bloque(i), alto) >= 0) continue;
    if (i + 1 < num_bloques_ && Compara(Clave_Bloque(i + 1), bajo) <= 0) continue;
    int32_t tamano = 0, entradas = 0;
    const uint8_t* b = Bloque(i, tamano, entradas);
    if (b == nullptr) continue;
    Recorre_Entradas(b, tamano, entradas, [&](const uint8_t* e, int largo, int tramos) {
      // A block may begin or end with streets of the neighbouring places.
      for (int j = 0; j < 4; ++j)
        if (Campo<int16_t>(e + 4 + 2 * j) != ruta[j]) return true;
      for (int k = 0; k < tramos; ++k) {
        const uint8_t* t = e + 16 + 12 * k;
        if (Campo<int32_t>(t) != id) continue;
        primero = Campo<int16_t>(t + 8);
        fin = Campo<int16_t>(t + 10);
        calle = Texto_Calle(e, largo);
        hallado = true;
        // Ends the walk through this block, while hallado ends the loop over the blocks.
        return false;
      }
      return true;
    });
  }
  return hallado;
}

// Finds the address of a point on road id, where t is the fraction of the way along its number
// range. Being inside a place's box is not enough, as boxes can overlap: the first place in table
// order that also has the road among its streets is taken.
bool TIndiceGeoCodesMPVF::Direccion_Punto(const TPuntoCoord& c, int32_t id, double t, const char* calle,
                                          TGeoCode& resultado) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  bool ok = false;
  for (int i = 0; i < num_areas_ && !ok; ++i) {
    const uint8_t* a = Area(i);
    if (Campo<int16_t>(a + 80) != geocodes::Tipo_Localidad) continue;
    if (c.Longitud < Campo<float>(a + 84) || c.Longitud > Campo<float>(a + 92) || c.Latitud < Campo<float>(a + 88) ||
        c.Latitud > Campo<float>(a + 96))
      continue;
    int16_t ruta[4];
    Ruta_Area(i, ruta);
    int16_t primero = 0, fin = 0;
    std::string nombre_calle;
    if (!Busca_Calle_Id(ruta, id, primero, fin, nombre_calle)) continue;
    resultado.Localidad = Nombre_Area(i).c_str();
    // A street name given by the caller goes before the one in the index.
    if (calle && *calle)
      resultado.Calle = calle;
    else
      resultado.Calle = nombre_calle.c_str();
    // Written as a negation so that NaN also becomes 0; a plain t < 0 would let it through to the
    // integer conversion.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    // Interpolates between the ends of the range and drops the fraction: from 10 to 20 with t =
    // 0.25 gives 12.5, stored as 12. A range that runs downwards works the same way.
    resultado.Numero = int32_t((1 - t) * primero + t * fin);
    ok = true;
  }
  Libera_Bloque();
  return ok;
}
