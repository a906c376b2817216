/*
 * Shows played tracks, fleet mobiles, attached icons and box markers as small 3D models.
 * Pinta_Sprites and Pinta_Moviles lift each position off the terrain, convert it to scene
 * coordinates and queue it through Anyade in Lista_Objetos_Z; Pinta_Objetos_Z draws that queue, so
 * it has to run after them. Attached icons, boxes and the line to a destination are drawn at once.
 * A moving thing's own model comes from Cache_3DI, with those read by Carga_Objetos_3D as the
 * fallback.
 */
#include "Objetos_frame_3d.h"

#include <GL/gl.h>

#include <exception>
#include <memory>

#include "Avisos.h"
#include "Baliza.h"
#include "Cache_3di.h"
#include "Camara_frame_3d.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Frame_3d_comandas.h"
#include "Idc_3d_coords.h"
#include "Movingmap.h"
#include "Punt_vol.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

constexpr double kPi_Objetos = 3.141592653589793;

// Without a configuration the defaults are scale 2, margin 5 and names shown.
double Escala_Objetos() { return config ? config->Escala_Objetos3D.Valor() : 2.0; }
double Margen_Movil() { return config ? config->Minimum_Altitide_MovingMap.Valor() : 5.0; }
bool Nombres_Pilotos() { return !config || config->Draw_Pilot_Name.Valor(); }

// The file named in the folder F (its directory replaced).
TStringNomFitx En_Carpeta(const char* nombre, const DString& carpeta) {
  TStringNomFitx n(nombre);
  if (!carpeta.Es_Vacia()) n.Cambia_Directorio(carpeta.Texto());
  return n;
}

// The error text is dropped, so a failed reading shows only as an object whose Vacio() is true,
// which the drawing steps test.
void Lee(TObjeto3D& objeto, const TStringNomFitx& nombre) {
  DString error;
  objeto.Borra_Elementos();
  objeto.Lee_Fichero(nombre, error);
}

}  // namespace

TListaObjetosZ& Lista_Objetos_Z() {
  static TListaObjetosZ lista{20, 20, true};
  return lista;
}

TObjeto3D& Brujula_3D() {
  static TObjeto3D brujula;
  return brujula;
}

// The small term keeps a proportion of 0 from dividing by zero; a proportion of 2 gives about 0.5.
double TObjetos_Frame_3D::Factor_Vertical() { return 1.0 / ((config ? config->Proporcion_Z.Valor() : 1.0) + 0.000001); }

void TObjetos_Frame_3D::Carga_Objetos_3D() {
  const DString carpeta = config ? config->IconosWaypoints_3D_2.Copia() : DString();
  TStringNomFitx volando(config ? config->Nom_Icono_Volando_3D.Copia().Texto() : "parapente.3di");
  // The configured name is first tried as it stands; only if no such file exists is its bare name
  // searched for below the icon folder. The other objects are looked up directly in that folder.
  if (!volando.Existe()) {
    TStringNomFitx encontrado;
    DString dir = carpeta;
    if (!dir.Es_Vacia() && dir.Texto()[dir.Longitud() - 1] != '/') dir.Anade_Caracter('/');
    if (Busca_Fichero_Recursivo(dir.Texto(), volando.Nombre().Texto(), encontrado)) volando = encontrado;
  }
  // One model in two objects: Icono_Volando2 is the fallback for sprites, Icono_Volando the one
  // for mobiles.
  Lee(Icono_Volando2, volando);
  Lee(Icono_Volando, volando);
  Lee(Icono_Waypoint, En_Carpeta(config ? config->Nom_Icono_Waypoint_3D.Copia().Texto() : "waypoint.3di", carpeta));
  Lee(Caja, En_Carpeta("box.3di", carpeta));
  Lee(Icono_Simulador, En_Carpeta(config ? config->Nom_Icono_Simulador_3D.Copia().Texto() : "helicoptero.3di", carpeta));
  Lee(Brujula_3D(), En_Carpeta("brujula.3di", carpeta));
  Libera_Cache_3DI();
}

