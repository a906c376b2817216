#include "Tracks_3d.h"

#include <cstdlib>

#include "Config_gps.h"
#include "Dib_ig.h"
#include "Idc_3d_coords.h"
#include "Modelo_visor_3d.h"
#include "Proy_geograficas.h"
#include "Proyeccion.h"
#include "Punt_vol.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// A section colour of 0xFF000000 and above is none.
bool Color_Tramo(const TPuntVol& p, TColorIG& color) {
  if (!p.Datos_Tramo || p.Datos_Tramo->Color >= 0xFF000000u) return false;
  color = TColorIG(p.Datos_Tramo->Color);
  return true;
}

// Only the geocentric projections of space mode move x and y with the
// altitude; in every other the altitude passes through to z alone.
bool XY_Sin_Altitud(const TProyeccion* p) {
  if (!p || p->Esta_Vacia()) return false;
  const int tipo = p->Tipo();
  return tipo != TProyeccionECEF::Numero_Elipsoide && tipo != TProyeccionECEF::Numero_Esfera;
}

}  // namespace

bool TTracks3D::Mostrado(TVolGPS& track) const {
  if (!track.Es_Visible()) return false;
  const TElementoGPS* padre = track.Padre();
  return !padre || padre->Es_Visible();
}

void TTracks3D::Regenera_Tracks_3D() {
  const int campo = config ? config->Colorear.Valor() : -1;
  if (campo != -1 && Visor && Visor->Calcula_Colores_Tracks()) {
    Rampa.Copia_Grados(Visor->Rampa_Colores);
    Rampa.Set_Rango(Visor->Rampa_Colores.Minimo, Visor->Rampa_Colores.Maximo);
  }
  // The lines of a track still shown are written over in place: freeing a
  // million points and making them again costs more than drawing them. The
  // old entries are only matched by address, never read through it (their
  // track may be gone); those left over are deleted with the old list.
  VectorP<TPolilinea3DExVol> viejas{10, 10, true};
  viejas.Intercambia(Lista);
  if (Modelo) Modelo->Actualiza_Alturas_Tracks();
  if (Visor) {
    for (int i = 0; i < Visor->Vuelos.Num_Tracks(); ++i) {
      if (!Visor->Vuelos.Existe_Track(i)) continue;
      TVolGPS& track = Visor->Vuelos.Track(i);
      if (!Mostrado(track)) continue;
      for (int j = viejas.Primer_Indice() + viejas.Num_Elems() - 1; j >= viejas.Primer_Indice(); --j)
        if (viejas.Existe(j) && viejas.Elem(j).Track == &track) {
          reciclada_.reset(viejas.Quita_Elem(j));
          break;
        }
      Actualiza_Track_3D(track, true);
      reciclada_.reset();
    }
  }
  if (!Textura_Grafica) return;
  Textura_Grafica(nullptr);
  if (!Imagen_Grafica) return;
  TDibIG imagen;
  Imagen_Grafica(imagen, 512, 128);
  if (!imagen.Bits() || imagen.Ancho() <= 0 || imagen.Alto() <= 0) return;
  Prepara_Grafica(imagen);
  Textura_Grafica(&imagen);
}

void TTracks3D::Prepara_Grafica(TDibIG& imagen) {
  imagen.Pon_Orden_Filas(true);
  imagen.Convierte_Bits_Pixel(32);
  const int ancho = imagen.Ancho(), alto = imagen.Alto();
  const int64_t fila = imagen.Bytes_Fila();
  uint8_t* bits = imagen.Bits();
  if (!bits) return;
  for (int y = 0; y < alto; ++y) {
    uint8_t* p = bits + y * fila;
    for (int x = 0; x < ancho; ++x, p += 4) {
      const int b = p[0], g = p[1], r = p[2];
      if (r == 255 && g == 255 && b == 255)
        p[3] = 0;
      else if (std::abs(r - 128) <= 5 && std::abs(g - 64) <= 5 && b <= 5)
        p[3] = 0x77;
      else
        p[3] = 0xFF;
    }
  }
}

