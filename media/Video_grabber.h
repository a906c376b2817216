#pragma once
// The video component: capture devices (GStreamer's device monitor), camera
// preview, AVI recording through TGrabadorAVI with a text overlay and an
// optional sound stream, and a player for video files with speed, pause,
// stepping and frame capture.
//
// Frames reach the host surface as TDibIG pictures on the main thread. The
// component's events (recording started and ended, end of the video, video
// device open) come from GStreamer's threads and are posted through the
// platform queue, so their handlers run on the main thread too.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Plat_messages.h"

class TDibIG;
class TGrabadorAVI;

// Where the component shows its pictures (the preview surface of the
// interface, or a test's collector).
class TSuperficieVideo {
 public:
  virtual ~TSuperficieVideo() = default;
  virtual void Muestra_Frame(const TDibIG& frame) = 0;
  virtual void Pon_Visible(bool visible) = 0;
};

// The player's position bar (a track bar of the interface): the player moves
// it to the shown frame; a move by the user is handed back through
// TVideoGrabber::Player_Track_Bar_Moved.
class TBarraReproductor {
 public:
  virtual ~TBarraReproductor() = default;
  virtual void Pon_Rango(int maximo) = 0;
  virtual void Pon_Posicion(int posicion) = 0;
};

class TVideoGrabber : public plat::Receiver {
 public:
  // Compression modes and types as the [Video] settings name them.
  enum TModoCompresion { Sin_Compresion = 0, Al_Vuelo = 1, Tras_Captura = 2 };
  enum TTipoCompresion { Solo_Video = 0, Solo_Audio = 1, Audio_Video = 2 };
  // The sound stream of recordings.
  static constexpr int Audio_Hz = 22050;

  explicit TVideoGrabber(TSuperficieVideo* superficie);
  ~TVideoGrabber() override;
  TVideoGrabber(const TVideoGrabber&) = delete;
  TVideoGrabber& operator=(const TVideoGrabber&) = delete;

  // False when GStreamer cannot start (no library or plug-ins).
  static bool Disponible();
  static std::string Version();
  // Tests: the only devices are a test camera (videotestsrc, two inputs: a
  // plain blue picture and colour bars) and a test microphone (audiotestsrc).
  static bool Dispositivos_Prueba;
  // The test camera's picture size (benchmarks ask for larger ones).
  static int Ancho_Prueba, Alto_Prueba;
  // Tests: a machine without any capture device.
  static bool Sin_Dispositivos;
  // Tests: the test camera lists no video inputs.
  static bool Prueba_Sin_Entradas;
  // Tests: no compressor is offered.
  static bool Sin_Compresores;
  // The element that plays a video's sound ("autoaudiosink"; tests "fakesink").
  static std::string Salida_Audio;

  // ---- events (main thread)
  std::function<void()> OnRecordingStarted, OnRecordingCompleted, OnPlayerEndOfStream, OnVideoDeviceOpen;
  // A new frame of the player was shown (its number).
  std::function<void(int64_t frame)> OnFrameProgress;

  // ---- devices; the lists are texts, one entry a line
  std::string Video_Devices();
  std::string Audio_Devices();
  std::string Video_Compressors() const { return Sin_Compresores ? "" : "Motion JPEG\nUncompressed"; }
  std::string Audio_Compressors() const { return Sin_Compresores ? "" : "PCM"; }
  std::string Video_Inputs();
  int Video_Devices_Count();
  int Audio_Devices_Count();
  int Video_Compressors_Count() const { return Sin_Compresores ? 0 : 2; }
  int Audio_Compressors_Count() const { return Sin_Compresores ? 0 : 1; }
  int Video_Inputs_Count();
  // Opening a device is answered by OnVideoDeviceOpen.
  void Pon_Video_Device(int indice);
  int Video_Device() const { return video_device_; }
  void Pon_Video_Input(int indice);
  int Video_Input() const { return video_input_; }
  int Audio_Device = 0;
  bool Audio_Recording = false;
  bool Recording_On_Hold = false;
  int Video_Source = 0;

  // ---- compression; the video compressor is an index of Video_Compressors
  int Modo_Compresion = Al_Vuelo;
  int Tipo_Compresion = Audio_Video;
  int Video_Compressor = 0;
  int Audio_Compressor = 0;
  int Frame_Rate = 15;
  double Calidad = 1.0;
  // Frames between key frames for compressors that have them (Motion JPEG
  // and uncompressed video have none, so no recording uses it yet).
  int Compression_Window_Size = 0;
  bool Recording_In_Native_Format = true;

