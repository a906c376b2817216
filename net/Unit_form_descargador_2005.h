#pragma once
// The map downloader window: an information page, the read-me page from the
// maker's server and the catalogue grid of the maps offered over the area in
// view; the chosen entry is obtained (Descarga_mapa.h) and its file handed to
// the caller. RTF pages show as their plain text (Qt has no RTF viewer).
#include <QDialog>

#include <cstdint>
#include <memory>

#include "Descarga_mapas_lista.h"
#include "Dstring.h"
#include "Rect_coord.h"

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QWidget;

class TForm_Descargador_2005 : public QDialog {
 public:
  explicit TForm_Descargador_2005(QWidget* owner = nullptr);
  ~TForm_Descargador_2005() override;
  TForm_Descargador_2005(const TForm_Descargador_2005&) = delete;
  TForm_Descargador_2005& operator=(const TForm_Descargador_2005&) = delete;

  QTextEdit* RichEditInfo;
  QTableWidget* StringGridMapas;
  QWidget* PanelInferior;
  QPushButton* BotDescargarMapa;
  QPushButton* BotCerrar;
  QPushButton* BotSiguiente;
  QMenu* PopupMenuMapas;
  QAction* PopupDescargarMapa;
  QAction* PopupAbrirWEB;
  QAction* PopupCalcularExtremosMDB;
  QAction* PopuAnyadirMapasPropios;
  QAction* PopupVerTodos;
  QAction* PopupVerificarPlugIns;
  QAction* PopupAnyadirMapasECWP;

  // Runs the window modally over the area; a command text beginning with
  // "3" opens it on the catalogue. True with the file to open. The viewer
  // is borrowed and not used here.
  bool Ejecuta(const TRectCoord& zona, double metros_pixel, DString& fichero, void* visor, const char* texto);
  // Obtains the map a MAPLIST text describes without showing the window.
  bool Descarga_Maplist(DString& fichero, void* visor, const char* maplist, const TRectCoord& zona);

  void FormActivate();
  void BotSiguienteClick();
  void BotDescargarMapaClick();
  void PopupAbrirWEBClick();
  void StringGridMapasClick();
  void StringGridMapasContextPopup(const QPoint& punto);
  void PopupVerTodosClick();
  void PopupVerificarPlugInsClick();
  void BotCalcularExtremosMDBClick();
  void PopupAnyadirMapasECWPClick();
  void PopuAnyadirMapasPropiosClick() {}
  void Rellena_Grid();
  // The statistics call and the entry's web page.
  void Abre_Web_Mapa(const TMapaDownload& mapa);
  void Envia_Estadistica(const TMapaDownload& mapa);
  // Obtains an entry; true once the window's result is set (and the modal
  // result OK).
  bool Descarga_Mapa(const TMapaDownload& mapa);

  // The window's width for a screen width (Ancho_Ventana_Descargador).
  void Ajusta_Ancho(int ancho_pantalla);

  // State the Parts name, readable by the caller and by tests.
  TListaMapaDownload Lista;
  TRectCoord Zona;
  int32_t Paso = 0;
  uint8_t Mantenimiento = 0;
  uint8_t Ver_Todos = 0;
  double Metros_Pixel = 0;
  DString Fichero_Resultado;
  // The entry of a grid row (null for row 0 or a row without an entry).
  TMapaDownload* Mapa_Fila(int fila) const;
  TMapaDownload* Mapa_Seleccionado() const;
  static constexpr int kAltoFila = 52;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool Carga_Pagina(const char* fichero);
  void* visor_ = nullptr;
  bool activado_ = false;
};

// Plain text of an RTF document: control words, destinations and groups
// that hold no text dropped, \par and \line as line ends, \'hh as the
// Windows-1252 character (in UTF-8).
DString Texto_De_RTF(const char* rtf);
