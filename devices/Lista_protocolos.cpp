#include "Lista_protocolos.h"

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Config_gps.h"

namespace {

// Slots of the capability tests, as the table names them.
enum : int {
  // Values count up from 31, so S_PANEL is 45 and S_HORA is 46. The table rows hold the bare
  // numbers, so a name inserted in the middle would shift the slots after it and silently change
  // what the rows mean.
  S_VERSION = 31, S_TIEMPO_REAL, S_RECIBE_TRACKS, S_ENVIA_TRACKS, S_ENVIA_BALIZAS, S_RECIBE_BALIZAS,
  S_BORRA_TRACKS, S_BORRA_BALIZAS, S_BORRA_RUTAS, S_PON_NOMBRE, S_APAGA, S_ENVIA_RUTA, S_RECIBE_RUTAS,
  S_RESERVADO, S_PANEL, S_HORA, S_USB = 55,
};

// Baudios_Defecto hands this value on unchanged, so a caller has to read -1 as no fixed rate and
// not as a speed.
constexpr int CALCULADO = -1;

// One row per protocol, indexed directly by protocol number: row 17 must be the APRS one because
// PROT_APRS is 17. A new row therefore goes at the end, together with a new number and a larger
// NUM_PROTOCOLOS.
struct TFicha {
  const char* nombre;
  const char* codigo;
  // An initializer_list only points at its values. They last here because the table has static
  // lifetime; a row built as a local and copied out would leave the list dangling.
  std::initializer_list<int> capacidades;
  int baudios;
};

// The table: name, code, the capability slots that answer true, and the baud
// rate (computed ones have no preference until their class is built).
const TFicha kTabla[NUM_PROTOCOLOS] = {
    {"Auto-Detect", "Auto", {31, 32, 33, 34, 35, 42, 43, 46, 55}, CALCULADO},
    {"Garmin", "GAR", {31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 46, 55}, 9600},
    {"MLR", "MLR", {31, 32, 33, 34, 35, 42, 43, 46}, 4800},
    {"Magellan", "MAG", {31, 32, 33, 34, 35, 36, 37, 38, 39, 42, 43, 46, 55}, CALCULADO},
    {"Suunto X9", "XXX", {33, 36, 39, 42, 43}, CALCULADO},
    {"NMEA", "NMEA", {32, 35, 46}, CALCULADO},
    {"Sirf", "Sirf", {32, 46}, CALCULADO},
    {"Muzzy Logger", "MLR", {31, 33, 37, 40}, 4800},
    {"GPS Tracklogger", "MLR", {31, 33, 37, 40}, 4800},
    {"Aircotec TOP Navigator TNCOM", "ATN", {33, 35, 36, 42, 43}, CALCULADO},
    {"Aircotec Top Navigator PWC", "ATN", {33, 35, 36, 42, 43}, CALCULADO},
    {"Aircotec XC Trainer MXP", "ATN", {33, 35, 36, 42, 43}, CALCULADO},
    {"Log_It", "MLR", {31, 33, 37, 40}, 4800},
    {"Renschler SOL", "MLR", {31, 33}, 4800},
    // The control panel (45) as the Galileo class answers it, also before it is built.
    {"Brauniger IQ-Compeo", "BRA", {31, 32, 33, 35, 36, 38, 39, 42, 43, 45, 46}, 57600},
    {"Flytech 5030", "BRA", {31, 32, 33, 35, 36, 38, 39, 42, 43, 45, 46}, 57600},
    {"Digifly", "DGR", {31, 33, 40, 45}, 38400},
    {"APRS", "XXX", {32}, CALCULADO},
    {"MLR nmea mode", "MLR", {32, 33, 34, 35, 36, 42, 46}, 4800},
    {"Kenwood nmea", "NMEA", {32, 46}, CALCULADO},
    {"Brauniger Competition/IQ Vario", "BRA", {33}, 9600},
    {"Extern Source", "XXX", {}, -1},
    {"Silva", "SIL", {31, 32, 33, 34, 35, 36, 42, 43, 46}, CALCULADO},
    {"Vetra-Friends", "Friends", {32, 46}, CALCULADO},
    {"Vetra-Broadcast", "Brod", {32, 46}, CALCULADO},
};

// The index is not checked, so numero must lie in 0 to NUM_PROTOCOLOS - 1. An empty slot list, as
// in row 21, answers false to every question.
bool Tiene(int numero, int slot) {
  for (int s : kTabla[numero].capacidades)
    if (s == slot) return true;
  return false;
}

// A protocol whose class is not built yet: the table's answers, and every
// connection and transfer fails naming it.
class TProtocolo_Pendiente : public TProtocolo {
 public:
  explicit TProtocolo_Pendiente(int numero)
      : TProtocolo(kTabla[numero].nombre, kTabla[numero].codigo), numero_(numero) {}
  // The copy carries numero_ along, so a clone answers from the same table row.
  TProtocolo* Clona() const override { return new TProtocolo_Pendiente(*this); }

