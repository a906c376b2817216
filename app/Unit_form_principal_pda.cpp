#include "Unit_form_principal_pda.h"

#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Charts.h"
#include "Comm_pda.h"
#include "Contenedor.h"
#include "Ejecutor_comandas.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Unit_form_descargar_pda.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

using P = const TPeticionComanda&;

bool Envia_Fichero(TDatos_DorodEDEwin& v, const TStringNomFitx& fichero) {
  // The device folder follows the file's kind (maps, polars, else tracks).
  return v.Envia_A_PDA(fichero.Texto(), 0, nullptr);
}

bool Ruta_A_PDA(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin& v = *w.Visor();
  v.Termina_Edicion_Track();
  TRuta* ruta = v.Busca_Ruta(v.Activo());
  if (!ruta || !v.Enlace_PDA_Disponible()) return false;
  if (!TElementoIO::Global().Guarda(*ruta)) return false;
  return Envia_Fichero(v, ruta->Fichero);
}

bool Balizas_A_PDA(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin& v = *w.Visor();
  auto* lista = dynamic_cast<TBalizas*>(v.Activo());
  if (!lista) lista = &v.Balizas_Activas();
  if (lista->Num_Balizas() == 0 || !v.Enlace_PDA_Disponible()) return false;
  if (!TElementoIO::Global().Guarda(*lista) || lista->Fichero.Es_Vacio() || !lista->Fichero.Existe()) return false;
  if (!Envia_Fichero(v, lista->Fichero)) return false;
  Vector<TStringNomFitx> adjuntos(10, 10);
  for (TBaliza* b : lista->Balizas) {
    if (!b || !b->Adjuntos) continue;
    const TContenedor& c = *b->Adjuntos;
    for (const TFitxCont* f : c.Ficheros_Adjuntos)
      if (f && !f->Fichero.Es_Vacio()) adjuntos.Inserta(f->Fichero);
  }
  if (adjuntos.Num_Elems() == 0) return true;
  // The language text is a format: it goes through the checked formatter.
  const DString pregunta = Formatea_Idioma(Idioma_VetraPocketComm.Texto(16), lista->Fichero.Nombre().Texto());
  if (plat::Message_Box(pregunta.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES)
    return true;
  DString error;
  if (Comm_PDA().Envia(adjuntos, nullptr, TCommPDA::CARPETA_TRACKS, error, false)) return true;
  plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

// The selected map, else the map when exactly one is loaded.
TMapa* Mapa_A_Enviar(TDatos_DorodEDEwin& v) {
  if (TMapa* m = v.Busca_Mapa(v.Activo()); m && !m->Esta_Vacio()) return m;
  TMapa* unico = nullptr;
  for (TMapa* m : v.Charts.Mapas) {
    if (!m || m->Esta_Vacio()) continue;
    if (unico) return nullptr;
    unico = m;
  }
  return unico;
}

}  // namespace

bool Comanda_Track_A_PDA(TAForm_DorodEDE& w, TElementoGPS* elemento) {
  TDatos_DorodEDEwin& v = *w.Visor();
  v.Termina_Edicion_Track();
  TVolGPS* track = v.Busca_Track(elemento);
  if (!track || !v.Enlace_PDA_Disponible()) return false;
  // A logbook flight has no file of its own: a copy under an automatic name
  // is saved and sent, the logbook entry stays as it is.
  std::unique_ptr<TVolGPS> copia;
  if (track->Es_de_Libro_Vuelo()) {
    copia = std::make_unique<TVolGPS>(nullptr);
    if (track->Num_Puntos() > 0) copia->Copia(*track, 0, track->Num_Puntos() - 1);
    copia->Fichero = TStringNomFitx();
    copia->Asigna_Nombre_Automatico(1, track->Nombre_Track().Texto());
    track = copia.get();
  }
  if (!TElementoIO::Global().Guarda(*track)) return false;
  return Envia_Fichero(v, track->Fichero);
}

void Instala_Comandas_PDA(TAForm_DorodEDE& w) {
  TEjecutorComandas& e = w.Ejecutor();
  e.Pon_Manejador(765, [&w](P) -> TElementoGPS* {
    Comanda_Track_A_PDA(w, w.Visor()->Activo());
    return nullptr;
  });
  e.Pon_Manejador(859, [&w](P) -> TElementoGPS* {
    Ruta_A_PDA(w);
    return nullptr;
  });
  e.Pon_Manejador(410, [&w](P) -> TElementoGPS* {
    Balizas_A_PDA(w);
    return nullptr;
  });
  // The conversion for the handheld, when needed, and the copy are the viewer's.
  e.Pon_Manejador(360, [&w](P) -> TElementoGPS* {
    w.Cancela_Accion_Mapa();
    if (TMapa* mapa = Mapa_A_Enviar(*w.Visor())) w.Visor()->Convierte_Mapa_PDA(*mapa);
    return nullptr;
  });
  // The files VetraPocket recorded on the handheld, fetched into the viewer.
  e.Pon_Manejador(1019, [&w](P) -> TElementoGPS* {
    w.Cancela_Accion_Mapa();
    {
      TForm_Descargar_PDA f(&w, Comm_PDA());
      f.Ejecuta([&w](const char* fichero) { return w.Visor()->Abre_Fichero_Tipo(fichero, false, 0, nullptr); });
    }
    w.Actu_Checks_Global();
    return nullptr;
  });
}
