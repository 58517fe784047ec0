// PtySession: one program run on a pseudo-terminal, read back through a real terminal
// emulator (libvterm) the way a user would see it. It owns the child process, the pty pair,
// the emulated screen and the log of every byte the program wrote. Tests drive it with raw
// key bytes and wait for screen states; what a screen state means belongs to the tests.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kivron {

/// How a child process stands: still running (or not yet collected), ended by exit() with
/// a status, or ended by a signal.
struct ExitStatus {
  enum class Kind { Running, Exited, Signalled };
  Kind kind = Kind::Running;
  int value = 0;  // the exit status or the signal number

  static ExitStatus running() { return {}; }
  static ExitStatus exited(int status) { return {Kind::Exited, status}; }
  static ExitStatus signalled(int signal) { return {Kind::Signalled, signal}; }
  /// Decodes a waitpid() status.
  static ExitStatus fromWaitStatus(int waitStatus);

  bool operator==(const ExitStatus&) const = default;
  /// "running", "exit 3" or "signal 15 (Terminated)".
  std::string describe() const;
};
/// Lets GoogleTest print an ExitStatus in failure messages.
void PrintTo(const ExitStatus& status, std::ostream* out);

/// What to start and on what terminal.
struct PtyOptions {
  /// argv[0] is the path of the program (no PATH search).
  std::vector<std::string> argv{};
  /// Changes to the child's environment, applied in order: "NAME=value" sets NAME,
  /// a bare "NAME" removes it. The child starts from PATH, TERM=xterm-256color and
  /// LANG=C.UTF-8, plus the sanitizer/coverage settings (ASAN_OPTIONS and the like) of
  /// the test process; nothing else of the test process's environment is passed on.
  std::vector<std::string> environment{};
  int rows = 25;
  int columns = 80;
  /// Standard descriptors (0, 1, 2) the program starts with closed, as after `>&-`.
  std::vector<int> closedDescriptors{};
};

