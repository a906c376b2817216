/*
 * A dialog that lists downloadable maps for an area and returns the file the user fetched. Ejecuta
 * sets the area and the starting step and runs it modally; the first show calls FormActivate, and
 * BotSiguienteClick leads from the info page through a readme to the catalogue grid. Paso holds
 * the step reached. Each filled row stores its catalogue index in the first cell, and painter and
 * handlers reach the entry through Mapa_Fila. Descarga_Mapa keeps the resulting file name and
 * closes the dialog.
 */
#include "Unit_form_descargador_2005.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Descarga_mapa.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Unit_form_esperar_url.h"
#include "Unit_form_fuente.h"
#include "Unit_form_pregunta_texto.h"

namespace {

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Column 0 draws the entry's icon, scaled into the cell as the catalogue
// asks; column 5 the address underlined in blue.
class TDelegadoMapas : public QStyledItemDelegate {
 public:
  explicit TDelegadoMapas(TForm_Descargador_2005* form) : QStyledItemDelegate(form), form_(form) {}

  // Draws the whole cell itself without calling the base class, so background, selection colour
  // and text all have to be handled here.
  void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const bool seleccionada = opcion.state & QStyle::State_Selected;
    const QColor fondo = seleccionada ? opcion.palette.highlight().color() : QColor(Qt::white);
    p->fillRect(opcion.rect, fondo);
    const TMapaDownload* mapa = form_->Mapa_Fila(indice.row());
    if (indice.column() == 0) {
      // The grid keeps one row even when the list is empty, so a row may have no entry behind it.
      if (!mapa || !mapa->Icono) return;
      int ancho = 0, alto = 0;
      std::vector<uint32_t> pixeles;
      if (!mapa->Icono->Pixeles_ARGB(ancho, alto, pixeles)) return;
      // QImage uses the vector's memory without copying it, so pixeles must live until drawImage
      // is done.
      const QImage imagen(reinterpret_cast<const uchar*>(pixeles.data()), ancho, alto, ancho * 4,
                          QImage::Format_ARGB32);
      const QRect espacio = opcion.rect.adjusted(1, 1, -1, -1);
      // An icon taller than the cell shrinks to its height and keeps its proportions: 128 x 64 in
      // a space 32 high becomes 64 x 32. A lower one keeps its size.
      QRect destino;
      if (alto > espacio.height())
        destino = QRect(espacio.left(), espacio.top(), ancho * espacio.height() / alto, espacio.height());
      else
        destino = QRect(espacio.left() + 1, espacio.top() + 1, ancho, alto);
      if (ancho < espacio.width()) destino.translate((espacio.width() - ancho) / 2, 0);
      p->setRenderHint(QPainter::SmoothPixmapTransform);
      p->drawImage(destino, imagen);
      return;
    }
    const QString texto = indice.data().toString();
    p->setPen(seleccionada ? opcion.palette.highlightedText().color() : QColor(Qt::black));
    // The description alone wraps, starting at the top of the cell; the other texts stay on one
    // line, centred vertically.
    if (indice.column() == 3) {
      p->drawText(opcion.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto);
      return;
    }
    QFont fuente = opcion.font;
    if (indice.column() == 5) {
      fuente = QFont("Arial");
      fuente.setPixelSize(14);
      fuente.setUnderline(true);
      if (!seleccionada) p->setPen(QColor(Qt::blue));
    }
    p->setFont(fuente);
    p->drawText(opcion.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, texto);
  }

 private:
  TForm_Descargador_2005* form_;
};

std::string Lee_Fichero_Entero(const char* fichero) {
  QFile f(Q(fichero));
  // An unreadable file and an empty one give the same empty text, and Carga_Pagina treats both as
  // no page.
  if (!f.open(QIODevice::ReadOnly)) return std::string();
  return f.readAll().toStdString();
}

