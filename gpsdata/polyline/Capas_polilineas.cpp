/*
 * Implements map layers and the sets that hold them, which nest because a layer may own a set of
 * sub-layers. Polylines name their layer by id, and drawing code asks a set whether that id shows
 * at a scale and with which attributes. Parent pointers lead from a layer to its set and on to the
 * polyline set or vector map above, which is how a layer reaches the polylines it exports or
 * receives. Sets are saved either as versioned binary records or as a text block with one line per
 * layer, and in both forms the writer and reader must agree on field order.
 */
#include "Capas_polilineas.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Binario_le.h"
#include "Cache_bmp.h"
#include "Campos.h"
#include "Cjto_polilineas.h"
#include "Conversiones.h"
#include "Idioma_gps.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

using namespace binario_le;

// ---------------------------------------------------------------- default names

namespace {

struct TNombreDefecto {
  int id;
  int linea;
};
// Pairs a layer id with the line of its name in Idioma_Layers. The search is linear, so the order
// of the rows does not matter.
constexpr TNombreDefecto kNombres_Defecto[] = {
    {101, 1},    {1000, 0},   {3000, 2},   {3001, 3},   {3002, 4},   {3010, 5},   {3020, 6},
    {3030, 7},   {3040, 9},   {3050, 10},  {3060, 11},  {3070, 12},  {3090, 8},   {4000, 13},
    {5000, 14},  {6000, 15},  {7000, 16},  {8001, 17},  {9000, 18},  {10000, 19}, {10010, 20},
    {10020, 21}, {10031, 22}, {10032, 23}, {10033, 24}, {10034, 25}, {10040, 26}, {10050, 27},
    {10060, 28}, {11000, 29}, {12000, 30}, {13000, 31}, {15000, 32}, {16000, 33},
};

// Stays null until Pon_Polilineas_De_Mapa sets it; until then the layers of a vector map yield no
// polylines.
TPolilineasDeMapa polilineas_mapa_vectorial = nullptr;

const char* Texto_Capa_Sin_Simbolo() { return Idioma_Balizas.Texto(26); }

void Anade_Opcion_Capa(VectorP<TValCampo>& opciones, int valor, const char* texto) {
  auto* v = new TValCampo;
  v->Pon_Valor(valor);
  v->Texto = texto;
  opciones.Inserta(v);
}

// A decimal text as a 32-bit value, wrapping as the stored colours do
// ("4294967295" is all bits set).
int32_t Entero_32(const DString& texto) {
  const char* s = texto.Texto();
  while (*s == ' ' || *s == '\t') ++s;
  const bool negativo = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  // Unsigned arithmetic makes overflow wrap instead of being undefined. "4278190080" becomes
  // 0xFF000000, returned as -16777216, and "-1" gives 0 - 1, the same bits as "4294967295".
  // Reading stops at the first non-digit, so "12.5" gives 12 and an empty text 0.
  uint32_t n = 0;
  while (*s >= '0' && *s <= '9') n = n * 10u + uint32_t(*s++ - '0');
  return int32_t(negativo ? 0u - n : n);
}

double Real_Campo(const DString& texto) { return texto.Real(false); }

// A name as the text block can carry it: ',' would split the line and ';'
// would start a comment.
void Anade_Nombre_Linea(std::string& linea, const DString& nombre) {
  for (const char* p = nombre.Texto(); *p; ++p) linea.push_back(*p == ',' || *p == ';' ? ' ' : *p);
}

}  // namespace

// Leaves the text untouched when the id is not in the table, so a caller can pass the text it
// already has and keep it on a false result.
bool Nombre_Capa_Defecto(int id, DString& texto) {
  for (const TNombreDefecto& n : kNombres_Defecto)
    if (n.id == id) {
      texto = Idioma_Layers.Texto(n.linea);
      return true;
    }
  return false;
}

void Pon_Polilineas_De_Mapa(TPolilineasDeMapa funcion) { polilineas_mapa_vectorial = funcion; }

// The owner is either a polyline set, used directly, or a vector map, resolved through the
// registered function. A set of sub-layers has a layer as its parent and so gives null, which
// makes the stream and copy functions of a sub-layer return 0 or null.
TCjtoPolilineasCoords* Polilineas_De_Capas(const TCapasPolilineas* capas) {
  TElementoGPS* padre = capas ? capas->Padre() : nullptr;
  if (padre == nullptr) return nullptr;
  if (padre->Tipo == TIPO_ELEM_CJTO_POLILINEAS) return static_cast<TCjtoPolilineasCoords*>(padre);
  if (padre->Tipo == TIPO_ELEM_MAPA_VECTORIAL && polilineas_mapa_vectorial) return polilineas_mapa_vectorial(padre);
  return nullptr;
}

TCjtoPolilineasCoords* Polilineas_De_Capa(const TCapaPolilineas* capa) {
  TElementoGPS* set = capa ? capa->Padre() : nullptr;
  if (set == nullptr || set->Tipo != TIPO_ELEM_CAPAS) return nullptr;
  return Polilineas_De_Capas(static_cast<const TCapasPolilineas*>(set));
}

// Deep copy: the sub-layers are built anew with d as their parent, so that climbing from them
// reaches the copy and not the source. The two arguments must be different layers, since the reset
// of d comes before the sub-layers of o are read. Copia_Capas calls back here for each layer,
// which carries the copy down through all levels.
void Copia_Capa(TCapaPolilineas& d, const TCapaPolilineas& o) {
  d.Id = o.Id;
  d.Nombre_Capa = o.Nombre_Capa;
  d.Atributos = o.Atributos;
  d.Activa = o.Activa;
  d.Zoom_Inferior = o.Zoom_Inferior;
  d.Zoom_Superior = o.Zoom_Superior;
  d.Velocidad = o.Velocidad;
  d.Fichero_Simbolo = o.Fichero_Simbolo;
  d.Rutable = o.Rutable;
  d.Subcapas.reset();
  if (o.Subcapas) {
    d.Subcapas = std::make_unique<TCapasPolilineas>(&d, 0, false);
    Copia_Capas(*d.Subcapas, *o.Subcapas);
  }
}

