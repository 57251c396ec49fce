/*
 * Reads a list of places from a CSV or GPX file and checks it strictly, so that later steps
 * receive named, distinct places with coordinates in range. ReadPlaces loads the file and picks
 * the format by extension or opening characters. For CSV, a CsvReader checks the encoding, guesses
 * the delimiter and yields records, which ParsePlacesCsv maps to columns through the header; GPX
 * waypoints come from the shared parser and get checks of their own. The first problem throws
 * json::InputError with its position, so no partial list is returned.
 */
#include "host/newtour/Places.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "host/cli/Suggest.h"
#include "host/device/Gpx.h"
#include "loader/InputFile.h"
#include "loader/Json.h"
#include "platform/Compat.h"

namespace rada {

namespace {

// A list of places is a spreadsheet's export or a GPS's file: 16 MiB is far beyond either.
constexpr FileLimit kPlacesFileLimit{16u << 20, "a list of places"};

// Throws instead of returning, so the code after a failed check may rely on what was checked.
[[noreturn]] void Fail(const std::string& where, const std::string& message) {
  throw json::InputError(where + ": " + message);
}

// The length of the UTF-8 sequence that starts at `s[i]`, or 0 when none valid starts there
// (overlong forms, surrogates and code points past U+10FFFF are not valid).
size_t Utf8Length(std::string_view s, size_t i) {
  // The caller guarantees that i is inside the text; the first byte is read without a check.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0;
  // 0xC0 and 0xC1 are left out because they could begin nothing but overlong forms.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A4 gives 3, then (3 << 6) | 0x24 = 0xE4.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte does not rule out these cases: E0 80 80 decodes to 0, which is below 0x800, and
  // ED A0 80 to the surrogate 0xD800.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return n;
}

// One cell with the position where it starts, kept so that a later check of its content can still
// point at it.
struct Field {
  std::string text;
  int line = 0;
  int column = 0;  // counted in characters from 1, as an editor counts them
  bool quoted = false;
};

// RFC 4180 records: fields separated by `delimiter`, records by CRLF or LF; a quoted field may
// hold delimiters, line breaks and doubled quotes.
class CsvReader {
 public:
  // Keeps a view of the text, so the caller's buffer must outlive the reader. The mark goes first,
  // or it would become part of the first column's name; the encoding is checked before anything is
  // split.
  CsvReader(std::string_view text, std::string file) : text_(text), file_(std::move(file)) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);  // a spreadsheet's byte-order mark
    CheckUtf8();
    delimiter_ = GuessDelimiter();
  }

  char delimiter() const { return delimiter_; }
  bool AtEnd() const { return at_ >= text_.size(); }

  // The next record, blank lines skipped; empty at the end of the text.
  std::vector<Field> NextRecord() {
    std::vector<Field> record;
    while (!AtEnd()) {
      record.clear();
      for (;;) {
        // A field is read even right after a delimiter at the end of the text, so "a,b," gives
        // three fields, the last one empty.
        record.push_back(ReadField());
        if (AtEnd()) break;
        const char c = text_[at_];
        if (c == delimiter_) {
          Advance();
          continue;
        }
        // CRLF, a lone LF and a lone CR each end the record here.
        if (c == '\r') Advance();
        if (!AtEnd() && text_[at_] == '\n') Advance();
        break;
      }
      // A line holding just "" is a record with one empty quoted field, not a blank line.
      const bool blank = record.size() == 1 && !record[0].quoted && record[0].text.empty();
      if (!blank) return record;
    }
    record.clear();
    return record;
  }

  std::string Where(int line, int column) const {
    return file_ + ":" + std::to_string(line) + ":" + std::to_string(column);
  }

