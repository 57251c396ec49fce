/*
 * Builds a static web site that plays a tour offline, from a page folder and a scene folder. Write
 * sends every file through Put, which writes it and records its path and content hash. The order
 * matters: the tour's file list needs the finished walk of the scene folder, and the service
 * worker comes last because it carries the hashes of all files put before it. In the browser that
 * worker caches each file under its hash and answers requests from the cache.
 */
#include "host/site/StaticSite.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/device/Storage.h"
#include "platform/device/WholeFile.h"
#include "render/PngEncoder.h"

namespace rada {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPageFiles[] = {"rada-page.js", "rada-page.wasm", "index.html", "src/app.js"};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StorageError(file.string() + ": cannot read the file");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw StorageError(file.string() + ": cannot read the file");
  return bytes;
}

// A site path as a URL path: each byte but the ones encodeURIComponent leaves alone is
// %-escaped, so the page's requests and the worker's list spell a name alike.
std::string UrlPath(const std::string& path) {
  std::string out;
  // The byte is unsigned because isalnum is undefined for negative values, which UTF-8 bytes would
  // be as signed chars. The slash is kept so that folders stay separate: "tour/õ.png" becomes
  // "tour/%C3%B5.png".
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// The tour's files a phone never reads: scenarios and recorded walks are for the desktop.
bool DesktopOnly(const std::string& name) {
  // Matches the end of the name, case included: "a.scenario.json" is left out, while any other
  // .json file goes to the phone.
  return name.ends_with(".scenario.json") || name.ends_with(".gpx") || name.ends_with(".py") || name.ends_with(".sh");
}

// The icon: a compass ring and needle on the game's green, side x side pixels.
std::vector<uint8_t> Icon(int side) {
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
  // Each value tells on which side of one edge the point lies. The point is inside when no two
  // signs differ, whichever way the corners run, and a point on an edge counts as inside. For (0,
  // -0.1) in the upper needle they are 0.0119, 0.014 and 0.0119, so it is inside.
  const auto inTriangle = [](double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
    const double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    const double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    const double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // -0.5 .. 0.5 across the icon, y down.
      const double u = (x + 0.5) / side - 0.5;
      // The added half takes the pixel's centre, which keeps the picture symmetric: with side 192,
      // pixels 0 and 191 lie at about -0.497 and 0.497.
      const double v = (y + 0.5) / side - 0.5;
      const double r = std::hypot(u, v);
      uint8_t c[4] = {0x2b, 0x3a, 0x2f, 0xff};
      // The ring covers radii 0.295 to 0.365. The needle's tips at 0.27 stop short of it, and its
      // outer edge stays within the radius of 0.4 that a maskable icon is sure to show. The
      // background fills the square for the same reason.
      if (std::abs(r - 0.33) < 0.035) c[0] = c[1] = c[2] = 0xf4;
      // With y down, the tip at -0.27 points up, so the red half is the north end.
      if (inTriangle(u, v, 0, -0.27, 0.07, 0, -0.07, 0)) c[0] = 0xd0, c[1] = 0x30, c[2] = 0x30;
      if (inTriangle(u, v, 0, 0.27, 0.07, 0, -0.07, 0)) c[0] = c[1] = c[2] = 0xf4;
      std::copy(c, c + 4, rgba.begin() + (static_cast<ptrdiff_t>(y) * side + x) * 4);
    }
  }
  return rgba;
}

std::string IconPng(int side) {
  const std::vector<uint8_t> rgba = Icon(side);
  std::vector<uint8_t> png;
  std::string error;
  PngEncoder encoder(1);
  if (!encoder.Encode(rgba.data(), side, side, png, error)) throw StorageError("the icon cannot be encoded: " + error);
  return std::string(png.begin(), png.end());
}

// A template: Write puts a JSON object of escaped path to hash in place of @FILES@. Install
// fetches only the files whose hash key is not cached yet, and one failed fetch rejects it, which
// leaves the previous worker in charge. Activate then deletes the entries this version does not
// list. Requests are looked up without query or fragment, the bare scope counts as index.html, and
// paths not in the list go to the network.
constexpr const char* kWorker =
    R"js(// The service worker of a rada site, written by `rada web`: every file of the site is kept in
