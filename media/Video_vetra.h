#pragma once
// The program's video object: one video component placed in a host surface,
// configured from the [Video] settings. It previews a camera, records AVI
// files ("video-<date>-<n>.avi" in the moving-map tracks folder) with the
// overlay text, and plays video files with speed and frame stepping. While it
// records, the start and the end of the recording are marked in the live
// track of the program's own receiver.
#include <memory>
#include <string>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Video_grabber.h"

class TControlFlota;

class TVideoVetra {
 public:
  // propietario: the owning window (unused here); anfitrion: where pictures
  // show; flota: the document's fleet, whose own mobile gets the marks.
  TVideoVetra(void* propietario, TSuperficieVideo* anfitrion, TControlFlota* flota);
  // A running recording is stopped first: the file is finished and the
  // track gets its end mark.
  ~TVideoVetra();
  TVideoVetra(const TVideoVetra&) = delete;
  TVideoVetra& operator=(const TVideoVetra&) = delete;

  void Configura();
  void Pon_Dispositivo_Video(int indice, bool selecciona_entrada);
  void Inicia_Previsualizacion();
  void Para_Previsualizacion();
  // False while busy or when the file cannot be created.
  bool Inicia_Grabacion(bool visible);
  void Para_Grabacion();
  // inicio: seconds from the start, or null.
  bool Abre_Video(const char* fichero, const double* inicio, double velocidad);
  void Para_Video();
  void Pausa();
  void Continua();
  void Rebobina();
  void Avance_Rapido();
  void Fotograma_Siguiente();
  void Fotograma_Anterior();
  void Pon_Texto(const char* texto);

  // Event handlers.
  void Grabacion_Iniciada();
  void Grabacion_Acabada();
  void Fin_Video();
  void Dispositivo_Abierto();

  // The next free recording name in the folder for the day (yyyy-mm-dd).
  static std::string Nombre_Grabacion(const std::string& carpeta, const std::string& fecha);

  TVideoGrabber* Grabber() { return grabber_.get(); }
  const DString& Texto() const { return texto_; }
  const TStringNomFitx& Fichero_Grabacion() const { return fichero_; }
  bool Reproduciendo() const { return reproduciendo_; }
  bool Acabado() const { return acabado_; }
  bool Grabando() const { return grabando_; }
  bool Ocupado() const { return ocupado_; }

 private:
  std::unique_ptr<TVideoGrabber> grabber_;
  TControlFlota* flota_;
  DString texto_;
  TStringNomFitx fichero_;
  bool selecciona_entrada_ = false;
  bool reproduciendo_ = false, acabado_ = false, grabando_ = false, ocupado_ = false;
};
