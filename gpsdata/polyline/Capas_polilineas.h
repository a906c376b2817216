#pragma once
// Layers of a polyline set: an id that polylines name, a display name, the
// style their polylines fall back on, the zoom range in which they show and
// an optional set of sub-layers. A set of layers keeps them in display order;
// a polyline set holds one of ordinary layers and one of category layers.
#include <cstdint>
#include <memory>

#include "Attr_lineas.h"
#include "Elemento_gps.h"
#include "Vectorq.h"

class TCapasPolilineas;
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
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Subcapas ? 1 : 0; }
  // Shown at this many metres per pixel (its parent layers too).
  bool Visible_En_Escala(double metros_pixel) const;
  bool Graba_Binario(TFicheroQOR& f, int version) const;
  bool Lee_Binario(TFicheroQOR& f, int version, DString& error);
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

  int Num_Capas() const { return Capas.Num_Elems(); }
  TCapaPolilineas& Capa(int i) { return Capas.Elem(i); }

  void Vacia() override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Capas(); }
  // One option per layer: its id and its name.
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;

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
  // (number of layers + 1 when negative).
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

  // Version, count, layers, active id.
  bool Graba_Capas_Binario(TFicheroQOR& f) const;
  bool Lee_Capas_Binario(TFicheroQOR& f, DString& error);
};

// The default name of a well-known layer id (language section "Layers");
// false for other ids.
bool Nombre_Capa_Defecto(int id, DString& texto);