void Copia_Capas(TCapasPolilineas& d, const TCapasPolilineas& o) {
  // Copying a set onto itself would empty the source before the loop read it.
  if (&d == &o) return;
  d.Vacia();
  for (int i = 0; i < o.Num_Capas(); ++i) {
    auto* c = new TCapaPolilineas(&d, false);
    Copia_Capa(*c, o.Capa(i));
    d.Capas.Inserta(c);
  }
}

// ---------------------------------------------------------------- layer

TCapaPolilineas::TCapaPolilineas(TElementoGPS* padre, bool fija) : TElementoGPS(TIPO_ELEM_CAPA, padre), Fija(fija) {
  // A new layer draws solid one-pixel lines without fill.
  Atributos.Ancho_Pixels = 1;
  Atributos.Ancho_Metros = 0;
  Atributos.Estilo_Linea = 0;
}

TCapaPolilineas::~TCapaPolilineas() = default;

// The stored name wins over the default name of the id. A layer with no name and an unlisted id
// gives an empty text.
void TCapaPolilineas::Nombre(DString& texto) {
  texto = Nombre_Capa;
  if (texto.Es_Vacia()) Nombre_Capa_Defecto(Id, texto);
}

// The polylines live in the owning set, so the layer passes the job on with its id as a filter,
// for example "layer=101". The longest text, "layer=-2147483648", takes 17 characters and a NUL
// and fits the buffer.
int TCapaPolilineas::Graba_Stream(TFicheroQOR& f, const char* formato, DString&) {
  f.Pasa_A_Binario();
  TCjtoPolilineasCoords* cjto = Polilineas_De_Capa(this);
  if (cjto == nullptr) return 0;
  char parametros[32];
  std::snprintf(parametros, sizeof parametros, "layer=%d", int(Id));
  return cjto->Graba_Stream_Ex(f, formato, nullptr, parametros);
}

TElementoGPS* TCapaPolilineas::Elemento_Para_Copia(const char*) {
  TCjtoPolilineasCoords* cjto = Polilineas_De_Capa(this);
  if (cjto == nullptr) return nullptr;
  char parametros[32];
  std::snprintf(parametros, sizeof parametros, "layer=%d", int(Id));
  return cjto->Elemento_Para_Copia(parametros);
}

int TCapaPolilineas::LeeStream(TFicheroQOR& f, const char*, DString&) {
  f.Pasa_A_Binario();
  return 0;
}

// A layer with a symbol returns index -1 and the symbol's name; otherwise the file stays empty and
// the index tells the active layer from the rest.
void TCapaPolilineas::Icono(int& indice, DString& fichero) {
  fichero.Vacia();
  if (!Atributos.Simbolo.Es_Vacia()) {
    indice = -1;
    fichero = Atributos.Simbolo;
    return;
  }
  indice = Activa ? 12 : 6;
}

// A fixed layer stops after six fields: 1102, 1101, 1117, 1105, 1106 and 1112. The colour, width,
// style and symbol fields are offered just for the others, and the speed field 1116 only while
// Rutable is not zero.
void TCapaPolilineas::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {1102, 1101, 1117, 1105}) campos.Anyade_Campo(id);
  if (!Fija) {
    campos.Anyade_Campo(1103);
    campos.Anyade_Campo(1104);
  }
  campos.Anyade_Campo(1106);
  campos.Anyade_Campo(1112);
  if (Fija) return;
  for (int id : {1107, 1108, 1110, 2319, 1111, 1109, 1114}) campos.Anyade_Campo(id);
  if (Rutable) campos.Anyade_Campo(1116);
  campos.Anyade_Campo(1115);
}

// The result tells who made the text: true when it was set here, false when Formatea_Valor_Campo
// made it from the number. An unknown id also gives false, with an error text.
bool TCapaPolilineas::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  try {
    v.Texto.Vacia();
    v.valor = 0;
    // Returns false so that a case can hand its result straight back.
    auto numero = [&](double x) {
      v.Pon_Valor(x);
      Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
      return false;
    };
    switch (id) {
      case 1101: return numero(Id);
      case 1103: return numero(double(Atributos.Color_Linea));
      case 1104: return numero(double(Atributos.Color_Relleno));
      case 1107: return numero(Atributos.Ancho_Pixels);
      case 1108: return numero(Atributos.Ancho_Metros);
      case 1109: return numero(Atributos.Opacidad);
      case 1114: return numero(Rutable);
      case 1115: return numero(Usos);
      case 1116: return numero(Velocidad);
      case 1105: return numero(Tiene_Flag(FLAG_ELEM_VISIBLE) ? 1.0 : 0.0);
      case 1102:
        Nombre(v.Texto);
        Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
        return false;
      case 1106:
      case 1112: {
        // A limit of zero means no limit in Visible_En_Escala, so values under 0.0001 show a fixed
        // text in place of a number.
        const double limite = id == 1106 ? Zoom_Superior : Zoom_Inferior;
        if (limite >= 0.0001) return numero(limite);
        v.Texto = Idioma_DorodEDE.Texto(143);
        return true;
      }
      case 1110:
      case 1111: {
        // The cast turns an unset fill style of -1 into 255, which is outside the table of 8 names
        // and is therefore formatted as a number. The pen style keeps its sign, so the test for
        // indice >= 0 is what keeps -1 away from its table.
        const int indice = id == 1110 ? uint8_t(Atributos.Estilo_Relleno) : Atributos.Estilo_Linea;
        v.Pon_Valor(indice);
        if (id == 1110 && indice >= 0 && indice < 8) {
          v.Texto = Nombres_Estilo_Relleno[indice];
          return true;
        }
        if (id == 1111 && indice >= 0 && indice < 11) {
          v.Texto = Nombres_Estilo_Linea[indice];
          return true;
        }
        Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
        return false;
      }
      case 2319:
        if (Atributos.Simbolo.Es_Vacia()) {
          v.Data = nullptr;
          v.Texto = Texto_Capa_Sin_Simbolo();
        } else {
          v.Data = Cache_Simbolos.Busca_Simbolo(Atributos.Simbolo.Texto());
          v.Texto = TStringNomFitx(Atributos.Simbolo.Texto()).Nombre_Sin_Extension();
        }
        return true;
      case 1117:
        v.Pon_Valor(Tipo_Global);
        v.Texto.Formatea("%d", int(Tipo_Global));
        return true;
      default:
        v.Texto = "Internal Error";
        return false;
    }
  } catch (...) {
    // An exception ends here as a text in the field and does not reach the caller.
    v.Texto = "Undef. error in TCapaPolilineas::Retorna_Val_Campo_Global";
    return true;
  }
}

