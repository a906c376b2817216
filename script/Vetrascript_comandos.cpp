// The command tables of the objects Senderix and VetraScript, and the
// methods of element objects.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Angulos.h"
#include "Avisos.h"
#include "Balizas.h"
#include "Campos.h"
#include "Comm_pda.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Proyeccion.h"
#include "Temporales.h"
#include "Version_programa.h"
#include "Vetrascript.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Text of a number with six decimals (the joined-maps command's fields).
std::string Seis_Decimales(double x) {
  DString s;
  s.Formatea("%.6f", x);
  // The result is copied into a std::string because the view points into s, which is destroyed on
  // return.
  return std::string(s.Vista());
}

}  // namespace

// Single way out to the host's command hook. With no hook set it returns null instead of raising,
// so a script command that only forwards here does nothing and still counts as done.
TElementoGPS* TVetraScript::Comando_Host(int id, const char* texto) {
  if (!OnCommand) return nullptr;
  return OnCommand(nullptr, id, texto, 0);
}

// Returns 0 for a name outside the table, which Ejecuta_Comando reads as "not one of these, go on
// comparing". An entry added here must therefore have a non-zero id, and its command must take
// exactly one text argument.
int TVetraScript::Id_Comando_Objeto(const DString& nombre) {
  static const struct {
    const char* nombre;
    int id;
  } tabla[] = {{"DownloadTrack", 1001}, {"SendTrackGPS", 756}, {"OpenTrailhub", 705},
               {"SetAsPrimaryMap", 355}, {"SendToBack", 357},  {"BringToFront", 358}};
  for (const auto& e : tabla)
    if (nombre == e.nombre) return e.id;
  return 0;
}

void TVetraScript::Inicia_Broadcast(TElementoGPS* objeto) {
  // The cast gives null both for a null pointer and for an object of another class, so the one
  // test below refuses the two cases.
  auto* canal = dynamic_cast<TBroadCastChannel*>(objeto);
  if (!canal) throw TXErrorScript("Internal VetraScript Error");
  std::string texto(canal->Id.Vista());
  texto += ',';
  texto += canal->Web.Vista();
  Comando_Host(258, texto.c_str());
}

// Builds a script vector with one text element per name the iterator yields for patron. No match
// gives an empty vector, not null, so a script can always ask for its elements. The unique_ptr
// frees what was gathered if something throws before Guarda_Objeto takes the vector over.
TElementoGPS* TVetraScript::Lee_Directorio(const DString& patron) {
  auto vector = std::make_unique<TVecVetra>();
  TIteradorFitx it(patron.Texto());
  while (it.Siguiente()) {
    auto v = std::make_unique<TVarVetra>();
    v->Tipo_Valor = TVarVetra::Tipo_Texto;
    v->Texto = it.Nombre.Texto();
    vector->Elementos.push_back(std::move(v));
  }
  return Guarda_Objeto(std::move(vector));
}