  // Connecting and Pregunta_Datos_Actual report failure through the error argument and a false
  // result; the transfer operations go through Falla instead.
  bool ConectaP(TEventoGPS*, TPuertoCom*, DString&, TCancela, int*, int, DString&, DString&, DString&, bool,
                TErrorPr& error) override {
    error = Error();
    return false;
  }
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override {
    Falla();
  }
  void Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) override { Falla(); }
  void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override { Falla(); }
  void Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) override { Falla(); }
  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override { Falla(); }
  void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) override { Falla(); }
  void Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) override { Falla(); }
  bool Pregunta_Datos_Actual(TVecDatosGPSActual&, TPuertoCom*, TMonitorProc*, bool, TErrorPr& error,
                             TEventoGPS*) override {
    error = Error();
    return false;
  }
  void Envia_Estado_Movil(TMovil*, TPuertoCom*) override { Falla(); }
  void Apaga(TPuertoCom*) override { Falla(); }
  void Pon_Nombre_GPS(const char*, TPuertoCom*) override { Falla(); }
  void Borra_Tracks(TPuertoCom*) override { Falla(); }
  void Borra_Balizas(TPuertoCom*) override { Falla(); }
  void Borra_Rutas(TPuertoCom*) override { Falla(); }
  void Programa_Intervalo(TPuertoCom*, int) override { Falla(); }
  void Envia_Mapa_Vectorial(TEventoGPS*, TPuertoCom*, TMapaVectorial*, TCancela) override { Falla(); }
  void Envia_Almanak(TEventoGPS*, TPuertoCom*, TAlmanac*, bool) override { Falla(); }
  void Recibe_Almanak(TEventoGPS*, TPuertoCom*, TAlmanac*, bool) override { Falla(); }
  void Envia_Fecha(TPuertoCom*, const TTempsUTC&) override { Falla(); }
  // No return value is needed after Falla, because it is declared as never returning.
  bool Envia_Punto(TPuertoCom*, const TDatosGPSActual&, bool) override { Falla(); }
  void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp&) override { Falla(); }
  void Lee_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) override { Falla(); }
  void Guarda_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) override { Falla(); }

  int Baudios_Defecto(TPuertoCom*, int) override { return kTabla[numero_].baudios; }
  // Independent of the S_TIEMPO_REAL slot: Muzzy Logger (7) has no slot 32 and still answers true
  // here.
  bool Tiempo_Real_Continuo() override {
    return numero_ != PROT_SUUNTO && numero_ != PROT_VTR && numero_ != PROT_VTR_BROADCAST;
  }
  bool Seleccionable() override { return numero_ != PROT_VTR && numero_ != PROT_VTR_BROADCAST; }
  bool Comprueba_Conexion() override { return Seleccionable(); }
  bool Pide_Numero_Ruta() override { return numero_ != PROT_SUUNTO; }
  // Numbers not listed answer true, so a protocol added later gets true unless it is put among
  // these cases.
  bool Recibe_Balizas_Con_Vuelo() override {
    switch (numero_) {
      case PROT_NMEA: case PROT_TOP: case PROT_TOP_RAPIDO: case PROT_AIRCOTEC_XC: case PROT_MLR_NMEA:
      case PROT_KENWOOD: case PROT_BRAUNIGER:
        return false;
      default:
        return true;
    }
  }
  // Both outputs are written on each call, so whatever the caller had in them is replaced.
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override {
    datum = numero_ == PROT_APRS;
    geoide = false;
  }

  bool Puede_Pregunta_Version() override { return Tiene(numero_, S_VERSION); }
  bool Puede_Tiempo_Real() override { return Tiene(numero_, S_TIEMPO_REAL); }
  bool Puede_Recibir_Tracks() override { return Tiene(numero_, S_RECIBE_TRACKS); }
  bool Puede_Enviar_Tracks() override { return Tiene(numero_, S_ENVIA_TRACKS); }
  bool Puede_Enviar_Balizas() override { return Tiene(numero_, S_ENVIA_BALIZAS); }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return Tiene(numero_, S_RECIBE_BALIZAS); }
  bool Puede_Borrar_Tracks() override { return Tiene(numero_, S_BORRA_TRACKS); }
  bool Puede_Borrar_Balizas() override { return Tiene(numero_, S_BORRA_BALIZAS); }
  bool Puede_Borrar_Rutas() override { return Tiene(numero_, S_BORRA_RUTAS); }
  bool Puede_Poner_Nombre() override { return Tiene(numero_, S_PON_NOMBRE); }
  bool Puede_Apagar(TPuertoCom*) override { return Tiene(numero_, S_APAGA); }
  bool Puede_Enviar_Ruta() override { return Tiene(numero_, S_ENVIA_RUTA); }
  bool Puede_Recibir_Rutas() override { return Tiene(numero_, S_RECIBE_RUTAS); }
  bool Puede_Reservado() override { return Tiene(numero_, S_RESERVADO); }
  bool Tiene_Panel_Control() override { return Tiene(numero_, S_PANEL); }
  bool Puede_Dar_Hora() override { return numero_ != PROT_APRS && Tiene(numero_, S_HORA); }
  bool Admite_USB() override { return Tiene(numero_, S_USB); }

 private:
  // Takes the name from the base class, giving for number 4 "Device protocol not available yet:
  // Suunto X9".
  TErrorPr Error() const {
    DString m("Device protocol not available yet: ");
    m.Anade(Nombre());
    return TErrorPr(false, m.Texto(), "");
  }
  // Relanza_ErrorPr must not come back: returning from a noreturn function is undefined behaviour,
  // and Envia_Punto would have no result to give.
  [[noreturn]] void Falla() const { Relanza_ErrorPr(Error()); }

  int numero_;
};