bool TCapaPolilineas::Asigna_Val_Campo(int id, const TValCampo& v) {
  switch (id) {
    case 1101: Id = Entero_32(v.Texto); break;
    case 1102: Nombre_Capa = v.Texto; break;
    // Colours are parsed from the text and not from the numeric value, so that all 32 bits
    // survive: "4294967295" comes back as the unset colour.
    case 1103: Atributos.Color_Linea = uint32_t(Entero_32(v.Texto)); break;
    case 1104: Atributos.Color_Relleno = uint32_t(Entero_32(v.Texto)); break;
    case 1105: Pon_Flag(FLAG_ELEM_VISIBLE, (v.Valor_Entero() & 1) != 0); break;
    case 1106: Zoom_Superior = v.Valor(); break;
    case 1112: Zoom_Inferior = v.Valor(); break;
    case 1107: Atributos.Ancho_Pixels = v.Valor_Entero(); break;
    case 1108: Atributos.Ancho_Metros = float(v.Valor()); break;
    case 1109: Atributos.Opacidad = float(v.Valor()); break;
    // The narrowing undoes the widening of Retorna_Val_Campo_Global: 255 becomes -1 again, which
    // is unset.
    case 1110: Atributos.Estilo_Relleno = int8_t(v.Valor_Entero()); break;
    case 1111: Atributos.Estilo_Linea = int16_t(v.Valor_Entero()); break;
    case 1114: Rutable = uint8_t(v.Valor_Entero()); break;
    case 1116: Velocidad = float(v.Valor()); break;
    case 2319:
      if (v.Texto != Texto_Capa_Sin_Simbolo()) {
        const TStringNomFitx nombre(v.Texto.Texto());
        TStringNomFitx fichero;
        // The symbol is set only when its file is found and enters the cache, else it is cleared.
        // Fichero_Simbolo takes the requested name in either case; it is the one written to files,
        // so a symbol missing now can still be resolved by Carga_Simbolo at a later load.
        if (Busca_Fichero_Simbolo(v.Texto.Texto(), fichero, nullptr) && Cache_Simbolos.Busca_o_Carga(fichero.Texto()))
          Atributos.Simbolo = fichero.Nombre_Sin_Extension();
        else
          Atributos.Simbolo.Vacia();
        Fichero_Simbolo = nombre.Nombre_Sin_Extension();
      } else {
        Atributos.Simbolo.Vacia();
        Fichero_Simbolo.Vacia();
      }
      break;
    // An unknown id leaves before Marca_Modificado, so nothing is marked or saved for it.
    default: return false;
  }
  Marca_Modificado();
  return true;
}

// The value of each option is the style's index, which is what Asigna_Val_Campo stores. The bounds
// 8 and 11 must match the name tables and the checks in Retorna_Val_Campo_Global.
int TCapaPolilineas::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  if (id == 1110) {
    for (int i = 0; i < 8; ++i) Anade_Opcion_Capa(opciones, i, Nombres_Estilo_Relleno[i]);
    return 1;
  }
  if (id == 1111) {
    for (int i = 0; i < 11; ++i) Anade_Opcion_Capa(opciones, i, Nombres_Estilo_Linea[i]);
    return 1;
  }
  return 0;
}

// The parent gets the first chance to save this layer. The general marking runs only when there is
// no parent or Graba_Hijo returns 0.
void TCapaPolilineas::Marca_Modificado() {
  if (Padre() == nullptr || Padre()->Graba_Hijo(this) == 0) TElementoGPS::Marca_Modificado();
}

bool TCapaPolilineas::Acepta_Elemento(TElementoGPS* e, bool soltando) {
  if (Fija || !soltando || e == nullptr) return false;
  switch (e->Tipo) {
    case TIPO_ELEM_VUELO:
    case TIPO_ELEM_TRAMO:
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_BALIZAS: return true;
    case TIPO_ELEM_CAPA: return e->Padre() != Padre();
    default: return false;
  }
}

