#pragma once
// One point of a track: the fix with its position, UTC time and everything an
// instrument may have recorded with it, the join to the previous point,
// validity and, when it starts a section, the section's style and name (its
// cached drawing positions are kept by the track, see Puntos_track.h). It is an element of its own (type 33) so that
// the data tree and the field dialogs can use it.
#include <cstdint>
#include <new>

#include "Contenedor.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vectores.h"
#include "Vectorq.h"

class TDatosExtraCampos;
class TCamposPuntVol;
class TVectorComandas;

// A binary position record: WGS 84 degrees, both altitudes, seconds since 1970.
struct TRegistroPosicion {
  double Longitud = 0;
  double Latitud = 0;
  float Alt_GPS = -9000.f;
  float Alt_Baro = -9000.f;
  double Segundos = 0;
};

// Style and name of the section that starts at a point; owned by the point.
class TDatosTramoTrack {
 public:
  TDatosTramoTrack() = default;
  virtual ~TDatosTramoTrack();
  TDatosTramoTrack(const TDatosTramoTrack&) = delete;
  TDatosTramoTrack& operator=(const TDatosTramoTrack&) = delete;
  // Member by member; the attachments are not carried (see TPuntVol::Copia).
  void Copia(const TDatosTramoTrack& o);

  uint32_t Color = 0xFFFFFFFF;  // 0xFF000000 and above: none
  DString Nombre;            // may hold several lines
  int16_t Ancho = -1;        // line width in pixels
  float Ancho_Metros = -1.f;
  int16_t Estilo = -1;
  TContenedor* Adjuntos = nullptr;  // owned
};

// Bits of TPuntVol::Estado.
enum : uint8_t {
  ESTADO_PUNTO_POSICION = 0x01,
  ESTADO_PUNTO_ALTITUD = 0x02,
  ESTADO_PUNTO_FIX = 0x04,
};

class TPuntVol : public TElementoGPS {
 public:
  explicit TPuntVol(TElementoGPS* padre);
  TPuntVol(TElementoGPS* padre, const TPuntVol& otro);
  // A point with no parent (contiguous storage, copies).
  TPuntVol() : TPuntVol(nullptr) {}
  // As Copia: the copy's Distancia and Alt_Suelo_3D stay unset.
  TPuntVol(const TPuntVol& o) : TPuntVol(nullptr) { Copia(o); }
  // Everything, Distancia and Alt_Suelo_3D included (storage moves).
  TPuntVol& operator=(const TPuntVol& o);
  ~TPuntVol() override;

