// The data fields of a polyline (what the property lists show and edit), the
// link with its shapefile row, and its style kept as the default of new zones.
#include <cmath>
#include <cstdlib>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Polilineas.h"

namespace {

// The shared word for "no value". Asigna_Val_Campo_Texto compares typed text with this same
// string, so showing and reading back agree as long as both go through here.
const char* Texto_Ninguno() { return Idioma_Mapas.Texto(164); }
const char* Texto_Sin_Simbolo() { return Idioma_Balizas.Texto(26); }

// The low 24 bits hold a colour, and a value from 0xFF000000 up means none is set. So 0x0000FF is
// a colour and 0xFFFFFFFF is not.
bool Color_Sin_Definir(uint32_t c) { return c >= 0xFF000000u; }

// The text of the option with this value in the element's option list for
// the field (its data pointer too, when asked).
bool Busca_Opcion(TElementoGPS& e, int id, int valor, DString* texto, void** datos) {
  // The list is built afresh for each search and the first option with the value wins. When
  // nothing matches, texto and datos keep what the caller had in them.
  VectorP<TValCampo> opciones(20, 20, true);
  if (!e.Opciones_Campo(id, opciones)) return false;
  for (int i = 0; i < opciones.Num_Elems(); ++i) {
    TValCampo& o = opciones.Elem(i);
    if (o.Valor_Entero() != valor) continue;
    if (texto) *texto = o.Texto;
    if (datos) *datos = o.Data;
    return true;
  }
  return false;
}

// The value goes in through Pon_Valor and is read back with Valor_Entero in Busca_Opcion, so an
// option can be found again by the number it was added with.
void Anade_Opcion(VectorP<TValCampo>& opciones, int valor, const char* texto) {
  auto* v = new TValCampo;
  v->Pon_Valor(valor);
  v->Texto = texto;
  opciones.Inserta(v);
}

// A text read as a whole decimal number; false when it holds none.
bool Entero_De_Texto(const char* texto, long long& n) {
  if (texto == nullptr) return false;
  char* fin = nullptr;
  // Reading stops at the first character that is no digit, so "12px" gives 12, while an empty text
  // or "px" leaves fin at the start and gives false.
  n = std::strtoll(texto, &fin, 10);
  return fin != texto;
}

}  // namespace

// These fields live in Atributos, which may be null. Reading answers "none" for them without
// attributes, and writing creates the attributes first. A new case that dereferences Atributos
// must have its id listed here or test the pointer itself, as 2319 does.
bool TPolilineaCoords::Necesita_Atributos(int id) {
  return (id >= 2303 && id <= 2307) || (id >= 2309 && id <= 2312) || id == 2317;
}

void TPolilineaCoords::Retorna_Lista_Campos(TCampos& campos) {
  const bool area = Tipo_Polilinea == POLIL_AREA || Tipo_Polilinea == POLIL_POLIGTRANGS;
  const bool punto = Tipo_Polilinea == POLIL_PUNTO;
  // A shapefile's polylines take their style from the file.
  TElementoGPS* abuelo = Padre() ? Padre()->Padre() : nullptr;
  // Both the parent and the grandparent may be missing, and then the style fields are listed as
  // for any other file.
  const bool estilo = !(abuelo && abuelo->Fichero.Es_Extension("SHP"));

  campos.Anyade_Campo(2301);
  campos.Anyade_Campo(2302);
  campos.Anyade_Campo(2313);
  // A Subtipo of 255 stands for no subtype, so the field stays out of the list.
  if (Subtipo != 255) campos.Anyade_Campo(2404);
  if (estilo) {
    campos.Anyade_Campo(2303);
    // A line that is no area has a use for a fill colour only from line style 6 up. Without
    // attributes there is no style to test, so the field is left out even for an area.
    if (Atributos && (area || Atributos->Estilo_Linea >= 6)) campos.Anyade_Campo(2304);
    if (area) {
      campos.Anyade_Campo(2305);
      campos.Anyade_Campo(2306);
    }
    if (punto) {
      campos.Anyade_Campo(2319);
      campos.Anyade_Campo(2320);
    } else {
      campos.Anyade_Campo(2317);
    }
    campos.Anyade_Campo(2307);
    if (!area && !punto) campos.Anyade_Campo(2308);
    if (!punto)
      for (int id : {2309, 2310, 2311, 2312, 2318}) campos.Anyade_Campo(id);
  }
  if (!punto) {
    campos.Anyade_Campo(2316);
    campos.Anyade_Campo(2314);
    if (area) campos.Anyade_Campo(2315);
  }
  // The row's own fields come last, and the ids they add are answered by the default cases of the
  // methods below.
  if (Datos_DBF) Datos_DBF->Retorna_Lista_Campos(campos);
}

