/*
 * Decodes the first image of a GIF into a palette bitmap and encodes a palette bitmap as a GIF.
 * Reading loads the whole file into memory, walks its blocks to the first image descriptor, builds
 * the colour table, creates the picture and then lets the LZW decoder push finished rows into the
 * picture's memory. Writing builds the complete file in a byte vector, with the encoder pulling
 * pixels through a callback, and opens the target only when that vector is done. Decoder and
 * encoder share no state, but both must widen their codes at the same point in the stream.
 */
#include "Gif_ig.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Fichero_qor.h"

namespace {

// The longest string one LZW code of 12 bits can stand for.
constexpr int64_t kMax_Pixeles_Codigo = 4096;

// Bytes of the file; past the end 0xFF, as a read-ahead buffer would give.
class TLectorBytes {
 public:
  explicit TLectorBytes(std::vector<uint8_t> datos) : d_(std::move(datos)) {}
  bool Fin() const { return p_ >= d_.size(); }
  size_t Quedan() const { return d_.size() - std::min(p_, d_.size()); }
  uint8_t Byte() { return p_ < d_.size() ? d_[p_++] : (p_++, uint8_t(0xFF)); }
  // False when fewer than n bytes remain.
  bool Lee(uint8_t* b, size_t n) {
    if (d_.size() - std::min(p_, d_.size()) < n) {
      p_ = d_.size();
      return false;
    }
    std::memcpy(b, d_.data() + p_, n);
    p_ += n;
    return true;
  }
  // Stops after the zero length byte that ends the chain, or at the end of the data when that byte
  // is absent. A length reaching past the end just moves p_ beyond the size, which Fin and Quedan
  // allow for.
  void Salta_Subbloques() {
    for (;;) {
      if (Fin()) return;
      uint8_t n = Byte();
      if (n == 0) return;
      p_ += n;
    }
  }

 private:
  std::vector<uint8_t> d_;
  size_t p_ = 0;
};

// Holds the LZW state of one image: Decodifica asks Codigo for codes and gathers their pixels into
// a row, which Linea packs and stores. Through terminado, Linea tells Decodifica that there is no
// room for more rows.
struct TLectorGIF {
  TLectorBytes& in;
  TDibIG& imagen;
  int ancho = 0, alto = 0, bits = 0;
  int64_t stride = 0;
  bool entrelazado = false;
  int paso = 8, fila_p = 0, pasada = 0;
  int fila_mem = 0;  // the row iterator, from the last memory row down
  bool terminado = false;
  // Bit reader over the data sub-blocks.
  int bits_quedan = 0;
  uint32_t byte_actual = 0;
  int quedan_bloque = 0;

  // Gathers tam bits, lowest first, across byte and sub-block borders; returns -1 when the blocks
  // end or the data runs out at a block start. With bytes 0x8C 0x2D and tam 3 the codes are 4, 1
  // and 6: 0x8C is 10001100, so it gives 100, then 001, and its last bits 10 join the next byte's
  // lowest bit as 110.
  int Codigo(int tam) {
    int r = 0;
    for (int i = 0; i < tam; ++i) {
      if (bits_quedan == 0) {
        if (quedan_bloque == 0) {
          if (in.Fin()) return -1;
          quedan_bloque = in.Byte();
          if (quedan_bloque == 0 || in.Fin()) return -1;
        }
        byte_actual = in.Byte();
        --quedan_bloque;
        bits_quedan = 8;
      }
      r |= int(byte_actual & 1) << i;
      byte_actual >>= 1;
      --bits_quedan;
    }
    return r;
  }

