/*
 * Fills a Digifly instrument's parameter list from fixed tables, chosen by model number.
 * Rellena_Panel_Digifly empties the caller's list, then the Anyade template adds whole tables to
 * it one row at a time. The groups build on each other: model 1 gets the second on top of the
 * first, and model 0 gets all three, so a row put in the first table reaches every model. The
 * tables are constant and no state is kept between calls.
 */
#include "Panel_digifly.h"

#include <iterator>

#include "Panel_graviter.h"

namespace {

// One table row. The initialisers are positional, so the field order here must match the rows:
// {"Soglia Vario Down", 3, 0, 250, 35, "decimi m/s"} is id 3, range 0 to 250, factory value 35. An
// id is not unique across the groups: 98 stands in all three.
struct TFila {
  const char* nombre;
  int id, minimo, maximo, fabrica;
  // Empty for a parameter without a unit, never null; some rows use it to list the meaning of each
  // value.
  const char* unidad;
};

// Every model.
const TFila kGrupoA[] = {
    {"Soglia Vario Up", 2, 0, 250, 1, "decimi m/s"},
    {"Soglia Vario Down", 3, 0, 250, 35, "decimi m/s"},
    {"Tonalità vario", 4, 0, 2, 0, ""},
    {"Sensibilità vario", 5, 1, 10, 1, ""},
    {"Medie vario", 6, 0, 60, 0, ""},
    {"Allarme stallo", 7, 0, 150, 100, "Kmh"},
    {"Comp. En. Tot.", 8, 0, 100, 0, "%"},
    {"Calib. Anem.", 9, 50, 200, 1000, "%"},
    {"Calib. Barometro", 10, -2000, 2000, 0, "decimi mb"},
    {"Autorecorder", 98, 0, 2, 2, "0=off 1=sempre on 2=autostart"},
    {"Autorec delta mt", 119, 1, 30, 2, "mt"},
    {"Autorec delta time", 120, 1, 30, 4, "sec."},
    {"Offset altim 1", 11, -30000, 30000, 0, "mt o ft"},
    {"Offset altim 2", 12, -30000, 30000, 0, "mt o ft"},
    {"Offset altim 3", 13, -30000, 30000, 0, "mt o ft"},
    {"Volume Sonoro", 22, 0, 2, 2, ""},
    {"Ultimo volo picchi", 23, 0, 99, 0, ""},
    {"Unit altim", 14, 0, 1, 0, "0=mt 1=ft"},
    {"Unit anem", 15, 0, 1, 0, "0=kmh 1=mph"},
    {"Unit temp", 16, 0, 1, 0, "0=°C 1=°F"},
};
// Graviter and Runner.
const TFila kGrupoB[] = {
    {"Wpoint compass", 25, 0, 359, 0, "° compass"},
    {"Anello MCCready", 63, -40, 40, 0, "decimi m/s"},
    {"Medie per MCR equiv.", 69, 0, 10, 0, "sec."},
    {"STF sound on", 75, 0, 1, 0, ""},
    {"STF soglia 1", 64, 0, 100, 3, "Kmh"},
    {"STF soglia 2", 74, 0, 100, 10, "Kmh"},
    {"Vento manuale", 79, -180, 180, 0, "Kmh"},
    {"Medie per effic. Istant.", 67, 1, 30, 3, ""},
    {"Medie per effic. Media", 76, 1, 100, 10, ""},
    {"Polare attiva", 52, 1, 3, 1, ""},
    {"Pol 1 - A", 53, 0, 0, 0, ""},
    {"Pol 1 - B", 54, 0, 0, 0, ""},
    {"Pol 1 - C", 55, 0, 0, 0, ""},
    {"Pol 2 - A", 56, 0, 0, 0, ""},
    {"Pol 2 - B", 57, 0, 0, 0, ""},
    {"Pol 2 - C", 58, 0, 0, 0, ""},
    {"Pol 3 - A", 59, 0, 0, 0, ""},
    {"Pol 3 - B", 60, 0, 0, 0, ""},
    {"Pol 3 - C", 61, 0, 0, 0, ""},
    {"Modo freccia", 24, 0, 2, 1, "0=comp off 1=comp 2=adf comp"},
    {"Sampling rate", 77, 1, 60, 10, "sec."},
    {"Autorecorder", 98, 0, 2, 2, "0=off 1=sempre on 2=autostart"},
    {"Autorec delta mt", 119, 1, 30, 2, "mt"},
    {"Autorec delta time", 120, 1, 30, 4, "sec."},
};
// Graviter only.
const TFila kGrupoC[] = {
    {"Exit waypoint", 48, 500, 3000, 1000, "mt"},
    {"Modo freccia", 24, 0, 3, 1, "0=comp off 1=comp 2=adf comp 3=adf gps"},
    {"Autorecorder", 98, 0, 2, 2, "0=off 1=autostart"},
    {"Time zone", 103, -12, 12, 2, "ore"},
    {"Altezza sicurezza wp", 66, 0, 20, 2, "decine mt"},
    {"Quota wp", 65, 0, 0, 0, "decine mt"},
    {"Modo Start pilon", 109, 0, 3, 0, ""},
    {"Raggio start pilon", 110, 100, 30000, 5000, "mt"},
    {"Distanza near al wp", 100, 100, 500, 200, "mt"},
    {"Raggio cil. Fai", 99, 100, 1000, 400, "mt"},
    {"Nfix per wp ok", 101, 1, 10, 2, "fix gps"},
    {"Errore gps", 102, 0, 100, 0, "mt"},
};

// N is deduced from the array, so a row added to a table is picked up with no count to update.
template <size_t N>
void Anyade(TDatosPanelGraviter& d, const TFila (&filas)[N]) {
  for (const TFila& f : filas) d.Anyade(f.nombre, f.id, f.minimo, f.maximo, f.fabrica, f.unidad);
}

}  // namespace

void Rellena_Panel_Digifly(TDatosPanelGraviter& datos, int modelo) {
  // Emptied first, so a second call with another model does not add to the rows of the previous
  // one.
  datos.Vacia();
  Anyade(datos, kGrupoA);
  // Any model other than 0 and 1 stops after the first group, unknown numbers included.
  if (modelo == 0 || modelo == 1) Anyade(datos, kGrupoB);
  if (modelo == 0) Anyade(datos, kGrupoC);
}
