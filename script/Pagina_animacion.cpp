/*
 * Builds a self-contained HTML page that replays tracks over a map picture, and puts the images it
 * needs beside it. Genera fixes the page's folder, Texto_Pagina chooses the sampling and assembles
 * the text, and the fixed images are copied last. The sampling gives the tracks one common start,
 * step and number of samples, so that one index in the page's script means the same moment for all
 * of them. Positions are interpolated here and written as arrays; the script only steps through
 * them. Element ids, class names and function names are repeated in the tables, the markup and the
 * script, and must be changed together.
 */
#include "Pagina_animacion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Config_gps.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Texto_html.h"
#include "Vol_gps.h"

namespace {

// Upper limit of samples per track, which bounds the size of the page. With the usual step of 10
// seconds it is reached when the span exceeds 30000 seconds.
constexpr int32_t kMax_Muestras = 3000;
constexpr const char* kFin = "\r\n";
// The element lookups and element variables of the page end so.
constexpr const char* kFin_Invertido = "\n\r";

struct TReglaEstilo {
  const char* Selector;
  const char* Declaraciones;
};

// Splash, buttons, credit, picture and sprites depend on these rules for their first state: all
// but the splash start with display none, and the splash covers the page with the highest z-index
// until doInit hides it. The class names are also compared and assigned by the script, so a
// selector cannot be renamed here alone.
constexpr TReglaEstilo kEstilos[] = {
    {"body", "background-color:#ffffff; font-family:arial; font-size:12px;margin-top:15px; margin-left:10px; padding:0px;"},
    {".splash",
     "position:absolute;left:0px;top:0px;width:100%;height:100%;z-index:10;background-color:white; text-align:center; "
     "font-weight:bold; font-family:arial; font-size:12px;"},
    {".buttons",
     "position:absolute;left:10px;top:15px;width:700px;height:26px; background-color:white; "
     "filter:progid:DXImageTransform.Microsoft.Alpha(opacity=90); display:none; cursor:default;"},
    {".button", "width:20px;height:20px;margin:3px; float:left;"},
    {".buttonHover",
     "width:20px;height:20px;margin:3px; cursor:pointer; float:left; "
     "filter:progid:DXImageTransform.Microsoft.Alpha(opacity=70);"},
    {".buttonDisabled",
     "width:20px;height:20px;margin:4px; margin-right:2px; cursor:pointer; float:left; "
     "filter:progid:DXImageTransform.Microsoft.BasicImage(grayScale=1); "},
    {".buttonPressed",
     "width:20px;height:20px;margin:4px; margin-right:2px;cursor:pointer; float:left; "
     "filter:progid:DXImageTransform.Microsoft.BasicImage(grayScale=1);"},
    {".progressBar", "width:150px;height:19px; margin-top:3px; float:left; border:1px #84BD4A solid;"},
    {".progressBarGrip",
     "position:relative; left:2px; height:13px; width:7px; margin-top:2px; background-color:#84BD4A; border:1px "
     "white outset; z-index:1; cursor:pointer; font-size:0px;"},
    {".speed",
     "margin-top:3px;padding:0px;width:60px;height:18px;border:1px #84BD4A solid; font-size:10px; color:#84BD4A; "
     "margin-left:3px;"},
    {".loop", "color:#84BD4A;"},
    {".time",
     "border:1px #84BD4A solid; margin-top:3px; height:18px; width:180px; color:#066609; font-size:10px; "
     "margin-left:3px;"},
    {".cite", "position:absolute;bottom:0px;right:0px;font-size:12px; display:none;"},
    {".cite A", "text-decoration:none; color:#066609;"},
    {".cite A:hover", "text-decoration:underline; color:#066609;"},
    {".imagen", "z-index:0; display:none;"},
    {".tooltip",
     "position:absolute; border:1px black solid; font-size:10px; font-family:arial; background-color:#FFFFE1; "
     "color:black; height:12px; margin-top:5px; z-index:3; cursor:default; padding-left:2px; "
     "filter:progid:DXImageTransform.Microsoft.Shadow(color=gray,direction=135,strength=2);"},
    {".sprite", "position:absolute;left:0px;top:0px;display:none;z-index:2;"},
    {".nodesp", "position:absolute;left:0px;top:0px;display:none;z-index:1"},
    {".aterr", "position:absolute;left:0px;top:0px;display:none;z-index:1;"},
};

// One button of the player bar: its element id, the script function called on a click, its picture
// and its alternative text.
struct TBoton {
  const char* Id;
  const char* Manejador;
  const char* Imagen;
  const char* Alt;
};

// The order matters, because Texto_Pagina writes entries 0 and 1 before the progress bar and 2 to
// 7 after it, by index. A new entry needs that loop's bound raised, its handler in kFunciones, its
// lookup in doInit and its picture in kImagenes_Fijas.
constexpr TBoton kBotones[] = {
    {"btnFirst", "doFirst", "ico_first.gif", "Move to start"},
    {"btnRev", "doRev", "ico_rew.gif", "Rewind"},
    {"btnFf", "doFf", "ico_ff.gif", "Forward"},
    {"btnLast", "doLast", "ico_last.gif", "Move to end"},
    {"btnPlay", "doPlay", "ico_play.gif", "Start animation"},
    {"btnPause", "doPause", "ico_pause.gif", "Pause animation"},
    {"btnStop", "doStop", "ico_stop.gif", "Stop animation"},
    {"btnToggleLoop", "doToggleLoop", "ico_toggleloop.gif", "Set loop mode"},
};

// Global variables of the script, declared as null and filled by doInit when the page has loaded.
// Until then bPageLoaded is false and the player functions that draw return at once, so they do
// not touch a null element.
constexpr const char* kVariables_Elementos[] = {
    "divSplash", "divButtons", "divCite", "cmbSpeed", "chkLoop", "txtTime", "imgImagen", "btnFirst", "btnRev",
    "btnFf", "btnLast", "btnPlay", "btnPause", "btnStop", "btnToggleLoop", "divProgressBar", "divProgressBarGrip",
};

// The player's functions, in page order; their lines end with CR LF.
constexpr const char* kFunciones[] = {
    "function doInit() {",
    "\tdivSplash = document.getElementById(\"divSplash\");",
    "\tdivButtons = document.getElementById(\"divButtons\");",
    "\tdivCite = document.getElementById(\"divCite\");",
    "\tcmbSpeed = document.getElementById(\"cmbSpeed\");",
    "\tchkLoop = document.getElementById(\"chkLoop\");",
    "\ttxtTime = document.getElementById(\"txtTime\");",
    "\timgImagen = document.getElementById(\"imgImagen\");",
    "\tbtnFirst = document.getElementById(\"btnFirst\");",
    "\tbtnRev = document.getElementById(\"btnRev\");",
    "\tbtnFf = document.getElementById(\"btnFf\");",
    "\tbtnLast = document.getElementById(\"btnLast\");",
    "\tbtnPlay = document.getElementById(\"btnPlay\");",
    "\tbtnPause = document.getElementById(\"btnPause\");",
    "\tbtnStop = document.getElementById(\"btnStop\");",
    "\tbtnToggleLoop = document.getElementById(\"btnToggleLoop\");",
    "\tdivProgressBar = document.getElementById(\"divProgressBar\");",
    "\tdivProgressBarGrip = document.getElementById(\"divProgressBarGrip\");",
    "\tcmbSpeed.remove(0);",
    "\tfor (var i=50; i>=-50; i--) {",
    "\t\tvar opt = document.createElement(\"option\");",
    "\t\topt.value = i;",
    "\t\topt.text = i;",
    "\t\tif (i == iSpeed) opt.selected = true;",
    "\t\tcmbSpeed.options.add(opt);",
    "\t}",
    "\tdivSplash.style.display = \"none\";",
    "\tdivButtons.style.display = \"inline\";",
    "\tdivCite.style.display = \"inline\";",
    "\timgImagen.style.display = \"inline\";",
    "\tbPageLoaded = true;",
    "\tcmbSpeed.focus();",
    "\tdoPlay();",
    "}",
    "function doChangeSpeed(value) {",
    "\tif (!bPageLoaded) return;",
    "\tiSpeed = parseInt(value);",
    "}",
    "function doFirst() {",
    "\tif (!bPageLoaded) return;",
    "\tiCurrentSample = 0;",
    "\tdoShowSprites(false);",
    "}",
    "function doRev() {",
    "\tif (!bPageLoaded) return;",
    "\tiCurrentSample -= 10;",
    "\tdoShowSprites(false);",
    "}",
    "function doFf() {",
    "\tif (!bPageLoaded) return;",
    "\tiCurrentSample += 10;",
    "\tdoShowSprites(false);",
    "}",
    "function doLast() {",
    "\tif (!bPageLoaded) return;",
    "\tiCurrentSample = iSamplesPerTrack - 1;",
    "\tdoShowSprites(false);",
    "}",
    "function doPlay() {",
    "\tif (!bPageLoaded) return;",
    "\tif (iCurrentSample == iSamplesPerTrack) iCurrentSample = 0;",
    "\tbAnimationStarted = true;",
    "\tbtnPlay.style.display = \"none\";",
    "\tbtnPause.style.display = \"inline\";",
    "\tbtnStop.className = \"button\";",
    "\tdoShowSprites(bAnimationStarted);",
    "}",
    "function doStop() {",
    "\tif (!bPageLoaded) return;",
    "\tiCurrentSample = 0;",
    "\tbAnimationStarted = false;",
    "\tbtnPlay.style.display = \"inline\";",
    "\tbtnPause.style.display = \"none\";",
    "\tbtnStop.className = \"buttonDisabled\";",
    "\tdoShowSprites(bAnimationStarted);",
    "}",
    "function doPause() {",
    "\tif (!bPageLoaded) return;",
    "\tbAnimationStarted = false;",
    "\tbtnPlay.style.display = \"inline\";",
    "\tbtnPause.style.display = \"none\";",
    "\tdoShowSprites(bAnimationStarted);",
    "}",
    "function doToggleLoop() {",
    "\tbLoop = !bLoop;",
    "\tif (btnToggleLoop == null) return;",
    "\tif (!bLoop) {",
    "\t\tbtnToggleLoop.className = \"button\";",
    "\t\tbtnToggleLoop.alt = \"Set loop mode\";",
    "\t} else {",
    "\t\tbtnToggleLoop.className = \"buttonPressed\";",
    "\t\tbtnToggleLoop.alt = \"Set normal mode\";",
    "\t}",
    "}",
    "function doProgressBarGripMouseDown(event) {",
    "    if (event != null) bProgressBarGridMove = true;",
    "}",
    "function doProgressBarClick(event) {",
    "    if (event == null || !bPageLoaded) return;",
    "    var xInit = getAbsoluteLeft(divProgressBar) + 2;",
    "    var xEnd = xInit + divProgressBar.scrollWidth - 15;",
    "    iCurrentSample = parseInt(iSamplesPerTrack * (event.clientX - xInit) / (xEnd - xInit)) - 30;",
    "    doShowSprites(false);",
    "}",
    "function doProgressBarMouseMove(event) {",
    "    if (event != null && bProgressBarGridMove) doProgressBarClick(event);",
    "}",
    "function doProgressBarMouseUp() {",
    "    bProgressBarGridMove = false;",
    "}",
    "function doShowSprites(bSetTimeout) {",
    "\tif (!bPageLoaded) return;",
    "\tif (iCurrentSample < 0) {",
    "\t\tif (bProgressBarGridMove) return;",
    "\t\tif (bLoop) {",
    "\t\t\tiCurrentSample = iSamplesPerTrack - 1;",
    "\t\t} else {",
    "\t\t\tdoStop();",
    "\t\t\treturn;",
    "\t\t}",
    "\t}",
    "\tif (iCurrentSample >= iSamplesPerTrack) {",
    "\t\tif (bProgressBarGridMove) return;",
    "\t\tif (bLoop) {",
    "\t\t\tiCurrentSample = 0;",
    "\t\t} else {",
    "\t\t\tbAnimationStarted = false;",
    "\t\t\tbtnPlay.style.display = \"inline\";",
    "\t\t\tbtnPause.style.display = \"none\";",
    "\t\t\tbtnStop.className = \"buttonDisabled\";",
    "\t\t\treturn;",
    "\t\t}",
    "\t}",
    "\tfor (var i=0; i<iTracks; i++) {",
    "\t\tvar px = x[i][iCurrentSample];",
    "\t\tvar py = y[i][iCurrentSample];",
    "\t\tsp[i].style.display = (px < 0) ? \"none\" : \"inline\";",
    "\t\tsp[i].style.left = (px - despX[i]) + \"px\";",
    "\t\tsp[i].style.top = (py - despY[i]) + \"px\";",
    "\t\ttooltipArray[i].style.display = \"inline\";",
    "\t\ttooltipArray[i].style.left = (px + sp[i].scrollWidth/2 - despX[i]/2 - tooltipArray[i].scrollWidth/2) + \"px\";",
    "\t\ttooltipArray[i].style.top = (py + sp[i].scrollHeight - despY[i]) + \"px\";",
    "\t\ttooltipArray[i].style.display = sp[i].style.display;",
    "\t}",
    "\tdoShowProgressBar();",
    "\tif (bSetTimeout) setTimeout(doShowNextSprites, getDelayBetweenSamples());",
    "}",
    "function doShowNextSprites() {",
    "\tif (iSpeed > 0) iCurrentSample++;",
    "\telse if (iSpeed < 0) iCurrentSample--;",
    "\tdoShowSprites(bAnimationStarted);",
    "}",
    "function doShowProgressBar() {",
    "    if (!bPageLoaded) return;",
    "    divProgressBarGrip.style.left = (2 + parseInt((divProgressBar.scrollWidth - 15) * iCurrentSample / "
    "iSamplesPerTrack)) + \"px\";",
    "    var sTime = new Date(iMillisecondsFirstSample + iCurrentSample * iMillisecondsBetweenSamples).toGMTString();",
    "    txtTime.value = sTime.replace(/UTC/g, \"\").replace(/GMT/g, \"\");",
    "}",
    "function getDelayBetweenSamples() {",
    "    if (iSpeed == 0) return 0;",
    "    return Math.abs(iMillisecondsBetweenSamples / iSpeed);",
    "}",
    "function getAbsoluteLeft(refObj) {",
    "    var iLeft = 0;",
    "    while (refObj != null) {",
    "        iLeft += refObj.offsetLeft;",
    "        refObj = refObj.offsetParent;",
    "    }",
    "    return iLeft;",
    "}",
    "function getAbsoluteTop(refObj) {",
    "    var iTop = 0;",
    "    while (refObj != null) {",
    "        iTop += refObj.offsetTop;",
    "        refObj = refObj.offsetParent;",
    "    }",
    "    return iTop;",
    "}",
};

// Seconds since 1970 of each point's time, for the sampling.
std::vector<double> Segundos_Puntos(const TVolAnimacioWeb& vol) {
  // The result is indexed from 0 whatever the first index of Puntos is; Punto makes the same shift
  // in the other direction, so s[i] and Punto(vol, i) belong together.
  std::vector<double> s;
  s.reserve(size_t(vol.Puntos.Num_Elems()));
  const int primero = vol.Puntos.Primer_Indice();
  for (int i = primero; i < primero + vol.Puntos.Num_Elems(); ++i) s.push_back(vol.Puntos.Elem_Const(i).Hora.Segundos());
  return s;
}

const TPuntAnimacioWeb& Punto(const TVolAnimacioWeb& vol, size_t i) {
  return vol.Puntos.Elem_Const(vol.Puntos.Primer_Indice() + int(i));
}

// The position at t; p is where the search for the point at or after t
// starts (1 at first), kept for the next, later t.
void Posicion(const TVolAnimacioWeb& vol, const std::vector<double>& s, double t, size_t& p, int32_t& x,
              int32_t& y) {
  // The pair -1, -1 means that the track has no position at t. It stays when there are fewer than
  // two points or t lies outside the track's times; the script hides a sprite whose x is negative.
  x = y = -1;
  const size_t n = s.size();
  if (n < 2 || t < s.front() || t > s.back()) return;
  // The search below wants a point strictly before t, which the first point's own time does not
  // have, so that case is answered here.
  if (t == s.front()) {
    x = Punto(vol, 0).X;
    y = Punto(vol, 0).Y;
    return;
  }
  // p only moves forward, so a caller that keeps it must ask for times that do not decrease. The
  // strict comparison on the left skips pairs of points with equal times, and the divisor below is
  // therefore above zero.
  if (p < 1) p = 1;
  while (p < n && !(s[p - 1] < t && s[p] >= t)) ++p;
  // Reached when no pair of neighbours encloses t, as can happen if the times are not in ascending
  // order; the position then stays at -1.
  if (p >= n) return;
  const TPuntAnimacioWeb& a = Punto(vol, p - 1);
  const TPuntAnimacioWeb& b = Punto(vol, p);
  // Linear interpolation, cut to whole pixels. Between seconds 100 and 110 with X going from 20 to
  // 30, t = 104 gives f = 0.4 and x = 24.
  const double f = (t - s[p - 1]) / (s[p] - s[p - 1]);
  x = int32_t(a.X + f * (b.X - a.X));
  y = int32_t(a.Y + f * (b.Y - a.Y));
}

void Linea(std::string& pagina, const std::string& texto, const char* fin = kFin) {
  pagina += texto;
  pagina += fin;
}

// Text of the program (UTF-8) for the ISO-8859-1 page, escaped for HTML.
std::string Html(const char* texto) {
  // Escaping comes first, while the text is still UTF-8; the conversion then matches the charset
  // that the page declares in its head.
  std::string t;
  Anade_Escapado_Html(t, texto);
  return Html_Latin1(t);
}

// The mouse handlers change the class only from button to buttonHover and back. A button that the
// script has set to buttonDisabled or buttonPressed therefore keeps that look when the mouse
// passes over it.
std::string Linea_Boton(const TBoton& b) {
  std::string t = std::string("\t<img id=\"") + b.Id + "\" onclick=\"" + b.Manejador + "();\" src=\"" + b.Imagen +
                  "\" class=\"button\" onmouseover=\"if (this.className!='button') return; "
                  "this.className='buttonHover';\" onmouseout=\"if (this.className!='buttonHover') return; "
                  "this.className='button';\" alt=\"" +
                  b.Alt + "\"";
  if (std::string(b.Id) == "btnPause") t += " style=\"margin:4px;margin-right:2px;\"";
  return t + ">";
}

// Writes one track's values as a script array, for example x[0] = new Array (24,24,31,-1);
void Linea_Array(std::string& pagina, const char* nombre, int i, const std::vector<int32_t>& valores) {
  std::string t = std::string(nombre) + "[" + std::to_string(i) + "] = new Array (";
  for (int32_t v : valores) t += std::to_string(v) + ",";
  // The closing -1 takes the place after the last comma. It also guarantees more than one
  // argument, since a lone number given to Array would be taken as a length. The player does not
  // reach it, because its index stays below iSamplesPerTrack.
  Linea(pagina, t + "-1);");
}

// An 8-bit copy of an image of more colours: its own colours when they fit
// a palette, else the 256 colours of 3 bits red, 3 green and 2 blue.
bool A_8_Bits(const TDibIG& origen, TDibIGformat& destino) {
  // The exact palette is tried first; the fixed palette below loses colour detail and serves only
  // when this fails.
  if (destino.Reduce_a_Paleta(origen)) return true;
  uint32_t paleta[256];
  for (uint32_t i = 0; i < 256; ++i) {
    // Spreads each field over the range 0 to 255. Entry 204 has red 6, green 3 and blue 0, which
    // gives 218, 109 and 0.
    const uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
    paleta[i] = b | g << 8 | r << 16;
  }
  const int w = origen.Ancho(), h = origen.Alto();
  // The height is passed with its sign while the loops use the plain height, so the copy is
  // created with the same sign of height as the source.
  if (!destino.Crea_Con_Paleta(w, origen.Alto_Con_Signo(), 8, 256, paleta, true)) return false;
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      const TColorIG c = origen.Get_Pixel(xx, yy);
      // Must pack the bits just as the palette loop unpacks them. The colour 200, 100, 50 becomes
      // 6, 3 and 0, so 192 + 12 + 0 = 204; the largest index is 255.
      destino.Pon_Indice(xx, yy, (c.GetR() >> 5) << 5 | (c.GetG() >> 5) << 2 | c.GetB() >> 6);
    }
  return true;
}

