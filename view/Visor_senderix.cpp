/*
 * Builds and tears down the viewer, and routes document-wide operations to the sets it inherits.
 * The constructor hooks the viewer into the memory budget, the chart set and the road search, and
 * the destructor undoes such links before freeing what they reach. Changes to the document first
 * stop the background renders, which read the same data. Fits of the view go through one function
 * that can be held back while several files are opened.
 */
#include "Visor_senderix.h"

#include <unistd.h>

#include <climits>

#include "Alternativas_ruta.h"
#include "Evento_gps.h"
#include "Libro_de_vuelo.h"
#include "Mapas_dll.h"
#include "Registra.h"
#include "Nom_fitx.h"
#include "Portapapeles.h"
#include "Plat_folders.h"
#include "Ruta.h"
#include "Temporales.h"
#include "Temps.h"
#include "Vector_comandas.h"

namespace {

// The cast is valid only because the constructor registers its own `this`, as a TVisor_Senderix
// pointer; with several bases, a pointer to one of them could have another address.
int64_t Memoria_Visor(void* propietario) {
  return propietario ? static_cast<TVisor_Senderix*>(propietario)->Memoria_Usada() : 0;
}

}  // namespace

TVisor_Senderix::TVisor_Senderix(IDC_Senderix* dc)
    : TDatos_Senderix(static_cast<TElementoGPS*>(this)),
      TVisor_Senderix_Comun(dc),
      TElementoGPS(TIPO_ELEM_VISOR, nullptr),
      Undo_Elementos(&Documento) {
  // Device events have no viewer target until the live links post them here.
  Evento_Datos = new TEventoDatos(nullptr);
  Visor = this;
  Charts.Antes_De_Cerrar = [this] { Para_Hilo_Ruta(); };
  Buscador_Caminos = [this](const TPuntoCoord& origen, int referencia, double tolerancia2,
                            std::vector<TAlternativaCamino>& caminos, int& continuaciones) {
    return Caminos_Red(origen, referencia, tolerancia2, caminos, continuaciones);
  };
  Cjto_Editado = nullptr;
  Modo_Edicion = 0;
  // The whole current folder: a cut path would name another folder.
  std::string cwd(PATH_MAX, '\0');
  // If getcwd fails, the folder text stays as it was. Passing c_str() drops the zero padding of
  // the PATH_MAX buffer.
  if (getcwd(cwd.data(), cwd.size())) Directorio_Trabajo.Asigna_Texto(cwd.c_str());
  Pinta_Rejilla = 1;
  Pon_Senyalado(nullptr);
  Pon_Activo(nullptr);
  Pon_Desfase_Horario();
  Pintado_Lento = 0;
  Vista_Ajustada = 0;
  Lupa_Caducada = 1;
  Factor_Lupa = Factor_Lupa_Defecto;
  Gestion_Ram.Inicia(Memoria_Visor, this);
  TStringNomFitx ultimos;
  ultimos.Compone(plat::Program_Folder().c_str(), "default.cjt");
  Fichero_Ultimos = ultimos;
  Punto_Arrastrado = -1;
  Imagen_Base_Propia = std::make_unique<TImagenIG>();
  // Imagen_Base and Imagen_Base_Anterior only borrow this picture; the unique_ptr owns it, so the
  // destructor clears both before the reset.
  Imagen_Base = Imagen_Base_Propia.get();
  Imagen_Base_Anterior = Imagen_Base;
  Fuerza_Regeneracion = 1;
  Enlaza_Animacion();
}

TVisor_Senderix::~TVisor_Senderix() {
  // The worker renders this viewer: it goes before anything it reads.
  Para_Hilo_Lupa();
  Hilo_Lupa.reset();
  // The memory budget must not call a viewer that is gone.
  if (Gestion_Ram.Propietario.load() == this) Gestion_Ram.Inicia(nullptr, nullptr);
  Alternativas.reset();
  // The live threads post through the sink until they end.
  Flota.Para_Hilo(-1);
  delete Evento_Datos;
  Evento_Datos = nullptr;
  Imagen_Base = nullptr;
  Imagen_Base_Anterior = nullptr;
  Imagen_Base_Propia.reset();
  Portapapeles.reset();
  Tabla_Proximidad.reset();
}