// Clears v, then fills in value and text. Cases that break go on to Formatea_Valor_Campo, which
// makes the text from the value; cases that return true have already set their own text, or leave
// the answer to the row. An unknown id without a row gives false.
bool TPolilineaCoords::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.valor = 0;
  v.Data = nullptr;
  if (Necesita_Atributos(id) && !Atributos) {
    v.Pon_Valor(-1);
    v.Texto = Texto_Ninguno();
    return true;
  }
  switch (id) {
    case 2301: v.Texto = Fichero.Texto(); break;
    case 2302:
      v.Pon_Valor(Tipo_Polilinea);
      v.Texto = Nombre_Tipo(Tipo_Polilinea);
      return true;
    case 2303:
    case 2304: {
      const uint32_t c = id == 2303 ? Atributos->Color_Linea : Atributos->Color_Relleno;
      // A double holds every 32-bit number exactly, so the colour goes through v.valor without
      // loss.
      v.Pon_Valor(double(c));
      if (Color_Sin_Definir(c)) {
        v.Texto = Texto_Ninguno();
        return true;
      }
      break;
    }
    case 2305:
    case 2317: {
      const int estilo = id == 2305 ? Atributos->Estilo_Relleno : Atributos->Estilo_Linea;
      v.Pon_Valor(estilo);
      // The text is the option's name from Opciones_Campo. A style number that is not in the list
      // falls through to plain number formatting.
      if (Busca_Opcion(*this, id, estilo, &v.Texto, nullptr)) return true;
      break;
    }
    case 2306: v.Pon_Valor(Atributos->Opacidad); break;
    case 2307:
      // A limit under 0.0001 counts as no limit: the text says so, the value stays 0 and the
      // result is false.
      if (Atributos->Max_Metros_Pixel >= 0.0001f) {
        v.Pon_Valor(Atributos->Max_Metros_Pixel);
        break;
      }
      v.Texto = Idioma_DorodEDE.Texto(143);
      return false;
    case 2308: v.Pon_Valor(Con_Flecha); break;
    case 2309: v.Pon_Valor(Atributos->Altitud_Superior); break;
    case 2310: v.Pon_Valor(Atributos->Altitud_Inferior); break;
    case 2311:
      v.Pon_Valor(Atributos->Ancho_Pixels);
      if (Atributos->Ancho_Pixels < 0) {
        v.Texto = Texto_Ninguno();
        return true;
      }
      break;
    case 2312:
      v.Pon_Valor(Atributos->Ancho_Metros);
      if (Atributos->Ancho_Metros < 0) {
        v.Texto = Texto_Ninguno();
        return true;
      }
      break;
    case 2313:
    case 2404: {
      const int n = id == 2313 ? Num_Capa : Subtipo;
      v.Pon_Valor(n);
      // The names of layers and subtypes belong to the parent, so its option list is searched.
      // Without a parent, or for an unlisted number, the bare number is shown.
      if (Padre() && Busca_Opcion(*Padre(), id, n, &v.Texto, nullptr)) return true;
      break;
    }
    case 2314:
      // The length is worked out on first use. A value under 0.0001 is taken as not yet
      // calculated, so a line whose length really is zero is measured again on each read.
      if (Longitud < 0.0001f) Calcula_Longitud();
      v.Pon_Valor(Longitud);
      break;
    // The sign of the area is dropped, so the field never shows a negative number.
    case 2315: v.Pon_Valor(std::fabs(Area())); break;
    case 2316: v.Pon_Valor(Num_Puntos()); break;
    case 2318: v.Pon_Valor(Tipo_Dato_Aux); break;
    case 2319:
      // This field is not in Necesita_Atributos, so it makes its own null test and shows its own
      // text for a missing symbol.
      if (!Atributos || Atributos->Simbolo.Es_Vacia()) {
        v.Texto = Texto_Sin_Simbolo();
        return true;
      }
      v.Data = Cache_Simbolos.Busca_Simbolo(Atributos->Simbolo.Texto());
      v.Texto = Atributos->Simbolo;
      return true;
    case 2320:
      if (Fuente) {
        v.Texto = Fuente->Nombre;
      } else {
        v.Texto = Texto_Ninguno();
      }
      return true;
    default:
      if (Datos_DBF) return Datos_DBF->Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
      return false;
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

bool TPolilineaCoords::Es_Campo_Editable(int id) {
  // Length, area and number of points are results of the geometry, and 2320 has no case in
  // Asigna_Val_Campo_Texto. For the other ids the row decides, when there is one.
  if (id == 2314 || id == 2315 || id == 2316 || id == 2320) return false;
  return Datos_DBF ? Datos_DBF->Es_Campo_Editable(id) : true;
}

// Returns 0 when the field has no list and 1 when this method filled one; otherwise the answer is
// that of the parent or the row.
int TPolilineaCoords::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  switch (id) {
    case 2302:
      if (Num_Puntos() > 0) Anade_Opcion(opciones, POLIL_PUNTO, "Point");
      Anade_Opcion(opciones, POLIL_AREA, Nombre_Tipo(POLIL_AREA));
      Anade_Opcion(opciones, POLIL_PK, Nombre_Tipo(POLIL_PK));
      return 1;
    case 2305:
    case 2317: {
      // The value -1 is the unset style, so it needs an entry of its own ahead of the named ones.
      Anade_Opcion(opciones, -1, Texto_Ninguno());
      Vector<DString> nombres(12, 12);
      if (id == 2305)
        Lista_Estilos_Relleno(nombres);
      else
        Lista_Estilos_Linea(nombres);
      // The position in the list is the number stored as the style. Changing the order of the
      // names would change the meaning of styles already kept.
      for (int i = 0; i < nombres.Num_Elems(); ++i) Anade_Opcion(opciones, i, nombres.Elem(i).Texto());
      return 1;
    }
    case 2313:
    case 2404: return Padre() ? Padre()->Opciones_Campo(id, opciones) : 0;
    case 2307:
    case 2319: return 0;
    default: return Datos_DBF ? Datos_DBF->Opciones_Campo(id, opciones) : 0;
  }
}