// A name without a folder that is not found as it is: the flight icons' folder.
TStringNomFitx Icono_En_Carpeta(const DString& nombre) {
  TStringNomFitx f(nombre);
  // An empty name, an existing file and a name that carries a folder are returned as they are;
  // only a bare name that was not found is looked up in the icons' folder.
  if (f.Es_Vacio() || f.Existe() || !f.Directorio().Es_Vacia()) return f;
  TStringNomFitx en_carpeta;
  en_carpeta.Compone(Carpeta_Iconos_Vuelo().Texto(), nombre.Texto());
  // When the icon is in neither place the original name is returned, so the caller notices it when
  // reading fails.
  return en_carpeta.Existe() ? en_carpeta : f;
}

}  // namespace

// Copied beside the page by Copia_Imagenes. The list has to cover the pictures of kBotones, the
// two markers nod.gif and att.gif, and p1.gif, which Crea_Imagen_Piloto gives as the sprite when
// it cannot write one.
const char* const TPaginaAnimacion::kImagenes_Fijas[11] = {
    "p1.gif",        "nod.gif",      "att.gif",     "ico_ff.gif",  "ico_first.gif",     "ico_last.gif",
    "ico_pause.gif", "ico_play.gif", "ico_rew.gif", "ico_stop.gif", "ico_toggleloop.gif"};

