/*
 * Turns flight headers into the little-endian index of a flying book file and back, and replaces
 * that index on disk without first destroying the one in use. TCabeceraVol writes its fields
 * through TEscritor and reads them through TLector in the same order. TFicheroFBK keeps the
 * descriptor with the position and size of the current index: Abre sets the position, Lee_Indice
 * the size, and the overlap checks need both. A book is therefore opened and its index read before
 * anything is written. New index bytes take effect through Publica, which Graba_Indice and
 * Aparta_Indice share.
 */
#include "Fichero_fbk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Cabecera_vol.h"
#include "Punt_utm.h"
#include "Registra.h"
#include "Transferencia_fd.h"

// ---------------------------------------------------------------- values

namespace fbk {

void TEscritor::Entero(int32_t v) {
  const uint32_t u = uint32_t(v);
  // Lowest byte first whatever the host's order: 1000 (0x3E8) gives E8 03 00 00. Shifting the
  // unsigned copy keeps negative values well defined, so -1 gives four FF bytes.
  for (int i = 0; i < 4; ++i) Bytes.push_back(char((u >> (8 * i)) & 0xFF));
}

void TEscritor::Float(float v) {
  uint32_t u;
  // The bit pattern is copied, not the value converted, so the reader gets back exactly the same
  // float: 1.0 is stored as 00 00 80 3F.
  std::memcpy(&u, &v, 4);
  Entero(int32_t(u));
}

void TEscritor::Real(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) Bytes.push_back(char((u >> (8 * i)) & 0xFF));
}

void TEscritor::Byte(uint8_t v) { Bytes.push_back(char(v)); }

void TEscritor::Texto(const char* t) {
  // A null pointer is written as an empty text, three zero bytes in all. "abc" becomes 03 00 61 62
  // 63 00; the length does not count the closing zero.
  const size_t n = std::min<size_t>(t ? std::strlen(t) : 0, 0xFFFF);
  Bytes.push_back(char(n & 0xFF));
  Bytes.push_back(char(n >> 8));
  if (n) Bytes.append(t, n);
  Bytes.push_back('\0');
}

bool TLector::Toma(void* destino, size_t n) {
  // p_ never passes n_, so the subtraction cannot wrap. Once a read fails, all later ones fail
  // too, which lets a caller read a whole record and test Ok() once at the end.
  if (!ok_ || n > n_ - p_) {
    ok_ = false;
    // The callers use their buffer without looking at the result, so it has to hold defined zeros.
    std::memset(destino, 0, n);
    return false;
  }
  std::memcpy(destino, datos_ + p_, n);
  p_ += n;
  return true;
}

