// Sub-maps and sub-DEMs: a rectangle of the one loaded map (vector or
// raster) or relief cut into a new map or DEM and saved, or sent to the
// pocket device; and maps, DEMs and GPS files sent to the pocket device,
// converted first when it cannot read their image format. The pocket link is
// checked before anything is cut or converted, so a missing link costs no
// work. Files for the device are written to the temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Comm_pda.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Proceso_lento.h"
#include "Rmap.h"
#include "Temporales.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

using namespace visor_senderix;

namespace {

constexpr char kSin_Active_Sync[] = "Error: Active-Sync not found.";

// The folder kind the pocket link copies maps and DEMs into (the user chooses it).
constexpr int kTipo_PDA_Elegida = 5;

// Carries the arguments through the untyped pointer of the slow process. Both maps are borrowed,
// and the struct lives on the caller's stack, so the task must not keep the pointer after it ends.
struct TDatosCorte {
  TMapa* Origen;
  TMapa* Destino;
  TRectCoord Rect;
};

// Cuts into the image already held by Destino, so Destino->Imagen must be allocated before the
// task starts; Crea_Submapa does that just before launching it.
bool Tarea_Corte(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosCorte*>(dato);
  return d->Origen->Crea_Submapa(*d->Destino, d->Destino->Imagen, d->Rect.Esquina1, d->Rect.Esquina2, monitor,
                                 error);
}

// TParamsCrearSubmapa's writing half: the output and how it is written.
struct TDatosGrabaSubmapa {
  TMapa* Destino = nullptr;
  TStringNomFitx Salida;
  // Read for ECW and JP2 output only. It stays at -1.0 for the other formats, and Crea_Submapa
  // gives up before the task if the user's answer is negative.
  double Compresion = -1.0;
  // Filled by the ECW/JP2 writer and left false by the other branches. False makes Crea_Submapa
  // write a separate IMP definition, except for RMAP, which returns earlier.
  bool Calibracion_Escrita = false;
  DString Parametros_RMAP;
};

// The extension of Salida picks the writer, while the bytes go to the temporary name from
// Graba_Reemplazando. A failed or cancelled write therefore leaves an existing file as it was.
bool Tarea_Graba_Submapa(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosGrabaSubmapa*>(dato);
  TMapa& m = *d->Destino;
  return Graba_Reemplazando(
      d->Salida.Texto(),
      [&](const char* temporal) {
        if (d->Salida.Es_Extension("ECW") || d->Salida.Es_Extension("JP2"))
          return m.Guarda_ECW_Calibrado(temporal, d->Compresion, d->Calibracion_Escrita, error, monitor);
        if (d->Salida.Es_Extension("RMAP")) return Graba_Como_RMAP(*m.Imagen, temporal, error, monitor);
        // The image may be of another bitmap class that lacks this Graba, so it is first copied
        // into a TDibIGformat. Imagen must not be null, as the copy dereferences it.
        auto* dib = dynamic_cast<TDibIGformat*>(m.Imagen);
        if (dib) return dib->Graba(temporal, error, monitor);
        TDibIGformat copia;
        copia.Copia(*m.Imagen);
        return copia.Graba(temporal, error, monitor);
      },
      error);
}

struct TDatosSubDEM {
  TRelieve* Relieve;
  Tdem* Destino;
  TRectCoord Rect;
};

bool Tarea_SubDEM(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosSubDEM*>(dato);
  return d->Relieve->Extrae_Zona(d->Rect, *d->Destino, 0, monitor, error);
}

struct TDatosConversionPDA {
  TMapa* Mapa;
  TStringNomFitx Salida;
  double Compresion;
};

// The extension of Salida chooses the route: RMAP through the map's own Gravate_Como, which takes
// no ratio, anything else through the ECW writer. Whether the calibration went into the ECW is
// dropped, because Convierte_Mapa_PDA writes a definition afterwards in any case.
bool Tarea_Conversion_PDA(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosConversionPDA*>(dato);
  if (d->Salida.Es_Extension("RMAP")) return d->Mapa->Gravate_Como(d->Salida.Texto(), error, monitor);
  bool calibrado = false;
  return d->Mapa->Guarda_ECW_Calibrado(d->Salida.Texto(), d->Compresion, calibrado, error, monitor);
}

// "sector-" and the file-name part with the extension.
TStringNomFitx Nombre_Sector(const TStringNomFitx& fichero, const char* extension) {
  // Nombre() drops the folder, so the result is a bare name: "/maps/alps.ecw" with "IMP" gives
  // "sector-alps.IMP". Callers add the folder they need.
  TStringNomFitx n(fichero.Nombre());
  n.Cambia_Extension(extension);
  DString t("sector-");
  t.Anade(n.Cadena);
  return TStringNomFitx(t);
}

// No write permission: no write bit at all (which even the superuser
// respects here), or none for this user.
bool Solo_Lectura(const TStringNomFitx& n) {
  struct stat st;
  // A file that does not exist yet is not read only, so a new name passes.
  if (::stat(n.Texto(), &st) != 0) return false;
  // access() grants writing to the superuser whatever the mode, hence the separate look at the
  // bits: mode 0444 counts as read only even for root, while 0644 owned by someone else is caught
  // by access().
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(n.Texto(), W_OK) != 0;
}

bool Es_URL(const TStringNomFitx& n) { return std::strncmp(n.Texto(), "http://", 7) == 0; }

// The polyline's bounds lie wholly inside the rectangle.
bool Dentro_Del_Rect(const TRectCoordf& limites, const TRectCoord& rect) {
  // Two opposite corners are enough: a box whose minimum and maximum corners both lie in the
  // rectangle lies in it whole.
  return rect.Contiene(TPuntoCoord(limites.Min_X, limites.Min_Y)) &&
         rect.Contiene(TPuntoCoord(limites.Max_X, limites.Max_Y));
}

}  // namespace

