/*
 * Turns the columns of a shapefile's dBase table into data fields and gives each shape a view on
 * its row. TShapesDBFParser opens or creates the table and owns it together with the optional
 * display settings; TDatosShapeDBF keeps only a pointer to the layer and a row number, so cell
 * reads and writes go through the layer's open table. Lee loads the settings before it registers
 * the fields, because a value list decides a field's type and Asigna_Id then links the new field
 * ids to the settings. An id of -1 stands for a setting without a column, and after Cierra the row
 * views reach no cell.
 */
#include "Shapes_dbf.h"
#include "Ganchos_formats.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Parser_dbf.h"
#include "Plat_text.h"
#include "Temporales.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

// One writer serves every layer, since it is set through a static method; while it is empty, the
// layer's Icono only composes the path.
TShapesDBFParser::TEscritorIcono escritor_icono;

// The current UTC date as the change columns store it.
DString Fecha_Hoy() {
  std::time_t ahora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&ahora, &utc);
  DString t;
  // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 is written as "03".
  t.Formatea("%d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return t;
}

// On a match resto receives what follows the prefix: "item.3" with "item." gives "3", and a text
// equal to the prefix gives an empty resto. Without a match resto is left as it was.
bool Empieza(const DString& texto, const char* prefijo, DString& resto) {
  const int n = int(std::char_traits<char>::length(prefijo));
  if (texto.Compara_N(prefijo, n) != 0) return false;
  resto = texto.Subcadena_Longitud(n, texto.Longitud() - n);
  return true;
}

}  // namespace

// ------------------------------------------------------------------ settings

void TRelacionDbfPolyVetra::Traduce(DString& texto) const {
  for (int32_t i = 0; i < Tabla.Num_Elems(); ++i)
    if (Tabla.Elem_Const(i).Clave == texto) {
      texto = Tabla.Elem_Const(i).Valor;
      // Leaving after the first replacement keeps the new value from being looked up again: with
      // F=1 and 1=2 in the table, "F" becomes "1" and not "2".
      return;
    }
}

TDatoAuxCampoDBF* TDatosAuxDBF::Busca_Columna(const char* columna) {
  for (int32_t i = 0; i < Datos_Campos.Num_Elems(); ++i)
    if (Datos_Campos.Elem(i).Nombre_Columna == columna) return &Datos_Campos.Elem(i);
  return nullptr;
}

const TDatoAuxCampoDBF* TDatosAuxDBF::Busca_Campo(int id) const {
  // Entries whose column is not in the table keep Campo -1, so without this test an id of -1 would
  // match the first of them.
  if (id < 0) return nullptr;
  for (int32_t i = 0; i < Datos_Campos.Num_Elems(); ++i)
    if (Datos_Campos.Elem_Const(i).Campo == id) return &Datos_Campos.Elem_Const(i);
  return nullptr;
}

// Lee calls this once for each table column. The tests are independent because one column may have
// several roles, for example colour and icon at once. A setting whose column never turns up keeps
// -1, which switches that feature off.
void TDatosAuxDBF::Asigna_Id(const char* columna, int id) {
  if (Nombre_Campo_Fecha == columna) Campo_Fecha_Cambio = id;
  if (Nombre_Campo_Area == columna) Campo_Area_Cambio = id;
  if (Nombre_Campo_Color == columna) Campo_Color = id;
  if (Nombre_Campo_ColorB == columna) Campo_ColorB = id;
  if (Nombre_Campo_Icono == columna) Campo_Icono = id;
  for (TRelacionDbfPolyVetra* r : {&Rel_Capa, &Rel_Nombre, &Rel_Num_Ruta, &Rel_Sentido})
    if (r->Nombre_Columna == columna) r->Campo = id;
  // Only the first entry of this name takes the field id, but every entry whose visibility
  // condition names the column gets it, so the loop has to run to the end.
  bool primero = true;
  for (int32_t i = 0; i < Datos_Campos.Num_Elems(); ++i) {
    TDatoAuxCampoDBF& d = Datos_Campos.Elem(i);
    if (d.Columna_Condicion == columna) d.Campo_Condicion = id;
    if (primero && d.Nombre_Columna == columna) {
      d.Campo = id;
      primero = false;
    }
  }
}