void TPolilineaCoords::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  if (texto == nullptr) texto = "";
  // This must come before the switch, whose style cases dereference Atributos without a test.
  if (Necesita_Atributos(id)) Crea_Atributos();
  TValCampo numero;
  numero.Pon_Valor(valor);
  // The whole number is taken by the same Valor_Entero that Busca_Opcion compares with, so a value
  // chosen from a list is found again.
  const int entero = numero.Valor_Entero();
  switch (id) {
    case 2301: Fichero = texto; break;
    case 2302: Tipo_Polilinea = static_cast<int8_t>(entero); break;
    case 2303:
    case 2304: {
      // Colours are taken from the text, not from valor. The word for none stores 0xFFFFFFFF,
      // "255" stores 0x0000FF, and a text without a number leaves the colour as it was.
      uint32_t& c = id == 2303 ? Atributos->Color_Linea : Atributos->Color_Relleno;
      long long n = 0;
      if (DString(texto).Compara(Texto_Ninguno()) == 0)
        c = 0xFFFFFFFFu;
      else if (Entero_De_Texto(texto, n))
        c = static_cast<uint32_t>(n);
      break;
    }
    case 2305: Atributos->Estilo_Relleno = static_cast<int8_t>(entero); break;
    case 2311: Atributos->Ancho_Pixels = entero; break;
    case 2317: Atributos->Estilo_Linea = static_cast<int16_t>(entero); break;
    // A value of -1 becomes 255 here, the number that keeps the field out of Retorna_Lista_Campos.
    case 2404: Subtipo = static_cast<uint8_t>(entero); break;
    case 2306: Atributos->Opacidad = float(valor); break;
    case 2307: Atributos->Max_Metros_Pixel = float(valor); break;
    case 2309: Atributos->Altitud_Superior = float(valor); break;
    case 2310: Atributos->Altitud_Inferior = float(valor); break;
    case 2312: Atributos->Ancho_Metros = float(valor); break;
    case 2308: Con_Flecha = valor != 0 ? 1 : 0; break;
    case 2313: {
      Num_Capa = entero;
      // The pointer is cleared first, so a number without an option in the parent's list cannot
      // stay tied to the previous layer.
      Capa = nullptr;
      void* datos = nullptr;
      if (Padre() && Busca_Opcion(*Padre(), 2313, entero, nullptr, &datos))
        Capa = static_cast<TCapaPolilineas*>(datos);
      break;
    }
    case 2318: Activa_PK(entero); break;
    case 2319:
      if (DString(texto).Compara(Texto_Sin_Simbolo()) == 0) {
        // Removing a symbol does not create attributes just to hold an empty name.
        if (Atributos) Atributos->Simbolo.Vacia();
      } else {
        TStringNomFitx fichero;
        // The symbol changes only when its file is found and its image is in the cache or loads;
        // otherwise the old name stays. The name is kept without its extension.
        if (Busca_Fichero_Simbolo(texto, fichero, nullptr) && Cache_Simbolos.Busca_o_Carga(fichero.Texto())) {
          Crea_Atributos();
          Atributos->Simbolo = fichero.Nombre_Sin_Extension();
        }
      }
      break;
    default:
      if (Datos_DBF) {
        Datos_DBF->Asigna_Val_Campo_Texto(id, texto, valor);
        // The row may supply colours, symbol, name, layer and direction, so they are taken from it
        // again after one of its fields changes.
        Atributos_De_DBF();
      }
      break;
  }
  Marca_Modificado();
}

