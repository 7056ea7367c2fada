#include "ui/preview_render.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/check_inputs.h"
#include "engine/output_names.h"
#include "engine/scan_source_folder.h"
#include "engine/stamp_pass.h"
#include "engine/stamp_window.h"
#include "image/premultiplied_picture.h"
#include "image/raster_image.h"
#include "platform/shell/shell.h"
#include "ui/preview_texts.h"

namespace {

// The engine's window for one preview: no controls, the first message kept to be shown as text.
class PreviewRecorder : public StampWindow {
 public:
  explicit PreviewRecorder(bool angle_edit_enabled) : angle_edit_enabled_(angle_edit_enabled) {}
  bool TakeInputs() override { return true; }
  void SetItemText(int, const std::string&) override {}
  void SetProgress(int) override {}
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    if (message.empty()) message = text;
    // The only question a check asks is whether to create the target, which the preview never
    // names: no.
    return kIdNo;
  }
  void SetFocus(int) override {}
  void EnableItem(int, bool) override {}
  bool IsAngleEditEnabled() override { return angle_edit_enabled_; }
  void OpenFolder(const std::string&) override {}

  std::string message;

 private:
  bool angle_edit_enabled_;
};

int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// A length that is not zero stays at least one pixel, so a thin outline still shows.
int ScaledLength(int value, double scale) {
  const int scaled = Scaled(value, scale);
  return value != 0 && scaled == 0 ? (value > 0 ? 1 : -1) : scaled;
}

void EmptyFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
}

std::string Extension(const std::string& name) {
  const std::string stem = NameStem(name);
  return stem.size() < name.size() ? name.substr(stem.size() + 1) : std::string();
}

}  // namespace

namespace {

// The picture `image` holds, premultiplied; false when it holds none or memory runs out.
bool PremultipliedOf(const CRasterImage& image, PremultipliedPicture* out) {
  if (!image.GetBitmapHandle()) return false;
  std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
  if (!dc) return false;
  const gdi::HBITMAP previous = dc->SelectObject(image.GetBitmapHandle());
  const bool copied = PremultipliedCopyOf(*dc, image.GetWidth(), image.GetHeight(), out);
  dc->SelectObject(previous);
  return copied;
}

// A view of `pixels` as a Qt picture, valid while `pixels` lives unchanged.
QImage ViewOf(const PremultipliedPicture& pixels) {
  return QImage(reinterpret_cast<const uchar*>(pixels.Pixels.data()), pixels.Width, pixels.Height,
                static_cast<qsizetype>(pixels.Width) * 4, QImage::Format_ARGB32_Premultiplied);
}

// `source` (decoded from `path` unless it holds the picture already) reduced to `width` ×
// `height` and written as a PNG file at `copy`, replacing it. False when it cannot be.
bool WriteReducedCopy(const std::string& path, CRasterImage* source, int width, int height,
                      const std::string& copy) {
  if (!source->GetBitmapHandle() && source->Load(path.c_str()) < 0) return false;
  PremultipliedPicture pixels;
  const bool has_alpha = source->HasAlpha();
  const bool taken = PremultipliedOf(*source, &pixels);
  source->Destroy();
  if (!taken) return false;
  if (pixels.Width != width || pixels.Height != height) {
    PremultipliedPicture reduced;
    if (!ResamplePicture(pixels, width, height, &reduced)) return false;
    pixels = std::move(reduced);
  }
  QImage picture = ViewOf(pixels);
  if (!has_alpha) picture = picture.convertToFormat(QImage::Format_RGB32);
  // Written with little compression: it is read at once, by the renderer alone.
  return !picture.isNull() && picture.save(QString::fromStdString(copy), "PNG", 90);
}

}  // namespace

QImage ImageOf(const CRasterImage& image) {
  PremultipliedPicture pixels;
  if (!PremultipliedOf(image, &pixels)) return {};
  return ViewOf(pixels).copy();
}

QImage ReducedImage(const QImage& image, int width, int height) {
  const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  PremultipliedPicture pixels;
  pixels.Width = source.width();
  pixels.Height = source.height();
  pixels.Pixels.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height);
  for (int y = 0; y < pixels.Height; ++y)
    std::copy_n(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)), pixels.Width,
                pixels.Pixels.data() + static_cast<std::size_t>(y) * pixels.Width);
  PremultipliedPicture reduced;
  if (!ResamplePicture(pixels, width, height, &reduced)) return {};
  return ViewOf(reduced).copy();
}

