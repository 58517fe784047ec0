// PtySession: the pty pair, the child process and the libvterm screen behind the end-to-end
// tests. The child gets the slave side as its controlling terminal; the session keeps its
// own descriptor of the slave open for the whole run, so the settings the program leaves
// behind can still be read after it has ended (and the master never reads EIO; the pidfd
// says when the child is gone).
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// glibc 2.36 declares pidfd_open without C linkage guards.
extern "C" {
#include <sys/pidfd.h>
}

namespace kivron {

namespace {

[[noreturn]] void failSystemCall(const char* what) {
  throw std::runtime_error(std::string("PtySession: ") + what + ": " + std::strerror(errno));
}

void appendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Erased and never-written cells hold 0 and read as a blank; the right half of a wide
// character holds (uint32_t)-1 and adds nothing, since its left half carries the character.
void appendCell(std::string& text, const VTermScreenCell& cell) {
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return;
  if (cell.chars[0] == 0) {
    text += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    appendUtf8(text, cell.chars[i]);
  }
}

std::string trimTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The child's environment: a fixed base, the test process's sanitizer and coverage settings
// (so instrumented builds behave the same under the harness), then the test's own changes.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> environment = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                          "TERM=xterm-256color", "LANG=C.UTF-8"};
  for (const char* name :
       {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "MSAN_OPTIONS", "TSAN_OPTIONS",
        "LLVM_PROFILE_FILE", "GCOV_PREFIX", "GCOV_PREFIX_STRIP"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(environment, [&](const std::string& entry) {
      return entry.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

void setDescriptorFlags(int fd, bool nonBlocking) {
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) failSystemCall("fcntl(F_SETFD)");
  if (nonBlocking) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) failSystemCall("fcntl(F_SETFL)");
  }
}

}  // namespace

ExitStatus ExitStatus::fromWaitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return exited(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return signalled(WTERMSIG(waitStatus));
  return running();
}

std::string ExitStatus::describe() const {
  switch (kind) {
    case Kind::Running:
      return "running";
    case Kind::Exited:
      return "exit " + std::to_string(value);
    case Kind::Signalled:
      return "signal " + std::to_string(value) + " (" + strsignal(value) + ")";
  }
  return "?";
}

void PrintTo(const ExitStatus& status, std::ostream* out) {
  *out << status.describe();
}

std::string termiosText(const termios& settings) {
  char field[64];
  std::snprintf(
      field, sizeof field, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(settings.c_iflag),
      static_cast<unsigned long>(settings.c_oflag), static_cast<unsigned long>(settings.c_cflag),
      static_cast<unsigned long>(settings.c_lflag));
  std::string text = field;
  for (std::size_t i = 0; i < NCCS; ++i) {
    std::snprintf(field, sizeof field, ":%lx", static_cast<unsigned long>(settings.c_cc[i]));
    text += field;
  }
  return text;
}

PtySession::PtySession(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
  if (options.argv.empty()) throw std::invalid_argument("PtySession: argv is empty");

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // Without a window size the pty reports 0 x 0 to the program.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) < 0) failSystemCall("openpty");
  setDescriptorFlags(master_, /*nonBlocking=*/true);
  setDescriptorFlags(slave_, /*nonBlocking=*/false);
  if (tcgetattr(slave_, &initialTermios_) < 0) failSystemCall("tcgetattr");

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);  // without it, UTF-8 output lands in the wrong cells
  // The program's queries (cursor position, device attributes) are answered through here;
  // without it a program that asks would wait for ever.
  vterm_output_set_callback(vterm_, &PtySession::onOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &PtySession::onTermProp;
  callbacks_.bell = &PtySession::onBell;
  callbacks_.sb_pushline = &PtySession::onPushLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // After the callbacks, so the initial cursor settings are reported; without the reset
  // the first input crashes inside libvterm.
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is built before the fork: a test process may have threads,
  // so the child makes only async-signal-safe calls until execve.
  std::vector<std::string> environment = childEnvironment(options.environment);
  std::vector<char*> argv;
  argv.reserve(options.argv.size() + 1);
  for (std::string& argument : options.argv) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::vector<int> closed = options.closedDescriptors;
  sigset_t noSignals;
  sigemptyset(&noSignals);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);

  pid_ = fork();
  if (pid_ < 0) failSystemCall("fork");
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    // dup2 onto itself keeps close-on-exec; the three standard descriptors must survive.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) fcntl(fd, F_SETFD, 0);
    for (const int fd : closed) close(fd);
    // A test runner may block or ignore signals; the program gets them as a shell gives them.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaultAction, nullptr);
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    execve(argv[0], argv.data(), envp.data());  // master_ and slave_ close on exec
    _exit(127);
  }
  pidfd_ = pidfd_open(pid_, 0);
  if (pidfd_ < 0) {
    const int error = errno;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    collected_ = true;
    errno = error;
    failSystemCall("pidfd_open");
  }
}

PtySession::~PtySession() {
  if (pid_ > 0 && !collected_) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {pidfd_, master_, slave_}) {
    if (fd >= 0) close(fd);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
}

// --- waiting -----------------------------------------------------------------------------

bool PtySession::waitFor(const std::function<bool()>& predicate,
                         std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    // collect() drains the master, so after it the screen is final.
    if (collected_ || Clock::now() >= deadline) return false;
    pump(deadline);
  }
}

ExitStatus PtySession::waitExit(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!collected_ && Clock::now() < deadline) pump(deadline);
  return status_;
}