bool TDatosAuxDBF::Lee(const char* fichero) {
  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_LEER | MODO_TEXTO)) return false;
  DString linea;
  f.Lee_Linea(linea);  // the title line
  // The settings end at the first empty line; anything after a blank line is not read. Each line
  // is converted to UTF-8 before it is parsed.
  for (;;) {
    f.Lee_Linea(linea);
    if (linea.Es_Vacia()) break;
    Lee_Linea(DString(std::string_view(plat::To_UTF8(linea.Vista()))));
  }
  return true;
}

// Splits a line at its first '=' and the left side at its first '.', so "ROAD.item.3=Main" gives
// column ROAD, key "item.3" and value "Main". The column "*" introduces polyline relations and "@"
// layer options; other names are table columns. A line without '=' or with nothing before it is
// ignored.
void TDatosAuxDBF::Lee_Linea(const DString& linea) {
  const int igual = linea.Busca_Caracter('=');
  if (igual <= 0) return;
  const DString izquierda = linea.Subcadena_Longitud(0, igual);
  DString valor = linea.Subcadena_Longitud(igual + 1, linea.Longitud() - igual - 1);
  valor.Quita_Espacios();
  const int punto = izquierda.Busca_Caracter('.');
  const DString columna = punto < 0 ? izquierda : izquierda.Subcadena_Longitud(0, punto);
  if (columna.Es_Vacia()) return;
  DString clave = punto < 0 ? DString() : izquierda.Subcadena_Longitud(punto + 1, izquierda.Longitud() - punto - 1);
  clave.Quita_Espacios();

  if (columna == "*") {
    DString tabla;
    // The value may carry a replacement table in braces: "*.oneway=DIR{F=1,T=-1}" gives the column
    // DIR and the pairs F to 1 and T to -1. If the closing brace is absent, the table runs to the
    // end of the value.
    const int llave = valor.Busca_Caracter('{');
    if (llave > 0) {
      const int cierra = valor.Busca_Caracter_Desde(llave + 1, '}');
      tabla = valor.Subcadena_Longitud(llave + 1, (cierra < 0 ? valor.Longitud() : cierra) - llave - 1);
      valor = valor.Subcadena_Longitud(0, llave);
      valor.Quita_Espacios();
    }
    TRelacionDbfPolyVetra* rel = clave == "oneway"    ? &Rel_Sentido
                                 : clave == "layerid"  ? &Rel_Capa
                                 : clave == "name"     ? &Rel_Nombre
                                 : clave == "routenum" ? &Rel_Num_Ruta
                                                       : nullptr;
    if (!rel) return;
    rel->Nombre_Columna = valor;
    // A later line for the same relation replaces the earlier one, so its old pairs must go too.
    rel->Tabla.Vacia();
    Vector<DString> piezas;
    tabla.Trocea(",", piezas);
    for (int32_t i = 0; i < piezas.Num_Elems(); ++i) {
      DString k, v;
      const DString& p = piezas.Elem(i);
      const int e = p.Busca_Caracter('=');
      // A piece without '=' is skipped and the remaining pairs are still taken.
      if (e < 0) continue;
      k = p.Subcadena_Longitud(0, e);
      v = p.Subcadena_Longitud(e + 1, p.Longitud() - e - 1);
      k.Quita_Blancos();
      v.Quita_Blancos();
      auto& r = rel->Tabla.Nuevo_Elem();
      r.Clave = k;
      r.Valor = v;
    }
    return;
  }
  if (columna == "@") {
    if (clave == "cache") Cache_En_Ram = valor.Entero() != 0;
    return;
  }

  // Lines about the same column add to one entry, which is created at the first of them. Its Campo
  // stays -1 until Asigna_Id finds the column in the table.
  TDatoAuxCampoDBF* d = Busca_Columna(columna.Texto());
  if (!d) {
    d = new TDatoAuxCampoDBF;
    d->Nombre_Columna = columna;
    Datos_Campos.Inserta(d);
  }
  DString resto;
  if (clave == "visible") d->Visible = valor.Entero() != 0;
  if (clave == "visibleCond" && valor.Caracter(0) == '(') {
    // "(TYPE==3)" is cut to "TYPE==3" and split at the first '=' into column TYPE and value "3".
    // One or two equals signs are accepted, which is why the value starts at e + 2 or e + 1.
    const int cierra = valor.Busca_Ultimo(')');
    if (cierra > 0) {
      const DString dentro = valor.Subcadena_Longitud(1, cierra - 1);
      const int e = dentro.Busca_Caracter('=');
      if (e >= 0) {
        const int desde = dentro.Caracter(e + 1) == '=' ? e + 2 : e + 1;
        d->Columna_Condicion = dentro.Subcadena_Longitud(0, e);
        d->Columna_Condicion.Quita_Espacios();
        d->Valor_Condicion = dentro.Subcadena_Longitud(desde, dentro.Longitud() - desde);
        d->Valor_Condicion.Quita_Espacios();
      }
    }
  }
  if (clave == "modificable") d->Modificable = valor.Entero() != 0;
  // The order of these lines matters: an item's position in Items is the number by which the rest
  // of the program selects it.
  if (Empieza(clave, "item.", resto) && !resto.Es_Vacia()) {
    auto& item = d->Items.Nuevo_Elem();
    item.Codigo = resto;
    item.Texto = valor;
  }
  // Naming the column and adding a colour are separate steps: a bare "color." key only selects the
  // column. There is one colour column per layer, so the last line that names one decides, while
  // the colours of all lines gather in one list.
  if (Empieza(clave, "color.", resto)) {
    Nombre_Campo_Color = columna;
    if (!resto.Es_Vacia()) {
      auto& c = Colores.Nuevo_Elem();
      c.Valor = resto;
      c.Color = TColorIG(valor.Valor_Hex());
    }
  }
  if (Empieza(clave, "colorB.", resto)) {
    Nombre_Campo_ColorB = columna;
    if (!resto.Es_Vacia()) {
      auto& c = ColoresB.Nuevo_Elem();
      c.Valor = resto;
      c.Color = TColorIG(valor.Valor_Hex());
    }
  }
  if (Empieza(clave, "icon.", resto)) {
    Nombre_Campo_Icono = columna;
    if (!resto.Es_Vacia()) {
      auto& i = Iconos.Nuevo_Elem();
      i.Valor = resto;
      i.Icono = valor;
    }
  }
  if (clave == "SaveDateChanged") Nombre_Campo_Fecha = columna;
  if (clave == "SaveAreaChanged") Nombre_Campo_Area = columna;
}

