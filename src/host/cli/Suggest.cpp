/*
 * Finds the known words closest to a mistyped one and phrases them for an error message. Nearest
 * measures each candidate with Distance and keeps those that tie for the smallest value, provided
 * it is small enough; DidYouMean joins them into a question.
 */
#include "host/cli/Suggest.h"

#include <algorithm>
#include <cctype>

namespace rada {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Optimal string alignment distance.
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Swapped neighbours count as one edit: "ne-US" is 1 away from "en-US", not 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> Nearest(std::string_view word, const std::vector<std::string>& candidates, size_t most) {
  std::vector<size_t> distances;
  distances.reserve(candidates.size());
  size_t best = SIZE_MAX;
  for (const std::string& c : candidates) {
    distances.push_back(Distance(word, c));
    best = std::min(best, distances.back());
  }
  std::vector<std::string> out;
  // Five letters allow 1 edit, nine allow 3. Without candidates `best` is still SIZE_MAX, so this
  // returns the empty list too.
  if (best > std::max<size_t>(1, word.size() / 3)) return out;
  for (size_t i = 0; i < candidates.size() && out.size() < most; ++i) {
    if (distances[i] == best) out.push_back(candidates[i]);
  }
  return out;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates, size_t most) {
  const std::vector<std::string> near = Nearest(word, candidates, most);
  if (near.empty()) return "";
  std::string out = "; did you mean ";
  for (size_t i = 0; i < near.size(); ++i) {
    // Three names become "a, b or c".
    out += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
  }
  return out + "?";
}

}  // namespace rada
