#include "Instala_dialogos.h"

#include <QPointer>
#include <QWidget>

#include "Comm_pda.h"
#include "Elemento_io.h"
#include "Plat_dialogs.h"
#include "Unit_form_preguntar_lista.h"
#include "Unit_form_proyeccion.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_top50.h"
#include "Visor_senderix_servicios.h"

namespace {

QPointer<QWidget> g_principal;

// The platform's box is shown over the main window (its dialog parent).
int Mensaje_Principal(void*, const char* texto, const char* caption, unsigned flags) {
  return plat::Message_Box(texto, caption, flags);
}

int Pregunta_Lista(const Vector<DString>& items, const char* pregunta, int indice, const char* titulo) {
  TForm_Preguntar_Lista f(g_principal);
  return f.Pregunta(items, pregunta, indice, titulo);
}

int Pregunta_Opciones(const std::vector<std::string>& opciones, const char* pregunta, const char* titulo) {
  Vector<DString> items(2, 2);
  for (const std::string& o : opciones) items.Inserta(DString(o.c_str()));
  TForm_Preguntar_Lista f(g_principal);
  return f.Pregunta(items, pregunta, 0, titulo);
}

bool Edita_Proyeccion(TProyeccion& proyeccion, int& datum) {
  TForm_Proyeccion f(g_principal);
  return f.Ejecuta(proyeccion, &datum);
}

}  // namespace

void Instala_Dialogos_Elementos(QWidget* principal) {
  g_principal = principal;
  TElementoIO& io = TElementoIO::Global();
  if (!principal) {
    io.Pon_Callback(nullptr, nullptr);
    io.Pon_Seleccion_Campos(nullptr);
    io.Pon_Edita_Proyeccion(nullptr);
    TCommPDA::Pon_Pregunta_Lista(nullptr);
    visor_senderix::Pon_Pregunta_Opciones(nullptr);
    Instala_Paint_TOP50(nullptr);
    return;
  }
  io.Pon_Callback(Mensaje_Principal, principal);
  io.Pon_Seleccion_Campos(Selecciona_Campos);
  io.Pon_Edita_Proyeccion(Edita_Proyeccion);
  TCommPDA::Pon_Pregunta_Lista(Pregunta_Lista);
  visor_senderix::Pon_Pregunta_Opciones(Pregunta_Opciones);
  // The hidden window the TOP50 library draws through, made on first use.
  Instala_Paint_TOP50(principal);
}
