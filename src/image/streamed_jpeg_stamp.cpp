#include "image/streamed_jpeg_stamp.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "image/atomic_save.h"
#include "image/codec_session.h"
#include "image/save.h"
#include "platform/codec/jpeg_row_reader.h"
#include "platform/codec/jpeg_row_writer.h"

namespace {

// The bands' hand-over: band b lies in slot b % kBandsHeld, which goes from free to decoded (the
// decoding thread), to stamped (the stamping thread), to free again once coded (the writer).
enum class Slot { kFree, kDecoded, kStamped };

struct Pipeline {
  std::mutex lock;
  std::condition_variable changed;
  std::array<Slot, StreamedJpegStamp::kBandsHeld> slots{};
  bool stopped = false;  // a step failed or the writer is done: every thread leaves
  StreamedJpegStamp::End end = StreamedJpegStamp::End::kSaved;

  // Waits until `slot` is in `state` or the pipeline stops; false when it stopped.
  bool WaitFor(int slot, Slot state) {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return stopped || slots[static_cast<std::size_t>(slot)] == state; });
    return !stopped;
  }
  void Set(int slot, Slot state) {
    {
      const std::lock_guard<std::mutex> held(lock);
      slots[static_cast<std::size_t>(slot)] = state;
    }
    changed.notify_all();
  }
  // Stops every thread; the reason of the first stop that gives one is kept (kSaved: none).
  void Stop(StreamedJpegStamp::End why = StreamedJpegStamp::End::kSaved) {
    {
      const std::lock_guard<std::mutex> held(lock);
      if (!stopped) end = why;
      stopped = true;
    }
    changed.notify_all();
  }
};

// The row pointers of a band's first `rows` rows, top first.
std::vector<std::uint8_t*> RowsOf(const CRasterImage& band, int rows) {
  std::vector<std::uint8_t*> pointers(static_cast<std::size_t>(rows));
  for (int y = 0; y < rows; ++y)
    pointers[static_cast<std::size_t>(y)] = band.GetBits() + std::ptrdiff_t{y} * band.GetPitch();
  return pointers;
}

