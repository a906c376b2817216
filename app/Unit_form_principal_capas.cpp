// The layers dialog's property window.
#include <string>

#include "Unit_form_edit_capas.h"
#include "Unit_form_principal.h"

// Handles the layers dialog's property requests by forwarding each element to the main window's
// modal property window.
void TAForm_DorodEDE::Instala_Comandas_Capas() {
  TForm_Edit_Capas::Muestra_Propiedades_Modal = [this](TElementoGPS* e) {
    return Muestra_Propiedades_Modal(e, true, std::string(), -1);
  };
}
