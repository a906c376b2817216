// Road routing on a vector map's networks: the coarse pass on the main roads
// that bounds the fine pass on the detailed network, and the snap of a point
// onto the detailed network. Each network takes its own lock for the whole
// of each call.
#include <cmath>
#include <memory>
#include <string>

#include "Alternativas_ruta.h"
#include "Busca_camino.h"
#include "Datums.h"
#include "Mapa_vectorial_base.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {
constexpr double Radio_Ruta = 30000.0;        // metres
constexpr double Grados_Radio = 1.5625e-7;    // radians per metre of the radius, as degrees below
constexpr double Distancia_Gruesa = 1000.0;   // metres; nearer points skip the coarse pass
constexpr double Radio2_Principal = 0.01;     // degrees squared
}  // namespace

bool TMapaVectorialBase::Calcula_Ruta(TDadesCamiCurt& q, TMapaVectorialBase* mapa) {
  q.Radio_Inicio = q.Radio_Destino = Radio_Ruta;
  const double radio = q.Radio_Inicio * Grados_Radio * 180 / M_PI;
  const double radio2 = radio * radio;
  if (mapa != this) return false;
  if (q.Alternativas) q.Alternativas->Borra_Todas();
  q.Inicio_Copia = q.Inicio;
  q.Destino_Copia = q.Destino;
  TRedesMapa* redes = Redes();
  TRedMapa* detallada = redes ? redes->Detallada() : nullptr;
  if (!detallada || !q.Ruta) return false;
  if (Indice_Datum_Configurado() != detallada->Datum_Memoria()) {
    q.Texto = "Datum error: Datum should be configured to WGS84 for routing";
    return false;
  }
  const double d = q.Inicio_Copia.Distancia(q.Destino_Copia, 2);
  std::unique_ptr<TRuta> gruesa;
  TRedMapa* principal = redes->Principal();
  if (principal && principal->Tiene_Datos() && d > Distancia_Gruesa) {
    gruesa = std::make_unique<TRuta>(nullptr);
    TRuta* ruta = q.Ruta;
    q.Ruta = gruesa.get();
    const bool ok = principal->Calcula_Ruta(q, Radio2_Principal, nullptr, 2);
    principal->Descarga_Celdas();
    q.Ruta = ruta;
    if (!ok) {
      q.Texto = (std::string(q.Texto.Texto()) + " KO red1").c_str();
      return false;
    }
  }
  return detallada->Calcula_Ruta(q, radio2, gruesa.get(), 0);
}

bool TMapaVectorialBase::Punto_En_Red(const TPuntoCoord& c, double radio2, int flag, TPuntoCoord& punto,
                                      TAlternativasRuta* alternativas) {
  TRedesMapa* redes = Redes();
  TRedMapa* red = redes ? redes->Detallada() : nullptr;
  if (!red) return false;
  if (alternativas) alternativas->Borra_Todas();
  std::lock_guard<std::recursive_mutex> l(red->Cerrojo());
  const int configurado = Indice_Datum_Configurado();
  const int datum_red = red->Datum_Memoria();
  const bool convierte = datum_red >= 0 && configurado >= 0 && datum_red != configurado;
  TPuntoCoord p = c;
  if (convierte) p.Cambia_Datum(configurado, datum_red);
  TPosicionRed ref;
  int32_t nodo = -1;
  if (!red->Busca_Referencia(p, radio2, flag != 0, nodo, ref)) return false;
  TPuntoCoord resultado;
  if (nodo < 0) {
    if (!ref.En_Enlace()) return false;
    resultado = ref.Punto;
    if (alternativas) red->Alternativas_Referencia(ref, *alternativas);
  } else {
    if (!red->Punto_Nodo(nodo, resultado)) return false;
    if (alternativas) red->Alternativas_Nodo(nodo, *alternativas);
  }
  // The alternatives come in the user's datum already.
  if (convierte) resultado.Cambia_Datum(datum_red, configurado);
  punto = resultado;
  return true;
}
