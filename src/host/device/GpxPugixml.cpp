// GpxReader::Pugixml(): the native build's XML parser.

#include <pugixml.hpp>

#include "host/device/Gpx.h"

namespace rada {

namespace {

// The element's name without a namespace prefix ("gpx:trkpt" -> "trkpt").
std::string_view LocalName(const pugi::xml_node& n) {
  // The result is a view of the name held by the document, so it must not outlive it.
  std::string_view name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Keeps an absent attribute (nullopt) apart from an empty one ("").
std::optional<std::string> Attribute(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

// Only collects strings and offsets; whether they are valid numbers, times or names is decided by
// the parse functions. It has no fields, so one object serves all callers.
class PugixmlReader final : public GpxReader {
 public:
  GpxXml Read(std::string_view text) const override {
    GpxXml xml;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
    // On failure only the error and its offset are filled in, so callers must look at `error`
    // first.
    if (!parsed) {
      xml.error = parsed.description();
      xml.errorOffset = parsed.offset;
      return xml;
    }
    const pugi::xml_node root = doc.document_element();
    xml.root = root.name();
    xml.rootOffset = root.offset_debug();
    // Another document's root is handed back without points, and its name lets the caller refuse
    // it.
    if (LocalName(root) != "gpx") return xml;
    int segment = 0;
    for (const pugi::xml_node wpt : root.children()) {
      if (LocalName(wpt) != "wpt") continue;
      GpxXml::Waypoint w;
      w.offset = wpt.offset_debug();
      w.lat = Attribute(wpt, "lat");
      w.lon = Attribute(wpt, "lon");
      for (const pugi::xml_node child : wpt.children()) {
        // Testing the optional, not its text, lets the first child win even when it is empty.
        if (LocalName(child) == "name" && !w.name) w.name = child.child_value();
        if (LocalName(child) == "desc" && !w.desc) w.desc = child.child_value();
      }
      xml.waypoints.push_back(std::move(w));
    }
    for (const pugi::xml_node trk : root.children()) {
      if (LocalName(trk) != "trk") continue;
      for (const pugi::xml_node seg : trk.children()) {
        if (LocalName(seg) != "trkseg") continue;
        // Counted before its points are read, so an empty segment uses up a number too.
        ++segment;
        for (const pugi::xml_node pt : seg.children()) {
          if (LocalName(pt) != "trkpt") continue;
          GpxXml::Point p;
          p.segment = segment;
          p.offset = pt.offset_debug();
          p.lat = Attribute(pt, "lat");
          p.lon = Attribute(pt, "lon");
          for (const pugi::xml_node child : pt.children()) {
            // Overwrites on every match, so the last one stays. The text is copied, because `doc`
            // ends with this call.
            if (LocalName(child) == "time") p.time = child.child_value();
          }
          xml.points.push_back(std::move(p));
        }
      }
    }
    return xml;
  }
};

}  // namespace

const GpxReader& GpxReader::Pugixml() {
  static const PugixmlReader reader;
  return reader;
}

}  // namespace rada