bool Es_Html(const std::string& texto) {
  // The start of the text is enough to find the tag. It is lowered first, so "<HTML" matches too.
  std::string inicio = texto.substr(0, 512);
  // tolower is undefined for negative values, which a plain char can have for bytes over 127;
  // hence the cast.
  for (char& c : inicio) c = char(std::tolower(static_cast<unsigned char>(c)));
  return inicio.find("<html") != std::string::npos || inicio.find("<!doctype html") != std::string::npos;
}

DString Carpeta_Web() {
  return DString((std::filesystem::path(plat::Program_Folder()) / "web").string().c_str());
}

// Trailing slashes go because callers append paths that begin with one: "host//" gives "host".
DString Servidor_Descargas() {
  std::string s = config ? config->Download_Server.Copia().A_AnsiString() : std::string();
  while (!s.empty() && s.back() == '/') s.pop_back();
  return DString(s.c_str());
}

}  // namespace

// Walks the text once, keeping a stack with one flag per open group. A new group inherits its
// parent's flag, so everything nested in a dropped group is dropped as well. For example "{\b
// Hola}\par x" gives "Hola", a line break and "x". A null pointer gives an empty text.
DString Texto_De_RTF(const char* rtf) {
  const std::string t = rtf ? rtf : "";
  std::string r;
  // Per group: whether its text is dropped.
  std::vector<bool> omite{false};
  size_t i = 0;
  auto omitido = [&] { return omite.back(); };
  while (i < t.size()) {
    const char c = t[i];
    if (c == '{') {
      omite.push_back(omitido());
      ++i;
    } else if (c == '}') {
      // The bottom flag is never removed: a surplus closing brace must not empty the stack,
      // because omite.back() needs an element.
      if (omite.size() > 1) omite.pop_back();
      ++i;
    } else if (c == '\\') {
      ++i;
      if (i >= t.size()) break;
      const char d = t[i];
      if (d == '\\' || d == '{' || d == '}') {
        if (!omitido()) r += d;
        ++i;
      } else if (d == '*') {
        // In RTF this mark opens a group that a reader may ignore if it does not know it; here the
        // rest of the group is dropped without looking at its keyword.
        omite.back() = true;
        ++i;
      } else if (d == '\'') {
        // A two-digit hexadecimal character code. Codes from 0x80 up become two UTF-8 bytes: e9
        // gives C3 A9.
        if (i + 2 < t.size() + 0 && !omitido()) {
          const unsigned v = unsigned(std::stoul(t.substr(i + 1, 2), nullptr, 16));
          if (v < 0x80) {
            r += char(v);
          } else {
            // Windows-1252 and Latin-1 agree on the letters these pages use.
            r += char(0xC0 | (v >> 6));
            r += char(0x80 | (v & 0x3F));
          }
        }
        // Skips the quote and both digits, also when the character itself is dropped.
        i += 3;
      } else if (std::isalpha(static_cast<unsigned char>(d))) {
        // A control word is a run of letters, then an optional number with or without a minus
        // sign, then at most one space. In "\fs24 Hola" all of "\fs24 " is consumed and "Hola"
        // remains.
        size_t j = i;
        while (j < t.size() && std::isalpha(static_cast<unsigned char>(t[j]))) ++j;
        const std::string palabra = t.substr(i, j - i);
        if (j < t.size() && (t[j] == '-' || std::isdigit(static_cast<unsigned char>(t[j])))) {
          ++j;
          while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
        }
        // This one space only ends the word; a second one would be text.
        if (j < t.size() && t[j] == ' ') ++j;
        i = j;
        // These groups hold tables, pictures or page data and not body text. Flagging the current
        // group silences its remainder and the groups nested in it. Unlisted words fall through
        // without output.
        if (palabra == "fonttbl" || palabra == "colortbl" || palabra == "stylesheet" || palabra == "info" ||
            palabra == "pict" || palabra == "header" || palabra == "footer")
          omite.back() = true;
        else if (!omitido() && (palabra == "par" || palabra == "line"))
          r += '\n';
        else if (!omitido() && palabra == "tab")
          r += '\t';
      } else {
        // A control symbol (\~, \-, \_ ...).
        if (!omitido() && d == '~') r += ' ';
        ++i;
      }
    } else {
      // Line breaks in the RTF source are only layout; real ones come from par and line.
      if (!omitido() && c != '\r' && c != '\n') r += c;
      ++i;
    }
  }
  return DString(r.c_str());
}