// Takes over only the track's name and icon file; the points are not filled here.
TVolAnimacioWeb::TVolAnimacioWeb(const TVolGPS& track) {
  Nombre.Asigna(track.Nombre_Track());
  Icono = track.Fichero_Icono;
}

// Answers for a single moment, in any order of calls, because the search starts again at the first
// pair. It converts the times of all points on each call, so a series of samples is better made
// with Escribe_Posiciones.
void TVolAnimacioWeb::Posicion_En(const TTemps& t, int32_t& x, int32_t& y) const {
  size_t p = 1;
  Posicion(*this, Segundos_Puntos(*this), t.Segundos(), p, x, y);
}

// Fills x and y with muestras + 1 values each: sample k, taken at inicio + k * paso, goes to index
// k + 1, and index 0 repeats the first position found. The times are converted once and p is kept
// between samples, so the points are walked through only once.
void TVolAnimacioWeb::Escribe_Posiciones(double inicio, int32_t paso, int32_t muestras, std::vector<int32_t>& x,
                                         std::vector<int32_t>& y) const {
  const std::vector<double> s = Segundos_Puntos(*this);
  // Everything starts as -1, so a track that is never found in the sampled time stays hidden. A
  // negative number of samples is treated as 0 and leaves one element.
  x.assign(size_t(std::max(0, muestras)) + 1, -1);
  y.assign(x.size(), -1);
  size_t p = 1;
  bool visto = false;
  for (int32_t k = 0; k < muestras; ++k) {
    Posicion(*this, s, inicio + double(k) * paso, p, x[size_t(k) + 1], y[size_t(k) + 1]);
    // Index 0 is what the player shows at its first sample. If a track first has a position at k =
    // 3, x[4] is copied to x[0], and its sprite is already visible at its starting place when the
    // animation begins.
    if (!visto && x[size_t(k) + 1] != -1) {
      visto = true;
      x[0] = x[size_t(k) + 1];
      y[0] = y[size_t(k) + 1];
    }
  }
}