void TObjetos_Frame_3D::Libera_Cache_3DI() { Cache_3DI().Vacia(); }

bool TObjetos_Frame_3D::Sprite_Visible(bool animado, bool seguido, bool perspectiva, double distancia) {
  // In perspective a followed track is hidden at distance 10 and passes at 10.5. Passing without
  // an animation time still draws nothing, since Pinta_Sprite_3D asks for the time again.
  if (seguido && perspectiva) return distancia > Distancia_Minima_Seguido;
  return animado;
}

void TObjetos_Frame_3D::Anyade(TObjeto3D& objeto, const vector3D& p, double rumbo, double segundo,
                               const DString& etiqueta) {
  vector3D ventana(0, 0, 0);
  bool visible = false;
  Dc.Proyecta(p, ventana, visible, true);
  if (objeto.Tiene_Transparencias() && !visible) return;
  vector3D punto_etiqueta = p;
  Dc.Limita_Distancia(punto_etiqueta, 10 * Escala_Objetos());
  const bool con_etiqueta = !etiqueta.Es_Vacia() && Nombres_Pilotos();
  Anyade_ObjetoZ(Lista_Objetos_Z(), &objeto, p, rumbo, Escala_Objetos(), segundo, ventana.z,
                 con_etiqueta ? &punto_etiqueta : nullptr, con_etiqueta ? etiqueta.Texto() : nullptr);
}

void TObjetos_Frame_3D::Pinta_Sprites() {
  if (!Nucleo.Jugando || !Visor || !Nucleo.Animacion) return;
  // Cleared for this pass; a sprite that gets past Anyade sets it again, even if Anyade left the
  // object out of the list.
  Sprite_Pintado = false;
  const TVolGPS* seguido = Nucleo.Track_Seguido();
  for (int i = 0; i < Visor->Vuelos.Num_Tracks(); ++i) {
    if (!Visor->Vuelos.Existe_Track(i)) continue;
    TVolGPS& track = Visor->Vuelos.Track(i);
    TTemps t;
    const bool animado = Nucleo.Animacion->Tiempo_Track(track, t);
    const bool es_seguido = &track == seguido && Camara.Seguido == seguido;
    if (Sprite_Visible(animado, es_seguido, Dc.Perspectiva, Dc.Distancia)) Pinta_Sprite_3D(i);
  }
}

void TObjetos_Frame_3D::Pinta_Sprite_3D(int indice) {
  // The stage and P live outside the try so that the handler can report how far the sprite got.
  // The exception ends here, so the remaining tracks still get their turn.
  int paso = 0;
  vector3D P(0, 0, 0);
  try {
    TVolGPS& track = Visor->Vuelos.Track(indice);
    paso = 1;
    TObjeto3D* objeto = nullptr;
    if (!track.Fichero_Icono_3D.Es_Vacio()) objeto = Cache_3DI().Objeto(track.Fichero_Icono_3D);
    if (!objeto) objeto = &Icono_Volando2;
    if (objeto->Vacio()) return;
    paso = 2;
    TTemps t;
    if (!Nucleo.Animacion || !Nucleo.Animacion->Tiempo_Track(track, t)) return;
    TEstadoTrack estado;
    estado.Peticion = ESTADO_POSICION | ESTADO_RUMBO | ESTADO_INCLINACION | ESTADO_ALT_SUELO;
    if (!track.Interpola_Tiempo(t, estado) || !estado.Valido) return;
    paso = 3;
    TPuntoCoord c = estado.Posicion;
    const int modo = config ? config->Modo_Pintar_Track_Suelo_3D.Valor() : 0;
    // Mode 2 puts the sprite at ground height, and so does an altitude below -100. This has to
    // come before the lift, which works from the altitude set here.
    if (c.Altitud < -100 || modo == 2) c.Altitud = float(estado.Alt_Suelo);
    paso = 4;
    double altura = 0;
    Camara.Eleva_Sobre_Terreno(c, Margen_Movil(), altura);
    Dc.Coord_a_3D(c, P);
    Anyade(*objeto, P, estado.Rumbo, estado.Inclinacion, track.Nombre_Track());
    paso = 6;
    Sprite_Pintado = true;
  } catch (...) {
    DString texto("Undefined critical in TForm_Visor_3D::Pinta_Sprite_3D");
    texto.Anade_Texto(" tr=");
    texto.Anade_Entero(paso);
    texto.Anade_Texto(" vec=");
    texto.Anade_Real(P.x);
    texto.Anade_Caracter(',');
    texto.Anade_Real(P.y);
    texto.Anade_Caracter(',');
    texto.Anade_Real(P.z);
    Envia_Aviso(3010, texto.Texto(), 1);
  }
}