// ------------------------------------------------------------------ layer

TShapesDBFParser::TShapesDBFParser(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_SHAPES, padre) {}

TShapesDBFParser::~TShapesDBFParser() { Cierra(); }

void TShapesDBFParser::Pon_Escritor_Icono(TEscritorIcono escritor) { escritor_icono = std::move(escritor); }
bool Hay_Escritor_Icono_Shapes() { return bool(escritor_icono); }

// Can be called at any time, also on a layer that was never opened, which gives true. Lee, Crea
// and the destructor rely on that. Row views keep their pointer to the layer, and their cell
// access then finds no table.
bool TShapesDBFParser::Cierra() {
  bool ok = true;
  if (Tabla) {
    ok = Tabla->Cierra();
    delete Tabla;
    Tabla = nullptr;
  }
  delete Datos_Aux;
  Datos_Aux = nullptr;
  return ok;
}

// The new table reaches Tabla only after its header has been read, so a failed open leaves the
// layer closed. Missing settings are not an error: the layer then works with Datos_Aux null.
bool TShapesDBFParser::Lee(const char* nombre, DString& error, TMonitorProc* monitor) {
  Cierra();
  auto* tabla = new TParserDBF;
  if (!tabla->Lee_Cabecera(nombre, error)) {
    delete tabla;
    return false;
  }
  Tabla = tabla;
  Fichero.Asigna(nombre);

  // Tries the table's own name and then "default", each with the extension in upper and lower
  // case. The first file that can be read wins, and the others are not merged into it.
  for (const char* base : {static_cast<const char*>(nullptr), "default"}) {
    for (const char* ext : {"PRT", "prt"}) {
      TStringNomFitx n(nombre);
      if (base) n.Cambia_Nombre_Base(base);
      n.Cambia_Extension(ext);
      if (!n.Existe()) continue;
      auto* ajustes = new TDatosAuxDBF;
      if (ajustes->Lee(n.Texto())) {
        Datos_Aux = ajustes;
        break;
      }
      delete ajustes;
    }
    if (Datos_Aux) break;
  }

  Campos_DBF.Vacia();
  for (int32_t i = 0; i < Tabla->Num_Campos(); ++i) {
    const TCampoDBF& c = Tabla->Campos.Elem_Const(i);
    // Numeric columns become number fields, but a value list in the settings takes precedence, so
    // an 'N' column with items is shown as a choice.
    int tipo = c.Tipo == 'N' ? MAGNITUD_NUMERO : MAGNITUD_NINGUNA;
    if (Datos_Aux) {
      const TDatoAuxCampoDBF* d = Datos_Aux->Busca_Columna(c.Nombre_Columna.Texto());
      if (d && d->Items.Num_Elems() > 0) tipo = MAGNITUD_OPCIONES;
    }
    DString clave("ShapesDBF::");
    clave.Anade(c.Nombre_Columna);
    const int id = Registra_Campo(clave.Texto(), c.Nombre_Columna.Texto(), tipo);
    // Ids are added in column order because a row view uses the position in Campos_DBF as the
    // column number in the table.
    Campos_DBF.Anyade_Campo(id);
    if (Datos_Aux) Datos_Aux->Asigna_Id(c.Nombre_Columna.Texto(), id);
  }
  if (Datos_Aux && Datos_Aux->Cache_En_Ram) Tabla->Cache_To_Ram(monitor, -1);
  return true;
}

