/*
 * Fills the projection list with the built-in prototypes and then with one projection for each
 * readable file in the program's "projections" directory. File projections are numbered upwards
 * from Primer_Numero_Usuario; a file that cannot be read is traced and skipped.
 */
#include "Lista_proyecciones.h"

#include <memory>

#include "Nom_fitx.h"
#include "Proy_albers.h"
#include "Proy_britanica.h"
#include "Proy_geograficas.h"
#include "Proy_lambert.h"
#include "Proy_mercator.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_utm.h"
#include "Registra.h"

void TListaProyecciones::Llena() {
  // The order is that of the projection chooser; the numbers are what files keep.
  Anyade(new TProyeccionDefault);
  // This sequence must stay in step with Numeros_Prototipos, which gives the numbers by position.
  Anyade(new TProyeccionUTM(0, true));
  Anyade(new TProyeccionLatLon);
  Anyade(new TProyeccionMercator);
  Anyade(new TProyeccionTransversalMercator);
  Anyade(new TProyeccionLambert_2SP);
  Anyade(new TProyeccionLambert_1SP);
  Anyade(new TProyeccion_TM_BNG);
  Anyade(new TProyeccion_TM_Irish);
  Anyade(new TProyeccionLambert_I);
  Anyade(new TProyeccionLambert_II);
  Anyade(new TProyeccionLambert_III);
  Anyade(new TProyeccionLambert_IV);
  Anyade(new TProyeccionLambert_II_etendu);
  Anyade(new TProyeccionSuiza);
  Anyade(new TProyeccionSuecia);
  Anyade(new TProyeccionLambert_Alps);
  Anyade(new TProyeccionHolanda);
  Anyade(new TProyeccionPolyconic);
  Anyade(new TProyeccionAlbers);

  TStringNomFitx patron(TProyeccion_TM_File::Patron_Ficheros);
  patron.Pon_Directorio_Programa();
  patron.Aplica_Ruta_Relativa("projections");
  TIteradorFitx it(patron.Texto());
  int numero = Primer_Numero_Usuario;
  while (it.Siguiente()) {
    if (it.Es_Directorio) continue;
    // The unique_ptr frees the projection if Lee fails; release hands it over to the list.
    auto p = std::make_unique<TProyeccion_TM_File>(it.Nombre.Texto(), numero);
    if (p->Lee()) {
      Anyade(p.release());
      // Advances only on success, so a bad file leaves no gap: if the second of three fails, the
      // others get 100 and 101.
      ++numero;
    } else {
      DString linea("Error reading TM proy: ");
      linea.Anade(" ").Anade(it.Nombre.Texto()).Anade("\r\n");
      Traza(linea.Texto());
    }
  }
}
