/*
 * Edits an XML text of custom actions by byte offsets, without building a tree and writing it
 * back. Finding, merging and removing each start with a Scanner pass over the whole input, which
 * fills a Layout with the spans of the matching elements and the place where the root ends. The
 * edits are then made on a copy of the input, and only after a successful scan. Because the spans
 * refer to the unedited text, elements are erased from the back of the file towards the front.
 */
#include "thunar_actions.h"

#include <algorithm>
#include <vector>

#include "linux_entry_files.h"

namespace qarn::gui {
namespace {

// A half-open byte range in the scanned text: `end` is one past the element's closing ">".
struct Span {
  std::size_t begin, end;
};

// What the merge needs to know of a uca.xml.
struct Layout {
  std::vector<Span> ours;                          // Quarrin's <action> elements, in file order
  // Stays npos for a root written as "<actions/>", which sets emptyRoot instead; a successful scan
  // sets one of the two.
  std::size_t rootClose = std::string_view::npos;  // where "</actions>" starts
  std::optional<Span> emptyRoot;                   // "<actions/>"
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Expects a code point already checked by the caller. For example, 0x20AC takes the three-byte
// branch and gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads a uca.xml as GLib's GMarkup, which Thunar uses, reads XML: elements
// properly nested under one root, references known, declarations and
// comments passed over. Only the root's <action> children and their
// <unique-id> are looked at.
class Scanner {
 public:
  // Keeps only a view, so the text must outlive the scanner. Nothing resets the state, so each
  // scan needs a new Scanner.
  explicit Scanner(std::string_view file) : s_(file) {}

  Result Scan(Layout& layout) {
    // Every step either moves pos_ forward or fails, which is what ends this loop.
    while (pos_ < s_.size()) {
      Result step = s_[pos_] == '<' ? Markup(layout) : Character();
      if (!step.ok()) return step;
    }
    if (!rootSeen_) return Fail("there is no <actions> element");
    if (!open_.empty()) return Fail("<" + open_.back() + "> is not closed");
    return Result::Success();
  }

 private:
  // The line is counted from the newlines before pos_. Skip() leaves pos_ alone when it fails, so
  // an unclosed comment is reported at the line where it opens.
  Result Fail(const std::string& why) const {
    const auto line = std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n');
    return Result::Failure("line " + std::to_string(line + 1) + ": " + why);
  }

  bool At(std::string_view prefix) const { return s_.substr(pos_).starts_with(prefix); }

  // The depth must be exactly three, so text in an element nested inside <unique-id> is not
  // collected. The root's name needs no test here, as Markup() admits no other.
  bool InUniqueId() const {
    return open_.size() == 3 && open_[1] == "action" && open_[2] == "unique-id";
  }

  // Passes over markup up to `close`, which must come.
  Result Skip(std::size_t from, std::string_view close, const char* what) {
    const std::size_t end = s_.find(close, from);
    if (end == std::string_view::npos) return Fail(std::string(what) + " is not closed");
    pos_ = end + close.size();
    return Result::Success();
  }

  std::string Name() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  void SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }

  Result Markup(Layout& layout) {
    const std::size_t start = pos_;
    if (At("<?")) return Skip(pos_ + 2, "?>", "a processing instruction");
    if (At("<!--")) return Skip(pos_ + 4, "-->", "a comment");
    // This test and the one for comments must come before the general "<!" test, which would take
    // both for declarations. The content is taken literally, with no references resolved.
    if (At("<![CDATA[")) {
      if (open_.empty()) return Fail("CDATA outside the <actions> element");
      const std::size_t end = s_.find("]]>", pos_ + 9);
      if (end == std::string_view::npos) return Fail("a CDATA section is not closed");
      if (InUniqueId()) id_ += s_.substr(pos_ + 9, end - pos_ - 9);
      pos_ = end + 3;
      return Result::Success();
    }
    if (At("<!")) {
      if (rootSeen_) return Fail("a declaration inside or after the <actions> element");
      // A DOCTYPE may hold further declarations in square brackets, each with its own ">", so only
      // a ">" outside the brackets ends it.
      int depth = 0;
      for (pos_ += 2; pos_ < s_.size(); ++pos_) {
        if (s_[pos_] == '[') ++depth;
        if (s_[pos_] == ']') --depth;
        if (s_[pos_] == '>' && depth <= 0) break;
      }
      if (pos_ == s_.size()) return Fail("a declaration is not closed");
      ++pos_;
      return Result::Success();
    }
    if (At("</")) {
      pos_ += 2;
      const std::string name = Name();
      SkipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != '>') return Fail("</" + name + " is not closed");
      ++pos_;
      if (open_.empty() || open_.back() != name) {
        return Fail("</" + name + "> closes " +
                    (open_.empty() ? "nothing" : "<" + open_.back() + ">"));
      }
      // Tested before the pop, while the action is still on the stack: a depth of two means a
      // direct child of the root. pos_ is already past the ">", so the span covers the whole
      // closing tag.
      if (open_.size() == 2 && name == "action" && id_ == kThunarActionId) {
        layout.ours.push_back({actionStart_, pos_});
      }
      if (open_.size() == 1) layout.rootClose = start;
      open_.pop_back();
      return Result::Success();
    }

