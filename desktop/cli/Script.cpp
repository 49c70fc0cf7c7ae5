/*
 * Reads a script into a list of commands, checking the whole text before anything is played.
 * parseScript cuts a line into words, then hands them either to a parser from the command map or,
 * for a run setting, to the reader in the option table. Those parsers report faults as
 * std::invalid_argument without knowing their place; parseScript catches them and adds file and
 * line in a UsageError. Text quoted from the script is shortened and escaped on its way into a
 * message.
 */
#include "Script.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "NumberParsing.h"
#include "OptionTable.h"
#include "UsageError.h"

namespace gunsim {
namespace {

constexpr int kFramesPerSecond = 60;
// Longer than any run could want (about 200 days), the same on every
// processor, and half of what a 32-bit long holds, so a frame count plus one
// more wait still fits.
constexpr long kMaxFrames = 1L << 30;
constexpr size_t kMaxScreenshotName = 100;
// What an error quotes of a word: enough to find it, little enough that a
// runaway line cannot flood the terminal.
constexpr size_t kMaxQuoted = 80;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line's words; errors name the command they belong to.
class Arguments {
 public:
  // The list must not be empty, since word 0 is the command. parseScript skips blank lines before
  // it gets here.
  Arguments(std::vector<std::string> words) : _words(std::move(words)) {}

  const std::string& command() const { return _words[0]; }
  size_t count() const { return _words.size() - 1; }
  // Parsers call this before they touch word(i), which does no range check of its own.
  void expect(size_t least, size_t most) const {
    if (count() < least || count() > most) {
      throw std::invalid_argument(command() + " takes " + shape(least, most) + ", got " + std::to_string(count()));
    }
  }
  // Arguments count from 0 after the command: in "tap 10 20", word(0) is "10".
  const std::string& word(size_t i) const { return _words[i + 1]; }
  std::string quoted(size_t i) const { return quoteWord(word(i)); }
  float coordinate(size_t i) const {
    const auto v = parseDecimal(word(i));
    if (!v) throw std::invalid_argument(command() + ": " + quoted(i) + " is not a coordinate");
    return static_cast<float>(*v);
  }
  // The upper limit applies to whatever number is read here, frame counts, touch ids and the N of
  // tap-member alike, though the message names the lower one alone.
  long whole(size_t i, long least) const {
    const auto v = parseInteger(word(i));
    if (!v || *v < least || *v > kMaxFrames) {
      throw std::invalid_argument(command() + ": " + quoted(i) + " is not a whole number of at least " +
                                  std::to_string(least));
    }
    return *v;
  }