  void Linea(uint8_t* linea, int n) {
    if (terminado) return;
    if (bits < 8) {
      // Packed in place: the packed bytes never overtake the values read.
      int por_byte = 8 / bits;
      for (int x = 0; x < n; x += por_byte) {
        uint8_t b = 0;
        for (int k = 0; k < por_byte; ++k) {
          // Places past the row's end fill the last byte with zero bits. At 4 bits the pixels 3
          // and 10 pack as 0x3A, the first in the high half.
          uint8_t v = x + k < n ? uint8_t(linea[x + k] & ((1 << bits) - 1)) : 0;
          b = uint8_t(b | v << (8 - bits * (k + 1)));
        }
        linea[x / por_byte] = b;
      }
    }
    const size_t bytes = size_t(std::min<int64_t>(stride, (int64_t(n) * bits + 7) / 8));
    int fila;
    if (!entrelazado) {
      if (fila_mem < 0) {
        terminado = true;
        return;
      }
      fila = fila_mem--;
    } else {
      if (fila_p >= alto) {
        terminado = true;
        return;
      }
      // Memory holds the bottom row first, so picture row fila_p lands at alto - 1 - fila_p.
      fila = alto - fila_p - 1;
      fila_p += paso;
      // Passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2; pasada keeps the step at 8
      // for the second one. For alto 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A loop is
      // needed because a low picture has passes without a row: alto 3 skips the one starting at 4.
      while (fila_p >= alto && paso > 1) {
        if (pasada++ > 0) paso /= 2;
        fila_p = paso / 2;
      }
    }
    std::memcpy(imagen.Bits() + int64_t(fila) * stride, linea, bytes);
  }

  void Decodifica() {
    const int s = in.Byte();
    if (s < 2 || s > 9) return;
    const int clear = 1 << s, fin = clear + 1, primero = clear + 2;
    // siguiente is the next free table slot and tope the first code that no longer fits in tam
    // bits. With s = 2 codes start at 3 bits; once slots 6 and 7 are filled, siguiente reaches
    // tope 8 and the width becomes 4.
    int tam = s + 1, siguiente = primero, tope = 1 << tam;
    std::vector<uint16_t> prefijo(4096, 0);
    // The stack has one slot more than the table: the unwinding loop stops at 4096 values and the
    // root value still follows.
    std::vector<uint8_t> sufijo(4096, 0), pila(4097);
    for (int i = 0; i < clear; ++i) sufijo[size_t(i)] = uint8_t(i);
    std::vector<uint8_t> linea(size_t(ancho) + 1);
    int n_linea = 0;
    auto pon = [&](uint8_t v) {
      linea[size_t(n_linea++)] = v;
      if (n_linea == ancho) {
        Linea(linea.data(), n_linea);
        n_linea = 0;
      }
    };
    int viejo = -1, primer_car = 0;
    for (;;) {
      if (terminado) break;
      int c = Codigo(tam);
      if (c < 0 || c == fin) break;
      if (c == clear) {
        tam = s + 1;
        siguiente = primero;
        tope = 1 << tam;
        // Clear codes may follow one another. The first other code has no previous string to
        // extend, so it adds no table entry.
        do c = Codigo(tam);
        while (c == clear);
        if (c < 0 || c == fin) break;
        if (c >= siguiente) c = 0;
        viejo = primer_car = c;
        pon(uint8_t(c));
        continue;
      }
      if (viejo < 0) {  // a stream that does not start with a clear code
        if (c >= siguiente) c = 0;
        viejo = primer_car = c;
        pon(uint8_t(c));
        continue;
      }
      int sp = 0, codigo = c;
      // The code may name the entry about to be made, whose string is the previous one plus that
      // string's own first value. The value is pushed first because the stack is emptied from the
      // top.
      if (codigo >= siguiente) {
        pila[size_t(sp++)] = uint8_t(primer_car);
        codigo = viejo;
      }
      // The limit on sp also ends the walk when a damaged stream has made an entry that points to
      // itself.
      while (codigo >= primero && sp < 4096) {
        pila[size_t(sp++)] = sufijo[size_t(codigo)];
        codigo = prefijo[size_t(codigo)];
      }
      primer_car = sufijo[size_t(codigo)];
      pila[size_t(sp++)] = uint8_t(primer_car);
      // With 4096 entries the table stays as it is until a clear code, and the width remains 12.
      if (siguiente < tope && siguiente < 4096) {
        sufijo[size_t(siguiente)] = uint8_t(primer_car);
        prefijo[size_t(siguiente)] = uint16_t(viejo);
        ++siguiente;
      }
      viejo = c;
      if (siguiente >= tope && tam < 12) {
        tope <<= 1;
        ++tam;
      }
      while (sp > 0) pon(pila[size_t(--sp)]);
    }
    // A stream that ends inside a row still delivers the pixels it had.
    if (n_linea > 0) Linea(linea.data(), n_linea);
  }
};

}  // namespace

