#pragma once
// What the 3D option pages share: the 3D frame they ask to repaint (by its
// window handle, through the platform queue, because the frame hears the
// repaint as a message), the "loaded" flag that keeps the controls' own
// change signals during a load from writing or posting, the regeneration
// record of the 3D options dialog, and the white page with its font.
#include <QWidget>

#include <cstdint>
#include <string>

#include "Plat_messages.h"
#include "Unit_form_opciones.h"

class QImage;
class QLabel;

// The 3D frame's repaint message; its first parameter says what to redo
// (0 repaint, 1 rebuild the objects, 2 reload the background).
inline constexpr uint32_t MSG_REPINTAR_3D = 0x4C23;

class TPagina3D : public QWidget, public TPaginaOpciones {
 public:
  TPagina3D(QWidget* owner, const char* nombre, int ancho, int alto);
  // Posts the repaint with that code when the page has a 3D frame and has
  // finished loading.
  void Repinta(int codigo);

  plat::Handle Frame_3D = 0;
  TRegeneracion3D* Regeneracion = nullptr;
  bool Cargado = false;
};

// The 3D frame's window handle (0 without a frame).
plat::Handle Handle_Frame_3D(TFrame_3D* frame);
// Sets the record's level (nothing without a record). A terrain rebuild
// (level 4) already asked for is never lowered by a later step: it rebuilds
// the textures and the colours too.
void Pon_Nivel_Regeneracion(TRegeneracion3D* regeneracion, int nivel);
int Nivel_Regeneracion(const TRegeneracion3D* regeneracion);
// The record's information text ("" without a record).
std::string Informacion_Regeneracion(const TRegeneracion3D* regeneracion);

// A picture of the program's "symbols/internal" folder into the label; a
// picture that cannot be read leaves the label empty.
bool Carga_Imagen_Interna(QLabel* etiqueta, const char* fichero);
// A number typed with a point as the decimal mark (ok false when it is none).
double Lee_Numero(const QString& texto, bool& ok);

// Registers the animation page and the twelve 3D pages.
void Registra_Paginas_Opciones_3D();
