/*
 * Applies the video settings to one video component and runs its preview, recording and playback.
 * The constructor creates the component, hooks its events and then configures it. Opening a device
 * is answered later by an event, and preview and recording refuse to start while the busy flag is
 * up. A recording takes the next free file name, and its start and end events mark the track of
 * the fleet's own mobile. The overlay text is applied again at each start, so font and colour
 * settings changed meanwhile are picked up then.
 */
#include "Video_vetra.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Config_gps.h"
#include "Control_flota.h"
#include "Logfont.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Temps.h"

namespace {

// Anything with that name counts, a folder too; a stat that fails for whatever reason reads as
// absent.
bool Existe(const std::string& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0;
}

// The folder of the recordings (the program folder for ".").
std::string Carpeta_Grabaciones() {
  std::string c = config ? config->Vuelos_moving_map.Copia().Texto() : "";
  // An empty setting, or no configuration at all, is treated like ".".
  if (c.empty() || c == ".") c = plat::Program_Folder();
  return c;
}

}  // namespace

TVideoVetra::TVideoVetra(void*, TSuperficieVideo* anfitrion, TControlFlota* flota) : flota_(flota) {
  grabber_ = std::make_unique<TVideoGrabber>(anfitrion);
  // The handlers must be in place before Configura, because it opens a device and the answer comes
  // through OnVideoDeviceOpen.
  grabber_->OnRecordingStarted = [this] { Grabacion_Iniciada(); };
  grabber_->OnRecordingCompleted = [this] { Grabacion_Acabada(); };
  grabber_->OnPlayerEndOfStream = [this] { Fin_Video(); };
  grabber_->OnVideoDeviceOpen = [this] { Dispositivo_Abierto(); };
  grabber_->Pon_Visible(false);
  Configura();
}

TVideoVetra::~TVideoVetra() {
  if (grabber_ && grabber_->Recording()) {
    Para_Grabacion();
    // The posted end event dies with the component: the mark is made here.
    Grabacion_Acabada();
  }
  // grabber_ is the first member, so by default it would be destroyed last. Its handlers use this
  // object, so it goes here while the other members still exist.
  grabber_.reset();
}

// Unknown texts for the compression mode and type fall back to a default that is also written back
// to the settings, and negative indexes become 0.
void TVideoVetra::Configura() {
  if (!grabber_) return;
  TVideoGrabber& g = *grabber_;
  ocupado_ = true;
  g.Video_Source = 0;
  if (config) {
    const DString modo = config->Modo_compresion.Copia();
    if (modo == "aftercapture") {
      g.Modo_Compresion = TVideoGrabber::Tras_Captura;
    } else if (modo == "nocompress") {
      g.Modo_Compresion = TVideoGrabber::Sin_Compresion;
    } else {
      g.Modo_Compresion = TVideoGrabber::Al_Vuelo;
      if (modo != "onthefly") config->Modo_compresion.Set_Valor("onthefly");
    }
    if (config->Codec_video.Valor() < 0) config->Codec_video.Set_Valor(0);
    if (config->Codec_audio.Valor() < 0) config->Codec_audio.Set_Valor(0);
    // Without compressors only the component is switched to uncompressed; the stored mode stays,
    // so it applies again once a compressor is there.
    if (g.Video_Compressors_Count() > 0)
      g.Video_Compressor = config->Codec_video.Valor();
    else
      g.Modo_Compresion = TVideoGrabber::Sin_Compresion;
    if (g.Audio_Compressors_Count() > 0) g.Audio_Compressor = config->Codec_audio.Valor();
    const DString tipo = config->Tipo_compresion.Copia();
    if (tipo == "Video") {
      g.Tipo_Compresion = TVideoGrabber::Solo_Video;
    } else if (tipo == "Audio") {
      g.Tipo_Compresion = TVideoGrabber::Solo_Audio;
    } else {
      g.Tipo_Compresion = TVideoGrabber::Audio_Video;
      if (tipo != "AudioVideo") config->Tipo_compresion.Set_Valor("AudioVideo");
    }
    g.Frame_Rate = config->Frame_rate.Valor();
    g.Calidad = config->Calidad_video.Valor();
  }
  // With no camera the device, sound and overlay steps are skipped, but the busy flag must still
  // come down or recording would stay refused.
  if (g.Video_Devices_Count() == 0) {
    ocupado_ = false;
    return;
  }
  if (config && config->Capturadora_Video.Valor() < 0) config->Capturadora_Video.Set_Valor(0);
  if (config && config->Capturadora_Audio.Valor() < 0) config->Capturadora_Audio.Set_Valor(0);
  if (g.Audio_Devices_Count() > 0) {
    g.Audio_Device = config ? config->Capturadora_Audio.Valor() : 0;
    g.Audio_Recording = true;
  }
  g.Recording_On_Hold = false;
  Pon_Dispositivo_Video(config ? config->Capturadora_Video.Valor() : 0, true);
  Pon_Texto(texto_.Texto());
  ocupado_ = false;
}

