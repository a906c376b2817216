/*
 * Turns the number of a data field into the text shown for it, working on the caller's TValCampo
 * in place. The kind of quantity first decides whether there is anything to format, then the
 * number goes from the base unit to the field's unit unless the caller keeps the base, and last
 * the decimals are chosen and the text written. With Sin_Texto the work ends after the conversion.
 * Texto_Campos strings the captions and values of a field list into one line.
 */
#include "Valor_campo.h"

#include <cmath>
#include <cstdio>

#include "Campos.h"
#include "Elemento_gps.h"
#include "Unidades.h"

// Defined with the language sections (Campos_idioma.cpp).
const char* Texto_Linea_Campo(const char* seccion, int linea);

namespace {

// double -> int toward zero, saturated (NaN gives 0).
int32_t Trunca(double v) {
  // NaN compares false with both limits below, so it must be caught before the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

int32_t TValCampo::Valor_Entero() const { return Trunca(valor); }

void Formatea_Valor_Campo(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  const int tipo = Tipo_Magnitud_Campo(id);
  if (tipo == MAGNITUD_FECHA_HORA || tipo == MAGNITUD_COORDENADA || tipo == MAGNITUD_NINGUNA) return;
  if (tipo == MAGNITUD_SI_NO) {
    // The Yes and No buttons' captions.  idioma: Windows 7-8
    v.Texto = Texto_Linea_Campo("Windows", v.valor > 0.5 ? 7 : 8);
    v.Texto.Quita_Ampersand();
    return;
  }
  DString nombre_unidad;
  int decimales = 0, ancho = 0, unidad_usuario = 0;
  try {
    if (v.Sin_Texto) {
      // Asked only for what may refuse the kind, as the text's lookups would.
      if (!mantiene_base) Unidades.Nombre_Unidad_Usuario(tipo);
      else Unidades.Nombre_Unidad(Unidades.Unidad_Base(tipo));
    } else {
      unidad_usuario = Unidades.Unidad_Usuario(tipo);
      decimales = Unidades.Decimales_Usuario(tipo);
      ancho = Unidades.Ancho_Entero_Usuario(tipo);
      // A number kept in the base unit is labelled with the base unit.
      nombre_unidad = mantiene_base ? Unidades.Nombre_Unidad(Unidades.Unidad_Base(tipo))
                                    : Unidades.Nombre_Unidad_Usuario(tipo);
    }
    if (!mantiene_base) {
      int unidad = Unidad_Campo(id);
      // The test is on the base number, before conversion: 1000 stays in unit 10, 1001 goes to
      // unit 11.
      if (id == 300 && unidad == 10 && v.valor > 1000) unidad = 11;
      v.valor = Unidades.Convierte(v.valor, tipo, Unidades.Unidad_Base(tipo), unidad);
      v.Unidad = unidad;
      // The name is dropped here; the call is made only because it may throw, as it would when a
      // text is wanted.
      if (v.Sin_Texto) Unidades.Nombre_Unidad(unidad);
      else nombre_unidad = Unidades.Nombre_Unidad(unidad);
    }
  } catch (const char*) {
    // A kind the unit table does not know: the element's text stays.
    return;
  }
  if (v.Sin_Texto) return;
  double valor = v.valor;
  v.Texto.Vacia();
  if (tipo == MAGNITUD_ESCALA_MAPA && unidad_usuario == 81) v.Texto = "1:";

  if ((tipo == MAGNITUD_DISTANCIA || tipo == MAGNITUD_DISTANCIA_CORTA) && valor > 1.0) {
    // 3 decimals below 10, 2 below 100, 1 below 1000, none from 1000 on.
    const double digitos = 1 + std::floor(std::log10(std::trunc(valor)));
    // With 45.6 the truncated 45 has two digits, so two decimals and "45.60". Values up to 1.0
    // keep the user's decimals, which also keeps zero away from log10.
    decimales = digitos >= 4 ? 0 : int(4 - digitos);
    if (decimales > 3) decimales = 3;
  }
  if (id == 300) {
    decimales = valor < 2.0 ? 1 : 0;
    // In unit 10 the text is cut down to whole hundreds, 1234 showing as 1200; v.valor keeps the
    // exact number.
    if (v.Unidad == 10 && valor > 99) valor = std::trunc(valor * 0.01) * 100;
  }
  if (id == 152) decimales = 0;

  // A width means a whole number padded with zeros, whatever the decimals: width 4 turns 37.9 into
  // "0037".
  if (ancho > 0) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*d", ancho, Trunca(valor));
    v.Texto.Anade_Texto(b);
  } else {
    if (tipo == MAGNITUD_ESCALA_MAPA) {
      if (valor < 10) decimales = 1;
      if (valor < 1) decimales = 2;
    }
    char b[400];
    std::snprintf(b, sizeof b, "%.*f", decimales, valor);
    DString numero(b);
    const int n = numero.Longitud();
    // Only a lone zero decimal is dropped: "5.0" becomes "5", but "5.00" stays.
    if (decimales == 1 && n > 2 && numero.Caracter(n - 2) == '.' && numero.Caracter(n - 1) == '0')
      numero = numero.Subcadena_Longitud(0, n - 2);
    v.Texto.Anade(numero);
  }
  if (anade_unidad) v.Texto.Anade_Caracter(' ').Anade(nombre_unidad);
}

void TElementoGPS::Texto_Campos(DString& texto, const TCampos& campos, bool cortos) {
  texto.Vacia();
  DString caption;
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    const int id = campos.Elem_Const(i).Id;
    Nombre_Campo(id, caption, cortos);
    TValCampo v;
    Retorna_Val_Campo_Global(id, v, false, true);
    texto.Anade(caption).Anade_Texto(": ").Anade(v.Texto).Anade_Texto("  ");
  }
}
