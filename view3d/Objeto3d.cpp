/*
 * Reads 3D objects from 3di, dwg and 3ds files into a list of elements and draws them with OpenGL.
 * Lee_Fichero chooses the reader by extension; the 3di reader expands defines and keeps a current
 * colour, line width and texture, which it gives to the elements that follow. The first Pinta
 * makes the textures and records the elements in a display list, and later draws replay it.
 * Contador_Push serves twice: while reading it checks that pushes and pops match, and while
 * drawing it tells how many matrices remain to be popped. Errors in element parameters are thrown
 * as TXErrorObjeto3D and become text in Lee_3DI.
 */
#include "Objeto3d.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Dib_formato.h"
#include "Dibmask_ig.h"
#include "Fichero_qor.h"
#include "Formula.h"
#include "Idc_opengl.h"
#include "Lector_3ds.h"
#include "Objeto3d_matriz.h"
#include "Objeto3d_superficies.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Registra.h"

namespace obj3d {

constexpr double kPi_Objeto = 3.14159265358979323846;
// Degrees in one radian: the angles are kept in radians, but glRotated takes degrees.
constexpr double kGrados = 180.0 * (1.0 / kPi_Objeto);

// The direction comes from an azimuth of 0.3 and an elevation of 0.2 radians, about 17 and 11
// degrees. The formula already gives unit length, so Normaliza only removes rounding.
TLuzIG Crea_Luz_Objetos() {
  TLuzIG l;
  l.Ambiente = 0.7;
  l.Maximo = 0.7;
  vector3D d(std::cos(0.3) * std::cos(0.2), std::sin(0.3) * std::cos(0.2), std::sin(0.2));
  d.Normaliza();
  l.Direccion = d;
  return l;
}

// Colours of the 3DI format carry no alpha; drawn, they are opaque, so that
// blending (the scene's transparent parts) does not make them vanish.
TColorIG Opaco(TColorIG c) { return TColorIG(c.valor | 0xFF000000u); }

// The pointer is loaded once, so the test and the call use the same log; without a log the text is
// dropped.
void Anota(const std::string& texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.c_str());
}

// Shows the boxes of drawing failures when the queue is pumped, after the frame.
class TReceptorAvisos3D : public plat::Receiver {
 public:
  // A message whose payload is not a string is ignored.
  void Receive(plat::Message& m) override {
    if (auto* p = m.Payload_As<plat::Value_Payload<std::string>>())
      plat::Message_Box(p->value, "Senderix", plat::MB_OK | plat::MB_ICONINFORMATION);
  }
};

plat::Handle Receptor_Avisos_3D() {
  // Lives as long as the process: a posted box may outlive any object.
  static plat::Handle h = plat::Register_Receiver(new TReceptorAvisos3D);
  return h;
}

constexpr uint32_t kMensaje_Aviso_Pinta = 1;

}  // namespace obj3d

using namespace obj3d;

const TLuzIG Luz_Objetos_3D = Crea_Luz_Objetos();

// Set to zero first, so whatever Evalua_Formula leaves unset is zero and not a value from before.
void Lee_Punto_3DI(vector3D& punto, const DString& texto) {
  punto = vector3D(0, 0, 0);
  Evalua_Formula(texto, punto);
}

// ===================================================================== elements

TElementoObj3D::TElementoObj3D(TObjeto3D* propietario, int num_vertices)
    : Propietario(propietario), Vertices(size_t(num_vertices), vector3D(0, 0, 0)) {}

// Lights a copy, so Color stays as it was read and the light does not build up from one draw to
// the next.
void TElementoObj3D::Color_Iluminado(IDCOpenGL& dc, const vector3D& normal, bool dos_caras) const {
  TColorIG c = Color;
  dc.Color_Luz(c, normal, dos_caras);
  dc.Asigna_Color(Opaco(c));
}

void TElementoObj3D::Color_Plano(IDCOpenGL& dc) const { dc.Asigna_Color(Opaco(Color)); }

// One lit colour is repeated for all the corners. The array has four entries, so n must not exceed
// 4.
void TElementoObj3D::Pinta_Cara_Iluminada(IDCOpenGL& dc, const vector3D* vertices, int n,
                                          const vector3D& normal) const {
  TColorIG c = Color;
  dc.Color_Luz(c, normal, true);
  c = Opaco(c);
  const TColorIG colores[4] = {c, c, c, c};
  dc.Pinta_Poligono(vertices, n, colores, 2);
}

// Splits the value of a command and throws when there are too few fields. Lee_3DI catches the
// exception, adds the line number and stops reading, so the callers may index the required fields
// without another check.
void TElementoObj3D::Campos(const DString& valor, const char* sep, int max, size_t requeridos, const char* fallo,
                            std::vector<DString>& campos) {
  valor.Trocea(sep, campos, max, true);
  if (campos.size() < requeridos) throw TXErrorObjeto3D{fallo};
}

