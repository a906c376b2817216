#pragma once
// Lambert conformal conic projections: two standard parallels (4), one
// standard parallel with a scale factor (5), and the fixed French and Alpine
// zones built on the first.
//
// The cone is computed on the ellipsoid of the datum each conversion is given
// (-1 = configured), the datum in which the degrees are. Precalcula keeps the
// cone of the configured datum in the members and reports whether the
// parameters make a cone at all; the conversions never write into the object,
// so prototypes shared between threads stay untouched.
#include "Proyecciones.h"
#include "Punt_grados.h"  // Meridiano_Paris

class TDatum;

// The cone constants on one ellipsoid.
struct TConoLambert {
  double a = 0;     // semi-major axis
  double e = 0;     // eccentricity
  double n = 0;     // cone constant
  double F = 0;     // cone constant
  double rho0 = 0;  // radius at the origin latitude
  double k0 = 1;    // scale factor (1SP)
  double clave[3] = {0, 0, 0};  // the projection parameters it was built from
};

class TBaseLambert {
 public:
  virtual ~TBaseLambert() = default;

  double Longitud_Origen = 0;  // degrees
  double Falso_Este = 0;       // metres
  double Falso_Norte = 0;      // metres
  double lam0 = 0;             // radians (Precalcula)
  double F = 0;                // cone constant of the configured datum (Precalcula)
  double n = 0;                // cone constant of the configured datum (Precalcula)
  double rho0 = 0;             // radius at the origin latitude, configured datum (Precalcula)

  // phi in radians; e the eccentricity of the ellipsoid.
  static double Factor_M(double phi, double e);
  // False when tan(pi/4 - phi/2) is beyond 1e10 (t unwritten).
  static bool Factor_T(double phi, double e, double& t);
  // a F t^n (times k0 for the one-parallel cone).
  virtual double Radio(double t, const TConoLambert& c) const;

  // The cone on the datum's ellipsoid; false when the parameters give none.
  virtual bool Calcula_Cono(const TDatum& d, TConoLambert& c) const = 0;
  // The same, reusing the cone Precalcula kept while it still matches.
  virtual bool Cono_Para(const TDatum& d, TConoLambert& c) const = 0;

 protected:
  // The common forward and inverse on a computed cone.
  bool Directa(const TConoLambert& c, const TPuntoGrados& g, vector3D& xyz) const;
  // min_aF: the smallest usable |a F| (the two classes differ).
  bool Inversa(const TConoLambert& c, double x, double y, double min_aF, TPuntoGrados& g) const;
  // The cone Precalcula built; reused while the ellipsoid and the parameters match,
  // so a point conversion does not rebuild it.
  TConoLambert Cono_Previo;
  bool Cono_Previo_Vale(const TDatum& d, double k0_, double k1, double k2) const;
  // The cone for a conversion's datum index (negative = configured); false when
  // the datum does not exist or gives no cone.
  bool Cono_De_Datum(int datum, TConoLambert& c) const;
  // For Precalcula: drops the kept cone and returns the configured datum (null
  // when there is none).
  const TDatum* Datum_Precalculo();
  // For Precalcula: builds the cone on the configured datum and keeps it in the
  // members and for reuse.
  bool Precalcula_Cono(const TDatum& d);
};

class TProyeccionLambert_2SP : public TProyeccionVirtual, public TBaseLambert {
 public:
  static constexpr int Numero_Proyeccion = 4;
  TProyeccionLambert_2SP();

  double Latitud_Origen = 15;  // degrees
  double Paralelo_1 = 10;      // degrees
  double Paralelo_2 = 20;      // degrees
  // Derived by Precalcula (configured datum).
  double phi1 = 0, phi2 = 0, phi0 = 0;
  double m1 = 0, m2 = 0, t1 = 0, t2 = 0, t0 = 0;