// the cache under its content hash, so the tour plays offline and a new version of the site
// fetches only the files that changed.
const files = @FILES@;
const cacheName = 'rada-site';
const scope = self.registration.scope;
const keyOf = (path) => new URL(path + '?rada-hash=' + files[path], scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    for (const path of Object.keys(files)) {
      if (await cache.match(keyOf(path))) continue;
      // Revalidated, not reloaded: on a first visit the page has just fetched these files, and
      // the server's validator (ETag, Last-Modified) answers 304 instead of sending them again;
      // a file that changed on the server comes new.
      const response = await fetch(new URL(path, scope), { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      await cache.put(keyOf(path), response);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    const wanted = new Set(Object.keys(files).map(keyOf));
    for (const request of await cache.keys()) if (!wanted.has(request.url)) await cache.delete(request);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !url.href.startsWith(scope)) return;
  let path = url.href.slice(scope.length).replace(/[?#].*$/, '');
  if (path === '') path = 'index.html';
  if (!(path in files)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(keyOf(path)))
    .then((hit) => hit || fetch(event.request)));
});
)js";

}  // namespace

std::string StaticSite::ContentHash(std::string_view bytes) {
  // FNV-1a, 64 bits: it tells versions of a file apart; nothing depends on it being secret.
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    // The XOR comes before the multiplication, as FNV-1a has it, and the product wraps at 64 bits.
    // Empty input gives the start value cbf29ce484222325, and "a" gives af63dc4c8601ec8c.
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return fmt::format("{:016x}", h);
}

bool StaticSite::IsPageFolder(const fs::path& folder) {
  std::error_code ec;
  // With the error_code form, a missing or unreadable file counts as absent and does not throw.
  return std::all_of(std::begin(kPageFiles), std::end(kPageFiles),
                     [&](const char* f) { return fs::is_regular_file(folder / f, ec); });
}

fs::path StaticSite::FindPage(const fs::path& programFolder, const fs::path& dataFromProgram) {
  // The folder beside the program is preferred over the one in its data folder. The path is tidied
  // on return: /opt/bin with ../share gives /opt/share/page. An empty path means that neither
  // holds a page.
  for (const fs::path& candidate : {programFolder / "page", programFolder / dataFromProgram / "page"}) {
    if (IsPageFolder(candidate)) return candidate.lexically_normal();
  }
  return {};
}

void StaticSite::Put(const fs::path& out, const std::string& sitePath, std::string_view bytes) {
  // Every folder on the way is made here or checked: a link planted in the site never takes a
  // file elsewhere.
  fs::path folder = out;
  const fs::path rel = fs::path(sitePath).parent_path();
  for (const fs::path& part : rel) {
    folder /= part;
    std::error_code ec;
    // symlink_status looks at the link itself; status would follow it and report the target as a
    // plain folder. A name that does not exist yet is reported as not found and is made below.
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (fs::is_symlink(st)) throw std::invalid_argument(folder.string() + " is a link; remove it or write elsewhere");
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) throw std::invalid_argument(folder.string() + " is a file, not a folder");
      continue;
    }
    // create_directory also returns false when the folder is already there, so only ec tells a
    // real failure.
    if (!fs::create_directory(folder, ec) && ec) {
      throw StorageError(folder.string() + ": cannot make the folder: " + ec.message());
    }
  }
  WriteWholeFile((out / sitePath).string(), bytes, WholeFileOptions{.replace = true, .syncFolder = false});
  // Recorded only after the write succeeded, so the worker's list never names a file that could
  // not be written.
  entries_.push_back({sitePath, ContentHash(bytes)});
  files_.push_back(sitePath);
}

