#pragma once
// Progress monitors: a task advances the position and sets the texts, another
// thread shows the percentage and the text and may cancel. A sub-task gets a
// child monitor that covers a share of its parent's range.
#include <atomic>
#include <cstdint>
#include <string>

class DString;
class TCriticalSectionQOR;
class TMonitorProcHijo;

// The one lock that guards the links between monitors, their texts and the
// percentage and text computations. Re-entrant.
TCriticalSectionQOR& Seccion_Monitores();

class TMonitorProc {
 public:
  using TFuncCancela = void (*)(void* dato);
  static constexpr uint32_t kValido = 0xABCD;

  // Units done; -1: not started (progress displays stay hidden).
  std::atomic<int32_t> Posicion{-1};
  // Units of the whole run.
  std::atomic<int32_t> Total{10};
  // Set by Cancela; tasks poll Cancelado.
  std::atomic<bool> Flag_Cancelado{false};
  // Set by the slow-process worker when its task has ended.
  std::atomic<bool> Terminado{false};

  TMonitorProc();
  virtual ~TMonitorProc();
  TMonitorProc(const TMonitorProc&) = delete;
  TMonitorProc& operator=(const TMonitorProc&) = delete;

  // Sets the cancel flag, calls the cancel callback and cancels the attached
  // child, down the chain.
  virtual void Cancela();
  // Position -1, total 10, text empty, flags clear, unlinked from parent and
  // child. The detail text and the callback stay.
  virtual void Reinicia();
  // Lets a derived monitor take its cancel flag from an outside source.
  virtual void Refresca() {}
  // (position + the child's share of its own progress) / total x 100; 0 for a
  // total of 0 or less. No upper bound.
  virtual double Porcentaje();
  virtual void Inicia(int32_t n);
  virtual void Avanza(int32_t n = 1);

  // This monitor or any monitor up its parent chain is cancelled.
  bool Cancelado();
  // The innermost non-empty text of the chain; a monitor's own text is
  // followed by two spaces and its detail text when that is set.
  DString Texto();
  bool Es_Valido() const { return validez_.load() == kValido; }

  // The texts are shared with the displaying thread: set them through these.
  void Pon_Texto(const char* texto);
  void Pon_Texto_Detalle(const char* texto);
  std::string Texto_Propio() const;
  std::string Texto_Detalle() const;

  // The callback runs with the monitors' lock held: it must not wait for a
  // thread that takes that lock.
  void Pon_Cancelacion(TFuncCancela func, void* dato);

  TMonitorProc* Padre() const { return padre_.load(); }
  TMonitorProcHijo* Hijo() const;
  int32_t Parte() const { return parte_; }

 protected:
  void Enlaza(TMonitorProc* padre, int32_t parte);
  void Desenlaza_Padre();

 private:
  std::string texto_;
  std::string texto_detalle_;
  std::atomic<TMonitorProc*> padre_{nullptr};
  std::atomic<TMonitorProc*> hijo_{nullptr};  // always a TMonitorProcHijo
  int32_t parte_ = 0;
  std::atomic<uint32_t> validez_{kValido};
  void* dato_cancela_ = nullptr;
  TFuncCancela func_cancela_ = nullptr;
};

// A monitor for a sub-task: covers `parte` units of its parent's range. When it
// goes, the parent advances by the share and inherits its cancel state.
class TMonitorProcHijo : public TMonitorProc {
 public:
  TMonitorProcHijo(TMonitorProc* padre, int32_t parte);
  ~TMonitorProcHijo() override;
};

// A monitor whose cancel state follows an outside stop flag.
class TMonitorProcEvent : public TMonitorProc {
 public:
  explicit TMonitorProcEvent(const std::atomic<bool>* flag_parar) : flag_parar_(flag_parar) {}
  void Refresca() override;

 private:
  const std::atomic<bool>* flag_parar_;
};
