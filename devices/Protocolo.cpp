/*
 * Gives device protocols their shared behaviour: the identification loop, the check of uploaded
 * waypoints, the message texts and the refusals of the external source. The loop and the check
 * call the virtual Pregunta_Version and Recibe_Balizas, so a protocol changes them by overriding
 * those. Message texts live in the list entry and are reached from its copies through a plain
 * pointer, so an entry must outlive its copies.
 */
#include "Protocolo.h"

#include <mutex>

#include "Balizas.h"
#include "Baliza.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"

// Being a DString, this passes through handlers for TErrorPr such as the one in ConectaP.
void Lanza_NOP() { throw DString("NOP"); }

namespace {
std::mutex g_polilineas_mutex;
TPolilineasMapaVectorial g_polilineas;
}  // namespace

void Pon_Polilineas_Mapa_Vectorial(TPolilineasMapaVectorial f) {
  std::lock_guard<std::mutex> l(g_polilineas_mutex);
  g_polilineas = std::move(f);
}

TCjtoPolilineasCoords* Polilineas_Mapa_Vectorial(TMapaVectorial* mapa) {
  TPolilineasMapaVectorial f;
  {
    std::lock_guard<std::mutex> l(g_polilineas_mutex);
    // Copied so that the installed function runs without the lock held.
    f = g_polilineas;
  }
  return mapa && f ? f(mapa) : nullptr;
}

TProtocolo::TProtocolo(const char* nombre, const char* codigo)
    : nombre_(nombre ? nombre : ""), codigo_(codigo ? codigo : "XXX") {}

// Takes o's entry and not o itself, so a copy of a copy still points to the list entry and not to
// a connection that may end first. The mutex cannot be copied, and the texts are left empty
// because access goes to the entry.
TProtocolo::TProtocolo(const TProtocolo& o)
    : nombre_(o.nombre_), codigo_(o.codigo_), entrada_(&o.Entrada()) {}

// ---------------------------------------------------------------- identification

bool TProtocolo::ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                          int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) {
  int fallos = 0;
  do {
    try {
      Pregunta_Version(evento, version, puerto, celda, cancela, esperar, id1, id2, id3, comanda);
      // Any pass without an exception clears the count, even one that brought no version, so only
      // five errors in a row give up. Without esperar there is a single pass, and a true result
      // does not prove that a version came.
      fallos = 0;
    } catch (const TErrorPr& e) {
      ++fallos;
      if (fallos > 4 || !e.Reintentable) {
        error = e;
        return false;
      }
    }
  } while (version.Es_Vacia() && !(cancela && *cancela) && esperar);
  // Cancelling wins even when the last pass did bring a version.
  if (cancela && *cancela) {
    error = TErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
    return false;
  }
  return true;
}

void TProtocolo::Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom*, int*, TCancela, bool, DString&,
                                  DString&, DString&, int) {
  // Any non-empty text ends the loop in ConectaP on its first pass.
  version = "!!!!";
}

void TProtocolo::Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) { Lanza_NOP(); }

// ---------------------------------------------------------------- read-back check

void TProtocolo::Comprueba_Balizas_Enviadas(TEventoGPS* evento, const TBalizas& enviadas, TPuertoCom* puerto,
                                            TCancela cancela) {
  TBalizas leidas(nullptr);
  // A protocol that keeps the base class's empty Recibe_Balizas reads nothing back, so the first
  // waypoint sent would be reported as missing.
  Recibe_Balizas(evento, leidas, puerto, cancela);
  const int fin = enviadas.Primer_Indice() + enviadas.Num_Balizas();
  for (int i = enviadas.Primer_Indice(); i < fin; ++i) {
    // The index range may have gaps, which are skipped in both lists. Waypoints found only in the
    // device are not reported.
    if (!enviadas.Existe_Baliza(i)) continue;
    const TBaliza& b = enviadas.Baliza(i);
    const TBaliza* leida = nullptr;
    // The search stops at the first equal name, so with duplicate names in the device only that
    // one is measured.
    for (int k = leidas.Primer_Indice(); k < leidas.Primer_Indice() + leidas.Num_Balizas() && !leida; ++k)
      if (leidas.Existe_Baliza(k) && leidas.Baliza(k).Nombre_Baliza == b.Nombre_Baliza) leida = &leidas.Baliza(k);
    if (!leida) {
      const DString m = Formatea_Idioma(Idioma_Comunicaciones.Texto(43), b.Nombre_Baliza.Texto());
      Lanza_ErrorPr(false, m.Texto(), "");
    }
    const double d = b.Coord.Distancia(leida->Coord, 1);
    // Exactly 10.0 m passes; 12.34 m throws with "(NAME:err=12.3m)" after the message.
    if (d > 10.0) {
      DString m(Idioma_Comunicaciones.Texto(33));
      m.Anade_Texto("\r\n(");
      m.Anade(b.Nombre_Baliza);
      m.Anade_Texto(":err=");
      DString n;
      n.Formatea("%.1f", d);
      m.Anade(n);
      m.Anade_Texto("m)");
      Lanza_ErrorPr(false, m.Texto(), "");
    }
  }
}

// ---------------------------------------------------------------- message texts

TProtocolo& TProtocolo::Destino_Textos() const { return const_cast<TProtocolo&>(Entrada()); }

DString TProtocolo::Texto_Ultimos() const {
  const TProtocolo& e = Entrada();
  std::lock_guard<std::mutex> l(e.textos_mutex_);
  // The returned copy is built before the lock is released, so a writer cannot change the text
  // halfway through.
  return e.ultimos_;
}

DString TProtocolo::Texto_No_Tratados() const {
  const TProtocolo& e = Entrada();
  std::lock_guard<std::mutex> l(e.textos_mutex_);
  return e.no_tratados_;
}

void TProtocolo::Pon_Texto_Ultimos(const char* texto) {
  // Writing through a copy changes the entry, so connections of the same protocol share these
  // texts and the last writer wins. A null text clears them.
  TProtocolo& e = Destino_Textos();
  std::lock_guard<std::mutex> l(e.textos_mutex_);
  e.ultimos_ = texto ? texto : "";
}

void TProtocolo::Pon_Texto_No_Tratados(const char* texto) {
  TProtocolo& e = Destino_Textos();
  std::lock_guard<std::mutex> l(e.textos_mutex_);
  e.no_tratados_ = texto ? texto : "";
}

// ---------------------------------------------------------------- external source

namespace {
// Unlike Lanza_NOP this throws a TErrorPr, marked as not retriable.
[[noreturn]] void Nop_Externo() { Lanza_ErrorPr(false, "NOP", ""); }
}  // namespace

void TProtocolo_Externo::Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) {
  Nop_Externo();
}
// The base versions of these operations return quietly as if done; overriding them lets the caller
// see that nothing was transferred.
void TProtocolo_Externo::Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) { Nop_Externo(); }
void TProtocolo_Externo::Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) { Nop_Externo(); }
void TProtocolo_Externo::Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) { Nop_Externo(); }
void TProtocolo_Externo::Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) { Nop_Externo(); }
void TProtocolo_Externo::Apaga(TPuertoCom*) { Nop_Externo(); }
