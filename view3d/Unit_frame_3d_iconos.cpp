// Waypoints, photos and routes in the 3D view. Waypoint and photo icons are
// 3D objects that stand 10 m above the ground; they go into the frame's
// depth-sorted list, which draws them with the moving objects near the end
// of the scene. A route is drawn as its ground profile over the loaded DEMs
// in the route's colour, or, without one, as straight legs between its
// waypoints at their altitudes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <string>
#include <vector>

#include "Attr_lineas.h"
#include "Baliza.h"
#include "Cache_3di.h"
#include "Cjto_fotos.h"
#include "Contenedor.h"
#include "Fichero_qor_datos.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Unit_frame_3d.h"
#include "Visor_senderix.h"

namespace {

// The waypoint icon stands this far above the ground.
constexpr double Altura_Icono = 10.0;
// A followed waypoint nearer the camera than this is not drawn: the camera sits on it.
constexpr double Distancia_Minima_Baliza = 10.0;
// The label hangs this far above the icon.
constexpr double Altura_Etiqueta = 100.0;
// A route's profile is drawn at this share of its distance from the eye.
constexpr double Acercamiento_Perfil = 0.997;

// A square of 40 x 40 units standing on its lower edge, facing the camera;
// the photo is its texture, top edge first.
constexpr const char* Icono_Foto_3DI =
    "version=1.0\n"
    "XORIENTATIONVIEW=1\n"
    "ZORIENTATIONVIEW=1\n"
    "COLOR=(255,255,255)\n"
    "QUAD=[-20,0,40]:[20,0,40]:[20,0,0]:[-20,0,0]\n";

// The places of a route's waypoints and the sizes of their legs: a profile
// built for other places is built again.
uint64_t Firma_Ruta(TRuta& ruta) {
  uint64_t h = 1469598103934665603ull;
  const auto mezcla = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int i = ruta.Primer_Indice(); i < ruta.Primer_Indice() + ruta.Num_Balizas(); ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    const TBaliza& b = ruta.Elem(i);
    const double lugar[2] = {b.Coord.Longitud, b.Coord.Latitud};
    const int32_t tramo = b.Tramo ? b.Tramo->Num_Puntos() : -1;
    mezcla(lugar, sizeof lugar);
    mezcla(&tramo, sizeof tramo);
  }
  return h;
}

// The window depth of a GL point. An opaque icon counts as visible wherever
// it stands, so its depth comes without a read of the depth buffer, which
// would stall the drawing once per waypoint.
double Profundidad_Ventana(const vector3D& p) {
  GLdouble mv[16], pr[16];
  GLint vista[4] = {0, 0, 1, 1};
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vista);
  GLdouble x = 0, y = 0, z = 0;
  gluProject(p.x, p.y, p.z, mv, pr, vista, &x, &y, &z);
  return z;
}

}  // namespace

void TFrame_3D::Pinta_Balizas_Fotos_Rutas(IDC_3D_Coords& dc) {
  if (!visor_) return;
  TVecBalizas& listas = visor_->Balizas;
  for (int l = listas.Primer_Indice(); l < listas.Primer_Indice() + listas.Num_Elems(); ++l) {
    if (!listas.Existe(l) || !listas.Elem(l).Es_Visible()) continue;
    TBalizas& lista = listas.Elem(l);
    for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Balizas(); ++i)
      if (lista.Existe_Baliza(i)) Pinta_Icono_Baliza(dc, lista.Elem(i));
  }
  if (TCjtoFotos* fotos = visor_->Fotos.get()) {
    for (int c = fotos->Carpetas.Primer_Indice(); c < fotos->Carpetas.Primer_Indice() + fotos->Num_Carpetas(); ++c) {
      if (!fotos->Carpetas.Existe(c)) continue;
      TFotos& carpeta = fotos->Carpetas.Elem(c);
      for (int i = carpeta.Fotos.Primer_Indice(); i < carpeta.Fotos.Primer_Indice() + carpeta.Num_Fotos(); ++i)
        if (carpeta.Fotos.Existe(i) && carpeta.Fotos.Elem(i).Es_Visible()) Pinta_Icono_Foto(dc, carpeta.Fotos.Elem(i));
    }
  }
  TVecRutas& rutas = visor_->Rutas;
  for (int r = rutas.Primer_Indice(); r < rutas.Primer_Indice() + rutas.Num_Elems(); ++r)
    if (rutas.Existe_Ruta(r)) Pinta_Ruta(dc, rutas.Ruta(r));
}

void TFrame_3D::Pinta_Icono_Baliza(IDC_3D_Coords& dc, TBaliza& baliza) {
  if (camara_.Seguido == &baliza && dc.Distancia < Distancia_Minima_Baliza && !dc.Viajando) return;
  dc.Grosor_Linea(1.0);
  TPuntoCoord p = baliza.Coord;
  double altura = 0;
  camara_.Eleva_Sobre_Terreno(p, Altura_Icono, altura);
  vector3D q(0, 0, 0);
  if (!dc.Coord_a_3D(p, q)) return;
  TObjeto3D* objeto = &objetos_.Icono_Waypoint;
  const bool etiquetada = (baliza.Presentacion & PRESENTA_NOMBRE) != 0;
  if (baliza.Adjuntos)
    if (TFitxCont* f = baliza.Adjuntos->Busca_Extension("3DI;3DS")) objeto = Cache_3DI().Objeto(f->Fichero);
  if (!objeto || objeto->Vacio()) return;
  const double rumbo = objeto->Orientacion_X ? -dc.Rumbo : 0.0;
  const double inclinacion = objeto->Orientacion_Z ? 0.5 * dc.Inclinacion : 0.0;
  vector3D ventana(0, 0, 0);
  bool visible = true;
  if (objeto->Tiene_Transparencias())
    dc.Proyecta(q, ventana, visible, true);
  else
    ventana.z = Profundidad_Ventana(q);
  if (!visible) return;
  vector3D punto_etiqueta(0, 0, 0);
  bool con_etiqueta = false;
  if (etiquetada) {
    TPuntoCoord e = p;
    e.Altitud = float(p.Altitud + Altura_Etiqueta);
    con_etiqueta = dc.Coord_a_3D(e, punto_etiqueta);
  }
  Anyade_ObjetoZ(Lista_Objetos_Z(), objeto, q, rumbo, 1.0, inclinacion, ventana.z,
                 con_etiqueta ? &punto_etiqueta : nullptr, con_etiqueta ? baliza.Nombre_Baliza.Texto() : nullptr);
}

