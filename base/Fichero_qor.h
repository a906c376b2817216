#pragma once
// The file class behind every file format of the system. One object reads or
// writes one file; the same typed calls produce either a text file of blank-
// separated fields or a binary file of little-endian values, depending on the
// mode it was opened with. On top of a plain stream it adds a line-and-field
// reader for text files (comments after ';', "VOID" for an empty value), text
// given back to the reader, a safe save through "name.$$$", ".BAK" copies,
// 64-bit positions through a file descriptor, and members of a packet
// container read as if they stood alone.
//
// Ordinary files are stdio streams in binary mode; MODO_HANDLE uses a file
// descriptor with pread/pwrite at 64-bit positions. Every position is relative
// to the window start (0 unless the file is a packet member).
#include <cstdint>
#include <cstdio>
#include <string>

#include "Dstring.h"

class TStringNomFitx;
class TTemps;
class TDifTemps;
class TMonitorProc;
class TVirtualFatMultipleFiles;

// Mode bits (exactly one of the first three).
constexpr uint32_t MODO_LEER = 0x01;           // read an existing file
constexpr uint32_t MODO_ESCRIBIR = 0x02;       // create or truncate and write
constexpr uint32_t MODO_ANADIR = 0x04;         // append (created when missing)
constexpr uint32_t MODO_TEXTO = 0x08;          // typed values are text fields
constexpr uint32_t MODO_BINARIO = 0x10;        // typed values are raw bytes
constexpr uint32_t MODO_BAK_EXTENSION = 0x20;  // backup as name with extension "BAK"
constexpr uint32_t MODO_LEE_VERSION = 0x40;    // reading: a typed 32-bit version first
constexpr uint32_t MODO_ACTUALIZAR = 0x80;     // reading and writing
constexpr uint32_t MODO_SEGURO = 0x100;        // safe save through "name.$$$"
constexpr uint32_t MODO_BAK_ANADIDO = 0x200;   // backup as name + ".BAK"
constexpr uint32_t MODO_HANDLE = 0x400;        // file descriptor, 64-bit positions

// The process-wide packet container reader that Abre consults for read-only
// opens: the program's own reader (Lector_Paquete_Programa) unless replaced;
// null turns members off. Set at start-up, before other threads open files.
void Pon_Lector_Paquete(TVirtualFatMultipleFiles* lector);
TVirtualFatMultipleFiles* Lector_Paquete();

class TFicheroQOR {
 public:
  // The warning sent when a save's backup copy (".BAK") could not be made;
  // the previous backup, if any, stays.
  static constexpr int Aviso_Copia_No_Hecha = 16002;

  // A closed file with the default settings.
  TFicheroQOR();
  // Constructs and opens; throws the C text "Error al abrir archivo" when the
  // open fails.
  TFicheroQOR(const char* nombre, uint32_t modo);
  TFicheroQOR(const TStringNomFitx& nombre, uint32_t modo);
  virtual ~TFicheroQOR();
  TFicheroQOR(const TFicheroQOR&) = delete;
  TFicheroQOR& operator=(const TFicheroQOR&) = delete;

  // ------------------------------------------------------------ the eight
  // Every typed and text operation is built on these, so a derived class that
  // overrides them gets all the others. A derived class that overrides the
  // readers but opens a real file through Abre must also call
  // Pon_Lectura_Directa(false).
  virtual uint8_t Lee_Byte();
  virtual bool Posiciona(int32_t posicion);
  virtual int32_t Posicion();
  virtual int32_t Tamano();
  virtual bool Fin_Fichero();
  virtual bool Graba_Bloque(const void* bytes, int64_t n, TMonitorProc* monitor = nullptr,
                            int32_t trozo = 0);
  virtual bool Lee_Bloque(void* bytes, int64_t n, TMonitorProc* monitor = nullptr,
                          int32_t trozo = 0);