// ----------------------------------------------------------------- quad
void TElementoQuad3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 4, 4, "Error reading Quad", c);
  for (int i = 0; i < 4; ++i) Lee_Punto_3DI(Vertices[size_t(i)], c[size_t(i)]);
  // The first corner is repeated at the end, so Vertices needs five places for a quad.
  Vertices[4] = Vertices[0];
  // The first three corners decide the normal, and their order decides its side. For (0,0,0),
  // (1,0,0), (1,1,0) the edges (1,0,0) and (0,1,0) give (0,0,1): corners that run anticlockwise
  // seen from above face up.
  Normal = (Vertices[1] - Vertices[0]).Producto_Vectorial(Vertices[2] - Vertices[1]);
  Normal.Normaliza();
}

void TElementoQuad3D::Pinta(IDCOpenGL& dc) {
  if (Textura) {
    Color_Iluminado(dc, Normal, true);
    Textura->Prepara(dc);
    // Prepara comes first because it releases the picture; Ancho then answers with the size of the
    // OpenGL texture, and the corners are given in its pixels.
    const double w = Textura->Ancho();
    const vector2D puntos[4] = {{0, 0}, {w, 0}, {w, w}, {0, w}};
    dc.Pinta_Poligono_Textura(Vertices.data(), puntos, 4, Textura->Textura);
  } else {
    Pinta_Cara_Iluminada(dc, Vertices.data(), 4, Normal);
  }
}

// ----------------------------------------------------------------- triangle
void TElementoTriang3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 3, 3, "More parameter needed in Triangle", c);
  for (int i = 0; i < 3; ++i) Lee_Punto_3DI(Vertices[size_t(i)], c[size_t(i)]);
  Calcula_Normal();
}

// Separate from Lee_Parametros because Lee_3DS fills the three vertices itself and must call this
// afterwards. The normal follows the same corner order as in the quad.
void TElementoTriang3D::Calcula_Normal() {
  Vertices[3] = Vertices[0];
  Normal = (Vertices[1] - Vertices[0]).Producto_Vectorial(Vertices[2] - Vertices[1]);
  Normal.Normaliza();
}

void TElementoTriang3D::Pinta(IDCOpenGL& dc) { Pinta_Cara_Iluminada(dc, Vertices.data(), 3, Normal); }

// ----------------------------------------------------------------- cone, cylinder
void TElementoCono3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 4, 4, "Error reading Cone", c);
  Lee_Punto_3DI(Vertices[0], c[0]);
  Lee_Punto_3DI(Vertices[1], c[1]);
  Radio_Base = c[2].Real();
  Radio_Tope = c[3].Real();
}

void TElementoCylinder3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 3, 3, "Error reading Cylinder", c);
  Lee_Punto_3DI(Vertices[0], c[0]);
  Lee_Punto_3DI(Vertices[1], c[1]);
  // A cylinder is kept as a cone whose two radii are equal.
  Radio_Base = Radio_Tope = c[2].Real();
}

void TElementoCono3D::Pinta(IDCOpenGL& dc) {
  Color_Plano(dc);
  const TColorIG color = Opaco(Color);
  // With RENDER=0 the solid gives way to style 3 in the element's line width, five per cent wider
  // and without texture. An element without an owner is always drawn solid.
  if (Propietario && !Propietario->Render) {
    dc.Grosor_Linea(Grosor_Linea);
    dc.Pinta_Cilindro(Vertices[0], Vertices[1], Radio_Base * 1.05, Radio_Tope * 1.05, color, 3, nullptr);
    return;
  }
  if (Textura) Textura->Prepara(dc);
  // A texture that could not be made is passed as null, which leaves the plain colour.
  dc.Pinta_Cilindro(Vertices[0], Vertices[1], Radio_Base, Radio_Tope, color, 2,
                    Textura && Textura->Textura.Es_Valida() ? &Textura->Textura : nullptr);
}

// ----------------------------------------------------------------- ellipsoid, sphere
void TElementoElipsoide3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 6, 6, "Error reading Elipsoid", c);
  Lee_Punto_3DI(Vertices[0], c[0]);
  Lee_Punto_3DI(Eje1, c[1]);
  Lee_Punto_3DI(Eje2, c[2]);
  a = c[3].Real();
  b = c[4].Real();
  // The local list c hides the member of the same name, hence the this.
  this->c = c[5].Real();
}

void TElementoEsfera3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 2, 2, "Error reading Sphere", c);
  Lee_Punto_3DI(Vertices[0], c[0]);
  a = b = this->c = c[1].Real();
  Eje1 = vector3D(1, 0, 0);
  Eje2 = vector3D(0, 1, 0);
}

void TElementoElipsoide3D::Pinta(IDCOpenGL& dc) {
  Color_Plano(dc);
  if (Textura) Textura->Prepara(dc);
  dc.Pinta_Esfera_Textura(Vertices[0], a, b, c, Opaco(Color), 2,
                          Textura && Textura->Textura.Es_Valida() ? &Textura->Textura : nullptr, true, 8, nullptr);
}

// ----------------------------------------------------------------- prism, cube
const int TElementoPrisma3D::Caras[6][5] = {{0, 1, 2, 3, 0}, {4, 5, 6, 7, 1}, {0, 1, 5, 4, 4},
                                            {1, 2, 6, 5, 3}, {2, 3, 7, 6, 5}, {0, 3, 7, 4, 2}};

