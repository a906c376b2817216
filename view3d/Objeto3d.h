#pragma once
// 3D objects: the small models the 3D view draws at points of the landscape
// (the glider that flies a track, waypoint markers, the simulator's aircraft,
// the compass, photos standing in the landscape). An object is an ordered list
// of elements (quads, triangles, cones, cylinders, spheres, ellipsoids,
// boxes, lines, circles, disks, extruded and revolved surfaces and matrix
// pushes and pops) read from the program's own 3DI text or from a 3D Studio
// mesh, with its textures, its optional placement file (Objeto3d_matriz.h)
// and its icon. The surfaces are in Objeto3d_superficies.h.
//
// Object coordinates have z up. Everything is drawn through IDCOpenGL and
// lit by the program's own light for objects (Luz_Objetos_3D), never by
// OpenGL lighting. The first draw records the elements in a display list,
// which later draws call; a list and the textures belong to the rendering
// context in which they were made.
//
// 3DI is a text of KEYWORD=value lines (keywords ignoring case, values with
// points written [x,y,z] as vector formulas, colours (r,g,b), lists split at
// ':' or '|'), "#define NAME=value" lines replaced as whole words in the lines
// after them, ';' comments, and an empty line or "VOID" ending the object.
// Error texts quote the line number counted from 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "Color_ig.h"
#include "Dstring.h"
#include "Luz.h"
#include "Nom_fitx.h"
#include "Texturas_gl.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDCOpenGL;
class TDibIGformat;
class TDibIGyMask;
class TFicheroQOR;
class TListaIG;
class TObjeto3D;
class TObjeto3Dmatrix;
class TTextura3Di;

// The light every object is drawn under, whatever the light of the view:
// ambient 0.7, maximum 0.7, from elevation 0.2 rad and azimuth 0.3 rad.
extern const TLuzIG Luz_Objetos_3D;

// What a colour or element reader throws: one of the fixed texts of the format.
struct TXErrorObjeto3D {
  const char* Texto;
};

// A point written [x,y,z] (sums and differences of vectors, numeric formulas
// in the components); (0,0,0) for a text that is not a vector.
void Lee_Punto_3DI(vector3D& punto, const DString& texto);

// ------------------------------------------------------------------ elements

class TElementoObj3D {
 public:
  TElementoObj3D(TObjeto3D* propietario, int num_vertices);
  virtual ~TElementoObj3D() = default;
  TElementoObj3D(const TElementoObj3D&) = delete;
  TElementoObj3D& operator=(const TElementoObj3D&) = delete;

  virtual void Pinta(IDCOpenGL& dc) = 0;
  // Reads the value of the element's line; throws TXErrorObjeto3D, or (the
  // surfaces) appends messages to error, which drops the element.
  virtual void Lee_Parametros(const DString& valor, DString& error) = 0;

  int Num_Vertices() const { return int(Vertices.size()); }

  TObjeto3D* Propietario;
  std::vector<vector3D> Vertices;
  TColorIG Color;
  int32_t Grosor_Linea = 1;
  int32_t Linea = -1;  // the 3DI line it came from
  TTextura3Di* Textura = nullptr;

 protected:
  // The element colour lit by a normal under the context's light, made opaque
  // and set as the current colour.
  void Color_Iluminado(IDCOpenGL& dc, const vector3D& normal, bool dos_caras) const;
  void Color_Plano(IDCOpenGL& dc) const;
  // A face of 3 or 4 vertices in the lit colour. The colour goes inside the
  // face's glBegin/glEnd: set between faces, Mesa cuts a display list at
  // every face and draws them one by one.
  void Pinta_Cara_Iluminada(IDCOpenGL& dc, const vector3D* vertices, int n, const vector3D& normal) const;
  // Splits at sep keeping empty fields, at most max; fewer than requeridos throws.
  static void Campos(const DString& valor, const char* sep, int max, size_t requeridos, const char* fallo,
                     std::vector<DString>& campos);
};

class TElementoQuad3D : public TElementoObj3D {
 public:
  explicit TElementoQuad3D(TObjeto3D* o) : TElementoObj3D(o, 5) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  vector3D Normal{0, 0, 0};
};

class TElementoTriang3D : public TElementoObj3D {
 public:
  explicit TElementoTriang3D(TObjeto3D* o) : TElementoObj3D(o, 4) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  // Corner 3 = corner 0 and the face normal from the three corners.
  void Calcula_Normal();
  vector3D Normal{0, 0, 0};
};

class TElementoCono3D : public TElementoObj3D {
 public:
  explicit TElementoCono3D(TObjeto3D* o) : TElementoObj3D(o, 2) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  double Radio_Base = 0, Radio_Tope = 0;
};

