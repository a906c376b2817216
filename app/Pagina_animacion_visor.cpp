/*
 * Exports the loaded tracks as a web animation over a picture of the current view. The picture is
 * saved first, then each track's points are converted to pixels through the same view, and the
 * page is generated last. The view must not move between these steps, or the tracks would no
 * longer lie on the picture.
 */
#include "Pagina_animacion_visor.h"

#include "Cjtos_elementos.h"
#include "Dialogo_fichero.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Pagina_animacion.h"
#include "Plat_dialogs.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

bool Escribe_Pagina_Animacion(TVisor_Senderix& visor, std::string& fichero, DString& error) {
  // Only the file-name part is lower-cased: folders here are case-sensitive.
  const TStringNomFitx nombre(fichero);
  DString base = nombre.Nombre();
  base.Minusculas(true);
  TStringNomFitx pagina;
  pagina.Compone(nombre.Directorio().Texto(), base.Texto());
  TStringNomFitx jpg = pagina;
  jpg.Cambia_Extension(".jpg");
  DString error_jpg;
  // With no picture the page is not begun; the caller gets the general text followed by the
  // exporter's own reason.
  if (!visor.Exporta_Imagen(jpg.Texto(), error_jpg)) {
    error.Asigna_Texto(Idioma_DorodEDE.Texto(234));
    error.Anade(error_jpg);
    return false;
  }
  TPaginaAnimacion web;
  web.Asigna_Imagen_Mapa(jpg.Texto());
  TVecVuelos& vuelos = visor.Vuelos;
  // Indices start at Primer_Indice, not necessarily 0: with a first index of 1 and 3 tracks they
  // run 1 to 3, and gaps are skipped.
  for (int i = vuelos.Primer_Indice(); i < vuelos.Primer_Indice() + vuelos.Num_Tracks(); ++i) {
    if (!vuelos.Existe_Track(i)) continue;
    const TVolGPS& track = vuelos.Track(i);
    auto* vol = new TVolAnimacioWeb(track);
    for (int k = 0; k < track.Num_Puntos(); ++k) {
      if (!track.Existe_Punto(k)) continue;
      auto* p = new TPuntAnimacioWeb(track.Hora_Local_Punto(k));
      // A point the view cannot show comes back at (-10000, -10000), off the picture.
      TPointIG pixel;
      visor.Dc->Coord_a_Pixel(track.Punto(k).Coord, pixel);
      p->X = pixel.x;
      p->Y = pixel.y;
      vol->Anyade_Punto(p);
    }
    web.Anyade_Vol(vol);
  }
  // Set before generating, so the caller has the final name even when Genera fails; after a
  // picture failure it keeps the original one.
  fichero = pagina.Texto();
  return web.Genera(pagina.Texto(), error);
}

void Instala_Pagina_Animacion(TAForm_DorodEDE& principal) {
  principal.Exporta_Pagina_Animacion = [&principal](std::string& fichero) {
    TVisor_Senderix* visor = principal.Visor();
    // No view and a cancelled dialog both return false in silence; only a failed export shows a
    // box.
    if (!visor) return false;
    TStringNomFitx nombre;
    if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR)) return false;
    fichero = nombre.Texto();
    DString error;
    if (!Escribe_Pagina_Animacion(*visor, fichero, error)) {
      std::string t = Idioma_DorodEDE.Texto(241);
      t += error.Texto();
      plat::Message_Box(t, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
    return true;
  };
}
