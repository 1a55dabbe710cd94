// Turns a POSIX locale's date format (nl_langinfo(D_FMT)) into a short date
// pattern of the d/M/y kind that the date keys use.
#pragma once

#include <string>

namespace qarn {

struct TranslatedPattern {
  std::string pattern;    // e.g. "dd.MM.yyyy"
  // The one character between the first two numeric elements; "/" when there
  // is none, or when it is a letter, a quotation mark or ":", which the
  // pattern keeps as quoted text instead.
  std::string separator;
};

/// %d -> dd, %e and %-d -> d, %m -> MM, %-m -> M, %y -> yy, %Y -> yyyy,
/// %b and %h -> MMM, %B -> MMMM, %a -> ddd, %A -> dddd, %D -> MM/dd/yy,
/// %F -> yyyy-MM-dd, %% -> %; other text is kept literally, quoted where its
/// letters would otherwise be read as pattern elements. Other directives write
/// nothing. Elements of one letter in a row are parted by an empty quotation
/// ("%m%b" -> MM''MMM). The separator itself is never quoted, since
/// MakeDateSettings turns every occurrence of it into "/": the pattern is
/// meant for that function.
TranslatedPattern TranslateStrftimePattern(const std::string& dateFormat);

}  // namespace qarn