// The input choice is stored before the device is opened, since Dispositivo_Abierto reads it when
// the answer arrives.
void TVideoVetra::Pon_Dispositivo_Video(int indice, bool selecciona_entrada) {
  ocupado_ = true;
  selecciona_entrada_ = selecciona_entrada;
  grabber_->Pon_Video_Device(indice);
}

void TVideoVetra::Inicia_Previsualizacion() {
  if (ocupado_) return;
  grabber_->Pon_Visible(true);
  grabber_->Start_Preview();
  Pon_Texto(texto_.Texto());
}

void TVideoVetra::Para_Previsualizacion() { grabber_->Stop_Preview(); }

// Counts up from 1 and takes the first gap: with numbers 1 and 2 present it gives 3, and if 1 was
// deleted it gives 1 again. The name is only tested, not reserved.
std::string TVideoVetra::Nombre_Grabacion(const std::string& carpeta, const std::string& fecha) {
  for (int n = 1;; ++n) {
    const std::string f = carpeta + "/video-" + fecha + "-" + std::to_string(n) + ".avi";
    if (!Existe(f)) return f;
  }
}

bool TVideoVetra::Inicia_Grabacion(bool visible) {
  if (ocupado_) return false;
  grabber_->Pon_Visible(visible);
  TTempsLocal hoy = TTempsLocal::Ahora();
  char fecha[32];
  std::snprintf(fecha, sizeof fecha, "%d-%02d-%02d", hoy.Anyo, hoy.Mes, hoy.Dia);
  // The file name and the overlay are set before Start_Recording, which opens the file at once.
  fichero_.Asigna(Nombre_Grabacion(Carpeta_Grabaciones(), fecha).c_str());
  grabber_->Recording_File_Name = fichero_.Texto();
  Pon_Texto(texto_.Texto());
  // A file that cannot be created is a failure, not a recording.
  if (!grabber_->Start_Recording()) return false;
  grabando_ = true;
  return true;
}

void TVideoVetra::Para_Grabacion() {
  // The flag drops at once, while the end mark in the track waits for the posted end event.
  grabando_ = false;
  grabber_->Stop_Recording();
}

bool TVideoVetra::Abre_Video(const char* fichero, const double* inicio, double velocidad) {
  TVideoGrabber& g = *grabber_;
  g.Player_File_Name = fichero ? fichero : "";
  // Sound is played up to normal speed only; at 2.0 the video is silent.
  g.Player_Audio_Rendering = velocidad <= 1.0;
  g.Player_Speed_Ratio = velocidad;
  g.Auto_Start_Player = true;
  bool ok = g.Open_Player();
  if (ok && inicio) {
    // Seconds become units of 100 ns: 1.5 s gives 15000000. A speed of zero or less passes the
    // same start and end, which shows a still frame.
    const int64_t t = int64_t(std::trunc(*inicio * 10000000.0));
    ok = velocidad > 0 ? g.Open_Player_At_Time_Positions(t, -1) : g.Open_Player_At_Time_Positions(t, t);
  }
  // A failed opening leaves the playing and finished flags as they were.
  if (!ok) return false;
  g.Pon_Visible(true);
  reproduciendo_ = true;
  acabado_ = false;
  Pon_Texto(texto_.Texto());
  return true;
}

