// Every fixed wait, size and path the program uses, in one place, each with the reason for
// its value. Nothing here is read from the environment; the printer's setting
// (KIVRON_PRINTER) is read by the printer factory, the terminal's size by the platform.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace kivron::settings {

// --- the printer --------------------------------------------------------------------------

/// The printer when KIVRON_PRINTER is unset or empty: the first parallel port, where a
/// printer of the program's kind is attached. Never created when it is missing.
inline constexpr std::string_view kDefaultPrinterPath = "/dev/lp0";
/// The shell that runs a spooler command ("|command"); POSIX guarantees it at this path.
inline constexpr const char* kShellPath = "/bin/sh";
/// How long a character device may refuse one byte before "Device timeout": long enough to
/// load paper or put the printer on-line, short enough that a dead device is reported.
inline constexpr std::chrono::milliseconds kPrinterReadyWait{30000};
/// A driver without a poll method (the parallel port's lp) reports "ready" at once; when a
/// byte is refused again right after such an answer, this pause keeps the retries from
/// occupying a processor for the whole wait.
inline constexpr std::chrono::milliseconds kPrinterRetryPause{100};
/// A spooler whose input is closed is usually on its way out: how long to wait for its
/// status before a refused byte is reported without it, and how often to look.
inline constexpr std::chrono::milliseconds kSpoolerEndWait{2000};
inline constexpr std::chrono::milliseconds kSpoolerPoll{5};
/// After its first byte, how long a spooler may take to read it before the run goes on: a
/// command the shell cannot find ends within milliseconds without reading, and is reported
/// then, at the destination answer; a working spooler reads at once, and one slow to start
/// holds the place question up no longer than this.
inline constexpr std::chrono::milliseconds kSpoolerStartWait{2000};
/// The name of the anonymous file that keeps a spooler's messages; it shows only in
/// /proc/PID/fd, for whoever looks at a running program.
inline constexpr const char* kSpoolerMessagesName = "kivron-spooler";
/// The piece in which a spooler's messages are passed on at the end: a request id or an
/// error message is a line or two, so one piece nearly always holds them all.
inline constexpr std::size_t kSpoolerMessagesBufferBytes = 4096;

// --- the terminal -------------------------------------------------------------------------

/// A lone ESC is the Esc key only when nothing follows it for this long: terminals send a
/// whole sequence in one write, and 100 ms covers a slow link that splits it while still
/// feeling immediate to a person.
inline constexpr std::chrono::milliseconds kLoneEscapeWait{100};
/// The pause before the key wait of a report: keys typed before it ends are discarded, so a
/// key already on its way (held down when the report came) does not end the wait unseen.
inline constexpr std::chrono::milliseconds kPauseBeforeKeyWait{200};
/// The page when the size of the terminal cannot be had, and the page of redirected output:
/// the screen the program's listing is laid out for.
inline constexpr int kDefaultColumns = 80;
inline constexpr int kDefaultRows = 25;
/// The rows of the program's own screen, the last of them for the function-key labels. A
/// terminal with fewer rows (80 x 24 is the common default) has none to spare, and lends
/// its last row to the labels only while they are shown.
inline constexpr int kFullPageRows = 25;
/// The most cells by which the page renderer tries inserting or deleting characters
/// (ESC [ n @, ESC [ n P) to move the rest of a row: a typed-ahead group (16 characters) or a
/// Tab's blanks never move a row further at once, and each try costs a pass over the row.
inline constexpr int kMaxCharacterShift = 16;
/// The largest page taken from a terminal's size: a size reported larger is a fault of the
/// terminal, and a page of a million cells would only cost memory and time.
inline constexpr int kMaxTerminalColumns = 1000;
inline constexpr int kMaxTerminalRows = 1000;
/// What a closed standard descriptor is held open on at start, so that no file the program
/// opens takes its number: a device every system has, opened so that its stream fails.
inline constexpr const char* kPlaceholderPath = "/dev/null";
/// The controlling terminal, which shows the answer line while standard output is
/// redirected and standard input is not the terminal.
inline constexpr const char* kControllingTerminalPath = "/dev/tty";

// --- the locale --------------------------------------------------------------------------