// The corner order is the one that Caras relies on: 0 to 3 go round the bottom and 4 to 7 round
// the top, each four places after the corner below it. With centre (0,0,0) and sizes (2,4,6),
// corner 0 is (-1,-2,-3) and corner 6 is (1,2,3).
void TElementoPrisma3D::Calcula_Vertices(const vector3D& C, const vector3D& t) {
  const double x0 = C.x - t.x / 2, x1 = C.x + t.x / 2, y0 = C.y - t.y / 2, y1 = C.y + t.y / 2, z0 = C.z - t.z / 2,
               z1 = C.z + t.z / 2;
  const vector3D v[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                         {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  for (int i = 0; i < 8; ++i) Vertices[size_t(i)] = v[i];
  const vector3D n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (int i = 0; i < 6; ++i) Normales[i] = n[i];
}

void TElementoPrisma3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 3, 3, "Error reading Prism", c);
  vector3D centro, tamanyos;
  Lee_Punto_3DI(centro, c[0]);
  Lee_Punto_3DI(tamanyos, c[1]);
  Calcula_Vertices(centro, tamanyos);
}

void TElementoCubo3D::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 3, 3, "Error reading CUBE", c);
  vector3D centro;
  Lee_Punto_3DI(centro, c[0]);
  const double t = c[1].Real();
  Calcula_Vertices(centro, vector3D(t, t, t));
}

void TElementoPrisma3D::Pinta(IDCOpenGL& dc) {
  // A row of Caras holds four corners and then the index of their normal. In {1, 2, 6, 5, 3} the
  // corners are those with the larger x, and Normales[3] is (1,0,0). As the normal comes from the
  // table, the corner order has no effect on the light.
  for (const auto& cara : Caras) {
    const vector3D q[4] = {Vertices[size_t(cara[0])], Vertices[size_t(cara[1])], Vertices[size_t(cara[2])],
                           Vertices[size_t(cara[3])]};
    Pinta_Cara_Iluminada(dc, q, 4, Normales[cara[4]]);
  }
}

// ----------------------------------------------------------------- line
void TElementoLinea::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 2, 2, "Error reading LINE", c);
  Lee_Punto_3DI(Vertices[0], c[0]);
  Lee_Punto_3DI(Vertices[1], c[1]);
}

void TElementoLinea::Pinta(IDCOpenGL& dc) {
  Color_Plano(dc);
  dc.Grosor_Linea(Grosor_Linea);
  dc.Pinta_Linea(Vertices[0], Vertices[1]);
}

// ----------------------------------------------------------------- circle, disk
void TElementoCircle::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, ":", 3, 3, "Error reading CIRCLE", c);
  Lee_Punto_3DI(Centro, c[0]);
  Lee_Punto_3DI(Normal, c[1]);
  Radio = c[2].Real();
  // Any vector perpendicular to the normal will do as a start. Stretched to the radius, it is
  // turned about the normal in equal steps, and each turn added to the centre gives one vertex.
  vector3D u = Normal.Perpendicular();
  u.Normaliza();
  u = u * Radio;
  // The normal is used as written, for the turn as for the light.
  for (int i = 0; i < Num_Segmentos; ++i)
    Vertices[size_t(i)] = Centro + TMatriz4::Rotacion_Vector(Normal, i * 2 * kPi_Objeto / Num_Segmentos).Transforma_Punto(u);
  // The extra vertex closes the outline, so drawing passes Num_Segmentos + 1 points.
  Vertices[Num_Segmentos] = Vertices[0];
  if (Textura) {
    // Half the width is both the centre and the radius of the circle taken from the picture. For a
    // width of 256 the first point is (256,128), and a quarter of a turn later it is (128,256).
    const int w = Textura->Ancho() / 2;
    for (int i = 0; i < Num_Segmentos; ++i) {
      const double a = i * 2 * kPi_Objeto / Num_Segmentos;
      Puntos_Textura[i] = vector2D(std::cos(a) * w + w, std::sin(a) * w + w);
    }
    Puntos_Textura[Num_Segmentos] = Puntos_Textura[0];
  }
}

void TElementoCircle::Pinta(IDCOpenGL& dc) {
  // Circle and disk share this class: without Disco only the outline is drawn, in the plain colour
  // and the element's line width.
  if (!Disco) {
    Color_Plano(dc);
    dc.Grosor_Linea(Grosor_Linea);
    dc.Pinta_Polilinea(Vertices.data(), Num_Segmentos + 1);
    return;
  }
  Color_Iluminado(dc, Normal, false);
  if (Textura) {
    Textura->Prepara(dc);
    dc.Pinta_Poligono_Textura(Vertices.data(), Puntos_Textura, Num_Segmentos + 1, Textura->Textura);
  } else {
    dc.Pinta_Poligono(Vertices.data(), Num_Segmentos + 1, nullptr, 2);
  }
}

// ----------------------------------------------------------------- push, pop
void TElementoPush::Asigna_Matriz(const TMatriz4& m) {
  // Runs while the file is read. The matrix is stored in OpenGL's layout once, so drawing only has
  // to multiply it, and the count lets POP and the end of the file check the nesting.
  m.A_OpenGL(Matriz_GL);
  if (Propietario) ++Propietario->Contador_Push;
}

