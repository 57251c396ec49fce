#pragma once
// Suggestions for a mistyped word on the command line: the known words nearest to it.

#include <string>
#include <string_view>
#include <vector>

namespace rada {

// The candidates at the smallest edit distance from `word` (letters added, dropped, changed or
// two neighbours swapped; case ignored), at most `most` of them in the candidates' order; none
// when even the nearest differs in more than about a third of its letters.
std::vector<std::string> Nearest(std::string_view word, const std::vector<std::string>& candidates, size_t most = 3);

// "; did you mean --scenario?" or "; did you mean et-EE, et or ee-TG?"; empty without one.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates, size_t most = 3);

}  // namespace rada
