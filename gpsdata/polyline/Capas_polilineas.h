#pragma once
// Layers of a polyline set: an id that polylines name, a display name, the
// style their polylines fall back on, the zoom range in which they show and
// an optional set of sub-layers. A set of layers keeps them in display order;
// a polyline set holds one of ordinary layers and one of category layers.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Attr_lineas.h"
#include "Elemento_gps.h"
#include "Vectorq.h"

class TCapasPolilineas;
class TCjtoPolilineasCoords;
class TFicheroQOR;

class TCapaPolilineas : public TElementoGPS {
 public:
  explicit TCapaPolilineas(TElementoGPS* padre, bool fija = false);
  ~TCapaPolilineas() override;

  int32_t Id = 9000;
  DString Nombre_Capa;
  uint8_t Activa = 0;
  TAttrLines Atributos;
  double Zoom_Inferior = 0;  // metres per pixel below which it hides; 0 none
  double Zoom_Superior = 0;  // metres per pixel above which it hides; 0 none
  DString Fichero_Simbolo;
  float Velocidad = 0;       // metres per second, for road networks
  uint8_t Rutable = 0;
  uint8_t Fija = 0;
  int32_t Tipo_Global = -1;
  int32_t Usos = 0;          // polylines linked to it, kept by the polyline set
  std::unique_ptr<TCapasPolilineas> Subcapas;

  // The name, or the default name of a well-known id.
  void Nombre(DString& texto) override;
  // The polylines of this layer, in the owning polyline set's binary form.
  int Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) override;
  // A single layer is not read from a stream.
  int LeeStream(TFicheroQOR& f, const char* formato, DString& error) override;
  // What stands for the layer when it is copied: a new polyline set of its
  // polylines, made by the owning set (the caller deletes it); null without
  // one.
  TElementoGPS* Elemento_Para_Copia(const char* parametro) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Subcapas ? 1 : 0; }
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override { return id != 1115; }
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  bool Tiene_Casilla_Visible() override { return true; }
  // Offered to the owners first (a map saves its layers itself).
  void Marca_Modificado() override;
  int Admite_Arrastre() override { return Fija ? 0 : 2; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // A track (as polylines, one a segment) or a polyline moves onto this
  // layer through the owning polyline set; 1 when taken.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Tipo_Hijos() override { return 7; }
  int Comandas_Portapapeles() override { return Fija ? 0 : 5; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  // Shown at this many metres per pixel (its parent layers too).
  bool Visible_En_Escala(double metros_pixel) const;
  bool Graba_Binario(TFicheroQOR& f, int version) const;
  bool Lee_Binario(TFicheroQOR& f, int version, DString& error, int profundidad = 0);
  // Parses a "<Layers>" line ("Layer0=id,name,..." with 2, 10, 12, 15 or 16
  // values); false when it holds fewer than 2.
  bool Lee_Linea_Capa(const char* linea);
  // Looks the symbol file up and takes its picture from the symbol cache;
  // nothing changes when it is not found.
  void Carga_Simbolo();
};

class TCapasPolilineas : public TElementoGPS {
 public:
  // The version of the binary form written.
  static constexpr int32_t Version_Binario = 12;
  // tipo 0 ordinary layers, 1 category layers.
  TCapasPolilineas(TElementoGPS* padre, int tipo = 0, bool fija = false);
  ~TCapasPolilineas() override;

  VectorP<TCapaPolilineas> Capas;
  int Tipo_Capas = 0;
  uint8_t Fija = 0;

  // Sub-layer sets nested deeper than this are refused by the binary reader.
  static constexpr int Profundidad_Maxima = 32;

  int Num_Capas() const { return Capas.Num_Elems(); }
  TCapaPolilineas& Capa(int i) { return Capas.Elem(i); }
  const TCapaPolilineas& Capa(int i) const { return Capas.Elem_Const(i); }

  void Nombre(DString& texto) override;
  void Vacia() override;
  // Binary form only (a format name gives false).
  int Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& f, const char* formato, DString& error) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Capas(); }
  void Icono(int& indice, DString& fichero) override;
  // Moves a layer of this set by that many places (0: whether it could move).
  bool Mueve_Hijo(TElementoGPS* hijo, int posiciones) override;
  // One option per layer: its id and its name.
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  // This set, one of its layers or anything inside their sub-layers.
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  int Admite_Arrastre() override { return Fija ? 0 : 2; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // Takes every layer of another set, which is deleted.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Comandas_Portapapeles() override { return 5; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  // Depth first: each layer, then its sub-layers; null when absent.
  TCapaPolilineas* Busca_Capa(int id);
  int Id_Capa_Activa();
  void Activa_Capa(TCapaPolilineas* capa);
  // The id of the first layer (depth first) with exactly this name; 0 none.
  int Id_Capa_Por_Nombre(const char* nombre);
  // From 20000, the first id no top-level layer uses.
  int Id_Capa_Libre();
  // Appends a new layer with the id; colours only when given (not null).
  TCapaPolilineas* Anyade_Capa(int id, bool visible, double zoom_superior, const uint32_t* color_linea,
                               const uint32_t* color_relleno, double opacidad);
  // The id of the layer of that name, else of a new one with the id given
  // (when negative: number of layers + 1, or a free id when that one is taken).
  int Anyade_Capa_Nombre(const char* nombre, bool visible, double zoom_superior, const uint32_t* color_linea,
                         const uint32_t* color_relleno, double opacidad, int id);
  // Removes (and deletes) the layer; false when it is not in this set.
  bool Quita_Capa(TCapaPolilineas* capa);
  // From the last layer: sub-layer sets that end up empty go, and layers
  // without sub-layers that no polyline uses go.
  void Quita_Capas_Vacias();
  // The visibility (and style, when asked) of the category layer with this
  // number at a zoom; true when there is none.
  bool Visible_Categoria(double metros_pixel, int categoria, TAttrLines* atributos);

  // Looks at the top-level layers only. Found and shown at that zoom: its
  // style goes into the attributes and true; found and hidden: false, nothing
  // copied; not found: true, nothing copied.
  bool Atributos_Capa(double metros_pixel, int id, TAttrLines& atributos) const;
  // The same lookup: whether the layer shows (true when there is none).
  bool Capa_Visible(double metros_pixel, int id) const;

  // Version, count, layers, active id.
  bool Graba_Capas_Binario(TFicheroQOR& f) const;
  bool Lee_Capas_Binario(TFicheroQOR& f, DString& error, int profundidad = 0);
  // The "<Layers>" block of a map definition file, tags included.
  bool Graba_Capas_XML(TFicheroQOR& f) const;
  // Reads from the line after "<Layers>" up to its "</Layers>"; unreadable
  // lines are skipped.
  void Lee_Capas_XML(TFicheroQOR& f);

 private:
  // Position of the top-level layer with that id, -1 none. Painters ask per
  // polyline, from several threads: positions found are remembered, and a
  // remembered one is used only while that layer still has the id.
  int Indice_Id(int id) const;
  mutable std::mutex cerrojo_indice_;
  mutable std::unordered_map<int32_t, int32_t> indice_;
};