// Builds the widgets and connects them. The button captions are left to FormActivate, which runs
// at each opening.
TForm_Descargador_2005::TForm_Descargador_2005(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Descargador_2005");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  resize(632, 318);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  RichEditInfo = new QTextEdit(this);
  RichEditInfo->setObjectName("RichEditInfo");
  RichEditInfo->setReadOnly(true);
  RichEditInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  capa->addWidget(RichEditInfo);
  StringGridMapas = new QTableWidget(this);
  StringGridMapas->setObjectName("StringGridMapas");
  StringGridMapas->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridMapas->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGridMapas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridMapas->verticalHeader()->setVisible(false);
  StringGridMapas->verticalHeader()->setDefaultSectionSize(18);
  StringGridMapas->verticalHeader()->setSectionsMovable(true);
  StringGridMapas->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGridMapas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // A view does not own its delegate, so the form is passed as parent and frees it.
  StringGridMapas->setItemDelegate(new TDelegadoMapas(this));
  // With this policy the grid emits customContextMenuRequested, connected below, instead of
  // showing a menu of its own.
  StringGridMapas->setContextMenuPolicy(Qt::CustomContextMenu);
  StringGridMapas->hide();
  capa->addWidget(StringGridMapas);
  PanelInferior = new QWidget(this);
  PanelInferior->setObjectName("PanelInferior");
  PanelInferior->setFixedHeight(41);
  auto* botones = new QHBoxLayout(PanelInferior);
  BotDescargarMapa = new QPushButton(PanelInferior);
  BotDescargarMapa->setObjectName("BotDescargarMapa");
  BotSiguiente = new QPushButton(PanelInferior);
  BotSiguiente->setObjectName("BotSiguiente");
  BotCerrar = new QPushButton(PanelInferior);
  BotCerrar->setObjectName("BotCerrar");
  // Otherwise the Enter key could press one of these buttons, as QDialog treats auto-default
  // buttons that way.
  for (QPushButton* b : {BotDescargarMapa, BotSiguiente, BotCerrar}) b->setAutoDefault(false);
  botones->addStretch();
  botones->addWidget(BotDescargarMapa);
  botones->addWidget(BotSiguiente);
  botones->addWidget(BotCerrar);
  capa->addWidget(PanelInferior);

  PopupMenuMapas = new QMenu(this);
  PopupMenuMapas->setObjectName("PopupMenuMapas");
  // The entry's text starts as its object name; FormActivate replaces it for the download and web
  // entries.
  auto entrada = [this](const char* nombre) {
    QAction* a = PopupMenuMapas->addAction(QString::fromLatin1(nombre));
    a->setObjectName(QString::fromLatin1(nombre));
    return a;
  };
  PopupDescargarMapa = entrada("PopupDescargarMapa");
  PopupAbrirWEB = entrada("PopupAbrirWEB");
  PopupMenuMapas->addSeparator();
  PopupCalcularExtremosMDB = entrada("PopupCalcularExtremosMDB");
  PopuAnyadirMapasPropios = entrada("PopuAnyadirMapasPropios");
  PopupVerTodos = entrada("PopupVerTodos");
  PopupVerTodos->setCheckable(true);
  PopupVerificarPlugIns = entrada("PopupVerificarPlugIns");
  PopupAnyadirMapasECWP = entrada("PopupAnyadirMapasECWP");

  connect(BotSiguiente, &QPushButton::clicked, this, [this] { BotSiguienteClick(); });
  connect(BotDescargarMapa, &QPushButton::clicked, this, [this] { BotDescargarMapaClick(); });
  connect(BotCerrar, &QPushButton::clicked, this, [this] { reject(); });
  // Follows the selection and not the click, so moving through the rows with the keyboard updates
  // the caption too.
  connect(StringGridMapas, &QTableWidget::itemSelectionChanged, this, [this] { StringGridMapasClick(); });
  connect(StringGridMapas, &QTableWidget::cellDoubleClicked, this, [this](int, int) { BotDescargarMapaClick(); });
  connect(StringGridMapas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { StringGridMapasContextPopup(p); });
  connect(PopupDescargarMapa, &QAction::triggered, this, [this] { BotDescargarMapaClick(); });
  connect(PopupAbrirWEB, &QAction::triggered, this, [this] { PopupAbrirWEBClick(); });
  connect(PopupCalcularExtremosMDB, &QAction::triggered, this, [this] { BotCalcularExtremosMDBClick(); });
  connect(PopuAnyadirMapasPropios, &QAction::triggered, this, [this] { PopuAnyadirMapasPropiosClick(); });
  connect(PopupVerTodos, &QAction::triggered, this, [this] { PopupVerTodosClick(); });
  connect(PopupVerificarPlugIns, &QAction::triggered, this, [this] { PopupVerificarPlugInsClick(); });
  connect(PopupAnyadirMapasECWP, &QAction::triggered, this, [this] { PopupAnyadirMapasECWPClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Descargador_2005::~TForm_Descargador_2005() = default;

bool TForm_Descargador_2005::Ejecuta(const TRectCoord& zona, double metros_pixel, DString& fichero, void* visor,
                                     const char* texto) {
  Zona = zona;
  Metros_Pixel = metros_pixel;
  visor_ = visor;
  // A text that starts with '3' skips the info and readme pages: with Paso at 1, FormActivate goes
  // on to the catalogue by itself.
  Paso = texto && texto[0] == '3' ? 1 : 0;
  // Lets the next show run FormActivate again, so the same form can be used several times. If the
  // user cancels, fichero is left as it was.
  activado_ = false;
  if (exec() != QDialog::Accepted) return false;
  fichero = Fichero_Resultado;
  return true;
}

// Downloads one entry, read from the given text, without showing the dialog; Descarga_Mapa then
// stores the file but has no window to close.
bool TForm_Descargador_2005::Descarga_Maplist(DString& fichero, void* visor, const char* maplist,
                                              const TRectCoord& zona) {
  (void)visor;
  Zona = zona;
  TMapaDownload mapa;
  mapa.Lee_Maplist(maplist);
  if (!Descarga_Mapa(mapa)) return false;
  fichero = Fichero_Resultado;
  return true;
}

void TForm_Descargador_2005::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt can send a show event more than once per run, for instance after minimising; only the first
  // one sets up the page.
  if (activado_) return;
  activado_ = true;
  FormActivate();
}

// Chooses the format by content and not by extension, so a file named .rtf that holds HTML is
// still shown properly. False means there was nothing to show, which lets FormActivate fall back
// to another page.
bool TForm_Descargador_2005::Carga_Pagina(const char* fichero) {
  if (!TStringNomFitx(fichero).Existe()) return false;
  const std::string texto = Lee_Fichero_Entero(fichero);
  if (texto.empty()) return false;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (texto.rfind("{\\rtf", 0) == 0)
    RichEditInfo->setPlainText(Q(Texto_De_RTF(texto.c_str()).Texto()));
  else if (Es_Html(texto))
    RichEditInfo->setHtml(QString::fromUtf8(texto.c_str()));
  else
    RichEditInfo->setPlainText(QString::fromUtf8(texto.c_str()));
  return true;
}

void TForm_Descargador_2005::Ajusta_Ancho(int ancho_pantalla) {
  const int ancho = Ancho_Ventana_Descargador(ancho_pantalla);
  const int cambio = ancho - width();
  // Moves left by half the change, so the window keeps its centre: growing from 632 to 832 shifts
  // it by 100.
  move(x() - cambio / 2, y());
  resize(ancho, height());
}

// Puts the form back on its first page. Paso is not touched, because Ejecuta has already chosen
// it.
void TForm_Descargador_2005::FormActivate() {
  setWindowTitle(Q(Idioma_Menu.Texto(99)));
  BotCerrar->setText(Q(Idioma_Windows.Existe(4) ? Idioma_Windows.Texto(4) : "&Cerrar"));
  Mantenimiento = 0;
  Ver_Todos = 0;
  PopupVerTodos->setChecked(false);
  RichEditInfo->show();
  StringGridMapas->hide();
  BotDescargarMapa->hide();
  BotSiguiente->show();
  DString info("Info");
  Idioma_Def_GPS.Anade_Sufijo_Idioma(info, "rtf");
  const std::filesystem::path web(Carpeta_Web().Texto());
  // Tries the page in the program's language, then Info_uk.rtf; if neither can be loaded the text
  // box keeps what it had.
  if (!Carga_Pagina((web / info.Texto()).string().c_str())) Carga_Pagina((web / "Info_uk.rtf").string().c_str());
  BotSiguiente->setText(Q(Idioma_Windows.Existe(9) ? Idioma_Windows.Texto(9) : "&Siguiente"));
  BotDescargarMapa->setText(Q(Idioma_Mapas.Texto(151)));
  PopupDescargarMapa->setText(Q(Idioma_Mapas.Texto(151)));
  PopupAbrirWEB->setText(Q(Idioma_Mapas.Texto(152)));
  // BotSiguienteClick hides two of these again if the catalogue does not report maintenance.
  for (QAction* a : {PopupCalcularExtremosMDB, PopuAnyadirMapasPropios, PopupVerTodos, PopupVerificarPlugIns,
                     PopupAnyadirMapasECWP})
    a->setVisible(true);
  if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen())
    Ajusta_Ancho(pantalla->geometry().width());
  // Once the window is up: the catalogue's wait window must not open
  // inside the show.
  if (Paso == 1) QTimer::singleShot(0, this, [this] { BotSiguienteClick(); });
}

// At Paso 0 a click fetches and shows the readme, then stops. At later steps, or at once with
// local emulation, it loads the catalogue and swaps the text page for the grid. A failure returns
// before the step or the page changes, so the user can click again.
void TForm_Descargador_2005::BotSiguienteClick() {
  if (Paso == 0) {
    if (config && config->Local_Emulation.Valor()) {
      Paso = 2;
    } else {
      const std::string local = (std::filesystem::path(Carpeta_Web().Texto()) / "readme_download_maps.rtf").string();
      std::error_code ec;
      // With the error code argument a failure does not throw; nothing is checked here, and
      // loading goes on with the download.
      std::filesystem::create_directories(Carpeta_Web().Texto(), ec);
      DString sufijo("/download/plugins/readme");
      Idioma_Def_GPS.Anade_Sufijo_Idioma(sufijo, "rtf");
      const DString servidor = Servidor_Descargas();
      bool falta = false;
      {
        // A translation the server lacks is a refused download: the English
        // one answers it, and only a failure of that one is shown.
        TForm_Esperar_URL espera(this);
        espera.Muestra_Errores = 0;
        const bool bajado =
            espera.Descarga_URL((std::string(servidor.Texto()) + sufijo.Texto()).c_str(), local.c_str(), "");
        // A cancel by the user must not lead on to the English download.
        if (!bajado && espera.Monitor.Cancelado()) return;
        // A completed download can still be an error page saved under the readme's name, and that
        // counts as missing.
        falta = !bajado || Es_Pagina_Error(local.c_str());
      }
      if (falta) {
        // The first wait window was destroyed at the end of its block, so two are never open
        // together. This one leaves Muestra_Errores at its default.
        TForm_Esperar_URL espera(this);
        if (!espera.Descarga_URL((std::string(servidor.Texto()) + "/download/plugins/readme_uk.rtf").c_str(),
                                 local.c_str(), ""))
          return;
      }
      Carga_Pagina(local.c_str());
      ++Paso;
      return;
    }
  }
  // Emptied before loading, so entries of an earlier search do not mix with the new ones. Rows
  // still in the grid stay harmless, because Mapa_Fila checks the stored index against the list.
  Lista.Vacia();
  DString error;
  bool mantenimiento = false;
  if (!Lista.Descarga_Lista(error, Zona, mantenimiento)) {
    // A failure without a text ends the step silently.
    if (!error.Es_Vacia())
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  Mantenimiento = mantenimiento ? 1 : 0;
  Rellena_Grid();
  BotSiguiente->hide();
  RichEditInfo->hide();
  StringGridMapas->show();
  BotDescargarMapa->show();
  PopupCalcularExtremosMDB->setVisible(Mantenimiento != 0);
  PopuAnyadirMapasPropios->setVisible(Mantenimiento != 0);
}

// Rebuilds the rows from Lista without any download. Only entries in the area are shown unless
// Ver_Todos is set, so row numbers and catalogue indexes can differ.
void TForm_Descargador_2005::Rellena_Grid() {
  QTableWidget* g = StringGridMapas;
  g->clearContents();
  g->setColumnCount(10);
  // Starts with room for the whole list; the surplus is cut at the end.
  g->setRowCount(std::max(1, Lista.Mapas.Num_Elems()));
  DString descripcion(Idioma_Balizas.Texto(5));
  {
    // The text comes with the '&' that marks a shortcut key, which a column title must not show.
    std::string d = descripcion.Texto();
    const size_t amp = d.find('&');
    if (amp != std::string::npos) d.erase(amp, 1);
    descripcion = d.c_str();
  }
  // Holds pointers into descripcion, which therefore must not change until the titles are set.
  const char* titulos[10] = {"", Idioma_Mapas.Texto(82), Idioma_DorodEDE.Texto(35), descripcion.Texto(),
                             Idioma_DorodEDE.Texto(139), "URL", "Lat1", "Lon1", "Lat2", "Lon2"};
  // A width of -1 leaves the column at its default.
  const int anchos[10] = {64, 150, 60, 250, 60, 250, -1, -1, -1, -1};
  for (int c = 0; c < 10; ++c) {
    g->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(titulos[c])));
    if (anchos[c] > 0) g->setColumnWidth(c, anchos[c]);
  }
  auto numero = [](double v) {
    char b[40];
    // At most 15 significant digits and no trailing zeros: 2.50 gives "2.5".
    std::snprintf(b, sizeof b, "%.15g", v);
    return QString::fromLatin1(b);
  };
  int fila = 0;
  for (int32_t i = 0; i < Lista.Mapas.Num_Elems(); ++i) {
    const TMapaDownload& m = Lista.Mapas.Elem(i);
    if (!m.En_Zona && !Ver_Todos) continue;
    if (fila >= g->rowCount()) g->setRowCount(fila + 1);
    const QString celdas[10] = {QStringLiteral("icon"),
                                Q(m.Nombre.Texto()),
                                Q(Texto_Escala_Mapa(m.Escala).Texto()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                Q(m.Descripcion.Texto()),
                                Q(m.Precio.Texto()),
                                Q(m.URL.Texto()),
                                numero(m.Lat1),
                                numero(m.Lon1),
                                numero(m.Lat2),
                                numero(m.Lon2)};
    for (int c = 0; c < 10; ++c) {
      auto* item = new QTableWidgetItem(celdas[c]);
      // The link from row to entry: if only entries 0 and 2 are in the area, row 1 stores 2.
      if (c == 0) item->setData(Qt::UserRole, int(i));
      g->setItem(fila, c, item);
    }
    g->setRowHeight(fila, kAltoFila);
    ++fila;
  }
  // With 10 entries and 3 in the area, 3 rows remain; with none, one blank row.
  g->setRowCount(std::max(1, fila));
}

// Returns null for a blank row or an index beyond the list. The pointer leads into Lista, so it
// must not be kept across a reload.
TMapaDownload* TForm_Descargador_2005::Mapa_Fila(int fila) const {
  const QTableWidgetItem* item = StringGridMapas->item(fila, 0);
  if (!item || !item->data(Qt::UserRole).isValid()) return nullptr;
  const int i = item->data(Qt::UserRole).toInt();
  if (i < 0 || i >= Lista.Mapas.Num_Elems()) return nullptr;
  // The method is const, but BotCalcularExtremosMDBClick needs an entry it can change.
  return const_cast<TMapaDownload*>(&Lista.Mapas.Elem_Const(i));
}

TMapaDownload* TForm_Descargador_2005::Mapa_Seleccionado() const {
  const int fila = StringGridMapas->currentRow();
  return fila < 0 ? nullptr : Mapa_Fila(fila);
}

void TForm_Descargador_2005::StringGridMapasClick() {
  const TMapaDownload* m = Mapa_Seleccionado();
  if (!m) return;
  // The caption tells whether the entry can be downloaded or only opened on the web; these are the
  // texts the menu uses for the same actions.
  BotDescargarMapa->setText(Q(m->Descargable() ? Idioma_Mapas.Texto(151) : Idioma_Mapas.Texto(152)));
}

void TForm_Descargador_2005::StringGridMapasContextPopup(const QPoint& punto) {
  const int fila = StringGridMapas->rowAt(punto.y());
  // Selects the row under the pointer first, so the menu acts on what was clicked. Below the last
  // row rowAt gives -1 and the selection stays.
  if (fila >= 0) StringGridMapas->selectRow(fila);
  const TMapaDownload* m = Mapa_Seleccionado();
  PopupDescargarMapa->setEnabled(m && m->Descargable());
  PopupVerTodos->setChecked(Ver_Todos != 0);
  // The point is relative to the viewport, while popup expects screen coordinates.
  PopupMenuMapas->popup(StringGridMapas->viewport()->mapToGlobal(punto));
}

void TForm_Descargador_2005::BotDescargarMapaClick() {
  const TMapaDownload* m = Mapa_Seleccionado();
  if (m) Descarga_Mapa(*m);
}

void TForm_Descargador_2005::PopupAbrirWEBClick() {
  const TMapaDownload* m = Mapa_Seleccionado();
  if (m) Abre_Web_Mapa(*m);
}

void TForm_Descargador_2005::PopupVerTodosClick() {
  Ver_Todos = Ver_Todos ? 0 : 1;
  // A checkable action also toggles itself when triggered; setting it from Ver_Todos keeps the two
  // in step.
  PopupVerTodos->setChecked(Ver_Todos != 0);
  Rellena_Grid();
}

// The leading :: picks the free function; without it the name would find this method.
void TForm_Descargador_2005::Abre_Web_Mapa(const TMapaDownload& mapa) { ::Abre_Web_Mapa(mapa, Zona); }

void TForm_Descargador_2005::Envia_Estadistica(const TMapaDownload& mapa) { ::Envia_Estadistica(mapa, Zona); }

bool TForm_Descargador_2005::Descarga_Mapa(const TMapaDownload& mapa) {
  DString fichero;
  if (!Descarga_Entrada_Mapa(mapa, Zona, Metros_Pixel, fichero)) return false;
  // Stored only after success, so a failed download leaves the previous result and the dialog
  // open.
  Fichero_Resultado = fichero;
  setResult(QDialog::Accepted);
  // Descarga_Maplist comes here without a visible window, and then there is nothing to close.
  if (isVisible()) accept();
  return true;
}

// Checks the plug-ins named in the whole catalogue, including entries the grid hides, and gathers
// the failures into one message. If none fails, or none is named, the information text appears.
void TForm_Descargador_2005::PopupVerificarPlugInsClick() {
  const TServiciosDescargaMapa& s = Servicios_Descarga_Mapa();
  DString informe;
  {
    plat::Busy_Cursor_Guard ocupado;
    auto verifica = [&](const DString& nombre, int32_t version) {
      DString error;
      // Without an installed service every named plug-in is reported with this text.
      if (!s.Verifica_PlugIn) error = "This version cannot install map plug-ins";
      if (!s.Verifica_PlugIn || !s.Verifica_PlugIn(nombre.Texto(), version, error))
        informe.Anade_Texto(nombre.Texto()).Anade_Texto(" Error: ").Anade_Texto(error.Texto()).Anade_Texto("\r\n");
    };
    for (int32_t i = 0; i < Lista.Mapas.Num_Elems(); ++i) {
      const TMapaDownload& m = Lista.Mapas.Elem(i);
      if (!m.DLLDownload.Es_Vacia()) verifica(m.DLLDownload, m.DLLDownloadVersion);
      // An entry may name the same plug-in for both uses; it is then checked once, with the
      // download version.
      if (!m.DLLMap.Es_Vacia() && m.DLLMap.Compara(m.DLLDownload.Texto()) != 0) verifica(m.DLLMap, m.DLLMapVersion);
    }
  }
  if (!informe.Es_Vacia())
    plat::Message_Box(informe.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  else
    plat::Message_Box(Idioma_Windows.Texto(60), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
}

void TForm_Descargador_2005::BotCalcularExtremosMDBClick() {
  TMapaDownload* m = Mapa_Seleccionado();
  if (!m) return;
  const TServiciosDescargaMapa& s = Servicios_Descarga_Mapa();
  DString direccion;
  if (m->URLprivate.Vista().rfind("ecwp://", 0) == 0) direccion = m->URLprivate;
  if (m->URL.Vista().rfind("ecwp://", 0) == 0) direccion = m->URL;
  if (direccion.Es_Vacia() || !s.Calcula_Extremos) return;
  DString error;
  bool ok;
  {
    plat::Busy_Cursor_Guard ocupado;
    // Receives the entry itself, so what the service changes in it is in Lista when Guarda_Proto
    // saves.
    ok = s.Calcula_Extremos(direccion.Texto(), *m, error);
  }
  if (!ok) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  if (!Lista.Guarda_Proto(error))
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// Asks for an address, builds a new entry from it, has the service work out its extent and adds it
// to the list. A cancelled question, a missing service or a failed calculation leaves the list
// unchanged.
void TForm_Descargador_2005::PopupAnyadirMapasECWPClick() {
  DString direccion;
  Vector<DString> recientes;
  if (config)
    for (int32_t i = 0; i < config->Recent_Url_Maps.Num_Elems(); ++i) {
      const DString& d = config->Recent_Url_Maps.Elem_Const(i);
      // Unused slots of the recent addresses are not offered.
      if (!d.Es_Vacia()) recientes.Inserta(&d);
    }
  if (!Pregunta_Texto(Idioma_Mapas.Texto(111), Idioma_DorodEDE.Texto(1), direccion, &recientes, 0, 0, 0)) return;
  auto mapa = std::make_unique<TMapaDownload>();
  mapa->IdMapa = -1;
  mapa->Tipo = 1;
  // Takes the part after the last slash: "maps/alps.ecw" gives "alps.ecw".
  mapa->Nombre = std::filesystem::path(direccion.Texto()).filename().string().c_str();
  mapa->URL = direccion;
  mapa->URLprivate = direccion;
  std::string icono = Servidor_Descargas().Texto();
  // The icon address is stored without its scheme, so everything up to "://" is removed.
  const size_t esquema = icono.find("://");
  if (esquema != std::string::npos) icono.erase(0, esquema + 3);
  mapa->URLicon = (icono + "/download/plugins/ecw.png").c_str();
  mapa->Escala = 100;
  mapa->VersionVetra = 561;
  const TServiciosDescargaMapa& s = Servicios_Descarga_Mapa();
  DString error;
  if (!s.Calcula_Extremos || !s.Calcula_Extremos(direccion.Texto(), *mapa, error)) return;
  // Set again because the service was given the entry and could have changed its scale.
  mapa->Escala = 100;
  mapa->Modificado = 1;
  // release() gives up the pointer, so mapa must not be used after this. Until here an early
  // return frees the entry.
  Lista.Mapas.Inserta(mapa.release());
  if (!Lista.Guarda_Proto(error))
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  // Runs after a failed save too, so the new entry stays in the list for this session.
  Rellena_Grid();
}