int32_t TLector::Entero() {
  uint8_t b[4];
  Toma(b, 4);
  // Each byte is widened to unsigned before the shift; a byte of 128 or more shifted by 24 as an
  // int would run into the sign bit.
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

float TLector::Float() {
  const uint32_t u = uint32_t(Entero());
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

double TLector::Real() {
  uint8_t b[8];
  Toma(b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

uint8_t TLector::Byte() {
  uint8_t b = 0;
  Toma(&b, 1);
  return b;
}

DString TLector::Texto() {
  uint8_t l[2];
  if (!Toma(l, 2)) return DString();
  const size_t n = size_t(l[0]) | size_t(l[1]) << 8;
  // The closing zero must fit as well: a text of length 5 needs 6 bytes left.
  if (n + 1 > n_ - p_) {
    ok_ = false;
    return DString();
  }
  std::string t(datos_ + p_, n);
  p_ += n + 1;  // and its zero byte
  // A zero inside the characters ends the text, as the reader of the
  // system's other files does.
  return DString(t.c_str());
}

}  // namespace fbk

// ---------------------------------------------------------------- records

void TCabeceraVol::Graba_Indice_FBK(fbk::TEscritor& e) {
  // Order and widths are the file format and must match Lee_Indice_FBK. This is the layout of
  // VERSION_INDICE, with distances in metres; a changed field needs a new version and a branch in
  // the reader.
  e.Entero(Id_Vuelo);
  e.Entero(Offset_Datos);
  e.Entero(Longitud_Datos);
  e.Entero(Numero_Vuelo);
  e.Entero(Despegue.Dia);
  e.Entero(Despegue.Mes);
  e.Entero(Despegue.Anyo);
  e.Entero(Despegue.Hora);
  e.Entero(Despegue.Minuto);
  e.Float(Despegue.Segundo);
  e.Real(Duracion.Segundos());
  e.Real(Tiempo_Acumulado.Segundos());
  e.Texto(Sitio.Texto());
  e.Texto(Comentario.Texto());
  e.Entero(Desnivel_Desp_Att);
  e.Entero(Desnivel_Max_Min);
  e.Entero(Ascension_Acumulada);
  e.Entero(Ganancia_Maxima);
  e.Entero(Altura_Maxima);
  e.Entero(Altura_Minima);
  e.Real(Vario_Max);
  e.Real(Vario_Min);
  e.Real(Distancia_Lineal);
  e.Real(Distancia_Total);
  e.Real(Velocidad_Maxima);
  e.Real(Velocidad_Media);
  e.Texto(Pasajero.Texto());
  TPuntoUTM u;
  // A flight without a take-off point keeps zone 0, which reads back as none.
  if (!Punto_Despegue.A_UTM(u, -1)) u = TPuntoUTM();
  e.Real(u.x);
  e.Real(u.y);
  e.Float(u.Altitud);
  e.Byte(uint8_t(u.Zona.Numero));
  e.Byte(uint8_t(u.Zona.Letra));
}

bool TCabeceraVol::Lee_Indice_FBK(fbk::TLector& l, int version) {
  Id_Vuelo = l.Entero();
  Offset_Datos = l.Entero();
  Longitud_Datos = l.Entero();
  Numero_Vuelo = l.Entero();
  Despegue.Dia = l.Entero();
  Despegue.Mes = l.Entero();
  Despegue.Anyo = l.Entero();
  Despegue.Hora = l.Entero();
  Despegue.Minuto = l.Entero();
  Despegue.Segundo = l.Float();
  Duracion = TDifTemps(l.Real());
  Tiempo_Acumulado = TDifTemps(l.Real());
  Sitio = l.Texto();
  Comentario = l.Texto();
  // Version 1 records end after the comment text. Reading on would eat into the next record, so
  // the remaining fields keep the values they had.
  if (version >= 2) {
    Desnivel_Desp_Att = l.Entero();
    Desnivel_Max_Min = l.Entero();
    Ascension_Acumulada = l.Entero();
    Ganancia_Maxima = l.Entero();
    Altura_Maxima = l.Entero();
    Altura_Minima = l.Entero();
    Vario_Max = l.Real();
    Vario_Min = l.Real();
    Distancia_Lineal = l.Real();
    Distancia_Total = l.Real();
    Velocidad_Maxima = l.Real();
    Velocidad_Media = l.Real();
    Pasajero = l.Texto();
    TPuntoUTM u;
    u.x = l.Real();
    u.y = l.Real();
    u.Altitud = l.Float();
    // The byte goes back through int8_t, so values above 127 turn negative and count as no
    // take-off point, like zone 0.
    u.Zona.Numero = int8_t(l.Byte());
    u.Zona.Letra = char(l.Byte());
    if (l.Ok() && u.Zona.Numero > 0) Punto_Despegue.Asigna_UTM(u);
    // Version 2 kept the distances in kilometres.
    if (version == 2) {
      // A stored 12.5 becomes 12500; version 3 records are in metres already.
      Distancia_Lineal *= 1000;
      Distancia_Total *= 1000;
    }
  }
  return l.Ok();
}

// ---------------------------------------------------------------- the file

namespace {
fbk::TCorte corte = nullptr;
}  // namespace

void fbk::Pon_Corte(TCorte f) { corte = f; }

namespace {
std::string Bytes_Indice(VectorP<TCabeceraVol>& vuelos) {
  fbk::TEscritor e;
  int n = 0;
  // The count comes before the records, so the headers are walked twice. Both loops must use the
  // same condition, or the reader would expect a different number of records.
  for (TCabeceraVol* c : vuelos)
    if (c && !c->Sin_Guardar) ++n;
  e.Entero(n);
  e.Entero(fbk::VERSION_INDICE);
  for (TCabeceraVol* c : vuelos)
    if (c && !c->Sin_Guardar) c->Graba_Indice_FBK(e);
  // Bytes is a member of e, not a local variable, so a plain return would copy it.
  return std::move(e.Bytes);
}
}  // namespace

TFicheroFBK::~TFicheroFBK() { Cierra(); }

bool TFicheroFBK::Abre(const char* nombre, DString& error) {
  Cierra();
  const int fd = ::open(nombre ? nombre : "", O_RDWR | O_CLOEXEC);
  struct stat st{};
  // Only a regular file that reaches the data area is accepted, which also guarantees that the
  // four pointer bytes exist. On failure the object stays closed.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < fbk::INICIO_DATOS) {
    if (fd >= 0) ::close(fd);
    error.Asigna_Texto("Flying book file not found");
    return false;
  }
  fd_ = fd;
  nombre_ = nombre;
  uint8_t b[4];
  Lee(fbk::POSICION_PUNTERO, b, 4);
  indice_ = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  // Unknown until Lee_Indice has parsed the index; while it is 0, Solapa reports no overlap and
  // Aparta_Indice moves nothing.
  tamano_indice_ = 0;
  return true;
}

void TFicheroFBK::Cierra() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  nombre_.clear();
}

int64_t TFicheroFBK::Tamano() const {
  struct stat st{};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
}

bool TFicheroFBK::Lee(int64_t posicion, void* bytes, int64_t n) const {
  // pread and pwrite take the position as an argument, so no call depends on a shared file offset.
  return Transfiere_Todo(fd_, posicion, static_cast<char*>(bytes), n, ::pread);
}

bool TFicheroFBK::Graba(int64_t posicion, const void* bytes, int64_t n) {
  return Transfiere_Todo(fd_, posicion, static_cast<const char*>(bytes), n, ::pwrite);
}

bool TFicheroFBK::Mueve(int64_t desde, int64_t hasta, int64_t n) {
  if (n <= 0 || desde == hasta) return true;
  constexpr int64_t kTrozo = 1 << 20;
  std::vector<char> b(size_t(std::min(n, kTrozo)));
  // Copied from the end that the move leaves behind first, so that an
  // overlapping range is read before it is written over.
  if (hasta > desde) {
    for (int64_t resto = n; resto > 0;) {
      const int64_t t = std::min(resto, kTrozo);
      // Moving 2.5 MiB towards the end copies the last 1 MiB, then the 1 MiB before it, then the
      // first 0.5 MiB. A failure midway leaves the range partly moved.
      resto -= t;
      if (!Lee(desde + resto, b.data(), t) || !Graba(hasta + resto, b.data(), t)) return false;
    }
  } else {
    for (int64_t hecho = 0; hecho < n;) {
      const int64_t t = std::min(n - hecho, kTrozo);
      if (!Lee(desde + hecho, b.data(), t) || !Graba(hasta + hecho, b.data(), t)) return false;
      hecho += t;
    }
  }
  return true;
}

bool TFicheroFBK::Graba_Posicion_Indice(int32_t posicion) {
  fbk::TEscritor e;
  e.Entero(posicion);
  if (!Graba(fbk::POSICION_PUNTERO, e.Bytes.data(), 4)) return false;
  // Changed only after the write succeeded, so that a failed write leaves the remembered position
  // alone.
  indice_ = posicion;
  return true;
}

bool TFicheroFBK::Sincroniza() { return fd_ >= 0 && ::fsync(fd_) == 0; }

int64_t TFicheroFBK::Fin_Datos(VectorP<TCabeceraVol>& vuelos) {
  const int n = vuelos.Num_Elems();
  // Only the last header is consulted, so the list must be in the order of the blocks in the file.
  if (n == 0 || !vuelos.Existe(n - 1)) return fbk::INICIO_DATOS;
  const TCabeceraVol& u = vuelos.Elem(n - 1);
  return int64_t(u.Offset_Datos) + u.Longitud_Datos;
}

std::string TFicheroFBK::Marca(int id) { return "INITRACK " + std::to_string(id) + " \r\n "; }

bool TFicheroFBK::Lee_Indice(VectorP<TCabeceraVol>& vuelos, TElementoGPS* padre, int& version, DString& error) {
  version = 0;
  tamano_indice_ = 0;
  const int64_t tamano = Tamano();
  // The 8 bytes are the count and the version. The sum is made in 64 bits because a damaged
  // position near the int32 limit would overflow.
  if (indice_ < fbk::INICIO_DATOS || int64_t(indice_) + 8 > tamano) {
    error.Formatea("Error in FlightBook %s: its index position %d lies outside the file", nombre_.c_str(), indice_);
    return false;
  }
  std::string bytes(size_t(tamano - indice_), '\0');
  if (!Lee(indice_, bytes.data(), int64_t(bytes.size()))) {
    error.Formatea("Error reading the FlightBook %s", nombre_.c_str());
    return false;
  }
  fbk::TLector l(bytes.data(), bytes.size());
  const int32_t n = l.Entero();
  version = l.Entero();
  // A record takes at least 56 bytes: a count beyond the bytes left is wrong.
  if (n < 0 || int64_t(n) * 56 > int64_t(bytes.size()) - 8 || version < 1) {
    error.Formatea("Error in FlightBook %s: its index counts %d flights (version %d)", nombre_.c_str(), n, version);
    return false;
  }
  // End of the last accepted block. With fin at 500, a record claiming offset 450 becomes an empty
  // block at 500, so offsets never run backwards and Fin_Datos stays within the data area.
  int64_t fin = fbk::INICIO_DATOS;
  for (int32_t i = 0; i < n; ++i) {
    auto* c = new TCabeceraVol(padre);
    if (!c->Lee_Indice_FBK(l, version)) {
      delete c;
      DString t;
      t.Formatea("FlightBook %s: its index ends after %d of %d flights", nombre_.c_str(), int(i), int(n));
      Traza(t.Texto());
      break;
    }
    // The block must lie in the data area, after the one before it.
    if (c->Offset_Datos < fin || c->Longitud_Datos < 0 ||
        int64_t(c->Offset_Datos) + c->Longitud_Datos > int64_t(indice_)) {
      c->Datos_Ilegibles = true;
      c->Offset_Datos = int32_t(fin);
      c->Longitud_Datos = 0;
    }
    fin = int64_t(c->Offset_Datos) + c->Longitud_Datos;
    vuelos.Inserta(c);
  }
  // The bytes parsed, not the rest of the file: whatever follows the index does not count as part
  // of it.
  tamano_indice_ = int64_t(l.Posicion());
  return true;
}

bool TFicheroFBK::Solapa(int64_t p, int64_t n) const {
  // Half-open ranges, so touching is no overlap: an index at 1000 of 300 bytes meets a write of
  // 320 at 1000, but not one that starts at 1300.
  return tamano_indice_ > 0 && p < int64_t(indice_) + tamano_indice_ && int64_t(indice_) < p + n;
}

bool TFicheroFBK::Publica(const std::string& bytes, int64_t p, DString& error) {
  const int64_t n = int64_t(bytes.size());
  // The file stores the index position as an int32; the limit here is set on the end of the index,
  // which covers its start.
  if (p + n > INT32_MAX) {
    error.Formatea("Error writing the FlightBook %s: it would exceed 2 GB", nombre_.c_str());
    return false;
  }
  bool ok = Graba(p, bytes.data(), n);
  if (ok && corte) corte("indice");
  // The index is on disk before the pointer names it.
  ok = ok && ::fdatasync(fd_) == 0 && Graba_Posicion_Indice(int32_t(p)) && Sincroniza();
  if (!ok) {
    error.Formatea("Error writing the FlightBook %s: %s", nombre_.c_str(), std::strerror(errno));
    return false;
  }
  // From here on Solapa and Aparta_Indice protect the new index instead of the old one.
  tamano_indice_ = n;
  if (corte) corte("puntero");
  return true;
}

bool TFicheroFBK::Graba_Indice(VectorP<TCabeceraVol>& vuelos, DString& error) {
  const std::string bytes = Bytes_Indice(vuelos);
  const int64_t fin = Fin_Datos(vuelos);
  const int64_t n = int64_t(bytes.size());
  // Its place right after the data holds the index pointed at: a copy goes
  // past both first, so that one index is whole at every moment.
  if (Solapa(fin, n) && !Publica(bytes, std::max(fin + n, int64_t(indice_) + tamano_indice_), error)) return false;
  if (!Publica(bytes, fin, error)) return false;
  // With data ending at 1000, an old index there of 300 bytes and a new one of 320, the copy goes
  // to 1320 and the final index to 1000..1320, just short of it. This cut then drops the copy. If
  // it fails the book still reads, since the reader stops after the counted records.
  if (Tamano() > fin + n && ::ftruncate(fd_, off_t(fin + n)) == 0) Sincroniza();
  return true;
}

bool TFicheroFBK::Aparta_Indice(VectorP<TCabeceraVol>& vuelos, int64_t fin, DString& error) {
  if (fin <= int64_t(indice_) || tamano_indice_ == 0) return true;
  // For an index at 1000 of 300 bytes, fin 1200 moves it to 1300, past its own old bytes, and fin
  // 5000 moves it to 5000.
  return Publica(Bytes_Indice(vuelos), std::max(fin, int64_t(indice_) + tamano_indice_), error);
}
