/*
 * Tries a table of protocols one after another on an open port and passes later operations to the
 * one that answered. ConectaP builds the candidates for the command, sets the baud rate of the one
 * being tried and asks for its version; a non-empty version text ends the search. The position
 * reached is kept in the port's Candidato, and the forwarding methods look it up there on each
 * call. ConectaP has to run before them, because it fits that index to the candidates it has just
 * built.
 */
#include "Protocolo_global.h"

#include <atomic>

#include "Config_gps.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Puerto_com.h"

namespace {

constexpr int MSG_TEXTO_PUERTO = 0x1641;  // the port and protocol being tried

struct TCandidatoDeteccion {
  int numero;
  // Used only when the registry has no protocol for the number; otherwise the created protocol
  // gives its own name.
  const char* nombre;
};

// The position in a table is the index kept in the port and in the settings, so reordering a table
// changes what a saved index points to. The two tables do not match: index 1 is NMEA for live
// positions and MLR for transfers.
const TCandidatoDeteccion kTiempo_Real[] = {{PROT_GARMIN, "Garmin"}, {PROT_NMEA, "NMEA"}, {PROT_SIRF, "Sirf"}};
const TCandidatoDeteccion kTransferencias[] = {{PROT_GARMIN, "Garmin"},
                                               {PROT_MLR, "MLR"},
                                               {PROT_MAGELLAN, "Magellan"},
                                               {PROT_GALILEO, "Brauniger IQ-Compeo"},
                                               {PROT_GRAVITER, "Digifly"},
                                               {PROT_SUUNTO, "Suunto X9"}};

// A candidate whose class is not in this program: it never recognises a
// device, so detection goes past it without counting an error.
class TCandidatoAusente : public TProtocolo {
 public:
  explicit TCandidatoAusente(const char* nombre) : TProtocolo(nombre, "XXX") {}
  TProtocolo* Clona() const override { return new TCandidatoAusente(*this); }
  // Leaves version untouched, and an empty version is what the detection loop reads as no answer.
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override {}
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }

 protected:
  TCandidatoAusente(const TCandidatoAusente& o) = default;
};

}  // namespace

TProtocoloGlobal::TProtocoloGlobal()
    : TProtocolo("Auto-Detect", "Auto"), candidatos_(10, 10, true), detectado_("Auto") {
  Crea_Candidatos(Comanda_Tiempo_Real);
}

// The copy builds candidates of its own and takes over only the detected code and name. They are
// those for live positions, whatever the source held, until ConectaP rebuilds them for its
// command.
TProtocoloGlobal::TProtocoloGlobal(const TProtocoloGlobal& o)
    : TProtocolo(o), candidatos_(10, 10, true), detectado_(o.detectado_), nombre_detectado_(o.nombre_detectado_) {
  Crea_Candidatos(Comanda_Tiempo_Real);
}

void TProtocoloGlobal::Crea_Candidatos(int comanda) {
  // References obtained earlier from Candidato or Candidatos must not be used after this.
  candidatos_.Vacia();
  // Takes the table as a generic reference because the two arrays differ in length and the loop
  // needs the real array type.
  auto crea = [this](const auto& tabla) {
    for (const TCandidatoDeteccion& c : tabla) {
      TProtocolo* p = Crea_Protocolo_Registrado(c.numero);
      // An unregistered protocol still gets an element, so that the indexes stay equal to the
      // table positions.
      candidatos_.Inserta(p ? p : new TCandidatoAusente(c.nombre));
    }
  };
  if (comanda == Comanda_Tiempo_Real)
    crea(kTiempo_Real);
  else
    crea(kTransferencias);
}

DString TProtocoloGlobal::Nombre() const {
  return nombre_detectado_.Es_Vacia() ? TProtocolo::Nombre() : nombre_detectado_;
}

// A null port gives the first candidate.
TProtocolo& TProtocoloGlobal::Candidato(TPuertoCom* puerto) { return candidatos_.Elem(puerto ? puerto->Candidato : 0); }