std::mutex g_registro_mutex;
// The map is created on the first call, so a registration made during static initialisation
// already finds it usable. Callers hold g_registro_mutex while they touch the reference.
std::map<int, TFabricaProtocolo>& Registro() {
  static std::map<int, TFabricaProtocolo> r;
  return r;
}

std::mutex g_lector_mutex;
TLeeProtocoloPuerto g_lector;

// A stored port line: "1," port, protocol number, baud rate, aux IN, aux OUT,
// datum, altitude offset[, protocol name, geoid switch]. A line with the name
// is chosen by the name; fewer than 8 fields is no port.
bool Lee_Protocolo_Ini(int puerto, int& numero, DString& nombre) {
  // Without a loaded configuration no slot counts as configured, and the outputs are left
  // untouched.
  if (!config) return false;
  DString linea;
  const std::string clave = "config" + std::to_string(puerto);
  if (!config->Lee_Valor(linea, "Com", clave.c_str())) return false;
  std::vector<std::string> campos;
  std::string l(linea.Vista());
  size_t i = 0;
  // Splits at each comma and keeps empty fields, so positions stay fixed: "a,,b" gives three
  // fields and a trailing comma gives an empty last one.
  for (;;) {
    const size_t c = l.find(',', i);
    campos.push_back(l.substr(i, c == std::string::npos ? std::string::npos : c - i));
    if (c == std::string::npos) break;
    i = c + 1;
  }
  if (campos.size() < 8) return false;
  numero = std::atoi(campos[2].c_str());
  nombre = "";
  // The name is used only when the field after it is present too. "1,3,1,9600,0,0,0,0" has 8
  // fields and yields number 1; with ",Garmin,0" added it has 10 and yields number 0 and the name
  // "Garmin". Nine fields still go by the number.
  if (campos.size() > 9) {
    numero = 0;
    nombre = campos[8].c_str();
  }
  return true;
}

}  // namespace