// Runs one command chosen by name. Arguments are read by position through the Argumento_ helpers,
// not from argumentos. Branches check the count first and read the values into locals before
// acting, so a wrong call fails before it has any effect. A command without a value leaves
// resultado as it came.
void TVetraScript::Ejecuta_Comando(const DString& nombre, TTokenCS& argumentos, TTokenCS& resultado) {
  (void)argumentos;
  const char* n = nombre.Texto();
  // A null element is not an error here: resultado is simply left untouched, so a host command
  // that gives back nothing yields no object reference.
  auto objeto = [&](TElementoGPS* e) {
    if (e) Pon_Objeto(resultado, e);
  };
  if (const int id = Id_Comando_Objeto(nombre)) {
    Comprueba_Num_Argumentos(1, n);
    const DString texto = Argumento_Texto(0);
    objeto(Comando_Host(id, texto.Texto()));
    return;
  }
  if (nombre == "Exec") {
    // One argument is the minimum; a second is the optional text, and further ones are ignored. A
    // missing text goes to the host as an empty string, not as null.
    if (Num_Argumentos() < 1) throw TXErrorScript("Need parameters in Exec command.");
    const int32_t id = Argumento_Entero(0);
    const DString texto = Num_Argumentos() > 1 ? Argumento_Texto(1) : DString("");
    objeto(Comando_Host(id, texto.Texto()));
  } else if (nombre == "Open") {
    // Accepts none or one: with no arguments the check is skipped, while two or more reach a check
    // that demands exactly one.
    if (Num_Argumentos() != 0) Comprueba_Num_Argumentos(1, n);
    const DString fichero = Num_Argumentos() ? Argumento_Texto(0) : DString();
    // An empty name is turned into null, so Open() and Open("") look the same to the host.
    objeto(Comando_Host(554, fichero.Es_Vacia() ? nullptr : fichero.Texto()));
  } else if (nombre == "new") {
    Comprueba_Num_Argumentos(1, n);
    Pon_Objeto(resultado, Nuevo_Objeto(Argumento_Texto(0)));
  } else if (nombre == "CloseAll") {
    Comprueba_Num_Argumentos(0, n);
    Comando_Host(503, nullptr);
  } else if (nombre == "CloseWeb") {
    Comprueba_Num_Argumentos(0, n);
    if (!Web_Disponible) No_Disponible(nombre);
    // Same id as OpenWebPage. The null text is what sets closing apart from opening an address, so
    // it must not become an empty string.
    Comando_Host(556, nullptr);
  } else if (nombre == "UnifyMaps") {
    Comprueba_Num_Argumentos(5, n);
    const DString mapa = Argumento_Texto(0), imagen = Argumento_Texto(1);
    const double escala = Argumento_Real(2), calidad = Argumento_Real(3);
    const int32_t flag = Argumento_Entero(4);
    std::string texto(mapa.Vista());
    texto += ',';
    texto += imagen.Vista();
    // The fields travel as one comma-separated text, and any non-zero flag becomes 1: arguments
    // "a", "b", 2, 0.5 and 7 give "a,b,2.000000,0.500000,1".
    texto += ',' + Seis_Decimales(escala) + ',' + Seis_Decimales(calidad) + ',' + (flag ? "1" : "0");
    Comando_Host(317, texto.c_str());
  } else if (nombre == "Convert") {
    Comprueba_Num_Argumentos(2, n);
    Argumento_Texto(0);
    Argumento_Texto(1);
  } else if (nombre == "StartBroadcast") {
    Comprueba_Num_Argumentos(1, n);
    Inicia_Broadcast(Argumento_Objeto(0));
  } else if (nombre == "NewVectorMap") {
    Comprueba_Num_Argumentos(1, n);
    const DString fichero = Argumento_Texto(0);
    objeto(Comando_Host(314, fichero.Texto()));
  } else if (nombre == "CreateWpts" || nombre == "CreateTrack") {
    Comprueba_Num_Argumentos(0, n);
    if (!Visor) throw TXErrorScript("Internal VetraScript Error");
    TElementoGPS* e;
    if (nombre == "CreateWpts") e = new TBalizas(&Visor->Balizas);
    else e = new TVolGPS(&Visor->Vuelos);
    e->Marca_Modificado();
    if (!Visor->Anyade_Elemento_Cargado(e)) {
      // A refused element still belongs to this function, so it is deleted before the error
      // leaves. Once accepted it must not be deleted here.
      delete e;
      throw TXErrorScript("Internal VetraScript Error");
    }
    Visor->Zoom_Todo(false, nullptr);
    Pon_Objeto(resultado, e);
  } else if (nombre == "DownloadPlugIn") {
    Comprueba_Num_Argumentos(2, n);
    const DString plugin = Argumento_Texto(0);
    const int32_t version = Argumento_Entero(1);
    DString error;
    if (!Lista_Mapas_PlugIn().Descarga_PlugIn(plugin.Texto(), version, error)) throw TXErrorScript(error);
  } else if (nombre == "DownloadMap") {
    Comprueba_Num_Argumentos(1, n);
    const DString texto = Argumento_Texto(0);
    // No_Disponible must not return: the next line calls the hook without testing it again. The
    // same holds for the other hook checks in this function.
    if (!OnDownloadMap) No_Disponible(nombre);
    OnDownloadMap(texto.Texto());
  } else if (nombre == "DirScan") {
    Comprueba_Num_Argumentos(1, n);
    Pon_Objeto(resultado, Lee_Directorio(Argumento_Texto(0)));
  } else if (nombre == "MessageBox") {
    Comprueba_Num_Argumentos(1, n);
    const DString texto = Argumento_Texto(0);
    plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  } else if (nombre == "InputUser") {
    Comprueba_Num_Argumentos(2, n);
    const DString pregunta = Argumento_Texto(0), defecto = Argumento_Texto(1);
    // The dialog edits a std::string in place, starting from the default text. A false return ends
    // the run with a script error, unlike Exit, whose exception counts as a success.
    std::string valor(defecto.Vista());
    if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), pregunta.Texto(), valor))
      throw TXErrorScript("Script Stopped InputUser");
    resultado.Pon_Texto(DString(std::string_view(valor)));
  } else if (nombre == "Warning") {
    Comprueba_Num_Argumentos(2, n);
    const DString texto = Argumento_Texto(0);
    Envia_Aviso(0, texto.Texto(), 1);
  } else if (nombre == "ZoomTo") {
    Comprueba_Num_Argumentos(2, n);
    TElementoGPS* e = Argumento_Objeto(0);
    const double factor = Argumento_Real(1);
    if (!Visor || !Visor->Zoom_a_Elemento(e, factor)) throw TXErrorScript("Error in ZoomTo");
  } else if (nombre == "ZoomPercent") {
    Comprueba_Num_Argumentos(1, n);
    const double p = Argumento_Real(0);
    // A zero or negative percentage would make the view's scale infinite.
    if (!(p > 0) || !Visor || !Visor->Dc) throw TXErrorScript("Error in ZoomPercent");
    // The current scale is divided by the percentage as a fraction: 100 keeps it, 50 doubles the
    // value passed on and 200 halves it.
    Visor->Dc->Zoom_Factor(Visor->Dc->Escala() / (p * 0.01), nullptr, true);
  } else if (nombre == "ZoomMPix") {
    Comprueba_Num_Argumentos(1, n);
    Argumento_Real(0);
  } else if (nombre == "Repaint2D") {
    Comprueba_Num_Argumentos(0, n);
    // Set before the hook is called, so that a repaint started by it already finds the flag.
    if (Visor) Visor->Fuerza_Regeneracion = 1;
    if (OnRepaint) OnRepaint(0);
  } else if (nombre == "Selected") {
    Comprueba_Num_Argumentos(0, n);
    objeto(Visor ? Visor->Activo() : nullptr);
  } else if (nombre == "LandAltitude") {
    Comprueba_Num_Argumentos(1, n);
    const TPuntoCoord c = Argumento_Coordenada(0);
    // Without a viewer the script gets -1, the same value handed to Get_Altura as its second
    // argument.
    resultado.Pon_Numero(Visor ? Visor->Get_Altura(c, -1.0) : -1.0);
  } else if (nombre == "DownloadTrackGPS") {
    Comprueba_Num_Argumentos(0, n);
  } else if (nombre == "OpenWebPage") {
    Comprueba_Num_Argumentos(1, n);
    const DString url = Argumento_Texto(0);
    if (!Web_Disponible) No_Disponible(nombre);
    Comando_Host(556, url.Texto());
  } else if (nombre == "OpenWebPageExternaly") {
    Comprueba_Num_Argumentos(1, n);
    Argumento_Texto(0);
  } else if (nombre == "IsMovingMapOn") {
    Comprueba_Num_Argumentos(0, n);
    resultado.Pon_Numero(Visor && Visor->Flota.Hilo_Activo(0) ? 1 : 0);
  } else if (nombre == "MovingMapCoord") {
    Comprueba_Num_Argumentos(0, n);
    TPuntoCoord c;
    if (Visor) {
      Visor->Flota.Posicion_Actual(c);
      // Up to ten more readings follow the first, each after a pause, and the loop stops at the
      // first valid one. The script's thread is blocked meanwhile. If none is valid, the last
      // coordinate read is still returned, so the script has to check it.
      for (int i = 0; i < 10 && !c.Es_Valida(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Espera_Posicion_ms));
        Visor->Flota.Posicion_Actual(c);
      }
    }
    Pon_Valor_Coordenada(resultado, c);
  } else if (nombre == "ProductTypeID") {
    Comprueba_Num_Argumentos(0, n);
    resultado.Pon_Numero(Edicion_Compilada);
  } else if (nombre == "NewTempFileName") {
    Comprueba_Num_Argumentos(1, n);
    const DString extension = Argumento_Texto(0);
    resultado.Pon_Texto(DString(Gestor_Temporales.Nuevo_Temporal(extension.Texto()).Texto()));
  } else if (nombre == "ExportGraph" || nombre == "Export2DViewEx") {
    Comprueba_Num_Argumentos(4, n);
    TElementoGPS* e = Argumento_Objeto(0);
    const DString fichero = Argumento_Texto(1);
    const int32_t ancho = Argumento_Entero(2), alto = Argumento_Entero(3);
    // Both commands share arguments and hook type and differ only in the hook called; the
    // reference avoids copying it.
    const TOnCreateImage& f = nombre == "ExportGraph" ? OnCreateGraph : OnCreateView2D;
    if (!f) No_Disponible(nombre);
    DString error;
    if (!f(e, fichero.Texto(), ancho, alto, error)) throw TXErrorScript(error);
  } else if (nombre == "Export2DView") {
    Comprueba_Num_Argumentos(1, n);
    const DString fichero = Argumento_Texto(0);
    Comando_Host(550, fichero.Texto());
  } else if (nombre == "PropertyName") {
    Comprueba_Num_Argumentos(1, n);
    DString texto;
    Nombre_Campo(Argumento_Entero(0), texto);
    resultado.Pon_Texto(texto);
  } else if (nombre == "IsPocketPCPresent") {
    Comprueba_Num_Argumentos(0, n);
    DString error;
    // Presence is tested by really trying to connect. A failure is an answer here, so the error
    // text is dropped and the script gets 0.
    resultado.Pon_Numero(Comm_PDA().Conecta(error) ? 1 : 0);
  } else if (nombre == "CopyToPocketPC") {
    Comprueba_Num_Argumentos(3, n);
    const DString fichero = Argumento_Texto(0);
    const int32_t tipo = Argumento_Entero(1), flag = Argumento_Entero(2);
    DString error;
    if (!Comm_PDA().Envia_Fichero(fichero.Texto(), nullptr, tipo, error, flag != 0)) throw TXErrorScript(error);
  } else if (nombre == "ConfigComm") {
    Comprueba_Num_Argumentos(4, n);
    const int32_t a = Argumento_Entero(0);
    const DString b = Argumento_Texto(1), c = Argumento_Texto(2);
    const int32_t d = Argumento_Entero(3);
    if (!OnConfigComm) No_Disponible(nombre);
    OnConfigComm(a, b.Texto(), c.Texto(), d);
  } else if (nombre == "Idioma") {
    Comprueba_Num_Argumentos(1, n);
    // The script gives the bare reference and the braces are added here: "A12" becomes "{A12}",
    // the form Echo also recognises, and is then expanded in place.
    std::string texto = "{";
    texto += Argumento_Texto(0).Vista();
    texto += '}';
    // The braces matter: with parentheses this line would declare a function named s instead of a
    // variable.
    DString s{std::string_view(texto)};
    Idioma_Def_GPS.Expande_Referencia(s);
    resultado.Pon_Texto(s);
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}