bool TProtocoloGlobal::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela,
                                int* celda, int comanda, DString& id1, DString& id2, DString& id3, bool esperar,
                                TErrorPr& error) {
  // A reference into the port, so each step of the loop is at once visible to Candidato, through
  // which the Pregunta_Version call below finds the protocol being tried.
  int& indice = puerto->Candidato;
  indice = config ? config->Last_Autodetect_Protocol.Valor() : 0;
  Crea_Candidatos(comanda);
  // Has to follow the rebuild: an index of 5 saved by a transfer is past the end of the three live
  // candidates and becomes 0.
  if (indice < 0 || indice >= candidatos_.Num_Elems()) indice = 0;

  // The first miss does not advance the index, so the starting candidate is asked twice. Starting
  // at 0 with three candidates, the order is 0, 0, 1, 2, and then the index wraps.
  bool sigue = true, primera = true;
  int errores = 0;
  do {
    TProtocolo& c = candidatos_.Elem(indice);
    int baudios = c.Baudios_Defecto(puerto, 0);
    // A candidate without a rate of its own is tried at 4800.
    if (baudios == -1) baudios = 4800;
    if (puerto->Baudios() != baudios) puerto->Pon_Baudios(baudios);

    DString argumento;
    if (!esperar) argumento.Formatea("COM%d ", puerto->Indice_Puerto() + 1);
    argumento.Anade(c.Nombre());
    const DString texto = Formatea_Idioma(Idioma_Comunicaciones.Texto(12), argumento.Texto());
    if (evento) evento->Notifica_Texto(MSG_TEXTO_PUERTO, texto.Texto());

    try {
      // Passes false for esperar even on a fixed port: a candidate that waited for its device
      // would keep the loop from reaching the next one.
      Pregunta_Version(evento, version, puerto, celda, cancela, false, id1, id2, id3, comanda);
      errores = 0;
    } catch (const TErrorPr& e) {
      // The seventh error in a row ends the detection with that error. An attempt that does not
      // throw, or the wrap to index 0, starts the count again, so four failures over the live
      // candidates from index 0 do not reach the limit.
      if (++errores > 6) {
        error = e;
        return false;
      }
    }
    // The caller must pass version in empty, since text left in it would count as an answer.
    if (version.Es_Vacia()) {
      if (!primera) ++indice;
      if (indice >= candidatos_.Num_Elems()) {
        indice = 0;
        sigue = esperar;
        errores = 0;
        if (puerto->Celda_Estado) {
          puerto->Celda_Estado->store(0);
          if (evento) evento->Notifica(MSG_TIEMPO_REAL, 4, 0);
        }
      }
    }
    primera = false;
  } while (version.Es_Vacia() && !(cancela && *cancela) && sigue);

  // Looked at again after the loop, so a cancel wins even over a device that has just answered.
  if (cancela && *cancela) {
    error = TErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
    return false;
  }
  // Kept as texts so that Nombre and Codigo do not depend on the candidates, which the next
  // connection rebuilds. The saved index is where that connection starts.
  detectado_ = candidatos_.Elem(indice).Codigo();
  nombre_detectado_ = candidatos_.Elem(indice).Nombre();
  if (config) config->Last_Autodetect_Protocol.Set_Valor(indice);
  return true;
}

// ---------------------------------------------------------------- forwarding

void TProtocoloGlobal::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda,
                                        TCancela cancela, bool esperar, DString& id1, DString& id2, DString& id3,
                                        int comanda) {
  Candidato(puerto).Pregunta_Version(evento, version, puerto, celda, cancela, esperar, id1, id2, id3, comanda);
}

void TProtocoloGlobal::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                     TCancela cancela, bool flag, int track) {
  Candidato(puerto).Recibe_Tracks(evento, tracks, puerto, cancela, flag, track);
}

