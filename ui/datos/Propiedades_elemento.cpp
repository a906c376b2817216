/*
 * Supplies the data side of a property grid: the rows of an element's fields, the editor each cell
 * opens, the conversion between typed or listed items and values, and an export to a web page.
 * Rows are a flat list in which a group is followed by its sub-fields; hidden rows stay in it with
 * height 0, so expanding or collapsing only changes heights. Which groups are expanded is kept in
 * one set shared by the whole program, so rows built later for another element follow it. Field
 * numbers steer much of the behaviour, and the small predicates at the top are used by rows,
 * editors and lists alike.
 */
#include "Propiedades_elemento.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Campos.h"
#include "Color_ig.h"
#include "Elemento_gps.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Pagina_web_tabla.h"
#include "Unidades.h"
#include "Valor_campo.h"

bool Es_Campo_Estilo_Relleno(int id) { return id == 2305 || id == 1110; }
bool Es_Campo_Estilo_Linea(int id) { return id == 1111 || id == 2317 || id == 175; }
bool Es_Campo_Fraccion(int id) { return id == 2306 || id == 1109; }
bool Es_Campo_Texto_Largo(int id) { return id == 113 || id == 837 || id == 2202 || id == 2203; }
bool Es_Campo_Icono(int id) { return id == 703 || id == 149 || id == 903 || id == 2319; }
bool Es_Campo_Imagen(int id) { return id == 211 || id == 2403; }

// A field listed here gets its own height whatever its magnitude; only the others fall through to
// the picture height or the default.
int Alto_Defecto_Campo(int id) {
  switch (id) {
    case 113: return 80;
    case 837:
    case 2202:
    case 2203: return 200;
    case 1109:
    case 1110: return 30;
    case 2305:
    case 2306: return 40;
    case 2403: return 130;
    case 903: return 40;
    default: break;
  }
  return Tipo_Magnitud_Campo(id) == MAGNITUD_IMAGEN ? 32 : kAlto_Fila_Defecto;
}

// ---------------------------------------------------------------- expanded groups

void TCamposExpandibles::Inicializa() {
  // The first call registers the track data field and puts it in the set, so that group starts
  // expanded. Later calls do nothing, which lets a group removed by Quita stay collapsed.
  if (inicializado_) return;
  inicializado_ = true;
  datos_track_ = Registra_Campo("Trk:Track Data", Idioma_Opciones.Texto(90), 0);
  ids_.Inserta(datos_track_);
}

bool TCamposExpandibles::Contiene(int id) {
  Inicializa();
  for (int i = 0; i < ids_.Num_Elems(); ++i)
    if (ids_.Elem(i) == id) return true;
  return false;
}

void TCamposExpandibles::Anyade(int id) {
  // Contiene also runs Inicializa, and the test keeps each identifier in the set once.
  if (!Contiene(id)) ids_.Inserta(id);
}

void TCamposExpandibles::Quita(int id) {
  Inicializa();
  // Goes backwards because deleting an element shifts those after it.
  for (int i = ids_.Num_Elems() - 1; i >= 0; --i)
    if (ids_.Elem(i) == id) ids_.Borra_Elem(i);
}

int TCamposExpandibles::Campo_Datos_Track() {
  Inicializa();
  return datos_track_;
}

TCamposExpandibles& Campos_Expandibles() {
  // A single set, created at the first call and kept until the program ends.
  static TCamposExpandibles set;
  return set;
}

// ---------------------------------------------------------------- rows

