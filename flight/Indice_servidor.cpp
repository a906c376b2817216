// Reading the track server's index file.
#include "Indice_servidor.h"

#include "Fichero_qor.h"

// Defined here because the header has only declared TIndexTrailhub at that point, and deleting an
// incomplete type would skip its destructor. An entry without a sub-level holds null, which delete
// accepts.
TElemIndexTrailhub::~TElemIndexTrailhub() { delete Subnivel; }

// With names 0 and 1 loaded, asking for name 5 gives name 0. When the result is false, out keeps
// what it held.
bool TIndexTrailhub::Nombre(int n, DString& out) const {
  if (Nombres.Existe(n)) {
    out = Nombres.Elem_Const(n);
    return true;
  }
  if (Nombres.Existe(0)) {
    out = Nombres.Elem_Const(0);
    return true;
  }
  return false;
}

// Every count and length is checked against the bytes that remain, so a
// truncated or damaged file fails instead of reading what lies past its end.
class TLectorIndice {
 public:
  TLectorIndice(TFicheroQOR& f, int version, DString& error) : f_(f), version_(version), error_(error) {}

  // Calls itself through Entrada for each sub-level. A failure leaves the level half filled, and
  // Lee then empties the whole tree.
  bool Nivel(TIndexTrailhub& nivel, int profundidad) {
    // Lee starts at depth 1, so 32 nested levels are read and the 33rd is refused.
    if (profundidad > TIndexTrailhub::kProfundidad_Maxima) return Falla("levels nested too deep");
    int32_t n = 0;
    if (!Entero(n)) return false;
    // A name takes at least its length and NUL.
    if (n < 0 || int64_t(n) * 3 > Quedan()) return Falla("name count beyond the file");
    nivel.Nombres.Vacia();
    for (int32_t i = 0; i < n; ++i) {
      auto* s = new DString;
      if (!f_.Lee_DString(*s)) {
        delete s;
        return Falla("name cut short");
      }
      nivel.Nombres.Inserta(s);
    }
    if (!Entero(n)) return false;
    // An entry takes at least three strings, four numbers, a date and a byte.
    if (n < 0 || int64_t(n) * (3 * 3 + 4 * 4 + 28 + 1) > Quedan()) return Falla("entry count beyond the file");
    nivel.Vacia();
    for (int32_t i = 0; i < n; ++i) {
      auto* e = new TElemIndexTrailhub;
      e->Padre = &nivel;
      // Inserted before it is read, so the level already owns the entry when Entrada fails
      // halfway.
      nivel.Inserta(e);
      if (!Entrada(*e, profundidad)) return false;
    }
    return true;
  }

 private:
  int64_t Quedan() { return f_.Tamano64() - f_.Posicion64(); }
  bool Falla(const char* que) {
    // The first message wins.
    if (error_.Es_Vacia()) error_.Formatea("Damaged track-server index: %s", que);
    return false;
  }
  bool Entero(int32_t& v) {
    uint8_t b[4];
    if (!f_.Lee_Bytes(b, 4)) return Falla("number cut short");
    // Least significant byte first, whatever the machine's own order: bytes 1, 2, 0, 0 give 513.
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
  }
  bool Byte(bool& v) {
    uint8_t b = 0;
    if (!f_.Lee_Bytes(&b, 1)) return Falla("flag cut short");
    v = b != 0;
    return true;
  }
  bool Texto(DString& s) { return f_.Lee_DString(s) || Falla("text cut short"); }

  bool Entrada(TElemIndexTrailhub& e, int profundidad) {
    if (!Texto(e.Clave) || !Texto(e.Texto_) || !Entero(e.Numero1) || !Entero(e.Numero2)) return false;
    if (!f_.Lee_TTemps(e.Fecha)) return Falla("date cut short");
    if (!Texto(e.Texto2) || !Entero(e.Numero3) || !Entero(e.Numero4)) return false;
    if (version_ >= 2 && !Byte(e.Oculto)) return false;
    bool sub = false;
    if (!Byte(sub)) return false;
    if (!sub) return true;
    // Attached before it is read, so that a failure further down still leaves it with an owner.
    e.Subnivel = new TIndexTrailhub;
    return Nivel(*e.Subnivel, profundidad + 1);
  }

  TFicheroQOR& f_;
  int version_;
  DString& error_;
};

bool TIndexTrailhub::Lee(const char* fichero, DString& error) {
  error.Vacia();
  Vacia();
  Nombres.Vacia();
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_LEER | MODO_BINARIO)) {
    error.Formatea("The track-server index %s cannot be opened", fichero ? fichero : "");
    return false;
  }
  uint8_t b[4];
  if (!f.Lee_Bytes(b, 4)) {
    error.Formatea("The track-server index %s is empty", fichero);
    return false;
  }
  const int32_t version = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  if (version < 0 || version > 2) {
    error.Formatea("The track-server index %s has version %d, which this program cannot read", fichero, version);
    return false;
  }
  TLectorIndice lector(f, version, error);
  if (!lector.Nivel(*this, 1)) {
    Vacia();
    Nombres.Vacia();
    return false;
  }
  return true;
}
