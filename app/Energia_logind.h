#pragma once
// Power events from logind: its PrepareForSleep signal becomes the main
// window's suspend (4) and resume (7) events, and while the live links must
// keep running a sleep inhibitor is held, which is how this platform refuses
// a suspend. Without a system bus (a container, a test) nothing is bound.
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <functional>

class TEnergiaLogind : public QObject {
  Q_OBJECT

 public:
  // evento: the window's power-event handler.
  explicit TEnergiaLogind(std::function<int(int)> evento, QObject* parent = nullptr);

  // Whether the system bus and logind answered.
  bool Enlazado() const { return enlazado_; }
  // Holds the inhibitor (true) or lets it go.
  void Inhibe(bool si);
  bool Inhibiendo() const { return inhibidor_.isValid(); }

 private slots:
  void Preparando_Suspension(bool empieza);

 private:
  std::function<int(int)> evento_;
  QDBusUnixFileDescriptor inhibidor_;
  bool enlazado_ = false;
};

// Ends the user's own session through logind (the log-off); false without a
// system bus or when logind refused.
bool Termina_Sesion_Logind();