  // Blocks of points (tracks keep millions in one) have their memory mapped
  // in one go: touching fresh pages one at a time costs more than reading
  // the points.
  static void* operator new[](size_t bytes);
  static void* operator new[](size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete[](void* p) noexcept;
  static void operator delete[](void* p, const std::nothrow_t&) noexcept;
  // Single points come from a heap of blocks of points (see Plat_monton.h);
  // a derived class made with new (std::nothrow) needs operators of its own.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t bytes) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;

  // Every member except Alt_Suelo_3D and Distancia; owned objects deep.
  void Copia(const TPuntVol& o);

  // The working altitude chosen from the coordinate, GNSS and pressure
  // altitudes; -999 or less counts as no value.
  float Altitud() const;
  void Pon_Altitudes(float v) {
    Coord.Altitud = v;
    Alt_GPS = v;
    Alt_Baro = v;
  }
  // 'A' or 'V': the stored letter, or derived from Estado.
  char Letra_Validez(double altitud) const;
  void Pon_Validez(char letra);

  // Moves by dx east, dy north (metres), shifts both altitudes and the time.
  bool Desplaza(double dx, double dy, double d_alt_gps, double d_alt_baro, const TDifTemps& d_hora);
  bool Coord_Valida() const { return Coord.Es_Valida_Grados(); }
  // Degrees of the position; the instrument log has none.
  void Coord_Prueba();
  // Takes position, altitudes and time from the record; false, the point
  // unchanged, when the position cannot be brought to the configured datum.
  bool Asigna_Registro(const TRegistroPosicion& r);

  // Element operations.
  // Flags 1: selection rings; 2: a red dot (the point under the pointer).
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  // Commands 151 and 123 of the command table.
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  bool Es_Campo_Editable(int id) override;
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  int Opciones_Campo(int, VectorP<TValCampo>&) override { return 0; }
  int Admite_Arrastre() override { return 3; }
  TPuntoCoord* Coordenada() override { return &Coord; }
  void Icono(int& indice, DString& fichero) override;
  void Nombre(DString& texto) override;
  TContenedor* Contenedor() override { return Adjuntos; }
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override;

  // One attachment line of a track file (or IGC L record) into the point's
  // attachments, or those of its section data with tramo.
  void Anyade_Adjunto(const char* linea, TElementoGPS* propietario, bool tramo);
  // Sets (or with an empty file and text removes) the point's icon attachment.
  void Pon_Icono(const char* fichero, const char* texto);
  // The icon NAME.bmp of the sub-folder of the program's "symbols" folder.
  void Pon_Icono_Simbolo(const char* carpeta, const char* nombre, const char* texto);

  // IGC fix records. The running date carries the date from point to point:
  // Guarda_IGC writes an "HFDTE" record before the B record when the day
  // changed, then the point's own L records; Lee_IGC rolls over midnight.
  // indice: the point's place in its track, for the values the track derives.
  bool Guarda_IGC(DString& texto, const TCamposPuntVol& campos, TTempsUTC& fecha, DString& error,
                  int indice = -1);
  bool Lee_IGC(const char* linea, TTempsUTC& fecha, const TCamposPuntVol& campos);
  bool Valor_IGC(int id, int indice, TValCampo& v);
  // The text after the prefix of a "TRX" record: break flag and section style.
  bool Lee_Linea_Datos(const char* texto);
  // Track file lines: the T line with its t, A and a lines (no final CR LF).
  void Escribe_Linea_TRK(DString& texto, int sistema) const;
  bool Lee_Linea_TRK(const char* linea, int sistema);
  bool Lee_Linea_Tramo(const char* linea);
  bool Lee_Linea_PLT(const char* linea, bool pies, int datum, int version);

  // Values most points never have, kept out of line (see TRarosPuntVol):
  // reading gives the default when the point has none, and setting the
  // default on such a point allocates nothing.
  const vector3D& Aceleracion() const;
  void Pon_Aceleracion(const vector3D& a);
  TDatosExtraCampos* Datos_Extra() const { return raros_ ? raros_->Datos_Extra : nullptr; }
  // The point's values of fields with no member, made when missing.
  TDatosExtraCampos& Crea_Datos_Extra();
  float RPM() const { return raros_ ? raros_->RPM : -1.f; }
  void Pon_RPM(float v);
  float Temperatura() const { return raros_ ? raros_->Temperatura : -1.f; }
  void Pon_Temperatura(float v);
  int16_t Pulso() const { return raros_ ? raros_->Pulso : int16_t(0); }
  void Pon_Pulso(int v);

  // Members are laid out by size so that a point, of which tracks hold
  // millions, carries no padding: the first float fills the tail of the
  // element's own members. The drawing positions (projected and on screen)
  // are kept by the track beside its points (see Puntos_track.h).
  float Alt_GPS = -9000.f;
  TPuntoCoord Coord;
  TContenedor* Adjuntos = nullptr;           // owned
  TDatosTramoTrack* Datos_Tramo = nullptr;   // owned: the point starts a section
 private:
  // Instrument values and derived values few tracks have; owned.
  struct TRarosPuntVol {
    vector3D Aceleracion{0, 0, 0};
    TDatosExtraCampos* Datos_Extra = nullptr;  // owned: values of fields with no member
    float RPM = -1.f;
    float Temperatura = -1.f;
    int16_t Pulso = 0;
  };
  TRarosPuntVol* raros_ = nullptr;
  TRarosPuntVol& Raros();
  void Copia_Raros(const TPuntVol& o);

 public:
  TTempsUTC Hora;
  float Alt_Baro = -9000.f;
  float Alt_Suelo = -1.f;
  float Alt_Suelo_3D = -1.f;
  float Velocidad = 0.f;
  float Vel_Aire = 0.f;
  float Vel_Viento = 0.f;
  int32_t Dir_Viento = 0;
  float Vario = -1000.f;
  float Rumbo = -1.f;
  float Distancia = -1.f;
  uint8_t Continua = 1;
  uint8_t Estado = 0xFF;
  char Validez = 0;
  int8_t Satelites = -1;
};

// Tracks hold millions of points: every byte here is megabytes there.
static_assert(sizeof(TPuntVol) <= 160, "a track point grew");

// One optional per-point field and its columns in an IGC B record (1-based).
struct TCampoPuntVol {
  int32_t Id = -1;
  int32_t Primera = -1;
  int32_t Ultima = -1;
};

// Which optional fields a track's points carry, with their record columns.
class TCamposPuntVol : public Vector<TCampoPuntVol> {
 public:
  TCamposPuntVol() : Vector<TCampoPuntVol>(10, 10) {}
  // A negative width means the field's own one (only id 14 has it: 8).
  void Anyade_Campo(int id, int ancho);
  int Busca_Campo(int id) const;
  void Quita_Campo(int indice);
  void Copia(const TCamposPuntVol& o);
  // The "LXSX FIELD:" declarations of registered fields, then the I record
  // (no final CR LF). A registered field's code is ">" and its number among
  // the declared fields.
  void Escribe_Registro_I(DString& texto) const;
  // Rebuilds the list from an I record; catalogo holds the ids of the
  // declared fields in declaration order. Entries that the record or the
  // B record cannot hold are dropped.
  void Lee_Registro_I(const char* registro, const Vector<int>* catalogo = nullptr);
  // One extension value (base unit) into its columns of the record text.
  void Escribe_Valor(const TCampoPuntVol& campo, double valor, DString& registro) const;
  // One extension value in its base unit; false when the record (of that
  // length) does not reach the field or holds no number there.
  static bool Lee_Valor(const TCampoPuntVol& campo, const char* registro, int longitud, double& valor);
};