TPolilinea3DExVol* TTracks3D::Lineas(const TVolGPS* track) {
  for (int i = Lista.Primer_Indice() + Lista.Num_Elems() - 1; i >= Lista.Primer_Indice(); --i)
    if (Lista.Existe(i) && Lista.Elem(i).Track == track) return &Lista.Elem(i);
  return nullptr;
}

void TTracks3D::Actualiza_Track_3D(TVolGPS& track, bool regenera) {
  if (!Dc) return;
  TPolilinea3DExVol* guardada = nullptr;
  for (int i = Lista.Primer_Indice() + Lista.Num_Elems() - 1; i >= Lista.Primer_Indice(); --i) {
    if (!Lista.Existe(i) || Lista.Elem(i).Track != &track) continue;
    if (regenera)
      Lista.Borra_Elem(i);
    else if (!guardada)
      guardada = &Lista.Elem(i);
  }
  if (!guardada) track.Proyecta_Puntos(Dc->Proyeccion_Vista);

  const int modo = config ? config->Modo_Pintar_Track_Suelo_3D.Valor() : 0;
  const bool altitud = track.Tiene_Altitud();
  bool superior = true, suelo = true;
  switch (modo) {
    case 0: superior = altitud; suelo = !altitud; break;
    case 1: superior = altitud; suelo = true; break;
    case 2: superior = false; suelo = true; break;
    default: break;
  }
  const bool cortina = superior && suelo;
  const int campo = config ? config->Colorear.Valor() : -1;
  const bool ignora_errores = config ? config->Ignore_Error_Points2.Valor() : true;
  const TColorIG color_suelo(uint32_t(config ? config->Color_Track_Suelo.Valor() : 0));
  // Where the altitude only gives z, the upper point is the ground point at
  // its own height: one conversion serves both (the slowest step per point).
  const TProyeccion* proyeccion = Dc->Proyeccion_Vista;
  const bool una_conversion = XY_Sin_Altitud(proyeccion);

  std::unique_ptr<TPolilinea3DExVol> nueva;
  TPolilinea3DExVol* v = guardada;
  // Points written so far; a recycled entry is written over from its start.
  int32_t escritos = 0;
  if (!v && regenera && reciclada_) {
    nueva = std::move(reciclada_);
    v = nueva.get();
    v->Puntos_Procesados = 0;
    v->Con_Color_Seguido = false;
  } else if (!v) {
    nueva = std::make_unique<TPolilinea3DExVol>(&track);
    v = nueva.get();
    // Sized once: growing by steps copies and clears the slots again and again.
    v->Superior = TPolilinea3DEx(track.Num_Puntos());
    v->Suelo = TPolilinea3DEx(track.Num_Puntos());
  } else {
    escritos = v->Superior.Num_Elems();
  }
  auto pon = [](TPolilinea3DEx& linea, int32_t k, const vector3Dex& punto) {
    if (k < linea.Num_Elems())
      linea.Elem(linea.Primer_Indice() + k) = punto;
    else
      linea.Inserta(new vector3Dex(punto));
  };
  // A line extended later takes up the colour its last section set.
  TColorIG color = v->Con_Color_Seguido ? v->Color_Seguido : track.Color;
  const int n = track.Num_Puntos();
  for (int i = v->Puntos_Procesados; i < n; ++i) {
    if (!track.Existe_Punto(i)) continue;
    const TPuntVol& p = track.Punto(i);
    if (!(p.Estado & ESTADO_PUNTO_POSICION) && !ignora_errores) continue;
    if (i > 0 && !p.Continua) Color_Tramo(p, color);
    TColorIG c = color;
    if (campo != -1) {
      TValCampo valor;
      track.Retorna_Val_Campo_Punto(campo, i, valor, false, false);
      c = Rampa.Get_Color(valor.Valor());
    }
    const TTempsUTC hora = track.Hora_UTC_Punto(i);
    const double t = hora.Es_Nulo() ? 0.0 : hora.Segundos();
    const double altura = p.Altitud();
    const double suelo_3d = double(p.Alt_Suelo_3D) + Altura_Linea_Suelo;
    TPuntoCoord c_arriba = p.Coord, c_suelo = p.Coord;
    c_arriba.Altitud = float(altura);
    c_suelo.Altitud = float(suelo_3d);
    vector3D arriba(0, 0, 0), abajo(0, 0, 0);
    Dc->Coord_a_3D(c_suelo, abajo);
    TColorIG c_abajo = c;
    if (!(altura > suelo_3d))
      arriba = abajo;
    else {
      if (una_conversion) {
        arriba = abajo;
        arriba.z = c_arriba.Altitud * proyeccion->Factor_Altitud;
      } else {
        Dc->Coord_a_3D(c_arriba, arriba);
      }
      if (cortina) c_abajo = color_suelo;
    }
    pon(v->Superior, escritos, vector3Dex(arriba, c, t));
    pon(v->Suelo, escritos, vector3Dex(abajo, c_abajo, t));
    ++escritos;
  }
  // A recycled line longer than the track now is cut to it.
  for (TPolilinea3DEx* linea : {&v->Superior, &v->Suelo})
    while (linea->Num_Elems() > escritos) linea->Borra_Elem(linea->Primer_Indice() + linea->Num_Elems() - 1);
  v->Puntos_Procesados = n;
  v->Color_Seguido = color;
  v->Con_Color_Seguido = true;
  v->Pinta_Superior = superior;
  v->Pinta_Suelo = suelo;
  if (nueva) Lista.Inserta(nueva.release());
}

