/*
 * Walks the nested chunks of a 3D Studio file level by level, each method handing the chunks it
 * knows to the next one down. One reader object carries the position, the model under construction
 * and the materials met so far, so a face group can take its colour only from a material that came
 * earlier in the file. Failures at any depth travel as an exception to the entry method, which
 * frees the partial model and returns null. On success the model passes to the caller.
 */
#include "Lector_3ds.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Fichero_qor.h"

// Lists are read straight into the model's arrays.
static_assert(std::endian::native == std::endian::little);
// Vertices and texture coordinates are read as one block, so padding would shift every record
// after the first.
static_assert(sizeof(T3DSVertice) == 12 && sizeof(T3DSCoordTex) == 8);

namespace {

// A diffuse material of the file.
struct TMaterial {
  DString Nombre;
  int32_t Color = kColor3DS_Blanco;
};

// Thrown by any failed read, seek, allocation or check: the read is abandoned.
struct TFallo3DS {};

struct TCabecera {
  uint16_t id;
  uint32_t longitud;
  int64_t fin;  // start plus length
};

// Exactly one of fichero_ and memoria_ is set, and pos_ counts from the start of the data for
// both. The file must already stand at base_ when Lee begins, since no seek is made for position
// 0.
class TLector3DS {
 public:
  TLector3DS(TFicheroQOR* f, int64_t base, int64_t tamano) : fichero_(f), base_(base), tamano_(tamano) {}
  TLector3DS(const uint8_t* m, int64_t tamano) : memoria_(m), tamano_(tamano) {}

  T3DSModelo* Lee();

 private:
  // The source, positions counted from the start of the data.
  void Lee_Bytes(void* destino, int64_t n);
  void Posiciona(int64_t pos);
  int64_t Posicion() const { return pos_; }

  // A chunk header at the current position; its length must cover the header
  // and end inside the parent.
  TCabecera Lee_Cabecera(int64_t fin_padre);
  uint16_t Lee_U16();

  void Principal(int64_t fin);
  void Editor(int64_t fin);
  void Objeto(int64_t fin);
  void Malla(int64_t fin, const char* nombre);
  void Material(int64_t fin);
  void Grupo_Material(T3DSMalla& m, const TCabecera& c);
  template <class T>
  T* Lista(int64_t fin, int32_t& num, size_t tam);

  T3DSMalla& Nueva_Malla();