// Only the file name is kept, without its folder, so the page looks for the map picture beside
// itself. A null pointer gives an empty name.
void TPaginaAnimacion::Asigna_Imagen_Mapa(const char* fichero) {
  Imagen_Mapa.Copia(TStringNomFitx(fichero ? fichero : "").Nombre());
}

// Finds the earliest start and the latest end among the usable tracks and divides that span into
// samples. Tracks from second 1000 to 4000 and from 2000 to 9000 give a span of 8000 and 800
// samples of 10 seconds.
void TPaginaAnimacion::Calcula_Muestreo() {
  // Results of an earlier call are reset first, because the early return below leaves them as set
  // here: with no samples.
  Segundos_Entre_Muestras = 10;
  Muestras_Por_Vol = 0;
  Inicio = TTemps();
  bool hay = false;
  double inicio = 0, fin = 0;
  for (int i = Vols.Primer_Indice(); i < Vols.Primer_Indice() + Vols.Num_Elems(); ++i) {
    if (!Vols.Existe(i)) continue;
    const VectorP<TPuntAnimacioWeb>& p = Vols.Elem_Const(i).Puntos;
    // A track needs at least three points to influence the common time range.
    if (p.Num_Elems() <= 2) continue;
    const TTemps& primero = p.Elem_Const(p.Primer_Indice()).Hora;
    const TTemps& ultimo = p.Elem_Const(p.Primer_Indice() + p.Num_Elems() - 1).Hora;
    // A track without times cannot be placed in time.
    if (primero.Es_Nulo() || ultimo.Es_Nulo()) continue;
    // Inicio and inicio hold the same moment, as a time and as seconds, and have to change
    // together; hay makes the first usable track set both ends.
    if (!hay || primero.Menor(Inicio)) {
      Inicio = primero;
      inicio = primero.Segundos();
    }
    if (!hay || ultimo.Segundos() > fin) fin = ultimo.Segundos();
    hay = true;
  }
  // Also catches a span of zero, which would give no step between samples.
  if (!hay || fin <= inicio) return;
  const double span = fin - inicio;
  const double muestras = span / Segundos_Entre_Muestras;
  if (muestras > kMax_Muestras) {
    Muestras_Por_Vol = kMax_Muestras;
    // Keeps the number of samples at the limit and lengthens the step instead: a span of 36000
    // seconds would need 3600 samples, so it gets 3000 of 12 seconds.
    Segundos_Entre_Muestras = int32_t(span / kMax_Muestras);
  } else {
    // Rounded down: 7205 seconds give 720 samples. A span shorter than 10 seconds gives none, and
    // Texto_Pagina then leaves the tracks out.
    Muestras_Por_Vol = int32_t(muestras);
  }
}