namespace {

DString Sangria(int niveles) {
  DString t;
  for (int i = 0; i < niveles; ++i) t.Anade_Texto("    ");
  return t;
}

bool Es_Grupo(const TDatosCampo& c) { return c.Subcampos != nullptr; }

// Identifiers kept for the records of other programs (a database row's key):
// shown only when the element carries one, never as an empty internal name.
bool Es_Campo_Interno(int id) {
  static const char* const claves[] = {"Wpt:databaseid"};
  for (const char* c : claves)
    if (id == Id_Campo_Registrado(c)) return true;
  return false;
}

// Walks the fields depth first, so sub-fields come right after their group and one level deeper.
// That order is what Expande_Grupo and Muestra_Fila rely on to find a group's extent. Rows of
// collapsed groups are added too, with height 0.
void Anyade_Filas(TElementoGPS& elem, TCampos& campos, int profundidad, bool visible,
                  std::vector<TFilaPropiedad>& filas) {
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    TDatosCampo& c = campos.Elem(i);
    TValCampo v;
    elem.Retorna_Val_Campo_Global(c.Id, v, false, true);
    if (!c.Subcampos && v.Texto.Es_Vacia() && Es_Campo_Interno(c.Id)) continue;
    TFilaPropiedad f;
    f.Id = c.Id;
    f.Profundidad = profundidad;
    f.Grupo = Es_Grupo(c);
    DString caption;
    Nombre_Campo(c.Id, caption);
    if (f.Grupo) {
      f.Expandido = Campos_Expandibles().Contiene(c.Id);
      // The marker is four characters wide, the same as one level of indentation. One level less
      // therefore lines a group's caption up with the plain fields of its depth.
      f.Nombre = Sangria(std::max(0, profundidad - 1));
      f.Nombre.Anade_Texto(f.Expandido ? "[+] " : "[*] ");
    } else {
      f.Nombre = Sangria(profundidad);
    }
    f.Nombre.Anade(caption);
    f.Valor = v.Texto;
    // Style fields keep their number in Estilo; for the others Dato takes Data2 when set and Data
    // otherwise.
    if (Es_Campo_Estilo_Relleno(c.Id) || Es_Campo_Estilo_Linea(c.Id))
      f.Estilo = v.Valor_Entero();
    else
      f.Dato = v.Data2 ? v.Data2 : v.Data;
    f.Alto_Defecto = Alto_Defecto_Campo(c.Id);
    f.Alto = visible ? f.Alto_Defecto : 0;
    filas.push_back(std::move(f));
    // f has been moved from, so the state is read from the stored row. The argument is evaluated
    // before the call adds rows, while back() is still this group.
    if (c.Subcampos) Anyade_Filas(elem, *c.Subcampos, profundidad + 1, visible && filas.back().Expandido, filas);
  }
}

// The row's marker after a change of its group's state.
void Pon_Marca(TFilaPropiedad& f) {
  // The marker comes before the caption, so the first match is the right one even if the caption
  // holds brackets. One character is swapped for another, which keeps the indentation.
  const int n = f.Nombre.Longitud();
  const char* t = f.Nombre.Texto();
  for (int i = 0; i + 3 < n; ++i)
    if (t[i] == '[' && t[i + 2] == ']' && (t[i + 1] == '+' || t[i + 1] == '*')) {
      std::string s(t);
      s[size_t(i) + 1] = f.Expandido ? '+' : '*';
      f.Nombre.Asigna_Texto(s.c_str());
      return;
    }
}

}  // namespace

void Construye_Filas(TElementoGPS& elem, TCampos& campos, std::vector<TFilaPropiedad>& filas) {
  filas.clear();
  campos.Vacia();
  elem.Retorna_Lista_Campos(campos);
  // One group at the top level is enough to start at depth 1, which indents plain fields by the
  // width of a marker. Without groups the rows start at depth 0, with no indentation.
  bool grupos = false;
  for (int i = 0; i < campos.Num_Elems(); ++i)
    if (campos.Existe(i) && Es_Grupo(campos.Elem(i))) grupos = true;
  Anyade_Filas(elem, campos, grupos ? 1 : 0, true, filas);
}

bool Expande_Grupo(std::vector<TFilaPropiedad>& filas, int fila, bool expande) {
  if (fila < 0 || fila >= int(filas.size()) || !filas[size_t(fila)].Grupo) return false;
  TFilaPropiedad& g = filas[size_t(fila)];
  // The new state goes both into the row and into the shared set, so a later Construye_Filas gives
  // the same picture.
  g.Expandido = expande;
  Pon_Marca(g);
  if (expande)
    Campos_Expandibles().Anyade(g.Id);
  else
    Campos_Expandibles().Quita(g.Id);
  // Each row below, down to the end of the group, is shown when every group
  // that holds it is expanded and the group itself is shown.
  std::vector<bool> abiertos{g.Alto > 0 && expande};  // by depth below the group
  for (size_t i = size_t(fila) + 1; i < filas.size(); ++i) {
    TFilaPropiedad& f = filas[i];
    // The first row at the group's own depth or above it ends the group.
    if (f.Profundidad <= g.Profundidad) break;
    // For a group at depth 1, a row at depth 2 has level 0 and one at depth 3 level 1.
    const size_t nivel = size_t(f.Profundidad - g.Profundidad - 1);
    // Drops the flags of deeper groups that have ended: coming back from level 1 to level 0 leaves
    // one entry.
    abiertos.resize(nivel + 1);
    const bool visible = abiertos[nivel];
    f.Alto = visible ? f.Alto_Defecto : 0;
    // A subgroup keeps its own state, so reopening the outer group shows it as it was, expanded or
    // collapsed.
    if (f.Grupo) abiertos.push_back(visible && f.Expandido);
  }
  return true;
}

