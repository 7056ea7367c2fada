// Hostile files against the folder search's trial and the stamping decode: for each file (built
// here, byte by byte) the wall time and the peak resident memory of one CRasterImage::CheckLoad
// (what the search does with every file) and of one CRasterImage::Load (what stamping, or the
// overlay picture, does), each in a child process of its own so that one file's memory does not
// hide another's.
//
//   build/bench/bench_hostile
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "image/raster_image.h"
#include "reliability/hostile_builders.h"

namespace {

struct Figures {
  double seconds = -1;
  double peak_mb = -1;  // peak resident growth over the process before the call
  bool loaded = false;
};

// Runs `load` on `path` in a child and reports its time, its peak memory and its answer.
Figures Measure(const std::string& path, bool check) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(120);  // a file that would take longer shows as "-"
    CRasterImage image;
    bench::ResetPeak();
    const long before_kb = bench::StatusKilobytes("VmRSS");
    const auto started = std::chrono::steady_clock::now();
    const HRESULT hr = check ? image.CheckLoad(path.c_str()) : image.Load(path.c_str());
    Figures figures;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    figures.peak_mb = static_cast<double>(bench::StatusKilobytes("VmHWM") - before_kb) / 1024;
    figures.loaded = SUCCEEDED(hr);
    (void)!::write(fds[1], &figures, sizeof figures);
    ::_exit(0);
  }
  ::close(fds[1]);
  Figures figures;
  if (::read(fds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = {};
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return figures;
}

struct Hostile {
  const char* what;
  std::function<hostile::Bytes()> build;
};

}  // namespace

int main() {
  const std::string folder = (std::filesystem::temp_directory_path() / "pictora-hostile-XXXXXX").string();
  std::string root = folder;
  if (::mkdtemp(root.data()) == nullptr) return 1;
  const std::vector<Hostile> files = {
      {"ICO, 65535 entries -> one 6000x6000 PNG without its last rows",
       [] { return hostile::IconListing(hostile::PngWithoutItsLastRows(6000, 6000), 65535); }},
      {"ICO, 50 entries -> the same PNG (as an overlay picture)",
       [] { return hostile::IconListing(hostile::PngWithoutItsLastRows(6000, 6000), 50); }},
      {"progressive JPEG 16000x16000, 500 scans",
       [] { return hostile::JpegOfManyScans(16000, 16000, 500); }},
      {"JPEG 18000x18000, header and 64 bytes of scan", [] { return hostile::JpegHeaderOnly(18000, 18000); }},
      {"PNG bomb: 26000x26000 grey, all zero", [] {
         return hostile::PngOfRows(26000, 26000, 1, 9, [](std::uint32_t, std::uint32_t, int) { return 0; });
       }},
  };
  std::printf("%-62s %10s %9s %9s %9s %9s\n", "file", "bytes", "check s", "check MB", "load s", "load MB");
  for (const Hostile& file : files) {
    const hostile::Bytes bytes = file.build();
    const std::string path = root + "/file";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const Figures check = Measure(path, true);
    const Figures load = Measure(path, false);
    std::printf("%-62s %10zu %9.3f %9.1f %9.3f %9.1f   %s\n", file.what, bytes.size(), check.seconds, check.peak_mb,
                load.seconds, load.peak_mb, check.loaded ? "accepted" : "refused");
  }
  std::filesystem::remove_all(root);
  return 0;
}