 private:
  static std::string shape(size_t least, size_t most) {
    if (least == most) return std::to_string(least) + (least == 1 ? " argument" : " arguments");
    return std::to_string(least) + " to " + std::to_string(most) + " arguments";
  }
  std::vector<std::string> _words;
};

std::vector<std::string> splitWords(const std::string& line) {
  // The comment goes first, even in the middle of a word: "tap 1 2#x" becomes "tap 1 2". Without a
  // '#', find returns npos and substr keeps the whole line. The stream extraction skips any run of
  // whitespace, including the carriage return of a CRLF line end.
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Shared by the four touch commands. The id is optional and stays at the Command's default of 0,
// the finger that tap and drag use as well.
Command touch(CommandKind kind, const Arguments& a) {
  a.expect(2, 3);
  Command c;
  c.kind = kind;
  c.x = a.coordinate(0);
  c.y = a.coordinate(1);
  if (a.count() == 3) {
    const long id = a.whole(2, 0);
    if (id > INT32_MAX) throw std::invalid_argument(a.command() + ": touch id too large");
    c.touchId = static_cast<int>(id);
  }
  return c;
}

Command bare(CommandKind kind, const Arguments& a) {
  a.expect(0, 0);
  Command c;
  c.kind = kind;
  return c;
}

bool isSafeFileName(const std::string& name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files; the loop then leaves no
  // room for a slash or backslash. The length is checked before ".png" is added, so a final name
  // can reach 104 characters.
  if (name.empty() || name.size() > kMaxScreenshotName || name[0] == '.') return false;
  for (unsigned char ch : name) {
    if (!std::isalnum(ch) && ch != '_' && ch != '-' && ch != '.') return false;
  }
  return true;
}

// A run setting reads its value as its option does, so the two cannot
// disagree on what is valid.
Command setting(const OptionSpec& spec, const Arguments& a) {
  Command c;
  c.kind = CommandKind::Setting;
  c.name = std::string(spec.word);
  if (spec.isFlag()) {
    a.expect(0, 0);
    return c;
  }
  a.expect(1, 1);
  // A scratch Options: the reader is run just for its verdict and the result is thrown away. The
  // command keeps the text, to be read again when the setting is applied.
  Options read;
  if (!spec.read(read, a.word(0))) {
    throw std::invalid_argument(c.name + ": " + a.quoted(0) + " is not " + std::string(spec.wants));
  }
  c.value = a.word(0);
  return c;
}

using Parser = std::function<Command(const Arguments&)>;

// Maps a command word to its parser. The map is built on the first call and shared from then on. A
// parser checks the argument count first and then fills in the fields its kind uses, leaving the
// others at their defaults.
const std::map<std::string, Parser>& parsers() {
  static const std::map<std::string, Parser> table = {
      {"wait",
       [](const Arguments& a) {
         a.expect(1, 1);
         Command c;
         // The kind is left alone because Command starts out as a Wait. A count of 0 is allowed
         // and lets the player go straight on.
         c.frames = a.whole(0, 0);
         return c;
       }},
      {"wait-seconds",
       [](const Arguments& a) {
         a.expect(1, 1);
         const auto s = parseDecimal(a.word(0));
         // The limit is tested on the double, before rounding to a long, because lround has no
         // defined result for a value that does not fit. 2^30 frames are about 17.9 million
         // seconds.
         if (!s || *s < 0 || *s * kFramesPerSecond > static_cast<double>(kMaxFrames)) {
           throw std::invalid_argument("wait-seconds: " + a.quoted(0) + " is not a number of seconds");
         }
         Command c;
         c.frames = framesForSeconds(*s);
         return c;
       }},
      {"touch-down", [](const Arguments& a) { return touch(CommandKind::TouchDown, a); }},
      {"touch-move", [](const Arguments& a) { return touch(CommandKind::TouchMove, a); }},
      {"touch-up", [](const Arguments& a) { return touch(CommandKind::TouchUp, a); }},
      {"touch-cancel", [](const Arguments& a) { return touch(CommandKind::TouchCancel, a); }},
      {"tap",
       [](const Arguments& a) {
         a.expect(2, 2);
         Command c;
         c.kind = CommandKind::Tap;
         c.x = a.coordinate(0);
         c.y = a.coordinate(1);
         return c;
       }},
      {"drag",
       [](const Arguments& a) {
         a.expect(5, 5);
         Command c;
         c.kind = CommandKind::Drag;
         c.x = a.coordinate(0);
         c.y = a.coordinate(1);
         c.x2 = a.coordinate(2);
         c.y2 = a.coordinate(3);
         // At least one frame, because the player divides by this count and ends the drag when its
         // phase reaches it.
         c.frames = a.whole(4, 1);
         return c;
       }},
      {"tap-member",
       [](const Arguments& a) {
         a.expect(1, 2);
         Command c;
         c.kind = CommandKind::TapMember;
         c.name = a.word(0);
         if (a.count() == 2) {
           const long n = a.whole(1, 1);
           // nth counts from 1 and is 1 when left out.
           if (n > INT32_MAX) throw std::invalid_argument("tap-member: N too large");
           c.nth = static_cast<int>(n);
         }
         return c;
       }},
      {"key",
       [](const Arguments& a) {
         a.expect(1, 1);
         if (a.word(0) != "back") throw std::invalid_argument("key: unknown key " + a.quoted(0) + " (only back)");
         Command c;
         c.kind = CommandKind::KeyBack;
         return c;
       }},
      {"background", [](const Arguments& a) { return bare(CommandKind::Background, a); }},
      {"foreground", [](const Arguments& a) { return bare(CommandKind::Foreground, a); }},
      {"screenshot",
       [](const Arguments& a) {
         a.expect(1, 1);
         // The name becomes a file in the screenshot folder: no path parts.
         if (!isSafeFileName(a.word(0))) {
           throw std::invalid_argument("screenshot: " + a.quoted(0) +
                                       " is not a plain file name (letters, digits, '_', '-', '.')");
         }
         Command c;
         c.kind = CommandKind::Screenshot;
         c.name = a.word(0);
         // Adds the ending unless it is there: "menu" and "menu.png" both give "menu.png". The
         // size test keeps the subtraction from wrapping round for names shorter than four. The
         // comparison is case-sensitive, so "a.PNG" becomes "a.PNG.png".
         if (c.name.size() < 4 || c.name.compare(c.name.size() - 4, 4, ".png") != 0) c.name += ".png";
         return c;
       }},
      {"dump-tree", [](const Arguments& a) { return bare(CommandKind::DumpTree, a); }},
      {"stats", [](const Arguments& a) { return bare(CommandKind::Stats, a); }},
      {"quit", [](const Arguments& a) { return bare(CommandKind::Quit, a); }},
  };
  return table;
}

}  // namespace

// Halves round away from zero: 2.5 s is 150 frames, 0.01 s is 0.6 and becomes 1, and 0.008 s is
// 0.48 and becomes 0.
long framesForSeconds(double seconds) { return std::lround(seconds * kFramesPerSecond); }

std::string escapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The bytes are taken as unsigned so that those from 0x80 up fail the range test and index kHex
  // correctly. Escape, 0x1B, splits into 1 and 11 and comes out as \x1b. A backslash is printable
  // and passes unchanged, so escaping a text twice gives the same as escaping it once.
  for (const unsigned char ch : text) {
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[ch >> 4];
      out += kHex[ch & 0xF];
    }
  }
  return out;
}