void TVideoVetra::Para_Video() {
  reproduciendo_ = false;
  grabber_->Close_Player();
}

void TVideoVetra::Pausa() {
  reproduciendo_ = false;
  grabber_->Pause_Player();
}

void TVideoVetra::Continua() {
  reproduciendo_ = true;
  grabber_->Run_Player();
}

void TVideoVetra::Rebobina() { grabber_->Rewind_Player(); }

void TVideoVetra::Avance_Rapido() {
  reproduciendo_ = true;
  grabber_->Fast_Forward_Player();
}

void TVideoVetra::Fotograma_Siguiente() {
  // Playback is paused before the position is read, so the step counts from a frame that stands
  // still: from 10 it asks for 11.
  if (reproduciendo_) Pausa();
  grabber_->Pon_Player_Frame_Position(grabber_->Player_Frame_Position() + 1);
}

void TVideoVetra::Fotograma_Anterior() {
  if (reproduciendo_) Pausa();
  grabber_->Pon_Player_Frame_Position(grabber_->Player_Frame_Position() - 1);
}

void TVideoVetra::Pon_Texto(const char* texto) {
  texto_ = texto ? texto : "";
  if (!texto_.Es_Vacia()) {
    // A text and the native format exclude each other: a text turns the format off, and an empty
    // or null text turns it on and disables the overlay.
    grabber_->Recording_In_Native_Format = false;
    LOGFONT f = TFontConfig::Fuente_Defecto();
    if (config) config->Fuente_Balizas.Get_Fuente(f);
    const uint32_t color = config ? uint32_t(config->Color_Balizas.Valor()) : 0x0000FFu;
    // A LOGFONT height may be negative, meaning character height instead of cell height; the
    // overlay gets the plain size.
    grabber_->Pon_Overlay(texto_.Texto(), f.lfFaceName, std::abs(f.lfHeight), color, true, true);
  } else {
    grabber_->Recording_In_Native_Format = true;
    grabber_->Pon_Overlay("", "", 0, 0, true, false);
  }
}

void TVideoVetra::Grabacion_Iniciada() {
  TTempsUTC ahora;
  // The mark carries the time at which this handler runs, not the moment the recording was asked
  // for.
  ahora.Pon_Ahora();
  if (!flota_) return;
  if (TDatosMovilMovingMap* m = flota_->Movil_Propio()) m->Video_Iniciado(fichero_.Texto(), ahora);
}

void TVideoVetra::Grabacion_Acabada() {
  if (!flota_) return;
  if (TDatosMovilMovingMap* m = flota_->Movil_Propio()) m->Video_Acabado();
}

// The finished flag is raised only here, so a video that ran to its end can be told from one
// closed by Para_Video.
void TVideoVetra::Fin_Video() {
  reproduciendo_ = false;
  acabado_ = true;
}

void TVideoVetra::Dispositivo_Abierto() {
  if (selecciona_entrada_ && grabber_->Video_Inputs_Count() > 0 && config) {
    // The video input number is read from Canal_capturadora_Audio; a negative one is stored back
    // as 0.
    if (config->Canal_capturadora_Audio.Valor() < 0) config->Canal_capturadora_Audio.Set_Valor(0);
    grabber_->Pon_Video_Input(config->Canal_capturadora_Audio.Valor());
  }
  // The flag comes down even when no input was chosen, which lets preview and recording start.
  ocupado_ = false;
}