// Returns the file name to use in the page for track i, an index in the numbering of Vols, and
// writes that sprite in the page's folder. Every failure falls back to p1.gif instead of stopping
// the page.
std::string TPaginaAnimacion::Crea_Imagen_Piloto(int i) {
  std::string direccion = "p1.gif";
  // Only a page being written gets sprites beside it.
  if (Fichero_Pagina.Es_Vacio()) return direccion;
  // Without a configuration the default icon is empty, so a track without an icon of its own gets
  // p1.gif.
  const DString defecto = config ? config->Nom_Icono_Volando.Copia() : DString();
  const TVolAnimacioWeb& vol = Vols.Elem_Const(i);
  const TStringNomFitx fuente = Icono_En_Carpeta(vol.Icono.Es_Vacio() ? defecto : vol.Icono.Cadena);
  if (fuente.Es_Vacio()) return direccion;
  // The sprite takes the icon's name with a .gif ending in lower case: Glider.BMP becomes
  // glider.gif. Tracks with the same icon therefore refer to one file.
  DString nombre = fuente.Nombre_Sin_Extension();
  nombre.Anade_Texto(".gif");
  // Folders here are case-sensitive: only the name is turned to lower case.
  nombre.Minusculas(true);
  TStringNomFitx destino;
  destino.Compone(Fichero_Pagina.Directorio().Texto(), nombre.Texto());
  TDibIGformat imagen;
  DString error;
  // If the track's icon cannot be read, the default icon's picture is used, but it is still
  // written under the name derived from the track's icon.
  if (!imagen.Lee(fuente.Texto(), error)) {
    imagen.Libera();
    const TStringNomFitx otra = Icono_En_Carpeta(defecto);
    if (otra.Es_Vacio() || !imagen.Lee(otra.Texto(), error)) return direccion;
  }
  TDibIGformat ocho;
  TDibIGformat* grabar = &imagen;
  // A GIF holds at most 256 colours, so deeper images are reduced into a second image first;
  // grabar points to whichever of the two is to be written.
  if (imagen.Bits_Por_Pixel() > 8) {
    if (!A_8_Bits(imagen, ocho)) return direccion;
    grabar = &ocho;
  }
  // The page gets the new name only after the file has been written; otherwise it keeps the
  // fallback.
  if (grabar->Graba(destino.Texto(), error)) direccion = nombre.Texto();
  return direccion;
}

