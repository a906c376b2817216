#pragma once
// The interface font of every form: the interface character set (and, given
// one, a face and a character height) applied to the form and its controls;
// and growing a form so that a control fits in it.
class QFont;
class QWidget;
struct LOGFONT;

// Applies the interface character set (Version_programa.h) to the form's font
// and to its controls; with a face, each control also takes that face at a
// character height of `tamanyo` pixels. Text controls, buttons, labels, lists,
// check boxes and radio buttons take the font; group boxes, tab pages, tab
// widgets and forms take it and pass it to their own controls; other widgets
// are passed over to their own controls. With the Japanese set, a form
// without face takes an installed family that covers Japanese.
void Aplica_Fuente_Form(QWidget* form, const char* cara, int tamanyo);

// Grows the form's client area to the control's bottom plus `margen_abajo`
// and its right edge plus `margen_derecha`, where the form is smaller; never
// shrinks it.
void Ajusta_Form_A_Control(QWidget* form, QWidget* control, int margen_abajo, int margen_derecha);

// The Windows font record as a Qt font (face, pixel height, weight, italic,
// underline, strike-out) and back; the height goes back in pixels, negative.
QFont Fuente_Qt(const LOGFONT& f);
void Fuente_Windows(const QFont& q, LOGFONT& f);