// A result of 0 means the element was not taken and still belongs to the caller. The layer's set
// must hang directly from a polyline set or a vector map, so a sub-layer, whose set hangs from a
// layer, takes nothing.
int TCapaPolilineas::Anyade_Elemento(TElementoGPS* e, int opciones) {
  if (e == nullptr) return 0;
  TElementoGPS* set = Padre();
  TElementoGPS* dueno = set ? set->Padre() : nullptr;
  if (dueno == nullptr || (dueno->Tipo != TIPO_ELEM_CJTO_POLILINEAS && dueno->Tipo != TIPO_ELEM_MAPA_VECTORIAL))
    return 0;
  if (e->Tipo == TIPO_ELEM_VUELO) {
    auto* temporal = new TCjtoPolilineasCoords(nullptr);
    Convierte_Track_a_Polilineas(*static_cast<TVolGPS*>(e), *temporal);
    // The polylines get this layer's id before the owner receives them, since that id is their
    // only link to the layer.
    for (int i = 0; i < temporal->Num_Polilineas(); ++i) temporal->Polilinea(i).Num_Capa = Id;
    // On a refusal the temporary set is still ours to delete, and the track has not been touched.
    if (dueno->Anyade_Elemento(temporal, opciones) == 0) {
      delete temporal;
      return 0;
    }
    // The track is gone into the layer: it leaves its list before it is
    // deleted, so that the list keeps no pointer to it.
    TElementoGPS* lista = e->Padre();
    // When the list does not let go of the track, it is not deleted and stays where it was.
    if (lista == nullptr || lista->Quita_Elemento(e)) delete e;
    return 1;
  }
  if (e->Tipo == TIPO_ELEM_POLILINEA) {
    static_cast<TPolilineaCoords*>(e)->Num_Capa = Id;
    return dueno->Anyade_Elemento(e, opciones);
  }
  return 0;
}

bool TCapaPolilineas::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151, true);
  if (!Fija) comandas.Anyade_Comanda(372);
  comandas.Anyade_Comanda(369);
  return true;
}

// Turns the saved symbol name into a usable symbol. If the file cannot be found or loaded, both
// names stay as they were, so saving the layer again does not lose the reference.
void TCapaPolilineas::Carga_Simbolo() {
  if (Fichero_Simbolo.Es_Vacia()) return;
  TStringNomFitx fichero;
  if (Busca_Fichero_Simbolo(Fichero_Simbolo.Texto(), fichero, nullptr) && Cache_Simbolos.Busca_o_Carga(fichero.Texto()))
    Atributos.Simbolo = fichero.Nombre_Sin_Extension();
}

// Reads one line as Graba_Capas_XML writes it: "Layer0=" and up to 16 values split at commas. The
// number of values decides which groups are read, at 2, 10, 12, 15 and 16. A line with 12 sets
// everything up to the symbol and leaves the pen style, Rutable, speed and global type as they
// were.
bool TCapaPolilineas::Lee_Linea_Capa(const char* linea) {
  const char* igual = linea ? std::strchr(linea, '=') : nullptr;
  if (igual == nullptr) return false;
  std::vector<DString> c;
  // Empty values are kept so that positions hold: "1,A,,5" gives four. With nothing after the '='
  // there is one empty value, and the line is refused below.
  for (const char* p = igual + 1;;) {
    const char* coma = std::strchr(p, ',');
    c.emplace_back(std::string_view(p, coma ? size_t(coma - p) : std::strlen(p)));
    if (coma == nullptr) break;
    p = coma + 1;
  }
  const size_t n = c.size();
  if (n < 2) return false;
  if (!c[0].Es_Vacia()) Id = Entero_32(c[0]);
  Nombre_Capa = c[1];
  Nombre_Capa.Quita_Blancos();
  if (n >= 10) {
    Atributos.Color_Linea = uint32_t(Entero_32(c[2]));
    Atributos.Color_Relleno = uint32_t(Entero_32(c[3]));
    Pon_Flag(FLAG_ELEM_VISIBLE, (Entero_32(c[4]) & 1) != 0);
    Zoom_Superior = Real_Campo(c[5]);
    Atributos.Opacidad = float(Real_Campo(c[6]));
    Atributos.Estilo_Relleno = int8_t(Entero_32(c[7]));
    Atributos.Ancho_Pixels = int32_t(Real_Campo(c[8]));
    Atributos.Ancho_Metros = float(Real_Campo(c[9]));
  }
  if (n >= 12) {
    Zoom_Inferior = Real_Campo(c[10]);
    Fichero_Simbolo = c[11];
    Carga_Simbolo();
  }
  if (n >= 15) {
    Atributos.Estilo_Linea = int16_t(Entero_32(c[12]));
    Rutable = uint8_t(Entero_32(c[13]));
    Velocidad = float(Real_Campo(c[14]));
  }
  if (n >= 16) Tipo_Global = Entero_32(c[15]);
  return true;
}

// The sub-layers are listed directly under the layer; the set between them does not appear.
void TCapaPolilineas::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (Subcapas) Subcapas->Lista_Hijos(lista);
}

// A limit of zero or less is not applied, and the limits themselves are inside the range: with
// Zoom_Superior at 50, m = 50 shows and m = 51 does not.
bool TCapaPolilineas::Visible_En_Escala(double m) const {
  if (!Tiene_Flag(FLAG_ELEM_VISIBLE)) return false;
  if (Zoom_Superior > 0 && Zoom_Superior < m) return false;
  if (Zoom_Inferior > 0 && m < Zoom_Inferior) return false;
  // A sub-layer also needs the layer above it to be visible at this scale. The climb ends at the
  // first set that no layer owns.
  const TElementoGPS* conjunto = Padre();
  const TElementoGPS* arriba = conjunto ? conjunto->Padre() : nullptr;
  if (arriba && arriba->Tipo == TIPO_ELEM_CAPA) return static_cast<const TCapaPolilineas*>(arriba)->Visible_En_Escala(m);
  return true;
}