  // ------------------------------------------------------------ open, close
  // False when already open, when a read-only file blocks a safe save, when the
  // file cannot be opened or a packet member is not found. Throws the C text
  // "Error en TFicheroQOR::Abre" when the mode has no valid read/write/append
  // combination.
  bool Abre(const char* nombre, uint32_t modo);
  bool Abre(const TStringNomFitx& nombre, uint32_t modo);
  // Closes; completes a pending safe save only when every write succeeded.
  // False when a write, the flush or the rename failed (a safe save then keeps
  // the old file and deletes the temporary one).
  bool Cierra();
  bool Esta_Abierto() const { return stream_ != nullptr || handle_ >= 0; }
  // Copies a file to name + ".BAK" (anadido) or to the name with the extension
  // "BAK"; an older copy is overwritten; a missing file is not copied.
  static bool Copia_Seguridad(const char* nombre, bool anadido);

  // ------------------------------------------------------------ positions
  bool Posiciona64(int64_t posicion);
  int64_t Posicion64();
  int64_t Tamano64();
  bool Salta(int64_t n);
  void Vacia_Buffer();

  // ------------------------------------------------------------ raw bytes
  bool Graba_Bytes(const void* bytes, int64_t n, TMonitorProc* monitor = nullptr, int32_t trozo = 0) {
    return Graba_Bloque(bytes, n, monitor, trozo);
  }
  bool Lee_Bytes(void* bytes, int64_t n, TMonitorProc* monitor = nullptr, int32_t trozo = 0) {
    return Lee_Bloque(bytes, n, monitor, trozo);
  }
  bool Lee_En(int64_t posicion, void* bytes, int64_t n);
  // The bytes from the current position to the end.
  bool Lee_Todo(DString& out);