// Nested pushes multiply on the right, so the innermost transformation acts first on the vertices.
// The count follows the matrix stack, so that whoever ends the drawing can undo what is still
// open.
void TElementoPush::Pinta(IDCOpenGL&) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (Propietario) ++Propietario->Contador_Push;
  glMultMatrixd(Matriz_GL);
}

void TElementoPushScale::Lee_Parametros(const DString& valor, DString&) {
  double f = valor.Real();
  // A factor of zero, a negative one or one that is almost zero becomes 1, because zero would
  // collapse the following elements into a point.
  if (f < 0.00001) f = 1.0;
  Asigna_Matriz(TMatriz4::Escala(f));
}

void TElementoPushTrans::Lee_Parametros(const DString& valor, DString&) {
  vector3D p;
  Lee_Punto_3DI(p, valor);
  Asigna_Matriz(TMatriz4::Traslacion(p));
}

void TElementoPushTurn::Lee_Parametros(const DString& valor, DString&) {
  std::vector<DString> c;
  Campos(valor, "|", 2, 2, "Error PUSHTURN command", c);
  vector3D eje;
  Lee_Punto_3DI(eje, c[0]);
  // The file gives degrees and the matrix takes radians: 90 becomes 1.5708.
  Asigna_Matriz(TMatriz4::Rotacion_Vector(eje, c[1].Real() * kPi_Objeto * (1.0 / 180)));
}

void TElementoPop::Lee_Parametros(const DString&, DString&) {
  // A POP without an open push ends the reading with an error.
  if (!Propietario || Propietario->Contador_Push <= 0) throw TXErrorObjeto3D{"Error invalid POP command"};
  --Propietario->Contador_Push;
}

void TElementoPop::Pinta(IDCOpenGL&) {
  // The same test while drawing: one pop too many would remove the matrix that TObjeto3D::Pinta
  // placed under the elements.
  if (!Propietario || Propietario->Contador_Push <= 0) return;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  --Propietario->Contador_Push;
}

// ===================================================================== textures

TTextura3Di::TTextura3Di() = default;
TTextura3Di::~TTextura3Di() = default;

// The picture stays in memory until Prepara turns it into a texture. After a failure Imagen is
// null, so Prepara does nothing.
bool TTextura3Di::Lee(const TStringNomFitx& nombre, DString& error) {
  Nombre.Copia(nombre.Cadena);
  Imagen = std::make_unique<TDibIGformat>();
  if (!Imagen->Lee(nombre.Texto(), error)) {
    Imagen.reset();
    return false;
  }
  // Accepts 32, 64, 128, 256, 512 and 1024. The sides are tested one by one, so 256x64 passes,
  // while 100x128 and 2048x2048 do not.
  auto valido = [](int lado) {
    for (int l = 32; l <= 1024; l *= 2)
      if (lado == l) return true;
    return false;
  };
  if (!valido(Imagen->Ancho()) || !valido(Imagen->Alto())) {
    error = "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..";
    Imagen.reset();
    return false;
  }
  return true;
}

void TTextura3Di::Anyade_Alfa() {
  // Only 24-bit pictures are converted, so a 32-bit one keeps the alpha it brought.
  if (!Imagen || Imagen->Bits_Por_Pixel() != 24) return;
  Imagen->Convierte_Bits_Pixel(32);
  // The conversion leaves alpha at 0, which a blended texture would draw as
  // nothing at all: a picture without its own alpha is opaque.
  if (Imagen->Bits_Por_Pixel() != 32) return;
  uint8_t* p = Imagen->Bits();
  if (!p) return;
  // Rows are stepped by their real length in bytes, which may include padding. Alpha is the fourth
  // byte of a pixel: for x = 2 in the first row it is byte 11.
  const int64_t fila = Imagen->Bytes_Fila();
  for (int y = 0; y < Imagen->Alto(); ++y)
    for (int x = 0; x < Imagen->Ancho(); ++x) p[int64_t(y) * fila + 4 * x + 3] = 0xFF;
}

// Works once: the picture becomes a texture and is released, so later calls return at the first
// line. It is released even if the texture could not be made, so a failure is not tried again.
// This needs the current OpenGL context.
void TTextura3Di::Prepara(IDCOpenGL& dc) {
  if (!Imagen) return;
  // Read before the conversion, so Crea_Textura is told the depth the picture had in its file.
  const int bits = Imagen->Bits_Por_Pixel();
  if (bits <= 8) Imagen->Convierte_Bits_Pixel(24);
  DString error;
  dc.Crea_Textura(*Imagen, nullptr, Textura, bits, error, Mipmap);
  Imagen.reset();
  Textura.Filas_Abajo_Arriba = Abajo_Arriba;
}

int TTextura3Di::Ancho() const { return Imagen ? Imagen->Ancho() : Textura.Tamanyo; }

// Makes a texture the current one and loads it only if its name, made absolute against the
// object's file, is not yet in the list. A texture found there keeps the blending, mipmap and row
// order of its first load, whatever is asked now. A failed load leaves no current texture.
bool TTexturas3Di::Carga(const DString& nombre, const TStringNomFitx& fichero_objeto, bool mezcla, int mipmap,
                         bool abajo_arriba, DString& error) {
  TStringNomFitx n(nombre);
  n.Hace_Absoluto(fichero_objeto);
  for (int i = 0; i < Lista.Num_Elems(); ++i)
    if (Lista.Existe(i) && Lista.Elem(i).Nombre.Igual(n.Texto())) {
      Indice_Actual = i;
      return true;
    }
  auto t = std::make_unique<TTextura3Di>();
  if (!t->Lee(n, error)) {
    Indice_Actual = -1;
    return false;
  }
  t->Textura.Mezcla = mezcla;
  t->Mipmap = mipmap;
  t->Abajo_Arriba = abajo_arriba;
  if (mezcla) t->Anyade_Alfa();
  Indice_Actual = Lista.Inserta(t.release());
  return true;
}