void PtySession::pump(Clock::time_point deadline) {
  const auto remaining =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0},
                   {pidfd_, POLLIN, 0}};
  // A pidfd stays readable once the child has ended, so it is watched only until then.
  const nfds_t count = collected_ ? 1 : 2;
  const int ready = poll(fds, count, static_cast<int>(std::max<long long>(remaining, 0)));
  if (ready < 0) {
    if (errno == EINTR) return;
    failSystemCall("poll");
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readAvailable();
  if (fds[0].revents & POLLOUT) flushOutbox();
  if (count == 2 && (fds[1].revents & POLLIN)) collect();
}

void PtySession::collect() {
  int waitStatus = 0;
  const pid_t reaped = waitpid(pid_, &waitStatus, WNOHANG);
  if (reaped < 0) failSystemCall("waitpid");
  if (reaped == 0) return;
  status_ = ExitStatus::fromWaitStatus(waitStatus);
  collected_ = true;
  // Output written just before the exit is still on its way through the pty; a read
  // flushes the pty's buffer work first, so this gets all of it.
  readAvailable();
}

void PtySession::readAvailable() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more for now. EIO would mean no slave is open, which cannot happen
    // while the session holds one; either way there is nothing to read.
    break;
  }
  flushOutbox();
}

// --- input -------------------------------------------------------------------------------

void PtySession::send(const std::string& bytes) {
  outbox_ += bytes;
  flushOutbox();
  const Clock::time_point deadline = Clock::now() + kDefaultTimeout;
  while (!outbox_.empty()) {
    if (Clock::now() >= deadline) {
      throw std::runtime_error("PtySession: the program took no input for " +
                               std::to_string(kDefaultTimeout.count()) + " ms");
    }
    pump(deadline);
  }
}

void PtySession::flushOutbox() {
  while (!outbox_.empty()) {
    const ssize_t put = write(master_, outbox_.data(), outbox_.size());
    if (put > 0) {
      outbox_.erase(0, static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) return;  // the pty's input queue is full; pump retries
    failSystemCall("write to the pty master");
  }
}

int PtySession::pendingInput() const {
  int count = 0;
  if (::ioctl(slave_, FIONREAD, &count) != 0) failSystemCall("FIONREAD on the pty slave");
  return count;
}

void PtySession::resize(int rows, int columns) {
  readAvailable();  // what the program drew for the old size lands on the old screen
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) {
    failSystemCall("TIOCSWINSZ on the pty master");
  }
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

void PtySession::kill(int signal) {
  if (!collected_) ::kill(pid_, signal);
}

// --- the screen --------------------------------------------------------------------------

VTermPos PtySession::position(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("PtySession: no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(column));
  }
  return VTermPos{row - 1, column - 1};
}

VTermScreenCell PtySession::cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, position(row, column), &cell);
  return cell;
}

std::string PtySession::rowRaw(int row) const {
  position(row, 1);
  std::string text;
  for (int column = 1; column <= columns_; ++column) appendCell(text, cell(row, column));
  return text;
}

std::string PtySession::row(int row) const {
  return trimTrailingBlanks(rowRaw(row));
}

int PtySession::cursorRow() const {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  return cursor.row + 1;
}

int PtySession::cursorColumn() const {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
  return cursor.col + 1;
}

std::string PtySession::dump() const {
  std::string text = "screen " + std::to_string(rows_) + "x" + std::to_string(columns_) + ":\n";
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d |", row);
    text += number + rowRaw(row) + "|\n";
  }
  text += "cursor at row " + std::to_string(cursorRow()) + ", column " +
          std::to_string(cursorColumn()) + (cursorVisible_ ? ", visible" : ", hidden") +
          ", shape " + std::to_string(cursorShape_) + "; child " + status_.describe() + "; " +
          std::to_string(output_.size()) + " bytes received\n";
  return text;
}

// --- terminal settings -------------------------------------------------------------------

termios PtySession::currentTermios() const {
  termios settings{};
  if (tcgetattr(slave_, &settings) < 0) failSystemCall("tcgetattr");
  return settings;
}

// --- libvterm callbacks (never throw: they run inside libvterm's C code) ------------------

void PtySession::onOutput(const char* bytes, std::size_t length, void* self) {
  static_cast<PtySession*>(self)->outbox_.append(bytes, length);
}

int PtySession::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* session = static_cast<PtySession*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      session->cursorVisible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      session->cursorShape_ = value->number;
      break;
    case VTERM_PROP_CURSORBLINK:
      session->cursorBlink_ = value->boolean != 0;
      break;
    default:
      break;
  }
  return 1;
}

int PtySession::onBell(void* self) {
  ++static_cast<PtySession*>(self)->bellCount_;
  return 1;
}

int PtySession::onPushLine(int columns, const VTermScreenCell* cells, void* self) {
  std::string text;
  for (int column = 0; column < columns; ++column) appendCell(text, cells[column]);
  static_cast<PtySession*>(self)->scrolledOff_.push_back(trimTrailingBlanks(text));
  return 1;
}

std::vector<std::string> PtySession::rowsShownSince(std::size_t scrolledOffBefore) const {
  std::vector<std::string> rows(scrolledOff_.begin() + static_cast<long>(scrolledOffBefore),
                                scrolledOff_.end());
  for (int row = 1; row < cursorRow(); ++row) rows.push_back(this->row(row));
  return rows;
}

std::vector<std::string> utf8Characters(std::string_view text) {
  std::vector<std::string> result;
  for (char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && !result.empty()) {
      result.back() += byte;
    } else {
      result.emplace_back(1, byte);
    }
  }
  return result;
}

std::string escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte == 0x1b) {
      out += "\\e";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace kivron