    ++pos_;
    const std::string name = Name();
    if (name.empty()) return Fail("a \"<\" that starts no element");
    if (rootSeen_ && open_.empty()) return Fail("<" + name + "> after the <actions> element");
    if (open_.empty() && name != "actions") {
      return Fail("the outermost element is <" + name + ">, not <actions>");
    }
    bool empty = false;
    for (;;) {
      SkipBlanks();
      if (pos_ >= s_.size()) return Fail("<" + name + " is not closed");
      if (s_[pos_] == '>') break;
      if (At("/>")) {
        empty = true;
        // This step passes the "/", and the one after the loop passes the ">" for both kinds of
        // tag.
        ++pos_;
        break;
      }
      if (Name().empty()) return Fail("a stray character in <" + name + ">");
      SkipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != '=')
        return Fail("an attribute of <" + name + "> has no value");
      ++pos_;
      SkipBlanks();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
        return Fail("an attribute value of <" + name + "> is not quoted");
      }
      // The value ends at the same kind of quote that opened it. A "<" inside is refused, which
      // also catches a missing quote whose match would be found in a later tag.
      const std::size_t end = s_.find(s_[pos_], pos_ + 1);
      if (end == std::string_view::npos ||
          s_.substr(pos_, end - pos_).find('<') != std::string_view::npos) {
        return Fail("an attribute value of <" + name + "> is not closed");
      }
      pos_ = end + 1;
    }
    ++pos_;
    if (open_.empty()) {
      rootSeen_ = true;
      if (empty) layout.emptyRoot = Span{start, pos_};
    }
    // An empty element never goes on the stack, since no closing tag will come to pop it.
    if (empty) return Result::Success();
    open_.push_back(name);
    if (open_.size() == 2 && name == "action") {
      actionStart_ = start;
      // Cleared for each action, or the id of the previous one would run into this one's.
      id_.clear();
    }
    return Result::Success();
  }

  Result Character() {
    if (s_[pos_] != '&') {
      if (open_.empty() && !IsBlank(s_[pos_])) return Fail("text outside the <actions> element");
      if (InUniqueId()) id_ += s_[pos_];
      ++pos_;
      return Result::Success();
    }
    const std::size_t end = s_.find(';', pos_);
    // Allows at most eleven characters between "&" and ";", so a stray "&" is not paired with a
    // distant semicolon.
    if (end == std::string_view::npos || end - pos_ > 12)
      return Fail("a \"&\" that starts no reference");
    const std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
    std::string value;
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) value = std::string(1, c);
    }
    if (value.empty() && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long c = 0;
      bool valid = !digits.empty();
      for (char d : digits) {
        const std::size_t at =
            std::string_view("0123456789abcdef").find(static_cast<char>(d | 0x20));
        // A character that is no digit gives npos and fails the first comparison. Checking c
        // before it is multiplied keeps long numbers from overflowing. For "&#x41;", c becomes 4,
        // then 4 * 16 + 1 = 65, the letter A.
        valid = at < (hex ? 16u : 10u) && c < 0x110000;
        if (!valid) break;
        c = c * (hex ? 16 : 10) + at;
      }
      // Refuses zero, most control characters, surrogates and numbers beyond Unicode. `value` then
      // stays empty, which is reported below as an unknown reference.
      valid = valid && (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                        (c >= 0xE000 && c < 0xFFFE) || (c >= 0x10000 && c < 0x110000));
      if (valid) AppendUtf8(value, c);
    }
    if (value.empty()) return Fail("&" + std::string(name) + "; is no known reference");
    if (open_.empty()) return Fail("text outside the <actions> element");
    if (InUniqueId()) id_ += value;
    pos_ = end + 1;
    return Result::Success();
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  // Names of the elements still open, outermost first; empty both before and after the root.
  std::vector<std::string> open_;
  bool rootSeen_ = false;
  std::size_t actionStart_ = 0;
  std::string id_;
};