TObjeto3D* TFrame_3D::Icono_Foto(TFoto& foto) {
  auto it = iconos_fotos_.find(foto.Id_Elemento());
  if (it != iconos_fotos_.end()) return it->second.get();
  // A photo that cannot be read is remembered as such: it is not read again
  // on every frame.
  std::unique_ptr<TObjeto3D> o = std::make_unique<TObjeto3D>();
  std::string texto = Icono_Foto_3DI;
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
  DString error;
  o->Nombre_Fichero = foto.Fichero;
  bool bien = !foto.Fichero.Es_Vacio() && o->Lee_3DI(f, nullptr, error) &&
              o->Texturas.Carga(DString(foto.Fichero.Texto()), o->Nombre_Fichero, false, -1, true, error);
  if (bien)
    for (int i = 0; i < o->Num_Elementos(); ++i) o->Elemento(i).Textura = o->Texturas.Actual();
  else
    o.reset();
  TObjeto3D* r = o.get();
  iconos_fotos_[foto.Id_Elemento()] = std::move(o);
  return r;
}

void TFrame_3D::Pinta_Icono_Foto(IDC_3D_Coords& dc, TFoto& foto) {
  if (!foto.Posicion.Es_Valida()) return;
  dc.Grosor_Linea(1.0);
  TPuntoCoord p = foto.Posicion;
  double altura = 0;
  camara_.Eleva_Sobre_Terreno(p, Altura_Icono, altura);
  vector3D q(0, 0, 0);
  if (!dc.Coord_a_3D(p, q)) return;
  TObjeto3D* objeto = Icono_Foto(foto);
  if (!objeto || objeto->Vacio()) return;
  const double rumbo = objeto->Orientacion_X ? -dc.Rumbo : 0.0;
  const double inclinacion = objeto->Orientacion_Z ? 0.5 * dc.Inclinacion : 0.0;
  vector3D ventana(0, 0, 0);
  bool visible = false;
  dc.Proyecta(q, ventana, visible, true);
  if (!visible) return;
  Anyade_ObjetoZ(Lista_Objetos_Z(), objeto, q, rumbo, 1.0, inclinacion, ventana.z, nullptr, nullptr);
}

void TFrame_3D::Pinta_Ruta(IDC_3D_Coords& dc, TRuta& ruta) {
  if (!ruta.Es_Visible()) return;
  const uint64_t firma = Firma_Ruta(ruta);
  const auto [conocida, nueva] = firmas_perfiles_.try_emplace(ruta.Id_Elemento(), firma);
  const bool movida = !nueva && conocida->second != firma;
  conocida->second = firma;
  if (!ruta.Perfil || ruta.Perfil->Num_Puntos() == 0 || movida) {
    // Without a DEM to build it again, a moved route's profile would lie elsewhere.
    if (!(visor_ && visor_->Perfil_Ruta_DEM(ruta)) && ruta.Perfil) ruta.Perfil->Puntos.Vacia();
  }
  const bool perfil = ruta.Perfil && ruta.Perfil->Num_Puntos() > 0;
  const TColorIG color(ruta.Color.valor & 0xFFFFFFu);
  if (perfil) {
    dc.Grosor_Linea(visor_ && visor_->Activo() == &ruta ? 3.0 : 1.0);
    if (!ruta.Perfil->Atributos) ruta.Perfil->Crea_Atributos();
    ruta.Perfil->Atributos->Color_Linea = color.valor;
    // The profile lies on the terrain it was sampled from and would flicker
    // in and out of it: it is drawn a little nearer the eye, along the
    // lines of sight, which leaves it where it was in a perspective picture.
    GLdouble vista[16];
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, vista);
    glPushMatrix();
    glLoadIdentity();
    glScaled(Acercamiento_Perfil, Acercamiento_Perfil, Acercamiento_Perfil);
    glMultMatrixd(vista);
    ruta.Perfil->Pinta_3D(dc);
    glPopMatrix();
  }
  vector3D anterior(0, 0, 0);
  bool hay_anterior = false;
  for (int i = ruta.Primer_Indice(); i < ruta.Primer_Indice() + ruta.Num_Balizas(); ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    TBaliza& b = ruta.Elem(i);
    Pinta_Icono_Baliza(dc, b);
    if (perfil) continue;
    vector3D actual(0, 0, 0);
    const bool situada = dc.Coord_a_3D(b.Coord, actual);
    if (situada && hay_anterior) {
      dc.Asigna_Color(color);
      dc.Pinta_Linea(anterior, actual);
    }
    anterior = actual;
    hay_anterior = situada;
  }
}