void TObjetos_Frame_3D::Pinta_Moviles() {
  if (!Visor) return;
  TControlFlota& flota = Visor->Flota;
  TDatosMovilMovingMap* actual = flota.Movil_Actual();
  const TTempsUTC hora = Nucleo.Hora_Actual();
  for (int i = 0; i < flota.Num_Moviles(); ++i) {
    TDatosMovilMovingMap& m = flota.Movil(i);
    const bool es_actual = &m == actual;
    if (!m.Es_Visible() && !es_actual) continue;
    if (es_actual && Camara.Seguido == &m && Dc.Distancia < Distancia_Minima_Seguido && !Dc.Viajando) continue;
    TPuntoCoord c;
    m.Posicion_Actual(c, true, &hora);
    double altura = 0;
    Camara.Eleva_Sobre_Terreno(c, Margen_Movil(), altura);
    vector3D P(0, 0, 0);
    if (!Dc.Coord_a_3D(c, P)) continue;
    TObjeto3D* objeto = nullptr;
    TValCampo icono;
    if (m.Retorna_Val_Campo_Global(170, icono, true, false) && !icono.Texto.Es_Vacia())
      objeto = Cache_3DI().Objeto(TStringNomFitx(icono.Texto.Texto()));
    if (!objeto) objeto = &Icono_Volando;
    if (objeto->Vacio()) continue;
    DString nombre;
    m.Nombre(nombre);
    // The alias only replaces an existing name: a mobile without a name gets no label even if it
    // has an alias.
    DString etiqueta = nombre.Es_Vacia() ? DString() : (m.Alias.Es_Vacia() ? nombre : m.Alias);
    // The heading changes its zero and its sense: 0 becomes a quarter turn and a quarter turn
    // becomes 0. Sprites pass their heading unchanged.
    Anyade(*objeto, P, kPi_Objetos / 2 - m.Rumbo, m.Inclinacion(), etiqueta);
    if (es_actual && m.Destino) {
      vector3D D(0, 0, 0);
      if (Dc.Coord_a_3D(m.Destino->Coord, D)) {
        Dc.Asigna_Color(TColorIG::Amarillo());
        Dc.Pinta_Linea(P, D);
      }
    }
  }
}

void TObjetos_Frame_3D::Pinta_Caja() {
  if (Dc.Perspectiva || Caja.Vacio()) return;
  vector3D P(0, 0, 0);
  if (Dc.Coord_a_3D(Dc.Objetivo, P)) Caja.Pinta(P, Dc, 0, 1, 0, 1, 0);
  // Beyond 100 a second box marks the camera's position; up to there only the target has one.
  if (Dc.Distancia > 100.0) {
    TPuntoCoord c;
    if (Dc.Posicion_Camara(c) && Dc.Coord_a_3D(c, P)) Caja.Pinta(P, Dc, 0, 1, 0, 1, 0);
  }
}