/// The termios settings as one text in the format of `stty -g`
/// (iflag:oflag:cflag:lflag:cc0:...:cc31, lower-case hex), so that two settings compare
/// as strings and a difference shows in a failure message.
std::string termiosText(const termios& settings);

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  /// Opens a pty pair with the window size set, starts the program on the slave side as
  /// the leader of a new session with the pty as controlling terminal and as stdin, stdout
  /// and stderr, and sets up the emulator. Throws std::runtime_error when the pty, the fork
  /// or the pidfd cannot be had; an exec failure shows as exit status 127.
  explicit PtySession(PtyOptions options);
  /// Kills the child with SIGKILL if it has not been collected yet and collects it; no
  /// other process is touched.
  ~PtySession();
  // Neither copied nor moved; a helper that makes one returns it as a prvalue
  // (`return PtySession(options);`), which C++17 elides.
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // --- waiting --------------------------------------------------------------------------

  /// Feeds program output to the emulator until `predicate` holds, and gives true then;
  /// false when `timeout` has passed first. Never sleeps: it wakes on each output chunk.
  /// Once the child has exited and its output is drained, no further output can come, so
  /// the predicate is tried once more and the answer given at once.
  bool waitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = kDefaultTimeout);
  /// Waits for the child to end and drains its output; gives its status, or running() when
  /// `timeout` passed first.
  ExitStatus waitExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  /// The status as known now, without waiting.
  ExitStatus status() const { return status_; }
  pid_t pid() const { return pid_; }

  // --- input ----------------------------------------------------------------------------

  /// Writes `bytes` to the pty master exactly as given (terminal byte sequences such as
  /// "\x1b[D" for Left; "\r" for Enter), reading program output meanwhile so that neither
  /// side can block the other. Throws std::runtime_error if they cannot all be written
  /// within the default timeout.
  void send(const std::string& bytes);
  /// Sends `signal` to the child (only if it has not been collected).
  void kill(int signal);
  /// Gives the terminal a new size as a terminal window does: the pty's window size is set
  /// (the kernel then sends SIGWINCH to the program) and the emulator takes the size too.
  void resize(int rows, int columns);

  // --- the screen (rows and columns count from 1) ---------------------------------------

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  /// The text of a row, every column, as UTF-8: a cell never written or erased reads as a
  /// blank, just like a written blank; the right half of a wide character adds nothing.
  /// A row or column outside the screen throws std::out_of_range (also for cell()).
  std::string rowRaw(int row) const;
  /// rowRaw() with the trailing blanks removed.
  std::string row(int row) const;
  /// One cell as libvterm holds it (chars, width, attrs).
  VTermScreenCell cell(int row, int column) const;
  /// The cursor; after a character in the last column it still reports that column until
  /// the next character wraps (pending wrap).
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorAt(int row, int column) const {
    return cursorRow() == row && cursorColumn() == column;
  }
  bool cursorVisible() const { return cursorVisible_; }
  /// VTERM_PROP_CURSORSHAPE_BLOCK (1), _UNDERLINE (2) or _BAR_LEFT (3).
  int cursorShape() const { return cursorShape_; }
  bool cursorBlink() const { return cursorBlink_; }
  /// How many BEL characters the program has sent.
  int bellCount() const { return bellCount_; }
  /// The rows that scrolled off the top of the screen into the scrollback, oldest first,
  /// trailing blanks removed. libvterm fills this for a scroll of the whole screen and for
  /// a scroll region that starts at row 1.
  const std::vector<std::string>& scrolledOff() const { return scrolledOff_; }
  /// What the screen has shown since `scrolledOffBefore` rows had scrolled off: the rows that
  /// scrolled off since, then the rows above the cursor, in order, trailing blanks removed.
  std::vector<std::string> rowsShownSince(std::size_t scrolledOffBefore) const;
  /// The whole screen with row numbers and the cursor state, for failure messages.
  std::string dump() const;

  // --- the byte stream ------------------------------------------------------------------

  /// Everything the program has written so far, byte for byte as the master read it (after
  /// the pty's own output processing, such as LF to CR LF while OPOST and ONLCR are on).
  const std::string& output() const { return output_; }
  /// output().size(): mark it, send a key, wait for the effect, and subtract to count the
  /// bytes that one key cost.
  std::size_t bytesReceived() const { return output_.size(); }

  // --- terminal settings ----------------------------------------------------------------

  /// The pty's settings just before the program started (the kernel's defaults for a new
  /// pty: canonical input, echo, signals, OPOST/ONLCR).
  const termios& initialTermios() const { return initialTermios_; }
  /// The pty's settings now, read from the slave side that the session keeps open; after
  /// the program has ended, these are the settings it left behind.
  termios currentTermios() const;
  /// The bytes typed into the terminal that no process has read yet (FIONREAD on the
  /// slave side): after the program has ended, what the shell would get.
  int pendingInput() const;

 private:
  void pump(Clock::time_point deadline);
  void readAvailable();
  void flushOutbox();
  void collect();
  VTermPos position(int row, int column) const;

  static void onOutput(const char* bytes, std::size_t length, void* self);
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);
  static int onBell(void* self);
  static int onPushLine(int columns, const VTermScreenCell* cells, void* self);

  int rows_;
  int columns_;
  int master_ = -1;
  int slave_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  ExitStatus status_;
  bool collected_ = false;
  termios initialTermios_{};

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursorBlink_ = false;
  int bellCount_ = 0;
  std::vector<std::string> scrolledOff_;

  std::string output_;
  std::string outbox_;  // bytes for the master: sent keys and the emulator's replies
};

/// Terminal bytes made readable for a failure message: ESC as \e, CR as \r, LF as \n,
/// other control bytes as \xNN.
std::string escaped(std::string_view bytes);

/// The characters of a UTF-8 text, one string each: one key each when typed.
std::vector<std::string> utf8Characters(std::string_view text);

}  // namespace kivron