// Null until a texture has been loaded, so elements read before the first TEXTURET have none.
TTextura3Di* TTexturas3Di::Actual() { return Lista.Existe(Indice_Actual) ? &Lista.Elem(Indice_Actual) : nullptr; }

void TTexturas3Di::Vacia() {
  Lista.Vacia();
  Indice_Actual = -1;
}

// ===================================================================== defines

void TDefines3Di::Anyade(const DString& nombre, const DString& valor) {
  auto* d = new TDefine3Di;
  d->Nombre = nombre;
  d->Valor = valor;
  Lista.Inserta(d);
}

void TDefines3Di::Expande(DString& texto) const {
  // Applied in the order of definition, each define working on the text that the earlier ones
  // left.
  for (int i = 0; i < Lista.Num_Elems(); ++i) {
    const TDefine3Di& d = Lista.Elem_Const(i);
    texto.Sustituye(d.Nombre.Texto(), d.Valor.Texto(), true);
  }
}

// True means the line was a define and is used up; any other line is expanded in place and
// returned to the reader. Values are expanded when they are defined, so after R=2 a define D=R*3
// is stored as 2*3.
bool TDefines3Di::Procesa_Linea(DString& linea) {
  if (linea.Compara_N("#define ", 8) == 0) {
    std::vector<DString> campos;
    DString(linea.Texto() + 8).Trocea("=", campos, -1, true);
    // A define that does not split into two fields falls through and is treated as an ordinary
    // line; one with an empty name or value is accepted but not stored.
    if (campos.size() == 2) {
      DString valor = campos[1];
      Expande(valor);
      if (!campos[0].Es_Vacia() && !valor.Es_Vacia()) Anyade(campos[0], valor);
      return true;
    }
  }
  Expande(linea);
  return false;
}

// ===================================================================== the object

TObjeto3D::TObjeto3D() = default;
TObjeto3D::~TObjeto3D() = default;

// The display list goes together with the elements recorded in it, otherwise Pinta would go on
// replaying the old object.
void TObjeto3D::Borra_Elementos() {
  Elementos.Vacia();
  Lista.reset();
}

bool TObjeto3D::Lee_Fichero(const TStringNomFitx& nombre, DString& error) {
  bool ok = false;
  if (nombre.Es_Extension("3di"))
    ok = Abre_3DI(nombre, error);
  else if (nombre.Es_Extension("dwg"))
    ok = Lee_DWG(nombre, error);
  else if (nombre.Es_Extension("3ds"))
    ok = Lee_3DS(nombre, error);
  else {
    error = "Format unknown: ";
    error.Anade_Texto(nombre.Texto());
    return false;
  }
  if (!ok) return false;
  // The placement matrix is optional: when none can be read for this name, the object still counts
  // as loaded.
  auto m = std::make_unique<TObjeto3Dmatrix>();
  if (m->Lee_Fichero(nombre)) Colocacion = std::move(m);
  return true;
}

bool TObjeto3D::Abre_3DI(const TStringNomFitx& nombre, DString& error) {
  error.Vacia();
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error.Formatea("Error, File %s not found", nombre.Texto());
    return false;
  }
  // Set before the reading, because Lee_3DI resolves texture names against it.
  Nombre_Fichero.Copia(nombre.Cadena);
  return Lee_3DI(f, nullptr, error);
}

// Text after the last closing bracket is dropped and a missing closing bracket is accepted, but
// without the opening one or with fewer than three components it throws. The numbers are narrowed
// to 8 bits, so 256 becomes 0.
void TObjeto3D::Lee_Color(const DString& valor, TColorIG& color) {
  DString t = valor;
  const int cierra = t.Busca_Ultimo(')');
  if (cierra >= 0) t = t.Subcadena(0, cierra + 1);
  if (t.Caracter(0) != '(') throw TXErrorObjeto3D{"Error reading color"};
  if (cierra >= 0) t = t.Subcadena(1, cierra);
  else t = t.Subcadena(1, t.Longitud());
  std::vector<DString> c;
  t.Trocea(",", c, 3);
  if (c.size() != 3) throw TXErrorObjeto3D{"Error reading color"};
  color = TColorIG::TColorIG_RGB(uint8_t(c[0].Entero()), uint8_t(c[1].Entero()), uint8_t(c[2].Entero()));
}

