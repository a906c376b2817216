#pragma once
// Geotagged photos as GPS elements: a photo (a JPEG file, its EXIF tags, its
// position from the GPS tags and a small preview drawn on the map), a photo
// folder (a disk folder or a photo-group file, with optional sub-folders)
// and the document's photo set. A photo is saved by writing its position
// into the GPS tags of its own file.
#include <cmath>

#include "Dib_ig.h"
#include "Elemento_gps.h"
#include "Jpeg_exif.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class IDC_Senderix;

// Field ids of a photo.
enum : int { CAMPO_FOTO_NOMBRE = 2401, CAMPO_FOTO_COORDENADAS = 2402, CAMPO_FOTO_IMAGEN = 2403 };

class TFoto : public TElementoGPS {
 public:
  explicit TFoto(TElementoGPS* padre);
  ~TFoto() override;

  // |longitude| < 190 and |latitude| < 90.
  bool Tiene_Posicion() const { return std::fabs(Posicion.Longitud) < 190 && std::fabs(Posicion.Latitud) < 90; }
  bool Posicion_Valida() const { return Tiene_Posicion(); }
  void Copia_Datos(const TFoto& origen);
  // The size a preview of ancho x alto is drawn at under the [Fotos]
  // Thumbnail setting (2: down to 64 wide, 3: down to 32, else as it is).
  static void Tamano_Miniatura(int ancho, int alto, int modo, int& w, int& h);
  // Builds the preview from the EXIF thumbnail, else from the photo itself.
  bool Carga_Vista_Previa(DString& error);

  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  void Texto_Info(DString& texto, int indice) override { texto.Asigna_Texto(""); }
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Icono(int& indice, DString& fichero) override { indice = Tiene_Posicion() ? 23 : 8; }
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override { return id == CAMPO_FOTO_COORDENADAS; }
  int Opciones_Campo(int, VectorP<TValCampo>&) override { return 0; }
  int Admite_Arrastre() override { return 1; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  void Mueve_a(const TPuntoCoord& coord) override;
  void Punto_Pantalla(IDC_Senderix& dc, TPointIG& punto) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Asigna_Val_Campo_Texto(int, const char*, double) override {}
  TPuntoCoord* Coordenada() override { return &Posicion; }
  void Cambia_Datum(int datum_origen, int datum_destino) override { Posicion.Cambia_Datum(datum_origen, datum_destino); }

  TPuntoCoord Posicion;
  TJpegExif Exif;
  TDibIG Vista_Previa;
  int Medio_Ancho = 0, Medio_Alto = 0;
};

// The warning of a folder whose photos did not all read.
inline constexpr int Aviso_Fotos_Fuera = 7201;

class TFotos : public TElementoGPS {
 public:
  explicit TFotos(TElementoGPS* padre);
  ~TFotos() override;
  int Num_Fotos() const { return Fotos.Num_Elems(); }
  // Takes the photo (owned from now on).
  void Anyade_Foto(TFoto* foto);
  TFoto* Busca_Foto(IDC_Senderix& dc, const TPointIG& punto);
  void Lista_Fotos_Modificadas(VectorP<TElementoGPS>& lista);

  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  void Vacia() override { Fotos.Vacia(); }
  bool Gravate(DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Fotos(); }
  void Icono(int& indice, DString& fichero) override { indice = 9; }
  void Retorna_Lista_Campos(TCampos&) override {}
  bool Tiene_Casilla_Visible() override { return true; }
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Lista_Ficheros(Vector<TStringNomFitx>& ficheros) override;
  bool Esta_Modificado() override;
  int Admite_Arrastre() override { return 1; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  int Anyade_Elemento(TElementoGPS*, int) override { return 0; }
  bool Quita_Elemento(TElementoGPS* elem) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;

  VectorP<TFoto> Fotos{100, 100, true};
  VectorP<TFotos> Subcarpetas{10, 10, true};
};

class TCjtoFotos : public TElementoGPS {
 public:
  explicit TCjtoFotos(TElementoGPS* padre);
  ~TCjtoFotos() override;
  int Num_Carpetas() const { return Carpetas.Num_Elems(); }
  // Takes the folder (owned from now on).
  void Anyade_Carpeta(TFotos* carpeta);
  // Appends every modified photo of every folder (not owned).
  void Lista_Fotos_Modificadas(VectorP<TElementoGPS>& lista);
  void Lista_Modificados(VectorP<TElementoGPS>& lista) { Lista_Fotos_Modificadas(lista); }
  void Pinta_Fotos(IDC_Senderix& dc);
  // The photo under a pixel point, or null.
  TFoto* Busca_Foto(IDC_Senderix& dc, const TPointIG& punto);

  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  // 0 when the set holds no folder.
  int Num_Hijos() override { return Num_Carpetas(); }
  void Icono(int& indice, DString& fichero) override { indice = 10; }
  void Vacia() override { Carpetas.Vacia(); }
  bool Acepta_Elemento(TElementoGPS* elem, bool) override { return elem && elem->Tipo == TIPO_ELEM_FOTOS; }
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Quita_Elemento(TElementoGPS* elem) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  VectorP<TFotos> Carpetas{10, 10, true};
};