void TTracks3D::Ventana_Tiempo_Track(double& inicio, double& fin, TVolGPS& track) {
  inicio = -Sin_Limite;
  fin = Sin_Limite;
  double t = 0;
  if (Jugando && Jugando() && Tiempo_Animacion && Tiempo_Animacion(track, t)) {
    const int modo = config ? config->Modo_Animacion.Valor() : 0;
    if (modo == 2) fin = t;
    if (modo == 3) inicio = t;
  }
  if (Visor && Visor->Flota.Esta_Activo() && Hora_Actual) {
    fin = Hora_Actual() - (config ? config->Animacion_Retardada.Get_Valor().Segundos() : 0.0);
    const int m = config ? config->Modo_Pintar_Track_MovingMap.Valor() : 0;
    if (m == 1 || m == 2) inicio = fin - (config ? config->Tiempo_Cola_Track_Movingmap.Valor() : 7200.0);
  }
}

void TTracks3D::Pinta_Tracks_3D(IDCOpenGL& dc) {
  dc.Grosor_Linea(config ? config->Espesor_Track_3D.Valor() : 2);
  TVolGPS* solo = nullptr;
  if (config && config->Select_Pintar_Track_MovingMap.Valor() == 1 && Visor)
    if (TDatosMovilMovingMap* m = Visor->Flota.Movil_Actual()) solo = m->Track;
  for (int i = Lista.Primer_Indice(); i < Lista.Primer_Indice() + Lista.Num_Elems(); ++i) {
    if (!Lista.Existe(i)) continue;
    TPolilinea3DExVol& v = Lista.Elem(i);
    if (solo && v.Track != solo) continue;
    double t0 = 0, t1 = 0;
    Ventana_Tiempo_Track(t0, t1, *v.Track);
    if (v.Pinta_Superior) dc.Pinta_Polilinea_Tiempo(v.Superior, t0, t1);
    if (v.Pinta_Suelo) dc.Pinta_Polilinea_Tiempo(v.Suelo, t0, t1);
  }
}