namespace obj3d {

enum class Clave {
  Version, Center, Color, LineWidth, TextureT, Scale, XOrientation, ZOrientation, Render, Elemento, Desconocida
};

// The comparison is with upper-case names, so the caller converts the key first. Desconocida is
// not yet an error: it sends Lee_3DI on to Crea_Elemento.
Clave Tipo_Clave(const DString& k) {
  static const struct {
    const char* nombre;
    Clave clave;
  } tabla[] = {{"VERSION", Clave::Version},         {"CENTER", Clave::Center},
               {"COLOR", Clave::Color},             {"LINEWIDTH", Clave::LineWidth},
               {"TEXTURET", Clave::TextureT},       {"SCALE", Clave::Scale},
               {"XORIENTATIONVIEW", Clave::XOrientation}, {"ZORIENTATIONVIEW", Clave::ZOrientation},
               {"RENDER", Clave::Render}};
  for (const auto& e : tabla)
    if (k == e.nombre) return e.clave;
  return Clave::Desconocida;
}

// The caller owns the new element. Null means that the name is not an element either.
TElementoObj3D* Crea_Elemento(const DString& k, TObjeto3D* o) {
  if (k == "QUAD") return new TElementoQuad3D(o);
  if (k == "TRIANGLE") return new TElementoTriang3D(o);
  if (k == "CONE") return new TElementoCono3D(o);
  if (k == "CYLINDER") return new TElementoCylinder3D(o);
  if (k == "SPHERE") return new TElementoEsfera3D(o);
  if (k == "ELIPSOID") return new TElementoElipsoide3D(o);
  if (k == "PRISM") return new TElementoPrisma3D(o);
  if (k == "CUBE") return new TElementoCubo3D(o);
  if (k == "LINE") return new TElementoLinea(o);
  if (k == "CIRCLE") return new TElementoCircle(o);
  if (k == "DISK") return new TElementoDisco(o);
  if (k == "XTRUSION") return new TElementoXtrusion(o);
  if (k == "REVOLUTION") return new TElementoRevolution(o);
  if (k == "PUSHSCALE") return new TElementoPushScale(o);
  if (k == "PUSHTRANS") return new TElementoPushTrans(o);
  if (k == "PUSHTURN") return new TElementoPushTurn(o);
  if (k == "POP") return new TElementoPop(o);
  return nullptr;
}

}  // namespace obj3d

// Reads one command per line. A line without '=' or with an unknown command is noted and reading
// goes on, so error can gather several; a thrown error or a texture that fails to load stops at
// once. In both cases the result is false, and the elements read so far stay in the list.
bool TObjeto3D::Lee_3DI(TFicheroQOR& f, TFicheroQOR* eco, DString& error) {
  TColorIG color = TColorIG::Blanco();
  int grosor = 1;
  Texturas.Vacia();
  Defines.Vacia();
  Borra_Elementos();
  Escala = 1.0;
  Giro_Base = 0;
  Contador_Push = 0;
  bool fallo = false;

  DString linea;
  int32_t numero = f.Lee_Linea(linea);
  std::vector<DString> campos;
  try {
    // The test sees the line as it was read, before its line end is cut off, so only an empty
    // string from Lee_Linea ends the loop.
    while (!linea.Es_Vacia()) {
      linea.Corta_En('\n');
      linea.Corta_En('\r');
      const bool es_define = Defines.Procesa_Linea(linea);
      // The echo receives ordinary lines with their defines already expanded, and the same line
      // end for all.
      if (eco) {
        eco->Graba_Bloque(linea.Texto(), linea.Longitud());
        eco->Graba_Bloque("\r\n", 2);
      }
      if (!es_define) {
        linea.Trocea("=", campos, -1, true);
        // POP takes no value, so an empty one is added to let it pass the test for '=' below.
        if (campos.size() == 1 && campos[0] == "POP") campos.emplace_back();
        if (campos.size() < 2) {
          error.Anade_Entero(numero).Anade_Texto(": '=' needed in line ").Anade(linea).Anade_Texto("\r\n");
          fallo = true;
        } else {
          DString clave = campos[0];
          clave.Mayusculas();
          const DString& valor = campos[1];
          switch (Tipo_Clave(clave)) {
            case Clave::Version: break;
            case Clave::Center: Lee_Punto_3DI(Centro, valor); break;
            case Clave::Color: Lee_Color(valor, color); break;
            case Clave::LineWidth: grosor = int(valor.Real()); break;
            case Clave::Scale: Escala = valor.Real(); break;
            case Clave::XOrientation: Orientacion_X = std::atol(valor.Texto()) != 0; break;
            case Clave::ZOrientation: Orientacion_Z = std::atol(valor.Texto()) != 0; break;
            case Clave::Render: Render = std::atol(valor.Texto()) != 0; break;
            case Clave::TextureT: {
              std::vector<DString> t;
              // The fields are name, blending, mipmap and row order, and those after the name may
              // be missing. With "wood.bmp,1" blending is on, mipmap is -1 and the rows go from
              // bottom to top.
              valor.Trocea(",", t, -1, true);
              DString nombre = t.empty() ? DString() : t[0];
              nombre.Quita_Espacios();
              nombre.Quita_Comillas();
              const bool mezcla = t.size() > 1 && std::atol(t[1].Texto()) != 0;
              const int mipmap = t.size() > 2 ? int(std::atol(t[2].Texto())) : -1;
              const bool abajo_arriba = t.size() > 3 ? std::atol(t[3].Texto()) != 0 : true;
              if (!Texturas.Carga(nombre, Nombre_Fichero, mezcla, mipmap, abajo_arriba, error)) {
                error.Anade_Texto("\r\n");
                return false;
              }
              if (mezcla) Transparencias = true;
              break;
            }
            default: {
              // Held here until Inserta takes it, so an element whose parameters throw or leave a
              // message is freed.
              std::unique_ptr<TElementoObj3D> e(Crea_Elemento(clave, this));
              if (!e) {
                error.Anade_Entero(numero).Anade_Texto(": Undefined command:").Anade(clave).Anade_Texto("\r\n");
                fallo = true;
                break;
              }
              // The element keeps a plain pointer into Texturas, so that list must not be emptied
              // while the elements are still drawn.
              e->Textura = Texturas.Actual();
              const int antes = error.Longitud();
              e->Lee_Parametros(valor, error);
              if (error.Longitud() != antes) break;  // the element's messages stay, the element goes
              e->Color = color;
              e->Grosor_Linea = grosor;
              e->Linea = numero;
              Elementos.Inserta(e.release());
              break;
            }
          }
        }
      }
      numero = f.Lee_Linea(linea);
    }
  } catch (const TXErrorObjeto3D& x) {
    error.Anade_Entero(numero).Anade_Texto(": ").Anade_Texto(x.Texto).Anade_Texto("\r\n");
    return false;
  }
  // Each push added one while its parameters were read and each POP took one away, so a remainder
  // means that some push was never closed.
  if (Contador_Push >= 1) {
    error = "POPs needed!";
    return false;
  }
  return !fallo;
}

