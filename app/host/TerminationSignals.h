#pragma once
// SIGTERM, SIGINT and SIGHUP end the program through its closing sequence (halt, save at
// exit, temporary job file removed) instead of killing it on the spot. The handler only
// writes a byte into a pipe; the GUI thread reads it and calls the given close routine.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace kv {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Readable();

  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kv
