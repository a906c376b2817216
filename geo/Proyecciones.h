#pragma once
// The common interface of every map projection, the descriptors of its
// editable parameters and the global list of projection prototypes.
//
// A projection converts between geographic degrees in a datum and projected
// x, y, z; the trailing datum argument of the conversions is a datum index
// (-1 = configured), whose ellipsoid the projection may use. Projections are
// named by number in files, settings and projected points. Prototypes belong
// to the list and are shared: their conversions are const, and a caller that
// keeps a projection keeps a clone.
#include <cstdint>

#include "Dstring.h"
#include "Punt_coords.h"
#include "Vectores.h"
#include "Vectorq.h"

class TPuntoGrados;
class TRectCoord;

// One editable parameter: a pointer into the projection object plus a caption.
struct TParamProy {
  enum Tipos { Angulo = 1, Real = 2, Entero = 3, Byte = 4, Byte_Rango = 5 };

  int32_t Tipo = 0;
  double* Valor_Real = nullptr;       // kinds 1 and 2
  int32_t* Valor_Entero = nullptr;    // kind 3
  int32_t Minimo = -9999;             // kind 5
  int32_t Maximo = -9999;             // kind 5
  uint8_t Tipo_Angulo = 0;            // kind 1: 0 longitude, 1 latitude
  DString Titulo;
  void* Control = nullptr;            // the edit the parameter frame made for it
  void* Etiqueta = nullptr;           // the frame's label for it
  uint8_t* Valor_Byte = nullptr;      // kind 4 (a flag or a letter)
  uint8_t* Valor_Byte_Rango = nullptr;  // kind 5

  // Same kind and same value (reals within 1e-6).
  bool Igual(const TParamProy& o) const;
};

class TParamsProy : public VectorP<TParamProy> {
 public:
  TParamsProy() : VectorP<TParamProy>(5, 5, true) {}
  // Each appends a descriptor and returns its index.
  int Anyade_Angulo(double* valor, const char* titulo, int tipo_angulo);
  int Anyade_Real(double* valor, const char* titulo);
  int Anyade_Byte(uint8_t* valor, const char* titulo);
  int Anyade_Rango(uint8_t* valor, const char* titulo, int minimo, int maximo);

 private:
  int Anyade(TParamProy* p);
};

class TProyeccionVirtual {
 public:
  explicit TProyeccionVirtual(int numero) : Numero(numero), generacion_(Nueva_Generacion_Global()) {}
  virtual ~TProyeccionVirtual() = default;
  // A copy is another projection object: it gets a generation of its own.
  TProyeccionVirtual(const TProyeccionVirtual& o)
      : Numero(o.Numero), Metrico(o.Metrico), Datum(o.Datum), generacion_(Nueva_Generacion_Global()) {}
  TProyeccionVirtual& operator=(const TProyeccionVirtual& o) {
    Numero = o.Numero;
    Metrico = o.Metrico;
    Datum = o.Datum;
    generacion_ = Nueva_Generacion_Global();
    return *this;
  }

  // A number that no other projection object and no other state of this one
  // carries within a run: caches of projected points are keyed by it, never by
  // the object's address (a freed and reused address would keep a stale cache).
  // Whoever changes the parameters calls Cambia_Generacion.
  uint64_t Generacion() const { return generacion_; }
  void Cambia_Generacion() { generacion_ = Nueva_Generacion_Global(); }
  static uint64_t Nueva_Generacion_Global();

  int32_t Numero;
  uint8_t Metrico = 1;  // 1 metres, 0 degrees (only the geographic projection clears it)
  int32_t Datum = -1;   // the datum bound to the projection; -1 none

