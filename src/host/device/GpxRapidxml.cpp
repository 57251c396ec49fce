// GpxReader::Rapidxml(): the header-only XML parser of the WebAssembly build. Its messages are
// put in pugixml's words, at the same places, so both builds name the same line.

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "host/device/Gpx.h"

namespace rada {

namespace {

// rapidxml parses nested elements by recursion; a GPX track is six levels deep, and a forged
// file of a million nested elements must not exhaust the stack (a browser's is small).
constexpr int kMaxDepth = 1000;

// Where the elements of `text` first nest deeper than kMaxDepth, or -1. Comments, CDATA,
// declarations and quoted attribute values are skipped as rapidxml skips them.
ptrdiff_t TooDeep(std::string_view text) {
  int depth = 0;
  size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    const size_t at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      skipPast(">");
    } else if (rest.starts_with("</")) {
      --depth;
      skipPast(">");
    } else {
      const size_t start = i;
      char quote = 0;
      for (++i; i < text.size(); ++i) {
        if (quote != 0) {
          if (text[i] == quote) quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
          quote = text[i];
        } else if (text[i] == '>') {
          break;
        }
      }
      const bool closed = i < text.size() && text[i - 1] == '/';
      if (!closed && ++depth > kMaxDepth) return static_cast<ptrdiff_t>(start);
      ++i;
    }
  }
  return -1;
}

// pugixml's description of the same fault. A file cut short fails at its end, where pugixml
// names what was left open: the comment, the declaration, the tag or the element.
std::string PugixmlWords(std::string_view rapidxml, std::string_view text, bool atEnd) {
  const size_t tag = text.rfind('<');
  const std::string_view last = tag == std::string_view::npos ? std::string_view() : text.substr(tag);
  if (atEnd && rapidxml == "unexpected end of data") {
    if (last == "<!") return "Could not determine tag type";
    if (last.starts_with("<!-") && last.find("-->") == std::string_view::npos) return "Error parsing comment";
    if (last.starts_with("<?") && last.find("?>") == std::string_view::npos) {
      return "Error parsing document declaration/processing instruction";
    }
    return "Start-end tags mismatch";
  }
  if (atEnd && rapidxml == "expected element name") {
    // A '<' after an element's text ends that text; after markup alone it is a tag cut short.
    const size_t markup = text.size() >= 2 ? text.find_last_not_of(" \t\r\n", text.size() - 2) : std::string_view::npos;
    const bool afterText = markup != std::string_view::npos && text[markup] != '>';
    return text.ends_with('<') && !afterText ? "Could not determine tag type" : "Start-end tags mismatch";
  }
  if (atEnd && rapidxml == "expected >" && last.starts_with("</")) return "Error parsing end element tag";
  if (rapidxml == "invalid closing tag name") return "Start-end tags mismatch";
  if (rapidxml == "expected ?>" || rapidxml == "expected PI target") {
    return "Error parsing document declaration/processing instruction";
  }
  if (rapidxml == "expected =" || rapidxml == "expected ' or \"" || rapidxml == "expected attribute name") {
    return "Error parsing element attribute";
  }
  if (rapidxml == "expected element name" || rapidxml == "expected >") return "Error parsing start element tag";
  if (rapidxml == "expected <") return "No document element found";
  return std::string(rapidxml);
}

std::string_view LocalName(const rapidxml::xml_base<char>* n) {
  const std::string_view name(n->name(), n->name_size());
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string> Attribute(const rapidxml::xml_node<char>* n, const char* name) {
  const rapidxml::xml_attribute<char>* a = n->first_attribute(name);
  if (a == nullptr) return std::nullopt;
  return std::string(a->value(), a->value_size());
}

// The element's first text, as pugixml's child_value() gives it: plain text or CDATA.
std::string ChildValue(const rapidxml::xml_node<char>* n) {
  for (const rapidxml::xml_node<char>* c = n->first_node(); c != nullptr; c = c->next_sibling()) {
    if (c->type() == rapidxml::node_data || c->type() == rapidxml::node_cdata) {
      return std::string(c->value(), c->value_size());
    }
  }
  return "";
}

class RapidxmlReader final : public GpxReader {
 public:
  GpxXml Read(std::string_view text) const override {
    GpxXml xml;
    if (const ptrdiff_t deep = TooDeep(text); deep >= 0) {
      xml.error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
      xml.errorOffset = deep;
      return xml;
    }
    // rapidxml parses in place, in a text that ends in a null character.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
      doc.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
      const ptrdiff_t where = e.where<char>() - buffer.data();
      const bool atEnd = where >= static_cast<ptrdiff_t>(text.size());
      xml.error = PugixmlWords(e.what(), text, atEnd);
      // pugixml places an end inside text, a comment or a tag at the last character, not past it.
      const bool attribute = xml.error == "Error parsing element attribute";
      xml.errorOffset = atEnd && !attribute && !text.empty() ? where - 1 : where;
      return xml;
    }
    const rapidxml::xml_node<char>* root = doc.first_node();
    while (root != nullptr && root->type() != rapidxml::node_element) root = root->next_sibling();
    if (root == nullptr) {
      xml.error = "No document element found";
      xml.errorOffset = static_cast<ptrdiff_t>(text.size());
      return xml;
    }
    auto offset = [&](const rapidxml::xml_node<char>* n) { return n->name() - buffer.data(); };
    xml.root.assign(root->name(), root->name_size());
    xml.rootOffset = offset(root);
    if (LocalName(root) != "gpx") return xml;
    int segment = 0;
    for (auto* wpt = root->first_node(); wpt != nullptr; wpt = wpt->next_sibling()) {
      if (wpt->type() != rapidxml::node_element || LocalName(wpt) != "wpt") continue;
      GpxXml::Waypoint w;
      w.offset = offset(wpt);
      w.lat = Attribute(wpt, "lat");
      w.lon = Attribute(wpt, "lon");
      for (auto* child = wpt->first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        if (LocalName(child) == "name" && !w.name) w.name = ChildValue(child);
        if (LocalName(child) == "desc" && !w.desc) w.desc = ChildValue(child);
      }
      xml.waypoints.push_back(std::move(w));
    }
    for (auto* trk = root->first_node(); trk != nullptr; trk = trk->next_sibling()) {
      if (trk->type() != rapidxml::node_element || LocalName(trk) != "trk") continue;
      for (auto* seg = trk->first_node(); seg != nullptr; seg = seg->next_sibling()) {
        if (seg->type() != rapidxml::node_element || LocalName(seg) != "trkseg") continue;
        ++segment;
        for (auto* pt = seg->first_node(); pt != nullptr; pt = pt->next_sibling()) {
          if (pt->type() != rapidxml::node_element || LocalName(pt) != "trkpt") continue;
          GpxXml::Point p;
          p.segment = segment;
          p.offset = offset(pt);
          p.lat = Attribute(pt, "lat");
          p.lon = Attribute(pt, "lon");
          for (auto* child = pt->first_node(); child != nullptr; child = child->next_sibling()) {
            if (child->type() == rapidxml::node_element && LocalName(child) == "time") p.time = ChildValue(child);
          }
          xml.points.push_back(std::move(p));
        }
      }
    }
    return xml;
  }
};

}  // namespace

const GpxReader& GpxReader::Rapidxml() {
  static const RapidxmlReader reader;
  return reader;
}

}  // namespace rada