// Joins a thread on every way out.
struct Joined {
  std::thread thread;
  ~Joined() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

StreamedJpegStamp::StreamedJpegStamp() = default;
StreamedJpegStamp::~StreamedJpegStamp() = default;

HRESULT StreamedJpegStamp::Open(const char* path) {
  if (reader_ || !CodecSession::Start()) return E_FAIL;
  reader_.reset(new (std::nothrow) codec::JpegRowReader);
  if (!reader_) return E_OUTOFMEMORY;
  const codec::Status opened = reader_->Open(path);
  if (opened == codec::Status::Ok) return S_OK;
  reader_.reset();
  return opened == codec::Status::OutOfMemory ? E_OUTOFMEMORY : E_FAIL;
}

int StreamedJpegStamp::GetWidth() const { return reader_ ? reader_->Width() : 0; }
int StreamedJpegStamp::GetHeight() const { return reader_ ? reader_->Height() : 0; }

HRESULT StreamedJpegStamp::CopyPixels(const CRasterImage& from, CRasterImage& to) {
  if (from.Bits == nullptr || to.Bits == nullptr || from.Width != to.Width || from.Height != to.Height ||
      from.Pitch != to.Pitch || from.BitsPerPixel != to.BitsPerPixel)
    return E_FAIL;
  // Both sections are made alike, so their rows lie in one block of the same layout.
  const std::ptrdiff_t pitch = std::abs(from.Pitch);
  const std::uint8_t* first = from.Pitch < 0 ? from.Bits + from.Pitch * std::ptrdiff_t{from.Height - 1} : from.Bits;
  std::uint8_t* target = to.Pitch < 0 ? to.Bits + to.Pitch * std::ptrdiff_t{to.Height - 1} : to.Bits;
  std::memcpy(target, first, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(from.Height));
  to.Bitmap->Touch();
  return S_OK;
}

HRESULT StreamedJpegStamp::StampAndSave(const BandStamp& stamp, const char* path, const SaveOptions* options,
                                        End* end, SaveFailure* failure) {
  *end = End::kNotSaved;
  if (failure != nullptr) *failure = {SaveFailure::Kind::kNoPicture, 0};
  if (!reader_ || path == nullptr) return E_FAIL;
  const int width = reader_->Width(), height = reader_->Height();
  const int bands = (height + kBandRows - 1) / kBandRows;
  try {
    codec::ImageMetadata metadata = reader_->Metadata();
    if (options != nullptr) ApplyMetadataChoice(options->Metadata, &metadata);

    // The bands and the stamp's scratch band, made before anything is written.
    std::array<CRasterImage, kBandsHeld> slots;
    CRasterImage scratch;
    for (CRasterImage& band : slots) {
      if (!band.CreateDib(width, kBandRows, 24, gdi::BI_RGB, nullptr, 0)) {
        if (failure != nullptr) *failure = {SaveFailure::Kind::kNoMemory, 0};
        return E_OUTOFMEMORY;
      }
    }
    if (!scratch.CreateDib(width, kBandRows, 24, gdi::BI_RGB, nullptr, 0)) {
      if (failure != nullptr) *failure = {SaveFailure::Kind::kNoMemory, 0};
      return E_OUTOFMEMORY;
    }
    const auto rows_of_band = [&](int b) { return std::min(kBandRows, height - b * kBandRows); };

    Pipeline pipeline;
    codec::JpegRowReader& reader = *reader_;
    const DescriptorWriter write = [&](int fd, int* write_error) {
      *write_error = 0;
      codec::JpegRowWriter writer;
      codec::Status status =
          writer.Start(fd, width, height, metadata, options != nullptr ? &options->Encoder : nullptr);
      if (status != codec::Status::Ok) {
        int error = 0;
        writer.Finish(&error);
        *write_error = error;
        return status;
      }
      // Stopped on every way out, so that both threads leave before their objects go.
      struct StopOnExit {
        Pipeline& pipeline;
        ~StopOnExit() { pipeline.Stop(); }
      };
      try {
        Joined decoding, stamping;
        const StopOnExit stop{pipeline};
        // Each thread's work; no memory for a band's row list or for the stamp's own work ends
        // the file as a stamp that cannot be laid.
        const auto decode = [&] {
          for (int b = 0; b < bands; ++b) {
            const int slot = b % kBandsHeld;
            if (!pipeline.WaitFor(slot, Slot::kFree)) return;
            CRasterImage& band = slots[static_cast<std::size_t>(slot)];
            const std::vector<std::uint8_t*> rows = RowsOf(band, rows_of_band(b));
            if (reader.ReadRows(rows.data(), rows_of_band(b)) != codec::Status::Ok)
              return pipeline.Stop(End::kNotDecoded);
            band.Bitmap->Touch();
            pipeline.Set(slot, Slot::kDecoded);
          }
        };
        const auto lay = [&] {
          for (int b = 0; b < bands; ++b) {
            const int slot = b % kBandsHeld;
            if (!pipeline.WaitFor(slot, Slot::kDecoded)) return;
            if (!stamp(slots[static_cast<std::size_t>(slot)], scratch, b * kBandRows, rows_of_band(b)))
              return pipeline.Stop(End::kNotStamped);
            pipeline.Set(slot, Slot::kStamped);
          }
        };
        const auto guarded = [&pipeline](const auto& work) {
          return [&pipeline, &work] {
            try {
              work();
            } catch (const std::exception&) {
              pipeline.Stop(End::kNotStamped);
            }
          };
        };
        decoding.thread = std::thread(guarded(decode));
        stamping.thread = std::thread(guarded(lay));
        for (int b = 0; b < bands && status == codec::Status::Ok; ++b) {
          const int slot = b % kBandsHeld;
          if (!pipeline.WaitFor(slot, Slot::kStamped)) {
            status = codec::Status::Aborted;
            break;
          }
          const std::vector<std::uint8_t*> rows = RowsOf(slots[static_cast<std::size_t>(slot)], rows_of_band(b));
          status = writer.WriteRows(rows.data(), rows_of_band(b));
          pipeline.Set(slot, Slot::kFree);
        }
      } catch (const std::exception&) {
        // No thread could be started, or no memory for the rows: the threads are joined already.
        pipeline.Stop(End::kNotSaved);
        status = codec::Status::OutOfMemory;
      }
      int error = 0;
      const codec::Status finished = writer.Finish(&error);
      if (status == codec::Status::Ok) status = finished;
      if (finished == codec::Status::Win32Error) *write_error = error;
      return status;
    };
    HRESULT saved = SaveAtomically(path, write, failure, options == nullptr || options->Replace,
                                   options != nullptr ? options->Folders : nullptr);
    if (pipeline.end == End::kNotDecoded || pipeline.end == End::kNotStamped) {
      *end = pipeline.end;
      return E_FAIL;
    }
    *end = SUCCEEDED(saved) ? End::kSaved : End::kNotSaved;
    return saved;
  } catch (const std::bad_alloc&) {
    if (failure != nullptr) *failure = {SaveFailure::Kind::kNoMemory, 0};
    return E_OUTOFMEMORY;
  }
}