std::string TPaginaAnimacion::Carpeta_Imagenes_Fijas() { return plat::Program_Folder() + "/symbols/web"; }

// Copies one fixed image to the page's folder, so Fichero_Pagina must be set before. Each cause of
// failure has its own message: no folder, a missing source, or a failed copy with the system's
// error code.
bool TPaginaAnimacion::Copia_Imagen(const char* nombre, DString& error) {
  const DString carpeta = Fichero_Pagina.Directorio();
  if (carpeta.Es_Vacia()) {
    error = Idioma_DorodEDE.Texto(245);
    return false;
  }
  std::string destino = carpeta.Texto();
  // The folder is known not to be empty here, so back() is valid. Either kind of slash at the end
  // is accepted.
  if (destino.back() != '/' && destino.back() != '\\') destino += '/';
  destino += nombre;
  const std::string fuente = Carpeta_Imagenes_Fijas() + "/" + nombre;
  if (!TStringNomFitx(fuente).Existe()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(246), fuente);
    return false;
  }
  // When the page is written into the folder of the fixed images themselves, the file is already
  // in its place.
  if (fuente == destino) return true;
  // Cleared so that a code left by some earlier call is not reported as the cause of this copy's
  // failure.
  errno = 0;
  std::ifstream f(fuente, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad() || !Graba_Pagina_Segura(destino.c_str(), bytes)) {
    // Saved before the message is built, since later calls may change errno.
    const unsigned codigo = unsigned(errno);
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(247), fuente, destino, int(codigo));
    return false;
  }
  return true;
}