 private:
  // Runs over the whole text up front with its own line and column count, so the reading position
  // stays at the start.
  void CheckUtf8() const {
    int line = 1, column = 1;
    for (size_t i = 0; i < text_.size();) {
      const size_t n = Utf8Length(text_, i);
      if (n == 0) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text_[i]));
        Fail(Where(line, column),
             std::string("not UTF-8 text (byte ") + hex + "); save the list as UTF-8 (\"CSV UTF-8\" in a spreadsheet)");
      }
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
      i += n;
    }
  }

  // The header's separator: the one of comma, semicolon and tab that it holds most often outside
  // quotes; a comma when it holds none (a list of one column, which the header check refuses).
  char GuessDelimiter() const {
    size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (const char c : text_) {
      // A doubled quote flips the flag twice and leaves it as it was. A line break inside quotes
      // does not end the header.
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == '\n') break;
      if (c == ',') ++counts[0];
      if (c == ';') ++counts[1];
      if (c == '\t') ++counts[2];
    }
    const char delimiters[3] = {',', ';', '\t'};
    // The first of equal counts wins, so a comma goes before a semicolon and a semicolon before a
    // tab. "name;latitude;longitude" counts 0, 2, 0 and gives the semicolon.
    const size_t best = static_cast<size_t>(std::max_element(counts, counts + 3) - counts);
    return counts[best] == 0 ? ',' : delimiters[best];
  }

  // Moves one character, not one byte, and keeps line and column in step with the offset; changing
  // at_ elsewhere would make the reported positions wrong. It must not be called at the end of the
  // text.
  void Advance() {
    const size_t n = std::max<size_t>(1, Utf8Length(text_, at_));
    if (text_[at_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    at_ += n;
  }

  bool AtFieldEnd() const {
    if (AtEnd()) return true;
    const char c = text_[at_];
    return c == delimiter_ || c == '\n' || c == '\r';
  }

  // Stops on the delimiter or line break without consuming it; NextRecord decides from that
  // character whether the record goes on.
  Field ReadField() {
    Field field{"", line_, column_, false};
    if (!AtEnd() && text_[at_] == '"') {
      field.quoted = true;
      Advance();
      for (;;) {
        // The position given is that of the opening quote, since the end of the file would say
        // little about where the quote was forgotten.
        if (AtEnd())
          Fail(Where(field.line, field.column), "a quoted field is not closed: its closing quote is missing");
        // The first quote is skipped, and a second one right behind it falls through to be
        // appended as text: "a""b" yields a"b. Anything else means the field has closed.
        if (text_[at_] == '"') {
          Advance();
          if (AtEnd() || text_[at_] != '"') break;
        }
        // The character is copied as all its bytes, from the old offset to the new one.
        const size_t start = at_;
        Advance();
        field.text.append(text_.substr(start, at_ - start));
      }
      if (!AtFieldEnd()) {
        Fail(Where(line_, column_), std::string("after a field's closing quote comes ") + Separator() +
                                        " or the end of the line; a quote inside a field is written twice (\"\")");
      }
      return field;
    }
    while (!AtFieldEnd()) {
      if (text_[at_] == '"') {
        Fail(Where(line_, column_),
             "a quote inside an unquoted field; quote the whole field and write the quote "
             "twice (\"\")");
      }
      const size_t start = at_;
      Advance();
      field.text.append(text_.substr(start, at_ - start));
    }
    return field;
  }

  const char* Separator() const {
    if (delimiter_ == ';') return "a semicolon";
    if (delimiter_ == '\t') return "a tab";
    return "a comma";
  }

  // Refers to the caller's text, without the byte-order mark.
  std::string_view text_;
  std::string file_;
  char delimiter_ = ',';
  // A byte offset, whereas column_ counts characters.
  size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// Text of nothing but blanks gives an empty string, which callers treat as a missing value.
std::string Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

std::string Lowered(std::string s) {
  // The cast matters: tolower is undefined for negative values, which bytes above 0x7F are where
  // char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

enum class Column { kName, kLatitude, kLongitude, kAddress, kText };

struct ColumnName {
  const char* name;
  Column column;
};

// The header's words for each column; the first of each is the one messages use.
constexpr ColumnName kColumnNames[] = {
    {"name", Column::kName},       {"latitude", Column::kLatitude}, {"longitude", Column::kLongitude},
    {"address", Column::kAddress}, {"text", Column::kText},         {"lat", Column::kLatitude},
    {"lon", Column::kLongitude},   {"lng", Column::kLongitude},     {"nimi", Column::kName},
    {"laius", Column::kLatitude},  {"pikkus", Column::kLongitude},  {"aadress", Column::kAddress},
    {"tekst", Column::kText},
};

// Returns the first match, so the order of the table decides the word: a header that says "lng" is
// still reported as "longitude".
const char* NameOf(Column c) {
  for (const ColumnName& n : kColumnNames) {
    if (n.column == c) return n.name;
  }
  return "";
}

// Degrees in [-limit, limit]; a decimal comma is taken for a point where commas do not separate
// the fields.
std::optional<double> ReadDegrees(const std::string& field, double limit, bool decimalComma) {
  std::string s = Trimmed(field);
  if (decimalComma) std::replace(s.begin(), s.end(), ',', '.');
  // Number parsing in the style of std::from_chars takes no plus sign, so it is dropped. With a
  // semicolon as delimiter, "+58,38" becomes 58.38.
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  double value = 0;
  const auto [end, ec] = FromChars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole field, so "58.38N" is refused, as are infinities, NaN and
  // values beyond the limit.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value) ||
      std::abs(value) > limit) {
    return std::nullopt;
  }
  return value;
}

// What no station name may hold: a line break or another control character would break the
// log lines and the scenario steps that name the station.
bool HasControlCharacter(std::string_view s) {
  // Compared as unsigned, so the bytes of letters beyond ASCII do not count as control characters.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Both parsers call this last, so a fault in a single line is reported before a list that is too
// short.
void CheckCount(const std::vector<Place>& places, const std::string& file) {
  if (places.size() >= 2) return;
  Fail(file, "a tour needs at least two places, the start point and one station; the list has " +
                 std::to_string(places.size()));
}

}  // namespace

std::vector<Place> ParsePlacesCsv(std::string_view text, const std::string& file) {
  CsvReader csv(text, file);
  const std::vector<Field> header = csv.NextRecord();
  // An empty record means the end of the text, so a file of blank lines ends here too.
  if (header.empty())
    Fail(file + ":1:1",
         "the list is empty; its first line names the columns: name, latitude, longitude, address, text");
  // Maps a column to its index in the header, which is also its index in every row.
  std::map<Column, size_t> columns;
  std::vector<std::string> known;
  for (const ColumnName& n : kColumnNames) known.emplace_back(n.name);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string word = Lowered(Trimmed(header[i].text));
    // A spreadsheet writes a separator for every column it ever formatted; one without a name
    // holds nothing of ours.
    if (word.empty()) continue;
    const auto named = std::find_if(std::begin(kColumnNames), std::end(kColumnNames),
                                    [&](const ColumnName& n) { return word == n.name; });
    const std::string where = csv.Where(header[i].line, header[i].column);
    if (named == std::end(kColumnNames)) {
      Fail(where, "unknown column \"" + Trimmed(header[i].text) + "\"" +
                      DidYouMean(word, {"name", "latitude", "longitude", "address", "text"}) +
                      " (columns: name, latitude, longitude, address, text)");
    }
    // Synonyms share one column, so a header with both "lat" and "latitude" is refused here as
    // well.
    if (!columns.emplace(named->column, i).second) {
      Fail(where, std::string("the column \"") + NameOf(named->column) + "\" is named twice");
    }
  }
  for (const Column required : {Column::kName, Column::kLatitude, Column::kLongitude}) {
    if (!columns.contains(required)) {
      Fail(csv.Where(header[0].line, 1), std::string("the header names no column \"") + NameOf(required) +
                                             "\" (columns: name, latitude, longitude, address, text)");
    }
  }
  // With a comma as delimiter, a quoted "58,38" stays as it is and is refused as a number.
  const bool decimalComma = csv.delimiter() != ',';
  std::vector<Place> places;
  std::map<std::string, std::string> taken;  // name -> where it was first given
  for (std::vector<Field> row = csv.NextRecord(); !row.empty(); row = csv.NextRecord()) {
    const std::string rowWhere = csv.Where(row[0].line, row[0].column);
    // Equal lengths keep the header's indexes within the row. Columns without a name count too, so
    // their separators must be present in each line.
    if (row.size() != header.size()) {
      Fail(rowWhere, "the line has " + std::to_string(row.size()) + " fields, the header " +
                         std::to_string(header.size()) +
                         " (a field with a separator in it is quoted: \"Tartu, Raekoja plats\")");
    }
    // Null for a column the header does not name. The three required ones were checked above, so
    // they are dereferenced directly.
    auto field = [&](Column c) -> const Field* {
      const auto it = columns.find(c);
      return it == columns.end() ? nullptr : &row[it->second];
    };
    // Does not return, as Fail throws; the optionals below are therefore read only when they hold
    // a value.
    auto fail = [&](const Field& f, Column c, const std::string& message) {
      Fail(csv.Where(f.line, f.column), std::string("field \"") + NameOf(c) + "\": " + message);
    };
    Place place;
    const Field& name = *field(Column::kName);
    place.name = Trimmed(name.text);
    place.where = csv.Where(name.line, name.column);
    if (place.name.empty()) fail(name, Column::kName, "a place needs a name");
    if (HasControlCharacter(place.name)) fail(name, Column::kName, "a name is one line of text");
    // Names are compared after trimming and with case kept. A failed insertion leaves the first
    // entry in place, so the message can say where the name was first used.
    if (const auto [it, fresh] = taken.emplace(place.name, place.where); !fresh) {
      fail(name, Column::kName,
           "\"" + place.name + "\" names the place at " + it->second +
               " already; a name is "
               "the station's identifier and comes once");
    }
    const Field& lat = *field(Column::kLatitude);
    const Field& lon = *field(Column::kLongitude);
    const std::optional<double> latitude = ReadDegrees(lat.text, 90, decimalComma);
    if (!latitude) fail(lat, Column::kLatitude, "expected degrees from -90 to 90, got \"" + lat.text + "\"");
    const std::optional<double> longitude = ReadDegrees(lon.text, 180, decimalComma);
    if (!longitude) fail(lon, Column::kLongitude, "expected degrees from -180 to 180, got \"" + lon.text + "\"");
    if (*latitude == 0 && *longitude == 0) {
      fail(lat, Column::kLatitude, "0, 0 is where the game marks a point passed; no station can stand there");
    }
    place.latitude = *latitude;
    place.longitude = *longitude;
    if (const Field* f = field(Column::kAddress)) {
      place.address = Trimmed(f->text);
      if (HasControlCharacter(place.address)) fail(*f, Column::kAddress, "an address is one line of text");
    }
    // Unlike name and address, the text may hold line breaks, which a quoted field can bring in.
    if (const Field* f = field(Column::kText)) place.text = Trimmed(f->text);
    places.push_back(std::move(place));
  }
  CheckCount(places, file);
  return places;
}

// Applies the rules for names and the 0, 0 point as the CSV parser does, but points at a line
// without a column. The address stays unset.
std::vector<Place> ParsePlacesGpx(std::string_view text, const std::string& file) {
  std::vector<Place> places;
  std::map<std::string, std::string> taken;
  // Taken by non-const reference so that the strings can be moved out below.
  for (GpxWaypoint& w : ParseGpxWaypoints(text, file)) {
    Place place;
    place.where = file + ":" + std::to_string(w.line);
    // An XML parser passes bytes through as the file holds them; the scene files are UTF-8.
    if (!IsUtf8(w.name) || !IsUtf8(w.description)) {
      Fail(place.where, "the waypoint's <name> or <desc> is not UTF-8 text; save the file as UTF-8");
    }
    if (HasControlCharacter(w.name)) Fail(place.where, "a waypoint's <name> is one line of text");
    // The map copies the name, which is still needed for the messages and for the place itself.
    if (const auto [it, fresh] = taken.emplace(w.name, place.where); !fresh) {
      Fail(place.where, "the waypoint \"" + w.name + "\" is named at " + it->second +
                            " already; a name is the station's identifier and comes once");
    }
    if (w.latitude == 0 && w.longitude == 0) {
      Fail(place.where, "0, 0 is where the game marks a point passed; no station can stand there");
    }
    // Moved only after the last check, since the checks and their messages read w.name.
    place.name = std::move(w.name);
    place.latitude = w.latitude;
    place.longitude = w.longitude;
    place.text = std::move(w.description);
    places.push_back(std::move(place));
  }
  CheckCount(places, file);
  return places;
}

std::vector<Place> ReadPlaces(const std::filesystem::path& file) {
  std::string text;
  const std::string failed = ReadInputFile(file, kPlacesFileLimit, text);
  // ReadInputFile returns its reason as text, and an empty string means success.
  if (!failed.empty()) throw json::InputError(file.string() + ": " + failed);
  const std::string extension = Lowered(file.extension().string());
  // A GPX file under another extension is recognised by its first 64 bytes, leading blanks
  // ignored. Lowering the extension lets ".GPX" match too.
  const std::string start = Trimmed(std::string_view(text).substr(0, 64));
  if (extension == ".gpx" || start.starts_with("<?xml") || start.starts_with("<gpx")) {
    return ParsePlacesGpx(text, file.string());
  }
  return ParsePlacesCsv(text, file.string());
}

}  // namespace rada