// Runs one function of the interpreter's own object, with the same argument handling as
// Ejecuta_Comando. Failures leave as TXErrorScript, while Exit and a cancelled Sleep leave as
// TXExitScript, which ends the run as a success.
void TVetraScript::Ejecuta_Funcion_Script(const DString& nombre, TTokenCS& argumentos, TTokenCS& resultado) {
  (void)argumentos;
  const char* n = nombre.Texto();
  if (nombre == "RequiredVersion") {
    Comprueba_Num_Argumentos(1, n);
    const double v = Argumento_Real(0);
    // Versions are compared in whole hundredths. The small addend makes up for binary rounding:
    // 1.15 * 100 falls just under 115 and would truncate to 114, whereas 1.1501 * 100 truncates to
    // 115.
    const double requerida = std::trunc((v + 0.0001) * 100);
    if (double(Obten_Version_Programa()) < requerida)
      throw TXErrorScript("This VetraScript is designed for a newer version or Senderix");
  } else if (nombre == "GetVersion") {
    Comprueba_Num_Argumentos(0, n);
    resultado.Pon_Numero(Obten_Version_Programa());
  } else if (nombre == "CreateRandom") {
    Comprueba_Num_Argumentos(2, n);
    // Widened to 64 bits because the count of values, both ends included, may exceed 32 bits: 3 to
    // 7 gives 5, but the full int32 range gives 2^32. When nothing is drawn, r is 0 and the result
    // is a itself.
    const int64_t a = Argumento_Entero(0), b = Argumento_Entero(1);
    const int64_t rango = b - a + 1;
    // Aleatorio takes an int: a range beyond it (or reversed) draws nothing.
    const int r = rango > 0 && rango <= 0x7FFFFFFF ? Aleatorio(int(rango)) : 0;
    resultado.Pon_Numero(double(a + r));
  } else if (nombre == "SetProjection") {
    Comprueba_Num_Argumentos(2, n);
    const DString texto = Argumento_Texto(0);
    if (!proyeccion_) proyeccion_ = std::make_unique<TProyeccion>();
    DString error;
    if (!proyeccion_->Lee_Texto(texto.Texto(), error)) {
      // A text that cannot be read drops the whole projection, including one set by an earlier
      // call, so no half-read state remains. The next call starts from a new object.
      proyeccion_.reset();
      throw TXErrorScript(error);
    }
  } else if (nombre == "Sleep") {
    Comprueba_Num_Argumentos(1, n);
    const int32_t ms = Argumento_Entero(0);
    // In short steps: a cancelled run does not sleep on.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    // Each step is the time left or 50 ms, whichever is shorter: 120 ms is slept as roughly 50, 50
    // and 20. The steady clock keeps changes of the system time from altering the wait.
    for (auto ahora = std::chrono::steady_clock::now(); ahora < fin && !Monitor.Flag_Cancelado.load();
         ahora = std::chrono::steady_clock::now())
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(fin - ahora, std::chrono::milliseconds(50)));
    // Tested after the loop too, so even Sleep(0) or a negative time, which never enters it, stops
    // a cancelled run.
    if (Monitor.Flag_Cancelado.load()) throw TXExitScript();
  } else if (nombre == "ObjectAtPtr") {
    Comprueba_Num_Argumentos(1, n);
    const int32_t h = Argumento_Entero(0);
    // Objeto looks up a token, so the number is wrapped in a temporary one. Pon_Objeto only writes
    // the handle as text; the sign test comes before the lookup because -1 would otherwise be
    // sought as 4294967295.
    TTokenCS t;
    t.Pon_Objeto(uint32_t(h));
    if (h <= 0) throw TXErrorScript("Invalid object");
    TElementoGPS* e = Objeto(t);
    // Only elements the document holds (the viewer's own included).
    if (!Visor || !Visor->Contiene_Elemento(e)) throw TXErrorScript("Error, wrong ptr at ObjectAtPtr");
    Pon_Objeto(resultado, e);
  } else if (nombre == "Exit") {
    Comprueba_Num_Argumentos(0, n);
    throw TXExitScript();
  } else if (nombre == "Echo") {
    Comprueba_Num_Argumentos(1, n);
    DString texto = Argumento_Texto(0);
    // This view points into texto, so it must not be used once Expande_Referencia has changed that
    // string.
    const std::string_view s = texto.Vista();
    // A reference is one ASCII letter and then only digits, in braces: "{A12}" and "{b}" qualify,
    // "{}" and "{AB}" are echoed as written. The size test comes first because front, back and
    // s[1] need those characters to exist.
    bool referencia = s.size() >= 3 && s.front() == '{' && s.back() == '}' &&
                      ((s[1] >= 'A' && s[1] <= 'Z') || (s[1] >= 'a' && s[1] <= 'z'));
    for (size_t i = 2; referencia && i + 1 < s.size(); ++i)
      if (s[i] < '0' || s[i] > '9') referencia = false;
    if (referencia) Idioma_Def_GPS.Expande_Referencia(texto);
    // The text is appended exactly as it stands, with no line break added; a script that wants
    // separate lines must write its own.
    Texto_Salida.Anade(texto);
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}
