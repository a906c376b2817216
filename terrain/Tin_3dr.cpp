// The 3DR landscape file: versions 1 to 8 read, version 8 written. Integers,
// doubles and floats little-endian; strings as a 16-bit length, the
// characters and a NUL. The reader checks every count against the bytes
// left, so a damaged file fails whole and adds nothing.
#include <cstring>
#include <memory>
#include <vector>

#include "Config_gps.h"
#include "Datums.h"
#include "Extension_nombre.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Tin.h"

namespace {

// Saves by building the complete file image in memory and writing it in one go; loads by reading
// the complete file, parsing it into a temporary landscape and moving the content over only when
// nothing failed. The version number at the start decides which blocks follow and how large their
// records are. Writer and reader must keep the same field order, and the record sizes below must
// match what the reader consumes, as the count checks depend on them.
constexpr int32_t kVersion_3DR = 8;
// 8 + 8 + 4 + 1 + 1 bytes.
constexpr int kRegistro_UTM = 22;     // easting, northing, altitude, zone number and letter
// The same fields behind a leading 4-byte integer, with the altitude last: 4 + 22.
constexpr int kRegistro_Antiguo = 26;  // versions 1 and 2

// Appends values as the machine holds them in memory, so the little-endian layout relies on a
// little-endian machine.
class TEscritor {
 public:
  void Entero(int32_t v) { Bytes(&v, 4); }
  void Real(double v) { Bytes(&v, 8); }
  void Float(float v) { Bytes(&v, 4); }
  void Byte(uint8_t v) { datos.push_back(v); }
  // The length leaves out the closing NUL: a five-letter name takes 2 + 5 + 1 = 8 bytes. Longer
  // texts are cut at 65535 characters, the most the length field can hold.
  void Texto(const DString& t) {
    const uint16_t n = uint16_t(std::min<size_t>(std::strlen(t.Texto()), 65535));
    Bytes(&n, 2);
    Bytes(t.Texto(), n);
    Byte(0);
  }
  void UTM(const TPuntoUTM& u) {
    Real(u.x);
    Real(u.y);
    Float(u.Altitud);
    Byte(uint8_t(u.Zona.Numero));
    Byte(uint8_t(u.Zona.Letra));
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    datos.insert(datos.end(), b, b + n);
  }
  std::vector<uint8_t> datos;
};

// Reads from the whole file in memory; any read past the end sets fallo and
// gives zeros.
class TLector {
 public:
  TLector(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Compares with what is left instead of adding to pos_, so a huge request cannot overflow. After
  // one failure it answers false for good.
  bool Hay(size_t bytes) const { return !fallo && n_ - pos_ >= bytes; }
  int32_t Entero() { return Lee<int32_t>(); }
  uint32_t Sin_Signo() { return Lee<uint32_t>(); }
  double Real() { return Lee<double>(); }
  float Float() { return Lee<float>(); }
  uint8_t Byte() { return Lee<uint8_t>(); }
  // The position moves by the stored length plus the NUL, even if the text itself has an earlier
  // NUL that shortens the string returned.
  DString Texto() {
    const uint16_t n = Lee<uint16_t>();
    if (!Hay(size_t(n) + 1)) {
      fallo = true;
      return DString();
    }
    std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += size_t(n) + 1;
    return DString(s.c_str());
  }
  TPuntoUTM UTM() {
    TPuntoUTM u;
    u.x = Real();
    u.y = Real();
    u.Altitud = Float();
    u.Zona.Numero = int8_t(Byte());
    u.Zona.Letra = char(Byte());
    return u;
  }
  TPuntoUTM Antiguo() {
    TPuntoUTM u;
    // The leading integer of the old record is read only to step over it.
    Entero();
    u.x = Real();
    u.y = Real();
    u.Zona.Numero = int8_t(Byte());
    u.Zona.Letra = char(Byte());
    u.Altitud = Float();
    return u;
  }
  // A count of records of the size that must all fit in what is left.
  bool Cuenta(int32_t n, size_t tamano) const { return n >= 0 && Hay(0) && (n_ - pos_) / tamano >= size_t(n); }
  // Stays set once raised, so a run of reads can go unchecked and be judged once at the end.
  bool fallo = false;

 private:
  template <class T>
  T Lee() {
    T v{};
    if (!Hay(sizeof(T))) {
      fallo = true;
      return v;
    }
    // Copied bytewise because fields follow each other unpadded and may lie at unaligned
    // positions.
    std::memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

}  // namespace

bool Ttin::Graba_3DR(const char* nombre, DString& error) {
  TStringNomFitx f(nombre ? nombre : "");
  if (!f.Es_Extension("3DR")) {
    error = "Unknown file format: ";
    error.Anade_Texto(f.Texto());
    return false;
  }
  // A landscape read from versions 1 to 3 carries this mark and is refused.
  if (Formato_Antiguo) {
    error = "This landscape cannot be saved as 3DR";
    return false;
  }
  f = Con_Extension_Del_Nombre(f, "3DR");
  TEscritor e;
  size_t puntos = 0;
  for (TPolilineaCoords* p : Lineas.Polilineas)
    if (p) puntos += size_t(p->Num_Puntos());
  // Room for the whole image, to spare regrowth: a triangle takes 3 * (22 + 24) + 4 = 142 bytes.
  // It is only a reservation; the vector still grows if this falls short.
  e.datos.reserve(128 + size_t(Triangulos.Num_Elems()) * (3 * (kRegistro_UTM + 24) + 4) +
                  size_t(Lineas.Num_Polilineas()) * 8 + puntos * kRegistro_UTM);
  e.Entero(kVersion_3DR);
  // Coordinates are held in the configured datum, so that is the one recorded, by number and by
  // name.
  Datum = config ? config->Datum.Valor() : 0;
  e.Entero(Datum);
  e.Texto(Lista_Datums.Nombre_Datum(Datum));
  for (const TPuntoCoordProy* esquina : {&Limites.Esquina1, &Limites.Esquina2}) {
    TPuntoUTM u;
    esquina->A_UTM(u, -1);
    e.UTM(u);
  }
  e.Byte(Lineas_Modificadas ? 1 : 0);
  e.Entero(Triangulos.Num_Elems());
  for (int i = Triangulos.Primer_Indice(); i < Triangulos.Primer_Indice() + Triangulos.Num_Elems(); ++i) {
    const TTriangulo& t = Triangulos.Elem(i);
    for (int k = 0; k < 3; ++k) {
      e.UTM(t.Vertices[k]);
      e.Real(t.Normales[k].x);
      e.Real(t.Normales[k].y);
      e.Real(t.Normales[k].z);
    }
    // Only the 24 colour bits are stored; the reader applies the same mask.
    e.Entero(int32_t(t.Color.valor & 0xFFFFFF));
  }
  e.Entero(Lineas.Num_Polilineas());
  for (TPolilineaCoords* p : Lineas.Polilineas) {
    if (!p) continue;
    e.Entero(p->Tipo_Polilinea);
    e.Entero(p->Num_Puntos());
    for (int i = p->Puntos.Primer_Indice(); i < p->Puntos.Primer_Indice() + p->Num_Puntos(); ++i) {
      const TPuntoCoord& c = p->Punto(i);
      TPuntoUTM u;
      c.A_UTM(u);
      // Taken from the point itself after the conversion, so the file holds its altitude whatever
      // A_UTM wrote.
      u.Altitud = c.Altitud;
      e.UTM(u);
    }
  }
  TFicheroQOR fichero;
  // Closing is part of the test, since buffered data may fail to reach the disk only then. On
  // failure the landscape stays marked as modified.
  if (!fichero.Abre(f, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO) ||
      !fichero.Graba_Bytes(e.datos.data(), int64_t(e.datos.size())) || !fichero.Cierra()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), f.Texto());
    return false;
  }
  Desmarca_Modificado();
  return true;
}

bool Ttin::Lee_3DR(const char* nombre, DString& error) {
  const TStringNomFitx f(nombre ? nombre : "");
  std::vector<uint8_t> datos;
  {
    TFicheroQOR fichero;
    if (!fichero.Abre(f, MODO_LEER | MODO_BINARIO)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), f.Texto());
      return false;
    }
    const int64_t n = f.Tamano();
    // Too short even for the version number.
    if (n < 4) {
      error = Idioma_DorodEDE.Texto(81);
      return false;
    }
    datos.resize(size_t(n));
    if (!fichero.Lee_Bytes(datos.data(), n)) {
      error = Idioma_DorodEDE.Texto(81);
      return false;
    }
  }
  TLector l(datos.data(), datos.size());
  const int32_t version = l.Entero();
  // A newer version gets its own message; it is not reported as damage.
  if (version >= 9) {
    error = Idioma_DorodEDE.Texto(49);
    return false;
  }
  auto danado = [&] {
    error = Idioma_DorodEDE.Texto(81);
    return false;
  };
  if (version < 1) return danado();
  // Read into a fresh landscape: only a whole file is added.
  Ttin nuevo;
  // Files before version 6 name no datum and are taken as number 1.
  int datum = 1;
  if (version >= 6) datum = l.Entero();
  if (version >= 7) {
    const DString nombre_datum = l.Texto();
    const int d = Lista_Datums.Busca_Nombre(nombre_datum.Texto());
    // A name found in the list wins over the stored number; an unknown name leaves the number in
    // force.
    if (d >= 0) datum = d;
    for (TPuntoCoordProy* esquina : {&nuevo.Limites.Esquina1, &nuevo.Limites.Esquina2})
      esquina->Asigna_UTM(l.UTM());
    nuevo.Lineas_Modificadas = l.Byte() ? 1 : 0;
  }
  // Up to version 4 the corners are a shared point list, and the triangles hold indices into it.
  if (version <= 4) {
    const int32_t p = l.Entero();
    const size_t tam = version <= 2 ? kRegistro_Antiguo : kRegistro_UTM;
    // Checked before anything is allocated: with 100 bytes left and records of 22 at most 4 fit,
    // so a count of 5 is damage.
    if (!l.Cuenta(p, tam)) return danado();
    for (int32_t i = 0; i < p; ++i) nuevo.Puntos.Inserta(new TPuntoUTM(version <= 2 ? l.Antiguo() : l.UTM()));
  }
  const int32_t t = l.Entero();
  // Bytes per triangle: 142 in version 8, 70 in 5 to 7, 16 in 2 to 4 and 12 in version 1.
  const size_t tam_triangulo =
      (version >= 5 ? 3 * kRegistro_UTM : 12) + (version == 8 ? 72 : 0) + (version >= 2 ? 4 : 0);
  if (!l.Cuenta(t, tam_triangulo)) return danado();
  for (int32_t i = 0; i < t; ++i) {
    // Owned here until inserted, so leaving the loop early by an exception frees it.
    auto tr = std::make_unique<TTriangulo>();
    for (int k = 0; k < 3; ++k) {
      if (version >= 5) {
        tr->Vertices[k] = l.UTM();
      } else {
        const int32_t indice = l.Entero();
        // An index outside the point list is a vector error of the list.
        tr->Vertices[k] = nuevo.Puntos.Elem(indice);
      }
      // Before version 8 the normals keep the constructor's (0, 0, 1).
      if (version == 8) {
        tr->Normales[k].x = l.Real();
        tr->Normales[k].y = l.Real();
        tr->Normales[k].z = l.Real();
      }
    }
    // Version 1 stores no colour, so the default one stays.
    if (version >= 2) {
      const uint32_t c = l.Sin_Signo();
      tr->Color = TColorIG(c & 0xFFFFFF);
    }
    nuevo.Triangulos.Inserta(tr.release());
  }
  if (version >= 4) {
    const int32_t n = l.Entero();
    // Eight bytes, type and point count, are the least a line can take; its points are checked
    // separately below.
    if (!l.Cuenta(n, 8)) return danado();
    for (int32_t i = 0; i < n; ++i) {
      const int32_t tipo = l.Entero();
      const int32_t puntos = l.Entero();
      if (!l.Cuenta(puntos, kRegistro_UTM)) return danado();
      auto p = std::make_unique<TPolilineaCoords>(&Lineas);
      p->Tipo_Polilinea = int8_t(tipo);
      for (int32_t k = 0; k < puntos; ++k) {
        const TPuntoUTM u = l.UTM();
        TPuntoCoord c;
        c.Asigna_UTM(u);
        c.Altitud = u.Altitud;
        p->Anyade_Punto(c);
      }
      // A line with fewer than two points is still read in full, to keep the position right, and
      // then discarded.
      if (puntos >= 2) nuevo.Lineas.Polilineas.Inserta(p.release());
    }
  }
  // The last point of refusal: up to here nothing of this landscape has changed.
  if (l.fallo) return danado();
  const int configurado = config ? config->Datum.Valor() : 0;
  // Converted before the merge, so that what this landscape already holds is not shifted as well.
  if (datum != configurado) nuevo.Cambia_Datum(datum, configurado);
  // The whole file is read: its content joins what the landscape holds.
  Formato_Antiguo = version < 4 ? 1 : 0;
  // Older files carry neither value, so the present ones stay.
  if (version >= 7) {
    Limites = nuevo.Limites;
    Lineas_Modificadas = nuevo.Lineas_Modificadas;
  }
  // The pointers change owner: the fresh lists let go without deleting.
  for (TPuntoUTM* p : nuevo.Puntos) Puntos.Inserta(p);
  // Without this the temporary landscape's destructor would delete the points just handed over;
  // the same holds for the triangles and lines below.
  nuevo.Puntos.Vacia_Borrar(false);
  for (TTriangulo* tr : nuevo.Triangulos) Triangulos.Inserta(tr);
  nuevo.Triangulos.Vacia_Borrar(false);
  for (TPolilineaCoords* p : nuevo.Lineas.Polilineas) {
    p->Asigna_Padre(&Lineas);
    Lineas.Anyade_Polilinea(p);
  }
  nuevo.Lineas.Polilineas.Vacia_Borrar(false);
  // Describes the file just read, for the whole landscape: adding a version 7 file to one with
  // normals clears it, and the triangulation then counts as outdated.
  Con_Normales = version == 8 ? 1 : 0;
  Lineas.Recalcula_Capas();
  Datum = configurado;
  Invalida_Indice();
  return true;
}
