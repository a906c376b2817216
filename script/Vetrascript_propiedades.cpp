// Properties of objects read and written by dotted names: the data fields of
// elements, their coordinate and its parts, the visible flag, attachments of
// waypoints, the texts of broadcast channels and the configuration keys.
#include <string>

#include "Baliza.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Vetrascript.h"
#include "Visor_senderix.h"

namespace {

// The data field a property name stands for; 0 for none.
int Id_Campo_Propiedad(const DString& nombre) {
  static const struct {
    const char* nombre;
    int id;
  } tabla[] = {{"Associated", 717},   {"shortname", 701},    {"symbol", 703}, {"BottomAltitude", 2310},
               {"TopAltitude", 2309}, {"Description", 2301}, {"Layer", 2313}, {"ShapeType", 2302},
               {"FillColor", 2304},   {"ImageName", 810},    {"Coord", 705}};
  for (const auto& e : tabla)
    if (nombre == e.nombre) return e.id;
  return 0;
}

// Both reading and writing end here for a name with no special meaning, so an unknown one gives
// the same error either way.
int Id_Campo_O_Falla(const DString& nombre) {
  const int id = Id_Campo_Propiedad(nombre);
  if (id) return id;
  std::string m("Unknown propery '");
  m += nombre.Vista();
  m += "' ";
  throw TXErrorScript(DString(std::string_view(m)));
}

// True for a coordinate held in a script value rather than in a map element; the cast gives null
// for other objects.
bool Es_Coordenada(TElementoGPS* objeto) {
  auto* v = dynamic_cast<TVarVetra*>(objeto);
  return v && v->Tipo_Valor == TVarVetra::Tipo_Coordenada;
}

}  // namespace

// Reads a dotted name by trying the special names in turn, then the table of data fields. nombres
// comes by value, so the insertion below does not reach the caller. For a coordinate value, lat
// becomes Coord.lat and follows the same path as an element's coordinate.
void TVetraScript::Lee_Propiedad(TElementoGPS* objeto, std::vector<DString> nombres, TTokenCS& resultado) {
  if (nombres.empty()) throw TXErrorScript("Internal VetraScript Error");
  if (Es_Coordenada(objeto)) nombres.insert(nombres.begin(), DString("Coord"));
  if (Visor && objeto == static_cast<TElementoGPS*>(Visor) && nombres[0] == "Config") {
    // The form is Config, section, key: three names, no more and no fewer.
    if (nombres.size() != 3) throw TXErrorScript("Wrong Config Property");
    DString texto;
    if (!config || !config->Texto_Variable(nombres[1].Texto(), nombres[2].Texto(), texto))
      throw TXErrorScript("Error In Config");
    resultado.Pon_Texto(texto);
    return;
  }
  if (nombres[0] == "Coord") {
    TPuntoCoord* c = objeto->Coordenada();
    if (!c) throw TXErrorScript("This object has no coordinate property");
    if (nombres.size() == 1) {
      Pon_Coordenada(resultado, *c);
      return;
    }
    if (nombres.size() != 2) throw TXErrorScript("Invalid property in Coord");
    const DString n = nombres[1];
    if (n == "alt") {
      resultado.Pon_Numero(c->Altitud);
      return;
    }
    if (n == "lat" || n == "lon") {
      TPuntoGrados g;
      c->A_Grados(g);
      resultado.Pon_Numero(n == "lat" ? g.y : g.x);
      return;
    }
    if (n == "x" || n == "y") {
      // x and y exist only in the current projection; lat, lon and alt need none.
      if (!Proyeccion()) throw TXErrorScript("Projection Not defined!");
      vector3D xyz;
      Proyeccion()->Grados_a_Proyeccion(*c, xyz, -1);
      resultado.Pon_Numero(n == "x" ? xyz.x : xyz.y);
      return;
    }
    // Any other part reads the coordinate's data field below.
  }
  if (nombres[0] == "visible") {
    resultado.Pon_Numero(objeto->Es_Visible() ? 1 : 0);
    return;
  }
  const int id = Id_Campo_O_Falla(nombres[0]);
  TValCampo v;
  if (!objeto->Retorna_Val_Campo_Global(id, v, true, false)) throw TXErrorScript("Error reading property.");
  resultado.Pon_Texto(v.Texto);
}

