#pragma once
// SIGTERM, SIGINT and SIGHUP end the program through its closing sequence (halt, save at
// exit, temporary job file removed) instead of killing it on the spot. The handler only
// sets the termination mark and writes a byte into a pipe; the GUI thread reads it and
// calls the given close routine.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace kv {

// Puts the handler in place. Called first thing in main, before the start makes any
// file (the temporary job file of the two-argument form) and before any thread: a
// signal from then on is kept in the pipe until the message loop reads it, so none is
// lost between the start and the first wait.
void InstallTerminationHandlers();

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Reads the pipe of InstallTerminationHandlers (which it calls when that has not
  // happened yet); a signal that came before is answered on the first turn of the loop.
  explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  // Gives the signals their default action back: after the message loop a signal ends
  // the program at once.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Readable();

  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kv