class TElementoCylinder3D : public TElementoCono3D {
 public:
  explicit TElementoCylinder3D(TObjeto3D* o) : TElementoCono3D(o) {}
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoElipsoide3D : public TElementoObj3D {
 public:
  explicit TElementoElipsoide3D(TObjeto3D* o) : TElementoObj3D(o, 1) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  double a = 0, b = 0, c = 0;  // semi-axes along x, y, z
  vector3D Eje1{1, 0, 0}, Eje2{0, 1, 0};  // read, not used in drawing
};

class TElementoEsfera3D : public TElementoElipsoide3D {
 public:
  explicit TElementoEsfera3D(TObjeto3D* o) : TElementoElipsoide3D(o) {}
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoPrisma3D : public TElementoObj3D {
 public:
  explicit TElementoPrisma3D(TObjeto3D* o) : TElementoObj3D(o, 8) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  // The eight corners and six face normals of the box of that centre and sizes.
  void Calcula_Vertices(const vector3D& centro, const vector3D& tamanyos);
  vector3D Normales[6];
  // The faces as drawn: corner indices and the normal of each, bottom first.
  static const int Caras[6][5];
};

class TElementoCubo3D : public TElementoPrisma3D {
 public:
  explicit TElementoCubo3D(TObjeto3D* o) : TElementoPrisma3D(o) {}
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoLinea : public TElementoObj3D {
 public:
  explicit TElementoLinea(TObjeto3D* o) : TElementoObj3D(o, 2) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoCircle : public TElementoObj3D {
 public:
  static constexpr int Num_Segmentos = 16;
  explicit TElementoCircle(TObjeto3D* o) : TElementoObj3D(o, Num_Segmentos + 1) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
  vector3D Centro{0, 0, 0}, Normal{0, 0, 1};
  double Radio = 0;
  bool Disco = false;
  vector2D Puntos_Textura[Num_Segmentos + 1];
};

class TElementoDisco : public TElementoCircle {
 public:
  explicit TElementoDisco(TObjeto3D* o) : TElementoCircle(o) { Disco = true; }
};

class TElementoPush : public TElementoObj3D {
 public:
  explicit TElementoPush(TObjeto3D* o) : TElementoObj3D(o, 0) {}
  void Pinta(IDCOpenGL& dc) override;
  // Keeps the matrix in OpenGL order and counts one more open push.
  void Asigna_Matriz(const TMatriz4& m);
  double Matriz_GL[16];
};

class TElementoPushScale : public TElementoPush {
 public:
  using TElementoPush::TElementoPush;
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoPushTrans : public TElementoPush {
 public:
  using TElementoPush::TElementoPush;
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoPushTurn : public TElementoPush {
 public:
  using TElementoPush::TElementoPush;
  void Lee_Parametros(const DString& valor, DString& error) override;
};

class TElementoPop : public TElementoObj3D {
 public:
  explicit TElementoPop(TObjeto3D* o) : TElementoObj3D(o, 0) {}
  void Pinta(IDCOpenGL& dc) override;
  void Lee_Parametros(const DString& valor, DString& error) override;
};

// ------------------------------------------------------------------ textures

class TTextura3Di {
 public:
  TTextura3Di();
  ~TTextura3Di();
  TTextura3Di(const TTextura3Di&) = delete;
  TTextura3Di& operator=(const TTextura3Di&) = delete;

  // Reads the picture; its sides must each be 32, 64, 128, 256, 512 or 1024.
  bool Lee(const TStringNomFitx& nombre, DString& error);
  // Makes the OpenGL texture from the picture (once) and lets the picture go.
  void Prepara(IDCOpenGL& dc);
  // The picture's width while it is held, then the texture's side.
  int Ancho() const;
  // A 24-bit picture becomes 32 bits, opaque, for a blended texture.
  void Anyade_Alfa();
  bool Preparada() const { return !Imagen; }

  TStringNomFitx Nombre;
  std::unique_ptr<TDibIGformat> Imagen;
  int32_t Mipmap = -1;
  bool Abajo_Arriba = true;
  TTexturaIG Textura;
};

class TTexturas3Di {
 public:
  // Makes the texture current, loading it unless one of the same name (ignoring
  // case) is held already; a relative name is taken from the object file's folder.
  bool Carga(const DString& nombre, const TStringNomFitx& fichero_objeto, bool mezcla, int mipmap, bool abajo_arriba,
             DString& error);
  TTextura3Di* Actual();
  void Vacia();
  int Num_Texturas() const { return Lista.Num_Elems(); }
  TTextura3Di& Textura(int i) { return Lista.Elem(i); }

  int32_t Indice_Actual = -1;
  VectorP<TTextura3Di> Lista{10, 10, true};
};

// ------------------------------------------------------------------ defines

struct TDefine3Di {
  DString Nombre, Valor;
};

class TDefines3Di {
 public:
  // True for a "#define NAME=value" line (taken in); any other line is
  // expanded in place with the defines known so far.
  bool Procesa_Linea(DString& linea);
  void Anyade(const DString& nombre, const DString& valor);
  void Expande(DString& texto) const;
  void Vacia() { Lista.Vacia(); }

  VectorP<TDefine3Di> Lista{10, 10, true};
};

// ------------------------------------------------------------------ the object

class TObjeto3D {
 public:
  TObjeto3D();
  ~TObjeto3D();
  TObjeto3D(const TObjeto3D&) = delete;
  TObjeto3D& operator=(const TObjeto3D&) = delete;

  // By extension ignoring case: 3di, 3ds; dwg reads nothing (false, error
  // untouched); anything else "Format unknown: " and the name. After a good
  // read the placement file is tried.
  bool Lee_Fichero(const TStringNomFitx& nombre, DString& error);
  bool Abre_3DI(const TStringNomFitx& nombre, DString& error);
  // Reads 3DI lines from an open file (an in-memory one included); each line,
  // defines expanded, is echoed to eco when given.
  bool Lee_3DI(TFicheroQOR& fichero, TFicheroQOR* eco, DString& error);
  bool Lee_3DS(const TStringNomFitx& nombre, DString& error);
  bool Lee_DWG(const TStringNomFitx&, DString&) { return false; }
  // (r,g,b) into r + 256 g + 65536 b; throws "Error reading color".
  static void Lee_Color(const DString& valor, TColorIG& color);

  // Draws at the position: size × SCALE (the vertical factor on z), turned by
  // the heading about z, the third angle (half of it, the other way) about y
  // and the second angle (limited to ±60°) about x. Angles in radians.
  void Pinta(const vector3D& posicion, IDCOpenGL& dc, double rumbo, double tamanyo, double segundo_angulo,
             double factor_vertical, double tercer_angulo);
  void Pinta_Elementos(IDCOpenGL& dc);

  int Num_Elementos() const { return Elementos.Num_Elems(); }
  bool Vacio() const { return Elementos.Num_Elems() == 0; }
  TElementoObj3D& Elemento(int i) { return Elementos.Elem(i); }
  bool Tiene_Transparencias() const { return Transparencias; }
  // The object file's name with ".bmp" appended, read on first success.
  TDibIGyMask* Icono();
  // Texture memory (bytes) and count, added for the 3D options' report.
  void Suma_Estadistica_Texturas(int64_t& bytes, int& num) const;
  // Deletes the elements and the display list.
  void Borra_Elementos();

  VectorP<TElementoObj3D> Elementos{100, 100, true};
  vector3D Centro{0, 0, 0};
  double Escala = 1.0;
  double Giro_Base = 0;  // radians about z: -pi/2 for 3DS
  bool Orientacion_X = false;  // XORIENTATIONVIEW: faces the camera about z
  bool Orientacion_Z = false;  // ZORIENTATIONVIEW: tilts with the camera
  bool Es_3DS = false;
  bool Render = true;  // off: cones and cylinders as wire outlines
  std::unique_ptr<TObjeto3Dmatrix> Colocacion;
  int32_t Contador_Push = 0;
  std::unique_ptr<TListaIG> Lista;
  TDefines3Di Defines;
  TTexturas3Di Texturas;
  std::unique_ptr<TDibIGyMask> Icono_;
  TStringNomFitx Nombre_Fichero;
  bool Transparencias = false;

 private:
  // A box cannot open inside an OpenGL paint (it would run a nested event
  // loop in the middle of a frame): it is posted to show after the frame,
  // once per object; later failures of the object are only logged.
  void Avisa_Error_Pinta(int paso);
  bool aviso_mostrado_ = false;
};

// ------------------------------------------------------------------ depth list

struct TObjetoZ {
  TObjeto3D* Objeto = nullptr;  // not owned
  vector3D Posicion{0, 0, 0};
  double Tamanyo = 1;
  double Rumbo = 0;
  double Segundo_Angulo = 0;
  vector3D Punto_Etiqueta{0, 0, 0};
  DString Etiqueta;
  double Profundidad = 0;

  bool operator<(const TObjetoZ& o) const { return Profundidad < o.Profundidad; }
  bool operator==(const TObjetoZ& o) const { return Profundidad == o.Profundidad; }
};

using TListaObjetosZ = VectorPO<TObjetoZ>;

// Inserts the object at its depth place (ascending depth). The label is kept
// only when both its point and its text are given.
void Anyade_ObjetoZ(TListaObjetosZ& lista, TObjeto3D* objeto, const vector3D& posicion, double rumbo, double tamanyo,
                    double segundo_angulo, double profundidad, const vector3D* punto_etiqueta, const char* etiqueta);
