#pragma once
// Files attached to an element or a track point: the files stay where they
// are; the element keeps their names with a kind and a description.
#include <cstdint>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Vectorq.h"

class TContenedor;

// Kinds of attached file.
enum : int32_t {
  ADJUNTO_SONIDO = 1,
  ADJUNTO_IMAGEN = 2,
  ADJUNTO_SIMBOLO = 3,
  ADJUNTO_PROGRAMA = 4,
  ADJUNTO_OBJETO_3D = 5,
  ADJUNTO_DOCUMENTO = 6,
  ADJUNTO_VIDEO = 7,
};

// One attached file; an element of its own so that it shows in the data tree.
// Its file name is the element's Fichero; its parent is the container's owner.
class TFitxCont : public TElementoGPS {
 public:
  TFitxCont(TContenedor* contenedor, TElementoGPS* propietario);

  int Tipo_Por_Extension() const;

  void Nombre(DString& texto) override;
  void Icono(int& indice, DString& fichero) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Es_Campo_Editable(int id) override { return id == 2702; }
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;

  // The text form: name ",0", or name ",1," kind "," code "," description.
  DString Texto_Linea() const;

  int32_t Codigo_Aux = 0;
  int32_t Tipo_Fichero = 0;
  DString Descripcion;
  TContenedor* Contenedor_Padre;
};

class TContenedor {
 public:
  explicit TContenedor(TElementoGPS* propietario);
  ~TContenedor();
  TContenedor(const TContenedor&) = delete;
  TContenedor& operator=(const TContenedor&) = delete;

  int Primer_Indice() const { return Ficheros_Adjuntos.Primer_Indice(); }
  int Num_Elems() const { return Ficheros_Adjuntos.Num_Elems(); }
  bool Existe(int i) const { return Ficheros_Adjuntos.Existe(i); }
  TFitxCont& Elem(int i) { return Ficheros_Adjuntos.Elem(i); }
  const TFitxCont& Elem_Lectura(int i) const { return Ficheros_Adjuntos.Elem_Const(i); }

  int Inserta(TFitxCont* f, int indice = -1) { return Ficheros_Adjuntos.Inserta(f, indice); }
  TFitxCont* Anyade_Fichero(const char* nombre, const char* descripcion, int tipo);
  bool Quita(TFitxCont* f);
  bool Quita_Indice(int i);
  void Vacia();
  // Deep copy of the files (the alarm marks are not copied).
  void Copia(const TContenedor& otro);

  TFitxCont* Busca_Fichero(const char* nombre) const;
  TFitxCont* Busca_Extension(const char* extensiones) const;
  DString Nombre_Por_Ext(const char* extensiones) const;
  DString Nombre_Tipo_Ext(int codigo) const;
  TFitxCont* Busca_Tipo(int codigo) const;
  DString Nombre_Por_Prueba(int codigo) const;
  DString Texto_Nombres() const;
  DString Texto_Descripcion() const;
  bool Simbolo_Garmin(int& numero, DString& descripcion) const;
  bool Quita_Marcas_Mayores(double valor);
  // Finds a file stored relative or moved; the name stays when nothing is found.
  void Resuelve_Ruta(TStringNomFitx& nombre) const;

  // Text lines: "a " lines of the waypoint file, "a "/"A " lines of track
  // files and the IGC L records.
  DString Lineas_a() const;
  bool Escribe_Lineas_a(TFicheroQOR& fichero) const;
  // The attachment columns 23, 22 and 21 (counted from 0) of an OziExplorer waypoint line.
  bool Lee_Ozi(const Vector<DString>& campos);
  void Texto_Lineas(DString& texto, bool tramo) const;
  void Texto_Lineas_IGC(DString& texto, bool tramo) const;
  bool Lee_Linea_a(const char* linea);
  bool Lee_Linea_Track(const char* linea);
  bool Lee_Texto(const char* texto);

  VectorP<TFitxCont> Ficheros_Adjuntos{10, 10, true};
  Vector<double> Marcas_Aviso{10, 10};
  TElementoGPS* Propietario;
};