void Registra_Protocolo(int numero, TFabricaProtocolo fabrica) {
  std::lock_guard<std::mutex> l(g_registro_mutex);
  Registro()[numero] = std::move(fabrica);
}

// An empty function stored for the number counts as not registered and also gives null.
TProtocolo* Crea_Protocolo_Registrado(int numero) {
  TFabricaProtocolo f;
  {
    // The lock ends before the factory runs. The mutex is not recursive, so a factory that
    // registers or creates another protocol would otherwise deadlock.
    std::lock_guard<std::mutex> l(g_registro_mutex);
    auto it = Registro().find(numero);
    if (it != Registro().end()) f = it->second;
  }
  return f ? f() : nullptr;
}

void Pon_Lector_Protocolo_Puerto(TLeeProtocoloPuerto lector) {
  std::lock_guard<std::mutex> l(g_lector_mutex);
  g_lector = std::move(lector);
}

void TListaProtocolos::Rellena() {
  if (Num_Elems() > 0) return;
  std::map<int, TFabricaProtocolo> registro;
  {
    std::lock_guard<std::mutex> l(g_registro_mutex);
    // Works on a copy, so registrations made while the factories run do not affect this fill.
    registro = Registro();
  }
  for (int n = 0; n < NUM_PROTOCOLOS; ++n) {
    TProtocolo* p = nullptr;
    auto it = registro.find(n);
    if (it != registro.end() && it->second) p = it->second();
    // A factory that returns null also falls back to a built-in object, so each number gets
    // exactly one element and position stays equal to number. The cast gives both branches of the
    // conditional a common pointer type.
    if (!p) p = n == PROT_EXTERNO ? static_cast<TProtocolo*>(new TProtocolo_Externo) : new TProtocolo_Pendiente(n);
    Inserta(p);
  }
  // Index 24 exists only because the loop has inserted all 25 elements, so these lines must stay
  // after it.
  Protocolo_Servicio = &Elem(PROT_VTR_BROADCAST);
  Protocolo_Broadcast = &Elem(PROT_VTR_BROADCAST);
}

// Null is searched as an empty text. "garmin" finds position 1 when that element has the table's
// name.
int TListaProtocolos::Busca_Nombre(const char* nombre) const {
  for (int i = 0; i < Num_Elems(); ++i)
    if (Existe(i) && Elem_Const(i).Nombre().Compara_Sin_Mayusculas(nombre ? nombre : "") == 0) return i;
  return -1;
}

// Only asks whether the slot can be read and drops the number and name, so it also works before
// the list is filled.
bool TListaProtocolos::Puerto_Configurado(int puerto) {
  int numero = 0;
  DString nombre;
  TLeeProtocoloPuerto lector;
  {
    std::lock_guard<std::mutex> l(g_lector_mutex);
    lector = g_lector;
  }
  return lector ? lector(puerto, numero, nombre) : Lee_Protocolo_Ini(puerto, numero, nombre);
}

TProtocolo* TListaProtocolos::Protocolo_Puerto(int puerto) {
  int numero = 0;
  DString nombre;
  TLeeProtocoloPuerto lector;
  {
    std::lock_guard<std::mutex> l(g_lector_mutex);
    lector = g_lector;
  }
  // A name from the reader overrides its number. An unknown name turns numero into -1, which fails
  // the range test below and ends at element 0, as does a stored number such as 99.
  const bool hay = lector ? lector(puerto, numero, nombre) : Lee_Protocolo_Ini(puerto, numero, nombre);
  if (!hay)
    numero = 0;
  else if (!nombre.Es_Vacia())
    numero = Busca_Nombre(nombre.Texto());
  if (numero >= 0 && numero < Num_Elems() && Existe(numero)) return &Elem(numero);
  if (Num_Elems() > 0 && Existe(0)) return &Elem(0);
  return nullptr;
}

// Creating the list does not fill it; Rellena has to be called before a protocol can be looked up.
TListaProtocolos& Lista_Protocolos() {
  static TListaProtocolos lista;
  return lista;
}