  // Appends the parameters, each followed by ",".
  virtual void Escribe_Parametros(DString& texto) const {}
  // Fields of a projection text; field 0 is the projection's name.
  virtual bool Lee_Parametros(const Vector<DString>& campos) { return true; }
  // Fields of an OziExplorer "Projection Setup" line.
  virtual bool Lee_Parametros_Ozi(const Vector<DString>& campos) { return true; }
  virtual bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const = 0;
  // Many points at once (strides in bytes, x and y of each result apart);
  // ok[i] tells whether point i converted. The number converted.
  virtual size_t Grados_a_XY_Lote(const double* lon, const double* lat, size_t paso_entrada, double* x, double* y,
                                  size_t paso_salida, size_t n, bool* ok, int datum) const;
  virtual bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const = 0;
  // A new object of the same class with the same parameters; the caller owns it.
  virtual TProyeccionVirtual* Clona() const = 0;
  // The name used in texts and files.
  virtual const char* Nombre_Corto() const = 0;
  // The name shown to users.
  virtual const char* Nombre() const = 0;
  // Nombre, a blank, then "meters" or "degrees".
  virtual DString Descripcion() const;
  // Lists the editable parameters. mostrar: 1 for the parameter frame, 0 when
  // two projections are compared.
  virtual void Parametros(TParamsProy& params, uint8_t mostrar) {}
  // Through the point's own projection; any exception gives false.
  virtual bool Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const;
  virtual bool Proyeccion_a_Coord(const vector3D& xyz, TPuntoCoord& c, int datum) const;
  // Recomputes derived constants after the parameters changed.
  virtual bool Precalcula() { return true; }
  virtual void Asigna_Zona(const TZonaUTM& zona) {}
  virtual void Zona(TZonaUTM& zona) const { zona = TZonaUTM(); }
  virtual void Asigna_Metrico(uint8_t metrico) {}
  // True for projections whose parameters are fixed.
  virtual bool Es_Predefinida() const { return false; }
  // True when the projection chooser may offer it (selector: the chooser's flag).
  virtual bool Es_Seleccionable(uint8_t selector) const { return false; }
  // The displayed x, y and zone text of projected xyz.
  virtual bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const;
  virtual bool Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const;
  // True when the coordinates carry a zone field (zone number or grid letters).
  virtual bool Tiene_Zona() const { return false; }
  virtual bool Es_UTM() const { return false; }
  // Ground metres per projected unit along x and y at the coordinate.
  virtual void Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const {
    fx = 1.0;
    fy = 1.0;
  }
  // Narrows a rectangle to the part where the projection is usable.
  virtual void Dentro_de_Rango(TRectCoord& r) const {}
  virtual double Valor_Extra() const { return -1.0; }
  // Test points in degrees, their expected xyz and the datum to use.
  virtual bool Puntos_Test(VectorP<TPuntoGrados>& grados, VectorP<vector3D>& xyz, int& datum) const {
    return false;
  }

  // Converts every test point both ways; the message says how it went.
  bool Autotest(DString& texto) const;

 private:
  uint64_t generacion_;
};

// A projection whose parameters are fixed by its definition: nothing to store,
// read or show, and always offered.
template <class Base>
class TProyeccionFija : public Base {
 public:
  void Escribe_Parametros(DString&) const override {}
  bool Lee_Parametros(const Vector<DString>&) override { return true; }
  bool Lee_Parametros_Ozi(const Vector<DString>&) override { return true; }
  void Parametros(TParamsProy&, uint8_t) override {}
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }

 protected:
  using Base::Base;
};

class TListaProyecciones {
 public:
  TListaProyecciones() : Prototipos(20, 20, true) {}
  virtual ~TListaProyecciones() = default;
  TListaProyecciones(const TListaProyecciones&) = delete;
  TListaProyecciones& operator=(const TListaProyecciones&) = delete;

  VectorP<TProyeccionVirtual> Prototipos;

  // Fills the list with every prototype in its fixed order, then the user's
  // projection files. Defined beside the projection families.
  void Llena();
  // Appends a prototype; the list owns it.
  void Anyade(TProyeccionVirtual* p) { Prototipos.Inserta(p); }
  void Vacia() { Prototipos.Vacia(); }

  int Num_Elems() const { return Prototipos.Num_Elems(); }
  // By list index; indices outside the list raise vector errors 9 and 10.
  const char* Nombre(int i) const { return Prototipos.Elem_Const(i).Nombre(); }
  int Numero(int i) const { return Prototipos.Elem_Const(i).Numero; }
  bool Es_Predefinida(int i) const { return Prototipos.Elem_Const(i).Es_Predefinida(); }
  bool Es_Seleccionable(int i, uint8_t selector) const {
    return Prototipos.Elem_Const(i).Es_Seleccionable(selector);
  }
  // The first prototype with the number, or null.
  TProyeccionVirtual* Busca_Numero(int numero) const;
  TProyeccionVirtual* Busca_Id(int numero) const { return Busca_Numero(numero); }
  // The first prototype whose short name or, failing that, name equals the text
  // ignoring case; null when none.
  TProyeccionVirtual* Busca_Nombre(const char* texto) const;
  // The prototype of the configured coordinate system ([Coordenadas] Sistema).
  TProyeccionVirtual* Proyeccion_Configurada() const;
};

// The program's one list, filled while the main window is created (after the
// datum list).
extern TListaProyecciones Lista_Proyecciones;