// Gives each face its own triangle with copies of its three vertices, so the model that was read
// can be released at the end.
bool TObjeto3D::Lee_3DS(const TStringNomFitx& nombre, DString&) {
  Es_3DS = true;
  Borra_Elementos();
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) return false;
  const int32_t tamanyo = f.Tamano();
  if (tamanyo < 0) return false;
  f.Posiciona(0);
  // The leading colons choose the free function, which this method of the same name would
  // otherwise hide. The model must be given back with Libera_3DS.
  T3DSModelo* m = ::Lee_3DS(&f, k3DS_Fichero, tamanyo);
  f.Cierra();
  if (!m) return false;
  Escala = 1.0;
  // A quarter turn clockwise about z, which Pinta adds to the heading; 3di objects have none.
  Giro_Base = -kPi_Objeto / 2;
  for (int i = 0; i < m->Num_Mallas; ++i) {
    const T3DSMalla& malla = m->Mallas[i];
    for (int j = 0; j < malla.Num_Caras; ++j) {
      const T3DSCara& cara = malla.Caras[j];
      // The reader checks the indices; a face that still names a missing
      // vertex is left out rather than read outside the mesh.
      if (cara.a >= malla.Num_Vertices || cara.b >= malla.Num_Vertices || cara.c >= malla.Num_Vertices) continue;
      auto* t = new TElementoTriang3D(this);
      // Keeps the three colour bytes and clears the top one, which Opaco fills when the face is
      // drawn.
      t->Color = TColorIG(uint32_t(cara.Color) & 0xFFFFFFu);
      const uint16_t idx[3] = {cara.a, cara.b, cara.c};
      for (int k = 0; k < 3; ++k) {
        const T3DSVertice& v = malla.Vertices[idx[k]];
        t->Vertices[size_t(k)] = vector3D(double(v.x), double(v.y), double(v.z));
      }
      t->Calcula_Normal();
      t->Grosor_Linea = 1;
      // Marks an element that comes from no line of text.
      t->Linea = -1;
      Elementos.Inserta(t);
    }
  }
  // The model's centre: three single-precision numbers after the meshes.
  float centro[3];
  // The bytes are copied as they are, so a difference in size must stop the compilation.
  static_assert(sizeof centro == sizeof m->Reservado);
  std::memcpy(centro, m->Reservado, sizeof centro);
  Centro = vector3D(centro[0], centro[1], centro[2]);
  Libera_3DS(m);
  return true;
}

// ----------------------------------------------------------------- drawing

void TObjeto3D::Pinta_Elementos(IDCOpenGL& dc) {
  // Starts again from zero, because now the elements count their pushes as they are drawn.
  // Whatever is still open at the end is popped, and the matrix stack returns to the level it had
  // on entry.
  Contador_Push = 0;
  for (int i = 0; i < Elementos.Num_Elems(); ++i)
    if (Elementos.Existe(i)) Elementos.Elem(i).Pinta(dc);
  glMatrixMode(GL_MODELVIEW);
  for (; Contador_Push > 0; --Contador_Push) glPopMatrix();
  Contador_Push = 0;
}