// Stops at the first image that fails, leaving its message in error; images copied before it stay
// on disk.
bool TPaginaAnimacion::Copia_Imagenes(DString& error) {
  for (const char* nombre : kImagenes_Fijas)
    if (!Copia_Imagen(nombre, error)) return false;
  return true;
}

// Returns the whole page as text, but also has effects: it renews the sampling members and, when
// Fichero_Pagina is set, writes the sprites through Crea_Imagen_Piloto.
std::string TPaginaAnimacion::Texto_Pagina() {
  // Has to come first: the number of tracks, the variables and the positions below all use the
  // start, step and count that it sets.
  Calcula_Muestreo();
  // Without samples there is nothing to move: the page shows the map alone.
  const int num_vols = Muestras_Por_Vol > 0 ? Vols.Num_Elems() : 0;
  std::string p;
  // An estimate to avoid repeated growth, with 10 bytes per sample and 600 per track for the
  // markup; the text may still exceed it.
  p.reserve(4096 + size_t(num_vols) * (size_t(Muestras_Por_Vol) * 10 + 600));
  // 1. Head.
  Linea(p, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
           "\"http://www.w3.org/TR/html4/loose.dtd\">");
  Linea(p, "<html>");
  Linea(p, "<head>");
  Linea(p, "\t<title>Senderix</title>");
  Linea(p, "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
  Linea(p, "\t<meta http-equiv=\"imagetoolbar\" content=\"no\" >");
  Linea(p, "\t<style type=\"text/css\">");
  for (const TReglaEstilo& r : kEstilos) Linea(p, std::string("\t\t") + r.Selector + " {" + r.Declaraciones + "}");
  Linea(p, "\t</style>");
  Linea(p, "</head>");
  Linea(p, "<body onload=\"doInit();\" onmouseup=\"try{doProgressBarMouseUp(event)}catch(e){}\" "
           "onmousemove=\"try{doProgressBarMouseMove(event)}catch(E){}\">");
  // 2. Splash.
  Linea(p, "<div id=\"divSplash\" class=\"splash\">");
  Linea(p, " <br>");
  Linea(p, "\tLoading data, please wait ...");
  Linea(p, "</div>");
  // 3. Player bar.
  Linea(p, "<div id=\"divButtons\" class=\"buttons\">");
  Linea(p, Linea_Boton(kBotones[0]));
  Linea(p, Linea_Boton(kBotones[1]));
  Linea(p, "\t<div id=\"divProgressBar\" class=\"progressBar\" onclick=\"doProgressBarClick(event)\">");
  Linea(p, "\t\t<div id=\"divProgressBarGrip\" class=\"progressBarGrip\" "
           "onmousedown=\"doProgressBarGripMouseDown(event)\" ></div>");
  Linea(p, "\t</div>");
  for (int b = 2; b < 8; ++b) Linea(p, Linea_Boton(kBotones[b]));
  Linea(p, "\t&nbsp;Speed:<select id=\"cmbSpeed\" class=\"speed\" onchange=\"doChangeSpeed(this.value)\" >");
  Linea(p, "\t<option value=></option>\t</select>");
  Linea(p, "\t&nbsp;Time:<input type=\"text\" id=\"txtTime\" class=\"time\" readonly>");
  Linea(p, "</div>");
  // 4. Credit.
  const std::string web = Html(Web_Autor.c_str());
  Linea(p, "<div id=\"divCite\" class=\"cite\">");
  Linea(p, "\t<cite>Powered by <a href=\"" + web + "\" target=\"_blank\">Senderix</a></cite>");
  // Adds the slash between address and file name only if the address does not already end in one.
  Linea(p, "\t<img src=\"" + web + (web.empty() || web.back() != '/' ? "/" : "") +
               "senderixWEB.png\" width=\"153\" height=\"26\" alt=\"Senderix\">");
  Linea(p, "</div>");
  // 5. Map picture.
  Linea(p, "   <!-- //track specific map -->");
  Linea(p, "        <img id=\"imgImagen\" class=\"imagen\" src=\"" + Html(Imagen_Mapa.Texto()) +
               "\" border=\"0\" alt=\"\">");
  Linea(p, "");
  // 6. Per track: sprite, the two markers and the label.
  for (int i = 0; i < num_vols; ++i) {
    const std::string n = std::to_string(i);
    // The page numbers its tracks from 0, while Vols may start at another index, so the first
    // index is added for each access and n is used only in ids.
    const std::string sprite = Html(Crea_Imagen_Piloto(Vols.Primer_Indice() + i).c_str());
    Linea(p, "   <!-- //track specific pilot " + n + " -->");
    Linea(p, "        <img id=\"sprite" + n + "\"  class=\"sprite\" src=\"" + sprite +
                 "\" height=\"32\" width=\"37\" alt=\"\">");
    Linea(p, "        <img id=\"nodesp" + n + "\"  class=\"nodesp\" src=\"nod.gif\" height=\"32\" width=\"37\" alt=\"\">");
    Linea(p, "        <img id=\"aterr" + n + "\"  class=\"aterr\" src=\"att.gif\" height=\"32\" width=\"37\" alt=\"\">");
    Linea(p, "<div id=\"tooltip" + n + "\" class=\"tooltip\"> " +
                 Html(Vols.Elem_Const(Vols.Primer_Indice() + i).Nombre.Texto()) + " </div>");
  }
  // 7. Script start.
  Linea(p, "<script language=\"javascript\" type=\"text/javascript\">");
  Linea(p, "<!--");
  Linea(p, "");
  // 8. Variables.
  const char* especifico = ";           // track specific";
  char primera[64];
  // The script's dates count in milliseconds since 1970, hence the factor of 1000. Without a start
  // time the value is 0.0.
  std::snprintf(primera, sizeof primera, "%.1lf", Inicio.Es_Nulo() ? 0.0 : Inicio.Segundos() * 1000.0);
  Linea(p, "    //track variables");
  for (const char* v : {"var bPageLoaded = false;", "var bAnimationStarted = false;",
                        "var bProgressBarGridMove = false;", "var bLoop = false;", "var iCurrentSample = 0;",
                        "var iSpeed = 20;"})
    Linea(p, std::string("   ") + v);
  Linea(p, std::string("   var iMillisecondsFirstSample = ") + primera + especifico);
  // Widened to 64 bits before multiplying, so a long step does not overflow. A step of 10 seconds
  // becomes 10000, and at the initial speed of 20 the player waits 10000 / 20 = 500 milliseconds
  // between samples.
  Linea(p, "   var iMillisecondsBetweenSamples = " + std::to_string(int64_t(Segundos_Entre_Muestras) * 1000) +
               especifico);
  Linea(p, "   var iSamplesPerTrack =" + std::to_string(Muestras_Por_Vol) + especifico);
  Linea(p, "   var iTracks = " + std::to_string(num_vols) + especifico);
  // 9. Arrays.
  for (const char* a : {"x", "y", "despX", "despY", "sp", "spd", "spa", "tooltipArray"})
    Linea(p, std::string("var ") + a + " = new Array ();");
  // 10. Positions.
  const double inicio = Inicio.Es_Nulo() ? 0.0 : Inicio.Segundos();
  // Reused for every track; Escribe_Posiciones assigns both vectors anew, so nothing is carried
  // over from the previous one.
  std::vector<int32_t> xs, ys;
  for (int i = 0; i < num_vols; ++i) {
    // Uses the same start and step as the variables written above, which keeps the positions on
    // the time scale that the player uses for its clock.
    Vols.Elem_Const(Vols.Primer_Indice() + i).Escribe_Posiciones(inicio, Segundos_Entre_Muestras, Muestras_Por_Vol,
                                                                  xs, ys);
    Linea_Array(p, "x", i, xs);
    Linea_Array(p, "y", i, ys);
  }
  // 11. Sprite offsets.
  for (int i = 0; i < num_vols; ++i) {
    // The script subtracts these from the position, so the point of the sprite 8 pixels from its
    // left and 4 from its top lies on the track. A position of 100, 50 places the image at 92, 46.
    Linea(p, "despX[" + std::to_string(i) + "] = 8;");
    Linea(p, "despY[" + std::to_string(i) + "] = 4;");
  }
  // 12. Element lookups; 13. element variables.
  for (const char* cuerpo : {"\tsp[i] = document.getElementById(\"sprite\" + i);",
                             "   spd[i] = document.getElementById(\"nodesp\" + i);",
                             "\tspa[i] = document.getElementById(\"aterr\" + i);",
                             "\ttooltipArray[i] = document.getElementById(\"tooltip\" + i);"}) {
    // These loops run while the page is being read, not on load. They find their elements because
    // the script comes after the sprites, markers and labels in the body.
    Linea(p, "for (var i=0; i<iTracks; i++) {", kFin_Invertido);
    Linea(p, cuerpo, kFin_Invertido);
    Linea(p, "}", kFin_Invertido);
  }
  for (const char* v : kVariables_Elementos) Linea(p, std::string("var ") + v + " = null;", kFin_Invertido);
  // 14. Functions; 15. end.
  for (const char* l : kFunciones) Linea(p, l);
  // The first line closes the HTML comment opened at the start of the script; its slashes make the
  // script itself ignore it.
  for (const char* l : {"// -->", "</script>", "</body>", "</html>"}) Linea(p, l);
  return p;
}

bool TPaginaAnimacion::Genera(const char* fichero, DString& error) {
  // Set before the text is built, because the sprites and the fixed images are written to this
  // file's folder.
  Fichero_Pagina.Asigna(fichero ? fichero : "");
  // The sprites are already on disk at this point, since the text is built before it is written;
  // they remain if writing the page fails.
  if (!Graba_Pagina_Segura(fichero, Texto_Pagina())) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero ? fichero : "");
    return false;
  }
  // A failure here returns false although the page itself has been written and stays.
  return Copia_Imagenes(error);
}
