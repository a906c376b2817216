#pragma once
// The zone map: the vector map the program writes itself, a set of layered
// polylines and areas with a rectangle, a scale, a projection and optional
// routing networks and place-name index, kept in its own ZNA file (the same
// layout with the extension MPV is the vector map's file).
//
// The file stays open after a full read: routing-network cells and index
// blocks are read later, by drawing threads and the routing thread, under the
// zone's file lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "Cjto_polilineas.h"
#include "Fichero_qor.h"
#include "Mapa_vectorial_base.h"
#include "Polilineas.h"
#include "Rect_coord.h"
#include "Thread_qor.h"

class TIndiceGeoCodesMPVF;
class TDibujoVectorial;

namespace zona {
inline constexpr int32_t Version = 25;
inline constexpr uint32_t Marca = 0x780044CEu;
inline constexpr char Marca_Comprimida = 'H';
inline constexpr char Marca_Plana = 'J';
// From this many polylines on the polygon section is stored plain.
inline constexpr int Max_Polilineas_Comprimidas = 100000;
inline constexpr int32_t Base_Longitudes = 6824;
// Only an odd stored length (never written) is read against this base.
inline constexpr int32_t Base_Longitudes_Impar = 2345;
inline constexpr int32_t Marcador_Indice = -234343;
inline constexpr const char* Cifra_Cabecera = "btlhu89";
inline constexpr const char* Nombre_Nueva = "Zona Nueva";
inline constexpr const char* Error_Sist_Coords = "Campo sist_coords deberia ser cero!";
inline constexpr const char* Error_Leyendo_Poligonos = "Error 43 reading polygons section";
inline constexpr const char* Error_Grabando_Poligonos = "Error 43 writing polygons section";
inline constexpr const char* Error_Indice = "Error reading Geocode Index";
inline constexpr const char* Error_Formato = "Unknown file format: ";
inline constexpr const char* Error_Extension = "Unknown vector map file extension: ";
// A stored length word and its value.
inline constexpr int32_t Codifica_Longitud(int32_t n) { return Base_Longitudes - 2 * n; }
// In 64 bits: a damaged word far below zero must not overflow (its half
// always fits, and the reader then finds it longer than the file).
inline constexpr int32_t Decodifica_Longitud(int32_t w) {
  return int32_t((w & 1) ? (int64_t{Base_Longitudes_Impar} - w) / 2 : (int64_t{Base_Longitudes} - w) / 2);
}
}  // namespace zona

class TZonaMapa : public TMapaVectorialBase {
 public:
  explicit TZonaMapa(TElementoGPS* padre, int tipo = TIPO_ELEM_ZONA_MAPA);
  ~TZonaMapa() override;

  TCjtoPolilineasCoords Polilineas;
  TRectCoord Rectangulo;
  double Escala_Inversa = 0;           // 1 / scale denominator; 0 none
  double Escala_Inversa_Derivada = 0;  // from the point spacing; 0 not computed
  TPolilineaCoords Contorno;
  uint32_t Memoria_Estimada = 0;
  bool Flag_Bloque = true;
  std::vector<uint8_t> Bloque;  // carried from the file unchanged
  bool Flag_3D = false;
  bool Dos_Pasadas = false;