// Each test on v adds the fields that version brought, and Lee_Binario must repeat the same tests
// in the same order or everything after them is misread. There is no test for v > 9 because that
// version's addition, the active id, belongs to the set and follows its last layer.
bool TCapaPolilineas::Graba_Binario(TFicheroQOR& f, int v) const {
  const TAttrLines& a = Atributos;
  bool ok = Graba_I32(f, Id) && Graba_U32(f, a.Color_Linea) && Graba_U32(f, a.Color_Relleno) &&
            Graba_U8(f, Tiene_Flag(FLAG_ELEM_VISIBLE) ? 1 : 0) && Graba_F64(f, Zoom_Superior);
  if (v > 1) ok = ok && Graba_Txt(f, Nombre_Capa.Texto());
  if (v > 2) ok = ok && Graba_F64(f, a.Opacidad);
  if (v > 3) ok = ok && Graba_U8(f, uint8_t(a.Estilo_Relleno));
  // The pixel width takes a single byte, so only values from 0 to 255 come back unchanged.
  if (v > 4) ok = ok && Graba_U8(f, uint8_t(a.Ancho_Pixels)) && Graba_F64(f, a.Ancho_Metros);
  if (v > 5) ok = ok && Graba_I16(f, a.Estilo_Linea);
  if (v > 6) ok = ok && Graba_F64(f, Zoom_Inferior) && Graba_Txt(f, Fichero_Simbolo.Texto());
  if (v > 7) ok = ok && Graba_U8(f, Rutable);
  if (v > 8) ok = ok && Graba_F32(f, Velocidad);
  if (v > 10) ok = ok && Graba_I32(f, Tipo_Global);
  if (v > 11) {
    ok = ok && Graba_U8(f, Subcapas ? 1 : 0);
    if (Subcapas) ok = ok && Subcapas->Graba_Capas_Binario(f);
  }
  return ok;
}

// After a failed read the reader returns zeros and keeps its first error, so the fields need no
// check one by one and l.ok decides at the end. Fields newer than v keep the values the
// constructor gave them.
bool TCapaPolilineas::Lee_Binario(TFicheroQOR& f, int v, DString& error, int profundidad) {
  Lector l{f, error, "layer"};
  TAttrLines& a = Atributos;
  Id = l.I32("id");
  a.Color_Linea = l.U32("line colour");
  a.Color_Relleno = l.U32("fill colour");
  Pon_Flag(FLAG_ELEM_VISIBLE, l.U8("visible flag") != 0);
  Zoom_Superior = l.F64("upper zoom limit");
  if (v > 1) l.Txt(Nombre_Capa, "name");
  if (v > 2) a.Opacidad = float(l.F64("opacity"));
  if (v > 3) a.Estilo_Relleno = int8_t(l.U8("fill style"));
  if (v > 4) {
    a.Ancho_Pixels = l.U8("width");
    a.Ancho_Metros = float(l.F64("width in metres"));
  }
  if (v > 5) a.Estilo_Linea = l.I16("pen style");
  if (v > 6) {
    Zoom_Inferior = l.F64("lower zoom limit");
    l.Txt(Fichero_Simbolo, "symbol");
    if (l.ok) Carga_Simbolo();
  }
  if (v > 7) Rutable = l.U8("routing flag");
  if (v > 8) Velocidad = l.F32("speed");
  if (v > 10) Tipo_Global = l.I32("global type");
  if (v > 11 && l.U8("sub-layer flag") != 0) {
    if (!l.ok) return false;
    Subcapas = std::make_unique<TCapasPolilineas>(this, 0, false);
    // The nested set reads its own version and count from the current position. The depth grows by
    // one at each level, which is what lets Lee_Capas_Binario stop a file that nests without end.
    return Subcapas->Lee_Capas_Binario(f, error, profundidad + 1);
  }
  return l.ok;
}

// ---------------------------------------------------------------- set of layers

TCapasPolilineas::TCapasPolilineas(TElementoGPS* padre, int tipo, bool fija)
    : TElementoGPS(TIPO_ELEM_CAPAS, padre), Capas(50, 50, true), Tipo_Capas(tipo), Fija(fija) {}

TCapasPolilineas::~TCapasPolilineas() = default;

void TCapasPolilineas::Vacia() { Capas.Vacia(); }

void TCapasPolilineas::Nombre(DString& texto) { texto = Fija ? Idioma_Menu.Texto(136) : Idioma_Mapas.Texto(157); }

int TCapasPolilineas::Graba_Stream(TFicheroQOR& f, const char* formato, DString&) {
  if (formato) return 0;
  f.Pasa_A_Binario();
  Graba_Capas_Binario(f);
  return 1;
}

// Only a null format means the binary form handled here; a named one returns 0 without touching
// the file. A failed read also returns 0, with the reason in error when the reader gave one.
int TCapasPolilineas::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (formato) return 0;
  f.Pasa_A_Binario();
  return Lee_Capas_Binario(f, error) ? 1 : 0;
}

void TCapasPolilineas::Icono(int& indice, DString& fichero) {
  indice = 6;
  fichero.Vacia();
}

