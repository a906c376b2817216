// The main window's line-editing commands: the edited line
// reversed (1615), the kind and level of the edited relief line (1610), the
// edited line's altitude profile in the graph window (1630); and the
// viewer's clipboard, bound to the system's.
#include <vector>

#include "Cjto_polilineas.h"
#include "Polilineas.h"
#include "Portapapeles.h"
#include "Unit_form_principal.h"
#include "Unit_form_edit_linea.h"
#include "Unit_form_graficas.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_portapapeles.h"

void TAForm_DorodEDE::Instala_Comandas_Edicion() {
  using P = const TPeticionComanda&;
  // One system clipboard for the whole run.
  static TPortapapelesQt sistema;
  visor_->Portapapeles = std::make_unique<TPortapapeles>(sistema);
  ejecutor_.Pon_Manejador(1610, [this](P) -> TElementoGPS* {
    // In relief editing the line is one of the landscape's.
    if (visor_->Modo_Edicion == 14) {
      PupupPuntEditarLineaClick();
      return nullptr;
    }
    TCjtoPolilineasCoords* cjto = visor_->Cjto_Editado;
    TPolilineaCoords* linea = cjto ? cjto->Editada() : nullptr;
    if (!linea) return nullptr;
    const int8_t tipo = linea->Tipo_Polilinea;
    std::vector<float> alturas;
    for (int i = 0; i < linea->Num_Puntos(); ++i) alturas.push_back(linea->Punto(i).Altitud);
    const float inferior = linea->Atributos ? linea->Atributos->Altitud_Inferior : 0.f;
    TForm_Edit_Linea f(this);
    f.Edita(*linea, cjto->Pol_Editada + 1);
    bool cambio = linea->Tipo_Polilinea != tipo;
    for (int i = 0; i < linea->Num_Puntos() && !cambio; ++i) cambio = linea->Punto(i).Altitud != alturas[size_t(i)];
    if (!cambio) return nullptr;
    // The undo step holds the line as it was: put it back a moment to note it.
    const int8_t nuevo_tipo = linea->Tipo_Polilinea;
    std::vector<float> nuevas;
    for (int i = 0; i < linea->Num_Puntos(); ++i) nuevas.push_back(linea->Punto(i).Altitud);
    const float nueva_inferior = linea->Atributos ? linea->Atributos->Altitud_Inferior : 0.f;
    linea->Tipo_Polilinea = tipo;
    for (int i = 0; i < linea->Num_Puntos(); ++i) linea->Punto(i).Altitud = alturas[size_t(i)];
    if (linea->Atributos) linea->Atributos->Altitud_Inferior = inferior;
    visor_->Undo_Lineas.Anota_Paso(cjto, linea, false, false, false);
    linea->Tipo_Polilinea = nuevo_tipo;
    for (int i = 0; i < linea->Num_Puntos(); ++i) linea->Punto(i).Altitud = nuevas[size_t(i)];
    if (linea->Atributos) linea->Atributos->Altitud_Inferior = nueva_inferior;
    linea->Marca_Modificado();
    cjto->Marca_Modificado();
    visor_->Datos_Cambiados(nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1630, [this](P) -> TElementoGPS* {
    TPolilineaCoords* linea = visor_->Cjto_Editado ? visor_->Cjto_Editado->Editada() : nullptr;
    if (linea) Form_Graficas()->Edita_Altimetria(linea);
    return nullptr;
  });
  // The viewer owns the edited line: it asks and deletes.
  ejecutor_.Pon_Manejador({1607, 1609}, [this](P p) -> TElementoGPS* {
    visor_->Ejecuta_Comando(p.Id, 0, nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1615, [this](P) -> TElementoGPS* {
    visor_->Reinicia_Edicion();
    Actu_Checks_Global();
    return nullptr;
  });
}