StampSettings ReducedSettings(const StampSettings& settings, double scale, int source_width, int overlay_width) {
  StampSettings s = settings;
  if (scale == 1.0) return s;
  gdi::LOGFONT font{};
  gdi::GetObject(settings.TextFont, sizeof(font), &font);
  font.lfHeight = ScaledLength(font.lfHeight, scale);
  font.lfWidth = ScaledLength(font.lfWidth, scale);
  s.TextFont = gdi::CreateFontIndirect(font);
  s.MarginPixels = Scaled(settings.MarginPixels, scale);
  s.ExactX = Scaled(settings.ExactX, scale);
  s.ExactY = Scaled(settings.ExactY, scale);
  s.OutlineWidth = ScaledLength(settings.OutlineWidth, scale);
  s.ShadowX = ScaledLength(settings.ShadowX, scale);
  s.ShadowY = ScaledLength(settings.ShadowY, scale);
  s.ShadowBlur = ScaledLength(settings.ShadowBlur, scale);
  if (settings.OverlayKind != 0 && settings.SizePercent <= 0 && overlay_width > 0 && source_width > 0)
    s.SizePercent = 100.0 * overlay_width / source_width;
  return s;
}

PreviewResult RenderPreview(const PreviewJob& job) {
  PreviewResult result;
  if (job.ScratchFolder.empty()) {
    result.Message = kPreviewFailed.Get();
    return result;
  }
  const std::filesystem::path scratch(job.ScratchFolder);
  const std::filesystem::path in = scratch / "in", out = scratch / "out";
  std::error_code ignored;
  std::filesystem::create_directories(in, ignored);
  EmptyFolder(out);

  // The same check a run makes first, with its message; the target is the preview's own.
  StampSettings checked = job.Settings;
  checked.Inputs.clear();
  checked.TargetFolder = out.string();
  if (!job.PicturePath.empty() && TrimWhiteSpace(checked.SourceFolder).empty())
    checked.SourceFolder = std::filesystem::path(job.PicturePath).parent_path().string();
  PreviewRecorder check(job.AngleEditEnabled);
  if (CheckInputs(checked, check) == 0) {
    result.Message = check.message;
    return result;
  }

  // The picture: the one given, else the first that opens from Index on. The picture of the
  // last drawing is known to open while its file is unchanged.
  PreviewCache own_cache;
  PreviewCache& cache = job.Cache != nullptr ? *job.Cache : own_cache;
  CRasterImage source;
  const auto opens = [&](const std::string& path) {
    std::error_code no_size, no_time;
    const std::uintmax_t bytes = std::filesystem::file_size(path, no_size);
    const auto modified = std::filesystem::last_write_time(path, no_time);
    const bool failed = no_size || no_time;
    if (!failed && path == cache.Path && bytes == cache.Bytes && modified == cache.Modified) return true;
    source.Destroy();
    if (source.Load(path.c_str()) < 0) return false;
    // A file that cannot be looked at is decoded again next time.
    cache = PreviewCache{failed ? std::string() : path, bytes, modified, source.GetWidth(), source.GetHeight(), 0, 0};
    return true;
  };
  if (!job.PicturePath.empty()) {
    result.PicturePath = job.PicturePath;
    result.Index = job.Index;  // the folder's steps go on from where they were
    if (!opens(job.PicturePath)) {
      result.Message = shell::FormatText(kPreviewUnreadable.Get(), job.PicturePath.c_str());
      return result;
    }
  } else {
    std::vector<shell::FolderEntry> entries, files;
    shell::ListFolder(checked.SourceFolder, &entries);
    for (const shell::FolderEntry& entry : entries)
      if (!entry.is_directory) files.push_back(entry);
    const int count = static_cast<int>(files.size());
    bool found = false;
    for (int tried = 0; tried < count && !found; ++tried) {
      const int index = (((job.Index + tried * (job.Step < 0 ? -1 : 1)) % count) + count) % count;
      const std::string path = checked.SourceFolder + "/" + files[static_cast<std::size_t>(index)].name;
      if (opens(path)) {
        result.PicturePath = path;
        result.Index = index;
        found = true;
      }
    }
    if (!found) {
      result.Message = kPreviewNoPicture.Get();
      return result;
    }
  }
  result.Width = cache.Width;
  result.Height = cache.Height;

  // The name its copy gets, as a run would plan it.
  const std::string name = std::filesystem::path(result.PicturePath).filename().string();
  NameFields fields;
  fields.prefix = job.Settings.OverlayKind == 0 ? "Text_" : "Image_";
  fields.name = name;
  fields.ext =
      job.Settings.Format == OutputFormat::kSame ? Extension(name) : OutputFormatExtension(job.Settings.Format);
  fields.number = result.Index + 1;
  if (NamesNeedDate(job.Settings)) fields.date = FileDate(result.PicturePath);
  result.OutputName = ExpandNamePattern(EffectiveNamePattern(job.Settings), fields);

  // The reduced copy, written where the renderer reads it.
  double scale = 1.0;
  if (job.MaxWidth > 0 && job.MaxHeight > 0)
    scale = std::min({1.0, static_cast<double>(job.MaxWidth) / result.Width,
                      static_cast<double>(job.MaxHeight) / result.Height});
  // A text of the font's own size is drawn in a whole pixel height: the scale is chosen so that
  // the reduced height is exactly the font's in proportion, and the text keeps its proportions.
  gdi::LOGFONT font{};
  gdi::GetObject(checked.TextFont, sizeof(font), &font);
  if (scale != 1.0 && checked.OverlayKind == 0 && checked.SizePercent <= 0 && font.lfHeight != 0) {
    const double height = std::abs(font.lfHeight);
    scale = std::max(1.0, std::floor(height * scale)) / height;
  }
  const int width = std::max(1, static_cast<int>(std::lround(result.Width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(result.Height * scale)));
  if (scale != 1.0) scale = static_cast<double>(width) / result.Width;
  const std::string reduced_name = "preview.png";
  if (cache.ReducedWidth != width || cache.ReducedHeight != height ||
      !std::filesystem::exists(in / reduced_name)) {
    if (!WriteReducedCopy(result.PicturePath, &source, width, height, (in / reduced_name).string())) {
      cache.ReducedWidth = cache.ReducedHeight = 0;
      result.Message = kPreviewFailed.Get();
      return result;
    }
    cache.ReducedWidth = width;
    cache.ReducedHeight = height;
  }
  source.Destroy();

  // The settings in proportion, the batch settings as a plain copy would be written.
  int overlay_width = 0;
  if (checked.OverlayKind != 0 && scale != 1.0) {
    CRasterImage overlay;
    if (overlay.Load(checked.OverlayImagePath.c_str()) >= 0) overlay_width = overlay.GetWidth();
  }
  StampSettings settings = ReducedSettings(checked, scale, result.Width, overlay_width);
  settings.SourceFolder = in.string();
  settings.TargetFolder = out.string();
  settings.Recursive = false;
  settings.Format = OutputFormat::kSame;
  settings.Quality = -1;
  settings.Lossless = false;
  settings.NamePattern.clear();
  settings.Existing = ExistingOutputs::kOverwrite;
  settings.Metadata = MetadataChoice::kNone;
  settings.ShardIndex = 0;
  settings.ShardCount = 1;
  settings.JpegCopies = JpegPath::kPixels;
  settings.MemoryBudgetBytes = 0;

  RunState state;
  state.FileListHead = std::make_unique<FileNode>();
  state.FileListHead->Next = std::make_unique<FileNode>();
  state.FileListHead->Next->Name = reduced_name;
  state.FoundCount = 1;
  PreviewRecorder render(job.AngleEditEnabled);
  RunRenderer(settings, state, render, 1);
  if (!render.message.empty()) {
    result.Message = render.message;
    return result;
  }
  CRasterImage stamped;
  const std::string stamped_path = (out / ((checked.OverlayKind == 0 ? "Text_" : "Image_") + reduced_name)).string();
  if (state.StampedCount != 1 || stamped.Load(stamped_path.c_str()) < 0) {
    result.Message = kPreviewFailed.Get();
    return result;
  }
  result.Picture = ImageOf(stamped);
  result.Scale = scale;
  if (result.Picture.isNull()) result.Message = kPreviewFailed.Get();
  return result;
}