// A delta of 0 only asks whether moving is possible and changes nothing: there must be at least
// two layers.
bool TCapasPolilineas::Mueve_Hijo(TElementoGPS* hijo, int delta) {
  if (Fija) return false;
  if (delta == 0) return Num_Capas() > 1;
  int i = -1;
  for (int k = 0; k < Num_Capas() && i < 0; ++k)
    if (&Capa(k) == hijo) i = k;
  const int destino = i + delta;
  if (i < 0 || destino < 0 || destino >= Num_Capas()) return false;
  // The layer is taken out without being deleted and put back at its new place. The destination
  // was checked against the full count, so at most it is the end of the shortened list: with 4
  // layers, index 3 after one is out.
  TCapaPolilineas* capa = Capas.Quita_Elem(i);
  Capas.Inserta(capa, destino);
  Marca_Modificado();
  return true;
}

// The set counts as containing itself, and the search goes down through all sub-layers. The drop
// and merge functions rely on both to avoid a set ending up inside itself.
bool TCapasPolilineas::Contiene_Elemento(const TElementoGPS* e) {
  if (e == this) return true;
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    if (&c == e) return true;
    if (c.Subcapas && c.Subcapas->Contiene_Elemento(e)) return true;
  }
  return false;
}

bool TCapasPolilineas::Acepta_Elemento(TElementoGPS* e, bool soltando) {
  if (Fija || !soltando || e == nullptr) return false;
  // Nothing that holds this set can go inside it.
  if (e->Tipo == TIPO_ELEM_CAPAS) return !static_cast<TCapasPolilineas*>(e)->Contiene_Elemento(this);
  if (e->Tipo != TIPO_ELEM_CAPA || e->Padre() == this) return false;
  const auto* capa = static_cast<TCapaPolilineas*>(e);
  // A layer cannot be dropped into a set that lies somewhere below it, as it would become its own
  // ancestor.
  return !(capa->Subcapas && capa->Subcapas->Contiene_Elemento(this));
}

// Merges the layers of another set into this one. A single layer is refused with 0.
int TCapasPolilineas::Anyade_Elemento(TElementoGPS* e, int) {
  if (e == nullptr || e->Tipo != TIPO_ELEM_CAPAS) return 0;
  auto* otro = static_cast<TCapasPolilineas*>(e);
  // Also stops a set from being merged into itself, since Contiene_Elemento is true for the set
  // itself.
  if (otro->Contiene_Elemento(this)) return 0;
  for (int i = 0; i < otro->Num_Capas(); ++i) {
    TCapaPolilineas* c = &otro->Capa(i);
    // The new parent is what lets the layer find the polylines of its new owner.
    c->Asigna_Padre(this);
    Capas.Inserta(c);
  }
  // Empties the list without deleting the layers, which now belong to this set; otherwise both
  // sets would own them.
  otro->Capas.Vacia_Borrar(false);
  // A set that a polyline set or a layer embeds is emptied, not deleted.
  TElementoGPS* dueno = otro->Padre();
  if (dueno == nullptr) {
    delete otro;
  } else if (dueno->Tipo == TIPO_ELEM_CAPA) {
    // This destroys the emptied set, so otro must not be used from here on.
    static_cast<TCapaPolilineas*>(dueno)->Subcapas.reset();
  }
  Marca_Modificado();
  return 1;
}

bool TCapasPolilineas::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {366, 371, 376, 370, 377}) comandas.Anyade_Comanda(id);
  return true;
}

// Finds a direct layer by id; sub-layers are not searched. Up to 8 layers are scanned without a
// lock. Larger sets use an index that this const method fills as needed, which is why it works
// under a mutex.
int TCapasPolilineas::Indice_Id(int id) const {
  const int n = Num_Capas();
  auto busca = [&]() {
    for (int i = 0; i < n; ++i)
      if (Capa(i).Id == id) return i;
    return -1;
  };
  if (n <= 8) return busca();
  std::lock_guard<std::mutex> g(cerrojo_indice_);
  auto it = indice_.find(id);
  // Nothing here clears the index when layers are moved, removed or given another id, so an entry
  // counts only if it is in range and its layer still has the id. Otherwise a scan finds the layer
  // and the index is rebuilt; an id that is not found is scanned for each time.
  if (it != indice_.end() && it->second < n && Capa(it->second).Id == id) return it->second;
  const int i = busca();
  if (i >= 0) {
    indice_.clear();
    for (int k = n - 1; k >= 0; --k) indice_[Capa(k).Id] = k;  // the first of each id stays
  }
  return i;
}

// An id without a layer returns true and leaves the attributes alone, so its polylines still draw.
// A hidden layer returns false, also without changes. The scale limit and the altitudes in a are
// not overwritten.
bool TCapasPolilineas::Atributos_Capa(double m, int id, TAttrLines& a) const {
  const int i = Indice_Id(id);
  if (i < 0) return true;
  const TCapaPolilineas& c = Capa(i);
  if (!c.Visible_En_Escala(m)) return false;
  const TAttrLines& o = c.Atributos;
  a.Opacidad = o.Opacidad;
  a.Color_Linea = o.Color_Linea;
  a.Color_Relleno = o.Color_Relleno;
  a.Estilo_Relleno = o.Estilo_Relleno;
  a.Estilo_Linea = o.Estilo_Linea;
  a.Ancho_Pixels = o.Ancho_Pixels;
  a.Ancho_Metros = o.Ancho_Metros;
  a.Simbolo = o.Simbolo;
  return true;
}

bool TCapasPolilineas::Capa_Visible(double m, int id) const {
  const int i = Indice_Id(id);
  return i < 0 || Capa(i).Visible_En_Escala(m);
}