void Muestra_Fila(std::vector<TFilaPropiedad>& filas, int fila) {
  // The first row has no group above it, and a row with a height is already shown.
  if (fila <= 0 || fila >= int(filas.size()) || filas[size_t(fila)].Alto > 0) return;
  // The groups that hold it, outermost first.
  std::vector<int> grupos;
  int profundidad = filas[size_t(fila)].Profundidad;
  // Walking up, only a group shallower than the last one found can hold the row. From depth 3 this
  // takes the nearest group at depth 2, then the one at depth 1, and passes over sibling groups
  // between them.
  for (int i = fila - 1; i >= 0 && profundidad > 0; --i)
    if (filas[size_t(i)].Grupo && filas[size_t(i)].Profundidad < profundidad) {
      grupos.push_back(i);
      profundidad = filas[size_t(i)].Profundidad;
    }
  // The order matters: Expande_Grupo shows the rows below only if the group itself has a height,
  // so an inner group must be made visible by its outer one first.
  for (auto it = grupos.rbegin(); it != grupos.rend(); ++it) {
    if (filas[size_t(*it)].Alto == 0) filas[size_t(*it)].Alto = filas[size_t(*it)].Alto_Defecto;
    Expande_Grupo(filas, *it, true);
  }
}

// ---------------------------------------------------------------- siblings

bool Posicion_Hermano(TElementoGPS& elem, int& indice, int& cuenta) {
  indice = -1;
  cuenta = 0;
  TElementoGPS* padre = elem.Padre();
  if (!padre) return false;
  indice = padre->Indice_Hijo(&elem);
  cuenta = padre->Num_Hijos();
  // When the parent gives no index the child is searched by address in the full list, but only for
  // up to 9999 children, which bounds the work.
  if (indice < 0 && cuenta >= 1 && cuenta <= 9999) {
    VectorP<TElementoGPS> hijos(1000, 1000, false);
    padre->Lista_Hijos(hijos);
    if (hijos.Num_Elems() > 1)
      for (int i = 0; i < hijos.Num_Elems(); ++i)
        if (hijos.Existe(i) && &hijos.Elem(i) == &elem) indice = i;
  }
  return indice >= 0 && cuenta > 0;
}

TElementoGPS* Hermano(TElementoGPS& elem, int desplazamiento) {
  TElementoGPS* padre = elem.Padre();
  if (!padre) return nullptr;
  VectorP<TElementoGPS> hijos(100, 100, false);
  padre->Lista_Hijos(hijos);
  for (int i = 0; i < hijos.Num_Elems(); ++i)
    if (hijos.Existe(i) && &hijos.Elem(i) == &elem) {
      // -1 gives the previous sibling and 1 the next. There is no wrapping round: past either end,
      // or at an empty slot, the result is null.
      const int j = i + desplazamiento;
      return j >= 0 && j < hijos.Num_Elems() && hijos.Existe(j) ? &hijos.Elem(j) : nullptr;
    }
  return nullptr;
}

TElementoGPS* Hijo_Indice(TElementoGPS& padre, int indice) {
  VectorP<TElementoGPS> hijos(100, 100, false);
  padre.Lista_Hijos(hijos);
  return indice >= 0 && indice < hijos.Num_Elems() && hijos.Existe(indice) ? &hijos.Elem(indice) : nullptr;
}

// ---------------------------------------------------------------- typed values