void TProtocoloGlobal::Envia_Balizas(TEventoGPS* e, TBalizas& b, TPuertoCom* p, TCancela c) {
  Candidato(p).Envia_Balizas(e, b, p, c);
}

void TProtocoloGlobal::Envia_Track(TEventoGPS* e, VectorP<TVolGPS>& t, TPuertoCom* p, TCancela c) {
  Candidato(p).Envia_Track(e, t, p, c);
}

void TProtocoloGlobal::Recibe_Balizas(TEventoGPS* e, TBalizas& b, TPuertoCom* p, TCancela c) {
  Candidato(p).Recibe_Balizas(e, b, p, c);
}

void TProtocoloGlobal::Envia_Ruta(TEventoGPS* e, TRuta& r, TPuertoCom* p, TCancela c) {
  Candidato(p).Envia_Ruta(e, r, p, c);
}

void TProtocoloGlobal::Recibe_Rutas(TEventoGPS* e, VectorP<TRuta>& r, TPuertoCom* p, TCancela c) {
  Candidato(p).Recibe_Rutas(e, r, p, c);
}

bool TProtocoloGlobal::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor,
                                             bool repetir, TErrorPr& error, TEventoGPS* evento) {
  return Candidato(puerto).Pregunta_Datos_Actual(lista, puerto, monitor, repetir, error, evento);
}

void TProtocoloGlobal::Apaga(TPuertoCom* p) { Candidato(p).Apaga(p); }
void TProtocoloGlobal::Pon_Nombre_GPS(const char* nombre, TPuertoCom* p) { Candidato(p).Pon_Nombre_GPS(nombre, p); }
void TProtocoloGlobal::Borra_Tracks(TPuertoCom* p) { Candidato(p).Borra_Tracks(p); }
void TProtocoloGlobal::Programa_Intervalo(TPuertoCom* p, int intervalo) { Candidato(p).Programa_Intervalo(p, intervalo); }

void TProtocoloGlobal::Envia_Almanak(TEventoGPS* e, TPuertoCom* p, TAlmanac* a, bool f) {
  Candidato(p).Envia_Almanak(e, p, a, f);
}

void TProtocoloGlobal::Recibe_Almanak(TEventoGPS* e, TPuertoCom* p, TAlmanac* a, bool f) {
  Candidato(p).Recibe_Almanak(e, p, a, f);
}

void TProtocoloGlobal::Envia_Fecha(TPuertoCom* p, const TTempsUTC& t) { Candidato(p).Envia_Fecha(p, t); }

void TProtocoloGlobal::Lista_Tracks_Disp(TPuertoCom* p, TVectorTracksDisp& lista) {
  Candidato(p).Lista_Tracks_Disp(p, lista);
}

int TProtocoloGlobal::Baudios_Defecto(TPuertoCom* p, int comanda) { return Candidato(p).Baudios_Defecto(p, comanda); }

// Without a port there is no candidate to ask, so the operation is offered; Puede_Apagar does the
// same.
bool TProtocoloGlobal::Puede_Recibir_Balizas(TPuertoCom* p) { return !p || Candidato(p).Puede_Recibir_Balizas(p); }

bool TProtocoloGlobal::Puede_Apagar(TPuertoCom* p) { return !p || Candidato(p).Puede_Apagar(p); }

bool TProtocoloGlobal::Texto_Instrucciones(TPuertoCom* p, int comanda, DString& texto) {
  // Without a port the answer is false and texto stays as it was.
  return p && Candidato(p).Texto_Instrucciones(p, comanda, texto);
}

void TProtocoloGlobal::Lista_Baudios(std::vector<int>&, int&, DString& texto) {
  // Adds no rates and leaves the default alone, as the detection sets the rate for each candidate;
  // the caller gets a text to show.
  texto = Idioma_Comunicaciones.Texto(13);
}

void Registra_Protocolo_Global() {
  Registra_Protocolo(PROT_AUTO, [] { return new TProtocoloGlobal; });
}