// The field list is copied first because the table's columns are built from it in the same order.
// Cierra has dropped any settings, so the cells are written without code translation or date
// stamps. If the table cannot be created, the field list is emptied again.
bool TShapesDBFParser::Crea(const char* nombre, const TCampos& campos, VectorP<TElementoGPS>& elementos,
                            DString& error) {
  Cierra();
  auto* tabla = new TParserDBF;
  Campos_DBF.Copia(campos);
  for (int32_t i = 0; i < Campos_DBF.Num_Elems(); ++i) {
    const int id = Campos_DBF.Elem(i).Id;
    TCampoDBF& c = tabla->Campos.Nuevo_Elem();
    c.Tipo = 'C';
    c.Longitud = 120;
    Nombre_Campo(id, c.Nombre_Columna);
    // These fields get fixed column names and widths instead of the name from Nombre_Campo. The
    // others keep that name and are text of 120 characters; only 707 is written as a numeric
    // column.
    switch (id) {
      case 100: c.Nombre_Columna = "TRACKNAME"; break;
      case 109: c.Nombre_Columna = "DATE"; c.Longitud = 20; break;
      case 701: c.Nombre_Columna = "NAME"; c.Longitud = 20; break;
      case 702: c.Nombre_Columna = "LONGNAME"; c.Longitud = 50; break;
      case 704: c.Nombre_Columna = "ICON"; c.Longitud = 20; break;
      case 707: c.Nombre_Columna = "ELEVATION"; c.Tipo = 'N'; c.Longitud = 15; break;
      default: break;
    }
  }
  if (!tabla->Crea(nombre, error)) {
    delete tabla;
    Campos_DBF.Vacia();
    return false;
  }
  Tabla = tabla;
  Fichero.Asigna(nombre);
  // One row per element, even for an element that answers no field.
  bool ok = Tabla->Pon_Num_Registros(elementos.Num_Elems());
  // The rows already exist here, so each view can write to row j directly, without Nuevo_Registro.
  for (int32_t j = 0; j < elementos.Num_Elems() && ok; ++j) {
    TElementoGPS* e = &elementos.Elem(j);
    TDatosShapeDBF vista(e);
    vista.Parser = this;
    vista.Registro = j;
    for (int32_t i = 0; i < Campos_DBF.Num_Elems(); ++i) {
      const int id = Campos_DBF.Elem(i).Id;
      TValCampo v;
      // A field the element does not answer is skipped, and the row is still kept, so row j goes
      // on matching element j.
      if (e->Retorna_Val_Campo_Global(id, v, true, false)) vista.Asigna_Val_Campo(id, v);
    }
  }
  if (!ok) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
  return ok;
}

bool TShapesDBFParser::Asigna_Registro(int registro, TDatosShapeDBF& vista) {
  if (!Tabla) return false;
  vista.Parser = this;
  vista.Registro = registro;
  return true;
}