  // ------------------------------------------------------------ typed writers
  // True when the value went out whole. In text mode each value is followed by
  // the output separator.
  bool Graba_Texto(const char* texto);
  int Graba_Formato(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  bool Graba_Campo(const char* texto);
  bool Graba_Char(char c);
  bool Graba_Corto(int16_t n);
  bool Graba_Entero(int32_t n);
  bool Graba_Sin_Signo(uint32_t n);
  bool Graba_Largo(int32_t n);
  bool Graba_Largo_Sin_Signo(uint32_t n);
  bool Graba_Entero64(int64_t n);
  bool Graba_Real(double x);
  bool Graba_Float(float x);
  bool Graba_Bool(bool b);
  bool Graba_TTemps(const TTemps& t);
  bool Graba_TDifTemps(const TDifTemps& d);
  bool Graba_Version(int32_t v);

  // ------------------------------------------------------------ typed readers
  char Lee_Char();
  uint8_t Lee_Char_Sin_Signo();
  int16_t Lee_Corto();
  uint16_t Lee_Corto_Sin_Signo();
  int32_t Lee_Entero();
  uint32_t Lee_Sin_Signo();
  int32_t Lee_Largo();
  int64_t Lee_Entero64();
  double Lee_Real();
  float Lee_Float();
  bool Lee_Bool();
  // Binary: false (out empty) for a length that does not fit in what remains.
  bool Lee_DString(DString& out);
  bool Lee_TTemps(TTemps& out);
  bool Lee_TDifTemps(TDifTemps& out);

  // ------------------------------------------------------------ text reading
  uint8_t Lee_Caracter();
  void Devuelve_Caracter(char c);
  void Devuelve_Texto(const char* texto);
  // The next line that holds text (blanks, empty lines and comments skipped,
  // "VOID" read as empty); returns the 0-based number of that line.
  int32_t Lee_Linea(DString& out, int32_t max_longitud = 0);
  // The next token and the separators after it. Throws "Error en get_dato_texto"
  // when the file was not opened for text reading.
  void get_dato_texto(DString& out);
  void Lee_Linea_Cruda(DString& out);
  bool Lee_Hasta(DString& out, char c);
  bool Lee_Hasta_Caracteres(DString& out, const char* parada, char& encontrado);
  void Salta_Caracteres(const char* conjunto);

  // ------------------------------------------------------------ settings
  char Separador_Salida() const { return separador_salida_; }
  void Pon_Separador_Salida(char c) { separador_salida_ = c; }
  int32_t Ancho_Longitud() const { return ancho_longitud_; }
  void Pon_Ancho_Longitud(int32_t ancho) { ancho_longitud_ = ancho; }
  int32_t Version() const { return version_; }
  // The version word remembered for the records that follow (readers set it
  // from a version they read themselves).
  void Pon_Version(int32_t v) { version_ = v; }
  // Typed values from here on are raw little-endian bytes.
  void Pasa_A_Binario() { modo_ = (modo_ & ~MODO_TEXTO) | MODO_BINARIO; }
  uint32_t Modo() const { return modo_; }
  const DString& Separadores() const { return separadores_; }
  void Pon_Separadores(const char* separadores) { separadores_ = separadores ? separadores : ""; }
  int32_t Lineas() const { return lineas_; }
  char Ultimo_Caracter() const { return ultimo_caracter_; }
  int64_t Inicio_Ventana() const { return ventana_inicio_; }
  int64_t Tamano_Ventana() const { return ventana_tamano_; }
  // The name that was opened (the container's for a packet member).
  const DString& Nombre() const { return nombre_; }
  // Some write since opening came out short.
  bool Error_Escritura() const { return error_escritura_; }
  // Marks the file as failed (for a failure the file cannot see, such as a bad
  // source), so that a pending safe save keeps the old file.
  void Marca_Error_Escritura() { error_escritura_ = true; }

 protected:
  bool Es_Texto() const { return (modo_ & MODO_TEXTO) != 0; }
  bool Es_Binario() const { return (modo_ & MODO_BINARIO) != 0; }
  void Pon_Modo(uint32_t modo) { modo_ = modo; }
  void Pon_Lectura_Directa(bool directa) { lectura_directa_ = directa; }
  // Whether the last byte read tried to go past the end (the text reader stops
  // there). Derived classes whose Fin_Fichero already follows that rule need
  // not override it.
  virtual bool Lectura_Agotada();

 private:
  bool Escribe_Texto_Campo(const char* texto, size_t n);
  bool Escribe_Valor(const void* bytes, size_t n) { return Graba_Bloque(bytes, static_cast<int64_t>(n)); }
  bool Lee_Valor(void* bytes, size_t n) { return Lee_Bloque(bytes, static_cast<int64_t>(n)); }
  bool Graba_Numero_Texto(const char* texto);
  bool Lee_Token_Texto(DString& out);
  long long Lee_Token_Entero();
  bool Transfiere_Con_Monitor(bool graba, void* bytes, int64_t n, TMonitorProc* monitor, int32_t trozo);
  // Fast readers of the text path.
  bool Fuente_Directa() const { return lectura_directa_ && stream_ != nullptr; }
  inline int Siguiente(bool& fin);
  void Cuenta_Linea(int c);
  // Handle I/O.
  bool Handle_Lee(void* bytes, int64_t n, int64_t& leidos);
  bool Handle_Escribe(const void* bytes, int64_t n);
  void Adelanta_Volcado(int64_t n);
  int64_t Handle_Tamano_Fichero();
  int64_t Lee_Tamano_Handle();
  int Recoge_Directo(int c, std::string& linea, size_t limite, bool& fin);
  int64_t Fin_Ventana();
  bool Cierra_Ficheros();
  void Borra_Temporal();

  char separador_salida_ = ' ';
  int32_t ancho_longitud_ = 2;
  int32_t version_ = 0;
  uint32_t modo_ = 0;
  DString separadores_;
  // Characters given back, stored last-first so that the next one is at the back.
  std::string devueltos_;
  int32_t lineas_ = 0;
  std::FILE* stream_ = nullptr;
  int handle_ = -1;
  char ultimo_caracter_ = 0;
  bool seguro_pendiente_ = false;
  int64_t sin_volcar_ = 0;  // safe save: bytes written since writeback was last started
  DString nombre_final_;
  DString nombre_;
  int64_t ventana_inicio_ = 0;
  int64_t ventana_tamano_ = 0;

  bool miembro_ = false;         // window of a packet member
  bool lectura_directa_ = true;  // the text reader may read the stream itself
  bool error_escritura_ = false;
  bool agotado_ = false;         // handle: the last byte read was past the end
  int excepciones_al_abrir_ = 0;
  int anterior_ = 0;             // the last character the text reader saw
  // Handle: absolute position and a read-ahead buffer.
  int64_t hpos_ = 0;
  int64_t htam_ = 0;  // the file's size, kept up to date by our own writes
  std::string hbuf_;
  int64_t hbuf_inicio_ = 0;
  int64_t hbuf_n_ = 0;
};
