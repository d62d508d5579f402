// The console's tone, its wait for a key and the key prompt of the error report.
#include <cstdint>

#include "base/console/clock_ticks.h"
#include "base/console/console.h"
#include "base/console/console_impl.h"
#include "base/errors/errors.h"
#include "base/errors/interrupts.h"

namespace tavrik {
namespace {

constexpr std::string_view KeyPrompt = "Hit any key to return to system";

}  // namespace

void Console::playTone(int frequency, int ticks) {
  impl_->checkSignals();
  if (frequency < 37 || frequency > 32767 || ticks < 0 || ticks > 65535) {
    fail(ErrorCode::IllegalFunctionCall, {Subject::Console, Action::PlayTone});
  }
  if (ticks == 0) return;
  int milliseconds = static_cast<int>(millisecondsOfTicks(ticks));
  // Without a tone of the host's own, the terminal's bell, which never blocks the run.
  if (!impl_->host.soundTone(frequency, milliseconds)) impl_->toScreen("\a");
}

void Console::waitSecondsOrKey(int seconds) {
  TerminalHost& host = impl_->host;
  impl_->checkSignals();
  impl_->flush();
  std::int64_t deadline = host.monotonicMilliseconds() + millisecondsOfTicks(ticksOfSeconds(seconds));
  bool keyboard = host.isTerminal(StandardInput);
  for (std::int64_t now = host.monotonicMilliseconds(); now < deadline;
       now = host.monotonicMilliseconds()) {
    int left = static_cast<int>(deadline - now);
    if (keyboard) {
      if (host.waitForKey(StandardInput, left)) break;
    } else {
      host.sleepMilliseconds(left);
    }
    impl_->checkSignals();
  }
}

int Console::promptForKeyIfInteractive() {
  if (!impl_->session.onTerminal() || !impl_->host.isTerminal(StandardInput)) return 0;
  impl_->lineEnd();
  impl_->put(KeyPrompt);
  impl_->flush();
  if (impl_->session.outputBroken()) return pendingSignal.exchange(0);  // no prompt shows: no key is awaited
  impl_->host.sleepMilliseconds(250);
  while (!impl_->host.discardKeysAndAwaitOne(StandardInput)) {
    bool stopped = (pendingTerminalChanges.load(std::memory_order_relaxed) & StopRequested) != 0;
    if (!actOnTerminalChanges()) break;  // the break key or a termination signal
    if (stopped) {
      // The shell's lines stand where the prompt was: show it again on a line of its own.
      impl_->column = 1;
      impl_->put(KeyPrompt);
      impl_->flush();
    }
  }
  if (impl_->session.givingUp()) impl_->session.giveUpWaitingWrites();  // the grace starts after the key
  impl_->lineEnd();
  return pendingSignal.exchange(0);
}

}  // namespace tavrik