bool Lee_GIF(const char* nombre, TDibIG& imagen, DString& error) {
  imagen.Libera();
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    error.Asigna_Texto("Error opening gif:");
    error.Anade_Texto(nombre ? nombre : "");
    return false;
  }
  int64_t tam = f.Tamano64();
  std::vector<uint8_t> datos(size_t(std::max<int64_t>(tam, 0)));
  // A file that cannot be read is treated like an empty one and fails at the signature check
  // below.
  if (tam > 0 && !f.Lee_Bloque(datos.data(), tam)) datos.clear();
  f.Cierra();
  auto falla = [&](const char* texto) {
    imagen.Libera();
    error.Asigna_Texto(texto);
    error.Anade_Texto(nombre);
    return false;
  };
  TLectorBytes in(std::move(datos));
  uint8_t cab[13];
  if (!in.Lee(cab, 13) || std::memcmp(cab, "GIF8", 4) != 0) return falla("Error 2 opening gif");
  uint8_t tabla_global[768] = {}, tabla[768] = {};
  int n_global = 0;
  if (cab[10] & 0x80) {
    // The low three bits give the table size: 0 means 2 entries and 7 means 256.
    n_global = 2 << (cab[10] & 7);
    if (!in.Lee(tabla_global, size_t(n_global) * 3)) n_global = 0;
  }
  int transparente = -1;
  while (!in.Fin()) {
    const uint8_t bloque = in.Byte();
    if (bloque == 0x21) {
      const uint8_t etiqueta = in.Byte();
      if (etiqueta == 0xF9) {
        in.Byte();
        uint8_t g[4];
        // The index is kept beyond this block, as the extension comes before the image it applies
        // to.
        if (in.Lee(g, 4) && (g[0] & 1)) transparente = g[3];
      }
      in.Salta_Subbloques();
      continue;
    }
    if (bloque != 0x2C) break;
    uint8_t d[9];
    if (!in.Lee(d, 9)) break;
    const int ancho = d[4] | d[5] << 8, alto = d[6] | d[7] << 8;
    int n = n_global;
    std::memcpy(tabla, tabla_global, sizeof tabla);
    if (d[8] & 0x80) {
      n = 2 << (d[8] & 7);
      if (!in.Lee(tabla, size_t(n) * 3)) break;
    }
    // The code stream cannot give more pixels than its codes expand to (at
    // least 2 bits a code, at most 4096 pixels a code): a small file that
    // declares a huge picture would only reserve memory it never fills.
    if (int64_t(ancho) * alto > int64_t(in.Quedan()) * 4 * kMax_Pixeles_Codigo)
      return falla("Error 4 opening gif, the picture is larger than its data: ");
    // The bitmap takes 1, 4 or 8 bits, so a table of 8 colours goes into 4 bits and one of 32 into
    // 8.
    const int bits = n > 16 ? 8 : (n > 2 ? 4 : 1);
    uint32_t entradas[256] = {};
    for (int i = 0; i < n; ++i)
      entradas[i] = uint32_t(tabla[3 * i + 2]) | uint32_t(tabla[3 * i + 1]) << 8 | uint32_t(tabla[3 * i]) << 16;
    int num = n;
    if (transparente >= 0) {
      bool habia_blanco = false;
      for (int i = 0; i < n; ++i) habia_blanco |= entradas[i] == 0xFFFFFFu;
      entradas[transparente] = 0xFFFFFFu;
      for (int i = n; i < 256; ++i) entradas[i] = 0xFFFFFFu;
      if (!habia_blanco) entradas[255] = 0xFFFFFFu;
      num = 256;
    }
    if (!imagen.Crea(ancho, alto, bits, num, n > 0 || transparente >= 0 ? entradas : nullptr))
      return falla("Error 3 opening gif");
    imagen.Indice_Transparente = transparente;
    TLectorGIF l{in, imagen};
    l.ancho = ancho;
    l.alto = alto;
    l.bits = bits;
    l.stride = Bytes_Fila_DIB(ancho, bits);
    l.entrelazado = (d[8] & 0x40) != 0;
    l.fila_mem = alto - 1;
    l.Decodifica();
    break;  // the first image only
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

constexpr int kHash = 5003, kMaxBits = 12, kMaxCodigo = 4096;

// Packs LZW codes into sub-blocks at the end of out. The dictionary is an open-addressed hash
// table: htab holds the key, or -1 for an empty slot, and codigos the code at the same position.
struct TEscritorGIF {
  std::vector<uint8_t>& out;
  std::vector<uint8_t> bloque;
  uint32_t acumulador = 0;
  int bits_acum = 0;
  int tam = 0, tam_inicial = 0, limite = 0;
  int clear = 0, fin = 0, libre = 0;
  bool flag_clear = false;
  int htab[kHash];
  int codigos[kHash];

  explicit TEscritorGIF(std::vector<uint8_t>& o) : out(o) {}

  void Byte(uint8_t b) {
    bloque.push_back(b);
    // A sub-block's length has to fit in one byte, so the block goes out at 254 bytes, below the
    // limit of 255.
    if (bloque.size() >= 254) Vacia();
  }
  void Vacia() {
    if (bloque.empty()) return;
    out.push_back(uint8_t(bloque.size()));
    out.insert(out.end(), bloque.begin(), bloque.end());
    bloque.clear();
  }
  void Codigo(int c) {
    acumulador &= (1u << bits_acum) - 1;
    acumulador |= uint32_t(c) << bits_acum;
    bits_acum += tam;
    while (bits_acum >= 8) {
      Byte(uint8_t(acumulador));
      acumulador >>= 8;
      bits_acum -= 8;
    }
    // The width changes after the code has gone out, because the decoder makes its entries one
    // code later. A clear code is thus still written at the old width.
    if (libre > limite || flag_clear) {
      if (flag_clear) {
        tam = tam_inicial;
        limite = (1 << tam) - 1;
        flag_clear = false;
      } else {
        ++tam;
        // libre stops at 4096, so at 12 bits it cannot exceed limite and the width stays put.
        limite = tam == kMaxBits ? kMaxCodigo : (1 << tam) - 1;
      }
    }
    if (c == fin) {
      while (bits_acum > 0) {
        Byte(uint8_t(acumulador));
        acumulador >>= 8;
        bits_acum -= 8;
      }
      Vacia();
    }
  }
  void Limpia_Hash() { std::fill(htab, htab + kHash, -1); }

  // Takes pixels from siguiente until it returns a negative value. e is the code of the longest
  // string matched so far; a pixel k either extends it to a known string or sends e and starts a
  // new string from k.
  template <class Siguiente>
  void Comprime(int c_min, Siguiente siguiente) {
    tam_inicial = c_min + 1;
    tam = tam_inicial;
    limite = (1 << tam) - 1;
    clear = 1 << c_min;
    fin = clear + 1;
    libre = clear + 2;
    Limpia_Hash();
    int e = siguiente();
    Codigo(clear);
    for (int k = siguiente(); k >= 0; k = siguiente()) {
      // Pixel and prefix share one integer without overlap, as e is below 4096: k = 5 and e = 300
      // give the key 20780 and the first slot 80 ^ 300 = 380. For pixels up to 255 that slot is
      // below 4096, inside the table.
      const int clave = (k << kMaxBits) + e;
      int i = (k << 4) ^ e;
      if (htab[i] == clave) {
        e = codigos[i];
        continue;
      }
      if (htab[i] >= 0) {
        // At most 4090 of the 5003 slots are filled and 5003 is prime, so the stepping reaches an
        // empty slot.
        const int d = i == 0 ? 1 : kHash - i;
        bool hallado = false;
        do {
          i -= d;
          if (i < 0) i += kHash;
          if (htab[i] == clave) {
            hallado = true;
            break;
          }
        } while (htab[i] >= 0);
        if (hallado) {
          e = codigos[i];
          continue;
        }
      }
      Codigo(e);
      if (libre < kMaxCodigo) {
        codigos[i] = libre++;
        htab[i] = clave;
      } else {
        // No codes are left, so the dictionary starts over; flag_clear makes Codigo return to the
        // first width once the clear code is written.
        Limpia_Hash();
        libre = clear + 2;
        flag_clear = true;
        Codigo(clear);
      }
      e = k;
    }
    Codigo(e);
    Codigo(fin);
  }
};

void Pon16(std::vector<uint8_t>& o, int v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}

}  // namespace