std::string quoteWord(std::string_view word) {
  const bool cut = word.size() > kMaxQuoted;
  // Cuts before escaping, so the limit counts bytes of the word; 80 unprintable bytes still grow
  // to 320 characters.
  return "'" + escapeControlBytes(word.substr(0, kMaxQuoted)) + (cut ? "'..." : "'");
}

// The message is escaped once more as a whole, so that a word a message
// quotes without quoteWord still cannot put raw bytes on the terminal.
std::string scriptError(const std::string& fileName, int line, const std::string& message) {
  return fileName + ":" + std::to_string(line) + ": " + escapeControlBytes(message);
}

Script parseScript(std::istream& in, const std::string& fileName) {
  Script script{fileName, {}};
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    const std::vector<std::string> words = splitWords(line);
    // Blank and comment-only lines produce no command but have been counted, so later line numbers
    // match the file.
    if (words.empty()) continue;
    const auto parser = parsers().find(words[0]);
    const OptionSpec* spec = findSetting(words[0]);
    if (parser == parsers().end() && spec == nullptr) {
      throw UsageError(scriptError(fileName, lineNumber, "unknown command " + quoteWord(words[0])));
    }
    try {
      const Arguments arguments(words);
      // A word found in both tables would be read as a setting. The check above guarantees that
      // parser is valid when spec is null.
      Command command = spec != nullptr ? setting(*spec, arguments) : parser->second(arguments);
      command.line = lineNumber;
      script.commands.push_back(std::move(command));
    } catch (const std::invalid_argument& bad) {
      throw UsageError(scriptError(fileName, lineNumber, bad.what()));
    }
  }
  return script;
}

Script loadScript(const std::string& path) {
  std::error_code ec;
  std::ifstream in;
  // Opening a directory for reading can succeed on some systems and fail later at the first read,
  // so it is ruled out beforehand. The error_code overload keeps a missing path from throwing
  // here; the open then fails and is reported below.
  if (!std::filesystem::is_directory(path, ec)) in.open(path);
  if (!in.is_open() || !in) throw UsageError("cannot read the script " + path);
  Script script = parseScript(in, path);
  // getline ends its loop at a read error just as at the end of the file. Without this test, a
  // script cut short by an I/O error would pass as complete.
  if (in.bad()) throw UsageError("cannot read the script " + path);
  return script;
}

}  // namespace gunsim
