// The moving map's road-routing sounds: the manoeuvre codes that the road
// routing leaves on the waypoints of its routes, and their recordings.
#include "Baliza.h"
#include "Movingmap.h"
#include "Ruta.h"
#include "Simbolos_maniobra.h"

void movingmap::Instala_Sonidos_Carretera() {
  TSonidosRuta s;
  s.Codigo_Maniobra = [](TBaliza& b) {
    const auto* ruta = dynamic_cast<const TRuta*>(b.Padre());
    return ruta && ruta->Datos_OnRoad ? int(b.Simbolo_Garmin) : 0;
  };
  s.Sonidos_Maniobra = [](int codigo, std::vector<std::string>& lista) { maniobras::Sonidos_Maniobra(codigo, lista); };
  s.Sonido_Maniobra = [](int codigo, std::string& fichero) { return maniobras::Fichero_Sonido_Maniobra(codigo, fichero); };
  s.Sonidos_Distancia = [](double d, std::vector<std::string>& lista) { maniobras::Sonidos_Distancia(d, lista); };
  Pon_Sonidos_Ruta(std::move(s));
}
