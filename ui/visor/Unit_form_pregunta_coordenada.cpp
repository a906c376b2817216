/*
 * Runs a coordinate dialog that lives for one call and passes back its result.
 */
#include "Unit_form_pregunta_coordenada.h"

#include <QApplication>

#include <memory>

#include "Relieve.h"
#include "Unit_form_dialog_coords.h"
#include "Visor_senderix.h"

bool Pregunta_Coordenada(TPuntoCoord& punto, const char* texto, bool foco_altura, int datum,
                         const char* etiqueta_extra, DString* valor_extra, TVisor_Senderix* visor, QWidget* ventana) {
  auto f = std::make_unique<TForm_Dialog_Coords>();
  f->Visor = ventana ? ventana : QApplication::activeWindow();
  // Without a viewer the dialog gets no elevation models, and the question is still asked.
  if (visor) f->Asigna_Relieves(&visor->Relieves);
  return f->Ejecuta(punto, texto, foco_altura, datum, etiqueta_extra, valor_extra);
}
