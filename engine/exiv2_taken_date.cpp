// The date taken, read with libexiv2 (Debian's on Linux, the same source
// cross-built on Windows). Nothing of exiv2, its exceptions included, goes
// past this file.
//
// What it reads of a file: exiv2's FileIo opens the file and reads what the
// format's reader asks for (buffered reads for JPEG, PNG, WebP and the
// QuickTime and BMFF boxes, which are walked by seeking past their payloads,
// so a video's moov at the end costs a seek, not a read of the media; a
// memory map for the TIFF-based formats, of which only the pages holding the
// directories are touched). No format is read whole.
#include <cstdint>
#include <exception>
#include <exiv2/exiv2.hpp>
#include <exiv2/quicktimevideo.hpp>
#include <string>

#include "taken_date.h"

namespace qarn {

namespace {

// Seconds from 1 January 1904, the QuickTime epoch, to 1 January 1970.
constexpr std::int64_t kQuickTimeEpoch = 2082844800;

std::optional<DateParts> FromTag(const Exiv2::ExifData& exif, const char* key) {
  const auto found = exif.findKey(Exiv2::ExifKey(key));
  if (found == exif.end()) return std::nullopt;
  return ParseTakenDate(found->toString());
}

std::optional<DateParts> FromTag(const Exiv2::XmpData& xmp, const char* key) {
  const auto found = xmp.findKey(Exiv2::XmpKey(key));
  if (found == xmp.end()) return std::nullopt;
  return ParseTakenDate(found->toString());
}

// EXIF first (the camera's own record), then XMP's dates of creation, then
// what the QuickTime reader found: the date text of the user data ("©day",
// with its offset), else the movie header's creation time in UTC.
std::optional<TakenTime> DateOf(const Exiv2::Image& image) {
  const Exiv2::ExifData& exif = image.exifData();
  for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized"}) {
    if (std::optional<DateParts> parts = FromTag(exif, key)) return *parts;
  }
  const Exiv2::XmpData& xmp = image.xmpData();
  for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.xmp.CreateDate",
                          "Xmp.photoshop.DateCreated", "Xmp.video.CreateDate"}) {
    if (std::optional<DateParts> parts = FromTag(xmp, key)) return *parts;
  }
  const auto header = xmp.findKey(Exiv2::XmpKey("Xmp.video.DateUTC"));
  if (header != xmp.end()) {
    const std::string text = header->toString();
    std::int64_t seconds = 0;
    if (!text.empty() && text.size() <= 12 &&
        text.find_first_not_of("0123456789") == std::string::npos) {
      seconds = std::stoll(text);
    }
    // 0 is the muxers' "unknown".
    if (seconds > 0) return UnixTime{seconds - kQuickTimeEpoch, 0};
  }
  return std::nullopt;
}

template <typename Path>
std::optional<TakenTime> ReadTakenDate(const Path& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path, false);
  if (image.get() == nullptr) return std::nullopt;
  image->readMetadata();
  if (std::optional<TakenTime> taken = DateOf(*image)) return taken;
  // exiv2 hands every ISO base media file but QuickTime's own ("qt  ") to
  // its BMFF reader, which reads HEIF's and CR3's metadata but not a movie
  // header: MP4, M4V and 3GP are read again as QuickTime.
  if (image->imageType() == Exiv2::ImageType::bmff) {
    // 0.27 marks its video readers deprecated (0.28 rewrote them); it is the
    // one of this version that reads a movie header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::QuickTimeVideo video(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path)));
#pragma GCC diagnostic pop
    video.readMetadata();
    return DateOf(video);
  }
  return std::nullopt;
}

class Exiv2TakenDateReader final : public TakenDateReader {
 public:
  Exiv2TakenDateReader() {
    // exiv2 writes its warnings about odd files on standard error; a run
    // only wants to know whether there is a date.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // 0.27 reads HEIF, AVIF and CR3 only when asked to.
    Exiv2::enableBMFF(true);
  }

  std::optional<TakenTime> TakenDate(const Text& path) override {
    try {
      return ReadTakenDate(path);
    } catch (const std::exception&) {
      // exiv2's own errors (Exiv2::AnyError) and what a damaged file can make
      // a reader run into (bad_alloc on an absurd size): no date to tell.
    }
    return std::nullopt;
  }
};

}  // namespace

TakenDateReader& SystemTakenDateReader() {
  static Exiv2TakenDateReader reader;
  return reader;
}

}  // namespace qarn