bool Valor_De_Texto(int id, const char* texto, TValCampo& valor) {
  valor = TValCampo();
  // The text is kept in every case, even when the number is then refused; a null text counts as
  // empty.
  valor.Texto = texto ? texto : "";
  const int tipo = Tipo_Magnitud_Campo(id);
  switch (tipo) {
    case MAGNITUD_DISTANCIA:
    case MAGNITUD_ALTITUD:
    case MAGNITUD_VELOCIDAD:
    case MAGNITUD_VARIO:
    case MAGNITUD_TEMPERATURA:
    case MAGNITUD_ANGULO:
    case MAGNITUD_ACELERACION:
    case MAGNITUD_DISTANCIA_CORTA:
    case MAGNITUD_POTENCIA:
    case MAGNITUD_RATIO:
    case MAGNITUD_PORCENTAJE:
    case MAGNITUD_AREA:
    case MAGNITUD_NUMERO:
    case MAGNITUD_ENERGIA:
    case MAGNITUD_MASA: {
      const char* t = valor.Texto.Texto();
      while (*t == ' ' || *t == '\t') ++t;
      char* fin = nullptr;
      // strtod reports a range error through errno and does not clear it on success, so an older
      // error would be mistaken for this one.
      errno = 0;
      // Used only as a test that the text starts with a number; the value comes from
      // Valor_Con_Unidad, which gets the unit as well. "12 km" passes, while "abc" and an empty
      // text leave fin at the start and are refused, as is "1e999" for its range.
      std::strtod(t, &fin);
      if (fin == t || errno == ERANGE) return false;
      valor.Pon_Valor(Unidades.Valor_Con_Unidad(tipo, t));
      return true;
    }
    default: return true;  // the element reads the text itself
  }
}

// ---------------------------------------------------------------- web page

DString Escapa_Html(const char* texto) {
  std::string s;
  // One pass over the source, so the '&' of an entity just written is not escaped again: "a<b"
  // becomes "a&lt;b". Bytes of UTF-8 sequences pass unchanged.
  for (const char* p = texto ? texto : ""; *p; ++p) switch (*p) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default: s += *p;
    }
  return DString(s.c_str());
}

DString Etiqueta_Imagen(const char* fichero) {
  DString t("<img border=\"0\" src=\"");
  // The name stands inside a quoted attribute, so a quote in it must be escaped or it would end
  // the attribute.
  t.Anade(Escapa_Html(fichero));
  t.Anade_Texto("\" width=\"32\" height=\"32\">");
  return t;
}

namespace {

// One row per field, sub-fields right after their group one level deeper.
// The cells are markup: texts escaped here, pictures as image tags.
void Filas_Web(TElementoGPS& elem, TCampos& campos, int nivel, const char* icono_3d, TPaginaWEBTabla& pagina) {
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    TDatosCampo& c = campos.Elem(i);
    DString caption;
    Nombre_Campo(c.Id, caption);
    std::string nombre;
    // Non-breaking spaces, because a browser collapses ordinary ones and the indentation would be
    // lost.
    for (int n = 0; n < nivel; ++n) nombre += "&nbsp;&nbsp;&nbsp;&nbsp;";
    nombre += Escapa_Html(caption.Texto()).Texto();
    std::string valor;
    TValCampo v;
    elem.Retorna_Val_Campo_Global(c.Id, v, false, true);
    if (c.Id == kCampo_Icono_3D) {
      // The value (or the default 3D icon) names a picture file.
      TStringNomFitx f(v.Texto.Es_Vacia() ? DString(icono_3d ? icono_3d : "") : v.Texto);
      f.Cadena.Anade_Texto(".bmp");
      // If the picture does not exist the cell stays empty, with no broken image on the page.
      if (f.Existe()) valor = Etiqueta_Imagen(f.Texto()).Texto();
    } else if (v.Data && (Es_Campo_Icono(c.Id) || Es_Campo_Imagen(c.Id))) {
      valor = Etiqueta_Imagen(v.Texto.Texto()).Texto();
    } else {
      valor = Escapa_Html(v.Texto.Texto()).Texto();
    }
    // A tab inside a text would open a cell of its own.
    std::replace(nombre.begin(), nombre.end(), '\t', ' ');
    std::replace(valor.begin(), valor.end(), '\t', ' ');
    // The one tab left parts the row into its two cells, name and value.
    const std::string fila = nombre + '\t' + valor;
    pagina.Anade_Fila_Html(fila.c_str());
    if (c.Subcampos) Filas_Web(elem, *c.Subcampos, nivel + 1, icono_3d, pagina);
  }
}

}  // namespace