// Empty maps and null entries do not count. Text 66 is shown for no map and 95 for several, so on
// true the caller can pick the single match with a plain loop.
bool TDatos_Senderix::Un_Mapa_Cargado() {
  int n = 0;
  for (TMapa* m : Charts.Mapas)
    if (m && !m->Esta_Vacio()) ++n;
  if (n == 1) return true;
  Mensaje(Idioma_DorodEDE.Texto(n == 0 ? 66 : 95), Idioma_DorodEDE.Texto(1), 0);
  return false;
}

bool TDatos_Senderix::Enlace_PDA_Disponible() {
  DString error;
  if (Comm_PDA().Conecta(error)) return true;
  // A link that fails without giving a reason still gets a message, the fixed one.
  Mensaje(error.Es_Vacia() ? kSin_Active_Sync : error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return false;
}

// ---------------------------------------------------------------- sub-maps

bool TDatos_Senderix::Crea_Submapa(TMapa* origen, TMapa& destino, const TRectCoord& rect, bool para_pda) {
  // Works in two ways. With origen given, the cut is left in destino for the caller and nothing is
  // asked, saved or sent. With origen null, the one loaded map is the source, and the result is
  // saved under a name the user gives or, with para_pda, sent to the device.
  TMapa* fuente = origen;
  if (!fuente) {
    if (!Un_Mapa_Cargado()) return false;
    for (TMapa* m : Charts.Mapas)
      if (m && !m->Esta_Vacio()) fuente = m;
    if (para_pda && !Enlace_PDA_Disponible()) return false;
  }
  const char* titulo = Idioma_DorodEDE.Texto(1);
  DString error;

  if (fuente->Mapa_Vectorial) {
    const TServiciosVectoriales& sv = Servicios_Vectoriales();
    TMapaVectorialInterfaz* vectorial = nullptr;
    // These two hooks are indispensable, one to list the source lines and the other to store the
    // pieces, so they are tested once here and called freely below. Copia_Capas and Finaliza may
    // be missing and are tested where they are used.
    if (sv.Polilineas && sv.Anyade_Polilinea) {
      const TStringNomFitx& n = fuente->Fichero_Vectorial.Es_Vacio() ? fuente->Fichero : fuente->Fichero_Vectorial;
      vectorial = Crea_Mapa_Vectorial_Fichero(n.Texto(), &destino);
    }
    if (!vectorial) {
      Mensaje(kSin_Mapas_Vectoriales, titulo, plat::MB_ICONERROR);
      return false;
    }
    // destino owns its vector map. The old one goes only now that the new one exists, so a failure
    // above leaves destino untouched.
    delete destino.Mapa_Vectorial;
    destino.Mapa_Vectorial = vectorial;
    if (sv.Copia_Capas) sv.Copia_Capas(*fuente->Mapa_Vectorial, *vectorial);
    std::vector<TPolilineaCoords*> lista;
    sv.Polilineas(*fuente->Mapa_Vectorial, lista);
    for (TPolilineaCoords* p : lista) {
      // A quick rejection by bounding box. A line that passes may still miss the rectangle, and
      // Recorta_Polilinea then gives no pieces.
      if (!p || !rect.Interseca_Caja(p->Limites)) continue;
      std::vector<std::unique_ptr<TPolilineaCoords>> piezas;
      // A single point has no segment to cut, and a line wholly inside needs no cutting. Copying
      // it whole also keeps an area as it is, since Recorta_Polilinea would treat its ring as a
      // line.
      if (p->Num_Puntos() < 2 || Dentro_Del_Rect(p->Limites, rect)) {
        piezas.push_back(std::make_unique<TPolilineaCoords>(vectorial));
        piezas.back()->Copia(*p);
      } else {
        Recorta_Polilinea(*p, rect, piezas);
      }
      for (auto& pieza : piezas) {
        pieza->Asigna_Padre(vectorial);
        DString e;
        // The map owns the piece once it accepts it, so the unique_ptr lets go only then. A
        // refused piece is freed with the vector, its error text is dropped and the cut goes on.
        if (sv.Anyade_Polilinea(*vectorial, pieza.get(), e)) pieza.release();
      }
    }
    destino.Proyeccion_Mapa.Copia(&fuente->Proyeccion_Mapa);
    if (sv.Finaliza) sv.Finaliza(*vectorial, fuente->Proyeccion_Mapa);
    if (origen) return true;
    TStringNomFitx antiguo, nuevo;
    if (!TElementoIO::Global().Pide_Nombre_Guardar(destino, antiguo, nuevo, 25, Idioma_Mapas.Texto(78)))
      return false;
    if (!destino.Gravate_Como(nuevo.Texto(), error, nullptr)) {
      Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
      return false;
    }
    Anyade_a_Indice_Mapas(nuevo.Texto());
    return true;
  }

  // A raster map.
  delete destino.Imagen;
  // Tarea_Corte writes into this image, so it must exist before the process starts. destino owns
  // it.
  destino.Imagen = new TDibIGformat;
  TDatosCorte corte{fuente, &destino, rect};
  if (!Ejecuta_Proceso_Lento(Tarea_Corte, &corte, error, "Creating map...", titulo)) {
    Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
    return false;
  }
  if (origen) return true;

  if (para_pda) {
    std::string valor = Nombre_Sector(fuente->Fichero, "IMP").Texto();
    if (!plat::Input_Query(titulo, "Type name for the new map for VetraPocket", valor)) return false;
    const TStringNomFitx definicion = Gestor_Temporales.Temporal_Con_Nombre(valor.c_str());
    // Image and definition share folder and base name: "sector-alps.IMP" goes with
    // "sector-alps.ecw".
    TStringNomFitx ecw = definicion;
    ecw.Cambia_Extension("ecw");
    Gestor_Temporales.Temporal_Con_Nombre(ecw.Texto());
    // The definition names the image it goes with.
    destino.Fichero_Imagen = ecw;
    bool calibrado = false;
    const double ratio = config ? double(config->ECW_Compresion.Valor()) : 30.0;
    // The definition is written first, and if that fails the ECW is not attempted.
    if (!destino.Gravate_Como(definicion.Texto(), error, nullptr) ||
        !destino.Guarda_ECW_Calibrado(ecw.Texto(), ratio, calibrado, error, nullptr)) {
      Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
      return false;
    }
    // The answer of the sending is not passed on: true below means the map was made, not that it
    // reached the device.
    Envia_Mapa_PDA(destino);
    return true;
  }

  TStringNomFitx salida;
  int formato = config ? config->Unifying_Default_Raster_Type.Valor() : -1;
  if (!Dialogo_Fichero(31, salida, DIALOGO_GUARDAR, Idioma_Mapas.Texto(58), nullptr, nullptr, &formato))
    return false;
  // Remembered only after the dialog was accepted, so cancelling keeps the previous default
  // format.
  if (config) config->Unifying_Default_Raster_Type.Set_Valor(formato);
  // Checked before anything is written: the rename below would replace even
  // a file the user may not write.
  if (Solo_Lectura(salida)) {
    Mensaje(Formatea_Idioma("Error, the %s file is read only", salida.Texto()).Texto(), titulo,
            plat::MB_ICONERROR);
    return false;
  }
  TDatosGrabaSubmapa graba;
  graba.Destino = &destino;
  graba.Salida = salida;
  if (salida.Es_Extension("ECW") || salida.Es_Extension("JP2")) {
    // The ratio is asked for before the task starts; a negative answer abandons the save with
    // nothing written.
    graba.Compresion = Pide_Compresion_ECW();
    if (graba.Compresion < 0) return false;
  }
  if (!Ejecuta_Proceso_Lento(Tarea_Graba_Submapa, &graba, error, "Saving the new imagen", titulo)) {
    Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
    return false;
  }
  destino.Fichero = salida;
  destino.Fichero_Imagen = salida;
  if (salida.Es_Extension("RMAP")) {
    auto* rmap = new TDibIGformat;
    DString e;
    // The file just written is read back to become the map's image. The old image is deleted only
    // after a good read; otherwise the cut image stays, and the result is still true because the
    // file was saved.
    if (rmap->Lee_RMAP(salida.Texto(), e)) {
      delete destino.Imagen;
      destino.Imagen = rmap;
    } else {
      delete rmap;
    }
    return true;
  }
  // The image file carries no calibration, so a definition is saved too: for "alps.bmp" Fichero
  // becomes "alps.IMP" while Fichero_Imagen still names the bitmap.
  if (!graba.Calibracion_Escrita) {
    destino.Fichero.Cambia_Extension("IMP");
    if (!TElementoIO::Global().Guarda_Como(destino)) return false;
  }
  return true;
}

// The cut map is local and is discarded on return; what remains is the pair of temporary files and
// the copy sent.
bool TDatos_Senderix::Crea_Submapa_PDA(const TRectCoord& rect) {
  TMapa destino(nullptr);
  return Crea_Submapa(nullptr, destino, rect, true);
}

// ---------------------------------------------------------------- sub-DEMs

void TDatos_Senderix::Crea_SubDEM_Ex(const TRectCoord& rect, bool para_pda) {
  // Unlike the maps, no relief or several of them end the operation without a message.
  if (Relieves.Num_Relieves() != 1) return;
  TRelieve* relieve = nullptr;
  // The single relief may sit in any slot, so the slots are searched up to 999 until one exists.
  for (int i = 0; !relieve && i < 1000; ++i)
    if (Relieves.Existe_Relieve(i)) relieve = &Relieves.Relieve(i);
  if (!relieve) return;
  if (para_pda && !Enlace_PDA_Disponible()) return;
  const char* titulo = Idioma_DorodEDE.Texto(1);
  Tdem dem(nullptr, nullptr);
  TDatosSubDEM datos{relieve, &dem, rect};
  DString error;
  if (!Ejecuta_Proceso_Lento(Tarea_SubDEM, &datos, error, "Creating Subdem...", titulo)) {
    Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
    return;
  }
  TStringNomFitx propuesto = Nombre_Sector(relieve->Fichero, para_pda ? "ZDEM" : "HDR");
  if (!para_pda) {
    // Nombre_Sector dropped the folder; the proposal goes back beside the source relief.
    propuesto.Cambia_Directorio(relieve->Fichero.Directorio().Texto());
    dem.Fichero = propuesto;
    TElementoIO::Global().Guarda_Como(dem);
    return;
  }
  std::string valor = propuesto.Texto();
  if (!plat::Input_Query(titulo, "Type name for the new DEM for VetraPocket", valor)) return;
  TStringNomFitx fichero(valor);
  // Whatever extension was typed, the device copy is made as zdem.
  fichero.Cambia_Extension("zdem");
  fichero = Gestor_Temporales.Temporal_Con_Nombre(fichero.Texto());
  if (TElementoIO::Global().Guarda_En_Fichero(fichero.Texto(), dem)) Envia_DEM_PDA(fichero.Texto());
}

// ---------------------------------------------------------------- the pocket device

bool TDatos_Senderix::Envia_Mapa_PDA(TMapa& mapa) {
  // Sends the map file first and then its image, if that is a separate local file. An image given
  // by URL has no local file to copy.
  Vector<TStringNomFitx> ficheros(2, 2);
  ficheros.Inserta(mapa.Fichero);
  if (!mapa.Fichero_Imagen.Es_Vacio() && !Es_URL(mapa.Fichero_Imagen)) {
    TStringNomFitx imagen = mapa.Fichero_Imagen;
    // Made absolute before the comparison: with the map in "/m/alps.imp", "alps.ecw" becomes
    // "/m/alps.ecw". When the map file is the image itself, it goes once.
    imagen.Hace_Absoluto(mapa.Fichero);
    if (!imagen.Igual(mapa.Fichero.Texto())) ficheros.Inserta(imagen);
  }
  DString error;
  if (Comm_PDA().Envia(ficheros, nullptr, kTipo_PDA_Elegida, error, false)) return true;
  // A failure without a text returns false silently.
  if (!error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return false;
}

bool TDatos_Senderix::Envia_DEM_PDA(const char* fichero) {
  DString error;
  if (Comm_PDA().Envia_Fichero(fichero, nullptr, kTipo_PDA_Elegida, error, false)) return true;
  if (!error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return false;
}

// Without argumentos the extension decides the kind: element 8 gives 2, element 13 gives 4 and the
// rest 1. With argumentos the kind stays 0 and they are passed as the destination list.
bool TDatos_Senderix::Envia_A_PDA(const char* fichero, int num_argumentos, const char* const* argumentos) {
  int tipo = 0;
  Vector<TStringNomFitx> origen(1, 1), destino(1, 1);
  origen.Inserta(TStringNomFitx(fichero));
  if (!argumentos) {
    const int elemento = Tipo_Elemento_Extension(fichero);
    tipo = elemento == 8 ? 2 : elemento == 13 ? 4 : 1;
  } else {
    for (int i = 0; i < num_argumentos; ++i) destino.Inserta(TStringNomFitx(argumentos[i]));
  }
  DString error;
  if (Comm_PDA().Envia(origen, argumentos ? &destino : nullptr, tipo, error, false)) return true;
  Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), 0);
  return false;
}

// Sends as they are the maps that need no conversion, gives a bare ECW a temporary definition, and
// converts the remaining rasters. The map's file names are changed meanwhile, because
// Envia_Mapa_PDA reads them from the map, and must be put back on every path.
void TDatos_Senderix::Convierte_Mapa_PDA(TMapa& mapa) {
  const char* titulo = Idioma_DorodEDE.Texto(1);
  if (!Enlace_PDA_Disponible()) return;
  if (mapa.Mapa_Vectorial) {
    if (mapa.Fichero.Es_Extension("MPVF"))
      Envia_Mapa_PDA(mapa);
    else
      Mensaje(Idioma_VetraPocketComm.Texto(18), titulo, plat::MB_ICONERROR);
    return;
  }
  // A reference into the map, not a copy: it changes when Fichero_Imagen is reassigned below, so
  // use it only before that.
  const TStringNomFitx& imagen = mapa.Fichero_Imagen;
  if (mapa.Fichero.Nombre() == "mainfile.imp" || imagen.Es_Extension("RMAP") || Es_URL(imagen)) {
    Envia_Mapa_PDA(mapa);
    return;
  }
  DString error;
  if (imagen.Es_Extension("ECW")) {
    // The ECW already has a definition of its own, so the pair can go unchanged.
    if (!mapa.Fichero.Igual(imagen.Texto()) && !mapa.Fichero.Es_Extension("ECW")) {
      Envia_Mapa_PDA(mapa);
      return;
    }
    // The ECW file is the map: a definition beside it while it is sent.
    const TStringNomFitx anterior = mapa.Fichero;
    const TStringNomFitx definicion = Gestor_Temporales.Nuevo_Temporal("imp");
    if (!mapa.Gravate_Como(definicion.Texto(), error, nullptr)) {
      mapa.Fichero = anterior;
      // The suffixes tell the failing step: 3a the definition of a bare ECW, 1a the conversion, 1b
      // the definition of the converted image.
      error.Anade(" (3a)");
      Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
      return;
    }
    mapa.Fichero = definicion;
    Envia_Mapa_PDA(mapa);
    mapa.Fichero = anterior;
    Gestor_Temporales.Borra_Temporal(definicion.Texto());
    return;
  }
  // The index picks the format: 0 gives RMAP and 1 gives ECW; a cancelled question is negative.
  const int eleccion = Pregunta_Opciones({Idioma_VetraPocketComm.Texto(7), Idioma_VetraPocketComm.Texto(8)},
                                         Idioma_VetraPocketComm.Texto(9), titulo);
  if (eleccion < 0) return;
  TDatosConversionPDA datos{&mapa, Gestor_Temporales.Nuevo_Temporal(eleccion == 0 ? "RMAP" : "ecw"), 0.0};
  if (eleccion != 0) {
    datos.Compresion = Pide_Compresion_ECW();
    if (datos.Compresion < 0) return;
  }
  // Real copies, since both members are overwritten below and restored from these at the end.
  const TStringNomFitx fichero = mapa.Fichero, fichero_imagen = mapa.Fichero_Imagen;
  TStringNomFitx definicion = datos.Salida;
  definicion.Cambia_Extension("IMP");
  if (!Ejecuta_Proceso_Lento(Tarea_Conversion_PDA, &datos, error, "Converting the map...", titulo)) {
    error.Anade(" (1a)");
    Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
  } else {
    // Set before Gravate_Como so that the definition written names the converted image and not the
    // original.
    mapa.Fichero_Imagen = datos.Salida;
    mapa.Fichero = definicion;
    if (!mapa.Gravate_Como(definicion.Texto(), error, nullptr)) {
      error.Anade(" (1b)");
      Mensaje(error.Texto(), titulo, plat::MB_ICONERROR);
    } else {
      Envia_Mapa_PDA(mapa);
    }
  }
  // Reached after success and failure alike, so the loaded map points at its own files again
  // before the temporary ones go.
  mapa.Fichero = fichero;
  mapa.Fichero_Imagen = fichero_imagen;
  Gestor_Temporales.Borra_Temporal(datos.Salida.Texto());
  definicion.Borra();
}