// An element that has lines of its own takes them with it, so that a removal
// leaves the lines around it as they were before it came.
Span WholeLines(std::string_view s, Span span) {
  // Widens over blanks on both sides, and keeps the result only if it reaches a line boundary at
  // each end. An element sharing its line with other text gets its original span back.
  std::size_t begin = span.begin, end = span.end;
  while (begin > 0 && (s[begin - 1] == ' ' || s[begin - 1] == '\t')) --begin;
  while (end < s.size() && (s[end] == ' ' || s[end] == '\t' || s[end] == '\r')) ++end;
  if ((begin == 0 || s[begin - 1] == '\n') && (end == s.size() || s[end] == '\n')) {
    return {begin, std::min(end + 1, s.size())};
  }
  return span;
}

void EraseOurs(std::string& out, const std::vector<Span>& ours, std::size_t from) {
  // Goes from last to first, because an erasure shifts everything after it and would make later
  // spans wrong.
  for (std::size_t i = ours.size(); i-- > from;) {
    const Span lines = WholeLines(out, ours[i]);
    out.erase(lines.begin, lines.end - lines.begin);
  }
}

}  // namespace

std::string NewThunarActionsFile(std::string_view action) {
  std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n";
  if (!action.empty()) file.append(action).append("\n");
  return file + "</actions>\n";
}

Result FindThunarAction(std::string_view file, std::optional<std::string>& action) {
  // Reset before the scan, so a failure also leaves nullopt and not an earlier value.
  action.reset();
  Layout layout;
  if (Result scanned = Scanner(file).Scan(layout); !scanned.ok()) return scanned;
  if (!layout.ours.empty()) {
    const Span first = layout.ours.front();
    action = std::string(file.substr(first.begin, first.end - first.begin));
  }
  return Result::Success();
}

Result WithThunarAction(std::string_view file, std::string_view action, std::string& merged) {
  Layout layout;
  if (Result scanned = Scanner(file).Scan(layout); !scanned.ok()) return scanned;
  merged = std::string(file);
  if (!layout.ours.empty()) {
    // Starting at 1 spares the first element. The others lie behind it, so its span still holds
    // for the replacement.
    EraseOurs(merged, layout.ours, 1);
    const Span first = layout.ours.front();
    merged.replace(first.begin, first.end - first.begin, action);
  } else if (layout.emptyRoot) {
    const Span root = *layout.emptyRoot;
    merged.replace(root.begin, root.end - root.begin,
                   "<actions>\n" + std::string(action) + "\n</actions>");
  } else {
    // On a line of its own before "</actions>", as Thunar writes each action.
    std::size_t at = layout.rootClose;
    while (at > 0 && (merged[at - 1] == ' ' || merged[at - 1] == '\t')) --at;
    // Inserting ahead of the blanks leaves "</actions>" with its own indentation.
    if (at == 0 || merged[at - 1] == '\n') {
      merged.insert(at, std::string(action) + "\n");
    } else {
      // "<actions></actions>" on one line becomes three: the opening tag, the action and the
      // closing tag.
      merged.insert(layout.rootClose, "\n" + std::string(action) + "\n");
    }
  }
  return Result::Success();
}

Result WithoutThunarAction(std::string_view file, std::string& rest) {
  Layout layout;
  if (Result scanned = Scanner(file).Scan(layout); !scanned.ok()) {
    if (file.find(kThunarActionId) != std::string_view::npos) return scanned;
    rest = std::string(file);
    return Result::Success();
  }
  rest = std::string(file);
  // Starting at 0 erases the first match too, unlike the merge.
  EraseOurs(rest, layout.ours, 0);
  return Result::Success();
}

}  // namespace qarn::gui