int TShapesDBFParser::Nuevo_Registro(TDatosShapeDBF& vista, int registro) {
  if (!Tabla || registro < 0) return -1;
  // The row must exist before the view is bound to it. An existing row is reused with its
  // contents, and a failed append leaves the view unbound.
  if (registro >= Tabla->Num_Registros() && Tabla->Anyade_Registro() < 0) return -1;
  Asigna_Registro(registro, vista);
  return registro;
}

bool TShapesDBFParser::Borra_Registro(int registro) { return Tabla && Tabla->Borra_Registro(registro); }

int TShapesDBFParser::Num_Registros() const { return Tabla ? Tabla->Num_Registros() : -1; }

// Ids are set only for columns found in the table, so a setting that names an absent column does
// not count.
bool TShapesDBFParser::Tiene_Atributos_Graficos() const {
  if (!Datos_Aux) return false;
  const TDatosAuxDBF& a = *Datos_Aux;
  return a.Campo_Color >= 0 || a.Campo_ColorB >= 0 || a.Campo_Icono >= 0 || a.Rel_Sentido.Configurada() ||
         a.Rel_Nombre.Configurada() || a.Rel_Capa.Configurada();
}

// 2701 is plain text and returns at once; the two counts leave the switch to have their number
// repeated as text.
bool TShapesDBFParser::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool, bool) {
  if (!Tabla) return false;
  switch (id) {
    case 2701: valor.Texto = Tabla->Nombre_Fichero.Texto(); return true;
    case 2703: valor.Pon_Valor(Tabla->Num_Campos()); break;
    case 2704: valor.Pon_Valor(Tabla->Num_Registros()); break;
    default: return false;
  }
  valor.Texto.Vacia();
  valor.Texto.Anade_Entero(valor.Valor_Entero());
  return true;
}

// The bitmap takes the table's base name and goes to the temporary folder, so "roads.dbf" gives
// "roads.bmp" there and nothing is written beside the data.
void TShapesDBFParser::Icono(int& indice, DString& fichero) {
  indice = -1;
  TStringNomFitx bmp(Fichero);
  bmp.Cambia_Extension("bmp");
  TStringNomFitx temporal;
  temporal.Compone(TGestorArchivosTemporales::Directorio_Temporal().Texto(), bmp.Nombre().Texto());
  fichero = temporal.Texto();
  if (escritor_icono) escritor_icono(Fichero.Texto(), fichero.Texto());
}

void TShapesDBFParser::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {2701, 2703, 2704, 2705}) campos.Anyade_Campo(id);
}

bool TShapesDBFParser::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  comandas.Anyade_Comanda(2000);
  return true;
}

// ------------------------------------------------------------------ row view

TDatosShapeDBF::TDatosShapeDBF(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_SHAPES, padre) {}

TDatosShapeDBF::~TDatosShapeDBF() = default;

// Gate for all cell access of the row: without a layer, an open table or a matching field it gives
// -1, and the callers then leave the table alone.
int TDatosShapeDBF::Columna(int id) const {
  if (!Parser || !Parser->Tabla) return -1;
  return Parser->Campos_DBF.Busca_Campo(id);
}

bool TDatosShapeDBF::Lee_Celda(int id, DString& texto) {
  // Emptied before anything can fail, because some callers ignore the result and use the text as a
  // blank cell.
  texto.Vacia();
  const int c = Columna(id);
  if (c < 0) return false;
  // A row appended but not yet written reads as blank.
  if (Registro >= Parser->Tabla->Num_Registros()) return true;
  return Parser->Tabla->Lee_Dato(Registro, c, texto);
}

void TDatosShapeDBF::Graba_Celda(int id, const char* texto) {
  const int c = Columna(id);
  if (c >= 0) Parser->Tabla->Graba_Dato(Registro, c, texto);
}

// Writes with Graba_Celda and not with Asigna_Val_Campo_Texto, which itself ends by calling this
// method and would recurse.
void TDatosShapeDBF::Marca_Fecha() {
  if (Parser && Parser->Datos_Aux && Parser->Datos_Aux->Campo_Fecha_Cambio >= 0)
    Graba_Celda(Parser->Datos_Aux->Campo_Fecha_Cambio, Fecha_Hoy().Texto());
}