void StaticSite::Write(const fs::path& sceneFolder, const fs::path& pageFolder, const fs::path& out) {
  entries_.clear();
  files_.clear();
  skipped_.clear();
  std::error_code ec;
  // The weak form accepts a path whose last parts do not exist yet, as is usual for a new site
  // folder.
  const fs::path scene = fs::weakly_canonical(sceneFolder, ec);
  const fs::path site = fs::weakly_canonical(out, ec);
  // Paths are compared part by part. For a tour in /a/tour, /a/tour/site is refused, as is /a/tour
  // itself, but /a/tour-site passes. Inside the tour's folder, the walk below could meet the files
  // being written.
  const auto [a, b] = std::mismatch(scene.begin(), scene.end(), site.begin(), site.end());
  if (a == scene.end())
    throw std::invalid_argument(out.string() + " lies inside the tour's folder; write the site elsewhere");
  // Checked here because Put looks only at the folders below `out`.
  if (fs::is_symlink(fs::symlink_status(out, ec))) throw std::invalid_argument(out.string() + " is a link");
  fs::create_directories(out, ec);
  if (!fs::is_directory(out, ec)) throw StorageError(out.string() + ": cannot make the folder: " + ec.message());

  // The page.
  for (auto it = fs::recursive_directory_iterator(pageFolder); it != fs::recursive_directory_iterator(); ++it) {
    // is_regular_file follows links, so a link to a file has to be ruled out separately.
    if (!it->is_regular_file() || it->is_symlink()) continue;
    const std::string rel = it->path().lexically_relative(pageFolder).generic_string();
    Put(out, rel, ReadBytes(it->path()));
  }

  // The tour: its regular files, never through a link, scenarios and hidden files left out.
  std::vector<std::string> tour;
  for (auto it = fs::recursive_directory_iterator(sceneFolder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(sceneFolder).generic_string();
    const std::string name = it->path().filename().string();
    if (name.starts_with(".") || it->is_symlink()) {
      skipped_.push_back(rel);
      // A hidden folder is recorded as one skipped entry and not entered, so its contents are not
      // listed. Linked folders need no such call, as the iterator does not follow them by default.
      if (it->is_directory(ec) && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    // Folders are made by Put when a file needs them, so an empty one does not reach the site.
    if (it->is_directory()) continue;
    if (!it->is_regular_file() || DesktopOnly(name)) {
      skipped_.push_back(rel);
      continue;
    }
    Put(out, "tour/" + rel, ReadBytes(it->path()));
    tour.push_back(rel);
  }
  // Directory order is unspecified; sorting gives the same files.json, and so the same hash, for
  // the same tour.
  std::sort(tour.begin(), tour.end());
  Put(out, "tour/files.json", nlohmann::json{{"files", tour}}.dump(1));

  Put(out, "icon-192.png", IconPng(192));
  Put(out, "icon-512.png", IconPng(512));
  // The relative start_url and scope let the site be served from any folder of a host.
  const nlohmann::json manifest = {
      {"name", "Rada"},
      {"short_name", "Rada"},
      {"lang", "et"},
      {"start_url", "./"},
      {"scope", "./"},
      {"display", "standalone"},
      {"orientation", "portrait"},
      {"background_color", "#2b3a2f"},
      {"theme_color", "#2b3a2f"},
      {"icons",
       {{{"src", "icon-192.png"}, {"sizes", "192x192"}, {"type", "image/png"}},
        {{"src", "icon-512.png"}, {"sizes", "512x512"}, {"type", "image/png"}, {"purpose", "any maskable"}}}},
  };
  Put(out, "manifest.webmanifest", manifest.dump(1));

  nlohmann::json list = nlohmann::json::object();
  // The worker itself is not in the list, since it is put only afterwards. Keys are escaped the
  // way the browser spells them in a request's URL, or the lookup would miss names with spaces or
  // accents.
  for (const Entry& e : entries_) list[UrlPath(e.path)] = e.hash;
  std::string worker = kWorker;
  // 7 is the length of "@FILES@".
  worker.replace(worker.find("@FILES@"), 7, list.dump(1));
  Put(out, "sw.js", worker);
  std::sort(files_.begin(), files_.end());
  std::sort(skipped_.begin(), skipped_.end());
}

}  // namespace rada