void TObjetos_Frame_3D::Pinta_Iconos_Tracks() {
  if (!Visor) return;
  const double factor = Factor_Vertical();
  for (int i = 0; i < Visor->Vuelos.Num_Tracks(); ++i) {
    if (!Visor->Vuelos.Existe_Track(i)) continue;
    TVolGPS& track = Visor->Vuelos.Track(i);
    if (!track.Es_Visible()) continue;
    for (int k = 0; k < track.Num_Puntos(); ++k) {
      if (!track.Existe_Punto(k)) continue;
      TPuntVol& p = track.Punto(k);
      if (!p.Adjuntos) continue;
      TFitxCont* f = p.Adjuntos->Busca_Extension("3DI;3DS");
      if (!f) continue;
      TObjeto3D* objeto = Cache_3DI().Objeto(f->Fichero);
      if (!objeto || objeto->Vacio()) continue;
      const TPuntoCoord c = Posicion_Icono_Track(p);
      vector3D P(0, 0, 0);
      if (!Dc.Coord_a_3D(c, P)) continue;
      objeto->Pinta(P, Dc, 0, Escala_Objetos(), 0, factor, 0);
    }
  }
}

TPuntoCoord TObjetos_Frame_3D::Posicion_Icono_Track(const TPuntVol& p) {
  TPuntoCoord c = p.Coord;
  c.Altitud = p.Altitud();
  double altura = 0;
  Camara.Eleva_Sobre_Terreno(c, Margen_Iconos_Track, altura);
  return c;
}

void TObjetos_Frame_3D::Recorre_Objetos_Z(TListaObjetosZ& lista, const std::function<void(TObjetoZ&)>& pinta) {
  // Entries run from nearest to farthest, so the cut drops the far ones: with 25 entries from
  // index 0, 19 down to 0 are drawn and 20 to 24 are left out. Indices count from Primer_Indice,
  // which need not be 0.
  const int n = std::min(lista.Num_Elems(), int32_t(Max_Objetos_Z));
  const int base = lista.Primer_Indice();
  for (int i = n - 1; i >= 0; --i)
    if (lista.Existe(base + i)) pinta(lista.Elem(base + i));
}

void TObjetos_Frame_3D::Pinta_Objetos_Z() {
  const auto t0 = std::chrono::steady_clock::now();
  Pintados.clear();
  const double factor = Factor_Vertical();
  Recorre_Objetos_Z(Lista_Objetos_Z(), [&](TObjetoZ& z) {
    // Pintados holds addresses of the list's own entries, so they serve only until the list is
    // emptied.
    Pintados.push_back(&z);
    // Working on a copy leaves z.Posicion as the scene point where the label's line has to end.
    vector3D P = z.Posicion;
    Dc.Inicia_Ejes_Locales(P);
    if (z.Objeto) z.Objeto->Pinta(P, Dc, z.Rumbo, z.Tamanyo, z.Segundo_Angulo, factor, 0);
    Dc.Acaba_Ejes_Locales();
    if (!z.Etiqueta.Es_Vacia()) {
      // The label shows whole or not at all, as its point is in sight or
      // not: tested glyph by glyph, a label beside a slope that climbs
      // towards the viewer lost its end to the ground ("Ladera" read "Lad").
      // The test comes before the line, which ends at that very point.
      vector3D ventana(0, 0, 0);
      bool a_la_vista = false;
      Dc.Proyecta(z.Punto_Etiqueta, ventana, a_la_vista, true);
      Dc.Asigna_Color(TColorIG::Negro());
      Dc.Grosor_Linea(2);
      Dc.Pinta_Linea(z.Punto_Etiqueta, z.Posicion);
      if (a_la_vista) {
        Dc.Asigna_Color(TColorIG::Blanco());
        // The depth test is read first and put back afterwards, so that the objects still to come
        // are drawn under the same setting as before.
        const bool profundidad = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        Dc.Activa_Profundidad(false);
        Dc.Pinta_Texto_3D(z.Punto_Etiqueta, z.Etiqueta.Texto());
        Dc.Activa_Profundidad(profundidad);
      }
    }
  });
  // Whole milliseconds, cut off: 1.9 counts as 1. OpenGL may still be working on the calls, so
  // this measures issuing them rather than finishing them.
  Tiempo_Objetos = int32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}