bool Graba_GIF(const char* nombre, const TDibIG& imagen) {
  if (!nombre || imagen.Vacio() || imagen.Bits_Por_Pixel() > 8 || !imagen.Bits()) return false;
  const int W = imagen.Ancho(), H = imagen.Alto(), b = imagen.Bits_Por_Pixel();
  if (W > 65535 || H > 65535) return false;
  std::vector<uint8_t> o;
  const char* firma = "GIF87a";
  o.insert(o.end(), firma, firma + 6);
  Pon16(o, W);
  Pon16(o, H);
  // Table flag, colour depth and table size; the last two are stored as the bit count less one, so
  // 8 bits give 0xF7.
  o.push_back(uint8_t(0x80 | (b - 1) << 5 | (b - 1)));
  o.push_back(0);
  o.push_back(0);
  // The screen descriptor declares 2^b entries: a shorter table is padded
  // with black.
  for (int i = 0; i < (1 << b); ++i) {
    uint32_t e = (imagen.Paleta() && i < imagen.Num_Colores()) ? imagen.Paleta()[i] : 0;
    o.push_back(uint8_t(e >> 16));
    o.push_back(uint8_t(e >> 8));
    o.push_back(uint8_t(e));
  }
  const int t = imagen.Indice_Transparente;
  const uint8_t gce[8] = {0x21, 0xF9, 4, uint8_t(t != -1 ? 1 : 0), 0, 0, uint8_t(t), 0};
  o.insert(o.end(), gce, gce + 8);
  o.push_back(0x2C);
  Pon16(o, 0);
  Pon16(o, 0);
  Pon16(o, W);
  Pon16(o, H);
  o.push_back(0);
  // The format's smallest code size is 2, so 1-bit pictures use it too.
  const int c = std::max(b, 2);
  o.push_back(uint8_t(c));
  // Picture rows top first, whichever way the rows are stored.
  const bool abajo_arriba = imagen.Alto_Con_Signo() > 0;
  int64_t x = 0, y = 0;
  const int64_t total = int64_t(W) * H;
  int64_t hecho = 0;
  auto siguiente = [&]() -> int {
    if (hecho >= total) return -1;
    ++hecho;
    int v = imagen.Get_Indice(int(x), abajo_arriba ? H - 1 - int(y) : int(y));
    if (++x == W) {
      x = 0;
      ++y;
    }
    return v;
  };
  // The two hash arrays take about 40 KB, which is kept off the stack.
  auto escritor = std::make_unique<TEscritorGIF>(o);
  escritor->Comprime(c, siguiente);
  o.push_back(0);
  o.push_back(0x3B);
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  bool ok = f.Graba_Bloque(o.data(), int64_t(o.size()));
  // Cierra comes first so that the file is closed even after a failed write.
  return f.Cierra() && ok;
}