// Writes each layer as one line of 16 values in the order Lee_Linea_Capa expects. The reals need a
// numeric locale with a decimal point, as a decimal comma would split a value in two. The lengths
// 10 and 11 count the tag and its line end.
bool TCapasPolilineas::Graba_Capas_XML(TFicheroQOR& f) const {
  bool ok = f.Graba_Bytes("<Layers>\r\n", 10);
  std::string linea;
  char numero[64];
  auto real = [&](double x) {
    std::snprintf(numero, sizeof numero, "%.4f", x);
    linea += numero;
  };
  for (int i = 0; i < Num_Capas() && ok; ++i) {
    const TCapaPolilineas& c = Capa(i);
    const TAttrLines& a = c.Atributos;
    std::snprintf(numero, sizeof numero, "Layer%d=%d,", i, int(c.Id));
    linea = numero;
    Anade_Nombre_Linea(linea, c.Nombre_Capa);
    std::snprintf(numero, sizeof numero, ",%u,%u,%d,", unsigned(a.Color_Linea), unsigned(a.Color_Relleno),
                  c.Tiene_Flag(FLAG_ELEM_VISIBLE) ? 1 : 0);
    linea += numero;
    real(c.Zoom_Superior);
    linea += ',';
    real(a.Opacidad);
    std::snprintf(numero, sizeof numero, ",%d,%d,", int(a.Estilo_Relleno), int(a.Ancho_Pixels));
    linea += numero;
    real(a.Ancho_Metros);
    linea += ',';
    real(c.Zoom_Inferior);
    linea += ',';
    Anade_Nombre_Linea(linea, c.Fichero_Simbolo);
    std::snprintf(numero, sizeof numero, ",%d,%d,", int(a.Estilo_Linea), int(c.Rutable));
    linea += numero;
    real(c.Velocidad);
    std::snprintf(numero, sizeof numero, ",%d\r\n", int(c.Tipo_Global));
    linea += numero;
    ok = f.Graba_Bytes(linea.data(), int64_t(linea.size()));
    // The block of sub-layers must follow its layer's line at once, because the reader gives a
    // nested block to the last layer it has read.
    if (ok && c.Subcapas) ok = c.Subcapas->Graba_Capas_XML(f);
  }
  return ok && f.Graba_Bytes("</Layers>\r\n", 11);
}

void TCapasPolilineas::Lee_Capas_XML(TFicheroQOR& f) {
  DString linea;
  f.Lee_Linea(linea);
  Vacia();
  TCapaPolilineas* ultima = nullptr;
  // End of file stops the loop only with an empty line, so a last line without a line end is still
  // handled.
  while (!(f.Fin_Fichero() && linea.Es_Vacia()) && linea != "</Layers>") {
    if (linea == "<Layers>") {
      // An opening tag before the first layer is skipped, so the outer tag may have been read by
      // the caller or not. In the nested call it has already been read.
      if (ultima) {
        ultima->Subcapas = std::make_unique<TCapasPolilineas>(ultima, 0, false);
        ultima->Subcapas->Lee_Capas_XML(f);
      }
    } else {
      const int igual = linea.Busca_Caracter('=');
      // Lines that do not start with 'L' or have no '=' are passed over, and a layer whose line is
      // refused is freed and leaves ultima as it was.
      if (igual > 0 && linea.Caracter(0) == 'L') {
        auto capa = std::make_unique<TCapaPolilineas>(this, false);
        if (capa->Lee_Linea_Capa(linea.Texto())) {
          ultima = capa.release();
          Capas.Inserta(ultima);
        }
      }
    }
    // Cleared first so that a read at the end of the file leaves it empty and the loop can finish.
    linea.Vacia();
    f.Lee_Linea(linea);
  }
}

void TCapasPolilineas::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  // The layers still belong to this set, so the list must not delete them.
  for (int i = 0; i < Num_Capas(); ++i) lista.Inserta(&Capa(i));
}

int TCapasPolilineas::Opciones_Campo(int, VectorP<TValCampo>& opciones) {
  for (int i = 0; i < Num_Capas(); ++i) {
    auto* v = new TValCampo;
    v->Pon_Valor(Capa(i).Id);
    Capa(i).Nombre(v->Texto);
    // Points at the layer itself, so the option is valid only as long as the layer exists.
    v->Data = &Capa(i);
    opciones.Inserta(v);
  }
  return 1;
}

// Unlike Indice_Id it also searches sub-layers, and looks through those of one layer before going
// on to the next layer. With repeated ids the first in that order is returned.
TCapaPolilineas* TCapasPolilineas::Busca_Capa(int id) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Id == id) return &c;
    if (c.Subcapas)
      if (TCapaPolilineas* s = c.Subcapas->Busca_Capa(id)) return s;
  }
  return nullptr;
}

int TCapasPolilineas::Id_Capa_Activa() {
  for (int i = 0; i < Num_Capas(); ++i)
    if (Capa(i).Activa) return Capa(i).Id;
  // With no active layer the first one stands in for it, and an empty set gives 0.
  return Num_Capas() > 0 ? Capa(0).Id : 0;
}

// Layers are compared by address, so null leaves none active. Only direct layers are changed, and
// the one activated is also made visible.
void TCapasPolilineas::Activa_Capa(TCapaPolilineas* capa) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    c.Activa = &c == capa ? 1 : 0;
    if (c.Activa) c.Pon_Flag(FLAG_ELEM_VISIBLE, true);
  }
}

// Compares the stored names, so a layer shown under its default name is not found by it. A null
// name searches for a layer without one. Zero means not found.
int TCapasPolilineas::Id_Capa_Por_Nombre(const char* nombre) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Nombre_Capa == (nombre ? nombre : "")) return c.Id;
    if (c.Subcapas)
      if (int id = c.Subcapas->Id_Capa_Por_Nombre(nombre)) return id;
  }
  return 0;
}

