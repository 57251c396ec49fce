#include "host/newtour/TourMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "host/newtour/PictureCanvas.h"

namespace rada {

namespace {

// Metres per degree near the middle of the area: a small area is flat enough for this.
constexpr double kMetresPerDegreeLatitude = 111132.0;
double MetresPerDegreeLongitude(double latitude) {
  return 111320.0 * std::max(0.01, std::cos(latitude * std::numbers::pi / 180));
}

// The grid's step: a round number of metres that puts four to ten lines across the map.
double GridStep(double side) {
  double step = 1;
  while (side / step > 10) {
    for (const double f : {2.0, 2.5, 2.0}) {
      step *= f;
      if (side / step <= 10) break;
    }
  }
  return step;
}

std::string Metres(double m) {
  if (m >= 1000) {
    const double km = m / 1000;
    return (km == std::floor(km) ? std::to_string(static_cast<int>(km)) : std::to_string(km).substr(0, 3)) + " km";
  }
  return std::to_string(static_cast<int>(m)) + " m";
}

}  // namespace

MapArea AreaAround(const std::vector<Place>& places) {
  double south = 90, north = -90, west = 180, east = -180;
  for (const Place& p : places) {
    south = std::min(south, p.latitude);
    north = std::max(north, p.latitude);
    west = std::min(west, p.longitude);
    east = std::max(east, p.longitude);
  }
  const double midLat = (south + north) / 2, midLon = (west + east) / 2;
  const double perLon = MetresPerDegreeLongitude(midLat);
  const double spread = std::max((north - south) * kMetresPerDegreeLatitude, (east - west) * perLon);
  // A tenth of the spread on every side, so no station sits on the edge, and room for its name.
  const double side = std::max(kSmallestMapSide, spread * 1.25 + 100);
  MapArea area;
  area.side = side;
  area.south = std::max(-90.0, midLat - side / 2 / kMetresPerDegreeLatitude);
  area.north = std::min(90.0, midLat + side / 2 / kMetresPerDegreeLatitude);
  area.west = std::max(-180.0, midLon - side / 2 / perLon);
  area.east = std::min(180.0, midLon + side / 2 / perLon);
  return area;
}

std::vector<uint8_t> DrawTourMap(const std::vector<Place>& places, const MapArea& area, int size) {
  PictureCanvas canvas(size, size);
  cairo_t* cr = canvas.cr();
  const double s = size;
  auto x = [&](double lon) { return (lon - area.west) / (area.east - area.west) * s; };
  auto y = [&](double lat) { return (area.north - lat) / (area.north - area.south) * s; };
  const double px = s / area.side;  // pixels a metre

  // Land, and a grid of round distances.
  cairo_set_source_rgb(cr, 0.93, 0.91, 0.85);
  cairo_paint(cr);
  const double step = GridStep(area.side);
  cairo_set_source_rgba(cr, 0.45, 0.5, 0.45, 0.35);
  cairo_set_line_width(cr, 1.5);
  for (double m = step; m < area.side; m += step) {
    cairo_move_to(cr, m * px, 0);
    cairo_line_to(cr, m * px, s);
    cairo_move_to(cr, 0, m * px);
    cairo_line_to(cr, s, m * px);
  }
  cairo_stroke(cr);

  // The route, dashed, in walking order.
  const double unit = s / 1000;  // a thousandth of the map, so every size looks alike
  cairo_set_source_rgb(cr, 0.72, 0.16, 0.12);
  cairo_set_line_width(cr, 5 * unit);
  const double dash[] = {16 * unit, 10 * unit};
  cairo_set_dash(cr, dash, 2, 0);
  for (size_t i = 0; i < places.size(); ++i) {
    const double cx = x(places[i].longitude), cy = y(places[i].latitude);
    i == 0 ? cairo_move_to(cr, cx, cy) : cairo_line_to(cr, cx, cy);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);

  // The stations: a numbered disc each, the start in green, and the name beside it.
  const double radius = 17 * unit;
  for (size_t i = 0; i < places.size(); ++i) {
    const double cx = x(places[i].longitude), cy = y(places[i].latitude);
    cairo_arc(cr, cx, cy, radius, 0, 2 * std::numbers::pi);
    if (i == 0) {
      cairo_set_source_rgb(cr, 0.1, 0.55, 0.25);
    } else {
      cairo_set_source_rgb(cr, 0.12, 0.2, 0.45);
    }
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3 * unit);
    cairo_stroke(cr);
    canvas.Text(std::to_string(i + 1), cx, cy, 17 * unit, true, {1, 1, 1}, PictureCanvas::Anchor::kCentre);
    canvas.Text(places[i].name, cx + radius + 6 * unit, cy, 22 * unit, false, {0.1, 0.1, 0.1},
                PictureCanvas::Anchor::kLeftMiddle, 3 * unit);
  }

  // A scale bar of one grid step, and north.
  const double bar = step * px;
  const double bx = 30 * unit, by = s - 40 * unit;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_line_width(cr, 6 * unit);
  cairo_move_to(cr, bx, by);
  cairo_line_to(cr, bx + bar, by);
  cairo_stroke(cr);
  canvas.Text(Metres(step), bx, by - 40 * unit, 24 * unit, true, {0.1, 0.1, 0.1}, PictureCanvas::Anchor::kTopLeft,
              3 * unit);
  const double nx = s - 60 * unit, ny = 40 * unit;
  cairo_move_to(cr, nx, ny);
  cairo_line_to(cr, nx - 16 * unit, ny + 50 * unit);
  cairo_line_to(cr, nx + 16 * unit, ny + 50 * unit);
  cairo_close_path(cr);
  cairo_fill(cr);
  canvas.Text("N", nx, ny + 75 * unit, 26 * unit, true, {0.1, 0.1, 0.1}, PictureCanvas::Anchor::kCentre, 3 * unit);

  // The corners' coordinates, as the map window needs them, for whoever draws a better map.
  const Rgb grey{0.35, 0.35, 0.35};
  const std::string bottomLeft = fmt::format("{:.5f}, {:.5f}", area.south, area.west);
  const std::string topRight = fmt::format("{:.5f}, {:.5f}", area.north, area.east);
  canvas.Text(bottomLeft, 8 * unit, s - 6 * unit - 18 * unit, 14 * unit, false, grey);
  canvas.Text(topRight, s - 8 * unit - canvas.TextWidth(topRight, 14 * unit, false), 6 * unit, 14 * unit, false, grey);
  return canvas.Png();
}

}  // namespace rada