  TFicheroQOR* fichero_ = nullptr;
  const uint8_t* memoria_ = nullptr;
  int64_t base_ = 0;
  int64_t tamano_ = 0;
  int64_t pos_ = 0;
  T3DSModelo* modelo_ = nullptr;
  int32_t capacidad_ = 0;
  std::vector<TMaterial> materiales_;
};

void TLector3DS::Lee_Bytes(void* destino, int64_t n) {
  // Comparing with what is left, rather than adding n to pos_, keeps a huge n from overflowing.
  if (n < 0 || n > tamano_ - pos_) throw TFallo3DS{};
  // An empty list comes here with a null destination.
  if (n == 0) return;
  if (memoria_) {
    std::memcpy(destino, memoria_ + pos_, size_t(n));
  } else if (!fichero_->Lee_Bloque(destino, n)) {
    throw TFallo3DS{};
  }
  pos_ += n;
}

void TLector3DS::Posiciona(int64_t pos) {
  if (pos < 0 || pos > tamano_) throw TFallo3DS{};
  if (pos == pos_) return;
  if (fichero_ && !fichero_->Posiciona64(base_ + pos)) throw TFallo3DS{};
  pos_ = pos;
}

uint16_t TLector3DS::Lee_U16() {
  uint16_t v;
  Lee_Bytes(&v, 2);
  return v;
}

TCabecera TLector3DS::Lee_Cabecera(int64_t fin_padre) {
  const int64_t inicio = Posicion();
  uint8_t b[6];
  Lee_Bytes(b, 6);
  TCabecera c;
  std::memcpy(&c.id, b, 2);
  std::memcpy(&c.longitud, b + 2, 4);
  // Summed in 64 bits, so a length near 4 GB cannot wrap round. An empty chunk at position 100 has
  // length 6 and ends at 106.
  c.fin = inicio + int64_t(c.longitud);
  // A length of 0 would never advance the loops.
  if (c.longitud < 6 || c.fin > fin_padre) throw TFallo3DS{};
  return c;
}

// Capacity goes 4, 8, 16 and so on. Growing may move the array, so a reference from one call must
// not be used after the next.
T3DSMalla& TLector3DS::Nueva_Malla() {
  if (modelo_->Num_Mallas == capacidad_) {
    const int32_t nueva = capacidad_ ? capacidad_ * 2 : 4;
    void* p = std::realloc(modelo_->Mallas, size_t(nueva) * sizeof(T3DSMalla));
    if (!p) throw TFallo3DS{};
    modelo_->Mallas = static_cast<T3DSMalla*>(p);
    capacidad_ = nueva;
  }
  T3DSMalla& m = modelo_->Mallas[modelo_->Num_Mallas++];
  // Null pointers and zero counts let Libera_3DS free a mesh whose reading broke off halfway.
  std::memset(&m, 0, sizeof m);
  m.Color = kColor3DS_Blanco;
  return m;
}

T3DSModelo* TLector3DS::Lee() {
  modelo_ = static_cast<T3DSModelo*>(std::calloc(1, sizeof(T3DSModelo)));
  if (!modelo_) return nullptr;
  try {
    // The outermost chunk may end before the data does; bytes after it are not looked at.
    const TCabecera c = Lee_Cabecera(tamano_);
    if (c.id != 0x4D4D) throw TFallo3DS{};
    Principal(c.fin);
  } catch (const TFallo3DS&) {
    Libera_3DS(modelo_);
    return nullptr;
  } catch (const std::bad_alloc&) {
    Libera_3DS(modelo_);
    return nullptr;
  }
  return modelo_;
}

void TLector3DS::Principal(int64_t fin) {
  while (Posicion() < fin) {
    const TCabecera c = Lee_Cabecera(fin);
    if (c.id == 0x3D3D) Editor(c.fin);
    // Skips unknown chunks and whatever a handler left unread, so each turn starts on the next
    // sibling's header.
    Posiciona(c.fin);
  }
}

void TLector3DS::Editor(int64_t fin) {
  while (Posicion() < fin) {
    const TCabecera c = Lee_Cabecera(fin);
    if (c.id == 0x4000)
      Objeto(c.fin);
    else if (c.id == 0xAFFF)
      Material(c.fin);
    Posiciona(c.fin);
  }
}

void TLector3DS::Objeto(int64_t fin) {
  // At most 15 characters; the bytes after the 16th are met as chunks.
  char nombre[16] = {};
  for (int i = 0; i < 16; ++i) {
    if (Posicion() >= fin) throw TFallo3DS{};
    Lee_Bytes(&nombre[i], 1);
    if (nombre[i] == 0) break;
  }
  nombre[15] = 0;
  while (Posicion() < fin) {
    const TCabecera c = Lee_Cabecera(fin);
    if (c.id == 0x4100) Malla(c.fin, nombre);
    Posiciona(c.fin);
  }
}

// Takes the record count and allocates the array, leaving the position on the first record for the
// caller to read. tam is the record size in the file, which for faces (8 bytes) is less than
// sizeof(T): 100 faces need 800 bytes between the count and the chunk's end, or the read fails. A
// count of 0 gives null.
template <class T>
T* TLector3DS::Lista(int64_t fin, int32_t& num, size_t tam) {
  if (fin - Posicion() < 2) throw TFallo3DS{};
  const uint16_t n = Lee_U16();
  if (int64_t(n) * int64_t(tam) > fin - Posicion()) throw TFallo3DS{};
  num = 0;
  if (n == 0) return nullptr;
  T* p = static_cast<T*>(std::malloc(size_t(n) * sizeof(T)));
  if (!p) throw TFallo3DS{};
  num = n;
  return p;
}

// The list handlers leave the position after their records, not at their
// chunk's end: the face list holds its material groups after the faces, and
// they are met here as further chunks of the mesh.
void TLector3DS::Malla(int64_t fin, const char* nombre) {
  T3DSMalla& m = Nueva_Malla();
  // Copies all 16 bytes, so nombre must point to a full buffer, as Objeto's is.
  std::memcpy(m.Nombre, nombre, sizeof m.Nombre);
  while (Posicion() < fin) {
    const TCabecera c = Lee_Cabecera(fin);
    switch (c.id) {
      case 0x4110: {
        // A repeated list replaces the earlier one. The pointer is cleared before Lista, which may
        // throw, so that Libera_3DS does not free the old block again.
        std::free(m.Vertices);
        m.Vertices = nullptr;
        m.Vertices = Lista<T3DSVertice>(c.fin, m.Num_Vertices, 12);
        Lee_Bytes(m.Vertices, int64_t(m.Num_Vertices) * 12);
        break;
      }
      case 0x4120: {
        std::free(m.Caras);
        m.Caras = nullptr;
        m.Caras = Lista<T3DSCara>(c.fin, m.Num_Caras, 8);
        if (m.Num_Caras > 0) {
          // Faces also hold a colour in memory, so their file records pass through a buffer. Face
          // 2 comes from v[8] to v[11].
          std::vector<uint16_t> v(size_t(m.Num_Caras) * 4);
          Lee_Bytes(v.data(), int64_t(v.size()) * 2);
          for (int32_t i = 0; i < m.Num_Caras; ++i) {
            T3DSCara& f = m.Caras[i];
            f.a = v[4 * i];
            f.b = v[4 * i + 1];
            f.c = v[4 * i + 2];
            f.flags = v[4 * i + 3];
            f.Color = kColor3DS_Blanco;
          }
        }
        break;
      }
      case 0x4130:
        Grupo_Material(m, c);
        break;
      case 0x4140: {
        std::free(m.Coord_Tex);
        m.Coord_Tex = nullptr;
        m.Coord_Tex = Lista<T3DSCoordTex>(c.fin, m.Num_Coord_Tex, 8);
        Lee_Bytes(m.Coord_Tex, int64_t(m.Num_Coord_Tex) * 8);
        break;
      }
      case 0x4160:
        if (c.fin - Posicion() < 48) throw TFallo3DS{};
        Lee_Bytes(m.Matriz, 48);
        m.Hay_Matriz = 1;
        break;
      default:
        Posiciona(c.fin);
    }
  }
  // Checked once the whole mesh is read, because the vertex list may follow the faces.
  for (int32_t i = 0; i < m.Num_Caras; ++i) {
    const T3DSCara& f = m.Caras[i];
    if (f.a >= m.Num_Vertices || f.b >= m.Num_Vertices || f.c >= m.Num_Vertices) throw TFallo3DS{};
  }
}

// The data holds a NUL-terminated material name, a 16-bit count and that many face indices. With
// the name RED the NUL is at 3, the count at 4 and the indices from 6, so two of them need 10
// bytes. An unknown material leaves the faces as they are.
void TLector3DS::Grupo_Material(T3DSMalla& m, const TCabecera& c) {
  std::string d(size_t(c.longitud - 6), '\0');
  Lee_Bytes(d.data(), int64_t(d.size()));
  const size_t nul = d.find('\0');
  if (nul == std::string::npos || d.size() - nul - 1 < 2) throw TFallo3DS{};
  uint16_t n;
  std::memcpy(&n, d.data() + nul + 1, 2);
  const size_t datos = nul + 3;
  if (size_t(n) * 2 > d.size() - datos) throw TFallo3DS{};
  // Cut to the same length as the stored names, or a long one would not match.
  const std::string nombre = d.substr(0, std::min<size_t>(nul, kMax_Nombre_Material_3DS));
  for (const TMaterial& mat : materiales_) {
    if (nombre == mat.Nombre.Texto()) {
      for (uint16_t i = 0; i < n; ++i) {
        uint16_t k;
        std::memcpy(&k, d.data() + datos + 2 * i, 2);
        // Num_Caras is 0 while no face list has been read, so this test also covers a missing
        // array.
        if (k < m.Num_Caras) m.Caras[k].Color = mat.Color;
      }
      break;
    }
  }
  Posiciona(c.fin);
}

// Sub-chunks other than the name and the colours are not skipped but entered
// (the chunks nested in them are met as the material's own), so their
// lengths mean nothing here and are not checked; what they hold that is not
// a chunk can end the walk short of the material's end.
void TLector3DS::Material(int64_t fin) {
  TMaterial mat;
  bool con_color = false;
  while (fin - Posicion() >= 6) {
    const int64_t inicio = Posicion();
    uint8_t b[6];
    Lee_Bytes(b, 6);
    uint16_t id;
    uint32_t longitud;
    std::memcpy(&id, b, 2);
    std::memcpy(&longitud, b + 2, 4);
    if (id != 0xA000 && id != 0xA010 && id != 0xA020 && id != 0xA030) continue;
    // Back to the header, so that Lee_Cabecera checks the length of a chunk whose data will be
    // used.
    Posiciona(inicio);
    const TCabecera c = Lee_Cabecera(fin);
    if (c.id == 0xA000) {
      std::string d(size_t(c.longitud - 6), '\0');
      Lee_Bytes(d.data(), int64_t(d.size()));
      const size_t nul = std::min(d.find('\0'), d.size());
      mat.Nombre.Asigna_Texto(d.substr(0, std::min<size_t>(nul, kMax_Nombre_Material_3DS)).c_str());
    } else if (c.id == 0xA020 && c.longitud >= 15 && c.longitud <= 49) {
      uint8_t d[43];
      Lee_Bytes(d, c.longitud - 6);
      // The colour is taken from a nested chunk 0x0011: two id bytes, four length bytes, then red,
      // green and blue at 6, 7 and 8, hence the minimum outer length of 15. Bytes 0x10, 0x20 and
      // 0x30 give 0x302010.
      if (d[0] == 0x11 && d[1] == 0x00) {
        mat.Color = int32_t(d[6]) | int32_t(d[7]) << 8 | int32_t(d[8]) << 16;
        con_color = true;
      }
    }
    Posiciona(c.fin);
  }
  // Up to five bytes may be left over, since the loop stops when no header fits.
  Posiciona(fin);
  if (con_color && !mat.Nombre.Es_Vacia()) materiales_.push_back(std::move(mat));
}

}  // namespace

T3DSModelo* Lee_3DS(void* fuente, int tipo, int64_t tamano) {
  if (!fuente || tamano < 0) return nullptr;
  if (tipo == k3DS_Memoria) return TLector3DS(static_cast<const uint8_t*>(fuente), tamano).Lee();
  if (tipo == k3DS_Fichero) {
    auto* f = static_cast<TFicheroQOR*>(fuente);
    const int64_t base = f->Posicion64();
    if (base < 0) return nullptr;
    return TLector3DS(f, base, tamano).Lee();
  }
  return nullptr;
}

void Libera_3DS(T3DSModelo* modelo) {
  if (!modelo) return;
  for (int32_t i = modelo->Num_Mallas - 1; i >= 0; --i) {
    T3DSMalla& m = modelo->Mallas[i];
    // Lists that were not read are null, which free accepts.
    std::free(m.Caras);
    std::free(m.Vertices);
    std::free(m.Coord_Tex);
  }
  std::free(modelo->Mallas);
  std::free(modelo);
}