// The cell is compared with the configured values without regard to case, and the first match
// gives the colour. With no match the result is false and color keeps its value.
bool TDatosShapeDBF::Color(TColorIG& color, int cual) {
  if (!Parser || !Parser->Datos_Aux) return false;
  const TDatosAuxDBF& a = *Parser->Datos_Aux;
  DString texto;
  if (!Lee_Celda(cual ? a.Campo_ColorB : a.Campo_Color, texto)) return false;
  const auto& colores = cual ? a.ColoresB : a.Colores;
  for (int32_t i = 0; i < colores.Num_Elems(); ++i)
    if (colores.Elem_Const(i).Valor.Compara_Sin_Mayusculas(texto.Texto()) == 0) {
      color = colores.Elem_Const(i).Color;
      return true;
    }
  return false;
}

bool TDatosShapeDBF::Icono(DString& icono) {
  if (!Parser || !Parser->Datos_Aux) return false;
  const TDatosAuxDBF& a = *Parser->Datos_Aux;
  DString texto;
  if (!Lee_Celda(a.Campo_Icono, texto)) return false;
  for (int32_t i = 0; i < a.Iconos.Num_Elems(); ++i)
    if (a.Iconos.Elem_Const(i).Valor.Compara_Sin_Mayusculas(texto.Texto()) == 0) {
      icono = a.Iconos.Elem_Const(i).Icono;
      return true;
    }
  return false;
}

bool TDatosShapeDBF::Lee_Relacion(const TRelacionDbfPolyVetra& rel, DString& texto) {
  return rel.Configurada() && Lee_Celda(rel.Campo, texto);
}

bool TDatosShapeDBF::Nombre_Registro(DString& nombre) {
  if (!Parser || !Parser->Datos_Aux) return false;
  const TDatosAuxDBF& a = *Parser->Datos_Aux;
  DString texto;
  if (Lee_Relacion(a.Rel_Nombre, texto) && !texto.Es_Vacia()) {
    nombre = texto;
    return true;
  }
  // Once a route-number column is configured the answer is true even for a blank cell, so the
  // caller may get an empty name.
  if (a.Rel_Num_Ruta.Configurada()) {
    Lee_Celda(a.Rel_Num_Ruta.Campo, texto);
    nombre = texto;
    return true;
  }
  return false;
}

bool TDatosShapeDBF::Capa(int& capa) {
  if (!Parser || !Parser->Datos_Aux) return false;
  DString texto;
  if (!Lee_Relacion(Parser->Datos_Aux->Rel_Capa, texto)) return false;
  capa = int(texto.Entero());
  return true;
}

bool TDatosShapeDBF::Sentido(int& sentido) {
  if (!Parser || !Parser->Datos_Aux) return false;
  const TRelacionDbfPolyVetra& rel = Parser->Datos_Aux->Rel_Sentido;
  DString texto;
  if (!Lee_Relacion(rel, texto)) return false;
  // The cell is translated before it is read as a number: with T=-1 in the table, "T" gives -1. A
  // cell without an entry is read as it stands.
  rel.Traduce(texto);
  sentido = int(texto.Entero());
  return true;
}

void TDatosShapeDBF::Marca_Cambio(double area) {
  if (!Parser || !Parser->Datos_Aux) return;
  Marca_Fecha();
  if (Parser->Datos_Aux->Campo_Area_Cambio >= 0) {
    DString t;
    // One hectare is 10000 square metres, so an area of 25000 is stored as "2.500".
    t.Formatea("%.3f", area * 0.0001);
    Graba_Celda(Parser->Datos_Aux->Campo_Area_Cambio, t.Texto());
  }
}