// OpenGL applies the last matrix first. A vertex thus goes through the placement matrix, the shift
// of Centro to the origin, the base turn, the two tilts, the heading and the scale, and is moved
// to p at the end. These matrices are set at each draw, outside the list, so one recorded list
// serves for any position and size.
void TObjeto3D::Pinta(const vector3D& p, IDCOpenGL& dc, double h, double s, double segundo, double k,
                      double tercero) {
  // The caller's light is kept and restored on the last line, which is reached after a failure too
  // because the handler lets nothing out.
  const TLuzIG luz = dc.Luz;
  dc.Luz = Luz_Objetos_3D;
  int paso = 1;
  // These two tell the handler what it has to undo: a matrix that was pushed and a list that is
  // still open.
  bool empujada = false, grabando = false;
  try {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    empujada = true;
    glTranslatef(GLfloat(p.x), GLfloat(p.y), GLfloat(p.z));
    paso = 2;
    const double S = s * Escala;
    // Called before the turns, so k stretches along the vertical of the scene however the object
    // is tilted.
    glScaled(S, S, S * k);
    glRotated(h * kGrados, 0, 0, 1);
    paso = 3;
    double P = segundo * kGrados;
    // The tilt about x is limited to 60 degrees either way: 1.2 radians are 68.75 degrees and
    // become 60. The one about y is halved and reversed, so 0.4 radians turn it by -11.46 degrees.
    if (std::fabs(P) > 60) P = P > 0 ? 60 : -60;
    glRotated(-0.5 * tercero * kGrados, 0, 1, 0);
    glRotated(P, 1, 0, 0);
    glRotated(Giro_Base * kGrados, 0, 0, 1);
    paso = 4;
    glTranslatef(GLfloat(-Centro.x), GLfloat(-Centro.y), GLfloat(-Centro.z));
    if (Colocacion) glMultMatrixd(Colocacion->Matriz_GL);
    // Only the first draw visits the elements. A later change to them or to Render does not show
    // until Lista is dropped, as Borra_Elementos does.
    if (!Lista) {
      // A texture made while the list records would be recorded into it and
      // uploaded again on every call: the textures are made first.
      for (int i = 0; i < Texturas.Num_Texturas(); ++i)
        if (Texturas.Lista.Existe(i)) Texturas.Textura(i).Prepara(dc);
      Lista = std::make_unique<TListaIG>();
      dc.Inicia_Lista(*Lista, true);
      grabando = true;
      Pinta_Elementos(dc);
      dc.Acaba_Lista(*Lista);
      grabando = false;
    } else {
      dc.Pinta_Lista(*Lista);
    }
    paso = 1001;
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    empujada = false;
    paso = 1002;
  } catch (...) {
    // A list left open would swallow the rest of the frame, and a half list
    // would be called on every later frame: it is closed and dropped, so the
    // next draw records it again. The matrices pushed so far are popped.
    if (grabando) {
      dc.Acaba_Lista(*Lista);
      Lista.reset();
    }
    glMatrixMode(GL_MODELVIEW);
    // The pushes of the elements come off first and then the one made here, so the scene gets its
    // own matrix back.
    for (; Contador_Push > 0; --Contador_Push) glPopMatrix();
    Contador_Push = 0;
    if (empujada) glPopMatrix();
    Avisa_Error_Pinta(paso);
  }
  dc.Luz = luz;
}

// Only the first failure of an object opens a box; later ones go to the log, since the same
// failure may return in every frame.
void TObjeto3D::Avisa_Error_Pinta(int paso) {
  std::string texto = "Undefined critical in TObjeto3D::Pinta tr=" + std::to_string(paso);
  if (aviso_mostrado_) {
    Anota(texto);
    return;
  }
  aviso_mostrado_ = true;
  plat::Post_Message(Receptor_Avisos_3D(), kMensaje_Aviso_Pinta, 0, 0,
                     std::make_unique<plat::Value_Payload<std::string>>(texto));
}

// Read on first request and then kept; the object owns it. The suffix is added to the whole name,
// so boat.3di looks for boat.3di.bmp. A failed read gives null and is tried again at the next
// call.
TDibIGyMask* TObjeto3D::Icono() {
  if (Icono_) return Icono_.get();
  auto icono = std::make_unique<TDibIGyMask>();
  std::string nombre = Nombre_Fichero.Texto();
  nombre += ".bmp";
  DString error;
  if (!icono->Lee(nombre.c_str(), error)) return nullptr;
  Icono_ = std::move(icono);
  return Icono_.get();
}

// Adds to the totals without clearing them, so the caller sets them to zero once and can go
// through several objects.
void TObjeto3D::Suma_Estadistica_Texturas(int64_t& bytes, int& num) const {
  for (int i = 0; i < Texturas.Lista.Num_Elems(); ++i) {
    if (!Texturas.Lista.Existe(i)) continue;
    bytes += Texturas.Lista.Elem_Const(i).Textura.Memoria();
    ++num;
  }
}

// ===================================================================== depth list

void Anyade_ObjetoZ(TListaObjetosZ& lista, TObjeto3D* objeto, const vector3D& posicion, double rumbo, double tamanyo,
                    double segundo_angulo, double profundidad, const vector3D* punto_etiqueta, const char* etiqueta) {
  // The entry stores the pointer to the object and not a copy, so the object must live as long as
  // the entry is used.
  auto* z = new TObjetoZ;
  z->Objeto = objeto;
  z->Posicion = posicion;
  z->Rumbo = rumbo;
  z->Tamanyo = tamanyo;
  z->Segundo_Angulo = segundo_angulo;
  z->Profundidad = profundidad;
  // A label needs both its point and its text; with either one missing, neither is set.
  if (punto_etiqueta && etiqueta) {
    z->Punto_Etiqueta = *punto_etiqueta;
    z->Etiqueta = etiqueta;
  }
  lista.Inserta(z);
}