// Writes one value to a dotted name. The order of the tests matters: a channel is finished before
// the general names are tried, and Associated must come before the field table, which also lists
// it.
void TVetraScript::Escribe_Propiedad(TElementoGPS* objeto, std::vector<DString> nombres, const TTokenCS& valor) {
  if (nombres.empty()) throw TXErrorScript("Internal VetraScript Error");
  if (auto* canal = dynamic_cast<TBroadCastChannel*>(objeto)) {
    if (nombres.size() != 1) throw TXErrorScript("Error in TBroadcast");
    DString n = nombres[0];
    n.Quita_Blancos();
    if (valor.Tipo != kTk_Cadena) throw TXErrorScript("Should be a String");
    if (n == "Id") canal->Id = valor.Simbolo;
    else if (n == "Name") canal->Name = valor.Simbolo;
    else if (n == "Web") canal->Web = valor.Simbolo;
    return;
  }
  if (nombres[0] == "AllChilds") {
    // The rest of the name is applied to each child by calling this method again, so
    // AllChilds.visible reaches the children and AllChilds.AllChilds.visible theirs.
    nombres.erase(nombres.begin());
    if (nombres.empty()) throw TXErrorScript("Internal VetraScript Error");
    VectorP<TElementoGPS> hijos(100, 100, false);
    objeto->Lista_Hijos(hijos);
    // A child that refuses stops the statement; those before keep the value.
    for (TElementoGPS* h : hijos)
      if (h) Escribe_Propiedad(h, nombres, valor);
    return;
  }
  if (nombres[0] == "Associated") {
    auto* b = dynamic_cast<TBaliza*>(objeto);
    // On objects other than waypoints the statement does nothing and raises no error.
    if (!b) return;
    if (valor.Tipo != kTk_Cadena) throw TXErrorScript("Should be a String");
    // The container is made at the first use. Emptying it before the text is read makes the value
    // replace the attachments instead of adding to them.
    if (!b->Adjuntos) b->Adjuntos = new TContenedor(b);
    b->Adjuntos->Vacia();
    b->Adjuntos->Lee_Linea_a(valor.Simbolo.Texto());
    b->Marca_Modificado();
    return;
  }
  if (Es_Coordenada(objeto)) nombres.insert(nombres.begin(), DString("Coord"));
  if (nombres[0] == "Coord") {
    TPuntoCoord* c = objeto->Coordenada();
    if (!c) throw TXErrorScript("This object has no coordinate property");
    if (nombres.size() == 1) {
      // The value is read into a separate coordinate, so one that cannot be read leaves the
      // object's own untouched. Whether the reader returns false or throws, the script sees the
      // same error.
      TPuntoCoord nueva;
      bool ok = false;
      try {
        ok = Lee_Coordenada_Token(valor, nueva);
      } catch (const TXErrorScript&) {
        ok = false;
      }
      if (!ok) throw TXErrorScript("Error reading coordinate.");
      *c = nueva;
      objeto->Marca_Modificado();
      return;
    }
    if (nombres.size() != 2) throw TXErrorScript("Error in Coord property");
    if (valor.Tipo != kTk_Numero) throw TXErrorScript("Should be Numeric");
    const double x = valor.Numero();
    const DString& n = nombres[1];
    if (n == "x" || n == "y") {
      if (!Proyeccion()) throw TXErrorScript("Projection Not defined!");
      vector3D xyz;
      // Projecting first supplies the axis that is not being written; then one is replaced and the
      // pair goes back to degrees. The lat and lon branch does the same with degrees.
      Proyeccion()->Grados_a_Proyeccion(*c, xyz, -1);
      (n == "x" ? xyz.x : xyz.y) = x;
      Proyeccion()->Proyeccion_a_Grados(xyz, *c, -1);
    } else if (n == "lat" || n == "lon") {
      TPuntoGrados g;
      c->A_Grados(g);
      (n == "lat" ? g.y : g.x) = x;
      c->Asigna_Grados(g);
    } else if (n == "alt") {
      c->Altitud = float(x);
    } else {
      throw TXErrorScript("Error in Coord property");
    }
    objeto->Marca_Modificado();
    return;
  }
  if (nombres[0] == "visible") {
    // Only the lowest bit counts: 1 and 3 show the object, 0 and 2 hide it.
    objeto->Pon_Flag(FLAG_ELEM_VISIBLE, (valor.Entero() & 1) != 0);
    return;
  }
  const int id = Id_Campo_O_Falla(nombres[0]);
  TValCampo v;
  if (valor.Tipo == kTk_Cadena) v.Texto = valor.Simbolo;
  else if (valor.Tipo == kTk_Numero) v.Pon_Valor(valor.Numero());
  else throw TXErrorScript("Numeric or string property required.");
  // A field the element refuses stays as it was; the script goes on.
  objeto->Asigna_Val_Campo(id, v);
}

void TVetraScript::Escribe_Config(const char* seccion, const char* clave, const char* texto) {
  if (!config || !config->Asigna_Texto_Variable(seccion, clave, texto)) throw TXErrorScript("Error In Config");
  // Listeners hear of the change only once the configuration has taken the value.
  if (OnConfigChanged) OnConfigChanged(seccion, clave);
}