  void Escribe_Parametros(DString& texto) const override;
  bool Lee_Parametros(const Vector<DString>& campos) override;
  bool Lee_Parametros_Ozi(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Lambert 2SP"; }
  const char* Nombre() const override { return "Lambert Conformal Conic"; }
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Precalcula() override;
  bool Es_Seleccionable(uint8_t) const override { return true; }
  void Dentro_de_Rango(TRectCoord& r) const override;
  // Receives the northing before the inverse; no grid of this family changes it.
  virtual void Ajusta_Norte(double& norte) const {}

  // Lambert parameters of an ECW image are not read: always false.
  bool Lee_ECW(const char* nombre, const char* tipo, const char* parametros, DString& error);

  bool Calcula_Cono(const TDatum& d, TConoLambert& c) const override;
  bool Cono_Para(const TDatum& d, TConoLambert& c) const override;

 protected:
  TProyeccionLambert_2SP(int numero);
  // Copies the six parameters of another 2SP.
  void Copia_Parametros(const TProyeccionLambert_2SP& o);
};

class TProyeccionLambert_1SP : public TProyeccionVirtual, public TBaseLambert {
 public:
  static constexpr int Numero_Proyeccion = 5;
  TProyeccionLambert_1SP();

  double Latitud_Origen = 18;  // degrees
  double k0 = 1.0;             // scale factor
  // Derived by Precalcula (configured datum).
  double m0 = 0, t0 = 0, phi0 = 0;

  void Escribe_Parametros(DString& texto) const override;
  bool Lee_Parametros(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Lambert 1SP"; }
  const char* Nombre() const override { return "Lambert 1SP"; }
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Precalcula() override;
  // Offered only while a debugger is attached.
  bool Es_Seleccionable(uint8_t) const override;
  double Radio(double t, const TConoLambert& c) const override;

  bool Calcula_Cono(const TDatum& d, TConoLambert& c) const override;
  bool Cono_Para(const TDatum& d, TConoLambert& c) const override;
};

// ---------------------------------------------------------------- French and Alpine zones

// A zone with fixed parameters, datum "NTF France".
class TProyeccionLambert_Zona : public TProyeccionFija<TProyeccionLambert_2SP> {
 protected:
  TProyeccionLambert_Zona(int numero, double std1, double std2, double lat0, double lon0, double fe,
                          double fn);
  template <class T>
  static TProyeccionVirtual* Clona_Zona(const T& o) {
    T* c = new T;
    c->Copia_Parametros(o);
    c->Precalcula();
    return c;
  }
};

class TProyeccionLambert_I : public TProyeccionLambert_Zona {
 public:
  static constexpr int Numero_Proyeccion = 8;
  TProyeccionLambert_I();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "France Lambert I"; }
  const char* Nombre() const override { return "France Lambert I"; }
};

class TProyeccionLambert_II : public TProyeccionLambert_Zona {
 public:
  static constexpr int Numero_Proyeccion = 9;
  TProyeccionLambert_II();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "France Lambert II"; }
  const char* Nombre() const override { return "France Lambert II"; }
};

class TProyeccionLambert_III : public TProyeccionLambert_Zona {
 public:
  static constexpr int Numero_Proyeccion = 10;
  TProyeccionLambert_III();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "France Lambert III"; }
  const char* Nombre() const override { return "France Lambert III"; }
};

class TProyeccionLambert_IV : public TProyeccionLambert_Zona {
 public:
  static constexpr int Numero_Proyeccion = 11;
  TProyeccionLambert_IV();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "France Lambert IV"; }
  const char* Nombre() const override { return "France Lambert IV"; }
};

// Zone II extended over the whole country: zone II under another number.
class TProyeccionLambert_II_etendu : public TProyeccionLambert_II {
 public:
  static constexpr int Numero_Proyeccion = 12;
  TProyeccionLambert_II_etendu();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "France Lambert II \xC3\xA9tendu"; }
  const char* Nombre() const override { return "France Lambert II \xC3\xA9tendu"; }
};

class TProyeccionLambert_Alps : public TProyeccionLambert_Zona {
 public:
  static constexpr int Numero_Proyeccion = 21;
  TProyeccionLambert_Alps();
  TProyeccionVirtual* Clona() const override { return Clona_Zona(*this); }
  const char* Nombre_Corto() const override { return "Lambert ALPS"; }
  const char* Nombre() const override { return "Lambert ALPS"; }
};