// The default name of a well-known layer id (language section "Layers");
// false for other ids.
bool Nombre_Capa_Defecto(int id, DString& texto);

// Copies a layer's style, names, limits and road values and its sub-layers
// (not its visibility, global type or use count).
void Copia_Capa(TCapaPolilineas& destino, const TCapaPolilineas& origen);
// Replaces the target's layers by copies of the source's.
void Copia_Capas(TCapasPolilineas& destino, const TCapasPolilineas& origen);

// The polyline set that owns a layer set: the set's parent when that is a
// polyline set, or the polyline set of a vector map; null otherwise.
TCjtoPolilineasCoords* Polilineas_De_Capas(const TCapasPolilineas* capas);
TCjtoPolilineasCoords* Polilineas_De_Capa(const TCapaPolilineas* capa);

// How a vector map (element type 20) gives its polyline set; the vector-map
// library installs it at start-up (null: vector maps own none).
using TPolilineasDeMapa = TCjtoPolilineasCoords* (*)(TElementoGPS* mapa);
void Pon_Polilineas_De_Mapa(TPolilineasDeMapa funcion);

// Fill-style names (index 0-7) and line-style names (index 0-10).
inline constexpr const char* Nombres_Estilo_Relleno[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                                         "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
inline constexpr const char* Nombres_Estilo_Linea[] = {"SOLID",      "DASH",   "DOT",
                                                       "DASHDOT",    "DASHDOTDOT", "NULL",
                                                       "DOUBLE",     "DOUBLE FAT", "DOUBLE ALTERNATE",
                                                       "RAIL",       "DOUBLE RAIL"};