bool Exporta_Web_Propiedades(TElementoGPS& elem, const char* fichero, const char* icono_3d, DString& error) {
  TCampos campos;
  elem.Retorna_Lista_Campos(campos);
  TPaginaWEBTabla pagina("Properties");
  pagina.Anade_Columna("", 50);
  pagina.Anade_Columna("", 50);
  Filas_Web(elem, campos, 0, icono_3d, pagina);
  // error is written only when saving fails; on success it keeps what it held.
  if (!pagina.Graba(fichero)) {
    error.Formatea("Cannot write %s", fichero);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- cell editors

TEditorCampo Editor_Campo(int id, bool tecleado, bool con_dato, bool con_opciones, bool despegue) {
  // The order of the tests decides: magnitudes with an editor of their own come first, then single
  // fields, and the text editor takes what is left. An editor returned without sin_tecla opens
  // even when a character was typed.
  const int tipo = Tipo_Magnitud_Campo(id);
  // A list or dialog cannot start with the typed character: nothing opens.
  auto sin_tecla = [tecleado](TEditorCampo e) { return tecleado ? EDITOR_NINGUNO : e; };
  if (tipo == MAGNITUD_COLOR) return sin_tecla(EDITOR_COLOR);
  // A coordinate without data gives its editor nothing to work on, so none opens.
  if (tipo == MAGNITUD_COORDENADA) return con_dato ? sin_tecla(EDITOR_COORDENADA) : EDITOR_NINGUNO;
  if (tipo == MAGNITUD_IMAGEN) {
    if (id == 703 || id == 2319 || id == 903 || id == 149) return sin_tecla(EDITOR_ICONOS);
    if (id == kCampo_Icono_3D) return sin_tecla(EDITOR_FICHERO);
    return EDITOR_NINGUNO;
  }
  if (tipo == MAGNITUD_SI_NO) return sin_tecla(EDITOR_SI_NO);
  if (id == 140 || id == 1805) return EDITOR_FICHERO;
  if (id == 706 || tipo == MAGNITUD_ESCALA_MAPA) return sin_tecla(EDITOR_ESCALA);
  // With a typed character this field goes on to the text editor at the end.
  if (id == 102 && despegue && !tecleado) return EDITOR_DESPEGUE;
  if (id == 109 || id == 34 || id == 1) return sin_tecla(EDITOR_FECHA);
  if (id == 716) return sin_tecla(EDITOR_FUENTE);
  if (Es_Campo_Estilo_Relleno(id)) return EDITOR_RELLENO;
  if (Es_Campo_Estilo_Linea(id)) return EDITOR_LINEA;
  if (Es_Campo_Fraccion(id)) return EDITOR_FRACCION;
  if (id == 717) return EDITOR_ADJUNTOS;
  // A field of options without a list to offer falls through to the later tests, and so to plain
  // text.
  if (tipo == MAGNITUD_OPCIONES && con_opciones) return EDITOR_OPCIONES;
  if (id == 113) return EDITOR_MEMO;
  if (id == 812) return EDITOR_PROYECCION;
  return EDITOR_TEXTO;
}

int Tipo_Datos_Fichero_Campo(int id) {
  switch (id) {
    case 140: return 34;
    case 1805: return 52;
    case kCampo_Icono_3D: return 10;
    // 0 tells that the field has no file type assigned here.
    default: return 0;
  }
}

int Posicion_Fraccion(double valor) {
  const double p = valor * 100.0;
  // Written as a negation so that NaN, which fails both comparisons, gives 0 too. The limits keep
  // the conversion to int within range.
  if (!(p > -1e9 && p < 1e9)) return 0;
  // Cuts towards zero, so 0.557 gives position 55.
  return int(std::trunc(p));
}

double Valor_Fraccion(int posicion) {
  const double v = posicion * 0.01;
  // Both ends snap, which makes exactly 0 and 1 easy to reach: position 10 gives 0, 50 gives 0.5
  // and 90 gives 1.
  if (v < 0.15) return 0;
  if (v > 0.85) return 1;
  return v;
}

namespace {

// '¬' (U+00AC) before the colour number.
constexpr const char* kMarcaColor = "\xC2\xAC";

DString Texto_Item_Color(int64_t numero) {
  DString t(kMarcaColor);
  t.Anade_Texto(std::to_string(numero).c_str());
  return t;
}

}  // namespace

// The list runs: special entry if the field has one, current colour if the palette lacks it,
// palette, entry for another colour. With a special entry, 5 palette colours and a current colour
// outside them, the special is item 0, the current colour item 1 and selected, the palette items 2
// to 6 and the last one item 7.
void Items_Lista_Colores(int id, const DString& texto_actual, std::vector<TItemColor>& items, int& seleccionado) {
  items.clear();
  seleccionado = -1;
  const char* especial = nullptr;
  if (id == 709) especial = Idioma_DorodEDE.Texto(54);
  if (id == 2303 || id == 2304) especial = Idioma_Mapas.Texto(164);
  if (id == 827) especial = Idioma_DorodEDE.Texto(163);
  if (especial) {
    TItemColor e;
    e.Tipo = TItemColor::ESPECIAL;
    e.Texto = especial;
    e.Numero = id == 827 ? -1 : 0;
    // The special entry is recognised by its text, not its number, since its 0 could also be the
    // colour black.
    if (texto_actual == e.Texto) seleccionado = 0;
    items.push_back(e);
  }
  // Text that does not start with a number reads as 0.
  const int64_t actual = std::strtoll(texto_actual.Texto(), nullptr, 10);
  const int n = std::min(Num_Colores_Paleta, kMax_Colores_Paleta);
  if (seleccionado < 0) {
    bool en_paleta = false;
    for (int i = 0; i < n; ++i) en_paleta = en_paleta || int64_t(Paleta_Colores[i].valor) == actual;
    if (!en_paleta) {
      seleccionado = int(items.size());
      items.push_back({TItemColor::COLOR, Texto_Item_Color(actual), actual});
    }
  }
  for (int i = 0; i < n; ++i) {
    const int64_t c = Paleta_Colores[i].valor;
    // If the palette holds the same colour twice, the first one is selected.
    if (seleccionado < 0 && c == actual) seleccionado = int(items.size());
    items.push_back({TItemColor::COLOR, Texto_Item_Color(c), c});
  }
  items.push_back({TItemColor::OTRO, DString(Idioma_DorodEDE.Texto(119)), 0});
}

bool Valor_Item_Color(const TItemColor& item, TValCampo& valor) {
  valor = TValCampo();
  switch (item.Tipo) {
    // This entry carries no value; the false tells the caller that the colour has still to be
    // chosen.
    case TItemColor::OTRO: return false;
    case TItemColor::ESPECIAL:
      valor.Pon_Valor(double(item.Numero));
      valor.Texto = item.Texto;
      return true;
    case TItemColor::COLOR: {
      // For a colour -1 becomes 0, while a special entry keeps its -1 above.
      const int64_t c = item.Numero == -1 ? 0 : item.Numero;
      valor.Pon_Valor(double(c));
      // Plain decimal without the mark shown in the list, so Items_Lista_Colores can read it back
      // as a number.
      valor.Texto = std::to_string(c).c_str();
      return true;
    }
  }
  return false;
}

void Items_Lista_Estilos(int id, int actual, std::vector<TItemEstilo>& items, int& seleccionado) {
  static const char* const kRellenos[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                          "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
  static const char* const kLineas[] = {"SOLID",  "DASH",       "DOT",  "DASHDOT",          "DASHDOTDOT", "NULL",
                                        "DOUBLE", "DOUBLE FAT", "DOUBLE ALTERNATE", "RAIL", "DOUBLE RAIL"};
  items.clear();
  // These two fields get an extra first item with style -1, which moves the real styles down by
  // one.
  const bool primero = id == 2305 || id == 2317;
  if (primero) items.push_back({DString(Idioma_Mapas.Texto(164)), -1});
  // The position in the array is the style number, so the names must keep their order.
  if (Es_Campo_Estilo_Relleno(id))
    for (int i = 0; i < 8; ++i) items.push_back({DString(kRellenos[i]), i});
  else
    for (int i = 0; i < 11; ++i) items.push_back({DString(kLineas[i]), i});
  // With the extra item, style 2 is item 3 and style -1 is item 0. A number outside the list
  // selects nothing.
  seleccionado = actual + (primero ? 1 : 0);
  if (seleccionado < 0 || seleccionado >= int(items.size())) seleccionado = -1;
}

int Numero_Item_Estilo(int id, const std::vector<TItemEstilo>& items, int indice) {
  // Reverses the shift made by Items_Lista_Estilos: item 3 gives style 2 again. For other fields
  // index and style are the same, and an index outside the list comes back unchanged.
  if ((id == 2305 || id == 2317) && indice >= 0 && indice < int(items.size())) return items[size_t(indice)].Estilo;
  return indice;
}