  // ---- element slots
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  void Texto_Info(DString& texto, int indice) override;
  void Vacia() override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  TStringNomFitx Nombre_Fichero_Grabar() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return 1; }
  bool Se_Puede_Grabar() override;
  bool Es_Formato_Exportacion(const char* nombre) override;
  bool Es_Campo_Editable(int id) override { return id == 805 || id == 812 || id == 819; }
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Marca_Modificado() override;
  bool Esta_Modificado() override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;

  // ---- vector-map slots
  bool Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* poligono,
                      int flag) override;
  bool Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                   TMonitorProc* monitor) override;
  void Pinta_Mapa(IDC_Senderix& dc) override;
  TCapasPolilineas* Capas_Mapa() override { return &Polilineas.Capas; }
  TCapasPolilineas* Niveles_Mapa() override;
  double Escala() const override;
  const TProyeccion& Proyeccion_Datos() override { return Polilineas.Proyeccion; }
  int32_t Memoria(bool recalcula) override;
  bool Sin_Datos() override { return Polilineas.Num_Polilineas() == 0; }
  void Pon_Escala(double valor) override;
  bool Es_Editable() override { return true; }
  bool Tiene_Escala() override { return Escala_Inversa > 1e-6; }
  bool Tiene_Escala_Propia() const override { return Escala_Inversa > 1e-6; }
  bool Coords_a_Geocode(const TPuntoCoord& c, double tolerancia, TGeoCode& resultado, int32_t opciones,
                        const TProyeccion* proyeccion, double metros_pixel) override;
  bool Geocode_a_Coords(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, void* reservado, int32_t maximo,
                        DString& mensaje) override;
  int Busca_Geocodigo(const char* peticion) override;
  void Pon_Proyeccion(const TProyeccion& proyeccion) override;
  void Busca_Polilinea(const TPuntoCoord& c, int& polilinea, int& a, int& b, int& d, const TProyeccion* proyeccion,
                       double tolerancia, double metros_pixel, int flag) override;
  void Recalcula_Extremos(TMonitorProc* monitor) override;
  bool Visible_3D() override { return Flag_3D; }
  void Pinta_3D(IDC_3D_Coords& dc, int a, int b) override;
  TRedesMapa* Redes() override;
  bool Tiene_Red() override;
  TCjtoPolilineasCoords* Cjto_Polilineas() override { return &Polilineas; }
  bool Contiene_Coord(const TPuntoCoord& c) override;
  // Every reader converts the map into the configured datum.
  bool Acepta_Cualquier_Datum() const override { return true; }

  // ---- the file
  bool Carga_Por_Extension(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Abre_Fichero_Zona(TFicheroQOR& f, const char* nombre, DString& error);
  bool Lee_Cabecera_Zona(TFicheroQOR& f, DString& error, int& modo_coord);
  bool Lee_Zona(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Lee_Poligonos_Zona(TFicheroQOR& f, int modo_coord, TMonitorProc* monitor, DString& error);
  bool Graba_Poligonos_Zona(TFicheroQOR& f, int modo_coord, TMonitorProc* monitor, int version);
  bool Graba_Dibujo(const char* nombre, DString& error, TMonitorProc* monitor, const TProyeccion* proyeccion,
                    int datum);
  // Points of all polylines (below 1e-9), or of those shown at that scale.
  int32_t Num_Puntos_Escala(double metros_pixel);
  // DBX keyword files and OpenAir airspace files (TXT). primera: the chart's
  // first look (DBX: the header alone; TXT: the whole file, and a later full
  // load finds it read).
  bool Lee_DBX(const char* nombre, DString& error, bool primera, TMonitorProc* monitor);
  bool Lee_TXT(const char* nombre, DString& error, bool primera, TMonitorProc* monitor);
  // The polyline set reads a drawing.
  bool Lee_Dibujo(const TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum, TMonitorProc* monitor,
                  DString& error);

  // The index, when the file holds one (it takes coordinates from the
  // detailed network).
  TIndiceGeoCodesMPVF* Indice() const;
  // Takes an index (and the networks it points into) to be saved with the zone.
  void Pon_Indice(std::unique_ptr<TIndiceGeoCodesMPVF> indice, std::unique_ptr<TRedesMapa> redes);
  int32_t Version_Fichero() const { return version_; }
  // The networks lent to a writer, and given back.
  std::unique_ptr<TRedesMapa> Presta_Redes();
  void Devuelve_Redes(std::unique_ptr<TRedesMapa> redes);
  // An empty network pair of this map's kind (the reader fills it).
  virtual std::unique_ptr<TRedesMapa> Crea_Redes();

 protected:
  double Calcula_Escala_Derivada() const;

 private:
  bool Falla_Lectura(DString& error, const char* texto);

  // The open file (kept for cells and index blocks read later) and its lock.
  std::unique_ptr<TFicheroQOR> fichero_;
  TCriticalSectionQOR cerrojo_fichero_;
  std::unique_ptr<TRedesMapa> redes_;
  int32_t version_ = 0;
  mutable double escala_derivada_cache_ = 0;
};

namespace zona {
// Airspace coordinate text "47:30:00 N 008:15:30 E" (longitude, latitude).
bool Lee_Coordenada_Aerea(const char* texto, TPuntoCoord& c);
// An airspace limit: a number in feet, "FL95" (flight level), "SFC" or "GND"
// (0), "UNL" (no limit: false with sin_limite set), with optional units
// ("ft", "m") and references ("MSL", "AMSL", "AGL"). False when no height is
// given.
bool Lee_Altitud_Aerea(const char* texto, double& pies, bool& sin_limite);
// DBX angle units to degrees.
inline constexpr double Unidades_Grado_DBX = 11930464.71;
}  // namespace zona

// The chart's vector part for ZNA and MPV files, null for other names.
TMapaVectorialInterfaz* Crea_Zona_Mapa(const char* nombre, TElementoGPS* padre);
// At start-up: charts open ZNA and MPV files through zone maps.
void Instala_Zonas_Mapa();