/// Where the C library looks for a locale's own directory when LOCPATH is unset (its
/// compiled-in default on Debian and most Linux systems): a UTF-8 locale found there is
/// known as UTF-8 without setlocale, which reads the locale alias file first.
inline constexpr std::string_view kLocaleDirectory = "/usr/lib/locale";

// --- buffers ------------------------------------------------------------------------------

/// Standard output is gathered into writes of up to this many bytes: on a terminal a page
/// redrawn whole on a large window (200 x 60 of box glyphs is about 36 KiB) is still one
/// write, and a pipe's reader gets a whole listing in one piece.
inline constexpr std::size_t kOutputBufferBytes = 65536;
/// Bytes read from standard input at a time: a typed-ahead burst or a page of an answer
/// file in one read.
inline constexpr std::size_t kInputBufferBytes = 4096;
/// Bytes read from a catalogue file at a time: one read takes a catalogue of a few hundred
/// lines whole; a longer file takes a few more.
inline constexpr std::size_t kCatalogueReadBytes = 65536;

// --- the user's files ---------------------------------------------------------------------

/// The longest place, region or satellite label taken from a file or an option: no answer
/// line can be longer (the line editor's own limit), and a label is cut to its 16 columns
/// where a listing shows it.
inline constexpr std::size_t kLongestName = 255;
/// The longest line of a sites or catalogue file, in bytes: a longest place in UTF-8 (three
/// bytes a character at most in the PC set) with both numbers and room to spare. A longer line
/// is refused as soon as the bound is passed and the rest of it is skipped, not kept, so that
/// memory stays bounded whatever the input.
inline constexpr std::size_t kLongestLineBytes = 4096;
/// The largest catalogue file read, in bytes: a receiver's satellite list with every
/// transponder is a few megabytes; far more is not a catalogue, and is not read into memory.
inline constexpr std::size_t kLargestCatalogueBytes = 16 * 1024 * 1024;
/// A message quotes at most this many characters of a bad field, then "...": enough to
/// recognise it, short enough to keep the message on a line or two.
inline constexpr std::size_t kQuotedFieldCharacters = 40;

// --- the sites batch ----------------------------------------------------------------------

/// Sites are handed to the workers in chunks of at most this many lines: enough to make the
/// hand-over rare against a pass over the catalogue.
inline constexpr std::size_t kLinesPerChunk = 64;
/// A chunk takes fewer lines when their output is expected to pass this many bytes (a
/// catalogue of hundreds of satellites, the aids, long places): 128 KiB is still hundreds of
/// rows, so that the hand-over stays rare against the work.
inline constexpr std::size_t kChunkOutputBytes = 128u << 10;
/// A worker stops taking the sites of its chunk once its output has passed this many bytes,
/// whatever was expected, and the writing thread does the rest of the chunk itself.
inline constexpr std::size_t kChunkOutputLimit = 256u << 10;
/// Chunks in flight per worker, read ahead or waiting to be written: one being worked on,
/// one waiting for a worker, one done and waiting for the chunks before it.
inline constexpr std::size_t kChunksPerWorker = 3;
/// The bytes of output in flight at most: the chunks in flight are never more than this
/// over a chunk's limit (64 of them). With the program's own few MiB, its workers' stacks
/// and their memory pools the run stays well under 64 MiB whatever the catalogue and the
/// workers asked for: more workers than those chunks could keep busy are not started.
inline constexpr std::size_t kBytesInFlight = 16u << 20;
/// What a site's output is taken to hold before one has been measured: this many bytes and,
/// per entry of the catalogue, the row bytes below plus twice the line (a CSV row repeats the
/// place, and a quoted text can double). The largest site measured raises it.
inline constexpr std::size_t kSiteBytesGuess = 1024;
inline constexpr std::size_t kRowBytesGuess = 160;
inline constexpr std::size_t kAidsRowBytesGuess = 640;
/// Bytes read from a sites file at a time: a few hundred lines in one read.
inline constexpr std::size_t kSitesReadBytes = 65536;
/// --jobs takes at most this many workers: far beyond any machine's use for this work, and a
/// bound on the threads a mistyped value could ask for.
inline constexpr unsigned kMaxJobs = 1024;
/// How often the progress line is rewritten: a few times a second reads as live without
/// costing anything.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

}  // namespace kivron::settings