void TPolilineaCoords::Atributos_De_DBF() {
  if (!Datos_DBF) return;
  uint32_t relleno = 0, linea = 0;
  // Index 0 asks the row for the fill colour and index 1 for the line colour.
  const bool hay_relleno = Datos_DBF->Color(relleno, 0);
  const bool hay_linea = Datos_DBF->Color(linea, 1);
  // Attributes are created only when the row has something to put in them. A colour the row lacks
  // keeps its present value.
  if (hay_relleno || hay_linea) {
    Crea_Atributos();
    if (hay_relleno) Atributos->Color_Relleno = relleno;
    if (hay_linea) Atributos->Color_Linea = linea;
  }
  DString simbolo;
  TStringNomFitx fichero;
  if (Datos_DBF->Simbolo(simbolo) && !simbolo.Es_Vacia() && Busca_Fichero_Simbolo(simbolo.Texto(), fichero, nullptr)) {
    Crea_Atributos();
    Atributos->Simbolo = fichero.Nombre_Sin_Extension();
  }
  DString nombre;
  if (Datos_DBF->Nombre(nombre) && !nombre.Es_Vacia()) Fichero = nombre.Texto();
  int capa = 0;
  if (Datos_DBF->Capa(capa)) Num_Capa = capa;
  int sentido = 0;
  if (Datos_DBF->Sentido(sentido)) {
    // Both 1 and -1 switch the arrows on, and 0 switches them off.
    Con_Flecha = sentido != 0 ? 1 : 0;
    if (sentido < 0) Invierte();
  }
}

// Copies fill style, line colour and fill colour to the settings. Without attributes or settings
// the defaults stay as they were.
void TPolilineaCoords::Predetermina() {
  if (!Atributos || config == nullptr) return;
  config->Tipo_Relleno_Zonas.Set_Valor(Atributos->Estilo_Relleno);
  // The setting takes an int, so an unset 0xFFFFFFFF is kept as -1; a cast back to uint32_t
  // restores it.
  config->Color_Extremo_Zonas.Set_Valor(static_cast<int>(Atributos->Color_Linea));
  config->Color_Relleno_Zonas.Set_Valor(static_cast<int>(Atributos->Color_Relleno));
}