// Tries ids from 20000 upwards against the direct layers: with 20000 and 20001 taken it returns
// 20002.
int TCapasPolilineas::Id_Capa_Libre() {
  for (int id = 20000;; ++id) {
    bool usado = false;
    for (int i = 0; i < Num_Capas() && !usado; ++i) usado = Capa(i).Id == id;
    if (!usado) return id;
  }
}

// Null colours leave the unset value of a new layer. The id is not checked for duplicates, which
// Anyade_Capa_Nombre does when it chooses one, and the layer returned belongs to the set.
TCapaPolilineas* TCapasPolilineas::Anyade_Capa(int id, bool visible, double zoom_superior,
                                               const uint32_t* color_linea, const uint32_t* color_relleno,
                                               double opacidad) {
  auto* c = new TCapaPolilineas(this, false);
  c->Id = id;
  c->Pon_Flag(FLAG_ELEM_VISIBLE, visible);
  c->Zoom_Superior = zoom_superior;
  if (color_linea) c->Atributos.Color_Linea = *color_linea;
  if (color_relleno) c->Atributos.Color_Relleno = *color_relleno;
  c->Atributos.Opacidad = float(opacidad);
  c->Atributos.Estilo_Relleno = -1;
  Capas.Inserta(c);
  return c;
}

int TCapasPolilineas::Anyade_Capa_Nombre(const char* nombre, bool visible, double zoom_superior,
                                         const uint32_t* color_linea, const uint32_t* color_relleno,
                                         double opacidad, int id) {
  // An existing layer of that name is returned as it is, and the other arguments are ignored.
  if (int existente = Id_Capa_Por_Nombre(nombre)) return existente;
  if (id < 0) {
    // The first choice is the count plus one: with 3 layers it is 4. If a layer or sub-layer
    // already has that id, the choice moves to the range from 20000.
    id = Num_Capas() + 1;
    // Two layers sharing an id would share their polylines.
    if (Busca_Capa(id)) id = Id_Capa_Libre();
  }
  Anyade_Capa(id, visible, zoom_superior, color_linea, color_relleno, opacidad)->Nombre_Capa = nombre;
  return id;
}

bool TCapasPolilineas::Quita_Capa(TCapaPolilineas* capa) {
  for (int i = 0; i < Num_Capas(); ++i)
    if (&Capa(i) == capa) {
      Capas.Borra_Elem(i);
      return true;
    }
  return false;
}

// Goes backwards because a removal shifts the indexes after it. Sub-layers are handled first, so a
// layer that loses its last one and has Usos at 0 goes in the same pass, while one with sub-layers
// left stays whatever its Usos. The use counts must be up to date before the call.
void TCapasPolilineas::Quita_Capas_Vacias() {
  for (int i = Num_Capas() - 1; i >= 0; --i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Subcapas) {
      c.Subcapas->Quita_Capas_Vacias();
      if (c.Subcapas->Num_Capas() == 0) c.Subcapas.reset();
    }
    if (!c.Subcapas && c.Usos == 0) Capas.Borra_Elem(i);
  }
}

// Unlike Atributos_Capa it finds sub-layers too, copies the whole attribute record and fills it
// even when the layer is hidden. An unknown id counts as visible and leaves the record alone.
bool TCapasPolilineas::Visible_Categoria(double m, int categoria, TAttrLines* atributos) {
  TCapaPolilineas* c = Busca_Capa(categoria);
  if (c == nullptr) return true;
  if (atributos) *atributos = c->Atributos;
  return c->Visible_En_Escala(m);
}

// Writes the version, the count, the layers and then the active id, stopping at the first failure.
// Each nested set repeats this whole layout. The const_cast is there because Id_Capa_Activa is not
// const, though it changes nothing.
bool TCapasPolilineas::Graba_Capas_Binario(TFicheroQOR& f) const {
  const int n = Capas.Num_Elems();
  bool ok = Graba_I32(f, Version_Binario) && Graba_I32(f, n);
  for (int i = 0; i < n && ok; ++i) ok = Capas.Elem_Const(i).Graba_Binario(f, Version_Binario);
  return ok && Graba_I32(f, const_cast<TCapasPolilineas*>(this)->Id_Capa_Activa());
}

bool TCapasPolilineas::Lee_Capas_Binario(TFicheroQOR& f, DString& error, int profundidad) {
  Lector l{f, error, "layers"};
  // Checked before anything is read, so a file with endless nesting cannot exhaust the stack.
  if (profundidad > Profundidad_Maxima) {
    error = "Sub-layers nested too deep";
    return false;
  }
  const int32_t v = l.I32("version");
  if (!l.ok) return false;
  // A later version may hold fields of unknown length, so it is refused and the present layers
  // stay.
  if (v >= 13) {
    error = " _c1 ";
    error.Anade_Texto(Idioma_DorodEDE.Texto(49));
    return false;
  }
  const int32_t n = l.I32("count");
  if (!l.ok) return false;
  Vacia();
  // By now the old layers are gone, so a refused count leaves the set empty.
  if (n < 0 || n > 100000) {
    error = "";
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    // The layer is held here until it has been read in full, so one that fails is freed, while
    // those read before it stay in the set.
    auto capa = std::make_unique<TCapaPolilineas>(this, Fija != 0);
    if (!capa->Lee_Binario(f, v, error, profundidad)) return false;
    Capas.Inserta(capa.release());
  }
  // Below version 10 there is no active id, and Id_Capa_Activa falls back on the first layer. An
  // id that matches no layer changes nothing.
  if (v > 9) {
    const int32_t activa = l.I32("active id");
    if (!l.ok) return false;
    if (TCapaPolilineas* c = Busca_Capa(activa)) Activa_Capa(c);
  }
  return true;
}
