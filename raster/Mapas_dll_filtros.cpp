// The plug-ins' file types in the file dialogs: their filter entries and the
// element kind their extensions open as.
#include <mutex>

#include "Dialogo_fichero.h"
#include "Mapas_dll.h"

void TListaMapasPlugIn::Filtro_Tipo(int tipo, TVecDatosSubtipo& subtipos, DString& filtro,
                                    bool solo_escritura) const {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  for (int i = 0; i < plugins_.Num_Elems(); ++i) {
    const Vector<TTipotFitxPlugIn>& tipos = plugins_.Elem_Const(i).Tipos(tipo);
    for (int j = 0; j < tipos.Num_Elems(); ++j) {
      const TTipotFitxPlugIn& t = tipos.Elem_Const(j);
      if (solo_escritura && !t.Escritura) continue;
      subtipos.Anyade_PlugIn(t.Descripcion.Texto(), t.Extension.Texto(), filtro);
    }
  }
}

namespace {

// The dialogs' kinds are the plug-ins' own numbers (1 raster, 2 maps, 3 DEMs,
// 6 vector maps, 8 tracks, 9 waypoints).
void Filtro_PlugIns(int tipo, TVecDatosSubtipo& subtipos, DString& filtro, bool solo_escritura) {
  Lista_Mapas_PlugIn().Filtro_Tipo(tipo, subtipos, filtro, solo_escritura);
}

bool Es_Tipo_PlugIns(const char* fichero, int tipo) { return Lista_Mapas_PlugIn().Indice_Tipo(fichero, tipo) >= 0; }

}  // namespace

void Instala_PlugIns_Dialogo() { Pon_PlugIns_Dialogo(Filtro_PlugIns, Es_Tipo_PlugIns); }