int64_t TVisor_Senderix::Memoria_Usada() { return Charts.Memoria() + Relieves.Tamano_Datos(); }

// The viewer and the measuring line belong to no document set, so they are tested here; null gives
// false.
bool TVisor_Senderix::Contiene_Elemento(const TElementoGPS* elem) {
  return elem && (elem == static_cast<const TElementoGPS*>(this) || elem == &Linea_Medicion ||
                  TDatos_Senderix::Contiene_Elemento(elem));
}

bool TVisor_Senderix::Calcula_Extension(TRectCoord& rect) {
  rect.Vacia();
  Anyade_Limites_Documento(rect, true);
  return rect.Valido;
}

// A fit waits only if it is unforced, names no element, and maps and a reference are present;
// otherwise it runs at once, even under a guard.
void TVisor_Senderix::Zoom_Todo(bool forzar, TElementoGPS* elemento) {
  if (ajustes_diferidos_ > 0 && !forzar && !elemento && Charts.Hay_Mapas() && !Sin_Referencia()) {
    ajuste_pendiente_ = true;
    return;
  }
  TRectCoord r;
  Calcula_Extension(r);
  Ajusta_Vista_a_Datos(r, forzar, elemento);
}

// With two guards held, the first to go lowers the count from 2 to 1 and returns; the second
// reaches 0 and runs one fit, however many were requested. At 0, Zoom_Todo can no longer defer it
// again.
TVisor_Senderix::TAjusteDiferido::~TAjusteDiferido() {
  if (--v_.ajustes_diferidos_ > 0 || !v_.ajuste_pendiente_) return;
  v_.ajuste_pendiente_ = false;
  v_.Zoom_Todo(false, nullptr);
}

int TVisor_Senderix::Abre_Libro_Vuelos(const char* fichero) {
  DString error;
  if (!Libro_Vuelos().Abre(fichero, error)) {
    Traza((std::string("Logbook: ") + error.Texto()).c_str());
    return 0;
  }
  Repinta(&Repintado_Normal);
  return 1;
}

// The photo set and the logbook are listed only while they exist or are open, so the number of
// children varies.
void TVisor_Senderix::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (Fotos) lista.Inserta(Fotos.get());
  lista.Inserta(&Charts);
  lista.Inserta(&Relieves);
  lista.Inserta(&Vuelos);
  lista.Inserta(&Balizas);
  lista.Inserta(&Rutas);
  if (Libro_Vuelos().Abierto()) lista.Inserta(&Libro_Vuelos());
  lista.Inserta(&Flota);
  lista.Inserta(&GPS_Conectados);
  lista.Inserta(&Lista_Mapas_PlugIn());
}

bool TVisor_Senderix::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {151, 501, 502, 503}) comandas.Anyade_Comanda(id);
  return true;
}

void TVisor_Senderix::Cambia_Datum(int de, int a) {
  // The renders must end before the coordinates change, or one could mix both datums.
  Detiene_Renders();
  Cambia_Datum_Documento(de, a);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

int TVisor_Senderix::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  if (!elem) return 0;
  Detiene_Renders();
  switch (elem->Tipo) {
    case TIPO_ELEM_BALIZAS: return Balizas.Anyade_Elemento(elem, opciones);
    case TIPO_ELEM_POLILINEA:
      // Drawn on the only map when that is a vector map; else it becomes a track.
      if (Charts.Num_Mapas() == 1 && Charts.Primer_Mapa()->Tiene_Vectorial())
        return Charts.Primer_Mapa()->Anyade_Elemento(elem, opciones);
      return Vuelos.Anyade_Elemento(elem, opciones);
    case TIPO_ELEM_VUELO: return Vuelos.Anyade_Elemento(elem, opciones);
    case TIPO_ELEM_RUTA: return Rutas.Anyade_Elemento(elem, opciones);
    case TIPO_ELEM_RELIEVE: {
      auto* r = dynamic_cast<TRelieve*>(elem);
      // The duplicate test runs before the insertion, so a relief already held gives 0 and leaves
      // the DEM order untouched.
      if (!r || Relieves.Activa().Busca(r) >= 0 || !Relieves.Anyade_Relieve(r, -1)) return 0;
      Charts.Actualiza_Orden_Dems();
      return 1;
    }
    default: return 0;
  }
}