bool TDatosShapeDBF::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  if (Columna(id) < 0) return false;
  Lee_Celda(id, valor.Texto);
  const int tipo = Tipo_Magnitud_Campo(id);
  // A number field returns here without Formatea_Valor_Campo, so the unit arguments have no effect
  // on it.
  if (tipo == MAGNITUD_NUMERO) {
    valor.Pon_Valor(valor.Texto.Real());
    return true;
  }
  if (tipo == MAGNITUD_OPCIONES && Parser->Datos_Aux) {
    // The cell's own number is the fallback index, replaced when a code matches. With codes A, B
    // and C, "b" gives 1 and the second text; a cell "2" matches no code and gives the third text.
    // An index outside the list falls through to the general formatting.
    valor.Pon_Valor(double(valor.Texto.Entero()));
    if (const TDatoAuxCampoDBF* d = Parser->Datos_Aux->Busca_Campo(id)) {
      for (int32_t i = 0; i < d->Items.Num_Elems(); ++i)
        if (d->Items.Elem_Const(i).Codigo.Compara_Sin_Mayusculas(valor.Texto.Texto()) == 0) {
          valor.Pon_Valor(i);
          break;
        }
      const int n = valor.Valor_Entero();
      if (n >= 0 && n < d->Items.Num_Elems()) {
        valor.Texto = d->Items.Elem_Const(n).Texto;
        return true;
      }
    }
  }
  Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
  return true;
}

void TDatosShapeDBF::Retorna_Lista_Campos(TCampos& campos) {
  if (!Parser) return;
  const TDatosAuxDBF* a = Parser->Datos_Aux;
  // Conditions are tested against this row's own cells, so two shapes of one layer can list
  // different fields. A condition whose column is not in the table is ignored and the field is
  // listed.
  for (int32_t i = 0; i < Parser->Campos_DBF.Num_Elems(); ++i) {
    const int id = Parser->Campos_DBF.Elem(i).Id;
    const TDatoAuxCampoDBF* d = a ? a->Busca_Campo(id) : nullptr;
    if (d) {
      if (!d->Visible) continue;
      if (d->Campo_Condicion >= 0) {
        DString texto;
        Lee_Celda(d->Campo_Condicion, texto);
        if (texto.Compara_Sin_Mayusculas(d->Valor_Condicion.Texto()) != 0) continue;
      }
    }
    campos.Anyade_Campo(id);
  }
}

bool TDatosShapeDBF::Es_Campo_Editable(int id) {
  const TDatoAuxCampoDBF* d = Parser && Parser->Datos_Aux ? Parser->Datos_Aux->Busca_Campo(id) : nullptr;
  // Columns without an entry in the settings are editable.
  return d ? d->Modificable : true;
}

int TDatosShapeDBF::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  const TDatoAuxCampoDBF* d = Parser && Parser->Datos_Aux ? Parser->Datos_Aux->Busca_Campo(id) : nullptr;
  if (!d || d->Items.Num_Elems() == 0) return 0;
  for (int32_t i = 0; i < d->Items.Num_Elems(); ++i) {
    auto* v = new TValCampo;
    v->Texto = d->Items.Elem_Const(i).Texto;
    // The option's number is its position in the list, which is what Asigna_Val_Campo_Texto turns
    // back into a code.
    v->Pon_Valor(i);
    opciones.Inserta(v);
  }
  return opciones.Num_Elems() > 1 ? 1 : 0;
}

void TDatosShapeDBF::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  if (Columna(id) < 0) return;
  DString celda(texto);
  const TDatoAuxCampoDBF* d = Parser->Datos_Aux ? Parser->Datos_Aux->Busca_Campo(id) : nullptr;
  if (d && d->Items.Num_Elems() > 0) {
    // The small addition keeps an index that arrives slightly low from being cut to the one
    // before: 1.9999 becomes 2.0009 and selects item 2. With three items a value of 7 is out of
    // range and is stored as "7". The limits are checked first because converting a double beyond
    // the range of int is undefined.
    const double n = valor + 0.001;
    if (n >= 0 && n < d->Items.Num_Elems()) {
      celda = d->Items.Elem_Const(int(n)).Codigo;
    } else {
      celda.Vacia();
      celda.Anade_Entero(n > -2147483648.0 && n < 2147483647.0 ? int(n) : 0);
    }
  }
  Graba_Celda(id, celda.Texto());
  Marca_Fecha();
}

void TDatosShapeDBF::Vacia() {
  TElementoGPS::Vacia();
  if (!Parser || !Parser->Tabla) return;
  // The cells go through the normal assignment with value 0, so a value-list column receives the
  // code of its first item instead of a blank. The date column is stamped again after each cell.
  for (int32_t i = 0; i < Parser->Campos_DBF.Num_Elems(); ++i)
    Asigna_Val_Campo_Texto(Parser->Campos_DBF.Elem(i).Id, "", 0.0);
}
