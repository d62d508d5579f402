// TerminalSession: the terminal under the console for one run: where console
// text and screen controls go, the scroll region of the print area, job
// control and new sizes, and the restore at every end, in a bounded wait once
// a signal ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors/interrupts.h"

namespace tavrik {

class TerminalHost;

class TerminalSession final : public TerminalKeeper {
 public:
  /// Default colours and attributes.
  static constexpr std::string_view DefaultAttributes = "\x1b[0m";

  /// Becomes the keeper of the terminal until it is destroyed.
  explicit TerminalSession(TerminalHost& host);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Console text goes to the terminal on standard output.
  bool onTerminal() const { return onTerminal_; }
  /// The reader of standard output went away, or a signal gave the console text up.
  bool outputBroken() const { return outputBroken_; }
  /// The terminal that clearing, the mode and the tone act on, looked for
  /// at the first call; -1 when there is none.
  int screen();
  /// The rows of the print area: every row of the screen but the last.
  int printRows();
  /// True when standard error is the very terminal that standard output is.
  bool errorsOnScreen();

  /// Bytes to standard output. Output that cannot be delivered is given up,
  /// and once the run ends never waited for.
  void send(std::string_view bytes);
  /// Screen controls to the screen, never into redirected output; text for
  /// standard output that was buffered before them must be sent first.
  void writeToScreen(std::string_view bytes);
  /// A line for people on standard error.
  void writeToErrors(std::string_view bytes);
  /// Scrolling in the print area only, the last row left alone, while
  /// console text goes to the terminal; nothing otherwise.
  void setPrintArea();
  /// The graphics rendition that takes the console's colours again after a stop.
  void keepColours(std::string graphics) { colours_ = std::move(graphics); }

  /// From now on the break key and the termination signals are no longer noticed.
  void ignoreInterrupts() { interruptible_ = false; }
  /// From now on a write that would wait is given up, and the restore waits
  /// only for what is left of a short grace that starts now.
  void giveUpWaitingWrites();
  bool givingUp() const { return givingUp_; }
  /// Acts on a waiting signal or terminal change unless the run is already
  /// ending; the flag first, so that the usual look is one load and a branch.
  void checkSignals() {
    if (interruptPending() && interruptible_) [[unlikely]] actOnPendingSignal();
  }

  /// Gives the terminal its whole scroll region back (and, once writes are
  /// given up, its default attributes, in the grace left) and closes the
  /// screen it opened.
  void end();

  /// A stop gives the terminal back and takes it again once the job goes on;
  /// a new size moves the print area.
  void actOnTerminalChanges(int changes) override;

 private:
  void writeAll(int fd, std::string_view bytes);
  bool signalEndsTheWait();
  void giveTerminalBack();
  void takeTerminalAgain();
  void giveTerminalBackInTime();
  /// The whole screen back to scrolling and default colours, and once the
  /// screen had a new size, its last row blank.
  std::string wholeScreenBack() const;

  TerminalHost& host_;
  bool onTerminal_;
  bool mayWait_;               // standard output is a pipe or a device, whose writes may wait
  int screen_ = -1;
  bool screenLooked_ = false;  // the controlling terminal has been looked for
  bool ownsScreen_ = false;
  bool outputBroken_ = false;
  bool regionSet_ = false;
  bool interruptible_ = true;
  bool givingUp_ = false;
  bool resized_ = false;       // the screen got a new size during the run
  std::int64_t givenUpAt_ = 0;
  std::string colours_;
};

}  // namespace tavrik