  // ---- overlay
  void Pon_Overlay(const std::string& texto, const std::string& fuente, int alto, uint32_t color, bool sombra,
                   bool activo);
  bool Overlay_Activo() const;
  std::string Overlay_Texto() const;

  // ---- preview and recording
  bool Start_Preview();
  void Stop_Preview();
  bool Previewing() const { return captura_ != nullptr && previsualizando_; }
  std::string Recording_File_Name;
  // Opens the file at once: false (with Error) when it cannot be written.
  bool Start_Recording();
  void Stop_Recording();
  bool Recording() const;
  // Frames and sound samples written by the running or last recording.
  int Frames_Grabados() const;
  int64_t Muestras_Grabadas() const;
  // The conversion of an "aftercapture" recording to Motion JPEG, when one runs.
  bool Convirtiendo() const;
  // Waits for it to end (tests, closing).
  void Espera_Conversion();

  // ---- player
  std::string Player_File_Name;
  bool Player_Audio_Rendering = true;
  double Player_Speed_Ratio = 1.0;
  bool Auto_Start_Player = true;
  bool Open_Player();
  // Positions in units of 100 ns; inicio == fin shows that still frame.
  bool Open_Player_At_Time_Positions(int64_t inicio, int64_t fin);
  void Close_Player();
  void Pause_Player();
  void Run_Player();
  void Rewind_Player();
  void Fast_Forward_Player();
  bool Player_Open() const { return reproductor_ != nullptr; }
  bool Player_Has_Audio() const { return audio_reproductor_; }
  double Player_Rate() const { return velocidad_actual_; }
  int64_t Player_Frame_Position() const;
  void Pon_Player_Frame_Position(int64_t frame);
  int64_t Player_Time_Position() const;
  int64_t Player_Duration() const;
  int64_t Player_Frame_Count() const;
  // What the shown frame of the player is: item 0 its number, 1 its time in
  // milliseconds, 2 hours, 3 minutes, 4 seconds and 5 the frame within that
  // second.
  int64_t Frame_Info(int item) const;
  // The bar follows the player's frames (null: none); it stays the owner's.
  void Pon_Player_Track_Bar(TBarraReproductor* barra);
  TBarraReproductor* Player_Track_Bar() const { return barra_; }
  // The user moved the bar: the player shows that frame.
  void Player_Track_Bar_Moved(int frame);
  // Kind 2: the shown frame as a JPEG picture.
  bool Capture_Frame_To(const std::string& fichero, int tipo);
  // The last frame shown (empty when none); under the frame lock.
  void Ultimo_Frame(TDibIG& copia) const;

  bool Visible = false;
  void Pon_Visible(bool v);
  std::string Error;

  // Posted messages.
  static constexpr uint32_t MSG_FRAME = 0x7101, MSG_GRABACION_INICIADA = 0x7102, MSG_GRABACION_ACABADA = 0x7103,
                            MSG_FIN_VIDEO = 0x7104, MSG_DISPOSITIVO_ABIERTO = 0x7105, MSG_CONVERSION = 0x7106;
  void Receive(plat::Message& m) override;

  struct Interno;

 private:
  bool Crea_Captura();
  void Destruye_Captura();
  bool Crea_Audio();
  void Destruye_Audio();
  void Destruye_Reproductor();
  bool Espera_Estado(void* elemento, int segundos) const;
  bool Seek(double velocidad, int64_t inicio_ns, int64_t fin_ns, bool exacto);

  void Mueve_Barra();

  TSuperficieVideo* superficie_;
  TBarraReproductor* barra_ = nullptr;
  plat::Handle ventana_ = 0;
  std::unique_ptr<Interno> d_;
  void* captura_ = nullptr;      // GstElement* pipeline
  void* audio_ = nullptr;        // GstElement* pipeline
  void* reproductor_ = nullptr;  // GstElement* playbin
  void* sumidero_video_ = nullptr;
  bool previsualizando_ = false;
  bool audio_reproductor_ = false;
  double velocidad_actual_ = 1.0;
  int video_device_ = 0;
  int video_input_ = 0;
};
